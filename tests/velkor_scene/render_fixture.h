/*
 * Gives each test an initialised engine singleton and clears out afterwards what the test put in.
 * SetUp prepares adapter and device before the engine's init, which needs both. Tests then act
 * through type() and resize() and read back through desc() what the device holds. The static
 * helpers look their objects up at each call, so none keeps a pointer to a device that has gone.
 * TearDown empties the manager's lists, switches deferred and HDR off, and signals a loss before
 * the engine stops.
 */
#pragma once
// The engine on the recording device with fake windows, its render manager
// built through the engine and steered through the console hub.

#include "ConsoleCommand.h"
#include "DisplayAdapter.h"
#include "DisplayDevice.h"
#include "Engine.h"
#include "EngineConsole.h"
#include "EngineConfig.h"
#include "EngineManagers.h"
#include "GraphicsSystem.h"
#include "Logger.h"
#include "PostEffect.h"
#include "RenderPass.h"
#include "RecordingDevice.h"
#include "RenderManager.h"
#include "StandInDisplay.h"
#include "VelkorClock.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace render_test {

using namespace Velkor;

// The default value doubles as "no target", which tests compare against.
struct Desc {
    int width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    bool operator==(const Desc& o) const { return width == o.width && height == o.height && format == o.format; }
};

// Lets a failed comparison print as, say, 1366x768 with the format number.
inline std::ostream& operator<<(std::ostream& out, const Desc& d) {
    return out << d.width << "x" << d.height << " f" << d.format;
}

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const TovTest::DisplaySizes sizes = {{1024, 768}, {1280, 720}, {1366, 768}, {320, 240}};
        TovTest::useStandInAdapter(sizes, 1366, 768);
        TovTest::prepareEngineOnRecordingDevice(clock, sizes);
        resetRenderSettings();
        ASSERT_TRUE(engine().init());
        ASSERT_NE(recording(), nullptr);
    }
    void TearDown() override {
        // The engine outlives the test: what the test put in goes now.
        RenderManager& m = manager();
        m.getForwardRenderer().clearPassList(0);
        m.getForwardRenderer().clearPassList(1);
        for (RenderPass* pass : m.renderPasses) pass->decRefCount();
        m.renderPasses.clear();
        for (PostEffectProvider* provider : m.postEffectProviders) provider->decRefCount();
        m.postEffectProviders.clear();
        // Has to be empty before RP_DEF 0 below: that switch calls every active effect, and the
        // test may already have released them.
        m.getPostEffectRenderer().activeEffects.clear();
        m.postEffectParams.clear();
        type(L"RP_DEF 0");
        type(L"RP_HDR 0");
        // The next test gets a new device: nothing may stay bound to this one.
        display().onDeviceLost.emit();
        // Removing shortens the list, so the loop takes the front until none is left instead of
        // iterating.
        while (!m.getDeferredRenderer().activeLights.empty())
            m.getDeferredRenderer().removeActiveLight(m.getDeferredRenderer().activeLights.front());
        TovTest::stopEngineOnRecordingDevice();
    }

    static VelkorEngine& engine() { return VelkorEngine::instance(); }
    static RenderManager& manager() { return engine().getRenderManager(); }
    static DisplayDevice& display() { return GraphicsSystem::instance().display(); }
    static platform::RecordingDevice* recording() {
        return dynamic_cast<platform::RecordingDevice*>(GraphicsSystem::instance().device());
    }

    static std::wstring type(const std::wstring& line) { return TestSupport::enteredAtConsole(line); }
    static std::vector<std::wstring> complete(const std::wstring& line) {
        TypedConsoleCommand typed(line);
        std::vector<std::wstring> out;
        ConsoleCommandHub::instance().requestCompletion(typed, out);
        return out;
    }
    static bool resize(unsigned width, unsigned height) {
        // Starting from the current mode keeps its format and refresh rate; only the size changes.
        D3DDISPLAYMODE wanted = display().currentMode();
        wanted.Width = width;
        wanted.Height = height;
        return engine().getD3DInterface().changeDisplayMode(wanted, -1, false);
    }
    static Desc desc(const TargetTexture& target) {
        Desc d;
        unsigned levels = 0;
        // A failed query may have filled d in part, so a fresh Desc is returned instead.
        if (!target.exists() || !recording()->renderTargetDesc(target.id(), d.width, d.height, d.format, levels))
            return Desc{};
        return d;
    }

    platform::FakeClock clock;
};

} // namespace render_test
