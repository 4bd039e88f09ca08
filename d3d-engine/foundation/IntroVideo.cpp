#include "IntroVideo.h"

#include "Engine.h"
#include "Logger.h"
#include "VelkorClock.h"
#include "WindowSystem.h"

namespace Velkor {

namespace {
std::function<std::unique_ptr<IntroPlayer>()>& playerFactory() {
    static std::function<std::unique_ptr<IntroPlayer>()> factory;
    return factory;
}
} // namespace

void IntroVideo::setPlayerFactory(std::function<std::unique_ptr<IntroPlayer>()> factory) {
    playerFactory() = std::move(factory);
}

std::pair<bool, int> IntroVideo::play() {
    VelkorEngine& engine = VelkorEngine::instance();
    EngineWindow& window = engine.getWindow();
    std::unique_ptr<IntroPlayer> player = playerFactory() ? playerFactory()() : nullptr;
    if (!player || !player->open(fileName_, window.getWidth(), window.getHeight())) {
        logInfo(L"Intro " + fileName_ + L": no video");
        return {false, -1};
    }
    platform::WindowBackend& backend = platform::windowBackend();
    backend.showCursor(false);
    window.show();
    logInfo(L"Intro started");
    bool aborted = false;
    bool playing = true;
    while (playing) {
        if (player->advance()) playing = false;
        else platform::sleepMs(100);
        MSG message;
        while (platform::takeMessage(message)) {
            const bool closing = (message.message == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_CLOSE) ||
                                 message.message == WM_QUIT;
            if (closing && !aborted) {
                engine.requestExit(0);
                aborted = true;
                playing = false;
            }
            if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) playing = false;
            platform::dispatchMessage(message);
        }
    }
    backend.showCursor(true);
    logInfo(aborted ? L"Intro closed" : L"Intro ended");
    return {aborted, 0};
}

} // namespace Velkor
