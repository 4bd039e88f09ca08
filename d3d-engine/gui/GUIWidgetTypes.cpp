/*
 * Ties the TYPE words of the composite widgets to functions that build them from an XML node.
 * registerWidgetTypes() has to run before layouts are read, because createGUIWindow() turns an
 * unregistered word into a plain GUIWindow.
 */
#include "GUICheckbox.h"
#include "GUIFrame.h"
#include "GUIProgressBar.h"
#include "GUIScrollPanel.h"
#include "GUISlider.h"
#include "GUITooltip.h"
#include "GUIWidgetParts.h"

namespace Velkor {

namespace {
template <class Widget>
GUIWindow* make(const XMLNode& node) {
    return new Widget(node);
}
}  // namespace

void registerWidgetTypes() {
    registerGUIWidget(L"CHECKBOX", make<GUICheckbox>);
    registerGUIWidget(L"CHECKBOX_BUTTON", make<GUICheckboxButton>);
    registerGUIWidget(L"FRAME", make<GUIFrame>);
    registerGUIWidget(L"PROGRESSBAR", make<GUIProgressBar>);
    registerGUIWidget(L"SLIDER", make<GUISlider>);
    registerGUIWidget(L"SCROLL_PANEL", make<GUIScrollPanel>);
    registerGUIWidget(L"TOOLTIP", make<GUITooltip>);
}

}  // namespace Velkor
