#pragma once
// Layout managers dock a window's children against its sides in child order,
// each child naming its side in LAYOUT_PARAM; a FILL child takes the rest.

#include <memory>
#include <string>

namespace Velkor {

class GUIWindow;

class GUILayoutManager {
public:
    virtual ~GUILayoutManager() = default;
    virtual void arrange(GUIWindow& window);
    // The LAYOUTMANAGER word that makes a manager of this kind.
    virtual std::wstring kindName() const { return L"NULL"; }
};

class GUILayoutFILL : public GUILayoutManager {
public:
    void arrange(GUIWindow& window) override;
    std::wstring kindName() const override { return L"DEFAULT"; }
};

// Shifts every arranged child by the offsets its owner sets (scrolling).
class GUILayoutFILL_WOffset : public GUILayoutManager {
public:
    void arrange(GUIWindow& window) override;
    std::wstring kindName() const override { return L"DEFAULT_USEOFFEST"; }
    float offsetX = 0;
    float offsetY = 0;
};

// "DEFAULT_USEOFFEST" and "DEFAULT" (compared exactly); any other name none.
std::unique_ptr<GUILayoutManager> makeLayoutManager(const std::wstring& name);

}  // namespace Velkor
