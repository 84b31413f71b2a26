// Key paths: the PT3D chunk written and read back (packed and plain, the older
// 32-byte keys, damaged counts and blocks), playback, tessellation, the nearest
// point and the script functions.
#include "engine/base/tests/world_fixture.h"

#include <cstring>

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/base/zo_path.h"
#include "engine/data/zo_field.h"
#include "engine/picture/zo_bitmapfile.h"
#include "tests/support/zo_testtime.h"

using zotest::callFloat;
using zotest::callInt;
using zotest::callVoid;
using zotest::errorCount;
using zotest::slotFloat;
using zotest::slotInt;

// A fixture that makes paths in two ways: as live objects through the key functions, and as raw
// PT3D bytes that the tests register as disc files and load. The helpers compare or list the keys
// that result.
class PathTest : public WorldTest
{
protected:
    // A path of keys at x = the given values, angles (ax, 2 ax, 0).
    static zo_tpath *line(std::initializer_list<float> xs, std::initializer_list<int32_t> ax = {})
    {
        // The caller owns the path and releases it with zo_path_free.
        zo_tpath *p = zo_path_new();
        int32_t k = 0;
        for (float x : xs) {
            zo_path_insertkey(p, k);
            // The angle list may be shorter than the list of positions; keys beyond its end get
            // angle 0.
            const int32_t a = k < (int32_t)ax.size() ? ax.begin()[k] : 0;
            // zo_path_setkey keeps the low 13 bits of an angle, so 8192 is a whole turn. An ax of
            // 8000 asks for an ay of 16000, which is stored as 16000 - 8192 = 7808.
            zo_path_setkey(p, k, x, 0.0f, 0.0f, a, 2 * a, 0);
            k++;
        }
        return p;
    }

    // Reads x alone, which is enough for paths from line(), where y and z are 0.
    static std::vector<float> xs(zo_tpath *p)
    {
        std::vector<float> v;
        for (int32_t k = 0; k < p->nbkey; k++)
            v.push_back(p->key[k].x);
        return v;
    }

    static void expectsame(zo_tpath *a, zo_tpath *b, const char *what)
    {
        EXPECT_STREQ(a->name, b->name) << what;
        EXPECT_EQ(a->animationspeed, b->animationspeed) << what;
        // This must come before the memcmp: with unequal counts the comparison would run past the
        // shorter key array. A failed ASSERT leaves only this helper, and the calling test goes
        // on.
        ASSERT_EQ(a->nbkey, b->nbkey) << what;
        // Compares bit for bit, so the reserved word counts as well and no rounding is tolerated.
        EXPECT_EQ(std::memcmp(a->key, b->key, sizeof(zo_tpathkey) * a->nbkey), 0) << what;
    }

    // A PT3D as an older writer stored it: plain keys of `words` words each.
    static bytes oldpath(int32_t version, const std::vector<std::vector<float>> &keys,
                         int32_t words, const bytes &name = {})
    {
        // A key shorter than the asked number of words is filled up with zeros, so each record has
        // the full width.
        bytes block;
        for (const auto &k : keys)
            for (int32_t w = 0; w < words; w++)
                zotest::putFloat(block, w < (int32_t)k.size() ? k[w] : 0.0f);
        // NQUT and QUAT must stay last and in this order, because a test below finds the key count
        // by counting back from the end of the bytes.
        return chunk("PT3D",
                     join({chunk("VERS", value(version)), chunk("PACK", value(0)),
                           name.empty() ? fixedname("old") : name, chunk("SPED", value(300)),
                           chunk("NQUT", value((int32_t)keys.size())), chunk("QUAT", block)}));
    }
};

TEST_F(PathTest, SavedPathLoadsEqualPackedOrPlain)
{
    zo_tpath *p = line({0.0f, 10.0f, -3.5f}, {8191, 17, 4000});
    zo_path_setname(p, "patrol");
    zo_path_setanimationspeed(p, 2048);
    p->key[1].reserved = 1.25f; // never read, always kept
    // One path goes through both settings. The keys must come back identical each time, so the
    // packed form may not lose a bit.
    for (const char *pack : {"0", "3"}) {
        setoption("orvandel_pack", pack);
        ASSERT_EQ(zo_path_save(p, "patrol.pth"), 0) << pack;
        const bytes file = written("patrol.pth");
        // The offset skips the PT3D header (8), the whole VERS chunk (8 + 4) and the PACK header
        // (8): the value begins at byte 28.
        EXPECT_EQ(zotest::getLE32(file, 8 + 12 + 8), (uint32_t)atoi(pack)) << "PACK";
        zo_tpath *back = zo_path_load("patrol.pth");
        ASSERT_NE(back, nullptr) << pack;
        expectsame(p, back, pack);
        zo_path_free(back);
    }
    zo_path_free(p);
}

TEST_F(PathTest, OlderLayoutsAndDamagedChunks)
{
    // 32-byte keys up to 6245 drop their word 3
    const std::vector<std::vector<float>> wide = {{1, 2, 3, 99, 10, 20, 30, 7},
                                                  {4, 5, 6, 99, 40, 50, 60, 8}};
    // The same two keys with word 3, the 99, taken out. A correct reader of the wide layout
    // therefore ends with exactly these keys.
    const std::vector<std::vector<float>> narrow = {{1, 2, 3, 10, 20, 30, 7},
                                                    {4, 5, 6, 40, 50, 60, 8}};
    platform().addDiscFile("wide.pth", oldpath(6245, wide, 8));
    platform().addDiscFile("oldname.pth", oldpath(6226, wide, 8, fixedname("old")));
    platform().addDiscFile("narrow.pth", oldpath(6400, narrow, 7));
    zo_tpath *a = zo_path_load("wide.pth");
    zo_tpath *b = zo_path_load("narrow.pth");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    expectsame(a, b, "6245 against 6400");
    // The last of the eight words lands in reserved; a reader that dropped the wrong word would
    // shift it.
    EXPECT_EQ(a->key[1].reserved, 8.0f);
    zo_path_free(a);
    a = zo_path_load("oldname.pth");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "old") << "a fixed name field before 6227";
    // b gets the name by hand so that expectsame is left to compare the speed and the keys.
    std::strcpy(b->name, "old");
    expectsame(a, b, "6226 against 6400");
    zo_path_free(a);
    zo_path_free(b);

    // two keys announced, one stored
    const bytes shortquat = oldpath(6400, {narrow[0]}, 7);
    bytes twokeys = shortquat;
    // Counting back from the end: one key of 28 bytes, the QUAT header of 8, then the 4 bytes of
    // the NQUT value. Setting its low byte to 2 announces 56 bytes of keys where 28 are stored.
    const size_t nqut = twokeys.size() - (8 + 28) - 4;
    twokeys[nqut] = 2;
    // The count is judged before the block: 0x7fffffff keys and -2 keys are refused as a bad
    // count, plain or packed, with no QUAT present. A plausible count with a short or unreadable
    // block is reported as a damaged QUAT instead. A chunk without PACK is refused with no line at
    // all.
    struct Case {
        const char *name;
        bytes file;
        const char *message; // null: refused quietly
    } refused[] = {
        {"nopack.pth", chunk("PT3D", join({chunk("VERS", value(6400)), chunk("NQUT", value(1))})),
         nullptr},
        {"huge.pth",
         chunk("PT3D", join({chunk("PACK", value(0)), chunk("NQUT", value(0x7fffffff))})),
         "zo_path_loadchunck() error: [NQUT] bad key count!"},
        {"negative.pth", chunk("PT3D", join({chunk("PACK", value(3)), chunk("NQUT", value(-2))})),
         "zo_path_loadchunck() error: [NQUT] bad key count!"},
        {"shortquat.pth", twokeys, "zo_path_loadchunck() error: [QUAT] damaged!"},
        {"packedjunk.pth",
         chunk("PT3D", join({chunk("PACK", value(3)), chunk("NQUT", value(2)),
                             chunk("QUAT", bytes(9, 0xee))})),
         "zo_path_loadchunck() error: [QUAT] damaged!"},
        {"other.pth", chunk("PATH", {}), "zo_path_loadchunck() error: [PT3D] not found!"},
    };
    for (const Case &c : refused) {
        console().clear();
        platform().addDiscFile(c.name, c.file);
        EXPECT_EQ(zo_path_load(c.name), nullptr) << c.name;
        if (c.message) {
            // the chunk's line, then one line naming the file
            EXPECT_TRUE(zotest::consoleSaw(c.message)) << c.name << "\n" << zotest::consoleText();
            EXPECT_TRUE(zotest::consoleSaw(std::string("zo_path_load() error: [") + c.name +
                                           "] not loaded!"))
                << zotest::consoleText();
        }
        // The chunk's line does not carry the file name, so a reported refusal names the file once
        // and a quiet one never.
        EXPECT_EQ(zotest::consoleLinesNaming(c.name), c.message ? 1u : 0u) << zotest::consoleText();
    }
}

// File loaders name the file once when it is there and empty; a missing file is looked
// for quietly.
TEST_F(PathTest, EmptyFilesAreNamedOnce)
{
    using loader = bool (*)(const char *);
    // The loaders return different pointer types. Lambdas without captures reduce them to one
    // function type that answers whether anything was loaded, so a single table can drive all
    // three.
    const loader path = [](const char *n) { return zo_path_load(n) != nullptr; };
    const loader picture = [](const char *n) { return zo_bitmap_load(n) != nullptr; };
    const loader field = [](const char *n) { return zo_field_load(n) != nullptr; };
    struct Case {
        const char *name;
        loader load;
        const char *line; // null: the file is missing and nothing is printed
    } cases[] = {
        {"empty.pth", path, "zo_path_load() error: [empty.pth] empty file!"},
        {"missing.pth", path, nullptr},
        {"empty.kvx", picture, "zo_bitmap_load() error: [empty.kvx] empty file!"},
        {"missing.kvx", picture, nullptr},
        {"empty.fld", field, "zo_field_load() error: [empty.fld] empty file!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty file is registered with zero bytes; a missing one is never registered. That is
        // the only difference between the two kinds of case.
        if (c.line)
            platform().addDiscFile(c.name, bytes{});
        console().clear();
        EXPECT_FALSE(c.load(c.name));
        EXPECT_EQ(zotest::consoleLinesNaming(c.name), c.line ? 1u : 0u) << zotest::consoleText();
        if (c.line) {
            EXPECT_TRUE(zotest::consoleSaw(c.line)) << zotest::consoleText();
        }
    }
}

// Every key comes from the QUAT block: a count that the block cannot hold, stored as it
// is or packed, is refused before any key is allocated, however large it is.
TEST_F(PathTest, KeyCountsBeyondTheQuatBlockAreRefusedQuickly)
{
    // Builds a chunk whose count and block are chosen independently. An empty quat leaves the QUAT
    // chunk out altogether and does not write one of size zero.
    auto path = [](int32_t version, int32_t pack, int32_t nbkey, const bytes &quat) {
        bytes parts = join({chunk("VERS", value(version)), chunk("PACK", value(pack)),
                            chunk("NQUT", value(nbkey))});
        return chunk("PT3D", quat.empty() ? parts : join({parts, chunk("QUAT", quat)}));
    };
    const bytes onekey(28, 0), fewbytes(16, 0x11);
    // The first case asks for 60000000 x 28 = 1680000000 bytes and stores 28. In the huffman case
    // 16 packed bytes give at most 16 x 8 = 128 bytes, while 1000 keys need 28000. The wide case
    // is short by one word: 28 bytes for a 32-byte key.
    struct Case {
        const char *name;
        bytes file;
    } cases[] = {
        {"stored.pth", path(6400, 0, 60000000, onekey)},
        {"packed.pth", path(6400, 3, 60000000, fewbytes)},
        {"huffman.pth", path(6400, 4, 1000, fewbytes)}, // 8 bytes a packed byte at most
        {"noquat.pth", path(6400, 0, 1000, {})},
        {"wide.pth", path(6245, 0, 1, onekey)}, // a 32-byte key up to 6245
    };
    for (const Case &c : cases) {
        console().clear();
        platform().addDiscFile(c.name, c.file);
        zo_tpath *p = nullptr;
        const double ms = zotest::millisecondsOf([&] { p = zo_path_load(c.name); });
        EXPECT_EQ(p, nullptr) << c.name;
        // p is null whenever the case passes, so this relies on zo_path_free accepting null.
        zo_path_free(p);
        EXPECT_TRUE(zotest::consoleSaw("zo_path_loadchunck() error: [QUAT] damaged!"))
            << c.name << "\n"
            << zotest::consoleText();
        // The time limit stands for the order of work: a loader that allocated and filled room for
        // the announced keys before checking the block would be likely to exceed it.
        EXPECT_LT(ms, 100.0) << c.name;
    }

    // one stored key in a block of exactly its size still loads
    platform().addDiscFile("one.pth", path(6400, 0, 1, onekey));
    zo_tpath *one = zo_path_load("one.pth");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->nbkey, 1);
    zo_path_free(one);
}

TEST_F(PathTest, PlaybackWrapsAndTurnsTheShortWay)
{
    zo_tpath *p = line({0.0f, 100.0f, 200.0f, 300.0f}, {0, 0, 8000, 100});
    float x, y, z;
    int32_t ax, ay, az;
    // The place on the path is count x speed in unsigned 32 bits: the high 16 bits choose the key,
    // modulo the number of keys, and the low 16 are the fraction toward the next. So 1 x 32768 is
    // key 0 and a half, x = 50. In the last row 0x80018000 gives 0x8001 = 32769, modulo 4 key 1,
    // and a half: x = 150.
    struct Case {
        uint32_t count;
        int32_t speed;
        float x;
        int32_t ax;
    } cases[] = {
        {0, 65536, 0.0f, 0},
        {1, 32768, 50.0f, 0},                // half way from key 0 to key 1
        {5, 65536, 100.0f, 8192},            // index wraps modulo 4; 0 raised toward 8000
        {3, 81920, 50.0f, 0},                // 3 x 1.25 keys: key 3, then back to key 0 at 0.75
        {65536, 65536, 0.0f, 0},             // 2^32 wraps to 0
        {65537, 65536 + 32768, 150.0f, 8096} // 2^32 + 0x80018000 wraps: keys 1 and 2 at a half
    };
    for (const Case &c : cases) {
        zo_path_setcount(p, (int32_t)c.count);
        zo_path_setanimationspeed(p, c.speed);
        zo_path_getcurrentkey(p, &x, &y, &z, &ax, &ay, &az);
        // 3 x 81920 = 0x3c000, which is key 3 and 0.75. The segment closes the loop from 300 back
        // to 0, so x is 300 - 225 = 75. Only x is checked for this case.
        if (c.count == 3) {
            EXPECT_EQ(x, 300.0f - 0.75f * 300.0f) << "from the last key back to the first";
            continue;
        }
        EXPECT_EQ(x, c.x) << c.count << " x " << c.speed;
        // Two angles more than half a turn (4096) apart are brought together by a whole turn: 0
        // toward 8000 starts from 8192. The answer can therefore be 8192 itself and is not reduced
        // again.
        EXPECT_EQ(ax, c.ax) << c.count << " x " << c.speed;
    }

    // 8000 to 100 turns through 0: 8000 and 8292 halfway give 8146, kept in the key
    zo_path_setanimationspeed(p, 32768);
    // 5 x 32768 = 0x28000, key 2 and a half, so x lies midway between 200 and 300.
    zo_path_setcount(p, 5);
    zo_path_getcurrentkey(p, &x, &y, &z, &ax, &ay, &az);
    EXPECT_EQ(x, 250.0f);
    EXPECT_EQ(ax, 8146);
    // Playback changes the keys it reads: 100 is now 8292. Later calls on this path start from the
    // changed angles, so the order of the cases above matters too.
    EXPECT_EQ(p->key[3].ax, 8292.0f) << "playback writes the prepared angle back";
    zo_path_free(p);

    // one key: itself; no keys: zeros
    p = line({7.0f}, {33});
    zo_path_setanimationspeed(p, 1000);
    // 1000 x 123456 lies far beyond the end, at key 1883 and a fraction. With a single key each
    // place answers that key.
    zo_path_setcount(p, 123456);
    zo_path_getcurrentkey(p, &x, &y, &z, &ax, &ay, &az);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(ax, 33);
    zo_path_deletekey(p, 0);
    // Deleting the last key leaves a null array, not an empty allocation.
    EXPECT_EQ(p->key, nullptr);
    // Set to a value other than 0 first, so that outputs left untouched would be noticed.
    x = 1.0f;
    zo_path_getcurrentkey(p, &x, &y, &z, &ax, &ay, &az);
    EXPECT_EQ(x, 0.0f);

    // end times in unsigned 32 bits
    zo_path_setanimationspeed(p, 3);
    // No keys are left here. Minus one key of 65536 steps, wrapped in 32 bits, is 4294901760;
    // divided by the speed of 3 this gives 1431633920.
    EXPECT_EQ((uint32_t)zo_path_getmaxcount(p, 0), (0x100000000ull - 65536) / 3);
    EXPECT_EQ(zo_path_getmaxcount(p, 1), 0);
    zo_path_setanimationspeed(p, 0);
    // A speed of 0 answers 0 and must not reach the division.
    EXPECT_EQ(zo_path_getmaxcount(p, 0), 0);
    zo_path_free(p);
}

TEST_F(PathTest, TessellationSplitsEachSegmentOncePerCall)
{
    zo_tpath *p = line({0.0f, 10.0f, 100.0f});
    // Only segments longer than the limit are halved: 0 to 10 is exactly 10 long and stays, 10 to
    // 100 is cut at 55.
    zo_path_tessellate(p, 10.0f);
    EXPECT_EQ(xs(p), (std::vector<float>{0, 10, 55, 100}));
    // The new pieces of 45 are cut again, at 32.5 and 77.5. The halves of 22.5 are still above the
    // limit, so a caller who wants every segment within it has to repeat the call.
    zo_path_tessellate(p, 10.0f);
    EXPECT_EQ(xs(p), (std::vector<float>{0, 10, 32.5f, 55, 77.5f, 100}));
    zo_path_free(p);

    // angles take a plain mean
    p = line({0.0f, 100.0f}, {8000, 100});
    zo_path_tessellate(p, 1.0f);
    ASSERT_EQ(p->nbkey, 3);
    // (8000 + 100) / 2 = 4050. Unlike playback, no whole turn is added first, which would have
    // given 8146.
    EXPECT_EQ(p->key[1].ax, 4050.0f);
    // 16000 was stored as 7808, so the mean is (7808 + 200) / 2 = 4004.
    EXPECT_EQ(p->key[1].ay, (float)(((16000 & 8191) + 200) / 2)) << "angles are stored reduced";
    zo_path_free(p);
}

TEST_F(PathTest, NearestPointKeepsTheEarlierSegmentOnTies)
{
    // an L of two legs: (10, 10) is 10 from both, (25, 15) nearer the second
    zo_tpath *p = zo_path_new();
    for (int32_t k = 0; k < 3; k++)
        zo_path_insertkey(p, k);
    zo_path_setkey(p, 0, 0, 0, 0, 0, 0, 0);
    zo_path_setkey(p, 1, 20, 0, 0, 0, 0, 0);
    zo_path_setkey(p, 2, 20, 20, 0, 0, 0, 0);
    float x = 10.0f, y = 10.0f, z = 0.0f;
    int32_t segment = -1;
    // The point is passed in and overwritten with the nearest place on the path. Here (10, 0) on
    // the first leg and (20, 10) on the second are both 10 away, and the first is kept.
    EXPECT_EQ(zo_path_getdistancefrompoint(p, &x, &y, &z, &segment), 10.0f);
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 0.0f);
    // The last call replaced x and y, so they are set anew. The second leg is nearest at (20, 15),
    // 5 away; the first ends at (20, 0), almost 16 away.
    x = 25.0f, y = 15.0f;
    EXPECT_EQ(zo_path_getdistancefrompoint(p, &x, &y, &z, &segment), 5.0f);
    EXPECT_EQ(segment, 1);

    // fewer than two keys: 0.0, segment 0, the point unchanged
    zo_path_deletekey(p, 2);
    zo_path_deletekey(p, 1);
    // The 9 shows that segment is written even when the point is left alone.
    x = 3.0f, y = 4.0f, segment = 9;
    EXPECT_EQ(zo_path_getdistancefrompoint(p, &x, &y, &z, &segment), 0.0f);
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 4.0f);
    zo_path_free(p);
}

TEST_F(PathTest, SceneCameraKeysReplaceTheKeysWithReducedAngles)
{
    zo_tscn3d *scene = zo_scn3d_new();
    // The angles cover each step of the conversion: 8192 is one turn and gives 0, 16385 is two
    // turns and 1, -1 becomes 8191, and 100.7 loses its fraction.
    const zo_tscn3dcamerakey keys[2] = {{1.0f, 2.0f, 3.0f, 8192.0f, -1.0f, 100.7f, 0.25f},
                                        {4.0f, 5.0f, 6.0f, 16385.0f, 8191.0f, 0.0f, 0.0f}};
    zo_scn3d_insertcameraanimarray(scene, 0, 2, keys);
    // The path starts with three keys, so an import that appended would leave five and not two.
    zo_tpath *p = line({9.0f, 8.0f, 7.0f});

    EXPECT_EQ(zo_path_importscn3d(p, scene), 1);
    ASSERT_EQ(p->nbkey, 2);
    EXPECT_EQ(xs(p), (std::vector<float>{1.0f, 4.0f}));
    EXPECT_EQ(p->key[0].y, 2.0f);
    EXPECT_EQ(p->key[1].z, 6.0f);
    EXPECT_EQ(p->key[0].ax, 0.0f) << "a whole turn wraps to 0";
    EXPECT_EQ(p->key[0].ay, 8191.0f) << "-1 keeps its low 13 bits";
    EXPECT_EQ(p->key[0].az, 100.0f) << "truncated";
    EXPECT_EQ(p->key[1].ax, 1.0f);
    EXPECT_EQ(p->key[0].reserved, 0.25f) << "the reserved word is copied";

    // the path owns its copy: freeing the scene leaves the keys
    zo_scn3d_free(scene);
    EXPECT_EQ(p->key[1].ay, 8191.0f);

    // a scene without camera keys empties the path; null arguments change nothing
    scene = zo_scn3d_new();
    EXPECT_EQ(zo_path_importscn3d(p, nullptr), 0);
    EXPECT_EQ(p->nbkey, 2);
    EXPECT_EQ(zo_path_importscn3d(nullptr, scene), 0);
    // The answer is 1 although no key arrived: it says that both arguments were given, not that
    // the path has keys.
    EXPECT_EQ(zo_path_importscn3d(p, scene), 1);
    EXPECT_EQ(p->nbkey, 0);
    EXPECT_EQ(p->key, nullptr);
    zo_scn3d_free(scene);
    zo_path_free(p);
}

TEST_F(PathTest, ScriptFunctions)
{
    // The installer's own name comes first in the list. Adding or reordering functions changes
    // what is expected here.
    const std::vector<std::string> names = registered(zo_path_ginstall);
    ASSERT_EQ(names.size(), 29u);
    EXPECT_EQ(names.front(), "zo_path_ginstall");
    EXPECT_EQ(names.back(), "zo_path_getdistancefrompoint");

    // Counted from this base, since earlier calls may already have raised the number.
    const int32_t errors = errorCount();
    EXPECT_EQ(callFloat("zo_path_getdistancefrompoint", {nullptr, 1.0f, 2.0f, 3.0f, 0}), 0.0f);
    EXPECT_EQ(callInt("zo_path_getnbkey", {nullptr}), 0);
    EXPECT_EQ(errorCount(), errors + 2) << "null paths are reported";

    zo_tpath *p = (zo_tpath *)callVoid("zo_path_new");
    ASSERT_NE(p, nullptr);
    callInt("zo_path_insertkey", {p, 0});
    callInt("zo_path_setkey", {p, 0, 1.0f, 2.0f, 3.0f, 8192 + 5, -1, 7});
    // Slot 0 is the path and slot 1 the key index, so the position returns in slots 2 to 4 and the
    // angles in 5 to 7. The 8192 + 5 set above reads back as 5, and -1 as 8191.
    callInt("zo_path_getkey", {p, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0});
    EXPECT_EQ(slotFloat(4), 3.0f);
    EXPECT_EQ(slotInt(5), 5);
    EXPECT_EQ(slotInt(6), 8191);
    // Index 4 does not exist on a path of one key. The ones passed in must be replaced by zeros,
    // not left standing.
    callInt("zo_path_getkey", {p, 4, 1.0f, 1.0f, 1.0f, 1, 1, 1});
    EXPECT_EQ(slotFloat(2) + slotInt(5), 0.0f) << "out of range reads zeros";
    callInt("zo_path_setcount", {p, -1});
    // The count comes back signed as it was given, although playback multiplies it as an unsigned
    // number.
    EXPECT_EQ(callInt("zo_path_getcount", {p}), -1);
    // This removes the keys only; the path itself stays valid and still has to be freed.
    callInt("zo_path_deleteall", {p});
    EXPECT_EQ(p->nbkey, 0);
    callInt("zo_path_free", {p});
}
