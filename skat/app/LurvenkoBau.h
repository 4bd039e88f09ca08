/*
 * Passes the shared builders' requests straight on to the application or its font manager, so a
 * widget built through it gets the same textures, fonts and click wiring as one the application
 * builds itself. It keeps nothing but a reference, which makes it cheap to create on the stack for
 * one round of building, as buildAllMenus does; the application must outlive it. Two members do
 * more than forward: the table label is made as an ordinary text label and then altered, and the
 * font design is a fixed number.
 */
#pragma once
// The Lurvenko program as the shared screen builders see it: its label styles
// and button slot, fonts of the second look.

#include "app/LurvenkoApplication.h"
#include "gfx/TovFont.h"
#include "gui/TovLabel.h"
#include "menu/BildschirmBau.h"
#include "menu/ScreenBuilder.h"

class LurvenkoBau final : public menu::BildschirmBau {
  public:
    explicit LurvenkoBau(LurvenkoApplication &app) : app(app) {}
    void setLayer(TovEngine::TovWindowDesign &d, const std::string &layer, const std::string &texture) override {
        app.setLayer(d, layer, texture);
    }
    TovEngine::TovFontRecord *findFont(const std::string &name) override {
        return app.getFontManager()->findFont(name);
    }
    TovEngine::TovFontManager* fontManager() override { return app.getFontManager(); }
    void connectButton(TovEngine::TovButton *button) override { app.connectButton(button); }
    TovEngine::TovLabel *createTextLabel(const TovEngine::TovRect &normal, const TovEngine::TovRect &hori, int layer,
                                         const TovEngine::TovColor &colour, const std::string &name,
                                         const std::string &key) override {
        return app.createTextLabel(normal, hori, layer, colour, name, key);
    }
    // The table's labels: left, centred vertically, scaled into their rectangle.
    TovEngine::TovLabel *createIngameTextLabel(const TovEngine::TovRect &normal, const TovEngine::TovRect &hori,
                                               int layer, const TovEngine::TovColor &colour, const std::string &name,
                                               const std::string &key) override {
        // The ordinary label is built first and altered afterwards, so the font, flags and
        // fitToRect set here replace whatever createTextLabel chose.
        TovEngine::TovLabel *l = app.createTextLabel(normal, hori, layer, colour, name, key);
        l->font = findFont("FONT_TEXT_NORMAL_DESIGN1");
        l->flags = menu::kLinks | menu::kMitteV;
        l->fitToRect = true;
        return l;
    }
    TovEngine::TovInputLabel *createInputLabel(const TovEngine::TovRect &normal, const TovEngine::TovRect &hori,
                                               const std::string &name, const std::string &key1,
                                               const std::string &key2) override {
        return app.createInputLabel(normal, hori, name, key1, key2);
    }
    TovEngine::TovWindow *buildGrayOverlay(TovEngine::TovWindow *overlay, int layer) override {
        return app.buildGrayOverlay(overlay, layer);
    }
    // A constant that does not follow the application's currentDesignIndex; it is the same number
    // as in the font name used for the table labels.
    int fontDesign() const override { return 1; }

  private:
    LurvenkoApplication &app;
};
