#pragma once
// The options menu: card pictures, background, volumes and shadows take
// effect at once and go into the active profile; the display mode and full
// screen are only noted and applied by OK through a trial the player confirms.

#include "D3DTypes.h"
#include "sigslot.h"

#include <functional>
#include <string>
#include <vector>

namespace Velkor {
class DisplayDevice;
class GUIMenuManagerN;
class GUISystem;
class GUIWindow;
class LanguageManager;
class Texture2D;
class TextureManager;
} // namespace Velkor

class ProfilManagerKiv;
class StyleManagerKiv;

class OptionenMenuKiv : public sigslot::has_slots {
public:
    OptionenMenuKiv(Velkor::GUISystem& gui, Velkor::GUIMenuManagerN& menus, const Velkor::LanguageManager& language,
                    Velkor::TextureManager& textures, Velkor::DisplayDevice& display, StyleManagerKiv& styles,
                    ProfilManagerKiv& profiles);

    std::vector<Velkor::D3DDISPLAYMODE> displayModes;
    // Indexes into displayModes; -1 when the device's mode is not listed.
    int currentDisplayMode = -1;
    int pendingDisplayMode = -1;
    bool currentFullscreen = false;
    bool pendingFullscreen = false;
    // The card-set preview: value 0..13 (13 the joker), suit 0..3, seconds towards the next step.
    int previewValue = 0;
    int previewSuit = 0;
    double previewTimer = 0.0;
    // [0] the menu background, [1 + n] the in-game background n; the program fills it.
    std::vector<Velkor::Texture2D*> backgroundTextures;
    // Cards keep their screen-relative places across a mode change; the program fills these in.
    std::function<void()> storeKartenPositions;
    std::function<void()> restoreKartenPositions;

    // The device's modes, both mode indexes and both full-screen flags read back.
    void readDisplayState();
    // Start-up wiring: arrows and tabs to onOptionsButton, the device's trial signals to their slots.
    void connectOptionRows();
    void connectTrialSignals();

    void onOptionsButton(Velkor::GUIWindow& clicked);
    void refreshOptionLabels();
    // The pictures the look tab shows now (null where one is missing).
    std::vector<Velkor::Texture2D*> lookTabPictures() const;
    // The preview steps once a second; the program calls this while the
    // window is active and OPTIONEN_MENU is shown.
    void updatePreview(double seconds);

    // O_OKButton: a changed mode or full-screen choice starts a trial, else the menu is left.
    void applyDisplayMode();
    // US_OK (keep) and US_CANCEL (revert).
    void endModeTrial(bool keep);
    void onModeTrialStarted();
    void onModeTrialCountdown(const float& secondsLeft);
    void onModeTrialEnded(const bool& keep);
    // Steps back through the menu history past USE_SETTINGS_MENU, WARNINGMENU and OPTIONEN_MENU.
    void leaveOptionsBackwards();

private:
    void fireRelayoutSignals();
    void setButtonTexture(const std::wstring& button, Velkor::Texture2D* texture, bool background);
    void setCheckPair(const std::wstring& left, const std::wstring& right, bool rightMarked);

    Velkor::GUISystem& gui;
    Velkor::GUIMenuManagerN& menus;
    const Velkor::LanguageManager& language;
    Velkor::TextureManager& textures;
    Velkor::DisplayDevice& display;
    StyleManagerKiv& styles;
    ProfilManagerKiv& profiles;
};
