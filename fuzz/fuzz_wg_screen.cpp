// Fuzz target of the framework's screen configuration files: the input is installed as
// a file and built into a screen by the screen manager; the screen never holds more
// widgets than the file holds keys, every widget is rendered and updated once, and
// deleting the manager (with its screens and widgets) leaves no block.
#include "fuzz/wg_fuzz.h"

#include "framework/wg_screen.h"
#include "framework/wg_widget.h"

static const char wgscreenfuzz_path[] = "screens/fuzz.cfg";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    // the file is uninstalled as soon as the screen is built, so the run installs none
    wgfuzz_run({}, 0.0f, [&] {
        zo_filememory_directinstall(wgscreenfuzz_path, data, (int32_t)size);
        bool readable;
        const int32_t keys = wgfuzz_countkeys(wgscreenfuzz_path, &readable);
        WGScreenManager *manager = WGScreenManager::getinstance();
        WGScreen *screen = manager->CreateOneScreenFromCFG(wgscreenfuzz_path);
        zo_filememory_uninstall(wgscreenfuzz_path);
        if (readable != (screen != nullptr))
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
        wgfuzz_freeinput();
    });
    return 0;
}
