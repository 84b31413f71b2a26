// The text-driven level pipeline end to end: OBJ texts made into scenes and a world, a
// new project and base, "project.cfg" read into the project field, the asset import,
// the level text file, the script compile and the save, with the saved files read back.
#include "tools/editors/tests/baseed_dialogs.h"
#include "tools/editors/zo_baseed_projectscript.h"

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_converter3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_light.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "tests/support/zo_testenginefile.h"

namespace
{

using namespace baseedtest;

// An OBJ box of half size h around (x, y, z), its faces in one group.
std::string objbox(const char *group, float x, float y, float z, float h)
{
    // Bit 0 of i picks the sign of x, bit 1 that of y and bit 2 that of z, so OBJ vertex 1 is the
    // corner (-h, -h, -h) and vertex 8 is (+h, +h, +h). With y = 50 and h = 50, as for the hero,
    // the heights are 0 and 100.
    std::string text = "g " + std::string(group) + "\n";
    for (int32_t i = 0; i < 8; i++)
        text += "v " + std::to_string(x + (i & 1 ? h : -h)) + " " +
                std::to_string(y + (i & 2 ? h : -h)) + " " + std::to_string(z + (i & 4 ? h : -h)) +
                "\n";
    // OBJ counts vertices from 1, so a face number is i + 1. "1 3 4 2" is i = 0, 2, 3, 1, the four
    // corners with bit 2 clear, which is the side at z - h. The corners run counterclockwise seen
    // from outside, so the normals point out of the box; reordering a face would turn it inside
    // out.
    text += "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
    return text;
}

// Six entries lie between the opening and closing lines, and the test counts them after the
// import. The world, model and skin entries name files or objects the test makes itself, so a name
// changed here must change there too.
const char projecttext[] = "assetfield\n"
                           "autoloadconfig(\"1\",\"bool\")\n"
                           "texturedir(\"resources/textures/\",\"string\")\n"
                           "level0(\"levels/level01.bse\",\"string\")\n"
                           "world(\"level01,resources/levels/level01.wld\",\"string\")\n"
                           "model(\"hero,all\",\"string\")\n"
                           "skin(\"resources/models/hero.scn\",\"string\")\n"
                           "endassetfield\n";

// The actor's modelname has to match the "hero" of the project text's model entry, since the saved
// actor is later expected to hold that model's index. The backup file is compared with this text
// byte for byte.
const char leveltext[] = "beginactor(\"hero0\")\n"
                         "modelname(\"hero\")\n"
                         "classname(\"hero\")\n"
                         "firstpos(10,20,30)\n"
                         "firstang(0,1024,0)\n"
                         "endactor\n"
                         "\n"
                         "beginlight(\"lamp\")\n"
                         "enabled(1)\n"
                         "firstpos(0,100,0)\n"
                         "radius(500)\n"
                         "color(255,200,100)\n"
                         "endlight\n";

const char scripttext[] = "label levelmain\n"
                          "end 1\n";
const char playertext[] = "label playermain\n"
                          "end 2\n";

// Creating a project changes the process's current folder and fills the shared editor state, so
// this fixture records the folder first and puts both back afterwards.
class BaseEditorProjectPipelineTest : public BaseEditorCommandTest
{
protected:
    char start[512] = "";
    void SetUp() override
    {
        BaseEditorCommandTest::SetUp();
        zo_file_getcurrentdirectory(start);
    }
    void TearDown() override
    {
        // The project goes before the folder is restored and before the base class takes down its
        // own state. The file name is emptied by hand so that the next test starts with no project
        // named.
        zo_baseed_freeproject();
        ptr_tbaseed->projectfile[0] = 0;
        zo_file_setcurrentdirectory(start);
        BaseEditorCommandTest::TearDown();
    }
    static int32_t scriptindex(const char *name)
    {
        // The comparison is exact, case included, and the first match wins; -1 means that no
        // script has the name.
        for (int32_t i = 0; i < zo_baseed_getnbbasic(); i++)
            if (std::strcmp(zo_winbox_texteditorgetname(zo_baseed_getindexedbasic(i)), name) == 0)
                return i;
        return -1;
    }
};

TEST_F(BaseEditorProjectPipelineTest, TextFilesBecomeASavedLevelAndProject)
{
    zo_tbaseed *e = ptr_tbaseed;
    // The answer to the creation's question for a name. The project file is then named in lower
    // case with an underscore for the space: "Demo Game" gives "demo_game.prj".
    g.strings = {"Demo Game"};
    zo_baseed_projectcreate();
    ASSERT_NE(e->projectfield, nullptr);
    ASSERT_STREQ(e->projectfile, "demo_game.prj");
    // the creation leaves the project's folder current: its files are named from there.
    // The sources, all text: two OBJ files, the project and level text files, the level's
    // script
    zotest::engineWriteFile("resources/models/hero.obj", objbox("body", 0, 50, 0, 50));
    zotest::engineWriteFile("resources/levels/level01.obj", objbox("sector_room", 0, 0, 0, 1000));
    zotest::engineWriteFile("project.cfg", projecttext);
    zotest::engineWriteFile("level01.cfg", leveltext);
    // the two scripts of a new project that compile: the player's and level01's, read
    // from their source files
    const char *const scripts[][3] = {
        {"basic/player.vub", "basic/player.vub", playertext},
        {"basic/level01/base.vub", "basic/level01.vub", scripttext},
    };
    // Each row holds the script's name in the list, the file to write and its text. Name and file
    // differ for level01, so the script is found by name and then pointed at its file through the
    // location.
    for (const auto &script : scripts) {
        zotest::engineWriteFile(script[1], script[2]);
        const int32_t index = scriptindex(script[0]);
        ASSERT_GE(index, 0) << script[0];
        zo_baseed_basicsetlocation(index, script[1]);
    }

    // scenes, and the world built from the room's
    zo_tscn3d *hero = zo_converter3d_importobj("resources/models/hero.obj");
    ASSERT_NE(hero, nullptr);
    zo_scn3d_save(hero, "resources/models/hero.scn");
    zo_scn3d_free(hero);
    zo_tscn3d *room = zo_converter3d_importobj("resources/levels/level01.obj");
    ASSERT_NE(room, nullptr);
    zo_tworld3d *world = zo_world3d_build("level01", room);
    ASSERT_NE(world, nullptr);
    // The world and the hero's scene must be on disk before the asset import, which is given their
    // paths by the project text.
    ASSERT_EQ(zo_world3d_save(world, "resources/levels/level01.wld", nullptr), 0);
    zo_world3d_free(world);

    // a new base for level01, the project field from its text file
    e->base = zo_baseed_newbase(nullptr);
    // The same name appears in the level text file, in the world entry and in the script's path,
    // so the four have to agree.
    zo_base_setname(e->base, "level01");
    zo_str_copy(e->basefile, "levels/level01.bse");
    zo_baseed_importprojectfield();
    ASSERT_EQ(zo_field_getnbkey(e->projectfield), 6);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(e->projectfield, "model"), "hero,all");

    // The order of the imports matters: the assets come from the project field just filled, and
    // the level's actor names a model that has to be in the base by then.
    zo_baseed_projectimportasset("All assets");
    ASSERT_EQ(zo_base_getnbmodel(e->base), 1);
    EXPECT_NE(zo_model_getskin(zo_base_getnamedmodel(e->base, "hero")), nullptr);
    EXPECT_EQ(zo_world3d_getnbsector(zo_base_getworld3d(e->base)), 1);

    zo_baseed_importlevel();
    ASSERT_EQ(zo_base_getnbactor(e->base), 1);
    EXPECT_EQ(zo_base_getnblight(e->base), 1);

    // The package is put into the base, so compiling has to come before the save for the reloaded
    // base to hold it. Its size is kept for that comparison.
    zo_baseed_compilebasic(e->base);
    int32_t vuzsize = 0;
    void *vuz = nullptr;
    zo_base_getvuz(e->base, &vuzsize, &vuz);
    EXPECT_GT(vuzsize, 0) << "the level's script package";

    zo_baseed_saveprojectfile();
    EXPECT_EQ(titles().size(), 3u) << "no dialog past the creation's";

    // what was written, read back
    zo_tbase *saved = zo_base_load("levels/level01.bse");
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(zo_base_getname(saved), "level01");
    EXPECT_EQ(zo_world3d_getnbsector(zo_base_getworld3d(saved)), 1);
    ASSERT_EQ(zo_base_getnbmodel(saved), 1);
    zo_tmodel *model = zo_base_getnamedmodel(saved, "hero");
    ASSERT_NE(model, nullptr);
    EXPECT_NE(zo_model_getskin(model), nullptr);
    zo_tactor *actor = zo_base_getnamedactor(saved, "hero0");
    ASSERT_NE(actor, nullptr);
    // Index 0 is the only model, so the name "hero" in the level text was resolved and survived
    // the save.
    EXPECT_EQ(zo_actor_getmodelindex(actor), 0);
    float x = 0, y = 0, z = 0;
    zo_actor_getfirstpos(actor, &x, &y, &z);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 20.0f);
    EXPECT_EQ(z, 30.0f);
    EXPECT_NE(zo_base_getnamedlight(saved, "lamp"), nullptr);
    int32_t savedsize = 0;
    void *savedvuz = nullptr;
    zo_base_getvuz(saved, &savedsize, &savedvuz);
    EXPECT_EQ(savedsize, vuzsize);
    zo_base_free(saved);

    // The save has written the level text anew, so the checks look for single entries and leave
    // the rest of the layout open.
    const std::string level = zotest::engineFileBytes("level01.cfg");
    EXPECT_NE(level.find("beginactor(\"hero0\")"), std::string::npos) << level;
    EXPECT_NE(level.find("beginlight(\"lamp\")"), std::string::npos) << level;
    EXPECT_NE(zotest::engineFileBytes("project.cfg").find("model(\"hero,all\""), std::string::npos);
    EXPECT_EQ(zotest::engineFileBytes("level01.cfg.bak"), leveltext)
        << "the text read kept as the backup";

    // Freeing the project first makes sure that what is checked next comes from the project file
    // and not from memory.
    zo_baseed_freeproject();
    zo_baseed_loadproject(nullptr, "demo_game.prj");
    ASSERT_NE(e->projectfield, nullptr);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(e->projectfield, "skin"), "resources/models/hero.scn");
    // The number of scripts in a new project, unchanged by saving and loading. It has to follow
    // when the set made by the creation changes.
    ASSERT_EQ(zo_baseed_getnbbasic(), 66);
    const int32_t loaded = scriptindex("basic/level01/base.vub");
    ASSERT_GE(loaded, 0);
    int32_t objectsize = 0;
    void *object = nullptr;
    zo_baseed_basicgetobject(loaded, &objectsize, &object);
    EXPECT_GT(objectsize, 0) << "the compiled level script is stored with the project";
}

} // namespace
