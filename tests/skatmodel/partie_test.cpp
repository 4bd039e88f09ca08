// Whole matches of three scripted human seats through update(dt), and the
// special paths: all passed, Ramsch after 60:60, restart, Null, save and resume.
#include <gtest/gtest.h>

#include <set>

#include "SkatTestTisch.h"
#include "model/SimpleChat.h"

using namespace model;
using skattest::Fahrer;
using skattest::mensch;
using skattest::Skript;

namespace {

class SkatPartieTest : public ::testing::Test {
protected:
    skattest::ProfilUmgebung umgebung;
};

// every card in exactly one stack, each stack's cards pointing back at it
void pruefeEinStapelJeKarte(SkatPartie& p)
{
    std::vector<int> gezaehlt(32, 0);
    for (int i = 0; i < SkatPartie::kAnzahlStapel; ++i) {
        const KartenStapel* s = p.getStapel(i);
        if (!s)
            continue;
        for (int n = 0; n < s->size(); ++n) {
            const Karte* k = s->getKarte(n);
            ++gezaehlt[static_cast<size_t>(k->id)];
            ASSERT_EQ(k->stapel, s);
            ASSERT_EQ(k->index, n);
        }
    }
    for (int id = 0; id < 32; ++id)
        ASSERT_EQ(gezaehlt[static_cast<size_t>(id)], 1) << "card " << id;
}

std::vector<int> handIds(Player* p)
{
    std::vector<int> ids;
    for (const Karte* k : p->hand.getKarten())
        ids.push_back(k->id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool inState(SkatPartie& p, int state) { return p.getSpiel() && p.getSpiel()->getStateIndex() == state; }

} // namespace

TEST_F(SkatPartieTest, SechsunddreissigSpieleMitPruefungen)
{
    umgebung.profil().regelOptionen.Spritzen = true;
    SkatPartie partie;
    partie.ramschRundenAktiv = partie.bockRundenAktiv = partie.spritzenAktiv = true;
    EXPECT_EQ(partie.copyKartenMischungen().size(), 36u);
    Fahrer fahrer(partie);

    int bewegungen = 0, illegal = 0, gegebeneKarte = 0, gespielteSpiele = 0, ramschSpiele = 0;
    std::set<int> vorhandNummern;
    partie.karteMoved.connect([&](Karte* k, KartenStapel* von, KartenStapel* nach) {
        ++bewegungen;
        pruefeEinStapelJeKarte(partie);
        SkatSpiel* s = partie.getSpiel();
        if (nach == &partie.getStich()) {
            // the card is on the trick; its hand before the move decides whether it was allowed
            Player* spieler = k->besitzer;
            std::vector<Karte*> vorher = spieler->hand.copyKarten();
            vorher.push_back(k);
            KarteSortierer sortierer;
            sortierer.classify(vorher, s->spielart == SpielartNull);
            if (!s->isKarteErlaubt(k, sortierer, s->getAktuellerStich()))
                ++illegal;
        }
        if (s && s->getStateIndex() == SkatSpielStateMachine::KartenGeben && von == &s->geber->geberStapel) {
            ++gegebeneKarte;
            if (nach == &s->vorhand->ausgeteilt)
                vorhandNummern.insert(gegebeneKarte);
        }
        if (s && s->getStateIndex() == SkatSpielStateMachine::KartenAufnehmen)
            gegebeneKarte = 0;
    });
    partie.auswertungReady.connect([&](const SimpleSpielAuswertung& a) {
        ++gespielteSpiele;
        const SkatSpiel& s = a.getSpiel();
        if (s.ramsch) {
            ++ramschSpiele;
            const int skat = kartenAugen(partie.getSkat().getKarten());
            const int summe = a.augenProSitz[0] + a.augenProSitz[1] + a.augenProSitz[2];
            EXPECT_TRUE(summe == 120 || summe == 120 - skat) << summe;
        } else if (s.getStiche().size() == 10u) {
            EXPECT_EQ(a.augenAlleinspieler + a.augenGegenspieler, 120);
        }
    });

    ASSERT_TRUE(fahrer.laufeBis([&] { return partie.isBeendet(); }));
    EXPECT_EQ(illegal, 0);
    EXPECT_GT(bewegungen, 36 * 64);
    EXPECT_EQ(vorhandNummern, (std::set<int>{1, 2, 3, 12, 13, 14, 15, 24, 25, 26}));
    EXPECT_EQ(partie.getPunkteTabelle().PointsPlayer[0].size(), 36u);
    EXPECT_EQ(partie.anzSpieleGespielt, 36u);
    EXPECT_EQ(partie.runde, 12u);
    EXPECT_EQ(partie.getSpiel(), nullptr);
    EXPECT_GT(gespielteSpiele, 20);
    // the user's statistics follow every deal
    const auto& statistik = umgebung.profil().statistik;
    EXPECT_EQ(statistik.anzSpieleGespielt, 36);
    EXPECT_EQ(statistik.anzRundenGespielt, 12);
    EXPECT_EQ(statistik.anzPartienGespielt, 1);
    EXPECT_GT(statistik.gespielteZeitInSec, 0.0);
    // the score table's last total equals the sum of seat 0's points
    int summe = 0;
    for (int p : partie.getPunkteTabelle().PointsPlayer[0])
        summe += p;
    EXPECT_EQ(partie.getPunkteTabelle().PointsAccumPlayer[0].back(), summe);
    (void)ramschSpiele;
}

TEST_F(SkatPartieTest, AllePassenOhneUndMitRamsch)
{
    for (bool ramschNachAlleWeg : {false, true}) {
        umgebung.profil().regelOptionen.RamschNachAlleWeg = ramschNachAlleWeg;
        SkatPartie partie;
        partie.ramschRundenAktiv = true;
        Skript skript;
        skript.reizen = Skript::Reizen::AllePassen;
        Fahrer fahrer(partie, skript);
        std::vector<std::string> texte;
        partie.getGameEventSignal().connect([&](const GameEvent* e) {
            if (auto* t = dynamic_cast<const TextMessageGameEvent*>(e); t && !t->getSender())
                texte.push_back(t->getText());
        });
        const int ersterGeber = [&] {
            fahrer.laufeBis([&] { return partie.getSpiel()->geberIndex >= 0; });
            return partie.getSpiel()->geberIndex;
        }();
        if (!ramschNachAlleWeg) {
            ASSERT_TRUE(fahrer.laufeBis([&] { return partie.anzSpieleGespielt == 1; }));
            EXPECT_EQ(partie.getPunkteTabelle().PointsPlayer[0], std::vector<int>{0});
            EXPECT_EQ(partie.getPunkteTabelle().PointsPlayer[2], std::vector<int>{0});
            ASSERT_TRUE(fahrer.laufeBis([&] { return inState(partie, SkatSpielStateMachine::KartenMischen); }));
            EXPECT_EQ(partie.getSpiel()->geberIndex, (ersterGeber + 1) % 3);
            EXPECT_EQ(umgebung.profil().statistik.anzSpieleGespielt, 1);
            EXPECT_EQ(umgebung.profil().statistik.anzSpieleGewonnen + umgebung.profil().statistik.anzSpieleVerloren, 0);
        } else {
            ASSERT_TRUE(fahrer.laufeBis([&] { return inState(partie, SkatSpielStateMachine::Stechen); }));
            EXPECT_TRUE(partie.getSpiel()->ramsch);
            EXPECT_EQ(partie.getSpiel()->getAlleinspieler(), nullptr);
            ASSERT_GE(texte.size(), 2u);
            EXPECT_EQ(texte[texte.size() - 2], "TEXT_ALLE_HABEN_GEPASST");
            EXPECT_EQ(texte.back(), "TEXT_RAMSCH_WIRD_GESPIELT");
            ASSERT_TRUE(fahrer.laufeBis([&] { return partie.anzSpieleGespielt == 1; }));
            EXPECT_EQ(partie.getPunkteTabelle().PointsPlayer[0].size(), 1u);
            // the one extra Ramsch game was this one
            EXPECT_EQ(partie.ramschSpieleZuSpielen, 0);
        }
    }
}

TEST_F(SkatPartieTest, SechzigSechzigGibtZweiRamschspiele)
{
    auto& regeln = umgebung.profil().regelOptionen;
    regeln.RamschRundeNach6060 = true;
    regeln.MaxRunden = 36;
    int gefunden = 0;
    for (uint32_t seed = 1; seed <= 40 && gefunden == 0; ++seed) {
        SkatPartie::zufallsSeed() = [seed] { return seed; };
        SkatPartie partie;
        partie.ramschRundenAktiv = true;
        Fahrer fahrer(partie);
        // per deal: was it Ramsch, and did it end 60:60
        std::vector<std::pair<bool, bool>> spiele;
        partie.auswertungReady.connect([&](const SimpleSpielAuswertung& a) {
            spiele.emplace_back(a.getSpiel().ramsch, a.augenAlleinspieler == 60 && a.augenGegenspieler == 60);
        });
        ASSERT_TRUE(fahrer.laufeBis([&] { return partie.isBeendet(); }));
        for (size_t i = 0; i + 3 < spiele.size(); ++i) {
            if (!spiele[i].second || spiele[i].first)
                continue;
            ++gefunden;
            EXPECT_TRUE(spiele[i + 1].first) << seed;
            EXPECT_TRUE(spiele[i + 2].first) << seed;
            EXPECT_FALSE(spiele[i + 3].first) << seed;
        }
        // no Ramsch without a 60:60 before it
        for (size_t i = 0; i < spiele.size(); ++i) {
            if (!spiele[i].first)
                continue;
            const bool ausloeser = (i >= 1 && spiele[i - 1].second && !spiele[i - 1].first) ||
                                   (i >= 2 && spiele[i - 2].second && !spiele[i - 2].first);
            EXPECT_TRUE(ausloeser) << "seed " << seed << " deal " << i;
        }
    }
    EXPECT_GT(gefunden, 0);
}

TEST_F(SkatPartieTest, NeustartGibtDieselbenKarten)
{
    SkatPartie partie;
    partie.ramschRundenAktiv = partie.bockRundenAktiv = true;
    Fahrer fahrer(partie);
    ASSERT_TRUE(fahrer.laufeBis([&] { return partie.anzSpieleGespielt == 1; }));
    ASSERT_TRUE(fahrer.laufeBis([&] { return inState(partie, SkatSpielStateMachine::Reizen); }));
    const int geber = partie.getSpiel()->geberIndex;
    std::vector<std::vector<int>> haende;
    for (int i = 0; i < 3; ++i)
        haende.push_back(handIds(partie.getPlayer(i)));
    const int ramsch = partie.ramschSpieleZuSpielen, bock = partie.bockSpieleZuSpielen;
    // a trigger during the deal is forgotten by the restart
    partie.ramschSpieleZuSpielen += 3;
    partie.bockSpieleZuSpielen += 3;
    int spielStarted = 0;
    partie.spielStarted.connect([&] { ++spielStarted; });

    partie.getSpiel()->getStateMachine().switchTo(SkatSpielStateMachine::SpielNeustart);
    partie.update(0.0);
    EXPECT_EQ(spielStarted, 1);
    EXPECT_EQ(partie.anzSpieleGespielt, 1u);
    EXPECT_EQ(partie.ramschSpieleZuSpielen, ramsch);
    EXPECT_EQ(partie.bockSpieleZuSpielen, bock);
    ASSERT_TRUE(fahrer.laufeBis([&] { return inState(partie, SkatSpielStateMachine::Reizen); }));
    EXPECT_EQ(partie.getSpiel()->geberIndex, geber);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(handIds(partie.getPlayer(i)), haende[static_cast<size_t>(i)]) << i;
    pruefeEinStapelJeKarte(partie);
}

TEST_F(SkatPartieTest, NeustartDesErstenSpielsLostDenGeberNeu)
{
    SkatPartie partie;
    Fahrer fahrer(partie);
    std::set<int> geber;
    for (int neustart = 0; neustart < 12; ++neustart) {
        ASSERT_TRUE(fahrer.laufeBis([&] { return inState(partie, SkatSpielStateMachine::Reizen); }));
        ASSERT_EQ(partie.anzSpieleGespielt, 0u);
        const int dieserGeber = partie.getSpiel()->geberIndex;
        geber.insert(dieserGeber);
        partie.getSpiel()->getStateMachine().switchTo(SkatSpielStateMachine::SpielNeustart);
        partie.update(0.0);
        EXPECT_EQ(partie.ersterGeberIndex, dieserGeber);
    }
    EXPECT_GT(geber.size(), 1u);
    // the first deal played out sets the order of the dealers that follow
    ASSERT_TRUE(fahrer.laufeBis([&] { return inState(partie, SkatSpielStateMachine::Reizen); }));
    const int ersterGeber = partie.getSpiel()->geberIndex;
    ASSERT_TRUE(fahrer.laufeBis(
        [&] { return partie.anzSpieleGespielt == 1 && inState(partie, SkatSpielStateMachine::Reizen); }));
    EXPECT_EQ(partie.getSpiel()->geberIndex, (ersterGeber + 1) % 3);
}

TEST_F(SkatPartieTest, NullAlleinspielerMitStichBeendetDasSpiel)
{
    SkatPartie partie;
    Skript skript;
    skript.immerNull = true;
    skript.handJedesNte = 0;
    Fahrer fahrer(partie, skript);
    int frueheEnden = 0;
    partie.auswertungReady.connect([&](const SimpleSpielAuswertung& a) {
        const SkatSpiel& s = a.getSpiel();
        if (s.spielart != SpielartNull || s.ramsch)
            return;
        EXPECT_TRUE(partie.getSkat().getKarte(0)->isAufgedeckt());
        if (s.getStiche().size() < 10u) {
            ++frueheEnden;
            EXPECT_TRUE(a.nullStichGenommen);
            EXPECT_EQ(s.getStiche().back().gewinner->getSitz(), a.alleinspielerSitz);
            EXPECT_LT(a.spielwertPunkte, 0);
            for (size_t i = 0; i + 1 < s.getStiche().size(); ++i)
                EXPECT_NE(s.getStiche()[i].gewinner->getSitz(), a.alleinspielerSitz);
        }
    });
    ASSERT_TRUE(fahrer.laufeBis([&] { return partie.anzSpieleGespielt >= 12 || partie.isBeendet(); }));
    EXPECT_GT(frueheEnden, 0);
}

TEST_F(SkatPartieTest, SpeichernLesenFortsetzen)
{
    umgebung.profil().spielerOptionen.playerImageIndex = {4, 7, 9, 3};
    auto original = std::make_unique<SkatPartie>();
    original->ramschRundenAktiv = original->bockRundenAktiv = true;
    Fahrer fahrer(*original);
    bool gespeichert = false;
    original->auswertungReady.connect([&](const SimpleSpielAuswertung&) {
        if (original->anzSpieleGespielt == 2 && !gespeichert) {
            umgebung.profil().storeSpielstand(*original);
            gespeichert = true;
        }
    });
    ASSERT_TRUE(fahrer.laufeBis([&] { return gespeichert; }));
    const std::string datei = profile::SkatProfilManager::writeProfileText(umgebung.profil());
    const auto tabelle = original->getPunkteTabelle();
    const auto chat = original->getChat()->getEntries();
    const int ramsch = original->ramschSpieleZuSpielen, bock = original->bockSpieleZuSpielen;

    // the match goes on to the next deal's bidding
    ASSERT_TRUE(fahrer.laufeBis([&] { return original->anzSpieleGespielt == 3 && inState(*original, SkatSpielStateMachine::Reizen); }));

    profile::SkatProfilDaten gelesen;
    ASSERT_EQ(profile::SkatProfilManager::readProfileText(datei, gelesen), profile::LadeErgebnis::Geladen);
    ASSERT_TRUE(gelesen.spielstand);
    EXPECT_EQ(gelesen.spielstand->PlayerImageIndex, (std::array<int, 3>{4, 7, 9}));
    EXPECT_EQ(gelesen.spielstand->AnzSpieleGespielt, 3);

    SkatPartie fortgesetzt(gelesen.spielstand.get());
    fortgesetzt.ramschRundenAktiv = fortgesetzt.bockRundenAktiv = true;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fortgesetzt.getPlayer(i)->getName(), original->getPlayer(i)->getName());
    EXPECT_EQ(fortgesetzt.getPunkteTabelle(), tabelle);
    EXPECT_EQ(fortgesetzt.getChat()->getEntries(), chat);
    EXPECT_EQ(fortgesetzt.anzSpieleGespielt, 3u);
    EXPECT_EQ(fortgesetzt.ramschSpieleZuSpielen, ramsch);
    EXPECT_EQ(fortgesetzt.bockSpieleZuSpielen, bock);
    EXPECT_EQ(fortgesetzt.ersterGeberIndex, original->ersterGeberIndex);
    Fahrer zweiter(fortgesetzt);
    ASSERT_TRUE(zweiter.laufeBis([&] { return inState(fortgesetzt, SkatSpielStateMachine::Reizen); }));
    EXPECT_EQ(fortgesetzt.getSpiel()->geberIndex, original->getSpiel()->geberIndex);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(handIds(fortgesetzt.getPlayer(i)), handIds(original->getPlayer(i))) << i;
}

TEST_F(SkatPartieTest, MenschlicheAntwortenHandshake)
{
    SkatPartie partie;
    HumanPlayer* m = mensch(partie, 0);
    int fragen = 0;
    m->reizFrage.connect([&](HumanPlayer&, int) { ++fragen; });
    m->haltenFrage.connect([&](HumanPlayer&, int) { ++fragen; });
    // nobody answers: the question is asked once and the state polls
    for (int i = 0; i < 2000 && !(m->gefragt); ++i) {
        for (int s = 1; s < 3; ++s) {
            HumanPlayer* h = mensch(partie, s);
            if (h->gefragt && !h->beantwortet) {
                h->antwortJa = true;
                h->beantwortet = true;
            }
        }
        partie.update(10.0);
    }
    ASSERT_TRUE(m->gefragt);
    for (int i = 0; i < 50; ++i)
        partie.update(10.0);
    EXPECT_EQ(fragen, 1);
    EXPECT_EQ(partie.getSpiel()->getStateIndex(), SkatSpielStateMachine::Reizen);
    EXPECT_EQ(partie.getSpiel()->getStateMachine().current()->delay, 1.0);
}

TEST_F(SkatPartieTest, DrueckKartenWerdenGeprueft)
{
    skattest::Tisch t(2);
    HumanPlayer* d = mensch(*t.partie, 0);
    for (int id = 0; id < 10; ++id)
        t.gib(0, id);
    t.skat(30, 31);
    d->skatEntschieden = d->skatNehmen = true;
    bool wait = true;
    d->skatAufnehmen(wait);
    ASSERT_FALSE(wait);
    ASSERT_EQ(d->hand.size(), 12);
    Karte* fremd = t.karte(20); // lies in the deck
    EXPECT_FALSE(d->setDrueckKarten(t.karte(0), t.karte(0)));
    EXPECT_FALSE(d->setDrueckKarten(t.karte(0), fremd));
    EXPECT_TRUE(d->setDrueckKarten(t.karte(0), nullptr));
    d->skatDruecken(wait);
    EXPECT_TRUE(wait); // one card is not enough
    EXPECT_EQ(t.partie->getSkat().size(), 1);
    // changing the laid choice takes the old card back
    EXPECT_TRUE(d->setDrueckKarten(t.karte(1), t.karte(2)));
    EXPECT_EQ(t.partie->getSkat().size(), 0);
    d->drueckenBestaetigt = true;
    d->skatDruecken(wait);
    EXPECT_FALSE(wait);
    EXPECT_EQ(t.partie->getSkat().size(), 2);
    EXPECT_EQ(d->hand.size(), 10);
}
