// The growable array: capacity count | 31, zeroed insertions, moves of the tail,
// debug marking of spare cells, cell lookup and both sorts.
#include "engine/kernel/tests/lowmem_testhost.h"

#include "engine/data/zo_array.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using lowmemtest::ManagerRun;

namespace
{

// Cells of 16 bytes, so a block's capacity in bytes is exactly cells x 16.
struct Cell {
    // Tests order and identify cells by key; tag records the starting position in the sort test,
    // and pad brings the cell to 16 bytes.
    int32_t key, tag, pad[2];
};
const int32_t CS = (int32_t)sizeof(Cell);
static_assert(sizeof(Cell) == 16, "one aligned unit per cell");

// Count and cells together are the array's whole state. Most calls take the address of both,
// because an insertion or deletion may change the count and move the block.
class Array : public ::testing::Test
{
protected:
    // As a member, run is built before the test body and destroyed after TearDown, so the array is
    // freed while run still exists.
    ManagerRun run{1048576, 0};
    int32_t count = 0;
    Cell *cells = nullptr;

    void **pc() { return (void **)&cells; }
    // Works back from the block's size: 496 bytes over 16 is 31 cells. It needs a block, so a
    // caller with an empty array must test count first.
    int32_t capacity() const { return zo_lowmem_getsize(cells) / CS; }
    void fill() // key = index
    {
        for (int32_t i = 0; i < count; i++)
            cells[i].key = i;
    }
    std::vector<int32_t> keys() const
    {
        std::vector<int32_t> k;
        for (int32_t i = 0; i < count; i++)
            k.push_back(cells[i].key);
        return k;
    }
    // Also runs after tests that have already freed their array, so the free must accept null
    // cells.
    void TearDown() override { zo_array_freedebug(&count, pc(), "t", 0); }
};

TEST_F(Array, CapacityFollowsTheCount)
{
    struct Case {
        // The capacity is n with its low five bits set: 32 | 31 is 63, 64 | 31 is 95 and 100 | 31
        // is 127.
        int32_t n, capacity;
    } cases[] = {{1, 31}, {31, 31}, {32, 63}, {63, 63}, {64, 95}, {100, 127}};
    for (const Case &c : cases) {
        zo_array_createdebug(&count, pc(), CS, c.n, "t", 1);
        EXPECT_EQ(count, c.n);
        EXPECT_EQ(capacity(), c.capacity) << c.n;
        zo_array_freedebug(&count, pc(), "t", 2);
        EXPECT_EQ(cells, nullptr);
    }
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(Array, AppendingReallocatesOnlyWhenTheCapacityChanges)
{
    std::vector<int32_t> grew;
    for (int32_t i = 0; i < 100; i++) {
        // Before the first insertion cells is null and there is no block to measure.
        int32_t before = count ? capacity() : 0;
        Cell *c = (Cell *)zo_array_insertcelldebug(&count, pc(), CS, count, "t", 1);
        ASSERT_EQ(c, cells + i);
        c->key = i;
        if (capacity() != before)
            grew.push_back(count);
    }
    // The count that no longer fits triggers each growth: 32 exceeds 31 cells, 64 exceeds 63 and
    // 96 exceeds 95.
    EXPECT_EQ(grew, (std::vector<int32_t>{1, 32, 64, 96}));
    for (int32_t i = 0; i < 100; i++)
        ASSERT_EQ(cells[i].key, i);
}

TEST_F(Array, InsertAndDeleteMoveTheTail)
{
    struct Case {
        const char *what;
        bool insert;
        int32_t index, n;
        std::vector<int32_t> keys; // -1: a new zeroed cell
    } cases[] = {
        {"insert in front", true, 0, 2, {-1, -1, 0, 1, 2, 3}},
        {"insert in the middle", true, 2, 1, {0, 1, -1, 2, 3}},
        {"append at count", true, 4, 2, {0, 1, 2, 3, -1, -1}},
        {"insert past count", true, 5, 1, {0, 1, 2, 3}},
        {"insert before 0", true, -1, 1, {0, 1, 2, 3}},
        {"insert nothing", true, 1, 0, {0, 1, 2, 3}},
        {"delete in the middle", false, 1, 2, {0, 3}},
        {"delete the end", false, 3, 1, {0, 1, 2}},
        {"delete past the end", false, 3, 2, {0, 1, 2, 3}},
        {"delete negative index", false, -1, 1, {0, 1, 2, 3}},
        {"delete nothing", false, 0, 0, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        // Every case starts afresh from the keys 0, 1, 2, 3, so no case depends on the one before.
        zo_array_createdebug(&count, pc(), CS, 4, "t", 1);
        fill();
        if (c.insert) {
            Cell *first = (Cell *)zo_array_insertblockdebug(&count, pc(), CS, c.index, c.n, "t", 2);
            // A refused insertion leaves four keys and each accepted one in the table gives five
            // or six, so the expected length tells them apart. A new accepted case must not end
            // with four.
            bool valid = c.keys.size() != 4;
            EXPECT_EQ(first, valid ? cells + c.index : nullptr) << c.what;
            for (int32_t i = 0; valid && i < c.n; i++) {
                // The zero is checked before the key becomes -1; that mark then tells new cells
                // from the old cell whose key is 0.
                EXPECT_EQ(first[i].key, 0) << c.what;
                first[i].key = -1;
            }
        } else {
            // A range running past the end is refused whole, not clipped: index 3 with two cells
            // leaves all four.
            zo_array_deleteblockdebug(&count, pc(), CS, c.index, c.n, "t", 3);
        }
        EXPECT_EQ(keys(), c.keys) << c.what;
        zo_array_freedebug(&count, pc(), "t", 4);
    }
}

TEST_F(Array, DeletingEverythingFreesTheBlock)
{
    zo_array_createdebug(&count, pc(), CS, 40, "t", 1);
    // Count 40 has capacity 63; removing 39 cells leaves one, whose capacity is 31.
    zo_array_deleteblockdebug(&count, pc(), CS, 1, 39, "t", 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(capacity(), 31) << "shrunk with the count";
    zo_array_deletecellenddebug(&count, pc(), CS, "t", 3);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(cells, nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
    zo_array_deletecellenddebug(&count, pc(), CS, "t", 4); // nothing left: no change
    EXPECT_EQ(count, 0);
}

TEST_F(Array, DebugModeMarksSpareCells)
{
    // Must precede the creation, since the marking is expected from the first block on.
    zo_sys_setdebugmode(1);
    zo_array_createdebug(&count, pc(), CS, 1, "t", 1);
    const uint8_t *b = (const uint8_t *)cells;
    for (int i = 0; i < CS; i++)
        ASSERT_EQ(b[i], 0);
    // Cell 0 is in use, so the spare cells are bytes 16 to 495 of the 31-cell block.
    for (int i = CS; i < 31 * CS; i++)
        ASSERT_EQ(b[i], 0x88) << i;
    // a grown block marks its new spare cells too
    zo_array_insertblockdebug(&count, pc(), CS, 1, 40, "t", 2);
    // Growth may have moved the block, so the byte pointer is taken again.
    b = (const uint8_t *)cells;
    // One cell plus 40 makes 41, and 41 | 31 is 63: cells 41 to 62 are spare.
    for (int i = 41 * CS; i < 63 * CS; i++)
        ASSERT_EQ(b[i], 0x88) << i;
}

TEST_F(Array, AquireSizesAnAdoptedBlock)
{
    // 63 and 31 already equal their own capacity, while 40 must grow to 63 and 1 to 31.
    for (int32_t n : {63, 31, 40, 1}) {
        Cell *block = (Cell *)zo_mem_allocdebug(n * CS, "t", 1);
        for (int32_t i = 0; i < n; i++)
            block[i].key = i;
        cells = block;
        zo_array_aquiredebug(n, pc(), CS, "t", 2);
        // The call takes the count by value, so the fixture's count is set by hand for the free
        // below.
        count = n;
        if (zo_array_capacity(n) == n) {
            EXPECT_EQ(cells, block) << "left alone";
        }
        EXPECT_EQ(capacity(), zo_array_capacity(n)) << n;
        EXPECT_EQ(cells[n - 1].key, n - 1);
        zo_array_freedebug(&count, pc(), "t", 3);
    }
    // The address of a member is no heap block; it only shows that a zero count replaces a
    // non-null pointer.
    cells = (Cell *)&count; // not freed: the caller still owns whatever it was
    zo_array_aquiredebug(0, pc(), CS, "t", 4);
    EXPECT_EQ(cells, nullptr);
}

TEST_F(Array, CopyAndInsertArray)
{
    Cell source[3] = {{7, 0, {0, 0}}, {8, 0, {0, 0}}, {9, 0, {0, 0}}};
    zo_array_copydebug(&count, pc(), CS, 3, source, "t", 1);
    EXPECT_EQ(keys(), (std::vector<int32_t>{7, 8, 9}));
    // The source's 7 and 8 go in between the array's own 7 and 8.
    zo_array_insertarraydebug(&count, pc(), CS, 1, 2, source, "t", 2);
    EXPECT_EQ(keys(), (std::vector<int32_t>{7, 7, 8, 8, 9}));
    EXPECT_EQ(zo_array_insertarraydebug(&count, pc(), CS, 1, 2, nullptr, "t", 3), nullptr);
    EXPECT_EQ(count, 5);
    // Both start with leftover values, to show that copying zero cells resets the count and the
    // pointer.
    int32_t c2 = 9;
    void *p2 = &c2;
    zo_array_copydebug(&c2, &p2, CS, 0, source, "t", 4);
    EXPECT_EQ(c2, 0);
    EXPECT_EQ(p2, nullptr);
}

TEST_F(Array, CellLookup)
{
    zo_array_createdebug(&count, pc(), CS, 5, "t", 1);
    uint8_t *b = (uint8_t *)cells;
    struct Case {
        const void *address;
        // Cell 3 covers bytes 48 to 63, so byte 53 gives 3. An address outside the five cells
        // gives 0, the same answer as the first cell.
        int32_t index;
    } cases[] = {
        {b + 3 * CS + 5, 3}, {b, 0}, {b + 5 * CS - 1, 4}, {b + 5 * CS, 0}, {b - 1, 0}, {nullptr, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zo_array_getcellindex(count, cells, CS, c.address), c.index);
    // A cell size of zero also answers 0.
    EXPECT_EQ(zo_array_getcellindex(count, cells, 0, b + 20), 0);
    EXPECT_EQ(zo_array_getcell(count, cells, CS, 2, 4), b + 2 * CS + 4);
    EXPECT_EQ(zo_array_getcell(count, cells, CS, 5, 0), nullptr);
    EXPECT_EQ(zo_array_getcell(count, cells, CS, -1, 0), nullptr);
    EXPECT_EQ(zo_array_getcell(count, nullptr, CS, 0, 0), nullptr);
}

// Nonzero means that a belongs after b. The comparison is strict, so equal keys answer 0, which
// lets the stable sort keep their order.
int32_t greater(void *a, void *b, void *)
{
    return ((Cell *)a)->key > ((Cell *)b)->key;
}

TEST_F(Array, SortsOrderByTheComparator)
{
    struct Case {
        bool stable;
        std::vector<int32_t> keys, tags; // in, and the tags expected after sorting
        std::vector<int32_t> sorted;
    } cases[] = {
        {true, {3, 1, 2}, {2, 3, 1}, {1, 2, 3}},
        {false, {3, 1, 2}, {2, 3, 1}, {1, 2, 3}},
        {true, {2, 2, 1}, {3, 1, 2}, {1, 2, 2}},  // equal keys keep their order
        {false, {2, 2, 1}, {3, 2, 1}, {1, 2, 2}}, // the exchange sort swaps them
        {true, {5}, {1}, {5}},
        {true, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {true, {4, 3, 2, 1}, {4, 3, 2, 1}, {1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        zo_array_createdebug(&count, pc(), CS, (int32_t)c.keys.size(), "t", 1);
        // Tags number the cells from 1 in input order, so the tags after sorting show where each
        // cell came from.
        for (int32_t i = 0; i < count; i++)
            cells[i] = Cell{c.keys[i], i + 1, {0, 0}};
        // Scratch room for one cell, handed to either sort.
        Cell spare;
        if (c.stable)
            zo_array_sort(count, cells, CS, greater, &spare, nullptr);
        else
            zo_array_bubblesort(count, cells, CS, greater, &spare, nullptr);
        EXPECT_EQ(keys(), c.sorted);
        std::vector<int32_t> tags;
        for (int32_t i = 0; i < count; i++)
            tags.push_back(cells[i].tag);
        EXPECT_EQ(tags, c.tags) << (c.stable ? "sort" : "bubblesort");
        zo_array_freedebug(&count, pc(), "t", 2);
    }
}

} // namespace
