#pragma once
// GLSL techniques the landscape tests draw with on the GL device: sliced
// trees from the three per-tree arrays, street strips, water, sky, and for
// the whole scene ground, rocks and clouds.

#include "D3DXMath.h"
#include "GLSLStages.h"
#include "Texture.h"

#include <cmath>
#include <string>

namespace LandscapeTest {

using namespace Velkor;

inline const std::string kTreeVertex = TestGLSL::kVersion + R"(
layout(location = 0) in vec3 position;
layout(location = 3) in vec3 texcoord;
uniform mat4 g_WorldViewProjection;
uniform vec4 g_Positionen[75];
uniform vec4 g_Scales[75];
uniform vec4 g_Wind[75];
uniform float g_time;
out vec2 uv;
void main() {
    int slot = int(texcoord.z + 0.5);
    vec4 place = g_Positionen[slot];
    vec3 local = position * g_Scales[slot].xyz;
    float yaw = radians(place.w);
    vec3 turned = vec3(local.x * cos(yaw) + local.z * sin(yaw), local.y, -local.x * sin(yaw) + local.z * cos(yaw));
    turned.x += g_Wind[slot].w * sin(g_time + g_Wind[slot].z) * position.y;
    gl_Position = g_WorldViewProjection * vec4(turned + place.xyz, 1.0);
    uv = texcoord.xy;
}
)";

inline const std::string kTreeFragment = TestGLSL::kVersion + R"(
uniform sampler2D g_Textur0;
in vec2 uv;
out vec4 result;
void main() {
    vec4 colour = texture(g_Textur0, uv);
    if (colour.a < 0.5) discard;
    result = colour;
}
)";

// A fir on a transparent ground: a brown trunk under a green triangle.
inline bool paintTree(Texture2D& texture) {
    constexpr unsigned kSide = 64;
    texture.createEmpty(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED);
    int pitch = 0;
    uint8_t* bits = nullptr;
    if (!texture.lockRect(0, pitch, bits, RECT{0, 0, kSide, kSide}, 0)) return false;
    for (unsigned row = 0; row < kSide; ++row)
        for (unsigned column = 0; column < kSide; ++column) {
            const float across = std::fabs(static_cast<float>(column) + 0.5f - kSide / 2.0f);
            float rgba[4] = {0, 0, 0, 0};
            if (row < 44 && across < row * 0.7f) {
                rgba[0] = 0.1f, rgba[1] = 0.6f, rgba[2] = 0.15f, rgba[3] = 1;
            } else if (row >= 40 && across < 4) {
                rgba[0] = 0.45f, rgba[1] = 0.25f, rgba[2] = 0.1f, rgba[3] = 1;
            }
            texture.writeLockedTexel(rgba, column, row);
        }
    texture.unlockRect(0);
    return true;
}

// Street strips: the segment's colour, lit from above, with a dark band
// where v passes a whole number, so texture rows show in the picture.
inline const std::string kStripVertex = TestGLSL::kMeshVertexInputs + R"(
uniform mat4 g_WorldTransposeInv;
out vec3 worldNormal;
out vec2 uv;
void main() {
    gl_Position = g_WorldViewProjection * vec4(position, 1.0);
    worldNormal = (g_WorldTransposeInv * vec4(normal, 0.0)).xyz;
    uv = texcoord;
}
)";

inline const std::string kStripFragment = TestGLSL::kVersion + R"(
in vec3 worldNormal;
in vec2 uv;
uniform vec4 g_materialcolor;
out vec4 result;
void main() {
    float lit = 0.3 + 0.7 * max(normalize(worldNormal).y, 0.0);
    float band = fract(uv.y) < 0.15 ? 0.35 : 1.0;
    result = vec4(g_materialcolor.rgb * lit * band, 1.0);
}
)";

using TestGLSL::kSurfaceVertex;

// Water colour turning to the sky's at grazing angles (Fresnel), then to the
// fog colour with distance; the high technique adds moving waves.
inline const std::string kWaterFragment = TestGLSL::kVersion + R"(
in vec3 worldPosition;
in vec2 uv;
uniform mat4 g_ViewInv;
uniform vec4 g_WaterColor;
uniform vec4 g_WaterFogColor;
uniform float g_FresnelFaktor;
uniform float g_time;
uniform vec2 g_tiling_wave;
uniform vec2 g_height_wave;
uniform vec2 g_geschwindigkeit;
out vec4 result;
void main() {
    vec2 phase = (uv * g_tiling_wave + g_geschwindigkeit * g_time) * 6.2831853;
    float wave = WAVES * 0.5 * (sin(phase.x + 0.7 * sin(phase.y)) + sin(1.3 * phase.y + 0.4 * phase.x));
    vec3 normal = normalize(vec3(g_height_wave.x * wave, 1.0, g_height_wave.y * wave));
    vec3 eye = g_ViewInv[3].xyz;
    vec3 toEye = normalize(eye - worldPosition);
    float fresnel = clamp(pow(1.0 - max(dot(normal, toEye), 0.0), 5.0) * g_FresnelFaktor, 0.0, 1.0);
    vec3 colour = mix(g_WaterColor.rgb, vec3(0.78, 0.86, 0.94), fresnel);
    float fog = clamp(length(eye - worldPosition) / 40.0, 0.0, 1.0) * g_WaterFogColor.a;
    result = vec4(mix(colour, g_WaterFogColor.rgb, fog), 1.0);
}
)";

inline const std::string kSkyVertex = TestGLSL::kVersion + R"(
layout(location = 0) in vec3 position;
uniform mat4 g_WorldViewProjection;
out vec3 direction;
void main() {
    direction = position;
    gl_Position = g_WorldViewProjection * vec4(position, 1.0);
}
)";

// Horizon to zenith, and the sun's disc as bright as its strength.
inline const std::string kSkyFragment = TestGLSL::kVersion + R"(
in vec3 direction;
uniform float g_SunStrength;
uniform int g_Type;
out vec4 result;
void main() {
    vec3 look = normalize(direction);
    vec3 sky = mix(vec3(0.78, 0.86, 0.94), vec3(0.16, 0.35, 0.71), sqrt(max(look.y, 0.0)));
    vec3 sunDirection = normalize(vec3(0.3, 0.2, 1.0));
    float sun = g_Type == 0 ? pow(max(dot(look, sunDirection), 0.0), 1500.0) * g_SunStrength / 100.0 : 0.0;
    result = vec4(sky + vec3(1.0, 0.85, 0.5) * sun, 1.0);
}
)";

inline std::string waterFragment(bool waves) {
    std::string source = kWaterFragment;
    const std::string marker = "WAVES";
    source.replace(source.find(marker), marker.size(), waves ? "1.0" : "0.0");
    return source;
}

// Ground lit from the sun's side, green on the slopes' tops, sand low down.
inline const std::string kGroundVertex = TestGLSL::kMeshVertexInputs + R"(
out vec3 worldNormal;
out float height;
void main() {
    gl_Position = g_WorldViewProjection * vec4(position, 1.0);
    worldNormal = normal;
    height = position.y;
}
)";

inline const std::string kGroundFragment = TestGLSL::kVersion + R"(
in vec3 worldNormal;
in float height;
out vec4 result;
void main() {
    float lit = 0.35 + 0.65 * max(dot(normalize(worldNormal), normalize(vec3(0.3, 1.0, -0.4))), 0.0);
    vec3 grass = vec3(0.25, 0.5, 0.18), sand = vec3(0.72, 0.66, 0.45);
    result = vec4(mix(sand, grass, clamp((height - 0.8) / 1.5, 0.0, 1.0)) * lit, 1.0);
}
)";

// Mesh objects (through the strip vertex stage), lit grey.
inline const std::string kRockFragment = TestGLSL::kVersion + R"(
in vec3 worldNormal;
out vec4 result;
void main() {
    float lit = 0.3 + 0.7 * max(dot(normalize(worldNormal), normalize(vec3(0.3, 1.0, -0.4))), 0.0);
    result = vec4(vec3(0.55, 0.52, 0.5) * lit, 1.0);
}
)";

// Bands of cloud turning with the layer's rotation; the gaps let the sky through.
inline const std::string kCloudFragment = TestGLSL::kVersion + R"(
in vec3 direction;
uniform float g_cloudrotation;
uniform vec2 g_clouddensityoffset;
uniform vec4 g_CloudColor;
out vec4 result;
void main() {
    vec3 look = normalize(direction);
    if (look.y < 0.08) discard;
    vec2 plane = look.xz / look.y + vec2(g_cloudrotation, 0.0);
    float density = 0.5 + 0.25 * (sin(plane.x * 3.1 + sin(plane.y * 2.3)) + sin(plane.y * 4.7 + 1.3 * plane.x));
    if (density < g_clouddensityoffset.y) discard;
    result = vec4(g_CloudColor.rgb * (0.8 + 0.2 * density), 1.0);
}
)";

} // namespace LandscapeTest
