// Texture containers (.txc) as pictures: the material module's texture files read back
// as the best texture they hold and written for a picture.
#include "engine/3d/scene/zo_material3d.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_bitmap.h"

// Types in the order they are asked for, without and with alpha.
static const int32_t txc_order[2][ZO_MATERIAL3D_NBTXCKIND] = {{6, 3, 0, 1, 5, 7, 4, 2},
                                                              {7, 5, 4, 2, 6, 3, 0, 1}};

zo_tbitmap *zo_bitmap_loadtxc(const char *name)
{
    int32_t alpha = 0, side = 0;
    zo_material3d_getinfotxc(name, &alpha, &side);
    if (side <= 0)
        return nullptr;
    for (int32_t type : txc_order[alpha != 0 ? 1 : 0]) {
        zo_tbitmap *loaded = zo_material3d_loadtxc(name, type, side);
        if (!loaded)
            continue;
        switch (type) {
        case ZO_MATERIAL3D_KINDZOTC:
        case ZO_MATERIAL3D_KINDZOTCA: {
            // the side comes from the file: the picture is made only when the loaded row
            // holds every block of its grid (8 bytes a 4 x 4 block, 16 with alpha) and
            // memory can hold it
            const int32_t mode = type == ZO_MATERIAL3D_KINDZOTC ? 0 : 2;
            const int32_t bitpixel = type == ZO_MATERIAL3D_KINDZOTC ? 24 : 32;
            const int64_t blocks = (int64_t)((side + 3) / 4) * ((side + 3) / 4);
            const bool held = blocks * (mode == 0 ? 8 : 16) <= loaded->size;
            const int32_t raw = zo_bitmap_getrawsize(side, side, bitpixel);
            zo_tbitmap *picture = nullptr;
            if (held && raw > 0 && zo_lowmem_canalloc(raw))
                picture = zo_bitmap_create(loaded->name, side, side, bitpixel);
            if (picture && (zo_bitmap_getzotcsize(picture, mode) > loaded->size ||
                            zo_bitmap_convertfromzotc(picture, loaded->picture, mode) != 0)) {
                zo_bitmap_free(picture);
                picture = nullptr;
            }
            zo_bitmap_free(loaded);
            return picture;
        }
        case ZO_MATERIAL3D_KIND4444:
            zo_bitmap_convertfromargb16(loaded);
            return loaded;
        case ZO_MATERIAL3D_KIND1555:
            zo_bitmap_convertfromargb15(loaded);
            return loaded;
        default:
            return loaded;
        }
    }
    return nullptr;
}

int32_t zo_bitmap_savetxc(zo_tbitmap *picture, const char *name)
{
    if (!picture)
        return 0;
    bool any = false;
    for (int32_t type = 0; type < ZO_MATERIAL3D_NBTXCKIND; type++)
        any = any || zo_material3d_getcachedtexturedirectorymask(type) != 0;
    if (!any) {
        for (int32_t type = 0; type < ZO_MATERIAL3D_NBTXCKIND; type++)
            zo_material3d_setcachedtexturedirectorymask(type, 1);
        zo_material3d_setcachedtexturedirectorymipmap(1);
    }
    return zo_material3d_generatetxc(picture, name);
}
