// The game played through by one player, on the built disc, with the remote alone: the
// avatar walked to each marker, the level chosen on the marker's menu, the mini-game
// played to a pass by its autopilot (game/core/tests/mode_pilots.h: each plays by the
// game's own rules), the result screen passed and the garden back. The whole game is a
// list of steps in the order a player wins them; each test plays one step from the
// profile the steps before it are checked to save (step 0 from a new profile, which
// reads the tutorial first) and checks the "GARD" medal words after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/core/tests/mode_pilots.h"
#include "game/menu/dizozemenu.h"
#include "game/minigames/garden/contextmenu.h"
#include "game/minigames/garden/dayevents.h"
#include "game/minigames/garden/gardenentities.h"
#include "game/minigames/garden/minigamedizoze.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

using pilots::Remote;

MiniGameDizoze *garden()
{
    return zotest::runningModeAs<MiniGameDizoze>();
}

Profile *current()
{
    ProfileManager *m = ProfileManager::getexistinginstance();
    return m ? m->GetCurrentProfile() : nullptr;
}

// What the player does next: a mini-game passed at a level (0 bronze, 1 silver, 2 gold),
// or the season item of the dog's menu.
struct Goal {
    int id; // kSeason for the season item
    int level;
};
const int kSeason = -1;

// The summer markers in the order their requirements open them, then winter's.
const int kSummer[] = {3, 0, 1, 2, 8, 7, 5, 9};
const int kWinter[] = {4, 6};

// The player: walks the garden to the marker of the next goal, chooses its level on the
// marker's menu, lets the mode's autopilot play, and comes back; a round not passed is
// played again. Every A the garden asks for (tutorial pages, announcements, the end
// message) is given.
class Player
{
public:
    explicit Player(std::vector<Goal> goals) : mGoals(std::move(goals)) {}

    void frame(int32_t f)
    {
        Remote r;
        MiniGame *mode = zotest::runningMode();
        Profile *p = current();
        if (!done() && mGoals[mNext].id == kSeason && p && p->mSeason == 1) {
            note("winter at frame " + std::to_string(f));
            mNext++;
        }
        if (MiniGameDizoze *g = garden())
            r = hub(g, f);
        else if (mode) {
            mLeft = mLeft || mPlaying;
            r = mPilots.frame(mode, f);
        }
        zotest::GameRun::setRemote(0, r.x, r.y, r.held);
    }

    bool done() const { return mNext >= mGoals.size(); }
    size_t goalsReached() const { return mNext; }
    int rounds() const { return mRounds; }
    std::vector<std::string> log;

private:
    void note(const std::string &line)
    {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        log.push_back(line);
    }

    Remote press(zo_vector2d centre, WGWidget *button, int32_t f)
    {
        const zo_vector2d cursor = WGCursor::getinstance()->GetPosition(0);
        if (button->IsEnabled() && button->Contains(cursor) && f - mPressedAt >= 8)
            mPressedAt = f;
        return Remote{centre.x, centre.y, f - mPressedAt < 2 ? uint32_t(SDK_REMOTE_A) : 0u};
    }

    static zo_vector2d centreOf(WGWidget *w)
    {
        return zo_vector2d(w->GetX() + w->GetWidth() / 2.0f, w->GetY() + w->GetHeight() / 2.0f);
    }

    Remote hub(MiniGameDizoze *g, int32_t f)
    {
        Profile *p = current();
        if (mLeft && p) {
            // back from a round: on to the next goal once its medal is recorded
            mPlaying = mLeft = false;
            const Goal &goal = mGoals[mNext];
            const bool passed = p->GetLevel(goal.id) >= goal.level + 1;
            note((passed ? "passed " : "failed ") + std::to_string(goal.id) + "/" +
                 std::to_string(goal.level) + " at frame " + std::to_string(f));
            if (passed)
                mNext++;
        }
        switch (g->mState) {
        case MiniGameDizoze::eStateTutorial:
        case MiniGameDizoze::eStateUnlockable:
        case MiniGameDizoze::eStateNewMiniGame:
        case MiniGameDizoze::eStateWinterUnlock:
        case MiniGameDizoze::eStateEndMessageShown:
            // A let go every ten frames: a page, an announcement, the end message
            return Remote{128.0f, 128.0f, (f % 10) < 2 ? uint32_t(SDK_REMOTE_A) : 0u};
        case MiniGameDizoze::eStateGame:
            break;
        default:
            return Remote{};
        }
        if (done() || !g->mAvatar)
            return Remote{};
        const Goal &goal = mGoals[mNext];
        const zo_vector3d at = g->mAvatar->GetPosition();
        if (goal.id == kSeason) {
            ContextualMenu *menu = g->mDogMenu;
            if (menu && menu->GetState() == ContextualMenu::eOpen && !g->mSeasonChangeRequested) {
                WGWidget *button = menu->GetRoot()->GetChild(2)->mButton;
                return press(centreOf(button), button, f);
            }
            if (g->mSeasonChangeRequested || !g->mDog)
                return Remote{};
            return Remote{128.0f, 128.0f, mWalk.toward(at, g->mDog->GetPosition(), 120.0f, f)};
        }
        ContextualMenu *menu = g->mGameMenu;
        if (menu && menu->GetState() == ContextualMenu::eOpen && menu->GetMiniGameId() == goal.id) {
            ContextualMenuItem *items[3] = {g->mBronzeItem, g->mSilverItem, g->mGoldItem};
            WGWidget *button = items[goal.level]->mButton;
            const Remote r = press(centreOf(button), button, f);
            if (r.held && f == mPressedAt && !mPlaying) {
                mPlaying = true;
                mRounds++;
            }
            return r;
        }
        for (DayEvent *e : g->mDayEvents)
            if (e->mMiniGameId == goal.id)
                return Remote{128.0f, 128.0f, mWalk.toward(at, e->GetPosition(), 120.0f, f)};
        return Remote{};
    }

    std::vector<Goal> mGoals;
    size_t mNext = 0;
    bool mPlaying = false; // a level was pressed
    bool mLeft = false;    // and its mini-game ran
    int mRounds = 0;
    int32_t mPressedAt = -100;
    pilots::Walker mWalk;
    pilots::ModePilots mPilots;
};

// The whole game in the order one player wins it: every summer marker at each level as
// the markers open, the season item at eight silver and gold medals, then winter.
std::vector<Goal> wholeGame()
{
    std::vector<Goal> goals;
    for (int id : kSummer)
        for (int level = 0; level < 3; level++)
            goals.push_back(Goal{id, level});
    goals.push_back(Goal{kSeason, 0});
    for (int id : kWinter)
        for (int level = 0; level < 3; level++)
            goals.push_back(Goal{id, level});
    return goals;
}

// The profile the goals before a step leave: the intro read, their medals recorded in
// the order they were won (as the result screen records them, with the improvements
// they unlock, announced since), their markers announced, the season they lead to.
void startFrom(const std::vector<Goal> &before)
{
    Profile *p = current();
    ASSERT_NE(p, nullptr);
    p->mIntroPending = 0;
    bool winter = false;
    for (const Goal &goal : before) {
        if (goal.id == kSeason) {
            winter = true;
            continue;
        }
        p->SetLevel(goal.id, goal.level + 1);
        p->mDayEvents |= 1u << goal.id;
    }
    p->mUnlockPending = 0;
    if (winter) {
        p->mSeason = 1;
        p->mWinterUnlockShown = 1;
        p->SwitchAvatarOnSeasonChange();
    }
    ProfileManager::getinstance()->Save();
}

// The medals the goals win, by mini-game.
std::vector<int> medalsOf(const std::vector<Goal> &goals)
{
    std::vector<int> medals(Profile::NbMiniGame, 0);
    for (const Goal &goal : goals)
        if (goal.id >= 0 && goal.level + 1 > medals[size_t(goal.id)])
            medals[size_t(goal.id)] = goal.level + 1;
    return medals;
}

// The save's medal of a mini-game: "GARD" slot 0, a big-endian word per mini-game.
int savedMedal(const zotest::GameReport &r, int id)
{
    const size_t at = size_t(Profile::OffMedals + 4 * id);
    if (r.savePayload.size() < at + 4)
        return -1;
    const uint8_t *b = r.savePayload.data() + at;
    return int(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
}

// Step n of the whole game from the profile the steps before it leave (a new profile for
// step 0): the run ends once the goal is reached and the garden is back.
zotest::GameReport playStep(size_t n, int frames, Player &player)
{
    const std::vector<Goal> game = wholeGame();
    const std::vector<Goal> before(game.begin(), game.begin() + long(n));
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, -1, frames);
    o.drawPixels = false; // what the garden and the modes show is checked elsewhere
    zotest::GameRun run(o);
    run.onFrame = [&](int32_t f) {
        if (f == 0 && n > 0)
            startFrom(before);
        player.frame(f);
        if (player.done() && (garden() || !run.report().ends.empty()))
            run.quit();
    };
    zotest::GameReport r = run.run();
    std::printf("%d rounds in %d frames, %.1f ms logic and %.1f ms drawing a frame\n",
                player.rounds(), r.frames, r.meanLogicMs(), r.meanRenderMs());
    return r;
}

// The save after step n: the medals of steps 0..n, in the "GARD" words and as the
// profile reader reads them.
void expectSavedMedals(const zotest::GameReport &r, size_t n)
{
    const std::vector<Goal> game = wholeGame();
    const std::vector<int> medals =
        medalsOf(std::vector<Goal>(game.begin(), game.begin() + long(n) + 1));
    ASSERT_EQ(r.saveAnswer, 1);
    for (int id = 0; id < Profile::NbMiniGame; id++) {
        EXPECT_EQ(r.slots[0].medals[id], medals[size_t(id)]) << "mini-game " << id;
        EXPECT_EQ(savedMedal(r, id), medals[size_t(id)]) << "GARD word of mini-game " << id;
    }
}

// The steps of the whole game, in order.
std::vector<size_t> stepsPlayed()
{
    std::vector<size_t> steps(wholeGame().size());
    for (size_t n = 0; n < steps.size(); n++)
        steps[n] = n;
    return steps;
}

class GameProgression : public ::testing::TestWithParam<size_t>
{
};

} // namespace

// Each step plays one goal of the whole game through the hub from the profile the steps
// before it are checked to save; the first starts from a new profile and reads the
// tutorial.
TEST_P(GameProgression, TheStepIsReachedThroughTheHubAndSaved)
{
    const size_t n = GetParam();
    const Goal goal = wholeGame()[n];
    Player player({goal});
    const zotest::GameReport r = playStep(n, 9000, player);
    EXPECT_TRUE(player.done()) << "mini-game " << goal.id << " level " << goal.level;
    EXPECT_TRUE(r.quitByHarness);
    expectSavedMedals(r, n);
    // the season item leaves the garden for winter; winter's steps start there
    const bool winter = goal.id == kSeason || n > size_t(3 * std::size(kSummer));
    EXPECT_EQ(r.slots[0].season, winter ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(WholeGame, GameProgression, ::testing::ValuesIn(stepsPlayed()));

// The end of the whole game, from the menu as the player comes back to it: with the
// profile every step leaves (ten golds), the garden plays the final scene, shows the end
// message until A, and leaves; the menu shows the credits, and the save keeps the ten
// golds with the final scene marked as seen.
TEST(GameProgressionEnd, TenGoldsPlayTheFinalSceneThenTheCredits)
{
    zotest::GameOptions o;
    o.disc = ZO_TEST_GAMEDISC;
    o.frames = 2400;
    o.drawPixels = false;
    Player player({});
    std::vector<int> states;
    bool started = false;
    int32_t creditsAt = -1;
    zotest::GameRun run(o);
    run.onFrame = [&](int32_t f) {
        CoreGame *core = CoreGame::Get();
        auto *menu = core ? dynamic_cast<DizozeMenu *>(core->GetRootGame()) : nullptr;
        if (!started && menu && f >= 14) { // the game runs from frame 11 on
            started = true;
            startFrom(wholeGame());
            menu->StartMinigame(-1);
        }
        if (MiniGameDizoze *g = garden())
            if (states.empty() || states.back() != g->mState)
                states.push_back(g->mState);
        player.frame(f);
        if (started && !garden() && menu &&
            menu->GetCurrentScreenId() == DizozeMenu::eScreenCredits && creditsAt < 0) {
            creditsAt = f;
        }
        if (creditsAt >= 0 && f >= creditsAt + 30)
            run.quit();
    };
    const zotest::GameReport r = run.run();
    ASSERT_TRUE(started);
    EXPECT_EQ(states, (std::vector<int>{
                          MiniGameDizoze::eStateGame, MiniGameDizoze::eStateCameraOnPlayer,
                          MiniGameDizoze::eStateEndMessage, MiniGameDizoze::eStateEndMessageShown,
                          MiniGameDizoze::eStateLeave}));
    EXPECT_GE(creditsAt, 0) << "the menu never showed the credits";
    EXPECT_TRUE(r.quitByHarness);
    ASSERT_EQ(r.saveAnswer, 1);
    for (int id = 0; id < Profile::NbMiniGame; id++) {
        EXPECT_EQ(r.slots[0].medals[id], 3) << "mini-game " << id;
        EXPECT_EQ(savedMedal(r, id), 3) << "GARD word of mini-game " << id;
    }
    EXPECT_FALSE(r.slots[0].finalScenePending);
    EXPECT_EQ(r.slots[0].season, 1);
}
