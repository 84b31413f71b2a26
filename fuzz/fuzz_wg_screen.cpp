// Fuzz target of the framework's screen configuration files: the input is installed as
// a file and built into a screen by the screen manager; the screen never holds more
// widgets than the file holds keys, every widget is rendered and updated once, and
// deleting the manager (with its screens and widgets) leaves no block.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_field.h"
#include "engine/kernel/zo_lowmem.h"
#include "framework/we_input.h"
#include "framework/wg_cursor.h"
#include "framework/wg_font.h"
#include "framework/wg_input.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_utils.h"
#include "framework/wg_widget.h"

static const char wgscreenfuzz_path[] = "screens/fuzz.cfg";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    int32_t blocks = zo_lowmem_getnbusedblock();
    zo_filememory_directinstall(wgscreenfuzz_path, data, (int32_t)size);
    {
        zo_tfield *field = WGUtils::CreateFieldFromFile(wgscreenfuzz_path);
        int32_t keys = field ? zo_field_getnbkey(field) : 0;
        if (field)
            zo_field_free(field);
        WGScreenManager *manager = WGScreenManager::getinstance();
        WGScreen *screen = manager->CreateOneScreenFromCFG(wgscreenfuzz_path);
        zo_filememory_uninstall(wgscreenfuzz_path);
        if ((size == 0) != (screen == nullptr))
            abort();
        if (screen) {
            if (screen->GetWidgetCount() > keys || manager->GetCurrentScreen() != screen)
                abort();
            screen->Display();
            screen->Update();
            screen->Render();
            screen->Hide();
        }
        delete manager;
        delete WGCursor::getexistinginstance();
        delete WEGameController::getexistinginstance();
        delete WGInput::getexistinginstance();
        delete WEInputManager::getexistinginstance();
        delete WGSoundManager::getexistinginstance();
        delete WGSubTitle::getexistinginstance();
        delete WGFont::getexistinginstance();
    }
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
