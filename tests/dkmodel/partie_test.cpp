// Whole matches without a screen, resumed matches, reservations edge cases, chat and speech.
#include "TestTisch.h"
#include "core/TovLocalization.h"
#include "model/SimpleChat.h"
#include "model/SpielAuswertung.h"
#include "model/SpielstandDaten.h"
#include <algorithm>
#include <map>
#include <set>
#include <yaml-cpp/yaml.h>

using namespace model;
using namespace dktest;

namespace {

// Drives a match to its end and checks what must hold at every step.
struct Lauf {
    // Held by reference, so the match has to outlive this object.
    Partie& partie;
    std::vector<std::string> signale;
    std::vector<int> geber;
    // Contracts are copied, because the deal they belong to is replaced by the next one while the
    // list is read only after the match.
    std::vector<SpielVertrag> vertraege;
    std::vector<int> augenSummen, punkteSummen;
    int gemischt = 0;
    // Last member, therefore destroyed first: the slots capture this and must be disconnected
    // before the lists above are gone.
    std::vector<boost::signals2::scoped_connection> verb;

    // The first deal already exists when this object is built, so it is connected directly at the
    // end. Later deals are connected when naechstesSpielErstellt reports them, in time to catch
    // their dealer signal.
    explicit Lauf(Partie& p) : partie(p) {
        verb.emplace_back(partie.naechstesSpielErstellt.connect([this] {
            signale.push_back("naechstes");
            verbindeSpiel();
        }));
        verb.emplace_back(partie.gemischt.connect([this] {
            signale.push_back("gemischt");
            ++gemischt;
        }));
        verb.emplace_back(partie.kartenAufgenommen.connect([this] { signale.push_back("aufgenommen"); }));
        // Notes the result, then confirms the evaluation at once, since there is no screen on
        // which anybody could do it.
        verb.emplace_back(partie.auswertung.connect([this](const SimpleSpielAuswertung& a) {
            signale.push_back("auswertung");
            vertraege.push_back(a.spiel->getVertrag());
            augenSummen.push_back(a.reAugen + a.kontraAugen);
            punkteSummen.push_back(a.getPunkte(0) + a.getPunkte(1) + a.getPunkte(2) + a.getPunkte(3));
            partie.setAuswertungBestaetigt(true);
        }));
        verbindeSpiel();
    }

    void verbindeSpiel() {
        Spiel* s = partie.getSpiel();
        // There is no deal once the match is over.
        if (!s) return;
        verb.emplace_back(s->geberBestimmt.connect([this, s](Player*) {
            signale.push_back("geber");
            geber.push_back(s->getGeberIndex());
        }));
        verb.emplace_back(s->spielBegonnen.connect([this] { signale.push_back("begonnen"); }));
    }

    // Checks that no card is lost or held twice. The sizes of stacks 0 to 22 must add up to the
    // number of cards, and each card must be found in its stack at the index it carries. The
    // second check matters because one lost and one doubled card would leave the sum right.
    void pruefeKarten() {
        std::size_t summe = 0;
        for (int i = 0; i <= 22; ++i) summe += partie.getStapel(i)->size();
        ASSERT_EQ(summe, partie.getAlleKarten().size());
        for (Karte* k : partie.getAlleKarten()) {
            ASSERT_NE(k->stapel, nullptr);
            ASSERT_EQ(k->stapel->getKarte(static_cast<unsigned>(k->stapelIndex)), k);
        }
    }

    // human seats answer every question through their signals and play the first legal card
    void steuereMenschen() {
        Spiel* s = partie.getSpiel();
        if (!s || s->getStateMachine()->getCurrentIndex() != SpielStateMachine::Stechen) return;
        // The cast gives null for a computer seat, which plays on its own.
        auto* h = dynamic_cast<HumanPlayer*>(s->getAktuellerSpieler());
        // A card already chosen is still waiting to be played, so nothing more is done in this
        // turn.
        if (!h || h->gewaehlteKarte) return;
        for (Karte* k : h->hand.getKarten())
            if (h->isKarteErlaubt(k)) {
                h->chooseKarte(k);
                h->chooseKarte(k);  // a second click in the same turn changes nothing
                break;
            }
    }

    // Runs the match until ende holds. The condition is tested before each tick, so nothing moves
    // if it is already met. The limit turns a match that hangs into a failed test: 200000 ticks of
    // 0.05 are 10000 units of game time.
    void bis(const std::function<bool()>& ende, int maxTicks = 200000) {
        for (int i = 0; i < maxTicks && !ende(); ++i) {
            steuereMenschen();
            partie.update(0.05);
            pruefeKarten();
            // ASSERT leaves only the function it stands in, so a failure in pruefeKarten has to be
            // picked up here to stop the run.
            if (::testing::Test::HasFatalFailure()) return;
        }
        ASSERT_TRUE(ende()) << "did not finish";
    }
};

// Gives a human seat an answer to each question the match can ask in this test. A slot has to mark
// its question as answered as well as set the value. The connections go to the caller, who must
// keep them for as long as the seat is to reply.
void beantworteAlles(HumanPlayer& h, std::vector<boost::signals2::scoped_connection>& verb) {
    using F = HumanPlayer;
    // Never reports a reservation by itself, so a solo of this seat comes from being forced.
    verb.emplace_back(h.frageSignal[F::GesundOderVorbehaltFrage].connect([](HumanPlayer& p) {
        p.vorbehalt = 0;
        p.soloSofort = false;
        p.setAnswered(F::GesundOderVorbehaltFrage);
    }));
    // A forced solo still needs a game type from the player.
    verb.emplace_back(h.frageSignal[F::SpielartWahlFrage].connect([](HumanPlayer& p) {
        p.spielart = KreuzSolo;
        p.setAnswered(F::SpielartWahlFrage);
    }));
    // These are marked as answered without touching the choice fields. The loop variable is
    // captured by value because the slots run long after the loop has ended.
    for (auto f : {F::SpielartAnsageFrage, F::EinmischenFrage, F::SchweineVorbehaltFrage, F::SchweinFrage})
        verb.emplace_back(h.frageSignal[f].connect([f](HumanPlayer& p) { p.setAnswered(f); }));
    verb.emplace_back(h.frageSignal[F::PflichtsoloFrage].connect([](HumanPlayer& p) { p.setPflichtsoloAntwort(true); }));
    verb.emplace_back(h.frageSignal[F::LustsoloFrage].connect([](HumanPlayer& p) { p.setLustsoloAntwort(true); }));
    verb.emplace_back(h.frageSignal[F::HochzeitFrage].connect([](HumanPlayer& p) { p.setHochzeitAntwort(true); }));
}

} // namespace

TEST(Partie, HeadlessMatchOfFourSeatsToItsEnd) {
    standardProfil();
    // Two rounds of four seats make the eight deals counted below.
    standardRegeln().MaxRunden = 2;
    standardRegeln().Schweinchen = 1;
    profilZugriff().gameplaySpeed = [] { return 3; };
    Tisch t({1, 0, 0, 0}, 1234);
    std::vector<boost::signals2::scoped_connection> verb;
    beantworteAlles(*dynamic_cast<HumanPlayer*>(t.partie->getPlayer(0)), verb);
    Lauf lauf(*t.partie);
    // seat 2 announces its party as soon as it may
    verb.emplace_back(t.partie->karteBewegt.connect([&](Karte*, KartenStapel*, KartenStapel* nach) {
        if (nach->getStapelId() != 20 || !t.spiel()) return;
        Player* p = t.partie->getPlayer(2);
        const int partei = t.spiel()->isRePartei(p) ? 2 : 1;
        if (p->canAnsagen(partei)) p->announceReKontra(partei);
    }));
    lauf.bis([&] { return t.partie->isBeendet(); });

    EXPECT_EQ(t.partie->getSpieleGespielt(), 8);
    EXPECT_EQ(t.partie->getSpiel(), nullptr);
    ASSERT_EQ(lauf.vertraege.size(), 8u);
    for (int s : lauf.augenSummen) EXPECT_EQ(s, 240);
    // What one party wins the other loses, so the four seats cancel out in each deal.
    for (int s : lauf.punkteSummen) EXPECT_EQ(s, 0);
    EXPECT_EQ(t.partie->getPunkteTabelle().PointsPlayer[0].size(), 8u);

    // compulsory solos: forced only in the last four deals, each seat once, all flags set afterwards
    std::set<Player*> solisten;
    for (std::size_t i = 0; i < lauf.vertraege.size(); ++i) {
        // Four seats owe a solo, so forcing starts when just four deals are left, which are
        // indices 4 to 7.
        EXPECT_EQ(lauf.vertraege[i].vorgefuehrt, i >= 4) << "deal " << i;
        if (lauf.vertraege[i].vorgefuehrt) {
            EXPECT_GE(lauf.vertraege[i].spielart, 4);
            // A set of players: four forced deals that end with four entries mean that no seat was
            // forced twice.
            solisten.insert(lauf.vertraege[i].spieler);
        }
    }
    EXPECT_EQ(solisten.size(), 4u);
    EXPECT_EQ(t.partie->countPflichtSoloGespielt(), 4);
    EXPECT_TRUE(t.partie->getPlayer(0)->isVorbehaltAntwortErlaubt(2));  // a Lustsolo is reachable now

    // the dealer moves on by one seat after every deal (forced solos included)
    ASSERT_EQ(lauf.geber.size(), 8u);
    // The ring closes after seat 3, whose successor is seat 0.
    for (std::size_t i = 1; i < lauf.geber.size(); ++i) EXPECT_EQ(lauf.geber[i], (lauf.geber[i - 1] + 1) % 4);

    // signals of each deal in order
    std::vector<std::string> proSpiel = {"geber", "gemischt", "aufgenommen", "begonnen", "auswertung"};
    // Eight deals with five signals each and seven changes between them, 47 entries. The first
    // deal has no entry for its creation because it existed before the log was connected.
    std::vector<std::string> erwartet;
    for (int i = 0; i < 8; ++i) {
        erwartet.insert(erwartet.end(), proSpiel.begin(), proSpiel.end());
        if (i < 7) erwartet.push_back("naechstes");
    }
    EXPECT_EQ(lauf.signale, erwartet);
    EXPECT_LE(t.partie->getChat()->getEntries().size(), 29u);
    standardProfil();
}

TEST(Partie, ResumedMatchKeepsFlagsAndShufflesEveryDeal) {
    standardProfil();
    profilZugriff().skipKartenMischenGebenAnimation = [] { return true; };
    SpielstandDaten save;
    save.maxRunden = 2;
    // Five of the eight deals are done, so deals 6, 7 and 8 remain.
    save.anzSpieleGespielt = 5;
    save.ersterGeberIndex = 1;
    save.naechsterGeberIndex = 2;
    save.pflichtSoloGespielt = {true, true, false, false};
    save.kartenMischungen.resize(2);  // shorter than the match
    save.playerName = {"Anna", "Bernd", "Carla", "Dirk"};
    save.chat = {ChatEntry("Anna", "Hallo")};
    // One row although five deals count as played. The table is taken over as saved, so it ends
    // with 1 + 3 = 4 rows.
    save.punkteTabelle.addRow(std::vector<int>{1, -1, 1, -1});
    Partie::zufallsSeed() = [] { return 5u; };
    // The factory is a static hook shared by all matches, so the standard one is put back at the
    // end of the test.
    Partie::spielerFabrik() = [](int seat, int, Partie* p, bool male, TovEngine::TovSoundManager* sm,
                                 const std::string& name) -> Player* { return new ScriptSpieler(seat, p, male, sm, name); };
    {
        Partie partie(nullptr, &save, false);
        EXPECT_TRUE(partie.isPflichtSoloGespielt(0));
        EXPECT_TRUE(partie.isPflichtSoloGespielt(1));
        // Two shuffles were saved; the rest are added on loading, so that each of the eight deals
        // has one.
        EXPECT_GE(partie.copyKartenMischungen().size(), 8u);
        EXPECT_EQ(partie.getPlayer(2)->getName(), "Carla");
        EXPECT_EQ(partie.getChat()->getEntries().size(), 1u);
        Lauf lauf(partie);
        lauf.bis([&] { return partie.isBeendet(); });
        EXPECT_EQ(lauf.gemischt, 3);  // deals 6, 7 and 8
        ASSERT_EQ(lauf.geber.size(), 3u);
        // The saved naechsterGeberIndex decides who deals first after loading, not
        // ersterGeberIndex, which is 1 here.
        EXPECT_EQ(lauf.geber[0], 2);
        ASSERT_EQ(lauf.vertraege.size(), 3u);
        // two seats still owed their solo with three deals left: forced only in the last two
        EXPECT_FALSE(lauf.vertraege[0].vorgefuehrt);
        EXPECT_TRUE(lauf.vertraege[1].vorgefuehrt);
        EXPECT_TRUE(lauf.vertraege[2].vorgefuehrt);
        EXPECT_EQ(partie.countPflichtSoloGespielt(), 4);
        EXPECT_EQ(partie.getPunkteTabelle().PointsAccumPlayer[0].size(), 4u);
    }
    Partie::spielerFabrik() = &Partie::standardSpieler;
    standardProfil();
}

TEST(Vorbehalte, ContractsFromTheReservations) {
    // One row describes a deal: cards fixed for some seats, the wishes of the scripted players,
    // the seats that already had their compulsory solo, and the expected outcome. For a thrown-in
    // hand the state is the only outcome compared.
    struct Fall {
        const char* name;
        std::vector<std::vector<std::pair<Farbe, Wert>>> haende;
        std::function<void(Tisch&)> skript;
        std::array<bool, 4> pflichtGespielt;
        int spielart;
        std::vector<int> re;  // seats
        int naechsterStatus;  // state index after the reservations
    };
    auto vorbehalt = [](ScriptSpieler* s, int art, int spielart) {
        s->wunschVorbehalt = 1;
        s->wunschArt = art;
        s->wunschSpielart = spielart;
    };
    // dealer seat 3: P0..P3 are seats 0..3
    const std::vector<Fall> faelle = {
        {"two single Kreuz-Damen: normal game", {{{Kreuz, Dame}}, {}, {{Kreuz, Dame}}}, [](Tisch&) {}, {}, Normalspiel, {0, 2}, 6},
        {"both Kreuz-Damen silent: silent solo", {{}, {}, {{Kreuz, Dame}, {Kreuz, Dame}}}, [](Tisch&) {}, {}, StillesSolo, {2}, 6},
        {"single reservation: compulsory solo", {{{Kreuz, Dame}}, {}, {{Kreuz, Dame}}}, [&](Tisch& t) { vorbehalt(t.s(1), 1, PikSolo); }, {}, PikSolo, {1}, 6},
        {"Hochzeit", {{{Kreuz, Dame}, {Kreuz, Dame}}}, [&](Tisch& t) { vorbehalt(t.s(0), 3, Hochzeit); }, {}, Hochzeit, {0}, 6},
        {"Pflichtsolo query passes a played seat", {{{Kreuz, Dame}}, {}, {{Kreuz, Dame}}},
         [&](Tisch& t) {
             // Seats 0 and 1 want the same kind of solo and both would say yes. Seat 0 is marked
             // as having played its compulsory solo, so the question goes on to seat 1 and its
             // DamenSolo becomes the contract.
             vorbehalt(t.s(0), 1, BubenSolo);
             t.s(0)->jaPflicht = true;
             vorbehalt(t.s(1), 1, DamenSolo);
             t.s(1)->jaPflicht = true;
         },
         {true, false, false, false}, DamenSolo, {1}, 6},
        {"no eligible holder: normal game", {{{Kreuz, Dame}}, {}, {{Kreuz, Dame}}},
         [&](Tisch& t) {
             // Two solo wishes of kind 2 come to nothing here, so the cards decide: seats 0 and 2
             // hold one Kreuz Dame each and are Re together.
             vorbehalt(t.s(0), 2, BubenSolo);
             vorbehalt(t.s(1), 2, DamenSolo);
         },
         {true, true, true, true}, Normalspiel, {0, 2}, 6},
        {"thrown-in hand", {{{Kreuz, Dame}}, {}, {{Kreuz, Dame}}}, [&](Tisch& t) { vorbehalt(t.s(3), 4, 0); }, {}, 0, {}, 5},
    };
    for (const auto& f : faelle) {
        standardProfil();
        Tisch t;
        // Set before the cards are dealt, so the flags are in place when the reservations are
        // asked.
        for (int i = 0; i < 4; ++i) t.partie->setPflichtSoloGespielt(i, f.pflichtGespielt[i]);
        t.geben(f.haende, 3);
        f.skript(t);
        SpielStateMachine* m = t.spiel()->getStateMachine();
        // Ticks until the reservations are settled. The limit of 200 keeps a query that never ends
        // from blocking the test; the state check below then fails.
        for (int i = 0; i < 200 && m->getCurrentIndex() == SpielStateMachine::VorbehalteNennen; ++i) t.partie->update(0.6);
        EXPECT_EQ(m->getCurrentIndex(), f.naechsterStatus) << f.name;
        // A thrown-in hand ends in state 5 and has no contract to compare.
        if (f.naechsterStatus != 6) continue;
        const SpielVertrag& v = t.spiel()->getVertrag();
        EXPECT_EQ(v.spielart, f.spielart) << f.name;
        // a compulsory solo that was not forced: the dealer deals again and leads
        const bool pflicht = v.pflichtSolo && !v.vorgefuehrt;
        EXPECT_EQ(t.partie->getNaechsterGeber(), pflicht ? 3 : 0) << f.name;
        // With dealer 3, seat 0 normally leads and also deals next. In a compulsory solo seat 3
        // leads, although the soloist in these rows is seat 1.
        EXPECT_EQ(t.spiel()->getErsterAusspielerIndex(), v.pflichtSolo ? 3 : 0) << f.name;
        // Compares all four seats, so a seat that is wrongly Re fails just like one that is
        // missing.
        for (int seat = 0; seat < 4; ++seat)
            EXPECT_EQ(v.isRe(t.partie->getPlayer(seat)), std::count(f.re.begin(), f.re.end(), seat) > 0)
                << f.name << " seat " << seat;
    }
    standardProfil();
}

TEST(Partie, ThrownInDealIsRedealtBySameDealerWithNewShuffle) {
    standardProfil();
    profilZugriff().skipKartenMischenGebenAnimation = [] { return true; };
    Tisch t;
    t.s(1)->wunschVorbehalt = 1;
    // The same kind of wish as in the thrown-in row of the reservations test.
    t.s(1)->wunschArt = 4;
    Lauf lauf(*t.partie);
    // Taken before the first tick, while entry 0 still holds the order for the hand that will be
    // thrown in.
    const auto vorher = t.partie->copyKartenMischungen();
    lauf.bis([&] { return std::count(lauf.signale.begin(), lauf.signale.end(), "naechstes") == 1; });
    // Withdrawn before the run goes on, otherwise seat 1 would throw in the new hand too.
    t.s(1)->wunschVorbehalt = 0;
    EXPECT_EQ(t.partie->getSpieleGespielt(), 0);
    // The repeated deal gets a fresh order in its own entry. Entry 1 stays as it was, so the
    // throw-in does not use up the shuffle of the next deal.
    EXPECT_FALSE(vorher[0] == t.partie->copyKartenMischungen()[0]);
    EXPECT_TRUE(vorher[1] == t.partie->copyKartenMischungen()[1]);
    EXPECT_EQ(t.partie->getStapel(21)->size(), 0u);  // gathered again
    // The second entry appears when the dealer of the repeated deal is announced.
    lauf.bis([&] { return lauf.geber.size() == 2; });
    EXPECT_EQ(lauf.geber[0], lauf.geber[1]);
    standardProfil();
}

// Restarting a deal while its evaluation shows plays it again in place of its row:
// the score table and the statistics hold it once; the next deal counts as usual.
TEST(Partie, DealRestartedDuringItsEvaluationIsCountedOnce) {
    standardProfil();
    profilZugriff().skipKartenMischenGebenAnimation = [] { return true; };
    // Counts how often a deal goes into the statistics, apart from auswertungen, which counts how
    // often an evaluation is shown.
    int erfasst = 0;
    profilZugriff().recordSpiel = [&erfasst](const SimpleSpielAuswertung&) { ++erfasst; };
    Tisch t;
    Partie& p = *t.partie;
    int auswertungen = 0;
    boost::signals2::scoped_connection c = p.auswertung.connect([&](const SimpleSpielAuswertung&) { ++auswertungen; });
    // Runs until the n-th evaluation since the start. Unlike Lauf it does not confirm, so the
    // match is still in the evaluation when the lambda returns and the test can step in there.
    auto bis = [&](int n) {
        for (int i = 0; i < 200000 && auswertungen < n; ++i)
            p.update(0.05);
        ASSERT_EQ(auswertungen, n);
    };
    const auto zeilen = [&] { return p.getPunkteTabelle().PointsPlayer.at(0).size(); };
    bis(1);
    EXPECT_EQ(zeilen(), 1u);
    const int gespielt = p.getSpieleGespielt();
    // Restarts before the evaluation was confirmed, which is the moment this test is about.
    p.getSpiel()->getStateMachine()->switchTo(SpielStateMachine::SpielNeustart);
    bis(2);
    EXPECT_EQ(p.getSpieleGespielt(), gespielt) << "the same deal again";
    EXPECT_EQ(zeilen(), 1u);
    EXPECT_EQ(p.getPunkteTabelle().PointsAccumPlayer.at(0).size(), 1u);
    // Two evaluations have been shown by now, but the statistics hold one deal.
    EXPECT_EQ(erfasst, 1);
    // Confirming closes the repeated deal, and the next evaluation belongs to a new one: one more
    // deal played, a second row and a second record.
    p.setAuswertungBestaetigt(true);
    bis(3);
    EXPECT_EQ(p.getSpieleGespielt(), gespielt + 1);
    EXPECT_EQ(zeilen(), 2u);
    EXPECT_EQ(erfasst, 2);
    // The recordSpiel hook captured a local by reference and must not stay installed after the
    // test.
    standardProfil();
}

TEST(Chat, KeepsTwentyNineEntriesAndReadsPairs) {
    standardProfil();
    Tisch t;
    SimpleChat* chat = t.partie->getChat();
    const std::size_t vorher = chat->getEntries().size();
    // Messages m0 to m39 go in and the last 29 stay, so the first 11 are dropped and m11 becomes
    // the oldest.
    for (int i = 0; i < 40; ++i) t.partie->statusNachricht("m" + std::to_string(i));
    ASSERT_EQ(chat->getEntries().size(), 29u);
    EXPECT_GE(vorher, 0u);
    EXPECT_EQ(chat->getEntries().front().getText(), "m11");
    EXPECT_EQ(chat->getEntries().back().getSender(), "App");
    t.partie->getPlayer(1)->say("JA", true, 1.0);
    EXPECT_EQ(chat->getEntries().back().getSender(), t.partie->getPlayer(1)->getName());

    YAML::Node seq;
    chat->writeYaml(seq);
    SimpleChat gelesen;
    gelesen.readYaml(YAML::Load(YAML::Dump(seq)));
    EXPECT_EQ(gelesen.getEntries(), chat->getEntries());
    // The list is read as pairs of sender and text. Five items give two pairs, and the single e at
    // the end is ignored.
    gelesen.readYaml(YAML::Load("[a, b, c, d, e]"));
    EXPECT_EQ(gelesen.getEntries().size(), 2u);
    // The middle pair has a map where the sender belongs and is skipped as a whole. Reading goes
    // on with the next pair, so e and f become the second entry.
    gelesen.readYaml(YAML::Load("[a, b, {x: 1}, d, e, f]"));
    ASSERT_EQ(gelesen.getEntries().size(), 2u);
    EXPECT_EQ(gelesen.getEntries()[1].getSender(), "e");
    // Anything that is not a list empties the chat instead of keeping what was read before.
    gelesen.readYaml(YAML::Load("{a: b}"));
    EXPECT_TRUE(gelesen.getEntries().empty());
    gelesen.readYaml(YAML::Load("hallo"));
    EXPECT_TRUE(gelesen.getEntries().empty());
}

TEST(Sprache, SchweineAndSoloAnnouncementsUseTheKeywords) {
    standardProfil();
    TovEngine::TovLocalization loc(nullptr);
    loc.loadTable(0, "", "TEXT_ZWEITES: zweites\nTEXT_Karo: Karo\nTEXT_Ass: Ass\nTEXT_ALS: als\nTEXT_SCHWEIN: Schwein\n"
                         "TEXT_REINES: Reines\nTEXT_SOLOK: solo\n");
    loc.loadTable(1, "", "TEXT_REINES: Pure\nTEXT_Karo: Diamonds\nTEXT_SOLOK: solo\n");
    Tisch t;
    // The match is given a pointer. loc is declared before the table and so outlives it.
    t.partie->setLocalization(&loc);
    std::vector<std::string> texte;
    // Collects the text messages alone; other game events fail the cast and are passed over.
    boost::signals2::scoped_connection c = t.partie->getGameEventSignal().connect([&](const GameEvent* ev) {
        if (auto* m = dynamic_cast<const TextMessageGameEvent*>(ev)) texte.push_back(m->getText());
    });
    Player* p = t.partie->getPlayer(1);
    p->announceSchweine(2);
    p->announceSchweine(7);  // says nothing
    p->spielart = ReinesKaroSolo;
    p->saySpielart(1.0);
    loc.setLanguage(1);
    p->saySpielart(1.0);
    // One text from the first announcement, none from the 7, and two from the solo in two
    // languages.
    ASSERT_EQ(texte.size(), 3u);
    EXPECT_EQ(texte[0], "zweites Karo Ass als Schwein");
    // German writes suit and solo as one word, English keeps a space between them, though the
    // keyword has the same text in both tables.
    EXPECT_EQ(texte[1], "Reines Karosolo");
    EXPECT_EQ(texte[2], "Pure Diamonds solo");
    // Language 1 is still set, so the name gets the English ending after the letter for the voice.
    EXPECT_EQ(p->fullSoundName("SOUND_REINES"), p->isMale() ? "SOUND_REINES_M_ENG" : "SOUND_REINES_W_ENG");
}
