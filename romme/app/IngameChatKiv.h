#pragma once
// What the players of an online table see of each other besides the cards:
// the chat lines (host lobby, client waiting room, the chat window over the
// running game), the chat keys, and the notices that someone holds the table
// up. The packets themselves are the multiplayer controller's.

#include "sigslot.h"

#include <functional>
#include <string>
#include <vector>

namespace Velkor {
class GUIMenuManagerN;
class GUISystem;
class GUIWindow;
class KeyState;
class LanguageManager;
} // namespace Velkor

class HumanRommePlayerKiv;
class MultiplayerControllerKiv;
class RommeKiv;

// One shown chat line; both windows are held by a reference of our own.
struct ChatLineEntry {
    Velkor::GUIWindow* line = nullptr;
    double lifetime = 0.0;
    Velkor::GUIWindow* panel = nullptr;
};

class IngameChatKiv : public sigslot::has_slots {
public:
    static constexpr double kLineSeconds = 180.0;
    // Lines fade out over their last half second.
    static constexpr double kFadeSeconds = 0.5;
    static constexpr unsigned char kKeyReturn = 28;
    static constexpr unsigned char kKeyNumpadEnter = 156;

    IngameChatKiv(Velkor::GUISystem& gui, Velkor::GUIMenuManagerN& menus, const Velkor::LanguageManager& texts,
                  RommeKiv& game);
    ~IngameChatKiv() override;
    IngameChatKiv(const IngameChatKiv&) = delete;
    IngameChatKiv& operator=(const IngameChatKiv&) = delete;

    // The table's controller: its chat lines show here, its start connects
    // the notices. Null leaves the table.
    void attach(MultiplayerControllerKiv* controller);

    // A game screen is shown; unset, the controller's play flag counts.
    std::function<bool()> gameScreenShown;

    // --- chat ---
    bool appendChatLine(const std::wstring& text);
    void showIngameChat(bool show);
    bool isChatShown() const { return chatShown; }
    // Key-released slot: numpad Enter opens the chat window.
    void onChatKey(Velkor::KeyState& keys, const unsigned char& key);
    // Key-typed slot: Return or numpad Enter sends the place's input.
    void onChatInputDone(Velkor::KeyState& keys, const unsigned char& key);
    // Sends the text of the named input label and empties it; false when nothing went.
    bool sendChatNachricht(const std::wstring& inputName);
    // Lines age only by active program time; the caller skips inactive frames.
    void age(double seconds);
    void freeChatLines();
    const std::vector<ChatLineEntry>& lines() const { return chatLines; }

    // --- the buttons routed here ---
    void onShowHideButton();
    void onCloseButton();
    void onIgnoreButton();
    void onInformButton();

    // --- notices, slots on the human players' turn clock ---
    void connectPlayers();
    void showClientBlocking(HumanRommePlayerKiv* player);
    void hideBlockingMessage(HumanRommePlayerKiv* player);
    void showDontBlockMessage(HumanRommePlayerKiv* player);
    void hideDontBlockMessage(HumanRommePlayerKiv* player);
    // The peer the host's notice names ("" while none is shown).
    const std::string& blockingPeerId() const { return blockingPeer; }

private:
    bool online() const;
    bool host() const;
    bool playing() const;
    std::wstring activeMenuName() const;
    Velkor::GUIWindow* findWindow(const std::wstring& name) const;
    void blend(const std::wstring& window, const wchar_t* goal, double speed) const;
    int secondsPerPlayer() const;
    void onPlayStarted();
    void onChatLine(const std::wstring& line);
    void keepNewestInView(Velkor::GUIWindow& panel);

    Velkor::GUISystem& gui;
    Velkor::GUIMenuManagerN& menus;
    const Velkor::LanguageManager& texts;
    RommeKiv& game;
    MultiplayerControllerKiv* controller = nullptr;
    std::vector<ChatLineEntry> chatLines;
    bool chatShown = false;
    // Kept by its peer id: the table's players are made anew for every game.
    std::string blockingPeer;
};
