// The framework's value types: 2D and 3D vectors, planes and colours, with the free
// operations of WEUtils. Plain copyable values; the vertical axis points down.
#pragma once

#include <cstddef>
#include <cstdint>

class zo_vector3d
{
public:
    float x, y, z;

    zo_vector3d() : x(0.0f), y(0.0f), z(0.0f) {}
    zo_vector3d(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    zo_vector3d(const zo_vector3d &) = default;
    zo_vector3d &operator=(const zo_vector3d &) = default;

    zo_vector3d operator+(const zo_vector3d &o) const { return {x + o.x, y + o.y, z + o.z}; }
    // 0.0 for the zero vector without asking the driver for a square root.
    float Length() const;
    // Fast in place: one Newton step on the bit-trick inverse square root (within about
    // 0.2 %); the zero vector stays as it is.
    void Normalize();
    // Exact in place: any non-zero vector, however short, becomes unit length.
    void BetterNormalize();
};

class zo_vector2d
{
public:
    static constexpr char source[] = "wg_vector.h";

    float x, y;

    zo_vector2d() : x(0.0f), y(0.0f) {}
    zo_vector2d(float ax, float ay) : x(ax), y(ay) {}
    zo_vector2d(const zo_vector2d &) = default;
    zo_vector2d &operator=(const zo_vector2d &) = default;

    zo_vector2d operator+(const zo_vector2d &o) const { return {x + o.x, y + o.y}; }

    // Zero-filled blocks of the engine's tagged allocator.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};

// The plane a x + b y + c z + d = 0.
class zo_plane
{
public:
    zo_vector3d normal; // unit length unless it was built from the zero vector
    float d;

    // The normal normalised the fast way, d = -(normal . point).
    zo_plane(const zo_vector3d &normal, const zo_vector3d &point);
    // Where the line through point along direction meets the plane; the point itself
    // when the direction is parallel to it.
    zo_vector3d Project(const zo_vector3d &point, const zo_vector3d &direction) const;
};

// Components meant to lie in 0..255; nothing clamps them. Alpha 255 is opaque.
class Color
{
public:
    int32_t r, g, b, a;

    Color(int32_t red, int32_t green, int32_t blue, int32_t alpha)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    Color(int32_t red, int32_t green, int32_t blue) : r(red), g(green), b(blue), a(255) {}
    Color(const Color &) = default;
    Color &operator=(const Color &) = default;
};

class WEUtils
{
public:
    WEUtils() = delete;
    // |a - b| < tolerance, strictly.
    static bool CompareFloatWithTolerance(const float &a, const float &b, float tolerance);
    static bool CompareVectorWithTolerance(const zo_vector2d &a, const zo_vector2d &b,
                                           float tolerance);
    // Turned by an engine angle (8192 a turn); a positive angle turns +x toward +y.
    static zo_vector2d RotateVector2d(zo_vector2d v, int angle);
};
