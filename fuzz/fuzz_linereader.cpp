// Fuzz target of the line readers: the input is read as a file and as memory, in
// 8-bit and 16-bit units, raw and with comments, and as a text document. Every call
// moves on, every line fits its buffer, and the end answers -1.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_unicode.h"
#include "engine/data/zo_vubline.h"

#include <cstring>
#include <initializer_list>

typedef int32_t (*linefuzz_file8)(int32_t, int32_t, char *, int32_t *);
typedef int32_t (*linefuzz_file16)(int32_t, int32_t, char16_t *, int32_t *);
typedef int32_t (*linefuzz_memory8)(const void *, int32_t, char *, int32_t *);
typedef int32_t (*linefuzz_memory16)(const void *, int32_t, char16_t *, int32_t *);

static size_t linefuzz_length(const char *t)
{
    return strlen(t);
}
static size_t linefuzz_length(const char16_t *t)
{
    size_t n = 0;
    while (t[n])
        n++;
    return n;
}

// Runs a reader over the source until it answers -1.
template <typename U, typename Read> static void linefuzz_walk(int32_t size, Read read)
{
    U buffer[512];
    int32_t position = 0, calls = 0;
    for (;;) {
        int32_t before = position;
        int32_t answer = read(buffer, &position);
        if (answer == -1)
            break;
        if (answer != 0 || position <= before || linefuzz_length(buffer) > 511)
            abort();
        if (++calls > size + 1)
            abort(); // every line consumes at least one unit
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    int32_t n = (int32_t)size;
    zo_filememory_directinstall("fuzz.txt", data, n);
    int32_t h;
    zo_file_open("fuzz.txt", &h, 1);
    for (linefuzz_file8 r : {zo_vub_readrawline, zo_vub_readline})
        linefuzz_walk<char>(n, [&](char *b, int32_t *p) { return r(h, n, b, p); });
    for (linefuzz_file16 r : {zo_vub_unicodereadrawline, zo_vub_unicodereadline})
        linefuzz_walk<char16_t>(n, [&](char16_t *b, int32_t *p) { return r(h, n, b, p); });
    zo_file_close(h);
    zo_filememory_uninstall("fuzz.txt");
    for (linefuzz_memory8 r : {zo_vub_readvirtualrawline, zo_vub_readvirtualline})
        linefuzz_walk<char>(n, [&](char *b, int32_t *p) { return r(data, n, b, p); });
    for (linefuzz_memory16 r : {zo_vub_unicodereadvirtualrawline, zo_vub_unicodereadvirtualline})
        linefuzz_walk<char16_t>(n, [&](char16_t *b, int32_t *p) { return r(data, n, b, p); });

    // the 16-bit splitter over the 16-bit lines
    int32_t position = 0;
    char16_t line[512], field[512];
    while (zo_vub_unicodereadvirtualline(data, n, line, &position) == 0)
        for (int32_t k = 0; k < 5; k++) {
            int32_t r = zo_vub_unicodegetfield(field, line, k);
            if (r < -1 || r > 255 || linefuzz_length(field) > 511)
                abort();
        }

    zo_ttexteditor *d = zo_winbox_texteditorcreatefrombuffer((const char *)data, n);
    char buffer[512];
    int32_t index = 0, lines = 0;
    while (zo_vub_readwbtexteditorline(d, buffer, &index) == 0) {
        if (strlen(buffer) > 511 || index != ++lines)
            abort();
    }
    if (lines != zo_winbox_texteditorgetnbline(d))
        abort();
    zo_winbox_texteditorfree(d);
    filefuzz_checkclean();
    return 0;
}
