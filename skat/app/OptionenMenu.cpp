// The options screen: the shared frame with this program's measures, the four
// scrolling pages (general, graphics, rules, players) and the slots that write
// the controls into the working copy.

#include "app/LurvenkoApplication.h"

#include "gfx/TovFont.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovSlider.h"
#include "gui/TovWindow.h"
#include "model/SkatProfil.h"
#include "options/OptionZeilen.h"
#include "options/OptionenRahmen.h"
#include "options/ZufallsGegner.h"
#include "profile/KartenTexturSet.h"
#include "sound/TovMusicPlayer.h"
#include "sound/TovSoundManager.h"
#include "core/TovLocalization.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace TovEngine;

namespace {

// The values index optionGroups, so that container needs an entry for each of them before the
// pages are built.
enum Gruppe { kDifficulty = 0, kDesign, kCardAlignment, kTrickAlignment, kCardLook, kCardName };

// The position is the tab number. selectOptionsTab uses it for this table, for optionsPages and
// for the tab bar's designs, and each page builder passes the same number as its slot, so a
// reordering has to touch all of them.
const char* const kPageViews[4] = {"SCROLLVIEW_OPTIONS_GENERAL", "SCROLLVIEW_OPTIONS_GFX", "SCROLLVIEW_OPTIONS_RULES",
                                   "SCROLLVIEW_OPTIONS_PLAYERS"};
// Indexed by seat - 1. onOptionsNameInput finds the seat again by comparing a field's name with
// these two.
const char* const kNameInputs[2] = {"INPUTLABEL_OPTIONS_PLAYERS_PLAYER1", "INPUTLABEL_OPTIONS_PLAYERS_PLAYER2"};
constexpr size_t kNameLength = 20;
const TovColor kLightTextD0(0.98, 0.90, 0.70), kLightTextD1(0.96, 0.95, 0.90), kDarkText(0.24, 0.14, 0.06);
// Picture indices run from 0 to 11. Each one needs an "IMAGE_PROFILBILD" texture with its number,
// as the players page makes one design per index.
constexpr int kPictures = 12;
// Cards of the set preview: a seven, an eight, a jack, a ten and an ace (id = kind * 4 + suit).
constexpr int kSampleCards[] = {3, 5, 14, 24, 31};

// Scales only the vertical values; left and right stay fractions of the parent's width. With a
// scale of 0.31 a top of 0.05 becomes 0.0155 of the content's height.
TovRect units(double l, double top, double r, double bottom, double scale) {
    return TovRect(float(l), float(top * scale), float(r), float(bottom * scale));
}

// Registers the same design for both orientations, p upright under the plain name and l lying
// under the name with "_hori". The design is taken by value, so callers can go on changing theirs
// for the next pair.
void twoDesigns(TovWindow* w, TovWindowDesign d, const TovRect& p, const TovRect& l, const std::string& name) {
    d.rect = p;
    w->addDesign(d, name);
    d.rect = l;
    w->addDesign(d, name + "_hori");
}

// A typed name without control characters and surrounding blanks.
std::string cleanName(const std::string& typed) {
    // The cast to unsigned keeps bytes from 0x80 up, such as the parts of a UTF-8 umlaut. Where
    // char is signed they would be negative and be dropped as control characters.
    std::string kept;
    for (char c : typed)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            kept += c;
    // Nothing but blanks gives an empty string, which onOptionsNameInput takes as "keep the stored
    // name".
    const size_t first = kept.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    // For "  Anna  " first is 2 and last is 5, so four characters from position 2 are kept.
    const size_t last = kept.find_last_not_of(" \t");
    return options::namenFeldText(kept.substr(first, last - first + 1), kNameLength);
}

// Reads the number at the end of a card naming button's name: "RADIOBUTTON_OPTIONS_CARDNAME_3"
// gives 3. When the prefix does not match or nothing follows it, the result is false and index
// stays untouched.
bool cardNameIndex(const std::string& name, int& index) {
    static const std::string prefix = "RADIOBUTTON_OPTIONS_CARDNAME_";
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size())
        return false;
    index = std::atoi(name.c_str() + prefix.size());
    return true;
}

} // namespace

// --- building ---

namespace {

// Builds the recurring parts of the pages. Each helper creates a window, hangs it under its
// parent, registers upright and lying designs and picks the one for the current orientation. It
// holds only a reference to the application, so it is made on the stack for the length of one page
// builder.
struct Bauhilfe {
    LurvenkoApplication& app;

    // The name of a design for the orientation the screen has now. Both variants are registered
    // anyway; this only chooses which one is shown first.
    std::string h(const std::string& design) const { return app.isLandscape() ? design + "_hori" : design; }

    // Labels of the pages: the second look's small text font; light text, as both looks'
    // option panels are dark.
    TovLabel* label(TovWindow* parent, const std::string& name, const std::string& key, const TovRect& p,
                    const TovRect& l) const {
        // The label comes with its designs already made, and the loops only recolour those that
        // exist, since findDesign may return null. The colour goes into the stored designs, so it
        // has to be set before setDesign shows one of them.
        TovLabel* label = app.createDesignTextLabel(p, l, 0, name, key);
        for (const char* base : {"normal", "normal_hori"})
            for (const char* suffix : {"", "_DESIGN0", "_DESIGN1"})
                if (TovWindowDesign* d = label->findDesign(std::string(base) + suffix))
                    d->colour = std::string(suffix) == "_DESIGN0" ? kLightTextD0 : kLightTextD1;
        // built in look 1; a look switch moves designs and fonts to look 0
        label->setDesign(h("normal"));
        label->font = app.getFontManager()->findFont("FONT_TEXT2_SMALL_DESIGN1");
        label->flags = 1 | 32;
        // one text size across rows; only a text too long for its row shrinks
        label->shrinkOnly = true;
        parent->addChild(label);
        return label;
    }

    // bottomP/bottomL: the content's height in heights of the view as it was laid out
    // first (0.80 and 0.62 of the panel), which keeps the rows' size now that the view
    // is taller; rowP/rowL: a row's height in parts of the content, one wheel notch.
    TovWindow* page(const std::string& viewName, const std::string& contentName, double bottomP, double bottomL,
                    int slot, double rowP, double rowL) const {
        // Builds the scrolling view and the window inside it and returns the inner one: rows are
        // added to the content, not to the view. The view itself is kept in optionsPages under the
        // slot, where selectOptionsTab shows and hides it.
        auto* view = new TovScrollView(viewName);
        app.optionsPanel->addChild(view);
        app.optionsPages[size_t(slot)] = view;
        TovWindowDesign d;
        d.clipChildren = true;
        // The view reaches down to the panel's inner line, clear of OK, which reaches into
        // the panel's corner: a press there also reached the controls below, and a slider
        // arrow pressed that way never saw its release.
        // The two looks' frames differ there: each look has its page area ("_DESIGN0",
        // "_DESIGN1"); built in look 1.
        const options::RahmenMasse masse = options::RahmenMasse::skat();
        auto* content = new TovWindow(contentName);
        TovWindowDesign c;
        c.clipChildren = true;
        c.clipMouse = true;
        for (const int look : {0, 1}) {
            const TovRect p = masse.seitenFlaeche(false, 0.02f, look), l = masse.seitenFlaeche(true, 0.1f, look);
            // Turns a height given in first-layout views into heights of today's view. For
            // example, with bottomP 1.0 and a page area 0.9 of the panel tall, the content becomes
            // 0.8 / 0.9 = 0.889 views, which is again 0.8 of the panel, so a row keeps its size.
            const double contentP = bottomP * 0.80 / double(p.bottom - p.top);
            const double contentL = bottomL * 0.62 / double(l.bottom - l.top);
            const std::string variant = "_DESIGN" + std::to_string(look);
            // Look 1 is registered twice, under the plain names and under "_DESIGN1", so that the
            // plain names exist as well. Look 0 gets only its "_DESIGN0" names.
            for (const std::string& suffix : look == 1 ? std::vector<std::string>{"", variant} : std::vector<std::string>{variant}) {
                // A hidden page keeps its place but takes no input, otherwise its controls would
                // compete with those of the page shown in the same area.
                TovWindowDesign shown = d, hidden = d;
                hidden.visible = false;
                hidden.inputEnabled = false;
                for (const auto& [name, design] : {std::pair{"normal", shown}, std::pair{"hidden", hidden}}) {
                    TovWindowDesign v = design;
                    v.rect = p;
                    view->addDesign(v, name + suffix);
                    v.rect = l;
                    view->addDesign(v, std::string(name) + "_hori" + suffix);
                }
                // The content is placed relative to the view, so a bottom above 1 is what makes a
                // page scroll.
                c.rect = TovRect(0, 0, 1, float(contentP));
                content->addDesign(c, "normal" + suffix);
                c.rect = TovRect(0, 0, 1, float(contentL));
                content->addDesign(c, "normal_hori" + suffix);
            }
            if (look == 1) {
                // A row is given as a part of the content and the content in views, so their
                // product is the notch in parts of the view. There is one step per orientation,
                // not per look, and it is taken from look 1.
                view->wheelStep = rowP * contentP;
                view->wheelStepHori = rowL * contentL;
            }
        }
        // Only the first page starts visible, so the others wait for selectOptionsTab.
        view->setDesign(h(slot == 0 ? "normal" : "hidden"));
        view->addChild(content);
        content->setDesign(h("normal"));
        return content;
    }

    // Makes one choice of a group. Unlike frame it does not call connectButton: a choice reaches
    // onOptionsRadio through the group's selectionChanged, which the page builder connects once
    // for the whole group.
    TovButton* radio(TovWindow* parent, const std::string& name, int group, const TovRect& p,
                     const TovRect& l) const {
        auto* b = new TovButton(name, TovButton::Radio);
        parent->addChild(b);
        TovWindowDesign n, pr;
        app.setLayer(n, "normal", "RADIOBUTTON_OPTIONS");
        app.setLayer(pr, "normal", "RADIOBUTTON_OPTIONS_P");
        twoDesigns(b, n, p, l, "normal");
        twoDesigns(b, pr, p, l, "pressed");
        b->setContentAlignment(0, 1);
        b->setDesign(h("normal"));
        // The link goes both ways: the group learns the button and the button its group.
        app.optionGroups[size_t(group)]->addButton(b);
        b->setRadioGroup(app.optionGroups[size_t(group)].get());
        return b;
    }

    // Makes a push button from a frame texture. Normal and pressed use the same picture, so a
    // press shows no change here. The click goes through connectButton, which makes the button's
    // name matter.
    TovButton* frame(TovWindow* parent, const std::string& name, const std::string& texture, const TovRect& p,
                     const TovRect& l, bool stretch = false) const {
        auto* b = new TovButton(name, TovButton::Push);
        parent->addChild(b);
        TovWindowDesign d;
        app.setLayer(d, "normal", texture);
        // Lets the texture fill the rectangle in both directions instead of keeping its own
        // proportions; the players' frames are built this way.
        if (stretch) {
            d.overrideKeepAspect = true;
            d.keepAspect = false;
        }
        twoDesigns(b, d, p, l, "normal");
        twoDesigns(b, d, p, l, "pressed");
        b->setDesign(h("normal"));
        app.connectButton(b);
        return b;
    }

    // A plain textured window with no press handling of its own, used as a backing for previews
    // and names.
    TovWindow* picture(TovWindow* parent, const std::string& name, const std::string& texture, const TovRect& p,
                       const TovRect& l) const {
        auto* w = new TovWindow(name);
        parent->addChild(w);
        TovWindowDesign d;
        app.setLayer(d, "normal", texture);
        twoDesigns(w, d, p, l, "normal");
        w->setDesign(h("normal"));
        return w;
    }
};

// Gives the shared options code access to this program's labels, textures, buttons and fonts. The
// callbacks capture the application by reference, so the result must not outlive it; the builders
// here keep it as a local.
options::ZeilenUmgebung sliderEnv(LurvenkoApplication& app) {
    options::ZeilenUmgebung env;
    env.makeLabel = [&app](const TovRect& p, const TovRect& l, const std::string& name) {
        return app.createDesignTextLabel(p, l, 0, name, "");
    };
    env.setLayer = [&app](TovWindowDesign& d, const std::string& layer, const std::string& texture) {
        app.setLayer(d, layer, texture);
    };
    env.connectButton = [&app](TovButton* b) { app.connectButton(b); };
    env.findFont = [&app](const std::string& name) { return app.getFontManager()->findFont(name); };
    env.valueFont = "FONT_TEXT2_SMALL_DESIGN1";
    env.labelPrefix = "LABEL";
    // the value on the heading's line above the plus arrow: the knob passes under any
    // place on the bar, and a long heading reaches the bar's middle
    env.sliderLabel = TovRect(0.95f, -0.75f, 1.3f, -0.05f);
    env.left = 0.25f;
    env.right = 0.75f;
    env.leftHori = 0.2f;
    env.rightHori = 0.8f;
    return env;
}

} // namespace

// Builds the frame first and the pages after it, because page() hangs its view under optionsPanel.
// The page slots are emptied beforehand, so a slot without a page is null, which selectOptionsTab
// checks for.
void LurvenkoApplication::buildOptionsMenu() {
    menuOptions = new TovMenu("MENU_OPTIONS");
    menuManager->addMenu(menuOptions);
    const options::ZeilenUmgebung env = sliderEnv(*this);
    const options::RahmenTeile teile = options::buildOptionenRahmen(env, menuOptions, options::RahmenMasse::skat());
    optionsPanel = teile.panel;
    optionsTabBar = teile.tabBar;
    optionsPages = {};
    buildOptionsGeneralPage();
    buildOptionsGfxPage();
    buildOptionsRulesPage();
    buildOptionsPlayersPage();
}

void LurvenkoApplication::buildOptionsGeneralPage() {
    const Bauhilfe bau{*this};
    // Five rows of 0.2 fill the content. Upright it is as tall as the first-laid-out view, lying
    // it is twice as tall, so lying the page has to scroll.
    TovWindow* content = bau.page(kPageViews[0], "SCROLLABLE_OPTIONS_GENERAL", 1.0, 2.0, 0, 0.2, 0.2);
    const char* const headings[][2] = {{"LABEL_OPTIONS_GENERAL_DIFFICULTY", "TEXT_DIFFICULTY"},
                                       {"LABEL_OPTIONS_GENERAL_ROUNDLIMIT", "TEXT_ROUNDLIMIT"},
                                       {"LABEL_OPTIONS_GENERAL_MUSIC", "TEXT_MUSIC"},
                                       {"LABEL_OPTIONS_GENERAL_SOUND", "TEXT_SOUND"},
                                       {"LABEL_OPTIONS_GENERAL_VIRTUALRESOLUTION", "TEXT_VIRTUAL_RESOLUTION"}};
    for (int row = 0; row < 5; ++row) {
        // A heading takes the top quarter of its row: row 3 starts at 0.6 and its text ends at
        // 0.65, just above the slider at 0.66.
        const TovRect r(0, 0.2f * float(row), 1, 0.2f * float(row) + 0.05f);
        bau.label(content, headings[row][0], headings[row][1], r, r);
    }

    const options::ZeilenUmgebung env = sliderEnv(*this);
    // One slider row: where it starts upright and lying, its range, and the amount for one click.
    struct Zeile {
        const char* name;
        double top, topHori, minimum, maximum, plusMinus;
    };
    // Each slider starts 0.06 below the top of its heading's row, or 0.07 lying: the round limit's
    // row begins at 0.2, its slider at 0.26. The names have to match those in onOptionsSlider and
    // refreshOptionsPages, which know the sliders by nothing else. The resolution starts at 10, so
    // the slider cannot ask for a size of zero.
    static const Zeile kSliders[] = {{"SLIDER_OPTIONS_ROUNDLIMIT", 0.26, 0.27, 1, 36, 1},
                                     {"SLIDER_OPTIONS_MUSIC", 0.46, 0.47, 0, 100, 10},
                                     {"SLIDER_OPTIONS_SOUND", 0.66, 0.67, 0, 100, 10},
                                     {"SLIDER_OPTIONS_VIRTUALRESOLUTION", 0.86, 0.87, 10, 100, 10}};
    for (const Zeile& z : kSliders) {
        TovSlider* slider = options::createSliderRow(env, z.name, {z.top, z.topHori, 1.0, 1.0});
        slider->setRange(z.minimum, z.maximum);
        slider->step = 1;
        slider->applyValue();
        slider->clickIncrement = z.plusMinus;
        slider->repeatRate = 10;
        slider->decimals = 0;
        slider->applyValue();
        content->addChild(slider);
        slider->setDesign(bau.h("normal"));
        // connected last: the clamping above reaches no slot
        connections.emplace_back(slider->changed.connect([this](const TovSlider& s) { onOptionsSlider(s); }));
    }

    // One window around both choices, so that a single design change dims them and shuts off their
    // input together. refreshOptionsPages uses this to lock the difficulty while a match runs.
    auto* wrap = new TovWindow("WND_OPTIONS_DIFFICULTY_WRAP");
    content->addChild(wrap);
    {
        TovWindowDesign d;
        const TovRect p(0, 0.05f, 0.9f, 0.13f), l(0, 0.05f, 0.9f, 0.15f);
        twoDesigns(wrap, d, p, l, "normal");
        // The same design is changed after "normal" was registered. That is possible because
        // twoDesigns works on its own copy.
        d.opacity = 0.5;
        d.inputEnabled = false;
        twoDesigns(wrap, d, p, l, "disabled");
        wrap->setDesign(bau.h("normal"));
    }
    // From here the rectangles are fractions of the wrapper, not of the page: the first choice
    // spans 0 to 0.4 of its width, the second 0.5 to 0.9.
    bau.radio(wrap, "RADIOBUTTON_OPTIONS_DIFFICULTY_NORMAL", kDifficulty, TovRect(0, 0, 0.4f, 1), TovRect(0, 0, 0.4f, 1));
    bau.radio(wrap, "RADIOBUTTON_OPTIONS_DIFFICULTY_HARD", kDifficulty, TovRect(0.5f, 0, 0.9f, 1),
              TovRect(0.5f, 0, 0.9f, 1));
    connections.emplace_back(
        optionGroups[kDifficulty]->selectionChanged.connect([this](const TovButton& b) { onOptionsRadio(b); }));
    // as tall as a heading's row (0.05 of the page): 0.625 of the row upright, half of it lying;
    // a gap after the box also on a 5:4 screen, where the box takes more of the row's width
    bau.label(wrap, "LABEL_OPTIONS_GENERAL_DIFF_NORMAL", "TEXT_DIFFICULTY_NORMAL", TovRect(0.12f, 0.1875f, 0.4f, 0.8125f),
              TovRect(0.115f, 0.25f, 0.4f, 0.75f));
    // As with the first choice, the text starts 0.12 to the right of its button upright and 0.115
    // lying: 0.5 + 0.12 = 0.62.
    bau.label(wrap, "LABEL_OPTIONS_GENERAL_DIFF_HARD", "TEXT_DIFFICULTY_HARD", TovRect(0.62f, 0.1875f, 0.9f, 0.8125f),
              TovRect(0.615f, 0.25f, 0.9f, 0.75f));
}

void LurvenkoApplication::buildOptionsGfxPage() {
    const Bauhilfe bau{*this};
    // lying, the page is 0.42 / t times as tall as first laid out, its rows as large
    const double s = 0.31, t = 0.38;
    // Upright the content is 1 / 0.31 first-laid-out views tall and rect scales by 0.31, so one
    // unit below is one such view. Lying it is 2 / 0.38 views tall and rectL scales by 0.38, so a
    // unit is two views. A heading of 0.05 thus takes 0.05 of the old view upright and 0.1 lying.
    // A change to s or t has to go with the heights passed here.
    TovWindow* content =
        bau.page(kPageViews[1], "SCROLLABLE_OPTIONS_GFX", 1.0 / 0.31, 1.0 / 0.21 * 0.42 / t, 1, 0.17 * s, 0.12 * t);
    // rect places things upright and rectL lying. The two are separate layouts, so blocks may
    // stand in a different order in each.
    auto rect = [&](double l, double top, double r, double bottom) { return units(l, top, r, bottom, s); };
    auto rectL = [&](double l, double top, double r, double bottom) { return units(l, top, r, bottom, t); };
    // One connection serves all buttons of a group, and onOptionsRadio tells them apart by name.
    // It is called once per group, as a second connection would run the slot twice for each
    // choice.
    auto connectGroup = [this](int group) {
        connections.emplace_back(
            optionGroups[size_t(group)]->selectionChanged.connect([this](const TovButton& b) { onOptionsRadio(b); }));
    };

    bau.label(content, "LABEL_OPTIONS_GFX_DESIGN", "TEXT_DESIGN", rect(0, 0, 0.5, 0.05), rectL(0, 0, 0.5, 0.05));
    bau.radio(content, "RADIOBUTTON_OPTIONS_DESIGN_NORMAL", kDesign, rect(0, 0.05, 0.4, 0.13), rectL(0, 0.05, 0.4, 0.15));
    bau.radio(content, "RADIOBUTTON_OPTIONS_DESIGN_NICE", kDesign, rect(0.5, 0.05, 0.9, 0.13),
              rectL(0.5, 0.05, 0.9, 0.15));
    bau.label(content, "LABEL_OPTIONS_GFX_DESIGN_NORMAL", "TEXT_DESIGN_NORMAL", rect(0.12, 0.067, 0.4, 0.115),
              rectL(0.115, 0.083, 0.4, 0.13));
    bau.label(content, "LABEL_OPTIONS_GFX_DESIGN_NICE", "TEXT_DESIGN_NICE", rect(0.62, 0.067, 0.9, 0.115),
              rectL(0.615, 0.083, 0.9, 0.13));
    connectGroup(kDesign);

    // Card set: five sample faces on the panel, the frame over them steps the set.
    bau.label(content, "LABEL_OPTIONS_GFX_CARDSETS", "TEXT_CARDSET", rect(0, 0.225, 0.5, 0.275),
              rectL(0, 0.24, 0.5, 0.29));
    TovWindow* sets = bau.picture(content, "WND_OPTIONS_GFX_CARDSETS_BACK", "PANEL_OPTIONS_NORMALBG",
                                  rect(0.27, 0.29, 0.73, 0.56), rectL(0.1, 0.31, 0.4, 0.63));
    sets->setKeepAspect(true);
    for (size_t i = 0; i < std::size(kSampleCards); ++i) {
        // The cards overlap like a held hand: each is 0.24 wide but starts only 0.15 after the one
        // before. The last one runs from 0.68 to 0.92, which leaves the same margin of 0.08 on
        // both sides.
        const float left = 0.08f + 0.15f * float(i);
        auto* card = new TovWindow("WND_OPTIONS_GFX_CARDSETS_CARD" + std::to_string(i));
        sets->addChild(card);
        TovWindowDesign d;
        twoDesigns(card, d, TovRect(left, 0.12f, left + 0.24f, 0.88f), TovRect(left, 0.12f, left + 0.24f, 0.88f),
                   "normal");
        card->setKeepAspect(true);
        // The face is swapped by refreshOptionsPreviews while the design's name stays the same;
        // without a crossfade the new card replaces the old one at once.
        card->disableCrossfade();
        card->setDesign(bau.h("normal"));
    }
    bau.frame(content, "BUTTON_OPTIONS_GFX_CARDSETS_FRAME", "PANEL_OPTIONS_NORMAL", rect(0.1, 0.28, 0.9, 0.58),
              rectL(0, 0.3, 0.5, 0.67));

    bau.label(content, "LABEL_OPTIONS_GFX_CARDBACK", "TEXT_CARDBACK", rect(0, 0.645, 1, 0.695),
              rectL(0.5, 0.24, 1, 0.29));
    TovWindow* back = bau.picture(content, "WND_OPTIONS_GFX_CARDBACK_BACK", "PANEL_OPTIONS_SMALLBG",
                                  rect(0.3, 0.71, 0.7, 0.98), rectL(0.63, 0.31, 0.87, 0.65));
    back->setKeepAspect(true);
    {
        auto* card = new TovWindow("WND_OPTIONS_GFX_CARDBACK_CARD");
        back->addChild(card);
        TovWindowDesign d;
        // The card gets no picture here. Its layer is filled by refreshOptionsPreviews from the
        // card back that is selected.
        twoDesigns(card, d, TovRect(0.2f, 0.12f, 0.8f, 0.88f), TovRect(0.2f, 0.12f, 0.8f, 0.88f), "normal");
        card->setKeepAspect(true);
        card->disableCrossfade();
        card->setDesign(bau.h("normal"));
    }
    bau.frame(content, "BUTTON_OPTIONS_GFX_CARDBACK_FRAME", "PANEL_OPTIONS_SMALL", rect(0.2, 0.7, 0.8, 1),
              rectL(0.57, 0.3, 0.93, 0.67));

    bau.label(content, "LABEL_OPTIONS_GFX_BACKGROUND", "TEXT_BACKGROUND", rect(0, 1.045, 1, 1.095),
              rectL(0.5, 0.74, 1, 0.79));
    {
        auto* bg = new TovWindow("WND_OPTIONS_GFX_BACKGROUND");
        content->addChild(bg);
        bg->disableCrossfade();
        bg->setKeepAspect(true);
        TovWindowDesign d;
        d.blendMode = 0;
        // The background may not be chosen yet. The window then starts without a picture and gets
        // it from refreshOptionsPreviews, which setBackgroundIndex calls. The lying picture is
        // used in both orientations, as the preview is wide in both.
        if (ingameBackgroundRegionHori)
            d.layers["normal"] = *ingameBackgroundRegionHori;
        twoDesigns(bg, d, rect(0.26, 1.11, 0.73, 1.38), rectL(0.598, 0.81, 0.9, 1.15), "normal");
        bg->setDesign(bau.h("normal"));
    }
    bau.frame(content, "BUTTON_OPTIONS_GFX_BACKGROUND_FRAME", "PANEL_OPTIONS_NORMAL", rect(0.1, 1.1, 0.9, 1.4),
              rectL(0.5, 0.8, 1, 1.17));

    // Two-choice and three-choice rows: heading, buttons, their labels.
    struct Wahl {
        const char* radio;
        const char* label;
        const char* key;
        // p and l place the button upright and lying, lp and ll do the same for its label.
        TovRect p, l, lp, ll;
    };
    // Builds a complete row of choices and connects its group at the end, so a group must be
    // passed to one block only.
    auto block = [&](const char* heading, const char* key, const TovRect& hp, const TovRect& hl, int group,
                     std::initializer_list<Wahl> choices) {
        bau.label(content, heading, key, hp, hl);
        for (const Wahl& w : choices)
            bau.radio(content, w.radio, group, w.p, w.l);
        for (const Wahl& w : choices)
            bau.label(content, w.label, w.key, w.lp, w.ll);
        connectGroup(group);
    };
    // Upright the two choices stand side by side at 1.5. Lying they stand one under the other at
    // 1.292 and 1.412, because this block shares the width with the trick's block to its right.
    block("LABEL_OPTIONS_GFX_CARDALIGNMENT", "TEXT_CARDALIGNMENT", rect(0, 1.45, 0.5, 1.5), rectL(0, 1.24, 0.5, 1.29),
          kCardAlignment,
          {{"RADIOBUTTON_OPTIONS_CARDALIGNMENT_STRAIGHT", "LABEL_OPTIONS_GFX_CARDALIGNMENT_STRAIGHT", "TEXT_STRAIGHT",
            rect(0, 1.5, 0.4, 1.58), rectL(0, 1.292, 0.4, 1.392), rect(0.12, 1.517, 0.4, 1.565),
            rectL(0.115, 1.323, 0.4, 1.37)},
           {"RADIOBUTTON_OPTIONS_CARDALIGNMENT_FAN", "LABEL_OPTIONS_GFX_CARDALIGNMENT_FAN", "TEXT_FAN",
            rect(0.5, 1.5, 0.9, 1.58), rectL(0, 1.412, 0.4, 1.512), rect(0.62, 1.517, 0.9, 1.565),
            rectL(0.115, 1.443, 0.4, 1.49)}});
    block("LABEL_OPTIONS_GFX_TRICKALIGNMENT", "TEXT_TRICKALIGNMENT", rect(0, 1.62, 0.5, 1.67),
          rectL(0.5, 1.24, 1, 1.29), kTrickAlignment,
          {{"RADIOBUTTON_OPTIONS_TRICKALIGNMENT_STRAIGHT", "LABEL_OPTIONS_GFX_TRICKALIGNMENT_STRAIGHT", "TEXT_STRAIGHT",
            rect(0, 1.67, 0.4, 1.75), rectL(0.5, 1.292, 0.9, 1.392), rect(0.12, 1.687, 0.4, 1.735),
            rectL(0.615, 1.323, 0.9, 1.37)},
           {"RADIOBUTTON_OPTIONS_TRICKALIGNMENT_UNORDERED", "LABEL_OPTIONS_GFX_TRICKALIGNMENT_UNORDERED",
            "TEXT_UNORDERED", rect(0.5, 1.67, 0.9, 1.75), rectL(0.5, 1.412, 0.9, 1.512), rect(0.62, 1.687, 0.9, 1.735),
            rectL(0.615, 1.443, 0.9, 1.49)}});
    // Upright this block follows the trick's. Lying it moves up to 0.74 in the left half, beside
    // the background preview, which starts at the same height on the right. A shift of one there
    // has to leave room for the other.
    block("LABEL_OPTIONS_GFX_CARDLOOK", "TEXT_CARDLOOK", rect(0, 1.79, 0.5, 1.84), rectL(0, 0.74, 0.5, 0.79),
          kCardLook,
          {{"RADIOBUTTON_OPTIONS_CARDLOOK_NEW", "LABEL_OPTIONS_GFX_CARDLOOK_NEW", "TEXT_NEW", rect(0, 1.84, 0.4, 1.92),
            rectL(0, 0.792, 0.4, 0.892), rect(0.12, 1.857, 0.4, 1.905), rectL(0.115, 0.823, 0.4, 0.87)},
           {"RADIOBUTTON_OPTIONS_CARDLOOK_MIDDLE", "LABEL_OPTIONS_GFX_CARDLOOK_MIDDLE", "TEXT_USED",
            rect(0, 1.94, 0.4, 2.02), rectL(0, 0.912, 0.4, 1.012), rect(0.12, 1.957, 0.4, 2.005),
            rectL(0.115, 0.943, 0.4, 0.99)},
           {"RADIOBUTTON_OPTIONS_CARDLOOK_OLD", "LABEL_OPTIONS_GFX_CARDLOOK_OLD", "TEXT_WORNOUT",
            rect(0, 2.04, 0.4, 2.12), rectL(0, 1.032, 0.4, 1.132), rect(0.12, 2.057, 0.4, 2.105),
            rectL(0.115, 1.063, 0.4, 1.11)}});

    bau.label(content, "LABEL_OPTIONS_GFX_CARDNAMES", "TEXT_CARDNAMES", rect(0, 2.18, 0.5, 2.23),
              rectL(0, 1.65, 0.5, 1.7));
    std::vector<TovLabel*> names;
    // one under the other also lying: in two columns the longest shrank to a third of the rows' text
    for (int i = 0; i < kCardNamingStyles; ++i) {
        // The distance from one row to the next is 0.1 upright and 0.12 lying. The third choice (i
        // = 2) starts at 2.23 + 0.2 = 2.43 upright and at 1.7 + 0.24 = 1.94 lying.
        const double down = 0.1 * i, row = 0.12 * i;
        const std::string n = std::to_string(i);
        // The number at the end of the name is the stored value itself: cardNameIndex reads it
        // back into KartenBezeichnerIndex, and refreshOptionsPages builds the name from it to
        // select the button.
        bau.radio(content, "RADIOBUTTON_OPTIONS_CARDNAME_" + n, kCardName, rect(0, 2.23 + down, 0.9, 2.31 + down),
                  rectL(0, 1.7 + row, 0.9, 1.8 + row));
        names.push_back(bau.label(content, "LABEL_OPTIONS_GFX_CARDNAME_" + n, "TEXT_CARDNAMES_" + n,
                                  rect(0.12, 2.247 + down, 0.9, 2.295 + down),
                                  rectL(0.115, 1.733 + row, 0.9, 1.78 + row)));
    }
    // the choices side by side at one size: the longest would otherwise shrink alone
    TovLabel::shareTextScale(names);
    connectGroup(kCardName);
    // Last, since it looks up the preview windows by name and skips those that do not exist yet.
    refreshOptionsPreviews();
}

// Builds one row per rule, each a wrapper with a toggle and its text inside. The row number in the
// names is the rule number that setRuleOption and SkatRegelOptionen::getOption work with, so rows
// cannot be reordered by their names alone.
void LurvenkoApplication::buildOptionsRulesPage() {
    const Bauhilfe bau{*this};
    const double k = 0.56, kHori = 0.65;
    // The same scheme as the graphics page: 1 / 0.56 views times a scale of 0.56 makes a unit one
    // first-laid-out view upright, and 0.65 / 0.325 makes it two lying. The last two values are
    // one row of 0.1 in parts of the content, so a wheel notch moves by one rule.
    TovWindow* content = bau.page(kPageViews[2], "SCROLLABLE_OPTIONS_RULES", 1.0 / 0.56, 1.0 / 0.325, 2, 0.1 * 0.56, 0.1 * 0.65);
    // The lines lie in the gaps after rows 6 and 10. Row 6 ends at 0.68 and row 7 starts at 0.7;
    // row 10 ends at 1.08 and row 11 starts at 1.1. They part the Ramsch, Spritzen and Bock rules
    // and have to move if a rule is inserted.
    const double lines[2] = {0.688, 1.088};
    for (int i = 0; i < 2; ++i) {
        auto* line = new TovWindow("FRAME_OPTIONS_RULES_LINE_SEPARATOR" + std::to_string(i));
        content->addChild(line);
        TovWindowDesign d;
        setLayer(d, "normal", "LINE");
        d.opacity = 0.3;
        twoDesigns(line, d, units(0, lines[i], 0.95, lines[i] + 0.004, k),
                   units(0, lines[i], 0.95, lines[i] + 0.004, kHori), "normal");
        line->setDesign(bau.h("normal"));
    }
    for (int i = 0; i < model::SkatRegelOptionen::kAnzahlSchalter; ++i) {
        const std::string name = "TOGGLEBUTTON_OPTIONS_RULE_" + std::to_string(i);
        // rows 5 and 6 are the two answers to row 4
        const double left = (i == 5 || i == 6) ? 0.2 : 0.0;
        // The "_WRAP" name is how openOptions and refreshRamschSkatToggles find the row to dim it
        // as a whole, text included.
        auto* wrap = new TovWindow(name + "_WRAP");
        content->addChild(wrap);
        TovWindowDesign d;
        // A row is 0.08 tall with a gap of 0.02 to the next. Row 4 upright runs from 0.4 * 0.56 =
        // 0.224 to 0.48 * 0.56 = 0.2688 of the content.
        const TovRect p = units(left, 0.1 * i, 0.9, 0.1 * i + 0.08, k), l = units(left, 0.1 * i, 0.9, 0.1 * i + 0.08, kHori);
        twoDesigns(wrap, d, p, l, "normal");
        // "disabled" only dims here and leaves inputEnabled alone, unlike the difficulty's
        // wrapper. Rows 5 and 6 rely on setRuleOption to ignore a press while they are closed.
        d.opacity = 0.5;
        twoDesigns(wrap, d, p, l, "disabled");
        wrap->setDesign(bau.h("normal"));

        auto* toggle = new TovButton(name, TovButton::Toggle);
        wrap->addChild(toggle);
        TovWindowDesign n, pr;
        setLayer(n, "normal", "RADIOBUTTON_OPTIONS");
        setLayer(pr, "normal", "RADIOBUTTON_OPTIONS_P");
        // The toggle covers its whole wrapper, so a press on the rule's text counts as well as one
        // on the box.
        twoDesigns(toggle, n, TovRect(0, 0, 1, 1), TovRect(0, 0, 1, 1), "normal");
        twoDesigns(toggle, pr, TovRect(0, 0, 1, 1), TovRect(0, 0, 1, 1), "pressed");
        toggle->setContentAlignment(0, 1);
        toggle->setDesign(bau.h("normal"));
        connectButton(toggle);
        bau.label(wrap, "LABEL_OPTIONS_RULES_RULE_" + std::to_string(i), "TEXT_RULE_" + std::to_string(i),
                  TovRect(0.2f, 0, 1, 1), TovRect(0.1f, 0.2f, 1, 0.8f));
    }
}

void LurvenkoApplication::buildOptionsPlayersPage() {
    const Bauhilfe bau{*this};
    const double s = 0.62, t = 0.42;
    // Here one unit is one first-laid-out view in both orientations, as 1 / 0.62 and 1 / 0.42
    // cancel the scales s and t. That is why heights which are 0.05 upright are 0.1 lying on this
    // page. The wheel step is given directly as 0.12 of the content.
    TovWindow* content = bau.page(kPageViews[3], "SCROLLABLE_OPTIONS_PLAYERS", 1.0 / 0.62, 1.0 / 0.42, 3, 0.12, 0.12);
    auto rect = [&](double l, double top, double r, double bottom) { return units(l, top, r, bottom, s); };
    auto rectL = [&](double l, double top, double r, double bottom) { return units(l, top, r, bottom, t); };

    bau.label(content, "LABEL_OPTIONS_PLAYERS", "TEXT_OPPONENTS", rect(0, 0, 0.5, 0.05), rectL(0, 0, 0.5, 0.1));
    auto* random = new TovFrameButton("FRAMEBUTTON_OPTIONS_PLAYERS_RANDOM", TovButton::Push, 0.12, 0.3, 0.3, 0.3);
    content->addChild(random);
    {
        TovWindowDesign n, pr;
        setLayer(n, "normal", "BUTTON_INGAME_FRAME");
        setLayer(pr, "normal", "BUTTON_INGAME_FRAME_P");
        twoDesigns(random, n, rect(0.6, 0.04, 0.9, 0.12), rectL(0.7, 0.06, 0.9, 0.26), "normal");
        twoDesigns(random, pr, rect(0.6, 0.04, 0.9, 0.12), rectL(0.7, 0.06, 0.9, 0.26), "pressed");
        random->setDesign(bau.h("normal"));
        connectButton(random);
        TovLabel* caption = bau.label(random, "LABEL_OPTIONS_PLAYERS_RANDOM_PLAYER", "TEXT_RANDOM",
                                      TovRect(0.2f, 0.22f, 0.8f, 0.78f), TovRect(0.2f, 0.25f, 0.8f, 0.75f));
        caption->flags = 16 | 32;
        // dark text: the button's face is light in both looks
        for (const char* base : {"normal", "normal_hori"})
            for (const char* suffix : {"", "_DESIGN0", "_DESIGN1"})
                if (TovWindowDesign* d = caption->findDesign(std::string(base) + suffix))
                    d->colour = kDarkText;
        // The label was already showing a design when the colours changed. Setting the design
        // again brings the new colour to the shown text.
        caption->setDesign(bau.h("normal"));
    }
    // Who sits where, above each picture: as tall as the heading's row, so a title is set at
    // the rows' text size (lying, in the room between the random button and the pictures).
    const TovRect titles[2][2] = {{rect(0.2, 0.128, 0.8, 0.178), rectL(0.07, 0.26, 0.43, 0.36)},
                                  {rect(0.2, 0.645, 0.8, 0.695), rectL(0.57, 0.26, 0.93, 0.36)}};
    // Seats count from 1, as in the window names and the profile's arrays, while the local tables
    // count from 0.
    for (int seat = 1; seat <= 2; ++seat) {
        TovLabel* title = bau.label(content, "LABEL_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat) + "_TITLE",
                                    "TEXT_PLAYER" + std::to_string(seat), titles[seat - 1][0], titles[seat - 1][1]);
        title->flags = 16 | 32;
    }

    struct Platz {
        // The places of one opponent's picture, the frame around it and the name field, each
        // upright and then lying.
        TovRect panel, panelL, frame, frameL, name, nameL;
    };
    // lying, the headings and the pictures fit the smaller view of the first look together
    const Platz plaetze[2] = {
        {rect(0.29, 0.19, 0.71, 0.46), rectL(0.12, 0.375, 0.38, 0.875), rect(0.2, 0.18, 0.8, 0.48),
         rectL(0.07, 0.36, 0.43, 0.96), rect(0.15, 0.51, 0.85, 0.61), rectL(0.05, 1.0, 0.45, 1.24)},
        {rect(0.29, 0.7, 0.71, 0.98), rectL(0.62, 0.375, 0.88, 0.875), rect(0.2, 0.7, 0.8, 1.0),
         rectL(0.57, 0.36, 0.93, 0.96), rect(0.15, 1.03, 0.85, 1.13), rectL(0.55, 1.0, 0.95, 1.24)}};
    // Takes the same amount off all four sides, so it has to stay below half the field's height.
    // Upright the name field is 0.1 * 0.62 = 0.062 tall, and taking 0.0176 from top and bottom
    // leaves 0.0268 for the text.
    auto inset = [](const TovRect& r, float by) { return TovRect(r.left + by, r.top + by, r.right - by, r.bottom - by); };
    for (int seat = 1; seat <= 2; ++seat) {
        const Platz& p = plaetze[seat - 1];
        const std::string stem = "WND_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat);
        TovWindow* panel = bau.picture(content, stem + "_BACK", "PANEL_OPTIONS_NORMALBG", p.panel, p.panelL);
        auto* image = new TovWindow(stem + "_IMAGE");
        panel->addChild(image);
        // Each picture is a design of its own, named after its texture, so changing the picture
        // means changing the design. These designs have no "_hori" variant; the one name serves
        // both orientations.
        for (int k = 0; k < kPictures; ++k) {
            TovWindowDesign d;
            setLayer(d, "normal", "IMAGE_PROFILBILD" + std::to_string(k));
            image->addDesign(d, "IMAGE_PROFILBILD" + std::to_string(k));
        }
        // Off for the plain changes with setDesign on loading and drawing opponents;
        // stepOpponentPicture asks for a blend itself.
        image->disableCrossfade();
        image->setDesign("IMAGE_PROFILBILD0");
        bau.frame(content, "BUTTON_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat) + "_FRAME", "PANEL_OPTIONS_NORMAL",
                  p.frame, p.frameL, true);
        bau.picture(content, stem + "_NAME", "PANEL_OPTIONS_PLAYERNAME", p.name, p.nameL);
        TovInputLabel* input = createInputLabel(inset(p.name, 0.0176f), inset(p.nameL, 0.033f),
                                                kNameInputs[seat - 1], "TEXT_PLAYER" + std::to_string(seat),
                                                "TEXT_WAITFORINPUT");
        // the engine keeps maxLength - 1 characters
        input->maxLength = int32_t(kNameLength) + 1;
        input->font = getFontManager()->findFont("FONT_TEXT2_NORMAL_DESIGN1");
        // A name is taken over when its field loses the focus, not with each key, so half-typed
        // names do not reach the working copy.
        connections.emplace_back(input->focusLost.connect([this](TovInputLabel& l) { onOptionsNameInput(l); }));
        content->addChild(input);
        input->setDesign(bau.h("normal"));
    }
}

// --- showing ---

void LurvenkoApplication::openOptionsFromGame() {
    if (!menuOptions)
        return;
    // The copy is made and the pages are filled before the switch, so the screen does not come up
    // with old values.
    openOptions();
    switchToMenu("MENU_OPTIONS");
    // only a switch that is under way holds the match
    optionsFromGame = menuManager->getNextMenu() == menuOptions;
}

// Shows one page and hides the rest. The tab is 0 to 3 in the order of kPageViews, and any other
// number is ignored, as is a call before the menu is built.
void LurvenkoApplication::selectOptionsTab(int tab) {
    if (!optionsTabBar || !optionsPanel || tab < 0 || tab > 3)
        return;
    // During a match opened from the table, the rules and the players cannot be entered. A hint
    // appears instead, and returning here leaves the current page and tab untouched.
    if (matchRunning() && optionsFromGame && (tab == 2 || tab == 3)) {
        showHint(tab == 3 ? "TEXT_NOACCESS_WARNING1" : "TEXT_NOACCESS_WARNING2", menuOptions, true);
        return;
    }
    const std::string suffix = landscape ? "_hori" : "";
    // All pages are hidden before the chosen one is shown, so that two are not visible and taking
    // input at the same time.
    for (TovWindow* page : optionsPages)
        if (page)
            page->setDesign("hidden" + suffix);
    // The players page opens with neither name field holding the input focus.
    if (tab == 3)
        for (const char* name : kNameInputs)
            if (auto* input = dynamic_cast<TovInputLabel*>(menuManager->findWindow(name)))
                menuManager->releaseInputFocus(input);
    if (TovWindow* page = optionsPages[size_t(tab)])
        page->setDesign("normal" + suffix);
    optionsTabBar->setDesign(std::string(options::kTabDesigns[size_t(tab)]) + suffix);
    // Comes after the page has its visible design, because the limits of scrolling depend on the
    // size the view has now.
    if (auto* view = dynamic_cast<TovScrollView*>(menuManager->findWindow(kPageViews[tab])))
        view->clampContent();
}

// Loads every page from the working copy. The controls' slots run along the way and write back, so
// after this the copy holds values the controls can show. That can make it differ from the profile
// without any action by the player.
void LurvenkoApplication::refreshOptionsPages() {
    if (!editedProfile || !menuOptions)
        return;
    profile::SkatProfilDaten& p = *editedProfile;
    const std::string suffix = landscape ? "_hori" : "";
    const bool locked = matchRunning();

    // A slider whose value changes writes it back, so stored values outside the range come back clamped.
    const std::pair<const char*, double> sliders[] = {
        {"SLIDER_OPTIONS_MUSIC", p.soundOptionen.musikVolume},
        {"SLIDER_OPTIONS_SOUND", p.soundOptionen.soundVolume},
        {"SLIDER_OPTIONS_ROUNDLIMIT", p.regelOptionen.MaxRunden},
        {"SLIDER_OPTIONS_VIRTUALRESOLUTION", p.allgemeineOptionen.virtualResolutionPercent}};
    for (const auto& [name, value] : sliders)
        if (auto* slider = dynamic_cast<TovSlider*>(menuManager->findWindow(name))) {
            // A value that is not finite falls back to the slider's minimum. A stored round limit
            // of 50 is cut to 36, and the direct call to the slot writes that back even when
            // applyValue reports no change.
            slider->value = std::isfinite(value) ? value : slider->minimum;
            slider->applyValue();
            onOptionsSlider(*slider);
        }
    // Round limit and difficulty cannot change while a match runs, so both take their "disabled"
    // design then.
    if (auto* slider = menuManager->findWindow("SLIDER_OPTIONS_ROUNDLIMIT"))
        slider->setDesign((locked ? "disabled" : "normal") + suffix);
    if (TovWindow* wrap = menuManager->findWindow("WND_OPTIONS_DIFFICULTY_WRAP"))
        wrap->setDesign((locked ? "disabled" : "normal") + suffix);

    // Selected anew, so the slots write normalised values (a stored 1 for the trick becomes 2).
    auto select = [this](int group, const std::string& name) {
        // Clearing first makes the group treat even the button selected before as a new choice, so
        // its slot runs. If no button has the name, as with a naming style that is not offered,
        // the group stays empty and the stored value is left alone.
        auto* button = dynamic_cast<TovButton*>(menuManager->findWindow(name));
        optionGroups[size_t(group)]->clearSelection();
        if (button) {
            button->checked = true;
            button->applyStateDesign();
            optionGroups[size_t(group)]->select(button);
        }
    };
    // Silences the click in onOptionsRadio: filling the page selects six buttons that nobody
    // pressed. It must be reset after the last select, or real clicks stay silent.
    refreshingOptions = true;
    // Read once: selecting writes into the copy.
    const int difficulty = p.regelOptionen.Difficulty, design = p.allgemeineOptionen.guiDesign;
    const int look = p.kartenOptionen.KartenAlter, hand = p.kartenOptionen.KartenAusrichtung;
    const int trick = p.kartenOptionen.StichAusrichung, naming = p.kartenOptionen.KartenBezeichnerIndex;
    select(kDifficulty, difficulty ? "RADIOBUTTON_OPTIONS_DIFFICULTY_HARD" : "RADIOBUTTON_OPTIONS_DIFFICULTY_NORMAL");
    select(kDesign, design ? "RADIOBUTTON_OPTIONS_DESIGN_NICE" : "RADIOBUTTON_OPTIONS_DESIGN_NORMAL");
    // Any value other than 0 and 1 shows as worn out, and its slot then stores 2.
    select(kCardLook, look == 0   ? "RADIOBUTTON_OPTIONS_CARDLOOK_NEW"
                      : look == 1 ? "RADIOBUTTON_OPTIONS_CARDLOOK_MIDDLE"
                                  : "RADIOBUTTON_OPTIONS_CARDLOOK_OLD");
    select(kCardAlignment, hand ? "RADIOBUTTON_OPTIONS_CARDALIGNMENT_FAN" : "RADIOBUTTON_OPTIONS_CARDALIGNMENT_STRAIGHT");
    select(kTrickAlignment,
           trick ? "RADIOBUTTON_OPTIONS_TRICKALIGNMENT_UNORDERED" : "RADIOBUTTON_OPTIONS_TRICKALIGNMENT_STRAIGHT");
    select(kCardName, "RADIOBUTTON_OPTIONS_CARDNAME_" + std::to_string(naming));
    refreshingOptions = false;
    // Also writes the index really in use back into the copy, so a stored number out of range is
    // corrected.
    setBackgroundIndex(p.allgemeineOptionen.bgIndex);

    for (int seat = 1; seat <= 2; ++seat) {
        const std::string stem = "WND_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat);
        // Clamped only for display; the stored index stays as it is until a picture is stepped or
        // drawn.
        const int picture = std::clamp(int(p.spielerOptionen.playerImageIndex[size_t(seat)]), 0, kPictures - 1);
        if (TovWindow* image = menuManager->findWindow(stem + "_IMAGE"))
            image->setDesign("IMAGE_PROFILBILD" + std::to_string(picture));
        if (auto* input = dynamic_cast<TovInputLabel*>(menuManager->findWindow(kNameInputs[seat - 1])))
            input->setText(p.spielerOptionen.getPlayerName(seat));
    }
    refreshOptionsPreviews();
}

// Puts the selected card faces, card back and background into the preview windows. It can be
// called before the options are built, since windows that are not found are skipped.
void LurvenkoApplication::refreshOptionsPreviews() {
    if (!kartenTexturSet)
        return;
    auto show = [this](const std::string& name, TovTextureRegion* region) {
        TovWindow* w = menuManager->findWindow(name);
        if (!w)
            return;
        // Both orientations get the picture, so that turning the screen does not bring back an old
        // one. Without a region the layer is removed, which leaves the window empty rather than
        // showing the last picture.
        for (const char* design : {"normal", "normal_hori"})
            if (TovWindowDesign* d = w->findDesign(design)) {
                if (region)
                    d->layers["normal"] = *region;
                else
                    d->layers.erase("normal");
            }
        // Setting the design it already has makes the window take up the changed layer.
        w->setDesign(w->getDesignName());
    };
    // The ids follow kind * 4 + suit: 14 is 3 * 4 + 2, kind 3 in suit 2.
    for (size_t i = 0; i < std::size(kSampleCards); ++i)
        show("WND_OPTIONS_GFX_CARDSETS_CARD" + std::to_string(i), kartenTexturSet->getKartenTextur(kSampleCards[i]));
    const profile::KartenTexturRef* back = kartenTexturSet->getDeckblatt();
    show("WND_OPTIONS_GFX_CARDBACK_CARD", back ? back->region : nullptr);
    show("WND_OPTIONS_GFX_BACKGROUND", ingameBackgroundRegionHori);
    // The table's picture is otherwise made only for the table: the preview may come first.
    if (TovTexture* table = ingameBackgroundRegionHori ? ingameBackgroundRegionHori->getTexture() : nullptr)
        if (!table->isCreated())
            table->create();
}

// --- slots ---

void LurvenkoApplication::onOptionsSlider(const TovSlider& slider) {
    if (!editedProfile)
        return;
    const double value = std::isfinite(slider.value) ? slider.value : 0.0;
    const std::string& name = slider.getName();
    if (name == "SLIDER_OPTIONS_VIRTUALRESOLUTION") {
        // With a fixed logical size the percentage changes nothing on screen, but it is still
        // stored below.
        if (value > 0.0 && value <= 100.0 && !fixedLogicalSize) {
            virtualResolutionPercent = value;
            applyLogicalSize();
        }
        editedProfile->allgemeineOptionen.virtualResolutionPercent = std::clamp(value, 0.0, 100.0);
        return;
    }
    // Limited before the conversion, because turning a double outside the range of int into an int
    // is undefined. Fractions are cut off: 49.9 becomes 49.
    const int whole = int(std::clamp(value, -1.0e6, 1.0e6));
    if (name == "SLIDER_OPTIONS_MUSIC") {
        editedProfile->soundOptionen.musikVolume = whole;
        // heard at once; CANCEL puts the profile's volume back
        if (musicPlayer)
            musicPlayer->setVolume(uint16_t(std::clamp(whole, 0, 100)));
    }
    else if (name == "SLIDER_OPTIONS_SOUND")
        editedProfile->soundOptionen.soundVolume = whole;
    else if (name == "SLIDER_OPTIONS_ROUNDLIMIT")
        editedProfile->regelOptionen.MaxRunden = whole;
}

// Stores a choice, told apart by the button's name. It runs for presses as well as for selections
// made in code, so it must write the same value that refreshOptionsPages would select the button
// for.
void LurvenkoApplication::onOptionsRadio(const TovButton& button) {
    // One of two click sounds at random, and none while the page is only being filled.
    if (!refreshingOptions)
        soundManager->playSound(std::rand() % 2 == 0 ? "SOUND_BUTTONCLICK" : "SOUND_BUTTONCLICK2", 0.5);
    if (!editedProfile)
        return;
    profile::SkatProfilDaten& p = *editedProfile;
    const std::string& name = button.getName();
    int naming = 0;
    if (name == "RADIOBUTTON_OPTIONS_DIFFICULTY_NORMAL" || name == "RADIOBUTTON_OPTIONS_DIFFICULTY_HARD") {
        p.regelOptionen.Difficulty = name == "RADIOBUTTON_OPTIONS_DIFFICULTY_HARD" ? 1 : 0;
    } else if (name == "RADIOBUTTON_OPTIONS_DESIGN_NORMAL" || name == "RADIOBUTTON_OPTIONS_DESIGN_NICE") {
        p.allgemeineOptionen.guiDesign = name == "RADIOBUTTON_OPTIONS_DESIGN_NICE" ? 1 : 0;
        // The look changes at once as a preview; discardOptions puts the profile's look back if
        // the copy differs.
        setDesignVariant(p.allgemeineOptionen.guiDesign);
    } else if (name == "RADIOBUTTON_OPTIONS_CARDALIGNMENT_STRAIGHT" || name == "RADIOBUTTON_OPTIONS_CARDALIGNMENT_FAN") {
        p.kartenOptionen.KartenAusrichtung = name == "RADIOBUTTON_OPTIONS_CARDALIGNMENT_FAN" ? 1 : 0;
    } else if (name == "RADIOBUTTON_OPTIONS_TRICKALIGNMENT_STRAIGHT" ||
               name == "RADIOBUTTON_OPTIONS_TRICKALIGNMENT_UNORDERED") {
        // Unordered is stored as 2, though loading takes any value but 0 for it.
        p.kartenOptionen.StichAusrichung = name == "RADIOBUTTON_OPTIONS_TRICKALIGNMENT_UNORDERED" ? 2 : 0;
    } else if (name == "RADIOBUTTON_OPTIONS_CARDLOOK_NEW" || name == "RADIOBUTTON_OPTIONS_CARDLOOK_MIDDLE" ||
               name == "RADIOBUTTON_OPTIONS_CARDLOOK_OLD") {
        p.kartenOptionen.KartenAlter = name == "RADIOBUTTON_OPTIONS_CARDLOOK_NEW" ? 0
                                       : name == "RADIOBUTTON_OPTIONS_CARDLOOK_MIDDLE" ? 1 : 2;
        if (kartenTexturSet)
            kartenTexturSet->setAlterStufe(p.kartenOptionen.KartenAlter);
    } else if (cardNameIndex(name, naming)) {
        p.kartenOptionen.KartenBezeichnerIndex = naming;
    }
}

// Steps the card set by step and stores it in the working copy. The texture set changes at once,
// so the cards themselves are the preview.
void LurvenkoApplication::stepCardSet(int step) {
    if (!editedProfile || !kartenTexturSet)
        return;
    kartenTexturSet->selectKartenSet(kartenTexturSet->getSelectedSetIndex() + step);
    // Read back rather than computed, so that the copy holds the index selectKartenSet settled on,
    // also for a step past either end.
    const int set = kartenTexturSet->getSelectedSetIndex();
    editedProfile->kartenOptionen.KartenSetIndex = set;
    // German players name the cards as the set's suits suggest.
    if (localization->getLanguage() == 0) {
        const int naming = profile::KartenTexturSet::deutschesBlatt(set, profile::ProfilVariante::Skat) ? 1 : 0;
        // Written directly, as the button may not exist. When it does, selecting it runs
        // onOptionsRadio, which stores the same number.
        editedProfile->kartenOptionen.KartenBezeichnerIndex = naming;
        if (auto* radio = dynamic_cast<TovButton*>(
                menuManager->findWindow("RADIOBUTTON_OPTIONS_CARDNAME_" + std::to_string(naming)))) {
            radio->checked = true;
            radio->applyStateDesign();
            optionGroups[kCardName]->select(radio);
        }
    }
    refreshOptionsPreviews();
}

void LurvenkoApplication::stepCardBack(int step) {
    if (!editedProfile || !kartenTexturSet)
        return;
    kartenTexturSet->selectDeckblatt(kartenTexturSet->getSelectedDeckblattIndex() + step);
    // Read back for the same reason as the card set's index.
    editedProfile->kartenOptionen.DeckblattIndex = kartenTexturSet->getSelectedDeckblattIndex();
    refreshOptionsPreviews();
}

// Switches the background, or keeps the present one if the new pictures are not found. With a
// working copy the change shows only in the options' preview; without one it goes straight to the
// table.
void LurvenkoApplication::setBackgroundIndex(int index) {
    index = std::clamp(index, 0, profile::AllgemeineOptionen::kAnzahlHintergruende - 1);
    if (ingameSheet && index != backgroundIndex) {
        const std::string name = "INGAME_BG" + std::to_string(index);
        // Both orientations are looked up before anything changes, so a set with only one of them
        // is refused as a whole and the old background stays intact.
        TovTextureRegion* portrait = ingameSheet->findRegion(name, true);
        TovTextureRegion* hori = ingameSheet->findRegion(name + "_HORI", true);
        if (portrait && hori) {
            // only the chosen background is kept made
            for (TovTextureRegion* old : {ingameBackgroundRegion, ingameBackgroundRegionHori})
                if (old && old->getTexture() && old->getTexture() != portrait->getTexture() &&
                    old->getTexture() != hori->getTexture())
                    ingameSheet->unloadTexture(old->getTexture()->getName());
            ingameBackgroundRegion = portrait;
            ingameBackgroundRegionHori = hori;
            backgroundIndex = index;
            // the options' choice reaches the table when it is kept
            if (!editedProfile)
                showIngameBackground();
        } else {
            SDL_Log("background %s missing", name.c_str());
        }
    }
    // Stores backgroundIndex and not the requested index: if the pictures were missing, the copy
    // keeps the number of the background still shown.
    if (editedProfile)
        editedProfile->allgemeineOptionen.bgIndex = backgroundIndex;
    refreshOptionsPreviews();
}

// Puts the current background into every design of the table window that has a "normal" layer.
// commitOptions calls it after the copy is gone, which is when a choice made in the options
// reaches the table.
void LurvenkoApplication::showIngameBackground() {
    TovWindow* table = menuManager->findWindow("WND_INGAME");
    if (!table)
        return;
    std::vector<TovWindowDesign*> designs;
    table->collectDesigns(designs);
    for (TovWindowDesign* d : designs) {
        auto layer = d->layers.find("normal");
        if (layer == d->layers.end())
            continue;
        // The length is checked first, as a name shorter than five characters would make the start
        // position wrap round to a huge number and compare would throw.
        const bool lying = d->name.size() >= 5 && d->name.compare(d->name.size() - 5, 5, "_hori") == 0;
        if (TovTextureRegion* r = lying ? ingameBackgroundRegionHori : ingameBackgroundRegion)
            layer->second = *r;
    }
    table->reapplyDesign(false);
    // During a match the pictures are needed at once, so missing textures are made here; otherwise
    // that is left until they are used.
    if (inGame)
        for (TovTextureRegion* bg : {ingameBackgroundRegion, ingameBackgroundRegionHori})
            if (bg && bg->getTexture() && !bg->getTexture()->isCreated())
                bg->getTexture()->create();
}

void LurvenkoApplication::stepOpponentPicture(int seat, int step) {
    if (!editedProfile || seat < 1 || seat > 2)
        return;
    // The pictures do not wrap round: at index 11 a step of 1 gives 12, which is refused, and at 0
    // a step back is refused too.
    const int next = editedProfile->spielerOptionen.playerImageIndex[size_t(seat)] + step;
    if (next < 0 || next >= kPictures)
        return;
    editedProfile->spielerOptionen.playerImageIndex[size_t(seat)] = next;
    if (TovWindow* image = menuManager->findWindow("WND_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat) + "_IMAGE"))
        image->blendToDesign("IMAGE_PROFILBILD" + std::to_string(next));
}

// Draws a name and a picture for both opponents, stores them in the working copy and then updates
// the fields. The profile itself is untouched until the options are committed.
void LurvenkoApplication::randomOpponents() {
    if (!editedProfile)
        return;
    profile::SpielerOptionen& players = editedProfile->spielerOptionen;
    // optionsRandom, when set, replaces std::rand as the source of the draw.
    const std::function<int()> zufall = optionsRandom ? optionsRandom : [] { return std::rand(); };
    // Without names to draw from an opponent keeps the name it has.
    const auto drawn = options::zieheGegner(2, menNames, womenNames, zufall,
                                            [&players](int seat) { return players.getPlayerName(seat); });
    for (int seat = 1; seat <= 2; ++seat) {
        // The draw was asked for two opponents and counts them from 0, so seat 1 takes entry 0.
        const options::Gegner& g = drawn[size_t(seat - 1)];
        players.setPlayerName(seat, g.name);
        players.playerImageIndex[size_t(seat)] = g.bild;
        if (auto* input = dynamic_cast<TovInputLabel*>(menuManager->findWindow(kNameInputs[seat - 1])))
            input->setText(g.name);
        if (TovWindow* image = menuManager->findWindow("WND_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat) + "_IMAGE"))
            image->setDesign("IMAGE_PROFILBILD" + std::to_string(g.bild));
    }
}

// Takes over a typed name. Without a working copy it does nothing, so a focus lost after the
// options were closed changes no name.
void LurvenkoApplication::onOptionsNameInput(TovInputLabel& input) {
    if (!editedProfile)
        return;
    // A field that is neither of the two gives seat 0 and is ignored.
    const int seat = input.getName() == kNameInputs[0] ? 1 : input.getName() == kNameInputs[1] ? 2 : 0;
    if (seat == 0)
        return;
    const std::string name = cleanName(input.getText());
    // A blank field keeps the stored name.
    if (!name.empty())
        editedProfile->spielerOptionen.setPlayerName(seat, name);
    // The field is set from the copy in either case, so it shows the cleaned name, or the old one
    // again after a blank entry.
    input.setText(editedProfile->spielerOptionen.getPlayerName(seat));
}
