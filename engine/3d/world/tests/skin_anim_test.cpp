// Skin animations: ranges of the level-0 timeline kept tiled through insert, replace,
// delete and optimise; counters and their event and wrap flags; blending; sharing
// animations between skins.
#include "engine/3d/world/tests/skin_fixture.h"

#include <cstring>

#include "engine/data/zo_array.h"

using namespace scenetest;
using namespace skintest;

namespace
{

// Works on a skin whose level-0 scene holds the objects body and arm. Keys carry their number in
// x, so a test can read from the values which animation a key came from and where it ended up.
class SkinAnimTest : public SkinTest
{
protected:
    zo_tskin *skin = nullptr;

    void SetUp() override
    {
        // The base fixture has to be ready before a skin is made from a scene.
        SkinTest::SetUp();
        skin = skinof(namedscene({"body", "arm"}));
    }

    // Appends an animation of n keys whose key k holds x = base + k.
    void insert(int32_t n, float base = 0, const char *name = "anim",
                std::initializer_list<const char *> objects = {"body", "arm"})
    {
        // The source scene is freed right after the insert, so the skin must hold its own copy of
        // the keys; the tests read them later.
        zo_tscn3d *a = animscene(objects, n, base);
        zo_skin_insertanim(skin, a, name);
        zo_scn3d_free(a);
    }

    std::vector<int32_t> starts() const
    {
        std::vector<int32_t> out;
        for (int32_t k = 0; k < skin->nbanim; k++)
            out.push_back(skin->anim[k].start);
        return out;
    }

    // The x of the body's keys from first, count of them.
    std::vector<float> bodykeys(int32_t first, int32_t count) const
    {
        // Reads the keys actually stored in the level-0 scene, not the animation records. It stops
        // at the end of the key array, so a timeline that is too short shows up as a shorter
        // vector instead of a read past the end.
        const zo_tobj3d *o = zo_scn3d_getnamedobj3d(skin->scn3d[0], "body");
        std::vector<float> out;
        for (int32_t k = first; k < first + count && k < o->nbquatern; k++)
            out.push_back(o->quatern[k].x);
        return out;
    }
};

TEST_F(SkinAnimTest, StartsTileTheTimelineAndDeletingReindexesBlendAnimations)
{
    // Each start is the sum of the sizes before it: sizes 10, 20 and 5 start at 0, 10 and 30 and
    // fill 35 keys. The event defaults to half the size, 10 for the 20 keys of b. The lookup of B
    // shows that names match regardless of case.
    insert(10, 0, "a");
    insert(20, 100, "b");
    insert(5, 200, "c");
    EXPECT_EQ(starts(), (std::vector<int32_t>{0, 10, 30}));
    EXPECT_EQ(skin->scn3d[0]->nbmaxanim, 35u);
    EXPECT_EQ(skin->anim[1].event, 10);
    EXPECT_EQ(skin->anim[1].blendanim, -1);
    EXPECT_EQ(zo_skin_getnamedanim(skin, "B"), 1);
    EXPECT_EQ(zo_skin_getnamedanim(skin, "d"), -1);
    // One reference points past the animation to be deleted and one points at it. After deleting
    // index 1 the first must drop from 2 to 1 to follow c, and the second must become -1.
    skin->anim[0].blendanim = 2;
    skin->anim[2].blendanim = 1;

    zo_skin_deleteanim(skin, 1);
    EXPECT_EQ(starts(), (std::vector<int32_t>{0, 10}));
    EXPECT_EQ(skin->anim[0].blendanim, 1);
    EXPECT_EQ(skin->anim[1].blendanim, -1);
    EXPECT_EQ(skin->scn3d[0]->nbmaxanim, 15u);
    EXPECT_EQ(bodykeys(9, 2), (std::vector<float>{9, 200})) << "c's keys follow a's";

    // Replacing 10 keys by 3 moves the following animation forward from 10 to 3. The event is set
    // anew from the new size, 3 / 2 = 1.
    zo_tscn3d *r = animscene({"body"}, 3, 300);
    zo_skin_replaceanim(skin, 0, r, "again");
    zo_scn3d_free(r);
    EXPECT_STREQ(zo_skin_getanimname(skin, 0), "again");
    EXPECT_EQ(starts(), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(skin->anim[0].event, 1);
    EXPECT_EQ(bodykeys(0, 4), (std::vector<float>{300, 301, 302, 200}));
}

TEST_F(SkinAnimTest, InsertStripsLevelZeroPrefixesAndZeroesTheOtherSpeed)
{
    struct prefixcase {
        const char *name;
        uint32_t quatern, morph; // speeds afterwards, from 7 and 9
    } cases[] = {{"LVOD0_body", 7, 0}, {"weld0_body", 7, 0}, {"Mrph0_body", 0, 9}, {"body", 7, 9}};
    for (const prefixcase &c : cases) {
        zo_tscn3d *base = skin->scn3d[0];
        // Set again for each case, since the insert before may have zeroed one of them. Prefixes
        // for rotation keys clear the morph speed, the morph prefix clears the rotation speed, and
        // a plain name leaves both.
        base->quaternspeed = 7;
        base->morphspeed = 9;
        // Animations pile up over the cases, so growth is measured against the count before. Two
        // more keys on the object body mean that the prefixed name was matched to it.
        const int32_t before = zo_scn3d_getnamedobj3d(base, "body")->nbquatern;
        insert(2, 0, "x", {c.name});
        EXPECT_EQ(base->quaternspeed, c.quatern) << c.name;
        EXPECT_EQ(base->morphspeed, c.morph) << c.name;
        EXPECT_EQ(zo_scn3d_getnamedobj3d(base, "body")->nbquatern, before + 2) << c.name;
    }
}

TEST_F(SkinAnimTest, ASingleKeyAnimationWarnsAndIsKept)
{
    console().clear();
    insert(1, 0, "pose");
    ASSERT_EQ(skin->nbanim, 1);
    EXPECT_EQ(skin->anim[0].size, 1);
    bool warned = false;
    // The whole console is searched, so the check doesn't depend on the warning being the last
    // line.
    for (const std::string &l : console())
        warned |= l == "zo_skin_insertanim() warning, animation must have two frames or more!";
    EXPECT_TRUE(warned);
}

TEST_F(SkinAnimTest, OptimiseHalvesTheKeyRate)
{
    struct optcase {
        int32_t size;
        // Expected x values when key k starts as k. The first key stays, and the second is the
        // mean of keys 2 and 3, 2.5. Odd sizes round up, 5 keys giving 3, and an animation of two
        // keys is left as it is.
        std::vector<float> keys;
    } cases[] = {{8, {0, 2.5f, 4.5f, 7}}, {6, {0, 2.5f, 4.5f}}, {5, {0, 2.5f, 4}}, {2, {0, 1}}};
    for (const optcase &c : cases) {
        while (skin->nbanim > 0)
            zo_skin_deleteanim(skin, 0);
        insert(c.size, 0, "opt");
        // A neighbour with values from 100 on shows whether the rest of the timeline moves up by
        // the number of keys removed.
        insert(3, 100, "next");
        skin->anim[0].event = 5;
        zo_skin_optimizeanim(skin, 0);
        const int32_t n = (int32_t)c.keys.size();
        EXPECT_EQ(skin->anim[0].size, n) << c.size;
        EXPECT_EQ(bodykeys(0, n), c.keys) << c.size;
        EXPECT_EQ(skin->anim[1].start, n) << c.size;
        EXPECT_EQ(bodykeys(n, 1), std::vector<float>{100}) << "the next animation moved";
        // The event is halved along with the keys, 5 / 2 = 2, but stays at 5 for the two-key
        // animation that isn't thinned.
        EXPECT_EQ(skin->anim[0].event, c.size >= 3 ? 2 : 5) << c.size;
        const zo_tscn3d *base = skin->scn3d[0];
        // Asserted because the loop indexes the camera keys directly.
        ASSERT_GE(base->nbcamerakey, n);
        for (int32_t k = 0; k < n; k++)
            EXPECT_EQ(base->camerakey[k].x, c.keys[k]) << "camera keys thinned alike";
    }
}

TEST_F(SkinAnimTest, CountersWrapAndReportEvents)
{
    // Gives walk a start other than 0: it covers keys 4 to 13, pose is key 14 and tail follows
    // from 15. Mistakes in adding or removing the start would go unseen at 0.
    insert(4, 0, "pad");
    insert(10, 0, "walk");
    insert(1, 0, "pose");
    insert(3, 0, "tail");
    skin->scn3d[0]->quaternspeed = 256;
    skin->anim[1].event = 5;
    ASSERT_EQ(skin->anim[1].start, 4);
    EXPECT_EQ(zo_skin_initanim(skin, 1), 1024);
    // with speed 256 a counter is its key position in 1/256 keys
    struct countercase {
        const char *what;
        // In flags, 2 means that the event key was passed since previous, and 4 that the counter
        // wrapped. A loop is size - 1 keys long: walk repeats after 9, so key 20 becomes 4 + (20 -
        // 4) % 9 = 11. Its event is at key 4 + 5 = 9.
        int32_t anim, previous, counter, expected, flags;
    } cases[] = {
        {"key 20 wraps to key 11", 1, 0, 20 * 256, 11 * 256, 6},
        {"key 8 to 9.5 crosses the event", 1, 8 * 256, 9 * 256 + 128, 9 * 256 + 128, 2},
        {"key 9.5 to 10: the event is behind", 1, 9 * 256 + 128, 10 * 256, 10 * 256, 0},
        {"before the first key", 1, 0, 2 * 256, 4 * 256, 0},
        {"past the last key, before the event", 1, 0, 13 * 256 + 10, 4 * 256 + 10, 4},
        {"one key, event 0", 2, 0, 14 * 256 + 100, 14 * 256, 6},
        {"index out of range plays the first", 9, 0, 5 * 256, 2 * 256, 6},
    };
    for (const countercase &c : cases) {
        int32_t counter = c.counter;
        EXPECT_EQ(zo_skin_updateanim(skin, c.anim, c.previous, &counter), c.flags) << c.what;
        EXPECT_EQ(counter, c.expected) << c.what;
    }
    skin->scn3d[0]->quaternspeed = 0;
    skin->scn3d[0]->morphspeed = 512;
    // A key takes 65536 / speed counter units: 256 at speed 256, but 128 at 512, so start 4
    // becomes 512. With both speeds 0 the result is 0 rather than a division by zero.
    EXPECT_EQ(zo_skin_initanim(skin, 1), 512) << "the morph speed when the other is 0";
    skin->scn3d[0]->morphspeed = 0;
    EXPECT_EQ(zo_skin_initanim(skin, 1), 0);
}

TEST_F(SkinAnimTest, RangesOutsideTheTimelineAreClampedBeforeUse)
{
    insert(4, 0, "a");
    skin->scn3d[0]->quaternspeed = 256;
    // Written past the setters. Start plus size would overflow 32 bits, so clamping has to come
    // before the sum is used. With start held at 4, the end of the timeline, no keys are left to
    // the range, and deleting removes the record alone.
    skin->anim[0].start = 0x7fffff00;
    skin->anim[0].size = 0x7fffff00;
    skin->anim[0].event = -5;
    int32_t counter = 3 * 256;
    zo_skin_updateanim(skin, 0, 0, &counter);
    EXPECT_EQ(counter, 4 * 256) << "start clamped to the 4 keys";
    EXPECT_EQ(zo_skin_initanim(skin, 0), 4 * 256);
    zo_skin_deleteanim(skin, 0);
    EXPECT_EQ(skin->nbanim, 0);
    EXPECT_EQ(skin->scn3d[0]->nbmaxanim, 4u) << "nothing outside the timeline deleted";
}

TEST_F(SkinAnimTest, BlendFactorsAndBlendAnimations)
{
    for (int32_t k = 0; k < 4; k++)
        insert(2, 0, "a");
    struct blendcase {
        int32_t a, b;
        float factor;
    } cases[] = {{1, 2, 0.75f}, {0, 0, 0.0f}, {3, 0, 1.0f}, {1, 0, 0.5f}, {2, 3, 1.0f}};
    // The larger of the two settings decides in these cases: 0, 1, 2 and 3 give 0, 0.5, 0.75 and
    // 1, so 1 with 2 gives 0.75.
    for (const blendcase &c : cases) {
        zo_skin_setanimblend(skin, 0, c.a);
        zo_skin_setanimblend(skin, 1, c.b);
        EXPECT_EQ(zo_skin_initanimblend(skin, 0, 1), c.factor) << c.a << " " << c.b;
    }
    EXPECT_EQ(zo_skin_initanimblend(skin, 0, 4), 0.0f);
    EXPECT_EQ(zo_skin_getanimblend(skin, 1), 3);

    zo_skin_setanimblendanim(skin, 0, 4);
    EXPECT_EQ(zo_skin_getanimblendanim(skin, 0), -1) << "the count is out of range";
    zo_skin_setanimblendanim(skin, 0, 3);
    EXPECT_EQ(zo_skin_getanimblendanim(skin, 0), 3);
    zo_skin_setanimblendanim(skin, 0, -1);
    EXPECT_EQ(zo_skin_getanimblendanim(skin, 0), -1);
    EXPECT_EQ(zo_skin_getanimblendanim(skin, 7), -1);
    EXPECT_EQ(zo_skin_initanimblendanim(skin, 2, 0), 2) << "-1 blends from the previous";
    zo_skin_setanimblendanim(skin, 0, 3);
    EXPECT_EQ(zo_skin_initanimblendanim(skin, 2, 0), 3);
    // An invalid previous index gives 0, although animation 0 still has 3 set as its blend
    // animation.
    EXPECT_EQ(zo_skin_initanimblendanim(skin, 9, 0), 0);
}

TEST_F(SkinAnimTest, ClonesShareRotationKeysUntilUncloned)
{
    insert(3, 0, "walk");
    zo_tscn3d *s = namedscene({"lvod0_body", "lvod0_tail", "lvod1_body"});
    zo_tskin *other = skinof(s);
    // The loop below reads both levels, so the test stops here if the lvod1 name made no second
    // one.
    ASSERT_NE(other->scn3d[1], nullptr);
    console().clear();
    zo_skin_cloneanim(skin, other);
    EXPECT_TRUE(other->flags & ZO_SKIN_CLONE);
    ASSERT_EQ(other->nbanim, 1);
    EXPECT_STREQ(other->anim[0].name, "walk");
    const zo_tobj3d *from = zo_scn3d_getnamedobj3d(skin->scn3d[0], "body");
    // Comparing the pointers, not the values, proves that both levels use the source's key array
    // itself.
    for (int32_t l = 0; l < 2; l++)
        EXPECT_EQ(zo_scn3d_getnamedobj3d(other->scn3d[l], "body")->quatern, from->quatern) << l;
    EXPECT_EQ(other->scn3d[0]->nbmaxanim, 3u);
    // Each missing object takes two console lines, the message and the name. With arm absent on
    // two levels that makes four.
    std::vector<std::string> expected = {"zo_skin_cloneanim() warning: object animation not found:",
                                         "arm"};
    std::vector<std::string> lines(console().begin(), console().end());
    EXPECT_EQ(lines.size(), 4u) << "arm is missing from both levels";
    if (lines.size() >= 2) {
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), expected);
    }

    // Third is an ordinary skin without animations, so a copy in either direction would show in a
    // count: other would lose its one animation or third would gain one.
    zo_tskin *third = skinof(namedscene({"body"}));
    zo_skin_cloneanim(third, other);
    EXPECT_EQ(other->nbanim, 1) << "a clone is not cloned onto";
    zo_skin_cloneanim(other, third);
    EXPECT_EQ(third->nbanim, 0) << "nor cloned from";

    // Releasing a clone empties its animation list and sets its key pointers to null. Without the
    // clone flag it is accepted as a target again.
    zo_skin_uncloneanim(other);
    EXPECT_FALSE(other->flags & ZO_SKIN_CLONE);
    EXPECT_EQ(other->nbanim, 0);
    EXPECT_EQ(zo_scn3d_getnamedobj3d(other->scn3d[0], "body")->quatern, nullptr);
    zo_skin_cloneanim(skin, other);
    EXPECT_EQ(other->nbanim, 1) << "cloned again";
}

TEST_F(SkinAnimTest, EditsWithoutALevelZeroSceneDoNothing)
{
    zo_tskin *bare = keep(zo_skin_new());
    // The record is put in directly, because zo_skin_insertanim() adds nothing to a skin without a
    // level-0 scene. Its size of 4 then reveals whether one of the edits touched it.
    zo_array_insertcelldebug(&bare->nbanim, (void **)&bare->anim, sizeof(zo_tskinanim), 0, "test",
                             __LINE__);
    bare->anim[0].size = 4;
    zo_tscn3d *a = animscene({"body"}, 2);
    zo_skin_insertanim(bare, a, "x");
    zo_skin_replaceanim(bare, 0, a, "x");
    zo_skin_optimizeanim(bare, 0);
    zo_skin_deleteanim(bare, 0);
    zo_scn3d_free(a);
    EXPECT_EQ(bare->nbanim, 1);
    EXPECT_EQ(bare->anim[0].size, 4);
    // Any value other than 0 will do here, so that the reset is visible.
    int32_t counter = 77;
    zo_skin_updateanim(bare, 0, 0, &counter);
    EXPECT_EQ(counter, 0) << "no speed: the counter goes to the start";
    EXPECT_EQ(zo_skin_initanim(bare, 0), 0);
    // The reverse case: this skin has its scene, but there is no animation to insert.
    zo_skin_insertanim(skin, nullptr, "x");
    EXPECT_EQ(skin->nbanim, 0);
}

} // namespace
