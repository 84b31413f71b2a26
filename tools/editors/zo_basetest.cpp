// The base editor's two looks at a base outside its own view: the preview, the base
// installed for display with every actor shown under the editor's free camera, and the
// test run, the base installed with its scripts and run frame by frame as the game runs
// it.
#include "engine/base/zo_base.h"
#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base_collision.h"
#include "engine/base/zo_base_run.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/media/zo_sound.h"
#include "engine/startup/zo_orvandel.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_worldcmd.h"

// Two blocking loops borrow the sound layer, the 3D engine and the base, and give them back in
// reverse order before the editor returns to ZO_BASEED_EDITING. The display loop moves the camera
// held in ptr_tbaseed, so the editor keeps the position where the flight ended. The run loop
// leaves the frame to zo_base_manage and just watches for the end, with the fast rendering option
// held at "0" meanwhile.
static const char basetest_fastrendering[] = "baseeditor_fastrendering";

enum {
    TURN_SHIFT = 6,
    STOPKEY = 0,  // logical key that ends the test run
    RUNNING = -1, // zo_base_manage's answer while the base goes on
};

void zo_baseed_testbase(zo_tbase *base)
{
    zo_tbaseed *e = ptr_tbaseed;
    if (!base) {
        // With no base the loaded world is previewed, or failing that the loaded scene; with
        // neither, nothing happens.
        if (e->world3d)
            zo_baseed_testworld3d(e->world3d);
        else if (e->scn3d)
            zo_baseed_testscn3d(e->scn3d);
        return;
    }
    if (!zo_base_getworld3d(base))
        return;
    zo_baseed_seteditmode(ZO_BASEED_VIEW);
    zo_sound_init();
    zo_orvandel_installeng3d(ZO_WORLDCMD_HARDWARE);
    zo_base_install(base);
    // Display is switched on for all the actors after the install, and nothing here switches it
    // back.
    for (int32_t i = 0, n = zo_base_getnbactor(base); i < n; i++)
        zo_actor_setdisplayon(zo_base_getindexedactor(base, i));
    zo_tworldcmdcamera c = {};
    while (!zo_mouse_isinputclosed()) {
        zo_tworldcmdinput in;
        zo_worldcmd_readinput(&in);
        zo_worldcmd_freecamera(&c, &in, TURN_SHIFT);
        // p points into the editor's own camera, so a collision correction changes the position
        // kept there. The same three floats go in by value as the start and by address as the
        // result, which works because the values are copied before the call begins.
        float *p = e->camerapos;
        if (c.collision) {
            float nx, ny, nz;
            zo_base_testcol3dsphere(base, ZO_WORLDCMD_MASK, &p[0], &p[1], &p[2], &nx, &ny, &nz,
                                    p[0], p[1], p[2], (float)ZO_WORLDCMD_RADIUS, ZO_BASE_COLWORLD);
        }
        zo_base_setcamerapos(base, p[0], p[1], p[2]);
        zo_base_setcameraang(base, e->cameraang[0], e->cameraang[1], e->cameraang[2]);
        zo_base_startdisplay(base);
        zo_base_enddisplay(base);
        zo_eng3d_flush();
        zo_eng3d_clearscreen();
        if (in.key == ZO_BASEED_ESCAPE)
            break;
    }
    zo_base_uninstall(base);
    zo_eng3d_uninstall();
    zo_sound_reset();
    zo_baseed_seteditmode(ZO_BASEED_EDITING);
}

void zo_baseed_test(zo_tbase *base)
{
    if (!base || !zo_base_getworld3d(base))
        return;
    zo_tfield *options = zo_sys_getfield();
    const char *value = zo_field_getnamedkeyvalue(options, basetest_fastrendering);
    // The option must be read before it is overwritten. A missing option counts as 0 and a value
    // with no readable number as -1, so the latter is put back as "1" at the end.
    const int32_t remembered =
        value ? zo_field_getnamedkeyint(options, basetest_fastrendering, -1) : 0;
    zo_field_setnamedkeyvalue(options, basetest_fastrendering, "0");

    zo_baseed_seteditmode(ZO_BASEED_TESTRUN);
    zo_driver_settimer();
    zo_keyboard_install();
    zo_sound_init();
    zo_orvandel_installeng3d(ZO_WORLDCMD_HARDWARE);
    zo_base_install(base);
    for (;;) {
        if (zo_base_manage(base) != RUNNING)
            break;
        if (zo_keyboard_getkey(STOPKEY) || zo_mouse_isinputclosed())
            break;
    }
    // Teardown mirrors the setup: base, engine, sound, keyboard, then timer.
    zo_base_uninstall(base);
    zo_eng3d_uninstall();
    zo_sound_reset();
    zo_keyboard_uninstall();
    zo_driver_resettimer();
    zo_baseed_seteditmode(ZO_BASEED_EDITING);
    if (remembered != 0)
        zo_field_setnamedkeyvalue(options, basetest_fastrendering, "1");
}
