// Fuzz target of the on-screen keyboard's configuration: the input is installed as
// "config/keyboard/keyboard_FR.cfg" beside a fixed key list, the keyboard is built on a
// screen and every key is pressed (caps lock twice), then everything is deleted; the
// text never passes 256 characters nor the configured limit, and no block is left.
#include "fuzz/file_fuzz.h"

#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "framework/we_input.h"
#include "framework/wg_button.h"
#include "framework/wg_cursor.h"
#include "framework/wg_font.h"
#include "framework/wg_input.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_subtitle.h"
#include "game/menu/keyboard.h"

static const char keyboardfuzz_path[] = "config/keyboard/keyboard_FR.cfg";
static const char keyboardfuzz_keys[] = "config/keyboard/keys.txt";
// "ab1" and "AB1" in UTF-16LE with a byte-order mark
static const uint8_t keyboardfuzz_list[] = {0xFF, 0xFE, 'a', 0,   'b', 0,   '1', 0,    '\n',
                                            0,    'A',  0,   'B', 0,   '1', 0,   '\n', 0};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    static bool installed = false;
    if (!installed) {
        zo_bitmap_install();
        zo_screen_setmode(640, 528, 16, -1, "");
        filefuzz_limitmemory();
        installed = true;
    }
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    int32_t blocks = zo_lowmem_getnbusedblock();
    zo_filememory_directinstall(keyboardfuzz_path, data, (int32_t)size);
    zo_filememory_directinstall(keyboardfuzz_keys, keyboardfuzz_list, sizeof keyboardfuzz_list);
    {
        WGScreen *screen = new WGScreen;
        WGScreenDesc desc;
        desc.name = "fuzz";
        screen->Create(&desc);
        screen->Display();
        auto *keyboard = new DizozeMenuHelperKeyboard(nullptr, screen);
        keyboard->InitKeyboard();
        for (int round = 0; round < 3; round++) {
            for (int i = 0; i < screen->GetWidgetCount(); i++) {
                WGWidget *w = screen->GetWidget(i);
                if (w && w != keyboard->GetCapsLockButton())
                    w->OnEvent(WG_EVENT_PRESS, WGInput::A);
            }
            if (keyboard->GetCapsLockButton())
                keyboard->GetCapsLockButton()->OnEvent(WG_EVENT_PRESS, WGInput::MouseFirst);
        }
        const uint32_t length = keyboard->GetTextLength();
        if (length > DizozeMenuHelperKeyboard::MaxText ||
            (int64_t)length > (keyboard->GetMaxLength() > 0 ? keyboard->GetMaxLength() : 0) ||
            keyboard->GetText()[length] != 0)
            abort();
        delete keyboard;
        delete WGScreenManager::getexistinginstance();
        delete WGCursor::getexistinginstance();
        delete WEGameController::getexistinginstance();
        delete WGInput::getexistinginstance();
        delete WEInputManager::getexistinginstance();
        delete WGSoundManager::getexistinginstance();
        delete WGSubTitle::getexistinginstance();
        delete WGFont::getexistinginstance();
    }
    zo_filememory_uninstall(keyboardfuzz_keys);
    zo_filememory_uninstall(keyboardfuzz_path);
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
