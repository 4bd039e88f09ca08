// Lets the model read the current profile live, through its profile hooks.
#include <algorithm>

#include "model/Partie.h"
#include "model/Player.h"
#include "model/ProfilZugriff.h"
#include "model/Spiel.h"
#include "model/SpielAuswertung.h"
#include "profile/ProfilManager.h"

namespace profile {

namespace {

// Looks the profile up anew at each call, so a hook sees the new profile right after
// replaceCurrentProfil. Needs current to be set, which the manager's constructor does.
ProfilDaten& aktuell() { return *ProfilManager::instance()->current; }

} // namespace

void recordSpielInStatistik(ProfilStatistik& statistik, const model::SimpleSpielAuswertung& a)
{
    // An evaluation without a deal, a deal without a match and a match without a player at seat 0
    // all end as a null ich and count nothing.
    const model::Partie* partie = a.spiel ? a.spiel->getPartie() : nullptr;
    const model::Player* ich = partie ? partie->getPlayer(0) : nullptr;
    if (!ich || !ich->isHuman())
        return;
    // Winners are matched by address, so gewinner has to point to the match's own player objects.
    const bool gewonnen = std::find(a.gewinner.begin(), a.gewinner.end(), ich) != a.gewinner.end();
    statistik.recordSpiel(partie->getSpieleGespielt() + 1, partie->getRunden(), gewonnen, a.getPunkte(0));
}

void verbindeModellMitProfil()
{
    model::ProfilZugriff& z = model::profilZugriff();
    // The return type is spelled out because the lambda would otherwise return a copy. Callers
    // must not keep the reference: replaceCurrentProfil destroys the profile it points into.
    z.regeln = []() -> model::RegelOptionen& { return aktuell().regelOptionen; };
    z.gameplaySpeed = [] { return aktuell().allgemeineOptionen.gameplaySpeed; };
    z.skipKartenMischenGebenAnimation = [] { return aktuell().allgemeineOptionen.skipKartenMischenGebenAnimation; };
    z.useVertonung = [] { return aktuell().soundOptionen.useVertonung; };
    z.soundVolume = [] { return aktuell().soundOptionen.soundVolume; };
    z.kartenFarbeBezeichnerIndex = [](int farbe) {
        const auto& k = aktuell().kartenOptionen.KartenFarbeBezeichnerIndex;
        // The index is checked before the table is read: 3 reads the last entry, -1 or 4 gives 0.
        return (farbe >= 0 && farbe < 4) ? k[farbe] : 0;
    };
    z.kartenWertBezeichnerIndex = [](int wert) {
        const auto& k = aktuell().kartenOptionen.KartenWertBezeichnerIndex;
        return (wert >= 0 && wert < 6) ? k[wert] : 0;
    };
    z.spieler = [](int seat) {
        model::SpielerSitzEinstellung e;
        const SpielerOptionen& s = aktuell().spielerOptionen;
        // A seat out of range gets the default-constructed settings.
        if (seat >= 0 && seat < SpielerOptionen::kSitze) {
            e.seatKind = s.seatKind[seat];
            e.name = s.playerName[seat];
            e.male = s.playerGeschlecht[seat];
        }
        return e;
    };
    z.addSpielzeit = [](double dt) { aktuell().statistik.gespielteZeitInSec += dt; };
    z.countEingemischtesSpiel = [] { ++aktuell().statistik.anzEingemischteSpiele; };
    z.recordSpiel = [](const model::SimpleSpielAuswertung& a) { recordSpielInStatistik(aktuell().statistik, a); };
}

} // namespace profile
