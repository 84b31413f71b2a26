// Video streams called by compiled scripts through the standard header: a stream made,
// set and read back; the script-only accessors; a null stream reported and answered 0.
#include "engine/media/zo_videostream.h"
#include "engine/script/tests/tools_fixture.h"
#include "engine/script/zo_vubtools_build.h"

using namespace vubctest;

namespace
{

class VideoScript : public ToolsTest
{
protected:
    // Each register number owns three neighbouring slots, one per class: $d values are read with
    // class 0 and $a addresses with class 2. $a40 is slot 3 * 40 + 2 = 122, $d41 slot 123.
    static intptr_t &reg(int32_t n, int32_t cls)
    {
        return ptr_tvubcontainer->variables[3 * n + cls].value;
    }
};

TEST_F(VideoScript, ScriptMakesAndReadsAStream)
{
    // Results are copied into registers before the stream is freed, so they can be checked after
    // the script has ended.
    put("vid.vub", "goto const::main\n"
                   "label main\n"
                   "$a40 = zo_videostream_new()\n"
                   "zo_videostream_setsizex($a40, 48)\n"
                   "zo_videostream_setsoundstereo($a40, 3)\n"
                   "zo_videostream_setnbframe($a40, 12)\n"
                   "zo_videostream_setcurrentframe($a40, 5)\n"
                   "$d41 = zo_videostream_getsizex($a40)\n"
                   "$d42 = zo_videostream_getsoundstereo($a40)\n"
                   "$d43 = zo_videostream_getnbframe($a40)\n"
                   "$d44 = zo_videostream_getcurrentframe($a40)\n"
                   "$d45 = zo_videostream_getfilemode($a40)\n"
                   "$d46 = zo_videostream_getsizex(0)\n"
                   "zo_videostream_free($a40)\n"
                   "end 0\n");
    zo_tvub *c = zo_vubtools_compile("vid.vub");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_EQ(zo_vub_execute(c, zo_vub_getlabeladress(c, "main"), 0, 0.0f, nullptr), 0)
        << consoletext();
    // Only compared with 0: the script has already freed the stream, so this address must not be
    // followed.
    EXPECT_NE(reg(40, 2), 0);
    EXPECT_EQ(reg(41, 0), 48);
    // Any stereo value other than 0 is expected as 1, here from 3.
    EXPECT_EQ(reg(42, 0), 1);
    EXPECT_EQ(reg(43, 0), 12);
    EXPECT_EQ(reg(44, 0), 5);
    // A stream that was never opened has file mode -1, as 0 and 1 mean writing and reading.
    EXPECT_EQ(reg(45, 0), -1);
    EXPECT_EQ(reg(46, 0), 0);
    EXPECT_NE(consoletext().find("zo_videostream"), std::string::npos)
        << "the null stream is reported with the module's name";
}

} // namespace
