/*
 * Builds the account, credits and statistics menus on the frame from buildPanelScreen and fills in
 * their changing contents. Each menu builder first claims its name through newMenu and gives up
 * with null when it is taken; the delete overlays accept that null and do nothing, so a repeated
 * build adds no second tree. The show functions keep no pointers but find their windows by name in
 * the manager, so the names used for building and for showing must stay the same.
 */
#include "menu/KontoMenus.h"

#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "menu/BildschirmBau.h"
#include "menu/PanelRahmen.h"
#include "menu/ScreenBuilder.h"

using namespace TovEngine;

namespace menu {

namespace {
// A new menu of the name, or none when the manager holds one already.
TovMenu* newMenu(TovMenuManager& menus, const std::string& name) {
    auto* m = new TovMenu(name);
    if (menus.addMenu(m))
        return m;
    // A refused menu was not taken over by the manager, so it is deleted here.
    delete m;
    return nullptr;
}
} // namespace

TovMenu* buildAccountMenu(BildschirmBau& bau, TovMenuManager& menus) {
    TovMenu* account = newMenu(menus, "MENU_ACCOUNT");
    if (!account)
        return nullptr;
    TovWindow* panel = buildPanelScreen(
        bau, account,
        {"WND_ACCOUNT", "WND_ACCOUNT_2", "FRAME_ACCOUNT_LINE_HEADLINE", "LABEL_ACCOUNT_HEADLINE", "TEXT_HEADLINE_ACCOUNT"});
    addPanelButton(bau, panel, "BUTTON_ACCOUNT_DELETE", "BUTTON_DELETE", deleteButtonD1(), deleteButtonD0P(),
                   deleteButtonD0L());
    addPanelButton(bau, panel, "BUTTON_ACCOUNT_OK", "BUTTON_OPTIONS_OK", okButtonD1(), okButtonD0P(), okButtonD0L());

    auto* frame = new TovButton("BUTTON_ACCOUNT_PLAYERS_PLAYER0_FRAME", TovButton::Push);
    panel->addChild(frame);
    {
        TovWindowDesign d;
        bau.setLayer(d, "normal", "PANEL_OPTIONS_NORMAL");
        d.rect = TovRect(0.1953f, 0.3418f, 0.8047f, 0.7324f);
        frame->addDesign(d, "normal");
        // Pressed has the same picture and rectangle as normal, so the frame's designs show no
        // difference while it is held down.
        frame->addDesign(d, "pressed");
        d.rect = TovRect(0.3213f, 0.3281f, 0.7080f, 0.7057f);
        frame->addDesign(d, "normal_hori");
        frame->addDesign(d, "pressed_hori");
        frame->setKeepAspect(true);
        frame->setDesign("normal");
        bau.connectButton(frame);
    }
    auto* back = new TovWindow("WND_ACCOUNT_PLAYERS_PLAYER0_BACK");
    frame->addChild(back);
    {
        TovWindowDesign d;
        bau.setLayer(d, "normal", "PANEL_OPTIONS_NORMALBG");
        // Given in units of a 358 x 257 frame, so one rectangle serves both orientations; it
        // leaves 45 at the left and right, 10 above and 19 below.
        d.rect = px(45, 10, 313, 238, 358, 257);
        back->addDesign(d, "normal");
        back->addDesign(d, "normal_hori");
        back->setKeepAspect(true);
        back->setDesign("normal");
    }
    auto* image = new TovWindow("WND_ACCOUNT_PLAYERS_PLAYER0_IMAGE");
    back->addChild(image);
    // Each design is named after its texture, so showAccountPlayer can pick a picture by number: 3
    // gives IMAGE_PROFILBILD3. A further picture needs this bound raised as well.
    for (int n = 0; n < 12; ++n) {
        TovWindowDesign d;
        const std::string name = "IMAGE_PROFILBILD" + std::to_string(n);
        bau.setLayer(d, "normal", name);
        image->addDesign(d, name);
    }
    // A newly chosen picture replaces the old one at once instead of fading over.
    image->disableCrossfade();
    image->setDesign("IMAGE_PROFILBILD0");

    const TovRect nameP(0.1302f, 0.2734f, 0.8698f, 0.3418f), nameL(0.2568f, 0.1628f, 0.7490f, 0.2799f);
    auto* namePanel = new TovWindow("WND_ACCOUNT_PLAYERS_PLAYER0_NAME");
    panel->addChild(namePanel);
    {
        TovWindowDesign d;
        bau.setLayer(d, "normal", "PANEL_OPTIONS_PLAYERNAME");
        d.rect = nameP;
        namePanel->addDesign(d, "normal");
        d.rect = nameL;
        namePanel->addDesign(d, "normal_hori");
        namePanel->setDesign("normal");
    }
    // The field hangs on the panel beside the name panel, not inside it, so its rectangle is
    // worked out from the same panel parts. The margins are 30 and 7 pixels on a 768 x 1024
    // screen: 30/768 = 0.0390625 and 7/1024 = 0.0068359. Lying, the same pixels are divided by
    // 1024 and 768.
    const TovRect inputP(nameP.left + 0.0390625f, nameP.top + 0.0068359f, nameP.right - 0.0390625f,
                         nameP.bottom - 0.0068359f);
    const TovRect inputL(nameL.left + 0.0292969f, nameL.top + 0.0091146f, nameL.right - 0.0292969f,
                         nameL.bottom - 0.0091146f);
    TovInputLabel* input =
        bau.createInputLabel(inputP, inputL, "INPUTLABEL_ACCOUNT_PLAYERS_PLAYER0", "TEXT_PLAYER0", "TEXT_WAITFORINPUT");
    input->maxLength = 20;
    panel->addChild(input);
    return account;
}

void buildAccountDeleteOverlay(BildschirmBau& bau, TovMenuManager& menus, TovMenu* account) {
    // Null is what buildAccountMenu returns when the name was taken; no overlay is made then.
    if (!account)
        return;
    buildQuestionOverlay(bau, account, "WND_OVERLAY_ACCOUNT_DELETE", "PANEL_ACCOUNT_DELETE", "LABEL_ACCOUNT_DELETE",
                         "TEXT_ACCOUNT_DELETE", "BUTTON_ACCOUNT_DELETE_NO", "BUTTON_ACCOUNT_DELETE_YES");
    // The backdrop is made inside buildQuestionOverlay, so it can be found only after that call,
    // under the overlay's name with _GRAYOVERLAY added.
    if (TovWindow* gray = menus.findWindow("WND_OVERLAY_ACCOUNT_DELETE_GRAYOVERLAY"))
        gray->disableCrossfade();
}

// bild must be a number that has a design, 0 to 11. A window that is not found is passed over, and
// the cast also gives null for a window of another type, so picture and name are set
// independently.
void showAccountPlayer(TovMenuManager& menus, int bild, const std::string& name) {
    if (TovWindow* w = menus.findWindow("WND_ACCOUNT_PLAYERS_PLAYER0_IMAGE"))
        w->setDesign("IMAGE_PROFILBILD" + std::to_string(bild));
    if (auto* input = dynamic_cast<TovInputLabel*>(menus.findWindow("INPUTLABEL_ACCOUNT_PLAYERS_PLAYER0")))
        input->setText(name);
}

TovMenu* buildCreditsMenu(BildschirmBau& bau, TovMenuManager& menus, const std::vector<CreditsBild>& bilder,
                          int language) {
    TovMenu* credits = newMenu(menus, "MENU_CREDITS");
    if (!credits)
        return nullptr;
    TovWindow* panel = buildPanelScreen(
        bau, credits,
        {"WND_CREDITS", "WND_CREDITS_2", "FRAME_CREDITS_LINE_HEADLINE", "LABEL_CREDITS_HEADLINE", "TEXT_HEADLINE_CREDITS"});

    // A plain window in the delete button's place, with that button's rectangles in both looks; it
    // gets no pressed designs and is not connected as a button.
    auto* fake = new TovWindow("BUTTON_CREDITS_FAKE");
    panel->addChild(fake);
    addPanelChildDesigns(bau, fake, deleteButtonD1(), deleteButtonD0P(), deleteButtonD0L(), "BUTTON_EMPTY_FAKE", "",
                         false);
    addPanelButton(bau, panel, "BUTTON_CREDITS_OK", "BUTTON_OPTIONS_OK", okButtonD1(), okButtonD0P(), okButtonD0L());

    struct Text { const char* name; const char* key; TovRect p, l; const char* font; };
    const Text texts[] = {
        {"LABEL_CREDITS0", "TEXT_CREDITS0", TovRect(0.0547f, 0.2051f, 0.9453f, 0.4492f),
         TovRect(0.0391f, 0.1693f, 0.9570f, 0.5469f), "FONT_TEXT2_SMALL2"},
        {"LABEL_CREDITS1", "TEXT_CREDITS1", TovRect(0.0547f, 0.4980f, 0.5f, 0.6563f),
         TovRect(0.0391f, 0.3646f, 0.4980f, 0.625f), "FONT_TEXT2_SMALL"},
        {"LABEL_CREDITS2", "TEXT_CREDITS2", TovRect(0.5f, 0.4980f, 0.9453f, 0.6563f),
         TovRect(0.4980f, 0.3646f, 0.9570f, 0.625f), "FONT_TEXT2_SMALL"}};
    for (const Text& t : texts) {
        TovLabel* label = bau.createTextLabel(t.p, t.l, 0, TovColor(1, 1, 1), t.name, t.key);
        label->font = bau.designFont(t.font);
        label->flags = kMitteH | kMitteV;
        panel->addChild(label);
    }

    auto* logo = new TovButton("WND_CREDITS_LOGO", TovButton::Push);
    panel->addChild(logo);
    // Where the panel fills the screen, both rectangles come to about 385 x 86 pixels, on 768 x
    // 1024 as on 1024 x 768, so the picture keeps its size when the screen is turned.
    const TovRect p(0.249349f, 0.8008f, 0.750651f, 0.8848f), l(0.3120f, 0.7813f, 0.6880f, 0.8932f);
    for (const CreditsBild& bild : bilder)
        for (bool hori : {false, true}) {
            TovWindowDesign d;
            bau.setLayer(d, "normal", bild.texture);
            d.rect = hori ? l : p;
            d.overrideKeepAspect = true;
            d.keepAspect = true;
            // The suffix stands before _hori: a suffix _A gives normal_A and normal_A_hori.
            // Suffixes must differ, or two pictures claim the same design names.
            logo->addDesign(d, "normal" + bild.suffix + (hori ? "_hori" : ""));
        }
    // Without pictures there is no design to choose, and bilder[0] would read past the end. With 3
    // pictures, language 2 shows the last, while 3 or -1 falls back to the first.
    if (!bilder.empty()) {
        const size_t shown = language >= 0 && size_t(language) < bilder.size() ? size_t(language) : 0;
        logo->setDesign("normal" + bilder[shown].suffix);
    }
    return credits;
}

TovMenu* buildStatisticsMenu(BildschirmBau& bau, TovMenuManager& menus) {
    TovMenu* statistics = newMenu(menus, "MENU_STATISTICS");
    if (!statistics)
        return nullptr;
    TovWindow* panel = buildPanelScreen(
        bau, statistics,
        {"WND_STATS", "WND_STATS_2", "FRAME_STATS_LINE_HEADLINE", "LABEL_STATS_HEADLINE", "TEXT_HEADLINE_STATS"});
    addPanelButton(bau, panel, "BUTTON_STATS_DELETE", "BUTTON_DELETE", deleteButtonD1(), deleteButtonD0P(),
                   deleteButtonD0L());
    addPanelButton(bau, panel, "BUTTON_STATS_OK", "BUTTON_OPTIONS_OK", okButtonD1(), okButtonD0P(), okButtonD0L());
    TovLabel* text = bau.createTextLabel(TovRect(0.1458333f, 0.09765625f, 0.7630208f, 0.8105469f),
                                         TovRect(0.15625f, 0.14f, 0.8398438f, 0.8072917f), 0, TovColor(1, 1, 1),
                                         "LABEL_STATS", "");
    // The label has no text key; showStatisticsText hands it finished text, which is taken as it
    // stands.
    text->setUseLiteralText(true);
    text->font = bau.designFont("FONT_TEXT2_SMALL");
    panel->addChild(text);
    return statistics;
}

void buildStatisticsDeleteOverlay(BildschirmBau& bau, TovMenuManager&, TovMenu* statistics) {
    // Null is handled as for the account question, but here the backdrop's crossfade is left as it
    // was built.
    if (!statistics)
        return;
    buildQuestionOverlay(bau, statistics, "WND_OVERLAY_STATS_DELETE", "PANEL_STATS_DELETE", "LABEL_STATS_DELETE",
                         "TEXT_STATS_DELETE", "BUTTON_STATS_DELETE_NO", "BUTTON_STATS_DELETE_YES");
}

void showStatisticsText(TovMenuManager& menus, const std::string& text) {
    // The statistics menu must be built first: while no label is found, the cast gives null and
    // the text is dropped.
    if (auto* label = dynamic_cast<TovLabel*>(menus.findWindow("LABEL_STATS")))
        label->setText(text);
}

} // namespace menu
