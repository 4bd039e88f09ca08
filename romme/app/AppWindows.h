#pragma once
// Window lookups by name as the application uses them: a missing window, or
// one of another kind, makes the caller's step do nothing.

#include <string>

namespace Velkor {
class GUILabel;
class GUIWindow;
} // namespace Velkor

// A label of that name, or the label of a button of that name.
Velkor::GUILabel* findLabel(const std::wstring& name);
Velkor::GUIWindow* findWindow(const std::wstring& name);
void setWindowVisible(const std::wstring& name, bool visible);
// Gives the window the texture of that name as its normal look (none when missing).
void setNormalTexture(Velkor::GUIWindow& window, const std::wstring& textureName);
void setMarkTexture(Velkor::GUIWindow& window, const std::wstring& textureName);
// The same in every goal of the window that brings a picture, so that no menu
// blend brings the old picture back.
void setNormalTextureInGoals(Velkor::GUIWindow& window, const std::wstring& textureName);
// Enabled at alpha 1, disabled at alpha 0.5.
void setButtonEnabled(const std::wstring& name, bool enabled);
