// The in-game handlers through the program's real screens: the match-finished
// buttons after a save over the loaded match, help from the menu bar over the
// table, the open chat, a language switch mid-match and a restarted deal.

#include "IngameFixture.h"

#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "ingame/ChatView.h"
#include "model/HumanPlayer.h"
#include "model/Karte.h"
#include "model/Partie.h"
#include "model/Spiel.h"
#include "model/SpielAuswertung.h"
#include "model/SpielState.h"
#include "profile/Spielstand.h"
#include "view/PartieView.h"

#include <cstdio>
#include <memory>
#include <vector>

using dkingame::IngameApp;

namespace {

std::string currentMenu(IngameApp& a) {
    TovEngine::TovMenu* m = a.app->getMenuManager()->getCurrentMenu();
    return m ? m->getName() : "";
}

std::string design(IngameApp& a, const std::string& window) {
    TovEngine::TovWindow* w = a.window(window);
    return w ? w->getDesignName() : "";
}

std::string labelText(IngameApp& a, const std::string& name) {
    auto* l = dynamic_cast<TovEngine::TovLabel*>(a.window(name));
    return l ? l->getText() : "";
}

// Where the playable cards of the user's hand lie (fractions of the screen).
std::vector<TovEngine::TovPoint> spielbareKarten(IngameApp& a) {
    std::vector<TovEngine::TovPoint> punkte;
    a.settle(60); // the hand has landed
    a.harness->frames(2, 16);
    model::HumanPlayer* h = a.screens->human();
    model::Spiel* spiel = a.app->partie->getSpiel();
    for (model::Karte* k : h->getHand().getKarten()) {
        if (!spiel->isKarteErlaubt(k, h->getSortierung(), spiel->getAktuellerStich()))
            continue;
        view::KarteView* v = a.app->partieView->getKarteView(k);
        // Fanned cards cover each other's right part: every visible point of the card.
        const TovEngine::TovRect r = v->getLastDraw().destRect;
        for (int i = 1; i < 10; ++i)
            for (int j = 1; j < 4; ++j) {
                const TovEngine::TovPoint q(r.left + (r.right - r.left) * i / 10.0,
                                            r.top + (r.bottom - r.top) * j / 4.0);
                bool verdeckt = false;
                for (const char* n : {"WND_INGAME_PLAYER0", "WND_INGAME_PLAYER0_MINI", "PANEL_INGAME_PLAYER0_BUTTONBAR"})
                    if (TovEngine::TovWindow* w = a.window(n))
                        verdeckt = verdeckt || w->containsPoint(q);
                if (!verdeckt && a.app->partieView->findKarteViewAt(q, nullptr) == v)
                    punkte.push_back(q);
            }
    }
    return punkte;
}

// Whether a button of the current menu that takes the mouse lies under the point.
bool knopfUnter(IngameApp& a, const TovEngine::TovPoint& q) {
    std::vector<TovEngine::TovWindow*> windows;
    if (TovEngine::TovMenu* m = a.app->getMenuManager()->getCurrentMenu())
        m->collectWindows(windows);
    for (TovEngine::TovWindow* w : windows)
        if (w->getName().find("BUTTON") != std::string::npos && w->containsPoint(q))
            return true;
    return false;
}

size_t anzahlSlots(IngameApp& a) { return a.app->partie->karteBewegt.num_slots(); }

} // namespace

// A loaded match that is over; saved over during play (which frees the loaded
// record); then Repeat or New starts a match through the application's start, so
// the table, the extras and the tours all take the new match.
TEST(IngameHandlers, MatchFinishedButtonsAfterASaveOverTheLoadedMatch) {
    IngameApp a(768, 1024);
    profile::ProfilDaten* prof = a.profil();
    ASSERT_NE(prof, nullptr);
    auto* extras = ingame_extras::IngameExtras::of(*a.app);
    ASSERT_NE(extras, nullptr);
    // The slots a match started from the main menu gets.
    a.app->startIngame(nullptr, false);
    a.settle(5);
    const size_t slotsNormal = anzahlSlots(a);
    ASSERT_TRUE(a.click("BUTTON_INGAME_MENUBAR_MENU"));
    ASSERT_TRUE(a.click("BUTTON_INGAME_PAUSE_BUTTON6"));
    a.settle(5);
    ASSERT_EQ(a.app->partie, nullptr);

    for (const char* button : {"BUTTON_INGAME_PARTY_FINISHED_REPEAT", "BUTTON_INGAME_PARTY_FINISHED_NEW"}) {
        SCOPED_TRACE(button);
        auto stand = std::make_shared<profile::Spielstand>();
        stand->maxRunden = 1;
        stand->anzSpieleGespielt = 4; // every deal played: the match is over
        stand->playerName = {"Ich", "Anna", "Bert", "Carla"};
        prof->spielstand = stand;
        a.app->startIngame(stand.get(), false);
        stand.reset();
        a.settle(20);
        ASSERT_NE(a.app->partie, nullptr);
        EXPECT_EQ(design(a, "PANEL_INGAME_PARTY_FINISHED"), "inside");

        EXPECT_EQ(extras->overwriteSave(), ingame_extras::Speichern::Gespeichert);
        a.settle(5);
        a.app->closeHint(nullptr);
        a.settle(5);

        ASSERT_TRUE(a.click(button));
        a.settle(20);
        ASSERT_NE(a.app->partie, nullptr);
        EXPECT_EQ(a.app->partie->getSpieleGespielt(), 0) << "a match from its first deal";
        EXPECT_TRUE(a.app->partie->getPunkteTabelle().PointsPlayer.at(0).empty());
        EXPECT_TRUE(extras->gebunden()) << "the extras follow the new match";
        EXPECT_EQ(anzahlSlots(a), slotsNormal) << "every screen's card-play hooks are connected once";
        EXPECT_NE(design(a, "PANEL_INGAME_PARTY_FINISHED"), "inside");
        EXPECT_EQ(currentMenu(a), "MENU_INGAME");
        ASSERT_TRUE(a.click("BUTTON_INGAME_MENUBAR_MENU"));
        ASSERT_TRUE(a.click("BUTTON_INGAME_PAUSE_BUTTON6"));
        a.settle(5);
    }
}

// Help opened from the menu bar holds the match, and a click where a playable
// card of the hand lies does not play it.
TEST(IngameHandlers, HelpOverTheTableHoldsTheMatchAndTakesNoCardClick) {
    IngameApp a(768, 1024);
    a.profil()->regelOptionen.MaxRunden = 1;
    a.profil()->allgemeineOptionen.skipKartenMischenGebenAnimation = true;
    a.profil()->allgemeineOptionen.gameplaySpeed = 3;
    a.profil()->kartenOptionen.KartenFlugGeschwindigkeit = 3;
    a.app->startIngame(nullptr, true);
    ASSERT_TRUE(a.bisZumZug());
    const std::vector<TovEngine::TovPoint> karten = spielbareKarten(a);
    ASSERT_FALSE(karten.empty());
    model::HumanPlayer* h = a.screens->human();
    const size_t hand = h->getHand().size();

    ASSERT_TRUE(a.click("BUTTON_INGAME_MENUBAR_HELP"));
    a.settle(30);
    ASSERT_EQ(currentMenu(a), "MENU_HELP");
    // A card's place that no button of the help page covers.
    int x = -1, y = -1;
    for (const TovEngine::TovPoint& q : karten)
        if (x < 0 && !knopfUnter(a, q)) {
            x = int(q.x * a.width);
            y = int(q.y * a.height);
        }
    ASSERT_GE(x, 0) << "every playable card lies under a help button";
    const double zeit = a.profil()->statistik.gespielteZeitInSec;
    a.harness->click(x, y);
    a.settle(60);
    EXPECT_EQ(currentMenu(a), "MENU_HELP");
    EXPECT_EQ(h->getHand().size(), hand);
    EXPECT_EQ(h->gewaehlteKarte, nullptr);
    EXPECT_DOUBLE_EQ(a.profil()->statistik.gespielteZeitInSec, zeit) << "the match stands still under help";

    // Back at the table the same click plays the card.
    ASSERT_TRUE(a.click("BUTTON_HELP_OK"));
    a.settle(30);
    ASSERT_EQ(currentMenu(a), "MENU_INGAME");
    a.harness->click(x, y);
    for (int i = 0; i < 30 && h->getHand().size() == hand; ++i)
        a.run(2, 0.05);
    EXPECT_EQ(h->getHand().size(), hand - 1);
}

// The open chat shows a message when it arrives; after an evaluation, which takes
// every panel off the table, one click opens the chat again.
TEST(IngameHandlers, OpenChatShowsNewMessagesAndOpensWithOneClickAfterAnEvaluation) {
    IngameApp a(768, 1024);
    a.app->startIngame(nullptr, true);
    a.settle(10);
    ASSERT_TRUE(a.click("BUTTON_INGAME_MENUBAR_CHAT"));
    a.settle(20);
    ASSERT_TRUE(a.app->chatShown);
    auto* chat = dynamic_cast<view::ChatView*>(a.window("SCROLLABLE_INGAME_CHAT"));
    ASSERT_NE(chat, nullptr);
    const float vorher = chat->findDesign("normal")->rect.bottom;
    const size_t eintraege = a.app->partie->getChat()->getEntries().size();
    a.app->partie->getPlayer(2)->say("RE", true, 1.0);
    a.settle(2);
    // the computer players may speak in the same moment
    ASSERT_GE(a.app->partie->getChat()->getEntries().size(), eintraege + 1);
    EXPECT_GT(chat->findDesign("normal")->rect.bottom, vorher) << "the open chat grew by the new line";

    model::SimpleSpielAuswertung ausw;
    a.screens->onSpielAuswertung(ausw);
    a.settle(10);
    // The evaluation's close button (the open chat may lie over it on a small screen).
    auto* close = dynamic_cast<TovEngine::TovButton*>(a.window("BUTTON_INGAME_AUSWERTUNG_CLOSE"));
    ASSERT_NE(close, nullptr);
    a.app->onButtonClicked(*close);
    a.settle(20);
    EXPECT_FALSE(a.app->auswertungShown);
    EXPECT_FALSE(a.app->chatShown);
    EXPECT_EQ(design(a, "PANEL_INGAME_CHAT"), "outside");
    ASSERT_TRUE(a.click("BUTTON_INGAME_MENUBAR_CHAT"));
    a.settle(20);
    EXPECT_EQ(design(a, "PANEL_INGAME_CHAT"), "inside");
}

// The language switched in the options during a match: back at the table the menu
// bar's caption and the open evaluation are in the new language.
TEST(IngameHandlers, LanguageSwitchMidMatchRefreshesCaptionAndEvaluation) {
    IngameApp a(1024, 768);
    a.app->startIngame(nullptr, true);
    a.settle(10);
    EXPECT_EQ(labelText(a, "LABEL_INGAME_MENUBAR").rfind("Spiel ", 0), 0u) << labelText(a, "LABEL_INGAME_MENUBAR");
    model::SimpleSpielAuswertung ausw;
    ausw.texte[2 * 5] = "Spiel gewonnen";
    ausw.texte[2 * 5 + 1] = "Game won";
    a.screens->onSpielAuswertung(ausw);
    a.settle(10);
    EXPECT_EQ(labelText(a, "LABEL_INGAME_AUSWERTUNG_HEADLINE0"), "Spiel gewonnen");

    ASSERT_TRUE(a.click("BUTTON_INGAME_MENUBAR_MENU"));
    ASSERT_TRUE(a.click("BUTTON_INGAME_PAUSE_BUTTON5"));
    a.settle(20);
    ASSERT_EQ(currentMenu(a), "MENU_OPTIONS");
    ASSERT_TRUE(a.click("BUTTON_RIGHT_SPINNER_OPTIONS_LANGUAGE"));
    ASSERT_TRUE(a.click("BUTTON_OPTIONS_OK"));
    a.settle(30);
    ASSERT_EQ(currentMenu(a), "MENU_INGAME");
    EXPECT_EQ(labelText(a, "LABEL_INGAME_MENUBAR").rfind("Game ", 0), 0u) << labelText(a, "LABEL_INGAME_MENUBAR");
    EXPECT_EQ(labelText(a, "LABEL_INGAME_AUSWERTUNG_HEADLINE0"), "Game won");
}

// A deal restarted from the pause menu: every bubble closes and no panel or
// question stays open.
TEST(IngameHandlers, RestartedDealClosesBubblesAndPanels) {
    IngameApp a(768, 1024);
    a.profil()->spielerOptionen.showProfilBilder = true;
    a.app->startIngame(nullptr, true);
    a.settle(10);
    a.screens->openSpeechBubble(1, "Re!", true, 30.0);
    a.screens->openSpeechBubble(3, "Hochzeit", false, 30.0);
    a.screens->showJaNeinQuestion(3, "Hochzeit?");
    a.settle(20);
    ASSERT_EQ(design(a, "WND_INGAME_PLAYER1_SPEACHBUBBLE_SMALL").rfind("opened", 0), 0u);
    ASSERT_TRUE(a.click("BUTTON_INGAME_MENUBAR_MENU"));
    ASSERT_TRUE(a.click("BUTTON_INGAME_PAUSE_BUTTON1"));
    ASSERT_TRUE(a.click("BUTTON_INGAME_RESTART_BUTTON0"));
    a.settle(20);
    EXPECT_FALSE(a.app->paused);
    EXPECT_EQ(a.app->pendingFrageJaNein, 0);
    EXPECT_EQ(design(a, "PANEL_INGAME_SPIELABFRAGE_JANEIN"), "outside");
    for (const char* w : {"WND_INGAME_PLAYER1_SPEACHBUBBLE_SMALL", "FRAME_INGAME_PLAYER3_SPEACHBUBBLE_BIG"})
        EXPECT_EQ(design(a, w).rfind("closed", 0), 0u) << w << " " << design(a, w);
    for (const auto& timers : a.app->speechBubbleTimers)
        for (double t : timers)
            EXPECT_LT(t, 0.0);
}

// With every screen of the program installed, each button name has one handler.
TEST(IngameHandlers, EveryButtonHasOneHandler) {
    IngameApp a(768, 1024);
    EXPECT_TRUE(a.app->shadowedButtons().empty()) << a.app->shadowedButtons().front();
}
