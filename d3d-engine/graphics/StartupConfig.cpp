/*
 * Fills the engine's start parameters from a config file or a tree already read, falls back on
 * defaults when that fails, and lays fixed values over the result.
 */
#include "StartupConfig.h"

#include "Engine.h"
#include "GraphicsSystem.h"

namespace Velkor {

// Must run last: a keyRepeatDelay of 250 from the config ends as 500. Fields not set here keep
// what they had.
void forceStartupValues(EngineInitParams& params) {
    params.input.bufferedKeyboard = params.input.bufferedMouse = true;
    params.input.maxPollRateKeyboard = params.input.maxPollRateMouse = 10;
    params.input.keyRepeatDelay = 500;
    params.input.keyRepeatRate = 100;
    params.input.useWinApi = true;
    params.input.scanDoubleClicks = false;
    params.input.useHardwareCursor = true;
    params.display.autoDegrade = params.display.autoDegradeApply = true;
    params.display.trialTimeMs = 15000;
    params.textures.actualTickCount = 0;
}

void loadStartupConfig(VelkorEngine& engine, const std::wstring& configPath) {
    EngineInitParams& params = engine.getInitParams();
    if (!engine.loadConfig(configPath)) {
        setStartupDisplayDefaults(params.display);
        params.textures.suspendOnLoad = true;
        params.textures.overrideAutoSuspend = true;
    }
    forceStartupValues(params);
}

void applyStartupConfig(VelkorEngine& engine, const XMLNode* root) {
    EngineInitParams& params = engine.getInitParams();
    // The null test comes first because the tree is dereferenced next; an unreadable tree takes
    // the same fallback as none.
    if (!root || !engine.readConfig(*root)) {
        setStartupDisplayDefaults(params.display);
        params.textures.suspendOnLoad = true;
        params.textures.overrideAutoSuspend = true;
    }
    forceStartupValues(params);
}

} // namespace Velkor
