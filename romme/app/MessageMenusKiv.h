#pragma once
// The general message menus (cancel, OK and wait) with the targets their
// buttons lead to, and the help pages.

#include "sigslot.h"

#include <functional>
#include <string>

namespace Velkor {
class GUIMenuManagerN;
class GUISystem;
class LanguageManager;
class TextureManager;
} // namespace Velkor

// What the message buttons need of online play and of the game; the program
// fills these in, an empty one does nothing.
struct MessageMenuActions {
    // isOnline, disconnecting, socketClosed or a game socket: online play left a trace.
    std::function<bool()> onlineHasTrace;
    // Leaves online play; returnMenu is shown once that has finished.
    std::function<void(const std::wstring& returnMenu)> leaveMultiplayer;
    // The server search is shown again: no server selected, the connect button updated.
    std::function<void()> resetServerSelection;
    // After a message about a table or a host's answer: the list anew.
    std::function<void()> refreshServerList;
    // A game screen is given up: the round is no longer in progress, inGame cleared.
    std::function<void()> giveUpGameScreen;
};

class MessageMenusKiv : public sigslot::has_slots {
public:
    // Where the cancel button of GENERALCANCELMENU leads.
    enum CancelTarget : int { CANCEL_NONE = -1, CANCEL_TO_SERVER_SEARCH = 0, CANCEL_TO_MAIN_MENU = 1, CANCEL_TO_MULTIPLAYER = 2 };
    // Where the OK buttons of GENERALOKMENU and GENERALOKMENUBIG lead.
    enum OkTarget : int { OK_NONE = -1, OK_TO_MAIN_MENU = 0, OK_TO_SERVER_SEARCH = 1, OK_TO_ONLINE_RULES = 4 };
    static constexpr int kHelpPageCount = 34;

    MessageMenusKiv(Velkor::GUISystem& gui, Velkor::GUIMenuManagerN& menus, const Velkor::LanguageManager& language,
                    Velkor::TextureManager& textures);

    MessageMenuActions actions;
    int cancelTarget = CANCEL_NONE;
    int okTarget = OK_NONE;
    // A notice shown over a menu returns there on OK.
    std::wstring okReturnMenu;
    int helpPage = 0;

    // byId: the language text of textId, else the literal text.
    void showCancelMessage(const std::wstring& textId, const std::wstring& literal, bool byId);
    void showOkMessage(const std::wstring& textId, const std::wstring& literal, bool byId);
    void showWaitMessage(const std::wstring& textId, const std::wstring& literal, bool byId);
    // A notice the user must read (a damaged profile file, a failed save); OK leads back to returnMenu.
    void showOkNotice(const std::wstring& textId, const std::wstring& returnMenu);
    // The same with a text already filled in.
    void showOkNoticeText(const std::wstring& text, const std::wstring& returnMenu);

    // MPGC_CancelButton.
    void onCancelButton();
    // MPGO_OKButton and MPGOB_OKButton.
    void onOkButton();

    void showHelpPage(int page);
    void onHelpNextButton();
    void onHelpPrevButton();

    // Leaving a message menu by any route forgets its target; entering the
    // help shows the first page.
    void onMenuChanged(const std::wstring& entered, const std::wstring& left);

private:
    void showMessage(const wchar_t* menu, const wchar_t* textWindow, const std::wstring& textId,
                     const std::wstring& literal, bool byId);
    void toMainMenuOrLeaveOnline(const std::wstring& menu);
    void toServerSearch();

    Velkor::GUISystem& gui;
    Velkor::GUIMenuManagerN& menus;
    const Velkor::LanguageManager& language;
    Velkor::TextureManager& textures;
};
