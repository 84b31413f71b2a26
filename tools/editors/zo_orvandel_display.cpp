// The engine desktop's redraw: the base editor's 3D view of the current base, drawn
// with an engine installed from the options for this one frame.
#include "tools/editors/zo_orvandel_display.h"

#include "engine/media/zo_sound.h"
#include "engine/startup/zo_orvandel.h"
#include "tools/editors/zo_baseed.h"

void zo_orvandel_display(int32_t redraw)
{
    if (!redraw)
        return;
    zo_tbase *base = zo_baseed_getptrbase();
    zo_orvandel_installeng3d(0);
    zo_sound_init();
    zo_baseed_installdisplay(base);
    zo_baseed_display(base);
    zo_baseed_uninstalldisplay(base);
    zo_sound_reset();
    zo_orvandel_uninstalleng3d();
}
