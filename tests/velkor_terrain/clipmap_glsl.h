#pragma once
// The terrain technique the GL tests and the benchmark draw the clipmap with.

#include "GLSLStages.h"

#include <string>

namespace ClipmapTest {

// Heights from the level texture: R at its own level, G as the coarser
// level has it, blended towards G near the level's outer rim.
inline const std::string kTerrainVertex = TestGLSL::kVersion + R"(
layout(location = 0) in vec2 piece;
layout(location = 3) in vec4 placement;
layout(location = 4) in vec4 texelMap;
uniform mat4 g_WorldViewProjection;
uniform sampler2D g_heightmap;
uniform vec4 Viewer;
uniform float g_texSize;
out float height;
void main() {
    vec2 grid = placement.zw + piece * placement.xy;
    vec2 uv = texelMap.zw + piece * texelMap.xy;
    ivec2 texel = ivec2(mod(floor(uv * g_texSize + 0.5), g_texSize));
    vec2 heights = texelFetch(g_heightmap, texel, 0).rg;
    vec2 away = clamp((abs(grid - Viewer.xy) - Viewer.z) / Viewer.w, 0.0, 1.0);
    height = mix(heights.r, heights.g, max(away.x, away.y));
    gl_Position = g_WorldViewProjection * vec4(grid.x / g_texSize, height, grid.y / g_texSize, 1.0);
}
)";

// Ground colour by height with contour lines every tenth.
inline const std::string kTerrainFragment = TestGLSL::kVersion + R"(
in float height;
out vec4 result;
void main() {
    float contour = fract(height * 10.0) < 0.12 ? 0.7 : 1.0;
    result = vec4(vec3(0.2 + 0.6 * height, 0.45 + 0.45 * height, 0.15 + 0.2 * height) * contour, 1.0);
}
)";

} // namespace ClipmapTest
