// Test helpers of the scene file, geometry and editing tests: scenes written to and
// read from memory files, the chunk forms of old files, and a scene built with the
// editing operations that uses every part of the file format.
#pragma once

#include <cstring>
#include <string>

#include "engine/3d/scene/tests/scene_fixture.h"
#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_octree.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_mem.h"
#include "tests/support/zo_testboxes.h"

namespace scenetest
{

inline bytes memorybytes(const char *name)
{
    void *buffer = nullptr;
    int32_t size = 0;
    zo_filememory_getbuffer(name, &buffer, &size);
    const uint8_t *p = (const uint8_t *)buffer;
    return p ? bytes(p, p + size) : bytes();
}

// The SCEN chunk the writer makes of the scene, and its size answer.
inline bytes savescene(zo_tscn3d *scene, int32_t *answer = nullptr)
{
    zo_filememory_directcreate("save.scn");
    int32_t h;
    zo_file_open("save.scn", &h, 0);
    int32_t size = zo_scn3d_savechunck(scene, h);
    zo_file_close(h);
    if (answer)
        *answer = size;
    bytes b = memorybytes("save.scn");
    zo_filememory_uninstall("save.scn");
    return b;
}

// The scene read from the bytes (the file closed again).
inline zo_tscn3d *loadscene(const bytes &b)
{
    zo_filememory_directinstall("load.scn", b.data(), (int32_t)b.size());
    int32_t h;
    zo_file_open("load.scn", &h, 1);
    zo_tscn3d *scene = h >= 0 ? zo_scn3d_loadchunck(h, (int32_t)b.size(), 0) : nullptr;
    if (h >= 0)
        zo_file_close(h);
    zo_filememory_uninstall("load.scn");
    return scene;
}

// Offset of the first chunk tag in the bytes, npos when none.
inline size_t findtag(const bytes &b, const char *tag, size_t from = 0)
{
    for (size_t i = from; i + 4 <= b.size(); i++)
        if (memcmp(&b[i], tag, 4) == 0)
            return i;
    return std::string::npos;
}

// The packed-string form of a name, as files from version 6227 store it.
inline bytes packedstring(const std::string &text)
{
    std::string copy = text;
    int32_t n = (int32_t)copy.size() + 1;
    bytes packed((size_t)zo_crunch_getsize(n));
    int32_t p = n;
    zo_crunch_pack(copy.c_str(), nullptr, packed.data(), 0, &p, 3);
    bytes b;
    zotest::putLE16(b, (uint32_t)n);
    zotest::putLE16(b, (uint32_t)p);
    b.insert(b.end(), packed.begin(), packed.begin() + p);
    return b;
}

inline bytes textname(const std::string &text, int32_t version)
{
    if (version >= 6227)
        return packedstring(text);
    bytes b(512, 0);
    memcpy(b.data(), text.data(), text.size() < 511 ? text.size() : 511);
    return b;
}

inline bytes floats(std::initializer_list<float> values)
{
    bytes b;
    for (float f : values)
        zotest::putFloat(b, f);
    return b;
}

// An array chunk: count, then the block packed with the method.
inline bytes arraychunk(const char *tag, int32_t count, const bytes &block, int32_t method = 0)
{
    bytes packed = block;
    if (method != 0 && !block.empty()) {
        packed.assign((size_t)zo_crunch_getsize((int32_t)block.size()), 0);
        int32_t size = (int32_t)block.size();
        zo_crunch_pack(block.data(), nullptr, packed.data(), 0, &size, method);
        packed.resize((size_t)size);
    }
    return SceneTest::chunk(tag, SceneTest::join({SceneTest::value(count), packed}));
}

// One object of an old file: name, flags, the stored layouts of its arrays.
struct OldObject {
    std::string name = "obj";
    int32_t flags = 0;
    int32_t parent = -1;
    bytes points; // VERT block
    int32_t nbpoint = 0;
    bytes faces; // FACE block
    int32_t nbface = 0;
    bytes corners; // PFCS block
    int32_t nbcorner = 0;
    bytes keys; // QUAT block, none when empty
    int32_t nbkey = 0;
    bool hier = true;
};

inline bytes oldobject(const OldObject &o, int32_t version, int32_t method)
{
    bytes hier = SceneTest::join({SceneTest::value(o.parent), SceneTest::value(0)});
    bytes b = SceneTest::join(
        {SceneTest::chunk("NAME", textname(o.name, version)),
         SceneTest::chunk("FLAG", SceneTest::value(o.flags)),
         o.hier ? SceneTest::chunk("HIER", hier) : bytes(),
         SceneTest::chunk("COLL", SceneTest::value(0)), SceneTest::chunk("BARI", floats({0, 0, 0})),
         SceneTest::chunk("CENT", floats({0, 0, 0})),
         SceneTest::chunk("SPHE", version < 6231 ? floats({2}) : floats({2, 1, 1, 1})),
         arraychunk("VERT", o.nbpoint, o.points, method),
         arraychunk("FACE", o.nbface, o.faces, method),
         arraychunk("PFCS", o.nbcorner, o.corners, method),
         o.nbkey ? arraychunk("QUAT", o.nbkey, o.keys, method) : bytes()});
    return SceneTest::chunk("MODL", b);
}

// A scene file of the version with the objects; method < 0 leaves PACK out (blocks then
// use method 2); roots false leaves the scene HIER out.
inline bytes oldscene(int32_t version, const std::vector<OldObject> &objects, int32_t method = 0,
                      bool roots = true, const bytes &extra = bytes())
{
    bytes obje = SceneTest::value((int32_t)objects.size());
    bytes hier = SceneTest::value((int32_t)objects.size());
    for (size_t i = 0; i < objects.size(); i++) {
        bytes m = oldobject(objects[i], version, method < 0 ? 2 : method);
        obje.insert(obje.end(), m.begin(), m.end());
        zotest::putLE32(hier, (uint32_t)i);
    }
    return SceneTest::chunk(
        "SCEN",
        SceneTest::join({SceneTest::chunk("VERS", SceneTest::value(version)),
                         SceneTest::chunk("NAME", textname("old", version)),
                         method >= 0 ? SceneTest::chunk("PACK", SceneTest::value(method)) : bytes(),
                         SceneTest::chunk("OBJE", obje),
                         roots ? SceneTest::chunk("HIER", hier) : bytes(), extra}));
}

// Points of a unit-free square of side 4 in the xz plane, 12- or 16-byte entries.
inline bytes squarepoints(int32_t version)
{
    bytes b;
    const float p[4][3] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    for (const auto &q : p) {
        for (float f : q)
            zotest::putFloat(b, f);
        if (version <= 4944)
            zotest::putFloat(b, 99.0f);
    }
    return b;
}

// A picture of distinct colours.
inline zo_tbitmap *testpicture(const char *name, int32_t x, int32_t y, int32_t bitpixel)
{
    zo_tbitmap *p = zo_bitmap_create(name, x, y, bitpixel);
    for (int32_t j = 0; j < y; j++)
        for (int32_t i = 0; i < x; i++)
            zo_bitmap_drawpixel(p, i, j, (i * 37 + j * 11) & 255, i * 5 & 255, j * 7 & 255,
                                (i + j) * 3 & 255, ZO_BITMAP_COPY, 255, 255, 255, 255);
    return p;
}

// The scene of the round trip: two materials, three objects with point normals, two
// morph frames on one, quaternion keys on another, an octree on the third, a child
// object, camera keys and render geometry of mode 2.
inline zo_tscn3d *fullscene()
{
    zo_tscn3d *s = zo_scn3d_new();
    zo_scn3d_setname(s, "full");
    zo_scn3d_setcameraspeed(s, 1 << 16);
    zo_scn3d_setquaternspeed(s, 3 << 15);
    zo_scn3d_setmorphspeed(s, 5);
    zo_scn3d_createbox(s, "box", 1, 2, 3, 2, 2, 2, 0, 12, 255, 200, 100, 50);
    zo_scn3d_createsphere(s, "ball", -5, 0, 0, 3, 4, 0, 19, 128, 255, 255, 255);
    zo_scn3d_createbox(s, "child", 0, 5, 0, 1, 1, 1, 0, 2, 255, 10, 20, 30);
    // the check of each primitive left "Nullpicture" at 0: the last check purges it
    zo_scn3d_insertmaterial3d(s, testpicture("first", 16, 16, 16), 1);
    zo_scn3d_insertmaterial3d(s, testpicture("second", 8, 8, 32), 0);
    zo_material3d_setanimationtypescroll(&s->material[2]);
    zo_material3d_setanimationspeed(&s->material[2], 300);
    for (int32_t i = 0; i < 3; i++)
        for (int32_t f = 0; f < s->obj3d[i].nbface; f++)
            for (int32_t &m : s->obj3d[i].face[f].material)
                m = i == 1 ? 2 : 1;
    zo_scn3d_linkobj3d(s, 2, 0);
    for (int32_t i = 0; i < 3; i++)
        s->obj3d[i].flags |= ZO_OBJ3D_FORCENORMAL;
    s->obj3d[1].col3did = 77;
    s->obj3d[1].zlimit = 400;

    zo_tobj3d *box = &s->obj3d[0];
    for (int32_t k = 0; k < 3; k++) {
        zo_teng3dquatern key = {(float)k, 1, 2, 0, 0, 0.6f, 0.8f};
        zo_obj3d_insertquaternanim(box, k, &key);
    }
    zo_tobj3d *child = &s->obj3d[2];
    zo_array_createdebug(&child->nbmorphpoint, (void **)&child->morphpoint, 12, 2 * child->nbpoint,
                         __FILE__, __LINE__);
    for (int32_t i = 0; i < child->nbmorphpoint * 3; i++)
        child->morphpoint[i] = (float)i * 0.25f;
    child->nbmorph = 2;

    // the octree holds the ball's first faces as its items
    zotest::BoxOwner owner;
    owner.boxes = {{{0, 0, 0}, {1, 1, 1}},
                   {{2, 2, 2}, {0.5f, 0.5f, 0.5f}},
                   {{-2, -2, -2}, {0.5f, 0.5f, 0.5f}},
                   {{-2, 2, -2}, {0.5f, 0.5f, 0.5f}}};
    zo_toctree *tree = zo_octree_new(zotest::classifyboxes, &owner, 0, 0, 0, 4, 4, 4, 1.0f);
    if (tree) {
        s->obj3d[1].octree = *tree;
        zo_mem_deallocdebug(tree, __FILE__, __LINE__);
    }
    for (int32_t k = 0; k < 3; k++)
        zo_scn3d_insertcameraanimangle(s, k, 100 * k, -5, 8191, 1.0f * k, 2, 3);
    zo_scn3d_check(s);
    for (int32_t i = 0; i < 3; i++)
        zo_obj3d_setstaticgeom(&s->obj3d[i]);
    zo_scn3d_setgeom(s, zo_geom_new(s, 2));
    return s;
}

} // namespace scenetest
