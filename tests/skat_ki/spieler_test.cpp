// The computer seat's decisions on hand-built tables: the search against the
// deal's own rules, bidding, the chance of playing, pushing, Spritze and the
// fallback card.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "../skatmodel/SkatTestTisch.h"
#include "SucheHelfer.h"
#include "ki/SkatKIPlayer.h"
#include "ki/SkatSuche.h"

using namespace skattest;
using skatki::erlaubteKarten;

namespace {

// Puts computer players on the seats. The factory is replaced when the fixture is built, before a
// test body creates its first Tisch, so ki() finds a KIPlayer there.
class KIUmgebung : public ProfilUmgebung {
public:
    KIUmgebung() { SkatPartie::spielerFabrik() = &SkatPartie::computerSpieler; }
};

// The cast gives null for a seat held by any other kind of player. The tests use the result
// unchecked, so they need the factory that KIUmgebung installs.
KIPlayer* ki(Tisch& t, int sitz) { return dynamic_cast<KIPlayer*>(t.spieler(sitz)); }

// ten cards to each seat and two to the Skat, in a seeded order
void teileAus(Tisch& t, std::mt19937& rng)
{
    std::array<int, 32> ids{};
    for (int i = 0; i < 32; ++i)
        ids[static_cast<size_t>(i)] = i;
    // The standard leaves the exact permutation of std::shuffle to the library, so a seed repeats
    // its deals only with the same standard library.
    std::shuffle(ids.begin(), ids.end(), rng);
    // Dividing the index by ten gives the seat: 0 to 9 go to seat 0, 10 to 19 to seat 1, 20 to 29
    // to seat 2. The last two ids are left for the Skat.
    for (int i = 0; i < 30; ++i)
        t.gib(i / 10, ids[static_cast<size_t>(i)]);
    t.skat(ids[30], ids[31]);
}

// Both callers set the kind of game and deal the cards first, so the hands are classified for the
// game that is then played.
void inStichspiel(Tisch& t)
{
    t.spiel->getStateMachine().switchTo(SkatSpielStateMachine::Stechen);
    for (int i = 0; i < 3; ++i)
        t.spieler(i)->reclassifyHand();
}

// Texts the seats post, in order.
struct Mitschrift {
    // The handler keeps a pointer to this object, so a Mitschrift must stay where it was made
    // while it is connected.
    explicit Mitschrift(SkatPartie& p)
    {
        verbindung = p.getGameEventSignal().connect([this](const GameEvent* e) {
            // Other kinds of event give null here and are passed over.
            if (const auto* t = dynamic_cast<const TextMessageGameEvent*>(e))
                texte.push_back(t->getText());
        });
    }
    std::vector<std::string> texte;
    // Declared after the texts and so destroyed before them: the signal is cut while the list it
    // writes to still exists.
    boost::signals2::scoped_connection verbindung;
};

class KISpieler : public ::testing::Test {
protected:
    KIUmgebung umgebung;
};

class SucheGegenModell : public KISpieler, public ::testing::WithParamInterface<int> {};

// Plays random legal cards through the real table and compares three things on the way: which
// cards are legal, whether the search's choice is one of them, and who takes each full trick. The
// parameter is the kind of game, with 6 for Ramsch.
TEST_P(SucheGegenModell, ErlaubteKartenStichgewinnerUndGewaehlteKarteWieImSpiel)
{
    const int art = GetParam();
    std::mt19937 rng(300u + static_cast<unsigned>(art));
    // One search serves all eight deals, so whatever it keeps from earlier positions must not lead
    // it to an illegal card later.
    KISuche suche;
    for (int deal = 0; deal < 8; ++deal) {
        Tisch t;
        teileAus(t, rng);
        const int alleinspielerSitz = deal % 3;
        // Ramsch has no declarer, so the fields are set by hand: it is a Grand with the ramsch
        // flag.
        if (art == 6) {
            t.spiel->spielart = SpielartGrand;
            t.spiel->ramsch = t.spiel->angesagt = true;
        } else {
            t.alleinspieler(alleinspielerSitz, art);
        }
        inStichspiel(t);
        // Thirty cards are ten tricks of three. The position is read from the table afresh before
        // each card.
        for (int karte = 0; karte < 30; ++karte) {
            Player* amZug = t.spiel->aktuellerSpieler;
            SuchStellung s;
            ASSERT_TRUE(KISuche::stellungAus(*t.spiel, s)) << "deal " << deal << " card " << karte;
            const SuchRegeln& r = SuchRegeln::fuer(s.spielart);
            // A set of cards, one bit for each. Zero in place of the led card means the trick is
            // still empty.
            const uint32_t erlaubt =
                erlaubteKarten(r, s.haende[static_cast<size_t>(s.ich)], s.stichKarten ? s.stich[0] : 0u);
            std::vector<Karte*> legal;
            for (Karte* k : amZug->hand.getKarten()) {
                const bool imSpiel = amZug->isKarteErlaubt(k);
                // The bit of a card depends on the kind of game, so its id goes through bitVonId
                // of these rules before the mask is tested.
                ASSERT_EQ(imSpiel, (erlaubt >> r.bitVonId[static_cast<size_t>(k->id)] & 1u) != 0)
                    << skatki::artName(art) << " deal " << deal << " card id " << k->id;
                if (imSpiel)
                    legal.push_back(k);
            }
            Karte* gewaehlt = suche.kiSucheKarte(t.spiel);
            // The search only names a card. It must still lie in the hand of the player whose turn
            // it is, because the test itself makes the move.
            ASSERT_TRUE(gewaehlt && gewaehlt->stapel == &amZug->hand && amZug->isKarteErlaubt(gewaehlt))
                << skatki::artName(art) << " deal " << deal << " card " << karte;
            // play on at random, so the positions differ from the search's own line
            t.partie->moveKarte(legal[rng() % legal.size()], &t.partie->getStich());
            const Stich* stich = t.spiel->getAktuellerStich();
            if (!stich->istVoll())
                continue;
            Player* gewinner = t.spiel->getStichGewinner(*stich);
            // The result is a place in the order of play, 0 to 2, and not a seat. It is therefore
            // compared through the owner of the card at that place.
            const int idx = r.stichGewinner(1u << r.bitVonId[static_cast<size_t>(stich->karten[0]->id)],
                                            1u << r.bitVonId[static_cast<size_t>(stich->karten[1]->id)],
                                            1u << r.bitVonId[static_cast<size_t>(stich->karten[2]->id)]);
            ASSERT_EQ(stich->karten[static_cast<size_t>(idx)]->besitzer, gewinner) << "deal " << deal << " card " << karte;
            // The test clears the trick itself, as it never calls update(). The winner was read
            // while the cards still lay there; now they go to his pile and he leads the next
            // trick.
            t.spiel->setStichGewinner(gewinner);
            t.partie->moveAllKarten(&t.partie->getStich(), &gewinner->gewonneneStiche);
            t.spiel->setAktuellerSpieler(gewinner);
            // a Null game ends with the declarer's first trick
            if (art == SpielartNull && gewinner == t.spieler(alleinspielerSitz))
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Spielarten, SucheGegenModell, ::testing::Range(0, 7),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(skatki::artName(info.param)); });

// Bids are positions in the list of bid values. With a game value index of 4 the seat accepts
// positions 0 to 4, which are 18, 20, 22, 23 and 24, and passes at position 5. Without a game it
// passes at once.
TEST_F(KISpieler, ReiztUndHaeltBisZumSpielwert)
{
    Tisch t;
    Mitschrift mit(*t.partie);
    KIPlayer* p = ki(t, 1);
    struct Fall {
        int spielart, spielwert;
        bool halten;
        std::vector<std::string> texte;
    };
    const Fall faelle[] = {
        {SpielartHerz, 4, false, {"18 !", "20 !", "22 !", "23 !", "24 !", "TEXT_REIZEN_WEG"}},
        {SpielartHerz, 4, true, {"TEXT_REIZEN_JA", "TEXT_REIZEN_JA", "TEXT_REIZEN_JA", "TEXT_REIZEN_JA", "TEXT_REIZEN_JA",
                                 "TEXT_REIZEN_NEIN"}},
        {SpielartKeine, -1, false, {"TEXT_REIZEN_WEG"}},
    };
    for (const Fall& f : faelle) {
        mit.texte.clear();
        p->spielart = f.spielart;
        p->spielwertIndex = f.spielwert;
        // The same player serves all the cases, so the traces of the last auction are wiped first.
        p->letzterReizIndex = -1;
        p->weg = false;
        for (int position = 0; !p->weg; ++position) {
            // Starts as true so that the check below proves the call cleared it.
            bool wait = true;
            f.halten ? p->antworten(position, wait) : p->reizen(position, wait);
            EXPECT_FALSE(wait);
            if (!p->weg)
                EXPECT_EQ(p->letzterReizIndex, position);
            // Ends the test if a seat never passes; the longest case here passes at position 5.
            ASSERT_LT(position, 10);
        }
        EXPECT_EQ(mit.texte, f.texte);
    }
}

TEST_F(KISpieler, SpieltMitDerWahrscheinlichkeitSeinerHandstaerke)
{
    Tisch t;
    t.spiel->getStateMachine().switchTo(SkatSpielStateMachine::Reizen);
    KIPlayer* p = ki(t, 1);
    std::mt19937 rng(99);
    // The hands come from rng; this fixes whatever is drawn from std::rand as well.
    std::srand(99);
    int mittelZahl = 0, mittelGespielt = 0, starkZahl = 0, starkGespielt = 0;
    double mittelSumme = 0;
    for (int versuch = 0; versuch < 3000; ++versuch) {
        // The old hand goes back to the deck, so the seat holds exactly ten cards in each round.
        t.partie->moveAllKarten(&p->hand, &t.partie->getDeck());
        std::array<int, 32> ids{};
        for (int i = 0; i < 32; ++i)
            ids[static_cast<size_t>(i)] = i;
        std::shuffle(ids.begin(), ids.end(), rng);
        for (int i = 0; i < 10; ++i)
            t.gib(1, ids[static_cast<size_t>(i)]);
        p->prepareReizen();
        const bool spielt = p->spielart != SpielartKeine;
        if (spielt) {
            EXPECT_EQ(p->spielart, p->bestesSpiel);
            EXPECT_GE(p->spielwertIndex, 0);
        } else {
            EXPECT_EQ(p->spielwertIndex, -1);
        }
        // Three bands are judged: from 1.0 up the seat must play, at 0 or below it must not, and
        // from 0.3 to 0.5 the share of games played is compared with the mean strength. Other
        // strengths only pass the consistency checks above.
        if (p->handStaerke >= 1.0) {
            ++starkZahl;
            starkGespielt += spielt;
        } else if (p->handStaerke >= 0.3 && p->handStaerke <= 0.5) {
            ++mittelZahl;
            mittelGespielt += spielt;
            mittelSumme += p->handStaerke;
        } else if (p->handStaerke <= 0.0) {
            EXPECT_FALSE(spielt);
        }
    }
    // With 201 hands at a strength of 0.4 the standard deviation is about 0.035, so the tolerance
    // of 0.08 is a little over two of them. Fewer hands would make the comparison too loose.
    ASSERT_GT(mittelZahl, 200);
    // about as often as the strength says (binomial spread about 3 %)
    EXPECT_NEAR(static_cast<double>(mittelGespielt) / mittelZahl, mittelSumme / mittelZahl, 0.08);
    EXPECT_EQ(starkGespielt, starkZahl);
    RecordProperty("strong_hands", starkZahl);
}

// Tries every pair that could be pushed and expects the player to reach the same best strength. If
// no pair keeps the bid, the game chosen before must stand.
TEST_F(KISpieler, DruecktFuerDasStaerksteSpielDasDasGeboteHaelt)
{
    std::mt19937 rng(5);
    std::srand(5);
    int gehalten = 0, zufall = 0;
    for (int deal = 0; deal < 120; ++deal) {
        Tisch t;
        teileAus(t, rng);
        t.spiel->getStateMachine().switchTo(SkatSpielStateMachine::Reizen);
        KIPlayer* p = ki(t, 1);
        p->prepareReizen();
        // The seat may have decided to pass. It is given its best game anyway, and the value is
        // computed again to match, so that each deal has a declarer.
        p->spielart = p->bestesSpiel;
        p->berechneSpielwert();
        // a reachable last bid, or one no game reaches
        const int letzterReiz = deal % 2 == 0 ? p->spielwertIndex : 62;
        p->letzterReizIndex = letzterReiz;
        t.alleinspieler(1, p->spielart);
        // Back to a game not yet announced, since the Skat is taken up and pushed before the
        // announcement.
        t.spiel->angesagt = false;
        t.spiel->getStateMachine().switchTo(SkatSpielStateMachine::SpielAnsage);
        bool wait = true;
        p->skatAufnehmen(wait);
        ASSERT_EQ(p->hand.size(), 12);
        // A copy, because pushing changes the hand and the pairs are formed from all twelve cards.
        const std::vector<Karte*> zwoelf = p->hand.copyKarten();
        const int artVorher = p->spielart;
        const int wertVorher = p->spielwertIndex;

        // the best strength any pair leaves while the game keeps the last bid
        double besteStaerke = 0.0;
        KarteSortierer sortierer;
        // With i below c each pair comes up once: 12 * 11 / 2 = 66 pairs, each leaving ten cards.
        for (int c = 1; c < 12; ++c)
            for (int i = 0; i < c; ++i) {
                std::vector<Karte*> rest;
                for (int k = 0; k < 12; ++k)
                    if (k != i && k != c)
                        rest.push_back(zwoelf[static_cast<size_t>(k)]);
                sortierer.classify(rest, false);
                int farbe = 0;
                double staerke = 0;
                farbspielStaerke(sortierer, farbe, staerke);
                Spielwahl w;
                w.spielart = farbe;
                // The matadors are the player's own and the same for every pair, as pushed cards
                // still count towards them in Skat.
                w.mit = p->matadore[0];
                w.ohne = p->matadore[1];
                w.spielt = p->matadore[2];
                if (spielwert(w) >= letzterReiz)
                    besteStaerke = std::max(besteStaerke, staerke);
            }

        p->skatDruecken(wait);
        EXPECT_FALSE(wait);
        ASSERT_EQ(p->hand.size(), 10);
        ASSERT_EQ(t.partie->getSkat().size(), 2);
        for (Karte* k : t.partie->getSkat().getKarten()) {
            EXPECT_FALSE(k->isAufgedeckt());
            EXPECT_NE(std::find(zwoelf.begin(), zwoelf.end(), k), zwoelf.end());
        }
        if (besteStaerke > 0.0) {
            ++gehalten;
            EXPECT_GE(p->spielwertIndex, letzterReiz) << "deal " << deal;
            // Compared without a tolerance, so the player has to rate the ten cards exactly as the
            // loop above does.
            EXPECT_EQ(p->handStaerke, besteStaerke) << "deal " << deal;
            EXPECT_EQ(p->spielart, p->bestesSpiel);
        } else {
            ++zufall;
            EXPECT_EQ(p->spielart, artVorher);
            EXPECT_EQ(p->spielwertIndex, wertVorher);
        }
    }
    // Both branches must have been taken often enough, or the checks inside them would prove
    // little.
    EXPECT_GT(gehalten, 30);
    EXPECT_GT(zufall, 30);
}

TEST_F(KISpieler, SpritzeNurImFarbspielUndGrandMitGenugKarten)
{
    struct Fall {
        const char* name;
        int spielart;
        bool ramsch;
        int spritzen;  // level before the question
        int handKarten;
        bool erwartet;
    };
    const Fall faelle[] = {
        {"Kontra in a suit game", SpielartHerz, false, 0, 10, true},
        {"Kontra in Grand", SpielartGrand, false, 0, 10, true},
        {"no Kontra in Null", SpielartNull, false, 0, 10, false},
        {"no Kontra in Ramsch", SpielartGrand, true, 0, 10, false},
        {"Re with nine cards", SpielartPik, false, 1, 9, true},
        {"no Re with eight cards", SpielartPik, false, 1, 8, false},
    };
    for (const Fall& f : faelle) {
        umgebung.profil().regelOptionen.Spritzen = true;
        Tisch t;
        t.partie->spritzenAktiv = true;
        // At level 0 the question is Kontra, asked of defender seat 1; at level 1 it is Re, asked
        // of declarer seat 0.
        const int fragender = f.spritzen == 0 ? 1 : 0;
        int id = 0;
        for (int sitz = 0; sitz < 3; ++sitz)
            for (int i = 0; i < (sitz == fragender ? f.handKarten : 10); ++i)
                t.gib(sitz, id++);
        t.alleinspieler(0, f.spielart);
        t.spiel->ramsch = f.ramsch;
        t.spiel->spritzenAnzahl = f.spritzen;
        for (int sitz = 0; sitz < 3; ++sitz) {
            Player* p = t.spieler(sitz);
            p->hatGereizt = true;
            // the asking side is far stronger than the other
            const double staerke = (sitz == 0) == (fragender == 0) ? 2.0 : 0.0;
            // When seat 1 is asked, seats 1 and 2 get 2.0 and the declarer 0.0; when seat 0 is
            // asked, it is the other way round. Strength thus never stands in the way, and a
            // refusal comes from the game or the number of cards.
            p->handStaerke = p->handStaerke2 = staerke;
        }
        KIPlayer* p = ki(t, fragender);
        int angenommen = 0;
        boost::signals2::scoped_connection c = p->spritzeAngenommen.connect([&](KIPlayer&) { ++angenommen; });
        // More than a question: a yes also raises the level by one and fires the signal once,
        // while a no leaves both alone.
        EXPECT_EQ(p->wantsSpritze(), f.erwartet) << f.name;
        EXPECT_EQ(t.spiel->spritzenAnzahl, f.spritzen + (f.erwartet ? 1 : 0)) << f.name;
        EXPECT_EQ(angenommen, f.erwartet ? 1 : 0) << f.name;
    }
}

TEST_F(KISpieler, OhneSuchergebnisSpieltErEineErlaubteKarte)
{
    KISuche suche;
    EXPECT_EQ(suche.kiSucheKarte(nullptr), nullptr);

    // hands that cannot belong to the deal: the search gives nothing
    Tisch t;
    // Seat 0 gets one card, seat 1 three and seat 2 none, which no course of play can produce.
    t.alleinspieler(0, SpielartHerz);
    t.gib(0, kartenIdVon(Karo, Sieben));
    for (int id : {kartenIdVon(Kreuz, Neun), kartenIdVon(Karo, Acht), kartenIdVon(Pik, Acht)})
        t.gib(1, id);
    inStichspiel(t);
    t.partie->moveKarte(t.karte(kartenIdVon(Karo, Sieben)), &t.partie->getStich());
    ASSERT_EQ(t.spiel->aktuellerSpieler, t.spieler(1));
    KIPlayer* p = ki(t, 1);
    int gespielt = 0;
    boost::signals2::scoped_connection c = p->karteGespielt.connect([&](KIPlayer&) { ++gespielt; });
    bool wait = true;
    p->playKarte(wait);
    EXPECT_FALSE(wait);
    // The fallback is counted, yet the card is still announced through karteGespielt like any
    // other.
    EXPECT_EQ(p->ersatzKarten, 1);
    EXPECT_EQ(gespielt, 1);
    ASSERT_EQ(t.spiel->getAktuellerStich()->anzahl, 2);
    // Karo must be followed
    EXPECT_EQ(t.spiel->getAktuellerStich()->karten[1]->id, kartenIdVon(Karo, Acht));
}

} // namespace
