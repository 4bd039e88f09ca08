#pragma once
// The program's single top-level window: a requested and an applied state
// (client size, title, full-screen) so callers change several and apply them
// together. Messages go to the engine's window-message signal first.

#include "Win32Types.h"
#include "sigslot.h"

#include <string>
#include <vector>

namespace Velkor {

class XMLNode;

class EngineWindow {
public:
    EngineWindow() = default;
    ~EngineWindow();
    EngineWindow(const EngineWindow&) = delete;
    EngineWindow& operator=(const EngineWindow&) = delete;

    void setInstance(const HINSTANCE& instance) { instance_ = instance; }
    // The program's icon (encoded image bytes), shown once the window exists.
    void setIconImage(std::vector<unsigned char> imageBytes);
    void setSize(const int& width, const int& height, bool applyNow);
    void setTitle(const std::wstring& title, bool applyNow);
    bool setFullscreen(const bool& fullscreen, bool applyNow);
    bool create();
    bool show();
    bool apply();
    int getWidth() const;
    int getHeight() const;
    HWND getHandle() const { return handle_; }
    const std::wstring& getTitle() const { return appliedTitle_; }
    const std::wstring& getRequestedTitle() const { return requestedTitle_; }
    bool isFullscreen() const { return appliedFullscreen_; }
    void setHardwareCursor(bool useHardwareCursor) { hardwareCursor_ = useHardwareCursor; }
    // Closes the OS window (WM_DESTROY posts WM_QUIT).
    void destroy();

    bool readFromXml(const XMLNode& node);
    bool writeToXml(XMLNode& node) const;

    sigslot::signal1<HWND> onCreated;
    sigslot::signal2<HWND, const std::wstring&> onTitleChanged;
    sigslot::signal3<HWND, const int&, const int&> onSizeChanged;
    sigslot::signal2<HWND, const bool&> onModeChanged;

private:
    void centreOnDesktop(int width, int height, int& x, int& y) const;

    int appliedWidth_ = 100;
    int appliedHeight_ = 100;
    std::wstring appliedTitle_;
    bool appliedFullscreen_ = false;
    HWND handle_ = nullptr;
    HINSTANCE instance_ = nullptr;
    std::vector<unsigned char> iconImage_;
    uint32_t style_ = WS_FRAMED;
    int requestedWidth_ = 100;
    int requestedHeight_ = 100;
    std::wstring requestedTitle_;
    bool requestedFullscreen_ = false;
    bool hardwareCursor_ = true;
};

// The window procedure of the engine window.
LRESULT engineWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace Velkor
