#pragma once
// Window lookups the menus share. Every window is looked up by name and may be
// missing; callers skip what is not there.

#include <string>

namespace Velkor {
class GUIButton;
class GUILabel;
class GUISystem;
class GUIWindow;
class LanguageManager;
class Text;
} // namespace Velkor

// A menu change at the speed the menu's own file gives.
inline constexpr double kMenuSpeed = -1.0;
// The font style indices of a label's plain and marked text.
inline constexpr unsigned kStyleNormal = 0;
inline constexpr unsigned kStyleMarked = 1;

namespace menuwindows {

// A label of that name, or the label of a button of that name.
Velkor::GUILabel* findLabel(Velkor::GUISystem& gui, const std::wstring& name);
Velkor::GUIButton* findButton(Velkor::GUISystem& gui, const std::wstring& name);
// The label of a button window, or the window itself when it is a label.
Velkor::GUILabel* labelOf(Velkor::GUIWindow* window);
// Enabled at full alpha, or disabled at half alpha.
void setUsable(Velkor::GUIWindow* window, bool usable);
// The language text of the id, null when the id is empty or has no text.
const Velkor::Text* findText(const Velkor::LanguageManager& language, const std::wstring& id);

} // namespace menuwindows
