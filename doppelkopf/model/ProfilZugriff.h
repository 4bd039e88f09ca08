// What the model reads of the current profile, live. The application points these
// hooks at the profile manager; without that the model runs on built-in defaults.
#pragma once
#include <functional>
#include <string>

namespace model {

class RegelOptionen;
class SimpleSpielAuswertung;

struct SpielerSitzEinstellung {
    int seatKind = 0;  // 0 computer, 1 human
    std::string name;
    bool male = true;
};

struct ProfilZugriff {
    std::function<RegelOptionen&()> regeln;
    std::function<int()> gameplaySpeed;
    std::function<bool()> skipKartenMischenGebenAnimation;
    std::function<bool()> useVertonung;
    std::function<int()> soundVolume;
    std::function<int(int farbe)> kartenFarbeBezeichnerIndex;
    std::function<int(int wert)> kartenWertBezeichnerIndex;
    std::function<SpielerSitzEinstellung(int seat)> spieler;
    std::function<void(double dt)> addSpielzeit;
    std::function<void()> countEingemischtesSpiel;
    std::function<void(const SimpleSpielAuswertung&)> recordSpiel;
};

// the hooks in use (defaults set at first use)
ProfilZugriff& profilZugriff();
// restores the built-in defaults (own rules record with its defaults, all seats computer)
void resetProfilZugriff();
// the built-in rules record used when no profile is attached
RegelOptionen& standardRegeln();

// shortcuts
RegelOptionen& aktuelleRegeln();
double speedFactor();  // GameplaySpeed 0 -> 0.75, 2 -> 2.0, 3 -> 3.0, else 1.0
double speedFactorFor(int gameplaySpeed);

} // namespace model
