// Fuzz target of the on-screen keyboard's configuration: the input is installed as
// "config/keyboard/keyboard_FR.cfg" beside a fixed key list, the keyboard is built on a
// screen and every key is pressed (caps lock twice), then everything is deleted; the
// text never passes 256 characters nor the configured limit, and no block is left.
#include "fuzz/wg_fuzz.h"

#include "framework/wg_button.h"
#include "framework/wg_screen.h"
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
    wgfuzz_boot();
    const std::initializer_list<WGFuzzFile> files = {
        {keyboardfuzz_path, data, size},
        {keyboardfuzz_keys, keyboardfuzz_list, sizeof keyboardfuzz_list}};
    wgfuzz_run(files, 0.0f, [&] {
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
        wgfuzz_freeinput();
    });
    return 0;
}
