// Shapes and fog layers through the immediate renderer, read back as the faces queued
// in the frame; and the script registrations of the render and fog modules.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "engine/3d/render/tests/render_fixture.h"
#include "engine/3d/render/zo_fog.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubwrap.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Faces queued when the shape is seen through the camera, plus those queued when the
// same camera is mirrored (every screen winding reversed): together every primitive
// that is not seen edge-on.
template <class Draw>
static void countbothsides(RenderTest *t, float cx, float cy, float cz, Draw draw, size_t *front,
                           size_t *back)
{
    // Negating the x axis flips the picture left to right, which turns each clockwise outline into
    // a counterclockwise one.
    zo_teng3dmatrix mirror{{-1, 0, 0, 0, 1, 0, 0, 0, 1}};
    zo_eng3d_begin3d();
    zo_render_camera(cx, cy, cz, &t->identity);
    draw();
    *front = RenderTest::queuedcount();
    // Still the same frame: the queue keeps the faces of the first drawing, so the first count is
    // subtracted from the total to get the second.
    zo_render_camera(cx, cy, cz, &mirror);
    draw();
    *back = RenderTest::queuedcount() - *front;
    zo_eng3d_end3d();
}

TEST_F(RenderTest, SpheresAreNByNOneSidedPrimitivesWithAtLeastThreeBands)
{
    start();
    // Pairs of the subdivision asked for and the primitives expected: 8 gives 8 x 8 = 64, while 2
    // and 0 are raised to 3 and give 9.
    const std::pair<int32_t, size_t> cases[] = {{2, 9}, {3, 9}, {8, 64}, {0, 9}};
    for (const auto &c : cases) {
        size_t front, back;
        // The uneven camera position keeps primitives from being seen exactly edge-on, where they
        // would be missing from both counts.
        countbothsides(
            this, 0.37f, 0.71f, -60.0f, [&] { zo_render_sphere(0, 0, 0, 5, c.first); }, &front,
            &back);
        // Each one-sided primitive shows in exactly one of the two views, so the sum is the number
        // of primitives.
        EXPECT_EQ(front + back, c.second) << c.first;
        EXPECT_GT(front, 0u) << c.first;
        EXPECT_GT(back, 0u) << c.first;
    }
}

TEST_F(RenderTest, ABoxShowsItsOutsideOnly)
{
    start();
    size_t front, back;
    // The camera lies beyond the box on all three axes, so it sees three faces; the mirrored view
    // shows the three opposite ones.
    countbothsides(
        this, 8.3f, 9.1f, -30.0f, [] { zo_render_box(0, 0, 0, 5, 5, 5); }, &front, &back);
    EXPECT_EQ(front, 3u);
    EXPECT_EQ(back, 3u);
    zo_eng3d_begin3d();
    zo_render_camera(0.1f, 0.2f, 0.3f, &identity);
    zo_render_box(0, 0, 0, 50, 50, 50);
    EXPECT_EQ(queuedcount(), 0u) << "seen from inside";
    zo_eng3d_end3d();
}

TEST_F(RenderTest, ScreenFogLayersGrowInAlphaAndStopPastFullAlpha)
{
    start();
    struct Case {
        int32_t n, alpha, step;
        std::map<int32_t, int32_t> alphabydepth;
    };
    // Layer count, start alpha and step, then the alpha expected at each depth. The step is added
    // before the first layer: 200 + 40 gives 240 at depth 100, then 280 is held at 255 and ends
    // the run although five layers were asked for. In the third case 235 and 255 are followed by
    // 275, drawn as 255. A start alpha of 0 draws nothing.
    const Case cases[] = {
        {5, 200, 40, {{100, 240}, {110, 255}}},
        {5, 10, 10, {{100, 20}, {110, 30}, {120, 40}, {130, 50}, {140, 60}}},
        {3, 215, 20, {{100, 235}, {110, 255}, {120, 255}}}, // exactly 255 goes on
        {0, 100, 10, {}},
        {4, 0, 10, {}},
    };
    for (const Case &c : cases) {
        zo_eng3d_begin3d();
        zo_fog_display(c.n, c.alpha, c.step, 100, 10, 1, 2, 3);
        std::map<int32_t, int32_t> got;
        for (int32_t b = ptr_teng3d->lowbucket; b <= ptr_teng3d->highbucket; b++)
            for (zo_teng3dface *f = ptr_teng3d->bucket[b]; f; f = f->next) {
                // The bucket number serves as the depth here. Two faces in one bucket would leave
                // a single entry, the later one.
                got[b] = f->color[0][0];
                EXPECT_EQ(f->rendermode[0], ZO_RENDER_FLATTRANS);
                EXPECT_EQ(f->nblayer, 1);
                EXPECT_EQ(f->nbpoint, 4);
                EXPECT_EQ(f->material[0], &materials[0]);
            }
        EXPECT_EQ(got, c.alphabydepth) << c.n << " " << c.alpha << " " << c.step;
        zo_eng3d_end3d();
    }
}

// On the camera-face path the points keep camera space: world = point + camera.
TEST_F(RenderTest, BoxSlicesStartAtTheLowSideAndStopAStepShortOfTheHighSide)
{
    start({});
    zo_eng3d_begin3d();
    // The values 0.5, 0.3 and -10 are the camera position; the box is centred on the origin with
    // half sizes 2, 1 and 1. Four slices over the width of 4 are 1 apart, from -2 to 1, and none
    // is put at 2.
    zo_fog_displayboxx(&identity, 4, 90, 1, 2, 3, 0.5f, 0.3f, -10.0f, 2.0f, 1.0f, 1.0f);
    std::set<float> slices;
    for (zo_teng3dface *f : queued())
        for (const zo_teng3dpoint &p : pointsof(f)) {
            // Adding the camera's x gives the world position back. These values are exact in
            // binary, so a set of floats can be compared directly.
            slices.insert(p.x + 0.5f);
            EXPECT_FLOAT_EQ(std::fabs(p.y + 0.3f), 1.0f);
        }
    EXPECT_EQ(slices, (std::set<float>{-2, -1, 0, 1}));
    EXPECT_EQ(queued().size(), 4u);
    zo_eng3d_end3d();

    zo_eng3d_begin3d();
    // Two slices over a depth of 6 are 3 apart, so they lie at -3 and 0.
    zo_fog_displayboxz(&identity, 2, 90, 1, 2, 3, 0.0f, 0.0f, -10.0f, 1.0f, 1.0f, 3.0f);
    std::set<float> depths;
    for (zo_teng3dface *f : queued())
        for (const zo_teng3dpoint &p : pointsof(f))
            depths.insert(p.z - 10.0f);
    EXPECT_EQ(depths, (std::set<float>{-3, 0}));
    zo_eng3d_end3d();
}

TEST_F(RenderTest, FogSpheresShrinkByOneStepAndStopAtRadiusOne)
{
    start({});
    zo_eng3d_begin3d();
    // Four steps over radius 3 are 0.75 each: the spheres have radius 3, 2.25 and 1.5, and the
    // next, 0.75, is below 1 and is not drawn.
    zo_fog_displaysphere(&identity, 4, 90, 4, 1, 2, 3, 0.0f, 0.0f, -20.0f, 3.0f);
    std::set<int32_t> radii; // hundredths
    for (zo_teng3dface *f : queued())
        for (const zo_teng3dpoint &p : pointsof(f))
            radii.insert((int32_t)std::lround(
                100.0f * std::sqrt(p.x * p.x + p.y * p.y + (p.z - 20.0f) * (p.z - 20.0f))));
    EXPECT_EQ(radii, (std::set<int32_t>{150, 225, 300}));
    EXPECT_EQ(queued().size(), 48u) << "three spheres of 4 x 4 two-sided primitives";
    zo_eng3d_end3d();

    zo_eng3d_begin3d();
    zo_fog_displaysphere(&identity, 4, 90, 0, 1, 2, 3, 0.0f, 0.0f, -20.0f, 3.0f);
    EXPECT_EQ(queuedcount(), 0u) << "subdivision 0";
    zo_eng3d_end3d();
}

TEST_F(RenderTest, ScriptsRegisterTheRenderAndFogNamesWithTheirKinds)
{
    // Static, so that the observer can use it without a capture: only a lambda that captures
    // nothing converts to a plain function pointer. Being static it outlives the test, hence the
    // clear before use.
    static std::map<std::string, std::string> seen;
    seen.clear();
    const zo_tvubregobserver old =
        zo_vub_setregisterobserver([](const char *name, int32_t kind, const char *kinds) {
            seen[name] = std::to_string(kind) + ":" + (kinds ? kinds : "?");
        });
    zo_render_ginstall(nullptr);
    zo_fog_ginstall(nullptr);
    // The previous observer is put back before the comparison, so a mismatch can't leave this one
    // in place.
    zo_vub_setregisterobserver(old);
    // Each value is the registered kind number and the argument kinds in script order, such as two
    // floats and an integer for "ffi". The fog boxes take the matrix, then the six floats and then
    // the five integers, whereas the native functions take the integers before the floats.
    const std::map<std::string, std::string> expect = {
        {"zo_render_ginstall", "0:o"},
        {"zo_render_install", "0:"},
        {"zo_render_uninstall", "0:"},
        {"zo_render_fastpoint2d", "0:ffi"},
        {"zo_render_fastpoint3d", "0:fffofffi"},
        {"zo_render_fastline2d", "0:ffffi"},
        {"zo_render_fastline3d", "0:fffoffffffi"},
        {"zo_render_fastsphere2d", "0:fffi"},
        {"zo_render_fastsphere3d", "0:fffoffffi"},
        {"zo_render_fastbox2d", "0:ffffi"},
        {"zo_render_fastbox3d", "0:fffoffffffi"},
        {"zo_render_fastprint", "0:ti"},
        {"zo_render_fastprint2d", "0:ffti"},
        {"zo_render_fastprint3d", "0:fffofffti"},
        {"zo_render_camera", "0:fffo"},
        {"zo_render_shader", "0:iiiiiii"},
        {"zo_render_begin", "0:i"},
        {"zo_render_vertex", "0:ffffff"},
        {"zo_render_mapchannel", "0:ff"},
        {"zo_render_end", "0:"},
        {"zo_render_abort", "0:"},
        {"zo_render_point", "0:fff"},
        {"zo_render_line2d", "0:ffffff"},
        {"zo_render_line3d", "0:ffffff"},
        {"zo_render_sprite", "0:fffff"},
        {"zo_render_sphere", "0:ffffi"},
        {"zo_render_box", "0:ffffff"},
        {"zo_fog_ginstall", "0:o"},
        {"zo_fog_display", "0:iiiiiiii"},
        {"zo_fog_displayboxx", "0:offffffiiiii"},
        {"zo_fog_displayboxy", "0:offffffiiiii"},
        {"zo_fog_displayboxz", "0:offffffiiiii"},
        {"zo_fog_displaysphere", "0:offffiiiiii"},
    };
    // Whole maps are compared, so an additional name fails just as a missing one does.
    EXPECT_EQ(seen, expect);

    // and the installer of every module puts them in the registry
    zo_plugin_callbackfree();
    // The registry was emptied just before, so the names found below come from this call. The
    // argument is merely a non-null value that points at no script.
    zo_vubtools_ginstall((zo_tvub *)1);
    for (const auto &e : expect)
        EXPECT_NE(zo_plugin_callbackgetnamedfunction(e.first.c_str()), nullptr) << e.first;
    zo_plugin_callbackfree();
}

TEST_F(RenderTest, AScriptFogWithoutAMatrixReportsAndDrawsNothing)
{
    start({});
    zo_vubtools_registerplugincallback();
    zo_fog_ginstall(nullptr);
    zo_render_ginstall(nullptr);
    // Errors are counted from here, since the counter may already hold earlier ones.
    const int32_t errors = zotest::errorCount();
    zo_eng3d_begin3d();
    // A null matrix comes first, with the other arguments in script order: camera position, half
    // sizes, slices, alpha and colour.
    for (const char *name : {"zo_fog_displayboxx", "zo_fog_displayboxy", "zo_fog_displayboxz"})
        zotest::callInt(name, {nullptr, 0.0f, 0.0f, -10.0f, 2.0f, 2.0f, 2.0f, 4, 100, 1, 2, 3});
    zotest::callInt("zo_fog_displaysphere",
                    {nullptr, 0.0f, 0.0f, -10.0f, 3.0f, 4, 100, 4, 1, 2, 3});
    zotest::callInt("zo_render_fastline3d",
                    {0.0f, 0.0f, 0.0f, nullptr, 0.0f, 0.0f, 5.0f, 1.0f, 1.0f, 5.0f, 0xFFFF});
    // Three boxes, one sphere and one line: each call has to report exactly one error.
    EXPECT_EQ(zotest::errorCount(), errors + 5);
    EXPECT_EQ(queuedcount(), 0u);
    // with a matrix the same call draws
    zotest::callInt("zo_fog_displayboxx",
                    {&identity, 0.0f, 0.0f, -10.0f, 2.0f, 2.0f, 2.0f, 4, 100, 1, 2, 3});
    // One face for each of the four slices, which shows that the missing matrix alone stopped the
    // calls above.
    EXPECT_EQ(queuedcount(), 4u);
    zo_eng3d_end3d();
}

} // namespace
