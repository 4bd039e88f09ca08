#include "IntroVideo.h"

#include "Engine.h"
#include "Logger.h"
#include "TextCodec.h"
#include "VideoDecoder.h"
#include "VelkorClock.h"
#include "WindowSystem.h"

#include <filesystem>

namespace Velkor {

namespace {

class VideoFileIntroPlayer : public IntroPlayer {
public:
    ~VideoFileIntroPlayer() override {
        if (!window_) return;
        platform::windowBackend().endFrames(window_);
        logInfo(L"Intro frames shown: " + std::to_wstring(framesShown_));
    }
    bool open(const std::wstring& fileName, int, int) override {
        std::string path = wideToUtf8(fileName);
        for (char& c : path)
            if (c == '\\') c = '/';
        // Without the file the decoding libraries are not even loaded: that
        // alone costs a third of a second of the start.
        std::error_code error;
        const int failed = std::filesystem::is_regular_file(path, error) ? decoder_.open(path.c_str()) : -1;
        if (failed) {
            logInfo(L"Intro " + fileName + L" cannot be played (" + std::to_wstring(failed) + L")");
            return false;
        }
        window_ = VelkorEngine::instance().getWindow().getHandle();
        return true;
    }
    bool advance() override {
        const uint64_t now = platform::tickCount();
        if (!started_) {
            started_ = true;
            startTicks_ = now;
        }
        elapsed_ = double(now - startTicks_) / 1000.0;
        // Every frame that is due is shown in turn; the decoder keeps one frame ahead.
        for (;;) {
            if (!pending_) {
                if (!decoder_.nextFrame(pendingSeconds_)) return true;
                pending_ = true;
                // Times count from the first frame, whatever the container starts at.
                if (!haveOrigin_) {
                    haveOrigin_ = true;
                    origin_ = pendingSeconds_;
                }
                pendingSeconds_ -= origin_;
            }
            if (pendingSeconds_ > elapsed_) return false;
            const bool drawn = platform::windowBackend().drawFrame(window_, decoder_.planes()[0],
                                                                   decoder_.pitches()[0], decoder_.width(),
                                                                   decoder_.height());
            if (drawn) ++framesShown_;
            else if (!drawFailed_) {
                drawFailed_ = true; // decoding goes on so the intro keeps its length
                logInfo(L"Intro frames cannot be drawn into the window");
            }
            pending_ = false;
        }
    }
    unsigned waitMs() const override {
        if (!pending_) return 1;
        const double wait = (pendingSeconds_ - elapsed_) * 1000.0;
        return wait < 1.0 ? 1u : wait > 100.0 ? 100u : unsigned(wait);
    }

private:
    introvideo::VideoDecoder decoder_{introvideo::PixelLayout::Bgra32};
    HWND window_ = nullptr;
    bool started_ = false;
    bool pending_ = false;
    bool haveOrigin_ = false;
    bool drawFailed_ = false;
    int framesShown_ = 0;
    double origin_ = 0.0;
    uint64_t startTicks_ = 0;
    double elapsed_ = 0.0;
    double pendingSeconds_ = 0.0;
};

std::function<std::unique_ptr<IntroPlayer>()>& playerFactory() {
    static std::function<std::unique_ptr<IntroPlayer>()> factory;
    return factory;
}
} // namespace

std::unique_ptr<IntroPlayer> makeVideoFileIntroPlayer() { return std::make_unique<VideoFileIntroPlayer>(); }

void IntroVideo::setPlayerFactory(std::function<std::unique_ptr<IntroPlayer>()> factory) {
    playerFactory() = std::move(factory);
}

std::pair<bool, int> IntroVideo::play() {
    VelkorEngine& engine = VelkorEngine::instance();
    EngineWindow& window = engine.getWindow();
    std::unique_ptr<IntroPlayer> player = playerFactory() ? playerFactory()() : makeVideoFileIntroPlayer();
    if (!player || !player->open(fileName_, window.getWidth(), window.getHeight())) {
        logInfo(L"Intro " + fileName_ + L": no video");
        return {false, -1};
    }
    platform::WindowBackend& backend = platform::windowBackend();
    backend.showCursor(false);
    window.show();
    // Black from the moment it shows: the first frame is still being decoded, and a
    // video of another shape leaves bars the frames paint black too.
    backend.clearToBlack(window.getHandle());
    logInfo(L"Intro started");
    bool aborted = false;
    bool playing = true;
    while (playing) {
        if (player->advance()) playing = false;
        else platform::sleepMs(player->waitMs());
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
    // Whatever player drew, the device takes the window over from here.
    player.reset();
    backend.endFrames(window.getHandle());
    backend.showCursor(true);
    logInfo(aborted ? L"Intro closed" : L"Intro ended");
    return {aborted, 0};
}

} // namespace Velkor
