#pragma once
// Keyboard layouts: what each key code types (plain, Shift, AltGr), its key
// type per column, and display and lookup names of keys, mouse buttons and
// axes and joystick buttons and axes. Built from the system keyboard, then
// adjusted by the TASTATUR_LAYOUT elements of the layout file.

#include "NamedObject.h"

#include <string>
#include <vector>

namespace Velkor {

class KeyState;
class XMLNode;
struct TextInputEdit;

class TastaturLayout : public NamedObject {
public:
    explicit TastaturLayout(const XMLNode& element);

    bool findKeyByName(const std::wstring& name, unsigned char& key) const;
    bool findKeyByChar(wchar_t character, unsigned char& key) const;
    bool getKeyChar(const unsigned char& key, wchar_t& character, const KeyState* state) const;
    int getKeyType(const unsigned char& key, const KeyState* state) const;
    std::wstring collectTypeableChars() const;
    // Applies one typed key to the edit; true when the key was taken.
    bool editTextWithKey(TextInputEdit& edit, const unsigned char& key, const KeyState* state,
                         bool filterMarkupChars, bool filterBar) const;

    wchar_t chars[256][3];
    int keyTypes[256][3];
    std::wstring keyNames[256][8];
    std::wstring mouseButtonNames[8];
    std::wstring mouseAxisNames[21];
    std::wstring joyButtonNames[64];
    std::wstring joyAxisNames[21];

private:
    // 0 plain, 1 Shift, 2 AltGr, by the modifiers held.
    static int column(const KeyState* state);
    void buildFromSystem();
    void applyKey(const XMLNode& element);
};

class TastaturLayoutManager : public sigslot::has_slots {
public:
    static TastaturLayoutManager& instance();
    ~TastaturLayoutManager() override;

    void loadLayouts(const XMLNode& root);
    TastaturLayout* getActiveLayout() const { return active_; }
    TastaturLayout* findLayout(const std::wstring& name) const;
    const std::vector<TastaturLayout*>& layouts() const { return layouts_; }
    // Drops every layout (tests, and before a reload).
    void clear();

    sigslot::signal2<TastaturLayout*, TastaturLayout*> onActiveLayoutChanged;

private:
    TastaturLayoutManager() = default;
    void activate(TastaturLayout* layout);
    std::vector<TastaturLayout*> layouts_;
    TastaturLayout* active_ = nullptr;
};

} // namespace Velkor
