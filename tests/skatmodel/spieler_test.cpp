// The human player's answers: bidding texts, taking the Skat, Hand levels,
// manual order, the announcement text; moving a stack onto itself.
#include <gtest/gtest.h>

#include "SkatTestTisch.h"

using namespace model;
using skattest::mensch;
using skattest::Tisch;

namespace {

class SkatSpielerTest : public ::testing::Test {
protected:
    std::vector<std::string> texteVon(SkatPartie& p)
    {
        verbindung = p.getGameEventSignal().connect([this](const GameEvent* e) {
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
    h->reizFrage.connect([&](HumanPlayer&, int v) {
        ++fragen;
        wert = v;
        h->beantwortet = true; // an answer given before the question is discarded
    });
    bool wait = false;
    h->reizen(2, wait);
    EXPECT_TRUE(wait);
    EXPECT_EQ(wert, 22);
    h->reizen(2, wait);
    EXPECT_TRUE(wait);
    EXPECT_EQ(fragen, 1);
    h->antwortJa = true;
    h->beantwortet = true;
    h->reizen(2, wait);
    EXPECT_FALSE(wait);
    EXPECT_EQ(h->letzterReizIndex, 2);
    EXPECT_TRUE(h->hatGereizt);
    EXPECT_EQ(texte.back(), "22 !");

    h->antworten(3, wait);
    h->beantwortet = true;
    h->antworten(3, wait);
    EXPECT_FALSE(wait);
    EXPECT_TRUE(h->weg);
    EXPECT_EQ(h->letzterReizIndex, 2);
    EXPECT_EQ(texte.back(), "TEXT_REIZEN_NEIN");
}

TEST_F(SkatSpielerTest, SkatAufnehmenSetztHandZurueck)
{
    struct Fall {
        int stufe;
        int erwarteteStufe;
        bool ouvert;
    };
    for (const Fall& f : {Fall{StufeHand, StufeNormal, false}, Fall{StufeSchneider, StufeNormal, false},
                          Fall{StufeOuvert, StufeNormal, true}}) {
        Tisch t(2);
        HumanPlayer* h = mensch(*t.partie, 0);
        for (int id : {31, 0, 17, 5, 26, 9, 12, 3, 22, 7})
            t.gib(0, id);
        t.skat(30, 1);
        h->spielart = SpielartNull;
        h->stufe = f.stufe;
        h->autoSortieren = false;
        std::vector<Karte*> vorher = h->hand.copyKarten();
        h->skatNehmen = h->skatEntschieden = true;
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
    umgebung.profil().kartenOptionen.KartenBezeichnerIndex = 0;
    Tisch t(2);
    texteVon(*t.partie);
    HumanPlayer* h = mensch(*t.partie, 0);
    t.alleinspieler(0, SpielartKeine);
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
    EXPECT_EQ(texte.back(), "TEXT_SPIELANSAGE Kreuz TEXT_HAND TEXT_SCHNEIDER TEXT_ANGESAGT.");
    EXPECT_EQ(angesagt, 1);
    EXPECT_EQ(t.spiel->spielart, SpielartKreuz);
    EXPECT_EQ(t.spiel->stufe, StufeSchneider);
    EXPECT_TRUE(t.spiel->angesagt);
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
    t.partie->moveAllKarten(&hand, &hand);
    EXPECT_EQ(gemeldet, (std::vector<int>{4, 9, 2}));
    EXPECT_EQ(hand.getKarte(0)->id, 4);
    EXPECT_EQ(hand.getKarte(2)->id, 2);
    EXPECT_EQ(t.partie->getStapel(23), nullptr);
    EXPECT_EQ(t.partie->getStapel(3), nullptr); // seat 3 is empty with three players
    EXPECT_EQ(t.partie->getStapel(21), &t.partie->getSkat());
}

TEST_F(SkatSpielerTest, FortgesetzteRamschZaehler)
{
    profile::SkatSpielstand stand;
    stand.MaxRunden = 1;
    stand.AnzSpieleGespielt = 1;
    stand.RamschSpieleZuSpielen = 2;
    stand.BockSpieleZuSpielen = 0;
    stand.PlayerName = {"A", "B", "C"};
    stand.kartenMischungen.resize(3);
    SkatPartie partie(&stand);
    partie.ramschRundenAktiv = partie.bockRundenAktiv = true;
    skattest::Fahrer fahrer(partie);
    ASSERT_TRUE(fahrer.laufeBis(
        [&] { return partie.getSpiel() && partie.getSpiel()->getStateIndex() == SkatSpielStateMachine::Stechen; }));
    EXPECT_TRUE(partie.getSpiel()->ramsch);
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
    SkatPartie::spielerFabrik() = [](int sitz, int, SkatPartie* p, const std::string& name) -> Player* {
        if (sitz == 0)
            return new HumanPlayer(sitz, p, name);
        return new RechnerSitz(sitz, p, name);
    };
    SkatPartie partie;
    skattest::Fahrer fahrer(partie);
    ASSERT_TRUE(fahrer.laufeBis(
        [&] { return partie.getSpiel() && partie.getSpiel()->getStateIndex() == SkatSpielStateMachine::Reizen; }));
    for (int sitz = 0; sitz < 3; ++sitz) {
        ASSERT_EQ(partie.getPlayer(sitz)->hand.size(), 10);
        for (const Karte* k : partie.getPlayer(sitz)->hand.getKarten())
            EXPECT_EQ(k->isAufgedeckt(), sitz == 0) << sitz;
    }
    // with a computer in seat 0 the evaluation has no headline and the user's statistics stay
    SkatPartie::spielerFabrik() = [](int sitz, int, SkatPartie* p, const std::string& name) -> Player* {
        return new RechnerSitz(sitz, p, name);
    };
    umgebung.profil().statistik.reset();
    SkatPartie rechner;
    skattest::Fahrer zweiter(rechner);
    std::string kopf = "unset";
    rechner.auswertungReady.connect([&](const SimpleSpielAuswertung& a) { kopf = a.getHeadline(0); });
    ASSERT_TRUE(zweiter.laufeBis([&] { return rechner.anzSpieleGespielt >= 3; }));
    EXPECT_EQ(kopf, "");
    EXPECT_EQ(umgebung.profil().statistik.anzSpieleGespielt, 0);
    EXPECT_EQ(umgebung.profil().statistik.gespielteZeitInSec, 0.0);
}
