/*
 * Runs a whole match: it owns the cards, the four players and the current Spiel, and carries
 * dealer, compulsory solos and score table from deal to deal. The constructor starts fresh or
 * resumes from a save; then update drives the state machine and calls startSpiel when a deal has
 * ended or must be repeated. onSpielEnde evaluates the deal and enters it in table and statistics.
 * Snapshots taken at the start of a deal let a repeat undo its effects. spieleGespielt counts
 * finished deals and so also indexes the current deal's shuffle.
 */
#include "model/Partie.h"
#include "model/EngineBruecke.h"
#include "model/HumanPlayer.h"
#include "model/Player.h"
#include "model/ProfilZugriff.h"
#include "model/RegelOptionen.h"
#include "model/SeedMix.h"
#include "model/SimpleChat.h"
#include "model/Spiel.h"
#include "model/SpielAuswertung.h"
#include "model/SpielState.h"
#include "model/SpielstandDaten.h"
#include <algorithm>
#include <ctime>
#include <unistd.h>

#if __has_include("ki/KIPlayer.h")
#include "ki/KIPlayer.h"
#define DK_HAVE_KI 1
#endif

namespace model {

// Kind 0 is a computer player if the KI header was found at compile time; every other case gives a
// human seat. The caller owns the result.
Player* Partie::standardSpieler(int seat, int seatKind, Partie* partie, bool male, TovEngine::TovSoundManager* sm,
                                const std::string& name) {
#ifdef DK_HAVE_KI
    if (seatKind == 0) return new KIPlayer(seat, partie, male, sm, name);
#endif
    (void)seatKind;
    return new HumanPlayer(seat, partie, male, sm, name);
}

// Returned by reference, so the factory can be replaced before a Partie is built. The constructor
// falls back to standardSpieler if it is empty or returns null.
Partie::SpielerFabrik& Partie::spielerFabrik() {
    static SpielerFabrik f = &Partie::standardSpieler;
    return f;
}

// Mixes wall time, processor time and process id. Replacing it with a constant makes the shuffles
// of a new match repeatable.
std::function<uint32_t()>& Partie::zufallsSeed() {
    static std::function<uint32_t()> f = [] {
        return mixSeed96(static_cast<int32_t>(std::time(nullptr)), static_cast<int32_t>(std::clock()),
                         static_cast<int32_t>(getpid()));
    };
    return f;
}

// Three cases: no save starts a new match, a save resumes it, and a save with neuStart replays it
// from the first deal with the saved shuffles, dealer, names and solo flags but an empty table.
Partie::Partie(TovEngine::TovSoundManager* soundManager, const SpielstandDaten* save, bool neuStart)
    : spielstand(save), soundManager(soundManager) {
    gameEvent = std::make_unique<GameEventSignal>();
    chat = std::make_unique<SimpleChat>(gameEvent.get(), 4);

    deck.createDeck();
    alleKarten = deck.getKarten();

    const bool fortsetzen = save && !neuStart;
    runden = save ? save->maxRunden : aktuelleRegeln().MaxRunden;
    // At least one round of four deals is played, even if save or rules say 0.
    runden = std::max(runden, 1);
    spieleGesamt = runden * 4;
    if (fortsetzen) {
        spieleGespielt = std::max(save->anzSpieleGespielt, 0);
        rundenGespielt = spieleGespielt / 4;
    }
    if (save) {
        // Brings any number into 0 to 3, negative ones too: -1 becomes 3.
        ersterGeber = ((save->ersterGeberIndex % 4) + 4) % 4;
        ersterGeberGewaehlt = true;
        naechsterGeber = naechsterGeberBeiSpielstart = ((save->naechsterGeberIndex % 4) + 4) % 4;
    }
    if (fortsetzen) {
        punkteTabelle = save->punkteTabelle;
        chat->setEntries(save->chat);
    } else {
        // Must come before the missing shuffles are drawn below, since those use rand().
        std::srand(zufallsSeed() ? zufallsSeed()() : 1u);
    }
    if (save && !save->kartenMischungen.empty()) kartenMischungen = save->kartenMischungen;
    // every deal of the match gets its shuffle, also when a saved list is short
    while (static_cast<int>(kartenMischungen.size()) < spieleGesamt) kartenMischungen.emplace_back();

    if (save) pflichtSoloGespielt = save->pflichtSoloGespielt;
    // a resumed deal starts from the loaded flags
    pflichtSoloGespieltBeiSpielstart = pflichtSoloGespielt;

    for (int i = 0; i < 4; ++i) {
        // The kind of seat comes from the current profile even with a save, while name, sex and
        // risk threshold are taken from the save.
        SpielerSitzEinstellung e = profilZugriff().spieler ? profilZugriff().spieler(i) : SpielerSitzEinstellung{};
        const bool male = save ? save->male[i] != 0.0 : e.male;
        Player* p = spielerFabrik() ? spielerFabrik()(i, e.seatKind, this, male, soundManager, e.name) : nullptr;
        if (!p) p = standardSpieler(i, 0, this, male, soundManager, e.name);
        if (save) {
            p->setName(save->playerName[i]);
            p->leichtsinnigkeitThreshold = save->leichtsinnigkeitThreshold[i];
        }
        players[i] = p;
    }

    if (fortsetzen) {
        // Starting as a repeat leaves spieleGespielt alone, so the interrupted deal is played
        // again with its own shuffle.
        startSpiel(true);
    } else {
        neuesSpiel();
        erstesSpielErstellt();
    }
}

// Creates the first deal of a match. Unlike startSpiel it counts no finished deal and sends no
// status text.
void Partie::neuesSpiel() {
    spiel = std::make_unique<Spiel>(this);
    pflichtSoloGespieltBeiSpielstart = pflichtSoloGespielt;
    naechsterGeberBeiSpielstart = naechsterGeber;
}

// The order matters. Stacks write to their cards when they let go, so the players with their
// stacks, and the three shared stacks, must release the cards before these are deleted. chat was
// given a pointer to gameEvent and goes first.
Partie::~Partie() {
    spiel.reset();
    for (auto*& p : players) {
        delete p;
        p = nullptr;
    }
    stich.vergessen();
    eingemischt.vergessen();
    deck.vergessen();
    for (Karte* k : alleKarten) delete k;
    alleKarten.clear();
    chat.reset();
    gameEvent.reset();
}

// Indexes 0 to 19 combine kind and seat: index / 4 picks the kind of stack and index % 4 the
// player, so 6 is the ausgeteilt stack of seat 2. 20 to 22 are the shared stacks, and anything
// else gives null.
KartenStapel* Partie::getStapel(int index) const {
    if (index < 0 || index > 22) return nullptr;
    auto* self = const_cast<Partie*>(this);
    if (index == 20) return &self->stich;
    if (index == 21) return &self->eingemischt;
    if (index == 22) return &self->deck;
    Player* p = players[index % 4];
    if (!p) return nullptr;
    switch (index / 4) {
    case 0: return &p->hand;
    case 1: return &p->ausgeteilt;
    case 2: return &p->stiche;
    case 3: return &p->geberStapel;
    default: return &p->mischStapel;
    }
}

Player* Partie::getPlayer(int seat) const { return (seat >= 0 && seat < 4) ? players[seat] : nullptr; }

Player* Partie::findHandOwner(const KartenStapel* s) const {
    for (auto* p : players)
        if (p && &p->hand == s) return p;
    return nullptr;
}

void Partie::moveKarte(Karte* k, KartenStapel* ziel) {
    if (!k || !ziel) return;
    KartenStapel* alt = k->stapel;
    // addKarte refuses a card that still has a stack, so it must leave the old one first.
    if (alt) alt->removeKarte(k);
    ziel->addKarte(k);
    karteBewegt(k, alt, ziel);
    // The owner changes only on entering a hand, so a card in the trick still shows who played it.
    if (Player* p = findHandOwner(ziel)) k->besitzer = p;
    if (ziel == &stich && spiel) spiel->onKarteGespielt(k);
}

void Partie::moveAllKarten(KartenStapel* von, KartenStapel* nach) {
    // Moving a stack onto itself would never end, as each card would return to its end.
    if (!von || !nach || von == nach) return;
    while (!von->empty()) moveKarte(von->getKarte(0), nach);
}

void Partie::update(double dt) {
    if (spiel && spiel->getStateMachine() && spiel->getStateMachine()->getCurrentState())
        spiel->getStateMachine()->getCurrentState()->tick(dt);
    // Playing time counts only while seat 0 is neither a computer nor on automatic.
    if (players[0] && !players[0]->isComputer() && !players[0]->isAutomatic() && profilZugriff().addSpielzeit)
        profilZugriff().addSpielzeit(dt);
    if (spiel && spiel->getStateMachine()) {
        SpielStateMachine* m = spiel->getStateMachine();
        const int idx = m->getCurrentIndex();
        // The change of deal happens here, after the tick, because startSpiel destroys the Spiel.
        // Nothing may use m after that call.
        if (m->getCurrentState() && m->getCurrentState()->done &&
            (idx == SpielStateMachine::Aufraeumen || idx == SpielStateMachine::SpielNeustart))
            startSpiel(idx == SpielStateMachine::SpielNeustart);
    }
}

// Ends the current deal and creates the next, or the same one again. A repeat restores solo flags
// and dealer from the snapshots and keeps the shuffle, so the cards lie in the same order.
void Partie::startSpiel(bool wiederholen) {
    bool warEingemischt = false;
    if (spiel) {
        // Read before the reset, as the answer goes with the deal.
        warEingemischt = spiel->isEingemischt();
        spiel.reset();
    }
    if (wiederholen || warEingemischt) {
        // A deal repeated after its evaluation is played again in place of its row.
        if (spielGewertet)
            punkteTabelle.removeLastRow();
        pflichtSoloGespielt = pflichtSoloGespieltBeiSpielstart;
        if (warEingemischt && spieleGespielt >= 0) {
            while (static_cast<int>(kartenMischungen.size()) <= spieleGespielt) kartenMischungen.emplace_back();
            // After an Einmischen the same cards must not return, so this deal gets a new shuffle.
            kartenMischungen[spieleGespielt] = KartenMischung();
        }
        naechsterGeber = naechsterGeberBeiSpielstart;
    } else {
        // Cleared only when moving on, so a repeated deal is not counted again in the statistics.
        spielInStatistik = false;
        ++spieleGespielt;
        // Whole rounds of four deals: 7 finished deals make 1 round, 8 make 2.
        rundenGespielt = spieleGespielt / 4;
        pflichtSoloGespieltBeiSpielstart = pflichtSoloGespielt;
        naechsterGeberBeiSpielstart = naechsterGeber;
        if (rundenGespielt < runden)
            statusNachricht(std::to_string(spieleGespielt + 1) + ". " + text("TEXT_SPIEL") + " " +
                            text("TEXT_BEGINNT") + ".");
    }
    spielGewertet = false;
    // The match is over. spiel stays null from here on, which is why other methods check it.
    if (rundenGespielt >= runden) return;
    spiel = std::make_unique<Spiel>(this);
    naechstesSpielErstellt();
}

// Evaluates the deal while its Spiel still exists. spielGewertet tells startSpiel that a row was
// added, which a repeat must take out again.
void Partie::onSpielEnde() {
    auswertungBestaetigt = false;
    if (!spiel) return;
    SimpleSpielAuswertung a(spiel.get(), localisation);
    // the declarer of a compulsory solo has now played it
    const SpielVertrag& v = spiel->getVertrag();
    if (v.pflichtSolo && v.spieler) setPflichtSoloGespielt(v.spieler->getSeat(), true);
    // The statistics count a deal once, however often it is repeated.
    if (!spielInStatistik && profilZugriff().recordSpiel) profilZugriff().recordSpiel(a);
    spielInStatistik = true;
    punkteTabelle.addRow(a);
    spielGewertet = true;
    auswertung(a);
}

// Shuffling means applying the order recorded for this deal. New random numbers are drawn only if
// the list is too short.
void Partie::mischeStapel(KartenStapel& s) {
    if (spieleGespielt < 0) return;
    while (static_cast<int>(kartenMischungen.size()) <= spieleGespielt) kartenMischungen.emplace_back();
    kartenMischungen[spieleGespielt].applyTo(s);
    gemischt();
}

void Partie::setKartenMischungen(const std::vector<KartenMischung>& liste) {
    // A list of another length is ignored, so each deal keeps its shuffle.
    if (liste.size() == kartenMischungen.size()) kartenMischungen = liste;
}

void Partie::setErsterGeber(int seat) {
    // The first choice stands, including one loaded from a save.
    if (ersterGeberGewaehlt) return;
    ersterGeber = ((seat % 4) + 4) % 4;
    ersterGeberGewaehlt = true;
}

int Partie::countPflichtSoloGespielt() const {
    return static_cast<int>(std::count(pflichtSoloGespielt.begin(), pflichtSoloGespielt.end(), true));
}

bool Partie::isPflichtSoloGespielt(int seat) const { return seat >= 0 && seat < 4 && pflichtSoloGespielt[seat]; }

void Partie::setPflichtSoloGespielt(int seat, bool v) {
    if (seat >= 0 && seat < 4) pflichtSoloGespielt[seat] = v;
}

// Due once the seats still owing a compulsory solo need all remaining deals. With 8 deals, 5
// played and one solo done, 3 seats face 3 deals, so it is due.
bool Partie::isVorfuehrungFaellig() const {
    const unsigned ohne = static_cast<unsigned>(4 - countPflichtSoloGespielt());
    const unsigned uebrig = static_cast<unsigned>(spieleGesamt - spieleGespielt);
    return ohne >= uebrig;
}

Player* Partie::getVorfuehrPlayer() const {
    if (!isVorfuehrungFaellig()) return nullptr;
    // The search begins after the dealer: with dealer 2 the seats are tried in the order 3, 0, 1,
    // 2. Without a deal it begins at seat 1.
    const int start = spiel ? (spiel->getGeberIndex() + 1) % 4 : 1;
    for (int i = 0; i < 4; ++i) {
        const int s = (start + i) % 4;
        if (!pflichtSoloGespielt[s]) return players[s];
    }
    return nullptr;
}

std::string Partie::text(const std::string& key) const { return engineText(localisation, key); }

std::string Partie::textIn(const std::string& key, int sprache) const {
    return engineTextIn(localisation, key, sprache);
}

std::string Partie::spielerName(const Player* player) const {
    return player ? engineSpielerName(localisation, player->getName(), getSprache()) : std::string();
}

int Partie::getSprache() const { return engineSprache(localisation); }

void Partie::statusNachricht(const std::string& t) {
    // The value shrinks as the speed factor grows but stops at 1.0: factor 2 gives 1.25, factor 5
    // would give 0.5 and is raised to 1.0.
    sendeTextNachricht(*gameEvent, std::max(2.5 / speedFactor(), 1.0), nullptr, t, true);
}

} // namespace model
