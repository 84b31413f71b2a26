// The importer's conversion of builders filled in C++: materials and textures, face
// channels, object settings, centring, scaling, welding and ngonify, lights, targets,
// the engine options it writes and its console texts.
#include "engine/3d/world/tests/importer3d_fixture.h"

#include <fstream>
#include <sstream>
#include <string>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_world3d.h"

namespace
{

// Tests fill the fixture's builder b, run convert() and then read the scene, the builder, the
// engine options and the console. Cases that need other settings free b and make a new one, so
// nothing of the case before is left in it.
class ConvertTest : public ImporterTest
{
protected:
    void SetUp() override
    {
        ImporterTest::SetUp();
        // the conversion writes these into the engine field; the fixture's field is
        // fresh for every test, and the welding size goes back below
        zo_eng3d_setweldingsize(32.0f / 256.0f);
    }

    static int32_t objectindex(zo_tscn3d *s, const char *name)
    {
        zo_tobj3d *o = zo_scn3d_getnamedobj3d(s, name);
        return o ? zo_scn3d_getobj3dindex(s, o) : -1;
    }
    // Goes by the start of the name, so one of the builder's own objects called light_ and
    // something counts too; LightsStayOnlyWithoutReleaseAndNeverInTheWorld makes use of that.
    static int32_t lights(zo_tscn3d *s)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < s->nbobj3d; i++)
            n += std::string(s->obj3d[i].name).rfind("light_", 0) == 0;
        return n;
    }
};

} // namespace

TEST_F(ConvertTest, NullBuilderAnswersNullAndPrintsNothing)
{
    console().clear();
    EXPECT_EQ(zo_importer3d_convert(nullptr), nullptr);
    EXPECT_TRUE(console().empty());
}

TEST_F(ConvertTest, WithoutMaterialsTheNullMaterialAndTheDefaultPicture)
{
    zo_importer3d_scenesetname(b, "bare", "");
    triangle("tri", "");
    zo_tscn3d *s = convert();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(zo_scn3d_getname(s), "bare");
    // The conversion adds the missing material to the builder itself, so b is checked as well as
    // the scene. Its render text gm becomes mode 19 on the face.
    ASSERT_EQ(count(b->material), 1);
    EXPECT_STREQ(material(b, 0)->name, "Nullmaterial");
    EXPECT_STREQ(material(b, 0)->render[0], "gm");
    ASSERT_EQ(s->nbmaterial, 1);
    EXPECT_EQ(materialname(s, 0), "Nullpicture");
    ASSERT_EQ(s->nbobj3d, 1);
    EXPECT_EQ(zo_obj3d_getfacerender(&s->obj3d[0], 0, 0), 19);
    EXPECT_STREQ(engineoption("importer_optimizationlevel"), "2");
    EXPECT_STREQ(engineoption("importer_texturecompression"), "rgb");
}

TEST_F(ConvertTest, TexturesLoadOnlyForUsedMaterialsAndShareByFileName)
{
    // Two pictures share the file name wall in different folders. Textures are told apart by file
    // name without the folder, so the first one loaded serves both materials.
    writepicture("a/wall.tga", "wall");
    writepicture("b/wall.tga", "wall", 8, 10);
    writepicture("c/unused.tga", "unused");
    zo_importer3d_materialinsert(b, "first");
    zo_importer3d_materialinsertchannel(b, nullptr, "a/wall.tga", "m", 255, 0, 0, 0);
    zo_importer3d_materialinsert(b, "second");
    zo_importer3d_materialinsertchannel(b, nullptr, "b/wall.tga", "m", 255, 0, 0, 0);
    zo_importer3d_materialinsert(b, "spare");
    zo_importer3d_materialinsertchannel(b, nullptr, "c/unused.tga", "m", 255, 0, 0, 0);
    // Faces mark their materials as used; spare gets no face, so its texture is not read.
    triangle("one", "first");
    triangle("two", "second", 10);
    console().clear();
    zo_tscn3d *s = convert();
    ASSERT_EQ(s->nbmaterial, 1) << "one material for the two files named wall";
    EXPECT_EQ(materialname(s, 0), "wall");
    EXPECT_EQ(material(b, 0)->scenematerial[0], material(b, 1)->scenematerial[0]);
    EXPECT_TRUE(printed("a/wall.tga"));
    EXPECT_FALSE(printed("b/wall.tga")) << "the second found the first by name";
    EXPECT_FALSE(printed("c/unused.tga")) << "no face names the spare material";
    EXPECT_FALSE(printed("Warning, texture not found!"));
}

TEST_F(ConvertTest, MissingMaterialTextureIsReportedAndTheRunGoesOn)
{
    zo_importer3d_materialinsert(b, "lost");
    zo_importer3d_materialinsertchannel(b, nullptr, "nowhere/none.tga", "m", 255, 0, 0, 0);
    triangle("tri", "lost");
    console().clear();
    zo_tscn3d *s = convert();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->nbobj3d, 1);
    EXPECT_TRUE(printed("Warning, texture not found!"));
    EXPECT_TRUE(printed("Errors detected, check message log then press close to continue..."));
    // The material falls back to scene material 0, and the closing message follows the warning at
    // the end of the run.
    EXPECT_EQ(material(b, 0)->scenematerial[0], 0);
}

TEST_F(ConvertTest, TextureFramesBecomeAnimatedMaterials)
{
    writepicture("anim/water.tga", "water");
    // Frames are the texture's name plus a number from 0 on: water has 0, 1 and 2. For lava the
    // missing 0 ends the search, so lava1 is not loaded and the total is 4 + 1 = 5.
    for (int32_t k = 0; k < 3; k++) {
        const std::string name = "water" + std::to_string(k);
        writepicture(("anim/" + name + ".tga").c_str(), name.c_str(), 8, 40 * k);
    }
    writepicture("still/lava.tga", "lava");
    writepicture("still/lava1.tga", "lava1"); // no frame 0: the animation goes off
    zo_importer3d_materialinsert(b, "water");
    zo_importer3d_materialinsertchannel(b, nullptr, "anim/water.tga", "m", 255, 0, 0, 0);
    zo_importer3d_materialsetanimtexture(b, 300, 2, 3);
    zo_importer3d_materialinsert(b, "lava");
    zo_importer3d_materialinsertchannel(b, nullptr, "still/lava.tga", "m", 255, 0, 0, 0);
    zo_importer3d_materialsetanimtexture(b, 300, 2, 3);
    triangle("pool", "water");
    triangle("flow", "lava", 10);
    zo_tscn3d *s = convert();
    ASSERT_EQ(s->nbmaterial, 5) << "water, its three frames and lava";
    for (const char *name : {"water", "water0", "water1", "water2"}) {
        zo_tmaterial3d *m = zo_scn3d_getnamedmaterial3d(s, name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(zo_material3d_isanimationtypetexture(m), 1) << name;
        EXPECT_EQ(zo_material3d_getanimationspeed(m), 300) << name;
        int32_t x = 0, y = 0;
        zo_material3d_getanimationsize(m, &x, &y);
        EXPECT_EQ(x, 2) << name;
        EXPECT_EQ(y, 3) << name;
    }
    zo_tmaterial3d *lava = zo_scn3d_getnamedmaterial3d(s, "lava");
    ASSERT_NE(lava, nullptr);
    EXPECT_EQ(zo_material3d_isanimationenabled(lava), 0);
}

TEST_F(ConvertTest, FaceChannelsTakeTheLaterSourceOfEachSlot)
{
    writepicture("t/mat.tga", "mat");
    writepicture("t/obj0.tga", "obj0");
    writepicture("t/obj1.tga", "obj1");
    // Each slot is layered: material first, then object, then face, and a later source replaces
    // just the parts it gives. In slot 0 the render mode ends as gt, the texture as obj0, because
    // the face gives none, and the colours as 10, 20, 30, 40, because the face's are all zero.
    zo_importer3d_materialinsert(b, "m");
    zo_importer3d_materialinsertchannel(b, nullptr, "t/mat.tga", "m", 0, 0, 0, 0);
    zo_importer3d_objinsert(b, "o", 0, 0, 0);
    zo_importer3d_objinsertchannel(b, "t/obj0.tga", "gt", 10, 20, 30, 40);
    // Slot 1 has no source but the object. The face inserts one channel, yet the finished face has
    // two.
    zo_importer3d_objinsertchannel(b, "t/obj1.tga", "ga", 0, 0, 0, 0);
    zo_importer3d_faceinsert(b, "m", 0, 0, 0, 2, 0, 0, 0, 0, 2);
    // the face's own render mode comes last; the object's texture still names the material
    zo_importer3d_faceinsertchannel(b, 0, 0, 0, 0, "", "gt", 1, 2, 3, 4, 5, 6);
    zo_tscn3d *s = convert();
    ASSERT_EQ(s->nbobj3d, 1);
    zo_tobj3d *o = &s->obj3d[0];
    ASSERT_EQ(o->nbface, 1);
    EXPECT_EQ(zo_obj3d_getfacenbchannel(o, 0), 2);
    EXPECT_EQ(zo_obj3d_getfacerender(o, 0, 0), 8) << "gt over the material's m";
    EXPECT_EQ(zo_obj3d_getfacerender(o, 0, 1), 9);
    EXPECT_EQ(materialname(s, zo_obj3d_getfacematerial(o, 0, 0)), "obj0");
    EXPECT_EQ(materialname(s, zo_obj3d_getfacematerial(o, 0, 1)), "obj1");
    int32_t a, r, g, bl;
    zo_obj3d_getfacecolor(o, 0, 0, &a, &r, &g, &bl);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(bl, 40);
    zo_obj3d_getfacecolor(o, 0, 1, &a, &r, &g, &bl);
    EXPECT_EQ(a, 255) << "all-zero colours leave the default";
    float u, v;
    zo_obj3d_getpointfacecoordmap(o, 0, 0, 2, &u, &v);
    EXPECT_FLOAT_EQ(u, 5.0f);
    EXPECT_FLOAT_EQ(v, 6.0f);
    EXPECT_EQ(zo_obj3d_getfaceeffectchannel(o, 0), 0) << "the object's effect channel 0";
}

TEST_F(ConvertTest, CentringDecidesPivotsAndKeys)
{
    // The pivot is at x 5 and the triangle reaches from 0 to 1 beyond it, so from 5 to 6. With
    // "no" the pivot goes to 0; with "pivot" it stays at 5 and the key is kept; with "xyz" it
    // moves to the middle of the box, 5 + 0.5 = 5.5, and the key is dropped.
    const struct {
        const char *center;
        float pivotx;
        int32_t keys;
    } cases[] = {{"no", 0.0f, 0}, {"pivot", 5.0f, 1}, {"xyz", 5.5f, 0}};
    for (const auto &c : cases) {
        zo_importer3d_free(b);
        // The option is set before the new builder is made, so that the builder starts with it.
        zo_field_setnamedkeyvalue(zo_sys_getfield(), "importer_center", c.center);
        b = zo_importer3d_new();
        zo_importer3d_scenesetoptimizationlevel(b, 0); // no welding, so points stay
        zo_importer3d_objinsert(b, "o", 5, 0, 0);
        zo_importer3d_faceinsert(b, "", 0, 0, 0, 1, 0, 0, 0, 0, 1);
        zo_importer3d_objinsertanimquatern(b, 5, 0, 0, 0, 0, 0, 1);
        zo_tscn3d *s = convert();
        ASSERT_EQ(s->nbobj3d, 1) << c.center;
        zo_tobj3d *o = &s->obj3d[0];
        EXPECT_FLOAT_EQ(o->posx, c.pivotx) << c.center;
        EXPECT_EQ(o->nbquatern, c.keys) << c.center;
    }
}

TEST_F(ConvertTest, ScaleDoublesAt512AndObjectSettingsFollowTheLevel)
{
    // Scale 256 keeps the size, and 512 / 256 = 2 turns the extent 2 into 4. At level 0 the
    // object's limit and explosion are ignored; at level 1 both take effect.
    const struct {
        int32_t level, scale;
        float size;     // the object's extent along x
        int32_t zlimit; // of the object with explode 5
        bool exploded;
    } cases[] = {{0, 512, 4.0f, 0, false}, {1, 256, 2.0f, 100, true}};
    for (const auto &c : cases) {
        zo_importer3d_free(b);
        b = zo_importer3d_new();
        zo_importer3d_scenesetoptimizationlevel(b, c.level);
        zo_importer3d_scenesetscale(b, c.scale);
        zo_importer3d_scenesetngonify(b, 0);
        // two triangles far apart: exploding splits them
        zo_importer3d_objinsert(b, "o", 0, 0, 0);
        zo_importer3d_faceinsert(b, "", 0, 0, 0, 2, 0, 0, 0, 0, 2);
        zo_importer3d_faceinsert(b, "", 50, 0, 0, 52, 0, 0, 50, 0, 2);
        zo_importer3d_objsetzlimit(b, 100);
        zo_importer3d_objsetexplode(b, 5);
        zo_tscn3d *s = convert();
        const int32_t i = objectindex(s, "o");
        ASSERT_GE(i, 0);
        float minx, maxx, miny, maxy, minz, maxz;
        zo_obj3d_calculatebox(&s->obj3d[i], &minx, &maxx, &miny, &maxy, &minz, &maxz);
        // Both triangles reach from 0 to 2 on z, so this extent is the same for the whole object
        // and for a single piece; on x it would depend on the split.
        EXPECT_FLOAT_EQ(maxz - minz, c.size) << "level " << c.level;
        EXPECT_EQ(zo_obj3d_getzlimit(&s->obj3d[i]), c.zlimit) << "level " << c.level;
        EXPECT_EQ(s->nbobj3d > 1, c.exploded) << "level " << c.level;
    }
}

TEST_F(ConvertTest, NgonifyNeedsLevelTwoWeldingDoesNot)
{
    // Welding runs from level 1 on, whatever ngonify says. Merging into polygons needs level 2 and
    // an ngonify setting other than 0.
    const struct {
        int32_t level, ngonify;
        bool total, welding;
    } cases[] = {
        {1, 2, false, true}, {2, 2, true, true}, {2, 0, false, true}, {0, 2, false, false}};
    for (const auto &c : cases) {
        zo_importer3d_free(b);
        b = zo_importer3d_new();
        zo_importer3d_scenesetoptimizationlevel(b, c.level);
        zo_importer3d_scenesetngonify(b, c.ngonify);
        // a square of two triangles on four new vertices each
        zo_importer3d_objinsert(b, "sq", 0, 0, 0);
        // The two triangles share the diagonal from (0, 0, 2) to (2, 0, 0). Their six points
        // become four once the two doubles are welded, and ngonify makes one polygon out of two
        // faces, printed as 1 / 2.
        zo_importer3d_faceinsert(b, "", 0, 0, 0, 0, 0, 2, 2, 0, 0);
        zo_importer3d_faceinsert(b, "", 2, 0, 0, 0, 0, 2, 2, 0, 2);
        console().clear();
        zo_tscn3d *s = convert();
        EXPECT_EQ(printedstart("Total faces: "), c.total) << c.level << "/" << c.ngonify;
        EXPECT_EQ(printed("Welding..."), c.welding) << c.level << "/" << c.ngonify;
        ASSERT_EQ(s->nbobj3d, 1);
        EXPECT_EQ(s->obj3d[0].nbpoint, c.welding ? 4 : 6) << c.level << "/" << c.ngonify;
        if (c.total) {
            EXPECT_TRUE(printed("Total faces: 1 / 2"));
        }
    }
}

TEST_F(ConvertTest, LightsStayOnlyWithoutReleaseAndNeverInTheWorld)
{
    zo_importer3d_scenesetname(b, "lit", "");
    zo_importer3d_scenesetreleaselight(b, 0);
    zo_importer3d_scenesettargetfile(b, "lit.scn");
    zo_importer3d_scenesettargetworld3dfile(b, "lit.wld");
    triangle("floor", "");
    zo_importer3d_lightinsert(b, "sun", 255, 255, 255, 0, 5, 0, 10);
    zo_tscn3d *s = convert();
    EXPECT_EQ(lights(s), 1) << "release light 0 keeps the sphere";
    zo_tobj3d *light = zo_scn3d_getnamedobj3d(s, "light_sun");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(zo_obj3d_ishided(light), 1);
    // The files are loaded again to see what was written: the scene file holds the light like the
    // live scene, while the world file has none in any sector. Both loaded results belong to the
    // test and are freed here.
    zo_tscn3d *saved = zo_scn3d_load("lit.scn");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(lights(saved), 1);
    zo_scn3d_free(saved);
    zo_tworld3d *world = zo_world3d_load("lit.wld", nullptr);
    ASSERT_NE(world, nullptr);
    for (int32_t k = 0; k < world->nbsector; k++)
        EXPECT_EQ(lights(world->sector[k].scene), 0) << "the world drops light objects";
    zo_world3d_free(world);

    zo_importer3d_free(b);
    b = zo_importer3d_new();
    triangle("floor", "");
    zo_importer3d_lightinsert(b, "sun", 255, 255, 255, 0, 5, 0, 10);
    EXPECT_EQ(lights(convert()), 0) << "release light removes them";

    // the sphere is hidden, not an object of the same (cut) name made before it
    const std::string longname(80, 'n');
    // Both names are light_ plus 80 letters and are cut to the same text, so a lookup by name
    // would find the triangle, which was made first.
    zo_importer3d_free(b);
    b = zo_importer3d_new();
    zo_importer3d_scenesetreleaselight(b, 0);
    triangle(("light_" + longname).c_str(), "");
    zo_importer3d_lightinsert(b, longname.c_str(), 255, 255, 255, 0, 5, 0, 10);
    s = convert();
    ASSERT_EQ(lights(s), 2);
    // As the names are equal, the face count tells the two apart: the triangle has one face, the
    // sphere more.
    for (int32_t i = 0; i < s->nbobj3d; i++)
        EXPECT_EQ(zo_obj3d_ishided(&s->obj3d[i]), s->obj3d[i].nbface > 1 ? 1 : 0)
            << "only the sphere is hidden, not the builder's own object of its name";
}

TEST_F(ConvertTest, AFailedTargetWriteIsReported)
{
    triangle("tri", "");
    // A path that climbs out of the current folder cannot be written here. The failure costs the
    // file, not the scene, which the conversion still returns.
    zo_importer3d_scenesettargetfile(b, "../outside.scn");
    console().clear();
    zo_tscn3d *s = convert();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(printed("Error, target scene not written!"));
    EXPECT_TRUE(printed("Errors detected, check message log then press close to continue..."));
}

TEST_F(ConvertTest, ObjectsAfterMorphFramesAreFoundByName)
{
    zo_importer3d_scenesetngonify(b, 0);
    // The second frame is folded into the first as its morph and its object is deleted, so nbmorph
    // ends as 1 and later objects move down one place.
    for (const char *name : {"mrph0_a_0", "mrph0_a_1"}) {
        zo_importer3d_objinsert(b, name, 0, 0, 0);
        zo_importer3d_faceinsert(b, "", 0, 0, 0, 2, 0, 0, 0, 0, 2);
    }
    for (const char *name : {"box", "rock"}) {
        zo_importer3d_objinsert(b, name, 0, 0, 0);
        zo_importer3d_faceinsert(b, "", 0, 0, 0, 2, 0, 0, 0, 0, 2);
        // Lies 80 units from the first triangle, so exploding the object splits it. Both objects
        // have this shape, so a split of the wrong one would show.
        zo_importer3d_faceinsert(b, "", 80, 0, 0, 82, 0, 0, 80, 0, 2);
    }
    // the frame's deletion moves box to index 1 and rock to 2: exploding "box" must not
    // split rock
    object(b, 2)->explode = 5;
    zo_tscn3d *s = convert();
    int32_t boxes = 0, rocks = 0;
    // Pieces keep the start of the object's name, so they are counted by prefix.
    for (const std::string &n : names(s)) {
        boxes += n.rfind("box", 0) == 0;
        rocks += n.rfind("rock", 0) == 0;
    }
    EXPECT_GE(boxes, 2) << "box was exploded";
    EXPECT_EQ(rocks, 1) << "rock was left whole";
    zo_tobj3d *base = zo_scn3d_getnamedobj3d(s, "mrph0_a_0");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->nbmorph, 1);
}

TEST_F(ConvertTest, TheConsoleOfARunMatchesTheCommittedLog)
{
    // One run takes many paths at once: a texture that loads, one that is missing, a scale, a
    // morph pair, a merged scene, a light and a target file.
    writepicture("tex/stone.tga", "stone");
    zo_importer3d_scenesetname(b, "garden", "");
    zo_importer3d_scenesetscale(b, 512);
    zo_importer3d_scenesettargetfile(b, "garden.scn");
    zo_importer3d_materialinsert(b, "stone");
    zo_importer3d_materialinsertchannel(b, nullptr, "tex/stone.tga", "gm", 255, 0, 0, 0);
    zo_importer3d_materialinsert(b, "lost");
    zo_importer3d_materialinsertchannel(b, nullptr, "tex/lost.tga", "gm", 255, 0, 0, 0);
    zo_importer3d_objinsert(b, "floor", 0, 0, 0);
    zo_importer3d_faceinsert(b, "stone", 0, 0, 0, 0, 0, 4, 4, 0, 0);
    zo_importer3d_faceinsert(b, "stone", 4, 0, 0, 0, 0, 4, 4, 0, 4);
    for (const char *name : {"mrph0_leaf_0", "mrph0_leaf_1"}) {
        zo_importer3d_objinsert(b, name, 0, 1, 0);
        zo_importer3d_faceinsert(b, "lost", 0, 1, 0, 1, 1, 0, 0, 1, 1);
    }
    zo_tscn3d *extra = zo_scn3d_new();
    zo_scn3d_setname(extra, "extra");
    zo_importer3d_scenemergescene(b, extra);
    zo_importer3d_lightinsert(b, "sun", 255, 240, 200, 2, 3, 2, 8);
    console().clear();
    convert();

    std::string log;
    // Each line gets its own line end, so the committed file must end with one too.
    for (const std::string &line : console())
        log += line + "\n";
    const std::string here = __FILE__;
    // The committed log is found from the path of this source, in the data folder beside it. If it
    // is absent, the failure message carries the whole log, from which it can be made.
    const std::string golden = here.substr(0, here.rfind('/')) + "/data/importer3d_console.txt";
    std::ifstream in(golden);
    ASSERT_TRUE(in.good()) << golden << " is missing; this run printed:\n" << log;
    std::stringstream expected;
    expected << in.rdbuf();
    // The comparison is exact, so a changed word, count or order of messages in the conversion
    // needs the committed file changed with it.
    EXPECT_EQ(log, expected.str());
}
