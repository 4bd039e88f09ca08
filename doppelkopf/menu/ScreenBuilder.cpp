// The label builders and the grey backdrop of overlays.

#include "app/QuendalDoppelkopfNeuApplication.h"

#include "gfx/TovFont.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovWindow.h"
#include "menu/Grundbau.h"
#include "menu/ScreenBuilder.h"

using namespace TovEngine;

// Supplies the application's side of screen building: labels and input fields with this program's
// fonts, texture layers for designs, and the grey backdrop. The label and overlay methods look up
// a font or texture by name and leave the construction to the shared builders in the menu
// namespace. Textures are found through findDesignTexture, both for single layers and for the
// backdrop.
TovLabel* QuendalDoppelkopfNeuApplication::createTextLabel(const TovRect& normal, const TovRect& normalHori,
                                                            int layer, const TovColor& colour,
                                                            const std::string& name, const std::string& key) {
    return menu::buildTextLabel(fontManager->findFont("FONT_TEXT_NORMAL_DESIGN0"), normal, normalHori, layer, colour,
                                name, key);
}

// Same label as createTextLabel, but colour and layer come in the opposite order here, so calls
// cannot be switched from one to the other by changing the name alone.
TovLabel* QuendalDoppelkopfNeuApplication::createIngameTextLabel(const TovRect& normal, const TovRect& normalHori,
                                                                  const TovColor& colour, int layer,
                                                                  const std::string& name, const std::string& key) {
    return createTextLabel(normal, normalHori, layer, colour, name, key);
}

// Input fields use the TEXT2 font, unlike plain labels; the two keys are passed on in the order
// given.
TovInputLabel* QuendalDoppelkopfNeuApplication::createInputLabel(const TovRect& normal, const TovRect& normalHori,
                                                                  const std::string& name, const std::string& key1,
                                                                  const std::string& key2) {
    return menu::buildInputLabel(fontManager->findFont("FONT_TEXT2_NORMAL_DESIGN0"), normal, normalHori, name, key1,
                                 key2);
}

// An unknown texture removes the layer instead of leaving the old one. This matters when a design
// record is reused: without the erase, a button lacking its pressed picture would carry the
// previous texture into that design.
void QuendalDoppelkopfNeuApplication::setLayer(TovWindowDesign& design, const std::string& layer,
                                               const std::string& texture) {
    if (TovTextureRegion* r = findDesignTexture(texture))
        design.layers[layer] = *r;
    else
        design.layers.erase(layer);
}

TovWindow* QuendalDoppelkopfNeuApplication::buildGrayOverlay(TovWindow* overlay, int layer) {
    return menu::buildGrayOverlay(overlay, layer, findDesignTexture("BLACK_TRANSP_PIXEL"));
}
