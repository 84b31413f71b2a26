// The scene tools on objects and textures: the editor's selection and current object,
// the hierarchy, object attributes, new boxes and spheres, and the scene's materials.
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_kolvane.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_scn3dtools.h"

static const char scn3dtools_source[] = "zo_scn3dtools_obj3d";

namespace
{

enum {
    CENTRED = -1,
    SORTED = 1,
    UNSORTED = 0,
    NBRENDERMODE = 26,
    RENDER_MAP = 12,
    FILTER_ALL = 0,
    FILTER_UNSELECTED = 1,
    FILTER_SELECTED = 2,
};

int32_t nbobj(zo_tscn3d *scene)
{
    return zo_scn3d_getnbobj3d(scene);
}

const char *objname(zo_tscn3d *scene, int32_t i)
{
    return zo_obj3d_getname(zo_scn3d_getindexedobj3d(scene, i));
}

int32_t selectionfind(int32_t object)
{
    for (int32_t n = 0; n < zo_baseed_getnbselection(); n++)
        if (zo_baseed_getindexedselection(n) == object)
            return n;
    return -1;
}

void selectionremove(int32_t n)
{
    zo_xarray_deletecelldebug(ptr_tbaseed->selection, n, scn3dtools_source, __LINE__);
}

void selectionclear()
{
    zo_xarray_deletealldebug(ptr_tbaseed->selection, scn3dtools_source, __LINE__);
}

// The current object becomes the first selected one unless it is selected itself.
void followselection()
{
    if (zo_baseed_getnbselection() > 0 && selectionfind(ptr_tbaseed->currentobject) < 0)
        ptr_tbaseed->currentobject = zo_baseed_getindexedselection(0);
}

// Runs the selector over the pending list; the value of the chosen entry, or -1.
int32_t choose(const char *title, int32_t flags)
{
    int32_t value = 0;
    char text[512] = "";
    if (zo_winbox_select(title, &value, text, CENTRED, CENTRED, flags) < 0)
        return -1;
    return value;
}

void addtree(zo_tscn3d *scene, int32_t object, int32_t level, int32_t filter, const char *indent)
{
    const bool selected = selectionfind(object) >= 0;
    if (filter == FILTER_ALL || (filter == FILTER_SELECTED) == selected) {
        std::string text = indent ? indent : "";
        text.append((size_t)level * 2, ' ');
        text += objname(scene, object);
        zo_winbox_addselect(object, text.c_str(), 0);
    }
    for (int32_t c = 0; c < zo_scn3d_getobj3dnbchild(scene, object); c++)
        addtree(scene, zo_scn3d_getobj3dchild(scene, object, c), level + 1, filter, indent);
}

// Whether object lies below ancestor in the hierarchy.
bool isdescendant(zo_tscn3d *scene, int32_t object, int32_t ancestor)
{
    for (int32_t p = zo_scn3d_getobj3dparent(scene, object), guard = 0;
         p >= 0 && guard <= nbobj(scene); p = zo_scn3d_getobj3dparent(scene, p), guard++)
        if (p == ancestor)
            return true;
    return false;
}

// The objects an attribute command acts on: the selection, else the current object.
std::vector<int32_t> targets(zo_tscn3d *scene)
{
    std::vector<int32_t> list;
    for (int32_t n = 0; n < zo_baseed_getnbselection(); n++)
        list.push_back(zo_baseed_getindexedselection(n));
    if (list.empty())
        list.push_back(ptr_tbaseed->currentobject);
    std::vector<int32_t> valid;
    for (int32_t i : list)
        if (i >= 0 && i < nbobj(scene))
            valid.push_back(i);
    return valid;
}

template <typename F> void foreachtarget(zo_tscn3d *scene, F f)
{
    for (int32_t i : targets(scene))
        f(zo_scn3d_getindexedobj3d(scene, i));
}

void addrendernames()
{
    char name[512];
    for (int32_t mode = 0; mode < NBRENDERMODE; mode++) {
        zo_baseed_getindexedrendername(mode, name);
        zo_winbox_addselect(mode, name, 0);
    }
}

void addmaterialnames(zo_tscn3d *scene)
{
    for (int32_t i = 0; i < zo_scn3d_getnbmaterial3d(scene); i++)
        zo_winbox_addselect(
            i, zo_bitmap_getname(zo_material3d_getbitmap(zo_scn3d_getindexedmaterial3d(scene, i))),
            0);
}

// The create box and create sphere windows: what they edit and how they are laid out.
struct Shape {
    char name[512];
    int32_t size[3];
    int32_t segment;
    int32_t color[4];
    int32_t material;
    int32_t rendermode;
};

void shapewindow(zo_tscn3d *scene, const char *title, Shape *s, bool sphere)
{
    zo_tbitmap *content =
        zo_winbox_windowcreatebitmap(title, 294, 38, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3());
    zo_twbwindow *w = zo_winbox_windowcreate(title, content, nullptr, 0, CENTRED, CENTRED);
    if (!w)
        return;
    zo_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, 64, s->name, 0);
    if (sphere) {
        zo_winbox_windowcreateintinputressource(w, "Size", "Size", 2, 14, 5, 1, 65535, &s->size[0],
                                                0);
        zo_winbox_windowcreateintinputressource(w, "segment", "segment", 83, 14, 3, 3, 256,
                                                &s->segment, 0);
    } else {
        zo_winbox_windowcreateintinputressource(w, "Size x", "Size x", 2, 14, 5, 1, 65535,
                                                &s->size[0], 0);
        zo_winbox_windowcreateintinputressource(w, "Size y", "Size y", 83, 14, 5, 1, 65535,
                                                &s->size[1], 0);
        zo_winbox_windowcreateintinputressource(w, "Size z", "Size z", 168, 14, 5, 1, 65535,
                                                &s->size[2], 0);
    }
    zo_winbox_windowcreatecolorressource(w, "Color", "Color", 246, 14, &s->color[0], &s->color[1],
                                         &s->color[2], &s->color[3], 0);
    zo_winbox_windowcreatebuttonressource(w, "Material", "Material", nullptr, 2, 26, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Render", "Render", nullptr, sphere ? 83 : 82, 26, 0,
                                          0, 0);
    for (;;) {
        zo_winbox_windowdisplay(w);
        if (zo_winbox_windowtestressource(w, "Material")) {
            addmaterialnames(scene);
            const int32_t m = choose("Select material", SORTED);
            if (m >= 0)
                s->material = m;
        }
        if (zo_winbox_windowtestressource(w, "Render")) {
            addrendernames();
            const int32_t m = choose("Select shader", UNSORTED);
            s->rendermode = m >= 0 ? m : 0;
        }
        int32_t px = -1, py = -1;
        if (zo_winbox_windowtest(w, &px, &py) == -1)
            break;
    }
    zo_winbox_windowkill(w);
}

} // namespace

int32_t zo_baseed_getnbselection()
{
    return ptr_tbaseed->selection ? zo_xarray_getnbcell(ptr_tbaseed->selection) : 0;
}

int32_t zo_baseed_getindexedselection(int32_t n)
{
    if (n < 0 || n >= zo_baseed_getnbselection())
        return -1;
    return zo_xarray_getcellint(ptr_tbaseed->selection, n, 0);
}

void zo_baseed_addselection(int32_t object)
{
    if (!ptr_tbaseed->selection || selectionfind(object) >= 0)
        return;
    if (void *cell =
            zo_xarray_insertcellenddebug(ptr_tbaseed->selection, scn3dtools_source, __LINE__))
        *(int32_t *)cell = object;
}

void zo_baseed_scn3daddtreeselect(zo_tscn3d *scene, int32_t filter, const char *indent)
{
    for (int32_t r = 0; r < zo_scn3d_getnbparentobj3d(scene); r++)
        addtree(scene, zo_scn3d_getindexedparentobj3d(scene, r), 0, filter, indent);
}

void zo_baseed_scn3dprintstatus(zo_tscn3d *scene)
{
    if (!scene)
        return;
    zo_scn3d_printstatus(scene);
    zo_winbox_consol(CENTRED, CENTRED);
}

void zo_baseed_scn3dobj3dselectcurrent(zo_tscn3d *scene)
{
    if (!scene)
        return;
    for (int32_t i = 0; i < nbobj(scene); i++)
        zo_winbox_addselect(i, objname(scene, i), 0);
    const int32_t chosen = choose("Select object", SORTED);
    if (chosen >= 0)
        ptr_tbaseed->currentobject = chosen;
}

void zo_baseed_scn3dobj3dselect(zo_tscn3d *scene)
{
    if (!scene)
        return;
    for (;;) {
        for (int32_t i = 0; i < nbobj(scene); i++)
            if (selectionfind(i) < 0)
                zo_winbox_addselect(i, objname(scene, i), 0);
        const int32_t chosen = choose("Select object", SORTED);
        if (chosen < 0)
            break;
        zo_baseed_addselection(chosen);
    }
    followselection();
}

void zo_baseed_scn3dobj3dunselect(zo_tscn3d *scene)
{
    if (!scene)
        return;
    for (;;) {
        for (int32_t n = 0; n < zo_baseed_getnbselection(); n++)
            zo_winbox_addselect(n, objname(scene, zo_baseed_getindexedselection(n)), 0);
        const int32_t chosen = choose("Unselect object", SORTED);
        if (chosen < 0)
            break;
        selectionremove(chosen);
    }
    followselection();
}

void zo_baseed_scn3dobj3dselecthierarchy(zo_tscn3d *scene)
{
    if (!scene)
        return;
    for (;;) {
        zo_baseed_scn3daddtreeselect(scene, FILTER_UNSELECTED, "");
        const int32_t chosen = choose("Select object", UNSORTED);
        if (chosen < 0 || chosen >= nbobj(scene))
            break;
        zo_baseed_addselection(chosen);
        for (int32_t i = 0; i < nbobj(scene); i++)
            if (isdescendant(scene, i, chosen))
                zo_baseed_addselection(i);
    }
    followselection();
}

void zo_baseed_scn3dobj3dunselecthierarchy(zo_tscn3d *scene)
{
    if (!scene)
        return;
    for (;;) {
        zo_baseed_scn3daddtreeselect(scene, FILTER_SELECTED, "");
        const int32_t chosen = choose("Unselect object", UNSORTED);
        if (chosen < 0 || chosen >= nbobj(scene))
            break;
        int32_t n = selectionfind(chosen);
        if (n >= 0)
            selectionremove(n);
        for (int32_t i = 0; i < nbobj(scene); i++)
            if (isdescendant(scene, i, chosen) && (n = selectionfind(i)) >= 0)
                selectionremove(n);
    }
    followselection();
}

void zo_baseed_scn3dobj3dselectall(zo_tscn3d *scene)
{
    if (!scene)
        return;
    selectionclear();
    for (int32_t i = 0; i < nbobj(scene); i++)
        zo_baseed_addselection(i);
}

void zo_baseed_scn3dobj3dselectnone(zo_tscn3d *scene)
{
    if (scene)
        selectionclear();
}

void zo_baseed_scn3dobj3dselectinvert(zo_tscn3d *scene)
{
    if (!scene || !ptr_tbaseed->selection)
        return;
    zo_txarray *inverted =
        zo_xarray_newarraydebug((int32_t)sizeof(int32_t), scn3dtools_source, __LINE__);
    if (!inverted)
        return;
    for (int32_t i = 0; i < nbobj(scene); i++)
        if (selectionfind(i) < 0)
            if (void *cell = zo_xarray_insertcellenddebug(inverted, scn3dtools_source, __LINE__))
                *(int32_t *)cell = i;
    zo_xarray_freedebug(ptr_tbaseed->selection, scn3dtools_source, __LINE__);
    ptr_tbaseed->selection = inverted;
    followselection();
}

static void selectbyvisibility(zo_tscn3d *scene, int32_t hidden)
{
    if (!scene)
        return;
    selectionclear();
    for (int32_t i = 0; i < nbobj(scene); i++)
        if ((zo_obj3d_ishided(zo_scn3d_getindexedobj3d(scene, i)) != 0) == (hidden != 0))
            zo_baseed_addselection(i);
    followselection();
}

void zo_baseed_scn3dobj3dselectvisible(zo_tscn3d *scene)
{
    selectbyvisibility(scene, 0);
}

void zo_baseed_scn3dobj3dselecthided(zo_tscn3d *scene)
{
    selectbyvisibility(scene, 1);
}

void zo_baseed_scn3dobj3dlink(zo_tscn3d *scene)
{
    if (!scene)
        return;
    for (;;) {
        zo_baseed_scn3daddtreeselect(scene, FILTER_ALL, "");
        const int32_t child = choose("Select object to link", UNSORTED);
        if (child < 0)
            break;
        zo_winbox_addselect(-1, zo_scn3d_getname(scene), 0);
        zo_baseed_scn3daddtreeselect(scene, FILTER_ALL, "  ");
        int32_t parent = 0;
        char text[512] = "";
        if (zo_winbox_select("Select parent object to link", &parent, text, CENTRED, CENTRED,
                             UNSORTED) < 0)
            break;
        zo_scn3d_linkobj3d(scene, child, parent);
    }
}

void zo_baseed_scn3dobj3ddelete(zo_tscn3d *scene)
{
    if (!scene)
        return;
    if (zo_baseed_getnbselection() > 0) {
        while (zo_baseed_getnbselection() > 0) {
            const int32_t e = zo_baseed_getindexedselection(0);
            for (int32_t n = 1; n < zo_baseed_getnbselection(); n++) {
                const int32_t v = zo_baseed_getindexedselection(n);
                if (v > e)
                    zo_xarray_setcellint(ptr_tbaseed->selection, n, 0, v - 1);
            }
            zo_scn3d_deleteobj3d(scene, e);
            selectionremove(0);
        }
    } else {
        zo_scn3d_deleteobj3d(scene, ptr_tbaseed->currentobject);
    }
    zo_scn3d_check(scene);
    ptr_tbaseed->currentobject = 0;
}

void zo_baseed_scn3dobj3dsetshader(zo_tscn3d *scene)
{
    if (!scene)
        return;
    addrendernames();
    const int32_t mode = choose("Select shader", UNSORTED);
    if (mode < 0)
        return;
    foreachtarget(scene, [mode](zo_tobj3d *o) {
        for (int32_t f = 0; f < zo_obj3d_getnbface(o); f++)
            zo_obj3d_setfacerender(o, f, zo_obj3d_getfacenbchannel(o, f) - 1, mode);
    });
    zo_scn3d_check(scene);
}

void zo_baseed_scn3dobj3dhide(zo_tscn3d *scene)
{
    if (scene)
        foreachtarget(scene, zo_obj3d_hide);
}

void zo_baseed_scn3dobj3dunhide(zo_tscn3d *scene)
{
    if (scene)
        foreachtarget(scene, zo_obj3d_unhide);
}

void zo_baseed_scn3dobj3dfacemap(zo_tscn3d *scene)
{
    if (scene)
        foreachtarget(scene, [](zo_tobj3d *o) { zo_obj3d_facemap(o, -1); });
}

void zo_baseed_scn3dobj3dcubemap(zo_tscn3d *scene)
{
    if (scene)
        foreachtarget(scene, [](zo_tobj3d *o) { zo_obj3d_cubemap(o, -1); });
}

void zo_baseed_scn3dobj3dspheremap(zo_tscn3d *scene)
{
    if (scene)
        foreachtarget(scene, [](zo_tobj3d *o) { zo_obj3d_spheremap(o, -1); });
}

void zo_baseed_scn3dobj3dsetcollisionid(zo_tscn3d *scene)
{
    if (!scene)
        return;
    int32_t id = (int32_t)zo_obj3d_getcollisionid(
        zo_scn3d_getindexedobj3d(scene, ptr_tbaseed->currentobject));
    zo_winbox_idmodify("Collision id", &id, CENTRED, CENTRED);
    foreachtarget(scene, [id](zo_tobj3d *o) { zo_obj3d_setcollisionid(o, (uint32_t)id); });
}

void zo_baseed_scn3dobj3dcreatebox(zo_tscn3d *scene)
{
    if (!scene)
        return;
    Shape s = {"Box", {256, 256, 256}, 8, {255, 255, 255, 255}, 0, RENDER_MAP};
    shapewindow(scene, "Create box", &s, false);
    const float *c = ptr_tbaseed->camerapos;
    zo_scn3d_createbox(scene, s.name, c[0], c[1], c[2], (float)s.size[0], (float)s.size[1],
                       (float)s.size[2], s.material, s.rendermode, s.color[0], s.color[1],
                       s.color[2], s.color[3]);
    zo_scn3d_check(scene);
}

void zo_baseed_scn3dobj3dcreatesphere(zo_tscn3d *scene)
{
    if (!scene)
        return;
    Shape s = {"Sphere", {256, 256, 256}, 8, {255, 255, 255, 255}, 0, RENDER_MAP};
    shapewindow(scene, "Create sphere", &s, true);
    const float *c = ptr_tbaseed->camerapos;
    zo_scn3d_createsphere(scene, s.name, c[0], c[1], c[2], (float)s.size[0], s.segment, s.material,
                          s.rendermode, s.color[0], s.color[1], s.color[2], s.color[3]);
    zo_scn3d_check(scene);
}

void zo_baseed_scn3dtextureproperty(zo_tscn3d *scene)
{
    if (!scene)
        return;
    addmaterialnames(scene);
    const int32_t m = choose("Select material", SORTED);
    if (m >= 0)
        zo_material3d_edit(zo_scn3d_getindexedmaterial3d(scene, m));
}

void zo_baseed_scn3dtextureinsert(zo_tscn3d *scene)
{
    if (!scene)
        return;
    while (zo_tbitmap *picture = zo_kolvane_load()) {
        zo_bitmap_decrunch(picture);
        zo_scn3d_insertmaterial3d(scene, picture, 1);
    }
}

void zo_baseed_scn3dtexturedelete(zo_tscn3d *scene)
{
    if (!scene)
        return;
    while (zo_scn3d_getnbmaterial3d(scene) > 0) {
        addmaterialnames(scene);
        const int32_t m = choose("Select texture to delete", SORTED);
        if (m < 0)
            break;
        zo_scn3d_deletematerial3d(scene, m);
    }
    zo_scn3d_check(scene);
}

void zo_baseed_scn3dtexturereplace(zo_tscn3d *scene)
{
    if (!scene)
        return;
    while (zo_tbitmap *picture = zo_kolvane_load()) {
        if (zo_scn3d_getnbmaterial3d(scene) == 0) {
            zo_bitmap_free(picture);
            return;
        }
        addmaterialnames(scene);
        const int32_t m = choose("Select texture to replace", SORTED);
        if (m >= 0)
            zo_scn3d_replacematerial3d(scene, picture, m);
        else
            zo_bitmap_free(picture);
    }
}
