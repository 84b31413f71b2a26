// The sound manager over the engine's real voices: sounds lists, the random choice of a
// file, fades counted in real frames of the driver, delayed starts, stops and pauses.
#include "framework/tests/framework_fixture.h"

#include <map>
#include <memory>
#include <string>

#include "engine/base/zo_base_run.h"
#include "engine/classes/zo_base.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_sound.h"
#include "framework/wg_app.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "platform/sdk/sdk.h"

namespace
{

// Fixture that gives each test the shared manager over an engine started for it. Tests move time
// forward with frame(), so delays and fades can be counted exactly in 25 ms steps.
class SoundManagerTest : public FrameworkTest
{
protected:
    WGSoundManager *manager = nullptr;

    // The base set-up has to come first, since the sound engine is started on top of it. The 25
    // passed to startFrames is the frame length in milliseconds on which the frame counts in the
    // tests rest.
    void SetUp() override
    {
        FrameworkTest::SetUp();
        zo_sound_init();
        startFrames(25);
        manager = WGSoundManager::getinstance();
    }
    // The manager is a singleton, so sounds left in it would reach the next test. They are freed
    // while the engine's voices still exist, and the base is torn down last.
    void TearDown() override
    {
        manager->FreeSounds();
        zo_sound_reset();
        FrameworkTest::TearDown();
    }

    // A sound file of `ms` milliseconds of silence at 8 kHz on the disc, at
    // "sounds_wii/<name>".
    void addSound(const std::string &name, int32_t ms = 2000)
    {
        // At 8000 samples a second one millisecond is 8 samples, so the default 2000 ms makes
        // 16000 samples.
        zo_tsound *s = zo_sound_create("t", 8000, 0, 8 * ms);
        zo_sound_save(s, "made.snd");
        zo_sound_free(s);
        zotest::bytes data = zotest::readFile(driver.platform().userFile("made.snd"));
        // A failed assertion here leaves this helper but not the test that called it, which would
        // go on without the file on the disc.
        ASSERT_FALSE(data.empty());
        driver.platform().addDiscFile("sounds_wii/" + name, data);
    }
    // One frame of the driver, then the manager's update, as the frame loop runs them.
    void frame()
    {
        flush();
        manager->Update();
    }
    // Tests use the result unchecked, so the name has to be one from the list they loaded.
    WGSoundData *sound(const char *name) { return manager->Find(name); }
};

// Entry 2 has an empty name on purpose, to show that it is skipped and that entry 3 moves down to
// index 2. Two names differ in the capital of their first letter, which the music test relies on.
const char k_list[] = "NumSounds,4\n"
                      "Name0,step\nVolume0,1.0\nFileCount0,3\n"
                      "Filename0_0,s0.snd\nFilename0_1,s1.snd\nFilename0_2,s2.snd\n"
                      "Name1,music_level\nVolume1,0.5\nFileCount1,1\nFilename1_0,m.snd\n"
                      "Name2,\nVolume2,1.0\nFileCount2,1\nFilename2_0,m.snd\n"
                      "Name3,Music_menu\nVolume3,1.0\nFileCount3,1\nFilename3_0,m.snd\n";

} // namespace

TEST_F(SoundManagerTest, ListGivesNamesVolumesAndFilesUnderTheSoundFolder)
{
    addDiscFile("sounds.txt", k_list);
    manager->LoadSoundsFromFile("sounds.txt");
    ASSERT_EQ(manager->GetSoundCount(), 3) << "the sound without a name is skipped";
    WGSoundData *step = manager->GetSound(0);
    EXPECT_STREQ(step->mName.getstrbuffer(), "step");
    ASSERT_EQ(step->mFiles.size(), 3u);
    EXPECT_STREQ(step->mFiles[2].getstrbuffer(), "sounds_wii/s2.snd");
    EXPECT_FLOAT_EQ(manager->GetSound(1)->mVolumeSetting, 0.5f);
    EXPECT_STREQ(manager->GetSound(2)->mName.getstrbuffer(), "Music_menu");
    // -1 means that the sound holds no voice. A volume of 255 is full and a pitch of 256 is normal
    // speed, which is why half speed shows up as 128 further down.
    EXPECT_EQ(step->mVoice, -1);
    EXPECT_EQ(step->mVolume, 255);
    EXPECT_EQ(step->mPitch, 256);

    // counts past the keys present load what is there; a missing list loads nothing
    WGSoundManager other;
    addDiscFile("big.txt", "NumSounds,1000000\nName0,a\nFileCount0,99999\nFilename0_0,x.snd\n");
    other.LoadSoundsFromFile("big.txt");
    ASSERT_EQ(other.GetSoundCount(), 1);
    // The list claims 99999 files but has a key for one. The bound leaves the exact size open and
    // checks that the claimed count is not what sizes the list.
    EXPECT_LE(other.GetSound(0)->mFiles.size(), 4u);
    EXPECT_STREQ(other.GetSound(0)->mFiles[0].getstrbuffer(), "sounds_wii/x.snd");
    other.LoadSoundsFromFile("nothere.txt");
    // The failed load leaves the sound read earlier in place instead of emptying the manager.
    EXPECT_EQ(other.GetSoundCount(), 1);
    EXPECT_NE(zotest::consoleText().find("File 'nothere.txt' not found."), std::string::npos);
    other.FreeSounds();
    EXPECT_EQ(other.GetSoundCount(), 0);
}

TEST_F(SoundManagerTest, EachOfThreeFilesPlaysAboutAThirdOfTheTime)
{
    for (const char *f : {"s0.snd", "s1.snd", "s2.snd"})
        addSound(f, 20);
    addDiscFile("sounds.txt", k_list);
    manager->LoadSoundsFromFile("sounds.txt");
    // A fixed seed makes the picks the same on each run, so the tolerance below cannot fail by
    // chance from one run to the next.
    zo_sys_initrandom(1234);
    std::map<std::string, int> plays;
    for (int i = 0; i < 3000; i++) {
        manager->PlaySound("step", 0, 0, 1.0f, 0, nullptr, 0.0f);
        ASSERT_NE(sound("step")->mVoice, -1);
        plays[sound("step")->mCurrentFile.getstrbuffer()]++;
    }
    ASSERT_EQ(plays.size(), 3u);
    // 3000 plays over three files give 1000 each on average, with a standard deviation of about
    // 26. A margin of 100 is nearly four of those, wide enough for an even choice and narrow
    // enough to catch a skewed one.
    for (const auto &p : plays)
        EXPECT_NEAR(p.second, 1000, 100) << p.first;
}

TEST_F(SoundManagerTest, MissingFilesAndUnknownNamesAreIgnored)
{
    addSound("m.snd");
    addDiscFile("sounds.txt", k_list); // s0..s2 are not on the disc
    manager->LoadSoundsFromFile("sounds.txt");
    manager->PlaySound("step", 0, 0, 1.0f, 0, nullptr, 0.0f);
    manager->PlaySound("nothing", 0, 0, 1.0f, 0, nullptr, 0.0f);
    // Whichever of the three files is picked is absent, so no voice is taken and the sound stays
    // as it was after loading.
    EXPECT_EQ(sound("step")->mVoice, -1);
    EXPECT_FALSE(manager->IsPlaying("step"));
    EXPECT_FALSE(manager->IsPlaying("nothing"));
    manager->PlaySound("music_level", 0, 0, 1.0f, 0, nullptr, 0.0f);
    EXPECT_TRUE(manager->IsPlaying("music_level"));
    // The volume asked for is multiplied by the one from the list: 255 * 1.0 * 0.5 is 127.5, cut
    // down to 127.
    EXPECT_EQ(sound("music_level")->mVolume, int(255 * 0.5f));
    // Engine states as these tests read them: 0 is stopped or released, 1 is playing and 2 is
    // paused.
    EXPECT_EQ(zo_sound_getstate(sound("music_level")->mVoice), 1);
}

TEST_F(SoundManagerTest, FadeOutFromTwoHundredOverOneSecond)
{
    addSound("m.snd");
    addDiscFile("sounds.txt", "NumSounds,1\nName0,loop\nVolume0,1.0\nFileCount0,1\n"
                              "Filename0_0,m.snd\n");
    manager->LoadSoundsFromFile("sounds.txt");
    manager->PlaySound("loop", 1, 0, 200.0f / 255.0f, 0, nullptr, 0.0f);
    WGSoundData *s = sound("loop");
    ASSERT_EQ(s->mVolume, 200);
    frame();
    ASSERT_FLOAT_EQ(zo_driver_getftimer(), 25.0f);
    // 1000 ms is 40 frames of 25 ms, so a fade from 200 loses 5 a frame. After 10 frames 50 are
    // gone and 150 remain.
    manager->FadeOutAndStop("loop", 1000.0f);
    for (int i = 0; i < 10; i++)
        frame();
    EXPECT_EQ(s->mVolume, 150) << "a quarter of the way after 250 ms";
    // The number is kept aside because mVoice goes back to -1 at the end of the fade, and the
    // engine is still to be asked about that voice.
    int32_t voice = s->mVoice;
    // With the 10 frames above this makes 39, or 975 ms. The single frame that follows is the
    // fortieth and ends the fade.
    for (int i = 0; i < 29; i++)
        frame();
    EXPECT_NE(s->mVoice, -1) << "still fading at 975 ms";
    frame();
    EXPECT_EQ(s->mVoice, -1);
    EXPECT_FALSE(s->mFadingOut);
    // The loop flag has to be cleared along with the voice, or a later update could take the sound
    // for a loop to be started again.
    EXPECT_EQ(s->mLoop, 0);
    EXPECT_EQ(zo_sound_getstate(voice), 0) << "the voice is released";
    for (int i = 0; i < 5; i++)
        frame();
    EXPECT_EQ(s->mVoice, -1) << "a stopped looped sound does not start again";
}

TEST_F(SoundManagerTest, FadeInClimbsTwoUnitsAFrameToItsTarget)
{
    addSound("m.snd");
    addDiscFile("sounds.txt", "NumSounds,1\nName0,wind\nVolume0,0.02\nFileCount0,1\n"
                              "Filename0_0,m.snd\n");
    manager->LoadSoundsFromFile("sounds.txt");
    manager->PlaySound("wind", 1, 0, 1.0f, 1, nullptr, 0.0f);
    WGSoundData *s = sound("wind");
    EXPECT_EQ(s->mVolume, 0);
    // 255 * 0.02 is 5.1, cut down to 5. An odd target makes steps of 2 overshoot, so the limit is
    // put to the test.
    EXPECT_EQ(s->mTargetVolume, 5);
    int seen[4];
    for (int &v : seen) {
        frame();
        v = s->mVolume;
    }
    EXPECT_EQ(seen[0], 2);
    EXPECT_EQ(seen[1], 4);
    // A third full step would give 6, so the volume is held at 5 instead.
    EXPECT_EQ(seen[2], 5) << "kept at the target";
    EXPECT_EQ(seen[3], 5);
}

TEST_F(SoundManagerTest, DelayedStartFollowsTheGameSpeedAndAStopWhilePending)
{
    addSound("m.snd", 100);
    addDiscFile("sounds.txt", "NumSounds,1\nName0,bell\nVolume0,1.0\nFileCount0,1\n"
                              "Filename0_0,m.snd\n");
    manager->LoadSoundsFromFile("sounds.txt");
    // The manager takes the game speed from this app. As a local it is destroyed at the end of the
    // test body, before TearDown runs.
    std::unique_ptr<WGApp> app(new WGApp(WGApp::WithoutStartUp()));
    app->ChangeSpeed(0.5f);
    manager->PlaySound("bell", 0, 1, 1.0f, 0, nullptr, 100.0f);
    WGSoundData *s = sound("bell");
    EXPECT_EQ(s->mVoice, -1);
    EXPECT_EQ(s->mPending, 1);
    // The third argument of PlaySound makes the pitch follow the game speed: 256 * 0.5 is 128,
    // already set while the start is pending.
    EXPECT_EQ(s->mPitch, 128);
    EXPECT_TRUE(manager->IsPlaying("bell")) << "a pending start counts as playing";
    // 100 ms of game time at half speed: eight 25 ms frames, the ninth starts it
    for (int i = 0; i < 8; i++)
        frame();
    // Each frame takes 25 * 0.5 = 12.5 ms off the delay, so eight frames use up exactly 100 ms.
    // The start comes on the update after that.
    EXPECT_EQ(s->mVoice, -1);
    frame();
    ASSERT_NE(s->mVoice, -1);
    EXPECT_EQ(s->mPending, 0);
    EXPECT_EQ(zo_sound_getpitch(s->mVoice), 128);

    // a stop asked while the start is pending stops the voice as soon as it starts
    manager->PlaySound("bell", 0, 0, 1.0f, 0, nullptr, 25.0f);
    manager->StopSound("bell");
    // There is no voice to stop yet, so the request is remembered, and IsPlaying reports false
    // from then on although the start is still pending.
    EXPECT_EQ(s->mStopRequested, 1);
    EXPECT_FALSE(manager->IsPlaying("bell"));
    int32_t started = -1;
    for (int i = 0; i < 4; i++) {
        frame();
        // The first frame with a voice is the third, i = 2. This also needs the delayed play to
        // have dropped the voice of the earlier one, or i = 0 would match.
        if (s->mVoice != -1 && started < 0) {
            started = i;
            EXPECT_EQ(zo_sound_getstate(s->mVoice), 0) << "stopped as it started";
            EXPECT_EQ(s->mStopRequested, 0);
        }
    }
    EXPECT_EQ(started, 2) << "25 ms at half speed: two frames, then the start";
    EXPECT_FALSE(manager->IsPlaying("bell"));
    // The stopped voice keeps its number for the frame in which it started. The fourth frame is
    // there to let the update see that it has ended.
    EXPECT_EQ(s->mVoice, -1) << "the ended voice is let go";
}

TEST_F(SoundManagerTest, StopAllMusicsMatchesLowerCaseOnly)
{
    addSound("m.snd");
    addDiscFile("sounds.txt", k_list);
    manager->LoadSoundsFromFile("sounds.txt");
    // Both sounds loop and use the same file, so nothing but the name can decide which one is
    // stopped.
    for (const char *name : {"music_level", "Music_menu"})
        manager->PlaySound(name, 1, 0, 1.0f, 0, nullptr, 0.0f);
    manager->StopAllMusics();
    EXPECT_FALSE(manager->IsPlaying("music_level"));
    EXPECT_TRUE(manager->IsPlaying("Music_menu"));
}

TEST_F(SoundManagerTest, PauseHoldsEveryVoiceUntilResumed)
{
    addSound("m.snd");
    addDiscFile("sounds.txt", k_list);
    manager->LoadSoundsFromFile("sounds.txt");
    manager->PlaySound("music_level", 1, 0, 1.0f, 0, nullptr, 0.0f);
    int32_t voice = sound("music_level")->mVoice;
    manager->PauseAllSounds();
    EXPECT_EQ(zo_sound_getstate(voice), 2);
    manager->ResumeAllSounds();
    EXPECT_EQ(zo_sound_getstate(voice), 1);
    zo_sound_pauseall(); // paused by someone else: not the manager's to resume
    manager->ResumeAllSounds();
    // The manager's own pause was already undone by the first resume, so this second call has
    // nothing to lift and the voice stays paused.
    EXPECT_EQ(zo_sound_getstate(voice), 2);
    zo_sound_resumeall();
}

// DistanceAttenuation is called without a manager object, so no fixture is needed. The three cases
// fit 300 / (300 + distance): 300 / 600 is 0.5 and 300 / 1200 is 0.25.
TEST(SoundManagerDistance, PositionedVolumeFallsWithTheCameraDistance)
{
    const struct {
        float distance, factor;
    } cases[] = {{0.0f, 1.0f}, {300.0f, 0.5f}, {900.0f, 0.25f}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(WGSoundManager::DistanceAttenuation(c.distance), c.factor) << c.distance;
}

TEST_F(SoundManagerTest, PositionedSoundFollowsTheRunningGamesCamera)
{
    addSound("m.snd");
    addDiscFile("sounds.txt", "NumSounds,1\nName0,bee\nVolume0,1.0\nFileCount0,1\n"
                              "Filename0_0,m.snd\n");
    manager->LoadSoundsFromFile("sounds.txt");
    const zo_vector3d at(300.0f, 0.0f, 0.0f);
    // no game running: no camera, the sound keeps its volume
    manager->PlaySound("bee", 1, 0, 200.0f / 255.0f, 0, &at, 0.0f);
    WGSoundData *s = sound("bee");
    EXPECT_EQ(s->mVolume, 200);
    frame();
    EXPECT_EQ(s->mVolume, 200);

    // Creating the game is enough for the manager to find its camera. The test deletes it by hand
    // at the end, so the checks from here on are EXPECTs, which do not leave the test early.
    WGMiniGame *game = new WGMiniGame;
    game->mBase = zo_base::newbase();
    zo_base_setcamerapos(game->GetBaseRecord(), 0.0f, 0.0f, 0.0f);
    // 300 away: half its volume, from the start and every frame
    manager->PlaySound("bee", 1, 0, 200.0f / 255.0f, 1, &at, 0.0f);
    EXPECT_EQ(s->mVolume, 0) << "a fade-in starts from 0";
    frame();
    // The distance volume is set at once: 200 * 300 / 600 is 100. A fade would have reached 2
    // after one frame.
    EXPECT_EQ(s->mVolume, 100) << "no fade for a positioned sound";
    // the camera comes 200 closer: 300 / 400 of it
    zo_base_setcamerapos(game->GetBaseRecord(), 200.0f, 0.0f, 0.0f);
    frame();
    // The camera is now 100 away, and 200 * 300 / 400 is 150.
    EXPECT_EQ(s->mVolume, 150);
    delete game;
}
