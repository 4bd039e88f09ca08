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

// GoogleTest builds a new fixture for each test, so rule options and statistics changed in one
// test's profile object do not carry over through this member.
class SkatPartieTest : public ::testing::Test {
protected:
    skattest::ProfilUmgebung umgebung;
};

// every card in exactly one stack, each stack's cards pointing back at it
void pruefeEinStapelJeKarte(SkatPartie& p)
{
    // Counts by card id over all stacks: a card lost in a move ends at 0, one left behind in its
    // old stack at 2. The fatal assertions need a void function and leave only this helper, not
    // the test that calls it.
    std::vector<int> gezaehlt(32, 0);
    for (int i = 0; i < SkatPartie::kAnzahlStapel; ++i) {
        const KartenStapel* s = p.getStapel(i);
        if (!s)
            continue;
        for (int n = 0; n < s->size(); ++n) {
            const Karte* k = s->getKarte(n);
            ++gezaehlt[static_cast<size_t>(k->id)];
            // Checks the link in both directions: the stack lists the card, and the card names
            // this stack and this position.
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
    // Sorted by id, so two hands compare equal whenever they hold the same cards, however the
    // player has arranged them.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// There is no current game once the match is over, so the pointer is tested before the state is
// read.
bool inState(SkatPartie& p, int state) { return p.getSpiel() && p.getSpiel()->getStateIndex() == state; }

// The rules written out again, apart from the model's own code: card points
// by kind (7, 8, 9, Bube, Dame, König, 10, Ass), trumps and which cards follow.
int augenVon(int id)
{
    // Indexed by id / 4, the kind of card: id 26 gives 6, a ten worth 10 points. The ten stands
    // after the König, as in the model's value order.
    static constexpr int augen[8] = {0, 0, 0, 2, 3, 4, 10, 11};
    return augen[id / 4];
}

// the suit a card follows as; 4 stands for trump
int bedienKlasse(int id, int spielart)
{
    const int farbe = id % 4;
    // Null has no trumps, so a jack follows its own suit: id 15 gives 15 % 4 = 3 here, but 4 in
    // the other games.
    if (spielart == SpielartNull)
        return farbe;
    // Suit games share their numbers with the suits, so a single comparison finds the trump suit.
    // In Grand no suit matches and the jacks alone are trumps.
    if (id / 4 == 3 || farbe == spielart)
        return 4;
    return farbe;
}

// a card may be played when it follows the lead, or when the hand could not follow
bool darfGespieltWerden(int id, const std::vector<int>& handVorher, int ausspielId, int spielart)
{
    // A negative lead id means that the card itself opens the trick, and any card may do that.
    if (ausspielId < 0)
        return true;
    const int verlangt = bedienKlasse(ausspielId, spielart);
    if (bedienKlasse(id, spielart) == verlangt)
        return true;
    // Reached only by a card that does not follow. It is legal if no card in the hand could have
    // followed; with Herz led, a Karo card is illegal while a Herz card other than a trump jack is
    // still held.
    return std::none_of(handVorher.begin(), handVorher.end(),
                        [&](int k) { return bedienKlasse(k, spielart) == verlangt; });
}

} // namespace

TEST_F(SkatPartieTest, SechsunddreissigSpieleMitPruefungen)
{
    // These options belong to the profile; the match has switches of its own for Ramsch, Bock and
    // Spritzen, set further down.
    SkatRegelOptionen& regeln = umgebung.profil().regelOptionen;
    regeln.Spritzen = true;
    regeln.RamschRundeNachGrandHand = regeln.RamschRundeNach6060 = true;
    // the Skat goes to the last trick's winner: every seat's points have one exact value
    regeln.RamschSkatZaehltMit = true;
    regeln.RamschSkatEmpfaengerMode = true;
    SkatPartie partie;
    partie.ramschRundenAktiv = partie.bockRundenAktiv = partie.spritzenAktiv = true;
    EXPECT_EQ(partie.copyKartenMischungen().size(), 36u);
    Fahrer fahrer(partie);

    int bewegungen = 0, illegal = 0, gegebeneKarte = 0, gespielteSpiele = 0, ramschSpiele = 0, gespielteKarten = 0;
    // Ramsch deals as the counting rule gives them: a trigger makes the next two deals Ramsch
    int ramschZaehler = 0, erwarteteRamschSpiele = 0;
    bool ramschErwartet = false;
    // The counter drops before it is read. After a trigger adds 3, the next starts see 2, 1 and 0,
    // so two deals are expected as Ramsch and the third is not.
    partie.spielStarted.connect([&] {
        ramschZaehler = std::max(0, ramschZaehler - 1);
        ramschErwartet = ramschZaehler >= 1;
    });
    std::set<int> vorhandNummern;
    partie.karteMoved.connect([&](Karte* k, KartenStapel* von, KartenStapel* nach) {
        ++bewegungen;
        // Runs on each reported move, so both stacks must already be up to date when the signal
        // fires.
        pruefeEinStapelJeKarte(partie);
        SkatSpiel* s = partie.getSpiel();
        if (nach == &partie.getStich()) {
            // the card is on the trick; its hand before the move decides whether it was allowed
            ++gespielteKarten;
            // The card has left the hand by now, so it is added back to rebuild the hand the
            // player chose from.
            std::vector<int> vorher;
            for (const Karte* h : k->besitzer->hand.getKarten())
                vorher.push_back(h->id);
            vorher.push_back(k->id);
            const KartenStapel& stich = partie.getStich();
            ASSERT_LE(stich.size(), 3);
            // With one card on the trick, that card is the lead and -1 is passed. Otherwise the
            // card at position 0 decides what must be followed.
            const int ausspiel = stich.size() > 1 ? stich.getKarte(0)->id : -1;
            // Ramsch is judged by the Grand rules, where only the jacks are trumps.
            if (!darfGespieltWerden(k->id, vorher, ausspiel, s->ramsch ? SpielartGrand : s->spielart))
                ++illegal;
        }
        // Numbers the cards in the order they leave the dealer's stack and notes which numbers
        // reach Vorhand. The set spans all deals, so a single deal in another order would add a
        // number and fail the check at the end.
        if (s && s->getStateIndex() == SkatSpielStateMachine::KartenGeben && von == &s->geber->geberStapel) {
            ++gegebeneKarte;
            if (nach == &s->vorhand->ausgeteilt)
                vorhandNummern.insert(gegebeneKarte);
        }
        // Picking up the cards ends the deal, so the next one counts from 1 again.
        if (s && s->getStateIndex() == SkatSpielStateMachine::KartenAufnehmen)
            gegebeneKarte = 0;
    });
    partie.auswertungReady.connect([&](const SimpleSpielAuswertung& a) {
        ++gespielteSpiele;
        const SkatSpiel& s = a.getSpiel();
        std::array<int, 3> stichAugen{};
        int letzterStichSitz = -1;
        // Points are added up afresh from the tricks, independent of the evaluation under test.
        // Incomplete tricks are passed over, and the last full one leaves its winner in
        // letzterStichSitz.
        for (const Stich& stich : s.getStiche()) {
            if (!stich.istVoll())
                continue;
            letzterStichSitz = stich.gewinner->getSitz();
            for (const Karte* k : stich.karten)
                stichAugen[static_cast<size_t>(letzterStichSitz)] += augenVon(k->id);
        }
        int skat = 0;
        for (const Karte* k : partie.getSkat().getKarten())
            skat += augenVon(k->id);
        EXPECT_EQ(s.ramsch, ramschErwartet) << "deal " << partie.anzSpieleGespielt;
        // All ten tricks are played in Ramsch, and there is no declarer. The return keeps
        // alleinspielerSitz from being used as an index below, and keeps a Ramsch deal from
        // counting as a trigger.
        if (s.ramsch) {
            ++ramschSpiele;
            ASSERT_EQ(s.getStiche().size(), 10u);
            for (int sitz = 0; sitz < 3; ++sitz)
                EXPECT_EQ(a.augenProSitz[static_cast<size_t>(sitz)],
                          stichAugen[static_cast<size_t>(sitz)] + (sitz == letzterStichSitz ? skat : 0))
                    << sitz;
            return;
        }
        // the Skat counts for the declarer, except in Null
        const size_t d = static_cast<size_t>(a.alleinspielerSitz);
        const int alleinspieler = stichAugen[d] + (s.spielart == SpielartNull ? 0 : skat);
        const int gegenspieler = stichAugen[0] + stichAugen[1] + stichAugen[2] - stichAugen[d];
        EXPECT_EQ(a.augenAlleinspieler, alleinspieler);
        EXPECT_EQ(a.augenGegenspieler, gegenspieler);
        // The 120 points are complete only when all ten tricks were played and the Skat was
        // counted. Null leaves the Skat out, and a deal ended early leaves cards unplayed.
        if (s.spielart != SpielartNull && s.getStiche().size() == 10u) {
            EXPECT_EQ(alleinspieler + gegenspieler, 120);
        }
        const bool gleichstand = alleinspieler == 60 && gegenspieler == 60;
        const bool grandHand = s.spielart == SpielartGrand && s.stufe > StufeNormal && !s.ouvert;
        if (gleichstand || grandHand) {
            // Three rather than two, because the start of the next deal takes one off before
            // looking.
            ramschZaehler += 3;
            // A trigger near the end has fewer deals left to turn into Ramsch. The count still
            // excludes the present deal, so in a match of 36 a value of 34 leaves 36 - 1 - 34 = 1
            // and a value of 35 leaves none.
            erwarteteRamschSpiele += std::min(2, static_cast<int>(partie.anzahlSpiele) - 1 - static_cast<int>(partie.anzSpieleGespielt));
        }
    });

    ASSERT_TRUE(fahrer.laufeBis([&] { return partie.isBeendet(); }));
    EXPECT_EQ(illegal, 0);
    // More than 2304 moves, which is over two per card and deal on average.
    EXPECT_GT(bewegungen, 36 * 64);
    // Dealing goes round in threes, fours and threes with two cards for the Skat after the first
    // round: 9 + 2 = 11 cards are out before Vorhand's 12 to 15, and 11 + 12 = 23 before 24 to 26.
    EXPECT_EQ(vorhandNummern, (std::set<int>{1, 2, 3, 12, 13, 14, 15, 24, 25, 26}));
    EXPECT_EQ(partie.getPunkteTabelle().PointsPlayer[0].size(), 36u);
    EXPECT_EQ(partie.anzSpieleGespielt, 36u);
    // Three deals make one round, so 36 deals give 12.
    EXPECT_EQ(partie.runde, 12u);
    EXPECT_EQ(partie.getSpiel(), nullptr);
    // Deals without an evaluation still count towards the 36, so these are lower bounds and not
    // exact numbers.
    EXPECT_GT(gespielteSpiele, 20);
    EXPECT_GT(gespielteKarten, 20 * 30);
    EXPECT_GT(ramschSpiele, 0);
    EXPECT_EQ(ramschSpiele, erwarteteRamschSpiele);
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
}

TEST_F(SkatPartieTest, AllePassenOhneUndMitRamsch)
{
    for (bool ramschNachAlleWeg : {false, true}) {
        // Set before the match is built, so the match runs under this option from its first step.
        umgebung.profil().regelOptionen.RamschNachAlleWeg = ramschNachAlleWeg;
        SkatPartie partie;
        partie.ramschRundenAktiv = true;
        Skript skript;
        skript.reizen = Skript::Reizen::AllePassen;
        Fahrer fahrer(partie, skript);
        std::vector<std::string> texte;
        partie.getGameEventSignal().connect([&](const GameEvent* e) {
            // Keeps only text messages without a sender, which leaves out what the players
            // themselves say.
            if (auto* t = dynamic_cast<const TextMessageGameEvent*>(e); t && !t->getSender())
                texte.push_back(t->getText());
        });
        // The dealer index is negative until a dealer has been drawn. The lambda runs on the spot,
        // drives the match to that point and hands back the index, so that it can be const.
        const int ersterGeber = [&] {
            fahrer.laufeBis([&] { return partie.getSpiel()->geberIndex >= 0; });
            return partie.getSpiel()->geberIndex;
        }();
        if (!ramschNachAlleWeg) {
            // A deal that all three passed still counts as played and enters the table with 0
            // points.
            ASSERT_TRUE(fahrer.laufeBis([&] { return partie.anzSpieleGespielt == 1; }));
            EXPECT_EQ(partie.getPunkteTabelle().PointsPlayer[0], std::vector<int>{0});
            EXPECT_EQ(partie.getPunkteTabelle().PointsPlayer[2], std::vector<int>{0});
            ASSERT_TRUE(fahrer.laufeBis([&] { return inState(partie, SkatSpielStateMachine::KartenMischen); }));
            // The deal moves on to the next seat even though nobody played; after seat 2 the
            // modulo leads back to 0.
            EXPECT_EQ(partie.getSpiel()->geberIndex, (ersterGeber + 1) % 3);
            EXPECT_EQ(umgebung.profil().statistik.anzSpieleGespielt, 1);
            // The statistics count the deal, but as neither won nor lost.
            EXPECT_EQ(umgebung.profil().statistik.anzSpieleGewonnen + umgebung.profil().statistik.anzSpieleVerloren, 0);
        } else {
            ASSERT_TRUE(fahrer.laufeBis([&] { return inState(partie, SkatSpielStateMachine::Stechen); }));
            EXPECT_TRUE(partie.getSpiel()->ramsch);
            EXPECT_EQ(partie.getSpiel()->getAlleinspieler(), nullptr);
            // Fatal, because the next line reads the entry before the last and would index outside
            // the vector if there were fewer than two.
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
    // A 60:60 does not turn up in each match, so up to 40 seeds are tried. The search ends after
    // the first match that has one followed by at least three recorded deals.
    for (uint32_t seed = 1; seed <= 40 && gefunden == 0; ++seed) {
        // The seed source is replaced before the match is constructed, and the lambda takes the
        // seed by value, so it does not depend on the loop variable.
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
        // Adding 3 on the left avoids the unsigned wrap that size() - 3 would give for a short
        // list. A 60:60 too close to the end is passed over, since the three deals to check do not
        // exist.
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
            // Looks back one and two deals: a 60:60 at index 4 accounts for Ramsch at 5 and 6, but
            // not at 7. The bounds on i come first because i is unsigned.
            const bool ausloeser = (i >= 1 && spiele[i - 1].second && !spiele[i - 1].first) ||
                                   (i >= 2 && spiele[i - 2].second && !spiele[i - 2].first);
            EXPECT_TRUE(ausloeser) << "seed " << seed << " deal " << i;
        }
    }
    // Without this the test would pass even if no seed had produced the case it is about.
    EXPECT_GT(gefunden, 0);
}

TEST_F(SkatPartieTest, NeustartGibtDieselbenKarten)
{
    SkatPartie partie;
    partie.ramschRundenAktiv = partie.bockRundenAktiv = true;
    Fahrer fahrer(partie);
    // Goes on to the second deal, because a restart of the first one draws a new dealer and the
    // comparison below would not hold.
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

    // Switches the state from outside; the update with no time passing then carries out the
    // restart, which must announce the deal once more without counting it as played.
    partie.getSpiel()->getStateMachine().switchTo(SkatSpielStateMachine::SpielNeustart);
    partie.update(0.0);
    EXPECT_EQ(spielStarted, 1);
    EXPECT_EQ(partie.anzSpieleGespielt, 1u);
    EXPECT_EQ(partie.ramschSpieleZuSpielen, ramsch);
    EXPECT_EQ(partie.bockSpieleZuSpielen, bock);
    // The new deal has to reach the bidding again before the hands can be compared with those
    // saved above.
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
    // Twelve restarts give the draw enough chances to hit more than one seat. The loop stays on
    // the first deal, since no deal is counted in between.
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
    // The state alone would not do: the match is already in Reizen, and the call could return at
    // once. The count of 1 forces it on to the second deal.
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
        // Other games can still occur under this script, so they are left out here.
        if (s.spielart != SpielartNull || s.ramsch)
            return;
        EXPECT_TRUE(partie.getSkat().getKarte(0)->isAufgedeckt());
        // Fewer than ten tricks means the deal stopped early. The declarer must have won exactly
        // the last trick, as Null is lost with the first one taken, and the value must be
        // negative.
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
    // The checks above sit inside a condition, so at least one deal must have met it for the test
    // to say anything.
    EXPECT_GT(frueheEnden, 0);
}

TEST_F(SkatPartieTest, SpeichernLesenFortsetzen)
{
    // The profile has four image entries, but the saved match keeps three: 4, 7 and 9 are expected
    // below, and the 3 is dropped.
    umgebung.profil().spielerOptionen.playerImageIndex = {4, 7, 9, 3};
    auto original = std::make_unique<SkatPartie>();
    original->ramschRundenAktiv = original->bockRundenAktiv = true;
    Fahrer fahrer(*original);
    bool gespeichert = false;
    original->auswertungReady.connect([&](const SimpleSpielAuswertung&) {
        // During the evaluation of the third deal the match still reports 2 played, while the save
        // is expected to hold 3. A resumed match therefore starts with the fourth deal.
        if (original->anzSpieleGespielt == 2 && !gespeichert) {
            umgebung.profil().storeSpielstand(*original);
            gespeichert = true;
        }
    });
    ASSERT_TRUE(fahrer.laufeBis([&] { return gespeichert; }));
    const std::string datei = profile::SkatProfilManager::writeProfileText(umgebung.profil());
    // Copied by value, because the original match plays on and its own table and chat change
    // before the comparison.
    const auto tabelle = original->getPunkteTabelle();
    const auto chat = original->getChat()->getEntries();
    const int ramsch = original->ramschSpieleZuSpielen, bock = original->bockSpieleZuSpielen;

    // the match goes on to the next deal's bidding
    ASSERT_TRUE(fahrer.laufeBis([&] { return original->anzSpieleGespielt == 3 && inState(*original, SkatSpielStateMachine::Reizen); }));

    profile::SkatProfilDaten gelesen;
    ASSERT_EQ(profile::SkatProfilManager::readProfileText(datei, gelesen), profile::LadeErgebnis::Geladen);
    // Fatal, since the following lines dereference the saved match.
    ASSERT_TRUE(gelesen.spielstand);
    EXPECT_EQ(gelesen.spielstand->PlayerImageIndex, (std::array<int, 3>{4, 7, 9}));
    EXPECT_EQ(gelesen.spielstand->AnzSpieleGespielt, 3);

    SkatPartie fortgesetzt(gelesen.spielstand.get());
    // Set by hand as on the original, so both matches run under the same switches.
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
    // The original stands in the bidding of the same deal. Equal dealers and equal hands show that
    // the shuffles still to come were saved as well, not drawn anew on loading.
    EXPECT_EQ(fortgesetzt.getSpiel()->geberIndex, original->getSpiel()->geberIndex);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(handIds(fortgesetzt.getPlayer(i)), handIds(original->getPlayer(i))) << i;
}

TEST_F(SkatPartieTest, MenschlicheAntwortenHandshake)
{
    SkatPartie partie;
    HumanPlayer* m = mensch(partie, 0);
    // One counter for both kinds of question, since seat 0 may be asked to bid or to hold,
    // depending on who deals.
    int fragen = 0;
    m->reizFrage.connect([&](HumanPlayer&, int) { ++fragen; });
    m->haltenFrage.connect([&](HumanPlayer&, int) { ++fragen; });
    // nobody answers: the question is asked once and the state polls
    for (int i = 0; i < 2000 && !(m->gefragt); ++i) {
        // The other two seats agree to whatever they are asked, so the bidding moves on until seat
        // 0 has its turn. The answer is written before beantwortet marks it as given.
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
    // Fifty more updates without an answer must neither repeat the signal nor leave the bidding.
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
    // Both answers are given in advance, so the call below can finish at once instead of waiting
    // for the player.
    d->skatEntschieden = d->skatNehmen = true;
    // Starts as true, so the false expected afterwards must come from the call itself.
    bool wait = true;
    d->skatAufnehmen(wait);
    ASSERT_FALSE(wait);
    ASSERT_EQ(d->hand.size(), 12);
    Karte* fremd = t.karte(20); // lies in the deck
    // The same card twice is refused, and so is a card that is not in the hand. A single card with
    // a null second is accepted as a choice not yet complete.
    EXPECT_FALSE(d->setDrueckKarten(t.karte(0), t.karte(0)));
    EXPECT_FALSE(d->setDrueckKarten(t.karte(0), fremd));
    EXPECT_TRUE(d->setDrueckKarten(t.karte(0), nullptr));
    d->skatDruecken(wait);
    EXPECT_TRUE(wait); // one card is not enough
    // Card 0 already lies in the Skat although the choice is incomplete, which is why a later
    // change has to fetch it back.
    EXPECT_EQ(t.partie->getSkat().size(), 1);
    // changing the laid choice takes the old card back
    EXPECT_TRUE(d->setDrueckKarten(t.karte(1), t.karte(2)));
    // The new choice is only noted here; cards 1 and 2 reach the Skat with the next skatDruecken.
    EXPECT_EQ(t.partie->getSkat().size(), 0);
    d->drueckenBestaetigt = true;
    d->skatDruecken(wait);
    EXPECT_FALSE(wait);
    EXPECT_EQ(t.partie->getSkat().size(), 2);
    // Twelve cards less the two laid away leave the usual ten.
    EXPECT_EQ(d->hand.size(), 10);
}
