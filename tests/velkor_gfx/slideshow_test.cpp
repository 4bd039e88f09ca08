/*
 * Checks the slideshow from its parts up to whole runs. The fade and the colour curve are tested
 * alone, moved by given time steps and compared with expected brightness, segments and signals.
 * The runs then play folders of small generated images through playSlideshow, with a fake window
 * backend, a recording device and a fake clock in place of the real ones. Those replacements, the
 * archive registry and the working folder are shared by the whole process, so the fixture sets
 * them before each run and undoes them afterwards. Time moves on as the clock is read, so seconds
 * of show need no real waiting.
 */
#include "AppInfo.h"
#include "Files.h"
#include "RecordingDevice.h"
#include "Slideshow.h"
#include "Sprite.h"
#include "TestFiles.h"
#include "VelkorClock.h"
#include "WindowSystem.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace Velkor;

namespace {

// Draws an opaque grey 8x8 image, saves it through SDL_image and reads the file back, so the tests
// get truly encoded PNG or JPEG bytes that can go into a folder or an archive.
std::string imageBytes(bool jpeg) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFF808080u);
    const std::string path = TovTest::makeTempDir("slide_img") + (jpeg ? "/x.jpg" : "/x.png");
    if (jpeg)
        IMG_SaveJPG(s, path.c_str(), 90);
    else
        IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folders first, since an ofstream does not; an existing file is replaced.
void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(SlideFade, BrightnessOverTimeAndSkips) {
    SlideFade fade(5000, 500, 500);
    struct Step {
        float to;
        float brightness;
    } steps[] = {{0, 0}, {250, 0.5f}, {500, 1}, {2500, 1}, {4500, 1}, {4750, 0.5f}, {5000, 0}};
    for (const Step& s : steps) {
        // advance takes a step and not a point in time, hence the difference: from 500 to 2500 it
        // is 2000. At 4750, 250 of the 500 ms fade-out are left, which gives 0.5.
        fade.advance(s.to - fade.time());
        EXPECT_NEAR(fade.brightness(), s.brightness, 1e-4f) << s.to;
    }
    EXPECT_TRUE(fade.done());

    // A click 200 ms into the fade-in (0.4) continues 300 ms into the fade-out, at 0.4 again.
    fade.restart();
    fade.advance(200);
    EXPECT_NEAR(fade.brightness(), 0.4f, 1e-4f);
    fade.skip();
    fade.advance(0);
    // Brightness 0.4 is 200 of 500 ms, and the fade-out has 200 ms left at 5000 - 200 = 4800. The
    // advance by zero adds no time, so the change is the skip's alone.
    EXPECT_FLOAT_EQ(fade.time(), 4800);
    EXPECT_NEAR(fade.brightness(), 0.4f, 1e-4f);

    // A key in the hold starts the fade-out at once; one during the fade-out changes nothing.
    fade.restart();
    fade.advance(2000);
    fade.skip();
    fade.advance(0);
    // The fade-out begins at 5000 - 500 = 4500, where the image is still at full brightness, so
    // the tint is plain white.
    EXPECT_FLOAT_EQ(fade.time(), 4500);
    EXPECT_EQ(fade.tint(), 0xFFFFFFFFu);
    fade.advance(100);
    fade.skip();
    fade.advance(0);
    EXPECT_FLOAT_EQ(fade.time(), 4600);

    // Fades longer than the image's time: no hold, not a wrapped-around one.
    SlideFade tight(500, 400, 400);
    // The two fades need 800 ms of the 500 given, so a hold computed by subtraction would be -300.
    tight.advance(400);
    EXPECT_NEAR(tight.brightness(), 1, 1e-4f);
    tight.advance(400);
    EXPECT_TRUE(tight.done());
}

TEST(MultiInterpolationTest, SignalsAndSegments) {
    MultiInterpolation curve;
    // The has_slots base drops the connections when the counter is destroyed, which happens before
    // the curve, declared earlier, goes.
    struct Counter : sigslot::has_slots {
        int ends = 0, starts = 0;
        float overshoot = 0;
        void end(MultiInterpolation&) { ++ends; }
        void start(MultiInterpolation&) { ++starts; }
        void over(MultiInterpolation&, const float& by) { overshoot = by; }
    } counter;
    curve.onReachedEnd.connect(&counter, &Counter::end);
    curve.onReachedStart.connect(&counter, &Counter::start);
    curve.onOvershotEnd.connect(&counter, &Counter::over);
    curve.addWaypoint(D3DXCOLOR(0, 0, 0, 1), 5, true); // the first waypoint's duration is replaced on append
    curve.addWaypoint(D3DXCOLOR(1, 0, 0, 1), 10, true);
    curve.addWaypoint(D3DXCOLOR(1, 1, 0, 1), 0, false); // prepended, zero length: never chosen
    EXPECT_FLOAT_EQ(curve.total(), 10);
    float local = 0;
    // The prepended waypoint moved the others up by one, so the segment of length 10 has index 1.
    // Time 20 lies past the end and is held there, at local position 1.
    EXPECT_EQ(curve.findSegment(local, 0), 1);
    EXPECT_EQ(curve.findSegment(local, 20), 1);
    EXPECT_FLOAT_EQ(local, 1);
    EXPECT_EQ(curve.advance(4), 1);
    EXPECT_FLOAT_EQ(curve.colour().r, 0.4f);
    EXPECT_EQ(curve.advance(0), 0); // nothing moved
    // From 4 a step of 10 leads to 14, past the end at 10; the overshoot is reported as 10 - 14 =
    // -4.
    EXPECT_EQ(curve.advance(10), 3);
    EXPECT_EQ(counter.ends, 1);
    EXPECT_FLOAT_EQ(counter.overshoot, -4);
    EXPECT_EQ(curve.advance(-30), 3);
    EXPECT_EQ(counter.starts, 1);
}

namespace {

class SlideshowRun : public ::testing::Test {
protected:
    void SetUp() override {
        oldDir = std::filesystem::current_path().string();
        dir = TovTest::makeTempDir("slideshow");
        ASSERT_EQ(chdir(dir.c_str()), 0);
        AppInfo::instance().refreshWorkingFolder();
        GOBRegistry::instance().reset();
        auto windows = std::make_unique<platform::FakeWindowBackend>();
        backend = windows.get();
        platform::setWindowBackend(std::move(windows));
        // A message left over from another test, such as a quit or a click, would cut the next
        // show short.
        platform::clearMessages();
        platform::setRenderDevice(&device);
        sprite.OnCreateDevice();
        // Each read of the clock moves it on by 7 ms; the pass counts and time limits in the tests
        // rest on this.
        clock.advancePerRead = 7;
        clock.install();
    }
    // The device is unset before the fixture that owns it is destroyed, and the working folder is
    // left before it is deleted. The chdir check is an EXPECT so that the remaining cleanup still
    // runs if it fails.
    void TearDown() override {
        platform::FakeClock::uninstall();
        platform::setRenderDevice(nullptr);
        platform::clearMessages();
        platform::setWindowBackend(nullptr);
        GOBRegistry::instance().reset();
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        AppInfo::instance().refreshWorkingFolder();
        std::filesystem::remove_all(dir);
    }
    std::string oldDir, dir;
    platform::FakeWindowBackend* backend = nullptr;
    platform::RecordingDevice device;
    D3DXSprite sprite;
    platform::FakeClock clock;
};

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name comes
// back.
std::wstring leaf(const std::wstring& path) { return path.substr(path.find_last_of(L"/\\") + 1); }

} // namespace

TEST_F(SlideshowRun, OrderAndArchiveCopiesCountTwice) {
    writeFile("branding/a.png", imageBytes(false));
    writeFile("branding/B.jpg", imageBytes(true));
    writeFile("branding/notes.txt", "x");
    std::vector<std::wstring> names = slideshowImages(L"branding\\");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(leaf(names[0]), L"B.jpg"); // upper case sorts first
    EXPECT_EQ(leaf(names[1]), L"a.png");

    ASSERT_TRUE(TovTest::writeGobArchive("romme.gob", {{"branding\\a.png", imageBytes(false)}}));
    GOBRegistry::instance().addArchive(new GOBFile(L"BASEGOB", L"romme.gob", 0));
    GOBRegistry::instance().rebuildDefaultOrder(1);
    names = slideshowImages(L"branding\\");
    int copiesOfA = 0;
    for (const std::wstring& n : names) copiesOfA += leaf(n) == L"a.png";
    EXPECT_EQ(copiesOfA, 2);

    // Every listed image is shown in full: 3 x 1 s at about 7 ms a pass.
    EXPECT_TRUE(playSlideshow(L"branding\\", 1000, 100, 100, sprite, nullptr));
    // The three images are B.jpg and both copies of a.png. 3000 ms at 7 ms a pass is about 428
    // passes, so 300 leaves some room.
    EXPECT_GT(device.presents, 3 * 100);
    EXPECT_GE(clock.slept, 3u * 100u); // one millisecond's sleep a pass
}

TEST_F(SlideshowRun, ClosingTheWindowEndsTheShowAndTheProgram) {
    writeFile("branding/a.png", imageBytes(false));
    writeFile("branding/b.png", imageBytes(false));
    // The quit is already waiting when the show starts, so not a single frame may be presented.
    platform::postQuitMessage(0);
    EXPECT_FALSE(playSlideshow(L"branding\\", 5000, 500, 500, sprite, nullptr));
    EXPECT_EQ(device.presents, 0);
    MSG message;
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.message, WM_QUIT); // left for the main loop

    // An empty folder returns at once; a damaged image is skipped.
    platform::clearMessages();
    // True means that the program may go on, even though nothing was shown; false is for a closed
    // window.
    EXPECT_TRUE(playSlideshow(L"nothing\\", 5000, 500, 500, sprite, nullptr));
    writeFile("broken/a.png", "not an image at all");
    EXPECT_TRUE(playSlideshow(L"broken\\", 5000, 500, 500, sprite, nullptr));
    EXPECT_EQ(device.presents, 0);
}

TEST_F(SlideshowRun, AClickSkipsAhead) {
    writeFile("branding/a.png", imageBytes(false));
    platform::postMessage(nullptr, WM_LBUTTONDOWN, 0, 0); // at the very start: straight to the end
    const uint64_t start = clock.now;
    EXPECT_TRUE(playSlideshow(L"branding\\", 5000, 500, 500, sprite, nullptr));
    // 100 ms allow about 14 clock reads, far from the 5000 ms of a full showing.
    EXPECT_LT(clock.now - start, 100u); // black at the start mirrors to black at the end
    EXPECT_EQ(device.presents, 0);
}
