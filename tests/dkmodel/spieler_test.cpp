// Seat rules, the human seat's question protocol, state timing and match bookkeeping.
#include "TestTisch.h"

using namespace model;
using namespace dktest;

namespace {
// Replaces one seat's hand with exactly the listed cards. They are fetched from wherever they lie
// after the deal, so other hands may end up with fewer cards.
void handAus(Tisch& t, int seat, const std::vector<std::pair<Farbe, Wert>>& karten) {
    t.geben({});
    KartenStapel* h = t.partie->getStapel(seat);
    for (Karte* k : h->getKarten()) t.partie->moveKarte(k, t.partie->getStapel(22));
    for (auto [f, w] : karten) {
        Karte* k = t.karte(f, w, 0);
        // Each card exists twice. If copy 0 is already in this hand, an earlier entry of the list
        // has taken it and copy 1 is used. A card may therefore be listed twice, but not three
        // times.
        if (k->stapel == h) k = t.karte(f, w, 1);
        t.partie->moveKarte(k, h);
    }
}
} // namespace

TEST(Spieler, MayEinmischenByTheFirstCriterionSet) {
    struct Fall {
        const char* name;
        std::vector<int> kriterien;
        std::vector<std::pair<Farbe, Wert>> hand;
        bool erwartet;
    };
    // Only the first criterion set is looked at. In the second row seven full cards would satisfy
    // criterion 2, but criterion 0 is set too and finds no nines, so the answer is no. In the last
    // row the main switch is on as in all rows, yet without a criterion even five nines do not
    // help.
    const std::vector<Fall> faelle = {
        {"five nines", {0, 2}, {{Karo, Neun}, {Karo, Neun}, {Herz, Neun}, {Pik, Neun}, {Kreuz, Neun}}, true},
        {"criterion 0 alone decides", {0, 2}, {{Pik, Ass}, {Pik, Ass}, {Herz, Ass}, {Herz, Ass}, {Kreuz, Ass}, {Kreuz, Ass}, {Pik, Zehn}}, false},
        {"four nines of two suits", {1}, {{Karo, Neun}, {Karo, Neun}, {Herz, Neun}, {Herz, Neun}}, false},
        {"four nines of four suits", {1}, {{Karo, Neun}, {Herz, Neun}, {Pik, Neun}, {Kreuz, Neun}}, true},
        {"six full cards with criterion 3", {3}, {{Pik, Ass}, {Pik, Ass}, {Herz, Ass}, {Herz, Ass}, {Kreuz, Ass}, {Kreuz, Zehn}}, true},
        {"six full cards need seven with 2", {2}, {{Pik, Ass}, {Pik, Ass}, {Herz, Ass}, {Herz, Ass}, {Kreuz, Ass}, {Kreuz, Zehn}}, false},
        {"nothing above Karo-Bube", {4}, {{Karo, Bube}, {Karo, Ass}, {Pik, Neun}}, true},
        {"a Dame is above Karo-Bube", {4}, {{Karo, Dame}, {Karo, Ass}, {Pik, Neun}}, false},
        {"a Bube is above Karo-Ass", {5}, {{Karo, Bube}, {Karo, Ass}, {Pik, Neun}}, false},
        {"nothing above Karo-Ass", {5}, {{Karo, Zehn}, {Karo, Ass}, {Pik, Neun}}, true},
        {"switch off", {}, {{Karo, Neun}, {Karo, Neun}, {Herz, Neun}, {Pik, Neun}, {Kreuz, Neun}}, false},
    };
    for (const auto& f : faelle) {
        standardProfil();
        RegelOptionen& r = standardRegeln();
        r.Einmischen = 1;
        for (int k : f.kriterien) r.EinmischenKriterium[k] = 1;
        Tisch t;
        handAus(t, 0, f.hand);
        EXPECT_EQ(t.partie->getPlayer(0)->mayEinmischen(), f.erwartet) << f.name;
    }
    standardProfil();
}

TEST(Spieler, ReservationAnswersAndSolos) {
    standardProfil();
    Tisch t;
    Player* p0 = t.partie->getPlayer(0);
    EXPECT_FALSE(p0->isVorbehaltAntwortErlaubt(0));
    EXPECT_TRUE(p0->isVorbehaltAntwortErlaubt(1));
    // Seat 0 has played its compulsory solo while the others still owe theirs, so answer 2 stays
    // refused. It is allowed once all four have played.
    t.partie->setPflichtSoloGespielt(0, true);
    EXPECT_FALSE(p0->isVorbehaltAntwortErlaubt(2));
    for (int s : {1, 2, 3}) t.partie->setPflichtSoloGespielt(s, true);
    EXPECT_TRUE(p0->isVorbehaltAntwortErlaubt(2));
    t.partie->setPflichtSoloGespielt(0, false);
    EXPECT_TRUE(p0->isVorbehaltAntwortErlaubt(4));  // only the others count

    int art = 0;
    double wert = 1.0;
    // With the hand forgotten there is nothing to rate. The value starts at 1.0 so that the 0.0
    // below must have been written by the call.
    p0->hand.vergessen();
    p0->evaluateSolos(art, wert, false, 0);
    EXPECT_EQ(wert, 0.0);
    // All eight Damen and four Buben, close to the best hand a DamenSolo can have, so the rating
    // has to come out near its top.
    handAus(t, 0, {{Kreuz, Dame}, {Kreuz, Dame}, {Pik, Dame}, {Pik, Dame}, {Herz, Dame}, {Herz, Dame}, {Karo, Dame},
                   {Karo, Dame}, {Kreuz, Bube}, {Pik, Bube}, {Herz, Bube}, {Karo, Bube}});
    p0->evaluateSolos(art, wert, true, DamenSolo);
    EXPECT_EQ(art, DamenSolo);
    EXPECT_GT(wert, 0.9);
}

TEST(Spieler, VorfuehrungWhenDealsRunShort) {
    standardProfil();
    Tisch t;  // 24 deals
    EXPECT_FALSE(t.partie->isVorfuehrungFaellig());
    EXPECT_EQ(t.partie->getVorfuehrPlayer(), nullptr);
    // Three deals are fewer than the match needs. The count afterwards must equal the one before,
    // so the short list may not shorten the match.
    std::vector<KartenMischung> kurz(3);
    const auto vorher = t.partie->copyKartenMischungen();
    t.partie->setKartenMischungen(kurz);
    EXPECT_EQ(t.partie->copyKartenMischungen().size(), vorher.size());
}

namespace {
// Counts the updates that a tick triggers. With abschalten set, the first update clears active,
// which shows whether tick stops in the middle of its steps.
struct ZaehlState : SpielState {
    using SpielState::SpielState;
    int aufrufe = 0;
    bool abschalten = false;
    void update(double) override {
        ++aufrufe;
        if (abschalten) active = false;
    }
};
} // namespace

TEST(SpielState, TickStepsAndSpeedFactor) {
    standardProfil();
    struct Fall {
        double delay, dt;
        bool abschalten;
        int aufrufe;
        bool faellig;
    };
    // A tick is cut into steps of the delay: 1.0 at 0.25 gives four updates, 0.3 gives one.
    // Switching off in the first update ends the tick after one of the four. With 0.2 at a delay
    // of 0.5 there is still one update, but the state is not yet due. A negative delay is due at
    // once.
    for (const Fall& f : std::vector<Fall>{{0.25, 1.0, false, 4, true},
                                           {0.25, 0.3, false, 1, true},
                                           {-1.0, 0.001, false, 1, true},
                                           {0.25, 1.0, true, 1, true},
                                           {0.5, 0.2, false, 1, false}}) {
        ZaehlState s(nullptr);
        s.active = true;
        s.delay = f.delay;
        s.abschalten = f.abschalten;
        s.tick(f.dt);
        EXPECT_EQ(s.aufrufe, f.aufrufe) << f.delay << " " << f.dt;
        EXPECT_EQ(s.due, f.faellig);
    }
    for (auto [speed, faktor] : std::vector<std::pair<int, double>>{{0, 0.75}, {1, 1.0}, {2, 2.0}, {3, 3.0}, {7, 1.0}}) {
        // The speed is replaced before the state is created, because factor and delay are already
        // fixed when the constructor returns. Speed 2 gives 0.5 / 2.0 = 0.25, and the unknown
        // speed 7 falls back to factor 1.0. The binding is copied into the lambda under a new
        // name, since C++17 does not allow capturing it directly.
        profilZugriff().gameplaySpeed = [s = speed] { return s; };
        ZaehlState s(nullptr);
        EXPECT_DOUBLE_EQ(s.speedFactor, faktor);
        EXPECT_DOUBLE_EQ(s.delay, 0.5 / faktor);
    }
    standardProfil();
    Stich st;
    EXPECT_EQ(st.getAugen(), 0);
    EXPECT_EQ(st.getKarte(0), nullptr);
}

TEST(HumanPlayer, QuestionsAskedOnlyWhenTheyMatter) {
    standardProfil();
    Tisch t({1, 0, 0, 0});
    auto* h = dynamic_cast<HumanPlayer*>(t.partie->getPlayer(0));
    handAus(t, 0, {{Kreuz, Dame}, {Pik, Ass}});
    int gefragt = 0;
    // All question signals feed one counter, so the totals below also catch a question of the
    // wrong kind.
    for (auto& sig : h->frageSignal) sig.connect([&](HumanPlayer&) { ++gefragt; });
    h->beginVorbehaltPhase();
    // The flag means that the game has to wait for the human. It starts as true, so the false
    // below shows that the call cleared it.
    bool w = true;
    int declined = 0;
    h->answerHochzeitAbfrage(w, declined, 1.0);  // one Kreuz-Dame: no question
    EXPECT_FALSE(w);
    EXPECT_EQ(declined, 1);
    w = true;
    declined = 0;
    h->answerLustsoloAbfrage(w, declined, 1.0);  // compulsory solo still owed: no question
    EXPECT_FALSE(w);
    EXPECT_EQ(declined, 1);
    EXPECT_EQ(gefragt, 0);

    // forced seat that chose its game type: the announcement completes at once
    h->chooseSpielart(w);
    EXPECT_TRUE(w);
    EXPECT_EQ(gefragt, 1);
    EXPECT_EQ(h->spielart, 4);
    // An answer takes two steps: the chosen value is stored, then the question is marked as
    // answered. Only after the mark does the next call stop waiting, and it does not ask again.
    h->spielart = PikSolo;
    h->setAnswered(HumanPlayer::SpielartWahlFrage);
    h->chooseSpielart(w);
    EXPECT_FALSE(w);
    h->announceSpielart(w, 1.0);
    EXPECT_FALSE(w);
    EXPECT_EQ(h->spielart, PikSolo);
    EXPECT_EQ(gefragt, 1);

    // Pflichtsolo question: asked once, then answered yes
    h->answerPflichtsoloAbfrage(w, declined, 1.0);
    EXPECT_TRUE(w);
    // The game calls this repeatedly while it waits. The second call still reports waiting but
    // must not raise the question again, so the total stays at 2.
    h->answerPflichtsoloAbfrage(w, declined, 1.0);
    EXPECT_TRUE(w);
    EXPECT_EQ(gefragt, 2);
    h->setPflichtsoloAntwort(false);
    h->answerPflichtsoloAbfrage(w, declined, 1.0);
    EXPECT_FALSE(w);
    // The counter was left at 1 by the Lustsolo question, so the 0 here was written during the
    // Pflichtsolo calls.
    EXPECT_EQ(declined, 0);
    // a card offered outside trick play is ignored
    h->chooseKarte(h->hand.getKarte(0));
    EXPECT_EQ(h->gewaehlteKarte, nullptr);
    // the re-deal confirmation is not asked of the seat that threw in
    h->vorbehaltArt = 4;
    h->answerEinmischenAbfrage(w);
    EXPECT_FALSE(w);
    EXPECT_EQ(gefragt, 2);
}
