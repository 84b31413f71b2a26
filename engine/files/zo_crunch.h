// The engine's general-purpose compressor: numbered methods over byte blocks (store,
// run-length, LZ, Huffman and their chains). A packed block carries no header: its keeper
// stores the method and both sizes beside it and hands the unpacked size back to unpack.
#pragma once

#include <cstdint>

struct zo_tmemarray;
struct zo_tvub;

// Method numbers. 6 to 10 pack 16-bit pictures and have their own operations, taking
// the picture's width and height; zo_crunch_pack/unpack accept 0 to 5 only.
enum zo_crunchmethod : int32_t {
    ZO_CRUNCH_STORE = 0,
    ZO_CRUNCH_RLE = 1,
    ZO_CRUNCH_RLEHUFFMAN = 2,
    ZO_CRUNCH_LZ = 3,
    ZO_CRUNCH_HUFFMAN = 4,
    ZO_CRUNCH_LZHUFFMAN = 5,
    ZO_CRUNCH_ZOTC = 6,
    ZO_CRUNCH_DCT = 7,
    ZO_CRUNCH_VQ = 8,
    ZO_CRUNCH_BLOCK = 9,
    ZO_CRUNCH_BLOCKLZ = 10,
    ZO_CRUNCH_NBMETHOD = 11
};

// One node of the Huffman tree. Leaves carry a byte value, inner nodes -1. A code has as
// many bits as its leaf's depth, up to 255 (256 leaves), so it is kept as a bit array,
// root branch first, most significant bit of code[0] first.
struct zo_tcrunchnode {
    int32_t symbol;
    int32_t weight;
    int32_t codelength; // packer only
    uint8_t code[32];   // packer only
    zo_tcrunchnode *child0;
    zo_tcrunchnode *child1;
    zo_tcrunchnode *parent;
    zo_tcrunchnode *previous; // working list while the tree is built
    zo_tcrunchnode *next;
};

constexpr int32_t ZO_CRUNCH_TABLEBITS = 11;

// The Huffman decoders' work area: inner nodes come from the cell pool, the 256 leaves
// are zero at rest. A decode leaves the pool empty and the leaves zeroed, so one area
// serves any number of decodes. The tables speed up long decodes: entry > 0 is
// (code length << 8 | byte) for a code of at most ZO_CRUNCH_TABLEBITS bits, entry < 0
// names deep[-entry - 1], the inner node reached after ZO_CRUNCH_TABLEBITS bits.
struct zo_tcrunchtree {
    zo_tmemarray *pool;
    zo_tcrunchnode leaf[256];
    int32_t table[1 << ZO_CRUNCH_TABLEBITS];
    zo_tcrunchnode *deep[1 << ZO_CRUNCH_TABLEBITS];
};

// Size of the buffer every caller allocates for the packed form of n bytes: 2n + 65536.
// -1 when n is negative or the size does not fit an int.
int32_t zo_crunch_getsize(int32_t n);
// The most bytes that packedsize bytes of the method's stream can unpack to (for the
// picture methods, the most picture bytes their whole blocks cover): a loader holds a
// size that a header announces against it before it sizes anything from it. 0 for a
// method outside 0 to 10 or a negative packedsize.
int64_t zo_crunch_getunpackbound(int32_t method, int64_t packedsize);

// Packs *size bytes with the method into destination (zo_crunch_getsize(*size) bytes)
// and sets *size to the packed count. spare is never read. For methods 3 and 5 the data
// starts history bytes after source; those bytes may be referred to but are not packed.
// Method 0 copies and leaves *size unchanged; the others ignore history. Answers 0; -1
// (nothing written, *size unchanged) for a method outside 0 to 5, a negative size, a
// negative history for methods 3 and 5, or a size whose packed buffer does not fit
// (zo_crunch_getsize answers -1). A size of 0 writes nothing and answers 0.
int32_t zo_crunch_pack(const void *source, const void *spare, void *destination, int32_t history,
                       int32_t *size, int32_t method);

// Decodes exactly size bytes (the count that was packed) into *destination and moves
// both cursors: the destination by size, the source past what was read (for the Huffman
// methods by the whole bytes of bits read). The stream is trusted to lie in readable
// memory; writes never pass destination + size. Answers 0; -1 for a damaged stream or bad
// arguments, the cursors then left where they were. A size of 0 does nothing.
int32_t zo_crunch_unpack(void **source, void **destination, int32_t size, int32_t method);
// The same for a caller that knows the packed length: nothing beyond *source + packedsize
// is read, and a stream that needs more answers -1.
int32_t zo_crunch_unpackbounded(void **source, int32_t packedsize, void **destination, int32_t size,
                                int32_t method);
// As zo_crunch_unpackbounded, for data packed with a history: matches (methods 3 and 5) may
// reach the history bytes in front of *destination. The other two allow none.
int32_t zo_crunch_unpackwithhistory(void **source, int32_t packedsize, void **destination,
                                    int32_t history, int32_t size, int32_t method);

// Method 1, run-length, and method 3, LZ.
int32_t zo_crunch_pack1(const void *source, void *destination, int32_t *size);
int32_t zo_crunch_unpack1(void **source, void **destination, int32_t size);
int32_t zo_crunch_pack3(const void *source, void *destination, int32_t history, int32_t *size);
int32_t zo_crunch_unpack3(void **source, void **destination, int32_t size);

// Method 4, Huffman; method 2, run-length then Huffman; method 5, LZ then Huffman.
int32_t zo_crunch_pack4(const void *source, void *destination, int32_t *size);
int32_t zo_crunch_unpack4(void **source, void **destination, int32_t count);
int32_t zo_crunch_fastunpack4(zo_tcrunchtree *tree, void **source, void **destination,
                              int32_t count);
int32_t zo_crunch_pack2(const void *source, void *destination, int32_t *size);
int32_t zo_crunch_unpack2(void **source, void **destination, int32_t size);
int32_t zo_crunch_pack5(const void *source, void *destination, int32_t history, int32_t *size);
int32_t zo_crunch_unpack5(void **source, void **destination, int32_t size);
int32_t zo_crunch_fastunpack5(zo_tcrunchtree *tree, void **source, void **destination,
                              int32_t size);

// Work area for the fast decoders; allocate once for many blocks.
zo_tcrunchtree *zo_crunch_newtree();
void zo_crunch_freetree(zo_tcrunchtree *tree);
// Builds the tree from the list of 256 leaves (byte order, weights set, linked through
// previous/next), taking inner nodes from the pool; *head becomes the root, or null when
// the pool cannot hold the inner nodes.
void zo_crunch_pack4_buildtree(zo_tcrunchnode **head, zo_tmemarray *pool);

// Coder cores shared by the method files. Encoders write at most capacity bytes and
// answer the count written, or -1 when the output would not fit. Decoders produce exactly
// size bytes, read at most sourcesize bytes (ZO_CRUNCH_UNBOUNDED trusts the stream) and
// answer how far the source cursor moves, or -1 for a damaged stream. LZ matches may reach
// history bytes before destination.
constexpr int64_t ZO_CRUNCH_UNBOUNDED = INT64_MAX;
int64_t zo_crunch_encode1(const uint8_t *source, int32_t n, uint8_t *destination, int64_t capacity);
int64_t zo_crunch_encode3(const uint8_t *source, int32_t history, int32_t n, uint8_t *destination,
                          int64_t capacity);
int64_t zo_crunch_encode4(const uint8_t *source, int32_t n, uint8_t *destination, int64_t capacity);
int64_t zo_crunch_decode1(const uint8_t *source, int64_t sourcesize, uint8_t *destination,
                          int32_t size);
int64_t zo_crunch_decode3(const uint8_t *source, int64_t sourcesize, uint8_t *destination,
                          int32_t history, int32_t size);
int64_t zo_crunch_decode4(zo_tcrunchtree *tree, const uint8_t *source, int64_t sourcesize,
                          uint8_t *destination, int32_t count);
int64_t zo_crunch_decode5(zo_tcrunchtree *tree, const uint8_t *source, int64_t sourcesize,
                          uint8_t *destination, int32_t history, int32_t size);
// The 8 x 8 corner gradient of the block coders, decoder and encoder alike: corner holds
// the top-left, top-right, bottom-left and bottom-right colours (three channels each,
// in any one scale); columns 0 and 7 run between their corners, then every row between
// its two ends, (a x (7 - k) + b x k) / 7 rounded down. channel[row][column][n].
void zo_crunch_gradient8(const int32_t corner[4][3], int32_t channel[8][8][3]);
// Worst-case packed sizes of the run-length and LZ streams of n bytes.
int64_t zo_crunch_rlebound(int64_t n);
int64_t zo_crunch_lzbound(int64_t n);

// Picture methods. A picture is width x height 16-bit R5G6B5 pixels, row by row, low byte
// first; a reference is a picture of the same size. The packers write at most
// zo_crunch_getsize(*size) bytes and set *size to the packed count; the unpackers move the
// source past what they read and the destination by width x height x 2. All answer 0; -1
// (nothing moved, *size unchanged) for bad arguments, a damaged stream or a packed form
// that does not fit. A *size (packers) or size (unpackers) of 0 does nothing.
//
// Methods 6, 7 and 8: the picture module's storage state 6 (zotc), 7 (dct) or 8 (vq) of a
// 16-bit picture, its data as that state leaves it. The unpackers read exactly size bytes.
// A build whose picture module lacks the state answers -1.
int32_t zo_crunch_pack6(const void *pixels, void *destination, int32_t width, int32_t height,
                        int32_t *size);
int32_t zo_crunch_pack7(const void *pixels, void *destination, int32_t width, int32_t height,
                        int32_t *size);
int32_t zo_crunch_pack8(const void *pixels, void *destination, int32_t width, int32_t height,
                        int32_t *size);
int32_t zo_crunch_unpack6(void **source, void **destination, int32_t width, int32_t height,
                          int32_t size);
int32_t zo_crunch_unpack7(void **source, void **destination, int32_t width, int32_t height,
                          int32_t size);
int32_t zo_crunch_unpack8(void **source, void **destination, int32_t width, int32_t height,
                          int32_t size);
// Method 9, the lossy block coder: whole 8 x 8 blocks, each a mode of its own or a copy of a
// displaced block of the reference (destination pixels outside whole blocks keep their
// values). quantization 0 (strict) to 64 (loose) sets the error accepted; values outside
// are clamped. The unpackers' size is the destination's byte count, at least
// width x height x 2; a null reference refuses every copy.
int32_t zo_crunch_pack9(const void *pixels, const void *reference, void *destination, int32_t width,
                        int32_t height, int32_t *size, int32_t quantization);
int32_t zo_crunch_unpack9(void **source, const void *reference, void **destination, int32_t width,
                          int32_t height, int32_t size);
// Method 10: the method 9 stream's byte count (32-bit little-endian), then its LZ form.
// The fast unpacker decodes in the caller's work area of zo_crunch_getsize(width x height x
// 2) bytes instead of allocating one.
int32_t zo_crunch_pack10(const void *pixels, const void *reference, void *destination,
                         int32_t width, int32_t height, int32_t *size, int32_t quantization);
int32_t zo_crunch_unpack10(void **source, const void *reference, void **destination, int32_t width,
                           int32_t height, int32_t size);
int32_t zo_crunch_fastunpack10(void *work, void **source, const void *reference, void **destination,
                               int32_t width, int32_t height, int32_t size);
// Any picture method for a caller that knows the packed length: nothing beyond *source +
// packedsize is read, and a stream that needs more answers -1. size is the destination's
// byte count (at least width x height x 2); work is null or as for zo_crunch_fastunpack10.
int32_t zo_crunch_unpackpicturebounded(void *work, void **source, int32_t packedsize,
                                       const void *reference, void **destination, int32_t width,
                                       int32_t height, int32_t size, int32_t method);
// The method 9 packer's error of a trial 8 x 8 block against a block (each 64 pixels of
// 8-bit red, green, blue, row by row), or 0x7FFFFFFF when the trial is refused.
int32_t zo_crunch_packgetblock9error(const void *block, const void *trial, int32_t threshold);

// Picture coder cores, with the conventions of the byte coders above. The picture, the
// reference (null: no copies) and the destination of a decoder hold width x height pixels.
// A method 10 work area holds zo_crunch_bound9 bytes.
int64_t zo_crunch_encode9(const uint8_t *pixels, const uint8_t *reference, int32_t width,
                          int32_t height, int32_t quantization, uint8_t *destination,
                          int64_t capacity);
int64_t zo_crunch_decode9(const uint8_t *source, int64_t sourcesize, const uint8_t *reference,
                          uint8_t *destination, int32_t width, int32_t height);
int64_t zo_crunch_encode10(const uint8_t *pixels, const uint8_t *reference, int32_t width,
                           int32_t height, int32_t quantization, uint8_t *destination,
                           int64_t capacity);
int64_t zo_crunch_decode10(uint8_t *work, const uint8_t *source, int64_t sourcesize,
                           const uint8_t *reference, uint8_t *destination, int32_t width,
                           int32_t height);
int64_t zo_crunch_encodestate(int32_t state, const uint8_t *pixels, int32_t width, int32_t height,
                              uint8_t *destination, int64_t capacity);
int64_t zo_crunch_decodestate(int32_t state, const uint8_t *source, int64_t sourcesize,
                              uint8_t *destination, int32_t width, int32_t height);
// Longest method 9 stream of a width x height picture.
int64_t zo_crunch_bound9(int32_t width, int32_t height);

// Script registration: "zo_crunch_ginstall", "zo_crunch_getsize", "zo_crunch_pack" and
// "zo_crunch_unpack", all integer functions.
int32_t zo_crunch_ginstall(zo_tvub *script);
int32_t zo_gcrunch_ginstall();
int32_t zo_gcrunch_getsize();
int32_t zo_gcrunch_pack();
int32_t zo_gcrunch_unpack();
