// The help-document writer: text and HTML documents built element by element, page
// counting, index entries, escaping and highlighting, the contents file, reopening
// and whole-file replacement, and the 39 script bindings.
#include "engine/script/tests/vubclass_fixture.h"

#include <cstring>
#include <string>

#include "engine/script/zo_help.h"
#include "engine/script/zo_vubtools.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testscript.h"

namespace vubtest
{
namespace
{

// The colour that stands for "the style's own colour".
#define ABSENT 255, 0, 0, 0

// Builds help documents element by element, closes them and compares the resulting files byte for
// byte with expected text, looking at the writer's line, page and index state in between. The
// tests share the writer's single global state, ptr_thelp, which the fixture clears before each
// test. The usual order is flags, colours and contents file first, then open, elements and close:
// the page skeleton takes its colours at the open, and the index is written at the close. The last
// tests check the script bindings, which reach the same functions through the plug-in registry.
const char SKELETONEND[] = "<font face=\"sans-serif\">\n";
// The leading closing tag matches the one the index opens and leaves open. It is written without
// an index too, so even an empty document ends with these lines.
const char DOCUMENTEND[] = "</tt><br><br><br><br>\n</html>\n";

int32_t shown = 0;
// Takes the place of the console hook and counts its calls. The counter is global because the hook
// is a plain function, so the fixture sets it back to 0 for each test.
int32_t countshow()
{
    shown++;
    return 0;
}

// Adds a cleared writer and helpers for the user files to the script fixture. Tests may leave
// documents open, because the teardown closes them.
class HelpTest : public VubTest
{
protected:
    void SetUp() override
    {
        VubTest::SetUp();
        // All zero means no document open, no flags, empty tags and names, and every style colour
        // at (0, 0, 0, 0). That colour is black and differs from ABSENT, so highlighting is off
        // until a test sets a style to ABSENT.
        std::memset(ptr_thelp, 0, sizeof *ptr_thelp); // the state at program start
        shown = 0;
    }

    void TearDown() override
    {
        // Both closes accept having nothing open. They run before the base teardown, so a document
        // left by a stopped test is finished before the next setup clears the state that describes
        // it.
        zo_help_textclose();
        zo_help_htmlclose();
        VubTest::TearDown();
    }

    std::string user(const std::string &name) const
    {
        zotest::bytes b = zotest::readFile(driver.platform().userFile(name));
        return std::string(b.begin(), b.end());
    }
    bool exists(const std::string &name) const
    {
        return zotest::fileExists(driver.platform().userFile(name));
    }
    void putUser(const std::string &name, const std::string &text) const
    {
        zotest::writeFile(driver.platform().userFile(name), text);
    }

    // Closes the text document and answers its file.
    std::string closeText(const char *name = "doc.txt")
    {
        // The close has to come first: it appends the index, and until then the user file still
        // holds its earlier content.
        zo_help_textclose();
        return user(name);
    }

    // Closes the HTML document and answers what lies between the skeleton and the
    // closing lines (the index included).
    std::string closeHtml(const char *name = "doc.html")
    {
        zo_help_htmlclose();
        std::string all = user(name);
        // The skeleton is searched from the front and the closing lines from the back, so the
        // slice runs from the first match to the last one even if the body repeats one of the
        // texts.
        size_t start = all.find(SKELETONEND);
        size_t end = all.rfind(DOCUMENTEND);
        EXPECT_NE(start, std::string::npos) << all;
        // sizeof counts the terminating zero of the array, hence the - 1. The check proves that
        // nothing follows the closing lines.
        EXPECT_EQ(end + sizeof DOCUMENTEND - 1, all.size()) << all;
        if (start == std::string::npos || end == std::string::npos || end < start)
            return all;
        // Moves past the skeleton's last line. The array has 26 bytes with its terminating zero,
        // so start advances by 25 characters.
        start += sizeof SKELETONEND - 1;
        return all.substr(start, end - start);
    }

    // Counts the entries of the file table that are in use. A closed entry can remain below
    // nbfile, so nbfile alone would count too many.
    static int32_t openHandles()
    {
        int32_t n = 0;
        for (int32_t i = 0; i < ptr_tfileglobal->nbfile; i++)
            n += ptr_tfileglobal->file[i].kind != ZO_FILE_KINDCLOSED;
        return n;
    }

    // Answers s written n times, or an empty text when n is 0. The expected dots, blanks and rules
    // are built with it so that their lengths stay readable.
    static std::string repeat(const std::string &s, int32_t n)
    {
        std::string r;
        for (int32_t i = 0; i < n; i++)
            r += s;
        return r;
    }
};

// ---------------------------------------------------------------------------
// The demonstration: both documents through the script bindings, byte-compared with
// golden files.

TEST_F(HelpTest, DemoDocumentsMatchTheirGoldenFiles)
{
    using zotest::callInt;
    // callInt finds a function by its registered name, so the bindings must be installed before
    // the first call.
    zo_help_ginstall(nullptr);
    zotest::bytes sample = fixture("help_sample.txt");
    ASSERT_FALSE(sample.empty());
    driver.platform().addDiscFile("sample.txt", sample);
    // The contents file already has a line. The golden copy therefore also shows that new entries
    // are added behind the existing text.
    putUser("contents.vub", "' help contents\n");

    // An alpha of 255 does not make a colour absent by itself; the other three components must be
    // 0 as well. {A, 32, 64, 128} is therefore a real colour, while ABSENT is exactly 255, 0, 0,
    // 0.
    const int32_t A = 255;
    struct Call {
        const char *name;
        std::initializer_list<zotest::SlotArg> args;
    };
    // The order matters. The colours and the contents file come before the opens, since the page
    // skeleton takes the print and background colours when it is written, and the elements need
    // both documents open.
    const Call setup[] = {
        {"zo_help_setflagcreateindex", {}},
        {"zo_help_setbackgroundcolor", {A, 255, 255, 240}},
        {"zo_help_setprintcolor", {ABSENT}},
        {"zo_help_settitl0color", {A, 32, 64, 128}},
        {"zo_help_settitl1color", {A, 128, 0, 0}},
        {"zo_help_settitl2color", {A, 0, 96, 0}},
        {"zo_help_setindexcolor", {A, 0, 0, 255}},
        {"zo_help_setcomntcolor", {A, 0, 128, 0}},
        {"zo_help_setcodescolor", {ABSENT}},
        {"zo_help_setwarngcolor", {A, 255, 0, 0}},
        {"zo_help_sethlinecolor", {"", A, 0, 0, 128}},
        {"zo_help_htmlsetcontent", {"contents.vub"}},
        {"zo_help_textopen", {"demo.txt"}},
        {"zo_help_htmlopen", {"demo.html", "Zo & \"Help\" demo"}},
        {"zo_help_titl0", {"Getting started", ABSENT}},
        {"zo_help_print", {"Scripts call zo_help_print(text, colour); a+b <= c & d", ABSENT}},
        {"zo_help_comnt", {"A comment; with <angle> brackets", ABSENT}},
        {"zo_help_warng", {"Colour components are cut: 300 -> 44", A, 300, 0, 0}},
        {"zo_help_titl1", {"Code & files", A, 1, 2, 3}},
        {"zo_help_codes", {"x = y + 1; // sum", ABSENT}},
        {"zo_help_hline", {ABSENT}},
        {"zo_help_pictr", {"pics/logo \"big\".gif"}},
        {"zo_help_ifile", {"sample.txt", ABSENT}},
        {"zo_help_phtml", {"<p align=\"right\">raw &amp; kept</p>"}},
    };
    // A failed call ends the test, because the later elements and the comparisons would only
    // repeat the same failure.
    for (const Call &c : setup)
        ASSERT_EQ(callInt(c.name, c.args), 0) << c.name;
    // Forty times five characters make a paragraph of 200, longer than the 159 columns after which
    // a paragraph may be broken.
    const std::string words = repeat("word ", 40);
    EXPECT_EQ(callInt("zo_help_print", {words.c_str(), A, 51, 51, 51}), 0);
    // Seventy counted lines on top of the setup cross the end of a 64-line page once in both
    // documents, so the title that follows is listed on page 2.
    for (int32_t i = 1; i <= 70; i++) {
        std::string line = "Line " + std::to_string(i) + " of the list, page filler";
        EXPECT_EQ(callInt("zo_help_print", {line.c_str(), A, 51, 51, 51}), 0);
    }
    EXPECT_EQ(ptr_thelp->text.page, 2);
    EXPECT_EQ(ptr_thelp->html.page, 2);
    const Call finish[] = {
        {"zo_help_titl2", {"After the page change", ABSENT}},
        {"zo_help_print", {"The end.", 0, 0, 0, 0}},
        {"zo_help_htmlclose", {}},
        {"zo_help_textclose", {}},
    };
    // The HTML document is closed first, while the text document is still open, so each close has
    // to work without the other.
    for (const Call &c : finish)
        ASSERT_EQ(callInt(c.name, c.args), 0) << c.name;

    struct Golden {
        const char *written, *golden;
    };
    const Golden goldens[] = {{"demo.txt", "help_demo.txt"},
                              {"demo.html", "help_demo.html"},
                              {"contents.vub", "help_demo_contents.vub"}};
    for (const Golden &g : goldens) {
        zotest::bytes expected = fixture(g.golden);
        // An empty golden file is refused, since a missing fixture would otherwise match a
        // document that was not written.
        ASSERT_FALSE(expected.empty()) << g.golden;
        EXPECT_EQ(user(g.written), std::string(expected.begin(), expected.end())) << g.written;
    }
    // Closing removes the two open marks from the flags. The wish for an index is a setting and
    // stays for the next document.
    EXPECT_EQ(ptr_thelp->flags, ZO_HELP_CREATEINDEX);
}

// ---------------------------------------------------------------------------
// Titles, index entries and pages

TEST_F(HelpTest, TitlesWriteTheirLinesAndIndexEntries)
{
    // One row for each title level, with what that level leaves in the document and in the index
    // of both formats.
    struct Case {
        void (*title)(const char *, int32_t, int32_t, int32_t, int32_t);
        const char *lines;     // in the text document
        const char *textentry; // in the text index
        const char *html;      // the HTML title, anchor included
        const char *htmlentry; // entry in the HTML index, after its link
    };
    // Sixty dots, from which each level takes as many as it needs. Deeper levels are indented by
    // two more blanks and so get two dots fewer.
    const std::string d = repeat(".", 60);
    // Seven characters of indented title, the blank and dot, and 58 further dots make 67. The
    // ending with the page number brings the entry to 70.
    const std::string text0 = "  Setup" + std::string(" .") + d.substr(0, 58) + ". 1";
    const std::string text1 = "    Setup" + std::string(" .") + d.substr(0, 56) + ". 1";
    const std::string text2 = "      Setup" + std::string(" .") + d.substr(0, 54) + ". 1";
    const std::string text3 = "        Setup" + std::string(" .") + d.substr(0, 52) + ". 1";
    // The HTML writer keeps the level digit in front of the title and pads to 64, 62, 60 and 58
    // for levels 0 to 3. Here that is 1 + 5 + 2 + 56 = 64; the digit is not printed but becomes
    // the indent.
    const std::string html0 = "Setup&nbsp;." + d.substr(0, 56) + ".&nbsp;1";
    const std::string html1 = "Setup&nbsp;." + d.substr(0, 54) + ".&nbsp;1";
    const std::string html2 = "Setup&nbsp;." + d.substr(0, 52) + ".&nbsp;1";
    const std::string html3 = "Setup&nbsp;." + d.substr(0, 50) + ".&nbsp;1";
    // The rows keep pointers into the strings above, which must therefore stay alive and unchanged
    // as long as the table is used.
    const Case cases[] = {
        {&zo_help_titl0,
         "                    =====\n                    Setup\n                    =====\n",
         text0.c_str(),
         "<a name=\"0\"></a><h1><center><b><i>\n<font size=\"6\" color=\"#000000\">Setup</font>"
         "</i></b></center></h1>\n",
         html0.c_str()},
        {&zo_help_titl1, "=====\nSetup\n=====\n", text1.c_str(),
         "<a name=\"0\"></a><h2><center><b><u>\n<font size=\"5\" color=\"#000000\">Setup</font>"
         "</u></b></center></h2>\n",
         html1.c_str()},
        {&zo_help_titl2, "Setup\n=====\n", text2.c_str(),
         "<a name=\"0\"></a><h3><b><u>\n<font size=\"4\" color=\"#000000\">Setup</font></u></b>"
         "</h3>",
         html2.c_str()},
        {&zo_help_titl3, "Setup\n-----\n", text3.c_str(),
         "<a name=\"0\"></a><h4><b><u>\n<font size=\"3\" color=\"#000000\">Setup</font></u></b>"
         "</h4>",
         html3.c_str()},
    };
    zo_help_setflagcreateindex();
    // Each round opens the same two names again. Opening starts the counts afresh, so the anchor
    // is number 0 and the page is 1 at every level.
    for (int32_t level = 0; level < 4; level++) {
        const Case &c = cases[level];
        SCOPED_TRACE(level);
        zo_help_textopen("doc.txt");
        zo_help_htmlopen("doc.html", "T");
        c.title("Setup", ABSENT);
        // Counting starts at 1. Levels 0 and 1 have a rule above and below the title and add three
        // lines; levels 2 and 3 have one rule and add two. In HTML each title counts as one line.
        EXPECT_EQ(ptr_thelp->text.line, level <= 1 ? 4 : 3);
        EXPECT_EQ(ptr_thelp->html.line, 2);
        EXPECT_EQ(closeText(), std::string(c.lines) +
                                   "==============\nDocument index\n==============\n" +
                                   c.textentry + "\n");
        EXPECT_EQ(std::strlen(c.textentry), 70u) << "67 characters, then \". 1\"";
        // Two blanks for level 0 and two more for each deeper level, which makes up for the
        // shorter padding and keeps the page numbers in one column.
        const std::string indent = repeat("&nbsp;", 2 * (level + 1));
        EXPECT_EQ(closeHtml(),
                  std::string(c.html) +
                      "<center><b><i><u><font size=\"4\" color=\"#000000\">\nDocument index\n"
                      "</font></u></i></b></center><br><tt>\n" +
                      indent + "<a href=\"#0\"><font size=\"3\" color=\"#000000\">" + c.htmlentry +
                      "</font></a><br>\n");
    }
}

TEST_F(HelpTest, LongTitlesGetNoFurtherDots)
{
    // With four blanks of indent the title reaches 74 characters, beyond the 67 of a text entry,
    // and in HTML it is beyond the 62 of level 1. The entry is not cut; it just gets no padding.
    const std::string title = repeat("T", 70);
    zo_help_textopen("doc.txt");
    zo_help_htmlopen("doc.html", "");
    zo_help_titl1(title.c_str(), ABSENT);
    zo_help_titl3("X", ABSENT);
    // The blank and dot before the padding and the dot before the page number are written in any
    // case, which is why two dots remain.
    EXPECT_STREQ(ptr_thelp->text.index[0], ("    " + title + " .. 1").c_str());
    EXPECT_STREQ(ptr_thelp->html.index[0], ("1" + title + " .. 1").c_str());
    // 58 is level 3's width: one character title, dots up to it
    EXPECT_STREQ(ptr_thelp->html.index[1], ("3X ." + repeat(".", 54) + ". 1").c_str());
}

TEST_F(HelpTest, PagesHoldSixtyFourLines)
{
    zo_help_textopen("doc.txt");
    zo_help_htmlopen("doc.html", "");
    for (int32_t i = 0; i < 62; i++)
        zo_help_print("x", 0, 0, 0, 0);
    // The count starts at 1, so 62 printed lines bring it to 63, one short of the page end.
    EXPECT_EQ(ptr_thelp->text.line, 63);
    EXPECT_EQ(ptr_thelp->text.page, 1);
    zo_help_comnt("the 63rd", 0, 0, 0, 0);
    EXPECT_EQ(ptr_thelp->text.line, 0) << "64 becomes 0";
    EXPECT_EQ(ptr_thelp->text.page, 2);
    EXPECT_EQ(ptr_thelp->html.line, 0);
    EXPECT_EQ(ptr_thelp->html.page, 2);
    // The new page starts at 0. This title brings the text count to 2 and the HTML count to 1, and
    // its index entries carry page 2 behind the padding of 67 and 60 characters.
    zo_help_titl2("Second page", ABSENT);
    EXPECT_EQ(std::string(ptr_thelp->text.index[0]).substr(67), ". 2");
    EXPECT_EQ(std::string(ptr_thelp->html.index[0]).substr(60), ". 2");

    // titles, lines and pictures add without the test; the next counted line does it
    for (int32_t i = 0; i < 59; i++)
        zo_help_warng("w", 0, 0, 0, 0);
    // 2 + 59 in the text document and 1 + 59 in the HTML document.
    EXPECT_EQ(ptr_thelp->text.line, 61);
    EXPECT_EQ(ptr_thelp->html.line, 60);
    zo_help_titl0("Big", ABSENT);
    zo_help_pictr("p.gif");
    zo_help_hline(ABSENT);
    zo_help_ifile("missing.txt", ABSENT);
    zo_help_phtml("<hr>");
    // The title's three lines bring 61 to 64, and the four calls after it add nothing to the text
    // count. The page stays 2 because no counted line has looked at the limit yet.
    EXPECT_EQ(ptr_thelp->text.line, 64);
    EXPECT_EQ(ptr_thelp->text.page, 2);
    // The HTML count is now well past 64 and still on page 2. The surplus is not lost: it carries
    // over into the next page when the limit is tested.
    EXPECT_EQ(ptr_thelp->html.line, 72);
    EXPECT_EQ(ptr_thelp->html.page, 2);
    zo_help_codes("c", 0, 0, 0, 0);
    EXPECT_EQ(ptr_thelp->text.line, 1) << "65 modulo 64";
    EXPECT_EQ(ptr_thelp->text.page, 3);
    EXPECT_EQ(ptr_thelp->html.line, 9) << "73 modulo 64";
    EXPECT_EQ(ptr_thelp->html.page, 3);
}

TEST_F(HelpTest, ATextDocumentWithoutTitlesEndsWithTheBareIndexHeading)
{
    // The flag governs the HTML index. The text document writes its index heading whether the flag
    // is set or not.
    zo_help_resetflagcreateindex();
    zo_help_textopen("doc.txt");
    EXPECT_EQ(closeText(), "==============\nDocument index\n==============\n");
    EXPECT_EQ(ptr_thelp->flags, 0);
    EXPECT_EQ(ptr_thelp->text.nbindex, 0);
    // The list of entries is allocated when a title needs it, so a document without titles has
    // none.
    EXPECT_EQ(ptr_thelp->text.index, nullptr);
}

TEST_F(HelpTest, TextDocumentElements)
{
    // Covers the line forms an included file can have: a tab, which becomes one blank, a carriage
    // return with line feed, an empty line, and a last line without an ending.
    zotest::writeFile(driver.platform().userFile("inc.txt"), "a\tb\r\n\r\nlast");
    zo_help_textopen("doc.txt");
    zo_help_print("p", ABSENT);
    zo_help_comnt("c", ABSENT);
    zo_help_codes("k", ABSENT);
    zo_help_warng("w", ABSENT);
    zo_help_pictr("pic.gif");
    zo_help_hline(ABSENT);
    zo_help_ifile("inc.txt", ABSENT);
    zo_help_ifile("empty.txt", ABSENT);
    zo_help_phtml("<b>html only</b>");
    // The empty line keeps its four-blank indent and the last line gets an ending. The file that
    // does not exist and the raw HTML leave no trace in the text document.
    EXPECT_EQ(closeText(), "    p\n    c\n    k\n    w\n[Picture=pic.gif]\n" + repeat("=", 254) +
                               "\n    a b\n    \n    last\n"
                               "==============\nDocument index\n==============\n");
}

// ---------------------------------------------------------------------------
// HTML markup

TEST_F(HelpTest, TheSkeletonAndTheEmptyTitle)
{
    // The print style gives the page its text colour, so it has to be set before the open. The
    // alpha of 9 does not show up in the written colour.
    zo_help_setprintcolor(9, 0x12, 0x34, 0x56);
    zo_help_setbackgroundcolor(0, 1, 2, 3);
    zo_help_htmlopen("doc.html", "");
    zo_help_htmlclose();
    // An empty title is replaced by a fixed one. No index follows the skeleton, because the flag
    // for it is not set.
    EXPECT_EQ(user("doc.html"),
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
              "<html>\n<head>\n"
              "   <meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
              "   <meta name=\"GENERATOR\" content=\"Orvandel Zo v1.9 (v1.9.01.2009.10.17)\">\n"
              "   <title>Html4.01</title>\n"
              "<STYLE type=\"text/css\">\n"
              "h1,h2{font-family:sans-serif;font-style:normal;font-weight:normal;font-size:100%;"
              "text-align:center;text-decoration:none;text-transform:none;margin-top:0px;"
              "margin-bottom:0px;margin-left:0px;margin-right:0px}\n"
              "h3,h4{font-family:sans-serif;font-style:normal;font-weight:normal;font-size:100%;"
              "text-align:left;text-decoration:none;text-transform:none;margin-top:0px;"
              "margin-bottom:0px;margin-left:0px;margin-right:0px}\n"
              "</STYLE>\n</head>\n"
              "<body text=\"#123456\" bgcolor=\"#010203\" topmargin=\"4\" leftmargin=\"4\" "
              "link=\"#000000\" vlink=\"#000000\" alink=\"#000000\">\n"
              "<font face=\"sans-serif\">\n"
              "</tt><br><br><br><br>\n</html>\n");
}

TEST_F(HelpTest, ElementColourIsThePassedOneOrTheStyles)
{
    // The colour passed with the call, the colour stored in the style, and the hexadecimal colour
    // expected in the page.
    struct Case {
        int32_t passed[4];
        int32_t style[4];
        const char *hex;
    };
    // A passed colour is cut component by component: 300 is 0x12c and becomes 2c, -1 becomes ff. A
    // stored one is joined first: red 1 and green 256 both add 0x10000, which gives 020000, so an
    // oversized component carries into its neighbour.
    const Case cases[] = {
        {{ABSENT}, {255, 12, 34, 56}, "0c2238"},         // the style's colour
        {{0, 0, 0, 0}, {255, 12, 34, 56}, "000000"},     // all zero is black, not absent
        {{7, 1, 2, 3}, {255, 12, 34, 56}, "010203"},     // alpha plays no part
        {{255, 300, -1, 0x1ff}, {0, 0, 0, 0}, "2cffff"}, // passed: 8 bits a component
        {{ABSENT}, {0, 1, 256, 0}, "020000"},            // style: combined as stored
        {{ABSENT}, {0, 0x1ff, 0, 0}, "ff0000"},          // and cut to 24 bits
        {{254, 0, 0, 0}, {255, 12, 34, 56}, "000000"},   // only alpha 255 means absent
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex);
        // Comments are used here because they are not highlighted, so a colour attribute is
        // written in every case.
        zo_help_setcomntcolor(c.style[0], c.style[1], c.style[2], c.style[3]);
        zo_help_htmlopen("doc.html", "");
        zo_help_comnt("x", c.passed[0], c.passed[1], c.passed[2], c.passed[3]);
        EXPECT_EQ(closeHtml(), std::string("&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"3\" color=\"#") +
                                   c.hex + "\">x</font><br>\n");
    }
}

TEST_F(HelpTest, HighlightingNeedsBothColoursAbsent)
{
    // A highlighted character gets a font element of its own, and the text around it goes on in
    // the element that was open before.
    const std::string plus = "<font size=\"3\" color=\"#0000ff\">+</font>";
    // at program start the style colour is (0, 0, 0, 0): no highlighting
    zo_help_htmlopen("doc.html", "");
    // The passed colour is absent but the style's is not: all zero is a real black. One absent
    // colour is not enough, so the plus sign stays plain.
    zo_help_print("a+b", ABSENT);
    EXPECT_EQ(closeHtml(),
              "&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"3\" color=\"#000000\">a+b</font><br>\n");
    EXPECT_NE(user("doc.html").find("<body text=\"#000000\" bgcolor=\"#000000\""),
              std::string::npos);

    // Now the styles are absent as well, and a call that passes ABSENT leaves no colour from
    // either side.
    zo_help_setprintcolor(ABSENT);
    zo_help_setcodescolor(ABSENT);
    zo_help_htmlopen("doc.html", "");
    zo_help_print("a+b", ABSENT);
    // A blue of 1 is enough to make the colour a real one. It is written as 000001 and the plus
    // sign stays plain.
    zo_help_print("a+b", 255, 0, 0, 1); // a passed colour turns it off
    zo_help_codes("a+b", ABSENT);
    zo_help_comnt("a+b", ABSENT); // comments never highlight
    // Highlighted print text has no colour in its outer font element and so takes the page's text
    // colour, while highlighted code still names black.
    EXPECT_EQ(closeHtml(), "&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"3\">a" + plus +
                               "b</font><br>\n"
                               "&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"3\" color=\"#000001\">a+b"
                               "</font><br>\n"
                               "<tt>&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"3\" color=\"#000000\">a" +
                               plus +
                               "b</font></tt>\n<br>\n"
                               "&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"3\" color=\"#000000\">a+b"
                               "</font><br>\n");
}

TEST_F(HelpTest, EscapingDiffersBetweenTitlesAndBodyText)
{
    // Holds each character that needs a decision: an ampersand, a semicolon, both angle brackets,
    // a blank and a quote.
    const char *text = "a&b;c<d>e f\"g";
    zo_help_setflagcreateindex();
    // With its own tags the title comes without the writer's font element, which leaves just the
    // escaped text to compare.
    zo_help_settitl3htmltag("<h4>", "</h4>");
    zo_help_htmlopen("doc.html", "");
    zo_help_titl3(text, ABSENT);
    zo_help_warng(text, ABSENT);
    // Body text turns the blank into a fixed one, while the title keeps it as it is. The quote is
    // left alone in both.
    const std::string body = "a&amp;b&#59;c&lt;d&gt;e&nbsp;f\"g";
    // The index entry is escaped like body text, but its width is counted before escaping: the
    // level digit, 13 characters, the blank and dot, and 42 dots make the 58 of level 3.
    EXPECT_EQ(closeHtml(),
              "<a name=\"0\"></a><h4>a&amp;b&#59;c&lt;d&gt;e f\"g</h4>"
              "&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"3\" color=\"#000000\">" +
                  body +
                  "</font><br>\n"
                  "<center><b><i><u><font size=\"4\" color=\"#000000\">\nDocument index\n"
                  "</font></u></i></b></center><br><tt>\n"
                  "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"#0\"><font "
                  "size=\"3\" color=\"#000000\">" +
                  body + "&nbsp;." + repeat(".", 42) + ".&nbsp;1</font></a><br>\n");
}

TEST_F(HelpTest, OwnOpenTagsReplaceTheWritersMarkup)
{
    zo_help_settitl0htmltag("<h1 class=\"t\">", "</h1>");
    zo_help_setprinthtmltag("<p>", "</p>");
    zo_help_setcodeshtmltag("<pre>", "</pre>");
    zo_help_setcomnthtmltag("<i>", "</i>");
    // The closing tag is still used when the open tag is empty: it is written right after the
    // text, inside the writer's own font element.
    zo_help_setwarnghtmltag("", "!"); // an empty open tag keeps the writer's markup
    zo_help_htmlopen("doc.html", "");
    zo_help_titl0("T", 255, 1, 1, 1);
    zo_help_print("p q", ABSENT);
    zo_help_codes("c", ABSENT);
    zo_help_comnt("m", ABSENT);
    zo_help_warng("w", ABSENT);
    // Own tags replace the indent, the font element and the colour, so the colour passed to the
    // title does not appear. The anchor, the escaping and the line break after a paragraph remain
    // the writer's.
    EXPECT_EQ(closeHtml(), "<a name=\"0\"></a><h1 class=\"t\">T</h1>"
                           "<p>p&nbsp;q</p><br>\n"
                           "<pre>c</pre><br>\n"
                           "<i>m</i><br>\n"
                           "&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"3\" color=\"#000000\">w!</font>"
                           "<br>\n");
}

TEST_F(HelpTest, LongParagraphsBreakAfterColumn159)
{
    struct Case {
        const char *name;
        std::string text;
        std::string html;
    };
    // Counting characters from 0, a blank or comma at position 160 or later ends the line and is
    // kept before the break. One at 159 comes too early, and a text with neither is not broken at
    // all.
    const std::string x200 = repeat("x", 200);
    const std::string blank170 = repeat("x", 170) + " " + repeat("x", 29);
    const std::string comma160 = repeat("x", 160) + "," + repeat("x", 10);
    const std::string blank159 = repeat("x", 159) + " " + repeat("x", 10);
    // After the first break at 170 the count restarts. The next blank is at 128 and passes; the
    // one after it is at 290 and breaks.
    const std::string two =
        repeat("x", 170) + " " + repeat("x", 128) + " " + repeat("x", 161) + " y";
    const Case cases[] = {
        {"no blank", x200, x200},
        {"blank at 170", blank170, repeat("x", 170) + "&nbsp;<br>" + repeat("x", 29)},
        {"comma at 160", comma160, repeat("x", 160) + ",<br>" + repeat("x", 10)},
        {"blank at 159", blank159, repeat("x", 159) + "&nbsp;" + repeat("x", 10)},
        // the counter starts again after a break
        {"two breaks", two,
         repeat("x", 170) + "&nbsp;<br>" + repeat("x", 128) + "&nbsp;" + repeat("x", 161) +
             "&nbsp;<br>y"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zo_help_htmlopen("doc.html", "");
        zo_help_comnt(c.text.c_str(), 0, 0, 0, 0);
        EXPECT_EQ(closeHtml(), "&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"3\" color=\"#000000\">" +
                                   c.html + "</font><br>\n");
    }
    // included files do not break
    zotest::writeFile(driver.platform().userFile("inc.txt"), blank170);
    // The same text that was broken as a comment, with its blank at 170, stays in one piece when
    // it comes from a file.
    zo_help_htmlopen("doc.html", "");
    zo_help_ifile("inc.txt", 0, 0, 0, 0);
    EXPECT_EQ(closeHtml(), "<tt><font size=\"3\" color=\"#000000\">&nbsp;&nbsp;&nbsp;&nbsp;" +
                               repeat("x", 170) + "&nbsp;" + repeat("x", 29) +
                               "</font></tt><br>\n");
}

TEST_F(HelpTest, LinesPicturesAndRawHtml)
{
    // The first argument is the picture for the line. While it is empty, a line is drawn as a row
    // of equal signs in the passed colour or, when that is absent, in this one.
    zo_help_sethlinecolor("", 0, 0x11, 0x22, 0x33);
    zo_help_htmlopen("doc.html", "");
    zo_help_hline(ABSENT);
    zo_help_hline(255, 1, 2, 3);
    // The name stands inside a quoted attribute, so its quotes must be escaped here, unlike those
    // in body text. Raw HTML goes out unchanged with a line ending added.
    zo_help_pictr("a&b \"c\".gif");
    zo_help_phtml("<p class=\"x\">&amp; kept</p>");
    // Once a picture is set it takes the place of the row of equal signs, and no colour is
    // written.
    zo_help_sethlinecolor("line.gif", ABSENT);
    zo_help_hline(ABSENT);
    // A line is 80 characters wide in HTML, compared with 254 in the text document.
    const std::string eq = repeat("=", 80);
    EXPECT_EQ(closeHtml(), "<font size=\"3\" color=\"#112233\">" + eq + "</font><br>\n" +
                               "<font size=\"3\" color=\"#010203\">" + eq + "</font><br>\n" +
                               "<center><img SRC=\"a&amp;b &quot;c&quot;.gif\" border=\"0\">"
                               "</center><br>\n"
                               "<p class=\"x\">&amp; kept</p>\n"
                               "<center><img SRC=\"line.gif\" border=\"0\"></center><br>\n");
}

TEST_F(HelpTest, IncludedFilesInHtml)
{
    // Has a character to escape in each line, a tab at the start of the second, and no ending on
    // the last.
    zotest::writeFile(driver.platform().userFile("inc.txt"), "a<b\r\n\tx;");
    zotest::writeFile(driver.platform().userFile("empty.txt"), "");
    zo_help_htmlopen("doc.html", "");
    zo_help_ifile("inc.txt", 255, 0, 0, 9);
    // A missing file and an empty one both add nothing, not even an empty line.
    zo_help_ifile("missing.txt", ABSENT);
    zo_help_ifile("empty.txt", ABSENT);
    // Included files use the print style. Making it absent while the document is open turns on
    // highlighting for the next include.
    zo_help_setprintcolor(ABSENT);
    zo_help_ifile("inc.txt", ABSENT);
    // In a highlighted file each blank is wrapped by itself. The second line has five of them:
    // four of indent and one from the tab.
    const std::string sp = "<font size=\"3\" color=\"#0000ff\">&nbsp;</font>";
    EXPECT_EQ(closeHtml(),
              "<tt><font size=\"3\" color=\"#000009\">&nbsp;&nbsp;&nbsp;&nbsp;a&lt;b</font></tt>"
              "<br>\n"
              "<tt><font size=\"3\" color=\"#000009\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;x&#59;</font>"
              "</tt><br>\n" +
                  repeat(sp, 4) + "a<font size=\"3\" color=\"#0000ff\">&lt;</font>b</tt><br>\n" +
                  repeat(sp, 5) + "x<font size=\"3\" color=\"#0000ff\">&#59;</font></tt><br>\n");
    EXPECT_EQ(ptr_thelp->html.line, 1) << "included lines are not counted";
}

TEST_F(HelpTest, BothDocumentsTakeEachElement)
{
    zo_help_textopen("doc.txt");
    zo_help_htmlopen("doc.html", "");
    // One set of flags tells which documents are open, so an element can go to both, to one or to
    // none.
    EXPECT_EQ(ptr_thelp->flags, ZO_HELP_TEXTOPEN | ZO_HELP_HTMLOPEN);
    zo_help_print("hello", 0, 0, 0, 0);
    EXPECT_EQ(ptr_thelp->text.line, 2);
    EXPECT_EQ(ptr_thelp->html.line, 2);
    // From here on elements reach just the text document. Its count goes on from 2 to 3 while the
    // HTML file is already finished.
    zo_help_htmlclose();
    zo_help_print("text only", 0, 0, 0, 0);
    EXPECT_EQ(ptr_thelp->text.line, 3);
    EXPECT_EQ(closeText(), "    hello\n    text only\n"
                           "==============\nDocument index\n==============\n");
    // The closing lines follow the paragraph directly, since no index was asked for.
    EXPECT_NE(user("doc.html").find(">hello</font><br>\n</tt>"), std::string::npos);
    EXPECT_EQ(user("doc.html").find("only"), std::string::npos);
    EXPECT_EQ(ptr_thelp->flags, 0);
}

TEST_F(HelpTest, NothingIsWrittenWithoutAnOpenDocument)
{
    zo_help_titl0("t", ABSENT);
    zo_help_print("p", ABSENT);
    zo_help_pictr("x.gif");
    zo_help_hline(ABSENT);
    zo_help_ifile("x.txt", ABSENT);
    zo_help_phtml("<p>");
    zo_help_textclose();
    zo_help_htmlclose();
    EXPECT_EQ(ptr_thelp->text.nbindex, 0);
    EXPECT_EQ(ptr_thelp->html.line, 0);
    // No entry was ever taken in the file table, so the file to include was not opened either.
    EXPECT_EQ(ptr_tfileglobal->nbfile, 0);
    EXPECT_FALSE(exists("x.txt"));
}

TEST_F(HelpTest, ADocumentThatCannotBeCreatedTakesNothing)
{
    // an empty name cannot be opened: the failure handle refuses every write
    zo_help_textopen("");
    zo_help_htmlopen("", "");
    // The failed open leaves -1 as the handle. The elements and the closes that follow must cope
    // with it, and the closes still have to clear the open marks.
    EXPECT_EQ(ptr_thelp->text.handle, -1);
    EXPECT_EQ(ptr_thelp->html.handle, -1);
    zo_help_titl1("t", ABSENT);
    zo_help_print("p", ABSENT);
    zo_help_textclose();
    zo_help_htmlclose();
    EXPECT_EQ(ptr_thelp->flags, 0);
}

TEST_F(HelpTest, OpeningAnnouncesTheDocumentAndShowsTheConsole)
{
    // the toolkit counts as installed while its logo is there; the hook then takes
    // the snapshot's place
    int logo = 0;
    ptr_twinbox->logo = (zo_tbitmap *)&logo;
    // The hook is found by its name, and the cast turns the function into the registry's general
    // function type.
    zo_plugin_callbackinsert("zo_winbox_showconsolcb", (zo_tfunction)&countshow);
    zo_help_textopen("a.txt");
    EXPECT_EQ(shown, 1);
    zo_help_htmlopen("b.html", "B");
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(saw("Creating text document:\"a.txt\"..."));
    EXPECT_TRUE(saw("Creating html document:\"b.html\"..."));
    zo_help_textclose();
    zo_help_htmlclose();
    EXPECT_EQ(shown, 2) << "closing shows nothing";
    // The pointer refers to a local variable of this test and must be gone before the variable is.
    ptr_twinbox->logo = nullptr;
}

// ---------------------------------------------------------------------------
// Contents file, reopening, replacement

TEST_F(HelpTest, TheContentsFileCollectsTheTitlesOfEveryDocument)
{
    putUser("toc.vub", "' contents\n");
    // The name stays set from one document to the next, so both add to the same file. The index
    // flag is off here: the contents file does not depend on it.
    zo_help_htmlsetcontent("toc.vub");
    zo_help_htmlopen("one.html", "First \"book\"");
    zo_help_titl0("Start", ABSENT);
    // The dots at the end belong to the title. They must survive in the contents file although
    // index entries are padded with dots.
    zo_help_titl3("Say \"hi\" ...", ABSENT);
    zo_help_htmlclose();
    zo_help_htmlopen("two.html", "Second");
    zo_help_titl1("A. B.", ABSENT);
    zo_help_htmlclose();
    // An empty name turns the collecting off, so the third document leaves the file as it was.
    zo_help_htmlsetcontent("");
    zo_help_htmlopen("three.html", "Third");
    zo_help_titl0("Not listed", ABSENT);
    zo_help_htmlclose();
    // Each entry gives the title, the document's title, the level and the anchor number, which
    // starts at 0 in each document. Quotes are doubled, as a script string needs them.
    EXPECT_EQ(user("toc.vub"),
              "' contents\n"
              "  zo_help_content \"Start\",\"First \"\"book\"\"\",0,0\n"
              "  zo_help_content \"Say \"\"hi\"\" ...\",\"First \"\"book\"\"\",3,1\n"
              "  zo_help_content \"A. B.\",\"Second\",1,0\n");
    // the title element of the page carries the quotes escaped
    EXPECT_NE(user("one.html").find("<title>First &quot;book&quot;</title>"), std::string::npos);

    // a contents file that does not exist is created
    zo_help_htmlsetcontent("new.vub");
    zo_help_htmlopen("four.html", "Doc");
    zo_help_titl0("Intro", ABSENT);
    zo_help_htmlclose();
    EXPECT_EQ(user("new.vub"), "  zo_help_content \"Intro\",\"Doc\",0,0\n");
}

TEST_F(HelpTest, ReopeningFinishesTheEarlierDocument)
{
    zo_help_setflagcreateindex();
    zo_help_htmlsetcontent("toc.vub");
    zo_help_textopen("a.txt");
    zo_help_htmlopen("a.html", "A");
    zo_help_titl1("First", ABSENT);
    // Seventy lines take the first documents to page 2. Without them the checks for page 1 after
    // the reopening would prove nothing.
    for (int32_t i = 0; i < 70; i++)
        zo_help_print("x", ABSENT);
    // The first documents are still open. Opening again has to do the whole work of a close for
    // them, index and contents entries included, before the counts start afresh.
    zo_help_textopen("b.txt");
    zo_help_htmlopen("b.html", "B");
    EXPECT_EQ(ptr_thelp->text.page, 1);
    EXPECT_EQ(ptr_thelp->text.line, 1);
    EXPECT_EQ(ptr_thelp->text.nbindex, 0);
    EXPECT_EQ(ptr_thelp->html.nbindex, 0);
    EXPECT_EQ(openHandles(), 2) << "the earlier handles were closed";
    zo_help_titl1("Second", ABSENT);
    zo_help_textclose();
    zo_help_htmlclose();

    const std::string a = user("a.txt");
    EXPECT_NE(a.find("Document index\n==============\n    First ."), std::string::npos) << a;
    // Four blanks, six letters, the blank and dot, and 55 dots make the usual 67. The first
    // document's title is not in this index.
    EXPECT_EQ(user("b.txt"), "======\nSecond\n======\n==============\nDocument index\n"
                             "==============\n    Second ." +
                                 repeat(".", 55) + ". 1\n");
    EXPECT_NE(user("a.html").find("<a href=\"#0\">"), std::string::npos);
    EXPECT_EQ(user("a.html").find("Second"), std::string::npos);
    // Both titles have anchor number 0 and each carries the title of its own document, so the
    // first document's entries were written before its data was replaced.
    EXPECT_EQ(user("toc.vub"), "  zo_help_content \"First\",\"A\",1,0\n"
                               "  zo_help_content \"Second\",\"B\",1,0\n");
}

TEST_F(HelpTest, ARewriteReplacesTheOldFileOnlyAtTheClose)
{
    // Files of the same names exist beforehand, so the test can see at what moment they are
    // replaced.
    putUser("doc.txt", "the previous document\n");
    putUser("doc.html", "<html>old</html>\n");
    zo_help_textopen("doc.txt");
    zo_help_htmlopen("doc.html", "");
    zo_help_print("new", 0, 0, 0, 0);
    EXPECT_EQ(user("doc.txt"), "the previous document\n") << "still there while writing";
    EXPECT_EQ(user("doc.html"), "<html>old</html>\n");
    // After the close nothing of the old text is left, although the old file was there throughout
    // the writing.
    EXPECT_EQ(closeText(), "    new\n==============\nDocument index\n==============\n");
    EXPECT_EQ(closeHtml(),
              "&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"3\" color=\"#000000\">new</font><br>\n");
}

// ---------------------------------------------------------------------------
// Script bindings

TEST_F(HelpTest, TheBindingsAreRegisteredInTheirOrder)
{
    // The order counts: the loop below compares each name with the registry entry at the same
    // index.
    const char *names[] = {"setflagcreateindex",
                           "resetflagcreateindex",
                           "setbackgroundcolor",
                           "setprintcolor",
                           "setprinthtmltag",
                           "settitl0color",
                           "settitl0htmltag",
                           "settitl1color",
                           "settitl1htmltag",
                           "settitl2color",
                           "settitl2htmltag",
                           "settitl3color",
                           "settitl3htmltag",
                           "setindexcolor",
                           "setindexhtmltag",
                           "setcomntcolor",
                           "setcomnthtmltag",
                           "setcodescolor",
                           "setcodeshtmltag",
                           "setwarngcolor",
                           "setwarnghtmltag",
                           "sethlinecolor",
                           "textopen",
                           "textclose",
                           "htmlsetcontent",
                           "htmlopen",
                           "htmlclose",
                           "titl0",
                           "titl1",
                           "titl2",
                           "titl3",
                           "pictr",
                           "print",
                           "comnt",
                           "codes",
                           "warng",
                           "hline",
                           "ifile",
                           "phtml"};
    EXPECT_EQ(zotest::namesRegisteredBy(&zo_help_ginstall), 39);
    // The registry is emptied so that the next installation starts at index 0.
    zo_plugin_callbackfree();
    zo_help_ginstall(nullptr);
    // The loop asks for entries by index, so the test ends here if the count is wrong.
    ASSERT_EQ(zo_plugin_callbackgetnbfunction(), 39);
    for (int32_t i = 0; i < 39; i++) {
        char name[512] = {0};
        zo_tfunction function = nullptr;
        zo_plugin_callbackgetindexedfunction(i, name, &function);
        EXPECT_EQ(std::string(name), std::string("zo_help_") + names[i]);
        EXPECT_NE(function, nullptr);
    }

    // the tools' installer binds them too
    zo_plugin_callbackfree();
    // The registry was emptied again just before, so the name found below can come only from this
    // call.
    zo_vubtools_registerplugincallback();
    EXPECT_NE(zo_plugin_callbackgetnamedfunction("zo_help_phtml"), nullptr);
}

TEST_F(HelpTest, SettersReadTheirArguments)
{
    using zotest::callInt;
    zo_help_ginstall(nullptr);
    // Pairs the word used in the setters' names with the style those setters must change, so one
    // loop can check both setters of each style.
    struct Case {
        const char *name;
        zo_thelpstyle *style;
    };
    const Case styles[] = {
        {"print", &ptr_thelp->print}, {"titl0", &ptr_thelp->titl0}, {"titl1", &ptr_thelp->titl1},
        {"titl2", &ptr_thelp->titl2}, {"titl3", &ptr_thelp->titl3}, {"index", &ptr_thelp->index},
        {"comnt", &ptr_thelp->comnt}, {"codes", &ptr_thelp->codes}, {"warng", &ptr_thelp->warng},
    };
    int32_t k = 0;
    for (const Case &c : styles) {
        SCOPED_TRACE(c.name);
        k++;
        std::string color = std::string("zo_help_set") + c.name + "color";
        std::string tag = std::string("zo_help_set") + c.name + "htmltag";
        // k differs for each style and the four components differ from one another, so a setter
        // that changes the wrong style or swaps components is caught. For titl0 the values are 2,
        // 3, 4 and -2.
        EXPECT_EQ(callInt(color.c_str(), {k, k + 1, k + 2, -k}), 0);
        EXPECT_EQ(callInt(tag.c_str(), {c.name, "end"}), 0);
        EXPECT_EQ(c.style->color.a, k);
        EXPECT_EQ(c.style->color.r, k + 1);
        EXPECT_EQ(c.style->color.g, k + 2);
        // The negative value is stored as it was given. Components are cut to size when a colour
        // is written, not when it is set.
        EXPECT_EQ(c.style->color.b, -k);
        EXPECT_STREQ(c.style->open, c.name);
        EXPECT_STREQ(c.style->close, "end");
    }
    EXPECT_EQ(callInt("zo_help_setbackgroundcolor", {1, 2, 3, 4}), 0);
    EXPECT_EQ(ptr_thelp->background.b, 4);
    // The only colour setter with a text in front: the picture comes first and moves the four
    // components one argument on.
    EXPECT_EQ(callInt("zo_help_sethlinecolor", {"bar.gif", 5, 6, 7, 8}), 0);
    EXPECT_STREQ(ptr_thelp->hlinepicture, "bar.gif");
    EXPECT_EQ(ptr_thelp->hline.a, 5);
    EXPECT_EQ(ptr_thelp->hline.b, 8);
    EXPECT_EQ(callInt("zo_help_htmlsetcontent", {"c.vub"}), 0);
    EXPECT_STREQ(ptr_thelp->htmlcontent, "c.vub");
    EXPECT_EQ(callInt("zo_help_setflagcreateindex"), 0);
    EXPECT_EQ(ptr_thelp->flags, ZO_HELP_CREATEINDEX);
    EXPECT_EQ(callInt("zo_help_resetflagcreateindex"), 0);
    EXPECT_EQ(ptr_thelp->flags, 0);

    // texts longer than a string are cut at 511 characters
    const std::string longtext = repeat("n", 600);
    EXPECT_EQ(callInt("zo_help_htmlsetcontent", {longtext.c_str()}), 0);
    EXPECT_EQ(std::strlen(ptr_thelp->htmlcontent), 511u);
}

} // namespace
} // namespace vubtest
