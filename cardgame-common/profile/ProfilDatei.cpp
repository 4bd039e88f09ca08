/*
 * Loads and saves one YAML settings file so that damage is noticed and the user's data is not
 * overwritten. laden reads the bytes, pruefeText parses them and compares what the program's
 * records write back with what the file held, and each difference becomes a key path in a list.
 * Depending on the outcome the file is moved aside, copied aside or left in place. The outcome
 * stays in letztesErgebnis, which speichern consults before it writes, so laden must run first for
 * that protection to work; a new object counts as having no file.
 */
#include "profile/ProfilDatei.h"

#include <SDL.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include "core/TovFileSystem.h"
#include "profile/YamlFelder.h"

namespace profile {

namespace {

// The do/while wrapper makes the macro one statement, so it can stand in an if/else without
// braces. level is pasted onto the function name: Warn gives SDL_LogWarn.
#define PROFIL_LOG(level, ...)                                                                                      \
    do {                                                                                                               \
        if (!ProfilDatei::leise())                                                                                     \
            SDL_Log##level(SDL_LOG_CATEGORY_APPLICATION, __VA_ARGS__);                                                 \
    } while (0)
#define logWarn(...) PROFIL_LOG(Warn, __VA_ARGS__)
#define logError(...) PROFIL_LOG(Error, __VA_ARGS__)

bool alsZahl(const YAML::Node& node, double& value)
{
    // the converter answers no where as<>() would throw
    return YAML::convert<double>::decode(node, value);
}

// Compares as text first and as numbers second, so a number that was only reformatted is not taken
// for a refused one: "1.50" in the file matches "1.5" from the records.
bool gleicheSkalare(const YAML::Node& datei, const YAML::Node& neu)
{
    if (datei.Scalar() == neu.Scalar())
        return true;
    double a = 0.0, b = 0.0;
    if (!alsZahl(datei, a) || !alsZahl(neu, b))
        return false;
    if (std::isnan(a) || std::isnan(b))
        return false;
    // The tolerance is absolute up to 1 and relative above it. 1000 against 1000.0000005 differs
    // by 5e-7, within the allowed 1e-6, and so counts as equal.
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Collects the places where the file holds a value the records refused or
// changed. Keys the records do not write are unknown and not compared.
void vergleiche(const YAML::Node& datei, const YAML::Node& neu, const std::string& ort,
                const std::vector<std::string>& ungeprueft, std::vector<std::string>& mangel)
{
    // A listed path ends the descent here, so everything below it goes unchecked too.
    if (std::find(ungeprueft.begin(), ungeprueft.end(), ort) != ungeprueft.end())
        return;
    if (datei.Type() != neu.Type()) {
        // An empty value reads nothing and is written as the record's value.
        if (!datei.IsNull())
            mangel.push_back(ort);
        return;
    }
    switch (datei.Type()) {
    case YAML::NodeType::Scalar:
        if (!gleicheSkalare(datei, neu))
            mangel.push_back(ort);
        break;
    case YAML::NodeType::Sequence:
        // Lists of different length cannot be paired element by element, so the list is named once
        // as a whole.
        if (datei.size() != neu.size()) {
            mangel.push_back(ort);
            break;
        }
        // The index becomes part of the path: field "name" of the third element of "players" is
        // reported as "players[2]/name".
        for (size_t i = 0; i < datei.size(); ++i)
            vergleiche(datei[i], neu[i], ort + "[" + std::to_string(i) + "]", ungeprueft, mangel);
        break;
    case YAML::NodeType::Map: {
        const MapFelder gegenFelder(neu);
        for (const auto& eintrag : datei) {
            if (!eintrag.first.IsScalar())
                continue;
            const std::string key = eintrag.first.Scalar();
            // At the root ort is empty, so a top-level key is named "a" and a nested one "a/b",
            // without a leading slash. Entries in ungeprueft must have the same form to match.
            if (const std::optional<YAML::Node> gegen = gegenFelder.wert(key); gegen && gegen->IsDefined())
                vergleiche(eintrag.second, *gegen, ort.empty() ? key : ort + "/" + key, ungeprueft, mangel);
        }
        break;
    }
    default:
        break;
    }
}

// The required keys the file lacks. "a/b" is key b of the map under a, asked
// only when a is a map in the file. Each map's keys are gathered once.
void fehlendeSchluessel(const YAML::Node& root, const std::vector<std::string>& pfade,
                        std::vector<std::string>& mangel)
{
    // keys of the map at each parent path; none when it is no map in the file
    std::unordered_map<std::string, std::optional<std::unordered_set<std::string>>> schluesselUnter;
    for (const std::string& pfad : pfade) {
        const size_t letzter = pfad.rfind('/');
        const std::string eltern = letzter == std::string::npos ? std::string() : pfad.substr(0, letzter);
        // neu is true only for the first path with this parent; later paths under the same parent
        // reuse the gathered keys.
        auto [eintrag, neu] = schluesselUnter.try_emplace(eltern);
        if (neu) {
            std::optional<YAML::Node> node = root;
            // Walks down from the root one name at a time. For "a/b" it takes "a" (start 0, slash
            // 1), then "b" (start 2, slash 3), and start 4 ends the loop. An empty parent skips
            // the loop and leaves node at the root.
            for (size_t start = 0; start < eltern.size() && node;) {
                const size_t slash = std::min(eltern.find('/', start), eltern.size());
                // emplace, not assign: assigning a node writes into the tree
                if (std::optional<YAML::Node> kind = wertIn(*node, eltern.substr(start, slash - start)))
                    node.emplace(*kind);
                else
                    node.reset();
                start = slash + 1;
            }
            if (node && node->IsMap()) {
                eintrag->second.emplace();
                for (const auto& kind : *node)
                    if (kind.first.IsScalar())
                        eintrag->second->insert(kind.first.Scalar());
            }
        }
        // Without a slash letzter is npos, and npos + 1 wraps to 0, so the whole path is looked up
        // as the key.
        if (eintrag->second && !eintrag->second->count(pfad.substr(letzter + 1)))
            mangel.push_back(pfad + " (missing)");
    }
}

// Frees a name beside path: ".broken", then ".broken1", ... never replacing a copy.
std::string freierBeiseiteName(const std::string& path)
{
    for (int n = 0; n < 1000; ++n) {
        const std::string ziel = path + ".broken" + (n == 0 ? std::string() : std::to_string(n));
        // lstat does not follow links, so a dangling link also counts as a taken name. An error
        // other than ENOENT does not prove the name free, and the next number is tried.
        struct stat st {};
        if (::lstat(ziel.c_str(), &st) != 0 && errno == ENOENT)
            return ziel;
    }
    // With ".broken" to ".broken999" all refused the name is empty, which laden treats as a
    // failure to set the file aside.
    return {};
}

// Flushes the folder that holds path, because a rename changes the folder's entries and not the
// file. "a/b.yaml" syncs "a", "b.yaml" syncs "." and "/b.yaml" syncs "/". Failures are ignored, so
// callers cannot rely on the sync having happened.
void syncOrdner(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string ordner = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(ordner.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// In these two outcomes the original file is the only place that still holds the user's data.
// After Defekt it has been moved and after Unvollstaendig copied, so writing to the path loses
// nothing there.
bool darfUeberschreiben(LadeErgebnis e)
{
    return e != LadeErgebnis::NichtGesichert && e != LadeErgebnis::Unlesbar;
}

std::string meldungsSchluessel(LadeErgebnis e)
{
    switch (e) {
    case LadeErgebnis::Unvollstaendig:
    case LadeErgebnis::Defekt:
        return "TEXT_PROFILE_SET_ASIDE";
    case LadeErgebnis::NichtGesichert:
    case LadeErgebnis::Unlesbar:
        return "TEXT_PROFILE_UNREADABLE";
    // A file that was read whole, is absent or is empty gives no message.
    default:
        return {};
    }
}

// Returns a reference to one flag shared by every instance, so callers switch logging off by
// assigning to the result.
bool& ProfilDatei::leise()
{
    static bool quiet = false;
    return quiet;
}

ProfilDatei::ProfilDatei(std::string path) : path(std::move(path)) {}

// An empty function brings back the real file access, since laden and speichern test their hook
// before using it.
void ProfilDatei::setLeser(Leser l) { leser = std::move(l); }
void ProfilDatei::setSchreiber(Schreiber s) { schreiber = std::move(s); }

LeseStatus ProfilDatei::leseDatei(const std::string& path, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Only ENOENT counts as missing. A missing file may be created by the next save, so a file
    // closed to us by its access rights must not be reported that way.
    if (fd < 0)
        return errno == ENOENT ? LeseStatus::Fehlt : LeseStatus::Fehler;
    // Collected locally, so text stays untouched when a read fails half-way.
    std::string gelesen;
    char puffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, puffer, sizeof puffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // close may change errno, and laden prints the reason from errno after this returns.
            const int fehler = errno;
            ::close(fd);
            errno = fehler;
            return LeseStatus::Fehler;
        }
        gelesen.append(puffer, size_t(n));
    }
    ::close(fd);
    text = std::move(gelesen);
    return LeseStatus::Gelesen;
}

// True once the file itself is written. The folder sync reports nothing, so its failure does not
// turn a written file into a failed save.
bool ProfilDatei::schreibeAtomar(const std::string& path, const std::string& text)
{
    if (!TovEngine::writeStringToFile(path, text))
        return false;
    // The rename is durable only once the folder itself is on disk.
    syncOrdner(path);
    return true;
}

// Finds refused values by a round trip: einlesen fills the records and writes them back into
// zurueck, which is then held against the file. If the file says volume: 150 and the records limit
// it to 100, "volume" is listed. mangelOut is set only for Geladen and Unvollstaendig; the earlier
// returns leave it as it was.
LadeErgebnis ProfilDatei::pruefeText(const std::string& text, const ProfilEinleser& einlesen,
                                     const ProfilPruefung& pruefung, std::vector<std::string>* mangelOut)
{
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return LadeErgebnis::Leer;
    // No text the program writes holds a NUL byte (a file of zeros after a crash).
    if (text.find('\0') != std::string::npos) {
        logError("Profile holds binary data");
        return LadeErgebnis::Defekt;
    }
    std::vector<std::string> mangel;
    // The block also covers einlesen, so an exception from the program's own reader makes the file
    // Defekt just as a syntax error does.
    try {
        const YAML::Node root = YAML::Load(text);
        // Text with only comments passes the whitespace test above but parses to null, and is
        // treated as empty as well.
        if (root.IsNull())
            return LadeErgebnis::Leer;
        if (!root.IsMap()) {
            logError("Profile is not a map of settings");
            return LadeErgebnis::Defekt;
        }
        YAML::Node zurueck(YAML::NodeType::Map);
        std::vector<std::string> verworfen;
        einlesen(root, zurueck, verworfen);
        mangel.insert(mangel.end(), verworfen.begin(), verworfen.end());
        // Without an erkennungsSchluessel, or when the file lacks it, missing keys are not
        // reported.
        if (!pruefung.erkennungsSchluessel.empty() && wertIn(root, pruefung.erkennungsSchluessel))
            fehlendeSchluessel(root, pruefung.pflichtSchluessel, mangel);
        vergleiche(root, zurueck, "", pruefung.ungeprueft, mangel);
    } catch (const std::exception& e) {
        logError("Profile does not parse: %s", e.what());
        return LadeErgebnis::Defekt;
    }
    if (mangelOut)
        *mangelOut = mangel;
    return mangel.empty() ? LadeErgebnis::Geladen : LadeErgebnis::Unvollstaendig;
}

LadeErgebnis ProfilDatei::laden(const ProfilEinleser& einlesen, const ProfilPruefung& pruefung)
{
    // Cleared first, so beiseite() never names a copy from an earlier load.
    beiseitePfad.clear();
    std::string text;
    const LeseStatus status = leser ? leser(path, text) : leseDatei(path, text);
    if (status == LeseStatus::Fehlt)
        return letztesErgebnis = LadeErgebnis::KeineDatei;
    if (status == LeseStatus::Fehler) {
        logError("Profile %s exists but cannot be read (%s); it is kept and not saved over", path.c_str(),
                 std::strerror(errno));
        return letztesErgebnis = LadeErgebnis::Unlesbar;
    }
    std::vector<std::string> mangel;
    LadeErgebnis e = pruefeText(text, einlesen, pruefung, &mangel);
    if (e == LadeErgebnis::Defekt) {
        const std::string ziel = freierBeiseiteName(path);
        // Once the rename succeeds nothing is left at path, so the result stays Defekt and the
        // next save may create a new file there.
        if (!ziel.empty() && std::rename(path.c_str(), ziel.c_str()) == 0) {
            syncOrdner(path);
            beiseitePfad = ziel;
            logWarn("Damaged profile kept as %s; starting with defaults", ziel.c_str());
        } else {
            logError("Damaged profile %s could not be set aside; it will not be saved over", path.c_str());
            // The damaged file is still at path. This result makes speichern refuse, which keeps
            // the file from being replaced by defaults.
            e = LadeErgebnis::NichtGesichert;
        }
    } else if (e == LadeErgebnis::Unvollstaendig) {
        std::string liste;
        for (const std::string& m : mangel)
            liste += (liste.empty() ? "" : ", ") + m;
        const std::string ziel = freierBeiseiteName(path);
        // A copy, not a move: the readable part is in use and the file stays
        // until the next save replaces it.
        if (!ziel.empty() && schreibeAtomar(ziel, text)) {
            beiseitePfad = ziel;
            logWarn("Profile %s is incomplete or holds refused values (%s); a copy is kept as %s", path.c_str(),
                    liste.c_str(), ziel.c_str());
        } else {
            logError("Profile %s is incomplete (%s) and could not be copied aside; it will not be saved over",
                     path.c_str(), liste.c_str());
            e = LadeErgebnis::NichtGesichert;
        }
    }
    return letztesErgebnis = e;
}

// Does not change letztesErgebnis: ergebnis() goes on describing the last load, and a refusal
// lasts until laden gives another result.
bool ProfilDatei::speichern(const std::string& text)
{
    if (!darfUeberschreiben(letztesErgebnis)) {
        logWarn("Profile %s not saved: the file that could not be read is kept as it is", path.c_str());
        return false;
    }
    // profilText returns an empty string when the YAML cannot be emitted; writing that would
    // replace a good file with nothing.
    if (text.empty()) {
        logError("Profile %s not saved: nothing to write", path.c_str());
        return false;
    }
    const bool ok = schreiber ? schreiber(path, text) : schreibeAtomar(path, text);
    if (!ok)
        logError("Saving %s failed", path.c_str());
    return ok;
}

int ProfilDatei::entferneVerwaisteTemporaere(const std::string& folder)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    std::string ordner = folder;
    if (!ordner.empty() && ordner.back() != '/')
        ordner += '/';
    int entfernt = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // Only our own patterns: "profile<n>.yaml.tmp<pid>", and
        // "profile<n>.yaml.broken<k>.tmp<pid>" of a copy set aside.
        auto ziffern = [](const std::string& s) {
            // Fewer than ten digits means at most 999999999, which fits the long from stol and a
            // 32-bit pid_t.
            return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        // In "profile3.yaml.broken1.tmp812" yaml is 8 and tmp is 21, which gives nummer "3",
        // zwischen ".broken1" and pidText "812". The test for tmp < yaml + 5 keeps the length of
        // zwischen from wrapping below zero.
        const size_t yaml = name.find(".yaml");
        const size_t tmp = name.rfind(".tmp");
        if (name.rfind("profile", 0) != 0 || yaml == std::string::npos || tmp == std::string::npos || tmp < yaml + 5)
            continue;
        const std::string pidText = name.substr(tmp + 4);
        const std::string nummer = name.substr(7, yaml - 7);
        const std::string zwischen = name.substr(yaml + 5, tmp - yaml - 5);
        // Size 7 is ".broken" alone, the first copy, which has no number.
        const bool beiseite = zwischen.rfind(".broken", 0) == 0 &&
                              (zwischen.size() == 7 || ziffern(zwischen.substr(7)));
        if (!ziffern(pidText) || !ziffern(nummer) || !(zwischen.empty() || beiseite))
            continue;
        // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does,
        // under another user. A file carrying our own pid is removed, so this must not run while
        // this process is saving.
        const long pid = std::stol(pidText);
        // A writer that still runs (another instance) keeps its file.
        if (pid != long(::getpid()) && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
            continue;
        if (std::remove((ordner + name).c_str()) == 0) {
            ++entfernt;
            logWarn("Removed %s, left by an interrupted save", name.c_str());
        }
    }
    ::closedir(dir);
    // syncOrdner cuts its argument at the last slash, so "user/." syncs "user", and "." for an
    // empty folder syncs the working directory.
    if (entfernt)
        syncOrdner(ordner + ".");
    return entfernt;
}

bool ProfilDatei::ordnerBenutzbar(const std::string& folder)
{
    // An empty name stands for the working directory and is accepted without a check.
    if (folder.empty())
        return true;
    if (!TovEngine::isDirectory(folder))
        TovEngine::createDirectory(folder);
    // Listing needs read access, creating and renaming files needs write access, and reaching any
    // file inside needs search access (X_OK).
    if (!TovEngine::isDirectory(folder) || ::access(folder.c_str(), R_OK | W_OK | X_OK) != 0) {
        logError("User folder %s cannot be used: %s", folder.c_str(), std::strerror(errno));
        return false;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        logError("User folder %s cannot be listed: %s", folder.c_str(), std::strerror(errno));
        return false;
    }
    ::closedir(dir);
    return true;
}

} // namespace profile
