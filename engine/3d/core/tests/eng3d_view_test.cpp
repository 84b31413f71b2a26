// View settings of the 3D core: clip window with its two clamp passes and the far
// distance's bucket shift, field of view and projection factor, background colour,
// welding size kept in the option field, and the render-unit conversions.
#include <cstring>

#include "engine/3d/core/tests/eng3d_fixture.h"
#include "engine/data/zo_field.h"

namespace
{

TEST_F(Eng3dTest, ClipWindowIsClampedAndValidityTestedBetweenThePasses)
{
    struct Case {
        // The expected values imply a screen of 640 by 528: coordinates beyond it come back as 639
        // and 527.
        int32_t xmin, xmax, ymin, ymax, far;
        // The shift is the smallest for which far fits in 32767 << shift. 65534 is exactly 32767
        // << 1 and needs 1, while 65535 needs 2. The largest far, 8388352, is 32767 << 8.
        int32_t exmin, exmax, eymin, eymax, efar, shift;
        bool valid;
    };
    const Case cases[] = {
        {-5, 10000, 20, 10, 0, 0, 639, 20, 10, 1, 0, false},
        {10, 20, 30, 40, 32767, 10, 20, 30, 40, 32767, 0, true},
        {0, 639, 0, 527, 32768, 0, 639, 0, 527, 32768, 1, true},
        {0, 639, 0, 527, 65534, 0, 639, 0, 527, 65534, 1, true},
        {0, 639, 0, 527, 65535, 0, 639, 0, 527, 65535, 2, true},
        {0, 639, 0, 527, 4194177, 0, 639, 0, 527, 4194177, 8, true},
        {0, 639, 0, 527, 8388352, 0, 639, 0, 527, 8388352, 8, true},
        {0, 639, 0, 527, 2147483647, 0, 639, 0, 527, 8388352, 8, true},
        {0, 639, 0, 527, -7, 0, 639, 0, 527, 1, 0, true},
        // min beyond the screen: invalid against the clamped max, then brought back in
        {700, 800, 600, 900, 100, 639, 639, 527, 527, 100, 0, false},
        // max below 0: invalid, then raised to 0
        {5, -3, 0, 100, 100, 5, 0, 0, 100, 100, 0, false},
    };
    for (const Case &c : cases) {
        // The cases share one installed engine, so a valid window after an invalid one also shows
        // that the flag is set again.
        zo_eng3d_setclipping(c.xmin, c.xmax, c.ymin, c.ymax, c.far);
        const zo_teng3d *e = ptr_teng3d;
        EXPECT_EQ(zo_eng3d_getclippingxmin(), c.exmin) << c.xmin;
        EXPECT_EQ(zo_eng3d_getclippingxmax(), c.exmax) << c.xmax;
        EXPECT_EQ(zo_eng3d_getclippingymin(), c.eymin) << c.ymin;
        EXPECT_EQ(zo_eng3d_getclippingymax(), c.eymax) << c.ymax;
        EXPECT_EQ(zo_eng3d_getclippingzmax(), c.efar) << c.far;
        EXPECT_EQ(e->ffar, (float)c.efar);
        EXPECT_EQ(e->bucketshift, c.shift) << c.far;
        EXPECT_EQ((zo_eng3d_getflag() & 0x001) != 0, c.valid) << c.xmin << " " << c.xmax;
        EXPECT_EQ(e->fclipxmin, (float)c.exmin);
        // The float ends are exclusive, one past the last column or row: 639 gives 640.
        EXPECT_EQ(e->fclipxend, (float)(c.exmax + 1));
        EXPECT_EQ(e->fclipymin, (float)c.eymin);
        EXPECT_EQ(e->fclipyend, (float)(c.eymax + 1));
        // The halving is done on integers, so 0 and 639 give 319 and not 319.5.
        EXPECT_EQ(e->centrex, (float)((c.exmin + c.exmax) >> 1));
        EXPECT_EQ(e->centrey, (float)((c.eymin + c.eymax) >> 1));
    }
}

TEST_F(Eng3dTest, FieldOfViewIsClampedAndSetsTheProjectionFactor)
{
    // The factor divides by the window height, so the window is fixed first: rows 0 to 527 make
    // 528.
    zo_eng3d_setclipping(0, 639, 0, 527, 32767);
    const struct {
        int32_t fov, stored;
    } cases[] = {{100, 256}, {5000, 3000}, {2048, 2048}, {255, 256}, {3001, 3000}};
    for (const auto &c : cases) {
        zo_eng3d_setfov(c.fov);
        EXPECT_EQ(zo_eng3d_getfov(), c.stored) << c.fov;
        // The tangent is taken of half the stored angle, rounded up: 2048 gives (2048 + 1) >> 1 =
        // 1024.
        EXPECT_EQ(ptr_teng3d->projection, 2.0f * zo_eng3d_getftan((c.stored + 1) >> 1) / 528.0f)
            << c.fov;
    }
    zo_eng3d_setfov(2048);
    EXPECT_EQ(ptr_teng3d->projection, 2.0f / 528.0f);
    // a smaller window raises the factor: the window's height divides
    zo_eng3d_setclipping(0, 639, 100, 363, 32767);
    // Rows 100 to 363 make 264. No setfov call follows the new window, so setclipping itself must
    // refresh the factor.
    EXPECT_EQ(ptr_teng3d->projection, 2.0f / 264.0f);
}

TEST_F(Eng3dTest, BackgroundColourIsClamped)
{
    zo_eng3d_setbackgroundcolor(-3, 300, 128);
    // Starting at -1, which no clamped colour can be, proves that the getter wrote each variable.
    int32_t r = -1, g = -1, b = -1;
    zo_eng3d_getbackgroundcolor(&r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 128);
    // Null pointers must be skipped, so a caller may ask for just some of the channels.
    zo_eng3d_getbackgroundcolor(nullptr, nullptr, nullptr);
}

TEST_F(Eng3dTest, WeldingSizeIsKeptInTheOptionField)
{
    zo_tfield *field = zo_field_new();
    zo_field_insertkey(field, "importer_weldingsize", "32", "int1limit,1,16777216");
    // The setter looks up the system's current option field, so the test field has to be installed
    // there first.
    zo_sys_setfield(field);
    const struct {
        float size, stored;
        const char *option;
    } cases[] = {{0.5f, 0.5f, "128"},
                 {1000.0f, 256.0f, "65536"},
                 {0.3f, 0.3f, "76"},
                 {256.0f, 256.0f, "65536"}};
    for (const auto &c : cases) {
        zo_eng3d_setweldingsize(c.size);
        EXPECT_EQ(ptr_teng3d->weldingsize, c.stored) << c.size;
        EXPECT_STREQ(zo_field_getnamedkeyvalue(field, "importer_weldingsize"), c.option);
    }
    zo_eng3d_setweldingsize(-1.0f);
    EXPECT_EQ(ptr_teng3d->weldingsize, 0.0f);
    // The field is detached before it is freed, so the system keeps no pointer to released memory
    // for the call that follows.
    zo_sys_setfield(nullptr);
    zo_field_free(field);
    // without an option field the size is still stored
    zo_eng3d_setweldingsize(2.0f);
    EXPECT_EQ(ptr_teng3d->weldingsize, 2.0f);
}

TEST_F(Eng3dTest, ScreenAndRenderUnitsPut256AcrossEachSide)
{
    // Each axis uses its own screen size: 320 x 256 / 640 = 128 across, and 132 x 256 / 528 = 64
    // down.
    EXPECT_EQ(zo_eng3d_convertscreentorenderx(320.0f), 128.0f);
    EXPECT_EQ(zo_eng3d_convertscreentorendery(132.0f), 64.0f);
    EXPECT_EQ(zo_eng3d_convertscreentorenderx(640.0f), 256.0f);
}

} // namespace
