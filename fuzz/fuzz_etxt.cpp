// Fuzz target of the ETXT loader: the input is a text document chunk held in memory.
// A document that loads unpacks, holds terminated lines, and is written and read
// back equal; a small one also survives packing.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_texteditor.h"

#include <cstring>

static zo_ttexteditor *etxtfuzz_load(const char *name, const void *data, int32_t size)
{
    zo_filememory_directinstall(name, data, size);
    int32_t h;
    zo_file_open(name, &h, 1);
    zo_ttexteditor *d = zo_winbox_texteditorloadchunck(h, size, 0);
    zo_file_close(h);
    zo_filememory_uninstall(name);
    return d;
}

static zo_ttexteditor *etxtfuzz_roundtrip(zo_ttexteditor *d)
{
    zo_filememory_directcreate("again.etx");
    int32_t h;
    zo_file_open("again.etx", &h, 0);
    zo_winbox_texteditorsavechunck(d, h);
    zo_file_close(h);
    void *buffer = nullptr;
    int32_t saved = 0;
    zo_filememory_getbuffer("again.etx", &buffer, &saved);
    zo_ttexteditor *back = etxtfuzz_load("copy.etx", buffer, saved);
    zo_filememory_uninstall("again.etx");
    return back;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    zo_ttexteditor *d = etxtfuzz_load("fuzz.etx", data, (int32_t)size);
    if (!d) {
        filefuzz_checkclean();
        return 0;
    }
    // saved as loaded (possibly packed), then compared unpacked
    zo_ttexteditor *back = etxtfuzz_roundtrip(d);
    if (!back || zo_winbox_texteditorcmp(d, back) != 0)
        abort();
    if (d->level != 0 || d->nbentry != d->nbline)
        abort();
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbline(d); i++) {
        char *text = nullptr;
        int32_t picture = 0;
        zo_winbox_texteditorgetline(d, &text, nullptr, &picture, i);
        if (!text || !memchr(text, 0, 512))
            abort();
    }
    zo_winbox_texteditorfree(back);
    if (zo_winbox_texteditorgetnbline(d) <= 64) {
        zo_ttexteditor *copy = zo_winbox_texteditorcopy(d);
        zo_winbox_texteditorcrunch(copy, 5);
        back = etxtfuzz_roundtrip(copy);
        if (!back || zo_winbox_texteditorcmp(d, back) != 0 || zo_winbox_texteditorcmp(d, copy) != 0)
            abort();
        zo_winbox_texteditorfree(back);
        zo_winbox_texteditorfree(copy);
    }
    zo_winbox_texteditorfree(d);
    filefuzz_checkclean();
    return 0;
}
