// Build tools: include expansion, the compile-link-pack pipeline whose result loads
// and runs, and the byte-array converters' exact text.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/tests/tools_fixture.h"
#include "engine/script/zo_vubtools_build.h"

using namespace vubctest;

namespace
{

using VubTools = ToolsTest;

TEST_F(VubTools, IncludesExpandInPlace)
{
    // The input mixes line endings and leaves the last line open. The gathered text ends every
    // line with a single \n, and the include line itself stays in front of the text it brought in.
    put("a.vub", "l1\r\nl2\ninclude \"b.vub\"\nl4");
    put("b.vub", "b1\nb2\n");
    int32_t n = 0;
    char *text = nullptr;
    zo_vubtools_readvub("a.vub", &n, &text);
    ASSERT_NE(text, nullptr);
    // The string is built from the reported length, so a wrong n fails the comparison as well as
    // wrong text does.
    EXPECT_EQ(std::string(text, (size_t)n), "l1\nl2\ninclude \"b.vub\"\nb1\nb2\nl4\n");
    // The caller owns the gathered text and has to release it with zo_mem_deallocdebug.
    zo_mem_deallocdebug(text, __FILE__, __LINE__);
    EXPECT_TRUE(saw("Including:\"b.vub\"..."));

    // a file that includes itself stops at the nesting cap instead of recursing forever
    put("self.vub", "include \"self.vub\"\n");
    zo_vubtools_readvub("self.vub", &n, &text);
    ASSERT_NE(text, nullptr);
    zo_mem_deallocdebug(text, __FILE__, __LINE__);
    EXPECT_TRUE(saw("Warning, include nested too deep!"));
}

TEST_F(VubTools, AnEmptyFirstLineIsKept)
{
    put("empty.vub", "\nnop\n");
    int32_t n = 0;
    char *text = nullptr;
    zo_vubtools_readvub("empty.vub", &n, &text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, (size_t)n), "\nnop\n");
    zo_mem_deallocdebug(text, __FILE__, __LINE__);
}

// A small file that includes itself twice would expand to 2^32 copies before the
// nesting cap stops it; the gather's budget ends it with one error naming the file.
TEST_F(VubTools, AnIncludeBombStopsAtTheGatherBudget)
{
    // The two include lines come before the padding, so each copy descends into the next one
    // before any of its nop lines is gathered.
    std::string bomb = "rem includes itself twice\n"
                       "include \"bomb.vub\"\n"
                       "include \"bomb.vub\"\n";
    // The three lines make 64 bytes; 42 nop lines bring the file to 232 bytes and 45 lines.
    while (bomb.size() < 230)
        bomb += "nop\n";
    put("bomb.vub", bomb);
    zo_vubtools_setflag(0);
    auto start = std::chrono::steady_clock::now();
    int32_t n = 0;
    char *text = nullptr;
    zo_vubtools_readvub("bomb.vub", &n, &text);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(text, nullptr) << "a cut gather answers nothing";
    EXPECT_EQ(n, 0);
    // Reached with a text only when the expectation above has failed; the block is then released
    // so that the failure does not bring a leak with it.
    if (text)
        zo_mem_deallocdebug(text, __FILE__, __LINE__);
    // A wide limit: it only has to tell a gather cut by the budget from one that runs through the
    // whole expansion.
    EXPECT_LT(seconds, 5.0);
    const std::string error = "Error, include budget exceeded (1000000 lines or 64 MiB) when "
                              "gathering \"bomb.vub\"";
    int32_t reports = 0;
    for (const std::string &l : console())
        reports += l == error;
    EXPECT_EQ(reports, 1) << "one error for the whole gather";
    EXPECT_EQ(zo_vubtools_getnberrorfound(), 1);
    // the console shows the first thousand include lines, counts the others, and ends
    // on the reason
    ASSERT_FALSE(console().empty());
    // The summary of hidden lines has to be printed before the error, because the reason must be
    // the last thing on the console.
    EXPECT_EQ(console().back(), error);
    EXPECT_LE(console().size(), 1010u);
    int32_t shown = 0, notshown = 0;
    long long more = 0;
    for (const std::string &l : console()) {
        // Include lines and nesting warnings share the one allowance of a thousand, so they are
        // counted together.
        shown += l == "Including:\"bomb.vub\"..." || l == "Warning, include nested too deep!";
        notshown += std::sscanf(l.c_str(), "... %lld more include lines not shown", &more) == 1;
    }
    EXPECT_EQ(shown, 1000);
    EXPECT_EQ(notshown, 1);
    EXPECT_GT(more, 10000);
    // The cut leaves many nested includes at once; the depth must still come back to 0, or the
    // next gather would start partway to the nesting cap.
    EXPECT_EQ(ptr_tvubtools->includedepth, 0);

    // the tools work on afterwards: a plain source still gathers and compiles
    put("fine.vub", "label main\nend 7\n");
    // Adding the same file to the source gives up in the same way and leaves nothing behind, so
    // the compile below sees fine.vub alone.
    zo_vubtools_includevub("bomb.vub");
    EXPECT_EQ(ptr_tvubtools->sourcesize, 0);
    zo_vubtools_includevub("fine.vub");
    zo_vubtools_compilevub("fine.vux");
    // The error count runs on across calls: one from zo_vubtools_readvub above and one from this
    // second gather. The compile of fine.vub adds none.
    EXPECT_EQ(zo_vubtools_getnberrorfound(), 2);
    EXPECT_GT(zotest::readFile(path("fine.vux")).size(), 0u);
}

// Files only the include reader holds, and the names it was asked for.
std::map<std::string, std::string> readerfiles;
std::vector<std::string> readerasked;
// Stands in as the include reader. An unknown name gives null and leaves *size untouched; a known
// one gives a fresh block of exactly *size bytes, with no terminator, which this function hands
// over and does not release.
void *readinclude(const char *name, int32_t *size)
{
    readerasked.push_back(name);
    auto it = readerfiles.find(name);
    if (it == readerfiles.end())
        return nullptr;
    *size = (int32_t)it->second.size();
    void *bytes = zo_mem_allocdebug(*size, __FILE__, __LINE__);
    std::memcpy(bytes, it->second.data(), it->second.size());
    return bytes;
}

TEST_F(VubTools, AnIncludeTheFoldersLackComesFromTheIncludeReader)
{
    // lib.vub pulls in deep.vub, so an include inside a reader's file has to go through the reader
    // too. shadow.vub exists in both places with different values, which shows whose copy was
    // used.
    readerfiles = {{"lib.vub", "define seven,7\ninclude \"deep.vub\"\n"},
                   {"deep.vub", "define six,6\n"},
                   {"shadow.vub", "define from,2\n"}};
    readerasked.clear();
    put("shadow.vub", "define from,1\n");
    put("prog.vub", "include \"lib.vub\"\ninclude \"shadow.vub\"\ninclude \"nowhere.vub\"\n"
                    "include \"lib.vub\"\nlabel main\n");
    int32_t memoryfiles = ptr_tfileglobal->nbfilememory;
    zo_vubtools_setincludereader(&readinclude);
    int32_t n = 0;
    char *text = nullptr;
    zo_vubtools_readvub("prog.vub", &n, &text);
    ASSERT_NE(text, nullptr);
    const std::string lib = "include \"lib.vub\"\ndefine seven,7\ninclude \"deep.vub\"\n"
                            "define six,6\n";
    // lib.vub is named twice and expanded twice, since a repeated include is not skipped. For
    // nowhere.vub only the include line remains, with no text after it.
    EXPECT_EQ(std::string(text, (size_t)n),
              lib + "include \"shadow.vub\"\ndefine from,1\ninclude \"nowhere.vub\"\n" + lib +
                  "label main\n");
    zo_mem_deallocdebug(text, __FILE__, __LINE__);
    // the user folder's file wins; the reader is asked only for what the folders lack
    EXPECT_EQ(std::count(readerasked.begin(), readerasked.end(), "shadow.vub"), 0);
    EXPECT_GE(std::count(readerasked.begin(), readerasked.end(), "nowhere.vub"), 1);
    EXPECT_TRUE(saw("Warning, include file not found!"));
    EXPECT_EQ(ptr_tfileglobal->nbfilememory, memoryfiles) << "a reader's file stayed in memory";

    // without the reader those includes are not found
    zo_vubtools_setincludereader(nullptr);
    zo_vubtools_readvub("prog.vub", &n, &text);
    ASSERT_NE(text, nullptr);
    // The include line for lib.vub may remain in the text, so the search is for a line that only
    // the file's content could have brought.
    EXPECT_EQ(std::string(text, (size_t)n).find("define seven"), std::string::npos);
    zo_mem_deallocdebug(text, __FILE__, __LINE__);
}

TEST_F(VubTools, APrecompiledHeaderLoadsThroughTheIncludeReader)
{
    put("defs.vub", "define seven,7\n");
    zo_vubtools_setflag(1);
    zo_vubtools_includevub("defs.vub");
    zo_vubtools_precompilegph("defs.gph");
    ASSERT_EQ(zo_vubtools_getnberrorfound(), 0) << consoletext();
    zotest::bytes header = zotest::readFile(path("defs.gph"));
    ASSERT_GT(header.size(), 0u);
    // The header is deleted from the folder once its bytes are read, so the later include can be
    // served only by the reader.
    std::remove(path("defs.gph").c_str());
    // Built from a byte range rather than a C string, so zero bytes in the header are kept.
    readerfiles = {{"defs.gph", std::string(header.begin(), header.end())}};
    zo_vubtools_setincludereader(&readinclude);
    put("prog.vub",
        "include \"defs.gph\"\ngoto const::main\nlabel main\n$d20 = seven * 6\nend 0\n");
    zo_vubtools_setflag(1);
    zo_vubtools_includevub("prog.vub");
    zo_vubtools_compilevub("prog.vux");
    ASSERT_EQ(zo_vubtools_getnberrorfound(), 0) << consoletext();
    zo_tvub *c = zo_vubtools_loadvub("prog.vux");
    ASSERT_NE(c, nullptr) << consoletext();
    EXPECT_TRUE(runMain(c));
    // Register $dN sits at entry 3 * N of the variables, so $d20 is entry 60. The value 7 * 6 = 42
    // proves that seven came out of the precompiled header, as prog.vub does not define it.
    EXPECT_EQ((int32_t)ptr_tvubcontainer->variables[3 * 20].value, 42);
}

TEST_F(VubTools, PipelineBuildsAModuleThatLoadsAndRuns)
{
    put("defs.vub", "define seven,7\ninclude \"more.vub\"\n");
    put("more.vub", "define six,6\n");
    put("prog.vub", "goto const::main\nlabel main\n$d20 = seven * six\nend 0\n");
    zo_vubtools_setflag(0);
    // The two calls add to one source: the names defined by defs.vub, and by more.vub inside it,
    // are known when prog.vub is compiled after them.
    zo_vubtools_includevub("defs.vub");
    zo_vubtools_includevub("prog.vub");
    zo_vubtools_compilevub("prog.vux");
    ASSERT_EQ(zo_vubtools_getnberrorfound(), 0) << consoletext();
    zo_vubtools_linkvux("all.vux", "prog.vux");
    // Linking a single module changes nothing, so the output must equal its input byte for byte.
    EXPECT_EQ(get("all.vux"), get("prog.vux"));
    ASSERT_EQ(zo_vubtools_packvuz("all.vuz", "all.vux"), 0);
    EXPECT_EQ(zo_vubtools_packvuz("x.vuz", "missing.vux"), -1);

    zo_tvub *c = zo_vubtools_loadvub("all.vuz");
    ASSERT_NE(c, nullptr) << consoletext();
    // Execution starts from an address, so the label is looked up first; a negative answer would
    // not be a place to start.
    int32_t main = zo_vub_getlabeladress(c, "main");
    ASSERT_GE(main, 0);
    ASSERT_EQ(zo_vub_execute(c, main, 0, 0.0f, nullptr), 0);
    EXPECT_EQ((int32_t)ptr_tvubcontainer->variables[3 * 20].value, 42);

    // The first compile used up the gathered source, so a second one without a new include finds
    // nothing.
    zo_vubtools_compilevub("again.vux");
    EXPECT_TRUE(saw("Warning: Nothing to compile."));
    EXPECT_EQ(zo_vubtools_getnberrorfound(), 1);
}

TEST_F(VubTools, ConvertersWriteTheExactText)
{
    std::string bytes;
    // 65 bytes are one more than a full row of 64 in the C output, so the row break is covered.
    // The last value, 64 * 4 = 256, wraps to 0, which the mask in the expected text follows.
    for (int i = 0; i < 65; i++)
        bytes += (char)(i * 4);
    put("blob.bin", bytes);
    zo_vubtools_convertbintoc("blob.bin", "blob.c", "blob");
    std::string expected = "zo_uint8 blob[]=\n{\n  ";
    char hex[8];
    for (int i = 0; i < 65; i++) {
        std::snprintf(hex, sizeof hex, "0x%02x", (i * 4) & 255);
        expected += hex;
        // The comma stays at the end of a full row, and the very last byte has none.
        expected += i == 63 ? ",\n  " : i == 64 ? "\n" : ",";
    }
    expected += "};\n";
    EXPECT_EQ(get("blob.c"), expected);

    // The script form holds 32 bytes a row, so 33 bytes spill one into a second row. Each row is a
    // datababyte statement of its own, and no comma joins byte 31 to byte 32.
    put("b33.bin", bytes.substr(0, 33));
    zo_vubtools_convertbintovub("b33.bin", "b33.vub", "lbl");
    std::string vub = "labeldatabyte lbl\ndatabyte ";
    for (int i = 0; i < 33; i++) {
        std::snprintf(hex, sizeof hex, "0x%02x", (i * 4) & 255);
        vub += (i == 0 || i == 32) ? "" : ",";
        vub += hex;
        if (i == 31)
            vub += "\ndatabyte ";
    }
    vub += "\n";
    EXPECT_EQ(get("b33.vub"), vub);

    // none.bin was not written, and a missing input still produces a complete, empty array.
    zo_vubtools_convertbintoc("none.bin", "none.c", "none");
    EXPECT_EQ(get("none.c"), "zo_uint8 none[]=\n{\n};\n");
}

} // namespace
