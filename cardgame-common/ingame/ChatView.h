#pragma once
// The chat list: the match's chat record as one multi-line label, rebuilt on demand.
// Shared by both card games.

#include "gui/TovWindow.h"
#include "model/SimpleChat.h"

#include <string>

namespace TovEngine {
class TovFontManager;
}

namespace view {

class ChatView : public TovEngine::TovWindow {
public:
    ChatView(const std::string& name, TovEngine::TovFontManager* fontManager,
             const std::string& fontName = "FONT_TEXT2_SMALL_DESIGN0");
    ~ChatView() override;

    // Not owned: the match owns it, and once the match is gone the view holds none. None
    // detaches; either empties the view at the next rebuild.
    void setChat(const model::SimpleChat* chat) { this->chat = model::Verweis(chat); }
    const model::SimpleChat* getChat() const { return chat.get(); }

    void rebuildText();
    // "sender:  text\n" per entry.
    static std::string chatText(const model::SimpleChat& chat);

private:
    TovEngine::TovFontManager* fontManager;
    model::Verweis<model::SimpleChat> chat;
    std::string fontName;
};

} // namespace view
