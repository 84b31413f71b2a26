// The start-up notice screens: two pictures in the system's language shown a, b, a,
// b on the engine's 2D screen, faded in and out, each cut short by a button.
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

#include <string>

#include "engine/classes/zo_joystick.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_screen.h"
#include "platform/sdk/sc.h"

namespace
{

constexpr int32_t k_fadems = 500;
constexpr int32_t k_showms = 5000;
constexpr int32_t k_firstwaitms = 1200; // the first picture ignores buttons this long
constexpr int32_t k_nbbutton = 9;

const char *languageword(int32_t language)
{
    switch (language) {
    case 0:
        return "japanese";
    case 2:
        return "german";
    case 3:
        return "french";
    case 4:
        return "spanish";
    case 5:
        return "italian";
    case 6:
        return "dutch";
    case 7:
    case 8:
        return "chinese";
    case 9:
        return "korean";
    default:
        return "english";
    }
}

// A notice picture unpacked and sized to the screen; null when the disc lacks it.
zo_tbitmap *loadnotice(const std::string &name)
{
    zo_tbitmap *picture = zo_bitmap_load(name.c_str());
    if (picture) {
        zo_bitmap_crunch(picture, 0);
        zo_bitmap_changesize(picture, zo_screen_getsizex(), zo_screen_getsizey());
    }
    return picture;
}

// Shows one frame and answers its duration.
int32_t frame(zo_tbitmap *picture, int32_t mode, int32_t factor)
{
    zo_screen_clear();
    zo_screen_drawbitmap(0, 0, picture, mode, 255, factor, factor, factor);
    zo_screen_flush();
    int32_t d = zo_driver_gettimer();
    return d > 0 ? d : 1;
}

void fade(zo_tbitmap *picture, bool in)
{
    for (int32_t t = 0; t < k_fadems;) {
        int32_t f = t * 255 / k_fadems;
        t += frame(picture, 1, in ? f : 255 - f);
    }
}

bool anybutton()
{
    for (int32_t b = 0; b < k_nbbutton; b++)
        if (zo_joystick::getbutton(0, b) != 0)
            return true;
    return false;
}

} // namespace

void zo_lowdriver_displaysplashscreen()
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    zo_lowdriver_extsetint(ZO_EXT_HOMEMENU, 0);
    void *savedheap = zo_lowmem_getprimaryheap();
    if (g.mem1heap)
        zo_lowmem_setprimaryheap(g.mem1heap);
    const std::string word = languageword(SCGetLanguage() & 0xFF);
    zo_tbitmap *pictures[2] = {loadnotice("wii/strapa_" + word + ".kvx"),
                               loadnotice("wii/strapb_" + word + ".kvx")};
    zo_driver_settimer();
    fade(pictures[0], true);
    zo_tbitmap *shown = pictures[0];
    bool cut = false;
    for (int32_t phase = 0; phase < 4 && !cut; phase++) {
        shown = pictures[phase % 2];
        for (int32_t elapsed = 0; elapsed < k_showms && !cut;) {
            elapsed += frame(shown, 0, 255);
            cut = (phase > 0 || elapsed > k_firstwaitms) && anybutton();
        }
    }
    fade(shown, false);
    zo_screen_clear();
    zo_screen_flush();
    zo_driver_resettimer();
    for (zo_tbitmap *p : pictures)
        if (p)
            zo_bitmap_free(p);
    zo_lowmem_setprimaryheap(savedheap);
    zo_lowdriver_extsetint(ZO_EXT_HOMEMENU, 1);
}
