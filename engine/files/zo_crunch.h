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
// Worst-case packed sizes of the run-length and LZ streams of n bytes.
int64_t zo_crunch_rlebound(int64_t n);
int64_t zo_crunch_lzbound(int64_t n);

// Script registration: "zo_crunch_ginstall", "zo_crunch_getsize", "zo_crunch_pack" and
// "zo_crunch_unpack", all integer functions.
int32_t zo_crunch_ginstall(zo_tvub *script);
int32_t zo_gcrunch_ginstall();
int32_t zo_gcrunch_getsize();
int32_t zo_gcrunch_pack();
int32_t zo_gcrunch_unpack();
