// The level text file: a base of every kind written and read back over itself and into an
// empty base, the written layout of each block, the reader's rules over small files (key
// lines, node positions and links, quoted numbers, blocks left open, shadow names), the
// replacing write, and the import stopping when memory for a new object cannot be had.
#include "tools/editors/tests/baseed_dialogs.h"

#include <sstream>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"
#include "tests/support/zo_testenginefile.h"

namespace
{

using namespace baseedtest;

// The file name follows from the name of the base: the tests name their base "level01" and import
// and export work on "level01.cfg". A base given another name would no longer meet this file.
const char k_file[] = "level01.cfg";

// Puts a new field into the slot. Key k gets the value 7k, the id 40+k and the colour (10+k, 20,
// 30+k, 255), so no two keys look alike: with "herofield", key 2 is "herofield_key2" = "14", id
// 42, colour 12,20,32,255. The old pointer in the slot is overwritten without being freed, so pass
// a slot that holds no field yet.
void addfield(zo_tfield **slot, const char *name, int32_t keys)
{
    zo_tfield *f = zo_field_new();
    zo_field_setname(f, name);
    for (int32_t k = 0; k < keys; k++) {
        const std::string key = std::string(name) + "_key" + std::to_string(k);
        // Key 0 alone has a control text. Its comma and brackets stand inside quotes in the file,
        // so the reader must not split the line there.
        const int32_t i = zo_field_insertkey(f, key.c_str(), std::to_string(k * 7).c_str(),
                                             k == 0 ? "int(0,100)" : "");
        zo_field_setindexedkeyid(f, i, 40 + k);
        zo_field_setindexedkeycolor(f, i, 10 + k, 20, 30 + k, 255);
    }
    *slot = f;
}

// A base holding objects of every kind, settings away from their defaults.
void fillbase(zo_tbase *b)
{
    zo_base_insertmodel(b, "Tree");
    // The comma, the space and the quotes in this name check that a name comes back whole although
    // the same signs delimit the arguments of a line.
    zo_base_insertmodel(b, "rock, \"big\"");
    zo_tmodel *m = zo_base_getindexedmodel(b, 0);
    zo_model_setdynamiclighttype(m, 3);
    zo_model_setflagmirrorcolcylinder(m);
    zo_model_setmass(m, 200);
    // The setter takes the size first and then the radius, while the file's line holds the radius
    // first.
    zo_model_setcolcylinder(m, 96.5f, 24.25f);
    addfield(&m->field, "treefield", 2);
    // The second model gets the other flag, so the two models show a swap of the mirror and the
    // dynamic flag.
    zo_model_setflagdynamiccollision(zo_base_getindexedmodel(b, 1));

    // The hero uses model 1 and the tree model 0, so an import that gave every actor the first
    // model would show in the description.
    zo_base_insertactor(b, "hero", 1, 10.5f, -20.0f, 300.125f, 100, 200, 8000);
    zo_base_insertactor(b, "tree_1", 0, 0.0f, 1.0f, 2.0f, 0, 0, 0);
    zo_actor_setclassname(zo_base_getindexedactor(b, 0), "Hero");
    addfield(&zo_base_getindexedactor(b, 0)->field, "herofield", 3);

    zo_base_insertlight(b, "sun");
    zo_base_insertlight(b, "lamp");
    zo_tlight *l = zo_base_getindexedlight(b, 0);
    zo_light_disable(l);
    zo_light_setworld(l);
    zo_light_setshadow(l);
    zo_light_setfirstpos(l, 1.5f, 2.5f, -3.5f);
    zo_light_setradius(l, 512.75f);
    zo_light_setcolor(l, 250, 128, 3);
    // The second light has the actor flag where the first has world and shadow, so the description
    // tells the flags apart.
    zo_light_setactor(zo_base_getindexedlight(b, 1));
    addfield(&zo_base_getindexedlight(b, 1)->field, "lampfield", 1);

    zo_base_insertshadow(b, "sector1", "floor");
    // An empty object name is a legal half of a shadow's pair and has to come back as an empty
    // text.
    zo_base_insertshadow(b, "sector2", "");
    zo_base_setshadowmaterialname(b, 0, "shadowmat");
    zo_base_setshadowrender(b, 0, 5);
    zo_base_setshadowpos(b, 0, 4.0f, -5.0f, 6.25f);
    zo_base_setshadowang(b, 0, 1, 2, 4000);
    zo_base_setshadowcolor(b, 0, 128, 10, 20, 30);

    // The pictures are 8 by 8 here, but the file carries the material's settings and not the
    // picture's size. An import that has to create the bitmap therefore makes one of another size,
    // and describe() leaves the size out.
    zo_base_insertbitmap(b, zo_bitmap_create("water", 8, 8, 16));
    zo_base_insertbitmap(b, zo_bitmap_create("sky", 8, 8, 16));
    zo_tmaterial3d *mat = zo_base_getindexedbitmapmaterial3d(b, 0);
    zo_material3d_setanimationtypewave(mat);
    zo_material3d_setanimationspeed(mat, 1200);
    zo_material3d_setanimationsize(mat, 3, 5);
    zo_material3d_setmipmap(mat, 0);
    zo_material3d_setcompression(mat, 0);
    zo_material3d_setdynamic(zo_base_getindexedbitmapmaterial3d(b, 1), 1);
    zo_material3d_setfiltering(zo_base_getindexedbitmapmaterial3d(b, 1), 0);

    zo_tpath *p = zo_path_new();
    zo_path_setname(p, "patrol");
    zo_path_setanimationspeed(p, 4096);
    for (int32_t k = 0; k < 3; k++) {
        zo_path_insertkey(p, k);
        // Key k stands at x = 100k with the angles k, 2k and 8191, so key 2 reads 200, 0.5, -7, 2,
        // 4, 8191 and keys in a wrong order are noticed.
        zo_path_setkey(p, k, 100.0f * (float)k, 0.5f, -7.0f, k, 2 * k, 8191);
    }
    zo_base_insertpath(b, p);

    zo_tpathfind *g = zo_pathfind_new();
    zo_pathfind_setname(g, "ground");
    for (int32_t n = 0; n < 3; n++) {
        zo_pathfind_insertnode(g);
        zo_pathfind_setnodename(g, n, ("wp" + std::to_string(n)).c_str());
        // The ids 5, 6 and 7 differ from the indices 0, 1 and 2, so a mix-up of id and index
        // cannot pass.
        zo_pathfind_setnodeid(g, n, 5 + n);
        zo_pathfind_setnodepos(g, n, 50.0f * (float)n, 0.0f, 12.5f);
        zo_pathfind_setnoderadius(g, n, 16.0f + (float)n);
    }
    // The links form a ring, 0 to 1 to 2 and back to 0, with a different radius on each, so a link
    // lost, turned round or given to another node changes the description.
    zo_pathfind_linknode(g, 0, 1, 8.5f);
    zo_pathfind_linknode(g, 1, 2, 9.0f);
    zo_pathfind_linknode(g, 2, 0, 10.0f);
    zo_base_insertpathfind(b, g);

    zo_teventbox *e = zo_eventbox_new();
    zo_eventbox_setname(e, "door");
    zo_eventbox_disable(e);
    zo_eventbox_setfirstpos(e, -1.0f, 2.0f, 3.0f);
    zo_eventbox_settype(e, ZO_EVENTBOX_BOX);
    // The radius is the length of the three sizes: 9 + 16 + 144 = 169, whose root is 13.
    zo_eventbox_setsize(e, 3.0f, 4.0f, 12.0f); // radius 13
    zo_eventbox_setang(e, 10, 20, 30);
    zo_eventbox_setcollisionid(e, 6);
    addfield(&e->field, "doorfield", 2);
    zo_base_inserteventbox(b, e);
}

// Gives the field's name and its keys in index order with value, control text, id and colour, so
// two fields compare equal when all of these and the order match.
std::string describefield(zo_tfield *f)
{
    std::ostringstream o;
    // A missing field gets a word of its own, so it differs from a field that exists but has no
    // keys.
    if (!f)
        return "nofield";
    o << "field " << zo_field_getname(f) << ":";
    for (int32_t k = 0; k < zo_field_getnbkey(f); k++) {
        int32_t c[4];
        zo_field_getindexedkeycolor(f, k, &c[0], &c[1], &c[2], &c[3]);
        o << " " << zo_field_getindexedkeyname(f, k) << "=" << zo_field_getindexedkeyvalue(f, k)
          << "/" << zo_field_getindexedkeycontrol(f, k) << "/" << zo_field_getindexedkeyid(f, k)
          << "/" << c[0] << "," << c[1] << "," << c[2] << "," << c[3];
    }
    return o.str();
}

// A float as the file gives it back: through the engine's float text form and back.
float textform(float v)
{
    char t[64];
    // The text form keeps a limited number of decimals, so a float need not survive it bit for
    // bit. Sending the expected value through the same two calls gives it the same rounding as the
    // file does.
    zo_str_floattodec(t, v);
    return zo_str_dectofloat(t);
}

// Every setting the level file carries, one line an object, read through the getters;
// with astext, every float as the file gives it back.
std::vector<std::string> describe(zo_tbase *b, bool astext = false)
{
    // Use astext for the description taken before an export. The one taken after the import reads
    // the floats plainly, because they have already been through the text once.
    auto F = [astext](float v) { return astext ? textform(v) : v; };
    std::vector<std::string> out;
    std::ostringstream o;
    // Ends the line of one object. The stream has to be emptied here, or the next line would
    // repeat all the earlier ones.
    auto flush = [&] {
        out.push_back(o.str());
        o.str("");
    };
    // The kinds follow each other in a fixed order and the objects in index order, so comparing
    // two results also checks the number of objects and their order.
    for (int32_t i = 0; i < zo_base_getnbmodel(b); i++) {
        zo_tmodel *m = zo_base_getindexedmodel(b, i);
        float size, radius;
        zo_model_getcolcylinder(m, &size, &radius);
        o << "model " << zo_model_getname(m) << " " << zo_model_getdynamiclighttype(m) << " "
          << zo_model_getflagmirrorcolcylinder(m) << zo_model_getflagdynamiccollision(m) << " "
          << zo_model_getmass(m) << " " << F(size) << "/" << F(radius) << " "
          << describefield(zo_model_getfield(m));
        flush();
    }
    for (int32_t i = 0; i < zo_base_getnbactor(b); i++) {
        zo_tactor *a = zo_base_getindexedactor(b, i);
        float x, y, z;
        int32_t ax, ay, az;
        zo_actor_getfirstpos(a, &x, &y, &z);
        zo_actor_getfirstang(a, &ax, &ay, &az);
        // The model is given by its index and not by its pointer, so the lines of two different
        // bases can be compared.
        o << "actor " << zo_actor_getname(a) << " model " << zo_actor_getmodelindex(a) << " class "
          << zo_actor_getclassname(a) << " " << F(x) << "," << F(y) << "," << F(z) << " " << ax
          << "," << ay << "," << az << " " << describefield(zo_actor_getfield(a));
        flush();
    }
    for (int32_t i = 0; i < zo_base_getnblight(b); i++) {
        zo_tlight *l = zo_base_getindexedlight(b, i);
        float x, y, z;
        int32_t r, g, bl;
        zo_light_getfirstpos(l, &x, &y, &z);
        zo_light_getcolor(l, &r, &g, &bl);
        o << "light " << zo_light_getname(l) << " " << zo_light_isenabled(l) << zo_light_isworld(l)
          << zo_light_isactor(l) << zo_light_isshadow(l) << " " << F(x) << "," << F(y) << ","
          << F(z) << " r" << F(zo_light_getradius(l)) << " " << r << "," << g << "," << bl << " "
          << describefield(zo_light_getfield(l));
        flush();
    }
    for (int32_t i = 0; i < zo_base_getnbshadow(b); i++) {
        char sector[512], object[512];
        float x, y, z;
        int32_t ax, ay, az, c[4];
        zo_base_getshadowname(b, i, sector, object);
        zo_base_getshadowpos(b, i, &x, &y, &z);
        zo_base_getshadowang(b, i, &ax, &ay, &az);
        zo_base_getshadowcolor(b, i, &c[0], &c[1], &c[2], &c[3]);
        o << "shadow " << sector << "|" << object << " " << zo_base_getshadowmaterialname(b, i)
          << " " << zo_base_getshadowrender(b, i) << " " << F(x) << "," << F(y) << "," << F(z)
          << " " << ax << "," << ay << "," << az << " " << c[0] << "," << c[1] << "," << c[2] << ","
          << c[3];
        flush();
    }
    for (int32_t i = 0; i < zo_base_getnbbitmap(b); i++) {
        // A bitmap's settings are held by its 3D material; the bitmap itself gives just the name.
        zo_tmaterial3d *m = zo_base_getindexedbitmapmaterial3d(b, i);
        int32_t sx, sy;
        zo_material3d_getanimationsize(m, &sx, &sy);
        o << "bitmap " << zo_bitmap_getname(zo_material3d_getbitmap(m)) << " "
          << zo_material3d_isanimationtypeblock(m) << zo_material3d_isanimationtypescroll(m)
          << zo_material3d_isanimationtypewave(m) << zo_material3d_isanimationtypetexture(m) << " "
          << zo_material3d_getanimationspeed(m) << " " << sx << "x" << sy << " "
          << zo_material3d_getmipmap(m) << zo_material3d_getfiltering(m)
          << zo_material3d_getcompression(m) << zo_material3d_isdynamic(m);
        flush();
    }
    for (int32_t i = 0; i < zo_base_getnbpath(b); i++) {
        zo_tpath *p = zo_base_getindexedpath(b, i);
        o << "path " << zo_path_getname(p) << " " << zo_path_getanimationspeed(p);
        // The keys stay on the path's own line, so a missing or extra key changes that line and
        // not the number of lines.
        for (int32_t k = 0; k < zo_path_getnbkey(p); k++) {
            float x, y, z;
            int32_t ax, ay, az;
            zo_path_getkey(p, k, &x, &y, &z, &ax, &ay, &az);
            o << " [" << F(x) << "," << F(y) << "," << F(z) << "," << ax << "," << ay << "," << az
              << "]";
        }
        flush();
    }
    for (int32_t i = 0; i < zo_base_getnbpathfind(b); i++) {
        zo_tpathfind *g = zo_base_getindexedpathfind(b, i);
        o << "pathfind " << zo_pathfind_getname(g);
        for (int32_t n = 0; n < zo_pathfind_getnbnode(g); n++) {
            float x, y, z;
            zo_pathfind_getnodepos(g, n, &x, &y, &z);
            o << " {" << zo_pathfind_getnodename(g, n) << " " << zo_pathfind_getnodeid(g, n) << " "
              << F(x) << "," << F(y) << "," << F(z) << " r" << F(zo_pathfind_getnoderadius(g, n));
            // A link is shown by the index of its target node and in stored order. The file names
            // nodes instead, so this also checks that the reader turned the names back into the
            // right indices.
            for (int32_t l = 0; l < zo_pathfind_getnodenblink(g, n); l++)
                o << " ->" << zo_pathfind_getnodelink(g, n, l) << "/"
                  << F(zo_pathfind_getnodelinkradius(g, n, l));
            o << "}";
        }
        flush();
    }
    for (int32_t i = 0; i < zo_base_getnbeventbox(b); i++) {
        zo_teventbox *e = zo_base_getindexedeventbox(b, i);
        float x, y, z, sx, sy, sz;
        int32_t ax, ay, az;
        zo_eventbox_getfirstpos(e, &x, &y, &z);
        zo_eventbox_getsize(e, &sx, &sy, &sz);
        zo_eventbox_getang(e, &ax, &ay, &az);
        o << "eventbox " << zo_eventbox_getname(e) << " " << zo_eventbox_isenabled(e) << " " << F(x)
          << "," << F(y) << "," << F(z) << " type" << zo_eventbox_gettype(e) << " r"
          << F(zo_eventbox_getradius(e)) << " " << F(sx) << "," << F(sy) << "," << F(sz) << " "
          << ax << "," << ay << "," << az << " id" << zo_eventbox_getcollisionid(e) << " "
          << describefield(zo_eventbox_getfield(e));
        flush();
    }
    return out;
}

// The console lines caught by recordline(). It is shared at file level because an engine callback
// is a plain function without an object; clear it before a run whose lines are to be counted.
std::vector<std::string> printed;

// Put in as the console print callback. It takes no arguments, as the callback's text is fetched
// through textparameter(0). Whoever inserts it must remove it again, or later output lands in the
// list too.
int32_t recordline()
{
    printed.push_back(textparameter(0));
    return 0;
}

// Put in as the driver's write callback: it writes nothing and returns 0, which the export takes
// as a failed write.
int32_t refusewrite()
{
    return 0;
}

// Starts each test with an empty current base named "level01", no level file or backup on the disk
// and an empty list of printed lines. The base belongs to the editor's state, and the helpers
// reach it there instead of keeping a copy of the pointer.
class BaseEditorLevelFileTest : public BaseEditorCommandTest
{
protected:
    void SetUp() override
    {
        // The parent's set-up runs first, since the lines after it use the editor's state and the
        // engine's file calls.
        BaseEditorCommandTest::SetUp();
        ptr_tbaseed->base = zo_baseed_newbase(nullptr);
        zo_base_setname(base(), "level01");
        // A level file left by an earlier test would be read by the test that expects none, and an
        // old backup could hide one that was not written.
        zo_file_kill(k_file);
        zo_file_kill("level01.cfg.bak");
        printed.clear();
    }
    // Reads the pointer anew at each call, because emptybase() and loading a project can put
    // another base in its place.
    static zo_tbase *base() { return ptr_tbaseed->base; }
    // A new empty base named like the first, in its place.
    static void emptybase()
    {
        // Every pointer taken from the old base, its objects included, is invalid from here on;
        // fetch them again through base().
        zo_base_free(ptr_tbaseed->base);
        ptr_tbaseed->base = zo_baseed_newbase(nullptr);
        zo_base_setname(base(), "level01");
    }
    // The file's text read into the current base.
    static void import(const std::string &text)
    {
        // Replaces the whole file, so the import sees the given text and nothing from an earlier
        // one.
        zotest::engineWriteFile(k_file, text);
        zo_baseed_importlevel();
    }
};

// Describes a full base, exports it, alters settings in each kind of object and imports. The names
// stay untouched because the reader finds objects by name: it must update those it finds, and a
// duplicate would show as an extra line in the description.
TEST_F(BaseEditorLevelFileTest, ExportThenImportCreatesNothingAndGivesEverySettingBack)
{
    fillbase(base());
    const std::vector<std::string> before = describe(base(), true);
    zo_baseed_exportlevel();
    const std::string file = zotest::engineFileBytes(k_file);
    ASSERT_FALSE(file.empty());

    // settings changed after the export are put back by the import
    zo_tbase *b = base();
    zo_model_setmass(zo_base_getindexedmodel(b, 0), 1);
    zo_model_unsetflagmirrorcolcylinder(zo_base_getindexedmodel(b, 0));
    // Key 1 of the tree's field held "7", that is 1 * 7, and has to hold it again after the
    // import.
    zo_field_setindexedkeyvalue(zo_model_getfield(zo_base_getindexedmodel(b, 0)), 1, "changed");
    zo_actor_setfirstpos(zo_base_getindexedactor(b, 0), 0.0f, 0.0f, 0.0f);
    // Moves the hero from model 1 to model 0, so the import has to look up its model by name
    // again.
    zo_actor_setmodelindex(b, zo_base_getindexedactor(b, 0), 0);
    zo_light_enable(zo_base_getindexedlight(b, 0));
    zo_light_setcolor(zo_base_getindexedlight(b, 1), 0, 0, 0);
    zo_base_setshadowcolor(b, 0, 0, 0, 0, 0);
    zo_material3d_setanimationtypeblock(zo_base_getindexedbitmapmaterial3d(b, 0));
    zo_path_setkey(zo_base_getindexedpath(b, 0), 1, 0.0f, 0.0f, 0.0f, 0, 0, 0);
    // With all links gone, the import has to rebuild the ring from the file's nodelink lines.
    zo_pathfind_unlinkall(zo_base_getindexedpathfind(b, 0));
    zo_eventbox_enable(zo_base_getindexedeventbox(b, 0));
    zo_eventbox_setang(zo_base_getindexedeventbox(b, 0), 0, 0, 0);
    // Guards the comparison after the import: if the changes did not show in the description,
    // equality there would prove nothing.
    ASSERT_NE(describe(b), before);

    zo_baseed_importlevel();
    EXPECT_EQ(describe(base()), before);
    // The ways between the nodes are present after the import, so reading the links is followed by
    // working out the ways.
    EXPECT_EQ(zo_pathfind_getwaypresent(zo_base_getindexedpathfind(base(), 0)), 1);
    // the next export keeps the previous file as the backup copy
    zo_baseed_exportlevel();
    EXPECT_EQ(zotest::engineFileBytes("level01.cfg.bak"), file);
}

// The same file read into a base without objects, so each one has to be created. The expected
// lines are taken before emptybase(), which frees the objects they describe.
TEST_F(BaseEditorLevelFileTest, ImportIntoAnEmptyBaseCreatesEveryObjectWithItsValues)
{
    fillbase(base());
    const std::vector<std::string> before = describe(base(), true);
    zo_baseed_exportlevel();
    emptybase();
    zo_baseed_importlevel();
    EXPECT_EQ(describe(base()), before);
    // a bitmap the base did not hold is a new 256 by 256 picture of 16 bits a pixel
    zo_tbitmap *sky = zo_base_getnamedbitmap(base(), "sky");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(zo_bitmap_getsizex(sky), 256);
    EXPECT_EQ(zo_bitmap_getsizey(sky), 256);
    EXPECT_EQ(zo_bitmap_getbitpixel(sky), 16);
    // The hero's model must be the new base's own second model. That depends on the models being
    // in the base before the actors are read, since an actor is not created without one.
    EXPECT_EQ(zo_actor_getmodel(zo_base_getindexedactor(base(), 0)),
              zo_base_getindexedmodel(base(), 1));
}

// Compares the whole file byte by byte, so a change of order, spacing or number of decimals fails
// here even if the reader would still accept it. Kinds without an object, such as actors and
// paths, leave no trace in the file.
TEST_F(BaseEditorLevelFileTest, BlocksAreWrittenInTheirLayout)
{
    zo_tbase *b = base();
    zo_base_insertmodel(b, "m");
    // Size 2 and radius 1.5 appear in the file as colcylinder(1.50000,2.00000), radius first.
    zo_model_setcolcylinder(zo_base_getindexedmodel(b, 0), 2.0f, 1.5f);
    addfield(&zo_base_getindexedmodel(b, 0)->field, "f", 1);
    zo_base_insertshadow(b, "s", "o");
    zo_tpathfind *g = zo_pathfind_new();
    zo_pathfind_setname(g, "g");
    zo_pathfind_insertnode(g);
    zo_pathfind_setnodename(g, 0, "n");
    zo_pathfind_setnodeid(g, 0, 2);
    zo_pathfind_setnoderadius(g, 0, 4.0f);
    // A link from the node to itself is enough to get a nodelink line out of a graph with a single
    // node.
    zo_pathfind_linknode(g, 0, 0, 3.5f);
    zo_base_insertpathfind(b, g);
    zo_teventbox *e = zo_eventbox_new();
    zo_eventbox_setname(e, "e");
    // Enabled and otherwise left at its defaults: the size is 100 on each axis, which gives the
    // radius 173.20509, the root of 3 * 100 * 100.
    zo_eventbox_enable(e);
    zo_base_inserteventbox(b, e);

    zo_baseed_exportlevel();
    // Each block begins with an empty line, so the file starts with a line break and has none
    // after its last word. The comma that opens the nodepos arguments and the quotes round the
    // link radius and the enabled value belong to the layout.
    EXPECT_EQ(zotest::engineFileBytes(k_file),
              "\n"
              "beginmodel(\"m\")\n"
              "name(\"m\")\n"
              "dynamiclighttype(0)\n"
              "flagmirrorcolcylinder(0)\n"
              "flagdynamiccollision(0)\n"
              "mass(0)\n"
              "colcylinder(1.50000,2.00000)\n"
              "beginmodelfield(\"f\")\n"
              "field(\"f_key0\",\"0\",\"int(0,100)\",40,10,20,30,255)\n"
              "endmodelfield\n"
              "endmodel\n"
              "\n"
              "beginshadow(\"s\",\"o\")\n"
              "target(\"s\",\"o\")\n"
              "material(\"\")\n"
              "render(0)\n"
              "pos(0.00000,0.00000,0.00000)\n"
              "ang(0,0,0)\n"
              "color(0,0,0,0)\n"
              "endshadow\n"
              "\n"
              "beginpathfind(\"g\")\n"
              "name(\"g\")\n"
              "node(\"n\")\n"
              "nodeid(2)\n"
              "nodepos(,0.00000,0.00000,0.00000)\n"
              "noderadius(4.00000)\n"
              "nodelink(\"n\",\"n\",\"3.50000\")\n"
              "endpathfind\n"
              "\n"
              "begineventbox(\"e\")\n"
              "name(\"e\")\n"
              "enabled(\"1\")\n"
              "firstpos(0.00000,0.00000,0.00000)\n"
              "type(0)\n"
              "radius(173.20509)\n"
              "size(100.00000,100.00000,100.00000)\n"
              "angle(0,0,0)\n"
              "collisionid(0)\n"
              "endeventbox");
}

// Small files read into a base holding model "m", actor "a", light "l", path "p" of five
// keys, graph "g" of nodes "n0" and "n1", the shadow entry ("sec", "obj") and event box "e".
TEST_F(BaseEditorLevelFileTest, LinesAreReadByTheRulesOfEachBlock)
{
    // One small file and the check of what it leaves behind. The check is handed the base after
    // the import and looks its objects up by name or index.
    struct Case {
        const char *what;
        std::string text;
        std::function<void(zo_tbase *)> check;
        bool empty = false; // read into an empty base
    };
    auto path = [](zo_tbase *b) { return zo_base_getnamedpath(b, "p"); };
    auto graph = [](zo_tbase *b) { return zo_base_getnamedpathfind(b, "g"); };
    // Gives a key as text in the plain stream form, so 0.5 reads "0.5" and a whole number has no
    // decimals.
    auto key = [&](zo_tbase *b, int32_t k) {
        float x, y, z;
        int32_t ax, ay, az;
        zo_path_getkey(path(b), k, &x, &y, &z, &ax, &ay, &az);
        std::ostringstream o;
        o << x << "," << y << "," << z << "," << ax << "," << ay << "," << az;
        return o.str();
    };
    const std::vector<Case> cases = {
        {"key 0 empties the path, then keys 0 to 2 rebuild it",
         "beginpath(\"p\")\nkey(0,1,2,3,4,5,6)\nkey(1,7,8,9,1,2,3)\nkey(2,0.5,0,0,0,0,9)\nendpath",
         [&](zo_tbase *b) {
             // The path had five keys. Key 0 throws them all away, so three are left and not five
             // with the first three changed.
             ASSERT_EQ(zo_path_getnbkey(path(b)), 3);
             EXPECT_EQ(key(b, 0), "1,2,3,4,5,6");
             EXPECT_EQ(key(b, 1), "7,8,9,1,2,3");
             EXPECT_EQ(key(b, 2), "0.5,0,0,0,0,9");
         }},
        {"a key past the end appends zeroed keys up to it",
         "beginpath(\"p\")\nkey(7,1,1,1,1,1,1)\nendpath",
         [&](zo_tbase *b) {
             // The path holds keys 0 to 4. Key 7 adds 5, 6 and 7, which makes eight, and 5 and 6
             // stay zeroed. As the file has no key 0, the old keys are not emptied.
             ASSERT_EQ(zo_path_getnbkey(path(b)), 8);
             EXPECT_EQ(key(b, 4), "40,0,0,4,4,4"); // the base's own key stays
             EXPECT_EQ(key(b, 5), "0,0,0,0,0,0");
             EXPECT_EQ(key(b, 7), "1,1,1,1,1,1");
         }},
        {"key indices below 0 and above 65535 are ignored",
         "beginpath(\"p\")\nkey(-1,9,9,9,9,9,9)\nkey(65536,9,9,9,9,9,9)\n"
         "key(2147483647,9,9,9,9,9,9)\nendpath",
         [&](zo_tbase *b) {
             // 65535 is the highest index taken. The last line uses the largest 32-bit number,
             // where index + 1 would overflow, so the range has to be checked before a count is
             // made from the index.
             ASSERT_EQ(zo_path_getnbkey(path(b)), 5);
             for (int32_t k = 0; k < 5; k++)
                 EXPECT_EQ(key(b, k), std::to_string(10 * k) + ",0,0," + std::to_string(k) + "," +
                                          std::to_string(k) + "," + std::to_string(k));
         }},
        {"nodepos with and without the extra comma",
         "beginpathfind(\"g\")\nnode(\"n0\")\nnodepos(,1.5,-2,3)\nnode(\"N1\")\n"
         "nodepos(1.5,-2,3)\nendpathfind",
         [&](zo_tbase *b) {
             for (int32_t n = 0; n < 2; n++) {
                 float x, y, z;
                 zo_pathfind_getnodepos(graph(b), n, &x, &y, &z);
                 EXPECT_EQ(x, 1.5f) << n;
                 EXPECT_EQ(y, -2.0f) << n;
                 EXPECT_EQ(z, 3.0f) << n;
             }
             // "N1" was matched to "n1" without regard to case; otherwise a third node would be
             // here.
             EXPECT_EQ(zo_pathfind_getnbnode(graph(b)), 2);
         }},
        {"a link naming a missing node adds none; links are dropped at the block's start",
         "beginpathfind(\"g\")\nnodelink(\"n0\",\"nowhere\",\"5\")\nnodelink(\"ghost\",\"n1\","
         "\"5\")\n"
         "nodelink(\"n1\",\"N0\",\"5.5\")\nendpathfind",
         [&](zo_tbase *b) {
             // The base's own link from n0 to n1 was dropped when the block began, and the line
             // naming "nowhere" put nothing in its place.
             EXPECT_EQ(zo_pathfind_getnodenblink(graph(b), 0), 0);
             ASSERT_EQ(zo_pathfind_getnodenblink(graph(b), 1), 1);
             // "N0" is found as node 0 despite its case, and the quoted "5.5" is read as a number.
             EXPECT_EQ(zo_pathfind_getnodelink(graph(b), 1, 0), 0);
             EXPECT_EQ(zo_pathfind_getnodelinkradius(graph(b), 1, 0), 5.5f);
             EXPECT_EQ(zo_pathfind_getnbnode(graph(b)), 2);
             EXPECT_EQ(zo_pathfind_getwaypresent(graph(b)), 1);
         }},
        {"enabled quoted or not reads as a number",
         "begineventbox(\"e\")\nenabled(\"0\")\nendeventbox\nbeginlight(\"l\")\nenabled(0)\n"
         "endlight\nbeginlight(\"l2\")\nenabled(\"0\")\nendlight",
         [&](zo_tbase *b) {
             // The event box was enabled beforehand, so a 0 here comes from the file. A quoted "0"
             // must count as zero and not as a text that is present.
             EXPECT_EQ(zo_eventbox_isenabled(zo_base_getnamedeventbox(b, "e")), 0);
             EXPECT_EQ(zo_light_isenabled(zo_base_getnamedlight(b, "l")), 0);
             EXPECT_EQ(zo_light_isenabled(zo_base_getnamedlight(b, "l2")), 0);
         }},
        {"a model block left open keeps the later kinds out until the next beginmodel",
         "beginmodel(\"m\")\nmass(7)\nbeginactor(\"x\")\nbeginlight(\"lx\")\nendlight\n"
         "begineventbox(\"ex\")\nendeventbox\nbeginmodel(\"m2\")\nendmodel\nbeginlight(\"ly\")\n"
         "endlight",
         [&](zo_tbase *b) {
             // After mass(7) the block of "m" is still open, so the actor, light and event box
             // lines are passed over and their end lines do not close it. Beginning "m2" takes
             // over, its endmodel closes the block, and "ly" is then accepted.
             EXPECT_EQ(zo_model_getmass(zo_base_getnamedmodel(b, "m")), 7);
             EXPECT_EQ(zo_base_getnamedactor(b, "x"), nullptr);
             EXPECT_EQ(zo_base_getnamedlight(b, "lx"), nullptr);
             EXPECT_EQ(zo_base_getnamedeventbox(b, "ex"), nullptr);
             EXPECT_NE(zo_base_getnamedmodel(b, "m2"), nullptr);
             EXPECT_NE(zo_base_getnamedlight(b, "ly"), nullptr);
         }},
        {"an actor block left open keeps out the begin lines of the kinds after it",
         "beginactor(\"a\")\nbeginlight(\"lx\")\nbeginpath(\"px\")\nbeginactor(\"a2\")\n"
         "classname(\"C\")\nendactor\nbeginpath(\"py\")\nendpath",
         [&](zo_tbase *b) {
             EXPECT_EQ(zo_base_getnamedlight(b, "lx"), nullptr);
             EXPECT_EQ(zo_base_getnamedpath(b, "px"), nullptr);
             // The second beginactor makes "a2" the current actor though "a" was not ended, so the
             // class name goes to "a2" and "a" keeps its empty one.
             EXPECT_STREQ(zo_actor_getclassname(zo_base_getnamedactor(b, "a2")), "C");
             EXPECT_STREQ(zo_actor_getclassname(zo_base_getnamedactor(b, "a")), "");
             EXPECT_NE(zo_base_getnamedpath(b, "py"), nullptr);
         }},
        {"an older shadow line with string:: before the object finds the entry",
         "beginshadow(\"SEC\",string::\"obj\")\nrender(3)\nendshadow\n"
         "beginshadow(\"sec\",STRING::\"obj\")\nmaterial(\"mat\")\nendshadow",
         [&](zo_tbase *b) {
             // Both blocks reach the one entry: case is ignored in the sector name and in the
             // string:: prefix, and the prefix is not part of the object's name.
             ASSERT_EQ(zo_base_getnbshadow(b), 1);
             EXPECT_EQ(zo_base_getshadowrender(b, 0), 3);
             EXPECT_STREQ(zo_base_getshadowmaterialname(b, 0), "mat");
         }},
        {"target renames the entry and the entry stays current",
         "beginshadow(\"sec\",\"obj\")\ntarget(\"sec2\",string::\"obj2\")\nrender(4)\nendshadow",
         [&](zo_tbase *b) {
             // After target the entry is no longer called "sec", "obj", yet the render line that
             // follows still reaches it, so the reader holds on to the entry and not to its old
             // name.
             ASSERT_EQ(zo_base_getnbshadow(b), 1);
             EXPECT_EQ(zo_base_getshadowindex(b, "sec2", "obj2"), 0);
             EXPECT_EQ(zo_base_getshadowrender(b, 0), 4);
         }},
        {"flag values other than 0 set, consecutive commas count as one, case is ignored",
         "BEGINMODEL(\"M\")\nFlagMirrorColCylinder(2)\nendmodel\nbeginactor(\"a\")\n"
         "firstpos(1,,2,,,3)\nmodelname(\"M\")\nendactor",
         [&](zo_tbase *b) {
             EXPECT_EQ(zo_base_getnbmodel(b), 1);
             // The 2 in the file is stored as 1: the value is a yes or no and not a number to
             // keep.
             EXPECT_EQ(zo_model_getflagmirrorcolcylinder(zo_base_getindexedmodel(b, 0)), 1);
             float x, y, z;
             zo_actor_getfirstpos(zo_base_getnamedactor(b, "a"), &x, &y, &z);
             EXPECT_EQ(x, 1.0f);
             EXPECT_EQ(y, 2.0f);
             EXPECT_EQ(z, 3.0f);
         }},
        {"a renamed object is found under its new name and no longer under the old",
         "beginlight(\"l\")\nname(\"renamed\")\nendlight\nbeginlight(\"l\")\nradius(9)\nendlight\n"
         "beginlight(\"RENAMED\")\nradius(3)\nendlight",
         [&](zo_tbase *b) {
             // The first block renames "l", so the second finds no "l" and creates a new light at
             // index 1 with radius 9. The third finds the renamed one without regard to case and
             // sets its radius to 3.
             ASSERT_EQ(zo_base_getnblight(b), 2);
             EXPECT_EQ(zo_light_getradius(zo_base_getnamedlight(b, "renamed")), 3.0f);
             EXPECT_EQ(zo_light_getradius(zo_base_getindexedlight(b, 1)), 9.0f);
             EXPECT_STREQ(zo_light_getname(zo_base_getindexedlight(b, 1)), "l");
         }},
        {"field lines update a key found without case and append a missing one",
         "begineventbox(\"e\")\nbegineventboxfield(\"ef\")\nfield(\"SPEED\",\"12\",\"\",3,1,2,3,4)"
         "\n"
         "field(\"new\",\"x\")\nendeventbox\nendeventboxfield\nendeventbox",
         [&](zo_tbase *b) {
             zo_tfield *f = zo_eventbox_getfield(zo_base_getnamedeventbox(b, "e"));
             ASSERT_EQ(zo_field_getnbkey(f), 2);
             EXPECT_STREQ(zo_field_getname(f), "ef");
             // The key is found as "SPEED" but keeps the name it had; its value, id and colour are
             // replaced.
             EXPECT_STREQ(zo_field_getindexedkeyname(f, 0), "speed");
             EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 0), "12");
             EXPECT_EQ(zo_field_getindexedkeyid(f, 0), 3);
             int32_t c[4];
             zo_field_getindexedkeycolor(f, 0, &c[0], &c[1], &c[2], &c[3]);
             EXPECT_EQ(std::vector<int32_t>(c, c + 4), (std::vector<int32_t>{1, 2, 3, 4}));
             EXPECT_STREQ(zo_field_getindexedkeyvalue(f, 1), "x");
             // The line for "new" stops after the value, and the id it leaves out is 0.
             EXPECT_EQ(zo_field_getindexedkeyid(f, 1), 0);
         }},
        {"an actor needs a model: without one in the base none is made",
         "beginactor(\"b\")\nname(\"c\")\nendactor\nbeginmodel(\"m\")\nendmodel",
         [&](zo_tbase *b) {
             // The model comes after the actor in this file, which is too late: the actor's block
             // was passed over and is not taken up again.
             EXPECT_EQ(zo_base_getnbactor(b), 0);
             EXPECT_EQ(zo_base_getnbmodel(b), 1);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a base of its own, so what one file changed or created cannot reach the
        // next.
        emptybase();
        zo_tbase *b = base();
        zo_base_insertmodel(b, "m");
        // Needs the model inserted just before, as the 0 after the name is that model's index.
        zo_base_insertactor(b, "a", 0, 0, 0, 0, 0, 0, 0);
        zo_base_insertlight(b, "l");
        zo_tpath *p = zo_path_new();
        zo_path_setname(p, "p");
        for (int32_t k = 0; k < 5; k++) {
            zo_path_insertkey(p, k);
            // Key k has x = 10k and three angles of k, so key 4 is "40,0,0,4,4,4" in the checks
            // above.
            zo_path_setkey(p, k, 10.0f * (float)k, 0, 0, k, k, k);
        }
        zo_base_insertpath(b, p);
        zo_tpathfind *g = zo_pathfind_new();
        zo_pathfind_setname(g, "g");
        for (int32_t n = 0; n < 2; n++) {
            zo_pathfind_insertnode(g);
            zo_pathfind_setnodename(g, n, ("n" + std::to_string(n)).c_str());
        }
        // This link is here to be dropped: a block that kept old links would leave node 0 with
        // one.
        zo_pathfind_linknode(g, 0, 1, 2.0f);
        zo_base_insertpathfind(b, g);
        zo_base_insertshadow(b, "sec", "obj");
        zo_teventbox *e = zo_eventbox_new();
        zo_eventbox_setname(e, "e");
        zo_eventbox_enable(e);
        // A field without a name and with the single key "speed", so the file has to supply the
        // name and can both update a key and append one.
        zo_eventbox_setfield(e, zo_field_new());
        zo_field_insertkey(zo_eventbox_getfield(e), "speed", "1", "");
        zo_base_inserteventbox(b, e);
        // Throws the filled base away again. The pointers b, p, g and e are invalid afterwards,
        // which is why the check gets base() and not b.
        if (c.empty)
            emptybase();
        import(c.text);
        c.check(base());
    }
}

TEST_F(BaseEditorLevelFileTest, NothingHappensWithoutABaseOrAFile)
{
    // no file: the base is left as it was, and nothing is printed
    fillbase(base());
    // No text form is needed here, as the values must not pass through the file at all.
    const std::vector<std::string> before = describe(base());
    zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&recordline);
    zo_baseed_importlevel();
    EXPECT_EQ(describe(base()), before);
    EXPECT_EQ(printed, std::vector<std::string>{});
    // no current base: no file is written or read
    zo_tbase *kept = ptr_tbaseed->base;
    // base() gives null from here until the pointer is put back, so nothing in between may use it,
    // and it has to be restored before describe() and the end of the test.
    ptr_tbaseed->base = nullptr;
    zo_baseed_exportlevel();
    EXPECT_EQ(zo_file_exist(k_file), 0);
    // The file names a model that the base does not have, so reading it by mistake would show as
    // an extra line in the description.
    zotest::engineWriteFile(k_file, "beginmodel(\"new\")\nendmodel");
    zo_baseed_importlevel();
    ptr_tbaseed->base = kept;
    EXPECT_EQ(describe(base()), before);
    // The checks since the callback was inserted are EXPECT and not ASSERT, because an ASSERT that
    // fails leaves the test at once and the callback would stay in place.
    zo_plugin_callbackdeletefunction("zo_driver_printconsolcb", (zo_tfunction)&recordline);
}

TEST_F(BaseEditorLevelFileTest, AFailedWriteKeepsTheOldFileAndIsNamedInRed)
{
    // The old content is written before the refusing callback goes in, and that callback is taken
    // out again before the file is read back.
    zotest::engineWriteFile(k_file, "old text");
    fillbase(base());
    zo_plugin_callbackinsert("zo_driver_filewritecb", (zo_tfunction)&refusewrite);
    zo_baseed_exportlevel();
    zo_plugin_callbackdeletefunction("zo_driver_filewritecb", (zo_tfunction)&refusewrite);
    EXPECT_EQ(zotest::engineFileBytes(k_file), "old text");
    char line[71] = "";
    int32_t color = 0;
    // The message is looked for in the last console line, so the export must print nothing after
    // it.
    zo_winbox_getconsolline(ZO_WINBOX_CONSOLNBLINE - 1, line, &color);
    EXPECT_STREQ(line, "Level text file not saved: level01.cfg");
    // Red in the 16-bit form of 5, 6 and 5 bits: the top five bits are set and the green and blue
    // ones are zero.
    EXPECT_EQ(color, 0xF800);
}

// Saves a project with the key set, adds a light to the level text by hand, loads the project and
// looks for that light. It then saves once more with the key at "0", when the text file must not
// come back.
TEST_F(BaseEditorLevelFileTest, TheProjectWritesAndReadsTheFileWithAutoloadconfig)
{
    zo_tbaseed *e = ptr_tbaseed;
    e->projectfield = zo_field_new();
    zo_field_insertkey(e->projectfield, "autoloadconfig", "1", "");
    zo_field_insertkey(e->projectfield, "level0", "level01.bse", "");
    fillbase(base());
    std::strcpy(e->basefile, "level01.bse");
    g.files = {"p.prj"};
    zo_baseed_saveprojectfile();
    const std::string file = zotest::engineFileBytes(k_file);
    // Without this check a missing or empty export would still let the light below be added to it,
    // and the test would say nothing about saving.
    ASSERT_NE(file.find("beginactor(\"hero\")"), std::string::npos);

    // the level file read after the level's base: an object added to the text arrives
    zotest::engineWriteFile(k_file, file + "\n\nbeginlight(\"added\")\nradius(7)\nendlight");
    // Drops the answers and records of the first save before those for the load are set.
    g = Dialogs{};
    g.requests = {-1};
    g.files = {"p.prj"};
    g.selects = {0};
    zo_tbase *b = zo_baseed_loadprojectfile(nullptr);
    ASSERT_NE(b, nullptr);
    // Both actors are in the level's base and again in the text. The count stays at two because
    // the text updates the actors it finds by name.
    EXPECT_EQ(zo_base_getnbactor(b), 2);
    ASSERT_NE(zo_base_getnamedlight(b, "added"), nullptr);
    EXPECT_EQ(zo_light_getradius(zo_base_getnamedlight(b, "added")), 7.0f);

    // without the key neither file is touched
    zo_field_setnamedkeyvalue(e->projectfield, "autoloadconfig", "0");
    zo_file_kill(k_file);
    zo_baseed_saveprojectfile();
    EXPECT_EQ(zo_file_exist(k_file), 0);
    // The fixture's own code frees no project, so the test does it.
    zo_baseed_freeproject();
}

// Blocks of the memory manager taken while it can give blocks of the size, the driver
// refusing new heaps: what is left cannot hold a block that large.
struct Drained {
    // Holds the blocks to give back. A test may add blocks of its own, which the destructor then
    // frees with the rest.
    std::vector<void *> blocks;
    explicit Drained(int32_t size)
    {
        // Has to come before the loop: while the driver still gives new heaps, memory could keep
        // growing and the loop would not reach its end. The limit of 4096 blocks ends it in any
        // case.
        zo_plugin_callbackinsert("zo_driver_memalloccb", (zo_tfunction)&refuse);
        while (zo_lowmem_canalloc(size) && blocks.size() < 4096)
            blocks.push_back(zo_mem_allocdebug(size, __FILE__, __LINE__));
    }
    ~Drained()
    {
        // Runs at the end of the scope, also when an ASSERT leaves the test early, so later tests
        // get their memory and the driver's heaps back.
        for (void *b : blocks)
            zo_mem_deallocdebug(b, __FILE__, __LINE__);
        zo_plugin_callbackdeletefunction("zo_driver_memalloccb", (zo_tfunction)&refuse);
    }
    static void *refuse() { return nullptr; }
};

// Runs the import with too little memory for the second block and checks three things: one message
// is printed, what was finished before the refusal stays, and the blocks after it are not read.
TEST_F(BaseEditorLevelFileTest, TheImportStopsWithOneMessageWhenMemoryForAnObjectIsRefused)
{
    struct Case {
        const char *what;
        std::string text;
    };
    // each file asks, in its second block, for more than the memory left can give
    const std::vector<Case> cases = {
        {"path keys", "beginpath(\"p\")\nkey(65535,1,2,3,0,0,0)\nendpath\n"},
        {"placeholder pictures", "beginpath(\"p\")\nendpath\nbeginbitmap(\"huge\")\nendbitmap\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The new base and the file are made while memory is still free; once it is drained they
        // could fail instead of the import.
        emptybase();
        zotest::engineWriteFile(
            k_file, c.text + "beginpath(\"after\")\nendpath\nbegineventbox(\"after\")\n");
        // The line recorded for the case before must not count for this one.
        printed.clear();
        {
            // what is left holds no 256 by 256 picture of 16 bits
            Drained memory(1 << 20);
            // A picture of 256 by 256 with two bytes a pixel needs 131072 bytes. The blocks go
            // into the same list, so the destructor gives them back too.
            while (zo_lowmem_canalloc(256 * 256 * 2))
                memory.blocks.push_back(zo_mem_allocdebug(256 * 256 * 2, __FILE__, __LINE__));
            // Placed before the callback is inserted, so leaving the test here leaves no callback
            // behind, and the memory is freed by the destructor.
            ASSERT_EQ(zo_lowmem_canalloc(256 * 256 * 2), 0);
            zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&recordline);
            zo_baseed_importlevel();
            zo_plugin_callbackdeletefunction("zo_driver_printconsolcb", (zo_tfunction)&recordline);
        }
        // The whole list is compared, so a second message, for instance one for each later block,
        // fails as well.
        EXPECT_EQ(printed, std::vector<std::string>{
                               "zo_baseed_importlevel() error: [level01.cfg] not enough memory!"});
        ASSERT_NE(zo_base_getnamedpath(base(), "p"), nullptr);
        // In the first case the request for 65536 keys is met in full or not at all: the path has
        // no keys and not as many as would have fitted.
        EXPECT_EQ(zo_path_getnbkey(zo_base_getnamedpath(base(), "p")), 0);
        // The bitmap whose picture could not be had is not left in the base without one.
        EXPECT_EQ(zo_base_getnbbitmap(base()), 0);
        // The path "after" and the event box need far less memory than was refused, so their
        // absence shows that the reader stopped and did not just skip the block that failed.
        EXPECT_EQ(zo_base_getnamedpath(base(), "after"), nullptr);
        EXPECT_EQ(zo_base_getnbeventbox(base()), 0);
    }
}

} // namespace
