// The renderer benchmark of the desktop's Tools menu: each set-up draws the test sphere
// more times per frame until one frame takes a second, and keeps its best rate.
#include "tools/desktop/zo_orvandel_benchmark.h"

#include <cstdint>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_keyboard.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

namespace
{

// Where the filled-in report goes, and the example machine of its owner question.
const char bench_contact[] = "benchmark@orvandel.example";
const char bench_machine[] = "Machine owner and name: (ex: Garden lab, bench machine 1)";

enum {
    BENCH_ESCAPE = 27,
    BENCH_FRAMEMS = 1000, // a set-up ends once a frame takes this long
    BENCH_FACEBUFFER = 4096,
    BENCH_SPHERESTEPS = 50,
    BENCH_SPHERERENDER = 12,
};

// The name ends in " - " because the result line puts the hexadecimal check code straight after
// it.
struct BenchSetup {
    uint32_t flags; // 3D engine install flags
    const char *name;
};

// clang-format off
const BenchSetup bench_setups[] = {
    {2, "wireframe software - "},
    {8, "pure software - "},
    {32, "pure hardware - "},
    {544, "dynamic hardware - "},
    {288, "static hardware - "},
};
// clang-format on

void bench_report(zo_ttexteditor *report, const char *text)
{
    zo_winbox_texteditorinsertline(report, text, -1, -1, -1);
}

// The caller owns the report. Only the version and driver lines are filled in here; the question
// lines are left for the user, and zo_orvandel_benchmark adds the results below them.
zo_ttexteditor *bench_newreport()
{
    zo_ttexteditor *report = zo_winbox_texteditornew();
    char line[ZO_STR_SIZE];
    bench_report(report, "=====================");
    bench_report(report, "Orvandel Zo Benchmark");
    bench_report(report, "=====================");
    bench_report(report, "");
    zo_str_copy(line, "Please fill the following questions and send this file to ");
    zo_str_append(line, bench_contact);
    bench_report(report, line);
    bench_report(report,
                 "All questions must be filled correctly for being registered with official "
                 "results!");
    bench_report(report, "");
    bench_report(report, "Operating system: (ex: Windows XP, MacOsX 10.5, Debian Linux 4.0)");
    bench_report(report, "Processor, hardware thread, frequency and ram: (ex: AMD Athlon XP "
                         "2800+, 1 thread, 1600MHz, 512Mb)");
    bench_report(report, "Graphic card and ram: (ex: NVidia GeForce4 420 Go, 32Mb)");
    bench_report(report, bench_machine);
    zo_str_copy(line, "Orvandel Zo version: ");
    zo_str_append(line, zo_orvandel_getname());
    bench_report(report, line);
    zo_str_copy(line, "Orvandel Zo driver: ");
    zo_str_append(line, zo_driver_getmachinename());
    bench_report(report, line);
    return report;
}

// The caller frees the scene. The triangles are counted after the welding and ngonify steps, so
// bench_run multiplies by what the finished objects hold and not by what the sphere was created
// with.
zo_tscn3d *bench_newscene(int32_t *triangles)
{
    zo_tscn3d *scene = zo_scn3d_new();
    zo_scn3d_createsphere(scene, "Sphere", 0.0f, 0.0f, 0.0f, 256.0f, BENCH_SPHERESTEPS, 0,
                          BENCH_SPHERERENDER, 255, 255, 255, 255);
    zo_scn3d_check(scene);
    zo_scn3d_weld(scene);
    zo_obj3d_spheremap(zo_scn3d_getindexedobj3d(scene, 0), 0);
    zo_scn3d_ngonify(scene, 1);
    zo_scn3d_check(scene);
    *triangles = 0;
    for (int32_t i = 0; i < zo_scn3d_getnbobj3d(scene); i++)
        *triangles += zo_obj3d_getnbtriangle(zo_scn3d_getindexedobj3d(scene, i));
    return scene;
}

// One set-up: the best triangles-per-second rate of its frames; *aborted set when
// Escape ended it.
float bench_run(const BenchSetup &setup, zo_tscn3d *scene, int32_t triangles, int32_t *aborted)
{
    // The engine is installed before the scene and removed after it: the end of this function
    // undoes the set-up in reverse, so the next set-up can install the engine with other flags.
    zo_eng3d_install(setup.flags, BENCH_FACEBUFFER);
    zo_driver_settimer();
    zo_scn3d_install(scene);
    zo_scn3d_setcamera(scene, 0, 0, 0, 0.0f, 0.0f, 1024.0f);
    const int32_t fps = zo_profile_getnamedelement("Fps");
    float best = 0.0f;
    int32_t n = 1;
    for (;;) {
        int32_t key = zo_keyboard_inkey();
        // Each load n is drawn for two frames, and the better of the two can raise the best rate.
        for (int32_t frame = 0; frame < 2; frame++) {
            zo_eng3d_clearscreen();
            zo_eng3d_begin3d();
            for (int32_t i = 0; i < n; i++)
                zo_scn3d_display(scene);
            zo_eng3d_end3d();
            zo_eng3d_flush();
            // Triangles per frame times frames per second: 5000 triangles drawn 10 times at 20
            // frames a second make 1000000. The product is formed in float because it can pass the
            // range of a 32-bit integer.
            float value = (float)triangles * (float)n * (float)zo_profile_getelementvalue(fps);
            if (value > best)
                best = value;
        }
        if (zo_driver_gettimer() >= BENCH_FRAMEMS)
            break;
        // The load grows by about a sixteenth: 16 becomes 18 and 160 becomes 171. The added 1
        // keeps it growing while n / 16 is still 0.
        n = n + n / 16 + 1;
        // The key was read before the two frames were drawn, so a set-up ended by Escape still
        // returns the rate it measured up to here.
        if (key == BENCH_ESCAPE) {
            *aborted = 1;
            break;
        }
    }
    // The scene goes while the engine it was installed in is still there.
    zo_scn3d_uninstall(scene);
    zo_driver_resettimer();
    zo_eng3d_uninstall();
    return best;
}

} // namespace

void zo_orvandel_benchmark()
{
    char line[ZO_STR_SIZE];
    zo_winbox_printconsol("");
    zo_winbox_printconsol("Welcome to the Orvandel Zo Benchmark program.");
    zo_winbox_printconsol("Please close all other applications before running the benchmark.");
    zo_str_copy(line, "Launch all the benchmark executables, fill question in the generated "
                      "zobenchmark.txt file, and then send it to ");
    zo_str_append(line, bench_contact);
    zo_winbox_printconsol(line);
    zo_winbox_printconsol("The benchmark can take few minutes, you can press esc for abort.");
    // An answer of 0 means yes. Any other answer leaves before the screen mode is changed or
    // anything is allocated.
    if (zo_winbox_request("Do you want to continue?", -1, -1) != 0)
        return;

    zo_ttexteditor *report = bench_newreport();
    zo_screen_setmode(640, 480, 16, -1, "");
    zo_profile_enable();
    int32_t triangles;
    zo_tscn3d *scene = bench_newscene(&triangles);
    // the check code's key lives in the option field, its default as shipped
    const int32_t code = zo_field_getnamedkeyint(zo_sys_getfield(), "orvandel_benchmarkcode", 0);
    // Shared by all runs and not cleared between them, so one Escape in any set-up is enough to
    // drop the report at the end.
    int32_t aborted = 0;
    for (const BenchSetup &setup : bench_setups) {
        float best = bench_run(setup, scene, triangles, &aborted);
        // 2147483520 is the largest float below 2 to the 31st. From there on the conversion to
        // int32_t could be out of range, which C++ leaves undefined, so the rate is pinned to
        // 2147483647.
        int32_t rate = best < 2147483520.0f ? (int32_t)best : 2147483647;
        zo_str_copy(line, "Benchmark result: ");
        zo_str_appenddec(line, rate);
        zo_str_append(line, " triangles per second (");
        zo_str_append(line, setup.name);
        // The exclusive or is its own inverse: applying the same key to the printed code gives the
        // rate back. With a key of 0 the code is the rate itself in hexadecimal, 3e8 for 1000.
        zo_str_appendhex(line, rate ^ code);
        zo_str_append(line, ").");
        zo_winbox_printconsol(line);
        bench_report(report, line);
    }
    zo_scn3d_free(scene);
    if (aborted) {
        zo_winbox_texteditorfree(report);
        return;
    }
    // The editor gets the address of the pointer and can change it, so report is tested again
    // before it is freed.
    if (zo_winbox_request("Do you want to edit and save result?", -1, -1) == 0)
        zo_winbox_texteditor("Benchmark", &report, -1, -1, -1, -1, 0);
    if (report)
        zo_winbox_texteditorfree(report);
    zo_winbox_consol(-1, -1);
}
