// The face pipeline on an object filled by hand: unclipped faces in both forms, fan
// triangles clipped against the depth range and the window, lod and facing, the pools
// reserved before anything is taken, animation of all but the last channel, fast geom.
#include <array>
#include <string>
#include <vector>

#include "engine/3d/core/tests/eng3d_road_fixture.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"

namespace
{

using Point = std::array<float, 3>;

// A scene of two materials and one object with one face over the given camera points;
// the projected points follow from the engine's view. Face point i has colour
// (10 i, 20 i, 30 i) and map coordinates u = 8 i + channel, v = 4 i.
struct Object {
    // obj points at scene, scene at material, and obj at the vectors' storage, so an Object must
    // stay where it was built: a copy would still point into the first one.
    zo_tscn3d scene{};
    zo_tmaterial3d material[2]{};
    zo_tobj3d obj{};
    zo_tobj3dface face{};
    // Three floats per point in each: dst holds camera x, y, z, and proj holds screen x, screen y
    // and the camera depth.
    std::vector<float> dst, proj;
    std::vector<zo_tobj3dfacepoint> fp;

    // The projected points are worked out from the engine's centre and projection, so the engine
    // must be installed before an Object is built.
    Object(const std::vector<Point> &points, int32_t mode, uint32_t objflags = 0)
    {
        scene.nbmaterial = 2;
        scene.material = material;
        for (int32_t m = 0; m < 2; m++)
            material[m].handle3dindex = m;
        obj.scene = &scene;
        obj.flags = objflags;
        const zo_teng3d *e = ptr_teng3d;
        for (const Point &p : points) {
            dst.insert(dst.end(), p.begin(), p.end());
            // Depths below 1 are projected as if at 1, which keeps the divisor away from zero. A
            // point at depth 0.5 gets the screen position it would have at depth 1, while proj
            // still records 0.5.
            const float k = (p[2] > 1.0f ? p[2] : 1.0f) * e->projection;
            proj.push_back(e->centrex + p[0] / k);
            proj.push_back(e->centrey + p[1] / k);
            proj.push_back(p[2]);
        }
        const int32_t n = (int32_t)points.size();
        for (int32_t i = 0; i < n; i++) {
            zo_tobj3dfacepoint f{};
            f.point = i;
            // Byte 0 is apart from the colour; red, green and blue follow in bytes 1 to 3. The
            // products fit a byte for up to 9 points, as 30 * 8 = 240.
            f.color[0] = 255;
            f.color[1] = (uint8_t)(10 * i);
            f.color[2] = (uint8_t)(20 * i);
            f.color[3] = (uint8_t)(30 * i);
            for (int32_t c = 0; c < 4; c++) {
                f.u[c] = (float)(8 * i + c);
                f.v[c] = (float)(4 * i);
            }
            fp.push_back(f);
        }
        obj.nbpoint = n;
        // The addresses are taken only after the vectors are full, since a later push_back could
        // move their storage.
        obj.pointdst = dst.data();
        obj.pointproj = proj.data();
        obj.nbfacepoint = n;
        obj.facepoint = fp.data();
        face.nbpoint = (uint16_t)n;
        face.nbchannel = 1;
        // The depth selects the bucket the face is queued in; it is set by hand and does not
        // follow from the points.
        face.depth = 5;
        for (int32_t c = 0; c < 4; c++) {
            face.rendermode[c] = (uint8_t)mode;
            // Byte 0 is the layer's alpha, which the back end receives as 100. The 255s are the
            // layer's colour, which scales the point colours.
            face.color[c][0] = 100;
            face.color[c][1] = 255;
            face.color[c][2] = 255;
            face.color[c][3] = 255;
            // Channels alternate between the two materials: 0, 1, 0, 1.
            face.material[c] = c & 1;
        }
    }

    // Screen position of point i, set directly (the depth stays).
    void place(int32_t i, float sx, float sy)
    {
        proj[3 * i] = sx;
        proj[3 * i + 1] = sy;
    }
};

// Front-facing on screen (y down): (0, 0), (0, 5), (5, 0) has a negative area.
const std::vector<Point> kFront = {{0, 0, 10}, {0, 5, 10}, {5, 0, 10}};

TEST_F(Eng3dRoadTest, NoclipFacesInScreenAndCameraForm)
{
    for (bool camera : {false, true}) {
        // The two answers are swapped between the rounds, so the same object and call give screen
        // form first and camera form second.
        install({{2, camera ? 0 : 1}, {3, camera ? 1 : 0}});
        Object o(kFront, ZO_RENDER_MAPTRANS);
        o.face.flags = 0x1;
        zo_eng3d_begin3d();
        zo_eng3d_render3dnoclip(&o.obj, &o.face);
        const std::vector<zo_teng3dface *> faces = queued();
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces[0]->flags, 0x1u);
        EXPECT_EQ(faces[0]->material[0], &o.material[0]);
        // Queuing a face marks its object as displayed.
        EXPECT_NE(o.obj.flags & ZO_OBJ3D_DISPLAYED, 0u);
        const std::vector<zo_teng3dpoint> p = pointsof(faces[0]);
        // Screen form keeps w = 1 / depth in z and multiplies colours and map coordinates by 65536
        // * w. At depth 10, red 20 becomes 131072; camera form keeps the plain 20.
        const float w = 1.0f / 10.0f;
        if (camera) {
            EXPECT_EQ(p[1].y, 5.0f);
            EXPECT_EQ(p[1].z, 10.0f);
            EXPECT_EQ(p[2].red, 20.0f);
            EXPECT_EQ(p[2].u[0], 16.0f);
        } else {
            EXPECT_EQ(p[1].y, o.proj[4]);
            EXPECT_EQ(p[1].z, w);
            EXPECT_EQ(p[2].red, 20.0f * 65536.0f * w);
            EXPECT_EQ(p[2].u[0], 16.0f * 65536.0f * w);
        }
        zo_eng3d_end3d();
        zo_eng3d_uninstall();
    }
}

TEST_F(Eng3dRoadTest, NearPlaneCutsATriangleIntoFourPointsInCameraForm)
{
    install({{2, 0}});
    // The expected points below are camera coordinates, so the test is meaningless unless the
    // engine chose camera form.
    ASSERT_NE(zo_eng3d_getflag() & ZO_ENG3D_CAMERAFACES, 0u);
    // The near plane lies at depth 1. Both cut edges run between depths 0.5 and 1.5, so t = (1 -
    // 0.5) / (1.5 - 0.5) = 0.5: on edge 0-1 x becomes 0.2, red 5 and u 4, and on edge 2-0 red
    // becomes 10 and u 8.
    Object o({{0, 0, 0.5f}, {0.4f, 0, 1.5f}, {0, 0.4f, 1.5f}}, ZO_RENDER_GOURTRANS, ZO_OBJ3D_CLIPZ);
    o.face.flags = 0x1;
    zo_eng3d_begin3d();
    zo_eng3d_render3d(&o.obj, &o.face);
    const std::vector<zo_teng3dface *> faces = queued();
    ASSERT_EQ(faces.size(), 1u);
    const std::vector<zo_teng3dpoint> p = pointsof(faces[0]);
    ASSERT_EQ(p.size(), 4u);
    // entry on edge 0-1, the two inner corners, exit on edge 2-0: all halfway
    const float expect[4][5] = {
        {0.2f, 0, 1, 5, 4}, {0.4f, 0, 1.5f, 10, 8}, {0, 0.4f, 1.5f, 20, 16}, {0, 0.2f, 1, 10, 8}};
    for (int32_t i = 0; i < 4; i++) {
        EXPECT_NEAR(p[i].x, expect[i][0], 1e-4f) << i;
        EXPECT_NEAR(p[i].y, expect[i][1], 1e-4f) << i;
        EXPECT_NEAR(p[i].z, expect[i][2], 1e-5f) << i;
        EXPECT_NEAR(p[i].red, expect[i][3], 1e-3f) << i;
        EXPECT_NEAR(p[i].u[0], expect[i][4], 1e-3f) << i;
        // the back end's projection gives back the clipped screen position
        const float sx = ptr_teng3d->centrex + p[i].x / (p[i].z * ptr_teng3d->projection);
        EXPECT_NEAR(sx,
                    ptr_teng3d->centrex + expect[i][0] / (expect[i][2] * ptr_teng3d->projection),
                    1e-2f);
    }
    zo_eng3d_end3d();
}

TEST_F(Eng3dRoadTest, FanTrianglesGoLastFirstWithTheFaceDepth)
{
    install({{3, 0}});
    // a quad whose first corner is behind the near plane
    Object o({{0, 0, 0.5f}, {0, 4, 20}, {4, 4, 20}, {4, 0, 20}}, ZO_RENDER_MAPTRANS,
             ZO_OBJ3D_CLIPZ);
    o.face.flags = 0x1;
    o.face.depth = 20;
    zo_eng3d_begin3d();
    // The quad is split into (0, 1, 2) and (0, 2, 3). Each holds the near corner 0, so each is cut
    // to four points: entry, its two far corners, exit.
    zo_eng3d_render3d(&o.obj, &o.face);
    const std::vector<zo_teng3dface *> faces = queued();
    ASSERT_EQ(faces.size(), 2u);
    // one bucket, newest first: (0, 1, 2) was queued after (0, 2, 3)
    EXPECT_EQ(faces[0]->nbpoint, 4);
    // Point 0 of a clipped face is the new entry point, so the face's own corners start at index
    // 1. proj[3], proj[6] and proj[9] are the screen x of corners 1, 2 and 3.
    EXPECT_EQ(pointsof(faces[0])[1].x, o.proj[3]);
    EXPECT_EQ(pointsof(faces[1])[1].x, o.proj[6]);
    EXPECT_EQ(pointsof(faces[1])[2].x, o.proj[9]);
    EXPECT_EQ(ptr_teng3d->highbucket, 20);
    // depth outside 1..F - 1 draws nothing
    for (int32_t depth : {0, 32767, -3}) {
        o.face.depth = depth;
        zo_eng3d_render3d(&o.obj, &o.face);
        zo_eng3d_render4d(&o.obj, &o.face);
    }
    // The frame is still open, so the two triangles queued earlier remain and the six calls with
    // bad depths have added none.
    EXPECT_EQ(queued().size(), 2u);
    zo_eng3d_end3d();
}

TEST_F(Eng3dRoadTest, WindowEdgesDropClipOrPassATriangle)
{
    install({{3, 0}});
    // The right and bottom limits are inclusive pixels, so a last column of 539 puts the edge X1
    // at 540.
    zo_eng3d_setclipping(100, 539, 50, 477, 32767);
    struct Case {
        float x[3];
        int32_t points; // 0 dropped
        bool clipped;
    };
    // Only strict crossing clips: a triangle with a corner exactly on X0 or X1 and the rest inside
    // goes out with its three points. Cutting off the corner at 90 replaces it with two points on
    // x = 100, giving four.
    const Case cases[] = {
        {{10, 50, 90}, 0, false},    // wholly left of X0
        {{100, 150, 150}, 3, false}, // touching X0 goes out whole
        {{90, 150, 150}, 4, true},   // crossing X0
        {{541, 600, 600}, 0, false}, // wholly right of X1 = 540
        {{540, 300, 300}, 3, false}, // touching X1
    };
    for (const Case &c : cases) {
        Object o(kFront, ZO_RENDER_MAPTRANS);
        o.face.flags = 0x1;
        // The y values 200 and 260 lie well inside the window's 50 to 477, so x alone decides each
        // case.
        o.place(0, c.x[0], 200);
        o.place(1, c.x[1], 200);
        o.place(2, c.x[2], 260);
        zo_eng3d_begin3d();
        // A marker no clipping would write. If it is still there after the call, the triangle
        // never went through the x stage.
        ptr_teng3d->renderpoint[0].x = -77.0f;
        zo_eng3d_render3d(&o.obj, &o.face);
        const std::vector<zo_teng3dface *> faces = queued();
        ASSERT_EQ(faces.size(), c.points ? 1u : 0u) << c.x[0];
        if (c.points) {
            const std::vector<zo_teng3dpoint> p = pointsof(faces[0]);
            EXPECT_EQ((int32_t)p.size(), c.points);
            bool onedge = false;
            for (const zo_teng3dpoint &q : p) {
                EXPECT_GE(q.x, 100.0f);
                EXPECT_LE(q.x, 540.0f);
                // Exact comparison: a clipped point has to lie on the edge itself, not merely
                // close to it.
                onedge |= q.x == 100.0f;
            }
            EXPECT_TRUE(onedge || !c.clipped);
        }
        // the x stage writes the immediate buffer
        EXPECT_EQ(ptr_teng3d->renderpoint[0].x != -77.0f, c.clipped) << c.x[0];
        zo_eng3d_end3d();
    }
}

TEST_F(Eng3dRoadTest, LodAndFacingDropClippedTriangles)
{
    install({{3, 0}});
    struct Case {
        std::vector<Point> points;
        uint32_t objflags;
        uint32_t faceflags;
        bool queued;
    };
    // Dividing y by depth * projection gives the screen offset, so a y of 0.5 * 10 * k comes out
    // as 0.5 pixels whatever the projection is.
    const float k = ptr_teng3d->projection;
    // 0.5 pixels high at depth 10
    const std::vector<Point> flat = {{0, 0, 10}, {0, 0.5f * 10 * k, 10}, {10, 0, 10}};
    // The front-facing triangle with points 1 and 2 swapped, which turns its screen area positive.
    const std::vector<Point> back = {{0, 0, 10}, {5, 0, 10}, {0, 5, 10}};
    // The rows come in pairs that differ in one flag, so a drop can be put down to that flag. The
    // last row has all depths below 1: bit 0x1 lifts the facing test but not the depth test.
    const Case cases[] = {
        {flat, ZO_OBJ3D_CLIPZ | ZO_OBJ3D_LOD, 0, false},
        {flat, ZO_OBJ3D_CLIPZ, 0, true},
        {back, ZO_OBJ3D_CLIPZ, 0, false},
        {back, ZO_OBJ3D_CLIPZ, 0x1, true},
        {back, 0, 0, true}, // without depth clipping the display has tested the face
        {{{0, 0, 0.2f}, {0, 10, 0.5f}, {10, 0, 0.9f}}, ZO_OBJ3D_CLIPZ, 0x1, false},
    };
    for (const Case &c : cases) {
        Object o(c.points, ZO_RENDER_MAPTRANS, c.objflags);
        o.face.flags = c.faceflags;
        zo_eng3d_begin3d();
        zo_eng3d_render3d(&o.obj, &o.face);
        EXPECT_EQ(queued().size(), c.queued ? 1u : 0u)
            << c.objflags << " " << c.faceflags << " " << c.points[1][1];
        zo_eng3d_end3d();
    }
}

TEST_F(Eng3dRoadTest, Render4dQueuesTheWholeFaceWhenAnyPartIsVisible)
{
    install();
    struct Case {
        std::vector<Point> points;
        uint32_t faceflags;
        bool queued;
    };
    // One point at depth 1 or beyond is enough to keep a face, yet the facing test still applies
    // unless bit 0x1 is set. With depths 0.5, 0.6 and 0.7 nothing is visible and the face is
    // dropped.
    const Case cases[] = {
        {{{0, 0, 0.5f}, {0, 5, 10}, {5, 0, 10}}, 0, true},
        {{{0, 0, 0.5f}, {5, 0, 10}, {0, 5, 10}}, 0, false}, // facing away
        {{{0, 0, 0.5f}, {5, 0, 10}, {0, 5, 10}}, 0x1, true},
        {{{0, 0, 0.5f}, {5, 0, 0.6f}, {0, 5, 0.7f}}, 0, false}, // wholly too near
    };
    for (const Case &c : cases) {
        Object o(c.points, ZO_RENDER_MAPTRANS);
        o.face.flags = c.faceflags;
        zo_eng3d_begin3d();
        zo_eng3d_render4d(&o.obj, &o.face);
        const std::vector<zo_teng3dface *> faces = queued();
        ASSERT_EQ(faces.size(), c.queued ? 1u : 0u) << c.faceflags;
        if (c.queued) {
            // Clipping would have moved this depth to 1; the 0.5 shows that the point was passed
            // on as it was.
            EXPECT_EQ(pointsof(faces[0])[0].z, 0.5f); // unclipped, camera form
        }
        zo_eng3d_end3d();
    }
}

TEST_F(Eng3dRoadTest, PoolsAreReservedBeforeAnythingIsTaken)
{
    install({{3, 0}}, 90);
    // a full face pool leaves the point pool untouched
    std::vector<void *> held;
    // Takes every cell of the face pool, so the calls below fail on the face while points are
    // still plentiful.
    while (void *cell = zo_memarray_alloc(ptr_teng3d->facepool))
        held.push_back(cell);
    Object o(kFront, ZO_RENDER_MAPTRANS);
    o.face.flags = 0x1;
    zo_eng3d_render3dnoclip(&o.obj, &o.face);
    zo_eng3d_render3d(&o.obj, &o.face);
    // Both calls were refused, yet the value is 1: it records that a shortage happened, not how
    // often.
    EXPECT_EQ(ptr_teng3d->faceshortage, 1);
    EXPECT_EQ(ptr_teng3d->pointshortage, 0);
    // A point taken before the face was secured would belong to no face and show up here.
    EXPECT_EQ(usedcells(ptr_teng3d->pointpool), 0);
    for (void *cell : held)
        zo_memarray_dealloc(ptr_teng3d->facepool, cell);
    // Cleared by hand so that the next frame starts without the shortage caused by draining the
    // pool.
    ptr_teng3d->faceshortage = 0;

    // more translucent triangles than the pools hold: each asks for 3 + 6 points
    zo_eng3d_begin3d();
    for (int32_t i = 0; i < 100; i++)
        zo_eng3d_render3dnoclip(&o.obj, &o.face);
    // A triangle keeps 3 points but needs 9 free. The count fits a pool of 270: after 87 triangles
    // 9 are left, enough for the 88th, and then 6 are left, too few for the other twelve.
    EXPECT_EQ(queued().size(), 88u);
    EXPECT_EQ(ptr_teng3d->pointshortage, 1);
    EXPECT_EQ(ptr_teng3d->faceshortage, 0);
    recorder->clear();
    zo_eng3d_end3d();
    EXPECT_EQ(recorder->count("render3dbegin"), 88);
    zo_eng3d_begin3d();
    // The begin after a shortage enlarges the pool by a quarter: 270 * 5 / 4 = 337, rounded down.
    EXPECT_EQ(zo_memarray_getnbtotalcell(ptr_teng3d->pointpool), 337);
    // render3d reserves nine points per fan triangle
    const int32_t before = zo_memarray_getnbfreecell(ptr_teng3d->pointpool);
    std::vector<void *> points;
    // Stops at 8 free points, one below the nine a fan triangle reserves, so the refusal is tested
    // right at its limit.
    while (zo_memarray_getnbfreecell(ptr_teng3d->pointpool) > 8)
        points.push_back(zo_memarray_alloc(ptr_teng3d->pointpool));
    zo_eng3d_render3d(&o.obj, &o.face);
    EXPECT_EQ(queued().size(), 0u);
    EXPECT_EQ(ptr_teng3d->pointshortage, 1);
    // The cells go back before the frame closes; the count then equals the one taken earlier only
    // if the refused call kept none.
    for (void *cell : points)
        zo_memarray_dealloc(ptr_teng3d->pointpool, cell);
    EXPECT_EQ(zo_memarray_getnbfreecell(ptr_teng3d->pointpool), before);
    zo_eng3d_end3d();
}

TEST_F(Eng3dRoadTest, AllButTheLastChannelOfAFaceAreAnimated)
{
    install({{2, 0}});
    struct Case {
        int32_t channels;
        bool moves[2];
    };
    // A face with one channel has it animated even though it is also the last; with two channels
    // only the first moves. The second flag of the first row is never read, since the loop stops
    // at the channel count.
    const Case cases[] = {{1, {true, false}}, {2, {true, false}}};
    for (const Case &c : cases) {
        Object o(kFront, ZO_RENDER_MAPTRANS);
        o.face.flags = 0x1;
        o.face.nbchannel = (uint8_t)c.channels;
        // Both channels get the animated material. With material 1, which has no animation,
        // channel 1 would stand still for the wrong reason.
        o.face.material[1] = 0;
        o.material[0].animtype = ZO_MATERIAL3D_ANIMSCROLL;
        o.material[0].animspeed = 1;
        o.material[0].blocksizex = 1;
        // Speed 1 at stamp 65536 with size 1 scrolls u by exactly one texel: point 1 goes from 8
        // to 9.
        o.obj.displaystamp = 65536;
        zo_eng3d_begin3d();
        zo_eng3d_render3dnoclip(&o.obj, &o.face);
        ASSERT_EQ(queued().size(), 1u);
        const std::vector<zo_teng3dpoint> p = pointsof(queued()[0]);
        for (int32_t ch = 0; ch < c.channels; ch++)
            EXPECT_EQ(p[1].u[ch], o.fp[1].u[ch] + (c.moves[ch] ? 1.0f : 0.0f))
                << c.channels << " channel " << ch;
        // the object's own coordinates never change
        EXPECT_EQ(o.fp[1].u[0], 8.0f);
        zo_eng3d_end3d();
    }
}

TEST_F(Eng3dRoadTest, OddFacesAreTakenSafely)
{
    install({{2, 0}});
    Object o(kFront, ZO_RENDER_MAPTRANS);
    o.face.flags = 0x1;
    o.face.material[0] = 5; // past the scene's two materials
    // More than the four channels the face's arrays hold; the layer count has to be cut to 4, and
    // a count of 0 is raised to 1 further down.
    o.face.nbchannel = 9;
    zo_eng3d_begin3d();
    zo_eng3d_render3dnoclip(&o.obj, &o.face);
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0]->material[0], nullptr);
    EXPECT_EQ(queued()[0]->material[1], &o.material[1]);
    EXPECT_EQ(queued()[0]->nblayer, 4);
    o.face.nbchannel = 0;
    // Another bucket than the first face's 5; the new face is then found at the front of the
    // queue.
    o.face.depth = 6;
    zo_eng3d_render3dnoclip(&o.obj, &o.face);
    ASSERT_EQ(queued().size(), 2u);
    EXPECT_EQ(queued()[0]->nblayer, 1);
    // two points left after a point was deleted: nothing is queued
    o.face.nbpoint = 2;
    o.obj.flags = 0;
    zo_eng3d_render3dnoclip(&o.obj, &o.face);
    zo_eng3d_render3d(&o.obj, &o.face);
    zo_eng3d_render4d(&o.obj, &o.face);
    // Fewer than three points make no triangle, so none of the three calls adds to the two faces
    // already queued.
    EXPECT_EQ(queued().size(), 2u);
    zo_eng3d_end3d();
}

TEST_F(Eng3dRoadTest, FastGeomFacesGoStraightToTheBackEnd)
{
    install();
    Object o(kFront, ZO_RENDER_GOUR, ZO_OBJ3D_FASTGEOM);
    o.face.flags = 0x1;
    // Half of 256, so the product of layer and point colour differs from both and shows that they
    // were multiplied.
    o.face.color[0][1] = 128;
    zo_eng3d_begin3d();
    // Calls recorded during begin are dropped, so what is counted below comes from the face alone.
    recorder->clear();
    zo_eng3d_render4dnoclip(&o.obj, &o.face);
    const std::vector<DrawnLayer> d = drawn();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].extra, 1); // the double-sided bit
    EXPECT_EQ(d[0].material, &o.material[0]);
    ASSERT_EQ(d[0].vertex.size(), 3u);
    EXPECT_EQ(d[0].vertex[2][0], 5.0f);
    EXPECT_EQ(d[0].vertex[2][2], 10.0f);
    EXPECT_EQ(d[0].vertex[2][3], 20.0f * 0.5f); // point 20 x layer 128 / 256
    EXPECT_EQ(d[0].vertex[2][6], 16.0f);
    EXPECT_EQ(recorder->count("render3dend"), 1);
    // The direct path leaves the displayed mark alone, as nothing of the object waits in the
    // queue; the pools stay unused for the same reason.
    EXPECT_EQ(o.obj.flags & ZO_OBJ3D_DISPLAYED, 0u);
    EXPECT_EQ(usedcells(ptr_teng3d->facepool), 0);
    EXPECT_EQ(usedcells(ptr_teng3d->pointpool), 0);
    zo_eng3d_end3d();
}

// A fast-geom object whose faces were turned translucent after the flag was given (the
// fade of see-through scenery): its faces wait for the frame's close like any translucent
// face, so the opaque faces handed in after them do not cover them.
TEST_F(Eng3dRoadTest, FastGeomFacesMadeTranslucentWaitForTheClose)
{
    // These modes are see-through, so the fast-geom flag must not send such a face straight to the
    // back end.
    const int32_t modes[] = {ZO_RENDER_GOURTRANS, ZO_RENDER_GOURMAPTRANS, ZO_RENDER_GOURMAPALPHA,
                             ZO_RENDER_FLATTRANS};
    for (bool camera : {false, true})
        for (int32_t mode : modes) {
            SCOPED_TRACE(std::string(camera ? "camera form, mode " : "screen form, mode ") +
                         std::to_string(mode));
            install();
            Object faded(kFront, mode, ZO_OBJ3D_FASTGEOM);
            // It lies in the same depth bucket as the faded face and is handed in later, so only
            // its opaque mode can bring it out first.
            Object wall({{10, 0, 20}, {10, 5, 20}, {15, 0, 20}}, ZO_RENDER_GOUR);
            zo_eng3d_begin3d();
            recorder->clear();
            camera ? zo_eng3d_render4dnoclip(&faded.obj, &faded.face)
                   : zo_eng3d_render3dnoclip(&faded.obj, &faded.face);
            // Must be checked before the wall is handed in and the frame closed, since both faces
            // are drawn by then.
            EXPECT_TRUE(drawn().empty()) << "drawn before the opaque faces";
            ASSERT_EQ(queued().size(), 1u);
            EXPECT_NE(faded.obj.flags & ZO_OBJ3D_DISPLAYED, 0u);
            camera ? zo_eng3d_render4dnoclip(&wall.obj, &wall.face)
                   : zo_eng3d_render3dnoclip(&wall.obj, &wall.face);
            zo_eng3d_end3d();
            const std::vector<DrawnLayer> d = drawn();
            ASSERT_EQ(d.size(), 2u);
            EXPECT_EQ(d[0].mode, ZO_RENDER_GOUR) << "the opaque face first";
            EXPECT_EQ(d[1].mode, mode);
            EXPECT_EQ(d[1].alpha, 100);
            ASSERT_EQ(d[1].vertex.size(), 3u);
            // The x of point 2 tells which form arrived: 5 in camera units, or its projected
            // screen position.
            EXPECT_EQ(d[1].vertex[2][0], camera ? 5.0f : faded.proj[6]);
            // The close gives the waiting face's cell back to the pool.
            EXPECT_EQ(usedcells(ptr_teng3d->facepool), 0);
            zo_eng3d_uninstall();
        }
}

} // namespace
