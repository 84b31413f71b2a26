// Fuzz target of the FIEL loader: the input is a field file held in memory. A field
// that loads has terminated slots, and writing it and reading it back gives the
// same keys, ids, colours, sub-fields and document.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_field.h"
#include "engine/data/zo_texteditor.h"

#include <cstring>

static void fielfuzz_same(zo_tfield *a, zo_tfield *b, int32_t depth)
{
    if (!a || !b) {
        if (a != b)
            abort();
        return;
    }
    if (depth > ZO_FIELD_MAXDEPTH || strcmp(a->name, b->name) != 0 || a->nbkey != b->nbkey)
        abort();
    for (int32_t i = 0; i < a->nbkey; i++) {
        const zo_tfieldkey &x = a->key[i], &y = b->key[i];
        if (x.name[63] || x.value[127] || x.control[63])
            abort(); // every slot ends within itself
        if (memcmp(x.name, y.name, 64) || memcmp(x.value, y.value, 128) ||
            memcmp(x.control, y.control, 64) || x.id != y.id || x.color != y.color)
            abort();
        fielfuzz_same(x.field, y.field, depth + 1);
    }
    if ((a->texteditor == nullptr) != (b->texteditor == nullptr) ||
        (a->texteditor && zo_winbox_texteditorcmp(a->texteditor, b->texteditor) != 0))
        abort();
}

static zo_tfield *fielfuzz_load(const char *name, const void *data, int32_t size)
{
    zo_filememory_directinstall(name, data, size);
    int32_t h;
    zo_file_open(name, &h, 1);
    zo_tfield *f = zo_field_loadchunck(h, size, 0);
    zo_file_close(h);
    zo_filememory_uninstall(name);
    return f;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    zo_tfield *f = fielfuzz_load("fuzz.fld", data, (int32_t)size);
    if (f) {
        zo_filememory_directcreate("again.fld");
        int32_t h;
        zo_file_open("again.fld", &h, 0);
        zo_field_savechunck(f, h);
        zo_file_close(h);
        void *buffer = nullptr;
        int32_t saved = 0;
        zo_filememory_getbuffer("again.fld", &buffer, &saved);
        zo_tfield *back = fielfuzz_load("copy.fld", buffer, saved);
        zo_filememory_uninstall("again.fld");
        if (!back)
            abort(); // what the engine writes it reads
        fielfuzz_same(f, back, 0);
        zo_field_free(back);
        zo_field_free(f);
    }
    filefuzz_checkclean();
    return 0;
}
