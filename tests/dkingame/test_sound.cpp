// What the user hears at the table (dummy audio driver): the seats' speech with its
// throttle, chained keywords, voice switch, language and volume; the music moving
// between the menu track and the table's tracks.

#include "IngameFixture.h"

#include "core/TovLocalization.h"
#include "model/Partie.h"
#include "model/Player.h"
#include "sound/TovMusicPlayer.h"
#include "sound/TovSoundManager.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <vector>

using dkingame::IngameApp;

namespace {

std::vector<std::string> playing(IngameApp& a) {
    std::vector<std::string> names;
    for (const auto& s : a.app->getSoundManager()->playing())
        if (s.sound && s.sound->name.rfind("SOUND_BUTTONCLICK", 0) != 0)
            names.push_back(s.sound->name);
    return names;
}

int channelOf(IngameApp& a, const std::string& name) {
    for (const auto& s : a.app->getSoundManager()->playing())
        if (s.sound && s.sound->name == name)
            return s.channel;
    return -1;
}

// A match on the table with every sound stopped and the speech clock free.
void amTisch(IngameApp& a) {
    a.profil()->soundOptionen.useVertonung = true;
    a.app->registerVoiceOver();
    a.app->startIngame(nullptr, true);
    a.settle(3);
    a.app->paused = true; // the deal stands still; only the seats speak
    a.app->getSoundManager()->stopAllSounds();
    model::Player::resetSpeechThrottle();
}

} // namespace

TEST(IngameSound, SpeechThrottleChainVoiceSwitchLanguageAndVolume) {
    IngameApp a(768, 1024);
    amTisch(a);
    model::Player* anna = a.app->partie->getPlayer(1);
    model::Player* bert = a.app->partie->getPlayer(2);
    const std::string re = anna->fullSoundName("SOUND_RE");

    // One word of one seat; another seat within 0.4 s stays silent (one throttle for all).
    a.profil()->soundOptionen.soundVolume = 40;
    a.harness->frame(16); // the effect volume reaches the sound manager
    a.app->getSoundManager()->stopAllSounds();
    model::Player::resetSpeechThrottle();
    anna->say("RE", true, 1.0);
    ASSERT_EQ(playing(a), std::vector<std::string>{re});
    const int channel = channelOf(a, re);
    ASSERT_GE(channel, 0);
    // The seat speaks at the effect volume, which the sound manager applies as well.
    EXPECT_DOUBLE_EQ(a.app->getSoundManager()->masterVolume, 0.4);
    EXPECT_NEAR(Mix_Volume(channel, -1), 0.4 * 0.4 * MIX_MAX_VOLUME, 1.5);
    a.clock.advance(300);
    bert->say("KONTRA", true, 1.0);
    EXPECT_EQ(playing(a).size(), 1u);
    a.clock.advance(150);
    bert->say("KONTRA", true, 1.0);
    const std::vector<std::string> now = playing(a);
    EXPECT_NE(std::find(now.begin(), now.end(), bert->fullSoundName("SOUND_KONTRA")), now.end())
        << "0.45 s later the next word is spoken";

    // Chained keywords: one after the other, each when the one before has finished.
    a.app->getSoundManager()->stopAllSounds();
    a.harness->frame(16);
    anna->sayComposite(" ", false, "ZWEITES;Karo;Ass", 1.0);
    ASSERT_EQ(playing(a), std::vector<std::string>{anna->fullSoundName("SOUND_ZWEITES")});
    for (const char* next : {"SOUND_Karo", "SOUND_Ass"}) {
        a.app->getSoundManager()->stopSound(playing(a).front());
        a.harness->frame(16); // the main loop hands the finished channel on
        EXPECT_EQ(playing(a), std::vector<std::string>{anna->fullSoundName(next)});
    }

    // English voices in English; nothing at all with the voices switched off.
    a.app->getSoundManager()->stopAllSounds();
    a.harness->frame(16);
    a.app->getLocalization()->setLanguage(1);
    a.clock.advance(500);
    anna->say("RE", true, 1.0);
    EXPECT_EQ(playing(a), std::vector<std::string>{re + "_ENG"});
    a.app->getSoundManager()->stopAllSounds();
    a.profil()->soundOptionen.useVertonung = false;
    a.clock.advance(500);
    anna->say("RE", true, 1.0);
    anna->sayComposite(" ", false, "ZWEITES;Karo;Ass", 1.0);
    EXPECT_TRUE(playing(a).empty());
}

TEST(IngameSound, MusicFadesBetweenMenuAndTableTracks) {
    IngameApp a(768, 1024);
    TovEngine::TovMusicPlayer& music = TovEngine::TovMusicPlayer::instance();
    if (music.disabled)
        GTEST_SKIP() << "no audio device";
    a.profil()->soundOptionen.musikVolume = 50;
    a.settle(200);
    EXPECT_EQ(music.trackPath(), "musik/menumusik.mp3");
    EXPECT_FALSE(music.isStopped());
    EXPECT_EQ(music.volume(), 50) << "faded in to the music volume";

    // Entering the match: the menu track fades out, a table track follows.
    a.app->startIngame(nullptr, true);
    a.app->paused = true;
    a.settle(40);
    EXPECT_LT(music.volume(), 50) << "fading out";
    EXPECT_EQ(music.trackPath(), "musik/menumusik.mp3");
    a.settle(200);
    EXPECT_EQ(music.trackPath().rfind("musik/hintergrundkulisse", 0), 0u) << music.trackPath();
    EXPECT_FALSE(music.isStopped());

    // Options over the table: back to the menu track.
    ASSERT_TRUE(a.click("BUTTON_INGAME_MENUBAR_MENU"));
    ASSERT_TRUE(a.click("BUTTON_INGAME_PAUSE_BUTTON5"));
    a.settle(250);
    EXPECT_EQ(music.trackPath(), "musik/menumusik.mp3");

    // Volume 0 stops the music; raising it starts it again.
    a.app->editedProfil ? a.app->editedProfil->soundOptionen.musikVolume = 0
                        : a.profil()->soundOptionen.musikVolume = 0;
    a.settle(2);
    EXPECT_TRUE(music.isStopped());
    a.app->editedProfil ? a.app->editedProfil->soundOptionen.musikVolume = 30
                        : a.profil()->soundOptionen.musikVolume = 30;
    a.settle(2);
    EXPECT_FALSE(music.isStopped());
}
