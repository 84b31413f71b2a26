// Worlds: the record and its shared materials, the repair, sector octrees and the
// world file (round trip, the older layouts written byte by byte, damaged files).
#include "engine/3d/world/tests/world_fixture.h"

#include <signal.h>
#include <sys/resource.h>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"

using namespace scenetest;
using namespace worldtest;

namespace
{

// Builds small worlds in memory and checks what inserting, checking, saving and loading do to
// them. Most tests start from smallworld(), pass it through saveworld() and loadworld(), which go
// by way of files held in memory, and compare the records or the bytes. Files of older versions
// and damaged files are put together from chunks instead. A world handed to keep() belongs to the
// fixture, which frees it in TearDown before the base class makes its own checks, so a world left
// out of the list would count as a leak.
class World3dTest : public SceneTest
{
protected:
    std::vector<zo_tworld3d *> worlds;

    void TearDown() override
    {
        // The worlds go before the base is torn down, since they hold scenes, pictures and trees
        // made with the engine that the base runs.
        for (zo_tworld3d *w : worlds)
            zo_world3d_free(w);
        SceneTest::TearDown();
    }

    zo_tworld3d *keep(zo_tworld3d *w)
    {
        // Null is let through, so a load that failed can be passed straight in and asserted on
        // afterwards.
        if (w)
            worlds.push_back(w);
        return w;
    }

    // A sector scene: a sphere of the named picture and a box object named portal.
    zo_tscn3d *sectorscene(const char *name, const char *pictures, const char *portal, float x)
    {
        zo_tscn3d *s = zo_scn3d_new();
        zo_scn3d_setname(s, name);
        zo_scn3d_insertmaterial3d(s, picture(pictures, 8, 8, 16), 1);
        zo_scn3d_createsphere(s, "ground", x, 0, 0, 20, 6, 0, 12, 255, 255, 255, 255);
        zo_scn3d_createbox(s, portal, x + 10, 0, 0, 1, 2, 2, 0, 12, 255, 255, 255, 255);
        // Six crates of the same name stand at x - 30 to x + 30 in steps of 12, with z switching
        // between 0 and 8, so the octree has separate objects to sort.
        for (int32_t k = 0; k < 6; k++)
            zo_scn3d_createbox(s, "crate", x - 30 + 12 * k, 5, 8 * (k % 2), 1, 1, 1, 0, 12, 255,
                               255, 255, 255);
        // The check can reorder objects, so an index into the scene is only worth taking after it.
        // smallworld() looks its portals up by name for that reason.
        zo_scn3d_check(s);
        return s;
    }

    // Two sectors linked both ways, occluders of both kinds and five bytes of user data.
    zo_tworld3d *smallworld()
    {
        // A cleared record is a valid empty world: its counts are 0 and its pointers null.
        auto *w =
            (zo_tworld3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tworld3d), "test", __LINE__);
        zo_str_copy(w->name, "small");
        zo_world3d_insertsector(w, sectorscene("sector_a", "rock", "portal_1", 0));
        // The picture name differs from the first sector's only in case, which makes the two
        // scenes share one material of the world.
        zo_world3d_insertsector(w, sectorscene("sector_b", "ROCK", "portal_2", 100));
        zo_world3d_insertoctree(w);
        for (int32_t k = 0; k < 2; k++) {
            zo_tworld3dsector &s = w->sector[k];
            zo_array_createdebug(&s.nbportal, (void **)&s.portal, sizeof(zo_tworld3dportal), 1,
                                 "test", __LINE__);
            // Sector 0 links to 1 and sector 1 to 0, through 1 - k. The locked flag is set so that
            // the round trip can show it is not stored.
            s.portal[0] = {
                ZO_WORLD3D_PORTALLOCKED, 1 - k,
                zo_scn3d_getobj3dindex(
                    s.scene, zo_scn3d_getnamedobj3d(s.scene, k ? "portal_2" : "portal_1"))};
        }
        // Only sector 0 gets occluders; sector 1 keeps its null pointer, the other case a file has
        // to bring back.
        zo_txarray *o = zo_xarray_newarraydebug(sizeof(zo_tworld3doccluder), "test", __LINE__);
        // Each cell is filled before the next one is inserted, so no cell pointer is used after
        // the array has grown.
        auto *a = (zo_tworld3doccluder *)zo_xarray_insertcellenddebug(o, "test", __LINE__);
        *a = {ZO_WORLD3D_OCCLUDERSPHERE, 1, 2, 3, 4, 4, 4, 4};
        auto *b = (zo_tworld3doccluder *)zo_xarray_insertcellenddebug(o, "test", __LINE__);
        *b = {ZO_WORLD3D_OCCLUDERBOX, 5, 6, 7, 3, 1, 2, 2};
        w->sector[0].occluder = o;
        // The block comes from the engine's allocator because it passes to the world. It holds
        // five bytes without a terminator, so it must be read by its count and not as a string.
        w->userdata = zo_mem_allocdebug(5, "test", __LINE__);
        std::memcpy(w->userdata, "base!", 5);
        w->nbuserdata = 5;
        return w;
    }

    static bytes saveworld(zo_tworld3d *w)
    {
        // The memory file has to exist before it is opened by name. The last argument of the open
        // is 0 for writing here and 1 for reading in loadworld().
        zo_filememory_directcreate("save.wld");
        int32_t h;
        zo_file_open("save.wld", &h, 0);
        // Without a callback the world writes its own user data block.
        zo_world3d_savechunck(w, h, nullptr);
        zo_file_close(h);
        // The bytes are copied out before the memory file is removed.
        bytes b = memorybytes("save.wld");
        zo_filememory_uninstall("save.wld");
        return b;
    }

    static zo_tworld3d *loadworld(const bytes &b, zo_tworld3dreader reader = nullptr)
    {
        zo_filememory_directinstall("load.wld", b.data(), (int32_t)b.size());
        int32_t h;
        zo_file_open("load.wld", &h, 1);
        // A negative handle means the open failed; that counts as a refused world and gives null,
        // and there is nothing to close.
        zo_tworld3d *w = h >= 0 ? zo_world3d_loadchunck(h, (int32_t)b.size(), 0, reader) : nullptr;
        if (h >= 0)
            zo_file_close(h);
        zo_filememory_uninstall("load.wld");
        return w;
    }

    static bool saidline(const std::string &line)
    {
        // Part of a line is enough for a match, so a caller can leave out the function name in
        // front.
        for (const std::string &l : console())
            if (l.find(line) != std::string::npos)
                return true;
        return false;
    }

    static std::vector<float> occluder(const zo_tworld3dsector &s, int32_t k)
    {
        const auto *o = (const zo_tworld3doccluder *)zo_xarray_getcell(s.occluder, k, 0);
        // The type and the seven numbers become one list, so a single comparison covers the whole
        // record.
        return {(float)o->type, o->x, o->y, o->z, o->radius, o->hx, o->hy, o->hz};
    }
};

bytes fixedname(const char *name)
{
    // The field is 512 bytes, padded with zeros, so the name must be shorter than 511 characters.
    bytes b(512, 0);
    std::memcpy(b.data(), name, strlen(name));
    b[511] = 'x'; // the reader ends the name here whatever the file says
    return b;
}

} // namespace

TEST_F(World3dTest, SavedWorldsReadBackEqualAndResaveIdentically)
{
    zo_tworld3d *w = keep(smallworld());
    ASSERT_EQ(w->nbmaterial, 1) << "ROCK merged into rock";
    // The addresses are compared, not the contents: both scenes must point at the world's own
    // picture.
    EXPECT_EQ(w->sector[0].scene->material[0].bitmap, w->material[0].bitmap);
    EXPECT_EQ(w->sector[1].scene->material[0].bitmap, w->material[0].bitmap);
    const bytes file = saveworld(w);
    zo_tworld3d *r = keep(loadworld(file));
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "small");
    ASSERT_EQ(r->nbsector, 2);
    ASSERT_EQ(r->nbmaterial, 1);
    for (int32_t k = 0; k < 2; k++) {
        const zo_tworld3dsector &s = r->sector[k];
        EXPECT_STREQ(s.scene->name, k ? "sector_b" : "sector_a");
        EXPECT_EQ(s.scene->material[0].bitmap, r->material[0].bitmap) << "pictures are shared";
        ASSERT_EQ(s.nbportal, 1);
        EXPECT_EQ(s.portal[0].flags, 0) << "portal flags are not stored";
        EXPECT_EQ(s.portal[0].link, 1 - k);
        EXPECT_EQ(s.portal[0].object, w->sector[k].portal[0].object);
        // The tree is checked to be present first, as two empty trees would also have equal node
        // counts.
        EXPECT_GT(s.octree.nbnode, 0);
        EXPECT_EQ(s.octree.nbnode, w->sector[k].octree.nbnode);
        // An address means nothing in a file, so each item must have been pointed at its loaded
        // object again.
        for (int32_t n = 0; n < s.octree.nbnode; n++)
            for (int32_t i = 0; i < s.octree.node[n].nbitem; i++)
                EXPECT_NE(s.octree.node[n].item[i].pointer, nullptr);
    }
    ASSERT_EQ(zo_xarray_getnbcell(r->sector[0].occluder), 2);
    // The second occluder is the box: type 1, centre 5 6 7, radius 3, half sizes 1 2 2.
    EXPECT_EQ(occluder(r->sector[0], 1), (std::vector<float>{1, 5, 6, 7, 3, 1, 2, 2}));
    // A sector saved without occluders comes back with a null pointer, not with an empty array.
    EXPECT_EQ(r->sector[1].occluder, nullptr);
    ASSERT_EQ(r->nbuserdata, 5);
    EXPECT_EQ(std::memcmp(r->userdata, "base!", 5), 0);
    // Equal bytes show that loading loses nothing that is stored and that the order of sectors,
    // materials and objects holds.
    EXPECT_EQ(saveworld(r), file) << "a re-save is byte-identical";
    // a null world writes nothing
    EXPECT_EQ(saveworld(nullptr), bytes());
}

TEST_F(World3dTest, OlderLayoutsReadByVersion)
{
    zo_tscn3d *scene = sectorscene("old", "stone", "portal_x", 0);
    // Only the saved bytes of the scene go into the files below, so the scene itself can be freed
    // at once.
    const bytes scen = savescene(scene);
    zo_scn3d_free(scene);
    // One occluder in the short form: a count, then x, y, z and radius, without type or half
    // sizes.
    const bytes occluders = join({value(1), floats({1, 2, 3, 9})});
    // The count, then the link and the object index; no flags are stored.
    const bytes portal = join({value(1), value(0), value(1)});
    // The two versions differ in how the name is stored: a fixed field of 512 bytes up to 0x1852,
    // a packed string from 0x1853.
    struct Case {
        int32_t version;
        bytes name;
        const char *expected;
    } cases[] = {
        {0x1852, fixedname("fixed"), "fixed"},
        {0x1853, packedstring("packed"), "packed"},
    };
    for (const Case &c : cases) {
        const bytes file =
            chunk("WRLD", join({chunk("VERS", value(c.version)), chunk("NAME", c.name),
                                chunk("SECT", join({value(1), scen, chunk("PORT", portal),
                                                    chunk("OCDR", occluders)})),
                                chunk("USER", {})}));
        zo_tworld3d *w = keep(loadworld(file));
        ASSERT_NE(w, nullptr) << c.version;
        EXPECT_STREQ(w->name, c.expected);
        ASSERT_EQ(w->nbsector, 1);
        ASSERT_NE(w->sector[0].occluder, nullptr);
        // The missing fields are filled in on reading: type 0, a sphere, and the radius 9 copied
        // into all three half sizes.
        EXPECT_EQ(occluder(w->sector[0], 0), (std::vector<float>{0, 1, 2, 3, 9, 9, 9, 9}))
            << "16-byte occluders are spheres";
        EXPECT_EQ(w->nbuserdata, 0);
    }
}

TEST_F(World3dTest, PortalsOfTheOldestLayoutFindTheirObjectsByName)
{
    // the portal object has the higher material: sorting moves it behind the wall
    zo_tscn3d *scene = zo_scn3d_new();
    zo_scn3d_insertmaterial3d(scene, picture("a", 8, 8, 16), 1);
    zo_scn3d_insertmaterial3d(scene, picture("b", 8, 8, 16), 1);
    // The portal object is made first, as object 0, but with material 1, while the wall has
    // material 0.
    zo_scn3d_createbox(scene, "portal_x", 0, 0, 0, 1, 1, 1, 1, 12, 255, 255, 255, 255);
    zo_scn3d_createbox(scene, "wall", 0, 0, 0, 1, 1, 1, 0, 12, 255, 255, 255, 255);
    // The scene is saved without a check, so the file still has portal_x at index 0 and wall at
    // index 1.
    const bytes scen = savescene(scene);
    zo_scn3d_free(scene);
    const bytes file =
        chunk("WRLD", join({chunk("VERS", value(0x174F)), chunk("NAME", fixedname("old")),
                            chunk("SECT", join({value(1), scen,
                                                chunk("PORT", join({value(1), value(0), value(0)})),
                                                chunk("OCDR", value(0))})),
                            chunk("USER", {})}));
    zo_tworld3d *w = keep(loadworld(file));
    ASSERT_NE(w, nullptr);
    zo_tscn3d *s = w->sector[0].scene;
    ASSERT_EQ(s->nbobj3d, 2);
    EXPECT_STREQ(s->obj3d[0].name, "wall");
    ASSERT_EQ(w->sector[0].nbportal, 1);
    // After the load the wall is object 0. The stored 0 must have become 1, or the portal would
    // open through the wall.
    EXPECT_EQ(w->sector[0].portal[0].object, 1);
    EXPECT_EQ(w->sector[0].occluder, nullptr);
}

TEST_F(World3dTest, AWorldWithoutSectorsAndAnEmptyUserBlock)
{
    auto *w =
        keep((zo_tworld3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tworld3d), "test", __LINE__));
    zo_str_copy(w->name, "void");
    const bytes file = saveworld(w);
    // A world with no sectors leaves the chunk out instead of writing a count of 0.
    EXPECT_EQ(findtag(file, "SECT"), std::string::npos);
    const size_t user = findtag(file, "USER");
    ASSERT_NE(user, std::string::npos);
    // A chunk header is a tag of 4 bytes and a size of 4 bytes. The size counts the header too, so
    // an empty chunk says 8.
    EXPECT_EQ(user + 8, file.size()) << "an empty USER is its header alone";
    EXPECT_EQ(zotest::getLE32(file, user + 4), 8u);
    zo_tworld3d *r = keep(loadworld(file));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nbsector, 0);
    EXPECT_EQ(r->nbuserdata, 0);
    // A missing sector chunk is only a warning, and the world is still returned; a missing name or
    // scene refuses the file, as the next test shows.
    EXPECT_TRUE(saidline("zo_world3d_loadchunck() warning: [sector] not found!"));
}

TEST_F(World3dTest, DamagedWorldsAreRefusedWithoutALeak)
{
    zo_tworld3d *w = keep(smallworld());
    const bytes file = saveworld(w);
    // Cuts the file at every fifth byte, starting with an empty file. As 5 and 4 share no factor,
    // the cuts fall at each position inside four-byte values. What a refused load had already
    // allocated must be released, or the base's block count would be off.
    for (size_t n = 0; n < file.size(); n += 5) {
        bytes cut(file.begin(), file.begin() + (long)n);
        EXPECT_EQ(loadworld(cut), nullptr) << n;
    }
    // Each case is well formed up to the one fault it names, so the load gets as far as that
    // report.
    struct Case {
        const char *what;
        bytes file;
        const char *line;
    } cases[] = {
        {"no WRLD", chunk("DATA", {}), "zo_world3d_loadchunck() error: [WRLD] not found!"},
        {"no NAME", chunk("WRLD", chunk("VERS", value(0x1900))),
         "zo_world3d_loadchunck() error: [NAME] not found in [WRLD]!"},
        {"no SCEN",
         chunk("WRLD", join({chunk("VERS", value(0x1900)), chunk("NAME", packedstring("n")),
                             chunk("SECT", join({value(1), chunk("SCEX", {})}))})),
         "zo_world3d_loadchunck() error: [SCEN] not found in [SECT]!"},
        {"sector count beyond the bytes",
         chunk("WRLD", join({chunk("VERS", value(0x1900)), chunk("NAME", packedstring("n")),
                             chunk("SECT", join({value(1 << 28), chunk("SCEN", {})}))})),
         "zo_world3d_loadchunck() error: [SECT] corrupted!"},
        {"negative sector count",
         chunk("WRLD", join({chunk("VERS", value(0x1900)), chunk("NAME", packedstring("n")),
                             chunk("SECT", value(-3))})),
         "zo_world3d_loadchunck() error: [SECT] corrupted!"},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so the line found below cannot be left from an earlier one.
        console().clear();
        EXPECT_EQ(loadworld(c.file), nullptr) << c.what;
        EXPECT_TRUE(saidline(c.line))
            << c.what << ": " << (console().empty() ? "" : console().back());
    }
    // portal and occluder counts past their chunk's bytes
    for (const char *tag : {"PORT", "OCDR"}) {
        bytes bad = file;
        // The first such chunk is damaged; the count follows its 8 header bytes.
        const size_t at = findtag(bad, tag);
        ASSERT_NE(at, std::string::npos);
        // Writes ff ff ff 7f, which is 2147483647 in little-endian order: the largest positive
        // count, so a test for negative numbers alone would not stop it.
        for (int32_t i = 0; i < 4; i++)
            bad[at + 8 + i] = i == 3 ? 0x7f : 0xff;
        console().clear();
        EXPECT_EQ(loadworld(bad), nullptr) << tag;
        EXPECT_TRUE(saidline(std::string("[") + tag + "] corrupted!")) << tag;
    }
}

TEST_F(World3dTest, SavesByNameKeepTheOldFileAndNameEmptyWorlds)
{
    zo_tworld3d *w = keep(smallworld());
    ASSERT_EQ(zo_world3d_save(w, "keep.wld", nullptr), 0);
    const bytes old = written("keep.wld");
    ASSERT_GT(old.size(), 100u);
    // The null world is refused before the file is touched.
    EXPECT_NE(zo_world3d_save(nullptr, "keep.wld", nullptr), 0);
    EXPECT_EQ(written("keep.wld"), old) << "a null world leaves the file";

    // A full disk is imitated with the process's limit on file size: a write beyond it fails
    // partway through the save.
    struct rlimit limit, small;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    small = limit;
    // Only the soft limit is lowered. The hard one stays, so the old value can be set again
    // afterwards.
    small.rlim_cur = 4096;
    // By default this signal ends the process; ignored, it lets the write return an error instead.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The new name makes the world differ from the saved one, so a file that had been replaced
    // even in part would not compare equal.
    zo_str_copy(w->name, "changed");
    const int32_t failed = zo_world3d_save(w, "keep.wld", nullptr);
    // The limit and the signal handler are put back before anything is checked, so a failed check
    // cannot leave them changed for later tests.
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, previous);
    EXPECT_NE(failed, 0);
    EXPECT_EQ(written("keep.wld"), old) << "byte for byte";
    // The kept file is also loaded, and its name is still the one from before the change.
    zo_tworld3d *r = keep(zo_world3d_load("keep.wld", nullptr));
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "small");

    struct Name {
        const char *file, *expected;
    } names[] = {{"abcdefghijklmnopqrst.wld", "abcdefghijklmno"}, {"short.wld", "short"}};
    zo_str_copy(w->name, "");
    for (const Name &n : names) {
        ASSERT_EQ(zo_world3d_save(w, n.file, nullptr), 0);
        zo_tworld3d *e = keep(zo_world3d_load(n.file, nullptr));
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name, n.expected);
    }
    EXPECT_EQ(zo_world3d_load("missing.wld", nullptr), nullptr);
}

TEST_F(World3dTest, UserDataGoesThroughTheCallbacks)
{
    zo_tworld3d *w = keep(smallworld());
    // Static, so that the reader below can write to it without a capture; a lambda with captures
    // would not convert to the plain function pointer that the loader takes.
    static int32_t seen;
    // Reset by hand, as a static keeps its value when the test is run again in the same process.
    seen = 0;
    zo_filememory_directcreate("cb.wld");
    int32_t h;
    zo_file_open("cb.wld", &h, 0);
    // The writer adds its own BASE chunk and answers 0 for success; a close that does not return a
    // positive number is passed on as -1.
    zo_world3d_savechunck(w, h, [](zo_tworld3d *, int32_t f) -> int32_t {
        zo_filechunck_openwrite(f, "BASE");
        zo_filechunck_writeint(f, 77);
        return zo_filechunck_close(f) > 0 ? 0 : -1;
    });
    zo_file_close(h);
    const bytes file = memorybytes("cb.wld");
    zo_filememory_uninstall("cb.wld");
    // The reader gets the end of its block as a file position, which bounds the search for BASE.
    zo_tworld3d *r = keep(loadworld(file, [](zo_tworld3d *, int32_t f, int32_t end, int32_t) {
        return zo_filechunck_readvalue(f, end, "BASE", &seen);
    }));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(seen, 77);
    // The callbacks take the place of the plain block: the saved world held five bytes, yet the
    // loaded one has none.
    EXPECT_EQ(r->nbuserdata, 0);
}

TEST_F(World3dTest, CheckRemovesEveryInvalidPortal)
{
    zo_tworld3d *w = keep(smallworld());
    zo_tworld3dsector *s = &w->sector[0];
    // valid, link too high, link negative, object out of range (the way back goes too)
    zo_array_freedebug(&s->nbportal, (void **)&s->portal, "test", __LINE__);
    zo_array_createdebug(&s->nbportal, (void **)&s->portal, sizeof(zo_tworld3dportal), 4, "test",
                         __LINE__);
    s->portal[0] = {0, 1, 1};
    // The three bad portals stand next to one another, so a loop that steps past the cell
    // following a removal would miss one. With two sectors, link 5 is too high.
    s->portal[1] = {0, 5, 0};
    s->portal[2] = {0, -1, 0};
    // The link to sector 1 is valid here and only the object is not, which is why the portal in
    // sector 1 that leads back is removed as well.
    s->portal[3] = {0, 1, 99};
    console().clear();
    zo_world3d_check(w);
    ASSERT_EQ(w->sector[0].nbportal, 1);
    // The good portal, object 1, stays although its way back is gone, so the link now runs in one
    // direction.
    EXPECT_EQ(w->sector[0].portal[0].object, 1);
    EXPECT_EQ(w->sector[1].nbportal, 0) << "the portal leading back went with the bad one";
    int32_t reports = 0;
    for (const std::string &l : console())
        reports += l == "zo_world3d_check(): Invalid portal removed in sector: 0";
    // One report for each bad portal of sector 0; the portal taken from sector 1 adds no line of
    // this text.
    EXPECT_EQ(reports, 3);
}

TEST_F(World3dTest, MaterialsMergeByPictureNameAndSortStably)
{
    auto *w =
        keep((zo_tworld3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tworld3d), "test", __LINE__));
    zo_tscn3d *first = zo_scn3d_new();
    // The names go in against the order of sorting, so the last check sees each end change places.
    for (const char *n : {"wood", "Iron", "glass"})
        zo_scn3d_insertmaterial3d(first, picture(n, 4, 4, 16), 1);
    addobject(first, "o", {flat(0, 0, 0)});
    zo_world3d_insertsector(w, first);
    ASSERT_EQ(w->nbmaterial, 3);
    zo_tscn3d *second = zo_scn3d_new();
    // Same name in another case, but 16 x 16 instead of 4 x 4 and with a last argument of 0, which
    // the world's material takes over as its compression.
    zo_scn3d_insertmaterial3d(second, picture("GLASS", 16, 16, 16), 0);
    // Taken before the merge, to show that the picture record is refilled in place: other scenes
    // may already point at it.
    zo_tbitmap *kept = w->material[2].bitmap;
    zo_world3d_insertsector(w, second);
    EXPECT_EQ(w->nbmaterial, 3) << "a matching picture keeps the count";
    EXPECT_EQ(w->material[2].bitmap, kept) << "the world's record keeps its address";
    EXPECT_EQ(second->material[0].bitmap, kept);
    EXPECT_EQ(kept->sizex, 16) << "the newer pixels";
    EXPECT_EQ(zo_material3d_getcompression(&w->material[2]), 0);
    // a second merge of the same scene changes nothing
    zo_world3d_updatescn3d(w, second);
    EXPECT_EQ(second->material[0].bitmap, kept);
    zo_world3d_sortmaterial3d(w);
    std::vector<std::string> order;
    for (int32_t k = 0; k < w->nbmaterial; k++)
        order.emplace_back(w->material[k].bitmap->name);
    // The merged picture shows up as GLASS, so its name came across together with the newer
    // pixels.
    EXPECT_EQ(order, (std::vector<std::string>{"GLASS", "Iron", "wood"}));
}

TEST_F(World3dTest, TheEmptyWorldIsOneHiddenCube)
{
    zo_tworld3d *w = keep(zo_world3d_createemptyworld3d());
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->name, "Emptyworld");
    ASSERT_EQ(w->nbsector, 1);
    EXPECT_EQ(w->currentsector, 0);
    zo_tscn3d *s = w->sector[0].scene;
    EXPECT_STREQ(s->name, "sector_null");
    ASSERT_EQ(s->nbobj3d, 1);
    EXPECT_EQ(s->obj3d[0].nbface, 6);
    // Six faces with four corners each would need 24 points; joined at the corners they need 8.
    EXPECT_EQ(s->obj3d[0].nbpoint, 8) << "welded";
    EXPECT_TRUE(zo_obj3d_ishided(&s->obj3d[0]));
    float lo[3], hi[3];
    zo_obj3d_calculatebox(&s->obj3d[0], &lo[0], &hi[0], &lo[1], &hi[1], &lo[2], &hi[2]);
    // The list is the minimum and maximum of x, then of y, then of z: a cube of half side 32767
    // about the origin.
    EXPECT_EQ((std::vector<float>{lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]}),
              (std::vector<float>{-32767, 32767, -32767, 32767, -32767, 32767}));
    ASSERT_EQ(w->nbmaterial, 1) << "the scene check's picture, shared";
    EXPECT_EQ(s->material[0].bitmap, w->material[0].bitmap);
}

TEST_F(World3dTest, SectorOctreesHoldTheirObjects)
{
    zo_tworld3d *w = keep(smallworld());
    // a sector whose objects are all animated still gets a box
    zo_tscn3d *moving = sectorscene("moving", "rock", "portal_3", 0);
    // All zero but qw = 1 is the rotation that turns nothing, so the objects become animated
    // without being moved.
    zo_teng3dquatern key{};
    key.qw = 1;
    for (int32_t k = 0; k < moving->nbobj3d; k++)
        zo_obj3d_insertquaternanim(&moving->obj3d[k], 0, &key);
    zo_world3d_insertsector(w, moving);
    // The first two sectors already have trees from smallworld(), so this also covers building
    // them a second time.
    zo_world3d_insertoctree(w);
    for (int32_t k = 0; k < w->nbsector; k++) {
        const zo_toctree &t = w->sector[k].octree;
        // Objects kept out of the nodes are counted in nbexclude. Together with the items of the
        // nodes they must give the number of objects, so none is lost or entered twice.
        int32_t items = t.nbexclude;
        for (int32_t n = 0; n < t.nbnode; n++)
            items += t.node[n].nbitem;
        EXPECT_EQ(items, w->sector[k].scene->nbobj3d) << k;
    }
    zo_world3d_deleteoctree(w);
    EXPECT_EQ(w->sector[0].octree.nbnode, 0);
    // Deleting reaches the trees of the single objects too, not only that of the sector.
    EXPECT_EQ(w->sector[0].scene->obj3d[0].octree.nbnode, 0);
}

TEST_F(World3dTest, CheckingASectorKeepsTheSharedPictures)
{
    auto *w =
        keep((zo_tworld3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tworld3d), "test", __LINE__));
    zo_tscn3d *used = zo_scn3d_new();
    zo_scn3d_insertmaterial3d(used, picture("brick", 4, 4, 16), 1);
    zo_scn3d_insertmaterial3d(used, picture("unused", 4, 4, 16), 1);
    // The wall uses material 0, the brick, so nothing in the scene uses the second material.
    addobject(used, "wall", {flat(0, 0, 0)}, 0);
    zo_world3d_insertsector(w, used);
    // a scene without materials gets the check's own picture, which the world takes
    zo_tscn3d *bare = zo_scn3d_new();
    addobject(bare, "plain", {flat(0, 0, 0)}, 0);
    zo_world3d_insertsector(w, bare);
    // The bare scene brought no material with it, so the count is still the two of the first
    // scene.
    ASSERT_EQ(w->nbmaterial, 2);
    // The picture's address is kept, not the material's: the check adds a material, and the array
    // may move when it grows.
    zo_tbitmap *brick = zo_world3d_getnamedmaterial3d(w, "brick")->bitmap;
    zo_world3d_check(w);
    EXPECT_EQ(used->nbmaterial, 1) << "the unused material left the scene";
    EXPECT_EQ(zo_world3d_getnamedmaterial3d(w, "brick")->bitmap, brick);
    EXPECT_EQ(used->material[0].bitmap, brick);
    // The check drops the unused material from its scene only; the world keeps it, as another
    // sector might share it.
    EXPECT_STREQ(zo_world3d_getnamedmaterial3d(w, "unused")->bitmap->name, "unused");
    ASSERT_EQ(bare->nbmaterial, 1);
    EXPECT_EQ(bare->material[0].bitmap, zo_world3d_getnamedmaterial3d(w, "Nullpicture")->bitmap);
    // Brick and unused, plus the picture that the check gave to the bare scene.
    EXPECT_EQ(w->nbmaterial, 3);
    // the freed world leaves no block behind and frees no picture twice (fixture checks)
}
