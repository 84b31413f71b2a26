// Textures of materials: the kinds made from a picture, the stored kind behind each
// request, texture files written and read (also old and damaged ones), the road
// through the two caches, and texture containers through the picture dispatch.
#include "engine/3d/scene/tests/scene_fixture.h"

#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_bitmapfile.h"
#include "tests/support/zo_testtime.h"

#include <utility>

namespace
{

// Drives the texture conversion of materials through its whole range: pictures are turned into the
// numbered kinds, written as chunk files, read back, and requested again through the directory
// cache and the memory cache. The fixture's writetxc builds container files with free choice of
// version, alpha flag, types and sides, while blocks() reads a written file's raw bytes, so the
// writer is judged without the loader. Cache masks, the mipmap flag and the cache directory are
// engine-wide settings shared by the calls of a test, so the order in which a test sets them
// decides what a save or a request does. Pictures returned by the conversion and cache calls
// belong to the test, which frees them.
struct Block {
    int32_t type, side;
};

// The (type, side) of every BTCH block of a texture file, in file order.
std::vector<Block> blocks(const bytes &file)
{
    // Walks the raw bytes. The first block starts at 32: 8 bytes of TXCH tag and size, then VERS
    // and ALPH at 12 bytes each (tag, size, one integer). A file too short for that head gives an
    // empty list.
    std::vector<Block> list;
    if (file.size() < 32)
        return list;
    for (size_t at = 32; at + 8 <= file.size();) {
        // A chunk's size counts its own 8 header bytes, so adding it to the start leads to the
        // next chunk. A size below 8 cannot be a chunk, and a size of 0 would keep the walk in
        // place for ever.
        const uint32_t size = zotest::getLE32(file, at + 4);
        if (size < 8)
            break;
        // Inside a BTCH the TYPE chunk begins at 8 and SIZE at 20, which puts their values at 16
        // and 28. This holds because the writers put TYPE first and SIZE second.
        if (std::string(file.begin() + at, file.begin() + at + 4) == "BTCH")
            list.push_back(
                {(int32_t)zotest::getLE32(file, at + 16), (int32_t)zotest::getLE32(file, at + 28)});
        at += size;
    }
    return list;
}

} // namespace

class TextureTest : public SceneTest
{
protected:
    // A texture file of the version and alpha flag holding the pictures as the types.
    struct Texture {
        int32_t type, side;
        zo_tbitmap *picture; // freed here
    };
    // Writes the chunks nested: TXCH stays open while the others are written inside it, and each
    // BTCH holds TYPE, SIZE and then the picture's own chunk. Type and side are written as given
    // and are not compared with the picture, which lets a test store a side that does not match.
    // The pictures are freed on the way, so a caller must take what it needs from them before the
    // call.
    static void writetxc(const char *name, int32_t version, int32_t alpha,
                         const std::vector<Texture> &textures)
    {
        int32_t h;
        zo_file_openreplace(name, &h);
        ASSERT_GE(h, 0);
        zo_filechunck_openwrite(h, "TXCH");
        // VERS goes before ALPH, the order that the fixed offsets in blocks() count on.
        const std::pair<const char *, int32_t> head[2] = {{"VERS", version}, {"ALPH", alpha}};
        for (const auto &v : head) {
            zo_filechunck_openwrite(h, v.first);
            zo_filechunck_writeint(h, v.second);
            zo_filechunck_close(h);
        }
        for (const auto &t : textures) {
            zo_filechunck_openwrite(h, "BTCH");
            zo_filechunck_openwrite(h, "TYPE");
            zo_filechunck_writeint(h, t.type);
            zo_filechunck_close(h);
            zo_filechunck_openwrite(h, "SIZE");
            zo_filechunck_writeint(h, t.side);
            zo_filechunck_close(h);
            zo_bitmap_savechunck(t.picture, h);
            zo_filechunck_close(h);
            zo_bitmap_free(t.picture);
        }
        zo_filechunck_close(h);
        zo_file_close(h);
    }

    // The picture passes to the material: tests that free the material do not free the picture as
    // well.
    static zo_tmaterial3d *material(zo_tbitmap *p)
    {
        zo_tmaterial3d *m = zo_material3d_new();
        m->bitmap = p;
        return m;
    }

    // The kind-2 blocks of a picture, which is freed.
    static zo_tbitmap *blocksof(zo_tbitmap *p)
    {
        // The side is fixed at 8, so the result fits a container entry that states side 8.
        zo_tbitmap *b = zo_material3d_generatetexture(nullptr, p, 2, 8);
        zo_bitmap_free(p);
        return b;
    }

    // The cache directory, made in the user folder.
    static void usedirectory(const char *directory)
    {
        // The directory is made first because the cache writes its files below it. Setting the
        // cache directory also puts the masks back to kinds 0 to 4, so a test that wants other
        // masks sets them after this call.
        zo_file_createdirectory(directory);
        zo_material3d_setcachedtexturedirectory(directory);
    }

    bool savedtxc() const
    {
        // Looks for the whole line, as the path of the saved file is printed apart from it. Tests
        // clear the console between requests, otherwise an earlier save would still be found.
        for (const std::string &line : console())
            if (line == "Saving TXC:")
                return true;
        return false;
    }
};

TEST_F(TextureTest, KindsHaveTheirFormsAndByteOrders)
{
    // The source is neither square nor of the asked side, so each kind has to be resampled to 16 x
    // 16 before it is packed.
    zo_tbitmap *source = picture("src", 40, 24, 32, true);
    // Kinds 1 and 2 come back as a single row of bytes instead of an image: at side 16, kind 1
    // takes 128 bytes, half a byte per pixel, and kind 2 takes 256, one byte per pixel. The other
    // kinds keep 16 x 16 pixels.
    struct Case {
        int32_t kind, bitpixel, sizex, sizey;
    } cases[] = {{0, 8, 16, 16},  {1, 8, 128, 1},  {2, 8, 256, 1},   {3, 16, 16, 16},
                 {4, 16, 16, 16}, {5, 16, 16, 16}, {6, 24, 16, 16},  {7, 32, 16, 16},
                 {8, 16, 16, 16}, {9, 32, 16, 16}, {10, 16, 16, 16}, {11, 16, 16, 16},
                 {12, 16, 16, 16}};
    // Filled in the order of the cases, which run from 0 to 12, so made[k] holds the bytes of kind
    // k in the comparisons below.
    std::vector<bytes> made;
    for (const Case &c : cases) {
        zo_tbitmap *t = zo_material3d_generatetexture(nullptr, source, c.kind, 16);
        ASSERT_NE(t, nullptr) << c.kind;
        EXPECT_EQ(t->bitpixel, c.bitpixel) << c.kind;
        EXPECT_EQ(t->sizex, c.sizex) << c.kind;
        EXPECT_EQ(t->sizey, c.sizey) << c.kind;
        EXPECT_EQ(t->crunch, 0) << c.kind;
        EXPECT_STREQ(t->name, "src") << c.kind;
        made.push_back(pixels(t));
        zo_bitmap_free(t);
    }
    EXPECT_EQ(source->sizex, 40) << "the source is not changed";

    // kind 9 is kind 7 with alpha moved last; 10, 11 and 12 swap the bytes of 3, 4, 8
    for (size_t i = 0; i + 4 <= made[7].size(); i += 4)
        ASSERT_EQ(bytes(made[9].begin() + i, made[9].begin() + i + 4),
                  (bytes{made[7][i + 1], made[7][i + 2], made[7][i + 3], made[7][i]}))
            << "pixel " << i / 4;
    const std::pair<int, int> swapped[3] = {{10, 3}, {11, 4}, {12, 8}};
    for (const auto &s : swapped)
        for (size_t i = 0; i + 2 <= made[s.second].size(); i += 2) {
            ASSERT_EQ(made[s.first][i], made[s.second][i + 1]) << s.first;
            ASSERT_EQ(made[s.first][i + 1], made[s.second][i]) << s.first;
        }
    EXPECT_NE(made[8], made[4]) << "kind 8 packs the rotated bytes";

    zo_tmaterial3d *m = material(source);
    // The first three have a usable picture through the material, so they are refused for the kind
    // (13 and -1 lie outside 0 to 12) or for a side of 0. The last has neither material nor
    // picture.
    struct Refused {
        zo_tmaterial3d *material;
        zo_tbitmap *picture;
        int32_t kind, side;
    } refused[] = {
        {m, nullptr, 13, 16}, {m, nullptr, -1, 16}, {m, nullptr, 3, 0}, {nullptr, nullptr, 3, 16}};
    for (const Refused &r : refused)
        EXPECT_EQ(zo_material3d_generatetexture(r.material, r.picture, r.kind, r.side), nullptr)
            << r.kind << " " << r.side;
    zo_tbitmap *fromm = zo_material3d_generatetexture(m, nullptr, 6, 8);
    EXPECT_NE(fromm, nullptr) << "the material's picture serves when none is given";
    zo_bitmap_free(fromm);
    // Frees the source too, which the material has held since it was made.
    zo_material3d_free(m);
}

TEST_F(TextureTest, StoredKindFollowsTheMasks)
{
    // masks of kinds 0..7, then the stored kind for requests 0..12
    struct Case {
        int32_t masks[8];
        int32_t stored[13];
    } cases[] = {
        {{1, 1, 1, 1, 1, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 3, 4, 4, 4, 3, 4, 4}},
        {{1, 1, 1, 0, 0, 0, 1, 1}, {0, 1, 2, 6, 7, 7, 6, 7, 7, 7, 6, 7, 7}},
        {{0, 0, 0, 0, 0, 0, 1, 0}, {0, 1, 2, 6, 4, 6, 6, 4, 4, 4, 6, 4, 4}},
        {{1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 4, 7, 3, 4, 4}},
    };
    // Each row sets all eight masks, so nothing carries over from the row before. Kinds 0 to 2
    // answer themselves even with their mask off, as 1 and 2 do in the third row. With 3 and 4 on
    // and 6 and 7 off, a request for 6 is stored as 3 and one for 7 as 4; with the masks the other
    // way round, 3 becomes 6 and 4 becomes 7.
    for (const Case &c : cases) {
        for (int32_t k = 0; k < 8; k++)
            zo_material3d_setcachedtexturedirectorymask(k, c.masks[k]);
        for (int32_t k = 0; k < 13; k++)
            EXPECT_EQ(zo_material3d_getstoredkind(k), c.stored[k])
                << "kind " << k << " masks " << c.masks[3] << c.masks[4] << c.masks[6];
    }
    // Naming a directory resets the masks: the last row had switched on all eight, and afterwards
    // kinds 0 to 4 are on and 5 to 7 off.
    zo_material3d_setcachedtexturedirectory("x");
    for (int32_t k = 0; k < 8; k++)
        EXPECT_EQ(zo_material3d_getcachedtexturedirectorymask(k), k <= 4 ? 1 : 0) << k;
    EXPECT_EQ(zo_material3d_getcachedtexturedirectorymask(8), 0);
    zo_material3d_setcachedtexturedirectorymask(9, 1); // ignored
    zo_material3d_setcachedtexturedirectorymipmap(0);
    EXPECT_EQ(zo_material3d_getcachedtexturedirectorymipmap(), 0);
}

TEST_F(TextureTest, FilesHoldTheKindsThatSuitThePicture)
{
    // Called for its effect on the masks, which leaves kinds 0 to 4 to choose from. The files
    // below are written to the path given, not into this directory.
    zo_material3d_setcachedtexturedirectory("tex");
    // Alpha decides which of the enabled kinds are written: 0, 2 and 4 for a picture with alpha,
    // 0, 1 and 3 for one without.
    struct Case {
        bool alpha;
        int32_t kinds[3];
    } cases[] = {{true, {0, 2, 4}}, {false, {0, 1, 3}}};
    for (const Case &c : cases) {
        zo_tbitmap *p = picture("big", 256, 256, 32, c.alpha);
        ASSERT_EQ(zo_material3d_generatetxc(p, "big.txc"), 0);
        bytes file = written("big.txc");
        ASSERT_GE(file.size(), 32u);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "TXCH");
        // The outer chunk's size covers the whole file, header included. The value of VERS follows
        // at 16 and that of ALPH at 28.
        EXPECT_EQ(zotest::getLE32(file, 4), file.size());
        EXPECT_EQ(zotest::getLE32(file, 16), 6400u);
        EXPECT_EQ(zotest::getLE32(file, 28), c.alpha ? 1u : 0u);
        std::vector<Block> list = blocks(file);
        // Three kinds at nine sides, 256 down to 1, make 27 blocks. They are grouped by kind with
        // the largest side first: block 10 has i / 9 = 1 and i % 9 = 1, so it is the second kind
        // at side 128.
        ASSERT_EQ(list.size(), 27u) << c.alpha;
        for (size_t i = 0; i < list.size(); i++) {
            EXPECT_EQ(list[i].type, c.kinds[i / 9]) << i;
            EXPECT_EQ(list[i].side, 256 >> (i % 9)) << i;
        }
        // Started at -1, which is no valid answer, so a value that was not written shows up.
        int32_t alpha = -1, side = -1;
        EXPECT_EQ(zo_material3d_getinfotxc("big.txc", &alpha, &side), 1);
        EXPECT_EQ(alpha, c.alpha ? 1 : 0);
        EXPECT_EQ(side, 256);
        zo_bitmap_free(p);
    }

    // without mipmaps only the full side
    zo_material3d_setcachedtexturedirectorymipmap(0);
    zo_tbitmap *p = picture("one", 32, 32, 24);
    ASSERT_EQ(zo_material3d_generatetxc(p, "one.txc"), 0);
    EXPECT_EQ(blocks(written("one.txc")).size(), 3u);
    zo_bitmap_free(p);
}

TEST_F(TextureTest, RoadReadsTheStoredKindAndWidensIt)
{
    usedirectory("tex");
    zo_tmaterial3d *m = material(picture("leaf", 64, 64, 32, true));
    // Kind 7 is not among the kinds a new directory stores, and the file does not exist yet. The
    // request therefore writes the file with the default kinds and converts its own answer from
    // the picture.
    zo_tbitmap *t = zo_material3d_getcachedtexture(m, 7, 32);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(savedtxc()) << zotest::consoleText();
    EXPECT_TRUE(zotest::consoleSaw("tex/leaf.txc"));
    std::vector<Block> list = blocks(written("tex/leaf.txc"));
    EXPECT_EQ(list.size(), 21u) << "kinds 0, 2 and 4 at seven sides";

    // the second request reads the kind-4 block and widens it
    console().clear();
    zo_tbitmap *again = zo_material3d_getcachedtexture(m, 7, 32);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(savedtxc());
    zo_tbitmap *expected = zo_material3d_generatetexture(m, nullptr, 4, 32);
    zo_bitmap_convertfromargb16(expected);
    EXPECT_EQ(again->bitpixel, 32);
    EXPECT_EQ(pixels(again), pixels(expected));
    zo_tbitmap *direct = zo_material3d_generatetexture(m, nullptr, 7, 32);
    EXPECT_EQ(pixels(t), pixels(direct)) << "the request that wrote the file converted directly";
    // Packing to 16 bits loses colour detail that widening cannot bring back, so the same request
    // gives other pixels once the file exists.
    EXPECT_NE(pixels(again), pixels(direct));
    zo_bitmap_free(direct);
    for (zo_tbitmap *p : {t, again, expected})
        zo_bitmap_free(p);

    // a kind whose mask went on after the file was written is converted each time
    zo_material3d_setcachedtexturedirectorymask(6, 1);
    console().clear();
    zo_tbitmap *k6 = zo_material3d_getcachedtexture(m, 6, 16);
    ASSERT_NE(k6, nullptr);
    EXPECT_EQ(k6->bitpixel, 24);
    EXPECT_FALSE(savedtxc()) << "a readable file is not rewritten";
    // Still 21 blocks: the new mask did not add kind 6 to a file that could be read.
    EXPECT_EQ(blocks(written("tex/leaf.txc")).size(), 21u);
    zo_bitmap_free(k6);
    zo_material3d_free(m);
}

TEST_F(TextureTest, OldFilesRenumberTheirKinds)
{
    // In a file of version 6000 the number 5 stands for what is now kind 6. The block is found
    // under 6 and no longer under 5.
    writetxc("old.txc", 6000, 0, {{5, 8, picture("o", 8, 8, 24)}});
    zo_tbitmap *t = zo_material3d_loadtxc("old.txc", 6, 8);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->bitpixel, 24);
    zo_bitmap_free(t);
    EXPECT_EQ(zo_material3d_loadtxc("old.txc", 5, 8), nullptr);
    EXPECT_EQ(zo_material3d_loadtxc("old.txc", 6, 4), nullptr);
    EXPECT_TRUE(console().empty()) << "an absent block is no error";

    // The same block under version 6400 keeps its number, so here 5 is found as 5.
    writetxc("new.txc", 6400, 0, {{5, 8, picture("n", 8, 8, 24)}});
    t = zo_material3d_loadtxc("new.txc", 5, 8);
    EXPECT_NE(t, nullptr);
    zo_bitmap_free(t);
}

TEST_F(TextureTest, DamagedFilesAreReportedWithTheirPath)
{
    // Valid head chunks, reused so that each damaged file differs from a good one in a single
    // place.
    const bytes vers = chunk("VERS", value(6400));
    const bytes alph = chunk("ALPH", value(0));
    // The files go wrong one step later each time: outer tag, VERS, version value, ALPH, TYPE,
    // SIZE, and last the picture chunk, absent in g and without usable content in h. Type 6 and
    // side 8 match the request below, so g and h get as far as their picture.
    struct Case {
        const char *name;
        bytes file;
        const char *message;
    } cases[] = {
        {"a.txc", chunk("TXCX", vers), "zo_material3d_loadtxc() error: [TXCH] not found:"},
        {"b.txc", chunk("TXCH", alph),
         "zo_material3d_loadtxc() error: [VERS] not found in [TXCH]:"},
        {"c.txc", chunk("TXCH", join({chunk("VERS", value(-1)), alph})),
         "zo_material3d_loadtxc() error: obsolete version found:"},
        {"d.txc", chunk("TXCH", vers),
         "zo_material3d_loadtxc() error: [ALPH] not found in [TXCH]:"},
        {"e.txc", chunk("TXCH", join({vers, alph, chunk("BTCH", chunk("SIZE", value(8)))})),
         "zo_material3d_loadtxc() error: [TYPE] not found in [BTCH]:"},
        {"f.txc", chunk("TXCH", join({vers, alph, chunk("BTCH", chunk("TYPE", value(6)))})),
         "zo_material3d_loadtxc() error: [SIZE] not found in [BTCH]:"},
        {"g.txc",
         chunk("TXCH",
               join({vers, alph,
                     chunk("BTCH", join({chunk("TYPE", value(6)), chunk("SIZE", value(8))}))})),
         "zo_material3d_loadtxc() error: [KVXB] not found in [BTCH]!"},
        {"h.txc",
         chunk("TXCH", join({vers, alph,
                             chunk("BTCH", join({chunk("TYPE", value(6)), chunk("SIZE", value(8)),
                                                 chunk("KVXB", chunk("VERS", value(1)))}))})),
         "zo_material3d_loadtxc() error: [KVXB] not loaded in [BTCH]!"},
    };
    for (const Case &c : cases) {
        console().clear();
        platform().addDiscFile(c.name, c.file);
        EXPECT_EQ(zo_material3d_loadtxc(c.name, 6, 8), nullptr) << c.name;
        EXPECT_TRUE(zotest::consoleSaw(c.message)) << c.name << "\n" << zotest::consoleText();
        EXPECT_TRUE(zotest::consoleSaw(c.name)) << "the path follows on its own line";
    }
    console().clear();
    // Both start at 7, so the sum of 0 shows that a failing call clears the two results.
    int32_t alpha = 7, side = 7;
    EXPECT_EQ(zo_material3d_getinfotxc("a.txc", &alpha, &side), 0);
    EXPECT_EQ(alpha + side, 0);
    EXPECT_TRUE(zotest::consoleSaw("zo_material3d_isalphatxc() error: [TXCH] not found:"));
    // The info call needs just the side, so the block without TYPE that stopped the loader still
    // answers 8. The one without SIZE fails here as well.
    EXPECT_EQ(zo_material3d_getinfotxc("e.txc", &alpha, &side), 1);
    EXPECT_EQ(side, 8);
    EXPECT_EQ(zo_material3d_getinfotxc("f.txc", &alpha, &side), 0);
    EXPECT_TRUE(
        zotest::consoleSaw("zo_material3d_getsizetxc() error: [SIZE] not found in [BTCH]:"));
    console().clear();
    EXPECT_EQ(zo_material3d_getinfotxc("missing.txc", &alpha, &side), 0);
    EXPECT_EQ(zo_material3d_loadtxc("missing.txc", 0, 8), nullptr);
    EXPECT_TRUE(console().empty()) << "a missing file is silent";
}

TEST_F(TextureTest, WithoutDirectoryNothingIsWritten)
{
    zo_tmaterial3d *m = material(picture("plain", 32, 32, 24));
    // With neither cache in use each request converts anew: two pictures with equal pixels at
    // different addresses, both for the caller to free.
    zo_tbitmap *a = zo_material3d_getcachedtexture(m, 3, 16);
    zo_tbitmap *b = zo_material3d_getcachedtexture(m, 3, 16);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(pixels(a), pixels(b));
    EXPECT_FALSE(savedtxc());
    EXPECT_TRUE(written("plain.txc").empty());
    EXPECT_EQ(ptr_teng3d->texturecache.records, nullptr);
    zo_bitmap_free(a);
    zo_bitmap_free(b);
    // Kind 13 is past the last kind and a null material has no picture, so both give null.
    EXPECT_EQ(zo_material3d_getcachedtexture(m, 13, 16), nullptr);
    EXPECT_EQ(zo_material3d_getcachedtexture(nullptr, 3, 16), nullptr);

    int32_t alpha = -1, side = -1;
    // Nothing is cached, so the answer fits the picture itself, side 32 without alpha, and not the
    // side of 16 requested above.
    zo_material3d_getcachedtextureinfo(m, &alpha, &side);
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(side, 32);
    zo_material3d_free(m);
}

TEST_F(TextureTest, MemoryCacheHandsOutCopies)
{
    zo_material3d_setcachedtexturememory(1);
    zo_tmaterial3d *m = material(picture("mem", 32, 32, 32, true));
    // The first request fills the cache. Drawing on its result must not reach the record, which
    // the next two requests show by agreeing with each other and differing from this one.
    zo_tbitmap *a = zo_material3d_getcachedtexture(m, 7, 16);
    zo_bitmap_setrawpixel(a, 0, 0, 0x12345678); // the caller's copy is its own
    zo_tbitmap *b = zo_material3d_getcachedtexture(m, 7, 16);
    zo_tbitmap *c = zo_material3d_getcachedtexture(m, 7, 16);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(b, c);
    EXPECT_EQ(pixels(b), pixels(c));
    EXPECT_NE(pixels(a), pixels(b));
    ASSERT_NE(ptr_teng3d->texturecache.records, nullptr);
    // Three requests for one picture share one record.
    EXPECT_EQ(zo_xarray_getnbcell(ptr_teng3d->texturecache.records), 1);

    int32_t alpha = -1, side = -1;
    // A larger side and another kind for the same picture; the info call then reports 32 instead
    // of 16.
    zo_tbitmap *big = zo_material3d_getcachedtexture(m, 3, 32);
    zo_material3d_getcachedtextureinfo(m, &alpha, &side);
    EXPECT_EQ(alpha, 1);
    EXPECT_EQ(side, 32) << "the record keeps the largest side";

    // The value is already 1, and the call still drops the records. The pictures handed out before
    // stay valid, as they are copies, and are freed afterwards.
    zo_material3d_setcachedtexturememory(1);
    EXPECT_EQ(ptr_teng3d->texturecache.records, nullptr) << "any call empties the cache";
    EXPECT_EQ(zo_material3d_iscachedtexturememory(), 1);
    for (zo_tbitmap *p : {a, b, c, big})
        zo_bitmap_free(p);
    zo_material3d_free(m);
}

TEST_F(TextureTest, NamesThatLeaveTheDirectoryUseNoFile)
{
    usedirectory("tex");
    // Covers both separators, a drive colon, a control character and the bare parent name. The
    // escape in the fifth name ends after 01 because h is not a hex digit.
    const char *names[] = {"../x", "a/b", "c:d", "e\\f", "g\x01h", ".."};
    for (const char *name : names) {
        console().clear();
        zo_tbitmap *p = picture("n", 16, 16, 24);
        zo_str_copy(p->name, name); // as a picture chunk may name it
        zo_tmaterial3d *m = material(p);
        zo_tbitmap *t = zo_material3d_getcachedtexture(m, 6, 8);
        EXPECT_NE(t, nullptr) << name << ": converted directly";
        EXPECT_FALSE(savedtxc()) << name;
        zo_bitmap_free(t);
        zo_material3d_free(m);
    }
    // Joined to the directory, ../x would have come out beside tex as x.txc, so that place is
    // looked at too.
    EXPECT_TRUE(written("x.txc").empty());
    EXPECT_TRUE(written("tex/a/b.txc").empty());
}

TEST_F(TextureTest, ContainersReadThroughThePictureDispatch)
{
    // without alpha, holding types 2 and 7: type 7 comes first in that order
    writetxc(
        "p1.txc", 6400, 0,
        {{2, 8, blocksof(picture("z", 8, 8, 32, true))}, {7, 8, picture("s", 8, 8, 32, true)}});
    zo_tbitmap *p = zo_bitmap_loadall("p1.txc");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->bitpixel, 32);
    EXPECT_STREQ(p->name, "s");
    zo_bitmap_free(p);

    // with alpha, holding 6 and 2: the blocks of type 2 decoded
    zo_tbitmap *source = picture("z", 8, 8, 32, true);
    zo_tbitmap *blocks2 = zo_material3d_generatetexture(nullptr, source, 2, 8);
    zo_tbitmap *decoded = zo_bitmap_create("d", 8, 8, 32);
    // The expected pixels are decoded before writetxc is called, because writetxc frees blocks2.
    zo_bitmap_convertfromzotc(decoded, blocks2->picture, 2);
    // Type 2 is written second and is still the one read, so the choice follows the alpha flag and
    // not the order in the file.
    writetxc("p2.txc", 6400, 1, {{6, 8, picture("six", 8, 8, 24)}, {2, 8, blocks2}});
    p = zo_bitmap_loadtxc("p2.txc");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->bitpixel, 32);
    EXPECT_EQ(p->sizex, 8);
    EXPECT_EQ(pixels(p), pixels(decoded));
    zo_bitmap_free(p);
    zo_bitmap_free(decoded);

    // a type-5 texture comes back at 32 bits, alpha from each word's top bit
    zo_tbitmap *t5 = zo_material3d_generatetexture(nullptr, source, 5, 8);
    // Read before writetxc frees t5. The shift by 15 leaves the top bit alone, 0 or 1, and the
    // loader spreads it to an alpha byte of 0 or 255, the first byte of a pixel.
    const uint32_t top = zo_sys_getle16(t5->picture) >> 15;
    writetxc("p3.txc", 6400, 1, {{5, 8, t5}});
    p = zo_bitmap_loadtxc("p3.txc");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->bitpixel, 32);
    EXPECT_EQ(p->picture[0], top ? 255 : 0);
    zo_bitmap_free(p);
    zo_bitmap_free(source);

    EXPECT_EQ(zo_bitmap_loadtxc("none.txc"), nullptr);
}

// A block texture's side comes from the file: the picture is made only when the stored
// blocks cover its grid, so a side its blocks do not cover sizes nothing.
TEST_F(TextureTest, BlockContainersLargerThanTheirBlocksAreRefusedQuickly)
{
    zo_tbitmap *source = picture("z", 8, 8, 32, true);
    // Type 2 needs one byte per pixel, so side 2000 calls for 4,000,000 bytes while the blocks of
    // an 8 x 8 picture have 64.
    writetxc("side.txc", 6400, 1,
             {{2, 2000, zo_material3d_generatetexture(nullptr, source, 2, 8)}});
    writetxc("fits.txc", 6400, 1, {{2, 8, zo_material3d_generatetexture(nullptr, source, 2, 8)}});
    zo_bitmap_free(source);
    // Taken after both files are written, so their memory is already in the mark. A 32-bit picture
    // of 2000 x 2000 needs 16,000,000 bytes, far over the 1,048,576 allowed below.
    const int32_t before = zo_lowmem_getmaxused();
    zo_tbitmap *p = nullptr;
    const double ms = zotest::millisecondsOf([&] { p = zo_bitmap_loadtxc("side.txc"); });
    EXPECT_EQ(p, nullptr);
    EXPECT_LT(zo_lowmem_getmaxused() - before, 1 << 20) << "a 2000 x 2000 picture was made";
    EXPECT_LT(ms, 100.0);
    // The same blocks with their true side of 8 still load, so the refusal above comes from the
    // side.
    p = zo_bitmap_loadtxc("fits.txc");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->sizex, 8);
    zo_bitmap_free(p);
}

TEST_F(TextureTest, SavingAContainerTurnsAllKindsOnWhenNoneIs)
{
    EXPECT_EQ(zo_bitmap_savetxc(nullptr, "n.txc"), 0);
    // Switched off to show that saving with no mask on turns the mipmaps on again along with the
    // masks.
    zo_material3d_setcachedtexturedirectorymipmap(0);
    zo_tbitmap *p = picture("s", 16, 16, 24);
    EXPECT_EQ(zo_bitmap_saveall(p, "s.txc"), 0);
    for (int32_t k = 0; k < 8; k++)
        EXPECT_EQ(zo_material3d_getcachedtexturedirectorymask(k), 1) << k;
    EXPECT_EQ(zo_material3d_getcachedtexturedirectorymipmap(), 1);
    // without alpha: kinds 0, 1, 3, 5, 6 at 16, 8, 4, 2, 1
    std::vector<Block> list = blocks(written("s.txc"));
    // Five kinds at five sides make 25 blocks. Index 5 is the first block of the second kind and
    // index 24 the last block of the fifth.
    ASSERT_EQ(list.size(), 25u);
    EXPECT_EQ(list[5].type, 1);
    EXPECT_EQ(list[24].type, 6);

    // with one mask on, only that kind
    for (int32_t k = 0; k < 8; k++)
        zo_material3d_setcachedtexturedirectorymask(k, k == 6);
    // With a mask on, the save leaves the choice alone. Mipmaps are still on from the save before,
    // hence five blocks, 16 down to 1, of the one kind.
    EXPECT_EQ(zo_bitmap_savetxc(p, "t.txc"), 0);
    list = blocks(written("t.txc"));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].type, 6);
    zo_tbitmap *back = zo_bitmap_loadtxc("t.txc");
    ASSERT_NE(back, nullptr);
    // Kind 6 has 24 bits like the source and the side is unchanged, so the round trip keeps each
    // pixel.
    EXPECT_EQ(pixels(back), pixels(p));
    zo_bitmap_free(back);
    zo_bitmap_free(p);
}
