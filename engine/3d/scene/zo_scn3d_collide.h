// Private to the scene module: the small vector arithmetic that its collision and
// lighting files share, on three floats at a time.
#pragma once

#include "engine/3d/core/zo_eng3d.h"

namespace scn3dvec
{

struct vec {
    float x, y, z;
};

inline vec sub(vec a, vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline vec add(vec a, vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline vec scale(vec a, float k)
{
    return {a.x * k, a.y * k, a.z * k};
}
inline float dot(vec a, vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline vec cross(vec a, vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The unit vector, or the vector itself when its length is 0.
inline vec unit(vec a)
{
    const float l = zo_eng3d_sqrt(dot(a, a));
    return l != 0.0f ? scale(a, 1.0f / l) : a;
}
inline vec at(const float *cell)
{
    return {cell[0], cell[1], cell[2]};
}

} // namespace scn3dvec
