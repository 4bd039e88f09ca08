/*
 * Covers what a seat does regardless of who plays it: sorting its hand, judging which solos and
 * announcements are open to it, and speaking. Signals from the hand and the match trigger the
 * sorting, and later checks such as isKarteErlaubt read its stored result. Announcements keep one
 * order: ask the Spiel, record the call there, update the seat's fields, speak, then fire
 * angesagt. Speech goes out twice, as text through the match's event signal and as sound through
 * the engine.
 */
#include "model/Player.h"
#include "model/EngineBruecke.h"
#include "model/GameEvent.h"
#include "model/KartenNamen.h"
#include "model/Partie.h"
#include "model/ProfilZugriff.h"
#include "model/RegelOptionen.h"
#include "model/Spiel.h"
#include "model/SpielState.h"
#include <algorithm>
#include <cstdlib>

namespace model {

namespace {
bool letztesWortGesetzt = false;
uint32_t letztesWortTicks = 0;
} // namespace

void Player::resetSpeechThrottle() {
    letztesWortGesetzt = false;
    letztesWortTicks = 0;
}

// Stack ids step by four per kind, so seat 2 gets 2, 6, 10, 14 and 18, and seats 0 to 3 together
// fill 0 to 19. The lambdas call virtual methods at signal time, after construction, so subclass
// overrides are reached. Without a partie the seat follows just its own hand and the sound
// reports.
Player::Player(int seat, Partie* partie, bool male, TovEngine::TovSoundManager* soundManager, std::string name)
    : SpielerBasis(seat, std::move(name)), male(male), partie(partie), hand(seat), ausgeteilt(seat + 4),
      stiche(seat + 8), geberStapel(seat + 12), mischStapel(seat + 16), soundManager(soundManager) {
    reclassifyHand();
    verbindungen.emplace_back(hand.changed.connect([this] { reclassifyHand(); }));
    if (partie) {
        verbindungen.emplace_back(partie->erstesSpielErstellt.connect([this] { scheduleRefresh(); }));
        verbindungen.emplace_back(partie->naechstesSpielErstellt.connect([this] { resetDecisions(); }));
        verbindungen.emplace_back(partie->kartenAufgenommen.connect([this] { checkSchweineInHand(); }));
    }
    verbindungen.emplace_back(
        engineOnSoundFinished(soundManager, [this](const std::string& n) { onSoundFinished(n); }));
}

Player::~Player() {
    for (auto& c : verbindungen)
        c.disconnect();
}

Spiel* Player::getSpiel() const { return partie ? partie->getSpiel() : nullptr; }

void Player::clearDecisions() {
    spielart = 0;
    vorbehalt = 0;
    vorbehaltArt = 0;
    vorgefuehrt = false;
    soloSofort = false;
    schweineWahl = 0;
}

void Player::resetDecisions() {
    clearDecisions();
    reclassifyHand();
}

// The sorting is cleared after reclassifyHand may have filled it, so it stays empty until the hand
// changes or is classified again.
void Player::resetForNewSpiel() {
    clearDecisions();
    reclassifyHand();
    sortOnPickup = true;
    sortierung.clear();
    hatSchweine = false;
    hatSuperschweine = false;
    partei = 0;
    absage = 0;
    spielartGewaehlt = false;
}

// With no deal, or before state 3, the previous sorting is kept. In states 3 to 5 a seat that has
// not chosen sorts as for a normal game. Otherwise its own spielart applies until the deal has
// started, and from then on the deal's, with the Schweine cards taken into account.
void Player::reclassifyHand() {
    Spiel* s = getSpiel();
    if (!s || !s->getStateMachine()) return;
    const int idx = s->getStateMachine()->getCurrentIndex();
    if (idx < 3) return;
    const RegelOptionen& r = aktuelleRegeln();
    const bool D = r.SpielMitDullen, S = r.DullenBeiFarbsoloVerschieben;
    const std::vector<Karte*>& karten = hand.karteListe();
    if (!spielartGewaehlt && idx < 6)
        sortierung.sortiere(karten, Normalspiel, D, S, nullptr, nullptr, nullptr, nullptr);
    else if (!s->isGestartet())
        sortierung.sortiere(karten, spielart, D, S, nullptr, nullptr, nullptr, nullptr);
    else
        sortierung.sortiere(karten, s->getSpielart(), D, S, s->schweine[0], s->schweine[1], s->superschweine[0],
                            s->superschweine[1]);
}

int Player::countKreuzDamen() const {
    int n = 0;
    for (auto* k : hand.karteListe())
        if (k->farbe == Kreuz && k->wert == Dame) ++n;
    return n;
}

bool Player::isVorbehaltAntwortErlaubt(int option) const {
    if (option <= 0) return false;
    if (option == 1) return true;
    if (!partie) return false;
    for (int i = 0; i < 4; ++i)
        if (i != seat && !partie->isPflichtSoloGespielt(i)) return false;
    return true;
}

// A seat that still owes its compulsory solo asks under option 1, which is permitted. One that has
// played it asks under option 2 and needs the other three seats to have played theirs too.
bool Player::isSoloSofortErlaubt() const {
    if (partie && partie->isPflichtSoloGespielt(seat)) return isVorbehaltAntwortErlaubt(2);
    return isVorbehaltAntwortErlaubt(1);
}

// Applies one criterion, the first one set in the order kr[0], kr[1], kr[3], kr[2], and falls back
// to the trump limit. An empty hand fails the counting tests but passes the trump limit, as no
// card exceeds it.
bool Player::mayEinmischen() const {
    const RegelOptionen& r = aktuelleRegeln();
    if (!r.hasEinmischenKriterium()) return false;
    const auto& kr = r.EinmischenKriterium;
    const auto& karten = hand.karteListe();
    const int niedrig = r.SpielOhneNeunen ? Koenig : Neun;
    if (kr[0] || kr[1]) {
        int n = 0;
        bool farben[4] = {};
        for (auto* k : karten)
            if (k->wert == niedrig) {
                ++n;
                farben[k->farbe] = true;
            }
        if (kr[0]) return n >= 5;
        return n >= 4 && farben[0] && farben[1] && farben[2] && farben[3];
    }
    if (kr[3] || kr[2]) {
        int n = 0;
        for (auto* k : karten)
            if (k->getPunkte() >= 10) ++n;
        return n >= (kr[3] ? 6 : 7);
    }
    const bool D = r.SpielMitDullen, S = r.DullenBeiFarbsoloVerschieben;
    // A card ranked exactly at the limit, the Karo ace or Karo jack, still passes; one above it
    // ends the test.
    const int grenze = trumpfRang(Normalspiel, Karo, kr[5] ? Ass : Bube, D, S);
    for (auto* k : karten)
        if (trumpfRang(Normalspiel, k->farbe, k->wert, D, S) > grenze) return false;
    return true;
}

// Rates the hand for the candidates from 4 up against a full deck sorted the same way. Spielart 4
// needs no permission; the others need SpielArtErlaubt, even when onlyOne asks for a single one.
// If no candidate is rated, NormalesSolo and 0.0 are returned.
void Player::evaluateSolos(int& bestSpielart, double& bestScore, bool onlyOne, int onlySpielart) const {
    bestSpielart = NormalesSolo;
    bestScore = 0.0;
    const RegelOptionen& r = aktuelleRegeln();
    const bool D = r.SpielMitDullen, S = r.DullenBeiFarbsoloVerschieben;
    KartenStapel deck(23);
    deck.createDeck();
    const std::vector<Karte*> deckKarten = deck.getKarten();
    const auto& handKarten = hand.karteListe();
    for (int t = 4; t < SPIELART_ANZAHL; ++t) {
        if (onlyOne && t != onlySpielart) continue;
        if (t > 4 && !r.SpielArtErlaubt[t]) continue;
        KarteSortierer h, d;
        h.sortiere(handKarten, t, D, S, nullptr, nullptr, nullptr, nullptr);
        d.sortiere(deckKarten, t, D, S, nullptr, nullptr, nullptr, nullptr);
        const int hn = static_cast<int>(handKarten.size());
        const int m = std::min(hn, static_cast<int>(d.trumpfKarten.size()));
        const int n = static_cast<int>(h.trumpfKarten.size());
        double score = 0.0, weight = 0.0;
        // q is the ratio of the summed values of the first c entries; k counts the leading entries
        // that match, so a gap at the top ends the run.
        auto vergleich = [](const auto& a, const auto& b, int c, double& q, int& k) {
            double sa = 0, sb = 0;
            for (int i = 0; i < c && i < static_cast<int>(a.size()); ++i) sa += a[i].second;
            for (int i = 0; i < c && i < static_cast<int>(b.size()); ++i) sb += b[i].second;
            q = sb != 0 ? sa / sb : 0.0;
            k = 0;
            for (int i = 0; i < c && i < static_cast<int>(a.size()) && i < static_cast<int>(b.size()); ++i) {
                if (!a[i].first->istGleich(*b[i].first)) break;
                ++k;
            }
        };
        // A perfect trump holding earns the full weight of 12 * m. With 12 cards in hand, 8 trumps
        // in the deck and the top 4 of them held, share is 0.5 and top and q are 1, so the trumps
        // earn 48 of 96.
        if (m > 0) {
            double q = 0;
            int k = 0;
            vergleich(h.trumpfKarten, d.trumpfKarten, n, q, k);
            const double share = static_cast<double>(n) / m;
            const double top = n > 0 ? static_cast<double>(k) / n : 0.0;
            score += 4.0 * m * share * (2.0 * top + q);
            weight += 12.0 * m;
        }
        // An unbroken run from the top earns the full 3 * c. Without trumps the factor 0.6
        // applies, so a hand of nothing but such runs rates 0.6 instead of 1.
        for (int f = 0; f < 4; ++f) {
            const int c = static_cast<int>(h.farbKarten[f].size());
            if (c == 0) continue;
            double q = 0;
            int k = 0;
            vergleich(h.farbKarten[f], d.farbKarten[f], c, q, k);
            const double fak = m == 0 ? 0.6 : 1.0;
            score += (2.0 * k / c + q) * c * fak;
            weight += 3.0 * c;
        }
        const double value = weight != 0 ? score / weight : 0.0;
        // A tie with the current best is settled by a coin toss, so of three equal top values
        // above 0 the last wins half the time and the first two a quarter each.
        if (value > bestScore || (value == bestScore && std::rand() % 2 == 0)) {
            bestScore = std::max(bestScore, value);
            bestSpielart = t;
        }
    }
    for (Karte* k : deckKarten) {
        deck.removeKarte(k);
        delete k;
    }
}

bool Player::isKarteErlaubt(const Karte* karte) const {
    Spiel* s = getSpiel();
    if (!s) return false;
    return s->isKarteErlaubt(karte, sortierung, s->getAktuellerStich());
}

bool Player::canAnsagen(int p) const {
    Spiel* s = getSpiel();
    if (!s) return false;
    bool erw = false;
    return s->canAnsage(const_cast<Player*>(this), p, erw, false);
}

bool Player::canAbsagen(int stufe) const {
    Spiel* s = getSpiel();
    if (!s) return false;
    bool a = false, m = false;
    return s->canAbsage(const_cast<Player*>(this), stufe, a, m);
}

// A call that canAnsage turns down ends silently. When erw comes back true, partei keeps its
// value, and the spoken word follows partei.
void Player::announceReKontra(int p) {
    Spiel* s = getSpiel();
    if (!s) return;
    bool erw = false;
    if (!s->canAnsage(this, p, erw, false)) return;
    s->ansage(this, p);
    if (!erw) partei = p;
    const std::string key =
        aktuelleRegeln().AnsagenKontraReDurchKlopfen ? "KLOPFEN" : (partei == 2 ? "RE" : "KONTRA");
    say(key, true, speedFactor());
    angesagt(*this);
}

// stufe indexes the five keys directly, so callers must stay within 1 to 4. With mitAnsage the
// party is spoken along: stufe 1 for a Re seat becomes "KEINE90;RE", two texts joined by a comma.
void Player::announceAbsage(int stufe) {
    Spiel* s = getSpiel();
    if (!s) return;
    bool aufdecken = false, mitAnsage = false;
    if (!s->canAbsage(this, stufe, aufdecken, mitAnsage)) return;
    s->absage(this, stufe);
    const bool re = s->isRePartei(this);
    if (aufdecken) partei = re ? 2 : 1;
    absage = stufe;
    static const char* keys[5] = {"", "KEINE90", "KEINE60", "KEINE30", "SCHWARZ"};
    const std::string key = keys[stufe];
    if (mitAnsage)
        sayComposite(", ", false, key + ";" + (re ? "RE" : "KONTRA"), speedFactor());
    else
        say(key, true, speedFactor());
    angesagt(*this);
}

// Counts the hand as it is now, so it has to run at pickup, before one card of a pair is played.
void Player::checkSchweineInHand() {
    int asse = 0, neunen = 0;
    for (auto* k : hand.karteListe()) {
        if (k->farbe == Karo && k->wert == Ass) ++asse;
        if (k->farbe == Karo && k->wert == Neun) ++neunen;
    }
    hatSchweine = asse == 2;
    hatSuperschweine = neunen == 2;
}

// --- speech ---

std::string Player::fullSoundName(const std::string& soundKey) const {
    std::string n = soundKey + (male ? "_M" : "_W");
    if (partie && partie->getSprache() == 1) n += "_ENG";
    return n;
}

namespace {
bool vertonungAn() {
    auto& z = profilZugriff();
    return z.useVertonung && z.useVertonung();
}
double lautstaerke() {
    auto& z = profilZugriff();
    return (z.soundVolume ? z.soundVolume() : 80) / 100.0;
}
} // namespace

// The text is sent even with sound off. Its duration is 2.5 / speed but at least 1: speed 2 gives
// 1.25, while speed 3 would give 0.83 and is raised to 1.
void Player::say(const std::string& key, bool flag, double speed) {
    if (!partie) return;
    const std::string text = partie->text("TEXT_" + key);
    const double dauer = std::max(2.5 / (speed > 0 ? speed : 1.0), 1.0);
    sendeTextNachricht(partie->getGameEventSignal(), dauer, this, text, flag);
    speakKey("SOUND_" + key);
}

// keys is split at semicolons. A token of one space adds a space to the text but no sound and no
// separator, so "A; ;B" with an empty separator gives two texts with a space between and two
// sounds.
void Player::sayComposite(const std::string& separator, bool flag, const std::string& keys, double speed) {
    if (!partie) return;
    std::vector<std::string> tokens;
    std::string::size_type start = 0;
    while (true) {
        auto pos = keys.find(';', start);
        tokens.push_back(keys.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    std::string text;
    std::vector<std::string> sounds;
    bool erstes = true;
    for (const auto& t : tokens) {
        if (t == " ") {
            text += " ";
            continue;
        }
        if (!erstes) text += separator;
        erstes = false;
        text += partie->text("TEXT_" + t);
        sounds.push_back("SOUND_" + t);
    }
    const double dauer = std::max(2.5 / (speed > 0 ? speed : 1.0), 1.0);
    sendeTextNachricht(partie->getGameEventSignal(), dauer, this, text, flag);
    speakSequence(sounds);
}

// A word within 400 ticks of the last one played is dropped, not delayed, and does not restart the
// interval: of words at 1000, 1300 and 1500 the second is lost. Unsigned subtraction keeps the
// difference right when the counter wraps.
void Player::speakKey(const std::string& soundKey) {
    if (!vertonungAn() || !soundManager) return;
    const uint32_t jetzt = engineTicks();
    if (letztesWortGesetzt && jetzt - letztesWortTicks <= 400) return;
    letztesWortGesetzt = true;
    letztesWortTicks = jetzt;
    enginePlaySound(soundManager, fullSoundName(soundKey), lautstaerke());
}

// Starts the first sound and leaves the rest to onSoundFinished, bypassing the 400-tick limit.
// currentSpeech is emptied before the early return, so with voice off a report from an older
// sequence no longer matches.
void Player::speakSequence(const std::vector<std::string>& soundKeys) {
    currentSpeech.clear();
    if (!vertonungAn() || !soundManager || soundKeys.empty()) return;
    speechQueue.assign(soundKeys.begin() + 1, soundKeys.end());
    currentSpeech = fullSoundName(soundKeys.front());
    enginePlaySound(soundManager, currentSpeech, lautstaerke());
}

// Reports for other names are ignored. currentSpeech is cleared once the last sound has started,
// as nothing is left to follow it.
void Player::onSoundFinished(const std::string& soundName) {
    if (!vertonungAn() || !soundManager || speechQueue.empty() || soundName != currentSpeech) return;
    currentSpeech = fullSoundName(speechQueue.front());
    speechQueue.erase(speechQueue.begin());
    enginePlaySound(soundManager, currentSpeech, lautstaerke());
    if (speechQueue.empty()) currentSpeech.clear();
}

void Player::saySchwein() { say("SCHWEIN", true, speedFactor()); }

void Player::announceSchweine(int wahl) {
    KartenNamen n;
    const std::string karo = n.getFarbName(Karo);
    std::string keys;
    if (wahl == 1) keys = "ERSTES;" + karo + ";" + n.getWertName(Ass, false) + ";ALS;SCHWEIN";
    else if (wahl == 2) keys = "ZWEITES;" + karo + ";" + n.getWertName(Ass, false) + ";ALS;SCHWEIN";
    else if (wahl == 3) keys = "BEIDE;" + karo + ";" + n.getWertName(Ass, true) + ";ALS;SCHWEINE";
    else return;
    sayComposite(" ", false, keys, speedFactor());
}

// Suits are found by offset: 6 - 5 and 16 - 15 both give suit 1. With getSprache() 0 the name and
// SOLOK join without a gap; otherwise L puts a space token between them.
void Player::saySpielart(double speed) {
    KartenNamen n;
    const std::string L = (partie && partie->getSprache() != 0) ? "; " : "";
    const std::string solok = L + ";SOLOK";
    auto comp = [&](const std::string& k) { sayComposite("", false, k, speed); };
    switch (spielart) {
    case 4: say("NORMALES_SOLO", false, speed); break;
    case 5: case 6: case 7: case 8: comp(n.getFarbName(spielart - 5) + solok); break;
    case 9: comp(n.getWertName(Dame, true) + solok); break;
    case 10: comp(n.getWertName(Bube, true) + solok); break;
    case 11: say("FLEISCHLOSER", false, speed); break;
    case 12: comp(n.getWertName(Koenig, true) + solok); break;
    case 13: say("KOEHLER", false, speed); break;
    case 14: comp(n.getWertName(Bube, true) + "; ;" + n.getWertName(Dame, true) + solok); break;
    case 15: case 16: case 17: case 18: comp("REINES; ;" + n.getFarbName(spielart - 15) + solok); break;
    case 19: comp(n.getWertName(Zehn, true) + solok); break;
    case 20: comp(n.getWertName(Koenig, true) + "; ;" + n.getWertName(Dame, true) + solok); break;
    case 21: comp(n.getWertName(Koenig, true) + "; ;" + n.getWertName(Bube, true) + solok); break;
    default: break;
    }
}

} // namespace model
