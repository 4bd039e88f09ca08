// The Rummy program's data as the program loads it from romme.gob: every
// named menu, window, texture, font, style, sound, music and text is there,
// the layouts name only what exists, both languages agree on their formats,
// and every menu, filled with the widest values the program writes, fits a
// 1024 x 768 screen with every text inside its box, in German and English, and so
// do the chat window and the notices over the online game. With CG_SCREENSHOT_DIR set,
// each menu is written there as romme_menu_<menu>_<lang>.png.
#include "RommeDataNames.h"

#include "AppInfo.h"
#include "Files.h"
#include "FontManager.h"
#include "GUIButton.h"
#include "GUIFontText.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GUIText.h"
#include "GUIWindow.h"
#include "InputStates.h"
#include "Language.h"
#include "Logger.h"
#include "RenderDevice.h"
#include "Sprite.h"
#include "SpriteLayout.h"
#include "SystemKeyboard.h"
#include "TastaturLayout.h"
#include "Texture.h"
#include "TextureManager.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include "RommeProgramData.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

using namespace Velkor;

// LeakSanitizer's runtime finds this hook by its unmangled name, hence extern "C". Each "leak:"
// line drops reports whose stack trace matches that pattern, so leaks inside SDL and the GL
// dispatch library don't fail the run, while others still do.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\nleak:libGLdispatch\n"; }

namespace {

using namespace romme_program;

// Cuts each wide character down to one char. Plain ASCII names come through unchanged, but an
// umlaut doesn't become UTF-8, so use this for test messages and for names and paths that are
// plain ASCII.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The printf conversions of a text in order ("%d of %d" -> "dd"); "%%" is no conversion.
std::wstring conversions(const std::wstring& text) {
    // Walks the text once. For "%d of %d" the first '%' leads to 'd', the plain letters are passed
    // over, and the second adds another 'd', which gives "dd".
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') continue;
        // Steps over flags, width, precision and the length letters l and h to reach the
        // conversion letter: "%5.1f" gives 'f' and "%ld" gives 'd'. A space counts as a flag, so a
        // lone sign in "70 % of" would yield 'o'; a literal percent sign has to be written "%%".
        size_t j = i + 1;
        while (j < text.size() && std::wstring(L"-+ #0123456789.lh").find(text[j]) != std::wstring::npos) ++j;
        // A '%' at the very end leaves j at the text's size and adds nothing.
        if (j < text.size() && text[j] != L'%') out.push_back(text[j]);
        // Goes on behind the conversion letter. For "%%" this also skips the second sign, which
        // would otherwise start a conversion of its own.
        i = j;
    }
    return out;
}

// Attribute values of every element below a markup node whose attribute name passes the test.
template <typename Test>
void collectAttributes(const XMLNode& node, Test test, std::set<std::wstring>& out) {
    // Empty values are left out because they refer to nothing that could be looked up. The set
    // merges names used in several places.
    for (const XMLAttribute* attribute : node.attributes)
        if (test(attribute->name) && !attribute->value.empty()) out.insert(attribute->value);
    // The children write into the same set, so one call on a tree's top node gathers the whole
    // tree.
    for (const XMLNode* child : node.children) collectAttributes(*child, test, out);
}

// The tests share one opened set of data, including the active language, the label texts and the
// menu states. A test that depends on one of these has to set it itself, and those that switch the
// language put German back at the end.
class RommeData : public ProgramData {
protected:
    // GoogleTest runs this once before the suite's first test, not before each test, so changes
    // made to windows by one test are still there in the next.
    static void SetUpTestSuite() {
        // The splash texture list isn't among these two, which is why the layout test loads it
        // into a texture manager of its own.
        openProgramData("romme data", "romme_data", true,
                        {L"data\\Textures\\textures.tex", L"Data\\textures\\rects.tex"});
    }
    static void TearDownTestSuite() { closeProgramData(); }

    // The markup files the layouts come from, read again as trees.
    static std::vector<XMLNode> layoutTrees() {
        // EXPECT is used for the loads because this function returns a value, and GoogleTest's
        // fatal ASSERT macros need a void function. The caller therefore goes on after a failed
        // load, with the failure already recorded.
        std::vector<XMLNode> trees(3);
        EXPECT_TRUE(loadXMLNode(trees[0], L"data\\gui\\menus.gui", 0));
        EXPECT_TRUE(loadXMLNode(trees[1], L"data\\gui\\spieltisch.gui", 0));
        EXPECT_TRUE(loadXMLNode(trees[2], L"data\\GUI\\Splash.gui", 0));
        return trees;
    }

    // Known, and when decode is set, its picture decodes.
    static bool loaded(const std::wstring& texture, bool decode = false) {
        // Without decode the answer is simply whether the name is known, which is cheap enough to
        // ask for the whole name list.
        Texture2D* found = textures->findTexture2D(texture);
        if (!found || !decode) return found != nullptr;
        // A suspended texture is resumed first, with its flag cleared beforehand, so that the
        // texel read below has a picture to read from.
        if (found->suspended) {
            found->suspended = false;
            found->resume();
        }
        // The colour itself is thrown away; what counts is that the read succeeds. It is taken at
        // the top left corner of the texture's own rectangle rather than at 0,0.
        float colour[4];
        return found && found->readTexel(colour, static_cast<unsigned>(found->getRect().left),
                                         static_cast<unsigned>(found->getRect().top));
    }

    // Shows the menu as the program does; drawn only for a screenshot, since the
    // checks measure places and texts, and drawing decodes every picture on the
    // software renderer.
    std::vector<uint8_t> drawMenu(const std::wstring& menu) {
        // The callers rely on this side effect: the menu stays active and settled after the call,
        // and its windows are measured then. Activation isn't checked here, so a caller that needs
        // to know asks isActive().
        GUIMenuManagerN::instance().activateMenu(menu, -1);
        settleGui();
        // The empty result goes on to screenshot(), which ignores buffers that are too small.
        if (!std::getenv("CG_SCREENSHOT_DIR")) return {};
        // Starts from a default draw state, so settings left by earlier drawing don't carry over
        // into the picture.
        device->setState(platform::DrawState());
        // The opaque grey shows up wherever neither the background nor a window covers the screen.
        device->clear(platform::CLEAR_TARGET | platform::CLEAR_STENCIL, 0xFF808080u, 1.0f, 0);
        // The program draws the table behind the game's menus and BG behind the others.
        const bool overGame = menu == L"INGAMEMENU" || menu == L"AUSWERTUNGSMENUE" ||
                              menu == L"MULTIPLAYER_INGAME_MENU" || menu == L"AUSWERTUNGSMENUE_SERVER" ||
                              menu == L"AUSWERTUNGSMENUE_CLIENT" || menu == L"MULTIPLAYER_WAIT_MENU" ||
                              menu == L"MULTIPLAYER_CONNECTION_LOST_MENU";
        // The background has to be drawn before the GUI, which is then laid over it.
        drawBackground(overGame ? L"Ingame0_HG" : L"BG");
        GUISystem::instance().draw();
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(device->readPixels(pixels));
        return pixels;
    }

    // Looks the id up in the language that is active at the moment of the call, so everything
    // built from it has to be built again after a language switch.
    static std::wstring text(const std::wstring& id) { return languages->getText(id); }
    // Compares by number of characters, not by pixels. When two texts are equally long the earlier
    // id wins, and if all are empty the result is empty.
    static std::wstring longest(std::initializer_list<const wchar_t*> ids) {
        std::wstring best;
        for (const wchar_t* id : ids)
            if (text(id).size() > best.size()) best = text(id);
        return best;
    }
    // Writes what the program writes into the value windows, with the widest
    // values each can take, so the screens show (and the fit test measures)
    // real content.
    static void fillLikeTheProgram() {
        // The language switch's pictures: the main menu's background and its notice.
        const bool german = languages->getLanguageName() == L"GER";
        // Any language other than GER takes the English pictures: H_Hinweis then gets
        // "Hauptmenue_Hinweis_ENG", in German "Hauptmenue_Hinweis".
        const std::pair<const wchar_t*, const wchar_t*> pictures[] = {{L"H_Hauptmenue2", L"Hauptmenue_BG"},
                                                                       {L"H_Hinweis", L"Hauptmenue_Hinweis"}};
        // A missing window is passed over here without a failure; the test of the named windows is
        // the one that reports it.
        for (const auto& [window, texture] : pictures)
            if (GUIWindow* found = GUISystem::instance().findWindow(window)) {
                found->getDrawOptions().texNormal.reset(textures->findTexture2D(texture + std::wstring(german ? L"" : L"_ENG")));
                found->captureCurrentGoal(); // so the menus' blends keep it
            }
        // Fills the label's own text pattern with the given values. A label without a text id
        // falls back to its window name as the id, which works where both are spelled alike, as
        // with US_LABEL. The number of values is passed first, so two page numbers become
        // formatText(2, 34, 34). Missing labels and unknown ids are skipped.
        const auto format = [](const std::wstring& window, auto... values) {
            GUILabel* label = labelOf(window);
            if (!label) return;
            const std::wstring id = label->getTextId().empty() ? window : label->getTextId();
            if (const Text* pattern = languages->findText(id)) label->setText(pattern->formatText(sizeof...(values), values...));
        };
        // Rows whose pattern takes one number. The values must be int to match the d conversions
        // of these texts.
        const std::pair<const wchar_t*, int> numbers[] = {{L"HumanPlayer", 1}, {L"CPUPlayer", 3}, {L"Decks", 104},
            {L"Joker", 10}, {L"MinPunkteFuerRaus", 42}, {L"MinStapelSize", 5}, {L"AnzStartKarten", 20},
            {L"AssHochWert", 15}};
        // Rows whose pattern takes one word. The table is built anew on each call because the
        // longest word can be a different one in German and in English.
        const std::pair<const wchar_t*, std::wstring> words[] = {
            {L"UseJokerAtStart", longest({L"JA", L"NEIN"})},
            {L"ActivePlayerIfRoundStart", longest({L"WINNER", L"LOOSER", L"CLOCKWISE", L"RANDOM"})},
            {L"KIDifficulty", longest({L"KI_SCHWIERIGKEIT_0", L"KI_SCHWIERIGKEIT_1"})},
            {L"ErstmeldungAufEinenStapelBeschraenkt", longest({L"JA", L"NEIN"})},
            {L"SequenzenBegrenzt", longest({L"JA", L"NEIN"})},
            {L"JokerAbwerfenErlaubt", longest({L"ERLAUBT", L"VERBOTEN"})},
            {L"MehrJokerAlsReineKartenErlaubt", longest({L"ERLAUBT", L"VERBOTEN"})},
            {L"AufeinanderFolgendeJokerErlaubt", longest({L"ERLAUBT", L"VERBOTEN"})},
            {L"AssModus", longest({L"ASS_MODUS_0", L"ASS_MODUS_1", L"ASS_MODUS_2"})},
            {L"MPNotifications", L"10 " + text(L"EINHEIT_MINUTE") + L" 30 " + text(L"EINHEIT_SEKUNDE")},
            {L"CompabilityMode", longest({L"AN", L"AUS"})}};
        // Both prefixes are tried with all rows, although some rows exist in one menu alone.
        // MP_HumanPlayer and E_CompabilityMode, for instance, aren't in the row lists, and
        // format() passes over windows it can't find.
        for (const wchar_t* prefix : {L"E_", L"MP_"}) {
            for (const auto& [row, number] : numbers) format(prefix + std::wstring(row), number);
            for (const auto& [row, word] : words) format(prefix + std::wstring(row), word);
            // This row takes a word and a number together, so it fits neither of the two tables
            // above.
            format(prefix + std::wstring(L"AssUmDieEckeWert"), longest({L"HOCH", L"NIEDRIG"}), 15);
        }
        // The largest percentage, three digits wide.
        format(L"O_Sound", 100);
        format(L"O_Music", 100);
        format(L"O_KartenSet_Nr", 7);
        // 34 is the number of the last help picture, so both places hold two digits.
        format(L"H_HilfeSeiteLabel", 34, 34);
        // Passed as a double because the pattern of US_LABEL holds an f conversion; an int here
        // would not match it.
        format(L"US_LABEL", 15.0);
        // Set as finished text, without going through a pattern.
        if (GUILabel* label = labelOf(L"O_Resolution_Label")) label->setText(L"1920x1080 60 Hz");
        const wchar_t* names[] = {L"Maximilian", L"Annemarie", L"Friederike"};
        for (int i = 0; i < 3; ++i)
            for (const wchar_t* prefix : {L"CNC_NameLabel", L"CNH_NameLabel"})
                if (GUILabel* label = labelOf(prefix + std::to_wstring(i))) label->setText(names[i]);
        // Seven values for the pattern "sdddddd": the name and six numbers. The count, the order
        // and the types have to follow that pattern.
        if (GUILabel* label = labelOf(L"ST_StatsLabel"))
            label->setText(languages->findText(L"STATISTIKEN")->formatText(7, std::wstring(L"Annemarie"), 125, 40, 38, 17, 44, 912));
        // The solo evaluation gets three lines, the two online ones four.
        for (const wchar_t* evaluation : {L"A_AuswertungsLabel", L"MPAH_AuswertungsLabel", L"MPAC_AuswertungsLabel"})
            if (GUILabel* label = labelOf(evaluation)) {
                // Online, four players.
                std::wstring lines;
                for (const wchar_t* name : {names[0], names[1], names[2], L"Jörg"}) {
                    // Leaves the fourth player out of the solo evaluation. Both sides are compared
                    // as wstring because comparing the bare pointers would compare addresses, not
                    // letters.
                    if (name == std::wstring(L"Jörg") && evaluation == std::wstring(L"A_AuswertungsLabel")) break;
                    // Three values for the pattern "sdd": the name, then two numbers. The line
                    // break follows the last line as well, so the measured text ends with one.
                    lines += languages->findText(L"AUSWERTUNG")->formatText(3, std::wstring(name), 115, 431) + L"\n";
                }
                label->setText(lines);
            }
        if (GUILabel* label = labelOf(L"C_CreditsLabel"))
            label->setText(text(L"CREDITS_TEXT") + L"\n\n" + languages->findText(L"VERSION")->formatText(2, 1, 5));
        // The lists, built from their templates as the program builds them; the second entry is the chosen one.
        struct Marking {
            const wchar_t* styleKind; // ACTIVE_<kind>_NORMAL on the chosen entry, INACTIVE_<kind>_NORMAL on the rest
            const wchar_t* activeFont;
            const wchar_t* font;
        };
        // Empties the panel and fills it with one clone of the template button per entry. With a
        // marking the second entry gets the active style and font and the others the inactive
        // ones; without a marking the clones keep what the template gave them.
        const auto fillList = [](const wchar_t* panel, const wchar_t* templateName,
                                 const std::vector<std::wstring>& entries, std::optional<Marking> marking) {
            GUIWindow* list = GUISystem::instance().findWindow(panel);
            auto* entryTemplate = dynamic_cast<GUIButton*>(GUISystem::instance().findWindow(templateName));
            // The cast gives null both for a missing template and for a window that isn't a
            // button. In either case the panel keeps its contents.
            if (!list || !entryTemplate) return;
            // The fill runs twice per language, so without this the entries of the earlier run
            // would stay and the list would grow.
            list->removeAllChildren();
            list->getOptions().setLayoutManager(L"DEFAULT");
            for (size_t i = 0; i < entries.size(); ++i) {
                // The static_cast is sound because the dynamic_cast above has shown that the
                // template is a GUIButton. The template itself isn't added to the list and serves
                // as the model for the next entry.
                auto* entry = static_cast<GUIButton*>(entryTemplate->clone());
                entry->getLabel()->setText(entries[i]);
                if (marking) {
                    // Index 1 is the second entry; a list with a single entry would show none as
                    // chosen.
                    const bool active = i == 1;
                    // For the kind PROFIL this gives "ACTIVE_PROFIL" or "INACTIVE_PROFIL", and
                    // with "_NORMAL" added below, one of the names in rommedata::fontStyles.
                    const std::wstring style = (active ? L"ACTIVE_" : L"INACTIVE_") + std::wstring(marking->styleKind);
                    entry->getLabel()->setFontStyle(style + L"_NORMAL", 0);
                    entry->getLabel()->setFont(active ? marking->activeFont : marking->font);
                }
                entry->getOptions().visible = true;
                entry->getOptions().layoutParam = L"TOP";
                entry->getOptions().usableForLayoutManager = true;
                list->addChild(entry, true, true);
            }
            // Placing the entries waits until they are all in the list and have their layout
            // options set.
            list->recalcLayout();
        };
        // Maximilian, in second place, is the one shown as the active profile.
        fillList(L"P_ProfilePanel", L"P_ProfilNameVorlage", {L"Annemarie", L"Maximilian", L"Jörg", L"Friederike", L"Ümit"},
                 Marking{L"PROFIL", L"ActiveProfilFont", L"ProfilFont"});
        // Online: a table's name is a profile name (up to 20 letters) and the word for table.
        const std::wstring host = L"Friederike-Annemarie", table = host + L" " + text(L"TABLE");
        // Used for the list of tables and for the list of guests, which share their styles and
        // fonts.
        const Marking server{L"SERVER", L"ActiveServerFont", L"ServerFont"};
        fillList(L"MPC_ServerPanel", L"MPC_ServerVorlage",
                 {table, L"Maximilian " + text(L"TABLE"), L"Jörg " + text(L"TABLE"), L"Ümit " + text(L"TABLE"),
                  L"Annemarie " + text(L"TABLE"), L"Wilhelmine " + text(L"TABLE"), L"Bartholomäus " + text(L"TABLE")},
                 server);
        // The host's name has the full 20 letters, the longest that a profile name may have.
        fillList(L"MPHW_ClientPanel", L"MPC_ClientVorlage", {host, L"Maximilian", L"Jörg"}, server);
        // Chat lines: the sender's name, ": " and up to 40 typed letters.
        const std::wstring said = host + L": Noch eine Runde? Ich hätte Lust drauf!";
        // A line is 60 characters long: 20 for the name, 2 for the colon and space, 38 for the
        // message. The same line is repeated to fill the panel, and without a marking the
        // template's own style stays.
        fillList(L"MPHW_ChatPanel", L"MPHW_ChatVorlage", std::vector<std::wstring>(12, said), std::nullopt);
        fillList(L"MPCW_ChatPanel", L"MPCW_ChatVorlage", std::vector<std::wstring>(11, said), std::nullopt);
        fillList(L"MPIC_ChatPanel", L"MPI_ChatVorlage", std::vector<std::wstring>(8, said), std::nullopt);
        for (const wchar_t* input : {L"MPHW_ChatNachrichtEingabe", L"MPCW_ChatNachrichtEingabe", L"MPIC_ChatNachrichtEingabe"})
            if (GUILabel* label = labelOf(input)) label->setText(L"Noch eine Runde? Ich hätte Lust drauf!");
        // The hint over the chat inputs goes at start-up.
        for (const wchar_t* overlay : {L"MPHW_EingabeOverlay", L"MPCW_EingabeOverlay"})
            if (GUIWindow* found = GUISystem::instance().findWindow(overlay)) found->blendToGoal(L"AUS", 20.0, false);
        // These texts are put together by joining strings, not by formatting. That is why
        // VERBUNDEN_MIT must hold no conversion, as rommedata::formats demands.
        const std::pair<std::wstring, std::wstring> written[] = {
            {L"MPH_ServerNameButton", table}, {rommedata::hostLobbyTitle, text(L"SERVERMENU") + L" - " + table},
            {rommedata::clientLobbyTitle, text(L"CLIENTMENU2") + L" - " + table},
            {L"MPCW_ConnectedWithLabel", text(L"VERBUNDEN_MIT") + table}, {L"MPHWC_ClientNameButton", host},
            {L"MPHW_SperreHostButton", longest({L"SPERRE_HOST_BUTTON", L"OEFFNE_HOST_BUTTON"})},
            {L"MPI_ShowHideChat", longest({L"CHATZEIGEN", L"CHATVERBERGEN"})}};
        for (const auto& [window, shown] : written)
            if (GUILabel* label = labelOf(window)) label->setText(shown);
        // With four players at an online table, three guests can still be outstanding.
        format(L"MPAH_WarteAufLabel", 3);
        // The pattern wants the name first and the number second ("sd").
        format(L"MPI_ServerClientIsBlockingLabel", host, 600);
        // This label can show either of two texts. Both are formatted with the limit before their
        // lengths are compared, and the longer one is left in place for measuring.
        if (GUILabel* label = labelOf(L"MPI_ClientDontBlockLabel")) {
            std::wstring widest;
            for (const wchar_t* id : {L"SERVER_YOU_BLOCK", L"CLIENT_YOU_BLOCK"}) {
                const std::wstring shown = languages->findText(id)->formatText(1, 600);
                if (shown.size() > widest.size()) widest = shown;
            }
            label->setText(widest);
        }
        // Default messages for the general message boxes, set by id. The menu test later puts
        // other messages into some of the same labels.
        const std::pair<const wchar_t*, const wchar_t*> messages[] = {
            {L"MPGO_Label", L"TEXT_WARNING_CANNOT_CHANGE_PARAMS_IN_COMPABILITY_MODE"},
            {L"MPGOB_Label", L"NO_CONNECTION_TO_RELAY"}, {L"MPGC_Label", L"WARTE_AUF_RELAY"},
            {L"MPGW_Label", L"STARTE_NEUE_RUNDE"}};
        for (const auto& [window, id] : messages)
            if (GUILabel* label = labelOf(window)) label->setTextId(id);
    }

    // Whether the label's text, measured as the font system draws it, fits its box.
    static bool textFits(GUILabel& label, std::string& why) {
        // An empty label fits whatever its style is, so this comes before the style lookup. The
        // reason string is left untouched in that case.
        const std::wstring shown = label.getText();
        if (shown.empty()) return true;
        // A style the font system doesn't know counts as not fitting, with its name as the reason,
        // since the text couldn't be measured as it would be drawn.
        GUIFontStyle style;
        if (!guiTextRenderer()->findFontStyle(label.getStyleName(0), style)) {
            why = "no style " + narrow(label.getStyleName(0));
            return false;
        }
        FloatRect area;
        label.getRect(area);
        // The casts drop fractions of a pixel, one cause of small differences that the slack at
        // the end absorbs.
        const RECT rect{static_cast<int32_t>(area.left), static_cast<int32_t>(area.top),
                        static_cast<int32_t>(area.right), static_cast<int32_t>(area.bottom)};
        // One line is measured unbounded to the right; wrapped text in the label's width, for its height.
        const bool wraps = (label.getFlags() & TEXT_WORDBREAK) != 0;
        // The extra 8000 pixels keep the measuring box from limiting the result. A long single
        // line reports its full width instead of the label's, and wrapped text reports its full
        // height even when it runs out of the label.
        const RECT measureIn{rect.left, rect.top, wraps ? rect.right : rect.left + 8000, rect.bottom + 8000};
        // TEXT_CALCRECT makes the call measure the text rather than paint it.
        const uint32_t flags = wraps ? TEXT_WORDBREAK | TEXT_CALCRECT : TEXT_CALCRECT;
        const RECT box = guiTextRenderer()->drawTextWithFont(guiTextRenderer()->findFont(label.getFontName()), shown,
                                                             measureIn, flags, style);
        const int width = box.right - box.left, height = box.bottom - box.top;
        // Written for fitting texts too, but the callers print it when the check fails. It reads
        // like "210x18 in 200x20".
        why = std::to_string(width) + "x" + std::to_string(height) + " in " +
              std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
        // Allows 2 pixels more in width and 4 more in height. In a box of 200x30 a text of 202x34
        // still fits, while 203x34 doesn't.
        return width <= rect.right - rect.left + 2 && height <= rect.bottom - rect.top + 4;
    }

    static void screenshot(const std::vector<uint8_t>& pixels, const std::string& name) {
        const char* folder = std::getenv("CG_SCREENSHOT_DIR");
        // A full picture needs four bytes per pixel, 1024 * 768 * 4 = 3145728. Smaller buffers,
        // such as the empty one from drawMenu() without a folder, are ignored, so nothing is read
        // past their end.
        if (!folder || pixels.size() < static_cast<size_t>(screenWidth * screenHeight * 4)) return;
        // The surface uses the caller's pixel memory without copying it, so the vector has to
        // outlive the surface, and freeing the surface leaves the pixels alone. SDL asks for a
        // non-const pointer, hence the cast; saving only reads. One row is screenWidth * 4 bytes
        // long.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels.data()), screenWidth,
                                                                  screenHeight, 32, screenWidth * 4,
                                                                  SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            IMG_SavePNG(surface, (std::string(folder) + "/" + name).c_str());
            SDL_FreeSurface(surface);
        }
    }

};

}  // namespace

// Looks up the names of RommeDataNames.h in the loaded data. Most checks are EXPECT, so one run
// lists all the missing names together; ASSERT stands where later lines would use a null result.
TEST_F(RommeData, EveryNamedMenuWindowTextureFontSoundAndTextIsPacked) {
    GUIMenuManagerN& menus = GUIMenuManagerN::instance();
    for (const std::wstring& menu : rommedata::menus) EXPECT_NE(menus.findMenu(menu), nullptr) << narrow(menu);
    for (const std::wstring& menu : rommedata::onlineMenus) EXPECT_NE(menus.findMenu(menu), nullptr) << narrow(menu);

    // A copy, because the row and player window names are added to it.
    std::vector<std::wstring> windows = rommedata::windows;
    windows.insert(windows.end(), rommedata::hudTemplates.begin(), rommedata::hudTemplates.end());
    // The row Decks gives E_Decks, E_Decks_LEFT, E_Decks_RIGHT, E_DecksFrame and E_Decks_Titel.
    // The 18 solo rows add 90 names this way.
    for (const std::wstring& row : rommedata::soloRows)
        for (const wchar_t* part : {L"", L"_LEFT", L"_RIGHT", L"Frame", L"_Titel"}) windows.push_back(L"E_" + row + part);
    for (const std::wstring& row : rommedata::onlineRows)
        for (const wchar_t* part : {L"", L"_LEFT", L"_RIGHT", L"Frame", L"_Titel"}) windows.push_back(L"MP_" + row + part);
    // All option rows have two arrows, but the value window is checked just for some. Resolution
    // shows its value in O_Resolution_Label, which the window list names directly.
    for (const std::wstring& row : rommedata::optionRows) {
        windows.push_back(L"O_" + row + L"_LEFT");
        windows.push_back(L"O_" + row + L"_RIGHT");
        if (row != L"Vollbild" && row != L"Schatten" && row != L"Resolution") windows.push_back(L"O_" + row);
    }
    // The user ids are gathered once into a set, so the loop below doesn't have to walk all
    // windows again for each name.
    std::vector<GUIWindow*> all;
    GUISystem::instance().collectAllWindows(all);
    std::set<std::wstring> userIds;
    for (GUIWindow* window : all) userIds.insert(window->getUserId());
    // A window has to be found by its name and also carry that name as its user id. The two are
    // looked up separately, so one can be right while the other is wrong.
    for (const std::wstring& name : windows) {
        EXPECT_NE(GUISystem::instance().findWindow(name), nullptr) << narrow(name);
        EXPECT_TRUE(userIds.count(name)) << "user id " << narrow(name);
    }
    // The solo menu's human row lies in its own window, which the start-up takes out.
    GUIWindow* soloMenu = GUISystem::instance().findWindow(L"E_EinzelspielerMenue");
    ASSERT_NE(soloMenu, nullptr);
    EXPECT_NE(soloMenu->findChild(L"HumanPlayer"), nullptr);

    // Every picture is named and its file packed; a sample of each kind decodes.
    for (const std::wstring& texture : rommedata::textures()) EXPECT_TRUE(loaded(texture)) << narrow(texture);
    for (const wchar_t* texture : {L"BG", L"Ingame9_HG", L"Hauptmenue_BG_ENG", L"Hauptmenue_Hinweis", L"RECTS",
                                   L"KARTENSTYLE_6", L"Hilfe_Seite_1", L"Hilfe_Seite_34_eng", L"CO_Checkbutton_M"})
        EXPECT_TRUE(loaded(texture, true)) << narrow(texture);
    // Goes by the FILENAME entries of the lists themselves, so a picture file that no name in
    // RommeDataNames.h leads to is checked as well.
    for (const wchar_t* list : {L"data\\Textures\\textures.tex", L"Data\\textures\\rects.tex", L"data\\gui\\splash.tex"}) {
        XMLNode entries;
        ASSERT_TRUE(loadXMLNode(entries, list, 0)) << narrow(list);
        std::set<std::wstring> files;
        collectAttributes(entries, [](const std::wstring& name) { return name == L"FILENAME"; }, files);
        // With no file names the loop below would pass without having checked anything.
        EXPECT_FALSE(files.empty());
        for (const std::wstring& file : files) EXPECT_TRUE(fileExists(file, nullptr)) << narrow(file);
    }
    FontManager& fonts = FontManager::instance();
    for (const std::wstring& font : rommedata::fonts) EXPECT_NE(fonts.findFont(font), nullptr) << narrow(font);
    for (const std::wstring& style : rommedata::fontStyles)
        EXPECT_NE(fonts.findFontStyle(style), nullptr) << narrow(style);

    XMLNode soundFile;
    ASSERT_TRUE(loadXMLNode(soundFile, L"data\\Sounds\\sounds.snd", 0));
    std::set<std::wstring> sounds, music;
    // The two kinds of entry are checked differently: sound files through the program's own file
    // lookup, music files as loose files on disk beside the program.
    for (const XMLNode* entry : root(soundFile).children) {
        const XMLAttribute* name = entry->findAttribute(L"NAME");
        const XMLAttribute* file = entry->findAttribute(L"FILENAME");
        // Both attributes are dereferenced below, so an entry lacking one ends the test.
        ASSERT_TRUE(name && file);
        if (entry->name == L"SOUND") {
            sounds.insert(name->value);
            EXPECT_TRUE(fileExists(file->value, nullptr)) << narrow(file->value);
        } else if (entry->name == L"MUSIC") {
            music.insert(name->value);
            std::wstring path = file->value;
            // This path goes straight to the file system instead of through fileExists(), so its
            // backslashes have to become slashes: "a\b" turns into "a/b".
            std::replace(path.begin(), path.end(), L'\\', L'/');
            EXPECT_TRUE(std::filesystem::exists(CG_BINARY_DIR "/bin/romme/" + narrow(path))) << narrow(path);
        }
    }
    for (const std::wstring& sound : rommedata::sounds) EXPECT_TRUE(sounds.count(sound)) << narrow(sound);
    for (const std::wstring& track : rommedata::music) EXPECT_TRUE(music.count(track)) << narrow(track);

    XMLNode layouts;
    ASSERT_TRUE(loadXMLNode(layouts, L"tastaturlayout.lay", 0));
    TastaturLayoutManager& keyboard = TastaturLayoutManager::instance();
    // The layout manager is one object shared by the whole process. It is emptied before loading,
    // so that only this file's layouts count, and again after the checks, so that none reach a
    // later test.
    keyboard.clear();
    keyboard.loadLayouts(root(layouts));
    ASSERT_NE(keyboard.getActiveLayout(), nullptr);
    // No layout is chosen here, so this checks which one is active straight after loading.
    EXPECT_EQ(keyboard.getActiveLayout()->getName(), L"Deutsch");
    keyboard.clear();

    EXPECT_TRUE(std::filesystem::is_directory(CG_BINARY_DIR "/bin/romme/branding"));
    // file_size() throws when the file is missing, which fails the test too. The lower limit
    // catches an empty or cut-off file.
    EXPECT_GT(std::filesystem::file_size(CG_BINARY_DIR "/bin/romme/intro.wmv"), 10000u);
}

// Reads the names from the markup itself and looks them up in the texture, font and text managers,
// so the check covers the layouts' references whether or not the program code mentions them.
TEST_F(RommeData, LayoutsNameOnlyTexturesFontsAndTextsThatExist) {
    std::set<std::wstring> textureNames, fontNames, styleNames, textIds;
    for (const XMLNode& tree : layoutTrees()) {
        // rfind with position 0 tests for a prefix, so any attribute starting with TEX_ is taken.
        // The FONT_STYLENAME test below works the same way, while the font name and the text id
        // need an exact match.
        collectAttributes(tree, [](const std::wstring& name) { return name.rfind(L"TEX_", 0) == 0; }, textureNames);
        collectAttributes(tree, [](const std::wstring& name) { return name == L"FONT_NAME"; }, fontNames);
        collectAttributes(tree, [](const std::wstring& name) { return name.rfind(L"FONT_STYLENAME", 0) == 0; },
                          styleNames);
        collectAttributes(tree, [](const std::wstring& name) { return name == L"TEXT_ID"; }, textIds);
    }
    // Windows are found by name: no name may stand for two.
    std::map<std::wstring, int> windowNames;
    // A std::function, because the lambda calls itself by name for the children and a plain auto
    // lambda can't do that. It must be captured by reference for the same reason.
    const std::function<void(const XMLNode&)> countWindows = [&](const XMLNode& node) {
        // Elements other than WINDOW aren't counted, but their children are still visited, so
        // nested windows are found at any depth.
        if (node.name == L"WINDOW")
            if (const XMLAttribute* name = node.findAttribute(L"NAME")) ++windowNames[name->value];
        for (const XMLNode* child : node.children) countWindows(*child);
    };
    // The counts run over all three files together, so a name used once in the menus and once on
    // the table counts as two.
    for (const XMLNode& tree : layoutTrees()) countWindows(tree);
    // The lower limits here and below make sure that the trees were really read: with empty sets
    // the loops would have nothing to check and would pass.
    EXPECT_GT(windowNames.size(), 300u);
    for (const auto& [name, count] : windowNames) EXPECT_EQ(count, 1) << narrow(name);
    EXPECT_GT(textureNames.size(), 40u);
    EXPECT_GT(textIds.size(), 60u);
    // The splash pictures come with the splash layout's own list, which the program loads first.
    TextureManager splash;
    // A manager separate from the shared one. A texture name counts as present when either of the
    // two knows it.
    ASSERT_TRUE(splash.loadTextureListFile(L"data\\gui\\splash.tex"));
    ASSERT_TRUE(splash.loadTextureListFile(L"data\\gui\\spieltisch.tex"));
    for (const std::wstring& name : textureNames)
        EXPECT_TRUE(loaded(name) || splash.findTexture2D(name)) << narrow(name);
    for (const std::wstring& name : fontNames) EXPECT_NE(FontManager::instance().findFont(name), nullptr) << narrow(name);
    for (const std::wstring& name : styleNames)
        EXPECT_NE(FontManager::instance().findFontStyle(name), nullptr) << narrow(name);
    // The ids the code uses and the ids in the layouts are checked together. An id in both lists
    // is merely looked up twice.
    std::vector<std::wstring> ids = rommedata::textIds();
    ids.insert(ids.end(), textIds.begin(), textIds.end());
    for (const wchar_t* language : {L"GER", L"ENG"}) {
        ASSERT_TRUE(languages->setLanguage(language));
        for (const std::wstring& id : ids) {
            const Text* text = languages->findText(id);
            ASSERT_NE(text, nullptr) << narrow(id) << " " << narrow(language);
            // Makes sure the text belongs to the language asked for, so a German text handed back
            // while English is active doesn't pass as a translation.
            EXPECT_EQ(text->getLanguageName(), language) << narrow(id);
            EXPECT_FALSE(text->getFullText().empty()) << narrow(id);
        }
    }
    // The language setting is shared by the suite, so German is put back for the tests that
    // follow.
    languages->setLanguage(L"GER");
}

// Values are passed by position to formatText, so a translation that drops, adds or reorders a
// conversion would read the wrong value. The German texts are recorded first, then the English
// ones are compared with them.
TEST_F(RommeData, BothLanguagesHoldTheSameConversions) {
    std::map<std::wstring, std::wstring> german;
    ASSERT_TRUE(languages->setLanguage(L"GER"));
    XMLNode file;
    ASSERT_TRUE(loadXMLNode(file, L"data\\texte.lng", 0));
    // The ids come from the text file itself, so its named entries are compared, not just those
    // listed in rommedata::formats.
    for (const XMLNode* entry : root(file).children)
        if (const XMLAttribute* name = entry->findAttribute(L"NAME"))
            german[name->value] = conversions(languages->findText(name->value)->getFullText());
    ASSERT_TRUE(languages->setLanguage(L"ENG"));
    for (const auto& [id, pattern] : german) {
        const Text* english = languages->findText(id);
        ASSERT_NE(english, nullptr) << narrow(id);
        EXPECT_EQ(english->getLanguageName(), L"ENG") << narrow(id);
        // Order matters as well as number: "sd" and "ds" hold the same letters but are different.
        EXPECT_EQ(conversions(english->getFullText()), pattern) << narrow(id);
    }
    // Checking the German patterns is enough here, since the loop above has compared the English
    // ones with them. An empty expectation means that the text must hold no conversion at all.
    for (const rommedata::Format& format : rommedata::formats)
        EXPECT_EQ(german[format.id], format.conversions) << narrow(format.id);
    // Formatted as the program does, a text keeps its words and takes the values.
    EXPECT_EQ(languages->findText(L"HILFE_SEITE")->formatText(2, 1, 34), L"Page 1 of 34");
    // English is still active here. The values go in the order of the pattern "sd", word first.
    EXPECT_EQ(languages->findText(L"WERT_ASS_ECKE")->formatText(2, std::wstring(L"High"), 11), L"High (11)");
    ASSERT_TRUE(languages->setLanguage(L"GER"));
    // The double 12.0 has to appear as "12", so the text must set its own precision; a plain %f
    // would print six decimals.
    EXPECT_EQ(languages->findText(L"US_LABEL")->formatText(1, 12.0),
              L"Passt die neue Anzeige? Ohne Bestätigung kehrt die alte in 12 Sekunden zurück.");
    // The percent sign has to come out as text, while the pattern counts as a single d.
    EXPECT_EQ(languages->findText(L"OPTION_PROZENT")->formatText(1, 70), L"70 %");
}

// For each language the windows are filled, then each menu is activated and measured, then the
// overlays, the box messages and the second options tab. The steps change the same shared windows,
// so each has to leave them fit for the next.
TEST_F(RommeData, EveryMenuFitsTheScreenInBothLanguages) {
    GUIMenuManagerN& manager = GUIMenuManagerN::instance();
    const FloatRect screen(0, 0, screenWidth, screenHeight);
    // Allows one pixel on each side for rounding.
    const auto inside = [](const FloatRect& inner, const FloatRect& outer) {
        return inner.left >= outer.left - 1 && inner.top >= outer.top - 1 && inner.right <= outer.right + 1 &&
               inner.bottom <= outer.bottom + 1;
    };
    // Shown panels lie on the screen with every window and text inside them; the other menus' panels lie off it.
    const auto checkShown = [&](GUIMenuN& shown) {
        // Looks at the panels of the other menus too, so a panel that stays on the screen after
        // its menu was left is noticed.
        for (GUIMenuN* other : manager.menusByMask(1)) {
            for (GUIWindow* panel : other->linkedWindows()) {
                FloatRect area;
                panel->getRect(area);
                if (other != &shown) {
                    // A panel can be linked to several menus. One that the shown menu uses too may
                    // stay on the screen; the others must lie below or to the right of it.
                    const std::vector<GUIWindow*>& own = shown.linkedWindows();
                    if (std::find(own.begin(), own.end(), panel) == own.end())
                        EXPECT_TRUE(area.top >= screenHeight || area.left >= screenWidth) << narrow(panel->getName());
                    continue;
                }
                EXPECT_TRUE(inside(area, screen)) << narrow(panel->getName());
                std::vector<GUIWindow*> children;
                // Includes windows nested deeper than one level. Their places are compared with
                // the panel's, not with those of their direct parents.
                panel->collectDescendants(children);
                for (GUIWindow* child : children) {
                    FloatRect part;
                    child->getRect(part);
                    // A hidden tab and its windows lie off the screen.
                    if (part.top >= screenHeight) continue;
                    EXPECT_TRUE(inside(part, area)) << narrow(child->getName());
                    std::string why;
                    GUILabel* label = dynamic_cast<GUILabel*>(child);
                    // A button keeps its text in a label of its own, so that label is measured.
                    // Windows that are neither label nor button have just their place checked.
                    if (auto* button = dynamic_cast<GUIButton*>(child)) label = button->getLabel();
                    if (label) EXPECT_TRUE(textFits(*label, why)) << narrow(child->getName()) << " " << why;
                }
            }
        }
    };
    for (const wchar_t* language : {L"GER", L"ENG"}) {
        ASSERT_TRUE(languages->setLanguage(language));
        // Compared as wstring, since comparing two wide character pointers would not compare the
        // letters.
        const std::string suffix = language == std::wstring(L"GER") ? "_de.png" : "_en.png";
        // Has to follow setLanguage(), because the texts are looked up in the active language.
        fillLikeTheProgram();
        std::vector<std::wstring> all = rommedata::menus;
        all.insert(all.end(), rommedata::onlineMenus.begin(), rommedata::onlineMenus.end());
        for (const std::wstring& menu : all) {
            SCOPED_TRACE(narrow(menu) + " " + narrow(language));
            // drawMenu() is needed even when no picture is wanted: it activates the menu and lets
            // it settle before checkShown() measures it.
            screenshot(drawMenu(menu), "romme_menu_" + narrow(menu) + suffix);
            GUIMenuN* shown = manager.findMenu(menu);
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(shown->isActive());
            checkShown(*shown);
        }
        // Over the online game: the chat window and both notices, shown as the program shows them.
        {
            SCOPED_TRACE("online overlays " + narrow(language));
            ASSERT_TRUE(manager.activateMenu(L"MULTIPLAYER_INGAME_MENU", -1));
            // The overlays belong to no menu, so showing the menu doesn't bring them up; they are
            // sent to their AN state by name. drawMenu() then settles the GUI before their places
            // are read.
            for (const std::wstring& name : rommedata::onlineOverlays)
                if (GUIWindow* overlay = GUISystem::instance().findWindow(name)) overlay->blendToGoal(L"AN", 20.0, false);
            screenshot(drawMenu(L"MULTIPLAYER_INGAME_MENU"), "romme_menu_MULTIPLAYER_INGAME_MENU_Chat" + suffix);
            std::vector<FloatRect> areas;
            for (const std::wstring& name : rommedata::onlineOverlays) {
                GUIWindow* overlay = GUISystem::instance().findWindow(name);
                ASSERT_NE(overlay, nullptr) << narrow(name);
                FloatRect area;
                overlay->getRect(area);
                EXPECT_TRUE(inside(area, screen)) << narrow(name);
                // Compared with the overlays handled before it, so three overlays give three
                // pairs. Edges that just touch don't count as overlapping.
                for (const FloatRect& other : areas)
                    EXPECT_TRUE(area.left >= other.right || area.right <= other.left || area.top >= other.bottom ||
                                area.bottom <= other.top) << narrow(name) << " overlaps another notice";
                areas.push_back(area);
                std::vector<GUIWindow*> children;
                overlay->collectDescendants(children);
                for (GUIWindow* child : children) {
                    FloatRect part;
                    child->getRect(part);
                    // Unlike checkShown(), this makes no exception for parts lying off the screen:
                    // a child has to be inside its overlay.
                    EXPECT_TRUE(inside(part, area)) << narrow(child->getName());
                    std::string why;
                    if (GUILabel* label = labelOf(child->getName()))
                        EXPECT_TRUE(textFits(*label, why)) << narrow(child->getName()) << " " << why;
                }
                // Sent away once measured; the drawMenu() call after the loop lets that take
                // effect, so the overlays aren't in the way of later checks.
                overlay->blendToGoal(L"AUS", 20.0, false);
            }
            drawMenu(L"MULTIPLAYER_INGAME_MENU");
        }
        // Every message of the lobby and the start-up fits the message box that shows it.
        if (GUILabel* message = labelOf(L"MPGO_Label"))
            for (const wchar_t* id : {L"DATEI_BESCHAEDIGT", L"DATEI_UNVOLLSTAENDIG", L"DATEI_UNLESBAR", L"PROFIL_NICHT_GESPEICHERT", L"DATEI_WERTE_ERSETZT", L"ORDNER_NICHT_BESCHREIBBAR", L"NO_CONNECTION_TO_RELAY", L"NO_INTERNET",
                                      L"CONNECTION_TO_RELAY_HALT", L"VERBINDUNG_VERLOREN_SERVER", L"NO_SERVERS_AVAILABLE",
                                      L"CONNECTION_REFUSED_BY_SERVER", L"KICKED_BY_SERVER", L"SERVER_CLOSED", L"TISCHNAME_FEHLT", L"RELAY_REFUSED"}) {
                // The box isn't shown for this. textFits() compares sizes, so it doesn't matter
                // where the box lies at the moment.
                message->setTextId(id);
                std::string why;
                EXPECT_TRUE(textFits(*message, why)) << narrow(id) << " " << why;
            }
        if (GUILabel* waiting = labelOf(L"MPGC_Label")) {
            // This box is reused for several waiting messages, so each is put in and measured in
            // turn.
            for (const wchar_t* id : {L"WARTE_AUF_RELAY", L"CONNECTING", L"FETCH_SERVERLIST", L"WAIT_FOR_CLIENTS"}) {
                waiting->setTextId(id);
                std::string why;
                EXPECT_TRUE(textFits(*waiting, why)) << narrow(id) << " " << why;
            }
            // The join request names the table, cut to 15 letters.
            waiting->setText(text(L"WIRD_VERBUNDEN_MIT_BUTTON") + L"Friederike-Anne." + text(L"WIRD_VERBUNDEN_MIT_HINWEIS"));
            // "Friederike-Anne" has exactly the 15 letters of the cut, so the joined text has its
            // name part at full length.
            std::string why;
            EXPECT_TRUE(textFits(*waiting, why)) << why;
        }
        if (GUILabel* message = labelOf(L"MPGW_Label")) {
            message->setTextId(L"DISCONNECTING");
            std::string why;
            EXPECT_TRUE(textFits(*message, why)) << why;
        }
        // The message checks above have replaced the sample texts in the boxes, so they are
        // written again.
        fillLikeTheProgram();
        // The options' second tab, switched as the tab buttons do.
        GUIWindow* general = GUISystem::instance().findWindow(L"O_ReiterAllgemein");
        GUIWindow* look = GUISystem::instance().findWindow(L"O_ReiterOptik");
        ASSERT_TRUE(general && look);
        // The tabs take turns: one goes to AUS as the other goes to AN. drawMenu() below lets both
        // arrive before the places are checked.
        general->blendToGoal(L"AUS", 20.0, false);
        look->blendToGoal(L"AN", 20.0, false);
        screenshot(drawMenu(L"OPTIONEN_MENU"), "romme_menu_OPTIONEN_MENU_Aussehen" + suffix);
        checkShown(*manager.findMenu(L"OPTIONEN_MENU"));
        // Switched back so that the pass for the next language finds the options on their first
        // tab.
        general->blendToGoal(L"AN", 20.0, false);
        look->blendToGoal(L"AUS", 20.0, false);
    }
    languages->setLanguage(L"GER");
}

// Sends key codes through the menu manager rather than to a label, so the choice of the receiving
// field is tested along with the typing.
TEST_F(RommeData, TypedNamesGoToTheNameFieldOfTheirMenu) {
    // The test expects an umlaut from one of the keys, which depends on the layout. The system
    // keyboard is therefore fixed to German before the layouts are loaded.
    platform::setSystemKeyboard("de");
    TastaturLayoutManager& keyboard = TastaturLayoutManager::instance();
    keyboard.clear();
    XMLNode layouts;
    ASSERT_TRUE(loadXMLNode(layouts, L"tastaturlayout.lay", 0));
    keyboard.loadLayouts(root(layouts));
    KeyState keys;
    // Presses the keys one after another. Both arrays are cleared before each key, so the one
    // before it doesn't count as still held down.
    const auto typeKeys = [&](std::initializer_list<unsigned char> sequence) {
        for (unsigned char key : sequence) {
            std::memset(keys.keys, 0, sizeof keys.keys);
            std::memset(keys.pressedKeys, 0, sizeof keys.pressedKeys);
            keys.keys[key] = 0x80;
            keys.pressedKeys[key] = 0x80;
            GUIMenuManagerN::instance().onKey(keys, key);
        }
    };
    constexpr unsigned char keyS = 0x1F, keyA = 0x1E, keyUmlautA = 0x28;
    GUIMenuManagerN& manager = GUIMenuManagerN::instance();

    // The new profile's field takes the keys at once; the first key clears the suggested name.
    GUILabel* profileName = labelOf(L"NP_ProfilNameLabel");
    ASSERT_NE(profileName, nullptr);
    // Puts the suggested name into the field, so there is something for the first key to clear.
    profileName->setTextId(L"NEUES_PROFIL");
    ASSERT_TRUE(manager.activateMenu(L"NEUES_PROFILE_MENU", -1));
    typeKeys({keyS, keyUmlautA, keyA});
    // The exact result shows both rules: had the suggestion stayed, it would stand before the s,
    // and had each key cleared the field, only the last a would be left.
    EXPECT_EQ(profileName->getText(), L"säa");

    // Of three name fields only the one under the mouse changes.
    ASSERT_TRUE(manager.activateMenu(L"CHANGE_NAME_CPU_MENU", -1));
    // Eight steps of 0.15, together 1.2, let the menu move to its place. The field's rectangle is
    // read afterwards, since the mouse position is worked out from it.
    for (int i = 0; i < 8; ++i) GUISystem::instance().update(0.15);
    GUIWindow* field = GUISystem::instance().findWindow(L"CNC_NameLabel1");
    ASSERT_NE(field, nullptr);
    FloatRect area;
    field->getRect(area);
    // The middle of the second field, so small shifts at the edges don't matter.
    GUISystem::instance().moveTo((area.left + area.right) / 2, (area.top + area.bottom) / 2, false);
    // Remembered just before typing, so a later difference can come from the typed keys alone.
    const std::wstring first = labelOf(L"CNC_NameLabel0")->getText();
    typeKeys({keyA, keyS});
    // Whatever name stood here before is gone, so in this menu too the first key replaces the old
    // text and the second adds to it.
    EXPECT_EQ(labelOf(L"CNC_NameLabel1")->getText(), L"as");
    EXPECT_EQ(labelOf(L"CNC_NameLabel0")->getText(), first);
    // Empties the shared layout manager again, so the layouts loaded here don't reach another
    // test.
    keyboard.clear();
}
