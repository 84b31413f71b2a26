// The immediate renderer: what end hands to the frame (points, layers, depth, culling,
// pool checks) and the limits that keep bad calls inside the records.
#include <cmath>
#include <cstring>

#include "engine/3d/render/tests/render_fixture.h"

namespace
{

// Drives triangles through begin, vertices and end in separate frames, then reads back the queued
// face, its point count and the bucket it was filed under. The bucket follows the deepest vertex
// left after clipping: the triangle at depths 30, 30 and 40 lands in bucket 40.
TEST_F(RenderTest, EndCasesGiveTheFacesAndDepthsOfTheFrame)
{
    start();
    ASSERT_EQ(ptr_teng3d->bucketshift, 0); // a bucket index is the depth itself
    struct Case {
        const char *what;
        std::vector<V> vertices;
        size_t faces;
        int32_t points, depth;
    };
    const float far = (float)ptr_teng3d->far;
    // Cutting one corner off a triangle replaces that vertex with two points on its edges, so 3
    // vertices give 4 points at either plane: 3 - 1 + 2. With a vertex at far + 500 the expected
    // bucket is 32766, the depth after the cut and not that of the vertex. The wholly outside
    // triangles leave no face, so their points and depth columns are not read.
    const std::vector<Case> cases = {
        {"one vertex nearer than 1", {{0, 0, 0.5f}, {2, 0, 10}, {0, 2, 10}}, 1, 4, 10},
        {"deepest beyond far", {{0, 0, 10}, {2, 0, far + 500}, {0, 2, 10}}, 1, 4, 32766},
        {"wholly beyond far", {{0, 0, far + 1}, {20, 0, far + 5}, {0, 20, far + 9}}, 0, 0, 0},
        {"wholly nearer than 1", {{0, 0, 0.2f}, {20, 0, 0.5f}, {0, 20, 0.9f}}, 0, 0, 0},
        {"inside", {{0, 0, 30}, {20, 0, 30}, {0, 20, 40}}, 1, 3, 40},
    };
    // A frame per case keeps the results apart: the 32766 reached by the second case would
    // otherwise hide the 40 expected of the last one.
    for (const Case &c : cases) {
        zo_eng3d_begin3d();
        zo_render_begin(ZO_RENDER_BEGINTWOSIDED);
        for (const V &v : c.vertices)
            zo_render_vertex(v.x, v.y, v.z, 255, 255, 255);
        zo_render_end();
        const std::vector<zo_teng3dface *> faces = queued();
        // This must stop the test on a wrong count, since the checks below index faces[0].
        ASSERT_EQ(faces.size(), c.faces) << c.what;
        if (c.faces) {
            EXPECT_EQ(faces[0]->nbpoint, c.points) << c.what;
            EXPECT_EQ(ptr_teng3d->highbucket, c.depth) << c.what;
            EXPECT_EQ(faces[0]->flags, 2u) << c.what;
            EXPECT_EQ(faces[0]->material[0], &materials[1]) << c.what;
            EXPECT_EQ(faces[0]->color[0][0], 100) << c.what;
        }
        // The count still tells what the caller submitted, 3, even where clipping made 4 points of
        // it or dropped the polygon. End leaves it alone, which lets end be called again on the
        // same vertices.
        EXPECT_EQ(ptr_teng3d->nbrendervertex, (int32_t)c.vertices.size()) << c.what;
        zo_eng3d_end3d();
    }
}

// Covers both ends of the vertex count. Two vertices make no face, and the pools must show the
// same use as before the call; a cell taken and forgotten would appear as a difference. At the
// other end, vertices past the 256th are ignored.
TEST_F(RenderTest, TooFewVerticesTakeNoCellAndTheBufferKeepsTwoHundredFiftySix)
{
    start();
    zo_eng3d_begin3d();
    // The counts are taken after the frame is opened, so whatever opening itself holds does not
    // enter the comparison.
    const int32_t faces = usedcells(ptr_teng3d->facepool);
    const int32_t points = usedcells(ptr_teng3d->pointpool);
    polygon(ZO_RENDER_BEGINTWOSIDED, {{0, 0, 10}, {10, 0, 10}});
    EXPECT_EQ(usedcells(ptr_teng3d->facepool), faces);
    EXPECT_EQ(usedcells(ptr_teng3d->pointpool), points);
    EXPECT_EQ(ptr_teng3d->nbrendervertex, 2);

    zo_render_begin(ZO_RENDER_BEGINTWOSIDED);
    // Vertex i carries x = i, so the slot a vertex went to can be read from its x. Slot 255 must
    // still hold 255: a clamped index that kept writing the last slot would leave 299 there.
    for (int32_t i = 0; i < 300; i++)
        zo_render_vertex((float)i, 0, 10, 1, 2, 3);
    EXPECT_EQ(ptr_teng3d->nbrendervertex, 256);
    EXPECT_EQ(ptr_teng3d->renderpoint[255].x, 255.0f);
    zo_render_abort();
    // Abort drops the polygon without resetting the count; the buffer stays readable after it.
    EXPECT_EQ(ptr_teng3d->nbrendervertex, 256);
    zo_eng3d_end3d();
}

// The same three corners are sent in both orders within one frame. The queue accumulates, so its
// size after both calls is the number of windings drawn. Which of the two is drawn is left open
// here: first may be 0 or 1, while both must be 1.
TEST_F(RenderTest, AOneSidedTriangleIsDrawnInExactlyOneWinding)
{
    start();
    zo_eng3d_begin3d();
    polygon(ZO_RENDER_BEGINONESIDED, {{-10, -10, 50}, {10, -10, 50}, {0, 10, 50}});
    const size_t first = queued().size();
    polygon(ZO_RENDER_BEGINONESIDED, {{0, 10, 50}, {10, -10, 50}, {-10, -10, 50}});
    const size_t both = queued().size();
    EXPECT_EQ(both, 1u) << "one of the two windings";
    EXPECT_LE(first, 1u);
    // two-sided: both windings
    polygon(ZO_RENDER_BEGINTWOSIDED, {{0, 10, 50}, {10, -10, 50}, {-10, -10, 50}});
    // The count goes from 1 to 2, so this two-sided polygon added exactly one face, in the same
    // vertex order as the second one-sided call.
    EXPECT_EQ(queued().size(), 2u);
    zo_eng3d_end3d();
}

// The layer count is a maximum over the vertices, not the count of the first or last one. Here the
// vertices give 2, 3 and 0 channels, so the face gets 3 layers, and layer l takes its colour from
// shader slot l.
TEST_F(RenderTest, LayersFollowTheMostMapChannelsOfAnyVertex)
{
    start();
    zo_eng3d_begin3d();
    zo_render_begin(ZO_RENDER_BEGINTWOSIDED);
    zo_render_vertex(0, 0, 10, 255, 255, 255);
    zo_render_mapchannel(1, 1);
    zo_render_mapchannel(2, 2);
    zo_render_vertex(20, 0, 10, 255, 255, 255);
    zo_render_mapchannel(1, 1);
    zo_render_mapchannel(2, 2);
    zo_render_mapchannel(3, 3);
    zo_render_vertex(0, 20, 10, 255, 255, 255);
    zo_render_end();
    polygon(ZO_RENDER_BEGINTWOSIDED, {{0, 0, 20}, {20, 0, 20}, {0, 20, 20}});
    // The polygon at depth 20, sent second, comes first in this list, so the three-layer face at
    // depth 10 is faces[1].
    const std::vector<zo_teng3dface *> faces = queued();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[1]->nblayer, 3);
    for (int32_t l = 0; l < 3; l++)
        EXPECT_EQ(faces[1]->color[l][0], 100 + l) << "layer " << l << " uses slot " << l;
    EXPECT_EQ(faces[0]->nblayer, 1) << "no map channel: one layer";
    zo_eng3d_end3d();
}

// A polygon is refused unless vertex count + 6 point cells are free, even if it would use fewer.
// For a triangle the limit is 9: with 8 free it draws nothing and raises the flag of the point
// pool alone.
TEST_F(RenderTest, APoolShortOfOneCellDrawsNothingAndSetsItsFlag)
{
    start();
    zo_eng3d_begin3d();
    // leave exactly vertex count + 5 point cells free
    std::vector<void *> taken;
    while (zo_memarray_getnbfreecell(ptr_teng3d->pointpool) > 3 + 5)
        taken.push_back(zo_memarray_alloc(ptr_teng3d->pointpool));
    polygon(ZO_RENDER_BEGINTWOSIDED, {{0, 0, 10}, {20, 0, 10}, {0, 20, 10}});
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(ptr_teng3d->pointshortage, 1);
    EXPECT_EQ(ptr_teng3d->faceshortage, 0);
    // Giving one cell back makes 9 free. This also shows that the refused polygon kept nothing:
    // had it held even one cell, the next call would still fall short.
    zo_memarray_dealloc(ptr_teng3d->pointpool, taken.back());
    taken.pop_back();
    polygon(ZO_RENDER_BEGINTWOSIDED, {{0, 0, 10}, {20, 0, 10}, {0, 20, 10}});
    EXPECT_EQ(queued().size(), 1u) << "vertex count + 6 free cells suffice";
    // These cells belong to the test and to no queued face, so the test must return them itself.
    for (void *p : taken)
        zo_memarray_dealloc(ptr_teng3d->pointpool, p);
    zo_eng3d_end3d();
}

// Without a valid clip window the polygon is dropped before it takes any point cells, so the
// pool's use stays as it was. The triangle is one that is drawn in other tests, which leaves the
// cleared flag as the reason for the empty queue.
TEST_F(RenderTest, AnInvalidClipWindowDrawsNothing)
{
    start();
    ptr_teng3d->flags &= ~ZO_ENG3D_CLIPVALID;
    zo_eng3d_begin3d();
    const int32_t points = usedcells(ptr_teng3d->pointpool);
    polygon(ZO_RENDER_BEGINTWOSIDED, {{0, 0, 10}, {20, 0, 10}, {0, 20, 10}});
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(usedcells(ptr_teng3d->pointpool), points);
    // The flag is put back before the frame closes, so that closing runs with the state the
    // fixture set up.
    ptr_teng3d->flags |= ZO_ENG3D_CLIPVALID;
    zo_eng3d_end3d();
}

// With no capabilities given, the core reports a layered back end. Screen positions then have to
// be turned back into camera space, and this path does no clipping: depth 0.5 and an x of 600
// would otherwise cost or move points.
TEST_F(RenderTest, AScreenPolygonForACameraBackEndIsUnprojectedAndNeverClipped)
{
    start({});
    ASSERT_NE(zo_eng3d_getflag() & ZO_ENG3D_LAYERED, 0u);
    zo_eng3d_begin3d();
    // wholly nearer than 1 and partly off the window: kept as given
    polygon(ZO_RENDER_BEGINSCREEN, {{128, 128, 0.5f}, {600, 128, 0.5f}, {128, 300, 0.5f}});
    const std::vector<zo_teng3dface *> faces = queued();
    ASSERT_EQ(faces.size(), 1u);
    // A depth of 0.5 is filed in bucket 1, not 0.
    EXPECT_EQ(ptr_teng3d->highbucket, 1);
    const std::vector<zo_teng3dpoint> p = pointsof(faces[0]);
    ASSERT_EQ(p.size(), 3u);
    // Screen position 128, 128 is the centre of projection here, so it comes back as exactly 0, 0.
    // The vertex to its right gets a positive x, and z passes through unchanged.
    EXPECT_EQ(p[0].x, 0.0f);
    EXPECT_EQ(p[0].y, 0.0f);
    EXPECT_GT(p[1].x, 0.0f);
    EXPECT_EQ(p[1].z, 0.5f);
    zo_eng3d_end3d();
}

// A bad material index costs the face its material, not its place in the queue: all four polygons
// are queued and three have a null material. Code that reads material[0] must therefore expect
// null.
TEST_F(RenderTest, MaterialsOutsideTheLoadedListGiveNoMaterial)
{
    start();
    zo_eng3d_begin3d();
    // Index 1 is loaded. The others are one past the end, negative, and far too large, so both
    // ends of the range are checked.
    for (int32_t index : {1, 2, -1, 1 << 30}) {
        zo_render_shader(0, index, 100, 10, 20, 30, ZO_RENDER_FLATTRANS);
        polygon(ZO_RENDER_BEGINTWOSIDED, {{0, 0, 10}, {20, 0, 10}, {0, 20, 10}});
    }
    const std::vector<zo_teng3dface *> faces = queued();
    ASSERT_EQ(faces.size(), 4u);
    int32_t loaded = 0, none = 0;
    for (const zo_teng3dface *f : faces) {
        loaded += f->material[0] == &materials[1];
        none += f->material[0] == nullptr;
    }
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(none, 3);
    zo_eng3d_end3d();
}

// Calls with an index outside the records must leave memory as it was, so whole records are
// compared byte by byte and not just the fields the call names.
TEST_F(RenderTest, SlotsAndChannelsOutsideTheRecordsAreIgnored)
{
    start();
    const zo_trenderdirect before = *ptr_trenderdirect;
    zo_render_shader(4, 7, 7, 7, 7, 7, 7);
    zo_render_shader(-1, 7, 7, 7, 7, 7, 7);
    EXPECT_EQ(std::memcmp(&before, ptr_trenderdirect, sizeof(before)), 0);

    zo_render_begin(ZO_RENDER_BEGINTWOSIDED);
    // A channel belongs to the latest vertex. Right after begin there is none, so the call must
    // neither raise maxchannel nor write to the first point.
    const zo_teng3dpoint untouched = ptr_teng3d->renderpoint[0];
    zo_render_mapchannel(9, 9); // before any vertex
    EXPECT_EQ(ptr_trenderdirect->maxchannel, 0);
    EXPECT_EQ(std::memcmp(&untouched, &ptr_teng3d->renderpoint[0], sizeof(untouched)), 0);
    zo_render_vertex(1, 2, 3, 4, 5, 6);
    const zo_teng3dpoint second = ptr_teng3d->renderpoint[1];
    // Six channels are offered, numbered 0 to 5. The first four are kept, so u[3] is 3; channels 4
    // and 5 are dropped, and the next vertex in the buffer keeps its bytes.
    for (int32_t c = 0; c < 6; c++)
        zo_render_mapchannel((float)c, (float)c);
    EXPECT_EQ(ptr_trenderdirect->maxchannel, 4);
    EXPECT_EQ(ptr_teng3d->renderpoint[0].u[3], 3.0f);
    EXPECT_EQ(std::memcmp(&second, &ptr_teng3d->renderpoint[1], sizeof(second)), 0);
}

} // namespace

namespace
{

// Every edge of a zigzag crosses the near plane, so its clipped form outgrows the
// clip buffers: it is dropped, and nothing is written past them (the sanitizer sees).
TEST_F(RenderTest, APolygonWhoseClippedFormWouldNotFitIsDropped)
{
    start();
    zo_eng3d_begin3d();
    zo_render_begin(ZO_RENDER_BEGINTWOSIDED);
    // Depths alternate between 0.5 and 10, so all 256 edges cross the near plane. The 128 vertices
    // in front plus 256 crossing points would make 384 points.
    for (int32_t i = 0; i < 256; i++) {
        const float a = 6.2831853f * (float)i / 256.0f;
        zo_render_vertex(std::cos(a), std::sin(a), i & 1 ? 10.0f : 0.5f, 255, 255, 255);
    }
    zo_render_end();
    EXPECT_TRUE(queued().empty());
    // the same outline wholly in front is drawn
    for (int32_t i = 0; i < 256; i++)
        ptr_teng3d->renderpoint[i].z = 10.0f + (float)(i & 1);
    // Together with z above, this rewrites the full position of the vertices, so the outline does
    // not depend on what the first end left in the buffer.
    for (int32_t i = 0; i < 256; i++) {
        const float a = 6.2831853f * (float)i / 256.0f;
        ptr_teng3d->renderpoint[i].x = std::cos(a);
        ptr_teng3d->renderpoint[i].y = std::sin(a);
    }
    // End runs again without a new begin: the begin mode and the count of 256 are still in place
    // from the first time.
    zo_render_end();
    EXPECT_EQ(queued().size(), 1u);
    zo_eng3d_end3d();
}

} // namespace

namespace
{

// Nine polygons, three for each bad value, share one frame and none may reach the queue. NaN is
// the awkward one: comparisons such as less-than and greater-than are false for it, so a test that
// merely looks for values outside a range lets it through.
TEST_F(RenderTest, VerticesNoPointCanHaveDrawNothing)
{
    start();
    zo_eng3d_begin3d();
    const float nan = std::nanf(""), inf = INFINITY;
    for (float bad : {nan, inf, -inf}) {
        polygon(ZO_RENDER_BEGINTWOSIDED, {{0, 0, bad}, {2, 0, 10}, {0, 2, bad}});
        polygon(ZO_RENDER_BEGINSCREEN, {{bad, 0, 10}, {2, 0, 10}, {0, bad, 10}});
        polygon(ZO_RENDER_BEGINTWOSIDED, {{bad, bad, bad}, {bad, bad, bad}, {bad, bad, bad}});
    }
    EXPECT_EQ(queued().size(), 0u);
    zo_eng3d_end3d();
}

// Each number of the middle vertex made infinite or undefined in turn, with two map
// channels in use: any one the face takes drops it; a channel past those in use and the
// largest real values do not.
TEST_F(RenderTest, EveryNumberAFaceTakesIsCheckedAndNoOther)
{
    start();
    const float nan = std::nanf(""), inf = INFINITY, big = 3.4028235e38f;
    struct Case {
        int32_t value; // 0..5 x, y, z, red, green, blue; 6 + 2c u[c]; 7 + 2c v[c]
        float bad;
        bool drawn;
    };
    std::vector<Case> cases;
    // Values 0 to 9 are the position, the colour and the two channels in use. With three bad
    // numbers each, that makes 30 cases that must be dropped.
    for (int32_t value = 0; value < 10; value++)
        for (float bad : {nan, inf, -inf})
            cases.push_back({value, bad, false});
    cases.push_back({10, nan, true}); // u[2]: no layer reads it
    cases.push_back({11, inf, true});
    // The largest finite floats must pass, in a colour as well as in a map value: the check asks
    // whether a number is real, not whether it is reasonable.
    cases.push_back({3, big, true});
    cases.push_back({6, -big, true});
    for (const Case &c : cases) {
        zo_eng3d_begin3d();
        // The index matches Case::value: 0 to 5 go to the vertex call, 6 to 9 to its two channels,
        // and 10 and 11 to the unused third channel. Value 7, for instance, is v[0] of the middle
        // vertex.
        float v[14] = {2, 0, 10, 255, 255, 255, 1, 2, 3, 4, 0, 0, 0, 0};
        v[c.value] = c.bad;
        zo_render_begin(ZO_RENDER_BEGINTWOSIDED);
        zo_render_vertex(0, 0, 10, 255, 255, 255);
        zo_render_mapchannel(0, 0);
        zo_render_mapchannel(0, 0);
        zo_render_vertex(v[0], v[1], v[2], v[3], v[4], v[5]);
        zo_render_mapchannel(v[6], v[7]);
        zo_render_mapchannel(v[8], v[9]);
        // The third channel is written straight into the buffer. A third map channel call would
        // raise the face to three layers, and the value would then be one that the face takes.
        ptr_teng3d->renderpoint[1].u[2] = v[10];
        ptr_teng3d->renderpoint[1].v[2] = v[11];
        zo_render_vertex(0, 2, 10, 255, 255, 255);
        zo_render_mapchannel(0, 0);
        zo_render_mapchannel(0, 0);
        zo_render_end();
        EXPECT_EQ(queued().size(), c.drawn ? 1u : 0u) << "value " << c.value << " = " << c.bad;
        zo_eng3d_end3d();
    }
}

} // namespace

namespace
{

// Back ends that take camera faces after screen clipping get the clipped points back in
// camera space, with colours on the 0..255 scale of every camera-form point.
TEST_F(RenderTest, ClippedPointsGoBackToCameraSpaceForCameraBackEnds)
{
    start({{2, 0}, {3, 1}});
    // The two flags make sure the back end is of the intended kind; a layered one would take
    // another path and say nothing about this one.
    ASSERT_NE(zo_eng3d_getflag() & ZO_ENG3D_CAMERAFACES, 0u);
    ASSERT_EQ(zo_eng3d_getflag() & ZO_ENG3D_LAYERED, 0u);
    zo_eng3d_begin3d();
    zo_render_begin(ZO_RENDER_BEGINTWOSIDED);
    zo_render_vertex(0, 0, 10, 200, 100, 50);
    zo_render_vertex(2, 0, 10, 200, 100, 50);
    zo_render_vertex(0, 2, 20, 200, 100, 50);
    zo_render_end();
    const std::vector<zo_teng3dface *> faces = queued();
    ASSERT_EQ(faces.size(), 1u);
    const std::vector<zo_teng3dpoint> p = pointsof(faces[0]);
    ASSERT_EQ(p.size(), 3u);
    // The depths differ, 10 and 20, so a point comes back to its place only if its own depth is
    // used to undo the projection; one shared depth would misplace some of them.
    const float want[3][3] = {{0, 0, 10}, {2, 0, 10}, {0, 2, 20}};
    // Going to the screen and back rounds, hence the tolerances. They are still far too tight for
    // a colour left divided by depth: 200 at depth 10 would read 20.
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_NEAR(p[i].x, want[i][0], 1e-3f) << i;
        EXPECT_NEAR(p[i].y, want[i][1], 1e-3f) << i;
        EXPECT_NEAR(p[i].z, want[i][2], 1e-3f) << i;
        EXPECT_NEAR(p[i].red, 200.0f, 1e-2f) << i;
        EXPECT_NEAR(p[i].blue, 50.0f, 1e-2f) << i;
    }
    zo_eng3d_end3d();
}

// Seeded polygons of 3 to 9 vertices in every begin mode, with up to four map channels,
// partly behind the camera, across the near plane and the window's edges: the whole
// stream the back end receives pinned to the bits of the reference path.
TEST_F(RenderTest, PolygonsOfEveryBeginModeDrawExactlyTheReferenceStream)
{
    start();
    zo_render_camera(5.0f, -3.0f, -40.0f, &identity);
    for (int32_t s = 0; s < ZO_RENDER_NBSLOT; s++)
        zo_render_shader(s, s & 1, 60 + 40 * s, 10 * s, 200, 255 - s,
                         s == 0 ? ZO_RENDER_GOURMAPTRANS : ZO_RENDER_MAPADD);
    // The unsigned product wraps, which gives the same sequence on each run. The upper 24 bits
    // divided by 2 to the 24th give a fraction from 0 to just under 1, so next(0, 7) truncates to
    // 0..6 and n is 3 to 9. A call added, removed or moved shifts the numbers after it and with
    // them the digest.
    uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * (float)(seed >> 8) / 16777216.0f;
    };
    uint64_t h = DIGESTSTART;
    int32_t layers = 0;
    const int32_t modes[] = {ZO_RENDER_BEGINSCREEN, ZO_RENDER_BEGINONESIDED,
                             ZO_RENDER_BEGINTWOSIDED, ZO_RENDER_BEGINCAMERA};
    for (int32_t frame = 0; frame < 8; frame++) {
        // Clearing here makes the digest and the layer count below cover one frame at a time; h
        // carries the result on from frame to frame.
        recorder->clear();
        zo_eng3d_begin3d();
        for (int32_t k = 0; k < 120; k++) {
            const int32_t mode = modes[k % 4];
            const int32_t n = 3 + (int32_t)next(0.0f, 7.0f);
            // Mode and channel count both follow k % 4, so they are tied: screen polygons have one
            // channel, one-sided two, two-sided three and camera polygons four.
            const int32_t channels = 1 + k % 4;
            const bool screen = mode == ZO_RENDER_BEGINSCREEN;
            // a centre, then points around it on a rough circle (convex, either winding)
            const float cx = screen ? next(-60, 320) : next(-300, 300);
            const float cy = screen ? next(-60, 320) : next(-250, 250);
            const float cz = screen ? next(0.5f, 400) : next(-60, 500);
            const float radius = screen ? next(5, 120) : next(5, 200);
            const int32_t turn = next(0, 1) < 0.5f ? 1 : -1;
            zo_render_begin(mode);
            for (int32_t i = 0; i < n; i++) {
                // A full turn is 8192 table steps, and the mask brings negative angles back into
                // the table: with turn -1, n = 4 and i = 1, -2048 & 8191 is 6144.
                const int32_t a = (turn * 8192 * i / n) & 8191;
                zo_render_vertex(cx + radius * zo_eng3d_fcos[a], cy + radius * zo_eng3d_fsin[a],
                                 cz + next(-30, 30), next(0, 255), next(0, 255), next(0, 255));
                for (int32_t c = 0; c < channels; c++)
                    zo_render_mapchannel(next(0, 255), next(0, 255));
            }
            zo_render_end();
        }
        zo_eng3d_end3d();
        h = digest(h);
        layers += (int32_t)drawn().size();
    }
    // Guards against a digest of a nearly empty stream. The 960 polygons ask for 2400 layers, 240
    // x (1 + 2 + 3 + 4), before culling and clipping take their share.
    EXPECT_GT(layers, 1000);
    // The digest pins exact bits, so a change in rounding or in the order of calls fails here too.
    // On failure the new value is printed in hexadecimal.
    EXPECT_EQ(h, 0xa6cf40076d3b8accull)
        << std::hex << h << std::dec << " over " << layers << " layers";
}

// A four-cornered polygon in one call against begin, four vertices with one map channel
// each, and end: the same stream, the same buffer and the same renderer state, in every
// begin mode, opaque and translucent, in view, across the near plane and the window's
// edge, turned away, and with a value that is not real.
TEST_F(RenderTest, AQuadInOneCallIsBeginFourVerticesAndEnd)
{
    start();
    zo_render_camera(2.0f, -1.0f, -5.0f, &identity);
    struct Corners {
        float x[4], y[4], z[4];
    };
    const float nan = std::nanf("");
    // Facing and away are the same square from the same first corner, walked in opposite
    // directions, so only the winding differs between them.
    const Corners facing = {{-10, 10, 10, -10}, {10, 10, -10, -10}, {40, 41, 42, 43}};
    const Corners away = {{-10, -10, 10, 10}, {10, -10, -10, 10}, {40, 41, 42, 43}};
    const Corners near = {{-10, 10, 10, -10}, {10, 10, -10, -10}, {-20, 30, 30, -20}};
    const Corners edge = {{-10, 400, 400, -10}, {10, 10, -10, -10}, {20, 20, 20, 20}};
    const Corners screen = {{10, 200, 200, 10}, {10, 10, 100, 100}, {40, 41, 42, 43}};
    const Corners unreal = {{-10, 10, nan, -10}, {10, 10, -10, -10}, {40, 41, 42, 43}};
    struct Case {
        const char *what;
        int32_t begin, rendermode;
        const Corners *corners;
        size_t drawn; // layers drawn
    };
    // The last column is the expected number of layers. Without it, two ways that both drew
    // nothing would compare equal and a case would prove little.
    const Case cases[] = {
        {"translucent in view", ZO_RENDER_BEGINONESIDED, ZO_RENDER_GOURMAPTRANS, &facing, 1},
        {"opaque in view", ZO_RENDER_BEGINONESIDED, ZO_RENDER_GOURMAP, &facing, 1},
        {"turned away", ZO_RENDER_BEGINONESIDED, ZO_RENDER_MAPADD, &away, 0},
        {"two-sided turned away", ZO_RENDER_BEGINTWOSIDED, ZO_RENDER_MAPADD, &away, 1},
        {"across the near plane", ZO_RENDER_BEGINTWOSIDED, ZO_RENDER_GOURMAPTRANS, &near, 1},
        {"past the window's edge", ZO_RENDER_BEGINONESIDED, ZO_RENDER_FLATTRANS, &edge, 1},
        {"camera axes", ZO_RENDER_BEGINCAMERA, ZO_RENDER_GOURMAPTRANS, &facing, 1},
        {"screen", ZO_RENDER_BEGINSCREEN, ZO_RENDER_MAPTRANS, &screen, 1},
        {"not real", ZO_RENDER_BEGINONESIDED, ZO_RENDER_GOURMAPTRANS, &unreal, 0},
    };
    const float u[4] = {3, 250, 250, 3}, v[4] = {7, 7, 200, 200};
    struct State {
        uint64_t stream;
        std::vector<uint8_t> buffer;
        int32_t nbrendervertex, beginmode, nbchannel, maxchannel;
    };
    // The points are compared as raw bytes, so fields that neither way writes count as well, and a
    // NaN matches itself, which it would not do as a float.
    auto state = [&]() {
        const uint8_t *b = (const uint8_t *)ptr_teng3d->renderpoint;
        return State{
            digest(DIGESTSTART),          std::vector<uint8_t>(b, b + 4 * sizeof(zo_teng3dpoint)),
            ptr_teng3d->nbrendervertex,   ptr_trenderdirect->beginmode,
            ptr_trenderdirect->nbchannel, ptr_trenderdirect->maxchannel};
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zo_render_shader(0, 1, 180, 40, 90, 250, c.rendermode);
        const Corners &q = *c.corners;
        State got[2];
        for (int32_t way = 0; way < 2; way++) {
            recorder->clear();
            // the buffer starts from the same bytes both ways, the next points' too
            std::memset(ptr_teng3d->renderpoint, 0x5A, 8 * sizeof(zo_teng3dpoint));
            // A stale channel count is planted before both ways. If one of them reset it and the
            // other did not, the two states would differ.
            ptr_trenderdirect->nbchannel = 3;
            zo_eng3d_begin3d();
            if (way == 0) {
                zo_render_begin(c.begin);
                for (int32_t i = 0; i < 4; i++) {
                    zo_render_vertex(q.x[i], q.y[i], q.z[i], 30, 60, 90);
                    zo_render_mapchannel(u[i], v[i]);
                }
                zo_render_end();
            } else {
                zo_render_quad(c.begin, q.x, q.y, q.z, 30, 60, 90, u, v);
            }
            zo_eng3d_end3d();
            // The state is read after the frame has closed, because queued translucent faces reach
            // the recorder then, and before the next pass clears it.
            got[way] = state();
            EXPECT_EQ(drawn().size(), c.drawn) << "way " << way;
        }
        EXPECT_EQ(got[1].stream, got[0].stream);
        EXPECT_EQ(got[1].buffer, got[0].buffer);
        EXPECT_EQ(got[1].nbrendervertex, got[0].nbrendervertex);
        EXPECT_EQ(got[1].beginmode, got[0].beginmode);
        EXPECT_EQ(got[1].nbchannel, got[0].nbchannel);
        EXPECT_EQ(got[1].maxchannel, got[0].maxchannel);
    }
}

} // namespace
