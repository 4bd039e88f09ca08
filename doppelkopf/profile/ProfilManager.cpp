/*
 * Keeps the user's profiles in memory and turns them into YAML text and back, while ordner does
 * the file work by position in the profiles vector. For loading, pruefung works out which keys a
 * file has to hold, and readYaml then hands the same top-level map to every record. Saving runs
 * writeYaml over the same records. The current pointer refers into profiles without owning
 * anything, so it has to be moved whenever its entry is replaced. Tutorial settings go through the
 * attached tutorial manager or, without one, through a kept copy of their keys.
 */
#include "profile/ProfilManager.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <yaml-cpp/yaml.h>

#include "core/TovFileSystem.h"
#include "gui/TovTutorialManager.h"
#include "profile/Spielstand.h"
#include "profile/YamlFelder.h"


namespace profile {

namespace {

// The same limit as Spielstand::kMaxRunden, which bounds a saved match. Change both together, or a
// match could be started that is cut short when it is read back.
constexpr int32_t kMaxRundenGrenze = 25;

// Hands out the one static pointer by reference, so that instance(), destroyInstance() and the
// destructor can set it and hasInstance() can look without creating a manager.
ProfilManager*& singleton()
{
    static ProfilManager* s = nullptr;
    return s;
}

} // namespace

// ---------------------------------------------------------------- ProfilDaten

ProfilDaten::ProfilDaten() = default;
ProfilDaten::~ProfilDaten() = default;

bool ProfilDaten::operator==(const ProfilDaten& o) const
{
    return kartenOptionen == o.kartenOptionen && spielerOptionen == o.spielerOptionen &&
           regelOptionen == o.regelOptionen && soundOptionen == o.soundOptionen &&
           allgemeineOptionen == o.allgemeineOptionen;
}

void ProfilDaten::readYaml(const YAML::Node& map)
{
    if (!map.IsDefined() || !map.IsMap())
        return;
    // The option records and the statistics share one flat map, so their key names must not
    // collide.
    kartenOptionen.readYaml(map);
    spielerOptionen.readYaml(map);
    regelOptionen.readYaml(map);
    // A match of zero or thousands of rounds cannot be played or finished.
    regelOptionen.MaxRunden = clampInt(regelOptionen.MaxRunden, 1, kMaxRundenGrenze);
    soundOptionen.readYaml(map);
    allgemeineOptionen.readYaml(map);
    statistik.readYaml(map);
    readBoolKey(map, "FirstAppStart", firstAppStart);

    // Dropped first, so a text without "SaveGame" leaves no old match behind. The new match is
    // read into a fresh object because copies of this profile may share the old one.
    spielstand.reset();
    if (const YAML::Node save = map["SaveGame"]; save.IsDefined()) {
        auto s = std::make_shared<Spielstand>();
        s->readYaml(save);
        spielstand = std::move(s);
    }

    const YAML::Node enabled = map["TutorialsEnabled"];
    const YAML::Node tutorials = map["Tutorials"];
    // With a manager attached its state is the only source, so keys kept from an earlier read are
    // dropped and cannot come back at the next save.
    if (tutorialManager) {
        tutorialManager->readYaml(map);
        tutorialKeys.reset();
        return;
    }
    if (enabled.IsDefined() || tutorials.IsDefined()) {
        // YAML nodes are handles onto shared data. The clones detach the kept keys from the parsed
        // document, so later changes to either do not show in the other.
        auto keys = std::make_shared<YAML::Node>(YAML::NodeType::Map);
        if (enabled.IsDefined())
            (*keys)["TutorialsEnabled"] = YAML::Clone(enabled);
        if (tutorials.IsDefined())
            (*keys)["Tutorials"] = YAML::Clone(tutorials);
        tutorialKeys = std::move(keys);
    } else {
        tutorialKeys.reset();
    }
}

namespace {
// The manager's tutorial keys when one is attached, else those kept from the file.
void schreibeTutorials(const ProfilDaten& profil, YAML::Node& map)
{
    if (profil.tutorialManager) {
        profil.tutorialManager->writeYaml(map);
        return;
    }
    if (profil.tutorialKeys) {
        for (const char* key : {"TutorialsEnabled", "Tutorials"}) {
            // The kept node is const, so asking for a missing key yields an undefined node and
            // does not add the key.
            const YAML::Node v = (*profil.tutorialKeys)[key];
            if (v.IsDefined())
                map[key] = YAML::Clone(v);
        }
    }
}
} // namespace

void ProfilDaten::writeYaml(YAML::Node& map) const
{
    kartenOptionen.writeYaml(map);
    spielerOptionen.writeYaml(map);
    regelOptionen.writeYaml(map);
    soundOptionen.writeYaml(map);
    allgemeineOptionen.writeYaml(map);
    statistik.writeYaml(map);
    writeBoolKey(map, "FirstAppStart", firstAppStart);
    // The key is left out without a saved match, which readYaml takes as "no match to resume".
    if (spielstand) {
        YAML::Node save(YAML::NodeType::Map);
        spielstand->writeYaml(save);
        map["SaveGame"] = save;
    }
    schreibeTutorials(*this, map);
}

void ProfilDaten::createSpielstandIfMissing(const model::Partie& partie)
{
    if (!spielstand)
        spielstand = std::make_shared<Spielstand>(Spielstand::fromPartie(partie, spielerOptionen));
}

void ProfilDaten::replaceSpielstand(const model::Partie& partie)
{
    spielstand = std::make_shared<Spielstand>(Spielstand::fromPartie(partie, spielerOptionen));
}

// ------------------------------------------------------------- ProfilManager

ProfilManager* ProfilManager::instance()
{
    ProfilManager*& s = singleton();
    if (!s)
        s = new ProfilManager();
    return s;
}

bool ProfilManager::hasInstance()
{
    return singleton() != nullptr;
}

void ProfilManager::destroyInstance()
{
    ProfilManager*& s = singleton();
    delete s;
    s = nullptr;
}

ProfilManager::ProfilManager()
{
    // One default profile exists from the start. It gives loadAll an entry to read into, and
    // current is never null once a manager is built.
    profiles.push_back(std::make_unique<ProfilDaten>());
    current = profiles.back().get();
}

ProfilManager::~ProfilManager()
{
    current = nullptr;
    for (auto& p : profiles) {
        // The vector is public and may hold null entries, so each is checked; loadAll and saveAll
        // do the same.
        if (p)
            p->spielstand.reset();
        p.reset();
    }
    // The constructor is public, so this may be a manager other than the singleton. Only the
    // singleton clears the pointer.
    if (singleton() == this)
        singleton() = nullptr;
}

void ProfilManager::setSchreiber(Schreiber s)
{
    ordner.setSchreiber(std::move(s));
}

std::string ProfilManager::profileFileName(const std::string& folder, size_t index)
{
    return ProfilDateien::dateiName(folder, index);
}

// Joins three lists in order: the option keys, the tutorial paths of this very profile, and the
// paths of a saved match. Only the tutorial part differs between calls; the other two are built at
// the first call and reused.
ProfilPruefung ProfilManager::pruefung(const ProfilDaten& profil)
{
    // The keys of the option blocks and of a saved match never change: listed
    // once, not by writing a whole default profile for every profile read.
    static const std::vector<std::string> optionen = [] {
        std::vector<std::string> keys;
        YAML::Node map(YAML::NodeType::Map);
        // A default profile has neither a saved match nor a tutorial manager, so no key of those
        // two blocks gets into this list.
        ProfilDaten().writeYaml(map);
        for (const auto& e : map)
            keys.push_back(e.first.Scalar());
        return keys;
    }();
    static const std::vector<std::string> spielstand = [] {
        std::vector<std::string> keys;
        YAML::Node save(YAML::NodeType::Map);
        Spielstand().writeYaml(save);
        // The paths carry the block's name, for example "SaveGame/MaxRunden". Only the first level
        // is listed, without the keys inside "Chat" or "PunkteTabelle".
        for (const auto& e : save)
            keys.push_back("SaveGame/" + e.first.Scalar());
        return keys;
    }();
    ProfilPruefung p;
    p.pflichtSchluessel = optionen;
    // the tutorial keys follow the options, as a default profile writes them, down to
    // every tour's and step's flag: a file cut inside that block lacks the last ones
    YAML::Node tutorials(YAML::NodeType::Map);
    // Without a manager and without kept keys this map stays empty, and no tutorial key is
    // required.
    schreibeTutorials(profil, tutorials);
    // A std::function, because the lambda has to call itself by name. A parent is listed before
    // its children: a map Tutorials holding A, which holds x, gives "Tutorials", "Tutorials/A" and
    // "Tutorials/A/x".
    const std::function<void(const YAML::Node&, const std::string&)> pfade = [&](const YAML::Node& map,
                                                                                 const std::string& oben) {
        for (const auto& e : map) {
            const std::string pfad = oben.empty() ? e.first.Scalar() : oben + "/" + e.first.Scalar();
            if (std::find(optionen.begin(), optionen.end(), pfad) == optionen.end())
                p.pflichtSchluessel.push_back(pfad);
            if (e.second.IsMap())
                pfade(e.second, pfad);
        }
    };
    pfade(tutorials, "");
    p.pflichtSchluessel.insert(p.pflichtSchluessel.end(), spielstand.begin(), spielstand.end());
    // The first required key doubles as the one a profile is recognised by. The test for empty is
    // needed because front() on an empty vector is undefined.
    p.erkennungsSchluessel = p.pflichtSchluessel.empty() ? std::string() : p.pflichtSchluessel.front();
    // Written as the one design the program shows, whatever the file said; the tours'
    // flags are rebuilt from the steps the program knows (a tour's own flag is not read
    // back), so their values are not compared, only their keys required.
    p.ungeprueft = {"GUIDesign", "Tutorials"};
    return p;
}

LadeErgebnis ProfilManager::readProfileText(const std::string& text, ProfilDaten& profil,
                                            std::vector<std::string>* mangel)
{
    // The check is built as an argument, before the text is parsed, so its tutorial keys reflect
    // the profile as it was before reading.
    return leseProfilText(text, profil, pruefung(profil), mangel);
}

std::string ProfilManager::writeProfileText(const ProfilDaten& profil)
{
    return profilText([&](YAML::Node& map) { profil.writeYaml(map); });
}

void ProfilManager::setLeser(Leser l) { ordner.setLeser(std::move(l)); }

bool ProfilManager::loadAll(const TovEngine::TovFileSystem& fs) { return loadAll(fs.userDataFolder()); }

bool ProfilManager::loadAll(const std::string& folder)
{
    // The number of files asked for follows the number of entries in memory, not what lies in the
    // folder. A null entry reports KeineDatei and keeps its position, so the outcomes still line
    // up with the profiles.
    return ordner.ladeAlle(folder, profiles.size(), [&](size_t i, ProfilDatei& datei) {
        if (!profiles[i])
            return LadeErgebnis::KeineDatei;
        ProfilDaten& profil = *profiles[i];
        return leseInKopie(profil, [&](const ProfilEinleser& einlesen) {
            return datei.laden(einlesen, pruefung(profil));
        });
    });
}

std::vector<std::pair<std::string, std::string>> ProfilManager::lademeldungen() const
{
    return ordner.meldungen();
}

bool ProfilManager::saveAll(const TovEngine::TovFileSystem& fs) { return saveAll(fs.userDataFolder()); }

bool ProfilManager::saveAll(const std::string& folder)
{
    return ordner.speichereAlle(folder, profiles.size(), [&](size_t i) -> std::optional<std::string> {
        // A null entry gives no text, but the later entries keep their index and with it their
        // file.
        if (!profiles[i])
            return std::nullopt;
        return writeProfileText(*profiles[i]);
    });
}

void ProfilManager::replaceCurrentProfil(const ProfilDaten* source)
{
    if (!current || !source)
        return;
    // Found by address and not with operator==, which ignores the statistics and could match
    // another profile with equal options.
    auto it = std::find_if(profiles.begin(), profiles.end(),
                           [this](const std::unique_ptr<ProfilDaten>& p) { return p.get() == current; });
    // The files stay by position: a file that could not be read or set aside
    // is still not saved over.
    if (it != profiles.end())
        profiles.erase(it);
    profiles.push_back(std::make_unique<ProfilDaten>(*source));
    // The erase destroyed the object current pointed to, so the pointer is set again before
    // changed() runs and its slots read the new profile.
    current = profiles.back().get();
    changed();
}

} // namespace profile
