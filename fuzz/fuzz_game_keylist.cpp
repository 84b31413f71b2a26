// Fuzz target of the on-screen keyboard's key list reader: the input is installed as
// the key list (any bytes: odd lengths, no byte-order mark, lines of any length) and
// read; a layout never holds more than 256 keys, layout 1 never more than layout 0,
// and every key is its character followed by a 0 unit.
#include "fuzz/file_fuzz.h"

#include "game/menu/keyboard.h"

static const char keylistfuzz_path[] = "config/keyboard/keylist_FR.txt";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    zo_filememory_directinstall(keylistfuzz_path, data, (int32_t)size);
    int32_t h = -1;
    zo_file_open(keylistfuzz_path, &h, 1);
    uint16_t keys[DizozeMenuHelperKeyboard::NbLayout][DizozeMenuHelperKeyboard::KeyUnits];
    int32_t counts[DizozeMenuHelperKeyboard::NbLayout];
    const int first = DizozeMenuHelperKeyboard::ReadKeyList(zo_file_error == 0 ? h : -1,
                                                            (int32_t)size, keys, counts);
    if (zo_file_error == 0)
        zo_file_close(h);
    zo_filememory_uninstall(keylistfuzz_path);
    if (first != counts[0] || counts[0] < 0 || counts[0] > DizozeMenuHelperKeyboard::MaxKey ||
        counts[1] < 0 || counts[1] > counts[0])
        abort();
    for (int layout = 0; layout < DizozeMenuHelperKeyboard::NbLayout; layout++)
        for (int k = 0; k < DizozeMenuHelperKeyboard::MaxKey; k++)
            if (keys[layout][2 * k + 1] != 0 || (k >= counts[layout] && keys[layout][2 * k] != 0))
                abort();
    filefuzz_checkclean();
    return 0;
}
