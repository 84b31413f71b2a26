// Graph chunk GRPH: VERS NAME FLAG BACK REFR NODE(LINK) BITM EVEN, each cell's
// sub-chunks searched from a position that moves only past a found one (in a memory
// file, looked at where they lie when found in order); strings packed
// from version 6227, 512 raw bytes below. Also the .grp files and their dialogs.
#include "tools/desktop/zo_grapheditor.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winboxdialog.h"
#include "tools/editors/zo_toolchunk.h"

#include <cstring>

static const char graph_source[] = "zo_grapheditor";
static const char graph_loader[] = "zo_grapheditor_loadchunck";

// Error lines of the file commands (16-bit red).
static const int32_t GRAPH_ERRORCOLOR = 0xF800;

// ---------------------------------------------------------------------------
// Reading

// The state of one GRPH read: where it reads, how strings are stored, how deep the
// fields holding it nest, and whether it was refused.
struct graph_reader : zo_ttoolchunkreader {
    bool packed;
    int32_t depth;
};

// A string of the open chunk in the chunk's layout; events always pack theirs.
static void graph_readtext(graph_reader *r, char *text, bool packed)
{
    if (packed)
        zo_toolchunk_readpacked(r, text, ZO_GRAPHEDITOR_TEXTSIZE);
    else
        zo_toolchunk_readraw(r, text, ZO_GRAPHEDITOR_TEXTSIZE);
}

// n int32 values of the open chunk; what the chunk does not hold stays as it was.
static void graph_readints(graph_reader *r, int32_t *values, int32_t n)
{
    zo_toolchunk_readwords(r, values, n);
}

// The count at the start of a list chunk (see zo_toolchunk_readcount).
static int32_t graph_readcount(graph_reader *r, const char *tag, int64_t cellsize)
{
    return zo_toolchunk_readcount(r, tag, cellsize);
}

// A FIEL sub-chunk searched from *place: the field read from there (null for an empty
// chunk), the position moved behind it.
static zo_tfield *graph_readfield(graph_reader *r, int32_t *place)
{
    if (zo_filechunck_openread(r->file, r->limit, "FIEL", *place) < 0)
        return nullptr;
    int32_t after = zo_filechunck_close(r->file);
    int32_t damaged = 0;
    zo_tfield *field = zo_field_loadchunckdepth(r->file, r->limit, *place, r->depth + 1, &damaged);
    if (damaged)
        r->damaged = true;
    *place = after;
    return field;
}

// One sub-chunk of a cell searched from *place; when found it is open and true is
// answered, and the caller closes it with graph_closecell.
static bool graph_opencell(graph_reader *r, const char *tag, int32_t place)
{
    return !r->damaged && zo_filechunck_openread(r->file, r->limit, tag, place) >= 0;
}

static void graph_closecell(graph_reader *r, int32_t *place)
{
    *place = zo_filechunck_close(r->file);
}

// The bytes of the innermost open list chunk when the file is a memory file. A cell
// that the file layer's search would find right at the place asked, whole inside the
// bytes held, is read where it lies; any other (missing, further on, damaged) goes
// through the file layer from the same place, so both ways read the same.
struct graph_view {
    const uint8_t *bytes = nullptr;
    int64_t payload = 0; // file position of the list chunk's payload
    int64_t end = 0;     // file position of the list chunk's end
};

static graph_view graph_openview(graph_reader *r)
{
    graph_view v;
    int32_t held = 0, at = 0;
    const uint8_t *bytes = zo_file_getmemorybytes(r->file, &held, &at);
    const int32_t start = zo_filechunck_getcurrentstart(r->file);
    const int32_t end = zo_filechunck_getcurrentend(r->file);
    if (!bytes || end <= 0 || end > held || end > r->limit)
        return v;
    v.bytes = bytes;
    v.payload = (int64_t)start + 8;
    v.end = end;
    return v;
}

// A chunk header's tag against a 4-letter tag, ASCII letters in either case.
static bool graph_sametag(const uint8_t *header, const char *tag)
{
    for (int32_t i = 0; i < 4; i++) {
        uint32_t a = header[i], b = (unsigned char)tag[i];
        a = (a >= 'A' && a <= 'Z') ? a + 32 : a;
        b = (b >= 'A' && b <= 'Z') ? b + 32 : b;
        if (a != b)
            return false;
    }
    return true;
}

// The cell tagged tag at place in the view, with its whole size; null when the file
// layer has to look.
static const uint8_t *graph_viewcell(const graph_reader *r, const graph_view &v, const char *tag,
                                     int32_t place, int32_t *size)
{
    if (!v.bytes || r->damaged || place < 0)
        return nullptr;
    const int64_t first = v.payload + place;
    if (first + 8 > v.end)
        return nullptr;
    const uint8_t *header = v.bytes + first;
    const int32_t n = (int32_t)zo_sys_getle32(header + 4);
    if (!graph_sametag(header, tag) || n < 8 || first + n > v.end)
        return nullptr;
    *size = n;
    return header + 8;
}

// Up to n int32 values of cell tag at *place; true when the cell is there (values it
// does not hold stay as they were), *place then moved behind it.
static bool graph_cellints(graph_reader *r, const graph_view &v, const char *tag, int32_t *place,
                           int32_t *values, int32_t n)
{
    int32_t size = 0;
    if (const uint8_t *p = graph_viewcell(r, v, tag, *place, &size)) {
        const int32_t have = (size - 8) / 4;
        for (int32_t i = 0; i < n && i < have; i++)
            values[i] = (int32_t)zo_sys_getle32(p + 4 * i);
        *place += size;
        return true;
    }
    if (!graph_opencell(r, tag, *place))
        return false;
    graph_readints(r, values, n);
    graph_closecell(r, place);
    return true;
}

// A packed string from the view: false (nothing read) for one the file layer must read,
// which then reports what is wrong with it.
static bool graph_viewpacked(const uint8_t *p, int32_t payload, char *text)
{
    if (payload < 4)
        return false;
    const int32_t n = p[0] | (p[1] << 8), packed = p[2] | (p[3] << 8);
    if (n < 1 || n > ZO_GRAPHEDITOR_TEXTSIZE || packed <= 0 || packed > payload - 4)
        return false;
    text[0] = 0;
    void *source = (void *)(p + 4), *destination = text;
    if (zo_crunch_unpackbounded(&source, packed, &destination, n, 3) != 0)
        return false;
    text[n - 1] = 0;
    return true;
}

// The text of cell tag at *place, *place moved behind it when the cell is there.
static void graph_celltext(graph_reader *r, const graph_view &v, const char *tag, int32_t *place,
                           char *text, bool packed)
{
    int32_t size = 0;
    if (const uint8_t *p = graph_viewcell(r, v, tag, *place, &size)) {
        const int32_t payload = size - 8;
        if (!packed) {
            const int32_t n = payload < ZO_GRAPHEDITOR_TEXTSIZE ? payload : ZO_GRAPHEDITOR_TEXTSIZE;
            std::memset(text, 0, ZO_GRAPHEDITOR_TEXTSIZE);
            std::memcpy(text, p, (size_t)n);
            text[ZO_GRAPHEDITOR_TEXTSIZE - 1] = 0;
            *place += size;
            return;
        }
        if (graph_viewpacked(p, payload, text)) {
            *place += size;
            return;
        }
    }
    if (graph_opencell(r, tag, *place)) {
        graph_readtext(r, text, packed);
        graph_closecell(r, place);
    }
}

// The field of a cell; an empty FIEL at *place holds none and is stepped over, and one
// found there is read from there.
static zo_tfield *graph_cellfield(graph_reader *r, const graph_view &v, int32_t *place)
{
    if (r->damaged)
        return nullptr;
    int32_t size = 0;
    if (!graph_viewcell(r, v, "FIEL", *place, &size))
        return graph_readfield(r, place);
    if (size == 8 && r->depth + 1 <= ZO_FIELD_MAXDEPTH) {
        *place += size;
        return nullptr;
    }
    int32_t damaged = 0;
    zo_tfield *field = zo_field_loadchunckdepth(r->file, r->limit, *place, r->depth + 1, &damaged);
    if (damaged)
        r->damaged = true;
    *place += size;
    return field;
}

static void graph_readlinks(graph_reader *r, zo_tgrapheditornode *node)
{
    int32_t count = graph_readcount(r, "LINK", (int64_t)sizeof(zo_tgrapheditorlink));
    if (count <= 0 || !zo_array_insertblockdebug(&node->nblink, (void **)&node->link,
                                                 (int32_t)sizeof(zo_tgrapheditorlink), 0, count,
                                                 graph_source, __LINE__))
        return;
    const graph_view v = graph_openview(r);
    int32_t place = 4;
    for (int32_t i = 0; i < count && !r->damaged; i++) {
        zo_tgrapheditorlink *l = &node->link[i];
        graph_celltext(r, v, "NAME", &place, l->name, r->packed);
        graph_celltext(r, v, "TYPE", &place, l->type, r->packed);
        if (!r->damaged)
            graph_cellints(r, v, "COLO", &place, l->color, 4);
        l->field = graph_cellfield(r, v, &place);
        if (!r->damaged)
            graph_cellints(r, v, "TARG", &place, &l->target, 1);
    }
}

static void graph_readrefs(graph_reader *r, zo_tgrapheditor *g)
{
    if (zo_filechunck_openread(r->file, r->limit, "REFR", 0) < 0)
        return;
    int32_t count = graph_readcount(r, "REFR", (int64_t)sizeof(zo_tgrapheditorref));
    if (count > 0 &&
        zo_array_insertblockdebug(&g->nbref, (void **)&g->ref, (int32_t)sizeof(zo_tgrapheditorref),
                                  0, count, graph_source, __LINE__)) {
        const graph_view v = graph_openview(r);
        int32_t place = 4;
        for (int32_t i = 0; i < count && !r->damaged; i++) {
            zo_tgrapheditorref *c = &g->ref[i];
            graph_celltext(r, v, "TYPE", &place, c->type, r->packed);
            if (!r->damaged)
                graph_cellints(r, v, "COLO", &place, c->color, 4);
            if (!r->damaged)
                graph_cellints(r, v, "BITM", &place, &c->bitmap, 1);
            c->field = graph_cellfield(r, v, &place);
        }
    }
    zo_filechunck_close(r->file);
}

static void graph_readnodes(graph_reader *r, zo_tgrapheditor *g)
{
    if (zo_filechunck_openread(r->file, r->limit, "NODE", 0) < 0)
        return;
    int32_t count = graph_readcount(r, "NODE", (int64_t)sizeof(zo_tgrapheditornode));
    if (count > 0 && zo_array_insertblockdebug(&g->nbnode, (void **)&g->node,
                                               (int32_t)sizeof(zo_tgrapheditornode), 0, count,
                                               graph_source, __LINE__)) {
        const graph_view v = graph_openview(r);
        int32_t place = 4;
        for (int32_t i = 0; i < count && !r->damaged; i++) {
            zo_tgrapheditornode *n = &g->node[i];
            graph_celltext(r, v, "NAME", &place, n->name, r->packed);
            graph_celltext(r, v, "TYPE", &place, n->type, r->packed);
            int32_t xy[2] = {0, 0};
            if (!r->damaged && graph_cellints(r, v, "POSI", &place, xy, 2)) {
                n->x = xy[0];
                n->y = xy[1];
            }
            if (!r->damaged)
                graph_cellints(r, v, "COLO", &place, n->color, 4);
            if (!r->damaged)
                graph_cellints(r, v, "BITM", &place, &n->bitmap, 1);
            n->field = graph_cellfield(r, v, &place);
            if (graph_opencell(r, "LINK", place)) {
                graph_readlinks(r, n);
                graph_closecell(r, &place);
            }
        }
    }
    zo_filechunck_close(r->file);
}

// The picture list; a slot whose picture chunk is missing or unreadable stays null
// until the whole graph is read.
static void graph_readbitmaps(graph_reader *r, zo_tgrapheditor *g)
{
    if (zo_filechunck_openread(r->file, r->limit, "BITM", 0) < 0)
        return;
    int32_t count = graph_readcount(r, "BITM", (int64_t)sizeof(zo_tbitmap *));
    if (count > 0 &&
        zo_array_insertblockdebug(&g->nbbitmap, (void **)&g->bitmaps, (int32_t)sizeof(zo_tbitmap *),
                                  0, count, graph_source, __LINE__)) {
        int32_t place = 4;
        for (int32_t i = 0; i < count && !r->damaged; i++) {
            if (zo_filechunck_openread(r->file, r->limit, "KVXB", place) < 0)
                break;
            int32_t after = zo_filechunck_close(r->file);
            zo_tbitmap *picture = zo_bitmap_loadchunck(r->file, r->limit, place);
            if (picture)
                zo_bitmap_crunch(picture, 0);
            g->bitmaps[i] = picture;
            place = after;
        }
    }
    zo_filechunck_close(r->file);
}

static void graph_readevents(graph_reader *r, zo_tgrapheditor *g)
{
    if (zo_filechunck_openread(r->file, r->limit, "EVEN", 0) < 0)
        return;
    int32_t count = graph_readcount(r, "EVEN", (int64_t)sizeof(zo_tgrapheditorevent));
    if (count > 0 && zo_xarray_insertblockdebug(g->event, 0, count, graph_source, __LINE__)) {
        const graph_view v = graph_openview(r);
        int32_t place = 4;
        for (int32_t i = 0; i < count && !r->damaged; i++) {
            zo_tgrapheditorevent *e = zo_grapheditor_getindexedevent(g, i);
            graph_celltext(r, v, "NAME", &place, e->name, true);
            int32_t size[4] = {0, 0, 0, 0};
            if (!r->damaged && graph_cellints(r, v, "PSIZ", &place, size, 4)) {
                e->x = size[0];
                e->y = size[1];
                e->width = size[2];
                e->height = size[3];
            }
            int32_t shade[5] = {0, 0, 0, 0, 0};
            if (!r->damaged && graph_cellints(r, v, "SHAD", &place, shade, 5)) {
                std::memcpy(e->color, shade, sizeof e->color);
                e->bitmap = shade[4];
            }
            e->field = graph_cellfield(r, v, &place);
        }
    }
    zo_filechunck_close(r->file);
}

// A record read from the open GRPH chunk; null for an empty chunk or a refused one.
static zo_tgrapheditor *graph_readopen(graph_reader *r)
{
    int32_t version = 0;
    if (zo_filechunck_readvalue(r->file, r->limit, "VERS", &version) != 0)
        return nullptr;
    r->packed = version >= ZO_GRAPHEDITOR_VERSIONPACKED;
    zo_tgrapheditor *g = (zo_tgrapheditor *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tgrapheditor),
                                                                   graph_source, __LINE__);
    g->event =
        zo_xarray_newarraydebug((int32_t)sizeof(zo_tgrapheditorevent), graph_source, __LINE__);
    if (zo_filechunck_openread(r->file, r->limit, "NAME", 0) >= 0) {
        graph_readtext(r, g->name, r->packed);
        zo_filechunck_close(r->file);
    }
    int32_t flags = 0;
    if (zo_filechunck_readvalue(r->file, r->limit, "FLAG", &flags) == 0)
        g->flags = (uint32_t)flags;
    if (zo_filechunck_openread(r->file, r->limit, "BACK", 0) >= 0) {
        int32_t v[5] = {0, 0, 0, 0, 0};
        graph_readints(r, v, 5);
        std::memcpy(g->color, v, sizeof g->color);
        g->bitmap = v[4];
        zo_filechunck_close(r->file);
    }
    if (!r->damaged)
        graph_readrefs(r, g);
    if (!r->damaged)
        graph_readnodes(r, g);
    if (!r->damaged)
        graph_readbitmaps(r, g);
    if (!r->damaged)
        graph_readevents(r, g);
    if (r->damaged) {
        zo_grapheditor_free(g);
        return nullptr;
    }
    // empty picture slots go, every index renumbered as a delete does, so that no
    // writer, copy or drawing meets one
    for (int32_t i = g->nbbitmap - 1; i >= 0; i--)
        if (!g->bitmaps[i])
            zo_grapheditor_dropbitmapslot(g, i);
    return g;
}

zo_tgrapheditor *zo_grapheditor_loadchunckdepth(int32_t file, int32_t limit, int32_t start,
                                                int32_t depth, int32_t *damaged)
{
    if (zo_filechunck_openread(file, limit, "GRPH", start) < 0) {
        zo_winbox_printcolorconsol("zo_grapheditor_loadchunck() error: [GRPH] not found!", 0x8000);
        return nullptr;
    }
    graph_reader r;
    r.file = file;
    r.limit = limit;
    r.loader = graph_loader;
    r.damaged = false;
    r.packed = true;
    r.depth = depth;
    zo_tgrapheditor *g = graph_readopen(&r);
    zo_filechunck_close(file);
    if (r.damaged && damaged)
        *damaged = 1;
    return g;
}

zo_tgrapheditor *zo_grapheditor_loadchunck(int32_t file, int32_t limit, int32_t start)
{
    return zo_grapheditor_loadchunckdepth(file, limit, start, 0, nullptr);
}

// ---------------------------------------------------------------------------
// Writing

static void graph_writeints(int32_t file, const char *tag, const int32_t *values, int32_t n)
{
    zo_filechunck_openwrite(file, tag);
    for (int32_t i = 0; i < n; i++)
        zo_filechunck_writeint(file, values[i]);
    zo_filechunck_close(file);
}

static void graph_writetext(int32_t file, const char *tag, const char *text)
{
    zo_filechunck_openwrite(file, tag);
    zo_filechunck_writepackedstring(file, text);
    zo_filechunck_close(file);
}

static void graph_writelinks(int32_t file, const zo_tgrapheditornode *node)
{
    zo_filechunck_openwrite(file, "LINK");
    zo_filechunck_writeint(file, node->nblink);
    for (int32_t i = 0; i < node->nblink; i++) {
        const zo_tgrapheditorlink *l = &node->link[i];
        graph_writetext(file, "NAME", l->name);
        graph_writetext(file, "TYPE", l->type);
        graph_writeints(file, "COLO", l->color, 4);
        zo_field_savechunck(l->field, file);
        graph_writeints(file, "TARG", &l->target, 1);
    }
    zo_filechunck_close(file);
}

int32_t zo_grapheditor_savechunck(zo_tgrapheditor *graph, int32_t file)
{
    zo_filechunck_openwrite(file, "GRPH");
    if (!graph)
        return zo_filechunck_close(file);
    int32_t version = ZO_GRAPHEDITOR_VERSION;
    graph_writeints(file, "VERS", &version, 1);
    graph_writetext(file, "NAME", graph->name);
    int32_t flags = (int32_t)graph->flags;
    graph_writeints(file, "FLAG", &flags, 1);
    int32_t back[5] = {graph->color[0], graph->color[1], graph->color[2], graph->color[3],
                       graph->bitmap};
    graph_writeints(file, "BACK", back, 5);

    zo_filechunck_openwrite(file, "REFR");
    zo_filechunck_writeint(file, graph->nbref);
    for (int32_t i = 0; i < graph->nbref; i++) {
        const zo_tgrapheditorref *c = &graph->ref[i];
        graph_writetext(file, "TYPE", c->type);
        graph_writeints(file, "COLO", c->color, 4);
        graph_writeints(file, "BITM", &c->bitmap, 1);
        zo_field_savechunck(c->field, file);
    }
    zo_filechunck_close(file);

    zo_filechunck_openwrite(file, "NODE");
    zo_filechunck_writeint(file, graph->nbnode);
    for (int32_t i = 0; i < graph->nbnode; i++) {
        const zo_tgrapheditornode *n = &graph->node[i];
        graph_writetext(file, "NAME", n->name);
        graph_writetext(file, "TYPE", n->type);
        int32_t xy[2] = {n->x, n->y};
        graph_writeints(file, "POSI", xy, 2);
        graph_writeints(file, "COLO", n->color, 4);
        graph_writeints(file, "BITM", &n->bitmap, 1);
        zo_field_savechunck(n->field, file);
        graph_writelinks(file, n);
    }
    zo_filechunck_close(file);

    // pictures go out at the engine's packing level and stay packed in memory
    zo_filechunck_openwrite(file, "BITM");
    zo_filechunck_writeint(file, graph->nbbitmap);
    for (int32_t i = 0; i < graph->nbbitmap; i++) {
        zo_bitmap_crunch(graph->bitmaps[i], zo_sys_getpack());
        zo_bitmap_savechunck(graph->bitmaps[i], file);
    }
    zo_filechunck_close(file);

    int32_t nbevent = zo_grapheditor_getnbevent(graph);
    zo_filechunck_openwrite(file, "EVEN");
    zo_filechunck_writeint(file, nbevent);
    for (int32_t i = 0; i < nbevent; i++) {
        const zo_tgrapheditorevent *e = zo_grapheditor_getindexedevent(graph, i);
        graph_writetext(file, "NAME", e->name);
        int32_t psiz[4] = {e->x, e->y, e->width, e->height};
        graph_writeints(file, "PSIZ", psiz, 4);
        int32_t shad[5] = {e->color[0], e->color[1], e->color[2], e->color[3], e->bitmap};
        graph_writeints(file, "SHAD", shad, 5);
        zo_field_savechunck(e->field, file);
    }
    zo_filechunck_close(file);
    return zo_filechunck_close(file);
}

// ---------------------------------------------------------------------------
// Files

static void *graph_loadfile(int32_t file, int32_t end, int32_t start)
{
    return zo_grapheditor_loadchunck(file, end, start);
}

static int32_t graph_savefile(void *graph, int32_t file)
{
    return zo_grapheditor_savechunck((zo_tgrapheditor *)graph, file) < 0 ? -1 : 0;
}

zo_tgrapheditor *zo_grapheditor_load(const char *name)
{
    if (!name)
        return nullptr;
    return (zo_tgrapheditor *)zo_filechunck_loadfile("zo_grapheditor_load", name, graph_loadfile);
}

int32_t zo_grapheditor_save(zo_tgrapheditor *graph, const char *name)
{
    if (!name || !name[0])
        return -1;
    return zo_filechunck_savefile(name, graph, graph_savefile);
}

// Writes the graph to the file; one red console line names a file not written.
static int32_t graph_savereport(const char *function, zo_tgrapheditor *graph, const char *name)
{
    if (zo_grapheditor_save(graph, name) == 0)
        return 0;
    char text[1024];
    zo_str_copy(text, function);
    zo_str_append(text, "() error: [");
    zo_str_append(text, name);
    zo_str_append(text, "] not written!");
    zo_winbox_printcolorconsol(text, GRAPH_ERRORCOLOR);
    return -1;
}

zo_tgrapheditor *zo_grapheditor_editorloadchosen(int32_t *chosen)
{
    char path[ZO_GRAPHEDITOR_TEXTSIZE] = "";
    zo_winbox_fileselect("Load graph", "grp", path, -1, -1);
    path[ZO_GRAPHEDITOR_TEXTSIZE - 1] = 0;
    if (chosen)
        *chosen = path[0] ? 1 : 0;
    if (!path[0])
        return nullptr;
    zo_str_copy(ptr_tglobalgrapheditor, path);
    return zo_grapheditor_load(path);
}

zo_tgrapheditor *zo_grapheditor_editorload()
{
    return zo_grapheditor_editorloadchosen(nullptr);
}

int32_t zo_grapheditor_editorsave(zo_tgrapheditor *graph)
{
    if (!graph)
        return 0;
    if (!ptr_tglobalgrapheditor[0] || zo_file_getsize(ptr_tglobalgrapheditor) <= 0)
        return zo_grapheditor_editorsaveas(graph);
    zo_file_backup(ptr_tglobalgrapheditor);
    graph_savereport("zo_grapheditor_editorsave", graph, ptr_tglobalgrapheditor);
    return 0;
}

int32_t zo_grapheditor_editorsaveas(zo_tgrapheditor *graph)
{
    if (!graph)
        return 0;
    char path[ZO_GRAPHEDITOR_TEXTSIZE] = "";
    zo_winbox_fileselect("Save graph", "grp", path, -1, -1);
    if (!path[0])
        return 0;
    if (graph_savereport("zo_grapheditor_editorsaveas", graph, path) == 0)
        zo_str_copy(ptr_tglobalgrapheditor, path);
    return 0;
}
