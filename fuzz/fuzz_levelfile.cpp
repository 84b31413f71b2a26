// Fuzz target of the level text file import: the input is the file of a current base that
// holds one model, actor, light, shadow entry, path, waypoint graph and event box, each
// with a field where it has one; the driver's memory is that of the console. Afterwards
// the base still holds what it held, every actor stands on a model of the base, and
// freeing it leaves nothing open.
#define FILEFUZZ_MEMORY (16 << 20)
#include "fuzz/file_fuzz.h"

#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_field.h"
#include "engine/picture/zo_bitmap.h"
#include "tools/editors/zo_baseed.h"

#include <cstdlib>

static zo_tbase *levelfuzz_base()
{
    zo_tbase *b = zo_base_new();
    zo_base_setname(b, "level");
    zo_base_insertmodel(b, "m");
    zo_base_insertactor(b, "a", 0, 0, 0, 0, 0, 0, 0);
    zo_base_insertlight(b, "l");
    zo_base_insertshadow(b, "sec", "obj");
    zo_tpath *p = zo_path_new();
    zo_path_setname(p, "p");
    zo_path_insertkey(p, 0);
    zo_base_insertpath(b, p);
    zo_tpathfind *g = zo_pathfind_new();
    zo_pathfind_setname(g, "g");
    zo_pathfind_insertnode(g);
    zo_pathfind_insertnode(g);
    zo_pathfind_linknode(g, 0, 1, 4.0f);
    zo_base_insertpathfind(b, g);
    zo_teventbox *e = zo_eventbox_new();
    zo_eventbox_setname(e, "e");
    zo_eventbox_setfield(e, zo_field_new());
    zo_base_inserteventbox(b, e);
    return b;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    static bool installed = false;
    if (!installed) {
        zo_bitmap_install();
        filefuzz_limitmemory();
        installed = true;
    }
    zo_plugin_callbackinsert("zo_winbox_printconsolcb", (zo_tfunction)&filefuzz_quiet);
    zo_filememory_directinstall("level.cfg", data, (int32_t)size);
    zo_tbaseed *e = ptr_tbaseed;
    e->base = levelfuzz_base();
    zo_baseed_importlevel();
    zo_tbase *b = e->base;
    if (zo_base_getnbmodel(b) < 1 || zo_base_getnbactor(b) < 1 || zo_base_getnblight(b) < 1 ||
        zo_base_getnbpath(b) < 1 || zo_base_getnbpathfind(b) < 1 || zo_base_getnbeventbox(b) < 1)
        abort();
    for (int32_t i = 0; i < zo_base_getnbactor(b); i++) {
        zo_tactor *a = zo_base_getindexedactor(b, i);
        if (zo_actor_getmodel(a) != zo_base_getindexedmodel(b, zo_actor_getmodelindex(a)))
            abort();
    }
    for (int32_t i = 0; i < zo_base_getnbpath(b); i++)
        if (zo_path_getnbkey(zo_base_getindexedpath(b, i)) > 65536)
            abort();
    zo_base_free(b);
    e->base = nullptr;
    zo_filememory_uninstall("level.cfg");
    zo_plugin_callbackdeletefunction("zo_winbox_printconsolcb", (zo_tfunction)&filefuzz_quiet);
    filefuzz_checkclean();
    return 0;
}
