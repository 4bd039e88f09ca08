/*
 * Turns typed keys into edits of the labels this link is bound to, and blinks their caret.
 * readFromXml takes in the settings and label names, and resolve has to run before keys have an
 * effect, since it turns the names into counted label references. After that, matchesKey remembers
 * the key and execute applies it to each label through the active layout. Text changes from
 * elsewhere come in through onLabelTextChanged, which moves the caret to the end. The
 * clearPending_ flag links these paths: while it is set, the next execute starts from empty text.
 */
#include "GUIMenuEditLabel.h"

#include "GUIButton.h"
#include "GUILabel.h"
#include "GUISystem.h"
#include "InputStates.h"
#include "KeyNames.h"
#include "MarkupValues.h"
#include "TastaturLayout.h"
#include "TextInputEdit.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>

namespace Velkor {

GUIMenuEditLabelN::~GUIMenuEditLabelN() { releaseLabels(); }

void GUIMenuEditLabelN::readFromXml(const XMLNode& node) {
    GUIMenuLinkN::readFromXml(node);
    if (const XMLAttribute* length = node.findAttribute(L"MAX_LENGTH")) maxLength_ = length->asUnsigned();
    firstClear_ = clearPending_ = readBool(node, L"FIRST_CLEAR", false);
    resetClear_ = readBool(node, L"RESET_CLEAR", false);
    labelNames_ = readTextItems(node.findChild(L"LABELS"));
    showCursor_ = readBool(node, L"SHOW_CURSOR", false);
    // Needs showCursor_ from the line before: with SHOW_CURSOR off, the caret stays fixed whatever
    // this attribute asks for. Without the attribute, the default of true stands.
    if (const XMLAttribute* manipulate = node.findAttribute(L"MANIPULATE_CURSOR"))
        caretMovable_ = manipulate->asInt() != 0 && showCursor_;
    showCursorIfNotCleared_ = readBool(node, L"SHOW_CURSOR_IF_NOT_CLEARED", false);
    if (const XMLAttribute* frequency = node.findAttribute(L"CURSOR_BLINK_FREQ"))
        blinkCountdown_ = saneSpeed(frequency->asDouble(), blinkPeriod_);
    filterMarkupChars_ = readBool(node, L"IGNORE_ATT_CHARS", false);
    filterBar_ = readBool(node, L"IGNORE_PROP_CHARS", false);
    if (const XMLAttribute* on = node.findAttribute(L"CURSOR_ON"); on && !on->value.empty()) cursorOnChar_ = on->value[0];
    if (const XMLAttribute* off = node.findAttribute(L"CURSOR_OFF"); off && !off->value.empty())
        cursorOffChar_ = off->value[0];
    if (const XMLAttribute* types = node.findAttribute(L"USES_KEYTYPES")) {
        // The attribute replaces the default set rather than adding to it, so an empty value
        // leaves just the KT_STEUER keys, which matchesKey lets through regardless of this mask.
        keyTypes_ = 0;
        std::wstring piece;
        // The added blank ends the last word; without it, the final key type would stay in piece
        // and be lost.
        for (const wchar_t character : types->value + L" ") {
            if (character != L' ' && character != L'\t') {
                piece.push_back(character);
            } else if (!piece.empty()) {
                keyTypes_ |= static_cast<uint32_t>(parseKeyType(piece));
                piece.clear();
            }
        }
    }
}

void GUIMenuEditLabelN::releaseLabels() {
    for (LabelRecord& record : labels_) {
        record.label->textChanged.disconnect(this);
        record.label->decRefCount();
    }
    labels_.clear();
}

void GUIMenuEditLabelN::resolve() {
    // Drops the old connections and references first, so resolving again neither doubles the
    // records nor leaks a count. Names that lead to no label or button are passed over.
    releaseLabels();
    for (const std::wstring& name : labelNames_) {
        GUIWindow* window = GUISystem::instance().findWindow(name);
        GUILabel* label = dynamic_cast<GUILabel*>(window);
        if (!label)
            if (GUIButton* button = dynamic_cast<GUIButton*>(window)) label = button->getLabel();
        if (!label) continue;
        // One connection per label, however often it is listed.
        label->textChanged.disconnect(this);
        label->textChanged.connect(this, &GUIMenuEditLabelN::onLabelTextChanged);
        label->incRefCount();
        labels_.push_back(LabelRecord{label, false, -1});
    }
}

// Ignores the key combinations of the base class and goes by the type of the single key. The key
// and a pointer to the key state are kept for execute, so the state must still exist when that
// runs.
bool GUIMenuEditLabelN::matchesKey(KeyState& keys, const unsigned char& key) {
    if (!canTrigger()) return false;
    const TastaturLayout* layout = TastaturLayoutManager::instance().getActiveLayout();
    if (!layout) return false;
    const int type = layout->getKeyType(key, &keys);
    if ((static_cast<uint32_t>(type) & keyTypes_) == 0 && type != KT_STEUER) return false;
    typedKey_ = key;
    keyState_ = &keys;
    return true;
}

bool GUIMenuEditLabelN::execute() {
    // Layout and key type are worked out again because a wait timer can put time between
    // matchesKey and this call. If the key no longer counts, the text is written back unedited.
    const TastaturLayout* layout = TastaturLayoutManager::instance().getActiveLayout();
    const int type = layout ? layout->getKeyType(typedKey_, keyState_) : 0;
    const bool accepted = layout && ((static_cast<uint32_t>(type) & keyTypes_) != 0 || type == KT_STEUER);
    // Keeps onLabelTextChanged from answering the setText calls below; it would move the caret
    // behind the text after an edit in the middle.
    executing_ = true;
    for (LabelRecord& record : labels_) {
        // With clearing pending, a label showing "Name" becomes "a" when a is typed, not "Namea".
        std::wstring text = clearPending_ ? std::wstring() : record.label->getText();
        if (accepted) {
            const unsigned caret = record.caretPos < 0 ? 0xFFFFFFFFu : static_cast<unsigned>(record.caretPos);
            TextInputEdit edit(text, record.caretShown ? cursorOnChar_ : cursorOffChar_, caret, maxLength_,
                               caretMovable_);
            if (layout->editTextWithKey(edit, typedKey_, keyState_, filterMarkupChars_, filterBar_)) {
                text = edit.composeText(false);
                record.caretPos = static_cast<int32_t>(edit.caretPosition());
            }
        }
        record.label->setText(text);
        record.label->setCursorPos(static_cast<uint32_t>(record.caretPos));
    }
    executing_ = false;
    clearPending_ = false;
    return breakAfterAction_;
}

void GUIMenuEditLabelN::onMenuActivated() {
    if (resetClear_) clearPending_ = firstClear_;
}

void GUIMenuEditLabelN::showCaret(LabelRecord& record) {
    record.label->setCursorVisible(!clearPending_ || showCursorIfNotCleared_);
    record.label->setCursorChar(record.caretShown ? cursorOnChar_ : cursorOffChar_);
    record.label->setCursorPos(static_cast<uint32_t>(record.caretPos));
}

void GUIMenuEditLabelN::onLabelTextChanged(GUILabel& label) {
    if (executing_) return;
    for (LabelRecord& record : labels_) {
        if (record.label != &label) continue;
        // A text set through a text id counts as a fresh prompt, so the next key may clear it
        // again.
        if (label.usesTextId() && resetClear_) clearPending_ = firstClear_;
        record.caretPos = static_cast<int32_t>(label.getText().size());
        showCaret(record);
    }
}

double GUIMenuEditLabelN::stillSeconds() const {
    double still = GUIMenuLinkN::stillSeconds();
    // A shown caret blinks while the link can edit.
    const bool caretShown = showCursor_ && !labels_.empty() && (!clearPending_ || showCursorIfNotCleared_);
    // Cuts the wait to the next caret flip, so a caller that sleeps for this time still wakes for
    // the blink.
    if (caretShown && canTrigger()) still = std::min(still, std::max(0.0, blinkCountdown_));
    return still;
}

void GUIMenuEditLabelN::update(double seconds) {
    GUIMenuLinkN::update(seconds);
    if (!showCursor_ || !canTrigger()) return;
    blinkCountdown_ -= seconds;
    if (blinkCountdown_ > 0) return;
    // Starts a full period instead of carrying the remainder over: with 0.25 left and a period of
    // 0.25, a tick of 1.0 flips the caret once, not four times.
    blinkCountdown_ = blinkPeriod_;
    for (LabelRecord& record : labels_) {
        record.caretShown = !record.caretShown;
        showCaret(record);
    }
}

}  // namespace Velkor
