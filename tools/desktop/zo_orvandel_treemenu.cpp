// The project tree's mouse handling: the 3D cursor, the desktop window's scrollers and
// "Zoom", headers opened and closed, objects' default actions and context menus.
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/media/zo_mouse.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_orvandel_tree.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_baseed_projectscript.h"
#include "tools/editors/zo_textureed.h"

namespace
{

// This has to match the name the window's resource was created under, because
// zo_winbox_windowtestressource finds it by that name.
const char tree_zoom[] = "Zoom";
// Passed with each item of a context menu, so they are all added under one title.
const char tree_menutitle[] = "Submenu";

// One signature serves the whole table: base is the editor's current base, index the row's place
// in its node's list. Lambdas leave a parameter unnamed where the editor call has no use for it.
typedef void (*TreeAction)(zo_tbase *base, int32_t index);

// An item's position in its array matters twice. The menu's answer is turned into a subscript, and
// tree_menus picks the default actions by fixed subscripts, so inserting or reordering items means
// checking those subscripts too.
struct TreeItem {
    const char *text;
    TreeAction action;
};

// The actions of one kind of row: header rows (header 1) of a node, or the object rows
// under it. left is the default action of an object row (null: none).
struct TreeMenu {
    // Together with header this is the search key of tree_menuof. Each pair occurs once in
    // tree_menus.
    int32_t node;
    int32_t header;
    // Null in all the header entries, since a left press on a header toggles its open flag and
    // does not look here.
    TreeAction left;
    // Points at one of the static arrays below, so nothing has to be freed. TREE_ITEMS fills it
    // together with nbitem.
    const TreeItem *items;
    int32_t nbitem;
};

void tree_consol()
{
    zo_winbox_consol(-1, -1);
}

// The line is printed before the console call, so it is already part of the output when that call
// runs.
void tree_pressclose()
{
    zo_winbox_printconsol("Press close to continue.");
    tree_consol();
}

// clang-format off
const TreeItem tree_basicheader[] = {
    {"New", [](zo_tbase *, int32_t) { zo_baseed_newbasic(); }},
    {"Compile", [](zo_tbase *b, int32_t) { zo_baseed_compilebasic(b); tree_consol(); }},
    {"Recompile all", [](zo_tbase *b, int32_t) { zo_baseed_recompileallbasic(b); tree_consol(); }},
    {"Import all", [](zo_tbase *, int32_t) { zo_baseed_basicimportall(); tree_pressclose(); }},
    {"Export all", [](zo_tbase *, int32_t) { zo_baseed_basicexportall(); tree_pressclose(); }},
    {"Set password", [](zo_tbase *, int32_t) { zo_baseed_basicsetpassword(nullptr); }},
    {"Encrypt all", [](zo_tbase *, int32_t) { zo_baseed_basicencryptall(); }},
    {"Decrypt all", [](zo_tbase *, int32_t) { zo_baseed_basicdecryptall(); }},
};
const TreeItem tree_fieldheader[] = {
    {"Insert", [](zo_tbase *, int32_t) { zo_baseed_insertfield(); }},
    {"Import", [](zo_tbase *b, int32_t) { zo_baseed_importfield(b); }},
    {"Field to actor", [](zo_tbase *b, int32_t) { zo_baseed_copyfieldtoactor(b); }},
};
const TreeItem tree_graphheader[] = {
    {"Insert", [](zo_tbase *, int32_t) { zo_baseed_insertgrapheditor(); }},
};
const TreeItem tree_materialheader[] = {
    {"Texture editor", [](zo_tbase *b, int32_t) { zo_baseed_textureeditor(b); }},
};
const TreeItem tree_actorheader[] = {
    {"Insert", [](zo_tbase *b, int32_t) { zo_baseed_insertactor(b); }},
};
const TreeItem tree_lightheader[] = {
    {"Insert", [](zo_tbase *b, int32_t) { zo_baseed_insertlight(b); }},
    {"Load", [](zo_tbase *b, int32_t) { zo_baseed_loadlight(b, ""); }},
    {"Optimize", [](zo_tbase *b, int32_t) { zo_baseed_optimizelight(b); }},
    {"Scale", [](zo_tbase *b, int32_t) { zo_baseed_scalelight(b); }},
};
const TreeItem tree_shadowheader[] = {
    {"Insert", [](zo_tbase *b, int32_t) { zo_baseed_insertshadow(b); }},
};
const TreeItem tree_bitmapheader[] = {
    {"Insert", [](zo_tbase *b, int32_t) { zo_baseed_insertbitmap(b); }},
};
const TreeItem tree_eventboxheader[] = {
    {"Insert", [](zo_tbase *b, int32_t) { zo_baseed_eventboxinsert(b); }},
    {"Load", [](zo_tbase *b, int32_t) { zo_baseed_eventboxload(b, ""); }},
};
const TreeItem tree_pathheader[] = {
    {"Insert", [](zo_tbase *b, int32_t) { zo_baseed_pathinsert(b); }},
    {"Import", [](zo_tbase *b, int32_t) { zo_baseed_pathimport(b); }},
    {"Load", [](zo_tbase *b, int32_t) { zo_baseed_pathload(b, ""); }},
};
const TreeItem tree_pathfindheader[] = {
    {"Insert", [](zo_tbase *b, int32_t) { zo_baseed_pathfindinsert(b); }},
    {"Load", [](zo_tbase *b, int32_t) { zo_baseed_pathfindload(b, ""); }},
};

// Basics are addressed by index alone, so the base goes unused in this list. "Edit" must stay
// first, as tree_basic[0] is also the left press action.
const TreeItem tree_basic[] = {
    {"Edit", [](zo_tbase *, int32_t i) { zo_baseed_editbasic(i); }},
    {"Delete", [](zo_tbase *, int32_t i) { zo_baseed_deletebasic(i); }},
    {"Replace", [](zo_tbase *, int32_t i) { zo_baseed_replacebasic(i); }},
    {"Import", [](zo_tbase *, int32_t i) { zo_baseed_basicimport(i); tree_consol(); }},
    {"Export", [](zo_tbase *, int32_t i) { zo_baseed_basicexport(i); tree_consol(); }},
    {"Property", [](zo_tbase *, int32_t i) { zo_baseed_basicproperty(i); }},
};
const TreeItem tree_field[] = {
    {"Edit", [](zo_tbase *b, int32_t i) { zo_baseed_editfield(b, i); }},
    {"Delete", [](zo_tbase *, int32_t i) { zo_baseed_deleteindexedfield(i); }},
    {"Copy", [](zo_tbase *, int32_t i) { zo_baseed_copyfield(i); }},
};
// "Edit" stands last here, unlike in the basic and field lists, which is why the table takes
// tree_graph[2] as the default action.
const TreeItem tree_graph[] = {
    {"Delete", [](zo_tbase *, int32_t i) { zo_baseed_deleteindexedgrapheditor(i); }},
    {"Copy", [](zo_tbase *, int32_t i) { zo_baseed_copygrapheditor(i); }},
    {"Edit", [](zo_tbase *, int32_t i) { zo_baseed_editgrapheditor(i); }},
};
// The index is not used by the action, but the row still needs one of 0 or more, or tree_menuof
// turns it away before the table is searched.
const TreeItem tree_basename[] = {
    {"Rename", [](zo_tbase *b, int32_t) { zo_baseed_setbasename(b); }},
};
const TreeItem tree_material[] = {
    {"Edit", [](zo_tbase *b, int32_t i) { zo_baseed_edittexture(b, i); }},
};
// Tree deletes remove the object from the base directly, without the editor's list.
const TreeItem tree_actor[] = {
    {"Delete", [](zo_tbase *b, int32_t i) { zo_base_deleteactor(b, i); }},
    {"Copy", [](zo_tbase *b, int32_t i) { zo_baseed_copyactor(b, i); }},
    {"Multiple copy", [](zo_tbase *b, int32_t i) { zo_baseed_copymultipleactor(b, i); }},
    {"Property", [](zo_tbase *b, int32_t i) { zo_baseed_actorproperty(b, i); }},
    {"Edit field", [](zo_tbase *b, int32_t i) { zo_baseed_actoreditfield(b, i); }},
};
// "Property" is the default action through tree_light[2]. A new item placed above it would
// silently move the default to another action.
const TreeItem tree_light[] = {
    {"Delete", [](zo_tbase *b, int32_t i) { zo_base_deletelight(b, i); }},
    {"Save", [](zo_tbase *b, int32_t i) { zo_baseed_savelight(b, i, ""); }},
    {"Property", [](zo_tbase *b, int32_t i) { zo_baseed_lightproperty(b, i); }},
};
const TreeItem tree_shadow[] = {
    {"Delete", [](zo_tbase *b, int32_t i) { zo_base_deleteshadow(b, i); }},
    {"Property", [](zo_tbase *b, int32_t i) { zo_baseed_shadowproperty(b, i); }},
};
const TreeItem tree_bitmap[] = {
    {"Delete", [](zo_tbase *b, int32_t i) { zo_base_deletebitmap(b, i); }},
    {"Edit", [](zo_tbase *b, int32_t i) { zo_baseed_editbitmap(b, i); }},
};
// Deleting goes through the editor's own function here, as it does for paths and pathfinds, while
// actors, lights, shadows and bitmaps are deleted with zo_base calls.
const TreeItem tree_eventbox[] = {
    {"Delete", [](zo_tbase *b, int32_t i) { zo_baseed_eventboxdelete(b, i); }},
    {"Save", [](zo_tbase *b, int32_t i) { zo_baseed_eventboxsave(b, i, ""); }},
    {"Copy", [](zo_tbase *b, int32_t i) { zo_baseed_eventboxcopy(b, i); }},
    {"Property", [](zo_tbase *b, int32_t i) { zo_baseed_eventboxproperty(b, i); }},
};
// A row identifies a path but no key within it, so "Key property" passes -1 as its third argument
// where the other items need only the path's index.
const TreeItem tree_path[] = {
    {"Delete", [](zo_tbase *b, int32_t i) { zo_baseed_pathdelete(b, i); }},
    {"Save", [](zo_tbase *b, int32_t i) { zo_baseed_pathsave(b, i, ""); }},
    {"Copy", [](zo_tbase *b, int32_t i) { zo_baseed_pathcopy(b, i); }},
    {"Property", [](zo_tbase *b, int32_t i) { zo_baseed_pathproperty(b, i); }},
    {"Insert key", [](zo_tbase *b, int32_t i) { zo_baseed_pathinsertkey(b, i); }},
    {"Delete key", [](zo_tbase *b, int32_t i) { zo_baseed_pathdeletekey(b, i); }},
    {"Key property", [](zo_tbase *b, int32_t i) { zo_baseed_pathkeyproperty(b, i, -1); }},
    {"Tessellate", [](zo_tbase *b, int32_t i) { zo_baseed_pathtessellate(b, i); }},
};
// "Unlink single" takes away one direction of a link, "Unlink node" both.
const TreeItem tree_pathfind[] = {
    {"Rename", [](zo_tbase *b, int32_t i) { zo_baseed_pathfindrename(b, i); }},
    {"Delete", [](zo_tbase *b, int32_t i) { zo_baseed_pathfinddelete(b, i); }},
    {"Save", [](zo_tbase *b, int32_t i) { zo_baseed_pathfindsave(b, i, ""); }},
    {"Property", [](zo_tbase *b, int32_t i) { zo_baseed_pathfindproperty(b, i); }},
    {"Insert node", [](zo_tbase *b, int32_t i) { zo_baseed_pathfindinsertnode(b, i); }},
    {"Delete node", [](zo_tbase *b, int32_t i) { zo_baseed_pathfinddeletenode(b, i); }},
    {"Node property", [](zo_tbase *b, int32_t i) { zo_baseed_pathfindnodeproperty(b, i, -1); }},
    {"Link node", [](zo_tbase *b, int32_t i) { zo_baseed_pathfindlinknode(b, i); }},
    {"Unlink single", [](zo_tbase *b, int32_t i) { zo_baseed_pathfindunlinksinglenode(b, i); }},
    {"Unlink node", [](zo_tbase *b, int32_t i) { zo_baseed_pathfindunlinknode(b, i); }},
    {"Unlink all", [](zo_tbase *b, int32_t i) { zo_baseed_pathfindunlinkall(b, i); }},
    {"Tessellate", [](zo_tbase *b, int32_t i) { zo_baseed_pathfindtessellate(b, i); }},
    {"Auto link", [](zo_tbase *b, int32_t i) { zo_baseed_pathfindautolink(b, i); }},
    {"Cleanup", [](zo_tbase *b, int32_t i) { zo_baseed_pathfindcleanup(b, i); }},
    {"Build way", [](zo_tbase *b, int32_t i) { zo_baseed_pathfindbuildway(b, i); }},
    {"Test", [](zo_tbase *b, int32_t i) { zo_baseed_pathfindtest(b, i); }},
};
// clang-format on

void tree_renameworld(zo_tbase *, int32_t)
{
    // The world comes from the editor, not from the base argument. Without one the action does
    // nothing, though the caller still asks for a redraw.
    if (zo_tworld3d *world = zo_baseed_getptrworld3d())
        zo_winbox_stringmodify("World3d name", zo_world3d_getname(world), -1, -1);
}
void tree_renamescene(zo_tbase *, int32_t)
{
    if (zo_tscn3d *scene = zo_baseed_getptrscn3d())
        zo_winbox_stringmodify("Scn3d name", zo_scn3d_getname(scene), -1, -1);
}
const TreeItem tree_worldname[] = {{"Rename", &tree_renameworld}};
const TreeItem tree_scenename[] = {{"Rename", &tree_renamescene}};

// Expands to two initialisers, the items pointer and the count, so tree_graph becomes "tree_graph,
// 3". It needs the array itself: given a pointer, sizeof would measure the pointer and the count
// would be wrong.
#define TREE_ITEMS(list) list, (int32_t)(sizeof(list) / sizeof(list[0]))

// clang-format off
const TreeMenu tree_menus[] = {
    {ZO_ORVANDEL_TREEBASIC, 1, nullptr, TREE_ITEMS(tree_basicheader)},
    {ZO_ORVANDEL_TREEFIELD, 1, nullptr, TREE_ITEMS(tree_fieldheader)},
    {ZO_ORVANDEL_TREEGRAPHEDITOR, 1, nullptr, TREE_ITEMS(tree_graphheader)},
    {ZO_ORVANDEL_TREEBASEMATERIAL, 1, nullptr, TREE_ITEMS(tree_materialheader)},
    {ZO_ORVANDEL_TREEBASEACTOR, 1, nullptr, TREE_ITEMS(tree_actorheader)},
    {ZO_ORVANDEL_TREEBASELIGHT, 1, nullptr, TREE_ITEMS(tree_lightheader)},
    {ZO_ORVANDEL_TREEBASESHADOW, 1, nullptr, TREE_ITEMS(tree_shadowheader)},
    {ZO_ORVANDEL_TREEBASEBITMAP, 1, nullptr, TREE_ITEMS(tree_bitmapheader)},
    {ZO_ORVANDEL_TREEBASEEVENTBOX, 1, nullptr, TREE_ITEMS(tree_eventboxheader)},
    {ZO_ORVANDEL_TREEBASEPATH, 1, nullptr, TREE_ITEMS(tree_pathheader)},
    {ZO_ORVANDEL_TREEBASEPATHFIND, 1, nullptr, TREE_ITEMS(tree_pathfindheader)},

    {ZO_ORVANDEL_TREEBASIC, 0, tree_basic[0].action, TREE_ITEMS(tree_basic)},
    {ZO_ORVANDEL_TREEFIELD, 0, tree_field[0].action, TREE_ITEMS(tree_field)},
    {ZO_ORVANDEL_TREEGRAPHEDITOR, 0, tree_graph[2].action, TREE_ITEMS(tree_graph)},
    {ZO_ORVANDEL_TREEBASENAME, 0, tree_basename[0].action, TREE_ITEMS(tree_basename)},
    {ZO_ORVANDEL_TREEBASEMATERIAL, 0, tree_material[0].action, TREE_ITEMS(tree_material)},
    {ZO_ORVANDEL_TREEBASEACTOR, 0, tree_actor[3].action, TREE_ITEMS(tree_actor)},
    {ZO_ORVANDEL_TREEBASELIGHT, 0, tree_light[2].action, TREE_ITEMS(tree_light)},
    {ZO_ORVANDEL_TREEBASESHADOW, 0, tree_shadow[1].action, TREE_ITEMS(tree_shadow)},
    {ZO_ORVANDEL_TREEBASEBITMAP, 0, tree_bitmap[1].action, TREE_ITEMS(tree_bitmap)},
    {ZO_ORVANDEL_TREEBASEEVENTBOX, 0, tree_eventbox[3].action, TREE_ITEMS(tree_eventbox)},
    {ZO_ORVANDEL_TREEBASEPATH, 0, tree_path[3].action, TREE_ITEMS(tree_path)},
    {ZO_ORVANDEL_TREEBASEPATHFIND, 0, tree_pathfind[3].action, TREE_ITEMS(tree_pathfind)},
    {ZO_ORVANDEL_TREEWORLDNAME, 0, &tree_renameworld, TREE_ITEMS(tree_worldname)},
    {ZO_ORVANDEL_TREESCENENAME, 0, &tree_renamescene, TREE_ITEMS(tree_scenename)},
};
// clang-format on

#undef TREE_ITEMS

// A header and the objects under it share one node, so both fields must match. For
// ZO_ORVANDEL_TREEFIELD, header 1 finds "Insert", "Import" and "Field to actor", while header 0
// finds "Edit", "Delete" and "Copy".
const TreeMenu *tree_menuof(const zo_torvandeltreerow &row)
{
    // rows that only list names carry no index and have no actions
    if (!row.header && row.index < 0)
        return nullptr;
    // The first match wins, so a second entry with the same node and header would not be reached.
    for (const TreeMenu &m : tree_menus)
        if (m.node == row.node && m.header == row.header)
            return &m;
    // Reached for nodes without an entry, such as the ZO_ORVANDEL_TREEPROJECT header. Such a
    // header still opens on a left press, but a right press on it does nothing.
    return nullptr;
}

// Carries the question into the walk and the answer out of it, through the walk's user pointer.
struct TreeFind {
    // Counted over the whole walk, rows scrolled out of view included.
    int32_t wanted;
    bool found;
    zo_torvandeltreerow row;
};

// Visitor for zo_orvandel_treewalk: it answers 0 to go on until the wanted number comes up, then 1
// to end the walk early.
int32_t tree_findrow(const zo_torvandeltreerow *row, void *user)
{
    TreeFind *f = (TreeFind *)user;
    if (row->number != f->wanted)
        return 0;
    // The row is copied whole, because it is used after the walk has ended, when the walk's own
    // row can no longer be relied on.
    f->row = *row;
    f->found = true;
    return 1;
}

// Shows the row's context menu at the pointer and runs the chosen item: true when one
// was chosen.
bool tree_contextmenu(const TreeMenu &m, zo_tbase *base, int32_t index, int32_t x, int32_t y)
{
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    for (int32_t i = 0; i < m.nbitem; i++)
        zo_winbox_addmenu(menu, tree_menutitle, m.items[i].text);
    int32_t item = zo_winbox_rollmenu(menu, 0, x, y);
    // The menu is freed before the answer is examined, so both ways out release it and it is gone
    // when the action runs.
    zo_winbox_freemenu(menu);
    // Answers count from 1. With three items, 1 to 3 select items[0] to items[2], and anything
    // else means no choice, which also keeps the subscript below within the array.
    if (item < 1 || item > m.nbitem)
        return false;
    m.items[item - 1].action(base, index);
    return true;
}

} // namespace

void zo_orvandel_managedesktop()
{
    zo_torvandel *o = ptr_torvandel;
    zo_tbase *base = zo_baseed_getptrbase();
    // the window's test drags the window on a right press until the button is up, so
    // the press and the point are taken first
    int32_t left = zo_mouse_getleftbutton() == 1;
    // Only the value 1 counts as a press, for both buttons.
    int32_t right = zo_mouse_getrightbutton() == 1;
    int32_t mx = zo_mouse_getposx(), my = zo_mouse_getposy();

    // This stands before the hidden test, so the 3D cursor also follows left presses while the
    // tree is not shown. The update is called on a left press only.
    if (left && zo_baseed_updatecursorpos(base))
        o->desktopredraw = 1;
    if (zo_orvandel_treehidden() || !o->desktopwindow)
        return;
    zo_winbox_windowtestdynamic(o->desktopwindow, nullptr, nullptr);
    if (zo_winbox_windowtestressource(o->desktopwindow, tree_zoom)) {
        // The window is killed rather than resized. Its pointer must be cleared, so that later
        // passes stop at the null test above until a new window is set, and this pass must end
        // because the geometry below needs a window.
        o->desktopwide = !o->desktopwide;
        zo_winbox_windowkill(o->desktopwindow);
        o->desktopwindow = nullptr;
        return;
    }

    int32_t x0, y0, rows;
    zo_orvandel_treegeometry(o->desktopwindow, &x0, &y0, &rows);
    if (!left && !right)
        return;
    // Characters are 8 pixels wide, so 16 of them cover 128 pixels: with x0 at 20, mx from 20 to
    // 147 is inside. The right and bottom edges are excluded, which keeps a press from reaching a
    // row past the visible ones.
    if (mx < x0 || mx >= x0 + 8 * zo_orvandel_treewidth() || my < y0 ||
        my >= y0 + ZO_ORVANDEL_TREEROWHEIGHT * rows)
        return;

    // Turns the point into a row number. With 5 rows scrolled away and a press 30 pixels below y0,
    // 30 / 12 gives 2, so row 7 is wanted. The test above guarantees that my - y0 is not negative.
    TreeFind find{o->desktopscrolly + (my - y0) / ZO_ORVANDEL_TREEROWHEIGHT, false, {}};
    zo_orvandel_treewalk(&tree_findrow, &find);
    // The press can be inside the text area yet below the last row, when the tree is shorter than
    // the window.
    if (!find.found)
        return;
    const zo_torvandeltreerow &row = find.row;
    const TreeMenu *menu = tree_menuof(row);
    // When both buttons are pressed in the same pass, the left one wins and no menu opens.
    if (left) {
        if (row.header) {
            // The node serves directly as the subscript, so the enum's order must stay that of the
            // stored flags.
            o->desktopopen[row.node] = !o->desktopopen[row.node];
        } else if (menu && menu->left) {
            // The action may change what the tree lists, so a redraw is requested once it returns.
            // Rows without a menu or a default action ignore the press.
            menu->left(base, row.index);
            o->desktopredraw = 1;
        }
    } else if (menu && tree_contextmenu(*menu, base, row.index, mx, my)) {
        // Only a chosen item asks for a redraw; a menu closed without a choice leaves the flag as
        // it was.
        o->desktopredraw = 1;
    }
}
