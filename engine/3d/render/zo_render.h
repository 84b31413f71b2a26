// Render modes of the 3D rendering: the 26 ways a face layer is filled, their long and
// short names and the translucency table that tells the 3D core which faces wait in
// its depth buckets.
#pragma once

#include <cstdint>

enum {
    ZO_RENDER_NULL = 0,
    ZO_RENDER_WIRE = 1,
    ZO_RENDER_FLAT = 2,
    ZO_RENDER_FLATTRANS = 3,
    ZO_RENDER_FLATADD = 4,
    ZO_RENDER_FLATSUB = 5,
    ZO_RENDER_FLATMUL = 6,
    ZO_RENDER_GOUR = 7,
    ZO_RENDER_GOURTRANS = 8,
    ZO_RENDER_GOURADD = 9,
    ZO_RENDER_GOURSUB = 10,
    ZO_RENDER_GOURMUL = 11,
    ZO_RENDER_MAP = 12,
    ZO_RENDER_MAPTRANS = 13,
    ZO_RENDER_MAPADD = 14,
    ZO_RENDER_MAPSUB = 15,
    ZO_RENDER_MAPMUL = 16,
    ZO_RENDER_MAPBINARY = 17,
    ZO_RENDER_MAPALPHA = 18,
    ZO_RENDER_GOURMAP = 19,
    ZO_RENDER_GOURMAPTRANS = 20,
    ZO_RENDER_GOURMAPADD = 21,
    ZO_RENDER_GOURMAPSUB = 22,
    ZO_RENDER_GOURMAPMUL = 23,
    ZO_RENDER_GOURMAPBINARY = 24,
    ZO_RENDER_GOURMAPALPHA = 25,
    ZO_RENDER_NBMODE = 26,
};

// Value of a translucent mode in zo_render_flag; opaque modes hold 0.
enum { ZO_RENDER_TRANSLUCENT = 2 };

// One entry per render mode: 2 translucent (drawn far to near when the frame closes),
// 0 opaque (drawn at once).
extern const int32_t zo_render_flag[ZO_RENDER_NBMODE];
// Long names ("gourmaptrans") and short names ("gmt") in mode order.
extern const char *const zo_render_name[ZO_RENDER_NBMODE];
extern const char *const zo_render_shortname[ZO_RENDER_NBMODE];

// Whether a layer of this mode sends each point's colour scaled by the layer colour
// (the gour and gourmap families) rather than the layer colour for every point.
inline bool zo_render_ispointcolor(int32_t mode)
{
    return (mode >= ZO_RENDER_GOUR && mode <= ZO_RENDER_GOURMUL) ||
           (mode >= ZO_RENDER_GOURMAP && mode <= ZO_RENDER_GOURMAPALPHA);
}

// The translucency of a mode; a value past the table (only a damaged file can carry
// one) counts as translucent, as every mode but the six opaque ones does.
inline int32_t zo_render_getflag(int32_t mode)
{
    return (uint32_t)mode < (uint32_t)ZO_RENDER_NBMODE ? zo_render_flag[mode]
                                                       : (int32_t)ZO_RENDER_TRANSLUCENT;
}
