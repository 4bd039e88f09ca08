#pragma once
// How the test techniques' GLSL stages begin: the version line, and for mesh
// vertex stages the inputs at the locations the device binds a vertex
// layout's elements to (position 0, normal 2, first texture coordinates 3)
// with the world-view-projection matrix.

#include <string>

namespace TestGLSL {

inline const std::string kVersion = "#version 330 core\n";

inline const std::string kMeshVertexInputs = kVersion +
                                             "layout(location = 0) in vec3 position;\n"
                                             "layout(location = 2) in vec3 normal;\n"
                                             "layout(location = 3) in vec2 texcoord;\n"
                                             "uniform mat4 g_WorldViewProjection;\n";

// A surface's world position and texture coordinates for the fragment stage.
inline const std::string kSurfaceVertex = kMeshVertexInputs + R"(
uniform mat4 g_World;
out vec3 worldPosition;
out vec2 uv;
void main() {
    worldPosition = (g_World * vec4(position, 1.0)).xyz;
    uv = texcoord;
    gl_Position = g_WorldViewProjection * vec4(position, 1.0);
}
)";

} // namespace TestGLSL
