// The shared test helpers: folders, files and little-endian byte vectors.
#include "tests/support/zo_testsupport.h"

#include "engine/kernel/zo_driver.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace zotest;

TEST(TestSupport, TempDirHoldsFilesAndIsRemoved)
{
    // The path is copied out because dir is gone after the inner block, while the checks below
    // still ask for it.
    std::string root;
    {
        TempDir dir;
        root = dir.path();
        writeFile(dir.file("a/b/c.bin"), bytes{1, 2, 3});
        EXPECT_EQ(readFile(dir.file("a/b/c.bin")), (bytes{1, 2, 3}));
        writeFile(dir.file("t.txt"), std::string("hello"));
        EXPECT_EQ(readFile(dir.file("t.txt")).size(), 5u);
    }
    EXPECT_FALSE(fileExists(root));
    EXPECT_THROW(readFile(root + "/a/b/c.bin"), std::runtime_error);
}

TEST(TestSupport, LittleEndianRoundTrip)
{
    // The byte lands at 0, the 16-bit value at 1, the 32-bit value at 3, the float at 7 and the
    // text at 11; putText adds neither a length nor a terminator.
    bytes b;
    // Only the low byte is kept, so 0x1FF is stored as 0xFF.
    putU8(b, 0x1FF);
    putLE16(b, 0xBEEF);
    putLE32(b, 0x12345678);
    putFloat(b, 1.0f);
    putText(b, "VERS");
    ASSERT_EQ(b.size(), 1u + 2 + 4 + 4 + 4);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xEF);
    EXPECT_EQ(b[2], 0xBE);
    EXPECT_EQ(getLE16(b, 1), 0xBEEFu);
    EXPECT_EQ(getLE32(b, 3), 0x12345678u);
    EXPECT_EQ(getLE32(b, 7), 0x3F800000u);
    EXPECT_EQ(hex(b.data() + 11, 4), "56 45 52 53");
    // Offset 12 of 15 leaves three bytes, so a four-byte read has to throw.
    EXPECT_THROW(getLE32(b, b.size() - 3), std::out_of_range);
}

TEST(TestSupport, PatternIsDeterministicAndSeeded)
{
    EXPECT_EQ(pattern(64, 7), pattern(64, 7));
    EXPECT_NE(pattern(64, 7), pattern(64, 8));
}

TEST(TestSupport, ConsoleCaptureCollectsLinesInOrderAndStartsEmpty)
{
    DriverRun run;
    std::vector<std::string> seen;
    // The newest collected line is appended after an @, which shows whether the line was stored
    // before the observer ran.
    captureConsole([&seen](const std::string &line) {
        seen.push_back(line + (consoleLines().empty() ? "" : "@" + consoleLines().back()));
    });
    zo_driver_printconsol("first");
    // A null line is collected as an empty one.
    zo_driver_printconsol(nullptr);
    zo_driver_printconsol("third");
    EXPECT_EQ(consoleLines(), (std::vector<std::string>{"first", "", "third"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"first@first", "@", "third@third"}))
        << "the observer runs once the line is collected";
    EXPECT_TRUE(consoleSaw("third"));
    // A match needs the whole line, not just its beginning.
    EXPECT_FALSE(consoleSaw("thir"));
    EXPECT_EQ(consoleText(), "first\n\nthird\n");

    // A new capture starts with no lines and no observer, so seen stays at three entries.
    captureConsole();
    EXPECT_TRUE(consoleLines().empty());
    zo_driver_printconsol("alone");
    EXPECT_EQ(consoleLines(), std::vector<std::string>{"alone"});
    EXPECT_EQ(seen.size(), 3u) << "a capture without an observer drops the earlier one";
}
