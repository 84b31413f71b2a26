// Text scene files: the keyword table read into the importer builder, the refused
// target names, the writer's fixed text and a write-then-read round trip, and the
// companion text scene of an OBJ file.
#include "engine/3d/world/tests/importer3d_fixture.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_converter3d.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"

namespace
{

// Owns what the tests make: builders go to builders, names of installed memory files to memory,
// and converted scenes to the inherited scenes list. A test that calls a zo_converter3d function
// itself, without read, has to push the result on the right list, or it is not released.
class OwyTest : public ImporterTest
{
protected:
    std::vector<zo_timporter3d *> builders;
    // A name may stand here several times, since most cases reuse "scene.owy". That is harmless:
    // TearDown looks a name up before each uninstall, so a repeated name finds nothing left.
    std::vector<std::string> memory;

    // Releases the builders and memory files before the base class takes down its own state, so
    // the base teardown comes last.
    void TearDown() override
    {
        for (zo_timporter3d *x : builders)
            zo_converter3d_freebuilder(x);
        for (const std::string &m : memory)
            while (zo_filememory_findfirst(m.c_str()) >= 0)
                zo_filememory_uninstall(m.c_str());
        ImporterTest::TearDown();
    }

    // Replaces any file already installed under this name, so that a second read of "scene.owy"
    // meets the new text and not the previous case's.
    void install(const std::string &text, const char *name)
    {
        while (zo_filememory_findfirst(name) >= 0)
            zo_filememory_uninstall(name);
        // The size is given without a terminating zero, so an empty text installs a file of size
        // 0.
        zo_filememory_directinstall(name, text.data(), (int32_t)text.size());
        memory.push_back(name);
    }

    // Installs the text and reads it into a builder without converting it. A refused text gives
    // null, which is passed on to the caller and not recorded for freeing.
    zo_timporter3d *read(const std::string &text, const char *name = "scene.owy")
    {
        install(text, name);
        zo_timporter3d *x = zo_converter3d_preimportowy(name);
        if (x)
            builders.push_back(x);
        return x;
    }

    // Binary mode keeps line ends as they were written, which the search for '\r' in the writer
    // test relies on. A file that cannot be opened gives an empty string.
    std::string readuser(const std::string &name) const
    {
        std::ifstream in(platform().userFile(name), std::ios::binary);
        std::stringstream whole;
        whole << in.rdbuf();
        return whole.str();
    }

    // Splits at '\n' and drops it. A newline at the very end adds no empty last entry, while an
    // empty line inside does: "a\n\nb\n" gives "a", "", "b".
    static std::vector<std::string> lines(const std::string &text)
    {
        std::vector<std::string> out;
        std::istringstream ls(text);
        for (std::string l; std::getline(ls, l);)
            out.push_back(l);
        return out;
    }

    // Position of corner k of face f in object i. A corner holds only an index into the object's
    // vertex list, so the point is looked up through it.
    static std::vector<float> corner(zo_timporter3d *x, int32_t i, int32_t f, int32_t k)
    {
        zo_timporter3dobject *o = object(x, i);
        zo_timporter3dvertex *v = vertex(o, face(o, f)->corner[k].vertex);
        return {v->x, v->y, v->z};
    }

    // Has to run between the reading and zo_importer3d_convert, as it changes the builder's
    // settings and not a finished scene. Ngonify is not among them; source() sets that itself.
    static void keeppoints(zo_timporter3d *x)
    {
        zo_importer3d_scenesetoptimizationlevel(x, 0);
        zo_importer3d_scenesetwelding(x, 0);
        zo_importer3d_scenesetxyzcenter(x, 0);
        zo_importer3d_scenesetycenter(x, 0);
        zo_importer3d_scenesetpivotcenter(x, 0);
        zo_importer3d_scenesetscale(x, 256);
    }
};

// Opens the object that later vertex, face and object_ lines apply to. Its three numbers are the
// pivot, so pivotx reads 1.
const char k_object[] = "object(\"box\",1,2,3)\n";

TEST_F(OwyTest, KeywordsArgumentsAndLineRules)
{
    // Here text is the whole file: it goes to read unchanged, so each case carries its own start
    // line. An ASSERT inside check leaves only that lambda, and the cases after it still run.
    struct owycase {
        const char *name;
        std::string text; // after "owy_start()" unless it holds one itself
        std::function<void(zo_timporter3d *)> check;
    };
    const std::vector<owycase> cases = {
        {"keywords ignore case", "OWY_START()\nScene()\nSCENE_SCALE(77)\n",
         [](zo_timporter3d *x) {
             EXPECT_STREQ(x->name, "scene");
             EXPECT_STREQ(x->sourcefile, "scene.owy");
             EXPECT_EQ(x->setting[ZO_IMPORTER3D_SCALE], 77);
         }},
        {"nothing counts before the start line",
         "scene_scale(9)\nmaterial(\"early\")\nowy_start()\n",
         [](zo_timporter3d *x) {
             // The default scale is not pinned here; the test only shows that the 9 before the
             // start line left no trace.
             EXPECT_NE(x->setting[ZO_IMPORTER3D_SCALE], 9);
             EXPECT_EQ(count(x->material), 0);
         }},
        {"the end line stops the reading",
         "owy_start()\nscene_scale(5)\nowy_end()\nscene_scale(6)\nobject(\"late\",0,0,0)\n",
         [](zo_timporter3d *x) {
             EXPECT_EQ(x->setting[ZO_IMPORTER3D_SCALE], 5);
             EXPECT_EQ(count(x->object), 0);
         }},
        {"comments, unknown words and empty lines are skipped",
         "owy_start()\n#scene_scale(1)\n;scene_scale(2)\n// scene_scale(3)\n\n"
         "scene_scales(4)\nscene_scale(8) # trailing\n",
         [](zo_timporter3d *x) { EXPECT_EQ(x->setting[ZO_IMPORTER3D_SCALE], 8); }},
        {"integers with a fraction are cut, hexadecimal and binary read",
         "owy_start()\nscene_scale(300.7)\nscene_morphspeed(0x20)\nscene_cameraspeed(0b101)\n",
         [](zo_timporter3d *x) {
             // The fraction is dropped, not rounded: 300.7 gives 300. 0x20 is 2 * 16 = 32 and
             // 0b101 is 4 + 1 = 5.
             EXPECT_EQ(x->setting[ZO_IMPORTER3D_SCALE], 300);
             EXPECT_EQ(x->setting[ZO_IMPORTER3D_MORPHSPEED], 32);
             EXPECT_EQ(x->setting[ZO_IMPORTER3D_CAMERASPEED], 5);
         }},
        {"a second start line keeps the builder", "owy_start()\nscene_scale(12)\nowy_start()\n",
         [](zo_timporter3d *x) { EXPECT_EQ(x->setting[ZO_IMPORTER3D_SCALE], 12); }},
        {"missing arguments read as empty",
         std::string("owy_start()\n") + k_object + "object_zlimit(5)\nobject_zlimit()\n" +
             "scene_ambientlight(10)\n",
         [](zo_timporter3d *x) {
             // The empty call overwrites the 5 set just before with 0, so a missing argument does
             // not mean "leave as it is".
             EXPECT_EQ(object(x, 0)->zlimit, 0);
             EXPECT_EQ(x->setting[ZO_IMPORTER3D_AMBIENTRED], 10);
             EXPECT_EQ(x->setting[ZO_IMPORTER3D_AMBIENTGREEN], 0);
         }},
        {"animation lines with the text 0 set nothing",
         "owy_start()\nmaterial(\"a\")\nmaterial_animblock(0,256,0,0)\n"
         "material(\"b\")\nmaterial_animblock(1,256,0,0)\n"
         "material(\"c\")\nmaterial_animwave(\"on\",7,8,9)\n",
         [](zo_timporter3d *x) {
             ASSERT_EQ(count(x->material), 3);
             // The first argument is the switch. The text 0 turns the whole line into a no-op,
             // while 1 sets the animation and stores the speed 256.
             EXPECT_EQ(material(x, 0)->animblock, 0);
             EXPECT_NE(material(x, 1)->animblock, 0);
             EXPECT_EQ(material(x, 1)->animspeed, 256);
             EXPECT_EQ(material(x, 1)->animsizex, 0);
             // "on" is no number, yet it switches the wave on: only the text 0 counts as off.
             EXPECT_NE(material(x, 2)->animwave, 0);
             EXPECT_EQ(material(x, 2)->animsizey, 9);
         }},
        {"angles are read as floats and cut",
         "owy_start()\nscene_insertcameraangle(1.5,2,3,1024.9,-7.8,0x10)\n",
         [](zo_timporter3d *x) {
             ASSERT_EQ(count(x->camerakey), 1);
             auto *k = (zo_timporter3dcamerakey *)zo_xarray_getcell(x->camerakey, 0, 0);
             // Angles are cut towards zero but stay floats: 1024.9 gives 1024 and -7.8 gives -7,
             // where rounding down would give -8. The position keeps its fraction, so x is still
             // 1.5.
             EXPECT_EQ(k->angle1, 1024.0f);
             EXPECT_EQ(k->angle2, -7.0f);
             EXPECT_FLOAT_EQ(k->x, 1.5f);
             EXPECT_EQ(k->z, 3.0f);
         }},
        {"face takes its material from argument 13",
         std::string("owy_start()\nmaterial(\"m0\")\nmaterial(\"Wood\")\n") + k_object +
             "face(0,0,0,1,0,0,0,0,1,\"x\",junk,9,\"wood\")\n",
         [](zo_timporter3d *x) {
             ASSERT_EQ(count(object(x, 0)->face), 1);
             // Nine coordinates, "x", junk and 9 fill arguments 1 to 12, and "wood" is the 13th.
             // It matches "Wood" ignoring case, which is the second material, index 1.
             EXPECT_EQ(face(object(x, 0), 0)->material, 1);
             // The nine numbers are three corners of x, y, z, so corner 1 is (1,0,0). The object's
             // pivot (1,2,3) is not subtracted from it.
             EXPECT_EQ(corner(x, 0, 0, 1), (std::vector<float>{1, 0, 0}));
         }},
        {"quoted texts keep commas and blanks",
         "owy_start()\nmaterial(\"a, b c\")\nmaterial_channel(\"t.tga\",\"gm\",1,2,3,300)\n",
         [](zo_timporter3d *x) {
             EXPECT_STREQ(material(x, 0)->name, "a, b c");
             EXPECT_STREQ(material(x, 0)->texture[0], "t.tga");
             // The four numbers after the two texts are alpha, red, green and blue, so alpha is 1
             // and blue comes from the 300.
             EXPECT_EQ(material(x, 0)->alpha[0], 1);
             EXPECT_EQ(material(x, 0)->blue[0], 255); // the builder clamps
         }},
        {"objects, vertices, indexed faces, colours, channels and lights",
         std::string("owy_start()\nmaterial(\"m\")\n") + k_object +
             "object_collisionid(0x10)\nvertex(0,0,0)\nvertex(4,0,0)\nvertex(0,0,4)\n"
             "face_indexed(0,1,2,\"m\")\nface_color(1,2,3,4,5,6,7,8,9)\n"
             "face_channel(0,0,256,0,0,256,255,10,20,30,\"t.tga\",\"gm\")\n"
             "face_twosided(1)\nlight(\"lamp\",1,2,3,50,255,128,0)\n",
         [](zo_timporter3d *x) {
             zo_timporter3dobject *o = object(x, 0);
             EXPECT_STREQ(o->name, "box");
             EXPECT_EQ(o->pivotx, 1.0f);
             EXPECT_EQ(o->collisionid, 16);
             EXPECT_EQ(count(o->vertex), 3);
             ASSERT_EQ(count(o->face), 1);
             zo_timporter3dface *f = face(o, 0);
             EXPECT_EQ(f->corner[2].vertex, 2);
             // Colours come as three numbers for each corner: corner 1 gets 4,5,6, so its green is
             // 5.
             EXPECT_EQ(f->corner[1].green, 5);
             ASSERT_EQ(f->nbchannel, 1);
             // The channel line starts with a u,v pair for each corner, (0,0), (256,0), (0,256),
             // followed by alpha 255 and the colour 10,20,30.
             EXPECT_EQ(f->corner[1].u[0], 256.0f);
             EXPECT_EQ(f->red[0], 10);
             EXPECT_EQ(f->twosided, 1);
             ASSERT_EQ(count(x->light), 1);
             auto *l = (zo_timporter3dlight *)zo_xarray_getcell(x->light, 0, 0);
             // The light's numbers are the position 1,2,3, then the radius 50, then red 255, green
             // 128 and blue 0.
             EXPECT_EQ(l->radius, 50.0f);
             EXPECT_EQ(l->green, 128);
         }},
    };
    // Each case gets a fresh builder under the same file name. The trace adds the case's name to
    // failures, including those raised inside its lambda.
    for (const owycase &c : cases) {
        SCOPED_TRACE(c.name);
        zo_timporter3d *x = read(c.text);
        ASSERT_NE(x, nullptr);
        c.check(x);
    }
}

// Covers both entry points: preimportowy, which returns a builder, and importowy, which returns a
// finished scene. Without a start line both give null, even when the other lines are well formed.
TEST_F(OwyTest, MissingFilesAndFilesWithoutStartGiveNothing)
{
    EXPECT_EQ(zo_converter3d_preimportowy("absent.owy"), nullptr);
    EXPECT_EQ(zo_converter3d_importowy("absent.owy"), nullptr);
    EXPECT_EQ(zo_converter3d_preimportowy(nullptr), nullptr);
    EXPECT_EQ(read("", "empty.owy"), nullptr);
    EXPECT_EQ(read("scene()\nobject(\"a\",0,0,0)\n", "nostart.owy"), nullptr);
    install("scene()\n", "nostart2.owy");
    EXPECT_EQ(zo_converter3d_importowy("nostart2.owy"), nullptr);

    // a start line alone converts to an empty scene
    install("owy_start()", "only.owy");
    zo_tscn3d *s = zo_converter3d_importowy("only.owy");
    ASSERT_NE(s, nullptr);
    // The scene comes straight from the importer, so it is handed to the fixture's list by hand.
    scenes.push_back(s);
    EXPECT_EQ(s->nbobj3d, 0);

    // long lines and stray bytes do not break the reader
    zo_timporter3d *x = read("owy_start()\n" + std::string(3000, 'a') + "(1)\n\x01\xff(\n" +
                             "face_indexed(\n" + "object(\"ok\")\n" + "vertex(,,)\n");
    ASSERT_NE(x, nullptr);
    // The unfinished face_indexed( line adds no object, and object("ok") counts though its
    // coordinates are missing.
    ASSERT_EQ(count(x->object), 1);
    // vertex(,,) has only empty arguments and still makes one vertex.
    EXPECT_EQ(count(object(x, 0)->vertex), 1);
}

// A target is kept when it is relative, has no drive letter and no path part that is exactly "..",
// with both slashes taken as separators. "..a/x.scn" passes because its first part merely begins
// with two dots.
TEST_F(OwyTest, TargetsOutsideTheFoldersAreRefused)
{
    const struct {
        const char *name;
        bool kept;
    } cases[] = {
        {"out/scene.scn", true},  {"scene.scn", true},   {"../x.scn", false},
        {"a/../../x.scn", false}, {"/etc/x.scn", false}, {"\\\\host\\x.scn", false},
        {"c:x.scn", false},       {"..", false},         {"a/..\\x.scn", false},
        {"..a/x.scn", true},
    };
    for (const auto &c : cases) {
        zo_timporter3d *x = read(std::string("owy_start()\nscene_targetfile(\"") + c.name +
                                 "\")\nscene_targetworld3dfile(\"" + c.name + "\")\n");
        ASSERT_NE(x, nullptr);
        // A refused name leaves the target as an empty string, not null, and the rest of the file
        // is still read: the builder exists in every case.
        EXPECT_STREQ(x->targetfile, c.kept ? c.name : "") << c.name;
        EXPECT_STREQ(x->targetworld3dfile, c.kept ? c.name : "") << c.name;
        if (!c.kept) {
            EXPECT_TRUE(printedstart("Warning, target outside the folders ignored")) << c.name;
        }
    }
}

// scene() is the line that loads the options field, and it does so only if scene_usefield(1) has
// already been read. The field file lies beside the scene under the same name with the extension
// fld.
TEST_F(OwyTest, OptionsFieldLoadsOnlyWhenUseFieldComesFirst)
{
    // The folder is made first so that zo_field_save has a place to write to.
    std::filesystem::create_directories(platform().userFile("fld"));
    zo_tfield *saved = zo_field_new();
    zo_field_insertkey(saved, "scale", "300", "");
    zo_field_save(saved, "fld/field.fld");
    zo_field_free(saved);
    zo_timporter3d *before =
        read("owy_start()\nscene_usefield(1)\nscene()\nscene()\n", "fld/field.owy");
    ASSERT_NE(before, nullptr);
    // The text holds two scene() lines, so the second one meets a builder whose field is already
    // loaded.
    EXPECT_NE(before->field, nullptr);
    zo_timporter3d *after = read("owy_start()\nscene()\nscene_usefield(1)\n", "fld/field.owy");
    ASSERT_NE(after, nullptr);
    // The flag itself is stored even when it comes too late; only the loading is missed, as no
    // scene() line follows it.
    EXPECT_EQ(after->usefield, 1);
    EXPECT_EQ(after->field, nullptr);
}

// A scene of a triangle, a quad and a pentagon with colours, two map channels and a
// collision id, converted without moving its points.
class OwyRoundTrip : public OwyTest
{
protected:
    // Builds the scene in two steps: a converted triangle 64 above the ground, then two larger
    // faces added by render calls. The result belongs to the scenes list, so callers must not free
    // it, and they must check for null.
    zo_tscn3d *source()
    {
        // Only vertices 5, 6 and 7 are used by the face. Vertices 0 to 4 have the same positions
        // as the ring used further down for the quad and the pentagon.
        zo_timporter3d *x = read("owy_start()\n"
                                 "material(\"m\")\n"
                                 "object(\"shape\",0,0,0)\n"
                                 "object_collisionid(0x1f)\n"
                                 "vertex(0,0,0)\nvertex(256,0,0)\nvertex(256,0,256)\n"
                                 "vertex(0,0,256)\nvertex(-128,0,128)\n"
                                 "vertex(0,64,0)\nvertex(256,64,0)\nvertex(256,64,256)\n"
                                 "face_indexed(5,6,7,\"m\")\n"
                                 "face_color(10,20,30,40,50,60,70,80,90)\n"
                                 "face_channel(0,0,256,0,256,256,255,255,255,255,\"\",\"gm\")\n"
                                 "face_channel(1,2,3,4,5,6,128,255,0,0,\"\",\"flat\")\n"
                                 "face_twosided(1)\n",
                                 "shape.owy");
        EXPECT_NE(x, nullptr);
        if (!x)
            return nullptr;
        keeppoints(x);
        zo_importer3d_scenesetngonify(x, 0);
        zo_tscn3d *s = zo_importer3d_convert(x);
        scenes.push_back(s);
        if (!s)
            return nullptr;
        // a quad and a pentagon made in the scene itself: the writer splits them
        const float ring[5][3] = {
            {0, 0, 0}, {256, 0, 0}, {256, 0, 256}, {0, 0, 256}, {-128, 0, 128}};
        // The quad takes the first four ring points; the pentagon takes all five, adding
        // (-128,0,128).
        for (int32_t n : {4, 5}) {
            zo_render_shader(0, 0, 255, 255, 255, 255, ZO_RENDER_FLAT);
            zo_render_begin(ZO_RENDER_BEGINONESIDED);
            for (int32_t k = 0; k < n; k++) {
                zo_render_vertex(ring[k][0], ring[k][1], ring[k][2], 0, 0, 0);
                // Every corner gets its own coordinates, such as (48,24) for corner 3, so corners
                // swapped by the writer or reader would show up in the round trip.
                zo_render_mapchannel(16.0f * k, 8.0f * k);
            }
            zo_render_abort();
            // This call takes no coordinates: the face is made from the corners given since
            // zo_render_begin, so it has to follow them directly, before the next begin.
            zo_scn3d_insertobj3dsimpleface(s, 0, 3, 1, 0, 255, 255, 255, 255, ZO_RENDER_FLAT, 0);
        }
        return s;
    }
};

TEST_F(OwyRoundTrip, WriterTextHeaderAndFans)
{
    zo_tscn3d *s = source();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(zo_converter3d_exportowy(s, "out.owy"), 0);
    const std::string text = readuser("out.owy");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find(", "), std::string::npos);
    const std::vector<std::string> l = lines(text);
    // These values do not come from the builder: source() switched welding and ngonify off, yet
    // the header says 1 and 2. Anything that converts an exported file again starts from these
    // settings.
    const std::vector<std::string> header = {
        "owy_start()",
        "",
        "scene()",
        "scene_usefield(0)",
        "scene_welding(1)",
        "scene_ngonify(2)",
        "scene_octree(1)",
        "scene_weldingsize(256)",
        "scene_xyzcenter(1)",
        "scene_ycenter(0)",
        "scene_pivotcenter(0)",
        "scene_texturecompression(1)",
        "scene_lightraytracing(1)",
        "scene_lightradiosity(0)",
        "scene_fastradiosity(1)",
        "scene_scale(256)",
        "scene_radiosityitreration(1)",
        "scene_radiosityradius(4)",
        "scene_radiosityattenuation(32)",
        "scene_cameraspeed(256)",
        "scene_quaternspeed(256)",
        "scene_morphspeed(256)",
        "scene_ambientlight(0,0,0)",
        "scene_releaselight(1)",
        "scene_smoothlight(1)",
        "scene_forcenormal(0)",
        "scene_preserveemptyobject(0)",
        "scene_releasefirstframe(0)",
    };
    // Guards the iterator range below and the access to the last two lines, which would run
    // outside a shorter vector.
    ASSERT_GT(l.size(), header.size());
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + (long)header.size()), header);
    EXPECT_EQ(l[l.size() - 2], "");
    EXPECT_EQ(l.back(), "owy_end()");

    // Compares whole lines, so a longer line that merely contains the text does not count.
    auto has = [&](const std::string &line) {
        return std::find(l.begin(), l.end(), line) != l.end();
    };
    EXPECT_TRUE(has("material_collisionid(0x0)"));
    // The object's id is padded to eight hexadecimal digits, 0x1f becoming 0x0000001f, while the
    // material's id is written without padding.
    EXPECT_TRUE(has("object_collisionid(0x0000001f)"));
    EXPECT_TRUE(has("object_parent(\"\")"));
    int32_t faces = 0, colours = 0, channels = 0;
    for (const std::string &x : l) {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test; the result adds 0 or 1.
        faces += x.rfind("face_indexed(", 0) == 0;
        colours += x.rfind("face_color(", 0) == 0;
        if (x.rfind("face_channel(", 0) == 0) {
            channels++;
            // the long render name, in quotes, closes the line
            EXPECT_EQ(x.back(), ')');
            EXPECT_EQ(x[x.size() - 2], '"');
        }
    }
    // A face of n corners is written as n - 2 triangles: 3 gives 1, 4 gives 2 and 5 gives 3.
    EXPECT_EQ(faces, 1 + 2 + 3); // triangle, quad, pentagon
    EXPECT_EQ(colours, faces);
    // The triangle alone has two map channels, so two is the least the whole file can hold.
    EXPECT_GE(channels, 2);
    char longname[512];
    zo_baseed_getindexedrendername(zo_obj3d_getfacerender(zo_scn3d_getindexedobj3d(s, 0), 0, 0),
                                   longname);
    EXPECT_NE(text.find(std::string("\"") + longname + "\")"), std::string::npos) << longname;
    // colours go out without alpha: nine numbers
    for (const std::string &x : l)
        if (x.rfind("face_color(", 0) == 0) {
            // Nine numbers have eight commas between them. Only the first colour line is checked.
            EXPECT_EQ(std::count(x.begin(), x.end(), ','), 8) << x;
            break;
        }

    // A null scene has to be refused before the target is opened, or the file written above would
    // be emptied.
    EXPECT_EQ(zo_converter3d_exportowy(nullptr, "out.owy"), -1);
    EXPECT_EQ(readuser("out.owy"), text); // untouched
}

// Compares the scene with the builder read back from its export. The builder is not converted, so
// the header's welding and centring settings cannot move the points.
TEST_F(OwyRoundTrip, ExportThenImportKeepsPointsTrianglesColoursAndCoordinates)
{
    zo_tscn3d *s = source();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(zo_converter3d_exportowy(s, "trip.owy"), 0);
    // This file is not installed in memory; it is read from where the export wrote it.
    zo_timporter3d *y = zo_converter3d_preimportowy("trip.owy");
    ASSERT_NE(y, nullptr);
    builders.push_back(y);
    ASSERT_EQ(count(y->object), 1);
    zo_timporter3dobject *o = object(y, 0);
    zo_tobj3d *so = zo_scn3d_getindexedobj3d(s, 0);
    // Points must match in number and order, because the corner checks below compare plain
    // indices.
    ASSERT_EQ(count(o->vertex), zo_obj3d_getnbpoint(so));
    for (int32_t p = 0; p < count(o->vertex); p++) {
        float px, py, pz;
        zo_obj3d_getpointsrc3d(so, p, &px, &py, &pz);
        // The tolerance allows for digits lost when a float is written as text and read again.
        EXPECT_NEAR(vertex(o, p)->x, px, 1e-3f);
        EXPECT_NEAR(vertex(o, p)->y, py, 1e-3f);
        EXPECT_NEAR(vertex(o, p)->z, pz, 1e-3f);
    }
    // every face as its fan, in order
    int32_t t = 0;
    // t counts the triangles over all faces while k runs within one. The pentagon gives the
    // corners (0,1,2), (0,2,3) and (0,3,4), all sharing corner 0.
    for (int32_t f = 0; f < zo_obj3d_getnbface(so); f++) {
        const int32_t n = zo_obj3d_getnbpointface(so, f);
        for (int32_t k = 0; k + 2 < n; k++, t++) {
            ASSERT_LT(t, count(o->face));
            zo_timporter3dface *g = face(o, t);
            const int32_t corners[3] = {0, k + 1, k + 2};
            // Has to stop the test on a mismatch, since the loop over c reads that many channels
            // from both sides.
            ASSERT_EQ(g->nbchannel, zo_obj3d_getfacenbchannel(so, f));
            for (int32_t j = 0; j < 3; j++) {
                EXPECT_EQ(g->corner[j].vertex, zo_obj3d_getpointfaceindex(so, f, corners[j]));
                int32_t a, r, gr, b;
                // Alpha is fetched but not compared, because the writer leaves it out.
                zo_obj3d_getpointfacecolor(so, f, corners[j], &a, &r, &gr, &b);
                EXPECT_EQ(g->corner[j].red, r);
                EXPECT_EQ(g->corner[j].blue, b);
                for (int32_t c = 0; c < g->nbchannel; c++) {
                    float u, v;
                    zo_obj3d_getpointfacecoordmap(so, f, c, corners[j], &u, &v);
                    EXPECT_NEAR(g->corner[j].u[c], u, 1e-3f);
                    EXPECT_NEAR(g->corner[j].v[c], v, 1e-3f);
                }
            }
            // Bit 1 of the scene's face flag is what face_twosided carries in the text.
            EXPECT_EQ(g->twosided, (zo_obj3d_getfaceflag(so, f) & 1) ? 1 : 0);
        }
    }
    // Together with the bound check in the loop this shows that the file holds no triangle beyond
    // the fans.
    EXPECT_EQ(t, count(o->face));
    EXPECT_EQ(t, 6);
    // The triangle's second corner was given 40,50,60, so its green is 50. This ties the result to
    // the source text and not just to the scene.
    EXPECT_EQ(face(o, 0)->corner[1].green, 50);
}

// The companion is found by adding ".owy" to the full OBJ name. When it exists its material list
// is final: the OBJ's usemtl only picks from it and adds nothing.
TEST_F(OwyTest, ObjCompanionSuppliesSettingsAndMaterialsAlone)
{
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Bark\nf 1 2 3\n";
    install(obj, "tree.obj");
    install("owy_start()\nscene()\nscene_scale(300)\nmaterial(\"Leaf\")\nmaterial(\"bark\")\n",
            "tree.obj.owy");
    zo_timporter3d *x = zo_converter3d_preimportobj("tree.obj");
    ASSERT_NE(x, nullptr);
    builders.push_back(x);
    EXPECT_EQ(x->setting[ZO_IMPORTER3D_SCALE], 300);
    ASSERT_EQ(count(x->material), 2);
    EXPECT_STREQ(material(x, 0)->name, "Leaf");
    EXPECT_STREQ(material(x, 1)->name, "bark");
    ASSERT_EQ(count(x->object), 1);
    EXPECT_EQ(face(object(x, 0), 0)->material, 1); // "Bark" matched ignoring case

    // without the companion the OBJ's own names are used
    install(obj, "bush.obj");
    zo_timporter3d *y = zo_converter3d_preimportobj("bush.obj");
    ASSERT_NE(y, nullptr);
    builders.push_back(y);
    // Without a companion the list starts with a generic material at index 0, and the usemtl name
    // makes the second.
    ASSERT_EQ(count(y->material), 2);
    EXPECT_STREQ(material(y, 0)->name, "genericmaterial");
    // With nothing else to name it, the builder takes the file name without its extension.
    EXPECT_STREQ(y->name, "bush");
}

} // namespace
