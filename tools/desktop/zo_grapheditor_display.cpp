// Graph drawing into the 16-bit software screen, and the hit tests of the editor's
// canvas: which node or event lies under a point, what a rubber band holds, snapping.
#include "tools/desktop/zo_grapheditor.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"

#include <cstring>
#include <utility>

// Paints a graph back to front onto the software screen, so that each later layer covers the ones
// before: background, optional picture, events, links, nodes. Stored positions are canvas
// coordinates: drawing adds ZO_GRAPHEDITOR_CANVASY for node and event boxes and link lines, while
// the point tests expect callers to have taken it off already. Plain node boxes and the node hit
// test share the graph's global node size, so a click finds what was drawn. No state is kept
// between calls.
enum {
    DISPLAY_COPY = 0,
    DISPLAY_BLEND = 8,    // alpha blend
    DISPLAY_BLENDADD = 9, // blend with alpha add
    DISPLAY_HEADLENGTH = 5,
    DISPLAY_BANDX = 1, // the label band under a node's name, screen offsets from (x, y)
    DISPLAY_BANDY = 29,
    DISPLAY_BANDSIZEX = 126,
    DISPLAY_BANDSIZEY = 14,
    DISPLAY_NAMEX = 2,
    DISPLAY_NAMEY = 18,
    DISPLAY_TYPEY = 32,
    DISPLAY_LINKNAMEX = 74, // a link's name, from the midpoint of the two corners
};

// The picture of an index, null for -1 and for an index outside the list.
static zo_tbitmap *display_picture(zo_tgrapheditor *graph, int32_t index)
{
    return zo_grapheditor_getindexedbitmap(graph, index);
}

static void display_box(int32_t x, int32_t y, int32_t w, int32_t h, const int32_t *color,
                        int32_t alpha, int32_t mode)
{
    // color[0] is not read here: the caller passes the alpha, which is c[0] for an event and 255
    // for a node or the background.
    zo_screen_drawbox(x, y, w, h, alpha, color[1], color[2], color[3], mode, 255, 255, 255, 255);
}

// A text cut to its first n characters.
static void display_cut(char *out, const char *text, int32_t n)
{
    // strncpy writes no terminator when the text has n or more characters, so the next line sets
    // it; out needs room for n + 1 bytes.
    std::strncpy(out, text, (size_t)n);
    out[n] = 0;
}

static void display_events(zo_tgrapheditor *graph, int32_t color3)
{
    const int32_t count = zo_grapheditor_getnbevent(graph);
    for (int32_t i = 0; i < count; i++) {
        const zo_tgrapheditorevent *e = zo_grapheditor_getindexedevent(graph, i);
        const int32_t y = e->y + ZO_GRAPHEDITOR_CANVASY;
        const int32_t *c = e->color;
        // A negative index means a plain blended box. An index with no picture behind it draws no
        // box, only the name.
        if (e->bitmap < 0) {
            display_box(e->x, y, e->width, e->height, c, c[0], DISPLAY_BLEND);
        } else if (zo_tbitmap *p = display_picture(graph, e->bitmap)) {
            zo_screen_drawbitmapzoom(e->x, y, e->width, e->height, 0, 0, zo_bitmap_getsizex(p),
                                     zo_bitmap_getsizey(p), p, DISPLAY_BLENDADD, c[0], c[1], c[2],
                                     c[3]);
        }
        zo_winbox_printfont(e->name, e->x + (e->width >> 1), y + (e->height >> 1),
                            ZO_WINBOX_FONTLOW, color3);
    }
}

// The line between the box centres; with full-size nodes also the head at the middle,
// pointing at the target, and the name beside it.
static void display_link(zo_tgrapheditor *graph, const zo_tgrapheditornode *s,
                         const zo_tgrapheditorlink *l, int32_t w, int32_t h, bool tiny,
                         int32_t color0)
{
    const zo_tgrapheditornode *t = &graph->node[l->target];
    const int32_t *c = l->color;
    // Holds half the box height plus the canvas offset, so adding it to a node's y gives the
    // screen row of its centre.
    const int32_t cy = (h >> 1) + ZO_GRAPHEDITOR_CANVASY;
    zo_screen_drawline((float)(s->x + (w >> 1)), (float)(s->y + cy), (float)(t->x + (w >> 1)),
                       (float)(t->y + cy), 255, c[1], c[2], c[3], DISPLAY_COPY, 255, 255, 255, 255);
    if (tiny)
        return;
    float dx = (float)(s->x - t->x), dy = (float)(s->y - t->y);
    const float length = zo_eng3d_sqrt(dx * dx + dy * dy);
    // Two nodes at the same position give length 0: dx and dy then stay 0 and the head shrinks to
    // a point.
    if (length != 0.0f) {
        dx /= length;
        dy /= length;
    }
    const int32_t mx = (s->x + t->x) >> 1, my = (s->y + t->y) >> 1;
    // Only full-size nodes get this far, hence the fixed size instead of w and h. editor_property
    // looks for the head at this same point, so both must change together.
    const float px = (float)(mx + (ZO_GRAPHEDITOR_NODESIZEX >> 1));
    const float py = (float)(my + (ZO_GRAPHEDITOR_NODESIZEY >> 1) + ZO_GRAPHEDITOR_CANVASY);
    const float k = DISPLAY_HEADLENGTH;
    // (dx, dy) is the unit vector from target to source, and the strokes run back at 45 degrees on
    // either side of it. With the source due left of the target it is (-1, 0), so they end at (-5,
    // +5) and (-5, -5): a head pointing right.
    zo_screen_drawline(px, py, px + k * (dx + dy), py + k * (dy - dx), 255, c[1], c[2], c[3],
                       DISPLAY_COPY, 255, 255, 255, 255);
    zo_screen_drawline(px, py, px + k * (dx - dy), py + k * (dx + dy), 255, c[1], c[2], c[3],
                       DISPLAY_COPY, 255, 255, 255, 255);
    zo_winbox_printfont(l->name, mx + DISPLAY_LINKNAMEX, (int32_t)py, ZO_WINBOX_FONTLOW, color0);
}

static void display_node(zo_tgrapheditor *graph, const zo_tgrapheditornode *n, int32_t w, int32_t h,
                         bool tiny, int32_t color0, int32_t color4)
{
    const int32_t y = n->y + ZO_GRAPHEDITOR_CANVASY;
    const int32_t *c = n->color;
    if (n->bitmap >= 0) {
        if (zo_tbitmap *p = display_picture(graph, n->bitmap))
            zo_screen_drawbitmapzoom(n->x, y, ZO_GRAPHEDITOR_NODESIZEX, ZO_GRAPHEDITOR_NODESIZEY, 0,
                                     0, zo_bitmap_getsizex(p), zo_bitmap_getsizey(p), p,
                                     DISPLAY_BLENDADD, 255, c[1], c[2], c[3]);
    } else {
        display_box(n->x, y, w, h, c, 255, DISPLAY_COPY);
        if (!tiny)
            zo_screen_drawbox(n->x + DISPLAY_BANDX, n->y + DISPLAY_BANDY, DISPLAY_BANDSIZEX,
                              DISPLAY_BANDSIZEY, 255, 255, 255, 255, DISPLAY_COPY, 255, 255, 255,
                              255);
    }
    if (tiny)
        return;
    char text[ZO_GRAPHEDITOR_NAMECUT + 1];
    display_cut(text, n->name, ZO_GRAPHEDITOR_NAMECUT);
    zo_winbox_printfont(text, n->x + DISPLAY_NAMEX, n->y + DISPLAY_NAMEY, ZO_WINBOX_FONTLOW,
                        color4);
    display_cut(text, n->type, ZO_GRAPHEDITOR_NAMECUT);
    zo_winbox_printfont(text, n->x + DISPLAY_NAMEX, n->y + DISPLAY_TYPEY, ZO_WINBOX_FONTLOW,
                        color0);
}

void zo_grapheditor_display(zo_tgrapheditor *graph)
{
    if (!graph)
        return;
    display_box(0, 0, zo_screen_getsizex(), zo_screen_getsizey(), graph->color, 255, DISPLAY_COPY);
    if (zo_tbitmap *p = display_picture(graph, graph->bitmap))
        zo_screen_drawbitmap(0, ZO_GRAPHEDITOR_CANVASY, p, DISPLAY_COPY, 255, 255, 255, 255);
    display_events(graph, zo_winbox_getcolor3());

    const int32_t w = zo_grapheditor_getglobalnodesizex(graph);
    const int32_t h = zo_grapheditor_getglobalnodesizey(graph);
    const bool tiny = (graph->flags & ZO_GRAPHEDITOR_TINYNODE) != 0;
    const int32_t color0 = zo_winbox_getcolor0(), color4 = zo_winbox_getcolor4();
    // The links of all nodes come before the first node, or those of a later node would cross
    // boxes already painted. A target outside the node list is skipped, since display_link indexes
    // the array with it.
    for (int32_t i = 0; i < graph->nbnode; i++) {
        const zo_tgrapheditornode *s = &graph->node[i];
        for (int32_t k = 0; k < s->nblink; k++)
            if (s->link[k].target >= 0 && s->link[k].target < graph->nbnode)
                display_link(graph, s, &s->link[k], w, h, tiny, color0);
    }
    for (int32_t i = 0; i < graph->nbnode; i++)
        display_node(graph, &graph->node[i], w, h, tiny, color0, color4);
}

// ---------------------------------------------------------------------------
// Hit tests

static bool display_holds(int32_t x, int32_t y, int32_t w, int32_t h, int32_t px, int32_t py)
{
    // Half-open on both axes: x = 10 and w = 20 hold 10 to 29. A zero or negative size holds
    // nothing.
    return x <= px && px < x + w && y <= py && py < y + h;
}

// Takes canvas coordinates; where boxes overlap, the lowest index wins.
int32_t zo_grapheditor_getnodeat(zo_tgrapheditor *graph, int32_t px, int32_t py)
{
    if (!graph)
        return -1;
    const int32_t w = zo_grapheditor_getglobalnodesizex(graph);
    const int32_t h = zo_grapheditor_getglobalnodesizey(graph);
    for (int32_t i = 0; i < graph->nbnode; i++)
        if (display_holds(graph->node[i].x, graph->node[i].y, w, h, px, py))
            return i;
    return -1;
}

int32_t zo_grapheditor_geteventat(zo_tgrapheditor *graph, int32_t px, int32_t py)
{
    const int32_t count = zo_grapheditor_getnbevent(graph);
    for (int32_t i = 0; i < count; i++) {
        const zo_tgrapheditorevent *e = zo_grapheditor_getindexedevent(graph, i);
        if (display_holds(e->x, e->y, e->width, e->height, px, py))
            return i;
    }
    return -1;
}

// Tells whether a whole box lies in a band whose corners may come in any order. The left and top
// edges may touch the band, the right and bottom may not: in a band from 0 to 50, x = 10 passes
// with w = 39 but not with w = 40.
int32_t zo_grapheditor_isinband(int32_t x, int32_t y, int32_t w, int32_t h, int32_t x0, int32_t y0,
                                int32_t x1, int32_t y1)
{
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    return (x0 <= x && y0 <= y && x + w < x1 && y + h < y1) ? 1 : 0;
}

int32_t zo_grapheditor_snap(int32_t v)
{
    // Rounds to the nearest multiple of 8, halves upwards: 11 gives 8, 12 gives 16, -4 gives 0.
    // Integer division truncates towards zero, so a negative u is negated and rounded up first: -5
    // gives u = -1 and then -8, not 0.
    const int32_t u = v + 4;
    return u >= 0 ? u / 8 * 8 : -((-u + 7) / 8) * 8;
}
