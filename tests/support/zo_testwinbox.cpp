// The window toolkit installed for tests, and pointer actions aimed at windows.
#include "tests/support/zo_testwinbox.h"

#include "engine/files/zo_filememory.h"
#include "engine/files/zo_filevirtual.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testinput.h"

namespace zotest
{

static const char k_builtin[] = "zotest_winbox_builtin.dsk";

DriverOptions WinboxRun::options()
{
    DriverOptions o;
    o.memorysize = 16 << 20; // the screen, the skin and the windows' saved backgrounds
    return o;
}

WinboxRun::WinboxRun() : m_run(options())
{
    zo_orvandel_install(0);
    zo_screen_setmode(640, 528, 16, -1, "");
    if (!zo_winbox_isinstalled() && zo_orvandel_getfilebuffersize() > 0) {
        // the skin lives on the built-in disk, which start-up mounts only while it runs
        zo_filememory_directinstall(k_builtin, zo_orvandel_getfilebufferpointer(),
                                    zo_orvandel_getfilebuffersize());
        zo_tfilevirtual *disk = zo_filevirtual_insert(k_builtin, 0);
        zo_winbox_install();
        if (disk)
            zo_filevirtual_delete(disk);
        zo_filememory_uninstall(k_builtin);
    }
    zo_mouse_resetclipping();
}

WinboxRun::~WinboxRun()
{
    zo_winbox_uninstall();
    zo_orvandel_uninstall();
}

bool WinboxRun::installed() const
{
    return zo_winbox_isinstalled() != 0;
}

bool clickRessource(zo_twbwindow *window, const char *name)
{
    if (!window || zo_winbox_windowgetsizexressource(window, name) == 0)
        return false;
    int32_t x = zo_winbox_windowgetrealposxressource(window, name) +
                zo_winbox_windowgetsizexressource(window, name) / 2;
    int32_t y = zo_winbox_windowgetrealposyressource(window, name) +
                zo_winbox_windowgetsizeyressource(window, name) / 2;
    inputWait(1); // a button released just before reads as up, so the click is a press
    inputClick(x, y);
    return true;
}

void closeWindow(zo_twbwindow *window)
{
    int32_t pw = ptr_twinbox->winbutton ? zo_bitmap_getsizex(ptr_twinbox->winbutton) : 0;
    int32_t outer = window->sizex + 2 * window->headsizex;
    inputWait(1);
    inputClick(window->x + outer - 1 - pw / 4, window->y + 1);
}

} // namespace zotest
