// The credits: three texts from the language tables and a picture by language.

#include "app/QuendalDoppelkopfNeuApplication.h"

#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "menu/PanelRahmen.h"
#include "menu/ScreenBuilder.h"

using namespace TovEngine;

void QuendalDoppelkopfNeuApplication::buildCreditsMenu() {
    auto* credits = new TovMenu("MENU_CREDITS");
    if (!menuManager->addMenu(credits)) {
        delete credits;
        return;
    }
    TovWindow* panel = menu::buildPanelScreen(
        *this, credits,
        {"WND_CREDITS", "WND_CREDITS_2", "FRAME_CREDITS_LINE_HEADLINE", "LABEL_CREDITS_HEADLINE", "TEXT_HEADLINE_CREDITS"});

    auto* fake = new TovWindow("BUTTON_CREDITS_FAKE");
    panel->addChild(fake);
    menu::addPanelChildDesigns(*this, fake, menu::deleteButtonD1(), menu::deleteButtonD0P(), menu::deleteButtonD0L(),
                               "BUTTON_EMPTY_FAKE", "", false);
    menu::addPanelButton(*this, panel, "BUTTON_CREDITS_OK", "BUTTON_OPTIONS_OK", menu::okButtonD1(),
                         menu::okButtonD0P(), menu::okButtonD0L());

    struct Text { const char* name; const char* key; TovRect p, l; const char* font; };
    const Text texts[] = {
        {"LABEL_CREDITS0", "TEXT_CREDITS0", TovRect(0.0547f, 0.2051f, 0.9453f, 0.4492f),
         TovRect(0.0391f, 0.1693f, 0.9570f, 0.5469f), "FONT_TEXT2_SMALL2_DESIGN0"},
        {"LABEL_CREDITS1", "TEXT_CREDITS1", TovRect(0.0547f, 0.4980f, 0.5f, 0.6563f),
         TovRect(0.0391f, 0.3646f, 0.4980f, 0.625f), "FONT_TEXT2_SMALL_DESIGN0"},
        {"LABEL_CREDITS2", "TEXT_CREDITS2", TovRect(0.5f, 0.4980f, 0.9453f, 0.6563f),
         TovRect(0.4980f, 0.3646f, 0.9570f, 0.625f), "FONT_TEXT2_SMALL_DESIGN0"}};
    for (const Text& t : texts) {
        TovLabel* label = createTextLabel(t.p, t.l, 0, TovColor(1, 1, 1), t.name, t.key);
        label->font = fontManager->findFont(t.font);
        label->flags = menu::kMitteH | menu::kMitteV;
        panel->addChild(label);
    }

    auto* logo = new TovButton("WND_CREDITS_LOGO", TovButton::Push);
    panel->addChild(logo);
    {
        const TovRect p(0.249349f, 0.8008f, 0.750651f, 0.8848f), l(0.3120f, 0.7813f, 0.6880f, 0.8932f);
        struct Row { const char* name; TovRect rect; const char* texture; };
        const Row rows[] = {{"normal_ger", p, "IMAGE_COPYRIGHT_GER"},
                            {"normal_ger_hori", l, "IMAGE_COPYRIGHT_GER"},
                            {"normal_eng", p, "IMAGE_COPYRIGHT_ENG"},
                            {"normal_eng_hori", l, "IMAGE_COPYRIGHT_ENG"}};
        for (const Row& r : rows) {
            TovWindowDesign d;
            setLayer(d, "normal", r.texture);
            d.rect = r.rect;
            d.overrideKeepAspect = true;
            d.keepAspect = true;
            logo->addDesign(d, r.name);
        }
        logo->setDesign(localization->getLanguage() == 1 ? "normal_eng" : "normal_ger");
    }

    registerButton("BUTTON_CREDITS_OK", [this](TovButton&) { switchToMenu("MENU_MAIN"); });
}
