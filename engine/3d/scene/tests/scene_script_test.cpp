// Script functions of materials and octrees: registered in order with their result
// kinds at their places in the installer's list, wrappers answering as the native
// operations, by-reference results written back, null records and stray callbacks
// refused.
#include "engine/3d/scene/tests/octree_fixture.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/3d/scene/tests/script_names.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubwrap.h"
#include "tests/support/zo_testscript.h"

namespace
{

using zotest::callFloat;
using zotest::callInt;
using zotest::callVoid;
using zotest::errorCount;
using zotest::slotFloat;
using zotest::slotInt;
using zotest::slotVoid;

using scenetest::countkind;
using scenetest::position;
using scenetest::registered;

} // namespace

// Checks the script side of materials and octrees: it reads back what the installers register,
// then calls wrappers by name and compares their answers with the native records. By-reference
// results are read from slots numbered by argument position, and reported failures show as steps
// of the error count. SetUp readies the base fixture first and then registers the script tools'
// callbacks, before a wrapper is called.
class SceneScriptTest : public OctreeFixture
{
protected:
    void SetUp() override
    {
        OctreeFixture::SetUp();
        zo_vubtools_registerplugincallback();
    }
};

TEST_F(SceneScriptTest, NamesAreRegisteredInOrderWithTheirKinds)
{
    auto material = registered(zo_material3d_ginstall, nullptr);
    // Asserted rather than expected, because the fixed indexes below would read past the end of a
    // shorter list.
    ASSERT_EQ(material.size(), 65u);
    EXPECT_EQ(material.front().first, "zo_material3d_ginstall");
    EXPECT_EQ(material[4].first, "zo_material3d_create");
    EXPECT_EQ(material[56].first, "zo_material3d_setdynamic");
    EXPECT_EQ(material[57].first, "zo_material3d_edit");
    EXPECT_EQ(material[57].second, ZO_VUBREG_INT);
    EXPECT_EQ(material[58].first, "zo_material3d_arraygetbitmap");
    EXPECT_EQ(material.back().first, "zo_material3d_arrayfreereference");
    EXPECT_EQ(countkind(material, ZO_VUBREG_VOID), 14);
    EXPECT_EQ(countkind(material, ZO_VUBREG_FLOAT), 0);

    auto octree = registered(zo_octree_ginstall, nullptr);
    ASSERT_EQ(octree.size(), 30u);
    EXPECT_EQ(octree[3].first, "zo_octree_new");
    EXPECT_EQ(octree.back().first, "zo_octree_nodesetinclude");
    EXPECT_EQ(countkind(octree, ZO_VUBREG_VOID), 5);
    EXPECT_EQ(countkind(octree, ZO_VUBREG_FLOAT), 1);
    EXPECT_EQ(octree[19].first, "zo_octree_nodegetsphere");
    EXPECT_EQ(octree[19].second, ZO_VUBREG_FLOAT);

    // the installer's list: the paint program's and the graph editor's names after the
    // lists, materials after them, octrees after the tracked blocks and the objects that
    // follow them
    auto all = registered(zo_vubtools_ginstall, (zo_tvub *)1);
    const size_t k = position(all, "zo_kolvane_ginstall"),
                 g = position(all, "zo_grapheditor_ginstall"),
                 m = position(all, "zo_material3d_ginstall"),
                 o = position(all, "zo_octree_ginstall");
    // With the check of k below this gives k < g < m < size, so those three indexes lie inside the
    // list in that order; o is only checked to lie inside it.
    ASSERT_LT(g, m);
    ASSERT_LT(m, all.size());
    ASSERT_LT(o, all.size());
    ASSERT_LT(k, g);
    // rfind limited to position 0 is a prefix test: the entry just before each installer must
    // carry the name prefix of the group that goes before it.
    EXPECT_EQ(all[k - 1].first.rfind("zo_list_", 0), 0u) << all[k - 1].first;
    EXPECT_EQ(all[g - 1].first.rfind("zo_kolvane_", 0), 0u) << all[g - 1].first;
    EXPECT_EQ(all[m - 1].first.rfind("zo_grapheditor_", 0), 0u) << all[m - 1].first;
    EXPECT_EQ(all[o - 1].first.rfind("zo_obj3d_", 0), 0u) << all[o - 1].first;
}

TEST_F(SceneScriptTest, MaterialWrappers)
{
    // Errors are counted from this base, so each call below shows whether it added a report of its
    // own.
    const int32_t errors = errorCount();
    EXPECT_EQ(callInt("zo_material3d_getmipmap", {nullptr}), 0);
    EXPECT_EQ(errorCount(), errors + 1) << "a null material is reported";
    EXPECT_EQ(callVoid("zo_material3d_generatetexture", {nullptr, nullptr, 3, 8}), nullptr);
    EXPECT_EQ(errorCount(), errors + 2);
    EXPECT_EQ(callInt("zo_material3d_gethandle3dindex", {nullptr}), 0);
    EXPECT_EQ(errorCount(), errors + 2) << "no report for the handle index";

    zo_tmaterial3d *m = (zo_tmaterial3d *)callVoid("zo_material3d_new");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(callInt("zo_material3d_setanimationsize", {m, 3, 12}), 0);
    // Argument 0 is the material, so the two results land in slots 1 and 2. The 3 reads back as
    // set, while the 12 comes back as 7.
    callInt("zo_material3d_getanimationsize", {m, 0, 0});
    EXPECT_EQ(slotInt(1), 3);
    EXPECT_EQ(slotInt(2), 7);
    EXPECT_EQ(callInt("zo_material3d_setdynamic", {m, 1}), 0);
    EXPECT_EQ(callInt("zo_material3d_isdynamic", {m}), 1);

    // a release callback that is not a registered function is not kept
    int tag;
    // The address of a local stands for both the parent and the callback: the parent is stored as
    // given, the callback is dropped because no registered function has that address.
    callInt("zo_material3d_setparentclass", {m, &tag, (void *)&tag});
    EXPECT_EQ(m->parent, &tag);
    EXPECT_EQ(m->callback, nullptr);
    // The parent points at a local of this test, so it is cleared before the record is used and
    // freed further down.
    m->parent = nullptr;

    // the array comes back through the by-reference arguments
    callInt("zo_material3d_arrayinsert", {0, nullptr, picture("a", 8, 8, 24)});
    const int32_t count = slotInt(0);
    zo_tmaterial3d *array = (zo_tmaterial3d *)slotVoid(1);
    ASSERT_EQ(count, 1);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(callVoid("zo_material3d_arraygetmaterial", {count, array, 0}), array);
    // Read before the array is freed, as the array cannot be read afterwards. Freeing the array
    // leaves the picture alive, so the test frees it by hand to keep the block count even.
    zo_tbitmap *picture0 = array[0].bitmap;
    callInt("zo_material3d_arrayfree", {count, array});
    EXPECT_EQ(slotInt(0), 0);
    EXPECT_EQ(slotVoid(1), nullptr);
    zo_bitmap_free(picture0);
    EXPECT_EQ(callInt("zo_material3d_free", {m}), 0);
}

namespace
{
// Calls of the callback below. It is shared by the whole file, so a test sets it to 0 before use.
int32_t tests = 0;
int32_t counting(void *, void *, float, float, float, float, float, float, float)
{
    tests++;
    return 0;
}
} // namespace

TEST_F(SceneScriptTest, OctreeWrappers)
{
    TestOwner owner;
    owner.boxes = {{{10, 10, 10}, {1, 1, 1}}, {{-10, -10, -10}, {1, 1, 1}}};
    // a classifier handed by a script must be a registered function
    EXPECT_EQ(callVoid("zo_octree_new", {0.0f, 0.0f, 0.0f, 20.0f, 20.0f, 20.0f, 2.0f,
                                         (void *)&testclassify, &owner}),
              nullptr);
    EXPECT_EQ(owner.calls, 0);
    // The native call takes the function directly, so the same owner and dimensions that the
    // wrapper refused now give a tree to compare with.
    zo_toctree *o = zo_octree_new(testclassify, &owner, 0, 0, 0, 20, 20, 20, 2.0f);
    ASSERT_NE(o, nullptr);

    const int32_t n = callInt("zo_octree_getnbnode", {o});
    EXPECT_EQ(n, o->nbnode);
    callInt("zo_octree_nodegetpos", {o, 1, 5.0f, 5.0f, 5.0f});
    EXPECT_EQ(slotFloat(2), o->node[1].centrex);
    // Index n is one past the last node. The sizes must come back as zeros; left untouched, the
    // three 5.0 arguments would add up to 15.
    callInt("zo_octree_nodegetsize", {o, n, 5.0f, 5.0f, 5.0f});
    EXPECT_EQ(slotFloat(2) + slotFloat(3) + slotFloat(4), 0.0f);
    EXPECT_EQ(callFloat("zo_octree_nodegetsphere", {o, 0}), o->node[0].radius);
    // Tree, node 1 and item 0 take the first three places, so the id comes back in slot 3 and the
    // pointer in slot 4.
    callInt("zo_octree_nodegetinclude", {o, 1, 0, 9, nullptr});
    EXPECT_EQ(slotInt(3), o->node[1].item[0].id);
    EXPECT_EQ(slotVoid(4), o->node[1].item[0].pointer);

    tests = 0;
    EXPECT_EQ(callInt("zo_octree_test", {o, (void *)&counting, nullptr}), 0);
    EXPECT_EQ(tests, 0) << "an unregistered test callback is not called";

    const int32_t errors = errorCount();
    EXPECT_EQ(callInt("zo_octree_getnblevel", {nullptr}), 0);
    EXPECT_EQ(errorCount(), errors + 1);
    zo_toctree *copy = (zo_toctree *)callVoid("zo_octree_copy", {o});
    ASSERT_NE(copy, nullptr);
    // The copy is a tree of its own, so both need freeing before the block check at teardown.
    callInt("zo_octree_free", {copy});
    callInt("zo_octree_free", {o});
}
