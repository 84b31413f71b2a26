// Compressor interface: the method table, the size bound, store (method 0), the chains
// run-length + Huffman (2) and LZ + Huffman (5), and the per-method entry points of the
// byte methods and of the picture methods 6 to 10.
#include "engine/files/zo_crunch.h"

#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

#include <climits>
#include <cstring>

namespace
{

// Encoders pack n bytes that start history bytes after source; decoders see the work
// area only when they need one.
typedef int64_t (*crunch_encoder)(const uint8_t *source, int32_t history, int32_t n,
                                  uint8_t *destination, int64_t capacity);
// Both kinds answer a byte count or -1. For an encoder it is the packed length, which crunch_pack
// stores in *size; for a decoder it is how far the source was read, which crunch_unpack adds to
// the source cursor.
typedef int64_t (*crunch_decoder)(zo_tcrunchtree *tree, const uint8_t *source, int64_t sourcesize,
                                  uint8_t *destination, int32_t history, int32_t size);

// Answers n, so a stored block's *size comes out of crunch_pack unchanged.
int64_t store_encode(const uint8_t *s, int32_t, int32_t n, uint8_t *d, int64_t capacity)
{
    if (n > capacity)
        return -1;
    zo_dsp_move(s, d, n);
    return n;
}

// A source longer than size is accepted, and only size bytes count as read. ZO_CRUNCH_UNBOUNDED is
// INT64_MAX, so the length test never refuses an unbounded call.
int64_t store_decode(zo_tcrunchtree *, const uint8_t *s, int64_t sourcesize, uint8_t *d, int32_t,
                     int32_t size)
{
    if (sourcesize < size)
        return -1;
    zo_dsp_move(s, d, size);
    return size;
}

int64_t rle_encode(const uint8_t *s, int32_t, int32_t n, uint8_t *d, int64_t capacity)
{
    return zo_crunch_encode1(s, n, d, capacity);
}

// The tree and history parameters are unnamed because run-length uses neither; they exist so that
// one pointer type fits every byte method in the table.
int64_t rle_decode(zo_tcrunchtree *, const uint8_t *s, int64_t sourcesize, uint8_t *d, int32_t,
                   int32_t size)
{
    return zo_crunch_decode1(s, sourcesize, d, size);
}

// Here history is passed on: the encoder may refer to the bytes between source and source +
// history, but only the n bytes after them are packed.
int64_t lz_encode(const uint8_t *s, int32_t history, int32_t n, uint8_t *d, int64_t capacity)
{
    return zo_crunch_encode3(s, history, n, d, capacity);
}

int64_t lz_decode(zo_tcrunchtree *, const uint8_t *s, int64_t sourcesize, uint8_t *d,
                  int32_t history, int32_t size)
{
    return zo_crunch_decode3(s, sourcesize, d, history, size);
}

int64_t huffman_encode(const uint8_t *s, int32_t, int32_t n, uint8_t *d, int64_t capacity)
{
    return zo_crunch_encode4(s, n, d, capacity);
}

// Method 2: the run-length stream's length (32-bit little-endian), then its Huffman form.
int64_t rlehuffman_encode(const uint8_t *s, int32_t, int32_t n, uint8_t *d, int64_t capacity)
{
    // Room for the length prefix is checked first, so that capacity - 4 below cannot go negative.
    if (capacity < 4)
        return -1;
    // The intermediate stream gets its worst-case size, since run-length can expand its input;
    // only the Huffman output has to fit the caller's capacity.
    int64_t bound = zo_crunch_rlebound(n);
    uint8_t *work = (uint8_t *)zo_mem_allocdebug((int32_t)bound, __FILE__, __LINE__);
    int64_t r = zo_crunch_encode1(s, n, work, bound);
    // A failed first stage skips Huffman and carries -1 on. The output starts at d + 4 to leave
    // the prefix its place.
    int64_t h = r < 0 ? -1 : zo_crunch_encode4(work, (int32_t)r, d + 4, capacity - 4);
    // The work buffer is released before the result is looked at, so the failure path does not
    // leak it.
    zo_mem_deallocdebug(work, __FILE__, __LINE__);
    if (h < 0)
        return -1;
    zo_sys_putle32(d, (uint32_t)r);
    return h + 4;
}

// Undoes the two stages in reverse: Huffman yields the r run-length bytes in a work buffer, then
// run-length yields size bytes in d. The answer counts source bytes only, the Huffman part plus
// the 4 of the prefix.
int64_t rlehuffman_decode(zo_tcrunchtree *tree, const uint8_t *s, int64_t sourcesize, uint8_t *d,
                          int32_t, int32_t size)
{
    if (sourcesize < 4)
        return -1;
    // The length comes from the stream itself, so it is checked against the range that size allows
    // before it decides an allocation.
    uint32_t r = zo_sys_getle32(s);
    // the run-length form of size bytes is never longer than this
    if (r < 2 || (int64_t)r > zo_crunch_rlebound(size))
        return -1;
    uint8_t *work = (uint8_t *)zo_mem_allocdebug((int32_t)r, __FILE__, __LINE__);
    // The unbounded value is a marker, not a length, and must reach the Huffman decoder intact;
    // subtracting 4 would turn it into an ordinary count. A real count drops by the prefix already
    // read: 100 packed bytes leave 96.
    int64_t rest = sourcesize == ZO_CRUNCH_UNBOUNDED ? sourcesize : sourcesize - 4;
    int64_t h = zo_crunch_decode4(tree, s + 4, rest, work, (int32_t)r);
    // The run-length decoder is bounded by r, so it cannot read past the work buffer even when the
    // stream is damaged.
    int64_t u = h < 0 ? -1 : zo_crunch_decode1(work, r, d, size);
    zo_mem_deallocdebug(work, __FILE__, __LINE__);
    // Run-length must use up exactly the r bytes announced; leftover bytes mean a damaged stream.
    // After a Huffman failure u is -1, which never equals r because r is at least 2 here.
    return u == (int64_t)r ? h + 4 : -1;
}

int64_t huffman_decode(zo_tcrunchtree *tree, const uint8_t *s, int64_t sourcesize, uint8_t *d,
                       int32_t, int32_t size)
{
    return zo_crunch_decode4(tree, s, sourcesize, d, size);
}

// Method 5: the Huffman form of the LZ stream, whose length is not stored.
int64_t lzhuffman_encode(const uint8_t *s, int32_t history, int32_t n, uint8_t *d, int64_t capacity)
{
    // Sized for the worst LZ expansion of n bytes, so that capacity limits only the final Huffman
    // output.
    int64_t bound = zo_crunch_lzbound(n);
    uint8_t *work = (uint8_t *)zo_mem_allocdebug((int32_t)bound, __FILE__, __LINE__);
    int64_t l = zo_crunch_encode3(s, history, n, work, bound);
    // With no LZ length stored, the decoder has to find the end from the unpacked size, which the
    // caller must therefore keep.
    int64_t h = l < 0 ? -1 : zo_crunch_encode4(work, (int32_t)l, d, capacity);
    zo_mem_deallocdebug(work, __FILE__, __LINE__);
    return h;
}

// Unlike method 2, no intermediate buffer is made here: both stages are undone inside
// zo_crunch_decode5, which needs history because the LZ matches may reach in front of d.
int64_t lzhuffman_decode(zo_tcrunchtree *tree, const uint8_t *s, int64_t sourcesize, uint8_t *d,
                         int32_t history, int32_t size)
{
    return zo_crunch_decode5(tree, s, sourcesize, d, history, size);
}

// Picture coders: pixels and reference hold width x height 16-bit pixels. A decoder reads
// at most sourcesize bytes (methods 6 to 8: exactly those) and writes width x height pixels;
// method 10 decodes through work.
typedef int64_t (*crunch_pictureencoder)(int32_t method, const uint8_t *pixels,
                                         const uint8_t *reference, int32_t width, int32_t height,
                                         int32_t quantization, uint8_t *destination,
                                         int64_t capacity);
// As with the byte decoders, the answer is the number of source bytes read or -1. The
// destination's advance is not reported, because the caller works it out from width and height.
typedef int64_t (*crunch_picturedecoder)(int32_t method, uint8_t *work, const uint8_t *source,
                                         int64_t sourcesize, const uint8_t *reference,
                                         uint8_t *destination, int32_t width, int32_t height);

// One function serves methods 6, 7 and 8: the method number is handed on as the picture state to
// encode. The reference and the quantization have no meaning here and are dropped.
// crunch_unpackpicture also compares against this function's address to recognise these three
// methods.
int64_t state_encode(int32_t method, const uint8_t *pixels, const uint8_t *, int32_t width,
                     int32_t height, int32_t, uint8_t *destination, int64_t capacity)
{
    return zo_crunch_encodestate(method, pixels, width, height, destination, capacity);
}

int64_t state_decode(int32_t method, uint8_t *, const uint8_t *source, int64_t sourcesize,
                     const uint8_t *, uint8_t *destination, int32_t width, int32_t height)
{
    return zo_crunch_decodestate(method, source, sourcesize, destination, width, height);
}

// The method number is dropped because this pair serves method 9 alone.
int64_t block_encode(int32_t, const uint8_t *pixels, const uint8_t *reference, int32_t width,
                     int32_t height, int32_t quantization, uint8_t *destination, int64_t capacity)
{
    return zo_crunch_encode9(pixels, reference, width, height, quantization, destination, capacity);
}

int64_t block_decode(int32_t, uint8_t *, const uint8_t *source, int64_t sourcesize,
                     const uint8_t *reference, uint8_t *destination, int32_t width, int32_t height)
{
    return zo_crunch_decode9(source, sourcesize, reference, destination, width, height);
}

int64_t blocklz_encode(int32_t, const uint8_t *pixels, const uint8_t *reference, int32_t width,
                       int32_t height, int32_t quantization, uint8_t *destination, int64_t capacity)
{
    return zo_crunch_encode10(pixels, reference, width, height, quantization, destination,
                              capacity);
}

// work must not be null by the time this runs; crunch_unpackpicture supplies a buffer when its
// caller brought none.
int64_t blocklz_decode(int32_t, uint8_t *work, const uint8_t *source, int64_t sourcesize,
                       const uint8_t *reference, uint8_t *destination, int32_t width,
                       int32_t height)
{
    return zo_crunch_decode10(work, source, sourcesize, reference, destination, width, height);
}

// A row fills either the byte pair or the picture pair and leaves the other null. The two find
// functions rely on those nulls to refuse a method that belongs to the other interface.
struct crunch_method {
    crunch_encoder encode;
    crunch_decoder decode;
    bool tree; // the decoder needs a Huffman work area
    crunch_pictureencoder pictureencode;
    crunch_picturedecoder picturedecode;
    bool work; // the picture decoder needs a work area
};

// Indexed by method number. The byte methods 0 to 5 are reached through zo_crunch_pack and
// zo_crunch_unpack; the picture methods 6 to 10 take a width and a height and have their
// own operations, and the byte-stream interface answers failure for them.
const crunch_method crunch_methods[ZO_CRUNCH_NBMETHOD] = {
    {store_encode, store_decode, false, nullptr, nullptr, false},
    {rle_encode, rle_decode, false, nullptr, nullptr, false},
    {rlehuffman_encode, rlehuffman_decode, true, nullptr, nullptr, false},
    {lz_encode, lz_decode, false, nullptr, nullptr, false},
    {huffman_encode, huffman_decode, true, nullptr, nullptr, false},
    {lzhuffman_encode, lzhuffman_decode, true, nullptr, nullptr, false},
    {nullptr, nullptr, false, state_encode, state_decode, false},    // zotc blocks
    {nullptr, nullptr, false, state_encode, state_decode, false},    // dct blocks
    {nullptr, nullptr, false, state_encode, state_decode, false},    // vq blocks
    {nullptr, nullptr, false, block_encode, block_decode, false},    // block coder
    {nullptr, nullptr, false, blocklz_encode, blocklz_decode, true}, // block coder, LZ
};

// The range is tested before the table is indexed, since method can come straight from a caller. A
// null encoder marks a picture method, so 6 to 10 answer null here just as 11 or -1 do.
const crunch_method *crunch_find(int32_t method)
{
    if (method < 0 || method >= ZO_CRUNCH_NBMETHOD || !crunch_methods[method].encode)
        return nullptr;
    return &crunch_methods[method];
}

// Common path of all byte packers. *size holds the raw count on entry and the packed count on
// success, so a caller that wants to unpack later has to save the raw count first.
int32_t crunch_pack(int32_t method, const void *source, void *destination, int32_t history,
                    int32_t *size)
{
    const crunch_method *m = crunch_find(method);
    if (!m || !size || *size < 0)
        return -1;
    // For the other methods any history, even a negative one, is replaced by 0, which also keeps
    // it out of the sum tested below.
    if (method != ZO_CRUNCH_LZ && method != ZO_CRUNCH_LZHUFFMAN)
        history = 0; // only the LZ methods look back
    else if (history < 0)
        return -1;
    int32_t n = *size;
    // An empty block succeeds before the pointers are checked, so source and destination may be
    // null with a size of 0.
    if (n == 0)
        return 0;
    // The destination's real size is never passed in; it is taken to be what zo_crunch_getsize
    // gives. For 1000 bytes the encoder may write up to 67536, so a smaller buffer would be
    // overrun.
    int32_t capacity = zo_crunch_getsize(n);
    // The sum is made in 64 bits because history and n can each be valid while together they pass
    // INT32_MAX.
    if (!source || !destination || capacity < 0 || (int64_t)history + n > INT32_MAX)
        return -1;
    int64_t packed =
        m->encode((const uint8_t *)source, history, n, (uint8_t *)destination, capacity);
    // *size is written only past this test, so a failure leaves the raw count in place. The cast
    // after it loses nothing, because packed is at most capacity, itself an int32_t.
    if (packed < 0)
        return -1;
    *size = (int32_t)packed;
    return 0;
}

// Common path of all byte unpackers. source and destination are cursors, so consecutive blocks can
// be unpacked by calling again with the same two variables. tree may be null; sourcesize is
// ZO_CRUNCH_UNBOUNDED when the packed length is unknown.
int32_t crunch_unpack(int32_t method, zo_tcrunchtree *tree, void **source, int64_t sourcesize,
                      void **destination, int32_t history, int32_t size)
{
    const crunch_method *m = crunch_find(method);
    // A negative history is refused here for every method, whereas crunch_pack ignores it outside
    // the LZ methods. The sourcesize test catches a negative packedsize from the bounded entry
    // points.
    if (!m || size < 0 || sourcesize < 0 || history < 0)
        return -1;
    if (size == 0)
        return 0;
    if (!source || !destination || !*source || !*destination)
        return -1;
    // own is set only when the work area is made here, so a caller's tree is used but never
    // released.
    zo_tcrunchtree *own = nullptr;
    if (m->tree && !tree)
        tree = own = zo_crunch_newtree();
    int64_t moved = m->decode(tree, (const uint8_t *)*source, sourcesize, (uint8_t *)*destination,
                              history, size);
    zo_crunch_freetree(own);
    // The cursors move only after success. The destination bytes may have changed all the same:
    // method 2 can write its output and then fail on the length comparison.
    if (moved < 0)
        return -1;
    *source = (uint8_t *)*source + moved;
    *destination = (uint8_t *)*destination + size;
    return 0;
}

// Counterpart of crunch_find: methods 0 to 5 have no picture encoder and answer null.
const crunch_method *crunch_findpicture(int32_t method)
{
    if (method < 0 || method >= ZO_CRUNCH_NBMETHOD || !crunch_methods[method].pictureencode)
        return nullptr;
    return &crunch_methods[method];
}

// Bytes of a width x height 16-bit picture, or -1 for sizes below 1 or too large.
int32_t crunch_picturebytes(int32_t width, int32_t height)
{
    // The product is made in 64 bits, where even two INT32_MAX sides fit. 32768 x 32768 pixels
    // need 2147483648 bytes, one more than INT32_MAX, and are refused.
    if (width < 1 || height < 1 || (int64_t)width * height * 2 > INT32_MAX)
        return -1;
    return width * height * 2;
}

// *size on entry sets only the output capacity and the empty case; how much is read from pixels
// follows from width and height. On success it becomes the packed count.
int32_t crunch_packpicture(int32_t method, const void *pixels, const void *reference,
                           void *destination, int32_t width, int32_t height, int32_t *size,
                           int32_t quantization)
{
    const crunch_method *m = crunch_findpicture(method);
    if (!m || !size || *size < 0)
        return -1;
    if (*size == 0)
        return 0;
    int32_t capacity = zo_crunch_getsize(*size);
    // The block coders need a reference picture to pack, and a missing one is refused here. The
    // unpacking side makes no such test, since a stream without copies can do without it.
    bool needsreference = method == ZO_CRUNCH_BLOCK || method == ZO_CRUNCH_BLOCKLZ;
    if (!pixels || !destination || (needsreference && !reference) || capacity < 0 ||
        crunch_picturebytes(width, height) < 0)
        return -1;
    int64_t packed =
        m->pictureencode(method, (const uint8_t *)pixels, (const uint8_t *)reference, width, height,
                         quantization, (uint8_t *)destination, capacity);
    if (packed < 0)
        return -1;
    *size = (int32_t)packed;
    return 0;
}

// size is the destination's byte count, except for the trusting unpackers of methods 6 to 8
// (sourcesize unbounded), where it is the packed count.
int32_t crunch_unpackpicture(int32_t method, void *work, void **source, int64_t sourcesize,
                             const void *reference, void **destination, int32_t width,
                             int32_t height, int32_t size)
{
    const crunch_method *m = crunch_findpicture(method);
    if (!m || size < 0 || sourcesize < 0)
        return -1;
    if (size == 0)
        return 0;
    // raw is both the room the picture needs and the distance the destination cursor moves,
    // whatever size says.
    int32_t raw = crunch_picturebytes(width, height);
    if (!source || !destination || !*source || !*destination || raw < 0)
        return -1;
    // For a 64 x 64 picture raw is 8192. An unbounded method 6 call with size 5000 means 5000
    // packed bytes and goes on; method 9 with size 5000 means a destination too small and fails.
    // With a real packedsize, methods 6 to 8 take the second branch too.
    if (m->pictureencode == state_encode && sourcesize == ZO_CRUNCH_UNBOUNDED)
        sourcesize = size; // the packed count; the destination is trusted to hold the picture
    else if (size < raw)
        return -1; // the destination cannot hold the picture
    uint8_t *own = nullptr;
    // Only method 10 has the work flag set, and a caller's buffer takes precedence over allocating
    // one.
    if (m->work && !work) {
        // The same formula sizes the area that callers of zo_crunch_fastunpack10 bring: 64 x 64
        // pixels give 2 x 8192 + 65536 = 81920 bytes. A very large picture can pass the raw test
        // and still fail here.
        int32_t worksize = zo_crunch_getsize(raw);
        if (worksize < 0)
            return -1;
        work = own = (uint8_t *)zo_mem_allocdebug(worksize, __FILE__, __LINE__);
    }
    int64_t moved =
        m->picturedecode(method, (uint8_t *)work, (const uint8_t *)*source, sourcesize,
                         (const uint8_t *)reference, (uint8_t *)*destination, width, height);
    // Only the buffer made above is released; own is null when the caller supplied work.
    zo_mem_deallocdebug(own, __FILE__, __LINE__);
    if (moved < 0)
        return -1;
    *source = (uint8_t *)*source + moved;
    *destination = (uint8_t *)*destination + raw;
    return 0;
}

} // namespace

// The doubling is done in 64 bits and then compared, so an oversized n answers -1 instead of
// wrapping. The largest n accepted is 1073709055; 0 still gives 65536.
int32_t zo_crunch_getsize(int32_t n)
{
    if (n < 0)
        return -1;
    int64_t size = 2 * (int64_t)n + 65536;
    return size > INT32_MAX ? -1 : (int32_t)size;
}

// The ratios are unpacked bytes per packed byte, and chained methods multiply: method 2 is 64 x 8
// = 512, method 5 is 32 x 8 = 256. Zotc turns 8 bytes into 32, so 4 x 256 = 1024. DCT turns 40
// into 128, which is 3.2 rounded up to 4, again 1024. VQ gives 32 x 256 = 8192. Method 9 yields
// 128 bytes for more than one byte, so 128 is an upper limit, and method 10 is 128 x 32 = 4096.
int64_t zo_crunch_getunpackbound(int32_t method, int64_t packedsize)
{
    // The densest token of each stream: store 1 for 1; run-length 2 bytes for a run of
    // 128; LZ 2 bytes for a match of 64; Huffman 1 bit a byte (all 256 leaves are in the
    // tree, so no code is shorter); method 2 Huffman over run-length, method 5 Huffman over
    // LZ. The picture states pack their blocks with method 5: zotc 8 bytes for 4 x 4
    // pixels, DCT 40 for 8 x 8, VQ 1 index byte for 4 x 4. Method 9 a copied 8 x 8 block
    // for 1 byte and 2 bits; method 10 LZ over method 9.
    static const int64_t ratio[ZO_CRUNCH_NBMETHOD] = {1,    64,   512,  32,  8,   256,
                                                      1024, 1024, 8192, 128, 4096};
    if (method < 0 || method >= ZO_CRUNCH_NBMETHOD || packedsize < 0)
        return 0;
    // Capping the packed size keeps the product far inside 64 bits, even for ZO_CRUNCH_UNBOUNDED.
    return ratio[method] * (packedsize < INT32_MAX ? packedsize : INT32_MAX);
}

int32_t zo_crunch_pack(const void *source, const void *, void *destination, int32_t history,
                       int32_t *size, int32_t method)
{
    return crunch_pack(method, source, destination, history, size);
}

// Passes no tree, so methods 2, 4 and 5 make and release a work area on each call. The history is
// 0, so a block packed with one belongs to zo_crunch_unpackwithhistory.
int32_t zo_crunch_unpack(void **source, void **destination, int32_t size, int32_t method)
{
    return crunch_unpack(method, nullptr, source, ZO_CRUNCH_UNBOUNDED, destination, 0, size);
}

int32_t zo_crunch_unpackbounded(void **source, int32_t packedsize, void **destination, int32_t size,
                                int32_t method)
{
    return crunch_unpack(method, nullptr, source, packedsize, destination, 0, size);
}

// The history bytes must already stand in front of *destination with the contents they had when
// packing, because matches copy from them.
int32_t zo_crunch_unpackwithhistory(void **source, int32_t packedsize, void **destination,
                                    int32_t history, int32_t size, int32_t method)
{
    return crunch_unpack(method, nullptr, source, packedsize, destination, history, size);
}

int32_t zo_crunch_pack1(const void *source, void *destination, int32_t *size)
{
    return crunch_pack(ZO_CRUNCH_RLE, source, destination, 0, size);
}

int32_t zo_crunch_unpack1(void **source, void **destination, int32_t size)
{
    return crunch_unpack(ZO_CRUNCH_RLE, nullptr, source, ZO_CRUNCH_UNBOUNDED, destination, 0, size);
}

int32_t zo_crunch_pack3(const void *source, void *destination, int32_t history, int32_t *size)
{
    return crunch_pack(ZO_CRUNCH_LZ, source, destination, history, size);
}

// Takes no history, unlike zo_crunch_pack3, so it suits streams packed with a history of 0.
int32_t zo_crunch_unpack3(void **source, void **destination, int32_t size)
{
    return crunch_unpack(ZO_CRUNCH_LZ, nullptr, source, ZO_CRUNCH_UNBOUNDED, destination, 0, size);
}

int32_t zo_crunch_pack4(const void *source, void *destination, int32_t *size)
{
    return crunch_pack(ZO_CRUNCH_HUFFMAN, source, destination, 0, size);
}

// count is the number of bytes to produce, not the packed length.
int32_t zo_crunch_unpack4(void **source, void **destination, int32_t count)
{
    return crunch_unpack(ZO_CRUNCH_HUFFMAN, nullptr, source, ZO_CRUNCH_UNBOUNDED, destination, 0,
                         count);
}

int32_t zo_crunch_fastunpack4(zo_tcrunchtree *tree, void **source, void **destination,
                              int32_t count)
{
    // Refused here because crunch_unpack would take a null tree as a request to allocate one,
    // which this entry point exists to avoid.
    if (!tree)
        return -1;
    return crunch_unpack(ZO_CRUNCH_HUFFMAN, tree, source, ZO_CRUNCH_UNBOUNDED, destination, 0,
                         count);
}

int32_t zo_crunch_pack2(const void *source, void *destination, int32_t *size)
{
    return crunch_pack(ZO_CRUNCH_RLEHUFFMAN, source, destination, 0, size);
}

int32_t zo_crunch_unpack2(void **source, void **destination, int32_t size)
{
    return crunch_unpack(ZO_CRUNCH_RLEHUFFMAN, nullptr, source, ZO_CRUNCH_UNBOUNDED, destination, 0,
                         size);
}

// As with method 3, source points at the start of the history, and *size counts only the bytes
// after it.
int32_t zo_crunch_pack5(const void *source, void *destination, int32_t history, int32_t *size)
{
    return crunch_pack(ZO_CRUNCH_LZHUFFMAN, source, destination, history, size);
}

int32_t zo_crunch_unpack5(void **source, void **destination, int32_t size)
{
    return crunch_unpack(ZO_CRUNCH_LZHUFFMAN, nullptr, source, ZO_CRUNCH_UNBOUNDED, destination, 0,
                         size);
}

int32_t zo_crunch_fastunpack5(zo_tcrunchtree *tree, void **source, void **destination, int32_t size)
{
    // Same rule as in zo_crunch_fastunpack4: the caller's work area is required and stays the
    // caller's.
    if (!tree)
        return -1;
    return crunch_unpack(ZO_CRUNCH_LZHUFFMAN, tree, source, ZO_CRUNCH_UNBOUNDED, destination, 0,
                         size);
}

// Passes a null reference and a quantization of 0, as do the packers of methods 7 and 8, because
// state_encode uses neither.
int32_t zo_crunch_pack6(const void *pixels, void *destination, int32_t width, int32_t height,
                        int32_t *size)
{
    return crunch_packpicture(ZO_CRUNCH_ZOTC, pixels, nullptr, destination, width, height, size, 0);
}

int32_t zo_crunch_pack7(const void *pixels, void *destination, int32_t width, int32_t height,
                        int32_t *size)
{
    return crunch_packpicture(ZO_CRUNCH_DCT, pixels, nullptr, destination, width, height, size, 0);
}

int32_t zo_crunch_pack8(const void *pixels, void *destination, int32_t width, int32_t height,
                        int32_t *size)
{
    return crunch_packpicture(ZO_CRUNCH_VQ, pixels, nullptr, destination, width, height, size, 0);
}

// size is the packed count here, which crunch_unpackpicture puts in place of the unbounded marker.
// Nothing compares the destination with the picture, so the caller must provide width x height x 2
// bytes.
int32_t zo_crunch_unpack6(void **source, void **destination, int32_t width, int32_t height,
                          int32_t size)
{
    return crunch_unpackpicture(ZO_CRUNCH_ZOTC, nullptr, source, ZO_CRUNCH_UNBOUNDED, nullptr,
                                destination, width, height, size);
}

int32_t zo_crunch_unpack7(void **source, void **destination, int32_t width, int32_t height,
                          int32_t size)
{
    return crunch_unpackpicture(ZO_CRUNCH_DCT, nullptr, source, ZO_CRUNCH_UNBOUNDED, nullptr,
                                destination, width, height, size);
}

// size has the same meaning as in zo_crunch_unpack6: the exact packed length.
int32_t zo_crunch_unpack8(void **source, void **destination, int32_t width, int32_t height,
                          int32_t size)
{
    return crunch_unpackpicture(ZO_CRUNCH_VQ, nullptr, source, ZO_CRUNCH_UNBOUNDED, nullptr,
                                destination, width, height, size);
}

int32_t zo_crunch_pack9(const void *pixels, const void *reference, void *destination, int32_t width,
                        int32_t height, int32_t *size, int32_t quantization)
{
    return crunch_packpicture(ZO_CRUNCH_BLOCK, pixels, reference, destination, width, height, size,
                              quantization);
}

// In contrast to methods 6 to 8, size is the room at *destination, and a value below width x
// height x 2 answers -1.
int32_t zo_crunch_unpack9(void **source, const void *reference, void **destination, int32_t width,
                          int32_t height, int32_t size)
{
    return crunch_unpackpicture(ZO_CRUNCH_BLOCK, nullptr, source, ZO_CRUNCH_UNBOUNDED, reference,
                                destination, width, height, size);
}

int32_t zo_crunch_pack10(const void *pixels, const void *reference, void *destination,
                         int32_t width, int32_t height, int32_t *size, int32_t quantization)
{
    return crunch_packpicture(ZO_CRUNCH_BLOCKLZ, pixels, reference, destination, width, height,
                              size, quantization);
}

// Passes no work area, so each call allocates and releases one; zo_crunch_fastunpack10 saves that
// over many pictures.
int32_t zo_crunch_unpack10(void **source, const void *reference, void **destination, int32_t width,
                           int32_t height, int32_t size)
{
    return crunch_unpackpicture(ZO_CRUNCH_BLOCKLZ, nullptr, source, ZO_CRUNCH_UNBOUNDED, reference,
                                destination, width, height, size);
}

int32_t zo_crunch_fastunpack10(void *work, void **source, const void *reference, void **destination,
                               int32_t width, int32_t height, int32_t size)
{
    // A null work area would make crunch_unpackpicture allocate its own, so it is refused first.
    if (!work)
        return -1;
    return crunch_unpackpicture(ZO_CRUNCH_BLOCKLZ, work, source, ZO_CRUNCH_UNBOUNDED, reference,
                                destination, width, height, size);
}

// packedsize is 32 bits wide and so can never equal ZO_CRUNCH_UNBOUNDED. That is why size is the
// destination's byte count here for every picture method, 6 to 8 included, and is checked against
// the picture.
int32_t zo_crunch_unpackpicturebounded(void *work, void **source, int32_t packedsize,
                                       const void *reference, void **destination, int32_t width,
                                       int32_t height, int32_t size, int32_t method)
{
    return crunch_unpackpicture(method, work, source, packedsize, reference, destination, width,
                                height, size);
}
