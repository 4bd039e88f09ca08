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
#include "Language.h"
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

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace Velkor;

namespace {

// One file that could not be saved on the way out: its name, and whether it
// was held back unread or the system refused the write (its error number).
struct FailedSave {
    std::wstring name;
    bool keptUnread;
    int error;
};

// Right after the failed save, while errno still holds its write's error.
FailedSave failedSave(const UserFile& file) {
    const int error = errno;
    const size_t slash = file.path().find_last_of('/');
    return {utf8ToWide(slash == std::string::npos ? file.path() : file.path().substr(slash + 1)), !file.mayWrite(),
            error};
}

// Why a write failed, in the user's language: the program's words for the
// errors it can name, the error number otherwise.
std::wstring failedWriteLine(const LanguageManager& texts, const std::wstring& name, int error) {
    const wchar_t* id = nullptr;
    switch (error) {
    case ENOSPC:
    case EDQUOT: id = L"DATENTRAEGER_VOLL"; break;
    case EACCES:
    case EPERM:
    case EROFS: id = L"ORDNER_NICHT_BESCHREIBBAR"; break;
    default: break;
    }
    std::wstring line = id ? texts.getText(id) : std::wstring();
    if (line.find(L"%s") == std::wstring::npos) return name + L" (errno " + std::to_wstring(error ? error : EIO) + L")";
    return line.replace(line.find(L"%s"), 2, name);
}

// The profiles, names or settings could not be written on the way out: told on
// screen while the window still stands, and on stderr, which holds when the
// log cannot be written (a full disk). Each file is named with what went
// wrong, in the user's language also when the program ended during its intro,
// before the texts were loaded.
void tellExitSaveFailed(const std::wstring& folder, const std::vector<FailedSave>& failures) {
    LanguageManager& texts = VelkorEngine::instance().getLanguageManager();
    if (texts.languageNames().empty()) {
        for (const wchar_t* path : {L"data\\texte.lng", L"data\\texte_eng.lng"}) {
            XMLNode file;
            if (loadXMLNode(file, path, 0))
                texts.loadLanguageFile(file.name.empty() && !file.children.empty() ? *file.children.front() : file);
        }
        const auto* globals = dynamic_cast<const MyGlobals*>(VelkorEngine::instance().getUserGlobals());
        texts.setLanguage(!globals || globals->isGerman() ? L"GER" : L"ENG");
    }
    const Text* text = texts.findText(L"PROFIL_NICHT_GESPEICHERT");
    std::wstring message = text && !text->getFullText().empty()
                               ? text->getFullText()
                               : std::wstring(L"The profiles could not be saved. Please check that the user folder "
                                              L"can be written.");
    for (const FailedSave& failure : failures) {
        std::wstring line;
        if (failure.keptUnread) {
            line = texts.getText(L"DATEI_UNLESBAR");
            if (line.find(L"%s") == std::wstring::npos) line = L"DATEI_UNLESBAR: %s";
            line.replace(line.find(L"%s"), 2, failure.name);
        } else {
            line = failedWriteLine(texts, failure.name, failure.error);
        }
        message += L"\n" + line;
    }
    message += L"\n" + folder;
    std::fprintf(stderr, "%s\n", wideToUtf8(message).c_str());
    platform::windowBackend().messageBox(AppInfo::instance().getProductName(), message);
}

} // namespace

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
    const bool userFolderMade = info.createUserFolder();
    if (userFolderMade) logger.setFolder(info.getUserFolder());
    else {
        logger.setFolder(L"");
        std::fprintf(stderr, "Cannot make the user folder %s; logging to stderr\n",
                     wideToUtf8(info.getUserFolder()).c_str());
    }
    engine.setUserGlobals(new MyGlobals());
    userFileNotices().clear();
    const std::string userFolder = wideToUtf8(info.getUserFolder());
    if (!userFolderMade || ::access(userFolder.c_str(), W_OK | X_OK) != 0) {
        logError(L"User folder " + info.getUserFolder() + L" cannot be written; nothing will be saved");
        userFileNotices().push_back({userFolder, {}, UserFileState::FolderNotWritable});
    }
    // Saves killed half-way leave their temporaries; their writers are gone.
    UserFile::removeStaleTemporaries(
        userFolder, {"profile.prf", "config.cfg", "Namen.nam", kClientIdFileName, kUntoldNoticesFile, kRelayKeyFileName});
    // What an earlier run could not show (it ended during its intro) is told now.
    const std::string untoldNotices = userFolder + "/" + kUntoldNoticesFile;
    loadUntoldNotices(untoldNotices);
    UserFile configFile(userFolder + "/config.cfg");
    {
        XMLNode config;
        const UserFileState state = configFile.load([&](const std::string& bytes) {
            const UserFileContent content = checkMarkupFile(bytes, L"MyEngineParams", config);
            if (content != UserFileContent::Whole) return content;
            // A setting the exit would write changed is kept in a copy, as a profile's.
            const std::vector<std::wstring> refused = refusedConfigValues(config);
            for (const std::wstring& value : refused) logWarning(L"File " + utf8ToWide(configFile.path()) + L": " + value);
            return refused.empty() ? content : UserFileContent::ValuesRefused;
        });
        const bool readable = state == UserFileState::Whole || state == UserFileState::Incomplete ||
                              state == UserFileState::ValuesRefused;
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
    std::vector<FailedSave> failures;
    if (NamenManagerKiv::instance().didSaveFail()) {
        failures.push_back(failedSave(NamenManagerKiv::instance().getUserFile()));
        failures.back().error = NamenManagerKiv::instance().getSaveError();
    }
    XMLNode config;
    engine.writeConfig(config);
    if (!configFile.save(markupFileBytes(config))) {
        failures.push_back(failedSave(configFile));
        logError(L"config.cfg could not be written");
    }
    if (!ProfilManagerKiv::instance().save()) {
        failures.push_back(failedSave(ProfilManagerKiv::instance().getFile()));
        logError(L"Profiles could not be saved");
    }
    const bool exitSaveFailed = !failures.empty();
    ProfilManagerKiv::destroyInstance();
    // Set aside but not yet shown: the next start tells it. The folder's own
    // state is looked at anew at every start.
    std::vector<UserFileNotice>& untold = userFileNotices();
    untold.erase(std::remove_if(untold.begin(), untold.end(),
                                [](const UserFileNotice& notice) {
                                    return notice.state == UserFileState::FolderNotWritable;
                                }),
                 untold.end());
    if (!saveUntoldNotices(untoldNotices)) logError(L"The notices for the next start could not be kept");
    if (exitSaveFailed) tellExitSaveFailed(info.getUserFolder(), failures);
    // A lost setting must not pass for a clean end.
    return exitSaveFailed && exitCode == 0 ? 2 : exitCode;
}
