/*
 * Runs a match from the first deal to the last: it creates the cards and players, replaces one
 * SkatSpiel by the next and moves cards between stacks. update drives the state machine of the
 * current deal, and moveKarte reports to the deal each card that reaches the trick. endOfSpiel
 * then books the result and may add Ramsch or Bock deals, and startSpiel goes on from there. The
 * number of deals played selects the stored shuffle, so a repeated deal finds the same one.
 */
#include "model/SkatPartie.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "TextFormat.h"
#include "core/TovLocalization.h"
#include "model/SeedMix.h"
#include "model/SimpleChat.h"
#include "ki/SkatKIPlayer.h"
#include "model/SkatAuswertung.h"
#include "model/SkatPlayer.h"
#include "model/SkatProfil.h"
#include "model/SkatSpiel.h"
#include "model/SkatSpielState.h"

namespace model {
inline namespace skat {

SkatPartie::SpielerFabrik& SkatPartie::spielerFabrik()
{
    // Handed out by reference: assigning to it changes who fills the seats of matches constructed
    // afterwards.
    static SpielerFabrik fabrik = &SkatPartie::standardSpieler;
    return fabrik;
}

Player* SkatPartie::standardSpieler(int sitz, int seatKind, SkatPartie* partie, const std::string& name)
{
    // the user always sits at seat 0; the others follow the profile (1 user, 0 computer)
    if (sitz == 0 || seatKind == 1)
        return new HumanPlayer(sitz, partie, name);
    return new KIPlayer(sitz, partie, name);
}

Player* SkatPartie::computerSpieler(int sitz, int, SkatPartie* partie, const std::string& name)
{
    // The seat kind is ignored, so even seat 0 gets a computer player.
    return new KIPlayer(sitz, partie, name);
}

std::function<uint32_t()>& SkatPartie::zufallsSeed()
{
    // Replaceable through the reference. A function that returns a fixed number makes the shuffles
    // of a new match repeatable, since the constructor seeds rand() with it right before drawing
    // them.
    static std::function<uint32_t()> seed = [] {
        const auto jetzt = std::chrono::steady_clock::now().time_since_epoch().count();
        return mixSeed96(static_cast<int32_t>(std::time(nullptr)), static_cast<int32_t>(jetzt),
                         static_cast<int32_t>(getpid()));
    };
    return seed;
}

SkatPartie::SkatPartie(const profile::SkatSpielstand* spielstand)
{
    // Must exist before the chat, which is given a pointer to it.
    gameEventSignal = std::make_unique<GameEventSignal>();
    chat = std::make_unique<SimpleChat>(gameEventSignal.get(), 3);
    kartenStapel.createDeck();
    alleKarten = kartenStapel.copyKarten();
    // the scratch classifications get their memory now, not during play
    KartenStapel::sortierHilfe();
    Player::matadorSortierer();

    const profile::SkatProfilDaten& profil = profile::aktuellesSkatProfil();
    maxRunden = profil.regelOptionen.MaxRunden;
    if (spielstand)
        maxRunden = spielstand->MaxRunden;
    // A saved match brings its own number of rounds, otherwise the profile's counts. Either is
    // limited here, because it sizes the list of shuffles below.
    maxRunden = std::clamp(maxRunden, SkatRegelOptionen::kMinRunden, SkatRegelOptionen::kMaxRunden);
    dreiSpieler = profil.spielerOptionen.dreiSpieler;
    // the deal, the layouts and the score table are built for three seats
    anzahlSpieler = 3;
    anzahlSpiele = maxRunden * static_cast<int>(anzahlSpieler);
    if (spielstand) {
        // Saved counters are brought into range before use. The division gives the round counted
        // from 0: after 7 deals with three seats it is 2.
        anzSpieleGespielt = static_cast<unsigned>(std::clamp(spielstand->AnzSpieleGespielt, 0, anzahlSpiele));
        runde = anzSpieleGespielt / anzahlSpieler;
        ramschSpieleZuSpielen = std::max(0, spielstand->RamschSpieleZuSpielen);
        bockSpieleZuSpielen = std::max(0, spielstand->BockSpieleZuSpielen);
        ersterGeberIndex = std::clamp(spielstand->ErsterGeberIndex, 0, static_cast<int>(anzahlSpieler) - 1);
        punkteTabelle = spielstand->punkteTabelle;
        chat->setEntries(spielstand->chat);
    } else {
        // Has to come before the resize below, where each new KartenMischung draws its order from
        // rand().
        std::srand(zufallsSeed()());
    }
    kartenMischungen.resize(static_cast<size_t>(anzahlSpiele));
    if (spielstand)
        setKartenMischungen(spielstand->kartenMischungen);
    createPlayers(spielstand);
    if (spielstand) {
        // startSpiel(true) copies these saved values back into the counters, so without this step
        // the loaded counts would be lost. The argument true also keeps the number of deals played
        // as loaded.
        gesicherteRamschSpiele = ramschSpieleZuSpielen;
        gesicherteBockSpiele = bockSpieleZuSpielen;
        startSpiel(true);
    } else {
        startFirstSpiel();
    }
}

SkatPartie::~SkatPartie()
{
    // The deal goes first, while the players and cards it works with still exist.
    spiel.reset();
    for (Player*& p : players) {
        delete p;
        p = nullptr;
    }
    // The stacks let go of their pointers before the cards are deleted. alleKarten lists each card
    // wherever it lies at the end, so each is deleted exactly once.
    skatStapel.vergessen();
    kartenStapel.vergessen();
    stich.vergessen();
    for (Karte* k : alleKarten)
        delete k;
    alleKarten.clear();
    // The chat was given a pointer to the signal, so it has to go before it.
    chat.reset();
    gameEventSignal.reset();
}

void SkatPartie::createPlayers(const profile::SkatSpielstand* spielstand)
{
    const profile::SpielerOptionen& optionen = profile::aktuellesSkatProfil().spielerOptionen;
    for (unsigned i = 0; i < anzahlSpieler; ++i) {
        const int sitz = static_cast<int>(i);
        // The factory may decline a seat by returning null; the standard player then takes it.
        Player* p = spielerFabrik()(sitz, optionen.seatKind[i], this, optionen.getPlayerName(sitz));
        if (!p)
            p = standardSpieler(sitz, optionen.seatKind[i], this, optionen.getPlayerName(sitz));
        // the saved name, even an empty one: the table's name panel shows the same
        if (spielstand)
            p->setName(spielstand->getPlayerName(sitz));
        players[i] = p;
    }
    // The fourth place stays empty, so getPlayer(3) and the stacks of seat 3 yield null.
    players[3] = nullptr;
}

Player* SkatPartie::getPlayer(int sitz) const
{
    return sitz >= 0 && sitz < 4 ? players[static_cast<size_t>(sitz)] : nullptr;
}

void SkatPartie::startFirstSpiel()
{
    spiel = std::make_unique<SkatSpiel>(this);
    partieStarted();
    // Remembered so that startSpiel(true) can repeat the first deal with the same counters.
    gesicherteRamschSpiele = ramschSpieleZuSpielen;
    gesicherteBockSpiele = bockSpieleZuSpielen;
}

void SkatPartie::startSpiel(bool wiederholen)
{
    // The dealer of the first deal is known only to that deal, so it must be read before the
    // reset.
    if (anzSpieleGespielt == 0 && spiel && spiel->geberIndex >= 0)
        ersterGeberIndex = spiel->geberIndex;
    spiel.reset();
    if (wiederholen) {
        ramschSpieleZuSpielen = gesicherteRamschSpiele;
        bockSpieleZuSpielen = gesicherteBockSpiele;
    } else {
        ++anzSpieleGespielt;
        runde = anzSpieleGespielt / anzahlSpieler;
        if (ramschSpieleZuSpielen > 0)
            --ramschSpieleZuSpielen;
        if (bockSpieleZuSpielen > 0)
            --bockSpieleZuSpielen;
        // a repeated deal starts with the counters this deal starts with
        gesicherteRamschSpiele = ramschSpieleZuSpielen;
        gesicherteBockSpiele = bockSpieleZuSpielen;
    }
    // After the last round no new deal is made and spiel stays null, which update and moveKarte
    // test for. With 12 rounds that happens once 36 deals are played.
    if (runde >= static_cast<unsigned>(maxRunden))
        return;
    spiel = std::make_unique<SkatSpiel>(this);
    // Set before spielStarted so that listeners already see whether the deal counts as Bock.
    spiel->bock = bockRundenAktiv && bockSpieleZuSpielen > 0;
    spielStarted();
}

KartenStapel* SkatPartie::getStapel(int index) const
{
    if (index < 0 || index >= kAnzahlStapel)
        return nullptr;
    if (index == kStichStapel)
        return const_cast<KartenStapel*>(&stich);
    if (index == kSkatStapel)
        return const_cast<KartenStapel*>(&skatStapel);
    if (index == kDeckStapel)
        return const_cast<KartenStapel*>(&kartenStapel);
    // Apart from the three table stacks above, the index combines seat and group: 9 gives seat 9 %
    // 4 = 1 and group 9 / 4 = 2, the won tricks of seat 1.
    Player* p = players[static_cast<size_t>(index % 4)];
    if (!p)
        return nullptr;
    switch (index / 4) {
    case 0: return &p->hand;
    case 1: return &p->ausgeteilt;
    case 2: return &p->gewonneneStiche;
    case 3: return &p->geberStapel;
    default: return &p->mischStapel;
    }
}

Player* SkatPartie::findHandOwner(const KartenStapel* stapel) const
{
    for (Player* p : players)
        if (p && &p->hand == stapel)
            return p;
    return nullptr;
}

void SkatPartie::moveKarte(Karte* karte, KartenStapel* ziel)
{
    if (!spiel || !karte || !ziel)
        return;
    // Read now because removeKarte clears it, and the signal below still needs the source.
    KartenStapel* von = karte->stapel;
    if (von)
        von->removeKarte(karte);
    ziel->addKarte(karte);
    karteMoved(karte, von, ziel);
    // The owner changes only when a card enters a hand, so a card in the trick still names the
    // player whose hand it left.
    if (Player* besitzer = findHandOwner(ziel))
        karte->besitzer = besitzer;
    // Reported last, when stack, signal and owner are settled. The deal is tested again because
    // signal listeners have run since the first test.
    if (ziel == &stich && spiel)
        spiel->onKarteGespielt(karte);
}

void SkatPartie::moveAllKarten(KartenStapel* von, KartenStapel* nach)
{
    if (!von || !nach)
        return;
    // The count is fixed beforehand: moveKarte does nothing without a deal, and with von equal to
    // nach the stack would never run empty, so a loop until empty would not end. Taking the first
    // card each time keeps the order.
    const int anzahl = von->size();
    for (int i = 0; i < anzahl; ++i)
        moveKarte(von->getKarte(0), nach);
}

void SkatPartie::update(double dt)
{
    if (spiel) {
        SpielState* state = spiel->getStateMachine().current();
        state->elapsed += dt;
        // Strictly greater, so a state with delay 0 becomes due at the first step with a positive
        // dt.
        if (state->elapsed > state->delay)
            state->due = true;
        // may delete the deal: nothing of it is read afterwards
        state->update(dt);
    }
    // Playing time counts only with a human at seat 0, and it goes on between deals.
    Player* mensch = players[0];
    if (mensch && mensch->isMensch())
        profile::aktuellesSkatProfil().statistik.gespielteZeitInSec += dt;
}

void SkatPartie::endOfSpiel()
{
    auswertungBestaetigt = false;
    // Needs a current deal, which is read without a test. Score table and extra rounds are brought
    // up to date before auswertungReady, so its listeners find them complete.
    SimpleSpielAuswertung auswertung(*spiel);
    spiel->ergebnisErfasst = true;
    profile::recordSkatSpiel(profile::aktuellesSkatProfil().statistik, auswertung);
    punkteTabelle.addRow(auswertung);
    addRamschRunde(auswertung);
    addBockRunde(auswertung);
    auswertungReady(auswertung);
}

bool SkatPartie::unentschieden(const SimpleSpielAuswertung& a)
{
    // Both sides are compared, so a result of 0 to 0 is no tie.
    return a.augenAlleinspieler == 60 && a.augenGegenspieler == 60;
}

bool SkatPartie::grandHand() const
{
    // Reads the deal untested; addRamschRunde and addBockRunde make sure beforehand that there is
    // one.
    return spiel->spielart == SpielartGrand && spiel->stufe > 1 && !spiel->ouvert;
}

bool SkatPartie::spritzeErfolgreich(const SimpleSpielAuswertung& a) const
{
    // After an odd number, two winners are required and neither may be the soloist; after an even
    // one, the soloist must be the only winner. A Ramsch deal fails with an odd number; with an
    // even one a second winner does not matter, as long as the first is the player
    // getAlleinspieler returns.
    const int anzahl = spiel->spritzenAnzahl;
    if (anzahl == 0)
        return false;
    Player* d = spiel->getAlleinspieler();
    if (anzahl % 2 == 1)
        return !spiel->ramsch && a.gewinner[0] && a.gewinner[1] && a.gewinner[0] != d && a.gewinner[1] != d;
    const bool einer = (a.gewinner[0] && !a.gewinner[1]) || spiel->ramsch;
    return einer && a.gewinner[0] && a.gewinner[0] == d;
}

void SkatPartie::addRamschRunde(const SimpleSpielAuswertung& a)
{
    if (!spiel || !ramschRundenAktiv || spiel->ramsch)
        return;
    const SkatRegelOptionen& r = profile::aktuellesSkatProfil().regelOptionen;
    // The conditions are joined, so a deal that meets several still adds three deals, not six or
    // nine.
    if ((r.RamschRundeNach6060 && unentschieden(a)) || (r.RamschRundeNachGrandHand && grandHand()) ||
        (r.RamschRundeNachSpritzeErfolg && spritzeErfolgreich(a)))
        ramschSpieleZuSpielen += 3;
}

void SkatPartie::addBockRunde(const SimpleSpielAuswertung& a)
{
    if (!spiel || !bockRundenAktiv)
        return;
    // Unlike in addRamschRunde, a Ramsch deal can add rounds here too.
    const SkatRegelOptionen& r = profile::aktuellesSkatProfil().regelOptionen;
    if ((r.BockRundeNach6060 && unentschieden(a)) || (r.BockRundeNachGrandHand && grandHand()) ||
        (r.BockRundeNachSpritzeErfolg && spritzeErfolgreich(a)))
        bockSpieleZuSpielen += 3;
}

void SkatPartie::applyKartenMischung(KartenStapel& stapel)
{
    // Once the deals are used up, the stack keeps its order and gemischt does not fire.
    if (anzSpieleGespielt < kartenMischungen.size()) {
        kartenMischungen[anzSpieleGespielt].applyTo(stapel);
        gemischt();
    }
}

void SkatPartie::setKartenMischungen(const std::vector<KartenMischung>& liste)
{
    // Only a list with one shuffle per deal is taken; otherwise the random ones drawn in the
    // constructor stay.
    if (liste.size() == kartenMischungen.size())
        kartenMischungen = liste;
    else
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Saved match holds %zu shuffles for %zu deals; new ones are dealt",
                    liste.size(), kartenMischungen.size());
}

std::string SkatPartie::text(const std::string& key) const
{
    if (!localization)
        return key;
    const std::string& t = localization->getText(key);
    // A missing translation shows its key instead of an empty label.
    return t.empty() ? key : t;
}

std::string SkatPartie::textMitZahl(const std::string& key, int zahl) const
{
    // Language 1 selects the English built-in sentence; other languages, and a match without
    // localization, get the German one, for example "Ramsch: noch 2 Spiele." It steps in when the
    // translation is empty.
    const bool englisch = localization && localization->getLanguage() == 1;
    const char* eingebaut = englisch ? "Ramsch: %d more games to play." : "Ramsch: noch %d Spiele.";
    const textformat::Arg werte[] = {zahl};
    const std::string format = localization ? localization->getText(key) : std::string();
    return textformat::formatOr(format.empty() ? std::string_view(eingebaut) : std::string_view(format), eingebaut,
                                werte, key);
}

void SkatPartie::statusNachricht(const std::string& t)
{
    sendeTextNachricht(*gameEventSignal, 2.5, nullptr, t, false);
}

} // namespace skat
} // namespace model
