// Scene files: a full scene written and read back, the byte layout of what the writer
// makes, the layouts of older versions, damaged files refused without leaks, and saves
// by name that keep the old file when they fail.
#include "engine/3d/scene/tests/scene_build.h"

#include <algorithm>

#include "engine/kernel/zo_plugin.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testtime.h"

#include <csignal>
#include <sys/resource.h>

using namespace scenetest;

namespace
{

// Scenes travel through these tests as byte vectors: savescene turns a scene into bytes and
// loadscene turns bytes back into a scene, or null when they are refused. Input in older layouts
// comes from square, which fills an OldObject for a version, and oldscene, which wraps such
// objects into a file; a test then damages one field and reads the result. Outcomes are judged on
// the loaded structures and on console lines, which pile up until cleared, so a test that loads
// repeatedly clears them before it counts. The last tests go through named files instead, where
// the content on disk after a save is what matters.
class Scn3dFileTest : public SceneTest
{
protected:
    void SetUp() override
    {
        // The option is set after the base class has prepared the test, so that the base setup
        // cannot override it.
        SceneTest::SetUp();
        setoption("orvandel_pack", "0");
    }

    // Compares whole lines, so a message with any extra text is not counted. The total covers what
    // the console holds since it was last cleared.
    int32_t count(const std::string &line)
    {
        return (int32_t)std::count(console().begin(), console().end(), line);
    }
};

// Compares two objects field by field. Array lengths use ASSERT because the loops and memcmp calls
// after them read both sides by the length of a; such a failure leaves only this helper, and the
// calling test goes on with its next object.
void expectsameobject(const zo_tobj3d &a, const zo_tobj3d &b)
{
    SCOPED_TRACE(a.name);
    EXPECT_STREQ(a.name, b.name);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.parentindex, b.parentindex);
    ASSERT_EQ(a.nbchild, b.nbchild);
    for (int32_t k = 0; k < a.nbchild; k++)
        EXPECT_EQ(a.child[k], b.child[k]);
    EXPECT_EQ(a.col3did, b.col3did);
    EXPECT_EQ(a.zlimit, b.zlimit);
    // The floats are compared as bits, not values, so 0 and -0 would differ. The last slot is a
    // constant zero on both sides.
    const float pa[11] = {a.posx,   a.posy,  a.posz,  a.spherex, a.spherey, a.spherez,
                          a.radius, a.sizex, a.sizey, a.sizez,   0};
    const float pb[11] = {b.posx,   b.posy,  b.posz,  b.spherex, b.spherey, b.spherez,
                          b.radius, b.sizex, b.sizey, b.sizez,   0};
    EXPECT_EQ(memcmp(pa, pb, sizeof pa), 0);
    // An empty array passes whatever its pointers are, so null on one side and an allocation on
    // the other count as equal. With n above zero both pointers must be set.
    auto same = [](const void *x, const void *y, int64_t n) {
        return n == 0 || (x && y && memcmp(x, y, (size_t)n) == 0);
    };
    ASSERT_EQ(a.nbpoint, b.nbpoint);
    EXPECT_TRUE(same(a.point, b.point, a.nbpoint * 12));
    ASSERT_EQ(a.nbnorm, b.nbnorm);
    EXPECT_TRUE(same(a.norm, b.norm, a.nbnorm * 12));
    ASSERT_EQ(a.nbface, b.nbface);
    for (int32_t i = 0; i < a.nbface; i++) {
        zo_tobj3dface fa = a.face[i], fb = b.face[i];
        // The depth is cleared in the copies because it does not survive a save:
        // WrittenBytesFollowTheLayout stores 1234 and reads back 0. The scenes' own faces stay
        // untouched.
        fa.depth = fb.depth = 0;
        EXPECT_EQ(memcmp(&fa, &fb, sizeof fa), 0) << "face " << i;
    }
    ASSERT_EQ(a.nbfacepoint, b.nbfacepoint);
    EXPECT_TRUE(
        same(a.facepoint, b.facepoint, a.nbfacepoint * (int64_t)sizeof(zo_tobj3dfacepoint)));
    ASSERT_EQ(a.nbquatern, b.nbquatern);
    // A key is 28 bytes: three floats of position and four of rotation.
    EXPECT_TRUE(same(a.quatern, b.quatern, a.nbquatern * 28));
    EXPECT_EQ(a.nbmorph, b.nbmorph);
    ASSERT_EQ(a.nbmorphpoint, b.nbmorphpoint);
    EXPECT_TRUE(same(a.morphpoint, b.morphpoint, a.nbmorphpoint * 12));
    ASSERT_EQ(a.nbmorphnorm, b.nbmorphnorm);
    EXPECT_TRUE(same(a.morphnorm, b.morphnorm, a.nbmorphnorm * 12));
    // Only the sizes of the octree are compared here; its nodes are not looked at.
    EXPECT_EQ(a.octree.nbnode, b.octree.nbnode);
    EXPECT_EQ(a.octree.nblevel, b.octree.nblevel);
}

// A face entry of the 4096 layout (44 bytes) with the fields the edge case names.
bytes face4096(int32_t channels, int32_t points, int32_t mode)
{
    bytes e(44, 0);
    e[9] = (uint8_t)channels;
    e[28] = (uint8_t)points;
    e[12] = (uint8_t)mode;
    e[20] = 7; // alpha of channel 0
    return e;
}

// Face points of the 4096/4097-4947 layouts: point index, fixed-point u of channel 0.
bytes fixedcorners(int32_t size, int32_t n, int32_t u0)
{
    bytes b;
    for (int32_t k = 0; k < n; k++) {
        bytes e((size_t)size, 0);
        e[0] = (uint8_t)k;
        e[12] = (uint8_t)u0;
        e[13] = (uint8_t)(u0 >> 8);
        e[14] = (uint8_t)(u0 >> 16);
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

// A one-face square object in the version's layouts (face of 4 points, 4 corners).
OldObject square(int32_t version)
{
    OldObject o;
    o.points = squarepoints(version);
    o.nbpoint = 4;
    o.nbface = 1;
    o.nbcorner = 4;
    if (version == 4096) {
        o.faces = face4096(3, 4, 6);
        o.corners = fixedcorners(28, 4, 0);
    } else if (version <= 4947) {
        o.faces = bytes(68, 0);
        o.faces[9] = 1;
        o.faces[44] = 4;
        // 65536 stands for 1.0 in this fixed-point form, so 32768 must read back as 0.5, as the
        // case for version 4500 expects.
        o.corners = fixedcorners(44, 4, 32768);
    } else if (version <= 6145) {
        o.faces = bytes(48, 0);
        o.faces[5] = 1;
        o.faces[6] = 4;
        for (int32_t k = 0; k < 4; k++) {
            bytes e(28, 0);
            e[0] = (uint8_t)k;
            // Low byte first, 0xFFFD is -3. This layout holds whole numbers, so version 5000 reads
            // u as -3.0 and not as a fraction of 65536.
            e[12] = 0xFD; // int16 -3
            e[13] = 0xFF;
            o.corners.insert(o.corners.end(), e.begin(), e.end());
        }
    }
    if (version > 6145) {
        o.faces = bytes(52, 0);
        o.faces[4] = 4;
        o.faces[6] = 1;
        o.faces[10] = 12;
    }
    if (version > 5976) {
        // The corners that the chain above made for 5977 to 6145 are dropped first; without this
        // the object would carry eight corners in two layouts. The new ones hold only a point
        // index, so their coordinates read as 0.
        o.corners.clear();
        for (int32_t k = 0; k < 4; k++) {
            bytes e(44, 0);
            e[0] = (uint8_t)k;
            o.corners.insert(o.corners.end(), e.begin(), e.end());
        }
    }
    return o;
}

} // namespace

TEST_F(Scn3dFileTest, FullSceneReadsBackEqualAfterTheWritersRepairs)
{
    zo_tscn3d *a = fullscene();
    // These checks make sure the fixture really holds materials, an octree, morph frames, keys and
    // a parent link. Without them the comparisons further down could pass on empty arrays.
    ASSERT_EQ(a->nbmaterial, 2);
    ASSERT_EQ(a->nbobj3d, 3);
    ASSERT_GT(a->obj3d[1].octree.nbnode, 1) << "the fixture scene needs an octree";
    ASSERT_EQ(a->obj3d[2].nbmorph, 2);
    ASSERT_EQ(a->obj3d[2].nbmorphnorm, a->obj3d[2].nbmorphpoint) << "normals of every frame";
    ASSERT_EQ(a->obj3d[0].nbquatern, 3);
    ASSERT_EQ(a->obj3d[0].nbnorm, a->obj3d[0].nbpoint);
    ASSERT_EQ(a->obj3d[2].parentindex, 0);
    int32_t answer = 0;
    // The save comes before any comparison, so scene a is compared in the state the writer leaves
    // it in, with its repairs included.
    bytes first = savescene(a, &answer);
    EXPECT_EQ(answer, (int32_t)first.size());
    zo_tscn3d *b = loadscene(first);
    ASSERT_NE(b, nullptr);

    EXPECT_STREQ(b->name, "full");
    EXPECT_EQ(b->nbmaxanim, a->nbmaxanim);
    EXPECT_EQ(b->cameraspeed, a->cameraspeed);
    EXPECT_EQ(b->quaternspeed, a->quaternspeed);
    EXPECT_EQ(b->morphspeed, a->morphspeed);
    ASSERT_EQ(b->nbmaterial, 2);
    for (int32_t k = 0; k < 2; k++) {
        zo_tmaterial3d &ma = a->material[k], &mb = b->material[k];
        EXPECT_STREQ(zo_bitmap_getname(mb.bitmap), zo_bitmap_getname(ma.bitmap));
        EXPECT_EQ(pixels(mb.bitmap), pixels(ma.bitmap));
        EXPECT_EQ(mb.animtype, ma.animtype);
        EXPECT_EQ(mb.flags, ma.flags);
        EXPECT_EQ(mb.animspeed, ma.animspeed);
        EXPECT_EQ(mb.handle3d, nullptr) << "a scene read is not installed";
    }
    ASSERT_EQ(b->nbobj3d, 3);
    for (int32_t i = 0; i < 3; i++)
        expectsameobject(a->obj3d[i], b->obj3d[i]);
    ASSERT_EQ(b->nbroot, a->nbroot);
    EXPECT_EQ(memcmp(b->root, a->root, (size_t)a->nbroot * 4), 0);
    ASSERT_EQ(b->nbcamerakey, 3);
    EXPECT_EQ(memcmp(b->camerakey, a->camerakey, 3 * sizeof(zo_tscn3dcamerakey)), 0);
    ASSERT_NE(b->geom, nullptr);
    EXPECT_EQ(zo_geom_getnbmesh(b->geom), 3);
    // The geometry is updated from the scene before the second save, so the equal bytes below also
    // show that the update leaves the saved content as it was.
    EXPECT_EQ(zo_geom_updatescn3d(b->geom, b), 1);
    EXPECT_EQ(savescene(b), first) << "written again, the same bytes";
    zo_scn3d_free(a);
    zo_scn3d_free(b);
}

TEST_F(Scn3dFileTest, WrittenBytesFollowTheLayout)
{
    zo_tscn3d *s = zo_scn3d_new();
    EXPECT_EQ(savescene(s).size() > 8, true);
    zo_scn3d_free(s);
    int32_t answer = 0;
    // A null scene still gives a bare SCEN chunk. Its size field says 8, so chunk sizes include
    // the tag and the size field themselves.
    EXPECT_EQ(savescene(nullptr, &answer), bytes({'S', 'C', 'E', 'N', 8, 0, 0, 0}));
    EXPECT_EQ(answer, 8);

    s = zo_scn3d_new();
    zo_scn3d_createbox(s, "b", 0, 0, 0, 2, 2, 2, 0, 12, 255, 1, 2, 3);
    // A nonzero depth is planted so that the zero read back at the end proves the value is not
    // carried through the file.
    s->obj3d[0].face[0].depth = 1234;
    for (int32_t k = 0; k < 3; k++)
        zo_scn3d_insertcameraanimangle(s, k, k, 0, 0, 0, 0, 0);
    bytes b = savescene(s);
    size_t face = findtag(b, "FACE");
    ASSERT_NE(face, std::string::npos);
    // The box has six faces: 8 bytes of chunk header, 4 bytes ahead of the entries and 6 * 52 =
    // 312 bytes of faces make 324.
    EXPECT_EQ(zotest::getLE32(b, face + 4), 8u + 4u + 6u * 52u);
    // Skips the tag, the size and the 4 bytes ahead of the entries, so entry is the start of the
    // first face.
    const size_t entry = face + 12;
    EXPECT_EQ(b[entry + 30], 0);
    EXPECT_EQ(b[entry + 31], 0);
    EXPECT_EQ(zotest::getLE32(b, entry + 32), 0u) << "first face point behind the padding";
    size_t cani = findtag(b, "CANI");
    ASSERT_NE(cani, std::string::npos);
    // Three camera keys of 28 bytes make 84, which gives a chunk of 96 bytes with its header and
    // the 4 bytes ahead of the keys.
    EXPECT_EQ(zotest::getLE32(b, cani + 4), 8u + 4u + 84u);
    EXPECT_EQ(findtag(b, "MATE") != std::string::npos, true) << "the check gave it Nullpicture";
    size_t geom = findtag(b, "GEOM");
    ASSERT_NE(geom, std::string::npos);
    EXPECT_EQ(zotest::getLE32(b, geom + 4), 8u) << "no geometry: an empty chunk";

    zo_tscn3d *r = loadscene(b);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->obj3d[0].face[0].depth, 0);
    EXPECT_EQ(r->geom, nullptr);
    zo_scn3d_free(r);
    zo_scn3d_free(s);
}

TEST_F(Scn3dFileTest, MissingPackMeansMethodTwoAndOneWarning)
{
    OldObject o = square(6400);
    // The -1 leaves the PACK chunk out. Two objects are used so that the single warning shows it
    // is given once for the file and not once per object.
    bytes file = oldscene(6400, {o, o}, -1);
    zo_tscn3d *s = loadscene(file);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(count("zo_scn3d_loadchunck() warning: [PACK] not found!"), 1);
    ASSERT_EQ(s->nbobj3d, 2);
    // Index 3 is the x of the second point, as a point takes three floats. Checking the second
    // object shows that the fallback method still holds after the first one.
    EXPECT_EQ(s->obj3d[1].point[3], 4.0f) << "blocks unpacked with method 2";
    zo_scn3d_free(s);
}

TEST_F(Scn3dFileTest, MissingHierarchiesMakeRoots)
{
    OldObject o = square(6400);
    o.hier = false;
    // The three objects lack their HIER chunk and the final false drops the scene's own, which
    // makes the four warnings counted below.
    zo_tscn3d *s = loadscene(oldscene(6400, {o, o, o}, 0, false));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->nbroot, 3);
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_EQ(s->root[i], i);
        EXPECT_EQ(s->obj3d[i].parentindex, -1) << "never object 0, which could be itself";
    }
    EXPECT_EQ(count("zo_scn3d_loadchunck() warning: [HIER] not found!"), 4);
    zo_scn3d_free(s);

    OldObject bad = square(6400);
    // With one object only index 0 exists, so parent 9 points at nothing. The link is cut and the
    // object becomes a root instead of the file being refused.
    bad.parent = 9;
    s = loadscene(oldscene(6400, {bad}, 0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->obj3d[0].parentindex, -1);
    EXPECT_EQ(s->nbroot, 1);
    zo_scn3d_free(s);
}

TEST_F(Scn3dFileTest, ObsoleteAndMissingVersionsAreRefused)
{
    // The object inside uses the 4096 layout, which loads further down under its own version, so
    // the version number alone causes this refusal.
    EXPECT_EQ(loadscene(oldscene(4095, {square(4096)})), nullptr);
    EXPECT_EQ(count("zo_scn3d_loadchunck() error: obsolete version found!"), 1);
    EXPECT_EQ(loadscene(SceneTest::chunk("NOPE", bytes())), nullptr);
    EXPECT_EQ(count("zo_scn3d_loadchunck() error: [SCEN] not found!"), 1);
    zo_tscn3d *s = loadscene(oldscene(4096, {square(4096)}));
    ASSERT_NE(s, nullptr) << "4096 is the oldest version read";
    zo_scn3d_free(s);

    // loaded by name, a refused file is named once, after the chunk's own line
    const bytes obsolete = oldscene(4095, {square(4096)});
    zo_filememory_directinstall("old.scn", obsolete.data(), (int32_t)obsolete.size());
    // The same obsolete line was already printed by the first load of this test, so the counts of
    // one below need an empty console.
    console().clear();
    EXPECT_EQ(zo_scn3d_load("old.scn"), nullptr);
    zo_filememory_uninstall("old.scn");
    EXPECT_EQ(count("zo_scn3d_loadchunck() error: obsolete version found!"), 1);
    EXPECT_EQ(count("zo_scn3d_load() error: [old.scn] not loaded!"), 1) << zotest::consoleText();
    EXPECT_EQ(zotest::consoleLinesNaming("old.scn"), 1u);
}

TEST_F(Scn3dFileTest, OldFaceAndCornerLayoutsAreConverted)
{
    // version 4096: channels at 9, points at 28, mode at 12 remapped (6 -> 12)
    zo_tscn3d *s = loadscene(oldscene(4096, {square(4096)}));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->nbobj3d, 1);
    const zo_tobj3dface &f = s->obj3d[0].face[0];
    EXPECT_EQ(f.nbchannel, 3);
    EXPECT_EQ(f.nbpoint, 4);
    EXPECT_EQ(f.rendermode[0], 12);
    // face4096 sets no byte for the effect channel or the smoothing group, so the values here and
    // on the next line come from the conversion.
    EXPECT_EQ(f.effectchannel, 4);
    EXPECT_EQ(f.smoothgroup, 1);
    EXPECT_EQ(f.color[0][0], 7) << "alpha kept";
    EXPECT_EQ(f.color[0][1], 255) << "colours forced before 4688";
    EXPECT_EQ(s->obj3d[0].point[3], 4.0f) << "16-byte points";
    EXPECT_STREQ(zo_bitmap_getname(s->material[0].bitmap), "Nullpicture") << "checked after read";
    zo_scn3d_free(s);

    // One version for each corner layout and face layout after 4096: 4500 has fixed-point corners,
    // 5000 has 16-bit whole numbers, 6000 joins the later 44-byte corners to 48-byte faces, and
    // 6300 uses those corners with 52-byte faces.
    const struct {
        int32_t version;
        float u;
    } cases[] = {{4500, 0.5f}, {5000, -3.0f}, {6000, 0.0f}, {6300, 0.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        s = loadscene(oldscene(c.version, {square(c.version)}));
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->obj3d[0].nbfacepoint, 4);
        EXPECT_EQ(s->obj3d[0].facepoint[0].u[0], c.u);
        EXPECT_EQ(s->obj3d[0].face[0].nbpoint, 4);
        zo_scn3d_free(s);
    }
}

TEST_F(Scn3dFileTest, OldFlagsAndKeysAreConverted)
{
    // Bits 0x80 and 0x4 are dropped for 4100, 0x40 moves to 0x80 for 5000 but stays put for 5201,
    // and 0x200 is dropped for 6232 but kept for 6300. The neighbouring versions pin which side of
    // a change each rule falls on.
    const struct {
        int32_t version, stored, read;
    } flags[] = {{4100, 0x84 | 0x1, 0x1},
                 {5000, 0x40, 0x80},
                 {5201, 0x40, 0x40},
                 {6232, 0x200, 0},
                 {6300, 0x240, 0x240}};
    for (const auto &c : flags) {
        SCOPED_TRACE(c.version);
        OldObject o = square(c.version);
        o.flags = c.stored;
        zo_tscn3d *s = loadscene(oldscene(c.version, {o}));
        ASSERT_NE(s, nullptr);
        // The mask 0x2C5 is 0x200, 0x80, 0x40, 0x4 and 0x1, the bits this table is about. Other
        // bits the reader may set do not disturb the test.
        EXPECT_EQ(s->obj3d[0].flags & 0x2C5, (uint32_t)c.read);
        zo_scn3d_free(s);
    }

    // Version 6245 is the last with 32-byte keys and 6246 the first with 28.
    const struct {
        int32_t version, size;
    } keys[] = {{6245, 32}, {6246, 28}};
    for (const auto &c : keys) {
        SCOPED_TRACE(c.version);
        OldObject o = square(c.version);
        o.nbkey = 1;
        o.keys = floats({1, 2, 3});
        // The longer key has one more float between position and rotation. The reader must skip
        // it: otherwise qx would be 99 and qw would be 0.6 instead of 0.8.
        if (c.size == 32)
            o.keys = SceneTest::join({o.keys, floats({99})});
        o.keys = SceneTest::join({o.keys, floats({0, 0, 0.6f, 0.8f})});
        zo_tscn3d *s = loadscene(oldscene(c.version, {o}));
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->obj3d[0].nbquatern, 1);
        const zo_teng3dquatern &k = s->obj3d[0].quatern[0];
        EXPECT_EQ(k.x, 1.0f);
        EXPECT_EQ(k.z, 3.0f);
        EXPECT_EQ(k.qx, 0.0f);
        EXPECT_EQ(k.qz, 0.6f);
        EXPECT_EQ(k.qw, 0.8f);
        zo_scn3d_free(s);
    }
}

TEST_F(Scn3dFileTest, ProgressTextsComeAtMostEightTimesPerList)
{
    // The list is static because the callback is a plain function pointer, and a lambda can only
    // become one if it captures nothing.
    static std::vector<std::string> texts;
    texts.clear();
    zo_sys_progresscallback before = ptr_tsys->progresscallback;
    ptr_tsys->progresscallback = [](const char *m) { texts.push_back(m); };
    const OldObject o = square(6400);
    for (int32_t n : {10, 3}) {
        texts.clear();
        zo_scn3d_free(loadscene(oldscene(6400, std::vector<OldObject>((size_t)n, o))));
        // Ten objects give eight texts and three give three, followed by one text for the geometry
        // in both cases.
        std::vector<std::string> expected((size_t)std::min(n, 8), "Loading obj3d...");
        expected.push_back("Loading geom...");
        EXPECT_EQ(texts, expected) << n << " objects";
    }
    // The callback sits in shared system state, so it is put back for whatever runs next. The
    // checks above are EXPECT, which do not leave the test before this line.
    ptr_tsys->progresscallback = before;
}

TEST_F(Scn3dFileTest, ShortMorphBlocksLeaveTheRestZero)
{
    OldObject o = square(6400);
    o.nbframe = 2;
    // Five entries are given where two frames of four points need eight. Their x values run from 1
    // to 5, so entry 4 is recognised by its 5.
    for (int32_t k = 0; k < 5; k++)
        o.morph = SceneTest::join({o.morph, floats({1.0f + k, 2, 3})});
    zo_tscn3d *s = loadscene(oldscene(6400, {o}));
    ASSERT_NE(s, nullptr);
    const zo_tobj3d &x = s->obj3d[0];
    EXPECT_EQ(x.nbmorph, 2);
    ASSERT_EQ(x.nbmorphpoint, 8) << "every frame has its cells";
    EXPECT_EQ(x.morphpoint[4 * 3], 5.0f) << "entry 4, the first of frame 1";
    // The block ends after 5 * 3 = 15 floats; floats 15 to 23 belong to the three entries it did
    // not supply.
    for (int32_t c = 5 * 3; c < 8 * 3; c++)
        EXPECT_EQ(x.morphpoint[c], 0.0f);
    zo_scn3d_free(s);

    // 0x7FFFFFF frames of 4 points at 12 bytes come to about 6.4 GB, a size that also no longer
    // fits in 32 bits.
    o.nbframe = 0x7FFFFFF; // frames the block does not hold and memory cannot
    EXPECT_EQ(loadscene(oldscene(6400, {o})), nullptr);
}

TEST_F(Scn3dFileTest, DamagedObjectsFailTheReadWithoutLeaks)
{
    OldObject face = square(6400);
    face.faces[32] = 2; // first face point 2: corners 2..5 of 4
    OldObject corner = square(6400);
    corner.corners[44 * 3] = 4; // point 4 of 4
    // This local hides the fixture's count method, which is why the loop below calls it through
    // this.
    OldObject count = square(6400);
    count.nbface = -1;
    OldObject many = square(6400);
    // 0x10000000 corners of 44 bytes are about 11.8 GB. Its case has no message because only the
    // refusal is checked.
    many.nbcorner = 0x10000000;
    const struct {
        OldObject object;
        const char *message;
    } cases[] = {{face, "zo_scn3d_loadchunck() error: [FACE] corrupted!"},
                 {corner, "zo_scn3d_loadchunck() error: [PFCS] corrupted!"},
                 {count, "zo_scn3d_loadchunck() error: [FACE] corrupted!"},
                 {many, nullptr}};
    for (const auto &c : cases) {
        console().clear();
        // A sound object comes first, so the read fails when part of the scene is already built
        // and has to be released.
        EXPECT_EQ(loadscene(oldscene(6400, {square(6400), c.object})), nullptr);
        if (c.message) {
            EXPECT_EQ(this->count(c.message), 1) << c.message;
        }
    }
}

// A packed block unpacks to no more than its method makes of its bytes (LZ: 64 bytes
// from a 2-byte match): a count beyond that is refused before its array is allocated.
TEST_F(Scn3dFileTest, PackedBlocksBeyondTheirMethodAreRefusedQuickly)
{
    OldObject points = square(6400);
    points.nbpoint = 20000000;
    OldObject corners = square(6400);
    corners.nbcorner = 5000000;
    const struct {
        OldObject object;
        const char *message;
    } cases[] = {{points, "zo_scn3d_loadchunck() error: [VERT] corrupted!"},
                 {corners, "zo_scn3d_loadchunck() error: [PFCS] corrupted!"}};
    for (const auto &c : cases) {
        console().clear();
        // Built outside the timed call, so that the limit of 100 ms applies to the load alone. The
        // object's blocks still hold data for four points and four corners; only the counts are
        // raised.
        const bytes file = oldscene(6400, {c.object}, 3);
        zo_tscn3d *s = nullptr;
        const double ms = zotest::millisecondsOf([&] { s = loadscene(file); });
        EXPECT_EQ(s, nullptr) << c.message;
        zo_scn3d_free(s);
        EXPECT_EQ(count(c.message), 1) << c.message << "\n" << zotest::consoleText();
        EXPECT_LT(ms, 100.0) << c.message;
    }
    // the same object with its own counts loads packed
    zo_tscn3d *s = loadscene(oldscene(6400, {square(6400)}, 3));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->obj3d[0].nbpoint, 4);
    zo_scn3d_free(s);
}

TEST_F(Scn3dFileTest, EveryTruncationOfAFileIsHandled)
{
    zo_tscn3d *a = fullscene();
    bytes file = savescene(a);
    zo_scn3d_free(a);
    // The step of 7 shares no factor with 4, so cuts at 0, 7, 14 and 21 already fall on all four
    // byte offsets within a 32-bit field. The first cut is an empty file.
    for (size_t n = 0; n < file.size(); n += 7) {
        bytes cut(file.begin(), file.begin() + (long)n);
        // The result is not checked: a cut may give null or a scene that lacks its later chunks.
        // What counts is that the reader returns and that the result can be freed.
        zo_tscn3d *s = loadscene(cut);
        zo_scn3d_free(s);
    }
    EXPECT_GT(console().size(), 0u);
}

TEST_F(Scn3dFileTest, SavesByNameKeepTheOldFileWhenTheyFail)
{
    zo_tscn3d *s = fullscene();
    zo_scn3d_save(s, "keep.scn");
    bytes old = written("keep.scn");
    ASSERT_GT(old.size(), 100u);
    zo_tscn3d *r = zo_scn3d_load("keep.scn");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "full");
    zo_scn3d_setname(r, "");
    zo_scn3d_save(r, "named.file.scn");
    zo_scn3d_free(r);
    r = zo_scn3d_load("named.file.scn");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "named") << "an empty name takes the file's name up to its first dot";
    zo_scn3d_free(r);

    // a write that fails midway (the host refuses to grow the file past 4096 bytes)
    struct rlimit limit, small;
    // Only the soft limit is lowered, because an unprivileged process could not raise a lowered
    // hard limit again.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    small = limit;
    small.rlim_cur = 4096;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored first, the write returns an error that the save has to handle.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The new name makes the scene differ from the stored file, so a save that did get through
    // would show in the byte comparison.
    zo_scn3d_setname(s, "changed");
    zo_scn3d_save(s, "keep.scn");
    // The limit applies to the whole process, so it is lifted at once, before the signal gets its
    // old handler back. No check stands between lowering and lifting it that could leave the test
    // early.
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(written("keep.scn"), old) << "byte for byte";

    // the save never deletes first: a replacement that cannot be opened leaves the file
    zo_plugin_callbackinsert(
        "zo_driver_fileopencb", (zo_tfunction) + []() -> void * { return nullptr; });
    zo_scn3d_save(s, "keep.scn");
    // The callback is removed before the file is read back, and the save after it depends on that
    // too.
    zo_plugin_callbackfree();
    EXPECT_EQ(written("keep.scn"), old) << "byte for byte";

    // The same scene under the same name, now with nothing in its way. It proves that the two
    // saves before failed for the reasons set up and not because of the scene.
    zo_scn3d_save(s, "keep.scn");
    EXPECT_NE(written("keep.scn"), old) << "a save that can write replaces the file";
    zo_scn3d_free(s);
    EXPECT_EQ(zo_scn3d_load("missing.scn"), nullptr);
}

TEST_F(Scn3dFileTest, ExportedAnimationKeepsKeysNamesAndHierarchyOnTetrahedra)
{
    zo_tscn3d *a = fullscene();
    a->field = zo_field_new();
    zo_field_insertkey(a->field, "mood", "calm", "");
    // Taken after the field key is added, so the comparison after the export covers the scene
    // exactly as it was handed over.
    const bytes before = savescene(a);
    zo_scn3d_exportanim(a, "walk.anm");
    EXPECT_EQ(savescene(a), before) << "the source is unchanged";
    EXPECT_NE(zo_field_getkeyindex(a->field, "mood"), -1);

    zo_tscn3d *e = zo_scn3d_load("walk.anm");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "full");
    ASSERT_EQ(e->nbobj3d, 3);
    for (int32_t i = 0; i < 3; i++) {
        const zo_tobj3d &x = e->obj3d[i], &s = a->obj3d[i];
        SCOPED_TRACE(s.name);
        EXPECT_STREQ(x.name, s.name);
        EXPECT_EQ(x.flags, s.flags);
        EXPECT_EQ(x.parentindex, s.parentindex);
        EXPECT_EQ(x.posx, s.posx);
        EXPECT_EQ(x.nbpoint, 4);
        EXPECT_EQ(x.nbface, 4);
        // Index 10 is 3 * 3 + 1, the y of the fourth point.
        EXPECT_EQ(x.point[10], 1.0f) << "the apex";
        ASSERT_EQ(x.nbquatern, s.nbquatern);
        // An object without keys may have null arrays, which must not be passed to memcmp.
        if (s.nbquatern) {
            EXPECT_EQ(memcmp(x.quatern, s.quatern, (size_t)s.nbquatern * 28), 0);
        }
        EXPECT_EQ(x.nbmorph, s.nbmorph) << "the frame count stays";
        // Each frame now needs only the tetrahedron's 4 points, so an object with two frames has 8
        // entries. This is the rule from ShortMorphBlocksLeaveTheRestZero: frames get their cells
        // even without stored points.
        EXPECT_EQ(x.nbmorphpoint, s.nbmorph * 4) << "the frames' points read as zero";
        for (int32_t c = 0; c < x.nbmorphpoint * 3; c++)
            ASSERT_EQ(x.morphpoint[c], 0.0f);
    }
    EXPECT_EQ(e->obj3d[0].nbchild, 1);
    ASSERT_EQ(e->nbcamerakey, 3);
    EXPECT_EQ(memcmp(e->camerakey, a->camerakey, 3 * sizeof(zo_tscn3dcamerakey)), 0);
    ASSERT_EQ(e->nbmaterial, 1);
    EXPECT_STREQ(zo_bitmap_getname(e->material[0].bitmap), "Nullpicture")
        << "none of the source's materials";
    EXPECT_EQ(e->geom, nullptr);
    zo_scn3d_free(e);
    zo_scn3d_free(a);
}
