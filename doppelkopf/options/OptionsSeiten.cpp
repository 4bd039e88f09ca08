// The four pages of the options menu: general, graphics, rules and players.

#include "options/OptionsMenu.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "gfx/TovFont.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovMenuManager.h"
#include "gui/TovSlider.h"
#include "gui/TovWindow.h"
#include "view/OptionsKartenView.h"

using namespace TovEngine;

namespace options {

namespace {

// Lying, a row's title ends before its control's left arrow (a long one shrinks on a 5:4 screen).
constexpr double kTitleEnd = 0.42;
// Lying, a title half a row high stands level with the middle of its row (at the row's top
// it stood above the arrows and the value).
constexpr double kTitleDrop = 0.025;

// A rectangle whose vertical edges are row units times the page's scale.
TovRect einheiten(double l, double u1, double r, double u2, double scale) {
    // For example, units 0.2 to 0.25 at scale 0.62 become 0.124 to 0.155 of the content's height.
    // The horizontal edges are plain fractions and are not scaled.
    return TovRect(float(l), float(u1 * scale), float(r), float(u2 * scale));
}

// Adds one design for upright and one for lying, the latter under the name with _hori. The design
// comes by value, so the caller's object keeps its own rect and can be altered, in opacity say,
// and passed again for another state.
void twoDesigns(TovWindow* w, TovWindowDesign d, const TovRect& p, const TovRect& l, const char* a = "normal") {
    d.rect = p;
    w->addDesign(d, a);
    d.rect = l;
    w->addDesign(d, std::string(a) + "_hori");
}

// The frame of a text button; the light name plate stands in while a sheet lacks the frame,
// so the black text stays readable.
void rahmenKnopf(QuendalDoppelkopfNeuApplication& app, TovWindowDesign& normal, TovWindowDesign& pressed) {
    const bool frame = app.findDesignTexture("BUTTON_INGAME_FRAME") != nullptr;
    app.setLayer(normal, "normal", frame ? "BUTTON_INGAME_FRAME" : "PANEL_OPTIONS_PLAYERNAME");
    app.setLayer(pressed, "normal", frame ? "BUTTON_INGAME_FRAME_P" : "PANEL_OPTIONS_PLAYERNAME");
}

} // namespace

// Builds the first page from a table of rows and adds two toggles below. The scales belong to the
// heights given to scrollPage: upright 0.62 x 1 / 0.62 makes one row unit one view height, lying
// 0.72 x 2 / 0.72 makes it two. A title 0.05 units high thus takes 5 % of the view upright and 10
// % lying. Change a scale and its height together, or the rows change size.
void OptionsMenu::buildGeneralOptionsPage() {
    const double s = 0.62, t = 0.72;
    // The only page created visible; the other three start with the hidden design until showPage
    // picks them.
    TovWindow* content = scrollPage("SCROLLVIEW_OPTIONS_GENERAL", "SCROLLABLE_OPTIONS_GENERAL", 1.0 / 0.62, 2.0 / 0.72, true);
    // The view is stored, not the content, because the hidden designs exist only on the view.
    app.optionsPages[0] = content->getParent();

    // One title with its control. The u values are the title's top and bottom, P for upright and L
    // for lying; p and q are the control's top in the same two layouts. Upright the control sits
    // under the title: music has its title at 0.4 to 0.45 and its slider at 0.46. Lying both start
    // at 0.3.
    struct Zeile {
        const char* label;
        const char* key;
        double u1P, u2P, u1L, u2L;
        const char* row;
        bool slider;
        double p, q;
    };
    // In landscape a row's title and its control stand side by side.
    static const Zeile kZeilen[] = {
        {"LABEL_OPTIONS_GENERAL_LANGUAGE", "TEXT_LANGUAGE", 0, 0.05, 0, 0.05, "SPINNER_OPTIONS_LANGUAGE", false, 0.06, 0},
        {"LABEL_OPTIONS_GENERAL_FULLSCREEN", "TEXT_FULLSCREEN", 0.2, 0.25, 0.15, 0.2, "SPINNER_OPTIONS_FULLSCREEN", false, 0.26, 0.15},
        {"LABEL_OPTIONS_GENERAL_MUSIC", "TEXT_MUSIC", 0.4, 0.45, 0.3, 0.35, "SLIDER_OPTIONS_MUSIC", true, 0.46, 0.3},
        {"LABEL_OPTIONS_GENERAL_SOUND", "TEXT_SOUND", 0.6, 0.65, 0.45, 0.5, "SLIDER_OPTIONS_SOUND", true, 0.66, 0.45},
        {"LABEL_OPTIONS_GENERAL_GAMESLIMIT", "TEXT_GAMESLIMIT", 0.8, 0.85, 0.6, 0.65, "SLIDER_OPTIONS_GAMESLIMIT", true, 0.86, 0.6},
        {"LABEL_OPTIONS_GENERAL_GAMEPLAYSPEED", "TEXT_GAMEPLAYSPEED", 1.0, 1.05, 0.75, 0.8, "SPINNER_OPTIONS_GAMEPLAYSPEED", false, 1.06, 0.75},
    };
    for (const Zeile& z : kZeilen) {
        // The drop is added to lying titles only: the music title runs from 0.325 to 0.375 units,
        // times 0.72 from 0.234 to 0.27 of the content.
        titleLabel(content, z.label, z.key, einheiten(0, z.u1P, 1, z.u2P, s),
                   einheiten(0, z.u1L + kTitleDrop, kTitleEnd, z.u2L + kTitleDrop, t));
        // Spinners need no further setup here: their arrows are handled through the names with
        // BUTTON_LEFT_ and BUTTON_RIGHT_ that registerButtons joins to the row's name. A row
        // renamed here has to be renamed there too.
        if (!z.slider) {
            content->addChild(createSpinnerRow(z.row, z.p, z.q, s, t));
            continue;
        }
        TovSlider* slider = createSliderRow(z.row, z.p, z.q, s, t);
        // The games limit moves in fours from 4 to 100, which gives 25 values and never 0. Music
        // and sound run from 0 to 100 in single steps, with 10 for a click.
        const bool limit = std::string(z.row) == "SLIDER_OPTIONS_GAMESLIMIT";
        slider->setRange(limit ? 4 : 0, 100);
        slider->step = limit ? 4 : 1;
        slider->applyValue();
        slider->clickIncrement = limit ? 4 : 10;
        slider->applyValue();
        slider->repeatRate = 10;
        slider->applyValue();
        slider->decimals = 0;
        slider->applyValue();
        content->addChild(slider);
        // Connected last, so the range, step and value settings above do not reach
        // onOptionsSliderChanged and write into the edited profile.
        slider->changed.connect([this](const TovSlider& sl) { onOptionsSliderChanged(sl); });
    }

    // The toggle's rect is 0.08 units high and reaches to the right edge, behind the title. The
    // title is 0.05 high on the same middle line, 1.225 upright and 0.925 lying, so move the two
    // together.
    addToggle(content, "TOGGLEBUTTON_OPTIONS_SKIP_CARD_SHUFFLE_DEAL", einheiten(0, 1.185, 1, 1.265, s),
              einheiten(0.12, 0.885, 1, 0.965, t));
    titleLabel(content, "LABEL_OPTIONS_SKIP_CARD_SHUFFLE_DEAL", "TEXT_SKIP_CARDS_SHUFFLE_DEAL_ANI",
               einheiten(0.15, 1.2, 1, 1.25, s), einheiten(0.205, 0.9, 1, 0.95, t));

    // A toggle used only as the voice row's container: no texture, no signals.
    auto* wrap = new TovButton("WINDOW_OPTIONS_PLAYER_SPEECH_WRAP", TovButton::Toggle);
    content->addChild(wrap);
    {
        TovWindowDesign d;
        const TovRect p = einheiten(0, 1.285, 1, 1.365, s), l = einheiten(0.12, 0.975, 1, 1.055, t);
        twoDesigns(wrap, d, p, l);
        // Set only after the normal pair was added, so just the disabled pair is half transparent.
        // Box and title are children of the wrapper, which gives the voice row one place to switch
        // its state.
        d.opacity = 0.5;
        twoDesigns(wrap, d, p, l, "disabled");
        wrap->setKeepAspect(false);
        wrap->setDesign("normal");
    }
    addToggle(wrap, "TOGGLEBUTTON_OPTIONS_PLAYER_SPEECH", TovRect(0, 0, 1, 1), TovRect(0, 0, 1, 1));
    // These are fractions of the wrapper, not of the page. Lying the wrapper starts at 0.12 and is
    // 0.88 wide, so 0.098 lands at 0.12 + 0.098 x 0.88 = 0.206, nearly in line with the title
    // above at 0.205.
    titleLabel(wrap, "LABEL_OPTIONS_PLAYER_SPEECH", "TEXT_VERTONUNG", TovRect(0.15f, 0.18f, 1.0f, 0.82f),
               TovRect(0.098f, 0.18f, 1.0f, 0.82f));
}

// Builds the previews for card set, card back and table background, then six spinner rows and two
// toggles. The previews are placed in plain fractions of the content, the spinner rows in row
// units times s or t. As on the general page, a unit is one view height upright and two lying,
// since 0.45 / 0.225 = 2.
void OptionsMenu::buildGfxOptionsPage() {
    const double s = 0.37, t = 0.45;
    // Lying, a title and the frames under it fit the view together: each block of the two
    // rows closed up from its top by kBlock (at full size the frames were cut at the bottom).
    const float kBlock = 0.85f;
    // Maps a height so that from lands on to and every distance below it shrinks to 85 %. In the
    // first block the title's top -0.0045 becomes 0, and the frame's bottom 0.189 becomes 0.1935 x
    // 0.85 = 0.1645. Left and right stay as they are.
    auto block = [kBlock](float from, float to, TovRect r) {
        return TovRect(r.left, to + (r.top - from) * kBlock, r.right, to + (r.bottom - from) * kBlock);
    };
    auto first = [&](const TovRect& r) { return block(-0.0045f, 0.f, r); };
    // The second block keeps its top at 0.2205, while the frame's bottom moves up from 0.414 to
    // 0.385.
    auto second = [&](const TovRect& r) { return block(0.2205f, 0.2205f, r); };
    TovWindow* content = scrollPage("SCROLLVIEW_OPTIONS_GFX", "SCROLLABLE_OPTIONS_GFX", 1.0 / 0.37, 1.0 / 0.225, false);
    app.optionsPages[1] = content->getParent();

    // Both states get the same texture and rects, so a press does not change the picture. The
    // click reaches onGfxFrame through the name that registerButtons builds from CARDSETS,
    // CARDBACK or BACKGROUND.
    auto frame = [&](const std::string& name, const std::string& texture, const TovRect& p, const TovRect& l) {
        auto* b = new TovButton(name, TovButton::Push);
        content->addChild(b);
        TovWindowDesign d;
        app.setLayer(d, "normal", texture);
        twoDesigns(b, d, p, l);
        twoDesigns(b, d, p, l, "pressed");
        b->setDesign("normal");
        app.connectButton(b);
    };
    // Takes a window the caller has made, so that card views and plain windows get the same
    // placing. An empty texture name leaves the window without a layer.
    auto preview = [&](TovWindow* w, const std::string& texture, const TovRect& p, const TovRect& l) {
        content->addChild(w);
        TovWindowDesign d;
        if (!texture.empty())
            app.setLayer(d, "normal", texture);
        d.overrideKeepAspect = true;
        d.keepAspect = true;
        twoDesigns(w, d, p, l);
        w->setKeepAspect(true);
        w->setDesign("normal");
    };

    titleLabel(content, "LABEL_OPTIONS_GFX_CARDSETS", "TEXT_CARDSET", TovRect(0, 0.00925f, 0.5f, 0.02775f),
               first(TovRect(0, -0.0045f, 0.5f, 0.018f)));
    // The view's last argument tells the two card previews apart: false for the card set, true for
    // the card back.
    preview(new view::OptionsKartenView("WND_OPTIONS_GFX_CARDSETS_BACK", app.kartenTexturSet, false),
            "PANEL_OPTIONS_NORMALBG", TovRect(0.27f, 0.0333f, 0.73f, 0.1332f), first(TovRect(0.09f, 0.027f, 0.4f, 0.18f)));
    frame("BUTTON_OPTIONS_GFX_CARDSETS_FRAME", "PANEL_OPTIONS_NORMAL", TovRect(0.1f, 0.0296f, 0.9f, 0.1406f),
          first(TovRect(0, 0.0225f, 0.5f, 0.189f)));

    // Upright the three blocks stand one below the other. Lying, the card back takes the right
    // half beside the card set, and the background goes into the second block under the card set.
    titleLabel(content, "LABEL_OPTIONS_GFX_CARDBACK", "TEXT_CARDBACK", TovRect(0, 0.16465f, 1, 0.18315f),
               first(TovRect(0.5f, -0.0045f, 1, 0.018f)));
    preview(new view::OptionsKartenView("WND_OPTIONS_GFX_CARDBACK_BACK", app.kartenTexturSet, true),
            "PANEL_OPTIONS_SMALLBG", TovRect(0.3f, 0.1887f, 0.7f, 0.2886f), first(TovRect(0.63f, 0.027f, 0.87f, 0.18f)));
    frame("BUTTON_OPTIONS_GFX_CARDBACK_FRAME", "PANEL_OPTIONS_SMALL", TovRect(0.2f, 0.185f, 0.8f, 0.296f),
          first(TovRect(0.57f, 0.0225f, 0.93f, 0.189f)));

    titleLabel(content, "LABEL_OPTIONS_GFX_BACKGROUND", "TEXT_BACKGROUND", TovRect(0, 0.31265f, 1, 0.33115f),
               second(TovRect(0, 0.2205f, 0.5f, 0.243f)));
    {
        // The table fills the frame's opening, laid out like the card previews' backing.
        auto* opening = new TovWindow("WND_OPTIONS_GFX_BACKGROUND_OPENING");
        preview(opening, "PANEL_OPTIONS_NORMALBG", TovRect(0.27f, 0.3367f, 0.73f, 0.4366f),
                second(TovRect(0.09f, 0.252f, 0.4f, 0.405f)));
        auto* bg = new TovWindow("WND_OPTIONS_GFX_BACKGROUND");
        // As a child of the opening, the table needs only the full rect 0 to 1 and follows the
        // opening in both layouts.
        opening->addChild(bg);
        TovWindowDesign d;
        d.blendMode = 0;
        d.rect = TovRect(0.f, 0.f, 1.f, 1.f);
        if (app.ingameBackgroundRegion)
            d.layers["normal"] = *app.ingameBackgroundRegion;
        bg->addDesign(d, "normal");
        // Without a lying picture the layer set for the upright one is still in the design and
        // serves both. With neither picture the window has no layer at all.
        if (app.ingameBackgroundRegionHori)
            d.layers["normal"] = *app.ingameBackgroundRegionHori;
        bg->addDesign(d, "normal_hori");
        bg->setDesign("normal");
    }
    frame("BUTTON_OPTIONS_GFX_BACKGROUND_FRAME", "PANEL_OPTIONS_NORMAL", TovRect(0.1f, 0.333f, 0.9f, 0.444f),
          second(TovRect(0, 0.2475f, 0.5f, 0.414f)));

    static const char* const kRows[][3] = {
        {"LABEL_OPTIONS_GFX_CARDALIGNMENT", "TEXT_CARDALIGNMENT", "SPINNER_OPTIONS_CARDALIGNMENT"},
        {"LABEL_OPTIONS_GFX_TRICKALIGNMENT", "TEXT_TRICKALIGNMENT", "SPINNER_OPTIONS_TRICKALIGNMENT"},
        {"LABEL_OPTIONS_GFX_CARDLOOK", "TEXT_CARDLOOK", "SPINNER_OPTIONS_CARDLOOK"},
        {"LABEL_OPTIONS_GFX_CARDNAMES", "TEXT_CARDNAMES", "SPINNER_OPTIONS_CARDNAMES"},
        {"LABEL_OPTIONS_GFX_CARDFLYSPEED", "TEXT_CARDS_FLY_SPEED", "SPINNER_OPTIONS_CARDFLYSPEED"},
        {"LABEL_OPTIONS_GFX_CARDSPREAD", "TEXT_CARDS_SPREAD", "SPINNER_OPTIONS_CARDSPREAD"}};
    // The bound has to match the six entries of kRows. The rows start below the background frame,
    // which upright ends at 0.444 / 0.37 = 1.2 units.
    for (int k = 0; k < 6; ++k) {
        const double pl = 1.25 + 0.2 * k, ql = 1.0 + 0.15 * k;
        // Example for k = 2: upright the title runs from 1.65 to 1.7 units, times 0.37 from 0.6105
        // to 0.629, with its spinner at 1.71. Lying it starts at 1.3 + 0.025 = 1.325, times 0.45
        // at 0.596, beside the spinner at 1.3.
        titleLabel(content, kRows[k][0], kRows[k][1], einheiten(0, pl, 1, pl + 0.05, s),
                   einheiten(0, ql + kTitleDrop, kTitleEnd, ql + 0.05 + kTitleDrop, t));
        content->addChild(createSpinnerRow(kRows[k][2], 1.31 + 0.2 * k, 1.0 + 0.15 * k, s, t));
    }

    // These rects are already multiplied out: 0.90095 is 2.435 units x 0.37 and 0.84825 is 1.885 x
    // 0.45. The box is 0.08 units high, as on the general page. If s or t changes, these numbers
    // have to be worked out anew by hand.
    addToggle(content, "TOGGLEBUTTON_OPTIONS_GFX_CARDHALVES", TovRect(0, 0.90095f, 1, 0.93055f),
              TovRect(0.12f, 0.84825f, 1, 0.88425f));
    titleLabel(content, "LABEL_OPTIONS_GFX_CARDHALVES", "TEXT_CARDS_HALVES", TovRect(0.15f, 0.9065f, 1, 0.925f),
               TovRect(0.205f, 0.855f, 1, 0.8775f));
    addToggle(content, "TOGGLEBUTTON_OPTIONS_GFX_MENUANIS", TovRect(0, 0.93795f, 1, 0.96755f),
              TovRect(0.12f, 0.88875f, 1, 0.92475f));
    titleLabel(content, "LABEL_OPTIONS_GFX_MENUANIS", "TEXT_MENUANIMATION", TovRect(0.15f, 0.9435f, 1, 0.962f),
               TovRect(0.205f, 0.8955f, 1, 0.918f));
}

void OptionsMenu::buildRulesOptionsPage() {
    // The odd lying height is 2 / 0.18683, matching the factor of the rows below, so a unit is two
    // view heights lying; upright it is one. Both heights are fixed and do not follow
    // app.ruleCount: upright the content is 5.26 units long, and the last row that fits whole is i
    // = 50, ending at 5.21.
    TovWindow* content = scrollPage("SCROLLVIEW_OPTIONS_RULES", "SCROLLABLE_OPTIONS_RULES", 1.0 / 0.19, 10.704919, false);
    app.optionsPages[2] = content->getParent();

    auto* standard = new TovFrameButton("BUTTON_OPTIONS_RULE_TURNIERREGELN", 0.12, 0.3, 0.3, 0.3);
    content->addChild(standard);
    {
        TovWindowDesign n, p;
        rahmenKnopf(app, n, p);
        // Upright the button ends at 0.0209 / 0.19 = 0.11 units, lying at 0.08. The first rule
        // starts at 0.13 in both, so a taller button would run into it.
        const TovRect rp(0, 0.0038f, 0.4f, 0.0209f), rl(0.12f, 0, 0.4f, 0.0149464f);
        twoDesigns(standard, n, rp, rl);
        twoDesigns(standard, p, rp, rl, "pressed");
        standard->setDesign("normal");
        app.connectButton(standard);
        TovLabel* l = app.createTextLabel(TovRect(0.2f, 0.2f, 0.8f, 0.8f), TovRect(0.2f, 0.2f, 0.8f, 0.8f), 0,
                                          TovColor(0, 0, 0), "LABEL_OPTIONS_RULES_TURNIERREGELN", "TEXT_TURNIERREGELN");
        l->font = env.findFont("FONT_TEXT2_SMALL_DESIGN0");
        l->flags = 16 | 32;
        standard->addChild(l);
    }

    for (int i = 0; i < app.ruleCount; ++i) {
        const std::string n = std::to_string(i);
        // Rows are 0.1 units apart and 0.08 high. Rule 0 runs from 0.13 to 0.21 units, times 0.19
        // from 0.0247 to 0.0399 upright.
        const double base = (i + 1.3) * 0.1;
        // Rules 11 to 16 are set in by 0.05. The range is tied to the rule numbers, so inserting a
        // rule before or among them means moving it.
        const double indent = (i >= 11 && i <= 16) ? 0.05 : 0.0;
        // indented rows as wide as the others: the label keeps its distance from the box
        const TovRect p(float(indent), float(base * 0.19), float(0.9 + indent), float((base + 0.08) * 0.19));
        const TovRect l(float(indent + 0.12), float(base * 0.18683), float(0.9 + indent),
                        float((base + 0.08) * 0.18683));
        // The wrapper carries the normal and disabled looks for box and label. Its name shares the
        // prefix registered for rule toggles, but only the button inside is passed to
        // connectButton.
        auto* row = new TovWindow("TOGGLEBUTTON_OPTIONS_RULE_" + n + "_WRAP");
        content->addChild(row);
        TovWindowDesign d;
        twoDesigns(row, d, p, l);
        d.opacity = 0.7;
        twoDesigns(row, d, p, l, "disabled");
        row->setDesign("normal");

        auto* toggle = new TovButton("TOGGLEBUTTON_OPTIONS_RULE_" + n, TovButton::Toggle);
        row->addChild(toggle);
        TovWindowDesign tn, tp;
        app.setLayer(tn, "normal", "RADIOBUTTON_OPTIONS");
        app.setLayer(tp, "normal", "RADIOBUTTON_OPTIONS_P");
        const TovRect full(0, 0, 1, 1);
        twoDesigns(toggle, tn, full, full);
        twoDesigns(toggle, tp, full, full, "pressed");
        toggle->setContentAlignment(0, 1);
        toggle->setDesign("normal");
        app.connectButton(toggle);

        // The number i joins toggle, label and text key, so the order of the TEXT_RULE_ texts
        // decides what each toggle says.
        TovLabel* label = app.createTextLabel(TovRect(0.13f, 0, 1, 1), TovRect(0.1f, 0.2f, 1, 0.8f), 0,
                                              TovColor(1, 1, 1), "LABEL_OPTIONS_RULES_RULE_" + n, "TEXT_RULE_" + n);
        label->font = env.findFont("FONT_TEXT2_SMALL3_DESIGN0");
        label->fitToRect = false;
        row->addChild(label);
    }
}

// Builds the heading, the picture toggle, the random button and three seats, each with a frame, a
// picture inside it, a name plate and an input label. All rects are fractions of the content.
// Upright 0.48 and lying 0.3055 of it make one view height, so the heading takes 5 % or 10 % of
// the view.
void OptionsMenu::buildPlayersOptionsPage() {
    TovWindow* content = scrollPage("SCROLLVIEW_OPTIONS_PLAYERS", "SCROLLABLE_OPTIONS_PLAYERS", 1.0 / 0.48, 1.0 / 0.3055, false);
    app.optionsPages[3] = content->getParent();

    titleLabel(content, "LABEL_OPTIONS_PLAYERS", "TEXT_OPPONENTS", TovRect(0, 0, 0.5f, 0.024f),
               TovRect(0, 0, 0.5f, 0.03055f));
    // Unlike the toggles of the other pages, this one stops at 0.55 upright and 0.65 lying, which
    // leaves room for the random button that starts at 0.6 and 0.7.
    addToggle(content, "TOGGLEBUTTON_OPTIONS_PLAYERS_SHOW_PROFILE_IMAGES", TovRect(0, 0.0312f, 0.55f, 0.0696f),
              TovRect(0, 0.039715f, 0.65f, 0.088595f));
    titleLabel(content, "LABEL_OPTIONS_PLAYERS_SHOW_PROFILE_IMAGES", "TEXT_SHOW_PROFILE_IMAGES",
               TovRect(0.15f, 0.0384f, 0.55f, 0.0624f), TovRect(0.085f, 0.04888f, 0.65f, 0.07943f));

    auto* random = new TovFrameButton("FRAMEBUTTON_OPTIONS_PLAYERS_RANDOM", 0.12, 0.3, 0.3, 0.3);
    content->addChild(random);
    {
        TovWindowDesign n, p;
        rahmenKnopf(app, n, p);
        const TovRect rp(0.6f, 0.024f, 0.9f, 0.0624f), rl(0.7f, 0.03055f, 0.9f, 0.09165f);
        twoDesigns(random, n, rp, rl);
        twoDesigns(random, p, rp, rl, "pressed");
        random->setDesign("normal");
        app.connectButton(random);
        TovLabel* l = app.createTextLabel(TovRect(0.2f, 0.22f, 0.8f, 0.78f), TovRect(0.2f, 0.25f, 0.8f, 0.75f), 0,
                                          TovColor(0, 0, 0), "LABEL_OPTIONS_PLAYERS_RANDOM_PLAYER", "TEXT_RANDOM");
        l->font = env.findFont("FONT_TEXT2_SMALL_DESIGN0");
        l->flags = 16 | 32;
        random->addChild(l);
    }

    // Lying, the heading rows and a row of pictures fit the view together, and so do the
    // pictures with their names (taller, the view showed one row at a time).
    struct Sitz {
        // The rects ending in L are for lying, the others for upright. The name rect serves both
        // the plate and, made smaller, the input label.
        TovRect frame, frameL, name, nameL;
    };
    // Upright the three seats stand below one another. Lying, seats 1 and 2 share a line and seat
    // 3 stands below seat 1.
    static const Sitz kSitze[] = {
        {{0.25f, 0.0864f, 0.7f, 0.2304f}, {0.07f, 0.1f, 0.43f, 0.23f}, {0.15f, 0.2448f, 0.85f, 0.2928f},
         {0.05f, 0.24f, 0.45f, 0.31f}},
        {{0.25f, 0.336f, 0.7f, 0.48f}, {0.57f, 0.1f, 0.93f, 0.23f}, {0.15f, 0.4944f, 0.85f, 0.5424f},
         {0.55f, 0.24f, 0.95f, 0.31f}},
        {{0.25f, 0.576f, 0.7f, 0.72f}, {0.07f, 0.33f, 0.43f, 0.46f}, {0.15f, 0.7344f, 0.85f, 0.7824f},
         {0.05f, 0.47f, 0.45f, 0.54f}}};
    for (int seat = 1; seat <= 3; ++seat) {
        // Seats count from 1 here and in the window names, the table from 0.
        const Sitz& z = kSitze[seat - 1];
        const std::string prefix = "WND_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat);

        auto* frame = new TovButton("BUTTON_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat) + "_FRAME", TovButton::Push);
        content->addChild(frame);
        {
            TovWindowDesign d;
            app.setLayer(d, "normal", "PANEL_OPTIONS_NORMAL");
            twoDesigns(frame, d, z.frame, z.frameL);
            twoDesigns(frame, d, z.frame, z.frameL, "pressed");
            frame->setDesign("normal");
            app.connectButton(frame);
        }
        // The picture lies in the frame's opening (the frame picture is 358 x 257 pixels):
        // placed beside the frame it stuck out above and below once the page stretches its
        // rows to the view's height.
        auto* back = new TovWindow(prefix + "_BACK");
        frame->addChild(back);
        {
            TovWindowDesign d;
            app.setLayer(d, "normal", "PANEL_OPTIONS_NORMALBG");
            // In numbers the opening runs from 0.126 to 0.874 across and from 0.039 to 0.926 down.
            // It is centred sideways, with 45 pixels left on either side, but not in height, with
            // 10 above and 19 below. Another frame picture needs new values.
            const TovRect opening(45.f / 358.f, 10.f / 257.f, 313.f / 358.f, 238.f / 257.f);
            twoDesigns(back, d, opening, opening);
            back->setKeepAspect(true);
            back->setDesign("normal");
        }
        auto* image = new TovWindow(prefix + "_IMAGE");
        back->addChild(image);
        // Each of the twelve pictures, 0 to 11, becomes a design named after its texture, so
        // choosing a picture is a setDesign with that name. A further picture needs a higher bound
        // here. These designs have no _hori twin.
        for (int b = 0; b < 12; ++b) {
            TovWindowDesign d;
            app.setLayer(d, "normal", "IMAGE_PROFILBILD" + std::to_string(b));
            image->addDesign(d, "IMAGE_PROFILBILD" + std::to_string(b));
        }
        // Without the fade, one picture replaces the other at once instead of blending with it.
        image->disableCrossfade();
        image->setDesign("IMAGE_PROFILBILD0");

        auto* plate = new TovWindow(prefix + "_NAME");
        // The plate hangs in the content and not in the frame, since it lies below the frame's
        // rect.
        content->addChild(plate);
        {
            TovWindowDesign d;
            app.setLayer(d, "normal", "PANEL_OPTIONS_PLAYERNAME");
            twoDesigns(plate, d, z.name, z.nameL);
            plate->setDesign("normal");
        }
        // Takes the same fraction off all four sides, though across it counts in the content's
        // width and down in its height. For seat 1 upright, 0.2448 to 0.2928 becomes 0.2532 to
        // 0.2844, about 65 % of the plate's height. The amount must stay below half the plate's
        // height, or top and bottom would cross.
        auto shrink = [](TovRect r, float by) { return TovRect(r.left + by, r.top + by, r.right - by, r.bottom - by); };
        TovInputLabel* input = app.createInputLabel(shrink(z.name, 0.008448f), shrink(z.nameL, 0.020163f),
                                                    "INPUTLABEL_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat),
                                                    "TEXT_PLAYER" + std::to_string(seat), "TEXT_WAITFORINPUT");
        input->maxLength = 20;
        content->addChild(input);
        // The name is taken over when the label loses the focus, not on each key. It goes to the
        // application, which can reach onPlayerNameInput of this class through the hook set in
        // fillHooks.
        input->focusLost.connect([this](TovInputLabel& l) { app.onPlayerNameInput(l); });
    }
}

} // namespace options
