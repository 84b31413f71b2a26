// The cell pool: highest cell first, last given back first, counts and reinit.
#include "engine/kernel/tests/lowmem_testhost.h"

#include "engine/kernel/zo_memarray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using lowmemtest::ManagerRun;

namespace
{

// Every test gets its own manager run, so a used-block count of 0 at the end means that the test's
// pools gave everything back.
class MemArray : public ::testing::Test
{
protected:
    ManagerRun run;
};

TEST_F(MemArray, TakesFromTheTopAndReusesLastGivenBack)
{
    zo_tmemarray *pool = zo_memarray_new(16, 3);
    // Expected cells are worked out from this base: cell i lies at b + 16 * i.
    uint8_t *b = pool->cells;
    // operation, cell given back (offset in cells) or -1 to take, expected cell or null
    struct Step {
        char op;
        int cell;
        int expected; // -1: null
    } steps[] = {
        {'t', 0, 2}, {'t', 0, 1}, {'t', 0, 0}, {'t', 0, -1}, // exhausted
        {'g', 1, 0}, {'t', 0, 1},                            // last given back comes first
        {'g', 0, 0}, {'g', 2, 0}, {'t', 0, 2}, {'t', 0, 0},
    };
    int n = 0;
    // Three takes give cells 2, 1, 0 and the fourth gives null. Cell 1 given back is the next one
    // taken; after 0 and then 2 come back, 2 is taken before 0.
    for (const Step &s : steps) {
        if (s.op == 'g') {
            zo_memarray_dealloc(pool, b + 16 * s.cell);
        } else {
            void *c = zo_memarray_alloc(pool);
            EXPECT_EQ(c, s.expected < 0 ? nullptr : b + 16 * s.expected) << "step " << n;
        }
        // Used and free cells must add up to 3 after every step, the refused take included, so a
        // failed take may not change the counts.
        EXPECT_EQ(zo_memarray_getnbusedcell(pool) + zo_memarray_getnbfreecell(pool), 3);
        EXPECT_EQ(zo_memarray_getnbtotalcell(pool), 3);
        n++;
    }
    EXPECT_EQ(zo_memarray_getnbusedcell(pool), 3);
    // Reinit is called with all three cells out: it makes them free again and restores the order,
    // so the next take is the top cell, 2 * 16 = 32 bytes in.
    zo_memarray_reinit(pool);
    EXPECT_EQ(zo_memarray_getnbfreecell(pool), 3);
    EXPECT_EQ(zo_memarray_alloc(pool), b + 32);
    // One cell is still taken at this point; freeing the pool does not need its cells back first.
    zo_memarray_free(pool);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0) << "stack, cells and record freed";
}

// The stack is filled four entries a round with a plain tail: every count around those
// rounds, after a fresh pool and after cells came back out of order, holds cell i at
// entry i.
TEST_F(MemArray, FillingPutsEachCellAtItsOwnEntry)
{
    // The counts lie on both sides of multiples of four, and 0 to 3 leave only the tail; the sizes
    // change the distance between cells.
    for (int32_t size : {16, 24, 40})
        for (int32_t count : {0, 1, 2, 3, 4, 5, 7, 8, 9, 11, 64}) {
            zo_tmemarray *pool = zo_memarray_new(size, count);
            ASSERT_NE(pool, nullptr);
            // An ASSERT inside the lambda leaves only the lambda, not the test, so later steps
            // still run after a failure.
            auto inorder = [&](const char *when) {
                ASSERT_EQ(pool->freecount, count) << when;
                for (int32_t i = 0; i < count; i++)
                    ASSERT_EQ(pool->stack[i], pool->cells + (size_t)i * (size_t)size)
                        << when << ": entry " << i << " of " << count << " cells of " << size;
            };
            inorder("new");
            std::vector<void *> taken;
            for (int32_t i = 0; i < count; i++)
                taken.push_back(zo_memarray_alloc(pool));
            // given back odd places first, then even: the stack no longer in order
            for (int parity : {1, 0})
                for (size_t i = (size_t)parity; i < taken.size(); i += 2)
                    zo_memarray_dealloc(pool, taken[i]);
            // With two cells the return order happens to restore the stack: cells 1, 0 are taken
            // and come back as 0, 1. With three, cells 2, 1, 0 come back as 1, 2, 0, so only
            // counts above 2 can show disorder.
            if (count > 2) {
                bool moved = false;
                for (int32_t i = 0; i < count; i++)
                    moved |= pool->stack[i] != pool->cells + (size_t)i * (size_t)size;
                EXPECT_TRUE(moved) << "the out-of-order return shows before the refill";
            }
            // Without the disorder checked above, a reinit that did nothing to the stack would
            // pass.
            zo_memarray_reinit(pool);
            inorder("reinit");
            zo_memarray_free(pool);
        }
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(MemArray, CellsStartZeroAndClearAllocZeroesReusedCells)
{
    zo_tmemarray *pool = zo_memarray_new(24, 4);
    uint8_t *c = (uint8_t *)zo_memarray_alloc(pool);
    for (int i = 0; i < 24; i++)
        ASSERT_EQ(c[i], 0);
    // Dirties the cell so that the zeroes read later can only come from the clearing take.
    memset(c, 0xAB, 24);
    zo_memarray_dealloc(pool, c);
    uint8_t *d = (uint8_t *)zo_memarray_clearalloc(pool);
    // Last given back comes first, so this must be the dirtied cell; another one would still be
    // zero from the start and prove nothing.
    ASSERT_EQ(d, c);
    for (int i = 0; i < 24; i++)
        ASSERT_EQ(d[i], 0);
    zo_memarray_free(pool);
}

TEST_F(MemArray, ParentBindingAndBadArguments)
{
    zo_tmemarray *pool = zo_memarray_new(8, 2);
    int owner;
    // The pool hands the owner pointer back as it was given; only its address is compared here.
    zo_memarray_setparentclass(pool, &owner, nullptr);
    EXPECT_EQ(zo_memarray_getparentclass(pool), &owner);
    zo_memarray_free(pool);
    // A cell size of 0 or below and a negative count are refused with null. A count of 0 is
    // allowed, as the empty pool further down shows.
    EXPECT_EQ(zo_memarray_new(0, 4), nullptr);
    EXPECT_EQ(zo_memarray_new(-8, 4), nullptr);
    EXPECT_EQ(zo_memarray_new(8, -1), nullptr);
    // 2^20 cells of 2^20 bytes make 2^40 bytes, far beyond a 32-bit int, so the product must not
    // be formed in one unchecked.
    EXPECT_EQ(zo_memarray_new(1 << 20, 1 << 20), nullptr) << "beyond an int of bytes";
    EXPECT_EQ(zo_memarray_alloc(nullptr), nullptr);
    EXPECT_EQ(zo_memarray_getnbfreecell(nullptr), 0);
    // A valid pool without cells: a take answers null just as on an exhausted pool, and the pool
    // must still be freed.
    zo_tmemarray *empty = zo_memarray_new(8, 0);
    EXPECT_EQ(zo_memarray_alloc(empty), nullptr);
    zo_memarray_free(empty);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

// One of two cells is taken and given back, which fills the stack. The second give-back has no
// entry left to go to and ends the program.
TEST(MemArrayDeath, GivingBackToAFullPoolIsFatal)
{
    EXPECT_DEATH(
        {
            ManagerRun run;
            zo_tmemarray *pool = zo_memarray_new(16, 2);
            void *c = zo_memarray_alloc(pool);
            zo_memarray_dealloc(pool, c);
            zo_memarray_dealloc(pool, c);
        },
        "Orvandel Zo memory manager error:(.|\n)*Error found in zo_memarray_dealloc\\(\\)\\.");
}

} // namespace
