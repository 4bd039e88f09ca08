/*
 * Gives a profile's display settings their defaults, and moves them to and from a YAML map. The
 * variant set at construction steers all of this: Skat has its own defaults and stores three keys,
 * Doppelkopf stores every setting. Reading overwrites fields of an object that already holds
 * defaults, and limits some of the values on the way in.
 */
#include "profile/AllgemeineOptionen.h"

#include <yaml-cpp/yaml.h>

#include "profile/YamlFelder.h"

namespace profile {

// variante has to be set before setDefaults() runs, because the defaults are chosen by it; they
// replace the initialisers in the class.
AllgemeineOptionen::AllgemeineOptionen(ProfilVariante v) : variante(v) { setDefaults(); }

void AllgemeineOptionen::setDefaults()
{
    if (variante == ProfilVariante::Skat) {
        // Skat keeps only three of these; the rest stay zero and unused.
        virtualResolutionPercent = 80.0;
        guiDesign = 1;
        bgIndex = 0;
        animateMenus = false;
        skipKartenMischenGebenAnimation = false;
        gameplaySpeed = 0;
        fullscreen = false;
        language = 0;
        return;
    }
    virtualResolutionPercent = 100.0;
    guiDesign = 0;
    bgIndex = 11;
    animateMenus = true;
    skipKartenMischenGebenAnimation = false;
    gameplaySpeed = 1;
    fullscreen = true;
    language = 0;
}

namespace {

// A share of the window in percent: 0, negative or NaN would leave nothing to draw on.
void readProzent(const MapFelder& map, double& feld)
{
    // Reading into a copy keeps a rejected value out of feld: 0, 150 or NaN leaves the old
    // percentage standing, while 100 is accepted. NaN fails because every ordered comparison with
    // it is false.
    double v = feld;
    if (readDoubleKey(map, "VirtualResolutionPercent", v) && v > 0.0 && v <= 100.0)
        feld = v;
}

} // namespace

void AllgemeineOptionen::readYaml(const YAML::Node& yaml)
{
    const MapFelder map(yaml);
    if (variante == ProfilVariante::Skat) {
        readProzent(map, virtualResolutionPercent);
        readIntKey(map, "BGIndex", bgIndex);
        readIntKey(map, "GUIDesign", guiDesign);
        return;
    }
    readProzent(map, virtualResolutionPercent);
    // The last valid index is one below the count: with 13 backgrounds a stored 20 becomes 12.
    if (readIntKey(map, "BGIndex", bgIndex))
        bgIndex = clampInt(bgIndex, 0, kAnzahlHintergruende - 1);
    readBoolKey(map, "AnimateMenus", animateMenus);
    readBoolKey(map, "SkipKartenMischenGebenAnimation", skipKartenMischenGebenAnimation);
    readIntKey(map, "GameplaySpeed", gameplaySpeed);
    if (readIntKey(map, "Language", language))
        language = clampInt(language, 0, kAnzahlSprachen - 1);
    readBoolKey(map, "Fullscreen", fullscreen);
    // "GUIDesign" is written but never read back: the program always shows design 0.
}

void AllgemeineOptionen::writeYaml(YAML::Node& yaml) const
{
    MapSchreiber map(yaml);
    writeDoubleKey(map, "VirtualResolutionPercent", virtualResolutionPercent);
    writeIntKey(map, "BGIndex", bgIndex);
    writeIntKey(map, "GUIDesign", guiDesign);
    // Skat stops after the three keys that its branch of readYaml() takes back.
    if (variante == ProfilVariante::Skat)
        return;
    writeBoolKey(map, "AnimateMenus", animateMenus);
    writeBoolKey(map, "SkipKartenMischenGebenAnimation", skipKartenMischenGebenAnimation);
    writeIntKey(map, "GameplaySpeed", gameplaySpeed);
    writeIntKey(map, "Language", language);
    writeBoolKey(map, "Fullscreen", fullscreen);
}

// variante is not compared, while fields that a variant does not store still count.
bool AllgemeineOptionen::operator==(const AllgemeineOptionen& o) const
{
    return virtualResolutionPercent == o.virtualResolutionPercent && guiDesign == o.guiDesign &&
           bgIndex == o.bgIndex && animateMenus == o.animateMenus &&
           skipKartenMischenGebenAnimation == o.skipKartenMischenGebenAnimation &&
           gameplaySpeed == o.gameplaySpeed && fullscreen == o.fullscreen && language == o.language;
}

} // namespace profile
