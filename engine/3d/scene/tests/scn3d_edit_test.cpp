// Scene editing: the material list and the face re-indexing it does, objects added and
// deleted with their hierarchy, faces from the immediate renderer, bounds, the box and
// sphere primitives, the scene check and the script forms that do more than forward.
#include "engine/3d/scene/tests/scene_build.h"

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testscript.h"

using namespace scenetest;

namespace
{

// The tests share helpers that fill a scene through its public calls. addpictures fills the
// material list in order, so a picture's place in the call is its index, and triangle loads the
// immediate renderer and turns its vertices into a face of a new object. The release counter is
// static and outlives a test, so a test that reads it sets it to zero first.
class Scn3dEditTest : public SceneRecordTest
{
protected:
    static int32_t released;
    // Installed as the callback of a material or an object whose parent is set, so a test can tell
    // that the scene let go of that wrapper.
    static void countrelease(void *) { released++; }

    // An object with one triangle whose channel materials are m0..m3.
    int32_t triangle(int32_t m0, int32_t m1 = 0, int32_t m2 = 0, int32_t m3 = 0)
    {
        int32_t index = zo_scn3d_insertobj3d(scene, "t", 0, 0, 0);
        // Starting anew drops vertices left by an earlier call, which would otherwise join this
        // face.
        zo_render_begin(ZO_RENDER_BEGINONESIDED);
        zo_render_vertex(0, 0, 0, 10, 20, 30);
        zo_render_vertex(1, 0, 0, 10, 20, 30);
        // The colours lie outside a byte on purpose: FacesComeFromTheImmediateBuffer reads back
        // how each one is narrowed.
        zo_render_vertex(0, 0, 1, 300, -1, 1e30f);
        // Abort ends the batch but leaves its vertices in the buffer, which is where the insertion
        // below takes them from.
        zo_render_abort();
        // Every channel and component has its own number, so a swapped array or channel shows up:
        // color[3][2] must be 12, the green of the last channel.
        const int32_t m[4] = {m0, m1, m2, m3}, a[4] = {1, 2, 3, 4}, r[4] = {5, 6, 7, 8},
                      g[4] = {9, 10, 11, 12}, b[4] = {13, 14, 15, 16}, mode[4] = {12, 19, 2, 7};
        zo_scn3d_insertobj3dface(scene, index, 2, 3, 5, m, a, r, g, b, mode, 1);
        return index;
    }

    void addpictures(std::initializer_list<const char *> names)
    {
        // Inserted with compression 1, so a later insertion with 0 is visible on the material.
        for (const char *n : names)
            zo_scn3d_insertmaterial3d(scene, testpicture(n, 8, 8, 16), 1);
    }
};

int32_t Scn3dEditTest::released = 0;

} // namespace

TEST_F(Scn3dEditTest, SameNamedPictureReplacesTheMaterial)
{
    addpictures({"wall", "floor"});
    // The watched wrapper sits on material 0 while material 1 is the one replaced, which shows
    // that an insertion detaches wrappers across the list.
    scene->material[0].parent = this;
    scene->material[0].callback = countrelease;
    released = 0;
    // Differs from "floor" in case alone, so the insertion answers the old index 1 and the list
    // doesn't grow.
    zo_tbitmap *p = testpicture("FLOOR", 8, 8, 16);
    EXPECT_EQ(zo_scn3d_insertmaterial3d(scene, p, 0), 1);
    EXPECT_EQ(zo_scn3d_getnbmaterial3d(scene), 2);
    EXPECT_EQ(scene->material[1].bitmap, p);
    EXPECT_EQ(zo_material3d_getcompression(&scene->material[1]), 0);
    EXPECT_EQ(released, 1) << "every material's wrapper goes first";
    EXPECT_EQ(scene->material[0].parent, nullptr);
    EXPECT_EQ(zo_scn3d_getnamedmaterial3d(scene, "Wall"), &scene->material[0]);
    EXPECT_EQ(zo_scn3d_getmaterial3dindex(scene, &scene->material[1]), 1);
    // A pointer from outside the list also answers 0, so a 0 alone doesn't prove that the pointer
    // is the first material.
    EXPECT_EQ(zo_scn3d_getmaterial3dindex(scene, (zo_tmaterial3d *)&scene->name), 0);
    EXPECT_EQ(zo_scn3d_getindexedmaterial3d(scene, 2), nullptr);

    // the same picture again must not be freed under the material
    EXPECT_EQ(zo_scn3d_insertmaterial3d(scene, p, 1), 1);
    EXPECT_STREQ(zo_bitmap_getname(scene->material[1].bitmap), "FLOOR");
    zo_scn3d_replacematerial3d(scene, testpicture("x", 8, 8, 16), 5); // freed, not stored
    zo_scn3d_replacematerial3d(scene, testpicture("y", 8, 8, 16), 0);
    EXPECT_STREQ(zo_bitmap_getname(scene->material[0].bitmap), "y");
    EXPECT_EQ(zo_scn3d_insertmaterial3d(nullptr, testpicture("z", 8, 8, 16), 1), 0);
}

TEST_F(Scn3dEditTest, DeletingAMaterialReindexesEveryChannel)
{
    addpictures({"a", "b", "c", "d"});
    // The face has 2 channels in use, but all four material slots must follow the list.
    const int32_t t = triangle(3, 2, 1, 0);
    zo_scn3d_deletematerial3d(scene, 2);
    EXPECT_EQ(scene->nbmaterial, 3);
    EXPECT_STREQ(zo_bitmap_getname(scene->material[2].bitmap), "d");
    const int32_t *m = scene->obj3d[t].face[0].material;
    // Indices at or above the deleted 2 drop by one: 3 becomes 2 and 2 becomes 1, while 1 and 0
    // stay.
    EXPECT_EQ(std::vector<int32_t>(m, m + 4), (std::vector<int32_t>{2, 1, 1, 0}));
    zo_scn3d_deletematerial3d(scene, 0);
    // Deleting 0 takes {2, 1, 1, 0} to {1, 0, 0, 0}; a slot already at 0 stays there instead of
    // going negative.
    EXPECT_EQ(std::vector<int32_t>(m, m + 4), (std::vector<int32_t>{1, 0, 0, 0}));
    zo_scn3d_deletematerial3d(scene, 7);
    EXPECT_EQ(scene->nbmaterial, 2);
}

TEST_F(Scn3dEditTest, PurgeKeepsUsedAndTextureCycleMaterials)
{
    addpictures({"a", "b", "c", "d"});
    // No face uses "b"; its texture animation alone must save it from the purge.
    zo_material3d_setanimationtypetexture(&scene->material[1]);
    triangle(3, 3, 3, 3);
    zo_scn3d_purgematerial3d(scene);
    ASSERT_EQ(scene->nbmaterial, 2);
    EXPECT_STREQ(zo_bitmap_getname(scene->material[0].bitmap), "b");
    EXPECT_STREQ(zo_bitmap_getname(scene->material[1].bitmap), "d");
    // With "a" and "c" gone, "d" moves from 3 to 1 and the face has to follow it.
    EXPECT_EQ(scene->obj3d[0].face[0].material[0], 1);
}

TEST_F(Scn3dEditTest, FacesComeFromTheImmediateBuffer)
{
    const int32_t t = triangle(0);
    const zo_tobj3d &o = scene->obj3d[t];
    ASSERT_EQ(o.nbface, 1);
    EXPECT_EQ(o.nbpoint, 3);
    EXPECT_EQ(o.point[3], 1.0f);
    const zo_tobj3dface &f = o.face[0];
    EXPECT_EQ(f.flags, (uint32_t)ZO_OBJ3DFACE_DOUBLESIDED);
    EXPECT_EQ(f.nbchannel, 2);
    EXPECT_EQ(f.smoothgroup, 5);
    EXPECT_EQ(f.rendermode[1], 19);
    EXPECT_EQ(f.color[3][2], 12);
    EXPECT_EQ(o.facepoint[0].color[2], 20);
    EXPECT_EQ(o.facepoint[2].bakedcolor[1], 44) << "300 ends in byte 44";
    EXPECT_EQ(o.facepoint[2].bakedcolor[2], 255) << "-1 ends in byte 255";
    EXPECT_EQ(o.facepoint[2].bakedcolor[3], 0) << "no int holds it";
    EXPECT_EQ(o.facepoint[2].bakedcolor[0], 0);

    zo_render_begin(ZO_RENDER_BEGINONESIDED);
    zo_render_vertex(0, 0, 0, 1, 1, 1);
    zo_render_vertex(1, 0, 0, 1, 1, 1);
    zo_render_abort();
    zo_scn3d_insertobj3dsimpleface(scene, t, 3, 1, 0, 255, 255, 255, 255, 12, 0);
    EXPECT_EQ(scene->obj3d[t].nbface, 1) << "two vertices make no face";

    // There is no new begin: the two vertices above are still buffered, and this third one
    // completes a triangle.
    zo_render_vertex(0, 1, 0, 1, 1, 1);
    const int32_t z[4] = {0, 0, 0, 0};
    // Channel counts are limited to 1 through 4. Both passes build from the same three vertices,
    // so an insertion must not empty the buffer.
    for (int32_t channels : {9, 0}) {
        zo_scn3d_insertobj3dface(scene, t, channels, 3, 1, z, z, z, z, z, z, 0);
        EXPECT_EQ(scene->obj3d[t].face[scene->obj3d[t].nbface - 1].nbchannel, channels ? 4 : 1);
    }
}

TEST_F(Scn3dEditTest, DeletedObjectsHandTheirChildrenOn)
{
    for (int32_t i = 0; i < 5; i++)
        triangle(0);
    // 0 <- 1 <- {2, 3}; 4 root
    zo_scn3d_linkobj3d(scene, 1, 0);
    zo_scn3d_linkobj3d(scene, 2, 1);
    zo_scn3d_linkobj3d(scene, 3, 1);
    // Object 4 isn't the one deleted, yet its wrapper has to be released too.
    scene->obj3d[4].parent = this;
    scene->obj3d[4].callback = countrelease;
    released = 0;
    zo_scn3d_deleteobj3d(scene, 1);
    EXPECT_EQ(released, 1);
    ASSERT_EQ(scene->nbobj3d, 4);
    EXPECT_EQ(scene->obj3d[1].parentindex, 0);
    EXPECT_EQ(scene->obj3d[2].parentindex, 0);
    ASSERT_EQ(scene->obj3d[0].nbchild, 2);
    // Old objects 3 and 2 are now 2 and 1, since every index above the deleted one moved down.
    EXPECT_EQ(scene->obj3d[0].child[0], 2) << "the last child first";
    EXPECT_EQ(scene->obj3d[0].child[1], 1);

    zo_scn3d_deleteobj3d(scene, 0);
    ASSERT_EQ(scene->nbobj3d, 3);
    // Object 0 had the children {2, 1}. Taken last first they join the roots as 1, 2, and the
    // shift down makes them 0, 1; old 4 is now 2.
    EXPECT_EQ(std::vector<int32_t>(scene->root, scene->root + scene->nbroot),
              (std::vector<int32_t>{2, 0, 1}))
        << "old 4, then the children last first";
    for (int32_t i = 0; i < 3; i++)
        EXPECT_EQ(scene->obj3d[i].parentindex, -1);
    zo_scn3d_deleteobj3d(scene, 3);
    EXPECT_EQ(scene->nbobj3d, 3);
}

TEST_F(Scn3dEditTest, BoundsCoverTheVisibleObjects)
{
    int32_t a = zo_scn3d_insertobj3d(scene, "a", 0, 0, 0);
    zo_obj3d_insertpoint(&scene->obj3d[a], 10, -1, 2);
    zo_obj3d_insertpoint(&scene->obj3d[a], 20, 3, 4);
    int32_t h = zo_scn3d_insertobj3d(scene, "hidden", 0, 0, 0);
    // Would pull the minimum x to -100 if hidden objects counted.
    zo_obj3d_insertpoint(&scene->obj3d[h], -100, 0, 0);
    zo_obj3d_hide(&scene->obj3d[h]);
    float b[6];
    zo_scn3d_calculatebox(scene, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
    EXPECT_EQ(std::vector<float>(b, b + 6), (std::vector<float>{10, 20, -1, 3, 2, 4}));
    float x, y, z, r;
    zo_scn3d_calculatesphere(scene, &x, &y, &z, &r);
    EXPECT_EQ(x, 15.0f);
    // Half the diagonal of the box, whose sides are 10, 4 and 2: about 5.48.
    EXPECT_FLOAT_EQ(r, 0.5f * std::sqrt(100.0f + 16.0f + 4.0f));
    // The outputs still hold the last sphere, so a null scene has to overwrite them with zeros.
    zo_scn3d_calculatesphere(nullptr, &x, &y, &z, &r);
    EXPECT_EQ(x + y + z + r, 0.0f);
}

TEST_F(Scn3dEditTest, Primitives)
{
    zo_scn3d_createbox(scene, "box", 1, 2, 3, 1, 2, 3, 0, 12, 255, 255, 255, 255);
    ASSERT_EQ(scene->nbobj3d, 1);
    const zo_tobj3d &box = scene->obj3d[0];
    EXPECT_EQ(box.nbpoint, 8);
    ASSERT_EQ(box.nbface, 6);
    for (int32_t f = 0; f < 6; f++)
        EXPECT_EQ(box.face[f].nbpoint, 4);
    EXPECT_EQ(box.posz, 3.0f);
    EXPECT_EQ(box.face[0].effectchannel, 3);

    zo_scn3d_createsphere(scene, "ball", 0, 0, 0, 5, 1, 0, 12, 255, 255, 255, 255);
    ASSERT_EQ(scene->nbobj3d, 2);
    const zo_tobj3d &ball = scene->obj3d[1];
    EXPECT_EQ(ball.nbface, 9) << "subdivision 1 builds n = 3";
    // Three quads and six pole triangles, each with its own corners: 12 + 18 = 30.
    EXPECT_EQ(ball.nbpoint, 30);
    EXPECT_EQ(ball.point[7], 5.0f) << "the first face's third corner is the +y pole";
    EXPECT_NEAR(ball.point[1], 2.5f, 0.01f) << "the first ring at 60 degrees";
    zo_scn3d_createsphere(scene, "more", 0, 0, 0, 5, 6, 0, 12, 255, 255, 255, 255);
    EXPECT_EQ(scene->obj3d[2].nbface, 36);
    // Six sectors give 12 pole triangles, each one corner short of a quad: 144 - 12 = 132.
    EXPECT_EQ(scene->obj3d[2].nbpoint, 4 * 36 - 12);

    // the box ends face-mapped and the sphere sphere-mapped: mapping again changes nothing
    struct Mapping {
        int32_t object;
        void (*map)(zo_tobj3d *, int32_t);
    };
    for (const Mapping &m : {Mapping{0, zo_obj3d_facemap}, Mapping{2, zo_obj3d_spheremap}}) {
        zo_tobj3d *o = &scene->obj3d[m.object];
        std::vector<float> before;
        for (int32_t k = 0; k < o->nbfacepoint; k++)
            before.insert(before.end(), {o->facepoint[k].u[0], o->facepoint[k].v[0]});
        m.map(o, -1);
        std::vector<float> after;
        for (int32_t k = 0; k < o->nbfacepoint; k++)
            after.insert(after.end(), {o->facepoint[k].u[0], o->facepoint[k].v[0]});
        // Compared exactly, so repeated mapping may not drift even by rounding.
        EXPECT_EQ(before, after) << o->name;
    }
}

TEST_F(Scn3dEditTest, CheckGivesAMateriallessSceneItsNullPicture)
{
    // The list is empty, so none of these indices names a material, not even 0.
    triangle(5, -2, 0, 9);
    int32_t empty = zo_scn3d_insertobj3d(scene, "empty", 0, 0, 0);
    (void)empty;
    scene->obj3d[0].face[0].nbchannel = 7;
    // Set after the insertion, so the translucent flag expected below has to come from the check.
    scene->obj3d[0].face[0].rendermode[0] = 13;
    zo_scn3d_check(scene);
    ASSERT_EQ(scene->nbobj3d, 1) << "the object without faces went";
    ASSERT_EQ(scene->nbmaterial, 1);
    zo_tbitmap *p = scene->material[0].bitmap;
    EXPECT_STREQ(zo_bitmap_getname(p), "Nullpicture");
    bytes raw = pixels(p);
    ASSERT_GE(p->sizex, 8);
    // One byte per pixel, so this is the start of row 3, where values climb by 12 a pixel.
    const int32_t row = 3 * p->sizex;
    EXPECT_EQ(bytes(raw.begin() + row, raw.begin() + row + 8),
              (bytes{0, 12, 24, 36, 48, 60, 72, 84}));
    EXPECT_EQ(p->palette[4 * 200 + 2], 128 + 100) << "green of entry 200";
    const zo_tobj3dface &f = scene->obj3d[0].face[0];
    EXPECT_EQ(f.nbchannel, 4);
    EXPECT_EQ(std::vector<int32_t>(f.material, f.material + 4), (std::vector<int32_t>(4, 0)));
    EXPECT_EQ(f.flags & ZO_OBJ3DFACE_TRANSLUCENT, (uint32_t)ZO_OBJ3DFACE_TRANSLUCENT);
}

TEST_F(Scn3dEditTest, ScriptFormsReportNullArguments)
{
    zo_vubtools_registerplugincallback();
    // Errors are counted as differences from here, because the counter may not start at zero.
    const int32_t errors = zotest::errorCount();
    int32_t index = triangle(0);
    int32_t four[4] = {0, 0, 0, 0};
    zotest::callInt("zo_scn3d_insertobj3dface",
                    {scene, 1, index, 1, 3, four, four, four, four, nullptr, four, 0});
    EXPECT_EQ(zotest::errorCount(), errors + 1) << "a null array is reported";
    // The buffer still holds the triangle's three vertices, so a second face would appear if the
    // call went through.
    EXPECT_EQ(scene->obj3d[index].nbface, 1);
    zotest::callInt("zo_scn3d_insertmaterial3d", {scene, nullptr, 1});
    EXPECT_EQ(zotest::errorCount(), errors + 2);
    zotest::callInt("zo_scn3d_purgematerial3d", {nullptr});
    EXPECT_EQ(zotest::errorCount(), errors + 2) << "purge takes a null scene quietly";
    // The answer is 0 although the object lands at index 1, so it can't serve as the new index.
    EXPECT_EQ(zotest::callInt("zo_scn3d_insertobj3d", {scene, "named", 1.0f, 2.0f, 3.0f}), 0);
    EXPECT_STREQ(scene->obj3d[1].name, "named");
    zotest::callInt("zo_scn3d_calculatebox", {scene, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    // Slots count from the scene at 0, so 2 is the second bound; the triangle reaches x = 1.
    EXPECT_EQ(zotest::slotFloat(2), 1.0f) << "max x written back";
}
