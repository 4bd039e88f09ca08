// The engine object on the real device: with the graphics library linked, the
// engine's start-up makes the device, display, sprite and texture manager, and
// later code reaches them through the engine (recording device, fake windows).
#include "DisplayAdapter.h"
#include "DisplayDevice.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "GraphicsSystem.h"
#include "Logger.h"
#include "RecordingDevice.h"
#include "StandInDisplay.h"
#include "Texture.h"
#include "TextureManager.h"
#include "VelkorClock.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velkor;

namespace {

// Counts the engine's render signals; the has_slots base is what allows it to be connected.
struct RenderCounter : sigslot::has_slots {
    int renders = 0;
    void render() { ++renders; }
};

class EngineDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // The adapter must be in place before the engine is prepared. It offers two sizes on a
        // 1024x768 desktop, while the include list names only 800x600; the desktop size is allowed
        // besides.
        fakeAdapter = &TovTest::useStandInAdapter({{800, 600}, {1024, 768}}, 1024, 768);
        TovTest::prepareEngineOnRecordingDevice(clock, {{800, 600}});
    }
    void TearDown() override { TovTest::stopEngineOnRecordingDevice(); }
    // The engine is one instance shared by all tests of the process, which is why TearDown has to
    // stop it after each of them.
    static VelkorEngine& engine() { return VelkorEngine::instance(); }
    platform::FakeClock clock;
    platform::FakeDisplayAdapter* fakeAdapter = nullptr;
};

} // namespace

TEST_F(EngineDevice, StartUpMakesTheDeviceAndLaterCodeDrawsThroughTheEngine) {
    ASSERT_TRUE(engine().init());
    D3DInterface& graphics = engine().getD3DInterface();
    ASSERT_TRUE(graphics.isDeviceReady());
    // The cast shows that start-up made the recording device, whose list of draws is read below.
    // The engine and the platform layer must hand out the same object.
    auto* device = dynamic_cast<platform::RecordingDevice*>(graphics.getDevice());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(platform::renderDevice(), device);
    EXPECT_EQ(graphics.getScreenWidth(), 800u);
    EXPECT_EQ(graphics.getScreenHeight(), 600u);
    EXPECT_EQ(device->width(), 800);
    EXPECT_EQ(graphics.getScreenRect().right, 800);
    EXPECT_EQ(graphics.getDisplayModes().size(), 2u); // the include list and the desktop size
    EXPECT_EQ(graphics.getDisplayConfig(), &engine().getInitParams().display);
    EXPECT_EQ(&graphics.getTextureManager(), &GraphicsSystem::instance().textures());

    Texture2D* texture = new Texture2D();
    ASSERT_TRUE(texture->createEmpty(4, 4, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED));
    // Leaves only the sprite's quad to be counted. The draw is looked at after End(), when the
    // sprite's batch is finished.
    device->draws.clear();
    D3DXSprite& sprite = graphics.getSprite();
    sprite.Begin(0, nullptr);
    const D3DXVECTOR2 at(10, 20);
    EXPECT_TRUE(sprite.DrawTexture2D(texture, nullptr, nullptr, nullptr, nullptr, &at, nullptr));
    sprite.End();
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_FLOAT_EQ(device->draws[0].corners[0].x, 10);
    // The texture is reference counted, so the test gives up its reference instead of deleting it,
    // and does so only after the sprite has ended.
    texture->decRefCount();

    // A mode change through the engine resizes the back buffer.
    D3DDISPLAYMODE wanted = graphics.getDisplay().currentMode();
    // Only the size of the current mode is changed, so its format and refresh rate remain ones
    // that the adapter offers.
    wanted.Width = 1024;
    wanted.Height = 768;
    EXPECT_TRUE(graphics.changeDisplayMode(wanted, -1, false));
    EXPECT_EQ(device->width(), 1024);
    EXPECT_EQ(graphics.getScreenWidth(), 1024u);
}

TEST_F(EngineDevice, TheLoopDrawsOnlyWhileTheDeviceCooperates) {
    RenderCounter counter;
    engine().onRender.connect(&counter, &RenderCounter::render);
    // Start-up happens inside beginRun() here, so init() is not called first, and the display is
    // fetched only afterwards.
    ASSERT_TRUE(engine().beginRun());
    DisplayDevice& display = engine().getD3DInterface().getDisplay();
    auto pass = [&] {
        // The fake clock is moved on by hand, so that each pass sees 50 ms gone by.
        clock.now += 50;
        engine().runPass();
    };
    pass();
    // How often one pass draws is left open; the later counts are compared with this one. It must
    // stay unchanged over two passes while the device is lost and grow again afterwards.
    const int drawn = counter.renders;
    EXPECT_GT(drawn, 0);
    display.simulatedCooperation = DisplayDevice::Cooperation::Lost;
    pass();
    pass();
    EXPECT_EQ(counter.renders, drawn);
    display.simulatedCooperation = DisplayDevice::Cooperation::Ok;
    pass();
    EXPECT_GT(counter.renders, drawn);
    engine().requestExit(0);
    EXPECT_EQ(engine().endRun(), 0);
}

TEST_F(EngineDevice, ADisplayChangeMessageAppliesTheNewUsableArea) {
    DisplayConfig& config = engine().getInitParams().display;
    config.width = 1024;
    config.height = 768;
    config.autoDegrade = config.autoDegradeApply = true;
    ASSERT_TRUE(engine().init());
    D3DInterface& graphics = engine().getD3DInterface();
    ASSERT_EQ(graphics.getScreenWidth(), 1024u);
    // The usable area shrinks only after start-up, so the engine learns of it through the message.
    // 1024x768 no longer fits into 1000x700 but 800x600 does, and with both degrade switches on
    // the smaller mode is applied, back buffer included.
    fakeAdapter->workWidth = 1000;
    fakeAdapter->workHeight = 700;
    HWND window = engine().getWindow().getHandle();
    UINT message = WM_PAINT;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    engine().onWindowMessage.emit(window, message, wParam, lParam);
    EXPECT_EQ(graphics.getScreenWidth(), 1024u); // other messages change nothing
    message = WM_DISPLAYCHANGE;
    engine().onWindowMessage.emit(window, message, wParam, lParam);
    EXPECT_EQ(graphics.getScreenWidth(), 800u);
    EXPECT_EQ(graphics.getDevice()->width(), 800);
}
