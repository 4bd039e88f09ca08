// The program on its own packed data: first start to a profile, the menus
// over their background, the solo menu; nothing the program looks up along
// the way is missing. Card sets are built on first need and draw as if built
// at start. The menus and a table mid-round are drawn on the GL device and
// looked at by their pixels (and written to CG_SCREENSHOT_DIR when it is set).
#include "AppFixture.h"

#include "AppWindows.h"
#include "GamePackets.h"
#include "KeyNames.h"
#include "SystemKeyboard.h"
#include "LobbyKiv.h"
#include "MultiplayerControllerKiv.h"
#include "HumanRommePlayerKiv.h"
#include "IngameChatKiv.h"
#include "KartensetKiv.h"
#include "MyGlobals.h"
#include "RommeKiv.h"
#include "GUIButton.h"
#include "SpielParamsMenuKiv.h"
#include "TexturePicture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

namespace RommeAppTest {

namespace {
class RealData : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!usePackedData()) GTEST_SKIP() << "built without data";
        clearMissingNames();
    }
    // Runs the program on the packed data; body runs once the menu is
    // loaded. False when the archive holds no menus yet.
    bool runWithMenu(const wchar_t* menu, const std::function<void(QuendalRommeKiv&)>& body,
                     int* exitCode = nullptr) {
        bool loaded = false;
        const int code = runProgram([&](QuendalRommeKiv& running) {
            loaded = GUIMenuManagerN::instance().findMenu(menu) != nullptr;
            if (loaded) body(running);
        });
        if (exitCode) *exitCode = code;
        return loaded;
    }
};

bool drewTexturedFullScreen(const platform::RecordingDevice& device) {
    for (const auto& draw : device.draws)
        for (size_t i = 0; i + 3 < draw.corners.size(); i += 4)
            if (draw.texture != 0 && draw.corners[i].x <= 0 && draw.corners[i].y <= 0 &&
                draw.corners[i + 2].x >= 1024 && draw.corners[i + 2].y >= 768)
                return true;
    return false;
}
// One frame as the device was asked to draw it: per draw the picture's
// content (not its device id, which follows the order of loading) and the
// corners.
std::vector<std::string> drawnFrame(QuendalRommeKiv& app) {
    auto* device = dynamic_cast<platform::RecordingDevice*>(D3DInterface::instance().getDevice());
    if (!device) return {};
    device->draws.clear();
    VelkorEngine::instance().requestRedraw();
    app.onRender();
    std::map<platform::TextureId, std::string> pictures;
    std::vector<std::string> frame;
    for (const auto& draw : device->draws) {
        auto known = pictures.find(draw.texture);
        if (known == pictures.end()) {
            std::vector<uint8_t> pixels;
            int width = 0, height = 0;
            std::string picture = "-";
            if (draw.texture && device->readTexture(draw.texture, 0, pixels, width, height))
                picture = std::to_string(width) + "x" + std::to_string(height) + "#" +
                          std::to_string(std::hash<std::string_view>{}(
                              std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size())));
            known = pictures.emplace(draw.texture, picture).first;
        }
        std::ostringstream line;
        line << known->second;
        for (const auto& corner : draw.corners)
            line << ' ' << corner.x << ',' << corner.y << ',' << corner.u << ',' << corner.v << ',' << corner.colour;
        frame.push_back(line.str());
    }
    return frame;
}

// The game's menu bar covers neither the stock nor the top player's hand.
void expectBarClearOfStockAndTopHand(QuendalRommeKiv& app) {
    GUIWindow* bar = GUISystem::instance().findWindow(L"PB_PauseLeiste");
    RommeKiv* game = app.getGame();
    ASSERT_TRUE(bar && game);
    FloatRect barArea;
    bar->getRect(barArea);
    const auto overlaps = [&](float left, float top, float right, float bottom) {
        return barArea.left < right && left < barArea.right && barArea.top < bottom && top < barArea.bottom;
    };
    const IntRect stock = game->getStockBounds();
    EXPECT_LT(stock.left, stock.right);
    EXPECT_FALSE(overlaps(stock.left, stock.top, stock.right, stock.bottom)) << "the stock";
    bool sawTopHand = false;
    for (int index = 0; index < game->getPlayerCount(); ++index) {
        PlayerKiv* player = game->getPlayer(index);
        if (!player || player->getSeat() != 1) continue;
        sawTopHand = true;
        const FloatRectLRTB& hand = player->getHandRect();
        EXPECT_FALSE(overlaps(hand.left, hand.top, hand.right, hand.bottom)) << "the top hand";
    }
    EXPECT_TRUE(sawTopHand);
    // Melds are laid and arranged in the table area: none may lie under the bar.
    const IntRect table = game->getTableArea();
    EXPECT_LT(table.top, table.bottom);
    EXPECT_FALSE(overlaps(table.left, table.top, table.right, table.bottom))
        << "the table area " << table.left << "," << table.top << "-" << table.right << "," << table.bottom;
}

// The user's button bar at the bottom covers no card of the user's hand, and
// the table area ends above the hand.
void expectButtonBarClearOfTheHand(QuendalRommeKiv& app) {
    GUIWindow* bar = GUISystem::instance().findWindow(L"I_ButtonBar_Hori");
    RommeKiv* game = app.getGame();
    ASSERT_TRUE(bar && game);
    ASSERT_TRUE(bar->getOptions().visible);
    FloatRect barArea;
    bar->getRect(barArea);
    auto* user = dynamic_cast<HumanRommePlayerKiv*>(game->getPlayer(0));
    ASSERT_NE(user, nullptr);
    ASSERT_FALSE(user->getHandPile()->getKarten().empty());
    for (KarteKiv* card : user->getHandPile()->getKarten()) {
        const IntRect box = card->getBounds(true, false);
        const bool covered = barArea.left < static_cast<float>(box.right) && static_cast<float>(box.left) < barArea.right &&
                             barArea.top < static_cast<float>(box.bottom) && static_cast<float>(box.top) < barArea.bottom;
        EXPECT_FALSE(covered) << "a hand card at " << box.left << "," << box.top << "-" << box.right << ","
                              << box.bottom << " under the bar at " << barArea.left << "," << barArea.top;
        EXPECT_LE(game->getTableArea().bottom, box.top);
    }
}

} // namespace

TEST_F(RealData, CardSetsAreBuiltOnFirstNeedAndDrawAsIfBuiltAtStart) {
    std::map<bool, std::vector<std::string>> optionsFrames, tableFrames;
    bool menusLoaded = false;
    for (const bool builtAtStart : {false, true}) {
        SCOPED_TRACE(builtAtStart ? "built at start" : "built on first need");
        if (builtAtStart) startAgain();
        writeProfile("Jana", " KARTENSET=\"2\"");
        menusLoaded = runWithMenu(L"HAUPTMENU", [&](QuendalRommeKiv& running) {
            ASSERT_EQ(activeMenu(), L"HAUPTMENU");
            StyleManagerKiv& styles = StyleManagerKiv::instance();
            if (builtAtStart) myGlobals()->ensureKartensets();
            else EXPECT_TRUE(styles.getKartensets().empty()) << "the first menu shows no card";
            GUIMenuManagerN::instance().activateMenu(L"OPTIONEN_MENU", -1);
            pass(5);
            EXPECT_EQ(styles.getKartensets().size(), 7u);
            EXPECT_EQ(styles.getKartensetIndex(), 2) << "the profile's set";
            GUIWindow* preview = GUISystem::instance().findWindow(L"O_KartenSet");
            ASSERT_NE(preview, nullptr);
            EXPECT_NE(preview->getDrawOptions().getBackgroundTexture(), nullptr);
            optionsFrames[builtAtStart] = drawnFrame(running);
            GUIMenuManagerN::instance().activateMenu(L"HAUPTMENU", -1);
            pass(5);
            running.startSoloGame();
            pass(40);
            tableFrames[builtAtStart] = drawnFrame(running);
        });
        if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
    }
    EXPECT_FALSE(optionsFrames[false].empty());
    EXPECT_TRUE(optionsFrames[false] == optionsFrames[true]) << "the options preview differs";
    EXPECT_FALSE(tableFrames[false].empty());
    EXPECT_TRUE(tableFrames[false] == tableFrames[true]) << "the table differs";
}

// At every size: the game's menu bar leaves the stock, the top hand and the
// table clear, and the button bar at the bottom leaves the user's hand clear.
TEST_F(RealData, GameMenuBarLeavesTheStockAndTheTopHandClear) {
    for (const auto& size : {std::pair{1024, 768}, {1280, 1024}, {1920, 1080}}) {
        const int width = size.first, height = size.second;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        if (width != 1024) {
            useDisplayOfSize(width, height);
            startAgain();
        }
        writeProfile("Jana");
        writeMarkup(userFolder + "/config.cfg",
                    "<MyEngineParams><ENGINE_PARAMS><D3DINITPARAMS><DISP_MODE RES_X=\"" + std::to_string(width) +
                        "\" RES_Y=\"" + std::to_string(height) + "\"/></D3DINITPARAMS></ENGINE_PARAMS></MyEngineParams>");
        const bool menusLoaded = runWithMenu(L"HAUPTMENU", [&](QuendalRommeKiv& running) {
            ASSERT_EQ(D3DInterface::instance().getScreenWidth(), static_cast<unsigned>(width));
            running.startSoloGame();
            passUntilAtRest(60);
            expectBarClearOfStockAndTopHand(running);
            expectButtonBarClearOfTheHand(running);
        });
        if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
    }
}

// At every size and with two or three computer opponents, the stock in the
// top-left corner covers no card of a side player's hand, nor its area.
class RealDataAtSize : public RealData, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(RealDataAtSize, TheStockKeepsClearOfTheSideHands) {
    const int width = GetParam().first, height = GetParam().second;
    if (width != 1024 || height != 768) useDisplayOfSize(width, height); // the fixture starts at 1024x768
    for (const int opponents : {2, 3}) {
        SCOPED_TRACE(std::to_string(opponents) + " opponents");
        if (opponents == 3) startAgain();
        writeProfile("Jana");
        writeMarkup(userFolder + "/config.cfg",
                    "<MyEngineParams><ENGINE_PARAMS><D3DINITPARAMS><DISP_MODE RES_X=\"" + std::to_string(width) +
                        "\" RES_Y=\"" + std::to_string(height) +
                        "\"/></D3DINITPARAMS></ENGINE_PARAMS></MyEngineParams>");
        const bool menusLoaded = runWithMenu(L"HAUPTMENU", [&](QuendalRommeKiv& running) {
            ASSERT_EQ(D3DInterface::instance().getScreenWidth(), static_cast<unsigned>(width));
            running.rules().soloHumanPlayers = 1;
            running.rules().soloCpuPlayers = opponents;
            running.startSoloGame();
            pass(60);
            RommeKiv* game = running.getGame();
            ASSERT_NE(game, nullptr);
            ASSERT_EQ(game->getPlayerCount(), opponents + 1);
            // The stock as it shows: every card of its spread, not only its base slot.
            ASSERT_TRUE(game->getStock() && !game->getStock()->getKarten().empty());
            IntRect stock = game->getStockBounds();
            for (KarteKiv* card : game->getStock()->getKarten()) {
                const IntRect box = card->getBounds(true, false);
                stock = {std::min(stock.left, box.left), std::min(stock.top, box.top),
                         std::max(stock.right, box.right), std::max(stock.bottom, box.bottom)};
            }
            ASSERT_LT(stock.left, stock.right);
            const auto clear = [&](float left, float top, float right, float bottom) {
                return !(static_cast<float>(stock.left) < right && left < static_cast<float>(stock.right) &&
                         static_cast<float>(stock.top) < bottom && top < static_cast<float>(stock.bottom));
            };
            int sideHands = 0;
            for (int index = 0; index < game->getPlayerCount(); ++index) {
                PlayerKiv* player = game->getPlayer(index);
                ASSERT_NE(player, nullptr);
                if (player->getSeat() != 2 && player->getSeat() != 3) continue;
                ++sideHands;
                const FloatRectLRTB& area = player->getHandRect();
                EXPECT_TRUE(clear(area.left, area.top, area.right, area.bottom))
                    << "seat " << player->getSeat() << " hand area from " << area.top << " under the stock to "
                    << stock.bottom;
                ASSERT_FALSE(player->getHandPile()->getKarten().empty());
                for (KarteKiv* card : player->getHandPile()->getKarten()) {
                    const IntRect box = card->getBounds(true, false);
                    EXPECT_TRUE(clear(static_cast<float>(box.left), static_cast<float>(box.top),
                                      static_cast<float>(box.right), static_cast<float>(box.bottom)))
                        << "seat " << player->getSeat() << " card at " << box.left << "," << box.top << "-"
                        << box.right << "," << box.bottom << " under the stock to " << stock.right << ","
                        << stock.bottom;
                }
            }
            EXPECT_EQ(sideHands, opponents - 1);
        });
        if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RealDataAtSize,
                         ::testing::Values(std::pair{1024, 768}, std::pair{800, 600}, std::pair{1280, 1024},
                                           std::pair{1366, 768}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// Every card of the user's hand lifts where it shows, in both languages:
// a press on the visible part of a card takes that card. The jacks and
// queens have pictures of their own in English; the press is judged by the
// picture on the screen, not by the other language's.
TEST_F(RealData, EveryHandCardLiftsWhereItShowsInBothLanguages) {
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        if (std::string(language) == "de") startAgain();
        writeProfile("Jana");
        const bool menusLoaded = runWithMenu(L"HAUPTMENU", [&](QuendalRommeKiv& running) {
            press(std::string(language) == "en" ? L"H_SpracheEnglisch" : L"H_SpracheDeutsch");
            pass(5);
            Velkor::kissSeed(3);
            running.startSoloGame();
            pass(200); // dealt, and every picture has had time to be put aside unused
            RommeKiv& game = *running.getGame();
            auto* user = dynamic_cast<HumanRommePlayerKiv*>(game.getPlayer(0));
            ASSERT_NE(user, nullptr);
            MouseState& mouse = DirectInputInterface::instance().getInputStates().mouse;
            int courtCards = 0;
            for (KarteKiv* card : user->getHandPile()->getKarten()) {
                // A point of the card that no card drawn over it covers.
                const std::vector<KarteKiv*>& order = game.drawOrderList();
                const size_t at = static_cast<size_t>(std::find(order.begin(), order.end(), card) - order.begin());
                const IntRect box = card->getBounds(true, false);
                const float y = (box.top + box.bottom) / 2.0f;
                float x = -1;
                for (float probe = box.left + 6.0f; probe < box.right - 6.0f && x < 0; probe += 2.0f) {
                    const FloatBox point{probe, y, probe + 1, y + 1};
                    bool covered = false;
                    for (size_t k = at + 1; k < order.size() && !covered; ++k)
                        covered = order[k]->hitTest(point, false, false, false) > 0;
                    if (!covered) x = probe + 4.0f;
                }
                ASSERT_GE(x, 0.0f) << "card " << card->getId() << " shows";
                mouse.x = x;
                mouse.y = y;
                mouse.onAxis.emit(mouse, ACHSE_X);
                mouse.onButtonPressed.emit(mouse, MB_LEFT);
                pass();
                EXPECT_EQ(user->getPickedKarte(), card) << "rank " << card->getRank() << " suit " << card->getSuit();
                mouse.onButtonReleased.emit(mouse, MB_LEFT);
                passUntilAtRest(40);
                courtCards += card->getRank() == 9 || card->getRank() == 10;
            }
            EXPECT_GT(courtCards, 0) << "the deal holds a jack or a queen";
        });
        if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
    }
}

// The main menu's pictures with words in them (its background's subtitle,
// the notice at its foot) follow a language switch, also after every menu
// has blended the main menu out and in again.
TEST_F(RealData, TheMainMenuPicturesKeepTheLanguageThroughEveryMenuBlend) {
    writeProfile("Jana");
    const bool menusLoaded = runWithMenu(L"HAUPTMENU", [&](QuendalRommeKiv&) {
        TextureManager& textures = D3DInterface::instance().getTextureManager();
        for (const bool english : {true, false}) {
            SCOPED_TRACE(english ? "English" : "German");
            const std::wstring suffix = english ? L"_ENG" : L"";
            Texture2D* background = textures.findTexture2D(L"Hauptmenue_BG" + suffix);
            Texture2D* notice = textures.findTexture2D(L"Hauptmenue_Hinweis" + suffix);
            ASSERT_TRUE(background && notice);
            GUIMenuManagerN::instance().activateMenu(L"HAUPTMENU", -1);
            pass(40);
            press(english ? L"H_SpracheEnglisch" : L"H_SpracheDeutsch");
            for (const wchar_t* away : {L"H_Statistik", L"H_Profile", L"H_Optionen", L"H_Credits", L"H_Hilfe"}) {
                SCOPED_TRACE(wideToUtf8(away));
                press(away);
                pass(40);
                GUIMenuManagerN::instance().activateMenu(L"HAUPTMENU", -1);
                pass(40);
                EXPECT_EQ(findWindow(L"H_Hauptmenue2")->getDrawOptions().getNormalTexture(), background);
                EXPECT_EQ(findWindow(L"H_Hinweis")->getDrawOptions().getNormalTexture(), notice);
            }
        }
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
}

// A profile that has played no round shows no win rate of 100 %, in
// either language; one that has played shows its rate.
TEST_F(RealData, TheStatisticsClaimNoWinRateBeforeTheFirstRound) {
    std::filesystem::create_directories(userFolder);
    writeMarkup(userFolder + "/profile.prf",
                "<PROFILE ACTIVE_PROFIL=\"Jana\"><PROFIL NAME=\"Jana\"/>" +
                    savedProfileMarkup(L"Ole", {{L"GESPIELTE_SPIELE", L"3"}, {L"GEWONNEN", L"2"},
                                                {L"STRAFPUNKTE", L"40"}, {L"DAUER", L"600"}}) +
                    "</PROFILE>");
    const bool menusLoaded = runWithMenu(L"HAUPTMENU", [&](QuendalRommeKiv&) {
        ProfilManagerKiv& profiles = ProfilManagerKiv::instance();
        const struct {
            const wchar_t* button;
            const wchar_t* profile;
            const wchar_t* shown;
        } cases[] = {{L"H_SpracheEnglisch", L"Jana", L"Rounds won: 0 (0 %)"},
                     {L"H_SpracheDeutsch", L"Jana", L"Gewonnene Runden: 0 (0 %)"},
                     {L"H_SpracheEnglisch", L"Ole", L"Rounds won: 2 (67 %)"},
                     {L"H_SpracheDeutsch", L"Ole", L"Gewonnene Runden: 2 (67 %)"}};
        for (const auto& shown : cases) {
            SCOPED_TRACE(wideToUtf8(shown.shown));
            ASSERT_NE(profiles.findProfil(shown.profile), nullptr);
            profiles.setActiveProfil(profiles.findProfil(shown.profile));
            GUIMenuManagerN::instance().activateMenu(L"HAUPTMENU", -1);
            pass(5);
            press(shown.button);
            press(L"H_Statistik");
            pass(5);
            ASSERT_EQ(activeMenu(), L"STATISITKEN_MENU");
            const std::wstring text = labelText(L"ST_StatsLabel");
            EXPECT_NE(text.find(shown.shown), std::wstring::npos) << wideToUtf8(text);
        }
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
}

// The card style "Weit" (Wide) spreads the user's hand visibly wider than
// "Klassisch", on the real table right after the deal.
TEST_F(RealData, TheWideCardStyleSpreadsTheHandWider) {
    std::map<int, float> handWidth;
    bool menusLoaded = false;
    for (const int style : {0, 1}) {
        SCOPED_TRACE(style);
        if (style != 0) startAgain();
        writeProfile("Jana", " KARTENANORDNUNG=\"" + std::to_string(style) + "\"");
        menusLoaded = runWithMenu(L"HAUPTMENU", [&](QuendalRommeKiv& running) {
            ASSERT_EQ(StyleManagerKiv::instance().getStyleIndex(), style);
            running.startSoloGame();
            pass(120);
            RommeKiv* game = running.getGame();
            ASSERT_NE(game, nullptr);
            for (int index = 0; index < game->getPlayerCount(); ++index) {
                PlayerKiv* player = game->getPlayer(index);
                if (!player->isHuman()) continue;
                int left = 1 << 30, right = -(1 << 30);
                for (KarteKiv* card : player->getKarten()) {
                    const IntRect bounds = card->getBounds(true, false);
                    left = std::min(left, bounds.left);
                    right = std::max(right, bounds.right);
                }
                handWidth[style] = static_cast<float>(right - left);
            }
        });
        if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
    }
    ASSERT_GT(handWidth[0], 0.f);
    EXPECT_GT(handWidth[1], 1.1f * handWidth[0]) << "Klassisch " << handWidth[0] << ", Weit " << handWidth[1];
}

namespace {
// The program on the GL device (SDL's offscreen driver), looked at by its
// pixels as a user sees it. With CG_SCREENSHOT_DIR set, the pictures are
// also written there as PNGs.
class OnScreen : public RealData {
protected:
    void SetUp() override {
        RealData::SetUp();
        if (IsSkipped()) return;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "2", 0);
        platform::setWindowBackend(nullptr);
        GraphicsSystem::instance().useRecordingDevice(false);
    }
    TovTest::ScreenPicture shoot(QuendalRommeKiv& app, const std::string& name) {
        platform::RenderDevice* device = D3DInterface::instance().getDevice();
        EXPECT_NE(device, nullptr);
        if (!device) return {};
        engine().requestRedraw();
        app.onRender();
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(device->readPixels(pixels));
        const int width = device->width(), height = device->height();
        if (pixels.size() < static_cast<size_t>(width) * height * 4) return {};
        TovTest::ScreenPicture picture =
            TovTest::ScreenPicture::fromPixels(reinterpret_cast<const uint32_t*>(pixels.data()), width, height, width);
        if (const char* folder = std::getenv("CG_SCREENSHOT_DIR")) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(picture.argb.data(), width, height, 32,
                                                                      width * 4, SDL_PIXELFORMAT_ARGB8888);
            IMG_SavePNG(surface, (std::string(folder) + "/" + name + ".png").c_str());
            SDL_FreeSurface(surface);
        }
        return picture;
    }
};

TovTest::PixelRect placeOf(GUIWindow* window) {
    FloatRect area;
    window->getRect(area);
    return {static_cast<int>(area.left + 0.5f), static_cast<int>(area.top + 0.5f), static_cast<int>(area.right + 0.5f),
            static_cast<int>(area.bottom + 0.5f)};
}

// Most of the button's caption shows the button's own picture (plain or
// under the mouse), not the panel behind it; the caption has its text.
void expectButtonLooksRight(const TovTest::ScreenPicture& screen, const wchar_t* name, const wchar_t* panel) {
    auto* button = dynamic_cast<GUIButton*>(GUISystem::instance().findWindow(name));
    GUIWindow* behind = GUISystem::instance().findWindow(panel);
    ASSERT_TRUE(button && behind) << wideToUtf8(name);
    TovTest::ColourSet own(TovTest::texturePicture(button->getDrawOptions().getNormalTexture()));
    own.add(TovTest::texturePicture(button->getDrawOptions().getMarkTexture()));
    const TovTest::ColourSet back(TovTest::texturePicture(behind->getDrawOptions().getNormalTexture()));
    const TovTest::PixelRect caption = button->getLabel() ? placeOf(button->getLabel()) : placeOf(button);
    // The options tabs' captions show their picture in a little under half;
    // a picture moved off its caption leaves almost nothing.
    const double share = TovTest::shareShowing(screen, caption, own, back);
    EXPECT_GE(share, 0.4) << wideToUtf8(name) << ": only " << share << " of its caption "
                          << TovTest::describe(caption) << " shows its picture";
    EXPECT_FALSE(button->getLabel() && button->getLabel()->getText().empty()) << wideToUtf8(name) << " has no text";
}

// Every card of the table lies in the window and shows a card's picture
// where the game placed it, not the cloth.
void expectCardsInPlace(const TovTest::ScreenPicture& screen, RommeKiv& game, Texture2D* cloth) {
    KartensetKiv* set = StyleManagerKiv::instance().getKartenset();
    ASSERT_NE(set, nullptr);
    TovTest::ColourSet cards;
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 0; rank < 14; ++rank)
            for (bool german : {true, false})
                if (Texture2D* face = set->getFace(rank, suit, german)) cards.add(TovTest::texturePicture(face));
    for (int type = 0; type < 4; ++type)
        if (Texture2D* back = set->getBack(type)) cards.add(TovTest::texturePicture(back));
    const TovTest::ColourSet table(TovTest::texturePicture(cloth));
    ASSERT_FALSE(cards.empty());
    ASSERT_FALSE(table.empty());
    const auto expectShown = [&](const IntRect& bounds, const std::string& what) {
        const TovTest::PixelRect place{bounds.left, bounds.top, bounds.right, bounds.bottom};
        EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.right <= screen.width && place.bottom <= screen.height &&
                    place.width() > 0 && place.height() > 0)
            << what << " at " << TovTest::describe(place) << " is not all in the window";
        const double share = TovTest::shareShowing(screen, place, cards, table);
        EXPECT_GE(share, 0.5) << what << ": only " << share << " of " << TovTest::describe(place)
                              << " shows a card";
    };
    // The computer players' hands lie at the window's edges, partly beyond them.
    const auto expectPeeking = [&](const IntRect& bounds, const std::string& what) {
        const TovTest::PixelRect place{std::max(bounds.left, 0), std::max(bounds.top, 0),
                                       std::min(bounds.right, screen.width), std::min(bounds.bottom, screen.height)};
        EXPECT_TRUE(place.width() > 0 && place.height() > 0) << what << " lies wholly outside the window";
    };
    expectShown(game.getStockBounds(), "the stock");
    expectShown(game.getDiscardBounds(), "the discard pile");
    for (int index = 0; index < game.getPlayerCount(); ++index) {
        PlayerKiv* player = game.getPlayer(index);
        ASSERT_NE(player, nullptr);
        const std::vector<KarteKiv*> hand = player->getKarten();
        EXPECT_FALSE(hand.empty());
        for (size_t card = 0; card < hand.size(); ++card) {
            const std::string what = "seat " + std::to_string(player->getSeat()) + " card " + std::to_string(card);
            if (player->isHuman())
                expectShown(hand[card]->getBounds(true, false), what);
            else
                expectPeeking(hand[card]->getBounds(true, false), what);
        }
    }
}
} // namespace

TEST_F(OnScreen, MenusAndATableMidRoundShowEveryButtonAndCardInBothLanguages) {
    writeProfile("Erika");
    std::map<std::string, std::wstring> startCaption;
    const bool menusLoaded = runWithMenu(L"HAUPTMENU", [&](QuendalRommeKiv& running) {
        for (const char* language : {"en", "de"}) {
            SCOPED_TRACE(language);
            press(std::string(language) == "en" ? L"H_SpracheEnglisch" : L"H_SpracheDeutsch");
            GUIMenuManagerN::instance().activateMenu(L"HAUPTMENU", -1);
            pass(40);
            const TovTest::ScreenPicture menu = shoot(running, std::string("romme_app_main_") + language);
            for (const wchar_t* button : {L"H_Einzelspieler", L"H_Multiplayer", L"H_Profile", L"H_Optionen",
                                          L"H_Statistik", L"H_Hilfe", L"H_Credits", L"B_BeendenButton"})
                expectButtonLooksRight(menu, button, L"H_Hauptmenue");
            if (auto* start = dynamic_cast<GUIButton*>(GUISystem::instance().findWindow(L"H_Einzelspieler")))
                if (start->getLabel()) startCaption[language] = start->getLabel()->getText();

            GUIMenuManagerN::instance().activateMenu(L"OPTIONEN_MENU", -1);
            press(L"O_ReiterOptikButton"); // the card preview's tab
            pass(40);
            const TovTest::ScreenPicture options = shoot(running, std::string("romme_app_options_") + language);
            for (const wchar_t* tab : {L"O_ReiterAllgButton", L"O_ReiterOptikButton"})
                expectButtonLooksRight(options, tab, L"O_Optionen");
            press(L"O_ReiterAllgButton");
            GUIMenuManagerN::instance().activateMenu(L"HAUPTMENU", -1);
            pass(5);
            running.rules().soloCpuPlayers = 3;
            running.startSoloGame();
            pass(120); // the deal and the first turns
            const TovTest::ScreenPicture table = shoot(running, std::string("romme_app_table_") + language);
            ASSERT_NE(running.getGame(), nullptr);
            expectCardsInPlace(table, *running.getGame(), guiTextureManager()->findTexture2D(L"Ingame0_HG"));
            running.endGame();
            GUIMenuManagerN::instance().activateMenu(L"HAUPTMENU", -1);
            pass(5);
        }
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
    EXPECT_NE(startCaption["en"], startCaption["de"]) << "the language changes the captions";
}

// Every user file damaged at once: one message over the first menu names the
// copies set aside, on the real screen.
TEST_F(OnScreen, DamagedUserFilesAreToldOverTheFirstMenu) {
    std::filesystem::create_directories(userFolder);
    for (const char* name : {"profile.prf", "Namen.nam", "config.cfg", "_2mm3x.g"})
        std::ofstream(userFolder + "/" + name, std::ios::binary) << std::string(512, '\0');
    std::wstring shown;
    const int code = runProgram([&](QuendalRommeKiv& running) {
        pass(40);
        EXPECT_EQ(activeMenu(), L"GENERALOKMENU");
        shown = labelText(L"MPGO_Label");
        shoot(running, "romme_app_damaged_files");
    });
    EXPECT_EQ(code, 0);
    for (const wchar_t* name : {L"profile.prf.broken", L"Namen.nam.broken", L"config.cfg.broken", L"_2mm3x.g.broken"})
        EXPECT_NE(shown.find(name), std::wstring::npos) << wideToUtf8(shown);
}

// With every card set, a joker in the user's fanned hand shows an index in
// the strip the card over it leaves: letters in the card's corner, not a
// blank strip that looks like the edge of any other card.
class JokerInTheFan : public OnScreen, public ::testing::WithParamInterface<int> {};

TEST_P(JokerInTheFan, TheJokersVisibleStripCarriesAnIndex) {
    const int cardSet = GetParam();
    writeProfile("Jana", " KARTENSET=\"" + std::to_string(cardSet) + "\"");
    const bool menusLoaded = runWithMenu(L"HAUPTMENU", [&](QuendalRommeKiv& running) {
        // A deal that gives the user a joker with another hand card to its right.
        KarteKiv* joker = nullptr;
        for (unsigned deal = 1; deal < 40 && !joker; ++deal) {
            Velkor::kissSeed(deal);
            running.startSoloGame();
            const std::vector<KarteKiv*>& hand = running.getGame()->getPlayer(0)->getHandPile()->getKarten();
            for (size_t i = 0; i + 1 < hand.size() && !joker; ++i)
                if (hand[i]->isJoker()) joker = hand[i];
        }
        ASSERT_NE(joker, nullptr) << "no deal gave the user a joker";
        ASSERT_EQ(StyleManagerKiv::instance().getKartensetIndex(), cardSet);
        RommeKiv& game = *running.getGame();
        passUntilAtRest(400);
        ASSERT_FALSE(anyCardMoving(game));
        const TovTest::ScreenPicture screen = shoot(running, "romme_app_joker_set" + std::to_string(cardSet + 1));
        ASSERT_FALSE(screen.empty());

        // The joker's corner as the fan leaves it: its upper part, off its
        // border, clear of the cards drawn over it (and of their shadows'
        // soft edges).
        const std::vector<KarteKiv*>& order = game.drawOrderList();
        const auto above = std::find(order.begin(), order.end(), joker) + 1;
        const auto covered = [&](float x, float y) {
            for (auto card = above; card < order.end(); ++card)
                for (const auto& [dx, dy] : {std::pair{0.f, 0.f}, {-4.f, 0.f}, {4.f, 0.f}, {0.f, -4.f}, {0.f, 4.f}})
                    if ((*card)->hitTest({x + dx, y + dy, x + dx + 1, y + dy + 1}, true, false, false) > 0) return true;
            return false;
        };
        const D3DXVECTOR2 centre = joker->getPosition(true);
        const float halfWidth = joker->getSize().x * joker->getScale(true) / 2;
        const float halfHeight = joker->getSize().y * joker->getScale(true) / 2;
        const float angle = joker->getRotation(true) * 3.14159265f / 180;
        const IntRect box = joker->getBounds(true, false);
        const int reach = static_cast<int>(std::max(halfWidth, halfHeight)) + 2;
        std::vector<uint32_t> corner;
        for (int y = std::max(box.top - reach, 0); y < std::min(box.bottom + reach, screen.height); ++y)
            for (int x = std::max(box.left - reach, 0); x < std::min(box.right + reach, screen.width); ++x) {
                const float px = x + 0.5f - centre.x, py = y + 0.5f - centre.y;
                const float u = (px * std::cos(angle) + py * std::sin(angle) + halfWidth) / (2 * halfWidth);
                const float v = (-px * std::sin(angle) + py * std::cos(angle) + halfHeight) / (2 * halfHeight);
                if (u < 0.06f || u > 0.94f || v < 0.06f || v > 0.45f || covered(x + 0.5f, y + 0.5f)) continue;
                corner.push_back(screen.at(x, y));
            }
        // The fan leaves a quarter of the card's width.
        ASSERT_GT(corner.size(), static_cast<size_t>(halfWidth * halfHeight * 0.1f)) << "the strip shows";
        // Ink: far from the card's paper, the corner's commonest colour. The
        // letters of an index make a sixth to a quarter of the corner; a
        // blank strip or a faint figure makes none.
        const auto channel = [](uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); };
        std::map<int, int> bins;
        for (uint32_t colour : corner)
            ++bins[channel(colour, 16) / 32 * 64 + channel(colour, 8) / 32 * 8 + channel(colour, 0) / 32];
        const int paper = std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->first;
        const int paperRed = paper / 64 * 32 + 16, paperGreen = paper / 8 % 8 * 32 + 16, paperBlue = paper % 8 * 32 + 16;
        const size_t ink = std::count_if(corner.begin(), corner.end(), [&](uint32_t colour) {
            return std::abs(channel(colour, 16) - paperRed) + std::abs(channel(colour, 8) - paperGreen) +
                       std::abs(channel(colour, 0) - paperBlue) > 150;
        });
        EXPECT_GE(ink * 20, corner.size()) << ink << " of the " << corner.size()
                                            << " pixels of the joker's visible corner are ink";
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
}

INSTANTIATE_TEST_SUITE_P(CardSets, JokerInTheFan, ::testing::Range(0, 7),
                         [](const auto& info) { return "Set" + std::to_string(info.param + 1); });

TEST_F(RealData, FirstStartToTheSoloMenuWithoutAMissingName) {
    int code = -1;
    const bool menusLoaded = runWithMenu(L"HAUPTMENU", [&](QuendalRommeKiv&) {
        ASSERT_EQ(activeMenu(), L"NEUES_PROFILE_MENU");
        GUILabel* name = findLabel(L"NP_ProfilNameLabel");
        ASSERT_NE(name, nullptr);
        name->setText(L"Jürgen");
        press(L"NP_OKButton");
        ASSERT_EQ(activeMenu(), L"PROFILE_MENU");
        // The menus' background lies behind every menu.
        auto* device = dynamic_cast<platform::RecordingDevice*>(D3DInterface::instance().getDevice());
        ASSERT_NE(device, nullptr);
        device->draws.clear();
        pass(2);
        EXPECT_TRUE(drewTexturedFullScreen(*device));
        press(L"P_OKButton");
        ASSERT_EQ(activeMenu(), L"HAUPTMENU");
        press(L"H_Einzelspieler");
        ASSERT_EQ(activeMenu(), L"EINZELSPIELER_MENU");
    }, &code);
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
    EXPECT_EQ(code, 0);
    for (const auto& [name, count] : missingNames()) {
        // The user's own files do not exist on a first start.
        if (name.find(L"Romme/") != std::wstring::npos) continue;
        ADD_FAILURE() << "missing " << wideToUtf8(name) << " (" << count << " lookups)";
    }
}

// The solo menu prepares the table while the user reads it. Start, even
// after the menu's idle time has let unused pictures go, decodes no picture:
// the deck stays decoded and the table's background is drawn from its copy
// at the screen's size.
TEST_F(RealData, StartAfterTheSoloMenusIdleTimeDecodesNoPicture) {
    writeProfile("Jana");
    useDisplayOfSize(1280, 1024); // not the background's own size

    const bool menusLoaded = runWithMenu(L"HAUPTMENU", [&](QuendalRommeKiv&) {
        press(L"H_Einzelspieler");
        ASSERT_EQ(activeMenu(), L"EINZELSPIELER_MENU");
        pass(100);
        ProfilKiv* profile = ProfilManagerKiv::instance().getActiveProfil();
        ASSERT_NE(profile, nullptr);
        Texture2D* tableBackground = D3DInterface::instance().getTextureManager().findTexture2D(
            L"Ingame" + std::to_wstring(profile->getBG()) + L"_HG");
        ASSERT_NE(tableBackground, nullptr);
        const KartensetKiv* deck = StyleManagerKiv::instance().getKartenset();
        ASSERT_NE(deck, nullptr);
        Texture2D* face = deck->getFace(0, 0, true);
        Texture2D* deckFile = face->parentTexture() ? face->parentTexture() : face;
        textureClock += BaseTexture::defaultAutoSuspendTime + 1;
        engine().onSuspendCheck.emit();
        ASSERT_TRUE(tableBackground->suspended) << "the table's background is let go while unused";
        ASSERT_FALSE(deckFile->suspended);
        press(L"E_Start");
        ASSERT_EQ(activeMenu(), L"INGAMEMENU");
        pass(2);
        EXPECT_TRUE(tableBackground->suspended) << "Start decoded the table's background";
        EXPECT_FALSE(deckFile->suspended);
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
}

// A click shows its screen first; what the screens after it need is decoded
// while the menus rest: the deck (which a table and the options' look tab
// show) at the first menu, the look tab's pictures once the options rest.
TEST_F(RealData, PicturesAreDecodedWhileTheMenusRestNotAfterTheClickThatShowsThem) {
    writeProfile("Jana");
    const bool menusLoaded = runWithMenu(L"HAUPTMENU", [&](QuendalRommeKiv&) {
        pass(150);
        const KartensetKiv* deck = StyleManagerKiv::instance().getKartenset();
        ASSERT_NE(deck, nullptr) << "no deck made while the first menu rests";
        Texture2D* face = deck->getFace(0, 0, true);
        ASSERT_NE(face, nullptr);
        Texture2D* deckFile = face->parentTexture() ? face->parentTexture() : face;
        EXPECT_NE(deckFile->native(), nullptr) << "the deck is not decoded while the first menu rests";

        press(L"H_Optionen");
        ASSERT_EQ(activeMenu(), L"OPTIONEN_MENU");
        GUIWindow* stylePreview = GUISystem::instance().findWindow(L"O_Kartenstyle");
        ASSERT_NE(stylePreview, nullptr);
        Texture2D* stylePart = stylePreview->getDrawOptions().getNormalTexture();
        ASSERT_NE(stylePart, nullptr);
        Texture2D* stylePicture = stylePart->parentTexture() ? stylePart->parentTexture() : stylePart;
        EXPECT_EQ(stylePicture->native(), nullptr) << "decoded before the options' first frame";
        bool decoded = false;
        for (int i = 0; i < 150 && !decoded; ++i) {
            pass();
            decoded = stylePicture->native() != nullptr;
        }
        EXPECT_TRUE(decoded) << "the look tab's picture is not decoded while the options rest";
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
}

// What a user reads on a label: its literal text, or its language text.
std::wstring shownText(const std::wstring& name) {
    GUILabel* label = findLabel(name);
    if (!label) return L"<none>";
    return label->usesTextId() ? VelkorEngine::instance().getLanguageManager().getText(label->getTextId())
                               : label->getText();
}

class RealDataKeys : public RealData {
protected:
    // One key typed as the keyboard's poll reports it: down, then up.
    void type(unsigned char key) {
        KeyState& keys = DirectInputInterface::instance().getInputStates();
        keys.setKey(key, true);
        keys.setKey(key, false);
        pass();
    }
    void startWithProfile(const std::string& name) {
        platform::setSystemKeyboard("de"); // the key codes below are a German keyboard's
        writeProfile(name);
    }
};

// Opening a table: the name field offers the profile's name; Return ends the
// edit by pressing the create button, never as a line feed; a table without a
// name is refused with a message and the field offers the name again.
TEST_F(RealDataKeys, TheTableNameStartsAsTheProfilesAndAnEmptyOneIsRefused) {
    startWithProfile("Jana");
    const bool menusLoaded = runWithMenu(L"MULTIPLAYER_HOST_CREATE_MENU", [&](QuendalRommeKiv& running) {
        GUIMenuManagerN::instance().activateMenu(L"MULTIPLAYER_HOST_CREATE_MENU", -1);
        pass(5);
        EXPECT_EQ(shownText(L"MPH_ServerNameButton"), L"Jana");
        EXPECT_EQ(running.getHostServerName(), "Jana");
        type(Keys::BACK); // the first key replaces the offered name
        EXPECT_EQ(shownText(L"MPH_ServerNameButton"), L"");
        type(Keys::RETURN);
        EXPECT_EQ(shownText(L"MPH_ServerNameButton").find(L'\n'), std::wstring::npos);
        ASSERT_EQ(activeMenu(), L"GENERALOKMENU");
        EXPECT_EQ(findLabel(L"MPGO_Label")->getTextId(), L"TISCHNAME_FEHLT");
        EXPECT_FALSE(running.isOnline());
        press(L"MPGO_OKButton");
        EXPECT_EQ(activeMenu(), L"MULTIPLAYER_HOST_CREATE_MENU");
        EXPECT_EQ(shownText(L"MPH_ServerNameButton"), L"Jana");
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
}

// The in-game chat input takes keys only while the chat window is open, and
// Return never types a line feed into it.
TEST_F(RealDataKeys, AClosedChatTakesNoKeysAndReturnTypesNoLineFeed) {
    startWithProfile("Jana");
    const bool menusLoaded = runWithMenu(L"MULTIPLAYER_INGAME_MENU", [&](QuendalRommeKiv& running) {
        GUIMenuManagerN::instance().activateMenu(L"MULTIPLAYER_INGAME_MENU", -1);
        running.ingameChat().showIngameChat(false);
        pass(5);
        const unsigned char keyA = 0x1E;
        type(keyA);
        type(Keys::RETURN);
        EXPECT_EQ(shownText(L"MPIC_ChatNachrichtEingabe"), L"") << "the closed chat took keys";
        running.ingameChat().showIngameChat(true);
        pass(5);
        type(keyA);
        type(Keys::RETURN);
        EXPECT_EQ(shownText(L"MPIC_ChatNachrichtEingabe"), L"a");
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
}

// The host's evaluation on the real layout: every player's line, the count of
// clients still looking at theirs, and Weiter only once every client is done.
TEST_F(RealDataKeys, TheHostsOnlineEvaluationShowsScoresAndWhoIsStillLooking) {
    startWithProfile("Jana");
    const bool menusLoaded = runWithMenu(L"AUSWERTUNGSMENUE_SERVER", [&](QuendalRommeKiv& running) {
        running.startSoloGame();
        pass(5);
        RommeKiv& game = *running.getGame();
        std::vector<PlayerKiv*> players;
        for (int i = 0; i < game.getPlayerCount(); ++i) players.push_back(game.getPlayer(i));
        // A table of two clients; nothing listens at the relay's place, and no pass runs to notice.
        running.getLobby()->relay.port = 9;
        running.getLobby()->openRelayHost();
        MultiplayerControllerKiv& controller = *running.getController();
        const std::string anna(100, '2'), bert(100, '3');
        controller.clientEntries = {{anna, L"Anna"}, {bert, L"Bert"}};
        running.showAuswertung(game, players);
        ASSERT_EQ(activeMenu(), L"AUSWERTUNGSMENUE_SERVER");
        const std::wstring scores = shownText(L"MPAH_AuswertungsLabel");
        for (PlayerKiv* player : players)
            EXPECT_NE(scores.find(player->getName()), std::wstring::npos) << wideToUtf8(player->getName());
        const std::wstring waitingFormat = engine().getLanguageManager().getText(L"WARTEN_AUF_CLIENTS");
        const std::wstring twoWaiting = waitingFormat.substr(0, waitingFormat.find(L"%d")) + L"2";
        EXPECT_EQ(shownText(L"MPAH_WarteAufLabel").substr(0, twoWaiting.size()), twoWaiting);
        EXPECT_FALSE(findWindow(L"MPAH_WeiterButton")->getOptions().enabled);
        const auto reportDone = [&](const std::string& client) {
            AuswertungFertigPaketKiv done(client, std::string(100, '1'));
            std::vector<char> bytes(static_cast<size_t>(done.wireSize()));
            ASSERT_GT(done.write(bytes.data(), static_cast<int>(bytes.size())), 0);
            RelayUserDatenPaket_OLD header;
            ASSERT_GT(header.read(bytes.data(), static_cast<int>(bytes.size())), 0);
            controller.onUserPaket(client, &header, bytes.data(), static_cast<unsigned>(bytes.size()));
        };
        reportDone(anna);
        const std::wstring oneWaiting = waitingFormat.substr(0, waitingFormat.find(L"%d")) + L"1";
        EXPECT_EQ(shownText(L"MPAH_WarteAufLabel").substr(0, oneWaiting.size()), oneWaiting);
        EXPECT_FALSE(findWindow(L"MPAH_WeiterButton")->getOptions().enabled);
        reportDone(bert);
        EXPECT_EQ(shownText(L"MPAH_WarteAufLabel"), engine().getLanguageManager().getText(L"WARTEN_AUF_CLIENTS_ENDE"));
        EXPECT_TRUE(findWindow(L"MPAH_WeiterButton")->getOptions().enabled);
        // The next evaluation counts again from its own format.
        controller.clientEntries = {{anna, L"Anna"}, {bert, L"Bert"}};
        running.showAuswertung(game, players);
        EXPECT_EQ(shownText(L"MPAH_WarteAufLabel").substr(0, twoWaiting.size()), twoWaiting);
        running.getLobby()->shutdown();
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
}

} // namespace RommeAppTest
