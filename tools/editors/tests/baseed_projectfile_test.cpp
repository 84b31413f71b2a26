// The project file with the dialogs answered by hooks: a written project read back whole,
// older and damaged files, Load project with its level list, Save without a file, the
// read-only questions, and closing and freeing with the 3D view installed.
#include "tools/editors/tests/baseed_dialogs.h"

#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "tests/support/zo_testenginefile.h"
#include "tools/desktop/zo_grapheditor.h"

namespace
{

using namespace baseedtest;

// Four bytes, lowest first, as the hand-built files need whatever the host's byte order. The cast
// to unsigned keeps the shift well defined for negative values: -4 gives FC FF FF FF.
std::string le32(int32_t v)
{
    std::string s(4, '\0');
    for (int32_t i = 0; i < 4; i++)
        s[i] = (char)((uint32_t)v >> (8 * i));
    return s;
}

// Builds a chunk as tag, size, payload. The size counts the 8 bytes of tag and size too, so a
// payload of 4 bytes is written with size 12. Nested chunks are simply passed as payload. The tag
// needs at least four characters.
std::string chunk(const char *tag, const std::string &payload)
{
    return std::string(tag, 4) + le32((int32_t)payload.size() + 8) + payload;
}

// A name as a fixed block of 512 bytes, padded with zeros. The text has to be shorter than 512
// characters, since its length is not checked and the zero after it ends the name.
std::string raw512(const char *text)
{
    std::string s(512, '\0');
    std::memcpy(&s[0], text, std::strlen(text));
    return s;
}

// The ETXT chunk of a one-line document named name.
std::string etxt(const char *name, const char *line)
{
    // The engine's own writer makes the chunk, so the hand-built projects carry a valid document
    // without its layout being repeated here.
    zo_ttexteditor *t = zo_winbox_texteditornew();
    zo_winbox_texteditorsetname(t, name);
    zo_winbox_texteditorinsertline(t, line, 0, 0, -1);
    // The function runs more than once in a test; removing the earlier file makes sure the bytes
    // read back are this document's alone.
    zo_file_kill("etxt.tmp");
    int32_t h = -1;
    zo_file_open("etxt.tmp", &h, 0);
    zo_winbox_texteditorsavechunck(t, h);
    zo_file_close(h);
    zo_winbox_texteditorfree(t);
    return zotest::engineFileBytes("etxt.tmp");
}

// The newest console line is the one at the last index. Its colour goes out through the pointer,
// so a test can check message and colour together.
std::string lastconsole(int32_t *color)
{
    char line[71] = "";
    zo_winbox_getconsolline(ZO_WINBOX_CONSOLNBLINE - 1, line, color);
    return line;
}

// Gives an empty string when the document has no such line, because building a std::string from
// null is undefined.
std::string textline(zo_ttexteditor *t, int32_t index)
{
    char *line = nullptr;
    zo_winbox_texteditorgetline(t, &line, nullptr, nullptr, index);
    return line ? line : "";
}

// Hooked in place of the driver's file removal: the file stays where it is.
int32_t keepfile()
{
    return 0;
}

// Hooked in place of the driver's write: no byte reaches the file and 0 is returned.
int32_t refusewrite()
{
    return 0;
}

// A base with one model and one actor, enough for a saved level to be recognised by its actor
// count. The caller frees it, unless it is stored in the editor and closed with the project.
zo_tbase *basewith(const char *actor)
{
    zo_tbase *b = zo_baseed_newbase(nullptr);
    zo_base_insertmodel(b, "tree");
    zo_base_insertactor(b, actor, 0, 10.0f, 0.0f, 0.0f, 0, 0, 0);
    return b;
}

// Adds the pack level to what the base fixture restores, because the tests change this global
// setting, and drops the project so that scripts, fields and graphs do not reach the next test.
class BaseEditorProjectFileTest : public BaseEditorCommandTest
{
protected:
    int32_t pack = 0;
    void SetUp() override
    {
        BaseEditorCommandTest::SetUp();
        pack = zo_sys_getpack();
    }
    void TearDown() override
    {
        zo_baseed_freeproject();
        ptr_tbaseed->projectfile[0] = 0;
        zo_sys_setpack(pack);
        BaseEditorCommandTest::TearDown();
    }

    // Two scripts, an editor field, a graph, a project field and a header image.
    static void fillproject()
    {
        zo_tbaseed *e = ptr_tbaseed;
        e->projectfield = zo_field_new();
        // The gap at level1 is deliberate: the level list stops at the first missing key, so
        // level2 must not be offered.
        zo_field_insertkey(e->projectfield, "level0", "l0.bse", "");
        zo_field_insertkey(e->projectfield, "level2", "l2.bse", "");
        const char *names[2] = {"Alpha", "Beta"};
        for (int32_t i = 0; i < 2; i++) {
            zo_baseed_insertbasic();
            zo_ttexteditor *t = zo_baseed_getindexedbasic(i);
            zo_winbox_texteditorsetname(t, names[i]);
            zo_winbox_texteditorinsertline(t, i == 0 ? "print 1" : "print 2", 0, 0, -1);
            zo_baseed_basicsetlevel(i, i == 0 ? "level01" : "");
            zo_baseed_basicsetvuxname(i, names[i]);
            zo_baseed_basicsetlocation(i, i == 0 ? "basic/alpha.vub" : "basic/beta.vub");
            zo_baseed_basicsetpos(i, 4 + i, 9 + i);
            zo_baseed_basicsetflagcompile(i);
            // Comes from the engine's allocator because the script is given the pointer itself,
            // and nothing here frees it. The five bytes have no terminator, so they are read back
            // by length.
            void *object = zo_mem_allocdebug(5, "test", __LINE__);
            std::memcpy(object, i == 0 ? "ABCDE" : "VWXYZ", 5);
            zo_baseed_basicsetobject(i, 5, object);
        }
        // Set on the second script alone, so the read-back can check the flag both on and off.
        zo_baseed_basicsetflagprecompiledheader(1, 1);
        zo_baseed_insertfield();
        zo_baseed_insertgrapheditor();
        zo_grapheditor_setname(zo_baseed_getindexedgrapheditor(0), "Flow");
        e->headersize = 3000;
        e->header = zo_mem_allocdebug(e->headersize, "test", __LINE__);
        // The value changes every 7 bytes and wraps to 0 at byte 1792 (256 * 7), so 3000 bytes
        // cover the full range once and part of it again; shifted or lost bytes would not match.
        for (int32_t i = 0; i < e->headersize; i++)
            ((uint8_t *)e->header)[i] = (uint8_t)(i / 7);
    }
};

TEST_F(BaseEditorProjectFileTest, AWrittenProjectReadsBackWhole)
{
    // Runs once at pack level 0 and once at 3; the project read back must be the same either way.
    for (int32_t level : {0, 3}) {
        SCOPED_TRACE(level);
        fillproject();
        zo_sys_setpack(level);
        zo_baseed_saveproject("p.prj");
        EXPECT_EQ(zo_sys_getpack(), level) << "the pack level is put back";
        zo_baseed_freeproject();
        // Nothing may be left in memory, or the checks below could pass without the file having
        // been read.
        ASSERT_EQ(zo_baseed_getnbbasic(), 0);

        EXPECT_EQ(zo_baseed_loadproject(nullptr, "p.prj"), nullptr);
        zo_tbaseed *e = ptr_tbaseed;
        ASSERT_NE(e->projectfield, nullptr);
        EXPECT_STREQ(zo_field_getnamedkeyvalue(e->projectfield, "level2"), "l2.bse");
        ASSERT_EQ(zo_baseed_getnbbasic(), 2);
        EXPECT_STREQ(zo_winbox_texteditorgetname(zo_baseed_getindexedbasic(1)), "Beta");
        EXPECT_EQ(textline(zo_baseed_getindexedbasic(0), 0), "print 1");
        EXPECT_STREQ(zo_baseed_basicgetlevel(0), "level01");
        EXPECT_STREQ(zo_baseed_basicgetvuxname(1), "Beta");
        EXPECT_STREQ(zo_baseed_basicgetlocation(1), "basic/beta.vub");
        EXPECT_EQ(zo_baseed_basicgetflagcompile(0), 1);
        EXPECT_EQ(zo_baseed_basicgetflagprecompiledheader(1), 1);
        EXPECT_EQ(zo_baseed_basicgetflagprecompiledheader(0), 0);
        int32_t column = 0, line = 0;
        zo_baseed_basicgetpos(1, &column, &line);
        EXPECT_EQ(column, 5);
        EXPECT_EQ(line, 10);
        int32_t size = 0;
        void *object = nullptr;
        zo_baseed_basicgetobject(1, &size, &object);
        ASSERT_EQ(size, 5);
        EXPECT_EQ(std::string((const char *)object, 5), "VWXYZ");
        EXPECT_EQ(zo_baseed_getnbfield(), 1);
        ASSERT_EQ(zo_baseed_getnbgrapheditor(), 1);
        EXPECT_STREQ(zo_grapheditor_getname(zo_baseed_getindexedgrapheditor(0)), "Flow");
        ASSERT_EQ(e->headersize, 3000);
        // Counts the differing bytes and checks once, so a damaged header gives one failure and
        // not up to 3000.
        int32_t wrong = 0;
        for (int32_t i = 0; i < 3000; i++)
            wrong += ((uint8_t *)e->header)[i] != (uint8_t)(i / 7);
        EXPECT_EQ(wrong, 0);
        // fillproject addresses its scripts from index 0, so the next round needs an empty list.
        zo_baseed_freeproject();
    }
}

TEST_F(BaseEditorProjectFileTest, OlderDamagedAndForeignFiles)
{
    // One complete script record with raw 512-byte names, flags 5, position 3 and 7, a document
    // and a 3-byte object. The first cases wrap it in different outer chunks and expect the same
    // script from each.
    const std::string script = chunk("LEVL", raw512("lvl1")) + chunk("VUXN", raw512("mod")) +
                               chunk("LOCA", raw512("src/a.vub")) + chunk("FLAG", le32(5)) +
                               chunk("POSI", le32(3) + le32(7)) + etxt("Old", "x = 1") +
                               chunk("VUXB", le32(3) + "abc");
    struct Case {
        const char *name;
        std::string bytes;
        int32_t scripts;   // scripts read
        const char *level; // the first script's level
        int32_t header;    // header size read
        bool named;        // a damaged file is named on the console
    };
    // Counts and sizes are checked against the bytes present: 0x7fffffff scripts, a header of 1 <<
    // 30 bytes with two there, or an object of 900 bytes with two there leave nothing loaded and
    // name the file on the console. A count of -4 is read as no scripts and reported as nothing.
    const Case cases[] = {
        {"no VERS: raw names", chunk("PRJT", chunk("BASI", le32(1) + script)), 1, "lvl1", 0, false},
        {"SCPT in place of BASI", chunk("PRJT", chunk("SCPT", le32(1) + script)), 1, "lvl1", 0,
         false},
        {"N = 0 header", chunk("PRJT", chunk("VERS", le32(0x1900)) + chunk("PCHD", le32(0))), 0, "",
         0, false},
        {"raw header", chunk("PRJT", chunk("PCHD", le32(4) + "wxyz")), 0, "", 4, false},
        {"script count beyond the chunk", chunk("PRJT", chunk("BASI", le32(0x7fffffff) + script)),
         0, "", 0, true},
        {"negative count is none", chunk("PRJT", chunk("BASI", le32(-4))), 0, "", 0, false},
        {"header size beyond its bytes", chunk("PRJT", chunk("PCHD", le32(1 << 30) + "ab")), 0, "",
         0, true},
        {"object size beyond its chunk",
         chunk("PRJT", chunk("VERS", le32(0x1700)) +
                           chunk("BASI", le32(1) + chunk("LEVL", raw512("x")) + etxt("T", "") +
                                             chunk("VUXB", le32(900) + "ab"))),
         0, "", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zotest::engineWriteFile("case.prj", c.bytes);
        // Puts a neutral line last on the console, so that a message from the case before cannot
        // be taken for this one's.
        zo_winbox_printconsol("-");
        zo_baseed_loadproject(nullptr, "case.prj");
        EXPECT_EQ(zo_baseed_getnbbasic(), c.scripts);
        if (c.scripts > 0) {
            EXPECT_STREQ(zo_baseed_basicgetlevel(0), c.level);
            EXPECT_STREQ(zo_baseed_basicgetvuxname(0), "mod");
            EXPECT_STREQ(zo_baseed_basicgetlocation(0), "src/a.vub");
            EXPECT_EQ(ptr_tbaseed->basic[0].flags, 5);
            EXPECT_EQ(textline(zo_baseed_getindexedbasic(0), 0), "x = 1");
            int32_t size = 0;
            // The object pointer may be null when just the size is wanted.
            zo_baseed_basicgetobject(0, &size, nullptr);
            EXPECT_EQ(size, 3);
        }
        EXPECT_EQ(ptr_tbaseed->headersize, c.header);
        // Pointer and size go together: a header of size 0 must be null.
        EXPECT_EQ(ptr_tbaseed->header != nullptr, c.header > 0);
        int32_t color = 0;
        const std::string last = lastconsole(&color);
        EXPECT_EQ(last.find("case.prj") != std::string::npos, c.named) << last;
        zo_baseed_freeproject();
    }

    // no PRJT: the open project is closed first, then the dark red line
    ptr_tbaseed->projectfield = zo_field_new();
    // Declines to save the open project. Closing goes ahead all the same, so the project is gone
    // even though the new file turns out to be unusable.
    g.requests = {-1};
    // A well-formed chunk with another tag, so the failure comes from the missing PRJT and not
    // from damage.
    zotest::engineWriteFile("other.bin", chunk("WBUI", le32(1)));
    zo_baseed_loadproject(nullptr, "other.bin");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Do you want to save your project and level?"}));
    EXPECT_EQ(ptr_tbaseed->projectfield, nullptr);
    int32_t color = 0;
    EXPECT_EQ(lastconsole(&color), "zo_baseed_loadproject() error: [PRJT] not found!");
    EXPECT_EQ(color, 0x8000);

    // a missing or empty file changes nothing, and asks nothing
    ptr_tbaseed->projectfield = zo_field_new();
    zotest::engineWriteFile("empty.prj", "");
    zo_tbase *b = basewith("kept");
    // The base passed in comes back untouched and still belongs to the caller, who frees it below.
    EXPECT_EQ(zo_baseed_loadproject(b, "empty.prj"), b);
    EXPECT_EQ(zo_baseed_loadproject(b, "missing.prj"), b);
    EXPECT_NE(ptr_tbaseed->projectfield, nullptr);
    // g was not reset, so the one question counted is the earlier one; neither load added another.
    EXPECT_EQ(g.asked.size(), 1u);
    zo_base_free(b);
}

TEST_F(BaseEditorProjectFileTest, LoadProjectOffersTheLevelsUpToTheFirstMissing)
{
    fillproject();
    zo_baseed_saveproject("p.prj");
    zo_tbase *level = basewith("hero");
    // Of the levels named in the project field, l0.bse is the one written to disk.
    ASSERT_EQ(zo_base_save(level, "l0.bse"), 0);
    zo_base_free(level);
    zo_baseed_freeproject();

    g.files = {"p.prj"};
    // Picks the first level offered, l0.bse.
    g.selects = {0};
    zo_tbase *b = zo_baseed_loadprojectfile(nullptr);
    zo_tbaseed *e = ptr_tbaseed;
    EXPECT_EQ(titles(), (std::vector<std::string>{"Load project", "Select level"}));
    EXPECT_EQ(g.asked[0].filter, "prj");
    EXPECT_EQ(g.asked[1].entries, (std::vector<std::string>{"l0.bse"})) << "level1 is missing";
    EXPECT_EQ(g.asked[1].flags, 0) << "unsorted";
    ASSERT_NE(b, nullptr);
    // The returned pointer is the editor's own base and no second one, so it must not be freed
    // here.
    EXPECT_EQ(b, e->base);
    EXPECT_EQ(zo_base_getnbactor(b), 1);
    EXPECT_STREQ(e->basefile, "l0.bse");
    EXPECT_STREQ(e->wbuilderfile, "") << "no second comma field";
    EXPECT_EQ(e->helpermodel, nullptr);
    EXPECT_STREQ(e->projectfile, "p.prj");
    EXPECT_STRNE(e->workingdirectory, "");

    // a cancelled level list leaves the project open without a base; the open project
    // was closed first (its save declined)
    g = Dialogs{};
    g.requests = {-1};
    g.files = {"p.prj"};
    g.selects = {-1};
    // b is the base now open; it is closed with the old project, so the pointer is not used after
    // this call.
    EXPECT_EQ(zo_baseed_loadprojectfile(b), nullptr);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Do you want to save your project and level?",
                                                  "Load project", "Select level"}));
    EXPECT_NE(e->projectfield, nullptr);
    EXPECT_EQ(e->base, nullptr);
    // The scripts are loaded before the level is chosen, so cancelling the list does not lose
    // them.
    EXPECT_EQ(zo_baseed_getnbbasic(), 2);

    // a cancelled file dialog: the project stays closed
    g = Dialogs{};
    g.requests = {-1};
    EXPECT_EQ(zo_baseed_loadprojectfile(nullptr), nullptr);
    // The open project is closed before the file dialog appears, which is why cancelling the
    // dialog does not bring it back.
    EXPECT_EQ(e->projectfield, nullptr);
    EXPECT_EQ(zo_baseed_getnbbasic(), 0);
}

TEST_F(BaseEditorProjectFileTest, SaveWithoutAFileAsksAndStillSavesTheLevel)
{
    zo_tbaseed *e = ptr_tbaseed;
    fillproject();
    // Base and level file names are set but no project path, so the one dialog expected is the one
    // for the project file.
    e->base = basewith("hero");
    std::strcpy(e->basefile, "lv.bse");
    std::strcpy(e->wbuilderfile, "lv.wbr");
    g.files = {"new.prj"};
    zo_baseed_saveprojectfile();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Save project"}));
    EXPECT_STREQ(e->projectfile, "new.prj");
    EXPECT_GT(zo_file_getsize("new.prj"), 0);
    EXPECT_GT(zo_file_getsize("lv.bse"), 0);
    EXPECT_GT(zo_file_getsize("lv.wbr"), 0);

    // a second save backs each file up, without a dialog
    const std::string before = zotest::engineFileBytes("new.prj");
    g = Dialogs{};
    zo_baseed_saveprojectfile();
    EXPECT_TRUE(g.asked.empty());
    // The backup holds the bytes from before the second save, so the old file was set aside and
    // not the new one copied.
    EXPECT_EQ(zotest::engineFileBytes("new.prj.bak"), before);
    EXPECT_GT(zo_file_getsize("lv.bse.bak"), 0);
    EXPECT_GT(zo_file_getsize("lv.wbr.bak"), 0);

    // no base and no file names: no file named ""
    zo_base_free(e->base);
    e->base = nullptr;
    e->basefile[0] = 0;
    e->wbuilderfile[0] = 0;
    zo_baseed_saveprojectfile();
    EXPECT_EQ(zo_file_exist(""), 0);
    // Backing up an empty name would have produced a file called ".bak".
    EXPECT_EQ(zo_file_exist(".bak"), 0);
}

TEST_F(BaseEditorProjectFileTest, AReadOnlyProjectIsAskedAboutAtMostThreeTimes)
{
    zo_tbaseed *e = ptr_tbaseed;
    fillproject();
    // Written while the driver still works; the hooks that make the file read-only come after, and
    // the bytes taken here are the reference for the end of each case.
    zo_baseed_saveproject("ro.prj");
    const std::string file = zotest::engineFileBytes("ro.prj");
    std::strcpy(e->projectfile, "ro.prj");
    // Both hooks are needed to act out a read-only file: removal leaves it in place and writing
    // has no effect.
    zo_plugin_callbackinsert("zo_driver_filekillcb", (zo_tfunction)&keepfile);
    zo_plugin_callbackinsert("zo_driver_filewritecb", (zo_tfunction)&refusewrite);
    const std::string question = "Project is read only, do you want to retry?";
    struct Case {
        std::deque<int32_t> answers;
        size_t asked;
    };
    // With no queued answers each question is taken as a retry, so the limit of three ends the
    // loop. -1 stops after the first question, and 0 followed by -1 after the second.
    for (const Case &c : {Case{{}, 3}, Case{{-1}, 1}, Case{{0, -1}, 2}}) {
        g.asked.clear();
        g.requests = c.answers;
        zo_baseed_saveprojectfile();
        EXPECT_EQ(titles(), std::vector<std::string>(c.asked, question));
        int32_t color = 0;
        EXPECT_NE(lastconsole(&color).find("ro.prj"), std::string::npos);
        EXPECT_EQ(color, 0xF800);
        // A failed save must leave the earlier project file byte for byte as it was.
        EXPECT_EQ(zotest::engineFileBytes("ro.prj"), file) << "nothing lost";
    }
}

TEST_F(BaseEditorProjectFileTest, CloseAsksOnlyWithAProjectFieldAndFreesUnderTheView)
{
    zo_tbaseed *e = ptr_tbaseed;
    e->base = basewith("hero");
    // Installing the display puts the editor into view mode, so closing has to leave that mode as
    // well as free the base it shows.
    zo_baseed_installdisplay(e->base);
    ASSERT_EQ(zo_baseed_geteditmode(), ZO_BASEED_VIEW);
    zo_baseed_closeproject(nullptr);
    // A base alone does not bring up the save question; it takes a project field.
    EXPECT_TRUE(g.asked.empty());
    EXPECT_EQ(e->base, nullptr);
    EXPECT_NE(zo_baseed_geteditmode(), ZO_BASEED_VIEW);

    fillproject();
    std::strcpy(e->workingdirectory, "somewhere");
    std::strcpy(e->password, "secret");
    // With a path set, an unwanted save would create kept.prj, which makes its absence below a
    // real check.
    std::strcpy(e->projectfile, "kept.prj");
    g.requests = {-1};
    zo_baseed_closeproject(nullptr);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Do you want to save your project and level?"}));
    EXPECT_EQ(zo_file_exist("kept.prj"), 0) << "declined: nothing saved";
    EXPECT_EQ(e->projectfield, nullptr);
    EXPECT_EQ(zo_baseed_getnbbasic(), 0);
    EXPECT_EQ(zo_baseed_getnbfield(), 0);
    EXPECT_EQ(zo_baseed_getnbgrapheditor(), 0);
    EXPECT_EQ(e->header, nullptr);
    EXPECT_EQ(e->headersize, 0);
    EXPECT_STREQ(e->workingdirectory, "");
    EXPECT_STREQ(e->password, "");
    EXPECT_STREQ(e->projectfile, "kept.prj") << "the project path stays";
}

} // namespace

namespace
{

using namespace baseedtest;

// Runs on the base fixture, without a TearDown that frees the project, so zo_baseed_exit itself
// has to close it.
TEST_F(BaseEditorCommandTest, LeavingTheEditorClosesTheProject)
{
    zo_tbaseed *e = ptr_tbaseed;
    e->projectfield = zo_field_new();
    zo_baseed_insertbasic();
    e->base = zo_baseed_newbase(nullptr);
    // Declines to save; leaving goes on and the project is dropped.
    g.requests = {-1};
    zo_baseed_exit();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Do you want to save your project and level?"}));
    EXPECT_EQ(e->projectfield, nullptr);
    EXPECT_EQ(zo_baseed_getnbbasic(), 0);
    EXPECT_EQ(e->base, nullptr);
}

} // namespace
