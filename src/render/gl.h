// The one place the renderer includes OpenGL ES 3 from, so the desktop build
// (Mesa) and the web build (WebGL 2) see the same declarations.
#pragma once

#include <GLES3/gl3.h>
