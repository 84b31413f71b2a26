// The tile playground on a 5 x 5 grid centred on (100, 100): cells of 20 units from
// (50, 50). The water runs from the start tile, reports new tiles, sprinklers, the
// finish and blocks; the player's clicks turn dry tiles only.
#include "game/minigames/gardeninghose/tests/hose_fixture.h"

#include <memory>

#include "framework/we_picture.h"
#include "tests/support/zo_testconsole.h"

namespace
{

using Cells = std::vector<std::pair<std::string, std::string>>;

class Playground : public HoseTest
{
protected:
    std::unique_ptr<TilePlayground> build(const std::string &map, int player = 0)
    {
        auto p = std::make_unique<TilePlayground>(game, player, zo_vector2d(100.0f, 100.0f),
                                                  WEString(map.c_str()));
        p->mWaterStep = 0.5f;
        return p;
    }
    // One frame with a water tick and the cursor away from the grid; the messages.
    static int tick(TilePlayground &p)
    {
        p.Update(false, zo_vector2d(0.0f, 0.0f), true);
        return p.GetLatestMessages();
    }
    static zo_vector2d cellCentre(int row, int column)
    {
        return zo_vector2d(60.0f + 20.0f * column, 60.0f + 20.0f * row);
    }
};

// start -> straight -> sprinkler -> corner (down) -> finish, along row 2
const Cells kCircuit = {
    {"2_0", "5,0"}, {"2_1", "1,0"}, {"2_2", "7,0"}, {"2_3", "3,0"}, {"3_3", "6,3"}};

TEST_F(Playground, WaterRunsThroughTheCircuitAndReportsEachStep)
{
    addMap("circuit.cfg", kCircuit);
    auto p = build("circuit.cfg");
    EXPECT_EQ(p->mCurrentRow, 2);
    EXPECT_EQ(p->mCurrentColumn, 0);
    EXPECT_EQ(p->GetTile(2, 1)->mPosition.x, 70.0f);
    EXPECT_EQ(p->GetTile(2, 1)->mPosition.y, 90.0f);
    // the start is full: the first tick moves on; each dry tile takes two ticks
    const int expected[] = {4, 0, 0, 4, 8, 0, 4, 0, 0, 1};
    for (size_t i = 0; i < sizeof expected / sizeof *expected; i++) {
        const int m = tick(*p);
        EXPECT_EQ(m, expected[i]) << "tick " << i;
        if (m) {
            const Tile *t = p->GetTile(p->mCurrentRow, p->mCurrentColumn);
            EXPECT_EQ(p->mWaterHead.x, t->mPosition.x + 10.0f) << "tick " << i;
            EXPECT_EQ(p->mWaterHead.y, t->mPosition.y + 10.0f) << "tick " << i;
        } else {
            EXPECT_EQ(p->mWaterHead.x, -1.0f) << "tick " << i;
        }
    }
    EXPECT_EQ(p->mCurrentRow, 3);
    EXPECT_EQ(p->mCurrentColumn, 3);
    EXPECT_EQ(p->GetTile(3, 3)->GetType(), Tile::eFinish);
    // the water head is only this frame's
    p->Update(false, zo_vector2d(0.0f, 0.0f), false);
    EXPECT_EQ(p->mWaterHead.x, -1.0f);
    EXPECT_EQ(p->GetLatestMessages(), 0);
}

TEST_F(Playground, OffGridAndClosedSidesBlockOnEveryTick)
{
    struct Case {
        const char *what;
        Cells cells;
        int row, column;
    } cases[] = {
        {"top edge", {{"0_0", "5,3"}}, 0, 0},
        {"left edge", {{"0_0", "5,2"}}, 0, 0},
        {"right edge", {{"4_4", "5,0"}}, 4, 4},
        {"bottom edge", {{"4_4", "5,1"}}, 4, 4},
        {"closed side", {{"2_0", "5,0"}, {"2_1", "1,1"}}, 2, 0},
        {"empty cell", {{"2_0", "5,0"}, {"2_1", "0,0"}}, 2, 0},
        {"unknown code", {{"2_0", "5,0"}, {"2_1", "9,0"}}, 2, 0},
        {"a second start", {{"2_0", "5,0"}, {"2_1", "1,0"}, {"2_2", "5,0"}}, 2, 1},
    };
    for (const Case &c : cases) {
        addMap("blocked.cfg", c.cells);
        auto p = build("blocked.cfg");
        // a second start tile takes the water's start; the straight before it is the test
        if (std::string(c.what) == "a second start") {
            p->mCurrentRow = 2;
            p->mCurrentColumn = 0;
            EXPECT_EQ(tick(*p), Tile::eMessageNewTile);
            tick(*p);
            tick(*p);
        }
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(tick(*p), Tile::eMessageBlocked) << c.what << " tick " << i;
        EXPECT_EQ(p->mCurrentRow, c.row) << c.what;
        EXPECT_EQ(p->mCurrentColumn, c.column) << c.what;
    }
}

TEST_F(Playground, TheFinishReportsFinishNotNewTile)
{
    addMap("short.cfg", {{"1_1", "5,0"}, {"1_2", "6,0"}, {"1_3", "6,2"}});
    auto p = build("short.cfg");
    EXPECT_EQ(tick(*p), Tile::eMessageBlocked) << "the finish's only gate faces away";
    addMap("short.cfg", {{"1_1", "5,0"}, {"1_2", "6,2"}});
    p = build("short.cfg");
    EXPECT_EQ(tick(*p), Tile::eMessageFinish);
}

TEST_F(Playground, ClicksTurnDryTilesOnly)
{
    addMap("circuit.cfg", kCircuit);
    auto p = build("circuit.cfg");
    Tile *straight = p->GetTile(2, 1);
    Tile *corner = p->GetTile(2, 3);
    // hovering shows the highlight; a click turns the tile under the cursor
    p->Update(false, cellCentre(2, 3), false);
    EXPECT_TRUE(corner->GetHighlightVisibility());
    EXPECT_FALSE(straight->GetHighlightVisibility());
    p->Update(true, cellCentre(2, 3), false);
    EXPECT_EQ(corner->mOrientation, 1);
    p->Update(false, cellCentre(2, 1), false);
    EXPECT_FALSE(corner->GetHighlightVisibility());
    EXPECT_TRUE(straight->GetHighlightVisibility());
    // clicks on the start, the sprinkler and an empty cell change nothing
    for (zo_vector2d at : {cellCentre(2, 0), cellCentre(2, 2), cellCentre(0, 0)})
        p->Update(true, at, false);
    EXPECT_EQ(p->GetTile(2, 0)->mOrientation, 0);
    EXPECT_EQ(p->GetTile(2, 2)->mOrientation, 0);
    // water in the straight: no turn, and its highlight goes even under the cursor
    tick(*p);
    tick(*p);
    ASSERT_GT(straight->GetProgress(), 0.0f);
    p->Update(true, cellCentre(2, 1), false);
    EXPECT_EQ(straight->mOrientation, 0);
    EXPECT_FALSE(straight->GetHighlightVisibility());
    // the second player's tiles are highlighted in the second colour
    auto second = build("circuit.cfg", 1);
    EXPECT_STREQ(second->GetTile(2, 1)->mHighlight->GetSprite()->GetName(), "HighlightP2");
    p->RemoveFocusedTile();
    for (int c = 0; c < 5; c++)
        EXPECT_FALSE(p->GetTile(2, c)->GetHighlightVisibility());
}

TEST_F(Playground, AMissingMapLeavesTheWaterBlockedInTheFirstCell)
{
    zotest::consoleLines().clear();
    auto p = build("nomap.cfg");
    EXPECT_TRUE(zotest::consoleSaw("File 'config/MiniGame/DizozeingHose/nomap.cfg' not found."))
        << zotest::consoleText();
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 5; c++)
            EXPECT_EQ(p->GetTile(r, c)->GetType(), Tile::eEmpty);
    // the empty cell fills, then leaves by its left side: off the grid
    EXPECT_EQ(tick(*p), 0);
    EXPECT_EQ(tick(*p), 0);
    EXPECT_EQ(tick(*p), Tile::eMessageBlocked);
    EXPECT_EQ(tick(*p), Tile::eMessageBlocked);
    EXPECT_EQ(p->mCurrentRow, 0);
    EXPECT_EQ(p->mCurrentColumn, 0);
}

TEST_F(Playground, ShadowsCheckerTheGridFromTheTopLeftAndTheLastStartWins)
{
    addMap("starts.cfg", {{"0_1", "5,0"}, {"3_2", "5,1"}, {"1_4", "1"}});
    auto p = build("starts.cfg");
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 5; c++)
            EXPECT_EQ(p->GetTile(r, c)->mShadow != nullptr, (r + c) % 2 == 0) << r << "," << c;
    EXPECT_EQ(p->mCurrentRow, 3);
    EXPECT_EQ(p->mCurrentColumn, 2);
    // a value without a second part is the orientation too: straight, turned once
    EXPECT_EQ(p->GetTile(1, 4)->GetType(), Tile::eStraight);
    EXPECT_EQ(p->GetTile(1, 4)->mOrientation, 1);
    EXPECT_EQ(p->GetTile(1, 4)->mPathSize, kPath);
    EXPECT_EQ(p->GetTile(1, 4)->mRouteTemplate, &game->mStraightTemplate);
    EXPECT_EQ(p->GetTile(3, 2)->mRouteTemplate, &game->mStraightHalfTemplate);
    EXPECT_EQ(p->GetTile(5, 0), nullptr);
    EXPECT_EQ(p->GetTile(-1, 0), nullptr);
}

} // namespace
