// Shared fixture of the hardware 3D tests: the driver on the stand-in with a 640 x 528
// screen, the engine options, and the 3D engine installed for hardware drawing
// without hooks, so the low driver's own operations draw into the graphics stand-in.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "platform/sdk/gx.h"
#include "platform/sdk/sdk.h"
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testplatform.h"
#include "tests/support/zo_testsupport.h"

namespace hw3d
{

constexpr int W = 640, H = 528;

inline uint32_t peek(int x, int y)
{
    uint32_t argb = 0;
    GXPeekARGB(uint16_t(x), uint16_t(y), &argb);
    return argb & 0xFFFFFF;
}

// Every pixel of the embedded frame.
inline std::vector<uint32_t> frame()
{
    std::vector<uint32_t> out;
    out.reserve(size_t(W) * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            out.push_back(peek(x, y));
    return out;
}

inline std::string golden(const char *name)
{
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/data/" + name;
}

struct colour {
    float r, g, b;
};

// A picture of the side and depth from a pixel function: 32 bits as the bytes A, R,
// G, B of the value, 16 bits as the RGB565 value low byte first.
template <typename F> zo_tbitmap *picture(const char *name, int32_t side, int32_t bits, F value)
{
    zo_tbitmap *p = zo_bitmap_create(name, side, side, bits);
    const int32_t bytes = bits / 8;
    for (int32_t y = 0; y < side; y++)
        for (int32_t x = 0; x < side; x++) {
            const uint32_t v = value(x, y);
            uint8_t *q = p->picture + (size_t(y) * side + x) * bytes;
            for (int32_t k = 0; k < bytes; k++)
                q[k] = uint8_t(bits == 32 ? v >> (24 - 8 * k) : v >> (8 * k));
        }
    return p;
}
template <typename F> zo_tbitmap *picture32(const char *name, int32_t side, F argb)
{
    return picture(name, side, 32, argb);
}
template <typename F> zo_tbitmap *picture16(const char *name, int32_t side, F rgb565)
{
    return picture(name, side, 16, rgb565);
}

inline uint32_t getbe32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline float getbefloat(const uint8_t *p)
{
    const uint32_t v = getbe32(p);
    float f;
    memcpy(&f, &v, 4);
    return f;
}

// One vertex of a recorded list: direct (position, colour, texture coordinate) or
// indexed (the three 16-bit indices in index[]).
struct listvertex {
    float pos[3];
    uint8_t colour[4];
    float tex[2];
    uint16_t index[3];
};
struct listprimitive {
    uint8_t command;
    std::vector<listvertex> vertices;
};

// The primitives of a list of format-0 vertices, sent directly or as indices.
inline std::vector<listprimitive> parselist(const uint8_t *p, uint32_t size, bool indexed = false)
{
    std::vector<listprimitive> out;
    const uint8_t *end = p + size;
    const uint32_t stride = indexed ? 6 : 24;
    while (p < end) {
        const uint8_t op = *p++;
        if (op == 0)
            continue;
        const uint32_t n = uint32_t(p[0]) << 8 | p[1];
        p += 2;
        listprimitive prim{op, {}};
        for (uint32_t i = 0; i < n && p + stride <= end; i++, p += stride) {
            listvertex v{};
            if (indexed) {
                for (int k = 0; k < 3; k++)
                    v.index[k] = uint16_t(p[2 * k] << 8 | p[2 * k + 1]);
            } else {
                for (int k = 0; k < 3; k++)
                    v.pos[k] = getbefloat(p + 4 * k);
                memcpy(v.colour, p + 12, 4);
                v.tex[0] = getbefloat(p + 16);
                v.tex[1] = getbefloat(p + 20);
            }
            prim.vertices.push_back(v);
        }
        out.push_back(prim);
    }
    return out;
}

} // namespace hw3d

class Render3DTest : public ::testing::Test
{
protected:
    zotest::DriverRun driver;
    int32_t nbmaterial = 0;
    zo_tmaterial3d *materials = nullptr;
    bool uploaded = false;

    void SetUp() override
    {
        zo_bitmap_install();
        zo_screen_setmode(hw3d::W, hw3d::H, 16, -1, "");
        zo_orvandel_updateoption();
        zo_orvandel_installeng3d(304);
        ASSERT_TRUE(zo_eng3d_getflag() & ZO_ENG3D_HARDWARE);
        ASSERT_EQ(ptr_teng3d->backend.shader, &zo_lowdriver_render3dshader);
    }

    void TearDown() override
    {
        unload();
        freematerials();
        if (ptr_teng3d->installed)
            zo_orvandel_uninstalleng3d();
        zo_field_free(zo_sys_getfield());
        zo_sys_setfield(nullptr);
        zo_plugin_callbackfree();
    }

    zo_tlowdriverglobal &state() { return ptr_tlowdriverglobal; }
    const sdk_gxpipeline &pipeline() { return *sdk_gx_trace()->state; }

    void setoption(const char *key, const char *value)
    {
        zo_field_setnamedkeyvalue(zo_sys_getfield(), key, value);
    }

    // A material owning the picture, with its flags (ZO_MATERIAL3D_*).
    zo_tmaterial3d *addmaterial(zo_tbitmap *picture, int32_t flags)
    {
        zo_material3d_arrayinsert(&nbmaterial, &materials, picture);
        zo_tmaterial3d *m = &materials[nbmaterial - 1];
        m->flags = flags;
        return m;
    }
    // The materials and their pictures (the array does not free them).
    void freematerials()
    {
        for (int32_t i = 0; materials && i < nbmaterial; i++)
            zo_bitmap_free(materials[i].bitmap);
        if (materials)
            zo_material3d_arrayfree(&nbmaterial, &materials);
        nbmaterial = 0;
    }
    void upload()
    {
        zo_lowdriver_render3dloadmaterial(nbmaterial, materials);
        uploaded = true;
    }
    void unload()
    {
        if (uploaded)
            zo_lowdriver_render3dunloadmaterial(nbmaterial, materials);
        uploaded = false;
    }
    static zo_tlowdrivertexture *record(zo_tmaterial3d *m)
    {
        return static_cast<zo_tlowdrivertexture *>(zo_material3d_gethandle3d(m));
    }

    // A face given in screen pixels at camera depth z (the engine's camera space: x
    // right, y down, z forward, 90 degrees of vertical field), through the low
    // driver's immediate operations.
    static void face(void *material, int32_t mode, int32_t alpha,
                     std::initializer_list<std::array<float, 2>> pixels, float z,
                     std::initializer_list<hw3d::colour> colours,
                     std::initializer_list<std::array<float, 2>> uv = {})
    {
        zo_lowdriver_render3dshader(material, alpha, mode, 0);
        zo_lowdriver_render3dbegin(int32_t(pixels.size()));
        auto c = colours.begin();
        auto t = uv.begin();
        for (const auto &p : pixels) {
            const float x = (p[0] - 320.0f) * z / 264.0f, y = (p[1] - 264.0f) * z / 264.0f;
            const hw3d::colour k = *c;
            if (c + 1 != colours.end())
                ++c;
            float u = 0, v = 0;
            if (t != uv.end()) {
                u = (*t)[0], v = (*t)[1];
                ++t;
            }
            zo_lowdriver_render3dvertex(x, y, z, k.r, k.g, k.b, u, v);
        }
        zo_lowdriver_render3dend();
    }

    // The frame shown after the 3D flush against its golden PNG.
    void expectgolden(const char *name)
    {
        zo_lowdriver_screenflush3d();
        std::string shown = driver.platform().userFile(name);
        ASSERT_EQ(0, sdk_saveframe(shown.c_str()));
        if (std::getenv("ZO_UPDATE_GOLDEN"))
            zotest::writeFile(hw3d::golden(name), zotest::readFile(shown));
        uint32_t w[2], h[2];
        zotest::bytes pixels[2];
        std::string error;
        ASSERT_TRUE(zotest::readPng(shown, &w[0], &h[0], &pixels[0], &error)) << error;
        ASSERT_TRUE(zotest::readPng(hw3d::golden(name), &w[1], &h[1], &pixels[1], &error))
            << hw3d::golden(name) << ": " << error;
        EXPECT_EQ(w[1], w[0]);
        EXPECT_EQ(h[1], h[0]);
        EXPECT_TRUE(pixels[0] == pixels[1]) << "frame differs from " << hw3d::golden(name);
    }
};
