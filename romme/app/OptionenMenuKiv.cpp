#include "OptionenMenuKiv.h"

OptionenMenuKiv::OptionenMenuKiv(Velkor::GUISystem& gui, Velkor::GUIMenuManagerN& menus,
                                 const Velkor::LanguageManager& language, Velkor::TextureManager& textures,
                                 Velkor::DisplayDevice& display, StyleManagerKiv& styles, ProfilManagerKiv& profiles)
    : gui(gui), menus(menus), language(language), textures(textures), display(display), styles(styles),
      profiles(profiles) {}
void OptionenMenuKiv::readDisplayState() {}
void OptionenMenuKiv::connectOptionRows() {}
void OptionenMenuKiv::connectTrialSignals() {}
void OptionenMenuKiv::onOptionsButton(Velkor::GUIWindow&) {}
void OptionenMenuKiv::refreshOptionLabels() {}
void OptionenMenuKiv::updatePreview(double) {}
void OptionenMenuKiv::applyDisplayMode() {}
void OptionenMenuKiv::endModeTrial(bool) {}
void OptionenMenuKiv::onModeTrialStarted() {}
void OptionenMenuKiv::onModeTrialCountdown(const float&) {}
void OptionenMenuKiv::onModeTrialEnded(const bool&) {}
void OptionenMenuKiv::leaveOptionsBackwards() {}
void OptionenMenuKiv::fireRelayoutSignals() {}
void OptionenMenuKiv::setButtonTexture(const std::wstring&, Velkor::Texture2D*, bool) {}
void OptionenMenuKiv::setCheckPair(const std::wstring&, const std::wstring&, bool) {}
