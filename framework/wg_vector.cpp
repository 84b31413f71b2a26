// Value types: the fast and exact normalisations, plane projection, 2D rotation by
// the engine's sine tables.
#include "framework/wg_vector.h"

#include <cmath>
#include <cstring>

#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_eng3d.h"
#include "engine/kernel/zo_mem.h"

namespace
{

bool iszero(const zo_vector3d &v)
{
    // Exact comparison: negative zero counts as zero, while tiny values and NaN do not.
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

float dot(const zo_vector3d &a, const zo_vector3d &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

float zo_vector3d::Length() const
{
    if (iszero(*this))
        return 0.0f;
    return zo_driver::sqrt(dot(*this, *this));
}

void zo_vector3d::Normalize()
{
    if (iszero(*this))
        return;
    float s = dot(*this, *this);
    int32_t i;
    std::memcpy(&i, &s, sizeof i);
    // Shifting the float's bits halves its exponent, and the subtraction negates it, giving a
    // first guess at 1 / sqrt(s). For s = 4 the guess is about 0.483 and the step below brings it
    // to about 0.499, where 0.5 is exact. The copies through memcpy avoid reading a float through
    // an integer pointer.
    i = 0x5F3759DF - (i >> 1);
    float g;
    std::memcpy(&g, &i, sizeof g);
    g = g * (1.5f - 0.5f * s * g * g);
    x *= g;
    y *= g;
    z *= g;
}

void zo_vector3d::BetterNormalize()
{
    if (iszero(*this))
        return;
    // the sum of squares of a very short vector underflows: scale it up first, by a
    // power of two so the direction stays exact
    float m = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
    // The exponent brings the largest component into 0.5 up to 1, so the sum of squares can
    // neither underflow nor overflow. A largest component of 12 gives e = 4 and becomes 0.75.
    int e;
    std::frexp(m, &e);
    float sx = std::ldexp(x, -e), sy = std::ldexp(y, -e), sz = std::ldexp(z, -e);
    float inv = 1.0f / zo_driver::sqrt(sx * sx + sy * sy + sz * sz);
    x = sx * inv;
    y = sy * inv;
    z = sz * inv;
}

void *zo_vector2d::operator new(std::size_t size) noexcept
{
    // Because the operator is noexcept, a null block makes the new expression yield null without
    // running the constructor.
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void zo_vector2d::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

zo_plane::zo_plane(const zo_vector3d &n, const zo_vector3d &point) : normal(n)
{
    normal.Normalize();
    // Uses the normal after normalising, so that point satisfies the plane's equation.
    d = -dot(normal, point);
}

zo_vector3d zo_plane::Project(const zo_vector3d &point, const zo_vector3d &direction) const
{
    float denominator = dot(normal, direction);
    if (denominator == 0.0f)
        return point;
    // Solves the plane's equation for the step along direction. For the plane y = 5, a point at y
    // = 1 and a direction of y = 2, t is 4 / 2 = 2. A negative t is accepted, so the plane may lie
    // behind the point.
    float t = -(d + dot(normal, point)) / denominator;
    return {point.x + t * direction.x, point.y + t * direction.y, point.z + t * direction.z};
}

bool WEUtils::CompareFloatWithTolerance(const float &a, const float &b, float tolerance)
{
    // A tolerance of 0 rejects even equal values, and NaN never matches.
    return std::fabs(a - b) < tolerance;
}

bool WEUtils::CompareVectorWithTolerance(const zo_vector2d &a, const zo_vector2d &b,
                                         float tolerance)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

zo_vector2d WEUtils::RotateVector2d(zo_vector2d v, int angle)
{
    // The mask wraps negative angles too: -2048 becomes 6144.
    int32_t a = angle & 8191;
    float s = zo_eng3d::getfsin(a), c = zo_eng3d::getfcos(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
