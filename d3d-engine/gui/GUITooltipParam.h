#pragma once
// One set of tooltip settings of a window: the text (a language text id or a
// literal), an id choosing among a window's sets, enabled, a display time.

#include "NamedObject.h"
#include "sigslot.h"

#include <string>

namespace Velkor {

class GUIWindow;
class XMLNode;

class GUITooltipParam : public NamedObject {
public:
    explicit GUITooltipParam(const XMLNode& node);
    // A copy has no textRequest connections.
    GUITooltipParam(const GUITooltipParam& other);

    // (window, this set, the text): slots may rewrite the text just before it is shown.
    sigslot::signal3<GUIWindow*, GUITooltipParam*, std::wstring&> textRequest;

    std::wstring getText();
    bool isEnabled() const { return enabled; }
    double getTimer() const { return timer; }
    bool hasTimer() const { return timer >= 0; }
    // The same tooltip stays on screen: same id and the same text source.
    bool sameTooltip(const GUITooltipParam& other) const;

    int32_t tooltipId = 0;
    std::wstring textId;
    std::wstring text;
    double timer = -1.0;
    GUIWindow* window = nullptr;
    bool useTextId = true;
    bool enabled = true;
};

}  // namespace Velkor
