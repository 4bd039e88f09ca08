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

using namespace Velkor;

int runRommeProgram(const std::string& commandLine, const RommeProgramOptions& options) {
    Logger& logger = Logger::instance();
    logger.write(100, LogLevel::Misc, L"");
    logger.setThreshold(25, 0x0F);
    AppInfo::instance().setIdentity(L"Rommé", L"Romme", 1, 5, 0, 0);
    GOBRegistry::instance().addArchive(new GOBFile(L"BASEGOB", L"romme.gob", 0));
    GOBRegistry::instance().rebuildDefaultOrder(1);
    logger.showConsole(false);

    installFontSystem();
    installGuiSystem();
    installGuiFontText();
    RelayNetRegistry::installEngineHook();
    VelkorEngine& engine = VelkorEngine::instance();
    engine.parseCommandLine(commandLine.c_str());

    AppInfo& info = AppInfo::instance();
    info.setFolderMode(AppInfo::DataHome);
    info.createUserFolder();
    engine.setUserGlobals(new MyGlobals());
    const std::wstring configPath = info.getUserFolder() + L"/config.cfg";
    loadStartupConfig(engine, configPath);
    EngineInitParams& params = engine.getInitParams();
    D3DInterface::instance().createWindow(params.display);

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
