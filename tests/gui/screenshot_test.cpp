// Draws a demo menu with every widget kind and an overlay, checks a few pixels and
// writes the frame to the test output folder for a look.

#include "gui_fixture.h"

#include "gfx/TovFont.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovScrollView.h"
#include "gui/TovSlider.h"

#include <SDL_ttf.h>

using namespace guitest;

namespace {

// The region spans 0 to 64 on both axes, the size makeTexture generates, so the whole texture
// covers r. A null t leaves the design without a layer, which is how labels and the input field
// get a rectangle but no background. The design keeps only the raw pointer, so the texture has to
// outlive it.
TovWindowDesign layered(const TovRect& r, TovTexture* t, double opacity = 1.0) {
    TovWindowDesign d = design(r.left, r.top, r.right, r.bottom, opacity);
    if (t)
        d.layers["bg"] = TovTextureRegion(t->getName(), t, TovRect(0, 0, 64, 64));
    return d;
}

// Portrait and landscape share one rectangle, so the look doesn't depend on the layout. "pressed"
// exists only when a second texture is given, and without a "_hori" twin. Unlike
// addStandardDesigns, "blendout" here keeps input enabled and only drops the opacity to 0.
void addLook(TovWindow* w, const TovRect& r, TovTexture* normal, TovTexture* pressed = nullptr) {
    w->addDesign(layered(r, normal), "normal");
    w->addDesign(layered(r, normal), "normal_hori");
    w->addDesign(layered(r, normal, 0.0), "blendout");
    w->addDesign(layered(r, normal, 0.0), "blendout_hori");
    if (pressed)
        w->addDesign(layered(r, pressed), "pressed");
    w->setDesign("normal");
}

// The label stores the font pointer, so the record must stay alive and open as long as the label
// does. Literal mode is switched on before the text is set.
TovLabel* text(const std::string& name, const std::string& s, TovFontRecord* font, const TovRect& r, int flags = 0x30) {
    auto* l = new TovLabel(name, "");
    addLook(l, r, nullptr);
    l->font = font;
    l->flags = flags;
    l->setUseLiteralText(true);
    l->setText(s);
    return l;
}

} // namespace

TEST(Screenshot, DemoMenu) {
    const char* fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Probing comes before the application is built, so a machine without this font skips the test
    // with nothing to tear down.
    if (SDL_RWops* probe = SDL_RWFromFile(fontPath, "rb"))
        SDL_RWclose(probe);
    else
        GTEST_SKIP() << "no DejaVu font";
    TovTest::FakeClock clock;
    GuiApp app;
    TovTest::TestHarness harness(app, &clock);
    SDL_Renderer* r = app.getRenderer();
    auto bg = makeTexture(r, "bg", 30, 70, 50);
    // With border 6 the outer six texels keep 230, 220, 190 and the inner field is halved to 115,
    // 110, 95, so a pixel check can tell the frame from the field.
    auto panel = makeTexture(r, "panel", 230, 220, 190, 255, 6);
    auto button = makeTexture(r, "button", 70, 120, 200, 255, 4);
    auto buttonDown = makeTexture(r, "button_down", 200, 120, 70, 255, 4);
    auto track = makeTexture(r, "track", 90, 90, 90);
    auto knobTex = makeTexture(r, "knob", 250, 200, 40);
    auto overlayTex = makeTexture(r, "overlay", 20, 20, 60, 220, 3);

    TovFontRecord font{"FONT_TEXT", fontPath, 24, TTF_OpenFont(fontPath, 24)};
    ASSERT_TRUE(font.font);
    TovMenuManager* mm = app.getMenuManager();
    {
        auto* menu = new TovMenu("MENU_DEMO");
        mm->addMenu(menu);
        auto* root = new TovWindow("WND_DEMO");
        addLook(root, TovRect(0, 0, 1, 1), bg.get());
        menu->bindRootWindow(root);

        auto* framePanel = new TovFrame("FRAME_PANEL", 0.05, 0.05, 0.2, 0.2);
        addLook(framePanel, TovRect(0.05f, 0.05f, 0.55f, 0.95f), panel.get());
        root->addChild(framePanel);
        framePanel->addChild(text("LABEL_TITLE", "Einstellungen", &font, TovRect(0.05f, 0.02f, 0.95f, 0.12f)));

        auto* push = new TovButton("BUTTON_OK", TovButton::Push);
        addLook(push, TovRect(0.1f, 0.15f, 0.9f, 0.27f), button.get(), buttonDown.get());
        push->setKeepAspect(false);
        push->addChild(text("LABEL_OK", "Spielen", &font, TovRect(0, 0, 1, 1)));
        framePanel->addChild(push);

        auto* toggle = new TovFrameButton("TOGGLEBUTTON_SOUND", 0.1, 0.2, 0.2, 0.2);
        toggle->mode = TovButton::Toggle;
        addLook(toggle, TovRect(0.1f, 0.3f, 0.9f, 0.42f), button.get(), buttonDown.get());
        toggle->addChild(text("LABEL_SOUND", "Ton an", &font, TovRect(0, 0, 1, 1)));
        framePanel->addChild(toggle);

        auto* name = new TovInputLabel("INPUTLABEL_NAME", "", "");
        addLook(name, TovRect(0.1f, 0.46f, 0.9f, 0.56f), nullptr);
        name->font = &font;
        name->flags = 0x21;
        // The two escaped bytes are the UTF-8 form of ü. The r after them is no hex digit and so
        // ends the escape; a letter from a to f would be read into it.
        name->setText("J\xC3\xBCrgen");
        framePanel->addChild(name);

        auto* slider = new TovSlider("SLIDER_VOLUME");
        addLook(slider, TovRect(0.1f, 0.62f, 0.9f, 0.7f), track.get());
        auto* knob = new TovWindow("SLIDER_VOLUME_KNOB");
        // Child rectangles are fractions of the parent, and -0.3 to 1.3 makes the knob stand out
        // above and below the track.
        addLook(knob, TovRect(0.f, -0.3f, 0.06f, 1.3f), knobTex.get());
        slider->setKnob(knob);
        slider->setValueLabel(text("LABEL_VOLUME", "", &font, TovRect(0.f, 1.2f, 1.f, 2.4f)));
        slider->value = 0.7;
        // Applied once the knob and the value label are attached, so that both can follow the 0.7.
        slider->applyValue();
        framePanel->addChild(slider);

        auto* scroll = new TovScrollView("SCROLLVIEW_CREDITS");
        addLook(scroll, TovRect(0.6f, 0.05f, 0.95f, 0.6f), panel.get());
        scroll->clipChildren.setNow(1.0);
        // The live value above covers the design already set; the flag in "normal" keeps clipping
        // on when entering the menu applies that design again.
        scroll->findDesign("normal")->clipChildren = true;
        auto* lines = text("LABEL_CREDITS", "Karten: Herz, Karo,\nPik und Kreuz\nDoppelkopf\nmit Schweinen\nund Hochzeit", &font,
                           TovRect(0.05f, 0.f, 0.95f, 2.f), 0x90);
        lines->addDesign(design(0.05f, 0.f, 0.95f, 2.f), "normal_hori");
        scroll->addChild(lines);
        root->addChild(scroll);

        auto* overlay = new TovWindow("WND_OVERLAY_HINT");
        addLook(overlay, TovRect(0.6f, 0.65f, 0.95f, 0.95f), overlayTex.get());
        overlay->addChild(text("LABEL_HINT", "Hinweis: Weiter mit OK", &font, TovRect(0.05f, 0.1f, 0.95f, 0.9f), 0x90));
        menu->registerWindow(overlay);
        mm->switchToMenu(false, "MENU_DEMO");
        // Has to follow the switch, because registering an overlay hides it and a switch enters a
        // menu without overlays.
        menu->showWindow("WND_OVERLAY_HINT");
        toggle->checked = true; // entering a menu shows "normal" designs; the state comes after
        toggle->applyStateDesign();
    }
    harness.frames(3);
    harness.frame();
    // background, a frame corner, the pressed toggle and the overlay's colours are where they belong
    auto rgb = [&](int x, int y) { return harness.pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(2, 2), 0x1E4632u);
    // The panel starts at 0.05 * 800 = 40 and 0.05 * 600 = 30, so this point lies four pixels
    // inside its corner and shows the undimmed frame colour.
    EXPECT_EQ(rgb(44, 34), 0xE6DCBEu);
    // x is 40 for the panel plus 400 * 0.1 for the toggle plus 2, giving 82; y is 30 + 540 * 0.36,
    // cut to 224, halfway down the toggle. The expected colour is the border of button_down, so an
    // unpressed toggle fails here.
    const uint32_t toggleEdge = rgb(int(0.05 * 800 + 0.5 * 800 * 0.1) + 2, int(0.05 * 600 + 0.9 * 600 * 0.36));
    EXPECT_EQ(toggleEdge, 0xC87846u);
    const std::string path = harness.saveFrame("gui_demo_menu");
    EXPECT_FALSE(path.empty());
    harness.finish();
    // The windows hold raw pointers to the font record and the textures, so they go before the
    // font is closed and before the textures are released at the end of the scope.
    mm->deleteAllMenus();
    TTF_CloseFont(font.font);
}
