/*
 * Builds the basic windows that screens are assembled from, each with one design per orientation
 * and started in one of them. Every helper allocates its window with new. The root and the
 * backdrop are attached at once to the menu or overlay passed in, while the text and input labels
 * come back without a parent, so the caller has to add them.
 */
#include "menu/Grundbau.h"

#include "gfx/TovTextureDescription.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovWindow.h"
#include "menu/ScreenBuilder.h"

using namespace TovEngine;

namespace menu {

TovWindow* bindFullScreenRoot(TovMenu* menu, const std::string& name) {
    auto* root = new TovWindow(name);
    // The design keeps its default rectangle, which is what makes the root cover the screen.
    TovWindowDesign d;
    root->addDesign(d, "normal");
    root->addDesign(d, "normal_hori");
    root->setDesign("normal");
    menu->bindRootWindow(root);
    return root;
}

TovLabel* buildTextLabel(TovFontRecord* font, const TovRect& normal, const TovRect& hori, int layer,
                         const TovColor& colour, const std::string& name, const std::string& key) {
    auto* label = new TovLabel(name, key);
    TovWindowDesign d;
    d.colour = colour;
    d.drawPass = layer;
    d.rect = normal;
    label->addDesign(d, "normal");
    d.rect = hori;
    label->addDesign(d, "normal_hori");
    label->setDesign("normal");
    label->font = font;
    label->flags = kLinks | kMitteV;
    label->fitToRect = true;
    return label;
}

TovInputLabel* buildInputLabel(TovFontRecord* font, const TovRect& normal, const TovRect& hori,
                               const std::string& name, const std::string& key1, const std::string& key2) {
    auto* label = new TovInputLabel(name, key1, key2);
    TovWindowDesign d;
    d.colour = TovColor(0, 0, 0);
    d.rect = normal;
    label->addDesign(d, "normal");
    d.rect = hori;
    label->addDesign(d, "normal_hori");
    label->setDesign("normal");
    label->font = font;
    label->flags = kMitteH | kMitteV;
    label->fitToRect = true;
    label->shrinkOnly = true;
    return label;
}

TovWindow* buildGrayOverlay(TovWindow* overlay, int layer, const TovTextureRegion* dimTexture) {
    auto* gray = new TovWindow(overlay->getName() + "_GRAYOVERLAY");
    // The backdrop is the first child only if the overlay has none yet, so call this before adding
    // the overlay's other windows.
    overlay->addChild(gray);
    TovWindowDesign d;
    d.drawPass = layer;
    if (dimTexture)
        d.layers["normal"] = *dimTexture;
    // All four states get the same picture and place, so the backdrop neither moves nor changes
    // its look between shown and blended out.
    for (const char* n : {"normal", "normal_hori", "blendout", "blendout_hori"})
        gray->addDesign(d, n);
    gray->disableCrossfade();
    gray->setDesign("blendout");
    return gray;
}

} // namespace menu
