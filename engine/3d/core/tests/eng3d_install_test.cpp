// Install and uninstall of the 3D core: the flag word from the driver's capabilities,
// the back-end slots bound once per operation, the face and point pools, misuse
// reported, and the drawing calls reaching the bound back end in order.
#include <string>
#include <vector>

#include "engine/3d/core/tests/eng3d_fixture.h"
#include "engine/3d/render/zo_render.h"
#include "engine/kernel/zo_memarray.h"
#include "platform/wii/zo_lowdriver.h"
#include "tests/support/zo_testconsole.h"

namespace
{

// Returns a constant 1. One test registers it as the console-mode hook; another registers it under
// two drawing hooks just to have something registered, and that works because the test compares
// slot addresses and never draws through them.
int32_t consolemode()
{
    return 1;
}

// Matches any part of a captured line, so callers pass a fragment of the message. Lines pile up
// until they are cleared, and an old message therefore still counts as seen.
bool sawline(const std::string &text)
{
    for (const std::string &line : zotest::consoleLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST_F(Eng3dTest, FlagWordFollowsTheDriverCapabilities)
{
    // Each row switches at most one capability off and gives the whole flag word expected from the
    // same request.
    struct Case {
        int32_t capability; // the one answering 0, or 0 for none
        uint32_t flags;
        bool geometry; // drawing slots bound
    };
    // The request below is 816 = 0x330. With every capability present it becomes 945 = 0x3B1, so
    // 0x001 and 0x080 are added. Capability 2 at 0 swaps 0x080 for 0x040 (881), 3 drops 0x080
    // (817), 4 drops 0x100 (689) and 6 drops 0x200 (433). Capability 1 at 0 ends hardware drawing
    // altogether and leaves 0x011 = 17.
    const Case cases[] = {
        {0, 945, true}, {2, 881, true}, {3, 817, true},
        {4, 689, true}, {6, 433, true}, {1, 17, false},
    };
    for (const Case &c : cases) {
        // A recorder per case starts its counts at zero, so the checks below can expect exactly
        // one driver install and one uninstall.
        zotest::Render3DRecorder recorder;
        if (c.capability)
            recorder.setCapability(c.capability, 0);
        zo_eng3d_install(816, 4096);
        EXPECT_EQ(zo_eng3d_getflag(), c.flags) << "capability " << c.capability;
        EXPECT_EQ(ptr_teng3d->backend.drawstaticgeom != nullptr, c.geometry);
        // without hardware drawing the software rasteriser takes the drawing slots
        EXPECT_EQ(ptr_teng3d->backend.shader == &zo_render_polygonshader, !c.geometry);
        // the driver's own install only with hardware drawing
        EXPECT_EQ(recorder.count("render3dinstall"), c.geometry ? 1 : 0);
        // The square root slot is filled on both paths, unlike the geometry slot.
        EXPECT_NE(ptr_teng3d->backend.sqrt, nullptr);
        zo_eng3d_uninstall();
        EXPECT_EQ(recorder.count("render3duninstall"), c.geometry ? 1 : 0);
        EXPECT_EQ(zo_eng3d_getflag(), 0u);
        EXPECT_EQ(zo_eng3d_isinstalled(), 0);
        // Uninstall leaves the back-end slots filled, so the engine is reset here to keep one
        // case's slots from answering for the next. The last row needs a null geometry slot after
        // five rows that bound it.
        resetengine();
    }
}

TEST_F(Eng3dTest, EachInstallStartsFromItsOwnFlags)
{
    zotest::Render3DRecorder recorder;
    // wireframe brings the single channel; a software install drops the hardware bits
    zo_eng3d_install(0x002 | 0x020 | 0x008, 100);
    // The request 0x02A comes back as 0x0AF: 0x001, 0x004 and 0x080 are added to what was asked.
    EXPECT_EQ(zo_eng3d_getflag(), 0x001u | 0x002 | 0x004 | 0x008 | 0x020 | 0x080);
    zo_eng3d_uninstall();
    // The request 0x380 lacks 0x020, so the path is software and just 0x001 is left. Nothing of
    // the previous 0x0AF survives either.
    zo_eng3d_install(0x080 | 0x100 | 0x200, 100);
    EXPECT_EQ(zo_eng3d_getflag(), 0x001u);
    zo_eng3d_uninstall();
}

TEST_F(Eng3dTest, SlotsAreBoundOncePerOperationAtInstall)
{
    // With a hook registered for an operation, install binds the zo_driver_ entry, which goes
    // through the hook; without one it binds the zo_lowdriver_ entry directly. Here the shader is
    // the one hooked operation, so it alone differs in the list below.
    zo_plugin_callbackinsert("zo_driver_render3dshadercb", (zo_tfunction)&consolemode);
    zo_eng3d_install(0x020, 4096);
    // This reference is read again after an uninstall and a second install, so it relies on
    // ptr_teng3d staying the same object throughout.
    const zo_teng3dbackend &b = ptr_teng3d->backend;
    EXPECT_EQ(b.shader, &zo_driver_render3dshader);
    EXPECT_EQ(b.start, &zo_lowdriver_render3dstart);
    EXPECT_EQ(b.stop, &zo_lowdriver_render3dstop);
    EXPECT_EQ(b.begin, &zo_lowdriver_render3dbegin);
    EXPECT_EQ(b.vertex, &zo_lowdriver_render3dvertex);
    EXPECT_EQ(b.end, &zo_lowdriver_render3dend);
    EXPECT_EQ(b.drawstaticgeom, &zo_lowdriver_render3ddrawstaticgeom);
    EXPECT_EQ(b.drawdynamicgeom, &zo_lowdriver_render3ddrawdynamicgeom);
    EXPECT_EQ(b.screenflush3d, &zo_lowdriver_screenflush3d);
    EXPECT_EQ(b.clearscreen, &zo_lowdriver_render3dclearscreen);
    EXPECT_EQ(b.sqrt, &zo_lowdriver_sqrt);
    EXPECT_EQ(b.fastsqrt, &zo_lowdriver_fastsqrt);

    // a hook registered later is not seen, and uninstall keeps the slots
    zo_plugin_callbackinsert("zo_driver_render3dbegincb", (zo_tfunction)&consolemode);
    EXPECT_EQ(b.begin, &zo_lowdriver_render3dbegin);
    zo_eng3d_uninstall();
    EXPECT_EQ(b.shader, &zo_driver_render3dshader);
    EXPECT_EQ(b.begin, &zo_lowdriver_render3dbegin);
    // the next install sees it, and empties the face slot a back end filled (no driver
    // operation takes a whole face)
    ptr_teng3d->backend.face = [](void *, int32_t, int32_t, int32_t, int32_t, const float *) {
        return 0;
    };
    zo_eng3d_install(0x020, 4096);
    EXPECT_EQ(b.begin, &zo_driver_render3dbegin);
    EXPECT_EQ(b.face, nullptr);
    zo_eng3d_uninstall();
    // Drops both hooks, so that a later install does not bind its slots to them.
    zo_plugin_callbackfree();
}

TEST_F(Eng3dTest, SquareRootsWorkBeforeAnyInstall)
{
    // The rest of the test needs both square root slots empty at the start; otherwise it could not
    // show that the first call fills them.
    ASSERT_EQ(ptr_teng3d->backend.sqrt, nullptr);
    EXPECT_EQ(zo_eng3d_sqrt(9.0f), 3.0f);
    // A negative input is answered with 0 and not with a NaN.
    EXPECT_EQ(zo_eng3d_sqrt(-4.0f), 0.0f);
    EXPECT_EQ(ptr_teng3d->backend.sqrt, &zo_lowdriver_sqrt);
    EXPECT_EQ(ptr_teng3d->backend.fastsqrt, nullptr) << "each slot is bound on its own use";
    EXPECT_EQ(zo_eng3d_fastsqrt(4.0f), 2.0f); // bits 0x40800000 -> 0x40000000
    EXPECT_EQ(zo_eng3d_fastsqrt(0.0f), 0.0f);
    EXPECT_EQ(ptr_teng3d->backend.fastsqrt, &zo_lowdriver_fastsqrt);
}

// Requests below 90, negative ones included, are raised to 90. The point pool follows the raised
// size at three points per face: asking for 89 gives 90 faces and 270 points, asking for 4096
// gives 12288.
TEST_F(Eng3dTest, FaceBufferIsAtLeastNinetyFaces)
{
    const struct {
        int32_t asked, faces;
    } cases[] = {{0, 90}, {89, 90}, {-5, 90}, {90, 90}, {4096, 4096}};
    zotest::Render3DRecorder recorder;
    for (const auto &c : cases) {
        zo_eng3d_install(0x020, c.asked);
        EXPECT_EQ(ptr_teng3d->facebuffersize, c.faces) << c.asked;
        EXPECT_EQ(zo_memarray_getnbtotalcell(ptr_teng3d->facepool), c.faces) << c.asked;
        EXPECT_EQ(zo_memarray_getnbtotalcell(ptr_teng3d->pointpool), 3 * c.faces) << c.asked;
        EXPECT_NE(ptr_teng3d->bucket, nullptr);
        zo_eng3d_uninstall();
        // Uninstall nulls the pointers as well as releasing the pools, so the not-null check of
        // the next round can only be met by a new allocation.
        EXPECT_EQ(ptr_teng3d->facepool, nullptr);
        EXPECT_EQ(ptr_teng3d->pointpool, nullptr);
        EXPECT_EQ(ptr_teng3d->bucket, nullptr);
    }
}

TEST_F(Eng3dTest, InstallSetsTheWholeScreenAsView)
{
    zotest::Render3DRecorder recorder;
    // The collision record is made dirty first; otherwise the zeroes checked at the end could
    // simply be left over from the start.
    ptr_teng3dcol3dinfo->type = 5;
    ptr_teng3dcol3dinfo->posy = 2.0f;
    zo_eng3d_install(0x020, 4096);
    const zo_teng3d *e = ptr_teng3d;
    EXPECT_EQ(e->screenbuffer, zo_screen_getbuffer());
    // Two bytes a pixel: 640 x 528 x 2 = 675840 bytes in the buffer, and 640 x 2 = 1280 bytes from
    // one row to the next.
    EXPECT_EQ(e->screenbuffersize, 640 * 528 * 2);
    EXPECT_EQ(e->screenwidth, 640);
    EXPECT_EQ(e->screenpitch, 1280);
    EXPECT_EQ(zo_eng3d_getclippingxmin(), 0);
    // The integer limits are inclusive, 0 to 639, while the float ends further down are one past
    // the last pixel, 640 and 528. The centre is half of those ends.
    EXPECT_EQ(zo_eng3d_getclippingxmax(), 639);
    EXPECT_EQ(zo_eng3d_getclippingymin(), 0);
    EXPECT_EQ(zo_eng3d_getclippingymax(), 527);
    EXPECT_EQ(zo_eng3d_getclippingzmax(), 32767);
    EXPECT_EQ(e->fclipxend, 640.0f);
    EXPECT_EQ(e->fclipyend, 528.0f);
    EXPECT_EQ(e->centrex, 320.0f);
    EXPECT_EQ(e->centrey, 264.0f);
    EXPECT_EQ(zo_eng3d_getfov(), 2048);
    EXPECT_EQ(e->projection, 2.0f / 528.0f);
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 0) << "install zeroes the collision record";
    EXPECT_EQ(ptr_teng3dcol3dinfo->posy, 0.0f);
    EXPECT_EQ(zo_eng3d_isinstalled(), 1);
    // Being installed and displaying are separate states, and install enters only the first.
    EXPECT_EQ(zo_eng3d_isdisplaying(), 0);
}

TEST_F(Eng3dTest, MisuseIsReportedAndChangesNothing)
{
    // Capture, the console-mode hook and debug mode are all set up before the first misuse, so
    // that its report ends up in the lines sawline() searches.
    zotest::captureConsole();
    zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&consolemode);
    zo_sys_setdebugmode(1);

    zo_eng3d_uninstall();
    EXPECT_TRUE(sawline("Error, eng3d is not installed!"));
    EXPECT_TRUE(sawline("zo_eng3d"));

    zo_eng3d_install(0x020, 100);
    zo_tmemarray *faces = ptr_teng3d->facepool;
    const uint32_t flags = zo_eng3d_getflag();
    // A view unlike the default one is set, so a refused install that still reset the view would
    // show. The arguments run xmin, xmax, ymin, ymax, zmax, which is why 20 is the xmax expected
    // below.
    zo_eng3d_setclipping(10, 20, 30, 40, 500);
    // Flags and size both differ from the first install, so that any part of this call taking
    // effect would change one of the values compared below.
    zo_eng3d_install(0, 5000);
    EXPECT_TRUE(sawline("Error, eng3d is allready installed!"));
    EXPECT_EQ(ptr_teng3d->facepool, faces);
    EXPECT_EQ(ptr_teng3d->facebuffersize, 100);
    EXPECT_EQ(zo_eng3d_getflag(), flags);
    EXPECT_EQ(zo_eng3d_getclippingxmax(), 20) << "the first install's view stays";

    zo_eng3d_uninstall();
    // The same message was already logged at the top of the test. Without clearing, the next check
    // would find that old line and pass whatever the second uninstall did.
    zotest::consoleLines().clear();
    zo_eng3d_uninstall();
    EXPECT_TRUE(sawline("Error, eng3d is not installed!"));
    // Debug mode and the hooks outlive the engine's install, so they are put back by hand for the
    // tests that follow.
    zo_sys_setdebugmode(0);
    zo_plugin_callbackfree();
}

TEST_F(Eng3dTest, DrawingCallsReachTheBoundBackEndInOrder)
{
    zotest::Render3DRecorder recorder;
    zo_eng3d_install(0x020, 4096);
    // Forgets the calls install itself made, so that log index 0 is the shader call.
    recorder.clear();
    int32_t material = 0;
    const zo_teng3dbackend &b = ptr_teng3d->backend;
    b.shader(&material, 200, 14, 1);
    b.begin(3);
    // The first position value and both texture values change with the vertex, which lets the log
    // show a swapped vertex or parameter: the third vertex carries x 3, u 0.5 and v 1.
    for (int32_t i = 0; i < 3; i++)
        b.vertex(1.0f + i, 2.0f, 3.0f, 10.0f, 20.0f, 30.0f, 0.25f * i, 0.5f * i);
    b.end();
    b.drawstaticgeom(&material);
    // This goes through the engine's own function instead of a slot, yet must end up in the same
    // log after the slot calls.
    zo_eng3d_clearscreen();

    const std::vector<std::string> expected = {
        "render3dshader", "render3dbegin", "render3dvertex",         "render3dvertex",
        "render3dvertex", "render3dend",   "render3ddrawstaticgeom", "render3dclearscreen"};
    // Asserted, not just expected, because the checks below index the log by position and would
    // read past its end if a call were missing.
    ASSERT_EQ(recorder.ops(), expected);
    const auto &log = recorder.log();
    // The recorder files parameters by type, so the shader's pointer and its three integers are
    // found in separate lists, each in call order.
    EXPECT_EQ(log[0].pointers, std::vector<void *>{&material});
    EXPECT_EQ(log[0].ints, (std::vector<int32_t>{200, 14, 1}));
    EXPECT_EQ(log[1].ints, std::vector<int32_t>{3});
    for (int32_t i = 0; i < 3; i++) {
        ASSERT_EQ(log[2 + i].floats.size(), 8u);
        EXPECT_EQ(log[2 + i].floats[0], 1.0f + i);
        EXPECT_EQ(log[2 + i].floats[6], 0.25f * i) << "u in parameter 6";
        EXPECT_EQ(log[2 + i].floats[7], 0.5f * i) << "v in parameter 7";
    }
    // Entry 6 is the geometry call: shader 0, begin 1, vertices 2 to 4, end 5.
    EXPECT_EQ(log[6].pointers, std::vector<void *>{&material});
}

TEST_F(Eng3dTest, FrameCopiesGoToTheHardwareBackEndOnly)
{
    int32_t material = 0;
    uint16_t pixels[4 * 3] = {0};
    {
        // The recorder lives in its own block, so it is gone before the second half sets up
        // another with a different capability.
        zotest::Render3DRecorder recorder;
        zo_eng3d_install(0x020, 100);
        recorder.clear();
        zo_eng3d_screencapture(pixels, 4, 3);
        // Only the address of the material matters to this test, which is why a plain integer is
        // cast to the material type.
        zo_eng3d_updatematerial((zo_tmaterial3d *)&material, pixels, 4, 3);
        zo_eng3d_screentomaterial((zo_tmaterial3d *)&material);
        const std::vector<std::string> expected = {
            "render3dscreencapture", "render3dupdatematerial", "render3dscreentomaterial"};
        EXPECT_EQ(recorder.ops(), expected);
        // The capture has to fill all 4 x 3 = 12 pixels. Checking after all three calls also shows
        // that the two material calls leave the buffer alone.
        for (int32_t i = 0; i < 12; i++)
            EXPECT_EQ(pixels[i], zotest::Render3DRecorder::capturePixel(i));
        EXPECT_EQ(recorder.log()[1].ints, (std::vector<int32_t>{4, 3}));
        zo_eng3d_uninstall();
    }
    {
        zotest::Render3DRecorder recorder;
        // With capability 1 at 0 the request for 0x020 falls back to software, so the calls below
        // must leave the driver log empty.
        recorder.setCapability(1, 0);
        zo_eng3d_install(0x020, 100);
        recorder.clear();
        zo_eng3d_screencapture(pixels, 4, 3);
        zo_eng3d_screentomaterial((zo_tmaterial3d *)&material);
        zo_eng3d_clearscreen();
        EXPECT_EQ(recorder.ops(), std::vector<std::string>{});
        zo_eng3d_uninstall();
    }
}

TEST_F(Eng3dTest, WireframeSwitchesOnlyOnTheSoftwarePath)
{
    zotest::Render3DRecorder recorder;
    zo_eng3d_switchtowireframe(); // not installed: nothing
    EXPECT_EQ(zo_eng3d_getflag(), 0u);
    // On a hardware install the switch is ignored and 0x002 stays clear.
    zo_eng3d_install(0x020, 100);
    zo_eng3d_switchtowireframe();
    EXPECT_EQ(zo_eng3d_getflag() & 0x002, 0u);
    zo_eng3d_uninstall();

    zo_eng3d_install(0, 100);
    zo_eng3d_switchtowireframe();
    EXPECT_EQ(zo_eng3d_getflag() & 0x002, 0x002u);
    // Switching to the z-buffer is the way back: it clears the 0x002 that the wireframe switch
    // set.
    zo_eng3d_switchtozbuffer();
    EXPECT_EQ(zo_eng3d_getflag() & 0x002, 0u);
    zo_eng3d_uninstall();
}

} // namespace

namespace
{

// Checks the recorder itself, since the other tests draw their conclusions from its answers and
// its log.
TEST_F(Eng3dTest, RecorderAnswersWhatTheTestSets)
{
    zotest::Render3DOptions options;
    options.transforms = true;
    zotest::Render3DRecorder recorder(options);
    int32_t geometry = 0;
    // Until a handle is set, loading geometry answers null. Once set, the same handle is returned
    // by the dynamic load too.
    EXPECT_EQ(zo_driver_render3dloadstaticgeom(nullptr), nullptr);
    recorder.setGeometryHandle(&geometry);
    EXPECT_EQ(zo_driver_render3dloaddynamicgeom(&geometry), &geometry);
    // Capability 5 answers 1 unless overridden, in keeping with the flag test, where a capability
    // has to be set to 0 to be missing.
    EXPECT_EQ(zo_driver_extgetint(5), 1);
    recorder.setCapability(5, 7);
    EXPECT_EQ(zo_driver_extgetint(5), 7);
    // The query is logged even though the recorder does not answer it. The direct zo_lowdriver_
    // call leaves no entry, so four queries give three extgetint lines.
    EXPECT_EQ(zo_driver_extgetint(65), zo_lowdriver_extgetint(65)) << "other codes pass on";
    zo_tdrivertransform job = zo_tdrivertransform();
    zo_driver_rotatepts3d(&job);
    zo_driver_render3dsetstaticcamera(1.0f, 2.0f, 3.0f, 4, 5, 6);
    zo_driver_render3dunloadstaticgeom(&geometry);

    const std::vector<std::string> expected = {"render3dloadstaticgeom",
                                               "render3dloaddynamicgeom",
                                               "extgetint",
                                               "extgetint",
                                               "extgetint",
                                               "rotatepts3d",
                                               "render3dsetstaticcamera",
                                               "render3dunloadstaticgeom"};
    ASSERT_EQ(recorder.ops(true), expected);
    const auto &log = recorder.log();
    EXPECT_EQ(log[1].pointers, std::vector<void *>{&geometry});
    EXPECT_EQ(log[2].ints, std::vector<int32_t>{5});
    EXPECT_EQ(log[5].pointers, std::vector<void *>{&job});
    // This call mixes three floats with three integers; each list keeps its own order, and the
    // order between the lists is not recorded.
    EXPECT_EQ(log[6].floats, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(log[6].ints, (std::vector<int32_t>{4, 5, 6}));
    // square roots are not recorded unless asked for
    EXPECT_EQ(zo_driver_sqrt(4.0f), 2.0f);
    EXPECT_EQ(recorder.count("sqrt"), 0);
}

} // namespace
