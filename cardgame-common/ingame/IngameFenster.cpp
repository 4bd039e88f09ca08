/*
 * Builds the in-game windows and overlays as trees: an outer window, a panel, then lines, labels
 * and buttons placed in fractions of their parent. The pause, restart and save overlays are
 * registered with the menu, the other windows hang under the root they are given. Designs come in
 * pairs, a plain name for portrait and the same name with _hori for landscape. Literal labels
 * start empty, for other code to fill. The chat list alone needs a second step, fitChatList, once
 * its text has been rebuilt and again when the screen size changes.
 */
#include "ingame/IngameFenster.h"

#include "gfx/TovFont.h"
#include "gfx/TovRenderContext.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovScrollView.h"
#include "gui/TovWindow.h"
#include "ingame/ChatView.h"
#include "ingame/PunkteTabelleView.h"
#include "menu/BildschirmBau.h"
#include "menu/HinweisOverlay.h"
#include "menu/ScreenBuilder.h"

#include <algorithm>
#include <utility>

using namespace TovEngine;
using menu::px;
using menu::pxL;
using menu::pxP;

namespace ingame {

namespace {

const TovColor kSchwarz(0, 0, 0);

// Takes doubles, so rectangles can be written with 0.2 instead of 0.2f.
TovRect fr(double l, double t, double r, double b) { return TovRect(float(l), float(t), float(r), float(b)); }

// Groups parts under one name without a picture of its own. One design serves both orientations,
// and its rectangle stays at the default. The window is already in the parent when it is returned;
// the pointer is there for adding parts to it.
TovWindow* container(TovWindow* parent, const std::string& name, int layer) {
    auto* w = new TovWindow(name);
    TovWindowDesign d;
    d.drawPass = layer;
    w->addDesign(d, "normal");
    w->addDesign(d, "normal_hori");
    w->setDesign("normal");
    parent->addChild(w);
    return w;
}

// A panel that slides down from one screen height above.
TovWindow* panelInOut(menu::BildschirmBau& bau, TovWindow* parent, const std::string& name,
                      const PanelPlatz& platz, int layer, const char* initial) {
    // The two rectangles are those of the inside designs. initial names the starting design
    // without _hori: "inside" starts the panel in place, "outside" above the screen.
    const TovRect &p = platz.portrait, &l = platz.landscape;
    auto* panel = new TovWindow(name);
    TovWindowDesign d;
    d.drawPass = layer;
    bau.setLayer(d, "normal", "PANEL_INGAME_OVERLAY");
    d.rect = p;
    panel->addDesign(d, "inside");
    d.rect = l;
    panel->addDesign(d, "inside_hori");
    // Only the rectangle differs from the inside designs; d keeps its layer and picture, so the
    // panel looks the same all the way. A top edge at 0.2 moves to -0.8.
    d.rect = menu::moved(p, 0.f, -1.f);
    panel->addDesign(d, "outside");
    d.rect = menu::moved(l, 0.f, -1.f);
    panel->addDesign(d, "outside_hori");
    panel->setDesign(initial);
    parent->addChild(panel);
    return panel;
}

void line(menu::BildschirmBau& bau, TovWindow* parent, const std::string& name, const TovRect& r, int layer,
          const TovRect* landscape = nullptr) {
    auto* f = new TovFrame(name, 0.3, 0, 0.3, 0);
    TovWindowDesign d;
    d.drawPass = layer;
    bau.setLayer(d, "normal", "LINE");
    d.rect = r;
    f->addDesign(d, "normal");
    // Without a landscape rectangle d.rect still holds r, and both orientations share it.
    if (landscape)
        d.rect = *landscape;
    f->addDesign(d, "normal_hori");
    f->setDesign("normal");
    parent->addChild(f);
}

// fontBase without its design suffix; flags < 0 keeps the program's label style.
TovLabel* textLabel(menu::BildschirmBau& bau, TovWindow* parent, const std::string& name, const TovRect& r,
                    int layer, const std::string& key, const char* fontBase, int flags, bool literal,
                    const TovRect* landscape = nullptr, const TovColor& colour = kSchwarz) {
    // r serves both orientations unless landscape is given. Callers need the second one when the
    // panel's shape changes with the orientation, because the fractions of the panel then change
    // too.
    TovLabel* l = bau.createIngameTextLabel(r, landscape ? *landscape : r, layer, colour, name, key);
    if (fontBase)
        l->font = bau.designFont(fontBase);
    if (flags >= 0)
        l->flags = flags;
    // The empty text replaces the key, so a literal label shows nothing until its real text is
    // set, such as a player's name.
    if (literal) {
        l->setUseLiteralText(true);
        l->setText("");
    }
    parent->addChild(l);
    return l;
}

// A framed push button with the in-game frame pictures and its centred text.
TovFrameButton* frameButton(menu::BildschirmBau& bau, TovWindow* parent, TovFrameButton* b, const TovRect& r,
                            int layer) {
    // Takes a button that the caller has created but not yet added, puts it into parent and
    // returns it, so that a caption can become its child. d is reused: only the picture changes
    // for the pressed designs, so the button keeps its place while held down.
    TovWindowDesign d;
    d.drawPass = layer;
    d.rect = r;
    bau.setLayer(d, "normal", "BUTTON_INGAME_FRAME");
    b->addDesign(d, "normal");
    b->addDesign(d, "normal_hori");
    bau.setLayer(d, "normal", "BUTTON_INGAME_FRAME_P");
    b->addDesign(d, "pressed");
    b->addDesign(d, "pressed_hori");
    b->setDesign("normal");
    parent->addChild(b);
    bau.connectButton(b);
    return b;
}

// The frame buttons of the pause and restart panels, one row each.
void frameButtons(menu::BildschirmBau& bau, TovWindow* panel, const std::string& prefix,
                  const std::vector<std::pair<int, const char*>>& knoepfe, double top, double pitch, double hoehe) {
    const int layer = menu::kOverlayLayer;
    for (size_t row = 0; row < knoepfe.size(); ++row) {
        // The number comes from the entry and not from the row, so a list may leave gaps without
        // renaming its buttons: the fourth row of the pause panel is BUTTON4, because 3 is absent
        // there.
        const std::string nummer = std::to_string(knoepfe[row].first);
        // pitch must exceed hoehe, or the rows touch. With the pause panel's 180, 130 and 110 the
        // rows begin at 180, 310 and so on up to 830, and the last one ends at 940 of 1024.
        const double y = top + pitch * double(row);
        auto* b = frameButton(bau, panel,
                              new TovFrameButton("BUTTON_INGAME_" + prefix + "_BUTTON" + nummer, 0.12, 0.3, 0.3, 0.3),
                              px(75, y, 309, y + hoehe, 384, 1024), layer);
        // The label is a child of the button, so these are fractions of the button: a tenth stays
        // free on each side for the frame.
        const TovRect innen(0.1f, 0.1f, 0.9f, 0.9f);
        TovLabel* l = textLabel(bau, b, "LABEL_INGAME_" + prefix + "_BUTTON" + nummer, innen, layer,
                                knoepfe[row].second, "FONT_TEXT_SMALL", menu::kMitteH | menu::kMitteV, false);
        // at the font's size; a caption too wide for its frame (a wider font, a longer
        // language) shrinks into it
        l->fitToRect = true;
        l->shrinkOnly = true;
    }
}

// An overlay panel: grey backdrop, sliding panel, underlined headline.
TovWindow* overlayPanel(menu::BildschirmBau& bau, TovWindow* overlay, const std::string& name, const TovRect& p,
                        const TovRect& l, const std::string& lineName, const TovRect& lineRect,
                        const std::string& headName, const TovRect& headRect, const std::string& headKey) {
    // The backdrop goes into the overlay and not into the panel, so it stays put while the panel
    // slides; line and headline are children of the panel and travel with it. The panel is
    // returned for the caller's buttons.
    const int layer = menu::kOverlayLayer;
    bau.buildGrayOverlay(overlay, layer);
    TovWindow* panel = menu::slidePanel(bau, overlay, name, p, l, "PANEL_INGAME_OVERLAY", "blendout");
    line(bau, panel, lineName, lineRect, layer);
    textLabel(bau, panel, headName, headRect, layer, headKey, nullptr, -1, false);
    return panel;
}

} // namespace

void buildPauseOverlay(menu::BildschirmBau& bau, TovMenu& ingameMenu) {
    TovWindow* overlay = menu::overlayRoot("WND_OVERLAY_INGAME_PAUSE");
    TovWindow* panel = overlayPanel(bau, overlay, "PANEL_OVERLAY_INGAME_PAUSE", pxP(155, 151, 610, 774),
                                    pxL(283, 61, 747, 682), "FRAME_INGAME_PAUSE_LINE_HEADLINE",
                                    px(50, 130, 334, 147, 384, 1024), "LABEL_INGAME_PAUSE_HEADLINE",
                                    px(50, 80, 334, 130, 384, 1024), "TEXT_PAUSE");
    // These numbers become part of the button and label names, so changing one also changes the
    // name under which the button must be looked up.
    frameButtons(bau, panel, "PAUSE",
                 {{0, "TEXT_CONTINUE"}, {1, "TEXT_RESTART"}, {2, "TEXT_SAVE"}, {4, "TEXT_HELP"},
                  {5, "TEXT_OPTIONS"}, {6, "TEXT_EXIT"}},
                 180, 130, 110);
    // Handed to the menu last, when the tree is complete.
    ingameMenu.registerWindow(overlay);
}

// Built like the pause overlay, but with three taller rows: 250 to 430, 470 to 650 and 690 to 870
// of 1024, which leaves 40 between them.
void buildRestartOverlay(menu::BildschirmBau& bau, TovMenu& ingameMenu) {
    TovWindow* overlay = menu::overlayRoot("WND_OVERLAY_INGAME_RESTART");
    TovWindow* panel = overlayPanel(bau, overlay, "PANEL_OVERLAY_INGAME_RESTART", pxP(155, 151, 610, 474),
                                    pxL(283, 61, 747, 382), "FRAME_INGAME_RESTART_LINE_HEADLINE",
                                    px(50, 190, 334, 225, 384, 1024), "LABEL_INGAME_RESTART_HEADLINE",
                                    px(50, 100, 334, 200, 384, 1024), "TEXT_REPEAT");
    frameButtons(bau, panel, "RESTART", {{0, "TEXT_RESTART_GAME"}, {1, "TEXT_RESTART_PARTY"}, {2, "TEXT_BACK"}},
                 250, 220, 180);
    ingameMenu.registerWindow(overlay);
}

// This overlay has no headline, so it is put together here and not through overlayPanel. The
// question and the two round buttons share a grid of 28 by 44 units, on which No and Yes each lie
// 4 units from their side's edge.
void buildSaveOverrideOverlay(menu::BildschirmBau& bau, TovMenu& ingameMenu) {
    const int layer = menu::kOverlayLayer;
    TovWindow* overlay = menu::overlayRoot("WND_OVERLAY_SAVE_OVERRIDE");
    bau.buildGrayOverlay(overlay, layer);
    TovWindow* panel = menu::slidePanel(bau, overlay, "PANEL_SAVE_OVERRIDE", pxP(50, 250, 710, 610),
                                        pxL(230, 50, 790, 500), "PANEL_MENU_OVERLAY", "normal");
    const TovRect t = px(3, 5, 25, 30, 28, 44);
    TovLabel* l = bau.createTextLabel(t, t, layer, kSchwarz, "LABEL_SAVE_OVERRIDE", "TEXT_SAVE_OVERRIDE");
    l->font = bau.designFont("FONT_TEXT2_SMALL");
    l->flags = menu::kMitteH | menu::kMitteV | menu::kMehrzeilig;
    panel->addChild(l);
    const TovRect no = px(4, 29, 9, 39, 28, 44), yes = px(19, 29, 24, 39, 28, 44);
    menu::roundButton(bau, panel, "BUTTON_SAVE_OVERRIDE_NO", no, no, "BUTTON_INGAME_NO", layer);
    menu::roundButton(bau, panel, "BUTTON_SAVE_OVERRIDE_YES", yes, yes, "BUTTON_INGAME_YES", layer);
    ingameMenu.registerWindow(overlay);
}

// withCalculation chooses between a scrolling text and a single label that shrinks into the same
// area. Both branches call the label LABEL_INGAME_AUSWERTUNG_TEXT0, so code that looks it up by
// name need not know which one was built.
void buildAuswertungWindow(menu::BildschirmBau& bau, TovWindow& ingameRoot, bool withCalculation,
                           const PanelPlatz& platz) {
    const int L = 2;
    TovWindow* outer = container(&ingameRoot, "WND_INGAME_AUSWERTUNG", L);
    TovWindow* panel = panelInOut(bau, outer, "PANEL_INGAME_AUSWERTUNG", platz, L, "outside");
    // The parts placed directly in this panel share one grid of 56 by 88 units. The text area
    // takes 26 to 64 of its height, and the columns of the two parties begin right below at 65.
    auto r = [](double l, double t, double rr, double b) { return px(l, t, rr, b, 56, 88); };
    line(bau, panel, "FRAME_INGAME_AUSWERTUNG_LINE_HEADLINE", r(6, 15, 35, 17), L);
    textLabel(bau, panel, "LABEL_INGAME_AUSWERTUNG_HEADLINE", r(6, 6, 50, 14), L, "TEXT_EVALUATION", nullptr, -1,
              false);
    textLabel(bau, panel, "LABEL_INGAME_AUSWERTUNG_HEADLINE0", r(6, 16, 50, 26), L, "", "FONT_TEXT2_LARGE", 0x30, true)
        ->shrinkOnly = true;

    const int textFlags = menu::kMehrzeilig | menu::kLinks | menu::kOben;
    if (withCalculation) {
        auto* scroll = new TovScrollView("SCROLLVIEW_INGAME_AUSWERTUNG_RECHNUNG");
        panel->addChild(scroll);
        {
            TovWindowDesign d;
            d.drawPass = L;
            d.rect = r(6, 26, 50, 64);
            d.clipChildren = true;
            scroll->addDesign(d, "normal");
            scroll->addDesign(d, "normal_hori");
            scroll->setDesign("normal");
        }
        // Without a score table the scrollable is a plain window.
        auto* scrollable = container(scroll, "SCROLLABLE_INGAME_AUSWERTUNG_RECHNUNG", L);
        // container has made exactly these two designs, so the results of findDesign are used
        // without a check; a design renamed there must be renamed here as well.
        for (const char* n : {"normal", "normal_hori"}) {
            scrollable->findDesign(n)->clipChildren = true;
            scrollable->findDesign(n)->clipMouse = true;
        }
        // The label covers the whole scrollable with fitting switched off, since a long
        // calculation is meant to scroll and not to shrink.
        textLabel(bau, scrollable, "LABEL_INGAME_AUSWERTUNG_TEXT0", fr(0, 0, 1, 1), L, "", "FONT_TEXT2_SMALL4",
                  textFlags, true)
            ->fitToRect = false;
    } else {
        // the small size the scrolling text uses is not loaded by every program; this
        // one is, and the line shrinks into its place
        textLabel(bau, panel, "LABEL_INGAME_AUSWERTUNG_TEXT0", r(6, 26, 50, 64), L, "", "FONT_TEXT2_SMALL2",
                  textFlags, true)
            ->shrinkOnly = true;
    }

    const TovColor grey(0.3, 0.3, 0.3);
    // Two columns, 6 to 28 and 28 to 50, each with a heading above two names: TEXT1 and TEXT3
    // stand on the left, TEXT2 and TEXT4 on the right. grey decides both the colour and the group
    // with which a label shares its text size.
    const struct {
        const char* name;
        TovRect rect;
        bool grey;
    } columns[] = {
        {"LABEL_INGAME_AUSWERTUNG_HEADLINE1", r(6, 65, 28, 72), true},
        {"LABEL_INGAME_AUSWERTUNG_HEADLINE2", r(28, 65, 50, 72), true},
        {"LABEL_INGAME_AUSWERTUNG_TEXT1", r(6, 72, 28, 77), false},
        {"LABEL_INGAME_AUSWERTUNG_TEXT2", r(28, 72, 50, 77), false},
        {"LABEL_INGAME_AUSWERTUNG_TEXT3", r(6, 77, 28, 82), false},
        {"LABEL_INGAME_AUSWERTUNG_TEXT4", r(28, 77, 50, 82), false},
    };
    std::vector<TovLabel*> headings, names;
    for (const auto& c : columns) {
        TovLabel* l = textLabel(bau, panel, c.name, c.rect, L, "", "FONT_TEXT2_NORMAL", 0x30, true, nullptr,
                                c.grey ? grey : kSchwarz);
        l->shrinkOnly = true;
        (c.grey ? headings : names).push_back(l);
    }
    // The two parties' headings and their players' names each keep one size.
    TovLabel::shareTextScale(headings);
    TovLabel::shareTextScale(names);

    menu::roundButton(bau, panel, "BUTTON_INGAME_AUSWERTUNG_SAVE", r(35, 6, 44, 16), r(35, 6, 44, 16), "BUTTON_SAVE",
                      L);
    menu::roundButton(bau, panel, "BUTTON_INGAME_AUSWERTUNG_CLOSE", r(43, 6, 52, 16), r(43, 6, 52, 16),
                      "BUTTON_INGAME_YES", L);
}

// Lays the end of a party out on a grid of 56 by 440 units. The four buttons form two rows of two,
// with 7 units free at either side and 4 between the columns.
void buildPartyFinishedWindow(menu::BildschirmBau& bau, TovWindow& ingameRoot, const PanelPlatz& platz) {
    const int L = 2;
    TovWindow* outer = container(&ingameRoot, "WND_INGAME_PARTY_FINISHED", L);
    TovWindow* panel = panelInOut(bau, outer, "PANEL_INGAME_PARTY_FINISHED", platz, L, "outside");
    auto r = [](double l, double t, double rr, double b) { return px(l, t, rr, b, 56, 440); };
    line(bau, panel, "FRAME_INGAME_PARTY_FINISHED_LINE_HEADLINE", r(6, 90, 50, 107), L);
    textLabel(bau, panel, "LABEL_INGAME_PARTY_FINISHED_HEADLINE", r(6, 45, 50, 85), L, "TEXT_PARTY_FINISHED",
              nullptr, -1, false);
    textLabel(bau, panel, "LABEL_INGAME_PARTY_FINISHED_MESSAGE", r(6, 120, 50, 340), L,
              "TEXT_PARTY_FINISHED_MESSAGE", "FONT_TEXT2_SMALL2", menu::kMehrzeilig | menu::kMitteH | menu::kOben,
              false)
        ->shrinkOnly = true;
    // what completes the names of both the button and its label. rect is measured in the panel,
    // labelRect in the button. NEW has the narrower caption area, 0.2 to 0.8 of the button's
    // width; as all four captions share one size, a long text there shrinks the other three too.
    const struct {
        const char* what;
        TovRect rect;
        TovRect labelRect;
        const char* key;
    } buttons[] = {
        {"NEW", r(7, 270, 26, 325), fr(0.2, 0.2, 0.8, 0.8), "TEXT_PARTY_FINISHED_NEW"},
        {"REPEAT", r(30, 270, 49, 325), fr(0.1, 0.2, 0.9, 0.8), "TEXT_PARTY_FINISHED_REPEAT"},
        {"MAINMENU", r(7, 342, 26, 402), fr(0.1, 0.2, 0.9, 0.8), "TEXT_PARTY_FINISHED_MAINMENU"},
        {"EVALUATION", r(30, 342, 49, 402), fr(0.1, 0.2, 0.9, 0.8), "TEXT_PARTY_FINISHED_EVAL"},
    };
    std::vector<TovLabel*> captions;
    for (const auto& bdef : buttons) {
        auto* b = frameButton(bau, panel,
                              new TovFrameButton(std::string("BUTTON_INGAME_PARTY_FINISHED_") + bdef.what,
                                                 TovButton::Push, 0.12, 0.3, 0.3, 0.3),
                              bdef.rect, L);
        TovLabel* caption = textLabel(bau, b, std::string("LABEL_INGAME_PARTY_FINISHED_") + bdef.what, bdef.labelRect,
                                      L, bdef.key, "FONT_TEXT_NORMAL", menu::kMitteH | menu::kMitteV, false);
        caption->shrinkOnly = true;
        captions.push_back(caption);
    }
    // equal buttons: the longest caption sets the text size of all four
    TovLabel::shareTextScale(captions);
}

// A fixed row of headings above a scrolling list of figures. The headings are computed from satz
// and the two view rectangles, which the list uses as well, so column widths must be changed
// there; a heading placed by hand would drift off its figures.
void buildPunkteTabelleWindow(menu::BildschirmBau& bau, TovWindow& ingameRoot, int seatCount,
                              const std::string& roundKey, const PanelPlatz& platz) {
    const int L = 3;
    // At least one seat, because the column width below is divided by seatCount.
    seatCount = std::max(1, seatCount);
    TovWindow* wnd = container(&ingameRoot, "WND_INGAME_PUNKTETABELLE", L);
    TovWindow* panel = panelInOut(bau, wnd, "PANEL_INGAME_PUNKTETABELLE", platz, L, "inside");
    auto r = [](double l, double t, double rr, double b) { return px(l, t, rr, b, 560, 440); };
    line(bau, panel, "FRAME_INGAME_PUNKTETABELLE_LINE_HEADLINE", r(60, 60, 440, 68), L);
    textLabel(bau, panel, "LABEL_INGAME_PUNKTETABELLE_HEADLINE", r(60, 30, 500, 60), L, "TEXT_PUNKTESTAND",
              "FONT_TEXT_NORMAL", -1, false);
    // The whole list at one size, the row numbers wide enough for two digits, each column's
    // figures apart from the column before; the last column ends before the scroll mark.
    const view::PunkteTabelleView::Satz satz{0.07, 0.1, true, 0.87 / seatCount};
    // The scroll view's place in the panel, portrait and landscape. The headings are children of
    // the panel and do not scroll, so they need the same two rectangles to stand over the columns.
    const TovRect viewUpright(1.f / 8, 2.f / 7, 31.f / 36, 129.f / 140), viewHori(5.f / 37, 33.f / 112, 32.f / 37, 15.f / 16);
    // Each heading is centred over its column of figures (a column's part of the view, left
    // to right), at least as wide as "Nr." needs to keep the names' text size.
    auto heading = [&](double from, double to, const TovRect& v) {
        // from and to are fractions of the view and become fractions of the panel here. The number
        // column, 0 to 0.07, is only about 0.052 of the upright panel wide. That is less than 40 /
        // 560, about 0.071, so it is widened around its centre and runs from about 0.115 to 0.186.
        const double left = v.left + from * (v.right - v.left), right = v.left + to * (v.right - v.left);
        const double half = std::max(right - left, 40.0 / 560.0) / 2, centre = (left + right) / 2;
        // Only the top and bottom of this rectangle are used; its left and right are fillers.
        const TovRect row = r(0, 90, 1, 110);
        return TovRect(float(centre - half), row.top, float(centre + half), row.bottom);
    };
    const int mitte = menu::kMitteH | menu::kMitteV;
    for (int i = 0; i <= seatCount; ++i) {
        // Column 0 holds the row numbers, column i the figures of one seat. With four seats a
        // column is 0.2175 wide: the first seat runs from 0.07 + 0.1 * 0.2175, about 0.092, to
        // 0.2875, the fourth from about 0.744 to 0.94. The gap at the left of each column is left
        // out, so the heading is centred over the figures and not over the whole column.
        const double from = i == 0 ? 0.0 : satz.nummernBreite + (i - 1 + satz.luecke) * satz.spaltenBreite;
        const double to = i == 0 ? satz.nummernBreite : satz.nummernBreite + i * satz.spaltenBreite;
        const TovRect upright = heading(from, to, viewUpright), hori = heading(from, to, viewHori);
        // Only heading 0 has a text key; the seats' headings are literal and stay empty until
        // names are set.
        textLabel(bau, panel, "LABEL_INGAME_PUNKTETABELLE_HEADLINE" + std::to_string(i), upright, L,
                  i == 0 ? roundKey : "", "FONT_TEXT2_NORMAL", mitte, i > 0, &hori)
            ->shrinkOnly = true;
    }
    line(bau, panel, "FRAME_INGAME_PUNKTETABELLE_LINE_TABLE", r(70, 120, 490, 125), L);
    menu::roundButton(bau, panel, "BUTTON_INGAME_PUNKTETABELLE_CLOSE", r(430, 30, 520, 80), r(430, 30, 520, 80),
                      "BUTTON_INGAME_YES", L);

    auto* scroll = new TovScrollView("SCROLLVIEW_INGAME_PUNKTETABELLE");
    {
        TovWindowDesign d;
        d.drawPass = L;
        d.clipChildren = true;
        d.rect = viewUpright;
        scroll->addDesign(d, "normal");
        d.rect = viewHori;
        scroll->addDesign(d, "normal_hori");
        scroll->setDesign("normal");
    }
    panel->addChild(scroll);
    // The column width passed here repeats the one in satz, so both must change together.
    auto* tabelle = new view::PunkteTabelleView("SCROLLABLE_INGAME_PUNKTETABELLE", bau.fontManager(),
                                                0.87 / seatCount,
                                                "FONT_TEXT2_NORMAL_DESIGN" + std::to_string(bau.fontDesign()));
    // The very satz from which the headings were placed, so that columns and headings agree.
    tabelle->setSatz(satz);
    {
        TovWindowDesign d;
        d.drawPass = L;
        d.clipChildren = true;
        d.clipMouse = true;
        tabelle->addDesign(d, "normal");
        tabelle->addDesign(d, "normal_hori");
        tabelle->setDesign("normal");
    }
    scroll->addChild(tabelle);
}

namespace {

// The last trick's panel and its parts in screen pixels of one orientation's
// reference screen, laid around the cards: the title above them, each name
// centred under its card in its seat's row.
struct LetzterStichLayout {
    // Size of the reference screen: 768 by 1024 upright, 1024 by 768 in landscape.
    double refW, refH;
    TovRect panel;
    TovRect title, line, close, warning;
    // One entry for each seat in seat order; buildLetzterStichWindow indexes it by seat.
    std::vector<TovRect> names;

    // The first loop finds the box around all cards and names, the panel and its parts are set
    // around that box, and the second loop places the names below it, since they need its final
    // bottom edge. At least one seat is required, or the bounds keep their start values. Example:
    // one seat at the centre of the upright screen lies at 384, 512. The box runs from 289 to 479
    // and from 425.6 to 598.4, the panel from 269 to 499 and from 325.6 to 664.4.
    LetzterStichLayout(const LetzterStichSitze& sitze, bool landscape)
        : refW(landscape ? 1024 : 768), refH(landscape ? 768 : 1024) {
        // Tied to 768, the shorter side in both orientations, so a card measures 115.2 by 172.8
        // pixels whichever way the screen is turned.
        const double cardW = 0.15 * 768, cardH = cardW * 1.5;
        const double nameW = 190, rowH = 26, pad = 40;
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        int rows = 1;
        for (int seat = 0; seat < sitze.seatCount; ++seat) {
            const TovPoint c = sitze.platz(seat, landscape);
            const double x = c.x * refW, y = c.y * refH;
            // The sides follow the name's width and not the card's: at 190 a name is wider than a
            // card at 115.2, so it decides how far the panel must reach.
            left = std::min(left, x - nameW / 2);
            right = std::max(right, x + nameW / 2);
            top = std::min(top, y - cardH / 2);
            bottom = std::max(bottom, y + cardH / 2);
            // A seat beyond the end of namenReihe counts as row 0, here as in the second loop.
            // rows is the highest row plus one, and each row makes the panel 26 taller. Seats
            // whose cards lie closer together than 190 need different rows, or their names
            // overlap.
            if (size_t(seat) < sitze.namenReihe.size())
                rows = std::max(rows, sitze.namenReihe[size_t(seat)] + 1);
        }
        const double panelTop = top - 100, rowsTop = bottom + 8;
        panel = TovRect(float(left - 20), float(panelTop), float(right + 20), float(rowsTop + rows * rowH + 32));
        const float l = panel.left, r = panel.right, t = panel.top;
        // Ends 110 before the right edge, which keeps the title clear of the close button that
        // begins at 92.
        title = TovRect(l + float(pad), t + 26, r - 110, t + 72);
        line = TovRect(l + float(pad), t + 78, r - 100, t + 84);
        close = TovRect(r - 92, t + 24, r - 40, t + 76);
        warning = TovRect(l + float(pad), float(top), r - float(pad), float(bottom));
        for (int seat = 0; seat < sitze.seatCount; ++seat) {
            const double x = sitze.platz(seat, landscape).x * refW;
            const int row = size_t(seat) < sitze.namenReihe.size() ? sitze.namenReihe[size_t(seat)] : 0;
            const double y = rowsTop + row * rowH;
            names.emplace_back(float(x - nameW / 2), float(y), float(x + nameW / 2), float(y + rowH));
        }
    }
    // A part's rectangle as fractions of the panel.
    TovRect inPanel(const TovRect& a) const {
        // Children are placed in fractions of their parent, so a part is taken relative to the
        // panel's corner and divided by the panel's size. In the example with one seat the title's
        // left edge at 309 becomes (309 - 269) / 230, about 0.174. This is not for the panel
        // itself, whose place is given on the screen through onScreen.
        const float w = panel.right - panel.left, h = panel.bottom - panel.top;
        return TovRect((a.left - panel.left) / w, (a.top - panel.top) / h, (a.right - panel.left) / w,
                       (a.bottom - panel.top) / h);
    }
    TovRect onScreen(const TovRect& a) const { return menu::px(a.left, a.top, a.right, a.bottom, refW, refH); }
};

} // namespace

// Computes both orientations first, p upright and l landscape, then gives each part a rectangle
// from either. One rectangle would not do for both, because the seats' places, and with them the
// panel's shape, depend on the orientation. The outer window is returned, not the panel.
TovWindow* buildLetzterStichWindow(menu::BildschirmBau& bau, TovWindow& ingameRoot, const LetzterStichSitze& sitze) {
    const int L = 3;
    const LetzterStichLayout p(sitze, false), l(sitze, true);
    TovWindow* wnd = container(&ingameRoot, "WND_INGAME_LETZTERSTICH", L);
    TovWindow* panel =
        panelInOut(bau, wnd, "PANEL_INGAME_LETZTERSTICH", {p.onScreen(p.panel), l.onScreen(l.panel)}, L, "outside");
    const TovRect lineL = l.inPanel(l.line);
    line(bau, panel, "FRAME_INGAME_LETZTERSTICH_LINE_HEADLINE", p.inPanel(p.line), L, &lineL);
    const TovRect titleL = l.inPanel(l.title);
    textLabel(bau, panel, "LABEL_INGAME_LETZTERSTICH_HEADLINE", p.inPanel(p.title), L, "TEXT_LASTTRICK",
              "FONT_TEXT_NORMAL", -1, false, &titleL)
        ->shrinkOnly = false;
    menu::roundButton(bau, panel, "BUTTON_INGAME_LETZTERSTICH_CLOSE", p.inPanel(p.close), l.inPanel(l.close),
                      "BUTTON_INGAME_YES", L);
    const int mitte = menu::kMitteH | menu::kMitteV;
    for (int i = 0; i < sitze.seatCount; ++i) {
        // Label i belongs to seat i, as names was filled in seat order. It is literal and starts
        // empty.
        const TovRect nameL = l.inPanel(l.names[size_t(i)]);
        TovLabel* label = textLabel(bau, panel, "LABEL_INGAME_LETZTERSTICH_PLAYERNAME" + std::to_string(i),
                                    p.inPanel(p.names[size_t(i)]), L, "", "FONT_TEXT2_SMALL", mitte, true, &nameL);
        label->shrinkOnly = true;
    }
    // Where the cards would lie, so the note reads at the panel's text size.
    const TovRect warningL = l.inPanel(l.warning);
    // Starts empty as well, so nothing is written over the cards until a note is set.
    textLabel(bau, panel, "LABEL_INGAME_LETZTERSTICH_EMPTYWARNING", p.inPanel(p.warning), L, "", "FONT_TEXT2_NORMAL",
              mitte, true, &warningL);
    return wnd;
}

namespace {
// The chat panel while shown and its list's place in it, per orientation.
const TovRect kChatPanelP = pxP(0, 130, 768, 830), kChatPanelL = pxL(0, 125, 1024, 580);
// Fractions of the panel's rectangles above. fitChatList measures with the same constants; if the
// designs in buildChatWindow used other values, the list would get a height that does not match
// its view.
const TovRect kChatListP(0.05f, 0.05f, 0.95f, 0.95f), kChatListL(0.025f, 0.05f, 0.975f, 0.95f);
} // namespace

// Nests the ChatView in a scroll view and that in the panel. The list gets no rectangle here,
// because its height depends on the text: rebuildText and then fitChatList have to follow. Its
// layer, 4, is the highest of the windows under ingameRoot; the evaluation and the party's end use
// 2, the score table and the last trick 3.
void buildChatWindow(menu::BildschirmBau& bau, TovWindow& ingameRoot) {
    const int L = 4;
    TovWindow* wnd = container(&ingameRoot, "WND_INGAME_CHAT", L);
    auto* panel = new TovWindow("PANEL_INGAME_CHAT");
    {
        TovWindowDesign d;
        d.drawPass = L;
        bau.setLayer(d, "normal", "BLACK_PIXEL");
        d.opacity = 0.7;
        d.rect = kChatPanelP;
        panel->addDesign(d, "inside");
        d.rect = kChatPanelL;
        panel->addDesign(d, "inside_hori");
        // The outside designs keep the panel's place and make it invisible instead of moving it
        // away. d still holds the landscape rectangle at this point, which is why outside_hori
        // comes first and the portrait rectangle is set again for outside.
        d.opacity = 0.0;
        d.visible = false;
        panel->addDesign(d, "outside_hori");
        d.rect = kChatPanelP;
        panel->addDesign(d, "outside");
        panel->disableCrossfade();
        panel->setDesign("outside");
    }
    wnd->addChild(panel);

    auto* scroll = new TovScrollView("SCROLLVIEW_INGAME_CHAT");
    {
        TovWindowDesign d;
        d.drawPass = L;
        d.clipChildren = true;
        d.rect = kChatListP;
        scroll->addDesign(d, "normal");
        d.rect = kChatListL;
        scroll->addDesign(d, "normal_hori");
        scroll->setDesign("normal");
        scroll->indicatorColour = TovColor(1, 1, 1);
        scroll->indicatorAlpha = 0.5;
    }
    panel->addChild(scroll);
    auto* chat = new view::ChatView("SCROLLABLE_INGAME_CHAT", bau.fontManager(),
                                    "FONT_TEXT2_SMALL_DESIGN" + std::to_string(bau.fontDesign()));
    {
        TovWindowDesign d;
        d.drawPass = L;
        d.clipChildren = true;
        d.clipMouse = true;
        chat->addDesign(d, "normal");
        chat->addDesign(d, "normal_hori");
        chat->setDesign("normal");
    }
    scroll->addChild(chat);
    menu::roundButton(bau, panel, "BUTTON_INGAME_CHAT_CLOSE", TovRect(0.841146f, 0.0000223f, 0.932292f, 0.116809f),
                      TovRect(0.888672f, 0.026726f, 0.957031f, 0.182628f), "BUTTON_INGAME_CHAT_CLOSE", L);
}

// Gives the chat list the height of its text, for both orientations in one go, so that turning the
// screen needs no new measuring. Call it after rebuildText, whose label it reads, and again when
// the screen size changes. If the list or its scroll view is not found, nothing is changed.
void fitChatList(TovWindow& chatWindow, const TovRenderContext& context) {
    auto* list = dynamic_cast<view::ChatView*>(chatWindow.findChild("SCROLLABLE_INGAME_CHAT", true));
    auto* scroll = dynamic_cast<TovScrollView*>(chatWindow.findChild("SCROLLVIEW_INGAME_CHAT", true));
    if (!list || !scroll)
        return;
    // rebuildText adds at most one label, so the first child is the text. Without a chat there is
    // no child, and the list ends up with height 0.
    const auto* text = list->getChildren().empty() ? nullptr : dynamic_cast<const TovLabel*>(list->getChildren()[0]);
    // A detached twin of the text at its natural size: the list is as tall as that, so the
    // text is drawn neither shrunk nor above empty room, and its end rests at the view's end.
    TovLabel probe("LABEL_INGAME_CHAT_MEASURE", "");
    TovWindowDesign pd;
    probe.addDesign(pd, "normal");
    probe.setDesign("normal");
    if (text) {
        // Font, flags and words must be the label's own, or the height measured would be that of a
        // different text.
        probe.fontRef() = text->font;
        probe.flags = text->flags;
        probe.setUseLiteralText(true);
        probe.setText(text->getText());
    }
    // Sorts the sides into longer and shorter, so the loop can set up either orientation whichever
    // is current: 1080 by 1920 and 1920 by 1080 both give 1920 for lw and 1080 for lh.
    const int lw = std::max(context.logicalWidth, context.logicalHeight);
    const int lh = std::min(context.logicalWidth, context.logicalHeight);
    const int ww = std::max(context.windowWidth, context.windowHeight);
    const int wh = std::min(context.windowWidth, context.windowHeight);
    for (const bool land : {false, true}) {
        // The screen turned to the orientation: the other one is the same screen turned.
        TovRenderContext ctx = context;
        ctx.landscape = land;
        // Changes only the local copy; the caller's context keeps its orientation and is read
        // again after the loop.
        ctx.setSizes(land ? lw : lh, land ? lh : lw, land ? ww : wh, land ? wh : ww);
        const TovRect panel = land ? kChatPanelL : kChatPanelP, place = land ? kChatListL : kChatListP;
        // The visible list in logical pixels: the screen's side times the panel's share of it
        // times the list's share of the panel, which is 0.9 of the panel's width in portrait and
        // 0.95 in landscape.
        const float vw = float(ctx.logicalWidth) * panel.width() * place.width();
        const float vh = float(ctx.logicalHeight) * panel.height() * place.height();
        float height = 0.f;
        // The result counts in view heights: 1.5 means that half a view remains to be scrolled. 1
        // / vh adds one logical pixel of slack. Without text, or with a view that has no size, the
        // height stays 0; the check on vh also keeps a zero out of the division.
        if (text && vw > 0.f && vh > 0.f && !probe.getText().empty())
            height = probe.textRect(TovRect(0.f, 0.f, vw, vh), ctx).bottom + 1.f / vh;
        if (TovWindowDesign* d = list->findDesign(land ? "normal_hori" : "normal"))
            d->rect = TovRect(0.f, 0.f, 1.f, std::max(0.f, height));
    }
    // Comes after the loop, so the list takes up the new rectangle of the current orientation;
    // only then can the scroll view place its children by it.
    list->setDesign(context.landscape ? "normal_hori" : "normal");
    scroll->placeChildren();
}

} // namespace ingame
