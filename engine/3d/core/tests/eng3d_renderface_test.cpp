// Render faces: the immediate buffer filled vertex by vertex, drawn as a 2D face over
// the clip window or a 3D face seen from a camera, clipped in software or handed to a
// back end that clips, sprites, and the checks that keep bad calls from drawing.
#include <string>
#include <vector>

#include "engine/3d/core/tests/eng3d_road_fixture.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Drives the render-face calls on two paths and reads what they queue. A test installs the
// recording back end, fills the engine's vertex buffer, draws after begin3d and inspects the
// buckets and their points before end3d. An empty capability list selects the layered path, where
// points are in camera coordinates and clipping is left to the back end. Answering 0 to capability
// 3 selects the screen path, where software clips and points hold 1/z. The helpers draw with
// material 1 and the channel arrays kept here, unless a test changes them.
class Eng3dRenderFaceTest : public Eng3dRoadTest
{
protected:
    zo_tmaterial3d materials[2]{};
    // one channel: material 1, alpha 90, colour (10, 20, 30), the mode given
    int32_t material[4] = {1, 0, 0, 0}, alpha[4] = {90, 1, 1, 1}, red[4] = {10, 1, 1, 1},
            green[4] = {20, 1, 1, 1}, blue[4] = {30, 1, 1, 1},
            mode[4] = {ZO_RENDER_MAPTRANS, 2, 2, 2};

    void SetUp() override
    {
        Eng3dRoadTest::SetUp();
        zo_vubtools_registerplugincallback();
    }

    // The material list is an array inside this fixture object, so the engine's pointer to it and
    // the count are cleared before the object goes away.
    void TearDown() override
    {
        ptr_teng3d->material = nullptr;
        ptr_teng3d->nbmaterial = 0;
        Eng3dRoadTest::TearDown();
    }

    // The list is attached and the vertex count reset after install, so each case of a loop starts
    // from the same state. A loop that changes path uninstalls at the end of each case, because
    // the path follows from the capabilities given at install.
    void installwith(std::vector<std::pair<int32_t, int32_t>> capabilities)
    {
        install(capabilities);
        ptr_teng3d->material = materials;
        ptr_teng3d->nbmaterial = 2;
        zo_eng3d_resetrenderface();
    }

    // Only channel 0 takes the caller's u and v; channels 1 to 3 get the fixed values 1, 2 and 3.
    static void vertex(float x, float y, float z, float u = 0.0f, float v = 0.0f)
    {
        const float us[4] = {u, 1, 2, 3}, vs[4] = {v, 1, 2, 3};
        zo_eng3d_insertrenderface2d(us, vs, x, y, z, 100.0f, 150.0f, 200.0f);
    }

    void draw2d(int32_t channels = 1)
    {
        zo_eng3d_renderface2d(channels, material, alpha, red, green, blue, mode);
    }

    void draw3d(const zo_teng3dmatrix &m, float cx, float cy, float cz, int32_t flags)
    {
        zo_eng3d_renderface3d(1, &m, material, alpha, red, green, blue, mode, cx, cy, cz, flags);
    }
};

TEST_F(Eng3dRenderFaceTest, TheBufferHoldsTwoHundredFiftySixVertices)
{
    installwith({{3, 0}});
    for (int32_t i = 0; i < 256; i++)
        vertex((float)i, 0, 10);
    const zo_teng3dpoint last = ptr_teng3d->renderpoint[255];
    // The 257th vertex must be ignored: the count stays at 256, slot 255 keeps its value and slot
    // 256 is not written.
    vertex(999, 999, 999);
    EXPECT_EQ(ptr_teng3d->nbrendervertex, 256);
    EXPECT_EQ(ptr_teng3d->renderpoint[255].x, last.x);
    EXPECT_EQ(ptr_teng3d->renderpoint[256].x, 0.0f);
    // two vertices: nothing drawn, the count stays
    zo_eng3d_resetrenderface();
    vertex(10, 10, 10);
    vertex(20, 20, 10);
    zo_eng3d_begin3d();
    draw2d();
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(ptr_teng3d->nbrendervertex, 2);
    zo_eng3d_end3d();
}

TEST_F(Eng3dRenderFaceTest, ASpriteArrivesInCameraFormOnTheLayeredPath)
{
    installwith({});
    ASSERT_NE(zo_eng3d_getflag() & ZO_ENG3D_LAYERED, 0u);
    zo_eng3d_ginstall(nullptr);
    zo_eng3d_begin3d();
    zotest::callInt("zo_eng3d_rendersprite", {1, 128.0f, 128.0f, 10.0f, 256.0f, 256.0f, 90, 10, 20,
                                              30, (int32_t)ZO_RENDER_MAPTRANS});
    const std::vector<zo_teng3dface *> faces = queued();
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(ptr_teng3d->highbucket, 10);
    EXPECT_EQ(faces[0]->flags, 2u);
    EXPECT_EQ(faces[0]->material[0], &materials[1]);
    // Channel colours are stored alpha first: 90, 10, 20, 30. They stay on the face, while the
    // sprite's vertices carry a plain 255.
    EXPECT_EQ(faces[0]->color[0][0], 90);
    EXPECT_EQ(faces[0]->color[0][3], 30);
    const std::vector<zo_teng3dpoint> p = pointsof(faces[0]);
    ASSERT_EQ(p.size(), 4u);
    const float expect[4][5] = {{-12.121f, 10, 10, 0, 255},
                                {12.121f, 10, 10, 255, 255},
                                {12.121f, -10, 10, 255, 0},
                                {-12.121f, -10, 10, 0, 0}};
    for (int32_t i = 0; i < 4; i++) {
        EXPECT_NEAR(p[i].x, expect[i][0], 1e-3f) << i;
        EXPECT_NEAR(p[i].y, expect[i][1], 1e-4f) << i;
        EXPECT_EQ(p[i].z, expect[i][2]) << i;
        EXPECT_EQ(p[i].u[0], expect[i][3]) << i;
        EXPECT_EQ(p[i].v[0], expect[i][4]) << i;
        EXPECT_EQ(p[i].red, 255.0f) << i;
    }
    zo_eng3d_end3d();
}

TEST_F(Eng3dRenderFaceTest, ASpriteCoversTheClipWindowOnTheScreenPath)
{
    installwith({{3, 0}});
    zo_eng3d_ginstall(nullptr);
    zo_eng3d_setclipping(100, 539, 50, 477, 32767);
    zo_eng3d_begin3d();
    zotest::callInt("zo_eng3d_rendersprite", {1, 128.0f, 128.0f, 10.0f, 256.0f, 256.0f, 90, 10, 20,
                                              30, (int32_t)ZO_RENDER_MAPTRANS});
    ASSERT_EQ(queued().size(), 1u);
    const std::vector<zo_teng3dpoint> p = pointsof(queued()[0]);
    ASSERT_EQ(p.size(), 4u);
    // The clip limits are inclusive, so the far corners lie one past them: 539 + 1 = 540 and 477 +
    // 1 = 478.
    const float corner[4][2] = {{100, 478}, {540, 478}, {540, 50}, {100, 50}};
    for (int32_t i = 0; i < 4; i++) {
        EXPECT_EQ(p[i].x, corner[i][0]) << i;
        EXPECT_EQ(p[i].y, corner[i][1]) << i;
        EXPECT_FLOAT_EQ(p[i].z, 0.1f) << i;
        // Screen points hold values divided by depth: z is 1 / 10 = 0.1, and a colour or u of 255
        // becomes 255 * 65536 * 0.1 = 1671168.
        EXPECT_FLOAT_EQ(p[i].red, 255.0f * 65536.0f * 0.1f) << i;
    }
    EXPECT_FLOAT_EQ(p[1].u[0], 255.0f * 65536.0f * 0.1f);
    zo_eng3d_end3d();
}

TEST_F(Eng3dRenderFaceTest, DepthRuleOfTheTwoPaths)
{
    struct Case {
        bool layered;
        float z;
        int32_t depth; // 0 dropped
    };
    // At 0.5 the layered path keeps the face and files it under bucket 1, while the screen path
    // drops it. A face wholly at 40000 lies past the far distance and is dropped on both.
    // Fractions are cut off, so 100.5 lands in bucket 100.
    const Case cases[] = {
        {true, 0.5f, 1},      {false, 0.5f, 0},     {true, 40000.0f, 0},
        {false, 40000.0f, 0}, {false, 100.5f, 100}, {true, 32766.5f, 32766},
    };
    for (const Case &c : cases) {
        installwith(c.layered ? std::vector<std::pair<int32_t, int32_t>>{}
                              : std::vector<std::pair<int32_t, int32_t>>{{3, 0}});
        vertex(100, 100, c.z);
        vertex(150, 100, c.z);
        vertex(150, 150, c.z);
        zo_eng3d_begin3d();
        draw2d();
        const std::vector<zo_teng3dface *> faces = queued();
        ASSERT_EQ(faces.size(), c.depth ? 1u : 0u) << c.layered << " " << c.z;
        if (c.depth) {
            EXPECT_EQ(ptr_teng3d->highbucket, c.depth);
        }
        zo_eng3d_end3d();
        zo_eng3d_uninstall();
    }
    // a polygon reaching past the far distance from inside keeps depth F - 1
    installwith({{3, 0}});
    vertex(100, 100, 10);
    vertex(150, 100, 40000);
    vertex(150, 150, 10);
    zo_eng3d_begin3d();
    draw2d();
    EXPECT_EQ(queued().size(), 1u);
    EXPECT_EQ(ptr_teng3d->highbucket, 32766);
    // The far plane removes the middle vertex and puts a crossing on each of its two edges: 3 - 1
    // + 2 = 4 points.
    EXPECT_EQ(pointsof(queued()[0]).size(), 4u);
    zo_eng3d_end3d();
}

TEST_F(Eng3dRenderFaceTest, ThreeDimensionalFacesSeenFromACamera)
{
    zo_teng3dmatrix identity;
    zo_eng3d_matrixsetidentity(&identity);
    struct Case {
        bool layered;
        int32_t flags;
        float z0; // depth of the first vertex
        bool backwards;
        int32_t points; // 0 dropped
    };
    // The camera stands at z 5, so a depth of 10 becomes 5 and 4.5 becomes -0.5, behind the
    // camera. On the screen path that vertex gives way to two crossings, hence 4 points; the
    // layered path passes on all 3.
    const Case cases[] = {
        {true, 2, 10, false, 3},   // only the translation: (1, 2, 10) - cam (0, 0, 5)
        {false, 0, 10, false, 3},  //
        {false, 0, 10, true, 0},   // seen from behind
        {false, 1, 10, true, 3},   // double-sided
        {true, 1, 4.5f, false, 3}, // near plane cuts it: the whole polygon goes out
        {false, 1, 4.5f, false, 4},
    };
    for (const Case &c : cases) {
        installwith(c.layered ? std::vector<std::pair<int32_t, int32_t>>{}
                              : std::vector<std::pair<int32_t, int32_t>>{{3, 0}});
        vertex(1, 2, c.z0);
        // Swapping the last two vertices reverses the winding, which flags 0 rejects and flags 1
        // accepts.
        if (c.backwards) {
            vertex(3, 2, 10);
            vertex(1, 4, 10);
        } else {
            vertex(1, 4, 10);
            vertex(3, 2, 10);
        }
        zo_eng3d_begin3d();
        draw3d(identity, 0, 0, 5, c.flags);
        const std::vector<zo_teng3dface *> faces = queued();
        ASSERT_EQ(faces.size(), c.points ? 1u : 0u) << c.flags << " " << c.z0;
        if (c.points) {
            const std::vector<zo_teng3dpoint> p = pointsof(faces[0]);
            ASSERT_EQ((int32_t)p.size(), c.points);
            if (c.layered) {
                EXPECT_EQ(p[0].x, 1.0f);
                EXPECT_EQ(p[0].y, 2.0f);
                EXPECT_EQ(p[0].z, c.z0 - 5.0f);
                EXPECT_EQ(p[0].u[0], 0.0f);
                // A plain 100 shows that vertex colours are not scaled by 65536 / z on this path.
                EXPECT_EQ(p[1].red, 100.0f);
            }
        }
        zo_eng3d_end3d();
        zo_eng3d_uninstall();
    }
}

TEST_F(Eng3dRenderFaceTest, ARenderCallKeepsTheBufferAndItsCount)
{
    installwith({{3, 0}});
    vertex(100, 100, 10);
    vertex(150, 100, 10);
    vertex(150, 150, 10);
    zo_eng3d_begin3d();
    draw2d();
    draw2d();
    EXPECT_EQ(queued().size(), 2u);
    EXPECT_EQ(ptr_teng3d->nbrendervertex, 3);
    // a clipped draw leaves clipped points in the buffer under the old count
    zo_eng3d_resetrenderface();
    vertex(-10, 100, 10);
    vertex(150, 100, 10);
    vertex(150, 150, 10);
    draw2d();
    EXPECT_EQ(queued().size(), 3u);
    EXPECT_EQ(ptr_teng3d->nbrendervertex, 3);
    // The cut at x = 0 replaces (-10, 100) with (0, 100) and (0, 103.125), four points in all, yet
    // the count still says 3. After a clipped draw, insert the vertices afresh before drawing that
    // outline again.
    EXPECT_EQ(ptr_teng3d->renderpoint[0].x, 0.0f);
    zo_eng3d_end3d();
}

TEST_F(Eng3dRenderFaceTest, BadCallsDrawNothing)
{
    installwith({{3, 0}});
    vertex(100, 100, 10);
    vertex(150, 100, 10);
    vertex(150, 150, 10);
    zo_eng3d_begin3d();
    // The valid range is 1 to 4, the length of the channel arrays; 5 would read past their end.
    for (int32_t channels : {0, 5, -1})
        draw2d(channels);
    material[0] = 2; // past the loaded list
    draw2d();
    material[0] = -1;
    draw2d();
    material[0] = 1;
    ptr_teng3d->material = nullptr;
    draw2d();
    ptr_teng3d->material = materials;
    EXPECT_TRUE(queued().empty());
    // Checked once for all the calls above: a rejected draw must leave no point cell taken from
    // the pool.
    EXPECT_EQ(usedcells(ptr_teng3d->pointpool), 0);
    // null arrays from a script are reported
    zo_eng3d_ginstall(nullptr);
    const int32_t before = zotest::errorCount();
    zotest::callInt("zo_eng3d_renderface2d", {1, nullptr, alpha, red, green, blue, mode});
    zotest::callInt("zo_eng3d_insertrenderface2d",
                    {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, nullptr, nullptr});
    EXPECT_EQ(zotest::errorCount(), before + 2);
    EXPECT_EQ(ptr_teng3d->nbrendervertex, 3);
    // The three vertices are still in the buffer, so the same call with real arrays draws. The
    // refusals above came from the arguments alone.
    zotest::callInt("zo_eng3d_renderface2d", {1, material, alpha, red, green, blue, mode});
    EXPECT_EQ(queued().size(), 1u);
    zo_eng3d_end3d();
}

// Even vertices sit at z 2 and odd ones at 0.5, on either side of the near plane. Clipping would
// keep 128 vertices and add 256 crossings, 384 points against the 256 vertices the buffer accepts,
// so the whole face is dropped rather than cut short.
TEST_F(Eng3dRenderFaceTest, AnOutlineTooLongForTheClipBuffersIsDropped)
{
    installwith({{3, 0}});
    // a comb whose every edge crosses the near plane: three points per pair of vertices
    for (int32_t i = 0; i < 256; i++)
        vertex(10.0f + (float)i * 0.9f, (i & 1) ? 200.0f : 100.0f, (i & 1) ? 0.5f : 2.0f);
    // Copies are taken before the draw because a clipped draw can rewrite the buffer in place.
    // Slot 0 must keep its unclipped x and z, and slot 261, past the last vertex, must stay
    // untouched.
    const zo_teng3dpoint first = ptr_teng3d->renderpoint[0];
    const zo_teng3dpoint spare = ptr_teng3d->renderpoint[261];
    zo_eng3d_begin3d();
    draw2d();
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(usedcells(ptr_teng3d->pointpool), 0);
    // nothing written past the scratch buffer into the vertices
    EXPECT_EQ(ptr_teng3d->renderpoint[0].x, first.x);
    EXPECT_EQ(ptr_teng3d->renderpoint[0].z, first.z);
    EXPECT_EQ(ptr_teng3d->renderpoint[261].x, spare.x);
    EXPECT_EQ(ptr_teng3d->nbrendervertex, 256);
    zo_eng3d_end3d();
}

} // namespace
