// The material wrapper: one wrapper per record of a material array, released when the
// array moves or the material is freed, and the picture wrappers it hands out.
#include "engine/classes/tests/classes_fixture.h"

#include "engine/classes/zo_material3d.h"

#include <gtest/gtest.h>

namespace
{

// Checks the wrappers of materials, both for records in a growing array and for a single one. A
// lookup by index makes the wrapper or answers the existing one; growing or freeing the array, or
// freeing the material, deletes it. Block counts by source tag show this, and the pictures handed
// out by a material are checked in the same way.
class MaterialWrapper : public ClassTest
{
protected:
    void SetUp() override
    {
        ClassTest::SetUp();
        zo_bitmap_install();
    }
};

TEST_F(MaterialWrapper, ArrayRecordsGetOneWrapperUntilTheArrayMoves)
{
    int32_t count = 0;
    zo_tmaterial3d *array = nullptr;
    // Count and array are passed by address because the insert changes both; the array starts as
    // null with a count of 0.
    zo_material3d_arrayinsert(&count, &array, zo_bitmap_create("a", 16, 16, 24));
    zo_material3d_arrayinsert(&count, &array, zo_bitmap_create("b", 16, 16, 24));
    zo_material3d *first = zo_material3d::arraygetmaterial(count, array, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getbaseclass(), &array[0]);
    EXPECT_EQ(zo_material3d::arraygetmaterial(count, array, 0), first);
    // Two records are in the array, so index 2 is the first one out of range.
    EXPECT_EQ(zo_material3d::arraygetmaterial(count, array, 2), nullptr);
    EXPECT_EQ(first->setcompression(0), &array[0]);
    EXPECT_EQ(first->getcompression(), 0);
    EXPECT_EQ(first->getmipmap(), 1);
    EXPECT_EQ(blocksTagged(zo_material3d::source), 1);

    // growing the array deletes the wrappers of the records that may move
    zo_material3d_arrayinsert(&count, &array, zo_bitmap_create("c", 16, 16, 24));
    EXPECT_EQ(blocksTagged(zo_material3d::source), 0);
    // The pointer in first is dead now, and array may have a new address, so both the wrapper and
    // the expected record are taken again.
    zo_material3d *again = zo_material3d::arraygetmaterial(count, array, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getbaseclass(), &array[0]);

    zo_bitmap *picture = again->getbitmap();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getbaseclass(), array[0].bitmap);
    EXPECT_EQ(again->getbitmap(), picture);
    zo_bitmap *texture = again->getcachedtexture(6, 8);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getsizex(), 8);
    // The texture is freed by the test through its own wrapper.
    texture->free();

    // The picture pointers are saved first, because freeing the array takes the records that hold
    // them. The pictures themselves survive it and are freed one by one below.
    zo_tbitmap *pictures[3] = {array[0].bitmap, array[1].bitmap, array[2].bitmap};
    zo_material3d_arrayfree(&count, &array);
    EXPECT_EQ(blocksTagged(zo_material3d::source), 0);
    for (zo_tbitmap *p : pictures)
        zo_bitmap_free(p);
    EXPECT_EQ(blocksTagged(zo_bitmap::source), 0);
}

TEST_F(MaterialWrapper, FreeingTheMaterialDeletesItsWrapper)
{
    zo_tmaterial3d *m = zo_material3d_new();
    zo_material3d_setbitmap(m, zo_bitmap_create("p", 8, 8, 24));
    // A single material is looked up as an array of one, with count 1 and index 0.
    zo_material3d *w = zo_material3d::arraygetmaterial(1, m, 0);
    ASSERT_NE(w, nullptr);
    zo_material3d::setcachedtexturedirectorymask(2, 1);
    EXPECT_EQ(zo_material3d_getcachedtexturedirectorymask(2), 1);
    // The mask is not part of this material, so it is put back to 0 by hand and not left set for
    // later tests.
    zo_material3d::setcachedtexturedirectorymask(2, 0);
    zo_material3d_free(m);
    EXPECT_EQ(blocksTagged(zo_material3d::source), 0);
}

} // namespace
