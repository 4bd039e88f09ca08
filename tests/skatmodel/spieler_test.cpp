// The human player's answers: bidding texts, taking the Skat, Hand levels,
// manual order, the announcement text; moving a stack onto itself.
#include <gtest/gtest.h>

#include "SkatTestTisch.h"

using namespace model;
using skattest::mensch;
using skattest::Tisch;

namespace {

// Collects the text messages of a match beside the profile environment. The connection is declared
// after the list it fills, so it is cut before that list is destroyed.
class SkatSpielerTest : public ::testing::Test {
protected:
    // Starts listening to the match. The texts arrive in the member texte, where the tests read
    // them, and not in the return value.
    std::vector<std::string> texteVon(SkatPartie& p)
    {
        // Assigning to the scoped connection ends an earlier one, so one match is heard at a time.
        verbindung = p.getGameEventSignal().connect([this](const GameEvent* e) {
            // The signal carries other events too; the cast picks out the text messages.
            if (auto* t = dynamic_cast<const TextMessageGameEvent*>(e))
                texte.push_back(t->getText());
        });
        return {};
    }

    skattest::ProfilUmgebung umgebung;
    std::vector<std::string> texte;
    boost::signals2::scoped_connection verbindung;
};

} // namespace

TEST_F(SkatSpielerTest, ReizenUndHaltenTexte)
{
    Tisch t(2);
    texteVon(*t.partie);
    HumanPlayer* h = mensch(*t.partie, 0);
    int fragen = 0, wert = 0;
    // Stands in for the user interface: it notes the value asked for and tries to answer too
    // early.
    h->reizFrage.connect([&](HumanPlayer&, int v) {
        ++fragen;
        wert = v;
        h->beantwortet = true; // an answer given before the question is discarded
    });
    bool wait = false;
    // The first call asks and then waits. Index 2 stands for 22, the third entry after 18 and 20.
    h->reizen(2, wait);
    EXPECT_TRUE(wait);
    EXPECT_EQ(wert, 22);
    // Still waiting proves that the early answer was dropped, and the unchanged counter that the
    // question is not asked twice.
    h->reizen(2, wait);
    EXPECT_TRUE(wait);
    EXPECT_EQ(fragen, 1);
    // An answer takes both flags: antwortJa is its content, beantwortet releases the waiting step.
    h->antwortJa = true;
    h->beantwortet = true;
    h->reizen(2, wait);
    EXPECT_FALSE(wait);
    EXPECT_EQ(h->letzterReizIndex, 2);
    EXPECT_TRUE(h->hatGereizt);
    EXPECT_EQ(texte.back(), "22 !");

    h->antworten(3, wait);
    // antwortJa is not set here. The yes from the previous question must have been cleared by now,
    // otherwise this would hold the bid instead of passing.
    h->beantwortet = true;
    h->antworten(3, wait);
    EXPECT_FALSE(wait);
    EXPECT_TRUE(h->weg);
    // Passing at index 3 keeps the last value that was really bid.
    EXPECT_EQ(h->letzterReizIndex, 2);
    EXPECT_EQ(texte.back(), "TEXT_REIZEN_NEIN");
}

TEST_F(SkatSpielerTest, SkatAufnehmenSetztHandZurueck)
{
    // Taking the Skat ends a Hand game, so the level falls back to StufeNormal. Open play survives
    // for Null as the separate flag ouvert.
    struct Fall {
        int stufe;
        int erwarteteStufe;
        bool ouvert;
    };
    for (const Fall& f : {Fall{StufeHand, StufeNormal, false}, Fall{StufeSchneider, StufeNormal, false},
                          Fall{StufeOuvert, StufeNormal, true}}) {
        Tisch t(2);
        HumanPlayer* h = mensch(*t.partie, 0);
        // The ids are out of order on purpose, so that any sorting would be noticed.
        for (int id : {31, 0, 17, 5, 26, 9, 12, 3, 22, 7})
            t.gib(0, id);
        t.skat(30, 1);
        h->spielart = SpielartNull;
        h->stufe = f.stufe;
        h->autoSortieren = false;
        std::vector<Karte*> vorher = h->hand.copyKarten();
        // skatEntschieden says that a decision was made, skatNehmen what it was.
        h->skatNehmen = h->skatEntschieden = true;
        // Starts as true, so the check afterwards proves that the step itself cleared it.
        bool wait = true;
        h->skatAufnehmen(wait);
        EXPECT_FALSE(wait);
        EXPECT_EQ(h->stufe, f.erwarteteStufe);
        EXPECT_EQ(h->ouvert, f.ouvert);
        EXPECT_TRUE(h->skatGenommen);
        // no automatic sorting: the manual order stays, the Skat comes after it
        ASSERT_EQ(h->hand.size(), 12);
        for (size_t i = 0; i < vorher.size(); ++i)
            EXPECT_EQ(h->hand.getKarte(static_cast<int>(i)), vorher[i]);
        EXPECT_TRUE(t.karte(30)->isAufgedeckt());
    }
}

TEST_F(SkatSpielerTest, AnsagetextUndUebernahme)
{
    // Fixes the naming scheme, because the suit name becomes part of the expected text.
    umgebung.profil().kartenOptionen.KartenBezeichnerIndex = 0;
    Tisch t(2);
    texteVon(*t.partie);
    HumanPlayer* h = mensch(*t.partie, 0);
    t.alleinspieler(0, SpielartKeine);
    // The helper leaves the game marked as announced. That has to be undone, or there would be
    // nothing left to announce.
    t.spiel->angesagt = false;
    h->spielart = SpielartKreuz;
    h->stufe = StufeSchneider;
    h->ansageGewaehlt = h->ansageBestaetigt = true;
    int angesagt = 0;
    t.spiel->spielAngesagt.connect([&](Player* p) {
        EXPECT_EQ(p, h);
        ++angesagt;
    });
    bool wait = true;
    h->spielAnsagen(wait);
    EXPECT_FALSE(wait);
    // Announcing Schneider includes Hand, so both words appear although just the level was set.
    // The TEXT_ keys show up as they are.
    EXPECT_EQ(texte.back(), "TEXT_SPIELANSAGE Kreuz TEXT_HAND TEXT_SCHNEIDER TEXT_ANGESAGT.");
    EXPECT_EQ(angesagt, 1);
    EXPECT_EQ(t.spiel->spielart, SpielartKreuz);
    EXPECT_EQ(t.spiel->stufe, StufeSchneider);
    EXPECT_TRUE(t.spiel->angesagt);
    // The choice is used up by the announcement and cannot be taken for one in a later deal.
    EXPECT_FALSE(h->ansageGewaehlt);
}

TEST_F(SkatSpielerTest, StapelAufSichSelbst)
{
    Tisch t(2);
    for (int id : {4, 9, 2})
        t.gib(1, id);
    std::vector<int> gemeldet;
    t.partie->karteMoved.connect([&](Karte* k, KartenStapel*, KartenStapel*) { gemeldet.push_back(k->id); });
    KartenStapel& hand = t.spieler(1)->hand;
    // Source and target are the same stack, so moving cards until the source is empty would not
    // end. Each card must be reported once, in its old order, and the stack must look the same
    // afterwards.
    t.partie->moveAllKarten(&hand, &hand);
    EXPECT_EQ(gemeldet, (std::vector<int>{4, 9, 2}));
    EXPECT_EQ(hand.getKarte(0)->id, 4);
    EXPECT_EQ(hand.getKarte(2)->id, 2);
    // Numbers without a stack give null instead of failing.
    EXPECT_EQ(t.partie->getStapel(23), nullptr);
    EXPECT_EQ(t.partie->getStapel(3), nullptr); // seat 3 is empty with three players
    EXPECT_EQ(t.partie->getStapel(21), &t.partie->getSkat());
}

TEST_F(SkatSpielerTest, FortgesetzteRamschZaehler)
{
    profile::SkatSpielstand stand;
    // One round is three deals. One is already played and two Ramsch deals are still due, so the
    // rest of the match has to be Ramsch.
    stand.MaxRunden = 1;
    stand.AnzSpieleGespielt = 1;
    stand.RamschSpieleZuSpielen = 2;
    stand.BockSpieleZuSpielen = 0;
    stand.PlayerName = {"A", "B", "C"};
    // One shuffle for each of the three deals, as the saved match has to supply them.
    stand.kartenMischungen.resize(3);
    SkatPartie partie(&stand);
    partie.ramschRundenAktiv = partie.bockRundenAktiv = true;
    skattest::Fahrer fahrer(partie);
    ASSERT_TRUE(fahrer.laufeBis(
        [&] { return partie.getSpiel() && partie.getSpiel()->getStateIndex() == SkatSpielStateMachine::Stechen; }));
    EXPECT_TRUE(partie.getSpiel()->ramsch);
    // During trick play the running Ramsch is not yet taken off the counter.
    EXPECT_EQ(partie.ramschSpieleZuSpielen, 2);
    EXPECT_EQ(partie.bockSpieleZuSpielen, 0);
    EXPECT_EQ(partie.getPlayer(1)->getName(), "B");
    // the match has three deals; two are left after the resumed one
    ASSERT_TRUE(fahrer.laufeBis([&] { return partie.isBeendet(); }));
    EXPECT_EQ(partie.anzSpieleGespielt, 3u);
}

namespace {
// a seat the model treats as a computer, answered like the others by the driver
class RechnerSitz : public HumanPlayer {
public:
    using HumanPlayer::HumanPlayer;
    bool isComputer() const override { return true; }
};
} // namespace

TEST_F(SkatSpielerTest, NurDerNutzerSiehtSeineKarten)
{
    // The factory is shared by all matches and is used when one is created, so it must be replaced
    // before the match below is built.
    SkatPartie::spielerFabrik() = [](int sitz, int, SkatPartie* p, const std::string& name) -> Player* {
        if (sitz == 0)
            return new HumanPlayer(sitz, p, name);
        return new RechnerSitz(sitz, p, name);
    };
    SkatPartie partie;
    skattest::Fahrer fahrer(partie);
    ASSERT_TRUE(fahrer.laufeBis(
        [&] { return partie.getSpiel() && partie.getSpiel()->getStateIndex() == SkatSpielStateMachine::Reizen; }));
    // At the bidding each seat holds its ten cards and the Skat is untouched, so any open card
    // outside seat 0 would be a card the user must not see.
    for (int sitz = 0; sitz < 3; ++sitz) {
        ASSERT_EQ(partie.getPlayer(sitz)->hand.size(), 10);
        for (const Karte* k : partie.getPlayer(sitz)->hand.getKarten())
            EXPECT_EQ(k->isAufgedeckt(), sitz == 0) << sitz;
    }
    // with a computer in seat 0 the evaluation has no headline and the user's statistics stay
    SkatPartie::spielerFabrik() = [](int sitz, int, SkatPartie* p, const std::string& name) -> Player* {
        return new RechnerSitz(sitz, p, name);
    };
    // Clears what the first match may have added, so the zeros below speak for the second match
    // alone.
    umgebung.profil().statistik.reset();
    SkatPartie rechner;
    skattest::Fahrer zweiter(rechner);
    // The start value differs from the expected empty headline; without it a signal that was not
    // sent would pass unnoticed.
    std::string kopf = "unset";
    rechner.auswertungReady.connect([&](const SimpleSpielAuswertung& a) { kopf = a.getHeadline(0); });
    ASSERT_TRUE(zweiter.laufeBis([&] { return rechner.anzSpieleGespielt >= 3; }));
    EXPECT_EQ(kopf, "");
    EXPECT_EQ(umgebung.profil().statistik.anzSpieleGespielt, 0);
    EXPECT_EQ(umgebung.profil().statistik.gespielteZeitInSec, 0.0);
}

namespace {
// Takes the Skat, pushes two cards and announces the game, as the human seat's buttons would.
void aufnehmenDrueckenAnsagen(Tisch& t, HumanPlayer* h, int spielart, int druck1, int druck2)
{
    h->spielart = spielart;
    h->skatNehmen = h->skatEntschieden = true;
    bool wait = true;
    h->skatAufnehmen(wait);
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's own
    // checks still run.
    ASSERT_FALSE(wait);
    ASSERT_TRUE(h->setDrueckKarten(t.karte(druck1), t.karte(druck2)));
    h->drueckenBestaetigt = true;
    h->skatDruecken(wait);
    ASSERT_FALSE(wait);
    // Twelve cards after the pick-up, less the two pushed ones.
    ASSERT_EQ(h->hand.size(), 10);
    h->spielart = spielart;
    h->ansageGewaehlt = h->ansageBestaetigt = true;
    h->spielAnsagen(wait);
    ASSERT_FALSE(wait);
}
} // namespace

// The declarer picks up holding the Kreuz- and Herz-Bube (mit 1, Grand 48) and
// pushes the Kreuz-Bube: the game stays mit 1 through to the evaluation.
TEST_F(SkatSpielerTest, GedrueckterBubeBleibtMatador)
{
    Tisch t(2);
    HumanPlayer* h = mensch(*t.partie, 0);
    // 15 and 13 are the Kreuz and Herz jacks. The Pik jack is in neither the hand nor the Skat,
    // which ends the run at mit 1.
    for (int id : {15, 13, 31, 30, 29, 27, 26, 3, 2, 1})
        t.gib(0, id);
    t.skat(0, 4);
    t.alleinspieler(0, SpielartKeine);
    t.spiel->angesagt = false;
    // Grand with one matador: 24 * (1 + 1) = 48, so the bid equals the value of the game.
    h->letzterReizIndex = reizwertIndex(48);
    aufnehmenDrueckenAnsagen(t, h, SpielartGrand, 15, 4);
    // Counting the ten cards left after pushing would find the Kreuz and Pik jacks missing: ohne
    // 2, multiplier 3 and a value of 72 instead of 48.
    EXPECT_EQ(h->matadore, (std::array<int, 3>{1, 0, 2}));
    EXPECT_EQ(reizwertAn(h->spielwertIndex), 48);

    // the declarer takes 65 in tricks and 2 in the Skat; the defenders the rest
    for (const auto& stich : std::vector<std::array<int, 3>>{{13, 31, 30}, {29, 27, 26}, {3, 2, 1}, {0, 24, 5}, {6, 7, 8}})
        t.stich(0, {stich[0], stich[1], stich[2]});
    // The search can start at 9 because the ids 0 to 8 are already in the tricks above or, as card
    // 4, in the Skat. Fifteen played cards and two in the Skat leave fifteen.
    std::vector<int> rest;
    for (int id = 9; id < 32; ++id)
        if (t.karte(id)->stapel != &t.partie->getSkat() && t.karte(id)->stapel != &h->gewonneneStiche)
            rest.push_back(id);
    ASSERT_EQ(rest.size(), 15u);
    // Makes five tricks for seat 1 out of the rest, so all ten tricks are complete before the
    // evaluation.
    for (size_t i = 0; i < rest.size(); i += 3)
        t.stich(1, {rest[i], rest[i + 1], rest[i + 2]});
    SimpleSpielAuswertung a(*t.spiel);
    // 65 points from the tricks plus 2 for the pushed jack; the pushed cards count for the
    // declarer.
    EXPECT_EQ(a.augenAlleinspieler, 67);
    EXPECT_EQ(a.gewinner[0], h);
    EXPECT_EQ(a.spielwertPunkte, 48);
    // A prefix test: rfind from position 0 finds the text just at the start, so the rest of the
    // line may vary.
    EXPECT_EQ(a.getTextLine(0).rfind("TEXT_WITH 1 TEXT_GAME 2 ", 0), 0u) << a.getTextLine(0);
}

// Matadors are counted from the twelve cards at pick-up, whatever is pushed.
TEST_F(SkatSpielerTest, MatadoreZaehlenBeimAufnehmen)
{
    // matadore holds mit, ohne and the multiplier. Holding the Herz jack and finding the other two
    // black ones in the Skat gives mit 3, even if both are pushed again. Holding just the Pik jack
    // gives ohne 1; a count after pushing it would give ohne 4.
    struct Fall {
        std::vector<int> handBuben;
        std::array<int, 2> skat;
        std::array<int, 2> druecken;
        int spielart;
        std::array<int, 3> matadore;
    };
    // jacks: Karo 12, Herz 13, Pik 14, Kreuz 15; the hand is filled from 16 upwards
    const Fall faelle[] = {
        {{15, 13}, {0, 4}, {15, 0}, SpielartGrand, {1, 0, 2}},
        {{15, 14, 13, 12}, {0, 4}, {12, 13}, SpielartKreuz, {4, 0, 5}},
        {{14}, {0, 4}, {14, 16}, SpielartGrand, {0, 1, 2}},
        {{13}, {15, 14}, {15, 14}, SpielartHerz, {3, 0, 4}},
        {{14}, {15, 4}, {15, 4}, SpielartGrand, {2, 0, 3}},
        {{}, {0, 4}, {16, 17}, SpielartPik, {0, 4, 5}},
        {{15, 13}, {14, 0}, {16, 17}, SpielartKaro, {3, 0, 4}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(::testing::Message() << "Fall mit " << f.matadore[0] << " ohne " << f.matadore[1]
                                          << " Spielart " << f.spielart);
        Tisch t(2);
        HumanPlayer* h = mensch(*t.partie, 0);
        for (int id : f.handBuben)
            t.gib(0, id);
        // Fills the hand to ten with cards that are no jacks, leaving out the two in the Skat.
        // Cards 16 and 17, which some cases push, are therefore in the hand.
        for (int id = 16; h->hand.size() < 10; ++id)
            if (id != f.skat[0] && id != f.skat[1])
                t.gib(0, id);
        t.skat(f.skat[0], f.skat[1]);
        t.alleinspieler(0, SpielartKeine);
        t.spiel->angesagt = false;
        // Builds the expected value from the same three numbers; level and ouvert keep their
        // defaults, as the pick-up rules out Hand.
        Spielwahl wahl;
        wahl.spielart = f.spielart;
        wahl.mit = f.matadore[0];
        wahl.ohne = f.matadore[1];
        wahl.spielt = f.matadore[2];
        // the bid is the game's value: a recount after pushing would overbid it
        h->letzterReizIndex = spielwert(wahl);
        aufnehmenDrueckenAnsagen(t, h, f.spielart, f.druecken[0], f.druecken[1]);
        EXPECT_EQ(h->matadore, f.matadore);
        // The index stored at the announcement must agree with a fresh calculation from the
        // twelve-card count.
        EXPECT_EQ(h->spielwertIndex, spielwert(wahl));
        EXPECT_EQ(t.spiel->spielart, f.spielart);
    }
}
