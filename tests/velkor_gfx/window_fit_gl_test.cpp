// The GL device's picture in a window the window manager gave another size
// than the mode: whole, its shape kept, centred on black; a small change
// redraws only its part of the window.
#include "GLWindowAreaCopy.h"
#include "OffscreenGL.h"
#include "VirtualDisplay.h"
#include "WindowSystem.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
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

// A frame drawn only where it changed (a caret's blink) reaches the screen
// only there, as the same pixels the whole frame shows: the rest of the window
// is not copied again. Paint put over the window elsewhere shows what was.
// With samples and without.
TEST(WindowFit, AFrameChangedInASmallAreaRedrawsOnlyItsPartOfTheWindow) {
    TovTest::VirtualDisplay display(320, 240);
    if (!display.ready()) GTEST_SKIP() << display.error();
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    platform::setGLWindowAttributes();
    // The mode, 128x96, fitted into 300x200: 267 pixels wide from x 16, scaled about 2.08 times.
    constexpr int kPictureWidth = 128, kPictureHeight = 96, kFitLeft = 16, kFitWidth = 267, kFitHeight = 200;
    constexpr uint32_t kBlue = 0x0000FF, kRed = 0xFF0000, kYellow = 0xFFFF00;
    const auto onScreen = [&](int x, int y) {
        return TovTest::PixelRect{kFitLeft + x * kFitWidth / kPictureWidth, y * kFitHeight / kPictureHeight, 0, 0};
    };
    const auto shows = [&](const TovTest::PixelRect& at, uint32_t rgb) {
        return TovTest::waitUntil([&] { return (display.grab().at(at.left, at.top) & 0xFFFFFF) == rgb; },
                                  std::chrono::seconds(3));
    };
    for (int samples : {0, 4}) {
        SCOPED_TRACE(std::to_string(samples) + " samples");
        SDL_Window* window = SDL_CreateWindow("area", 0, 0, 300, 200, SDL_WINDOW_OPENGL);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        if (!platform::windowAreaCopy(window)) GTEST_SKIP() << "the display cannot show part of a window";
        std::unique_ptr<platform::RenderDevice> device = platform::createGLDevice(window, false, samples);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(TovTest::waitUntil([&] { return display.hasWindowOfSize(300, 200); }, std::chrono::seconds(5)));
        TestGL::useDevice(device.get(), kPictureWidth, kPictureHeight);
        const uint8_t whiteTexel[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        const platform::TextureId white = device->createTexture(1, 1, whiteTexel);
        const auto drawWithSquareAt = [&](float left) {
            device->clear(platform::CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
            fillRect(*device, white, left, 20, 16, 0xFFFF0000u);
            device->present();
            device->finish();
        };
        ASSERT_TRUE(device->beginFrameArea(nullptr));
        drawWithSquareAt(10);
        ASSERT_TRUE(shows(onScreen(18, 28), kRed));
        const TovTest::PixelRect painted{220, 140, 240, 160};
        display.paintOver(painted, kYellow);

        // The square moves: the area holds where it was and where it is.
        const platform::PixelArea area{10, 20, 56, 36};
        ASSERT_TRUE(device->beginFrameArea(&area));
        drawWithSquareAt(40);
        ASSERT_TRUE(shows(onScreen(48, 28), kRed));
        const TovTest::ScreenPicture partial = display.grab();
        EXPECT_EQ(partial.at(onScreen(18, 28).left, onScreen(18, 28).top) & 0xFFFFFF, kBlue);
        EXPECT_EQ(partial.at(painted.left + 5, painted.top + 5) & 0xFFFFFF, kYellow) << "the whole window was copied";

        ASSERT_TRUE(device->beginFrameArea(nullptr));
        drawWithSquareAt(40);
        ASSERT_TRUE(shows({painted.left + 5, painted.top + 5, 0, 0}, kBlue));
        const TovTest::ScreenPicture whole = display.grab();
        const TovTest::PixelRect shown{onScreen(area.left, area.top).left, onScreen(area.left, area.top).top,
                                       onScreen(area.right, area.bottom).left, onScreen(area.right, area.bottom).top};
        int differing = 0;
        for (int y = shown.top; y < shown.bottom; ++y)
            for (int x = shown.left; x < shown.right; ++x) differing += partial.at(x, y) != whole.at(x, y);
        EXPECT_EQ(differing, 0) << "in " << TovTest::describe(shown);
        device->destroyTexture(white);
        platform::setRenderDevice(nullptr);
        device.reset();
        SDL_DestroyWindow(window);
        ASSERT_TRUE(TovTest::waitUntil([&] { return !display.hasWindowOfSize(300, 200); }, std::chrono::seconds(5)));
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
