// Events, the chain of game modes in a hosting game installed headless, the factory
// and the test modes.
#include "game/core/tests/game_fixture.h"

#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "framework/wg_launchscreen.h"
#include "game/core/coregame.h"
#include "game/core/dizozeapp.h"
#include "game/core/events.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/core/profile.h"
#include "game/core/testmodes.h"
#include "game/minigames/throwfight/throwfightvariants.h"
#include "tests/support/zo_testconsole.h"

namespace
{

// One log shared by the modes and listeners of a test, so the order between different objects can
// be compared. Destructors write to it too; a test clears it just before the step it checks.
std::vector<std::string> g_log;

// A listener that logs its calls and answers what it is told.
struct LogListener : EventDispatcher::EventListener {
    std::string name;
    int answer;
    // An answer of 1 ends the dispatch at this listener, 0 lets the next one have the event.
    LogListener(std::string n, int a) : name(std::move(n)), answer(a) {}
    ~LogListener() override { g_log.push_back(name + " freed"); }
    int OnEventMiniGameEnd(const Event &event) override
    {
        // The pointer form of the cast gives null for other arguments, which are then logged as
        // "?".
        auto *args = dynamic_cast<EventArgsMiniGameEnd *>(&event.Args());
        g_log.push_back(
            name + " end " +
            (args ? std::to_string(args->mFirstResult) + "," + std::to_string(args->mSecondResult)
                  : std::string("?")));
        return answer;
    }
    int OnEventProgramKilled(const Event &) override
    {
        g_log.push_back(name + " killed");
        return answer;
    }
};

// A game mode that logs every step under its name.
class LogMode : public MiniGame
{
public:
    // Uses the default MiniGame constructor, so these modes answer the id eGameNone.
    explicit LogMode(std::string n) : name(std::move(n)) {}
    ~LogMode() override { g_log.push_back(name + " deleted"); }
    void Load() override { log("Load"); }
    void Unload() override { log("Unload"); }
    void InitLocalValues() override {}
    void Restart() override {}
    void LoadWorld() override
    {
        // Each step is logged before the base method runs, so the log shows the order in which
        // steps were entered, even where a base call sets off further steps.
        log("LoadWorld");
        MiniGame::LoadWorld();
    }
    void CreateScreens(const char *n) override
    {
        log("CreateScreens");
        MiniGame::CreateScreens(n);
    }
    void Start() override
    {
        log("Start");
        MiniGame::Start();
    }
    void Init() override
    {
        log("Init");
        MiniGame::Init();
    }
    void Clear() override
    {
        log("Clear");
        MiniGame::Clear();
    }
    void Update() override
    {
        log("Update");
        MiniGame::Update();
        // Ends the mode from within its own update. The log line after the event reads the name
        // member, so a parent that deleted the child directly would make this a use of freed
        // memory.
        if (endOnUpdate) {
            SendEventMiniGameEnd(4, 2);
            // still alive after its own end event: the parent only asked
            log("after end");
        }
    }
    void log(const char *step) { g_log.push_back(name + " " + step); }
    std::string name;
    bool endOnUpdate = false;
};

// Removes or restarts the child that ended (a request, carried out later).
struct ParentListener : EventDispatcher::EventListener {
    MiniGame &parent;
    bool restart;
    // Holds the parent by reference and belongs to the child's dispatcher, so the parent has to
    // outlive the child.
    ParentListener(MiniGame &p, bool r) : parent(p), restart(r) {}
    // Uses the Request methods because the child that sent the event is still running. The direct
    // removal would pull it away under its own Update.
    int OnEventMiniGameEnd(const Event &) override
    {
        if (restart)
            parent.RequestRestartChild();
        else
            parent.RequestRemoveChild();
        return 1;
    }
};

// Callers pass the name with its trailing space: "a " finds "a Update" but not a line of a mode
// called "ab".
std::vector<std::string> logOf(const std::string &prefix)
{
    std::vector<std::string> out;
    for (const std::string &line : g_log)
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    return out;
}

// The same prefix search over the captured console, where the chain methods print a label such as
// "CreateChild-InstallBase" for each step.
std::vector<std::string> consoleWith(const std::string &prefix)
{
    std::vector<std::string> out;
    for (const std::string &line : zotest::consoleLines())
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    return out;
}

} // namespace

TEST(Events, ListenersRunInInsertionOrderOnceEachAndAnAnswerOfOneStops)
{
    g_log.clear();
    {
        // The listeners are made with new because the dispatcher deletes them. The inner block
        // ends its life early, so that the frees can be checked afterwards.
        EventDispatcher d;
        EventArgsMiniGameEnd args(3, 1);
        Event event(args);
        d.DispatchEventMiniGameEnd(event); // no listeners: nothing
        // allocated so that the second has the lower address as often as not
        auto *second = new LogListener("second", 0);
        auto *first = new LogListener("first", 0);
        d.AddListener(first);
        d.AddListener(second);
        d.AddListener(first); // already there
        d.AddListener(nullptr);
        // The repeated listener and the null one are not counted. Holding a listener twice would
        // run it twice for each event.
        EXPECT_EQ(d.GetListenerCount(), 2);
        d.DispatchEventMiniGameEnd(event);
        EXPECT_EQ(g_log, (std::vector<std::string>{"first end 3,1", "second end 3,1"}));

        // With an answer of 1 from the first listener the second sees neither event: the stop
        // applies to both kinds of dispatch.
        first->answer = 1;
        g_log.clear();
        d.DispatchEventMiniGameEnd(event);
        d.DispatchEventProgramKilled(event);
        EXPECT_EQ(g_log, (std::vector<std::string>{"first end 3,1", "first killed"}));
        g_log.clear();
    }
    // the dispatcher frees what it holds
    EXPECT_EQ(g_log, (std::vector<std::string>{"first freed", "second freed"}));
}

TEST(Events, PlantedArgumentsCarryTheirType)
{
    EventArgsPlanted args(7);
    Event event(args);
    EXPECT_EQ(&event.Args(), &args);
    // The reference cast throws std::bad_cast on a wrong type while the pointer cast below gives
    // null, so both lines together pin the exact argument type.
    EXPECT_EQ(dynamic_cast<EventArgsPlanted &>(event.Args()).GetPlantType(), 7);
    EXPECT_EQ(dynamic_cast<EventArgsMiniGameEnd *>(&event.Args()), nullptr);
}

// Sets up a hosting game without the start-up sequence. Tests build a chain with startRoot and
// startChild, then drive it through core->Update or core->RunChainRequests and compare the log and
// the console labels.
class ChainTest : public GameTest
{
protected:
    std::unique_ptr<DizozeApp> app;
    CoreGame *core = nullptr;

    void SetUp() override
    {
        GameTest::SetUp();
        g_log.clear();
        app.reset(new DizozeApp(WGApp::WithoutStartUp()));
        core = new CoreGame(WGMiniGame::ePlayerConfDefault);
    }
    void TearDown() override
    {
        // A test may have destroyed the host itself and set core to null. Otherwise the host goes
        // first, while the application it was made under still exists.
        if (core) {
            core->Uninstall();
            delete core;
        }
        app.reset();
        GameTest::TearDown();
    }

    // A root loaded into the hosting game as StartGame loads one.
    LogMode *startRoot()
    {
        auto *root = new LogMode("root");
        // The host takes the root over and deletes it at the end, so tests must not delete it.
        core->SetRootGame(root);
        root->LoadWorld();
        root->Load();
        core->InstallBase();
        root->CreateScreens("");
        root->Start();
        root->Init();
        // Comes last, once the root is fully initialised: from here on the host takes the root for
        // the bottom of the chain and updates it. The log is then cleared, so tests see only what
        // follows.
        core->SetUltimateChild();
        g_log.clear();
        return root;
    }
    // child started by parent with the base listener and an end listener.
    LogMode *startChild(MiniGame *parent, const char *name, bool restart = false)
    {
        // CreateChild returns the mode it accepted, and from then on the child belongs to the
        // chain. The listeners are added only after that, the base one first, in the same order as
        // the loader does it.
        auto *child = new LogMode(name);
        EXPECT_EQ(parent->CreateChild(child), child);
        child->AddListener(new MiniGame::MiniGameEventListener(*parent));
        child->AddListener(new ParentListener(*parent, restart));
        return child;
    }
};

TEST_F(ChainTest, CreateChildRunsItsStepsInOrderAndRefusesNullOrASecondChild)
{
    LogMode *root = startRoot();
    EXPECT_EQ(root->GetUltimateChild(), root);
    zotest::consoleLines().clear();
    LogMode *a = startChild(root, "a");
    // The parent is cleared and unloaded before the child loads anything, so the resources of the
    // two are not held at the same time.
    EXPECT_EQ(g_log, (std::vector<std::string>{"root Clear", "root Unload", "a LoadWorld", "a Load",
                                               "a CreateScreens", "a Start", "a Init"}));
    // The console shows the steps of the host that the modes cannot log: the base is uninstalled
    // before the parent is cleared, released after its unload, and installed again between the
    // child's Load and CreateScreens.
    EXPECT_EQ(
        consoleWith("CreateChild-"),
        (std::vector<std::string>{"CreateChild-UninstallBase", "CreateChild-MiniGame::Clear",
                                  "CreateChild-MiniGame::Unload", "CreateChild-ReleaseBase",
                                  "CreateChild-MiniGame::LoadWorld", "CreateChild-MiniGame::Load",
                                  "CreateChild-InstallBase", "CreateChild-MiniGame::CreateScreens",
                                  "CreateChild-CoreGame::InitGameActors",
                                  "CreateChild-MiniGame::Start", "CreateChild-MiniGame::Init"}));
    EXPECT_EQ(core->mUltimateChild, a);
    EXPECT_NE(core->mBase, nullptr);

    g_log.clear();
    auto *other = new LogMode("other");
    // A refusal comes before any step, hence the empty log. The refused mode still belongs to the
    // caller, which is why the test deletes it at the end.
    EXPECT_EQ(root->CreateChild(other), nullptr);
    EXPECT_EQ(root->CreateChild(nullptr), nullptr);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(root->GetChild(), a);
    delete other;
}

TEST_F(ChainTest, AChildEndingInsideItsUpdateIsRemovedAfterItAndItsParentRunsAgain)
{
    LogMode *root = startRoot();
    LogMode *a = startChild(root, "a");
    LogMode *b = startChild(a, "b");
    EXPECT_EQ(root->GetUltimateChild(), b);
    EXPECT_EQ(core->mUltimateChild, b);
    b->endOnUpdate = true;
    g_log.clear();
    zotest::consoleLines().clear();
    // Only the bottom of the chain is updated, so neither root nor a logs an Update. The removal
    // waits until b's update has returned, then b is deleted before a loads again.
    core->Update(); // ASan: b touches itself after its end event
    EXPECT_EQ(g_log, (std::vector<std::string>{"b Update", "b after end", "b Clear", "b Unload",
                                               "b deleted", "a LoadWorld", "a Load",
                                               "a CreateScreens", "a Start", "a Init"}));
    std::vector<std::string> labels;
    // Twelve labels in order. Unlike the creation of a child, a removal begins with the loading
    // screen. Clear and Unload are those of the child, LoadWorld to Init those of its parent.
    for (const char *step :
         {"StartLoadingScreen", "UninstallBase", "Clear", "Unload", "ReleaseBase", "LoadWorld",
          "Load", "InstallBase", "CreateScreens", "InitGameActors", "Start", "Init"})
        labels.push_back(std::string("RemoveChild-") + step);
    EXPECT_EQ(consoleWith("RemoveChild-"), labels);
    EXPECT_EQ(a->GetChild(), nullptr);
    EXPECT_EQ(core->mUltimateChild, a);
    // the end saved the profiles
    EXPECT_TRUE(std::ifstream(flashFile("GARD.sav")).good());

    g_log.clear();
    // A second frame shows that the request was used up: a runs normally and nothing is removed
    // again.
    core->Update();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a Update"}));
}

TEST_F(ChainTest, RestartChildReloadsTheSameObjectOnce)
{
    LogMode *root = startRoot();
    LogMode *a = startChild(root, "a", true);
    // The flag survives the reload because Init does not reset it, so a second update would ask
    // for another restart. One update is run and the flag is then taken back.
    a->endOnUpdate = true;
    g_log.clear();
    zotest::consoleLines().clear();
    core->Update();
    a->endOnUpdate = false;
    // The same steps as a removal but without "a deleted", and it is the child, not the parent,
    // that loads again. The pointer checks below confirm that the object was kept.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a Update", "a after end", "a Clear", "a Unload",
                                               "a LoadWorld", "a Load", "a CreateScreens",
                                               "a Start", "a Init"}));
    EXPECT_EQ(consoleWith("RestartChild-").size(), 12u);
    EXPECT_EQ(consoleWith("RestartChild-").front(), "RestartChild-StartLoadingScreen");
    EXPECT_EQ(root->GetChild(), a);
    EXPECT_EQ(core->mUltimateChild, a);
}

TEST_F(ChainTest, DestroyingTheHostTakesTheChainApartFromTheBottom)
{
    LogMode *root = startRoot();
    LogMode *a = startChild(root, "child");
    startChild(a, "grandchild");
    g_log.clear();
    core->Uninstall();
    delete core;
    core = nullptr;
    // Only the grandchild is cleared and unloaded, because the other two already were when each
    // handed over to its child. For them deletion is all that is left, from the bottom upwards.
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"grandchild Clear", "grandchild Unload",
                                        "grandchild deleted", "child deleted", "root deleted"}));
    EXPECT_EQ(GameGlobals::getexistinginstance(), nullptr);
}

TEST_F(ChainTest, ChainRequestsMadeOutsideAnUpdateRunAtTheStartOfTheNextFrame)
{
    LogMode *root = startRoot();
    auto *pending = new LogMode("a");
    // The request takes over the mode, so the test keeps only a pointer to look at.
    root->RequestStartChild(pending);
    EXPECT_EQ(root->GetChild(), nullptr) << "nothing happens before the safe point";
    g_log.clear();
    core->Update();
    EXPECT_EQ(root->GetChild(), pending);
    EXPECT_EQ(logOf("a ").back(), "a Update") << "the new child runs in the same frame";
    // a start asked while there is a child is refused and the pending mode freed
    root->RequestStartChild(new LogMode("b"));
    g_log.clear();
    core->RunChainRequests();
    EXPECT_EQ(g_log, (std::vector<std::string>{"b deleted"}));
    EXPECT_EQ(root->GetChild(), pending);
}

TEST_F(ChainTest, FactoryIdsAndTheModesTheyMake)
{
    // the menu, the garden, the mini-games and the avatar chooser have their own tests;
    // the test launcher and the empty mode (any id without a mode) answer their own ids
    struct Case {
        // The id asked for. The mode answers its own id instead: asked for 42, it says eGameEmpty.
        int id;
        bool loader;
    } cases[] = {{eGameNone, false},        {14, false}, {eGameEmpty, false},
                 {eGameTestLauncher, true}, {13, false}, {42, false}};
    for (const Case &c : cases) {
        // These modes never join a chain, so the test owns and frees them.
        std::unique_ptr<MiniGame> mode(CoreGame::CreateMiniGame(c.id, 0));
        ASSERT_NE(mode, nullptr) << c.id;
        // Both casts are checked for each id, so a mode has to be exactly one of the two kinds.
        EXPECT_EQ(dynamic_cast<MiniGameLoader *>(mode.get()) != nullptr, c.loader) << c.id;
        EXPECT_EQ(dynamic_cast<MiniGameEmpty *>(mode.get()) != nullptr, !c.loader) << c.id;
        EXPECT_EQ(mode->GetMiniGameId(), c.loader ? eGameTestLauncher : eGameEmpty) << c.id;
    }
    std::unique_ptr<MiniGame> chooser(CoreGame::CreateMiniGame(eGameAvatarChooser, 0));
    EXPECT_EQ(dynamic_cast<MiniGameEmpty *>(chooser.get()), nullptr);
    EXPECT_EQ(chooser->GetMiniGameId(), eGameAvatarChooser);
    LogMode base("base");
    EXPECT_EQ(base.GetMiniGameId(), eGameNone);
    GameGlobals *globals = GameGlobals::getinstance();
    EXPECT_EQ(globals->mGameplayMode, 1);
    EXPECT_EQ(globals->mPlayerTwoCharacter, 2);
    EXPECT_EQ(globals->mHubFirstLoad, 1);
    EXPECT_EQ(SplashAIPosition[1][1], 60.0f);
    EXPECT_EQ(SplashAIPositionSnow[2][0], 30.0f);
}

TEST_F(ChainTest, PlayTimeCountsAtMostOneSecondAFrame)
{
    // 58 frames of 17 ms make 986 ms, still no second. The 59th makes 1003 ms: one second is
    // counted and 3 ms are carried over.
    for (int frame = 1; frame <= 59; frame++) {
        core->AddPlayTime(17.0f);
        EXPECT_EQ(core->mPlayTimeSeconds, frame == 59 ? 1 : 0) << frame;
    }
    EXPECT_FLOAT_EQ(core->mPlayTimeRemainder, 3.0f);
    // 3 + 5000 = 5003 ms, of which one call takes a single second. The other 4003 ms stay in the
    // remainder and are not lost.
    core->AddPlayTime(5000.0f); // a long frame
    EXPECT_EQ(core->mPlayTimeSeconds, 2);
    EXPECT_FLOAT_EQ(core->mPlayTimeRemainder, 4003.0f);
    // The frame time is scaled by the application's speed: 100 ms at 0.5 adds 50 ms.
    app->ChangeSpeed(0.5f);
    core->mPlayTimeRemainder = 0.0f;
    core->AddPlayTime(100.0f);
    EXPECT_FLOAT_EQ(core->mPlayTimeRemainder, 50.0f);
}

TEST_F(ChainTest, CameraLimitsFollowTheSeason)
{
    startRoot();
    core->InitCameraSettings(); // no camera yet: nothing
    core->mCamera = new WGCamera;
    // Only the smallest z depends on the season, -3504 for 0 and -2800 for 1. The other limits are
    // checked in both passes to show that they stay the same.
    for (int season : {0, 1}) {
        ProfileManager::getinstance()->GetCurrentProfile()->mSeason = season;
        core->InitCameraSettings();
        const WGCamera::ConstraintDesc &c = core->mCamera->mConstraint;
        EXPECT_EQ(core->mCamera->mMode, 4);
        EXPECT_EQ(c.mPosMin[2], season ? -2800.0f : -3504.0f);
        EXPECT_EQ(c.mPosClamp[0], 4);
        EXPECT_EQ(c.mPosClamp[1], 0);
        EXPECT_EQ(c.mPosMax[2], -475.0f);
        EXPECT_EQ(c.mPosMin[0], -1427.0f);
        EXPECT_EQ(c.mDesiredAngles[1], 4110);
        EXPECT_EQ(c.mAngSnapDistance, 20);
    }
}

TEST_F(ChainTest, TheLoaderWaitsForAPressThenRunsTheWaterBombFight)
{
    auto *loader = new MiniGameLoader(MiniGameMode::eSinglePlayer);
    // Follows the steps of startRoot except for Load, which is empty in the loader. The host owns
    // the loader from here on.
    core->SetRootGame(loader);
    loader->LoadWorld();
    core->InstallBase();
    loader->CreateScreens("");
    loader->Start();
    loader->Init();
    core->SetUltimateChild();
    core->Update();
    EXPECT_EQ(loader->mState, MiniGameLoader::eWaiting);
    EXPECT_EQ(loader->GetChild(), nullptr);
    // Sets the state by hand in place of a button press, so the next update makes the child.
    loader->mState = MiniGameLoader::eRunningChild; // as after an A press
    core->Update();
    MiniGame *child = loader->GetChild();
    ASSERT_NE(child, nullptr);
    EXPECT_NE(dynamic_cast<MiniGameWaterBombFight *>(child), nullptr);
    EXPECT_EQ(child->GetMiniGameId(), MiniGameLoader::ChildId);
    EXPECT_EQ(WGCursor::getinstance()->GetNbrCursors(), 1) << "the fight's one pointer";
    EXPECT_EQ(child->GetListenerCount(), 2);

    // plain arguments: reported, the child stays
    zotest::consoleLines().clear();
    // Arguments of the base type make the listener's cast fail. The requests are run right away to
    // show that none was made.
    EventArgs plain;
    Event event(plain);
    child->DispatchEventMiniGameEnd(event);
    core->RunChainRequests();
    EXPECT_NE(zotest::consoleText().find("MiniGameLoader::MiniGameLoaderEventListener::"
                                         "OnEventMiniGameEnd : Received Invalid EventArgs Type"),
              std::string::npos);
    EXPECT_EQ(loader->GetChild(), child);

    // the child ends: removed at the next frame's start, and a new one made in it
    zotest::consoleLines().clear();
    // Sent outside an update, the event leaves only a request, so the child is still there on the
    // next line.
    child->SendEventMiniGameEnd(0, 0);
    EXPECT_EQ(loader->GetChild(), child);
    core->Update();
    std::vector<std::string> inits;
    for (const std::string &line : zotest::consoleLines())
        if (line == "RemoveChild-Init" || line == "CreateChild-MiniGame::Init")
            inits.push_back(line);
    // Within one frame the old child goes first, which makes the loader the bottom of the chain
    // again, and its own Update then creates the next one. The labels prove this; comparing
    // pointers would not, as the new child may get the freed address.
    EXPECT_EQ(inits, (std::vector<std::string>{"RemoveChild-Init", "CreateChild-MiniGame::Init"}));
    EXPECT_NE(loader->GetChild(), nullptr);
}
