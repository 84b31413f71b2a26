// The base editor's world and scene commands through the toolkit's dialog hooks: build,
// load, save with the backup, conversion, user data of another world file, geometry
// kind and close; the scene formats by extension; the free camera of the previews and
// the two previews run on scripted input with a forced frame time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/editors/tests/worldcmd_support.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_worldcmd.h"

using worldcmdtest::dialogs;

namespace
{

class WorldCommandTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zotest::captureConsole();
        worldcmdtest::hookdialogs();
        zo_tbaseed *e = ptr_tbaseed;
        e->speed = 1.0f;
        e->camerapos[0] = e->camerapos[1] = e->camerapos[2] = 0.0f;
        e->cameraang[0] = e->cameraang[1] = e->cameraang[2] = 0;
    }
    void TearDown() override
    {
        zo_tbaseed *e = ptr_tbaseed;
        if (e->scn3d) {
            zo_tscn3d *s = e->scn3d;
            zo_baseed_setptrscn3d(nullptr);
            zo_scn3d_free(s);
        }
        if (e->world3d) {
            zo_world3d_free(e->world3d);
            e->world3d = nullptr;
        }
        e->world3dfile[0] = e->scn3dfile[0] = 0;
        for (const std::string &name : files)
            zo_file_kill(name.c_str());
    }
    std::vector<std::string> files; // what the test writes, removed after it
    static zo_tworld3d *world(const char *name = "orchard")
    {
        return zo_world3d_build(name, worldcmdtest::boxscene(name, 0, 0, 0, 100));
    }
};

} // namespace

TEST_F(WorldCommandTest, FreeCameraSpeedKeysDampingAndTurning)
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_tworldcmdcamera c = {};
    zo_tworldcmdinput in = {};
    in.t = 64; // (accumulator x 64) >> 6: the angle moves by the accumulator
    in.ft = 64.0f;
    in.key = '+';
    zo_worldcmd_freecamera(&c, &in, 6);
    EXPECT_EQ(e->speed, 3.0f);
    in.key = '-';
    zo_worldcmd_freecamera(&c, &in, 6);
    EXPECT_EQ(e->speed, 1.5f);
    in.key = 'c';
    zo_worldcmd_freecamera(&c, &in, 6);
    EXPECT_EQ(c.collision, 1);
    zo_worldcmd_freecamera(&c, &in, 6);
    EXPECT_EQ(c.collision, 0) << "'c' twice: collision off again";

    // one pointer movement, then still frames: the world preview turns by
    // (accumulator x t) >> 6, the scene preview by the accumulator whatever t
    struct Case {
        int32_t dy, dx, timeshift, t;
        int32_t acc0[6], acc1[6];
    };
    const Case cases[] = {
        {-20, 0, 6, 64, {17, 14, 12, 10, 8, 7}, {0, 0, 0, 0, 0, 0}},
        {20, 0, 6, 64, {-16, -13, -10, -7, -5, -3}, {0, 0, 0, 0, 0, 0}},
        {0, -20, -1, 5, {0, 0, 0, 0, 0, 0}, {17, 14, 12, 10, 8, 7}},
        {0, -20, -1, 100, {0, 0, 0, 0, 0, 0}, {17, 14, 12, 10, 8, 7}},
    };
    for (const Case &k : cases) {
        zo_tworldcmdcamera cam = {};
        e->cameraang[0] = e->cameraang[1] = e->cameraang[2] = 0;
        for (int32_t f = 0; f < 6; f++) {
            zo_tworldcmdinput step = {};
            step.t = k.t;
            step.ft = (float)k.t;
            if (f == 0)
                step.dx = k.dx, step.dy = k.dy;
            const int32_t a0 = e->cameraang[0], a1 = e->cameraang[1];
            zo_worldcmd_freecamera(&cam, &step, k.timeshift);
            EXPECT_EQ(cam.acc0, k.acc0[f]) << "frame " << f << " dy " << k.dy;
            EXPECT_EQ(cam.acc1, k.acc1[f]) << "frame " << f << " dx " << k.dx;
            EXPECT_EQ(e->cameraang[0] - a0, k.acc0[f]);
            EXPECT_EQ(e->cameraang[1] - a1, k.acc1[f]);
        }
        EXPECT_EQ(e->cameraang[2], 0) << "the third angle never turns";
    }

    // the middle button shifts sideways by s x dx x t / 64 without turning; the left
    // button flies forward (toward -z at angles 0) by s x ft / 16, the wheel by s x -dz
    e->cameraang[0] = e->cameraang[1] = 0;
    e->speed = 2.0f;
    zo_tworldcmdcamera cam = {};
    zo_tworldcmdinput step = {};
    step.t = 32, step.ft = 32.0f;
    step.middle = 1, step.dx = 8;
    zo_worldcmd_freecamera(&cam, &step, 6);
    EXPECT_NEAR(e->camerapos[0], 2.0f * 8 * 32 / 64, 1e-3);
    EXPECT_EQ(cam.acc1, 0);
    step = {};
    step.t = 32, step.ft = 32.0f, step.left = 1, step.dz = 1;
    zo_worldcmd_freecamera(&cam, &step, 6);
    EXPECT_NEAR(e->camerapos[2], -2.0f * 32 / 16 - 2.0f * 32 / 16, 1e-3);
}

TEST_F(WorldCommandTest, WorldCommandsAskLoadSaveConvertAndClose)
{
    zo_tbaseed *e = ptr_tbaseed;
    auto &d = dialogs();

    // build from the current scene: no dialog, the scene is taken, the world named
    zo_baseed_setptrscn3d(worldcmdtest::boxscene("pond", 0, 0, 0, 50));
    e->currentobject = 3;
    files = {"orchard.wld", "orchard.wld.bak", "meadow.scn"};
    std::strcpy(e->world3dfile, "old.wld");
    e->world3d = zo_baseed_buildworld3d(nullptr);
    ASSERT_NE(e->world3d, nullptr);
    EXPECT_TRUE(d.titles.empty());
    EXPECT_EQ(e->scn3d, nullptr);
    EXPECT_EQ(e->currentobject, 0);
    EXPECT_STREQ(zo_world3d_getname(e->world3d), "pond");
    EXPECT_STREQ(e->world3dfile, "");

    // without a scene the build asks; a cancel or a file that does not load answers
    // the world unchanged, a scene file builds a new world named after its scene
    EXPECT_EQ(zo_baseed_buildworld3d(e->world3d), e->world3d);
    EXPECT_EQ(d.titles.back(), "Load 3d scene");
    EXPECT_EQ(d.filters.back(), "scn");
    d.files = {"missing.scn"};
    EXPECT_EQ(zo_baseed_buildworld3d(e->world3d), e->world3d);
    zo_tscn3d *fromfile = worldcmdtest::boxscene("meadow", 0, 0, 0, 20);
    zo_scn3d_save(fromfile, "meadow.scn");
    zo_scn3d_free(fromfile);
    d.files = {"meadow.scn"};
    e->world3d = zo_baseed_buildworld3d(e->world3d);
    ASSERT_NE(e->world3d, nullptr);
    EXPECT_STREQ(zo_world3d_getname(e->world3d), "meadow");
    zo_baseed_setptrscn3d(worldcmdtest::boxscene("pond", 0, 0, 0, 50));
    e->world3d = zo_baseed_buildworld3d(e->world3d);
    ASSERT_NE(e->world3d, nullptr);

    // save after a build asks for a name, writes and records it
    d.files = {"orchard.wld"};
    EXPECT_EQ(zo_baseed_saveworld3d(e->world3d), 0);
    EXPECT_EQ(d.titles.back(), "Save world3d");
    EXPECT_STREQ(e->world3dfile, "orchard.wld");
    const int32_t written = zo_file_getsize("orchard.wld");
    EXPECT_GT(written, 0);

    // a second save backs the file up and overwrites it, without a dialog
    const size_t asked = d.titles.size();
    EXPECT_EQ(zo_baseed_saveworld3d(e->world3d), 0);
    EXPECT_EQ(d.titles.size(), asked);
    EXPECT_EQ(zo_file_getsize("orchard.wld.bak"), written);

    // a cancelled load keeps the world; a chosen file replaces it, its name recorded
    zo_tworld3d *kept = e->world3d;
    EXPECT_EQ(zo_baseed_loadworld3d(e->world3d), kept);
    EXPECT_EQ(d.titles.back(), "Load world3d");
    EXPECT_STREQ(e->world3dfile, "orchard.wld");
    d.files = {"orchard.wld"};
    e->world3d = zo_baseed_loadworld3d(e->world3d);
    ASSERT_NE(e->world3d, nullptr);
    EXPECT_STREQ(zo_world3d_getname(e->world3d), "pond");
    // a file that does not load: null, the name still recorded
    d.files = {"missing.wld"};
    e->world3d = zo_baseed_loadworld3d(e->world3d);
    EXPECT_EQ(e->world3d, nullptr);
    EXPECT_STREQ(e->world3dfile, "missing.wld");

    // conversion: the world becomes the current scene, the old scene freed
    e->world3d = world();
    zo_baseed_setptrscn3d(worldcmdtest::boxscene("stale", 0, 0, 0, 5));
    EXPECT_EQ(zo_baseed_convertworld3dtoscn3d(e->world3d), 0);
    EXPECT_EQ(e->world3d, nullptr);
    ASSERT_NE(e->scn3d, nullptr);
    EXPECT_EQ(zo_scn3d_getnamedobj3d(e->scn3d, "stale"), nullptr);
    EXPECT_NE(zo_scn3d_getnamedobj3d(e->scn3d, "orchard"), nullptr);
    EXPECT_EQ(zo_baseed_convertworld3dtoscn3d(nullptr), 0);

    // geometry kind: five entries in order, the chosen position handed on; close
    e->world3d = world();
    d.listanswer = 2;
    zo_baseed_generateworld3dgeom(e->world3d);
    const std::vector<std::string> kinds = {"None", "Triangle list", "Triangle fan",
                                            "Triangle strip", "Triangle fan and strip"};
    EXPECT_EQ(d.entries, kinds);
    std::strcpy(e->world3dfile, "orchard.wld");
    zo_baseed_closeworld3d(e->world3d);
    EXPECT_EQ(e->world3d, nullptr);
    EXPECT_STREQ(e->world3dfile, "");
}

TEST_F(WorldCommandTest, MergeTakesTheUserDataOfAnotherWorldFile)
{
    auto &d = dialogs();
    files = {"other.wld"};
    zo_tworld3d *source = world("other");
    void *block = zo_mem_allocdebug(6, "test", __LINE__);
    std::memcpy(block, "level", 6);
    zo_world3d_setuserdata(source, 6, block);
    // the file's user data travels as the base does: written by a user-data writer
    ASSERT_EQ(zo_world3d_save(source, "other.wld",
                              [](zo_tworld3d *w, int32_t file) -> int32_t {
                                  int32_t size = 0;
                                  void *b = nullptr;
                                  zo_world3d_getuserdata(w, &size, &b);
                                  return zo_file_write(file, b, size) == size ? 0 : -1;
                              }),
              0);
    zo_world3d_free(source);

    zo_tworld3d *target = world();
    int32_t size = -1;
    void *data = nullptr;
    // a missing file changes nothing
    d.files = {"nowhere.wld"};
    zo_baseed_mergeworld3duserdata(target);
    zo_world3d_getuserdata(target, &size, &data);
    EXPECT_EQ(size, 0);
    d.files = {"other.wld"};
    zo_baseed_mergeworld3duserdata(target);
    EXPECT_EQ(d.titles.back(), "Select world3d");
    zo_world3d_getuserdata(target, &size, &data);
    zo_tworld3d *check = zo_world3d_load("other.wld", nullptr);
    int32_t filesize = 0;
    void *filedata = nullptr;
    zo_world3d_getuserdata(check, &filesize, &filedata);
    EXPECT_EQ(size, filesize);
    if (size == filesize && size > 0) {
        EXPECT_EQ(std::memcmp(data, filedata, (size_t)size), 0);
        EXPECT_NE(data, filedata) << "a copy, not the loaded world's block";
    }
    zo_world3d_free(check);
    zo_world3d_free(target);
}

TEST_F(WorldCommandTest, SceneFormatsByExtension)
{
    zo_tbaseed *e = ptr_tbaseed;
    auto &d = dialogs();
    files = {"pond.scn", "pond.scn.bak", "walk.anm", "walk.anm.bak",
             "pond.owy", "pond.obj",     "pond.txt"};
    zo_tscn3d *scene = worldcmdtest::boxscene("pond", 0, 0, 0, 50);
    zo_scn3d_insertcameraanimangle(scene, 0, 0, 0, 0, 0, 0, 0);
    zo_scn3d_insertcameraanimangle(scene, 1, 100, 0, 0, 0, 0, 10);
    zo_scn3d_updatenbmaxanim(scene);
    e->scn3d = scene;

    // save as .anm records the name, and the next save writes an animation file again
    d.files = {"walk.anm"};
    EXPECT_EQ(zo_baseed_saveasscn3d(scene), 0);
    EXPECT_EQ(d.titles.back(), "Save scn3d");
    EXPECT_EQ(d.filters.back(), "scn,anm,owy,obj");
    EXPECT_STREQ(e->scn3dfile, "walk.anm");
    EXPECT_EQ(zo_baseed_savescn3d(scene), 0);
    EXPECT_GT(zo_file_getsize("walk.anm.bak"), 0) << "the existing file is backed up";

    // the table of the other writers and readers
    struct Row {
        const char *file;
        bool written;
        bool loads;
    };
    const Row rows[] = {
        {"pond.scn", true, true},
        {"pond.owy", true, true},
        {"pond.obj", true, true},
        {"pond.txt", false, false}, // none of the four: nothing written, load answers null
    };
    for (const Row &r : rows) {
        d.files = {r.file};
        const int32_t answer = zo_baseed_saveasscn3d(scene);
        EXPECT_EQ(answer == 0, r.written) << r.file;
        EXPECT_EQ(zo_file_getsize(r.file) > 0, r.written) << r.file;
        EXPECT_STREQ(e->scn3dfile, r.file);
        d.files = {r.file};
        zo_tscn3d *loaded = zo_baseed_loadscn3d(nullptr);
        EXPECT_EQ(loaded != nullptr, r.loads) << r.file;
        EXPECT_STREQ(e->scn3dfile, r.file) << "the name is recorded whatever the outcome";
        if (loaded) {
            EXPECT_NE(zo_scn3d_getnbobj3d(loaded), 0) << r.file;
            zo_scn3d_free(loaded);
        }
    }

    // the animation file loads as placeholder objects holding the keys
    d.files = {"walk.anm"};
    zo_tscn3d *anim = zo_baseed_loadscn3d(nullptr);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(zo_scn3d_getnbcameraanim(anim), 2);
    zo_scn3d_free(anim);

    // merging it replaces the current scene's animation: keys of three become two
    zo_scn3d_insertcameraanimangle(scene, 2, 200, 0, 0, 0, 0, 20);
    zo_scn3d_updatenbmaxanim(scene);
    ASSERT_EQ(zo_scn3d_getnbcameraanim(scene), 3);
    d.files = {"walk.anm"};
    std::strcpy(e->scn3dfile, "pond.scn");
    EXPECT_EQ(zo_baseed_mergescn3d(scene), 0);
    EXPECT_EQ(d.titles.back(), "Select scene");
    EXPECT_EQ(zo_scn3d_getnbcameraanim(scene), 2);
    EXPECT_NE(zo_scn3d_getnamedobj3d(scene, "pond"), nullptr);
    EXPECT_STREQ(e->scn3dfile, "pond.scn") << "merge leaves the name";
    // merging a scene file adds its objects
    zo_tscn3d *other = worldcmdtest::boxscene("reed", 300, 0, 0, 10);
    zo_scn3d_save(other, "pond.scn");
    zo_scn3d_free(other);
    d.files = {"pond.scn"};
    zo_baseed_mergescn3d(scene);
    EXPECT_NE(zo_scn3d_getnamedobj3d(scene, "reed"), nullptr);

    // export and import of the text formats; a later save asks for a name
    d.files = {"pond.obj"};
    EXPECT_EQ(zo_baseed_exportscn3d(scene), 0);
    EXPECT_EQ(d.titles.back(), "Export 3d scene file");
    EXPECT_EQ(d.filters.back(), "owy,obj");
    d.files = {"pond.obj"};
    e->scn3d = zo_baseed_importscn3d(e->scn3d);
    ASSERT_NE(e->scn3d, nullptr);
    EXPECT_EQ(d.titles.back(), "Import 3d scene file");
    EXPECT_STREQ(e->scn3dfile, "");
    const size_t asked = d.titles.size();
    zo_baseed_savescn3d(e->scn3d); // cancelled
    EXPECT_EQ(d.titles.size(), asked + 1);
    EXPECT_EQ(d.titles.back(), "Save scn3d");

    // cancelled load and import keep the scene they were given
    zo_tscn3d *kept = e->scn3d;
    EXPECT_EQ(zo_baseed_loadscn3d(kept), kept);
    EXPECT_EQ(zo_baseed_importscn3d(kept), kept);
    EXPECT_EQ(e->scn3d, kept);
    std::strcpy(e->scn3dfile, "pond.scn");
    zo_baseed_closescn3d(kept);
    EXPECT_EQ(e->scn3d, nullptr);
    EXPECT_STREQ(e->scn3dfile, "");
}

TEST_F(WorldCommandTest, AFailedWriteIsAnsweredAndNamedInRed)
{
    zo_tworld3d *w = world();
    zo_tscn3d *s = worldcmdtest::boxscene("pond", 0, 0, 0, 50);
    auto &d = dialogs();
    d.files = {"no/such/dir/orchard.wld"};
    EXPECT_EQ(zo_baseed_saveasworld3d(w), -1);
    d.files = {"no/such/dir/pond.scn"};
    EXPECT_EQ(zo_baseed_saveasscn3d(s), -1);
    d.files = {"no/such/dir/pond.owy"};
    EXPECT_EQ(zo_baseed_exportscn3d(s), -1);
    EXPECT_EQ(zotest::consoleLinesNaming("no/such/dir/orchard.wld"), 1u) << zotest::consoleText();
    EXPECT_EQ(zotest::consoleLinesNaming("no/such/dir/pond.scn"), 1u);
    EXPECT_EQ(zotest::consoleLinesNaming("no/such/dir/pond.owy"), 1u);
    zo_world3d_free(w);
    zo_scn3d_free(s);
}

TEST_F(WorldCommandTest, PreviewsRunUntilEscapeAndCollideAtTheSphereRadius)
{
    zo_tbaseed *e = ptr_tbaseed;
    worldcmdtest::ForcedTimer timer(20.0f);
    // the box's +z face lies at z = 100; the camera starts 20 in front of it
    zo_tworld3d *w = world();
    zo_tscn3d *s = worldcmdtest::boxscene("pond", 0, 0, 0, 100);
    struct Run {
        const char *what;
        bool collide;
        float expect;
    };
    for (const Run &r : {Run{"world", false, 120.0f}, Run{"world", true, 150.0f},
                         Run{"scene", false, 120.0f}, Run{"scene", true, 150.0f}}) {
        e->camerapos[0] = e->camerapos[1] = 0.0f;
        e->camerapos[2] = 120.0f;
        e->cameraang[0] = e->cameraang[1] = e->cameraang[2] = 0;
        e->speed = 1.0f;
        zotest::inputWait(2);
        if (r.collide)
            zotest::inputTypeKey('c');
        worldcmdtest::frames(3);
        const uint32_t count = zo_scn3d_getcount(s);
        if (std::strcmp(r.what, "world") == 0)
            zo_baseed_testworld3d(w);
        else
            zo_baseed_testscn3d(s);
        EXPECT_EQ(zotest::inputPending(), 0) << r.what << ": Escape ended the loop";
        EXPECT_NEAR(e->camerapos[2], r.expect, 0.5f) << r.what << " collide " << r.collide;
        if (std::strcmp(r.what, "scene") == 0) {
            const uint32_t advanced = zo_scn3d_getcount(s) - count;
            EXPECT_GT(advanced, 0u);
            EXPECT_EQ(advanced % 20u, 0u) << "the counter advances by the frame time";
        }
    }
    zo_world3d_free(w);
    zo_scn3d_free(s);
    // a null world or scene: nothing runs
    worldcmdtest::frames(2);
    zo_baseed_testworld3d(nullptr);
    zo_baseed_testscn3d(nullptr);
    EXPECT_GT(zotest::inputPending(), 0);
}

TEST_F(WorldCommandTest, ScriptBindingsReportANullObject)
{
    zo_plugin_callbackfree();
    zo_baseed_ginstall(nullptr);
    const int32_t errors = zotest::errorCount();
    const char *const names[] = {"zo_baseed_buildworld3d",
                                 "zo_baseed_loadworld3d",
                                 "zo_baseed_saveworld3d",
                                 "zo_baseed_saveasworld3d",
                                 "zo_baseed_convertworld3dtoscn3d",
                                 "zo_baseed_mergeworld3duserdata",
                                 "zo_baseed_generateworld3dgeom",
                                 "zo_baseed_testworld3d",
                                 "zo_baseed_closeworld3d",
                                 "zo_baseed_loadscn3d",
                                 "zo_baseed_savescn3d",
                                 "zo_baseed_saveasscn3d",
                                 "zo_baseed_mergescn3d",
                                 "zo_baseed_importscn3d",
                                 "zo_baseed_exportscn3d",
                                 "zo_baseed_testscn3d",
                                 "zo_baseed_closescn3d",
                                 "zo_baseed_testbase",
                                 "zo_baseed_test",
                                 "zo_baseed_scn3drecordcamera",
                                 "zo_baseed_scn3drender"};
    for (const char *name : names) {
        const std::string n = name;
        const bool pointer = n == "zo_baseed_buildworld3d" || n == "zo_baseed_loadworld3d" ||
                             n == "zo_baseed_loadscn3d" || n == "zo_baseed_importscn3d";
        if (pointer)
            EXPECT_EQ(zotest::callVoid(name, {nullptr}), nullptr) << name;
        else
            EXPECT_EQ(zotest::callInt(name, {nullptr}), 0) << name;
    }
    EXPECT_EQ(zotest::errorCount(), errors + (int32_t)std::size(names));
    EXPECT_TRUE(dialogs().titles.empty()) << "no command ran";
    zo_plugin_callbackfree();
}
