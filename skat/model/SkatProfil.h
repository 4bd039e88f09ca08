// The Skat program's profile: settings, house rules, statistics and the saved
// match; the store of profiles with its current one.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/PunkteTabelle.h"
#include "model/SimpleChat.h"
#include "model/SkatKartenMischung.h"
#include "model/SkatRegelOptionen.h"
#include "profile/AllgemeineOptionen.h"
#include "profile/KartenOptionen.h"
#include "profile/ProfilDatei.h"
#include "profile/ProfilDateien.h"
#include "profile/ProfilStatistik.h"
#include "profile/SoundOptionen.h"
#include "profile/SpielerOptionen.h"

namespace YAML { class Node; }
namespace TovEngine { class TovFileSystem; }
namespace model {
inline namespace skat {
class SkatPartie;
class SimpleSpielAuswertung;
}
}

namespace profile {

// A snapshot of a running match to resume it later.
class SkatSpielstand {
public:
    SkatSpielstand();

    static SkatSpielstand fromPartie(const model::SkatPartie& partie);

    std::string getPlayerName(int sitz) const;
    std::vector<model::KartenMischung> getKartenMischungen() const { return kartenMischungen; }

    // false (with a log line) when the map is no map or a shuffle is bad or
    // missing, or there are fewer shuffles than the match has deals: such a
    // save game cannot be resumed and is dropped. maengel receives what was
    // dropped or cut (also shuffles beyond the match's deals).
    bool readYaml(const YAML::Node& map, std::vector<std::string>* maengel = nullptr);
    void writeYaml(YAML::Node& map) const;

    int MaxRunden = 0;
    int AnzSpieleGespielt = 0;
    int ErsterGeberIndex = 0;
    int RamschSpieleZuSpielen = 0;
    int BockSpieleZuSpielen = 0;
    std::array<int, 3> PlayerImageIndex{};
    std::array<std::string, 3> PlayerName;
    std::vector<model::KartenMischung> kartenMischungen;
    model::PunkteTabelle punkteTabelle{3};
    int chatKapazitaet = 30;
    std::vector<model::ChatEntry> chat;
};

class SkatProfilDaten {
public:
    SkatProfilDaten();

    void copyConstruct(const SkatProfilDaten& o) { *this = o; }
    // every stored setting; not statistics, first start or the saved match
    bool equals(const SkatProfilDaten& o) const;

    // a document that is not a map reads nothing
    void readYaml(const YAML::Node& map);
    void writeYaml(YAML::Node& map) const;
    // what the last readYaml dropped or cut from the saved match; a profile
    // file that lists any is damaged and kept aside
    const std::vector<std::string>& verworfeneTeile() const { return verworfen; }

    void ensureSpielstand(const model::SkatPartie& partie);
    void storeSpielstand(const model::SkatPartie& partie);

    KartenOptionen kartenOptionen{ProfilVariante::Skat};
    SoundOptionen soundOptionen{ProfilVariante::Skat};
    SpielerOptionen spielerOptionen{ProfilVariante::Skat};
    model::SkatRegelOptionen regelOptionen;
    AllgemeineOptionen allgemeineOptionen{ProfilVariante::Skat};
    ProfilStatistik statistik{ProfilVariante::Skat};
    bool FirstAppStart = true;
    // copies share the saved match; the last holder deletes it
    std::shared_ptr<SkatSpielstand> spielstand;

private:
    std::vector<std::string> verworfen;
};

class SkatProfilManager {
public:
    static SkatProfilManager* instance();
    static void destroyInstance();

    SkatProfilManager();
    ~SkatProfilManager();
    SkatProfilManager(const SkatProfilManager&) = delete;
    SkatProfilManager& operator=(const SkatProfilManager&) = delete;

    // true when every file was read whole (or is missing); the shared file layer
    // sets damaged files aside and never writes over one it could not read
    bool loadAll(const TovEngine::TovFileSystem& fs);
    bool loadAll(const std::string& userFolder);
    // true only when every profile was written
    bool saveAll(const TovEngine::TovFileSystem& fs);
    bool saveAll(const std::string& userFolder);

    // replaces the current record by a copy of the given one (its saved match is kept)
    void setCurrentSettings(const SkatProfilDaten* daten);

    // what the user must be told after loadAll: (text key, file) per damaged profile
    std::vector<std::pair<std::string, std::string>> lademeldungen() const;

    static std::string profileFileName(const std::string& userFolder, size_t index);
    // the parsing step alone (the record is changed only when the text was read)
    static LadeErgebnis readProfileText(const std::string& text, SkatProfilDaten& profil,
                                        std::vector<std::string>* mangel = nullptr);
    static std::string writeProfileText(const SkatProfilDaten& profil);
    // what a whole Skat profile file holds
    static const ProfilPruefung& pruefung();

    // the file writer, replaceable to simulate a failing disk
    using Schreiber = ProfilDatei::Schreiber;
    void setSchreiber(Schreiber schreiber);

    std::vector<std::unique_ptr<SkatProfilDaten>> profile;
    SkatProfilDaten* aktuell = nullptr;
    const std::vector<LadeErgebnis>& ladeErgebnisse() const { return ordner.ergebnisse(); }
    // Why the last saveAll failed: text key and file or folder (empty after a good save).
    const std::pair<std::string, std::string>& speicherFehler() const { return ordner.speicherFehler(); }

private:
    ProfilDateien ordner;
};

// The current profile's record (a default one when the store has none).
SkatProfilDaten& aktuellesSkatProfil();
// Counts an evaluated deal for the user of seat 0.
void recordSkatSpiel(ProfilStatistik& statistik, const model::SimpleSpielAuswertung& auswertung);

} // namespace profile
