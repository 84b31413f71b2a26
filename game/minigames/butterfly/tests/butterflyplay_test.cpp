// Butterfly catching played headless through the harness on a meadow of blue
// butterflies worth 10 points each, with a catch box as large as the screen: the
// instructions, the countdown, volleys of A releases at the screen's centre (each
// followed by a release while the net is still away, which must catch nothing), the
// end sequence and the score screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/core/coregame.h"
#include "game/minigames/butterfly/butterflynet.h"
#include "game/minigames/butterfly/minigamebutterfly.h"
#include "game/minigames/butterfly/tests/butterfly_play.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{
using namespace butterflytest;

} // namespace

TEST(ButterflyPlay, SoloLevel0CatchesEightBlueButterfliesAndWinsBronze)
{
    zotest::GameRun run(options(1, 20));
    Seen seen;
    script(run, 1, 8, seen);
    zotest::GameReport r = run.run();
    ASSERT_TRUE(seen.ended) << "the game ended within the run";
    ASSERT_EQ(seen.volleys, 8);
    for (int v = 0; v < 8; v++)
        EXPECT_EQ(seen.scoreAfter[v], 10 * (v + 1)) << "volley " << v;
    EXPECT_EQ(seen.busyReleases, 8) << "the net was still away at the second releases";
    EXPECT_EQ(seen.scoreAfterBusy, seen.scoreAtBusyRelease);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(80, 0)) << "nothing more while the net was away";
    for (const char *sound : {"MUS_MG_1", "S_MG_BU_SWING", "S_MG_BU_CATCH"})
        EXPECT_NE(std::find(r.sounds.begin(), r.sounds.end(), sound), r.sounds.end()) << sound;
    EXPECT_TRUE(r.messages.empty()) << r.messages.front();
    // 80 passes the 50 required: bronze recorded for mini-game 0 and saved
    ASSERT_EQ(r.saveAnswer, 1);
    EXPECT_EQ(r.slots[0].medals[0], 1);
    EXPECT_EQ(r.savedMedal(0), (zotest::bytes{0, 0, 0, 1}));
}

TEST(ButterflyPlay, TwoPlayersReleasingTogetherEachCatchOne)
{
    zotest::GameRun run(options(2, 6));
    Seen seen;
    script(run, 2, 4, seen);
    zotest::GameReport r = run.run();
    ASSERT_TRUE(seen.ended);
    ASSERT_EQ(seen.volleys, 4);
    for (int v = 0; v < 4; v++)
        EXPECT_EQ(seen.scoreAfter[v], 20 * (v + 1)) << "volley " << v;
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_GT(r.ends[0].first, 0);
    EXPECT_LT(r.ends[0].first, 80) << "player one's share alone";
    EXPECT_EQ(r.ends[0].second, 0);
}

// With the disc's own level, once the instructions are answered the meadow scene shows its
// sky above the hedge and the grass: the frame's upper middle is sky blue; and the net,
// held up at rest, shows its hoop's mesh (its stripes in their tones of light) to the
// camera in the frame's lower part (seen edge-on it would be a line of a few pixels).
TEST(ButterflyPlay, TheMeadowShowsItsSkyAboveTheGrassAndTheNetItsMesh)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, 0, 600);
    zotest::GameRun run(o);
    static int32_t answered, lastPress, blue, mesh;
    answered = blue = mesh = -1;
    lastPress = 0;
    run.onFrame = [&run](int32_t frame) {
        MiniGameButterfly *g = butterflyGame();
        uint32_t held = 0;
        if (g) {
            const bool screen = g->mGameState == MiniGameButterfly::eStateScreen;
            if (!screen && answered < 0)
                answered = frame;
            if (screen && frame >= lastPress + 40)
                lastPress = frame;
            if (screen && lastPress > 0 && frame < lastPress + 2)
                held = SDK_REMOTE_A;
        }
        if (answered >= 0 && frame == answered + 30) {
            blue = zotest::shownBluePermille(0.2f, 0.6f);
            // the mesh's two stripes, each in its three tones of light
            const int32_t tones[6][3] = {{235, 235, 220}, {197, 197, 185}, {160, 160, 150},
                                         {210, 205, 170}, {176, 172, 143}, {143, 139, 116}};
            mesh = 0;
            for (const auto &t : tones)
                mesh += zotest::shownColourPermille(0.55f, 0.9f, t[0], t[1], t[2], 10);
            run.quit();
        }
        zotest::GameRun::setRemote(0, 203.5f, 225.0f, held);
    };
    run.run();
    ASSERT_GE(answered, 0) << "the instructions were never answered";
    EXPECT_GT(blue, 800) << "no sky above the meadow";
    EXPECT_GT(mesh, 10) << "the net's mesh is not seen";
}
