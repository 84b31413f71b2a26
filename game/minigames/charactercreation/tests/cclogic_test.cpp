// The random dressing of the example, the extra ground items, the check of a placed
// item, the anchor reveal and the time bonus.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "engine/3d/core/zo_eng3d.h"
#include "framework/wg_timer.h"
#include "game/minigames/charactercreation/tests/cc_fixture.h"

namespace
{

// Duplicates collapse in the set, so its size equals the item count only when no type occurs
// twice.
std::set<int> typesOf(const std::vector<VectorObject> &items)
{
    std::set<int> t;
    for (const VectorObject &i : items)
        t.insert(i.type);
    return t;
}

} // namespace

// The asked count is held between the mandatory types and the types that exist. The snowman asked
// for 0 still wears its 4 mandatory items, and asked for 20 it stops at 8, one for each type. The
// scarecrow asked for 9 stops at 5.
TEST_F(CharacterCreationTest, DressingTakesTheMandatoryTypesAndDistinctExtras)
{
    // (example items asked, items expected, optional types) for both figures
    const struct {
        bool snowman;
        int asked, expected;
    } cases[] = {
        {true, 4, 4},  {true, 6, 6},  {true, 8, 8},  {true, 20, 8}, {true, 0, 4},
        {false, 3, 3}, {false, 4, 4}, {false, 5, 5}, {false, 9, 5},
    };
    for (const auto &c : cases)
        for (uint32_t seed : {1u, 2u, 3u}) {
            // The items are drawn while the game is made, so the seed has to be set before
            // makeGame. Three seeds check the rules on different draws.
            zo_sys::initrandom(int32_t(seed));
            MiniGameCharacterCreation *g =
                c.snowman ? static_cast<MiniGameCharacterCreation *>(
                                makeGame<SnowmanMaking>(MiniGameMode::eSinglePlayer, c.asked, 0))
                          : makeGame<ScarecrowCrafting>(MiniGameMode::eSinglePlayer, c.asked, 0);
            const std::vector<VectorObject> &items = g->mExample.GetItems();
            SCOPED_TRACE(std::to_string(c.asked) + (c.snowman ? " snowman" : " scarecrow"));
            // This has to stop the test on a mismatch, since the loop over the mandatory types
            // below indexes the list without a bounds check.
            ASSERT_EQ(int(items.size()), c.expected);
            EXPECT_EQ(g->mExample.GetItemsCount(), c.expected);
            EXPECT_EQ(int(typesOf(items).size()), c.expected) << "each type at most once";
            const int mandatory = g->mData->mMandatoryTypeCount;
            // Mandatory items come first and in type order, so item t has type t. The arm test
            // relies on this when it reads the arms at indices 2 and 3.
            for (int t = 0; t < mandatory; t++)
                EXPECT_EQ(items[size_t(t)].type, t);
            const std::vector<int> counts = g->mData->GetTypeModelCountList();
            for (const VectorObject &i : items) {
                // Model indices start at 1 and stay below the type's count, so a count of 4 would
                // allow models 1, 2 and 3. Index 0 is not a valid pick.
                EXPECT_GE(i.modelIndex, 1);
                EXPECT_LT(i.modelIndex, counts[size_t(i.type)]);
                EXPECT_EQ(str(i.modelName), str(g->mData->ModelNameOf(i.type, i.modelIndex)));
                EXPECT_EQ(str(i.itemFile), str(g->mData->ItemFileOf(i.type, i.modelIndex)));
            }
            ASSERT_EQ(g->mExample.GetObjectP1List().size(), items.size());
            EXPECT_TRUE(g->mExample.GetObjectP2List().empty());
        }
}

// Each hand has anchors at two angles, and the right hand's mirror the left's: 360 - 30 = 330 and
// 360 - 120 = 240. The draw may land on either, so both are accepted.
TEST_F(CharacterCreationTest, ArmsGoOnTheirHandsWithTheAnchorAngles)
{
    for (uint32_t seed = 1; seed <= 6; seed++) {
        zo_sys::initrandom(int32_t(seed));
        SnowmanMaking *g = makeGame<SnowmanMaking>(MiniGameMode::eSinglePlayer, 4, 0);
        const VectorObject &left = g->mExample.GetItems()[2];
        const VectorObject &right = g->mExample.GetItems()[3];
        EXPECT_EQ(str(left.modelName), "arm_branch");
        EXPECT_EQ(str(right.modelName), "arm_branch");
        EXPECT_EQ(str(left.anchorName).rfind("lefthand_", 0), 0u);
        EXPECT_EQ(str(right.anchorName).rfind("righthand_", 0), 0u);
        EXPECT_TRUE(left.angles[2] == 30 || left.angles[2] == 120) << left.angles[2];
        EXPECT_TRUE(right.angles[2] == 330 || right.angles[2] == 240) << right.angles[2];
        // The object list runs parallel to the item list, so index 3 is the right arm in both. The
        // item keeps its angle in whole degrees, while the object holds it converted to the
        // engine's angle units.
        const ObjectEntity *o = g->mExample.GetObjectP1List()[3];
        EXPECT_EQ(o->mType, 3);
        EXPECT_EQ(o->mKind, 1);
        EXPECT_EQ(str(o->mName), str(right.anchorName));
        EXPECT_EQ(o->mAngles[2], zo_eng3d_degtoang(float(right.angles[2])));
    }
}

// Both players must face the same task, so their lists are compared index by index: model and
// anchor name agree and only the player number differs. With 6 example items and 12 ground items,
// each player gets 12 - 6 = 6 extras.
TEST_F(CharacterCreationTest, TwoPlayersGetTheSameItemsAndExtras)
{
    SnowmanMaking *g = makeGame<SnowmanMaking>(MiniGameMode::eMultiPlayer, 6, 12);
    const std::vector<ObjectEntity *> a = g->mExample.GetObjectP1List();
    const std::vector<ObjectEntity *> b = g->mExample.GetObjectP2List();
    ASSERT_EQ(a.size(), 6u);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_EQ(str(a[i]->mCategory), str(b[i]->mCategory));
        EXPECT_EQ(str(a[i]->mName), str(b[i]->mName));
        EXPECT_EQ(a[i]->mPlayer, 0);
        EXPECT_EQ(b[i]->mPlayer, 1);
    }
    const std::vector<ObjectEntity *> x = g->mGround.GetBadObjectOnGroundP1();
    const std::vector<ObjectEntity *> y = g->mGround.GetBadObjectOnGroundP2();
    ASSERT_EQ(x.size(), 6u);
    ASSERT_EQ(y.size(), x.size());
    for (size_t i = 0; i < x.size(); i++) {
        EXPECT_EQ(str(x[i]->mCategory), str(y[i]->mCategory));
        EXPECT_EQ(y[i]->mPlayer, 1);
    }
    EXPECT_EQ(g->mGround.GetItemOnGroundP2().size(), 12u);
}

// The extras are the ground count less the example count, limited by the pairs the example leaves
// over. For 4 and 40, 36 are wanted but 17 - 4 = 13 remain; for the scarecrow's 5 and 30, 13 - 5 =
// 8 remain.
TEST_F(CharacterCreationTest, GroundExtrasAreNeverOnTheExampleAndAreBounded)
{
    // (example items, ground items, extras expected): the snowman's tables hold 17
    // (type, model) pairs, the scarecrow's 13
    const struct {
        bool snowman;
        int example, ground, extras;
    } cases[] = {
        {true, 4, 4, 0},   {true, 4, 6, 2},  {true, 8, 12, 4},
        {true, 4, 40, 13}, {false, 3, 3, 0}, {false, 5, 30, 8},
    };
    for (const auto &c : cases) {
        MiniGameCharacterCreation *g =
            c.snowman
                ? static_cast<MiniGameCharacterCreation *>(
                      makeGame<SnowmanMaking>(MiniGameMode::eSinglePlayer, c.example, c.ground))
                : makeGame<ScarecrowCrafting>(MiniGameMode::eSinglePlayer, c.example, c.ground);
        SCOPED_TRACE(std::to_string(c.example) + "/" + std::to_string(c.ground));
        const std::vector<ObjectEntity *> items = g->mGround.GetItemOnGroundP1();
        ASSERT_EQ(g->mGround.GetBadObjectOnGroundP1().size(), size_t(c.extras));
        ASSERT_EQ(items.size(), size_t(c.example + c.extras));
        // The set covers the example's own items as well as the extras, so a failed insert reveals
        // either a repeated extra or one that is also on the example.
        std::set<std::pair<int, int>> seen;
        for (const ObjectEntity *o : items)
            EXPECT_TRUE(seen.insert({o->mType, o->mKind}).second)
                << "type " << o->mType << " model " << o->mKind << " twice";
        // The example's own items fill the front of the ground list and the extras follow, so the
        // extras start at index c.example.
        for (size_t i = size_t(c.example); i < items.size(); i++) {
            EXPECT_EQ(str(items[i]->mName), "") << "an extra belongs on no anchor";
            EXPECT_EQ(items[i]->mPosition.y, -5000.0f);
        }
    }
}

TEST_F(CharacterCreationTest, CheckValidityJudgesModelAndAnchor)
{
    // the example wears hat 2 ("hat_melon") on the front hat anchor
    SnowmanMaking *g = makeGame<SnowmanMaking>(MiniGameMode::eSinglePlayer, 4, 4);
    // Four items asked means only types 0 to 3 are dressed, so this hat is the only item of type
    // 4. It must join the example before the anchors' score states are set, because the example's
    // items decide which anchors are required.
    VectorObject hat;
    hat.type = 4;
    hat.modelIndex = 2;
    hat.modelName = "hat_melon";
    hat.anchorName = "hatfront_x15ym26z7";
    g->mExample.AddToVector(hat);
    g->mData->InitAnchors();
    g->InitAnchorScoreState();
    const std::vector<Anchor *> anchors = g->AnchorsOf(0);
    EXPECT_TRUE(anchors[6]->mRequired);
    // A required anchor starts out wrong, so one left bare counts as a mistake. An optional anchor
    // starts neutral and turns wrong only when something is put on it.
    EXPECT_EQ(anchors[6]->mScoreState, Anchor::eScoreWrong);
    EXPECT_FALSE(anchors[7]->mRequired);
    EXPECT_EQ(anchors[7]->mScoreState, Anchor::eScoreNone);
    // (model, anchor index, item state, anchor state)
    const struct {
        const char *model;
        int anchor, state, anchorState;
    } cases[] = {
        {"hat_melon", 7, ObjectEntity::ePlacedWrong, Anchor::eScoreWrong},
        {"hat_melon", 6, ObjectEntity::ePlacedRight, Anchor::eScoreGood},
        {"hat_christmas", 6, ObjectEntity::ePlacedWrong, Anchor::eScoreWrong},
    };
    for (const auto &c : cases) {
        ObjectEntity *item = ObjectEntity::Create("config/none.cfg", nullptr, -1);
        item->Init(zo_vector3d(), 0, 0, 0, 4, "", zo_vector3d());
        item->mCategory = c.model;
        item->ChangeState(ObjectEntity::eCarried);
        Anchor *a = anchors[size_t(c.anchor)];
        item->SnapToAnchor(a);
        // CheckValidity judges the item the player carries by the anchor it is snapped to, so both
        // are set up by hand before the call.
        g->mCarried[0] = item;
        g->CheckValidity(0);
        EXPECT_EQ(item->mState, c.state) << c.model << " on " << str(a->mName);
        EXPECT_EQ(a->mScoreState, c.anchorState) << c.model << " on " << str(a->mName);
        // taken off again: a required anchor counts wrong, an optional one nothing
        item->ReleaseAnchor();
        // Releasing also resets anchor 6 from good to wrong, so the third case does not inherit
        // the second's result.
        EXPECT_EQ(a->mScoreState, a->mRequired ? Anchor::eScoreWrong : Anchor::eScoreNone);
        // The pointer is cleared before the delete so the game is not left holding a destroyed
        // item.
        g->mCarried[0] = nullptr;
        delete item;
    }
}

// A cursor walks the player's anchors once for the good ones and once for the wrong ones. Each due
// step moves it on to the next match, shows that picture and changes the score, or runs to the end
// with nothing to show; the step after that changes phase.
TEST_F(CharacterCreationTest, RevealShowsGoodThenWrongEveryHalfSecond)
{
    ScarecrowCrafting *g = makeGame<ScarecrowCrafting>(MiniGameMode::eSinglePlayer, 3, 3);
    g->mData->InitAnchors();
    std::vector<Anchor *> a = g->AnchorsOf(0);
    ASSERT_EQ(a.size(), 5u);
    // good, none, wrong, good, none: two good, one wrong
    const int states[5] = {Anchor::eScoreGood, Anchor::eScoreNone, Anchor::eScoreWrong,
                           Anchor::eScoreGood, Anchor::eScoreNone};
    for (size_t i = 0; i < 5; i++)
        a[i]->mScoreState = states[i];
    g->mGoodItemPoints = 40;
    g->mWrongItemPoints = -50;
    g->mGameState = MiniGame::eStateEnd;
    g->mStep = MiniGameCharacterCreation::eStepRevealGood;
    g->mEndGameTimer->Start();
    // the end-game timer stands at 0.5 s at each step
    auto step = [&]() {
        // Setting the timer to 0.5 makes a reveal due at once, so the test does not wait for real
        // time. The bare UpdateStateEnd call further down leaves the timer as it is, to show that
        // nothing happens early.
        g->mEndGameTimer->Restart(0.5f);
        g->UpdateStateEnd();
    };
    step();
    EXPECT_TRUE(a[0]->mGoodPicture.mVisible);
    EXPECT_FALSE(a[3]->mGoodPicture.mVisible) << "one anchor a step";
    EXPECT_EQ(g->mScores[0], 40);
    EXPECT_LT(g->mEndGameTimer->GetTime(), 0.5f) << "the timer restarts after a reveal";
    g->UpdateStateEnd();
    EXPECT_FALSE(a[3]->mGoodPicture.mVisible) << "nothing before the next half second";
    step();
    EXPECT_TRUE(a[3]->mGoodPicture.mVisible);
    EXPECT_EQ(g->mScores[0], 80);
    step(); // the last anchor is passed over: nothing shown, the timer runs on
    EXPECT_EQ(g->mStep, MiniGameCharacterCreation::eStepRevealGood);
    EXPECT_FALSE(a[4]->mGoodPicture.mVisible);
    step(); // every good one shown: on to the wrong ones, the first shown at once
    EXPECT_EQ(g->mStep, MiniGameCharacterCreation::eStepRevealWrong);
    EXPECT_TRUE(a[2]->mWrongPicture.mVisible);
    EXPECT_FALSE(a[0]->mWrongPicture.mVisible);
    // The wrong item's points are negative and are added: 80 - 50 = 30.
    EXPECT_EQ(g->mScores[0], 30);
    // a score of 30 and -50 points: 0, never below
    g->mRevealCursors[0] = 0;
    // With the cursor back at the start, anchor 2 is revealed again, and 30 - 50 = -20 is held at
    // 0.
    step();
    EXPECT_EQ(g->mScores[0], 0);
    step(); // the good and the empty anchor after it are passed over
    EXPECT_EQ(g->mStep, MiniGameCharacterCreation::eStepRevealWrong);
    step();
    EXPECT_EQ(g->mStep, MiniGameCharacterCreation::eStepEndHud);
    for (int i : {1, 4})
        EXPECT_FALSE(a[size_t(i)]->mGoodPicture.mVisible || a[size_t(i)]->mWrongPicture.mVisible);
}

// The finish time is cut to whole tenths before the factor applies: 12.34 s gives 123 tenths, and
// 123 * 5 = 615, where cutting last would give 617. By the same rule 0.09 s is 0 tenths and earns
// nothing.
TEST_F(CharacterCreationTest, TimeBonusOnlyForAPerfectCopy)
{
    // (items right, finish time, bonus)
    const struct {
        int right;
        float finish;
        int bonus;
    } cases[] = {{4, 12.34f, 615}, {3, 12.34f, 0}, {4, 0.0f, 0}, {4, 0.09f, 0}};
    for (const auto &c : cases) {
        // Six ground items for a four-item example leave two extras. The first four entries are
        // the example's own, so marking those right makes a perfect copy while the extras stay
        // unplaced.
        SnowmanMaking *g = makeGame<SnowmanMaking>(MiniGameMode::eSinglePlayer, 4, 6);
        g->mTimeBonusFactor = 5;
        // Starting from 400 shows that the bonus is added to the score and does not replace it.
        g->mScores[0] = 400;
        g->mFinishTimes[0] = c.finish;
        for (int i = 0; i < c.right; i++)
            g->mGroundItems[0][size_t(i)]->mState = ObjectEntity::ePlacedRight;
        g->AddTimeBonusToScore();
        EXPECT_EQ(g->mScores[0], 400 + c.bonus) << c.right << " right, " << c.finish << " s";
        EXPECT_EQ(g->mTimeBonuses[0], float(c.bonus));
    }
}
