// WGUtils geometry: angles from directions, rotations, box tests, the pointer ray and
// the world-to-screen projection, the ground probe without a game.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/base/zo_base.h"
#include "engine/base/zo_eventbox.h"
#include "engine/classes/zo_base.h"
#include "framework/tests/draw_fixture.h"
#include "framework/tests/framework_fixture.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"

namespace
{

// Checks the geometry helpers with tables of inputs and expected results, from plain angle
// arithmetic up to a round trip through the pointer ray and the projection. Angles count 8192
// units to a full turn, so 2048 is a quarter turn, and y grows downward. The pure helpers run
// without a fixture, the projection and ground tests inside one. The ray and ground helpers take
// no game as an argument but find the current one themselves, so their tests create and delete a
// WGMiniGame around the calls.
void expectNear(const zo_vector3d &got, const zo_vector3d &want, float tolerance,
                const std::string &what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

} // namespace

// The result is the target minus the start, wrapped by whole turns of 8192. From 100 to 8000 the
// difference 7900 becomes 7900 - 8192 = -292. Exactly half a turn stays +4096 in both directions,
// while 4097 wraps to -4095. From INT_MIN to INT_MAX the true difference, 2^32 - 1, does not fit
// an int; one less than a multiple of 8192, it must come out as -1.
TEST(GeometryAngles, SmallestAngleLiesInMinus4095To4096)
{
    const struct {
        int from, to, want;
    } cases[] = {
        {100, 8000, -292}, {0, 4096, 4096},        {4096, 0, 4096},        {0, 4097, -4095},
        {8000, 100, 292},  {0, 16389, 5},          {0, -8192 * 3 - 1, -1}, {5, 5, 0},
        {-8192, 8192, 0},  {INT_MIN, INT_MAX, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WGUtils::SmallestAngleBetween2Angles(c.from, c.to), c.want)
            << c.from << " -> " << c.to;
}

// The rows agree with one rule: the yaw is the arc cosine of -b in angle units, or 8192 minus that
// when a is negative, and the pitch is the yaw minus 4096. For (-1, 0) the arc cosine is a quarter
// turn, 2048, so the yaw is 8192 - 2048 = 6144 and the pitch 6144 - 4096 = 2048.
TEST(GeometryAngles, YawAndPitchFromDirections)
{
    const float nan = std::nanf("");
    const struct {
        float a, b;
        int yaw, pitch;
    } cases[] = {
        {0.0f, -1.0f, 0, -4096},   // -z
        {1.0f, 0.0f, 2048, -2048}, // +x
        {0.0f, 1.0f, 4096, 0},     // +z
        {-1.0f, 0.0f, 6144, 2048}, // -x
        {nan, 0.0f, 6144, 2048},   // not a number counts as negative
        {-0.0f, -1.0f, 0, -4096},  // negative zero is not below zero
        {1.0f, 5.0f, 4096, 0},     // the cosine is clamped to 1
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WGUtils::ComputeYawAngle(c.a, c.b), c.yaw) << c.a << ", " << c.b;
        EXPECT_EQ(WGUtils::ComputePitchAngle(c.a, c.b), c.pitch) << c.a << ", " << c.b;
    }
}

// A quarter turn carries one axis exactly onto another, so a wrong sign or a swapped axis shows as
// a whole unit of error, far beyond the tolerance.
TEST(GeometryRotations, SingleAxisQuarterTurns)
{
    const float t = 1e-6f;
    expectNear(WGUtils::VectorRotateX({0, 1, 0}, 2048.0f), {0, 0, 1}, t, "x turns +y to +z");
    expectNear(WGUtils::VectorRotateY({1, 0, 0}, 2048.0f), {0, 0, -1}, t, "y turns +x to -z");
    expectNear(WGUtils::VectorRotateZ({1, 0, 0}, 2048.0f), {0, 1, 0}, t, "z turns +x to +y");
    expectNear(WGUtils::VectorRotateY({0, 0, 1}, 1024.0f), {0.70710677f, 0, 0.70710677f}, t,
               "eighth turn");
    // the angle's fraction counts: half a unit is not rounded away
    EXPECT_NE(WGUtils::VectorRotateZ({1, 0, 0}, 0.5f).y, 0.0f);
}

TEST(GeometryRotations, TheWholeProductIsFormed)
{
    // an infinite x multiplied by the zero entries of the y and z rows gives NaN there
    const float inf = INFINITY;
    // At angle 0 the matrix is the identity. The x row gives inf * 1 plus zeros, which stays
    // infinite, but the y and z rows contain inf * 0, which is NaN. A shortcut that left out the
    // zero terms would return 1 there and fail.
    const zo_vector3d x = WGUtils::VectorRotateX({inf, 1, 1}, 0.0f);
    EXPECT_TRUE(std::isinf(x.x));
    EXPECT_TRUE(std::isnan(x.y));
    EXPECT_TRUE(std::isnan(x.z));
    const zo_vector3d z = WGUtils::VectorRotateZ({1, 1, inf}, 0.0f);
    EXPECT_TRUE(std::isnan(z.x));
    EXPECT_TRUE(std::isnan(z.y));
    EXPECT_TRUE(std::isinf(z.z));
}

// The expected vectors equal the single-axis turns above applied one after another: 0 is x, y, z;
// 1 is x, z, y; 2 is y, z, x; 3 is y, x, z; 4 is z, y, x; 5 is z, x, y. For order 0, +z goes to -y
// by the x turn, stays there through the y turn, and reaches +x by the z turn.
TEST(GeometryRotations, MatrixRotationOrders)
{
    // quarter turns about every axis; each order gives its own result
    const struct {
        int order;
        zo_vector3d fromX, fromZ;
    } cases[] = {
        {0, {0, 0, -1}, {1, 0, 0}}, {1, {0, 1, 0}, {0, 0, -1}}, {2, {0, 1, 0}, {0, 0, 1}},
        {3, {-1, 0, 0}, {0, 1, 0}}, {4, {0, 0, 1}, {1, 0, 0}},  {5, {1, 0, 0}, {0, -1, 0}},
    };
    for (const auto &c : cases) {
        const auto order = static_cast<WGUtils::EulerType>(c.order);
        expectNear(WGUtils::MatrixRotation({1, 0, 0}, 2048, 2048, 2048, order), c.fromX, 1e-6f,
                   "order " + std::to_string(c.order) + " of +x");
        expectNear(WGUtils::MatrixRotation({0, 0, 1}, 2048, 2048, 2048, order), c.fromZ, 1e-6f,
                   "order " + std::to_string(c.order) + " of +z");
    }
    // An order outside 0 to 5 must return the vector unturned, hence the exact comparisons despite
    // nonzero angles.
    for (int order : {6, -1, 100}) {
        const zo_vector3d v =
            WGUtils::MatrixRotation({1.5f, -2, 3}, 100, 200, 300, (WGUtils::EulerType)order);
        EXPECT_EQ(v.x, 1.5f);
        EXPECT_EQ(v.y, -2.0f);
        EXPECT_EQ(v.z, 3.0f);
    }
}

// Each result mixes components of both inputs: the minimum takes x from a and y from b, so picking
// one whole vector would fail. The equal z covers the tie.
TEST(GeometryBoxes, MinimumAndMaximumPerComponent)
{
    const zo_vector3d a(1, -5, 3), b(2, -6, 3);
    const zo_vector3d mn = WGUtils::VectorMin(a, b), mx = WGUtils::VectorMax(a, b);
    EXPECT_EQ(mn.x, 1.0f);
    EXPECT_EQ(mn.y, -6.0f);
    EXPECT_EQ(mn.z, 3.0f);
    EXPECT_EQ(mx.x, 2.0f);
    EXPECT_EQ(mx.y, -5.0f);
    EXPECT_EQ(mx.z, 3.0f);
}

// The line is infinite in both directions, so a box behind the origin still counts, and the two
// corners may come in either order. In the diagonal miss, x lies within the box for t from 5 to 6
// but y only for t from -10 to -9; the ranges do not overlap, so there is no hit.
TEST(GeometryBoxes, LineAgainstBox)
{
    const zo_vector3d lo(-1, -1, -1), hi(1, 1, 1);
    const struct {
        const char *what;
        zo_vector3d origin, direction, c1, c2;
        bool hit;
    } cases[] = {
        {"straight through", {-5, 0, 0}, {1, 0, 0}, lo, hi, true},
        {"box behind the origin", {5, 0, 0}, {1, 0, 0}, lo, hi, true},
        {"corners swapped", {-5, 0, 0}, {1, 0, 0}, hi, lo, true},
        {"passes beside", {-5, 3, 0}, {1, 0, 0}, lo, hi, false},
        {"diagonal miss", {-5, 0, 0}, {1, 1, 0}, {0, -10, -1}, {1, -9, 1}, false},
        {"diagonal hit", {-5, -5, 0}, {1, 1, 0}, lo, hi, true},
        {"parallel outside the slab", {0, 2, 0}, {0, 0, 1}, lo, hi, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WGUtils::IntersectBox(c.origin, c.direction, c.c1, c.c2), c.hit) << c.what;
}

// Unlike the line test, only the stretch between the two ends counts, and touching a face is a
// hit. In the row clipped by another axis, x enters the box at t = 5/9 but y has already left it
// at t = 4/9. In the corner cut, x enters at t = 0.5 and y leaves at 0.6, so a short piece lies
// inside.
TEST(GeometryBoxes, SegmentAgainstBoxMaximumFirst)
{
    const zo_vector3d mx(10, 10, 10), mn(0, 0, 0);
    const struct {
        const char *what;
        zo_vector3d p0, p1;
        bool hit;
    } cases[] = {
        {"both ends inside", {2, 2, 2}, {8, 8, 8}, true},
        {"ends on the minimum face", {-5, 5, 5}, {0, 5, 5}, true},
        {"ends on the maximum face going down", {15, 5, 5}, {10, 5, 5}, true},
        {"stops short", {-5, 5, 5}, {-0.5f, 5, 5}, false},
        {"through and out", {-5, 5, 5}, {15, 5, 5}, true},
        {"through backwards", {15, 5, 5}, {-5, 5, 5}, true},
        {"along y, x and z inside", {5, -5, 5}, {5, 15, 5}, true},
        {"along y, x outside", {11, -5, 5}, {11, 15, 5}, false},
        {"a point inside", {5, 5, 5}, {5, 5, 5}, true},
        {"clipped away by another axis", {-5, 4, 5}, {4, -5, 5}, false},
        {"corner cut", {-5, 4, 5}, {5, 14, 5}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WGUtils::IntersectBoxWithSegment(c.p0, c.p1, mx, mn), c.hit) << c.what;
    // the maximum comes first: swapped corners make an empty box
    EXPECT_FALSE(WGUtils::IntersectBoxWithSegment({2, 2, 2}, {8, 8, 8}, mn, mx));
}

using GeometryProjection = DrawTest;

TEST_F(GeometryProjection, ScreenPositionsOfWorldPoints)
{
    // This camera is passed to the projection directly and never handed to a game, so the test
    // deletes it itself.
    WGCamera *camera = new WGCamera;
    camera->mPosition = {10, 20, 30};
    // angles 0 look along -z
    const zo_vector2d centre =
        WGUtils::Convert3DPositionToScreenPosition(camera, {10, 20, 30 - 500.0f});
    EXPECT_NEAR(centre.x, 128.0f, 0.01f);
    EXPECT_NEAR(centre.y, 128.0f, 0.01f);
    // seen along -z, +x lies on the screen's left
    const zo_vector2d side = WGUtils::Convert3DPositionToScreenPosition(camera, {110, 20, -470});
    EXPECT_LT(side.x, 128.0f);
    const zo_vector2d below = WGUtils::Convert3DPositionToScreenPosition(camera, {10, 120, -470});
    EXPECT_GT(below.y, 128.0f);
    // a point behind is not rejected: the depth is clamped to 1
    const zo_vector2d behind = WGUtils::Convert3DPositionToScreenPosition(camera, {11, 20, 40});
    EXPECT_TRUE(std::isfinite(behind.x));
    EXPECT_EQ(WGUtils::Convert3DPositionToScreenPosition(nullptr, {0, 0, 0}).x, 0.0f);
    delete camera;
}

TEST_F(GeometryProjection, PointerRayFollowsTheCamera)
{
    // without a game the ray is the unturned one
    expectNear(WGUtils::CursorToWorldRayDirection({128, 128}), {0, 0, -1}, 0.002f, "centre");
    const zo_vector3d right = WGUtils::CursorToWorldRayDirection({200, 128});
    EXPECT_LT(right.x, 0.0f) << "x is negated by the field of view's sign";
    EXPECT_NEAR(right.x * right.x + right.y * right.y + right.z * right.z, 1.0f, 0.005f);

    // The ray call has no camera parameter; constructing the game is what makes its camera take
    // effect, and deleting it must clear g_pMiniGame again.
    WGMiniGame *game = new WGMiniGame;
    game->mCamera = new WGCamera;
    game->mCamera->mAngles[1] = 2048;
    // turned by the negated yaw: -z becomes +x
    expectNear(WGUtils::CursorToWorldRayDirection({128, 128}), {1, 0, 0}, 0.003f, "yawed");
    // The yaw goes back to 0 so that the next check sees the pitch alone.
    game->mCamera->mAngles[1] = 0;
    game->mCamera->mAngles[0] = 2048;
    expectNear(WGUtils::CursorToWorldRayDirection({128, 128}), {0, -1, 0}, 0.003f, "pitched");
    delete game;
    EXPECT_EQ(g_pMiniGame, nullptr);
}

// The ray spreads the field of view linearly over the screen while the projection goes
// through the tangent, so a point on the ray shows near the pointer, a little toward
// the centre; a wrong sign or turn order would throw it far off.
TEST_F(GeometryProjection, APointOnThePointerRayShowsNearThePointer)
{
    WGMiniGame *game = new WGMiniGame;
    game->mCamera = new WGCamera;
    const struct {
        zo_vector2d screen;
        int ax, ay, az;
    } cases[] = {
        {{200, 90}, 0, 0, 0},       {{40, 210}, 0, 0, 0},        {{170, 60}, 0, 1000, 0},
        {{100, 150}, 300, -700, 0}, {{128, 128}, -500, 3000, 0},
    };
    for (const auto &c : cases) {
        WGCamera *camera = game->mCamera;
        camera->mPosition = {5, -40, 12};
        camera->mAngles[0] = c.ax;
        camera->mAngles[1] = c.ay;
        camera->mAngles[2] = c.az;
        const zo_vector3d d = WGUtils::CursorToWorldRayDirection(c.screen);
        // A point 300 units along the ray from the camera position set above, projected back
        // through the same camera.
        const zo_vector3d p(5 + 300 * d.x, -40 + 300 * d.y, 12 + 300 * d.z);
        const zo_vector2d back = WGUtils::Convert3DPositionToScreenPosition(camera, p);
        EXPECT_NEAR(back.x, c.screen.x, 15.0f) << c.screen.x << ", " << c.screen.y;
        EXPECT_NEAR(back.y, c.screen.y, 15.0f) << c.screen.x << ", " << c.screen.y;
        // Horizontally the point may not land farther from the centre than the pointer, give or
        // take half a unit. For a pointer at x = 200, which is 72 from the centre, the limit is
        // 72.5.
        EXPECT_LE(std::fabs(back.x - 128.0f), std::fabs(c.screen.x - 128.0f) + 0.5f);
    }
    delete game;
}

// Both ways of having nothing to probe, no game at all and a game without a base, must return
// false and keep the caller's vector, so 7, 8, 9 serve as marker values.
TEST_F(FrameworkTest, FindGroundWithoutAGameLeavesTheOutput)
{
    zo_vector3d out(7, 8, 9);
    EXPECT_FALSE(WGUtils::FindGround({0, 0, 0}, {0, 100, 0}, out));
    WGMiniGame *game = new WGMiniGame; // no base
    EXPECT_FALSE(WGUtils::FindGround({0, 0, 0}, {0, 100, 0}, out));
    delete game;
    EXPECT_EQ(out.x, 7.0f);
    EXPECT_EQ(out.y, 8.0f);
    EXPECT_EQ(out.z, 9.0f);
}

TEST_F(FrameworkTest, FindGroundStopsOnTheGameCollisions)
{
    WGMiniGame *game = new WGMiniGame;
    game->mBase = zo_base::newbase();
    ASSERT_NE(game->mBase, nullptr);
    // a solid box whose top is at y = 190, met by the probe's collision mask 2
    zo_teventbox *floor = zo_eventbox_new();
    zo_eventbox_settype(floor, ZO_EVENTBOX_BOX);
    zo_eventbox_setpos(floor, 0, 200, 0);
    zo_eventbox_setsize(floor, 500, 10, 500);
    zo_eventbox_setcollisionid(floor, 2);
    zo_eventbox_enable(floor);
    zo_base_inserteventbox(game->mBase->getbaseclass(), floor);
    zo_vector3d out(7, 8, 9);
    EXPECT_FALSE(WGUtils::FindGround({0, 0, 0}, {0, 150, 0}, out)) << "short of the floor";
    EXPECT_EQ(out.y, 8.0f);
    ASSERT_TRUE(WGUtils::FindGround({0, 0, 0}, {0, 1000, 0}, out));
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_NEAR(out.y, 190.0f, 1.5f) << "stopped on the top face";
    // Masks 1 and 2 share no bit, so the same box no longer stops the probe.
    zo_eventbox_setcollisionid(floor, 1); // another mask: not ground for the probe
    EXPECT_FALSE(WGUtils::FindGround({0, 0, 0}, {0, 1000, 0}, out));
    // Only the game is deleted; the base and the box are not released separately, and the
    // fixture's teardown then compares the count of used memory blocks.
    delete game;
}
