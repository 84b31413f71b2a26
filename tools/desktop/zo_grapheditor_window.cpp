// The graph editor's property windows (graph, reference, node, link and event) and the
// selectors they and the editor choose references, nodes, links and pictures with.
#include "tools/desktop/zo_grapheditor.h"

#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/media/zo_keyboard.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/winbox/zo_winbox.h"

#include <cstring>

// Window sizes in the toolkit's two-pixel units.
enum {
    // Control positions below use the same units, so each layout has to fit these sizes: the graph
    // window's line starts at 2 and is 149 long, ending at 151 of 152.
    WINDOW_GRAPHSIZEX = 152,
    WINDOW_GRAPHSIZEY = 42,
    WINDOW_REFSIZEX = 300,
    WINDOW_REFSIZEY = 26,
    WINDOW_ELEMENTSIZEX = 300, // node, link and event windows
    WINDOW_ELEMENTSIZEY = 38,
    WINDOW_CLOSED = -1, // what the window test answers once the window is closed
    // Limits of the event window's number inputs; the sizes share the upper one but start at 0.
    WINDOW_POSMIN = -65536,
    WINDOW_POSMAX = 65535,
};

// ---------------------------------------------------------------------------
// Selectors

// The selector over count texts: the index chosen, or -1 (also at once for no text).
template <typename Text> static int32_t window_select(const char *title, int32_t count, Text text)
{
    if (count <= 0)
        return -1;
    zo_winbox_freeselect(); // only these entries
    for (int32_t i = 0; i < count; i++)
        zo_winbox_addselect(i, text(i), zo_winbox_getcolor4());
    // Entries are numbered from 0 in list order, so the selector's answer is already the index.
    // The value and chosen variables are there for the call alone and are not read afterwards.
    int32_t value = 0;
    char chosen[ZO_STR_SIZE] = "";
    const int32_t answer = zo_winbox_select(title, &value, chosen, -1, -1, 0);
    zo_winbox_freeselect();
    // An answer outside the list becomes -1, which callers either test for or store as no picture.
    return answer >= 0 && answer < count ? answer : -1;
}

int32_t zo_grapheditor_selectref(zo_tgrapheditor *graph)
{
    if (!graph)
        return -1;
    // The lambda is called only while window_select runs, so capturing the bare graph pointer is
    // enough.
    return window_select("Select reference", graph->nbref,
                         [graph](int32_t i) { return graph->ref[i].type; });
}

int32_t zo_grapheditor_selectnode(zo_tgrapheditor *graph)
{
    if (!graph)
        return -1;
    return window_select("Select node", graph->nbnode,
                         [graph](int32_t i) { return graph->node[i].name; });
}

int32_t zo_grapheditor_selectlink(zo_tgrapheditornode *node)
{
    if (!node)
        return -1;
    // Links belong to a node, so the index answered counts into node->link and means nothing
    // without that node.
    return window_select("Select link", node->nblink,
                         [node](int32_t i) { return node->link[i].name; });
}

int32_t zo_grapheditor_selectbitmap(zo_tgrapheditor *graph, const char *title)
{
    if (!graph)
        return -1;
    // A graph without pictures answers -1 at once, so pressing Bitmap there clears the element's
    // picture.
    return window_select(title, graph->nbbitmap,
                         [graph](int32_t i) { return zo_bitmap_getname(graph->bitmaps[i]); });
}

// ---------------------------------------------------------------------------
// Shared steps

static zo_twbwindow *window_create(const char *title, int32_t w, int32_t h)
{
    // The content picture is made first because the window is built on it.
    zo_tbitmap *content = zo_winbox_windowcreatebitmap(
        title, w, h, nullptr, zo_winbox_getcolor1(), zo_winbox_getcolor2(), zo_winbox_getcolor3());
    return zo_winbox_windowcreate(title, content, nullptr, 0, -1, -1);
}

static void window_button(zo_twbwindow *w, const char *name, int32_t x, int32_t y)
{
    // The name goes in twice, and the run loops test the button by the same string: renaming a
    // button means changing its zo_winbox_windowtestressource call too, or the press goes
    // unnoticed.
    zo_winbox_windowcreatebuttonressource(w, name, name, nullptr, x, y, 0, 0, 0);
}

static void window_color(zo_twbwindow *w, int32_t x, int32_t y, int32_t *color)
{
    // The control gets the addresses of the four cells, so the element that owns them must stay in
    // place until the window is killed.
    zo_winbox_windowcreatecolorressource(w, "Color", "Color", x, y, &color[0], &color[1], &color[2],
                                         &color[3], 0);
}

// One pass's end: the window drawn and tested; false once it is closed.
static bool window_pass(zo_twbwindow *w)
{
    zo_winbox_windowdisplay(w);
    int32_t px = -1, py = -1;
    return zo_winbox_windowtest(w, &px, &py) != WINDOW_CLOSED;
}

// The field editor, titled like its button, on an element's field: the field it answers,
// or null when that holds no key, no graph and no text document (it is then freed).
static zo_tfield *window_editfield(zo_tfield *field, const char *title)
{
    // The answer may be another field than the one given, so callers must store it back in the
    // element.
    zo_tfield *result = zo_winbox_field(field, title, nullptr, -1, -1);
    // A field with a text document or a graph but no key still counts as filled, so all three are
    // tested before it is freed.
    if (result && zo_field_getnbkey(result) == 0 && !zo_field_gettexteditor(result) &&
        !zo_field_getgrapheditor(result)) {
        // Null takes the place of the freed pointer, and the caller's assignment then clears the
        // element's field as well.
        zo_field_free(result);
        result = nullptr;
    }
    return result;
}

// Replaces *field by a deep copy of model; the copy is made first, so the model may be
// *field itself.
static void window_copyfield(zo_tfield **field, zo_tfield *model)
{
    zo_tfield *copy = zo_field_copy(model);
    // The element owns its field, so the old one is released here; a pointer to it kept elsewhere
    // is dead after this.
    zo_field_free(*field);
    *field = copy;
}

static void window_kill(zo_twbwindow *w)
{
    // Null is accepted so that the property functions can call this without asking whether the
    // window was made.
    if (w)
        zo_winbox_windowkill(w);
}

// ---------------------------------------------------------------------------
// Graph window

zo_twbwindow *zo_grapheditor_creategraphwindow(zo_tgrapheditor *graph)
{
    if (!graph)
        return nullptr;
    zo_twbwindow *w = window_create("Property", WINDOW_GRAPHSIZEX, WINDOW_GRAPHSIZEY);
    if (!w)
        return nullptr;
    // The input is given graph->name itself, so no later step copies the text back into the graph.
    zo_winbox_windowcreatecharinputressource(w, "Grapheditorname", "Name", 2, 2, 32, graph->name,
                                             0);
    window_color(w, 2, 13, graph->color);
    window_button(w, "Bitmap", 56, 12);
    // The box gets the address of the whole flags word plus the mask of its bit, the same bit that
    // settinynode writes.
    zo_winbox_windowcreatecheckboxressource(w, "Tinynode", "Tinynode", 112, 13,
                                            ZO_GRAPHEDITOR_TINYNODE, 0, (int32_t *)&graph->flags,
                                            0);
    zo_winbox_windowcreatelineressource(w, "Line0", "", 2, 25, 149, 0);
    window_button(w, "Close", 125, 29);
    return w;
}

void zo_grapheditor_rungraphwindow(zo_twbwindow *w, zo_tgrapheditor *graph)
{
    if (!w || !graph)
        return;
    do {
        zo_keyboard_inkey();
        // closing the selector is no cancel: the graph then has no background picture
        if (zo_winbox_windowtestressource(w, "Bitmap"))
            graph->bitmap = zo_grapheditor_selectbitmap(graph, "Select bitmap");
        // Returns without killing the window: that is left to the caller, which still holds w.
        if (zo_winbox_windowtestressource(w, "Close"))
            return;
    } while (window_pass(w));
}

void zo_grapheditor_graphproperty(zo_tgrapheditor *graph)
{
    // A null graph or a window that could not be made leaves w null, which the run and the kill
    // both accept.
    zo_twbwindow *w = zo_grapheditor_creategraphwindow(graph);
    zo_grapheditor_rungraphwindow(w, graph);
    window_kill(w);
}

// ---------------------------------------------------------------------------
// Reference window

zo_twbwindow *zo_grapheditor_createrefwindow(zo_tgrapheditorref *ref)
{
    if (!ref)
        return nullptr;
    zo_twbwindow *w = window_create("Property", WINDOW_REFSIZEX, WINDOW_REFSIZEY);
    if (!w)
        return nullptr;
    zo_winbox_windowcreatecharinputressource(w, "Type", "Type", 2, 2, 64, ref->type, 0);
    window_button(w, "Bitmap", 2, 14);
    window_color(w, 33, 14, ref->color);
    window_button(w, "Copy field", 207, 14);
    window_button(w, "Edit field", 254, 14);
    return w;
}

void zo_grapheditor_runrefwindow(zo_twbwindow *w, zo_tgrapheditor *graph, zo_tgrapheditorref *ref)
{
    if (!w || !graph || !ref)
        return;
    // There is no Close button here, so the loop ends only when window_pass reports the window
    // closed.
    do {
        if (zo_winbox_windowtestressource(w, "Bitmap"))
            ref->bitmap = zo_grapheditor_selectbitmap(graph, "Select bitmap");
        if (zo_winbox_windowtestressource(w, "Copy field")) {
            const int32_t i = zo_grapheditor_selectref(graph);
            // Choosing nothing, or the edited reference itself, leaves the field alone. Addresses
            // are compared, so this works for a ref that points into graph->ref.
            if (i >= 0 && &graph->ref[i] != ref)
                window_copyfield(&ref->field, graph->ref[i].field);
        }
        if (zo_winbox_windowtestressource(w, "Edit field"))
            ref->field = window_editfield(ref->field, "Edit field");
    } while (window_pass(w));
    // Runs once, after the last edit. The loop has no early return, and adding one would skip this
    // call. The node and link windows call it at the start of each pass instead.
    zo_grapheditor_updatereference(graph);
}

void zo_grapheditor_refproperty(zo_tgrapheditor *graph, zo_tgrapheditorref *ref)
{
    zo_twbwindow *w = zo_grapheditor_createrefwindow(ref);
    zo_grapheditor_runrefwindow(w, graph, ref);
    window_kill(w);
}

// ---------------------------------------------------------------------------
// Node and link windows

// The name and type inputs, the colour swatch and the buttons they share.
static zo_twbwindow *window_createelement(char *name, char *type, int32_t *color, int32_t colorx)
{
    zo_twbwindow *w = window_create("Property", WINDOW_ELEMENTSIZEX, WINDOW_ELEMENTSIZEY);
    if (!w)
        return nullptr;
    zo_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, 64, name, 0);
    zo_winbox_windowcreatecharinputressource(w, "Type", "Type", 2, 14, 64, type, 0);
    // The swatch's place depends on the kind: nodes pass 33, to the right of their Bitmap button
    // at 2, while links have no such button and pass 2.
    window_color(w, colorx, 26, color);
    window_button(w, "Import", 220, 26);
    window_button(w, "Copy", 251, 26);
    window_button(w, "Field", 274, 26);
    return w;
}

zo_twbwindow *zo_grapheditor_createnodewindow(zo_tgrapheditornode *node)
{
    if (!node)
        return nullptr;
    zo_twbwindow *w = window_createelement(node->name, node->type, node->color, 33);
    if (w)
        window_button(w, "Bitmap", 2, 26);
    return w;
}

void zo_grapheditor_runnodewindow(zo_twbwindow *w, zo_tgrapheditor *graph,
                                  zo_tgrapheditornode *node)
{
    if (!w || !graph || !node)
        return;
    do {
        // Called before the buttons are tested, so an Import in this pass reads the references
        // after the update.
        zo_grapheditor_updatereference(graph);
        if (zo_winbox_windowtestressource(w, "Bitmap"))
            node->bitmap = zo_grapheditor_selectbitmap(graph, "Select bitmap");
        // Import takes type, colour, picture and field from a reference and keeps the node's name.
        // Picture indexes count into the same graph's list, so they can be copied as they are.
        if (zo_winbox_windowtestressource(w, "Import")) {
            const int32_t i = zo_grapheditor_selectref(graph);
            if (i >= 0) {
                const zo_tgrapheditorref *r = &graph->ref[i];
                zo_str_copy(node->type, r->type);
                std::memcpy(node->color, r->color, sizeof node->color);
                node->bitmap = r->bitmap;
                // The node gets a deep copy of its own, so freeing its field later does not touch
                // the reference's.
                window_copyfield(&node->field, r->field);
            }
        }
        if (zo_winbox_windowtestressource(w, "Copy")) {
            const int32_t i = zo_grapheditor_selectnode(graph);
            if (i >= 0) {
                const zo_tgrapheditornode *from = &graph->node[i];
                // This has to be memmove and not memcpy: the chosen node may be the edited one,
                // and source and destination are then the same memory.
                std::memmove(node->type, from->type, sizeof node->type);
                std::memmove(node->color, from->color, sizeof node->color);
                node->bitmap = from->bitmap;
                window_copyfield(&node->field, from->field);
            }
        }
        if (zo_winbox_windowtestressource(w, "Field"))
            node->field = window_editfield(node->field, "Field");
    } while (window_pass(w));
}

void zo_grapheditor_nodeproperty(zo_tgrapheditor *graph, zo_tgrapheditornode *node)
{
    zo_twbwindow *w = zo_grapheditor_createnodewindow(node);
    zo_grapheditor_runnodewindow(w, graph, node);
    window_kill(w);
}

zo_twbwindow *zo_grapheditor_createlinkwindow(zo_tgrapheditorlink *link)
{
    if (!link)
        return nullptr;
    return window_createelement(link->name, link->type, link->color, 2);
}

void zo_grapheditor_runlinkwindow(zo_twbwindow *w, zo_tgrapheditor *graph,
                                  zo_tgrapheditorlink *link)
{
    if (!w || !graph || !link)
        return;
    do {
        zo_grapheditor_updatereference(graph);
        // As for nodes, the name is kept, but no picture is taken over, since the link window has
        // none to set.
        if (zo_winbox_windowtestressource(w, "Import")) {
            const int32_t i = zo_grapheditor_selectref(graph);
            if (i >= 0) {
                const zo_tgrapheditorref *r = &graph->ref[i];
                zo_str_copy(link->type, r->type);
                std::memcpy(link->color, r->color, sizeof link->color);
                window_copyfield(&link->field, r->field);
            }
        }
        if (zo_winbox_windowtestressource(w, "Copy")) {
            const int32_t n = zo_grapheditor_selectnode(graph);
            // Two choices are needed, first the node and then one of its links. When no node comes
            // back, the second selector is skipped and i is -1, so nothing is copied.
            zo_tgrapheditornode *node = zo_grapheditor_getindexednode(graph, n);
            const int32_t i = node ? zo_grapheditor_selectlink(node) : -1;
            if (i >= 0) {
                const zo_tgrapheditorlink *from = &node->link[i];
                // The chosen link can be the edited one, so these copies have to allow overlap as
                // well.
                std::memmove(link->type, from->type, sizeof link->type);
                std::memmove(link->color, from->color, sizeof link->color);
                window_copyfield(&link->field, from->field);
            }
        }
        if (zo_winbox_windowtestressource(w, "Field"))
            link->field = window_editfield(link->field, "Field");
    } while (window_pass(w));
}

void zo_grapheditor_linkproperty(zo_tgrapheditor *graph, zo_tgrapheditorlink *link)
{
    zo_twbwindow *w = zo_grapheditor_createlinkwindow(link);
    zo_grapheditor_runlinkwindow(w, graph, link);
    window_kill(w);
}

// ---------------------------------------------------------------------------
// Event window

zo_twbwindow *zo_grapheditor_createeventwindow(zo_tgrapheditorevent *event)
{
    if (!event)
        return nullptr;
    zo_twbwindow *w = window_create("Event property", WINDOW_ELEMENTSIZEX, WINDOW_ELEMENTSIZEY);
    if (!w)
        return nullptr;
    zo_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, 64, event->name, 0);
    window_color(w, 2, 11, event->color);
    // The number inputs differ in name, place, lower limit and target, so one table drives a
    // single call. Sizes start at 0, positions at WINDOW_POSMIN.
    const struct {
        const char *name;
        int32_t x, min;
        int32_t *value;
    } inputs[] = {
        {"Posx", 53, WINDOW_POSMIN, &event->x},
        {"Posy", 114, WINDOW_POSMIN, &event->y},
        {"Sizex", 178, 0, &event->width},
        {"Sizey", 238, 0, &event->height},
    };
    for (const auto &i : inputs)
        zo_winbox_windowcreateintinputressource(w, i.name, i.name, i.x, 11, 5, i.min, WINDOW_POSMAX,
                                                i.value, 0);
    zo_winbox_windowcreatelineressource(w, "Line0", "", 2, 20, 297, 0);
    window_button(w, "Bitmap", 2, 25);
    window_button(w, "Field", 34, 25);
    window_button(w, "Close", 274, 25);
    return w;
}

void zo_grapheditor_runeventwindow(zo_twbwindow *w, zo_tgrapheditor *graph,
                                   zo_tgrapheditorevent *event)
{
    if (!w || !graph || !event)
        return;
    do {
        zo_keyboard_inkey();
        if (zo_winbox_windowtestressource(w, "Bitmap")) {
            event->bitmap = zo_grapheditor_selectbitmap(graph, "Select bitmap");
            // Choosing a picture also sets the event's size: one of 64 by 32 gives width 64 and
            // height 32, replacing what was typed. When the lookup gives no picture, the sizes
            // stay as they were.
            if (zo_tbitmap *p = zo_grapheditor_getindexedbitmap(graph, event->bitmap)) {
                event->width = zo_bitmap_getsizex(p);
                event->height = zo_bitmap_getsizey(p);
            }
        }
        if (zo_winbox_windowtestressource(w, "Field"))
            event->field = window_editfield(event->field, "Field");
        // Tested after Bitmap and Field, so what those changed in the same pass is kept.
        if (zo_winbox_windowtestressource(w, "Close"))
            return;
    } while (window_pass(w));
}

void zo_grapheditor_eventproperty(zo_tgrapheditor *graph, zo_tgrapheditorevent *event)
{
    zo_twbwindow *w = zo_grapheditor_createeventwindow(event);
    // Whether Close or the closed window ends the run, control comes back here, so the window is
    // killed in one place.
    zo_grapheditor_runeventwindow(w, graph, event);
    window_kill(w);
}
