// The answers of the question panels reach the user's player, the bubbles move in a
// third of a second, and the calculation is measured for both orientations.

#include "IngameFixture.h"

#include "core/TovLocalization.h"
#include "gfx/TovRenderContext.h"
#include "gui/TovLabel.h"
#include "model/GameEvent.h"
#include "model/HumanPlayer.h"
#include "model/Karte.h"
#include "model/KartenStapel.h"
#include "model/Partie.h"
#include "model/Spiel.h"
#include "model/SpielAuswertung.h"
#include "model/SpielerBasis.h"
#include "view/PartieView.h"

using dkingame::IngameApp;
using F = model::HumanPlayer;

namespace {

struct Fixture {
    explicit Fixture(int breite = 768, int hoehe = 1024) : a(breite, hoehe) {
        a.profil()->allgemeineOptionen.animateMenus = false;
        a.app->startIngame(nullptr, true);
        a.settle(5);
        // The deal stands still; only the panels and their buttons run.
        a.app->paused = true;
        h = a.screens->human();
    }
    void reset() {
        h->vorbehalt = h->vorbehaltArt = h->spielart = h->schweineWahl = 0;
        h->soloSofort = h->schweinJa = false;
        for (int f = 0; f < F::FRAGEN_ANZAHL; ++f) {
            h->setAnswered(F::Frage(f), false);
            h->gefragt[f] = false;
        }
    }
    IngameApp a;
    model::HumanPlayer* h = nullptr;
};

} // namespace

TEST(IngameAnswers, YesNoPanelRecordsTheMeaningOfEachButton) {
    Fixture fx;
    ASSERT_NE(fx.h, nullptr);
    const struct {
        int id;
        bool yes;
        bool played;
        F::Frage frage;
        int art, spielart;
        bool schwein;
    } cases[] = {
        {1, true, false, F::PflichtsoloFrage, 1, 4, false}, {1, true, true, F::PflichtsoloFrage, 0, 0, false},
        {1, false, false, F::PflichtsoloFrage, 0, 0, false}, {2, true, true, F::LustsoloFrage, 2, 4, false},
        {2, true, false, F::LustsoloFrage, 0, 0, false},    {3, true, false, F::HochzeitFrage, 3, 2, false},
        {3, false, false, F::HochzeitFrage, 0, 0, false},   {4, true, false, F::SchweinFrage, 0, 0, true},
        {4, false, false, F::SchweinFrage, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + (c.yes ? " yes" : " no") + (c.played ? " played" : ""));
        fx.reset();
        fx.a.app->partie->setPflichtSoloGespielt(0, c.played);
        fx.a.screens->showJaNeinQuestion(c.id, "?");
        EXPECT_EQ(fx.a.window("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1_WRAP")->getDesignName(), "disabled");
        ASSERT_TRUE(fx.a.click(c.yes ? "BUTTON_INGAME_SPIELABFRAGE_JANEIN_YES" : "BUTTON_INGAME_SPIELABFRAGE_JANEIN_NO"));
        EXPECT_TRUE(fx.h->isAnswered(c.frage));
        EXPECT_EQ(fx.h->vorbehaltArt, c.art);
        EXPECT_EQ(fx.h->spielart, c.spielart);
        EXPECT_EQ(fx.h->schweinJa, c.schwein);
        EXPECT_EQ(fx.a.app->pendingFrageJaNein, 0);
        EXPECT_EQ(fx.a.window("PANEL_INGAME_SPIELABFRAGE_JANEIN")->getDesignName(), "outside");
    }
    fx.a.app->partie->setPflichtSoloGespielt(0, false);
}

TEST(IngameAnswers, ThreeAnswerPanelRecordsOrKeepsTheQuestionOpen) {
    Fixture fx;
    ASSERT_NE(fx.h, nullptr);
    const bool twoQueens = fx.h->countKreuzDamen() == 2;
    const bool einmischen = fx.h->mayEinmischen();
    const struct {
        int id, n;
        bool played;
        bool answered;
        int vorbehalt, art, schweine;
    } cases[] = {
        {1, 1, false, true, 0, 0, 0},
        {1, 2, false, true, 1, 0, 0},
        {1, 3, false, true, 1, 0, 0},
        {2, 1, false, true, 0, 0, 1},
        {2, 3, false, true, 0, 0, 3},
        {3, 1, false, true, 0, 1, 0},
        {3, 1, true, true, 0, 2, 0},
        {3, 2, false, twoQueens, 0, twoQueens ? 3 : 0, 0},
        {3, 3, false, einmischen, 0, einmischen ? 4 : 0, 0},
    };
    const F::Frage fragen[4] = {F::GesundOderVorbehaltFrage, F::GesundOderVorbehaltFrage, F::SchweineVorbehaltFrage,
                                F::VorbehaltArtFrage};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " answer " + std::to_string(c.n));
        fx.reset();
        fx.a.app->partie->setPflichtSoloGespielt(0, c.played);
        fx.a.screens->show123Question(c.id, true, true, true, "?", "1", "2", "3");
        ASSERT_TRUE(fx.a.click("BUTTON_INGAME_SPIELABFRAGE_123_" + std::to_string(c.n)));
        EXPECT_EQ(fx.h->isAnswered(fragen[c.id]), c.answered);
        EXPECT_EQ(fx.h->vorbehalt, c.vorbehalt);
        EXPECT_EQ(fx.h->vorbehaltArt, c.art);
        EXPECT_EQ(fx.h->schweineWahl, c.schweine);
        if (c.id == 1)
            EXPECT_EQ(fx.h->soloSofort, c.n == 3 && fx.h->isSoloSofortErlaubt());
        // A refused answer leaves the question on screen and pending.
        EXPECT_EQ(fx.a.app->pendingFrage123, c.answered ? 0 : c.id);
        EXPECT_EQ(fx.a.window("PANEL_INGAME_SPIELABFRAGE_123")->getDesignName(), c.answered ? "outside" : "inside");
        fx.a.app->pendingFrage123 = 0;
    }
    fx.a.app->partie->setPflichtSoloGespielt(0, false);

    // The slot's enabling: with BeideKaroAesserSindSchweine only answer 3 is offered.
    for (bool beide : {true, false}) {
        fx.a.profil()->regelOptionen.BeideKaroAesserSindSchweine = beide;
        fx.a.app->pendingFrage123 = 0;
        fx.a.screens->onHumanQuestion(F::SchweineVorbehaltFrage, *fx.h);
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(fx.a.window("BUTTON_INGAME_SPIELABFRAGE_123_" + std::to_string(n) + "WRAP")->getDesignName(),
                      (n == 3) == beide ? "manual_normal" : "disabled");
    }
    // A second question while one is pending replaces it.
    fx.a.screens->onHumanQuestion(F::GesundOderVorbehaltFrage, *fx.h);
    EXPECT_EQ(fx.a.app->pendingFrage123, 1);
}

TEST(IngameAnswers, EinmischenIsAnsweredOnlyWhilePendingAndAfterTheDelay) {
    Fixture fx;
    ASSERT_NE(fx.h, nullptr);
    fx.reset();
    fx.a.screens->onRevealedCardReleased();
    EXPECT_FALSE(fx.h->isAnswered(F::EinmischenFrage)) << "no question pending";
    fx.h->gefragt[F::EinmischenFrage] = true;
    fx.a.screens->onHumanQuestion(F::EinmischenFrage, *fx.h);
    EXPECT_DOUBLE_EQ(fx.a.app->redealCountdown, 2.0);
    fx.a.screens->onRevealedCardReleased();
    EXPECT_FALSE(fx.h->isAnswered(F::EinmischenFrage)) << "within the first two seconds";
    fx.a.app->redealCountdown = -0.01;
    fx.a.screens->onRevealedCardReleased();
    EXPECT_TRUE(fx.h->isAnswered(F::EinmischenFrage));
}

TEST(IngameAnswers, BubblesOpenInAThirdOfASecond) {
    Fixture fx;
    fx.a.profil()->allgemeineOptionen.animateMenus = true;
    fx.a.app->paused = false;
    fx.a.screens->openSpeechBubble(1, "Re", true, 0.5);
    TovEngine::TovWindow* small = fx.a.window("WND_INGAME_PLAYER1_MINI_SPEACHBUBBLE_SMALL");
    if (fx.a.profil()->spielerOptionen.showProfilBilder)
        small = fx.a.window("WND_INGAME_PLAYER1_SPEACHBUBBLE_SMALL");
    ASSERT_NE(small, nullptr);
    EXPECT_DOUBLE_EQ(small->animatedRect().speed(), 3.0);
    fx.a.harness->frames(10, 30);
    EXPECT_TRUE(small->animatedRect().isMoving());
    fx.a.harness->frames(2, 30);
    EXPECT_FALSE(small->animatedRect().isMoving());
    EXPECT_EQ(small->getDesignName(), "opened");
}

TEST(IngameAnswers, CalculationIsMeasuredForBothOrientationsWithoutResizing) {
    Fixture fx;
    TovEngine::TovRenderContext* ctx = fx.a.app->getRenderContext();
    ASSERT_NE(ctx, nullptr);
    const int w = ctx->logicalWidth, h = ctx->logicalHeight;
    model::SimpleSpielAuswertung ausw;
    std::string lang;
    for (int i = 0; i < 40; ++i)
        lang += "Zeile " + std::to_string(i) + ": Gewonnen gegen die Alten +1\n";
    for (auto& t : ausw.texte)
        t = lang;
    fx.a.screens->onSpielAuswertung(ausw);
    EXPECT_TRUE(fx.a.app->auswertungShown);
    EXPECT_EQ(ctx->logicalWidth, w);
    EXPECT_EQ(ctx->logicalHeight, h);
    auto* text0 = dynamic_cast<TovEngine::TovLabel*>(fx.a.window("LABEL_INGAME_AUSWERTUNG_TEXT0"));
    ASSERT_NE(text0, nullptr);
    if (text0->fontRef()) {
        // A long calculation needs more than the scroll view in both orientations.
        EXPECT_GT(fx.a.screens->rechnungRects[0].bottom, 1.f);
        EXPECT_GT(fx.a.screens->rechnungRects[1].bottom, 1.f);
    }
    fx.a.screens->closeAuswertung();
    EXPECT_FALSE(fx.a.app->auswertungShown);
    EXPECT_TRUE(fx.a.app->partie->isAuswertungBestaetigt());
}

namespace {

// A match with the deal skipped, its table shown at once (a menu switch takes no input);
// from then on the windows slide in.
void startAnimatedMatch(IngameApp& a) {
    profile::ProfilDaten* p = a.profil();
    p->allgemeineOptionen.animateMenus = false;
    p->allgemeineOptionen.skipKartenMischenGebenAnimation = true;
    p->allgemeineOptionen.gameplaySpeed = 3;
    a.app->startIngame(nullptr, true);
    a.harness->frame(16);
    p->allgemeineOptionen.animateMenus = true;
}

// Runs update by update until the user is asked for the reservation: its panel has just
// begun to come in from above.
bool untilTheReservationIsAsked(IngameApp& a) {
    for (int i = 0; i < 20000 && a.app->pendingFrage123 == 0; ++i)
        a.app->update(0.016);
    return a.app->pendingFrage123 == 1;
}

// The window pixel at the middle of a window, where it is drawn now.
bool middleOnScreen(IngameApp& a, const std::string& name, int& x, int& y) {
    const TovEngine::TovRect screen(0.f, 0.f, float(a.app->getLogicalWidth()), float(a.app->getLogicalHeight()));
    const TovEngine::TovRect r = a.window(name)->screenContentRect(screen);
    x = int((r.left + r.right) / 2 * a.app->getWindowWidth() / screen.right);
    y = int((r.top + r.bottom) / 2 * a.app->getWindowHeight() / screen.bottom);
    return y >= 0 && y < a.app->getWindowHeight();
}

} // namespace

// The reservation question takes the first click a user gives its answer, also while its
// panel still comes in: pressed where the button is drawn at that moment, held a short
// while without moving and let go. A press made before the panel came is no answer.
TEST(IngameAnswers, TheReservationTakesTheFirstClickWhileItsPanelComesIn) {
    int pressedMoving = 0;
    for (const bool landscape : {false, true})
        for (const int delay : {12, 15, 18}) {
            SCOPED_TRACE(std::string(landscape ? "landscape, " : "portrait, ") + "pressed " + std::to_string(delay) +
                         " frames after the panel began to come");
            IngameApp a(landscape ? 1024 : 768, landscape ? 768 : 1024);
            startAnimatedMatch(a);
            ASSERT_TRUE(untilTheReservationIsAsked(a));
            ASSERT_FALSE(a.app->getMenuManager()->isSwitching());
            a.harness->frames(delay, 16);
            int x = 0, y = 0;
            if (!middleOnScreen(a, "BUTTON_INGAME_SPIELABFRAGE_123_1", x, y))
                continue;
            pressedMoving += a.window("PANEL_INGAME_SPIELABFRAGE_123")->animatedRect().isMoving();
            a.harness->mouseMove(x, y);
            a.harness->mouseButton(x, y, true);
            a.harness->frames(6, 16);
            a.harness->mouseButton(x, y, false);
            a.harness->frame(16);
            EXPECT_EQ(a.app->pendingFrage123, 0) << "the click at " << x << "," << y << " did nothing";
            EXPECT_TRUE(a.screens->human()->isAnswered(F::GesundOderVorbehaltFrage));
        }
    EXPECT_GE(pressedMoving, 4) << "too few presses while the panel still moved";

    // Pressed on the table where the answer will be, let go once the panel rests there.
    IngameApp a(768, 1024);
    startAnimatedMatch(a);
    TovEngine::TovWindow* panel = a.window("PANEL_INGAME_SPIELABFRAGE_123");
    panel->setDesign("inside");
    int x = 0, y = 0;
    ASSERT_TRUE(middleOnScreen(a, "BUTTON_INGAME_SPIELABFRAGE_123_1", x, y));
    panel->setDesign("outside");
    a.harness->mouseMove(x, y);
    a.harness->mouseButton(x, y, true);
    a.harness->frame(16);
    ASSERT_TRUE(untilTheReservationIsAsked(a));
    a.harness->frames(40, 16);
    ASSERT_FALSE(panel->animatedRect().isMoving());
    a.harness->mouseButton(x, y, false);
    a.harness->frame(16);
    EXPECT_EQ(a.app->pendingFrage123, 1) << "a press made before the panel came answered it";
}

// Switched to English in the options, the user's own words read as the table's English:
// the bubble of the first answer says what its button said, and with the cards named in
// English an announced solo names its cards in English.
TEST(IngameAnswers, TheUsersWordsInEnglishMatchTheButtonsAndTheCards) {
    IngameApp a(1024, 768);
    a.profil()->allgemeineOptionen.animateMenus = false;
    a.app->startIngame(nullptr, true);
    a.settle(10);
    ASSERT_TRUE(a.click("BUTTON_INGAME_MENUBAR_MENU"));
    ASSERT_TRUE(a.click("BUTTON_INGAME_PAUSE_BUTTON5"));
    a.settle(20);
    ASSERT_TRUE(a.click("BUTTON_RIGHT_SPINNER_OPTIONS_LANGUAGE"));
    ASSERT_TRUE(a.click("BUTTON_OPTIONS_OK"));
    a.settle(30);
    ASSERT_EQ(a.app->getLocalization()->getLanguage(), 1);
    a.app->paused = true;
    model::HumanPlayer* h = a.screens->human();
    ASSERT_NE(h, nullptr);
    const std::string mini = a.profil()->spielerOptionen.showProfilBilder ? "" : "_MINI";
    auto said = [&] {
        auto* l = dynamic_cast<TovEngine::TovLabel*>(a.window("LABEL_INGAME_PLAYER0" + mini + "_SPEACHBUBBLE_BIG"));
        auto* s = dynamic_cast<TovEngine::TovLabel*>(a.window("LABEL_INGAME_PLAYER0" + mini + "_SPEACHBUBBLE_SMALL"));
        return l && s && l->getText() == s->getText() ? l->getText() : std::string("(no bubble)");
    };

    // asked, answered with the first button, then said
    h->setAnswered(F::GesundOderVorbehaltFrage, false);
    h->gefragt[F::GesundOderVorbehaltFrage] = false;
    bool waiting = false;
    h->announceGesundOderVorbehalt(waiting, 1.0);
    a.settle(20);
    ASSERT_EQ(a.app->pendingFrage123, 1);
    auto* button = dynamic_cast<TovEngine::TovLabel*>(a.window("LABEL_INGAME_SPIELABFRAGE_123_1"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(a.click("BUTTON_INGAME_SPIELABFRAGE_123_1"));
    h->announceGesundOderVorbehalt(waiting, 1.0);
    EXPECT_EQ(said(), button->getText());

    a.profil()->kartenOptionen.setBezeichnerStd(2);
    const struct {
        int spielart;
        const char* words;
    } solos[] = {{model::BubenSolo, "Jacks solo"}, {model::DamenSolo, "Queens solo"}, {model::KreuzSolo, "Clubs solo"}};
    for (const auto& solo : solos) {
        h->spielart = solo.spielart;
        h->saySpielart(1.0);
        EXPECT_EQ(said(), solo.words);
    }
}

// The parties' summary is set in the parties' headings' font, larger than the calculation
// above it, whatever the parties' lengths; short lines are drawn at that font's size.
TEST(IngameAnswers, PartySummaryIsSetInTheHeadingsFont) {
    const char* deals[2][2] = {{"Peter  -18", "Sabine/Andi/Ich  +6/+6/+6"}, {"Re  -6", "Ich  +6"}};
    for (const auto& [w, h] : {std::pair{768, 1024}, std::pair{1024, 768}}) {
        Fixture fx(w, h);
        const TovEngine::TovRect screen(0.f, 0.f, float(w), float(h));
        auto label = [&](const std::string& name) { return dynamic_cast<TovEngine::TovLabel*>(fx.a.window(name)); };
        auto height = [&](const std::string& name) {
            auto* l = label(name);
            return l ? double(l->measureText(screen, *fx.a.app->getRenderContext()).height()) : 0.0;
        };
        for (const bool kurz : {false, true}) {
            const auto& deal = deals[kurz ? 1 : 0];
            SCOPED_TRACE(testing::Message() << w << "x" << h << " " << deal[1]);
            model::SimpleSpielAuswertung ausw;
            for (int sprache = 0; sprache < 2; ++sprache) {
                ausw.texte[sprache] = "Ag";
                ausw.texte[2 * 1 + sprache] = deal[0];
                ausw.texte[2 * 2 + sprache] = deal[1];
                ausw.texte[2 * 3 + sprache] = "121";
                ausw.texte[2 * 4 + sprache] = "119";
            }
            fx.a.screens->onSpielAuswertung(ausw);
            fx.a.harness->frames(10, 30);
            auto* heading = label("LABEL_INGAME_AUSWERTUNG_HEADLINE1");
            auto* calculation = label("LABEL_INGAME_AUSWERTUNG_TEXT0");
            ASSERT_NE(heading, nullptr);
            ASSERT_NE(calculation, nullptr);
            ASSERT_NE(heading->font, calculation->font);
            for (int i = 1; i <= 4; ++i) {
                auto* l = label("LABEL_INGAME_AUSWERTUNG_TEXT" + std::to_string(i));
                ASSERT_NE(l, nullptr) << i;
                EXPECT_EQ(l->font, heading->font) << "entry " << i;
            }
            // short parties fit their row: drawn at the font's size, above the calculation's
            if (kurz)
                EXPECT_GT(height("LABEL_INGAME_AUSWERTUNG_TEXT3"), height("LABEL_INGAME_AUSWERTUNG_TEXT0") + 1.0);
            fx.a.screens->closeAuswertung();
            fx.a.harness->frames(10, 30);
        }
    }
}

// A computer seat's search holds the loop: the user's click on Re or Kontra, made while it
// runs, is taken in the pass after it, whose frame time holds the whole search. The
// announcement's bubble still shows for its whole time, counted from the first frame that
// draws it. The search runs on the program's clock here, the click comes at its first reading.
TEST(IngameAnswers, AnAnnouncementClickedWhileAComputerSearchesShowsItsBubbleForItsTime) {
    IngameApp a(1024, 768);
    a.app->startIngame(nullptr, true);
    ASSERT_TRUE(a.bisZumZug());
    model::HumanPlayer* user = a.screens->human();
    ASSERT_NE(user, nullptr);
    const int partei = user->canAnsagen(2) ? 2 : 1;
    ASSERT_TRUE(user->canAnsagen(partei)) << "the user may not announce on his first card";
    ASSERT_TRUE(a.click("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN"));
    a.settle(5);
    const std::string button = std::string("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON") + (partei == 2 ? "2" : "3");
    const std::string mini = a.profil()->spielerOptionen.showProfilBilder ? "" : "_MINI";
    TovEngine::TovWindow* bubble = a.window("WND_INGAME_PLAYER0" + mini + "_SPEACHBUBBLE_SMALL");
    ASSERT_NE(bubble, nullptr);

    std::vector<double> said;  // the display times of the user's calls
    boost::signals2::scoped_connection heard =
        a.app->partie->getGameEventSignal().connect([&](const model::GameEvent* ev) {
            auto* msg = dynamic_cast<const model::TextMessageGameEvent*>(ev);
            if (msg && msg->getSender() && msg->getSender()->getSeat() == 0)
                said.push_back(msg->getAnzeigeDauer());
        });
    bool clicked = false, searchTakesTime = true;
    int searchesRun = 0;
    model::KISuche::setStandardUhr([&] {
        if (!searchTakesTime)
            return a.suchUhr.jetzt += 1000;
        if (!clicked)
            clicked = a.harness->clickWindow(button);
        ++searchesRun;
        a.clock.advance(40);  // a search of some seconds
        return a.clock.now();
    });
    // the user plays a card that does not take the trick: a computer seat leads the next
    // one and searches
    model::Spiel* spiel = a.app->partie->getSpiel();
    const model::KartenStapel& hand = user->getHand();
    for (unsigned i = 0; i < hand.size() && !user->gewaehlteKarte; ++i) {
        model::Karte* k = hand.getKarte(i);
        if (!user->isKarteErlaubt(k))
            continue;
        model::Stich probe = *spiel->getAktuellerStich();
        probe.karten.push_back(k);
        model::Player* winner = nullptr;
        model::Karte* winningCard = nullptr;
        spiel->getStichGewinner(probe, winner, winningCard, int(spiel->getStiche().size()));
        if (winner != user)
            user->gewaehlteKarte = k;
    }
    ASSERT_NE(user->gewaehlteKarte, nullptr) << "every card of the user takes the trick";
    for (int pass = 0; pass < 2000 && said.empty(); ++pass)
        a.harness->frame(16);
    searchTakesTime = false;
    ASSERT_TRUE(clicked) << searchesRun << " readings, " << said.size() << " calls, " << user->getHand().size() << " cards";
    ASSERT_GT(searchesRun, 20);
    ASSERT_EQ(said.size(), 1u) << "the click was not taken";
    // the pass that took the click draws the bubble, and it stands for its time from there
    EXPECT_EQ(bubble->getDesignName().rfind("opened", 0), 0u) << "closed before it was drawn";
    uint32_t shown = 0;
    while (shown < 20000 && bubble->getDesignName().rfind("opened", 0) == 0) {
        a.harness->frame(16);
        shown += 16;
    }
    EXPECT_GE(shown, uint32_t(said[0] * 1000.0) - 16) << "shown for " << shown << " ms";
    EXPECT_LE(shown, uint32_t(said[0] * 1000.0) + 48) << "shown for " << shown << " ms";
}
