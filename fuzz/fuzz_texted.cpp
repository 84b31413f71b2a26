// Fuzz target of the script text editor's key handler: the input is a stream of key
// codes fed to an editor on a small document, 0xFF followed by two bytes queueing a
// cursor entry (column, line) as the editor's own commands do. The document keeps at
// least one line, no line passes 511 characters and the cursor stays inside it; no
// file is left open.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_mem.h"
#include "tools/desktop/zo_texted.h"

#include <cstring>
#include <string>

// Keys whose commands open dialogs or touch files (F5 to F11) are left out.
static int32_t textedfuzz_key(uint8_t b)
{
    if (b >= ZO_TEXTED_KEYF1 + 4 && b <= ZO_TEXTED_KEYF1 + 10)
        return 0;
    return b;
}

static void textedfuzz_check(zo_ttexted *e)
{
    zo_ttexteditor *d = e->document;
    if (d->nbline < 1 || d->nbentry != d->nbline)
        abort();
    for (int32_t i = 0; i < d->nbline; i++)
        if (strnlen(d->line + (intptr_t)i * ZO_TEXTEDITOR_LINESIZE, ZO_TEXTEDITOR_LINESIZE) >
            ZO_TEXTED_LINEMAX)
            abort();
    const int32_t line = *zo_texted_cursorline(), column = *zo_texted_cursorcolumn();
    if (line < 0 || line >= d->nbline || column < 0 ||
        column > (int32_t)strnlen(d->line + (intptr_t)line * ZO_TEXTEDITOR_LINESIZE, 512))
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    zo_ttexteditor *d = zo_winbox_texteditornew();
    zo_winbox_texteditorinsertline(d, "label main", -1, -1, -1);
    zo_winbox_texteditorinsertline(d, std::string(505, 'x').c_str(), 0xF800, -1, -1);
    zo_winbox_texteditorsetstartupcursor(0, 0);
    zo_ttexted e;
    zo_texted_begin(&e, d, 48, 12, 0);
    zo_texted_clamp(&e);
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0xFF && i + 2 < size) {
            zo_texted_queuecursor(&e, (int32_t)data[i + 1] * 3 - 40, (int32_t)data[i + 2] - 8);
            i += 2;
        } else if (int32_t key = textedfuzz_key(data[i])) {
            zo_texted_key(&e, key);
        }
        while (!zo_texted_queueempty(&e)) {
            if (const int32_t key = zo_texted_next(&e, 0))
                zo_texted_key(&e, key);
        }
        textedfuzz_check(&e);
    }
    zo_texted_end(&e);
    zo_winbox_texteditorfree(e.document);
    zo_texted_clearclip();
    filefuzz_checkclean();
    return 0;
}
