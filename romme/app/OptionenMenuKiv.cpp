/*
 * Turns clicks on the options rows into changes of the card styles, the active profile or a
 * pending display mode, then redraws the labels and previews from that state. Start-up code calls
 * readDisplayState() before connectOptionRows() if the resolution label is to be filled at once,
 * since wiring ends with a refresh. The display mode takes a longer path: applyDisplayMode() hands
 * the pending choice to the device, whose trial signals come back to the onModeTrial slots. Those
 * show the confirmation menu, count down, and either leave the options or return to them with the
 * device's state read back.
 */
#include "OptionenMenuKiv.h"

#include "DisplayDevice.h"
#include "GUIButton.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "KartensetKiv.h"
#include "Language.h"
#include "MenuWindowsKiv.h"
#include "ProfilKiv.h"
#include "StyleKiv.h"
#include "TextureManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTabSpeed = 20.0;
// These four are highest indexes, not counts, so 6 allows seven card sets. ProfilKiv clamps
// KARTENSET to 6, DECKBLATT to 3 and BG to 9 on reading; a higher limit here needs the same one
// there, or the saved choice is pulled back on the next load.
constexpr int kMaxKartenSet = 6;
constexpr int kMaxKartenstyle = 5;
constexpr int kMaxBacktype = 3;
constexpr int kMaxBackground = 9;
constexpr int kVolumeStep = 10;
// Counts, unlike the limits above: updatePreview() wraps to 0 on reaching them.
constexpr int kPreviewValues = 14;
constexpr int kPreviewSuits = 4;

// The rows in the order they are wired; Schatten has no value window.
const wchar_t* const kOptionRows[] = {L"Vollbild",   L"Resolution", L"KartenSet", L"Kartenstyle", L"Backtype",
                                      L"Background", L"Sound",      L"Music",     L"Schatten"};

// The menus that leaveOptionsBackwards() steps over; a further options submenu has to be named
// here or leaving stops at it.
bool isOptionsMenu(const std::wstring& name) {
    return name == L"USE_SETTINGS_MENU" || name == L"WARNINGMENU" || name == L"OPTIONEN_MENU";
}

// -1 for the left arrow, +1 for the right one and the value window, 0 otherwise.
int arrowOf(const std::wstring& name, const std::wstring& row) {
    // The comparison is exact, so for the row KartenSet the window O_KartenSet_LEFT gives -1 and
    // O_KartenSet gives 1, while the label O_KartenSet_Nr gives 0.
    const std::wstring base = L"O_" + row;
    if (name == base + L"_LEFT") return -1;
    if (name == base + L"_RIGHT" || name == base) return 1;
    return 0;
}

// Stops at the ends instead of wrapping: 95 with step 10 and high 100 gives 100. The sum is made
// in long long so it cannot overflow, and high is raised to low because std::clamp needs an
// ordered range.
int stepped(int value, int step, int low, int high) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(value) + step, low, std::max(low, high)));
}

} // namespace

// Only references are kept, so the objects passed in must outlive this one; nothing is connected
// yet.
OptionenMenuKiv::OptionenMenuKiv(Velkor::GUISystem& gui, Velkor::GUIMenuManagerN& menus,
                                 const Velkor::LanguageManager& language, Velkor::TextureManager& textures,
                                 Velkor::DisplayDevice& display, StyleManagerKiv& styles, ProfilManagerKiv& profiles)
    : gui(gui), menus(menus), language(language), textures(textures), display(display), styles(styles),
      profiles(profiles) {}

// List and indexes are read together because the indexes point into displayModes. A pending choice
// that was not applied is dropped.
void OptionenMenuKiv::readDisplayState() {
    displayModes = display.getDisplayModes();
    currentDisplayMode = pendingDisplayMode = display.findDisplayModeIndex(display.currentMode());
    currentFullscreen = pendingFullscreen = !display.isWindowed();
}

void OptionenMenuKiv::connectOptionRows() {
    for (const wchar_t* row : kOptionRows) {
        const std::wstring base = std::wstring(L"O_") + row;
        // A window the layout does not have is skipped, here and below.
        if (Velkor::GUIWindow* right = gui.findWindow(base + L"_RIGHT"))
            right->leftClicked.connect(this, &OptionenMenuKiv::onOptionsButton);
        // The value window is connected only when there is no left arrow; a click on it then
        // counts as a step forward.
        if (Velkor::GUIWindow* left = gui.findWindow(base + L"_LEFT"))
            left->leftClicked.connect(this, &OptionenMenuKiv::onOptionsButton);
        else if (Velkor::GUIWindow* value = gui.findWindow(base))
            value->leftClicked.connect(this, &OptionenMenuKiv::onOptionsButton);
    }
    for (const wchar_t* tab : {L"O_ReiterAllgButton", L"O_ReiterOptikButton"})
        if (Velkor::GUIWindow* window = gui.findWindow(tab))
            window->leftClicked.connect(this, &OptionenMenuKiv::onOptionsButton);
    refreshOptionLabels();
}

void OptionenMenuKiv::connectTrialSignals() {
    display.onModeTrialStarted.connect(this, &OptionenMenuKiv::onModeTrialStarted);
    display.onModeTrialTick.connect(this, &OptionenMenuKiv::onModeTrialCountdown);
    display.onModeTrialEnded.connect(this, &OptionenMenuKiv::onModeTrialEnded);
}

void OptionenMenuKiv::fireRelayoutSignals() {
    styles.cardSignal.emit();
    styles.pileSignal.emit();
}

// One slot serves all rows and tells them apart by window name. Rows that live in the profile do
// nothing while no profile is active.
void OptionenMenuKiv::onOptionsButton(Velkor::GUIWindow& clicked) {
    const std::wstring& name = clicked.getName();
    const auto blendTabs = [this](const wchar_t* shown, const wchar_t* hidden) {
        if (Velkor::GUIWindow* tab = gui.findWindow(shown)) tab->blendToGoal(L"AN", kTabSpeed, false);
        if (Velkor::GUIWindow* tab = gui.findWindow(hidden)) tab->blendToGoal(L"AUS", kTabSpeed, false);
    };
    ProfilKiv* profile = profiles.getActiveProfil();
    const int setCount = static_cast<int>(styles.getKartensets().size());
    const int styleCount = static_cast<int>(styles.getStyles().size());

    if (name == L"O_ReiterAllgButton") {
        blendTabs(L"O_ReiterAllgemein", L"O_ReiterOptik");
    } else if (name == L"O_ReiterOptikButton") {
        blendTabs(L"O_ReiterOptik", L"O_ReiterAllgemein");
    } else if (arrowOf(name, L"Vollbild")) {
        // Both arrows toggle, whatever their direction.
        pendingFullscreen = !pendingFullscreen;
    } else if (int step = arrowOf(name, L"Resolution")) {
        // From -1, an unlisted mode, either arrow lands on entry 0, as the result is clamped to
        // the list.
        if (!displayModes.empty())
            pendingDisplayMode = stepped(pendingDisplayMode, step, 0, static_cast<int>(displayModes.size()) - 1);
    } else if (int step = arrowOf(name, L"KartenSet")) {
        // The smaller limit wins: with four sets loaded the last index is 3, not 6.
        if (setCount > 0)
            styles.setKartenset(stepped(styles.getKartensetIndex(), step, 0, std::min(kMaxKartenSet, setCount - 1)));
    } else if (int step = arrowOf(name, L"Kartenstyle")) {
        if (styleCount > 0) {
            styles.setStyle(stepped(styles.getStyleIndex(), step, 0, std::min(kMaxKartenstyle, styleCount - 1)));
            fireRelayoutSignals();
        }
    } else if (int step = arrowOf(name, L"Backtype")) {
        styles.setBackType(stepped(styles.getBackType(), step, 0, kMaxBacktype));
    } else if (profile) {
        // The background number is unsigned, so it is cut to 9 before the cast; a huge value could
        // otherwise turn negative. Volumes move by 10 per click within 0 to 100.
        if (int step = arrowOf(name, L"Background"))
            profile->setBG(static_cast<unsigned>(stepped(static_cast<int>(std::min(profile->getBG(), 9u)), step, 0,
                                                         kMaxBackground)));
        else if (int step = arrowOf(name, L"Sound"))
            profile->setSound(stepped(profile->getSound(), step * kVolumeStep, 0, 100));
        else if (int step = arrowOf(name, L"Music"))
            profile->setMusic(stepped(profile->getMusic(), step * kVolumeStep, 0, 100));
        else if (arrowOf(name, L"Schatten"))
            profile->setSchatten(!profile->getSchatten());
    }

    // Copies the look into the profile after each click, whichever row it was. The indexes are
    // raised to 0 because the style manager may have nothing selected.
    if (profile) {
        profile->setKartenset(std::max(0, styles.getKartensetIndex()));
        profile->setKartenanordnung(std::max(0, styles.getStyleIndex()));
        profile->setDeckblatt(styles.getBackType());
    }
    refreshOptionLabels();
}

// A picture shows in both the normal and the marked state, so hovering over
// it never brings back an earlier picture; the preview card is a background.
void OptionenMenuKiv::setButtonTexture(const std::wstring& button, Velkor::Texture2D* texture, bool background) {
    Velkor::GUIWindow* window = gui.findWindow(button);
    if (!window) return;
    if (background) {
        // lookTabPictures() looks for the background picture first, so the preview card has to
        // stay in this slot.
        window->getDrawOptions().setBackgroundTexture(texture);
    } else {
        window->getDrawOptions().setNormalTexture(texture);
        window->getDrawOptions().setMarkTexture(texture);
    }
}

// LEFT stands for the off state, RIGHT for the on state: the marked picture sits on the chosen one.
void OptionenMenuKiv::setCheckPair(const std::wstring& left, const std::wstring& right, bool rightMarked) {
    Velkor::Texture2D* marked = textures.findTexture2D(L"CO_Checkbutton_M");
    Velkor::Texture2D* plain = textures.findTexture2D(L"CO_Checkbutton");
    setButtonTexture(left, rightMarked ? plain : marked, false);
    setButtonTexture(right, rightMarked ? marked : plain, false);
}

// Rebuilds the display from current state alone, so it can be called at any time and repeatedly;
// clicks, the preview timer and the end of a trial all use it.
void OptionenMenuKiv::refreshOptionLabels() {
    // With the index at -1 the label keeps its earlier text.
    if (Velkor::GUILabel* label = menuwindows::findLabel(gui, L"O_Resolution_Label"))
        if (pendingDisplayMode >= 0 && pendingDisplayMode < static_cast<int>(displayModes.size()))
            label->setText(Velkor::formatDisplayMode(displayModes[static_cast<size_t>(pendingDisplayMode)], L" "));
    // Shows the pending choice, not the one the device runs with.
    setCheckPair(L"O_Vollbild_LEFT", L"O_Vollbild_RIGHT", pendingFullscreen);

    KartensetKiv* set = styles.getKartenset();
    const bool german = language.getLanguageName() == L"GER";
    if (set) setButtonTexture(L"O_KartenSet", set->getFace(previewValue, previewSuit, german), true);
    // Players count from 1, so index 0 is shown as set 1.
    if (Velkor::GUILabel* label = menuwindows::findLabel(gui, L"O_KartenSet_Nr"))
        if (const Velkor::Text* format = language.findText(L"KARTEN_SET_NR"))
            label->setText(format->formatText(1, std::max(0, styles.getKartensetIndex()) + 1));
    // The preview carries the style's name, so English has its own pictures; the German one stands in for a missing one.
    const std::wstring stylePreview = L"KARTENSTYLE_" + std::to_wstring(std::max(0, styles.getStyleIndex()) + 1);
    Velkor::Texture2D* stylePicture = german ? nullptr : textures.findTexture2D(stylePreview + L"_eng");
    setButtonTexture(L"O_Kartenstyle", stylePicture ? stylePicture : textures.findTexture2D(stylePreview), false);
    if (set) setButtonTexture(L"O_Backtype", set->getBack(styles.getBackType()), false);

    const ProfilKiv* profile = profiles.getActiveProfil();
    // Background, volumes and shadows come from the profile; without one their earlier display
    // stays.
    if (!profile) return;
    // Slot 0 holds the menu background, so background 9 is slot 10 and needs eleven entries; a
    // shorter list shows no picture.
    const size_t background = static_cast<size_t>(profile->getBG()) + 1;
    setButtonTexture(L"O_Background", background < backgroundTextures.size() ? backgroundTextures[background] : nullptr,
                     false);
    // The format is fetched by the label's text id, not taken from the shown text, so the
    // placeholder is still there on the next refresh.
    const auto writeVolume = [this](const wchar_t* name, int volume) {
        if (Velkor::GUILabel* label = menuwindows::findLabel(gui, name))
            if (const Velkor::Text* format = menuwindows::findText(language, label->getTextId()))
                label->setText(format->formatText(1, volume));
    };
    writeVolume(L"O_Sound", profile->getSound());
    writeVolume(L"O_Music", profile->getMusic());
    setCheckPair(L"O_Schatten_LEFT", L"O_Schatten_RIGHT", profile->getSchatten());
}

// Missing windows and windows without a picture are left out, so the list may be shorter than four
// and a position does not identify a row.
std::vector<Velkor::Texture2D*> OptionenMenuKiv::lookTabPictures() const {
    std::vector<Velkor::Texture2D*> pictures;
    for (const wchar_t* name : {L"O_KartenSet", L"O_Kartenstyle", L"O_Backtype", L"O_Background"})
        if (Velkor::GUIWindow* window = gui.findWindow(name)) {
            Velkor::Texture2D* shown = window->getDrawOptions().getBackgroundTexture();
            if (!shown) shown = window->getDrawOptions().getNormalTexture();
            if (shown) pictures.push_back(shown);
        }
    return pictures;
}

void OptionenMenuKiv::updatePreview(double seconds) {
    // A NaN added to the timer would stay there and stop the preview for good.
    if (!std::isfinite(seconds) || seconds < 0) return;
    previewTimer += seconds;
    if (previewTimer < 1.0) return;
    // The rest is dropped, not carried over, so a frame of five seconds still makes one step.
    previewTimer = 0.0;
    // The suit moves on when the values wrap, so all 56 pictures pass before the first returns.
    if (++previewValue >= kPreviewValues) {
        previewValue = 0;
        if (++previewSuit >= kPreviewSuits) previewSuit = 0;
    }
    refreshOptionLabels();
}

// From a history of main menu, OPTIONEN_MENU, USE_SETTINGS_MENU it takes two steps and ends on the
// main menu.
void OptionenMenuKiv::leaveOptionsBackwards() {
    for (;;) {
        const int before = menus.historyIndex();
        Velkor::GUIMenuN* reached = menus.stepHistory(-1, kMenuSpeed);
        // An unchanged index means the history has no earlier entry; without this test the loop
        // would not end there.
        if (!reached || menus.historyIndex() == before || !isOptionsMenu(reached->getName())) return;
    }
}

void OptionenMenuKiv::applyDisplayMode() {
    if (pendingDisplayMode == currentDisplayMode && pendingFullscreen == currentFullscreen) {
        leaveOptionsBackwards();
        return;
    }
    // Has to run before the mode changes, while the old screen size still applies.
    if (storeKartenPositions) storeKartenPositions();
    currentFullscreen = pendingFullscreen;
    // An unlisted mode keeps the device's current one, so full screen can still be switched alone.
    const bool listed = pendingDisplayMode >= 0 && pendingDisplayMode < static_cast<int>(displayModes.size());
    const Velkor::D3DDISPLAYMODE wanted =
        listed ? displayModes[static_cast<size_t>(pendingDisplayMode)] : display.currentMode();
    display.changeDisplayMode(wanted, pendingFullscreen ? 1 : 0, true);
    // Read back from the device, since the mode it runs now may not be the one asked for.
    currentDisplayMode = pendingDisplayMode = display.findDisplayModeIndex(display.currentMode());
    if (restoreKartenPositions) restoreKartenPositions();
}

// Both answers end with the device's state read back, so pending and current choices agree again.
void OptionenMenuKiv::endModeTrial(bool keep) {
    display.endModeTrial(keep);
    readDisplayState();
    refreshOptionLabels();
}

// Brings up the confirmation menu whose label the countdown fills.
void OptionenMenuKiv::onModeTrialStarted() {
    menus.activateMenu(L"USE_SETTINGS_MENU", kMenuSpeed);
    fireRelayoutSignals();
}

void OptionenMenuKiv::onModeTrialCountdown(const float& secondsLeft) {
    Velkor::GUILabel* label = menuwindows::findLabel(gui, L"US_LABEL");
    if (!label) return;
    if (const Velkor::Text* format = menuwindows::findText(language, label->getTextId()))
        label->setText(format->formatText(1, static_cast<double>(secondsLeft)));
}

// Positions are restored before the relayout signals go out. A kept mode leaves the options
// altogether; a rejected one returns to OPTIONEN_MENU with the choices read back from the device.
void OptionenMenuKiv::onModeTrialEnded(const bool& keep) {
    if (restoreKartenPositions) restoreKartenPositions();
    fireRelayoutSignals();
    if (keep) {
        leaveOptionsBackwards();
        return;
    }
    readDisplayState();
    refreshOptionLabels();
    menus.activateMenu(L"OPTIONEN_MENU", kMenuSpeed);
}
