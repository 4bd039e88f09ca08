// The table's windows in both orientations: each shows where it belongs with its
// text and draws over the table (the frames are also written as screenshots).

#include "IngameFixture.h"

#include "gui/TovLabel.h"
#include "model/HumanPlayer.h"
#include "model/Partie.h"
#include "model/SpielAuswertung.h"

using dkingame::IngameApp;

namespace {

// The cast gives null for a missing window as well as for one that is no label, so both read as
// "". A comparison with the expected text then fails with a message instead of crashing.
std::string labelText(IngameApp& a, const std::string& name) {
    auto* l = dynamic_cast<TovEngine::TovLabel*>(a.window(name));
    return l ? l->getText() : "";
}

// The window is in its shown design, visible, and changed at least a share of its area.
void expectShown(IngameApp& a, SDL_Surface* table, const std::string& window, const std::string& shownDesign,
                 double share = 0.2) {
    // The frame read here belongs to this function. The table frame stays with the caller, which
    // compares several windows against the same one.
    SDL_Surface* now = a.harness->readFrame();
    TovEngine::TovWindow* w = a.window(window);
    // A fatal assertion returns from this helper alone. The test that called it goes on with its
    // next step.
    ASSERT_NE(w, nullptr) << window;
    // rfind with position 0 is a prefix test: "inside" also accepts "inside_hori", so one call
    // serves both orientations.
    EXPECT_EQ(w->getDesignName().rfind(shownDesign, 0), 0u) << window << " " << w->getDesignName();
    EXPECT_TRUE(w->acceptsMouse()) << window << " is hidden";
    EXPECT_GT(a.changedShare(table, now, window), share) << window << " is not drawn over the table";
    SDL_FreeSurface(now);
}

} // namespace

TEST(IngameScreens, TableQuestionsChooserBubbleEvaluation) {
    // Each pass builds its own IngameApp, 768 x 1024 for portrait and 1024 x 768 for landscape,
    // and the suffix keeps the two sets of screenshots apart.
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        const std::string o = landscape ? "_landscape" : "_portrait";
        IngameApp a(landscape ? 1024 : 768, landscape ? 768 : 1024);
        profile::ProfilDaten* prof = a.profil();
        ASSERT_NE(prof, nullptr);
        // Menu animation stays off for the short settles below. The pause section alone turns it
        // on, with longer settles, and puts it back afterwards.
        prof->allgemeineOptionen.animateMenus = false;
        prof->spielerOptionen.showProfilBilder = true;
        a.app->startIngame(nullptr, true);
        a.settle(200);
        a.harness->saveFrame("dkingame_table" + o);
        {
            // The arrow that opens the announcement bar lies clear of the user's panel.
            const TovEngine::TovRect screen(0.f, 0.f, float(a.width), float(a.height));
            const TovEngine::TovRect b = a.window("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN")->screenContentRect(screen);
            for (const char* n : {"WND_INGAME_PLAYER0", "WND_INGAME_PLAYER0_MINI"}) {
                TovEngine::TovWindow* w = a.window(n);
                // A panel that is missing or takes no mouse input cannot cover the button, so it
                // is left out of the comparison.
                if (!w || !w->acceptsMouse())
                    continue;
                const TovEngine::TovRect p = w->screenContentRect(screen);
                // Two rectangles overlap when each starts before the other ends, on both axes. The
                // 1 taken off lets them share one pixel at the edge: b.left = 100 against p.right
                // = 101 tests 100 < 100 and counts as clear.
                const bool overlap = b.left < p.right - 1 && p.left < b.right - 1 && b.top < p.bottom - 1 &&
                                     p.top < b.bottom - 1;
                EXPECT_FALSE(overlap) << n << " hides the bar's open button";
            }
        }
        // The bare table, read before any window opens. It is the reference for the expectShown
        // calls of this pass and is freed at its end.
        SDL_Surface* table = a.harness->readFrame();
        ASSERT_NE(table, nullptr);

        // The third argument picks the bubble's size: true leads to the SMALL window of the seat,
        // false to the BIG one.
        a.screens->openSpeechBubble(2, "Re!", true, 5.0);
        a.screens->openSpeechBubble(1, "Ich habe eine Hochzeit und spiele sie.", false, 5.0);
        a.settle(30);
        a.harness->saveFrame("dkingame_bubbles" + o);
        expectShown(a, table, "WND_INGAME_PLAYER2_SPEACHBUBBLE_SMALL", "opened");
        expectShown(a, table, "FRAME_INGAME_PLAYER1_SPEACHBUBBLE_BIG", "opened");
        EXPECT_EQ(labelText(a, "LABEL_INGAME_PLAYER1_SPEACHBUBBLE_BIG"), "Ich habe eine Hochzeit und spiele sie.");
        // Both sizes are closed for both seats, because a bubble left open would count as a change
        // against the bare table in the checks that follow.
        for (int seat : {1, 2}) {
            a.screens->closeSpeechBubble(seat, true);
            a.screens->closeSpeechBubble(seat, false);
        }
        a.settle(30);

        a.screens->show123Question(1, true, true, false, "Gesund oder Vorbehalt?", "Gesund", "Vorbehalt", "Solo");
        a.settle(30);
        a.harness->saveFrame("dkingame_question" + o);
        expectShown(a, table, "PANEL_INGAME_SPIELABFRAGE_123", "inside");
        EXPECT_EQ(labelText(a, "LABEL_INGAME_SPIELABFRAGE_123"), "Gesund oder Vorbehalt?");
        EXPECT_EQ(labelText(a, "LABEL_INGAME_SPIELABFRAGE_123_2"), "Vorbehalt");
        // The first question is answered before the second one opens, so the two panels are not
        // asked for at the same time.
        a.screens->answer123(1);
        a.screens->showJaNeinQuestion(3, "Hochzeit?");
        a.settle(30);
        a.harness->saveFrame("dkingame_janein" + o);
        expectShown(a, table, "PANEL_INGAME_SPIELABFRAGE_JANEIN", "inside");
        EXPECT_EQ(labelText(a, "LABEL_INGAME_SPIELABFRAGE_JANEIN"), "Hochzeit?");
        a.screens->answerJaNein(false);

        if (model::HumanPlayer* h = a.screens->human()) {
            h->spielart = 5;
            // The flag and the panel's design are set by hand here and taken back together below.
            // If the chooser stayed inside, it would still lie over the table when the evaluation
            // is checked.
            a.app->spielwahlShown = true;
            a.screens->refreshSpielartPanel();
            a.app->getMenuManager()->findWindow("PANEL_INGAME_SPIELWAHL")->setDesign(landscape ? "inside_hori" : "inside");
            a.settle(30);
            a.harness->saveFrame("dkingame_chooser" + o);
            expectShown(a, table, "PANEL_INGAME_SPIELWAHL", "inside");
            EXPECT_FALSE(labelText(a, "LABEL_INGAME_SPIELWAHL_SPIELART").empty());
            a.app->getMenuManager()->findWindow("PANEL_INGAME_SPIELWAHL")->setDesign(landscape ? "outside_hori" : "outside");
            a.app->spielwahlShown = false;
        }

        // This evaluation is not computed from a deal. Its numbered lines show that label TEXT0
        // receives entry 0 and not some other entry.
        model::SimpleSpielAuswertung ausw;
        for (size_t i = 0; i < ausw.texte.size(); ++i)
            ausw.texte[i] = "Zeile " + std::to_string(i);
        a.screens->onSpielAuswertung(ausw);
        a.settle(30);
        a.harness->saveFrame("dkingame_evaluation" + o);
        expectShown(a, table, "PANEL_INGAME_AUSWERTUNG", "inside");
        EXPECT_EQ(labelText(a, "LABEL_INGAME_AUSWERTUNG_TEXT0"), "Zeile 0");
        {
            // The pause overlay's grey veil lies over the whole evaluation, its tick and
            // headline included.
            SDL_Surface* evaluation = a.harness->readFrame();
            prof->allgemeineOptionen.animateMenus = true; // the overlay blends in as for a user
            ASSERT_TRUE(a.click("BUTTON_INGAME_MENUBAR_MENU"));
            a.settle(120);
            a.harness->saveFrame("dkingame_evaluation_pause" + o);
            SDL_Surface* paused = a.harness->readFrame();
            // The comparison is with the evaluation's frame, not the bare table, so the change
            // measured is the one since the pause overlay was opened. A widget drawn above the
            // veil would look the same in both frames and stay far below 0.6.
            for (const char* n : {"BUTTON_INGAME_AUSWERTUNG_CLOSE", "LABEL_INGAME_AUSWERTUNG_HEADLINE0"})
                EXPECT_GT(a.changedShare(evaluation, paused, n), 0.6) << n << " shows above the pause overlay";
            // The overlay is left through its own button before the evaluation is closed.
            ASSERT_TRUE(a.click("BUTTON_INGAME_PAUSE_BUTTON0"));
            a.settle(120);
            prof->allgemeineOptionen.animateMenus = false;
            SDL_FreeSurface(evaluation);
            SDL_FreeSurface(paused);
        }
        a.screens->closeAuswertung();
        a.settle(10);
        SDL_FreeSurface(table);
    }
}
