// Cards, stacks, classification, trump order, names and recorded shuffles.
#include "TestTisch.h"
#include "model/KartenNamen.h"
#include "model/Spielart.h"
#include <algorithm>
#include <set>
#include <yaml-cpp/yaml.h>

using namespace model;
using namespace dktest;

namespace {

// Writes the three signals of one stack into a single list, so a test can compare which signals
// came and in which order. The slots capture this, so the log has to stay where it was built.
struct SignalLog {
    explicit SignalLog(KartenStapel& s) {
        c1 = s.changed.connect([this] { log.push_back("changed"); });
        c2 = s.added.connect([this](Karte*) { log.push_back("added"); });
        c3 = s.removed.connect([this](Karte*) { log.push_back("removed"); });
    }
    std::vector<std::string> log;
    // Declared after log on purpose: members are destroyed in reverse order, so the slots are
    // disconnected before the list they write to goes away.
    boost::signals2::scoped_connection c1, c2, c3;
};

} // namespace

// Follows three cards through two stacks. After each move the card's own stapel and stapelIndex
// must agree with the place the stack gives it, and a refused move must send no signal at all.
TEST(KartenStapel, MovesKeepInvariantsAndSignalOrder) {
    standardProfil();
    Karte a(Herz, Zehn), b(Kreuz, Dame), c(Karo, Neun);
    KartenStapel s1(0), s2(1);
    SignalLog l1(s1), l2(s2);

    s1.removeKarte(&a);  // empty stack: nothing
    EXPECT_TRUE(l1.log.empty());
    s1.addKarte(&a);
    s1.addKarte(&b);
    EXPECT_EQ(l1.log, (std::vector<std::string>{"changed", "added", "changed", "added"}));
    // A card lies in at most one stack, so it has to be removed from s1 before s2 accepts it. The
    // refusal is silent.
    s2.addKarte(&a);  // still lies in s1
    EXPECT_TRUE(s2.empty());
    s2.removeKarte(&a);  // not held by s2
    EXPECT_TRUE(l2.log.empty());

    // Inserting at the front shifts the others: a goes from 0 to 1 and b from 1 to 2. Taking a out
    // again below closes the gap, which brings b back to 1.
    s1.insertKarte(0, &c);
    EXPECT_EQ(s1.getKarte(0), &c);
    EXPECT_EQ(a.stapelIndex, 1);
    EXPECT_EQ(b.stapelIndex, 2);
    s1.removeKarte(&a);
    EXPECT_EQ(a.stapel, nullptr);
    EXPECT_EQ(a.stapelIndex, -1);
    EXPECT_EQ(b.stapelIndex, 1);
    l2.log.clear();
    s2.insertKarte(5, &a);  // index beyond the count appends
    EXPECT_EQ(l2.log, (std::vector<std::string>{"changed", "added"}));
    EXPECT_EQ(s2.getKarte(0), &a);
    EXPECT_EQ(s2.getKarte(1), nullptr);
}

// Builds the deck under both rule settings. The 240 points hold for 48 and for 40 cards because
// the nines are worth nothing.
TEST(KartenStapel, DeckWithAndWithoutNines) {
    for (bool ohne : {false, true}) {
        standardProfil();
        standardRegeln().SpielOhneNeunen = ohne;
        KartenStapel deck(22);
        deck.createDeck();
        // A copy of the list, because the clean-up loop below takes cards out of the deck while it
        // walks over them.
        auto karten = deck.getKarten();
        ASSERT_EQ(karten.size(), ohne ? 40u : 48u);
        int punkte = 0;
        std::set<int> ids;
        for (std::size_t i = 0; i < karten.size(); ++i) {
            EXPECT_EQ(karten[i]->laufNummer, static_cast<int>(i));
            // The two copies of a face lie 24 ids apart, so the remainder names the face. Ids 0 to
            // 3 and 24 to 27 both give wert 0, the nines, with farbe 0 to 3.
            EXPECT_EQ(karten[i]->kartenId % 24, karten[i]->wert * 4 + karten[i]->farbe);
            EXPECT_FALSE(karten[i]->aufgedeckt);
            ids.insert(karten[i]->kartenId);
            punkte += karten[i]->getPunkte();
        }
        EXPECT_EQ(punkte, 240);
        if (ohne)
            for (int nine : {0, 1, 2, 3, 24, 25, 26, 27}) EXPECT_EQ(ids.count(nine), 0u);
        EXPECT_EQ(KartenStapel::getKartenAnzahlImSpiel(), ohne ? 40 : 48);
        for (Karte* k : karten) {
            deck.removeKarte(k);
            delete k;
        }
    }
    // The nines switch is kept outside this test, so the profile is set up again for the tests
    // that follow.
    standardProfil();
}

TEST(KartenStapel, SortedNormalHandAndTrumpLessHand) {
    standardProfil();
    KartenStapel deck(22);
    deck.createDeck();
    auto alle = deck.getKarten();
    // one copy of each face
    KartenStapel hand(0);
    // Ids below 24 are the first copies. The hand gets 24 different faces and the deck keeps the
    // 24 second copies, one of which is used further down.
    for (Karte* k : alle)
        if (k->kartenId < 24) {
            deck.removeKarte(k);
            hand.addKarte(k);
        }
    hand.sortKarten();
    // Trumps come first: Herz Zehn, the Damen, the Buben, then the remaining Karo cards. The plain
    // suits follow as Kreuz, Pik and Herz, each as Ass, Zehn, Koenig, Neun. Herz has three cards
    // there because its Zehn already stands at the front: 1 + 4 + 4 + 4 + 4 + 4 + 3 = 24.
    std::vector<std::pair<int, int>> erwartet = {
        {Herz, Zehn}, {Kreuz, Dame}, {Pik, Dame}, {Herz, Dame}, {Karo, Dame}, {Kreuz, Bube}, {Pik, Bube},
        {Herz, Bube}, {Karo, Bube}, {Karo, Ass}, {Karo, Zehn}, {Karo, Koenig}, {Karo, Neun}, {Kreuz, Ass},
        {Kreuz, Zehn}, {Kreuz, Koenig}, {Kreuz, Neun}, {Pik, Ass}, {Pik, Zehn}, {Pik, Koenig}, {Pik, Neun},
        {Herz, Ass}, {Herz, Koenig}, {Herz, Neun}};
    ASSERT_EQ(hand.size(), erwartet.size());
    for (std::size_t i = 0; i < erwartet.size(); ++i) {
        EXPECT_EQ(hand.getKarte(i)->farbe, erwartet[i].first) << i;
        EXPECT_EQ(hand.getKarte(i)->wert, erwartet[i].second) << i;
        EXPECT_EQ(hand.getKarte(i)->stapelIndex, static_cast<int>(i));
    }
    // both copies of a card stay together
    Karte* zweite = deck.getKarten()[0];  // a copy-1 card
    deck.removeKarte(zweite);
    hand.addKarte(zweite);
    hand.sortKarten();
    auto karten = hand.getKarten();
    auto pos = std::find(karten.begin(), karten.end(), zweite) - karten.begin();
    // A missing neighbour at either end becomes null, so the check also works when the second copy
    // was sorted to the first or last place. The order within the pair is left open, so a match on
    // one side is enough.
    Karte* nachbar1 = pos > 0 ? karten[pos - 1] : nullptr;
    Karte* nachbar2 = pos + 1 < static_cast<long>(karten.size()) ? karten[pos + 1] : nullptr;
    EXPECT_TRUE((nachbar1 && nachbar1->istGleich(*zweite)) || (nachbar2 && nachbar2->istGleich(*zweite)));

    // no trump at all: Kreuz, Pik, Herz blocks only
    KartenStapel plain(1);
    // Walks over an explicit copy because the hand shrinks inside the loop. The filter leaves four
    // Kreuz, four Pik and three Herz cards, plus the added second copy if that is a plain card.
    for (Karte* k : std::vector<Karte*>(hand.getKarten()))
        if (k->farbe != Karo && k->wert != Dame && k->wert != Bube && !(k->farbe == Herz && k->wert == Zehn)) {
            hand.removeKarte(k);
            plain.addKarte(k);
        }
    plain.sortKarten();
    // Starts above the highest block number, 3, so the first card passes. The numbers may then
    // stay equal or fall: 3, 3, 2, 1 is accepted, 2 followed by 3 is not.
    int vorher = 4;
    for (Karte* k : plain.getKarten()) {
        int rang = k->farbe == Kreuz ? 3 : k->farbe == Pik ? 2 : 1;
        EXPECT_LE(rang, vorher);
        vorher = rang;
    }
    for (auto* st : {&deck, &hand, &plain})
        for (Karte* k : st->getKarten()) st->removeKarte(k);
    for (Karte* k : alle) delete k;
}

TEST(KartenStapel, ShuffleSmallStacksUnchanged) {
    Karte a(Herz, Zehn);
    KartenStapel leer(0), eine(1);
    eine.addKarte(&a);
    // Connected after the card was added, so the list holds nothing but what shuffle sends.
    SignalLog l(eine);
    leer.shuffle();
    eine.shuffle();
    EXPECT_EQ(eine.getKarte(0), &a);
    EXPECT_TRUE(l.log.empty());
    eine.removeKarte(&a);
}

// The rank rows to check the table against: game type, variant, expected non-zero ranks.
TEST(Trumpfrang, CheckRowsPerGameType) {
    // The rank table is a global that has to be filled before it is read.
    fillTrumpfRangTabelle();
    struct Fall {
        int spielart;
        int variante;
        std::vector<std::tuple<int, int, int>> raenge;  // farbe, wert, rang; all others 0
    };
    const std::vector<std::tuple<int, int, int>> damenBuben = {
        {Kreuz, Dame, 14}, {Pik, Dame, 13}, {Herz, Dame, 12}, {Karo, Dame, 11},
        {Kreuz, Bube, 10}, {Pik, Bube, 9},  {Herz, Bube, 8},  {Karo, Bube, 7}};
    // Takes the list by value, so each row gets its own copy with the eight Damen and Buben
    // appended.
    auto mit = [&](std::vector<std::tuple<int, int, int>> extra) {
        extra.insert(extra.end(), damenBuben.begin(), damenBuben.end());
        return extra;
    };
    // The variant decides which Zehn gets rank 23. In HerzSolo variant 2 it is the Herz Zehn, so
    // no card has rank 5. In variant 3 it is the Pik Zehn, and the Herz Zehn drops back to 5
    // between Ass and Koenig. Normalspiel variants 0 and 1 have no card at 23.
    const std::vector<Fall> faelle = {
        {Normalspiel, 2, mit({{Herz, Zehn, 23}, {Karo, Ass, 6}, {Karo, Zehn, 5}, {Karo, Koenig, 4}, {Karo, Neun, 1}})},
        {Normalspiel, 0, mit({{Karo, Ass, 6}, {Karo, Zehn, 5}, {Karo, Koenig, 4}, {Karo, Neun, 1}})},
        {Normalspiel, 1, mit({{Karo, Ass, 6}, {Karo, Zehn, 5}, {Karo, Koenig, 4}, {Karo, Neun, 1}})},
        {HerzSolo, 2, mit({{Herz, Zehn, 23}, {Herz, Ass, 6}, {Herz, Koenig, 4}, {Herz, Neun, 1}})},
        {HerzSolo, 3, mit({{Pik, Zehn, 23}, {Herz, Ass, 6}, {Herz, Zehn, 5}, {Herz, Koenig, 4}, {Herz, Neun, 1}})},
        {KreuzSolo, 3, mit({{Karo, Zehn, 23}, {Kreuz, Ass, 6}, {Kreuz, Zehn, 5}, {Kreuz, Koenig, 4}, {Kreuz, Neun, 1}})},
        {Koehler, 2, mit({{Kreuz, Koenig, 18}, {Pik, Koenig, 17}, {Herz, Koenig, 16}, {Karo, Koenig, 15}})},
        {ReinesPikSolo, 3,
         {{Pik, Ass, 6}, {Pik, Zehn, 5}, {Pik, Koenig, 4}, {Pik, Dame, 3}, {Pik, Bube, 2}, {Pik, Neun, 1}}},
        {ZehnenSolo, 2, {{Kreuz, Zehn, 22}, {Pik, Zehn, 21}, {Herz, Zehn, 20}, {Karo, Zehn, 19}}},
        {Fleischloser, 2, {}},
    };
    for (const auto& f : faelle)
        for (int farbe = 0; farbe < 4; ++farbe)
            for (int wert = 0; wert < 6; ++wert) {
                // A card not listed in the row must have rank 0, so a stray trump fails as well.
                // For Fleischloser with its empty list this covers all 24 faces.
                int soll = 0;
                for (auto [ff, ww, r] : f.raenge)
                    if (ff == farbe && ww == wert) soll = r;
                EXPECT_EQ(TrumpfRangTabelle[f.spielart][farbe][wert][f.variante], soll)
                    << "type " << f.spielart << " variant " << f.variante << " card " << farbe << "/" << wert;
            }
}

TEST(Trumpfrang, DulleTestAndSchweinePointers) {
    struct Fall {
        int spielart;
        bool D, S;
        int dulleFarbe;  // -1 none
    };
    // With S set, the Dulle moves to another suit in the Herz, Pik and Kreuz solos, while KaroSolo
    // keeps the Herz Zehn. Without D there is none, and neither DamenSolo nor the unknown type 99
    // has one.
    for (const Fall& f : std::vector<Fall>{{Normalspiel, true, false, Herz},
                                           {KaroSolo, true, true, Herz},
                                           {HerzSolo, true, true, Pik},
                                           {PikSolo, true, true, Kreuz},
                                           {KreuzSolo, true, true, Karo},
                                           {KreuzSolo, true, false, Herz},
                                           {Normalspiel, false, false, -1},
                                           {DamenSolo, true, true, -1},
                                           {99, true, false, -1}})
        for (int farbe = 0; farbe < 4; ++farbe) {
            Karte z(static_cast<Farbe>(farbe), Zehn);
            EXPECT_EQ(z.isDulle(f.D, f.S, f.spielart), farbe == f.dulleFarbe) << f.spielart << " " << farbe;
        }
    Karte ass(Karo, Ass), neun(Karo, Neun), dulle(Herz, Zehn);
    // A card handed in through the matching pointer is lifted above the Dulle: the Karo Ass gets
    // 24 instead of its table rank 6, the Karo Neun 25 instead of 1. The Herz Zehn matches none of
    // the pointers and stays at 23.
    EXPECT_EQ(ass.getTrumpfRang(Normalspiel, true, false, &ass, nullptr, nullptr, nullptr), 24);
    EXPECT_EQ(neun.getTrumpfRang(Normalspiel, true, false, &ass, nullptr, nullptr, &neun), 25);
    EXPECT_EQ(dulle.getTrumpfRang(Normalspiel, true, false, &ass, nullptr, &neun, nullptr), 23);
}

TEST(Trumpfrang, CompactTableForTheSearch) {
    SpielKartenTabelle t(Normalspiel, false, true, false);
    EXPECT_EQ(t.kartenAnzahl, 48);
    // Thirteen trump faces, each held twice: one Herz Zehn, four Damen, four Buben and four Karo
    // cards.
    EXPECT_EQ(__builtin_popcountll(t.trumpfMaske), 26);
    uint64_t alle = t.trumpfMaske;
    // Each suit mask may only add bits that are not taken yet, and together with the trumps they
    // must fill all 48. So each card belongs to exactly one group.
    for (uint64_t m : t.farbMaske) {
        EXPECT_EQ(alle & m, 0u);
        alle |= m;
    }
    EXPECT_EQ(alle, (1ULL << 48) - 1);
    SpielKartenTabelle kopie(t);
    for (int b = 0; b < 48; ++b) {
        ASSERT_NE(kopie.slotNachBit[b], nullptr);
        EXPECT_EQ(kopie.slotNachBit[b]->bitNummer, b);
        // slotNachBit holds pointers into the table's own slots array. A plain member-wise copy
        // would still point into the source table, so the range check is made against the copy.
        EXPECT_TRUE(kopie.slotNachBit[b] >= kopie.slots && kopie.slotNachBit[b] < kopie.slots + 48);
        EXPECT_EQ(kopie.bitVon(1ULL << b), b);
    }
    // trump bits rise with the rank: the highest bit is a Dulle
    EXPECT_EQ(kopie.slotNachBit[47]->trumpfRang, 23);
    SpielKartenTabelle ohne(Normalspiel, true, true, false);
    EXPECT_EQ(ohne.kartenAnzahl, 40);
    EXPECT_EQ(ohne.slots[0].slotNummer, 255);
}

TEST(KartenNamen, WordsAndClampedIndex) {
    KartenNamen n;
    EXPECT_EQ(n.getWertName(Bube, true, 1), "Unter");
    EXPECT_EQ(n.getWertName(Koenig, false, 0), "König");
    EXPECT_EQ(n.getWertName(Ass, true, 1), "Aces");
    EXPECT_EQ(n.getFarbName(Kreuz, 2), "Clubs");
    EXPECT_EQ(n.getWertName(Zehn, false, 7), "Ten");  // out of range: clamped
    EXPECT_EQ(n.getFarbName(Herz, -3), "Herz");
    // An unknown suit number is not clamped like the last argument but gives an empty text.
    EXPECT_EQ(n.getFarbName(9, 0), "");
}

TEST(KartenMischung, CodeRoundTripAndTolerantReading) {
    standardProfil();
    EXPECT_EQ(kartenIdZuZeichen(47), "l");
    EXPECT_EQ(kartenIdZuZeichen(10), "A");
    EXPECT_EQ(kartenIdZuZeichen(48), "");
    EXPECT_EQ(zeichenZuKartenId('m'), -1);
    // One character stands for one id: 0 to 9, then A to Z for 10 to 35, then a to l for 36 to 47.
    // Id 48 and the letter m lie just past the end.
    for (int id = 0; id < 48; ++id) EXPECT_EQ(zeichenZuKartenId(kartenIdZuZeichen(id)[0]), id);

    // A new KartenMischung draws its order from std::rand, so the seed makes the run repeatable.
    std::srand(7);
    KartenMischung m;
    YAML::Node node;
    m.writeYaml(node);
    ASSERT_EQ(node["MischungArray"].as<std::string>().size(), 48u);
    KartenMischung gelesen;
    // Dumping and loading again sends the code through real YAML text rather than handing over the
    // node in memory.
    gelesen.readYaml(YAML::Load(YAML::Dump(node)));
    EXPECT_EQ(gelesen.getKartenIds(), m.getKartenIds());

    // short, repeated and foreign characters: completed in increasing id order
    KartenMischung kurz;
    // l gives 47, the question mark is skipped, the second l is a repeat and skipped, then 5 gives
    // 5 and A gives 10. The other 45 ids are filled in behind these three.
    kurz.readYaml(YAML::Load("MischungArray: \"l?l5A\""));
    auto ids = kurz.getKartenIds();
    ASSERT_EQ(ids.size(), 48u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 3), (std::vector<int>{47, 5, 10}));
    EXPECT_TRUE(std::is_sorted(ids.begin() + 3, ids.end()));
    // missing key or a map value leaves the list unchanged
    KartenMischung unveraendert = kurz;
    unveraendert.readYaml(YAML::Load("MischungArray: {a: 1}"));
    EXPECT_EQ(unveraendert, kurz);

    standardRegeln().SpielOhneNeunen = 1;
    KartenMischung ohne;
    // The text names all 48 cards. With the nines switched off, 0 to 3 and O to R, which are ids
    // 24 to 27, are dropped and 40 remain.
    ohne.readYaml(YAML::Load("MischungArray: \"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijkl\""));
    EXPECT_EQ(ohne.getKartenIds().size(), 40u);
    for (int id : ohne.getKartenIds()) EXPECT_FALSE(id % 24 < 4);
    standardProfil();
}

TEST(KartenMischung, ApplyPutsTheStackInRecordedOrder) {
    standardProfil();
    KartenStapel deck(22);
    deck.createDeck();
    auto alle = deck.getKarten();
    std::srand(99);
    KartenMischung m;
    m.applyTo(deck);
    ASSERT_EQ(deck.size(), 48u);
    for (std::size_t i = 0; i < 48; ++i) EXPECT_EQ(deck.getKarte(i)->kartenId, m.getKartenIds()[i]);
    // Goes through the list saved before the reordering, so emptying the deck does not disturb the
    // loop.
    for (Karte* k : alle) {
        deck.removeKarte(k);
        delete k;
    }
}

// A seed must deal what it dealt before (a resumed match draws on after the
// loaded shuffles): the codes and the next draw were taken from the stack
// that built and shuffled real cards.
TEST(KartenMischung, ASeedShufflesAsTheCardStackDid) {
    struct Fall {
        bool ohneNeunen;
        unsigned seed;
        const char* code;
        int naechsterZug;
    };
    // The codes and next draws belong to one std::rand sequence. The C++ standard does not fix
    // that sequence, so a C library with another generator gives other values.
    const Fall faelle[] = {
        {false, 1, "cQBkEjO0H26G78Lhi4D3UR1SbT9aePZ5XVfCdgKIFMNAWJYl", 1139901474},
        {false, 4711, "9XRCKQ4LDNHIg2V0hSbMcWejaJ5FYdEk61AT837PfiOZUBlG", 92795198},
        {true, 1, "jbEIZd5NMCGLBVe9K6UHJDT4XcAFhSgkl8f7aiYW", 1186452551},
        {true, 4711, "BTASDk9VacHIX6GbEWNMf7glJ5dKU8C4ehLYijFZ", 387632216},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.seed) + (f.ohneNeunen ? " without nines" : " with nines"));
        standardProfil();
        standardRegeln().SpielOhneNeunen = f.ohneNeunen;
        std::srand(f.seed);
        const KartenMischung m;
        EXPECT_EQ(m.getCode(), f.code);
        // An equal next draw shows that the shuffle took the same number of random values, not
        // just that it ended in the same order.
        EXPECT_EQ(std::rand(), f.naechsterZug);

        // Seeds again and does the same with real cards. The deck has to end in the order of the
        // code and leave the generator at the same point, so both ways of shuffling stay
        // interchangeable.
        std::srand(f.seed);
        KartenStapel deck(1);
        deck.createDeck();
        deck.shuffle();
        std::string gemischt;
        for (Karte* k : deck.getKarten())
            gemischt += kartenIdZuZeichen(k->kartenId);
        EXPECT_EQ(gemischt, f.code);
        EXPECT_EQ(std::rand(), f.naechsterZug);
        for (Karte* k : deck.getKarten()) {
            deck.removeKarte(k);
            delete k;
        }
    }
    standardProfil();
}
