// Frame signatures: while signing, the device draws nothing and folds every
// clear and quad (with its draw state) into a signature. Two frames sign alike
// exactly when they would put the same pixels on screen as far as the device
// can tell: any difference in a quad, its state, a clear, the back buffer's size
// or the texels of a texture makes them differ, and what the signature cannot
// describe makes a frame unlike any other.
#include "OffscreenGL.h"
#include "RecordingDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Velkor;
using namespace Velkor::platform;

namespace {

struct Frame {
    uint32_t clearColour = 0xFF808080u;
    TextureId texture = 1;
    QuadVertex corners[4] = {{10, 20, 0, 0, 0xFFFFFFFFu},
                             {110, 20, 1, 0, 0xFFFFFFFFu},
                             {110, 70, 1, 1, 0xFFFFFFFFu},
                             {10, 70, 0, 1, 0xFFFFFFFFu}};
    DrawState state;
    bool geometry = false;
};

void drawFrame(RenderDevice& device, const Frame& frame) {
    device.clear(CLEAR_TARGET | CLEAR_STENCIL, frame.clearColour, 1.0f, 0);
    device.setState(frame.state);
    device.drawQuads(frame.texture, frame.corners, 1);
    if (frame.geometry) device.drawPrimitive(PrimitiveType::TriangleList, 0, 1);
    device.setState(DrawState());
    device.present();
}

uint64_t signatureOf(RenderDevice& device, const Frame& frame) {
    device.beginSignature();
    drawFrame(device, frame);
    return device.endSignature();
}

} // namespace

TEST(FrameSignature, FramesSignAlikeExactlyWhenTheyWouldShowTheSamePixels) {
    RecordingDevice device;
    const uint8_t texel[4] = {1, 2, 3, 255};
    ASSERT_EQ(device.createTexture(1, 1, texel), 1u);
    ASSERT_EQ(device.createTexture(1, 1, texel), 2u);
    const Frame plain;
    const uint64_t reference = signatureOf(device, plain);
    EXPECT_EQ(signatureOf(device, plain), reference);

    const struct {
        const char* change;
        std::function<void(Frame&)> make;
    } changes[] = {
        {"a corner one pixel on", [](Frame& f) { f.corners[2].x += 1; }},
        {"a texture coordinate", [](Frame& f) { f.corners[1].u = 0.5f; }},
        {"the colour of one corner", [](Frame& f) { f.corners[3].colour = 0xFEFFFFFFu; }},
        {"another texture", [](Frame& f) { f.texture = 2; }},
        {"the clear colour", [](Frame& f) { f.clearColour = 0xFF808081u; }},
        {"a stencil test", [](Frame& f) { f.state.stencilEnabled = true; }},
        {"the stencil reference", [](Frame& f) { f.state.stencilRef = 3; }},
        {"no colour written", [](Frame& f) { f.state.colourWrite = false; }},
        {"no blending", [](Frame& f) { f.state.blending = false; }},
        {"adding instead of blending", [](Frame& f) { f.state.destBlend = BlendFactor::One; }},
        {"a blend by the target's alpha", [](Frame& f) { f.state.srcBlend = BlendFactor::DestAlpha; }},
        {"another blend operation", [](Frame& f) { f.state.blendOp = BlendOp::Max; }},
        {"alpha blended on its own", [](Frame& f) { f.state.separateAlphaBlend = true; }},
        {"another alpha blend", [](Frame& f) {
             f.state.separateAlphaBlend = true;
             f.state.destBlendAlpha = BlendFactor::InvSrcAlpha;
         }},
        {"a scissor", [](Frame& f) {
             f.state.scissorEnabled = true;
             f.state.scissorRight = f.state.scissorBottom = 50;
         }},
    };
    for (const auto& change : changes) {
        Frame changed;
        change.make(changed);
        EXPECT_NE(signatureOf(device, changed), reference) << change.change;
    }
    Frame scissored;
    scissored.state.scissorEnabled = true;
    scissored.state.scissorRight = scissored.state.scissorBottom = 50;
    Frame scissoredElsewhere = scissored;
    scissoredElsewhere.state.scissorLeft = 1;
    EXPECT_NE(signatureOf(device, scissored), signatureOf(device, scissoredElsewhere));

    // New texels under the same quads, and another back buffer size.
    const uint8_t other[4] = {9, 9, 9, 255};
    device.updateTexture(1, 0, 0, 1, 1, other);
    EXPECT_NE(signatureOf(device, plain), reference) << "after an upload";
    const uint64_t afterUpload = signatureOf(device, plain);
    EXPECT_EQ(signatureOf(device, plain), afterUpload);
    ASSERT_TRUE(device.reset(800, 600, false));
    EXPECT_NE(signatureOf(device, plain), afterUpload) << "another back buffer";

    // Geometry is not described: such a frame equals no other, not even itself.
    Frame withGeometry;
    withGeometry.geometry = true;
    const BufferId vertices = device.createVertexBuffer(3 * 12, 0, FVF_XYZ, Pool::Managed);
    ASSERT_NE(vertices, 0u);
    device.setFVF(FVF_XYZ);
    ASSERT_TRUE(device.setStreamSource(0, vertices, 0, 12));
    EXPECT_NE(signatureOf(device, withGeometry), signatureOf(device, withGeometry));

    // Signing itself leaves nothing behind: no draw, no clear, no present.
    EXPECT_TRUE(device.draws.empty());
    EXPECT_TRUE(device.geometryDraws.empty());
    EXPECT_EQ(device.presents, 0);
    for (const std::wstring& line : device.log) EXPECT_EQ(line.find(L"clear"), std::wstring::npos);
}

// On the GL device the frame on screen stays as it was while another is signed.
TEST(FrameSignature, SigningOnTheGLDeviceLeavesThePixelsAlone) {
    static SDL_Window* window = nullptr;
    static RenderDevice* device = nullptr;
    if (!device) TestGL::openOffscreenGL("signature", 128, 96, window, device);
    ASSERT_NE(device, nullptr) << SDL_GetError();
    TestGL::useDevice(device, 128, 96);
    const std::vector<uint8_t> white(4, 0xFF);
    Frame shown;
    shown.texture = device->createTexture(1, 1, white.data());
    drawFrame(*device, shown);
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(device->readPixels(before));
    Frame other = shown;
    other.clearColour = 0xFF0000FFu;
    other.corners[2].x = other.corners[1].x = 120;
    signatureOf(*device, other);
    ASSERT_TRUE(device->readPixels(after));
    EXPECT_TRUE(before == after);
    device->destroyTexture(shown.texture);
    setRenderDevice(nullptr);
}

namespace {

// Two textured quads and a scissored third over a cleared screen.
struct Scene {
    float firstX = 10, secondX = 60;
    bool third = true;
};

void drawScene(RenderDevice& device, const Scene& scene, TextureId texture) {
    device.clear(CLEAR_TARGET | CLEAR_STENCIL, 0xFF204060u, 1.0f, 0);
    device.setState(DrawState());
    const auto quad = [&](float x, float y, uint32_t colour) {
        const QuadVertex corners[4] = {
            {x, y, 0, 0, colour}, {x + 20, y, 1, 0, colour}, {x + 20, y + 10, 1, 1, colour}, {x, y + 10, 0, 1, colour}};
        device.drawQuads(texture, corners, 1);
    };
    quad(scene.firstX, 10, 0x80FF0000u);
    quad(scene.secondX, 40, 0xFF00FF00u);
    if (scene.third) {
        DrawState clipped;
        clipped.scissorEnabled = true;
        clipped.scissorLeft = 0, clipped.scissorTop = 0, clipped.scissorRight = 100, clipped.scissorBottom = 65;
        device.setState(clipped);
        quad(90, 60, 0xC00000FFu);
        device.setState(DrawState());
    }
    device.present();
}

bool signAndCompare(RenderDevice& device, const Scene& scene, TextureId texture, PixelArea& area) {
    device.beginSignature();
    drawScene(device, scene, texture);
    device.endSignature();
    const bool bounded = device.changedArea(area);
    device.signedFrameDrawn();
    return bounded;
}

} // namespace

// Where a frame differs from the one drawn before it: every quad that moved,
// came or went, in both places; nothing when nothing changed; no rectangle at
// all after new texels, on another size or before a frame was drawn.
TEST(FrameSignature, ChangedAreaHoldsWhatMovedCameOrWent) {
    RecordingDevice device;
    const uint8_t texel[4] = {1, 2, 3, 255};
    const TextureId texture = device.createTexture(1, 1, texel);
    PixelArea area;
    EXPECT_FALSE(signAndCompare(device, Scene(), texture, area)) << "no frame drawn yet";
    const struct {
        const char* change;
        Scene scene;
        PixelArea expected;
    } cases[] = {
        {"nothing", Scene(), {0, 0, 0, 0}},
        {"the first quad moved", Scene{14, 60, true}, {9, 9, 35, 21}},
        {"the second quad moved back", Scene{14, 55, true}, {54, 39, 81, 51}},
        {"the last quad went", Scene{14, 55, false}, {89, 59, 111, 71}},
        {"it came again", Scene{14, 55, true}, {89, 59, 111, 71}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(signAndCompare(device, c.scene, texture, area)) << c.change;
        EXPECT_EQ(area.empty(), c.expected.empty()) << c.change;
        if (!c.expected.empty())
            EXPECT_TRUE(area.left == c.expected.left && area.top == c.expected.top && area.right == c.expected.right &&
                        area.bottom == c.expected.bottom)
                << c.change << ": " << area.left << "," << area.top << " " << area.right << "," << area.bottom;
    }
    const uint8_t other[4] = {9, 9, 9, 255};
    device.updateTexture(texture, 0, 0, 1, 1, other);
    EXPECT_FALSE(signAndCompare(device, Scene(), texture, area)) << "new texels";
    EXPECT_TRUE(signAndCompare(device, Scene(), texture, area));
    ASSERT_TRUE(device.reset(800, 600, false));
    EXPECT_FALSE(signAndCompare(device, Scene(), texture, area)) << "another size";
}

// Quads spread over the screen, one changed (moved, gone, or drawn later in
// the order at the same place): only its pixels may differ, however many
// quads are drawn between it and the end of the frame.
TEST(FrameSignature, ChangedAreaLeavesOutTheQuadsBetweenChanges) {
    RecordingDevice device;
    ASSERT_TRUE(device.reset(1000, 1000, false));
    const uint8_t texel[4] = {1, 2, 3, 255};
    const TextureId texture = device.createTexture(1, 1, texel);
    struct Quad {
        float x, y;
    };
    std::vector<Quad> row;
    for (int i = 0; i < 9; ++i) row.push_back({100.0f * i, 100.0f * i});
    const auto sign = [&](const std::vector<Quad>& quads, PixelArea& area) {
        device.beginSignature();
        device.clear(CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device.setState(DrawState());
        for (const Quad& q : quads) {
            const QuadVertex corners[4] = {{q.x, q.y, 0, 0, 0xFFFFFFFFu}, {q.x + 20, q.y, 1, 0, 0xFFFFFFFFu},
                                           {q.x + 20, q.y + 10, 1, 1, 0xFFFFFFFFu}, {q.x, q.y + 10, 0, 1, 0xFFFFFFFFu}};
            device.drawQuads(texture, corners, 1);
        }
        device.present();
        device.endSignature();
        const bool bounded = device.changedArea(area);
        device.signedFrameDrawn();
        return bounded;
    };
    PixelArea area;
    sign(row, area);
    const PixelArea second{99, 99, 121, 111};
    std::vector<Quad> later = row;
    later.erase(later.begin() + 1);
    later.push_back(row[1]);
    std::vector<Quad> moved = row;
    moved[1].x += 5;
    std::vector<Quad> gone = row;
    gone.erase(gone.begin() + 1);
    const struct {
        const char* change;
        const std::vector<Quad>& quads;
        PixelArea expected;
    } cases[] = {
        {"drawn last", later, second},
        {"back in its place", row, second},
        {"moved", moved, {99, 99, 126, 111}},
        {"gone", gone, {104, 99, 126, 111}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sign(c.quads, area)) << c.change;
        EXPECT_TRUE(area.left == c.expected.left && area.top == c.expected.top && area.right == c.expected.right &&
                    area.bottom == c.expected.bottom)
            << c.change << ": " << area.left << "," << area.top << " " << area.right << "," << area.bottom;
    }
}

// A frame drawn only where it changed, over the picture kept from the frame
// before, shows the same pixels as the frame drawn whole.
TEST(FrameSignature, FrameDrawnWhereItChangedEqualsTheWholeFrame) {
    static SDL_Window* window = nullptr;
    static RenderDevice* device = nullptr;
    // With samples the device draws into a back buffer of its own, which keeps the picture.
    if (!device) TestGL::openOffscreenGL("changed area", 128, 96, window, device, 4);
    ASSERT_NE(device, nullptr) << SDL_GetError();
    TestGL::useDevice(device, 128, 96);
    const std::vector<uint8_t> white(4, 0xFF);
    const TextureId texture = device->createTexture(1, 1, white.data());
    PixelArea area;
    signAndCompare(*device, Scene(), texture, area);
    drawScene(*device, Scene(), texture);
    for (const Scene& next : {Scene{30, 60, true}, Scene{30, 70, false}, Scene{30, 70, true}}) {
        ASSERT_TRUE(signAndCompare(*device, next, texture, area));
        ASSERT_TRUE(device->beginFrameArea(&area));
        drawScene(*device, next, texture);
        std::vector<uint8_t> partial, whole;
        ASSERT_TRUE(device->readPixels(partial));
        ASSERT_TRUE(device->beginFrameArea(nullptr));
        drawScene(*device, next, texture);
        ASSERT_TRUE(device->readPixels(whole));
        EXPECT_TRUE(partial == whole);
        // Drawn only inside the area, a frame keeps what lies outside it.
        ASSERT_TRUE(device->beginFrameArea(&area));
        device->clear(CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
        device->present();
        ASSERT_TRUE(device->readPixels(partial));
        EXPECT_TRUE(partial != whole);
        ASSERT_TRUE(device->beginFrameArea(nullptr));
        drawScene(*device, next, texture);
    }
    device->destroyTexture(texture);
    setRenderDevice(nullptr);
}
