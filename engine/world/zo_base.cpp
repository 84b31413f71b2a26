// Bases: the model table's look-up and growth, and the camera.
#include "engine/world/zo_base.h"
#include "engine/3d/world/zo_model.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"

// Keeps a base's models in one contiguous array, searched linearly by name and grown one cell at a
// time. Growth may move the cells, so insertion first detaches the wrappers, and a pointer from an
// earlier look-up must not be kept across it.
static const char base_source[] = "zo_base.cpp";

zo_tmodel *zo_base_getnamedmodel(zo_tbase *base, const char *name)
{
    if (!base || !name)
        return nullptr;
    for (int32_t i = 0; i < base->nbmodel; i++)
        if (zo_str_cmpcase(base->model[i].name, name) == 0)
            return &base->model[i];
    return nullptr;
}

// Wrappers hold entry addresses: each is released (its callback run) and unbound.
static void releasemodelwrappers(zo_tbase *base)
{
    for (int32_t i = 0; i < base->nbmodel; i++) {
        zo_tmodel *m = &base->model[i];
        // The callback receives the wrapper, so it runs before parent is cleared; without a parent
        // it is dropped uncalled.
        if (m->parent && m->callback)
            m->callback(m->parent);
        m->parent = nullptr;
        m->callback = nullptr;
    }
}

void zo_base_insertmodel(zo_tbase *base, const char *name)
{
    if (!base)
        return;
    releasemodelwrappers(base);
    // Inserting at index nbmodel appends. A duplicate name is accepted, but look-ups keep finding
    // the earlier entry.
    auto *m = (zo_tmodel *)zo_array_insertcelldebug(&base->nbmodel, (void **)&base->model,
                                                    (int32_t)sizeof(zo_tmodel), base->nbmodel,
                                                    base_source, __LINE__);
    if (m)
        zo_str_copy(m->name, name);
}

// The three outputs are written even for a null base, so they must be valid pointers.
void zo_base_getcamerapos(zo_tbase *base, float *x, float *y, float *z)
{
    *x = base ? base->cameraposx : 0.0f;
    *y = base ? base->cameraposy : 0.0f;
    *z = base ? base->cameraposz : 0.0f;
}

void zo_base_getcameraang(zo_tbase *base, int32_t *x, int32_t *y, int32_t *z)
{
    *x = base ? base->cameraangx : 0;
    *y = base ? base->cameraangy : 0;
    *z = base ? base->cameraangz : 0;
}
