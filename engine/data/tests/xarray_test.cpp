// The general container: arrays and free lists of pooled cells with reference counts,
// insertion and deletion in both kinds, copies, sorting and the reference rules of free.
#include "engine/kernel/tests/lowmem_testhost.h"

#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_lowmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using lowmemtest::ManagerRun;

namespace
{

// Drives the container through three makers, for an array, a free list and a dynamic free list,
// and runs the same steps on each wherever all kinds must answer alike. The fixture builds
// containers from lists of ints, then reads them back in both directions, so contents, order and
// links are checked together. Cells of free lists keep their address while an array may move its
// cells, so tests on all kinds look cells up again by index after an insertion. Container memory
// is counted by the low-memory manager, and an extra reference on a container calls for one more
// free before that count can return to zero.
typedef zo_txarray *(*Maker)(int32_t, const char *, int32_t);

struct Kind {
    const char *name;
    Maker make;
};
// The order matters: tests that need one kind pick it by index, 0 for the array, 1 for the free
// list and 2 for the dynamic free list.
const Kind kinds[] = {
    {"array", zo_xarray_newarraydebug},
    {"freelist", zo_xarray_newfreelistdebug},
    {"dynamic freelist", zo_xarray_newdynamicfreelistdebug},
};

class XArray : public ::testing::Test
{
protected:
    ManagerRun run;

    // The int at offset 0 of every cell, walking with the neighbour operations.
    static std::vector<int32_t> values(zo_txarray *x)
    {
        std::vector<int32_t> v;
        // An empty container has no first cell, so the walk ends at once with an empty result.
        for (void *c = zo_xarray_getcellfirst(x, 0); c; c = zo_xarray_getnextcell(x, c))
            v.push_back(*(int32_t *)c);
        return v;
    }
    // Walks from the last cell to the first but puts each value in front, so the result reads in
    // list order and can be compared directly with values(). A link broken in one direction only
    // shows as a difference between the two.
    static std::vector<int32_t> backwards(zo_txarray *x)
    {
        std::vector<int32_t> v;
        // getcellend gives the last cell itself, not a place past it, and getlastcell gives the
        // cell before the one passed.
        for (void *c = zo_xarray_getcellend(x, 0); c; c = zo_xarray_getlastcell(x, c))
            v.insert(v.begin(), *(int32_t *)c);
        return v;
    }
    // Fills the first int of each cell, so the cell size must be at least 4; the rest of each cell
    // keeps the zeros of a new cell.
    static zo_txarray *filled(const Kind &k, std::vector<int32_t> v, int32_t cellsize = 8)
    {
        zo_txarray *x = k.make(cellsize, "t", 1);
        // Each value is written through the returned pointer at once, before the next insertion
        // can move an array's cells.
        for (int32_t i : v)
            *(int32_t *)zo_xarray_insertcellenddebug(x, "t", 2) = i;
        return x;
    }
};

TEST_F(XArray, CellSizesAndBlockSizes)
{
    for (const Kind &k : kinds) {
        // A cell size of zero or less is refused, and the block count at the end of the test shows
        // that a refusal leaves no memory behind.
        EXPECT_EQ(k.make(0, "t", 1), nullptr) << k.name;
        EXPECT_EQ(k.make(-4, "t", 1), nullptr) << k.name;
    }
    struct Case {
        Maker make;
        // Free lists store a size rounded up to a multiple of 4, so 5 becomes 8 and 2049 becomes
        // 2052, while an array keeps 5. Cells per block fall from 8192 to 32 for the large cells
        // of a plain free list, stay at 16 for a dynamic one, and are 0 for an array, which has no
        // such blocks.
        int32_t cellsize, stored, perblock;
    } cases[] = {
        {zo_xarray_newfreelistdebug, 5, 8, 8192},
        {zo_xarray_newfreelistdebug, 8, 8, 8192},
        {zo_xarray_newfreelistdebug, 2048, 2048, 32},
        {zo_xarray_newfreelistdebug, 2049, 2052, 32},
        {zo_xarray_newdynamicfreelistdebug, 5, 8, 16},
        {zo_xarray_newdynamicfreelistdebug, 4000, 4000, 16},
        {zo_xarray_newarraydebug, 5, 5, 0},
    };
    for (const Case &c : cases) {
        zo_txarray *x = c.make(c.cellsize, "t", 1);
        EXPECT_EQ(zo_xarray_getsize(x), c.stored) << c.cellsize;
        EXPECT_EQ(x->cellsperblock, c.perblock) << c.cellsize;
        zo_xarray_freedebug(x, "t", 2);
    }
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(XArray, InsertionByIndexInBothKinds)
{
    for (const Kind &k : kinds) {
        zo_txarray *x = filled(k, {10, 20, 30});
        // The cases run in order on one container: 40 goes to the end at index 3, 5 to the front,
        // 15 to index 2. Then there are six cells, so index 6 would still append but 7 is refused,
        // as is -1.
        struct Case {
            int32_t index, value;
            bool inserted;
        } cases[] = {{3, 40, true}, {0, 5, true}, {2, 15, true}, {7, 99, false}, {-1, 99, false}};
        for (const Case &c : cases) {
            int32_t *cell = (int32_t *)zo_xarray_insertcelldebug(x, c.index, "t", 3);
            EXPECT_EQ(cell != nullptr, c.inserted) << k.name << " " << c.index;
            if (cell) {
                EXPECT_EQ(*cell, 0) << "new cells are zeroed";
                *cell = c.value;
            }
        }
        std::vector<int32_t> expected = {5, 10, 15, 20, 30, 40};
        EXPECT_EQ(values(x), expected) << k.name;
        EXPECT_EQ(backwards(x), expected) << k.name;
        EXPECT_EQ(zo_xarray_getnbcell(x), 6);
        for (int32_t i = 0; i < 6; i++) {
            EXPECT_EQ(zo_xarray_getcellint(x, i, 0), expected[i]);
            // The address of a cell must lead back to the index it was fetched with, in lists as
            // well as arrays.
            EXPECT_EQ(zo_xarray_getcellindex(x, zo_xarray_getcell(x, i, 0)), i) << k.name;
        }
        EXPECT_EQ(zo_xarray_getcell(x, 6, 0), nullptr);
        int32_t outside;
        // An address that belongs to no cell answers 0, which is also the index of the first cell,
        // so the answer alone does not prove that the pointer is a cell.
        EXPECT_EQ(zo_xarray_getcellindex(x, &outside), 0) << k.name;
        zo_xarray_freedebug(x, "t", 4);
    }
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(XArray, InsertionAroundACurrentCell)
{
    for (const Kind &k : kinds) {
        zo_txarray *x = k.make(8, "t", 1);
        void *first = zo_xarray_insertnextcurrentcelldebug(x, nullptr, "t", 2);
        EXPECT_EQ(first, zo_xarray_getcell(x, 0, 0)) << "a null cell creates the first cell";
        *(int32_t *)zo_xarray_getcell(x, 0, 0) = 2;
        // A null cell is accepted only while the container is empty; once a cell exists there is
        // no position for it to mean.
        EXPECT_EQ(zo_xarray_insertnextcurrentcelldebug(x, nullptr, "t", 3), nullptr) << k.name;
        EXPECT_EQ(zo_xarray_insertlastcurrentcelldebug(x, nullptr, "t", 4), nullptr) << k.name;
        *(int32_t *)zo_xarray_insertlastcurrentcelldebug(x, zo_xarray_getcell(x, 0, 0), "t", 5) = 1;
        *(int32_t *)zo_xarray_insertnextcurrentcelldebug(x, zo_xarray_getcell(x, 1, 0), "t", 6) = 3;
        *(int32_t *)zo_xarray_insertnextcurrentcelldebug(x, zo_xarray_getcell(x, 0, 0), "t", 7) = 9;
        // Starting from 2, a 1 goes in before it, a 3 after index 1 and a 9 after index 0, which
        // gives 1, 9, 2, 3. The last step inserts between two cells, so the links on both sides of
        // the new cell are checked.
        EXPECT_EQ(values(x), (std::vector<int32_t>{1, 9, 2, 3})) << k.name;
        EXPECT_EQ(backwards(x), (std::vector<int32_t>{1, 9, 2, 3})) << k.name;
        zo_xarray_freedebug(x, "t", 8);
    }
}

TEST_F(XArray, BlockInsertionInAFreeList)
{
    struct Case {
        std::vector<int32_t> before;
        int32_t index, n;
        // answerindex is where the returned cell must stand, the first of the new ones, or -1 for
        // a null answer. Inserting 2 cells at index 1 of {1, 2} gives 1, 0, 0, 2 and answers the
        // cell at index 1; a count of 0 inserts nothing and answers null.
        int32_t answerindex, count;
    } cases[] = {{{1, 2}, 2, 3, 2, 5}, {{}, 0, 3, 0, 3}, {{1, 2}, 1, 2, 1, 4}, {{1}, 0, 0, -1, 1}};
    for (const Case &c : cases) {
        zo_txarray *x = filled(kinds[1], c.before);
        void *answer = zo_xarray_insertblockdebug(x, c.index, c.n, "t", 3);
        EXPECT_EQ(zo_xarray_getnbcell(x), c.count);
        // Fetched by index after the insertion, so the answer is compared with a cell reached
        // through the list itself.
        EXPECT_EQ(answer, c.answerindex < 0 ? nullptr : zo_xarray_getcell(x, c.answerindex, 0));
        // the old cells keep their order around the new zeroed ones
        std::vector<int32_t> expected = c.before;
        if (c.n > 0)
            expected.insert(expected.begin() + c.index, (size_t)c.n, 0);
        EXPECT_EQ(values(x), expected);
        EXPECT_EQ(backwards(x), expected);
        zo_xarray_freedebug(x, "t", 4);
    }
}

// Every byte of every cell is the caller's: cells of several sizes, over several blocks,
// filled to their last byte in one order and then the other, keep their data, their
// 16-byte alignment and the list order.
TEST_F(XArray, FreeListCellsHoldTheirWholeSize)
{
    for (int32_t cellsize : {4, 12, 24, 40, 216, 2049}) {
        zo_txarray *x = zo_xarray_newdynamicfreelistdebug(cellsize, "t", 1);
        // The stored size, which can exceed the requested one (2049 gives 2052), so the rounding
        // bytes are filled and checked too.
        const int32_t size = zo_xarray_getsize(x);
        std::vector<uint8_t *> cells;
        // 40 cells take two full blocks and half of a third, so the walk below has to cross from
        // block to block.
        for (int32_t i = 0; i < 40; i++) { // 16 cells a block
            auto *c = (uint8_t *)zo_xarray_insertcellenddebug(x, "t", 2);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ((uintptr_t)c % 16, 0u) << cellsize;
            cells.push_back(c);
        }
        // Two passes in opposite order: an overlap between neighbouring cells could be hidden when
        // the damaged cell is written last, but not in both directions.
        for (bool forward : {true, false}) {
            for (int32_t k = 0; k < 40; k++) {
                const int32_t i = forward ? k : 39 - k;
                // Marks run from 1 to 40 in the first pass and from 101 to 140 in the second, so
                // no two cells share a mark and no byte left from the first pass can be mistaken
                // for one of the second.
                memset(cells[i], i + (forward ? 1 : 101), (size_t)size);
            }
            int32_t i = 0;
            for (void *c = zo_xarray_getcellfirst(x, 0); c; c = zo_xarray_getnextcell(x, c), i++) {
                // Fatal on purpose: if the links were overwritten, the walk could run past the 40
                // known cells and index outside the vector.
                ASSERT_LT(i, 40) << cellsize;
                EXPECT_EQ(c, cells[i]) << cellsize;
                const auto *b = (const uint8_t *)c;
                const uint8_t mark = (uint8_t)(i + (forward ? 1 : 101));
                EXPECT_EQ(std::count(b, b + size, mark), size) << cellsize << " cell " << i;
                // No reference was added, so any other number means that the fill ran into the
                // count kept for the cell.
                EXPECT_EQ(zo_xarray_currentcellgetref(x, c), 0) << cellsize << " cell " << i;
            }
            EXPECT_EQ(i, 40) << cellsize;
        }
        // the cells' own bookkeeping survived: all of them go back to their blocks
        zo_xarray_deletealldebug(x, "t", 3);
        EXPECT_EQ(zo_xarray_getnbcell(x), 0) << cellsize;
        // With every cell released, no block may remain in the list of used ones.
        EXPECT_EQ(x->usedblocks, nullptr) << cellsize;
        zo_xarray_freedebug(x, "t", 4);
    }
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(XArray, FreeListCellsNeverMove)
{
    zo_txarray *x = filled(kinds[2], {});
    std::vector<int32_t *> cells;
    for (int32_t i = 0; i < 100; i++) {
        // Each cell goes in front, so the list runs from 99 down to 0 and cells[i] stands at index
        // 99 - i.
        int32_t *c = (int32_t *)zo_xarray_insertcellfirstdebug(x, "t", 1);
        *c = i;
        cells.push_back(c);
        EXPECT_EQ((uintptr_t)c % 16, 0u);
    }
    // Indexes 10 to 59 hold the values 89 down to 40. That leaves 90 to 99 and 0 to 39, the two
    // ranges read below through their old pointers.
    zo_xarray_deleteblockdebug(x, 10, 50, "t", 2);
    EXPECT_EQ(zo_xarray_getnbcell(x), 50);
    for (int32_t i = 0; i < 40; i++)
        EXPECT_EQ(*cells[i], i) << "untouched cells keep address and data";
    for (int32_t i = 90; i < 100; i++)
        EXPECT_EQ(*cells[i], i);
    zo_xarray_freedebug(x, "t", 3);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(XArray, DeletionByIndexInBothKinds)
{
    for (const Kind &k : kinds) {
        struct Case {
            char op; // c: cell, b: block, e: end, f: first, u: current cell
            int32_t index, n;
            // Expected contents, always starting from {0, 1, 2, 3, 4}. An index outside the cells
            // (5 or -1) and a block of zero cells leave everything in place; the ops e and f
            // ignore the index.
            std::vector<int32_t> after;
        } cases[] = {
            {'c', 1, 0, {0, 2, 3, 4}},     {'b', 1, 2, {0, 3, 4}},
            {'e', 0, 0, {0, 1, 2, 3}},     {'f', 0, 0, {1, 2, 3, 4}},
            {'u', 3, 0, {0, 1, 2, 4}},     {'c', 5, 0, {0, 1, 2, 3, 4}},
            {'c', -1, 0, {0, 1, 2, 3, 4}}, {'b', 4, 0, {0, 1, 2, 3, 4}},
        };
        for (const Case &c : cases) {
            // A new container for each case, because the expected lists do not build on one
            // another.
            zo_txarray *x = filled(k, {0, 1, 2, 3, 4});
            switch (c.op) {
            case 'c':
                zo_xarray_deletecelldebug(x, c.index, "t", 1);
                break;
            case 'b':
                zo_xarray_deleteblockdebug(x, c.index, c.n, "t", 1);
                break;
            case 'e':
                zo_xarray_deletecellenddebug(x, "t", 1);
                break;
            case 'f':
                zo_xarray_deletecellfirstdebug(x, "t", 1);
                break;
            default:
                zo_xarray_deletecurrentcelldebug(x, zo_xarray_getcell(x, c.index, 0), "t", 1);
            }
            EXPECT_EQ(values(x), c.after) << k.name << " " << c.op << c.index;
            // The backward walk matters most after a deletion, where the cells on both sides of
            // the gap must be joined again.
            EXPECT_EQ(backwards(x), c.after) << k.name << " " << c.op << c.index;
            zo_xarray_freedebug(x, "t", 2);
        }
    }
    // an array block that does not lie wholly inside the cells deletes nothing
    zo_txarray *x = filled(kinds[0], {0, 1, 2});
    zo_xarray_deleteblockdebug(x, 2, 2, "t", 3);
    EXPECT_EQ(zo_xarray_getnbcell(x), 3);
    // a free list stops at its end
    zo_txarray *f = filled(kinds[1], {0, 1, 2});
    zo_xarray_deleteblockdebug(f, 2, 2, "t", 4);
    EXPECT_EQ(values(f), (std::vector<int32_t>{0, 1}));
    zo_xarray_freedebug(x, "t", 5);
    zo_xarray_freedebug(f, "t", 6);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(XArray, CellReferencesDelayTheRelease)
{
    zo_txarray *x = filled(kinds[1], {1, 2, 3});
    // This pointer is used through all the steps, which works because a free list does not move
    // its cells.
    int32_t *mid = (int32_t *)zo_xarray_getcell(x, 1, 0);
    struct Step {
        char op; // i: incref the middle cell, d: delete it
        // What each step must leave: the references of the middle cell, those of the container,
        // and the number of cells. Three live cells give the container 3 references and the incref
        // makes 4. The first delete takes back only that extra one, and the second removes the
        // cell. A cellref of -1 means the cell is gone.
        int32_t cellref, containerref, count;
    } steps[] = {
        {'i', 1, 4, 3},
        {'d', 0, 3, 3},  // survives, in place, with its data
        {'d', -1, 2, 2}, // goes
    };
    EXPECT_EQ(zo_xarray_getref(x), 3) << "one per live cell";
    for (const Step &s : steps) {
        if (s.op == 'i')
            EXPECT_EQ(zo_xarray_currentcellincref(x, mid), s.cellref);
        else
            zo_xarray_deletecurrentcelldebug(x, mid, "t", 1);
        // After the last step the cell has been released, so its count must not be read any more.
        if (s.cellref >= 0) {
            EXPECT_EQ(zo_xarray_currentcellgetref(x, mid), s.cellref);
            EXPECT_EQ(values(x), (std::vector<int32_t>{1, 2, 3}));
        }
        EXPECT_EQ(zo_xarray_getref(x), s.containerref);
        EXPECT_EQ(zo_xarray_getnbcell(x), s.count);
    }
    EXPECT_EQ(values(x), (std::vector<int32_t>{1, 3}));
    // The container still has 2 references here, but they belong to its live cells. Free deletes
    // the cells first, so these do not keep the container alive.
    zo_xarray_freedebug(x, "t", 2);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);

    zo_txarray *a = filled(kinds[0], {1});
    // incref on an array cell answers 0 and has no effect, so references cannot be used to keep
    // array cells.
    EXPECT_EQ(zo_xarray_currentcellincref(a, zo_xarray_getcell(a, 0, 0)), 0) << "arrays count none";
    zo_xarray_freedebug(a, "t", 3);
}

TEST_F(XArray, FreeRespectsContainerReferences)
{
    // Static because a lambda without captures, passed as a function pointer, cannot reach a
    // local; it is reset for each kind.
    static int callbacks;
    callbacks = 0;
    for (const Kind &k : kinds) {
        callbacks = 0;
        zo_txarray *x = filled(k, {1, 2, 3});
        int wrapper;
        zo_xarray_setparentclass(x, &wrapper, [](void *w) {
            EXPECT_NE(w, nullptr);
            callbacks++;
        });
        EXPECT_EQ(zo_xarray_getparentclass(x), &wrapper);
        zo_xarray_incref(x);
        // With one extra reference, the first free deletes the cells but keeps the record and does
        // not call back. x is therefore still valid for the two checks that follow, and the second
        // free releases it.
        zo_xarray_freedebug(x, "t", 1);
        EXPECT_EQ(callbacks, 0) << k.name;
        EXPECT_EQ(zo_xarray_getnbcell(x), 0) << "emptied but kept";
        EXPECT_EQ(zo_lowmem_getnbusedblock(), 1) << k.name << ": only the record remains";
        zo_xarray_freedebug(x, "t", 2);
        EXPECT_EQ(callbacks, 1) << k.name;
        EXPECT_EQ(zo_lowmem_getnbusedblock(), 0) << k.name;
    }
}

TEST_F(XArray, PurgeFreesOnlyEmptyBlocks)
{
    zo_txarray *x = filled(kinds[2], {});
    for (int32_t i = 0; i < 40; i++) // three blocks of 16
        *(int32_t *)zo_xarray_insertcellenddebug(x, "t", 1) = i;
    int32_t full = zo_lowmem_getnbusedblock();
    EXPECT_EQ(full, 1 + 3 * 2) << "record, and per block its record and cells";
    // Cells were appended, so indexes 0 to 15 are exactly the 16 cells of the first block.
    zo_xarray_deleteblockdebug(x, 0, 16, "t", 2); // the first block empties
    EXPECT_EQ(zo_lowmem_getnbusedblock(), full) << "deleting frees no block";
    zo_xarray_purgedebug(x, "t", 3);
    // The purge gives back two manager blocks, the record of the empty pool block and its cells,
    // so 7 becomes 5.
    EXPECT_EQ(zo_lowmem_getnbusedblock(), full - 2);
    for (int32_t i = 0; i < 8; i++) // the last block's unused cells serve first
        zo_xarray_insertcellenddebug(x, "t", 4);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), full - 2);
    zo_xarray_insertcellenddebug(x, "t", 5);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), full) << "then a new block";
    // 40 cells less 16, plus the 8 that fill the third block up to 16, plus 1 in the new block.
    EXPECT_EQ(zo_xarray_getnbcell(x), 33);
    zo_xarray_freedebug(x, "t", 5);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(XArray, ReleasedCellsAreMarkedInDebugMode)
{
    zo_sys_setdebugmode(1);
    zo_txarray *x = filled(kinds[1], {7, 8});
    // Read again after its release, which works because deleting a cell frees no pool block and
    // the memory stays with the container.
    uint8_t *c = (uint8_t *)zo_xarray_getcell(x, 0, 0);
    zo_xarray_deletecelldebug(x, 0, "t", 1);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(c[i], 0x88);
    // Released cells are reused in last-in, first-out order, so an old pointer to a deleted cell
    // may soon refer to a new one.
    EXPECT_EQ(zo_xarray_insertcellenddebug(x, "t", 2), c) << "the last released cell comes first";
    zo_xarray_freedebug(x, "t", 3);
}

TEST_F(XArray, CopyKeepsKindSizeAndData)
{
    for (const Kind &k : kinds) {
        for (std::vector<int32_t> v : {std::vector<int32_t>{4, 5, 6}, std::vector<int32_t>{}}) {
            zo_txarray *x = filled(k, v, 12);
            // Gives the source one reference more than its cells account for, to tell a copied
            // count from a fresh one: a free list of three cells stands at 4 and its copy must
            // stand at 3.
            zo_xarray_incref(x);
            zo_txarray *c = zo_xarray_copydebug(x, "t", 1);
            EXPECT_EQ(zo_xarray_gettype(c), zo_xarray_gettype(x));
            EXPECT_EQ(zo_xarray_getsize(c), zo_xarray_getsize(x));
            EXPECT_EQ(values(c), v) << k.name;
            EXPECT_EQ(zo_xarray_getref(c),
                      (int32_t)(k.make == zo_xarray_newarraydebug ? 0 : v.size()))
                << "the reference count is not copied";
            // Left out for empty containers, where both cell pointers may be null and so equal.
            if (!v.empty()) {
                EXPECT_NE(zo_xarray_getptrcell(c), zo_xarray_getptrcell(x));
            }
            zo_xarray_freedebug(c, "t", 2);
            zo_xarray_freedebug(x, "t", 3);
            // The second free matches the incref above; the first only empties the container.
            zo_xarray_freedebug(x, "t", 4);
        }
    }
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(XArray, InsertXArrayAcrossKinds)
{
    for (const Kind &dk : kinds) {
        for (const Kind &sk : kinds) {
            zo_txarray *d = filled(dk, {1, 2});
            zo_txarray *s = filled(sk, {7, 8, 9});
            void *answer = zo_xarray_insertxarraydebug(d, 1, s, "t", 1);
            // Only array into array answers the first inserted cell. The other pairs answer null
            // although the cells were inserted, so null does not mean failure there.
            bool arrays = dk.make == zo_xarray_newarraydebug && sk.make == zo_xarray_newarraydebug;
            EXPECT_EQ(answer, arrays ? zo_xarray_getcell(d, 1, 0) : nullptr) << dk.name << sk.name;
            EXPECT_EQ(values(d), (std::vector<int32_t>{1, 7, 8, 9, 2})) << dk.name << sk.name;
            // Index 9 lies beyond the five cells, so nothing is inserted. Since null is also the
            // answer of some successful insertions, the unchanged count is the real check.
            EXPECT_EQ(zo_xarray_insertxarraydebug(d, 9, s, "t", 2), nullptr);
            EXPECT_EQ(zo_xarray_getnbcell(d), 5);
            zo_xarray_freedebug(d, "t", 3);
            zo_xarray_freedebug(s, "t", 4);
        }
    }
    // cells of another size copy only what both hold
    zo_txarray *d = filled(kinds[0], {1}, 16);
    zo_txarray *s = filled(kinds[1], {5}, 4);
    zo_xarray_insertxarraydebug(d, 1, s, "t", 5);
    EXPECT_EQ(zo_xarray_getcellint(d, 1, 0), 5);
    // The source cell has 4 bytes and the new one 16, so the bytes from offset 4 on must be zero
    // and not whatever lies after the source cell.
    EXPECT_EQ(zo_xarray_getcellint(d, 1, 4), 0);
    zo_xarray_freedebug(d, "t", 6);
    zo_xarray_freedebug(s, "t", 7);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

// Cells of a key and a tag.
int32_t greater(void *a, void *b, void *)
{
    // Nonzero only when a must come after b. Equal keys answer 0, which is what lets a stable sort
    // leave them in their order; the tag is not compared.
    return ((int32_t *)a)[0] > ((int32_t *)b)[0];
}

TEST_F(XArray, SortsMoveDataNotCells)
{
    for (const Kind &k : kinds) {
        for (bool stable : {true, false}) {
            zo_txarray *x = k.make(8, "t", 1);
            // The tag of each cell is its starting index, so the two equal keys can be told apart
            // after the sort.
            int32_t keys[] = {2, 2, 1};
            for (int32_t i = 0; i < 3; i++) {
                int32_t *c = (int32_t *)zo_xarray_insertcellenddebug(x, "t", 2);
                c[0] = keys[i];
                c[1] = i;
            }
            int32_t *first = (int32_t *)zo_xarray_getcell(x, 0, 0);
            // Scratch space for the data of one cell: two ints for the 8-byte cells made above. It
            // must grow with the cell size.
            int32_t spare[2];
            if (stable)
                zo_xarray_sort(x, greater, spare, nullptr);
            else
                zo_xarray_bubblesort(x, greater, spare, nullptr);
            EXPECT_EQ(values(x), (std::vector<int32_t>{1, 2, 2})) << k.name;
            // The address at index 0 is unchanged while its content went from 2 to 1, so pointers
            // held across a sort see other data.
            EXPECT_EQ(zo_xarray_getcell(x, 0, 0), first) << "cells stay where they are";
            EXPECT_EQ(first[0], 1);
            // the two keys 2 (tags 0 and 1): kept in order by the insertion sort only
            int32_t t1 = zo_xarray_getcellint(x, 1, 4), t2 = zo_xarray_getcellint(x, 2, 4);
            // The start is 2 (tag 0), 2 (tag 1), 1. The stable sort ends with tags 0, 1 for the
            // equal keys; the other ends with 1, 0, the order that exchanging the first and last
            // cells gives.
            EXPECT_EQ(t1, stable ? 0 : 1) << k.name;
            EXPECT_EQ(t2, stable ? 1 : 0) << k.name;
            zo_xarray_freedebug(x, "t", 3);
        }
    }
}

TEST_F(XArray, TypedCellAccess)
{
    for (const Kind &k : kinds) {
        // A cell size of 16 leaves room for an int at 0, another at 4 and a pointer at offset 8.
        zo_txarray *x = filled(k, {0, 0}, 16);
        int marker;
        zo_xarray_setcellint(x, 1, 4, -77);
        zo_xarray_setcellvoid(x, 1, 8, &marker);
        EXPECT_EQ(zo_xarray_getcellint(x, 1, 4), -77);
        EXPECT_EQ(zo_xarray_getcellvoid(x, 1, 8), &marker);
        zo_xarray_setcellint(x, 2, 0, 5); // no such cell: nothing
        // Reading a cell that does not exist answers 0, the same as a stored zero, so the refused
        // write is judged by this and not by a status.
        EXPECT_EQ(zo_xarray_getcellint(x, 2, 0), 0);
        EXPECT_EQ(zo_xarray_getcellvoid(x, -1, 0), nullptr);
        zo_xarray_freedebug(x, "t", 1);
    }
    // The calls below take a null container and answer zero or null.
    EXPECT_EQ(zo_xarray_getnbcell(nullptr), 0);
    EXPECT_EQ(zo_xarray_getcell(nullptr, 0, 0), nullptr);
    EXPECT_EQ(zo_xarray_insertcellenddebug(nullptr, "t", 2), nullptr);
}

} // namespace

TEST_F(XArray, ArraysReserveAheadAsTheyGrow)
{
    zo_sys_setdebugmode(1);
    zo_txarray *x = zo_xarray_newarraydebug(4, "t", 1);
    // A plain vector that gets the same operations as the container and serves as the expected
    // contents.
    std::vector<int32_t> model;
    std::vector<int32_t> sizes;
    // 4096 insertions and 19 deletions leave 4077 cells. Index 0 falls on the insertion in front,
    // and the first deletion comes at 100, when there are plenty of cells.
    for (int32_t i = 0; i < 4096; i++) {
        // appends mostly, with an insertion in front and a deletion now and then
        if (i % 97 == 0) {
            *(int32_t *)zo_xarray_insertcellfirstdebug(x, "t", 2) = -i;
            model.insert(model.begin(), -i);
        } else {
            *(int32_t *)zo_xarray_insertcellenddebug(x, "t", 3) = i;
            model.push_back(i);
        }
        if (i % 211 == 100) {
            zo_xarray_deletecelldebug(x, 1, "t", 4);
            model.erase(model.begin() + 1);
        }
        int32_t size = zo_lowmem_getsize(zo_xarray_getptrcell(x));
        ASSERT_GE(size, zo_xarray_getnbcell(x) * 4) << "the block holds every cell";
        // Records a size only when it differs from the one before, so the length of the list
        // counts how often the block changed size.
        if (sizes.empty() || sizes.back() != size)
            sizes.push_back(size);
    }
    EXPECT_EQ(values(x), model);
    // growing by half again each time: a few dozen sizes, where growing by 32 cells at
    // a time would pass through more than a hundred
    EXPECT_LT(sizes.size(), 40u);
    // the spare cells after the last one are marked, as freshly sized blocks are
    int32_t room = zo_lowmem_getsize(zo_xarray_getptrcell(x)) / 4;
    // getcellend is the last live cell, so 4 bytes further the reserved room begins.
    const uint8_t *spare = (const uint8_t *)zo_xarray_getcellend(x, 0) + 4;
    int32_t n = zo_xarray_getnbcell(x);
    // Bounded by the room in the block as well as by 64 bytes, since the spare part may be shorter
    // than that.
    for (int32_t i = 0; i < (room - n) * 4 && i < 64; i++)
        EXPECT_EQ(spare[i], 0x88) << i;

    zo_txarray *copy = zo_xarray_copydebug(x, "t", 5);
    // Inserts all of x at index 3 of its copy: three old cells, the whole of x, then the rest,
    // which is what the model builds below.
    zo_xarray_insertxarraydebug(copy, 3, x, "t", 6);
    std::vector<int32_t> both = model;
    both.insert(both.begin() + 3, model.begin(), model.end());
    EXPECT_EQ(values(copy), both);
    zo_xarray_freedebug(copy, "t", 7);
    zo_xarray_freedebug(x, "t", 8);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(XArray, ReservedRoomKeepsAppendsInPlaceAndFitGivesItBack)
{
    zo_sys_setdebugmode(1);
    zo_txarray *x = filled(kinds[0], {1, 2, 3}, 4);
    std::vector<int32_t> model = {1, 2, 3};
    // The number is a total and not an addition to the three cells present. The answer is 1 when
    // the room grew and 0 when nothing was done.
    EXPECT_EQ(zo_xarray_reservedebug(x, 5000, "t", 2), 1);
    void *block = zo_xarray_getptrcell(x);
    EXPECT_GE(zo_lowmem_getsize(block), 5000 * 4);
    EXPECT_EQ(values(x), model) << "the cells are kept";
    // the reserved room is marked as a growth marks its spare cells
    const uint8_t *spare = (const uint8_t *)zo_xarray_getcellend(x, 0) + 4;
    for (int32_t i = 0; i < 64; i++)
        EXPECT_EQ(spare[i], 0x88) << i;
    EXPECT_EQ(zo_xarray_reservedebug(x, 100, "t", 3), 0) << "less than the room: nothing";
    // Appends 4997 cells to the first three and so fills the reserved 5000 exactly; the block may
    // not move even at the last one.
    for (int32_t i = 4; i <= 5000; i++) {
        *(int32_t *)zo_xarray_insertcellenddebug(x, "t", 4) = i;
        model.push_back(i);
        ASSERT_EQ(zo_xarray_getptrcell(x), block) << "cell " << i << " moved the block";
    }
    EXPECT_EQ(values(x), model);

    // what a reserve left unused goes back, the cells stay
    zo_xarray_deletecelldebug(x, 0, "t", 5);
    model.erase(model.begin());
    // May move the cells, so the block pointer taken earlier is not used after this and the cells
    // are fetched again.
    EXPECT_EQ(zo_xarray_reservedebug(x, 20000, "t", 6), 1);
    zo_xarray_fitdebug(x, "t", 7);
    // 4999 cells are left. The limit of 5100 allows the manager some rounding but is far below the
    // 20000 reserved.
    EXPECT_LT(zo_lowmem_getsize(zo_xarray_getptrcell(x)), 5100 * 4);
    EXPECT_EQ(values(x), model);
    *(int32_t *)zo_xarray_insertcellenddebug(x, "t", 8) = -1; // and it grows again
    model.push_back(-1);
    EXPECT_EQ(values(x), model);
    zo_xarray_freedebug(x, "t", 9);

    // neither touches an empty array or a free list
    zo_txarray *empty = zo_xarray_newarraydebug(4, "t", 10);
    zo_txarray *list = filled(kinds[1], {7, 8}, 4);
    EXPECT_EQ(zo_xarray_reservedebug(empty, 100, "t", 11), 0);
    // The refused reserve leaves the array without a cell block, so a caller cannot count on room
    // reserved before the first insertion.
    EXPECT_EQ(zo_xarray_getptrcell(empty), nullptr);
    EXPECT_EQ(zo_xarray_reservedebug(list, 100, "t", 12), 0);
    zo_xarray_fitdebug(empty, "t", 13);
    zo_xarray_fitdebug(list, "t", 14);
    EXPECT_EQ(values(list), (std::vector<int32_t>{7, 8}));
    zo_xarray_freedebug(empty, "t", 15);
    zo_xarray_freedebug(list, "t", 16);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

namespace
{

// A free list whose cells hold a key and whose side records hold a tag derived from it.
zo_txarray *sided(std::vector<int32_t> keys)
{
    // Cells of 4 bytes with side records of 20 bytes, that is five ints; the tag goes into the
    // last of them, index 4, so a record cut short would lose it.
    zo_txarray *x = zo_xarray_newfreelistsidedebug(4, 20, "t", 1);
    for (int32_t k : keys) {
        auto *c = (int32_t *)zo_xarray_insertcellenddebug(x, "t", 2);
        *c = k;
        ((int32_t *)zo_xarray_getcellside(x, c))[4] = 100 * k;
    }
    return x;
}

// Each cell's side tag divided by 100, in list order: its own key when nothing got mixed.
std::vector<int32_t> sidetags(zo_txarray *x)
{
    std::vector<int32_t> v;
    for (void *c = zo_xarray_getcellfirst(x, 0); c; c = zo_xarray_getnextcell(x, c)) {
        // The record can be reached with the container or from the cell alone, and both ways must
        // give the same address.
        EXPECT_EQ(zo_xarray_getfreelistcellside(c), zo_xarray_getcellside(x, c));
        // Tags were written as 100 times the key, so dividing gives the key back and the result
        // compares directly with values().
        v.push_back(((int32_t *)zo_xarray_getcellside(x, c))[4] / 100);
    }
    return v;
}

} // namespace

TEST_F(XArray, SideRecordsStayWithTheirCells)
{
    // A side size or a cell size of zero is refused with null; a list without side records has to
    // come from the plain maker.
    EXPECT_EQ(zo_xarray_newfreelistsidedebug(4, 0, "t", 1), nullptr);
    EXPECT_EQ(zo_xarray_newfreelistsidedebug(0, 8, "t", 1), nullptr);
    zo_txarray *plain = filled(kinds[1], {1});
    EXPECT_EQ(zo_xarray_getcellside(plain, zo_xarray_getcellfirst(plain, 0)), nullptr);
    // A cell from a list without side records answers null, so a caller can find out from the cell
    // alone.
    EXPECT_EQ(zo_xarray_getfreelistcellside(zo_xarray_getcellfirst(plain, 0)), nullptr);
    zo_xarray_freedebug(plain, "t", 1);
    zo_txarray *array = filled(kinds[0], {1});
    EXPECT_EQ(zo_xarray_getcellside(array, zo_xarray_getcellfirst(array, 0)), nullptr);
    zo_xarray_freedebug(array, "t", 1);

    // more cells than one block, deleted and taken again in mixed order: a new cell's
    // side record is zero-filled, every other keeps its own
    zo_txarray *x = sided({});
    // The 20 bytes asked for are stored as 32, and all eight ints of that larger size are checked
    // for zero below.
    EXPECT_EQ(zo_xarray_getsidesize(x), 32);
    const int32_t n = x->cellsperblock + 40;
    std::vector<int32_t> keys;
    for (int32_t i = 1; i <= n; i++) {
        auto *c = (int32_t *)zo_xarray_insertcellfirstdebug(x, "t", 3);
        const auto *side = (const int32_t *)zo_xarray_getcellside(x, c);
        // A reused cell had a nonzero tag in its record, so this fails if the record is cleared
        // only when its block is created.
        for (int32_t k = 0; k < 8; k++)
            ASSERT_EQ(side[k], 0) << "cell " << i;
        *c = i;
        ((int32_t *)zo_xarray_getcellside(x, c))[4] = 100 * i;
        keys.insert(keys.begin(), i);
        // After three insertions the list is 3, 2, 1 and loses the 2; after six it is 6, 5, 4, 3,
        // 1 and loses the 5. Released cells are thus taken up again all through the loop.
        if (i % 3 == 0) { // the second cell leaves
            zo_xarray_deletecelldebug(x, 1, "t", 4);
            keys.erase(keys.begin() + 1);
        }
    }
    EXPECT_EQ(values(x), keys);
    EXPECT_EQ(sidetags(x), keys);

    // copies and sorts carry the side records along with the data
    zo_txarray *copy = zo_xarray_copydebug(x, "t", 5);
    EXPECT_EQ(zo_xarray_getsidesize(copy), 32);
    EXPECT_EQ(sidetags(copy), keys);
    // One int is enough scratch for the 4-byte cell data, although the sorts also exchange the
    // 32-byte side records.
    int32_t spare = 0;
    // Each sort gets its own container with the same contents, so both start unsorted. The keys
    // are unique, so stability plays no part.
    zo_xarray_sort(copy, greater, &spare, nullptr);
    zo_xarray_bubblesort(x, greater, &spare, nullptr);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(values(copy), keys);
    EXPECT_EQ(sidetags(copy), keys);
    EXPECT_EQ(values(x), keys);
    EXPECT_EQ(sidetags(x), keys);
    zo_txarray *into = sided({7, 9});
    // Goes in between 7 and 9, so the expected list is all sorted keys with a 7 in front and a 9
    // behind. Side records must come along into a different container.
    zo_xarray_insertxarraydebug(into, 1, x, "t", 6);
    keys.insert(keys.begin(), 7);
    keys.push_back(9);
    EXPECT_EQ(sidetags(into), keys);

    // freed with live cells and spare blocks: nothing left behind
    zo_xarray_deletealldebug(copy, "t", 7);
    zo_xarray_freedebug(copy, "t", 8);
    zo_xarray_freedebug(into, "t", 9);
    zo_xarray_freedebug(x, "t", 10);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(XArray, ReleasedSideRecordsAreMarkedInDebugMode)
{
    zo_sys_setdebugmode(1);
    zo_txarray *x = sided({7, 8});
    // Taken before the deletion because the cell cannot be looked up by index afterwards; the
    // memory itself stays with the list.
    auto *side = (uint8_t *)zo_xarray_getcellside(x, zo_xarray_getcell(x, 0, 0));
    zo_xarray_deletecelldebug(x, 0, "t", 1);
    // The mark covers all 32 stored bytes of the record and not just the 20 that were asked for.
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(side[i], 0x88);
    zo_xarray_freedebug(x, "t", 2);
}
