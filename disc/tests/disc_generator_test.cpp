// The disc generator run as the build runs it: two runs write the same bytes as each
// other and as the build, and a malformed source stops it with the file and line and
// without output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "disc/tests/disc_run.h"
#include "tests/support/zo_testsupport.h"

namespace fs = std::filesystem;

namespace
{

using Outcome = disc_toolrun;

// Runs the generator as one command line and hands back its exit status and output. The program
// and the three paths go in single quotes, so a space in them does not split an argument. The
// options string is appended bare, so that one string can carry several switches; a path inside it
// gets no quotes.
Outcome makedisc(const std::string &fonts, const std::string &art, const std::string &work,
                 const std::string &options)
{
    std::string command = std::string("'") + ZO_TEST_MAKEDISC + "' --fonts='" + fonts +
                          "' --art='" + art + "' --work='" + work + "' " + options;
    return disc_runtool(command);
}

// The first test reads these sources in place; the second copies them for each case and edits the
// copy.
const std::string source = ZO_TEST_DISCSOURCE;

// Every file under a folder, by its path relative to it.
std::vector<std::string> files(const std::string &root)
{
    std::vector<std::string> list;
    for (const auto &e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            list.push_back(fs::relative(e.path(), root).string());
    // Directory iteration has no specified order, so without the sort two equal trees could give
    // unequal lists.
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

TEST(DiscGenerator, RunsWriteTheSameBytesAsEachOtherAndAsTheBuild)
{
    zotest::TempDir dir("zo_makedisc");
    for (const char *run : {"a", "b"}) {
        std::string out = dir.file(run);
        // Each run has its own work folder and outputs, so the second cannot pick up what the
        // first left behind.
        Outcome r = makedisc(source + "/builtin/fonts", source + "/art", out + "/work",
                             "--embedded=" + out + "/gamedata.cpp --pictures=" + out +
                                 "/disc --sprites=" + source + "/game");
        ASSERT_EQ(r.status, 0) << r.output;
    }
    EXPECT_EQ(zotest::readFile(dir.file("a/gamedata.cpp")),
              zotest::readFile(dir.file("b/gamedata.cpp")));
    // Comparing run a is enough here: b was compared with a just above.
    EXPECT_EQ(zotest::readFile(dir.file("a/gamedata.cpp")), zotest::readFile(ZO_TEST_GAMEDATA))
        << "the embedded data of the build";
    // The fixed count, 56 + 8 + 6 + 1 + 8 = 79, also keeps two empty folders from passing as
    // equal. It has to change whenever a picture is added or removed.
    std::vector<std::string> list = files(dir.file("a/disc"));
    // 56 start-up pictures and fonts, the menus' eight sprite textures and six start
    // screens, the save banner's picture and its eight icon frames
    EXPECT_EQ(list.size(), 79u) << "pictures of the disc";
    // Must hold before the loop, which opens the files of b by the names found in a.
    ASSERT_EQ(list, files(dir.file("b/disc")));
    for (const std::string &name : list) {
        zotest::bytes a = zotest::readFile(dir.file("a/disc/" + name));
        EXPECT_EQ(a, zotest::readFile(dir.file("b/disc/" + name))) << name;
        EXPECT_EQ(a, zotest::readFile(std::string(ZO_TEST_GAMEDISC) + "/" + name))
            << name << " differs from the build's";
    }
}

// Each case breaks one spot in a fresh copy of the sources and works out the expected line number
// from the edit itself, so the table survives lines being added elsewhere in a source.
TEST(DiscGenerator, RefusesAMalformedSourceWithItsFileAndLine)
{
    // An edit replaces the first occurrence of from, so from must be distinctive enough to hit the
    // intended place; a leading line feed ties it to the start of a line.
    struct Case {
        const char *file; // relative to the copied sources (art/ or fonts/)
        const char *from, *to;
        const char *what;
    };
    // a text of short words too long for the localiser's line reader
    std::string longtext;
    // Stops at 104 words, 520 characters: over the limit of 511, while each word stays far below
    // the 34 of the long-word case.
    while (longtext.size() < 520)
        longtext += "word ";
    // The table keeps a pointer into longtext, which must not change from here on.
    const Case cases[] = {
        {"art/fonts/accents.txt", "char 180\n.#..\n#...", "char 180\n.#..\n#.x.",
         "a glyph row must be W characters"},
        {"art/fonts/latin1.txt", "char 161\n........\n........\n#.......",
         "char 161\n........\n........\n#......", "a glyph row must be W characters"},
        {"fonts/font_orvandelbold.txt", "char 66", "char 300", "expected \"char N\""},
        {"art/locales.txt", "The save file is corrupted.", "The save file is c\xC5\x93rrupted.",
         "character U+0153"},
        {"art/locales.txt", "Loading...", "Loading\xE2\x80\xA6", "character U+2026"},
        {"art/locales.txt", "\nM_YES |", "\nM_YESS |", "where \"M_YES\" belongs"},
        {"art/locales.txt", "\nGO | Go! | Partez ! | \xC2\xA1Ya!", "\nGO | Go! | Partez !",
         "expected 7 parts"},
        {"art/locales.txt", "Please insert the game disc.",
         "Please insert the gamediscthatisnotyetinthediscdrivenow.", "a word longer than 34"},
        {"art/locales.txt", "Garden Games save", longtext.c_str(), "longer than 511 characters"},
        {"art/GUI_Font_2D.cfg", "NbChar(\"224\")", "NbChar(224)", "expected name(\"value\")"},
        {"art/GUI_Font_2D.cfg", "CharSizeY(", "CharSizeZ(", "expected the key CharSizeY"},
        {"art/notice.txt", "en | IMPORTANT", "en | IMPORTANT IMPORTANT IMPORTANT",
         "does not fit on the notice picture"},
        {"art/notice.txt", "\nsp | IMPORTANTE", "\nxx | IMPORTANTE",
         "is not a language with texts"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.what);
        zotest::TempDir dir("zo_makedisc");
        fs::copy(source + "/art", dir.file("art"), fs::copy_options::recursive);
        fs::copy(source + "/builtin/fonts", dir.file("fonts"), fs::copy_options::recursive);
        zotest::bytes bytes = zotest::readFile(dir.file(c.file));
        std::string text(bytes.begin(), bytes.end());
        size_t at = text.find(c.from);
        // Fails when a source has been reworded and the case no longer finds its text.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.from), c.to);
        zotest::writeFile(dir.file(c.file), text);
        // the line of the first character that differs
        size_t differs = at;
        // From and to must differ, or this would run past their ends; when one is a prefix of the
        // other, its terminating zero ends the loop. For "\nM_YES |" and "\nM_YESS |" it stops at
        // offset 6, after the line feed, so the count below gives the line of M_YES and not the
        // one before.
        while (c.from[differs - at] == c.to[differs - at])
            differs++;
        int line = 1 + (int)std::count(text.begin(), text.begin() + (long)differs, '\n');

        std::string out = dir.file("gamedata.cpp");
        Outcome r = makedisc(dir.file("fonts"), dir.file("art"), dir.file("work"),
                             "--embedded=" + out + " --pictures=" + dir.file("disc"));
        EXPECT_EQ(r.status, 2) << r.output;
        // The message is expected to name the file without its folder, as in "locales.txt:12:".
        std::string where = fs::path(c.file).filename().string() + ":" + std::to_string(line) + ":";
        EXPECT_NE(r.output.find(where), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.what), std::string::npos) << r.output;
        EXPECT_FALSE(zotest::fileExists(out)) << "no output from a malformed source";
        EXPECT_FALSE(fs::exists(dir.file("disc")));
    }
}
