// The computer seat's decisions: reservations, answers, card heuristics and
// the fallbacks that always end in a legal card of its own hand.
#include "DkaiHelfer.h"

#include "model/Karte.h"

#include <algorithm>
#include <utility>
#include <vector>

using model::Karte;
using model::KIPlayer;
using model::Partie;

namespace {

using Bild = std::pair<model::Farbe, model::Wert>;

// Moves cards of the given faces from the deck into the seat's hand.
void gibHand(Partie& p, model::Player& s, const std::vector<Bild>& bilder) {
    // A face listed twice yields both copies, because the first has left the deck by then. A face
    // no longer in the deck is skipped silently, so a caller that needs a full hand has to check
    // its size.
    for (const Bild& b : bilder) {
        for (Karte* k : p.getStapel(22)->getKarten()) {
            if (k->getFarbe() == b.first && k->getWert() == b.second) {
                // The move takes the card out of the stack being walked, so the loop is left at
                // once.
                p.moveKarte(k, &s.getHand());
                break;
            }
        }
    }
}

// Searches all cards of the match wherever they lie and moves none. It returns the first copy each
// time, so asking twice for one face gives the same pointer.
Karte* finde(Partie& p, model::Farbe f, model::Wert w) {
    for (Karte* k : p.getAlleKarten())
        if (k->getFarbe() == f && k->getWert() == w) return k;
    return nullptr;
}

class KISpielerTest : public dkai::ProfilFixture {};

}  // namespace

// Without a deal no card is legal: the draws are bounded and the scan ends with none.
TEST_F(KISpielerTest, RandomLegalCardEndsWithoutALegalCard) {
    // The cards are declared before the seat whose hand will refer to them, so they outlive it.
    Karte a(model::Pik, model::Ass), b(model::Herz, model::Neun), c(model::Kreuz, model::Dame);
    KIPlayer ki(1, nullptr, true, nullptr, "KI");
    EXPECT_EQ(ki.randomLegalCard(), nullptr);
    // A single card is returned although nothing is legal without a deal; legality only matters
    // from the second card on.
    ki.getHand().addKarte(&a);
    EXPECT_EQ(ki.randomLegalCard(), &a);  // the only card
    ki.getHand().addKarte(&b);
    ki.getHand().addKarte(&c);
    EXPECT_EQ(ki.randomLegalCard(), nullptr);
    EXPECT_EQ(ki.chooseCard({&a, &b, &c}, true), nullptr);
}

TEST_F(KISpielerTest, ChooseCardTakesTheWeakestCardWithMostOrFewestPoints) {
    using namespace model;
    Partie p(nullptr);
    // Set by hand so that trumps and strengths are those of a normal game without running the
    // reservations.
    p.getSpiel()->vertrag.spielart = Normalspiel;
    auto* ki = dynamic_cast<KIPlayer*>(p.getPlayer(1));
    ASSERT_NE(ki, nullptr);
    struct Fall {
        std::vector<Bild> karten;
        bool mostPoints;
        int erwartet;  // index into karten, -1 for none
    };
    // In the last row the Zehn scores 1.11 and the Neun 1.0, so index 1 is expected. A -1 stands
    // for a null answer, which leaves the choice to the caller.
    const Fall faelle[] = {
        {{{Pik, Zehn}, {Pik, Neun}}, true, -1},                   // equal strength: the search decides
        {{{Pik, Neun}, {Karo, Neun}}, false, -1},                 // no points at all
        {{{Kreuz, Dame}, {Karo, Koenig}, {Karo, Neun}}, false, 2},  // lowest trump without points
        {{{Karo, Neun}, {Karo, Zehn}, {Karo, Ass}}, true, 1},       // (1-a)+b: Zehn 0.2+0.91 beats Neun 1.0
    };
    for (const Fall& f : faelle) {
        std::vector<Karte*> karten;
        // The cards stay in the deck; chooseCard judges the list it is given, not the seat's hand.
        for (const Bild& b : f.karten) karten.push_back(finde(p, b.first, b.second));
        Karte* k = ki->chooseCard(karten, f.mostPoints);
        EXPECT_EQ(k, f.erwartet < 0 ? nullptr : karten[size_t(f.erwartet)]) << "case of " << karten.size() << " cards";
    }
}

TEST_F(KISpielerTest, AnswersFollowTheSeatsOwnReservation) {
    using namespace model;
    enum Frage { P, L, H };
    struct Fall {
        Frage frage;
        int spielart, vorbehaltArt;
        bool pflichtGespielt, beideKreuzDamen;
        int declined;
    };
    // Each question has one row that is accepted (0) and two that are declined (1). The compulsory
    // solo is accepted only while still unplayed, the voluntary one only after it, and the
    // Hochzeit only with both Kreuz-Damen in hand.
    const Fall faelle[] = {
        {P, Hochzeit, 3, false, true, 1}, {P, KaroSolo, 1, false, false, 0}, {P, KaroSolo, 1, true, false, 1},
        {L, KaroSolo, 2, true, false, 0}, {L, KaroSolo, 2, false, false, 1}, {L, Normalspiel, 2, true, false, 1},
        {H, Hochzeit, 3, false, true, 0}, {H, Hochzeit, 3, false, false, 1}, {H, KaroSolo, 1, false, true, 1},
    };
    for (const Fall& f : faelle) {
        // A new match per row, so neither the dealt queens nor the played-solo flag carries over.
        Partie p(nullptr);
        auto* ki = dynamic_cast<KIPlayer*>(p.getPlayer(2));
        ASSERT_NE(ki, nullptr);
        if (f.beideKreuzDamen) gibHand(p, *ki, {{Kreuz, Dame}, {Kreuz, Dame}});
        p.setPflichtSoloGespielt(2, f.pflichtGespielt);
        ki->spielart = f.spielart;
        ki->vorbehaltArt = f.vorbehaltArt;
        bool waiting = true;
        // Neither possible answer, so a method that leaves the value untouched fails the
        // comparison.
        int declined = 7;
        if (f.frage == P) ki->answerPflichtsoloAbfrage(waiting, declined, 1.0);
        if (f.frage == L) ki->answerLustsoloAbfrage(waiting, declined, 1.0);
        if (f.frage == H) ki->answerHochzeitAbfrage(waiting, declined, 1.0);
        EXPECT_FALSE(waiting);
        EXPECT_EQ(declined, f.declined) << "question " << f.frage << ", spielart " << f.spielart << ", kind "
                                        << f.vorbehaltArt;
    }
}

// The reservation draws its randomness per deal: over many draws the shares
// come out as the seat's rules say (nine in ten for the silent Hochzeit and
// for throwing in a hand that may be thrown in).
TEST_F(KISpielerTest, ReservationSharesOverManyDraws) {
    using namespace model;
    struct Fall {
        const char* name;
        std::vector<Bild> hand;
        bool einmischen;
        int vorbehaltArt;  // the kind counted (0: none, i.e. gesund)
        // Nine in ten of 200 draws is 180 with a standard deviation of about 4.2, so 165 to 195
        // leaves roughly three and a half deviations on either side.
        int min, max;      // of 200 draws
    };
    // Twelve trumps, with all eight Damen among them.
    const std::vector<Bild> stark = {{Herz, Zehn}, {Herz, Zehn}, {Kreuz, Dame}, {Kreuz, Dame}, {Pik, Dame}, {Pik, Dame},
                                     {Herz, Dame}, {Herz, Dame}, {Karo, Dame}, {Karo, Dame}, {Kreuz, Bube}, {Kreuz, Bube}};
    const std::vector<Bild> schwachMitDamen = {{Kreuz, Dame}, {Kreuz, Dame}, {Pik, Neun},  {Pik, Koenig},
                                               {Herz, Neun},  {Herz, Koenig}, {Kreuz, Neun}, {Kreuz, Koenig},
                                               {Pik, Neun},   {Herz, Neun},   {Kreuz, Neun}, {Pik, Koenig}};
    // Seven nines and no Kreuz-Dame, so the Hochzeit plays no part in this case.
    const std::vector<Bild> neunen = {{Pik, Neun},  {Pik, Neun},  {Herz, Neun},   {Herz, Neun},
                                      {Kreuz, Neun}, {Kreuz, Neun}, {Karo, Neun},  {Pik, Koenig},
                                      {Herz, Koenig}, {Kreuz, Ass}, {Pik, Ass},    {Herz, Bube}};
    const Fall faelle[] = {
        {"strong hand with both Kreuz-Damen stays silent", stark, false, 0, 165, 195},
        {"weak hand with both Kreuz-Damen asks for a Hochzeit", schwachMitDamen, false, 3, 165, 195},
        {"five nines throw the hand in", neunen, true, 4, 165, 195},
    };
    for (const Fall& f : faelle) {
        regeln.setDefaults();
        regeln.Einmischen = f.einmischen;
        regeln.EinmischenKriterium[0] = f.einmischen;
        Partie p(nullptr);
        auto* ki = dynamic_cast<KIPlayer*>(p.getPlayer(3));
        ASSERT_NE(ki, nullptr);
        gibHand(p, *ki, f.hand);
        // Catches a face that gibHand could not find, which would otherwise silently shift the
        // shares.
        ASSERT_EQ(ki->getHand().size(), 12u);
        // Seeded after the match is set up, so the 200 draws start from a fixed point in each
        // case.
        std::srand(321);
        int treffer = 0;
        for (int i = 0; i < 200; ++i) {
            ki->beginVorbehaltPhase();
            EXPECT_TRUE(ki->spielartGewaehlt);
            // The kind only counts when a reservation was made; otherwise the draw is taken as 0,
            // whatever vorbehaltArt holds.
            const int art = ki->vorbehalt == 1 ? ki->vorbehaltArt : 0;
            treffer += art == f.vorbehaltArt ? 1 : 0;
            if (art == 3) EXPECT_EQ(ki->spielart, Hochzeit);
        }
        EXPECT_GE(treffer, f.min) << f.name;
        EXPECT_LE(treffer, f.max) << f.name;
    }
}

namespace {

// A seat whose search answers badly; the seat must still play a legal own card.
class FehlerSitz : public KIPlayer {
public:
    using KIPlayer::KIPlayer;
    // Static because the factory function creates the seats without any access to the test's loop
    // variable.
    static int& modus() {
        static int m = 0;
        return m;
    }
    // The legal cards as they were when the search was asked. They have to be noted then, since
    // the played card has left the hand by the time it is checked.
    std::vector<Karte*> erlaubt;
    bool gesucht = false;

protected:
    Karte* searchCard() override {
        gesucht = true;
        erlaubt = legalCards();
        switch (modus()) {
        case 1:  // another seat's card
            return partie->getPlayer((seat + 1) % 4)->getHand().getKarte(0);
        case 2:  // an own card that may not be played now, else a card on the table
            // When every own card is legal, as for the seat that leads, the loop finds nothing and
            // the answer comes from the table stack instead.
            for (Karte* k : getHand().karteListe())
                if (!isKarteErlaubt(k)) return k;
            return partie->getStapel(20)->getKarte(0);
        default:
            return nullptr;
        }
    }
};

}  // namespace

TEST_F(KISpielerTest, ABadSearchAnswerFallsBackToALegalOwnCard) {
    for (int modus = 0; modus < 3; ++modus) {
        SCOPED_TRACE(testing::Message() << "mode " << modus);
        FehlerSitz::modus() = modus;
        seed = 17 + unsigned(modus);
        Partie::spielerFabrik() = [](int seat, int, Partie* p, bool male, TovEngine::TovSoundManager* sm,
                                     const std::string& name) -> model::Player* {
            return new FehlerSitz(seat, p, male, sm, name);
        };
        Partie p(nullptr);
        int geprueft = 0, deals = 0;
        // Scoped connections disconnect when destroyed. The vector is declared after the match and
        // the counters, so the handlers are gone before anything they refer to.
        std::vector<boost::signals2::scoped_connection> cs;
        for (int s = 0; s < 4; ++s) {
            auto* f = dynamic_cast<FehlerSitz*>(p.getPlayer(s));
            ASSERT_NE(f, nullptr);
            cs.emplace_back(f->karteGespielt.connect([f, &p, &geprueft](model::Player&) {
                // A seat can play without searching; such cards are passed over, because erlaubt
                // would still hold the list of an earlier turn.
                if (!f->gesucht) return;
                f->gesucht = false;
                // The signal comes after the move, so the last card of the current trick is the
                // one just played.
                const Karte* k = p.getSpiel()->getAktuellerStich()->karten.back();
                EXPECT_EQ(k->getBesitzer(), f);
                EXPECT_NE(std::find(f->erlaubt.begin(), f->erlaubt.end(), k), f->erlaubt.end());
                ++geprueft;
            }));
        }
        cs.emplace_back(p.auswertung.connect([&deals](const model::SimpleSpielAuswertung&) { ++deals; }));
        spieleBisEnde(p, 20000, [&] { return deals >= 2; });
        EXPECT_EQ(deals, 2);
        // Two deals have 96 cards, so this asks that well over a fifth of them went through the
        // failing search and its fallback.
        EXPECT_GT(geprueft, 20);
    }
}
