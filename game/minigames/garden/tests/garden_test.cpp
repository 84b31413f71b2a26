// The garden hub on its own: the world path of a garden file, the unlock values, the
// dog's draws, the listener, and the garden run headless through the harness from the
// built disc (summer and winter loads, the hint, the exit confirmation, the tutorial,
// the season change and an unlocked improvement).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "framework/wg_camera.h"
#include "framework/wg_font.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/core/tests/game_fixture.h"
#include "game/core/transparentobject.h"
#include "game/menu/dizozemenu.h"
#include "game/minigames/butterfly/butterfly.h"
#include "game/minigames/garden/contextmenu.h"
#include "game/minigames/garden/dayevents.h"
#include "game/minigames/garden/gardenentities.h"
#include "game/minigames/garden/minigamedizoze.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

// Gives null while the mode that runs is not the garden, so the frame callbacks test the result
// before using it. The garden is made after the first frames of a run and may be gone before the
// last one.
MiniGameDizoze *garden()
{
    return zotest::runningModeAs<MiniGameDizoze>();
}

// Callbacks change this profile on frame 0, before the garden is there, so the garden loads with
// the season, medals and flags they set. The result is used without a null check, so a profile has
// to be current by then.
Profile *current()
{
    return ProfileManager::getinstance()->GetCurrentProfile();
}

// Three markers of the summer and one of the winter, all there from the start.
const char kEvents[] = "NB_EVENTS(\"4\")\n"
                       "SEASON_0(\"0\")\nEVENT_ZONE_0(\"500,-10,-900\")\nMINIGAME_ID_0(\"3\")\n"
                       "SEASON_1(\"0\")\nEVENT_ZONE_1(\"-600,-10,-1100\")\nMINIGAME_ID_1(\"0\")\n"
                       "SEASON_2(\"0\")\nEVENT_ZONE_2(\"-700,-10,-300\")\nMINIGAME_ID_2(\"1\")\n"
                       "SEASON_3(\"1\")\nEVENT_ZONE_3(\"-300,-30,600\")\nMINIGAME_ID_3(\"4\")\n";

// Replaces the events file of the built disc with kEvents, so the markers do not depend on the
// disc's content: marker 0 is a summer one for mini-game 3 at x 500, z -900. A test that needs
// other markers or another first mode changes the returned options before it builds its GameRun.
zotest::GameOptions gardenOptions(int frames)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, -1, frames);
    o.discFiles["config/Events/DayAlphaEvents.cfg"] = kEvents;
    return o;
}

// A profile that has seen the intro: the garden starts walking.
void skipIntro()
{
    // Has to run before the garden starts. Tests that start the garden through childOptions call
    // it on frame 0; the test that goes through the menu calls it just before StartMinigame.
    current()->mIntroPending = 0;
}

// Measures on the ground plane only; the height is left out, so the y values in the tests' tables
// are not compared. From (3, y, 4) to x 0, z 0 the gap is 5 whatever y is.
float groundGap(const zo_vector3d &a, float x, float z)
{
    return std::hypot(a.x - x, a.z - z);
}

// A name the world does not have counts as not hidden. An expected true therefore also proves that
// the object exists, while an expected false does not.
bool hidden(const char *name)
{
    zo_tobj3d *o = MiniGameDizoze::FindWorldObject(name);
    return o && zo_obj3d_ishided(o);
}

// Gives -1 for a missing object, which differs from the two ids the tests look for: 2 on solid
// objects and 4 on the collision boxes of improvements not yet unlocked.
int collision(const char *name)
{
    zo_tobj3d *o = MiniGameDizoze::FindWorldObject(name);
    return o ? int(zo_obj3d_getcollisionid(o)) : -1;
}

// Presses a button of remote 1 for two frames from frame `at`.
struct Presses {
    // Callbacks may add entries while the run goes on. An entry has to lie ahead of the current
    // frame, because apply has often been called already for that frame.
    std::map<int32_t, uint32_t> at; // frame -> buttons
    // Call it once each frame, also on frames without an entry: those send no buttons, and that is
    // what releases the last press. An entry at 20 is held on frames 20 and 21 and is up on 22.
    // Entries that overlap are combined.
    void apply(int32_t frame) const
    {
        uint32_t held = 0;
        for (const auto &p : at)
            if (frame >= p.first && frame < p.first + 2)
                held |= p.second;
        // This sets the whole remote at once, so a later setRemote in the same frame replaces
        // these buttons instead of adding to them.
        zotest::GameRun::setRemote(0, 128.0f, 128.0f, held);
    }
};

} // namespace

// ---- pieces without a running game ----

class GardenPieces : public GameTest
{
};

// Everything from the first dot on is replaced by "_wii.wld", so "levels/a/b.c.wld" loses ".c.wld"
// and becomes "levels/a/b_wii.wld". A name without a dot just gets the ending. An empty name or a
// file without the LevelFile key gives an empty path, not a bare "_wii.wld".
TEST_F(GardenPieces, LevelFileBecomesTheWorldPathOrNothing)
{
    struct Case {
        const char *file;
        const char *path;
    } cases[] = {
        {"LevelFile(\"levels/garden/garden.wld\")\n", "levels/garden/garden_wii.wld"},
        {"LevelFile(\"levels/a/b.c.wld\")\n", "levels/a/b_wii.wld"}, // cut at the first "."
        {"LevelFile(\"garden\")\n", "garden_wii.wld"},
        {"LevelFile(\"\")\n", ""},
        {"Directory(\"x\")\n", ""},
    };
    // The name is 604 characters long. The expected answer is an empty path rather than one cut to
    // fit, since a cut path would name some other file.
    const std::string tooLong = "LevelFile(\"" + std::string(600, 'a') + ".wld\")\n";
    driver.platform().addDiscFile("config/g.cfg", tooLong);
    EXPECT_STREQ(MiniGameDizoze::GetWorldPath("config/g.cfg").getstrbuffer(), "")
        << "longer than the engine's path buffers";
    for (const Case &c : cases) {
        // Each case writes the same disc path again, so GetWorldPath has to read the file anew on
        // each call; a remembered result would fail from the second different case on.
        driver.platform().addDiscFile("config/g.cfg", c.file);
        EXPECT_EQ(std::string(MiniGameDizoze::GetWorldPath("config/g.cfg").getstrbuffer()), c.path)
            << c.file;
    }
}

// The value is split at the comma and a null value gives an empty list. The table entries checked
// at the end matter to the running tests too: they build object names such as "unlock_pool" from
// mUnlockModelName, so its order has to match the item numbers of the profile.
TEST_F(GardenPieces, UnlockValuesNameOneOrTwoModels)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(MiniGameDizoze::SplitModelNames("pool"), V({"pool"}));
    EXPECT_EQ(MiniGameDizoze::SplitModelNames("oak,flowers"), V({"oak", "flowers"}));
    EXPECT_EQ(MiniGameDizoze::SplitModelNames(nullptr), V());
    EXPECT_STREQ(MiniGameDizoze::mUnlockModelName[0], "outhouse");
    EXPECT_STREQ(MiniGameDizoze::mUnlockModelName[8], "Sapin");
    EXPECT_STREQ(MiniGameDizoze::mMinigameName[9], "W_MG_SCARECROW");
}

TEST_F(GardenPieces, DogDrawsSplitThirtyFortyThirty)
{
    // Reading a name that was never drawn adds it with a count of 0, so a missing animation fails
    // its percentage check below instead of stopping the test.
    std::map<std::string, int> counts;
    const int n = 10000;
    for (int i = 0; i < n; i++)
        counts[Dog::AnimForDraw(WGUtils::Rand(0, 100))]++;
    // With 10000 draws the standard deviation of a 30 or 40 percent share is about half a point,
    // so a margin of 2 points is about four deviations: wide enough for chance, narrow enough to
    // notice a changed split.
    EXPECT_NEAR(counts["chien_Playful"] * 100.0 / n, 30.0, 2.0);
    EXPECT_NEAR(counts["chien_Sit"] * 100.0 / n, 40.0, 2.0);
    EXPECT_NEAR(counts["chien_Wait"] * 100.0 / n, 30.0, 2.0);
    // the edges of the draw
    EXPECT_STREQ(Dog::AnimForDraw(29), "chien_Playful");
    // The boundaries are half-open: 0 to 29 plays, 30 to 69 sits and 70 upwards waits. Both sides
    // of each boundary are checked because the percentages above would not show a shift by one.
    EXPECT_STREQ(Dog::AnimForDraw(30), "chien_Sit");
    EXPECT_STREQ(Dog::AnimForDraw(69), "chien_Sit");
    EXPECT_STREQ(Dog::AnimForDraw(70), "chien_Wait");
}

TEST_F(GardenPieces, ListenerRemovesTheChildLaterAndRecordsPlantsAtTheMenuAnchor)
{
    MiniGameDizoze garden;
    // All three coordinates differ, so the z of 30 checked on the plant below can only have come
    // from the anchor's z.
    garden.mMenuAnchor = zo_vector3d(10.0f, -5.0f, 30.0f);
    MiniGameDizoze::MiniGameDizozeEventListener listener(&garden);

    EventArgsMiniGameEnd end(1, 2);
    // The handler returns 1 and only leaves a request in the garden. The child is the one sending
    // this event, so removing it here would take it away while its own code is still running.
    EXPECT_EQ(listener.OnEventMiniGameEnd(Event(end)), 1);
    EXPECT_EQ(garden.GetRequest(), MiniGame::eRequestRemoveChild) << "recorded, not carried out";

    EventArgsPlanted planted(4);
    listener.OnEventPlanted(Event(planted));
    ASSERT_EQ(garden.mPlants.size(), 1u);
    EXPECT_EQ(garden.mPlants[0]->mPlantType, 4);
    EXPECT_EQ(garden.mPlants[0]->mPosition.z, 30.0f);
    // The listener records the type and the place only; the entry exists before any plant object
    // is made for it, so code that walks mPlants has to expect a null mPlant.
    EXPECT_EQ(garden.mPlants[0]->mPlant, nullptr);

    // wrong argument types: nothing changes
    EventArgs other;
    // A fresh garden is needed here: the first one already holds a remove request and a plant,
    // which would hide a change made by the wrong arguments.
    MiniGameDizoze second;
    MiniGameDizoze::MiniGameDizozeEventListener wrong(&second);
    // The return value is 1 for wrong arguments too, so it does not tell whether the event was
    // used; only the request does.
    EXPECT_EQ(wrong.OnEventMiniGameEnd(Event(other)), 1);
    EXPECT_EQ(second.GetRequest(), MiniGame::eRequestNone);
    wrong.OnEventPlanted(Event(other));
    EXPECT_TRUE(second.mPlants.empty());
}

// ---- the garden running ----

TEST(GardenRun, TheGardenAsTheFirstModeBuildsItsScreensTwiceAndRuns)
{
    // the hosting game's start makes the root's screens twice: the menus of the first
    // screen must not outlive it
    zotest::GameOptions o = gardenOptions(40);
    // Without a started child the first mode is the root of the game, and -1 is the garden's
    // number, the same one the menu passes to StartMinigame.
    o.startChild = false;
    o.firstMode = -1;
    bool seen = false;
    zotest::GameRun run(o);
    run.onFrame = [&](int32_t) {
        // The result is kept once true, so the check holds if both menus existed together on at
        // least one frame, whichever frame that was.
        if (MiniGameDizoze *g = garden())
            seen = seen || (g->mGameMenu && g->mDogMenu);
    };
    zotest::GameReport r = run.run();
    EXPECT_TRUE(seen) << "the garden ran with its menus";
    // All 40 requested frames ran, so the second building of the screens did not end the program
    // early.
    EXPECT_EQ(r.frames, 40);
}

TEST(GardenRun, SummerAndWinterLoadTheirWorldAvatarDogAndImprovements)
{
    struct Case {
        int season;
        const char *spot; // a marker spot only this season's world has
        zo_vector3d start, dog;
        float maxX;
        size_t butterflies;
    } cases[] = {
        {0, "spot_7", {-24.59f, -8.82f, -641.04f}, {-5.0f, -111.0f, -221.0f}, 2112.0f, 6},
        {1, "spot_1", {-934.02f, -34.03f, 879.76f}, {-768.56f, -43.13f, 1102.41f}, 1900.0f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.season);
        zotest::GameRun run(gardenOptions(20));
        bool seen = false;
        // Asked from the profile rather than written as a number, because which improvement
        // belongs to mini-game 3 is the profile's decision. It is read on frame 0 and used when
        // the world is checked.
        int goldItem = -1;
        run.onFrame = [&](int32_t frame) {
            if (frame == 0) {
                skipIntro();
                current()->mSeason = c.season;
                // Written straight into the medals, not through SetLevel, which would also leave
                // the improvement waiting to be announced. Here it should simply be there from the
                // load on.
                current()->mMedals[3] = 3; // gold in the hose, its improvement shown
                goldItem = current()->GetUnlockItem(3);
            }
            MiniGameDizoze *g = garden();
            // Ten frames leave time for the world to load, and seen makes the checks run once. The
            // final check of seen is needed because a garden that never appeared would otherwise
            // pass without any check.
            if (!g || seen || frame < 10)
                return;
            seen = true;
            EXPECT_EQ(GameGlobals::getinstance()->mDizozeWorldFlag, c.season);
            EXPECT_NE(MiniGameDizoze::FindWorldObject(c.spot), nullptr);
            EXPECT_NE(MiniGameDizoze::FindWorldObject("unlock_pool"), nullptr);
            // A failed ASSERT leaves only this callback, not the test; the run goes on, and seen
            // is already set, so the remaining checks are skipped and not tried again on later
            // frames.
            ASSERT_NE(g->mAvatar, nullptr);
            EXPECT_LT(groundGap(g->mAvatar->GetPosition(), c.start.x, c.start.z), 1.0f);
            EXPECT_EQ(g->mAvatar->mMaxX, c.maxX);
            EXPECT_EQ(g->mAvatar->mMinZ, -2204.0f);
            ASSERT_NE(g->mDog, nullptr);
            EXPECT_LT(groundGap(g->mDog->GetPosition(), c.dog.x, c.dog.z), 1.0f);
            EXPECT_EQ(g->mButterflies.size(), c.butterflies);
            for (Butterfly *b : g->mButterflies) {
                const std::string model = b->GetModelPath();
                EXPECT_TRUE(model.find("yellow") != std::string::npos ||
                            model.find("blue") != std::string::npos ||
                            model.find("brown") != std::string::npos ||
                            model.find("tiger") != std::string::npos)
                    << model;
            }
            // Goes through all ten improvements, of which only the gold's is shown. For a locked
            // one the model is hidden and its collision box has id 4, so the avatar is not stopped
            // by something the player cannot see; for the shown one both are the other way round.
            for (int item = 0; item < 10; item++) {
                const std::string m = MiniGameDizoze::mUnlockModelName[item];
                const bool shown = item == goldItem;
                EXPECT_EQ(hidden(("unlock_" + m).c_str()), !shown) << m;
                // The comparison with 4 comes first and its result is compared with !shown. A
                // missing box gives -1, so for a locked improvement it fails the check instead of
                // passing as off.
                EXPECT_EQ(collision(("unlock_physic_" + m).c_str()) == 4, !shown) << m;
                // the shed's ground patch always stays
                EXPECT_EQ(hidden(("unlock_" + m + "_ground").c_str()), !shown && m != "outhouse")
                    << m;
            }
        };
        const zotest::GameReport r = run.run();
        EXPECT_TRUE(seen);
        // The text after the check is only evaluated when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(r.messages.empty()) << r.messages.front();
    }
}

// Each season's music and ambient sounds come from the garden's sound list and play
// (the other season's do not), and the panels' font "FontName" is one of the loaded
// fonts, so the tutorial label prints with it.
TEST(GardenRun, EachSeasonPlaysItsMusicAndAmbienceAndThePanelsPrintInFontName)
{
    struct Case {
        int season;
        // Each season's silent list is the other season's playing list, so a game that started the
        // sounds of both seasons would fail in both cases.
        std::vector<const char *> playing, silent;
    } cases[] = {
        {0, {"MUS_G_SUMMER", "S_AMB_BIRD", "S_AMB_FROG"}, {"MUS_G_WINTER", "S_AMB_WINDL"}},
        {1, {"MUS_G_WINTER", "S_AMB_WINDL"}, {"MUS_G_SUMMER", "S_AMB_BIRD", "S_AMB_FROG"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.season);
        zotest::GameRun run(gardenOptions(20));
        bool seen = false;
        run.onFrame = [&](int32_t frame) {
            if (frame == 0) {
                skipIntro();
                current()->mSeason = c.season;
            }
            MiniGameDizoze *g = garden();
            if (!g || seen || frame < 10)
                return;
            seen = true;
            WGSoundManager *sounds = WGSoundManager::getinstance();
            for (const char *name : c.playing)
                EXPECT_TRUE(sounds->IsPlaying(name)) << name;
            for (const char *name : c.silent)
                EXPECT_FALSE(sounds->IsPlaying(name)) << name;
            // The index is looked up by name and then compared with the label's own, so the check
            // does not depend on the order in which the fonts were loaded. A negative index means
            // that the name is unknown.
            const int font = WGFont::getinstance()->GetFontIndex(WEString("FontName"));
            EXPECT_GE(font, 0);
            EXPECT_NE(WGFont::getinstance()->GetFont(font), nullptr);
            ASSERT_NE(g->mTutorialLabel, nullptr);
            EXPECT_EQ(g->mTutorialLabel->GetFontIndex(), font);
        };
        const zotest::GameReport r = run.run();
        EXPECT_TRUE(seen);
        EXPECT_TRUE(r.messages.empty()) << r.messages.front();
    }
}

// The expected curve over the timer: alpha rises as 255 times the seconds during the first second,
// stays at 255 until 11 s, falls as 255 times (12 - timer), and the label is hidden from 12 s on.
// Setting mHintTimer by hand reaches the late parts without running hundreds of frames.
TEST(GardenRun, HintFadesInStaysAndFadesOutWhileWalkingOnly)
{
    // (frame, timer, shown, alpha) seen before each frame of the garden while walking
    struct Seen {
        int32_t frame;
        float timer;
        bool shown;
        int alpha;
    };
    std::vector<Seen> seen;
    int32_t walkingFrom = -1;
    zotest::GameRun run(gardenOptions(90));
    run.onFrame = [&](int32_t frame) {
        if (frame == 0)
            skipIntro();
        MiniGameDizoze *g = garden();
        if (!g || !g->mBackToMenuLabel)
            return;
        if (walkingFrom < 0 && g->mState == MiniGameDizoze::eStateGame)
            walkingFrom = frame;
        // Recorded before the jumps below change the timer, so an entry shows what the previous
        // frame of the garden left. The effect of a jump made at walkingFrom + 40 is therefore
        // read at walkingFrom + 41.
        seen.push_back({frame, g->mHintTimer, g->mBackToMenuLabel->IsVisible() != 0,
                        g->mBackToMenuLabel->GetAlpha()});
        if (walkingFrom < 0)
            return;
        // jumps in time: near the end of the full show, then past it
        if (frame == walkingFrom + 40)
            g->mHintTimer = 10.9f;
        if (frame == walkingFrom + 42)
            g->mHintTimer = 11.5f;
        if (frame == walkingFrom + 44)
            g->mHintTimer = 11.995f;
        // time spent asking to leave does not count
        if (frame == walkingFrom + 50) {
            // The timer is set to 3 s, where a walking garden would show the hint at full
            // strength. Ten frames later it has to be still 3 and the label hidden, which shows
            // that the state, not the time, hides it.
            g->mHintTimer = 3.0f;
            g->mState = MiniGameDizoze::eStateExitConfirmation;
        }
    };
    run.run();
    // Has to stop the test here: with walkingFrom still -1 the frame numbers below would point at
    // frames from before the walk.
    ASSERT_GE(walkingFrom, 0);
    // Returns a copy of the record. A frame without one is reported as a failure and gives zeros,
    // so the checks after it can still run.
    auto at = [&](int32_t frame) {
        for (const Seen &s : seen)
            if (s.frame == frame)
                return s;
        ADD_FAILURE() << "no frame " << frame;
        return Seen{};
    };
    // one frame of the garden, in seconds, as the driver's timer gives it
    const float step = at(walkingFrom + 2).timer - at(walkingFrom + 1).timer;
    ASSERT_GT(step, 0.0f);
    const Seen thirty = at(walkingFrom + 30);
    EXPECT_NEAR(thirty.timer, 30.0f * step, 1e-4f) << "only walking frames count";
    EXPECT_TRUE(thirty.shown);
    EXPECT_EQ(thirty.alpha, WGUtils::Round(255.0f * thirty.timer));
    // The fixed number only fits a step of 0.017 s: 30 frames make 0.51 s, and 255 times 0.51 is
    // 130.05, rounded to 130. With another step only the formula above is checked.
    if (std::fabs(step - 0.017f) < 1e-5f) {
        EXPECT_EQ(thirty.alpha, 130);
    }
    const Seen full = at(walkingFrom + 41);
    EXPECT_EQ(full.alpha, 255) << full.timer;
    const Seen fading = at(walkingFrom + 43);
    EXPECT_EQ(fading.alpha, WGUtils::Round(255.0f * (12.0f - fading.timer))) << fading.timer;
    EXPECT_GT(fading.alpha, 0);
    EXPECT_LT(fading.alpha, 255);
    EXPECT_FALSE(at(walkingFrom + 45).shown) << "hidden from 12 s on";
    const Seen asking = at(walkingFrom + 60);
    EXPECT_EQ(asking.timer, 3.0f);
    EXPECT_FALSE(asking.shown);
}

TEST(GardenRun, MinusOpensTheConfirmationBClosesItAndAEndsTheGarden)
{
    zotest::GameRun run(gardenOptions(80));
    Presses presses;
    // Two rounds: minus then B has to lead back to the walk, minus then A out of the garden. Ten
    // frames between presses leave each one released, and its effect visible, before the next.
    presses.at = {
        {20, SDK_REMOTE_MINUS}, {30, SDK_REMOTE_B}, {40, SDK_REMOTE_MINUS}, {50, SDK_REMOTE_A}};
    std::map<int32_t, int> states;
    float boxYAfterB = 0.0f, boxHeight = 0.0f, boxYOpen = 0.0f;
    bool panelHidden = false;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0)
            skipIntro();
        presses.apply(frame);
        MiniGameDizoze *g = garden();
        if (!g)
            return;
        // Stored before the garden handles this frame, so the entry for 19 is the last state
        // before the first press. Frames without a garden get no entry, which the last check of
        // the test uses.
        states[frame] = g->mState;
        if (frame == 25 && g->mTutorialBox)
            boxYOpen = g->mTutorialBox->GetY();
        if (frame == 35 && g->mTutorialBox) {
            boxYAfterB = g->mTutorialBox->GetY();
            boxHeight = g->mTutorialBox->GetHeight();
            panelHidden = !g->mTutorialBox->IsVisible() && !g->mConfirmationA->IsVisible();
        }
    };
    const zotest::GameReport r = run.run();
    EXPECT_EQ(states[19], MiniGameDizoze::eStateGame);
    EXPECT_EQ(states[25], MiniGameDizoze::eStateExitConfirmation);
    // The same box serves the tutorial and the question, so opening moves it to the middle and B
    // has to move it back. With a height of 100 it would stand at 78 while asking and at 146
    // afterwards.
    EXPECT_NEAR(boxYOpen, 0.5f * (256.0f - boxHeight), 1e-3f) << "centred while asking";
    EXPECT_EQ(states[35], MiniGameDizoze::eStateGame);
    EXPECT_NEAR(boxYAfterB, 256.0f - boxHeight - 10.0f, 1e-3f) << "back at the bottom";
    EXPECT_TRUE(panelHidden);
    EXPECT_EQ(states[45], MiniGameDizoze::eStateExitConfirmation);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(0, 0));
    // Uses count because reading states[60] would add an entry and could not tell a missing garden
    // from state 0.
    EXPECT_EQ(states.count(60), 0u) << "the garden was removed";
}

// The profile is left as it is made, with the intro pending, so the garden does not start in its
// walking state. The intro scene opens the tutorial by itself; the test only presses A from then
// on.
TEST(GardenRun, ANewProfileSeesTheIntroThenSevenTutorialPages)
{
    zotest::GameRun run(gardenOptions(200));
    Presses presses;
    std::vector<int> pages;
    bool sawIntro = false;
    int32_t tutorialAt = -1;
    run.onFrame = [&](int32_t frame) {
        presses.apply(frame);
        MiniGameDizoze *g = garden();
        if (!g)
            return;
        if (tutorialAt < 0 && g->mState == MiniGameDizoze::eStateCameraOnPlayer)
            sawIntro = true;
        if (g->mState == MiniGameDizoze::eStateTutorial && tutorialAt < 0) {
            tutorialAt = frame;
            // The presses are set relative to the frame the tutorial opened on, since the length
            // of the intro scene is not fixed here. They start 5, 13, 21 and so on up to 53 frames
            // later, each held for two frames and released for six, so that each one can turn
            // exactly one page.
            for (int k = 0; k < 7; k++)
                presses.at[frame + 5 + 8 * k] = SDK_REMOTE_A;
        }
        // A page is added only when it differs from the last one, so the list holds the order of
        // the pages, not their duration. A skipped or repeated page would show up in the
        // comparison.
        if (g->mState == MiniGameDizoze::eStateTutorial &&
            (pages.empty() || pages.back() != g->mTutorialPage))
            pages.push_back(g->mTutorialPage);
    };
    const zotest::GameReport r = run.run();
    EXPECT_TRUE(sawIntro) << "the intro scene runs with the camera on the avatar";
    ASSERT_GE(tutorialAt, 0) << "the intro scene opened the tutorial";
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // Guards the index below: without a save the payload would be too short to read the flag from.
    ASSERT_GE(r.savePayload.size(), size_t(Profile::RecordSize));
    EXPECT_EQ(r.savePayload[Profile::OffIntroPending], 0) << "GARD byte 2112";
}

TEST(GardenRun, ASeasonChangeSwitchesSeasonAndAvatarAndEndsTheGarden)
{
    zotest::GameRun run(gardenOptions(40));
    int stateBefore = -1, restart = -1, reset = -1;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0) {
            skipIntro();
            current()->mAvatar = 3;
            // Cleared first, so that the 1 read on frame 21 has to come from the season change and
            // not from the start of the game.
            GameGlobals::getinstance()->mHubFirstLoad = 0;
        }
        MiniGameDizoze *g = garden();
        if (g && frame == 20) {
            stateBefore = g->mState;
            // Sets the request directly instead of going through the menu that asks for it. The
            // callback runs before the garden's frame, so the garden acts on it within frame 20
            // and the results are read on 21.
            g->mSeasonChangeRequested = true;
        }
        if (frame == 21) {
            // Read without asking for the garden, which may already be gone on this frame; these
            // flags outlive it and tell the menu what to do next.
            restart = GameGlobals::getinstance()->mMenuRestart;
            reset = GameGlobals::getinstance()->mHubFirstLoad;
        }
    };
    const zotest::GameReport r = run.run();
    EXPECT_EQ(stateBefore, MiniGameDizoze::eStateGame);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(0, 0));
    EXPECT_EQ(r.slots[0].season, 1) << "saved by the end";
    // The winter avatars follow the summer ones at a distance of 8: 3 becomes 11 here, as 2
    // becomes 10 in the test that goes through the menu.
    EXPECT_EQ(r.slots[0].avatar, 11);
    EXPECT_EQ(restart, 1);
    EXPECT_EQ(reset, 1);
}

TEST(GardenRun, AnUnlockedImprovementFadesInAndTurnsSolidOnA)
{
    zotest::GameRun run(gardenOptions(220));
    Presses presses;
    std::string model;
    std::vector<int> states;
    bool wasSeeThrough = false;
    int32_t promptAt = -1;
    int objectBefore = -1, shapeBefore = -1, solidObject = -1, solidShape = -1;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0) {
            skipIntro();
            current()->SetLevel(3, 3); // first gold: its improvement unlocked and pending
            // Has to come after SetLevel, which decides the item that was unlocked last.
            model = MiniGameDizoze::mUnlockModelName[current()->GetLastUnlockItem()];
        }
        presses.apply(frame);
        MiniGameDizoze *g = garden();
        if (!g)
            return;
        // Works on changes of state only. On the frame that enters the announcement the ids are
        // read before it can alter them; on the first frame after it they are read again. The new
        // state is stored last, because both tests need the previous one in back().
        if (states.empty() || states.back() != g->mState) {
            if (g->mState == MiniGameDizoze::eStateUnlockable) {
                objectBefore = collision(("unlock_" + model).c_str());
                shapeBefore = collision(("unlock_physic_" + model).c_str());
            }
            if (!states.empty() && states.back() == MiniGameDizoze::eStateUnlockable) {
                solidObject = collision(("unlock_" + model).c_str());
                solidShape = collision(("unlock_physic_" + model).c_str());
            }
            states.push_back(g->mState);
        }
        // Any frame with an alpha below 255 is enough. The fader is tested first, since it may not
        // exist outside the announcement.
        if (g->mUnlockFader && g->mUnlockFader->mAlpha < 255.0f)
            wasSeeThrough = true;
        // A counts only once the prompt is visible, so the press waits for it instead of using a
        // fixed frame. It is placed two frames ahead because apply has already run for this frame.
        if (promptAt < 0 && g->mButtonA && g->mButtonA->IsVisible() &&
            g->mState == MiniGameDizoze::eStateUnlockable) {
            promptAt = frame;
            presses.at[frame + 2] = SDK_REMOTE_A;
        }
    };
    const zotest::GameReport r = run.run();
    // The whole list is compared, so an announcement that opened a second time after A would fail
    // here.
    EXPECT_EQ(states,
              (std::vector<int>{MiniGameDizoze::eStateGame, MiniGameDizoze::eStateUnlockable,
                                MiniGameDizoze::eStateGame}));
    EXPECT_TRUE(wasSeeThrough);
    EXPECT_GE(promptAt, 0);
    EXPECT_NE(objectBefore, 2) << "the improvement is not solid before the announcement";
    // its collision box is, from the world's content, as it is on every later load of an
    // unlocked improvement (the announcement happens once)
    EXPECT_EQ(shapeBefore, 2);
    EXPECT_EQ(solidObject, 2);
    EXPECT_EQ(solidShape, 2);
    ASSERT_GE(r.savePayload.size(), size_t(Profile::RecordSize));
    EXPECT_EQ(r.savePayload[Profile::OffUnlockPending], 0) << "cleared and saved";
}

TEST(GardenRun, TheCameraFollowsTheAvatarsFacingVectorAndSettlesWhenItStops)
{
    zotest::GameRun run(gardenOptions(80));
    Presses presses;
    float leadWhileWalking = 0.0f, facingX = 0.0f, gapAfterStop = -1.0f, walked = 0.0f;
    float distance = 0.0f;
    zo_vector3d start;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0)
            skipIntro();
        // right on the D-pad for 30 frames
        zotest::GameRun::setRemote(0, 128.0f, 128.0f,
                                   frame >= 20 && frame < 50 ? SDK_REMOTE_RIGHT : 0);
        MiniGameDizoze *g = garden();
        if (!g || !g->mAvatar || !g_pMiniGame)
            return;
        const zo_vector3d at = g->mAvatar->GetPosition();
        const zo_vector3d desired = g_pMiniGame->mCamera->mConstraint.mDesiredPosition;
        // What is left after taking away the avatar's position and the fixed camera offset is the
        // lead: how far the camera aims ahead of the avatar. It is 0 when the camera is right over
        // the avatar.
        const float dx = desired.x - (at.x + g->mCameraOffset.x);
        const float dz = desired.z - (at.z + g->mCameraOffset.z);
        if (frame == 20)
            start = at;
        // Frame 49 is the last one with the button held, late enough for the avatar to have
        // reached full speed, which the factor 2 in the expected lead relies on.
        if (frame == 49) {
            distance = g->mCameraTargetDistance;
            leadWhileWalking = dx;
            facingX = g->mAvatar->mBack.x;
            walked = at.x - start.x;
        }
        // The button is up from frame 50 on, so fifteen frames have passed, more than the ten the
        // camera needs to settle.
        if (frame == 65)
            gapAfterStop = std::hypot(dx, dz);
    };
    run.run();
    EXPECT_GT(walked, 10.0f) << "the avatar walked to the right";
    // the lead follows the avatar's facing vector, at full speed its whole length times
    // the target distance (the gameplay file's) times the speed over the maximum speed (2
    // at full speed)
    EXPECT_NEAR(std::fabs(facingX), 1.0f, 1e-3f);
    EXPECT_GT(std::fabs(distance), 100.0f);
    // The sign is part of the check: the lead has to have the sign of facing times distance, not
    // just the right size. With a facing of 1 and a distance of 200 the expected lead would be
    // 400.
    EXPECT_NEAR(leadWhileWalking, facingX * distance * 2.0f, 1.0f);
    EXPECT_LT(gapAfterStop, 0.01f) << "ten standing frames bring it back over the avatar";
}

TEST(GardenRun, WithoutAMarkerForTheSeasonOnlyAEndsTheProgram)
{
    zotest::GameOptions o = gardenOptions(200);
    // The garden loads in summer, so a single winter marker leaves it with nothing to offer and it
    // enters eStateNoDayEvent.
    o.discFiles["config/Events/DayAlphaEvents.cfg"] =
        "NB_EVENTS(\"1\")\nSEASON_0(\"1\")\nMINIGAME_ID_0(\"4\")\n"; // winter only
    zotest::GameRun run(o);
    Presses presses;
    int32_t noEventFrom = -1;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0)
            skipIntro();
        presses.apply(frame);
        MiniGameDizoze *g = garden();
        if (g && noEventFrom < 0 && g->mState == MiniGameDizoze::eStateNoDayEvent) {
            noEventFrom = frame;
            // The wrong buttons go first and the state is checked five frames later, before A is
            // pressed at 20. Otherwise the stop could not be put down to A.
            presses.at[frame + 10] = SDK_REMOTE_MINUS | SDK_REMOTE_B; // ignored
            presses.at[frame + 20] = SDK_REMOTE_A;
        }
        if (g && noEventFrom >= 0 && frame == noEventFrom + 15) {
            EXPECT_EQ(g->mState, MiniGameDizoze::eStateNoDayEvent);
        }
    };
    const zotest::GameReport r = run.run();
    ASSERT_GE(noEventFrom, 0);
    // The three checks together tell a stopped program from an ended garden: the harness did not
    // have to quit, fewer than the 200 frames ran, and no mode reported an end.
    EXPECT_FALSE(r.quitByHarness) << "A stopped the program";
    EXPECT_LT(r.frames, 200);
    EXPECT_TRUE(r.ends.empty());
}

TEST(GardenRun, AChildThatWinsGoldBringsTheGardenBackWhereItWasWithItsImprovement)
{
    zotest::GameRun run(gardenOptions(260));
    Presses presses;
    MiniGameDizoze *startedFrom = nullptr;
    zo_vector3d left, back;
    std::string markerBefore, markerAfter;
    int32_t childAt = -1, backAt = -1, promptAt = -1;
    std::vector<int> statesBack;
    int solid = -1;
    std::string model;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0)
            skipIntro();
        presses.apply(frame);
        // walk right for a while, so the garden is left away from the start
        if (frame >= 15 && frame < 35)
            zotest::GameRun::setRemote(0, 128.0f, 128.0f, SDK_REMOTE_RIGHT);
        MiniGameDizoze *g = garden();
        CoreGame *core = CoreGame::Get();
        MiniGame *deepest = core ? core->GetUltimateChild() : nullptr;
        if (g && childAt < 0 && frame == 50) {
            // what a level press of the hose's marker brings about: the garden starts the
            // mini-game as its child with its two listeners
            childAt = frame;
            startedFrom = g;
            left = g->mAvatar->GetPosition();
            // Marker 0 is the one of mini-game 3 in kEvents, the game the child wins gold in, so
            // its icon is the one expected to change from the bronze to the blue model.
            markerBefore = g->mDayEvents[0]->mIcon->GetModelPath();
            MiniGame *child = zotest::newTestChildMode(5, 100, 3, 3);
            child->AddListener(new MiniGame::MiniGameEventListener(*g));
            // This listener turns the child's end into the garden's request to remove it. Both
            // listeners have to be added before the child is handed over, so that none of its
            // events is missed.
            child->AddListener(new MiniGameDizoze::MiniGameDizozeEventListener(g));
            g->RequestStartChild(child);
            return;
        }
        // The garden is back when it is the deepest mode again. The start of the child is only
        // requested on frame 50 and carried out later, so the garden is still the deepest for a
        // moment; the two extra frames keep that from being taken for the return.
        if (g && childAt >= 0 && backAt < 0 && deepest == g && frame > childAt + 2) {
            backAt = frame;
            back = g->mAvatar->GetPosition();
            markerAfter = g->mDayEvents[0]->mIcon->GetModelPath();
            model = MiniGameDizoze::mUnlockModelName[current()->GetLastUnlockItem()];
        }
        if (g && backAt >= 0 && (statesBack.empty() || statesBack.back() != g->mState))
            statesBack.push_back(g->mState);
        if (g && promptAt < 0 && g->mState == MiniGameDizoze::eStateUnlockable && g->mButtonA &&
            g->mButtonA->IsVisible()) {
            promptAt = frame;
            presses.at[frame + 2] = SDK_REMOTE_A;
        }
        // Read on the first walking frame after the prompt. The id starts at -1 and the condition
        // stays true while it is negative, so a model that is not found is looked up again on the
        // next frame.
        if (g && promptAt >= 0 && solid < 0 && g->mState == MiniGameDizoze::eStateGame)
            solid = collision(("unlock_physic_" + model).c_str());
    };
    const zotest::GameReport r = run.run();
    ASSERT_GE(childAt, 0);
    ASSERT_GE(backAt, 0) << "the child ended and the garden came back";
    EXPECT_EQ(garden(), nullptr);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(100, 0));
    EXPECT_LT(groundGap(back, left.x, left.z), 1.0f) << "the avatar stands where it was";
    EXPECT_NE(markerBefore.find("exclamation_bronze"), std::string::npos) << markerBefore;
    EXPECT_NE(markerAfter.find("exclamation_blue"), std::string::npos) << markerAfter;
    EXPECT_EQ(statesBack,
              (std::vector<int>{MiniGameDizoze::eStateGame, MiniGameDizoze::eStateUnlockable,
                                MiniGameDizoze::eStateGame}))
        << "the gold's improvement is announced";
    EXPECT_GE(promptAt, 0);
    EXPECT_EQ(solid, 2);
    ASSERT_GE(r.savePayload.size(), size_t(Profile::RecordSize));
    EXPECT_EQ(r.savePayload[Profile::OffUnlockPending], 0);
    EXPECT_EQ(r.slots[0].medals[3], 3);
}

// The garden plays with its own field of view (the gameplay file's) and gives the
// game-wide one back to the mini-game it starts, taking its own again when it returns.
TEST(GardenRun, TheGardenKeepsItsFieldOfViewToItselfAroundAChild)
{
    zotest::GameRun run(gardenOptions(120));
    int32_t wide = 0, inGarden = 0, inChild = 0, back = 0;
    int32_t childAt = -1;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0) {
            skipIntro();
            // Read on frame 0, before the garden has set its own angle, so this is the value the
            // child has to get back.
            wide = zo_eng3d_getfov();
        }
        MiniGameDizoze *g = garden();
        CoreGame *core = CoreGame::Get();
        MiniGame *deepest = core ? core->GetUltimateChild() : nullptr;
        if (g && frame == 40) {
            inGarden = zo_eng3d_getfov();
            childAt = frame;
            MiniGame *child = zotest::newTestChildMode(20, 0);
            child->AddListener(new MiniGame::MiniGameEventListener(*g));
            child->AddListener(new MiniGameDizoze::MiniGameDizozeEventListener(g));
            g->RequestStartChild(child);
            return;
        }
        // Ten frames after the request the child is running and, as the check of the deepest mode
        // confirms, has not ended yet.
        if (childAt >= 0 && deepest && deepest != g && frame == childAt + 10)
            inChild = zo_eng3d_getfov();
        // A value of 0 means not read yet, so only the first frame after the return counts; the
        // garden has to have its angle again right away.
        if (g && childAt >= 0 && deepest == g && frame > childAt + 2 && back == 0)
            back = zo_eng3d_getfov();
    };
    run.run();
    ASSERT_GE(childAt, 0);
    // Angles are whole numbers in the engine's own unit, so the degrees are converted with the
    // engine's function and compared exactly.
    EXPECT_EQ(wide, zo_eng3d_degtoang(60.0f)) << "the hosting game's";
    EXPECT_EQ(inGarden, zo_eng3d_degtoang(18.0f)) << "the garden's";
    EXPECT_EQ(inChild, wide);
    EXPECT_EQ(back, inGarden) << "the garden came back with its own";
}

TEST(GardenRun, TheMenuRestartsTheSameGardenInWinterAfterASeasonChange)
{
    zotest::GameOptions o = gardenOptions(160);
    o.startChild = false; // the main menu is the root and the garden's parent
    zotest::GameRun run(o);
    MiniGameDizoze *first = nullptr, *again = nullptr;
    int32_t askedAt = -1;
    bool checked = false;
    run.onFrame = [&](int32_t frame) {
        CoreGame *core = CoreGame::Get();
        DizozeMenu *menu = core ? dynamic_cast<DizozeMenu *>(core->GetRootGame()) : nullptr;
        // The profile is prepared right before the garden is started, because here the game does
        // not open the garden by itself. The menu is found through a cast that gives null as long
        // as the root is something else.
        if (menu && frame == 15) {
            skipIntro();
            current()->mAvatar = 2;
            menu->StartMinigame(-1);
        }
        MiniGameDizoze *g = garden();
        if (g && !first && g->mState == MiniGameDizoze::eStateGame && frame > 20) {
            first = g;
            askedAt = frame;
            g->mSeasonChangeRequested = true;
        }
        // The garden needs a few frames to end, be restarted by the menu and load the other world.
        // The avatar is tested as well, since the garden can be there before its avatar is.
        if (g && first && !checked && frame > askedAt + 3 && g->mAvatar) {
            checked = true;
            again = g;
            EXPECT_EQ(GameGlobals::getinstance()->mDizozeWorldFlag, 1);
            EXPECT_NE(MiniGameDizoze::FindWorldObject("spot_1"), nullptr) << "the winter world";
            EXPECT_EQ(MiniGameDizoze::FindWorldObject("spot_7"), nullptr);
            EXPECT_EQ(current()->mAvatar, 10) << "the avatar's winter model";
            EXPECT_LT(groundGap(g->mAvatar->GetPosition(), -934.02f, 879.76f), 1.0f);
            EXPECT_EQ(g->mAvatar->mMaxX, 1900.0f);
            ASSERT_NE(g->mDog, nullptr);
            EXPECT_LT(groundGap(g->mDog->GetPosition(), -768.56f, 1102.41f), 1.0f);
            EXPECT_TRUE(g->mButterflies.empty());
            // The garden sets this flag to 1 when the season changes, as the test without a menu
            // shows; with the menu as parent it has to be back at 0, or the menu would start the
            // garden again and again.
            EXPECT_EQ(GameGlobals::getinstance()->mMenuRestart, 0) << "taken by the menu";
        }
    };
    const zotest::GameReport r = run.run();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(checked);
    EXPECT_EQ(again, first) << "the same garden object, loaded again";
    EXPECT_EQ(r.slots[0].season, 1);
}

TEST(GardenRun, TenGoldsPlayTheFinalSceneThenTheEndMessageAndLeaveForTheCredits)
{
    zotest::GameRun run(gardenOptions(300));
    Presses presses;
    std::vector<int> states;
    int completed = -1;
    int32_t shownAt = -1;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0) {
            skipIntro();
            // Writing the medals directly announces no improvement, so eStateUnlockable stays out
            // of the expected list of states. The pending final scene has to be set by hand for
            // the same reason.
            for (int32_t &m : current()->mMedals)
                m = 3;
            current()->mFinalScenePending = 1;
            // Without it the announcement of winter could come in between and change the order of
            // states compared below.
            current()->mWinterUnlockShown = 1; // winter announced before
        }
        presses.apply(frame);
        MiniGameDizoze *g = garden();
        if (g && (states.empty() || states.back() != g->mState))
            states.push_back(g->mState);
        if (g && shownAt < 0 && g->mState == MiniGameDizoze::eStateEndMessageShown) {
            shownAt = frame;
            EXPECT_TRUE(g->mTutorialLabel->IsVisible());
            presses.at[frame + 5] = SDK_REMOTE_A;
        }
        // Read on the first frame without a garden, once the message was seen: the flag is meant
        // for the menu, which looks at it after the garden has left.
        if (!g && shownAt >= 0 && completed < 0)
            completed = GameGlobals::getinstance()->mBackFromHub;
    };
    const zotest::GameReport r = run.run();
    EXPECT_EQ(states, (std::vector<int>{
                          MiniGameDizoze::eStateGame, MiniGameDizoze::eStateCameraOnPlayer,
                          MiniGameDizoze::eStateEndMessage, MiniGameDizoze::eStateEndMessageShown,
                          MiniGameDizoze::eStateLeave}));
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(0, 0));
    EXPECT_EQ(completed, 1) << "the menu shows the credits";
}

// A new profile's first minutes: the intro scene opens the tutorial, seven A releases
// read it, then the D-pad walks the avatar to the hose's marker, whose game menu opens.
TEST(GardenPlay, ANewProfileReadsTheTutorialAndWalksToTheHoseMarkerWhoseMenuOpens)
{
    zotest::GameRun run(gardenOptions(420));
    Presses presses;
    int32_t tutorialAt = -1, walkingAt = -1, openedAt = -1;
    int menuId = -1;
    bool introSaved = false;
    run.onFrame = [&](int32_t frame) {
        MiniGameDizoze *g = garden();
        uint32_t pad = 0;
        if (g && g->mState == MiniGameDizoze::eStateTutorial && tutorialAt < 0) {
            tutorialAt = frame;
            for (int k = 0; k < 7; k++)
                presses.at[frame + 5 + 8 * k] = SDK_REMOTE_A;
        }
        // Walking before the tutorial opened does not count, so this is the frame after the
        // seventh page. The saved flag is checked in the profile here and in the written save
        // after the run.
        if (g && tutorialAt >= 0 && walkingAt < 0 && g->mState == MiniGameDizoze::eStateGame) {
            walkingAt = frame;
            introSaved = current()->mIntroPending == 0;
        }
        if (g && walkingAt >= 0 && openedAt < 0 && g->mAvatar) {
            // right to the marker's x, then down to its z
            const zo_vector3d at = g->mAvatar->GetPosition();
            // Two straight legs instead of a diagonal. They stop at x 480 and z -860, short of the
            // marker at 500 and -900, so its menu has to open at a distance of about 45 units on
            // the ground at the latest. Down lowers z.
            if (at.x < 480.0f)
                pad = SDK_REMOTE_RIGHT;
            else if (at.z > -860.0f)
                pad = SDK_REMOTE_DOWN;
        }
        // Stops the walking as well: once openedAt is set, the branch above sends no more
        // direction, so the avatar stays at the marker.
        if (g && g->mGameMenu && openedAt < 0 &&
            g->mGameMenu->GetState() == ContextualMenu::eOpen) {
            openedAt = frame;
            menuId = g->mGameMenu->GetMiniGameId();
        }
        // Repeats what Presses::apply does instead of calling it, because the direction has to go
        // out in the same setRemote call; two calls in a frame would leave only the second one's
        // buttons.
        uint32_t held = 0;
        for (const auto &p : presses.at)
            if (frame >= p.first && frame < p.first + 2)
                held |= p.second;
        zotest::GameRun::setRemote(0, 128.0f, 128.0f, held | pad);
    };
    const zotest::GameReport r = run.run();
    ASSERT_GE(tutorialAt, 0) << "the intro scene opened the tutorial";
    ASSERT_GE(walkingAt, 0) << "seven pages read";
    EXPECT_TRUE(introSaved);
    ASSERT_GE(r.savePayload.size(), size_t(Profile::RecordSize));
    EXPECT_EQ(r.savePayload[Profile::OffIntroPending], 0) << "GARD byte 2112";
    ASSERT_GE(openedAt, 0) << "the marker's game menu opened";
    // The id comes from MINIGAME_ID_0 in kEvents, which shows that the menu belongs to the marker
    // walked to and not to one of the other two summer markers.
    EXPECT_EQ(menuId, 3);
}
