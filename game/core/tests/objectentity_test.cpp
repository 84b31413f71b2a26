// Items on the pointer's ray and their anchors: the projection and hit square, the
// pictures, the type rule, snapping and releasing with the score states.
#include <gtest/gtest.h>

#include <memory>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/kernel/zo_profile.h"
#include "tests/support/zo_testrender3d.h"

#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "framework/wg_utils.h"
#include "game/core/anchor.h"
#include "game/core/coregame.h"
#include "game/core/objectentity.h"
#include "game/core/tests/world_fixture.h"

namespace
{

// The 3D core installed over the recording back end: projections and pointer rays
// need its view settings.
class ObjectTest : public WorldTest
{
protected:
    // Declared in the fixture because the 3D core draws into it for the whole test. It is created
    // before zo_eng3d_install and reset only after zo_eng3d_uninstall, so the core never outlives
    // its back end.
    std::unique_ptr<zotest::Render3DRecorder> recorder;

    void SetUp() override
    {
        WorldTest::SetUp();
        zo_profile_disable();
        recorder = std::make_unique<zotest::Render3DRecorder>();
        recorder->setCapability(3, 0);
        zo_eng3d_install(0x020, 90);
        addDiscFile("config/item.cfg", "Name(\"Boy\")\nModel(\"models/boy.mdl\")\n");
        game->mCamera = new WGCamera;
        game->mCamera->InitPosition({0, 0, 0}, 0, 0, 0);
    }
    void TearDown() override
    {
        // The game goes first, while the core and the recorder still exist. The rest undoes SetUp
        // in reverse order.
        releaseGame();
        zo_eng3d_uninstall();
        recorder.reset();
        WorldTest::TearDown();
    }
    // Creates an item from the config file SetUp put on the disc and lists it in entities before
    // initialising it. It starts at y -5000, far off any ray the tests use, so a change of
    // position is easy to see. The result is null when Create fails.
    ObjectEntity *makeItem(int type = 2)
    {
        ObjectEntity *item = ObjectEntity::Create("config/item.cfg", nullptr, -1);
        if (!item)
            return nullptr;
        entities.push_back(item);
        item->InitActor();
        item->Init({0, -5000, 0}, 0, 0, 0, type, "hat1", {1, 2, 3});
        return item;
    }
    // An anchor straight ahead of the camera.
    void initAnchor(Anchor &anchor, bool required = false)
    {
        // The fractions and the negative angle tell truncation from rounding: 100.9 must become
        // 100, 2048.2 must become 2048 and -3.7 must become -3, where rounding down would give -4.
        anchor.Init({0, 0, -500}, 7, 2, DizozeGame::eWiimote1, {100.9f, -3.7f, 2048.2f}, "hat");
        // Written after Init, so the flag holds whatever Init sets.
        anchor.mRequired = required;
    }
};

} // namespace

TEST_F(ObjectTest, AnchorStartsWithItsDefaultsAndPlacesItsHiddenPictures)
{
    Anchor anchor;
    EXPECT_EQ(anchor.mType, 8);
    EXPECT_EQ(anchor.mPlayer, DizozeGame::eWiimote1);
    EXPECT_TRUE(anchor.mFree);
    EXPECT_EQ(anchor.mScoreState, Anchor::eScoreNone);
    EXPECT_FALSE(anchor.mRequired);
    EXPECT_EQ(anchor.mPosition.x, 0.0f);

    initAnchor(anchor);
    const zo_vector2d screen =
        WGUtils::Convert3DPositionToScreenPosition(game->mCamera, {0, 0, -500});
    EXPECT_NEAR(screen.x, 128.0f, 0.01f) << "straight ahead is the screen's centre";
    EXPECT_EQ(anchor.mScreenPosition.x, screen.x);
    EXPECT_EQ(anchor.mScreenPosition.y, screen.y);
    // The square reaches ten pixels from the projected point on each side: with x at 128 it runs
    // from 118 to 138. Corner 0 is the upper left, and corners 2 and 3 share the lower edge.
    EXPECT_EQ(anchor.mHitCorners[0].x, screen.x - 10.0f);
    EXPECT_EQ(anchor.mHitCorners[1].x, screen.x + 10.0f);
    EXPECT_EQ(anchor.mHitCorners[2].y, screen.y + 10.0f);
    EXPECT_EQ(anchor.mHitCorners[3].y, screen.y + 10.0f);
    EXPECT_EQ(anchor.mId, 7);
    EXPECT_STREQ(anchor.mName.getstrbuffer(), "hat");
    for (const WEPicture *p : {&anchor.mSnapPicture, &anchor.mRemovePicture, &anchor.mGoodPicture,
                               &anchor.mWrongPicture}) {
        EXPECT_FALSE(p->mVisible);
        // The pictures sit six pixels in from corner 0, which is four left of and above the
        // projected point: 128 - 10 + 6 = 124.
        EXPECT_EQ(p->GetPosition().x, screen.x - 10.0f + 6.0f);
        EXPECT_EQ(p->GetPosition().y, screen.y - 10.0f + 6.0f);
        EXPECT_EQ(p->GetZOrder(), 1100.0f);
    }
    anchor.DisplayAnchorGoodSprite(true);
    // The picking sprite is mRemovePicture; the two names mean the same picture.
    anchor.DisplayAnchorPickingSprite(true);
    EXPECT_TRUE(anchor.mGoodPicture.mVisible);
    EXPECT_TRUE(anchor.mRemovePicture.mVisible);
    EXPECT_FALSE(anchor.mWrongPicture.mVisible);
    // No expectation follows. The call only has to run through with some pictures shown and others
    // hidden.
    anchor.Render();
}

TEST_F(ObjectTest, PointerIsOverTheAnchorOnlyStrictlyInsideAfterTruncation)
{
    Anchor anchor;
    initAnchor(anchor);
    // the hit square of a screen position (100, 100), as the game's projection gives it
    anchor.mScreenPosition = zo_vector2d(100, 100);
    // Corners 0 and 3 are opposite, so these two alone give the bounds the cases below expect.
    anchor.mHitCorners[0] = zo_vector2d(90, 90);
    anchor.mHitCorners[3] = zo_vector2d(110, 110);
    const struct {
        float x, y;
        bool over;
    } cases[] = {
        {100, 100, true},    {110, 100, false},    {90.5f, 100, false},
        {109.9f, 100, true}, {90.9f, 100, false},  {91, 100, true},
        {100, 110, false},   {100, 90.99f, false}, {100, 109.99f, true},
    };
    // The pointer is cut to whole pixels first and then compared strictly with 90 and 110, so 91
    // to 109 count as inside. 90.9 becomes 90 and misses, while 109.9 becomes 109 and hits.
    for (const auto &c : cases) {
        WGCursor::getinstance()->ForcePosition({c.x, c.y}, 0);
        EXPECT_EQ(anchor.IsMouseOver(), c.over) << c.x << ", " << c.y;
    }
    WGCursor::getinstance()->SetNbrCursors(2);
    WGCursor::getinstance()->ForcePosition({100, 100}, 1);
    // Cursor 1 is now on the anchor and cursor 0 off it. Changing mPlayer alone must therefore
    // turn the answer round, with no pointer moved.
    WGCursor::getinstance()->ForcePosition({0, 0}, 0);
    EXPECT_FALSE(anchor.IsMouseOver()) << "only the anchor's own player's cursor counts";
    anchor.mPlayer = DizozeGame::eWiimote2;
    EXPECT_TRUE(anchor.IsMouseOver());
}

// Equal types fit whatever the model. Otherwise only the exact, case-sensitive name "arm_branch"
// fits, and only on anchors of type 2 or 3, whatever the item's own type (9 on 2 fits, 2 on 4 does
// not). A null model with unequal types must answer false without being read.
TEST_F(ObjectTest, TypeRuleLetsTheArmOnEitherHand)
{
    const struct {
        int anchorType, type;
        const char *model;
        bool fits;
    } cases[] = {
        {3, 2, "pipe", false},       {3, 2, "arm_branch", true}, {2, 9, "arm_branch", true},
        {4, 2, "arm_branch", false}, {4, 4, "pipe", true},       {3, 2, "Arm_branch", false},
        {3, 2, nullptr, false},
    };
    for (const auto &c : cases) {
        Anchor anchor;
        anchor.mType = c.anchorType;
        EXPECT_EQ(anchor.IsObjectTypeCompatible(c.type, c.model), c.fits)
            << c.anchorType << " " << c.type << " " << (c.model ? c.model : "null");
    }
}

// A snapped item takes the anchor's truncated angles, except that type 1 together with kind 4 gets
// a fixed set. Rows two and three show that neither the type nor the kind is enough alone. Release
// scores a required anchor as wrong and any other as none.
TEST_F(ObjectTest, SnappingTakesTheAnchorAndReleasingScoresIt)
{
    const struct {
        int type, kind;
        bool required;
        int angles[3];
        int score;
    } cases[] = {
        {2, 0, false, {100, -3, 2048}, Anchor::eScoreNone},
        {2, 4, true, {100, -3, 2048}, Anchor::eScoreWrong},
        {1, 0, true, {100, -3, 2048}, Anchor::eScoreWrong},
        {1, 4, false, {0, 7054, 2048}, Anchor::eScoreNone}, // whatever the anchor says
    };
    for (const auto &c : cases) {
        ObjectEntity *item = makeItem(c.type);
        item->mKind = c.kind;
        // The anchor lives for one pass, but the item stays in entities until tear-down and keeps
        // hold of the anchor while snapped. It must be released before the pass ends.
        Anchor anchor;
        initAnchor(anchor, c.required);
        // No row expects eScoreGood after the release, so a release that left the score alone
        // would fail in each of them.
        anchor.mScoreState = Anchor::eScoreGood;
        anchor.DisplayAnchorSnapSprite(true);
        EXPECT_EQ(item->GetSnappedAnchorID(), -1);

        item->SnapToAnchor(&anchor);
        EXPECT_EQ(item->GetSnappedAnchorID(), 7);
        EXPECT_FALSE(anchor.mFree);
        EXPECT_FALSE(anchor.mSnapPicture.mVisible);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(item->mAngles[i], c.angles[i]) << "type " << c.type << " kind " << c.kind;
        EXPECT_EQ(item->mPosition.z, -500.0f);
        // Carrying would put the item about 1000 units from the camera, so z staying at -500 shows
        // that the anchor wins over the state.
        item->ChangeState(ObjectEntity::eCarried);
        item->Update();
        EXPECT_EQ(item->mPosition.z, -500.0f) << "a snapped item never follows the pointer";

        item->ReleaseAnchor();
        EXPECT_EQ(item->GetSnappedAnchorID(), -1);
        EXPECT_TRUE(anchor.mFree);
        EXPECT_TRUE(anchor.mSnapPicture.mVisible);
        EXPECT_EQ(anchor.mScoreState, c.score);
        // The OR of the three angles is 0 only when each of them is 0.
        EXPECT_EQ(item->mAngles[0] | item->mAngles[1] | item->mAngles[2], 0);
        // The test places no cursor, so the ray may lean away from the centre and its z part be
        // shorter than 1000; hence the wide tolerance.
        EXPECT_NEAR(item->mPosition.z, -1000.0f, 200.0f) << "back on the pointer's ray";
        item->ReleaseAnchor(); // not snapped: nothing
        EXPECT_EQ(anchor.mScoreState, c.score);
    }
}

TEST_F(ObjectTest, HeldItemFollowsItsPlayersPointer)
{
    ObjectEntity *item = makeItem();
    EXPECT_EQ(item->mState, ObjectEntity::eNotInUse);
    EXPECT_STREQ(item->mName.getstrbuffer(), "hat1");
    EXPECT_EQ(item->mSpin.y, 2.0f);
    WGCursor *cursor = WGCursor::getinstance();
    cursor->SetNbrCursors(2);
    cursor->ForcePosition({128, 128}, 0);
    cursor->ForcePosition({20, 200}, 1);
    item->Update();
    EXPECT_EQ(item->mPosition.y, -5000.0f) << "a resting item stays";

    // No Update comes between this call and the checks: the change of state itself already puts
    // the item on the ray.
    item->ChangeState(ObjectEntity::eCarried);
    // the ray is normalised the fast way (within 0.2 %)
    EXPECT_NEAR(item->mPosition.x, 0.0f, 1.0f) << "the centre of the screen: straight ahead";
    EXPECT_NEAR(item->mPosition.y, 0.0f, 1.0f);
    EXPECT_NEAR(item->mPosition.z, -1000.0f, 2.0f);

    // Away from the origin, the expected position must include the camera's own: camera plus 1000
    // times the ray direction.
    game->mCamera->InitPosition({10, 20, 30}, 0, 0, 0);
    const zo_vector2d pointer[] = {{40, 60}, {200, 30}, {128, 250}};
    for (const zo_vector2d &p : pointer) {
        cursor->ForcePosition(p, 0);
        item->Update();
        const zo_vector3d ray = WGUtils::CursorToWorldRayDirection(p);
        // The expected value uses the ray helper's own result, so the error of the fast
        // normalising does not count and the tolerance can be far tighter than above.
        EXPECT_NEAR(item->mPosition.x, 10 + 1000 * ray.x, 1e-3f) << p.x << ", " << p.y;
        EXPECT_NEAR(item->mPosition.y, 20 + 1000 * ray.y, 1e-3f);
        EXPECT_NEAR(item->mPosition.z, 30 + 1000 * ray.z, 1e-3f);
    }
    // mPlayer is the cursor index. Cursor 1 still stands at (20, 200) and cursor 0 at (128, 250),
    // so the next update must move the item sideways.
    item->mPlayer = 1;
    const zo_vector3d before = item->mPosition;
    item->Update();
    EXPECT_NE(item->mPosition.x, before.x) << "player two's pointer carries it now";
    item->ChangeState(ObjectEntity::eNotInUse);
    // Read after the change of state, so only the following Update is tested: moving the pointer
    // must no longer move the item.
    const zo_vector3d rest = item->mPosition;
    cursor->ForcePosition({0, 0}, 1);
    item->Update();
    EXPECT_EQ(item->mPosition.x, rest.x);
}
