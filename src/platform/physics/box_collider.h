// BoxCollider lives with the other colliders in the physics header; kept for existing includes.
#pragma once

#include "platform/physics/physics.h"
