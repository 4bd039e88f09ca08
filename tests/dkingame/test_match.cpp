// A whole one-round match played by the user with clicks and drags only.

#include "IngameFixture.h"

#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "model/HumanPlayer.h"
#include "model/Karte.h"
#include "model/Partie.h"
#include "model/Spiel.h"
#include "model/SpielState.h"
#include "view/PartieView.h"

#include <cstdio>
#include <cstdlib>
#include <set>

using dkingame::IngameApp;

namespace {

// Two things must hold: the design name begins with "inside", which also covers longer names with
// that beginning, and the panel has stopped moving. A click aimed at a panel that is still sliding
// could miss its button.
bool inside(IngameApp& a, const std::string& panel) {
    TovEngine::TovWindow* w = a.window(panel);
    return w && w->getDesignName().rfind("inside", 0) == 0 && !w->animatedRect().isMoving();
}

// A playable card of the hand, by its view's last drawn centre (window pixels).
bool playableCard(IngameApp& a, int& x, int& y) {
    // x and y are written only when the result is true. False means just that no card can be hit
    // now, for instance because the hand is still in flight, and playMatch tries again on its next
    // pass.
    model::HumanPlayer* h = a.screens->human();
    model::Spiel* spiel = a.app->partie ? a.app->partie->getSpiel() : nullptr;
    if (!h || !spiel || !a.app->partieView)
        return false;
    for (model::Karte* k : h->getHand().getKarten()) {
        if (!spiel->isKarteErlaubt(k, h->getSortierung(), spiel->getAktuellerStich()))
            continue;
        // A moving card is passed over, since the place where it was last drawn may no longer be
        // right when the click arrives.
        view::KarteView* v = a.app->partieView->getKarteView(k);
        if (!v || v->isMoving())
            continue;
        // a visible point of the card: fanned cards cover each other's right part
        const TovRect r = v->getLastDraw().destRect;
        bool found = false;
        // Up to 27 points are tried, at tenths of the width and quarters of the height. The outer
        // loop goes from left to right, so the part that a neighbour leaves free comes first. A
        // card from 0.2 to 0.3 is first tried at 0.21.
        for (int i = 1; i < 10 && !found; ++i)
            for (int j = 1; j < 4 && !found; ++j) {
                const TovPoint q(r.left + (r.right - r.left) * i / 10.0, r.top + (r.bottom - r.top) * j / 4.0);
                bool blocked = false;
                // These windows can lie over the hand, and a point inside one of them would not
                // reach the card.
                for (const char* n : {"WND_INGAME_PLAYER0", "WND_INGAME_PLAYER0_MINI", "PANEL_INGAME_PLAYER0_BUTTONBAR"})
                    if (TovEngine::TovWindow* w = a.window(n))
                        blocked = blocked || w->containsPoint(q);
                // The table must find this very view at the point. If it found a neighbour, the
                // click would go to another card, perhaps one that is not allowed.
                if (!blocked && a.app->partieView->findKarteViewAt(q, nullptr) == v) {
                    // Positions are fractions of the screen while the mouse needs pixels: 0.5 of a
                    // width of 768 becomes 384.
                    x = int(q.x * a.width);
                    y = int(q.y * a.height);
                    found = true;
                }
            }
        if (!found)
            continue;
        return true;
    }
    return false;
}

// The record that playMatch fills and matchByMouse checks. It also steers the play: finished and
// evaluations end the loop, announcements stops further tries once one has counted, and the sum of
// clicked and dragged cards decides how the next card is played.
struct Protokoll {
    std::set<int> jaNein, drei;
    int chooser = 0, evaluations = 0, cardsClicked = 0, cardsDragged = 0, announcements = 0;
    bool finished = false;
};

// Each pass lets the match run on, then deals with at most one thing and starts over: the end
// panel, a question, the chooser, an evaluation, and only then a card. A failed ASSERT leaves just
// this function, so the caller still goes on to its own checks with whatever the record holds.
void playMatch(IngameApp& a, Protokoll& p, int maxDeals) {
    bool soloAsked = false;
    // With the environment variable DKINGAME_TRACE set, a line about the state of the match is
    // printed every 300 passes.
    const bool trace = std::getenv("DKINGAME_TRACE") != nullptr;
    // The limit of 9000 passes ends a match that no longer moves on, so the test fails instead of
    // hanging.
    for (int frame = 0; frame < 9000 && !p.finished && p.evaluations < maxDeals; ++frame) {
        a.runUntilUserAction(100, 0.1);
        if (trace && frame % 300 == 0 && a.app->partie) {
            model::Spiel* sp = a.app->partie->getSpiel();
            std::printf("frame %d state %d spiele %d evals %d clicked %d dragged %d jn %d 123 %d wahl %d\n", frame,
                        sp && sp->getStateMachine() ? sp->getStateMachine()->getCurrentIndex() : -1,
                        a.app->partie->getSpieleGespielt(), p.evaluations, p.cardsClicked, p.cardsDragged,
                        a.app->pendingFrageJaNein, a.app->pendingFrage123, int(a.app->spielwahlShown));
            std::fflush(stdout);
        }
        QuendalDoppelkopfNeuApplication& app = *a.app;
        if (!app.partie)
            continue;
        if (inside(a, "PANEL_INGAME_PARTY_FINISHED")) {
            p.finished = true;
            break;
        }
        // A question can be pending while its panel is still sliding in, so both are required
        // before a button is clicked.
        if (app.pendingFrage123 && inside(a, "PANEL_INGAME_SPIELABFRAGE_123")) {
            const int q = app.pendingFrage123;
            p.drei.insert(q);
            // First deal: a reservation, then a solo, chosen in the chooser.
            int n = 1;
            // Question 1 gets button 2 the first time and button 1 in later deals.
            if (q == 1 && !soloAsked)
                n = 2;
            if (q == 2) {
                // For question 2 the wrap windows tell which answers are on offer. If the first is
                // not in a manual_normal design but the second is, the search stops at n = 2.
                for (n = 1; n <= 3; ++n)
                    if (a.window("BUTTON_INGAME_SPIELABFRAGE_123_" + std::to_string(n) + "WRAP")
                            ->getDesignName()
                            .rfind("manual_normal", 0) == 0)
                        break;
            }
            // The flag is set only after n has been chosen; set earlier, it would keep the
            // reservation from ever being made.
            if (q == 1 && !soloAsked)
                soloAsked = true;
            ASSERT_TRUE(a.click("BUTTON_INGAME_SPIELABFRAGE_123_" + std::to_string(n)));
            continue;
        }
        if (app.pendingFrageJaNein && inside(a, "PANEL_INGAME_SPIELABFRAGE_JANEIN")) {
            // The number is noted before the click, while the question is still pending. Every
            // yes/no question is answered with no.
            p.jaNein.insert(app.pendingFrageJaNein);
            ASSERT_TRUE(a.click("BUTTON_INGAME_SPIELABFRAGE_JANEIN_NO"));
            continue;
        }
        if (app.spielwahlShown && inside(a, "PANEL_INGAME_SPIELWAHL")) {
            ++p.chooser;
            // The right arrow must change the type, and the solo is then started with the type it
            // moved to.
            const int before = a.screens->human()->spielart;
            ASSERT_TRUE(a.click("BUTTON_INGAME_SPIELWAHL_RIGHT"));
            EXPECT_NE(a.screens->human()->spielart, before);
            ASSERT_TRUE(a.click("BUTTON_INGAME_SPIELWAHL_START"));
            continue;
        }
        if (app.auswertungShown && inside(a, "PANEL_INGAME_AUSWERTUNG")) {
            // Counted before the panel is closed. Once maxDeals is reached, the loop ends with
            // this evaluation already clicked away.
            ++p.evaluations;
            ASSERT_TRUE(a.click("BUTTON_INGAME_AUSWERTUNG_CLOSE"));
            continue;
        }
        model::HumanPlayer* h = a.screens->human();
        model::Spiel* spiel = app.partie->getSpiel();
        if (!h || !spiel || !spiel->getStateMachine())
            continue;
        // A card may be played only in the trick-taking state, on the user's turn, and while no
        // earlier choice is waiting or the hand locked. Otherwise the pass ends and the match runs
        // on.
        if (spiel->getStateMachine()->getCurrentIndex() != model::SpielStateMachine::Stechen ||
            spiel->getAktuellerSpieler() != h || h->gewaehlteKarte || h->karteGesperrt)
            continue;
        // An announcement through the button bar when one is offered.
        if (p.announcements == 0) {
            // This is tried on every turn until one announcement has counted. The clicks are not
            // asserted, because often none is on offer.
            if (!app.buttonBarOpen)
                a.click("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN");
            for (int i = 2; i <= 3; ++i) {
                TovEngine::TovWindow* wrap = a.window("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON" + std::to_string(i) + "_WRAP");
                if (wrap && wrap->getDesignName().rfind("normal", 0) == 0) {
                    a.settle(20);
                    // The sum changes whether the user announces Re or Kontra, so the test need
                    // not know the user's side.
                    const int before = spiel->reAnsage + spiel->kontraAnsage;
                    a.click("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON" + std::to_string(i));
                    if (spiel->reAnsage + spiel->kontraAnsage != before)
                        ++p.announcements;
                    break;
                }
            }
            // The bar must be closed and gone before a card is sought, as playableCard rejects
            // every point the bar covers.
            a.click("BUTTON_INGAME_PLAYER0_BUTTONBAR_CLOSE");
            a.settle(20);
        }
        int x = 0, y = 0;
        if (!playableCard(a, x, y))
            continue;
        const size_t before = h->getHand().size();
        // Clicks and drags take turns: the first card is clicked, the second dragged, the third
        // clicked again.
        if ((p.cardsClicked + p.cardsDragged) % 2 == 0) {
            a.harness->click(x, y);
        } else {
            // drag into the middle of the table
            const int tx = a.width / 2, ty = int(a.height * (app.isLandscape() ? 0.3 : 0.45));
            // The target is (384, 460) in the portrait window and (512, 230) in the landscape one.
            // A frame runs after the first move, after the press and after each of the five steps,
            // so the program sees the card being carried with the button down before it is
            // released at the target.
            a.harness->mouseMove(x, y);
            a.harness->frame(16);
            a.harness->mouseButton(x, y, true);
            a.harness->frame(16);
            for (int s = 1; s <= 5; ++s) {
                a.harness->mouseMove(x + (tx - x) * s / 5, y + (ty - y) * s / 5);
                a.harness->frame(16);
            }
            a.harness->mouseButton(tx, ty, false);
        }
        // The play may be taken some frames after the click or drop, so the hand gets up to 30
        // short runs to shrink.
        for (int i = 0; i < 30 && h->getHand().size() == before; ++i)
            a.run(2, 0.05);
        // A legal card of the seat whose turn it is is taken by the first click or drop.
        ASSERT_LT(h->getHand().size(), before)
            << "the table did not take a play (" << (p.cardsClicked + p.cardsDragged) << " taken before)";
        // The sum has not changed since the play, so this test gives the same answer as the one
        // above and counts the card under the way it was really played.
        if ((p.cardsClicked + p.cardsDragged) % 2 == 0)
            ++p.cardsClicked;
        else
            ++p.cardsDragged;
    }
}

} // namespace

// The whole match in portrait; in landscape the first deal up to its evaluation.
void matchByMouse(bool landscape) {
    {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        IngameApp a(landscape ? 1024 : 768, landscape ? 768 : 1024);
        ASSERT_NE(a.screens, nullptr);
        profile::ProfilDaten* prof = a.profil();
        ASSERT_NE(prof, nullptr);
        // One round is four deals, which is where the four evaluations and four rows of points
        // expected below come from.
        prof->regelOptionen.MaxRunden = 1;
        prof->allgemeineOptionen.animateMenus = false;
        prof->allgemeineOptionen.skipKartenMischenGebenAnimation = true;
        // The fastest play and card flights: fewer frames for the same clicks.
        prof->allgemeineOptionen.gameplaySpeed = 3;
        prof->kartenOptionen.KartenFlugGeschwindigkeit = 3;
        // The profile may already hold earlier results, so the counters are read before the start
        // and only the growth is checked.
        const int spieleVorher = prof->statistik.anzSpieleGespielt;
        const int partienVorher = prof->statistik.anzPartienGespielt;

        a.app->startIngame(nullptr, true);
        ASSERT_NE(a.app->partie, nullptr);
        a.settle();
        EXPECT_EQ(a.app->getMenuManager()->getCurrentMenu()->getName(), "MENU_INGAME");

        Protokoll p;
        // The whole match in portrait; in landscape the first deal up to its evaluation (time).
        playMatch(a, p, landscape ? 1 : 4);
        // One closed evaluation is enough here. The first player's points then hold exactly one
        // entry, one for each finished deal, and the rest of the match is left unplayed.
        if (landscape) {
            EXPECT_EQ(p.evaluations, 1);
            EXPECT_GT(p.cardsClicked + p.cardsDragged, 0);
            EXPECT_EQ(a.app->partie->getPunkteTabelle().PointsPlayer.at(0).size(), 1u);
            return;
        }
        // playMatch stops at the fourth evaluation, usually before the end panel has come to rest,
        // so that panel gets up to 100 more short runs.
        for (int i = 0; i < 100 && !p.finished; ++i) {
            a.run(5, 0.05);
            p.finished = inside(a, "PANEL_INGAME_PARTY_FINISHED");
        }
        {
            model::Spiel* sp = a.app->partie->getSpiel();
            model::HumanPlayer* hh = a.screens->human();
            std::string asked;
            // Two digits for each question: asked, then answered. "10" is a question still waiting
            // for its answer.
            for (int f = 0; hh && f < model::HumanPlayer::FRAGEN_ANZAHL; ++f)
                asked += std::to_string(hh->isAsked(model::HumanPlayer::Frage(f))) +
                         std::to_string(hh->isAnswered(model::HumanPlayer::Frage(f))) + " ";
            // The long message is built only when the assertion fails. It shows what the match was
            // waiting for.
            ASSERT_TRUE(p.finished) << "state " << (sp && sp->getStateMachine() ? sp->getStateMachine()->getCurrentIndex() : -1)
                                    << " jn " << a.app->pendingFrageJaNein << " 123 " << a.app->pendingFrage123
                                    << " wahl " << a.app->spielwahlShown << " ausw " << a.app->auswertungShown
                                    << " evals " << p.evaluations << " clicked " << p.cardsClicked << " dragged "
                                    << p.cardsDragged << " chooser " << p.chooser << " asked " << asked
                                    << " turn " << (sp && sp->getAktuellerSpieler() == hh) << " hand "
                                    << (hh ? hh->getHand().size() : 0u) << " inGame " << a.app->inGame
                                    << " paused " << a.app->paused << " spiele " << a.app->partie->getSpieleGespielt()
                                    << " cards " << [&] {
                                           std::string out;
                                           for (model::Karte* k : hh->getHand().getKarten()) {
                                               view::KarteView* v = a.app->partieView->getKarteView(k);
                                               // For each card: 1 if allowed or 0, then s for
                                               // still, m for moving or - for no view, then the
                                               // position and F if the table finds the card there,
                                               // n if not. "1s0.45,0.88F" is an allowed card at
                                               // rest that can be hit at its centre.
                                               out += std::to_string(sp->isKarteErlaubt(k, hh->getSortierung(), sp->getAktuellerStich()));
                                               out += v ? (v->isMoving() ? "m" : "s") : "-";
                                               if (v) out += std::to_string(v->getLastDraw().position.x).substr(0,4) + "," + std::to_string(v->getLastDraw().position.y).substr(0,4) + (a.app->partieView->findKarteViewAt(v->getLastDraw().position, nullptr) == v ? "F" : "n");
                                               out += " ";
                                           }
                                           return out;
                                       }();
        }
        EXPECT_EQ(p.evaluations, 4);
        // The reservation made in the first deal must have led to the chooser at least once.
        EXPECT_GE(p.chooser, 1) << "a solo was chosen through the chooser";
        EXPECT_GT(p.cardsClicked, 0);
        EXPECT_GT(p.cardsDragged, 0);
        EXPECT_EQ(a.app->partie->getPunkteTabelle().PointsPlayer.at(0).size(), 4u);
        EXPECT_EQ(prof->statistik.anzSpieleGespielt, spieleVorher + 4);
        EXPECT_GE(prof->statistik.anzPartienGespielt, partienVorher);

        // Main menu from the finished match ends it.
        ASSERT_TRUE(a.click("BUTTON_INGAME_PARTY_FINISHED_MAINMENU"));
        EXPECT_EQ(a.app->partie, nullptr);
        EXPECT_FALSE(a.app->inGame);
    }
}

TEST(IngameMatch, WholeMatchByMouseInPortrait) { matchByMouse(false); }

// The other orientation has its own layout, so panels, hand and drop target are tried there too.
TEST(IngameMatch, FirstDealByMouseInLandscape) { matchByMouse(true); }
