/*
 * Turns a chat record into one child label; setChat only swaps the source, so rebuildText must run
 * again after a new chat or new entries.
 */
#include "ingame/ChatView.h"

#include "gfx/TovFont.h"
#include "gfx/TovTextTexture.h"
#include "gui/TovLabel.h"
#include "model/SimpleChat.h"

using namespace TovEngine;

namespace view {

ChatView::ChatView(const std::string& name, TovFontManager* fm, const std::string& font)
    : TovWindow(name), fontManager(fm), fontName(font) {}

ChatView::~ChatView() = default;

std::string ChatView::chatText(const model::SimpleChat& chat) {
    std::string text;
    for (const model::ChatEntry& e : chat.getEntries())
        text += e.getSender() + ":  " + e.getText() + "\n";
    return text;
}

void ChatView::rebuildText() {
    // Runs before the null check, so a detached or vanished chat leaves the view empty.
    deleteChildren();
    const model::SimpleChat* chat = this->chat.get();
    if (!chat)
        return;
    auto* label = new TovLabel("LABEL_INGAME_CHAT", "");
    label->font = fontManager ? fontManager->findFont(fontName) : nullptr;
    label->flags = TEXT_ANCHOR_LEFT | TEXT_ANCHOR_TOP;
    label->fitToRect = true;
    label->keepTextAspect = true;
    label->shrinkOnly = true;
    // Set before the text, so that the players' words are not taken for text keys.
    label->setUseLiteralText(true);
    TovWindowDesign d;
    d.colour = TovColor(1, 1, 1);
    d.drawPass = 4;
    label->addDesign(d, "normal");
    label->addDesign(d, "normal_hori");
    label->setDesign("normal");
    label->setText(chatText(*chat));
    // A refused label has no parent to free it.
    if (!addChild(label))
        delete label;
}

} // namespace view
