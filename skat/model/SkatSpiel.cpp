/*
 * Keeps the live record of one deal and answers its rule questions: who sits where, who plays
 * alone, which card may be played and who takes a trick. setGeber comes first, because turn order
 * and the party questions work on the three positions it fills. Once bidding has marked players as
 * weg, the first question about the parties derives and caches them. Cards then arrive through
 * onKarteGespielt, which builds the tricks and passes the turn on until a trick is full; the
 * caller then names the winner and hands over the lead.
 */
#include "model/SkatSpiel.h"

#include <string>

#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatProfil.h"
#include "model/SkatSpielState.h"

namespace model {
inline namespace skat {

// The state machine receives this while the deal is still being built, which works because the
// states only store the pointer.
SkatSpiel::SkatSpiel(SkatPartie* partie)
    : partie(partie), stateMachine(std::make_unique<SkatSpielStateMachine>(this))
{
    // Room for all ten tricks up front avoids reallocation, so pointers from getAktuellerStich and
    // getLetzterStich stay valid while later tricks are added.
    stiche.reserve(kStichZahl);
}

// Defined here, where SkatSpielStateMachine is complete, as unique_ptr needs that to delete it.
SkatSpiel::~SkatSpiel() = default;

int SkatSpiel::getStateIndex() const { return stateMachine->getCurrentIndex(); }

void SkatSpiel::setGeber(int sitz)
{
    const int n = static_cast<int>(partie->anzahlSpieler);
    // The second modulo brings negative seats into range too: with three players, -1 becomes (-1 +
    // 3) % 3 = 2.
    geberIndex = ((sitz % n) + n) % n;
    vorhandIndex = (geberIndex + 1) % n;
    mittelhandIndex = (geberIndex + 2) % n;
    // With three players this comes round to the dealer, who plays as Hinterhand; with four the
    // dealer sits out.
    hinterhandIndex = (geberIndex + 3) % n;
    aussetzerIndex = n == 4 ? geberIndex : -1;
    geber = partie->getPlayer(geberIndex);
    vorhand = partie->getPlayer(vorhandIndex);
    mittelhand = partie->getPlayer(mittelhandIndex);
    hinterhand = partie->getPlayer(hinterhandIndex);
    aussetzer = n == 4 ? geber : nullptr;
    aktuellerSpieler = vorhand;
    aktuellerIndex = 0;
    // Emitted last, so listeners find the seats and the first player already set.
    geberBestimmt(geber);
}

Player* SkatSpiel::getSpielerAnPosition(int position) const
{
    switch (position) {
    case 0: return vorhand;
    case 1: return mittelhand;
    case 2: return hinterhand;
    default: return nullptr;
    }
}

int SkatSpiel::anzahlWeg() const
{
    int n = 0;
    for (int i = 0; i < 3; ++i)
        if (Player* p = getSpielerAnPosition(i); p && p->weg)
            ++n;
    return n;
}

// Mittelhand bids against Vorhand first; once one of them is out, Hinterhand bids against the one
// left. If Mittelhand and Hinterhand have both passed, Vorhand is asked for a bid. Null until the
// seats are filled.
Player* SkatSpiel::getSager() const
{
    if (!vorhand || !mittelhand || !hinterhand)
        return nullptr;
    if (!mittelhand->weg)
        return vorhand->weg ? hinterhand : mittelhand;
    return hinterhand->weg ? vorhand : hinterhand;
}

// Takes the first position that has not passed as declarer and the other two as opponents. The
// result is kept for the rest of the deal, so asking before the bidding is settled can fix the
// wrong player.
void SkatSpiel::bestimmeParteien()
{
    if (parteienBestimmt)
        return;
    for (int i = 0; i < 3; ++i) {
        Player* p = getSpielerAnPosition(i);
        if (p && !p->weg) {
            alleinspieler = p;
            break;
        }
    }
    if (!alleinspieler)
        return; // all passed: nothing cached
    int g = 0;
    for (int i = 0; i < 3; ++i) {
        Player* p = getSpielerAnPosition(i);
        if (p && p != alleinspieler && g < 2)
            gegenspieler[static_cast<size_t>(g++)] = p;
    }
    parteienBestimmt = true;
}

Player* SkatSpiel::getAlleinspieler()
{
    if (ramsch)
        return nullptr;
    bestimmeParteien();
    return alleinspieler;
}

Player* SkatSpiel::getGegenspieler(int i)
{
    if (ramsch || i < 0 || i > 1)
        return nullptr;
    bestimmeParteien();
    return parteienBestimmt ? gegenspieler[static_cast<size_t>(i)] : nullptr;
}

bool SkatSpiel::isGegenspieler(Player* spieler)
{
    if (ramsch || !spieler)
        return false;
    return spieler == getGegenspieler(0) || spieler == getGegenspieler(1);
}

Player* SkatSpiel::getPartner(Player* spieler)
{
    if (!isGegenspieler(spieler))
        return nullptr;
    return spieler == getGegenspieler(0) ? getGegenspieler(1) : getGegenspieler(0);
}

// Both opponents collect on one stack, chosen by their pair of seats: seats 0 and 2 give stack 8,
// seats 1 and 2 give stack 10. Sorting the seats first makes the argument order irrelevant.
KartenStapel* SkatSpiel::getGegenspielerStichStapel(Player* a, Player* b)
{
    if (!isGegenspieler(a) || !isGegenspieler(b) || a == b)
        return nullptr;
    int s1 = a->getSitz(), s2 = b->getSitz();
    if (s1 > s2)
        std::swap(s1, s2);
    int sitz = -1;
    if (s1 == 0 && s2 == 1) sitz = 1;
    else if (s1 == 1 && s2 == 2) sitz = 2;
    else if (s1 == 2 && s2 == 3) sitz = 3;
    else if (s1 == 0 && s2 == 3) sitz = 0;
    else if (s1 == 0 && s2 == 2) sitz = 0;
    else if (s1 == 1 && s2 == 3) sitz = 1;
    return sitz < 0 ? nullptr : partie->getStapel(8 + sitz);
}

const Stich* SkatSpiel::getAktuellerStich() const { return stiche.empty() ? nullptr : &stiche.back(); }

const Stich* SkatSpiel::getLetzterStich() const
{
    if (stiche.empty())
        return nullptr;
    if (stiche.back().istVoll())
        return &stiche.back();
    // The trick at the end has just been begun, so the last full one is the entry before it.
    if (stiche.size() >= 2 && stiche[stiche.size() - 2].istVoll())
        return &stiche[stiche.size() - 2];
    return nullptr;
}

void SkatSpiel::onKarteGespielt(Karte* karte)
{
    karte->setAufgedeckt(true);
    // A full trick stays at the end of the list until the next card opens a new record.
    if (stiche.empty() || stiche.back().istVoll())
        stiche.emplace_back();
    Stich& s = stiche.back();
    s.karten[static_cast<size_t>(s.anzahl++)] = karte;
    // The turn stays put after the third card: who leads next depends on the winner and is set
    // through setAktuellerSpieler.
    if (s.istVoll())
        return;
    Player* vorher = aktuellerSpieler;
    aktuellerIndex = (aktuellerIndex + 1) % 3;
    aktuellerSpieler = getSpielerAnPosition(aktuellerIndex);
    spielerWechsel(vorher, aktuellerSpieler);
}

void SkatSpiel::setStichGewinner(Player* gewinner)
{
    if (!stiche.empty())
        stiche.back().gewinner = gewinner;
}

// Player and position change together, because onKarteGespielt counts on from aktuellerIndex. A
// null player, or one outside the three positions, changes nothing and emits nothing.
void SkatSpiel::setAktuellerSpieler(Player* spieler)
{
    for (int i = 0; i < 3; ++i) {
        if (spieler && getSpielerAnPosition(i) == spieler) {
            aktuellerSpieler = spieler;
            aktuellerIndex = i;
            spielerWechsel(spieler, spieler);
            return;
        }
    }
}

void SkatSpiel::announceSpiel(Player* alleinspielerNeu)
{
    angesagt = true;
    for (unsigned i = 0; i < partie->anzahlSpieler; ++i) {
        Player* p = partie->getPlayer(static_cast<int>(i));
        if (p && p != alleinspielerNeu)
            p->reclassifyHand();
    }
    spielAngesagt(alleinspielerNeu);
}

bool SkatSpiel::isTrumpf(const Karte* karte) const
{
    if (!karte)
        return false;
    // Suit games share their values with the cards' farbe, so one comparison finds the trump suit.
    // In Null nothing is trump and a jack is a plain card of its suit.
    if (spielart >= SpielartKaro && spielart <= SpielartKreuz)
        return karte->isBube() || karte->farbe == spielart;
    if (spielart == SpielartGrand)
        return karte->isBube();
    return false;
}

bool SkatSpiel::hatTrumpf(const KarteSortierer& hand) const
{
    if (spielart == SpielartGrand)
        return !hand.buben.empty();
    if (spielart >= SpielartKaro && spielart <= SpielartKreuz)
        return !hand.buben.empty() || !hand.farben[static_cast<size_t>(spielart)].empty();
    return false;
}

// Reads the sorted lists in hand rather than its cards, so they must be classified for the current
// spielart. A missing, empty or full trick allows any card, since the card would then lead.
bool SkatSpiel::isKarteErlaubt(const Karte* karte, const KarteSortierer& hand, const Stich* s) const
{
    if (!karte || !s || s->anzahl == 0 || s->anzahl == 3)
        return true;
    const Karte* erste = s->erste();
    if (isTrumpf(erste)) {
        if (!isTrumpf(karte) && hatTrumpf(hand))
            return false;
        return true;
    }
    // A trump does not count as following, even when its suit matches: with a plain Kreuz card led
    // in a Karo game, the Kreuz jack is refused while other Kreuz cards are held.
    if ((isTrumpf(karte) || karte->farbe != erste->farbe) && !hand.farben[static_cast<size_t>(erste->farbe)].empty())
        return false;
    return true;
}

Player* SkatSpiel::getStichGewinner(const Stich& s) const
{
    const Karte* erste = s.erste();
    if (!erste)
        return nullptr;
    const Karte* bester = nullptr;
    for (int i = 0; i < s.anzahl; ++i) {
        const Karte* k = s.karten[static_cast<size_t>(i)];
        // Any trump beats the led suit, so plain cards are compared only if this loop finds none.
        if (isTrumpf(k) && (!bester || k->trumpfRang() > bester->trumpfRang()))
            bester = k;
    }
    if (!bester) {
        const bool nullOrdnung = spielart == SpielartNull;
        bester = erste;
        for (int i = 1; i < s.anzahl; ++i) {
            const Karte* k = s.karten[static_cast<size_t>(i)];
            if (k->farbe != erste->farbe)
                continue;
            const int rang = nullOrdnung ? k->nullRang() : k->wert;
            const int besterRang = nullOrdnung ? bester->nullRang() : bester->wert;
            if (rang > besterRang)
                bester = k;
        }
    }
    return bester->besitzer;
}

void SkatSpiel::startRamsch()
{
    // Ramsch borrows Grand's rule that only jacks are trump; the ramsch flag keeps the party
    // questions from naming a declarer.
    spielart = SpielartGrand;
    if (partie->ramschSpieleZuSpielen < 2)
        partie->statusNachricht(partie->text("TEXT_RAMSCH_WIRD_GESPIELT"));
    else
        partie->statusNachricht(partie->textMitZahl("TEXT_RAMSCH_NOCH_X_SPIELE_ZU_SPIELEN", partie->ramschSpieleZuSpielen));
    announceSpiel(nullptr);
    ramsch = true;
}

bool SkatSpiel::canPlayerSpritzen(Player* spieler)
{
    if (!spieler || !angesagt || ramsch || !partie->spritzenAktiv)
        return false;
    const SkatRegelOptionen& regeln = profile::aktuellesSkatProfil().regelOptionen;
    if (!regeln.Spritzen)
        return false;
    const int grenze = regeln.SpritzeZippe ? 4 : regeln.SpritzeBock ? 3 : 2;
    if (spritzenAnzahl >= grenze)
        return false;
    Player* d = getAlleinspieler();
    // The sides alternate: opponents raise at 0 and 2, the declarer answers at 1 and 3. With
    // neither SpritzeBock nor SpritzeZippe the limit is 2, so it ends after one raise and one
    // answer.
    if (spritzenAnzahl % 2 == 0) {
        if (spieler == d || !isGegenspieler(spieler))
            return false;
        // The first raise needs a full hand of ten, so it must come before that opponent's first
        // card.
        if (spritzenAnzahl == 0 && spieler->hand.size() <= 9)
            return false;
    } else if (spieler != d) {
        return false;
    }
    return spieler->maySpritzen();
}

bool SkatSpiel::spritzen(Player* spieler)
{
    if (!canPlayerSpritzen(spieler))
        return false;
    if (spritzenAnzahl < kMaxSpritzen)
        ++spritzenAnzahl;
    // The count is already raised here, so the first call uses TEXT_SPRITZE1.
    spieler->sagen(partie->text("TEXT_SPRITZE" + std::to_string(spritzenAnzahl)));
    spieler->spritzeStufe = spritzenAnzahl;
    return true;
}

} // namespace skat
} // namespace model
