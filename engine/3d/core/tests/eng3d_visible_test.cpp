// Visibility and intersection tests: the codes of spheres and boxes at the near
// plane, the far distance and the window edges, the inner and outer screen extents,
// and spheres and boxes against each other.
#include <cmath>

#include "engine/3d/core/tests/eng3d_fixture.h"

namespace
{

// The identity matrix puts camera space on the world axes, so the z of a case is its depth
// directly.
class Eng3dVisibleTest : public Eng3dTest
{
protected:
    zo_teng3dmatrix id;

    void SetUp() override
    {
        Eng3dTest::SetUp();
        // The codes below depend on this far distance of 1000. The field of view then sets how
        // wide the view is at a given depth.
        zo_eng3d_setclipping(0, 639, 0, 479, 1000);
        zo_eng3d_setfov(1200);
        zo_eng3d_matrixsetidentity(&id);
    }
};

TEST_F(Eng3dVisibleTest, SphereCodes)
{
    const struct {
        const char *what;
        float x, y, z, r;
        // Zero means not visible. The visible cases all carry 0x4000, which stands alone when the
        // object is wholly inside. Crossing a depth limit adds 0x2000, and straddling the near
        // plane adds 0x1800 as well. A value of -1 marks the case whose x is worked out in the
        // loop.
        int32_t code;
    } cases[] = {
        {"far side exactly at depth 1", 0, 0, 0.75f, 0.25f, 0x6000},
        {"far side just before depth 1", 0, 0, 0.75f, 0.2499f, 0},
        {"straddling the near plane", 0, 0, 2, 3, 0x7800},
        {"wholly inside", 0, 0, 100, 1, 0x4000},
        {"straddling the far distance", 0, 0, 1000, 2, 0x6000},
        {"beyond the far distance", 0, 0, 1003, 2, 0},
        {"left of the window", -5000, 0, 100, 1, 0},
        {"below the window", 0, 5000, 100, 1, 0},
        {"across the right edge", 0.0f, 0.0f, 100.0f, 1.0f, -1},
    };
    const float k = ptr_teng3d->projection;
    for (const auto &c : cases) {
        float x = c.x;
        int32_t want = c.code;
        // The projection is run backwards: at depth 100 this x lands on column 637, two short of
        // the last. The radius of 1 must project wider than that gap, so a much wider field of
        // view would stop the sphere crossing the edge.
        if (want == -1) {
            // the centre just inside the right edge: crosses it, nothing else
            x = (639.0f - ptr_teng3d->centrex - 2.0f) * 100.0f * k;
            want = 0x4800;
        }
        EXPECT_EQ(zo_eng3d_checkspherevisibility(&id, 0, 0, 0, x, c.y, c.z, c.r), want) << c.what;
    }
    // the camera position and matrix move the sphere into camera space
    zo_teng3dmatrix cam;
    zo_eng3d_angletomatrixxzy(&cam, 0, 0, 0); // looks along world -z
    // Relative to the camera the sphere is at (0, 0, -100), which this matrix turns into depth
    // 100. The next case puts it at +100, behind the camera.
    EXPECT_EQ(zo_eng3d_checkspherevisibility(&cam, 5, 5, 5, 5, 5, -95, 1), 0x4000);
    EXPECT_EQ(zo_eng3d_checkspherevisibility(&cam, 5, 5, 5, 5, 5, 105, 1), 0);
    // A null matrix is accepted and leaves the offset from the camera unrotated.
    EXPECT_EQ(zo_eng3d_checkspherevisibility(nullptr, 0, 0, 0, 0, 0, 100, 1), 0x4000);
}

TEST_F(Eng3dVisibleTest, SphereExtents)
{
    const float k = ptr_teng3d->projection;
    const float cx = ptr_teng3d->centrex, cy = ptr_teng3d->centrey;
    // These variables are both input and output: the call replaces the world sphere with its
    // screen centre, depth and screen radius.
    float x = 10, y = -20, z = 50, r = 5;
    zo_eng3d_getspherevisibilitymin(&id, 0, 0, 0, &x, &y, &z, &r);
    // The inner radius uses the scale at the centre's depth of 50.
    const float s = 1.0f / (50.0f * k);
    EXPECT_FLOAT_EQ(x, cx + 10.0f * s);
    EXPECT_FLOAT_EQ(y, cy - 20.0f * s);
    EXPECT_EQ(z, 50.0f);
    EXPECT_FLOAT_EQ(r, 5.0f * s);
    // The outer extent needs the original sphere again, because the first call has overwritten x,
    // y, z and r.
    float mx = 10, my = -20, mz = 50, mr = 5;
    zo_eng3d_getspherevisibilitymax(&id, 0, 0, 0, &mx, &my, &mz, &mr);
    EXPECT_EQ(mx, x);
    EXPECT_EQ(mz, 50.0f);
    // The outer radius uses the nearest depth, 50 - 5 = 45, where the scale is larger.
    const float s1 = 1.0f / (45.0f * k);
    // Projected at depth 45 the centre lands elsewhere than at depth 50. The outer radius is
    // widened by that distance, since the reported centre stays the one for depth 50.
    const float shift = std::sqrt((10 * s1 - 10 * s) * (10 * s1 - 10 * s) +
                                  (-20 * s1 + 20 * s) * (-20 * s1 + 20 * s));
    EXPECT_FLOAT_EQ(mr, 5.0f * s1 + shift);
    EXPECT_GT(mr, r);
}

TEST_F(Eng3dVisibleTest, BoxExtentsAndCodes)
{
    const float cx = ptr_teng3d->centrex, cy = ptr_teng3d->centrey;
    float b[6];
    // without a matrix the corners are not divided by depth
    zo_eng3d_getboxvisibilitymax(nullptr, 1, 2, 3, 11, 12, 13, 4, 5, 6, &b[0], &b[1], &b[2], &b[3],
                                 &b[4], &b[5]);
    // The box centre is 10 from the camera on each axis, so half sizes 4, 5 and 6 give 6 to 14, 5
    // to 15 and 4 to 16. The output order is x, y, then depth, each as min and max.
    const float outer[6] = {cx + 6, cx + 14, cy + 5, cy + 15, 4, 16};
    for (int32_t i = 0; i < 6; i++)
        EXPECT_EQ(b[i], outer[i]) << i;

    // a corner behind the camera: the projected centre and the nearest depth
    zo_eng3d_getboxvisibilitymin(&id, 0, 0, 0, 3, 4, 5, 1, 1, 5, &b[0], &b[1], &b[2], &b[3], &b[4],
                                 &b[5]);
    // The near corners lie at depth 5 - 5 = 0. The rectangle then shrinks to the centre, projected
    // at its own depth of 5, and both depths report 0.
    const float s = 1.0f / (5.0f * ptr_teng3d->projection);
    EXPECT_FLOAT_EQ(b[0], cx + 3 * s);
    EXPECT_EQ(b[0], b[1]);
    EXPECT_FLOAT_EQ(b[2], cy + 4 * s);
    EXPECT_EQ(b[2], b[3]);
    EXPECT_EQ(b[4], 0.0f);
    EXPECT_EQ(b[5], 0.0f);

    // in front: the inner rectangle lies inside the outer one; a flat axis is the centre
    float o[6];
    zo_eng3d_getboxvisibilitymin(&id, 0, 0, 0, 3, 4, 50, 2, 0, 5, &b[0], &b[1], &b[2], &b[3], &b[4],
                                 &b[5]);
    zo_eng3d_getboxvisibilitymax(&id, 0, 0, 0, 3, 4, 50, 2, 0, 5, &o[0], &o[1], &o[2], &o[3], &o[4],
                                 &o[5]);
    // The half height is 0, so the inner top and bottom both fall on the centre's row at depth 50.
    const float sc = 1.0f / (50.0f * ptr_teng3d->projection);
    EXPECT_FLOAT_EQ(b[2], cy + 4 * sc);
    EXPECT_FLOAT_EQ(b[3], cy + 4 * sc);
    // The box spans depths 45 to 55, and its near and far faces project to different columns. The
    // inner rectangle keeps the part common to both, the outer one covers both.
    EXPECT_GT(b[0], o[0]);
    EXPECT_LT(b[1], o[1]);
    EXPECT_LT(b[0], b[1]);
    EXPECT_EQ(b[4], 45.0f);
    EXPECT_EQ(b[5], 55.0f);
    EXPECT_EQ(o[4], 45.0f);

    const struct {
        const char *what;
        float z, hz;
        int32_t code;
    } boxes[] = {
        {"inside", 100, 1, 0x4000},
        {"behind", -10, 2, 0},
        {"across the near plane", 2, 3, 0x7800},
        {"beyond the far distance", 1010, 5, 0},
        {"across the far distance", 1000, 5, 0x6000},
    };
    for (const auto &c : boxes)
        EXPECT_EQ(zo_eng3d_checkboxvisibility(&id, 0, 0, 0, 0, 0, c.z, 1, 1, c.hz), c.code)
            << c.what;
    // A box far off to one side yields 0 even though its depth is in range.
    EXPECT_EQ(zo_eng3d_checkboxvisibility(&id, 0, 0, 0, 1e5f, 0, 100, 1, 1, 1), 0);
}

// This uses no fixture because these functions work from their arguments alone, without an
// installed engine.
TEST(Eng3dIntersection, BoxesAndSpheres)
{
    const struct {
        const char *what;
        // Each box is a centre followed by three half sizes.
        float a[6], b[6];
        // 0 is apart, 1 touching or overlapping, 2 means B holds A and 3 means A holds B. With no
        // thickness in either box, z is ignored: 50 apart still gives 3, yet half depths of 1 give
        // 0. Contact counts, as 1 + 1 reaches the distance 2, and equal boxes give 1.
        int32_t result;
    } boxes[] = {
        {"flat: A holds B", {0, 0, 0, 10, 10, 0}, {1, 1, 50, 2, 2, 0}, 3},
        {"flat: B holds A", {1, 1, 50, 2, 2, 0}, {0, 0, 0, 10, 10, 0}, 2},
        {"deep: z apart", {0, 0, 0, 10, 10, 1}, {1, 1, 50, 2, 2, 1}, 0},
        {"touching", {0, 0, 0, 1, 1, 1}, {2, 0, 0, 1, 1, 1}, 1},
        {"apart in y", {0, 0, 0, 1, 1, 1}, {0, 3, 0, 1, 1, 1}, 0},
        {"equal", {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, 1},
    };
    for (const auto &c : boxes)
        EXPECT_EQ(zo_eng3d_checkboxtoboxintersection(c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5],
                                                     c.b[0], c.b[1], c.b[2], c.b[3], c.b[4],
                                                     c.b[5]),
                  c.result)
            << c.what;

    const struct {
        const char *what;
        float s[4], b[6];
        // 0 is apart, 1 the box inside the sphere, 2 the sphere inside the box and 3 the remaining
        // case. In the third row the box starts at 8.55 - 1.35 = 7.2 on x and y, so its nearest
        // edge is about 10.18 from the centre, beyond the radius of 10. Code 3 thus does not
        // promise contact.
        int32_t result;
    } spheres[] = {
        {"box inside the sphere", {0, 0, 0, 10}, {1, 1, 1, 1, 1, 1}, 1},
        {"sphere inside the box", {0, 0, 0, 1}, {0, 0, 0, 10, 10, 10}, 2},
        {"box in the bounding cube, beyond the sphere",
         {0, 0, 0, 10},
         {8.55f, 8.55f, 0, 1.35f, 1.35f, 9.9f},
         3},
        {"far apart", {0, 0, 0, 1}, {10, 0, 0, 1, 1, 1}, 0},
    };
    for (const auto &c : spheres)
        EXPECT_EQ(zo_eng3d_checkspheretoboxintersection(c.s[0], c.s[1], c.s[2], c.s[3], c.b[0],
                                                        c.b[1], c.b[2], c.b[3], c.b[4], c.b[5]),
                  c.result)
            << c.what;
}

} // namespace
