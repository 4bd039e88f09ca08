#pragma once
// The intro video, played in the engine window before the device exists.
// Escape ends it; closing the window ends it too and asks the engine to exit,
// so the start-up ends with -1. A missing or unplayable file shows nothing.

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Velkor {

// Decodes and shows one video in the engine window.
class IntroPlayer {
public:
    virtual ~IntroPlayer() = default;
    // False when the file cannot be played (no video then).
    virtual bool open(const std::wstring& fileName, int width, int height) = 0;
    // Shows what is due; true once the video has ended.
    virtual bool advance() = 0;
    // How long to wait before the next advance.
    virtual unsigned waitMs() const { return 100; }
};

// The real player: decodes the file and draws its frames into the engine
// window in their time; used when no other factory is set.
std::unique_ptr<IntroPlayer> makeVideoFileIntroPlayer();

// Tests and headless runs: a "video" of a given number of 100 ms steps.
class FakeIntroPlayer : public IntroPlayer {
public:
    explicit FakeIntroPlayer(int steps) : stepsLeft_(steps) {}
    bool open(const std::wstring&, int, int) override { return stepsLeft_ >= 0; }
    bool advance() override { return --stepsLeft_ <= 0; }

private:
    int stepsLeft_;
};

class IntroVideo {
public:
    explicit IntroVideo(const std::wstring& fileName) : fileName_(fileName) {}
    // (aborted by closing the window, result code: 0 played or skipped by Escape, -1 no video)
    std::pair<bool, int> play();

    // Where players come from; an empty factory restores the real player.
    static void setPlayerFactory(std::function<std::unique_ptr<IntroPlayer>()> factory);

private:
    std::wstring fileName_;
};

} // namespace Velkor
