// velkor_shell: drives the Rommé engine's start-up with a small program of its
// own (hooks, demo texts, icon, intro) and runs the loop until the window is
// closed. Tests start it headless.
//
// Test switches (environment): VELKOR_SHELL_INTRO_STEPS=n plays a stand-in
// intro of n 100 ms steps; VELKOR_SHELL_CONSOLE="line" types that line into
// the in-game console once the loop runs; VELKOR_SHELL_MODES="800x600 1024x768"
// makes the display offer those modes (X8R8G8B8, 60 Hz; the last is the desktop).

#include "AppInfo.h"
#include "DisplayAdapter.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "Files.h"
#include "FontManager.h"
#include "GUIFontText.h"
#include "GUISystem.h"
#include "GraphicsSystem.h"
#include "GuiDemo.h"
#include "Slideshow.h"
#include "SoundManager.h"
#include "StandInDisplay.h"
#include "StartupConfig.h"
#include "IntroVideo.h"
#include "Logger.h"
#include "TextCodec.h"
#include "VelkorClock.h"
#include "WindowSystem.h"
#include "XMLFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Velkor;

namespace {

// The shell's hooks into the engine: its language is read from and written to the configuration,
// and its data is loaded once the engine is up. afterInit() uses the language, so the
// configuration has to be read before engine.init().
class ShellGlobals : public UserGlobals {
public:
    bool readParams(XMLNode& apiParams) override {
        // Without the attribute the default below stays, and that is no error.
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
        // Failures are collected instead of returned at once, so one run reports each missing
        // file.
        bool ok = true;
        for (const wchar_t* name : {L"data\\texte.lng", L"data\\texte_eng.lng"}) {
            // The same node serves for file after file and must be emptied, or the last file's
            // content would still be in it.
            file.clear();
            if (loadXMLNode(file, name, 0)) texts.loadLanguageFile(file);
            else {
                showErrorBox(std::wstring(L"Sprachdatei fehlt: ") + name);
                ok = false;
            }
        }
        // Chosen after both language files have been tried, so either language can be picked.
        texts.setLanguage(language);
        if (!VelkorEngine::instance().getD3DInterface().getTextureManager().loadTextureListFile(L"data\\Textures\\textures.tex")) ok = false;
        file.clear();
        if (loadXMLNode(file, L"data\\fonts.fnt", 0)) {
            FontManager& fonts = FontManager::instance();
            // A nameless node is a wrapper around the root element, so its first child is taken.
            fonts.loadFontFile(file.name.empty() && !file.children.empty() ? *file.children.front() : file);
            fonts.createAllFonts();
        } else {
            showErrorBox(L"Schriftliste fehlt: data\\fonts.fnt");
            ok = false;
        }
        file.clear();
        if (loadXMLNode(file, L"data\\sounds.snd", 0))
            SoundManager::instance().loadSounds(file.name.empty() && !file.children.empty() ? *file.children.front() : file);
        else
            showErrorBox(L"Geräuschliste fehlt: data\\sounds.snd"); // the demo runs on without sound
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
        // Works once, on the first update. The flag is set before the line is entered, so an
        // update caused by the command itself would not enter it again.
        if (done_) return;
        done_ = true;
        VelkorEngine& engine = VelkorEngine::instance();
        KeyState& keys = DirectInputInterface::instance().getKeyState();
        // The order matters: this key opens the console, the text goes into its input line, and
        // RETURN sends it. Each key is released again so that it does not count as held down.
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

void saveScreenshot(platform::RenderDevice& device, const char* path) {
    std::vector<uint8_t> pixels;
    // A failed read leaves no file and no message.
    if (!device.readPixels(pixels)) return;
    // The surface points into the vector without copying it, so it is freed before the vector
    // goes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), device.width(), device.height(), 32,
                                                              device.width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) IMG_SavePNG(surface, path);
    SDL_FreeSurface(surface);
}

// The deck on green felt: every face of the texture list, a few of them turned.
// The first presented frame is logged with the milliseconds since start.
struct FramePainter : sigslot::has_slots {
    // Not owned; null while no demo runs. main() clears it before the demo is deleted.
    shell::GuiDemo* gui = nullptr;
    // Set by main() to the tick at program start, so the logged time covers the whole start-up.
    uint64_t startTick = 0;
    bool first = true;
    void onRender() {
        D3DInterface& graphics = VelkorEngine::instance().getD3DInterface();
        platform::RenderDevice* device = graphics.getDevice();
        // Without a device there is no frame, and the next one still counts as the first.
        if (!device) return;
        device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER | platform::CLEAR_STENCIL, 0xFF1F4A2Cu, 1, 0);
        D3DXSprite& sprite = graphics.getSprite();
        sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        const unsigned scale = SDP_SCALE;
        int index = 0;
        for (Texture2D* texture : graphics.getTextureManager().textures2D()) {
            // rfind from position 0 tests for a prefix. Other textures are skipped without using
            // up an index, so the grid has no gaps.
            if (texture->getName().rfind(L"CARD_", 0) != 0) continue;
            // Fourteen cards a row, 70 apart, with rows 110 apart: index 17 is column 3 of row 1,
            // at (230, 130).
            const float x = 20.0f + static_cast<float>(index % 14) * 70.0f;
            const float y = 20.0f + static_cast<float>(index / 14) * 110.0f;
            // Indices 4, 13, 22 and so on are turned, about the card's middle because the pivot is
            // relative to its size.
            SpritePlacement place(FloatRect(x, y, x + 64, y + 96), index % 9 == 4 ? 15.0f : 0.0f,
                                  D3DXVECTOR2(0.5f, 0.5f), PIVOT_RELATIVE);
            sprite.DrawTexturePlaced(texture, nullptr, &place, &scale, &scale, nullptr);
            ++index;
        }
        // The batch of cards is closed before the GUI draws, so the GUI lies on top.
        sprite.End();
        if (gui) shell::drawGuiDemo(*gui);
        // Read before present(), since the back buffer need not keep its content afterwards. It
        // has to come before first is cleared below.
        if (const char* shot = std::getenv("VELKOR_SHELL_SCREENSHOT"); shot && first) saveScreenshot(*device, shot);
        device->present();
        if (first) {
            first = false;
            logInfo(L"First frame presented after " + std::to_wstring(platform::tickCount() - startTick) + L" ms");
        }
    }
};

// Logs one line on the first update, which shows that start-up got as far as the loop.
struct LoopAnnouncer : sigslot::has_slots {
    bool announced = false;
    void onUpdate() {
        if (announced) return;
        announced = true;
        logInfo(L"Loop running; title: " + VelkorEngine::instance().getWindow().getTitle());
    }
};

} // namespace

namespace {
void installModesFromEnvironment() {
    const char* text = std::getenv("VELKOR_SHELL_MODES");
    // Unset, the display adapter stays as it is.
    if (!text) return;
    TovTest::DisplaySizes sizes;
    unsigned width = 0, height = 0;
    int used = 0;
    // %n stores how many characters were read and is not counted in the result, so 2 means a full
    // pair. In "800x600 1024x768" the first pass uses 7 characters and the second 9 with the
    // blank; at the end sscanf no longer returns 2. A malformed entry ends the list but keeps the
    // sizes before it.
    while (std::sscanf(text, " %ux%u%n", &width, &height, &used) == 2) {
        sizes.emplace_back(width, height);
        text += used;
    }
    // A value without any readable size still replaces the adapter, by a fake one as it is built
    // by default.
    if (sizes.empty())
        platform::setDisplayAdapter(std::make_unique<platform::FakeDisplayAdapter>());
    else  // the desktop has the last size
        TovTest::useStandInAdapter(sizes, sizes.back().first, sizes.back().second);
}
} // namespace

int main(int argc, char** argv) {
    // Taken before anything else, so the time to the first frame includes the whole start-up.
    const uint64_t startTick = platform::tickCount();
    // Put in place before the configuration and the window, which deal with display settings.
    installModesFromEnvironment();
    Logger& logger = Logger::instance();
    logger.setThreshold(25, 7);
    AppInfo::instance().setIdentity(utf8ToWide(VELKOR_SHELL_PRODUCT), utf8ToWide(VELKOR_SHELL_SAVE_FOLDER),
                                    VELKOR_SHELL_VERSION_MAJOR, VELKOR_SHELL_VERSION_MINOR, 0, 0);
    GOBFile* archive = new GOBFile(L"BASEGOB", L"velkor_shell.gob", 0);
    // The archive is added before the search order is rebuilt, so that the order includes it.
    GOBRegistry::instance().addArchive(archive);
    GOBRegistry::instance().rebuildDefaultOrder(1);

    installFontSystem();
    installGuiSystem();
    installGuiFontText();
    VelkorEngine& engine = VelkorEngine::instance();
    std::string commandLine;
    // The program's own name is left out and the rest is joined by single blanks: "a" and "b"
    // become "a b".
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    engine.parseCommandLine(commandLine.c_str());

    AppInfo& info = AppInfo::instance();
    info.setFolderMode(AppInfo::DataHome);
    // The log goes to the user folder, as the program's does.
    if (info.createUserFolder()) logger.setFolder(info.getUserFolder());
    // Set before the configuration is loaded, so that its LANG value can reach readParams().
    engine.setUserGlobals(new ShellGlobals());
    const std::wstring configPath = info.getUserFolder() + L"\\config.cfg";
    loadStartupConfig(engine, configPath);
    // A reference into the engine, so changes made to it further down are what saveConfig()
    // writes.
    EngineInitParams& params = engine.getInitParams();

    File icon(L"icon");
    std::vector<unsigned char> iconBytes;
    // The bytes are read only if the file opened. A missing icon is reported and start-up goes on.
    if (icon.open(L"data\\appicon.png", nullptr) && icon.readBytes(iconBytes))
        engine.getWindow().setIconImage(std::move(iconBytes));
    else
        showErrorBox(L"data\\appicon.png fehlt");
    // Needs the display settings that the configuration has just supplied.
    D3DInterface::instance().createWindow(params.display);

    if (const char* steps = std::getenv("VELKOR_SHELL_INTRO_STEPS")) {
        const int count = std::atoi(steps);
        // The count is captured by value, because the factory is called later, after this block
        // has ended.
        IntroVideo::setPlayerFactory([count] { return std::make_unique<FakeIntroPlayer>(count); });
    }
    // Stays the exit code when the intro is aborted or the engine does not start.
    int result = -1;
    IntroVideo intro(L"intro.wmv");
    const bool aborted = intro.play().first;
    // After an aborted intro the engine is not initialised at all.
    const bool started = !aborted && engine.init();
    if (started) {
        logInfo(L"Device started");
        DisplayDevice& display = engine.getD3DInterface().getDisplay();
        logInfo(L"Display mode " + formatDisplayMode(display.currentMode(), L", ") +
                (display.isWindowed() ? L" windowed" : L" full screen"));
        DirectInputInterface::instance().centerMouse();
        LoopAnnouncer announcer;
        engine.onUpdate.connect(&announcer, &LoopAnnouncer::onUpdate);
        // Declared outside the if, so the script is still alive when the loop runs its first
        // update.
        std::unique_ptr<ConsoleScript> script;
        if (const char* line = std::getenv("VELKOR_SHELL_CONSOLE")) {
            script = std::make_unique<ConsoleScript>(utf8ToWide(line));
            engine.onUpdate.connect(script.get(), &ConsoleScript::onUpdate);
        }
        // VELKOR_SHELL_SLIDESHOW=ms shows the branding images that long each, fades a tenth of it.
        bool closed = false;
        if (const char* slide = std::getenv("VELKOR_SHELL_SLIDESHOW")) {
            const unsigned ms = static_cast<unsigned>(std::atoi(slide));
            // With 2000 the image time is 2000 ms and each fade 200 ms. A false result means that
            // the window was closed.
            closed = !playSlideshow(L"branding\\", ms, ms / 10, ms / 10);
            logInfo(closed ? L"Slideshow: window closed" : L"Slideshow done");
        }
        FramePainter painter;
        painter.startTick = startTick;
        // Connected after the slideshow, so the first frame logged is the table's, and its time
        // includes the slideshow.
        engine.onRender.connect(&painter, &FramePainter::onRender);
        // Comes after engine.init(), since the demo takes its sprite and textures from the running
        // graphics. The result may be null, and painting and stopping both allow for that.
        shell::GuiDemoPtr guiDemo = shell::startGuiDemo();
        painter.gui = guiDemo.get();
        result = engine.run(); // a window closed during the slideshow left its quit for the loop
        // Cut before the demo is deleted, so that a late render signal finds null instead of a
        // dead object.
        painter.gui = nullptr;
        shell::stopGuiDemo(guiDemo);
        // The fonts' glyph textures go while the device they live on still exists.
        FontManager::instance().clear();
        (void)closed;
        logInfo(L"Display mode at exit " + formatDisplayMode(display.currentMode(), L", "));
    } else if (!aborted) {
        // Settings the device could not start with are not kept.
        setStartupDisplayDefaults(params.display);
        // Part of the same fallback: a failed start also turns both of these on for the
        // configuration saved below.
        params.display.autoDegrade = params.display.autoDegradeApply = true;
    }
    // Reached on each path, also after an aborted intro or a failed start.
    if (!engine.saveConfig(configPath)) showErrorBox(L"config.cfg konnte nicht gespeichert werden");
    // Data checks require that nothing the shell looked up was missing.
    for (const auto& [name, count] : missingNames())
        logError(L"Missing " + name + L" (" + std::to_wstring(count) + L" lookups)");
    logInfo(L"Exit " + std::to_wstring(result));
    return result;
}
