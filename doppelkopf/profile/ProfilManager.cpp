#include "profile/ProfilManager.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <yaml-cpp/yaml.h>

#include "core/TovFileSystem.h"
#include "gui/TovTutorialManager.h"
#include "profile/Spielstand.h"
#include "profile/YamlFelder.h"


namespace profile {

namespace {

constexpr int32_t kMaxRundenGrenze = 25;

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
    kartenOptionen.readYaml(map);
    spielerOptionen.readYaml(map);
    regelOptionen.readYaml(map);
    // A match of zero or thousands of rounds cannot be played or finished.
    regelOptionen.MaxRunden = clampInt(regelOptionen.MaxRunden, 1, kMaxRundenGrenze);
    soundOptionen.readYaml(map);
    allgemeineOptionen.readYaml(map);
    statistik.readYaml(map);
    readBoolKey(map, "FirstAppStart", firstAppStart);

    spielstand.reset();
    if (const YAML::Node save = map["SaveGame"]; save.IsDefined()) {
        auto s = std::make_shared<Spielstand>();
        s->readYaml(save);
        spielstand = std::move(s);
    }

    const YAML::Node enabled = map["TutorialsEnabled"];
    const YAML::Node tutorials = map["Tutorials"];
    if (tutorialManager) {
        tutorialManager->readYaml(map);
        tutorialKeys.reset();
        return;
    }
    if (enabled.IsDefined() || tutorials.IsDefined()) {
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

void ProfilDaten::writeYaml(YAML::Node& map) const
{
    kartenOptionen.writeYaml(map);
    spielerOptionen.writeYaml(map);
    regelOptionen.writeYaml(map);
    soundOptionen.writeYaml(map);
    allgemeineOptionen.writeYaml(map);
    statistik.writeYaml(map);
    writeBoolKey(map, "FirstAppStart", firstAppStart);
    if (spielstand) {
        YAML::Node save(YAML::NodeType::Map);
        spielstand->writeYaml(save);
        map["SaveGame"] = save;
    }
    if (tutorialManager) {
        tutorialManager->writeYaml(map);
        return;
    }
    if (tutorialKeys) {
        for (const char* key : {"TutorialsEnabled", "Tutorials"}) {
            const YAML::Node v = (*tutorialKeys)[key];
            if (v.IsDefined())
                map[key] = YAML::Clone(v);
        }
    }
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

ProfilManager::ProfilManager() : schreiber(&TovEngine::writeStringToFile)
{
    profiles.push_back(std::make_unique<ProfilDaten>());
    current = profiles.back().get();
}

ProfilManager::~ProfilManager()
{
    current = nullptr;
    for (auto& p : profiles) {
        if (p)
            p->spielstand.reset();
        p.reset();
    }
    if (singleton() == this)
        singleton() = nullptr;
}

void ProfilManager::setSchreiber(Schreiber s)
{
    schreiber = s ? std::move(s) : Schreiber(&TovEngine::writeStringToFile);
}

std::string ProfilManager::profileFileName(const std::string& folder, size_t index)
{
    std::string f = folder;
    if (!f.empty() && f.back() != '/')
        f += '/';
    return f + "profile" + std::to_string(index) + ".yaml";
}

LadeErgebnis ProfilManager::readProfileText(const std::string& text, ProfilDaten& profil)
{
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return LadeErgebnis::Leer;
    try {
        const YAML::Node root = YAML::Load(text);
        if (root.IsNull())
            return LadeErgebnis::Leer;
        if (!root.IsMap()) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Profile is not a map of settings");
            return LadeErgebnis::Defekt;
        }
        // Read into a copy so that a failure half-way leaves the profile whole.
        ProfilDaten gelesen(profil);
        gelesen.readYaml(root);
        profil = std::move(gelesen);
        return LadeErgebnis::Geladen;
    } catch (const std::exception& e) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Profile does not parse: %s", e.what());
        return LadeErgebnis::Defekt;
    }
}

std::string ProfilManager::writeProfileText(const ProfilDaten& profil)
{
    YAML::Node root(YAML::NodeType::Map);
    profil.writeYaml(root);
    YAML::Emitter out;
    out << root;
    if (!out.good())
        return {};
    std::string text = out.c_str();
    text += '\n';
    return text;
}

namespace {

// Moves a damaged profile out of the way without replacing an older copy.
bool setzeDefekteDateiBeiseite(const std::string& path)
{
    for (int n = 0; n < 1000; ++n) {
        const std::string ziel = path + ".broken" + (n == 0 ? std::string() : std::to_string(n));
        if (TovEngine::pathExists(ziel))
            continue;
        if (std::rename(path.c_str(), ziel.c_str()) == 0) {
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Damaged profile kept as %s; starting with defaults",
                        ziel.c_str());
            return true;
        }
        break;
    }
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                 "Damaged profile %s could not be set aside; it will not be saved over", path.c_str());
    return false;
}

} // namespace

bool ProfilManager::loadAll(const TovEngine::TovFileSystem& fs) { return loadAll(fs.userDataFolder()); }

bool ProfilManager::loadAll(const std::string& folder)
{
    bool allesGut = true;
    ladeErgebnisse.assign(profiles.size(), LadeErgebnis::KeineDatei);
    for (size_t i = 0; i < profiles.size(); ++i) {
        if (!profiles[i])
            continue;
        const std::string path = profileFileName(folder, i);
        std::string text;
        if (!TovEngine::isRegularFile(path) || !TovEngine::readFileToString(path, text))
            continue; // first start: defaults
        LadeErgebnis e = readProfileText(text, *profiles[i]);
        if (e == LadeErgebnis::Defekt) {
            allesGut = false;
            if (!setzeDefekteDateiBeiseite(path))
                e = LadeErgebnis::NichtGesichert;
        }
        ladeErgebnisse[i] = e;
    }
    return allesGut;
}

bool ProfilManager::saveAll(const TovEngine::TovFileSystem& fs) { return saveAll(fs.userDataFolder()); }

bool ProfilManager::saveAll(const std::string& folder)
{
    if (!folder.empty() && !TovEngine::isDirectory(folder))
        TovEngine::createDirectory(folder);
    bool allesGut = true;
    for (size_t i = 0; i < profiles.size(); ++i) {
        if (!profiles[i])
            continue;
        if (i < ladeErgebnisse.size() && ladeErgebnisse[i] == LadeErgebnis::NichtGesichert) {
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Profile %zu not saved: its damaged file is still in place", i);
            allesGut = false;
            continue;
        }
        std::string text;
        try {
            text = writeProfileText(*profiles[i]);
        } catch (const std::exception& e) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Profile %zu cannot be written: %s", i, e.what());
        }
        const std::string path = profileFileName(folder, i);
        if (text.empty() || !schreiber(path, text)) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Saving %s failed", path.c_str());
            allesGut = false;
        }
    }
    return allesGut;
}

void ProfilManager::replaceCurrentProfil(const ProfilDaten* source)
{
    if (!current || !source)
        return;
    auto it = std::find_if(profiles.begin(), profiles.end(),
                           [this](const std::unique_ptr<ProfilDaten>& p) { return p.get() == current; });
    // ladeErgebnisse stays by file position: a damaged file that could not be
    // set aside is still not saved over.
    if (it != profiles.end())
        profiles.erase(it);
    profiles.push_back(std::make_unique<ProfilDaten>(*source));
    current = profiles.back().get();
    changed();
}

} // namespace profile
