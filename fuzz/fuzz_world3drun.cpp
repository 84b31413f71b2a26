// Fuzz target of a world in use: the input is a world file held in memory. A world that
// loads is checked, installed with its materials on each of the engine's paths, drawn
// from every object of every sector in four headings, and asked there which sector holds
// the point and what a sphere and a cylinder touch; then uninstalled and freed.
#include "fuzz/run_fuzz.h"

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"

static void world3drunfuzz_queries(zo_tworld3d *w, int32_t sector, float x, float y, float z)
{
    const float radius = 20.0f;
    zo_world3d_testsector(w, -1, x, y, z);
    zo_world3d_testsector(w, sector, x, y, z);
    float px, py, pz, nx, ny, nz;
    zo_world3d_testcol3dsphere(w, 0xFFFFFFFFu, &px, &py, &pz, &nx, &ny, &nz, x, y, z, radius);
    float dx = x + radius, dy = y, dz = z - radius;
    zo_world3d_testcol3dcylinder(w, 0xFFFFFFFFu, &dx, &dy, &dz, &nx, &ny, &nz, x, y, z, radius);
    zo_world3d_issphereboxvisible(w, sector, x, y, z, radius, radius, radius, radius);
    zo_world3d_issectorrendered(w, sector);
    zo_world3d_issectorlinked(w, sector, zo_world3d_getcurrentsector(w));
}

static void world3drunfuzz_run(zo_tworld3d *w, uint32_t path, zotest::Render3DRecorder &recorder)
{
    zo_eng3d_install(path, 90);
    zo_world3d_install(w);
    zo_world3d_installmaterial3d(w);
    for (int32_t k = 0; k < w->nbsector; k++) {
        const zo_tscn3d *scene = w->sector[k].scene;
        for (int32_t i = 0; scene && i < scene->nbobj3d; i++) {
            const zo_tobj3d &o = scene->obj3d[i];
            for (int32_t heading = 0; heading < 4; heading++) {
                zo_world3d_setcamera(w, 0, heading * 2048, 0, o.posx, o.posy, o.posz);
                zo_world3d_startdisplay(w, 0);
                zo_world3d_enddisplay(w, 1);
                recorder.clear();
            }
            world3drunfuzz_queries(w, k, o.posx, o.posy, o.posz);
        }
    }
    zo_world3d_uninstallmaterial3d(w);
    zo_world3d_uninstall(w);
    zo_eng3d_uninstall();
    recorder.clear();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 262144)
        return 0;
    zotest::Render3DRecorder &recorder = runfuzz_start();
    zo_filememory_directinstall("fuzz.wld", data, (int32_t)size);
    zo_tworld3d *w = zo_world3d_load("fuzz.wld", nullptr);
    zo_filememory_uninstall("fuzz.wld");
    if (w) {
        zo_world3d_check(w);
        for (uint32_t path : runfuzz_paths)
            world3drunfuzz_run(w, path, recorder);
        zo_world3d_free(w);
    }
    filefuzz_checkclean();
    return 0;
}
