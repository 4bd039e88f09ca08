// GLSL effects: which uniforms a source declares, what a commit sends (on
// the recording device), device loss and reset, and on the GL device that
// each kind of parameter reaches the pixels in the shape the engine sets it.
#include "ConsoleCommand.h"
#include "D3DXMath.h"
#include "EngineConsole.h"
#include "GLSLEffect.h"
#include "Logger.h"
#include "OffscreenGL.h"
#include "RecordingDevice.h"
#include "Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

using namespace Velkor;

namespace {

// Positions at location 0 pass through as clip coordinates.
const char* kPassThrough = R"(#version 330 core
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";

// GLSL wants the version line ahead of everything else, so bodies hold only their uniforms, inputs
// and main, and write their colour to "result".
std::string fragment(const std::string& body) {
    return "#version 330 core\nout vec4 result;\n" + body;
}

// Searching backwards from position 0 can match only at the start of a line. The prefix "program"
// therefore finds "program 1" but not "use program 1" or "release program 1".
std::vector<std::wstring> lines(const std::vector<std::wstring>& log, const std::wstring& prefix) {
    std::vector<std::wstring> out;
    for (const std::wstring& line : log)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

} // namespace

TEST(GLSLUniforms, DeclarationsAreFoundInOrder) {
    const std::string source = R"(#version 330 core
// uniform float g_commented;
/* uniform float g_blocked; */
#define uniform_like 1
uniform mat4 g_World;
uniform highp vec4 g_Positionen[75], g_Scales[75];
layout(std140) uniform Shared { vec4 g_inBlock; };
uniform sampler2D g_Textur;
uniform float g_World; // declared twice across stages
uniform int g_count = 3;
void main() {}
)";
    // Comments, identifiers that merely begin with "uniform" and members of uniform blocks are
    // left out. Precision words, array sizes and initial values are stripped, a comma list yields
    // each of its names, and the repeated g_World keeps its first place.
    EXPECT_EQ(declaredUniforms(source),
              (std::vector<std::string>{"g_World", "g_Positionen", "g_Scales", "g_Textur", "g_count"}));
    // Sources that break off after the keyword, after the type or inside a comment give an empty
    // list.
    EXPECT_TRUE(declaredUniforms("uniform").empty());
    EXPECT_TRUE(declaredUniforms("uniform vec4").empty());
    EXPECT_TRUE(declaredUniforms("/* uniform float a;").empty());
}

// Runs the effects against a device that logs its calls, so tests can check exactly which programs
// are linked and which values are sent without opening a window.
class GLSLOnRecording : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        platform::setRenderDevice(&device);
    }
    void TearDown() override {
        // Effects release their programs through the device, so they go while it is still the
        // current one. The pointer is reset afterwards because the device is a member and ends
        // with the test.
        EffectManager::instance().clear();
        platform::setRenderDevice(nullptr);
        Logger::instance().setQuiet(false);
    }
    // The second technique lacks g_b, which lets the tests tell values an effect knows from values
    // the selected technique declares.
    Effect* twoTechniques() {
        return registerGLSLEffect(
            L"twofx", {{L"Render", kPassThrough, fragment("uniform vec4 g_a; uniform float g_b; void main() {}")},
                       {L"RenderDepth", kPassThrough, fragment("uniform vec4 g_a; void main() {}")}});
    }
    platform::RecordingDevice device;
};

TEST_F(GLSLOnRecording, CommitsSendWhatChangedToTheSelectedTechnique) {
    Effect* effect = twoTechniques();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(EffectManager::instance().findLoadedEffect(L"twofx"), effect);
    // A name that is already taken is refused; the effect registered first is not replaced.
    EXPECT_EQ(registerGLSLEffect(L"twofx", {{L"Render", kPassThrough, fragment("void main() {}")}}), nullptr);
    // A parameter belongs to the effect as soon as one technique declares it. Whether a given
    // technique uses it is a separate question, asked below for RenderDepth.
    EXPECT_TRUE(effect->hasParameter(L"g_a"));
    EXPECT_TRUE(effect->hasParameter(L"g_b"));
    EXPECT_FALSE(effect->program()->isParameterUsed(L"g_b", L"RenderDepth"));
    EXPECT_FALSE(effect->setFloat(L"g_unknown", 1));

    // Nothing linked before the first commit; none selected: the first technique.
    EXPECT_TRUE(device.programLog.empty());
    effect->setVector(L"g_a", D3DXVECTOR4(1, 2, 3, 4));
    effect->setFloat(L"g_b", 0.5f);
    // The first commit links the program, puts it in use and then sends the values. The last
    // number in a uniform's log line is its size in bytes: 16 for a vec4, 4 for a float.
    EXPECT_TRUE(effect->commitChanges());
    EXPECT_EQ(device.programLog, (std::vector<std::wstring>{L"program 1", L"use program 1", L"uniform 1 g_a 16",
                                                             L"uniform 1 g_b 4"}));
    const float sent[4] = {1, 2, 3, 4};
    // Compares the raw bytes, so the order of the components is checked as well as the size.
    EXPECT_EQ(device.programs[1]["g_a"], std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(sent),
                                                              reinterpret_cast<const uint8_t*>(sent) + 16));

    device.programLog.clear();
    // Only g_b was set since the last commit, so g_a is not sent again; the program is put in use
    // all the same.
    effect->setFloat(L"g_b", 0.25f);
    effect->commitChanges();
    EXPECT_EQ(device.programLog, (std::vector<std::wstring>{L"use program 1", L"uniform 1 g_b 4"}));

    // Another technique gets every value it declares at its first commit.
    device.programLog.clear();
    ASSERT_TRUE(effect->selectTechniqueByUserName(L"RenderDepth"));
    effect->commitChanges();
    // g_a was sent to program 1 and has not changed since, but program 2 has never received it.
    // g_b is missing from the log because this technique does not declare it.
    EXPECT_EQ(device.programLog, (std::vector<std::wstring>{L"program 2", L"use program 2", L"uniform 2 g_a 16"}));

    // Draws go through the program in use.
    const platform::BufferId vertices = device.createVertexBuffer(36, 0, platform::FVF_XYZ, platform::Pool::Managed);
    device.setFVF(platform::FVF_XYZ);
    // One vertex is three floats, 12 bytes, so the buffer of 36 bytes holds exactly one triangle.
    device.setStreamSource(0, vertices, 0, 12);
    ASSERT_TRUE(device.drawPrimitive(platform::PrimitiveType::TriangleList, 0, 1));
    EXPECT_EQ(device.geometryDraws.back().program, 2u);
    device.destroyBuffer(vertices);
}

TEST_F(GLSLOnRecording, LossReleasesProgramsAndResetLinksThemAgain) {
    Effect* effect = twoTechniques();
    effect->setVector(L"g_a", D3DXVECTOR4(1, 0, 0, 1));
    effect->commitChanges();
    auto* program = static_cast<GLSLEffectProgram*>(effect->program());
    // Device program numbers start at 1; 0 means the technique has no linked program, as for
    // RenderDepth, which was never committed.
    EXPECT_EQ(program->deviceProgram(L"Render"), 1u);
    EXPECT_EQ(program->deviceProgram(L"RenderDepth"), 0u);

    device.programLog.clear();
    textureDeviceLost().emit();
    // Only the technique that had been linked has something to release, and the device is left
    // with no program in use.
    EXPECT_EQ(device.programLog, std::vector<std::wstring>{L"release program 1"});
    EXPECT_EQ(device.usedProgram, 0u);
    EXPECT_EQ(program->deviceProgram(L"Render"), 0u);
    textureDeviceReset().emit();
    // The reset links the program again without waiting for a commit. The device hands out a new
    // number rather than reusing 1, so a number kept from before the loss would be stale.
    EXPECT_EQ(program->deviceProgram(L"Render"), 2u);
    EXPECT_EQ(program->deviceProgram(L"RenderDepth"), 0u); // never linked, still waits for its commit

    // The new program holds nothing yet: the commit sends every value again.
    device.programLog.clear();
    effect->commitChanges();
    EXPECT_EQ(device.programLog, (std::vector<std::wstring>{L"use program 2", L"uniform 2 g_a 16"}));

    // Reloading by console rebuilds a built-in program rather than dropping it.
    EXPECT_EQ(TestSupport::enteredAtConsole(L"FX_reloadEffect twofx"), L"Effekt neu geladen!");
    EXPECT_TRUE(effect->isLoaded());
    // Program 3 shows that the reload linked the technique anew; the commit after it shows that
    // the effect is still usable.
    EXPECT_EQ(program->deviceProgram(L"Render"), 3u);
    EXPECT_TRUE(effect->commitChanges());
}

TEST_F(GLSLOnRecording, ATechniqueThatDoesNotLinkDrawsWithTheDevicesOwnProgram) {
    Effect* effect = twoTechniques();
    effect->commitChanges();
    // Makes the link of the second technique fail, while the first one has already been linked by
    // the commit above.
    device.failProgramAt = 1;
    ASSERT_TRUE(effect->selectTechniqueByUserName(L"RenderDepth"));
    EXPECT_FALSE(effect->commitChanges());
    // Program 0 stands for the device's own drawing. Without this the program of the previous
    // technique would stay in use and draw in place of the failed one.
    EXPECT_EQ(device.usedProgram, 0u);
    EXPECT_FALSE(effect->commitChanges()); // not tried again until the device is reset
    // One line is the link of Render and the other the failed attempt for RenderDepth. The second
    // failing commit added none, which shows that it did not try again.
    EXPECT_EQ(lines(device.programLog, L"program").size(), 2u);
    // An effect going away takes its programs with it.
    EffectManager::instance().clear();
    EXPECT_TRUE(device.programs.empty());
}

// ---- On the GL device: every kind of parameter, in the engine's shape ----

class GLSLOnGL : public ::testing::Test {
protected:
    static constexpr int kSize = 64;
    static void SetUpTestSuite() { TestGL::openOffscreenGL("glsl", kSize, kSize, window, device); }
    void SetUp() override {
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_NE(device, nullptr);
        Logger::instance().setQuiet(true);
        platform::setRenderDevice(device);
        // The device is shared between tests, so each one starts from a reset at the known frame
        // size.
        device->reset(kSize, kSize, false);
        // A full-screen pair of triangles.
        const float corners[6][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        // Six corners of 12 bytes, given directly in clip coordinates: the pass-through vertex
        // shader applies no transform, so -1 to 1 covers the whole frame.
        quad = device->createVertexBuffer(sizeof corners, 0, platform::FVF_XYZ, platform::Pool::Managed);
        std::memcpy(device->lockBuffer(quad, 0, 0, 0), corners, sizeof corners);
        device->unlockBuffer(quad);
    }
    void TearDown() override {
        // Effects and buffer are given back while the device is still the current one; after that
        // it is detached but kept open for the next test.
        EffectManager::instance().clear();
        device->destroyBuffer(quad);
        platform::setRenderDevice(nullptr);
        Logger::instance().setQuiet(false);
    }
    // The centre pixel as B, G, R after the quad is drawn through the effect.
    std::array<int, 3> drawn(Effect& effect) {
        // The black background makes a draw that never happened read as 0, 0, 0 instead of the
        // previous test's colour.
        device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        // The commit comes before the draw because it links the program, puts it in use and sends
        // the values set since.
        EXPECT_TRUE(effect.commitChanges());
        device->setFVF(platform::FVF_XYZ);
        device->setStreamSource(0, quad, 0, 12);
        EXPECT_TRUE(device->drawPrimitive(platform::PrimitiveType::TriangleList, 0, 2));
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(device->readPixels(pixels));
        // Pixels are stored row by row with four bytes each. For a frame of 64 the centre starts
        // at byte (32 * 64 + 32) * 4 = 8320; the fourth byte is left out of the result.
        const uint8_t* p = &pixels[(kSize / 2 * kSize + kSize / 2) * 4];
        return {p[0], p[1], p[2]};
    }
    platform::BufferId quad = 0;
    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* device = nullptr;
};

TEST_F(GLSLOnGL, EachParameterKindReachesThePixels) {
    // Rows and columns of a matrix told apart: v * M for v = (1, 0, 0, 1) is row 0 + row 3.
    D3DXMATRIX rows;
    // The matrix ends up with row 0 = (0.5, 0, 0, 0), row 1 = (0, 1, 0.75, 0), row 2 = (0, 0, 1,
    // 0) and row 3 = (0, 0.25, 0, 1). Row 0 + row 3 is (0.5, 0.25, 0, 1), which reads back as B 0,
    // G 64, R 128. Row 2 gives pure blue, while column 2 is (0, 0.75, 1, 0) and gives B 255, G
    // 191, R 0.
    D3DXMatrixIdentity(&rows);
    rows.m[0][0] = 0.5f;
    rows.m[3][0] = 0;
    rows.m[3][1] = 0.25f;
    rows.m[3][2] = 0;
    rows.m[1][2] = 0.75f; // column 2 of row 1: only the transpose puts it in reach
    // Each element has a colour of its own, so reading the wrong index shows. The shader reads
    // element 2: 0.2, 0.4 and 0.6 become 51, 102 and 153, listed below in reverse as B, G, R.
    const D3DXVECTOR4 array[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0.2f, 0.4f, 0.6f, 1}};
    // Texels are given as B, G, R, A, the order in which pixels are read back, so the expected
    // values equal the first three bytes. All four texels are alike, which keeps filtering at the
    // centre from changing the result.
    const uint8_t texels[16] = {0x40, 0x80, 0xC0, 0xFF, 0x40, 0x80, 0xC0, 0xFF,
                                0x40, 0x80, 0xC0, 0xFF, 0x40, 0x80, 0xC0, 0xFF};
    const platform::TextureId texture = device->createTexture(2, 2, texels);
    // One case of the table: the fragment body that shows the parameter g_x as a colour, the
    // engine call that sets it, and the centre pixel expected in the order B, G, R.
    struct Row {
        const char* what;
        std::string body;
        std::function<bool(Effect&)> set;
        std::array<int, 3> bgr;
    };
    const std::vector<Row> rowsToCheck = {
        {"float", "uniform float g_x; void main() { result = vec4(g_x, 0, 0, 1); }",
         [](Effect& e) { return e.setFloat(L"g_x", 0.5f); }, {0, 0, 128}},
        {"vector", "uniform vec4 g_x; void main() { result = vec4(g_x.rgb, 1); }",
         [](Effect& e) { return e.setVector(L"g_x", D3DXVECTOR4(0.25f, 0.5f, 0.75f, 0)); }, {191, 128, 64}},
        {"12 bytes into a vec4: w reads 0", "uniform vec4 g_x; void main() { result = vec4(g_x.x, g_x.w, 0, 1); }",
         [](Effect& e) {
             // Three floats fill x, y and z of a vec4. The shader shows w as green, so the
             // expected 0 proves that the missing component is not filled with 1 or with a
             // neighbouring value.
             const float direction[3] = {1, 0.5f, 0.5f};
             return e.setValue(L"g_x", direction, sizeof direction);
         },
         {0, 0, 255}},
        {"vector array", "uniform vec4 g_x[3]; void main() { result = vec4(g_x[2].rgb, 1); }",
         [&](Effect& e) { return e.setVectorArray(L"g_x", array, 3); }, {153, 102, 51}},
        {"matrix, rows as set", "uniform mat4 g_x; void main() { result = g_x * vec4(1, 0, 0, 1); }",
         [&](Effect& e) { return e.setMatrix(L"g_x", rows); }, {0, 64, 128}},
        {"matrix as set, row 2", "uniform mat4 g_x; void main() { result = vec4((g_x * vec4(0, 0, 1, 0)).rgb, 1); }",
         [&](Effect& e) { return e.setMatrix(L"g_x", rows); }, {255, 0, 0}},
        {"matrix transposed: column 2",
         "uniform mat4 g_x; void main() { result = vec4((g_x * vec4(0, 0, 1, 0)).rgb, 1); }",
         [&](Effect& e) { return e.setMatrixTranspose(L"g_x", rows); }, {255, 191, 0}},
        {"int", "uniform int g_x; void main() { result = g_x == 3 ? vec4(0, 1, 0, 1) : vec4(1, 0, 0, 1); }",
         [](Effect& e) { return e.setInt(L"g_x", 3); }, {0, 255, 0}},
        {"bool", "uniform bool g_x; void main() { result = g_x ? vec4(0, 1, 0, 1) : vec4(1, 0, 0, 1); }",
         [](Effect& e) { return e.setBool(L"g_x", true); }, {0, 255, 0}},
        {"texture", "uniform sampler2D g_x; void main() { result = texture(g_x, vec2(0.5)); }",
         [&](Effect& e) { return e.setValue(L"g_x", &texture, sizeof texture); }, {0x40, 0x80, 0xC0}},
    };
    int index = 0;
    for (const Row& row : rowsToCheck) {
        SCOPED_TRACE(row.what);
        // Every row needs its own effect name, because registering a name already in use returns
        // null.
        const std::wstring name = L"row" + std::to_wstring(index++);
        Effect* effect = registerGLSLEffect(name, {{L"Render", kPassThrough, fragment(row.body)}});
        ASSERT_NE(effect, nullptr);
        ASSERT_TRUE(row.set(*effect));
        const std::array<int, 3> pixel = drawn(*effect);
        // A tolerance of 2 absorbs rounding, as with 0.5, which is 127.5 on the scale to 255.
        for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(pixel[channel], row.bgr[channel], 2) << channel;
    }
    device->destroyTexture(texture);
}

TEST_F(GLSLOnGL, ChangedValuesAndARebuiltProgramReachThePixels) {
    Effect* effect = registerGLSLEffect(
        L"tint", {{L"Render", kPassThrough, fragment("uniform vec4 g_x; void main() { result = g_x; }")}});
    effect->setVector(L"g_x", D3DXVECTOR4(1, 0, 0, 1));
    // Index 2 is the red byte, as pixels come back in the order B, G, R.
    EXPECT_EQ(drawn(*effect)[2], 255);
    effect->setVector(L"g_x", D3DXVECTOR4(0, 0, 1, 1));
    EXPECT_EQ(drawn(*effect), (std::array<int, 3>{255, 0, 0}));
    textureDeviceLost().emit();
    textureDeviceReset().emit();
    // The value is not set again after the reset. The effect keeps it and has to send it to the
    // rebuilt program, or the pixel would not be blue.
    EXPECT_EQ(drawn(*effect), (std::array<int, 3>{255, 0, 0}));
    // With the effect gone, geometry is the device's own again: white.
    EffectManager::instance().clear();
    Effect* none = registerGLSLEffect(L"none", {{L"Render", kPassThrough, "not a shader"}});
    // Registering a source that cannot be compiled still returns an effect; the failure appears at
    // the commit, which leaves the device with its own program.
    EXPECT_FALSE(none->commitChanges());
    device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device->setFVF(platform::FVF_XYZ);
    device->setStreamSource(0, quad, 0, 12);
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // The device's own program applies the geometry transform. With the identity the corners
    // remain clip coordinates and cover the frame as before.
    device->setGeometryTransform(identity);
    EXPECT_TRUE(device->drawPrimitive(platform::PrimitiveType::TriangleList, 0, 2));
    std::vector<uint8_t> pixels;
    device->readPixels(pixels);
    // Byte 1 is green. It was 0 in the red and blue frames above and in the black background, so
    // 255 can only come from the device's own white.
    EXPECT_EQ(pixels[(kSize / 2 * kSize + kSize / 2) * 4 + 1], 255);
}

TEST_F(GLSLOnGL, InstanceStreamsReachTheirUsageLocations) {
    // A quarter-screen square drawn twice; stream 1 gives each instance an
    // offset (TEXCOORD1, location 4) and a colour (COLOR0, location 1).
    Effect* effect = registerGLSLEffect(L"instanced", {{L"Render", R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 4) in vec2 offset;
out vec4 tint;
void main() { gl_Position = vec4(position.xy * 0.5 + offset, 0.0, 1.0); tint = colour; }
)", fragment("in vec4 tint; void main() { result = tint; }")}});
    // The layout must match the declaration below: the offset takes bytes 0 to 7, the colour
    // starts at byte 8, and the size of the struct is the stride of stream 1.
    struct Instance {
        float offset[2];
        uint32_t colour;
    };
    // Colours are packed as alpha, red, green, blue from the highest byte down, so 0xFFFF0000 is
    // opaque red and 0xFF0000FF opaque blue.
    const Instance instances[2] = {{{-0.5f, 0}, 0xFFFF0000u}, {{0.5f, 0}, 0xFF0000FFu}};
    const platform::BufferId perInstance = device->createVertexBuffer(sizeof instances, 0, 0, platform::Pool::Managed);
    std::memcpy(device->lockBuffer(perInstance, 0, 0, 0), instances, sizeof instances);
    device->unlockBuffer(perInstance);
    const platform::DeclarationId layout = device->createVertexDeclaration(
        {{0, 0, platform::DeclType::Float3, 0, platform::DeclUsage::Position, 0},
         {1, 0, platform::DeclType::Float2, 0, platform::DeclUsage::TexCoord, 1},
         {1, 8, platform::DeclType::Colour, 0, platform::DeclUsage::Colour, 0}});
    device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    ASSERT_TRUE(effect->commitChanges());
    device->setVertexDeclaration(layout);
    device->setStreamSource(0, quad, 0, 12);
    device->setStreamSource(1, perInstance, 0, sizeof(Instance));
    // Stream 0 is repeated for two instances, and stream 1 moves on by one element per instance.
    // The draw call itself still names only the two triangles of one square.
    device->setStreamSourceFrequency(0, platform::STREAM_INDEXED_DATA | 2);
    device->setStreamSourceFrequency(1, platform::STREAM_INSTANCE_DATA | 1);
    EXPECT_TRUE(device->drawPrimitive(platform::PrimitiveType::TriangleList, 0, 2));
    // Stream frequencies are state of the device, which the suite shares, so they go back to 1
    // before another test draws.
    device->setStreamSourceFrequency(0, 1);
    device->setStreamSourceFrequency(1, 1);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(device->readPixels(pixels));
    auto at = [&](int x, int y) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Halving the corners gives a square from -0.5 to 0.5. The offset of -0.5 moves it to x from
    // -1 to 0, the left half, where pixel (16, 32) lies; the other instance covers the right half.
    EXPECT_EQ(at(kSize / 4, kSize / 2), (std::array<int, 3>{0, 0, 255}));     // red on the left
    EXPECT_EQ(at(3 * kSize / 4, kSize / 2), (std::array<int, 3>{255, 0, 0})); // blue on the right
    // Row 8 of 64 is at a clip height of about 0.75, above the squares' upper edge at 0.5, so the
    // background shows. A square drawn without the halving would cover it.
    EXPECT_EQ(at(kSize / 2, kSize / 8), (std::array<int, 3>{0, 0, 0}));
    device->destroyVertexDeclaration(layout);
    device->destroyBuffer(perInstance);
}
