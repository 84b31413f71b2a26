// Hose tiles: open gates by kind and orientation, the water's entry, the routes of
// water dots with their half dots and depths, filling and turning.
#include "game/minigames/gardeninghose/tests/hose_fixture.h"

#include <cmath>
#include <memory>

#include "engine/classes/zo_driver.h"
#include "framework/we_picture.h"
#include "framework/wg_sprite.h"

namespace
{

using TilePtr = std::unique_ptr<Tile>;

// Tiles are tested one at a time, without a playground: a test makes a tile, lets water in with
// SetInputGate, then moves it on with SetProgress and RenderFill in that order. Gates are numbered
// clockwise: 0 top, 1 right, 2 bottom, 3 left, so the side opposite a gate is two further on.
class HoseTiles : public HoseTest
{
protected:
    // The owning pointer deletes the tile when the test leaves its scope, also after a failed
    // ASSERT.
    TilePtr tile(int code, int orientation) const { return TilePtr(makeTile(code, orientation)); }
    // Depths are checked as offsets from the driver's near limit, so the expectations hold
    // whatever that limit is.
    static float nearLimit() { return zo_driver::getznearlimit(); }
    // Fills the tile step by step as the playground does, with RenderFill each time.
    static void fill(Tile &t, float step)
    {
        // The step must be above zero or the loop never ends. RenderFill also runs after the last
        // step, which a tile needs to drop its remaining dots. With 0.3 the loop takes four
        // rounds, because 1.2 is held to 1.
        while (t.GetProgress() < 1.0f) {
            t.SetProgress(t.GetProgress() + step);
            t.RenderFill();
        }
    }
};

TEST_F(HoseTiles, OpenGatesByKindAndOrientation)
{
    // Each string lists the open gates in rising order. Kinds with two pipes keep all four sides
    // open whatever the orientation, even 7, while the kinds with one pipe close completely
    // outside 0..3.
    struct Case {
        int code;
        const char *open[5]; // orientations 0..3, then 7 (outside the range)
    } cases[] = {
        {Tile::eStraight, {"13", "02", "13", "02", ""}},
        {Tile::eSprinkler, {"13", "02", "13", "02", ""}},
        {Tile::eCorner, {"23", "03", "01", "12", ""}},
        {Tile::eStart, {"13", "02", "13", "02", ""}},
        {Tile::eFinish, {"1", "2", "3", "0", ""}},
        {Tile::eCross, {"0123", "0123", "0123", "0123", "0123"}},
        {Tile::eDoubleCorner, {"0123", "0123", "0123", "0123", "0123"}},
        {Tile::eEmpty, {"", "", "", "", ""}},
    };
    const int orientations[5] = {0, 1, 2, 3, 7};
    for (const Case &c : cases)
        for (int i = 0; i < 5; i++) {
            TilePtr t = tile(c.code, orientations[i]);
            EXPECT_EQ(openGates(*t), c.open[i])
                << "kind " << c.code << " orientation " << orientations[i];
            EXPECT_EQ(t->GetType(), c.code);
        }
    // the start tile's output follows its orientation, and none outside 0..3
    const char *startOut[5] = {"1", "2", "3", "0", ""};
    // A start tile has two open gates but lets water out of only one, the gate after its
    // orientation: 0 gives 1, 2 gives 3, and 3 wraps round to 0.
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(outputGates(*tile(Tile::eStart, orientations[i])), startOut[i]) << i;
    // constructors open their initial gates before any orientation
    const zo_vector2d size(kCell, kCell);
    EXPECT_EQ(openGates(StraightTile(size, nullptr, 1.0f, 0, 0)), "13");
    EXPECT_EQ(openGates(CornerTile(size, nullptr, 1.0f, 0, 0)), "23");
    // Unlike the straight and the corner, the start and the finish have no open gate until an
    // orientation has been applied.
    EXPECT_EQ(openGates(StartTile(size, nullptr, 1.0f, 0, 0)), "");
    EXPECT_EQ(openGates(FinishTile(size, nullptr, 1.0f, 0, 0)), "");
}

TEST_F(HoseTiles, SetInputGateAnswersOutputsAndBranches)
{
    // The gate is the side where the water comes in, and the output is the other end of the same
    // pipe: a corner at orientation 0 joins 2 and 3, so entering at 3 leaves by 2. On the cross,
    // branch 1 is the vertical pipe and 0 the horizontal one. The double corner joins 0-1 and 2-3
    // at orientation 0, but 0-3 and 1-2 at orientation 1.
    struct Case {
        int code, orientation, gate;
        bool taken;
        const char *output;
        int branch; // -2: the kind has none
    } cases[] = {
        {Tile::eStraight, 0, 3, true, "1", -2},     {Tile::eStraight, 0, 1, true, "3", -2},
        {Tile::eStraight, 0, 0, false, "", -2},     {Tile::eStraight, 1, 2, true, "0", -2},
        {Tile::eSprinkler, 0, 2, false, "", -2},    {Tile::eCorner, 0, 3, true, "2", -2},
        {Tile::eCorner, 0, 2, true, "3", -2},       {Tile::eCorner, 2, 0, true, "1", -2},
        {Tile::eCorner, 0, 1, false, "", -2},       {Tile::eFinish, 0, 1, true, "", -2},
        {Tile::eFinish, 0, 3, false, "", -2},       {Tile::eStart, 0, 1, false, "1", -2},
        {Tile::eEmpty, 0, 0, false, "", -2},        {Tile::eCross, 0, 0, true, "2", 1},
        {Tile::eCross, 3, 2, true, "0", 1},         {Tile::eCross, 0, 1, true, "3", 0},
        {Tile::eCross, 0, 3, true, "1", 0},         {Tile::eDoubleCorner, 0, 0, true, "1", 1},
        {Tile::eDoubleCorner, 0, 1, true, "0", 1},  {Tile::eDoubleCorner, 0, 2, true, "3", 0},
        {Tile::eDoubleCorner, 0, 3, true, "2", 0},  {Tile::eDoubleCorner, 1, 0, true, "3", 0},
        {Tile::eDoubleCorner, 1, 1, true, "2", 1},  {Tile::eDoubleCorner, 1, 2, true, "1", 1},
        {Tile::eDoubleCorner, 1, 3, true, "0", 0},  {Tile::eDoubleCorner, 2, 0, false, "", -1},
        {Tile::eDoubleCorner, 3, 1, false, "", -1},
    };
    for (const Case &c : cases) {
        // Taking water sets output flags on the tile, so every case starts with a new one.
        TilePtr t = tile(c.code, c.orientation);
        EXPECT_EQ(t->SetInputGate(c.gate), c.taken)
            << "kind " << c.code << " orientation " << c.orientation << " gate " << c.gate;
        EXPECT_EQ(outputGates(*t), c.output)
            << "kind " << c.code << " orientation " << c.orientation << " gate " << c.gate;
        // Only the two-pipe kinds may be cast to TwoPipeTile, and -2 keeps the others out. It must
        // differ from -1, which a double corner holds after refusing water at orientation 2 or 3.
        if (c.branch != -2) {
            EXPECT_EQ(static_cast<TwoPipeTile &>(*t).mBranch, c.branch)
                << "kind " << c.code << " orientation " << c.orientation << " gate " << c.gate;
        }
    }
    // no output flag: the left gate
    EXPECT_EQ(tile(Tile::eFinish, 0)->GetOutputGateNum(), 3);
    EXPECT_EQ(tile(Tile::eStart, 0)->GetOutputGateNum(), 1);
    EXPECT_EQ(tile(Tile::eStart, 3)->GetOutputGateNum(), 0);
    // Start and finish tiles are full from the beginning, so water never has to wait for them to
    // fill.
    EXPECT_EQ(tile(Tile::eStart, 0)->GetProgress(), 1.0f);
    EXPECT_EQ(tile(Tile::eFinish, 2)->GetProgress(), 1.0f);
}

TEST_F(HoseTiles, TwoPipeTilesPassTwiceAndAnswerFullBetweenWaters)
{
    TilePtr t = tile(Tile::eCross, 0);
    // The pass state counts the waters: 0 dry, 1 first one flowing, 2 first one through, 3 second
    // one flowing, 4 full.
    auto &cross = static_cast<TwoPipeTile &>(*t);
    ASSERT_TRUE(t->SetInputGate(3));
    EXPECT_EQ(cross.mPassState, 1);
    fill(*t, 0.3f);
    EXPECT_EQ(cross.mPassState, 2);
    EXPECT_EQ(t->GetProgress(), 1.0f) << "the first pipe stands full";
    EXPECT_EQ(t->mRouteReady, 0) << "a second water builds a new route";
    ASSERT_TRUE(t->SetInputGate(0));
    EXPECT_EQ(cross.mPassState, 3);
    // Progress belongs to the current water, not to the whole tile. It has to go back to 0 here,
    // or the second water would find the tile full and skip its pipe.
    EXPECT_EQ(t->GetProgress(), 0.0f);
    EXPECT_EQ(outputGates(*t), "2");
    fill(*t, 0.3f);
    EXPECT_EQ(cross.mPassState, 4);
    // a third water goes straight through a full tile without changing it
    ASSERT_TRUE(t->SetInputGate(1));
    EXPECT_EQ(cross.mPassState, 4);
    EXPECT_EQ(t->GetProgress(), 1.0f);
}

TEST_F(HoseTiles, ACornerEnteredFromTheLeftStartsItsDotsOnTheLeftMiddle)
{
    TilePtr t = tile(Tile::eCorner, 0);
    ASSERT_TRUE(t->SetInputGate(3));
    // A tiny step is enough to make RenderFill build the route, and it passes only the first dot,
    // whose threshold is 0.
    t->SetProgress(0.01f);
    t->RenderFill();
    ASSERT_EQ(t->mDots.size(), 5u);
    // cell (40, 60)-(60, 80): the left side's middle is (40, 70)
    EXPECT_NEAR(t->mDots[0]->x, 40.0f, 1e-4f);
    EXPECT_NEAR(t->mDots[0]->y, 70.0f, 1e-4f);
    // then the centre, and the exit at the bottom middle as a half dot
    EXPECT_NEAR(t->mDots[2]->x, 50.0f, 1e-4f);
    EXPECT_NEAR(t->mDots[2]->y, 70.0f, 1e-4f);
    EXPECT_NEAR(t->mDots[4]->x, 50.0f, 1e-4f);
    EXPECT_NEAR(t->mDots[4]->y, 80.0f, 1e-4f);
    EXPECT_EQ(t->mDots[4]->half, 1);
    EXPECT_EQ(t->mDots[3]->half, 0);
    ASSERT_NE(t->mDots[4]->picture, nullptr);
    EXPECT_STREQ(t->mDots[4]->picture->GetSprite()->GetName(), "WaterDotHalf");
    // A quarter turn is 2048 angle units and clockwise is negative, so this is three quarter
    // turns. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(t->mDots[4]->picture->GetAngle(), -3 * 2048, 1) << "turned towards the bottom exit";
    EXPECT_STREQ(t->mDots[3]->picture->GetSprite()->GetName(), "WaterDot");
    // the first dot went with the first step; the rest wait for the water
    EXPECT_EQ(t->mDots[0]->shown, 0);
    // With five dots the second one's threshold is 0.25, far above the 0.01 reached here.
    EXPECT_EQ(t->mDots[1]->shown, 1);
}

TEST_F(HoseTiles, RoutesFollowTheEntryGate)
{
    // first and last dot of each route, in cell units (0..1 across the cell)
    struct Case {
        // Each route must begin at the middle of the entry side and end at the middle of the
        // output side, so the same pipe gives reversed ends when entered from the other side. A
        // corner at orientation 3 entered at gate 2 runs from (0.5, 1) to (1, 0.5), which is (50,
        // 80) to (60, 70) in the cell.
        int code, orientation, gate;
        float x0, y0, x1, y1;
    } cases[] = {
        {Tile::eStraight, 0, 3, 0.0f, 0.5f, 1.0f, 0.5f},
        {Tile::eStraight, 0, 1, 1.0f, 0.5f, 0.0f, 0.5f},
        {Tile::eStraight, 1, 0, 0.5f, 0.0f, 0.5f, 1.0f},
        {Tile::eStraight, 1, 2, 0.5f, 1.0f, 0.5f, 0.0f},
        {Tile::eCorner, 1, 0, 0.5f, 0.0f, 0.0f, 0.5f},
        {Tile::eCorner, 1, 3, 0.0f, 0.5f, 0.5f, 0.0f},
        {Tile::eCorner, 2, 1, 1.0f, 0.5f, 0.5f, 0.0f},
        {Tile::eCorner, 2, 0, 0.5f, 0.0f, 1.0f, 0.5f},
        {Tile::eCorner, 3, 2, 0.5f, 1.0f, 1.0f, 0.5f},
        {Tile::eCorner, 3, 1, 1.0f, 0.5f, 0.5f, 1.0f},
        {Tile::eCorner, 0, 2, 0.5f, 1.0f, 0.0f, 0.5f},
        {Tile::eDoubleCorner, 0, 0, 0.5f, 0.0f, 1.0f, 0.5f},
        {Tile::eDoubleCorner, 1, 2, 0.5f, 1.0f, 1.0f, 0.5f},
    };
    for (const Case &c : cases) {
        TilePtr t = tile(c.code, c.orientation);
        ASSERT_TRUE(t->SetInputGate(c.gate)) << c.code << " " << c.orientation << " " << c.gate;
        t->SetProgress(0.01f);
        t->RenderFill();
        ASSERT_EQ(t->mDots.size(), 5u);
        // The dots are stored in the order of flow, so the front one lies at the entry and the
        // back one at the exit.
        const zo_vector2d first(t->mDots.front()->x, t->mDots.front()->y);
        const zo_vector2d last(t->mDots.back()->x, t->mDots.back()->y);
        EXPECT_NEAR(first.x, 40.0f + kCell * c.x0, 1e-4f)
            << c.code << " " << c.orientation << " " << c.gate;
        EXPECT_NEAR(first.y, 60.0f + kCell * c.y0, 1e-4f)
            << c.code << " " << c.orientation << " " << c.gate;
        EXPECT_NEAR(last.x, 40.0f + kCell * c.x1, 1e-4f)
            << c.code << " " << c.orientation << " " << c.gate;
        EXPECT_NEAR(last.y, 60.0f + kCell * c.y1, 1e-4f)
            << c.code << " " << c.orientation << " " << c.gate;
        EXPECT_EQ(t->mDots.back()->half, 1) << "the exit dot is a half dot";
    }
}

TEST_F(HoseTiles, DotsVanishAsTheWaterPassesAndGoWhenFull)
{
    TilePtr t = tile(Tile::eStraight, 0);
    ASSERT_TRUE(t->SetInputGate(3));
    EXPECT_EQ(t->mFull[0], nullptr);
    ASSERT_NE(t->mEmpty[0], nullptr);
    t->SetProgress(0.5f);
    t->RenderFill();
    ASSERT_EQ(t->mDots.size(), 5u);
    // Five dots have four gaps, hence 1 / 4. Dot i goes when progress reaches i x 0.25, equality
    // included, so at 0.5 the third dot is already gone.
    EXPECT_FLOAT_EQ(t->mDotStep, 0.25f);
    // thresholds 0, 0.25, 0.5 are passed; 0.75 and 1 wait
    const int shown[5] = {0, 0, 0, 1, 1};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(t->mDots[size_t(i)]->shown, shown[i]) << i;
        // A passed dot loses its picture but keeps its place in the list, so code that walks the
        // dots must expect null pictures until the list is emptied.
        EXPECT_EQ(t->mDots[size_t(i)]->picture != nullptr, shown[i] == 1) << i;
    }
    // the empty pipe became the full one, in its place and angle
    EXPECT_EQ(t->mEmpty[0], nullptr);
    // A pipe shows either its empty or its full picture: the pointer of one is null while the
    // other is set.
    ASSERT_NE(t->mFull[0], nullptr);
    EXPECT_STREQ(t->mFull[0]->GetSprite()->GetName(), "StraightFull");
    EXPECT_EQ(t->mFull[0]->GetZOrder(), nearLimit() + 50.0f);
    EXPECT_NEAR(t->mFull[0]->GetCenterPosition().x, 50.0f, 1e-4f);
    t->SetProgress(1.5f);
    EXPECT_EQ(t->GetProgress(), 1.0f) << "progress never passes 1";
    t->RenderFill();
    EXPECT_TRUE(t->mDots.empty());
}

TEST_F(HoseTiles, TheCrossCarriesHorizontalWaterUnderItsVerticalPipe)
{
    // Smaller depths are nearer. The vertical pipe uses 30 for dots, 40 empty and 50 full, and the
    // horizontal one 60, 70 and 79, so everything vertical covers everything horizontal. The full
    // horizontal pipe at 79 still has to stay in front of the shadow at 80.
    EXPECT_EQ(float(Tile::DEPTH_WATER_UNDER), nearLimit() + 79.0f);
    EXPECT_EQ(float(Tile::DEPTH_SHADOW), nearLimit() + 80.0f);
    struct Case {
        int gate;
        // The pipe number is the index into mEmpty and mFull, 0 for horizontal and 1 for vertical,
        // the same numbers as mBranch.
        float dotDepth, fullDepth;
        int pipe;
    } cases[] = {
        {3, 60.0f, 79.0f, 0}, {1, 60.0f, 79.0f, 0}, {0, 30.0f, 50.0f, 1}, {2, 30.0f, 50.0f, 1}};
    for (const Case &c : cases) {
        TilePtr t = tile(Tile::eCross, 0);
        EXPECT_EQ(t->mEmpty[0]->GetZOrder(), nearLimit() + 70.0f);
        EXPECT_EQ(t->mEmpty[1]->GetZOrder(), nearLimit() + 40.0f);
        ASSERT_TRUE(t->SetInputGate(c.gate));
        t->SetProgress(0.1f);
        t->RenderFill();
        ASSERT_FALSE(t->mDots.empty());
        // The last dot is used because the first has already been passed at 0.1 and has no picture
        // left.
        EXPECT_EQ(t->mDots.back()->picture->GetZOrder(), nearLimit() + c.dotDepth) << c.gate;
        ASSERT_NE(t->mFull[c.pipe], nullptr) << c.gate;
        EXPECT_EQ(t->mFull[c.pipe]->GetZOrder(), nearLimit() + c.fullDepth) << c.gate;
        EXPECT_EQ(t->mFull[1 - c.pipe], nullptr) << c.gate;
        EXPECT_NE(t->mEmpty[1 - c.pipe], nullptr) << "the other pipe stays empty";
    }
}

TEST_F(HoseTiles, ARefilledPipeKeepsItsFullPicture)
{
    // horizontal, then horizontal again: the second water finds the pipe full
    TilePtr t = tile(Tile::eCross, 0);
    ASSERT_TRUE(t->SetInputGate(3));
    fill(*t, 0.5f);
    // Keeping the raw pointer lets the test show that the very same picture stays, not just an
    // equal one.
    WEPicture *full = t->mFull[0];
    ASSERT_NE(full, nullptr);
    // Entering from the right takes the same horizontal pipe in the other direction. It still
    // counts as the second water, so the tile ends in state 4 although its vertical pipe was never
    // used.
    ASSERT_TRUE(t->SetInputGate(1));
    t->SetProgress(0.5f);
    t->RenderFill();
    EXPECT_EQ(t->mFull[0], full);
    EXPECT_EQ(t->mEmpty[0], nullptr);
    EXPECT_FALSE(t->mDots.empty()) << "the second water still has its dots";
    fill(*t, 0.5f);
    EXPECT_EQ(static_cast<TwoPipeTile &>(*t).mPassState, 4);
}

TEST_F(HoseTiles, ASprinklerReportsOnceWhenHalfFull)
{
    // The step that takes the progress from below 0.5 to 0.5 or more raises the report, however
    // far it goes: 0.2 + 0.2 + 0.2 crosses at index 2, and a single 1.5 reports at once and is
    // stored as 1.
    struct Case {
        std::vector<float> steps;
        int reportedAt; // index of the step that reports
    } cases[] = {
        {{0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f}, 2}, // 0.6 crosses the middle
        {{0.25f, 0.25f, 0.25f, 0.25f}, 1},         // exactly 0.5
        {{0.4f, 0.8f}, 1},                         // 1.2: reported, stored as 1
        {{1.5f}, 0},
    };
    for (const Case &c : cases) {
        TilePtr t = tile(Tile::eSprinkler, 0);
        ASSERT_TRUE(t->SetInputGate(3));
        int reports = 0;
        for (size_t i = 0; i < c.steps.size(); i++) {
            t->SetProgress(t->GetProgress() + c.steps[i]);
            // Reading the message also clears it, so it is kept in a variable; a second call in
            // the same step would return 0.
            const int m = t->GetMessageToDeliver();
            if (m) {
                EXPECT_EQ(m, Tile::eMessageSprinkler);
                EXPECT_EQ(int(i), c.reportedAt);
                reports++;
            }
        }
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(t->GetProgress(), 1.0f);
        EXPECT_EQ(t->GetMessageToDeliver(), 0) << "cleared by the call";
    }
    TilePtr s = tile(Tile::eSprinkler, 0);
    EXPECT_STREQ(s->mTilePicture->GetSprite()->GetName(), "SprinklerTile");
    // A sprinkler has no highlight picture, so mHighlight can be null. It also can't be turned, as
    // the turning test shows.
    EXPECT_EQ(s->mHighlight, nullptr);
    EXPECT_EQ(tile(Tile::eStraight, 0)->GetMessageToDeliver(), 0);
}

TEST_F(HoseTiles, TurningOnlyWhileDry)
{
    TilePtr straight = tile(Tile::eStraight, 0);
    // Orientation wraps from 3 back to 0, and after four turns the picture stands at angle 0
    // again.
    for (int expected : {1, 2, 3, 0}) {
        straight->Rotate();
        EXPECT_EQ(straight->mOrientation, expected);
    }
    EXPECT_EQ(straight->mTilePicture->GetAngle(), 0);
    straight->Rotate();
    EXPECT_NEAR(straight->mTilePicture->GetAngle(), -2048, 1) << "a quarter turn clockwise";
    EXPECT_EQ(openGates(*straight), "02");
    ASSERT_TRUE(straight->SetInputGate(0));
    // Any progress above zero blocks turning. Otherwise the gates would move away from a route the
    // water has already taken.
    straight->SetProgress(0.1f);
    straight->Rotate();
    EXPECT_EQ(straight->mOrientation, 1) << "a tile holding water does not turn";

    // A double corner has only two positions, so Rotate switches between 0 and 1.
    TilePtr dc = tile(Tile::eDoubleCorner, 0);
    dc->Rotate();
    EXPECT_EQ(dc->mOrientation, 1);
    // The second pipe is drawn half a turn (4096) away from the first, and the quarter turn of
    // 2048 comes on top.
    EXPECT_NEAR(dc->mEmpty[1]->GetAngle(), -2048 - 4096, 1);
    dc->Rotate();
    EXPECT_EQ(dc->mOrientation, 0);
    // This fills just one of the two pipes, which leaves pass state 2, and that is enough to hold
    // the tile in place.
    ASSERT_TRUE(dc->SetInputGate(0));
    fill(*dc, 0.5f);
    dc->Rotate();
    EXPECT_EQ(dc->mOrientation, 0) << "only in pass state 0";
    // Orientation 2 is outside the two positions: Rotate leaves it alone, just as SetInputGate
    // refuses every water there.
    TilePtr stuck = tile(Tile::eDoubleCorner, 2);
    stuck->Rotate();
    EXPECT_EQ(stuck->mOrientation, 2);
    EXPECT_EQ(stuck->mTilePicture->GetAngle(), 0) << "the pictures keep their first angle";

    TilePtr cross = tile(Tile::eCross, 1);
    cross->Rotate();
    EXPECT_EQ(cross->mOrientation, 0) << "the cross stores no orientation";
    TilePtr sprinkler = tile(Tile::eSprinkler, 0);
    sprinkler->Rotate();
    EXPECT_EQ(sprinkler->mOrientation, 0);
}

TEST_F(HoseTiles, ShortRouteTemplatesBuildNoDots)
{
    for (size_t n : {size_t(0), size_t(1)}) {
        // The list holds raw pointers, so its points are deleted before it is cleared, or they
        // would leak.
        for (zo_vector2d *p : game->mStraightTemplate)
            delete p;
        game->mStraightTemplate.clear();
        for (size_t i = 0; i < n; i++)
            game->mStraightTemplate.push_back(new zo_vector2d(0.0f, 32.0f));
        TilePtr t = tile(Tile::eStraight, 0);
        ASSERT_TRUE(t->SetInputGate(3));
        t->SetProgress(0.5f);
        // Dots are spaced by the gaps between them, and a route of no points or one has no gap.
        // The tile must then still fill and reach 1 without dots, or the water would stop there.
        t->RenderFill();
        EXPECT_TRUE(t->mDots.empty()) << n;
        EXPECT_NE(t->mFull[0], nullptr) << "the pipe still fills";
        fill(*t, 0.5f);
        EXPECT_EQ(t->GetProgress(), 1.0f);
    }
}

TEST_F(HoseTiles, CursorHighlightAndShadow)
{
    TilePtr t = tile(Tile::eStraight, 0);
    // the cell is (40, 60)-(60, 80), edges excluded
    struct Case {
        // All four comparisons are strict, so a point on the edge shared by two cells belongs to
        // neither and the cursor is never over two tiles at once.
        float x, y;
        bool over;
    } cases[] = {{50, 70, true},  {40, 70, false}, {60, 70, false},
                 {50, 60, false}, {50, 80, false}, {40.01f, 79.99f, true}};
    for (const Case &c : cases)
        EXPECT_EQ(t->IsCursorOver(zo_vector2d(c.x, c.y)), c.over) << c.x << "," << c.y;
    EXPECT_FALSE(t->GetHighlightVisibility());
    t->SetHighlightVisibility(true);
    EXPECT_TRUE(t->GetHighlightVisibility());
    EXPECT_STREQ(t->mHighlight->GetSprite()->GetName(), "HighlightP1");
    EXPECT_EQ(t->mShadow, nullptr);
    // The shadow picture exists only while it is switched on, so mShadow must be checked for null
    // before use.
    t->SetShadow(true);
    ASSERT_NE(t->mShadow, nullptr);
    EXPECT_NEAR(t->mShadow->GetCenterPosition().x, 50.0f, 1e-4f);
    EXPECT_EQ(t->mShadow->GetZOrder(), nearLimit() + 80.0f);
    t->SetShadow(false);
    EXPECT_EQ(t->mShadow, nullptr);
    TilePtr empty = tile(Tile::eEmpty, 0);
    // An empty cell accepts the call and ignores it, so a caller needn't check the kind first.
    empty->SetHighlightVisibility(true);
    EXPECT_FALSE(empty->GetHighlightVisibility()) << "no highlight on an empty cell";
}

} // namespace
