// The importer's conversion: a filled builder becomes an engine scene through a fixed
// sequence of passes (materials, objects, parameters, lights, merging, welding, light
// baking, face reduction, octrees), saved as a scene file and a world file on request.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/scene/zo_scn3d_toolsintern.h"
#include "engine/3d/world/zo_importer3d.h"
#include "engine/3d/world/zo_importer3d_intern.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/winbox/zo_winbox.h"

/* ---------------------------------------------------------------- console */

void importer3d_print(const char *text)
{
    zo_winbox_printconsol(text);
}

// The 16-bit form of pure red is worked out on each call. Lost textures, heavy face losses and
// failed saves are told through here, so they stand out from the plain progress lines of
// importer3d_print.
void importer3d_printred(const char *text)
{
    zo_winbox_printcolorconsol(text, zo_bitmap_pixelconvert24to16(255, 0, 0));
}

void importer3d_show()
{
    zo_winbox_showconsol(-1, -1);
}

// The prefix match ignores case and looks at six characters only, so "Light_lamp" passes while
// "light" and a null name do not. importlights puts this prefix on the spheres it makes and
// releaselights deletes by it, so the two must keep the same text.
bool importer3d_islight(const char *name)
{
    return name && strncasecmp(name, "light_", 6) == 0;
}

// The bar of entry i of n: i x 256 / n, shown when it moves.
static void advance(scn3dtools_progress &p, int32_t i, int32_t n)
{
    // The product is taken in 64 bits because i x 256 leaves the int32 range from i = 8388608 on.
    // With i = 3 and n = 4 the bar stands at 192; as i stays below n in the passes, they finish
    // with their own show(256).
    if (n > 0)
        p.show((int32_t)((int64_t)i * 256 / n));
}

// Keys hold whole angle units as floats; anything outside the int range reads as 0.
static int32_t truncate(float f)
{
    // Written as a negated range test so that NaN, which fails both comparisons, also reads as 0.
    // Casting such a value, or one beyond the int range, would be undefined behaviour.
    if (!(f > -2147483520.0f && f < 2147483520.0f))
        return 0;
    // The cast cuts towards zero: 89.9 gives 89 and -0.5 gives 0.
    return (int32_t)f;
}

// Options go into the system-wide field rather than into the scene, so a value set here outlives
// the conversion that set it.
static void setengineoption(const char *key, const char *value)
{
    zo_field_setnamedkeyvalue(zo_sys_getfield(), key, value);
}

/* ---------------------------------------------------------------- materials */

static void applytextureflags(zo_tmaterial3d *m, const zo_timporter3dmaterial *b)
{
    // Called for a channel's base texture and again for every frame of its animation, so that all
    // the pictures of one animated texture are treated alike.
    zo_material3d_setmipmap(m, b->mipmap);
    zo_material3d_setfiltering(m, b->filtering);
    zo_material3d_setcompression(m, b->compression);
    zo_material3d_setdynamic(m, b->dynamic);
}

// The frames of an animated texture: the path's directory, N, k and its extension, for
// k = 0, 1, ... until one is missing (a missing frame 0 switches the animation off).
static void loadframes(zo_tscn3d *scene, const zo_timporter3dmaterial *b, const char *path,
                       const char *name, int32_t remembered)
{
    // With the name "water" and the extension "png", the frames tried are water0.png, water1.png
    // and so on. Nothing is put between the directory and the name, so dir has to bring its own
    // separator.
    char dir[512], ext[512];
    zo_str_getfiledirectory(dir, path);
    zo_str_getfileextension(ext, path);
    for (int32_t k = 0;; k++) {
        char frame[512], framename[512];
        zo_str_copy(framename, name);
        zo_str_appenddec(framename, k);
        zo_str_copy(frame, dir);
        zo_str_append(frame, framename);
        zo_str_append(frame, ".");
        zo_str_append(frame, ext);
        // A frame already in the scene under its name is reused without touching the disk. The
        // loop therefore ends only at a frame that is neither in the scene nor loadable.
        zo_tmaterial3d *m = zo_scn3d_getnamedmaterial3d(scene, framename);
        if (!m) {
            zo_tbitmap *picture = zo_importer3d_loadbitmap(frame);
            if (!picture) {
                // importchannel has already marked the base material as animated before calling
                // here, so with no frame at all that mark has to be taken back. It is reached by
                // index because the caller's pointer may be out of date.
                if (k == 0)
                    zo_material3d_disableanimation(
                        zo_scn3d_getindexedmaterial3d(scene, remembered));
                // A gap at a later k is the normal end of the sequence and raises no error.
                return;
            }
            importer3d_print(frame);
            m = zo_scn3d_getindexedmaterial3d(
                scene, zo_scn3d_insertmaterial3d(scene, picture, b->compression));
        }
        applytextureflags(m, b);
        zo_material3d_setanimationtypetexture(m);
        zo_material3d_setanimationspeed(m, b->animspeed);
        zo_material3d_setanimationsize(m, b->animsizex, b->animsizey);
    }
}

// Fills scenematerial[c], the scene index that importface later puts on faces. A picture already
// in memory wins over a path and returns early, without the flags and animation settings below; a
// channel with neither keeps the value it had.
static void importchannel(zo_tscn3d *scene, zo_timporter3dmaterial *b, int32_t c, bool *error)
{
    if (b->picture[c]) {
        importer3d_print(zo_bitmap_getname(b->picture[c]));
        b->scenematerial[c] = zo_scn3d_insertmaterial3d(scene, b->picture[c], b->compression);
        return;
    }
    const char *path = b->texture[c];
    if (!path[0])
        return;
    char name[512];
    zo_str_getfilename(name, path);
    // Materials are matched by name, so builder materials whose textures share a name end up on
    // one scene material and the file is loaded once. Each of them then applies its own flags to
    // it in turn.
    zo_tmaterial3d *m = zo_scn3d_getnamedmaterial3d(scene, name);
    if (m) {
        b->scenematerial[c] = zo_scn3d_getmaterial3dindex(scene, m);
    } else {
        importer3d_print(path);
        zo_tbitmap *picture = zo_importer3d_loadbitmap(path);
        if (picture) {
            b->scenematerial[c] = zo_scn3d_insertmaterial3d(scene, picture, b->compression);
        } else {
            importer3d_printred("Warning, texture not found!");
            *error = true;
        }
    }
    // Looked up again because the insertion above yields an index and not a pointer. It is null
    // when the texture could not be loaded, and then there is nothing to set up.
    m = zo_scn3d_getnamedmaterial3d(scene, name);
    if (!m)
        return;
    applytextureflags(m, b);
    if (b->animblock)
        zo_material3d_setanimationtypeblock(m);
    if (b->animscroll)
        zo_material3d_setanimationtypescroll(m);
    if (b->animwave)
        zo_material3d_setanimationtypewave(m);
    if (b->animtexture) {
        // inserting frames may move the material array: keep the index
        const int32_t remembered = zo_scn3d_getmaterial3dindex(scene, m);
        // The type has to be set before loadframes runs: when frame 0 is missing, loadframes
        // switches the animation off, and setting the type afterwards would turn it on again.
        zo_material3d_setanimationtypetexture(m);
        loadframes(scene, b, path, name, remembered);
        m = zo_scn3d_getindexedmaterial3d(scene, remembered);
    }
    zo_material3d_setanimationspeed(m, b->animspeed);
    zo_material3d_setanimationsize(m, b->animsizex, b->animsizey);
}

// Must run before importobjects, because faces copy the scenematerial indices filled in here.
// Materials not marked as used are passed over and load no texture. A missing texture only raises
// the error flag; the remaining channels still go in.
static void importmaterials(zo_timporter3d *b, zo_tscn3d *scene, bool *error)
{
    importer3d_print("");
    importer3d_print("Importing materials...");
    scn3dtools_progress p("Importing materials...");
    const int32_t n = importer3d_count(b->material);
    for (int32_t i = 0; i < n; i++) {
        advance(p, i, n);
        zo_timporter3dmaterial *m = importer3d_material(b, i);
        if (!m->used)
            continue;
        for (int32_t c = 0; c < ZO_IMPORTER3D_NBCHANNEL; c++)
            importchannel(scene, m, c, error);
    }
    p.show(256);
}

/* ---------------------------------------------------------------- objects */

// The render mode a render text names, -1 for none.
static int32_t rendermode(const char *render)
{
    return render ? zo_baseed_getrendershortnameindex(render) : -1;
}

// The render modes of the four channel texts of a material or an object.
struct channelmodes {
    // Resolved once for each object and once for each material an object uses, which saves a text
    // lookup per face and channel. -1 stands for a channel without a render text and makes
    // setrender leave the slot alone.
    int32_t mode[ZO_IMPORTER3D_NBCHANNEL];
    explicit channelmodes(const char (*render)[512])
    {
        for (int32_t c = 0; c < ZO_IMPORTER3D_NBCHANNEL; c++)
            mode[c] = rendermode(render[c]);
    }
};

// Sets slot c of face f to a render mode (none below 0) and a material, raising the
// channel count.
static bool setrender(zo_tobj3d *s, int32_t f, int32_t c, int32_t mode, int32_t material)
{
    if (mode < 0)
        return false;
    zo_obj3d_setfacerender(s, f, c, mode);
    zo_obj3d_setfacematerial(s, f, c, material);
    // importface visits the channels in rising order, so the count ends at the highest slot that
    // has a mode: modes in slots 0 and 2 give a count of 3.
    zo_obj3d_setfacenbchannel(s, f, c + 1);
    return true;
}

static void setcolor(zo_tobj3d *s, int32_t f, int32_t c, int32_t a, int32_t r, int32_t g, int32_t b)
{
    // Four zeros mean "not given" and leave the colour set by an earlier call. A material colour
    // of 255, 200, 0, 0 thus survives an object whose values are all 0, and a fully transparent
    // black cannot be asked for here.
    if (a || r || g || b)
        zo_obj3d_setfacecolor(s, f, c, a, r, g, b);
}

// Face f of s (just appended) takes builder face face's channels, colours and flags; the
// render modes of m's and o's texts come along.
static void importface(zo_tscn3d *scene, zo_tobj3d *s, zo_timporter3dobject *o,
                       const channelmodes &omodes, zo_timporter3dmaterial *m,
                       const channelmodes &mmodes, zo_timporter3dface *face, int32_t f)
{
    zo_obj3d_setfacenbchannel(s, f, face->nbchannel);
    for (int32_t c = 0; c < ZO_IMPORTER3D_NBCHANNEL; c++) {
        if (c == 0) {
            // Channel 0 takes the material's texture and is counted even when no render text names
            // a mode, so each face keeps at least one channel.
            zo_obj3d_setfacematerial(s, f, 0, m->scenematerial[0]);
            zo_obj3d_setfacenbchannel(s, f, 1);
        }
        // The order sets the priority: material, then object, then face, a later call with a mode
        // replacing the earlier one. With mode 2 from the material, none from the object and 5
        // from the face, the slot ends with mode 5. The face's own render text goes with the
        // material's texture, not with the object's.
        setrender(s, f, c, mmodes.mode[c], m->scenematerial[c]);
        setrender(s, f, c, omodes.mode[c], o->scenematerial[c]);
        setrender(s, f, c, rendermode(face->render[c]), m->scenematerial[c]);
        // Comes after the three render calls because the face's render text may have put the
        // material's texture back. An object texture replaces it whether or not a mode was given.
        if (o->texture[c][0])
            zo_obj3d_setfacematerial(s, f, c, o->scenematerial[c]);
        // A face's own texture is the most specific and so comes last. If it cannot be loaded, the
        // face quietly keeps the texture chosen above.
        if (face->texture[c] && face->texture[c][0]) {
            zo_tbitmap *picture = zo_importer3d_loadbitmap(face->texture[c]);
            if (picture) {
                face->scenematerial[c] = zo_scn3d_insertmaterial3d(scene, picture, 1);
                zo_obj3d_setfacematerial(s, f, c, face->scenematerial[c]);
            }
        }
        // Colours follow the same priority as render modes: each level overrides the one before it
        // only where it has a colour.
        setcolor(s, f, c, m->alpha[c], m->red[c], m->green[c], m->blue[c]);
        setcolor(s, f, c, o->alpha[c], o->red[c], o->green[c], o->blue[c]);
        setcolor(s, f, c, face->alpha[c], face->red[c], face->green[c], face->blue[c]);
    }
    for (int32_t k = 0; k < 3; k++) {
        const zo_timporter3dcorner &corner = face->corner[k];
        // Every channel has its own texture coordinates at a corner, whereas the corner colour is
        // shared by the channels and goes in with a fixed alpha of 255.
        for (int32_t c = 0; c < ZO_IMPORTER3D_NBCHANNEL; c++)
            zo_obj3d_setpointfacecoordmap(s, f, c, k, corner.u[c], corner.v[c]);
        zo_obj3d_setpointfacecolor(s, f, k, 255, corner.red, corner.green, corner.blue);
    }
    if (face->twosided)
        zo_obj3d_setfaceflag(s, f, 1);
    // 3 here and 1 for the smoothing group count as "not given", so only other values are written.
    // applyparameters follows the same convention, which lets an object or a material leave alone
    // what the face has set.
    if (face->effectchannel != 3)
        zo_obj3d_setfaceeffectchannel(s, f, face->effectchannel);
    if (face->smoothinggroup != 1)
        zo_obj3d_setfacesmoothinggroup(s, f, face->smoothinggroup);
}

// A small hidden tetrahedron keeps an object that has no face of its own.
static void tetrahedron(zo_tobj3d *s)
{
    static const float points[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0.5f, 1, 0.5f}};
    // Each of the six edges is run through once in either direction by its two faces, so the solid
    // is closed and wound consistently. Keep that when changing a row. Hiding is not done here:
    // importobject sets the builder object's hidden flag and applyparameters acts on it.
    static const int32_t faces[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {0, 2, 3}};
    for (const auto &p : points)
        zo_obj3d_insertpoint(s, p[0], p[1], p[2]);
    for (const auto &f : faces)
        zo_obj3d_insertface(s, f[0], f[1], f[2]);
}

static void importobject(zo_timporter3d *b, zo_tscn3d *scene, zo_timporter3dobject *o)
{
    // The object's own textures go in before its faces, since importface reads o->scenematerial
    // for each of them. A texture that fails to load leaves the index as it was.
    for (int32_t c = 0; c < ZO_IMPORTER3D_NBCHANNEL; c++) {
        if (!o->texture[c][0])
            continue;
        zo_tbitmap *picture = zo_importer3d_loadbitmap(o->texture[c]);
        if (picture)
            o->scenematerial[c] = zo_scn3d_insertmaterial3d(scene, picture, 1);
    }
    // Objects enter a scene that holds none yet, in builder order, so builder object i and scene
    // object i match. applyparameters relies on this and fetches both with the same i.
    const int32_t index = zo_scn3d_insertobj3d(scene, o->name, o->pivotx, o->pivoty, o->pivotz);
    zo_tobj3d *s = zo_scn3d_getindexedobj3d(scene, index);
    if (!s)
        return;
    // points and faces go in at once: one at a time, the object's arrays would move every
    // few cells
    const int32_t nv = importer3d_count(o->vertex);
    std::vector<float> xyz((size_t)nv * 3);
    for (int32_t i = 0; i < nv; i++) {
        auto *v = (zo_timporter3dvertex *)importer3d_cell(o->vertex, i);
        xyz[(size_t)i * 3] = v->x, xyz[(size_t)i * 3 + 1] = v->y, xyz[(size_t)i * 3 + 2] = v->z;
    }
    // Points must be in place before the faces are examined, because the corner test below
    // compares with s->nbpoint.
    zo_obj3d_insertpoints(s, nv, xyz.data());
    const int32_t nf = importer3d_count(o->face);
    std::vector<int32_t> corners;
    std::vector<int32_t> taken; // the builder faces that become scene faces, in order
    for (int32_t i = 0; i < nf; i++) {
        auto *face = (zo_timporter3dface *)importer3d_cell(o->face, i);
        // A face whose material index does not resolve is dropped, as is one with a corner outside
        // the object's points: with 8 points, only corners 0 to 7 are accepted.
        if (!importer3d_material(b, face->material))
            continue;
        const int32_t c[3] = {face->corner[0].vertex, face->corner[1].vertex,
                              face->corner[2].vertex};
        bool valid = true;
        for (int32_t k = 0; k < 3; k++)
            valid = valid && c[k] >= 0 && c[k] < s->nbpoint;
        if (!valid)
            continue;
        // The two lists grow together, three corners for each entry of taken. That is what lets
        // the later loop pair scene face first + k with builder face taken[k].
        corners.insert(corners.end(), c, c + 3);
        taken.push_back(i);
    }
    const int32_t first = s->nbface;
    zo_obj3d_insertfaces(s, (int32_t)taken.size(), corners.data());
    // the render texts of the object and of its faces' materials are looked up once
    const channelmodes omodes(o->render);
    std::vector<channelmodes> mmodes;
    // Indexed by builder material; -1 means its render texts have not been looked up yet. The
    // index is certain to fit, because faces without a valid material were left out of taken.
    std::vector<int32_t> known(importer3d_count(b->material), -1); // index into mmodes
    // The second condition stops the loop if the scene object holds fewer faces than were handed
    // over, so importface is not given a face that does not exist.
    for (int32_t k = 0; k < (int32_t)taken.size() && first + k < s->nbface; k++) {
        auto *face = (zo_timporter3dface *)importer3d_cell(o->face, taken[(size_t)k]);
        zo_timporter3dmaterial *m = importer3d_material(b, face->material);
        int32_t &at = known[(size_t)face->material];
        if (at < 0) {
            // The position is stored rather than a pointer, because mmodes may move its elements
            // when it grows.
            at = (int32_t)mmodes.size();
            mmodes.emplace_back(m->render);
        }
        importface(scene, s, o, omodes, m, mmodes[(size_t)at], face, first + k);
    }
    if (s->nbface == 0 && b->setting[ZO_IMPORTER3D_PRESERVEEMPTYOBJECT]) {
        tetrahedron(s);
        o->hidden = 1;
    }
    // Centring on all axes wins over centring on y alone. Without either, the pivot moves to the
    // origin unless the pivot setting is on, which keeps the builder's pivot. applyparameters
    // imports the object's animation keys under that same setting.
    if (b->setting[ZO_IMPORTER3D_XYZCENTER])
        zo_obj3d_centerpivot(s);
    else if (b->setting[ZO_IMPORTER3D_YCENTER])
        zo_obj3d_centerpivoty(s);
    else if (!b->setting[ZO_IMPORTER3D_PIVOTCENTER])
        zo_obj3d_changepivot(s, 0, 0, 0);
}

static void importobjects(zo_timporter3d *b, zo_tscn3d *scene)
{
    importer3d_print("Importing objects...");
    scn3dtools_progress p("Importing objects...");
    const int32_t n = importer3d_count(b->object);
    for (int32_t i = 0; i < n; i++) {
        advance(p, i, n);
        importobject(b, scene, importer3d_object(b, i));
    }
    // Runs once after the last object, when all faces have their materials.
    zo_scn3d_cleanupfacematerial(scene);
    p.text = "Applying object parameters...";
    // The bar is reused for a second caption. It redraws only when its value moves, so the
    // remembered value is reset to make the next show count as a move.
    p.shown = -1;
    p.show(256);
}

// Flags shared by objects and materials, in the order they are applied.
template <typename T> static void applyflags(zo_tobj3d *s, const T *r, bool forcenormal)
{
    // Each flag can only switch something on; a zero leaves what an earlier call set. An object's
    // flags are applied first and those of its materials add to them.
    if (r->smoothlight)
        zo_obj3d_setsmoothlight(s);
    if (r->forcenormal || forcenormal)
        zo_obj3d_setforcenormal(s);
    if (r->simplelight)
        zo_obj3d_setsimplelight(s);
    if (r->sprite)
        zo_obj3d_setsprite(s);
    if (r->cubemap)
        zo_obj3d_cubemap(s, -1);
    if (r->spheremap)
        zo_obj3d_spheremap(s, -1);
}

static void applymaps(zo_tobj3d *s, int32_t envlight, int32_t envmap, int32_t refmap,
                      int32_t absmap)
{
    if (envlight)
        zo_obj3d_setenvlight(s);
    if (envmap)
        zo_obj3d_setenvmap(s);
    if (refmap)
        zo_obj3d_setrefmap(s);
    if (absmap)
        zo_obj3d_setabsmap(s);
}

static void applyparameters(zo_timporter3d *b, zo_tscn3d *scene, int32_t i,
                            zo_teng3dquatern *scratch)
{
    zo_timporter3dobject *o = importer3d_object(b, i);
    zo_tobj3d *s = zo_scn3d_getindexedobj3d(scene, i);
    if (!s)
        return;
    const int32_t level = b->setting[ZO_IMPORTER3D_OPTIMIZATIONLEVEL];
    // Parents are found by name, which needs every object to be in the scene already: a child may
    // come before its parent in the builder. That is why parameters have their own pass. A name
    // that finds nothing leaves the object without a parent.
    if (o->parent[0]) {
        zo_tobj3d *parent = zo_scn3d_getnamedobj3d(scene, o->parent);
        if (parent)
            zo_scn3d_linkobj3d(scene, i, zo_scn3d_getobj3dindex(scene, parent));
        s = zo_scn3d_getindexedobj3d(scene, i);
    }
    zo_obj3d_setcollisionid(s, (uint32_t)o->collisionid);
    if (o->hidden)
        zo_obj3d_hide(s);
    if (o->lod)
        zo_obj3d_setlod(s, o->lod);
    // At level 0 the explode pass does not run, and an object marked for exploding then goes
    // without its z limit. At other levels, or with no explode value, the limit is applied. The
    // material's limit below follows the same test.
    if (o->zlimit && (level != 0 || o->explode == 0))
        zo_obj3d_setzlimit(s, o->zlimit);
    // Object-wide face settings are written before the loop over materials, so a material that
    // names an effect channel has the last word.
    for (int32_t f = 0; f < s->nbface; f++) {
        if (o->twosided)
            zo_obj3d_setfaceflag(s, f, 1);
        if (o->effectchannel != 3)
            zo_obj3d_setfaceeffectchannel(s, f, o->effectchannel);
    }
    applyflags(s, o, false);
    if (o->forcenormal)
        zo_obj3d_setforcenormal(s);
    applymaps(s, o->envlight, o->envmap, o->refmap, o->absmap);
    // what a material does to the whole object is done once per run of faces naming it:
    // repeating it per face would map the whole object again for every face
    int32_t previous = -1;
    const int32_t nf = importer3d_count(o->face);
    for (int32_t f = 0; f < nf; f++) {
        auto *face = (zo_timporter3dface *)importer3d_cell(o->face, f);
        zo_timporter3dmaterial *m = importer3d_material(b, face->material);
        if (!m)
            continue;
        if (m->twosided)
            zo_obj3d_setfaceflag(s, f, 1);
        if (m->effectchannel != 3)
            zo_obj3d_setfaceeffectchannel(s, f, m->effectchannel);
        if (m->smoothinggroup != 1)
            zo_obj3d_setfacesmoothinggroup(s, f, m->smoothinggroup);
        if (face->material == previous)
            continue;
        // A run is a stretch of neighbouring faces, not a material: faces naming materials 2, 2,
        // 5, 2 apply settings three times. Where materials disagree on a value such as the
        // collision id, the last run decides.
        previous = face->material;
        // Zero means the material has no collision id, so the object's own, set above, stays.
        if (m->collisionid)
            zo_obj3d_setcollisionid(s, (uint32_t)m->collisionid);
        if (m->hidden)
            zo_obj3d_hide(s);
        if (m->lod)
            zo_obj3d_setlod(s, m->lod);
        if (m->zlimit && (level != 0 || o->explode == 0))
            zo_obj3d_setzlimit(s, m->zlimit);
        // The global force-normal setting reaches objects only through this call, so it has no
        // effect on an object none of whose faces has a valid material.
        applyflags(s, m, b->setting[ZO_IMPORTER3D_FORCENORMAL] != 0);
        applymaps(s, m->envlight, m->envmap, m->refmap, m->absmap);
    }
    if (!b->setting[ZO_IMPORTER3D_PIVOTCENTER])
        return;
    const int32_t nk = importer3d_count(o->key);
    for (int32_t k = 0; k < nk; k++) {
        auto *key = (zo_teng3dquatern *)importer3d_cell(o->key, k);
        // One quaternion, owned by the conversion, is refilled for every key. Inserting at the
        // current count appends, which keeps the builder's key order.
        zo_eng3d_quaternsetpos(scratch, key->x, key->y, key->z);
        zo_eng3d_quaternsetang(scratch, key->qx, key->qy, key->qz, key->qw);
        zo_obj3d_insertquaternanim(s, zo_obj3d_getnbquaternanim(s), scratch);
    }
}

static void applyallparameters(zo_timporter3d *b, zo_tscn3d *scene, zo_teng3dquatern *scratch)
{
    importer3d_print("Applying object parameters...");
    scn3dtools_progress p("Applying objects parameters...");
    const int32_t n = importer3d_count(b->object);
    for (int32_t i = 0; i < n; i++) {
        advance(p, i, n);
        applyparameters(b, scene, i, scratch);
    }
    p.show(256);
}

// A light enters the scene as a small sphere at its position with its radius and colour; a light
// called "lamp" becomes the object "light_lamp". The spheres are added after applyallparameters,
// so they do not disturb the matching indices that pass needs.
static void importlights(zo_timporter3d *b, zo_tscn3d *scene)
{
    importer3d_print("Importing lights...");
    scn3dtools_progress p("Importing lights...");
    const int32_t n = importer3d_count(b->light);
    for (int32_t i = 0; i < n; i++) {
        advance(p, i, n);
        auto *l = (zo_timporter3dlight *)importer3d_cell(b->light, i);
        char name[512];
        zo_str_copy(name, "light_");
        zo_str_append(name, l->name);
        // Comparing the count tells whether a sphere was really added. Without it, a failed
        // creation would hide whichever object happens to be last.
        const int32_t before = scene->nbobj3d;
        zo_scn3d_createsphere(scene, name, l->x, l->y, l->z, l->radius, 4, 0, 2, 0, l->red,
                              l->green, l->blue);
        // the sphere just appended (a name cut to the object's 63 characters, or one an
        // earlier object carries, would find another)
        if (scene->nbobj3d > before)
            zo_obj3d_hide(&scene->obj3d[scene->nbobj3d - 1]);
    }
    p.show(256);
}

static void mergescenes(zo_timporter3d *b, zo_tscn3d *scene)
{
    importer3d_print("Merging scenes...");
    scn3dtools_progress p("Merging scenes...");
    const int32_t n = importer3d_count(b->mergescene);
    for (int32_t i = 0; i < n; i++) {
        advance(p, i, n);
        // The cells hold pointers to scenes, hence the double indirection. Merging comes before
        // scaling and welding, so merged scenes go through those passes like the imported objects.
        zo_tscn3d *merge = *(zo_tscn3d **)importer3d_cell(b->mergescene, i);
        importer3d_print(zo_scn3d_getname(merge));
        zo_scn3d_mergescn3d(scene, merge);
    }
    p.show(256);
}

/* ---------------------------------------------------------------- later passes */

// The scene object of builder object i, found by name: earlier passes (morph frames,
// welding) remove objects, so indices no longer match. -1 when it is gone.
static int32_t sceneindex(zo_timporter3d *b, zo_tscn3d *scene, int32_t i)
{
    zo_tobj3d *s = zo_scn3d_getnamedobj3d(scene, importer3d_object(b, i)->name);
    return s ? zo_scn3d_getobj3dindex(scene, s) : -1;
}

static void facemaps(zo_timporter3d *b, zo_tscn3d *scene)
{
    const int32_t n = importer3d_count(b->object);
    for (int32_t i = 0; i < n; i++) {
        zo_timporter3dobject *o = importer3d_object(b, i);
        const int32_t index = sceneindex(b, scene, i);
        if (index < 0)
            continue;
        zo_tobj3d *s = zo_scn3d_getindexedobj3d(scene, index);
        // The flag on the object maps it as a whole. A flagged material does the same, so the loop
        // below stops at the first face that names one; going on would only repeat the work.
        if (o->facemap)
            zo_obj3d_facemap(s, -1);
        const int32_t nf = importer3d_count(o->face);
        for (int32_t f = 0; f < nf; f++) {
            auto *face = (zo_timporter3dface *)importer3d_cell(o->face, f);
            zo_timporter3dmaterial *m = importer3d_material(b, face->material);
            if (m && m->facemap) {
                zo_obj3d_facemap(s, -1);
                break;
            }
        }
    }
}

static void explode(zo_timporter3d *b, zo_tscn3d *scene)
{
    // An explode value of 0 means the object stays in one piece. The scene index is looked up anew
    // for each object, because exploding one may change the positions of the others.
    for (int32_t i = importer3d_count(b->object) - 1; i >= 0; i--) {
        const int32_t value = importer3d_object(b, i)->explode;
        if (!value)
            continue;
        const int32_t index = sceneindex(b, scene, i);
        if (index >= 0)
            zo_scn3d_explodeobj3d(scene, index, (float)value);
    }
}

static int32_t countfaces(zo_tscn3d *scene)
{
    int32_t n = 0;
    for (int32_t i = 0; i < scene->nbobj3d; i++)
        n += scene->obj3d[i].nbface;
    return n;
}

// A step that leaves fewer than half of the faces it was given is told in red, with the
// settings that control it: at a welding size near the model's own detail, welding folds
// whole regions into points.
static void warnloss(const char *step, int64_t before, int64_t after, const char *advice)
{
    // 40 faces left of 100 give a warning (80 is below 100), exactly 50 do not. A step that was
    // given nothing stays silent. The counts are 64-bit, so doubling does not overflow.
    if (before <= 0 || after * 2 >= before)
        return;
    char text[512];
    // The advice must begin with the noun being counted, since it directly follows the two
    // numbers: "Warning, welding left 40 of 100 faces: ...". Text beyond the buffer is cut.
    snprintf(text, sizeof text, "Warning, %s left %lld of %lld %s", step, (long long)after,
             (long long)before, advice);
    importer3d_printred(text);
}

static void weld(zo_timporter3d *b, zo_tscn3d *scene)
{
    // Both counts cover the whole scene, merged scenes and light spheres included, so the ratio
    // can hide a heavy loss in one small object.
    const int32_t before = countfaces(scene);
    importer3d_print("Welding...");
    importer3d_show();
    zo_scn3d_weld(scene);
    const int32_t after = countfaces(scene);
    char text[512];
    zo_str_copy(text, "Faces after welding: ");
    zo_str_appenddec(text, after);
    zo_str_append(text, " / ");
    zo_str_appenddec(text, before);
    importer3d_print(text);
    // The buffer is reused for the advice, after the count line has been printed. The settings are
    // shown in their raw 1/256 units, as the user has to enter them: a weldingsize of 64 is a
    // quarter of a unit.
    zo_str_copy(text, "faces: points closer than the welding size (weldingsize ");
    zo_str_appenddec(text, b->setting[ZO_IMPORTER3D_WELDINGSIZE]);
    zo_str_append(text, "/256 of a unit, after scale ");
    zo_str_appenddec(text, b->setting[ZO_IMPORTER3D_SCALE]);
    zo_str_append(text, "/256) were joined; lower weldingsize, raise scale or set welding and "
                        "ngonify to 0");
    warnloss("welding", before, after, text);
}

// The triangles the faces are drawn as: a face of n points is a fan of n - 2.
static int64_t counttriangles(zo_tscn3d *scene)
{
    int64_t n = 0;
    for (int32_t i = 0; i < scene->nbobj3d; i++)
        for (int32_t f = 0; f < scene->obj3d[i].nbface; f++)
            n += scene->obj3d[i].face[f].nbpoint > 2 ? scene->obj3d[i].face[f].nbpoint - 2 : 0;
    return n;
}

static void ngonify(zo_timporter3d *b, zo_tscn3d *scene)
{
    const int32_t value = b->setting[ZO_IMPORTER3D_NGONIFY];
    // Merging needs level 2 exactly. A nonzero setting at level 1 still causes welding in the
    // conversion, but ends here.
    if (!value || b->setting[ZO_IMPORTER3D_OPTIMIZATIONLEVEL] != 2)
        return;
    const int32_t before = countfaces(scene);
    // Faces alone would mislead: joining two triangles into a quad takes the face count from 2 to
    // 1 while the triangles stay at 2. The warning is therefore based on triangles, and the face
    // counts are only printed.
    const int64_t trianglesbefore = counttriangles(scene);
    if (value == 1)
        zo_scn3d_ngonify(scene, 0);
    else if (value == 2)
        zo_scn3d_ngonify(scene, 1);
    char text[512];
    zo_str_copy(text, "Total faces: ");
    zo_str_appenddec(text, countfaces(scene));
    zo_str_append(text, " / ");
    zo_str_appenddec(text, before);
    importer3d_print(text);
    // merging faces into polygons keeps the triangles they are drawn as; merging
    // along edges that only meet within a large welding size does not
    const int64_t trianglesafter = counttriangles(scene);
    snprintf(text, sizeof text, "Triangles after ngonify: %lld / %lld", (long long)trianglesafter,
             (long long)trianglesbefore);
    importer3d_print(text);
    warnloss("ngonify", trianglesbefore, trianglesafter,
             "triangles; faces met within the welding size were merged; set ngonify to 0 to "
             "keep them, or lower weldingsize");
    importer3d_show();
}

static void releaselights(zo_tscn3d *scene)
{
    importer3d_print("Removing lights...");
    importer3d_show();
    // i moves on only when nothing was deleted, because a deletion brings the next object into
    // slot i. Any object whose name has the light prefix goes, including one from the builder's
    // objects or a merged scene.
    for (int32_t i = 0; i < scene->nbobj3d;) {
        if (importer3d_islight(scene->obj3d[i].name))
            zo_scn3d_deleteobj3d(scene, i);
        else
            i++;
    }
}

// Adapts the scene writer to the callback form of zo_filechunck_savefile. The pointer is the scene
// that savetargets hands in, and the outcome is judged there from the save function's own result.
static int32_t writescene(void *scene, int32_t file)
{
    zo_scn3d_savechunck((zo_tscn3d *)scene, file);
    return 0;
}

// Either target is optional, an empty path meaning none. A failure on the first does not prevent
// the second; it is only recorded in error, which the conversion reports at the end.
static void savetargets(zo_timporter3d *b, zo_tscn3d *scene, bool *error)
{
    if (b->targetfile[0]) {
        importer3d_print("Saving target scene...");
        importer3d_print(b->targetfile);
        importer3d_show();
        // written through a replacing open: a failed write keeps the old file
        if (zo_filechunck_savefile(b->targetfile, scene, writescene) != 0) {
            importer3d_printred("Error, target scene not written!");
            *error = true;
        }
    }
    if (b->targetworld3dfile[0]) {
        importer3d_print("Saving target world3d...");
        importer3d_print(b->targetworld3dfile);
        importer3d_show();
        // The world is built from a copy because the scene itself still goes back to the caller,
        // while the world is freed as soon as it has been saved.
        zo_tworld3d *world = zo_world3d_build(zo_scn3d_getname(scene), zo_scn3d_copy(scene));
        if (world) {
            if (zo_world3d_save(world, b->targetworld3dfile, nullptr) != 0) {
                importer3d_printred("Error, target world3d not written!");
                *error = true;
            }
            zo_world3d_free(world);
        }
    }
}

/* ---------------------------------------------------------------- the conversion */

zo_tscn3d *zo_importer3d_convert(zo_timporter3d *b)
{
    if (!b)
        return nullptr;
    const int32_t *s = b->setting;
    const int32_t level = s[ZO_IMPORTER3D_OPTIMIZATIONLEVEL];
    char text[512];
    zo_str_inttodec(text, level);
    // Set before any pass runs, so that engine code reading the option sees the level of this
    // conversion.
    setengineoption("importer_optimizationlevel", text);
    zo_teng3dquatern *scratch = zo_eng3d_quaternnew();
    zo_tscn3d *scene = zo_scn3d_new();
    zo_scn3d_setname(scene, b->name);
    bool error = false;

    // importobject drops faces whose material does not resolve, so a builder without materials
    // would lose them all. This gives faces that name material 0 something to point to.
    if (importer3d_count(b->material) == 0) {
        zo_importer3d_materialinsert(b, "Nullmaterial");
        zo_importer3d_materialinsertchannel(b, nullptr, "", "gm_nullmaterial", 255, 255, 255, 255);
    }
    static const char *const compressions[] = {"rgb", "paletted", "zotc", "dct", "vq"};
    const int32_t compression = s[ZO_IMPORTER3D_TEXTURECOMPRESSION];
    // The bounds match the five names above: 3 selects "dct". Any other value leaves the engine's
    // current option as it is. It has to come before importmaterials, which inserts the textures.
    if (compression >= 0 && compression <= 4)
        setengineoption("importer_texturecompression", compressions[compression]);

    const int32_t nkey = importer3d_count(b->camerakey);
    // Each key is inserted at the current count, so the camera path keeps the builder's order.
    for (int32_t i = 0; i < nkey; i++) {
        auto *k = (zo_timporter3dcamerakey *)importer3d_cell(b->camerakey, i);
        zo_scn3d_insertcameraanimangle(scene, zo_scn3d_getnbcameraanim(scene), truncate(k->angle1),
                                       truncate(k->angle2), truncate(k->angle3), k->x, k->y, k->z);
    }

    importmaterials(b, scene, &error);

    importer3d_print("Cleaning empty objects...");
    {
        scn3dtools_progress p("Cleaning empty objects...");
        const int32_t n = importer3d_count(b->object);
        for (int32_t i = 0; i < n; i++) {
            advance(p, i, n);
            zo_timporter3dobject *o = importer3d_object(b, i);
            // Only the geometry is cleared; the object itself stays, so builder and scene indices
            // still match. With the setting that preserves empty objects, it then receives the
            // hidden tetrahedron.
            if (o->empty) {
                importer3d_clearfaces(o);
                importer3d_clearvertices(o);
            }
        }
        p.show(256);
    }

    // Skinning works on the builder, so it must come before importobjects copies the vertices into
    // the scene.
    importer3d_skin(b);
    importobjects(b, scene);
    applyallparameters(b, scene, scratch);
    importlights(b, scene);
    // Only the keys read in applyallparameters need the scratch quaternion, so it can go here.
    zo_eng3d_quaternfree(scratch);

    // Depends on the parent links made by applyallparameters.
    if (s[ZO_IMPORTER3D_HIERARCHISEDANIMATION]) {
        importer3d_print("Unhierarchy animation...");
        importer3d_show();
        zo_scn3d_unhierarchyquatern(scene);
    }
    mergescenes(b, scene);
    // The setting is in 1/256 of a unit: 64 gives 0.25. It is set even when welding is off, and as
    // scaling comes before welding, the distance applies to the scaled model.
    zo_eng3d_setweldingsize((float)s[ZO_IMPORTER3D_WELDINGSIZE] / 256.0f);
    // 256 stands for a factor of 1 and skips the pass; 512 doubles the scene and 128 halves it.
    if (s[ZO_IMPORTER3D_SCALE] != 256) {
        importer3d_print("Scaling...");
        importer3d_show();
        zo_scn3d_scale(scene, (float)s[ZO_IMPORTER3D_SCALE] / 256.0f);
    }
    // From here on objects may have been removed, so builder indices no longer address scene
    // objects and later passes go through sceneindex.
    importer3d_morph(scene);
    // An object that carries morph frames gives up its quaternion animation.
    for (int32_t i = 0; i < scene->nbobj3d; i++)
        if (scene->obj3d[i].nbmorph > 0)
            zo_obj3d_freequaternanim(&scene->obj3d[i]);
    // Asking for ngonify brings welding with it, even when the welding setting is 0. Level 0 skips
    // both.
    if ((s[ZO_IMPORTER3D_WELDING] || s[ZO_IMPORTER3D_NGONIFY]) && level != 0)
        weld(b, scene);
    facemaps(b, scene);
    if (level != 0)
        explode(b, scene);

    importer3d_print("Checking...");
    importer3d_show();
    // Welding and exploding have changed points and faces, so normals are rebuilt before the
    // baking works on the scene.
    zo_scn3d_rebuildnormal(scene);
    zo_scn3d_check(scene);
    // the baking reads the face octrees through its shadow and radiosity rays only; the
    // trees go again right after it
    const bool rays = importer3d_bakecastsrays(b, scene);
    scn3dtools_insertoctree(scene, rays ? SCN3DTOOLS_OCTREE_KEEP : SCN3DTOOLS_OCTREE_NONE);
    importer3d_bake(b, scene);
    importer3d_print("Removing octree...");
    zo_scn3d_deleteoctree(scene);
    // Merging waits until the octrees are gone, so that no tree refers to faces it takes away.
    ngonify(b, scene);
    zo_scn3d_check(scene);
    if (s[ZO_IMPORTER3D_OCTREE]) {
        importer3d_print("Creating octree...");
        // the final check's sort below drops every face octree before anything reads one:
        // each tree goes as soon as it is built, so they never stand all at once
        scn3dtools_insertoctree(scene, SCN3DTOOLS_OCTREE_DISCARD);
    }
    // Light objects are deleted only now, after the baking, and before the scene is saved.
    if (s[ZO_IMPORTER3D_RELEASELIGHT])
        releaselights(scene);
    if (s[ZO_IMPORTER3D_RELEASEFIRSTFRAME])
        zo_scn3d_deleteanim(scene, 0, 1);
    zo_scn3d_setcameraspeed(scene, (uint32_t)s[ZO_IMPORTER3D_CAMERASPEED]);
    zo_scn3d_setquaternspeed(scene, (uint32_t)s[ZO_IMPORTER3D_QUATERNSPEED]);
    zo_scn3d_setmorphspeed(scene, (uint32_t)s[ZO_IMPORTER3D_MORPHSPEED]);
    // The scene gets its own copy, so the builder's field stays with the builder.
    zo_scn3d_setfield(scene, zo_field_copy(b->scenefield));
    importer3d_print("Checking...");
    importer3d_show();
    zo_scn3d_rebuildnormal(scene);
    zo_scn3d_check(scene);
    // Sorting changes object positions, so it is the last change to the scene. The saved files and
    // the returned scene thus have the same order.
    zo_scn3d_sortobj3d(scene);

    savetargets(b, scene, &error);
    // Errors do not cancel the conversion: after a missing texture or a failed save the caller
    // still receives the scene. Null is returned only for a null builder.
    if (error) {
        importer3d_printred("Errors detected, check message log then press close to continue...");
        zo_winbox_consol(-1, -1);
    }
    return scene;
}
