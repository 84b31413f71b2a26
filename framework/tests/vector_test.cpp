// Value types: lengths and both normalisations, planes, tolerant comparisons, 2D
// rotation by the engine's tables, colours and the direction constants.
#include "framework/tests/framework_fixture.h"

#include <cmath>

#include "engine/kernel/zo_plugin.h"
#include "framework/wg_utils.h"
#include "framework/wg_vector.h"

namespace
{

// The fixture adds nothing, but the base is needed: lengths ask the engine's driver for their
// roots, and vectors made with new take blocks from the engine's allocator.
class Vector : public FrameworkTest
{
};

int g_sqrtcalls;
// A callback takes no C arguments; its value is fetched from the engine by index. It returns a
// true root, so lengths stay right while the calls are counted.
float countsqrt()
{
    g_sqrtcalls++;
    return std::sqrt(zo_plugin_callbackgetfloatparameter(0));
}

TEST_F(Vector, LengthAsksTheDriverForNoRootOfTheZeroVector)
{
    g_sqrtcalls = 0;
    ASSERT_NE(zo_plugin_callbackinsert("zo_driver_sqrtcb", (zo_tfunction)&countsqrt), nullptr);
    EXPECT_EQ(zo_vector3d().Length(), 0.0f);
    EXPECT_EQ(g_sqrtcalls, 0);
    EXPECT_FLOAT_EQ(zo_vector3d(3, 4, 0).Length(), 5.0f);
    EXPECT_EQ(g_sqrtcalls, 1);
}

TEST_F(Vector, NormalisationsLeaveZeroAloneAndReachUnitLength)
{
    zo_vector3d zero;
    zero.Normalize();
    EXPECT_TRUE(zero.x == 0.0f && zero.y == 0.0f && zero.z == 0.0f);
    zero.BetterNormalize();
    EXPECT_TRUE(zero.x == 0.0f && zero.y == 0.0f && zero.z == 0.0f);

    // The length is 5, so the exact results are 0.6 and 0.8. Normalize may miss them by 0.2
    // percent, and it must not be exact: code that needs unit length uses BetterNormalize.
    zo_vector3d fast(3, 0, 4);
    fast.Normalize();
    EXPECT_NEAR(fast.x, 0.6f, 0.6f * 0.002f);
    EXPECT_EQ(fast.y, 0.0f);
    EXPECT_NEAR(fast.z, 0.8f, 0.8f * 0.002f);
    EXPECT_NE(fast.x, 0.6f) << "one Newton step is not exact";

    // short vectors, down to the smallest subnormal, still become unit length
    const float shorts[] = {1e-10f, 1e-25f, 1e-45f};
    // The square of 1e-25 is too small for a float and becomes 0, so a length taken from plain
    // squares would find no length at all here.
    for (float s : shorts) {
        zo_vector3d v(0, 0, s);
        v.BetterNormalize();
        EXPECT_EQ(v.z, 1.0f) << s;
        EXPECT_EQ(v.x, 0.0f);
    }
    // At the other end, the square of 3e30 is above the largest float, so the plain sum of squares
    // would be infinite.
    zo_vector3d big(3e30f, 0, -4e30f);
    big.BetterNormalize();
    EXPECT_FLOAT_EQ(big.x, 0.6f);
    EXPECT_FLOAT_EQ(big.z, -0.8f);
}

TEST_F(Vector, PlaneNormalisesItsNormalAndProjectsAlongADirection)
{
    // The normal becomes (0, -1, 0), and d is minus its dot product with the point: -(-1 * 10) =
    // 10.
    zo_plane p(zo_vector3d(0, -2, 0), zo_vector3d(5, 10, 5));
    EXPECT_NEAR(p.normal.y, -1.0f, 0.002f);
    EXPECT_NEAR(p.d, 10.0f, 0.02f);
    // straight down onto the plane y = 10
    zo_vector3d hit = p.Project(zo_vector3d(1, 3, 2), zo_vector3d(0, 2, 0));
    // The direction need not have unit length: from y = 3, it takes 3.5 steps of (0, 2, 0) to
    // reach y = 10, and x and z stay.
    EXPECT_FLOAT_EQ(hit.x, 1.0f);
    EXPECT_NEAR(hit.y, 10.0f, 0.02f);
    EXPECT_FLOAT_EQ(hit.z, 2.0f);
    // parallel: the point itself
    zo_vector3d same = p.Project(zo_vector3d(1, 3, 2), zo_vector3d(1, 0, 0));
    // The direction is at right angles to the normal, so their dot product is 0 and there is no
    // distance to divide out.
    EXPECT_TRUE(same.x == 1.0f && same.y == 3.0f && same.z == 2.0f);
    // A zero normal stays zero, so d is 0 wherever the point lies.
    zo_plane flat(zo_vector3d(), zo_vector3d(1, 2, 3));
    EXPECT_EQ(flat.d, 0.0f);
}

TEST_F(Vector, TolerantComparisonsAreStrict)
{
    struct Case {
        float a, b, tolerance;
        bool equal;
    };
    // The difference must be below the tolerance. 0.5 against 0.5 fails, and with a tolerance of 0
    // even equal numbers do not match.
    const Case cases[] = {{1.0f, 1.5f, 0.5f, false},
                          {1.0f, 1.5f, 0.5001f, true},
                          {-2.0f, -2.0f, 0.0f, false},
                          {3.0f, 2.9f, 0.2f, true}};
    for (const Case &c : cases) {
        EXPECT_EQ(WEUtils::CompareFloatWithTolerance(c.a, c.b, c.tolerance), c.equal)
            << c.a << " " << c.b << " " << c.tolerance;
        EXPECT_EQ(WEUtils::CompareVectorWithTolerance(zo_vector2d(c.a, 0), zo_vector2d(c.b, 0),
                                                      c.tolerance),
                  c.equal);
    }
    // The x parts are equal but y differs by 1, so one part within the tolerance is not enough.
    EXPECT_FALSE(WEUtils::CompareVectorWithTolerance(zo_vector2d(0, 0), zo_vector2d(0, 1), 0.5f));
}

TEST_F(Vector, RotationTurnsXTowardYAndWrapsAFullTurn)
{
    // A full turn is 8192 units, so 2048 is a quarter. 10240 and -6144 are the same quarter turn
    // with one full turn added or taken away.
    const int angles[] = {2048, 8192 + 2048, 2048 - 8192};
    for (int a : angles) {
        zo_vector2d r = WEUtils::RotateVector2d(zo_vector2d(1, 0), a);
        EXPECT_NEAR(r.x, 0.0f, 1e-6f) << a;
        EXPECT_NEAR(r.y, 1.0f, 1e-6f) << a;
    }
    zo_vector2d half = WEUtils::RotateVector2d(zo_vector2d(2, 1), WGUtils::ANG_PI);
    EXPECT_NEAR(half.x, -2.0f, 1e-5f);
    EXPECT_NEAR(half.y, -1.0f, 1e-5f);
}

TEST_F(Vector, ColoursConstantsAndEngineBlocks)
{
    Color c(10, 20, 30);
    EXPECT_EQ(c.a, 255);
    Color d(1, 2, 3, 4);
    c = d;
    EXPECT_EQ(c.a, 4);
    // y grows downward, so up is -1 and down is +1.
    EXPECT_EQ(WGUtils::vUP.y, -1.0f);
    EXPECT_EQ(WGUtils::vDOWN.y, 1.0f);
    EXPECT_EQ(WGUtils::vZNEG.z, -1.0f);
    // Half a turn is 4096 units. The integer constant cuts 4096 / 3 to 1365, while 4096 / 32 is
    // exactly 128.
    EXPECT_EQ(WGUtils::ANG_PI_3, 1365);
    EXPECT_EQ(WGUtils::fANG_PI_32, 128.0f);
    zo_vector3d sum = WGUtils::vXPOS + WGUtils::vZPOS;
    EXPECT_TRUE(sum.x == 1.0f && sum.y == 0.0f && sum.z == 1.0f);

    // Counted just before the new, so that the difference is this one vector. The sum w below
    // lives on the stack and takes no block.
    int32_t before = zo_lowmem_getnbusedblock();
    zo_vector2d *v = new zo_vector2d(1.5f, 2.5f);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before + 1) << "taken from the engine's allocator";
    zo_vector2d w = *v + zo_vector2d(1, 1);
    EXPECT_EQ(w.x, 2.5f);
    EXPECT_EQ(w.y, 3.5f);
    delete v;
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
}

} // namespace
