// The UI of the engine: everything the game includes to build, read and drive HUDs and menus.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/widgets.h"
