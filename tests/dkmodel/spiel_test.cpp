// The deal's rules: trick winners, legality, announcements, Hochzeit, Schweine, special points.
#include "TestTisch.h"
#include "model/SimpleChat.h"
#include <algorithm>
#include <memory>

using namespace model;
using namespace dktest;

namespace {

// One planned card. The seat decides both whose hand the card is dealt into and who plays it
// later, so a single plan yields matching hands and tricks.
struct Gespielt {
    Farbe f;
    Wert w;
    int seat;
};

// A deal without a match, for the card-strength questions.
struct LoseKarten {
    // Owns the cards through pointers, so the raw pointers handed out by neu stay valid while the
    // vector grows. They must not be used after this object is gone, which is why it is declared
    // next to the trick or hand that refers to it.
    std::vector<std::unique_ptr<Karte>> karten;
    Karte* neu(Farbe f, Wert w) {
        karten.push_back(std::make_unique<Karte>(f, w));
        return karten.back().get();
    }
};

} // namespace

// Each row sets its rules, builds a trick from loose cards and asks for the winning card. Without
// a match the cards belong to no seat, so the result is checked by position in the trick and not
// by player.
TEST(Stichgewinner, DulleKarlchenAndEqualCards) {
    struct Fall {
        const char* name;
        int spielart;
        bool mitDullen, zweiteDulle, umkehren, karlchen, verschoben;
        int stichNummer;
        std::vector<std::pair<Farbe, Wert>> stich;
        int gewinnerIndex;  // position in the trick
    };
    // Pairs of rows differ in one input to pin down one rule. With the reversal on, the second
    // Herz-Zehn loses in trick 12 (index 0) but wins in trick 11 (index 1). With shifted Dullen in
    // a Kreuz solo, Karo-Zehn takes the Dulle's place and wins at index 1, while Herz-Zehn becomes
    // a plain card that loses to Herz-Ass at index 2.
    const std::vector<Fall> faelle = {
        {"first Dulle keeps", Normalspiel, true, false, false, false, false, 3, {{Herz, Zehn}, {Herz, Zehn}, {Kreuz, Dame}, {Herz, Ass}}, 0},
        {"second Dulle wins", Normalspiel, true, true, false, false, false, 3, {{Herz, Zehn}, {Kreuz, Dame}, {Herz, Zehn}, {Herz, Ass}}, 2},
        {"reversal in last trick", Normalspiel, true, true, true, false, false, 12, {{Herz, Zehn}, {Herz, Zehn}, {Kreuz, Dame}, {Pik, Ass}}, 0},
        {"reversal only last trick", Normalspiel, true, true, true, false, false, 11, {{Herz, Zehn}, {Herz, Zehn}, {Kreuz, Dame}, {Pik, Ass}}, 1},
        {"no Dullen: Herz-Zehn plain", Normalspiel, false, false, false, false, false, 2, {{Herz, Zehn}, {Herz, Ass}, {Herz, Neun}, {Herz, Koenig}}, 1},
        {"second Karlchen in last trick", Normalspiel, true, false, false, true, false, 12, {{Kreuz, Bube}, {Kreuz, Bube}, {Pik, Neun}, {Pik, Ass}}, 1},
        {"Karlchen rule only last trick", Normalspiel, true, false, false, true, false, 5, {{Kreuz, Bube}, {Kreuz, Bube}, {Pik, Neun}, {Pik, Ass}}, 0},
        {"stronger trump beats Karlchen", Normalspiel, true, false, false, true, false, 12, {{Kreuz, Bube}, {Kreuz, Bube}, {Karo, Dame}, {Pik, Ass}}, 2},
        {"Karo-Neun trumps Pik", Normalspiel, true, false, false, false, false, 4, {{Pik, Ass}, {Karo, Neun}, {Pik, Zehn}, {Pik, Koenig}}, 1},
        {"equal trumps: first wins", Normalspiel, true, false, false, false, false, 4, {{Kreuz, Dame}, {Kreuz, Dame}, {Karo, Ass}, {Karo, Neun}}, 0},
        {"equal plain cards: first wins", Normalspiel, true, false, false, false, false, 4, {{Pik, Ass}, {Pik, Ass}, {Pik, Zehn}, {Herz, Ass}}, 0},
        {"Fleischloser: led suit only", Fleischloser, true, false, false, false, false, 4, {{Pik, Koenig}, {Kreuz, Dame}, {Pik, Ass}, {Pik, Neun}}, 2},
        {"shifted Dulle in Kreuz solo", KreuzSolo, true, false, false, false, true, 4, {{Kreuz, Dame}, {Karo, Zehn}, {Kreuz, Ass}, {Pik, Ass}}, 1},
        {"Herz-Zehn plain in Kreuz solo", KreuzSolo, true, false, false, false, true, 4, {{Herz, Koenig}, {Herz, Zehn}, {Herz, Ass}, {Herz, Neun}}, 2},
        {"one card", Normalspiel, true, false, false, false, false, 1, {{Pik, Neun}}, 0},
    };
    for (const auto& f : faelle) {
        // Every row starts from the standard profile before its switches are written, so that a
        // rule set by one row does not reach the next.
        standardProfil();
        RegelOptionen& r = standardRegeln();
        r.SpielMitDullen = f.mitDullen;
        r.ZweiteStichtDieErsteDulle = f.zweiteDulle;
        r.ZweiteStichtDieErsteDulleUmkehrenImLetztenStich = f.umkehren;
        r.ZweitesKarlchenStichtErstes = f.karlchen;
        r.DullenBeiFarbsoloVerschieben = f.verschoben;
        // No match is needed here: the contract's game type, the rules and the trick number passed
        // in are enough to rank the cards.
        Spiel spiel(nullptr);
        spiel.vertrag.spielart = f.spielart;
        LoseKarten lose;
        Stich st;
        for (auto [fa, we] : f.stich) st.karten.push_back(lose.neu(fa, we));
        Player* w = nullptr;
        Karte* k = nullptr;
        spiel.getStichGewinner(st, w, k, f.stichNummer);
        // Compares card pointers, not suit and rank. Two equal cards in one trick could not be
        // told apart otherwise, and which of the two wins is the point of many rows.
        EXPECT_EQ(k, st.karten[f.gewinnerIndex]) << f.name;
    }
    Spiel leer(nullptr);
    Stich st;
    // The pointers start with a value that is not null, so the checks below prove that an empty
    // trick makes the function write null to both. They are only compared, never dereferenced.
    Player* w = reinterpret_cast<Player*>(1);
    Karte* k = reinterpret_cast<Karte*>(1);
    leer.getStichGewinner(st, w, k, 1);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(k, nullptr);
    standardProfil();
}

TEST(Legalitaet, FollowSuitOrTrump) {
    standardProfil();
    struct Fall {
        const char* name;
        std::pair<Farbe, Wert> led;
        std::vector<std::pair<Farbe, Wert>> hand;
        std::pair<Farbe, Wert> karte;
        bool erlaubt;
    };
    const std::vector<Fall> faelle = {
        {"follow the led suit", {Pik, Koenig}, {{Pik, Ass}, {Herz, Neun}, {Kreuz, Dame}}, {Pik, Ass}, true},
        {"other suit refused", {Pik, Koenig}, {{Pik, Ass}, {Herz, Neun}, {Kreuz, Dame}}, {Herz, Neun}, false},
        {"trump refused while suit held", {Pik, Koenig}, {{Pik, Ass}, {Herz, Neun}, {Kreuz, Dame}}, {Kreuz, Dame}, false},
        {"void in suit: trump allowed", {Pik, Koenig}, {{Herz, Neun}, {Kreuz, Dame}}, {Kreuz, Dame}, true},
        {"trump led demands trump", {Karo, Neun}, {{Pik, Ass}, {Kreuz, Dame}}, {Pik, Ass}, false},
        {"trump led, no trump: free", {Karo, Neun}, {{Pik, Ass}, {Herz, Neun}}, {Herz, Neun}, true},
        {"Dulle led is trump", {Herz, Zehn}, {{Herz, Neun}, {Karo, Koenig}}, {Herz, Neun}, false},
        {"Herz led, Dulle is no Herz", {Herz, Ass}, {{Herz, Zehn}, {Pik, Ass}}, {Pik, Ass}, true},
    };
    for (const auto& f : faelle) {
        Spiel spiel(nullptr);
        spiel.vertrag.spielart = Normalspiel;
        LoseKarten lose;
        std::vector<Karte*> hand;
        Karte* gesucht = nullptr;
        for (auto [fa, we] : f.hand) {
            hand.push_back(lose.neu(fa, we));
            // The card under test has to be the very object in the hand, not a second card with
            // the same face. The assertion after the loop catches a row whose card is missing from
            // its own hand.
            if (fa == f.karte.first && we == f.karte.second) gesucht = hand.back();
        }
        ASSERT_NE(gesucht, nullptr) << f.name;
        KarteSortierer s;
        // The legality check gets the hand through the sorter, so the sorter has to be filled
        // before it is asked. It sorts for the same game type as the contract, because Herz-Zehn
        // counts as trump here and not as Herz: with Herz led, a hand of Herz-Zehn and Pik-Ass may
        // play the Pik.
        s.sortiere(hand, Normalspiel, true, false, nullptr, nullptr, nullptr, nullptr);
        Stich st;
        st.karten.push_back(lose.neu(f.led.first, f.led.second));
        EXPECT_EQ(spiel.isKarteErlaubt(gesucht, s, &st), f.erlaubt) << f.name;
        // A null trick means the seat leads, and then each card is allowed, including those the
        // row refuses as a follow.
        EXPECT_TRUE(spiel.isKarteErlaubt(gesucht, s, nullptr)) << "leading: " << f.name;
    }
}

namespace {
// moves cards of the seat's hand to the deck until it holds n
void handAuf(Tisch& t, int seat, int n) {
    // The deadlines depend on how many cards a seat still holds, so shrinking the hand stands in
    // for playing tricks. It does not matter which cards go. A hand that already holds n cards or
    // fewer is left alone.
    KartenStapel* h = t.partie->getStapel(seat);
    while (static_cast<int>(h->size()) > n) t.partie->moveKarte(h->getKarte(0), t.partie->getStapel(22));
}
} // namespace

TEST(Ansagen, ReKontraAndAbsageDeadlines) {
    standardProfil();
    struct Fall {
        const char* name;
        int seat;
        int handGroesse;
        bool kontraVorher;  // seat 2 announced Kontra first at 12 cards
        int art;            // 2 Re, 1 Kontra, or -level for an Absage
        bool erlaubt;
    };
    // Re is possible down to 11 cards. An earlier Kontra extends that by one card, so 10 is then
    // allowed and 9 is not. An Absage without a previous Re needs the Re to be possible as well,
    // which is why Keine 90 works with 11 cards and fails with 10.
    const std::vector<Fall> faelle = {
        {"Re with 12", 0, 12, false, 2, true},
        {"Re with 11", 0, 11, false, 2, true},
        {"Re with 10", 0, 10, false, 2, false},
        {"Re with 10 after Kontra", 0, 10, true, 2, true},
        {"Re with 9 after Kontra", 0, 9, true, 2, false},
        {"Re player cannot say Kontra", 0, 12, false, 1, false},
        {"Kontra player cannot say Re", 2, 12, false, 2, false},
        {"Keine 90 with 11 includes Re", 0, 11, false, -1, true},
        {"Keine 90 with 10 needs Re too", 0, 10, false, -1, false},
        {"Keine 60 with 12", 0, 12, false, -2, true},
        {"Keine 60 with 11: Re still possible", 0, 11, false, -2, true},
        {"Schwarz with 12", 0, 12, false, -4, true},
    };
    for (const auto& f : faelle) {
        Tisch t;
        t.geben({});
        t.starte(Normalspiel, {0, 1}, {2, 3});
        // Kontra must be announced before the hand is cut down, while seat 2 still holds its full
        // 12 cards. Only the tested seat loses cards afterwards.
        if (f.kontraVorher) t.partie->getPlayer(2)->announceReKontra(1);
        handAuf(t, f.seat, f.handGroesse);
        Player* p = t.partie->getPlayer(f.seat);
        // The sign of the code picks the question: 2 asks for the announcement Re, while -2 is
        // turned back into level 2 and asked as an Absage.
        const bool ergebnis = f.art > 0 ? p->canAnsagen(f.art) : p->canAbsagen(-f.art);
        EXPECT_EQ(ergebnis, f.erlaubt) << f.name;
    }
}

TEST(Ansagen, AbsageBringsAnnouncementAndIsNotRepeated) {
    standardProfil();
    Tisch t;
    t.geben({});
    t.starte(Normalspiel, {0, 1}, {2, 3});
    Player* p = t.partie->getPlayer(0);
    std::vector<std::string> chat;
    // The connection is declared after the chat list and so is released before it, which keeps the
    // handler from writing to a list that no longer exists.
    boost::signals2::scoped_connection c =
        t.partie->getGameEventSignal().connect([&](const GameEvent* ev) {
            // The signal carries events of different types, so the cast keeps only the text
            // messages. A cast to an unrelated type yields null and the event is skipped.
            if (auto* m = dynamic_cast<const TextMessageGameEvent*>(ev)) chat.push_back(m->getText());
        });
    // No Re was announced before, so this one call has to record both the announcement 2 and the
    // Absage level 2. The chat count below shows that both come out as a single message.
    p->announceAbsage(2);
    EXPECT_EQ(t.spiel()->reAnsage, 2);
    EXPECT_EQ(t.spiel()->reAbsage, 2);
    EXPECT_EQ(p->partei, 2);
    EXPECT_EQ(p->absage, 2);
    // Indexed by Absage level; the entry holds the number of cards the seat had when it spoke,
    // here the full hand of 12.
    EXPECT_EQ(t.spiel()->reAbsageKarten[2], 12);
    EXPECT_EQ(chat.size(), 1u);
    EXPECT_FALSE(p->canAbsagen(2));  // same level twice
    EXPECT_FALSE(p->canAbsagen(1));  // below the party's level
    EXPECT_TRUE(p->canAbsagen(3));
    EXPECT_FALSE(p->canAnsagen(2));  // already announced himself
    EXPECT_TRUE(t.partie->getPlayer(1)->canAnsagen(2));  // his partner may still
}

TEST(Ansagen, NoneWhileHochzeitUnclarified) {
    standardProfil();
    Tisch t;
    t.geben({{{Kreuz, Dame}, {Kreuz, Dame}}});
    t.starte(Hochzeit, {0}, {1, 2, 3}, true);
    for (int seat = 0; seat < 4; ++seat) {
        Player* p = t.partie->getPlayer(seat);
        // Each seat is asked for the announcement of its own party, 2 for seat 0 and 1 for the
        // others. The refusal can then only come from the open Hochzeit and not from naming the
        // wrong party.
        EXPECT_FALSE(p->canAnsagen(seat == 0 ? 2 : 1));
        EXPECT_FALSE(p->canAbsagen(1));
    }
    // The rule is changed in the middle of the deal and the same question is asked again. The new
    // answer shows that this rule alone blocked the announcement and that it is looked up at the
    // time of the call.
    standardRegeln().AnAbsagenVerschiebungBisKlaerungstichBeiHochzeit = 0;
    EXPECT_TRUE(t.partie->getPlayer(0)->canAnsagen(2));
    standardProfil();
}

namespace {
// plans tricks: each entry lists the four cards with their seats; the hands are made from the plan
void spieleStiche(Tisch& t, const std::vector<std::vector<Gespielt>>& stiche, std::vector<Player*>* gewinner) {
    // Cards are played in list order, so the first entry of each trick is the lead. The trick must
    // be closed before the next one starts; closing it also returns the winner, which is collected
    // only if the caller passes a list.
    for (const auto& st : stiche) {
        for (const auto& g : st) t.spiele(g.f, g.w, g.seat);
        Player* w = t.stichAbschliessen();
        if (gewinner) gewinner->push_back(w);
    }
}
std::vector<std::vector<std::pair<Farbe, Wert>>> haendeAus(const std::vector<std::vector<Gespielt>>& stiche,
                                                           std::vector<std::vector<std::pair<Farbe, Wert>>> extra = {}) {
    // Makes sure there is a hand for each of the four seats even if the caller gave fewer, since
    // the loop indexes by seat. The caller's cards stay in front: with two Kreuz-Damen given for
    // seat 0, its planned cards are added behind them.
    extra.resize(4);
    for (const auto& st : stiche)
        for (const auto& g : st) extra[g.seat].push_back({g.f, g.w});
    return extra;
}
// a plain trick the seat wins with the Ass of the suit
std::vector<Gespielt> gewinntMitAss(Farbe f, int seat) {
    std::vector<Gespielt> st;
    // Three fillers for the three seats without the Ass. The pack holds only two Neunen of a suit,
    // so the third seat gets the Koenig. For seat 2 and Pik the trick is Neun, Neun, Ass, Koenig,
    // and the Ass wins because everyone follows suit.
    Wert andere[3] = {Neun, Neun, Koenig};
    int j = 0;
    for (int s = 0; s < 4; ++s) st.push_back({f, s == seat ? Ass : andere[j++], s});
    return st;
}
} // namespace

TEST(Hochzeit, ClarificationByTrickWinners) {
    struct Fall {
        const char* name;
        std::vector<int> gewinner;  // seat winning trick 1, 2, 3
        bool karoSoloErlaubt;
        int spielart;
        int partner;  // -1 none
        int klaerungsStich;
    };
    // The first trick won by a seat other than 0 names the partner and the clarifying trick. If
    // seat 0 wins the first three, there is no partner and the game turns into a solo in trick 3.
    const std::vector<Fall> faelle = {
        {"partner in trick 2", {0, 2}, true, Normalspiel, 2, 2},
        {"partner in trick 1", {3}, true, Normalspiel, 3, 1},
        {"no partner: Karo solo", {0, 0, 0}, true, KaroSolo, -1, 3},
        {"no partner: pure Karo solo", {0, 0, 0}, false, ReinesKaroSolo, -1, 3},
    };
    // One suit per trick, because a trick uses up both Neunen of its suit and a repeat could not
    // be dealt. Karo is left out since it is trump in a Hochzeit.
    const Farbe farben[3] = {Kreuz, Pik, Herz};
    for (const auto& f : faelle) {
        standardProfil();
        // Switches off the solo family of types 5 to 8, which turns the pure family on in
        // exchange. That leaves ReinesKaroSolo as the game to fall back on.
        if (!f.karoSoloErlaubt) standardRegeln().setSoloGruppe(5, false);
        Tisch t;
        std::vector<std::vector<Gespielt>> stiche;
        for (std::size_t i = 0; i < f.gewinner.size(); ++i) stiche.push_back(gewinntMitAss(farben[i], f.gewinner[i]));
        t.geben(haendeAus(stiche, {{{Kreuz, Dame}, {Kreuz, Dame}}}));
        t.starte(Hochzeit, {0}, {1, 2, 3}, true);
        int geaendert = 0;
        // Connected after the start, so only changes during the tricks are counted. Exactly one is
        // expected, even in the rows that need three tricks.
        boost::signals2::scoped_connection c = t.spiel()->parteienGeaendert.connect([&] { ++geaendert; });
        spieleStiche(t, stiche, nullptr);
        const SpielVertrag& v = t.spiel()->getVertrag();
        EXPECT_EQ(v.spielart, f.spielart) << f.name;
        EXPECT_EQ(t.spiel()->klaerungsStich, f.klaerungsStich) << f.name;
        EXPECT_TRUE(v.parteienBekannt) << f.name;
        EXPECT_EQ(geaendert, 1) << f.name;
        for (int seat = 0; seat < 4; ++seat) {
            // A partner of -1 matches no seat, so in the solo rows seat 0 alone is Re and the
            // other three are Kontra.
            const bool re = seat == 0 || seat == f.partner;
            EXPECT_EQ(t.spiel()->isRePartei(t.partie->getPlayer(seat)), re) << f.name << " seat " << seat;
            EXPECT_EQ(v.isKontra(t.partie->getPlayer(seat)), !re) << f.name << " seat " << seat;
        }
    }
    standardProfil();
}

TEST(Schweine, AnnouncedAtPlayOrAtReservations) {
    struct Fall {
        const char* name;
        bool beimAusspielen, beide;
        int wahl;
        int schweineNachErstemAss, schweineNachZweitemAss;  // how many cards rank 24
    };
    // The last two numbers are the count of Schweine after each Karo-Ass is played. With choice 2
    // at the reservations the first Ass stays an ordinary trump (0) and the second one counts (1).
    // When announced at play, the Asses rise one by one (1, then 2), whereas at the reservations
    // both rise together (2, 2).
    const std::vector<Fall> faelle = {
        {"at reservations, both at once", false, true, 3, 2, 2},
        {"at reservations, the second one", false, false, 2, 0, 1},
        {"at reservations, the first one", false, false, 1, 1, 1},
        {"when played, both possible", true, true, 3, 1, 2},
    };
    for (const auto& f : faelle) {
        standardProfil();
        RegelOptionen& r = standardRegeln();
        r.Schweinchen = 1;
        r.SchweineAnsagenBeimAuspielenOderVorbehaltNennen = f.beimAusspielen;
        r.BeideKaroAesserSindSchweine = f.beide;
        Tisch t;
        t.geben({{}, {{Karo, Ass}, {Karo, Ass}}});
        t.starte(Normalspiel, {2, 3}, {0, 1});
        // The pick-up step has to come after the start and before the assertion, which relies on
        // the seat's two Karo-Asses having been noticed by then.
        t.partie->kartenAufgenommen();
        Player* p = t.partie->getPlayer(1);
        ASSERT_TRUE(p->hatSchweine) << f.name;
        p->schweineWahl = f.wahl;
        // The two rules take different paths: at the reservations the owner is set once before any
        // card is played, otherwise each Ass is reported after it has been moved out of the hand.
        if (!f.beimAusspielen) t.spiel()->setSchweineOwner(p);
        // Counts over all cards of the match, wherever they lie, so an Ass that was already played
        // is still included.
        auto zaehle = [&] {
            int n = 0;
            for (Karte* k : t.partie->getAlleKarten())
                if (t.spiel()->getKartenStaerke(k) == 24) ++n;
            return n;
        };
        Karte* erstes = t.karte(Karo, Ass, 0);
        Karte* zweites = t.karte(Karo, Ass, 1);
        t.partie->moveKarte(erstes, t.partie->getStapel(20));
        if (f.beimAusspielen) t.spiel()->setSchweinBeimAusspielen(p, erstes);
        EXPECT_EQ(zaehle(), f.schweineNachErstemAss) << f.name;
        t.partie->moveKarte(zweites, t.partie->getStapel(20));
        if (f.beimAusspielen) t.spiel()->setSchweinBeimAusspielen(p, zweites);
        EXPECT_EQ(zaehle(), f.schweineNachZweitemAss) << f.name;
        // a Schwein beats the Dulle
        EXPECT_GT(std::max(t.spiel()->getKartenStaerke(erstes), t.spiel()->getKartenStaerke(zweites)),
                  t.spiel()->getKartenStaerke(t.karte(Herz, Zehn)));
    }
    standardProfil();
}

TEST(Schweine, SuperschweineOnlyWhenNoKaroNeunCameFirst) {
    // Both runs use the same deal and differ only in whether a Karo-Neun is played before the
    // first Schwein.
    for (bool neunZuerst : {false, true}) {
        standardProfil();
        RegelOptionen& r = standardRegeln();
        r.Schweinchen = 1;
        r.SuperSchweine = 1;
        Tisch t;
        t.geben({{}, {{Karo, Ass}, {Karo, Ass}}, {{Karo, Neun}, {Karo, Neun}}});
        t.starte(Normalspiel, {2, 3}, {0, 1});
        t.partie->kartenAufgenommen();
        ASSERT_TRUE(t.partie->getPlayer(2)->hatSuperschweine);
        if (neunZuerst) {
            t.spiele(Karo, Neun, 2);
            // The check runs after the Neun was played and before any Schwein. That order is what
            // rules out Superschweine for the rest of the deal.
            t.spiel()->checkSuperschweine();
            EXPECT_FALSE(t.spiel()->superschweineMoeglich);
        }
        Karte* ass = nullptr;
        for (Karte* k : t.partie->getStapel(1)->getKarten())
            if (k->farbe == Karo && k->wert == Ass) ass = k;
        t.partie->moveKarte(ass, t.partie->getStapel(20));
        t.spiel()->setSchweinBeimAusspielen(t.partie->getPlayer(1), ass);
        t.spiel()->checkSuperschweine();
        EXPECT_TRUE(t.spiel()->schweinGespielt);
        // The first card only gives the pointer a valid start; the loop then finds a Karo-Neun.
        // One is still in the hand even in the run where the other was played first.
        Karte* neun = t.partie->getStapel(2)->getKarten()[0];
        for (Karte* k : t.partie->getStapel(2)->getKarten())
            if (k->farbe == Karo && k->wert == Neun) neun = k;
        // A Superschwein ranks 25, one above the 24 of a Schwein. In the other run the Neun keeps
        // its ordinary strength of 1 and no owner is recorded.
        EXPECT_EQ(t.spiel()->getKartenStaerke(neun), neunZuerst ? 1 : 25);
        EXPECT_EQ(t.spiel()->superschweineBesitzer, neunZuerst ? nullptr : t.partie->getPlayer(2));
    }
    standardProfil();
}

TEST(Sonderpunkte, FuchsKarlchenDoppelkopf) {
    struct Fall {
        const char* name;
        int spielart;
        bool letzterStich;
        std::vector<Gespielt> stich;
        // An art of -1 matches no counter, so such a row expects zero everywhere. Party 0 is Re
        // and 1 is Kontra.
        int art, partei, wert;  // expected counter; all other counters 0
        int sonderpunkt4 = 0;   // SonderpunkteFuer[4]
    };
    // Re: seats 0 and 1; Kontra: seats 2 and 3
    const std::vector<Fall> faelle = {
        {"Doppelkopf 42", Normalspiel, false, {{Pik, Ass, 0}, {Pik, Ass, 2}, {Pik, Zehn, 1}, {Pik, Zehn, 3}}, 1, 0, 1},
        {"Doppelkopf exactly 40", Normalspiel, false, {{Pik, Zehn, 2}, {Pik, Zehn, 0}, {Kreuz, Zehn, 1}, {Kreuz, Zehn, 3}}, 1, 1, 1},
        {"Fuchs caught", Normalspiel, false, {{Karo, Ass, 2}, {Kreuz, Dame, 0}, {Karo, Neun, 3}, {Karo, Koenig, 1}}, 6, 0, 1},
        {"own Fuchs is no catch", Normalspiel, false, {{Karo, Ass, 1}, {Kreuz, Dame, 0}, {Karo, Neun, 3}, {Karo, Koenig, 2}}, -1, 0, 0},
        {"Karlchen in the last trick", Normalspiel, true, {{Pik, Neun, 2}, {Kreuz, Bube, 0}, {Pik, Koenig, 3}, {Pik, Neun, 1}}, 2, 0, 1},
        {"Karlchen early counts nothing", Normalspiel, false, {{Pik, Neun, 2}, {Kreuz, Bube, 0}, {Pik, Koenig, 3}, {Pik, Neun, 1}}, -1, 0, 0},
        {"Karlchen caught", Normalspiel, true, {{Kreuz, Bube, 2}, {Kreuz, Dame, 0}, {Pik, Neun, 3}, {Pik, Neun, 1}}, 4, 0, 1, 1},
        {"no special points in a solo", KaroSolo, false, {{Pik, Ass, 0}, {Pik, Ass, 2}, {Pik, Zehn, 1}, {Pik, Zehn, 3}}, -1, 0, 0},
    };
    for (const auto& f : faelle) {
        standardProfil();
        standardRegeln().SonderpunkteFuer[4] = f.sonderpunkt4;
        Tisch t;
        t.geben(haendeAus({f.stich}));
        if (f.spielart == Normalspiel) t.starte(Normalspiel, {0, 1}, {2, 3});
        else t.starte(f.spielart, {0}, {1, 2, 3});
        // Eleven placeholder tricks without cards make the planned trick number twelve and
        // therefore the last one, without playing a whole deal.
        if (f.letzterStich)
            for (int i = 0; i < 11; ++i) t.spiel()->getStiche().push_back(Stich{{nullptr, nullptr, nullptr, nullptr}});
        spieleStiche(t, {f.stich}, nullptr);
        for (int art = 0; art <= 10; ++art)
            for (int partei = 0; partei < 2; ++partei) {
                // All 22 counters are checked, 11 kinds for two parties, so a point booked for the
                // wrong party or under a second kind fails as well.
                const int soll = (art == f.art && partei == f.partei) ? f.wert : 0;
                EXPECT_EQ(t.spiel()->getSonderpunkte(art, partei == 0), soll) << f.name << " kind " << art;
            }
    }
    standardProfil();
}

TEST(Ansagen, AnswerToAnAbsageOfTheOtherParty) {
    standardProfil();
    standardRegeln().AbsagenErwiderungen = 1;
    Tisch t;
    t.geben({});
    t.starte(Normalspiel, {0, 1}, {2, 3});
    Player* re = t.partie->getPlayer(0);
    re->announceReKontra(2);
    // Kontra speaks with 11 cards, the last moment at which its Absage of level 1 is accepted. Re
    // announced before that with a full hand.
    handAuf(t, 2, 11);
    t.partie->getPlayer(2)->announceAbsage(1);  // Kontra and Keine 90 with 11 cards
    ASSERT_EQ(t.spiel()->kontraAbsage, 1);
    EXPECT_EQ(t.spiel()->kontraAbsageKarten[1], 11);
    bool erwiderung = false;
    handAuf(t, 0, 10);
    // Re has announced already, so a normal announcement would be refused. The yes can only come
    // from the right to answer, and the flag tells the caller so.
    EXPECT_TRUE(t.spiel()->canAnsage(re, 2, erwiderung, false));
    EXPECT_TRUE(erwiderung);
    // The same call that announced Re the first time now records the answer, and after that the
    // right to answer is used up.
    re->announceReKontra(2);
    EXPECT_TRUE(t.spiel()->isReErwidert(1));
    EXPECT_FALSE(t.spiel()->canAnsage(re, 2, erwiderung, false));  // answered once only
    EXPECT_EQ(re->partei, 2);
    standardProfil();
}
