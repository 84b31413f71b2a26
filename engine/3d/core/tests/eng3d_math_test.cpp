// Angles and scalar math: the tables against their building rules, the lookups at
// their thresholds, the clamped inverse functions and the conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/3d/core/zo_eng3d.h"

namespace
{

const double kPi = 3.14159265358979323846;

TEST(Eng3dMath, TablesFollowTheirRoundingRules)
{
    // sine and cosine are rounded to six decimals before becoming floats
    for (int32_t i = 0; i < 8192; i += 37) {
        const double a = 2.0 * kPi * i / 8192.0;
        EXPECT_EQ(zo_eng3d_fsin[i], (float)(std::round(std::sin(a) * 1e6) / 1e6)) << i;
        EXPECT_EQ(zo_eng3d_fcos[i], (float)(std::round(std::cos(a) * 1e6) / 1e6)) << i;
    }
    EXPECT_EQ(zo_eng3d_fsin[1], 0.000767f); // sin = 0.00076699..., six decimals
    EXPECT_LT(zo_eng3d_ftan[0], -1.6e16f);
    EXPECT_EQ(zo_eng3d_ftan[2048], 0.0f);
    // the last entry, angle 2047, is tan of just under a quarter turn
    EXPECT_EQ(zo_eng3d_ftan[4095], (float)std::tan(2.0 * kPi * 2047 / 8192.0));
    EXPECT_GT(zo_eng3d_ftan[4095], 1300.0f);

    // ends and middles: exact quarter and half turns survive the truncation
    EXPECT_EQ(zo_eng3d_arccos[0], 4096);
    EXPECT_EQ(zo_eng3d_arccos[2048], 2048);
    EXPECT_EQ(zo_eng3d_arccos[4096], 0);
    EXPECT_EQ(zo_eng3d_arcsin[0], -2048);
    EXPECT_EQ(zo_eng3d_arcsin[4096], 2048);
    EXPECT_EQ(zo_eng3d_arctan1[2048], 1024);
    // arcsin truncates toward zero on both sides
    for (int32_t i : {1, 100, 2047, 2049, 3000, 4095}) {
        const double v = 8192.0 * std::asin(i / 2048.0 - 1.0) / (2.0 * kPi);
        EXPECT_EQ(zo_eng3d_arcsin[i], (int32_t)v) << i;
        EXPECT_EQ(zo_eng3d_arccos[i], (int32_t)(8192.0 * std::acos(i / 2048.0 - 1.0) / (2 * kPi)));
    }
    // arctan1 is rounded, arctan2 and arctan3 truncated
    EXPECT_EQ(zo_eng3d_arctan1[1], 1); // 0.6366...
    EXPECT_EQ(zo_eng3d_arctan2[0], 1024);
    EXPECT_EQ(zo_eng3d_arctan2[1], 1034); // 1034.15...
    EXPECT_EQ(zo_eng3d_arctan2[960], 1966);
    EXPECT_EQ(zo_eng3d_arctan3[256], 2046);
}

TEST(Eng3dMath, TrigonometricLookupsWrap)
{
    const struct {
        float got, want;
    } cases[] = {
        {zo_eng3d_getfcos(0), 1.0f},           {zo_eng3d_getfsin(2048), 1.0f},
        {zo_eng3d_getfsin(8192 + 2048), 1.0f}, {zo_eng3d_getfsin(-2048), -1.0f},
        {zo_eng3d_getfcos(4096), -1.0f},       {zo_eng3d_getftan(1024), 1.0f},
        {zo_eng3d_getftan(1024 + 4096), 1.0f}, {zo_eng3d_getftan(-1024), -1.0f},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(zo_eng3d_getftan(-2048), zo_eng3d_ftan[0]);
    // 2047 modulo a half turn reads the table's last entry
    EXPECT_EQ(zo_eng3d_getftan(2047), zo_eng3d_ftan[4095]);
    EXPECT_EQ(zo_eng3d_getftan(-2049), zo_eng3d_ftan[4095]);
    EXPECT_EQ(zo_eng3d_getftan(6143), zo_eng3d_ftan[4095]);
}

TEST(Eng3dMath, ArcTangentUsesThreeTablesWithInclusiveThresholds)
{
    const struct {
        float x;
        int32_t angle;
    } cases[] = {{0.0f, 0},       {1.0f, 1024},    {-1.0f, -1024},    {16.0f, 1966},
                 {1024.0f, 2046}, {5000.0f, 2047}, {-5000.0f, -2047}, {1.015625f, 1034},
                 {0.5f, 605},     {16.5f, 1966},   {-16.0f, -1966}};
    for (const auto &c : cases)
        EXPECT_EQ(zo_eng3d_getarctan(c.x), c.angle) << c.x;
    EXPECT_EQ(zo_eng3d_getarctan(NAN), 2047);
}

TEST(Eng3dMath, ArcCosineAndSineInterpolateOnlyTowardTheEnds)
{
    const struct {
        float x;
        int32_t acos, asin;
    } cases[] = {{0.0f, 2048, 0}, {1.0f, 0, 2048},      {-1.0f, 4096, -2048},
                 {2.0f, 0, 2048}, {-7.0f, 4096, -2048}, {0.5f, 1365, 682}};
    for (const auto &c : cases) {
        EXPECT_EQ(zo_eng3d_getarccos(c.x), c.acos) << c.x;
        EXPECT_EQ(zo_eng3d_getarcsin(c.x), c.asin) << c.x;
    }
    // 0.9: t = 3891.2, between entries 3891 and 3892
    const int32_t lo = zo_eng3d_arcsin[3891], hi = zo_eng3d_arcsin[3892];
    const float t = 2048.0f + 2048.0f * 0.9f;
    const int32_t f = (int32_t)(65536.0f * t) - 3891 * 65536;
    EXPECT_GT(f, 0);
    EXPECT_EQ(zo_eng3d_getarcsin(0.9f), lo + ((f * (hi - lo)) >> 16));
    EXPECT_GE(zo_eng3d_getarcsin(0.9f), lo);
    EXPECT_LE(zo_eng3d_getarcsin(0.9f), hi);
    // the middle range reads its entry without interpolating
    EXPECT_EQ(zo_eng3d_getarcsin(0.3f), zo_eng3d_arcsin[(int32_t)(2048.0f + 2048.0f * 0.3f)]);
    // a NaN passes the clamp: answered as 0 instead of indexing anywhere
    EXPECT_EQ(zo_eng3d_getarccos(NAN), 2048);
    EXPECT_EQ(zo_eng3d_getarcsin(NAN), 0);
}

TEST(Eng3dMath, ScalarFunctionsAndConversions)
{
    EXPECT_EQ(zo_eng3d_fastmodulo(5.5f, 2.0f), 1.5f);
    EXPECT_EQ(zo_eng3d_fastmodulo(-0.25f, 1.0f), 0.75f);
    EXPECT_EQ(zo_eng3d_fastmodulo(1e30f, 1.0f), 0.99998474f) << "saturates, no undefined cast";
    EXPECT_EQ(zo_eng3d_fabsolute(-2.5f), 2.5f);
    EXPECT_EQ(zo_eng3d_iabsolute(-7), 7);
    EXPECT_EQ(zo_eng3d_iabsolute(INT32_MIN), INT32_MIN);
    EXPECT_EQ(zo_eng3d_angtodeg(8192 + 1024), 45.0f);
    EXPECT_EQ(zo_eng3d_angtodeg(-2048), 270.0f);
    EXPECT_EQ(zo_eng3d_degtoang(-90.0f), -2048);
    EXPECT_EQ(zo_eng3d_degtoang(720.0f), 16384) << "not masked";
    EXPECT_EQ(zo_eng3d_degtoang(1e30f), INT32_MAX);
    EXPECT_EQ(zo_eng3d_radtoang(3.14159f), 4095);
    EXPECT_EQ(zo_eng3d_angtorad(4096), 6.2831855f * 4096.0f / 8192.0f);
}

} // namespace
