// Fixture of the render tests: the 3D core installed over the recording back end with
// chosen capabilities, a camera at the origin looking down +z, and helpers that give
// polygons to the immediate renderer and read back the faces queued in the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/3d/core/tests/eng3d_road_fixture.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/picture/zo_bitmap.h"
#include "tests/support/zo_testwinbox.h"

class RenderTest : public Eng3dRoadTest
{
public:
    zo_tmaterial3d materials[2]{};
    zo_teng3dmatrix identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};

    static size_t queuedcount() { return queued().size(); }

protected:
    void TearDown() override
    {
        ptr_teng3d->material = nullptr;
        ptr_teng3d->nbmaterial = 0;
        Eng3dRoadTest::TearDown();
    }

    // Screen path by default (the back end takes screen faces); {} gives the path where
    // the back end takes camera faces and clips them itself.
    void start(std::vector<std::pair<int32_t, int32_t>> capabilities = {{3, 0}})
    {
        install(capabilities);
        ptr_teng3d->material = materials;
        ptr_teng3d->nbmaterial = 2;
        zo_render_camera(0.0f, 0.0f, 0.0f, &identity);
        for (int32_t s = 0; s < ZO_RENDER_NBSLOT; s++)
            zo_render_shader(s, 1, 100 + s, 10, 20, 30, ZO_RENDER_FLATTRANS);
    }

    struct V {
        float x, y, z;
    };

    static constexpr uint64_t DIGESTSTART = 14695981039346656037ull;

    // The calls recorded since the log was last cleared folded into h (FNV-1a over every
    // byte of every argument), materials as their index in the list: a pin on the exact
    // bits of a whole draw stream.
    uint64_t digest(uint64_t h) const
    {
        auto mix = [&h](const void *data, size_t size) {
            const unsigned char *bytes = (const unsigned char *)data;
            for (size_t i = 0; i < size; i++)
                h = (h ^ bytes[i]) * 1099511628211ull;
        };
        for (const zotest::Render3DCall &c : recorder->log()) {
            mix(c.op.data(), c.op.size());
            mix(c.ints.data(), c.ints.size() * sizeof(int32_t));
            mix(c.floats.data(), c.floats.size() * sizeof(float));
            for (void *p : c.pointers) {
                const int64_t index =
                    p ? (int64_t)(((uintptr_t)p - (uintptr_t)materials) / sizeof(zo_tmaterial3d))
                      : -1;
                mix(&index, sizeof(index));
            }
        }
        return h;
    }

    static void polygon(int32_t mode, std::initializer_list<V> vertices)
    {
        zo_render_begin(mode);
        for (const V &v : vertices)
            zo_render_vertex(v.x, v.y, v.z, 255.0f, 255.0f, 255.0f);
        zo_render_end();
    }
};

// Fixture of the software back end's tests: the window toolkit's run (a headless
// 640 x 528 screen) with the 3D core installed over the software rasteriser.
class SoftRenderTest : public ::testing::Test
{
protected:
    zotest::WinboxRun winbox;

    void SetUp() override
    {
        ASSERT_TRUE(winbox.installed());
        zo_eng3d_install(0, 90);
        ASSERT_NE(ptr_trendersoft->zbuffer, nullptr);
        // text lines start at the top, whatever an earlier test printed without a flush
        ptr_teng3d->nbfastprintline = 0;
    }

    void TearDown() override
    {
        zo_render_setspanpath(zo_render_spanbest());
        if (ptr_teng3d->installed)
            zo_eng3d_uninstall();
    }

    // Every way of computing rows that this build and processor run, portable first.
    static std::vector<int32_t> spanpaths()
    {
        std::vector<int32_t> paths;
        for (int32_t p = ZO_RENDER_SPANPORTABLE; p <= zo_render_spanbest(); p++)
            paths.push_back(p);
        return paths;
    }
};

// A material whose back-end texture is a picture of one kind (256 x 256 paletted, else
// 512 x 512), all zero, for a test to fill.
struct HandTexture {
    zo_tmaterial3d material{};
    zo_trendertexture record{};
    zo_tbitmap picture{};
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;

    HandTexture(int32_t kind)
    {
        const int32_t side = kind == ZO_RENDER_KIND8 ? 256 : 512;
        const int32_t bytes = kind == ZO_RENDER_KIND8 ? 1 : 2;
        pixels.assign((size_t)side * side * bytes, 0);
        palette.assign(1024, 0);
        picture.sizex = picture.sizey = side;
        picture.bitpixel = 8 * bytes;
        picture.picture = pixels.data();
        picture.palette = palette.data();
        record.kind = kind;
        record.picture = &picture;
        material.handle3d = &record;
    }

    void set16(int32_t x, int32_t y, uint16_t v)
    {
        pixels[(y * 512 + x) * 2] = (uint8_t)v;
        pixels[(y * 512 + x) * 2 + 1] = (uint8_t)(v >> 8);
    }
};
