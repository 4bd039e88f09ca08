#include "SpielParamsMenuKiv.h"

#include "GUIButton.h"
#include "GUILabel.h"
#include "GUISystem.h"
#include "Language.h"
#include "Logger.h"
#include "MenuWindowsKiv.h"
#include "MessageMenusKiv.h"
#include "NamenManagerKiv.h"
#include "ProfilKiv.h"

#include <algorithm>
#include <array>

namespace {

enum class RowKind {
    Number,       // stepped and clamped
    Decks,        // stepped and clamped; shown as cards (decks times 52)
    Flag,         // toggled; shown as the first text when set
    Choice,       // stepped and clamped; shown as the text of its value
    Toggle01,     // 0 and 1 swapped; shown as the text of its value
    AssHochWert,  // the cycle 10, 11, 15
    AssUmDieEcke, // toggled; shown as a text and the ace's value
    Notifications,
    Compability,
};

constexpr int kNoRange = 0;

struct Row {
    const wchar_t* name;
    RowKind kind;
    int GameParams::*number;
    bool GameParams::*flag;
    int step;
    int soloMin, soloMax;     // soloMax < soloMin: no solo row
    int onlineMin, onlineMax; // onlineMax < onlineMin: no online row
    bool locked;              // fixed while the online compatibility mode is on
    std::array<const wchar_t*, 4> texts;
};

// The player count of a solo game is a member of the menu, not a rule.
constexpr const wchar_t* kCpuPlayerRow = L"CPUPlayer";
constexpr const wchar_t* kHumanPlayerRow = L"HumanPlayer";

const Row kRows[] = {
    {L"Decks", RowKind::Decks, &GameParams::ANZ_DECKS, nullptr, 1, 1, 2, 1, 2, false, {}},
    {L"Joker", RowKind::Number, &GameParams::ANZ_JOKER, nullptr, 1, 0, 10, 0, 10, false, {}},
    {L"MinPunkteFuerRaus", RowKind::Number, &GameParams::MIN_PUNKTE_FUER_RAUS, nullptr, 1, 0, 42, 0, 42, false, {}},
    {L"MinStapelSize", RowKind::Number, &GameParams::MIN_SIZE_STAPEL_TISCH, nullptr, 1, 2, 5, 2, 5, false, {}},
    {L"AnzStartKarten", RowKind::Number, &GameParams::ANZ_STARTKARTEN, nullptr, 1, 5, 20, 5, 20, false, {}},
    {L"UseJokerAtStart", RowKind::Flag, nullptr, &GameParams::USE_JOKER_AT_START, 0, 0, 1, 0, 1, false,
     {L"JA", L"NEIN"}},
    {kCpuPlayerRow, RowKind::Number, nullptr, nullptr, 1, 1, 3, 1, kNoRange - 1, false, {}},
    {L"ActivePlayerIfRoundStart", RowKind::Choice, &GameParams::SPIELEROEFFNER, nullptr, 1, 0, 3, 0, 2, false,
     {L"WINNER", L"LOOSER", L"CLOCKWISE", L"RANDOM"}},
    {L"KIDifficulty", RowKind::Toggle01, &GameParams::KI_DIFFICULTY, nullptr, 0, 0, 1, 1, kNoRange - 1, false,
     {L"KI_SCHWIERIGKEIT_0", L"KI_SCHWIERIGKEIT_1"}},
    {L"MPNotifications", RowKind::Notifications, &GameParams::MP_MAX_TIME_PER_PLAYER, nullptr, 30, 1, kNoRange - 1,
     0, 600, false, {}},
    {L"ErstmeldungAufEinenStapelBeschraenkt", RowKind::Flag, nullptr, &GameParams::ERSTMELDUNG_MIT_EINEM_STAPEL, 0, 0,
     1, 0, 1, true, {L"JA", L"NEIN"}},
    {L"SequenzenBegrenzt", RowKind::Flag, nullptr, &GameParams::SEQUENZEN_BEGRENZT, 0, 0, 1, 0, 1, true,
     {L"JA", L"NEIN"}},
    {L"JokerAbwerfenErlaubt", RowKind::Flag, nullptr, &GameParams::JOKER_ABWERFEN_ERLAUBT, 0, 0, 1, 0, 1, true,
     {L"ERLAUBT", L"VERBOTEN"}},
    {L"MehrJokerAlsReineKartenErlaubt", RowKind::Flag, nullptr, &GameParams::MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT, 0,
     0, 1, 0, 1, true, {L"ERLAUBT", L"VERBOTEN"}},
    {L"AufeinanderFolgendeJokerErlaubt", RowKind::Flag, nullptr, &GameParams::AUFEINANDERFOLGENDE_JOKER_ERLAUBT, 0, 0,
     1, 0, 1, true, {L"ERLAUBT", L"VERBOTEN"}},
    {L"AssModus", RowKind::Choice, &GameParams::ASS_MODUS, nullptr, 1, 0, 2, 0, 2, true,
     {L"ASS_MODUS_0", L"ASS_MODUS_1", L"ASS_MODUS_2"}},
    {L"AssHochWert", RowKind::AssHochWert, &GameParams::ASS_HOCHWERT, nullptr, 0, 0, 1, 0, 1, true, {}},
    {L"AssUmDieEckeWert", RowKind::AssUmDieEcke, nullptr, &GameParams::ASS_UM_DIE_ECKE_NIEDRIG, 0, 0, 1, 0, 1, true,
     {L"NIEDRIG", L"HOCH"}},
    {L"CompabilityMode", RowKind::Compability, nullptr, &GameParams::MP_COMPABILITY_MODE, 0, 1, kNoRange - 1, 0, 1,
     false, {L"AN", L"AUS"}},
};

bool inMenu(const Row& row, bool solo) { return solo ? row.soloMax >= row.soloMin : row.onlineMax >= row.onlineMin; }

const Row* findRow(const std::wstring& name, bool solo) {
    for (const Row& row : kRows)
        if (name == row.name && inMenu(row, solo)) return &row;
    return nullptr;
}

// Which window of a row was clicked, from its name: prefix, row, suffix.
enum class Part { None, Left, Right, Value, Frame, Title };

struct Hit {
    const Row* row = nullptr;
    Part part = Part::None;
};

bool endsWith(const std::wstring& text, const std::wstring& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

Hit parseRowWindow(const std::wstring& name, const std::wstring& prefix, bool solo) {
    if (name.compare(0, prefix.size(), prefix) != 0) return {};
    const std::wstring rest = name.substr(prefix.size());
    const std::pair<const wchar_t*, Part> suffixes[] = {
        {L"_LEFT", Part::Left}, {L"_RIGHT", Part::Right}, {L"Frame", Part::Frame}, {L"_Titel", Part::Title}};
    for (const auto& [suffix, part] : suffixes)
        if (endsWith(rest, suffix))
            if (const Row* row = findRow(rest.substr(0, rest.size() - wcslen(suffix)), solo)) return {row, part};
    if (const Row* row = findRow(rest, solo)) return {row, Part::Value};
    return {};
}

int stepAssHochWert(int value, bool right) {
    switch (value) {
    case 10: return right ? 11 : 15;
    case 11: return right ? 15 : 10;
    case 15: return right ? 10 : 11;
    default: return value; // not one of the three: the arrows leave it
    }
}

// The rules a receiver of the short start packet of compatibility mode keeps.
void pinCompatibleRules(GameParams& params) {
    params.JOKER_ABWERFEN_ERLAUBT = true;
    params.MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT = true;
    params.AUFEINANDERFOLGENDE_JOKER_ERLAUBT = true;
    params.ASS_MODUS = 2;
    params.ASS_HOCHWERT = 11;
    params.ASS_UM_DIE_ECKE_NIEDRIG = false;
    params.ERSTMELDUNG_MIT_EINEM_STAPEL = true;
    params.SEQUENZEN_BEGRENZT = true;
}

const wchar_t* const kCompabilityWarning = L"TEXT_WARNING_CANNOT_CHANGE_PARAMS_IN_COMPABILITY_MODE";

} // namespace

SpielParamsMenuKiv::SpielParamsMenuKiv(Velkor::GUISystem& gui, const Velkor::LanguageManager& language,
                                       MessageMenusKiv& messages, NamenManagerKiv& names)
    : gui(gui), language(language), messages(messages), names(names) {}

void SpielParamsMenuKiv::loadFromProfil(const ProfilKiv& profile) {
    soloSpielParams = profile.soloParams;
    soloCpuPlayers = profile.getCpuCount();
    soloHumanPlayers = profile.getHumanCount();
    for (unsigned i = 0; i < 3; ++i)
        names.setCpuName(i, profile.getCpuName(static_cast<int>(i)));
    for (unsigned i = 0; i < 3; ++i)
        names.setHumanName(i, profile.getHumanName(static_cast<int>(i)));
    onlineSpielParams = profile.onlineParams;
}

// One arrow of a row applied to a copy of the rules (and the solo player count).
static void applyArrow(const Row& row, bool right, bool solo, GameParams& params, int& cpuPlayers) {
    const int low = solo ? row.soloMin : row.onlineMin;
    const int high = solo ? row.soloMax : row.onlineMax;
    int* number = row.number ? &(params.*row.number) : (row.name == kCpuPlayerRow ? &cpuPlayers : nullptr);
    switch (row.kind) {
    case RowKind::Number:
    case RowKind::Decks:
    case RowKind::Choice:
    case RowKind::Notifications:
        // Wide sum: a stored value far outside the range cannot overflow.
        if (number)
            *number = static_cast<int>(
                std::clamp<long long>(static_cast<long long>(*number) + (right ? row.step : -row.step), low, high));
        break;
    case RowKind::Toggle01: *number = *number == 0 ? 1 : 0; break;
    case RowKind::AssHochWert: *number = stepAssHochWert(*number, right); break;
    case RowKind::Flag:
    case RowKind::AssUmDieEcke:
    case RowKind::Compability: params.*row.flag = !(params.*row.flag); break;
    }
}

void SpielParamsMenuKiv::changeSpielParam(Velkor::GUIWindow& clicked) {
    soloHumanPlayers = 1;
    const Hit hit = parseRowWindow(clicked.getName(), L"E_", true);
    if (hit.row && (hit.part == Part::Left || hit.part == Part::Right)) {
        applyArrow(*hit.row, hit.part == Part::Right, true, soloSpielParams, soloCpuPlayers);
        soloParamsChanged = true;
    }
    showSpielParams();
}

void SpielParamsMenuKiv::changeMpSpielParam(Velkor::GUIWindow& clicked) {
    const Hit hit = parseRowWindow(clicked.getName(), L"MP_", false);
    bool warn = false;
    if (hit.row) {
        const bool arrow = hit.part == Part::Left || hit.part == Part::Right;
        if (hit.row->kind == RowKind::Compability) {
            if (arrow || hit.part == Part::Value) {
                onlineSpielParams.MP_COMPABILITY_MODE = !onlineSpielParams.MP_COMPABILITY_MODE;
                if (onlineSpielParams.MP_COMPABILITY_MODE) pinCompatibleRules(onlineSpielParams);
                onlineParamsChanged = true;
            }
        } else if (hit.row->locked && onlineSpielParams.MP_COMPABILITY_MODE) {
            warn = true;
        } else if (arrow) {
            int unusedCpuPlayers = 0;
            applyArrow(*hit.row, hit.part == Part::Right, false, onlineSpielParams, unusedCpuPlayers);
            onlineParamsChanged = true;
        }
    }
    showMpSpielParams();
    if (warn) {
        messages.showOkMessage(kCompabilityWarning, L"", true);
        messages.okTarget = MessageMenusKiv::OK_TO_ONLINE_RULES;
    }
}

int SpielParamsMenuKiv::countSpielKarten(bool solo) const {
    return static_cast<int>(generateCardIdentities(solo ? soloSpielParams : onlineSpielParams).size());
}

void SpielParamsMenuKiv::showSpielParams() { writeRows(true); }
void SpielParamsMenuKiv::showMpSpielParams() { writeRows(false); }

void SpielParamsMenuKiv::writeRows(bool solo) {
    const std::wstring prefix = solo ? L"E_" : L"MP_";
    GameParams& params = solo ? soloSpielParams : onlineSpielParams;
    const auto text = [this](const wchar_t* id) { return language.getText(id); };

    // The human-player row is shown only in the solo menu, before the others.
    if (solo) {
        if (Velkor::GUIWindow* frame = gui.findWindow(prefix + kHumanPlayerRow + L"Frame"))
            frame->getDrawOptions().alpha = 1.0;
        if (auto* button = menuwindows::findButton(gui, prefix + kHumanPlayerRow))
            if (Velkor::GUILabel* label = button->getLabel())
                if (const Velkor::Text* format = menuwindows::findText(language, label->getTextId()))
                    label->setText(format->formatText(1, soloHumanPlayers));
    }

    for (const Row& row : kRows) {
        if (!inMenu(row, solo)) continue;
        if (Velkor::GUIWindow* frame = gui.findWindow(prefix + row.name + L"Frame")) {
            if (solo)
                frame->getDrawOptions().alpha = 1.0;
            else if (row.locked)
                frame->getDrawOptions().alpha = params.MP_COMPABILITY_MODE ? 0.5 : 1.0;
            else if (row.kind != RowKind::Notifications && row.kind != RowKind::Compability)
                frame->getDrawOptions().alpha = 1.0;
        }
        if (row.kind == RowKind::Decks) {
            const int players = solo ? soloHumanPlayers + soloCpuPlayers : kOnlineCheckPlayers;
            if (countSpielKarten(solo) < players * params.ANZ_STARTKARTEN) params.ANZ_DECKS = 2;
        }

        auto* button = menuwindows::findButton(gui, prefix + row.name);
        Velkor::GUILabel* label = button ? button->getLabel() : nullptr;
        if (!label) continue;
        if (row.kind == RowKind::Notifications && params.MP_MAX_TIME_PER_PLAYER <= 0) {
            label->setText(text(L"DEACTIVATED"));
            continue;
        }
        const Velkor::Text* format = menuwindows::findText(language, label->getTextId());
        if (!format) continue;
        const int value = row.number ? params.*row.number : (row.name == kCpuPlayerRow ? soloCpuPlayers : 0);
        switch (row.kind) {
        case RowKind::Number: label->setText(format->formatText(1, value)); break;
        case RowKind::Decks: label->setText(format->formatText(1, value * 52)); break;
        case RowKind::Flag:
        case RowKind::Compability:
            label->setText(format->formatText(1, text(params.*row.flag ? row.texts[0] : row.texts[1])));
            break;
        case RowKind::Choice:
        case RowKind::Toggle01: {
            // A value outside the list leaves the label as it was.
            if (value >= 0 && value < static_cast<int>(row.texts.size()) && row.texts[static_cast<size_t>(value)])
                label->setText(format->formatText(1, text(row.texts[static_cast<size_t>(value)])));
            break;
        }
        case RowKind::AssHochWert: label->setText(format->formatText(1, value)); break;
        case RowKind::AssUmDieEcke:
            if (params.ASS_UM_DIE_ECKE_NIEDRIG)
                label->setText(format->formatText(2, text(row.texts[0]), 1));
            else
                label->setText(format->formatText(2, text(row.texts[1]), params.ASS_HOCHWERT));
            break;
        case RowKind::Notifications: {
            const int minutes = value / 60;
            const int seconds = value - 60 * minutes;
            const std::wstring shown = std::to_wstring(minutes) + L" " + text(L"EINHEIT_MINUTE") + L" " +
                                       std::to_wstring(seconds) + L" " + text(L"EINHEIT_SEKUNDE");
            label->setText(format->formatText(1, shown));
            break;
        }
        }
    }
}

bool SpielParamsMenuKiv::storeSoloSettings(ProfilKiv* active) {
    if (!soloParamsChanged) return false;
    if (!active) {
        Velkor::logError(L"Solo settings not stored: no profile is active");
        return false;
    }
    active->soloParams = soloSpielParams;
    active->setCpuCount(soloCpuPlayers);
    active->setHumanCount(soloHumanPlayers);
    for (unsigned i = 0; i < 3; ++i)
        active->setCpuName(static_cast<int>(i), names.getCpuName(i));
    for (unsigned i = 0; i < 3; ++i)
        active->setHumanName(static_cast<int>(i), names.getHumanName(i));
    soloParamsChanged = false;
    return true;
}

bool SpielParamsMenuKiv::storeOnlineParams(ProfilKiv* active) {
    if (!onlineParamsChanged) return false;
    if (!active) {
        Velkor::logError(L"Online rules not stored: no profile is active");
        return false;
    }
    active->onlineParams = onlineSpielParams;
    onlineParamsChanged = false;
    return true;
}

void SpielParamsMenuKiv::removeHumanPlayerRow() {
    Velkor::GUIWindow* menu = gui.findWindow(L"E_EinzelspielerMenue");
    if (!menu) return;
    if (Velkor::GUIWindow* row = menu->findChild(kHumanPlayerRow)) menu->removeChild(row);
    soloHumanPlayers = 1;
}

static void connectRows(Velkor::GUISystem& gui, const std::wstring& prefix, bool solo, SpielParamsMenuKiv& menu,
                        void (SpielParamsMenuKiv::*slot)(Velkor::GUIWindow&)) {
    for (const Row& row : kRows) {
        if (!inMenu(row, solo)) continue;
        for (const wchar_t* suffix : {L"_RIGHT", L"_LEFT", L"", L"Frame", L"_Titel"})
            if (Velkor::GUIWindow* window = gui.findWindow(prefix + row.name + suffix))
                window->leftClicked.connect(&menu, slot);
    }
}

void SpielParamsMenuKiv::connectSoloRows() {
    connectRows(gui, L"E_", true, *this, &SpielParamsMenuKiv::changeSpielParam);
    showSpielParams();
}

void SpielParamsMenuKiv::connectOnlineRows() {
    connectRows(gui, L"MP_", false, *this, &SpielParamsMenuKiv::changeMpSpielParam);
    showMpSpielParams();
}
