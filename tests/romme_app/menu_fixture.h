/*
 * Builds XML markup from strings and runs the real GUI singletons on it. SetUp empties the
 * singletons and points the profile store at a new folder; a test then calls loadLayout, loadTexts
 * and addTexture before it creates the menu object that works with those names. Clicks go in as
 * emitted signals, and results are read back as texts, menu names or window pointers. The
 * singletons outlive a test while the language and textures belong to the fixture, so TearDown
 * empties the GUI before those members go.
 */
#pragma once
// The real GUI system and menu manager over a small layout written here, a
// language of our own in German and English, named textures without pixels
// and the profile store in a temporary folder.

#include "GUIButton.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "Language.h"
#include "Logger.h"
#include "NamenManagerKiv.h"
#include "ProfilKiv.h"
#include "StyleKiv.h"
#include "TestFiles.h"
#include "Texture.h"
#include "TextureManager.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace menutest {

using namespace Velkor;

// Name and children are pasted in unescaped: children have to be complete markup, and a name must
// not hold a quote or an ampersand.
inline std::wstring plainWindow(const std::wstring& name, const std::wstring& children = L"") {
    return L"<WINDOW NAME=\"" + name + L"\">" + children + L"</WINDOW>";
}
// An empty textId leaves the TEXT_ID attribute out altogether instead of writing an empty one.
inline std::wstring button(const std::wstring& name, const std::wstring& textId = L"") {
    return L"<WINDOW NAME=\"" + name + L"\" TYPE=\"BUTTON\"><BUTTON_PARAMS><LABEL_PARAMS" +
           (textId.empty() ? L"" : L" TEXT_ID=\"" + textId + L"\"") + L"/></BUTTON_PARAMS></WINDOW>";
}
inline std::wstring label(const std::wstring& name, const std::wstring& textId = L"") {
    return L"<WINDOW NAME=\"" + name + L"\" TYPE=\"LABEL\"><LABEL_PARAMS" +
           (textId.empty() ? L"" : L" TEXT_ID=\"" + textId + L"\"") + L"/></WINDOW>";
}

struct LanguageText {
    const wchar_t* id;
    const wchar_t* german;
    const wchar_t* english;
};

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        guiScreen() = GUIScreen{1024, 768};
        menus().clear();
        gui().clear();
        setGuiLanguage(&language);
        // The old store is dropped before instance() is asked for again, so the path below is set
        // on a store that carries nothing over from the previous test.
        ProfilManagerKiv::destroyInstance();
        folder = TovTest::makeTempDir("romme_menu");
        ProfilManagerKiv::instance().setFilePath(std::filesystem::path(folder + "/profile.prf").wstring());
        NamenManagerKiv::instance().clear();
        XMLNode names;
        ASSERT_TRUE(loadXMLNode(names, L"<NAMEN ANZ_NAMEN_CPU=\"3\" ANZ_NAMEN_HUMAN=\"3\"><VORNAMEN> \"|Otto|\" "
                                       L"</VORNAMEN></NAMEN>", 1));
        NamenManagerKiv::instance().read(top(names));
    }
    void TearDown() override {
        menus().clear();
        gui().clear();
        // The GUI was given the address of the language member, which is destroyed after TearDown
        // returns.
        setGuiLanguage(nullptr);
        ProfilManagerKiv::destroyInstance();
        NamenManagerKiv::instance().clear();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        Logger::instance().setQuiet(false);
    }
    static GUIMenuManagerN& menus() { return GUIMenuManagerN::instance(); }
    static GUISystem& gui() { return GUISystem::instance(); }
    static ProfilManagerKiv& store() { return ProfilManagerKiv::instance(); }

    // The parser may hang the element under a nameless root; then the first child is the one
    // wanted. The result refers into parsed, which must outlive its use.
    static const XMLNode& top(const XMLNode& parsed) {
        return parsed.name.empty() && !parsed.children.empty() ? *parsed.children.front() : parsed;
    }

    // Windows as WINDOW elements; every menu named gets an entry in the menu
    // file, with the links given for it.
    void loadLayout(const std::wstring& windows, const std::vector<std::wstring>& menuNames,
                    const std::map<std::wstring, std::wstring>& menuLinks = {}) {
        XMLNode layout, file;
        ASSERT_TRUE(loadXMLNode(layout, L"<GUI>" + windows + L"</GUI>", 1)) << "layout markup";
        gui().loadLayout(top(layout));
        std::wstring menuMarkup = L"<MENUFILE><GUIMENUS>";
        unsigned id = 1;
        for (const std::wstring& name : menuNames) {
            const auto links = menuLinks.find(name);
            menuMarkup += L"<GUIMENU NAME=\"" + name + L"\" MENU_ID=\"" + std::to_wstring(id) + L"\" SPEED=\"0\">" +
                          (links == menuLinks.end() ? L"" : links->second) + L"</GUIMENU>";
            // Ids are single bits: three menus get 1, 2 and 4. Once the shift pushes the bit out
            // and gives 0, counting starts again at 1.
            id = id << 1 ? id << 1 : 1;
        }
        menuMarkup += L"</GUIMENUS></MENUFILE>";
        ASSERT_TRUE(loadXMLNode(file, menuMarkup, 1)) << "menu markup";
        menus().loadMenus(top(file));
    }

    // Both languages are loaded in one go, so a test can switch later with setLanguage alone.
    void loadTexts(const std::vector<LanguageText>& texts, const std::wstring& current = L"GER") {
        std::wstring markup = L"<LANGUAGE DEF_LANGUAGE=\"GER\">";
        for (const LanguageText& text : texts) {
            markup += std::wstring(L"<TEXT NAME=\"") + text.id + L"\" LANG=\"GER\"> \"|" + text.german + L"|\" </TEXT>";
            markup += std::wstring(L"<TEXT NAME=\"") + text.id + L"\" LANG=\"ENG\"> \"|" + text.english + L"|\" </TEXT>";
        }
        markup += L"</LANGUAGE>";
        XMLNode root;
        ASSERT_TRUE(loadXMLNode(root, markup, 1)) << "language markup";
        language.loadLanguageFile(top(root));
        ASSERT_TRUE(language.setLanguage(current));
    }

    // A texture known by name only.
    Texture2D* addTexture(const std::wstring& name) {
        auto* texture = new Texture2D();
        texture->setName(name);
        textures.addTexture(texture, true);
        return texture;
    }

    GUIWindow* window(const std::wstring& name) {
        GUIWindow* found = gui().findWindow(name);
        EXPECT_NE(found, nullptr) << "window missing";
        return found;
    }
    // The question mark stands for a missing window or one that is neither button nor label, so a
    // wrong name fails a comparison instead of crashing.
    std::wstring textOf(const std::wstring& name) {
        GUIWindow* found = gui().findWindow(name);
        if (auto* asButton = dynamic_cast<GUIButton*>(found)) return asButton->getLabel()->getText();
        if (auto* asLabel = dynamic_cast<GUILabel*>(found)) return asLabel->getText();
        return L"?";
    }
    std::wstring currentMenu() {
        GUIMenuN* menu = menus().getActiveMenu();
        return menu ? menu->getName() : L"-";
    }
    // The signal is emitted directly, without a pointer position, and this helper does not look at
    // whether the window is visible or enabled.
    void click(const std::wstring& name) {
        GUIWindow* found = gui().findWindow(name);
        ASSERT_NE(found, nullptr);
        found->leftClicked.emit(*found);
    }

    std::string folder;
    LanguageManager language;
    TextureManager textures;
};

} // namespace menutest
