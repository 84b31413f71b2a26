// Fuzz target of the lossy picture coders and their storage states 6, 7 and 8. The
// first bytes choose what runs, the sides (1 to 64) and the depth; the rest is data:
//   0-2  a block stream of state 6, 7 or 8, packed with method 5 and unpacked
//   3-5  the same states given the data as their packed bytes
//   6    the data as raw pixels, packed into state 6, 7 or 8 and back, which must work
// Byte 3 also sets the channel write mask, so the masked drawing is covered too.
#include "fuzz/file_fuzz.h"

#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmapcoder.h"

#include <cstring>

namespace
{

const int32_t depths[4] = {8, 16, 24, 32};

// The picture takes the bytes as its packed data in the state.
void statefuzz_setpacked(zo_tbitmap *p, const uint8_t *data, int32_t size, int32_t state)
{
    zo_mem_deallocdebug(p->picture, __FILE__, __LINE__);
    p->picture = (uint8_t *)zo_mem_copyallocdebug(data, size, __FILE__, __LINE__);
    p->size = size;
    p->crunch = state;
}

// A picture that unpacked is raw at a depth of the engine.
void statefuzz_checkraw(zo_tbitmap *p)
{
    if (p->crunch != 0 || p->size != zo_bitmap_getrawsize(p->sizex, p->sizey, p->bitpixel))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4 || size > 65536)
        return 0;
    static const bool installed = (zo_bitmap_install(), true);
    (void)installed;
    int32_t what = data[0] % 7, sizex = data[1] % 64 + 1, sizey = data[2] % 64 + 1;
    int32_t state = 6 + data[3] % 3, depth = depths[data[3] >> 2 & 3];
    zo_bitmap_setglobalflag(data[3] & 0x80 ? data[3] >> 4 & 15 : 15);
    zo_bitmap_setquantization(data[3] & 0x10 ? 10 : 0);
    const uint8_t *payload = data + 4;
    int32_t length = (int32_t)size - 4;
    zo_tbitmap *p = zo_bitmap_create("fuzz", sizex, sizey, what == 6 ? depth : 24);
    if (what < 3) {
        // the stream as long as its state wants it; state 8 sizes it by its first byte
        state = 6 + what;
        p->bitpixel = state == 8 ? depth : (depth == 32 ? 32 : 24);
        int32_t n = state == 6 ? zo_bitmap_getzotcsize(p, depth == 32 ? 2 : 0)
                    : state == 7
                        ? (int32_t)(((sizex + 7) / 8) * ((sizey + 7) / 8) * (depth == 32 ? 48 : 40))
                        : zo_bitmap_getvqsize(p, length > 0 && payload[0] == 4 ? 4 : 2);
        uint8_t *stream = (uint8_t *)zo_mem_clearallocdebug(n, __FILE__, __LINE__);
        memcpy(stream, payload, (size_t)(length < n ? length : n));
        uint8_t *packed = (uint8_t *)zo_mem_allocdebug(zo_crunch_getsize(n), __FILE__, __LINE__);
        int32_t packedsize = n;
        if (zo_crunch_pack(stream, nullptr, packed, 0, &packedsize, 5) != 0)
            abort();
        statefuzz_setpacked(p, packed, packedsize, state);
        zo_mem_deallocdebug(packed, __FILE__, __LINE__);
        zo_mem_deallocdebug(stream, __FILE__, __LINE__);
        int32_t answer = zo_bitmap_decrunch(p);
        bool vqside = state != 8 || (length > 0 && (payload[0] == 2 || payload[0] == 4));
        if ((answer != 0) == vqside)
            abort(); // a whole stream always decodes, and state 8 only with a known side
        if (answer == 0)
            statefuzz_checkraw(p);
    } else if (what < 6) {
        p->bitpixel = depth;
        if (length > 0) {
            statefuzz_setpacked(p, payload, length, 6 + what - 3);
            if (zo_bitmap_decrunch(p) == 0)
                statefuzz_checkraw(p);
        }
    } else {
        int32_t n = (int32_t)(length < p->size ? length : p->size);
        memcpy(p->picture, payload, (size_t)n);
        zo_bitmap_setglobalflag(15);
        if (zo_bitmap_crunch(p, state) != 0 || p->crunch != state || zo_bitmap_decrunch(p) != 0)
            abort();
        statefuzz_checkraw(p);
        if (p->bitpixel != 24 && p->bitpixel != 32)
            abort();
    }
    // a picture left packed (damaged data) is freed as it is
    zo_bitmap_free(p);
    zo_bitmap_setglobalflag(15);
    filefuzz_checkclean();
    return 0;
}
