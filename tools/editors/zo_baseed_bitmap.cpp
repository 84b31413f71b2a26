// The base editor's picture operations: pictures added from files, deleted, and their
// material edited in the material dialog.
#include "engine/3d/scene/zo_material3d.h"
#include "engine/base/zo_base.h"
#include "engine/picture/zo_bitmap.h"
#include "tools/desktop/zo_kolvane.h"
#include "tools/editors/zo_baseed.h"

// Adds pictures to a base, removes them and opens their materials for editing, with a name list to
// pick from and no effect on a null base.
static const char *bitmapname(zo_tbase *base, int32_t index)
{
    return zo_bitmap_getname(zo_base_getindexedbitmap(base, index));
}

void zo_baseed_insertbitmap(zo_tbase *base)
{
    if (!base)
        return;
    // The loader is called again after each picture, so one command can add several; a null result
    // ends it.
    while (zo_tbitmap *picture = zo_kolvane_load())
        zo_base_insertbitmap(base, picture);
}

void zo_baseed_deletebitmap(zo_tbase *base)
{
    if (!base)
        return;
    // The count is read afresh each round because a deletion changes it.
    for (;;) {
        const int32_t index = zo_baseed_picklist(base, "Select bitmap to delete",
                                                 zo_base_getnbbitmap(base), bitmapname);
        if (index < 0 || index >= zo_base_getnbbitmap(base))
            return;
        zo_base_deletebitmap(base, index);
    }
}

void zo_baseed_editbitmap(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    if (index == -1)
        index = zo_baseed_picklist(base, "Select bitmap", zo_base_getnbbitmap(base), bitmapname);
    // Also catches an index passed in by the caller, before the material lookup uses it.
    if (index < 0 || index >= zo_base_getnbbitmap(base))
        return;
    zo_material3d_edit(zo_base_getindexedbitmapmaterial3d(base, index));
}
