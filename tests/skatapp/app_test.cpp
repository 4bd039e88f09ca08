// The Lurvenko program started headless against its built archive: start-up,
// the main menu's routes, the profile and statistics screens, the two menu
// looks, both languages and what a damaged user folder shows.

#include "app/LurvenkoApplication.h"
#include "app/SystemMeldung.h"

#include "SetAsideNotice.h"
#include "SkatProgramTest.h"
#include "TestFiles.h"
#include "TestHarness.h"
#include "TextInk.h"
#include "core/TovFileSystem.h"
#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gfx/TovRenderContext.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "gui/TovScrollView.h"
#include "model/SkatProfil.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <tuple>

using namespace TovEngine;
namespace fs = std::filesystem;

namespace {

TEST_F(SkatProgram, StartsInFixedOrderIntoTheMainMenu) {
    app = std::make_unique<LurvenkoApplication>(
        TovTest::headlessSettings(1024, 768, TovApplicationSettings::lurvenko()));
    harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
    harness->frame(500);
    // The loading time does not count.
    EXPECT_EQ(app->lastUpdateTime, 0.0);
    const std::vector<std::string> order{"members", "archive", "profiles", "languages", "splash", "designSheets",
                                         "fontsSounds", "cardsNames", "menus", "options", "orientation"};
    EXPECT_EQ(app->startupSteps, order);
    EXPECT_STREQ(SDL_GetWindowTitle(app->getWindow()), "Lurvanta");
    EXPECT_TRUE(fs::is_directory(userFolder));
    EXPECT_EQ(app->designVariant(), 1);
    EXPECT_FALSE(app->menNames.empty());
    EXPECT_FALSE(app->womenNames.empty());
    for (const char* m : {"MENU_MAIN", "MENU_ACCOUNT", "MENU_CREDITS", "MENU_STATISTICS"})
        EXPECT_NE(menus().findMenu(m), nullptr) << m;
    // The hint is shared by the menus that exist; the main menu's group loads as it blends in.
    EXPECT_TRUE(menus().findMenu("MENU_MAIN")->hasWindow("WND_OVERLAY_HINT"));
    ASSERT_FALSE(app->loadedGroups.empty());
    EXPECT_EQ(app->loadedGroups.front(), "TG_MENU_MAIN");
    settle();
    EXPECT_EQ(current(), "MENU_MAIN");
    EXPECT_EQ(menus().findWindow("BUTTON_MAIN_OPTIONS")->getDesignName(), "normal_hori");
    EXPECT_EQ(menus().findWindow("WND_MAIN_CREDITS")->getDesignName(), "normal_hori");
    // Real art: the load button's picture is decoded and the first card face exists.
    TovTextureRegion* load = app->currentDesignSheet->findRegion("BUTTON_MAIN_LOAD");
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(load->texture->isCreated());
    EXPECT_NE(app->ingameSheet->findRegion("INGAME_KARTENSET_0_KARTE_3_7"), nullptr);
    EXPECT_EQ(app->ingameSheet->findRegion("INGAME_KARTENSET_12_KARTE_0_8"), nullptr);
    harness->saveFrame("skatapp_main_landscape");
}

TEST_F(SkatProgram, MainMenuRoutesAndExitSavingOnce) {
    start();
    struct Route { const char* button; const char* menu; const char* back; };
    const Route routes[] = {{"BUTTON_MAIN_CREDITS", "MENU_CREDITS", "BUTTON_CREDITS_OK"},
                            {"BUTTON_MAIN_STATS", "MENU_STATISTICS", "BUTTON_STATS_OK"},
                            {"BUTTON_MAIN_ACCOUNT", "MENU_ACCOUNT", "BUTTON_ACCOUNT_OK"},
                            {"BUTTON_MAIN_HELP", "MENU_HELP", "BUTTON_HELP_OK"},
                            {"BUTTON_MAIN_OPTIONS", "MENU_OPTIONS", "BUTTON_OPTIONS_CANCEL"}};
    for (const Route& r : routes) {
        const size_t groups = app->loadedGroups.size();
        click(r.button);
        EXPECT_EQ(current(), r.menu) << r.button;
        ASSERT_GT(app->loadedGroups.size(), groups);
        EXPECT_EQ(app->loadedGroups.back(), std::string("TG_") + r.menu);
        click(r.back);
        EXPECT_EQ(current(), "MENU_MAIN") << r.back;
    }
    // No saved match: the hint, and the menu stays; OK closes it.
    click("BUTTON_MAIN_LOAD");
    EXPECT_EQ(current(), "MENU_MAIN");
    EXPECT_EQ(hint(), text("TEXT_NO_SAVEGAME"));
    harness->saveFrame("skatapp_hint_no_savegame");
    click("BUTTON_HINT_OK");
    EXPECT_EQ(hint(), "");
    click("BUTTON_MAIN_EXIT");
    EXPECT_TRUE(app->quitRequested);
    harness->finish();
    harness->finish();
    EXPECT_EQ(app->exitSaves, 1);
    EXPECT_NE(profileFile().find("GUIDesign"), std::string::npos);
}

// A page is entered, and takes clicks, once all of it has flown in: its heading and the
// line under it, which come from further away than its panel, too.
TEST_F(SkatProgram, APageIsEnteredOnceAllOfItHasArrived) {
    start();
    const struct {
        const char* button;
        const char* menu;
        const char* panel;
        const char* back;
    } pages[] = {{"BUTTON_MAIN_STATS", "MENU_STATISTICS", "WND_STATS_2", "BUTTON_STATS_OK"},
                 {"BUTTON_MAIN_CREDITS", "MENU_CREDITS", "WND_CREDITS_2", "BUTTON_CREDITS_OK"},
                 {"BUTTON_MAIN_OPTIONS", "MENU_OPTIONS", "WND_OPTIONS_2", "BUTTON_OPTIONS_CANCEL"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.button);
        clickWindow(p.button);
        TovWindow* panel = menus().findWindow(p.panel);
        ASSERT_NE(panel, nullptr);
        auto panelArrived = [&] {
            TovMenu* next = menus().getNextMenu();
            return next && next->isActive() && next->getName() == p.menu && panel->isIdle(true);
        };
        auto entered = [&] { return current() == p.menu && !menus().isSwitching(); };
        for (int i = 0; i < 500 && !panelArrived() && !entered(); ++i)
            harness->frame(10);
        EXPECT_TRUE(panel->isIdle(true));
        TovWindow* root = menus().findMenu(p.menu)->getRootWindow();
        for (int i = 0; i < 500 && !entered(); ++i) {
            if (!root->isIdle(true))
                EXPECT_TRUE(menus().isSwitching()) << "entered while parts of the page still fly";
            harness->frame(10);
        }
        EXPECT_TRUE(entered());
        EXPECT_TRUE(root->isIdle(true));
        click(p.back);
        EXPECT_EQ(current(), "MENU_MAIN");
    }
}

// A save that fails at exit is the user's last chance to hear of it: shown with its
// reason, in a box that waits for OK; a profile that could not be read is not blamed on
// the disk.
TEST_F(SkatProgram, AFailedSaveAtExitIsShownWithItsReason) {
    struct Fall {
        const char* name;
        bool profilIstOrdner; // the profile's name taken by a folder: it cannot be read
        bool platteVoll;
        const char* grund;
    };
    const Fall faelle[] = {{"full disk", false, true, "TEXT_PROFILE_SAVE_FAILED"},
                           {"unreadable profile", true, false, "TEXT_PROFILE_KEPT_UNSAVED"}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        fs::remove_all(userFolder);
        if (f.profilIstOrdner)
            fs::create_directories(userFolder + "profile0.yaml");
        profile::SkatProfilManager::destroyInstance();
        if (f.platteVoll)
            profile::SkatProfilManager::instance()->setSchreiber([](const std::string&, const std::string&) {
                errno = ENOSPC;
                return false;
            });
        start();
        std::vector<std::string> gezeigt;
        const app::MeldungsAnzeige anzeige = app::systemMeldungAnzeige();
        app::systemMeldungAnzeige() = [&](SDL_Window*, const std::string&, const std::string& t) { gezeigt.push_back(t); };
        // (the unreadable profile's hint stands over the main menu)
        app->quitRequested = true;
        harness->finish();
        app::systemMeldungAnzeige() = anzeige;
        EXPECT_TRUE(app->exitSaveFailed);
        ASSERT_EQ(gezeigt.size(), 1u);
        EXPECT_EQ(gezeigt[0].rfind(text(f.grund), 0), 0u) << gezeigt[0];
        harness.reset();
        app.reset();
    }
}

TEST_F(SkatProgram, AccountPicturesStepNamesAreTrimmedAndDeleteResets) {
    start();
    click("BUTTON_MAIN_ACCOUNT");
    ASSERT_EQ(current(), "MENU_ACCOUNT");
    // Pictures step without wrapping: left at 0 stays, right stops at 11.
    click("BUTTON_ACCOUNT_PLAYERS_PLAYER0_FRAME", 0.2);
    EXPECT_EQ(profil().spielerOptionen.playerImageIndex[0], 0);
    for (int i = 0; i < 13; ++i)
        click("BUTTON_ACCOUNT_PLAYERS_PLAYER0_FRAME", 0.8);
    EXPECT_EQ(profil().spielerOptionen.playerImageIndex[0], 11);
    EXPECT_EQ(menus().findWindow("WND_ACCOUNT_PLAYERS_PLAYER0_IMAGE")->getDesignName(), "IMAGE_PROFILBILD11");
    auto* input = dynamic_cast<TovInputLabel*>(menus().findWindow("INPUTLABEL_ACCOUNT_PLAYERS_PLAYER0"));
    ASSERT_NE(input, nullptr);
    input->setText("   ");
    click("BUTTON_ACCOUNT_OK");
    EXPECT_EQ(current(), "MENU_ACCOUNT");
    input->setText("  Erna  ");
    click("BUTTON_ACCOUNT_OK");
    EXPECT_EQ(current(), "MENU_MAIN");
    EXPECT_EQ(profil().spielerOptionen.getPlayerName(0), "Erna");
    EXPECT_NE(profileFile().find("Erna"), std::string::npos);

    // Delete: NO keeps, YES resets to the defaults and writes them at once.
    profil().statistik.anzSpieleGewonnen = 7;
    click("BUTTON_MAIN_ACCOUNT");
    click("BUTTON_ACCOUNT_DELETE");
    harness->saveFrame("skatapp_account_delete");
    click("BUTTON_ACCOUNT_DELETE_NO");
    EXPECT_EQ(profil().spielerOptionen.getPlayerName(0), "Erna");
    click("BUTTON_ACCOUNT_DELETE");
    click("BUTTON_ACCOUNT_DELETE_YES");
    const profile::SkatProfilDaten fresh;
    EXPECT_EQ(profil().spielerOptionen.getPlayerName(0), fresh.spielerOptionen.getPlayerName(0));
    EXPECT_EQ(profil().spielerOptionen.playerImageIndex[0], fresh.spielerOptionen.playerImageIndex[0]);
    EXPECT_EQ(profil().statistik.anzSpieleGewonnen, 0);
    EXPECT_EQ(profileFile().find("Erna"), std::string::npos);
    EXPECT_EQ(input->getText(), fresh.spielerOptionen.getPlayerName(0));
}

// The help says which cards stay in the hand in the words of the game, and how the Skat is
// pressed during the game choice: two cards dragged from the hand onto the Skat's places.
TEST_F(SkatProgram, HelpTellsHowToPressTheSkat) {
    start();
    const struct {
        int language;
        const char* key;
        const char* says;
        const char* saysNot;
    } cases[] = {
        {0, "TEXT_HELP3", "nicht spielen dürfen", "bedienen"},
        {0, "TEXT_HELP4_2", "auf die beiden Plätze des Skats", nullptr},
        {1, "TEXT_HELP4_2", "onto the Skat's two places", nullptr},
    };
    for (const auto& c : cases) {
        app->getLocalization()->setLanguage(c.language);
        const std::string shown = text(c.key);
        EXPECT_NE(shown.find(c.says), std::string::npos) << c.key << ": " << shown;
        if (c.saysNot)
            EXPECT_EQ(shown.find(c.saysNot), std::string::npos) << c.key << ": " << shown;
    }
    app->getLocalization()->setLanguage(0);
}

TEST_F(SkatProgram, HelpShowsItsBlocksScrollsAndReturns) {
    start();
    click("BUTTON_MAIN_HELP");
    ASSERT_EQ(current(), "MENU_HELP");
    TovWindow* page = menus().findWindow("SCROLLABLE_HELP");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getChildren().size(), 32u);
    EXPECT_EQ(LurvenkoApplication::helpBlockCount(), 32u);
    // No tour controls on this help screen.
    EXPECT_EQ(menus().findWindow("TOGGLEBUTTON_HELP_TUTORIAL_ENABLE"), nullptr);
    const TovRect root(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
    const float top = page->screenContentRect(root).top;
    // The blocks follow one another without overlap upright and lying, each with a height,
    // and the page holds them all.
    for (const char* design : {"normal", "normal_hori"}) {
        SCOPED_TRACE(design);
        float bottom = 0.f;
        for (TovWindow* block : page->getChildren()) {
            const TovRect r = block->findDesign(design)->rect;
            EXPECT_GE(r.top + 1e-6f, bottom) << block->getName();
            EXPECT_GT(r.bottom, r.top) << block->getName();
            bottom = r.bottom;
        }
        EXPECT_LT(bottom, 1.f);
    }
    harness->saveFrame("skatapp_help");
    const TovRect view = menus().findWindow("SCROLLVIEW_HELP")->screenContentRect(root);
    const double sx = double(app->getWindowWidth()) / app->getLogicalWidth();
    harness->mouseMove(int((view.left + view.right) / 2 * sx), int((view.top + view.bottom) / 2 * sx));
    harness->frame();
    harness->wheel(-3);
    settle();
    EXPECT_LT(page->screenContentRect(root).top, top);
    click("BUTTON_HELP_OK");
    EXPECT_EQ(current(), "MENU_MAIN");
}

// The help page's paragraphs are set at one size: a short paragraph in a small block is not
// blown up, a long one not squeezed, in both orientations and languages. Each is drawn as
// its text laid out at the font's size, wrapped at its block's width over that common scale,
// and scaled by it: so every line is as large as every other and uses the block's width
// (laid into the box of its lines at the font's size, a paragraph wrapped anew, narrower,
// and came out at a size of its own).
TEST_F(SkatProgram, HelpBodyTextIsOneSize) {
    forEachHelpPage([&] {
        std::vector<TovLabel*> paragraphs;
        for (TovWindow* child : menus().findWindow("SCROLLABLE_HELP")->getChildren())
            if (auto* label = dynamic_cast<TovLabel*>(child); label && (label->flags & TovEngine::TEXT_WORD_WRAP))
                paragraphs.push_back(label);
        ASSERT_GE(paragraphs.size(), 15u);
        TovEngine::TovRenderContext& ctx = *app->getRenderContext();
        double scale = 1.0;
        for (TovLabel* label : paragraphs)
            scale = std::min(scale, label->fitScale(ctx, label->screenContentRect(screen())));
        ASSERT_GT(scale, 0.2);
        for (TovLabel* label : paragraphs) {
            const TovRect block = label->screenContentRect(screen());
            const TovRect drawn = textBoundsOf(*label);
            // the same text at the font's size, wrapped at the block's width over the scale
            TovLabel probe("PROBE", "");
            probe.setUseLiteralText(true);
            probe.setText(label->displayString(ctx));
            probe.font = label->font;
            probe.flags = label->flags | TovEngine::TEXT_MEASURE_ONLY;
            probe.drawLayers(ctx,
                             TovRect(block.left, block.top, block.left + float(block.width() / scale),
                                     block.top + float(block.height() / scale)),
                             TovEngine::TovColor(1, 1, 1), 1.0);
            TovRect natural = probe.textBounds;
            natural.normalize();
            EXPECT_NEAR(drawn.width(), natural.width() * scale, 3.0) << label->getName();
            EXPECT_NEAR(drawn.height(), natural.height() * scale, 3.0) << label->getName();
        }
    });
}

// The help's text reads at one size, upright and lying: the lines of the opening paragraph
// and of one under the card pictures, as the window shows them, have letters of one height
// in both orientations (upright they came out at about half the size).
TEST_F(SkatProgram, HelpBodyTextHasOneSizeUprightAndLying) {
    struct Line {
        std::string where;
        int height;
    };
    std::vector<Line> lines;
    forEachHelpPage({{1280, 1024}, {1024, 1280}}, {0}, [&](const std::string& size) {
        TovEngine::TovScrollView* view = helpView();
        ASSERT_NE(view, nullptr);
        const TovRect v = view->screenContentRect(screen());
        const double sx = double(app->getWindowWidth()) / app->getLogicalWidth();
        const double sy = double(app->getWindowHeight()) / app->getLogicalHeight();
        for (const char* name : {"LABEL_HELP0", "LABEL_HELP10", "LABEL_HELP15"}) {
            TovWindow* label = menus().findWindow(name);
            ASSERT_NE(label, nullptr);
            scrollHelpTo(*view, *label, 2);
            const TovRect r = label->screenContentRect(screen());
            // the label's ink: what changes in the window when it is not drawn
            const auto [shown, without] = harness->framesWithAndWithout({label});
            ASSERT_TRUE(shown && without);
            const int x0 = int(std::ceil(v.left * sx)), x1 = int(std::floor(v.right * sx)) - 1;
            const int y0 = int(std::ceil(std::max(r.top, v.top) * sy)), y1 = int(std::floor(v.bottom * sy));
            // its lines are the runs of rows with ink; the tallest has capitals and descenders
            int tallest = 0;
            for (const TovTest::InkRun& run : TovTest::inkRows(shown, without, x0, y0, x1, y1))
                tallest = std::max(tallest, run.height());
            SDL_FreeSurface(shown);
            SDL_FreeSurface(without);
            ASSERT_GT(tallest, 0) << name << " shows no text";
            lines.push_back({size + " " + name, tallest});
        }
        harness->saveFrame("skatapp_help_body_" + size);
    });
    ASSERT_EQ(lines.size(), 6u);
    for (const Line& l : lines) {
        std::printf("%s: letters %d px high\n", l.where.c_str(), l.height);
        EXPECT_NEAR(l.height, lines.front().height, std::max(2.0, 0.12 * lines.front().height))
            << l.where << " against " << lines.front().where;
    }
}

// Each text block of the help page is as tall as its words in the longer of the two
// languages, in both looks and orientations: the next block follows by its gap alone (the
// other look's panel is wider, and texts measured in the first one stood over gaps).
TEST_F(SkatProgram, HelpTextBlocksHoldTheirWordsInBothLooks) {
    for (const auto& [w, h] : {std::pair{1280, 1024}, {1024, 1280}})
        for (const int look : {1, 0}) {
            const std::string what = std::to_string(w) + "x" + std::to_string(h) + " look " + std::to_string(look);
            SCOPED_TRACE(what);
            start(w, h);
            app->setDesignVariant(look);
            ASSERT_EQ(app->designVariant(), look);
            click("BUTTON_MAIN_HELP");
            ASSERT_EQ(current(), "MENU_HELP");
            int texts = 0;
            for (TovWindow* child : menus().findWindow("SCROLLABLE_HELP")->getChildren()) {
                auto* label = dynamic_cast<TovLabel*>(child);
                if (!label)
                    continue;
                float words = 0.f;
                for (const int language : {0, 1}) {
                    app->getLocalization()->setLanguage(language);
                    const TovRect t = textBoundsOf(*label);
                    words = std::max(words, t.bottom - t.top);
                }
                app->getLocalization()->setLanguage(0);
                const TovRect block = label->screenContentRect(screen());
                EXPECT_NEAR(block.bottom - block.top, words, 2.f)
                    << label->getName() << " is " << block.bottom - block.top << " high, its words " << words;
                ++texts;
            }
            EXPECT_GT(texts, 20);
            harness.reset();
            app.reset();
            TearDown();
            SetUp();
        }
}

// Under "Besondere Karten" each card picture stands right above the sentence on its cards,
// upright and lying: the sentence begins nearer the picture above it than the next picture
// begins below it, and the picture shows as many cards as the sentence names (the four
// jacks stood above "Das Ass zählt elf Augen.").
TEST_F(SkatProgram, HelpCardPicturesStandAboveTheirSentences) {
    const struct {
        const char* picture;
        const char* sentence;
        int cards;
        const char* next;
    } pairs[] = {{"WND_HELP_IMAGE3", "LABEL_HELP15", 1, "WND_HELP_IMAGE4"}, // the ace
                 {"WND_HELP_IMAGE4", "LABEL_HELP16", 1, "WND_HELP_IMAGE5"}, // the ten
                 {"WND_HELP_IMAGE5", "LABEL_HELP17", 3, "WND_HELP_IMAGE6"}, // king, queen, jack
                 {"WND_HELP_IMAGE6", "LABEL_HELP18", 3, "LABEL_HELP19"}};   // seven, eight, nine
    forEachHelpPage({{1280, 1024}, {1024, 1280}}, {0}, [&](const std::string& size) {
        TovEngine::TovScrollView* view = helpView();
        ASSERT_NE(view, nullptr);
        const TovRect v = view->screenContentRect(screen());
        const double sx = double(app->getWindowWidth()) / app->getLogicalWidth();
        const double sy = double(app->getWindowHeight()) / app->getLogicalHeight();
        for (const auto& pair : pairs) {
            SCOPED_TRACE(pair.picture);
            TovWindow* picture = menus().findWindow(pair.picture);
            auto* sentence = dynamic_cast<TovLabel*>(menus().findWindow(pair.sentence));
            TovWindow* next = menus().findWindow(pair.next);
            ASSERT_TRUE(picture && sentence && next);
            scrollHelpTo(*view, *picture, 2);
            const TovRect p = picture->screenContentRect(screen());
            const TovRect t = textBoundsOf(*sentence);
            const TovRect n = next->screenContentRect(screen());
            EXPECT_LT(t.top - p.bottom, n.top - t.bottom)
                << pair.sentence << " stands " << t.top - p.bottom << " below its picture and " << n.top - t.bottom
                << " above the next";
            // the cards: runs of columns the picture draws over its background
            const auto [shown, without] = harness->framesWithAndWithout({picture});
            ASSERT_TRUE(shown && without);
            const int x0 = int(std::floor(p.left * sx)), x1 = int(std::ceil(p.right * sx));
            const int y0 = int(std::ceil(std::max(p.top, v.top) * sy)), y1 = int(std::floor(std::min(p.bottom, v.bottom) * sy));
            int cards = 0;
            bool inCard = false;
            for (int x = x0; x <= x1; ++x) {
                int ink = 0;
                for (int y = y0; x < x1 && y < y1; ++y)
                    ink += TovTest::surfacePixel(shown, x, y) != TovTest::surfacePixel(without, x, y);
                const bool card = ink > (y1 - y0) / 3;
                cards += card && !inCard;
                inCard = card;
            }
            SDL_FreeSurface(shown);
            SDL_FreeSurface(without);
            EXPECT_EQ(cards, pair.cards) << pair.picture << " shows " << cards << " cards above \""
                                         << app->getLocalization()->getText(sentence->getKey())
                                         << "\"";
        }
        harness->saveFrame("skatapp_help_cards_" + size);
    });
}

// A picture of the help page is seen whole together with its heading: scrolled so the
// heading stands at the view's top, the picture ends inside the view, in both orientations
// and languages.
TEST_F(SkatProgram, HelpPicturesShowWholeBelowTheirHeadings) {
    const std::pair<const char*, const char*> pictures[] = {{"LABEL_HELP1", "WND_HELP_IMAGE0"},
                                                            {"LABEL_HELP3", "WND_HELP_IMAGE1"},
                                                            {"LABEL_HELP7", "WND_HELP_IMAGE2"},
                                                            {"LABEL_HELP11", "WND_HELP_IMAGE7"}};
    forEachHelpPage([&] {
        TovEngine::TovScrollView* view = helpView();
        ASSERT_NE(view, nullptr);
        const TovRect v = view->screenContentRect(screen());
        for (const auto& [heading, picture] : pictures) {
            scrollHelpTo(*view, *menus().findWindow(heading), 1);
            const TovRect p = menus().findWindow(picture)->screenContentRect(screen());
            EXPECT_LE(p.bottom, v.bottom + 1) << picture << " cut: it ends at " << p.bottom << ", the view at "
                                              << v.bottom;
        }
    });
}

// The help's pictures of cards show the deck the table deals: the German-suited default,
// and after the card set changed to a French-suited one, French cards; the pictures
// without cards stay as they are.
TEST_F(SkatProgram, HelpPicturesShowTheTablesDeck) {
    start();
    const std::pair<const char*, const char*> pictures[] = {{"WND_HELP_IMAGE1", "IMAGE_HELP_1"},
                                                            {"WND_HELP_IMAGE3", "IMAGE_HELP_4"},
                                                            {"WND_HELP_IMAGE4", "IMAGE_HELP_5"},
                                                            {"WND_HELP_IMAGE5", "IMAGE_HELP_6"},
                                                            {"WND_HELP_IMAGE6", "IMAGE_HELP_7"},
                                                            {"WND_HELP_IMAGE0", "IMAGE_HELP_0"}};
    for (const int set : {0, 1, 0}) {
        SCOPED_TRACE("card set " + std::to_string(set));
        profil().kartenOptionen.KartenSetIndex = set;
        click("BUTTON_MAIN_HELP");
        ASSERT_EQ(current(), "MENU_HELP");
        for (const auto& [window, picture] : pictures) {
            const bool cards = std::string(window) != "WND_HELP_IMAGE0";
            const std::string expected = std::string(picture) + (cards && set != 0 ? "_FR" : "");
            TovWindow* w = menus().findWindow(window);
            ASSERT_NE(w, nullptr) << window;
            auto* region = app->findDesignTexture(expected);
            ASSERT_NE(region, nullptr) << expected;
            ASSERT_TRUE(w->layers.count("normal")) << window;
            EXPECT_EQ(w->layers.at("normal").texture, region->texture) << window << " does not show " << expected;
        }
        click("BUTTON_HELP_OK");
        ASSERT_EQ(current(), "MENU_MAIN");
    }
}

TEST_F(SkatProgram, StatisticsTextInBothLanguagesAndReset) {
    start();
    profile::ProfilStatistik& s = profil().statistik;
    s.gespielteZeitInSec = 3725.9;
    s.anzSpieleGewonnen = 3;
    s.anzSpieleVerloren = 2;
    auto statsText = [&] {
        auto* l = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_STATS"));
        return l ? l->getText() : std::string();
    };
    click("BUTTON_MAIN_STATS");
    EXPECT_NE(statsText().find("1 Std. 2 Min. 5 Sek."), std::string::npos) << statsText();
    EXPECT_NE(statsText().find("Gewonnen zu verloren: 150 %"), std::string::npos) << statsText();
    click("BUTTON_STATS_OK");
    app->getLocalization()->setLanguage(1);
    click("BUTTON_MAIN_STATS");
    EXPECT_NE(statsText().find("1 h 2 min 5 s"), std::string::npos) << statsText();
    harness->saveFrame("skatapp_statistics_en");
    click("BUTTON_STATS_DELETE");
    click("BUTTON_STATS_DELETE_YES");
    EXPECT_EQ(s.anzSpieleGewonnen, 0);
    EXPECT_NE(statsText().find("Won to lost: 0 %"), std::string::npos) << statsText();
}

// Upright, the statistics panel stands at its place on the 768 x 1024 screen: 11 px from
// the left edge, reaching a pixel past the right one.
TEST_F(SkatProgram, StatisticsPanelStandsAtItsPlaceUpright) {
    start(768, 1024);
    click("BUTTON_MAIN_STATS");
    TovWindow* panel = menus().findWindow("WND_STATS_2");
    ASSERT_NE(panel, nullptr);
    const TovRect s = screen(), r = panel->screenContentRect(s);
    const float x = s.right / 768.f, y = s.bottom / 1024.f;
    EXPECT_NEAR(r.left, 11.f * x, 1.5f) << r.left << " - " << r.right;
    EXPECT_NEAR(r.right, 769.f * x, 1.5f) << r.left << " - " << r.right;
    EXPECT_NEAR(r.top, 189.f * y, 1.5f);
    EXPECT_NEAR(r.bottom, 867.f * y, 1.5f);
}

// The main menu's buttons may run off the window's edge; their texts may not.
TEST_F(SkatProgram, TheMainMenusTextsLieWithinTheWindowInBothOrientations) {
    for (const auto& [width, height] : {std::pair{768, 1024}, std::pair{1024, 768}}) {
        start(width, height);
        ASSERT_NE(app->getRenderContext(), nullptr);
        TovRenderContext ctx = *app->getRenderContext();
        const TovRect root(0, 0, float(width), float(height));
        std::vector<TovWindow*> windows;
        menus().getCurrentMenu()->getRootWindow()->collectSubtree(windows);
        int labels = 0;
        for (TovWindow* w : windows)
            if (auto* label = dynamic_cast<TovLabel*>(w); label && !label->displayString(ctx).empty()) {
                ++labels;
                const TovRect r = label->measureText(root, ctx);
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height)
                    << label->getName() << " at " << width << "x" << height << ": " << r.left << " " << r.top << " "
                    << r.right << " " << r.bottom;
            }
        EXPECT_GT(labels, 0);
        TearDown();
        SetUp();
    }
}

// The "new game" caption reads against its light button: a good part of the pixels where the
// text lies differ from the button's colour beside the text as strongly as readable text must
// (a contrast ratio of 4.5).
TEST_F(SkatProgram, NewGameCaptionReadsAgainstItsButton) {
    auto luminance = [](uint32_t argb) {
        auto channel = [](uint32_t v) {
            const double c = double(v & 0xff) / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(argb >> 16) + 0.7152 * channel(argb >> 8) + 0.0722 * channel(argb);
    };
    auto contrast = [](double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); };
    start();
    for (const auto& [width, height] : {std::pair{768, 1024}, std::pair{1024, 768}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        harness->resizeWindow(width, height);
        settle();
        harness->frame(16);
        auto* label = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_MAIN_SINGLEPLAYER"));
        ASSERT_NE(label, nullptr);
        const TovRect t = textBoundsOf(*label);
        const TovRect box = label->screenContentRect(screen());
        ASSERT_GT(t.right - t.left, 10.f);
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> frame(harness->readFrame(), SDL_FreeSurface);
        ASSERT_NE(frame, nullptr);
        // the frame in window pixels, the layout in logical units
        const double sx = double(frame->w) / app->getLogicalWidth(), sy = double(frame->h) / app->getLogicalHeight();
        auto at = [&](double x, double y) { return TovTest::surfacePixel(frame.get(), int(x * sx), int(y * sy)); };
        // the button beside the text, inside the label's box
        const double ground = luminance(at(box.left + 1, (t.top + t.bottom) / 2));
        int ink = 0, all = 0;
        for (double y = t.top + 1; y < t.bottom - 1; y += 1 / sy)
            for (double x = t.left + 1; x < t.right - 1; x += 1 / sx, ++all)
                if (contrast(luminance(at(x, y)), ground) >= 4.5)
                    ++ink;
        EXPECT_GT(ink, all / 20) << ink << " of " << all << " pixels stand out from " << ground << " at "
                                 << box.left + 1 << "," << (t.top + t.bottom) / 2;
    }
}

TEST_F(SkatProgram, DesignSwitchClampsReloadsOnlyOnChangeAndTakesFontsAlong) {
    start(1024, 768);
    auto loadLayer = [&] { return menus().findWindow("BUTTON_MAIN_LOAD")->findDesign("normal")->layers["normal"]; };
    auto labelFont = [&] {
        return dynamic_cast<TovLabel*>(menus().findWindow("LABEL_MAIN_SINGLEPLAYER"))->font->name;
    };
    TovTexture* second = loadLayer().texture;
    ASSERT_NE(second, nullptr);
    // The variant in use: nothing is decoded again.
    app->setDesignVariant(5);
    EXPECT_EQ(app->designVariant(), 1);
    EXPECT_EQ(loadLayer().texture, second);
    EXPECT_TRUE(second->isCreated());
    app->setDesignVariant(-3);
    settle();
    EXPECT_EQ(app->designVariant(), 0);
    EXPECT_EQ(app->currentDesignSheet, app->designSheets[0]);
    TovTexture* first = loadLayer().texture;
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isCreated());
    EXPECT_FALSE(second->isCreated());
    EXPECT_EQ(labelFont(), "FONT_TEXT_LARGE_DESIGN0");
    harness->saveFrame("skatapp_main_landscape_design0");
    app->setDesignVariant(1);
    EXPECT_EQ(loadLayer().texture, second);
    EXPECT_EQ(labelFont(), "FONT_TEXT_LARGE_DESIGN1");
}

TEST_F(SkatProgram, OptionsWorkingCopyCommitAndDiscard) {
    start(1024, 768);
    // Opened twice (click, then the menu entered): one copy, a fresh one.
    app->openOptions();
    app->editedProfile->spielerOptionen.setPlayerName(1, "Verworfen");
    app->openOptions();
    ASSERT_NE(app->editedProfile, nullptr);
    EXPECT_NE(app->editedProfile->spielerOptionen.getPlayerName(1), "Verworfen");
    // OK: the copy becomes the current profile.
    app->editedProfile->spielerOptionen.setPlayerName(1, "Gustav");
    app->commitOptions();
    EXPECT_EQ(app->editedProfile, nullptr);
    EXPECT_EQ(profil().spielerOptionen.getPlayerName(1), "Gustav");

    // CANCEL of an unchanged copy re-applies nothing (a preview made elsewhere stays).
    app->openOptions();
    app->virtualResolutionPercent = 55.0;
    app->discardOptions();
    EXPECT_EQ(app->editedProfile, nullptr);
    EXPECT_EQ(app->virtualResolutionPercent, 55.0);
    // CANCEL of a changed copy puts the profile's look and resolution back.
    app->openOptions();
    app->editedProfile->allgemeineOptionen.guiDesign = 0;
    app->setDesignVariant(0);
    app->discardOptions();
    EXPECT_EQ(app->designVariant(), 1);
    EXPECT_EQ(app->virtualResolutionPercent, profil().allgemeineOptionen.virtualResolutionPercent);
    EXPECT_EQ(profil().allgemeineOptionen.guiDesign, 1);
}

TEST_F(SkatProgram, RuleTogglesKeepTheirCouplings) {
    start();
    struct Case {
        const char* name;
        void (*before)(model::SkatRegelOptionen&);
        int rule;
        bool checked;
        bool zaehltMit, empfaenger, spritzen, bock, zippe;
    };
    const Case cases[] = {
        {"5 while the Skat does not count", [](model::SkatRegelOptionen&) {}, 5, true, false, false, false, false,
         false},
        {"6 while the Skat counts",
         [](model::SkatRegelOptionen& r) { r.RamschSkatZaehltMit = r.RamschSkatEmpfaengerMode = true; }, 6, true, true,
         false, false, false, false},
        {"5 while the Skat counts", [](model::SkatRegelOptionen& r) { r.RamschSkatZaehltMit = true; }, 5, true, true,
         true, false, false, false},
        {"Zippe on switches Spritze and Bock on", [](model::SkatRegelOptionen&) {}, 9, true, false, false, true, true,
         true},
        {"Spritze off clears Bock and Zippe",
         [](model::SkatRegelOptionen& r) { r.Spritzen = r.SpritzeBock = r.SpritzeZippe = true; }, 7, false, false,
         false, false, false, false},
        {"Bock off clears Zippe",
         [](model::SkatRegelOptionen& r) { r.Spritzen = r.SpritzeBock = r.SpritzeZippe = true; }, 8, false, false,
         false, true, false, false},
    };
    for (const Case& c : cases) {
        app->openOptions();
        model::SkatRegelOptionen& r = app->editedProfile->regelOptionen;
        r = model::SkatRegelOptionen();
        c.before(r);
        app->setRuleOption(c.rule, c.checked);
        EXPECT_EQ(r.RamschSkatZaehltMit, c.zaehltMit) << c.name;
        EXPECT_EQ(r.RamschSkatEmpfaengerMode, c.empfaenger) << c.name;
        EXPECT_EQ(r.Spritzen, c.spritzen) << c.name;
        EXPECT_EQ(r.SpritzeBock, c.bock) << c.name;
        EXPECT_EQ(r.SpritzeZippe, c.zippe) << c.name;
        app->discardOptions();
    }
    // Without a working copy a toggle changes nothing.
    app->setRuleOption(4, true);
    EXPECT_FALSE(profil().regelOptionen.RamschSkatZaehltMit);
}

// Every screen of this build in both looks and languages, per orientation, for a look.
class SkatScreens : public SkatProgram, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(SkatScreens, InBothLooksAndLanguages) {
    const auto [w, h] = GetParam();
    start(w, h);
    struct Screen { const char* button; const char* back; const char* name; };
    const Screen screens[] = {{"BUTTON_MAIN_ACCOUNT", "BUTTON_ACCOUNT_OK", "account"},
                              {"BUTTON_MAIN_CREDITS", "BUTTON_CREDITS_OK", "credits"},
                              {"BUTTON_MAIN_STATS", "BUTTON_STATS_OK", "statistics"},
                              {"BUTTON_MAIN_HELP", "BUTTON_HELP_OK", "help"}};
    // The main menu in every look and language; each other screen in one of them, in turn.
    int turn = 0;
    for (int language : {0, 1})
        for (int look : {1, 0}) {
            app->getLocalization()->setLanguage(language);
            app->setDesignVariant(look);
            settle();
            const std::string tag = std::string(w > h ? "_hori" : "") + (language ? "_en" : "_de") + "_design" +
                                    std::to_string(look);
            const Screen& s = screens[turn++];
            for (const char* name : {"main", s.name}) {
                if (name == s.name)
                    click(s.button);
                // Something is drawn in the middle of the screen, not a black frame.
                EXPECT_NE(harness->pixel(w / 2, h / 2) & 0xFFFFFF, 0u) << name << tag;
                harness->saveFrame(std::string("skatapp_") + name + tag);
            }
            click(s.back);
            EXPECT_EQ(current(), "MENU_MAIN") << s.name << tag;
        }
}
INSTANTIATE_TEST_SUITE_P(Orientation, SkatScreens, ::testing::Values(std::pair{768, 1024}, std::pair{1024, 768}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& i) {
                             return std::string(i.param.first > i.param.second ? "Landscape" : "Portrait");
                         });

struct FolderCase {
    const char* name;
    void (*prepare)(const std::string& userFolder);
    const char* key;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class SkatDamagedFolder : public SkatProgram, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(SkatDamagedFolder, TheUserIsToldOnTheMainMenu) {
    GetParam().prepare(userFolder);
    const std::string profile = userFolder + "profile0.yaml";
    const std::string before = fs::is_regular_file(profile) ? readFile(profile) : std::string();
    start();
    const std::string shown = hint();
    EXPECT_NE(shown.find(text(GetParam().key)), std::string::npos) << shown;
    harness->saveFrame(std::string("skatapp_damaged_") + GetParam().name);
    app->quitRequested = true;
    harness->finish();
    // What could not be read is never written over.
    if (!before.empty() && std::string(GetParam().key) == "TEXT_PROFILE_UNREADABLE")
        EXPECT_EQ(readFile(userFolder + "profile0.yaml"), before);
}

const FolderCase kFolderCases[] = {
    {"Damaged",
     [](const std::string& folder) {
         fs::create_directories(folder);
         std::ofstream(folder + "profile0.yaml") << std::string(512, '\0');
     },
     "TEXT_PROFILE_SET_ASIDE"},
    // the settings read, but the saved match does not: it is not dropped unseen
    {"SavedMatchDamaged",
     [](const std::string& folder) {
         fs::create_directories(folder);
         std::string shuffles;
         for (int i = 0; i < 3; ++i)
             shuffles += "    KartenMischung" + std::to_string(i) + ":\n      MischungArray: " +
                         (i == 1 ? "0023456789ABCDEFGHIJKLMNOPQRSTUV" : "0123456789ABCDEFGHIJKLMNOPQRSTUV") + "\n";
         std::ofstream(folder + "profile0.yaml")
             << "MusikVolume: 30\nFirstAppStart: 0\nSaveGame:\n  MaxRunden: 1\n  AnzSpieleGespielt: 1\n  KartenMischungen:\n"
             << shuffles;
     },
     "TEXT_PROFILE_SET_ASIDE"},
    {"FolderIsAFile",
     [](const std::string& folder) {
         const std::string path = folder.substr(0, folder.size() - 1);
         fs::create_directories(fs::path(path).parent_path());
         std::ofstream(path) << "not a folder";
     },
     "TEXT_USERFOLDER_UNUSABLE"},
};
INSTANTIATE_TEST_SUITE_P(Table, SkatDamagedFolder, ::testing::ValuesIn(kFolderCases),
                         [](const ::testing::TestParamInfo<FolderCase>& i) { return std::string(i.param.name); });

// The notice of a profile set aside names the copy's full path. With a user folder
// (XDG_DATA_HOME) deep enough for a path of 200 characters, the path wraps, the text keeps
// the size it has with a shallow folder, and all of it stands in the notice.
class SkatDeepUserFolder : public SkatProgram, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    // The program started on a damaged profile in the user folder under xdgDataHome:
    // the notice over its main menu.
    TovTest::ShownNotice noticeWith(const std::string& xdgDataHome) {
        setenv("XDG_DATA_HOME", xdgDataHome.c_str(), 1);
        profile::SkatProfilManager::destroyInstance();
        fs::create_directories(xdgDataHome + "/Lurvenko");
        std::ofstream(xdgDataHome + "/Lurvenko/profile0.yaml") << std::string(512, '\0');
        const auto [w, h] = GetParam();
        start(w, h);
        TovTest::ShownNotice seen;
        const std::string shown = hint();
        EXPECT_NE(shown.find(text("TEXT_PROFILE_SET_ASIDE")), std::string::npos) << shown;
        for (const char* name : {"LABEL_HINT", "LABEL_HINTBIG"})
            if (auto* label = dynamic_cast<TovLabel*>(menus().findWindow(name)); label && label->getText() == shown)
                seen = TovTest::shownNotice(*harness, *label);
        harness->saveFrame("skatapp_notice_" + std::to_string(w) + "x" + std::to_string(h) + "_" +
                           std::to_string(xdgDataHome.size()));
        app->quitRequested = true;
        harness->finish();
        harness.reset();
        app.reset();
        profile::SkatProfilManager::destroyInstance();
        return seen;
    }
};

TEST_P(SkatDeepUserFolder, SetAsideNoticeWrapsThePathAtItsNormalSize) {
    const std::string tail = "/Lurvenko/profile0.yaml.broken";
    const TovTest::ShownNotice shallow = noticeWith(home + "/near");
    const std::string deep = TovTest::folderForPathLength(home + "/deep", tail, 200);
    const TovTest::ShownNotice seen = noticeWith(deep);
    ASSERT_EQ((deep + tail).size(), 200u);
    TovTest::expectAsReadable(seen, shallow, deep + tail);
}
INSTANTIATE_TEST_SUITE_P(Orientation, SkatDeepUserFolder, ::testing::Values(std::pair{768, 1024}, std::pair{1024, 768}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& i) {
                             return std::string(i.param.first > i.param.second ? "Landscape" : "Portrait");
                         });


// The main menu as seen in both orientations: the copyright line lies clear of every
// button, and the captions drawn into the three bottom buttons stay inside them.
TEST_F(SkatProgram, MainMenuCopyrightAndButtonCaptionsFit) {
    start();
    for (const bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        harness->resizeWindow(landscape ? 1024 : 768, landscape ? 768 : 1024);
        settle();
        const TovRect screen(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
        const TovRect credits = menus().findWindow("WND_MAIN_CREDITS")->screenContentRect(screen);
        for (const char* name : {"BUTTON_MAIN_LOAD", "BUTTON_MAIN_OPTIONS", "BUTTON_MAIN_STATS",
                                 "BUTTTON_MAIN_SINGLEPLAYER", "PANEL_MAIN_BUTTONS"}) {
            TovWindow* w = menus().findWindow(name);
            if (!w)
                continue;
            const TovRect r = w->screenContentRect(screen);
            EXPECT_FALSE(credits.left < r.right && r.left < credits.right && credits.top < r.bottom &&
                         r.top < credits.bottom)
                << "the copyright line over " << name;
        }
        // Its letters, drawn black, are tall enough to read: the tallest band of rows
        // holding them (a line with its capitals and descenders).
        harness->frame(16);
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> frame(harness->readFrame(), SDL_FreeSurface);
        ASSERT_NE(frame, nullptr);
        const double sx = double(frame->w) / app->getLogicalWidth(), sy = double(frame->h) / app->getLogicalHeight();
        int band = 0, tallest = 0;
        for (int y = int(credits.top * sy); y < int(credits.bottom * sy) && y < frame->h; ++y) {
            bool letters = false;
            for (int x = int(credits.left * sx); x < int(credits.right * sx) && x < frame->w && !letters; ++x) {
                const uint32_t p = TovTest::surfacePixel(frame.get(), x, y);
                letters = ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 120;
            }
            band = letters ? band + 1 : 0;
            tallest = std::max(tallest, band);
        }
        EXPECT_GE(tallest, 12) << "the copyright line's letters stand " << tallest << " px tall";
    }
    // The caption's light pixels keep off the button's rounded edge (x 8..388 of 400).
    for (const char* look : {"design1", "design2"})
        for (const char* kind : {"load", "options", "stats"})
            for (const char* pressed : {"", "_p"}) {
                const std::string path = std::string(CG_BINARY_DIR) + "/skat/data/stage/textures/" + look +
                                         "/skat_main_" + kind + pressed + ".png";
                SDL_Surface* loaded = IMG_Load(path.c_str());
                ASSERT_NE(loaded, nullptr) << path;
                SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
                SDL_FreeSurface(loaded);
                ASSERT_NE(s, nullptr);
                int outside = 0;
                for (int y = s->h * 72 / 100; y < s->h * 88 / 100; ++y)
                    for (int x = 0; x < s->w; ++x) {
                        if (x >= 28 && x < s->w - 28)
                            continue;
                        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                        if (p[0] > 225 && p[1] > 225 && p[2] > 215 && p[3] > 200)
                            ++outside;
                    }
                SDL_FreeSurface(s);
                EXPECT_EQ(outside, 0) << path << ": the caption reaches the button's edge";
            }
}


// Every Lurvenko menu in both orientations and languages: each text a user sees lies
// inside its label and on the screen (the options pages at their top and scrolled to
// their end).
class SkatTextFitWalk : public SkatProgram, public ::testing::WithParamInterface<std::tuple<bool, int>> {
protected:
    bool drawn(TovWindow* w) {
        for (TovWindow* x = w; x; x = x->getParent()) {
            if (!(x->visible.value() > 0.0) || !(x->opacity.value() > 0.01))
                return false;
            TovWindow* parent = x->getParent();
            if (parent && parent->clipChildren.value() > 0.0) {
                TovWindow* grand = parent->getParent();
                if (parent->isChildClipped(*x, grand ? grand->screenContentRect(screen()) : screen(), true))
                    return false;
            }
        }
        return true;
    }
    // Checks the current menu; returns how many texts were looked at.
    int checkTexts(const std::string& stop) {
        TovMenu* m = menus().getCurrentMenu();
        std::vector<TovWindow*> all;
        m->getRootWindow()->collectSubtree(all);
        if (m->getShownWindow())
            m->getShownWindow()->collectSubtree(all);
        TovRenderContext& ctx = *app->getRenderContext();
        const TovRect s = screen();
        int seen = 0;
        for (TovWindow* w : all) {
            auto* label = dynamic_cast<TovLabel*>(w);
            if (!label || !drawn(label) || !label->font)
                continue;
            const std::string shown = label->displayString(ctx);
            if (shown.find_first_not_of(" \n") == std::string::npos)
                continue;
            // a label inside a scrolled view counts where the view shows it
            const TovRect box = label->screenContentRect(s);
            const TovRect t = textBoundsOf(*label);
            ++seen;
            EXPECT_TRUE(t.left >= box.left - 4 && t.right <= box.right + 4 && t.top >= box.top - 4 &&
                        t.bottom <= box.bottom + 4)
                << stop << ": " << label->getName() << " \"" << shown << "\" runs out of its label";
            EXPECT_TRUE(t.left >= -1 && t.right <= s.right + 1 && t.top >= -1 && t.bottom <= s.bottom + 1)
                << stop << ": " << label->getName() << " \"" << shown << "\" runs off the screen";
        }
        return seen;
    }
    // Starts the program in the parameters' orientation and language and calls atStop at
    // the main menu, the account, credits, statistics and help screens and each options
    // page (with endsToo also each page scrolled to its end); returns the sum of its counts.
    int walkEveryMenu(const std::function<int(const std::string&)>& atStop, bool endsToo) {
        const auto [landscape, language] = GetParam();
        start(landscape ? 1024 : 768, landscape ? 768 : 1024);
        app->getLocalization()->setLanguage(language);
        settle();
        int count = atStop("main");
        const std::pair<const char*, const char*> screens[] = {{"BUTTON_MAIN_ACCOUNT", "BUTTON_ACCOUNT_OK"},
                                                               {"BUTTON_MAIN_CREDITS", "BUTTON_CREDITS_OK"},
                                                               {"BUTTON_MAIN_STATS", "BUTTON_STATS_OK"},
                                                               {"BUTTON_MAIN_HELP", "BUTTON_HELP_OK"}};
        for (const auto& [open, back] : screens) {
            click(open);
            count += atStop(open);
            click(back);
        }
        click("BUTTON_MAIN_OPTIONS");
        const char* const tabs[4] = {"BUTTON_OPTIONS_TABBAR_GENERAL", "BUTTON_OPTIONS_TABBAR_GFX",
                                     "BUTTON_OPTIONS_TABBAR_RULES", "BUTTON_OPTIONS_TABBAR_PLAYER"};
        const char* const views[4] = {"SCROLLVIEW_OPTIONS_GENERAL", "SCROLLVIEW_OPTIONS_GFX",
                                      "SCROLLVIEW_OPTIONS_RULES", "SCROLLVIEW_OPTIONS_PLAYERS"};
        for (int page = 0; page < 4; ++page) {
            click(tabs[page]);
            count += atStop(views[page]);
            if (!endsToo)
                continue;
            auto* view = dynamic_cast<TovScrollView*>(menus().findWindow(views[page]));
            EXPECT_NE(view, nullptr) << views[page];
            if (!view)
                continue;
            view->scrollBy(0.0, -100.0);
            harness->frames(2, 16);
            count += atStop(std::string(views[page]) + " at its end");
            view->scrollBy(0.0, 100.0);
        }
        click("BUTTON_OPTIONS_CANCEL");
        return count;
    }
};

TEST_P(SkatTextFitWalk, EveryTextFitsInEveryMenu) {
    // with CG_SCREENSHOT_DIR set each stop is written there for looking at
    const char* folder = std::getenv("CG_SCREENSHOT_DIR");
    if (folder && *folder)
        setenv("CG_TEST_OUTPUT", folder, 1);
    const int seen = walkEveryMenu(
        [&](const std::string& stop) {
            if (folder && *folder) {
                const auto [landscape, language] = GetParam();
                std::string name = "skatmenu_" + std::string(landscape ? "landscape_" : "portrait_") +
                                   (language ? "en_" : "de_") + stop;
                std::replace(name.begin(), name.end(), ' ', '_');
                harness->saveFrame(name);
            }
            return checkTexts(stop);
        },
        true);
    EXPECT_GT(seen, 60);
}

INSTANTIATE_TEST_SUITE_P(Screens, SkatTextFitWalk, ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& i) {
                             return std::string(std::get<0>(i.param) ? "Landscape" : "Portrait") +
                                    (std::get<1>(i.param) ? "English" : "German");
                         });


// Every button a user sees in the Lurvenko menus takes a press at its centre, in both
// orientations: a press there reaches the button itself (released off it, so nothing
// is done).
class SkatClickWalk : public SkatTextFitWalk {
protected:
    int pressAll(const std::string& stop) {
        TovMenu* m = menus().getCurrentMenu();
        TovWindow* top = m->getShownWindow() ? m->getShownWindow() : m->getRootWindow();
        std::vector<TovWindow*> all;
        top->collectSubtree(all);
        const TovRect s = screen();
        int pressedCount = 0;
        for (TovWindow* w : all) {
            auto* b = dynamic_cast<TovButton*>(w);
            if (!b || !drawn(b) || !b->acceptsMouse())
                continue;
            bool enabled = true;
            for (TovWindow* x = b; x; x = x->getParent())
                enabled = enabled && x->acceptsMouse() && x->inputEnabled.value() > 0.8;
            const TovRect r = b->screenContentRect(s);
            const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
            if (!enabled || r.right - r.left < 2 || cx < 0 || cy < 0 || cx >= s.right || cy >= s.bottom)
                continue;
            // a centre that a clipping view (a page scrolled) hides is not offered
            bool shown = true;
            for (TovWindow* x = b->getParent(); x; x = x->getParent())
                if (x->clipChildren.value() > 0.0) {
                    const TovRect c = x->screenContentRect(s);
                    shown = shown && cx > c.left && cx < c.right && cy > c.top && cy < c.bottom;
                }
            if (!shown)
                continue;
            const int x = int(cx * app->getWindowWidth() / s.right), y = int(cy * app->getWindowHeight() / s.bottom);
            harness->mouseMove(x, y);
            harness->mouseButton(x, y, true);
            harness->frame(16);
            EXPECT_TRUE(b->isPressed()) << stop << ": " << b->getName() << " drawn at " << cx << "," << cy << " rect " << r.left << "," << r.top << " " << r.right << "," << r.bottom
                                        << " does not take a press at its centre";
            pressedCount += b->isPressed() ? 1 : 0;
            // released far off every button: nothing happens (the move drags a page, which
            // goes back to its top)
            harness->mouseMove(1, 1);
            harness->frame(16);
            harness->mouseButton(1, 1, false);
            for (TovWindow* v : all)
                if (auto* view = dynamic_cast<TovScrollView*>(v))
                    view->scrollBy(0.0, 100.0);
            harness->frame(16);
        }
        return pressedCount;
    }
};

TEST_P(SkatClickWalk, EveryButtonTakesAPressAtItsCentre) {
    const int pressed = walkEveryMenu([&](const std::string& stop) { return pressAll(stop); }, false);
    EXPECT_GT(pressed, 40);
}

INSTANTIATE_TEST_SUITE_P(Screens, SkatClickWalk, ::testing::Combine(::testing::Bool(), ::testing::Values(0)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& i) {
                             return std::string(std::get<0>(i.param) ? "Landscape" : "Portrait");
                         });

} // namespace

// The help headline's letters lie inside the frame, clear of its gold border on the left
// and on top, upright and in landscape.
TEST_F(SkatProgram, HelpHeadlineKeepsOffTheFramesBorder) {
    for (const auto& [w, h] : {std::pair{768, 1024}, {1024, 768}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        start(w, h);
        click("BUTTON_MAIN_HELP");
        ASSERT_EQ(current(), "MENU_HELP");
        auto* headline = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_HELP_HEADLINE"));
        TovWindow* frame = menus().findWindow("WND_HELP_2");
        ASSERT_TRUE(headline && frame);
        const TovRect text = textBoundsOf(*headline), f = frame->screenContentRect(screen());
        // the border with its inner line takes 2 % of the frame's height and width
        EXPECT_GE(text.top, f.top + 0.02f * (f.bottom - f.top)) << "letters from " << text.top << ", frame from " << f.top;
        EXPECT_GE(text.left, f.left + 0.02f * (f.right - f.left))
            << "letters from " << text.left << ", frame from " << f.left;
        harness.reset();
        app.reset();
    }
}

// The account, credits and statistics headlines lie inside their panel, clear of its gold border
// on the left and on top, and end above the panel's first content, upright and in landscape.
TEST_F(SkatProgram, PanelHeadlinesKeepOffTheFramesBorder) {
    struct Screen {
        const char* button; const char* menu; const char* headline; const char* panel; const char* below; const char* ok;
    };
    const Screen screens[] = {
        {"BUTTON_MAIN_STATS", "MENU_STATISTICS", "LABEL_STATS_HEADLINE", "WND_STATS_2", "LABEL_STATS",
         "BUTTON_STATS_OK"},
        {"BUTTON_MAIN_ACCOUNT", "MENU_ACCOUNT", "LABEL_ACCOUNT_HEADLINE", "WND_ACCOUNT_2",
         "WND_ACCOUNT_PLAYERS_PLAYER0_NAME", "BUTTON_ACCOUNT_OK"},
        {"BUTTON_MAIN_CREDITS", "MENU_CREDITS", "LABEL_CREDITS_HEADLINE", "WND_CREDITS_2", "LABEL_CREDITS0",
         "BUTTON_CREDITS_OK"}};
    for (const auto& [w, h] : {std::pair{768, 1024}, {1024, 768}}) {
        start(w, h);
        const TovRect root(0.f, 0.f, float(w), float(h));
        auto letters = [&](TovLabel* label) { return TovTest::measuredTextOf(*label, *app->getRenderContext(), root); };
        for (const Screen& s : screens) {
            SCOPED_TRACE(std::string(s.menu) + " " + std::to_string(w) + "x" + std::to_string(h));
            click(s.button);
            ASSERT_EQ(current(), s.menu);
            auto* headline = dynamic_cast<TovLabel*>(menus().findWindow(s.headline));
            TovWindow* panel = menus().findWindow(s.panel);
            TovWindow* below = menus().findWindow(s.below);
            ASSERT_TRUE(headline && panel && below);
            const TovRect text = letters(headline);
            const TovRect f = panel->screenContentRect(root);
            // the border with its inner line takes 2 % of the panel's height and width
            EXPECT_GE(text.top, f.top + 0.02f * (f.bottom - f.top)) << "letters from " << text.top << ", panel from " << f.top;
            EXPECT_GE(text.left, f.left + 0.02f * (f.right - f.left))
                << "letters from " << text.left << ", panel from " << f.left;
            auto* belowLabel = dynamic_cast<TovLabel*>(below);
            const float belowTop = belowLabel ? letters(belowLabel).top : below->screenContentRect(root).top;
            EXPECT_LE(text.bottom, belowTop) << "letters to " << text.bottom << ", content from " << belowTop;
            harness->saveFrame(std::string("skatapp_headline_") + s.menu + "_" + std::to_string(w));
            click(s.ok);
            ASSERT_EQ(current(), "MENU_MAIN");
        }
        harness.reset();
        app.reset();
    }
}

// One wheel notch over the German help moves its content by whole lines of its text, as
// many as come nearest a tenth of the view, and stops at every block's top: no line is cut
// at the view's top, no heading passed, and "Besondere Karten" comes to the top in fewer
// notches than its distance in lines (one line per notch took 160 notches to it at 1280x1024).
TEST_F(SkatProgram, HelpWheelStepsByLinesOfText) {
    for (const auto& [w, h] : {std::pair{1280, 1024}, {768, 1024}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        start(w, h);
        click("BUTTON_MAIN_HELP");
        ASSERT_EQ(current(), "MENU_HELP");
        TovWindow* view = menus().findWindow("SCROLLVIEW_HELP");
        TovWindow* page = menus().findWindow("SCROLLABLE_HELP");
        TovWindow* special = menus().findWindow("LABEL_HELP13");
        ASSERT_TRUE(view && page && special);
        const TovRect v = view->screenContentRect(screen());
        // the paragraphs' lines, as offsets from the page's top; a line: the shortest paragraph
        float line = 1e9f;
        std::vector<std::pair<float, float>> texts;
        std::vector<float> blockTops;
        const float pageTop = page->screenContentRect(screen()).top;
        for (TovWindow* child : page->getChildren()) {
            blockTops.push_back(child->screenRect(screen()).top - pageTop);
            if (auto* label = dynamic_cast<TovLabel*>(child); label && (label->flags & TovEngine::TEXT_WORD_WRAP)) {
                const TovRect t = textBoundsOf(*label);
                texts.emplace_back(t.top - pageTop, t.bottom - pageTop);
                line = std::min(line, t.bottom - t.top);
            }
        }
        ASSERT_GT(texts.size(), 15u);
        ASSERT_GT(line, 3.f);
        const float specialAt = special->screenContentRect(screen()).top - pageTop;

        const double sx = double(app->getWindowWidth()) / app->getLogicalWidth();
        harness->mouseMove(int((v.left + v.right) / 2 * sx), int((v.top + v.bottom) / 2 * sx));
        harness->frame();
        const float tenth = 0.1f * (v.bottom - v.top);
        int notches = 0, toSpecial = -1;
        for (; notches < 1000; ++notches) {
            const float before = page->screenContentRect(screen()).top;
            harness->wheel(-1);
            settle();
            const float now = page->screenContentRect(screen()).top, moved = before - now, at = v.top - now;
            if (moved < 0.5f)
                break;
            if (toSpecial < 0 && at >= specialAt - 1.f)
                toSpecial = notches + 1;
            EXPECT_LE(moved, tenth + line + 1.f) << "notch " << notches + 1 << " moved " << moved << " px";
            // no heading or block top passed
            for (float top : blockTops)
                EXPECT_FALSE(top > v.top - before + 1.f && top < at - 1.f)
                    << "notch " << notches + 1 << " passed the block at " << top;
            // no line cut at the view's top edge
            for (const auto& [top, bottom] : texts)
                if (at > top + 1.f && at < bottom - 1.f)
                    EXPECT_NEAR(std::remainder(at - top, line), 0.f, 1.f)
                        << "notch " << notches + 1 << " rests inside a line of the paragraph at " << top;
        }
        ASSERT_GT(toSpecial, 0) << "\"Besondere Karten\" never came to the top";
        EXPECT_LT(float(toSpecial), 0.6f * specialAt / line)
            << toSpecial << " notches to \"Besondere Karten\", " << specialAt / line << " lines down";
        std::printf("%dx%d: %d notches to \"Besondere Karten\" (%.0f lines down)\n", w, h, toSpecial,
                    double(specialAt / line));
        harness.reset();
        app.reset();
        TearDown();
        SetUp();
    }
}
