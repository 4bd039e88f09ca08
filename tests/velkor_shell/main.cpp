// velkor_shell: drives the Rommé engine's start-up with a small program of its
// own (hooks, demo texts, icon, intro) and runs the loop until the window is
// closed. Tests start it headless.
//
// Test switches (environment): VELKOR_SHELL_INTRO_STEPS=n plays a stand-in
// intro of n 100 ms steps; VELKOR_SHELL_CONSOLE="line" types that line into
// the in-game console once the loop runs.

#include "AppInfo.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "Files.h"
#include "IntroVideo.h"
#include "Logger.h"
#include "TextCodec.h"
#include "WindowSystem.h"
#include "XMLFile.h"

#include <cstdlib>
#include <string>

using namespace Velkor;

namespace {

class ShellGlobals : public UserGlobals {
public:
    bool readParams(XMLNode& apiParams) override {
        if (const XMLAttribute* lang = apiParams.findAttribute(L"LANG")) language = lang->value;
        return true;
    }
    bool writeParams(XMLNode& apiParams) override {
        apiParams.addAttribute(new XMLAttribute(L"LANG", language));
        return true;
    }
    bool afterInit(EngineInitParams&) override {
        LanguageManager& texts = VelkorEngine::instance().getLanguageManager();
        XMLNode file;
        bool ok = true;
        for (const wchar_t* name : {L"data\\texte.lng", L"data\\texte_eng.lng"}) {
            file.clear();
            if (loadXMLNode(file, name, 0)) texts.loadLanguageFile(file);
            else {
                showErrorBox(std::wstring(L"Sprachdatei fehlt: ") + name);
                ok = false;
            }
        }
        texts.setLanguage(language);
        logInfo(L"Texts: " + texts.getText(L"SHELL_TITLE"));
        return ok;
    }
    std::wstring language = L"GER";
};

// Types a console line through the keyboard state once the loop runs.
class ConsoleScript : public sigslot::has_slots {
public:
    explicit ConsoleScript(std::wstring line) : line_(std::move(line)) {}
    void onUpdate() {
        if (done_) return;
        done_ = true;
        VelkorEngine& engine = VelkorEngine::instance();
        KeyState& keys = DirectInputInterface::instance().getKeyState();
        keys.setKey(Keys::GRAVE, true);
        keys.setKey(Keys::GRAVE, false);
        engine.insertConsoleText(line_);
        keys.setKey(Keys::RETURN, true);
        keys.setKey(Keys::RETURN, false);
    }

private:
    std::wstring line_;
    bool done_ = false;
};

struct LoopAnnouncer : sigslot::has_slots {
    bool announced = false;
    void onUpdate() {
        if (announced) return;
        announced = true;
        logInfo(L"Loop running; title: " + VelkorEngine::instance().getWindow().getTitle());
    }
};

} // namespace

int main(int argc, char** argv) {
    Logger& logger = Logger::instance();
    logger.write(100, LogLevel::Misc, L"");
    logger.setThreshold(25, 7);
    AppInfo::instance().setIdentity(utf8ToWide(VELKOR_SHELL_PRODUCT), utf8ToWide(VELKOR_SHELL_SAVE_FOLDER),
                                    VELKOR_SHELL_VERSION_MAJOR, VELKOR_SHELL_VERSION_MINOR, 0, 0);
    GOBFile* archive = new GOBFile(L"BASEGOB", L"velkor_shell.gob", 0);
    GOBRegistry::instance().addArchive(archive);
    GOBRegistry::instance().rebuildDefaultOrder(1);

    VelkorEngine& engine = VelkorEngine::instance();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    engine.parseCommandLine(commandLine.c_str());

    AppInfo& info = AppInfo::instance();
    info.setFolderMode(AppInfo::DataHome);
    info.createUserFolder();
    engine.setUserGlobals(new ShellGlobals());
    const std::wstring configPath = info.getUserFolder() + L"\\config.cfg";
    EngineInitParams& params = engine.getInitParams();
    if (!engine.loadConfig(configPath)) {
        int width = 0, height = 0;
        platform::windowBackend().desktopSize(width, height);
        params.display.width = width;
        params.display.height = height;
        params.display.refreshRate = 60;
        params.display.windowed = true;
        params.display.useLargerRes = false;
        params.display.useIncludeResList = true;
        params.display.includeRes.insert(params.display.includeRes.end(),
                                         {{1024, 768}, {1280, 720}, {1680, 1050}, {1920, 1080}});
        params.display.searchFormats = {L"D3DFMT_X8R8G8B8", L"D3DFMT_A8R8G8B8"};
        params.textures.suspendOnLoad = true;
        params.textures.overrideAutoSuspend = true;
    }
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

    File icon(L"icon");
    std::vector<unsigned char> iconBytes;
    if (icon.open(L"data\\appicon.png", nullptr) && icon.readBytes(iconBytes))
        engine.getWindow().setIconImage(std::move(iconBytes));
    else
        showErrorBox(L"data\\appicon.png fehlt");
    D3DInterface::instance().createWindow(params.display);

    if (const char* steps = std::getenv("VELKOR_SHELL_INTRO_STEPS")) {
        const int count = std::atoi(steps);
        IntroVideo::setPlayerFactory([count] { return std::make_unique<FakeIntroPlayer>(count); });
    }
    int result = -1;
    IntroVideo intro(L"intro.wmv");
    const bool aborted = intro.play().first;
    if (!aborted && engine.init()) {
        logInfo(L"Device started");
        DirectInputInterface::instance().centerMouse();
        LoopAnnouncer announcer;
        engine.onUpdate.connect(&announcer, &LoopAnnouncer::onUpdate);
        std::unique_ptr<ConsoleScript> script;
        if (const char* line = std::getenv("VELKOR_SHELL_CONSOLE")) {
            script = std::make_unique<ConsoleScript>(utf8ToWide(line));
            engine.onUpdate.connect(script.get(), &ConsoleScript::onUpdate);
        }
        result = engine.run();
    }
    if (!engine.saveConfig(configPath)) showErrorBox(L"config.cfg konnte nicht gespeichert werden");
    // Data checks require that nothing the shell looked up was missing.
    for (const auto& [name, count] : missingNames())
        logError(L"Missing " + name + L" (" + std::to_wstring(count) + L" lookups)");
    logInfo(L"Exit " + std::to_wstring(result));
    return result;
}
