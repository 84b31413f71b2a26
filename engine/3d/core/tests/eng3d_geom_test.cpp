// Vector geometry: angles of directions, distances and projections with their
// degenerate fallbacks, the sampled spline, and the segment-to-face test.
#include <cmath>

#include "engine/3d/core/tests/eng3d_fixture.h"
#include "engine/3d/scene/zo_obj3d.h"

namespace
{

TEST_F(Eng3dTest, DirectionAngles)
{
    const struct {
        float x, y;
        int32_t angle;
    } args[] = {{0, 0, 2048}, {1, 0, 0}, {-1, 0, 4096}, {0, -1, 6144}, {0, 1, 2048}, {1, 1, 1024}};
    for (const auto &a : args)
        EXPECT_EQ(zo_eng3d_getargument(a.x, a.y), a.angle) << a.x << "," << a.y;
    EXPECT_LT(zo_eng3d_getargument(1.0f, -0.5f), 0);

    const struct {
        float dx, dy, dz;
        int32_t xangle, yangle;
    } dirs[] = {
        {0, 0, 1, 0, 4096}, {1, 0, 0, 0, 2048}, {0, 1, 0, -2048, 4096}, {0, -1, 0, 2048, 4096}};
    for (const auto &d : dirs) {
        int32_t ax = 9, ay = 9;
        zo_eng3d_vectortoangle(1, 1, 1, 1 + d.dx, 1 + d.dy, 1 + d.dz, &ax, &ay);
        EXPECT_EQ(ax, d.xangle) << d.dx << "," << d.dy << "," << d.dz;
        EXPECT_EQ(ay, d.yangle) << d.dx << "," << d.dy << "," << d.dz;
    }
    // pointing upwards at 45 degrees: a negative x angle
    int32_t ax, ay;
    zo_eng3d_vectortoangle(0, 0, 0, 0, 1, 1, &ax, &ay);
    EXPECT_EQ(ax, -1024);
}

TEST_F(Eng3dTest, VectorsAndRotation)
{
    float x = 3, y = 0, z = 4;
    zo_eng3d_normalizevector(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, 0.6f);
    EXPECT_FLOAT_EQ(z, 0.8f);
    x = y = z = 0;
    zo_eng3d_normalizevector(&x, &y, &z);
    EXPECT_EQ(x, 0.0f) << "a zero vector stays";

    // about x, out y = y cos a and out z = -y sin a: a quarter turn takes (0, 1, 0)
    // to (0, 0, -1)
    float ox, oy, oz;
    zo_eng3d_rotatepoint3d(0, 1, 0, 2048, 0, 0, &ox, &oy, &oz);
    EXPECT_NEAR(ox, 0.0f, 1e-6f);
    EXPECT_NEAR(oy, 0.0f, 1e-6f);
    EXPECT_NEAR(oz, -1.0f, 1e-6f);
    zo_eng3d_rotatepoint3d(1, 0, 0, 0, 0, 2048, &ox, &oy, &oz);
    EXPECT_NEAR(oy, -1.0f, 1e-6f) << "by -c about z";

    float nx, ny, nz;
    zo_eng3d_getcrossproduct(0, 0, 0, 1, 0, 0, 1, 1, 0, &nx, &ny, &nz);
    EXPECT_EQ(nz, 1.0f);
    EXPECT_EQ(zo_eng3d_getscalarproduct(1, 2, 3, 4, 5, 6), 32.0f);

    int32_t t = 0;
    EXPECT_EQ(zo_eng3d_getgravity(5.0f, 2.0f, &t, 0.5f, 3), 5.0f);
    EXPECT_EQ(t, 3);
    EXPECT_EQ(zo_eng3d_getgravity(5.0f, 2.0f, &t, 0.5f, 3), 5.0f + 3.0f * (0.5f * 3.0f - 2.0f));
    EXPECT_EQ(t, 6);
}

TEST_F(Eng3dTest, DistancesFallBackOnDegenerateInput)
{
    EXPECT_EQ(zo_eng3d_getdistpoint(1, 2, 3, 4, 6, 3), 5.0f);
    const struct {
        float p[3], a[3], b[3];
        float segment;
    } points[] = {
        {{0, 3, 0}, {0, 0, 0}, {0, 0, 0}, 3.0f},  // equal ends: to that point
        {{5, 4, 0}, {0, 0, 0}, {2, 0, 0}, 5.0f},  // beyond the end: to the end
        {{-3, 4, 0}, {0, 0, 0}, {2, 0, 0}, 5.0f}, // before the start
        {{1, 2, 0}, {0, 0, 0}, {2, 0, 0}, 2.0f},
    };
    for (const auto &c : points)
        EXPECT_EQ(zo_eng3d_getdistpointsegment(c.p[0], c.p[1], c.p[2], c.a[0], c.a[1], c.a[2],
                                               c.b[0], c.b[1], c.b[2]),
                  c.segment);
    EXPECT_EQ(zo_eng3d_getdistpointline(5, 4, 0, 0, 0, 0, 2, 0, 0), 4.0f) << "t unclamped";

    // skew lines one unit apart, their closest points outside the second segment
    EXPECT_FLOAT_EQ(zo_eng3d_getdistline(0, 0, 0, 1, 0, 0, 0, 5, 1, 0, 6, 1), 1.0f);
    EXPECT_FLOAT_EQ(zo_eng3d_getdistsegment(0, 0, 0, 1, 0, 0, 0, 5, 1, 0, 6, 1), std::sqrt(26.0f))
        << "s inside, t <= 0: start 2 to start 1";
    // parallel: the distance between the start points
    EXPECT_EQ(zo_eng3d_getdistline(0, 0, 0, 1, 0, 0, 3, 4, 0, 5, 4, 0), 5.0f);
    // crossing segments touch
    EXPECT_EQ(zo_eng3d_getdistsegment(-1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1, 0), 0.0f);
}

TEST_F(Eng3dTest, ProjectionsOntoSegmentsLinesAndPlanes)
{
    float px = 5, py = 1, pz = 0;
    EXPECT_EQ(zo_eng3d_projectpointtosegment(0, 0, 0, 2, 0, 0, &px, &py, &pz), 1.0f);
    EXPECT_EQ(px, 2.0f);
    EXPECT_EQ(py, 0.0f);
    px = 7, py = 7, pz = 7;
    EXPECT_EQ(zo_eng3d_projectpointtosegment(1, 1, 1, 1, 1, 1, &px, &py, &pz), 0.5f);
    EXPECT_EQ(px, 1.0f);

    const struct {
        const char *what;
        float a[3], b[3], q[3], n[3];
        float t, eb[3];
    } planes[] = {
        {"start on the plane", {0, 0, 0}, {0, 0, 4}, {3, 3, 0}, {0, 0, 2}, 0.00001f, {0, 0, 0}},
        {"parallel", {0, 0, 1}, {4, 0, 1}, {0, 0, 0}, {0, 0, 1}, 0.0f, {4, 0, 1}},
        {"crossing", {0, 0, -1}, {0, 0, 3}, {9, 9, 0}, {0, 0, -5}, 0.25f, {0, 0, 0}},
        {"beyond the end", {1, 0, 1}, {1, 0, 2}, {0, 0, 0}, {0, 0, 1}, -1.0f, {1, 0, 0}},
    };
    for (const auto &c : planes) {
        float bx = c.b[0], by = c.b[1], bz = c.b[2];
        EXPECT_EQ(zo_eng3d_projectlinetoplane(c.a[0], c.a[1], c.a[2], c.q[0], c.q[1], c.q[2],
                                              c.n[0], c.n[1], c.n[2], &bx, &by, &bz),
                  c.t)
            << c.what;
        EXPECT_EQ(bx, c.eb[0]) << c.what;
        EXPECT_EQ(by, c.eb[1]) << c.what;
        EXPECT_EQ(bz, c.eb[2]) << c.what;
    }
    px = 2, py = 3, pz = 5;
    zo_eng3d_projectpointtoplane(0, 0, 1, 0, 0, 2, &px, &py, &pz);
    EXPECT_EQ(px, 2.0f);
    EXPECT_EQ(pz, 1.0f);

    // crossing segments and lines: both ends become the crossing point
    for (auto fn : {zo_eng3d_projectsegmenttosegment, zo_eng3d_projectlinetoline}) {
        float b1[3] = {3, 2, 0}, b2[3] = {4, 1, 0};
        fn(1, 0, 0, 0, 1, 0, &b1[0], &b1[1], &b1[2], &b2[0], &b2[1], &b2[2]);
        EXPECT_FLOAT_EQ(b1[0], 2.0f);
        EXPECT_FLOAT_EQ(b1[1], 1.0f);
        EXPECT_FLOAT_EQ(b2[0], 2.0f);
        EXPECT_FLOAT_EQ(b2[1], 1.0f);
    }
    // parallel: the midpoints
    float b1[3] = {2, 0, 0}, b2[3] = {4, 1, 0};
    zo_eng3d_projectsegmenttosegment(0, 0, 0, 0, 1, 0, &b1[0], &b1[1], &b1[2], &b2[0], &b2[1],
                                     &b2[2]);
    EXPECT_EQ(b1[0], 1.0f);
    EXPECT_EQ(b2[0], 2.0f);
    EXPECT_EQ(b2[1], 1.0f);
    // the first matching case: s <= 0 keeps the start of 1, t < 0.5 the start of 2
    float c1[3] = {-5, 0, 0}, c2[3] = {-3, 10, 1};
    zo_eng3d_projectsegmenttosegment(-4, 0, 0, -3, 0, 1, &c1[0], &c1[1], &c1[2], &c2[0], &c2[1],
                                     &c2[2]);
    EXPECT_EQ(c1[0], -4.0f);
    EXPECT_EQ(c2[1], 0.0f);
}

TEST_F(Eng3dTest, SplineThroughKeys)
{
    float out[16];
    const int32_t pos2[] = {0, 10};
    const float val2[] = {0, 10};
    zo_eng3d_getspline(2, pos2, val2, 12, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[5], 5.0f, 1e-5f);
    EXPECT_LT(out[1], 0.5f) << "zero slope at the start";
    EXPECT_GT(out[9], 9.5f) << "zero slope at the end";
    EXPECT_EQ(out[10], out[9]) << "the tail repeats the last sample";
    EXPECT_EQ(out[11], out[9]);

    const int32_t pos4[] = {0, 4, 8, 12};
    const float val4[] = {0, 0, 0, 1};
    zo_eng3d_getspline(4, pos4, val4, 13, out);
    for (int32_t i = 0; i <= 4; i++)
        EXPECT_EQ(out[i], 0.0f) << "flat first segment, output " << i;
    float lowest = 0.0f;
    for (int32_t i = 5; i < 8; i++)
        lowest = std::min(lowest, out[i]);
    EXPECT_LT(lowest, 0.0f) << "dips before rising";
    EXPECT_GT(out[11], 0.5f);

    // leading outputs take the first key; one key fills everything
    const int32_t late[] = {3, 5};
    const float v[] = {2, 4};
    zo_eng3d_getspline(2, late, v, 6, out);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[2], 2.0f);
    EXPECT_EQ(out[3], 2.0f);
    zo_eng3d_getspline(1, late, v, 4, out);
    EXPECT_EQ(out[3], 2.0f);
}

TEST_F(Eng3dTest, SplineStaysInsideItsOutputs)
{
    // key positions past n, falling back, or negative are clamped; a count of 0 or
    // below writes nothing
    float out[8];
    const int32_t pos[] = {-4, 6, 2, 50};
    const float val[] = {1, 2, 3, 4};
    for (float &o : out)
        o = -99.0f;
    zo_eng3d_getspline(4, pos, val, 7, out);
    EXPECT_EQ(out[7], -99.0f) << "nothing past n";
    EXPECT_EQ(out[0], 1.0f);
    for (int32_t i = 0; i < 7; i++)
        EXPECT_TRUE(std::isfinite(out[i])) << i;
    out[0] = -99.0f;
    zo_eng3d_getspline(0, pos, val, 7, out);
    zo_eng3d_getspline(-3, pos, val, 7, out);
    EXPECT_EQ(out[0], -99.0f);
}

// A unit square at z = 0, wound counter-clockwise seen from +z.
struct Quad {
    float points[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    zo_tobj3dface face = {};
    zo_tobj3dfacepoint facepoints[4] = {};
    zo_tobj3d obj = {};
    Quad()
    {
        face.nbpoint = 4;
        for (int32_t i = 0; i < 4; i++)
            facepoints[i].point = i;
        obj.nbpoint = 4;
        obj.point = points;
        obj.nbface = 1;
        obj.face = &face;
        obj.nbfacepoint = 4;
        obj.facepoint = facepoints;
        obj.posx = 10.0f;
    }
};

TEST_F(Eng3dTest, SegmentThroughAFaceTellsTheSide)
{
    Quad quad;
    float x = 7, y = 7, z = 7;
    const int32_t up = zo_eng3d_projectlinetoface(&x, &y, &z, &quad.obj, 0, 10, 0, -2, 10, 0, 3);
    const int32_t down = zo_eng3d_projectlinetoface(&x, &y, &z, &quad.obj, 0, 10, 0, 3, 10, 0, -2);
    EXPECT_TRUE((up == 1 && down == 2) || (up == 2 && down == 1)) << up << " " << down;
    EXPECT_EQ(x, 7.0f) << "a hit leaves the result point";

    // beside the face: the result point is the last plane crossing
    EXPECT_EQ(zo_eng3d_projectlinetoface(&x, &y, &z, &quad.obj, 0, 15, 0, -2, 15, 0, 2), 0);
    EXPECT_EQ(x, 15.0f);
    EXPECT_EQ(z, 0.0f);
    // ending on the face (within the welding size) does not cross it
    x = y = z = 7;
    EXPECT_EQ(zo_eng3d_projectlinetoface(&x, &y, &z, &quad.obj, 0, 10, 0, -2, 10, 0, 0.5f), 0);
    // no crossing at all: the start
    EXPECT_EQ(zo_eng3d_projectlinetoface(&x, &y, &z, &quad.obj, 0, 10, 0, 2, 10, 0, 3), 0);
    EXPECT_EQ(z, 2.0f);
    // a face pointing outside the object's arrays is passed over
    quad.face.firstfacepoint = 3;
    EXPECT_EQ(zo_eng3d_projectlinetoface(&x, &y, &z, &quad.obj, 0, 10, 0, -2, 10, 0, 3), 0);
}

} // namespace
