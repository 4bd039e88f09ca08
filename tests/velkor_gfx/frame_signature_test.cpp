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
