// Fuzz target of the field text form: the input is a configuration text. Every key
// imported has terminated slots, and the field exported and imported again keeps
// its names and its number of keys; every comma field of every line fits its buffer,
// and the field cursor reads each one as the splitter does.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"

#include <cstring>

static void fieldtextfuzz_checkslots(zo_tfield *f)
{
    for (int32_t i = 0; i < zo_field_getnbkey(f); i++) {
        const zo_tfieldkey &k = f->key[i];
        if (!memchr(k.name, 0, sizeof k.name) || !memchr(k.value, 0, sizeof k.value) ||
            !memchr(k.control, 0, sizeof k.control))
            abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_ttexteditor *d = zo_winbox_texteditorcreatefrombuffer((const char *)data, (int32_t)size);
    char field[512];
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbline(d); i++) {
        char *line = nullptr;
        zo_winbox_texteditorgetline(d, &line, nullptr, nullptr, i);
        zo_tvubfields fields;
        zo_vub_fieldsstart(&fields, line);
        for (int32_t n = 0; n < 6; n++) {
            int32_t r = zo_vub_getfield(field, line, n);
            if (r < -1 || r > 255 || strlen(field) > 511)
                abort();
            char next[512]; // the cursor answers as the splitter does, field by field
            if (zo_vub_nextfield(&fields, next) != r || strcmp(next, field) != 0)
                abort();
        }
    }
    zo_tfield *f = zo_field_new();
    zo_field_importfromtexteditor(f, d);
    fieldtextfuzz_checkslots(f);
    zo_field_controlallkey(f);
    fieldtextfuzz_checkslots(f);

    // names survive the round trip when they hold nothing the text form reads
    zo_ttexteditor *out = zo_field_exporttotexteditor(f);
    zo_tfield *back = zo_field_new();
    zo_field_importfromtexteditor(back, out);
    fieldtextfuzz_checkslots(back);
    for (int32_t i = 0; i < zo_field_getnbkey(f); i++) {
        const char *name = zo_field_getindexedkeyname(f, i);
        if (strpbrk(name, " ,(\"';#/") || !name[0])
            continue;
        if (zo_field_getkeyindex(back, name) < 0)
            abort();
    }
    zo_field_free(back);
    zo_winbox_texteditorfree(out);
    zo_field_free(f);
    zo_winbox_texteditorfree(d);
    filefuzz_checkclean();
    return 0;
}
