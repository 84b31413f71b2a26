// The players' actions that need no remote: grabbing from a picking zone, the arm swap
// between hands, and the example's rise, stay and fall.
#include <gtest/gtest.h>

#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "game/minigames/charactercreation/tests/cc_fixture.h"

TEST_F(CharacterCreationTest, AZoneGrabsOnlyStrictlyInsideAndTakesTheFirstFreeItem)
{
    SnowmanMaking *g = makeGame<SnowmanMaking>(MiniGameMode::eSinglePlayer, 4, 4);
    // the zone of the example's eyes
    PickingZone zone;
    zone.corners[0] = zo_vector2d(100.0f, 100.0f);
    zone.corners[1] = zo_vector2d(120.0f, 100.0f);
    zone.corners[2] = zo_vector2d(100.0f, 120.0f);
    zone.corners[3] = zo_vector2d(120.0f, 120.0f);
    ObjectEntity *eyes = g->mGroundItems[0][0];
    zone.modelName = eyes->mCategory;
    g->mPickingZones.push_back(zone);
    WGCursor *cursor = WGCursor::getinstance();
    // on the edges, or truncated onto them, nothing is taken
    for (zo_vector2d at : {zo_vector2d(100.0f, 110.0f), zo_vector2d(110.0f, 120.5f),
                           zo_vector2d(120.0f, 110.0f), zo_vector2d(110.0f, 100.9f)}) {
        cursor->ForcePosition(at, 0);
        g->CheckItemPicked(0);
        EXPECT_EQ(g->mCarried[0], nullptr) << at.x << "," << at.y;
    }
    cursor->ForcePosition(zo_vector2d(101.5f, 119.5f), 0);
    g->CheckItemPicked(0);
    ASSERT_EQ(g->mCarried[0], eyes);
    EXPECT_EQ(eyes->mState, ObjectEntity::eCarried);
    // a snapped item of the model is left alone: nothing else of that model lies there
    g->mData->InitAnchors();
    eyes->SnapToAnchor(g->AnchorsOf(0)[0]);
    g->mCarried[0] = nullptr;
    g->CheckItemPicked(0);
    EXPECT_EQ(g->mCarried[0], nullptr);
}

TEST_F(CharacterCreationTest, AnArmDroppedOnTheOtherHandIsSwappedForThatHandsArm)
{
    SnowmanMaking *g = makeGame<SnowmanMaking>(MiniGameMode::eSinglePlayer, 4, 4);
    g->mData->InitAnchors();
    ObjectEntity *left = g->mExampleObjects[0][2];
    ObjectEntity *right = g->mExampleObjects[0][3];
    ASSERT_EQ(left->mType, 2);
    ASSERT_EQ(right->mType, 3);
    Anchor *rightHand = g->AnchorsOf(0)[4];
    Anchor *leftHand = g->AnchorsOf(0)[2];
    left->ChangeState(ObjectEntity::eCarried);
    g->mCarried[0] = left;
    // the same type: no swap
    g->SwapObject(0, leftHand);
    EXPECT_EQ(g->mCarried[0], left);
    // the right hand's arm is taken when it is free
    right->mState = ObjectEntity::ePlacedRight;
    g->SwapObject(0, rightHand);
    EXPECT_EQ(g->mCarried[0], left) << "the right arm is in use";
    right->mState = ObjectEntity::eNotInUse;
    g->SwapObject(0, rightHand);
    ASSERT_EQ(g->mCarried[0], right);
    EXPECT_EQ(right->mState, ObjectEntity::eCarried);
    EXPECT_EQ(left->mState, ObjectEntity::eNotInUse);
    EXPECT_EQ(left->mPosition.y, 5000.0f);
}

TEST_F(CharacterCreationTest, TheExampleRisesStaysAndSinksToTheGround)
{
    SnowmanMaking *g = makeGame<SnowmanMaking>(MiniGameMode::eSinglePlayer, 5, 5);
    // the example's view: from behind the figure, turned toward it
    host->mCamera = new WGCamera;
    host->mCamera->mPosition = zo_vector3d(0.0f, 0.0f, -760.0f);
    host->mCamera->mAngles[1] = 4096;
    Example &e = g->mExample;
    e.mDisplayTime = 0.0f;
    e.InitSprites(MiniGameMode::eSinglePlayer, "bgWinter");
    e.ChangeState(Example::eRising);
    int frames = 0;
    while (e.GetState() == Example::eRising && frames < 1000) {
        frame();
        e.Update();
        frames++;
    }
    ASSERT_EQ(e.GetState(), Example::eShown) << frames;
    EXPECT_LE(e.mCentre.y, Example::kShownY);
    EXPECT_GT(frames, 1);
    // the items ride with the figure at their anchors
    const ObjectEntity *first = e.GetObjectP1List()[0];
    EXPECT_EQ(first->mPosition.y, e.mFigure->mPosition.y + first->mSpin.y);
    // a display time of 0: sinking from the next frame on
    frame();
    e.Update();
    EXPECT_EQ(e.GetState(), Example::eSinking);
    frames = 0;
    while (e.GetState() == Example::eSinking && frames < 1000) {
        frame();
        e.Update();
        frames++;
    }
    ASSERT_EQ(e.GetState(), Example::eDone);
    EXPECT_GE(e.mCentre.y, Example::kHiddenY);
    for (const ObjectEntity *o : e.GetObjectP1List())
        EXPECT_EQ(o->mPosition.y, -5000.0f);
}
