// The base editor's pathfind operations: pathfinds inserted, deleted, loaded, saved and
// renamed, their nodes placed, linked and unlinked, the graph tools run, the pathfind and
// node property windows, and the display of the way found between two nodes.
#include <cstddef>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_str.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/media/zo_sound.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_orvandel_display.h"

// Runs the editor's commands on the pathfinds held by a base, mostly through modal pick lists and
// value dialogs. Commands that take an index pass it through choose, which swaps -1 for the picked
// number, so later steps work with a real index. Both property windows follow one cycle: widgets
// write into a struct, an apply function tests the widgets by name and carries their values to the
// pathfind, then the struct is refilled and the window redrawn. The pathfind is looked up again by
// index after each round, and the loop ends once it is gone. The way display walks node by node
// through a callback, using the camera and matrices shared through ptr_tbaseed.
enum {
    CENTRED = -1,
    PATHFIND_SIZEX = 203,
    PATHFIND_SIZEY = 36,
    NODE_SIZEX = 300,
    NODE_SIZEY = 80,
    NAME_WIDTH = 40,
    NODE_NAMEWIDTH = 64,
    NODE_LINE = 298,
    INPUT_WIDTH = 10,
    RADIUS_MAX = 32768,
    POS_MIN = -2147483647,
    POS_MAX = 2147483646,
    LINK_RADIUS = 50,
    LINK_MIN = 1,
    LINK_MAX = 32767,
    COLLISION_ID = 1,
    QUARTER = 2048,
};

static const char pathfind_select[] = "Select pathfind";
static const char link_title[] = "Link radius";

// Label callback for zo_baseed_picklist: turns a pathfind index into the text of its row.
static const char *pathfindname(zo_tbase *base, int32_t index)
{
    return zo_pathfind_getname(zo_base_getindexedpathfind(base, index));
}

// The chosen pathfind: the index, or the pick list for -1; null when none.
static zo_tpathfind *choose(zo_tbase *base, int32_t *index)
{
    // The pick is written back through the pointer because callers go on using the index. Left at
    // -1, it would reach zo_base_deletepathfind as -1, or make zo_baseed_pathfindnodeproperty open
    // the pick list a second time.
    if (*index == -1)
        *index =
            zo_baseed_picklist(base, pathfind_select, zo_base_getnbpathfind(base), pathfindname);
    return zo_base_getindexedpathfind(base, *index);
}

// A pick list of the given nodes' names: the chosen node index, or -1.
static int32_t picknode(zo_tpathfind *g, const char *title, const std::vector<int32_t> &nodes)
{
    // Rows are added in the order of nodes, so the select answers with a position in that list and
    // not with a node number.
    for (int32_t n : nodes)
        zo_winbox_addselect(0, zo_pathfind_getnodename(g, n), 0);
    const int32_t k = zo_winbox_select(title, nullptr, nullptr, CENTRED, CENTRED, 1);
    // Maps the row back to its node: with nodes {4, 7, 9}, row 1 gives node 7. A negative row, or
    // one past the end, gives -1; an empty list therefore gives -1 whatever the select returns.
    return k >= 0 && k < (int32_t)nodes.size() ? nodes[(std::size_t)k] : -1;
}

// The identity list 0 to count - 1, which lets picknode serve the whole graph as well as a subset.
// Callers build it afresh for each pick, so a deletion made in between is taken into account.
static std::vector<int32_t> allnodes(zo_tpathfind *g)
{
    std::vector<int32_t> out;
    for (int32_t n = 0; n < zo_pathfind_getnbnode(g); n++)
        out.push_back(n);
    return out;
}

// The nodes the node links to, each once.
static std::vector<int32_t> linkednodes(zo_tpathfind *g, int32_t node)
{
    std::vector<int32_t> out;
    // Targets keep the order in which they are first met: links to 3, 5 and 3 again give {3, 5}.
    // The search through out is linear, so the cost grows with links times distinct targets.
    for (int32_t l = 0; l < zo_pathfind_getnodenblink(g, node); l++) {
        const int32_t to = zo_pathfind_getnodelink(g, node, l);
        bool seen = false;
        for (int32_t n : out)
            seen = seen || n == to;
        // Targets outside the node range are dropped here, since picknode asks for the name of
        // each node it is handed.
        if (!seen && to >= 0 && to < zo_pathfind_getnbnode(g))
            out.push_back(to);
    }
    return out;
}

// Asks the link radius (50 each time) and links both ways.
static void linkboth(zo_tpathfind *g, int32_t a, int32_t b)
{
    // A local that starts at LINK_RADIUS on every call, so a radius entered for one link does not
    // carry over to the next.
    int32_t radius = LINK_RADIUS;
    zo_winbox_modify(link_title, &radius, LINK_MIN, LINK_MAX, CENTRED, CENTRED);
    // One call is made per direction, and both carry the same radius. The dialog works in whole
    // numbers from LINK_MIN to LINK_MAX, converted to float only here.
    zo_pathfind_linknode(g, a, b, (float)radius);
    zo_pathfind_linknode(g, b, a, (float)radius);
}

void zo_baseed_pathfindinsert(zo_tbase *base)
{
    if (!base)
        return;
    char name[ZO_STR_SIZE] = "";
    zo_winbox_stringmodify("Pathfind name", name, CENTRED, CENTRED);
    // The pathfind is named before it is handed to the base, and no pointer to it is kept here
    // afterwards.
    zo_tpathfind *g = zo_pathfind_new();
    zo_pathfind_setname(g, name);
    zo_base_insertpathfind(base, g);
}

void zo_baseed_pathfinddelete(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    // choose must run first: it both checks that the pathfind exists and fills in the index that
    // the deletion uses.
    if (choose(base, &index))
        zo_base_deletepathfind(base, index);
}

void zo_baseed_pathfindload(zo_tbase *base, const char *file)
{
    if (!base)
        return;
    char name[ZO_STR_SIZE];
    // The name to load comes back in the local buffer; a false result ends the command with the
    // base untouched.
    if (!zo_baseed_commandfile(name, file, "Load pathfind", "pfd"))
        return;
    // A load that gives null inserts nothing.
    if (zo_tpathfind *g = zo_pathfind_load(name))
        zo_base_insertpathfind(base, g);
}

void zo_baseed_pathfindsave(zo_tbase *base, int32_t index, const char *file)
{
    if (!base)
        return;
    zo_tpathfind *g = choose(base, &index);
    if (!g)
        return;
    char name[ZO_STR_SIZE];
    // The order of the && matters: the save is tried only once a file name has been settled, and a
    // nonzero save result is what counts as failure. A declined file name thus brings up no
    // failure message.
    if (zo_baseed_commandfile(name, file, "Save pathfind", "pfd") && zo_pathfind_save(g, name) != 0)
        zo_baseed_notsaved("Pathfind", name);
}

void zo_baseed_pathfindrename(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    // The dialog edits the pathfind's own name buffer in place, which is why no
    // zo_pathfind_setname follows, unlike on insertion.
    if (zo_tpathfind *g = choose(base, &index))
        zo_winbox_stringmodify("Pathfind name", zo_pathfind_getname(g), CENTRED, CENTRED);
}

void zo_baseed_pathfindinsertnode(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    zo_tpathfind *g = choose(base, &index);
    if (!g)
        return;
    zo_pathfind_insertnode(g);
    float x, y, z;
    // The new node's place depends on the editor's current cursor mode.
    zo_baseed_getinsertionpoint(base, ptr_tbaseed->cursormode, &x, &y, &z);
    // Takes the new node to be the last one: with 5 nodes before the insertion the count is now 6,
    // and the new node is number 5.
    const int32_t last = zo_pathfind_getnbnode(g) - 1;
    zo_pathfind_setnodepos(g, last, x, y, z);
    // index has been resolved by choose and last is a real node, so the property window opens
    // without asking for either.
    zo_baseed_pathfindnodeproperty(base, index, last);
}

void zo_baseed_pathfinddeletenode(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    zo_tpathfind *g = choose(base, &index);
    if (!g)
        return;
    // Deletes one node per round until a pick gives -1. The list is rebuilt each time because node
    // numbers and the count change with a deletion.
    for (;;) {
        const int32_t node = picknode(g, "Select node to delete", allnodes(g));
        if (node < 0)
            return;
        zo_pathfind_deletenode(g, node);
    }
}

void zo_baseed_pathfindlinknode(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    zo_tpathfind *g = choose(base, &index);
    if (!g)
        return;
    // Each round picks a pair; giving up either pick ends the whole command, not just the round.
    for (;;) {
        const int32_t parent = picknode(g, "Select parent node", allnodes(g));
        if (parent < 0)
            return;
        const int32_t target = picknode(g, "Select target node to link", allnodes(g));
        if (target < 0)
            return;
        // A node is not linked to itself; choosing the same node twice just starts a new round
        // without asking for a radius.
        if (target != parent)
            linkboth(g, parent, target);
    }
}

// Shared body of the two unlink commands: with both false only the link from parent to target is
// removed, with both true the reverse link as well.
static void unlink(zo_tbase *base, int32_t index, bool both)
{
    if (!base)
        return;
    zo_tpathfind *g = choose(base, &index);
    if (!g)
        return;
    for (;;) {
        const int32_t parent = picknode(g, "Select parent node to unlink", allnodes(g));
        if (parent < 0)
            return;
        // Only nodes that parent links to are offered. A parent without links gives an empty list,
        // so picknode returns -1 and the command ends.
        const int32_t target = picknode(g, "Select target node to unlink", linkednodes(g, parent));
        if (target < 0)
            return;
        zo_pathfind_unlinknode(g, parent, target);
        if (both)
            zo_pathfind_unlinknode(g, target, parent);
    }
}

void zo_baseed_pathfindunlinksinglenode(zo_tbase *base, int32_t index)
{
    unlink(base, index, false);
}

void zo_baseed_pathfindunlinknode(zo_tbase *base, int32_t index)
{
    unlink(base, index, true);
}

void zo_baseed_pathfindunlinkall(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    if (zo_tpathfind *g = choose(base, &index))
        zo_pathfind_unlinkall(g);
}

void zo_baseed_pathfindtessellate(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    zo_tpathfind *g = choose(base, &index);
    if (!g)
        return;
    // Starting value for the dialog; the id left there afterwards is passed on with the base's 3D
    // world.
    int32_t id = COLLISION_ID;
    zo_winbox_idmodify("Collision id", &id, CENTRED, CENTRED);
    zo_pathfind_tessellate(g, zo_base_getworld3d(base), id);
}

void zo_baseed_pathfindautolink(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    zo_tpathfind *g = choose(base, &index);
    if (!g)
        return;
    // Both values are local and start from the defaults on each run. One radius and one collision
    // id then serve the whole graph.
    int32_t radius = LINK_RADIUS, id = COLLISION_ID;
    zo_winbox_modify(link_title, &radius, LINK_MIN, LINK_MAX, CENTRED, CENTRED);
    zo_winbox_idmodify("Collision id", &id, CENTRED, CENTRED);
    zo_pathfind_autolink(g, zo_base_getworld3d(base), (float)radius, id);
}

void zo_baseed_pathfindcleanup(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    if (zo_tpathfind *g = choose(base, &index))
        zo_pathfind_cleanup(g);
}

void zo_baseed_pathfindbuildway(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    if (zo_tpathfind *g = choose(base, &index))
        zo_pathfind_buildway(g);
}

// ---------------------------------------------------------------------------
// Pathfind property window

// Shifts every node so that node 0 lies at (x, y, z); nothing without nodes.
static void movenode0to(zo_tpathfind *g, float x, float y, float z)
{
    // Without this test there would be no node 0 to measure the shift from.
    if (zo_pathfind_getnbnode(g) < 1)
        return;
    float p[3];
    zo_pathfind_getnodepos(g, 0, &p[0], &p[1], &p[2]);
    // The shift is the target minus node 0, applied to the whole graph so its shape is kept. With
    // node 0 at (10, 0, 5) and the target (12, 3, 5) the shift is (2, 3, 0), and a node at (20, 0,
    // 0) goes to (22, 3, 0).
    zo_pathfind_move(g, x - p[0], y - p[1], z - p[2]);
}

// Drag callback for the pathfind window. user points to the pathfind index, not the pathfind, so
// each call looks it up again and does nothing if it is gone.
static void dragpathfind(zo_tbase *base, void *user, int32_t axis, int32_t delta)
{
    zo_tpathfind *g = zo_base_getindexedpathfind(base, *(const int32_t *)user);
    if (!g)
        return;
    float d[3] = {0.0f, 0.0f, 0.0f};
    // axis indexes d and must be 0, 1 or 2. Axis 1 with delta 5 moves the graph by (0, 5, 0).
    d[axis] = (float)delta;
    zo_pathfind_move(g, d[0], d[1], d[2]);
}

// The widgets are given pointers into v, so v must outlive the window. Returns null when the
// window cannot be opened.
zo_twbwindow *zo_baseed_pathfindwindowcreate(zo_tbase *base, zo_tbaseedpathfindwindow *v)
{
    zo_twbwindow *w =
        zo_baseed_propertyopen(base, "Pathfind property", PATHFIND_SIZEX, PATHFIND_SIZEY, 0);
    if (!w)
        return nullptr;
    zo_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, NAME_WIDTH, v->name, 0);
    static const char *const movenames[3] = {"Move x", "Move y", "Move z"};
    static const int32_t movex[3] = {2, 61, 114};
    // The three boxes share one mask, one bit per axis: x is 1, y is 2 and z is 4, so all three
    // ticked give 7.
    for (int32_t a = 0; a < 3; a++)
        zo_winbox_windowcreatecheckboxressource(w, movenames[a], movenames[a], movex[a], 14, 1 << a,
                                                0, &v->mask, 0);
    static const struct {
        const char *name;
        int32_t x;
    } buttons[] = {{"Move", 2},
                   {"Goto camera", 24},
                   {"Find floor", 75},
                   {"Cursor cast", 122},
                   {"Locate", 173}};
    // The name serves as both key and label here. applypathfind tests for the same strings, so a
    // button renamed in one place must be renamed in the other.
    for (const auto &b : buttons)
        zo_winbox_windowcreatebuttonressource(w, b.name, b.name, nullptr, b.x, 24, 0, 0, 0);
    return w;
}

static void applypathfind(zo_tbase *base, zo_twbwindow *w, int32_t index,
                          zo_tbaseedpathfindwindow *v)
{
    zo_tpathfind *g = zo_base_getindexedpathfind(base, index);
    // Marks the window as changed and fetches the pathfind again, so the steps below do not go on
    // with an old pointer. Their tests of g cover a lookup that gives null.
    const auto changed = [&]() {
        zo_baseed_propertychanged(w);
        return zo_base_getindexedpathfind(base, index);
    };
    if (zo_winbox_windowtestressource(w, "Name")) {
        zo_pathfind_setname(g, v->name);
        g = changed();
    }
    if (zo_winbox_windowtestressource(w, "Move")) {
        // dragpathfind receives the address of this function's own copy of index, which is valid
        // only until the function returns.
        zo_baseed_dragmode(base, v->mask, dragpathfind, &index, 1);
        g = changed();
    }
    float p[3];
    if (g && zo_winbox_windowtestressource(w, "Goto camera")) {
        zo_baseed_gotocamera(base, &p[0], &p[1], &p[2]);
        movenode0to(g, p[0], p[1], p[2]);
        g = changed();
    }
    if (g && zo_winbox_windowtestressource(w, "Find floor")) {
        zo_pathfind_recaletofloor(g, zo_base_getworld3d(base), 0);
        g = changed();
    }
    if (g && zo_winbox_windowtestressource(w, "Cursor cast")) {
        // Only a cast that reports success moves the graph; otherwise it stays where it is.
        if (zo_baseed_cursorcast(base, &p[0], &p[1], &p[2]))
            movenode0to(g, p[0], p[1], p[2]);
        g = changed();
    }
    if (g && zo_winbox_windowtestressource(w, "Locate")) {
        // Node 0 stands for the whole pathfind, as in movenode0to; an empty pathfind has no
        // position to show.
        if (zo_pathfind_getnbnode(g) > 0) {
            zo_pathfind_getnodepos(g, 0, &p[0], &p[1], &p[2]);
            zo_baseed_locate(base, p[0], p[1], p[2]);
        }
        changed();
    }
}

void zo_baseed_pathfindproperty(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    zo_tpathfind *g = choose(base, &index);
    if (!g)
        return;
    zo_tbaseedpathfindwindow v{};
    // All three axis bits are set, so the move boxes start ticked.
    v.mask = 7;
    zo_str_copy(v.name, zo_pathfind_getname(g));
    zo_twbwindow *w = zo_baseed_pathfindwindowcreate(base, &v);
    if (!w)
        return;
    zo_winbox_windowdisplay(w);
    // Each wait that does not return -1 gets one apply round, after which the name is read back
    // and the window redrawn. If the pathfind has vanished the loop breaks, and the window is
    // still killed below.
    while (zo_baseed_propertywait(w) != -1) {
        applypathfind(base, w, index, &v);
        g = zo_base_getindexedpathfind(base, index);
        if (!g)
            break;
        zo_str_copy(v.name, zo_pathfind_getname(g));
        zo_winbox_windowdisplay(w);
    }
    zo_winbox_windowkill(w);
}

// ---------------------------------------------------------------------------
// Node property window

void zo_baseed_pathfindnodewindowread(zo_tpathfind *g, int32_t node, zo_tbaseednodewindow *v)
{
    zo_str_copy(v->name, zo_pathfind_getnodename(g, node));
    float p[3];
    zo_pathfind_getnodepos(g, node, &p[0], &p[1], &p[2]);
    for (int32_t a = 0; a < 3; a++)
        v->pos[a] = (int32_t)p[a];
    v->radius = (int32_t)zo_pathfind_getnoderadius(g, node);
    v->id = zo_pathfind_getnodeid(g, node);
}

// As in the pathfind window, the widgets point into v, which must live until the window is killed.
zo_twbwindow *zo_baseed_pathfindnodewindowcreate(zo_tbase *base, zo_tbaseednodewindow *v)
{
    zo_twbwindow *w = zo_baseed_propertyopen(base, "Node property", NODE_SIZEX, NODE_SIZEY, 1);
    if (!w)
        return nullptr;
    zo_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, NODE_NAMEWIDTH, v->name, 0);
    zo_winbox_windowcreatelineressource(w, "Line", "", 2, 14, NODE_LINE, 0);
    // The id has a button and no input field; applynode opens a separate dialog for it.
    zo_winbox_windowcreatebuttonressource(w, "Id", "Id", nullptr, 2, 19, 0, 0, 0);
    zo_winbox_windowcreateintinputressource(w, "Radius", "Radius", 74, 20, INPUT_WIDTH, 0,
                                            RADIUS_MAX, &v->radius, 0);
    static const char *const posnames[3] = {"Posx", "Posy", "Posz"};
    static const char *const movenames[3] = {"Move x", "Move y", "Move z"};
    for (int32_t a = 0; a < 3; a++) {
        // Gives rows at 32, 44 and 56, each with a position field and its move box; the button row
        // at 68 continues the spacing of 12.
        const int32_t y = 32 + 12 * a;
        zo_winbox_windowcreateintinputressource(w, posnames[a], posnames[a], 2, y, INPUT_WIDTH,
                                                POS_MIN, POS_MAX, &v->pos[a], 0);
        zo_winbox_windowcreatecheckboxressource(w, movenames[a], movenames[a], 74, y, 1 << a, 0,
                                                &v->mask, 0);
    }
    // The first string is the key applynode tests for, the second is the text shown; the padding
    // belongs to the text alone.
    zo_winbox_windowcreatebuttonressource(w, "Link", " Link ", nullptr, 270, 19, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Unlink", "Unlink", nullptr, 270, 32, 0, 0, 0);
    static const struct {
        const char *name;
        int32_t x;
    } buttons[] = {{"Move", 2},
                   {"Goto camera", 25},
                   {"Find floor", 77},
                   {"Cursor cast", 124},
                   {"Locate", 175}};
    for (const auto &b : buttons)
        zo_winbox_windowcreatebuttonressource(w, b.name, b.name, nullptr, b.x, 68, 0, 0, 0);
    return w;
}

namespace
{
// Packs the pathfind index and the node number into the single user pointer that a drag callback
// gets.
struct nodetarget {
    int32_t index, node;
};
} // namespace

static void dragnode(zo_tbase *base, void *user, int32_t axis, int32_t delta)
{
    const nodetarget *t = (const nodetarget *)user;
    zo_tpathfind *g = zo_base_getindexedpathfind(base, t->index);
    // Looks both up again on each call, so a drag stops having effect if the pathfind is gone or
    // the node number is past the end.
    if (!g || t->node >= zo_pathfind_getnbnode(g))
        return;
    float p[3];
    zo_pathfind_getnodepos(g, t->node, &p[0], &p[1], &p[2]);
    // Changes one axis and writes all three back: (1, 2, 3) with axis 2 and delta -4 becomes (1,
    // 2, -1).
    p[axis] += (float)delta;
    zo_pathfind_setnodepos(g, t->node, p[0], p[1], p[2]);
}

// Handles each widget that reports an action in this round. t must name an existing pathfind and
// node; zo_baseed_pathfindnodeproperty checks this before the first round and again after each
// one.
static void applynode(zo_tbase *base, zo_twbwindow *w, nodetarget t, zo_tbaseednodewindow *v)
{
    zo_tpathfind *g = zo_base_getindexedpathfind(base, t.index);
    const int32_t node = t.node;
    const auto changed = [&]() { zo_baseed_propertychanged(w); };
    if (zo_winbox_windowtestressource(w, "Name")) {
        zo_pathfind_setnodename(g, node, v->name);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Link")) {
        // Links to one target after another, asking a radius for each, until a pick gives -1.
        // Picking the node itself is passed over.
        for (;;) {
            const int32_t target = picknode(g, "Select target node to link", allnodes(g));
            if (target < 0)
                break;
            if (target != node)
                linkboth(g, node, target);
        }
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Unlink")) {
        // The list is rebuilt from the remaining links each time round, so the loop ends on a
        // given up pick or once no links are left to offer. Both directions are removed.
        for (;;) {
            const int32_t target =
                picknode(g, "Select target node to unlink", linkednodes(g, node));
            if (target < 0)
                break;
            zo_pathfind_unlinknode(g, node, target);
            zo_pathfind_unlinknode(g, target, node);
        }
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Radius")) {
        zo_pathfind_setnoderadius(g, node, (float)v->radius);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Id")) {
        int32_t id = zo_pathfind_getnodeid(g, node);
        zo_winbox_idmodify("Node Id", &id, CENTRED, CENTRED);
        zo_pathfind_setnodeid(g, node, id);
        // Kept in step with the node because the id in v is written back when the window closes.
        v->id = id;
        changed();
    }
    float p[3];
    static const char *const posnames[3] = {"Posx", "Posy", "Posz"};
    for (int32_t a = 0; a < 3; a++)
        if (zo_winbox_windowtestressource(w, posnames[a])) {
            // Reads the exact position first so that the two other axes keep their fractions. A
            // node at (1.5, 2.25, 3) with 10 entered for Posy becomes (1.5, 10, 3).
            zo_pathfind_getnodepos(g, node, &p[0], &p[1], &p[2]);
            p[a] = (float)v->pos[a];
            zo_pathfind_setnodepos(g, node, p[0], p[1], p[2]);
            changed();
        }
    if (zo_winbox_windowtestressource(w, "Move")) {
        zo_baseed_dragmode(base, v->mask, dragnode, &t, 1);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Goto camera")) {
        zo_baseed_gotocamera(base, &p[0], &p[1], &p[2]);
        zo_pathfind_setnodepos(g, node, p[0], p[1], p[2]);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Find floor")) {
        zo_pathfind_getnodepos(g, node, &p[0], &p[1], &p[2]);
        float floory;
        // Only the height changes, x and z being kept; when no floor is found the node stays put.
        if (zo_baseed_findfloor(base, p[0], p[1], p[2], &floory))
            zo_pathfind_setnodepos(g, node, p[0], floory, p[2]);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Cursor cast")) {
        if (zo_baseed_cursorcast(base, &p[0], &p[1], &p[2]))
            zo_pathfind_setnodepos(g, node, p[0], p[1], p[2]);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Locate")) {
        zo_pathfind_getnodepos(g, node, &p[0], &p[1], &p[2]);
        zo_baseed_locate(base, p[0], p[1], p[2]);
        changed();
    }
}

void zo_baseed_pathfindnodeproperty(zo_tbase *base, int32_t index, int32_t node)
{
    if (!base)
        return;
    zo_tpathfind *g = choose(base, &index);
    if (!g)
        return;
    if (node == -1)
        node = picknode(g, "Select node", allnodes(g));
    // Covers a given up pick, which leaves -1, as well as a number passed in that is out of range.
    if (node < 0 || node >= zo_pathfind_getnbnode(g))
        return;
    zo_tbaseednodewindow v{};
    v.mask = 7;
    // The struct is filled before the window is created, so the fields have the node's values from
    // the start.
    zo_baseed_pathfindnodewindowread(g, node, &v);
    zo_twbwindow *w = zo_baseed_pathfindnodewindowcreate(base, &v);
    if (!w)
        return;
    zo_winbox_windowdisplay(w);
    // Same cycle as the pathfind window, with one more condition: the loop also ends when the node
    // number no longer exists.
    while (zo_baseed_propertywait(w) != -1) {
        applynode(base, w, {index, node}, &v);
        g = zo_base_getindexedpathfind(base, index);
        if (!g || node >= zo_pathfind_getnbnode(g))
            break;
        zo_baseed_pathfindnodewindowread(g, node, &v);
        zo_winbox_windowdisplay(w);
    }
    zo_winbox_windowkill(w);
    g = zo_base_getindexedpathfind(base, index);
    // When the wait returns -1 no applynode round follows, so the name, radius and id last held in
    // v are stored here. The lookup and range test are repeated because the loop may have ended
    // with the pathfind or node gone. The position is not written, so its fractions are not lost
    // by closing the window.
    if (g && node < zo_pathfind_getnbnode(g)) {
        zo_pathfind_setnodename(g, node, v.name);
        zo_pathfind_setnoderadius(g, node, (float)v.radius);
        zo_pathfind_setnodeid(g, node, v.id);
    }
}

// ---------------------------------------------------------------------------
// Way display

int32_t zo_baseed_pathfindwalkway(zo_tpathfind *g, int32_t from, int32_t to,
                                  zo_tbaseedwaystepfn step, void *user)
{
    int32_t steps = 0;
    const int32_t count = zo_pathfind_getnbnode(g);
    // A way that visits no node twice has at most count - 1 steps, so the cap only matters for a
    // loop. With 3 nodes and a way going 0, 1, 0 and so on towards 2, the walk stops after 3
    // steps.
    for (int32_t at = from; steps < count;) {
        int32_t next = -1;
        float radius = 0.0f, length = 0.0f;
        // Ends the walk on a failed query, a next node out of range, or one that stays in place.
        // at is not compared with to, so arrival too has to show up through one of these tests.
        if (zo_pathfind_getnodeway(g, at, to, &next, &radius, &length) != 0 || next < 0 ||
            next >= count || next == at)
            break;
        if (step)
            step(g, at, next, radius, user);
        steps++;
        at = next;
    }
    return steps;
}

// Step callback that draws one leg of the way: a sphere at each end and four lines between them.
// user must be the view matrix, already built from the camera angles.
static void drawstep(zo_tpathfind *g, int32_t from, int32_t to, float radius, void *user)
{
    const zo_teng3dmatrix *view = (const zo_teng3dmatrix *)user;
    const float *c = ptr_tbaseed->camerapos;
    const int32_t red = zo_bitmap_pixelconvert24to16(255, 0, 0);
    float a[3], b[3];
    zo_pathfind_getnodepos(g, from, &a[0], &a[1], &a[2]);
    zo_pathfind_getnodepos(g, to, &b[0], &b[1], &b[2]);
    zo_render_fastsphere3d(c[0], c[1], c[2], view, a[0], a[1], a[2],
                           zo_pathfind_getnoderadius(g, from), red);
    zo_render_fastsphere3d(c[0], c[1], c[2], view, b[0], b[1], b[2],
                           zo_pathfind_getnoderadius(g, to), red);
    float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    // Reduces the leg to a unit direction, so that multiplying by radius below gives an offset of
    // exactly that length.
    zo_eng3d_normalizevector(&dx, &dy, &dz);
    static const int32_t turns[4][2] = {{0, QUARTER}, {0, -QUARTER}, {QUARTER, 0}, {-QUARTER, 0}};
    // Shared scratch matrix, overwritten on each of the four turns; whatever it held before is
    // lost.
    zo_teng3dmatrix *m = ptr_tbaseed->objectmatrix;
    for (const auto &turn : turns) {
        zo_eng3d_angletomatrixyzx(m, turn[0], turn[1], 0);
        float ox, oy, oz;
        // Turns the scaled direction by QUARTER one way or the other about one of two axes.
        // Rotation keeps the length, so a way radius of 50 gives offsets 50 long. The lines start
        // at these offsets from the first node and all meet at the second.
        zo_eng3d_transform3d(m, &ox, &oy, &oz, dx * radius, dy * radius, dz * radius);
        zo_render_fastline3d(c[0], c[1], c[2], view, a[0] + ox, a[1] + oy, a[2] + oz, b[0], b[1],
                             b[2], red);
    }
}

void zo_baseed_pathfindtest(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    zo_tpathfind *g = choose(base, &index);
    if (!g)
        return;
    // Asked before anything is installed, so giving up here can return directly with nothing to
    // undo.
    const int32_t from = picknode(g, "Select parent node", allnodes(g));
    if (from < 0)
        return;
    zo_orvandel_installeng3d(0);
    zo_sound_init();
    zo_baseed_installdisplay(base);
    zo_baseed_aquirecamera(base);
    // From here on there is no early return: a given up or identical target only skips the
    // drawing, and the teardown at the end still runs.
    const int32_t to = picknode(g, "Select target node to link", allnodes(g));
    if (to >= 0 && to != from) {
        // The scene is drawn first so that the spheres and lines land on top of it.
        zo_baseed_display(base);
        zo_tbaseed *e = ptr_tbaseed;
        // Must come after the camera has been acquired and before the walk, since drawstep
        // projects through this matrix.
        zo_eng3d_angletomatrixxzy(e->viewmatrix, e->cameraang[0], e->cameraang[1], e->cameraang[2]);
        zo_baseed_pathfindwalkway(g, from, to, drawstep, e->viewmatrix);
        // The picture is not redrawn, only flushed, until the mouse input is closed or the right
        // button reads 1 or 2. A round in which a key was read ignores the button.
        for (;;) {
            zo_screen_flush();
            const bool key = zo_keyboard_inkey() != 0;
            if (zo_mouse_isinputclosed())
                break;
            const int32_t right = zo_mouse_getrightbutton();
            if (!key && (right == 1 || right == 2))
                break;
        }
    }
    // Taken down in the reverse order of the setup: display, then sound, then the 3D engine.
    zo_baseed_uninstalldisplay(base);
    zo_sound_reset();
    zo_eng3d_uninstall();
}
