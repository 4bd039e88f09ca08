// The account, credits, statistics and hint windows the card programs share:
// what each program's parameters change, and what every program gets alike.

#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindowDesign.h"
#include "menu/BildschirmBau.h"
#include "menu/HinweisOverlay.h"
#include "menu/KontoMenus.h"

#include <gtest/gtest.h>

#include <set>

using namespace TovEngine;

namespace {

// Records what the builders ask of the program.
class Aufzeichnung final : public menu::BildschirmBau {
public:
    explicit Aufzeichnung(int design) : design(design) {}

    // Keeps the texture name only and puts no layer on the design. As a set, it tells whether a
    // texture was asked for, not how often.
    void setLayer(TovWindowDesign&, const std::string&, const std::string& texture) override {
        texturen.insert(texture);
    }
    // Returns no font, so the builders have to cope with null; the tests look only at the names
    // requested.
    TovFontRecord* findFont(const std::string& name) override {
        fonts.insert(name);
        return nullptr;
    }
    void connectButton(TovButton* b) override { knoepfe.insert(b->getName()); }
    // Creates a real label, because the tests later find it through the menu manager and read its
    // text. Name and key go straight to the label, while the layout number and the colour are
    // ignored.
    TovLabel* createTextLabel(const TovRect& n, const TovRect& h, int, const TovColor&, const std::string& name,
                              const std::string& key) override {
        auto* l = new TovLabel(name, key);
        addDesigns(l, n, h);
        return l;
    }
    TovInputLabel* createInputLabel(const TovRect& n, const TovRect& h, const std::string& name,
                                    const std::string& k1, const std::string& k2) override {
        auto* l = new TovInputLabel(name, k1, k2);
        addDesigns(l, n, h);
        return l;
    }
    // Only the child window is needed here, named after its overlay; the number passed along is
    // ignored.
    TovWindow* buildGrayOverlay(TovWindow* overlay, int) override {
        auto* gray = new TovWindow(overlay->getName() + "_GRAYOVERLAY");
        overlay->addChild(gray);
        return gray;
    }
    int fontDesign() const override { return design; }

    int design;
    std::set<std::string> texturen, fonts, knoepfe;

private:
    // Gives a window the upright and the sideways rectangle under the names "normal" and
    // "normal_hori", then makes "normal" current so that the window has a valid design from the
    // start.
    static void addDesigns(TovWindow* w, const TovRect& n, const TovRect& h) {
        TovWindowDesign d;
        d.rect = n;
        w->addDesign(d, "normal");
        d.rect = h;
        w->addDesign(d, "normal_hori");
        w->setDesign("normal");
    }
};

} // namespace

TEST(SharedScreens, EveryButtonReachesTheDispatcherAndFontsCarryTheProgramsDesign) {
    // The managers are new for each design, so nothing recorded or built for design 0 can satisfy
    // the checks for design 1.
    for (int design : {0, 1}) {
        Aufzeichnung bau(design);
        TovMenuManager menus;
        TovMenu* account = menu::buildAccountMenu(bau, menus);
        ASSERT_NE(account, nullptr);
        // The overlay is attached to the menu passed in, so the account menu has to be built
        // first; the same holds for the statistics overlay below.
        menu::buildAccountDeleteOverlay(bau, menus, account);
        ASSERT_NE(menu::buildCreditsMenu(bau, menus, {{"", "IMAGE_COPYRIGHT"}}, 0), nullptr);
        TovMenu* statistics = menu::buildStatisticsMenu(bau, menus);
        ASSERT_NE(statistics, nullptr);
        menu::buildStatisticsDeleteOverlay(bau, menus, statistics);

        // Compares the whole set, so a button that was never connected fails the test just as an
        // unexpected extra one does.
        EXPECT_EQ(bau.knoepfe, (std::set<std::string>{
                                   "BUTTON_ACCOUNT_DELETE", "BUTTON_ACCOUNT_OK", "BUTTON_ACCOUNT_PLAYERS_PLAYER0_FRAME",
                                   "BUTTON_ACCOUNT_DELETE_NO", "BUTTON_ACCOUNT_DELETE_YES", "BUTTON_CREDITS_OK",
                                   "BUTTON_STATS_DELETE", "BUTTON_STATS_OK", "BUTTON_STATS_DELETE_NO",
                                   "BUTTON_STATS_DELETE_YES"}));
        // Without this check, the loop below would pass when no font had been requested at all.
        ASSERT_FALSE(bau.fonts.empty());
        // The ending "_DESIGN0" has exactly 8 characters, so the comparison works for one-digit
        // designs and needs names at least that long.
        for (const std::string& f : bau.fonts)
            EXPECT_EQ(f.substr(f.size() - 8), "_DESIGN" + std::to_string(design)) << f;
        EXPECT_TRUE(account->hasWindow("WND_OVERLAY_ACCOUNT_DELETE"));
        EXPECT_TRUE(statistics->hasWindow("WND_OVERLAY_STATS_DELETE"));
        EXPECT_EQ(bau.texturen.count("IMAGE_PROFILBILD11"), 1u);

        // A second build of a screen leaves the first alone.
        EXPECT_EQ(menu::buildAccountMenu(bau, menus), nullptr);
        // The null result alone would not show that the first menu is still registered; this
        // lookup does.
        EXPECT_EQ(menus.findMenu("MENU_ACCOUNT"), account);

        // The number selects the picture by design name, so 7 becomes IMAGE_PROFILBILD7, and the
        // name goes into the input label.
        menu::showAccountPlayer(menus, 7, "Uta");
        EXPECT_EQ(menus.findWindow("WND_ACCOUNT_PLAYERS_PLAYER0_IMAGE")->getDesignName(), "IMAGE_PROFILBILD7");
        EXPECT_EQ(dynamic_cast<TovInputLabel*>(menus.findWindow("INPUTLABEL_ACCOUNT_PLAYERS_PLAYER0"))->getText(),
                  "Uta");
        menu::showStatisticsText(menus, "Statistik");
        EXPECT_EQ(dynamic_cast<TovLabel*>(menus.findWindow("LABEL_STATS"))->getText(), "Statistik");
    }
}

TEST(SharedScreens, CreditsPictureByLanguage) {
    const std::vector<menu::CreditsBild> byLanguage{{"_ger", "IMAGE_COPYRIGHT_GER"}, {"_eng", "IMAGE_COPYRIGHT_ENG"}};
    const std::vector<menu::CreditsBild> single{{"", "IMAGE_COPYRIGHT"}};
    struct Fall { const std::vector<menu::CreditsBild>* bilder; int language; const char* shown; };
    // The language is an index into the picture list, and the suffix of the chosen entry is
    // appended to "normal". Indexes outside the list, here 2 and -1, fall back to the first entry,
    // so a list of one picture shows it for every language.
    const Fall faelle[] = {
        {&byLanguage, 0, "normal_ger"}, {&byLanguage, 1, "normal_eng"}, {&byLanguage, 2, "normal_ger"},
        {&byLanguage, -1, "normal_ger"}, {&single, 0, "normal"}, {&single, 1, "normal"},
    };
    for (const Fall& f : faelle) {
        Aufzeichnung bau(1);
        TovMenuManager menus;
        ASSERT_NE(menu::buildCreditsMenu(bau, menus, *f.bilder, f.language), nullptr);
        TovWindow* logo = menus.findWindow("WND_CREDITS_LOGO");
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->getDesignName(), f.shown) << f.language;
        // All pictures of the list are requested whatever the language, so with language 0 the
        // English one is there too.
        for (const menu::CreditsBild& b : *f.bilder)
            EXPECT_EQ(bau.texturen.count(b.texture), 1u);
    }
}

TEST(SharedScreens, HintIsRegisteredOnTheMenusThatExistOrNotKept) {
    Aufzeichnung bau(1);
    TovMenuManager menus;
    // MENU_INGAME is left out on purpose: the first hint names it next to two existing menus, the
    // second names nothing else.
    for (const char* name : {"MENU_MAIN", "MENU_OPTIONS"})
        ASSERT_TRUE(menus.addMenu(new TovMenu(name)));
    const menu::HinweisNamen namen{"WND_OVERLAY_HINT", "PANEL_HINT", "LABEL_HINT", "BUTTON_HINT_OK"};
    const TovRect r(0.1f, 0.2f, 0.9f, 0.6f);
    // One missing menu does not make the call fail; it succeeds as long as the hint finds a menu
    // to go on. The same rectangle serves both orientations, as layout is not tested here.
    EXPECT_TRUE(menu::buildHintOverlay(bau, menus, namen, r, r, {"MENU_MAIN", "MENU_OPTIONS", "MENU_INGAME"}));
    EXPECT_TRUE(menus.findMenu("MENU_MAIN")->hasWindow("WND_OVERLAY_HINT"));
    EXPECT_TRUE(menus.findMenu("MENU_OPTIONS")->hasWindow("WND_OVERLAY_HINT"));
    EXPECT_EQ(bau.knoepfe, std::set<std::string>{"BUTTON_HINT_OK"});
    EXPECT_EQ(bau.fonts, std::set<std::string>{"FONT_TEXT2_SMALL_DESIGN1"});
    // Shared by two menus: the first one deletes it.
    menus.findMenu("MENU_OPTIONS")->unregisterWindow("WND_OVERLAY_HINT");

    // No menu to show it on: the window is not kept (the leak check sees it).
    const menu::HinweisNamen big{"WND_OVERLAY_HINTBIG", "PANEL_HINTBIG", "LABEL_HINTBIG", "BUTTON_HINTBIG_OK"};
    // With no listed menu present, the result is false and no menu takes over the window, so the
    // builder itself has to dispose of it.
    EXPECT_FALSE(menu::buildHintOverlay(bau, menus, big, r, r, {"MENU_INGAME"}));
}
