// Script wrappers of the kernel modules (system services, block routines, memory
// manager, front end, tracked blocks, cell pool, range allocator), run from the
// callback registry as a plug-in runs them: same answers as the native operations,
// by-reference arguments back in the slots, null objects reported.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_memarray.h"
#include "engine/kernel/zo_memsecure.h"
#include "engine/kernel/zo_sys.h"
#include "engine/kernel/zo_virtualmem.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testscript.h"

namespace
{

using zotest::callFloat;
using zotest::callInt;
using zotest::callVoid;
using zotest::errorCount;
using zotest::slotInt;
using zotest::slotVoid;

// Google Test builds a new fixture for each test, so each one gets its own driver run, created
// before the plug-in callbacks are registered and deleted after the body. The null default keeps
// the delete harmless if SetUp fails before assigning it.
class KernelScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run = new zotest::DriverRun();
        zo_vubtools_registerplugincallback();
    }
    void TearDown() override { delete run; }
    zotest::DriverRun *run = nullptr;
};

TEST_F(KernelScriptTest, EachModuleRegistersItsNames)
{
    struct Case {
        const char *module;
        void (*ginstall)(zo_tvub *);
        int32_t names;
    };
    // the system services' four field and packing names arrive with the fields, the
    // manager's heap graph with the screen
    const Case cases[] = {{"zo_sys", &zo_sys_ginstall, 72},
                          {"zo_dsp", &zo_dsp_ginstall, 25},
                          {"zo_lowmem", &zo_lowmem_ginstall, 47},
                          {"zo_mem", &zo_mem_ginstall, 12},
                          {"zo_memsecure", &zo_memsecure_ginstall, 9},
                          {"zo_memarray", &zo_memarray_ginstall, 12},
                          {"zo_virtualmem", &zo_virtualmem_ginstall, 18}};
    // The counts are exact, so adding or removing a script name in a module means changing its
    // number here.
    for (const Case &c : cases)
        EXPECT_EQ(zotest::namesRegisteredBy(c.ginstall), c.names) << c.module;
}

TEST_F(KernelScriptTest, SystemServicesAnswerAsTheNativeOperations)
{
    // Script integers are signed 32-bit here, so the unsigned CRC is compared after a cast to the
    // same type.
    EXPECT_EQ(callInt("zo_sys_getcrc", {0, (int32_t)'a'}), (int32_t)zo_sys_getcrc(0, 'a'));
    EXPECT_EQ(callInt("zo_sys_fixed16mul", {2048, 1536}), zo_sys_fixed16mul(2048, 1536));
    // The two fixed-point formats differ: 1536 / 1024 = 1.5 has ten fraction bits, while 2.5 *
    // 4096 = 10240 below has twelve.
    EXPECT_EQ(callFloat("zo_sys_fixed16tofloat", {1536}), 1.5f);
    EXPECT_EQ(callInt("zo_sys_floattofixed32", {2.5f}), 10240);
    EXPECT_EQ(callInt("zo_sys_iabsolute", {-7}), 7);
    EXPECT_EQ(callFloat("zo_sys_fabsolute", {-2.25f}), 2.25f);
    uint8_t bytes[8] = {1, 2, 0x34, 0x12, 5, 6, 7, 8};
    EXPECT_EQ(callInt("zo_sys_getint16", {bytes, 2}), zo_sys_getint16(bytes, 2));
    callInt("zo_sys_setint8", {bytes, 0, 0x1FF});
    EXPECT_EQ(bytes[0], 0xFF);
    // A pointer passed through a 32-bit integer would lose its upper half on a 64-bit build, so
    // the address must come back whole.
    void *cell[1] = {nullptr};
    callInt("zo_sys_setvoid", {cell, 0, &bytes});
    EXPECT_EQ(callVoid("zo_sys_getvoid", {cell, 0}), (void *)&bytes) << "pointer-wide cells";
    EXPECT_EQ(callVoid("zo_sys_getaddress", {bytes, 3}), (void *)(bytes + 3));
    // Each direction is checked across the boundary, native set with script get and then the
    // reverse, which shows that both sides share one command line.
    zo_sys_setcommandline("-x");
    EXPECT_STREQ((const char *)callVoid("zo_sys_getcommandline"), "-x");
    callInt("zo_sys_setcommandline", {"from a plug-in"});
    EXPECT_STREQ(zo_sys_getcommandline(), "from a plug-in");
}

TEST_F(KernelScriptTest, MemoryAccessorsRefuseANullBase)
{
    const char *names[] = {"zo_sys_getint8", "zo_sys_getint32", "zo_sys_getvoid", "zo_sys_setint",
                           "zo_sys_getfloat"};
    for (const char *name : names) {
        // The count is read again for each name, so one accessor reporting twice cannot hide
        // another that stays silent. The value 5 serves the setter.
        int32_t before = errorCount();
        EXPECT_EQ(callInt(name, {nullptr, 0, 5}), 0) << name;
        EXPECT_EQ(errorCount(), before + 1) << name;
    }
}

TEST_F(KernelScriptTest, BlockRoutines)
{
    EXPECT_EQ((uint32_t)callInt("zo_dsp_getcrc", {"abc", 3}), 0xCA6598D0u);
    // Seven dashes and a terminator. The fill takes bytes 0 to 3 and the move bytes 4 to 6, so the
    // terminator survives for the string comparison.
    char buffer[8] = "-------";
    callInt("zo_dsp_fill", {buffer, 0x41, 4});
    EXPECT_STREQ(buffer, "AAAA---");
    callInt("zo_dsp_move64", {"xyz", buffer + 4, 3});
    EXPECT_STREQ(buffer, "AAAAxyz");
}

TEST_F(KernelScriptTest, FrontEndBlocksAreTaggedAndFreed)
{
    int32_t used = zo_lowmem_getnbusedblock();
    void *p = callVoid("zo_mem_alloc", {64});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), used + 1);
    // Only a lower bound is checked, which leaves the manager free to round the size up.
    EXPECT_GE(callInt("zo_mem_getsize", {p}), 64);
    // no script runs: the block carries the module's own tag
    bool found = false;
    // The tag is looked up by index, so the block is first found by its address among the used
    // blocks.
    for (int32_t i = 0; i < zo_lowmem_getnbusedblock(); i++)
        if (zo_lowmem_getblock(i) == p) {
            found = true;
            EXPECT_STREQ(zo_lowmem_getblockfile(i), "zo_mem");
        }
    EXPECT_TRUE(found);
    // After this call succeeds only q may be used. The final count equal to the starting one shows
    // that the old block did not stay behind.
    void *q = callVoid("zo_mem_realloc", {p, 256});
    ASSERT_NE(q, nullptr);
    EXPECT_GE(zo_mem_getsize(q), 256);
    callInt("zo_mem_dealloc", {q});
    EXPECT_EQ(zo_lowmem_getnbusedblock(), used);
}

TEST_F(KernelScriptTest, TrackedBlocksFreeAllAtOnce)
{
    int32_t used = zo_lowmem_getnbusedblock();
    callInt("zo_memsecure_init");
    for (int i = 0; i < 3; i++)
        EXPECT_NE(callVoid("zo_memsecure_clearalloc", {32}), nullptr);
    // Only a rise is required here, not exactly three, while the last check is exact: the baseline
    // precedes init, so whatever the tracking itself allocated must be gone too.
    EXPECT_GT(zo_lowmem_getnbusedblock(), used);
    callInt("zo_memsecure_deallocall");
    EXPECT_EQ(zo_lowmem_getnbusedblock(), used);
}

TEST_F(KernelScriptTest, LowMemoryQueriesAndOutArguments)
{
    EXPECT_EQ(callInt("zo_lowmem_getnbheap"), zo_lowmem_getnbheap());
    EXPECT_EQ(callInt("zo_lowmem_getnbusedblock"), zo_lowmem_getnbusedblock());
    void *address = nullptr;
    int32_t size = 0;
    // The native call supplies the expected values. The script call gets null and 0 as
    // placeholders, and its results are read from the slots, numbered from 0.
    zo_lowmem_getheap(0, &address, &size);
    callInt("zo_lowmem_getheap", {0, nullptr, 0});
    EXPECT_EQ(slotVoid(1), address) << "the heap address comes back in argument 1";
    EXPECT_EQ(slotInt(2), size) << "its size in argument 2";
    void *p = callVoid("zo_lowmem_clearallocalign", {48, 64});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((uintptr_t)p % 64, 0u);
    for (int i = 0; i < 48; i++)
        EXPECT_EQ(((uint8_t *)p)[i], 0) << i;
    callInt("zo_lowmem_deallocalign", {p});
}

TEST_F(KernelScriptTest, CellPoolScriptForms)
{
    // The answer is a status, 0 for success; the new pool of four cells arrives in the slot that
    // held the null placeholder.
    EXPECT_EQ(callInt("zo_memarray_new", {nullptr, 16, 4}), 0);
    zo_tmemarray *pool = (zo_tmemarray *)slotVoid(0);
    ASSERT_NE(pool, nullptr) << "the pool comes back in argument 0";
    EXPECT_EQ(callInt("zo_memarray_alloc", {pool, nullptr}), 0);
    void *cell = slotVoid(1);
    EXPECT_NE(cell, nullptr) << "the cell comes back in argument 1";
    EXPECT_EQ(callInt("zo_memarray_getnbusedcell", {pool}), 1);
    EXPECT_EQ(callInt("zo_memarray_dealloc", {pool, cell}), 0);
    EXPECT_EQ(callInt("zo_memarray_getnbfreecell", {pool}), 4);
    EXPECT_EQ(callInt("zo_memarray_free", {pool}), 0);

    // With a null pool, the operations listed answer -1 and the counts answer 0, so only the error
    // report tells a null pool from an empty one.
    struct NullCase {
        const char *name;
        int32_t answer;
    };
    const NullCase cases[] = {{"zo_memarray_reinit", -1},
                              {"zo_memarray_free", -1},
                              {"zo_memarray_alloc", -1},
                              {"zo_memarray_getnbtotalcell", 0},
                              {"zo_memarray_getnbusedcell", 0}};
    for (const NullCase &c : cases) {
        int32_t before = errorCount();
        EXPECT_EQ(callInt(c.name, {nullptr, nullptr}), c.answer) << c.name;
        EXPECT_EQ(errorCount(), before + 1) << c.name;
    }
    int32_t before = errorCount();
    // Only the address of marker matters: it is not null, so a null slot afterwards proves that
    // the wrapper wrote it.
    int marker;
    EXPECT_EQ(callInt("zo_memarray_new", {&marker, 0, 4}), -1);
    EXPECT_EQ(slotVoid(0), nullptr) << "a cell size of 0 writes null into argument 0";
    EXPECT_EQ(errorCount(), before + 1);
    EXPECT_EQ(callVoid("zo_memarray_getparentclass", {nullptr}), nullptr);
    EXPECT_EQ(errorCount(), before + 1) << "no report for the parent of a null pool";
}

TEST_F(KernelScriptTest, RangeAllocatorScriptForms)
{
    static uint8_t range[4096];
    zo_tvirtualmem *vm = (zo_tvirtualmem *)callVoid("zo_virtualmem_new", {range, 4096, 16});
    ASSERT_NE(vm, nullptr);
    // The allocation has two results: the address for using the memory, and the node, which the
    // size query and the release take instead of the address.
    void *address = callVoid("zo_virtualmem_alloc", {vm, nullptr, 100});
    void *node = slotVoid(1);
    ASSERT_NE(node, nullptr) << "the node comes back in argument 1";
    EXPECT_GE((uint8_t *)address, range);
    EXPECT_LT((uint8_t *)address, range + 4096);
    EXPECT_GE(callInt("zo_virtualmem_getsize", {vm, node}), 100);
    EXPECT_EQ(callInt("zo_virtualmem_getnbusedblock", {vm}), 1);
    // The three failing calls must add one report each, and the valid block stays allocated for
    // the release below.
    int32_t before = errorCount();
    EXPECT_EQ(callVoid("zo_virtualmem_allocalign", {vm, nullptr, 0, 16}), nullptr);
    EXPECT_EQ(callInt("zo_virtualmem_dealloc", {vm, nullptr}), 0);
    EXPECT_EQ(callInt("zo_virtualmem_gettotal", {nullptr}), 0);
    EXPECT_EQ(errorCount(), before + 3) << "size 0, a null node and a null allocator are reported";
    callInt("zo_virtualmem_dealloc", {vm, node});
    EXPECT_EQ(callInt("zo_virtualmem_getnbusedblock", {vm}), 0);
    // The block is released before its allocator. The range is static storage, so it is not the
    // allocator's to free.
    callInt("zo_virtualmem_free", {vm});
}

} // namespace
