/*
 * Narrows windows found by name to labels or buttons and passes null through, so a caller can
 * chain lookup and cast and check once at the end.
 */
#include "MenuWindowsKiv.h"

#include "GUIButton.h"
#include "GUILabel.h"
#include "GUISystem.h"
#include "Language.h"

namespace menuwindows {

Velkor::GUILabel* labelOf(Velkor::GUIWindow* window) {
    if (!window) return nullptr;
    if (auto* label = dynamic_cast<Velkor::GUILabel*>(window)) return label;
    // A button carries its caption in a label of its own, so both kinds of window can be given
    // text the same way.
    if (auto* button = dynamic_cast<Velkor::GUIButton*>(window)) return button->getLabel();
    return nullptr;
}

Velkor::GUILabel* findLabel(Velkor::GUISystem& gui, const std::wstring& name) {
    return labelOf(gui.findWindow(name));
}

Velkor::GUIButton* findButton(Velkor::GUISystem& gui, const std::wstring& name) {
    return dynamic_cast<Velkor::GUIButton*>(gui.findWindow(name));
}

void setUsable(Velkor::GUIWindow* window, bool usable) {
    if (!window) return;
    window->getOptions().enabled = usable;
    window->getDrawOptions().alpha = usable ? 1.0 : 0.5;
}

const Velkor::Text* findText(const Velkor::LanguageManager& language, const std::wstring& id) {
    return id.empty() ? nullptr : language.findText(id);
}

} // namespace menuwindows
