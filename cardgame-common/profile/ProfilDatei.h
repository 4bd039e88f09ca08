#pragma once
// One profile file in the user folder, as both card programs keep it: read with
// every kind of damage told apart, a damaged file set aside rather than lost,
// never written over while it could not be read, written atomically, and a
// result the program shows the user. The records themselves belong to the
// program: it hands in how a map is read and what it writes back.
#include <functional>
#include <string>
#include <vector>

namespace YAML { class Node; }

namespace profile {

// Outcome of reading one profile file.
enum class LadeErgebnis {
    Geladen,        // file read whole
    KeineDatei,     // no file (first start): defaults kept
    Leer,           // empty file: defaults kept
    Unvollstaendig, // read, but keys missing or values refused: a copy lies beside it as ".broken"
    Defekt,         // not a YAML map: moved aside as ".broken", defaults kept
    NichtGesichert, // damaged and could not be set aside: not saved over in this run
    Unlesbar,       // exists but cannot be read: kept, not saved over in this run
};

// False while the file on disk must stay as it is.
bool darfUeberschreiben(LadeErgebnis ergebnis);
// The text key that tells the user what happened, or empty when nothing needs telling.
std::string meldungsSchluessel(LadeErgebnis ergebnis);

enum class LeseStatus { Gelesen, Fehlt, Fehler };

// What a program's profile must hold, to tell a whole file from a damaged one.
struct ProfilPruefung {
    // Keys every file the program wrote has (those of a default profile).
    std::vector<std::string> pflichtSchluessel;
    // The first key the program writes: a file with it was written whole by
    // the program, so a missing key means it was cut short. Hand-written files
    // without it may leave keys out.
    std::string erkennungsSchluessel;
    // Keys written back with another value on purpose.
    std::vector<std::string> ungeprueft;
};

// Reads a parsed profile map into the program's records and returns the map
// those records write now; a value that differs from the file's was refused.
// verworfen names parts the records dropped whole (a saved match that does
// not read): the write-back cannot show a part that is no longer there.
using ProfilEinleser = std::function<void(const YAML::Node& map, YAML::Node& zurueckGeschrieben,
                                          std::vector<std::string>& verworfen)>;

class ProfilDatei {
public:
    using Leser = std::function<LeseStatus(const std::string& path, std::string& text)>;
    using Schreiber = std::function<bool(const std::string& path, const std::string& text)>;

    explicit ProfilDatei(std::string path = {});

    // Reads the file into the program's records (through einlesen). A damaged
    // file is set aside; one that cannot be read stays and is not written over.
    LadeErgebnis laden(const ProfilEinleser& einlesen, const ProfilPruefung& pruefung);
    // Writes the text (temporary file, sync, rename, folder sync). False when
    // the write failed or the file must not be written over.
    bool speichern(const std::string& text);

    // The parsing step alone, for a text already in memory. mangel receives
    // the keys found missing or refused.
    static LadeErgebnis pruefeText(const std::string& text, const ProfilEinleser& einlesen,
                                   const ProfilPruefung& pruefung, std::vector<std::string>* mangel = nullptr);

    // Removes "<name>.tmp<pid>" files of writers that no longer run, left by a
    // save that was killed half-way. Returns how many were removed.
    static int entferneVerwaisteTemporaere(const std::string& folder);
    // Creates the folder when missing; false when it cannot be created, listed or written.
    static bool ordnerBenutzbar(const std::string& folder);

    static LeseStatus leseDatei(const std::string& path, std::string& text);
    static bool schreibeAtomar(const std::string& path, const std::string& text);

    // Hooks to simulate a failing disk in tests.
    void setLeser(Leser leser);
    void setSchreiber(Schreiber schreiber);

    const std::string& pfad() const { return path; }
    LadeErgebnis ergebnis() const { return letztesErgebnis; }
    // Where the damaged file or its copy went (empty when nothing was set aside).
    const std::string& beiseite() const { return beiseitePfad; }
    // Does not log while set (fuzzing).
    static bool& leise();

private:
    std::string path;
    LadeErgebnis letztesErgebnis = LadeErgebnis::KeineDatei;
    std::string beiseitePfad;
    Leser leser;
    Schreiber schreiber;
};

} // namespace profile
