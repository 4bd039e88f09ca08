/*
 * Adapts the application to the BildschirmBau interface, so shared builders can make this
 * program's labels, buttons and overlays without knowing its class. The overrides forward to the
 * application, except fontDesign, which returns a constant. The object has no state beyond its
 * reference to the application, so a screen's build method can create one on the stack for a
 * single build.
 */
#pragma once
// The Doppelkopf program as the shared screen builders see it: its own label
// styles and dispatcher, fonts of the first design.

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "gfx/TovFont.h"
#include "menu/BildschirmBau.h"

namespace menu {

class DoppelkopfBau final : public BildschirmBau {
public:
    // Holds a reference and owns nothing: the application must outlive this object.
    explicit DoppelkopfBau(QuendalDoppelkopfNeuApplication& app) : app(app) {}

    // The application drops the layer from the design when it finds no texture of that name.
    void setLayer(TovEngine::TovWindowDesign& d, const std::string& layer, const std::string& texture) override {
        app.setLayer(d, layer, texture);
    }
    TovEngine::TovFontRecord* findFont(const std::string& name) override {
        return app.getFontManager()->findFont(name);
    }
    TovEngine::TovFontManager* fontManager() override { return app.getFontManager(); }
    void connectButton(TovEngine::TovButton* button) override { app.connectButton(button); }
    TovEngine::TovLabel* createTextLabel(const TovRect& normal, const TovRect& hori, int layer,
                                         const TovColor& colour, const std::string& name,
                                         const std::string& key) override {
        return app.createTextLabel(normal, hori, layer, colour, name, key);
    }
    TovEngine::TovInputLabel* createInputLabel(const TovRect& normal, const TovRect& hori, const std::string& name,
                                               const std::string& key1, const std::string& key2) override {
        return app.createInputLabel(normal, hori, name, key1, key2);
    }
    TovEngine::TovWindow* buildGrayOverlay(TovEngine::TovWindow* overlay, int layer) override {
        return app.buildGrayOverlay(overlay, layer);
    }
    // Matches the _DESIGN0 ending of the font names that this program's label builders look up.
    int fontDesign() const override { return 0; }

private:
    QuendalDoppelkopfNeuApplication& app;
};

} // namespace menu
