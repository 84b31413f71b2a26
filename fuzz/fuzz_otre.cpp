// Fuzz target of the OTRE reader: the input is an octree file held in memory. An
// octree that loads resolves its pointers, answers a full walk that visits every item
// once, and writes out and reads back with the same shape.
#include "fuzz/file_fuzz.h"

#include "engine/3d/scene/zo_octree.h"

static int32_t otrefuzz_item;

static void *otrefuzz_resolve(int32_t, void *)
{
    return &otrefuzz_item;
}

static int32_t otrefuzz_count(void *item, void *user, float, float, float, float, float, float,
                              float)
{
    if (item)
        (*(int64_t *)user)++;
    return 0;
}

static zo_toctree *otrefuzz_load(const char *name, const void *data, int32_t size)
{
    zo_filememory_directinstall(name, data, size);
    zo_toctree *o = zo_octree_load(name);
    zo_filememory_uninstall(name);
    return o;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    zo_toctree *o = otrefuzz_load("fuzz.otr", data, (int32_t)size);
    if (o) {
        zo_octree_updatepointer(o, otrefuzz_resolve, nullptr);
        int64_t items = 0, visited = 0;
        for (int32_t i = 0; i < o->nbnode; i++)
            items += o->node[i].nbitem;
        items += o->nbexclude;
        zo_octree_test(o, otrefuzz_count, &visited);
        if (visited != items)
            abort(); // a tree from node 0 reaches every node once

        zo_filememory_directcreate("again.otr");
        int32_t h;
        zo_file_open("again.otr", &h, 0);
        zo_octree_savechunck(o, h);
        zo_file_close(h);
        void *buffer = nullptr;
        int32_t saved = 0;
        zo_filememory_getbuffer("again.otr", &buffer, &saved);
        zo_toctree *back = otrefuzz_load("copy.otr", buffer, saved);
        zo_filememory_uninstall("again.otr");
        if (!back || back->nbnode != o->nbnode || back->nbexclude != o->nbexclude)
            abort();
        zo_octree_optimize(back);
        zo_toctree *copy = zo_octree_copy(back);
        zo_octree_free(copy);
        zo_octree_free(back);
        zo_octree_free(o);
    }
    filefuzz_checkclean();
    return 0;
}
