// Complete headless matches with computer seats: they end, agree with the
// evaluation, speak only texts the data has, and the search beats random play.
#include "DkaiHelfer.h"

#include "core/TovLocalization.h"
#include "model/GameEvent.h"
#include "model/HumanPlayer.h"
#include "model/PunkteTabelle.h"
#include "sound/TovSoundManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using model::KISuche;
using model::Partie;

namespace {

// The seat is read from the card's owner, so suchErgebnis relies on ownership still naming the
// player of each card when the deal is evaluated. A card without an owner gives -1.
int seatOf(const model::Karte* k) { return k->getBesitzer() ? k->getBesitzer()->getSeat() : -1; }

// The search's view of a finished deal: all cards played, hands empty.
KISuche::Ergebnis suchErgebnis(model::Spiel& s, const model::RegelOptionen& r) {
    // The rules object is the one the match runs under, so both scores rest on the same options.
    KISuche k(s.getSpielart(), r.SpielOhneNeunen, r.SpielMitDullen, r.DullenBeiFarbsoloVerschieben,
              r.AuswertungPunkteVerdoppeln, r.AbsagenSchneider_schwarz, r.AuswertungZusatzpunktFuerKeine60AbsageErstAb120);
    model::SuchEingabe e;
    // Tricks and their cards go in by order of play, each with its owner's seat. No hand card is
    // ever added, so the root is already a finished deal and can be scored without searching.
    for (const model::Stich& st : s.getStiche())
        for (model::Karte* c : st.karten) e.addGespielt(c->getKartenId(), seatOf(c));
    e.ersterAusspieler = s.getErsterAusspielerIndex();
    e.spielart = s.getSpielart();
    e.hochzeitGeklaert = s.hochzeitGeklaert;
    // Parties and announcements go in before setupBeide, whose root score then reads. The
    // announcements come from the deal at the moment of the call, which is how the values pruefe
    // writes into it reach the search.
    for (int seat = 0; seat < 4; ++seat) k.setPartei(seat, s.isRePartei(s.getPartie()->getPlayer(seat)));
    k.setAnsagen(s.reAnsage, s.reAbsage, s.kontraAnsage, s.kontraAbsage);
    k.setupBeide(e);
    return KISuche::score(k.getWurzel());
}

// Per deal: trick winners by mask equal the deal's, and the search's score
// equals the evaluation for a set of announcements written into the deal.
struct KreuzPruefer {
    // Not owned, and must be set before the first call of pruefe, which dereferences it without a
    // check.
    const model::RegelOptionen* regeln = nullptr;
    int deals = 0, solos = 0;

    // Meant to run inside the auswertung signal, while the deal still holds its tricks. A failing
    // ASSERT in here leaves only this function; the match goes on with the next deal.
    void pruefe(model::Spiel& s) {
        ++deals;
        if (s.getSpielart() >= 3) ++solos;
        model::SuchKartenTabelle t;
        t.baue(s.getSpielart(), regeln->SpielOhneNeunen, regeln->SpielMitDullen, regeln->DullenBeiFarbsoloVerschieben);
        const auto& stiche = s.getStiche();
        ASSERT_EQ(int(stiche.size()), s.getStichAnzahl());
        for (size_t i = 0; i < stiche.size(); ++i) {
            uint8_t bits[4];
            // The mask rule works on bits, so each card id is translated through the table built
            // for this deal's game type and options.
            for (int j = 0; j < 4; ++j) bits[j] = t.bitVonSlot[stiche[i].karten[size_t(j)]->getKartenId()];
            model::Player* w = nullptr;
            model::Karte* wk = nullptr;
            s.getStichGewinner(stiche[i], w, wk, int(i) + 1);
            // stichGewinner returns a position in the trick from 0 to 3, not a seat. It therefore
            // indexes the trick's cards, and the card pointers are compared; w is filled but not
            // needed.
            EXPECT_EQ(stiche[i].karten[size_t(KISuche::stichGewinner(t, bits))], wk) << "trick " << i + 1;
        }

        // Columns are Re Ansage, Re Absage, Kontra Ansage, Kontra Absage. An Ansage is 2 for Re
        // and 1 for Kontra, and a row with an Absage also has that party's Ansage, as in {2, 2, 1,
        // 4}.
        const int ansagen[][4] = {{0, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 1, 0}, {2, 0, 1, 0}, {2, 1, 0, 0},
                                  {2, 2, 1, 0}, {0, 0, 1, 2}, {2, 4, 0, 0}, {0, 0, 1, 4}, {2, 2, 1, 4},
                                  {2, 3, 1, 1}, {2, 1, 1, 3}};
        // The rows are written into the live deal, so its own announcements are kept here and put
        // back after the loop; otherwise the running match would carry on with the last row's
        // values.
        const int alt[4] = {s.reAnsage, s.reAbsage, s.kontraAnsage, s.kontraAbsage};
        for (const auto& a : ansagen) {
            // Drops the rows with level 1 or 3 for either party, {2, 1, 0, 0}, {2, 3, 1, 1} and
            // {2, 1, 1, 3}, which leaves nine of the twelve.
            if (regeln->AbsagenSchneider_schwarz && (a[1] % 2 == 1 || a[3] % 2 == 1)) continue;  // no such levels
            s.reAnsage = a[0];
            s.reAbsage = a[1];
            s.kontraAnsage = a[2];
            s.kontraAbsage = a[3];
            // Built anew for each row and only after the four fields are written, since both this
            // evaluation and suchErgebnis have to see the same announcements.
            const model::SimpleSpielAuswertung ausw(&s, nullptr);
            const auto r = suchErgebnis(s, *regeln);
            for (int seat = 0; seat < 4; ++seat) {
                const int e = ausw.getPunkte(seat);
                SCOPED_TRACE(testing::Message() << "spielart " << s.getSpielart() << " seat " << seat << " Re " << a[0]
                                                << "/" << a[1] << " Kontra " << a[2] << "/" << a[3] << " Re Augen "
                                                << ausw.reAugen);
                // Up to 32767 the two must agree exactly. For an evaluation of -40000 a search
                // result of -32768 passes, because its size reaches the limit and its sign is
                // right.
                if (std::abs(e) <= 32767) {
                    EXPECT_EQ(r[size_t(seat)], e);
                } else {  // the 16-bit result saturates with the right sign
                    EXPECT_GE(std::abs(r[size_t(seat)]), 32767);
                    EXPECT_EQ(r[size_t(seat)] > 0, e > 0);
                }
            }
            // In a solo the search's four results must also cancel out among themselves, as 9, -3,
            // -3, -3 do.
            if (s.getSpielart() >= 3) EXPECT_EQ(r[0] + r[1] + r[2] + r[3], 0);
        }
        s.reAnsage = alt[0];
        s.reAbsage = alt[1];
        s.kontraAnsage = alt[2];
        s.kontraAbsage = alt[3];
    }
};

// A file that cannot be opened gives an empty string and no error, so callers have to check what
// they loaded.
std::string leseDatei(const std::string& pfad) {
    std::ifstream in(pfad);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class KIPartieTest : public dkai::ProfilFixture {};

}  // namespace

TEST_F(KIPartieTest, SearchScoreAndTrickRuleAgreeWithTheDeal) {
    struct Variante { bool verdoppeln, schneider, zusatz; };
    const Variante varianten[] = {{false, false, true}, {true, false, true}, {false, true, true}, {true, true, false}};
    int solos = 0;
    for (const Variante& v : varianten) {
        // The rules object outlives each pass, so it starts from the defaults again and no option
        // leaks from one variant into the next.
        regeln.setDefaults();
        // suchErgebnis passes no setting for these special points to the search, so the evaluation
        // must not award them or the two scores could not be compared.
        for (int& p : regeln.SonderpunkteFuer) p = 0;
        regeln.MaxRunden = 2;
        regeln.AuswertungPunkteVerdoppeln = v.verdoppeln;
        regeln.AbsagenSchneider_schwarz = v.schneider;
        // Exactly one of the two Absage schemes is on in every variant.
        regeln.AbsagenKeine90_60_30_schwarz = !v.schneider;
        regeln.AuswertungZusatzpunktFuerKeine60AbsageErstAb120 = v.zusatz;
        // Gives each variant its own deals: the seeds are 11, 12, 13 and 14 in table order.
        seed = 11 + unsigned(v.verdoppeln) + 2 * unsigned(v.schneider);
        KreuzPruefer pruefer;
        pruefer.regeln = &regeln;
        Partie p(nullptr);
        // Connected before spieleBisEnde adds its own handler, so the deal is checked before the
        // evaluation is acknowledged. The checker is declared before the match and so outlives
        // every call made through this slot.
        auto c = p.auswertung.connect([&](const model::SimpleSpielAuswertung& a) { pruefer.pruefe(*a.spiel); });
        ASSERT_TRUE(spieleBisEnde(p, 20000));
        // Two rounds of four deals each. The count also proves that the handler ran for every
        // deal.
        EXPECT_EQ(pruefer.deals, 8);
        solos += pruefer.solos;
    }
    // Counted over all variants together, since a single short match may have no solo. Without
    // one, the solo part of the comparison would pass untested.
    EXPECT_GT(solos, 0);
}

// Four computer seats play a whole match; the same seed gives the same match.
TEST_F(KIPartieTest, FourComputerSeatsFinishAMatchReproducibly) {
    regeln.MaxRunden = 3;
    std::vector<int> summen[2];
    for (int lauf = 0; lauf < 2; ++lauf) {
        // Set again for each pass, and the match is built from scratch, so the seed is the shared
        // starting point. The test clock runs on between passes; what repeats is its fixed step
        // per reading.
        seed = 4242;
        Partie p(nullptr);
        ASSERT_TRUE(spieleBisEnde(p, 30000));
        const auto& t = p.getPunkteTabelle();
        ASSERT_EQ(t.PointsPlayer[0].size(), 12u);
        for (size_t d = 0; d < t.PointsPlayer[0].size(); ++d) {
            int summe = 0;
            for (int s = 0; s < 4; ++s) {
                summe += t.PointsPlayer[s][d];
                // Stored deal by deal in seat order, 48 values per run, so the final comparison
                // notices points that moved to another seat or deal even when the totals agree.
                summen[lauf].push_back(t.PointsPlayer[s][d]);
            }
            EXPECT_EQ(summe, 0) << "deal " << d;
        }
    }
    EXPECT_EQ(summen[0], summen[1]);
}

// A scripted user on seat 0 (answers every question at once, plays its first
// legal card) and three computer seats; voice-over is on with a sound manager
// that has no sounds at all, and the seats' texts come from the real tables.
TEST_F(KIPartieTest, ScriptedHumanAndThreeComputersFinishWithEveryTextInTheData) {
    for (int sprache = 0; sprache < 2; ++sprache) {
        SCOPED_TRACE(testing::Message() << "language " << sprache);
        regeln.MaxRunden = 2;
        regeln.Schweinchen = 1;  // Schweine announced when played (German run) or at the reservations
        regeln.SchweineAnsagenBeimAuspielenOderVorbehaltNennen = sprache == 0;
        seed = 99 + unsigned(sprache);
        // Replaces a process-wide hook; the fixture's TearDown resets it.
        model::profilZugriff().useVertonung = [] { return true; };
        // Must be in place before the Partie is constructed, because the match already has its
        // players when the constructor returns.
        Partie::spielerFabrik() = [](int seat, int kind, Partie* p, bool male, TovEngine::TovSoundManager* sm,
                                     const std::string& name) -> model::Player* {
            if (seat != 0) return new model::KIPlayer(seat, p, male, sm, name);
            auto* h = new model::HumanPlayer(seat, p, male, sm, name);
            // Every question gets a handler that answers it while the signal is still being
            // emitted, so the match never waits for input. The loop variable is captured by value
            // because the handlers outlive the loop.
            for (int f = 0; f < model::HumanPlayer::FRAGEN_ANZAHL; ++f)
                h->frageSignal[f].connect([f](model::HumanPlayer& hp) { hp.setAnswered(model::HumanPlayer::Frage(f)); });
            return h;
        };
        // Declared before the match, which is handed a pointer to it, so that it is destroyed
        // after the match.
        TovEngine::TovLocalization loc(nullptr);
        loc.loadTable(0, "", leseDatei(CG_SOURCE_DIR "/doppelkopf/data/language/german.yaml"));
        loc.loadTable(1, "", leseDatei(CG_SOURCE_DIR "/doppelkopf/data/language/english.yaml"));
        loc.setLanguage(sprache);
        ASSERT_GT(loc.tableSize(sprache), 0u);

        Partie p(&TovEngine::TovSoundManager::instance());
        p.setLocalization(&loc);
        int nachrichten = 0;
        // Events that are not texts fail the cast and are skipped, as are texts without a sender;
        // only what a seat says is counted and checked.
        auto c = p.getGameEventSignal().connect([&](const model::GameEvent* ev) {
            auto* t = dynamic_cast<const model::TextMessageGameEvent*>(ev);
            if (!t || !t->getSender()) return;
            ++nachrichten;
            EXPECT_FALSE(t->getText().empty()) << "a seat said a text the language table lacks";
        });
        auto* mensch = dynamic_cast<model::HumanPlayer*>(p.getPlayer(0));
        ASSERT_NE(mensch, nullptr);
        // Called after every frame and always returns false, so only the end of the match or the
        // frame limit stops the run. It acts just when the trick phase is on, the user's turn has
        // come and no card is chosen yet.
        const bool ende = spieleBisEnde(p, 30000, [&] {
            model::Spiel* s = p.getSpiel();
            if (!s || !s->getStateMachine() || s->getStateMachine()->getCurrentIndex() != model::SpielStateMachine::Stechen)
                return false;
            if (s->getAktuellerSpieler() != mensch || mensch->gewaehlteKarte) return false;
            // Stops at the first legal card, so the walk over the hand does not go on after the
            // choice has been made.
            for (model::Karte* k : mensch->getHand().karteListe())
                if (mensch->isKarteErlaubt(k)) {
                    mensch->chooseKarte(k);
                    break;
                }
            return false;
        });
        EXPECT_TRUE(ende);
        // An average of two texts for each of the eight deals, so the check for empty texts cannot
        // pass merely because the seats were silent.
        EXPECT_GE(nachrichten, 16);
        EXPECT_EQ(p.getPunkteTabelle().PointsPlayer[0].size(), 8u);
        Partie::spielerFabrik() = &Partie::standardSpieler;
    }
    // Done after the loop, when both matches that were given the instance are gone.
    TovEngine::TovSoundManager::destroyInstance();
}

// Over a long run the computer seats play compulsory solos and, once theirs is
// played, voluntary solos (Lustsolo) as well. The searches are kept short here.
TEST_F(KIPartieTest, LongRunHasCompulsoryAndVoluntarySolos) {
    regeln.MaxRunden = 25;
    // One reading moves the clock by 1000 seconds, so any smaller search budget is used up at the
    // first step.
    uhr->schritt = 1000000;
    int pflicht = 0, lust = 0, deals = 0, matches = 0;
    // Ends as soon as both kinds have been seen, with at most twelve matches of 100 deals. Each
    // match has its own seed, from 700 upwards.
    for (; matches < 12 && (pflicht == 0 || lust == 0); ++matches) {
        seed = 700 + unsigned(matches);
        Partie p(nullptr);
        auto c = p.auswertung.connect([&](const model::SimpleSpielAuswertung& a) {
            const model::SpielVertrag& v = a.spiel->getVertrag();
            ++deals;
            if (v.spielart >= model::NormalesSolo && v.pflichtSolo) ++pflicht;
            // A contract marked as Hochzeit is left out, so it cannot pass for a voluntary solo.
            if (v.spielart >= model::NormalesSolo && !v.pflichtSolo && !v.hochzeit) ++lust;
        });
        ASSERT_TRUE(spieleBisEnde(p, 200000));
    }
    std::printf("[ solos ] %d compulsory and %d voluntary solos in %d deals of %d matches\n", pflicht, lust, deals,
                matches);
    EXPECT_GT(pflicht, 0);
    EXPECT_GT(lust, 0);
}

namespace {

// One party searches, the other plays random legal cards; no reservations.
class StaerkeSitz : public model::KIPlayer {
public:
    using KIPlayer::KIPlayer;
    // True lets Re search, false Kontra. It is static because all four seats share it and the test
    // switches it between deals.
    static bool& sucheRe() {
        static bool v = true;
        return v;
    }
    // The base class runs first and makes its normal choice, which is then overwritten. In the
    // other order its choice would win and the seat could announce a solo.
    void beginVorbehaltPhase() override {
        KIPlayer::beginVorbehaltPhase();
        vorbehalt = 0;
        vorbehaltArt = 0;
        spielart = 0;
    }
    void playKarte(bool& waiting) override {
        if (sucht()) KIPlayer::playKarte(waiting);
        else zufall(waiting);
    }
    void followKarte(int position, bool& waiting) override {
        if (sucht()) KIPlayer::followKarte(position, waiting);
        else zufall(waiting);
    }

private:
    // Asked anew for every card. With sucheRe false a Kontra seat gives false == false and
    // searches; without a deal the seat plays at random.
    bool sucht() const {
        model::Spiel* s = getSpiel();
        return s && s->isRePartei(this) == sucheRe();
    }
    // Stands in for the base class's whole turn: it ends the waiting, moves the card to the table
    // and only then signals, so that listeners find the card already played.
    void zufall(bool& waiting) {
        waiting = false;
        partie->moveKarte(randomLegalCard(), partie->getStapel(20));
        karteGespielt(*this);
    }
};

}  // namespace

TEST_F(KIPartieTest, SearchingPartyBeatsRandomPlay) {
    regeln.MaxRunden = 25;  // no compulsory solo is forced in the deals played here
    // Smaller than the fixture's step of 250, so each search gets two and a half times as many
    // clock readings.
    uhr->schritt = 100;
    Partie::spielerFabrik() = [](int seat, int, Partie* p, bool male, TovEngine::TovSoundManager* sm,
                                 const std::string& name) -> model::Player* {
        return new StaerkeSitz(seat, p, male, sm, name);
    };
    const int kDeals = 32;
    int gewonnen = 0, deals = 0, punkteSuche = 0;
    seed = 2024;
    Partie p(nullptr);
    StaerkeSitz::sucheRe() = true;
    // The side is copied first because the flag is changed at the end. After deal 1 the count is
    // odd and Kontra searches next, after deal 2 Re again, so 32 deals give each side 16.
    auto c = p.auswertung.connect([&](const model::SimpleSpielAuswertung& a) {
        const bool re = StaerkeSitz::sucheRe();
        gewonnen += (re ? a.reGewonnen : a.kontraGewonnen) ? 1 : 0;
        for (int s = 0; s < 4; ++s)
            if (a.spiel->isRePartei(p.getPlayer(s)) == re) punkteSuche += a.getPunkte(s);
        ++deals;
        StaerkeSitz::sucheRe() = deals % 2 == 0;
    });
    // The result is ignored because the run is stopped on purpose after 32 of the 100 deals.
    spieleBisEnde(p, 200000, [&] { return deals >= kDeals; });
    ASSERT_GE(deals, kDeals);
    std::printf("[ strength ] searching party won %d of %d deals, %+d points per seat-deal sum\n", gewonnen, deals,
                punkteSuche);
    // Written without division: for 32 deals the right side is 96, so at least 24 wins are needed.
    EXPECT_GE(gewonnen * 4, deals * 3);  // at least three deals in four
    EXPECT_GT(punkteSuche, 0);
}

// Random four-card tricks of every game type and Dullen variant: the mask rule
// names the same winning card as the deal's trick rule.
TEST_F(KIPartieTest, MaskTrickRuleMatchesTheDealForEveryGameType) {
    Partie p(nullptr);
    model::Spiel* s = p.getSpiel();
    const auto& karten = p.getAlleKarten();
    // Seeded after the match is built, so the draws below do not depend on random numbers used
    // during construction.
    std::srand(3);
    // The two options count in binary: 0 has neither, 1 only the shifting, 2 only the Dullen, 3
    // both. They are changed in the fixture's rules, which the match reads by reference.
    for (int variante = 0; variante < 4; ++variante) {
        regeln.SpielMitDullen = variante >= 2;
        regeln.DullenBeiFarbsoloVerschieben = variante % 2;
        for (int spielart = 1; spielart < model::SPIELART_ANZAHL; ++spielart) {
            // Written straight into the contract so the deal's rule judges by this type; no frame
            // is run and no reservation made.
            s->vertrag.spielart = spielart;
            model::SuchKartenTabelle t;
            t.baue(spielart, false, regeln.SpielMitDullen, regeln.DullenBeiFarbsoloVerschieben);
            for (int n = 0; n < 150; ++n) {
                model::Stich stich;
                uint8_t bits[4];
                while (stich.karten.size() < 4) {
                    model::Karte* k = karten[size_t(std::rand()) % karten.size()];
                    // Compares pointers, so only the same physical card is drawn again. Both
                    // copies of one face may meet in a trick, which covers the choice between
                    // equal cards.
                    if (std::find(stich.karten.begin(), stich.karten.end(), k) != stich.karten.end()) continue;
                    // Must come before push_back: the size is still the new card's position, 0 for
                    // the card that leads.
                    bits[stich.karten.size()] = t.bitVonSlot[k->getKartenId()];
                    stich.karten.push_back(k);
                }
                model::Player* w = nullptr;
                model::Karte* wk = nullptr;
                // The trick number runs from 1 to 12 and starts over, n = 11 giving 12 and n = 12
                // giving 1, so a rule that depends on it is covered too.
                s->getStichGewinner(stich, w, wk, 1 + n % 12);
                ASSERT_EQ(stich.karten[size_t(KISuche::stichGewinner(t, bits))], wk)
                    << "spielart " << spielart << " variant " << variante;
            }
        }
    }
}
