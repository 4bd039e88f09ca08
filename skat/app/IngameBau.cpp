// The table screen: menu bar, centre lines, the three player windows with their
// bubbles and the user's button bar, the card table under them, the bidding
// question, the game choice, the evaluation and the match-finished window.

#include "app/LurvenkoApplication.h"
#include "app/LurvenkoBau.h"
#include "app/TischFenster.h"
#include "ingame/IngameFenster.h"

#include "gfx/TovFont.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "menu/Grundbau.h"
#include "menu/ScreenBuilder.h"

using namespace TovEngine;
using menu::pxL;
using menu::pxP;

namespace {

// Label flags, handed on unchanged: these go to the name and bid value of a player, while kMitte
// goes to the centre lines, the small bubbles, the bidding question and the button words of the
// game choice.
constexpr int kLinksMitte = 33;
// Opened, the user's button bar reaches over the hand: the user's window is drawn above the cards.
constexpr int kUserWindowPass = 3;
constexpr int kMitte = 48;

// A rectangle on the 560 x 440 grid of a question panel.
TovRect panelGrid(double l, double t, double r, double b) {
    // The parameters are doubles, so callers can write whole grid units without integer division
    // cutting the result to 0. panelGrid(80, 100, 480, 150) gives left 80/560 = 0.142857, top
    // 100/440 = 0.227273, right 0.857143 and bottom 0.340909 of the panel.
    return TovRect(float(l / 560), float(t / 440), float(r / 560), float(b / 440));
}
// The edges are left, top, right, bottom as fractions of the parent. Values below 0 or above 1 are
// allowed and lie outside it, which the blendout designs, the bubbles and the button bar use.
TovRect fr(double l, double t, double r, double b) { return TovRect(float(l), float(t), float(r), float(b)); }
// Moves all four edges inwards by the same fraction of the parent, so on a parent that is not
// square the margin differs between width and height.
TovRect inset(const TovRect& r, float by) { return TovRect(r.left + by, r.top + by, r.right - by, r.bottom - by); }

} // namespace

// Passes on to createTextLabel with layer and colour in swapped order. The label has no parent
// yet: the caller must hand it to one with addChild.
TovLabel* LurvenkoApplication::createIngameTextLabel(const TovRect& normal, const TovRect& hori, const TovColor& colour,
                                                     int layer, const std::string& name, const std::string& key) {
    return createTextLabel(normal, hori, layer, colour, name, key);
}

// One design per game symbol, named by the symbol: the table's and the game choice's marker.
void LurvenkoApplication::addGameSymbolDesigns(TovWindow* window, TovWindowDesign design) {
    // The design comes in by value, so the textures set here stay in this copy and the caller's
    // design keeps the layers it had. The designs are registered under the bare symbol names,
    // without "_hori" twins.
    for (const char* sym :
         {"kreuz", "pik", "pik_gruen", "herz", "karo", "karo_gelb", "eichel", "blatt", "herz2", "schellen", "null", "grand"}) {
        std::string tex = std::string("SYMBOL_INGAME_") + sym;
        // Turns the design name into the texture name: "pik_gruen" becomes
        // SYMBOL_INGAME_PIK_GRUEN, with underscores and digits unchanged. The cast is needed
        // because toupper is undefined for negative char values.
        for (char& c : tex)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        setLayer(design, "normal", tex);
        window->addDesign(design, sym);
    }
}

// Builds the whole tree under one root window. One TovWindowDesign is filled, added under a name,
// altered and added again, so each addDesign call must come after the changes meant for it and
// before those meant for the next. Most parts get a plain design for upright and a "_hori" one for
// landscape.
void LurvenkoApplication::buildIngameMenu() {
    auto* menu = new TovMenu("MENU_INGAME");
    // If the manager refuses the menu, the new object is still ours and is deleted. menuIngame
    // then points to the menu registered under that name, and the return keeps a second tree from
    // being built.
    if (!menuManager->addMenu(menu)) {
        delete menu;
        menuIngame = menuManager->findMenu("MENU_INGAME");
        return;
    }
    menuIngame = menu;
    auto* root = new TovWindow("WND_INGAME");
    {
        TovWindowDesign d;
        if (ingameBackgroundRegion)
            d.layers["normal"] = *ingameBackgroundRegion;
        root->addDesign(d, "normal");
        // The design still carries the upright picture from above, so "blendout" shows the same
        // background at opacity 0 and a change between the two fades it.
        d.opacity = 0.0;
        root->addDesign(d, "blendout");
        // Clearing first keeps the upright picture out of the landscape designs when there is no
        // landscape region. Opacity is still 0 here, hence "blendout_hori" is added before
        // "normal_hori" sets it back to 1.
        d.layers.clear();
        if (ingameBackgroundRegionHori)
            d.layers["normal"] = *ingameBackgroundRegionHori;
        root->addDesign(d, "blendout_hori");
        d.opacity = 1.0;
        root->addDesign(d, "normal_hori");
        root->setDesign("normal");
    }
    menu->bindRootWindow(root);

    auto* bar = new TovWindow("WND_INGAME_MENUBAR");
    root->addChild(bar);
    {
        TovWindowDesign d;
        d.drawPass = 2;
        setLayer(d, "normal", "PANEL_INGAME_MENUBAR");
        // The blendout rectangles are the normal ones moved up by exactly one screen height
        // (0.065430 - 1 = -0.934570), so the bar slides out without changing size. Upright, a
        // third of a screen width of the bar lies off the left edge; the caption's left edge at
        // 0.4 of the bar therefore lands at -0.333333 + 0.4 * 0.911458 = 0.03125 of the screen.
        const std::pair<const char*, TovRect> designs[] = {{"normal", fr(-0.333333, 0, 0.578125, 0.065430)},
                                                           {"normal_hori", fr(0, 0, 0.683594, 0.087240)},
                                                           {"blendout", fr(-0.333333, -1, 0.578125, -0.934570)},
                                                           {"blendout_hori", fr(0, -1, 0.683594, -0.912760)}};
        for (const auto& [name, rect] : designs) {
            d.rect = rect;
            bar->addDesign(d, name);
        }
        bar->setDesign("normal");
    }
    // Upright, the Skat lies over the bar's right end: the caption stops short of it.
    TovLabel* caption = createIngameTextLabel(fr(0.4, 0.25, 0.82, 0.75), fr(0.03, 0.2, 1.0, 0.8), TovColor(1, 1, 1), 2,
                                              "LABEL_INGAME_MENUBAR", "");
    // The text is shown as it is set instead of being looked up by key, which is why the key
    // passed above is empty.
    caption->setUseLiteralText(true);
    caption->shrinkOnly = true;
    bar->addChild(caption);
    const char* barButtons[] = {"CHAT", "POINTS", "HELP", "MENU"};
    // Five edges bound four buttons, in fractions of the bar's width. They start at 1.0, so the
    // buttons adjoin the bar's right end, and the last edge meets the screen's: upright -0.333333
    // + 1.462857 * 0.911458 = 1, in landscape 1.462857 * 0.683594 = 1. A changed bar width needs
    // new edges.
    const double edges[] = {1.0, 1.111429, 1.222857, 1.334286, 1.462857};
    for (int i = 0; i < 4; ++i) {
        const std::string name = std::string("BUTTON_INGAME_MENUBAR_") + barButtons[i];
        auto* b = new TovButton(name, TovButton::Push);
        b->setKeepAspect(false);
        bar->addChild(b);
        TovWindowDesign d;
        d.drawPass = 2;
        d.rect = fr(edges[i], 0, edges[i + 1], 1);
        setLayer(d, "normal", name);
        b->addDesign(d, "normal");
        b->addDesign(d, "normal_hori");
        setLayer(d, "normal", name + "_P");
        b->addDesign(d, "pressed");
        b->addDesign(d, "pressed_hori");
        b->setDesign("normal");
        connectButton(b);
    }

    for (int seat = 0; seat < 3; ++seat)
        buildIngamePlayer(root, seat);

    // One centre line: the name also serves as prefix for its two inner labels, and the key is
    // given to all three, so a change of text has to reach the rim and the word alike.
    struct Zentrum {
        const char* name;
        const char* key;
        TovRect normal, hori;
    };
    const Zentrum centre[] = {
        {"LABEL_INGAME_SCREEN_CENTER_MESSAGE0", "TEXT_RAMSCHEN", fr(0, 0.36, 1, 0.44), fr(0, 0.2, 1, 0.28)},
        {"LABEL_INGAME_SCREEN_CENTER_MESSAGE1", "TEXT_BOCKRUNDE", fr(0, 0.46, 1, 0.54), fr(0, 0.3, 1, 0.4)}};
    for (const Zentrum& z : centre) {
        // The trick lies where the lines are: they are drawn over the cards, the word in
        // white on a dark rim of itself, so it reads over a card's white face too. The line
        // holds both; a window's colour would tint its children.
        auto* label = new TovLabel(z.name, z.key);
        root->addChild(label);
        TovWindowDesign d;
        d.drawPass = 1;
        d.opacity = 0.8;
        d.rect = z.normal;
        label->addDesign(d, "normal");
        d.rect = z.hori;
        label->addDesign(d, "normal_hori");
        // Hidden, the line is transparent, invisible and shrunk to a point in the middle of the
        // screen. It starts that way, so nothing is seen until a normal design is set.
        d.opacity = 0.0;
        d.visible = false;
        d.rect = fr(0.5, 0.5, 0.5, 0.5);
        label->addDesign(d, "hidden");
        label->addDesign(d, "hidden_hori");
        label->setDesign("hidden");
        std::vector<TovLabel*> rimAndWord;
        for (const char* part : {"_RIM", "_WORD"}) {
            auto* text = new TovLabel(z.name + std::string(part), z.key);
            label->addChild(text);
            TovWindowDesign w;
            w.drawPass = 1;
            w.rect = fr(0, 0, 1, 1);
            // The list is empty in the first round only, so just the rim turns dark. The design is
            // created anew each round, and the word keeps the default colour.
            if (rimAndWord.empty())
                w.colour = TovColor(0.1, 0.1, 0.1);
            text->addDesign(w, "normal");
            text->addDesign(w, "normal_hori");
            text->setDesign("normal");
            text->font = fontManager->findFont("FONT_TEXT_NORMAL_DESIGN1");
            text->flags = kMitte;
            text->fitToRect = true;
            // one size for the rim and the word, so they lie on each other
            text->shrinkOnly = true;
            rimAndWord.push_back(text);
        }
        // Index 0 is the rim because "_RIM" comes first in the loop. Swapping the two names would
        // put the outline on the word and add the rim after it.
        rimAndWord[0]->outline = 3;
        TovLabel::shareTextScale(rimAndWord);
    }
}

// Builds one seat: the window with its four positions, two bubbles, for seat 0 the button bar,
// then name, symbols and picture. All children are placed in fractions of this window, so they
// move along when it slides out. They share one draw pass, which makes the order of the addChild
// calls matter where they overlap.
void LurvenkoApplication::buildIngamePlayer(TovWindow* root, int seat) {
    const std::string s = std::to_string(seat);
    const std::string pre = "PLAYER" + s;
    // The user's window lies with its button bar above the hand, whose edge may reach it.
    const int pass = seat == 0 ? kUserWindowPass : 1;
    auto* w = new TovWindow("WND_INGAME_" + pre);
    w->setKeepAspect(true);
    // seats 0 and 1 hold to the left, seat 2 to the right; seat 0 to the bottom
    w->setContentAlignment(seat == 2 ? 2 : 0, seat == 0 ? 2 : 0);
    root->addChild(w);
    {
        struct Lage {
            TovRect normal, hori, out, outHori;
        };
        // The out positions keep size and height and shift sideways: seat 0 by -1.2, seat 1 by
        // -1.4, seat 2 by +1.6. That is more than the window needs, because its children hang out
        // of it. Seat 1's open big bubble reaches 3.7 window widths to the right, and upright its
        // edge still ends at -1.4 + 3.7 * 0.248698 = -0.48, off the screen.
        const Lage lagen[3] = {
            {fr(0, 0.824219, 0.248698, 1.010742), fr(0, 0.765625, 0.186523, 1.014323),
             fr(-1.2, 0.824219, -0.951302, 1.010742), fr(-1.2, 0.765625, -1.013477, 1.014323)},
            {fr(0, 0.073242, 0.248698, 0.259766), fr(0, 0.097656, 0.186523, 0.346354),
             fr(-1.4, 0.073242, -1.151302, 0.259766), fr(-1.4, 0.097656, -1.213477, 0.346354)},
            {fr(0.752604, 0.073242, 1, 0.258789), fr(0.814453, 0.097656, 1.000977, 0.346354),
             fr(2.352604, 0.073242, 2.6, 0.258789), fr(2.414453, 0.097656, 2.600977, 0.346354)}};
        const Lage& l = lagen[seat];
        TovWindowDesign d;
        d.drawPass = pass;
        setLayer(d, "normal", seat == 2 ? "PANEL_INGAME_PLAYER2" : "PANEL_INGAME_PLAYER1");
        d.rect = l.normal;
        w->addDesign(d, "normal");
        d.rect = l.hori;
        w->addDesign(d, "normal_hori");
        d.rect = l.out;
        w->addDesign(d, "blendout");
        d.rect = l.outHori;
        w->addDesign(d, "blendout_hori");
        // Seat 0's window gets no "active" design. Its highlight sits on WND_INGAME_PLAYER0_PANEL,
        // added further down, so code that marks the player to act must address a different window
        // for the user.
        if (seat > 0) {
            setLayer(d, "normal", seat == 2 ? "PANEL_INGAME_PLAYER2_A" : "PANEL_INGAME_PLAYER1_A");
            d.rect = l.normal;
            w->addDesign(d, "active");
            d.rect = l.hori;
            w->addDesign(d, "active_hori");
        }
        w->setDesign("normal");
    }

    // speech bubbles grow out of their tail corner in a third of a second; the question
    // panels are drawn over the computer players' bubbles, whose bids stand clear of the
    // questions' text
    struct Blase {
        // The closed rectangle has no area and sits on the corner of the opened one where the tail
        // is. For seat 2's small bubble, opened from -1.2 to 0.1 and down to 1, that is the point
        // (0.1, 1). If an opened rectangle moves, its closed one must follow, or the bubble grows
        // from the wrong place.
        TovRect opened, closed;
    };
    const Blase small[3] = {{fr(0.0, -0.8, 1.2, 0), fr(0.0, 0, 0.0, 0)},
                            {fr(0.9, 0.2, 2.2, 1), fr(0.9, 1, 0.9, 1)},
                            {fr(-1.2, 0.2, 0.1, 1), fr(0.1, 1, 0.1, 1)}};
    // the user's big bubble stands above his panel, left of his hand, so his announcement
    // leaves his cards in view
    const Blase big[3] = {{fr(0.05, -1, 1.2, -0.05), fr(0.05, -0.05, 0.05, -0.05)},
                          {fr(0.2, 1, 3.7, 2), fr(0.2, 1, 0.2, 1)},
                          {fr(-2.7, 1, 0.8, 2), fr(0.8, 1, 0.8, 1)}};
    // Makes the text of a bubble as its child, with the same rectangle for both orientations since
    // it is measured in the bubble. The text is black, literal and empty at first. The lambda
    // takes the seat's draw pass, so the words are not left behind their bubble above the cards.
    auto bubbleLabel = [&](TovWindow* parent, const std::string& name, const TovRect& r, int flags) {
        TovLabel* l = createIngameTextLabel(r, r, TovColor(0, 0, 0), pass, name, "");
        l->setUseLiteralText(true);
        l->font = fontManager->findFont("FONT_TEXT2_NORMAL_DESIGN1");
        l->flags = flags;
        l->shrinkOnly = true;
        parent->addChild(l);
    };
    {
        auto* b = new TovWindow("WND_INGAME_" + pre + "_SPEACHBUBBLE_SMALL");
        b->setKeepAspect(true);
        w->addChild(b);
        TovWindowDesign d;
        d.drawPass = pass;
        // Seat 2 sits on the right, so the one small bubble picture is mirrored for it. The big
        // bubble needs no flip: it has a frame picture per seat, numbered from 1, so seat 0 uses
        // FRAME1.
        d.flip = seat == 2 ? 1 : 0;
        setLayer(d, "normal", "PANEL_INGAME_PLAYER_SPEECHBUBBLE_SMALL");
        d.rect = small[seat].opened;
        b->addDesign(d, "opened");
        d.rect = small[seat].closed;
        b->addDesign(d, "closed");
        b->setDesign("closed");
        b->animatedRect().setSpeed(50);
        b->animatedRect().setFixedDuration();
        bubbleLabel(b, "LABEL_INGAME_" + pre + "_SPEACHBUBBLE_SMALL", fr(0.25, 0, 0.75, 0.85), kMitte);
    }
    {
        auto* b = new TovFrame("FRAME_INGAME_" + pre + "_SPEACHBUBBLE_BIG", 0.1, 0.3, 0.4, 0.4);
        w->addChild(b);
        TovWindowDesign d;
        d.drawPass = pass;
        setLayer(d, "normal", "PANEL_INGAME_PLAYER_SPEECHBUBBLE_FRAME" + std::to_string(seat + 1));
        d.rect = big[seat].opened;
        b->addDesign(d, "opened");
        d.rect = big[seat].closed;
        b->addDesign(d, "closed");
        b->setDesign("closed");
        b->animatedRect().setSpeed(50);
        b->animatedRect().setFixedDuration();
        bubbleLabel(b, "LABEL_INGAME_" + pre + "_SPEACHBUBBLE_BIG", fr(0.05, 0.2, 0.95, 0.8), 176);
    }
    // The second panel shows the same picture as the user's window and is added after the bar, so
    // that it covers the part of the bar crossing the window. Name, symbols and portrait follow
    // later and stay on top. It has no rectangle of its own and carries the user's "active"
    // designs.
    if (seat == 0) {
        buildPlayerButtonBar(w);
        auto* panel = new TovWindow("WND_INGAME_PLAYER0_PANEL");
        w->addChild(panel);
        TovWindowDesign d;
        d.drawPass = pass;
        setLayer(d, "normal", "PANEL_INGAME_PLAYER1");
        panel->addDesign(d, "normal");
        panel->addDesign(d, "normal_hori");
        setLayer(d, "normal", "PANEL_INGAME_PLAYER1_A");
        panel->addDesign(d, "active");
        panel->addDesign(d, "active_hori");
        panel->setDesign("normal");
    }
    const bool mirrored = seat == 2;
    // Registers the same rectangle for both orientations, which works because the parts are
    // measured in the player's window. The design is taken by reference, so the rectangle stays
    // set in it after the call.
    auto both = [](TovWindow* win, TovWindowDesign& d, const TovRect& r, const char* name) {
        d.rect = r;
        win->addDesign(d, name);
        win->addDesign(d, std::string(name) + "_hori");
    };
    {
        TovLabel* name = createIngameTextLabel(fr(0.089474, 0.792632, 0.926316, 0.924211),
                                               fr(0.089474, 0.792632, 0.926316, 0.924211), TovColor(1, 1, 1), pass,
                                               "LABEL_INGAME_" + pre + "_NAME", "");
        name->setUseLiteralText(true);
        // A stand-by name, counted from 1: seat 0 shows "Spieler 1" until another text is set.
        name->setText("Spieler " + std::to_string(seat + 1));
        name->font = fontManager->findFont("FONT_TEXT2_SMALL_DESIGN1");
        name->flags = kLinksMitte;
        w->addChild(name);
    }
    // The column of small symbols is mirrored for seat 2 by taking 1 minus each edge: 1 - 0.905263
    // = 0.094737 and 1 - 0.778947 = 0.221053. The portrait's rectangle below is mirrored the same
    // way, so both have to change together.
    const double symbolLeft = mirrored ? 0.094737 : 0.778947, symbolRight = mirrored ? 0.221053 : 0.905263;
    {
        auto* geber = new TovWindow("PANEL_INGAME_" + pre + "_GEBER");
        w->addChild(geber);
        TovWindowDesign d;
        d.drawPass = pass;
        setLayer(d, "normal", "SYMBOL_INGAME_GEBER");
        both(geber, d, fr(symbolLeft, 0.097895, symbolRight, 0.224211), "normal");
        d.visible = false;
        both(geber, d, fr(symbolLeft, 0.097895, symbolRight, 0.224211), "hidden");
        geber->setDesign("hidden");
    }
    {
        auto* spiel = new TovWindow("PANEL_INGAME_" + pre + "_SPIEL");
        w->addChild(spiel);
        TovWindowDesign d;
        d.drawPass = pass;
        d.rect = fr(symbolLeft, 0.318947, symbolRight, 0.445263);
        addGameSymbolDesigns(spiel, d);
        // addGameSymbolDesigns worked on a copy, so this design still has the rectangle but no
        // picture. The marker stays hidden until a design named after a game symbol is set.
        d.visible = false;
        spiel->addDesign(d, "hidden");
        spiel->setDesign("hidden");
    }
    {
        const TovRect r = fr(symbolLeft, 0.545263, symbolRight, 0.671579);
        TovLabel* wert = createIngameTextLabel(r, r, TovColor(1, 1, 1), pass, "PANEL_INGAME_" + pre + "_REIZWERT", "");
        wert->setUseLiteralText(true);
        wert->font = fontManager->findFont("FONT_TEXT2_SMALL_DESIGN1");
        wert->flags = kLinksMitte;
        w->addChild(wert);
    }
    const TovRect back = mirrored ? fr(0.305263, 0.068421, 0.926316, 0.694737) : fr(0.073684, 0.068421, 0.694737, 0.694737);
    {
        // Background, face and frame are added in this order so that they stack. The face takes
        // the background's rectangle, and the frame is slightly larger, from 0.063158 to 0.726316
        // against 0.073684 to 0.694737, so it surrounds both.
        auto* p = new TovWindow("PANEL_INGAME_" + pre + "_BACK");
        w->addChild(p);
        TovWindowDesign d;
        d.drawPass = pass;
        setLayer(d, "normal", "PANEL_INGAME_PLAYER_BACK");
        both(p, d, back, "normal");
        p->setDesign("normal");
    }
    {
        auto* face = new TovWindow("PANEL_INGAME_" + pre + "_FACE");
        w->addChild(face);
        TovWindowDesign d;
        d.drawPass = pass;
        d.rect = back;
        // Each portrait is a design named like its texture, so choosing one means setting
        // "IMAGE_PROFILBILD" plus a number from 0 to 11. A further picture needs the loop bound
        // raised.
        for (int i = 0; i < 12; ++i) {
            const std::string pic = "IMAGE_PROFILBILD" + std::to_string(i);
            setLayer(d, "normal", pic);
            face->addDesign(d, pic);
        }
        face->setDesign("IMAGE_PROFILBILD0");
    }
    {
        auto* frame = new TovWindow("PANEL_INGAME_" + pre + "_FRAME");
        w->addChild(frame);
        TovWindowDesign d;
        d.drawPass = pass;
        setLayer(d, "normal", "PANEL_INGAME_PLAYER_FRAME");
        both(frame, d, mirrored ? fr(0.3, 0.057895, 0.957895, 0.726316) : fr(0.063158, 0.057895, 0.726316, 0.726316),
             "normal");
        frame->setDesign("normal");
    }
}

// Builds the user's sliding bar with its toggle and four buttons. The bar is placed in fractions
// of the user's window, its children in fractions of the bar, so one change of the bar's design
// moves everything on it.
void LurvenkoApplication::buildPlayerButtonBar(TovWindow* parent) {
    auto* bar = new TovWindow("PANEL_INGAME_PLAYER0_BUTTONBAR");
    parent->addChild(bar);
    TovWindowDesign d;
    d.drawPass = kUserWindowPass;
    setLayer(d, "normal", "PANEL_INGAME_PLAYER_BUTTONBAR");
    for (const char* name : {"nonshifted", "nonshifted_hori"}) {
        // Both positions have the same width, 3.063158 windows, and differ by a shift of 1.442105.
        // Not shifted, the toggle starts at -1.694737 + 0.876289 * 3.063158 = 0.99, at the
        // window's right edge, and stays reachable. The four buttons end at 0.95 or further left,
        // behind the panel or off the screen. Shifting brings them out to the right of it.
        d.rect = fr(-1.694737, 0.473684, 1.368421, 0.957895);
        bar->addDesign(d, name);
    }
    for (const char* name : {"shifted", "shifted_hori"}) {
        d.rect = fr(-0.252632, 0.473684, 2.810526, 0.957895);
        bar->addDesign(d, name);
    }
    bar->setDesign("nonshifted");
    const TovRect toggle = fr(0.876289, 0.130435, 0.955326, 0.793478);
    for (const char* which : {"OPEN", "CLOSE"}) {
        const std::string name = std::string("BUTTON_INGAME_PLAYER0_BUTTONBAR_") + which;
        const std::string tex = std::string("BUTTON_INGAME_PLAYER_BUTTONBAR_") + which;
        auto* b = new TovButton(name, TovButton::Push);
        bar->addChild(b);
        TovWindowDesign bd;
        bd.drawPass = kUserWindowPass;
        bd.rect = toggle;
        setLayer(bd, "normal", tex);
        b->addDesign(bd, "normal");
        b->addDesign(bd, "normal_hori");
        setLayer(bd, "normal", tex + "_P");
        b->addDesign(bd, "pressed");
        b->addDesign(bd, "pressed_hori");
        bd.layers.clear();
        // Open and close share one rectangle, so the hidden one must also refuse input, or it
        // could take the press meant for the other.
        bd.visible = bd.inputEnabled = false;
        b->addDesign(bd, "hidden");
        b->addDesign(bd, "hidden_hori");
        // The open button shows first because the bar starts as "nonshifted". Whoever shifts the
        // bar has to swap the designs of these two buttons as well.
        b->setDesign(std::string(which) == "OPEN" ? "normal" : "hidden");
        connectButton(b);
    }
    const char* spritze[] = {"!kontra", "!re", "!bock", "!zippe"};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON" + std::to_string(i);
        // The wrapper has no picture; it holds the place and the dimming, while the button inside
        // switches between normal and pressed. Kept apart like this, a button's press does not
        // undo the "disabled" look. That design changes the opacity and nothing else.
        auto* wrap = new TovWindow(name + "_WRAP");
        bar->addChild(wrap);
        TovWindowDesign wd;
        wd.drawPass = kUserWindowPass;
        // The buttons run from right to left: number 0 starts at 0.728522, next to the toggle, and
        // number 3 at 0.728522 - 3 * 0.154639 = 0.264605. With a width of 0.135739 a gap of 0.0189
        // remains between neighbours.
        const double left = 0.728522 - 0.154639 * i;
        wd.rect = fr(left, 0.141304, left + 0.135739, 0.771739);
        wrap->addDesign(wd, "normal");
        wrap->addDesign(wd, "normal_hori");
        wd.opacity = 0.3;
        wrap->addDesign(wd, "disabled");
        wrap->addDesign(wd, "disabled_hori");
        wrap->setDesign("normal");
        auto* b = new TovButton(name, TovButton::Push);
        wrap->addChild(b);
        TovWindowDesign bd;
        bd.drawPass = kUserWindowPass;
        setLayer(bd, "normal", "BUTTON_INGAME_PLAYER_BUTTONBAR_BUTTON" + std::to_string(i));
        // Button 2 carries four more layers beside its normal one, keyed by the names in spritze;
        // the textures count from 1, so "!kontra" gets BUTTON_SPRITZE1. They are set before the
        // designs are added, so the normal and pressed designs both have them.
        if (i == 2)
            for (int k = 0; k < 4; ++k)
                setLayer(bd, spritze[k], "BUTTON_SPRITZE" + std::to_string(k + 1));
        bd.rect = fr(0, 0, 1, 1);
        b->addDesign(bd, "normal");
        b->addDesign(bd, "normal_hori");
        bd.rect = fr(0.2, 0.2, 0.8, 0.8);
        b->addDesign(bd, "pressed");
        b->addDesign(bd, "pressed_hori");
        b->setDesign("normal");
        connectButton(b);
    }
}

namespace {

// A question panel inside its full-screen holder, sliding in from above.
TovWindow* questionPanel(LurvenkoApplication& app, TovWindow* wndIngame, const std::string& holderName,
                         const std::string& panelName, const TovRect& inside, const TovRect& insideHori,
                         const TovRect& outside, const TovRect& outsideHori, int layer) {
    // The holder has no picture or rectangle of its own and stays in "normal"; the movement
    // happens on the panel inside it. The panel is what is returned, so callers add their content
    // there and it slides along.
    auto* holder = new TovWindow(holderName);
    wndIngame->addChild(holder);
    TovWindowDesign hd;
    hd.drawPass = layer;
    holder->addDesign(hd, "normal");
    holder->addDesign(hd, "normal_hori");
    holder->setDesign("normal");
    auto* panel = new TovWindow(panelName);
    holder->addChild(panel);
    TovWindowDesign d;
    d.drawPass = layer;
    app.setLayer(d, "normal", "PANEL_INGAME_OVERLAY");
    const std::pair<const char*, TovRect> designs[] = {
        {"inside", inside}, {"inside_hori", insideHori}, {"outside", outside}, {"outside_hori", outsideHori}};
    for (const auto& [name, rect] : designs) {
        d.rect = rect;
        panel->addDesign(d, name);
    }
    // The panel starts above the screen, so building it shows nothing. It appears when "inside" or
    // "inside_hori" is set.
    panel->setDesign("outside");
    return panel;
}

TovButton* imageButton(LurvenkoApplication& app, TovWindow* parent, const std::string& name, const TovRect& r,
                       const std::string& texture, int layer) {
    auto* b = new TovButton(name, TovButton::Push);
    parent->addChild(b);
    TovWindowDesign d;
    d.drawPass = layer;
    d.rect = r;
    app.setLayer(d, "normal", texture);
    b->addDesign(d, "normal");
    b->addDesign(d, "normal_hori");
    // Pressed, the button shrinks by 1/112 of the panel on each side, which is 560/112 = 5 grid
    // units across and 440/112 = 3.9 down. The texture needs a partner with the suffix "_P".
    d.rect = inset(r, 1.0f / 112);
    app.setLayer(d, "normal", texture + "_P");
    b->addDesign(d, "pressed");
    b->addDesign(d, "pressed_hori");
    b->setDesign("normal");
    app.connectButton(b);
    return b;
}

} // namespace

// Needs the tree from buildIngameMenu: without WND_INGAME it returns and builds nothing. The
// question's text stays empty here and must be set before the panel slides in.
void LurvenkoApplication::buildReizenfrageWindow() {
    TovWindow* wnd = menuManager->findWindow("WND_INGAME");
    if (!wnd)
        return;
    // between the Skat at the top, the opponents' fans and the hand
    TovWindow* panel = questionPanel(*this, wnd, "WND_INGAME_REIZENFRAGE", "PANEL_INGAME_REIZENFRAGE",
                                     pxP(50, 330, 710, 665), pxL(262, 205, 762, 445), pxP(50, -774, 710, -414),
                                     pxL(262, -623, 762, -383), 1);
    TovLabel* question = createIngameTextLabel(panelGrid(80, 100, 480, 150), panelGrid(80, 100, 480, 150),
                                               TovColor(0, 0, 0), 1, "LABEL_INGAME_REIZENFRAGE", "");
    question->setUseLiteralText(true);
    question->flags = kMitte;
    question->font = fontManager->findFont("FONT_TEXT2_NORMAL_DESIGN1");
    panel->addChild(question);
    imageButton(*this, panel, "BUTTON_INGAME_REIZENFRAGE_NO", panelGrid(80, 240, 180, 340), "BUTTON_INGAME_NO", 1);
    imageButton(*this, panel, "BUTTON_INGAME_REIZENFRAGE_YES", panelGrid(380, 240, 480, 340), "BUTTON_INGAME_YES", 1);
}

// Builds the game choice: headline, four toggles, start button, two Skat slots and the symbol with
// arrows on both sides. Like the bidding question it does nothing without WND_INGAME, and it
// starts outside the screen.
void LurvenkoApplication::buildSpielwahlWindow() {
    TovWindow* wnd = menuManager->findWindow("WND_INGAME");
    if (!wnd)
        return;
    // between the opponents' fans (upright, below them and above the hand); the Skat lies
    // in its slots
    TovWindow* panel = questionPanel(*this, wnd, "WND_INGAME_SPIELWAHL", "PANEL_INGAME_SPIELWAHL",
                                     pxP(0, 330, 768, 666), pxL(262, 70, 762, 450), pxP(50, -784, 710, -384),
                                     pxL(262, -758, 762, -378), 1);
    {
        auto* line = new TovFrame("FRAME_INGAME_SPIELWAHL_LINE_HEADLINE", 0.3, 0.0, 0.3, 0.0);
        panel->addChild(line);
        TovWindowDesign d;
        d.drawPass = 1;
        setLayer(d, "normal", "LINE");
        // The rule follows the headline: upright it lies at 90 to 107 under a text ending at 85,
        // in landscape at 110 to 127 under one ending at 105.
        d.rect = panelGrid(60, 90, 500, 107);
        line->addDesign(d, "normal");
        d.rect = panelGrid(60, 110, 500, 127);
        line->addDesign(d, "normal_hori");
        line->setDesign("normal");
    }
    panel->addChild(createIngameTextLabel(panelGrid(60, 45, 500, 85), panelGrid(60, 70, 500, 105), TovColor(0, 0, 0),
                                          1, "LABEL_INGAME_SPIELWAHL_HEADLINE", "TEXT_SPIELWAHL"));
    const TovColor braun(48.0 / 255, 13.0 / 255, 1.0 / 255);
    std::vector<TovLabel*> toggleWords;
    auto frameButton = [&](const char* which, int mode, const TovRect& r, const char* key) {
        const std::string name = std::string("BUTTON_INGAME_SPIELWAHL_") + which;
        auto* b = new TovFrameButton(name, mode, 0.12, 0.3, 0.3, 0.3);
        panel->addChild(b);
        TovWindowDesign d;
        d.drawPass = 1;
        d.rect = r;
        setLayer(d, "normal", "BUTTON_INGAME_FRAME");
        b->addDesign(d, "normal");
        b->addDesign(d, "normal_hori");
        setLayer(d, "normal", "BUTTON_INGAME_FRAME_P");
        b->addDesign(d, "pressed");
        b->addDesign(d, "pressed_hori");
        b->setDesign("normal");
        connectButton(b);
        // the word may use the frame's inside up to its border: "Schneider" at the size of the others
        TovLabel* l = createIngameTextLabel(fr(0.04, 0.2, 0.96, 0.8), fr(0.04, 0.2, 0.96, 0.8), braun, 1,
                                            std::string("LABEL_INGAME_SPIELWAHL_") + which, key);
        l->flags = kMitte;
        l->shrinkOnly = true;
        b->addChild(l);
        // Start is a push button and stays out of the list, so its word keeps its own size while
        // the four toggles share one.
        if (mode == TovButton::Toggle)
            toggleWords.push_back(l);
    };
    // In landscape the Skat's cards reach past their slots (on 5:4 screens by about 13
    // units): the toggles end short of that.
    frameButton("HAND", TovButton::Toggle, panelGrid(50, 255, 180, 310), "TEXT_HAND");
    // The right column of toggles ends at 318 and the first slot starts at 340. Of these 22 units
    // the overhanging cards take about 13, which leaves roughly 9 free.
    frameButton("SCHNEIDER", TovButton::Toggle, panelGrid(188, 255, 318, 310), "TEXT_SCHNEIDER");
    frameButton("SCHWARZ", TovButton::Toggle, panelGrid(50, 315, 180, 370), "TEXT_SCHWARZ");
    frameButton("OUVERT", TovButton::Toggle, panelGrid(188, 315, 318, 370), "TEXT_OUVERT");
    frameButton("START", TovButton::Push, panelGrid(340, 352, 490, 412), "TEXT_START");
    // the longest word ("Schneider") must not stand out smaller than the others
    TovLabel::shareTextScale(toggleWords);
    for (int i = 0; i < 2; ++i) {
        auto* slot = new TovWindow("PANEL_INGAME_SPIELWAHL_SKAT" + std::to_string(i));
        panel->addChild(slot);
        TovWindowDesign d;
        d.drawPass = 1;
        setLayer(d, "normal", "PANEL_INGAME_ABLAGE_SKAT");
        d.rect = i == 0 ? panelGrid(340, 160, 411, 320) : panelGrid(416, 160, 487, 320);
        slot->addDesign(d, "normal");
        slot->setDesign("normal");
    }
    for (const char* which : {"RIGHT", "LEFT"}) {
        const bool right = std::string(which) == "RIGHT";
        const std::string name = std::string("BUTTON_INGAME_SPIELWAHL_") + which;
        const std::string tex = right ? "BUTTON_INGAME_PLAYER_BUTTONBAR_OPEN" : "BUTTON_INGAME_PLAYER_BUTTONBAR_CLOSE";
        auto* b = new TovButton(name, TovButton::Push);
        panel->addChild(b);
        TovWindowDesign d;
        d.drawPass = 1;
        // The arrows lie evenly around the symbol: 87 to 282 and the symbol's 132 to 237 both have
        // their middle at 184.5. Each arrow overlaps the symbol's rectangle by 5 units.
        d.rect = right ? panelGrid(232, 140, 282, 215) : panelGrid(87, 140, 137, 215);
        setLayer(d, "normal", tex);
        b->addDesign(d, "normal");
        b->addDesign(d, "normal_hori");
        setLayer(d, "normal", tex + "_P");
        b->addDesign(d, "pressed");
        b->addDesign(d, "pressed_hori");
        b->setDesign("normal");
        connectButton(b);
    }
    {
        auto* symbol = new TovWindow("PANEL_INGAME_SPIELWAHL_SPIELART");
        symbol->setKeepAspect(true);
        panel->addChild(symbol);
        TovWindowDesign d;
        d.drawPass = 1;
        d.rect = panelGrid(132, 135, 237, 215);
        addGameSymbolDesigns(symbol, d);
        symbol->setDesign("kreuz");
    }
    // The symbol starts as "kreuz" but this name starts empty, and nothing here ties them
    // together. Code that changes the symbol's design must set the text too.
    TovLabel* name = createIngameTextLabel(panelGrid(132, 215, 237, 241), panelGrid(132, 215, 237, 241),
                                           TovColor(0, 0, 0), 1, "LABEL_INGAME_SPIELWAHL_SPIELART", "");
    name->setUseLiteralText(true);
    name->flags = kMitte;
    name->shrinkOnly = true;
    name->font = fontManager->findFont("FONT_TEXT2_NORMAL_DESIGN1");
    panel->addChild(name);
}

// The evaluation panel (three headlines, five lines, no calculation view) and the
// match-finished window, as both card programs build them, where this table has room.
void LurvenkoApplication::buildAuswertungWindow() {
    // The shared builder reaches this application through LurvenkoBau, a local object that ends
    // with this block, so nothing built may hold on to it. Without WND_INGAME nothing is built.
    if (TovWindow* wnd = menuManager->findWindow("WND_INGAME")) {
        LurvenkoBau bau(*this);
        ingame::buildAuswertungWindow(bau, *wnd, false, skattisch::auswertungPlatz());
    }
}

void LurvenkoApplication::buildPartyFinishedWindow() {
    // Works like the evaluation above, with the table's own placement from tabellenPlatz. The
    // check comes first because the builder takes the window by dereferencing the pointer.
    if (TovWindow* wnd = menuManager->findWindow("WND_INGAME")) {
        LurvenkoBau bau(*this);
        ingame::buildPartyFinishedWindow(bau, *wnd, skattisch::tabellenPlatz());
    }
}
