// Script registration of the render module (27 functions); the six render-name
// functions are registered with the base editor's names.
#include "engine/3d/render/zo_render.h"
#include "engine/script/zo_vubwrap.h"

// Exposes the render module to scripts. One macro list names each script function, the C function
// behind it, its argument letters and its result kind; it is expanded once through
// ZO_VUBWRAP_DEFINE and once through ZO_VUBWRAP_ENTRY, so wrappers and table come from the same
// rows. zo_render_ginstall then hands the finished table to the script engine. Two small adapters
// serve line drawing, because a script passes just two points while the renderer wants coloured
// vertices between a begin and an end.
static const char render_scriptsource[] = "zo_render";

// Script lines are degenerate triangles (the second point twice), white, unmapped.
static void scriptline(int32_t mode, float x1, float y1, float z1, float x2, float y2, float z2)
{
    zo_render_begin(mode);
    zo_render_vertex(x1, y1, z1, 255.0f, 255.0f, 255.0f);
    zo_render_vertex(x2, y2, z2, 255.0f, 255.0f, 255.0f);
    // zo_render_polygonvertex forms its first filled triangle at the third vertex, so two points
    // alone would leave nothing to fill.
    zo_render_vertex(x2, y2, z2, 255.0f, 255.0f, 255.0f);
    zo_render_end();
}

static void line2dscript(float x1, float y1, float z1, float x2, float y2, float z2)
{
    scriptline(ZO_RENDER_BEGINSCREEN, x1, y1, z1, x2, y2, z2);
}

static void line3dscript(float x1, float y1, float z1, float x2, float y2, float z2)
{
    scriptline(ZO_RENDER_BEGINTWOSIDED, x1, y1, z1, x2, y2, z2);
}

// clang-format off
#define ZO_RENDER_SCRIPT(X) \
    X(ginstall, zo_render_ginstall, "o", INT) \
    X(install, zo_render_install, "", INT) \
    X(uninstall, zo_render_uninstall, "", INT) \
    X(fastpoint2d, zo_render_fastpoint2d, "ffi", INT) \
    X(fastpoint3d, zo_render_fastpoint3d, "fffofffi", INT) \
    X(fastline2d, zo_render_fastline2d, "ffffi", INT) \
    X(fastline3d, zo_render_fastline3d, "fffoffffffi", INT) \
    X(fastsphere2d, zo_render_fastsphere2d, "fffi", INT) \
    X(fastsphere3d, zo_render_fastsphere3d, "fffoffffi", INT) \
    X(fastbox2d, zo_render_fastbox2d, "ffffi", INT) \
    X(fastbox3d, zo_render_fastbox3d, "fffoffffffi", INT) \
    X(fastprint, zo_render_fastprint, "ti", INT) \
    X(fastprint2d, zo_render_fastprint2d, "ffti", INT) \
    X(fastprint3d, zo_render_fastprint3d, "fffofffti", INT) \
    X(camera, zo_render_camera, "fffo", INT) \
    X(shader, zo_render_shader, "iiiiiii", INT) \
    X(begin, zo_render_begin, "i", INT) \
    X(vertex, zo_render_vertex, "ffffff", INT) \
    X(mapchannel, zo_render_mapchannel, "ff", INT) \
    X(end, zo_render_end, "", INT) \
    X(abort, zo_render_abort, "", INT) \
    X(point, zo_render_point, "fff", INT) \
    X(line2d, line2dscript, "ffffff", INT) \
    X(line3d, line3dscript, "ffffff", INT) \
    X(sprite, zo_render_sprite, "fffff", INT) \
    X(sphere, zo_render_sphere, "ffffi", INT) \
    X(box, zo_render_box, "ffffff", INT)
// clang-format on

#define GEN_ZO_RENDER_DEFINE(name, fn, kinds, kind)                                                \
    ZO_VUBWRAP_DEFINE(render, render_scriptsource, name, fn, kinds)
// The letters must follow the C parameters one for one: "ffffff" for line2d stands for the six
// floats of line2dscript. A changed signature needs its string changed in the same row.
ZO_RENDER_SCRIPT(GEN_ZO_RENDER_DEFINE)

static const zo_tvubreg render_scripttable[] = {
#define GEN_ZO_RENDER_ENTRY(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_ENTRY(render, "zo_render_", name, kind)
    ZO_RENDER_SCRIPT(GEN_ZO_RENDER_ENTRY)};

void zo_render_ginstall(zo_tvub *script)
{
    // The count is taken from the array itself, so a new row in the list is registered without a
    // second edit here.
    zo_vub_registertable(script, render_scripttable,
                         (int32_t)(sizeof(render_scripttable) / sizeof(render_scripttable[0])));
}
