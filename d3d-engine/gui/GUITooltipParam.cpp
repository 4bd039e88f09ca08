/*
 * Loads one set of tooltip settings from its XML node, hands out its text and compares it with
 * another set. getText() chooses between the language text and the literal by useTextId and lets
 * textRequest slots alter the result, while sameTooltip() compares only the stored id and source,
 * so text changed by a slot doesn't make two sets differ.
 */
#include "GUITooltipParam.h"

#include "GUIRecords.h"
#include "XMLNode.h"

namespace Velkor {

GUITooltipParam::GUITooltipParam(const XMLNode& node) : NamedObject(node) {
    if (const XMLAttribute* a = node.findAttribute(L"TEXT_ID")) {
        textId = a->value;
        useTextId = true;
    }
    // Read after TEXT_ID, so a literal text wins when both are given.
    if (const XMLAttribute* a = node.findAttribute(L"TEXT")) {
        text = a->value;
        useTextId = false;
    }
    if (const XMLAttribute* a = node.findAttribute(L"TOOLTIP_ID")) tooltipId = a->asInt();
    if (const XMLAttribute* a = node.findAttribute(L"ENABLED")) enabled = a->asBool();
    if (const XMLAttribute* a = node.findAttribute(L"TIMER")) timer = a->asDouble();
}

GUITooltipParam::GUITooltipParam(const GUITooltipParam& other)
    : NamedObject(other),
      tooltipId(other.tooltipId),
      textId(other.textId),
      text(other.text),
      timer(other.timer),
      window(other.window),
      useTextId(other.useTextId),
      enabled(other.enabled) {}

std::wstring GUITooltipParam::getText() {
    std::wstring shown = useTextId ? guiText(textId) : text;
    // Slots edit the local string, so the stored text stays as it was. Without a window the signal
    // is not sent.
    if (window) textRequest.emit(window, this, shown);
    return shown;
}

bool GUITooltipParam::sameTooltip(const GUITooltipParam& other) const {
    if (tooltipId != other.tooltipId || useTextId != other.useTextId) return false;
    return useTextId ? textId == other.textId : text == other.text;
}

}  // namespace Velkor
