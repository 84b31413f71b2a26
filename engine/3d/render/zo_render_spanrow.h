// One row of the software rasteriser's edge table (the 3D core's span buffer) as the edge
// walk leaves it for the span fillers: every value once for each of the row's two ends,
// column 0 and column 1 side by side, whichever end lies left.
#pragma once

#include <cstddef>

struct zo_trenderspanrow {
    float x[2];        // the ends' screen columns (the row covers the smaller up to the other)
    float w[2];        // the perspective weight: the depth tested is 512 / w
    float color[3][2]; // red, green and blue, times w
    float u[2], v[2];  // the texture coordinates, times w
};

static_assert(sizeof(zo_trenderspanrow) == 14 * sizeof(float) &&
                  offsetof(zo_trenderspanrow, color) == 4 * sizeof(float) &&
                  offsetof(zo_trenderspanrow, u) == 10 * sizeof(float),
              "the edge walk writes value i of column c at float 2 * i + c of a row");
