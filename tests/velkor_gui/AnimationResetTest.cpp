/*
 * Plays strip animations in GUI windows against a recording device and checks the frame each
 * window draws, hit-tests and announces as its next. The fixture fills the process-wide animation
 * store first, because a window looks up its animations by name when it is built from markup and
 * gets clones of them. From then on update() moves a window's own clone, and drawTree() leaves
 * quads in the device whose texture coordinates tell the frame. The last test does without the
 * fixture: it uses the shared GUI system and screen size, changes the size, emits a device reset
 * and expects a new layout.
 */
#include "EngineManagers.h"
#include "GUIButton.h"
#include "GUILabel.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "GuiTestSupport.h"
#include "RecordingDevice.h"
#include "Sprite.h"
#include "Texture.h"
#include "TextureAnimation.h"
#include "TextureManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>
#include "MarkupText.h"

using namespace Velkor;
using guitest::markup;

namespace {


// A strip of four 16 x 16 frames; the second frame is see-through.
Texture2D* stripTexture() {
    auto* texture = new Texture2D();
    // The animations and TEX_NORMAL refer to the strip by this name.
    texture->setName(L"streifen");
    texture->createEmpty(64, 16, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED);
    for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            // The integer division gives the frame a column belongs to: x 15 is frame 0, x 16 to
            // 31 frame 1 with alpha 0, x 32 frame 2 and opaque again.
            const float texel[4] = {1, 1, 1, x / 16 == 1 ? 0.f : 1.f};
            texture->writeTexel(texel, x, y);
        }
    return texture;
}

// The shared animation store holding "flip" (4 frames at 4 per second, looping,
// playing) and "ruhig" (not playing).
class WindowAnimations : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setRenderDevice(&device);
        // A failed ASSERT here leaves SetUp and skips the test's body, but TearDown still runs.
        ASSERT_TRUE(sprite.OnCreateDevice());
        setGuiSprite(&sprite);
        setGuiTextureManager(&textures);
        store().clear();
        store().textures = std::make_unique<TextureManager>();
        // The strip goes into the store's texture manager before the animations are loaded, as
        // their markup names it.
        store().textures->addTexture(stripTexture(), true);
        // Both have four frames in four columns at speed 4, so a frame lasts 0.25 s and a round
        // one second; they differ in name and PLAY.
        const XMLNode list = markup(
            L"<LISTE>"
            L"<ANIMATION_2D NAME=\"flip\" ANIMSPEED=\"4\" PLAY=\"1\"><FRAMES TEXTUR=\"streifen\">"
            L"<FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\"/></FRAMES></ANIMATION_2D>"
            L"<ANIMATION_2D NAME=\"ruhig\" ANIMSPEED=\"4\"><FRAMES TEXTUR=\"streifen\">"
            L"<FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\"/></FRAMES></ANIMATION_2D></LISTE>");
        loadTextureAnimations(store(), TovTest::markupRoot(list));
        ASSERT_EQ(store().animations.size(), 2u);
    }
    // The store outlives the test, so it is emptied here. The sprite, the texture manager and the
    // device are members of the fixture; their global pointers must be reset before the fixture
    // dies, or they would dangle into the next test.
    void TearDown() override {
        store().clear();
        store().textures.reset();
        setGuiSprite(nullptr);
        setGuiTextureManager(nullptr);
        platform::setRenderDevice(nullptr);
    }
    static Texture2DAnimationStore& store() { return Texture2DAnimation::sharedTextureManager(); }
    // Builds a 32 x 32 window at (100, 100) with the texture check on and hands it to the host.
    // The animations must be in the store by then.
    GUIWindow* window(guitest::TestHost& host, const std::wstring& drawOptions, const std::wstring& type = L"") {
        const XMLNode parsed = markup(L"<WINDOW NAME=\"w\" TYPE=\"" + type + L"\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"100\" Y_OFF=\"100\"/>"
                                      L"<SIZE X_OFF=\"32\" Y_OFF=\"32\"/></GUIRECT><OPTIONS USE_TEXTURE_CHECK=\"1\"/>"
                                      L"<DRAWOPTIONS " + drawOptions + L"/></WINDOW_PARAMS></WINDOW>");
        return host.addTop(createGUIWindow(TovTest::markupRoot(parsed)));
    }
    // Left texture coordinate of each quad the window draws.
    std::vector<float> drawnColumns(GUIWindow& drawn) {
        // Earlier draws are dropped so that the result holds this one drawing. Taking the smallest
        // u of a quad's four corners makes the result independent of their order: on the strip,
        // frame n starts at n * 0.25.
        device.draws.clear();
        drawn.drawTree(true);
        std::vector<float> columns;
        for (const auto& draw : device.draws)
            for (size_t corner = 0; corner + 3 < draw.corners.size(); corner += 4)
                columns.push_back(std::min({draw.corners[corner].u, draw.corners[corner + 1].u,
                                            draw.corners[corner + 2].u, draw.corners[corner + 3].u}));
        return columns;
    }
    platform::RecordingDevice device;
    D3DXSprite sprite;
    TextureManager textures;
};

}  // namespace

TEST_F(WindowAnimations, RecordsTakeOwnClonesOfTheStore) {
    guitest::TestHost host;
    GUIWindow* first = window(host, L"ANI_NORMAL=\"flip\" ANI_MARK=\"ruhig\" ANI_BACKGROUND=\"fehlt\"");
    GUIWindow* second = window(host, L"ANI_NORMAL=\"flip\"");
    const GUIDrawOptions& options = first->getDrawOptions();
    ASSERT_TRUE(options.aniNormal);
    ASSERT_TRUE(options.aniMark);
    EXPECT_FALSE(options.aniBackground);  // unknown names store nothing
    // Compares addresses: the window's animation must be none of the stored objects, or playing it
    // would move every other user's frame.
    for (Texture2DAnimation* stored : store().animations) EXPECT_NE(options.aniNormal.get(), stored);
    EXPECT_NE(options.aniNormal, second->getDrawOptions().aniNormal);
    // A cloned window plays its own copy.
    GUIWindow* copy = first->clone();
    EXPECT_NE(copy->getDrawOptions().aniNormal, options.aniNormal);
    // Half a second at 4 frames a second is two frames for the copy, while the original stays on
    // frame 0.
    copy->update(0.5);
    EXPECT_EQ(copy->getDrawOptions().aniNormal->getCurrentFrameIndex(), 2);
    EXPECT_EQ(options.aniNormal->getCurrentFrameIndex(), 0);
    // The clone was not given to the host, so the test drops the reference itself.
    copy->decRefCount();
    // A button's caption takes its looks but neither draws nor advances its animation.
    registerTextWidgets();
    // The text widgets must be registered before this, so that TYPE BUTTON yields a GUIButton;
    // with another class the cast gives null and the next line stops the test.
    auto* button = dynamic_cast<GUIButton*>(window(host, L"ANI_NORMAL=\"flip\"", L"BUTTON"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->getLabel(), nullptr);
    EXPECT_FALSE(button->getLabel()->getDrawOptions().aniNormal);
    button->update(0.25);
    EXPECT_EQ(button->getDrawOptions().aniNormal->getCurrentFrameIndex(), 1);
}

TEST_F(WindowAnimations, UpdateTicksAdvanceTheDrawnFrame) {
    guitest::TestHost host;
    GUIWindow* animated = window(host, L"ANI_NORMAL=\"flip\" TEX_NORMAL=\"streifen\"");
    // The steps add up on one window: after 0, 0.25, 0.75 and 1.0 s it shows frames 0, 1, 3 and,
    // wrapped round, 0.
    struct Step {
        double seconds;
        int frame;
    };
    // 4 frames a second, looping; ticks of 1/64 s add up exactly.
    for (const Step& step : {Step{0, 0}, Step{0.25, 1}, Step{0.5, 3}, Step{0.25, 0}}) {
        // 0.25 s is 16 ticks and 0.5 s is 32, both exact in binary, so the cast loses no tick.
        for (int tick = 0; tick < static_cast<int>(step.seconds * 64); ++tick) animated->update(1.0 / 64);
        EXPECT_EQ(animated->getDrawOptions().aniNormal->getCurrentFrameIndex(), step.frame);
        // The animation replaces the texture: one quad, from the frame's column.
        const std::vector<float> columns = drawnColumns(*animated);
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_NEAR(columns[0], step.frame * 0.25f, 1e-4) << step.frame;
    }
    // The texture check reads the current frame: frame 1 is see-through.
    const float inside[2] = {110, 110};
    const FloatRect screen(0, 0, 1024, 768);
    // The last step ended on frame 0, which is opaque, so a point inside the window hits it.
    // Sixteen more ticks bring frame 1, and the same point finds nothing.
    EXPECT_EQ(animated->windowAt(inside, screen, QUERY_INPUT), animated);
    for (int tick = 0; tick < 16; ++tick) animated->update(1.0 / 64);
    EXPECT_EQ(animated->getDrawOptions().aniNormal->getCurrentFrameIndex(), 1);
    EXPECT_EQ(animated->windowAt(inside, screen, QUERY_INPUT), nullptr);
}

// The loop sleeps while nothing moves: a window tells when it shows its next frame.
TEST_F(WindowAnimations, AWindowTellsWhenItShowsItsNextFrame) {
    constexpr double never = std::numeric_limits<double>::infinity();
    guitest::TestHost host;
    GUIWindow* animated = window(host, L"ANI_NORMAL=\"flip\"");
    GUIWindow* resting = window(host, L"ANI_NORMAL=\"ruhig\"");
    EXPECT_DOUBLE_EQ(animated->stillSecondsInTree(true), 0.25);  // 4 frames a second
    animated->update(0.1);
    // 0.1 s of the frame's 0.25 s are used up, which leaves 0.15 s.
    EXPECT_NEAR(animated->stillSecondsInTree(true), 0.15, 1e-6);
    EXPECT_EQ(resting->stillSecondsInTree(true), never);
    // Unseen windows change nothing on screen.
    EXPECT_EQ(animated->stillSecondsInTree(false), never);
    animated->getOptions().visible = false;
    EXPECT_EQ(animated->stillSecondsInTree(true), never);
    // A running reverse play counts down to the frame below.
    Texture2DAnimation& animation = *resting->getDrawOptions().aniNormal;
    // "ruhig" does not play by itself, so it is started by hand. From position 2.5 down to 2 is
    // half a frame, at 2 frames a second 0.25 s.
    animation.playing = true;
    animation.setSpeed(-2);
    animation.setFrame(2.5f);
    EXPECT_DOUBLE_EQ(resting->stillSecondsInTree(true), 0.25);
}

TEST_F(WindowAnimations, PlayOnFocusRunsForwardOnHoverAndBackAfter) {
    guitest::TestHost host;
    struct Case {
        const wchar_t* options;
        bool plays;
    };
    for (const Case& c : {Case{L"ANI_NORMAL=\"ruhig\" PLAY_ANI_ON_FOCUS=\"1\"", true},
                          Case{L"ANI_NORMAL=\"ruhig\"", false}}) {
        GUIWindow* hovered = window(host, c.options);
        // This is the window's own clone, so the second case starts on frame 0 whatever the first
        // one played.
        Texture2DAnimation& animation = *hovered->getDrawOptions().aniNormal;
        hovered->setHover(true, nullptr);
        EXPECT_EQ(animation.playing, c.plays) << c.options;
        hovered->update(0.5);
        // 0.5 s at speed 4 reaches frame 2; without PLAY_ANI_ON_FOCUS the hover starts nothing and
        // frame 0 stays.
        EXPECT_EQ(animation.getCurrentFrameIndex(), c.plays ? 2 : 0) << c.options;
        hovered->setHover(false, nullptr);
        if (!c.plays) continue;
        // Leaving turns the speed round instead of stopping, so the next 0.25 s go one frame back,
        // from 2 to 1. Hovering again on the way back turns it forward.
        EXPECT_FLOAT_EQ(animation.getSpeed(), -4);
        hovered->update(0.25);
        EXPECT_EQ(animation.getCurrentFrameIndex(), 1);
        hovered->setHover(true, nullptr);
        EXPECT_FLOAT_EQ(animation.getSpeed(), 4);
    }
}

TEST(GuiDeviceReset, ReachesTheEngineGuiOnceAndRelaysOut) {
    installGuiSystem();
    GUISystem* gui = createGuiSystem();
    ASSERT_EQ(gui, &GUISystem::instance());
    // Taken as a base after the first call, since only the difference made by the second call
    // matters.
    const size_t connections = textureDeviceReset().connectionCount();
    // The engine may ask for its GUI system again; the reset stays connected once.
    ASSERT_EQ(createGuiSystem(), gui);
    EXPECT_EQ(textureDeviceReset().connectionCount(), connections);

    guiScreen() = GUIScreen{1024, 768};
    const XMLNode parsed = markup(L"<WINDOW NAME=\"mitte\"><WINDOW_PARAMS><GUIRECT><POS_CC X_REL=\"0.5\" Y_REL=\"0.5\"/>"
                                  L"<SIZE X_OFF=\"200\" Y_OFF=\"100\"/></GUIRECT></WINDOW_PARAMS></WINDOW>");
    GUIWindow* centred = createGUIWindow(TovTest::markupRoot(parsed));
    gui->addTopLevelWindow(centred);
    // Half of 1024 is 512, less half the width of 200 gives 412.
    EXPECT_FLOAT_EQ(centred->rect().left, 412);
    int moves = 0;
    struct Counter : sigslot::has_slots {
        int* moves;
        void onRect(GUIWindow&) { ++*moves; }
    } counter;
    counter.moves = &moves;
    centred->rectChanged.connect(&counter, &Counter::onRect);
    // Setting the size is followed by the reset signal, which makes the windows lay out again: 800
    // / 2 - 100 = 300 and 600 / 2 - 50 = 250.
    guiScreen() = GUIScreen{800, 600};
    textureDeviceReset().emit();
    EXPECT_EQ(moves, 1);
    EXPECT_FLOAT_EQ(centred->rect().left, 300);
    EXPECT_FLOAT_EQ(centred->rect().top, 250);
    // This GUI system and the screen size are shared by the whole process, so the window is
    // removed and the size put back for the tests that follow.
    gui->clear();
    guiScreen() = GUIScreen{1024, 768};
}
