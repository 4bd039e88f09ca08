#pragma once
// Builds the GL device's programs from GLSL source. Internal to the GL device.

#include <epoxy/gl.h>

namespace Velkor::platform {

// A linked program of the two stages; 0 and a log line when either does not
// compile or they do not link.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource);

} // namespace Velkor::platform
