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

ProfilManager::ProfilManager()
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
    schreiber = std::move(s);
}

std::string ProfilManager::profileFileName(const std::string& folder, size_t index)
{
    std::string f = folder;
    if (!f.empty() && f.back() != '/')
        f += '/';
    return f + "profile" + std::to_string(index) + ".yaml";
}

ProfilPruefung ProfilManager::pruefung(const ProfilDaten& profil)
{
    ProfilPruefung p;
    ProfilDaten standard;
    standard.tutorialManager = profil.tutorialManager;
    standard.tutorialKeys = profil.tutorialKeys;
    YAML::Node map(YAML::NodeType::Map);
    standard.writeYaml(map);
    for (const auto& e : map)
        p.pflichtSchluessel.push_back(e.first.Scalar());
    YAML::Node save(YAML::NodeType::Map);
    Spielstand().writeYaml(save);
    for (const auto& e : save)
        p.pflichtSchluessel.push_back("SaveGame/" + e.first.Scalar());
    p.erkennungsSchluessel = p.pflichtSchluessel.empty() ? std::string() : p.pflichtSchluessel.front();
    // Written as the one design the program shows, whatever the file said;
    // tutorial flags are rebuilt from the steps the program knows.
    p.ungeprueft = {"GUIDesign", "Tutorials"};
    return p;
}

LadeErgebnis ProfilManager::readProfileText(const std::string& text, ProfilDaten& profil,
                                            std::vector<std::string>* mangel)
{
    // Read into a copy so that a failure half-way leaves the profile whole.
    ProfilDaten gelesen(profil);
    bool uebernommen = false;
    const LadeErgebnis e = ProfilDatei::pruefeText(
        text,
        [&](const YAML::Node& map, YAML::Node& zurueck) {
            gelesen.readYaml(map);
            gelesen.writeYaml(zurueck);
            uebernommen = true;
        },
        pruefung(profil), mangel);
    if (uebernommen && (e == LadeErgebnis::Geladen || e == LadeErgebnis::Unvollstaendig))
        profil = std::move(gelesen);
    return e;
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

void ProfilManager::setLeser(Leser l) { leser = std::move(l); }

bool ProfilManager::loadAll(const TovEngine::TovFileSystem& fs) { return loadAll(fs.userDataFolder()); }

bool ProfilManager::loadAll(const std::string& folder)
{
    bool allesGut = true;
    ordnerUnbenutzbar = !ProfilDatei::ordnerBenutzbar(folder);
    if (ordnerUnbenutzbar)
        allesGut = false;
    else
        ProfilDatei::entferneVerwaisteTemporaere(folder);
    ladeErgebnisse.assign(profiles.size(), LadeErgebnis::KeineDatei);
    beiseitePfade.assign(profiles.size(), std::string());
    dateien.clear();
    for (size_t i = 0; i < profiles.size(); ++i) {
        dateien.emplace_back(profileFileName(folder, i));
        ProfilDatei& datei = dateien.back();
        if (leser)
            datei.setLeser(leser);
        if (!profiles[i])
            continue;
        ProfilDaten& profil = *profiles[i];
        ProfilDaten gelesen(profil);
        bool uebernommen = false;
        const LadeErgebnis e = datei.laden(
            [&](const YAML::Node& map, YAML::Node& zurueck) {
                gelesen.readYaml(map);
                gelesen.writeYaml(zurueck);
                uebernommen = true;
            },
            pruefung(profil));
        if (uebernommen && (e == LadeErgebnis::Geladen || e == LadeErgebnis::Unvollstaendig ||
                            e == LadeErgebnis::NichtGesichert))
            profil = std::move(gelesen);
        ladeErgebnisse[i] = e;
        beiseitePfade[i] = datei.beiseite();
        if (e != LadeErgebnis::Geladen && e != LadeErgebnis::KeineDatei && e != LadeErgebnis::Leer)
            allesGut = false;
    }
    return allesGut;
}

std::vector<std::pair<std::string, std::string>> ProfilManager::lademeldungen() const
{
    std::vector<std::pair<std::string, std::string>> m;
    // Nothing in a folder that cannot be used can be read or saved: that is the news.
    if (ordnerUnbenutzbar) {
        const std::string ordner = dateien.empty() ? std::string() : dateien.front().pfad();
        m.emplace_back("TEXT_USERFOLDER_UNUSABLE", ordner.substr(0, ordner.find_last_of('/') + 1));
        return m;
    }
    for (size_t i = 0; i < dateien.size() && i < ladeErgebnisse.size(); ++i) {
        const std::string key = meldungsSchluessel(ladeErgebnisse[i]);
        if (!key.empty())
            m.emplace_back(key, beiseitePfade[i].empty() ? dateien[i].pfad() : beiseitePfade[i]);
    }
    return m;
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
        const std::string path = profileFileName(folder, i);
        // The file loaded at start-up keeps its state (unreadable, not set aside);
        // files of a folder never loaded are new.
        if (dateien.size() <= i || dateien[i].pfad() != path) {
            dateien.resize(std::max(dateien.size(), i + 1));
            dateien[i] = ProfilDatei(path);
        }
        dateien[i].setSchreiber(schreiber);
        std::string text;
        try {
            text = writeProfileText(*profiles[i]);
        } catch (const std::exception& e) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Profile %zu cannot be written: %s", i, e.what());
        }
        if (!dateien[i].speichern(text))
            allesGut = false;
    }
    return allesGut;
}

void ProfilManager::replaceCurrentProfil(const ProfilDaten* source)
{
    if (!current || !source)
        return;
    auto it = std::find_if(profiles.begin(), profiles.end(),
                           [this](const std::unique_ptr<ProfilDaten>& p) { return p.get() == current; });
    // The files stay by position: a file that could not be read or set aside
    // is still not saved over.
    if (it != profiles.end())
        profiles.erase(it);
    profiles.push_back(std::make_unique<ProfilDaten>(*source));
    current = profiles.back().get();
    changed();
}

} // namespace profile
