// Wavefront OBJ reading into the importer builder and writing from a scene: point
// references, fans, groups, materials, the axis swap, map coordinates, malformed files
// and a write-then-read round trip.
#include "engine/3d/world/tests/importer3d_fixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/3d/world/zo_converter3d.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Feeds OBJ text to the importer through memory files and checks the builder it returns, then
// converts builders to scenes, exports them and examines the written text. The fixture records
// what a test creates: read() notes the memory file and the builder, and converted scenes go into
// the inherited list, so TearDown can release them after a failed assertion too. Positions are
// compared after the axis swap and map coordinates in 1/256 units with v turned over. The export
// tests set the builder's options through keeppoints() before converting, as centring, welding or
// scaling would move the points being compared.
class ObjTest : public ImporterTest
{
protected:
    std::vector<zo_timporter3d *> builders;
    std::vector<std::string> memory;

    // Releases this class's builders and memory files first and then hands over to the base
    // fixture.
    void TearDown() override
    {
        for (zo_timporter3d *x : builders) {
            // The field is reached through the builder, so it has to be fetched and freed before
            // the builder goes.
            zo_field_free(zo_importer3d_getfield(x));
            zo_importer3d_free(x);
        }
        // A name read several times is listed several times, while read() has already removed its
        // earlier files. The uninstall therefore has to accept a name that is no longer installed.
        for (const std::string &m : memory)
            zo_filememory_uninstall(m.c_str());
        ImporterTest::TearDown();
    }

    // Reads an OBJ text through a memory file of that name.
    zo_timporter3d *read(const std::string &text, const char *name = "mesh.obj")
    {
        // Removes earlier files of this name, so that a test reading "case.obj" once per table row
        // gets the text of the current row.
        while (zo_filememory_findfirst(name) >= 0)
            zo_filememory_uninstall(name);
        zo_filememory_directinstall(name, text.data(), (int32_t)text.size());
        // Noted before the import, because an import that returns null still leaves its memory
        // file to remove.
        memory.push_back(name);
        // Null when the importer rejects the whole file, as it does for an empty one. Refused
        // faces alone still give a builder.
        zo_timporter3d *x = zo_converter3d_preimportobj(name);
        if (x)
            builders.push_back(x);
        return x;
    }

    // Position of corner k of face f of object i.
    static std::vector<float> corner(zo_timporter3d *x, int32_t i, int32_t f, int32_t k)
    {
        // A face corner holds an index into its own object's points, not a line number of the
        // file, so the lookup goes through the object. The values are returned as a copy.
        zo_timporter3dobject *o = object(x, i);
        zo_timporter3dvertex *v = vertex(o, face(o, f)->corner[k].vertex);
        return {v->x, v->y, v->z};
    }
    // Object names in builder order, which the tests expect to be the order of the groups in the
    // file.
    static std::vector<std::string> names_of(zo_timporter3d *x)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < count(x->object); i++)
            out.emplace_back(object(x, i)->name);
        return out;
    }
    // Conversion that leaves points where they are: no welding, centring or scaling.
    static void keeppoints(zo_timporter3d *x)
    {
        zo_importer3d_scenesetoptimizationlevel(x, 0);
        zo_importer3d_scenesetxyzcenter(x, 0);
        zo_importer3d_scenesetycenter(x, 0);
        zo_importer3d_scenesetpivotcenter(x, 0);
        zo_importer3d_scenesetscale(x, 256);
    }
    // The first map channel of corner k of face f of object i, as (u, v).
    static std::vector<float> coord(zo_timporter3d *x, int32_t i, int32_t f, int32_t k)
    {
        zo_timporter3dcorner &c = face(object(x, i), f)->corner[k];
        return {c.u[0], c.v[0]};
    }
};

const char *const k_three = "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
                            "vt 0 0\nvt 1 0\nvt 0 1\n";

TEST_F(ObjTest, PointReferenceFormsAndFans)
{
    // One face line per row, appended to k_three. A negative reference counts back from the latest
    // entry: with three points, -1 is the third and -3 the first. A face of n corners gives n - 2
    // triangles, so five corners give 3 and two corners give none.
    const struct {
        const char *face;
        int32_t triangles;
        int32_t point[3]; // expected v line (0-based) of the first triangle's corners
        int32_t coord[3]; // expected vt line
    } cases[] = {
        {"f 1 2 3", 1, {0, 1, 2}, {0, 0, 0}},
        {"f 1/1 2/2 3/3", 1, {0, 1, 2}, {0, 1, 2}},
        {"f 1/1/1 2/2/2 3/3/3", 1, {0, 1, 2}, {0, 1, 2}},
        {"f -3/-3 -2/-2 -1/-1", 1, {0, 1, 2}, {0, 1, 2}},
        {"f 1//1 2//2 3//3", 1, {0, 1, 2}, {0, 0, 0}},
        {"f 1/ 2/ 3/", 1, {0, 1, 2}, {0, 0, 0}},
        {"F\t1/3 2/2 3/1", 1, {0, 1, 2}, {2, 1, 0}},
        {"f 1/1 2/2 3/3 1/1", 2, {0, 1, 2}, {0, 1, 2}},
        {"f 1 2 3 1 2", 3, {0, 1, 2}, {0, 0, 0}},
        {"f 1 2", 0, {0, 0, 0}, {0, 0, 0}},
    };
    // Map coordinates as the builder holds them, u * 256 and (1 - v) * 256: "vt 0 0" becomes (0,
    // 256) and "vt 0 1" becomes (0, 0).
    const float vt[3][2] = {{0, 256}, {256, 256}, {0, 0}};
    const float pos[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}; // after the axis swap
    for (const auto &c : cases) {
        zo_timporter3d *x = read(std::string(k_three) + c.face + "\n");
        ASSERT_NE(x, nullptr) << c.face;
        // A face too short for a triangle creates no object, yet the file still counts as read.
        // The row's point and coord entries are not used then.
        if (c.triangles == 0) {
            EXPECT_EQ(count(x->object), 0) << c.face;
            continue;
        }
        ASSERT_EQ(count(x->object), 1) << c.face;
        // The name given to the object that takes faces standing before any g line.
        EXPECT_STREQ(object(x, 0)->name, "generic");
        ASSERT_EQ(count(object(x, 0)->face), c.triangles) << c.face;
        const int32_t *p = c.point;
        for (int32_t k = 0; k < 3; k++) {
            const std::vector<float> at = corner(x, 0, 0, k);
            // The float comparison treats -0 and 0 as equal, so a zero whose sign was turned by
            // the axis swap still matches.
            EXPECT_EQ(at, std::vector<float>(pos[p[k]], pos[p[k]] + 3)) << c.face << " " << k;
            // A corner without a map reference takes the file's first coordinate, here (0, 256).
            // It gets (0, 0) when the file has no vt line at all, which MalformedAndMissingFiles
            // checks.
            EXPECT_EQ(coord(x, 0, 0, k), std::vector<float>(vt[c.coord[k]], vt[c.coord[k]] + 2))
                << c.face << " " << k;
        }
        // the fan's later triangles share the face's first point
        for (int32_t f = 1; f < c.triangles; f++)
            EXPECT_EQ(corner(x, 0, f, 0), corner(x, 0, 0, 0)) << c.face;
    }
}

TEST_F(ObjTest, AxisSwapMapCoordinatesAndRender)
{
    zo_timporter3d *x = read("v 1 2 3\nv 4 5 6\nv 7 8 9\nvt 0.5 0.25\nf 1/1 2/1 3/1\n");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(count(x->object), 1);
    // A file point (x, y, z) is held as (x, -z, y), so (1, 2, 3) becomes (1, -3, 2).
    EXPECT_EQ(corner(x, 0, 0, 0), (std::vector<float>{1, -3, 2}));
    EXPECT_EQ(corner(x, 0, 0, 2), (std::vector<float>{7, -9, 8}));
    // 0.5 * 256 = 128 for u and (1 - 0.25) * 256 = 192 for v.
    EXPECT_EQ(coord(x, 0, 0, 1), (std::vector<float>{128, 192}));
    zo_timporter3dface *f = face(object(x, 0), 0);
    // Ends the test here on a face without channels, before entry 0 of the channel arrays is read.
    ASSERT_EQ(f->nbchannel, 1);
    ASSERT_NE(f->render[0], nullptr);
    EXPECT_STREQ(f->render[0], "gm");
    EXPECT_EQ(f->alpha[0], 255);
    // The builder is named after the file without its extension.
    EXPECT_STREQ(x->name, "mesh");
}

TEST_F(ObjTest, GroupsAndMaterials)
{
    // Mixes lines that start a group or material with ones that must not disturb them: vn, o, s
    // and mtllib lines and comments. The keyword USEMTL is accepted in capitals.
    zo_timporter3d *x = read(std::string(k_three) + "# a comment line\n"
                                                    "f 1 2 3\n"
                                                    "g empty\n"
                                                    "g Leaf extra words\n"
                                                    "usemtl Bark\n"
                                                    "f 1 2 3 # trailing comment\n"
                                                    "USEMTL Bark\n"
                                                    "f 3 2 1\n"
                                                    "vn 0 0 1\n"
                                                    "o ignored\n"
                                                    "s 1\n"
                                                    "mtllib lib.mtl\n"
                                                    "g\n"
                                                    "f 1 2 3\n");
    ASSERT_NE(x, nullptr);
    // The group "empty" gets no face and so no object, "Leaf extra words" keeps its first word,
    // and a bare g gives an empty name. The o line starts no object.
    EXPECT_EQ(names_of(x), (std::vector<std::string>{"generic", "Leaf", ""}));
    ASSERT_EQ(count(x->material), 3);
    // Made for the first face, which comes before any usemtl line.
    EXPECT_STREQ(material(x, 0)->name, "genericmaterial");
    EXPECT_STREQ(material(x, 1)->name, "Bark");
    EXPECT_STREQ(material(x, 2)->name, "Bark"); // a name used twice is kept twice
    // Both faces stay in one object, since a usemtl line between them changes the material without
    // starting a new object.
    EXPECT_EQ(count(object(x, 1)->face), 2);
    EXPECT_EQ(face(object(x, 0), 0)->material, 0);
    // the builder matches names ignoring case and takes the first match
    EXPECT_EQ(face(object(x, 1), 0)->material, 1);
    EXPECT_EQ(face(object(x, 1), 1)->material, 1);
    // A g line does not reset the material, so the face after the bare g still has Bark.
    EXPECT_EQ(face(object(x, 2), 0)->material, 1);
}

TEST_F(ObjTest, MalformedAndMissingFiles)
{
    // A missing file, an empty file and a null name give null rather than an empty builder.
    EXPECT_EQ(zo_converter3d_preimportobj("no_such.obj"), nullptr);
    EXPECT_EQ(zo_converter3d_importobj("no_such.obj"), nullptr);
    EXPECT_EQ(read("", "empty.obj"), nullptr);
    EXPECT_EQ(zo_converter3d_preimportobj(nullptr), nullptr);

    // a face before any position is refused with a message naming the line
    console().clear();
    zo_timporter3d *x = read("f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/5 2/5 3/5\n", "early.obj");
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(printedstart("OBJ import: early.obj line 1: face refused, its reference \"1\" "
                             "names no position (0 defined so far)"));
    ASSERT_EQ(count(x->object), 1);
    ASSERT_EQ(count(object(x, 0)->face), 1);
    // no map coordinates in the file: (0, 0)
    EXPECT_EQ(coord(x, 0, 0, 0), (std::vector<float>{0, 0}));

    // numbers that do not parse read as 0; long lines and odd bytes do not break it
    x = read("v a b c\nv 1x 2 3\nv\nf 1 2 3\n" + std::string(2000, 'f') + "\n\x01\xff\n",
             "odd.obj");
    ASSERT_NE(x, nullptr);
    // The line of 2000 letters f is not the keyword f, so it adds neither a face nor an object.
    ASSERT_EQ(count(x->object), 1);
    EXPECT_EQ(corner(x, 0, 0, 0), (std::vector<float>{0, 0, 0}));
}

// Valid OBJ texts that a reader cutting lines, splitting only on LF or taking the
// byte-order mark as text gets wrong, and faces with references outside their lists.
TEST_F(ObjTest, LineEndsLongLinesMarkAndBadReferences)
{
    // a 40-gon on one line of more than 511 characters, on points 1..40 around a circle
    std::string ngon, polygon = "f";
    // Writes point i as (i, 0, i % 3). The padded references bring the face line to 592
    // characters, and their leading zeros must read as decimal: 0000000010 is point 10, not octal
    // 8.
    for (int32_t i = 0; i < 40; i++) {
        ngon += "v " + std::to_string(i) + " 0 " + std::to_string(i % 3) + "\n";
        polygon += " 00000000" + std::to_string(i + 1) + "/1/1";
    }
    // The map coordinate has to precede the face, whose references all name vt 1.
    ngon += "vt 0 0\n" + polygon + "\n";
    // a comment whose tail past 511 characters reads like a face
    const std::string comment = std::string(k_three) + "#" + std::string(510, ' ') + "f 1 2 3\n";
    // The last triangle is checked because it shows that the whole face was read: 40 corners give
    // 38 triangles, ending in points 0, 38 and 39. The CR row also ends without a line end.
    // 4294967299 is 2^32 + 3, which would wrap to the valid point 3 if cut to 32 bits, and -4 lies
    // one before the first of three points.
    const struct {
        const char *name;
        std::string text;
        int32_t triangles;
        int32_t last[3];     // v lines (0-based) of the last triangle's corners
        const char *message; // start of a console line, or null for none
    } cases[] = {
        {"forty-gon on a long line", ngon, 38, {0, 38, 39}, nullptr},
        {"long comment", comment, 0, {0, 0, 0}, nullptr},
        {"CR line ends", "v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\rf 3 2 1", 2, {2, 1, 0}, nullptr},
        {"CR LF and LF mixed",
         "v 0 0 0\r\nv 1 0 0\n\r\nv 0 1 0\r\n\nf 1 2 3\r\n",
         1,
         {0, 1, 2},
         nullptr},
        {"byte-order mark",
         "\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
         1,
         {0, 1, 2},
         nullptr},
        {"reference 0",
         std::string(k_three) + "f 0 1 2\nf 1 2 3\n",
         1,
         {0, 1, 2},
         "OBJ import: case.obj line 7: face refused, its reference \"0\" names no position (3 "
         "defined so far)"},
        {"past the last position",
         std::string(k_three) + "f 1 2 4\n",
         0,
         {0, 0, 0},
         "OBJ import: case.obj line 7: face refused, its reference \"4\""},
        {"before the first position",
         std::string(k_three) + "f 1 2 -4\n",
         0,
         {0, 0, 0},
         "OBJ import: case.obj line 7: face refused, its reference \"-4\""},
        {"past the last map coordinate",
         std::string(k_three) + "f 1/1 2/4 3/1\n",
         0,
         {0, 0, 0},
         "OBJ import: case.obj line 7: face refused, its reference \"2/4\" names no map "
         "coordinate (3 defined so far)"},
        {"not a number",
         std::string(k_three) + "f 1 2 3x\n",
         0,
         {0, 0, 0},
         "OBJ import: case.obj line 7: face refused, its reference \"3x\""},
        {"beyond 32 bits",
         std::string(k_three) + "f 1 2 4294967299\n",
         0,
         {0, 0, 0},
         "OBJ import: case.obj line 7: face refused"},
    };
    for (const auto &c : cases) {
        // Without this a message from the previous row could satisfy or fail the checks of this
        // one.
        console().clear();
        zo_timporter3d *x = read(c.text, "case.obj");
        ASSERT_NE(x, nullptr) << c.name;
        // When all faces were refused there is no object 0 to ask, and the count is taken as 0.
        const int32_t n = count(x->object) ? count(object(x, 0)->face) : 0;
        ASSERT_EQ(n, c.triangles) << c.name;
        if (n > 0) {
            zo_timporter3dobject *o = object(x, 0);
            for (int32_t k = 0; k < 3; k++) {
                zo_timporter3dvertex *v = vertex(o, face(o, n - 1)->corner[k].vertex);
                const int32_t line = c.last[k];
                // the 40-gon's points lie at (i, 0, i % 3), the others as k_three's
                const float want[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
                // 38 triangles mark the 40-gon row. Its point 38 is written as (38, 0, 2) and held
                // as (38, -2, 0). Such line numbers lie outside want, which is indexed for the
                // other rows alone.
                const std::vector<float> expected =
                    c.triangles == 38 ? std::vector<float>{(float)line, -(float)(line % 3), 0.0f}
                                      : std::vector<float>(want[line], want[line] + 3);
                EXPECT_EQ((std::vector<float>{v->x, v->y, v->z}), expected) << c.name << " " << k;
            }
        }
        if (c.message)
            EXPECT_TRUE(printedstart(c.message)) << c.name;
        else
            EXPECT_FALSE(printedstart("OBJ import:")) << c.name;
    }

    // a file of refusals tells the first ten and counts them all
    std::string many = k_three;
    // Point 9 does not exist among the three, so these 25 faces are refused; the valid one added
    // below is the single triangle in the summary.
    for (int32_t i = 0; i < 25; i++)
        many += "f 1 2 9\n";
    console().clear();
    ASSERT_NE(read(many + "f 1 2 3\n", "many.obj"), nullptr);
    int32_t told = 0;
    // The summary line reads "25 faces refused" and so does not contain the text searched for; the
    // count covers the messages about single faces.
    for (const std::string &l : console())
        told += l.find(": face refused") != std::string::npos;
    EXPECT_EQ(told, 10);
    EXPECT_TRUE(printedstart("OBJ import: many.obj: 25 faces refused, 1 triangles read"));
}

TEST_F(ObjTest, ExportThenImportKeepsPointsTrianglesAndCoordinates)
{
    // a triangle, a quad and a pentagon in two groups
    const std::string source = "v 1 2 3\nv 4 2 3\nv 4 5 3\nv 1 5 3\nv 0 3 3\n"
                               "v 1 2 7\nv 4 2 7\nv 4 5 8\n"
                               "vt 0.5 0.25\nvt 0.75 0.5\nvt 0.125 1\n"
                               "g first\nf 1/1 2/2 3/3\nf 1/1 2/2 3/3 4/1\n"
                               "g second\nf 6/3 7/2 8/1\nf 1/1 2/2 3/3 4/3 5/2\n";
    // The first group makes 1 + 2 triangles and the second 1 + 3, so the fans of the quad and the
    // pentagon are compared too.
    zo_timporter3d *x = read(source); // kept as read: the conversion changes its builder
    zo_timporter3d *c = read(source, "convert.obj");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(c, nullptr);
    keeppoints(c);
    zo_tscn3d *s = zo_importer3d_convert(c);
    // Listed before the assertions, since a failing ASSERT leaves the test at once.
    scenes.push_back(s);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->nbobj3d, 2);

    const std::string out = "exported.obj";
    ASSERT_EQ(zo_converter3d_exportobj(s, out.c_str()), 0);
    // The exporter takes a plain name and writes below the user folder, so the test needs the
    // platform's full path to open the file itself.
    std::ifstream in(platform().userFile(out));
    ASSERT_TRUE(in.good());
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    EXPECT_EQ(text.find('\r'), std::string::npos);
    std::vector<std::string> lines;
    std::istringstream ls(text);
    for (std::string l; std::getline(ls, l);)
        lines.push_back(l);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "#File generated by Orvandel Zo");
    // Just the comment sign is checked here, leaving the rest of this header line open.
    EXPECT_EQ(lines[1][0], '#');
    EXPECT_EQ(lines[2], std::string("#") + zo_orvandel_getname());
    EXPECT_EQ(lines[3], "");

    zo_timporter3d *y = zo_converter3d_preimportobj(out.c_str());
    ASSERT_NE(y, nullptr);
    // This file is on disk and was not opened through read(), so its builder has to be listed by
    // hand.
    builders.push_back(y);
    ASSERT_EQ(names_of(y), (std::vector<std::string>{"first", "second"}));
    for (int32_t i = 0; i < 2; i++) {
        const int32_t n = count(object(x, i)->face);
        ASSERT_EQ(count(object(y, i)->face), n) << i;
        for (int32_t f = 0; f < n; f++)
            for (int32_t k = 0; k < 3; k++) {
                // Triangles and corners are compared index by index, so the export must keep their
                // order as well as their values.
                const std::vector<float> a = corner(x, i, f, k), b2 = corner(y, i, f, k);
                const std::vector<float> ca = coord(x, i, f, k), cb = coord(y, i, f, k);
                for (int32_t j = 0; j < 3; j++)
                    EXPECT_NEAR(a[j], b2[j], 1e-3f) << i << " " << f << " " << k;
                // The tolerance is in 1/256 units, so 0.01 is about 0.00004 of the map's width. It
                // allows for the rounding of numbers written as text.
                for (int32_t j = 0; j < 2; j++)
                    EXPECT_NEAR(ca[j], cb[j], 1e-2f) << i << " " << f << " " << k;
            }
    }
}

// Looks at the written numbers themselves, because a round trip would also succeed if reading and
// writing both left out the axis turn.
TEST_F(ObjTest, ExportWritesAxisTurnAndKeepsOldFileOnNullScene)
{
    zo_timporter3d *x = read("v 1 2 3\nv 2 2 3\nv 1 2 4\nf 1 2 3\n");
    ASSERT_NE(x, nullptr);
    keeppoints(x);
    zo_tscn3d *s = zo_importer3d_convert(x);
    scenes.push_back(s);
    ASSERT_NE(s, nullptr);
    const std::string out = "axis.obj";
    ASSERT_EQ(zo_converter3d_exportobj(s, out.c_str()), 0);
    std::ifstream in(platform().userFile(out));
    std::string l, first;
    std::vector<std::string> vs, fs;
    while (std::getline(in, l)) {
        if (l.rfind("v ", 0) == 0)
            vs.push_back(l);
        if (l.rfind("f ", 0) == 0)
            fs.push_back(l);
    }
    ASSERT_EQ(vs.size(), 3u);
    float a, b2, c;
    // Parsed rather than compared as text, so the number of decimals may change. The point goes
    // from (1, 2, 3) to (1, -3, 2) in the builder and must be (1, 2, 3) again in the file.
    ASSERT_EQ(sscanf(vs[0].c_str(), "v %f %f %f", &a, &b2, &c), 3);
    EXPECT_NEAR(a, 1, 1e-4f);
    EXPECT_NEAR(b2, 2, 1e-4f);
    EXPECT_NEAR(c, 3, 1e-4f);
    // The source has no vt lines, yet the faces are written with map references, both numbers
    // counting from 1.
    EXPECT_EQ(fs, (std::vector<std::string>{"f 1/1 2/2 3/3"}));

    // The scene has to be checked before the output is opened, as opening it for writing would
    // empty the file from the export above.
    EXPECT_EQ(zo_converter3d_exportobj(nullptr, out.c_str()), -1);
    EXPECT_GT(zo_file_getsize(out.c_str()), 0); // untouched
}

TEST_F(ObjTest, ExportNamesAMaterialOnlyWhenItChangesAlsoAcrossObjects)
{
    zo_timporter3d *x = read(std::string(k_three) + "g a\nf 1 2 3\nf 3 2 1\ng b\nf 1 3 2\n");
    ASSERT_NE(x, nullptr);
    keeppoints(x);
    zo_tscn3d *s = zo_importer3d_convert(x);
    scenes.push_back(s);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->nbobj3d, 2);
    ASSERT_EQ(zo_converter3d_exportobj(s, "materials.obj"), 0);
    std::ifstream in(platform().userFile("materials.obj"));
    std::vector<std::string> order; // g, usemtl and f lines by their keyword
    for (std::string l; std::getline(in, l);) {
        // A line without a space is taken whole, because substr accepts the npos that find
        // returns.
        const std::string key = l.substr(0, l.find(' '));
        if (key == "g" || key == "usemtl" || key == "f")
            order.push_back(key);
    }
    // The three faces share the default material, named once before the first. The second group
    // needs no usemtl because a reader keeps the material across a g line, as GroupsAndMaterials
    // shows.
    EXPECT_EQ(order, (std::vector<std::string>{"g", "usemtl", "f", "f", "g", "f"}));
}

TEST_F(ObjTest, ScriptNamesForwardAndReportANullScene)
{
    // Has to be raised or lowered when the install function gains or loses a script name.
    EXPECT_EQ(zotest::namesRegisteredBy(&zo_converter3d_ginstall), 6);
    zo_vubtools_registerplugincallback();
    zo_converter3d_ginstall(nullptr);
    const std::string source = std::string(k_three) + "f 1/1 2/2 3/3\n";
    // Installed without read(), as the import is to be made by the script call; the name is listed
    // for TearDown all the same.
    zo_filememory_directinstall("script.obj", source.data(), (int32_t)source.size());
    memory.push_back("script.obj");

    const int32_t before = zotest::errorCount();
    // A null scene gives 0 through the script name, not the -1 of the direct call. A successful
    // export gives 0 too, so the error count and the absent file are what tell the two apart.
    EXPECT_EQ(zotest::callInt("zo_converter3d_exportobj", {nullptr, "never.obj"}), 0);
    EXPECT_EQ(zotest::errorCount(), before + 1);
    EXPECT_LE(zo_file_getsize("never.obj"), 0);

    // The script call returns an untyped pointer to a finished scene, so there is no builder to
    // list here, just the scene.
    zo_tscn3d *s = (zo_tscn3d *)zotest::callVoid("zo_converter3d_importobj", {"script.obj"});
    ASSERT_NE(s, nullptr);
    scenes.push_back(s);
    EXPECT_EQ(s->nbobj3d, 1);
    EXPECT_EQ(zotest::callVoid("zo_converter3d_importobj", {"missing.obj"}), nullptr);
    EXPECT_EQ(zotest::callInt("zo_converter3d_exportobj", {s, "fromscript.obj"}), 0);
    EXPECT_GT(zo_file_getsize("fromscript.obj"), 0);
    zo_plugin_callbackfree();
}

} // namespace
