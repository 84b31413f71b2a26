// Object list and hierarchy of a scene: lookups by index, name and record, the root
// list and child lists kept consistent by link and unlink, and parent-relative
// quaternion keys turned into scene-absolute ones.
#include <cstddef>
#include <vector>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"

static bool validobj(const zo_tscn3d *scene, int32_t i)
{
    return scene && i >= 0 && i < scene->nbobj3d;
}

// Parent index read from the record; an index outside the array (from a file) ends a walk.
static int32_t parentof(const zo_tscn3d *scene, int32_t i)
{
    int32_t p = scene->obj3d[i].parentindex;
    return validobj(scene, p) ? p : -1;
}

// Position of the first value v in a list, -1 when absent.
static int32_t findindex(int32_t count, const int32_t *list, int32_t v)
{
    for (int32_t k = 0; k < count; k++)
        if (list[k] == v)
            return k;
    return -1;
}

int32_t zo_scn3d_getnbobj3d(zo_tscn3d *scene)
{
    return scene ? scene->nbobj3d : 0;
}

zo_tobj3d *zo_scn3d_getindexedobj3d(zo_tscn3d *scene, int32_t i)
{
    return validobj(scene, i) ? &scene->obj3d[i] : nullptr;
}

zo_tobj3d *zo_scn3d_getnamedobj3d(zo_tscn3d *scene, const char *name)
{
    if (!scene || !name)
        return nullptr;
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        if (zo_str_cmpcase(scene->obj3d[k].name, name) == 0)
            return &scene->obj3d[k];
    return nullptr;
}

int32_t zo_scn3d_getnbparentobj3d(zo_tscn3d *scene)
{
    return scene ? scene->nbroot : 0;
}

int32_t zo_scn3d_getindexedparentobj3d(zo_tscn3d *scene, int32_t n)
{
    if (!scene || n < 0 || n >= scene->nbroot)
        return -1;
    return scene->root[n];
}

int32_t zo_scn3d_getobj3dparent(zo_tscn3d *scene, int32_t i)
{
    return validobj(scene, i) ? scene->obj3d[i].parentindex : -1;
}

int32_t zo_scn3d_getobj3dnbchild(zo_tscn3d *scene, int32_t i)
{
    if (!scene || i < -1 || i >= scene->nbobj3d)
        return 0;
    return i == -1 ? scene->nbroot : scene->obj3d[i].nbchild;
}

int32_t zo_scn3d_getobj3dchild(zo_tscn3d *scene, int32_t i, int32_t n)
{
    if (!scene || i < -1 || n < 0)
        return -1;
    if (i >= scene->nbobj3d)
        return 0;
    int32_t count = i == -1 ? scene->nbroot : scene->obj3d[i].nbchild;
    const int32_t *list = i == -1 ? scene->root : scene->obj3d[i].child;
    return n < count ? list[n] : 0;
}

int32_t zo_scn3d_isparentobj3d(zo_tscn3d *scene, int32_t i, int32_t a)
{
    if (!validobj(scene, i) || !validobj(scene, a) || i == a)
        return 0;
    // at most one step per object: a cycle read from a file cannot hold the walk
    int32_t p = parentof(scene, i);
    for (int32_t steps = 0; p != -1 && steps < scene->nbobj3d; steps++) {
        if (p == a)
            return 1;
        p = parentof(scene, p);
    }
    return 0;
}

void zo_scn3d_unlinkobj3d(zo_tscn3d *scene, int32_t i)
{
    if (!validobj(scene, i))
        return;
    zo_tobj3d *o = &scene->obj3d[i];
    if (o->parentindex != -1) {
        if (validobj(scene, o->parentindex)) {
            zo_tobj3d *p = &scene->obj3d[o->parentindex];
            int32_t at = findindex(p->nbchild, p->child, i);
            if (at >= 0)
                zo_array_deletecelldebug(&p->nbchild, (void **)&p->child, sizeof(int32_t), at,
                                         __FILE__, __LINE__);
        }
        o->parentindex = -1;
    } else if (findindex(scene->nbroot, scene->root, i) >= 0) {
        return;
    }
    int32_t *cell = (int32_t *)zo_array_insertcelldebug(
        &scene->nbroot, (void **)&scene->root, sizeof(int32_t), scene->nbroot, __FILE__, __LINE__);
    if (cell)
        *cell = i;
}

void zo_scn3d_linkobj3d(zo_tscn3d *scene, int32_t child, int32_t parent)
{
    if (!validobj(scene, child) || parent < -1 || parent >= scene->nbobj3d || child == parent)
        return;
    // child among parent's ancestors (from parent's parent up): the link would close a cycle
    if (parent != -1 && zo_scn3d_isparentobj3d(scene, parent, child))
        return;
    zo_scn3d_unlinkobj3d(scene, child);
    if (parent == -1)
        return;
    zo_tobj3d *p = &scene->obj3d[parent];
    int32_t *cell = (int32_t *)zo_array_insertcelldebug(
        &p->nbchild, (void **)&p->child, sizeof(int32_t), p->nbchild, __FILE__, __LINE__);
    if (!cell)
        return; // no memory: the child stays a root
    *cell = child;
    int32_t at = findindex(scene->nbroot, scene->root, child);
    if (at >= 0)
        zo_array_deletecelldebug(&scene->nbroot, (void **)&scene->root, sizeof(int32_t), at,
                                 __FILE__, __LINE__);
    scene->obj3d[child].parentindex = parent;
}

// Rewrites o's keys against its parent's (already absolute) keys, then its children's.
// Each object is converted once: a child list read from a file that names an object
// twice or loops back cannot repeat or prolong the walk.
static void unhierarchy(zo_tscn3d *scene, int32_t o, int32_t p, std::vector<char> &done)
{
    if (!validobj(scene, o) || done[o])
        return;
    done[o] = 1;
    zo_tobj3d *obj = &scene->obj3d[o];
    zo_tobj3d *par = &scene->obj3d[p];
    for (int32_t k = 0; k < obj->nbquatern; k++) {
        zo_teng3dquatern pk, out;
        zo_obj3d_getindexedquaternanim(par, k, &pk);
        zo_obj3d_getindexedquaternanim(obj, k, &out);
        zo_teng3dmatrix m;
        zo_eng3d_quaterntomatrix(&pk, &m);
        const float *c = m.cell;
        const float x = out.x, y = out.y, z = out.z;
        out.x = c[0] * x + c[1] * y + c[2] * z + pk.x;
        out.y = c[3] * x + c[4] * y + c[5] * z + pk.y;
        out.z = c[6] * x + c[7] * y + c[8] * z + pk.z;
        zo_teng3dquatern turned = out;
        zo_eng3d_mulquatern(&turned, &pk, &out);
        zo_obj3d_setindexedquaternanim(obj, k, &out);
    }
    for (int32_t n = 0; n < obj->nbchild; n++)
        unhierarchy(scene, obj->child[n], o, done);
}

void zo_scn3d_unhierarchyquatern(zo_tscn3d *scene)
{
    if (!scene || scene->nbobj3d <= 0)
        return;
    std::vector<char> done((size_t)scene->nbobj3d, 0);
    for (int32_t r = 0; r < scene->nbobj3d; r++) {
        zo_tobj3d *root = &scene->obj3d[r];
        if (root->parentindex != -1)
            continue;
        done[r] = 1; // roots keep their keys
        for (int32_t n = 0; n < root->nbchild; n++)
            unhierarchy(scene, root->child[n], r, done);
    }
}
