// The voice mixer and the network module called by compiled scripts through the
// standard header: results and by-reference arguments land in the script's registers.
#include <cstring>

#include "engine/media/zo_network.h"
#include "engine/media/zo_soundmixer.h"
#include "engine/script/tests/tools_fixture.h"
#include "engine/script/zo_vubtools_build.h"
#include "tests/support/zo_testnetwork.h"

using namespace vubctest;

namespace
{

// Compiles short scripts, runs them by label and reads the results from the global register array,
// which keeps its values between runs. That lets a test place a pointer or a stale value in a
// register before a run and inspect it afterwards. The mixer test runs one label to set up and
// another to play, filling in the samples between them; the network test runs the same label with
// and without a loopback connection.
class MediaScript : public ToolsTest
{
protected:
    void TearDown() override
    {
        // The mixer's state is global and outlasts the script that set it up, so it is reset
        // before the base fixture is taken down.
        zo_soundmixer_reset();
        ToolsTest::TearDown();
    }
    static intptr_t &reg(int32_t n, int32_t cls)
    {
        // A register number has three slots side by side: class 0 for $d, 1 for $f and 2 for $a.
        // $a40 is therefore entry 122 and $d44 entry 132.
        return ptr_tvubcontainer->variables[3 * n + cls].value;
    }
    static ::testing::AssertionResult run(zo_tvub *c, const char *label)
    {
        int32_t result = zo_vub_execute(c, zo_vub_getlabeladress(c, label), 0, 0.0f, nullptr);
        // 0 is success; any other answer fails the test with the console text attached, which
        // helps to find the failing script line.
        if (result == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "execute answered " << result << "\n"
                                             << consoletext();
    }
};

TEST_F(MediaScript, ScriptMixesAVoice)
{
    put("mix.vub", "goto const::main\n"
                   "label main\n"
                   "$a40 = zo_soundmixer_init(1, 1024, 32000, 4096)\n"
                   "$a41 = zo_soundmixer_allocvoice(zo_soundmixer_findfreevoice(), 1, 8)\n"
                   "end 0\n"
                   "label play\n"
                   "zo_soundmixer_playvoice(0, 0, 16000, 200, 0-50, 8)\n"
                   "zo_soundmixer_update()\n"
                   "zo_soundmixer_getvoicestate(0, $d42, $d43, $d44, $d45, $d46, $d47)\n"
                   "end 0\n");
    zo_tvub *c = zo_vubtools_compile("mix.vub");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_TRUE(run(c, "main"));
    int32_t *buffer = reinterpret_cast<int32_t *>(reg(40, 2));
    ASSERT_EQ(buffer, ptr_tsoundmixer->buffer);
    int16_t *data = reinterpret_cast<int16_t *>(reg(41, 2));
    ASSERT_EQ(data, ptr_tsoundmixer->voice[0].data);
    const int16_t values[] = {1000, -1000, 2000, -2000};
    // The voice memory exists once "main" has run, so the samples are copied in here, before
    // "play" mixes them.
    memcpy(data, values, sizeof values);
    ASSERT_TRUE(run(c, "play"));
    // left gain 200, right 200 x 205 / 255 = 160; each frame twice; one voice: >> 2
    const int32_t want[][2] = {{781, -625}, {781, -625}, {1562, -1250}, {1562, -1250}};
    // For the first frame, 1000 x 200 / 256 gives 781 and -1000 x 160 / 256 gives -625; the shift
    // by 2 leaves 195 and -157, as a negative value rounds down.
    for (int32_t f = 0; f < 4; f++) {
        EXPECT_EQ(buffer[2 * f], want[f][0] >> 2) << f;
        EXPECT_EQ(buffer[2 * f + 1], want[f][1] >> 2) << f;
    }
    EXPECT_EQ((int32_t)reg(44, 0), 16000);
    EXPECT_EQ((int32_t)reg(45, 0), 200);
    EXPECT_EQ((int32_t)reg(46, 0), -50);
    EXPECT_EQ((int32_t)reg(47, 0), 27);
}

TEST_F(MediaScript, ScriptTalksOverTheLoopbackAndGetsZerosWithoutIt)
{
    put("net.vub", "goto const::main\n"
                   "label main\n"
                   "$a50 = zo_network_clientconnect(string::peer)\n"
                   "$d51 = zo_network_writestring($a50, string::abc, 1)\n"
                   "$d52 = zo_network_readstring($a50, $a53, 1)\n"
                   "zo_network_writeint16($a50, 0-2, 1)\n"
                   "$d54 = zo_network_readuint16($a50, $d55, 1)\n"
                   "zo_network_writefloat($a50, 2.5, 1)\n"
                   "zo_network_readfloat($a50, $f56, 1)\n"
                   "end 0\n");
    zo_tvub *c = zo_vubtools_compile("net.vub");
    ASSERT_NE(c, nullptr) << consoletext();
    char text[512];
    {
        // The loopback lives until the end of this block; the second run of the script comes after
        // it is gone.
        zotest::Loopback net;
        memset(text, 'x', sizeof text);
        // readstring writes through the pointer held in $a53, so the register must point at the
        // buffer before the script runs.
        reg(53, 2) = (intptr_t)text;
        ASSERT_TRUE(run(c, "main"));
        EXPECT_EQ(reg(50, 2), (intptr_t)zotest::loopbackHandle());
        EXPECT_EQ((int32_t)reg(51, 0), 8);
        EXPECT_EQ((int32_t)reg(52, 0), 8);
        EXPECT_STREQ(text, "abc");
        EXPECT_EQ((int32_t)reg(54, 0), 2);
        // -2 written as 16 bits and read back unsigned is 65536 - 2.
        EXPECT_EQ((int32_t)reg(55, 0), 65534);
        float f;
        // The slot is integer-typed but holds the bits of a float, so they are copied out rather
        // than converted.
        memcpy(&f, &reg(56, 1), sizeof f);
        EXPECT_EQ(f, 2.5f);
    }
    // the console's driver: no connection, zeros stored, an empty string
    strcpy(text, "old");
    reg(53, 2) = (intptr_t)text;
    // A leftover 77, like the "old" text, shows that the failed reads really store zeros and do
    // not just leave their targets alone.
    reg(55, 0) = 77;
    ASSERT_TRUE(run(c, "main"));
    EXPECT_EQ(reg(50, 2), 0);
    EXPECT_EQ((int32_t)reg(52, 0), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ((int32_t)reg(54, 0), 0);
    EXPECT_EQ((int32_t)reg(55, 0), 0);
}

} // namespace
