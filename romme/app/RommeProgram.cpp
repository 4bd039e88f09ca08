#include "RommeProgram.h"

#include "AppInfo.h"
#include "ClientIdentity.h"
#include "RelayKeyStore.h"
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
#include "NamenManagerKiv.h"
#include "TextCodec.h"
#include "UserFile.h"
#include "WindowSystem.h"
#include "XMLFile.h"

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
    userFileNotices().clear();
    const std::string userFolder = wideToUtf8(info.getUserFolder());
    // Saves killed half-way leave their temporaries; their writers are gone.
    UserFile::removeStaleTemporaries(userFolder, {"profile.prf", "config.cfg", "Namen.nam", kClientIdFileName, kRelayKeyFileName});
    UserFile configFile(userFolder + "/config.cfg");
    {
        XMLNode config;
        const UserFileState state =
            configFile.load([&](const std::string& bytes) { return checkMarkupFile(bytes, L"MyEngineParams", config); });
        const bool readable = state == UserFileState::Whole || state == UserFileState::Incomplete;
        applyStartupConfig(engine, readable ? &config : nullptr);
    }
    EngineInitParams& params = engine.getInitParams();
    if (!D3DInterface::instance().createWindow(params.display)) {
        // Before the intro and the loop: without a window the program would run unseen.
        const std::string problem = platform::windowBackend().displayProblem();
        std::fputs(problem.empty() ? "Cannot open a window: the program's window could not be made.\n" : problem.c_str(),
                   stderr);
        ProfilManagerKiv::destroyInstance();
        return -1;
    }

    // Closing the window during the intro is a normal end.
    int exitCode = 0;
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
        exitCode = 1;
        // Settings the device could not start with are not kept.
        setStartupDisplayDefaults(params.display);
        forceStartupValues(params);
    }
    bool exitSaveFailed = NamenManagerKiv::instance().didSaveFail();
    XMLNode config;
    engine.writeConfig(config);
    if (!configFile.save(markupFileBytes(config))) {
        logError(L"config.cfg could not be written");
        exitSaveFailed = true;
    }
    if (!ProfilManagerKiv::instance().save()) {
        logError(L"Profiles could not be saved");
        exitSaveFailed = true;
    }
    ProfilManagerKiv::destroyInstance();
    // A lost setting must not pass for a clean end.
    return exitSaveFailed && exitCode == 0 ? 2 : exitCode;
}
