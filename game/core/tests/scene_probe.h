// Test helper: what a loaded scene holds, read through the scene's own accessors: the
// extent of an object's points and the colours its faces draw with.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"

namespace zotest
{

// Scene-space extent of an object's points (y grows downward).
struct Extent {
    float lo[3] = {1e9f, 1e9f, 1e9f};
    float hi[3] = {-1e9f, -1e9f, -1e9f};
};

// False when the scene has no object of that name or it has no point.
inline bool extentOf(zo_tscn3d *scene, const char *name, Extent *out)
{
    zo_tobj3d *o = zo_scn3d_getnamedobj3d(scene, name);
    if (!o || zo_obj3d_getnbpoint(o) <= 0)
        return false;
    float pos[3];
    zo_obj3d_getpos(o, &pos[0], &pos[1], &pos[2]);
    for (int32_t p = 0; p < zo_obj3d_getnbpoint(o); p++) {
        float at[3];
        zo_obj3d_getpointsrc3d(o, p, &at[0], &at[1], &at[2]);
        for (int c = 0; c < 3; c++) {
            out->lo[c] = std::min(out->lo[c], pos[c] + at[c]);
            out->hi[c] = std::max(out->hi[c], pos[c] + at[c]);
        }
    }
    return true;
}

using Colour = std::array<int32_t, 3>;

// The colours the faces of a scene draw with; false when a face draws in a mode that
// takes a picture (a scene that names none would show the placeholder picture).
inline bool drawnColours(zo_tscn3d *scene, std::set<Colour> *colours)
{
    bool pictureless = true;
    for (int32_t i = 0; i < zo_scn3d_getnbobj3d(scene); i++) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        for (int32_t f = 0; f < zo_obj3d_getnbface(o); f++) {
            const int32_t mode = zo_obj3d_getfacerender(o, f, 0);
            pictureless = pictureless && zo_obj3d_getfacenbchannel(o, f) == 1 &&
                          mode >= ZO_RENDER_FLAT && mode < ZO_RENDER_MAP;
            int32_t a, r, g, b;
            zo_obj3d_getfacecolor(o, f, 0, &a, &r, &g, &b);
            colours->insert({r, g, b});
        }
    }
    return pictureless;
}

} // namespace zotest
