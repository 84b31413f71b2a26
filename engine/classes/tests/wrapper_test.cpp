// Object wrappers: creation and lookup bind one wrapper per record, and every way the
// record's module frees or moves a record deletes its wrapper through the callback.
#include "engine/classes/tests/classes_fixture.h"

#include "engine/classes/zo_bitmap.h"
#include "engine/classes/zo_vub.h"
#include "engine/classes/zo_xarraytemplate.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vub.h"

#include <gtest/gtest.h>

namespace
{

// Follows wrappers of pictures, generic containers and script classes through creation, lookup and
// release. A record keeps a pointer to its wrapper and a callback, and the module runs that
// callback when it frees or moves the record. Most tests note the engine's count of used blocks
// first and compare it at the end, so a leaked record or wrapper shows up as a difference. After a
// release the wrapper pointer is dead, and only the record or the block counts may be consulted.
class Wrapper : public ClassTest
{
protected:
    void SetUp() override
    {
        ClassTest::SetUp();
        zo_bitmap_install();
    }
};

TEST_F(Wrapper, BitmapLoadOfAMissingFileAllocatesNothing)
{
    int32_t before = zo_lowmem_getnbusedblock();
    EXPECT_EQ(zo_bitmap::load("missing.kvx"), nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
}

TEST_F(Wrapper, BitmapLoadBindsTheLoadedPicture)
{
    zo_tbitmap *picture = zo_bitmap_create("stone", 5, 3, 16);
    ASSERT_EQ(zo_bitmap_save(picture, "stone.kvx"), 0);
    // The original is freed before the load, so the single wrapper counted later belongs to the
    // loaded picture.
    zo_bitmap_free(picture);

    zo_bitmap *loaded = zo_bitmap::load("stone.kvx");
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->getbaseclass(), nullptr);
    EXPECT_EQ(zo_bitmap_getparentclass(loaded->getbaseclass()), (void *)loaded);
    EXPECT_EQ(zo_bitmap::getparentclass(loaded->getbaseclass()), loaded);
    EXPECT_EQ(loaded->getsizex(), 5);
    EXPECT_EQ(loaded->getsizey(), 3);
    // 16 bits per pixel are 2 bytes, so 5 by 3 pixels take 30 bytes.
    EXPECT_EQ(loaded->getsize(), 5 * 3 * 2);
    loaded->free();
    EXPECT_EQ(blocksTagged(zo_bitmap::source), 0);
}

TEST_F(Wrapper, BitmapCreateAlwaysAnswersAWrapper)
{
    struct Case {
        int32_t sizex, sizey, bitpixel;
        // 65536 by 65536 pixels of 4 bytes are 2^34 bytes, more than a 32-bit size can hold, and
        // no record is made. A width of 0 is accepted.
        bool made;
    } cases[] = {{4, 2, 32, true}, {0, 2, 12, true}, {65536, 65536, 32, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sizex << "x" << c.sizey << "x" << c.bitpixel);
        // Taken anew for each row, so that every row has to give back its own blocks.
        int32_t before = zo_lowmem_getnbusedblock();
        zo_bitmap *wrapper = zo_bitmap::create("made", c.sizex, c.sizey, c.bitpixel);
        // The wrapper comes even when the picture could not be made, so a caller has to test
        // getbaseclass and not the wrapper.
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(blocksTagged(zo_bitmap::source), 1);
        if (c.made) {
            ASSERT_NE(wrapper->getbaseclass(), nullptr);
            EXPECT_EQ(zo_bitmap_getparentclass(wrapper->getbaseclass()), (void *)wrapper);
            EXPECT_EQ(wrapper->getsizey(), c.sizey);
            EXPECT_NE(wrapper->getpicture(), nullptr);
            wrapper->free(); // the record and, through the callback, the wrapper
        } else {
            EXPECT_EQ(wrapper->getbaseclass(), nullptr);
            EXPECT_EQ(wrapper->getsizex(), 0) << "a null record answers what the module answers";
            wrapper->free(); // frees nothing: the wrapper is bound to nothing
            EXPECT_EQ(blocksTagged(zo_bitmap::source), 1);
            // No record holds a callback for this wrapper, so it has to be deleted directly.
            zo_bitmap::deleteclass(wrapper);
        }
        EXPECT_EQ(blocksTagged(zo_bitmap::source), 0);
        EXPECT_EQ(zo_lowmem_getnbusedblock(), before) << "neither record nor wrapper is left";
    }
}

TEST_F(Wrapper, LookupGivesOneWrapperPerRecordUntilTheModuleFreesIt)
{
    // A null record gets no wrapper.
    EXPECT_EQ(zo_bitmap::getparentclass(nullptr), nullptr);
    zo_tbitmap *a = zo_bitmap_create("a", 2, 2, 16);
    zo_tbitmap *b = zo_bitmap_create("b", 2, 2, 16);
    zo_bitmap *wa = zo_bitmap::getparentclass(a);
    ASSERT_NE(wa, nullptr);
    EXPECT_EQ(zo_bitmap::getparentclass(a), wa);
    zo_bitmap *wb = zo_bitmap::getparentclass(b);
    EXPECT_NE(wb, wa);
    EXPECT_EQ(wb->getbaseclass(), b);
    EXPECT_EQ(blocksTagged(zo_bitmap::source), 2);

    // Both ways of resizing act on the record, as the module's own getters show.
    wa->setsize(3, 1);
    EXPECT_EQ(zo_bitmap_getsizex(a), 3);
    wa->changesize(6, 2);
    EXPECT_EQ(zo_bitmap_getsizey(a), 2);

    zo_bitmap_free(a);
    EXPECT_EQ(blocksTagged(zo_bitmap::source), 1) << "only a's wrapper went";
    zo_bitmap_free(b);
    EXPECT_EQ(blocksTagged(zo_bitmap::source), 0);
}

TEST_F(Wrapper, MergingPicturesReleasesBothWrappersAndUnbinds)
{
    int32_t before = zo_lowmem_getnbusedblock();
    zo_tbitmap *dst = zo_bitmap_create("dst", 2, 2, 16);
    zo_tbitmap *src = zo_bitmap_create("src", 3, 1, 32);
    zo_bitmap::getparentclass(dst);
    zo_bitmap::getparentclass(src);
    // The merge puts the contents of src into dst, which is why the new wrapper below reports a
    // width of 3. Both old wrappers are deleted and both records unbound.
    zo_bitmap_merge(dst, src);
    EXPECT_EQ(blocksTagged(zo_bitmap::source), 0);
    EXPECT_EQ(zo_bitmap_getparentclass(dst), nullptr) << "the moved record carries no wrapper";
    EXPECT_EQ(zo_bitmap_getparentclass(src), nullptr);

    zo_bitmap *fresh = zo_bitmap::getparentclass(dst);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getsizex(), 3);
    // Only the record's own block is returned here. Freeing src as a picture would also release
    // the blocks that dst now uses.
    zo_mem_deallocdebug(src, "t", 1); // src shares its blocks with dst now
    fresh->free();                    // would free a dead wrapper twice if the pair were kept
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
}

// A cell of mixed members, so that the array must work with the size of the whole structure,
// including any padding.
struct Cell {
    int32_t id;
    float weight;
    void *link;
};

TEST_F(Wrapper, XarrayTemplateMakesATypedArrayFreedWithItsWrapper)
{
    int32_t before = zo_lowmem_getnbusedblock();
    zo_xarraytemplate<Cell> *cells = zo_xarraytemplate<Cell>::newarray();
    ASSERT_NE(cells, nullptr);
    zo_txarray *record = cells->getbaseclass();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(zo_xarray_gettype(record), ZO_XARRAY_ARRAY);
    EXPECT_EQ(record->cellsize, (int32_t)sizeof(Cell));
    EXPECT_EQ(zo_xarray_getparentclass(record), (void *)cells);
    // The template passes its own tag for the container too, so both blocks are counted under it.
    EXPECT_EQ(blocksTagged(zo_xarraytemplate<Cell>::source), 2) << "wrapper and container";

    for (int32_t i = 0; i < 3; i++) {
        Cell *c = (Cell *)cells->insertcellend();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->id, 0) << "new cells are zero-filled";
        c->id = 10 + i;
    }
    ((Cell *)cells->insertcellfirst())->id = 9;
    // The loop left 10, 11, 12 and the cell put in front holds 9, so the ids are 9, 10, 11, 12 and
    // index 1 gives 10.
    EXPECT_EQ(cells->getnbcell(), 4);
    EXPECT_EQ(((Cell *)cells->getcell(1, 0))->id, 10);
    EXPECT_EQ(*(int32_t *)cells->getcellfirst(0), 9);
    // Deleting index 0 removes the 9 and moves the 10 to the front.
    cells->deletecell(0);
    EXPECT_EQ(((Cell *)cells->getcellfirst(0))->id, 10);
    cells->deleteall();
    EXPECT_EQ(cells->getnbcell(), 0);
    // One cell is left in the array, so that free has cell memory to release as well.
    cells->insertcellend();

    cells->free();
    EXPECT_EQ(blocksTagged(zo_xarraytemplate<Cell>::source), 0);
    EXPECT_EQ(blocksTagged(zo_xarray::source), 0);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before) << "container, cells and wrapper are gone";
}

TEST_F(Wrapper, XarrayWrapperLivesAsLongAsTheContainer)
{
    int32_t before = zo_lowmem_getnbusedblock();
    zo_xarraytemplate<int32_t> *numbers = zo_xarraytemplate<int32_t>::newarray();
    zo_txarray *record = numbers->getbaseclass();
    // The container counts its holders. The first free below just gives up one of the two holds,
    // so neither container nor wrapper goes yet.
    zo_xarray_incref(record); // a second holder
    numbers->free();
    EXPECT_EQ(zo_xarray_getparentclass(record), (void *)numbers) << "still held: still bound";
    EXPECT_EQ(blocksTagged(zo_xarraytemplate<int32_t>::source), 2);
    zo_xarray_freedebug(record, "t", 1); // the module frees it: the wrapper goes with it
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
}

TEST_F(Wrapper, HandBoundContainerWrapperGoesWithTheContainer)
{
    int32_t before = zo_lowmem_getnbusedblock();
    zo_xarray *list = new zo_xarray;
    zo_txarray *record = zo_xarray_newfreelistdebug(8, "t", 1);
    // Binding by hand fills in the record's side only: the record knows the wrapper, but the
    // wrapper does not know the record. That is enough for the callback to delete it.
    zo_xarray_setparentclass(record, list, zo_xarray::deleteclass);
    EXPECT_EQ(list->getbaseclass(), nullptr) << "the constructor leaves the member alone";
    zo_xarray_freedebug(record, "t", 2);
    EXPECT_EQ(blocksTagged(zo_xarray::source), 0) << "bound by hand, deleted by the callback";
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
}

TEST_F(Wrapper, ScriptClassWrapperGoesWithTheClass)
{
    zo_vub_install();
    // Counted after the module is installed, so that the module's own blocks do not enter the
    // comparison.
    int32_t before = zo_lowmem_getnbusedblock();
    // The new class is registered first, and the pointer returned by the insertion is the one to
    // work with.
    zo_tvub *script = zo_vub_insertclass(zo_vub_newclass("wrapped"));
    ASSERT_NE(script, nullptr);
    zo_vub *wrapper = zo_vub::getparentclass(script);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(zo_vub::getparentclass(script), wrapper);
    EXPECT_EQ(zo_vub_getparentclass(script), (void *)wrapper);
    EXPECT_EQ(blocksTagged(zo_vub::source), 1);
    // Freeing the class runs the callback, so neither script nor wrapper may be used after this.
    zo_vub_free(script);
    EXPECT_EQ(blocksTagged(zo_vub::source), 0);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
    zo_vub_uninstall();
}

} // namespace
