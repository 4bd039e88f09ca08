// Scoring of a finished deal and the score table.
#include "TestTisch.h"
#include "core/TovLocalization.h"
#include "model/PunkteTabelle.h"
#include "model/SpielAuswertung.h"
#include "profile/SpielerOptionen.h"
#include <fstream>
#include <sstream>
#include <memory>
#include <numeric>
#include <yaml-cpp/yaml.h>

using namespace model;
using namespace dktest;

namespace {

// every text key shows as itself, so the lines can be read back
std::unique_ptr<TovEngine::TovLocalization> schluesselTexte() {
    // The same table is loaded as language 0 and 1, so one expected substring can be looked for in
    // both.
    auto loc = std::make_unique<TovEngine::TovLocalization>(nullptr);
    std::string yaml;
    for (const char* k : {"TEXT_RE_GEWONNEN", "TEXT_KONTRA_GEWONNEN", "TEXT_RE_UND_KONTRA_VERLOREN",
                          "TEXT_RE_ANGESAGT", "TEXT_KONTRA_ANGESAGT", "TEXT_KEINE90_VON_RE_ABGESAGT",
                          "TEXT_UNTER_90_GESPIELT", "TEXT_120AUGEN_VON_RE_ERREICHT_GEGEN_KEINE90_VON_KONTRA",
                          "TEXT_SONDERPUNKT0", "TEXT_SONDERPUNKT1", "TEXT_NORMALSPIEL"})
        yaml += std::string(k) + ": " + k + "\n";
    loc->loadTable(0, "", yaml);
    loc->loadTable(1, "", yaml);
    return loc;
}

// cards worth exactly the given points (never 1)
std::vector<Karte*> kartenFuer(int augen, std::vector<std::unique_ptr<Karte>>& besitz) {
    // Hands out aces while it can and fills the remainder from a table. 140 takes twelve aces
    // (132) and two kings; 100 takes eight aces (88) and stops at 12, made of a ten and a jack.
    // Another ace there would leave 1, which no card is worth.
    std::vector<Karte*> k;
    auto neu = [&](Wert w) {
        // besitz owns the cards and k merely points to them. The pointers survive growth of
        // besitz, since that moves the unique_ptrs and not the cards, but besitz has to outlive
        // the tricks that are evaluated.
        besitz.push_back(std::make_unique<Karte>(Pik, w));
        k.push_back(besitz.back().get());
    };
    while (augen >= 11 && augen != 12) {
        neu(Ass);
        augen -= 11;
    }
    // Indexed by the points left over, which are 0 to 10 or 12 here; 11 is taken by an ace in the
    // loop.
    static const std::vector<std::vector<Wert>> rest = {
        {}, {}, {Bube}, {Dame}, {Koenig}, {Dame, Bube}, {Koenig, Bube}, {Koenig, Dame}, {Koenig, Koenig},
        {Koenig, Dame, Bube}, {Zehn}, {Zehn, Neun}, {Zehn, Bube}};
    for (Wert w : rest[augen]) neu(w);
    return k;
}

// Writes finished tricks straight into the game without playing them. The last one may hold fewer
// than four cards: 119 points are ten aces, king, queen and jack, 13 cards in tricks of 4, 4, 4
// and 1.
void gibStiche(Tisch& t, Player* gewinner, int augen, std::vector<std::unique_ptr<Karte>>& besitz) {
    auto karten = kartenFuer(augen, besitz);
    for (std::size_t i = 0; i < karten.size(); i += 4) {
        Stich st;
        for (std::size_t j = i; j < karten.size() && j < i + 4; ++j) st.karten.push_back(karten[j]);
        st.gewinner = gewinner;
        t.spiel()->getStiche().push_back(st);
    }
}

} // namespace

TEST(Auswertung, ExamplesOfTheScoring) {
    // One row per deal: announcements of Re and Kontra (R, K), their Absagen (AR, AK), the points
    // in Re's tricks, the doubling rule, and then the expected winners, scores and text lines.
    // Kontra's points are what is left of 240.
    struct Fall {
        const char* name;
        int spielart;
        bool R, K;
        int AR, AK;
        int reAugen;
        bool verdoppeln;
        bool reGewonnen, kontraGewonnen;
        int reScore, kontraScore;
        std::vector<std::string> zeilen;  // expected substrings of the German text
    };
    // The scores can be checked by hand. At 120 Re misses the win, and Kontra gets 1 for winning
    // and 1 for SONDERPUNKT0, so Re has -2. In the solo with 151 Kontra holds 89, which makes 1
    // for the win and 1 for under 90; each opponent loses these 2 and the soloist gets 3 x 2 = 6.
    // With doubling, the 1 for the win is multiplied by 4.
    const std::vector<Fall> faelle = {
        {"plain 121", Normalspiel, false, false, 0, 0, 121, false, true, false, 1, -1, {"- TEXT_RE_GEWONNEN,  +1"}},
        {"plain 120 against the old ones", Normalspiel, false, false, 0, 0, 120, false, false, true, -2, 2,
         {"TEXT_KONTRA_GEWONNEN,  +1", "TEXT_SONDERPUNKT0,  +1"}},
        {"only Kontra: Re wins with 120", Normalspiel, false, true, 0, 0, 120, false, true, false, 3, -3,
         {"TEXT_KONTRA_ANGESAGT,  +2"}},
        {"Re Keine 90 with 140 loses", Normalspiel, true, false, 1, 0, 140, false, false, true, -5, 5,
         {"TEXT_KEINE90_VON_RE_ABGESAGT,  +1"}},
        {"both lost", Normalspiel, true, true, 1, 1, 140, false, false, false, 1, -1,
         {"TEXT_RE_UND_KONTRA_VERLOREN", "TEXT_120AUGEN_VON_RE_ERREICHT_GEGEN_KEINE90_VON_KONTRA,  +1"}},
        {"solo with d = 2", KaroSolo, false, false, 0, 0, 151, false, true, false, 6, -2, {"TEXT_UNTER_90_GESPIELT"}},
        {"doubling", Normalspiel, true, false, 0, 0, 121, true, true, false, 4, -4, {"TEXT_RE_ANGESAGT,  *4"}},
    };
    auto loc = schluesselTexte();
    for (const auto& f : faelle) {
        // The reset comes before the rule is changed, so a row with doubling leaves nothing behind
        // for the next one. The reset after the loop does the same for later tests.
        standardProfil();
        standardRegeln().AuswertungPunkteVerdoppeln = f.verdoppeln;
        Tisch t;
        t.partie->setLocalization(loc.get());
        // Seat 0 is in Re and seat 2 in Kontra in both branches, so the tricks below can go to
        // these two seats whatever the game type.
        if (f.spielart == Normalspiel) t.starte(Normalspiel, {0, 1}, {2, 3});
        else t.starte(f.spielart, {0}, {1, 2, 3});
        Spiel* s = t.spiel();
        s->reAnsage = f.R ? 2 : 0;
        s->kontraAnsage = f.K ? 1 : 0;
        s->reAbsage = f.AR;
        s->kontraAbsage = f.AK;
        std::vector<std::unique_ptr<Karte>> besitz;
        gibStiche(t, t.partie->getPlayer(0), f.reAugen, besitz);
        gibStiche(t, t.partie->getPlayer(2), 240 - f.reAugen, besitz);
        SimpleSpielAuswertung a(s, loc.get());
        EXPECT_EQ(a.reAugen, f.reAugen) << f.name;
        EXPECT_EQ(a.reGewonnen, f.reGewonnen) << f.name;
        EXPECT_EQ(a.kontraGewonnen, f.kontraGewonnen) << f.name;
        EXPECT_EQ(a.reScore, f.reScore) << f.name;
        EXPECT_EQ(a.kontraScore, f.kontraScore) << f.name;
        // Points are only shifted between seats: 1 + 1 - 1 - 1 in a normal game, 6 - 2 - 2 - 2 in
        // the solo.
        int summe = 0;
        for (int seat = 0; seat < 4; ++seat) summe += a.getPunkte(seat);
        EXPECT_EQ(summe, 0) << f.name;
        EXPECT_EQ(a.getPunkte(0), f.reScore) << f.name;
        // Both parties' lines are spaced alike: "A/B  +1/+1".
        for (int party = 1; party <= 2; ++party) {
            const std::string line = a.getText(party, 0);
            // find returns the first double space. With no space before it and none at gap + 2,
            // the gap is exactly two wide.
            const size_t gap = line.find("  ");
            ASSERT_NE(gap, std::string::npos) << f.name << ": " << line;
            EXPECT_EQ(line.find(" /"), std::string::npos) << f.name << ": \"" << line << "\"";
            EXPECT_TRUE(gap > 0 && line[gap - 1] != ' ') << f.name << ": \"" << line << "\"";
            EXPECT_NE(line[gap + 2], ' ') << f.name << ": \"" << line << "\"";
        }
        const std::string text = a.getText(0, 0);
        for (const auto& z : f.zeilen) EXPECT_NE(text.find(z), std::string::npos) << f.name << ": " << z << "\n" << text;
        for (const auto& z : f.zeilen) EXPECT_NE(a.getText(0, 1).find(z), std::string::npos) << "English: " << z;
        if (f.spielart == KaroSolo) {
            EXPECT_EQ(text.rfind("Karo\n", 0), 0u);  // German runs the words together
            EXPECT_EQ(a.getText(0, 1).rfind("Karo \n", 0), 0u);
        }
        // Counts the winner slots that are filled: two in a normal game, one for a won solo, three
        // when Kontra beats the soloist, none when both parties lost.
        int gewinner = 0;
        for (auto* p : a.gewinner) gewinner += p != nullptr;
        EXPECT_EQ(gewinner, f.reGewonnen ? (f.spielart == Normalspiel ? 2 : 1) : f.kontraGewonnen ? (f.spielart == Normalspiel ? 2 : 3) : 0)
            << f.name;
    }
    standardProfil();
}

// The evaluation in the program's own words, German and English: one trick is one
// "Stich"/"trick", more are "Stiche"/"tricks", and one point (won or lost) one
// "Punkt"/"point"; the user's standard name reads in each language's word for the user.
TEST(Auswertung, CountsAndTheUsersNameInBothLanguages) {
    // A file that cannot be opened reads as an empty string, so a wrong path shows up later as
    // missing texts. CG_SOURCE_DIR has to be a string literal, because it is joined to the path at
    // compile time.
    auto lese = [](const char* pfad) {
        std::ifstream in(pfad);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    TovEngine::TovLocalization loc(nullptr);
    loc.loadTable(0, "", lese(CG_SOURCE_DIR "/doppelkopf/data/language/german.yaml"));
    loc.loadTable(1, "", lese(CG_SOURCE_DIR "/doppelkopf/data/language/english.yaml"));
    standardProfil();
    // Re's tricks and Augen against Kontra's, the user and Peter in Re
    struct Deal {
        Tisch t;
        std::vector<std::unique_ptr<Karte>> besitz;
    };
    auto spiele = [&](Deal& d, int reAugen) {
        d.t.partie->setLocalization(&loc);
        d.t.starte(Normalspiel, {0, 1}, {2, 3});
        d.t.partie->getPlayer(0)->setName(profile::SpielerOptionen::kStandardName);
        d.t.partie->getPlayer(1)->setName("Peter");
        gibStiche(d.t, d.t.partie->getPlayer(0), reAugen, d.besitz);
        gibStiche(d.t, d.t.partie->getPlayer(2), 240 - reAugen, d.besitz);
        return SimpleSpielAuswertung(d.t.spiel(), &loc);
    };
    Deal einStich, knapp;
    const SimpleSpielAuswertung a = spiele(einStich, 44); // four aces: one trick
    // All tricks less Re's single one. Kontra's 196 points are 17 aces, king, queen and jack, 20
    // cards and so 5 tricks, which gives the plural form its number.
    const size_t kontraStiche = einStich.t.spiel()->getStiche().size() - 1;
    ASSERT_GE(kontraStiche, 2u);
    // 121 against 119 gives Re +1 and Kontra -1, so this one deal supplies the singular for both
    // the won and the lost point.
    const SimpleSpielAuswertung b = spiele(knapp, 121); // won by one point
    ASSERT_EQ(b.reScore, 1);
    struct Sprache {
        int nummer;
        std::string einer, mehrere, reZeile, einPunkt, minusEinPunkt;
    };
    // The text after each singular matters: the line break behind "Punkt" and "point", and " mit"
    // or " with" behind the trick, keep a plural such as "1 Punkte" from matching.
    const Sprache sprachen[] = {
        {0, "Die Re-Partei hat 1 Stich mit", "hat " + std::to_string(kontraStiche) + " Stiche mit", "Ich/Peter  ",
         "erhält 1 Punkt\n", "erhält -1 Punkt\n"},
        {1, "The Re party took 1 trick with", "took " + std::to_string(kontraStiche) + " tricks with", "Me/Peter  ",
         "receives 1 point\n", "receives -1 point\n"}};
    for (const Sprache& s : sprachen) {
        const std::string text = a.getText(0, s.nummer), punkte = b.getText(0, s.nummer);
        for (const std::string& said : {s.einer, s.mehrere})
            EXPECT_NE(text.find(said), std::string::npos) << said << " in\n" << text;
        for (const std::string& said : {s.einPunkt, s.minusEinPunkt})
            EXPECT_NE(punkte.find(said), std::string::npos) << said << " in\n" << punkte;
        EXPECT_EQ(a.getText(1, s.nummer).rfind(s.reZeile, 0), 0u) << a.getText(1, s.nummer);
    }
    standardProfil();
}

// No contract has been started on this table and there is no localization, yet the evaluation must
// construct with a score of 0. Items and a language beyond the range give empty strings instead of
// failing.
TEST(Auswertung, EmptyWithoutGameTypeAndOutOfRangeItems) {
    standardProfil();
    Tisch t;
    SimpleSpielAuswertung a(t.spiel(), nullptr);
    EXPECT_EQ(a.reScore, 0);
    EXPECT_EQ(a.getText(0, 0), "");
    EXPECT_EQ(a.getText(5, 0), "");
    EXPECT_EQ(a.getHeader(3, 0), "");
    EXPECT_EQ(a.getText(1, 2), "");
}

TEST(PunkteTabelle, RowsRunningTotalsAndYaml) {
    PunkteTabelle tab;
    tab.addRow(std::vector<int>{3, -1, -1, -1});
    tab.addRow(std::vector<int>{-2, 2, -2, 2});
    // Totals run per seat: seat 0 has 3 and then 3 - 2 = 1, seat 3 has -1 and then -1 + 2 = 1.
    EXPECT_EQ(tab.PointsAccumPlayer[0], (std::vector<int>{3, 1}));
    EXPECT_EQ(tab.PointsAccumPlayer[3], (std::vector<int>{-1, 1}));
    YAML::Node n;
    tab.writeYaml(n);
    PunkteTabelle gelesen;
    // Dumping and loading again sends the table through real YAML text, so the reader gets parsed
    // scalars and not the nodes the writer built.
    gelesen.readYaml(YAML::Load(YAML::Dump(n)));
    EXPECT_EQ(gelesen, tab);
    PunkteTabelle schlecht;
    // A bad entry is dropped without ending the list, so 1 and 3 remain. A single value where a
    // list belongs leaves that column empty.
    schlecht.readYaml(YAML::Load("PointsPlayer0: [1, x, 3]\nPointsAccumPlayer1: 5"));
    EXPECT_EQ(schlecht.PointsPlayer[0], (std::vector<int>{1, 3}));
    EXPECT_TRUE(schlecht.PointsAccumPlayer[1].empty());
    YAML::Node leer;
    // An empty table adds no keys at all, not even empty lists.
    PunkteTabelle().writeYaml(leer);
    EXPECT_EQ(leer.size(), 0u);
}
