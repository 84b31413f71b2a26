// The window editor's resource file: the written layout against a golden file, reading
// back, the reader's rules (versions, missing keys, sizes, capitals, counts) and the
// generated source.
#include "tools/desktop/tests/wbeditor_fixture.h"

#include <fstream>
#include <sstream>

namespace
{

// Finds the data directory beside this source through __FILE__, so the sources must still be at
// the path they were built from. Binary mode keeps the bytes as stored. A file that cannot be
// opened gives an empty string, and the comparison then fails.
std::string golden(const char *name)
{
    const std::string here = __FILE__;
    std::ifstream in(here.substr(0, here.find_last_of('/')) + "/data/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The newline is dropped and a final one adds no empty line: "a\nb\n" gives two lines. Line
// lengths measured on the result therefore exclude the newline.
std::vector<std::string> splitlines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Sink for zo_wbeditor_source, which calls it once per generated line. The context must point to a
// vector of strings; the text is copied into it.
void collect(void *context, const char *text)
{
    ((std::vector<std::string> *)context)->push_back(text);
}

// A description head in the file's key lines with the given version and extra lines.
std::string head(const char *version, const std::string &rest)
{
    return std::string("wbeditor_start(") + version + ")\n" + rest;
}

// Shared by all tests of the class. TearDown spells out the backup's name, so the two must change
// together.
const char kFile[] = "wbeditor.rsc";

} // namespace

class WbeditorFileTest : public WbeditorTest
{
protected:
    // Saving behaves differently when the file already exists, so both the file and its backup are
    // removed after each test to keep the tests independent of their order.
    void TearDown() override
    {
        zo_file_kill(kFile);
        zo_file_kill("wbeditor.rsc.bak");
        WbeditorTest::TearDown();
    }
    // Every resource's type, position and properties equal.
    void expectsame(const zo_twbeditor &a, const zo_twbeditor &b)
    {
        // The file name is not compared, since only the written content has to survive the round
        // trip. The assertion on the count leaves this helper before the loop could index past the
        // shorter record, but the calling test goes on.
        EXPECT_EQ(a.sizex, b.sizex);
        EXPECT_EQ(a.sizey, b.sizey);
        EXPECT_EQ(a.flag, b.flag);
        EXPECT_STREQ(a.windowname, b.windowname);
        EXPECT_STREQ(a.ptrwindowname, b.ptrwindowname);
        EXPECT_STREQ(a.menuname, b.menuname);
        EXPECT_STREQ(a.bitmapname, b.bitmapname);
        ASSERT_EQ(a.nbressource, b.nbressource);
        for (int32_t i = 0; i < a.nbressource; i++) {
            EXPECT_EQ(a.ressource[i].type, b.ressource[i].type) << i;
            EXPECT_EQ(a.ressource[i].x, b.ressource[i].x) << i;
            EXPECT_EQ(a.ressource[i].y, b.ressource[i].y) << i;
            for (int32_t p = 0; p < ZO_WBP_NBPROPERTY; p++)
                EXPECT_STREQ(a.ressource[i].property[p], b.ressource[i].property[p])
                    << i << " " << zo_wbeditor_propertykey(p);
        }
    }
    // One resource of every type, normalised as the editor keeps them.
    void everytype()
    {
        e.sizex = 300;
        e.sizey = 200;
        e.flag = 5;
        // Comma, brackets, semicolon, hash and double slash could all pass for separators or
        // comment starts, so this title shows that quoted text is taken literally.
        zo_str_copy(e.windowname, "Demo, (1); #2 // three");
        zo_str_copy(e.ptrwindowname, "win");
        zo_str_copy(e.menuname, "");
        zo_str_copy(e.bitmapname, "bmp");
        // Each type gets its own name and position, for example type 3 at (28, 35), so swapped
        // coordinates or mixed-up blocks cannot pass the comparison.
        for (int32_t t = 0; t < ZO_WBEDITOR_NBTYPE; t++) {
            const std::string name = std::string("R") + zo_wbeditor_typename(t);
            const int32_t i = add(t, name.c_str(), 4 + 8 * t, 2 + 11 * t);
            zo_wbeditor_normalize(&e.ressource[i]);
        }
    }
};

TEST_F(WbeditorFileTest, OneResourceOfEachTypeMatchesTheGoldenFileAndReadsBack)
{
    everytype();
    ASSERT_EQ(zo_wbeditor_write(&e, kFile), 0);
    const std::string written = wbtest::readfile(kFile);
    EXPECT_EQ(written, golden("wbeditor_golden.rsc"));
    const std::vector<std::string> lines = splitlines(written);
    // Guards the indexing below. The file opens with a banner whose first and third lines are
    // identical and whose second is padded to the same width.
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[0].size(), 109u);
    EXPECT_EQ(lines[1].size(), 109u);
    EXPECT_EQ(lines[0], lines[2]);
    // Lines end in a bare newline on every platform, which the byte comparison with the golden
    // file also relies on.
    EXPECT_EQ(written.find('\r'), std::string::npos);

    zo_twbeditor back{};
    zo_wbeditor_start(&back);
    // A value that everytype never writes, so a match with 5 afterwards proves that the flag line
    // was really read.
    back.flag = 99;
    zo_wbeditor_read(&back, kFile);
    expectsame(e, back);
    zo_wbeditor_free(&back);
}

TEST_F(WbeditorFileTest, QuotesRoundTripAndOverlongValuesAreCutInsideTheLine)
{
    const int32_t i = add(ZO_WBEDITOR_TEXT, "say \"hi\"", 1, 1);
    // A quote inside a value is written twice, so these three become six between the enclosing
    // pair. That makes this a hard case for finding the end of the value.
    zo_str_copy(e.ressource[i].property[ZO_WBP_TEXT], "\"\"\"");
    // The key, brackets and quotes must share a line of at most 511 characters with the value, so
    // 511 characters of value cannot fit whole.
    std::string longtext(511, 'a');
    zo_str_copy(e.ressource[i].property[ZO_WBP_BITMAP], longtext.c_str());
    zo_str_copy(e.ressource[i].property[ZO_WBP_SHORTCUT], "7");
    zo_str_copy(e.windowname, "a \"quoted\" title");
    ASSERT_EQ(zo_wbeditor_write(&e, kFile), 0);
    const std::string written = wbtest::readfile(kFile);
    EXPECT_NE(written.find("wbeditor_resourcename(\"say \"\"hi\"\"\")\n"), std::string::npos);
    for (const std::string &line : splitlines(written))
        EXPECT_LE(line.size(), 511u) << line.substr(0, 30);

    zo_twbeditor back{};
    zo_wbeditor_start(&back);
    zo_wbeditor_read(&back, kFile);
    ASSERT_EQ(back.nbressource, 1);
    EXPECT_STREQ(back.windowname, "a \"quoted\" title");
    EXPECT_STREQ(back.ressource[0].property[ZO_WBP_NAME], "say \"hi\"");
    EXPECT_STREQ(back.ressource[0].property[ZO_WBP_TEXT], "\"\"\"");
    // The exact cut is left open: the value must keep more than 400 characters and be a plain
    // prefix of the original. The empty width and the "7" read after it show that the cut line was
    // still closed properly and did not swallow its neighbours.
    const std::string bitmap = back.ressource[0].property[ZO_WBP_BITMAP];
    EXPECT_GT(bitmap.size(), 400u);
    EXPECT_EQ(bitmap, longtext.substr(0, bitmap.size())) << "cut, not garbled";
    EXPECT_STREQ(back.ressource[0].property[ZO_WBP_SIZEX], "") << "the next key still read";
    EXPECT_STREQ(back.ressource[0].property[ZO_WBP_SHORTCUT], "7");
    zo_wbeditor_free(&back);
}

TEST_F(WbeditorFileTest, ReaderRules)
{
    const std::string names = "wbeditor_windowname(\"W\")\nwbeditor_ptrwindowname(\"p\")\n"
                              "wbeditor_menuname(\"\")\nwbeditor_bitmapname(\"b\")\n";
    // The loop below presets flag 7 and window name "keep", so a row expecting these values says
    // that the reader never reached that key.
    struct row {
        const char *what;
        std::string text;
        int32_t sizex, sizey, flag;
        const char *windowname; // "keep" when not read
        int32_t nbressource;
    };
    // Version 0x124f passes over the flag line and sets the flag to 0, while 0x1250 needs that
    // line: without it the flag stays 7 and the names after it are not read. Sizes are limited to
    // 16..1024 across and 8..1024 down, so 0 becomes 16 and -3 becomes 8. A count that is negative
    // or too large becomes 0 and is not cut down to the cap.
    const row rows[] = {
        {"old version: no flag line looked for",
         head("0x0000124f", "wbeditor_sizex(100)\nwbeditor_sizey(50)\nwbeditor_flag(3)\n" + names +
                                "wbeditor_nbresource(0)\n"),
         100, 50, 0, "W", 0},
        {"new version without a flag line stops after the sizes",
         head("0x00001250",
              "wbeditor_sizex(100)\nwbeditor_sizey(50)\n" + names + "wbeditor_nbresource(0)\n"),
         100, 50, 7, "keep", 0},
        {"sizes raised and lowered to the dialog's ranges",
         head("0x00001900", "wbeditor_sizex(0)\nwbeditor_sizey(-3)\nwbeditor_flag(1)\n"), 16, 8, 1,
         "keep", 0},
        {"large sizes", head("0x00001900", "wbeditor_sizex(100000)\nwbeditor_sizey(100000)\n"),
         1024, 1024, 7, "keep", 0},
        {"keys in capitals, comments and other lines between",
         head("0x00001900", "; a comment\nWBEDITOR_SIZEX(40) // size\nother(1)\n\n"
                            "Wbeditor_SizeY(30)\nWBEDITOR_FLAG(2)\n" +
                                names + "WBEDITOR_NBRESOURCE(1)\nwbeditor_resourcetype(9)\n"),
         40, 30, 2, "W", 1},
        {"a count beyond the cap reads no resource",
         head("0x00001900", "wbeditor_sizex(40)\nwbeditor_sizey(30)\nwbeditor_flag(0)\n" + names +
                                "wbeditor_nbresource(100000000)\n"),
         40, 30, 0, "W", 0},
        {"negative count",
         head("0x00001900", "wbeditor_sizex(40)\nwbeditor_sizey(30)\n"
                            "wbeditor_flag(0)\n" +
                                names + "wbeditor_nbresource(-5)\n"),
         40, 30, 0, "W", 0},
    };
    for (const row &r : rows) {
        wbtest::writefile(kFile, r.text);
        // Releases the resources of the previous pass before the record is started again, which
        // would otherwise lose them.
        zo_wbeditor_free(&e);
        zo_wbeditor_start(&e);
        e.flag = 7;
        zo_str_copy(e.windowname, "keep");
        // A leftover resource, so that an expected count of 0 proves that reading empties the list
        // first.
        add(ZO_WBEDITOR_BOX, "old");
        zo_wbeditor_read(&e, kFile);
        EXPECT_EQ(e.sizex, r.sizex) << r.what;
        EXPECT_EQ(e.sizey, r.sizey) << r.what;
        EXPECT_EQ(e.flag, r.flag) << r.what;
        EXPECT_STREQ(e.windowname, r.windowname) << r.what;
        EXPECT_EQ(e.nbressource, r.nbressource) << r.what;
    }
    // the short block: type read, the rest empty until the next pass normalises it
    ASSERT_EQ(zo_file_getsize(kFile), (int32_t)rows[6].text.size());
    // The loop leaves the last row's file on disk, so the one-resource text of row 4 is written
    // again. Its block ends right after the type line.
    wbtest::writefile(kFile, rows[4].text);
    zo_wbeditor_read(&e, kFile);
    ASSERT_EQ(e.nbressource, 1);
    EXPECT_EQ(e.ressource[0].type, ZO_WBEDITOR_BOX);
    EXPECT_STREQ(e.ressource[0].property[ZO_WBP_NAME], "");

    // a missing file empties the resources and keeps the rest
    zo_wbeditor_read(&e, "missing.rsc");
    EXPECT_EQ(e.nbressource, 0);
    // The 40 comes from the reading just before, not from a default.
    EXPECT_EQ(e.sizex, 40);
}

TEST_F(WbeditorFileTest, ResourcePositionsAreKeptInsideTheWindow)
{
    // The window is 40 by 30. The first resource's -2000000000 is raised to 0 and its 900 lowered
    // to 30, the window size itself and not one less. Its block has no name line, so the search
    // for one runs to the end of the file: the second resource still counts but keeps its default
    // position instead of 5.
    wbtest::writefile(kFile, head("0x00001900",
                                  "wbeditor_sizex(40)\nwbeditor_sizey(30)\nwbeditor_flag(0)\n"
                                  "wbeditor_windowname(\"\")\nwbeditor_ptrwindowname(\"\")\n"
                                  "wbeditor_menuname(\"\")\nwbeditor_bitmapname(\"\")\n"
                                  "wbeditor_nbresource(2)\n"
                                  "wbeditor_resourcetype(0)\nwbeditor_resourceposx(-2000000000)\n"
                                  "wbeditor_resourceposy(900)\n"
                                  "wbeditor_resourcetype(0)\nwbeditor_resourceposx(5)\n"
                                  "wbeditor_resourceposy(6)\n"));
    zo_wbeditor_read(&e, kFile);
    ASSERT_EQ(e.nbressource, 2);
    EXPECT_EQ(e.ressource[0].x, 0);
    EXPECT_EQ(e.ressource[0].y, 30);
    EXPECT_EQ(e.ressource[1].x, 0) << "the reading stopped at the first block's names";
}

TEST_F(WbeditorFileTest, GeneratedSourceFlagsMenuAndResources)
{
    struct row {
        int32_t flag;
        const char *text;
    };
    // The flag is a set of bits: 5 is 1 for no header plus 4 for the locked y position, and 7 adds
    // 2 for the locked x position. The 8 matches no known bit and comes out like 0.
    for (const row &r : {row{0, "zo_wbwindow_flagnone"},
                         row{5, "zo_wbwindow_flagnoheader|zo_wbwindow_flaglockposy"},
                         row{7, "zo_wbwindow_flagnoheader|zo_wbwindow_flaglockposx|"
                                "zo_wbwindow_flaglockposy"},
                         row{8, "zo_wbwindow_flagnone"}}) {
        e.flag = r.flag;
        std::vector<std::string> lines;
        zo_wbeditor_source(&e, collect, &lines);
        // The record's names are empty here, so nothing stands before the equals sign, the bitmap
        // argument is blank, and the missing menu is written as 0.
        const std::string expected =
            std::string("  =zo_winbox_windowcreate(\"\",,0,") + r.text + ",-1,-1);";
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << r.flag;
    }

    // a window without resources still gets the loop; a menu variable is declared and
    // passed; a type beyond the table gets a test block but no creation line
    zo_str_copy(e.menuname, "bar");
    zo_str_copy(e.ptrwindowname, "w");
    add(17, "Future");
    std::vector<std::string> lines;
    zo_wbeditor_source(&e, collect, &lines);
    // Joined with newlines so that a search text ending in one also pins down the end of its line.
    const std::string all = [&] {
        std::string t;
        for (const std::string &l : lines)
            t += l + "\n";
        return t;
    }();
    // The source is generated in two forms, C and script, so the menu declaration and the test
    // block below are each looked for twice, once per syntax.
    EXPECT_NE(all.find("  zo_twinboxmenu *bar;\n"), std::string::npos);
    EXPECT_NE(all.find("  dim bar,zo_twinboxmenu\n"), std::string::npos);
    EXPECT_NE(all.find("(\"\",,bar,zo_wbwindow_flagnone,-1,-1)"), std::string::npos);
    EXPECT_NE(all.find("    if(zo_winbox_windowtestressource(w,\"Future\")!=0)\n"),
              std::string::npos);
    EXPECT_NE(all.find("    if(w->windowtestressource(string::\"Future\"),!=,0)\n"),
              std::string::npos);
    EXPECT_EQ(all.find("windowcreatetext"), std::string::npos);
    // The script form is written after the C form, so its closing call is the last line of all.
    EXPECT_EQ(lines.back(), "  w->windowkill()");
    EXPECT_EQ(lines[0].size(), 83u);
}

TEST_F(WbeditorFileTest, SaveBacksUpAnExistingFileAndAsksForANameOtherwise)
{
    // no file name yet: "Save" asks as "Save as" does
    wbtest::g_file = kFile;
    // The fixture's file selector hook answers with g_file, and the recorded title shows which
    // dialog was opened.
    zo_wbeditor_save(&e);
    ASSERT_EQ(wbtest::g_titles.size(), 1u);
    EXPECT_EQ(wbtest::g_titles[0], "Save resource");
    EXPECT_STREQ(e.filename, kFile);
    const std::string first = wbtest::readfile(kFile);
    ASSERT_FALSE(first.empty());

    // over the existing file: the old content moves to ".bak", nothing is asked
    e.sizex = 500;
    // The record now has a file name, so the number of recorded titles must stay at 1. The backup
    // has to equal the first content, while the new size appears only in the file itself.
    zo_wbeditor_save(&e);
    EXPECT_EQ(wbtest::g_titles.size(), 1u);
    EXPECT_EQ(wbtest::readfile("wbeditor.rsc.bak"), first);
    EXPECT_NE(wbtest::readfile(kFile).find("wbeditor_sizex(500)\n"), std::string::npos);

    // a cancelled selector changes nothing
    wbtest::g_file.clear();
    // An empty answer from the selector counts as cancelling.
    zo_wbeditor_load(&e);
    EXPECT_EQ(e.sizex, 500);
    wbtest::g_file = kFile;
    // Changed in memory only; the file still holds 500, so getting 500 back proves that the load
    // replaced the record's value.
    e.sizex = 20;
    zo_wbeditor_load(&e);
    EXPECT_EQ(e.sizex, 500);
    EXPECT_EQ(wbtest::g_titles.back(), "Load resource");
}

TEST_F(WbeditorFileTest, AFailedSaveNamesTheFileInRed)
{
    // Taken before the write, because the console may already hold lines. Without the check that
    // the count grew, the last line could be an older message.
    const uint32_t before = zo_winbox_getconsolprintcount();
    EXPECT_EQ(zo_wbeditor_write(&e, "../outside.rsc"), -1);
    ASSERT_GT(zo_winbox_getconsolprintcount(), before);
    char line[512] = "";
    int32_t color = 0;
    // The newest message sits at the highest index, so the last line is the one the failed write
    // has just printed.
    zo_winbox_getconsolline(ZO_WINBOX_CONSOLNBLINE - 1, line, &color);
    EXPECT_NE(std::string(line).find("outside.rsc"), std::string::npos) << line;
    EXPECT_EQ(color, 0x8000);
}
