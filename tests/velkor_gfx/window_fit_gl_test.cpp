// The GL device's picture in a window the window manager gave another size
// than the mode: whole, its shape kept, centred on black.
#include "OffscreenGL.h"
#include "WindowSystem.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Velkor;

namespace {

constexpr int kModeWidth = 1280, kModeHeight = 1024;

// A filled square in the back buffer's pixels, drawn with a white texel.
void fillRect(platform::RenderDevice& device, platform::TextureId white, float left, float top, float size,
              uint32_t argb) {
    const platform::QuadVertex corners[4] = {{left, top, 0, 0, argb},
                                             {left + size, top, 1, 0, argb},
                                             {left + size, top + size, 1, 1, argb},
                                             {left, top + size, 0, 1, argb}};
    device.drawQuads(white, corners, 1);
}

// Blue, green, red of the window's pixel, rows counted from the top.
uint32_t windowPixel(const std::vector<uint8_t>& bgra, int width, int height, int x, int y) {
    const size_t at = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
    return uint32_t(bgra[at]) << 16 | uint32_t(bgra[at + 1]) << 8 | bgra[at + 2];
}

} // namespace

TEST(WindowFit, ThePictureShowsWholeAndInShapeInAWindowOfAnotherSize) {
    constexpr uint32_t kBlue = 0xFF0000FFu, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;
    constexpr uint32_t kBlueSeen = 0xFF0000, kRedSeen = 0x0000FF, kGreenSeen = 0x00FF00, kBlack = 0;
    struct Given {
        int width, height;
    };
    const Given sizes[] = {{1920, 1080}, {1280, 1024}, {1280, 995}, {1278, 1003}, {960, 768}};
    // One window the test resizes, as a window manager may, kept for the run;
    // made at the largest size, as the offscreen driver's surface cannot grow.
    static SDL_Window* window = nullptr;
    static platform::RenderDevice* device = nullptr;
    if (!device) TestGL::openOffscreenGL("fit", sizes[0].width, sizes[0].height, window, device);
    ASSERT_NE(device, nullptr) << SDL_GetError();
    for (const Given& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        SDL_SetWindowSize(window, size.width, size.height);
        int areaWidth = 0, areaHeight = 0;
        SDL_GL_GetDrawableSize(window, &areaWidth, &areaHeight);
        ASSERT_EQ(areaWidth, size.width);
        ASSERT_EQ(areaHeight, size.height);
        TestGL::useDevice(device, kModeWidth, kModeHeight);
        // Marks in the mode's corners show whether anything is cut off.
        const uint8_t whiteTexel[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        static const platform::TextureId white = device->createTexture(1, 1, whiteTexel);
        device->clear(platform::CLEAR_TARGET, kBlue, 1.0f, 0);
        fillRect(*device, white, 0, 0, 64, kRed);
        fillRect(*device, white, kModeWidth - 64, kModeHeight - 64, 64, kGreen);
        device->present();
        std::vector<uint8_t> shown(static_cast<size_t>(areaWidth) * areaHeight * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, areaWidth, areaHeight, GL_BGRA, GL_UNSIGNED_BYTE, shown.data());

        // Where the picture must be: scaled alike both ways, centred.
        const double scale = std::min(double(areaWidth) / kModeWidth, double(areaHeight) / kModeHeight);
        const int left = static_cast<int>((areaWidth - kModeWidth * scale) / 2 + 0.5);
        const int top = static_cast<int>((areaHeight - kModeHeight * scale) / 2 + 0.5);
        const int right = areaWidth - left, bottom = areaHeight - top;
        const int mark = static_cast<int>(64 * scale);
        EXPECT_EQ(windowPixel(shown, areaWidth, areaHeight, left + 2, top + 2), kRedSeen);
        EXPECT_EQ(windowPixel(shown, areaWidth, areaHeight, left + mark - 3, top + mark - 3), kRedSeen);
        EXPECT_EQ(windowPixel(shown, areaWidth, areaHeight, left + mark + 3, top + 2), kBlueSeen);
        EXPECT_EQ(windowPixel(shown, areaWidth, areaHeight, right - 3, bottom - 3), kGreenSeen);
        EXPECT_EQ(windowPixel(shown, areaWidth, areaHeight, right - mark + 3, bottom - mark + 3), kGreenSeen);
        EXPECT_EQ(windowPixel(shown, areaWidth, areaHeight, right - mark - 3, bottom - 3), kBlueSeen);
        EXPECT_EQ(windowPixel(shown, areaWidth, areaHeight, areaWidth / 2, areaHeight / 2), kBlueSeen);
        if (left > 2) {
            EXPECT_EQ(windowPixel(shown, areaWidth, areaHeight, left - 2, areaHeight / 2), kBlack);
            EXPECT_EQ(windowPixel(shown, areaWidth, areaHeight, right + 1, areaHeight / 2), kBlack);
        }
        if (top > 2) {
            EXPECT_EQ(windowPixel(shown, areaWidth, areaHeight, areaWidth / 2, top - 2), kBlack);
            EXPECT_EQ(windowPixel(shown, areaWidth, areaHeight, areaWidth / 2, bottom + 1), kBlack);
        }
    }
    platform::setRenderDevice(nullptr);
}
