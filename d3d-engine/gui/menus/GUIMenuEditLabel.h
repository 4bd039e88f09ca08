#pragma once
// The label-editing link: while its conditions hold, typed keys of the
// allowed key types edit the text of its labels through the active keyboard
// layout, with an optional blinking caret drawn by the labels.

#include "GUIMenuLink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkor {

class GUILabel;

class GUIMenuEditLabelN : public GUIMenuLinkN {
public:
    GUIMenuEditLabelN() = default;
    ~GUIMenuEditLabelN() override;

    void readFromXml(const XMLNode& node) override;
    bool matchesKey(KeyState& keys, const unsigned char& key) override;
    void onMenuActivated() override;
    void update(double seconds) override;
    double stillSeconds() const override;
    void resolve() override;
    bool execute() override;

    void onLabelTextChanged(GUILabel& label);

    bool clearPending() const { return clearPending_; }
    size_t boundLabels() const { return labels_.size(); }

private:
    struct LabelRecord {
        GUILabel* label = nullptr;
        bool caretShown = false;
        int32_t caretPos = -1; // -1: behind the text
    };
    void releaseLabels();
    void showCaret(LabelRecord& record);

    NameList labelNames_;
    unsigned char typedKey_ = 0;
    uint32_t maxLength_ = 0xFFFFFFFFu;
    KeyState* keyState_ = nullptr;
    bool clearPending_ = false;
    bool firstClear_ = false;
    bool resetClear_ = false;
    double blinkCountdown_ = 0.25;
    double blinkPeriod_ = 0.25;
    bool showCursor_ = false;
    wchar_t cursorOnChar_ = L'_';
    wchar_t cursorOffChar_ = L' ';
    bool showCursorIfNotCleared_ = false;
    bool caretMovable_ = true;
    uint32_t keyTypes_ = 79;
    std::vector<LabelRecord> labels_;
    bool executing_ = false;
    bool filterMarkupChars_ = false;
    bool filterBar_ = false;
};

}  // namespace Velkor
