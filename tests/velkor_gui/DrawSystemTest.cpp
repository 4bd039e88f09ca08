/*
 * Draws GUI windows into a recording device and checks the stencil, scissor and colour states of
 * the draws, then covers hit tests, a wandering offset, tooltips and mouse dispatch. The fixture
 * registers a device, a sprite batch and two textures globally; a window built from markup finds
 * its textures there by name, and drawTree() fills the device's draw list and log. Both keep
 * growing, so a test that counts or compares whole lists clears them before it draws. The tooltip
 * and GUI system tests draw nothing and run without the fixture.
 */
#include "GUIDrawer.h"
#include "GUISystem.h"
#include "GUITooltipParam.h"
#include "GUIWindow.h"
#include "GuiTestSupport.h"
#include "Random.h"
#include "RecordingDevice.h"
#include "Sprite.h"
#include "TextureManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include "MarkupText.h"

using namespace Velkor;
using guitest::markup;

namespace {


// Fills a square texture by asking the given function for the packed ARGB value of each texel.
Texture2D* solidTexture(const std::wstring& name, unsigned size, uint32_t (*argb)(unsigned, unsigned)) {
    auto* texture = new Texture2D();
    texture->setName(name);
    texture->createEmpty(size, size, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x) {
            const uint32_t v = argb(x, y);
            // writeTexel gets red, green, blue, alpha as floats, while the packed value has alpha
            // on top: 0x80FF0000 becomes {1, 0, 0, 0.502}.
            const float c[4] = {((v >> 16) & 0xFF) / 255.f, ((v >> 8) & 0xFF) / 255.f, (v & 0xFF) / 255.f,
                                (v >> 24) / 255.f};
            texture->writeTexel(c, x, y);
        }
    return texture;
}

uint32_t opaque(unsigned, unsigned) { return 0xFFFFFFFFu; }
// A disc round texel (8, 8) in a 16 x 16 texture. The edge is strict: (14, 8) gives 36 and is
// opaque, (15, 8) gives 49 and is see-through.
uint32_t disc(unsigned x, unsigned y) {
    // Cast before subtracting, as unsigned coordinates below 8 would wrap round.
    const int dx = static_cast<int>(x) - 8, dy = static_cast<int>(y) - 8;
    return dx * dx + dy * dy < 49 ? 0xFFFFFFFFu : 0x00000000u;
}

// A recording device, a sprite batch and a texture manager holding "voll" and "kreis".
class GuiDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setRenderDevice(&device);
        ASSERT_TRUE(sprite.OnCreateDevice());
        setGuiSprite(&sprite);
        setGuiTextureManager(&textures);
        textures.addTexture(solidTexture(L"voll", 16, opaque), true);
        textures.addTexture(solidTexture(L"kreis", 16, disc), true);
        // The mode is a global setting, so it is switched off both before and after each test.
        setUseQualityStencil(false);
    }
    // The global pointers lead to members of the fixture and must be reset before these are
    // destroyed.
    void TearDown() override {
        setGuiSprite(nullptr);
        setGuiTextureManager(nullptr);
        setUseQualityStencil(false);
        platform::setRenderDevice(nullptr);
    }
    // Stencil write masks of the draws made with colour writes off.
    std::vector<int> stencilWrites() const {
        std::vector<int> masks;
        for (const auto& draw : device.draws)
            if (!draw.state.colourWrite) masks.push_back(draw.state.stencilWriteMask);
        return masks;
    }
    platform::RecordingDevice device;
    D3DXSprite sprite;
    TextureManager textures;
};

// Markup of a 100 x 100 window that clips its children to its shape. The children are ready-made
// WINDOW markup, so calls can be nested to build a tree. The one normal texture makes each such
// window add one shape write and one painted quad, which the draw counts below rely on.
std::wstring clipWindow(const std::wstring& name, float x, const std::wstring& children) {
    return L"<WINDOW NAME=\"" + name + L"\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"" + std::to_wstring(x) +
           L"\"/><SIZE X_OFF=\"100\" Y_OFF=\"100\"/></GUIRECT><OPTIONS DRAW_IN_CLIENT_ONLY=\"1\"/>"
           L"<DRAWOPTIONS TEX_NORMAL=\"voll\"/></WINDOW_PARAMS>" +
           children + L"</WINDOW>";
}

}  // namespace

TEST_F(GuiDrawing, StencilBitsInNormalAndQualityMode) {
    guitest::TestHost host;
    // A parent clipping two clipping siblings, one of which clips a grandchild.
    const std::wstring tree = clipWindow(L"top", 0, clipWindow(L"a", 0, clipWindow(L"deep", 0, L"")) +
                                                        clipWindow(L"b", 50, L""));
    const XMLNode parsed = markup(tree);
    GUIWindow* top = host.addTop(createGUIWindow(TovTest::markupRoot(parsed)));

    struct Case {
        bool quality;
        int top, a, deep, b;
    };
    // Normal mode numbers the bits by depth, so the siblings "a" and "b" share bit 2. Quality mode
    // gives each clipping window its own bit in tree order, so "b" gets 4, after the 3 of "deep".
    for (const Case& c : {Case{false, 1, 2, 3, 2}, Case{true, 1, 2, 3, 4}}) {
        setUseQualityStencil(c.quality);
        device.draws.clear();
        device.log.clear();
        top->drawTree(true);
        // The bits are read after drawTree(), since the same windows get other bits when the mode
        // changes between two drawings.
        EXPECT_EQ(top->stencilBit, c.top) << c.quality;
        EXPECT_EQ(top->findChild(L"a")->stencilBit, c.a) << c.quality;
        EXPECT_EQ(top->findChild(L"deep")->stencilBit, c.deep) << c.quality;
        EXPECT_EQ(top->findChild(L"b")->stencilBit, c.b) << c.quality;
        // One stencil clear to 1, four shape writes, then four painted windows.
        ASSERT_FALSE(device.log.empty());
        // The clear has to come first, or it would wipe the shapes. It sets bit 0 everywhere,
        // which is why the windows' own bits start at 1.
        EXPECT_EQ(device.log.front(), L"clear 4 4284769380 1");
        // A bit number becomes a mask by shifting: normal mode writes 2, 4, 8, 4 and quality mode
        // 2, 4, 8, 16.
        EXPECT_EQ(stencilWrites(), (std::vector<int>{1 << c.top, 1 << c.a, 1 << c.deep, 1 << c.b})) << c.quality;
        // Draws 0 to 3 are the shapes and 4 to 7 the painted windows, both in the order top, a,
        // deep, b; the indices below depend on it.
        ASSERT_EQ(device.draws.size(), 8u);
        // Each painted window tests its own bit.
        EXPECT_EQ(device.draws[4].state.stencilReadMask, 1 << c.top);
        EXPECT_EQ(device.draws[6].state.stencilReadMask, 1 << c.deep);
        EXPECT_TRUE(device.draws[7].state.colourWrite);
    }
    // After the tree the states are back to the colour pass.
    EXPECT_EQ(device.current.stencilReadMask, 1);
    // Draws that follow the tree would stay invisible if the colour writes were left off.
    EXPECT_TRUE(device.current.colourWrite);
}

// A clear fills the whole target, which a software rasteriser pays for per
// pixel: only a tree that clips clears the stencil, and a tree that does not
// paints untested (the test on the cleared bit would pass everywhere).
TEST_F(GuiDrawing, OnlyATreeThatClipsClearsTheStencil) {
    guitest::TestHost host;
    const std::wstring plainWindow = L"<WINDOW NAME=\"plain\"><WINDOW_PARAMS><GUIRECT><POS_TL/><SIZE X_OFF=\"100\" "
                                     L"Y_OFF=\"100\"/></GUIRECT><DRAWOPTIONS TEX_NORMAL=\"voll\"/></WINDOW_PARAMS>"
                                     L"</WINDOW>";
    const XMLNode plainTree = markup(plainWindow);
    const XMLNode clippingTree = markup(clipWindow(L"clipping", 0, L""));
    GUIWindow* plain = host.addTop(createGUIWindow(TovTest::markupRoot(plainTree)));
    GUIWindow* clipping = host.addTop(createGUIWindow(TovTest::markupRoot(clippingTree)));
    struct Case {
        GUIWindow* tree;
        size_t clears;
        bool tested;
    };
    // The clipping tree after the plain one too: the plain one must not leave it uncleared.
    for (const Case& c : {Case{plain, 0, false}, Case{clipping, 1, true}, Case{plain, 0, false}, Case{clipping, 1, true}}) {
        // The log is emptied for each drawing, so a clear made for the tree before is not counted
        // again.
        device.draws.clear();
        device.log.clear();
        c.tree->drawTree(true);
        size_t clears = 0;
        // A matching line adds one; other entries in the log do not count.
        for (const std::wstring& line : device.log) clears += line == L"clear 4 4284769380 1";
        EXPECT_EQ(clears, c.clears) << c.tree->getName();
        ASSERT_FALSE(device.draws.empty());
        EXPECT_TRUE(device.draws.back().state.colourWrite);
        // The last draw is a painted window and no shape write, so its state tells whether
        // painting was tested against the stencil.
        EXPECT_EQ(device.draws.back().state.stencilEnabled, c.tested) << c.tree->getName();
    }
}

TEST_F(GuiDrawing, PastTheLastStencilBitChildrenClipToTheRectangle) {
    guitest::TestHost host;
    std::wstring tree;
    // The condition lowers depth before the body runs, so the body sees 8 down to 0. The markup
    // grows from the inside out: "level8" is the innermost window and "level0" the outermost.
    for (int depth = 9; depth-- > 0;) tree = clipWindow(L"level" + std::to_wstring(depth), 10, tree);
    const XMLNode parsed = markup(tree);
    GUIWindow* top = host.addTop(createGUIWindow(TovTest::markupRoot(parsed)));
    std::wstring log;
    top->drawTree(true);
    GUIWindow* seventh = top->findChild(L"level6");
    GUIWindow* eighth = top->findChild(L"level7");
    // "level0" has bit 1, so "level6" takes bit 7, the last of an eight-bit stencil. "level7" gets
    // no bit, marked by -1, and clips with its rectangle instead.
    EXPECT_EQ(seventh->stencilBit, 7);
    EXPECT_EQ(eighth->stencilBit, -1);
    EXPECT_TRUE(eighth->clipsByRectangle());
    // The ninth window is painted inside the eighth's rectangle (and its own).
    const auto& last = device.draws.back();
    EXPECT_TRUE(last.state.scissorEnabled);
    // The scissor is the overlap of the two windows: its left edge comes from the ninth, its right
    // edge from the eighth.
    EXPECT_EQ(last.state.scissorLeft, static_cast<int>(top->findChild(L"level8")->rect().left));
    EXPECT_EQ(last.state.scissorRight, static_cast<int>(eighth->rect().right));
    // The stencil test of the seventh window, mask 128, stays in force under the scissor, so the
    // shapes further up still clip.
    EXPECT_EQ(last.state.stencilReadMask, 1 << 7);
}

TEST_F(GuiDrawing, DrawerLayersOrderAndHoverBlend) {
    guitest::TestHost host;
    const XMLNode parsed = markup(
        L"<WINDOW NAME=\"w\"><DRAWER COLOR=\"80FFFFFF\" ROT_CENTER_REL=\"1 2 4\"/><WINDOW_PARAMS>"
        L"<GUIRECT><POS_TL/><SIZE X_OFF=\"16\" Y_OFF=\"16\"/></GUIRECT>"
        L"<DRAWOPTIONS TEX_NORMAL=\"voll\" TEX_MARK=\"kreis\" TEX_BACKGROUND=\"kreis\" TEX_FOREGROUND=\"voll\""
        L" TEX_DISABLE=\"kreis\" ACTIVE_BLEND=\"0.5\"/></WINDOW_PARAMS></WINDOW>");
    GUIWindow* window = host.addTop(createGUIWindow(TovTest::markupRoot(parsed)));
    // The colour's first two hex digits are alpha: 80 is 128 of 255.
    EXPECT_FLOAT_EQ(window->getDrawer().getColor().a, 128 / 255.f);
    // The third number of ROT_CENTER_REL divides the other two: 1 / 4 and 2 / 4.
    EXPECT_FLOAT_EQ(window->getDrawer().rotationCentre.x, 0.25f);
    EXPECT_FLOAT_EQ(window->getDrawer().rotationCentre.y, 0.5f);
    // With an opaque white drawer, the alphas read below come from the hover fade alone.
    window->getDrawer().colour = D3DXCOLOR(1, 1, 1, 1);

    // Draws the window afresh and returns one alpha per quad, in drawing order. The first corner
    // stands for its quad, and the top byte of the colour is alpha.
    const auto alphas = [&] {
        device.draws.clear();
        window->drawTree(true);
        std::vector<int> out;
        for (const auto& draw : device.draws)
            for (size_t corner = 0; corner < draw.corners.size(); corner += 4)
                out.push_back(static_cast<int>(draw.corners[corner].colour >> 24));
        return out;
    };
    // Background, normal, foreground; no mark while not hovered.
    EXPECT_EQ(alphas(), (std::vector<int>{255, 255, 255}));
    window->setHover(true, nullptr);
    window->update(0.25);
    // ACTIVE_BLEND is the time of a full fade: 0.25 s of 0.5 s is half.
    EXPECT_DOUBLE_EQ(window->getHoverFade(), 0.5);
    // The mark comes in between normal and foreground, with half of 255 rounded to 128.
    EXPECT_EQ(alphas(), (std::vector<int>{255, 255, 128, 255}));
    window->getDrawOptions().crossBlend = true;
    // With cross blending the normal texture fades out as the mark fades in, so at half way both
    // have 128.
    EXPECT_EQ(alphas(), (std::vector<int>{255, 128, 128, 255}));
    // Disabled: only the disable texture in the main layer.
    window->getOptions().enabled = false;
    // The three are background, disable texture and foreground: normal and mark are both gone
    // although the window is still hovered.
    EXPECT_EQ(alphas().size(), 3u);
    // Leaving with INACTIVE_BLEND 0 drops the fade at the next step.
    window->setHover(false, nullptr);
    window->update(0.01);
    EXPECT_EQ(window->getHoverFade(), 0);
}

TEST_F(GuiDrawing, TextureCheckHitsOnlyOpaqueTexels) {
    guitest::TestHost host;
    const XMLNode parsed = markup(
        L"<WINDOW NAME=\"round\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"100\" Y_OFF=\"100\"/>"
        L"<SIZE X_OFF=\"160\" Y_OFF=\"160\"/></GUIRECT><OPTIONS USE_TEXTURE_CHECK=\"1\"/>"
        L"<DRAWOPTIONS TEX_SHAPE=\"kreis\" TEX_NORMAL=\"voll\"/></WINDOW_PARAMS></WINDOW>");
    GUIWindow* window = host.addTop(createGUIWindow(TovTest::markupRoot(parsed)));
    const FloatRect screen(0, 0, 1024, 768);
    struct Case {
        float x, y;
        bool hit;
    };
    // The 16 texels are stretched over 160 pixels from 100, so a texel covers 10 pixels: (180,
    // 180) is texel (8, 8), the middle of the disc, (150, 180) is (5, 8) and inside, (105, 105) is
    // (0, 0) and (255, 180) is (15, 8), both outside. TEX_NORMAL is opaque everywhere, so the
    // misses show that TEX_SHAPE decides.
    for (const Case& c : {Case{180, 180, true}, Case{105, 105, false}, Case{255, 180, false}, Case{150, 180, true}}) {
        const float point[2] = {c.x, c.y};
        EXPECT_EQ(window->windowAt(point, screen, QUERY_INPUT) == window, c.hit) << c.x << "," << c.y;
    }
}

TEST_F(GuiDrawing, MoverWandersRoundHome) {
    // A fixed seed makes the mover's random angles the same in each run.
    kissSeed(1234);
    const XMLNode parsed = markup(L"<GUI_MOVER DISTANCE=\"50\" WINKEL_START=\"0\"/>");
    GUIWindowMover mover(TovTest::markupRoot(parsed));
    // The start angle 0 points along y, so the first goal is (0, 50).
    EXPECT_NEAR(mover.offset.end.x, 0, 1e-4);
    EXPECT_NEAR(mover.offset.end.y, 50, 1e-4);
    mover.update(1.0);
    const D3DXVECTOR4 next = mover.offset.end;
    // The next goal is again at the full distance from home, at an angle within 45 degrees of the
    // opposite side: 180 - 45 = 135 to 180 + 45 = 225.
    EXPECT_NEAR(std::hypot(next.x, next.y), 50, 1e-3);
    EXPECT_GE(mover.angle, 135);
    EXPECT_LE(mover.angle, 225);
    // The offset shifts the rectangle by pixels plus fractions of the reference.
    mover.offset.current = D3DXVECTOR4(5, -5, 0.1f, 0);
    FloatRect rect(0, 0, 10, 10);
    mover.apply(rect, FloatRect(0, 0, 200, 100));
    // Across, 5 pixels plus 0.1 of the reference width 200 move the left edge from 0 to 25. Down,
    // -5 pixels and no fraction move the bottom edge from 10 to 5.
    EXPECT_FLOAT_EQ(rect.left, 25);
    EXPECT_FLOAT_EQ(rect.bottom, 5);
}

TEST(GuiTooltips, TextSourcesIdsAndRewriting) {
    struct Case {
        const wchar_t* markup;
        bool useTextId;
        int id;
        bool enabled;
    };
    // A literal TEXT wins over TEXT_ID; without a literal the id is used, even if none is given.
    // TOOLTIP_ID is read up to the first character that is no digit, so "12abc" gives 12, and a
    // tooltip without it has 0. ENABLED defaults to on.
    for (const Case& c : {Case{L"<TOOLTIP TEXT_ID=\"t1\" TEXT=\"literal\" TOOLTIP_ID=\"12abc\"/>", false, 12, true},
                          Case{L"<TOOLTIP TEXT_ID=\"t1\" ENABLED=\"0\"/>", true, 0, false},
                          Case{L"<TOOLTIP/>", true, 0, true}}) {
        const XMLNode parsed = markup(c.markup);
        GUITooltipParam tooltip(TovTest::markupRoot(parsed));
        EXPECT_EQ(tooltip.useTextId, c.useTextId) << c.markup;
        EXPECT_EQ(tooltip.tooltipId, c.id) << c.markup;
        EXPECT_EQ(tooltip.isEnabled(), c.enabled) << c.markup;
        EXPECT_FALSE(tooltip.hasTimer());
    }

    guitest::TestHost host;
    const XMLNode parsed = markup(
        L"<WINDOW NAME=\"w\"><WINDOW_PARAMS><TOOLTIP TEXT=\"Punkte\" TOOLTIP_ID=\"3\" TIMER=\"2\"/></WINDOW_PARAMS>"
        L"</WINDOW>");
    GUIWindow* window = host.addTop(createGUIWindow(TovTest::markupRoot(parsed)));
    GUITooltipParam* tooltip = window->getTooltipById(3);
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(window->getTooltipById(4), nullptr);
    struct Rewriter : sigslot::has_slots {
        // The text comes in by reference, so a handler changes what getText() returns.
        void rewrite(GUIWindow*, GUITooltipParam*, std::wstring& text) { text += L": 42"; }
    } rewriter;
    tooltip->textRequest.connect(&rewriter, &Rewriter::rewrite);
    EXPECT_EQ(tooltip->getText(), L"Punkte: 42");
    // Asked twice on purpose: the handler works on a copy, as a stored change would give "Punkte:
    // 42: 42" here.
    EXPECT_EQ(tooltip->getText(), L"Punkte: 42");
    // A clone's sets are copies without the connection.
    GUIWindow* copy = window->clone();
    EXPECT_EQ(copy->getFirstTooltip()->getText(), L"Punkte");
    EXPECT_EQ(copy->getFirstTooltip()->getTimer(), 2);
    EXPECT_EQ(copy->getChildren().size(), 0u);
    EXPECT_EQ(copy->getName(), L"w");
    EXPECT_NE(copy->getId(), window->getId());
    // The clone belongs to no host, so its reference is dropped here.
    copy->decRefCount();
}

TEST(GuiSystemTest, LayoutOrderDispatchAndDrag) {
    GUISystem gui;
    // The screen size is global and may have been left different by another test, so it is set
    // before the layout is loaded.
    guiScreen() = GUIScreen{1024, 768};
    const XMLNode parsed = markup(
        L"<LAYOUT><VORLAGEN><WINDOW NAME=\"knopf\" IS_VORLAGE_FOR=\"SIZE\"><WINDOW_PARAMS><GUIRECT><POS_TL/>"
        L"<SIZE X_OFF=\"80\" Y_OFF=\"40\"/></GUIRECT></WINDOW_PARAMS></WINDOW></VORLAGEN>"
        L"<WINDOW NAME=\"high\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"500\"/><SIZE X_OFF=\"10\" Y_OFF=\"10\"/>"
        L"</GUIRECT><DRAWOPTIONS EBENE=\"2\"/></WINDOW_PARAMS></WINDOW>"
        L"<WINDOW NAME=\"panel\"><WINDOW_PARAMS><GUIRECT><POS_TL/><SIZE X_OFF=\"300\" Y_OFF=\"300\"/></GUIRECT>"
        L"<DRAWOPTIONS EBENE=\"1\"/><OPTIONS MOUSE_MOVE=\"1\"/></WINDOW_PARAMS>"
        L"<WINDOW NAME=\"left\" VORLAGE_PRE=\"knopf SIZE\" TYPE=\"button\"><WINDOW_PARAMS><GUIRECT>"
        L"<POS_TL X_OFF=\"10\" Y_OFF=\"10\"/></GUIRECT></WINDOW_PARAMS></WINDOW>"
        L"<WINDOW NAME=\"right\" VORLAGE_POST=\"knopf ALL\"><WINDOW_PARAMS><GUIRECT>"
        L"<POS_TL X_OFF=\"100\" Y_OFF=\"10\"/></GUIRECT></WINDOW_PARAMS></WINDOW>"
        L"<WINDOW NAME=\"knopf\"/>"
        L"</WINDOW></LAYOUT>");
    gui.loadLayout(TovTest::markupRoot(parsed));
    std::vector<GUIWindow*> tops;
    gui.getTopLevelWindows(tops);
    // The window under VORLAGEN is a template and does not count as a top-level window.
    ASSERT_EQ(tops.size(), 2u);
    // The windows are sorted by EBENE, not by their order in the markup: "panel" with 1 comes
    // before "high" with 2.
    EXPECT_EQ(tops[0]->getName(), L"panel");
    gui.bringToFront(tops[0]);
    // Bringing a window to the front moves it within its EBENE, so "panel" stays before "high".
    EXPECT_EQ(gui.topLevelWindows()[0]->getName(), L"panel");
    // Templates: pre at once, post after the file; the top-level one wins the name.
    GUIWindow* left = gui.findWindow(L"left");
    ASSERT_NE(left, nullptr);
    // The markup of "left" and "right" gives a position but no size, so the width of 80 and the
    // height of 40 can come only from the template.
    EXPECT_FLOAT_EQ(left->rect().right - left->rect().left, 80);
    EXPECT_FLOAT_EQ(gui.findWindow(L"right")->rect().bottom - gui.findWindow(L"right")->rect().top, 40);
    // A window and a template may have the same name, as the two lookups are separate: findWindow
    // gives the panel's child.
    EXPECT_NE(gui.findWindow(L"knopf"), gui.findTemplate(L"knopf"));
    EXPECT_EQ(gui.findWindow(L"knopf")->getParent(), gui.findWindow(L"panel"));

    // Writes down the signals in the order they arrive, so the tests can compare whole sequences.
    struct Recorder : sigslot::has_slots {
        std::vector<std::wstring> events;
        void down(GUIWindow& w, const bool&) { events.push_back(L"down " + w.getName()); }
        void up(GUIWindow& w, const bool&) { events.push_back(L"up " + w.getName()); }
        void click(GUIWindow& w) { events.push_back(L"click " + w.getName()); }
    } recorder;
    for (const wchar_t* name : {L"left", L"right"}) {
        GUIWindow* w = gui.findWindow(name);
        w->leftButtonDown.connect(&recorder, &Recorder::down);
        w->leftButtonUp.connect(&recorder, &Recorder::up);
        w->leftClicked.connect(&recorder, &Recorder::click);
    }
    // Press on one button, release over its sibling: nobody gets the release.
    gui.pressAt(20, 20, MB_LEFT);
    gui.releaseAt(120, 20, MB_LEFT);
    EXPECT_EQ(recorder.events, (std::vector<std::wstring>{L"down left"}));
    // The pressed window is forgotten even though no handler heard of the release.
    EXPECT_EQ(gui.getPressedWindow(), nullptr);
    recorder.events.clear();
    gui.pressAt(120, 20, MB_LEFT);
    gui.update(0.1);
    gui.releaseAt(121, 21, MB_LEFT);
    // The click is reported before the release, and a pixel of motion between press and release
    // does not spoil it.
    EXPECT_EQ(recorder.events, (std::vector<std::wstring>{L"down right", L"click right", L"up right"}));
    // The middle button hovers and presses but calls no handler.
    recorder.events.clear();
    gui.pressAt(20, 20, MB_MIDDLE);
    EXPECT_EQ(gui.getPressedWindow(), left);
    EXPECT_EQ(gui.getHoverWindow(), left);
    EXPECT_TRUE(recorder.events.empty());
    // Ends the middle press, so that the drag below starts with no window pressed.
    gui.releaseAt(20, 20, MB_MIDDLE);

    // Dragging the panel by its body; a wheel step without motion does not move it.
    GUIWindow* panel = gui.findWindow(L"panel");
    // (250, 250) is on the panel but on none of its children, so the press takes the panel itself,
    // which MOUSE_MOVE lets the mouse drag. The motion of (10, 20) since the press moves its
    // corner from (0, 0) to (10, 20).
    gui.pressAt(250, 250, MB_LEFT);
    gui.moveTo(260, 270, true);
    EXPECT_FLOAT_EQ(panel->rect().left, 10);
    EXPECT_FLOAT_EQ(panel->rect().top, 20);
    gui.moveTo(260, 270, true, nullptr, ACHSE_Z);
    EXPECT_FLOAT_EQ(panel->rect().left, 10);
    // Hover does not move while pressed, and follows the mouse after release.
    gui.moveTo(270, 290, true);
    EXPECT_EQ(gui.getHoverWindow(), panel);
    gui.releaseAt(270, 290, MB_LEFT);
    // No window lies under (1000, 100), as "high" ends at x 510, so the hover is dropped.
    gui.moveTo(1000, 100, false);
    EXPECT_EQ(gui.getHoverWindow(), nullptr);
    // The point is taken from the panel's present corner: 30 pixels in is still on "left", which
    // shows that the children moved along with the panel.
    gui.moveTo(panel->rect().left + 30, panel->rect().top + 30, false);
    EXPECT_EQ(gui.getHoverWindow(), left);
}
