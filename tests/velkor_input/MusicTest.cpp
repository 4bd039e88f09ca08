// Music by name with fades, on fake streams.
#include "SoundFixture.h"

#include <sys/stat.h>

using namespace Velkor;
using namespace VelkorInputTest;

namespace {

class MusicTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        mkdir("Musik", 0755);
        // The files only have to exist, since the streams are fakes. fehlt.ogg is left out on
        // purpose, for the entry whose file cannot be opened.
        for (const char* name : {"Musik/menu.ogg", "Musik/spiel1.ogg", "Musik/spiel2.ogg", "Musik/ende.ogg"})
            writeFile(name, "OggS");
        ASSERT_TRUE(SoundManager::instance().init(&config));
        // Names in the list use the other separator and letter case: found all the same.
        MusicManager::instance().loadMusicList(list(LR"(<S>
<MUSIC NAME="MENU" FILENAME="musik\MENU.ogg"/>
<MUSIC NAME="SPIEL" FILENAME="Musik/spiel1.ogg"/>
<MUSIC NAME="SPIEL" FILENAME="Musik/spiel2.ogg"/>
<MUSIC NAME="ENDE" FILENAME="Musik/ende.ogg"/>
<MUSIC NAME="FEHLT" FILENAME="Musik/fehlt.ogg"/>
<MUSIC NAME="OHNE"/>
</S>)"));
        // The choice is read from pick at the time of each call, so a test can set it just before
        // playTrack. The function holds this, and SoundFixture::TearDown replaces it before the
        // fixture goes away.
        MusicManager::instance().random = [this] { return pick; };
    }
    MusicManager& music() { return MusicManager::instance(); }
    platform::FakeMusic* stream(const std::wstring& file) {
        for (platform::FakeMusic* candidate : audio->streams)
            if (candidate->opened.find(std::string(file.begin(), file.end())) != std::string::npos) return candidate;
        // The search is case-sensitive. The list writes MENU.ogg, so finding "menu.ogg" shows that
        // the stream was not opened under the list's spelling.
        return nullptr;
    }
    // Steps the manager by dt until it reaches the state, at most limit steps.
    int stepUntil(int state, double dt, int limit = 100) {
        // Updates at least once, even if the state is already reached. Returns the number of steps
        // taken, or -1 when the limit runs out.
        for (int step = 1; step <= limit; ++step) {
            music().update(dt);
            if (music().state() == state) return step;
        }
        return -1;
    }
    unsigned pick = 0;
};

TEST_F(MusicTest, AChangeFadesOutForASecondAndTheNewTrackInForAnother) {
    music().playTrack(L"MENU", false);
    platform::FakeMusic* menu = stream(L"menu.ogg");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(music().state(), MusicManager::FadingIn);
    EXPECT_TRUE(menu->playing);
    // A fade begins at -10000, which is silence; 0 is full volume.
    EXPECT_EQ(menu->volume, -10000);
    music().update(0.5);
    EXPECT_EQ(menu->volume, volumeToCentibels(0.5));
    // Half a second of the fade is left, 4 * 0.125. Steps of this size add up exactly in binary,
    // so the counts here are not at the mercy of rounding.
    EXPECT_EQ(stepUntil(MusicManager::Playing, 0.125), 4);
    EXPECT_EQ(menu->volume, 0);
    music().playTrack(L"MENU", false); // the same name: nothing
    EXPECT_EQ(music().state(), MusicManager::Playing);

    // SPIEL has two files, and 1 picks the second, spiel2.ogg.
    pick = 1;
    music().playTrack(L"SPIEL", false);
    EXPECT_EQ(music().state(), MusicManager::FadingOut);
    // a second down to 0, and the step that goes below it
    EXPECT_EQ(stepUntil(MusicManager::FadingIn, 0.125), 9);
    EXPECT_FALSE(menu->playing);
    platform::FakeMusic* game = stream(L"spiel2.ogg"); // the random pick
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->playing);
    EXPECT_EQ(music().currentName(), L"SPIEL");
    // Fading in ends on reaching full level, so eight steps do, where fading out needed a ninth to
    // pass below 0.
    EXPECT_EQ(stepUntil(MusicManager::Playing, 0.125), 8);
}

TEST_F(MusicTest, ALaterRequestDuringAFadeOutReplacesTheQueuedOne) {
    music().playTrack(L"MENU", false);
    stepUntil(MusicManager::Playing, 0.25);
    music().playTrack(L"SPIEL", false);
    music().update(0.3);
    music().playTrack(L"ENDE", false);
    EXPECT_EQ(music().queuedName(), L"ENDE");
    stepUntil(MusicManager::FadingIn, 0.25);
    EXPECT_EQ(music().currentName(), L"ENDE");
    EXPECT_TRUE(stream(L"ende.ogg")->playing);
    EXPECT_FALSE(stream(L"spiel1.ogg")->playing);
    // With pick at 0 this is the file SPIEL would have started. It has a stream but was never
    // played, so the replaced request left no trace.
    EXPECT_EQ(stream(L"spiel1.ogg")->plays, 0);
}

TEST_F(MusicTest, InactiveWindowPausesAndActiveResumesWherePlayed) {
    music().playTrack(L"MENU", false);
    stepUntil(MusicManager::Playing, 0.5);
    platform::FakeMusic* menu = stream(L"menu.ogg");
    const int rewinds = menu->rewinds;
    music().setAppActive(false);
    music().update(0.5);
    EXPECT_FALSE(menu->playing);
    EXPECT_EQ(music().state(), MusicManager::Playing); // kept
    // The manager's state and the player's are separate: the manager stays in Playing, which is
    // how it knows to resume once the window is active again.
    EXPECT_EQ(music().currentPlayer()->state, MusicPlayer::Paused);
    music().setAppActive(true);
    music().update(0.5);
    EXPECT_TRUE(menu->playing);
    EXPECT_EQ(menu->rewinds, rewinds); // resumed, not restarted
}

TEST_F(MusicTest, AOneFileNameStartsAgainWithAFadeInWhenItEnds) {
    music().playTrack(L"ENDE", false);
    stepUntil(MusicManager::Playing, 0.5);
    platform::FakeMusic* end = stream(L"ende.ogg");
    const int plays = end->plays, rewinds = end->rewinds;
    end->ended = true;
    music().update(0.1);
    EXPECT_EQ(music().state(), MusicManager::FadingIn);
    // The step that restarts the track does not advance the fade: after update(0.1) the level is
    // still 0.
    EXPECT_EQ(music().fadeLevel(), 0.0);
    EXPECT_EQ(end->plays, plays + 1);
    EXPECT_GT(end->rewinds, rewinds);
}

TEST_F(MusicTest, PauseThenTheSameNameStartsAfreshWithAFadeIn) {
    music().playTrack(L"MENU", false);
    stepUntil(MusicManager::Playing, 0.5);
    platform::FakeMusic* menu = stream(L"menu.ogg");
    const int rewinds = menu->rewinds;
    music().pause();
    EXPECT_EQ(music().state(), MusicManager::Paused);
    EXPECT_FALSE(menu->playing);
    // A pause asked for by the program outlasts updates, even with the window active.
    music().update(0.5);
    EXPECT_FALSE(menu->playing);
    // The same name is ignored only while it is playing. From Paused it rewinds and fades in from
    // the start.
    music().playTrack(L"MENU", false);
    EXPECT_EQ(music().state(), MusicManager::FadingIn);
    EXPECT_TRUE(menu->playing);
    EXPECT_GT(menu->rewinds, rewinds);
    music().playTrack(L"MENU", true); // restart: fades out, then the name again
    EXPECT_EQ(music().state(), MusicManager::FadingOut);
}

TEST_F(MusicTest, UnplayableAndUnknownNamesLeaveTheMusicStopped) {
    // A missing file still gets a player, left in the Closed state, whereas an entry without a
    // file gets none.
    EXPECT_EQ(music().playerFor(L"Musik/fehlt.ogg")->state, MusicPlayer::Closed);
    EXPECT_EQ(music().playerFor(L"OHNE"), nullptr);
    music().playTrack(L"FEHLT", false);
    EXPECT_EQ(music().state(), MusicManager::Stopped);
    music().playTrack(L"NIRGENDS", false);
    EXPECT_EQ(music().state(), MusicManager::Stopped);
    music().playTrack(L"MENU", false);
    stepUntil(MusicManager::Playing, 0.5);
    music().playTrack(L"NIRGENDS", false); // fades out, then nothing starts
    // Four steps of 0.25 bring the level to 0 and the fifth goes below it, which ends the fade.
    EXPECT_EQ(stepUntil(MusicManager::Stopped, 0.25), 5);
    music().update(0.25);
    EXPECT_EQ(music().state(), MusicManager::Stopped);
}

TEST_F(MusicTest, MusicVolumeIsClampedAndAppliedAtOnce) {
    music().playTrack(L"MENU", false);
    stepUntil(MusicManager::Playing, 0.5);
    platform::FakeMusic* menu = stream(L"menu.ogg");
    music().setMusicVolume(0.5);
    EXPECT_EQ(menu->volume, -998);
    music().setMusicVolume(3.0);
    // The clamped value is what reaches the configuration: 3.0 is stored as 1.0. Likewise -2.0
    // counts as 0 and gives silence.
    EXPECT_EQ(config.musicVolume, 1.0);
    EXPECT_EQ(menu->volume, 0);
    music().setMusicVolume(-2.0);
    EXPECT_EQ(menu->volume, -10000);
    // A player that never opened a file refuses each call with a code of its own instead of
    // failing.
    MusicPlayer closed;
    EXPECT_EQ(closed.play(), MusicPlayer::kNotStoppedOrPaused);
    EXPECT_EQ(closed.rewind(), MusicPlayer::kClosed);
    EXPECT_EQ(closed.setVolume(0), MusicPlayer::kNoVolume);
    EXPECT_EQ(closed.stop(), MusicPlayer::kNotPlayingOrPaused);
    EXPECT_EQ(closed.pause(), MusicPlayer::kNotPlayingOrStopped);
}

} // namespace
