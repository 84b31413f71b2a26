// Storage states of a picture's data: packing with the compressor's methods and back
// to raw pixels. Every packed form unpacks within its stored size.
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapcoder.h"

#include "engine/data/zo_str.h"
#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

typedef int32_t (*bitmap_statefunction)(zo_tbitmap *picture, int32_t state);

static void bitmap_stateerror(zo_tbitmap *picture, const char *function, int32_t state,
                              const char *what)
{
    char text[ZO_STR_SIZE];
    zo_str_copy(text, "storage state ");
    zo_str_appenddec(text, state);
    zo_str_append(text, what);
    zo_sys_loaderror(function, picture->name, text);
}

// Replaces the pixel data by a block of size bytes in the given state.
static void bitmap_setdata(zo_tbitmap *picture, uint8_t *data, int32_t size, int32_t state)
{
    zo_mem_deallocdebug(picture->picture, __FILE__, __LINE__);
    picture->picture = data;
    picture->size = size;
    picture->crunch = state;
}

// Shrinks a scratch block to the packed size, so a packed picture holds no slack.
static uint8_t *bitmap_shrink(uint8_t *block, int32_t size)
{
    return (uint8_t *)zo_mem_reallocdebug(block, size, __FILE__, __LINE__);
}

// States 1 to 5: the raw pixels packed with the method of the same number.
static int32_t bitmap_packmethod(zo_tbitmap *picture, int32_t state)
{
    if (zo_bitmap_decrunch(picture) != 0)
        return -1;
    int32_t n = zo_bitmap_getrawsize(picture->sizex, picture->sizey, picture->bitpixel);
    int32_t capacity = n < 0 ? -1 : zo_crunch_getsize(n);
    // raw data may run on past the pixels (a .kvq picture's signature): only the pixels
    // are packed
    if (n < 0 || n > picture->size || capacity < 0) {
        bitmap_stateerror(picture, "zo_bitmap_crunch", state, ": picture too large!");
        return -1;
    }
    uint8_t *packed = (uint8_t *)zo_mem_allocdebug(capacity, __FILE__, __LINE__);
    int32_t size = n;
    if (zo_crunch_pack(picture->picture, nullptr, packed, 0, &size, state) != 0 || size < 1) {
        zo_mem_deallocdebug(packed, __FILE__, __LINE__);
        bitmap_stateerror(picture, "zo_bitmap_crunch", state, ": not packed!");
        return -1;
    }
    bitmap_setdata(picture, bitmap_shrink(packed, size), size, state);
    return 0;
}

static int32_t bitmap_unpackmethod(zo_tbitmap *picture, int32_t state)
{
    int32_t n = zo_bitmap_getrawsize(picture->sizex, picture->sizey, picture->bitpixel);
    if (n < 0 || picture->size < 1 || !picture->picture) {
        bitmap_stateerror(picture, "zo_bitmap_decrunch", state, ": bad sizes!");
        return -1;
    }
    // the sizes may come from a file: out of memory would end the program
    if (!zo_lowmem_canalloc(n)) {
        bitmap_stateerror(picture, "zo_bitmap_decrunch", state, ": not enough memory!");
        return -1;
    }
    uint8_t *raw = (uint8_t *)zo_mem_allocdebug(n, __FILE__, __LINE__);
    void *source = picture->picture;
    void *destination = raw;
    if (zo_crunch_unpackbounded(&source, picture->size, &destination, n, state) != 0) {
        zo_mem_deallocdebug(raw, __FILE__, __LINE__);
        bitmap_stateerror(picture, "zo_bitmap_decrunch", state, ": damaged data!");
        return -1;
    }
    bitmap_setdata(picture, raw, n, 0);
    return 0;
}

// States 9 and 10: the picture at 16 bits, coded by the block coder against a zeroed
// reference picture (state 10 adds LZ).
static int32_t bitmap_packblock(zo_tbitmap *picture, int32_t state)
{
    if (zo_bitmap_decrunch(picture) != 0)
        return -1;
    zo_bitmap_convert(picture, 16);
    int32_t n = zo_bitmap_getrawsize(picture->sizex, picture->sizey, 16);
    int32_t capacity = n < 0 ? -1 : zo_crunch_getsize(n);
    if (picture->bitpixel != 16 || n != picture->size || capacity < 0) {
        bitmap_stateerror(picture, "zo_bitmap_crunch", state, ": bad picture!");
        return -1;
    }
    uint8_t *output = (uint8_t *)zo_mem_allocdebug(capacity, __FILE__, __LINE__);
    uint8_t *reference = (uint8_t *)zo_mem_clearallocdebug(n, __FILE__, __LINE__);
    int32_t size = n;
    int32_t answer = state == 9
                         ? zo_crunch_pack9(picture->picture, reference, output, picture->sizex,
                                           picture->sizey, &size, ptr_tglobalbitmap->quantization)
                         : zo_crunch_pack10(picture->picture, reference, output, picture->sizex,
                                            picture->sizey, &size, ptr_tglobalbitmap->quantization);
    zo_mem_deallocdebug(reference, __FILE__, __LINE__);
    if (answer != 0 || size < 1 || size > capacity) {
        zo_mem_deallocdebug(output, __FILE__, __LINE__);
        bitmap_stateerror(picture, "zo_bitmap_crunch", state, ": not packed!");
        return -1;
    }
    bitmap_setdata(picture, bitmap_shrink(output, size), size, state);
    return 0;
}

static int32_t bitmap_unpackblock(zo_tbitmap *picture, int32_t state)
{
    int32_t n = zo_bitmap_getrawsize(picture->sizex, picture->sizey, 16);
    if (n < 0 || picture->size < 1 || !picture->picture) {
        bitmap_stateerror(picture, "zo_bitmap_decrunch", state, ": bad sizes!");
        return -1;
    }
    if (!zo_lowmem_canalloc(2 * (int64_t)n)) {
        bitmap_stateerror(picture, "zo_bitmap_decrunch", state, ": not enough memory!");
        return -1;
    }
    // the coder writes whole 8 x 8 blocks only: the pixels of a partial edge block
    // would otherwise be whatever the allocator left there
    uint8_t *raw = (uint8_t *)zo_mem_clearallocdebug(n, __FILE__, __LINE__);
    uint8_t *reference = (uint8_t *)zo_mem_clearallocdebug(n, __FILE__, __LINE__);
    void *source = picture->picture;
    void *destination = raw;
    int32_t answer =
        zo_crunch_unpackpicturebounded(nullptr, &source, picture->size, reference, &destination,
                                       picture->sizex, picture->sizey, n, state);
    zo_mem_deallocdebug(reference, __FILE__, __LINE__);
    if (answer != 0) {
        zo_mem_deallocdebug(raw, __FILE__, __LINE__);
        bitmap_stateerror(picture, "zo_bitmap_decrunch", state, ": damaged data!");
        return -1;
    }
    bitmap_setdata(picture, raw, n, 0);
    picture->bitpixel = 16;
    return 0;
}

// States 6 to 8: the block stream of a lossy picture coder, packed with method 5. The
// stream's size follows from the picture's sizes and depth, so it carries no header.
static int32_t bitmap_zotcsize(zo_tbitmap *picture)
{
    return zo_bitmap_getzotcsize(picture, -1);
}

static int32_t bitmap_zotcencode(zo_tbitmap *picture, uint8_t *out)
{
    return zo_bitmap_converttozotc(picture, out, -1);
}

static int32_t bitmap_dctencode(zo_tbitmap *picture, uint8_t *out)
{
    return zo_bitmap_converttodct(picture, out);
}

// State 8 codes 4 x 4 blocks at any quantization level but 0, 2 x 2 blocks at 0.
static int32_t bitmap_vqside()
{
    return ptr_tglobalbitmap->quantization != 0 ? 4 : 2;
}

static int32_t bitmap_vqsize(zo_tbitmap *picture)
{
    return zo_bitmap_getvqsize(picture, bitmap_vqside());
}

static int32_t bitmap_vqencode(zo_tbitmap *picture, uint8_t *out)
{
    return zo_bitmap_converttovq(picture, bitmap_vqside(), out);
}

struct bitmap_coder {
    int32_t (*size)(zo_tbitmap *picture);
    // answers 0 (no alpha coded), above 0 (alpha coded) or -1 (not coded)
    int32_t (*encode)(zo_tbitmap *picture, uint8_t *out);
};

static const bitmap_coder bitmap_coders[3] = {
    {bitmap_zotcsize, bitmap_zotcencode},
    {zo_bitmap_getdctsize, bitmap_dctencode},
    {bitmap_vqsize, bitmap_vqencode},
};

static int32_t bitmap_packcoded(zo_tbitmap *picture, int32_t state)
{
    if (zo_bitmap_decrunch(picture) != 0)
        return -1;
    const bitmap_coder &coder = bitmap_coders[state - 6];
    int32_t n = coder.size(picture);
    int32_t capacity = n < 1 ? -1 : zo_crunch_getsize(n);
    if (capacity < 0) {
        bitmap_stateerror(picture, "zo_bitmap_crunch", state, ": picture too large!");
        return -1;
    }
    uint8_t *blocks = (uint8_t *)zo_mem_allocdebug(n, __FILE__, __LINE__);
    int32_t answer = coder.encode(picture, blocks);
    uint8_t *packed = nullptr;
    int32_t size = n;
    if (answer >= 0) {
        packed = (uint8_t *)zo_mem_allocdebug(capacity, __FILE__, __LINE__);
        if (zo_crunch_pack(blocks, nullptr, packed, 0, &size, ZO_CRUNCH_LZHUFFMAN) != 0 ||
            size < 1) {
            zo_mem_deallocdebug(packed, __FILE__, __LINE__);
            packed = nullptr;
        }
    }
    zo_mem_deallocdebug(blocks, __FILE__, __LINE__);
    if (!packed) {
        bitmap_stateerror(picture, "zo_bitmap_crunch", state, ": not packed!");
        return -1;
    }
    bitmap_setdata(picture, bitmap_shrink(packed, size), size, state);
    picture->bitpixel = answer ? 32 : 24;
    return 0;
}

// Unpacks exactly size bytes of the packed data into a new block, or null.
static uint8_t *bitmap_unpackstream(zo_tbitmap *picture, int32_t size)
{
    if (size < 1 || picture->size < 1 || !picture->picture || !zo_lowmem_canalloc(size))
        return nullptr;
    uint8_t *blocks = (uint8_t *)zo_mem_allocdebug(size, __FILE__, __LINE__);
    void *source = picture->picture;
    void *destination = blocks;
    if (zo_crunch_unpackbounded(&source, picture->size, &destination, size, ZO_CRUNCH_LZHUFFMAN) !=
        0) {
        zo_mem_deallocdebug(blocks, __FILE__, __LINE__);
        return nullptr;
    }
    return blocks;
}

// The stream of state 8 starts with its block side, which sets its size. The sizes of
// both sides are tried, the smaller first: a stream of the larger side decodes a prefix
// of the smaller size (or fails there), and its first byte then names the larger side.
static uint8_t *bitmap_unpackvq(zo_tbitmap *picture)
{
    int32_t side[2] = {2, 4};
    int32_t size[2] = {zo_bitmap_getvqsize(picture, 2), zo_bitmap_getvqsize(picture, 4)};
    if (size[1] < size[0]) {
        side[0] = 4, side[1] = 2;
        int32_t t = size[0];
        size[0] = size[1], size[1] = t;
    }
    for (int32_t i = 0; i < 2; i++) {
        uint8_t *data = bitmap_unpackstream(picture, size[i]);
        if (data && data[0] == side[i])
            return data;
        zo_mem_deallocdebug(data, __FILE__, __LINE__);
    }
    return nullptr;
}

static int32_t bitmap_unpackcoded(zo_tbitmap *picture, int32_t state)
{
    int32_t depth = picture->bitpixel;
    int32_t n = zo_bitmap_getrawsize(picture->sizex, picture->sizey, depth);
    uint8_t *blocks = nullptr;
    // zotc and DCT record alpha in the depth, which sets the stream's size
    if (state == 6 && (depth == 24 || depth == 32))
        blocks = bitmap_unpackstream(picture, zo_bitmap_getzotcsize(picture, depth == 32 ? 2 : 0));
    else if (state == 7 && (depth == 24 || depth == 32))
        blocks = bitmap_unpackstream(picture, zo_bitmap_getdctsize(picture));
    else if (state == 8 && (depth == 8 || depth == 16 || depth == 24 || depth == 32))
        blocks = bitmap_unpackvq(picture);
    if (!blocks || n < 0) {
        zo_mem_deallocdebug(blocks, __FILE__, __LINE__);
        bitmap_stateerror(picture, "zo_bitmap_decrunch", state, ": damaged data!");
        return -1;
    }
    if (!zo_lowmem_canalloc(n)) {
        zo_mem_deallocdebug(blocks, __FILE__, __LINE__);
        bitmap_stateerror(picture, "zo_bitmap_decrunch", state, ": not enough memory!");
        return -1;
    }
    // cleared: a channel that the write mask keeps out of the decoding stays 0
    bitmap_setdata(picture, (uint8_t *)zo_mem_clearallocdebug(n, __FILE__, __LINE__), n, 0);
    if (state == 6)
        zo_bitmap_convertfromzotc(picture, blocks, depth == 32 ? 2 : 0);
    else if (state == 7)
        zo_bitmap_convertfromdct(picture, blocks, depth == 32 ? 1 : 0);
    else
        zo_bitmap_convertfromvq(picture, blocks);
    zo_mem_deallocdebug(blocks, __FILE__, __LINE__);
    return 0;
}

// What each storage state packs and unpacks with.
struct bitmap_state {
    bitmap_statefunction pack;
    bitmap_statefunction unpack;
};

static const bitmap_state bitmap_states[ZO_BITMAP_NBCRUNCH] = {
    {nullptr, nullptr},                       // 0 raw
    {bitmap_packmethod, bitmap_unpackmethod}, // 1 run lengths
    {bitmap_packmethod, bitmap_unpackmethod}, // 2 run lengths, Huffman
    {bitmap_packmethod, bitmap_unpackmethod}, // 3 LZ
    {bitmap_packmethod, bitmap_unpackmethod}, // 4 Huffman
    {bitmap_packmethod, bitmap_unpackmethod}, // 5 LZ, Huffman
    {bitmap_packcoded, bitmap_unpackcoded},   // 6 zotc blocks, LZ, Huffman
    {bitmap_packcoded, bitmap_unpackcoded},   // 7 DCT blocks, LZ, Huffman
    {bitmap_packcoded, bitmap_unpackcoded},   // 8 VQ data, LZ, Huffman
    {bitmap_packblock, bitmap_unpackblock},   // 9 block coder
    {bitmap_packblock, bitmap_unpackblock},   // 10 block coder, LZ
};

int32_t zo_bitmap_crunch(zo_tbitmap *picture, int32_t state)
{
    if (!picture || (uint32_t)state >= ZO_BITMAP_NBCRUNCH)
        return -1;
    if (state == 0)
        return zo_bitmap_decrunch(picture);
    if (picture->crunch == state)
        return 0;
    if (!bitmap_states[state].pack) {
        bitmap_stateerror(picture, "zo_bitmap_crunch", state, ": not available!");
        return -1;
    }
    return bitmap_states[state].pack(picture, state);
}

int32_t zo_bitmap_decrunch(zo_tbitmap *picture)
{
    if (!picture)
        return -1;
    int32_t state = picture->crunch;
    if (state == 0)
        return 0;
    if ((uint32_t)state >= ZO_BITMAP_NBCRUNCH || !bitmap_states[state].unpack) {
        bitmap_stateerror(picture, "zo_bitmap_decrunch", state, ": not available!");
        return -1;
    }
    return bitmap_states[state].unpack(picture, state);
}
