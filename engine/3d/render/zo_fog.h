// Fog layers: stacks of translucent flat-coloured layers drawn through the immediate
// renderer, over the whole view, as slices through a box, or as nested spheres.
#pragma once

#include <cstdint>

struct zo_tvub;
struct zo_teng3dmatrix;

// n full-view layers from depth on, depthstep apart; each layer's alpha grows by
// alphastep from alpha, and the first one past 255 is drawn at 255 and is the last.
void zo_fog_display(int32_t n, int32_t alpha, int32_t alphastep, int32_t depth, int32_t depthstep,
                    int32_t red, int32_t green, int32_t blue);
// n slices across the box of half sizes (hx, hy, hz) around the origin of the space
// the camera (m, camx, camy, camz) looks from, along x, y or z.
void zo_fog_displayboxx(const zo_teng3dmatrix *m, int32_t n, int32_t alpha, int32_t red,
                        int32_t green, int32_t blue, float camx, float camy, float camz, float hx,
                        float hy, float hz);
void zo_fog_displayboxy(const zo_teng3dmatrix *m, int32_t n, int32_t alpha, int32_t red,
                        int32_t green, int32_t blue, float camx, float camy, float camz, float hx,
                        float hy, float hz);
void zo_fog_displayboxz(const zo_teng3dmatrix *m, int32_t n, int32_t alpha, int32_t red,
                        int32_t green, int32_t blue, float camx, float camy, float camz, float hx,
                        float hy, float hz);
// n nested spheres, the outermost of the radius given, shrinking by radius / n; the
// spheres no larger than 1 are not drawn.
void zo_fog_displaysphere(const zo_teng3dmatrix *m, int32_t n, int32_t alpha, int32_t subdivision,
                          int32_t red, int32_t green, int32_t blue, float camx, float camy,
                          float camz, float radius);

// Script registration of the module's six functions.
void zo_fog_ginstall(zo_tvub *script);
