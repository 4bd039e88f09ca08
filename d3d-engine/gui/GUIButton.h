#pragma once
// A window with one built-in caption label that fills it (within margins),
// passes its input to the button and is kept out of outside child management.

#include "GUILabel.h"

namespace Velkor {

class GUIButton : public GUIWindow {
public:
    explicit GUIButton(const XMLNode& node);
    explicit GUIButton(const std::wstring& name);
    GUIButton(const GUIButton& other);

    GUILabel* getLabel() const { return label_; }
    GUIWindow* clone() const override { return new GUIButton(*this); }
    void setUserId(const std::wstring& id) override;
    bool addChild(GUIWindow* child, bool ownershipPassed, bool append) override;
    bool removeChild(GUIWindow* child) override;
    void removeAllChildren() override;
    void copyFromTemplate(const GUIWindow& source, int32_t parts) override;

private:
    void attachLabel();

    GUILabel* label_ = nullptr;
};

// One to four margins: a; a b; a b c; a b c d -> left, top, right, bottom.
void expandMargins(const std::wstring& value, float margins[4]);

}  // namespace Velkor
