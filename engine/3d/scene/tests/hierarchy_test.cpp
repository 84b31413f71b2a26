// Object hierarchy of scenes: lookups, the root and child lists under link and unlink,
// walks over cyclic file data, the quaternion key hemisphere rule and the conversion of
// parent-relative keys to scene-absolute ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/3d/scene/tests/scene_fixture.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testscript.h"

namespace
{

// The helpers write records and lists straight into the inherited scene, so a test can start from
// states that linking would refuse, such as a missing root entry or a cycle. Results are read back
// through the engine's lookups.
class HierarchyTest : public SceneRecordTest
{
protected:
    // count objects, all roots in the root list, named by their index.
    void addroots(int32_t count, bool rootlist = true)
    {
        // The block goes in at index 0 and the loop below numbers from 0 as well, so this expects
        // a scene without objects.
        zo_array_insertblockdebug(&scene->nbobj3d, (void **)&scene->obj3d, sizeof(zo_tobj3d), 0,
                                  count, "test", __LINE__);
        for (int32_t k = 0; k < count; k++) {
            // An index of 0 would name object 0 as the parent; -1 marks a root.
            scene->obj3d[k].parentindex = -1;
            // Only one character is written, which gives a one-digit name for counts up to ten.
            scene->obj3d[k].name[0] = (char)('0' + k);
            if (rootlist)
                *(int32_t *)zo_array_insertcelldebug(&scene->nbroot, (void **)&scene->root,
                                                     sizeof(int32_t), scene->nbroot, "test",
                                                     __LINE__) = k;
        }
    }

    // An index of -1 asks for the root list, any other for the child list of that object.
    std::vector<int32_t> children(int32_t i)
    {
        std::vector<int32_t> list;
        for (int32_t n = 0; n < zo_scn3d_getobj3dnbchild(scene, i); n++)
            list.push_back(zo_scn3d_getobj3dchild(scene, i, n));
        return list;
    }

    static zo_teng3dquatern key(float x, float y, float z, float qx, float qy, float qz, float qw)
    {
        return zo_teng3dquatern{x, y, z, qx, qy, qz, qw};
    }
};

using list = std::vector<int32_t>;

TEST_F(HierarchyTest, LinkKeepsRootAndChildListsAndRefusesCycles)
{
    addroots(3);
    // Object 2 leaves the root list {0, 1, 2} and enters the child list of 1, so each object
    // stands in one list only.
    zo_scn3d_linkobj3d(scene, 2, 1);
    EXPECT_EQ(children(-1), list({0, 1}));
    EXPECT_EQ(children(1), list({2}));
    EXPECT_EQ(zo_scn3d_getobj3dparent(scene, 2), 1);

    zo_scn3d_linkobj3d(scene, 1, 2); // would close a cycle
    // Object 2 already hangs under 1, so the link is refused as a whole: parent index, root list
    // and child list stay as they were.
    EXPECT_EQ(zo_scn3d_getobj3dparent(scene, 1), -1);
    EXPECT_EQ(children(-1), list({0, 1}));
    EXPECT_EQ(children(2), list());

    zo_scn3d_linkobj3d(scene, 1, 0);
    zo_scn3d_linkobj3d(scene, 0, 2); // 2's grandparent is 0
    EXPECT_EQ(zo_scn3d_getobj3dparent(scene, 0), -1);
    // The object comes first and the supposed ancestor second. The chain is 0 over 1 over 2, so 0
    // is found two steps up; an object does not count as its own ancestor.
    EXPECT_EQ(zo_scn3d_isparentobj3d(scene, 2, 0), 1);
    EXPECT_EQ(zo_scn3d_isparentobj3d(scene, 0, 2), 0);
    EXPECT_EQ(zo_scn3d_isparentobj3d(scene, 2, 2), 0);

    // Linking to -1 makes an object a root. The root list is {0} here, so taking 2 first and then
    // 1 gives {0, 2, 1}, not index order.
    zo_scn3d_linkobj3d(scene, 2, -1);
    zo_scn3d_linkobj3d(scene, 1, -1);
    EXPECT_EQ(children(-1), list({0, 2, 1})) << "unlinked objects are appended";
    EXPECT_EQ(children(1), list());
    EXPECT_EQ(children(0), list());

    // self, below -1 and the count change nothing
    for (int32_t parent : {0, -2, 3})
        zo_scn3d_linkobj3d(scene, 0, parent);
    // As a parent -1 means the root level, but as the object to link it is out of range, just like
    // 3 in a scene of three.
    zo_scn3d_linkobj3d(scene, 3, 0);
    zo_scn3d_linkobj3d(scene, -1, 0);
    EXPECT_EQ(children(-1), list({0, 2, 1}));
    EXPECT_EQ(children(0), list());
    for (int32_t k = 0; k < 3; k++)
        EXPECT_EQ(zo_scn3d_getobj3dparent(scene, k), -1);
}

TEST_F(HierarchyTest, UnlinkAppendsAMissingRootOnce)
{
    addroots(2, false);
    // Object 1 has parent -1 but no root entry. The first call adds the entry, the second finds it
    // and adds nothing; object 0 stays missing because only the named object is handled.
    zo_scn3d_unlinkobj3d(scene, 1);
    zo_scn3d_unlinkobj3d(scene, 1);
    EXPECT_EQ(children(-1), list({1}));
}

TEST_F(HierarchyTest, LookupsAnswerTheirNeutralValuesOutsideTheLists)
{
    addroots(3);
    std::strcpy(scene->obj3d[1].name, "Wheel");
    std::strcpy(scene->obj3d[2].name, "wheel");
    zo_scn3d_linkobj3d(scene, 2, 0);
    zo_scn3d_linkobj3d(scene, 1, 0);

    // Case is ignored, so objects 1 and 2 both match. Array order decides: 2 was linked first and
    // stands first in the child list, yet 1 is returned.
    EXPECT_EQ(zo_scn3d_getnamedobj3d(scene, "WHEEL"), &scene->obj3d[1]) << "the first wins";
    EXPECT_EQ(zo_scn3d_getnamedobj3d(scene, "tyre"), nullptr);
    EXPECT_EQ(zo_scn3d_getnamedobj3d(nullptr, "Wheel"), nullptr);
    EXPECT_EQ(zo_scn3d_getindexedobj3d(scene, 2), &scene->obj3d[2]);
    EXPECT_EQ(zo_scn3d_getobj3dindex(scene, &scene->obj3d[2]), 2);
    zo_tobj3d copy = scene->obj3d[2];
    EXPECT_EQ(zo_scn3d_getobj3dindex(scene, &copy), 0) << "records compare by address";

    struct Case {
        int32_t i, n, child;
    };
    // The root list is {0} and the child list of 0 is {2, 1}. Positions or objects past the end
    // answer 0, which is also a valid index, while a negative position or an object below -1
    // answers -1.
    for (const Case &c : {Case{-1, 0, 0}, Case{0, 1, 1}, Case{0, 5, 0}, Case{7, 0, 0},
                          Case{-2, 0, -1}, Case{0, -1, -1}})
        EXPECT_EQ(zo_scn3d_getobj3dchild(scene, c.i, c.n), c.child) << c.i << "," << c.n;
    EXPECT_EQ(zo_scn3d_getobj3dchild(nullptr, -1, 0), -1);

    struct Valued {
        int32_t got, want;
    };
    // Objects 1 and 2 hang under 0, which leaves one root. Root position 1 is therefore already
    // past the list and answers -1.
    for (const Valued &v :
         {Valued{zo_scn3d_getnbobj3d(nullptr), 0}, Valued{zo_scn3d_getnbparentobj3d(nullptr), 0},
          Valued{zo_scn3d_getnbparentobj3d(scene), 1},
          Valued{zo_scn3d_getindexedparentobj3d(scene, 0), 0},
          Valued{zo_scn3d_getindexedparentobj3d(scene, 1), -1},
          Valued{zo_scn3d_getindexedparentobj3d(nullptr, 0), -1},
          Valued{zo_scn3d_getobj3dnbchild(scene, -2), 0},
          Valued{zo_scn3d_getobj3dnbchild(scene, 3), 0},
          Valued{zo_scn3d_getobj3dparent(scene, 3), -1}})
        EXPECT_EQ(v.got, v.want);
    EXPECT_EQ(zo_scn3d_getindexedobj3d(scene, 3), nullptr);
}

TEST_F(HierarchyTest, CyclicFileDataEndsEveryWalk)
{
    // as a file could hold it: 0 -> 1 -> 2 -> 0, each in the others' child lists
    addroots(3, false);
    // With k = 0 the parent is 2 and the child 1, with k = 1 they are 0 and 2, with k = 2 they are
    // 1 and 0. Parent indices and child lists thus describe the same loop.
    for (int32_t k = 0; k < 3; k++) {
        scene->obj3d[k].parentindex = (k + 2) % 3;
        *(int32_t *)zo_array_insertcelldebug(&scene->obj3d[k].nbchild,
                                             (void **)&scene->obj3d[k].child, sizeof(int32_t), 0,
                                             "test", __LINE__) = (k + 1) % 3;
    }
    zo_teng3dquatern k0 = key(1, 0, 0, 0, 0, 0, 1);
    zo_obj3d_insertquaternanim(&scene->obj3d[1], 0, &k0);
    EXPECT_EQ(zo_scn3d_isparentobj3d(scene, 0, 2), 1);
    // Index 5 is never met on the way up, so this returns only if the walk stops after going round
    // the loop.
    EXPECT_EQ(zo_scn3d_isparentobj3d(scene, 0, 5), 0);
    zo_scn3d_linkobj3d(scene, 0, 1); // 0 is among 1's ancestors
    EXPECT_EQ(zo_scn3d_getobj3dparent(scene, 0), 2);
    zo_scn3d_unhierarchyquatern(scene); // no root: nothing to convert

    // a root whose child lists loop back and name 1 twice: 1 is converted once
    scene->obj3d[0].parentindex = -1;
    zo_teng3dquatern lift = key(0, 5, 0, 0, 0, 0, 1);
    // The root list was never filled, yet object 0 now counts as a root for the conversion through
    // its parent index alone.
    zo_obj3d_insertquaternanim(&scene->obj3d[0], 0, &lift);
    *(int32_t *)zo_array_insertcelldebug(&scene->obj3d[0].nbchild, (void **)&scene->obj3d[0].child,
                                         sizeof(int32_t), 1, "test", __LINE__) = 1;
    // Object 1 at (1, 0, 0) under a parent at (0, 5, 0) becomes (1, 5, 0). A second conversion
    // through the duplicate entry would give y = 10, and following the loop from 2 back to 0 could
    // alter the root's own key.
    zo_scn3d_unhierarchyquatern(scene);
    zo_teng3dquatern got;
    zo_obj3d_getindexedquaternanim(&scene->obj3d[1], 0, &got);
    EXPECT_EQ(got.x, 1.0f);
    EXPECT_EQ(got.y, 5.0f);
    zo_obj3d_getindexedquaternanim(&scene->obj3d[0], 0, &got);
    EXPECT_EQ(got.y, 5.0f) << "the root keeps its key";

    // parent indices outside the array end a walk as a root would
    scene->obj3d[1].parentindex = 40;
    EXPECT_EQ(zo_scn3d_isparentobj3d(scene, 1, 0), 0);
}

TEST_F(HierarchyTest, HemisphereRuleNegatesTheFartherKeyAndCascades)
{
    addroots(1);
    zo_tobj3d *o = &scene->obj3d[0];
    zo_teng3dquatern a = key(0, 0, 0, 0, 0, 0, 1);
    zo_teng3dquatern b = key(0, 0, 0, 0, 0, 0, -1);
    zo_obj3d_insertquaternanim(o, 0, &a);
    // A quaternion and its negation describe the same rotation, so the sign nearer to the previous
    // key is stored. Here qw = -1 lies 2 away from qw = 1 and its negation 0 away, so 1 is stored.
    zo_obj3d_insertquaternanim(o, 1, &b);
    zo_teng3dquatern got;
    zo_obj3d_getindexedquaternanim(o, 1, &got);
    EXPECT_EQ(got.qw, 1.0f) << "the negation of the previous key is stored equal";

    zo_obj3d_insertquaternanim(o, 2, &a);
    // Key 0 now has qw = -1, so key 1 flips to stay near it, and then key 2 flips to stay near the
    // new key 1.
    zo_obj3d_setindexedquaternanim(o, 0, &b); // keys 1 and 2 follow it
    for (int32_t k = 0; k < 3; k++) {
        zo_obj3d_getindexedquaternanim(o, k, &got);
        EXPECT_EQ(got.qw, -1.0f) << k;
    }
    // equal distances keep the key
    zo_teng3dquatern side = key(0, 0, 0, 1, 0, 0, 0);
    // Against key 0 with qw = -1, both (1, 0, 0, 0) and its negation have a squared distance of 2,
    // so nothing is flipped.
    zo_obj3d_setindexedquaternanim(o, 1, &side);
    zo_obj3d_getindexedquaternanim(o, 1, &got);
    EXPECT_EQ(got.qx, 1.0f);

    // The list holds keys 0 to 2. An insert at 3 would append, but 5 would leave a gap and is
    // ignored.
    zo_obj3d_insertquaternanim(o, 5, &a);
    EXPECT_EQ(zo_obj3d_getnbquaternanim(o), 3);
    // Filling the result first shows that the getter writes zeros itself instead of leaving the
    // caller's value.
    got = a;
    zo_obj3d_getindexedquaternanim(o, 3, &got);
    const zo_teng3dquatern zero{};
    EXPECT_EQ(std::memcmp(&got, &zero, sizeof(got)), 0) << "a key past the list reads as zeros";
}

TEST_F(HierarchyTest, UnhierarchyTurnsChildKeysIntoSceneKeys)
{
    addroots(3);
    zo_scn3d_linkobj3d(scene, 1, 0);
    zo_scn3d_linkobj3d(scene, 2, 1);
    const float h = std::sqrt(0.5f);
    // Both h are the sine and cosine of 45 degrees, half the angle of the turn.
    zo_teng3dquatern root = key(0, 5, 0, 0, 0, h, h); // a quarter turn about z
    zo_teng3dquatern child = key(1, 0, 0, 0, 0, 0, 1);
    zo_obj3d_insertquaternanim(&scene->obj3d[0], 0, &root);
    zo_obj3d_insertquaternanim(&scene->obj3d[1], 0, &child);
    zo_obj3d_insertquaternanim(&scene->obj3d[1], 1, &child); // the root has no key 1
    zo_obj3d_insertquaternanim(&scene->obj3d[2], 0, &child);

    // The expected values come from the engine's own matrix and product functions, so the test
    // does not depend on the direction of the turn. The child is the first factor, its parent the
    // second.
    zo_teng3dmatrix m;
    zo_eng3d_quaterntomatrix(&root, &m);
    zo_teng3dquatern turned{};
    zo_eng3d_mulquatern(&child, &root, &turned);
    zo_scn3d_unhierarchyquatern(scene);

    zo_teng3dquatern got;
    zo_obj3d_getindexedquaternanim(&scene->obj3d[1], 0, &got);
    // For the child at (1, 0, 0) the turned position is read from cells 0 and 3, then the root's
    // (0, 5, 0) is added. So x is near 0, and y is 4 or 6 depending on the direction of the turn.
    EXPECT_NEAR(got.x, m.cell[0], 1e-6f);
    EXPECT_NEAR(got.y, 5.0f + m.cell[3], 1e-6f);
    EXPECT_NEAR(std::fabs(m.cell[3]), 1.0f, 1e-6f) << "(1, 0, 0) turns onto the y axis";
    EXPECT_NEAR(got.qz, turned.qz, 1e-6f);
    EXPECT_NEAR(got.qw, turned.qw, 1e-6f);

    zo_obj3d_getindexedquaternanim(&scene->obj3d[1], 1, &got);
    // a key the parent lacks is taken against an all-zero key
    const zo_teng3dquatern zero{};
    zo_teng3dmatrix m0;
    zo_eng3d_quaterntomatrix(&zero, &m0);
    // The zero key adds no position, so only the matrix cells remain, and a product with a zero
    // quaternion has qw = 0.
    EXPECT_EQ(got.x, m0.cell[0]);
    EXPECT_EQ(got.y, m0.cell[3]);
    EXPECT_EQ(got.qw, 0.0f);

    // the grandchild is taken against its parent's converted key
    zo_teng3dquatern parentkey, grand;
    // This key is read after the conversion. Parents must be converted before their children, or
    // the grandchild would be placed against a key still relative to the root.
    zo_obj3d_getindexedquaternanim(&scene->obj3d[1], 0, &parentkey);
    zo_obj3d_getindexedquaternanim(&scene->obj3d[2], 0, &grand);
    zo_eng3d_quaterntomatrix(&parentkey, &m);
    EXPECT_NEAR(grand.x, m.cell[0] + parentkey.x, 1e-5f);
    EXPECT_NEAR(grand.y, m.cell[3] + parentkey.y, 1e-5f);

    zo_obj3d_getindexedquaternanim(&scene->obj3d[0], 0, &got);
    EXPECT_EQ(std::memcmp(&got, &root, sizeof(got)), 0) << "the root keeps its keys";
    // Only the keys change; the links stay as they were.
    EXPECT_EQ(children(1), list({2}));
}

TEST_F(HierarchyTest, ScriptFormsTakeTheirArgumentsInOrder)
{
    // The functions are called by name below, so they have to be registered first.
    zo_vubtools_registerplugincallback();
    addroots(3);
    zotest::callInt("zo_scn3d_linkobj3d", {scene, 2, 0});
    EXPECT_EQ(zotest::callInt("zo_scn3d_getobj3dparent", {scene, 2}), 0);
    EXPECT_EQ(zotest::callInt("zo_scn3d_getobj3dchild", {scene, 0, 0}), 2);
    EXPECT_EQ(zotest::callInt("zo_scn3d_isparentobj3d", {scene, 2, 0}), 1);
    // With 2 under 0 the root list is {0, 1}, hence two roots and object 1 at position 1.
    EXPECT_EQ(zotest::callInt("zo_scn3d_getnbparentobj3d", {scene}), 2);
    EXPECT_EQ(zotest::callInt("zo_scn3d_getindexedparentobj3d", {scene, 1}), 1);
    EXPECT_EQ(zotest::callVoid("zo_scn3d_getnamedobj3d", {scene, "1"}), &scene->obj3d[1]);
    // The count is taken before the call so that errors reported earlier do not matter.
    const int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_scn3d_getnbobj3d", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 1) << "a null scene is reported";
    zotest::callInt("zo_scn3d_unlinkobj3d", {scene, 2});
    EXPECT_EQ(zotest::callInt("zo_scn3d_getobj3dnbchild", {scene, -1}), 3);
}

} // namespace
