// The in-game menu with its bar, the user's button bar and both sets of player panels.

#include "ingame/IngameScreens.h"
#include "ingame/KartenTisch.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "gfx/TovFont.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "menu/ScreenBuilder.h"

using namespace TovEngine;
using menu::px;
using menu::pxL;
using menu::pxP;

namespace ingame {

namespace {

TovRect shiftedX(const TovRect& r, float dx) { return TovRect(r.left + dx, r.top, r.right + dx, r.bottom); }

// Fractions of a window's panel, as the bubble tables give them.
TovRect fr(double l, double t, double r, double b) { return TovRect(float(l), float(t), float(r), float(b)); }

// Placement of one seat's panel. buildSeat turns it into the panel's six designs: texP and texL
// are the resting pictures upright and lying, and the active ones are the same names with "_A"
// appended.
struct SeatPanel {
    // There is no separate active rectangle for the lying layout: buildSeat reuses hori there. In
    // the tables below, activeP differs from normal just for seat 2 of kFull, whose right edge is
    // 479.5 instead of 479.
    TovRect normal, hori, activeP;
    // In parent widths. Seats 0 and 1 have negative values and leave to the left; seats 2 and 3
    // have positive ones and leave to the right.
    float shift;
    const char* texP;
    const char* texL;
    int hAlign, vAlign;
};

// Indexed by seat, so the order of the rows matters: 0 sits at the bottom left, 1 at the left, 2
// at the top and 3 at the right. Seats 1 to 3 switch to a flat strip when lying, while seat 0
// keeps its square panel and picture.
const SeatPanel kFull[4] = {
    {pxP(0, 844, 191, 1035), pxL(0, 588, 191, 779), pxP(0, 844, 191, 1035), -1.2f, "PANEL_INGAME_PLAYER1",
     "PANEL_INGAME_PLAYER1", 0, 2},
    {pxP(0, 110, 191, 301), pxL(0, 67, 51, 399), pxP(0, 110, 191, 301), -1.4f, "PANEL_INGAME_PLAYER1",
     "PANEL_INGAME_PLAYER_FLAT3", 0, 0},
    {pxP(289, 50, 479, 240), pxL(321, 62, 703, 113), pxP(289, 50, 479.5, 240), 1.6f, "PANEL_INGAME_PLAYER2",
     "PANEL_INGAME_PLAYER_FLAT2", 1, 0},
    {pxP(578, 110, 768, 300), pxL(973, 67, 1024, 399), pxP(578, 110, 768, 300), 1.6f, "PANEL_INGAME_PLAYER2",
     "PANEL_INGAME_PLAYER_FLAT3", 2, 0},
};
// Row for row the small counterpart of kFull. The lying rectangles of seats 1 to 3 are the same as
// in kFull; only their pictures differ. Upright panels, and seat 0 in both layouts, are 102 units
// high instead of about 190.
const SeatPanel kMini[4] = {
    {pxP(0, 922, 191, 1024), pxL(0, 666, 191, 768), pxP(0, 922, 191, 1024), -1.2f, "PANEL_INGAME_PLAYER1_MINI",
     "PANEL_INGAME_PLAYER1_MINI", 0, 2},
    {pxP(0, 140, 191, 242), pxL(0, 67, 51, 399), pxP(0, 140, 191, 242), -1.4f, "PANEL_INGAME_PLAYER2_MINI",
     "PANEL_INGAME_PLAYER_FLAT4", 0, 0},
    {pxP(289, 50, 479, 152), pxL(321, 62, 703, 113), pxP(289, 50, 479, 152), 1.6f, "PANEL_INGAME_PLAYER2_MINI",
     "PANEL_INGAME_PLAYER_FLAT", 1, 0},
    {pxP(578, 140, 768, 242), pxL(973, 67, 1024, 399), pxP(578, 140, 768, 242), 1.6f, "PANEL_INGAME_PLAYER2_MINI",
     "PANEL_INGAME_PLAYER_FLAT4", 2, 0},
};

// opened, opened_hori, closed, closed_hori
struct Bubble {
    // All four are fractions of the seat's panel, and values below 0 or above 1 are normal because
    // a bubble hangs outside it. A closed rectangle has no size and sits on a corner of its opened
    // one, so the bubble grows out of that corner and shrinks back into it. Change an opened
    // rectangle and its closed point has to move along.
    TovRect o, oh, c, ch;
};
// Seats 0 and 1 grow from the bottom left corner, seats 2 and 3 from the bottom right. The lying
// side seats need large factors because their strip is narrow: 0.7 to 5.2 is 4.5 panel widths,
// about 230 units on a 51-unit strip, against 1.3 widths or about 248 units on the 191-unit
// upright panel.
const Bubble kSmall[4] = {
    {fr(0.9, -0.8, 2.2, 0), fr(0.9, -0.8, 2.2, 0), fr(0.9, 0, 0.9, 0), fr(0.9, 0, 0.9, 0)},
    {fr(0.7, 0.4, 2, 1.2), fr(0.7, 0.4, 5.2, 1.2), fr(0.7, 1.2, 0.7, 1.2), fr(0.7, 1.2, 0.7, 1.2)},
    {fr(-1.2, 0, 0.1, 0.8), fr(-0.4, 0, 0.4, 3), fr(0.1, 0.8, 0.1, 0.8), fr(0.4, 3, 0.4, 3)},
    {fr(-1, 0.4, 0.3, 1.2), fr(-4.2, 0.4, 0.3, 1.2), fr(0.3, 1.2, 0.3, 1.2), fr(0.3, 1.2, 0.3, 1.2)},
};
// Seat 0 opens upwards from its bottom left corner; the others open downwards, seat 1 from the top
// left corner and seats 2 and 3 from the top right. For a lying side seat the span is 13.5 panel
// widths, about 688 units on the 51-unit strip.
const Bubble kBig[4] = {
    {fr(0.2, -1, 3.7, 0), fr(0.2, -1, 3.7, 0), fr(0.2, 0, 0.2, 0), fr(0.2, 0, 0.2, 0)},
    {fr(0.2, 1, 3.7, 2), fr(1.2, 0.4, 14.7, 0.9), fr(0.2, 1, 0.2, 1), fr(1.2, 0.4, 1.2, 0.4)},
    {fr(-1.5, 1, 0.8, 2), fr(-1.2, 1, 0.8, 4), fr(0.8, 1, 0.8, 1), fr(0.8, 1, 0.8, 1)},
    {fr(-2.7, 1, 0.8, 2), fr(-13.7, 0.4, -0.2, 0.9), fr(0.8, 1, 0.8, 1), fr(-0.2, 0.4, -0.2, 0.4)},
};
// The upright heights are those of kSmall times 1.8, which makes up for the lower panel: 0.8 of
// 191 is about 153 units and 1.44 of 102 about 147. The lying columns of seats 1 to 3 repeat
// kSmall, since their lying panels have the same rectangles in both sets.
const Bubble kSmallMini[4] = {
    {fr(0.9, -1.44, 2.2, 0), fr(0.9, -1.44, 2.2, 0), fr(0.9, 0, 0.9, 0), fr(0.9, 0, 0.9, 0)},
    {fr(0.7, 0.72, 2, 2.16), fr(0.7, 0.4, 5.2, 1.2), fr(0.7, 2.16, 0.7, 2.16), fr(0.7, 1.2, 0.7, 1.2)},
    {fr(-1.2, 0, 0.1, 1.44), fr(-0.4, 0, 0.4, 3), fr(0.1, 1.44, 0.1, 1.44), fr(0.4, 3, 0.4, 3)},
    {fr(-1, 0.72, 0.3, 2.16), fr(-4.2, 0.4, 0.3, 1.2), fr(0.3, 2.16, 0.3, 2.16), fr(0.3, 1.2, 0.3, 1.2)},
};
// Same correction as in kSmallMini: a height of 1 becomes 1.8, for example 1 to 2.8 for seat 1
// upright. Its lying values for seats 1 to 3 have to stay equal to those in kBig as long as the
// panels coincide.
const Bubble kBigMini[4] = {
    {fr(0.2, -1.8, 3.7, 0), fr(0.2, -1.8, 3.7, 0), fr(0.2, 0, 0.2, 0), fr(0.2, 0, 0.2, 0)},
    {fr(0.2, 1, 3.7, 2.8), fr(1.2, 0.4, 14.7, 0.9), fr(0.2, 1, 0.2, 1), fr(1.2, 0.4, 1.2, 0.4)},
    {fr(-1.5, 1, 0.8, 2.8), fr(-1.2, 1, 0.8, 4), fr(0.8, 1, 0.8, 1), fr(0.8, 1, 0.8, 1)},
    {fr(-2.7, 1, 0.8, 2.8), fr(-13.7, 0.4, -0.2, 0.9), fr(0.8, 1, 0.8, 1), fr(-0.2, 0.4, -0.2, 0.4)},
};
// Chosen by seat. The big bubbles have a picture per side instead of the flip that buildSeat sets
// for the small ones; seats 2 and 3 share one.
const char* const kBigTex[4] = {"PANEL_INGAME_PLAYER_SPEECHBUBBLE_FRAME1", "PANEL_INGAME_PLAYER_SPEECHBUBBLE_FRAME2",
                                "PANEL_INGAME_PLAYER_SPEECHBUBBLE_FRAME3", "PANEL_INGAME_PLAYER_SPEECHBUBBLE_FRAME3"};

// Children of a panel: portrait rectangle (190 x 190 or 191 x 102) and landscape one.
struct Contents {
    // Not every field is filled for every seat: rotP and rotL are set for seats 1 and 3 only, and
    // the back and frame rectangles by fullContents only. buildSeat therefore has to test the seat
    // and the mini flag before it reads them.
    TovRect nameP, nameL;
    bool nameLVisible;
    TovRect rotP, rotL;
    TovRect geberP, geberL;
    TovRect spielP, spielL;
    TovRect backP, backL, frameP, frameL;
};

// These four let the tables below be written in units of the panel itself; the last two arguments
// of px are the panel's reference width and height. p190 serves the square panel, v51 and h51 the
// upright and flat strips of the lying layout, m191 the small panel.
TovRect p190(double l, double t, double r, double b) { return px(l, t, r, b, 190, 190); }
TovRect v51(double l, double t, double r, double b) { return px(l, t, r, b, 51, 382); }
TovRect h51(double l, double t, double r, double b) { return px(l, t, r, b, 382, 51); }
TovRect m191(double l, double t, double r, double b) { return px(l, t, r, b, 191, 102); }

// Seat 0 gets the same rectangles for both orientations because its panel keeps its shape. For the
// other seats the lying values are measured on a strip, so they can't be derived from the upright
// ones.
Contents fullContents(int seat) {
    Contents c;
    c.nameP = p190(17, 150.6, 176, 175.6);
    switch (seat) {
    case 0:
        c.nameL = c.nameP;
        c.nameLVisible = true;
        c.geberP = c.geberL = p190(148, 18.6, 172, 42.6);
        c.spielP = c.spielL = p190(148, 60.6, 172, 123);
        c.backP = c.backL = p190(14, 13, 132, 132);
        c.frameP = c.frameL = p190(12, 11, 138, 138);
        break;
    case 1:
    case 3:
        c.nameL = v51(13, 165, 172, 190);
        // The strip is too narrow for a horizontal name, so the straight label is hidden when
        // lying and buildSeat adds a turned one that uses rotL.
        c.nameLVisible = false;
        c.rotP = c.nameP;
        // The box keeps the 159 x 25 size of the upright name although the strip is just 51 units
        // wide, because the label is turned by 90 degrees. Seats 1 and 3 need different boxes as
        // they turn in opposite directions.
        c.rotL = seat == 1 ? v51(13, 324, 172, 349) : v51(38, 165, 197, 190);
        // Seat 3 mirrors seat 1 about the middle of the 190-unit panel: 148 to 172 becomes 190 -
        // 172 = 18 to 190 - 148 = 42. The markers thus stand right of the picture for seat 1 and
        // left of it for seat 3.
        c.geberP = seat == 1 ? p190(148, 18.6, 172, 42.6) : p190(18, 18.6, 42, 42.6);
        c.geberL = v51(13, 30, 37, 54);
        c.spielP = seat == 1 ? p190(148, 60.6, 172, 123) : p190(18, 60.6, 42, 123);
        c.spielL = v51(13, 72, 37, 134.4);
        c.backP = seat == 1 ? p190(14, 13, 132, 132) : p190(58, 13, 176, 132);
        c.backL = v51(7, 334, 43, 370);
        c.frameP = seat == 1 ? p190(12, 11, 138, 138) : p190(57, 11, 182, 138);
        c.frameL = v51(7, 334, 43, 373);
        break;
    default:
        c.nameL = h51(163, 13, 320, 39);
        c.nameLVisible = true;
        c.geberP = p190(18, 18.6, 42, 42.6);
        c.geberL = h51(32, 12, 56, 36);
        c.spielP = p190(18, 60.6, 42, 123);
        c.spielL = h51(74, 10, 144.3, 37);
        c.backP = p190(58, 13, 176, 132);
        c.backL = h51(334, 7, 370, 43);
        c.frameP = p190(57, 11, 182, 138);
        c.frameL = h51(334, 7, 370, 46);
    }
    return c;
}

// Leaves the back and frame rectangles unset, since buildSeat returns before using them for a
// small panel. The spiel marker is wide here when upright (70.2 x 27) but tall on the side strips
// (24 x 62.4), which decides the picture buildSeat picks.
Contents miniContents(int seat) {
    Contents c;
    switch (seat) {
    case 0:
        c.nameP = c.nameL = m191(15, 63, 176, 88);
        c.nameLVisible = true;
        c.geberP = c.geberL = m191(37, 20, 64, 47);
        c.spielP = c.spielL = m191(81, 20, 151.2, 47);
        break;
    case 1:
    case 3:
        c.nameP = seat == 1 ? m191(15, 12, 176, 37) : m191(15, 12, 176, 38);
        c.nameL = v51(13, 185, 172, 210);
        c.nameLVisible = false;
        c.rotP = c.nameP;
        c.rotL = seat == 1 ? v51(13, 344, 172, 369) : v51(38, 185, 197, 210);
        c.geberP = m191(37, 55, 64, 82);
        c.geberL = v51(13, 30, 37, 54);
        c.spielP = m191(81, 55, 151.2, 82);
        c.spielL = v51(13, 72, 37, 134.4);
        break;
    default:
        c.nameP = m191(15, 12, 176, 38);
        c.nameL = h51(188, 13, 345, 39);
        c.nameLVisible = true;
        c.geberP = m191(37, 55, 64, 82);
        c.geberL = h51(32, 12, 56, 36);
        c.spielP = m191(81, 55, 151.2, 82);
        c.spielL = h51(74, 10, 144.3, 37);
    }
    return c;
}

// Takes dx and dy off both sides, so the size drops by twice the amount and the centre stays put:
// 0.143 to 0.321 with dx = 1/112 becomes about 0.152 to 0.312.
TovRect pressedOf(const TovRect& r, float dx, float dy) {
    return TovRect(r.left + dx, r.top + dy, r.right - dx, r.bottom - dy);
}

} // namespace

// Puts a copy of the texture's region into the design. An unknown texture removes the layer
// instead: callers reuse one design for several addDesign calls, and without the erase the picture
// of the previous state would carry over into the next one.
void IngameScreens::layer(TovWindowDesign& d, const std::string& texture, const std::string& layerName) {
    if (TovTextureRegion* r = app.findDesignTexture(texture))
        d.layers[layerName] = *r;
    else
        d.layers.erase(layerName);
}

// Creates a label with one rectangle for both orientations and then overrides the defaults of
// createIngameTextLabel where asked. With a null parent it is returned unattached and the caller
// has to add it to a window.
TovLabel* IngameScreens::ingameLabel(TovWindow* parent, const std::string& name, const TovRect& r,
                                     const TovColor& colour, const std::string& key, const char* font, int flags,
                                     bool literal, int pass) {
    TovLabel* l = app.createIngameTextLabel(r, r, colour, pass, name, key);
    // A literal label starts empty whatever key was given, and its text is set later by code.
    // Labels with a text key pass false so that the key stays in effect.
    if (literal) {
        l->setUseLiteralText(true);
        l->setText("");
    }
    if (font)
        if (TovFontManager* fm = app.getFontManager())
            l->fontRef() = fm->findFont(font);
    // A negative value keeps the flags the label was created with; 0 is a real value and replaces
    // them.
    if (flags >= 0)
        l->flags = flags;
    if (parent)
        parent->addChild(l);
    return l;
}

// Reads the same tables as buildSeat, so the result matches the "opened" and "opened_hori" designs
// of that seat's big bubble. A seat outside 0 to 3 gives an empty rectangle at the origin instead
// of reading past the table.
TovRect IngameScreens::bigBubbleOpened(int seat, bool mini, bool landscape) {
    if (seat < 0 || seat > 3)
        return TovRect(0.f, 0.f, 0.f, 0.f);
    const Bubble& b = mini ? kBigMini[seat] : kBig[seat];
    return landscape ? b.oh : b.o;
}

// The result has no width or height even for a valid seat: it is the corner point the bubble opens
// from. Don't use its size as a divisor.
TovRect IngameScreens::bigBubbleClosed(int seat, bool mini, bool landscape) {
    if (seat < 0 || seat > 3)
        return TovRect(0.f, 0.f, 0.f, 0.f);
    const Bubble& b = mini ? kBigMini[seat] : kBig[seat];
    return landscape ? b.ch : b.c;
}

// Matches the "closed" designs of the small bubble; like the big one's, it is a point without
// size.
TovRect IngameScreens::smallBubbleClosed(int seat, bool mini, bool landscape) {
    if (seat < 0 || seat > 3)
        return TovRect(0.f, 0.f, 0.f, 0.f);
    const Bubble& b = mini ? kSmallMini[seat] : kSmall[seat];
    return landscape ? b.ch : b.c;
}

// The rectangle the small bubble opens to, in fractions of the seat's panel and not of the screen.
TovRect IngameScreens::smallBubbleOpened(int seat, bool mini, bool landscape) {
    if (seat < 0 || seat > 3)
        return TovRect(0.f, 0.f, 0.f, 0.f);
    const Bubble& b = mini ? kSmallMini[seat] : kSmall[seat];
    return landscape ? b.oh : b.o;
}

// Builds the menu once and makes WND_INGAME the root that the question and chooser builders
// further down look up, so it has to run before them. Children are added from the back to the
// front, starting with the card table.
void IngameScreens::buildIngameMenu() {
    TovMenuManager* mm = menus();
    auto* menu = new TovMenu("MENU_INGAME");
    // A refusal means a menu of that name is already there. The new one still belongs to this
    // method and is deleted, the existing one is taken over, and nothing is built a second time.
    if (!mm->addMenu(menu)) {
        delete menu;
        app.menuIngame = mm->findMenu("MENU_INGAME");
        return;
    }
    app.menuIngame = menu;

    auto* root = new TovWindow("WND_INGAME");
    {
        TovWindowDesign d;
        d.drawPass = 0;
        if (app.ingameBackgroundRegion)
            d.layers["normal"] = *app.ingameBackgroundRegion;
        root->addDesign(d, "normal");
        d.opacity = 0.0;
        root->addDesign(d, "blendout");
        // The upright picture is dropped first, so it can't show up in the lying designs when
        // there is no lying background. The opacity of 0 is still in force here, which is what
        // blendout_hori needs; it goes back to 1 for normal_hori.
        d.layers.clear();
        if (app.ingameBackgroundRegionHori)
            d.layers["normal"] = *app.ingameBackgroundRegionHori;
        root->addDesign(d, "blendout_hori");
        d.opacity = 1.0;
        root->addDesign(d, "normal_hori");
        root->setDesign("normal");
    }
    menu->bindRootWindow(root);

    // The card table itself takes the mouse after every window above it declined.
    kartenTisch = new KartenTisch(*this);
    root->addChild(kartenTisch);

    auto* bar = new TovWindow("WND_INGAME_MENUBAR");
    root->addChild(bar);
    {
        TovWindowDesign d;
        d.drawPass = 2;
        layer(d, "PANEL_INGAME_MENUBAR");
        // The bar is 700 units wide but starts 246 units left of the screen, so upright about a
        // third of it is cut off. Lying, it begins at 0 and shows in full.
        d.rect = pxP(-246, 0, 454, 50);
        bar->addDesign(d, "normal");
        // Up by one whole parent height, which takes the bar off the top edge without changing its
        // size.
        d.rect = menu::moved(d.rect, 0, -1);
        bar->addDesign(d, "blendout");
        d.rect = pxL(0, 0, 707, 67);
        bar->addDesign(d, "normal_hori");
        d.rect = menu::moved(d.rect, 0, -1);
        bar->addDesign(d, "blendout_hori");
        bar->setDesign("normal");
    }
    // The first rectangle is the upright one. It starts at 0.4 because the first 246 / 700 = 0.35
    // of the bar lies off screen there; lying, the caption can start at 0.03.
    TovLabel* caption = app.createIngameTextLabel(fr(0.4, 0.25, 1, 0.75), fr(0.03, 0.2, 1, 0.8), TovColor(1, 1, 1), 2,
                                                  "LABEL_INGAME_MENUBAR", "");
    caption->setUseLiteralText(true);
    bar->addChild(caption);
    const char* buttons[4] = {"CHAT", "POINTS", "HELP", "MENU"};
    for (int i = 0; i < 4; ++i) {
        const std::string name = std::string("BUTTON_INGAME_MENUBAR_") + buttons[i];
        auto* b = new TovButton(name, TovButton::Push);
        b->setKeepAspect(false);
        bar->addChild(b);
        TovWindowDesign d;
        d.drawPass = 2;
        // Fractions of the 700-unit bar, so the buttons stand to its right, outside its own
        // rectangle. The last one ends at 1012, which upright is -246 + 1012 = 766 and still fits
        // a 768-unit width.
        d.rect = px(700 + 78 * i, 0, 778 + 78 * i, 50, 700, 50);
        layer(d, name);
        b->addDesign(d, "normal");
        b->addDesign(d, "normal_hori");
        layer(d, name + "_P");
        b->addDesign(d, "pressed");
        b->addDesign(d, "pressed_hori");
        b->setDesign("normal");
        app.connectButton(b);
    }

    buildPlayerButtonBar(root);
    buildPlayerPanels(root);
    buildMiniPlayerPanels(root);

    auto* centre = new TovLabel("LABEL_INGAME_SCREEN_CENTER_MESSAGE0", "");
    root->addChild(centre);
    {
        // The same d is passed on with changes, so visible and opacity set for "hidden" must come
        // after both normal designs.
        TovWindowDesign d;
        d.opacity = 0.8;
        d.drawPass = 0;
        d.rect = fr(0, 0.46, 1, 0.54);
        centre->addDesign(d, "normal");
        // between the side seats' panels and fans, which are drawn over it: lying, the text reached under them
        d.rect = fr(0.1, 0.34, 0.9, 0.46);
        centre->addDesign(d, "normal_hori");
        // A point in the middle of the parent, shared by both orientations.
        d.rect = fr(0.5, 0.5, 0.5, 0.5);
        d.visible = false;
        d.opacity = 0.0;
        centre->addDesign(d, "hidden");
        centre->addDesign(d, "hidden_hori");
        centre->setDesign("hidden");
    }
    if (TovFontManager* fm = app.getFontManager())
        centre->fontRef() = fm->findFont("FONT_TEXT_NORMAL_DESIGN0");
    centre->flags = 48;
    centre->fitToRect = true;
    centre->shrinkOnly = true;
    centre->setUseLiteralText(true);
}

// Builds the user's bar with two resting places. Not shifted, little more than the edge with the
// arrow shows; shifted, the whole bar is in view. The OPEN and CLOSE buttons share one spot on
// that edge, and the eight buttons sit in wrappers that hold their position and their disabled
// state.
void IngameScreens::buildPlayerButtonBar(TovWindow* parent) {
    auto* bar = new TovWindow("PANEL_INGAME_PLAYER0_BUTTONBAR");
    {
        TovWindowDesign d;
        d.drawPass = 2;
        layer(d, "PANEL_INGAME_PLAYER_BUTTONBAR");
        // 216 units high but starting at 974, so the top 50 units remain visible above 1024. The
        // shifted design moves it up by 166 units, until its lower edge is at 1024.
        d.rect = pxP(272.3, 974, 649.3, 1190);
        bar->addDesign(d, "nonshifted");
        d.rect = pxP(272.3, 808, 649.3, 1024);
        bar->addDesign(d, "shifted");
        layer(d, "PANEL_INGAME_PLAYER_BUTTONBAR2");
        // Right of the user's panel (it ends at 191), so its open arrow is not hidden by it.
        d.rect = pxL(-591, 676, 261, 768);
        bar->addDesign(d, "nonshifted_hori");
        // 702 units to the right of the other place, with the size unchanged at 852 x 92.
        d.rect = pxL(111, 676, 963, 768);
        bar->addDesign(d, "shifted_hori");
        bar->setDesign("nonshifted");
    }
    parent->addChild(bar);

    // Both buttons get the same rectangles, so just one of them may be visible and take input at a
    // time. Whoever shifts the bar has to swap their designs as well.
    for (const char* kind : {"OPEN", "CLOSE"}) {
        const std::string name = std::string("BUTTON_INGAME_PLAYER0_BUTTONBAR_") + kind;
        const std::string tex = std::string("BUTTON_INGAME_PLAYER_BUTTONBAR_") + kind;
        const std::string arrow = std::string(kind) == "OPEN" ? "BUTTON_INGAME_ARROW_RIGHT" : "BUTTON_INGAME_ARROW_LEFT";
        auto* b = new TovButton(name, TovButton::Push);
        bar->addChild(b);
        TovWindowDesign d;
        d.drawPass = 2;
        d.rect = px(158.5, 10, 218.5, 51, 377, 216);
        layer(d, tex);
        b->addDesign(d, "normal");
        layer(d, tex + "_P");
        b->addDesign(d, "pressed");
        // Near the right end of the 852-unit bar, the part that stays in view: with the bar at
        // -591 the arrow starts at 196, just past the user's panel, which ends at 191.
        d.rect = px(787, 21, 837, 71, 852, 92);
        layer(d, arrow);
        b->addDesign(d, "normal_hori");
        layer(d, arrow + "_P");
        b->addDesign(d, "pressed_hori");
        // Both flags stay set for the two designs that follow, so the hidden designs must come
        // last. The lying one is added first as d still holds the lying rectangle; picture and
        // rectangle are then put back for the upright one.
        d.visible = false;
        d.inputEnabled = false;
        layer(d, arrow);
        b->addDesign(d, "hidden_hori");
        d.rect = px(158.5, 10, 218.5, 51, 377, 216);
        layer(d, tex);
        b->addDesign(d, "hidden");
        // OPEN is the visible one at the start, in keeping with the bar's "nonshifted" design.
        b->setDesign(std::string(kind) == "OPEN" ? "normal" : "hidden");
        app.connectButton(b);
    }

    for (int i = 0; i < 8; ++i) {
        const std::string name = "BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON" + std::to_string(i);
        auto* wrap = new TovWindow(name + "_WRAP");
        {
            TovWindowDesign d;
            d.drawPass = 2;
            const int r = i / 4;
            // 0.143 + 0.24 * column is the centre of the button and 34 / 377 half its width.
            // Upright there are two rows of four: i = 5 gives row 1, column 1, so the left edge is
            // 0.383 - 0.090 = 0.293 and the top 145 / 216 = 0.671.
            const double l = 0.143 + 0.24 * (i % 4) - 34.0 / 377;
            d.rect = TovRect(float(l), float((65 + 80 * r) / 216.0), float(l + 68.0 / 377),
                             float((123 + 80 * r) / 216.0));
            wrap->addDesign(d, "normal");
            // Lying, the eight stand in one row, again computed from the centre. The last one (i =
            // 7) has its centre at 0.861 and ends near 0.901, short of the arrow that begins at
            // 787 / 852 = 0.924.
            const double lh = 0.126 + 0.105 * i - 17.0 / 426;
            TovWindowDesign h = d;
            h.rect = TovRect(float(lh), float(4.0 / 23), float(lh + 34.0 / 426), float(19.0 / 23));
            wrap->addDesign(h, "normal_hori");
            // Disabling is done on the wrapper, so the button inside needs no disabled designs of
            // its own. d and h are changed after their normal designs were added.
            d.inputEnabled = false;
            d.opacity = 0.3;
            h.inputEnabled = false;
            h.opacity = 0.3;
            wrap->addDesign(d, "disabled");
            wrap->addDesign(h, "disabled_hori");
            wrap->setDesign("normal");
        }
        bar->addChild(wrap);
        auto* b = new TovButton(name, TovButton::Push);
        b->disableCrossfade();
        wrap->addChild(b);
        const std::string tex = "BUTTON_INGAME_PLAYER_BUTTONBAR_BUTTON" + std::to_string(i);
        TovWindowDesign d;
        d.drawPass = 2;
        layer(d, tex);
        // From button 2 on there is a picture per language in extra layers beside the default one.
        // The German layer uses the plain texture; buttons 0 and 1 have the same picture for both
        // languages.
        if (i >= 2) {
            layer(d, tex, "!normal_deu");
            layer(d, tex + "_ENG", "!normal_eng");
        }
        b->addDesign(d, "normal");
        b->addDesign(d, "normal_hori");
        // Pressed, the button shrinks by a twentieth on each side. The rectangle is relative to
        // the wrapper, so one value fits both orientations.
        d.rect = fr(0.05, 0.05, 0.95, 0.95);
        b->addDesign(d, "pressed");
        b->addDesign(d, "pressed_hori");
        b->setDesign("normal");
        app.connectButton(b);
    }
}

// Builds one seat's panel with everything on it. The children are placed in fractions of the
// panel, so they follow when it slides out or changes orientation. The seat indexes the tables
// unchecked and must be 0 to 3. The name parts n and m keep the two sets apart, for example
// WND_INGAME_PLAYER2 and WND_INGAME_PLAYER2_MINI.
void IngameScreens::buildSeat(TovWindow* parent, int seat, bool mini) {
    const std::string n = std::to_string(seat);
    const std::string m = mini ? "_MINI" : "";
    const SeatPanel& sp = mini ? kMini[seat] : kFull[seat];
    const Contents c = mini ? miniContents(seat) : fullContents(seat);
    // The user's own panel and its contents go one pass later than the other seats', so they are
    // drawn over them.
    const int childPass = seat == 0 ? 2 : 1;

    auto* panel = new TovWindow("WND_INGAME_PLAYER" + n + m);
    panel->setKeepAspect(true);
    panel->setContentAlignment(sp.hAlign, sp.vAlign);
    parent->addChild(panel);
    {
        TovWindowDesign d;
        d.drawPass = childPass;
        const std::string activeP = std::string(sp.texP) + "_A";
        const std::string activeL = std::string(sp.texL) + "_A";
        d.rect = sp.normal;
        layer(d, sp.texP);
        panel->addDesign(d, "manual_normal");
        // Uses the resting picture, so it has to be added before the layer is changed to the
        // active one.
        d.rect = shiftedX(sp.normal, sp.shift);
        panel->addDesign(d, "blendout");
        d.rect = sp.activeP;
        layer(d, activeP);
        panel->addDesign(d, "active");
        d.rect = sp.hori;
        layer(d, sp.texL);
        panel->addDesign(d, "manual_normal_hori");
        d.rect = shiftedX(sp.hori, sp.shift);
        panel->addDesign(d, "blendout_hori");
        // Puts the rectangle back, as d still holds the shifted one from the line before.
        d.rect = sp.hori;
        layer(d, activeL);
        panel->addDesign(d, "active_hori");
        panel->setDesign("manual_normal");
    }

    // Speech bubbles; their rectangle animation runs in fixed time, capped at the
    // tween's maximum speed (a third of a second per move).
    const Bubble& sb = mini ? kSmallMini[seat] : kSmall[seat];
    const Bubble& bb = mini ? kBigMini[seat] : kBig[seat];
    // Calls stay readable while the game chooser is open ("Gesund" of the others,
    // "Pflichtsolo" of the user while he chooses his solo): the bubbles are drawn over the
    // table's windows, and keep clear of the chooser's controls (Ablauf).
    constexpr int bubblePass = kBubblesPass;
    auto* small = new TovWindow("WND_INGAME_PLAYER" + n + m + "_SPEACHBUBBLE_SMALL");
    small->animatedRect().setFixedDuration();
    small->animatedRect().setSpeed(50);
    small->setKeepAspect(true);
    small->setContentAlignment(1, 1);
    panel->addChild(small);
    {
        TovWindowDesign d;
        d.drawPass = bubblePass;
        // One picture serves all seats. Seats 2 and 3 open towards the left from a corner at their
        // right, so it is mirrored for them.
        d.flip = seat >= 2 ? 1 : 0;
        layer(d, "PANEL_INGAME_PLAYER_SPEECHBUBBLE_SMALL");
        d.rect = sb.o;
        small->addDesign(d, "opened");
        d.rect = sb.oh;
        small->addDesign(d, "opened_hori");
        d.rect = sb.c;
        small->addDesign(d, "closed");
        d.rect = sb.ch;
        small->addDesign(d, "closed_hori");
        small->setDesign("closed");
    }
    // The bubble's whole body, above its tail: short answers read at one size in both languages.
    TovLabel* sl = ingameLabel(nullptr, "LABEL_INGAME_PLAYER" + n + m + "_SPEACHBUBBLE_SMALL",
                               fr(0.1, 0.08, 0.9, 0.7), TovColor(0, 0, 0), "", "FONT_TEXT2_NORMAL_DESIGN0", 0x30, true,
                               bubblePass);
    sl->shrinkOnly = true;
    // ingameLabel got a null parent above, so the label is attached here.
    small->addChild(sl);

    auto* big = new TovFrame("FRAME_INGAME_PLAYER" + n + m + "_SPEACHBUBBLE_BIG", 0.1, 0.3, 0.4, 0.4);
    // Drawn over exactly the rectangle its label lays out in, whatever its proportions.
    big->setKeepAspect(false);
    big->animatedRect().setFixedDuration();
    big->animatedRect().setSpeed(50);
    panel->addChild(big);
    {
        TovWindowDesign d;
        d.drawPass = bubblePass;
        layer(d, kBigTex[seat]);
        d.rect = bb.o;
        big->addDesign(d, "opened");
        d.rect = bb.oh;
        big->addDesign(d, "opened_hori");
        d.rect = bb.c;
        big->addDesign(d, "closed");
        d.rect = bb.ch;
        big->addDesign(d, "closed_hori");
        big->setDesign("closed");
    }
    TovLabel* bl = ingameLabel(nullptr, "LABEL_INGAME_PLAYER" + n + m + "_SPEACHBUBBLE_BIG", fr(0.05, 0.2, 0.95, 0.8),
                               TovColor(0, 0, 0), "", "FONT_TEXT2_NORMAL_DESIGN0", 0xB0, true, bubblePass);
    bl->shrinkOnly = true;
    // The bubble is sized to its text in any proportion: the label fills it as laid out,
    // so the text wraps at the bubble's width in both orientations.
    bl->setKeepAspect(false);
    big->addChild(bl);

    // Makes one name label. Side seats call it twice: the straight label shows upright and the
    // turned one lying, so a name has to be written to both. Seats 0 and 2 have the straight label
    // alone, visible in both orientations.
    auto nameLabel = [&](const std::string& name, bool rot) {
        auto* l = new TovLabel(name, "");
        panel->addChild(l);
        TovWindowDesign d;
        d.drawPass = childPass;
        // Dark on the light panels: white names were unreadable on beige.
        d.colour = TovColor(0.22, 0.13, 0.04);
        // rotP and rotL are read for rot alone, which is set just for seats 1 and 3, the ones
        // where the contents tables fill them.
        d.rect = rot ? c.rotP : c.nameP;
        d.visible = !rot;
        l->addDesign(d, "normal");
        d.rect = rot ? c.rotL : c.nameL;
        d.visible = rot ? true : c.nameLVisible;
        l->addDesign(d, "normal_hori");
        if (TovFontManager* fm = app.getFontManager())
            l->fontRef() = fm->findFont("FONT_TEXT2_SMALL_DESIGN0");
        l->flags = rot ? 0x221 : 0x21;
        l->fitToRect = true;
        l->setUseLiteralText(true);
        l->setText("Spieler " + std::to_string(seat + 1));
        // Seats 1 and 3 turn in opposite directions.
        if (rot)
            l->angle = seat == 1 ? -90.0 : 90.0;
        l->setDesign("normal");
    };
    nameLabel("LABEL_INGAME_PLAYER" + n + m + "_NAME", false);
    if (seat == 1 || seat == 3)
        nameLabel("LABEL_INGAME_PLAYER" + n + m + "_NAME_ROT", true);

    auto* geber = new TovWindow("PANEL_INGAME_PLAYER" + n + m + "_GEBER");
    panel->addChild(geber);
    {
        TovWindowDesign d;
        d.drawPass = childPass;
        layer(d, "SYMBOL_INGAME_GEBER");
        d.rect = c.geberP;
        geber->addDesign(d, "normal");
        d.rect = c.geberL;
        geber->addDesign(d, "normal_hori");
        // Stays false for both hidden designs. The lying one comes first because its rectangle is
        // already in d; then the upright rectangle is restored for "hidden".
        d.visible = false;
        geber->addDesign(d, "hidden_hori");
        d.rect = c.geberP;
        geber->addDesign(d, "hidden");
        geber->setDesign("hidden");
    }

    auto* spiel = new TovWindow("PANEL_INGAME_PLAYER" + n + m + "_SPIEL");
    panel->addChild(spiel);
    {
        TovWindowDesign d;
        d.drawPass = childPass;
        // Seat 0 has the same marker rectangle in both orientations and gets no "_hori" designs;
        // the other seats run through a second round for them.
        for (int hor = 0; hor < (seat == 0 ? 1 : 2); ++hor) {
            // Has to be set again in each round, since the hidden design at the end of the upright
            // round leaves it false.
            d.visible = true;
            d.rect = hor ? c.spielL : c.spielP;
            // Markers taller than wide carry the "_vert" pictures.
            bool vert;
            // In a small panel the marker is tall only on the lying strips of seats 1 and 3. In a
            // full panel it is tall everywhere except on the flat strip of seat 2, where it
            // measures 70.3 x 27.
            if (mini)
                vert = hor && seat != 2;
            else
                vert = !(hor && seat == 2);
            const std::string suffix = vert ? "_vert" : "";
            for (const char* s : {"_frz", "_deu", "_frz_eng", "_deu_eng"})
                for (int t = 0; t < 22; ++t) {
                    // The "_vert" suffix goes into the texture name but not into the design name.
                    // Code that picks a design needs the number, the language part and "_hori", as
                    // in "spielart5_deu_eng_hori", and needn't know the marker's shape.
                    layer(d, "SYMBOL_INGAME_SPIELART" + std::to_string(t) + s + suffix);
                    spiel->addDesign(d, "spielart" + std::to_string(t) + s + (hor ? "_hori" : ""));
                }
            d.visible = false;
            spiel->addDesign(d, hor ? "hidden_hori" : "hidden");
        }
        spiel->setDesign("hidden");
    }

    // Small panels carry no portrait. The rectangles used from here on are not set by
    // miniContents, so this return must stay in front of them.
    if (mini)
        return;
    auto plain = [&](const std::string& name, const TovRect& rp, const TovRect& rl, const char* tex) {
        auto* w = new TovWindow(name);
        panel->addChild(w);
        TovWindowDesign d;
        d.drawPass = childPass;
        layer(d, tex);
        d.rect = rp;
        w->addDesign(d, "normal");
        d.rect = rl;
        w->addDesign(d, "normal_hori");
        w->setDesign("normal");
    };
    // Background, face and frame are added in this order so that the frame ends up on top of the
    // picture.
    plain("PANEL_INGAME_PLAYER" + n + "_BACK", c.backP, c.backL, "PANEL_INGAME_PLAYER_BACK");
    auto* face = new TovWindow("PANEL_INGAME_PLAYER" + n + "_FACE");
    panel->addChild(face);
    {
        TovWindowDesign d;
        d.drawPass = childPass;
        for (int i = 0; i < 12; ++i) {
            const std::string img = "IMAGE_PROFILBILD" + std::to_string(i);
            layer(d, img);
            // Set in each round, because for seats 1 to 3 the previous one left the lying
            // rectangle in d. Seat 0 gets no "_hori" designs here, its picture being in the same
            // place in both orientations.
            d.rect = c.backP;
            face->addDesign(d, img);
            if (seat != 0) {
                d.rect = c.backL;
                face->addDesign(d, img + "_hori");
            }
        }
        face->setDesign("IMAGE_PROFILBILD0");
    }
    plain("PANEL_INGAME_PLAYER" + n + "_FRAME", c.frameP, c.frameL, "PANEL_INGAME_PLAYER_FRAME");
}

void IngameScreens::buildPlayerPanels(TovWindow* parent) {
    for (int seat = 0; seat < 4; ++seat)
        buildSeat(parent, seat, false);
}

// Adds the small panels beside the full ones under the same parent. Both sets then exist at the
// same time, and which of them is seen is decided by their designs, not here.
void IngameScreens::buildMiniPlayerPanels(TovWindow* parent) {
    for (int seat = 0; seat < 4; ++seat)
        buildSeat(parent, seat, true);
}

// --- question panels, chooser, evaluation, match finished -----------------------------

namespace {

// Gives a panel its two places and starts it outside. The design comes in by value: the caller's
// picture and pass are used for all four designs, and its own copy keeps its rectangle.
void outsideInside(TovWindow* panel, const TovRect& in, const TovRect& inH, const TovRect& out, const TovRect& outH,
                   TovWindowDesign d) {
    d.rect = in;
    panel->addDesign(d, "inside");
    d.rect = inH;
    panel->addDesign(d, "inside_hori");
    d.rect = out;
    panel->addDesign(d, "outside");
    d.rect = outH;
    panel->addDesign(d, "outside_hori");
    panel->setDesign("outside");
}

// Where the question panels lie while asking: below the seats' short answers (the bubbles
// of the side and top seats) and above the user's hand and bubble, so that a player reads
// what the others said and sees the own cards while deciding. The panel the tables give
// reached over all of them.
const TovRect kFrageP = pxP(40, 364, 728, 620);
// Centred like the upright one: (268 + 756) / 2 = 512, the middle of a 1024-unit width.
const TovRect kFrageL = pxL(268, 220, 756, 430);

// Makes a wrapper without a picture or a rectangle of its own, so the panel inside can be placed
// in the coordinates of the wrapper's parent. The caller has to attach it.
TovWindow* wholeParent(const std::string& name) {
    auto* w = new TovWindow(name);
    TovWindowDesign d;
    d.drawPass = 2;
    w->addDesign(d, "normal");
    w->addDesign(d, "normal_hori");
    w->setDesign("normal");
    return w;
}

} // namespace

// Adds the yes/no question to the in-game root, outside the screen at first. Without WND_INGAME it
// returns and builds nothing, so buildIngameMenu has to come first. The question's text is literal
// and starts empty; it must be set before the panel is brought in.
void IngameScreens::buildJaNeinQuestionWindow() {
    TovWindow* root = find("WND_INGAME");
    if (!root)
        return;
    TovWindow* outer = wholeParent("WND_INGAME_SPIELABFRAGE_JANEIN");
    root->addChild(outer);
    auto* panel = new TovWindow("PANEL_INGAME_SPIELABFRAGE_JANEIN");
    outer->addChild(panel);
    TovWindowDesign d;
    d.drawPass = 2;
    layer(d, "PANEL_INGAME_OVERLAY");
    outsideInside(panel, kFrageP, kFrageL, menu::moved(kFrageP, 0.f, -1.f), menu::moved(kFrageL, 0.f, -1.f), d);
    ingameLabel(panel, "LABEL_INGAME_SPIELABFRAGE_JANEIN", fr(0.143, 0.1, 0.857, 0.34), TovColor(0, 0, 0), "",
                "FONT_TEXT2_NORMAL_DESIGN0", 0x30, true);
    for (int yes = 0; yes < 2; ++yes) {
        const std::string name = yes ? "BUTTON_INGAME_SPIELABFRAGE_JANEIN_YES" : "BUTTON_INGAME_SPIELABFRAGE_JANEIN_NO";
        const std::string tex = yes ? "BUTTON_INGAME_YES" : "BUTTON_INGAME_NO";
        auto* b = new TovButton(name, TovButton::Push);
        panel->addChild(b);
        TovWindowDesign bd;
        bd.drawPass = 2;
        // No is at the left and yes at the right, mirrored about the middle: 1 - 0.321 = 0.679 and
        // 1 - 0.143 = 0.857.
        bd.rect = yes ? fr(0.679, 0.4, 0.857, 0.88) : fr(0.143, 0.4, 0.321, 0.88);
        layer(bd, tex);
        b->addDesign(bd, "normal");
        b->addDesign(bd, "normal_hori");
        bd.rect = pressedOf(bd.rect, 1.f / 112, 1.f / 112);
        layer(bd, tex + "_P");
        b->addDesign(bd, "pressed");
        b->addDesign(bd, "pressed_hori");
        b->setDesign("normal");
        app.connectButton(b);
    }
}

// Same build-up as the yes/no question, with three wide buttons below each other. Their captions
// are literal labels too, so code has to fill them in for each question and may disable single
// rows through their wrappers.
void IngameScreens::build123QuestionWindow() {
    TovWindow* root = find("WND_INGAME");
    if (!root)
        return;
    TovWindow* outer = wholeParent("WND_INGAME_SPIELABFRAGE_123");
    root->addChild(outer);
    auto* panel = new TovWindow("PANEL_INGAME_SPIELABFRAGE_123");
    outer->addChild(panel);
    TovWindowDesign d;
    d.drawPass = 2;
    layer(d, "PANEL_INGAME_OVERLAY");
    outsideInside(panel, kFrageP, kFrageL, menu::moved(kFrageP, 0.f, -1.f), menu::moved(kFrageL, 0.f, -1.f), d);
    ingameLabel(panel, "LABEL_INGAME_SPIELABFRAGE_123", fr(1.0 / 7, 0.06, 6.0 / 7, 0.22), TovColor(0, 0, 0), "",
                "FONT_TEXT2_NORMAL_DESIGN0", 0x30, true);
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "BUTTON_INGAME_SPIELABFRAGE_123_" + std::to_string(n);
        // "WRAP" follows the number without an underscore, unlike the wrappers of the button bar;
        // a lookup by name has to use this form.
        auto* wrap = new TovWindow(name + "WRAP");
        panel->addChild(wrap);
        TovWindowDesign wd;
        wd.drawPass = 2;
        // Rows are 0.18 high at a distance of 0.235, which leaves gaps of 0.055: 0.26 to 0.44,
        // 0.495 to 0.675 and 0.73 to 0.91.
        wd.rect = fr(1.0 / 7, 0.26 + 0.235 * (n - 1), 6.0 / 7, 0.44 + 0.235 * (n - 1));
        wrap->addDesign(wd, "manual_normal");
        wrap->addDesign(wd, "manual_normal_hori");
        wd.opacity = 0.5;
        wd.inputEnabled = false;
        wrap->addDesign(wd, "disabled");
        wrap->addDesign(wd, "disabled_hori");
        wrap->setDesign("manual_normal");
        auto* b = new TovFrameButton(name, TovButton::Push, 0.12, 0.3, 0.3, 0.3);
        wrap->addChild(b);
        TovWindowDesign bd;
        bd.drawPass = 2;
        layer(bd, "BUTTON_INGAME_FRAME");
        b->addDesign(bd, "normal");
        b->addDesign(bd, "normal_hori");
        layer(bd, "BUTTON_INGAME_FRAME_P");
        b->addDesign(bd, "pressed");
        b->addDesign(bd, "pressed_hori");
        b->setDesign("normal");
        app.connectButton(b);
        TovLabel* l = ingameLabel(b, "LABEL_INGAME_SPIELABFRAGE_123_" + std::to_string(n), fr(0.2, 0.1, 0.8, 0.9),
                                  TovColor(0, 0, 0), "", "FONT_TEXT_SMALL_DESIGN0", 0x30 | 0x200, true);
        // at the font's size where the narrower panel's buttons hold it, else shrunk into them
        l->fitToRect = true;
        l->shrinkOnly = true;
    }
}

// Builds the chooser: headline, line, picture between two arrows, its name below, and a start
// button. The outside places are given outright instead of by moving the inside ones; upright, 246
// to 618 goes to -784 to -412, the same height of 372, while the width drops from 768 to 660.
void IngameScreens::buildSpielwahlWindow() {
    TovWindow* root = find("WND_INGAME");
    if (!root)
        return;
    TovWindow* outer = wholeParent("WND_INGAME_SPIELWAHL");
    root->addChild(outer);
    auto* panel = new TovWindow("PANEL_INGAME_SPIELWAHL");
    outer->addChild(panel);
    TovWindowDesign d;
    d.drawPass = 2;
    layer(d, "PANEL_INGAME_OVERLAY");
    // below the top seat's name panel, and the side seats' ones upright; it ends above
    // the hand so the cards' corners stay readable while the user chooses
    outsideInside(panel, pxP(0, 246, 768, 618), pxL(230, 118, 790, 448), pxP(50, -784, 710, -412),
                  pxL(230, -758, 790, -428), d);
    // Positions inside the panel on a grid of 56 x 440, used for both orientations, so the
    // contents stretch with the panel.
    auto r = [](double l, double t, double rr, double b) { return px(l, t, rr, b, 56, 440); };

    auto* line = new TovFrame("FRAME_INGAME_SPIELWAHL_LINE_HEADLINE", 0.3, 0, 0.3, 0);
    panel->addChild(line);
    {
        TovWindowDesign ld;
        ld.drawPass = 2;
        layer(ld, "LINE");
        // The line has to stay below the headline: upright the text ends at 85 and the line begins
        // at 90, lying they are at 105 and 110.
        ld.rect = r(6, 90, 50, 107);
        line->addDesign(ld, "normal");
        ld.rect = r(6, 110, 50, 127);
        line->addDesign(ld, "normal_hori");
        line->setDesign("normal");
    }
    TovLabel* head = app.createIngameTextLabel(r(6, 45, 50, 85), r(6, 70, 50, 105), TovColor(0, 0, 0), 2,
                                               "LABEL_INGAME_SPIELWAHL_HEADLINE", "TEXT_SPIELWAHL");
    panel->addChild(head);

    auto* start = new TovFrameButton("BUTTON_INGAME_SPIELWAHL_START", TovButton::Push, 0.12, 0.3, 0.3, 0.3);
    panel->addChild(start);
    {
        TovWindowDesign bd;
        bd.drawPass = 2;
        bd.rect = r(34, 352, 49, 412);
        layer(bd, "BUTTON_INGAME_FRAME");
        start->addDesign(bd, "normal");
        start->addDesign(bd, "normal_hori");
        layer(bd, "BUTTON_INGAME_FRAME_P");
        start->addDesign(bd, "pressed");
        start->addDesign(bd, "pressed_hori");
        start->setDesign("normal");
        app.connectButton(start);
    }
    // The one label here made by ingameLabel with a text key, hence literal is false. The null
    // font keeps the one it was created with.
    TovLabel* sl = ingameLabel(start, "LABEL_INGAME_SPIELWAHL_START", fr(0.2, 0.2, 0.8, 0.8), TovColor(0, 0, 0),
                               "TEXT_SPIELWAHL_START", nullptr, 0x30, false);
    sl->shrinkOnly = true;

    for (int right = 0; right < 2; ++right) {
        const std::string name = right ? "BUTTON_INGAME_SPIELWAHL_RIGHT" : "BUTTON_INGAME_SPIELWAHL_LEFT";
        const std::string tex = right ? "BUTTON_INGAME_ARROW_RIGHT" : "BUTTON_INGAME_ARROW_LEFT";
        auto* b = new TovButton(name, TovButton::Push);
        panel->addChild(b);
        TovWindowDesign bd;
        bd.drawPass = 2;
        // Mirrored on the 56-unit grid: 10 to 15 becomes 56 - 15 = 41 to 56 - 10 = 46.
        bd.rect = right ? r(41, 180, 46, 260) : r(10, 180, 15, 260);
        layer(bd, tex);
        b->addDesign(bd, "normal");
        b->addDesign(bd, "normal_hori");
        layer(bd, tex + "_P");
        b->addDesign(bd, "pressed");
        b->addDesign(bd, "pressed_hori");
        b->setDesign("normal");
        app.connectButton(b);
    }

    auto* bild = new TovWindow("PANEL_INGAME_SPIELWAHL_SPIELART");
    bild->setKeepAspect(true);
    bild->setContentAlignment(1, 1);
    panel->addChild(bild);
    {
        TovWindowDesign bd;
        bd.drawPass = 2;
        bd.rect = r(12, 180, 44, 260);
        // The design names are those of the seat markers without "_hori", so the same number and
        // language part select the picture here. That makes 22 x 4 = 88 designs, which differ in
        // nothing but their picture.
        for (int t = 0; t < 22; ++t)
            for (const char* s : {"_frz", "_deu", "_frz_eng", "_deu_eng"}) {
                layer(bd, "SYMBOL_INGAME_SPIELART" + std::to_string(t) + s);
                bild->addDesign(bd, "spielart" + std::to_string(t) + s);
            }
        bild->setDesign("spielart0_frz");
    }
    // Begins at 260, exactly where the picture ends. The text is literal, so it has to be changed
    // together with the picture's design.
    TovLabel* name = ingameLabel(panel, "LABEL_INGAME_SPIELWAHL_SPIELART", r(12, 260, 44, 300), TovColor(0, 0, 0), "",
                                 "FONT_TEXT2_NORMAL_DESIGN0", 0x30, true);
    name->shrinkOnly = true;
}

} // namespace ingame
