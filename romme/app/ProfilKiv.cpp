/*
 * Keeps the player profiles with their statistics, settings and two rule sets, and moves them
 * between memory and a markup file. On loading, the manager checks the file by building a trial
 * profile from each PROFIL element and writing it out again, so the code that clamps and cleans
 * values also decides whether a stored one would survive the next save. Only then are the lasting
 * profiles created. RULE_KEYS drives reading, writing and the list of expected keys alike; any
 * other stored value needs its entry in each of those places. Changes reach the disk through
 * save(), which the destructor also calls.
 */
#include "ProfilKiv.h"

#include "AppInfo.h"
#include "Engine.h"
#include "Language.h"
#include "Logger.h"
#include "MusicManager.h"
#include "PlayerNames.h"
#include "SoundManager.h"
#include "TextCodec.h"
#include "UserFile.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using Velkor::XMLAttribute;
using Velkor::XMLNode;

namespace {

// One stored rule: its key, where it lives and the range the menus allow.
struct RuleKey {
    const wchar_t* key;
    // In each row exactly one of the two member pointers is set. flagField is tested first, and
    // for a flag low and high are not used.
    int GameParams::*intField;
    bool GameParams::*flagField;
    int low, high;
    // Tell which of the two rule sets stores the key; readRules(), writeRules() and
    // expectedProfileKeys() all filter by them.
    bool solo, online;
};

// KI_DIFFICULTY is stored for solo play only and the two MP_ rules for online play only; the rest
// are in both sets. A new row becomes an expected key at once, so a complete profile saved without
// it is reported as missing a key on loading.
const RuleKey RULE_KEYS[] = {
    {L"ANZ_JOKER", &GameParams::ANZ_JOKER, nullptr, 0, 10, true, true},
    {L"ANZ_DECKS", &GameParams::ANZ_DECKS, nullptr, 1, 2, true, true},
    {L"MIN_SIZE_STAPEL_TISCH", &GameParams::MIN_SIZE_STAPEL_TISCH, nullptr, 2, 5, true, true},
    {L"MIN_PUNKTE_FUER_RAUS", &GameParams::MIN_PUNKTE_FUER_RAUS, nullptr, 0, 42, true, true},
    {L"ANZ_STARTKARTEN", &GameParams::ANZ_STARTKARTEN, nullptr, 5, 20, true, true},
    {L"USE_JOKER_AT_START", nullptr, &GameParams::USE_JOKER_AT_START, 0, 1, true, true},
    {L"SPIELEROEFFNER", &GameParams::SPIELEROEFFNER, nullptr, 0, 3, true, true},
    {L"JOKER_ABWERFEN_ERLAUBT", nullptr, &GameParams::JOKER_ABWERFEN_ERLAUBT, 0, 1, true, true},
    {L"MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT", nullptr, &GameParams::MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT, 0, 1, true,
     true},
    {L"AUFEINANDERFOLGENDE_JOKER_ERLAUBT", nullptr, &GameParams::AUFEINANDERFOLGENDE_JOKER_ERLAUBT, 0, 1, true,
     true},
    {L"ERSTMELDUNG_MIT_EINEM_STAPEL", nullptr, &GameParams::ERSTMELDUNG_MIT_EINEM_STAPEL, 0, 1, true, true},
    {L"SEQUENZEN_BEGRENZT", nullptr, &GameParams::SEQUENZEN_BEGRENZT, 0, 1, true, true},
    {L"ASS_MODUS", &GameParams::ASS_MODUS, nullptr, 0, 2, true, true},
    {L"ASS_HOCHWERT", &GameParams::ASS_HOCHWERT, nullptr, 10, 15, true, true},
    {L"ASS_UM_DIE_ECKE_NIEDRIG", nullptr, &GameParams::ASS_UM_DIE_ECKE_NIEDRIG, 0, 1, true, true},
    {L"KI_DIFFICULTY", &GameParams::KI_DIFFICULTY, nullptr, 0, 1, true, false},
    {L"MP_MAX_TIME_PER_PLAYER", &GameParams::MP_MAX_TIME_PER_PLAYER, nullptr, 0, 600, false, true},
    {L"MP_COMPABILITY_MODE", nullptr, &GameParams::MP_COMPABILITY_MODE, 0, 1, false, true},
};

const wchar_t* const HUMAN_KEYS[3] = {L"E_SPIELER1_NAME_HUMAN", L"E_SPIELER2_NAME_HUMAN", L"E_SPIELER3_NAME_HUMAN"};
const wchar_t* const CPU_KEYS[3] = {L"E_SPIELER1_NAME_CPU", L"E_SPIELER2_NAME_CPU", L"E_SPIELER3_NAME_CPU"};

// A missing attribute leaves the field as it is, so its default stands. Values outside the range
// go to the nearest end: SOUND 150 becomes 100.
void readInt(const XMLNode& element, const wchar_t* key, int& field, int low, int high) {
    if (const XMLAttribute* attribute = element.findAttribute(key))
        field = std::clamp(attribute->asInt(), low, high);
}

// Any number but 0 counts as true; a stored 2 is therefore written back as 1.
void readFlag(const XMLNode& element, const wchar_t* key, bool& field) {
    if (const XMLAttribute* attribute = element.findAttribute(key))
        field = attribute->asInt() != 0;
}

// The prefix keeps the two sets apart in one element, as in GAMEPARAMS_SOLO_ANZ_JOKER and
// GAMEPARAMS_ONLINE_ANZ_JOKER.
void readRules(const XMLNode& element, const std::wstring& prefix, bool solo, GameParams& params) {
    for (const RuleKey& rule : RULE_KEYS) {
        if (solo ? !rule.solo : !rule.online)
            continue;
        const std::wstring key = prefix + rule.key;
        if (rule.flagField) {
            readFlag(element, key.c_str(), params.*rule.flagField);
            continue;
        }
        // Online the highest value is 2, so a stored 3 is kept for solo play and becomes 2 in the
        // online set.
        const int high = (!solo && rule.intField == &GameParams::SPIELEROEFFNER) ? 2 : rule.high;
        readInt(element, key.c_str(), params.*rule.intField, rule.low, high);
        // The range 10 to 15 has gaps: only 10, 11 and 15 are accepted. A stored 13 passes the
        // clamp and becomes 11 here, while 20 has already been clamped to 15.
        if (rule.intField == &GameParams::ASS_HOCHWERT && params.ASS_HOCHWERT != 10 && params.ASS_HOCHWERT != 11 &&
            params.ASS_HOCHWERT != 15)
            params.ASS_HOCHWERT = 11;
    }
}

// Uses the same filter and prefix as readRules(), so what is written here is found again there.
void writeRules(XMLNode& element, const std::wstring& prefix, bool solo, const GameParams& params) {
    for (const RuleKey& rule : RULE_KEYS) {
        if (solo ? !rule.solo : !rule.online)
            continue;
        const std::wstring key = prefix + rule.key;
        if (rule.flagField)
            element.addAttribute(new XMLAttribute(key, (params.*rule.flagField) ? 1 : 0));
        else
            element.addAttribute(new XMLAttribute(key, params.*rule.intField));
    }
}

// Six significant digits, exponent form from a million on.
std::wstring doubleText(double value) {
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%g", value);
    return buffer;
}

} // namespace

ProfilKiv::ProfilKiv(const std::wstring& name) : Velkor::NamedObject(cleanPlayerName(name)) { applyVolumes(); }

// The name from the base class is cleaned here because readFromXml() replaces it only when there
// is a NAME attribute.
ProfilKiv::ProfilKiv(const XMLNode& element) : Velkor::NamedObject(element) {
    setName(cleanPlayerName(getName()));
    applyVolumes();
    readFromXml(element);
}

// Takes over the attributes that are present and leaves the other fields alone, so a partial
// element is allowed. Limits are applied silently; refusedProfileValues() finds them afterwards by
// comparing with the written form.
void ProfilKiv::readFromXml(const XMLNode& element) {
    if (const XMLAttribute* name = element.findAttribute(L"NAME"))
        setName(cleanPlayerName(name->getValue()));
    readInt(element, L"GESPIELTE_SPIELE", gespielteSpiele, 0, 1 << 30);
    readInt(element, L"GEWONNEN", gewonnen, 0, 1 << 30);
    readInt(element, L"STRAFPUNKTE", strafpunkte, 0, 1 << 30);
    // NaN, infinity and negative times become 0, and the upper limit is the one addDauer() keeps.
    if (const XMLAttribute* attribute = element.findAttribute(L"DAUER")) {
        const double seconds = attribute->asDouble();
        dauer = std::isfinite(seconds) && seconds >= 0.0 ? std::min(seconds, 1.0e12) : 0.0;
    }
    // Both limits are 1, so the number of human players is 1 whatever the file says.
    readInt(element, L"E_SPIELER_ANZ_HUMAN", humanCount, 1, 1);
    readInt(element, L"E_SPIELER_ANZ_CPU", cpuCount, 1, 3);
    for (int i = 0; i < 3; ++i)
        if (const XMLAttribute* attribute = element.findAttribute(HUMAN_KEYS[i]))
            humanNames[i] = cleanPlayerName(attribute->getValue());
    for (int i = 0; i < 3; ++i)
        if (const XMLAttribute* attribute = element.findAttribute(CPU_KEYS[i]))
            cpuNames[i] = cleanPlayerName(attribute->getValue());
    readRules(element, L"GAMEPARAMS_SOLO_", true, soloParams);
    readRules(element, L"GAMEPARAMS_ONLINE_", false, onlineParams);
    readInt(element, L"KARTENSET", kartenset, 0, 6);
    readInt(element, L"DECKBLATT", deckblatt, 0, 3);
    readInt(element, L"KARTENANORDNUNG", kartenanordnung, 0, 1 << 20);
    readInt(element, L"SOUND", sound, 0, 100);
    readInt(element, L"MUSIC", music, 0, 100);
    applyVolumes();
    readFlag(element, L"SCHATTEN", schatten);
    applyVolumes();
    // The same highest background as in the options menu.
    if (const XMLAttribute* attribute = element.findAttribute(L"BG"))
        bg = std::min(attribute->asUnsigned(), 9u);
    readFlag(element, L"AUTOLAYOUTCARDS", autoLayoutCards);
}

// Each key written here, NAME aside, must also be in expectedProfileKeys(); otherwise the next
// load reports it as unknown and treats the program's own file as one with refused values.
void ProfilKiv::writeToXml(XMLNode& element) {
    element.addAttribute(new XMLAttribute(L"NAME", getName()));
    element.addAttribute(new XMLAttribute(L"GESPIELTE_SPIELE", gespielteSpiele));
    element.addAttribute(new XMLAttribute(L"GEWONNEN", gewonnen));
    element.addAttribute(new XMLAttribute(L"STRAFPUNKTE", strafpunkte));
    element.addAttribute(new XMLAttribute(L"DAUER", doubleText(dauer)));
    element.addAttribute(new XMLAttribute(L"E_SPIELER_ANZ_HUMAN", humanCount));
    element.addAttribute(new XMLAttribute(L"E_SPIELER_ANZ_CPU", cpuCount));
    for (int i = 0; i < 3; ++i)
        element.addAttribute(new XMLAttribute(HUMAN_KEYS[i], humanNames[i]));
    for (int i = 0; i < 3; ++i)
        element.addAttribute(new XMLAttribute(CPU_KEYS[i], cpuNames[i]));
    writeRules(element, L"GAMEPARAMS_SOLO_", true, soloParams);
    writeRules(element, L"GAMEPARAMS_ONLINE_", false, onlineParams);
    element.addAttribute(new XMLAttribute(L"KARTENSET", kartenset));
    element.addAttribute(new XMLAttribute(L"DECKBLATT", deckblatt));
    element.addAttribute(new XMLAttribute(L"KARTENANORDNUNG", kartenanordnung));
    element.addAttribute(new XMLAttribute(L"SOUND", sound));
    element.addAttribute(new XMLAttribute(L"MUSIC", music));
    element.addAttribute(new XMLAttribute(L"SCHATTEN", schatten ? 1 : 0));
    element.addAttribute(new XMLAttribute(L"BG", bg));
    element.addAttribute(new XMLAttribute(L"AUTOLAYOUTCARDS", autoLayoutCards ? 1 : 0));
}

// The range 0 to 100 is not checked here; the options menu clamps before it calls. The new volume
// is heard at once.
void ProfilKiv::setSound(int value) {
    sound = value;
    applyVolumes();
}

void ProfilKiv::setMusic(int value) {
    music = value;
    applyVolumes();
}

// An index outside 0 to 2 gives an empty name, and the setter below ignores it.
std::wstring ProfilKiv::getHumanName(int index) const { return index >= 0 && index < 3 ? humanNames[index] : L""; }

void ProfilKiv::setHumanName(int index, const std::wstring& name) {
    if (index >= 0 && index < 3)
        humanNames[index] = cleanPlayerName(name);
}

std::wstring ProfilKiv::getCpuName(int index) const { return index >= 0 && index < 3 ? cpuNames[index] : L""; }

void ProfilKiv::setCpuName(int index, const std::wstring& name) {
    if (index >= 0 && index < 3)
        cpuNames[index] = cleanPlayerName(name);
}

// The percentages become factors, 70 giving 0.7. Both managers are shared by the whole program, so
// the latest call decides what is heard.
void ProfilKiv::applyVolumes() const {
    Velkor::SoundManager::instance().setSoundVolume(sound / 100.0);
    Velkor::MusicManager::instance().setMusicVolume(music / 100.0);
}

// Taking the minimum before adding stops the count at 1 << 30, the limit readFromXml() applies,
// and the addition cannot overflow.
void ProfilKiv::addGespieltesSpiel() { gespielteSpiele = std::min(gespielteSpiele, (1 << 30) - 1) + 1; }
void ProfilKiv::addGewonnenesSpiel() { gewonnen = std::min(gewonnen, (1 << 30) - 1) + 1; }
// Negative points count as 0 and one call adds at most 1 << 20. The sum is then at most (1 << 30)
// + (1 << 20), which fits an int before the outer clamp cuts it.
void ProfilKiv::addStrafpunkte(int points) { strafpunkte = std::clamp(strafpunkte + std::clamp(points, 0, 1 << 20), 0, 1 << 30); }
// Ignores NaN, infinity and negative times, so the total stays finite and never falls.
void ProfilKiv::addDauer(double seconds) {
    if (std::isfinite(seconds) && seconds > 0.0)
        dauer = std::min(dauer + seconds, 1.0e12);
}

std::wstring ProfilKiv::formatStatistik(const Velkor::Text& format) const {
    // No round played is no win yet: 0 %, not 100 %.
    const int percent = gespielteSpiele == 0
                            ? 0
                            : static_cast<int>(std::lround(100.0 * gewonnen / gespielteSpiele)); // 2 of 3 is 67 %
    const int minutes = static_cast<int>(dauer / 60.0);
    const int seconds = static_cast<int>(dauer) % 60;
    // The 7 is the number of values that follow; their order has to fit the placeholders of the
    // text.
    return format.formatText(7, getName(), minutes, seconds, gespielteSpiele, gewonnen, percent, strafpunkte);
}

// Empty when the language has no STATISTIKEN text.
std::wstring ProfilKiv::getStatistikText() const {
    const Velkor::Text* format = Velkor::VelkorEngine::instance().getLanguageManager().findText(L"STATISTIKEN");
    return format ? formatStatistik(*format) : std::wstring();
}

namespace {

// Written by the program first after the name: a profile holding any of them
// was saved whole, so every key it expects must be there.
const wchar_t* const STATISTIC_KEYS[] = {L"GESPIELTE_SPIELE", L"GEWONNEN", L"STRAFPUNKTE", L"DAUER"};
// The settings from writeToXml() that are neither statistics, names nor rules; a new one has to be
// added here too.
const wchar_t* const SETTING_KEYS[] = {L"E_SPIELER_ANZ_HUMAN", L"E_SPIELER_ANZ_CPU", L"KARTENSET", L"DECKBLATT",
                                       L"KARTENANORDNUNG", L"SOUND", L"MUSIC", L"SCHATTEN", L"BG",
                                       L"AUTOLAYOUTCARDS"};

} // namespace

// Lists what writeToXml() writes apart from NAME: 4 statistics, 10 settings, 6 player names, 16
// solo and 17 online rules, 53 keys in all.
std::vector<std::wstring> expectedProfileKeys() {
    std::vector<std::wstring> keys(std::begin(STATISTIC_KEYS), std::end(STATISTIC_KEYS));
    keys.insert(keys.end(), std::begin(SETTING_KEYS), std::end(SETTING_KEYS));
    keys.insert(keys.end(), std::begin(HUMAN_KEYS), std::end(HUMAN_KEYS));
    keys.insert(keys.end(), std::begin(CPU_KEYS), std::end(CPU_KEYS));
    for (const bool solo : {true, false})
        for (const RuleKey& rule : RULE_KEYS)
            if (solo ? rule.solo : rule.online)
                keys.push_back(std::wstring(solo ? L"GAMEPARAMS_SOLO_" : L"GAMEPARAMS_ONLINE_") + rule.key);
    return keys;
}

// Answers one line of text for each thing in the file that the next save would change or drop; an
// empty list means the file survives a load and save unchanged in content. load() logs the lines
// and uses them to judge the file.
std::vector<std::wstring> refusedProfileValues(const XMLNode& root) {
    std::vector<std::wstring> refused;
    static const std::vector<std::wstring> expected = expectedProfileKeys();
    const int count = root.countChildren(L"PROFIL");
    for (int i = 0; i < count; ++i) {
        const XMLNode& element = *root.findChild(L"PROFIL", i);
        // The round trip: reading clamps and cleans, writing shows the outcome. SOUND 150 is
        // written as 100 and so reported, without a second set of limits to maintain here.
        ProfilKiv profile(element);
        XMLNode written(L"PROFIL");
        profile.writeToXml(written);
        const std::wstring where = L"profile " + std::to_wstring(i + 1) + L" ";
        // Keys this version does not write are not compared.
        for (const XMLAttribute* attribute : element.attributes)
            if (const XMLAttribute* kept = written.findAttribute(attribute->name))
                if (!Velkor::sameStoredValue(attribute->getValue(), kept->getValue()))
                    refused.push_back(where + attribute->name + L"=\"" + attribute->getValue() +
                                      L"\" would be saved as \"" + kept->getValue() + L"\"");
        // A key no version writes is a damaged name: its value would be lost.
        for (const XMLAttribute* attribute : element.attributes)
            if (attribute->name != L"NAME" && std::find(expected.begin(), expected.end(), attribute->name) == expected.end())
                refused.push_back(where + attribute->name + L"=\"" + attribute->getValue() + L"\" unknown");
        // A profile without any statistic may be partial, and its missing keys are not reported.
        const bool anyStatistic = std::any_of(std::begin(STATISTIC_KEYS), std::end(STATISTIC_KEYS),
                                              [&](const wchar_t* key) { return element.findAttribute(key); });
        if (anyStatistic)
            for (const std::wstring& key : expected)
                if (!element.findAttribute(key))
                    refused.push_back(where + key + L" missing");
    }
    for (const XMLAttribute* attribute : root.attributes)
        if (attribute->name != L"ACTIVE_PROFIL")
            refused.push_back(attribute->name + L"=\"" + attribute->getValue() + L"\" unknown");
    // Only PROFIL elements are read: any other element or text, a profile's
    // damaged element name included, would be gone after the next save.
    int profile = 0;
    for (const XMLNode* element : root.children) {
        if (element->name != L"PROFIL") {
            refused.push_back(L"element " + element->name + L" unknown");
            continue;
        }
        // Counted from 1 over PROFIL elements only, so the number matches the one used in the loop
        // above.
        ++profile;
        for (const XMLNode* inner : element->children)
            refused.push_back(L"profile " + std::to_wstring(profile) + L" element " + inner->name + L" unknown");
        for (const Velkor::XMLProperty* value : element->properties)
            refused.push_back(L"profile " + std::to_wstring(profile) + L" value \"" + value->value + L"\" unknown");
    }
    for (const Velkor::XMLProperty* value : root.properties)
        refused.push_back(L"value \"" + value->value + L"\" unknown");
    return refused;
}

// False with exists true means the file is there but could not be read or is not whole; false with
// exists false means there is none.
bool readWholeMarkupFile(const std::wstring& path, XMLNode& root, bool& exists) {
    std::string bytes;
    const Velkor::UserFileRead read = Velkor::UserFile::readAll(Velkor::wideToUtf8(path), bytes);
    exists = read != Velkor::UserFileRead::Missing;
    if (read != Velkor::UserFileRead::Read)
        return false;
    return Velkor::checkMarkupFile(bytes, L"PROFILE", root) == Velkor::UserFileContent::Whole;
}

static ProfilManagerKiv* theStore = nullptr;

ProfilManagerKiv& ProfilManagerKiv::instance() {
    if (!theStore) {
        // The pointer is set before load(), so a call to instance() made during loading gets this
        // store instead of starting another.
        theStore = new ProfilManagerKiv();
        theStore->load();
    }
    return *theStore;
}

// Null when no store was created; unlike instance() it neither creates nor loads one.
ProfilManagerKiv* ProfilManagerKiv::existing() { return theStore; }

// Deleting the store saves it. A later instance() builds a new one and reads the file again.
void ProfilManagerKiv::destroyInstance() {
    delete theStore;
    theStore = nullptr;
}

ProfilManagerKiv::~ProfilManagerKiv() {
    // Saving comes first, as it writes from the profiles that releaseAll() gives up.
    save();
    releaseAll();
    listChanged.disconnectAll();
    activeChanged.disconnectAll();
}

// Drops the store's one reference to each profile; active is left to the caller.
void ProfilManagerKiv::releaseAll() {
    for (ProfilKiv* profile : profiles)
        profile->decRefCount();
    profiles.clear();
}

// Any index may be asked for; one outside the list answers null.
ProfilKiv* ProfilManagerKiv::getProfil(int index) const {
    return index >= 0 && index < getProfilCount() ? profiles[static_cast<size_t>(index)] : nullptr;
}

// Names are not kept unique: with equal names the first in the list is found.
ProfilKiv* ProfilManagerKiv::findProfil(const std::wstring& name) const {
    for (ProfilKiv* profile : profiles)
        if (profile->getName() == name)
            return profile;
    return nullptr;
}

// Takes over the caller's reference without adding one; removeProfil() or releaseAll() gives it
// back. For null or a profile already in the list nothing happens and no signal goes out.
void ProfilManagerKiv::addProfil(ProfilKiv* profile) {
    if (!profile || std::find(profiles.begin(), profiles.end(), profile) != profiles.end())
        return;
    profiles.push_back(profile);
    listChanged.emit();
    // The first profile becomes active by itself. Listeners to listChanged have run before this
    // and still saw no active profile.
    if (!active) {
        active = profile;
        activeChanged.emit(nullptr, profile);
    }
}

// A profile not in the list is ignored, so its reference is not dropped by mistake.
void ProfilManagerKiv::removeProfil(ProfilKiv* profile) {
    const auto end = std::remove(profiles.begin(), profiles.end(), profile);
    if (end == profiles.end())
        return;
    profiles.erase(end, profiles.end());
    // No other profile moves up; active stays null until one is set or added.
    if (active == profile) {
        active = nullptr;
        activeChanged.emit(profile, nullptr);
    }
    listChanged.emit();
    // Last, because the signals above still hand the profile to their listeners.
    profile->decRefCount();
}

// Null is accepted and means no active profile. The signal goes out even when the profile was
// active already.
void ProfilManagerKiv::setActiveProfil(ProfilKiv* profile) {
    ProfilKiv* previous = active;
    active = profile;
    activeChanged.emit(previous, profile);
}

// A path set in filePath takes precedence over the default in the user folder.
std::wstring ProfilManagerKiv::getFilePath() const {
    if (!filePath.empty())
        return filePath;
    return Velkor::AppInfo::instance().getUserFolder() + L"/profile.prf";
}

// Replaces the whole content: the store is emptied and announced as empty before the file is read,
// so listeners first see no profiles and then the loaded ones.
void ProfilManagerKiv::load() {
    releaseAll();
    ProfilKiv* previous = active;
    active = nullptr;
    activeChanged.emit(previous, nullptr);
    listChanged.emit();
    file.setPath(Velkor::wideToUtf8(getFilePath()));
    XMLNode root;
    // The callback judges the bytes and fills root on the way, which is read further down. Values
    // are checked only when the markup is whole; a single refused value turns the result into
    // ValuesRefused.
    const Velkor::UserFileState state = file.load([&](const std::string& bytes) {
        const Velkor::UserFileContent content = Velkor::checkMarkupFile(bytes, L"PROFILE", root);
        if (content != Velkor::UserFileContent::Whole)
            return content;
        // What was read must be what the next save writes, or a value is lost unseen.
        const std::vector<std::wstring> refused = refusedProfileValues(root);
        for (const std::wstring& value : refused)
            Velkor::logWarning(L"File " + getFilePath() + L": " + value);
        return refused.empty() ? content : Velkor::UserFileContent::ValuesRefused;
    });
    using Velkor::UserFileState;
    // Incomplete files and files with refused values are still read, so the player keeps what
    // could be understood. In the other states the list stays empty.
    if (state == UserFileState::Whole || state == UserFileState::Incomplete || state == UserFileState::ValuesRefused)
        readFromXml(root);
    // Not the opposite of having been read: Incomplete and ValuesRefused are both read and set
    // aside, only Damaged is set aside without being read.
    fileSetAside = state == UserFileState::Damaged || state == UserFileState::Incomplete ||
                   state == UserFileState::ValuesRefused;
    fileKeptUnread = !file.mayWrite();
}

bool ProfilManagerKiv::save() {
    const std::string path = Velkor::wideToUtf8(getFilePath());
    // The path may have been changed since load().
    if (file.path() != path)
        file.setPath(path);
    XMLNode root(L"PROFILE");
    writeToXml(root);
    // The result is both returned and kept in saveFailed, as the destructor's caller gets no
    // answer.
    const bool saved = file.save(Velkor::markupFileBytes(root));
    saveFailed = !saved;
    return saved;
}

// Appends to the list, so load() empties it first. Profiles are added directly, not through
// addProfil(), so listChanged goes out once for all and the first one does not become active by
// itself.
void ProfilManagerKiv::readFromXml(const XMLNode& root) {
    const int count = root.countChildren(L"PROFIL");
    for (int i = 0; i < count; ++i)
        profiles.push_back(new ProfilKiv(*root.findChild(L"PROFIL", i)));
    listChanged.emit();
    if (const XMLAttribute* attribute = root.findAttribute(L"ACTIVE_PROFIL")) {
        ProfilKiv* previous = active;
        // The stored name is cleaned like the profiles' own names, or one with a dropped character
        // would not be found. An unknown name leaves no profile active.
        active = findProfil(cleanPlayerName(attribute->getValue()));
        activeChanged.emit(previous, active);
    }
}

void ProfilManagerKiv::writeToXml(XMLNode& root) const {
    for (ProfilKiv* profile : profiles) {
        auto* element = new XMLNode(L"PROFIL");
        profile->writeToXml(*element);
        root.addChild(element);
    }
    // Without an active profile the attribute is left out, and the next load then activates none.
    if (active)
        root.addAttribute(new XMLAttribute(L"ACTIVE_PROFIL", active->getName()));
}
