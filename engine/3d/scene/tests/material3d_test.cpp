// Materials: the preparation of pictures, the switches and animation settings, the MATE
// chunk written and read (also damaged and reordered), the hand-over to the back end
// and the material arrays with their wrappers.
#include "engine/3d/scene/tests/scene_fixture.h"

#include "engine/kernel/zo_mem.h"
#include "tests/support/zo_testrender3d.h"

// Tests that assemble a MATE chunk by hand take the picture part from the engine's own bitmap
// writer and so need not repeat its layout.
class Material3dTest : public SceneTest
{
protected:
    // The picture chunk of a picture as the engine writes it.
    bytes kvxb(zo_tbitmap *p)
    {
        EXPECT_EQ(zo_bitmap_save(p, "pic.kvx"), 0);
        return written("pic.kvx");
    }
};

TEST_F(Material3dTest, PreparationMakesSquarePowerOfTwoSides)
{
    // The side is the largest power of two that fits into the shorter side, held between 8 and
    // 2048. 300 x 200 gives 128 because 256 exceeds 200, 255 x 256 also gives 128, and 1 x 300 is
    // raised to 8.
    struct Case {
        int32_t x, y, side;
    } cases[] = {{300, 200, 128}, {5, 5, 8},        {4096, 4096, 2048}, {2048, 2048, 2048},
                 {17, 40, 16},    {1, 300, 8},      {31, 31, 16},       {255, 256, 128},
                 {256, 999, 256}, {1023, 1024, 512}};
    for (const Case &c : cases) {
        zo_tbitmap *p = zo_bitmap_create("t", c.x, c.y, 8);
        zo_material3d_checkbitmap(p, 1);
        EXPECT_EQ(p->sizex, c.side) << c.x << " x " << c.y;
        EXPECT_EQ(p->sizey, c.side) << c.x << " x " << c.y;
        EXPECT_EQ(p->crunch, 0) << "without the option the picture stays unpacked";
        zo_bitmap_free(p);
    }
}

TEST_F(Material3dTest, PreparationPacksAsTheOptionSays)
{
    // state is the expected crunch value and depth the expected bits per pixel. With compress at 0
    // the option has no say: zotc then gives state 5, while the same option in other case gives 6
    // once compress is 1.
    struct Case {
        const char *option;
        int32_t compress, bitpixel;
        bool alpha;
        int32_t state, depth;
    } cases[] = {
        {"zotc", 0, 32, false, 5, 24}, // no compression: lossless, without alpha to 24 bits
        {"zotc", 0, 32, true, 5, 32},  // real alpha keeps 32 bits
        {"RGB", 1, 32, false, 5, 24},  // compared without case
        {"paletted", 1, 24, false, 5, 8}, {"Zotc", 1, 24, false, 6, 24},
        {"dct", 1, 24, false, 7, 24},     {"vq", 1, 24, false, 8, 24},
        {"jpeg", 1, 24, false, 0, 24}, // anything else stays unpacked
    };
    for (const Case &c : cases) {
        setoption("importer_texturecompression", c.option);
        // At 16 x 16 the picture already has its final size, so any change comes from the packing
        // step.
        zo_tbitmap *p = picture("t", 16, 16, c.bitpixel, c.alpha);
        zo_material3d_checkbitmap(p, c.compress);
        EXPECT_EQ(p->crunch, c.state) << c.option << " compress " << c.compress;
        EXPECT_EQ(p->bitpixel, c.depth) << c.option << " compress " << c.compress;
        zo_bitmap_free(p);
    }
}

TEST_F(Material3dTest, PalettedPreparationDithersWhenAsked)
{
    setoption("importer_texturecompression", "paletted");
    zo_tbitmap *plain = picture("t", 16, 16, 24);
    // Preparation works in place, so the copy must be taken before it for both runs to start from
    // the same pixels.
    zo_tbitmap *dithered = zo_bitmap_copy(plain);
    zo_material3d_checkbitmap(plain, 1);
    setoption("orvandel_dithering", "1");
    zo_material3d_checkbitmap(dithered, 1);
    EXPECT_EQ(plain->bitpixel, 8);
    EXPECT_EQ(dithered->bitpixel, 8);
    EXPECT_NE(pixels(plain), pixels(dithered)) << "the dithered picture spreads the error";
    zo_bitmap_free(plain);
    zo_bitmap_free(dithered);
}

TEST_F(Material3dTest, PackedPictureIsResizedButNotPackedAgain)
{
    setoption("importer_texturecompression", "zotc");
    zo_tbitmap *p = picture("t", 32, 16, 24);
    ASSERT_EQ(zo_bitmap_crunch(p, 5), 0);
    zo_material3d_checkbitmap(p, 1);
    EXPECT_EQ(p->sizex, 16);
    EXPECT_EQ(p->sizey, 16);
    // The shorter side of 32 x 16 gives 16, so the picture had to be resized. An unpacked 24-bit
    // picture would end in state 6 under this option; one that arrived packed must not.
    EXPECT_NE(p->crunch, 6);
    zo_bitmap_free(p);

    // at its size already, it keeps its state
    p = picture("t", 16, 16, 24);
    ASSERT_EQ(zo_bitmap_crunch(p, 5), 0);
    zo_material3d_checkbitmap(p, 1);
    EXPECT_EQ(p->crunch, 5);
    zo_bitmap_free(p);
}

TEST_F(Material3dTest, SwitchesAreDerivedFromTheFlags)
{
    // Bit 1 turns mipmaps off, 4 compression and 8 filtering, so zero flags mean all three are on.
    // Bit 2 marks a dynamic material and by itself also switches mipmaps and compression off, as
    // the row for 2 shows.
    struct Case {
        int32_t flags, mipmap, compression, filtering, dynamic;
    } cases[] = {{0, 1, 1, 1, 0}, {1, 0, 1, 1, 0}, {2, 0, 0, 1, 1},
                 {4, 1, 0, 1, 0}, {8, 1, 1, 0, 0}, {15, 0, 0, 0, 1}};
    zo_tmaterial3d *m = zo_material3d_new();
    for (const Case &c : cases) {
        m->flags = c.flags;
        EXPECT_EQ(zo_material3d_getmipmap(m), c.mipmap) << c.flags;
        EXPECT_EQ(zo_material3d_getcompression(m), c.compression) << c.flags;
        EXPECT_EQ(zo_material3d_getfiltering(m), c.filtering) << c.flags;
        EXPECT_EQ(zo_material3d_isdynamic(m), c.dynamic) << c.flags;
    }
    m->flags = 0;
    zo_material3d_setmipmap(m, 0);
    zo_material3d_setcompression(m, 0);
    zo_material3d_setfiltering(m, 0);
    // Any nonzero value switches the bit on. The four calls set 1, 4, 8 and 2, which makes 15.
    zo_material3d_setdynamic(m, 5);
    EXPECT_EQ(m->flags, 15);
    zo_material3d_setmipmap(m, 1);
    zo_material3d_setdynamic(m, 0);
    // Clearing 1 and 2 from 15 leaves 4 and 8: making the material static again does not bring
    // back compression that was switched off separately.
    EXPECT_EQ(m->flags, 12);

    // the setters clamp, null is answered
    zo_material3d_setanimationspeed(m, 70000);
    EXPECT_EQ(m->animspeed, 65535);
    zo_material3d_setanimationspeed(m, -3);
    EXPECT_EQ(m->animspeed, 0);
    // Block sizes are held to 0 to 7, so 9 becomes 7 and -1 becomes 0.
    zo_material3d_setanimationsize(m, 9, -1);
    int32_t x = -5, y = -5;
    zo_material3d_getanimationsize(m, &x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 0);
    // The setter returns its material, and a null one comes back as null further down.
    EXPECT_EQ(zo_material3d_setanimationtypewave(m), m);
    EXPECT_EQ(zo_material3d_isanimationtypewave(m), 1);
    EXPECT_EQ(zo_material3d_isanimationenabled(m), 1);
    zo_material3d_disableanimation(m);
    EXPECT_EQ(zo_material3d_isanimationenabled(m), 0);
    EXPECT_EQ(zo_material3d_setdynamic(nullptr, 1), nullptr);
    EXPECT_EQ(zo_material3d_getfiltering(nullptr), 0);
    // x still holds 7 from the call above, so the sum is 0 only if the getter writes its outputs
    // for a null material too.
    zo_material3d_getanimationsize(nullptr, &x, &y);
    EXPECT_EQ(x + y, 0);
    zo_material3d_free(m);
}

TEST_F(Material3dTest, SavedChunkHasTheTableLayoutAndReadsBack)
{
    zo_tmaterial3d *m = zo_material3d_new();
    // The shorter side of 20 x 10 is 10, so saving is what brings this picture to 8 x 8.
    m->bitmap = picture("wall", 20, 10, 24); // set without preparation
    m->animtype = 2;
    m->flags = 8;
    m->animspeed = 70000; // stored as set, beyond the setter's limit
    m->blocksizex = 3;
    m->blocksizey = -4;
    zo_material3d_save(m, "m.mat");
    EXPECT_EQ(m->bitmap->sizex, 8) << "saving prepares the picture in memory";

    bytes file = written("m.mat");
    // The checks below read at fixed offsets, so a shorter file must end the test here.
    ASSERT_GE(file.size(), 48u);
    // n is the length of the picture chunk including its own header. The file is 8 bytes of MATE
    // header, 12 of VERS, n of picture and 28 of PMAT, which gives 48 + n, and PMAT starts at 20 +
    // n.
    const uint32_t n = zotest::getLE32(file, 24);
    EXPECT_EQ(bytes(file.begin(), file.begin() + 4), bytes({'M', 'A', 'T', 'E'}));
    EXPECT_EQ(zotest::getLE32(file, 4), 48 + n);
    EXPECT_EQ(file.size(), 48 + n);
    EXPECT_EQ(bytes(file.begin() + 8, file.begin() + 12), bytes({'V', 'E', 'R', 'S'}));
    EXPECT_EQ(zotest::getLE32(file, 12), 12u);
    EXPECT_EQ(zotest::getLE32(file, 16), 6400u);
    EXPECT_EQ(bytes(file.begin() + 20, file.begin() + 24), bytes({'K', 'V', 'X', 'B'}));
    EXPECT_EQ(bytes(file.begin() + 20 + n, file.begin() + 24 + n), bytes({'P', 'M', 'A', 'T'}));
    // Eight bytes of header and five values of four bytes.
    EXPECT_EQ(zotest::getLE32(file, 24 + n), 28u);
    // The order is animation type, flags, speed, block width and block height. The negative height
    // is compared through its unsigned bit pattern.
    const uint32_t values[5] = {2, 8, 70000, 3, (uint32_t)-4};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(zotest::getLE32(file, 28 + n + 4 * i), values[i]) << i;

    platform().addDiscFile("back.mat", file);
    zo_tmaterial3d *back = zo_material3d_load("back.mat");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->animtype, 2);
    EXPECT_EQ(back->flags, 8);
    EXPECT_EQ(back->animspeed, 70000) << "read values stay unclamped";
    EXPECT_EQ(back->blocksizey, -4);
    ASSERT_NE(back->bitmap, nullptr);
    EXPECT_STREQ(back->bitmap->name, "wall");
    // The pictures can be compared directly because saving left the prepared 8 x 8 version in the
    // source material.
    EXPECT_EQ(pixels(back->bitmap), pixels(m->bitmap));
    EXPECT_TRUE(console().empty()) << zotest::consoleText();
    zo_material3d_free(back);
    zo_material3d_free(m);
}

TEST_F(Material3dTest, NullMaterialIsAnEmptyChunk)
{
    zo_material3d_save(nullptr, "null.mat");
    bytes file = written("null.mat");
    // The chunk is still written, but without VERS, picture or parameters, and this emptiness is
    // what the loader takes for a null material.
    EXPECT_EQ(file, chunk("MATE", {}));
    platform().addDiscFile("n.mat", file);
    EXPECT_EQ(zo_material3d_load("n.mat"), nullptr);
    EXPECT_TRUE(console().empty()) << "a null material reads back silently";
}

TEST_F(Material3dTest, DamagedAndReorderedChunks)
{
    zo_tbitmap *p = picture("w", 8, 8, 24);
    const bytes pic = kvxb(p);
    zo_bitmap_free(p);
    const bytes vers = chunk("VERS", value(6400));
    // All five values are nonzero, so a sum of zero later proves that none of them was taken over.
    bytes params;
    for (int32_t v : {1, 4, 9, 2, 3})
        params = join({params, value(v)});
    const bytes pmat = chunk("PMAT", params);

    // PMAT before the picture is not seen: zero parameters and the warning
    platform().addDiscFile("a.mat", chunk("MATE", join({vers, pmat, pic})));
    zo_tmaterial3d *m = zo_material3d_load("a.mat");
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->bitmap, nullptr);
    EXPECT_EQ(m->animtype + m->flags + m->animspeed + m->blocksizex + m->blocksizey, 0);
    EXPECT_TRUE(
        zotest::consoleSaw("zo_material3d_loadchunck() warning: [PMAT] not found in [MATE]!"))
        << zotest::consoleText();
    zo_material3d_free(m);

    // The first file lacks the picture, the second has a wrong outer tag, and the third has a PMAT
    // with one value instead of five, which is reported as if the chunk were absent.
    struct Case {
        const char *name;
        bytes file;
        const char *message;
    } cases[] = {
        {"nopic.mat", chunk("MATE", join({vers, pmat})),
         "zo_material3d_loadchunck() error: [KVXB] not found in [MATE]!"},
        {"other.mat", chunk("MATX", join({vers, pic, pmat})),
         "zo_material3d_loadchunck() error: [MATE] not found!"},
        {"short.mat", chunk("MATE", join({vers, pic, chunk("PMAT", value(1))})),
         "zo_material3d_loadchunck() warning: [PMAT] not found in [MATE]!"},
    };
    for (const Case &c : cases) {
        // Without this, a message left by an earlier file could satisfy the check for the next
        // one.
        console().clear();
        platform().addDiscFile(c.name, c.file);
        m = zo_material3d_load(c.name);
        EXPECT_TRUE(zotest::consoleSaw(c.message)) << c.name << "\n" << zotest::consoleText();
        // The test leaves open whether a material comes back from these files. If one does, the
        // lone value 1 in short.mat must not have become its type.
        if (m) {
            EXPECT_EQ(m->animtype, 0) << c.name;
        }
        zo_material3d_free(m);
    }
}

TEST_F(Material3dTest, BackEndReceivesTheArrayAndTheListFollows)
{
    // the recorder's hooks go before the fixture's count
    zotest::Render3DRecorder recorder;
    // With 0x020 the calls are passed on to the driver; the second half installs with 0, and only
    // the engine's own list is kept.
    zo_eng3d_install(0x020, 4096);
    zo_tmaterial3d materials[2] = {};
    // This drops whatever the installation recorded, so the counts below cover the material calls
    // alone.
    recorder.clear();
    zo_material3d_render3dloadmaterial(2, materials);
    EXPECT_EQ(ptr_teng3d->nbmaterial, 2);
    EXPECT_EQ(ptr_teng3d->material, materials);
    // The next line takes the last log entry, which needs a log that is not empty.
    ASSERT_EQ(recorder.count("render3dloadmaterial"), 1);
    const zotest::Render3DCall &load = recorder.log().back();
    EXPECT_EQ(load.ints, std::vector<int32_t>{2});
    EXPECT_EQ(load.pointers, std::vector<void *>{materials});
    zo_material3d_render3dunloadmaterial(2, materials);
    EXPECT_EQ(recorder.count("render3dunloadmaterial"), 1);
    // Unloading clears both count and pointer. The engine's list points at the caller's array
    // itself, so a pointer kept here would outlive the local array.
    EXPECT_EQ(ptr_teng3d->nbmaterial, 0);
    EXPECT_EQ(ptr_teng3d->material, nullptr);
    zo_eng3d_uninstall();

    // without the driver's 3D the list is kept all the same, and the driver not called
    zo_eng3d_install(0, 4096);
    recorder.clear();
    zo_material3d_render3dloadmaterial(2, materials);
    EXPECT_EQ(ptr_teng3d->material, materials);
    EXPECT_EQ(recorder.count("render3dloadmaterial"), 0);
    zo_material3d_render3dunloadmaterial(2, materials);
    EXPECT_EQ(ptr_teng3d->material, nullptr);
    zo_eng3d_uninstall();
}

namespace
{
// The callback receives nothing but the parent, so it logs into this shared list. Tests clear it
// right before the step they watch.
std::vector<void *> released;
void release(void *parent)
{
    released.push_back(parent);
}
} // namespace

TEST_F(Material3dTest, ArraysReleaseWrappersBeforeTheRecordsMove)
{
    int32_t count = 0;
    zo_tmaterial3d *array = nullptr;
    zo_material3d_arrayinsert(&count, &array, picture("a", 16, 16, 24));
    zo_material3d_arrayinsert(&count, &array, picture("b", 20, 20, 24));
    ASSERT_EQ(count, 2);
    // The shorter side is 20, and 16 is the largest power of two within it.
    EXPECT_EQ(array[1].bitmap->sizex, 16) << "the picture is prepared";
    int tags[2];
    zo_material3d_setparentclass(&array[0], &tags[0], release);
    zo_material3d_setparentclass(&array[1], &tags[1], release);
    released.clear();
    // Inserting can move the records in memory, and a wrapper bound to an old address would then
    // point at the wrong place. Each bound wrapper is therefore released, in index order, and the
    // parent and callback fields are cleared.
    zo_material3d_arrayinsert(&count, &array, picture("c", 8, 8, 24));
    EXPECT_EQ(released, (std::vector<void *>{&tags[0], &tags[1]}));
    EXPECT_EQ(array[0].parent, nullptr);
    EXPECT_EQ(array[0].callback, nullptr);

    // The array now holds three records, so 2 is the last valid index; 3 and -1 answer null.
    EXPECT_EQ(zo_material3d_arraygetmaterial(count, array, 2), &array[2]);
    EXPECT_EQ(zo_material3d_arraygetmaterial(count, array, 3), nullptr);
    EXPECT_EQ(zo_material3d_arraygetmaterial(count, array, -1), nullptr);
    EXPECT_EQ(zo_material3d_arraygetbitmap(count, array, 1), array[1].bitmap);
    EXPECT_EQ(zo_material3d_arraygetmaterialindex(count, array, &array[2]), 2);
    // A null record answers 0, the same value as the first record.
    EXPECT_EQ(zo_material3d_arraygetmaterialindex(count, array, nullptr), 0);

    // arrayfree leaves the pictures to their owner
    zo_tbitmap *pictures[3] = {array[0].bitmap, array[1].bitmap, array[2].bitmap};
    // Only this record is bound again. The insert above unbound the first two, so exactly one
    // release is expected.
    zo_material3d_setparentclass(&array[2], &tags[0], release);
    released.clear();
    zo_material3d_arrayfree(&count, &array);
    EXPECT_EQ(released, std::vector<void *>{&tags[0]});
    EXPECT_EQ(count, 0);
    EXPECT_EQ(array, nullptr);
    for (zo_tbitmap *p : pictures)
        zo_bitmap_free(p);
}

TEST_F(Material3dTest, ReferencePicturesKeepTheCallersPixels)
{
    bytes pixels16 = zotest::pattern(65536, 7);
    // This second copy is the reference for finding any change to the buffer that is handed over.
    const bytes keep = pixels16;
    bytes palette = zotest::pattern(1024, 9);
    int32_t count = 0;
    zo_tmaterial3d *array = nullptr;
    // No lengths are passed, so the caller's buffers must hold the full 65536 bytes of pixels and
    // 1024 bytes of palette that are compared below.
    zo_material3d_arrayinsertreference(&count, &array, "ref", palette.data(), pixels16.data());
    zo_material3d_arrayinsertreference(&count, &array, "ref2", palette.data(), pixels16.data());
    ASSERT_EQ(count, 2);
    zo_tbitmap *p = array[0].bitmap;
    EXPECT_STREQ(p->name, "ref");
    EXPECT_EQ(p->bitpixel, 16);
    EXPECT_EQ(p->size, 65536);
    EXPECT_NE(p->picture, pixels16.data()) << "the picture holds its own copy";
    EXPECT_EQ(bytes(p->picture, p->picture + 65536), keep);
    EXPECT_EQ(bytes(p->palette, p->palette + 1024), palette);
    // Both records were made from the same caller buffer, so freeing them must neither write to it
    // nor release it.
    zo_material3d_arrayfreereference(&count, &array);
    EXPECT_EQ(pixels16, keep) << "the caller's pixels are untouched";
    EXPECT_EQ(count, 0);
}

TEST_F(Material3dTest, CopyStartsUnboundWithItsOwnPicture)
{
    zo_tmaterial3d *m = zo_material3d_new();
    zo_material3d_setbitmap(m, picture("p", 16, 16, 24));
    zo_material3d_setanimationspeed(m, 77);
    int tag;
    zo_material3d_setparentclass(m, &tag, release);
    zo_tmaterial3d *c = zo_material3d_copy(m);
    // A copied parent and callback would make one wrapper belong to two materials, and freeing
    // either would release it.
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_EQ(c->callback, nullptr);
    EXPECT_EQ(c->animspeed, 77);
    // The copy has a picture of its own with equal pixels, so each material can be freed without
    // affecting the other.
    EXPECT_NE(c->bitmap, m->bitmap);
    EXPECT_EQ(pixels(c->bitmap), pixels(m->bitmap));
    released.clear();
    // The copy is freed first and must log nothing. The later free of the source then logs its tag
    // once, which shows that the binding survived.
    zo_material3d_free(c);
    EXPECT_TRUE(released.empty()) << "freeing the copy leaves the source's wrapper alone";
    zo_material3d_free(m);
    EXPECT_EQ(released, std::vector<void *>{&tag});
    EXPECT_EQ(zo_material3d_copy(nullptr), nullptr);
}
