#pragma once
// The height-map terrain's fragment stage for the GL tests, after the surface
// vertex stage: four layers mixed by the blend map's channels (R layer 0 ...
// A layer 3), each turning from its near to its far texture scale with
// distance, under the colour map.

#include "GLSLStages.h"

#include <string>

namespace TerrainTest {

inline const std::string kLayeredFragment = TestGLSL::kVersion + R"(
in vec3 worldPosition;
in vec2 uv;
uniform mat4 g_WorldViewInv;
uniform sampler2D g_Textur0;
uniform sampler2D g_Textur1;
uniform sampler2D g_Textur2;
uniform sampler2D g_Textur3;
uniform sampler2D g_TexturLM;
uniform sampler2D g_TexturBlend03;
uniform vec4 g_texscale03;
uniform vec4 g_texscale03_far;
uniform vec2 g_nearfarblend;
out vec4 result;
vec3 layer(sampler2D layerTexture, float nearScale, float farScale, float far) {
    return mix(texture(layerTexture, uv * nearScale).rgb, texture(layerTexture, uv * farScale).rgb, far);
}
void main() {
    vec4 weights = texture(g_TexturBlend03, uv);
    float sum = weights.r + weights.g + weights.b + weights.a;
    // A texel no layer claims shows the first layer.
    weights = sum > 0.0 ? weights / sum : vec4(1.0, 0.0, 0.0, 0.0);
    // The terrain is drawn in world space: the inverse view holds the eye.
    float eyeDistance = length(worldPosition - g_WorldViewInv[3].xyz);
    float far = clamp((eyeDistance - g_nearfarblend.x) / max(g_nearfarblend.y - g_nearfarblend.x, 1e-4), 0.0, 1.0);
    vec3 colour = weights.r * layer(g_Textur0, g_texscale03.x, g_texscale03_far.x, far) +
                  weights.g * layer(g_Textur1, g_texscale03.y, g_texscale03_far.y, far) +
                  weights.b * layer(g_Textur2, g_texscale03.z, g_texscale03_far.z, far) +
                  weights.a * layer(g_Textur3, g_texscale03.w, g_texscale03_far.w, far);
    result = vec4(colour * texture(g_TexturLM, uv).rgb, 1.0);
}
)";

} // namespace TerrainTest
