/*
 * Keeps the Skat settings, statistics and one saved match per profile and converts them to and
 * from YAML. A single manager owns the profiles, and its aktuell pointer marks the one that
 * aktuellesSkatProfil hands to other code. On loading, a profile passes the map to its option
 * groups and then tries the saved match, which is dropped as a whole if its shuffles do not
 * suffice; the reasons are collected in verworfen. Saving runs the same way back, and the key list
 * used to check files comes from writing a default profile.
 */
#include "model/SkatProfil.h"

#include <SDL.h>
#include <algorithm>
#include <yaml-cpp/yaml.h>

#include "TextFormat.h"
#include "core/TovFileSystem.h"
#include "model/SkatAuswertung.h"
#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatSpiel.h"
#include "profile/YamlFelder.h"

namespace profile {

namespace {

SkatProfilManager*& singleton()
{
    static SkatProfilManager* s = nullptr;
    return s;
}

// Also the number of deals per round: 12 rounds make 36 deals and need 36 shuffles.
constexpr int kSitze = 3;

// A name from a file as the emitter can write it back: broken UTF-8 becomes
// U+FFFD and control characters go, so the profile always stays savable.
std::string sauberName(const std::string& name)
{
    std::string text = textformat::narrow(textformat::widen(name));
    // The cast matters: UTF-8 bytes above 0x7f are negative where char is signed and would
    // otherwise count as below 0x20 and be erased. Tabs and line breaks go as well.
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return (static_cast<unsigned char>(c) < 0x20) || c == 0x7f; }),
               text.end());
    return text;
}

} // namespace

// ------------------------------------------------------------- SkatSpielstand

SkatSpielstand::SkatSpielstand() = default;

SkatSpielstand SkatSpielstand::fromPartie(const model::SkatPartie& partie)
{
    SkatSpielstand s;
    s.MaxRunden = partie.maxRunden;
    // Includes the running deal: a match in its first deal has counter 0 and stores 1, the same
    // number recordSkatSpiel reports.
    s.AnzSpieleGespielt = static_cast<int>(partie.anzSpieleGespielt) + 1;
    s.ErsterGeberIndex = partie.ersterGeberIndex;
    // While the counter is 0, the running deal's dealer is the first dealer and takes precedence;
    // a negative index is passed over and the match's value stays.
    if (partie.anzSpieleGespielt == 0 && partie.getSpiel() && partie.getSpiel()->geberIndex >= 0)
        s.ErsterGeberIndex = partie.getSpiel()->geberIndex;
    s.RamschSpieleZuSpielen = partie.ramschSpieleZuSpielen;
    s.BockSpieleZuSpielen = partie.bockSpieleZuSpielen;
    // Pictures come from the current profile, names from the match's players. A seat without a
    // player keeps the default name.
    const SpielerOptionen& spieler = aktuellesSkatProfil().spielerOptionen;
    for (int i = 0; i < kSitze; ++i) {
        s.PlayerImageIndex[static_cast<size_t>(i)] = spieler.playerImageIndex[static_cast<size_t>(i)];
        if (const model::Player* p = partie.getPlayer(i))
            s.PlayerName[static_cast<size_t>(i)] = p->getName();
    }
    s.kartenMischungen = partie.copyKartenMischungen();
    s.punkteTabelle = partie.getPunkteTabelle();
    if (const model::SimpleChat* chat = partie.getChat()) {
        s.chatKapazitaet = chat->getCapacity();
        s.chat = chat->getEntries();
    }
    return s;
}

std::string SkatSpielstand::getPlayerName(int sitz) const
{
    return sitz >= 0 && sitz < kSitze ? PlayerName[static_cast<size_t>(sitz)] : std::string();
}

// Returns false when the match must be dropped; fields read until then keep their new values, so
// the caller has to discard the object. Absent number keys leave the defaults. With maengel null
// the problems are only logged.
bool SkatSpielstand::readYaml(const YAML::Node& yaml, std::vector<std::string>* maengel)
{
    auto mangel = [&](const std::string& was) {
        if (maengel)
            maengel->push_back("SaveGame (" + was + ")");
    };
    if (!yaml.IsDefined() || !yaml.IsMap()) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Saved match is not a map; dropped");
        mangel("not a map; dropped");
        return false;
    }
    const MapFelder map(yaml);
    readIntKey(map, "MaxRunden", MaxRunden);
    readIntKey(map, "AnzSpieleGespielt", AnzSpieleGespielt);
    readIntKey(map, "ErsterGeberIndex", ErsterGeberIndex);
    readIntKey(map, "RamschSpieleZuSpielen", RamschSpieleZuSpielen);
    readIntKey(map, "BockSpieleZuSpielen", BockSpieleZuSpielen);
    // numbers that size or index something are held inside their range
    MaxRunden = clampInt(MaxRunden, model::SkatRegelOptionen::kMinRunden, model::SkatRegelOptionen::kMaxRunden);
    // Relies on MaxRunden being clamped just before: with 12 rounds the range is 0 to 36.
    AnzSpieleGespielt = clampInt(AnzSpieleGespielt, 0, MaxRunden * kSitze);
    ErsterGeberIndex = clampInt(ErsterGeberIndex, 0, kSitze - 1);
    // a pending-games counter only ever counts down; a huge one is harmless but a negative one is not
    RamschSpieleZuSpielen = std::max(0, RamschSpieleZuSpielen);
    BockSpieleZuSpielen = std::max(0, BockSpieleZuSpielen);
    for (int i = 0; i < kSitze; ++i) {
        const std::string n = std::to_string(i);
        int32_t& bild = PlayerImageIndex[static_cast<size_t>(i)];
        if (readIntKey(map, "PlayerImageIndex" + n, bild))
            bild = clampInt(bild, 0, SpielerOptionen::kAnzahlBilder - 1);
        if (readStringKey(map, "PlayerName" + n, PlayerName[static_cast<size_t>(i)]))
            PlayerName[static_cast<size_t>(i)] = sauberName(PlayerName[static_cast<size_t>(i)]);
    }
    if (const YAML::Node tabelle = yaml["PunkteTabelle"]; tabelle.IsDefined())
        punkteTabelle.readYaml(tabelle);
    if (const YAML::Node c = yaml["Chat"]; c.IsDefined()) {
        // Without a Chat key the previous entries stay. Senders lose their control characters,
        // while texts only go through the UTF-8 repair, so line breaks in a message are not
        // filtered out here.
        chat.clear();
        for (const model::ChatEntry& e : model::SimpleChat::readEntries(c))
            chat.emplace_back(sauberName(e.getSender()), textformat::narrow(textformat::widen(e.getText())));
    }
    kartenMischungen.clear();
    // the match deals exactly these shuffles: with one missing it would deal other cards
    const size_t benoetigt = static_cast<size_t>(MaxRunden * kSitze);
    size_t vorhanden = 0;
    if (const YAML::Node mischungen = yaml["KartenMischungen"]; mischungen.IsDefined()) {
        if (!mischungen.IsMap()) {
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Saved match: shuffles are not a map; dropped");
            mangel("shuffles are not a map; dropped");
            return false;
        }
        vorhanden = mischungen.size();
        const size_t anzahl = std::min(vorhanden, benoetigt);
        const MapFelder eintraege(mischungen);
        for (size_t i = 0; i < anzahl; ++i) {
            // Entries are looked up by name, so their order in the file does not matter but a gap
            // in the numbering does. With 36 needed, 35 entries numbered 0 to 34 pass this loop
            // and fail the count check, while 35 entries without number 0 fail here at once.
            const std::optional<YAML::Node> eintrag = eintraege.wert("KartenMischung" + std::to_string(i));
            model::KartenMischung m;
            if (!eintrag || !m.readYaml(*eintrag)) {
                SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Saved match: shuffle %zu missing or damaged; dropped", i);
                mangel("shuffle " + std::to_string(i) + " missing or damaged; dropped");
                return false;
            }
            kartenMischungen.push_back(m);
        }
    }
    if (vorhanden < benoetigt) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Saved match holds %zu shuffles for %zu deals; dropped", vorhanden,
                    benoetigt);
        mangel(std::to_string(vorhanden) + " of " + std::to_string(benoetigt) + " shuffles; dropped");
        return false;
    }
    // Surplus shuffles do not cost the match: of 40 for 36 deals, numbers 0 to 35 are kept and the
    // result is true, yet maengel gets a message. An entry there does not prove that the match was
    // dropped.
    if (vorhanden > benoetigt) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Saved match holds %zu shuffles for %zu deals; the rest is cut",
                    vorhanden, benoetigt);
        mangel(std::to_string(vorhanden) + " shuffles for " + std::to_string(benoetigt) + " deals; the rest cut");
    }
    return true;
}

void SkatSpielstand::writeYaml(YAML::Node& yaml) const
{
    MapSchreiber map(yaml);
    writeIntKey(map, "MaxRunden", MaxRunden);
    writeIntKey(map, "AnzSpieleGespielt", AnzSpieleGespielt);
    writeIntKey(map, "ErsterGeberIndex", ErsterGeberIndex);
    writeIntKey(map, "RamschSpieleZuSpielen", RamschSpieleZuSpielen);
    writeIntKey(map, "BockSpieleZuSpielen", BockSpieleZuSpielen);
    for (int i = 0; i < kSitze; ++i) {
        const std::string n = std::to_string(i);
        writeStringKey(map, "PlayerName" + n, PlayerName[static_cast<size_t>(i)]);
        writeIntKey(map, "PlayerImageIndex" + n, PlayerImageIndex[static_cast<size_t>(i)]);
    }
    // A flat list with sender and text in turn, so two entries make four elements.
    YAML::Node chatNode(YAML::NodeType::Sequence);
    for (const auto& e : chat) {
        chatNode.push_back(e.getSender());
        chatNode.push_back(e.getText());
    }
    yaml["Chat"] = chatNode;
    YAML::Node tabelle(YAML::NodeType::Map);
    punkteTabelle.writeYaml(tabelle);
    yaml["PunkteTabelle"] = tabelle;
    YAML::Node mischungen(YAML::NodeType::Map);
    for (size_t i = 0; i < kartenMischungen.size(); ++i) {
        YAML::Node eintrag(YAML::NodeType::Map);
        kartenMischungen[i].writeYaml(eintrag);
        // each key is new: appended without the map's own search for it
        mischungen.force_insert("KartenMischung" + std::to_string(i), eintrag);
    }
    yaml["KartenMischungen"] = mischungen;
}

// ------------------------------------------------------------- SkatProfilDaten

SkatProfilDaten::SkatProfilDaten() = default;

// Compares settings only: statistics, the saved match, its messages and FirstAppStart play no
// part. Apart from regelOptionen, which has its own comparison, members are listed by hand, so a
// new option goes unnoticed until it is added here.
bool SkatProfilDaten::equals(const SkatProfilDaten& o) const
{
    const KartenOptionen& k = kartenOptionen;
    const KartenOptionen& ok = o.kartenOptionen;
    if (k.KartenSetIndex != ok.KartenSetIndex || k.DeckblattIndex != ok.DeckblattIndex ||
        k.KartenAlter != ok.KartenAlter || k.KartenBezeichnerIndex != ok.KartenBezeichnerIndex ||
        k.StichAusrichung != ok.StichAusrichung || k.KartenAusrichtung != ok.KartenAusrichtung)
        return false;
    for (size_t i = 0; i < kSitze; ++i) {
        if (spielerOptionen.playerName[i] != o.spielerOptionen.playerName[i] ||
            spielerOptionen.playerImageIndex[i] != o.spielerOptionen.playerImageIndex[i])
            return false;
    }
    return regelOptionen == o.regelOptionen && soundOptionen.musikVolume == o.soundOptionen.musikVolume &&
           soundOptionen.soundVolume == o.soundOptionen.soundVolume &&
           allgemeineOptionen.virtualResolutionPercent == o.allgemeineOptionen.virtualResolutionPercent &&
           allgemeineOptionen.guiDesign == o.allgemeineOptionen.guiDesign &&
           allgemeineOptionen.bgIndex == o.allgemeineOptionen.bgIndex;
}

// A node that is not a map leaves the profile untouched. The card label style and the number of
// rounds are clamped right after their group is read, because a file may hold any number.
void SkatProfilDaten::readYaml(const YAML::Node& map)
{
    if (!map.IsDefined() || !map.IsMap())
        return;
    kartenOptionen.readYaml(map);
    kartenOptionen.KartenBezeichnerIndex =
        clampInt(kartenOptionen.KartenBezeichnerIndex, 0, model::KartenBezeichner::kAnzahlStile - 1);
    spielerOptionen.readYaml(map);
    for (std::string& name : spielerOptionen.playerName)
        name = sauberName(name);
    regelOptionen.readYaml(map);
    regelOptionen.MaxRunden =
        clampInt(regelOptionen.MaxRunden, model::SkatRegelOptionen::kMinRunden, model::SkatRegelOptionen::kMaxRunden);
    soundOptionen.readYaml(map);
    allgemeineOptionen.readYaml(map);
    statistik.readYaml(map);
    readBoolKey(map, "FirstAppStart", FirstAppStart);

    // Reset first, so a file without SaveGame does not leave an earlier match or its messages
    // behind.
    spielstand.reset();
    verworfen.clear();
    if (const YAML::Node save = map["SaveGame"]; save.IsDefined()) {
        // Read into a fresh object that joins the profile only when readYaml accepts it, so a
        // half-read match never gets in. Messages are collected either way.
        auto s = std::make_shared<SkatSpielstand>();
        if (s->readYaml(save, &verworfen))
            spielstand = std::move(s);
    }
}

void SkatProfilDaten::writeYaml(YAML::Node& map) const
{
    // The order shows in the file, and pruefung takes the first key written here as the
    // recognition key, so putting another group in front would change that key.
    kartenOptionen.writeYaml(map);
    spielerOptionen.writeYaml(map);
    regelOptionen.writeYaml(map);
    soundOptionen.writeYaml(map);
    allgemeineOptionen.writeYaml(map);
    statistik.writeYaml(map);
    // the saved match goes before FirstAppStart: a file cut anywhere in or
    // before it then lacks a key every file has and is known as damaged
    if (spielstand) {
        YAML::Node save(YAML::NodeType::Map);
        spielstand->writeYaml(save);
        map["SaveGame"] = save;
    }
    writeBoolKey(map, "FirstAppStart", FirstAppStart);
}

// Keeps a match that is already there, whereas storeSpielstand replaces it.
void SkatProfilDaten::ensureSpielstand(const model::SkatPartie& partie)
{
    if (!spielstand)
        spielstand = std::make_shared<SkatSpielstand>(SkatSpielstand::fromPartie(partie));
}

// Puts a new object in place instead of overwriting the old one, so whoever still shares the old
// snapshot keeps it unchanged.
void SkatProfilDaten::storeSpielstand(const model::SkatPartie& partie)
{
    spielstand = std::make_shared<SkatSpielstand>(SkatSpielstand::fromPartie(partie));
}

// ------------------------------------------------------------- SkatProfilManager

SkatProfilManager* SkatProfilManager::instance()
{
    SkatProfilManager*& s = singleton();
    if (!s)
        s = new SkatProfilManager();
    return s;
}

void SkatProfilManager::destroyInstance()
{
    SkatProfilManager*& s = singleton();
    delete s;
    s = nullptr;
}

// Adds one default profile, so aktuell points to a profile from the start.
SkatProfilManager::SkatProfilManager()
{
    profile.push_back(std::make_unique<SkatProfilDaten>());
    aktuell = profile.back().get();
}

// aktuell owns nothing and points into profile, so it is cleared first. The check at the end
// resets the singleton even if the object was deleted directly and not through destroyInstance.
SkatProfilManager::~SkatProfilManager()
{
    aktuell = nullptr;
    profile.clear();
    if (singleton() == this)
        singleton() = nullptr;
}

void SkatProfilManager::setSchreiber(Schreiber s) { ordner.setSchreiber(std::move(s)); }

std::string SkatProfilManager::profileFileName(const std::string& folder, size_t index)
{
    return ProfilDateien::dateiName(folder, index);
}

const ProfilPruefung& SkatProfilManager::pruefung()
{
    // the keys of a default profile never change: writing one for every file
    // read cost more than reading the file
    static const ProfilPruefung p = [] {
        ProfilPruefung keys;
        YAML::Node map(YAML::NodeType::Map);
        SkatProfilDaten().writeYaml(map);
        for (const auto& e : map)
            keys.pflichtSchluessel.push_back(e.first.Scalar());
        // A default profile has no saved match, so the inner keys are gathered from a default
        // SkatSpielstand and marked by the SaveGame/ prefix.
        YAML::Node save(YAML::NodeType::Map);
        SkatSpielstand().writeYaml(save);
        for (const auto& e : save)
            keys.pflichtSchluessel.push_back("SaveGame/" + e.first.Scalar());
        keys.erkennungsSchluessel = keys.pflichtSchluessel.front();
        return keys;
    }();
    return p;
}

LadeErgebnis SkatProfilManager::readProfileText(const std::string& text, SkatProfilDaten& profil,
                                                std::vector<std::string>* mangel)
{
    return leseProfilText(text, profil, pruefung(), mangel);
}

std::string SkatProfilManager::writeProfileText(const SkatProfilDaten& profil)
{
    return profilText([&](YAML::Node& map) { profil.writeYaml(map); });
}

bool SkatProfilManager::loadAll(const TovEngine::TovFileSystem& fs) { return loadAll(fs.userDataFolder()); }

bool SkatProfilManager::loadAll(const std::string& folder)
{
    // The count passed on is the number of profiles already in memory, one after construction, and
    // not the number of files in the folder.
    return ordner.ladeAlle(folder, profile.size(), [&](size_t i, ProfilDatei& datei) {
        return leseInKopie(*profile[i], [&](const ProfilEinleser& einlesen) {
            return datei.laden(einlesen, pruefung());
        });
    });
}

std::vector<std::pair<std::string, std::string>> SkatProfilManager::lademeldungen() const
{
    return ordner.meldungen();
}

bool SkatProfilManager::saveAll(const TovEngine::TovFileSystem& fs) { return saveAll(fs.userDataFolder()); }

bool SkatProfilManager::saveAll(const std::string& folder)
{
    return ordner.speichereAlle(folder, profile.size(),
                                [&](size_t i) -> std::optional<std::string> { return writeProfileText(*profile[i]); });
}

void SkatProfilManager::setCurrentSettings(const SkatProfilDaten* daten)
{
    if (!aktuell || !daten)
        return;
    // Copied before the erase, since daten may point to the current profile itself, which the
    // erase destroys.
    auto kopie = std::make_unique<SkatProfilDaten>(*daten);
    auto it = std::find_if(profile.begin(), profile.end(),
                           [this](const std::unique_ptr<SkatProfilDaten>& p) { return p.get() == aktuell; });
    if (it != profile.end())
        profile.erase(it);
    // The replacement is a new object at the end of the list, so references obtained earlier from
    // aktuellesSkatProfil are no longer valid.
    profile.push_back(std::move(kopie));
    aktuell = profile.back().get();
}

// Creates a default profile if there is no current one, so a reference always comes back. Fetch it
// anew instead of keeping it: replacing the settings or destroying the manager ends its life.
SkatProfilDaten& aktuellesSkatProfil()
{
    SkatProfilManager* m = SkatProfilManager::instance();
    if (!m->aktuell) {
        m->profile.push_back(std::make_unique<SkatProfilDaten>());
        m->aktuell = m->profile.back().get();
    }
    return *m->aktuell;
}

// Counts a deal only if seat 0 is held by a human, so matches among computer players leave the
// statistics alone.
void recordSkatSpiel(ProfilStatistik& statistik, const model::SimpleSpielAuswertung& a)
{
    const model::SkatSpiel& spiel = a.getSpiel();
    const model::SkatPartie& partie = *spiel.getPartie();
    const model::Player* mensch = partie.getPlayer(0);
    if (!mensch || !mensch->isMensch())
        return;
    // In Ramsch only the first winner entry counts; in other games the user has won when found in
    // either of the first two.
    const bool gewonnen = a.gewinner[0] == mensch || (!spiel.ramsch && a.gewinner[1] == mensch);
    // the user's own score: a winning defender gains nothing, a losing one loses nothing
    statistik.recordSpiel(static_cast<int32_t>(partie.anzSpieleGespielt + 1), partie.maxRunden, gewonnen,
                          a.punkteProSitz[0]);
}

} // namespace profile
