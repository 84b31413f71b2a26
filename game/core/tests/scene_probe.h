// Test helper: what a loaded scene holds, read through the scene's own accessors: the
// extent of an object's points and the colours its faces draw with.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// How a scene's faces are lit, family by family: a face belongs to the family of a base
// colour when its colour is that base scaled by one factor (its tone, in permille, within
// rounding). Normals are taken as the game shows the scene, its camera at -z (shown turns
// a face's normal into that frame); y grows downward, so an upper face's normal has
// y < 0. A face turned up, or standing and turned toward the camera, is on the lit side;
// one turned down, or standing and turned away, on the shaded side.
struct LitFamily {
    std::set<int32_t> tones;
    double lit = 0.0, shaded = 0.0; // summed tones of the faces on each side
    int32_t lits = 0, shadeds = 0;
};
struct Lighting {
    std::map<Colour, LitFamily> families;
    int32_t strays = 0; // faces of no family
};

inline int32_t toneOf(const Colour &c, const Colour &base)
{
    const int32_t sum = base[0] + base[1] + base[2];
    if (sum <= 0)
        return -1;
    const double k = double(c[0] + c[1] + c[2]) / sum;
    for (int i = 0; i < 3; i++)
        if (std::fabs(c[i] - base[i] * k) > 1.5)
            return -1;
    return k > 0.3 && k < 1.01 ? int32_t(std::lround(k * 1000.0)) : -1;
}

inline Lighting lightingOf(zo_tscn3d *scene, const std::vector<Colour> &bases,
                           void (*shown)(float n[3]) = nullptr)
{
    Lighting out;
    for (int32_t i = 0; i < zo_scn3d_getnbobj3d(scene); i++) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        for (int32_t f = 0; f < zo_obj3d_getnbface(o); f++) {
            int32_t a, r, g, b;
            zo_obj3d_getfacecolor(o, f, 0, &a, &r, &g, &b);
            const Colour c = {r, g, b};
            const Colour *base = nullptr;
            int32_t tone = -1;
            for (const Colour &candidate : bases)
                if ((tone = toneOf(c, candidate)) >= 0) {
                    base = &candidate;
                    break;
                }
            if (!base) {
                out.strays++;
                continue;
            }
            float q[3][3];
            for (int k = 0; k < 3; k++)
                zo_obj3d_getpointface(o, f, k, &q[k][0], &q[k][1], &q[k][2]);
            const float u[3] = {q[1][0] - q[0][0], q[1][1] - q[0][1], q[1][2] - q[0][2]};
            const float v[3] = {q[2][0] - q[0][0], q[2][1] - q[0][1], q[2][2] - q[0][2]};
            float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                          u[0] * v[1] - u[1] * v[0]};
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            LitFamily &family = out.families[*base];
            family.tones.insert(tone);
            if (length <= 0.0f)
                continue;
            for (float &c : n)
                c /= length;
            if (shown)
                shown(n);
            const bool standing = std::fabs(n[1]) <= 0.5f;
            if (n[1] < -0.5f || (standing && n[2] < -0.5f))
                family.lit += tone, family.lits++;
            else if (n[1] > 0.5f || (standing && n[2] > 0.5f))
                family.shaded += tone, family.shadeds++;
        }
    }
    return out;
}

// Each of the lit bases shows in several tones, its faces on the lit side lighter on
// average than those on the shaded side.
inline void expectLitFromAbove(const Lighting &lighting, const std::vector<Colour> &lit,
                               const char *what)
{
    EXPECT_EQ(lighting.strays, 0) << what << ": faces in colours of no family";
    for (const Colour &base : lit) {
        const auto found = lighting.families.find(base);
        ASSERT_NE(found, lighting.families.end())
            << what << ": no face in " << base[0] << "," << base[1] << "," << base[2];
        const LitFamily &f = found->second;
        SCOPED_TRACE(std::string(what) + ": " + std::to_string(base[0]) + "," +
                     std::to_string(base[1]) + "," + std::to_string(base[2]));
        EXPECT_GE(f.tones.size(), 2u) << "one tone";
        ASSERT_GT(f.lits, 0) << "no face turned up or toward the camera";
        ASSERT_GT(f.shadeds, 0) << "no face turned down or away";
        EXPECT_GT(f.lit / f.lits, f.shaded / f.shadeds) << "lighter in the shade than in the light";
    }
}

} // namespace zotest
