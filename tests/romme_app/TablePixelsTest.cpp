// The dealt table with shadows on the GL device (SDL's offscreen driver), as
// the program draws it from its own data: what changes only how the device
// works must leave every pixel as it was.
#include "TableMouse.h"

#include "KarteKiv.h"
#include "RommeKiv.h"
#include "ScreenPicture.h"

#include <cstdlib>
#include <functional>

namespace RommeAppTest {

namespace {

class TableOnScreen : public TableMouse {
protected:
    void SetUp() override {
        TableMouse::SetUp();
        const std::string archive = CG_BINARY_DIR "/bin/romme/romme.gob";
        if (!std::filesystem::exists(archive)) GTEST_SKIP() << "built without data";
        std::filesystem::remove_all(dir + "/data");
        std::filesystem::remove_all(dir + "/Data");
        std::filesystem::copy_file(archive, dir + "/romme.gob");
        std::filesystem::create_directories(userFolder);
        writeMarkup(userFolder + "/profile.prf",
                    "<PROFILE ACTIVE_PROFIL=\"Erika\"><PROFIL NAME=\"Erika\" SCHATTEN=\"1\"/></PROFILE>");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "2", 0);
        platform::setWindowBackend(nullptr);
        GraphicsSystem::instance().useRecordingDevice(false);
    }
    void TearDown() override {
        platform::setGLStencilClearShortcut(true);
        TableMouse::TearDown();
    }

    // The dealt table at two moments, cards in flight and then waiting for the
    // user: drawn with a setting off and then on, the two pictures compared.
    void compareTheDealtTableDrawnBothWays(
        const std::function<void(bool on)>& setting,
        const std::function<void(const std::vector<uint8_t>& off, const std::vector<uint8_t>& on)>& compare) {
        runProgram([&](QuendalRommeKiv& running) {
            ASSERT_NE(D3DInterface::instance().getDevice(), nullptr);
            pass(100);
            RommeKiv* game = dealtTableInFlight(running);
            ASSERT_NE(game, nullptr);
            for (const char* moment : {"cards in flight", "table waiting for the user"}) {
                SCOPED_TRACE(moment);
                setting(false);
                const std::vector<uint8_t> off = drawnAnew(running);
                setting(true);
                const std::vector<uint8_t> on = drawnAnew(running);
                compare(off, on);
                if (HasFatalFailure()) return;
                passUntilTheUsersTurn(*game);
            }
        });
    }
};

} // namespace

// The GUI clears the stencil alone once per window tree; the device may do it
// as a plain fill of depth and stencil while the depth is still as cleared.
// The table with its clipped windows, cards in flight and at rest, must look
// the same either way.
TEST_F(TableOnScreen, AStencilClearAsAPlainFillLeavesTheTablesPixelsAsAMaskedClear) {
    compareTheDealtTableDrawnBothWays([](bool filled) { platform::setGLStencilClearShortcut(filled); },
                                      [](const std::vector<uint8_t>& masked, const std::vector<uint8_t>& filled) {
                                          ASSERT_FALSE(masked.empty());
                                          EXPECT_EQ(TovTest::differingRgbaPixels(masked, filled), 0u);
                                      });
}

// Cards leave out what the cards drawn over them hide: the stacked stock,
// the fanned hands and every shadow under a card. The table must look as
// with every card drawn whole, but for the rasteriser's rounding on a part's
// own triangles: a texture read by one step, now and then a pixel centre on
// a card's turned edge (measured: about 40 of 786,432 pixels, 3 or 4 of them
// by more than a step).
TEST_F(TableOnScreen, CardsLeavingOutTheirHiddenPartsLeaveTheTablesPixelsAsDrawnWhole) {
    compareTheDealtTableDrawnBothWays(
        [](bool parts) { RommeKiv::skipHiddenCardParts = parts; },
        [](const std::vector<uint8_t>& whole, const std::vector<uint8_t>& parts) {
            ASSERT_FALSE(whole.empty());
            ASSERT_EQ(whole.size(), parts.size());
            // Pixels off by more than a step: centres on a card's edge, which
            // a part's own copy of the edge can put on the other side.
            size_t beyondRounding = 0;
            for (size_t i = 0; i + 3 < whole.size(); i += 4)
                for (size_t channel = 0; channel < 3; ++channel)
                    if (std::abs(static_cast<int>(whole[i + channel]) - static_cast<int>(parts[i + channel])) > 1) {
                        ++beyondRounding;
                        break;
                    }
            const size_t pixels = whole.size() / 4;
            EXPECT_LE(TovTest::differingRgbaPixels(whole, parts), pixels / 10000) << "of " << pixels;
            EXPECT_LE(beyondRounding, 10u);
        });
    RommeKiv::skipHiddenCardParts = true;
}

// While cards fly, the table below the lowest of them is drawn once and
// kept as a copy, which the frames after it copy back: every frame on the way
// looks the same, and as the table drawn without the copy (but for the
// rounding of cards that leave out fewer hidden parts under the flying ones),
// while dealt cards fly and when one of the landed cards moves again: the
// kept part follows the table.
TEST_F(TableOnScreen, TheTableKeptUnderFlyingCardsLooksAsDrawnEveryFrame) {
    runProgram([&](QuendalRommeKiv& running) {
        ASSERT_NE(D3DInterface::instance().getDevice(), nullptr);
        pass(100);
        RommeKiv* game = dealtTableInFlight(running);
        ASSERT_NE(game, nullptr);
        for (const char* moment : {"cards in flight", "a landed card moving again"}) {
            SCOPED_TRACE(moment);
            if (std::string(moment) != "cards in flight") {
                // The dealt cards lie; one in the middle of the draw order sets off across the table.
                passUntilTheUsersTurn(*game);
                const std::vector<KarteKiv*>& cards = game->drawOrderList();
                ASSERT_FALSE(cards.empty());
                cards[cards.size() / 2]->setMoveTarget(D3DXVECTOR2(300, 300), 0.5f);
                pass(3);
            }
            ASSERT_TRUE(anyCardMoving(*game));
            QuendalRommeKiv::keepStillTable = false;
            const std::vector<uint8_t> unkept = drawnAnew(running);
            QuendalRommeKiv::keepStillTable = true;
            const uint64_t copies = running.stillTable().copies();
            const std::vector<uint8_t> first = drawnAnew(running);
            const std::vector<uint8_t> second = drawnAnew(running);
            const std::vector<uint8_t> third = drawnAnew(running);
            EXPECT_GT(running.stillTable().copies(), copies);
            ASSERT_FALSE(unkept.empty());
            EXPECT_EQ(TovTest::differingRgbaPixels(first, second), 0u);
            EXPECT_EQ(TovTest::differingRgbaPixels(first, third), 0u);
            EXPECT_LE(TovTest::differingRgbaPixels(unkept, third), unkept.size() / 4 / 10000);
        }
    });
    QuendalRommeKiv::keepStillTable = true;
}

// With an opaque background over the screen the frame skips clearing the
// colour: whatever the target held before, the table looks the same.
TEST_F(TableOnScreen, TheTableLooksTheSameWhateverTheTargetHeldBefore) {
    runProgram([&](QuendalRommeKiv& running) {
        platform::RenderDevice* device = D3DInterface::instance().getDevice();
        ASSERT_NE(device, nullptr);
        pass(100);
        for (bool inGame : {false, true}) {
            SCOPED_TRACE(inGame ? "table" : "main menu");
            if (inGame) running.startSoloGame();
            pass(3);
            const std::vector<uint8_t> cleared = drawnAnew(running);
            device->clear(platform::CLEAR_TARGET, 0xFFFF00FFu, 1.0f, 0);
            const std::vector<uint8_t> overMagenta = drawnAnew(running);
            ASSERT_FALSE(cleared.empty());
            EXPECT_EQ(TovTest::differingRgbaPixels(cleared, overMagenta), 0u);
        }
    });
}

// A card carried over the game's bar at the top of the table is drawn over
// the bar: with the bar shown or hidden, the pixels around the card's middle
// are the card's. It passed under the bar.
TEST_F(TableOnScreen, ACarriedCardIsDrawnOverTheBarAtTheTop) {
    runProgram([&](QuendalRommeKiv& running) {
        platform::RenderDevice* device = D3DInterface::instance().getDevice();
        ASSERT_NE(device, nullptr);
        pass(100);
        running.startSoloGame();
        RommeKiv* game = running.getGame();
        ASSERT_NE(game, nullptr);
        passUntilTheUsersTurn(*game);
        settle(*game);
        GUIWindow* bar = GUISystem::instance().findWindow(L"PB_PauseLeiste");
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->getOptions().visible);
        const FloatRect& barRect = bar->rect();
        const Point middle{(barRect.left + barRect.right) / 2.0f, (barRect.top + barRect.bottom) / 2.0f};
        KarteKiv* card = game->getPlayer(0)->getHandPile()->getKarten().front();
        const IntRect box = card->getBounds(true, false);
        const Point from = grip(card);
        size_t differing = 0, compared = 0;
        drag(from, {middle.x + (from.x - (box.left + box.right) / 2.0f), middle.y + (from.y - (box.top + box.bottom) / 2.0f)},
             [&] {
                 ASSERT_EQ(game->getPlayer(0)->getKarten().size(), game->getPlayer(0)->getHandPile()->getKarten().size() + 1)
                     << "the card is carried";
                 const std::vector<uint8_t> withBar = drawnAnew(running);
                 bar->getOptions().visible = false;
                 const std::vector<uint8_t> withoutBar = drawnAnew(running);
                 bar->getOptions().visible = true;
                 ASSERT_FALSE(withBar.empty());
                 ASSERT_EQ(withBar.size(), withoutBar.size());
                 const int width = device->width();
                 for (int y = static_cast<int>(middle.y) - 8; y <= static_cast<int>(middle.y) + 8; ++y)
                     for (int x = static_cast<int>(middle.x) - 8; x <= static_cast<int>(middle.x) + 8; ++x) {
                         const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
                         ++compared;
                         for (size_t channel = 0; channel < 3; ++channel)
                             if (std::abs(static_cast<int>(withBar[at + channel]) - static_cast<int>(withoutBar[at + channel])) > 1) {
                                 ++differing;
                                 break;
                             }
                     }
             });
        ASSERT_GT(compared, 0u);
        EXPECT_EQ(differing, 0u) << "of " << compared << " pixels around the carried card's middle, the bar's";
    });
}

} // namespace RommeAppTest
