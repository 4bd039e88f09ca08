#pragma once
// The Doppelkopf program's profile store and one profile's records.
#include <boost/signals2/signal.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/RegelOptionen.h"
#include "profile/AllgemeineOptionen.h"
#include "profile/KartenOptionen.h"
#include "profile/ProfilDatei.h"
#include "profile/ProfilDateien.h"
#include "profile/ProfilStatistik.h"
#include "profile/SoundOptionen.h"
#include "profile/SpielerOptionen.h"

namespace YAML { class Node; }
namespace TovEngine {
class TovFileSystem;
class TovTutorialManager;
}
namespace model {
class Partie;
class SimpleSpielAuswertung;
}

namespace profile {

class Spielstand;

// Everything the program keeps per user. Copies share the saved match.
class ProfilDaten {
public:
    ProfilDaten();
    ProfilDaten(const ProfilDaten&) = default;
    ProfilDaten& operator=(const ProfilDaten&) = default;
    ~ProfilDaten();

    // Becomes a copy of source (saved match shared, tutorial manager copied).
    void copyConstruct(const ProfilDaten& source) { *this = source; }

    // The five option records; statistics, first start, saved match and
    // tutorials are not compared.
    bool operator==(const ProfilDaten& other) const;
    bool operator!=(const ProfilDaten& other) const { return !(*this == other); }

    // The profile's top-level map. Reading a node that is no map does nothing.
    void readYaml(const YAML::Node& map);
    void writeYaml(YAML::Node& map) const;

    void resetStatistik() { statistik.reset(); }
    void clearFirstAppStart() { firstAppStart = false; }
    // Captures the running match unless a saved match exists.
    void createSpielstandIfMissing(const model::Partie& partie);
    // Drops the saved match (other copies keep theirs) and captures a new one.
    void replaceSpielstand(const model::Partie& partie);
    void clearSpielstand() { spielstand.reset(); }

    KartenOptionen kartenOptionen;
    SoundOptionen soundOptionen;
    SpielerOptionen spielerOptionen;
    model::RegelOptionen regelOptionen;
    AllgemeineOptionen allgemeineOptionen;
    ProfilStatistik statistik;
    TovEngine::TovTutorialManager* tutorialManager = nullptr; // not owned
    bool firstAppStart = true;
    std::shared_ptr<Spielstand> spielstand;

    // Tutorial keys read while no tutorial manager was attached; written back
    // unchanged so that a save without one does not lose them.
    std::shared_ptr<const YAML::Node> tutorialKeys;
};

class ProfilManager {
public:
    // The singleton; the first call creates it with one default profile.
    static ProfilManager* instance();
    // Deletes the singleton (the application's exit); a later instance() starts afresh.
    static void destroyInstance();
    // Whether the singleton exists (asks without making one).
    static bool hasInstance();

    ProfilManager();
    ~ProfilManager();
    ProfilManager(const ProfilManager&) = delete;
    ProfilManager& operator=(const ProfilManager&) = delete;

    // Reads every profile from its file in the user folder and removes
    // temporaries of interrupted saves. True when nothing was damaged.
    bool loadAll(const TovEngine::TovFileSystem& fs);
    bool loadAll(const std::string& userFolder);
    // Writes every profile (temporary file, then renamed over the old one).
    // True only when every file was written; a file that could not be read
    // at start-up is never written over.
    bool saveAll(const TovEngine::TovFileSystem& fs);
    bool saveAll(const std::string& userFolder);

    // A copy of source becomes the current profile; emits changed.
    // Nothing happens without a source or without a current profile.
    void replaceCurrentProfil(const ProfilDaten* source);

    // "profile" + i + ".yaml" in the folder (which ends with '/').
    static std::string profileFileName(const std::string& userFolder, size_t index);

    // Parses a profile text into a profile; the file layer's first step.
    static LadeErgebnis readProfileText(const std::string& text, ProfilDaten& profil,
                                        std::vector<std::string>* mangel = nullptr);
    static std::string writeProfileText(const ProfilDaten& profil);
    // What a whole Doppelkopf profile file holds.
    static ProfilPruefung pruefung(const ProfilDaten& profil);

    // The file reader and writer (default: the disk, atomic writes);
    // replaceable to simulate a failing disk.
    using Schreiber = ProfilDatei::Schreiber;
    using Leser = ProfilDatei::Leser;
    void setSchreiber(Schreiber schreiber);
    void setLeser(Leser leser);

    std::vector<std::unique_ptr<ProfilDaten>> profiles;
    ProfilDaten* current = nullptr;
    boost::signals2::signal<void()> changed;

    // Outcome of the last loadAll per profile entry.
    const std::vector<LadeErgebnis>& ladeErgebnisse() const { return ordner.ergebnisse(); }
    // The user folder could not be created, listed or written at loadAll.
    bool ordnerUnbenutzbar() const { return ordner.ordnerUnbenutzbar(); }
    // Why the last saveAll failed: text key and file or folder (empty after a good save).
    const std::pair<std::string, std::string>& speicherFehler() const { return ordner.speicherFehler(); }

    // What the user must be told after loadAll: text keys, each with the file it concerns.
    std::vector<std::pair<std::string, std::string>> lademeldungen() const;

private:
    ProfilDateien ordner;
};

// Points the model's profile hooks at the current profile of the manager.
void verbindeModellMitProfil();

// Counts an evaluated deal when seat 0 of its match is the user.
void recordSpielInStatistik(ProfilStatistik& statistik, const model::SimpleSpielAuswertung& auswertung);

} // namespace profile
