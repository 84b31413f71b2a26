// The VQ coder: a picture cut into 2 x 2 or 4 x 4 blocks, a codebook of 256 blocks
// trained from them (farthest-first seeds, one averaging pass) and one index a block.
#include "engine/picture/zo_bitmapcoder.h"

#include "engine/data/zo_array.h"
#include "engine/kernel/zo_mem.h"

#include <climits>
#include <cstring>

// Encoding reads the picture into a table of square blocks, trains a second table of 256 codewords
// from it, then writes the side, the codewords as 16-bit words and one index byte a block. Blocks
// and codebook share one table type, and a block's index field is the link between them. Training
// compares row sums instead of pixels, so those sums must be refreshed whenever a codeword's
// pixels change. Decoding needs no tables: it expands the codewords once and copies one into the
// picture for each index byte.
static_assert(sizeof(zo_tvqblock) == 68, "a VQ block is 64 pixel bytes and its index");

namespace
{

enum { VQ_CODEWORDS = 256 };

int32_t vq_side(int32_t m)
{
    // Every side other than 4 falls back to 2, so a table's m is a valid side from its creation
    // on.
    return m == 4 ? 4 : 2;
}

zo_tvqblock *vq_block(zo_tvqtable *table, int32_t n)
{
    // The single range check behind the accessors that take a block number; a null table and a
    // number outside the table both come back as null.
    if (!table || n < 0 || n >= table->nbblock)
        return nullptr;
    return table->block + n;
}

// Training works on row sums: the error only depends on, for every row and channel,
// the sum of that channel over the row's m pixels (4 m values, each 0..1020).
void vq_rowsums(const zo_tvqblock *block, int32_t m, int16_t *sums)
{
    for (int32_t y = 0; y < m; y++)
        for (int32_t c = 0; c < 4; c++) {
            int32_t s = 0;
            for (int32_t x = 0; x < m; x++)
                s += block->pixel[x + y * m][c];
            // The largest sum is 4 x 255 = 1020, so the narrowing to 16 bits loses nothing.
            sums[4 * y + c] = (int16_t)s;
        }
}

// The side is a template argument so that the loop length is a constant: 8 sums for side 2, 16 for
// side 4. The result is at most 16 x 1020 = 16320.
template <int32_t M> int32_t vq_sumerror(const int16_t *a, const int16_t *b)
{
    int32_t e = 0;
    for (int32_t i = 0; i < 4 * M; i++) {
        int32_t d = a[i] - b[i];
        e += d < 0 ? -d : d;
    }
    return e;
}

int32_t vq_sumerror(const int16_t *a, const int16_t *b, int32_t m)
{
    return m == 4 ? vq_sumerror<4>(a, b) : vq_sumerror<2>(a, b);
}

// Every block's index: the codeword of smallest error, the lowest of a tie.
template <int32_t M>
void vq_assign(zo_tvqtable *blocks, const int16_t *blocksums, const int16_t *wordsums)
{
    for (int32_t j = 0; j < blocks->nbblock; j++) {
        // The index is widened before the multiplication, because the number of blocks times 16
        // can pass 32 bits in a large picture.
        const int16_t *s = blocksums + (int64_t)j * 4 * M;
        int32_t best = 0, besterror = vq_sumerror<M>(s, wordsums);
        // An error of 0 ends the search early; no later codeword could be strictly smaller, so the
        // result is the same as that of a full scan.
        for (int32_t k = 1; k < VQ_CODEWORDS && besterror > 0; k++) {
            int32_t e = vq_sumerror<M>(s, wordsums + k * 4 * M);
            if (e < besterror)
                best = k, besterror = e;
        }
        blocks->block[j].index = best;
    }
}

void vq_assign(zo_tvqtable *blocks, const int16_t *blocksums, const int16_t *wordsums, int32_t m)
{
    if (m == 4)
        vq_assign<4>(blocks, blocksums, wordsums);
    else
        vq_assign<2>(blocks, blocksums, wordsums);
}

// Farthest-first seeding: codeword i is the block farthest from codewords 0 .. i-1.
// distance[j] is block j's error to the nearest codeword so far.
void vq_seed(zo_tvqtable *blocks, zo_tvqtable *codebook, const int16_t *blocksums,
             int16_t *wordsums, int32_t *distance)
{
    int32_t m = blocks->m, stride = 4 * m, n = blocks->nbblock;
    // Codeword 0 and its row sums must already be in place when this runs, since every distance
    // starts from it.
    for (int32_t j = 0; j < n; j++)
        distance[j] = vq_sumerror(blocksums + (int64_t)j * stride, wordsums, m);
    for (int32_t i = 1; i < VQ_CODEWORDS; i++) {
        const int16_t *last = wordsums + (i - 1) * stride;
        int32_t best = -1, bestdistance = 0;
        for (int32_t j = 0; j < n; j++) {
            // Only the newest codeword is compared, because distance[] already holds the minimum
            // over the older ones. Each seed therefore costs one pass over the blocks, however
            // many seeds came before.
            int32_t e = vq_sumerror(blocksums + (int64_t)j * stride, last, m);
            if (e < distance[j])
                distance[j] = e;
            // The strict comparison keeps the first block of a tie, and the start at 0 leaves best
            // at -1 when no block has any error left.
            if (distance[j] > bestdistance)
                best = j, bestdistance = distance[j];
        }
        if (best < 0)
            return; // every block is at error 0: the other codewords stay zero
        // Pixels and row sums are copied together: the next pass measures against the sums, while
        // the stream is later written from the pixels.
        memcpy(codebook->block[i].pixel, blocks->block[best].pixel, sizeof(zo_tvqblock::pixel));
        memcpy(wordsums + i * stride, blocksums + (int64_t)best * stride,
               (size_t)stride * sizeof(int16_t));
    }
}

// Each codeword that some block chose becomes the truncated mean of those blocks.
void vq_update(zo_tvqtable *blocks, zo_tvqtable *codebook, int16_t *wordsums, int64_t *sums,
               int32_t *counts)
{
    // Each codeword owns 64 running totals, one per pixel byte, so slot k starts at k x 64. The
    // clearing is needed because the totals only ever accumulate below.
    memset(sums, 0, sizeof(int64_t) * VQ_CODEWORDS * 64);
    memset(counts, 0, sizeof(int32_t) * VQ_CODEWORDS);
    for (int32_t j = 0; j < blocks->nbblock; j++) {
        const zo_tvqblock *b = blocks->block + j;
        int64_t *s = sums + b->index * 64;
        counts[b->index]++;
        // i walks the pixel bytes in storage order: i >> 2 is the pixel and i & 3 the channel, so
        // i = 6 is the green of pixel 1.
        for (int32_t i = 0; i < 64; i++)
            s[i] += b->pixel[i >> 2][i & 3];
    }
    for (int32_t k = 0; k < VQ_CODEWORDS; k++) {
        // A codeword nobody chose keeps its seed pixels, and the division below never sees a count
        // of 0.
        if (!counts[k])
            continue;
        zo_tvqblock *w = codebook->block + k;
        // The division drops the fraction: two blocks with 10 and 13 in the same byte give 23 / 2
        // = 11.
        for (int32_t i = 0; i < 64; i++)
            w->pixel[i >> 2][i & 3] = (uint8_t)(sums[k * 64 + i] / counts[k]);
        // The averaged pixels make the old row sums stale; the following assignment compares
        // against these sums only.
        vq_rowsums(w, codebook->m, wordsums + k * 4 * codebook->m);
    }
}

// Keeps the top four bits of each channel, alpha highest. Alpha 255, red 128, green 64, blue 32
// become 0xF000 | 0x0800 | 0x0040 | 0x0002 = 0xF842.
int32_t vq_alphaword(const uint8_t *p)
{
    return (p[0] & 0xF0) << 8 | (p[1] & 0xF0) << 4 | (p[2] & 0xF0) | p[3] >> 4;
}

// Packs red, green and blue as 5-6-5 and ignores alpha in p[0]. Red 255, green 128, blue 64 become
// 0xF800 | 0x0400 | 0x0008 = 0xFC08.
int32_t vq_colorword(const uint8_t *p)
{
    return (p[1] & 0xF8) << 8 | (p[2] & 0xFC) << 3 | p[3] >> 3;
}

void vq_fromalphaword(int32_t w, int32_t c[4])
{
    // The low four bits of each channel come back as 0, so 255 returns as 240, alpha included.
    c[0] = (w >> 8) & 0xF0, c[1] = (w >> 4) & 0xF0, c[2] = w & 0xF0, c[3] = (w << 4) & 0xF0;
}

void vq_fromcolorword(int32_t w, int32_t c[4])
{
    // The colour form has no alpha, so the pixel is opaque; full red or blue returns as 248 and
    // full green as 252.
    c[0] = 255, c[1] = (w >> 8) & 0xF8, c[2] = (w >> 3) & 0xFC, c[3] = (w << 3) & 0xF8;
}

int64_t vq_streamsize(const zo_tbitmap *picture, int32_t m)
{
    // Block counts round up so that a partial edge block is stored too. An 8 x 8 picture with side
    // 4 needs 2 x 2 + 512 x 16 + 1 = 8197 bytes.
    int64_t bx = (picture->sizex + m - 1) / m, by = (picture->sizey + m - 1) / m;
    return bx * by + 512 * m * m + 1;
}

} // namespace

zo_tvqtable *zo_bitmap_newvqtable(int32_t m)
{
    zo_tvqtable *table =
        (zo_tvqtable *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tvqtable), __FILE__, __LINE__);
    table->m = vq_side(m);
    return table;
}

void zo_bitmap_freevqtable(zo_tvqtable *table)
{
    if (!table)
        return;
    // The array call takes the address of a void pointer, so the typed block pointer passes
    // through a local. The cells go before the table that refers to them.
    void *cells = table->block;
    zo_array_freedebug(&table->nbblock, &cells, __FILE__, __LINE__);
    zo_mem_deallocdebug(table, __FILE__, __LINE__);
}

int32_t zo_bitmap_addvqblock(zo_tvqtable *table, int32_t n)
{
    if (!table || n < 1)
        return -1;
    void *cells = table->block;
    void *first = zo_array_insertblockdebug(&table->nbblock, &cells, (int32_t)sizeof(zo_tvqblock),
                                            table->nbblock, n, __FILE__, __LINE__);
    // The pointer is written back after every insertion, so block pointers taken from the table
    // earlier must not be kept across this call.
    table->block = (zo_tvqblock *)cells;
    return first ? 0 : -1;
}

int32_t zo_bitmap_getvqnbblock(zo_tvqtable *table)
{
    return table ? table->nbblock : 0;
}

void zo_bitmap_setvqcolor(zo_tvqtable *table, int32_t n, int32_t x, int32_t y, int32_t a, int32_t r,
                          int32_t g, int32_t b)
{
    zo_tvqblock *block = vq_block(table, n);
    if (!block || x < 0 || y < 0 || x >= table->m || y >= table->m)
        return;
    uint8_t *p = block->pixel[x + y * table->m];
    p[0] = (uint8_t)a, p[1] = (uint8_t)r, p[2] = (uint8_t)g, p[3] = (uint8_t)b;
}

void zo_bitmap_getvqcolor(zo_tvqtable *table, int32_t n, int32_t x, int32_t y, int32_t *a,
                          int32_t *r, int32_t *g, int32_t *b)
{
    // The zeros are the answer for a bad block or position; every output pointer that is not null
    // is written in either case.
    int32_t c[4] = {0, 0, 0, 0};
    zo_tvqblock *block = vq_block(table, n);
    if (block && x >= 0 && y >= 0 && x < table->m && y < table->m)
        for (int32_t i = 0; i < 4; i++)
            c[i] = block->pixel[x + y * table->m][i];
    if (a)
        *a = c[0];
    if (r)
        *r = c[1];
    if (g)
        *g = c[2];
    if (b)
        *b = c[3];
}

int32_t zo_bitmap_getvqindex(zo_tvqtable *table, int32_t n)
{
    zo_tvqblock *block = vq_block(table, n);
    // A missing block answers 0, which is also a valid index, so callers that must tell them apart
    // check the block count first.
    return block ? block->index : 0;
}

int32_t zo_bitmap_generatevqgeterror(const zo_tvqblock *block, const zo_tvqblock *codeword,
                                     int32_t m)
{
    if (!block || !codeword)
        return 0;
    m = vq_side(m);
    int32_t total = 0;
    for (int32_t y = 0; y < m; y++)
        for (int32_t c = 0; c < 4; c++) {
            // Differences keep their sign inside a row and can cancel: +10 and -10 in one channel
            // count as 0. This equals the difference of the two row sums, the measure training
            // uses.
            int32_t row = 0;
            for (int32_t x = 0; x < m; x++)
                row += codeword->pixel[x + y * m][c] - block->pixel[x + y * m][c];
            total += row < 0 ? -row : row;
        }
    return total;
}

void zo_bitmap_generatevq(zo_tvqtable *blocks, zo_tvqtable *codebook)
{
    if (!blocks || !codebook)
        return;
    void *cells = codebook->block;
    // Any earlier codebook is dropped first, so the insertion below leaves exactly 256 zero-filled
    // codewords instead of adding to old ones.
    zo_array_freedebug(&codebook->nbblock, &cells, __FILE__, __LINE__);
    codebook->block = nullptr;
    codebook->m = blocks->m;
    // The codewords are added before the block count is tested, so an empty block table still
    // yields a full codebook of zeros.
    if (zo_bitmap_addvqblock(codebook, VQ_CODEWORDS) != 0 || blocks->nbblock < 1)
        return;
    int32_t m = blocks->m, stride = 4 * m, n = blocks->nbblock;
    // one work block: the blocks' and codewords' row sums, the distances, the sums and
    // counts of the update
    int64_t blockbytes = (int64_t)n * stride * 2, wordbytes = VQ_CODEWORDS * stride * 2;
    int64_t distancebytes = (int64_t)n * 4, sumbytes = VQ_CODEWORDS * 64 * 8;
    int64_t total = blockbytes + wordbytes + distancebytes + sumbytes + VQ_CODEWORDS * 4;
    // The allocator takes a 32-bit size. Beyond it the codebook stays all zero and the blocks keep
    // their present indexes.
    if (total > INT32_MAX)
        return;
    uint8_t *work = (uint8_t *)zo_mem_clearallocdebug((int32_t)total, __FILE__, __LINE__);
    int64_t *sums = (int64_t *)work; // first, for its alignment
    // The parts run from the widest type to the narrowest, 64-bit, 32-bit, then 16-bit, so each
    // starts aligned without padding. A new part has to keep that order.
    int32_t *counts = (int32_t *)(work + sumbytes);
    int32_t *distance = counts + VQ_CODEWORDS;
    int16_t *wordsums = (int16_t *)(distance + n);
    int16_t *blocksums = wordsums + VQ_CODEWORDS * stride;
    for (int32_t j = 0; j < n; j++)
        vq_rowsums(blocks->block + j, m, blocksums + (int64_t)j * stride);

    // The first block of the picture seeds codeword 0; the row sums on the next line are what
    // vq_seed measures its first distances from.
    memcpy(codebook->block[0].pixel, blocks->block[0].pixel, sizeof(zo_tvqblock::pixel));
    vq_rowsums(codebook->block, m, wordsums);
    vq_seed(blocks, codebook, blocksums, wordsums, distance);
    vq_assign(blocks, blocksums, wordsums, m);
    vq_update(blocks, codebook, wordsums, sums, counts);
    // The update moved the codewords, so the indexes are chosen again; otherwise they would still
    // describe the seeds.
    vq_assign(blocks, blocksums, wordsums, m);
    zo_mem_deallocdebug(work, __FILE__, __LINE__);
}

int32_t zo_bitmap_getvqsize(zo_tbitmap *picture, int32_t m)
{
    if (!picture || (m != 2 && m != 4))
        return 0;
    int64_t size = vq_streamsize(picture, m);
    return size > INT32_MAX ? 0 : (int32_t)size;
}

int32_t zo_bitmap_converttovq(zo_tbitmap *picture, int32_t m, void *out)
{
    if (!picture || !out)
        return -1;
    if (m != 2 && m != 4)
        return 0;
    // This answer picks the word form for the whole codebook and is returned, because a decoder
    // has to be given a 32-bit picture for the alpha form and another depth for the colour form.
    int32_t alpha = zo_bitmap_isalphapresent(picture);
    if (zo_bitmap_coderbegin(picture) != 0 || !zo_bitmap_getvqsize(picture, m))
        return -1;
    int32_t bx = (picture->sizex + m - 1) / m, by = (picture->sizey + m - 1) / m;
    zo_tvqtable *blocks = zo_bitmap_newvqtable(m);
    zo_tvqtable *codebook = zo_bitmap_newvqtable(m);
    if (zo_bitmap_addvqblock(blocks, bx * by) != 0) {
        zo_bitmap_freevqtable(blocks);
        zo_bitmap_freevqtable(codebook);
        return -1;
    }
    for (int32_t j = 0; j < by; j++)
        for (int32_t i = 0; i < bx; i++) {
            // Blocks are stored row by row from the top; the decoder takes its index bytes in the
            // same order.
            zo_tvqblock *block = blocks->block + (int64_t)j * bx + i;
            for (int32_t y = 0; y < m; y++)
                for (int32_t x = 0; x < m; x++) {
                    int32_t c[4];
                    // Coordinates past the edge are clamped by the read. With width 5 and side 4,
                    // the second block covers columns 4 to 7 and repeats column 4 in all of them.
                    zo_bitmap_coderread(picture, i * m + x, j * m + y, c);
                    uint8_t *p = block->pixel[x + y * m];
                    p[0] = (uint8_t)c[0], p[1] = (uint8_t)c[1], p[2] = (uint8_t)c[2],
                    p[3] = (uint8_t)c[3];
                }
        }
    zo_bitmap_generatevq(blocks, codebook);
    uint8_t *o = (uint8_t *)out;
    *o++ = (uint8_t)m;
    for (int32_t k = 0; k < VQ_CODEWORDS; k++)
        for (int32_t i = 0; i < m * m; i++) {
            const uint8_t *p = codebook->block[k].pixel[i];
            int32_t w = alpha ? vq_alphaword(p) : vq_colorword(p);
            *o++ = (uint8_t)(w >> 8);
            *o++ = (uint8_t)w;
        }
    for (int32_t j = 0; j < blocks->nbblock; j++)
        *o++ = (uint8_t)blocks->block[j].index;
    zo_bitmap_freevqtable(blocks);
    zo_bitmap_freevqtable(codebook);
    return alpha;
}

int32_t zo_bitmap_convertfromvq(zo_tbitmap *picture, const void *data)
{
    if (!picture || !data)
        return -1;
    const uint8_t *in = (const uint8_t *)data;
    int32_t m = in[0];
    if (m != 2 && m != 4)
        return -1;
    if (zo_bitmap_decrunch(picture) != 0)
        return -1;
    // the stream does not carry its form: the picture's depth chooses it
    bool alphaform = picture->bitpixel == 32;
    // Codewords are expanded once up front, so a block costs only a lookup. With side 2 just the
    // first four pixels of each entry are filled and read.
    int32_t codeword[VQ_CODEWORDS][16][4];
    in++;
    for (int32_t k = 0; k < VQ_CODEWORDS; k++)
        for (int32_t i = 0; i < m * m; i++, in += 2) {
            int32_t w = in[0] << 8 | in[1];
            if (alphaform)
                vq_fromalphaword(w, codeword[k][i]);
            else
                vq_fromcolorword(w, codeword[k][i]);
        }
    int32_t direct = zo_bitmap_coderdirect(picture);
    int32_t bx = (picture->sizex + m - 1) / m, by = (picture->sizey + m - 1) / m;
    for (int32_t j = 0; j < by; j++)
        for (int32_t i = 0; i < bx; i++) {
            // An index byte is 0..255, so it cannot reach outside the 256 codewords.
            const int32_t(*w)[4] = codeword[*in++];
            for (int32_t y = 0; y < m; y++)
                for (int32_t x = 0; x < m; x++) {
                    const int32_t *c = w[x + y * m];
                    // Edge blocks also pass positions beyond the picture; the direct path of the
                    // put skips them, dropping what the encoder had repeated.
                    zo_bitmap_coderput(picture, direct, i * m + x, j * m + y, c[0], c[1], c[2],
                                       c[3]);
                }
        }
    return 0;
}
