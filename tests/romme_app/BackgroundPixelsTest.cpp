// The table at window sizes other than the background's own, on the GL
// device (SDL's offscreen driver) with the program's data: the background
// stretched once into a picture of the window's size and copied each frame
// must look as the device's own filtered stretch of every frame, and a
// four-seat table whose cards and players' windows leave out what the cards
// hide must look as drawn whole.
#include "AppFixture.h"

#include "ScreenPicture.h"
#include "SpielParamsMenuKiv.h"

#include <cstdlib>

namespace RommeAppTest {

namespace {

struct WindowSize {
    unsigned width, height;
};
void PrintTo(const WindowSize& size, std::ostream* out) { *out << size.width << "x" << size.height; }

class BackgroundOnScreen : public AppFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!usePackedData()) GTEST_SKIP() << "built without data";
        writeProfile("Erika", " SCHATTEN=\"1\"");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "2", 0);
        platform::setWindowBackend(nullptr);
        GraphicsSystem::instance().useRecordingDevice(false);
        useDisplayOfSize(GetParam().width, GetParam().height);
    }
    void TearDown() override {
        QuendalRommeKiv::fitBackgroundOnce = true;
        RommeKiv::skipHiddenCardParts = true;
        AppFixture::TearDown();
    }

    static std::vector<uint8_t> drawn(QuendalRommeKiv& app, bool fitOnce, bool skipHidden = true) {
        QuendalRommeKiv::fitBackgroundOnce = fitOnce;
        RommeKiv::skipHiddenCardParts = skipHidden;
        return drawnAnew(app);
    }
};

} // namespace

// The filter's weights are rounded differently on the CPU than in the
// rasteriser: a pixel may differ by a step in a channel, never more.
TEST_P(BackgroundOnScreen, AFittedBackgroundLooksAsOneStretchedEveryFrame) {
    runProgram([&](QuendalRommeKiv& running) {
        platform::RenderDevice* device = D3DInterface::instance().getDevice();
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->width(), static_cast<int>(GetParam().width));
        ASSERT_EQ(device->height(), static_cast<int>(GetParam().height));
        pass(100);
        for (bool inGame : {false, true}) {
            SCOPED_TRACE(inGame ? "table" : "main menu");
            if (inGame) {
                running.startSoloGame();
                pass(3);
            }
            const std::vector<uint8_t> stretched = drawn(running, false);
            const std::vector<uint8_t> fitted = drawn(running, true);
            ASSERT_FALSE(stretched.empty());
            ASSERT_EQ(stretched.size(), fitted.size());
            const size_t differing = TovTest::rgbPixelsBeyond(stretched, fitted, 0);
            EXPECT_EQ(TovTest::rgbPixelsBeyond(stretched, fitted, 1), 0u)
                << differing << " of " << stretched.size() / 4 << " pixels differ";
            RecordProperty(inGame ? "differingAtTheTable" : "differingInTheMenu", static_cast<int>(differing));
        }
    });
}

// Every seat's window lies under its hand: the side seats' upright ones
// too. As with the cards' own parts, the rasteriser may round a part's
// edge otherwise than the whole's, now and then by more than a step. How
// many edge pixels round apart depends on what the process drew before
// (98-122 in 1,049,088 as the first table of a process, about 50 after
// others), so up to 2 in 10,000 may differ; a part left out or misplaced
// changes thousands, most by far more than a step.
TEST_P(BackgroundOnScreen, AFourSeatTableLeavingOutWhatCardsHideLooksAsDrawnWhole) {
    runProgram([&](QuendalRommeKiv& running) {
        ASSERT_NE(D3DInterface::instance().getDevice(), nullptr);
        pass(100);
        running.rules().soloCpuPlayers = 3;
        RommeKiv* game = dealtTableInFlight(running);
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(game->getPlayerCount(), 4);
        for (const char* moment : {"cards in flight", "table waiting for the user"}) {
            SCOPED_TRACE(moment);
            const std::vector<uint8_t> whole = drawn(running, true, false);
            const std::vector<uint8_t> parts = drawn(running, true, true);
            ASSERT_FALSE(whole.empty());
            ASSERT_EQ(whole.size(), parts.size());
            const size_t pixels = whole.size() / 4;
            EXPECT_LE(TovTest::differingRgbaPixels(whole, parts), pixels / 5000) << "of " << pixels;
            EXPECT_LE(TovTest::rgbPixelsBeyond(whole, parts, 1), 10u);
            passUntilTheUsersTurn(*game);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Sizes, BackgroundOnScreen,
                         ::testing::Values(WindowSize{1280, 1024}, WindowSize{800, 600}, WindowSize{1366, 768}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace RommeAppTest
