// The ground generator: picture sizes kept by the setters, the terrain's tiles,
// heights, ceilings, textures and lights, ground files, the conversion, and the
// script names.
#include "engine/3d/world/tests/importer3d_fixture.h"

#include <set>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_converter3d.h"
#include "engine/3d/world/zo_groundgenerator.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Tests fill the generator's picture slots through the setters, or write a slot behind
// ptr_tgroundgenerator directly where a setter would resize or refuse the picture. They then build
// a scene and measure it with the static helpers below.
class GroundTest : public ImporterTest
{
protected:
    void SetUp() override
    {
        ImporterTest::SetUp();
        zo_groundgenerator_install();
    }
    // Goes back in the reverse order of SetUp: the slots are emptied while the generator still
    // exists. A test therefore need not free the pictures that are in a slot when it ends.
    void TearDown() override
    {
        zo_groundgenerator_free();
        zo_groundgenerator_uninstall();
        ImporterTest::TearDown();
    }

    // A picture of one grey level (red = green = blue = level).
    static zo_tbitmap *solid(int32_t w, int32_t h, int32_t level, const char *name = "p")
    {
        // The caller owns the picture until a setter takes it. One that is refused, or later
        // replaced in its slot, is again the test's to free or reuse.
        zo_tbitmap *p = zo_bitmap_create(name, w, h, 24);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                zo_bitmap_drawpixel(p, x, y, 255, level, level, level, ZO_BITMAP_COPY, 255, 255,
                                    255, 255);
        return p;
    }
    static std::vector<int32_t> size(zo_tbitmap *p)
    {
        if (!p)
            return {};
        return {zo_bitmap_getsizex(p), zo_bitmap_getsizey(p)};
    }
    // Builds without the conversion that belongs to zo_groundgenerator_generatescn3d(), so the
    // face counts and point positions are the generator's own.
    zo_tscn3d *build()
    {
        zo_tscn3d *s = zo_groundgenerator_buildscn3d();
        if (s)
            scenes.push_back(s);
        return s;
    }
    // The distinct second coordinates of the points of the faces of the tile objects.
    static std::set<float> heights(zo_tscn3d *s)
    {
        // Heights are read through the faces, so a point that no face uses does not count and a
        // terrain without faces gives an empty set. Light spheres are left out: their names start
        // with light_groundgenerator_, and rfind(prefix, 0) matches at position 0 alone.
        std::set<float> out;
        for (int32_t i = 0; i < s->nbobj3d; i++) {
            zo_tobj3d *o = &s->obj3d[i];
            if (std::string(o->name).rfind("Groundgenerator_", 0) != 0)
                continue;
            for (int32_t f = 0; f < zo_obj3d_getnbface(o); f++)
                for (int32_t k = 0; k < zo_obj3d_getnbpointface(o, f); k++) {
                    float x, y, z;
                    zo_obj3d_getpointface(o, f, k, &x, &y, &z);
                    out.insert(y);
                }
        }
        return out;
    }
    static int32_t faces(zo_tscn3d *s)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < s->nbobj3d; i++)
            n += zo_obj3d_getnbface(&s->obj3d[i]);
        return n;
    }
};

TEST_F(GroundTest, SettersKeepTheirSizes)
{
    // Each side is rounded up to a power of two and held within 16..1024, on its own: 100 x 40
    // becomes 128 x 64, 10 is raised to the lower bound, 17 goes up to 32, and 1025 comes down to
    // 1024 instead of going to 2048.
    const struct {
        int32_t w, h, ew, eh;
    } cases[] = {{100, 40, 128, 64},
                 {2000, 2000, 1024, 1024},
                 {10, 16, 16, 16},
                 {17, 1024, 32, 1024},
                 {64, 1025, 64, 1024}};
    for (const auto &c : cases) {
        zo_tbitmap *p = solid(c.w, c.h, 0);
        zo_groundgenerator_setbitmapheight(p);
        EXPECT_EQ(zo_groundgenerator_getbitmapheight(), p);
        EXPECT_EQ(size(p), (std::vector<int32_t>{c.ew, c.eh})) << c.w << " x " << c.h;
        zo_groundgenerator_free();
    }

    // a ground picture before any height picture is not taken
    zo_tbitmap *early = solid(4, 4, 9);
    zo_groundgenerator_setbitmapground(early);
    // The other sizes derive from the height picture, so without one there is nothing to fit to.
    // The refused picture stays 4 x 4 and is passed in again below.
    zo_groundgenerator_setbitmapheightceiling(early);
    EXPECT_EQ(zo_groundgenerator_getbitmapground(), nullptr);
    EXPECT_EQ(zo_groundgenerator_getbitmapheightceiling(), nullptr);
    EXPECT_EQ(size(early), (std::vector<int32_t>{4, 4}));

    zo_groundgenerator_setbitmapheight(solid(100, 40, 0));
    zo_groundgenerator_setbitmapground(early);
    // Ground textures get 32 pixels per height pixel: 128 * 32 = 4096 and 64 * 32 = 2048. The
    // height ceiling takes the height picture's own 128 x 64, and the ceiling texture takes the
    // size of the ground texture.
    EXPECT_EQ(size(zo_groundgenerator_getbitmapground()), (std::vector<int32_t>{4096, 2048}));
    zo_tbitmap *ceiling = solid(5, 5, 0);
    zo_groundgenerator_setbitmapheightceiling(ceiling);
    EXPECT_EQ(size(ceiling), (std::vector<int32_t>{128, 64}));
    zo_tbitmap *roof = solid(5, 5, 0);
    zo_groundgenerator_setbitmapgroundceiling(roof);
    EXPECT_EQ(size(roof), (std::vector<int32_t>{4096, 2048}));

    // a new height picture carries the ground picture to its size, not the ceilings
    zo_tbitmap *old = zo_groundgenerator_getbitmapheight();
    zo_groundgenerator_setbitmapheight(solid(20, 20, 0));
    // Setting a new height picture does not free the one it replaces, so the pointer saved before
    // the call is released here. The new one is 32 x 32, which gives the ground 32 * 32 = 1024.
    zo_bitmap_free(old);
    EXPECT_EQ(size(zo_groundgenerator_getbitmapground()), (std::vector<int32_t>{1024, 1024}));
    EXPECT_EQ(size(ceiling), (std::vector<int32_t>{128, 64}));

    // null empties a slot without releasing its picture
    zo_groundgenerator_setbitmapgroundceiling(nullptr);
    EXPECT_EQ(zo_groundgenerator_getbitmapgroundceiling(), nullptr);
    zo_bitmap_free(roof);
}

TEST_F(GroundTest, TilesObjectsAndTextures)
{
    // 100 x 40 becomes 128 x 64 height pixels; at 16 pixels a tile that is 8 columns by 4 rows, so
    // 32 tiles. The ground picture grows to 4096 x 2048 and is cut into 32 textures of 512 x 512.
    zo_groundgenerator_setbitmapheight(solid(100, 40, 0));
    zo_groundgenerator_setbitmapground(solid(8, 8, 200));
    zo_tscn3d *s = build();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "Groundgenerator");
    ASSERT_EQ(s->nbobj3d, 32);
    for (int32_t i = 0; i < 32; i++) {
        EXPECT_EQ(std::string(s->obj3d[i].name), "Groundgenerator_" + std::to_string(i));
        EXPECT_EQ(zo_obj3d_getcollisionid(&s->obj3d[i]), 1u);
        EXPECT_EQ(zo_obj3d_getsmoothlight(&s->obj3d[i]) != 0, true);
        EXPECT_EQ(zo_obj3d_getnbface(&s->obj3d[i]), 16 * 16 * 2);
    }
    ASSERT_EQ(zo_scn3d_getnbmaterial3d(s), 32);
    for (int32_t i = 0; i < 32; i++) {
        zo_tbitmap *t = zo_material3d_getbitmap(zo_scn3d_getindexedmaterial3d(s, i));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(size(t), (std::vector<int32_t>{512, 512}));
        EXPECT_EQ(std::string(zo_bitmap_getname(t)), "Groundgenerator_" + std::to_string(i));
    }
    // tile 9 (row 1, column 1) carries material 9; its first corner is at height pixel
    // (16, 16); map coordinates span the tile's texture
    zo_tobj3d *o = &s->obj3d[9];
    // Tiles are numbered row by row: row 1 * 8 columns + column 1 = 9.
    EXPECT_EQ(zo_obj3d_getfacematerial(o, 0, 0), 9);
    EXPECT_EQ(zo_obj3d_getfacerender(o, 0, 0), 19);
    float x, y, z, u, v;
    zo_obj3d_getpointface(o, 0, 0, &x, &y, &z);
    EXPECT_EQ(x, 256.0f * 16);
    EXPECT_EQ(z, 256.0f * 16);
    // Without a ceiling a cell stores ground A, then ground B, so the last cell starts at face 512
    // - 2 = 510. Point 2 of ground A is the cell's far corner, where the map coordinates reach
    // 255; point 1, read next from the first cell, is one step along u.
    const int32_t last = zo_obj3d_getnbface(o) - 2; // ground A of the last cell
    zo_obj3d_getpointfacecoordmap(o, last, 0, 2, &u, &v);
    EXPECT_EQ(u, 255.0f);
    EXPECT_EQ(v, 255.0f);
    zo_obj3d_getpointfacecoordmap(o, 0, 0, 1, &u, &v);
    EXPECT_EQ(u, 15.0f); // floor(255 / 16)
    EXPECT_EQ(v, 0.0f);
    // generation leaves the slots alone
    EXPECT_NE(zo_groundgenerator_getbitmapheight(), nullptr);
    EXPECT_NE(zo_groundgenerator_getbitmapground(), nullptr);
}

TEST_F(GroundTest, HeightsCeilingsAndClosedCorners)
{
    // A height is 4 times the sum of the three colours, and up is negative y. White ground: 4 *
    // 765 = 3060, so y = -3060. A ceiling hangs down from 4000: white gives 4000 - 3060 = 940,
    // black gives 4000. The ceiling's 512 faces go into the same object as the ground's.
    const struct {
        const char *name;
        int32_t ground;  // grey level of the height picture
        int32_t ceiling; // of the height-ceiling picture, -1 for none
        int32_t faces;
        std::set<float> heights;
    } cases[] = {
        {"black ground", 0, -1, 512, {0.0f}},
        {"white ground", 255, -1, 512, {-3060.0f}},
        {"black ground, white ceiling", 0, 255, 1024, {0.0f, -940.0f}},
        {"black ground, black ceiling", 0, 0, 1024, {0.0f, -4000.0f}},
        // g = 3060 > h = 940 everywhere: every corner closed, no face
        {"white ground, white ceiling", 255, 255, 0, {}},
        // grey 100: g = 4 * 300 = 1200; ceiling grey 200: h = 4000 - 2400 = 1600, open
        {"grey under grey", 100, 200, 1024, {-1200.0f, -1600.0f}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Releases the pictures of the case before. The setters replace a pointer without freeing
        // it, and a case with ceiling -1 needs that slot empty.
        zo_groundgenerator_free();
        zo_groundgenerator_setbitmapheight(solid(16, 16, c.ground));
        if (c.ceiling >= 0)
            zo_groundgenerator_setbitmapheightceiling(solid(16, 16, c.ceiling));
        zo_tscn3d *s = build();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->nbobj3d, 1);
        EXPECT_EQ(faces(s), c.faces);
        EXPECT_EQ(heights(s), c.heights);
    }

    // ground above the ceiling on one half: there both meet at their mean, and the
    // triangles closed at all three corners vanish
    zo_groundgenerator_free();
    zo_tbitmap *g = solid(16, 16, 0);
    for (int32_t y = 0; y < 16; y++)
        for (int32_t x = 8; x < 16; x++)
            zo_bitmap_drawpixel(g, x, y, 255, 255, 255, 255, ZO_BITMAP_COPY, 255, 255, 255, 255);
    zo_groundgenerator_setbitmapheight(g);
    zo_groundgenerator_setbitmapheightceiling(solid(16, 16, 255)); // h = 940
    zo_tscn3d *s = build();
    ASSERT_NE(s, nullptr);
    const std::set<float> hs = heights(s);
    EXPECT_EQ(hs, (std::set<float>{0.0f, -940.0f, -2000.0f})); // (3060 + 940) / 2
    // columns 0..6 open (7 cells x 16 rows x 4 faces), column 7 half open, 8..15 closed
    EXPECT_LT(faces(s), 1024);
    // Cells 0..6 touch no closed corner, so 7 * 16 * 4 = 448 faces must remain, while the check
    // above asks that at least one of the 1024 is gone. The exact number at the border is left
    // open.
    EXPECT_GE(faces(s), 7 * 16 * 4);
    // ceiling faces turn the other way: ground A's first corner is ceiling A's last
    zo_tobj3d *o = &s->obj3d[0];
    float ax, ay, az, cx, cy, cz;
    // With a ceiling, face 0 of a cell is ground A and face 1 is ceiling A. Point 0 of the one and
    // point 2 of the other share x and z and differ in y alone.
    zo_obj3d_getpointface(o, 0, 0, &ax, &ay, &az);
    zo_obj3d_getpointface(o, 1, 2, &cx, &cy, &cz);
    EXPECT_EQ(ax, cx);
    EXPECT_EQ(az, cz);
    EXPECT_EQ(ay, 0.0f);
    EXPECT_EQ(cy, -940.0f);
}

TEST_F(GroundTest, LightsOverTheTileCorners)
{
    // Spheres stand on the tile corners, and 2 x 1 tiles have 3 * 2 = 6 of them. A ceiling gives
    // four spheres per corner, 24 in all, at y -2000, halfway between the black ground at 0 and
    // the black ceiling at -4000.
    const struct {
        bool ceiling;
        int32_t spheres;
        float y, radius;
    } cases[] = {{false, 3 * 2, -6120.0f, 6120.0f}, {true, 4 * 3 * 2, -2000.0f, 3000.0f}};
    for (const auto &c : cases) {
        zo_groundgenerator_free();
        ptr_tgroundgenerator->flag = ZO_GROUNDGENERATOR_LIGHTS;
        zo_groundgenerator_setbitmapheight(solid(32, 16, 0)); // 2 x 1 tiles
        if (c.ceiling)
            zo_groundgenerator_setbitmapheightceiling(solid(32, 16, 0));
        zo_tscn3d *s = build();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->nbobj3d, 2 + c.spheres) << c.ceiling;
        for (int32_t k = 0; k < c.spheres; k++) {
            zo_tobj3d *l = &s->obj3d[2 + k];
            EXPECT_EQ(std::string(l->name), "light_groundgenerator_" + std::to_string(k));
            EXPECT_TRUE(zo_obj3d_ishided(l));
        }
        zo_tobj3d *last = &s->obj3d[s->nbobj3d - 1];
        float px, py, pz;
        zo_obj3d_getpos(last, &px, &py, &pz);
        // the last sphere sits over the far corner (4096 * 2, 4096 * 1)
        const float off = c.ceiling ? 2048.0f : 0.0f;
        // The centre is the mean of the sphere's points. They are stored relative to the object's
        // position, so px, py and pz are added back, and the result does not depend on where the
        // pivot lies.
        std::vector<float> centre(3, 0.0f);
        int32_t n = zo_obj3d_getnbpoint(last);
        for (int32_t p = 0; p < n; p++) {
            float x, y, z;
            zo_obj3d_getpointsrc3d(last, p, &x, &y, &z);
            centre[0] += (x + px) / n, centre[1] += (y + py) / n, centre[2] += (z + pz) / n;
        }
        EXPECT_NEAR(centre[0], 8192.0f + off, 1.0f);
        EXPECT_NEAR(centre[1], c.y, 1.0f);
        EXPECT_NEAR(centre[2], 4096.0f + off, 1.0f);
    }
    // without the option no light
    zo_groundgenerator_free();
    ptr_tgroundgenerator->flag = ZO_GROUNDGENERATOR_WORLD;
    zo_groundgenerator_setbitmapheight(solid(16, 16, 0));
    zo_tscn3d *s = build();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->nbobj3d, 1) << "the World option changes nothing";
}

TEST_F(GroundTest, MaterialIndexesAssumeTheGroundTexturesFirst)
{
    zo_groundgenerator_setbitmapheight(solid(32, 16, 0));
    zo_groundgenerator_setbitmapheightceiling(solid(32, 16, 0));
    zo_groundgenerator_setbitmapgroundceiling(solid(4, 4, 100));
    zo_tscn3d *s = build();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(zo_scn3d_getnbmaterial3d(s), 2); // the ceiling textures alone
    // Ceiling numbers start after the tile count: tile 0 gives 2 + 0 = 2 in the texture name, and
    // tile 1 gives 2 + 1 = 3 as face material, whichever textures are present.
    EXPECT_STREQ(zo_bitmap_getname(zo_material3d_getbitmap(zo_scn3d_getindexedmaterial3d(s, 0))),
                 "Groundgenerator_2");
    zo_tobj3d *o = &s->obj3d[1];
    EXPECT_EQ(zo_obj3d_getfacematerial(o, 0, 0), 1); // ground of tile 1
    EXPECT_EQ(zo_obj3d_getfacematerial(o, 1, 0), 3); // ceiling of tile 1: past the last
}

TEST_F(GroundTest, GroundFilesKeepSlotsFlagsAndPicturesAsStored)
{
    ptr_tgroundgenerator->flag = ZO_GROUNDGENERATOR_WORLD | ZO_GROUNDGENERATOR_LIGHTS;
    zo_groundgenerator_setbitmapheight(solid(16, 32, 77));
    zo_groundgenerator_setbitmapheightceiling(solid(16, 16, 9));
    ASSERT_EQ(zo_groundgenerator_save("terrain.gnd"), 0);
    ASSERT_GT(zo_file_getsize("terrain.gnd"), 0);
    // the live pictures were packed in place, and still read the same
    int32_t a, r, g, b;
    zo_bitmap_getpixel(zo_groundgenerator_getbitmapheight(), 3, 3, &a, &r, &g, &b);
    EXPECT_EQ(r, 77);

    zo_groundgenerator_free();
    ptr_tgroundgenerator->flag = 0;
    // Flag and height picture now differ from the saved ones, so the checks after the load can
    // pass just by what the file brings.
    zo_groundgenerator_setbitmapheight(solid(64, 64, 0));
    zo_groundgenerator_load("terrain.gnd");
    EXPECT_EQ(ptr_tgroundgenerator->flag, ZO_GROUNDGENERATOR_WORLD | ZO_GROUNDGENERATOR_LIGHTS);
    ASSERT_NE(zo_groundgenerator_getbitmapheight(), nullptr);
    EXPECT_EQ(size(zo_groundgenerator_getbitmapheight()), (std::vector<int32_t>{16, 32}));
    zo_bitmap_getpixel(zo_groundgenerator_getbitmapheight(), 5, 20, &a, &r, &g, &b);
    EXPECT_EQ(r, 77);
    EXPECT_EQ(zo_groundgenerator_getbitmapground(), nullptr) << "an empty slot stays empty";
    EXPECT_NE(zo_groundgenerator_getbitmapheightceiling(), nullptr);
    EXPECT_EQ(zo_groundgenerator_getbitmapgroundceiling(), nullptr);

    // pictures from a file are taken as they are: a 8 x 8 height picture has no tile
    zo_groundgenerator_free();
    zo_groundgenerator_install();
    // Written straight into the slot, because the setter would raise 8 x 8 to 16 x 16.
    ptr_tgroundgenerator->height = solid(8, 8, 0);
    ptr_tgroundgenerator->flag = ZO_GROUNDGENERATOR_LIGHTS;
    ASSERT_EQ(zo_groundgenerator_save("small.gnd"), 0);
    zo_groundgenerator_free();
    zo_groundgenerator_load("small.gnd");
    EXPECT_EQ(size(zo_groundgenerator_getbitmapheight()), (std::vector<int32_t>{8, 8}));
    // 8 / 16 gives 0 tiles each way, and lights stand on (0 + 1) * (0 + 1) = 1 corner.
    zo_tscn3d *s = build(); // no fraction of no tiles: no division by zero
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->nbobj3d, 1) << "one light over the single corner, no tile";

    // a file without GRND: a console line, nothing changes
    const int32_t before = ptr_tgroundgenerator->flag;
    zo_tbitmap *kept = zo_groundgenerator_getbitmapheight();
    // Writes a chunk file whose single chunk has another name. The lambda captures nothing, so it
    // converts to the plain callback pointer that zo_filechunck_savefile() takes.
    ASSERT_EQ(zo_filechunck_savefile("other.gnd", nullptr,
                                     [](void *, int32_t f) -> int32_t {
                                         zo_filechunck_openwrite(f, "XXXX");
                                         zo_filechunck_writeint(f, 1);
                                         return zo_filechunck_close(f) < 0 ? -1 : 0;
                                     }),
              0);
    zo_groundgenerator_load("other.gnd");
    EXPECT_TRUE(printed("zo_wbuilder_loadchunck() error: [GRND] not found!"));
    EXPECT_EQ(zo_groundgenerator_getbitmapheight(), kept);
    EXPECT_EQ(ptr_tgroundgenerator->flag, before);

    // a failed save keeps the old file
    const int32_t oldsize = zo_file_getsize("terrain.gnd");
    EXPECT_EQ(zo_groundgenerator_save(""), -1);
    EXPECT_EQ(zo_file_getsize("terrain.gnd"), oldsize);
}

TEST_F(GroundTest, GenerationConvertsOrReleasesEverything)
{
    zo_groundgenerator_setbitmapheight(solid(32, 32, 40));
    zo_tscn3d *s = zo_groundgenerator_generatescn3d();
    ASSERT_NE(s, nullptr);
    scenes.push_back(s);
    EXPECT_STREQ(s->name, "Groundgenerator");
    EXPECT_EQ(s->nbobj3d, 4);
    EXPECT_GT(faces(s), 0);
    for (int32_t i = 0; i < s->nbobj3d; i++)
        for (int32_t f = 0; f < zo_obj3d_getnbface(&s->obj3d[i]); f++)
            ASSERT_EQ(zo_obj3d_getfaceflag(&s->obj3d[i], f) & 1u, 0u);
    EXPECT_NE(zo_groundgenerator_getbitmapheight(), nullptr);

    // without a height picture: null, and the other pictures are released
    zo_groundgenerator_free();
    // Taken before the two pictures exist, so an equal count at the end shows that both were
    // released and that the failed call kept no block of its own.
    const int32_t blocks = zo_lowmem_getnbusedblock();
    // Set directly, since zo_groundgenerator_setbitmapground() refuses a picture while there is no
    // height picture.
    ptr_tgroundgenerator->ground = solid(4, 4, 1);
    ptr_tgroundgenerator->groundceiling = solid(4, 4, 1);
    EXPECT_EQ(zo_groundgenerator_generatescn3d(), nullptr);
    EXPECT_EQ(zo_groundgenerator_getbitmapground(), nullptr);
    EXPECT_EQ(zo_groundgenerator_getbitmapgroundceiling(), nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), blocks);
}

TEST_F(GroundTest, ScriptNames)
{
    EXPECT_EQ(zotest::namesRegisteredBy(&zo_groundgenerator_ginstall), 18);
    zo_vubtools_registerplugincallback();
    zo_groundgenerator_ginstall(nullptr);

    zo_tbitmap *p = solid(20, 20, 0);
    EXPECT_EQ(zotest::callInt("zo_groundgenerator_setbitmapheight", {p}), 0);
    EXPECT_EQ(zotest::callVoid("zo_groundgenerator_getbitmapheight"), p);
    EXPECT_EQ(size(p), (std::vector<int32_t>{32, 32}));

    // A null picture from a script counts as an error, though the call still answers 0; in C++
    // zo_groundgenerator_setbitmapgroundceiling() takes null as a request to empty its slot. The
    // count is compared with its value just before the call.
    const int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_groundgenerator_setbitmapheightceiling", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 1);
    zo_tbitmap *c = solid(4, 4, 0);
    EXPECT_EQ(zotest::callInt("zo_groundgenerator_setbitmapgroundceiling", {c}), 0);
    EXPECT_EQ(zotest::callVoid("zo_groundgenerator_getbitmapgroundceiling"), c);

    EXPECT_EQ(zotest::callInt("zo_groundgenerator_save", {"script.gnd"}), 0);
    // Also releases p and c, which are in the slots by now. The height picture found after the
    // load can therefore come from the file alone.
    EXPECT_EQ(zotest::callInt("zo_groundgenerator_free"), 0);
    EXPECT_EQ(zotest::callVoid("zo_groundgenerator_getbitmapheight"), nullptr);
    EXPECT_EQ(zotest::callInt("zo_groundgenerator_load", {"script.gnd"}), 0);
    EXPECT_NE(zotest::callVoid("zo_groundgenerator_getbitmapheight"), nullptr);
    zo_tscn3d *s = (zo_tscn3d *)zotest::callVoid("zo_groundgenerator_generatescn3d");
    ASSERT_NE(s, nullptr);
    scenes.push_back(s);
    zo_plugin_callbackfree();
}

} // namespace
