/*
 * Handles a folder's numbered settings files as lists indexed by slot: the file object, its load
 * result and the path of what was set aside. ladeAlle fills them, and speichereAlle uses the same
 * file objects again, so a file that could not be read refuses to be overwritten. ladeAlle
 * therefore has to come first, with the same folder. meldungen turns the load results into text
 * keys, while speichereAlle notes the reason for its first failure.
 */
#include "profile/ProfilDateien.h"

#include <SDL.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <exception>

#include "core/TovFileSystem.h"

namespace profile {

std::string profilText(const std::function<void(YAML::Node& map)>& schreiben)
{
    YAML::Node root(YAML::NodeType::Map);
    schreiben(root);
    YAML::Emitter out;
    out << root;
    if (!out.good())
        return {};
    std::string text = out.c_str();
    text += '\n';
    return text;
}

// "user" and 2 give "user/profile2.yaml"; an empty folder gives a path relative to the working
// directory. entferneVerwaisteTemporaere recognises leftovers by this pattern, so both must change
// together.
std::string ProfilDateien::dateiName(const std::string& folder, size_t index)
{
    std::string f = folder;
    if (!f.empty() && f.back() != '/')
        f += '/';
    return f + "profile" + std::to_string(index) + ".yaml";
}

bool ProfilDateien::ladeAlle(const std::string& folder, size_t anzahl,
                            const std::function<LadeErgebnis(size_t, ProfilDatei&)>& lade)
{
    bool allesGut = true;
    unbenutzbar = !ProfilDatei::ordnerBenutzbar(folder);
    if (unbenutzbar)
        allesGut = false;
    else
        ProfilDatei::entferneVerwaisteTemporaere(folder);
    ladeErgebnisse.assign(anzahl, LadeErgebnis::KeineDatei);
    beiseitePfade.assign(anzahl, std::string());
    dateien.clear();
    // Runs even for an unusable folder, because meldungen takes the folder's name from the first
    // file object.
    for (size_t i = 0; i < anzahl; ++i) {
        dateien.emplace_back(dateiName(folder, i));
        ProfilDatei& datei = dateien.back();
        if (leser)
            datei.setLeser(leser);
        const LadeErgebnis e = lade(i, datei);
        ladeErgebnisse[i] = e;
        beiseitePfade[i] = datei.beiseite();
        if (e != LadeErgebnis::Geladen && e != LadeErgebnis::KeineDatei && e != LadeErgebnis::Leer)
            allesGut = false;
    }
    return allesGut;
}

bool ProfilDateien::speichereAlle(const std::string& folder, size_t anzahl,
                                 const std::function<std::optional<std::string>(size_t)>& textFuer)
{
    if (!folder.empty() && !TovEngine::isDirectory(folder))
        TovEngine::createDirectory(folder);
    speicherGrund = {};
    bool allesGut = true;
    for (size_t i = 0; i < anzahl; ++i) {
        std::optional<std::string> text;
        try {
            text = textFuer(i);
            if (!text)
                continue;
        } catch (const std::exception& e) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Profile %zu cannot be written: %s", i, e.what());
            // speichern refuses empty text, so this slot counts as failed, its file stays as it is
            // and the loop goes on to the next slot.
            text = std::string();
        }
        const std::string path = dateiName(folder, i);
        // The file loaded at start-up keeps its state (unreadable, not set aside);
        // files of a folder never loaded are new.
        if (dateien.size() <= i || dateien[i].pfad() != path) {
            // Slots skipped by the resize have an empty path, which does not match, so each is
            // replaced when its own text is saved.
            dateien.resize(std::max(dateien.size(), i + 1));
            dateien[i] = ProfilDatei(path);
        }
        dateien[i].setSchreiber(schreiber);
        if (dateien[i].speichern(*text))
            continue;
        if (allesGut) {
            // The first failure says why: a folder that cannot be used, a file kept because
            // it could not be read, or a write that failed (space, rights).
            const std::string ordner = path.substr(0, path.find_last_of('/') + 1);
            if (unbenutzbar)
                speicherGrund = {"TEXT_USERFOLDER_UNUSABLE", ordner};
            else if (!darfUeberschreiben(dateien[i].ergebnis()))
                speicherGrund = {"TEXT_PROFILE_KEPT_UNSAVED", path};
            else
                speicherGrund = {"TEXT_PROFILE_SAVE_FAILED", ordner};
        }
        allesGut = false;
    }
    return allesGut;
}

std::vector<std::pair<std::string, std::string>> ProfilDateien::meldungen() const
{
    std::vector<std::pair<std::string, std::string>> m;
    // Nothing in a folder that cannot be used can be read or saved: that is the news.
    if (unbenutzbar) {
        const std::string ordner = dateien.empty() ? std::string() : dateien.front().pfad();
        m.emplace_back("TEXT_USERFOLDER_UNUSABLE", ordner.substr(0, ordner.find_last_of('/') + 1));
        return m;
    }
    // speichereAlle can make dateien longer than the load results, hence both bounds.
    for (size_t i = 0; i < dateien.size() && i < ladeErgebnisse.size(); ++i) {
        const std::string key = meldungsSchluessel(ladeErgebnisse[i]);
        if (!key.empty())
            m.emplace_back(key, beiseitePfade[i].empty() ? dateien[i].pfad() : beiseitePfade[i]);
    }
    return m;
}

} // namespace profile
