// The graph editor window: a full-screen canvas under a menu bar, the pop-up menu of the
// right button for nodes, links and events, dragging, rubber bands and the modal loop.
#include "tools/desktop/zo_grapheditor.h"

#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_kolvane.h"

#include <cstring>
#include <vector>

// Menu bar codes: title index x 256 + item number, separators counted.
enum {
    // These numbers follow the row order of editor_menubar; adding or moving a row there shifts
    // the codes after it under the same title.
    EDITOR_NEW = 1,
    EDITOR_LOAD = 2,
    EDITOR_SAVE = 3,
    EDITOR_SAVEAS = 4,
    EDITOR_PROPERTY = 5,
    // The separator row before Exit takes number 6.
    EDITOR_EXIT = 7,
    // Second title, first item: 1 x 256 + 1.
    EDITOR_REFINSERT = 257,
    EDITOR_REFDELETE = 258,
    EDITOR_REFCOPY = 259,
    EDITOR_REFFREEALL = 260,
    EDITOR_REFPROPERTY = 261,
    EDITOR_BITMAPINSERT = 513,
    EDITOR_BITMAPDELETE = 514,
    EDITOR_BITMAPEDIT = 515,
    EDITOR_PLUGINLOAD = 769,
    EDITOR_PLUGINCLOSE = 770,
    EDITOR_PLUGINLAUNCH = 771,
};

// Pop-up codes: item numbers of its one title.
enum {
    // Each code is the entry's position in editor_popup, counted from 1, so the two lists must
    // change together.
    POPUP_CREATENODE = 1,
    POPUP_DELETENODE = 2,
    POPUP_BANDDELETE = 3,
    POPUP_MOVE = 4,
    POPUP_BANDMOVE = 5,
    POPUP_COPY = 6,
    POPUP_BANDCOPY = 7,
    POPUP_COPYREF = 8,
    POPUP_PROPERTY = 9,
    // 10 belongs to the separator between the node and link items, as 14 does to the one before
    // the event items.
    POPUP_LINK = 11,
    POPUP_UNLINK = 12,
    POPUP_LINKPROPERTY = 13,
    POPUP_CREATEEVENT = 15,
    POPUP_DELETEEVENT = 16,
    POPUP_EDITEVENT = 17,
    POPUP_MOVEEVENT = 18,
    POPUP_BANDMOVEEVENT = 19,
    POPUP_COPYEVENT = 20,
    POPUP_EVENTPROPERTY = 21,
};

enum {
    EDITOR_PRESSED = 1,      // mouse button state: pressed since the last poll
    EDITOR_TIPRADIUS2 = 100, // a link's head answers within 10 pixels of the click
    // Offset from the midpoint of two nodes' corners to the link's head, the point where
    // display_link draws it. The y part already includes the canvas offset, so it is compared with
    // a screen position.
    EDITOR_TIPX = ZO_GRAPHEDITOR_NODESIZEX / 2,
    EDITOR_TIPY = ZO_GRAPHEDITOR_NODESIZEY / 2 + ZO_GRAPHEDITOR_CANVASY,
};

// clang-format off
static const char *const editor_menubar[][2] = {
    {"File", "New"}, {"File", "Load"}, {"File", "Save"}, {"File", "Save as"},
    {"File", "Property"}, {"File", zo_winbox_menuseparator}, {"File", "Exit"},
    {"Refernc", "Insert"}, {"Refernc", "Delete"}, {"Refernc", "Copy"}, {"Refernc", "Free all"},
    {"Refernc", "Property"},
    {"Bitmap", "Insert"}, {"Bitmap", "Delete"}, {"Bitmap", "Edit"},
    {"Plugin", "Load"}, {"Plugin", "Close"}, {"Plugin", "Launch"},
};
static const char *const editor_popup[] = {
    "Create node", "Delete node", "Select & delet", "Move", "Select & move", "Copy",
    "Select & copy", "Copy ref", "Property", zo_winbox_menuseparator,
    "Link", "Unlink", "Link property", zo_winbox_menuseparator,
    "Create event", "Delete event", "Edit event", "Move event", "Sel&move event", "Copy event",
    "Event property",
};
// clang-format on

// ---------------------------------------------------------------------------
// Drawing and pointer loops

static bool editor_pressed()
{
    // Tests for a fresh press alone. zo_grapheditor_canvasdrag compares the button with 0 instead,
    // because it has to go on while the button is held.
    return zo_mouse_getleftbutton() == EDITOR_PRESSED;
}

static bool editor_tiny(const zo_tgrapheditor *graph)
{
    return (graph->flags & ZO_GRAPHEDITOR_TINYNODE) != 0;
}

static void editor_redraw(zo_tgrapheditorwindow *e)
{
    // The graph has to come first: its background box fills the whole screen and would wipe out
    // the menu bar.
    zo_grapheditor_display(e->graph);
    zo_winbox_drawmenu(e->menu);
}

// A line in the inverse of the background colour.
static void editor_inverseline(zo_tgrapheditor *graph, int32_t x0, int32_t y0, int32_t x1,
                               int32_t y1)
{
    // Each colour channel is mirrored, so 200 becomes 55; c[0] plays no part and the line is drawn
    // with alpha 255.
    const int32_t *c = graph->color;
    zo_screen_drawline((float)x0, (float)y0, (float)x1, (float)y1, 255, 255 - c[1], 255 - c[2],
                       255 - c[3], 0, 255, 255, 255, 255);
}

// Redraws and moves by the pointer's movement at every pass until the next left click
// (or the end of input).
template <typename Move> static void editor_follow(zo_tgrapheditorwindow *e, Move move)
{
    for (;;) {
        editor_redraw(e);
        zo_mouse_displaydynamic();
        // The movement is applied before the click is tested, so the pass that ends the loop still
        // counts.
        move(zo_mouse_getdeltax(), zo_mouse_getdeltay());
        if (editor_pressed() || zo_mouse_isinputclosed())
            return;
    }
}

// Until the next left click, the graph with a line or band drawn from the pop-up click to
// the pointer. True when a click ended it (the pointer is then the other end).
static bool editor_rubber(zo_tgrapheditorwindow *e, int32_t x0, int32_t y0, bool band)
{
    // Works in screen coordinates throughout. The start point stays fixed while the other end is
    // read anew at each pass, over a freshly drawn graph, so no old line remains.
    for (;;) {
        editor_redraw(e);
        const int32_t x1 = zo_mouse_getposx(), y1 = zo_mouse_getposy();
        if (band) {
            editor_inverseline(e->graph, x0, y0, x1, y0);
            editor_inverseline(e->graph, x1, y0, x1, y1);
            editor_inverseline(e->graph, x1, y1, x0, y1);
            editor_inverseline(e->graph, x0, y1, x0, y0);
        } else {
            editor_inverseline(e->graph, x0, y0, x1, y1);
        }
        zo_mouse_displaydynamic();
        if (editor_pressed())
            return true;
        // Without a closing click there is no second point, and the callers drop the whole action
        // on false.
        if (zo_mouse_isinputclosed())
            return false;
    }
}

// The nodes (or events) strictly inside a band the user draws from the pop-up click, in
// descending index order; false when no click closed the band.
static bool editor_band(zo_tgrapheditorwindow *e, bool events, std::vector<int32_t> *inside)
{
    if (!editor_rubber(e, e->clickx, e->clicky, true))
        return false;
    // The band was drawn in screen coordinates, while nodes and events are stored in canvas
    // coordinates, so the canvas offset comes off both corners.
    const int32_t x0 = e->clickx, y0 = e->clicky - ZO_GRAPHEDITOR_CANVASY;
    const int32_t x1 = zo_mouse_getposx(), y1 = zo_mouse_getposy() - ZO_GRAPHEDITOR_CANVASY;
    zo_tgrapheditor *g = e->graph;
    if (events) {
        // Descending order matters to callers that delete while walking the list: with 7 and 3
        // inside, removing 7 first leaves index 3 valid. The node loop below keeps the same order.
        for (int32_t i = zo_grapheditor_getnbevent(g) - 1; i >= 0; i--) {
            const zo_tgrapheditorevent *v = zo_grapheditor_getindexedevent(g, i);
            if (zo_grapheditor_isinband(v->x, v->y, v->width, v->height, x0, y0, x1, y1))
                inside->push_back(i);
        }
    } else {
        const int32_t w = zo_grapheditor_getglobalnodesizex(g);
        const int32_t h = zo_grapheditor_getglobalnodesizey(g);
        for (int32_t i = g->nbnode - 1; i >= 0; i--)
            if (zo_grapheditor_isinband(g->node[i].x, g->node[i].y, w, h, x0, y0, x1, y1))
                inside->push_back(i);
    }
    return true;
}

// The listed nodes follow the pointer, then snap unless the nodes are tiny.
static void editor_movenodes(zo_tgrapheditorwindow *e, const std::vector<int32_t> &nodes)
{
    zo_tgrapheditor *g = e->graph;
    // Nodes are held by index and looked up at each pass. An empty list moves nothing, but the
    // loop still waits for the click.
    editor_follow(e, [g, &nodes](int32_t dx, int32_t dy) {
        for (int32_t i : nodes) {
            g->node[i].x += dx;
            g->node[i].y += dy;
        }
    });
    if (editor_tiny(g))
        return;
    // Snapping waits until the move is over; done at each pass it would swallow slow movement, as
    // a node at 16 moved by 2 would fall back from 18 to 16.
    for (int32_t i : nodes) {
        g->node[i].x = zo_grapheditor_snap(g->node[i].x);
        g->node[i].y = zo_grapheditor_snap(g->node[i].y);
    }
}

// Same scheme as editor_movenodes, but events stay exactly where they are dropped, without
// snapping.
static void editor_moveevents(zo_tgrapheditorwindow *e, const std::vector<int32_t> &events)
{
    zo_tgrapheditor *g = e->graph;
    editor_follow(e, [g, &events](int32_t dx, int32_t dy) {
        for (int32_t i : events) {
            zo_tgrapheditorevent *v = zo_grapheditor_getindexedevent(g, i);
            v->x += dx;
            v->y += dy;
        }
    });
}

// ---------------------------------------------------------------------------
// Element copies

// Appends a copy of node index without its links: the new index, or -1.
static int32_t editor_copynode(zo_tgrapheditor *g, int32_t index)
{
    // The old count serves twice: insertion appends, so it is the index of the new node, and a
    // count that has not grown means that the insertion failed.
    const int32_t before = g->nbnode;
    zo_grapheditor_insertnode(g);
    if (g->nbnode == before)
        return -1;
    // Both pointers are taken after the insertion, so an array that moved while growing cannot
    // leave them dangling.
    const zo_tgrapheditornode *from = &g->node[index];
    zo_tgrapheditornode *to = &g->node[before];
    std::memcpy(to->name, from->name, sizeof to->name);
    std::memcpy(to->type, from->type, sizeof to->type);
    to->x = from->x;
    to->y = from->y;
    std::memcpy(to->color, from->color, sizeof to->color);
    to->bitmap = from->bitmap;
    // The new node's own field is released before its pointer is overwritten. The node then gets a
    // copy, because each node's field is freed separately and must not be shared.
    zo_field_free(to->field);
    to->field = zo_field_copy(from->field);
    return before;
}

static int32_t editor_copyevent(zo_tgrapheditor *g, int32_t index)
{
    const int32_t before = zo_grapheditor_getnbevent(g);
    zo_grapheditor_insertevent(g);
    if (zo_grapheditor_getnbevent(g) == before)
        return -1;
    const zo_tgrapheditorevent *from = zo_grapheditor_getindexedevent(g, index);
    zo_tgrapheditorevent *to = zo_grapheditor_getindexedevent(g, before);
    // This must come before the structure assignment, which overwrites the pointer and would leak
    // the new event's field.
    zo_field_free(to->field);
    *to = *from;
    // After the assignment both events point to the same field; the copy gives the new one its
    // own.
    to->field = zo_field_copy(from->field);
    return before;
}

// A negative width or height turns into a positive one from the other corner.
static void editor_normalise(zo_tgrapheditorevent *v)
{
    // The rectangle covers the same area afterwards: x = 100 with width -30 becomes x = 70 with
    // width 30. This is needed because the hit test finds nothing in a box of negative size.
    if (v->width < 0) {
        v->x += v->width;
        v->width = -v->width;
    }
    if (v->height < 0) {
        v->y += v->height;
        v->height = -v->height;
    }
}

// The event's opposite corner follows the pointer until the next left click; then the
// rectangle is normalised.
static void editor_stretchevent(zo_tgrapheditorwindow *e, int32_t index)
{
    zo_tgrapheditor *g = e->graph;
    // Ignores the movement and measures from the fixed corner to the pointer, so the size may be
    // negative for now: a corner at 100 and a pointer at 70 give width -30.
    editor_follow(e, [g, index](int32_t, int32_t) {
        zo_tgrapheditorevent *v = zo_grapheditor_getindexedevent(g, index);
        v->width = zo_mouse_getposx() - v->x;
        v->height = zo_mouse_getposy() - ZO_GRAPHEDITOR_CANVASY - v->y;
    });
    // Normalising only after the loop keeps x and y on the fixed corner; done earlier, it would
    // shift the corner the next pass measures from.
    editor_normalise(zo_grapheditor_getindexedevent(g, index));
}

// ---------------------------------------------------------------------------
// Pop-up commands

// Node windows for the click: a node under it ends the scan; before that, each node's
// first link whose head lies within 10 pixels of the click.
static void editor_property(zo_tgrapheditorwindow *e)
{
    zo_tgrapheditor *g = e->graph;
    const int32_t w = zo_grapheditor_getglobalnodesizex(g);
    const int32_t h = zo_grapheditor_getglobalnodesizey(g);
    const int32_t px = e->clickx, py = e->clicky;
    for (int32_t i = 0; i < g->nbnode; i++) {
        zo_tgrapheditornode *s = &g->node[i];
        // Node boxes are compared in canvas coordinates, but the link heads below use the screen
        // position py, since EDITOR_TIPY already contains the offset.
        const int32_t cy = py - ZO_GRAPHEDITOR_CANVASY;
        if (s->x <= px && px < s->x + w && s->y <= cy && cy < s->y + h) {
            zo_grapheditor_nodeproperty(g, s);
            return;
        }
        for (int32_t k = 0; k < s->nblink; k++) {
            const int32_t t = s->link[k].target;
            // A target outside the node list has no position to take a midpoint from.
            if (t < 0 || t >= g->nbnode)
                continue;
            const int32_t dx = ((s->x + g->node[t].x) >> 1) + EDITOR_TIPX - px;
            const int32_t dy = ((s->y + g->node[t].y) >> 1) + EDITOR_TIPY - py;
            // Compares squared distances, which avoids a root; the limit itself counts, as dx = 6
            // and dy = 8 give exactly 100. The 64-bit products cannot overflow for far apart
            // nodes.
            if ((int64_t)dx * dx + (int64_t)dy * dy <= EDITOR_TIPRADIUS2) {
                zo_grapheditor_linkproperty(g, &s->link[k]);
                // Leaves only this node's links. The scan goes on, so one click can open a link
                // window for several nodes, and then a node window.
                break;
            }
        }
    }
}

// A rubber line from the node's centre; a click on another node links the two.
static void editor_link(zo_tgrapheditorwindow *e, int32_t source)
{
    zo_tgrapheditor *g = e->graph;
    const int32_t w = zo_grapheditor_getglobalnodesizex(g);
    const int32_t h = zo_grapheditor_getglobalnodesizey(g);
    // The line starts at the box centre in screen coordinates, where display_link will also start
    // the finished link.
    const int32_t x0 = g->node[source].x + (w >> 1);
    const int32_t y0 = g->node[source].y + (h >> 1) + ZO_GRAPHEDITOR_CANVASY;
    if (!editor_rubber(e, x0, y0, false))
        return;
    const int32_t px = zo_mouse_getposx(), py = zo_mouse_getposy() - ZO_GRAPHEDITOR_CANVASY;
    for (int32_t t = 0; t < g->nbnode; t++) {
        const zo_tgrapheditornode *n = &g->node[t];
        // Skipping the source rules out a link from a node to itself. If no other node holds the
        // click, the loop runs out and nothing is created.
        if (t == source || px < n->x || px >= n->x + w || py < n->y || py >= n->y + h)
            continue;
        zo_tgrapheditornode *s = &g->node[source];
        const int32_t before = s->nblink;
        zo_grapheditor_nodeinsertlink(g, s, t);
        // The insertion may add nothing, so the window opens only if the count grew; the old count
        // is then the index of the new link.
        if (s->nblink > before)
            zo_grapheditor_linkproperty(g, &s->link[before]);
        return;
    }
}

static void editor_copyref(zo_tgrapheditor *g, zo_tgrapheditornode *n)
{
    // With no references there is nothing to choose, so the selection is not opened and -1 takes
    // the same way out as a negative answer.
    const int32_t r = g->nbref > 0 ? zo_grapheditor_selectref(g) : -1;
    if (r < 0)
        return;
    const zo_tgrapheditorref *ref = &g->ref[r];
    // Type, colour, picture and field come from the reference; the node keeps its name, position
    // and links.
    zo_str_copy(n->type, ref->type);
    std::memcpy(n->color, ref->color, sizeof n->color);
    n->bitmap = ref->bitmap;
    zo_field_free(n->field);
    n->field = zo_field_copy(ref->field);
}

void zo_grapheditor_popupcommand(zo_tgrapheditorwindow *e, int32_t code)
{
    if (!e || !e->graph)
        return;
    zo_tgrapheditor *g = e->graph;
    // The commands act on the point where the pop-up was opened, not on the pointer's present
    // place, which has moved to the chosen item. Nodes and events are looked up in canvas
    // coordinates.
    const int32_t cx = e->clickx, cy = e->clicky - ZO_GRAPHEDITOR_CANVASY;
    const int32_t node = zo_grapheditor_getnodeat(g, cx, cy);
    const int32_t event = zo_grapheditor_geteventat(g, cx, cy);
    std::vector<int32_t> list;
    switch (code) {
    case POPUP_CREATENODE: {
        const int32_t before = g->nbnode;
        zo_grapheditor_insertnode(g);
        if (g->nbnode == before)
            return;
        zo_tgrapheditornode *n = &g->node[before];
        // A new node is put on the grid even when nodes are tiny, unlike a moved one.
        n->x = zo_grapheditor_snap(e->clickx);
        n->y = zo_grapheditor_snap(cy);
        zo_grapheditor_nodeproperty(g, n);
        return;
    }
    case POPUP_DELETENODE:
        zo_grapheditor_deletenode(g, node);
        return;
    case POPUP_BANDDELETE:
        // The list runs from high to low indices, so each deletion leaves the remaining entries
        // valid.
        if (editor_band(e, false, &list))
            for (int32_t i : list)
                zo_grapheditor_deletenode(g, i);
        return;
    case POPUP_MOVE:
        if (node >= 0)
            editor_movenodes(e, {node});
        return;
    case POPUP_BANDMOVE:
        if (editor_band(e, false, &list))
            editor_movenodes(e, list);
        return;
    case POPUP_COPY:
        if (node >= 0) {
            const int32_t copy = editor_copynode(g, node);
            if (copy < 0)
                return;
            // The copy starts exactly on top of its original, so it follows the pointer first; its
            // window opens once a click has put it down.
            editor_movenodes(e, {copy});
            zo_grapheditor_nodeproperty(g, &g->node[copy]);
        }
        return;
    case POPUP_BANDCOPY:
        if (editor_band(e, false, &list)) {
            std::vector<int32_t> copies;
            // Copies are appended behind the existing nodes, so the indices still waiting in the
            // list stay valid. Only the copies move; the originals remain in place.
            for (int32_t i : list) {
                const int32_t copy = editor_copynode(g, i);
                if (copy >= 0)
                    copies.push_back(copy);
            }
            editor_movenodes(e, copies);
        }
        return;
    case POPUP_COPYREF:
        if (node >= 0)
            editor_copyref(g, &g->node[node]);
        return;
    case POPUP_PROPERTY:
        editor_property(e);
        return;
    case POPUP_LINK:
        if (node >= 0)
            editor_link(e, node);
        return;
    case POPUP_UNLINK:
        if (node >= 0)
            zo_grapheditor_nodedeletelink(&g->node[node],
                                          zo_grapheditor_selectlink(&g->node[node]));
        return;
    case POPUP_LINKPROPERTY:
        if (node >= 0) {
            zo_tgrapheditornode *n = &g->node[node];
            const int32_t k = zo_grapheditor_selectlink(n);
            if (k >= 0)
                zo_grapheditor_linkproperty(g, &n->link[k]);
        }
        return;
    case POPUP_CREATEEVENT: {
        // The count before the insertion is the index the new event will get; if none was added,
        // the lookup below gives null and the command ends.
        const int32_t index = zo_grapheditor_getnbevent(g);
        zo_grapheditor_insertevent(g);
        zo_tgrapheditorevent *v = zo_grapheditor_getindexedevent(g, index);
        if (!v)
            return;
        v->x = cx;
        v->y = cy;
        // The right click fixed one corner, and the next left click sets the opposite one. The
        // event is already in the graph while it is being stretched.
        editor_stretchevent(e, index);
        zo_grapheditor_eventproperty(g, zo_grapheditor_getindexedevent(g, index));
        return;
    }
    case POPUP_DELETEEVENT:
        zo_grapheditor_deleteevent(g, event);
        return;
    case POPUP_EDITEVENT:
        if (event >= 0) {
            // the next left click is the new top-left corner
            for (;;) {
                // Only the menu is redrawn while waiting, so the graph stays as last painted. If
                // the input ends here, the event keeps its old rectangle.
                zo_winbox_drawmenu(e->menu);
                zo_mouse_displaydynamic();
                if (editor_pressed())
                    break;
                if (zo_mouse_isinputclosed())
                    return;
            }
            zo_tgrapheditorevent *v = zo_grapheditor_getindexedevent(g, event);
            v->x = zo_mouse_getposx();
            v->y = zo_mouse_getposy() - ZO_GRAPHEDITOR_CANVASY;
            // The first click set the corner; this waits for a second one to set the size.
            editor_stretchevent(e, event);
        }
        return;
    case POPUP_MOVEEVENT:
        if (event >= 0)
            editor_moveevents(e, {event});
        return;
    case POPUP_BANDMOVEEVENT:
        if (editor_band(e, true, &list))
            editor_moveevents(e, list);
        return;
    case POPUP_COPYEVENT:
        if (event >= 0) {
            const int32_t copy = editor_copyevent(g, event);
            if (copy < 0)
                return;
            // As with nodes, the copy lies on its original until the pointer has carried it away.
            editor_moveevents(e, {copy});
            zo_grapheditor_eventproperty(g, zo_grapheditor_getindexedevent(g, copy));
        }
        return;
    case POPUP_EVENTPROPERTY:
        if (event >= 0)
            zo_grapheditor_eventproperty(g, zo_grapheditor_getindexedevent(g, event));
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Menu bar commands

// A file chosen in the dialog replaces the graph (a new one when it does not load); a
// cancelled dialog keeps the graph in hand.
static void editor_load(zo_tgrapheditorwindow *e)
{
    int32_t chosen = 0;
    zo_tgrapheditor *loaded = zo_grapheditor_editorloadchosen(&chosen);
    // A null result alone could mean a cancelled dialog or a file that did not load; chosen tells
    // them apart, so the old graph is freed only when a file was picked.
    if (!chosen)
        return;
    zo_grapheditor_free(e->graph);
    e->graph = loaded ? loaded : zo_grapheditor_new();
}

// Appends a reference (a copy of reference from, or an empty one for -1), opens its
// window and applies the references.
static void editor_appendref(zo_tgrapheditor *g, int32_t from)
{
    const int32_t before = g->nbref;
    zo_grapheditor_insertref(g);
    if (g->nbref == before)
        return;
    // Taken after the insertion, like model below, because the array may have moved while growing.
    zo_tgrapheditorref *to = &g->ref[before];
    if (from >= 0) {
        const zo_tgrapheditorref *model = &g->ref[from];
        std::memcpy(to->type, model->type, sizeof to->type);
        std::memcpy(to->color, model->color, sizeof to->color);
        to->bitmap = model->bitmap;
        zo_field_free(to->field);
        to->field = zo_field_copy(model->field);
    }
    zo_grapheditor_refproperty(g, to);
}

// A copy of picture index goes to the paint program, which owns it from then on; the
// picture it answers replaces the chosen one, whose users are left without picture, at
// the end of the list (or in the slot of a picture of its name).
static void editor_editbitmap(zo_tgrapheditor *g, int32_t index)
{
    zo_tbitmap *edited = zo_kolvane_main(zo_bitmap_copy(g->bitmaps[index]));
    // Deleting comes before inserting: with the old picture still listed, an edited one of the
    // same name would take its slot and then be deleted by this index.
    zo_grapheditor_deletebitmap(g, index);
    zo_grapheditor_insertbitmap(g, edited);
}

void zo_grapheditor_menucommand(zo_tgrapheditorwindow *e, int32_t code)
{
    if (!e || !e->graph)
        return;
    zo_tgrapheditor *g = e->graph;
    int32_t i = -1;
    switch (code) {
    case EDITOR_NEW:
        ptr_tglobalgrapheditor[0] = 0;
        zo_grapheditor_free(g);
        // The old graph is gone, so the window must get a new one at once; g is not to be used
        // after this.
        e->graph = zo_grapheditor_new();
        return;
    case EDITOR_LOAD:
        editor_load(e);
        return;
    case EDITOR_SAVE:
        zo_grapheditor_editorsave(g);
        return;
    case EDITOR_SAVEAS:
        zo_grapheditor_editorsaveas(g);
        return;
    case EDITOR_PROPERTY:
        zo_grapheditor_graphproperty(g);
        return;
    case EDITOR_EXIT:
        // Answer 0 confirms. The flag only ends the loop in zo_grapheditor_launch; the graph is
        // not freed but handed back to the caller.
        if (zo_winbox_request("Do you want to quit graph editor?", -1, -1) == 0)
            e->quit = 1;
        return;
    case EDITOR_REFINSERT:
        editor_appendref(g, -1);
        return;
    case EDITOR_REFDELETE:
        // Lets the user delete one reference after another, until the selection answers a negative
        // index or the list is empty.
        while (g->nbref > 0 && (i = zo_grapheditor_selectref(g)) >= 0)
            zo_grapheditor_deleteref(g, i);
        return;
    case EDITOR_REFCOPY:
        if ((i = zo_grapheditor_selectref(g)) >= 0)
            editor_appendref(g, i);
        return;
    case EDITOR_REFFREEALL:
        zo_grapheditor_freeref(g);
        return;
    case EDITOR_REFPROPERTY:
        if (g->nbref > 0 && (i = zo_grapheditor_selectref(g)) >= 0)
            zo_grapheditor_refproperty(g, &g->ref[i]);
        return;
    case EDITOR_BITMAPINSERT:
        zo_grapheditor_insertbitmap(g, zo_kolvane_load());
        return;
    case EDITOR_BITMAPDELETE:
        while ((i = zo_grapheditor_selectbitmap(g, "Select bitmap to delete")) >= 0)
            zo_grapheditor_deletebitmap(g, i);
        return;
    case EDITOR_BITMAPEDIT:
        // Asks again after each edited picture. The index must be chosen anew each time, because
        // an edit can change the picture's place in the list.
        while ((i = zo_grapheditor_selectbitmap(g, "Select bitmap")) >= 0)
            editor_editbitmap(g, i);
        return;
    case EDITOR_PLUGINLOAD:
        zo_orvandel_pluginload();
        return;
    case EDITOR_PLUGINCLOSE:
        zo_orvandel_pluginclose();
        return;
    case EDITOR_PLUGINLAUNCH:
        zo_orvandel_pluginlaunch("", nullptr, nullptr, nullptr);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Canvas dragging and the loop

void zo_grapheditor_canvasdrag(zo_tgrapheditorwindow *e)
{
    if (!e || !e->graph)
        return;
    zo_tgrapheditor *g = e->graph;
    std::vector<int32_t> moved;
    const int32_t node = zo_grapheditor_getnodeat(g, zo_mouse_getposx(),
                                                  zo_mouse_getposy() - ZO_GRAPHEDITOR_CANVASY);
    // A press on a node drags that node alone; a press on empty canvas drags all nodes together,
    // while events stay where they are.
    if (node >= 0) {
        moved.push_back(node);
    } else {
        for (int32_t i = 0; i < g->nbnode; i++)
            moved.push_back(i);
    }
    // while the button is held
    for (;;) {
        editor_redraw(e);
        zo_mouse_displaydynamic();
        const int32_t dx = zo_mouse_getdeltax(), dy = zo_mouse_getdeltay();
        // The movement is read once per pass and applied to each listed node, so they keep their
        // distances during the drag.
        for (int32_t i : moved) {
            g->node[i].x += dx;
            g->node[i].y += dy;
        }
        // Tested after the move, so the movement of the pass that sees the release is not lost.
        if (zo_mouse_getleftbutton() == 0 || zo_mouse_isinputclosed())
            break;
    }
    if (editor_tiny(g))
        return;
    // Each node snaps on its own, so distances can change here: nodes at 3 and 12 end at 0 and 16.
    for (int32_t i : moved) {
        g->node[i].x = zo_grapheditor_snap(g->node[i].x);
        g->node[i].y = zo_grapheditor_snap(g->node[i].y);
    }
}

void zo_grapheditor_editorstart(zo_tgrapheditorwindow *e, zo_tgrapheditor *graph)
{
    // Clears the quit flag and the click position before the graph and menus are set, so e may
    // come in uninitialised.
    std::memset(e, 0, sizeof *e);
    ptr_tglobalgrapheditor[0] = 0;
    e->graph = graph ? graph : zo_grapheditor_new();
    e->menu = zo_winbox_createmenu();
    // The order in which the entries are added gives them their codes, which is why both tables
    // must match the enums above.
    for (const auto &entry : editor_menubar)
        zo_winbox_addmenu(e->menu, entry[0], entry[1]);
    e->popup = zo_winbox_createmenu();
    for (const char *item : editor_popup)
        zo_winbox_addmenu(e->popup, "Grapheditor", item);
}

zo_tgrapheditor *zo_grapheditor_editorend(zo_tgrapheditorwindow *e)
{
    // Only the menus are released. The graph goes back to the caller, who must go on with the
    // returned pointer: New and Load may have freed the graph that was passed in.
    zo_winbox_freemenu(e->menu);
    zo_winbox_freemenu(e->popup);
    e->menu = e->popup = nullptr;
    return e->graph;
}

zo_tgrapheditor *zo_grapheditor_launch(zo_tgrapheditor *graph)
{
    zo_tgrapheditorwindow e;
    zo_grapheditor_editorstart(&e, graph);
    // One action per pass, in fixed order: a menu command comes first, then a left press on the
    // canvas, then the right button's pop-up.
    while (!e.quit && zo_winbox_isinstalled()) {
        editor_redraw(&e);
        const int32_t code = zo_winbox_menu(e.menu);
        if (code > 0) {
            zo_grapheditor_menucommand(&e, code);
        } else if (zo_mouse_getleftbutton() == EDITOR_PRESSED) {
            zo_grapheditor_canvasdrag(&e);
        } else if (zo_mouse_getrightbutton() == EDITOR_PRESSED) {
            // Stored before the pop-up runs, because choosing an item moves the pointer and
            // zo_grapheditor_popupcommand needs the original place.
            e.clickx = zo_mouse_getposx();
            e.clicky = zo_mouse_getposy();
            const int32_t item = zo_winbox_rollmenu(e.popup, 0, e.clickx, e.clicky);
            if (item > 0)
                zo_grapheditor_popupcommand(&e, item);
        }
        // The inner loops also leave when the input ends, so this check lets the editor close
        // instead of starting another pass.
        if (zo_mouse_isinputclosed())
            break;
    }
    return zo_grapheditor_editorend(&e);
}
