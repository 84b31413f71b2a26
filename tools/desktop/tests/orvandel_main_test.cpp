// The engine desktop: every menu entry found by its title and item, with the code and
// the operation it runs (recorded through the action observer); the actions that change
// the editor's and the engine's state run for real; the project-tree window and its
// rebuild; the start in console mode and with a file; the end, which writes the option
// field only after an answered "Exit".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/zo_field.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_orvandel_main.h"
#include "tools/editors/zo_baseed.h"

namespace
{

// Checks the desktop's menus against tables that pair each title and item with a code and the text
// of an operation. With the recorder installed an action is only noted, so entries that would open
// dialogs or editors can be walked in a loop; without it the actions run for real. Hooks answer
// the exit question, the console-mode query and the text editor. Later tests start the whole
// desktop with a given command line or scripted clicks and read its effects from the shared
// desktop and editor state.
struct Recorded {
    std::string title, item, operation;
};
// Emptied before each action, so that exactly one record can be expected after it.
std::vector<Recorded> g_recorded;
// 0 is Ok and -1 Cancel; the exit test uses both.
int32_t g_request = 0; // what the request hook answers
std::vector<std::string> g_requests;
int32_t g_consolemode = 0;
// Counts the text editors opened, whatever their title.
int32_t g_scripts = 0;

// A null operation becomes an empty string, since std::string can't be built from a null pointer.
int32_t record(const char *title, const char *item, const char *operation)
{
    g_recorded.push_back({title, item, operation ? operation : ""});
    return 1; // the recording stands in for the action
}

// Notes the question, then gives the same answer until a test changes it.
int32_t request()
{
    g_requests.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    return g_request;
}

int32_t consolemode()
{
    return g_consolemode;
}

int32_t texteditor()
{
    g_scripts++;
    return 0;
}

// An entry of the bar or of a sub-menu: the code its title and item give, and the
// operation its action runs.
struct Entry {
    const char *title;
    const char *item;
    // On the bar the code is the title's index times 256 plus the item's number from 1: "Load"
    // under "Project", title 2, is 2 * 256 + 1 = 513. In a sub-menu it is the item's number alone.
    // Separators take a number too, which explains the gaps.
    int32_t code;
    // The text the observer is given, compared character by character; null for entries that only
    // open a sub-menu.
    const char *operation;
};

// clang-format off
const Entry k_bar[] = {
    {"File", "New base", 1, "zo_baseed_newbase(B())"},
    {"File", "Set name", 2, "zo_baseed_setbasename(B())"},
    {"File", "Load base", 3, "zo_baseed_loadbase(B(), \"\")"},
    {"File", "Safe load", 4, "zo_baseed_safeloadbase(B(), \"\")"},
    {"File", "Save base", 5, "zo_baseed_savebase(B())"},
    {"File", "Save as base", 6, "zo_baseed_saveasbase(B(), \"\")"},
    {"File", "Merge base", 7, "zo_baseed_mergebase(B(), \"\")"},
    {"File", "Import base", 8, "zo_baseed_importassetfromscn3d(B(), nullptr)"},
    {"File", "Insert world3d", 9, "zo_baseed_insertworld3d(B())"},
    {"File", "Close base", 10, "zo_baseed_closebase(B()); zo_baseed_setptrbase(nullptr)"},
    {"File", "Optimize anim", 12, "zo_baseed_optimizeanim(B())"},
    {"File", "Optimize text", 13, "zo_baseed_optimizetexture(B())"},
    {"File", "Generate geom", 14, "zo_baseed_generategeom(B())"},
    {"File", "Edit field", 16, "zo_baseed_editbasefield(B())"},
    {"File", "Import field", 17, "zo_baseed_importbasefield(B())"},
    {"File", "Export field", 18, "zo_baseed_exportbasefield(B())"},
    {"File", "Insert vuz", 19, "zo_baseed_insertvuz(B())"},
    {"File", "Edit texture", 20, "zo_baseed_textureeditor(B())"},
    {"File", "Test base", 21, "zo_baseed_test(B())"},
    {"File", "Print status", 22, "zo_baseed_printstatus(B())"},
    {"File", "Exit", 24, "zo_winbox_request(\"Do you want to quit Orvandel?\", -1, -1)"},
    {"Project", "Load", 513, "zo_baseed_loadprojectfile(B())"},
    {"Project", "Save", 514, "zo_baseed_saveprojectfile()"},
    {"Project", "Save as", 515, "zo_baseed_saveasprojectfile()"},
    {"Project", "Close", 516, "zo_baseed_closeproject(B())"},
    {"Project", "Create", 517, "zo_baseed_projectcreate()"},
    {"Project", "Update", 518, "zo_baseed_projectupdate()"},
    {"Project", "Project field", 519, "zo_baseed_projecteditfield()"},
    {"Project", "Import asset", 520, "zo_baseed_projectimportasset(nullptr)"},
    {"Project", "Field help", 521, "zo_baseed_projectfieldassethelp()"},
    {"Project", "Import", 522, "zo_baseed_importprojectfield(); zo_baseed_importlevel()"},
    {"Project", "Export", 523, "zo_baseed_exportprojectfield(); zo_baseed_exportlevel()"},
    {"Project", "Set work dir", 524, "zo_baseed_projectselectworkingdirectory()"},
    {"Project", "Goto work dir", 525, "zo_baseed_projectgotoworkingdirectory()"},
    {"Project", "Helper model", 527, "zo_baseed_loadhelpermodel()"},
    {"Project", "World builder", 528, "zo_wbuilder_launch(B())"},
    {"Project", "Ground generat", 529, "zo_groundgenerator_launch()"},
    {"View", "Move view", 769, "zo_baseed_move(B())"},
    {"View", "Fast view", 770, "zo_baseed_testbase(B())"},
    {"View", "Pan view", 771, "zo_baseed_pan(B())"},
    {"View", "Rotate view", 772, "zo_baseed_rotate(B())"},
    {"View", "Reset view", 773, "zo_baseed_resetview()"},
    {"View", "Front view", 774, "zo_baseed_setfrontview()"},
    {"View", "Left view", 775, "zo_baseed_setleftview()"},
    {"View", "Top view", 776, "zo_baseed_settopview()"},
    {"View", "Change view", 778, "zo_baseed_changeview()"},
    {"View", "Change render", 779, "changerender()"},
    {"View", "Change cursor", 780, "zo_baseed_setcursormode(zo_baseed_getcursormode() ^ 1)"},
    {"Scene", "Load", 1025, "zo_baseed_loadscn3d(S())"},
    {"Scene", "Save", 1026, "zo_baseed_savescn3d(S())"},
    {"Scene", "Save as", 1027, "zo_baseed_saveasscn3d(S())"},
    {"Scene", "Merge", 1028, "zo_baseed_mergescn3d(S())"},
    {"Scene", "Import", 1029, "zo_baseed_importscn3d(S())"},
    {"Scene", "Export", 1030, "zo_baseed_exportscn3d(S())"},
    {"Scene", "Launch tool", 1031, "zo_baseed_launchscn3dtools(S())"},
    {"Scene", "Close", 1032, "zo_baseed_closescn3d(S()); zo_baseed_setptrscn3d(nullptr)"},
    {"Scene", "Build world3d", 1034, "zo_baseed_buildworld3d(W())"},
    {"Scene", "Load world3d", 1035, "zo_baseed_loadworld3d(W())"},
    {"Scene", "Save world3d", 1036, "zo_baseed_saveworld3d(W())"},
    {"Scene", "Save as wld3d", 1037, "zo_baseed_saveasworld3d(W())"},
    {"Scene", "World3d to scn", 1038, "zo_baseed_convertworld3dtoscn3d(W())"},
    {"Scene", "Merge wld user", 1039, "zo_baseed_mergeworld3duserdata(W())"},
    {"Scene", "Build wld geom", 1040, "zo_baseed_generateworld3dgeom(W())"},
    {"Scene", "World3d status", 1041, "zo_world3d_printstatus(W())"},
    {"Scene", "Close world3d", 1042, "zo_baseed_closeworld3d(W()); zo_baseed_setptrworld3d(nullptr)"},
    {"Tools", "System", 1281, "zo_winbox_system()"},
    {"Tools", "Console", 1282, "zo_winbox_consol(-1, -1)"},
    {"Tools", "Options", 1283, "zo_orvandel_option()"},
    {"Tools", "Reset options", 1284, "resetoptions()"},
    {"Tools", "Vub execute", 1285, "zo_orvandel_runvub(\"main\", nullptr, nullptr, nullptr)"},
    {"Tools", "Basic editor", 1286, "basiceditor()"},
    {"Tools", "Kolvane", 1287, "kolvane()"},
    {"Tools", "Field editor", 1288, "fieldeditor()"},
    {"Tools", "Attach res", 1289, "zo_orvandel_attachfilevirtual()"},
    {"Tools", "Extract res", 1290, "zo_orvandel_extractfilevirtual()"},
    {"Tools", "Pack file", 1291, "zo_orvandel_packfile()"},
    {"Tools", "Unpack file", 1292, "zo_orvandel_unpackfile()"},
    {"Tools", "Sound editor", 1293, "soundeditor()"},
    {"Tools", "Graph editor", 1294, "grapheditor()"},
    {"Tools", "Memory editor", 1295, "zo_winbox_memoryedit(nullptr)"},
    {"Tools", "Window editor", 1296, "zo_winbox_windoweditor()"},
    {"Tools", "Benchmark", 1297, "zo_orvandel_benchmark()"},
    {"Plugin", "Load", 1537, "zo_orvandel_pluginload()"},
    {"Plugin", "Close", 1538, "zo_orvandel_pluginclose()"},
    {"Plugin", "Launch", 1539, "zo_orvandel_pluginlaunch(\"\", nullptr, nullptr, nullptr)"},
};

// Entries opening a sub-menu: their codes on the bar.
const Entry k_subentries[] = {
    {"Edit", "Model        >", 257, nullptr},
    {"Edit", "Actor        >", 258, nullptr},
    {"Edit", "Light        >", 259, nullptr},
    {"Edit", "Shadow       >", 260, nullptr},
    {"Edit", "Bitmap       >", 261, nullptr},
    {"Edit", "Eventbox     >", 262, nullptr},
    {"Edit", "Pathfind     >", 263, nullptr},
    {"Edit", "Path         >", 264, nullptr},
    {"Project", "Basic        >", 531, nullptr},
    {"Project", "Field        >", 532, nullptr},
    {"Project", "Grapheditor  >", 533, nullptr},
};

// Sub-menu items: title is the entry opening the sub-menu.
const Entry k_sub[] = {
    {"Model        >", "Insert", 1, "zo_baseed_newmodel(B())"},
    {"Model        >", "Delete", 2, "zo_baseed_deletemodel(B(), -1)"},
    {"Model        >", "Property", 3, "zo_baseed_modelproperty(B(), -1)"},
    {"Model        >", "Load model", 5, "zo_baseed_loadmodel(B(), \"\")"},
    {"Model        >", "Save model", 6, "zo_baseed_savemodel(B(), -1, \"\")"},
    {"Model        >", "Export model", 7, "zo_baseed_exportmodel(B(), -1, -1, \"\")"},
    {"Model        >", "Insert skin", 9, "zo_baseed_insertskin(B(), -1)"},
    {"Model        >", "Insert lod", 10, "zo_baseed_insertskinlod(B(), -1)"},
    {"Model        >", "Delete skin", 11, "zo_baseed_deleteskin(B(), -1)"},
    {"Model        >", "Delete lod", 12, "zo_baseed_deleteskinlod(B(), -1)"},
    {"Model        >", "Insert anim", 14, "zo_baseed_insertmodelanim(B(), -1)"},
    {"Model        >", "Replace anim", 15, "zo_baseed_replacemodelanim(B(), -1)"},
    {"Model        >", "Delete anim", 16, "zo_baseed_deletemodelanim(B(), -1)"},
    {"Model        >", "Rename anim", 17, "zo_baseed_renamemodelanim(B(), -1)"},
    {"Model        >", "Anim property", 18, "zo_baseed_modelanimproperty(B(), -1, -1)"},
    {"Model        >", "Weld object", 20, "zo_baseed_weldmodelobject(B(), -1)"},
    {"Model        >", "Unweld object", 21, "zo_baseed_unweldmodelobject(B(), -1)"},
    {"Model        >", "Insert grpanim", 23, "zo_baseed_insertgroupanim(B(), -1)"},
    {"Model        >", "Delete grpanim", 24, "zo_baseed_deletegroupanim(B(), -1)"},
    {"Actor        >", "Insert", 1, "zo_baseed_insertactor(B())"},
    {"Actor        >", "Delete", 2, "zo_baseed_deleteactor(B())"},
    {"Actor        >", "Copy", 3, "zo_baseed_copyactor(B(), -1)"},
    {"Actor        >", "Multiple copy", 4, "zo_baseed_copymultipleactor(B(), -1)"},
    {"Actor        >", "Property", 5, "zo_baseed_actorproperty(B(), -1)"},
    {"Actor        >", "Edit field", 6, "zo_baseed_actoreditfield(B(), -1)"},
    {"Light        >", "Insert", 1, "zo_baseed_insertlight(B())"},
    {"Light        >", "Delete", 2, "zo_baseed_deletelight(B())"},
    {"Light        >", "Load", 3, "zo_baseed_loadlight(B(), \"\")"},
    {"Light        >", "Save", 4, "zo_baseed_savelight(B(), -1, \"\")"},
    {"Light        >", "Property", 5, "zo_baseed_lightproperty(B(), -1)"},
    {"Light        >", "Optimize", 6, "zo_baseed_optimizelight(B())"},
    {"Light        >", "Scale", 7, "zo_baseed_scalelight(B())"},
    {"Shadow       >", "Insert", 1, "zo_baseed_insertshadow(B())"},
    {"Shadow       >", "Delete", 2, "zo_baseed_deleteshadow(B())"},
    {"Shadow       >", "Property", 3, "zo_baseed_shadowproperty(B(), -1)"},
    {"Bitmap       >", "Insert", 1, "zo_baseed_insertbitmap(B())"},
    {"Bitmap       >", "Delete", 2, "zo_baseed_deletebitmap(B())"},
    {"Bitmap       >", "Edit", 3, "zo_baseed_editbitmap(B(), -1)"},
    {"Eventbox     >", "Insert", 1, "zo_baseed_eventboxinsert(B())"},
    {"Eventbox     >", "Delete", 2, "zo_baseed_eventboxdelete(B(), -1)"},
    {"Eventbox     >", "Load", 3, "zo_baseed_eventboxload(B(), \"\")"},
    {"Eventbox     >", "Save", 4, "zo_baseed_eventboxsave(B(), -1, \"\")"},
    {"Eventbox     >", "Copy", 5, "zo_baseed_eventboxcopy(B(), -1)"},
    {"Eventbox     >", "Property", 6, "zo_baseed_eventboxproperty(B(), -1)"},
    {"Pathfind     >", "Insert", 1, "zo_baseed_pathfindinsert(B())"},
    {"Pathfind     >", "Delete", 2, "zo_baseed_pathfinddelete(B(), -1)"},
    {"Pathfind     >", "Load", 3, "zo_baseed_pathfindload(B(), \"\")"},
    {"Pathfind     >", "Save", 4, "zo_baseed_pathfindsave(B(), -1, \"\")"},
    {"Pathfind     >", "Rename", 5, "zo_baseed_pathfindrename(B(), -1)"},
    {"Pathfind     >", "Property", 6, "zo_baseed_pathfindproperty(B(), -1)"},
    {"Pathfind     >", "Insert node", 8, "zo_baseed_pathfindinsertnode(B(), -1)"},
    {"Pathfind     >", "Delete node", 9, "zo_baseed_pathfinddeletenode(B(), -1)"},
    {"Pathfind     >", "Node property", 10, "zo_baseed_pathfindnodeproperty(B(), -1, -1)"},
    {"Pathfind     >", "Link node", 12, "zo_baseed_pathfindlinknode(B(), -1)"},
    // one way, not the two-way unlink of the next entry
    {"Pathfind     >", "Unlink single", 13, "zo_baseed_pathfindunlinksinglenode(B(), -1)"},
    {"Pathfind     >", "Unlink node", 14, "zo_baseed_pathfindunlinknode(B(), -1)"},
    {"Pathfind     >", "Unlink all", 15, "zo_baseed_pathfindunlinkall(B(), -1)"},
    {"Pathfind     >", "Tessellate", 17, "zo_baseed_pathfindtessellate(B(), -1)"},
    {"Pathfind     >", "Auto link", 18, "zo_baseed_pathfindautolink(B(), -1)"},
    {"Pathfind     >", "Cleanup", 19, "zo_baseed_pathfindcleanup(B(), -1)"},
    {"Pathfind     >", "Build way", 20, "zo_baseed_pathfindbuildway(B(), -1)"},
    {"Pathfind     >", "Test", 21, "zo_baseed_pathfindtest(B(), -1)"},
    {"Path         >", "Insert", 1, "zo_baseed_pathinsert(B())"},
    {"Path         >", "Import", 2, "zo_baseed_pathimport(B())"},
    {"Path         >", "Copy", 3, "zo_baseed_pathcopy(B(), -1)"},
    {"Path         >", "Delete", 4, "zo_baseed_pathdelete(B(), -1)"},
    {"Path         >", "Load", 5, "zo_baseed_pathload(B(), \"\")"},
    {"Path         >", "Save", 6, "zo_baseed_pathsave(B(), -1, \"\")"},
    {"Path         >", "Property", 7, "zo_baseed_pathproperty(B(), -1)"},
    {"Path         >", "Insert key", 9, "zo_baseed_pathinsertkey(B(), -1)"},
    {"Path         >", "Delete key", 10, "zo_baseed_pathdeletekey(B(), -1)"},
    {"Path         >", "Key property", 11, "zo_baseed_pathkeyproperty(B(), -1, -1)"},
    {"Path         >", "Tessellate", 13, "zo_baseed_pathtessellate(B(), -1)"},
    {"Basic        >", "New", 1, "zo_baseed_newbasic()"},
    {"Basic        >", "Replace", 2, "zo_baseed_replacebasic(-1)"},
    {"Basic        >", "Delete", 3, "zo_baseed_deletebasic(-1)"},
    {"Basic        >", "Property", 4, "zo_baseed_basicproperty(-1)"},
    {"Basic        >", "Edit", 5, "zo_baseed_editbasic(-1)"},
    {"Basic        >", "Compile", 6, "zo_baseed_compilebasic(B()); showconsol()"},
    {"Basic        >", "Recompile all", 7, "zo_baseed_recompileallbasic(B()); showconsol()"},
    {"Basic        >", "Import", 8, "zo_baseed_basicimport(-1); showconsol()"},
    {"Basic        >", "Export", 9, "zo_baseed_basicexport(-1); showconsol()"},
    {"Basic        >", "Import all", 10, "zo_baseed_basicimportall(); pressclose()"},
    {"Basic        >", "Export all", 11, "zo_baseed_basicexportall(); pressclose()"},
    {"Basic        >", "Set password", 13, "zo_baseed_basicsetpassword(nullptr)"},
    {"Basic        >", "Encrypt all", 14, "zo_baseed_basicencryptall()"},
    {"Basic        >", "Decrypt all", 15, "zo_baseed_basicdecryptall()"},
    {"Field        >", "Insert", 1, "zo_baseed_insertfield()"},
    {"Field        >", "Delete", 2, "zo_baseed_deletefield()"},
    {"Field        >", "Edit", 3, "zo_baseed_editfield(B(), -1)"},
    {"Field        >", "Copy", 4, "zo_baseed_copyfield(-1)"},
    {"Field        >", "Import", 5, "zo_baseed_importfield(B())"},
    {"Field        >", "Field to actor", 6, "zo_baseed_copyfieldtoactor(B())"},
    {"Grapheditor  >", "Insert", 1, "zo_baseed_insertgrapheditor()"},
    {"Grapheditor  >", "Delete", 2, "zo_baseed_deletegrapheditor()"},
    {"Grapheditor  >", "Copy", 3, "zo_baseed_copygrapheditor(-1)"},
    {"Grapheditor  >", "Edit", 4, "zo_baseed_editgrapheditor(-1)"},
};
// clang-format on

// The sub-menu's own name as the observer is told it: the entry's text before the
// blanks.
std::string subname(const std::string &entry)
{
    // "Model        >" gives "Model". Without a blank, find returns npos and the whole text is
    // kept.
    return entry.substr(0, entry.find(' '));
}

// Each test gets a fresh toolkit, the hooks and emptied records. What the desktop keeps outside
// the fixture, such as its observer, window and command line, is put back in TearDown, because a
// later test would otherwise start from it.
class OrvandelMainTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    char home[512] = {0};

    // A 640 x 480 screen beside the stand-in's 640 x 528, on the same driver.
    static void addntscmode()
    {
        // The driver's name is taken from mode 0, so the new size is reached through the driver
        // already in use.
        zo_screen_insertmode(640, 480, 16, 0, nullptr, nullptr, zo_screen_getmodedrivername(0));
    }

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zotest::captureConsole();
        zo_file_getcurrentdirectory(home);
        g_recorded.clear();
        g_requests.clear();
        g_request = 0;
        g_consolemode = 0;
        g_scripts = 0;
        zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&request);
        zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&consolemode);
        zo_plugin_callbackinsert("zo_winbox_texteditorcb", (zo_tfunction)&texteditor);
        // Cleared so that a 1 seen later must come from the action under test.
        ptr_torvandel->desktopredraw = 0;
    }
    void TearDown() override
    {
        // The observer would otherwise stay in place and swallow the actions of tests that want
        // them to run.
        zo_orvandel_setmenuhook(nullptr);
        if (ptr_torvandel->desktopwindow) {
            zo_winbox_windowkill(ptr_torvandel->desktopwindow);
            // Cleared after the kill, because the next check for a window goes by this pointer.
            ptr_torvandel->desktopwindow = nullptr;
        }
        zo_sys_setcommandline("");
        zo_file_setcurrentdirectory(home);
    }

    static int32_t nbitem(zo_twinboxmenu *menu, const char *title)
    {
        for (int32_t t = 0; t < menu->nbtitle; t++)
            if (std::string(menu->title[t].text) == title)
                return menu->title[t].nbitem;
        return -1;
    }
};

} // namespace

TEST_F(OrvandelMainTest, EveryBarEntryRunsItsOperationUnderItsCode)
{
    zo_twinboxmenu *menu = zo_orvandel_createmenu();
    ASSERT_NE(menu, nullptr);
    // the titles in order, each with every item (separators counted)
    const char *const titles[] = {"File", "Edit", "Project", "View", "Scene", "Tools", "Plugin"};
    // The counts are the codes of the last items: "Exit" is 24 under File, and "Benchmark" is 1297
    // - 5 * 256 = 17 under Tools.
    const int32_t items[] = {24, 8, 21, 12, 18, 17, 3};
    // Fatal, as the loops below index the titles directly.
    ASSERT_EQ(menu->nbtitle, 7);
    for (int32_t t = 0; t < 7; t++) {
        EXPECT_STREQ(menu->title[t].text, titles[t]);
        EXPECT_EQ(menu->title[t].nbitem, items[t]) << titles[t];
    }
    // Each code is split back into title and item: 526 / 256 is title 2, and 526 % 256 is 14, so
    // the item at index 13.
    for (int32_t code : {11, 15, 23, 526, 530, 777, 1033}) {
        EXPECT_STREQ(menu->title[code / 256].item[code % 256 - 1], zo_winbox_menuseparator) << code;
    }

    // From here on the actions below are noted and not carried out.
    zo_orvandel_setmenuhook(&record);
    for (const Entry &e : k_bar) {
        SCOPED_TRACE(std::string(e.title) + " / " + e.item);
        // The lookup by text and the action by code are checked apart, so an item moved in the
        // menu but not in the action table is noticed.
        EXPECT_EQ(zo_winbox_getmenu(menu, e.title, e.item), e.code);
        g_recorded.clear();
        ptr_torvandel->desktopredraw = 0;
        EXPECT_EQ(zo_orvandel_menuaction(menu, e.code), ZO_ORVANDEL_MENUDONE);
        // Fatal because the first record is read next; a size of two would mean one code ran two
        // actions.
        ASSERT_EQ(g_recorded.size(), 1u);
        EXPECT_EQ(g_recorded[0].title, e.title);
        EXPECT_EQ(g_recorded[0].item, e.item);
        // Entries doing two things, such as "Close base", still give one record with both calls in
        // its text.
        EXPECT_EQ(g_recorded[0].operation, e.operation);
        EXPECT_EQ(ptr_torvandel->desktopredraw, 1);
    }

    // entries opening a sub-menu: nothing is chosen in it without input, the desktop
    // still redraws
    for (const Entry &e : k_subentries) {
        SCOPED_TRACE(e.item);
        // These codes follow the bar's rule too: "Basic        >" is item 19 of title 2, so 2 *
        // 256 + 19 = 531.
        EXPECT_EQ(zo_winbox_getmenu(menu, e.title, e.item), e.code);
        g_recorded.clear();
        ptr_torvandel->desktopredraw = 0;
        EXPECT_EQ(zo_orvandel_menuaction(menu, e.code), ZO_ORVANDEL_MENUDONE);
        // The observer is not told of the entry itself, only of an item chosen inside the
        // sub-menu.
        EXPECT_TRUE(g_recorded.empty());
        EXPECT_EQ(ptr_torvandel->desktopredraw, 1);
    }

    // codes of no entry: outside the bar, a cancelled choice, separators, no such title
    for (int32_t code : {-1, 0, 11, 23, 526, 777, 1033, 7 * 256 + 1, 25}) {
        // 7 * 256 + 1 names an eighth title where there are seven, and 25 an item past the 24
        // under File; 11 to 1033 are separators.
        g_recorded.clear();
        ptr_torvandel->desktopredraw = 0;
        EXPECT_EQ(zo_orvandel_menuaction(menu, code), ZO_ORVANDEL_MENUNONE) << code;
        EXPECT_TRUE(g_recorded.empty()) << code;
        // The redraw flag tells the two outcomes apart: an entry that was handled asks for a
        // redraw, a code of no entry leaves the screen alone.
        EXPECT_EQ(ptr_torvandel->desktopredraw, 0) << code;
    }
    zo_winbox_freemenu(menu);
}

TEST_F(OrvandelMainTest, EverySubMenuItemRunsItsOperationUnderItsNumber)
{
    for (const Entry &e : k_subentries) {
        SCOPED_TRACE(e.item);
        // The sub-menu is found by the full text of its entry, blanks and ">" included.
        zo_twinboxmenu *sub = zo_orvandel_createsubmenu(e.item);
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(sub->nbtitle, 1);
        EXPECT_STREQ(sub->title[0].text, "Submenu");
        // Starts at 0 and takes the highest number in the table, so the order of the rows doesn't
        // matter.
        int32_t last = 0;
        for (const Entry &s : k_sub)
            if (std::string(s.title) == e.item)
                last = std::max(last, s.code);
        // Separators count as items, so "Pathfind" has 21 items though its table has fewer rows; a
        // separator left at the end would make the count too high.
        EXPECT_EQ(sub->title[0].nbitem, last) << "the last item closes the sub-menu";
        zo_winbox_freemenu(sub);
    }

    zo_orvandel_setmenuhook(&record);
    for (const Entry &s : k_sub) {
        SCOPED_TRACE(std::string(s.title) + " / " + s.item);
        zo_twinboxmenu *sub = zo_orvandel_createsubmenu(s.title);
        EXPECT_EQ(zo_winbox_getmenu(sub, "Submenu", s.item), s.code);
        // The menu serves for the lookup alone and can go before the action, which takes the
        // entry's text and the number.
        zo_winbox_freemenu(sub);
        g_recorded.clear();
        ptr_torvandel->desktopredraw = 0;
        EXPECT_EQ(zo_orvandel_submenuaction(s.title, s.code), ZO_ORVANDEL_MENUDONE);
        ASSERT_EQ(g_recorded.size(), 1u);
        // The observer is given the short name, so the blanks and the ">" have to be cut off for
        // the comparison.
        EXPECT_EQ(g_recorded[0].title, subname(s.title));
        EXPECT_EQ(g_recorded[0].item, s.item);
        EXPECT_EQ(g_recorded[0].operation, s.operation);
        EXPECT_EQ(ptr_torvandel->desktopredraw, 1);
    }

    // separators, numbers past the end, a cancelled choice and texts opening nothing
    const struct {
        const char *entry;
        int32_t code;
    } none[] = {{"Pathfind     >", 7},  {"Pathfind     >", 22}, {"Path         >", 0},
                {"Basic        >", 12}, {"Load base", 1},       {"Actor", 1}};
    for (const auto &n : none) {
        g_recorded.clear();
        EXPECT_EQ(zo_orvandel_submenuaction(n.entry, n.code), ZO_ORVANDEL_MENUNONE)
            << n.entry << " " << n.code;
        EXPECT_TRUE(g_recorded.empty());
    }
    // A text that opens nothing and a null one both give null, so callers can test the result
    // before using it.
    EXPECT_EQ(zo_orvandel_createsubmenu("Load base"), nullptr);
    EXPECT_EQ(zo_orvandel_createsubmenu(nullptr), nullptr);
}

TEST_F(OrvandelMainTest, ViewAndToolsActionsChangeTheEditorAndTheOptions)
{
    // No observer is installed in this test, so the operations change the real option field and
    // editor.
    zo_twinboxmenu *menu = zo_orvandel_createmenu();
    ASSERT_NE(menu, nullptr);
    zo_tfield *options = zo_sys_getfield();
    ASSERT_NE(options, nullptr);
    // Looked up once by text, so the test doesn't depend on the entry's number.
    const int32_t render = zo_winbox_getmenu(menu, "View", "Change render");

    // "Change render": wireframe (any case) becomes zbuffer, anything else wireframe
    const struct {
        const char *before, *after;
    } renders[] = {{"wireframe", "zbuffer"},
                   {"WireFrame", "zbuffer"},
                   {"zbuffer", "wireframe"},
                   {"flat", "wireframe"},
                   {"", "wireframe"}};
    for (const auto &r : renders) {
        // Set anew for each row, since the action before has just changed it.
        zo_field_setnamedkeyvalue(options, "render_mode", r.before);
        EXPECT_EQ(zo_orvandel_menuaction(menu, render), ZO_ORVANDEL_MENUDONE);
        EXPECT_STREQ(zo_field_getnamedkeyvalue(options, "render_mode"), r.after) << r.before;
    }

    // "Change cursor": 0 and 1 in turn
    zo_baseed_setcursormode(0);
    const int32_t cursor = zo_winbox_getmenu(menu, "View", "Change cursor");
    // Three steps from 0 show the switch going both ways; a single one would also pass if the
    // action just set 1.
    for (int32_t expected : {1, 0, 1}) {
        zo_orvandel_menuaction(menu, cursor);
        EXPECT_EQ(zo_baseed_getcursormode(), expected);
    }

    // "Reset options": every option back at its default, keys of other names gone
    zo_field_deleteall(options);
    // Fills the emptied field with the defaults, which are then noted as the state to come back
    // to.
    zo_orvandel_updateoption();
    std::vector<std::string> defaults;
    const int32_t count = zo_field_getnbkey(options);
    for (int32_t i = 0; i < count; i++)
        defaults.push_back(std::string(zo_field_getindexedkeyname(options, i)) + "=" +
                           zo_field_getindexedkeyvalue(options, i));
    // Fatal when there are too few: two nearly empty lists could otherwise compare equal below.
    ASSERT_GE(count, 57);
    zo_field_setnamedkeyvalue(options, "render_mode", "flat");
    // The field now differs in three ways: a changed value, a missing key and a foreign one.
    zo_field_deletekey(options, zo_field_getkeyindex(options, zo_orvandel_getoptionname(3)));
    zo_field_insertkey(options, "garden_extra", "1", "");
    EXPECT_EQ(zo_orvandel_menuaction(menu, zo_winbox_getmenu(menu, "Tools", "Reset options")),
              ZO_ORVANDEL_MENUDONE);
    std::vector<std::string> after;
    for (int32_t i = 0; i < zo_field_getnbkey(options); i++)
        after.push_back(std::string(zo_field_getindexedkeyname(options, i)) + "=" +
                        zo_field_getindexedkeyvalue(options, i));
    // The lists are compared in order, so the deleted key must be back at its old place, not
    // merely present.
    EXPECT_EQ(after, defaults);

    // "Basic editor" opens the text editor under its title, on an empty document
    EXPECT_EQ(zo_orvandel_menuaction(menu, zo_winbox_getmenu(menu, "Tools", "Basic editor")),
              ZO_ORVANDEL_MENUDONE);
    // The hook stands in for the editor, so the action returns instead of waiting for the user.
    EXPECT_EQ(g_scripts, 1);
    zo_winbox_freemenu(menu);
}

TEST_F(OrvandelMainTest, FileActionsSetAndClearTheCurrentBase)
{
    zo_twinboxmenu *menu = zo_orvandel_createmenu();
    ASSERT_NE(menu, nullptr);
    // Fatal if a base is left from before, as the check after "New base" would then prove nothing.
    ASSERT_EQ(zo_baseed_getptrbase(), nullptr);
    EXPECT_EQ(zo_orvandel_menuaction(menu, zo_winbox_getmenu(menu, "File", "New base")),
              ZO_ORVANDEL_MENUDONE);
    EXPECT_NE(zo_baseed_getptrbase(), nullptr) << "the new base is the current one";
    EXPECT_EQ(zo_orvandel_menuaction(menu, zo_winbox_getmenu(menu, "File", "Close base")),
              ZO_ORVANDEL_MENUDONE);
    // The pointer has to be cleared together with the base, or later actions would work on one
    // that is closed.
    EXPECT_EQ(zo_baseed_getptrbase(), nullptr);
    zo_winbox_freemenu(menu);
}

TEST_F(OrvandelMainTest, ExitAsksAndEndsOnlyOnOk)
{
    zo_twinboxmenu *menu = zo_orvandel_createmenu();
    ASSERT_NE(menu, nullptr);
    const int32_t exitcode = zo_winbox_getmenu(menu, "File", "Exit");
    // The first pass cancels: the entry still counts as handled, but the code that ends the
    // desktop isn't returned.
    g_request = -1;
    ptr_torvandel->desktopredraw = 0;
    EXPECT_EQ(zo_orvandel_menuaction(menu, exitcode), ZO_ORVANDEL_MENUDONE);
    EXPECT_EQ(ptr_torvandel->desktopredraw, 1) << "a cancelled Exit redraws";
    g_request = 0;
    EXPECT_EQ(zo_orvandel_menuaction(menu, exitcode), ZO_ORVANDEL_MENUEXIT);
    // Both passes must have asked, so neither result comes from skipping the question.
    EXPECT_EQ(g_requests, (std::vector<std::string>{"Do you want to quit Orvandel?",
                                                    "Do you want to quit Orvandel?"}));
    zo_winbox_freemenu(menu);
}

TEST_F(OrvandelMainTest, TheTreeWindowFollowsTheWidthAndTheScreen)
{
    zo_torvandel *o = ptr_torvandel;
    // Needed for the 480-line case, which asks for this mode by its size.
    addntscmode();
    struct Case {
        int32_t wide, screeny;
        int32_t viewleft, contentw, zoomx;
        const char *zoom;
    } cases[] = {
        {0, 528, 184, 85, 73, ">"},
        {1, 528, 320, 153, 141, "<"},
        {0, 480, 184, 85, 73, ">"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.screeny);
        zo_screen_setmode(640, c.screeny, 16, -1, "");
        ASSERT_EQ(zo_screen_getsizey(), c.screeny);
        // An existing window is kept while the screen stays the same, so the first two cases, both
        // at 528 lines, would share one. Killing it makes the new width count.
        if (o->desktopwindow) {
            zo_winbox_windowkill(o->desktopwindow);
            o->desktopwindow = nullptr;
        }
        o->desktopwide = c.wide;
        // Values chosen to be recognised again in the vertical scroller below.
        o->desktoprows = 40;
        o->desktopscrolly = 3;
        zo_orvandel_mainwindow();
        zo_twbwindow *w = o->desktopwindow;
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->name, "Orvandel Zo");
        EXPECT_EQ(w->flag, 6);
        EXPECT_EQ(w->x, 0);
        EXPECT_EQ(w->y, 19);
        // The content width is doubled and 2 added: 85 gives 172 and 153 gives 308. The view to
        // the right starts 12 further on in both cases, at 184 and 320.
        EXPECT_EQ(w->sizex, 2 * c.contentw + 2);
        // The height follows the screen: 528 lines give 2 * (264 - 24) + 2 = 482, and 480 lines
        // give 434.
        EXPECT_EQ(w->sizey, 2 * (c.screeny / 2 - 24) + 2);
        EXPECT_EQ(ptr_tbaseed->viewleft, c.viewleft);
        EXPECT_EQ(ptr_tbaseed->viewtop, 19);
        // Fatal because the resources are taken by position below: zoom, vertical scroller,
        // horizontal scroller, tree.
        ASSERT_EQ(w->nbressource, 4);
        const zo_twbressource &zoom = w->ressource[0];
        EXPECT_STREQ(zoom.name, "Zoom");
        // The button shows where a click leads: ">" while the window is narrow, "<" while it is
        // wide.
        EXPECT_STREQ(zoom.text, c.zoom);
        EXPECT_EQ(zo_winbox_windowgetposxressource(w, "Zoom"),
                  zo_winbox_windowgetposxressource(w, "Vscroller"));
        const zo_twbressource &vs = w->ressource[1];
        EXPECT_EQ(vs.type, ZO_WBRES_VSCROLLER);
        // The scroller holds pointers to its range and position, so reading through them shows the
        // values of the moment.
        EXPECT_EQ(*vs.ptrmax, 40) << "the vertical scroller runs over the tree's rows";
        EXPECT_EQ(*vs.ptrlong, 3) << "and shows the first row shown";
        EXPECT_EQ(vs.comp, 10);
        const zo_twbressource &hs = w->ressource[2];
        EXPECT_EQ(hs.type, ZO_WBRES_HSCROLLER);
        EXPECT_EQ(*hs.ptrmax, 504);
        EXPECT_EQ(hs.comp, 10);
        const zo_twbressource &tree = w->ressource[3];
        EXPECT_STREQ(tree.name, "Tree");
        EXPECT_EQ(tree.type, ZO_WBRES_WHITEBOX);
        // the zoom button and scroller stand at the content's right edge, 12 units in
        EXPECT_EQ(zoom.posx, vs.posx);
        // The tree's last column is posx + sizex - 1; the button must begin to the right of it so
        // that they don't overlap.
        EXPECT_GT(zoom.posx, tree.posx + tree.sizex - 1);

        // the same screen: the window stays as built
        zo_twbwindow *before = o->desktopwindow;
        int32_t sizey = before->sizey;
        zo_orvandel_mainwindow();
        // The same pointer means that the window was neither freed nor built again by the second
        // call.
        EXPECT_EQ(o->desktopwindow, before);
        EXPECT_EQ(o->desktopwindow->sizey, sizey);
    }
    // another screen size rebuilds it at the new height
    zo_screen_setmode(640, 528, 16, -1, "");
    zo_orvandel_mainwindow();
    // The last case left a window 434 high; 482 shows that it was replaced, though nothing was
    // killed by hand this time.
    EXPECT_EQ(o->desktopwindow->sizey, 2 * (528 / 2 - 24) + 2);
}

TEST_F(OrvandelMainTest, ConsoleModeRunsTheScriptConsoleWithoutDesktop)
{
    const zotest::TestPlatform &disc = run.platform();
    // A script that ends at once, so the console run comes back without any input.
    disc.addDiscFile("clean.vub", "label main\nend 0\n");
    g_consolemode = 1;
    zo_sys_setcommandline("clean.vub");
    // A value the window code doesn't produce, so finding it unchanged means that no desktop
    // window was built.
    ptr_tbaseed->viewleft = -7; // the desktop's window would set it
    zo_orvandel_main();
    EXPECT_EQ(ptr_tbaseed->viewleft, -7);
    EXPECT_EQ(ptr_torvandel->desktopwindow, nullptr);
    EXPECT_EQ(ptr_torvandel->desktopmenu, nullptr);
    EXPECT_TRUE(zotest::consoleSaw("Operations done.")) << zotest::consoleText();
    // Console mode ends without the question that "Exit" asks on the desktop.
    EXPECT_TRUE(g_requests.empty());
}

TEST_F(OrvandelMainTest, AFileOnTheCommandLineOpensBeforeOrInPlaceOfTheDesktop)
{
    // Real files are needed here: the opener decides by extension but the picture must load for
    // its line to count as used.
    zo_tbitmap *p = zo_bitmap_create("garden", 8, 4, 32);
    ASSERT_NE(p, nullptr);
    zo_bitmap_saveall(p, "x.tga");
    zo_bitmap_free(p);
    int32_t handle;
    zo_file_openreplace("garden.prj", &handle);
    ASSERT_GE(handle, 0);
    // The four letters are the whole file, as in the opener's own project test.
    zo_file_write(handle, "PRJT", 4);
    zo_file_close(handle);

    // The picture answers 1 in the opener, so the desktop is skipped; the project answers 0 and
    // empties the line, so the desktop goes on to start.
    const struct {
        const char *line, *name;
        bool desktop; // whether the desktop started afterwards
    } cases[] = {
        {"x.tga some words", "x.tga", false}, // the picture shown, nothing else
        {"garden.prj", "garden.prj", true},   // "Load project" there, then the desktop
    };
    for (const auto &c : cases) {
        zotest::consoleLines().clear();
        zo_sys_setcommandline(c.line);
        ptr_tbaseed->viewleft = -7; // the desktop's window sets it
        // Narrow, so that a started desktop puts the view at 184.
        ptr_torvandel->desktopwide = 0;
        // No input is scripted, so a desktop that does start ends by itself.
        zo_orvandel_main();
        EXPECT_EQ(ptr_tbaseed->viewleft, c.desktop ? 184 : -7) << c.line;
        EXPECT_TRUE(zotest::consoleSaw(c.name)) << zotest::consoleText();
        // Must be null after either way: a menu left here would make the next call return at once.
        EXPECT_EQ(ptr_torvandel->desktopmenu, nullptr);
    }
    // Speaks for the last case, the project; the line of the picture case has been overwritten by
    // then.
    EXPECT_STREQ(zo_sys_getcommandline(), "") << "the project's line was used up";
    zo_file_kill("x.tga");
    zo_file_kill("garden.prj");
}

TEST_F(OrvandelMainTest, TheOptionFieldIsWrittenOnlyAfterAnAnsweredExit)
{
    const char *fld = "orvandel.fld";
    // Removes a file left by an earlier run, so that a size of 0 below means it was not written.
    zo_file_kill(fld);
    run.platform().addDiscFile("elsewhere/keep.txt", "kept");

    // the desktop starts and the input ends: it ends without the option field
    ptr_torvandel->desktopwide = 0;
    // A known value, looked for again in the saved file further down.
    zo_field_setnamedkeyvalue(zo_sys_getfield(), "render_mode", "wireframe");
    ptr_tbaseed->viewleft = -7;
    zo_orvandel_main();
    EXPECT_EQ(ptr_tbaseed->viewleft, 184) << "the desktop ran";
    // Running out of input ends the desktop but is no answer to "Exit", so the options are not
    // saved.
    EXPECT_EQ(zo_file_getsize(fld), 0);
    EXPECT_EQ(ptr_torvandel->desktopwindow, nullptr);
    EXPECT_EQ(ptr_torvandel->desktopmenu, nullptr);
    // The four top nodes stand open after a start; the numbers are their places in the tree.
    for (int32_t node : {0, 4, 19, 26}) // Project, Base, World, Scene
        EXPECT_EQ(ptr_torvandel->desktopopen[node], 1) << node;

    // File > Exit chosen on the bar and answered Ok from another folder: the start-up
    // folder is current again and the field is written there
    ASSERT_GE(zo_file_setcurrentdirectory("elsewhere"), 0);
    // Found by its bare name only from inside "elsewhere", so this confirms the folder really
    // changed.
    ASSERT_GT(zo_file_getsize("keep.txt"), 0);
    const int32_t title = 17, list = 18; // File's slot and the top of its list
    // The waits let the desktop draw first and then open the list, before the clicks that depend
    // on each.
    zotest::inputWait(2);
    zotest::inputClick(title + 10, 8);
    zotest::inputWait(1);
    // Rows are 12 high and 23 of them lie above "Exit", so the click falls at 18 + 10 + 276 + 5 =
    // 309, inside row 24.
    zotest::inputClick(title + 20, list + 10 + 23 * 12 + 5); // item 24, "Exit"
    g_request = 0;
    zo_orvandel_main();
    // One question from one run: the scripted clicks reached "Exit" and no other entry that asks.
    EXPECT_EQ(g_requests, std::vector<std::string>{"Do you want to quit Orvandel?"});
    EXPECT_EQ(zo_file_getsize("keep.txt"), 0) << "back in the start-up folder";
    // The file is still there under its full path, so the check before failed to find it because
    // of the folder.
    EXPECT_GT(zo_file_getsize("elsewhere/keep.txt"), 0);
    // Fatal, since the file is loaded next; the console text shows what the desktop did instead.
    ASSERT_GT(zo_file_getsize(fld), 0) << zotest::consoleText();
    zo_tfield *saved = zo_field_load(fld);
    ASSERT_NE(saved, nullptr);
    // The value set before the first run comes back from the file, so the live options were
    // written, not the defaults.
    EXPECT_STREQ(zo_field_getnamedkeyvalue(saved, "render_mode"), "wireframe");
    zo_field_free(saved);
    // Removed again, so the next size check can only see a file written by the run that follows.
    zo_file_kill(fld);

    // the host's end request stands for an answered Exit
    g_requests.clear();
    // Asked for before the desktop starts; the run has to notice it without any scripted input.
    zo_orvandel_mainrequestexit();
    zo_orvandel_main();
    // The save happens here without a question, which separates this way out from the menu's.
    EXPECT_TRUE(g_requests.empty());
    EXPECT_GT(zo_file_getsize(fld), 0);
    zo_file_kill(fld);
}

TEST_F(OrvandelMainTest, ADesktopStartedFromTheRunningOneReturnsAtOnce)
{
    // a script run from the desktop (Vub execute, a plug-in) calls zo_orvandel_main
    zo_twinboxmenu *running = zo_orvandel_createmenu();
    // A menu bar held in the shared state is the sign that a desktop is running; planting one
    // imitates a nested call without starting the outer desktop.
    ptr_torvandel->desktopmenu = running;
    ptr_tbaseed->viewleft = -7;
    zo_orvandel_main();
    // The pointer must be the same one: a nested run that built and freed its own bar would leave
    // the outer desktop without a menu.
    EXPECT_EQ(ptr_torvandel->desktopmenu, running) << "the running desktop keeps its menu bar";
    EXPECT_EQ(ptr_tbaseed->viewleft, -7) << "no second window";
    // Cleared before the menu is freed, so the shared state doesn't point at freed memory and a
    // later start isn't taken for a nested one.
    ptr_torvandel->desktopmenu = nullptr;
    zo_winbox_freemenu(running);
}
