// Scripted scenes: the scene file and its action list, start times and blocking
// actions, timers advanced by the application and by the actions, the fade's alpha and
// quad, walks and teleports of the running game mode's character, and bad files.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base_run.h"
#include "engine/kernel/zo_profile.h"
#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/scenecontroller.h"
#include "game/core/tests/world_fixture.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testrender3d.h"

namespace
{

// The fixture runs scenes without a visible game: a scene's text goes into a config file, the
// controller of the installed game mode loads it, and each frame steps the application's timers
// and then the mode. The tests look straight into the controller's fields and its action list. The
// set-up order matters, because the controller exists only once the mode's Init has run. The
// teardown goes the other way round, and the world is the last to go.
class SceneTest : public WorldTest
{
protected:
    std::unique_ptr<WGApp> app;
    CharacterMode *mode = nullptr;
    SceneController *scenes = nullptr;

    void SetUp() override
    {
        WorldTest::SetUp();
        app.reset(new WGApp(WGApp::WithoutStartUp()));
        mode = installMode();
        mode->Init();
        scenes = SceneController::getexistinginstance();
        ASSERT_NE(scenes, nullptr) << "the game mode's Init makes the controller";
    }
    void TearDown() override
    {
        releaseGame(); // the game and its mode (with the controller) before the timers' list
        app.reset();
        WorldTest::TearDown();
    }
    // Loading by name replaces whatever scene was running, so a test may call this repeatedly,
    // even under the same name, and go on with the new text.
    void scene(const std::string &name, const std::string &text)
    {
        addDiscFile("config/Scenes/" + name + ".cfg", text);
        scenes->Initialize(name.c_str());
    }
    // One frame: the application's timer walk, then the running game mode's update.
    void frame()
    {
        app->UpdateTimers();
        mode->Update();
    }
    // Gives null past the end of the list. Indices shift when a finished action is deleted, so an
    // action that was at 1 is later found at 0, and a pointer kept to the deleted one must not be
    // read any more.
    CharacterAction *action(size_t i) const
    {
        return i < scenes->mActions.size() ? scenes->mActions[i] : nullptr;
    }
};

// Action n of a scene file: name, blocking, time, duration, then further settings
// "Word=value;Word=value" of the same action, each written Action<Word><n>("value").
std::string act(int n, const char *name, int blocking, float time, float duration,
                const std::string &more = "")
{
    // With n = 1, a name of "Fade" and more = "FadeIn=1", the text gets ActionName1("Fade"), the
    // blocking, time and duration lines, and then ActionFadeIn1("1"). The numbers go through
    // std::to_string, which writes six decimals, so 0.5 becomes "0.500000".
    const std::string k = std::to_string(n);
    auto line = [&k](const std::string &word, const std::string &value) {
        return "Action" + word + k + "(\"" + value + "\")\n";
    };
    std::string s = line("Name", name) + line("IsBlocking", std::to_string(blocking)) +
                    line("Time", std::to_string(time)) + line("Duration", std::to_string(duration));
    // Items are cut at semicolons and each at its first equals sign, so a value may hold commas,
    // as in Target=10,20, but no semicolon. An empty string skips the loop. The last item needs no
    // closing semicolon, since a missing one counts as the end of the string.
    for (size_t at = 0; at < more.size();) {
        size_t end = more.find(';', at);
        if (end == std::string::npos)
            end = more.size();
        const std::string item = more.substr(at, end - at);
        const size_t equals = item.find('=');
        s += line(item.substr(0, equals), item.substr(equals + 1));
        at = end + 1;
    }
    return s;
}

} // namespace

TEST_F(SceneTest, FileIsReadUpToTheFirstMissingOrUnknownAction)
{
    // Reading starts at action 1 and goes on number by number. A missing number ends it silently,
    // so action 4 after a gap is not loaded, while an unknown name also ends it but prints a
    // message. The actions read before that point are kept and run.
    const struct {
        const char *what;
        std::string text;
        size_t actions;
        bool message;
    } cases[] = {
        {"no Name of action 1",
         "ActionTime1(\"1\")\nActionDuration1(\"1\")\n" + act(2, "Fade", 0, 1, 1), 0, false},
        {"a gap after 2",
         act(1, "Fade", 0, 1, 1) + act(2, "Move", 0, 1, 1) + act(4, "Fade", 0, 1, 1), 2, false},
        {"an unknown name",
         act(1, "Fade", 0, 1, 1) + act(2, "Jump", 0, 1, 1) + act(3, "Fade", 0, 1, 1), 1, true},
        {"every kind",
         act(1, "Fade", 0, 1, 1) + act(2, "Move", 0, 1, 1) + act(3, "InitTuto", 0, 1, 1) +
             act(4, "Teleport", 0, 1, 1) + act(5, "InitEndOfGame", 0, 1, 1),
         5, false},
    };
    for (const auto &c : cases) {
        // Cleared for each case, or the message of the unknown name would still be found in the
        // case after it.
        zotest::consoleLines().clear();
        scene("S", c.text);
        EXPECT_EQ(scenes->mActions.size(), c.actions) << c.what;
        EXPECT_EQ(scenes->mRunning, c.actions > 0) << c.what;
        EXPECT_EQ(zotest::consoleSaw("SceneController::CreateAction : Action Name not recognized!"),
                  c.message)
            << c.what << "\n"
            << zotest::consoleText();
    }
    // The last case leaves its five actions loaded, and they are checked here in file order: Fade
    // is type 2, Move 1, InitTuto 3, Teleport 4 and InitEndOfGame 5.
    const int types[] = {2, 1, 3, 4, 5};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(action(i)->mType, types[i]);

    // No file of this name was added, while the five actions from above are still running. The
    // failed load must therefore empty the list as well as stop the scene.
    zotest::consoleLines().clear();
    scenes->Initialize("Missing");
    EXPECT_FALSE(scenes->mRunning);
    EXPECT_TRUE(scenes->mActions.empty()) << "the running scene is dropped";
    EXPECT_TRUE(zotest::consoleLines().empty()) << "nothing is shown for a missing scene";
}

TEST_F(SceneTest, BlockingActionHoldsTheOthersUntilTheUpdateThatEndsIt)
{
    // The first action starts at 0.5 s and blocks for 2 s. The other two fall due at 1 s, in the
    // middle of that, so only the block can keep them back.
    scene("S", act(1, "Fade", 1, 0.5f, 2) + act(2, "Fade", 0, 1, 1) + act(3, "Fade", 0, 1, 1));
    CharacterAction *first = action(0), *second = action(1), *third = action(2);
    int frames = 0;
    // The frame limits in these loops make a scene that hangs fail the checks below them instead
    // of running for ever.
    while (!first->mStarted && frames < 100) {
        frame();
        frames++;
    }
    // 0.5 / 0.016 is 31.25, so the 32nd frame is the first at or past the start time.
    EXPECT_EQ(frames, 32) << "0.5 s of 16 ms frames";
    EXPECT_EQ(scenes->mBlockingCount, 1);
    while (!first->mFinished && frames < 400) {
        EXPECT_FALSE(second->mStarted) << "held by the blocking action, frame " << frames;
        frame();
        frames++;
    }
    // its timer runs twice a frame: 2 s in about 63 frames
    EXPECT_NEAR(frames, 32 + 63, 1);
    // The scene's clock runs on while it is blocked: about 95 frames of 16 ms make 1.5 s, past the
    // 1 s of both waiting actions. They can thus start in the very update that ends the first.
    EXPECT_TRUE(second->mStarted) << "started right after the first ended";
    EXPECT_TRUE(third->mStarted);
    EXPECT_EQ(scenes->mBlockingCount, 0);
    EXPECT_EQ(scenes->mActions.size(), 3u) << "a finished action is deleted in the next update";
    // This update frees the first action, so its pointer is not used from here on.
    frame();
    EXPECT_EQ(scenes->mActions.size(), 2u);
    EXPECT_EQ(action(0), second);
    while (scenes->mRunning && frames < 1000) {
        frame();
        frames++;
    }
    // When the last action has gone, the scene stops and its clock and blocking count are back at
    // zero, ready for the next scene.
    EXPECT_FALSE(scenes->mRunning);
    EXPECT_EQ(scenes->mElapsed, 0.0f);
    EXPECT_EQ(scenes->mBlockingCount, 0);
}

TEST_F(SceneTest, TimeZeroReadsNoSettingsOfTheKindAndStartsAtOnce)
{
    // Three actions have a Time of 0 and settings that differ from the defaults, so a setting that
    // was read would show. The fourth repeats the Move with a Time of 1 for comparison.
    scene("S", act(1, "Move", 0, 0, 5, "Player=1;Speed=2;Target=10,20") +
                   act(2, "Teleport", 0, 0, 5, "Player=1;TeleportPosition=10,20") +
                   act(3, "Fade", 0, 0, 5, "FadeIn=1;FadeColor=1,2,3") +
                   act(4, "Move", 0, 1, 5, "Player=1;Speed=2;Target=10,20"));
    ActionMove *move = static_cast<ActionMove *>(action(0));
    ActionTeleport *teleport = static_cast<ActionTeleport *>(action(1));
    ActionFade *fade = static_cast<ActionFade *>(action(2));
    ActionMove *later = static_cast<ActionMove *>(action(3));
    // These are the values an action holds when its settings are not read. They differ by kind: a
    // move falls back to player 0, a teleport to -2.
    EXPECT_EQ(move->mPlayer, 0);
    EXPECT_EQ(move->mSpeedScale, 0.0f);
    EXPECT_EQ(teleport->mPlayer, -2);
    EXPECT_FALSE(fade->mFadeIn);
    EXPECT_EQ(fade->mRed, 255);
    EXPECT_EQ(later->mPlayer, 1) << "Time and Duration non-zero: the kind's settings are read";
    EXPECT_EQ(later->mSpeedScale, 2.0f);
    // The two numbers of Target are x and z. The height is not in the file; a move takes it from
    // the ground when it starts.
    EXPECT_EQ(later->mTarget.x, 10.0f);
    EXPECT_EQ(later->mTarget.z, 20.0f);
    frame();
    EXPECT_TRUE(move->mStarted);
    EXPECT_TRUE(fade->mStarted);
    EXPECT_FALSE(later->mStarted);
}

TEST_F(SceneTest, FadeRunsBetweenFullColourAndNothing)
{
    // Without FadeIn the alpha falls from 255 to 0, with it the alpha climbs from 0 to 255.
    const struct {
        int fadeIn;
        int first, last;
    } cases[] = {{0, 255, 0}, {1, 0, 255}};
    for (const auto &c : cases) {
        // A Time of 0.01 is not zero, so the settings are read, yet it is shorter than one 16 ms
        // frame, so the action starts in the first frame. Many of the scenes below use it for the
        // same reason.
        scene("F", act(1, "Fade", 0, 0.01f, 2,
                       "FadeIn=" + std::to_string(c.fadeIn) + ";FadeColor=10.9,20,300"));
        ActionFade *fade = static_cast<ActionFade *>(action(0));
        EXPECT_EQ(fade->mRed, 10) << "truncated";
        // The colour is not cut to 255 on loading.
        EXPECT_EQ(fade->mBlue, 300);
        frame();
        ASSERT_TRUE(fade->mStarted);
        EXPECT_EQ(fade->GetAlpha(), c.first);
        int previous = c.first, frames = 0;
        // The loop leaves as soon as the fade is finished. It is deleted only in the next update,
        // so its alpha can still be read after the loop.
        while (!fade->mFinished && frames < 200) {
            frame();
            frames++;
            if (c.fadeIn)
                EXPECT_GE(fade->GetAlpha(), previous);
            else
                EXPECT_LE(fade->GetAlpha(), previous);
            previous = fade->GetAlpha();
        }
        EXPECT_EQ(fade->GetAlpha(), c.last);
        // Two 16 ms steps a frame make 32 ms, and 2 / 0.032 is 62.5, hence 63 frames.
        EXPECT_NEAR(frames, 63, 1) << "2 s at two timer steps a frame";
    }
    // without a duration the fade draws its end alpha and never ends
    scene("F", act(1, "Fade", 0, 0.01f, -1, "FadeIn=1"));
    // The Duration of -1 is not zero, so FadeIn is still read, and the end alpha of a fade in is
    // 255 from the start.
    for (int i = 0; i < 10; i++)
        frame();
    EXPECT_EQ(static_cast<ActionFade *>(action(0))->GetAlpha(), 255);
    EXPECT_FALSE(action(0)->mFinished);
    EXPECT_TRUE(scenes->mRunning);
}

// Fade colours past the int range, infinite or not a number are read as the saturated
// int the renderer takes, never as an undefined conversion.
TEST_F(SceneTest, FadeColoursOutsideTheIntRangeSaturate)
{
    // 3000000000 lies above INT32_MAX (2147483647) and 1e40 is beyond what a float can hold, so
    // both give the limit. 2147483520 is the largest float below 2^31 and must come through
    // unchanged. Fractions are cut toward zero: 255.9 gives 255 and -0.5 gives 0.
    const struct {
        const char *colour;
        int32_t red, green, blue;
    } cases[] = {
        {"1e10,-1e10,30", INT32_MAX, INT32_MIN, 30},
        {"3000000000,-3000000000.5,255.9", INT32_MAX, INT32_MIN, 255},
        {"1e40,-1e40,-0.5", INT32_MAX, INT32_MIN, 0},
        {"2147483520,-2147483520,1", 2147483520, -2147483520, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colour);
        scene("F", act(1, "Fade", 0, 0.01f, 2, std::string("FadeColor=") + c.colour));
        ActionFade *fade = static_cast<ActionFade *>(action(0));
        EXPECT_EQ(fade->mRed, c.red);
        EXPECT_EQ(fade->mGreen, c.green);
        EXPECT_EQ(fade->mBlue, c.blue);
    }
}

TEST_F(SceneTest, FadeDrawsOneFlatTransparentQuadThroughTheCamera)
{
    zo_profile_disable();
    auto recorder = std::make_unique<zotest::Render3DRecorder>();
    recorder->setCapability(3, 0);
    zo_eng3d_install(0x020, 90);
    // the game's camera turned half a turn looks along +z, as the renderer's identity
    // matrix does
    game->mCamera = new WGCamera;
    game->mCamera->InitPosition({0, -100, 0}, 0, 4096, 0);
    zo_base_setcamerapos(game->GetBaseRecord(), 0, -100, 0);
    const zo_teng3dmatrix identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    *zo_world3d_getmatrix(zo_base_getworld3d(game->GetBaseRecord())) = identity;
    // The first frame starts the fade at alpha 255 and the next 31 advance it by 31 * 0.032 = 0.99
    // s of its 2 s. The alpha is then about half, which neither end of the fade could be mistaken
    // for.
    scene("F", act(1, "Fade", 0, 0.01f, 2, "FadeIn=0;FadeColor=10,20,30"));
    frame();
    for (int i = 0; i < 31; i++)
        frame();
    const int alpha = static_cast<ActionFade *>(action(0))->GetAlpha();
    EXPECT_GT(alpha, 0);
    EXPECT_LT(alpha, 255);
    // Drops what was recorded so far, so the counts below cover this one Render call alone.
    recorder->clear();
    zo_eng3d_begin3d();
    mode->Render();
    zo_eng3d_end3d();
    int shaders = 0, vertices = 0;
    // The shader call carries the alpha first and the drawing mode second. One such call means one
    // face was set up, and the vertices after it are its corners.
    for (const zotest::Render3DCall &c : recorder->log()) {
        if (c.op == "render3dshader") {
            shaders++;
            EXPECT_EQ(c.ints[0], alpha);
            EXPECT_EQ(c.ints[1], 3) << "flattrans";
        } else if (c.op == "render3dvertex") {
            vertices++;
        }
    }
    EXPECT_EQ(shaders, 1);
    EXPECT_GE(vertices, 4);
    std::string ops;
    for (const std::string &op : recorder->ops())
        ops += op + " ";
    EXPECT_GE(vertices, 4) << ops;
    // The test made the camera and frees it itself; the pointer is set to null so that nothing
    // reaches the freed camera. No frame runs in between, so the fade is still active with the
    // same alpha, and only the lack of a camera can explain the missing quad.
    delete game->mCamera;
    game->mCamera = nullptr;
    recorder->clear();
    zo_eng3d_begin3d();
    mode->Render();
    zo_eng3d_end3d();
    EXPECT_EQ(recorder->count("render3dshader"), 0) << "no camera, no quad";
    // Undoes the install above, so the engine does not stay set up for the tests that follow.
    zo_eng3d_uninstall();
}

TEST_F(SceneTest, TeleportPutsTheCharacterOnTheGroundAndEndsAtItsFirstUpdate)
{
    // The teleport takes three frames to leave the list: the first starts it and moves the
    // character, the second marks it finished, the third deletes it. Its Duration of 5 s is not
    // waited for.
    addFloor();
    mode->mFirst = makeCharacter({0, 0, 0});
    scene("T", act(1, "Teleport", 0, 0.01f, 5, "Player=0;TeleportPosition=100,50"));
    frame();
    ASSERT_TRUE(action(0)->mStarted);
    EXPECT_FALSE(action(0)->mFinished);
    EXPECT_EQ(mode->mFirst->mPosition.x, 100.0f);
    EXPECT_EQ(mode->mFirst->mPosition.z, 50.0f);
    EXPECT_NEAR(mode->mFirst->mPosition.y, 0.0f, 1.5f) << "on the ground";
    float x, y, z;
    // The actor holds a position of its own, so it is read separately from the character's.
    zo_actor_getpos(mode->mFirst->GetActor(), &x, &y, &z);
    EXPECT_EQ(x, 100.0f) << "the actor followed at once";
    frame();
    EXPECT_TRUE(action(0)->mFinished);
    EXPECT_GT(scenes->mElapsed, 0.0f);
    frame();
    EXPECT_TRUE(scenes->mActions.empty());
    EXPECT_FALSE(scenes->mRunning);
    EXPECT_EQ(scenes->mElapsed, 0.0f) << "the empty list resets the scene";
    mode->Render(); // draws nothing
}

// A blocking action whose timer runs out inside its start (a teleport shorter than one
// timer step) is deleted without ever being counted, so the actions after it still run.
TEST_F(SceneTest, BlockingActionEndingInsideItsStartDoesNotHoldTheScene)
{
    addFloor();
    mode->mFirst = makeCharacter({0, 0, 0});
    // A Duration of 0.001 s is less than one 16 ms step, so the teleport is over before its start
    // returns. The fade behind it is there to show whether the scene is still held.
    scene("B", act(1, "Teleport", 1, 0.01f, 0.001f, "Player=0;TeleportPosition=10,10") +
                   act(2, "Fade", 0, 0.02f, 0.05f));
    CharacterAction *teleport = action(0), *fade = action(1);
    frame();
    ASSERT_TRUE(teleport->mStarted);
    EXPECT_TRUE(teleport->mFinished);
    // A count left at 1 would have no action to bring it down again, and the fade would wait for
    // ever.
    EXPECT_EQ(scenes->mBlockingCount, 0);
    int frames = 1;
    while (scenes->mRunning && frames < 100) {
        // The clock stands at 0.016 s after one frame and at 0.032 s after two, so the fade, due
        // at 0.02 s, starts in the second. It is checked at just this point because the scene
        // deletes it before the loop ends.
        if (frames == 2) {
            EXPECT_TRUE(fade->mStarted) << "not held by the ended teleport";
        }
        frame();
        frames++;
    }
    EXPECT_FALSE(scenes->mRunning) << "the scene ran to its end";
    EXPECT_LT(frames, 100);
}

TEST_F(SceneTest, MoveWalksTheCharacterToTheGroundUnderTheTarget)
{
    addFloor();
    Character *boy = makeCharacter({0, 0, 0});
    boy->Move({0, 0, 0}, false, {}, "wait", "walk", 1.0f, 1.0f, true); // onto the ground
    mode->mFirst = boy;
    // At two 16 ms steps a frame the 30 s would last some 938 frames. The limit of 500 below
    // therefore tells an end by arrival from one by the timer.
    scene("M", act(1, "Move", 1, 0.01f, 30, "Player=0;Target=150,-80;Speed=1.5"));
    frame();
    ActionMove *move = static_cast<ActionMove *>(action(0));
    ASSERT_TRUE(move->mStarted);
    EXPECT_TRUE(boy->mMovingToTarget);
    EXPECT_EQ(boy->mSpeedScale, 1.5f);
    EXPECT_EQ(boy->mTarget.x, 150.0f);
    EXPECT_NEAR(boy->mTarget.y, 0.0f, 1.5f) << "the ground's height";
    int frames = 0;
    while (!move->mFinished && frames < 500) {
        boy->Update(); // the game mode's entities walk once more each frame
        frame();
        frames++;
    }
    EXPECT_LT(frames, 500);
    // Arrival is checked within half a unit, since the walk goes in steps and need not land
    // exactly on the target.
    EXPECT_NEAR(boy->mPosition.x, 150.0f, 0.5f);
    EXPECT_NEAR(boy->mPosition.z, -80.0f, 0.5f);
    EXPECT_FALSE(boy->mMovingToTarget) << "stopped by the action";
    EXPECT_EQ(anim(boy), "wait");
}

TEST_F(SceneTest, MoveWithoutSpeedEndsAtOnceAndBadMovesAreReported)
{
    addFloor();
    Character *boy = makeCharacter({0, 0, 0});
    mode->mFirst = boy;
    // The first move has no Speed and keeps the scale of 0. The other two name players 2 and 3,
    // but players count from 0, so only 0 and 1 pass; the rest are reported and stay in the list.
    scene("M", act(1, "Move", 0, 0.01f, 5, "Player=0;Target=150,0") +
                   act(2, "Move", 0, 0.01f, 5, "Player=2;Target=150,0") +
                   act(3, "Teleport", 0, 0.01f, 5, "Player=3;TeleportPosition=1,1"));
    EXPECT_EQ(scenes->mActions.size(), 3u) << "reported and kept";
    EXPECT_TRUE(
        zotest::consoleSaw("ActionMove::LoadActionFile : Only player one or two supported!"));
    EXPECT_TRUE(
        zotest::consoleSaw("ActionTeleport::LoadActionFile : Only player one or two supported!"));
    frame();
    // The first frame starts the walk and sets the flag; the second finds that the character does
    // not get on and ends the action, long before its 5 s.
    EXPECT_TRUE(boy->mMovingToTarget);
    frame();
    EXPECT_TRUE(action(0)->mFinished) << "speed scale 0: the character does not walk";
    EXPECT_FALSE(boy->mMovingToTarget);
    EXPECT_EQ(boy->mPosition.x, 0.0f);

    zotest::consoleLines().clear();
    // A known target is set beforehand so that the check for 40 shows that the failed start wrote
    // nothing. The x of 9000 is where no ground is found.
    boy->mTarget = zo_vector3d(40, boy->mPosition.y, 0);
    scene("N", act(1, "Move", 0, 0.01f, 5, "Player=0;Target=9000,0;Speed=1"));
    frame();
    EXPECT_TRUE(zotest::consoleSaw("ActionMove::StartAction : Unable to find ground!"));
    EXPECT_FALSE(boy->mMovingToTarget) << "the flag stays as it was";
    EXPECT_EQ(boy->mTarget.x, 40.0f);
}

TEST_F(SceneTest, ActionsOfAModeWithoutCharactersOnlyRunTheirTimers)
{
    addFloor();
    // No character is given to the mode here, so the move and the teleport have nobody to act on
    // and must still come to an end.
    scene("E", act(1, "Move", 0, 0.01f, 0.1f, "Player=0;Target=10,10;Speed=1") +
                   act(2, "Teleport", 0, 0.01f, 0.1f, "Player=0;TeleportPosition=10,10") +
                   act(3, "InitTuto", 0, 0.01f, 0.1f) + act(4, "InitEndOfGame", 0, 0.01f, 5));
    int frames = 0;
    while (scenes->mRunning && frames < 100) {
        frame();
        frames++;
    }
    EXPECT_FALSE(scenes->mRunning);
    // 0.1 s takes four frames at 32 ms each. The end of game has a Duration of 5 s, which would be
    // 157 frames, so staying below 10 shows that it does not wait for its timer.
    EXPECT_LT(frames, 10) << "0.1 s timers, the teleport and the end of game at once";

    // players the mode does not have (a negative number passes the load's check)
    Character *boy = makeCharacter({0, 0, 0});
    mode->mFirst = boy;
    // Only the first character is set, so player 1 is within the allowed range but absent, and -1
    // is no player at all. Neither action may fall back on the character that is there.
    scene("P", act(1, "Move", 0, 0.01f, 0.1f, "Player=-1;Target=10,10;Speed=1") +
                   act(2, "Teleport", 0, 0.01f, 0.1f, "Player=1;TeleportPosition=10,10"));
    for (frames = 0; scenes->mRunning && frames < 100; frames++)
        frame();
    EXPECT_FALSE(scenes->mRunning);
    EXPECT_EQ(boy->mPosition.x, 0.0f);
    EXPECT_FALSE(boy->mMovingToTarget);
}
