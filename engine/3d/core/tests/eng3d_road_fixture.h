// Shared by the frame-road, face and render-face tests: the recording back end bound at
// install with chosen capabilities, engine faces built by hand from the pools, and the
// recorded draws read back as layers with their vertices.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/3d/core/tests/eng3d_fixture.h"
#include "engine/kernel/zo_memarray.h"
#include "engine/kernel/zo_profile.h"
#include "tests/support/zo_testconsole.h"

// One layer drawn through the back end: the shader's arguments and the vertices.
struct DrawnLayer {
    void *material;
    int32_t alpha, mode, extra;
    std::vector<std::vector<float>> vertex; // x, y, z, r, g, b, u, v
};

class Eng3dRoadTest : public Eng3dTest
{
protected:
    std::unique_ptr<zotest::Render3DRecorder> recorder;

    void SetUp() override
    {
        Eng3dTest::SetUp();
        zo_profile_disable();
    }

    void TearDown() override
    {
        if (ptr_teng3d->installed)
            zo_eng3d_uninstall();
        recorder.reset();
        Eng3dTest::TearDown();
    }

    // Installs on the hardware path; capabilities not listed answer 1.
    void install(std::vector<std::pair<int32_t, int32_t>> capabilities = {},
                 int32_t facebuffer = 90)
    {
        recorder.reset(); // one recorder at a time: the old one takes its hooks away
        recorder = std::make_unique<zotest::Render3DRecorder>();
        for (const auto &c : capabilities)
            recorder->setCapability(c.first, c.second);
        zo_eng3d_install(0x020, facebuffer);
        recorder->clear();
    }

    // A face of n points from the pools: point i at x = tag + i, u[l] = v[l] = l, so a
    // draw tells which face and which layer it was.
    static zo_teng3dface *makeface(float tag, int32_t mode, int32_t layers = 1, int32_t n = 3)
    {
        zo_teng3dface *f = (zo_teng3dface *)zo_memarray_clearalloc(ptr_teng3d->facepool);
        f->nbpoint = (uint16_t)n;
        f->nblayer = (uint16_t)layers;
        for (int32_t l = 0; l < 4; l++) {
            f->rendermode[l] = (uint8_t)mode;
            f->color[l][0] = 200;
            f->color[l][1] = 255;
            f->color[l][2] = 64;
            f->color[l][3] = 32;
        }
        zo_teng3dpoint *last = nullptr;
        for (int32_t i = 0; i < n; i++) {
            zo_teng3dpoint *p = (zo_teng3dpoint *)zo_memarray_clearalloc(ptr_teng3d->pointpool);
            p->x = tag + (float)i;
            p->y = 2.0f;
            p->z = 0.5f;
            p->red = p->green = p->blue = 128.0f;
            for (int32_t l = 0; l < 4; l++)
                p->u[l] = p->v[l] = (float)l;
            if (last)
                last->next = p;
            else
                f->firstpoint = p;
            last = p;
        }
        return f;
    }

    // The layers drawn since the log was cleared, in order.
    std::vector<DrawnLayer> drawn() const
    {
        std::vector<DrawnLayer> out;
        for (const zotest::Render3DCall &c : recorder->log()) {
            if (c.op == "render3dshader")
                out.push_back({c.pointers[0], c.ints[0], c.ints[1], c.ints[2], {}});
            else if (c.op == "render3dvertex" && !out.empty())
                out.back().vertex.push_back(c.floats);
        }
        return out;
    }

    // "tag/layer" of each drawn layer, read from its first vertex.
    std::vector<std::string> drawnfaces() const
    {
        std::vector<std::string> out;
        for (const DrawnLayer &l : drawn())
            out.push_back(std::to_string((int32_t)l.vertex.at(0)[0]) + "/" +
                          std::to_string((int32_t)l.vertex.at(0)[6]));
        return out;
    }

    static int32_t usedcells(zo_tmemarray *pool) { return zo_memarray_getnbusedcell(pool); }

    // The faces waiting in the used buckets, farthest bucket first, each list as linked.
    static std::vector<zo_teng3dface *> queued()
    {
        std::vector<zo_teng3dface *> out;
        const zo_teng3d *e = ptr_teng3d;
        for (int32_t b = e->highbucket; b >= e->lowbucket; b--)
            for (zo_teng3dface *f = e->bucket[b]; f; f = f->next)
                out.push_back(f);
        return out;
    }

    // A face's points, walked by its point count.
    static std::vector<zo_teng3dpoint> pointsof(const zo_teng3dface *f)
    {
        std::vector<zo_teng3dpoint> out;
        const zo_teng3dpoint *p = f->firstpoint;
        for (int32_t i = 0; i < f->nbpoint; i++, p = p->next)
            out.push_back(*p);
        return out;
    }
};
