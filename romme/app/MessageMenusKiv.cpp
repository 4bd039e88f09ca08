/*
 * Shows the cancel, OK and wait messages, carries out what their buttons lead to, and pages
 * through the help. A caller sets cancelTarget or okTarget, or uses the notice methods, which
 * store a menu to return to; the button handler then acts on that value and resets it. Steps that
 * touch online play or the game go through the callbacks in actions, each tested before it is
 * called. onMenuChanged drops targets when a message menu is left, so the handlers copy what they
 * need before they change menus.
 */
#include "MessageMenusKiv.h"

#include "GUIButton.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "Language.h"
#include "MenuWindowsKiv.h"
#include "TextureManager.h"

#include <algorithm>

MessageMenusKiv::MessageMenusKiv(Velkor::GUISystem& gui, Velkor::GUIMenuManagerN& menus,
                                 const Velkor::LanguageManager& language, Velkor::TextureManager& textures)
    : gui(gui), menus(menus), language(language), textures(textures) {}

void MessageMenusKiv::showMessage(const wchar_t* menu, const wchar_t* textWindow, const std::wstring& textId,
                                  const std::wstring& literal, bool byId) {
    menus.activateMenu(menu, kMenuSpeed);
    Velkor::GUILabel* label = menuwindows::findLabel(gui, textWindow);
    // The menu is already open here; without the label it simply keeps the text it had.
    if (!label) return;
    if (byId)
        label->setTextId(textId);
    else
        label->setText(literal);
}

void MessageMenusKiv::showCancelMessage(const std::wstring& textId, const std::wstring& literal, bool byId) {
    showMessage(L"GENERALCANCELMENU", L"MPGC_Label", textId, literal, byId);
}

void MessageMenusKiv::showOkMessage(const std::wstring& textId, const std::wstring& literal, bool byId) {
    showMessage(L"GENERALOKMENU", L"MPGO_Label", textId, literal, byId);
}

void MessageMenusKiv::showOkNotice(const std::wstring& textId, const std::wstring& returnMenu) {
    okTarget = OK_NONE;
    showOkMessage(textId, L"", true);
    // Stored only after showOkMessage has changed menus: onMenuChanged clears okReturnMenu when an
    // OK menu is left, so a value set earlier could be lost when one notice replaces another.
    okReturnMenu = returnMenu;
}

void MessageMenusKiv::showOkNoticeText(const std::wstring& text, const std::wstring& returnMenu) {
    okTarget = OK_NONE;
    showOkMessage(L"", text, false);
    okReturnMenu = returnMenu;
}

void MessageMenusKiv::showWaitMessage(const std::wstring& textId, const std::wstring& literal, bool byId) {
    showMessage(L"GENERALWAITMENU", L"MPGW_Label", textId, literal, byId);
}

void MessageMenusKiv::toMainMenuOrLeaveOnline(const std::wstring& menu) {
    // An empty onlineHasTrace counts as no trace, and the menu is opened directly. With a trace
    // the menu name is handed to leaveMultiplayer instead, because it may be shown only once
    // online play has ended.
    const bool trace = actions.onlineHasTrace && actions.onlineHasTrace();
    if (!trace)
        menus.activateMenu(menu, kMenuSpeed);
    else if (actions.leaveMultiplayer)
        actions.leaveMultiplayer(menu);
}

void MessageMenusKiv::toServerSearch() {
    menus.activateMenu(L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU", kMenuSpeed);
    if (actions.resetServerSelection) actions.resetServerSelection();
}

// The target is read before the menu changes: leaving the message menu forgets it.
void MessageMenusKiv::onCancelButton() {
    const int target = cancelTarget;
    switch (target) {
    case CANCEL_TO_SERVER_SEARCH: toServerSearch(); break;
    case CANCEL_TO_MAIN_MENU: toMainMenuOrLeaveOnline(L"HAUPTMENU"); break;
    case CANCEL_TO_MULTIPLAYER: toMainMenuOrLeaveOnline(L"MULTIPLAYERMENU"); break;
    default: break;
    }
    // The range covers targets 0 to 2. With CANCEL_NONE the press neither changes the menu nor
    // gives up the game screen.
    if (target >= CANCEL_TO_SERVER_SEARCH && target <= CANCEL_TO_MULTIPLAYER && actions.giveUpGameScreen)
        actions.giveUpGameScreen();
    cancelTarget = CANCEL_NONE;
}

void MessageMenusKiv::onOkButton() {
    const int target = okTarget;
    const std::wstring returnMenu = okReturnMenu;
    // Copied and cleared before any menu change, so an old return menu cannot carry over into the
    // next message.
    okReturnMenu.clear();
    switch (target) {
    case OK_TO_MAIN_MENU: toMainMenuOrLeaveOnline(L"HAUPTMENU"); break;
    case OK_TO_SERVER_SEARCH:
        toServerSearch();
        if (actions.refreshServerList) actions.refreshServerList();
        break;
    case OK_TO_ONLINE_RULES: menus.activateMenu(L"MEHRSPIELER_MENU", kMenuSpeed); break;
    // Notices arrive here, as they set OK_NONE. With no return menu stored, the press opens
    // nothing.
    default:
        if (!returnMenu.empty()) menus.activateMenu(returnMenu, kMenuSpeed);
        break;
    }
    // The online rules and plain notices are left out: they lead back to a menu without ending a
    // game.
    if ((target == OK_TO_MAIN_MENU || target == OK_TO_SERVER_SEARCH) && actions.giveUpGameScreen)
        actions.giveUpGameScreen();
    okTarget = OK_NONE;
}

void MessageMenusKiv::showHelpPage(int page) {
    // Next and Prev pass their page unchecked and rely on this clamp: Next on page 33 asks for 34
    // and stays on 33.
    helpPage = std::clamp(page, 0, kHelpPageCount - 1);
    if (Velkor::GUILabel* picture = menuwindows::findLabel(gui, L"H_HilfeLabel")) {
        picture->setText(L"");
        // Pages count from 0 but pictures from 1: page 0 is Hilfe_Seite_1 in German and
        // Hilfe_Seite_1_eng in any other language.
        std::wstring name = L"Hilfe_Seite_" + std::to_wstring(helpPage + 1);
        if (language.getLanguageName() != L"GER") name += L"_eng";
        // The page is the background; a picture the layout gave the label would cover it.
        picture->getDrawOptions().setBackgroundTexture(textures.findTexture2D(name));
        picture->getDrawOptions().setNormalTexture(nullptr);
    }
    if (Velkor::GUILabel* counter = menuwindows::findLabel(gui, L"H_HilfeSeiteLabel")) {
        // The pattern is fetched anew through the label's text id, as the text on show already has
        // its numbers filled in.
        if (const Velkor::Text* format = menuwindows::findText(language, counter->getTextId()))
            counter->setText(format->formatText(2, helpPage + 1, kHelpPageCount));
    }
    const auto showWhile = [this](const wchar_t* name, bool shown) {
        if (Velkor::GUIWindow* button = gui.findWindow(name)) {
            button->getOptions().visible = shown;
            button->getOptions().enabled = shown;
        }
    };
    // The first page offers only Next, the last only Prev; a button that leads nowhere is both
    // hidden and disabled.
    showWhile(L"H_NextButton", helpPage < kHelpPageCount - 1);
    showWhile(L"H_PrevButton", helpPage > 0);
}

void MessageMenusKiv::onHelpNextButton() { showHelpPage(helpPage + 1); }
void MessageMenusKiv::onHelpPrevButton() { showHelpPage(helpPage - 1); }

void MessageMenusKiv::onMenuChanged(const std::wstring& entered, const std::wstring& left) {
    if (left == L"GENERALCANCELMENU") cancelTarget = CANCEL_NONE;
    if (left == L"GENERALOKMENU" || left == L"GENERALOKMENUBIG") {
        okTarget = OK_NONE;
        okReturnMenu.clear();
    }
    if (entered == L"HILFE_MENU") showHelpPage(0);
}
