// Base camera and collision operations the framework calls; their definitions come
// with the base's frame run and collision queries.
#pragma once

#include <cstdint>

struct zo_tbase;

void zo_base_setcamerapos(zo_tbase *base, float x, float y, float z);
void zo_base_setcameraang(zo_tbase *base, int32_t x, int32_t y, int32_t z);
void zo_base_setcamerafollow(zo_tbase *base, float *x, float *y, float *z, int32_t ax, int32_t ay,
                             int32_t az, float height, float distance);
int32_t zo_base_testcol3dcylinder(zo_tbase *base, int32_t mask, float x, float y, float z,
                                  float radius, float *ex, float *ey, float *ez, float *nx,
                                  float *ny, float *nz, int32_t flags);
