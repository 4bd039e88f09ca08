// The help screen: a panel with a scrolling page of headings, texts and pictures,
// the tour switch and the tour reset. The page is laid out once, from the measured
// height of each text.

#include "help/HilfeUndTutorials.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "app/TutorialManager.h"
#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovTextTexture.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "menu/DoppelkopfBau.h"
#include "menu/HilfeMenu.h"

#include <algorithm>

using namespace TovEngine;

namespace help {

namespace {

constexpr double kSeiteP = 8.3; // page height in viewport heights, portrait
// The same measure for landscape. Both page heights go to the frame through buildHelpMenu and to
// the block layout through masse(), so the two work from one page size.
constexpr double kSeiteL = 14.0;
// Stands in the last row of hilfeInhalt(), in the column where the other rows hold 0, 1 or 3.
constexpr double kNachLetztem = menu::kHilfeNachLetztem;

// Takes doubles so the rectangles below can be written without float suffixes; the order is left,
// top, right, bottom.
TovRect r4(double l, double t, double r, double b) { return TovRect(float(l), float(t), float(r), float(b)); }

// Used both when the blocks are first stacked and when they are laid out again after a language
// change; different measures in the two places would make the page shift between them. Fields not
// set here keep their defaults.
menu::HilfeMasse masse() {
    menu::HilfeMasse m;
    m.seiteP = kSeiteP;
    m.seiteL = kSeiteL;
    return m;
}

// The pictures drawn per language (the others show no word): the screens, the
// table, the trumps, the button bar and the jack of the special points.
constexpr int kBilderProSprache[] = {0, 1, 2, 3, 5};

// Picture 3 sits in window 7, the cards pictures 4 to 7 in windows 3 to 6.
int fensterFuerBild(int bild) { return bild < 3 ? bild : bild == 3 ? 7 : bild - 1; }

// Compares the whole key without a language suffix: IMAGE_HELP_5 gives true, IMAGE_HELP_4 and
// IMAGE_HELP_5_ENG give false. Ask before appending the suffix.
bool proSprache(const std::string& inhalt) {
    for (int i : kBilderProSprache)
        if (inhalt == "IMAGE_HELP_" + std::to_string(i))
            return true;
    return false;
}

} // namespace

// The page's content in reading order, built on the first call and then shared by reference.
// buildHelpMenu creates the windows from it and layOutHelpPage goes through the same list again,
// so window names must stay unique and the same between the two. The picture windows must also
// agree with fensterFuerBild: IMAGE_HELP_3 sits in WND_HELP_IMAGE7, and IMAGE_HELP_5 in
// WND_HELP_IMAGE4. Text rows carry zeros at the end because their heights come from measuring.
const std::vector<HilfeBlock>& hilfeInhalt() {
    using B = HilfeBlock;
    static const std::vector<HilfeBlock> v = {
        {B::Ueberschrift, "LABEL_HELP", "TEXT_HELP_HEADLINE0", 0, 1, 0, 0},
        {B::Text, "LABEL_HELP0", "TEXT_HELP0", 1, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP1", "TEXT_HELP_HEADLINE1", 1, 1, 0, 0},
        {B::Bild, "WND_HELP_IMAGE0", "IMAGE_HELP_0", 1, 0, 0.5, 1.0},
        {B::Text, "LABEL_HELP2", "TEXT_HELP14", 0, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP3", "TEXT_HELP_HEADLINE2", 1, 1, 0, 0},
        {B::Bild, "WND_HELP_IMAGE1", "IMAGE_HELP_1", 1, 0, 0.5, 1.0},
        {B::Text, "LABEL_HELP4", "TEXT_HELP1", 0, 0, 0, 0},
        {B::Text, "LABEL_HELP5", "TEXT_HELP2", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP6", "TEXT_HELP3", 1, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP7", "TEXT_HELP_HEADLINE3", 1, 1, 0, 0},
        {B::Bild, "WND_HELP_IMAGE2", "IMAGE_HELP_2", 1, 0, 0.3, 0.6},
        {B::Text, "LABEL_HELP8", "TEXT_HELP4", 0, 0, 0, 0},
        {B::Text, "LABEL_HELP8_1", "TEXT_HELP4_1", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP8_2", "TEXT_HELP4_2", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP9", "TEXT_HELP5", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP10", "TEXT_HELP6", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP10_1", "TEXT_HELP6_1", 1, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP11", "TEXT_HELP_HEADLINE4", 1, 1, 0, 0},
        {B::Bild, "WND_HELP_IMAGE7", "IMAGE_HELP_3", 1, 0, 0.3, 0.6},
        {B::Text, "LABEL_HELP12", "TEXT_HELP7", 0, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP13", "TEXT_HELP_HEADLINE5", 1, 1, 0, 0},
        {B::Text, "LABEL_HELP14", "TEXT_HELP8", 1, 0, 0, 0},
        {B::Bild, "WND_HELP_IMAGE3", "IMAGE_HELP_4", 3, 0, 0.15, 0.3},
        {B::Text, "LABEL_HELP15", "TEXT_HELP9", 0, 0, 0, 0},
        {B::Bild, "WND_HELP_IMAGE4", "IMAGE_HELP_5", 3, 0, 0.15, 0.3},
        {B::Text, "LABEL_HELP16", "TEXT_HELP10", 0, 0, 0, 0},
        {B::Bild, "WND_HELP_IMAGE5", "IMAGE_HELP_6", 3, 0, 0.15, 0.3},
        {B::Text, "LABEL_HELP17", "TEXT_HELP11", 0, 0, 0, 0},
        {B::Bild, "WND_HELP_IMAGE6", "IMAGE_HELP_7", 3, 0, 0.15, 0.3},
        {B::Text, "LABEL_HELP18", "TEXT_HELP12", 0, 0, 0, 0},
        {B::Text, "LABEL_HELP19", "TEXT_HELP13", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP20", "TEXT_HELP15", kNachLetztem, 0, 0, 0},
    };
    return v;
}

// Builds the frame first, then the controls on the fixed panel, then the blocks on the scrolling
// page. Without a menu manager or a frame it returns before any member is changed.
void HilfeUndTutorials::buildHelpMenu() {
    TovMenuManager* menus = app.getMenuManager();
    if (!menus)
        return;
    menu::DoppelkopfBau bau(app);
    menu::HilfeRahmenWerte werte;
    werte.seiteP = kSeiteP;
    werte.seiteL = kSeiteL;
    const menu::HilfeRahmen rahmen = menu::buildHelpFrame(bau, *menus, werte);
    if (!rahmen.menu)
        return;
    // These must be set before the blocks are stacked: createHelpTextLabel reads helpRoot and
    // helpPage and, if either is null, makes no label and reports height 0.
    app.menuHelp = rahmen.menu;
    helpRoot = rahmen.root;
    helpPage = rahmen.page;
    TovWindow* panel = rahmen.panel;
    TovWindow* page = rahmen.page;

    // Gives a button four designs, normal and pressed for each orientation. The pressed look fills
    // the same layer, "normal", with another texture, so position and size do not change on a
    // press.
    auto einfach = [&](TovWindow* w, const char* tex, const char* texPressed, TovRect n, TovRect h) {
        for (bool hori : {false, true}) {
            TovWindowDesign d;
            d.rect = hori ? h : n;
            app.setLayer(d, "normal", tex);
            w->addDesign(d, hori ? "normal_hori" : "normal");
            app.setLayer(d, "normal", texPressed);
            w->addDesign(d, hori ? "pressed_hori" : "pressed");
        }
        w->setDesign("normal");
    };
    // Portrait and landscape places as fractions, not pixels. The caption below takes its top and
    // bottom from them.
    const TovRect toggleN = r4(0.609375, 0.0146, 0.8307, 0.0635), toggleH = r4(0.7363, 0.0065, 0.8730, 0.0846);
    auto* toggle = new TovButton("TOGGLEBUTTON_HELP_TUTORIAL_ENABLE", TovButton::Toggle);
    einfach(toggle, "RADIOBUTTON_OPTIONS", "RADIOBUTTON_OPTIONS_P", toggleN, toggleH);
    toggle->setContentAlignment(2, 1);
    panel->addChild(toggle);
    app.connectButton(toggle);

    // The caption ends where the check box (at the toggle's right end) begins and reaches
    // left beyond the toggle, so the word keeps its size; it stands next to the box.
    const TovRect captionN(0.40f, toggleN.top, 0.76f, toggleN.bottom);
    // Top and bottom follow the toggle, but the left and right edges are fixed numbers: if the
    // toggle moves sideways, 0.76 and 0.81 must be moved by hand.
    const TovRect captionH(0.4f, toggleH.top, 0.81f, toggleH.bottom);
    TovLabel* caption = app.createTextLabel(captionN, captionH, 5, TovColor(1, 1, 1), "LABEL_TUTORIAL_WND_CENTER_ENABLE",
                                            "TEXT_TUTORIALS");
    caption->font = app.getFontManager() ? app.getFontManager()->findFont("FONT_TEXT2_SMALL_DESIGN0") : nullptr;
    caption->flags = TEXT_ALIGN_RIGHT | TEXT_CENTER_V;
    caption->shrinkOnly = true;
    panel->addChild(caption);

    auto* reset = new TovButton("BUTTON_HELP_TUTORIAL_RESET", TovButton::Push);
    einfach(reset, "BUTTON_TUTORIAL_RESET", "BUTTON_TUTORIAL_RESET_A", r4(0.8698, 0.0146, 0.9609, 0.0635),
            r4(0.9023, 0.0065, 0.9707, 0.0846));
    panel->addChild(reset);
    app.connectButton(reset);

    // Language suffixes: the shown picture and the other language's.
    const bool englisch = app.getLocalization() && app.getLocalization()->getLanguage() == 1;
    // For language 1 the pair is "_ENG" and "", for every other language "" and "_ENG".
    const std::string eigen = englisch ? "_ENG" : "", anders = englisch ? "" : "_ENG";

    auto bild = [&](const HilfeBlock& b, const TovRect& hochkant, const TovRect& quer) {
        auto* fenster = new TovWindow(b.fenster);
        fenster->setKeepAspect(true);
        // Right under its heading: centred in a block taller than itself, a wide picture
        // stood far below it.
        fenster->setContentAlignment(1, 0);
        // A picture with words gets two layers, in German IMAGE_HELP_0 as "normal" and
        // IMAGE_HELP_0_ENG as "normal2"; showHelpImagePage later removes the second. A picture
        // without words has one texture and takes no suffix.
        const bool jeSprache = proSprache(b.inhalt);
        for (bool hori : {false, true}) {
            TovWindowDesign d;
            d.rect = hori ? quer : hochkant;
            app.setLayer(d, "normal", b.inhalt + (jeSprache ? eigen : ""));
            if (jeSprache)
                app.setLayer(d, "normal2", b.inhalt + anders);
            fenster->addDesign(d, hori ? "normal_hori" : "normal");
        }
        fenster->setDesign("normal");
        page->addChild(fenster);
    };
    // hP and hL are results: the label's measured portrait and landscape heights go back through
    // them to the stacking.
    auto text = [&](const HilfeBlock& b, const TovRect& hochkant, const TovRect& quer, double& hP, double& hL) {
        createHelpTextLabel(hochkant, quer, hP, hL, 0, b.fenster, b.inhalt);
    };
    menu::stackHelpBlocks(hilfeInhalt(), masse(), bild, text);
}

// Lays out the existing blocks again for the current language, without creating windows. On an
// early return helpMeasuredLanguage keeps its old value, so the next showHelpImagePage tries
// again.
void HilfeUndTutorials::layOutHelpPage() {
    TovRenderContext* live = app.getRenderContext();
    TovLocalization* loc = app.getLocalization();
    if (!helpRoot || !helpPage || !live || !loc)
        return;
    // The menu manager's orientation comes first; the render context's is used when there is no
    // manager.
    const bool landscapeNow = app.getMenuManager() ? app.getMenuManager()->isLandscape() : live->landscape;
    helpMeasuredLanguage = loc->getLanguage();
    menu::layOutHelpPage(*helpRoot, *helpPage, hilfeInhalt(), masse(), *live, *loc, {helpMeasuredLanguage},
                         landscapeNow);
}

void HilfeUndTutorials::createHelpTextLabel(const TovRect& rectPortrait, const TovRect& rectLandscape,
                                            double& heightPortraitOut, double& heightLandscapeOut, int drawPass,
                                            const std::string& name, const std::string& textKey) {
    // Zeroed first, so each early return below leaves a defined height.
    heightPortraitOut = heightLandscapeOut = 0.0;
    if (!helpPage || !helpRoot)
        return;
    auto* label = new TovLabel(name, textKey);
    label->setKeepAspect(false);
    {
        // Both orientations share the draw pass; between the two addDesign calls just the
        // rectangle changes.
        TovWindowDesign d;
        d.drawPass = drawPass;
        d.rect = rectPortrait;
        label->addDesign(d, "normal");
        d.rect = rectLandscape;
        label->addDesign(d, "normal_hori");
    }
    label->setDesign("normal");
    label->font = app.getFontManager() ? app.getFontManager()->findFont("FONT_TEXT2_SMALL_DESIGN0") : nullptr;
    label->flags = 0x83;
    label->fitToRect = false;
    helpPage->addChild(label);

    // The label is already on the page here; without a context or localization it stays there with
    // height 0, and helpMeasuredLanguage is not updated.
    TovRenderContext* live = app.getRenderContext();
    TovLocalization* loc = app.getLocalization();
    if (!live || !loc)
        return;
    const bool landscapeNow = app.getMenuManager() ? app.getMenuManager()->isLandscape() : live->landscape;
    // Heights are those of the shown language's texts: the English ones run longer, and
    // blocks measured on the German ones cut them.
    helpMeasuredLanguage = loc->getLanguage();
    menu::measureHelpText(*label, *helpRoot, *live, *loc, {helpMeasuredLanguage}, landscapeNow, heightPortraitOut,
                          heightLandscapeOut);
}

// Brings the built page up to date with the current language and tour switch. Texts are laid out
// again just when the language differs from the measured one, while the pictures and the toggle
// are refreshed on each call.
void HilfeUndTutorials::showHelpImagePage() {
    TovMenuManager* menus = app.getMenuManager();
    if (!menus)
        return;
    if (app.getLocalization() && app.getLocalization()->getLanguage() != helpMeasuredLanguage)
        layOutHelpPage();
    const std::string suffix = app.getLocalization() && app.getLocalization()->getLanguage() == 1 ? "_ENG" : "";
    for (int i : kBilderProSprache) {
        // Picture and window numbers differ: pictures 0, 1, 2, 3 and 5 are found in windows 0, 1,
        // 2, 7 and 4.
        TovWindow* w = menus->findWindow("WND_HELP_IMAGE" + std::to_string(fensterFuerBild(i)));
        if (!w)
            continue;
        std::vector<TovWindowDesign*> designs;
        w->collectDesigns(designs);
        // Every collected design is edited, not just the shown one, so turning the screen does not
        // bring back the other language's picture.
        for (TovWindowDesign* d : designs) {
            d->layers.erase("normal");
            app.setLayer(*d, "normal", "IMAGE_HELP_" + std::to_string(i) + suffix);
            // Drops the other language's layer that buildHelpMenu added; "normal" now holds the
            // right one.
            d->layers.erase("normal2");
        }
        // Changes to the design of the same name, now that its layers are new, blending if the
        // menus are animated.
        w->changeDesign(app.animateMenus(), w->getDesignName());
    }
    // The cast also gives null when the window is missing, and the block is then skipped.
    if (auto* toggle = dynamic_cast<TovButton*>(menus->findWindow("TOGGLEBUTTON_HELP_TUTORIAL_ENABLE"))) {
        // The switch mirrors the tutorial manager and shows off when there is none. It is set
        // before applyStateDesign, which picks the look from the state.
        toggle->checked = app.tutorialManager && app.tutorialManager->enabled;
        toggle->applyStateDesign();
    }
}

} // namespace help
