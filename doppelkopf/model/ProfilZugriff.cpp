/*
 * Gives the model its settings through replaceable function hooks, with defaults that work without
 * a real profile. The hooks live in one static object built on first use. Rules and speed are read
 * through it at the time of the call, so a replaced hook takes effect at once.
 */
#include "model/ProfilZugriff.h"
#include "model/RegelOptionen.h"
#include <string>

namespace model {

RegelOptionen& standardRegeln() {
    static RegelOptionen regeln;
    return regeln;
}

namespace {
void setzeStandard(ProfilZugriff& z) {
    z.regeln = []() -> RegelOptionen& { return standardRegeln(); };
    z.gameplaySpeed = [] { return 1; };
    z.skipKartenMischenGebenAnimation = [] { return false; };
    z.useVertonung = [] { return false; };
    z.soundVolume = [] { return 80; };
    z.kartenFarbeBezeichnerIndex = [](int) { return 0; };
    z.kartenWertBezeichnerIndex = [](int) { return 0; };
    z.spieler = [](int seat) {
        SpielerSitzEinstellung s;
        s.seatKind = 0;
        s.name = "Spieler " + std::to_string(seat + 1);
        s.male = seat % 2 == 0;
        return s;
    };
    z.addSpielzeit = [](double) {};
    z.countEingemischtesSpiel = [] {};
    z.recordSpiel = [](const SimpleSpielAuswertung&) {};
}
} // namespace

ProfilZugriff& profilZugriff() {
    static ProfilZugriff z = [] {
        ProfilZugriff n;
        setzeStandard(n);
        return n;
    }();
    return z;
}

// Refills the existing object, so references handed out earlier stay valid.
void resetProfilZugriff() {
    setzeStandard(profilZugriff());
    standardRegeln().setDefaults();
}

RegelOptionen& aktuelleRegeln() {
    auto& z = profilZugriff();
    return z.regeln ? z.regeln() : standardRegeln();
}

// Steps 0 to 3 give 0.75, 1, 2 and 3; other values count as step 1.
double speedFactorFor(int s) {
    switch (s) {
    case 0: return 0.75;
    case 2: return 2.0;
    case 3: return 3.0;
    default: return 1.0;
    }
}

double speedFactor() {
    auto& z = profilZugriff();
    return speedFactorFor(z.gameplaySpeed ? z.gameplaySpeed() : 1);
}

} // namespace model
