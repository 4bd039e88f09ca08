#pragma once
// The numbered profile files of a user folder ("profile<n>.yaml"), read and
// written as one set. Both card programs' profile stores keep their records
// here the same way; only the record type differs.
#include "profile/ProfilDatei.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace profile {

// Reads through lesen into a copy of the record and takes the copy over only
// when something was read, so a failure half-way leaves the record whole.
// Profil needs readYaml(const YAML::Node&) and writeYaml(YAML::Node&); one
// that drops damaged parts whole lists them in verworfeneTeile().
template <class Profil, class Lesen>
LadeErgebnis leseInKopie(Profil& profil, Lesen&& lesen)
{
    Profil gelesen(profil);
    bool uebernommen = false;
    const LadeErgebnis e = lesen([&](const YAML::Node& map, YAML::Node& zurueck, std::vector<std::string>& verworfen) {
        gelesen.readYaml(map);
        gelesen.writeYaml(zurueck);
        if constexpr (requires { gelesen.verworfeneTeile(); })
            verworfen = gelesen.verworfeneTeile();
        uebernommen = true;
    });
    if (uebernommen && (e == LadeErgebnis::Geladen || e == LadeErgebnis::Unvollstaendig ||
                        e == LadeErgebnis::NichtGesichert))
        profil = std::move(gelesen);
    return e;
}

// A profile text already in memory, read into the record as a file would be.
template <class Profil>
LadeErgebnis leseProfilText(const std::string& text, Profil& profil, const ProfilPruefung& pruefung,
                            std::vector<std::string>* mangel = nullptr)
{
    return leseInKopie(profil, [&](const ProfilEinleser& einlesen) {
        return ProfilDatei::pruefeText(text, einlesen, pruefung, mangel);
    });
}

// The YAML text of what schreiben puts into a map; empty when it cannot be emitted.
std::string profilText(const std::function<void(YAML::Node& map)>& schreiben);

class ProfilDateien {
public:
    // "profile" + index + ".yaml" in the folder.
    static std::string dateiName(const std::string& folder, size_t index);

    // Makes sure the folder is usable, removes temporaries of interrupted saves
    // and reads files 0 .. anzahl-1 through lade (which returns KeineDatei for
    // a slot without a record). True when nothing was damaged.
    bool ladeAlle(const std::string& folder, size_t anzahl,
                  const std::function<LadeErgebnis(size_t index, ProfilDatei& datei)>& lade);
    // Writes the text of every slot (nothing for a slot without a record).
    // A file that could not be read at ladeAlle keeps its state and is not
    // written over. True only when every file was written.
    bool speichereAlle(const std::string& folder, size_t anzahl,
                       const std::function<std::optional<std::string>(size_t index)>& text);

    // What the user must be told after ladeAlle: text keys, each with the file it concerns.
    std::vector<std::pair<std::string, std::string>> meldungen() const;
    // Why the last speichereAlle failed, as a text key with the file or folder it
    // concerns; empty when it saved everything.
    const std::pair<std::string, std::string>& speicherFehler() const { return speicherGrund; }

    const std::vector<LadeErgebnis>& ergebnisse() const { return ladeErgebnisse; }
    bool ordnerUnbenutzbar() const { return unbenutzbar; }

    // Replaceable to simulate a failing disk.
    void setLeser(ProfilDatei::Leser l) { leser = std::move(l); }
    void setSchreiber(ProfilDatei::Schreiber s) { schreiber = std::move(s); }

private:
    ProfilDatei::Leser leser;
    ProfilDatei::Schreiber schreiber;
    std::vector<ProfilDatei> dateien;
    std::pair<std::string, std::string> speicherGrund;
    std::vector<LadeErgebnis> ladeErgebnisse;
    std::vector<std::string> beiseitePfade;
    bool unbenutzbar = false;
};

} // namespace profile
