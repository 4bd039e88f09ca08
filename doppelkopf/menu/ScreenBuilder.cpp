// The label builders and the grey backdrop of overlays.

#include "app/QuendalDoppelkopfNeuApplication.h"

#include "gfx/TovFont.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovWindow.h"
#include "menu/ScreenBuilder.h"

using namespace TovEngine;

TovLabel* QuendalDoppelkopfNeuApplication::createTextLabel(const TovRect& normal, const TovRect& normalHori,
                                                            int layer, const TovColor& colour,
                                                            const std::string& name, const std::string& key) {
    auto* label = new TovLabel(name, key);
    TovWindowDesign d;
    d.colour = colour;
    d.drawPass = layer;
    d.rect = normal;
    label->addDesign(d, "normal");
    d.rect = normalHori;
    label->addDesign(d, "normal_hori");
    label->setDesign("normal");
    label->font = fontManager->findFont("FONT_TEXT_NORMAL_DESIGN0");
    label->flags = menu::kLinks | menu::kMitteV;
    label->fitToRect = true;
    return label;
}

TovLabel* QuendalDoppelkopfNeuApplication::createIngameTextLabel(const TovRect& normal, const TovRect& normalHori,
                                                                  const TovColor& colour, int layer,
                                                                  const std::string& name, const std::string& key) {
    return createTextLabel(normal, normalHori, layer, colour, name, key);
}

TovInputLabel* QuendalDoppelkopfNeuApplication::createInputLabel(const TovRect& normal, const TovRect& normalHori,
                                                                  const std::string& name, const std::string& key1,
                                                                  const std::string& key2) {
    auto* label = new TovInputLabel(name, key1, key2);
    TovWindowDesign d;
    d.colour = TovColor(0, 0, 0);
    d.rect = normal;
    label->addDesign(d, "normal");
    d.rect = normalHori;
    label->addDesign(d, "normal_hori");
    label->setDesign("normal");
    label->font = fontManager->findFont("FONT_TEXT2_NORMAL_DESIGN0");
    label->flags = menu::kMitteH | menu::kMitteV;
    label->fitToRect = true;
    label->shrinkOnly = true;
    return label;
}

void QuendalDoppelkopfNeuApplication::setLayer(TovWindowDesign& design, const std::string& layer,
                                               const std::string& texture) {
    if (TovTextureRegion* r = findDesignTexture(texture))
        design.layers[layer] = *r;
    else
        design.layers.erase(layer);
}

TovWindow* QuendalDoppelkopfNeuApplication::buildGrayOverlay(TovWindow* overlay, int layer) {
    auto* gray = new TovWindow(overlay->getName() + "_GRAYOVERLAY");
    overlay->addChild(gray);
    TovWindowDesign d;
    d.drawPass = layer;
    setLayer(d, "normal", "BLACK_TRANSP_PIXEL");
    for (const char* n : {"normal", "normal_hori", "blendout", "blendout_hori"})
        gray->addDesign(d, n);
    gray->disableCrossfade();
    gray->setDesign("blendout");
    return gray;
}
