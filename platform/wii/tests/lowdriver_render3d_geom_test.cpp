// Compiled geometry of the hardware 3D path: lists parsed back from their bytes, one
// scene drawn as immediate faces, static lists and dynamic arrays with identical
// pixels, the objects each draw skips, dynamic vertices, colours and coordinates
// refreshed per frame, the dynamic vertex limit, a list larger than the default work
// buffer, face lists skipped without leaks when a block cannot be had, and scenery
// faded to a blended mode after the install in front of the faces drawn after it.
#include "platform/wii/tests/lowdriver_render3d_fixture.h"

#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_xarray.h"
#include "platform/sdk/gx_state.h"
#include "tests/support/zo_testconsole.h"

namespace
{

using hw3d::listprimitive;
using hw3d::peek;

int32_t consolemode()
{
    return 1;
}

class Render3DGeomTest : public Render3DTest
{
protected:
    zo_tscn3d *scene = nullptr;
    bool materialsup = false;
    struct loaded {
        void *handle;
        bool dynamic;
    };
    std::vector<loaded> handles;

    void SetUp() override
    {
        Render3DTest::SetUp();
        scene = zo_scn3d_new();
    }
    void TearDown() override
    {
        for (const loaded &h : handles)
            h.dynamic ? zo_lowdriver_render3dunloaddynamicgeom(h.handle)
                      : zo_lowdriver_render3dunloadstaticgeom(h.handle);
        if (materialsup)
            zo_lowdriver_render3dunloadmaterial(scene->nbmaterial, scene->material);
        zo_scn3d_free(scene);
        Render3DTest::TearDown();
    }

    // A box of the half side at the camera-space position, drawn with its own
    // rotation as the identity (so its camera-space points are its points plus the
    // position), displayed, with the object flags given.
    zo_tobj3d *box(const char *name, float x, float y, float z, float half, int32_t mode,
                   uint32_t flags, int32_t r = 200, int32_t g = 100, int32_t b = 50)
    {
        zo_scn3d_createbox(scene, name, x, y, z, half, half, half, 0, mode, 255, r, g, b);
        zo_tobj3d *o = &scene->obj3d[scene->nbobj3d - 1];
        placeall();
        o->flags |= flags;
        return o;
    }
    // The records move as objects are added: every object's view set again.
    void placeall()
    {
        for (int32_t i = 0; i < scene->nbobj3d; i++) {
            zo_tobj3d *o = &scene->obj3d[i];
            o->currentmatrix = zo_teng3dmatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
            o->posdstx = o->posx, o->posdsty = o->posy, o->posdstz = o->posz;
            o->flags |= ZO_OBJ3D_DISPLAYED;
        }
    }
    void *loadstatic()
    {
        void *h = zo_lowdriver_render3dloadstaticgeom(scene);
        if (h)
            handles.push_back({h, false});
        return h;
    }
    void *loaddynamic()
    {
        void *h = zo_lowdriver_render3dloaddynamicgeom(scene);
        if (h)
            handles.push_back({h, true});
        return h;
    }
    void uploadscene()
    {
        zo_lowdriver_render3dloadmaterial(scene->nbmaterial, scene->material);
        materialsup = true;
    }
    static zo_tgeomfacelist *facelist(void *handle, int32_t mesh, int32_t k)
    {
        return zo_geom_meshgetindexedfacelist(
            zo_geom_getindexedmesh(static_cast<zo_tgeom *>(handle), mesh), k);
    }
    static zo_tlowdriverfacelist *record(zo_tgeomfacelist *fl)
    {
        return static_cast<zo_tlowdriverfacelist *>(zo_geom_facelistgettrianglepointer(fl));
    }
    static std::vector<listprimitive> primitives(zo_tgeomfacelist *fl, bool indexed)
    {
        const zo_tlowdriverfacelist *r = record(fl);
        return r ? hw3d::parselist(static_cast<const uint8_t *>(r->list), uint32_t(r->size),
                                   indexed)
                 : std::vector<listprimitive>();
    }
    // A fresh frame: the previous one flushed away (the display copy clears).
    static void newframe()
    {
        zo_lowdriver_screenflush3d();
        zo_lowdriver_render3dstart();
    }
    // The scene's geometry with its first face list's fans grown to n vertices by
    // repeating its 4-vertex fans.
    zo_tgeom *grownfans(int32_t n)
    {
        zo_tgeom *geom = zo_geom_new(scene, ZO_GEOM_FANS);
        zo_tgeomfacelist *fl = facelist(geom, 0, 0);
        zo_txarray *fan = fl->fan;
        const int32_t have = zo_xarray_getnbcell(fan);
        zo_xarray_insertblockdebug(fan, have, n - have, __FILE__, __LINE__);
        auto *v = static_cast<zo_tgeomvertex *>(zo_xarray_getptrcell(fan));
        for (int32_t i = have; i < n; i++)
            v[i] = v[i % 4];
        zo_scn3d_setgeom(scene, geom);
        return geom;
    }
};

} // namespace

TEST_F(Render3DGeomTest, FanRunsBecomePrimitivesOfOneList)
{
    box("box", 0, 0, 300, 50, 2, ZO_OBJ3D_STATICGEOM | ZO_OBJ3D_DYNAMICGEOM);
    // runs of 4, 5 and 3 vertices, twice, over the box's 24 fan vertices
    zo_tgeom *geom = zo_geom_new(scene, ZO_GEOM_FANS);
    zo_scn3d_setgeom(scene, geom);
    ASSERT_EQ(1, zo_geom_meshgetnbfacelist(zo_geom_getindexedmesh(geom, 0)));
    zo_tgeomfacelist *fl = facelist(geom, 0, 0);
    ASSERT_EQ(24, zo_geom_facelistgetnbfan(fl));
    auto *v = static_cast<zo_tgeomvertex *>(zo_xarray_getptrcell(fl->fan));
    for (int32_t i = 0; i < 24; i++)
        v[i].flag = (i % 12 == 0 || i % 12 == 4 || i % 12 == 9) ? 0 : 1;
    zo_tgeomvertex expected[24];
    memcpy(expected, v, sizeof expected);
    fl->alpha = 99.0f;

    void *hs = loadstatic();
    ASSERT_EQ(geom, hs) << "the scene's geometry is taken over";
    EXPECT_EQ(nullptr, zo_scn3d_getgeom(scene));
    const std::vector<listprimitive> p = primitives(fl, false);
    const size_t counts[] = {4, 5, 3, 4, 5, 3};
    ASSERT_EQ(6u, p.size());
    for (size_t i = 0, n = 0; i < 6; i++) {
        EXPECT_EQ(GX_TRIANGLEFAN, p[i].command & 0xF8);
        EXPECT_EQ(GX_VTXFMT0, p[i].command & 7);
        ASSERT_EQ(counts[i], p[i].vertices.size());
        for (const auto &vx : p[i].vertices) {
            const zo_tgeomvertex &e = expected[n++];
            EXPECT_FLOAT_EQ(e.x, vx.pos[0]);
            EXPECT_FLOAT_EQ(e.z, vx.pos[2]);
            EXPECT_EQ(uint8_t(e.r), vx.colour[0]);
            EXPECT_EQ(99, vx.colour[3]) << "the face list's alpha";
            EXPECT_FLOAT_EQ(e.u / 256.0f, vx.tex[0]);
        }
    }
    EXPECT_EQ(0, zo_geom_facelistgetnbfan(fl)) << "static objects keep only their lists";

    // the dynamic load makes its own geometry (the static one took the scene's)
    void *hd = loaddynamic();
    ASSERT_NE(nullptr, hd);
    EXPECT_NE(hs, hd);
    zo_tgeomfacelist *dl = facelist(hd, 0, 0);
    const std::vector<listprimitive> q = primitives(dl, true);
    ASSERT_EQ(6u, q.size()) << "one fan per face of the fresh geometry";
    uint16_t next = 0;
    for (const auto &prim : q)
        for (const auto &vx : prim.vertices) {
            EXPECT_EQ(next, vx.index[0]);
            EXPECT_EQ(next, vx.index[1]);
            EXPECT_EQ(next, vx.index[2]);
            next++;
        }
    const zo_tlowdriverfacelist *r = record(dl);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(24, zo_xarray_getnbcell(r->position));
    EXPECT_EQ(48, zo_xarray_getnbcell(r->colorsource));
    EXPECT_EQ(0u, uintptr_t(r->list) & 31);
    const float *pos = static_cast<const float *>(zo_xarray_getptrcell(r->position));
    zo_tgeomvertex *first = zo_geom_facelistgetindexedfan(dl, 0);
    EXPECT_FLOAT_EQ(first->x, pos[0]);
    EXPECT_EQ(
        zo_geom_vertexgetpospointer(zo_geom_getindexedmesh(static_cast<zo_tgeom *>(hd), 0), first),
        *static_cast<float **>(zo_xarray_getcell(r->positionsource, 0, 0)));
}

TEST_F(Render3DGeomTest, OneSceneDrawnThreeWaysGivesIdenticalPixels)
{
    zo_tobj3d *o = box("box", 60, -50, 260, 70, 12, ZO_OBJ3D_STATICGEOM | ZO_OBJ3D_DYNAMICGEOM);
    auto rgb565 = [](int x, int y) { return uint32_t((x * 2) << 11 | (y * 4) << 5 | (x ^ y)); };
    auto argb = [](int x, int y) { return 0xFF000000u | uint32_t(x * 16) << 16 | (y * 9) << 8; };
    const int32_t index[4] = {
        zo_scn3d_insertmaterial3d(scene, hw3d::picture16("k10", 16, rgb565), 0),
        zo_scn3d_insertmaterial3d(scene, hw3d::picture16("k1", 16, rgb565), 1),
        zo_scn3d_insertmaterial3d(scene, hw3d::picture32("k9", 16, argb), 0),
        zo_scn3d_insertmaterial3d(scene, hw3d::picture32("k11", 16, argb), 0),
    };
    // the scene stores pictures in its own form: the 32-bit ones put back as they are
    for (int32_t k : {2, 3}) {
        zo_tmaterial3d *m = &scene->material[index[k]];
        zo_bitmap_free(m->bitmap);
        m->bitmap = hw3d::picture32(k == 2 ? "k9" : "k11", 16, argb);
    }
    zo_material3d_setdynamic(&scene->material[index[3]], 1);
    o = &scene->obj3d[0];
    for (int32_t f = 0; f < o->nbface; f++)
        zo_obj3d_setfacematerial(o, f, 0, index[f % 4]);
    uploadscene();
    const int32_t kinds[] = {10, 1, 9, 11};
    for (int32_t k = 0; k < 4; k++)
        ASSERT_EQ(kinds[k],
                  static_cast<zo_tlowdrivertexture *>(scene->material[index[k]].handle3d)->kind);

    // immediate faces from a geometry of the same scene, at the camera-space points
    zo_tgeom *own = zo_geom_new(scene, ZO_GEOM_FANS);
    zo_tgeommesh *mesh = zo_geom_getindexedmesh(own, 0);
    newframe();
    for (int32_t k = 0; k < zo_geom_meshgetnbfacelist(mesh); k++) {
        zo_tgeomfacelist *fl = zo_geom_meshgetindexedfacelist(mesh, k);
        const int32_t n = zo_geom_facelistgetnbfan(fl);
        for (int32_t i = 0; i < n; i++) {
            zo_tgeomvertex *v = zo_geom_facelistgetindexedfan(fl, i);
            if (v->flag == 0) {
                zo_lowdriver_render3dshader(fl->material, int32_t(fl->alpha), fl->rendertype, 0);
                zo_lowdriver_render3dbegin(zo_geom_facelistgetfanprimitivecount(fl, i));
            }
            zo_lowdriver_render3dvertex(v->x + o->posdstx, v->y + o->posdsty, v->z + o->posdstz,
                                        v->r, v->g, v->b, v->u, v->v);
            if (i + 1 == n || zo_geom_facelistgetindexedfan(fl, i + 1)->flag == 0)
                zo_lowdriver_render3dend();
        }
    }
    zo_geom_free(own);
    const std::vector<uint32_t> immediate = hw3d::frame();

    void *hs = loadstatic();
    void *hd = loaddynamic();
    ASSERT_NE(nullptr, hs);
    ASSERT_NE(nullptr, hd);
    newframe();
    zo_lowdriver_render3ddrawstaticgeom(hs);
    const std::vector<uint32_t> lists = hw3d::frame();
    newframe();
    zo_lowdriver_render3ddrawdynamicgeom(hd);
    const std::vector<uint32_t> arrays = hw3d::frame();

    size_t drawn = 0;
    for (uint32_t px : immediate)
        drawn += px != 0;
    EXPECT_GT(drawn, 20000u) << "the box covers a good part of the frame";
    EXPECT_TRUE(immediate == lists) << "static lists differ from immediate faces";
    EXPECT_TRUE(lists == arrays) << "dynamic arrays differ from static lists";
    EXPECT_EQ(GX_CULL_NONE, pipeline().cull);
    for (int a = 0; a < GX_VA_MAX_ATTR; a++)
        EXPECT_EQ(GX_DIRECT, g_gx.desc[a]) << "attribute " << a << " sent directly again";
    face(nullptr, 2, 255, {{0, 0}, {4, 0}, {4, 4}}, 100, {{255, 255, 255}});
    EXPECT_EQ(0xFFFFFFu, peek(3, 1)) << "immediate faces draw after the dynamic draw";
}

TEST_F(Render3DGeomTest, DrawsSkipHiddenUndisplayedAndStaticLitObjects)
{
    const struct {
        const char *what;
        uint32_t set, clear;
        bool staticdrawn, dynamicdrawn;
    } cases[] = {
        {"shown", 0, 0, true, true},
        {"hidden", ZO_OBJ3D_HIDDEN, 0, false, false},
        {"not displayed", 0, ZO_OBJ3D_DISPLAYED, false, false},
        {"dynamic light", ZO_OBJ3D_DYNAMICLIGHTSET, 0, false, true},
    };
    box("other", -120, 0, 300, 40, 2, ZO_OBJ3D_STATICGEOM | ZO_OBJ3D_DYNAMICGEOM, 10, 250, 10);
    box("box", 120, 0, 300, 40, 2, ZO_OBJ3D_STATICGEOM | ZO_OBJ3D_DYNAMICGEOM);
    void *hs = loadstatic();
    void *hd = loaddynamic();
    ASSERT_NE(nullptr, hs);
    ASSERT_NE(nullptr, hd);
    for (const auto &c : cases) {
        placeall();
        zo_tobj3d *o = &scene->obj3d[1];
        o->flags = (o->flags | c.set) & ~c.clear;
        newframe();
        zo_lowdriver_render3ddrawstaticgeom(hs);
        EXPECT_EQ(c.staticdrawn, peek(320 + 120, 264) != 0) << c.what;
        EXPECT_NE(0u, peek(320 - 120, 264)) << "the other object: " << c.what;
        newframe();
        zo_lowdriver_render3ddrawdynamicgeom(hd);
        EXPECT_EQ(c.dynamicdrawn, peek(320 + 120, 264) != 0) << c.what;
        EXPECT_NE(0u, peek(320 - 120, 264)) << "the other object: " << c.what;
        o->flags &= ~(ZO_OBJ3D_HIDDEN | ZO_OBJ3D_DYNAMICLIGHTSET);
    }
}

TEST_F(Render3DGeomTest, DynamicArraysFollowTheSceneEveryFrame)
{
    zo_tobj3d *o = box("box", 0, 0, 300, 40, 7, ZO_OBJ3D_DYNAMICGEOM, 255, 128, 64);
    void *hd = loaddynamic();
    ASSERT_NE(nullptr, hd);
    newframe();
    zo_lowdriver_render3ddrawdynamicgeom(hd);
    EXPECT_NE(0u, peek(320, 264));
    EXPECT_EQ(0u, peek(320 + 150, 264));

    // moved points move on screen
    o = &scene->obj3d[0];
    for (int32_t i = 0; i < o->nbpoint; i++)
        o->point[3 * i] += 150.0f;
    newframe();
    zo_lowdriver_render3ddrawdynamicgeom(hd);
    EXPECT_EQ(0u, peek(320, 264));
    EXPECT_NE(0u, peek(320 + 150, 264));

    // a dynamic light: face colour x vertex colour >> 8 in the gouraud mode
    for (int32_t f = 0; f < o->nbface; f++) {
        const uint8_t fc[4] = {255, 255, 128, 64};
        memcpy(o->face[f].color[0], fc, 4);
    }
    for (int32_t i = 0; i < o->nbfacepoint; i++) {
        const uint8_t pc[4] = {255, 200, 200, 200};
        memcpy(o->facepoint[i].color, pc, 4);
    }
    o->flags |= ZO_OBJ3D_DYNAMICLIGHTSET;
    newframe();
    zo_lowdriver_render3ddrawdynamicgeom(hd);
    EXPECT_EQ(uint32_t(255 * 200 >> 8) << 16 | (128 * 200 >> 8) << 8 | (64 * 200 >> 8),
              peek(320 + 150, 264));

    // map coordinates taken from the scene when the object says so
    for (int32_t i = 0; i < o->nbfacepoint; i++)
        for (int32_t c = 0; c < 4; c++)
            o->facepoint[i].u[c] = 128.0f, o->facepoint[i].v[c] = 64.0f;
    o->flags |= ZO_OBJ3D_DYNAMICUVSET;
    zo_lowdriver_render3ddrawdynamicgeom(hd);
    const zo_tlowdriverfacelist *r = record(facelist(hd, 0, 0));
    ASSERT_NE(nullptr, r);
    const float *tex = static_cast<const float *>(zo_xarray_getptrcell(r->texcoord));
    EXPECT_FLOAT_EQ(0.5f, tex[0]);
    EXPECT_FLOAT_EQ(0.25f, tex[1]);
}

TEST_F(Render3DGeomTest, DynamicFaceListsHoldAtMost65536Vertices)
{
    zotest::captureConsole();
    // the assertion reports and returns in console mode
    zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&consolemode);
    const struct {
        int32_t vertices;
        bool fires;
    } cases[] = {{65536, false}, {65537, true}};
    for (const auto &c : cases) {
        box("box", 0, 0, 300, 40, 2, ZO_OBJ3D_DYNAMICGEOM);
        grownfans(c.vertices);
        zotest::consoleLines().clear();
        void *hd = loaddynamic();
        ASSERT_NE(nullptr, hd);
        const std::string text = zotest::consoleText();
        const bool fired =
            text.find("zo_lowdriver_render3dloaddynamicgeom() error, too mutch vertex in "
                      "dynamic geom.") != std::string::npos;
        EXPECT_EQ(c.fires, fired) << c.vertices << " vertices\n" << text;
        EXPECT_EQ(!c.fires, record(facelist(hd, 0, 0)) != nullptr) << c.vertices;
        zo_lowdriver_render3dunloaddynamicgeom(hd);
        handles.pop_back();
        zo_scn3d_free(scene);
        scene = zo_scn3d_new();
    }
}

TEST_F(Render3DGeomTest, ListLargerThanTheDefaultWorkBufferDrawsWhole)
{
    box("box", 0, 0, 300, 40, 2, ZO_OBJ3D_STATICGEOM);
    const int32_t n = 44000; // 11000 fans of 4: over 0x100000 bytes of list
    grownfans(n);
    void *hs = loadstatic();
    ASSERT_NE(nullptr, hs);
    const zo_tlowdriverfacelist *r = record(facelist(hs, 0, 0));
    ASSERT_NE(nullptr, r);
    EXPECT_GT(r->size, 0x100000);
    const std::vector<listprimitive> p = primitives(facelist(hs, 0, 0), false);
    ASSERT_EQ(size_t(n / 4), p.size());
    EXPECT_EQ(4u, p.back().vertices.size());
    newframe();
    zo_lowdriver_render3ddrawstaticgeom(hs);
    EXPECT_NE(0u, peek(320, 264));
}

TEST_F(Render3DGeomTest, RefusedBlockSkipsOneFaceListAndLeaksNothing)
{
    zotest::captureConsole();
    // the blocks of a compile in order: work buffer, then per face list its record
    // and its list copy
    const struct {
        int32_t fail;
        const char *line;
    } cases[] = {
        {2, "zo_lowdriver_render3dloadstaticgeom() error: [box] no memory for a face list"},
        {3, "zo_lowdriver_render3dloadstaticgeom() error: [box] no memory for a display list"},
    };
    for (const auto &c : cases) {
        box("box", 0, 0, 300, 40, 2, ZO_OBJ3D_STATICGEOM);
        // two face lists: faces of two render modes
        zo_tobj3d *o = &scene->obj3d[0];
        for (int32_t f = 0; f < 3; f++)
            zo_obj3d_setfacerender(o, f, 0, 7);
        const int32_t used = zo_lowmem_getnbusedblock();
        zotest::consoleLines().clear();
        state().geomallocfail = c.fail;
        void *hs = zo_lowdriver_render3dloadstaticgeom(scene);
        state().geomallocfail = 0;
        ASSERT_NE(nullptr, hs);
        ASSERT_EQ(
            2, zo_geom_meshgetnbfacelist(zo_geom_getindexedmesh(static_cast<zo_tgeom *>(hs), 0)));
        EXPECT_EQ(nullptr, record(facelist(hs, 0, 0))) << c.fail;
        EXPECT_NE(nullptr, record(facelist(hs, 0, 1))) << c.fail;
        EXPECT_TRUE(zotest::consoleSaw(c.line)) << zotest::consoleText();
        newframe();
        zo_lowdriver_render3ddrawstaticgeom(hs);
        zo_lowdriver_render3dunloadstaticgeom(hs);
        EXPECT_EQ(used, zo_lowmem_getnbusedblock()) << "blocks left after the unload";
        zo_scn3d_free(scene);
        scene = zo_scn3d_new();
    }
}

// Scenery faded after the scene's install: double-sided boxes (never back-end geometry,
// drawn by the face pipeline) whose faces switch to a blended mode at full alpha. The
// faded box in front is displayed before the opaque wall behind it, which must not cover
// it: the frame shows the box's colour where it stands, the wall's colour beside it.
TEST_F(Render3DGeomTest, FadedSceneryShowsInFrontOfTheFacesDrawnAfterIt)
{
    // blends and shading round the colour by a step or two
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int32_t(a >> shift & 255) - int32_t(b >> shift & 255)) > 3)
                return false;
        return true;
    };
    const int32_t modes[] = {7, 3, 8};
    for (int32_t mode : modes) {
        SCOPED_TRACE(mode);
        // objects are displayed last first: the wall (first) after the box
        zo_scn3d_createbox(scene, "wall", 0, 0, -600, 300, 300, 10, 0, 2, 255, 20, 200, 20);
        zo_scn3d_createbox(scene, "box", 0, 0, -300, 40, 40, 40, 0, 2, 255, 200, 20, 20);
        for (int32_t i = 0; i < scene->nbobj3d; i++)
            for (int32_t f = 0; f < scene->obj3d[i].nbface; f++)
                scene->obj3d[i].face[f].flags |= ZO_OBJ3DFACE_DOUBLESIDED;
        zo_scn3d_setcamera(scene, 0, 0, 0, 0, 0, 0);
        zo_scn3d_install(scene);
        zo_tobj3d *box = zo_scn3d_getnamedobj3d(scene, "box");
        ASSERT_NE(nullptr, box);
        for (int32_t f = 0; f < box->nbface; f++)
            zo_obj3d_setfacerender(box, f, 0, mode);
        zo_lowdriver_screenflush3d();
        zo_eng3d_begin3d();
        zo_scn3d_display(scene);
        zo_eng3d_end3d();
        EXPECT_PRED2(near, 0xC81414u, peek(320, 264)) << "the box";
        EXPECT_PRED2(near, 0x14C814u, peek(320 + 100, 264)) << "the wall beside it";
        zo_scn3d_uninstall(scene);
        zo_scn3d_free(scene);
        scene = zo_scn3d_new();
    }
}
