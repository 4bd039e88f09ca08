#pragma once
// A toggle window that cross-fades between its unchecked and checked looks
// and unchecks the members of its radio group, and the composite checkbox:
// a box strip along one side with a label beside it.

#include "GUIWindow.h"

#include <string>
#include <vector>

namespace Velkor {

class GUILabel;

class GUICheckboxButton : public GUIWindow {
public:
    explicit GUICheckboxButton(const XMLNode& node);
    explicit GUICheckboxButton(const std::wstring& name);
    GUICheckboxButton(const GUICheckboxButton& other);
    ~GUICheckboxButton() override;

    sigslot::signal1<GUICheckboxButton&> stateChanged;

    GUIWindow* clone() const override { return new GUICheckboxButton(*this); }
    void onLeftButtonDown(const MouseState* mouse) override;
    void update(double seconds) override;
    void drawShape() override { drawSelf(); }
    void drawSelf() override;
    bool addChild(GUIWindow*, bool, bool) override { return false; }
    bool removeChild(GUIWindow*) override { return false; }
    void applyPostTemplate() override;
    void copyFromTemplate(const GUIWindow& source, int32_t parts) override;

    void setChecked(bool checked);
    bool isChecked() const { return checked_; }
    void addToGroup(GUICheckboxButton* member);
    void removeFromGroup(GUICheckboxButton* member);
    const std::vector<GUICheckboxButton*>& getGroup() const { return group_; }
    std::vector<std::wstring>& getGroupNames() { return groupNames_; }
    // 0 toggles, negative only unchecks, positive only checks.
    int32_t getOneWayClick() const { return oneWayClick_; }
    bool drawsCheckedFull() const { return drawCheckedFull_; }
    double getFadeTimer() const { return fadeTimer_; }
    double getFadeTime() const { return fadeTime_; }
    // Share of the checked look: 0 unchecked .. 1 checked.
    double checkedShare() const;
    // CHECKBOX_BUTTON_PARAMS keys; ENABLED through setChecked or set quietly.
    void readParams(const XMLNode& params, bool announce);

private:
    void onMouseLeft(GUIWindow& window);

    int32_t oneWayClick_ = 0;
    bool drawCheckedFull_ = true;
    bool checked_ = false;
    double fadeTimer_ = 1.0;
    double fadeTime_ = 1.0;
    std::vector<std::wstring> groupNames_;
    std::vector<GUICheckboxButton*> group_;
    // The buttons whose groups list this one: they forget it when it goes.
    std::vector<GUICheckboxButton*> listedBy_;
};

enum class GUIStripSide { Left, Right, Top, Bottom, Center };

class GUICheckbox : public GUIWindow {
public:
    explicit GUICheckbox(const XMLNode& node);
    explicit GUICheckbox(const std::wstring& name);
    GUICheckbox(const GUICheckbox& other);

    GUIWindow* clone() const override { return new GUICheckbox(*this); }
    void setUserId(const std::wstring& id) override;
    void onLeftButtonDown(const MouseState* mouse) override;
    bool addChild(GUIWindow*, bool, bool) override { return false; }
    bool removeChild(GUIWindow*) override { return false; }
    void removeAllChildren() override;
    void copyFromTemplate(const GUIWindow& source, int32_t parts) override;

    GUILabel* getLabel() const { return label_; }
    GUICheckboxButton* getBox() const { return box_; }
    bool sendsToBox() const { return sendToBox_; }

private:
    void attachParts(bool labelFirst);

    GUILabel* label_ = nullptr;
    GUICheckboxButton* box_ = nullptr;
    bool sendToBox_ = true;
};

}  // namespace Velkor
