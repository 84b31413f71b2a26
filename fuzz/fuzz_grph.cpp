// Fuzz target of the GRPH loader: the input is a graph file held in memory. A graph that
// loads keeps its invariants (terminated texts, no empty picture slot, an event list),
// and writing it and reading it back gives the same lists.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_field.h"
#include "tools/desktop/zo_grapheditor.h"

#include <cstring>

static void grphfuzz_check(zo_tgrapheditor *g)
{
    if (g->name[ZO_GRAPHEDITOR_TEXTSIZE - 1] || !g->event)
        abort();
    for (int32_t i = 0; i < g->nbbitmap; i++)
        if (!g->bitmaps[i])
            abort(); // empty slots are removed after reading
    for (int32_t i = 0; i < g->nbnode; i++) {
        const zo_tgrapheditornode &n = g->node[i];
        if (n.name[ZO_GRAPHEDITOR_TEXTSIZE - 1] || n.type[ZO_GRAPHEDITOR_TEXTSIZE - 1])
            abort();
    }
    // reachability skips targets outside the nodes and ends on cycles
    if (g->nbnode > 0)
        zo_grapheditor_nodeisparent(g, &g->node[0], &g->node[g->nbnode - 1]);
}

static void grphfuzz_same(zo_tgrapheditor *a, zo_tgrapheditor *b)
{
    if (!a || !b) {
        if (a != b)
            abort();
        return;
    }
    if (strcmp(a->name, b->name) != 0 || a->flags != b->flags || a->bitmap != b->bitmap ||
        memcmp(a->color, b->color, sizeof a->color) != 0 || a->nbref != b->nbref ||
        a->nbnode != b->nbnode || a->nbbitmap != b->nbbitmap ||
        zo_grapheditor_getnbevent(a) != zo_grapheditor_getnbevent(b))
        abort();
    for (int32_t i = 0; i < a->nbnode; i++) {
        const zo_tgrapheditornode &x = a->node[i], &y = b->node[i];
        if (strcmp(x.name, y.name) || strcmp(x.type, y.type) || x.x != y.x || x.y != y.y ||
            x.bitmap != y.bitmap || x.nblink != y.nblink ||
            (x.field == nullptr) != (y.field == nullptr))
            abort();
        for (int32_t l = 0; l < x.nblink; l++)
            if (x.link[l].target != y.link[l].target || strcmp(x.link[l].name, y.link[l].name))
                abort();
    }
}

static zo_tgrapheditor *grphfuzz_load(const char *name, const void *data, int32_t size)
{
    zo_filememory_directinstall(name, data, size);
    int32_t h;
    zo_file_open(name, &h, 1);
    zo_tgrapheditor *g = zo_grapheditor_loadchunck(h, size, 0);
    zo_file_close(h);
    zo_filememory_uninstall(name);
    return g;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_tgrapheditor *g = grphfuzz_load("fuzz.grp", data, (int32_t)size);
    if (g) {
        grphfuzz_check(g);
        zo_grapheditor_updatereference(g);
        zo_tgrapheditor *copy = zo_grapheditor_copy(g);
        zo_filememory_directcreate("again.grp");
        int32_t h;
        zo_file_open("again.grp", &h, 0);
        zo_grapheditor_savechunck(g, h);
        zo_file_close(h);
        void *buffer = nullptr;
        int32_t saved = 0;
        zo_filememory_getbuffer("again.grp", &buffer, &saved);
        zo_tgrapheditor *back = grphfuzz_load("copy.grp", buffer, saved);
        zo_filememory_uninstall("again.grp");
        if (!back)
            abort(); // what the engine writes it reads
        grphfuzz_same(g, back);
        grphfuzz_same(copy, back);
        if (g->nbnode > 0)
            zo_grapheditor_deletenode(g, 0);
        if (g->nbbitmap > 0)
            zo_grapheditor_deletebitmap(g, 0);
        zo_grapheditor_free(back);
        zo_grapheditor_free(copy);
        zo_grapheditor_free(g);
    }
    filefuzz_checkclean();
    return 0;
}
