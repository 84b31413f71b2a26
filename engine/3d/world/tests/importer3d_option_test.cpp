// Importer options: the engine defaults a builder starts with, synchronising builders
// with the options field, where the field is kept beside a source, and the option
// editor driven through the headless toolkit.
#include "engine/3d/world/tests/importer3d_fixture.h"

#include <filesystem>
#include <string>

#include "engine/files/zo_file.h"

namespace
{

using OptionTest = ImporterTest;

} // namespace

// The fixture builds b in SetUp, after zo_orvandel_updateoption has filled a fresh engine field.
// The expected values are therefore that field's defaults and don't depend on options a previous
// test left behind.
TEST_F(OptionTest, NewBuilderTakesTheEngineDefaults)
{
    // Each row names its setting by index, so the order of rows is free. A changed engine default
    // has to be changed here too.
    const struct {
        int32_t setting, value;
    } expected[] = {
        {ZO_IMPORTER3D_OPTIMIZATIONLEVEL, 2},
        {ZO_IMPORTER3D_WELDING, 1},
        {ZO_IMPORTER3D_WELDINGSIZE, 32},
        {ZO_IMPORTER3D_NGONIFY, 2},
        {ZO_IMPORTER3D_OCTREE, 1},
        {ZO_IMPORTER3D_XYZCENTER, 1},
        {ZO_IMPORTER3D_YCENTER, 0},
        {ZO_IMPORTER3D_PIVOTCENTER, 0},
        {ZO_IMPORTER3D_TEXTURECOMPRESSION, 0},
        {ZO_IMPORTER3D_LIGHTRAYTRACING, 1},
        {ZO_IMPORTER3D_LIGHTRADIOSITY, 0},
        {ZO_IMPORTER3D_FASTRADIOSITY, 1},
        {ZO_IMPORTER3D_SCALE, 256},
        {ZO_IMPORTER3D_RADIOSITYITERATION, 1},
        {ZO_IMPORTER3D_RADIOSITYRADIUS, 4},
        {ZO_IMPORTER3D_RADIOSITYATTENUATION, 32},
        {ZO_IMPORTER3D_CAMERASPEED, 256},
        {ZO_IMPORTER3D_QUATERNSPEED, 256},
        {ZO_IMPORTER3D_MORPHSPEED, 256},
        {ZO_IMPORTER3D_AMBIENTRED, 0},
        {ZO_IMPORTER3D_AMBIENTGREEN, 0},
        {ZO_IMPORTER3D_AMBIENTBLUE, 0},
        {ZO_IMPORTER3D_RELEASELIGHT, 1},
        {ZO_IMPORTER3D_SMOOTHLIGHT, 1},
        {ZO_IMPORTER3D_FORCENORMAL, 0},
        {ZO_IMPORTER3D_PRESERVEEMPTYOBJECT, 0},
        {ZO_IMPORTER3D_RELEASEFIRSTFRAME, 0},
        {ZO_IMPORTER3D_CRUNCH, 5},
        {ZO_IMPORTER3D_HIERARCHISEDANIMATION, 0},
    };
    for (const auto &e : expected)
        EXPECT_EQ(b->setting[e.setting], e.value) << "setting " << e.setting;
    // A builder starts with the field switched off and none attached. One appears only through a
    // later call such as zo_importer3d_updatefield, zo_importer3d_insertfield or a scenesetname
    // with the flag on.
    EXPECT_EQ(b->usefield, 0);
    EXPECT_EQ(zo_importer3d_getfield(b), nullptr);
}

// One centring word spreads over three flags, of which at most one is set, and a compression word
// becomes a code: paletted 1, zotc 2, DCT 3, vq 4. Letter case is ignored, as "PiVoT" shows.
// Unknown words such as "middle" and "jpeg" give zeros, not the defaults.
TEST_F(OptionTest, EngineCentringAndCompressionByName)
{
    const struct {
        const char *center, *compression;
        int32_t xyz, y, pivot, expectedcompression;
    } cases[] = {
        {"PiVoT", "vq", 0, 0, 1, 4},    {"no", "DCT", 0, 0, 0, 3},       {"Y", "zotc", 0, 1, 0, 2},
        {"middle", "jpeg", 0, 0, 0, 0}, {"xyz", "paletted", 1, 0, 0, 1},
    };
    for (const auto &c : cases) {
        zo_field_setnamedkeyvalue(zo_sys_getfield(), "importer_center", c.center);
        zo_field_setnamedkeyvalue(zo_sys_getfield(), "importer_texturecompression", c.compression);
        // The engine keys are read while a builder is created, so each row sets both keys first
        // and then makes a new builder; b already took its values in SetUp.
        zo_timporter3d *other = zo_importer3d_new();
        EXPECT_EQ(other->setting[ZO_IMPORTER3D_XYZCENTER], c.xyz) << c.center;
        EXPECT_EQ(other->setting[ZO_IMPORTER3D_YCENTER], c.y) << c.center;
        EXPECT_EQ(other->setting[ZO_IMPORTER3D_PIVOTCENTER], c.pivot) << c.center;
        EXPECT_EQ(other->setting[ZO_IMPORTER3D_TEXTURECOMPRESSION], c.expectedcompression)
            << c.compression;
        zo_importer3d_free(other);
    }
}

// Round trip through one field: updatefield on b, which has none yet, creates it and writes the
// keys, while the same call on the second builder finds the keys present and takes their values.
TEST_F(OptionTest, ASecondBuilderReadsTheFirstOnesSceneKeys)
{
    zo_importer3d_scenesetname(b, "level", "");
    zo_importer3d_scenesettargetfile(b, "out/level.scn");
    zo_importer3d_scenesetambientlight(b, 10, 20, 30);
    zo_importer3d_scenesetscale(b, 512);
    // Centring by xyz is on by default, so it is cleared before pivot is chosen; the field holds a
    // single word for the three flags.
    zo_importer3d_scenesetxyzcenter(b, 0);
    zo_importer3d_scenesetpivotcenter(b, 1);
    zo_importer3d_scenesetcrunch(b, 2);
    zo_importer3d_scenesetweldingsize(b, 64);
    zo_importer3d_updatefield(b);
    zo_tfield *field = zo_importer3d_getfield(b);
    ASSERT_NE(field, nullptr);
    zo_tfield *scene = zo_field_getnamedkeyfield(field, "scene");
    ASSERT_NE(scene, nullptr);
    // The key "scene" carries two things at once: the scene's name as its value and a nested field
    // with the options.
    EXPECT_STREQ(zo_field_getnamedkeyvalue(field, "scene"), "level");
    EXPECT_STREQ(zo_field_getindexedkeyname(scene, 0), "targetfile");
    EXPECT_STREQ(zo_field_getindexedkeyname(scene, 6), "center");
    EXPECT_STREQ(zo_field_getnamedkeyvalue(scene, "center"), "pivot");
    // The three ambient values are stored as one text with 255 in front of red, green and blue.
    EXPECT_STREQ(zo_field_getnamedkeyvalue(scene, "ambientlight"), "255,10,20,30");
    EXPECT_STREQ(zo_field_getindexedkeyname(scene, 19), "orvandel_pack");
    EXPECT_EQ(zo_field_getnbkey(scene), 20);

    zo_timporter3d *second = zo_importer3d_new();
    // Both builders now point at the same field, so it may be freed only once.
    zo_importer3d_insertfield(second, field);
    zo_importer3d_updatefield(second);
    EXPECT_STREQ(second->name, "level");
    EXPECT_STREQ(second->targetfile, "out/level.scn");
    // Scale 512, crunch 2 and welding size 64 differ from the defaults 256, 5 and 32 the second
    // builder started with, so equality there proves the values came through the field.
    for (int32_t s : {ZO_IMPORTER3D_AMBIENTRED, ZO_IMPORTER3D_AMBIENTGREEN,
                      ZO_IMPORTER3D_AMBIENTBLUE, ZO_IMPORTER3D_SCALE, ZO_IMPORTER3D_XYZCENTER,
                      ZO_IMPORTER3D_PIVOTCENTER, ZO_IMPORTER3D_CRUNCH, ZO_IMPORTER3D_WELDINGSIZE,
                      ZO_IMPORTER3D_NGONIFY, ZO_IMPORTER3D_WELDING})
        EXPECT_EQ(second->setting[s], b->setting[s]) << "setting " << s;
    EXPECT_EQ(second->setting[ZO_IMPORTER3D_NGONIFY], 2) << "ngonify level 2 survives the field";
    second->field = nullptr; // the first builder's field, freed by the fixture
    zo_importer3d_free(second);
}

TEST_F(OptionTest, MaterialsAndObjectsShareKeysByNameAndCutLongTexts)
{
    const std::string path = "textures/" + std::string(191, 'p') + ".tga"; // 200 characters
    const std::string longname = std::string(63, 'm');
    zo_importer3d_materialinsert(b, "brick");
    zo_importer3d_materialinsertchannel(b, nullptr, path.c_str(), "gm", 255, 1, 2, 3);
    zo_importer3d_materialsethidden(b, 1);
    zo_importer3d_materialsetcollisionid(b, 10);
    zo_importer3d_materialinsert(b, "BRICK"); // same key: reads back the first's values
    // The two long names differ only after their 63rd character, so once cut they fall on one key;
    // four materials thus leave two keys.
    zo_importer3d_materialinsert(b, (longname + "one").c_str());
    zo_importer3d_materialinsert(b, (longname + "two").c_str());
    zo_importer3d_objinsert(b, "rock", 0, 0, 0);
    zo_importer3d_objsetempty(b, 1);
    zo_importer3d_updatefield(b);

    zo_tfield *materials = zo_field_getnamedkeyfield(zo_importer3d_getfield(b), "materials");
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(zo_field_getnbkey(materials), 2) << "brick and the cut long name";
    zo_tfield *brick = zo_field_getnamedkeyfield(materials, "brick");
    ASSERT_NE(brick, nullptr);
    EXPECT_STREQ(zo_field_getindexedkeyname(brick, 0), "texture0");
    EXPECT_STREQ(zo_field_getindexedkeyname(brick, 2), "color0");
    EXPECT_STREQ(zo_field_getnamedkeyvalue(brick, "color0"), "255,1,2,3");
    // The stored text keeps 127 characters: "textures/" and the first 118 of the p's, so the
    // extension is lost.
    EXPECT_EQ(std::string(zo_field_getnamedkeyvalue(brick, "texture0")), path.substr(0, 127));
    EXPECT_EQ(std::string(material(b, 0)->texture[0]), path) << "written, not yet read";
    zo_timporter3dmaterial *second = material(b, 1);
    EXPECT_EQ(second->hidden, 1) << "the second of the name read the first one's key";
    EXPECT_EQ(second->collisionid, 10);
    EXPECT_EQ(std::string(second->texture[0]), path.substr(0, 127));
    EXPECT_EQ(second->red[0], 1);
    // No channel was ever inserted into this material. Its texture and colour slots are filled
    // from the key while the count stays 0.
    EXPECT_EQ(second->nbchannel, 0) << "reading leaves the channel count";
    zo_tfield *objects = zo_field_getnamedkeyfield(zo_importer3d_getfield(b), "objects");
    // The fallback -1 tells a missing key apart from a stored 0.
    EXPECT_EQ(zo_field_getnamedkeyint(zo_field_getnamedkeyfield(objects, "rock"), "empty", -1), 1);

    // a second synchronisation reads the cut path back into the first material
    zo_importer3d_updatefield(b);
    // The key exists by now, so this pass reads instead of writing, and the full path in the
    // builder is replaced by its cut form.
    EXPECT_EQ(std::string(material(b, 0)->texture[0]), path.substr(0, 127));
}

// The file name is cut at its first dot, so "c.d.owy" becomes "c.fld", while a dot in the
// directory is left alone. The directory keeps its own slash and gets another, hence
// "levels//garden.fld". An empty source stays empty rather than becoming ".fld".
TEST_F(OptionTest, FieldPathPutsTheSeparatorOnlyAfterADirectory)
{
    const struct {
        const char *source, *expected;
    } cases[] = {{"scene.owy", "scene.fld"},
                 {"levels/garden.owy", "levels//garden.fld"},
                 {"a.b/c.d.owy", "a.b//c.fld"},
                 {"", ""}};
    for (const auto &c : cases) {
        char out[512];
        zo_importer3d_fieldpath(out, c.source);
        EXPECT_STREQ(out, c.expected) << c.source;
    }
}

TEST_F(OptionTest, SetNameLoadsTheFieldBesideTheSource)
{
    // a field saved where the options of "levels/garden.owy" live
    zo_tfield *saved = zo_field_new();
    zo_tfield *scene = zo_field_new();
    // 300 differs from the engine default of 256, so finding it in the builder later shows that
    // the file was read.
    zo_field_insertkey(scene, "scale", "300", "int1limit(1,99999)");
    const int32_t k = zo_field_insertkey(saved, "scene", "garden", "");
    zo_field_setindexedkeyfield(saved, k, scene);
    char path[512];
    zo_importer3d_fieldpath(path, "levels/garden.owy");
    std::filesystem::create_directories(platform().userFile("levels"));
    zo_field_save(saved, path);
    zo_field_free(saved);

    zo_importer3d_scenesetname(b, "garden", "levels/garden.owy");
    EXPECT_EQ(zo_importer3d_getfield(b), nullptr) << "nothing is read without the use flag";
    EXPECT_STREQ(b->sourcefile, "levels/garden.owy");
    // The flag must be set before the name, because scenesetname is the call that looks for the
    // file.
    zo_importer3d_usefield(b, 1);
    zo_importer3d_scenesetname(b, "garden", "levels/garden.owy");
    ASSERT_NE(zo_importer3d_getfield(b), nullptr);
    zo_importer3d_updatefield(b);
    EXPECT_EQ(b->setting[ZO_IMPORTER3D_SCALE], 300);
    zo_field_free(zo_importer3d_getfield(b));
    // Clearing the pointer keeps the freed field from being reached again by the next scenesetname
    // or by the fixture's TearDown.
    b->field = nullptr;

    // The use flag is still on here, so the null field comes from the absent file alone.
    zo_importer3d_scenesetname(b, "other", "levels/other.owy");
    EXPECT_EQ(zo_importer3d_getfield(b), nullptr) << "a missing file gives no field";
}

// The flag stays at its initial 0 and no clicks are queued; the call must return without creating
// a field or saving "x.fld", the path that belongs to "x.owy".
TEST_F(OptionTest, EditFieldDoesNothingWithoutTheUseFlag)
{
    zo_importer3d_scenesetname(b, "x", "x.owy");
    zo_importer3d_editfield(b);
    EXPECT_EQ(zo_importer3d_getfield(b), nullptr);
    EXPECT_TRUE(written("x.fld").empty());
}
