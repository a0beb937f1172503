// The OpenGL 3.3 core back end. Needs a current GL context (a Window makes one); GL itself stays
// behind this header.
#pragma once

#include <memory>
#include <string>

#include "platform/render/render_system.h"

// Loads the GL functions, compiles the programs and uploads the primitive meshes once. Null with
// `error` set when the context is not up to it.
std::unique_ptr<RenderBackend> CreateGlBackend(std::string& error);
