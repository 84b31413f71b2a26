// The optional engine disk "orvandelzo.dsk": taken from the read-only disc only,
// mounted while the engine starts (its option file is read), taken down again on
// every way out of start-up, and never deleted as a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/data/zo_field.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/files/zo_filevirtual.h"
#include "engine/kernel/zo_sys.h"
#include "engine/startup/zo_orvandel.h"
#include "tests/support/zo_testdriver.h"

namespace
{

const char k_disk[] = "orvandelzo.dsk";

class OrvandelDiskTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        zo_sys_setdebugmode(0);
        if (zo_sys_getfield())
            zo_orvandel_uninstall();
    }

    // The disk's bytes: an archive holding an option file with debug mode 2.
    zotest::bytes makedisk()
    {
        zo_tfield *field = zo_field_new();
        zo_field_insertkey(field, "orvandel_debug", "2", "list(0,1,2)");
        zo_field_save(field, "src.fld");
        zo_field_free(field);
        EXPECT_EQ(zo_filevirtual_createopen(k_disk), 0);
        zo_filevirtual_createaddfile("src.fld", "orvandel.fld");
        zo_filevirtual_createclose();
        zotest::bytes disk = zotest::readFile(m_run.platform().userFile(k_disk));
        std::remove(m_run.platform().userFile(k_disk).c_str());
        std::remove(m_run.platform().userFile("src.fld").c_str());
        return disk;
    }

    zotest::DriverRun m_run;
};

} // namespace

TEST_F(OrvandelDiskTest, MountedFromTheDiscOnlyWhileStartingAndNeverDeleted)
{
    const zotest::bytes disk = makedisk();
    ASSERT_GT(disk.size(), 28u);
    const struct {
        bool disc, user;  // where a copy of the disk lies
        const char *init; // start-up script on the disc, or null
        int32_t install, debug;
    } cases[] = {
        {true, false, nullptr, 1, 2},
        {false, true, nullptr, 1, 1}, // a user-folder disk is not mounted
        {true, true, nullptr, 1, 2},
        // a start-up script whose "main" answers 0 leaves the same way
        {true, false, "label startup\nend 1\nlabel main\nend 0\n", 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("disc ") + (c.disc ? "yes" : "no") + ", user " +
                     (c.user ? "yes" : "no") + (c.init ? ", init" : ""));
        std::remove(m_run.platform().discFile(k_disk).c_str());
        std::remove(m_run.platform().userFile(k_disk).c_str());
        std::remove(m_run.platform().discFile("init.vub").c_str());
        if (c.disc)
            m_run.platform().addDiscFile(k_disk, disk);
        if (c.user)
            zotest::writeFile(m_run.platform().userFile(k_disk), disk);
        if (c.init)
            m_run.platform().addDiscFile("init.vub", c.init);

        EXPECT_EQ(zo_orvandel_install(0), c.install);
        EXPECT_EQ(zo_sys_getdebugmode(), c.debug);
        EXPECT_EQ(zo_filevirtual_getnamedfilevirtual(k_disk), nullptr);
        EXPECT_EQ(zo_filememory_findlast(k_disk), -1);
        EXPECT_LE(zo_file_getsize("orvandel.fld"), 0);
        // taking the disk down deletes no file
        if (c.disc) {
            EXPECT_EQ(zotest::readFile(m_run.platform().discFile(k_disk)), disk);
        }
        if (c.user) {
            EXPECT_EQ(zotest::readFile(m_run.platform().userFile(k_disk)), disk);
        }
        zo_sys_setdebugmode(0);
        zo_orvandel_uninstall();
    }
}

TEST_F(OrvandelDiskTest, ADiskThatIsNoArchiveIsSkipped)
{
    m_run.platform().addDiscFile(k_disk, std::string("not an archive at all"));
    EXPECT_EQ(zo_orvandel_install(0), 1);
    EXPECT_EQ(zo_filevirtual_getnamedfilevirtual(k_disk), nullptr);
    EXPECT_EQ(zo_filememory_findlast(k_disk), -1);
    EXPECT_EQ(zo_sys_getdebugmode(), 1);
    zo_sys_setdebugmode(0);
    zo_orvandel_uninstall();
}
