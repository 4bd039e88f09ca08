#include "RommeProgram.h"

#include "AppInfo.h"
#include "DirectInputInterface.h"
#include "Engine.h"
#include "EngineConfig.h"
#include "EngineManagers.h"
#include "Files.h"
#include "FontManager.h"
#include "GUIFontText.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GraphicsSystem.h"
#include "IntroVideo.h"
#include "Logger.h"
#include "MyGlobals.h"
#include "ProfilKiv.h"
#include "RelayNetRegistry.h"
#include "StartupConfig.h"
#include "StyleKiv.h"
#include "TextCodec.h"
#include "WindowSystem.h"

#include <cstdio>

using namespace Velkor;

int runRommeProgram(const std::string& commandLine, const RommeProgramOptions& options) {
    Logger& logger = Logger::instance();
    logger.setThreshold(25, 0x0F);
    AppInfo& info = AppInfo::instance();
    info.setIdentity(L"Rommé", L"Romme", 1, 5, 0, 0);
    GOBRegistry::instance().addArchive(new GOBFile(L"BASEGOB", L"romme.gob", 0));
    GOBRegistry::instance().rebuildDefaultOrder(1);
    logger.showConsole(false);

    installFontSystem();
    installGuiSystem();
    installGuiFontText();
    RelayNetRegistry::installEngineHook();
    VelkorEngine& engine = VelkorEngine::instance();
    engine.parseCommandLine(commandLine.c_str());

    // The user folder's name may come from the command line. The log goes there
    // too: the program folder of a shared install is not writable.
    info.setFolderMode(AppInfo::DataHome);
    if (info.createUserFolder()) logger.setFolder(info.getUserFolder());
    else {
        logger.setFolder(L"");
        std::fprintf(stderr, "Cannot make the user folder %s; logging to stderr\n",
                     wideToUtf8(info.getUserFolder()).c_str());
    }
    engine.setUserGlobals(new MyGlobals());
    const std::wstring configPath = info.getUserFolder() + L"/config.cfg";
    loadStartupConfig(engine, configPath);
    EngineInitParams& params = engine.getInitParams();
    if (!D3DInterface::instance().createWindow(params.display)) {
        // Before the intro and the loop: without a window the program would run unseen.
        const std::string problem = platform::windowBackend().displayProblem();
        std::fputs(problem.empty() ? "Cannot open a window: the program's window could not be made.\n" : problem.c_str(),
                   stderr);
        ProfilManagerKiv::destroyInstance();
        return -1;
    }

    int exitCode = -1;
    IntroVideo intro(L"intro.wmv");
    const bool closedDuringIntro = intro.play().first;
    if (!closedDuringIntro && engine.init()) {
        DirectInputInterface::instance().centerMouse();
        {
            QuendalRommeKiv app(options.app);
            exitCode = options.drive ? options.drive(app) : engine.run();
        }
        // Windows, card sets and glyphs hold textures: they go while their device still exists.
        GUIMenuManagerN::instance().clear();
        GUISystem::instance().clear();
        StyleManagerKiv::instance().clear();
        FontManager::instance().clear();
    } else if (!closedDuringIntro) {
        logError(L"The engine could not start");
        // Settings the device could not start with are not kept.
        setStartupDisplayDefaults(params.display);
        forceStartupValues(params);
    }
    if (!engine.saveConfig(configPath)) logError(L"config.cfg could not be written");
    if (!ProfilManagerKiv::instance().save()) logError(L"Profiles could not be saved");
    ProfilManagerKiv::destroyInstance();
    return exitCode;
}
