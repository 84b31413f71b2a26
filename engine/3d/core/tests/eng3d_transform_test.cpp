// Point-array transforms: each form against its definition, the blend ends, the
// projection's near clamp, and the driver operations reaching the core through the
// low driver unless a hook takes the job.
#include <cmath>
#include <random>
#include <vector>

#include "engine/3d/core/tests/eng3d_fixture.h"
#include "engine/classes/zo_eng3d.h"
#include "engine/kernel/zo_driver.h"

namespace
{

// The jobs built here carry raw pointers into the fixture's vectors and matrix. A job is therefore
// good only while the fixture lives and until the next call of job(), which refills the arrays and
// may move them.
class Eng3dTransformTest : public Eng3dTest
{
protected:
    // These are arrays 1, 2 and 3 of a job, packed as x, y, z. The rotating forms read p and write
    // q, and the 2d forms also write screen points to r. The morph instead writes p from q and r.
    std::vector<float> p, q, r;
    zo_teng3dmatrix m;

    void SetUp() override
    {
        Eng3dTest::SetUp();
        // The window and the field of view together fix the engine's projection factor, which the
        // 2d forms divide by, so both are set before a test reads it.
        zo_eng3d_setclipping(0, 639, 0, 479, 20000);
        zo_eng3d_setfov(1100);
    }

    // n random points in every array, a random rotation and scale
    zo_tdrivertransform job(int32_t n, uint32_t seed)
    {
        // The same n and seed rebuild identical arrays. Tests call job() again with the same pair
        // to put back inputs that a transform has overwritten.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> u(-50.0f, 50.0f);
        p.resize(3 * n), q.resize(3 * n), r.resize(3 * n);
        for (auto *v : {&p, &q, &r})
            for (float &f : *v)
                f = u(rng);
        zo_eng3d_angletomatrixzxy(&m, 300, 1200, -700);
        // Scaling one cell makes the matrix more than a pure rotation, so a form that assumed unit
        // length would fail the comparisons.
        m.cell[4] *= 1.5f;
        zo_tdrivertransform j = {};
        j.array1 = p.data(), j.array2 = q.data(), j.array3 = r.data();
        j.matrix = &m;
        j.count = n;
        // Coordinates run to 50 on each axis, so a rotated point can lie more than 60 units back.
        // Its depth then falls below 1 and exercises the clamp.
        j.translationx = 3.0f, j.translationy = -4.0f, j.translationz = 60.0f;
        j.centrex = 320.0f, j.centrey = 240.0f;
        j.neardepth = 1.0f;
        // The 2d forms take their factor from the engine, so this value must not show in their
        // results. The morph reads this field as its weight.
        j.projection = 0.25f;
        j.blend = 0.375f;
        return j;
    }
};

TEST_F(Eng3dTransformTest, PartCaseAndNearClamp)
{
    // Written straight into the engine state after SetUp, this replaces the factor that setfov
    // computed and gives round numbers: depth 5 x 0.01 = 0.05, so coordinates are multiplied by
    // 20.
    ptr_teng3d->projection = 0.01f;
    // The second point has depth -4.75 + 5 = 0.25, in front of the camera but nearer than the
    // clamp at 1.
    float p0[6] = {1, 2, 0, 0, 0, -4.75f}, q0[6], r0[6];
    zo_teng3dmatrix id;
    zo_eng3d_matrixsetidentity(&id);
    zo_tdrivertransform j = {};
    j.array1 = p0, j.array2 = q0, j.array3 = r0, j.matrix = &id, j.count = 2;
    j.translationz = 5.0f, j.centrex = 320.0f, j.centrey = 240.0f;
    j.projection = 99.0f; // the engine's factor is used, not the job's
    zo_eng3d_rotatepts2d(&j);
    // The first point (1, 2, 0) moves to depth 5 and lands at 320 + 1 / 0.05 = 340 and 240 + 2 /
    // 0.05 = 280.
    const float wantq[3] = {1, 2, 5}, wantr[3] = {320 + 20, 240 + 40, 5};
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(q0[i], wantq[i]);
        EXPECT_FLOAT_EQ(r0[i], wantr[i]);
    }
    EXPECT_EQ(q0[5], 0.25f);
    EXPECT_EQ(r0[5], 0.25f) << "depth stored unclamped";
    EXPECT_EQ(r0[3], 320.0f) << "divided by 1.0 x k";
}

TEST_F(Eng3dTransformTest, FormsFollowTheirDefinitions)
{
    const int32_t n = 1000;
    const float k = ptr_teng3d->projection;
    zo_tdrivertransform j = job(n, 1);
    // The expected values are computed from these copies, because the call below overwrites q and
    // r.
    const std::vector<float> p0 = p, q0 = q, r0 = r;

    zo_eng3d_rotatepts2d(&j);
    for (int32_t i = 0; i < n; i++) {
        float cx, cy, cz;
        zo_eng3d_transform3d(&m, &cx, &cy, &cz, p0[3 * i], p0[3 * i + 1], p0[3 * i + 2]);
        cx += 3.0f, cy += -4.0f, cz += 60.0f;
        // The tolerance is relative for large values and stays near 1e-5 around zero, where a
        // purely relative one would vanish.
        EXPECT_NEAR(q[3 * i], cx, 1e-5f * (1 + std::fabs(cx)));
        EXPECT_NEAR(q[3 * i + 2], cz, 1e-5f * (1 + std::fabs(cz)));
        // The clamp affects the divisor alone. The depth written to both arrays is the unclamped
        // one, which the last comparison in the loop checks exactly.
        const float ww = (cz >= 1.0f ? cz : 1.0f) * k;
        EXPECT_NEAR(r[3 * i], cx / ww + 320.0f, 1e-5f * (1 + std::fabs(cx / ww + 320.0f)));
        EXPECT_NEAR(r[3 * i + 1], cy / ww + 240.0f, 1e-5f * (1 + std::fabs(cy / ww + 240.0f)));
        EXPECT_EQ(r[3 * i + 2], q[3 * i + 2]);
    }

    // blends: 0 keeps array 2, 1 is the plain form
    const std::vector<float> plainq = q, plainr = r;
    struct Blend {
        const char *name;
        void (*blend)(zo_tdrivertransform *);
        void (*plain)(zo_tdrivertransform *);
        // True for the forms that also write array 3, so that the others are not compared there.
        bool projects;
    };
    const Blend blends[] = {
        {"2d", zo_eng3d_rotateblendpts2d, zo_eng3d_rotatepts2d, true},
        {"2dfix", zo_eng3d_rotateblendpts2dfix, zo_eng3d_rotatepts2dfix, true},
        {"3d", zo_eng3d_rotateblendpts3d, zo_eng3d_rotatepts3d, false},
        {"3dfix", zo_eng3d_rotateblendpts3dfix, zo_eng3d_rotatepts3dfix, false},
        {"norm", zo_eng3d_rotateblendnorm3d, zo_eng3d_rotatenorm3d, false},
    };
    for (const Blend &b : blends) {
        j = job(n, 2);
        const std::vector<float> before = q;
        j.blend = 0.0f;
        b.blend(&j);
        EXPECT_EQ(q, before) << b.name << " blend 0";
        // No fresh job is needed: blend 0 has just been shown to leave array 2 as it was, so this
        // call starts from the same previous values.
        j.blend = 1.0f;
        b.blend(&j);
        const std::vector<float> blendq = q, blendr = r;
        j = job(n, 2);
        b.plain(&j);
        // previous + 1 x (new - previous): the new value up to its rounding
        for (int32_t i = 0; i < 3 * n; i++) {
            EXPECT_NEAR(blendq[i], q[i], 1e-5f * (1.0f + std::fabs(q[i]))) << b.name << i;
            if (b.projects) {
                // Screen values get a wider tolerance than array 2, since dividing by a small
                // depth magnifies its rounding error.
                EXPECT_NEAR(blendr[i], r[i], 1e-4f * (1.0f + std::fabs(r[i]))) << b.name << i;
            }
        }
        // a blend between: previous + f x (new - previous)
        const std::vector<float> fresh = q;
        // Rebuilding the job restores array 2 and also resets the blend to 0.375.
        j = job(n, 2);
        const std::vector<float> previous = q;
        b.blend(&j);
        // The step of 97 is not a multiple of 3, so the sample passes through x, y and z in turn:
        // 0 is an x, 97 a y, 194 a z.
        for (int32_t i = 0; i < 3 * n; i += 97)
            EXPECT_EQ(q[i], previous[i] + 0.375f * (fresh[i] - previous[i])) << b.name << i;
    }

    // fix forms add the translation only; norm forms ignore it and project nothing
    j = job(5, 3);
    const std::vector<float> r3 = r;
    zo_eng3d_rotatepts3dfix(&j);
    // Index 3 is the x of the second point and index 14 the z of the fifth and last, so both the
    // first steps and the end of the array are sampled.
    EXPECT_EQ(q[3], p[3] + 3.0f);
    EXPECT_EQ(q[14], p[14] + 60.0f);
    EXPECT_EQ(r, r3);
    // The job still holds its translation, so a norm form that added it would miss the plain
    // matrix product below.
    zo_eng3d_rotatenorm3d(&j);
    float nx, ny, nz;
    zo_eng3d_transform3d(&m, &nx, &ny, &nz, p[6], p[7], p[8]);
    EXPECT_FLOAT_EQ(q[6], nx);
    EXPECT_FLOAT_EQ(q[8], nz);
    EXPECT_EQ(r, r3);
}

TEST_F(Eng3dTransformTest, MorphAndEmptyJobs)
{
    const int32_t n = 13; // one step of eight and a remainder
    for (float f : {0.0f, 1.0f, 0.5f}) {
        zo_tdrivertransform j = job(n, 4);
        // The morph weight travels in the projection field: 0 gives array 2, 1 gives array 3
        // within rounding, and 0.5 the midpoint.
        j.projection = f;
        zo_eng3d_morph3d(&j);
        for (int32_t i = 0; i < 3 * n; i++)
            EXPECT_EQ(p[i], q[i] + f * (r[i] - q[i])) << f << " " << i;
    }
    void (*all[])(zo_tdrivertransform *) = {zo_eng3d_rotatepts2d,      zo_eng3d_rotateblendpts2d,
                                            zo_eng3d_rotatepts2dfix,   zo_eng3d_rotateblendpts2dfix,
                                            zo_eng3d_rotatepts3d,      zo_eng3d_rotatepts3dfix,
                                            zo_eng3d_rotateblendpts3d, zo_eng3d_rotateblendpts3dfix,
                                            zo_eng3d_rotatenorm3d,     zo_eng3d_rotateblendnorm3d,
                                            zo_eng3d_morph3d};
    for (auto fn : all)
        for (int32_t count : {0, -5}) {
            // The arrays hold four real points although the count says none, so a stray write
            // would show up in the comparisons.
            zo_tdrivertransform j = job(4, 5);
            const std::vector<float> p0 = p, q0 = q, r0 = r;
            j.count = count;
            fn(&j);
            EXPECT_EQ(p, p0);
            EXPECT_EQ(q, q0);
            EXPECT_EQ(r, r0);
        }
}

// The driver's eleven operations, the core's operations and the class methods.
struct Route {
    // Serves as the failure label and as the operation name that the recorder is expected to log.
    const char *name;
    int32_t (*driver)(zo_tdrivertransform *);
    void (*core)(zo_tdrivertransform *);
    void (*method)(zo_tdrivertransform *);
};
// One name yields the label, the driver and core functions by token pasting, and the class method.
// The methods must be static to fit a plain function pointer.
#define ROUTE(name)                                                                                \
    {                                                                                              \
#name, zo_driver_##name, zo_eng3d_##name, zo_eng3d::name                                   \
    }
const Route routes[] = {
    ROUTE(rotatepts2d),      ROUTE(rotateblendpts2d),
    ROUTE(rotatepts2dfix),   ROUTE(rotateblendpts2dfix),
    ROUTE(rotatepts3d),      ROUTE(rotatepts3dfix),
    ROUTE(rotateblendpts3d), ROUTE(rotateblendpts3dfix),
    ROUTE(rotatenorm3d),     ROUTE(rotateblendnorm3d),
    ROUTE(morph3d),
};
#undef ROUTE

TEST_F(Eng3dTransformTest, DriverOperationsReachTheCoreWithoutAHook)
{
    for (const Route &route : routes) {
        // The addresses must match, so a separate wrapper with the same results would fail here.
        EXPECT_EQ((void *)route.method, (void *)route.core) << route.name;
        zo_tdrivertransform j = job(20, 6);
        const std::vector<float> p0 = p, q0 = q;
        route.core(&j);
        const std::vector<float> p1 = p, q1 = q, r1 = r;
        // Without this a core that did nothing would pass the comparison below. The morph changes
        // p, the other operations q.
        EXPECT_TRUE(p1 != p0 || q1 != q0) << route.name << " transforms something";
        j = job(20, 6);
        EXPECT_EQ(route.driver(&j), 0) << route.name;
        EXPECT_EQ(p, p1) << route.name;
        EXPECT_EQ(q, q1) << route.name;
        EXPECT_EQ(r, r1) << route.name;
    }
}

TEST_F(Eng3dTransformTest, AHookTakesTheJobInstead)
{
    zotest::Render3DOptions options;
    options.transforms = true;
    zotest::Render3DRecorder recorder(options);
    for (const Route &route : routes) {
        // The recorder serves the whole loop, so the log is emptied to leave one entry per route.
        recorder.clear();
        zo_tdrivertransform j = job(20, 7);
        const std::vector<float> p0 = p, q0 = q, r0 = r;
        route.driver(&j);
        // This asserts rather than expects because the next line indexes the first log entry.
        ASSERT_EQ(recorder.ops(), std::vector<std::string>{route.name});
        // The hook must receive the caller's own job, not a copy of it.
        EXPECT_EQ(recorder.log()[0].pointers, std::vector<void *>{&j});
        EXPECT_EQ(p, p0) << route.name << ": the core did not run";
        EXPECT_EQ(q, q0) << route.name;
        EXPECT_EQ(r, r0) << route.name;
    }
}

} // namespace
