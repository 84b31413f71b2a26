// The engine desktop: its start (console entry, command-line file or command), the menu
// bar and its actions, the project-tree window and the loop that runs them until the end.
#include "tools/desktop/zo_orvandel_main.h"

#include <cstring>

#include "engine/3d/world/zo_groundgenerator.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/media/zo_sound.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vubtools.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_grapheditor.h"
#include "tools/desktop/zo_kolvane.h"
#include "tools/desktop/zo_orvandel_benchmark.h"
#include "tools/desktop/zo_orvandel_command.h"
#include "tools/desktop/zo_orvandel_tree.h"
#include "tools/desktop/zo_soundeditor.h"
#include "tools/desktop/zo_wbeditor.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_baseed_projectscript.h"
#include "tools/editors/zo_orvandel_display.h"
#include "tools/editors/zo_scn3dtools.h"
#include "tools/editors/zo_textureed.h"
#include "tools/editors/zo_wbuilder.h"
#include "tools/editors/zo_worldcmd.h"

namespace
{

// One entry of a title or sub-menu. A separator has no action; an entry opening a
// sub-menu names it in submenu and has no action either.
struct MenuRow {
    // The text is also the key: codes are turned back into rows by looking up title and item. Two
    // rows with the same text under one title could not be told apart, and the first would run.
    const char *item;
    // Given to the menu hook together with title and item, so an observer can tell what would run
    // without running it.
    const char *operation; // the operation the action runs, as written in its call
    int32_t (*action)();   // ZO_ORVANDEL_MENUDONE, or MENUEXIT to end the desktop
    const char *submenu;
};

// count comes from the TITLE macro, so a row added to a table is picked up without further change.
struct MenuTitle {
    const char *title;
    const MenuRow *rows;
    int32_t count;
};

// Window units are 2 pixels, so the content is 85 * 2 = 170 or 153 * 2 = 306 pixels wide. The 3D
// view starts 14 pixels further right in both cases, at 184 and 320. The tree box is 17 units
// narrower than the content, which leaves room for the button and the vertical scroller. Change
// the narrow and wide values together.
enum {
    VIEWTOP = 19,         // the window's and the 3D view's top edge, pixels
    VIEWLEFTNARROW = 184, // the 3D view's left edge beside the narrow tree
    VIEWLEFTWIDE = 320,   // ... beside the wide tree
    CONTENTNARROW = 85,   // content width in window units (2 pixels)
    CONTENTWIDE = 153,
    TREENARROW = 68, // white box "Tree", window units
    TREEWIDE = 136,
    SCROLLSTEP = 10,
    SCROLLXMAX = 504, // leading characters a tree row may hide
    WINDOWFLAGS = 6,  // framed, locked in x and in y
};

const char desktop_windowname[] = "Orvandel Zo";
// Every sub-menu is built under this one title, and zo_orvandel_submenuaction looks its codes up
// under the same title.
const char desktop_submenutitle[] = "Submenu";
// A bare file name: zo_orvandel_mainend returns to the startup folder before it saves, which
// decides where the file lands.
const char desktop_optionfile[] = "orvandel.fld";
// The tree nodes open when the desktop starts.
const int32_t desktop_startopen[] = {ZO_ORVANDEL_TREEPROJECT, ZO_ORVANDEL_TREEBASE,
                                     ZO_ORVANDEL_TREEWORLD, ZO_ORVANDEL_TREESCENE};

// The loop's own state beside the record's fields: the screen size the window was built
// for, the scrollers' variables, the exit asked by the host, the action observer.
struct DesktopState {
    // Compared with the current screen size on each turn of the loop; a difference makes
    // zo_orvandel_mainwindow build the window anew.
    int32_t screenx, screeny;
    // The scroller resources are given the addresses of these variables, so they live in static
    // storage and outlast every window built on them.
    int32_t scrollmin;
    int32_t scrollxmax;
    int32_t scrollx, scrollxtarget;
    int32_t scrolly, scrollytarget;
    int32_t exitrequested;
    zo_torvandelmenuhook hook;
};
// The values follow the order of the fields: SCROLLXMAX is the fourth, for scrollxmax. A field
// inserted in the structure needs its value at the same place here.
DesktopState desktop = {0, 0, 0, SCROLLXMAX, 0, 0, 0, 0, 0, nullptr};

// B, S and W ask the editor anew each time a menu action runs, so an action works on the current
// base, scene or world3d even after another row has replaced it.
zo_tbase *B()
{
    return zo_baseed_getptrbase();
}
zo_tscn3d *S()
{
    return zo_baseed_getptrscn3d();
}
zo_tworld3d *W()
{
    return zo_baseed_getptrworld3d();
}

void showconsol()
{
    zo_winbox_consol(-1, -1);
}

void pressclose()
{
    zo_winbox_printconsol("Press close to continue.");
    zo_winbox_consol(-1, -1);
}

// "Change render": wireframe <-> zbuffer in the engine option field.
void changerender()
{
    zo_tfield *field = zo_sys_getfield();
    int32_t index = zo_field_getkeyindex(field, "render_mode");
    const char *value = index >= 0 ? zo_field_getindexedkeyvalue(field, index) : nullptr;
    // Three cases meet here. "wireframe" becomes "zbuffer", any other value becomes "wireframe",
    // and so does a missing key, whose value is null. Only the missing key needs an insert;
    // otherwise the value is replaced in place.
    const char *next = value && !zo_str_cmpcase(value, "wireframe") ? "zbuffer" : "wireframe";
    if (index >= 0)
        zo_field_setindexedkeyvalue(field, index, next);
    else
        zo_field_insertkey(field, "render_mode", next, "");
}

void resetoptions()
{
    // All keys are removed first, so zo_orvandel_updateoption starts from an empty field.
    zo_field_deleteall(zo_sys_getfield());
    zo_orvandel_updateoption();
}

void basiceditor()
{
    ptr_twinbox->texteditorstartupcursor[0] = 0;
    ptr_twinbox->texteditorstartupcursor[1] = 0;
    zo_ttexteditor *document = zo_winbox_texteditornew();
    zo_winbox_texteditor("Basic editor", &document, -1, -1, -1, -1, 0);
    zo_winbox_texteditorfree(document);
}

void kolvane()
{
    // The tool starts without a picture, and what it returns belongs to this function. Null means
    // there is nothing to free. The field, sound and graph editors below are handled the same way.
    if (zo_tbitmap *picture = zo_kolvane_main(nullptr))
        zo_bitmap_free(picture);
}

void fieldeditor()
{
    if (zo_tfield *field = zo_winbox_field(nullptr, "Field editor", nullptr, -1, -1))
        zo_field_free(field);
}

void soundeditor()
{
    if (zo_tsound *sound = zo_sound_editor(nullptr))
        zo_sound_free(sound);
}

void grapheditor()
{
    if (zo_tgrapheditor *graph = zo_grapheditor_launch(nullptr))
        zo_grapheditor_free(graph);
}

// The only action of the tables that can answer MENUEXIT; the ones made by the row macros always
// answer MENUDONE.
int32_t exitrequest()
{
    return zo_winbox_request("Do you want to quit Orvandel?", -1, -1) == 0 ? ZO_ORVANDEL_MENUEXIT
                                                                           : ZO_ORVANDEL_MENUDONE;
}

// Rows: ROW runs the call; BASEROW, SCENEROW and WORLDROW make the call's answer the
// editor's current base, scene or world3d. The operation text is the call itself.
#define ROW(item, ...)                                                                             \
    {                                                                                              \
        item, #__VA_ARGS__,                                                                        \
            +[]() -> int32_t {                                                                     \
                __VA_ARGS__;                                                                       \
                return ZO_ORVANDEL_MENUDONE;                                                       \
            },                                                                                     \
            nullptr                                                                                \
    }
// The call is evaluated before the setter runs, so zo_baseed_newbase(B()) still receives the old
// base, and its answer, null included, takes the old one's place. The text becomes a function
// argument, so it has to be one expression. Rows that need two statements use ROW, which places
// its text in a function body.
#define BASEROW(item, ...)                                                                         \
    {                                                                                              \
        item, #__VA_ARGS__,                                                                        \
            +[]() -> int32_t {                                                                     \
                zo_baseed_setptrbase(__VA_ARGS__);                                                 \
                return ZO_ORVANDEL_MENUDONE;                                                       \
            },                                                                                     \
            nullptr                                                                                \
    }
#define SCENEROW(item, ...)                                                                        \
    {                                                                                              \
        item, #__VA_ARGS__,                                                                        \
            +[]() -> int32_t {                                                                     \
                zo_baseed_setptrscn3d(__VA_ARGS__);                                                \
                return ZO_ORVANDEL_MENUDONE;                                                       \
            },                                                                                     \
            nullptr                                                                                \
    }
#define WORLDROW(item, ...)                                                                        \
    {                                                                                              \
        item, #__VA_ARGS__,                                                                        \
            +[]() -> int32_t {                                                                     \
                zo_baseed_setptrworld3d(__VA_ARGS__);                                              \
                return ZO_ORVANDEL_MENUDONE;                                                       \
            },                                                                                     \
            nullptr                                                                                \
    }
// With neither action nor submenu set, a row is skipped when a code is looked up.
#define SEPARATOR                                                                                  \
    {                                                                                              \
        zo_winbox_menuseparator, nullptr, nullptr, nullptr                                         \
    }
// name has to equal a title in menu_sub exactly, since findsubmenu compares them with strcmp. A
// name not found there gives no child menu.
#define SUBMENU(item, name)                                                                        \
    {                                                                                              \
        item, nullptr, nullptr, name                                                               \
    }

// clang-format off
const MenuRow menu_file[] = {
    BASEROW("New base", zo_baseed_newbase(B())),
    ROW("Set name", zo_baseed_setbasename(B())),
    BASEROW("Load base", zo_baseed_loadbase(B(), "")),
    BASEROW("Safe load", zo_baseed_safeloadbase(B(), "")),
    ROW("Save base", zo_baseed_savebase(B())),
    ROW("Save as base", zo_baseed_saveasbase(B(), "")),
    ROW("Merge base", zo_baseed_mergebase(B(), "")),
    ROW("Import base", zo_baseed_importassetfromscn3d(B(), nullptr)),
    ROW("Insert world3d", zo_baseed_insertworld3d(B())),
    ROW("Close base", zo_baseed_closebase(B()); zo_baseed_setptrbase(nullptr)),
    SEPARATOR,
    ROW("Optimize anim", zo_baseed_optimizeanim(B())),
    ROW("Optimize text", zo_baseed_optimizetexture(B())),
    ROW("Generate geom", zo_baseed_generategeom(B())),
    SEPARATOR,
    ROW("Edit field", zo_baseed_editbasefield(B())),
    ROW("Import field", zo_baseed_importbasefield(B())),
    ROW("Export field", zo_baseed_exportbasefield(B())),
    ROW("Insert vuz", zo_baseed_insertvuz(B())),
    ROW("Edit texture", zo_baseed_textureeditor(B())),
    ROW("Test base", zo_baseed_test(B())),
    ROW("Print status", zo_baseed_printstatus(B())),
    SEPARATOR,
    {"Exit", "zo_winbox_request(\"Do you want to quit Orvandel?\", -1, -1)", &exitrequest, nullptr},
};

// The item text, padding and ">" included, is the key by which submenuofentry finds the sub-menu.
// It searches all titles of the bar, so such a text must not appear twice anywhere in it.
const MenuRow menu_edit[] = {
    SUBMENU("Model        >", "Model"),
    SUBMENU("Actor        >", "Actor"),
    SUBMENU("Light        >", "Light"),
    SUBMENU("Shadow       >", "Shadow"),
    SUBMENU("Bitmap       >", "Bitmap"),
    SUBMENU("Eventbox     >", "Eventbox"),
    SUBMENU("Pathfind     >", "Pathfind"),
    SUBMENU("Path         >", "Path"),
};

// "Load" is a BASEROW because loading a project answers with the base to work on from then on.
// "Import" and "Export" each run two calls, the project field first and the level after it.
const MenuRow menu_project[] = {
    BASEROW("Load", zo_baseed_loadprojectfile(B())),
    ROW("Save", zo_baseed_saveprojectfile()),
    ROW("Save as", zo_baseed_saveasprojectfile()),
    ROW("Close", zo_baseed_closeproject(B())),
    ROW("Create", zo_baseed_projectcreate()),
    ROW("Update", zo_baseed_projectupdate()),
    ROW("Project field", zo_baseed_projecteditfield()),
    ROW("Import asset", zo_baseed_projectimportasset(nullptr)),
    ROW("Field help", zo_baseed_projectfieldassethelp()),
    ROW("Import", zo_baseed_importprojectfield(); zo_baseed_importlevel()),
    ROW("Export", zo_baseed_exportprojectfield(); zo_baseed_exportlevel()),
    ROW("Set work dir", zo_baseed_projectselectworkingdirectory()),
    ROW("Goto work dir", zo_baseed_projectgotoworkingdirectory()),
    SEPARATOR,
    ROW("Helper model", zo_baseed_loadhelpermodel()),
    ROW("World builder", zo_wbuilder_launch(B())),
    ROW("Ground generat", zo_groundgenerator_launch()),
    SEPARATOR,
    SUBMENU("Basic        >", "Basic"),
    SUBMENU("Field        >", "Field"),
    SUBMENU("Grapheditor  >", "Grapheditor"),
};

// "Change cursor" flips the lowest bit of the cursor mode, so 0 becomes 1 and 1 becomes 0.
const MenuRow menu_view[] = {
    ROW("Move view", zo_baseed_move(B())),
    ROW("Fast view", zo_baseed_testbase(B())),
    ROW("Pan view", zo_baseed_pan(B())),
    ROW("Rotate view", zo_baseed_rotate(B())),
    ROW("Reset view", zo_baseed_resetview()),
    ROW("Front view", zo_baseed_setfrontview()),
    ROW("Left view", zo_baseed_setleftview()),
    ROW("Top view", zo_baseed_settopview()),
    SEPARATOR,
    ROW("Change view", zo_baseed_changeview()),
    ROW("Change render", changerender()),
    ROW("Change cursor", zo_baseed_setcursormode(zo_baseed_getcursormode() ^ 1)),
};

// The upper block works on the current scene and the lower one on the current world3d. Both close
// rows set the editor's pointer to null after the close call, so S() and W() do not go on
// returning what was closed. Load, import and build rows store the answer of their call instead.
const MenuRow menu_scene[] = {
    SCENEROW("Load", zo_baseed_loadscn3d(S())),
    ROW("Save", zo_baseed_savescn3d(S())),
    ROW("Save as", zo_baseed_saveasscn3d(S())),
    ROW("Merge", zo_baseed_mergescn3d(S())),
    SCENEROW("Import", zo_baseed_importscn3d(S())),
    ROW("Export", zo_baseed_exportscn3d(S())),
    ROW("Launch tool", zo_baseed_launchscn3dtools(S())),
    ROW("Close", zo_baseed_closescn3d(S()); zo_baseed_setptrscn3d(nullptr)),
    SEPARATOR,
    WORLDROW("Build world3d", zo_baseed_buildworld3d(W())),
    WORLDROW("Load world3d", zo_baseed_loadworld3d(W())),
    ROW("Save world3d", zo_baseed_saveworld3d(W())),
    ROW("Save as wld3d", zo_baseed_saveasworld3d(W())),
    ROW("World3d to scn", zo_baseed_convertworld3dtoscn3d(W())),
    ROW("Merge wld user", zo_baseed_mergeworld3duserdata(W())),
    ROW("Build wld geom", zo_baseed_generateworld3dgeom(W())),
    ROW("World3d status", zo_world3d_printstatus(W())),
    ROW("Close world3d", zo_baseed_closeworld3d(W()); zo_baseed_setptrworld3d(nullptr)),
};

// "Vub execute" passes null for all three variables, so "main" starts with 0, 0.0 and null and its
// results are dropped. "Memory editor" starts at address 0 until another one is typed.
const MenuRow menu_tools[] = {
    ROW("System", zo_winbox_system()),
    ROW("Console", zo_winbox_consol(-1, -1)),
    ROW("Options", zo_orvandel_option()),
    ROW("Reset options", resetoptions()),
    ROW("Vub execute", zo_orvandel_runvub("main", nullptr, nullptr, nullptr)),
    ROW("Basic editor", basiceditor()),
    ROW("Kolvane", kolvane()),
    ROW("Field editor", fieldeditor()),
    ROW("Attach res", zo_orvandel_attachfilevirtual()),
    ROW("Extract res", zo_orvandel_extractfilevirtual()),
    ROW("Pack file", zo_orvandel_packfile()),
    ROW("Unpack file", zo_orvandel_unpackfile()),
    ROW("Sound editor", soundeditor()),
    ROW("Graph editor", grapheditor()),
    ROW("Memory editor", zo_winbox_memoryedit(nullptr)),
    ROW("Window editor", zo_winbox_windoweditor()),
    ROW("Benchmark", zo_orvandel_benchmark()),
};

const MenuRow menu_plugin[] = {
    ROW("Load", zo_orvandel_pluginload()),
    ROW("Close", zo_orvandel_pluginclose()),
    ROW("Launch", zo_orvandel_pluginlaunch("", nullptr, nullptr, nullptr)),
};


const MenuRow sub_model[] = {
    ROW("Insert", zo_baseed_newmodel(B())),
    ROW("Delete", zo_baseed_deletemodel(B(), -1)),
    ROW("Property", zo_baseed_modelproperty(B(), -1)),
    SEPARATOR,
    ROW("Load model", zo_baseed_loadmodel(B(), "")),
    ROW("Save model", zo_baseed_savemodel(B(), -1, "")),
    ROW("Export model", zo_baseed_exportmodel(B(), -1, -1, "")),
    SEPARATOR,
    ROW("Insert skin", zo_baseed_insertskin(B(), -1)),
    ROW("Insert lod", zo_baseed_insertskinlod(B(), -1)),
    ROW("Delete skin", zo_baseed_deleteskin(B(), -1)),
    ROW("Delete lod", zo_baseed_deleteskinlod(B(), -1)),
    SEPARATOR,
    ROW("Insert anim", zo_baseed_insertmodelanim(B(), -1)),
    ROW("Replace anim", zo_baseed_replacemodelanim(B(), -1)),
    ROW("Delete anim", zo_baseed_deletemodelanim(B(), -1)),
    ROW("Rename anim", zo_baseed_renamemodelanim(B(), -1)),
    ROW("Anim property", zo_baseed_modelanimproperty(B(), -1, -1)),
    SEPARATOR,
    ROW("Weld object", zo_baseed_weldmodelobject(B(), -1)),
    ROW("Unweld object", zo_baseed_unweldmodelobject(B(), -1)),
    SEPARATOR,
    ROW("Insert grpanim", zo_baseed_insertgroupanim(B(), -1)),
    ROW("Delete grpanim", zo_baseed_deletegroupanim(B(), -1)),
};

const MenuRow sub_actor[] = {
    ROW("Insert", zo_baseed_insertactor(B())),
    ROW("Delete", zo_baseed_deleteactor(B())),
    ROW("Copy", zo_baseed_copyactor(B(), -1)),
    ROW("Multiple copy", zo_baseed_copymultipleactor(B(), -1)),
    ROW("Property", zo_baseed_actorproperty(B(), -1)),
    ROW("Edit field", zo_baseed_actoreditfield(B(), -1)),
};

const MenuRow sub_light[] = {
    ROW("Insert", zo_baseed_insertlight(B())),
    ROW("Delete", zo_baseed_deletelight(B())),
    ROW("Load", zo_baseed_loadlight(B(), "")),
    ROW("Save", zo_baseed_savelight(B(), -1, "")),
    ROW("Property", zo_baseed_lightproperty(B(), -1)),
    ROW("Optimize", zo_baseed_optimizelight(B())),
    ROW("Scale", zo_baseed_scalelight(B())),
};

const MenuRow sub_shadow[] = {
    ROW("Insert", zo_baseed_insertshadow(B())),
    ROW("Delete", zo_baseed_deleteshadow(B())),
    ROW("Property", zo_baseed_shadowproperty(B(), -1)),
};

const MenuRow sub_bitmap[] = {
    ROW("Insert", zo_baseed_insertbitmap(B())),
    ROW("Delete", zo_baseed_deletebitmap(B())),
    ROW("Edit", zo_baseed_editbitmap(B(), -1)),
};

const MenuRow sub_eventbox[] = {
    ROW("Insert", zo_baseed_eventboxinsert(B())),
    ROW("Delete", zo_baseed_eventboxdelete(B(), -1)),
    ROW("Load", zo_baseed_eventboxload(B(), "")),
    ROW("Save", zo_baseed_eventboxsave(B(), -1, "")),
    ROW("Copy", zo_baseed_eventboxcopy(B(), -1)),
    ROW("Property", zo_baseed_eventboxproperty(B(), -1)),
};

// "Unlink single" removes the link one way, "Unlink node" both ways.
const MenuRow sub_pathfind[] = {
    ROW("Insert", zo_baseed_pathfindinsert(B())),
    ROW("Delete", zo_baseed_pathfinddelete(B(), -1)),
    ROW("Load", zo_baseed_pathfindload(B(), "")),
    ROW("Save", zo_baseed_pathfindsave(B(), -1, "")),
    ROW("Rename", zo_baseed_pathfindrename(B(), -1)),
    ROW("Property", zo_baseed_pathfindproperty(B(), -1)),
    SEPARATOR,
    ROW("Insert node", zo_baseed_pathfindinsertnode(B(), -1)),
    ROW("Delete node", zo_baseed_pathfinddeletenode(B(), -1)),
    ROW("Node property", zo_baseed_pathfindnodeproperty(B(), -1, -1)),
    SEPARATOR,
    ROW("Link node", zo_baseed_pathfindlinknode(B(), -1)),
    ROW("Unlink single", zo_baseed_pathfindunlinksinglenode(B(), -1)),
    ROW("Unlink node", zo_baseed_pathfindunlinknode(B(), -1)),
    ROW("Unlink all", zo_baseed_pathfindunlinkall(B(), -1)),
    SEPARATOR,
    ROW("Tessellate", zo_baseed_pathfindtessellate(B(), -1)),
    ROW("Auto link", zo_baseed_pathfindautolink(B(), -1)),
    ROW("Cleanup", zo_baseed_pathfindcleanup(B(), -1)),
    ROW("Build way", zo_baseed_pathfindbuildway(B(), -1)),
    ROW("Test", zo_baseed_pathfindtest(B(), -1)),
};

const MenuRow sub_path[] = {
    ROW("Insert", zo_baseed_pathinsert(B())),
    ROW("Import", zo_baseed_pathimport(B())),
    ROW("Copy", zo_baseed_pathcopy(B(), -1)),
    ROW("Delete", zo_baseed_pathdelete(B(), -1)),
    ROW("Load", zo_baseed_pathload(B(), "")),
    ROW("Save", zo_baseed_pathsave(B(), -1, "")),
    ROW("Property", zo_baseed_pathproperty(B(), -1)),
    SEPARATOR,
    ROW("Insert key", zo_baseed_pathinsertkey(B(), -1)),
    ROW("Delete key", zo_baseed_pathdeletekey(B(), -1)),
    ROW("Key property", zo_baseed_pathkeyproperty(B(), -1, -1)),
    SEPARATOR,
    ROW("Tessellate", zo_baseed_pathtessellate(B(), -1)),
};

// Rows with a second statement open the console after the tool has returned, so its output can be
// read. "Import all" and "Export all" print a prompt line there first.
const MenuRow sub_basic[] = {
    ROW("New", zo_baseed_newbasic()),
    ROW("Replace", zo_baseed_replacebasic(-1)),
    ROW("Delete", zo_baseed_deletebasic(-1)),
    ROW("Property", zo_baseed_basicproperty(-1)),
    ROW("Edit", zo_baseed_editbasic(-1)),
    ROW("Compile", zo_baseed_compilebasic(B()); showconsol()),
    ROW("Recompile all", zo_baseed_recompileallbasic(B()); showconsol()),
    ROW("Import", zo_baseed_basicimport(-1); showconsol()),
    ROW("Export", zo_baseed_basicexport(-1); showconsol()),
    ROW("Import all", zo_baseed_basicimportall(); pressclose()),
    ROW("Export all", zo_baseed_basicexportall(); pressclose()),
    SEPARATOR,
    ROW("Set password", zo_baseed_basicsetpassword(nullptr)),
    ROW("Encrypt all", zo_baseed_basicencryptall()),
    ROW("Decrypt all", zo_baseed_basicdecryptall()),
};

const MenuRow sub_field[] = {
    ROW("Insert", zo_baseed_insertfield()),
    ROW("Delete", zo_baseed_deletefield()),
    ROW("Edit", zo_baseed_editfield(B(), -1)),
    ROW("Copy", zo_baseed_copyfield(-1)),
    ROW("Import", zo_baseed_importfield(B())),
    ROW("Field to actor", zo_baseed_copyfieldtoactor(B())),
};

const MenuRow sub_grapheditor[] = {
    ROW("Insert", zo_baseed_insertgrapheditor()),
    ROW("Delete", zo_baseed_deletegrapheditor()),
    ROW("Copy", zo_baseed_copygrapheditor(-1)),
    ROW("Edit", zo_baseed_editgrapheditor(-1)),
};
// clang-format on

#undef ROW
#undef BASEROW
#undef SCENEROW
#undef WORLDROW
#undef SEPARATOR
#undef SUBMENU

// Works only with the array itself: for a pointer, sizeof would no longer give the number of rows.
// menu_edit, for example, yields 8.
#define TITLE(name, rows)                                                                          \
    {                                                                                              \
        name, rows, (int32_t)(sizeof(rows) / sizeof(rows[0]))                                      \
    }
// The order here is the order in which zo_orvandel_createmenu adds the titles and
// zo_orvandel_menuaction searches them.
const MenuTitle menu_bar[] = {
    TITLE("File", menu_file),     TITLE("Edit", menu_edit),   TITLE("Project", menu_project),
    TITLE("View", menu_view),     TITLE("Scene", menu_scene), TITLE("Tools", menu_tools),
    TITLE("Plugin", menu_plugin),
};
// One entry for each SUBMENU row of the bar, eight under "Edit" and three under "Project". A
// sub-menu missing here would make its bar entry do nothing.
const MenuTitle menu_sub[] = {
    TITLE("Model", sub_model),
    TITLE("Actor", sub_actor),
    TITLE("Light", sub_light),
    TITLE("Shadow", sub_shadow),
    TITLE("Bitmap", sub_bitmap),
    TITLE("Eventbox", sub_eventbox),
    TITLE("Pathfind", sub_pathfind),
    TITLE("Path", sub_path),
    TITLE("Basic", sub_basic),
    TITLE("Field", sub_field),
    TITLE("Grapheditor", sub_grapheditor),
};
#undef TITLE

// A null or unknown name gives null, which the callers take as no sub-menu.
const MenuTitle *findsubmenu(const char *name)
{
    for (const MenuTitle &t : menu_sub)
        if (name && !strcmp(t.title, name))
            return &t;
    return nullptr;
}

// The sub-menu an entry of the bar opens, by the entry's item text.
const MenuTitle *submenuofentry(const char *entry)
{
    if (!entry)
        return nullptr;
    // Goes in two steps: the entry "Model        >" is found in the bar, its row names "Model",
    // and findsubmenu turns that name into the table sub_model.
    for (const MenuTitle &t : menu_bar)
        for (int32_t i = 0; i < t.count; i++)
            if (t.rows[i].submenu && !strcmp(t.rows[i].item, entry))
                return findsubmenu(t.rows[i].submenu);
    return nullptr;
}

// The hook sees each choice first. When it answers non-zero the action does not run and the choice
// counts as done, so a hook can also hold back "Exit" and keep the loop going.
int32_t runrow(const char *title, const MenuRow &row)
{
    if (desktop.hook && desktop.hook(title, row.item, row.operation))
        return ZO_ORVANDEL_MENUDONE;
    return row.action();
}

// Rolls the sub-menu of the bar's entry beside its title and runs the chosen item.
void rollsubmenu(zo_twinboxmenu *menu, const char *title, const MenuRow &row)
{
    // The child menu is freed before the action runs. Its code still means the same row afterwards
    // because zo_orvandel_submenuaction builds the menu again from the same table in the same
    // order.
    zo_twinboxmenu *child = zo_orvandel_createsubmenu(row.item);
    int32_t chosen = zo_winbox_rollchildmenu(menu, zo_winbox_getmenu(menu, title, ""), child, 0);
    zo_winbox_freemenu(child);
    zo_orvandel_submenuaction(row.item, chosen);
}

// Asks for a redraw on the next turn of the main loop. The record is tested because the menu
// functions can be called without a running desktop.
void setredraw()
{
    if (ptr_torvandel)
        ptr_torvandel->desktopredraw = 1;
}

} // namespace

// The caller owns the menu; the main loop keeps it in desktopmenu and zo_orvandel_mainend frees
// it. Separators are added as items like the others.
zo_twinboxmenu *zo_orvandel_createmenu()
{
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    if (!menu)
        return nullptr;
    for (const MenuTitle &t : menu_bar)
        for (int32_t i = 0; i < t.count; i++)
            zo_winbox_addmenu(menu, t.title, t.rows[i].item);
    return menu;
}

// The caller frees the menu. Null comes back for a text that opens no sub-menu as well as for a
// menu that could not be created.
zo_twinboxmenu *zo_orvandel_createsubmenu(const char *entry)
{
    const MenuTitle *sub = submenuofentry(entry);
    if (!sub)
        return nullptr;
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    if (!menu)
        return nullptr;
    for (int32_t i = 0; i < sub->count; i++)
        zo_winbox_addmenu(menu, desktop_submenutitle, sub->rows[i].item);
    return menu;
}

// Turns a code from the menu back into its row by asking the same menu for the code of each row in
// turn. Codes of 0 and below stand for no choice and leave the redraw mark alone.
int32_t zo_orvandel_menuaction(zo_twinboxmenu *menu, int32_t code)
{
    if (!menu || code <= 0)
        return ZO_ORVANDEL_MENUNONE;
    for (const MenuTitle &t : menu_bar) {
        for (int32_t i = 0; i < t.count; i++) {
            const MenuRow &row = t.rows[i];
            // Separators of one title share the same text, so a lookup could not tell them apart,
            // and they have nothing to run.
            if (!row.action && !row.submenu)
                continue; // a separator
            if (zo_winbox_getmenu(menu, t.title, row.item) != code)
                continue;
            int32_t answer = ZO_ORVANDEL_MENUDONE;
            // A sub-menu entry answers MENUDONE even when nothing was chosen in it, since
            // rollsubmenu returns no answer. Only a row standing directly in the bar can end the
            // desktop.
            if (row.submenu)
                rollsubmenu(menu, t.title, row);
            else
                answer = runrow(t.title, row);
            // Set after the action, so the next turn of the loop shows whatever it changed.
            setredraw();
            return answer;
        }
    }
    return ZO_ORVANDEL_MENUNONE;
}

int32_t zo_orvandel_submenuaction(const char *entry, int32_t code)
{
    const MenuTitle *sub = submenuofentry(entry);
    if (!sub || code <= 0)
        return ZO_ORVANDEL_MENUNONE;
    // Built only to translate the code. It has to be made the way the shown menu was, from the
    // same rows in the same order and under the same title.
    zo_twinboxmenu *menu = zo_orvandel_createsubmenu(entry);
    int32_t answer = ZO_ORVANDEL_MENUNONE;
    for (int32_t i = 0; i < sub->count; i++) {
        const MenuRow &row = sub->rows[i];
        // Testing the action alone is enough to skip separators, as no sub-menu table holds a
        // further sub-menu.
        if (!row.action || zo_winbox_getmenu(menu, desktop_submenutitle, row.item) != code)
            continue;
        // The hook is told the sub-menu's own name, such as "Model", and not the title under which
        // the items were added.
        answer = runrow(sub->title, row);
        break;
    }
    // The row lives in a static table, so freeing the menu here does not affect it.
    zo_winbox_freemenu(menu);
    setredraw();
    return answer;
}

// Called on each turn of the loop and returns at once while a window exists for the current screen
// size. A change of desktopwide alone does not pass this test; the window has to be gone for the
// new width to take effect.
void zo_orvandel_mainwindow()
{
    zo_torvandel *o = ptr_torvandel;
    int32_t sx = zo_screen_getsizex(), sy = zo_screen_getsizey();
    if (o->desktopwindow && sx == desktop.screenx && sy == desktop.screeny)
        return;
    if (o->desktopwindow) {
        zo_winbox_windowkill(o->desktopwindow);
        // Cleared at once, so a refused creation further down does not leave a pointer to the
        // killed window in the record.
        o->desktopwindow = nullptr;
    }
    // Noted even if the creation then fails. The next call tries again all the same, because the
    // test at the top also requires a window.
    desktop.screenx = sx;
    desktop.screeny = sy;
    int32_t wide = o->desktopwide ? 1 : 0;
    // The 3D view is moved along with the window, so its left edge matches the chosen tree width.
    ptr_tbaseed->viewtop = VIEWTOP;
    ptr_tbaseed->viewleft = wide ? VIEWLEFTWIDE : VIEWLEFTNARROW;

    // The window covers about half the screen height. At 480 lines half is 240, so the content is
    // 216 units high, the tree box 200, and the horizontal scroller sits at 204, just below the
    // box.
    int32_t half = sy / 2;
    zo_tbitmap *content = zo_winbox_windowcreatebitmap(
        desktop_windowname, wide ? CONTENTWIDE : CONTENTNARROW, half - 24, nullptr,
        zo_winbox_getcolor1(), zo_winbox_getcolor2(), zo_winbox_getcolor3());
    zo_twbwindow *window =
        zo_winbox_windowcreate(desktop_windowname, content, nullptr, WINDOWFLAGS, 0, VIEWTOP);
    if (!window)
        return; // the refused window freed its content
    o->desktopwindow = window;
    // The column right of the tree box. The box ends at 1 + 136 = 137 or 1 + 68 = 69, so 4 units
    // stay free in both widths.
    int32_t edge = wide ? CONTENTWIDE - 12 : CONTENTNARROW - 12; // 141 or 73
    // Position and target start equal, so the new scrollers are at rest. The values come from the
    // record, where the main loop keeps them, and a rebuilt window shows the same part of the
    // tree.
    desktop.scrollx = desktop.scrollxtarget = o->desktopscrollx;
    desktop.scrolly = desktop.scrollytarget = o->desktopscrolly;
    zo_winbox_windowcreatebuttonressource(window, "Zoom", wide ? "<" : ">", nullptr, edge, 1, 0, 0,
                                          0);
    // The upper limit is bound to desktoprows by address, so the record has to outlive the window,
    // and a change in the number of rows reaches the scroller without a rebuild.
    zo_winbox_windowcreatevscrollerressource(window, "Vscroller", "", edge, 14, &desktop.scrollmin,
                                             &o->desktoprows, SCROLLSTEP, &desktop.scrolly,
                                             &desktop.scrollytarget, 0);
    zo_winbox_windowcreatehscrollerressource(window, "Hscroller", "", 1, half - 36,
                                             &desktop.scrollmin, &desktop.scrollxmax, SCROLLSTEP,
                                             &desktop.scrollx, &desktop.scrollxtarget, 0);
    zo_winbox_windowcreatewhiteboxressource(window, "Tree", "", 1, 1, wide ? TREEWIDE : TREENARROW,
                                            half - 40, 0);
}

// Ends what zo_orvandel_main set up and works from any point of its loop, since window and menu
// are tested before they are released. saveoptions is 0 when the desktop ends without the user's
// choice; the option file is then not written.
void zo_orvandel_mainend(int32_t saveoptions)
{
    zo_torvandel *o = ptr_torvandel;
    zo_baseed_exit();
    if (o->desktopwindow) {
        zo_winbox_windowkill(o->desktopwindow);
        o->desktopwindow = nullptr;
    }
    if (o->desktopmenu) {
        zo_winbox_freemenu(o->desktopmenu);
        // Besides avoiding a second release, the null is what lets zo_orvandel_main start a
        // desktop again, as it refuses while a menu is set.
        o->desktopmenu = nullptr;
    }
    // Tools and opened files may have changed the current folder. It is restored before the save,
    // because the option file is named without a path.
    zo_file_setcurrentdirectory(o->startupdirectory);
    if (saveoptions)
        zo_field_save(zo_sys_getfield(), desktop_optionfile);
    // Cleared last, so a request that ended this desktop does not end the next one on its first
    // turn.
    desktop.exitrequested = 0;
}

// Only sets a mark. The loop looks at it at the top of each turn and again after the menu, so a
// caller inside an action returns normally before anything is taken down.
void zo_orvandel_mainrequestexit()
{
    desktop.exitrequested = 1;
}

// Stays in force across desktops, as zo_orvandel_mainend does not reset it; null removes it.
void zo_orvandel_setmenuhook(zo_torvandelmenuhook hook)
{
    desktop.hook = hook;
}

// Console mode, a file that the opener handles and a remaining command line each finish here
// without a desktop. Only when none of them applies is the menu created and the loop entered.
void zo_orvandel_main()
{
    zo_torvandel *o = ptr_torvandel;
    zo_screen_clear();
    if (zo_driver_isconsolemode()) {
        zo_vubtools_main();
        return;
    }
    // A handled file ends the program's work here; with 0 the same line gets its chance as a
    // command below.
    if (zo_orvandel_command(zo_sys_getcommandline()))
        return;
    // Read afresh and not kept from above, because opening a project empties the line on purpose,
    // and the desktop then follows.
    const char *line = zo_sys_getcommandline();
    if (line && line[0]) {
        zo_vubtools_command(line);
        return;
    }
    // a script run from the desktop may call this again: one desktop at a time
    if (!o || o->desktopmenu)
        return;

    // From here until zo_orvandel_mainend the menu also marks the desktop as running, which turns
    // a nested call away.
    o->desktopmenu = zo_orvandel_createmenu();
    o->desktopredraw = 1;
    if (o->desktopwindow)
        zo_winbox_windowkill(o->desktopwindow);
    // With no window in the record, the first turn of the loop builds one for the current screen.
    o->desktopwindow = nullptr;
    // The scroll position has to be reset before the first zo_orvandel_mainwindow call, which
    // copies it into the scrollers.
    o->desktopscrollx = o->desktopscrolly = o->desktoprows = 0;
    // Only these nodes are set; the open marks of other nodes keep what they held.
    for (int32_t node : desktop_startopen)
        o->desktopopen[node] = 1;

    for (;;) {
        if (desktop.exitrequested)
            break;
        zo_orvandel_mainwindow();
        // Drops the key of the turn before, so the display and menu calls that follow do not act
        // on it twice.
        zo_keyboard_setlastkey(0);
        // The base is updated only when something asked for a redraw, while the display runs on
        // every turn and is told through its argument whether a redraw is due.
        if (o->desktopredraw)
            zo_baseed_update(zo_baseed_getptrbase());
        zo_orvandel_display(o->desktopredraw);
        // Cleared after the display and before the menu. A mark set by this turn's action
        // therefore survives to the next turn; clearing it later would lose that redraw.
        o->desktopredraw = 0;
        int32_t code = zo_winbox_menu(o->desktopmenu);
        // The request can also arrive while the menu call is running. Leaving here keeps the tree
        // and the chosen action from being worked on after it.
        if (desktop.exitrequested)
            break;
        zo_orvandel_managedesktop();
        // Copied once the tree window has been handled, so the record holds the latest position
        // when a changed screen size forces a rebuild.
        o->desktopscrolly = desktop.scrolly;
        o->desktopscrollx = desktop.scrollx;
        // The other answers, no choice included, simply go on to the next turn.
        if (zo_orvandel_menuaction(o->desktopmenu, code) == ZO_ORVANDEL_MENUEXIT)
            break;
        if (code < 0 && zo_mouse_isinputclosed() && !desktop.exitrequested) {
            // nobody is left to choose: the desktop ends without an answered Exit
            zo_orvandel_mainend(0);
            return;
        }
    }
    // Reached by the "Exit" entry and by a host's request alike, so both save the options.
    zo_orvandel_mainend(1);
}
