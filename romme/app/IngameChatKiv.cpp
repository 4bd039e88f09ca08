/*
 * Runs the chat of a network game and the notices about players who take too long. Lines arrive
 * through the controller's chatLine signal and are cloned from a template window into the panel of
 * the current screen, where age() counts them down and removes them. Typed text goes the other
 * way, from the input label through the controller. The notices follow the timeExceeded and
 * turnReset signals of the human players, which connectPlayers() hooks up again when play starts
 * or a start is applied. The list of chat lines is shared by the three chat places, and
 * blockingPeer links the host's notice to its two buttons.
 */
#include "IngameChatKiv.h"

#include "GUIButton.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GUIText.h"
#include "GUIWindow.h"
#include "HumanRommePlayerKiv.h"
#include "InputStates.h"
#include "Language.h"
#include "MultiplayerControllerKiv.h"
#include "RommeKiv.h"

#include <algorithm>

using namespace Velkor;

namespace {

const wchar_t* const kIngameMenu = L"MULTIPLAYER_INGAME_MENU";
const wchar_t* const kHostLobbyMenu = L"MULTIPLAYER_HOST_WAITCLIENTS_MENU";
const wchar_t* const kClientWaitMenu = L"MULTIPLAYER_CLIENT_WAITSTART_MENU";
const wchar_t* const kHostCreateMenu = L"MULTIPLAYER_HOST_CREATE_MENU";
const wchar_t* const kChatWindow = L"MPIC_IngameChatMenu";
// Active beside the game screen while the chat window is open; the chat
// input's typing link needs it, so a closed chat takes no keys.
const wchar_t* const kChatOpenMenu = L"MULTIPLAYER_INGAME_CHAT_OFFEN";
const wchar_t* const kShowHideButton = L"MPI_ShowHideChat";
const wchar_t* const kBlockingNotice = L"MPI_ServerClientIsBlockingMessage";
const wchar_t* const kBlockingLabel = L"MPI_ServerClientIsBlockingLabel";
const wchar_t* const kDontBlockNotice = L"MPI_ClientDontBlockMessage";
const wchar_t* const kDontBlockLabel = L"MPI_ClientDontBlockLabel";
// The reminder's texts have the ids SERVER_DO_NOT_BLOCK_CLIENT0 to SERVER_DO_NOT_BLOCK_CLIENT3, so
// a larger count needs further texts in the language data.
constexpr int kReminderLines = 4;

// The three chat places: input label, line panel, line template.
struct ChatPlace {
    const wchar_t* input;
    const wchar_t* panel;
    const wchar_t* lineTemplate;
};
constexpr ChatPlace kIngamePlace{L"MPIC_ChatNachrichtEingabe", L"MPIC_ChatPanel", L"MPI_ChatVorlage"};
constexpr ChatPlace kHostPlace{L"MPHW_ChatNachrichtEingabe", L"MPHW_ChatPanel", L"MPHW_ChatVorlage"};
constexpr ChatPlace kClientPlace{L"MPCW_ChatNachrichtEingabe", L"MPCW_ChatPanel", L"MPCW_ChatVorlage"};

GUILabel* labelOf(GUIWindow* window) {
    if (auto* label = dynamic_cast<GUILabel*>(window)) return label;
    if (auto* button = dynamic_cast<GUIButton*>(window)) return button->getLabel();
    return nullptr;
}

// Width of one line of text in the label's font; 0 when it cannot be measured.
int textWidth(const GUILabel& label, const std::wstring& text) {
    GUITextRenderer* renderer = guiTextRenderer();
    GUIFontStyle style;
    if (!renderer || !renderer->findFontStyle(label.getStyleName(0), style)) return 0;
    // The rectangle is far wider than a chat line, so the measured width is that of the unwrapped
    // text.
    const RECT unbounded{0, 0, 1 << 20, 1 << 20};
    const RECT box = renderer->drawTextWithFont(renderer->findFont(label.getFontName()), text, unbounded,
                                                TEXT_CALCRECT, style);
    return box.right - box.left;
}

// How much of the text fits the label's width: whole words when one fits,
// else as many letters as fit, at least one.
size_t fittingLength(const GUILabel& label, const std::wstring& text) {
    const int room = static_cast<int>(label.rect().right - label.rect().left);
    if (room <= 0 || textWidth(label, text) <= room) return text.size();
    size_t fits = 0;
    for (size_t space = text.find(L' '); space != std::wstring::npos; space = text.find(L' ', space + 1)) {
        if (textWidth(label, text.substr(0, space)) > room) break;
        fits = space;
    }
    if (fits > 0) return fits;
    // Starting at one letter keeps the result above zero even in a very narrow label; with zero
    // the loop in appendChatLine would never get to the end of its text.
    size_t letters = 1;
    while (letters < text.size() && textWidth(label, text.substr(0, letters + 1)) <= room) ++letters;
    return letters;
}

} // namespace

IngameChatKiv::IngameChatKiv(GUISystem& guiSystem, GUIMenuManagerN& menuManager, const LanguageManager& languages,
                             RommeKiv& romme)
    : gui(guiSystem), menus(menuManager), texts(languages), game(romme) {}

IngameChatKiv::~IngameChatKiv() { freeChatLines(); }

// Moves the chat to another controller, or to none when table is null. The former controller must
// still exist at this point, because its signals are disconnected first.
void IngameChatKiv::attach(MultiplayerControllerKiv* table) {
    if (controller) {
        controller->chatLine.disconnect(this);
        controller->playStarted.disconnect(this);
        controller->startApplied.disconnect(this);
    }
    controller = table;
    blockingPeer.clear();
    if (!controller) return;
    controller->chatLine.connect(this, &IngameChatKiv::onChatLine);
    controller->playStarted.connect(this, &IngameChatKiv::onPlayStarted);
    controller->startApplied.connect(this, &IngameChatKiv::connectPlayers);
}

bool IngameChatKiv::online() const { return controller && controller->isOnline; }
bool IngameChatKiv::host() const { return controller && controller->isHost; }
// The gameScreenShown callback decides alone when it is set; the controller's inGame flag counts
// only without it.
bool IngameChatKiv::playing() const { return gameScreenShown ? gameScreenShown() : controller && controller->inGame; }

std::wstring IngameChatKiv::activeMenuName() const {
    const GUIMenuN* menu = menus.getActiveMenu();
    return menu ? menu->getName() : std::wstring();
}

GUIWindow* IngameChatKiv::findWindow(const std::wstring& name) const { return gui.findWindow(name); }

void IngameChatKiv::blend(const std::wstring& window, const wchar_t* goal, double speed) const {
    if (GUIWindow* found = findWindow(window)) found->blendToGoal(goal, speed, false);
}

int IngameChatKiv::secondsPerPlayer() const { return game.gameParams().MP_MAX_TIME_PER_PLAYER; }

// ------------------------------------------------------------ chat

void IngameChatKiv::onChatLine(const std::wstring& line) { appendChatLine(line); }

// Picks the place by state: the game screen while playing, else the host's or the client's waiting
// screen. The result is true even when the panel is missing and nothing is shown. Empty text adds
// no line, but during play it still opens the chat.
bool IngameChatKiv::appendChatLine(const std::wstring& text) {
    const ChatPlace& place = playing() ? kIngamePlace : host() ? kHostPlace : kClientPlace;
    GUIWindow* panel = findWindow(place.panel);
    if (!panel) return true;
    GUIWindow* source = findWindow(place.lineTemplate);
    if (!source) source = gui.findTemplate(place.lineTemplate);
    // A line wider than the panel goes on in further lines.
    for (std::wstring rest = text; source && !rest.empty();) {
        GUIWindow* line = source->clone();
        line->getOptions().visible = true;
        line->getOptions().enabled = false;
        line->getOptions().canBringToFront = false;
        panel->addChild(line, false, true);
        // The entry keeps its panel alive with this reference. age() and freeChatLines() give it
        // back together with the one on the line, so a new way of removing entries has to do both.
        panel->incRefCount();
        chatLines.push_back({line, kLineSeconds, panel});
        GUILabel* label = labelOf(line);
        if (!label) break;
        // fittingLength() reads the label's rectangle, so the new line must be laid out before its
        // text is cut.
        panel->recalcLayout();
        const size_t shown = fittingLength(*label, rest);
        label->setText(rest.substr(0, shown));
        // The spaces at the break are dropped so that the next line starts with a word; if nothing
        // but spaces is left, the loop ends.
        const size_t next = rest.find_first_not_of(L' ', shown);
        rest = next == std::wstring::npos ? std::wstring() : rest.substr(next);
    }
    if (source) keepNewestInView(*panel);
    if (playing()) showIngameChat(true);
    return true;
}

// Lines stack from the panel's top; once they outgrow it the oldest leave
// the view (they still age out as usual), so the newest line is always seen.
void IngameChatKiv::keepNewestInView(GUIWindow& panel) {
    panel.recalcLayout();
    const float room = panel.rect().bottom - panel.rect().top;
    float used = 0.0f;
    bool full = false;
    // Walks from the newest line to the oldest and adds up heights. With a panel 100 high and
    // lines of 30, the sums are 30, 60, 90 and 120, so the fourth newest line and all older ones
    // are hidden.
    for (size_t i = chatLines.size(); i-- > 0;) {
        // Lines of the other chat places are in the same list and take no room in this panel.
        if (chatLines[i].panel != &panel) continue;
        GUIWindow& line = *chatLines[i].line;
        if (!full) {
            const float height = line.rect().bottom - line.rect().top;
            used += height > 0.0f ? height : 0.0f;
            // The half unit of slack keeps lines that fill the panel exactly from counting as too
            // many through rounding.
            full = used > room + 0.5f;
        }
        if (!full || !line.getOptions().visible) continue;
        line.getOptions().visible = false;
        line.getOptions().usableForLayoutManager = false;
    }
    panel.recalcLayout();
}

// Brings everything that depends on the chat being open to the same state: the window, the
// button's text, the typing menu and the players' key handling. Calling it again with the same
// value is fine, as the menu is switched only when its state differs; appendChatLine relies on
// this for every line during play.
void IngameChatKiv::showIngameChat(bool show) {
    blend(kChatWindow, show ? L"AN" : L"AUS", 2.0);
    if (GUILabel* label = labelOf(findWindow(kShowHideButton)))
        label->setTextId(show ? L"CHATVERBERGEN" : L"CHATZEIGEN");
    chatShown = show;
    if (GUIMenuN* typing = menus.findMenu(kChatOpenMenu); typing && typing->isActive() != show) {
        if (show) typing->activate(0.0);
        else typing->deactivate(0.0);
    }
    // While the chat is open the keys type, they do not play.
    for (int i = 0; i < game.getPlayerCount(); ++i)
        if (auto* human = dynamic_cast<HumanRommePlayerKiv*>(game.getPlayer(i))) human->setChatOpen(show);
}

// Only opens the chat. Once it is open this does nothing, and the same key sends the line in
// onChatInputDone().
void IngameChatKiv::onChatKey(KeyState&, const unsigned char& key) {
    if (key != kKeyNumpadEnter || activeMenuName() == kHostCreateMenu || !online() || chatShown) return;
    showIngameChat(true);
}

void IngameChatKiv::onChatInputDone(KeyState&, const unsigned char& key) {
    if (key != kKeyReturn && key != kKeyNumpadEnter) return;
    if (!online() || activeMenuName() == kHostCreateMenu) return;
    const std::wstring menu = activeMenuName();
    const ChatPlace* place = nullptr;
    // The game screen takes a line only while its chat is open; the two waiting screens have no
    // such condition. In any other menu place stays null and nothing is sent.
    if (chatShown && menu == kIngameMenu) place = &kIngamePlace;
    else if (menu == kHostLobbyMenu) place = &kHostPlace;
    else if (menu == kClientWaitMenu) place = &kClientPlace;
    if (!place || !controller->socket()) return;
    sendChatNachricht(place->input);
}

// Returns true only when the controller took the line, and only then is the input emptied. Refused
// text stays, apart from what cleanChatText() removes.
bool IngameChatKiv::sendChatNachricht(const std::wstring& inputName) {
    auto* input = dynamic_cast<GUILabel*>(findWindow(inputName));
    if (!input || !controller || !controller->socket()) return false;
    // The controller refuses empty lines and shows the line it sends here; a
    // line feed or other control key never stays in the input.
    if (!controller->sendChatNachricht(input->getText())) {
        const std::wstring typed = MultiplayerControllerKiv::cleanChatText(input->getText());
        if (typed != input->getText()) input->setText(typed);
        return false;
    }
    input->setText(L"");
    return true;
}

void IngameChatKiv::age(double seconds) {
    if (!(seconds > 0.0)) return;
    // Going backwards lets an entry be erased without skipping the one that moves into its index.
    for (size_t i = chatLines.size(); i-- > 0;) {
        ChatLineEntry& entry = chatLines[i];
        entry.lifetime -= seconds;
        // Alpha is twice the seconds left, so a line with 0.25 seconds to go is drawn at 0.5. The
        // lower bound catches a step that overshoots the end.
        if (entry.lifetime < kFadeSeconds) entry.line->getDrawOptions().alpha = std::max(0.0, entry.lifetime * 2.0);
        if (entry.lifetime > 0.0) continue;
        // The line leaves its panel before either reference is given back, since both objects are
        // still needed for that call.
        entry.panel->removeChild(entry.line);
        entry.line->decRefCount();
        entry.panel->decRefCount();
        chatLines.erase(chatLines.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void IngameChatKiv::freeChatLines() {
    for (ChatLineEntry& entry : chatLines) {
        entry.panel->removeChild(entry.line);
        entry.line->decRefCount();
        entry.panel->decRefCount();
    }
    chatLines.clear();
}

void IngameChatKiv::onShowHideButton() { showIngameChat(!chatShown); }
void IngameChatKiv::onCloseButton() { showIngameChat(false); }

// ------------------------------------------------------------ notices

// Play starts with the chat closed and nobody holding the table up.
void IngameChatKiv::onPlayStarted() {
    showIngameChat(false);
    blend(kBlockingNotice, L"AUS", 0.0);
    blend(kDontBlockNotice, L"AUS", 0.0);
    connectPlayers();
}

// Every machine hears its own player's clock; the host also every remote human's.
void IngameChatKiv::connectPlayers() {
    blockingPeer.clear();
    for (int i = 0; i < game.getPlayerCount(); ++i) {
        auto* human = dynamic_cast<HumanRommePlayerKiv*>(game.getPlayer(i));
        if (!human) continue;
        human->timeExceeded.disconnect(this);
        human->turnReset.disconnect(this);
        if (!human->isRemote()) {
            human->timeExceeded.connect(this, &IngameChatKiv::showDontBlockMessage);
            human->turnReset.connect(this, &IngameChatKiv::hideDontBlockMessage);
        } else if (host()) {
            human->timeExceeded.connect(this, &IngameChatKiv::showClientBlocking);
            human->turnReset.connect(this, &IngameChatKiv::hideBlockingMessage);
        }
    }
}

void IngameChatKiv::showClientBlocking(HumanRommePlayerKiv* player) {
    if (!host() || !playing() || !player || game.getPlayerCount() == 0 || secondsPerPlayer() <= 0) return;
    // Remembered before the notice is looked up, because onInformButton() sends its reminder to
    // this peer.
    blockingPeer = player->getPeerId();
    GUIWindow* notice = findWindow(kBlockingNotice);
    if (!notice) return;
    if (GUILabel* label = labelOf(findWindow(kBlockingLabel)))
        if (const Text* format = texts.findText(label->getTextId()))
            label->setText(format->formatText(2, player->getName(), secondsPerPlayer()));
    notice->blendToGoal(L"AN", 0.0, false);
}

// Connected to remote players on the host only; a new turn closes the notice and forgets the peer,
// so there is nobody left to remind.
void IngameChatKiv::hideBlockingMessage(HumanRommePlayerKiv*) {
    if (!host() || !playing()) return;
    blend(kBlockingNotice, L"AUS", 0.0);
    blockingPeer.clear();
}

// Tells the player at this machine that the time is up, with a different text for host and client.
// A time limit of zero or less shows no notice.
void IngameChatKiv::showDontBlockMessage(HumanRommePlayerKiv*) {
    if (!playing() || game.getPlayerCount() == 0 || secondsPerPlayer() <= 0) return;
    GUIWindow* notice = findWindow(kDontBlockNotice);
    if (!notice) return;
    if (GUILabel* label = labelOf(findWindow(kDontBlockLabel)))
        if (const Text* format = texts.findText(host() ? L"SERVER_YOU_BLOCK" : L"CLIENT_YOU_BLOCK"))
            label->setText(format->formatText(1, secondsPerPlayer()));
    notice->blendToGoal(L"AN", 0.0, false);
}

void IngameChatKiv::hideDontBlockMessage(HumanRommePlayerKiv*) {
    if (!playing()) return;
    blend(kDontBlockNotice, L"AUS", 0.0);
}

void IngameChatKiv::onIgnoreButton() {
    blend(kBlockingNotice, L"AUS", 0.0);
    blockingPeer.clear();
}

void IngameChatKiv::onInformButton() {
    // The reminder goes out before onIgnoreButton() is called, since that clears blockingPeer.
    // Without a peer the button just closes the notice.
    if (!blockingPeer.empty() && controller)
        for (int i = 0; i < kReminderLines; ++i)
            controller->sendChatTo(blockingPeer,
                                   texts.getText(L"SERVER_DO_NOT_BLOCK_CLIENT" + std::to_wstring(i)));
    onIgnoreButton();
}
