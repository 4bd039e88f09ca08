// Cards, naming styles, stacks, sorting and classification.
#include <gtest/gtest.h>

#include "SkatTestTisch.h"

using namespace model;

namespace {

// Holds the 32 cards of one test in alle, in the order of creation, while the deck and other
// stacks pass the same pointers around.
struct KartenDeck {
    KartenDeck()
    {
        deck.createDeck();
        alle = deck.copyKarten();
    }
    ~KartenDeck()
    {
        // Deleting through alle also reaches cards that a test left outside the deck. The deck may
        // still hold these pointers, so vergessen() is called on it before its own destructor
        // runs.
        for (Karte* k : alle)
            delete k;
        deck.vergessen();
    }
    // The id doubles as the position in alle, so a card is found wherever it lies at the moment.
    // Suit and value must be in range, as operator[] checks nothing.
    Karte* operator()(int farbe, int wert) { return alle[static_cast<size_t>(kartenIdVon(farbe, wert))]; }
    KartenStapel deck{22};
    std::vector<Karte*> alle;
};

std::vector<int> ids(const KartenStapel& s)
{
    std::vector<int> v;
    for (const Karte* k : s.getKarten())
        v.push_back(k->id);
    return v;
}

} // namespace

TEST(SkatKarten, IdsPunkteUndRaenge)
{
    KartenDeck d;
    // An id is four times the value's position plus the suit: Kreuz Bube is 3 * 4 + 3 = 15, Kreuz
    // Ass 7 * 4 + 3 = 31.
    EXPECT_EQ(d(Karo, Sieben)->id, 0);
    EXPECT_EQ(d(Kreuz, Bube)->id, 15);
    EXPECT_EQ(d(Kreuz, Ass)->id, 31);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(d.deck.getKarte(i)->id, i);
        EXPECT_EQ(d.deck.getKarte(i)->index, i);
        EXPECT_GE(Kartengewicht(*d.deck.getKarte(i)), 1);
        EXPECT_LE(Kartengewicht(*d.deck.getKarte(i)), 11);
    }
    // A suit adds up to 2 + 3 + 4 + 10 + 11 = 30 points, so four suits make 120.
    EXPECT_EQ(kartenAugen(d.deck.getKarten()), 120);
    EXPECT_EQ(kartenAugen({d(Karo, Bube), d(Herz, Bube), d(Pik, Bube), d(Kreuz, Bube)}), 8);

    // the ten: above Koenig in suit and trump order, between nine and Bube in Null
    Karte* zehn = d(Herz, Zehn);
    EXPECT_GT(zehn->wert, d(Herz, Koenig)->wert);
    EXPECT_GT(zehn->trumpfRang(), d(Herz, Koenig)->trumpfRang());
    EXPECT_LT(zehn->trumpfRang(), d(Herz, Ass)->trumpfRang());
    EXPECT_GT(zehn->nullRang(), d(Herz, Neun)->nullRang());
    EXPECT_LT(zehn->nullRang(), d(Herz, Bube)->nullRang());
    // jacks above all, Kreuz highest
    EXPECT_EQ(d(Karo, Bube)->trumpfRang(), 7);
    EXPECT_EQ(d(Kreuz, Bube)->trumpfRang(), 10);
    // The ace's 6 lies directly below the lowest jack's 7, so plain cards and jacks share no trump
    // rank.
    EXPECT_EQ(d(Kreuz, Ass)->trumpfRang(), 6);
    // Ranks end at 10, so 11 and -1 lie just outside on either side. Both weigh 0, which no real
    // card does: the loop above demands at least 1.
    EXPECT_EQ(gewichtVonRang(11), 0);
    EXPECT_EQ(gewichtVonRang(-1), 0);
}

TEST(SkatKarten, NamenInJedemStil)
{
    skattest::ProfilUmgebung umgebung;
    KartenBezeichner namen;
    struct Fall {
        int stil;
        int farbe;
        int wert;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {0, Kreuz, Bube, "Kreuz Bube"},   {1, Kreuz, Bube, "Eichel Unter"}, {1, Herz, Ass, "Rot Ass"},
        {6, Pik, Dame, "Spades Queen"},   {2, Pik, Koenig, "Grün König"},   {3, Karo, Zehn, "Orange 10"},
        {4, Kreuz, Sieben, "Treff 7"},    {5, Kreuz, Dame, "Eckern Ober"},  {6, Karo, Ass, "Diamonds Ace"},
        {99, Herz, Koenig, "Hearts King"}, // held within the styles
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(namen.getFarbName(f.farbe, f.stil) + " " + namen.getWertName(f.wert, f.stil), f.erwartet)
            << "style " << f.stil;
    }
    // the card's own name follows the current profile (default style 1)
    Karte herzAss(Herz, Ass);
    EXPECT_EQ(herzAss.getBezeichnung(), "Rot Ass");
    // The same card object changes its name without being touched, so the name must be looked up
    // on the call and not kept from construction.
    umgebung.profil().kartenOptionen.KartenBezeichnerIndex = 6;
    EXPECT_EQ(herzAss.getBezeichnung(), "Hearts Ace");
}

TEST(SkatKarten, StapelOperationen)
{
    KartenDeck d;
    KartenStapel hand(0);
    // One counter per signal, so that a change that should stay silent can be told from one that
    // should be reported.
    int changed = 0, added = 0, removed = 0;
    hand.changed.connect([&] { ++changed; });
    hand.added.connect([&](Karte*) { ++added; });
    hand.removed.connect([&](Karte*) { ++removed; });

    Karte* a = d(Herz, Ass);
    Karte* b = d(Pik, Sieben);
    // A card points back to a single stack, so it has to leave the deck before the hand takes it.
    d.deck.removeKarte(a);
    d.deck.removeKarte(b);
    // a card between two stacks belongs to none
    EXPECT_EQ(a->stapel, nullptr);
    // inserting into an empty hand, or past its end, appends: no card gets lost
    hand.insertKarte(0, a);
    EXPECT_EQ(ids(hand), (std::vector<int>{a->id}));
    hand.insertKarte(1, b);
    EXPECT_EQ(ids(hand), (std::vector<int>{a->id, b->id}));
    // 7 lies past the end and -1 before the start; both must put the card last, not first.
    for (int index : {7, -1}) {
        hand.removeKarte(b);
        EXPECT_EQ(b->stapel, nullptr);
        hand.insertKarte(index, b);
        EXPECT_EQ(ids(hand), (std::vector<int>{a->id, b->id})) << index;
        EXPECT_EQ(b->stapel, &hand);
    }
    hand.removeKarte(b);
    // With a card already present, index 0 really means the front, and the card behind it moves up
    // to index 1.
    hand.insertKarte(0, b);
    EXPECT_EQ(ids(hand), (std::vector<int>{b->id, a->id}));
    EXPECT_EQ(a->index, 1);
    EXPECT_EQ(b->stapel, &hand);
    // The sum covers all three signals, so removing a card the hand does not hold may raise none
    // of them.
    const int vorher = changed + added + removed;
    hand.removeKarte(d(Karo, Ass)); // not in the stack
    EXPECT_EQ(changed + added + removed, vorher);
    const int removedBefore = removed;
    // Takes out b, the front card: its index becomes -1, a closes the gap at 0 and removed fires
    // once.
    hand.removeKarteAt(0);
    EXPECT_EQ(b->index, -1);
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(removed, removedBefore + 1);
    EXPECT_EQ(hand.getKarte(5), nullptr);
    // The hand is declared after d and destroyed first. Emptying it here leaves no card pointing
    // at a stack that is gone.
    hand.removeKarte(a);
    d.deck.addKarte(a);
    d.deck.addKarte(b);
}

TEST(SkatKarten, SortierungJeSpielart)
{
    KartenDeck d;
    KartenStapel hand(0);
    for (auto [f, w] : {std::pair{Herz, Bube}, {Karo, Ass}, {Herz, Zehn}, {Kreuz, Sieben}}) {
        Karte* k = d(f, w);
        d.deck.removeKarte(k);
        hand.addKarte(k);
    }
    const int herzBube = d(Herz, Bube)->id, karoAss = d(Karo, Ass)->id, herzZehn = d(Herz, Zehn)->id,
              kreuzSieben = d(Kreuz, Sieben)->id;
    struct Fall {
        int spielart;
        std::vector<int> erwartet;
    };
    // Plain suits stand in the order Kreuz, Herz, Karo. The Herz game pulls its suit to the front
    // behind the jack, Null files the jack in its suit before the ten, and without a game type the
    // order is that of Grand.
    const Fall faelle[] = {
        {SpielartHerz, {herzBube, herzZehn, kreuzSieben, karoAss}},
        {SpielartNull, {kreuzSieben, herzBube, herzZehn, karoAss}},
        {SpielartGrand, {herzBube, kreuzSieben, herzZehn, karoAss}},
        {kKeineSpielart, {herzBube, kreuzSieben, herzZehn, karoAss}},
    };
    for (const Fall& f : faelle) {
        hand.sortForSpielart(f.spielart);
        EXPECT_EQ(ids(hand), f.erwartet) << "game type " << f.spielart;
        for (int i = 0; i < hand.size(); ++i)
            EXPECT_EQ(hand.getKarte(i)->index, i);
    }
    // a classification for a suit game never files a jack under its suit
    KarteSortierer s;
    s.classify({d(Pik, Bube), d(Herz, Ass)}, false);
    EXPECT_TRUE(s.farben[Pik].empty());
    EXPECT_EQ(s.buben.size(), 1u);
    // a given classification without the jacks in their suits cannot lose them in Null
    KarteSortierer grand;
    // With false the Herz Bube is filed among the jacks alone, which is the wrong shape for Null,
    // where it belongs to Herz.
    grand.classify(hand.getKarten(), false);
    hand.sortForSpielart(SpielartNull, &grand);
    EXPECT_EQ(hand.size(), 4);
    // Loops over a copy, because removeKarte changes the hand's own list during the loop.
    for (Karte* k : hand.copyKarten()) {
        hand.removeKarte(k);
        d.deck.addKarte(k);
    }
}

TEST(SkatKarten, MischungTextUndAnwendung)
{
    std::srand(3);
    KartenMischung m;
    const std::string text = m.toText();
    ASSERT_EQ(text.size(), 32u);
    KartenMischung zurueck;
    ASSERT_TRUE(zurueck.fromText(text));
    EXPECT_EQ(zurueck, m);

    KartenDeck d;
    m.applyTo(d.deck);
    ASSERT_EQ(d.deck.size(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(d.deck.getKarte(i)->id, m.getIds()[static_cast<size_t>(i)]);

    // only 32 distinct base-32 digits are taken
    KartenMischung unveraendert = m;
    // In order: too short, one digit repeated, a W beyond the last digit V, and lower-case
    // letters. The last three have the right length of 32, so length alone cannot decide.
    for (const std::string& schlecht :
         {std::string("0123"), std::string(32, '0'), std::string("0123456789ABCDEFGHIJKLMNOPQRSTUW"),
          std::string("0123456789abcdefghijklmnopqrstuv")}) {
        EXPECT_FALSE(unveraendert.fromText(schlecht)) << schlecht;
        // A failed read must leave the old shuffle whole, not half overwritten.
        EXPECT_EQ(unveraendert, m);
    }
}
