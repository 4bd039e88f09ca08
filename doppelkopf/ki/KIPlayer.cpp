/*
 * Plays a seat without keeping the game waiting: methods with a `waiting` flag clear it and settle
 * their matter on the spot. beginVorbehaltPhase() rates the hand and fixes spielart, vorbehalt and
 * vorbehaltArt, which the later announcements and answers read, so it has to run before them. When
 * the game type or the parties are settled, the hand is classed anew and the card search rebuilt.
 * playKarte() and followKarte() take a card from a shortcut or the search, check it against the
 * hand, fall back to a random legal one and lay it through the match.
 */
#include "ki/KIPlayer.h"

#include "ki/KISuche.h"
#include "model/Karte.h"
#include "model/Partie.h"
#include "model/ProfilZugriff.h"
#include "model/RegelOptionen.h"
#include "model/Spiel.h"

#include <SDL_log.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace model {

namespace {
// Draws before randomLegalCard falls back to a scan of the hand.
constexpr int kZufallsVersuche = 64;
}

KIPlayer::KIPlayer(int seat, Partie* partie, bool male, TovEngine::TovSoundManager* soundManager, std::string name)
    : Player(seat, partie, male, soundManager, std::move(name)) {
    // Gives 0.450 to 0.699, the middle of the limit that passes() draws around.
    leichtsinnigkeitThreshold = double(std::rand() % 250 + 450) / 1000.0;
    leichtsinnigkeitSpread = 0.1;
}

KIPlayer::~KIPlayer() = default;

void KIPlayer::resetForNewSpiel() {
    Player::resetForNewSpiel();
    suche.reset();
}

// The limit wavers by up to leichtsinnigkeitSpread either way. With a threshold of 0.5 and a
// spread of 0.1 it lies between 0.4 and just under 0.6, so a score of 0.45 passes on some calls
// and fails on others.
bool KIPlayer::passes(double score) const {
    const int r = std::rand();
    const double grenze = double((r % 2000) - 1000) / 1000.0 * leichtsinnigkeitSpread + leichtsinnigkeitThreshold;
    return score > grenze;
}

void KIPlayer::beginVorbehaltPhase() {
    spielart = 0;
    vorbehalt = 0;
    vorbehaltArt = 0;
    vorgefuehrt = false;
    soloSofort = false;

    const RegelOptionen& regeln = aktuelleRegeln();
    if (std::rand() % 1000 < 200)
        schweineWahl = 0;
    else if (regeln.BeideKaroAesserSindSchweine)
        schweineWahl = 3;
    else
        schweineWahl = (std::rand() % 2 == 0) ? 1 : 2;

    // With both queens of clubs a weak hand announces the marriage. A hand that passes keeps
    // vorbehalt at 0 and so reports as healthy. One time in ten such a hand is treated like any
    // other in the branch below.
    if (countKreuzDamen() == 2 && std::rand() % 1000 < 900) {
        int art = NormalesSolo;
        double wert = 0.0;
        evaluateSolos(art, wert, true, NormalesSolo);
        if (!passes(wert)) {
            vorbehalt = 1;
            vorbehaltArt = 3;
            spielart = Hochzeit;
        }
    } else {
        int art = NormalesSolo;
        double wert = 0.0;
        evaluateSolos(art, wert, false, 0);
        if (passes(wert)) {
            vorbehalt = 1;
            // Kind 1 while the seat still owes its compulsory solo, 2 afterwards. The numbers
            // index the spoken keys in announceVorbehaltArt().
            vorbehaltArt = (partie && partie->isPflichtSoloGespielt(seat)) ? 2 : 1;
            spielart = art;
        }
    }

    spielartGewaehlt = true;
    // Stands last because it overrides the kind chosen above. Kind 4 then makes the solo and
    // marriage questions answer no and keeps announceSpielart() silent.
    if (mayEinmischen() && std::rand() % 1000 < 900) {
        vorbehalt = 1;
        vorbehaltArt = 4;
    }
}

// Takes the best rated solo without asking passes(), since at this point some type has to come
// out.
void KIPlayer::chooseSpielart(bool& waiting) {
    waiting = false;
    int art = NormalesSolo;
    double wert = 0.0;
    evaluateSolos(art, wert, false, 0);
    spielart = art;
}

void KIPlayer::announceGesundOderVorbehalt(bool& waiting, double speed) {
    waiting = false;
    if (soloSofort)
        return;
    say(vorbehalt == 1 ? "VORBEHALT" : "GESUND", true, speed);
}

void KIPlayer::announceVorbehaltArt(bool& waiting, double speed) {
    waiting = false;
    static const char* const keys[] = {nullptr, "PFLICHTSOLO", "LUSTSOLO", "HOCHZEIT", "EINMISCHEN"};
    // Kind 0, no reservation, says nothing; the bounds also keep the index off the null entry.
    if (vorbehaltArt >= 1 && vorbehaltArt <= 4)
        say(keys[vorbehaltArt], false, speed);
}

void KIPlayer::announceSpielart(bool& waiting, double speed) {
    waiting = false;
    if (vorbehaltArt == 4)
        return;
    saySpielart(speed);
}

void KIPlayer::answerPflichtsoloAbfrage(bool& waiting, int& declined, double speed) {
    waiting = false;
    // `declined` is the reverse of the answer: 0 for yes, 1 for no. Without a match the compulsory
    // solo counts as still owed, whereas the next method then answers no.
    const bool ja = spielart >= NormalesSolo && vorbehaltArt == 1 && !(partie && partie->isPflichtSoloGespielt(seat));
    declined = ja ? 0 : 1;
    say(ja ? "JA" : "NEIN", true, speed);
}

void KIPlayer::answerLustsoloAbfrage(bool& waiting, int& declined, double speed) {
    waiting = false;
    const bool ja = spielart >= NormalesSolo && vorbehaltArt == 2 && partie && partie->isPflichtSoloGespielt(seat);
    declined = ja ? 0 : 1;
    say(ja ? "JA" : "NEIN", true, speed);
}

void KIPlayer::answerHochzeitAbfrage(bool& waiting, int& declined, double speed) {
    waiting = false;
    const bool ja = spielart == Hochzeit && vorbehaltArt == 3 && countKreuzDamen() == 2;
    declined = ja ? 0 : 1;
    say(ja ? "JA" : "NEIN", true, speed);
}

void KIPlayer::answerEinmischenAbfrage(bool& waiting) { waiting = false; }

void KIPlayer::askSchweineAnsagenVorbehalt(bool& waiting) { waiting = false; }

bool KIPlayer::askSchweinAnsagen(bool& waiting) {
    waiting = false;
    return std::rand() % 2 == 1;
}

void KIPlayer::onSpielartFestgelegt() {
    reclassifyHand();
    rebuildSearch();
}

void KIPlayer::onParteienGeklaert() {
    reclassifyHand();
    rebuildSearch();
}

void KIPlayer::rebuildSearch() {
    // Dropped first, so that without a deal or without memory no search for the old game type is
    // left. searchCard() tries again at the next card.
    suche.reset();
    Spiel* s = getSpiel();
    if (!s)
        return;
    const RegelOptionen& r = aktuelleRegeln();
    try {
        suche = std::make_unique<KISuche>(s->getSpielart(), r.SpielOhneNeunen != 0, r.SpielMitDullen != 0,
                                          r.DullenBeiFarbsoloVerschieben != 0, r.AuswertungPunkteVerdoppeln != 0,
                                          r.AbsagenSchneider_schwarz != 0,
                                          r.AuswertungZusatzpunktFuerKeine60AbsageErstAb120 != 0);
    } catch (const std::bad_alloc&) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "KIPlayer: no memory for the card search");
    }
}

bool KIPlayer::isOwnLegal(const Karte* k) const {
    return k && hand.contains(k) && isKarteErlaubt(k);
}

std::vector<Karte*> KIPlayer::legalCards() const {
    std::vector<Karte*> out;
    for (Karte* k : hand.karteListe())
        if (isKarteErlaubt(k))
            out.push_back(k);
    return out;
}

Karte* KIPlayer::randomLegalCard() const {
    const auto& karten = hand.karteListe();
    if (karten.empty())
        return nullptr;
    // The last card is legal whatever was led.
    if (karten.size() == 1)
        return karten[0];
    // A bounded number of draws keeps the choice random, the scan ends it for sure.
    for (int i = 0; i < kZufallsVersuche; ++i) {
        Karte* k = karten[size_t(std::rand()) % karten.size()];
        if (isKarteErlaubt(k))
            return k;
    }
    // Reached when all draws missed: with one legal card among twelve that happens in about 0.4
    // percent of cases. The first legal card in hand order is taken.
    for (Karte* k : karten)
        if (isKarteErlaubt(k))
            return k;
    return nullptr;
}

Karte* KIPlayer::chooseCard(const std::vector<Karte*>& karten, bool mostPoints) const {
    Spiel* s = getSpiel();
    if (!s)
        return nullptr;
    int sMax = 0, sMin = 100, pMax = 0;
    for (Karte* k : karten) {
        const int st = s->getKartenStaerke(k);
        sMax = std::max(sMax, st);
        sMin = std::min(sMin, st);
        pMax = std::max(pMax, k->getPunkte());
    }
    // Both spans are divisors below. An empty list ends here too, as pMax is still 0. Callers take
    // the null as a sign to search instead.
    if (sMax == sMin || pMax == 0)
        return nullptr;
    Karte* beste = nullptr;
    double besterWert = 0.0;
    for (Karte* k : karten) {
        const double a = double(s->getKartenStaerke(k) - sMin) / double(sMax - sMin);
        const double b = double(k->getPunkte()) / double(pMax);
        // Weakness and points weigh the same, each from 0 to 1. For strengths 4, 8, 12 with points
        // 0, 10, 4 the values are 1.0, 1.5, 0.4 when points are wanted, so the middle card goes;
        // otherwise 2.0, 0.5, 0.6 and the first goes. On a tie the earlier card stays.
        const double wert = (1.0 - a) + (mostPoints ? b : 1.0 - b);
        if (wert > besterWert) {
            besterWert = wert;
            beste = k;
        }
    }
    return beste;
}

Karte* KIPlayer::searchCard() {
    if (!suche) {
        // Without a search object yet: make one for the next card, play at random now.
        rebuildSearch();
        return nullptr;
    }
    return suche->findeKarte(*this);
}

void KIPlayer::lay(Karte* k) {
    if (!k || !partie)
        return;
    // The card is moved before karteGespielt() reports it, so the report meets the new state.
    partie->moveKarte(k, partie->getStapel(20));
    karteGespielt(*this);
}

void KIPlayer::playKarte(bool& waiting) {
    waiting = false;
    Karte* k = hand.size() == 1 ? hand.getKarte(0) : searchCard();
    // Catches a null as well as a card that is not in the hand or not allowed.
    if (!isOwnLegal(k))
        k = randomLegalCard();
    lay(k);
}

void KIPlayer::followKarte(int position, bool& waiting) {
    waiting = false;
    Spiel* s = getSpiel();
    Karte* k = nullptr;
    bool suchen = true;

    if (hand.size() == 1) {
        k = hand.getKarte(0);
        suchen = false;
    } else {
        const std::vector<Karte*> erlaubt = legalCards();
        if (erlaubt.size() == 1) {
            k = erlaubt[0];
            // Three cards lie and this seat closes the trick, so its outcome can be worked out
            // exactly for each legal card.
            suchen = false;
        } else if (s && position == 2 && s->getAktuellerStich() && s->getAktuellerStich()->size() == 3) {
            const Stich& stich = *s->getAktuellerStich();
            const int nummer = int(s->getStiche().size());
            Player* sieger = nullptr;
            Karte* siegKarte = nullptr;
            s->getStichGewinner(stich, sieger, siegKarte, nummer);
            // The trick already belongs to the own party, so points are thrown into it. While the
            // parties are unknown, the other branch is taken.
            if (s->getVertrag().parteienBekannt && sieger && s->isRePartei(sieger) == s->isRePartei(this)) {
                k = chooseCard(erlaubt, true);
            } else {
                bool kannGewinnen = false;
                for (Karte* c : erlaubt) {
                    // Tried on a copy, so the trick on the table stays untouched.
                    Stich probe = stich;
                    probe.karten.push_back(c);
                    Player* w = nullptr;
                    Karte* wk = nullptr;
                    s->getStichGewinner(probe, w, wk, nummer);
                    if (w == this) {
                        kannGewinnen = true;
                        break;
                    }
                }
                // Nothing can win, so a weak card with few points goes. If some card could win, k
                // stays null and the search weighs whether it is worth it.
                if (!kannGewinnen)
                    k = chooseCard(erlaubt, false);
            }
            suchen = (k == nullptr);
        }
    }

    if (suchen)
        k = searchCard();
    if (!isOwnLegal(k))
        k = randomLegalCard();
    lay(k);
}

}  // namespace model
