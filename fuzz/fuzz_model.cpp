// Fuzz target of the model entry reader: the input is an MDEL chunk held in memory, read
// into an empty base; an entry that loads has its groups checked and picked from, and is
// written and read back, which must succeed, before the base's entries are freed.
#include "fuzz/file_fuzz.h"

#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/picture/zo_bitmap.h"

static zo_tmodel *modelfuzz_load(zo_tbase *base, const void *data, int32_t size)
{
    zo_filememory_directinstall("fuzz.mdl", data, size);
    int32_t h = -1;
    zo_file_open("fuzz.mdl", &h, 1);
    zo_tmodel *model = h >= 0 ? zo_model_loadchunck(base, h, size, 0) : nullptr;
    if (h >= 0)
        zo_file_close(h);
    zo_filememory_uninstall("fuzz.mdl");
    return model;
}

static void modelfuzz_free(zo_tbase *base)
{
    for (int32_t i = 0; i < base->nbmodel; i++) {
        zo_tmodel *m = &base->model[i];
        zo_model_freegroupanim(m);
        zo_skin_free(base->world, m->skin);
        zo_field_free(m->field);
    }
    zo_array_freedebug(&base->nbmodel, (void **)&base->model, "fuzz", 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    static bool installed = false;
    if (!installed) {
        zo_bitmap_install();
        filefuzz_limitmemory();
        installed = true;
    }
    zo_tbase base{};
    base.world = zo_world3d_createemptyworld3d();
    zo_tmodel *model = modelfuzz_load(&base, data, (int32_t)size);
    if (model) {
        for (int32_t n = 0; n < model->nbgroupanim; n++)
            zo_model_getrandomgroupanim(model, n);
        zo_model_checkgroupanim(model);
        zo_filememory_directcreate("again.mdl");
        int32_t h;
        zo_file_open("again.mdl", &h, 0);
        zo_model_savechunck(model, h);
        zo_file_close(h);
        void *buffer = nullptr;
        int32_t saved = 0;
        zo_filememory_getbuffer("again.mdl", &buffer, &saved);
        if (!modelfuzz_load(&base, buffer, saved))
            abort(); // what the engine writes it reads
        zo_filememory_uninstall("again.mdl");
    }
    modelfuzz_free(&base);
    zo_world3d_free(base.world);
    filefuzz_checkclean();
    return 0;
}
