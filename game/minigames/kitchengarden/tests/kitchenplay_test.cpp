// The kitchen garden played headless through the harness on the built disc, solo,
// level 0, with cabbages only: the replay of a remote script recorded once from the
// autopilot of kitchen_play.h (walk to the first growing vegetable, pull it up, three
// times, then walk to crate 1) scores one three-cabbage combo and ends with that score.
//
// To record the script again, run the test build's tool from the source root (one
// command line):
//   build-test/tests/support/record/zo_recordscript kitchen
//     game/minigames/kitchengarden/tests/data/solo_level0.script
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/entity.h"
#include "game/minigames/kitchengarden/minigamekitchendizoze.h"
#include "game/minigames/kitchengarden/tests/kitchen_play.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{
using namespace kitchentest;

const std::string kScript = std::string(ZO_TEST_KITCHENDATA) + "/solo_level0.script";

// What a run saw of the game.
struct Seen {
    int32_t grabs = 0;                // grabs begun
    std::vector<int32_t> scoreSteps;  // the player's score at each change
    std::vector<size_t> bagAtScoring; // the bag's size the frame before each change
    size_t bag = 0;
    int32_t score = 0;
    bool busy = false;
    bool reachedEnd = false;
    float dropDistance = -1.0f; // from crate 1 when the score changed
};

void watch(zotest::GameRun &run, Seen &seen)
{
    if (!run.report().ends.empty()) {
        run.quit();
        return;
    }
    MiniGameKitchenDizoze *g = kitchen();
    if (!g)
        return;
    MiniGameKitchenDizoze::PlayerData &p = g->mPlayerData[0];
    if (p.busy && !seen.busy)
        seen.grabs++;
    if (p.score != seen.score) {
        seen.scoreSteps.push_back(p.score);
        seen.bagAtScoring.push_back(seen.bag);
        if (p.character)
            seen.dropDistance = horizontal(p.character->mPosition, g->mCrates[0]);
    }
    seen.busy = p.busy;
    seen.bag = p.bag.size();
    seen.score = p.score;
    seen.reachedEnd = seen.reachedEnd || g->mGameState == MiniGameKitchenDizoze::eStateEnd;
}

std::vector<std::pair<int32_t, uint32_t>> readScript()
{
    std::vector<std::pair<int32_t, uint32_t>> steps;
    std::ifstream in(kScript);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        int32_t frame;
        uint32_t held;
        s >> frame >> std::hex >> held;
        steps.emplace_back(frame, held);
    }
    return steps;
}

void expectOneComboScored(const Seen &seen, const zotest::GameReport &r)
{
    EXPECT_EQ(seen.grabs, 3);
    ASSERT_EQ(seen.scoreSteps.size(), 1u) << "one drop";
    EXPECT_EQ(seen.scoreSteps[0], 45) << "floor(30 x 1.5)";
    EXPECT_EQ(seen.bagAtScoring[0], 3u);
    EXPECT_LE(seen.dropDistance, 150.0f) << "within the drop range of crate 1";
    EXPECT_TRUE(seen.reachedEnd);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(45, 0));
    // passed (45 needed): bronze for mini-game 8, saved
    ASSERT_EQ(r.saveAnswer, 1);
    EXPECT_EQ(r.slots[0].medals[8], 1);
    EXPECT_EQ(r.savedMedal(8), (zotest::bytes{0, 0, 0, 1}));
}

} // namespace

TEST(KitchenGardenPlay, SoloReplayPicksThreeCabbagesAndScoresTheComboAtCrateOne)
{
    const auto steps = readScript();
    ASSERT_FALSE(steps.empty()) << "no script at " << kScript;
    zotest::GameRun run(options());
    Seen seen;
    size_t next = 0;
    uint32_t held = 0;
    run.onFrame = [&](int32_t frame) {
        watch(run, seen);
        while (next < steps.size() && steps[next].first <= frame)
            held = steps[next++].second;
        zotest::GameRun::setRemote(0, kLeafX, kLeafY, held);
    };
    zotest::GameReport r = run.run();
    expectOneComboScored(seen, r);
}
