// Fuzz target of the include expansion: the input holds up to four source files
// separated by NUL bytes, installed as the memory files f0.vub to f3.vub, and f0.vub
// is gathered with its includes (which may name each other, themselves or nothing).
// The gather must stay within its budget, answer text only with a size, and leave no
// file, header table or nesting count behind.
#include "fuzz/vub_fuzz.h"

#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubtools_build.h"

#include <cstdlib>
#include <cstring>

enum { READVUBFUZZ_NBFILE = 4 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    char names[READVUBFUZZ_NBFILE][8];
    size_t start = 0;
    for (int32_t i = 0; i < READVUBFUZZ_NBFILE; i++) {
        std::memcpy(names[i], "f0.vub", 7);
        names[i][1] = (char)('0' + i);
        const void *nul = start < size ? std::memchr(data + start, 0, size - start) : nullptr;
        size_t end = nul ? (size_t)((const uint8_t *)nul - data) : size;
        if (end > start)
            zo_filememory_directinstall(names[i], data + start, (int32_t)(end - start));
        start = end < size ? end + 1 : size;
    }

    int32_t n = -1;
    char *text = nullptr;
    zo_vubtools_readvub(names[0], &n, &text);
    if ((text == nullptr) != (n == 0) || n < 0 || n > (64 << 20))
        abort();
    if (text)
        zo_mem_deallocdebug(text, __FILE__, __LINE__);
    if (ptr_tvubtools->includedepth != 0)
        abort();

    for (int32_t i = 0; i < READVUBFUZZ_NBFILE; i++)
        zo_filememory_uninstall(names[i]);
    // an include may have loaded a precompiled header into the compiler's tables
    zo_vub_finishprecompilation();
    zo_vub_freeall();
    vubfuzz_checkempty();
    return 0;
}
