#include "EngineManagers.h"

#include "EngineConfig.h"
#include "EngineWindow.h"
#include "Logger.h"
#include "WindowSystem.h"

#include <cstring>

namespace Velkor {

void showErrorBox(const std::wstring& text) {
    logError(text);
    platform::windowBackend().messageBox(L"Fehler!", text);
}

D3DInterface& D3DInterface::instance() {
    static D3DInterface device;
    return device;
}

bool D3DInterface::createWindow(DisplayConfig& display) {
    if (backend_.createWindow) return backend_.createWindow(display);
    EngineWindow* window = display.window;
    if (!window) return false;
    window->setSize(display.width, display.height, false);
    window->setFullscreen(!display.windowed, false);
    if (!window->create()) {
        showErrorBox(L"CreateWindowExW fehlgeschlagen");
        return false;
    }
    window->apply();
    return true;
}

bool D3DInterface::checkCooperativeLevel() {
    if (backend_.checkCooperativeLevel) return backend_.checkCooperativeLevel();
    return !deviceLost;
}

void D3DInterface::updateModeTrial() {
    ++modeTrialUpdates;
    if (backend_.updateModeTrial) backend_.updateModeTrial();
}

bool D3DInterface::initDevice(DisplayConfig& display) {
    if (backend_.initDevice) {
        deviceStarted = backend_.initDevice(display);
        return deviceStarted;
    }
    if (failInitDevice) {
        showErrorBox(L"CreateDevice fehlgeschlagen");
        return false;
    }
    deviceStarted = true;
    return true;
}

KeyState::KeyState() { std::memset(keys_, 0, sizeof keys_); }

bool KeyState::isKeyDown(const unsigned char& key, const bool& force) const {
    if (consoleVisible_ && !force) return false;
    return (keys_[key] & 0x80) != 0;
}

void KeyState::setKey(unsigned char key, bool down) {
    keys_[key] = down ? 0x80 : 0;
    if (down) onKeyDown.emit(*this, key);
}

DirectInputInterface& DirectInputInterface::instance() {
    static DirectInputInterface input;
    return input;
}

bool DirectInputInterface::init(InputConfig&) {
    if (failInit) return false;
    initialised = true;
    return true;
}

namespace {
// US layout of the character keys: unshifted, shifted.
struct KeyChars {
    unsigned char key;
    wchar_t plain;
    wchar_t shifted;
};
constexpr KeyChars kUsLayout[] = {
    {2, L'1', L'!'},  {3, L'2', L'@'},  {4, L'3', L'#'},  {5, L'4', L'$'},  {6, L'5', L'%'},  {7, L'6', L'^'},
    {8, L'7', L'&'},  {9, L'8', L'*'},  {10, L'9', L'('}, {11, L'0', L')'}, {12, L'-', L'_'}, {13, L'=', L'+'},
    {16, L'q', L'Q'}, {17, L'w', L'W'}, {18, L'e', L'E'}, {19, L'r', L'R'}, {20, L't', L'T'}, {21, L'y', L'Y'},
    {22, L'u', L'U'}, {23, L'i', L'I'}, {24, L'o', L'O'}, {25, L'p', L'P'}, {26, L'[', L'{'}, {27, L']', L'}'},
    {30, L'a', L'A'}, {31, L's', L'S'}, {32, L'd', L'D'}, {33, L'f', L'F'}, {34, L'g', L'G'}, {35, L'h', L'H'},
    {36, L'j', L'J'}, {37, L'k', L'K'}, {38, L'l', L'L'}, {39, L';', L':'}, {40, L'\'', L'"'}, {43, L'\\', L'|'},
    {44, L'z', L'Z'}, {45, L'x', L'X'}, {46, L'c', L'C'}, {47, L'v', L'V'}, {48, L'b', L'B'}, {49, L'n', L'N'},
    {50, L'm', L'M'}, {51, L',', L'<'}, {52, L'.', L'>'}, {53, L'/', L'?'}, {57, L' ', L' '},
};
const KeyChars* findKey(unsigned char key) {
    for (const KeyChars& entry : kUsLayout)
        if (entry.key == key) return &entry;
    return nullptr;
}
} // namespace

int TastaturLayout::getKeyType(const unsigned char& key, const KeyState&) const {
    if (key == Keys::BACK) return 64;
    if (key == Keys::DELETE_KEY) return 128;
    return findKey(key) ? 1 : 0;
}

bool TastaturLayout::getKeyChar(const unsigned char& key, wchar_t& character, const KeyState& state) const {
    const KeyChars* entry = findKey(key);
    if (!entry) return false;
    const bool shift = state.isKeyDown(Keys::LSHIFT, true) || state.isKeyDown(Keys::RSHIFT, true);
    character = shift ? entry->shifted : entry->plain;
    return true;
}

TastaturLayoutManager& TastaturLayoutManager::instance() {
    static TastaturLayoutManager manager;
    return manager;
}

SoundManager& SoundManager::instance() {
    static SoundManager sound;
    return sound;
}

bool SoundManager::init(SoundConfig&) {
    if (initialised) return false;
    initialised = true;
    return true;
}

MusicManager& MusicManager::instance() {
    static MusicManager music;
    return music;
}

Inputmanager& Inputmanager::getInstance() {
    static Inputmanager input;
    return input;
}

GUISystem& GUISystem::instance() {
    static GUISystem gui;
    return gui;
}

FontManager& FontManager::instance() {
    static FontManager fonts;
    return fonts;
}

CameraManager& CameraManager::getInstance() {
    static CameraManager cameras;
    return cameras;
}

namespace {
std::function<void()>& networkHook() {
    static std::function<void()> hook;
    return hook;
}
} // namespace

void setNetworkRegistryHook(std::function<void()> createRegistry) { networkHook() = std::move(createRegistry); }

void createNetworkRegistry() {
    if (networkHook()) networkHook()();
}

} // namespace Velkor
