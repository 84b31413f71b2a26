// Fixture of the framework's 2D drawing tests: the 3D core installed over the recording
// back end on the screen path, a frame opened, and the layers the frame hands to the
// back end read back with their vertices (x, y in pixels of the clip window).
#pragma once

#include <memory>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/kernel/zo_profile.h"
#include "engine/picture/zo_bitmap.h"
#include "framework/tests/framework_fixture.h"
#include "tests/support/zo_testrender3d.h"

class DrawTest : public FrameworkTest
{
protected:
    // One layer drawn: the shader's arguments and the vertices x, y, z, r, g, b, u, v.
    struct Layer {
        void *material;
        int32_t alpha, mode;
        std::vector<std::vector<float>> vertex;
    };

    std::unique_ptr<zotest::Render3DRecorder> recorder;

    void SetUp() override
    {
        zo_bitmap_install();
        FrameworkTest::SetUp();
        zo_profile_disable();
        recorder = std::make_unique<zotest::Render3DRecorder>();
        recorder->setCapability(3, 0); // the back end takes screen faces
        zo_eng3d_install(0x020, 90);
        recorder->clear();
        zo_eng3d_begin3d();
    }

    void TearDown() override
    {
        if (ptr_teng3d->installed) {
            zo_eng3d_end3d();
            zo_eng3d_uninstall();
        }
        recorder.reset();
        FrameworkTest::TearDown();
    }

    // Where the screen path puts screen units: across and down the clip window.
    static float pixelX(float units)
    {
        const zo_teng3d *e = ptr_teng3d;
        return e->fclipxmin + units * (e->fclipxend - e->fclipxmin) / 256.0f;
    }
    static float pixelY(float units)
    {
        const zo_teng3d *e = ptr_teng3d;
        return e->fclipymin + units * (e->fclipyend - e->fclipymin) / 256.0f;
    }
    // The back end takes 1 / depth, and texture coordinates x 65536 / depth.
    static float depthOf(const std::vector<float> &vertex) { return 1.0f / vertex[2]; }
    static float mapU(const std::vector<float> &vertex) { return vertex[6] / vertex[2] / 65536.0f; }
    static float mapV(const std::vector<float> &vertex) { return vertex[7] / vertex[2] / 65536.0f; }

    // Closes the frame and answers what it drew since the last call; a new frame is
    // opened for the next drawing.
    std::vector<Layer> frame()
    {
        zo_eng3d_end3d();
        std::vector<Layer> out;
        for (const zotest::Render3DCall &c : recorder->log()) {
            if (c.op == "render3dshader")
                out.push_back({c.pointers[0], c.ints[0], c.ints[1], {}});
            else if (c.op == "render3dvertex" && !out.empty())
                out.back().vertex.push_back(c.floats);
        }
        recorder->clear();
        zo_eng3d_begin3d();
        return out;
    }
};
