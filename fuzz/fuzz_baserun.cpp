// Fuzz target of a level in use: the input is a level file (a world with its BASE chunk)
// held in memory. A base that loads is checked, installed on each of the engine's paths
// and run: frames from where it starts, then a frame with the camera at each actor in
// turn; then uninstalled and freed. Its script package is dropped first: scripts are
// code, not data, and reach raw memory by design.
#include "fuzz/run_fuzz.h"

#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vubclass.h"

static void baserunfuzz_frame(zo_tbase *base, zotest::Render3DRecorder &recorder)
{
    zo_base_startmanage(base);
    zo_base_endmanage(base);
    zo_base_flush(base);
    recorder.clear();
}

static void baserunfuzz_run(zo_tbase *base, uint32_t path, zotest::Render3DRecorder &recorder)
{
    zo_eng3d_install(path, 90);
    zo_base_install(base);
    for (int32_t k = 0; k < 2; k++)
        baserunfuzz_frame(base, recorder);
    for (int32_t k = 0; k < zo_base_getnbactor(base); k++) {
        const zo_tactor *a = zo_base_getindexedactor(base, k);
        if (!a)
            continue;
        zo_base_setcamerapos(base, a->posx, a->posy, a->posz);
        zo_base_setcameraang(base, 0, (k & 3) * 2048, 0);
        baserunfuzz_frame(base, recorder);
    }
    zo_base_uninstall(base);
    zo_eng3d_uninstall();
    recorder.clear();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 262144)
        return 0;
    zotest::Render3DRecorder &recorder = runfuzz_start();
    static bool scripts = false;
    if (!scripts) {
        zo_vub_install();
        scripts = true;
    }
    zo_filememory_directinstall("fuzz.wld", data, (int32_t)size);
    zo_tbase *base = zo_base_load("fuzz.wld");
    zo_filememory_uninstall("fuzz.wld");
    if (base) {
        zo_base_check(base);
        void *package = nullptr;
        zo_base_getvuz(base, nullptr, &package);
        if (package)
            zo_mem_deallocdebug(package, __FILE__, __LINE__);
        zo_base_setvuz(base, 0, nullptr);
        for (uint32_t path : runfuzz_paths)
            baserunfuzz_run(base, path, recorder);
        zo_base_free(base);
    }
    filefuzz_checkclean();
    return 0;
}
