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
#include "VelkorClock.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace render_test {

using namespace Velkor;

struct Desc {
    int width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    bool operator==(const Desc& o) const { return width == o.width && height == o.height && format == o.format; }
};

inline std::ostream& operator<<(std::ostream& out, const Desc& d) {
    return out << d.width << "x" << d.height << " f" << d.format;
}

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        auto adapter = std::make_unique<platform::FakeDisplayAdapter>();
        for (auto [w, h] : {std::pair{1024u, 768u}, {1280u, 720u}, {1366u, 768u}, {320u, 240u}}) {
            D3DDISPLAYMODE m;
            m.Width = w;
            m.Height = h;
            m.RefreshRate = 60;
            m.Format = D3DFMT_X8R8G8B8;
            adapter->allModes.push_back(m);
        }
        adapter->desktopWidth = adapter->workWidth = 1366;
        adapter->desktopHeight = adapter->workHeight = 768;
        platform::setDisplayAdapter(std::move(adapter));
        platform::setWindowBackend(std::make_unique<platform::FakeWindowBackend>());
        clock.install();
        engine().resetForTests();
        resetRenderSettings();
        GraphicsSystem::instance().useRecordingDevice(true);
        DisplayConfig& display = engine().getInitParams().display;
        display.width = 1024;
        display.height = 768;
        display.windowed = true;
        display.useIncludeResList = true;
        display.includeRes = {{1024, 768}, {1280, 720}, {1366, 768}, {320, 240}};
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
        m.getPostEffectRenderer().activeEffects.clear();
        m.postEffectParams.clear();
        type(L"RP_DEF 0");
        type(L"RP_HDR 0");
        // The next test gets a new device: nothing may stay bound to this one.
        display().onDeviceLost.emit();
        while (!m.getDeferredRenderer().activeLights.empty())
            m.getDeferredRenderer().removeActiveLight(m.getDeferredRenderer().activeLights.front());
        engine().resetForTests();
        platform::setRenderDevice(nullptr);
        platform::FakeClock::uninstall();
        platform::setWindowBackend(nullptr);
        Logger::instance().setQuiet(false);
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
        D3DDISPLAYMODE wanted = display().currentMode();
        wanted.Width = width;
        wanted.Height = height;
        return engine().getD3DInterface().changeDisplayMode(wanted, -1, false);
    }
    static Desc desc(const TargetTexture& target) {
        Desc d;
        unsigned levels = 0;
        if (!target.exists() || !recording()->renderTargetDesc(target.id(), d.width, d.height, d.format, levels))
            return Desc{};
        return d;
    }

    platform::FakeClock clock;
};

} // namespace render_test
