// The global new and delete routed to the memory manager: zero-filled tagged blocks
// while it runs, the host allocator before it starts and after it stops.
#include "engine/kernel/tests/lowmem_testhost.h"

#include "engine/kernel/zo_lowmem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

namespace
{

// Made by a static initialiser, long before the manager runs.
int *early = new int(41);

// The manager runs from the first test to the end of the program, so objects the
// test framework allocates during a test are still known to it when they are deleted.
class ManagerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        lowmemtest::useHostMemory();
        zo_sys_setdebugmode(1);
        zo_lowmem_init(1048576);
    }
};
::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new ManagerEnvironment);

struct alignas(64) Wide {
    uint8_t bytes[100];
};

TEST(NewDelete, BlocksComeFromTheManagerZeroFilledAndTagged)
{
    int32_t before = zo_lowmem_getnbusedblock();
    auto *p = new uint8_t[200];
    EXPECT_TRUE(zo_lowmem_isheapaddress(p));
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before + 1);
    EXPECT_STREQ(zo_lowmem_getblockfile(0), "zo_newdelete"); // newest block first
    for (int i = 0; i < 200; i++)
        ASSERT_EQ(p[i], 0) << "byte " << i; // debug mode 1 filled it with 0x88 first
    delete[] p;
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
}

TEST(NewDelete, ZeroSizeGivesDistinctBlocks)
{
    auto *a = ::operator new(0);
    auto *b = ::operator new(0);
    EXPECT_NE(a, b);
    ::operator delete(a);
    ::operator delete(b);
}

TEST(NewDelete, OverAlignedObjectsKeepTheirAlignment)
{
    int32_t before = zo_lowmem_getnbusedblock();
    auto *w = new Wide;
    EXPECT_EQ((uintptr_t)w % 64, 0u);
    EXPECT_TRUE(zo_lowmem_isheapaddress(w));
    EXPECT_EQ(w->bytes[99], 0);
    delete w;
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
}

TEST(NewDelete, BlockFromBeforeTheStartGoesBackToTheHost)
{
    ASSERT_NE(early, nullptr);
    EXPECT_FALSE(zo_lowmem_isheapaddress(early));
    EXPECT_EQ(*early, 41);
    int32_t before = zo_lowmem_getnbusedblock();
    delete early; // the host's free; a heap free would be fatal
    early = nullptr;
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
}

TEST(NewDelete, HostAllocatorServesWhileTheManagerIsStopped)
{
    // In a child process, so the running manager of this program is left alone.
    EXPECT_EXIT(
        {
            zo_lowmem_reset();
            auto *p = new int[8];
            bool zero = p[0] == 0 && p[7] == 0;
            bool outside = !zo_lowmem_isheapaddress(p);
            delete[] p;
            auto *w = new Wide;
            bool aligned = (uintptr_t)w % 64 == 0;
            delete w;
            // no destructors: the framework's objects belong to the stopped manager
            _exit(zero && outside && aligned ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(NewDelete, TooLargeRequestsThrow)
{
    size_t huge = (size_t)1 << 40;
    EXPECT_THROW((void)::operator new(huge), std::bad_alloc);
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
}

} // namespace
