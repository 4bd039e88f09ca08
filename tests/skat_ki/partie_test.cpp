// Whole matches of computer seats: a thousand seeded deals without an
// illegal or fallback card, one seeded match played alike by every build, and
// the declarer's strength against random play.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "../skatmodel/SkatTestTisch.h"
#include "ki/SkatKIPlayer.h"

using namespace skattest;

namespace {

// Counts what a match of computer seats does, card by card.
class Beobachter {
public:
    explicit Beobachter(SkatPartie& p) : partie(p)
    {
        // the match begins with its first deal; each later one announces itself
        verbindeAnsagen();
        verbindungen.emplace_back(p.spielStarted.connect([this] {
            ++begonnen;
            verbindeAnsagen();
        }));
        verbindungen.emplace_back(p.auswertungReady.connect([this](const SimpleSpielAuswertung& a) {
            ++ausgewertet;
            partie.auswertungBestaetigt = true;
            const bool ramsch = a.getSpiel().ramsch;
            verlauf.push_back({ramsch ? -1 : a.alleinspielerSitz, ramsch ? -1 : a.getSpiel().spielart, a.augenProSitz});
            if (ramsch || a.alleinspielerSitz < 0)
                return;
            ++spiele;
            if (a.gewinner[0] && a.gewinner[0]->getSitz() == a.alleinspielerSitz)
                ++alleinspielerGewinnt;
        }));
        verbindungen.emplace_back(p.karteMoved.connect([this](Karte* k, KartenStapel* von, KartenStapel* nach) {
            if (nach == &partie.getStich())
                pruefeKarte(k, von);
        }));
    }

    int begonnen = 0, ausgewertet = 0, spiele = 0, alleinspielerGewinnt = 0;
    int ansagen = 0, falscheAnsagen = 0, karten = 0, illegal = 0;
    // each evaluated deal: declarer's seat and game (-1 for Ramsch), card points by seat
    struct Deal {
        int alleinspieler, spielart;
        std::array<int, 3> augen;
        bool operator==(const Deal&) const = default;
    };
    std::vector<Deal> verlauf;

private:
    // a new deal often lives at the address of the one before, so the deal is
    // followed by the match's signal and never recognised by its address
    void verbindeAnsagen()
    {
        SkatSpiel* s = partie.getSpiel();
        if (!s)
            return;
        ansageVerbindung = s->spielAngesagt.connect([this, s](Player* d) {
            if (!d)
                return;
            ++ansagen;
            // only suit games taken from the Skat, nothing announced
            if (s->spielart > SpielartKreuz || s->stufe != StufeNormal || s->ouvert)
                ++falscheAnsagen;
        });
    }

    void pruefeKarte(Karte* k, KartenStapel* von)
    {
        ++karten;
        SkatSpiel* s = partie.getSpiel();
        Player* p = partie.findHandOwner(von);
        if (!s || !p || p != s->aktuellerSpieler) {
            ++illegal;
            return;
        }
        // the hand as it was before the card left it
        std::vector<Karte*> vorher = p->hand.copyKarten();
        vorher.push_back(k);
        sortierer.classify(vorher, s->spielart == SpielartNull);
        if (!s->isKarteErlaubt(k, sortierer, s->getAktuellerStich()))
            ++illegal;
    }

    SkatPartie& partie;
    KarteSortierer sortierer;
    std::vector<boost::signals2::scoped_connection> verbindungen;
    boost::signals2::scoped_connection ansageVerbindung;
};

// Runs matches of three seats until `deals` deals are evaluated.
template <class Sitz> void spieleDeals(int deals, unsigned seed, Beobachter*& beobachter, int& ersatz,
                                        const std::function<void(Beobachter&)>& auswerten)
{
    ProfilUmgebung umgebung;
    SkatPartie::spielerFabrik() = [](int sitz, int, SkatPartie* p, const std::string& name) -> Player* {
        return new Sitz(sitz, p, name);
    };
    // each new match of the run deals afresh
    SkatPartie::zufallsSeed() = [seed, matches = 0u]() mutable { return seed + 7919u * matches++; };
    auto& regeln = umgebung.profil().regelOptionen;
    regeln.MaxRunden = 36;
    regeln.RamschNachAlleWeg = true;
    regeln.Spritzen = regeln.SpritzeBock = true;
    regeln.BockRundeNachGrandHand = regeln.BockRundeNach6060 = true;
    int gespielt = 0;
    while (gespielt < deals) {
        SkatPartie partie;
        partie.ramschRundenAktiv = partie.bockRundenAktiv = partie.spritzenAktiv = true;
        Beobachter b(partie);
        beobachter = &b;
        for (int frame = 0; frame < 200000 && !partie.isBeendet() && b.ausgewertet + gespielt < deals; ++frame)
            partie.update(10.0);
        for (int i = 0; i < 3; ++i)
            ersatz += static_cast<KIPlayer*>(partie.getPlayer(i))->ersatzKarten;
        ASSERT_GT(b.ausgewertet, 0);
        // every deal begun before the last one has its evaluation
        EXPECT_GE(b.ausgewertet, b.begonnen - 1);
        gespielt += b.ausgewertet;
        auswerten(b);
        beobachter = nullptr;
    }
}

class TausendDeals : public ::testing::TestWithParam<int> {};

TEST_P(TausendDeals, KeineIllegaleKarteKeinErsatzJedesSpielAusgewertet)
{
    Beobachter* b = nullptr;
    int ersatz = 0, karten = 0, illegal = 0, ansagen = 0, falsch = 0, ausgewertet = 0, spiele = 0;
    // eight runs of 125 deals make the thousand
    spieleDeals<KIPlayer>(125, 9000u + static_cast<unsigned>(GetParam()), b, ersatz, [&](Beobachter& x) {
        karten += x.karten;
        illegal += x.illegal;
        ansagen += x.ansagen;
        falsch += x.falscheAnsagen;
        ausgewertet += x.ausgewertet;
        spiele += x.spiele;
    });
    EXPECT_GE(ausgewertet, 125);
    EXPECT_EQ(illegal, 0);
    EXPECT_EQ(ersatz, 0);
    EXPECT_EQ(falsch, 0);
    // every declarer's game evaluated was seen announced, in every deal
    EXPECT_EQ(ansagen, spiele);
    EXPECT_GT(ansagen, 25);
    EXPECT_GT(karten, 125 * 25);
}

INSTANTIATE_TEST_SUITE_P(Achtel, TausendDeals, ::testing::Range(0, 8));

std::ostream& operator<<(std::ostream& os, const Beobachter::Deal& d)
{
    return os << "{" << d.alleinspieler << ", " << d.spielart << ", {" << d.augen[0] << ", " << d.augen[1] << ", "
              << d.augen[2] << "}}";
}

// A seeded match is the same match with every compiler and build: the bids,
// the pushed cards and every card of the play decide these figures. A
// deliberate change to the player's judgement renews the list.
TEST(SkatKIPartie, GleicherSeedGleicheSpieleMitJedemCompiler)
{
    Beobachter* b = nullptr;
    int ersatz = 0;
    std::vector<Beobachter::Deal> verlauf;
    spieleDeals<KIPlayer>(12, 9000u, b, ersatz, [&](Beobachter& x) { verlauf = x.verlauf; });
    // Ramsch deals hold -1; the defenders share their points
    const std::vector<Beobachter::Deal> erwartet = {
        {1, SpielartHerz, {61, 59, 61}},  {2, SpielartKaro, {51, 51, 69}},  {0, SpielartKaro, {49, 71, 71}},
        {-1, -1, {48, 0, 72}},            {0, SpielartHerz, {34, 86, 86}},  {0, SpielartKaro, {79, 41, 41}},
        {2, SpielartPik, {70, 70, 50}},   {1, SpielartKreuz, {47, 73, 47}}, {-1, -1, {7, 76, 37}},
        {0, SpielartKaro, {24, 96, 96}},  {2, SpielartHerz, {37, 37, 83}},  {2, SpielartKreuz, {44, 44, 76}},
    };
    EXPECT_EQ(verlauf, erwartet);
    for (const Beobachter::Deal& d : verlauf) {
        const int verteidiger = (d.alleinspieler + 1) % 3;
        const int summe = d.alleinspieler < 0 ? d.augen[0] + d.augen[1] + d.augen[2]
                                              : d.augen[static_cast<size_t>(d.alleinspieler)] +
                                                    d.augen[static_cast<size_t>(verteidiger)];
        EXPECT_EQ(summe, 120) << d;
    }
}

// A computer seat that plays random legal cards while it defends, or always.
template <bool auchAlleinspieler> class ZufallsSitz : public KIPlayer {
public:
    using KIPlayer::KIPlayer;

    void playKarte(bool& wait) override
    {
        SkatSpiel* s = partie->getSpiel();
        if (!auchAlleinspieler && s && s->getAlleinspieler() == this) {
            KIPlayer::playKarte(wait);
            return;
        }
        wait = false;
        std::vector<Karte*> erlaubt;
        for (Karte* k : hand.getKarten())
            if (isKarteErlaubt(k))
                erlaubt.push_back(k);
        if (!erlaubt.empty())
            partie->moveKarte(erlaubt[static_cast<size_t>(std::rand()) % erlaubt.size()], &partie->getStich());
    }
    void followKarte(int, bool& wait) override { playKarte(wait); }
};

TEST(SkatKIStaerke, AlleinspielerGewinntGegenZufallsverteidiger)
{
    auto quote = [](auto sitz, unsigned seed) {
        using Sitz = typename decltype(sitz)::type;
        Beobachter* b = nullptr;
        int ersatz = 0, spiele = 0, gewonnen = 0;
        spieleDeals<Sitz>(150, seed, b, ersatz, [&](Beobachter& x) {
            spiele += x.spiele;
            gewonnen += x.alleinspielerGewinnt;
        });
        EXPECT_GT(spiele, 40);
        return spiele ? static_cast<double>(gewonnen) / spiele : 0.0;
    };
    const double mitSuche = quote(std::type_identity<ZufallsSitz<false>>{}, 77u);
    const double zufall = quote(std::type_identity<ZufallsSitz<true>>{}, 77u);
    RecordProperty("declarer_wins_search_percent", static_cast<int>(mitSuche * 100));
    RecordProperty("declarer_wins_random_percent", static_cast<int>(zufall * 100));
    std::printf("declarer wins against random defenders: searching %.0f %%, random %.0f %%\n", mitSuche * 100,
                zufall * 100);
    EXPECT_GE(mitSuche, 0.85);
    EXPECT_GE(mitSuche, zufall + 0.15);
}

} // namespace
