/*
 * Checks labels and buttons built from markup without a real font system. StandInText registers
 * itself as the text renderer, measures with a fixed character size and keeps a record of draws,
 * so the tests can compare the text, place, flags and style a label draws with. The label test
 * follows one label through styles, hover fade and cursor; the button test looks at the caption
 * label that a button creates, places and guards as its child.
 */
#include "GUIButton.h"
#include "GUILabel.h"
#include "GUIText.h"
#include "GUIWindow.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>
#include "MarkupText.h"

using namespace Velkor;
using guitest::markup;

namespace {


// Stands in for the font system: known fonts and styles, fixed-width
// measuring (8 x 16 per character) and a record of every draw.
class StandInText : public GUITextRenderer {
public:
    // A snapshot of one draw call. The rectangle is the one handed in, not the measured box.
    struct Draw {
        std::wstring text;
        RECT rect;
        uint32_t flags;
        std::wstring style;
        D3DXCOLOR colour;
    };
    StandInText() { setGuiTextRenderer(this); }
    ~StandInText() override { setGuiTextRenderer(nullptr); }

    // Unknown names give a null handle, which the label test uses to check that nothing is drawn
    // without a font.
    GUIFontHandle findFont(const std::wstring& name) override {
        if (name != L"default" && name != L"titel") return nullptr;
        return std::make_shared<const std::wstring>(name);
    }
    // The map is searched on every call, so a test can add a style after the label was built. On a
    // miss out is left as it was.
    bool findFontStyle(const std::wstring& name, GUIFontStyle& out) override {
        const auto found = styles.find(name);
        if (found == styles.end()) return false;
        out = found->second;
        return true;
    }
    // The colour is truly blended while everything else, the name included, switches to the second
    // style from 0.5 on.
    GUIFontStyle interpolateFontStyle(const GUIFontStyle& from, const GUIFontStyle& to, float t) override {
        GUIFontStyle out = t < 0.5f ? from : to;
        out.colorVG = interpolateValue(from.colorVG, to.colorVG, t);
        return out;
    }
    // "Hallo" measures 5 * 8 = 40 by 16. The box starts at the left top corner whatever the
    // alignment flags say. Calls with TEXT_CALCRECT just measure and are not recorded.
    RECT drawTextWithFont(const GUIFontHandle&, const std::wstring& text, const RECT& rect, uint32_t flags,
                          const GUIFontStyle& style) override {
        RECT box = rect;
        box.right = rect.left + 8 * static_cast<int32_t>(text.size());
        box.bottom = rect.top + 16;
        if (!(flags & TEXT_CALCRECT)) draws.push_back(Draw{text, rect, flags, style.name, style.colorVG});
        return box;
    }

    std::map<std::wstring, GUIFontStyle> styles;
    std::vector<Draw> draws;
};

// Styles differ in red alone, so with 0 and 1 as the two ends the red value of a blend is its
// weight.
GUIFontStyle style(const wchar_t* name, float red) {
    GUIFontStyle out;
    out.name = name;
    out.colorVG = D3DXCOLOR(red, 0, 0, 1);
    return out;
}

}  // namespace

TEST(GuiLabel, ParamsFlagsTextsAndStyles) {
    guitest::TestHost host;
    StandInText text;
    text.styles[L"default"] = style(L"default", 1);
    registerTextWidgets();
    const XMLNode bare = markup(L"<WINDOW NAME=\"plain\" TYPE=\"LABEL\"/>");
    GUILabel* plain = dynamic_cast<GUILabel*>(host.addTop(createGUIWindow(TovTest::markupRoot(bare))));
    ASSERT_NE(plain, nullptr);
    // The flags of a label without parameters; given flags replace them instead of adding to them,
    // as "LEFT TOP" giving 0 shows.
    EXPECT_EQ(plain->getFlags(), 0x15u);
    EXPECT_EQ(plain->getFontName(), L"default");
    EXPECT_TRUE(plain->getOptions().activateParent);

    struct Case {
        const wchar_t* params;
        uint32_t flags;
    };
    // The second case adds up 2, 8 and 0x10 to 0x1A; the lower-case word contributes nothing. In
    // the third the FLAGS element replaces the attribute, since the bit of CENTER is missing from
    // 0x104.
    for (const Case& c : {Case{L"FLAGS=\"LEFT TOP\"", 0}, Case{L"FLAGS=\"RIGHT BOTTOM WORDBREAK center\"", 0x1A},
                          Case{L"FLAGS=\"CENTER\"><FLAGS>\"|NOCLIP|\" \"|VCENTER|\"</FLAGS></LABEL_PARAMS", 0x104}}) {
        std::wstring layout = L"<WINDOW TYPE=\"LABEL\"><LABEL_PARAMS ";
        layout += c.params;
        // The first two cases need the slash to close their element. The third brings its own
        // closing tag, cut off before the bracket, which the next line adds for all of them.
        if (layout.find(L"</LABEL_PARAMS") == std::wstring::npos) layout += L"/";
        layout += L"></WINDOW>";
        const XMLNode parsed = markup(layout);
        GUIWindow* window = createGUIWindow(TovTest::markupRoot(parsed));
        EXPECT_EQ(static_cast<GUILabel*>(window)->getFlags(), c.flags) << c.params;
        // This window was not given to the host, so the test has to release it.
        window->decRefCount();
    }

    // TEXT_ID wins when both are given; setText and setTextId switch.
    const XMLNode both = markup(
        L"<WINDOW TYPE=\"LABEL\"><LABEL_PARAMS TEXT=\"Hallo\" TEXT_ID=\"GRUSS\" FONT_STYLENAME=\"a\""
        L" FONT_STYLENAME_MARK=\"b\"/></WINDOW>");
    GUILabel* label = static_cast<GUILabel*>(host.addTop(createGUIWindow(TovTest::markupRoot(both))));
    EXPECT_TRUE(label->usesTextId());
    EXPECT_EQ(label->getText(), L"");  // no language loaded: an unknown id
    int changes = 0;
    struct Counter : sigslot::has_slots {
        int* count;
        void changed(GUILabel&) { ++*count; }
    } counter;
    counter.count = &changes;
    label->textChanged.connect(&counter, &Counter::changed);
    label->setText(L"Hallo");
    // Setting the same text again still sends the signal, hence two changes.
    label->setText(L"Hallo");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(label->getText(), L"Hallo");
    EXPECT_EQ(label->getStyleName(0), L"a");
    EXPECT_EQ(label->getStyleName(1), L"b");
    // State 2 has no style name of its own and falls back to that of state 0.
    EXPECT_EQ(label->getStyleName(2), L"a");
    EXPECT_FALSE(label->styleFound(0));

    // Styles defined later are found at the next draw; the style follows the hover fade.
    text.styles[L"a"] = style(L"a", 0);
    text.styles[L"b"] = style(L"b", 1);
    // The label needs an area before it is drawn; the cursor positions further down count from its
    // left edge at 0.
    label->getWindowParams().size = GUIRect::fromPairs(0, 0, 200, 40);
    label->recalcLayout();
    label->drawSelf();
    EXPECT_TRUE(label->styleFound(0));
    ASSERT_EQ(text.draws.size(), 1u);
    EXPECT_EQ(text.draws[0].text, L"Hallo");
    EXPECT_EQ(text.draws[0].style, L"a");
    label->getDrawOptions().activeBlend = 1;
    label->setHover(true, nullptr);
    // Half a second at a blend speed of 1 is half the fade, so red is halfway between 0 of style a
    // and 1 of style b.
    label->update(0.5);
    EXPECT_FLOAT_EQ(label->currentStyle().colorVG.r, 0.5f);
    // A disabled label shows style a again although the hover has not been taken away.
    label->getOptions().enabled = false;
    EXPECT_EQ(label->currentStyle().name, L"a");

    // The cursor inside the text is drawn between the characters; after it, beside the box.
    label->getOptions().enabled = true;
    text.draws.clear();
    label->setCursorChar(L'|');
    label->setCursorVisible(true);
    // The cursor goes into the drawn string only; the stored text checked below stays free of it.
    label->setCursorPos(2);
    label->drawSelf();
    EXPECT_EQ(text.draws.back().text, L"Ha|llo");
    EXPECT_EQ(label->getText(), L"Hallo");
    text.draws.clear();
    // A position far behind the last character counts as the end. The cursor is then a draw of its
    // own, starting where the 40 wide text box stops and one character of 8 wide.
    label->setCursorPos(0xFFFFFFFFu);
    label->drawSelf();
    ASSERT_EQ(text.draws.size(), 2u);
    EXPECT_EQ(text.draws[1].text, L"|");
    EXPECT_EQ(text.draws[1].rect.left, 40);
    EXPECT_EQ(text.draws[1].rect.right, 48);
    EXPECT_TRUE(text.draws[1].flags & TEXT_NOCLIP);

    // Without the font no text at all.
    label->setFont(L"missing");
    text.draws.clear();
    label->drawSelf();
    EXPECT_TRUE(text.draws.empty());
}

// First checks where the caption lies for several margins, then uses one button for clicks,
// moving, child handling and cloning.
TEST(GuiButton, CaptionMarginsClicksClonesAndChildren) {
    guitest::TestHost host;
    StandInText text;
    registerTextWidgets();
    struct Case {
        const wchar_t* margins;
        FloatRect caption;  // the button covers 100..300 x 100..200
    };
    // The relative margin is taken per axis from the button's size: 0.1 gives 20 across and 10
    // down. A single number counts for both axes, and the offset is added on top, 20 + 4 = 24 and
    // 10 + 4 = 14. LABEL_PARAMS directly under WINDOW is not read, so that caption stays empty.
    for (const Case& c : {Case{L"", FloatRect(100, 100, 300, 200)},
                          Case{L"<BUTTON_PARAMS><RAND_SIZE REL=\"0.1\"/></BUTTON_PARAMS>", FloatRect(120, 110, 280, 190)},
                          Case{L"<BUTTON_PARAMS><RAND_SIZE OFF=\"4 2\"/></BUTTON_PARAMS>", FloatRect(104, 102, 296, 198)},
                          Case{L"<BUTTON_PARAMS><RAND_SIZE REL=\"0.1\" OFF=\"4\"/></BUTTON_PARAMS>",
                               FloatRect(124, 114, 276, 186)},
                          Case{L"<LABEL_PARAMS TEXT=\"ignored\"/>", FloatRect(100, 100, 300, 200)}}) {
        std::wstring layout =
            L"<WINDOW NAME=\"ok\" TYPE=\"BUTTON\" USER_ID=\"weiter\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"100\""
            L" Y_OFF=\"100\"/><SIZE X_OFF=\"200\" Y_OFF=\"100\"/></GUIRECT></WINDOW_PARAMS>";
        layout += c.margins;
        layout += L"</WINDOW>";
        const XMLNode parsed = markup(layout);
        GUIButton* button = dynamic_cast<GUIButton*>(createGUIWindow(TovTest::markupRoot(parsed)));
        ASSERT_NE(button, nullptr);
        // Without a host nothing has laid the button out yet, and the caption's rectangle is read
        // next.
        button->recalcLayout();
        const FloatRect& r = button->getLabel()->rect();
        EXPECT_FLOAT_EQ(r.left, c.caption.left) << c.margins;
        EXPECT_FLOAT_EQ(r.top, c.caption.top) << c.margins;
        EXPECT_FLOAT_EQ(r.right, c.caption.right) << c.margins;
        EXPECT_FLOAT_EQ(r.bottom, c.caption.bottom) << c.margins;
        EXPECT_EQ(button->getLabel()->getName(), L"ok_LABEL");
        EXPECT_EQ(button->getLabel()->getUserId(), L"weiter");
        EXPECT_EQ(button->getLabel()->getText(), L"");
        button->decRefCount();
    }

    const XMLNode parsed = markup(
        L"<WINDOW NAME=\"ok\" TYPE=\"BUTTON\"><WINDOW_PARAMS><GUIRECT><POS_TL/><SIZE X_OFF=\"200\" Y_OFF=\"100\"/>"
        L"</GUIRECT></WINDOW_PARAMS><BUTTON_PARAMS><LABEL_PARAMS TEXT=\"Weiter\" FLAGS=\"LEFT\"/></BUTTON_PARAMS>"
        L"</WINDOW>");
    GUIButton* button = static_cast<GUIButton*>(host.addTop(createGUIWindow(TovTest::markupRoot(parsed))));
    // Without a USER_ID the caption gets the button's name, not its own name with the suffix.
    EXPECT_EQ(button->getLabel()->getUserId(), L"ok");
    // A press and release on the caption is a click on the button.
    struct Clicks : sigslot::has_slots {
        std::vector<std::wstring> names;
        void clicked(GUIWindow& w) { names.push_back(w.getName()); }
    } clicks;
    button->leftClicked.connect(&clicks, &Clicks::clicked);
    const float point[2] = {50, 50};
    // The caption covers the button, so the search ends at the label and the mouse events go there
    // first.
    GUIWindow* hit = button->windowAt(point, FloatRect(0, 0, 1024, 768), 0);
    ASSERT_EQ(hit, button->getLabel());
    hit->onLeftButtonDown(nullptr);
    hit->onLeftButtonUp(nullptr);
    // The listener sees "ok" and not "ok_LABEL": the click arrives as one of the button itself.
    EXPECT_EQ(clicks.names, (std::vector<std::wstring>{L"ok"}));
    // Moving the caption moves the button.
    button->getLabel()->setPosition(30, 40);
    EXPECT_FLOAT_EQ(button->rect().left, 30);

    // Outside children are refused; the caption stays.
    GUIWindow* stranger = new GUIWindow(L"stranger");
    // A refused child is not taken over, so the test still holds its reference and gives it back.
    EXPECT_FALSE(button->addChild(stranger, false, true));
    stranger->decRefCount();
    EXPECT_FALSE(button->removeChild(button->getLabel()));
    button->removeAllChildren();
    ASSERT_EQ(button->getChildren().size(), 1u);

    // A clone has its own caption with the same text and flags.
    GUIButton* copy = static_cast<GUIButton*>(button->clone());
    ASSERT_NE(copy->getLabel(), button->getLabel());
    EXPECT_EQ(copy->getLabel()->getText(), L"Weiter");
    EXPECT_EQ(copy->getLabel()->getFlags(), 0u);
    EXPECT_EQ(copy->getLabel()->getParent(), copy);
    copy->decRefCount();
}
