// The importer builder: its life, the settings, camera keys, materials, objects,
// vertices, faces and lights pushed into it as a stream, and the render texts.
#include "engine/3d/world/zo_importer3d.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_importer3d_intern.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmapfile.h"

// Gathers a scene piece by piece into one builder, for later conversion. Each insert call appends
// a cell to a list, and the calls that follow refine the last cell of that list, so order carries
// meaning: an object comes before its vertices, faces and keys, a face before its channels and
// colors, and a material before the faces that name it. Rotations given as angles, matrices,
// targets or quaternions are brought to one form per list as they arrive. Calls that find no
// builder or no current item do nothing and report nothing.
const char importer3d_source[] = "zo_importer3d";

// The render mode taken when neither the render text nor the material name leads to a known one.
enum { RENDER_FLAT = 2 };

/* ---------------------------------------------------------------- lists */

int32_t importer3d_count(zo_txarray *list)
{
    // A missing list counts as empty, so loops bounded by this count simply do not run.
    return list ? list->nbcell : 0;
}

// Checked access to a list cell: a missing list or an index outside 0 to nbcell - 1 gives null.
// The result points into the list's own storage, so writes through it change the list.
void *importer3d_cell(zo_txarray *list, int32_t i)
{
    if (!list || i < 0 || i >= list->nbcell)
        return nullptr;
    // The index is widened before the multiplication, so on a 64-bit platform a large list does
    // not overflow 32 bits: cell 100000 of 30000 bytes lies at offset 3000000000.
    return (uint8_t *)list->cells + (intptr_t)i * list->cellsize;
}

zo_timporter3dmaterial *importer3d_material(zo_timporter3d *builder, int32_t i)
{
    return (zo_timporter3dmaterial *)importer3d_cell(builder->material, i);
}

zo_timporter3dobject *importer3d_object(zo_timporter3d *builder, int32_t i)
{
    return (zo_timporter3dobject *)importer3d_cell(builder->object, i);
}

// Copies a text into a block of its own, cut to ZO_STR_SIZE - 1 characters; null stays null. The
// caller owns the copy and releases it through zo_mem_deallocdebug, as freefacetexts does.
char *importer3d_strdup(const char *text)
{
    if (!text)
        return nullptr;
    const int32_t n = (int32_t)strnlen(text, ZO_STR_SIZE - 1);
    char *copy = (char *)zo_mem_allocdebug(n + 1, importer3d_source, __LINE__);
    memcpy(copy, text, (size_t)n);
    copy[n] = 0;
    return copy;
}

// Adds a cell at the end of a list; callers treat null as a failed append and drop the item. The
// inserts of materials, objects, vertices and faces leave many fields unset, among them nbchannel
// and a vertex's weight list, so they depend on the new cell coming zeroed.
static void *append(zo_txarray *list)
{
    return zo_xarray_insertcellenddebug(list, importer3d_source, __LINE__);
}

static zo_txarray *newlist(int32_t cellsize)
{
    return zo_xarray_newarraydebug(cellsize, importer3d_source, __LINE__);
}

static void freelist(zo_txarray *list)
{
    zo_xarray_freedebug(list, importer3d_source, __LINE__);
}

// Goes through all the channel slots, not just the first nbchannel, and nulls each pointer so that
// a second pass cannot release the same text again.
static void freefacetexts(zo_timporter3dface *f)
{
    for (int32_t c = 0; c < ZO_IMPORTER3D_NBCHANNEL; c++) {
        zo_mem_deallocdebug(f->render[c], importer3d_source, __LINE__);
        zo_mem_deallocdebug(f->texture[c], importer3d_source, __LINE__);
        f->render[c] = f->texture[c] = nullptr;
    }
}

// The channel texts are separate blocks reached only through the faces, so they are released
// before the cells that point to them are deleted. The list itself stays and can be filled again.
void importer3d_clearfaces(zo_timporter3dobject *object)
{
    const int32_t n = importer3d_count(object->face);
    for (int32_t i = 0; i < n; i++)
        freefacetexts((zo_timporter3dface *)importer3d_cell(object->face, i));
    zo_xarray_deletealldebug(object->face, importer3d_source, __LINE__);
}

// Releases each vertex's weight list before deleting the cells, the only place that holds those
// lists. Faces refer to vertices by index, so any faces kept after this call have corners that no
// longer match a vertex.
void importer3d_clearvertices(zo_timporter3dobject *object)
{
    const int32_t n = importer3d_count(object->vertex);
    for (int32_t i = 0; i < n; i++) {
        auto *v = (zo_timporter3dvertex *)importer3d_cell(object->vertex, i);
        freelist(v->weight);
        v->weight = nullptr;
    }
    zo_xarray_deletealldebug(object->vertex, importer3d_source, __LINE__);
}

void importer3d_clearkeys(zo_timporter3dobject *object)
{
    zo_xarray_deletealldebug(object->key, importer3d_source, __LINE__);
}

/* ---------------------------------------------------------------- life */

zo_timporter3d *zo_importer3d_new()
{
    // The cleared block starts the counts at zero and the pointers, such as parent, callback and
    // field, at null; the lists are then the first things given a value.
    auto *b = (zo_timporter3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_timporter3d),
                                                       importer3d_source, __LINE__);
    b->mergescene = newlist((int32_t)sizeof(zo_tscn3d *));
    b->material = newlist((int32_t)sizeof(zo_timporter3dmaterial));
    b->object = newlist((int32_t)sizeof(zo_timporter3dobject));
    b->light = newlist((int32_t)sizeof(zo_timporter3dlight));
    b->camerakey = newlist((int32_t)sizeof(zo_timporter3dcamerakey));
    importer3d_readengine(b);
    return b;
}

// Tears the builder down from the inside out: what the cells own goes first, then the lists, then
// the builder. Scenes given to the merge list are freed here because the builder owns them,
// whereas pictures attached to material channels are not released here.
int32_t zo_importer3d_free(zo_timporter3d *builder)
{
    if (!builder)
        return 0;
    const int32_t n = importer3d_count(builder->object);
    for (int32_t i = 0; i < n; i++) {
        zo_timporter3dobject *o = importer3d_object(builder, i);
        importer3d_clearfaces(o);
        importer3d_clearvertices(o);
        freelist(o->face);
        freelist(o->vertex);
        freelist(o->key);
    }
    const int32_t m = importer3d_count(builder->mergescene);
    for (int32_t i = 0; i < m; i++)
        zo_scn3d_free(*(zo_tscn3d **)importer3d_cell(builder->mergescene, i));
    freelist(builder->mergescene);
    freelist(builder->material);
    freelist(builder->object);
    freelist(builder->light);
    freelist(builder->camerakey);
    zo_field_free(builder->scenefield);
    // The owner is told only when both a parent and a callback were set. It runs after the lists
    // are gone and receives the parent, not the builder, so it cannot be used to read the
    // collected scene.
    if (builder->parent && builder->callback)
        builder->callback(builder->parent);
    zo_mem_deallocdebug(builder, importer3d_source, __LINE__);
    return 0;
}

void *zo_importer3d_getparentclass(zo_timporter3d *builder)
{
    return builder ? builder->parent : nullptr;
}

// Stores the parent and the function called with it when the builder is freed. The parent is kept
// as a bare pointer, and setting another one does not call the earlier callback.
void zo_importer3d_setparentclass(zo_timporter3d *builder, void *parent,
                                  zo_timporter3dcallback callback)
{
    if (!builder)
        return;
    builder->parent = parent;
    builder->callback = callback;
}

/* ---------------------------------------------------------------- settings */

static int32_t clamp(int32_t v, int32_t lo, int32_t hi)
{
    // Values beyond a bound take that bound: with 0 to 255, 300 becomes 255 and -4 becomes 0.
    return v < lo ? lo : v > hi ? hi : v;
}

// The index is not checked, so callers must pass one of the setting constants. The value is stored
// as given; settings with a range are clamped by their own setter first.
static void setsetting(zo_timporter3d *builder, int32_t index, int32_t value)
{
    if (builder)
        builder->setting[index] = value;
}

// clang-format off
#define IMPORTER3D_SETTERS(X) \
    X(optimizationlevel, ZO_IMPORTER3D_OPTIMIZATIONLEVEL) \
    X(welding, ZO_IMPORTER3D_WELDING) \
    X(ngonify, ZO_IMPORTER3D_NGONIFY) \
    X(octree, ZO_IMPORTER3D_OCTREE) \
    X(weldingsize, ZO_IMPORTER3D_WELDINGSIZE) \
    X(xyzcenter, ZO_IMPORTER3D_XYZCENTER) \
    X(ycenter, ZO_IMPORTER3D_YCENTER) \
    X(pivotcenter, ZO_IMPORTER3D_PIVOTCENTER) \
    X(texturecompression, ZO_IMPORTER3D_TEXTURECOMPRESSION) \
    X(lightraytracing, ZO_IMPORTER3D_LIGHTRAYTRACING) \
    X(lightradiosity, ZO_IMPORTER3D_LIGHTRADIOSITY) \
    X(fastradiosity, ZO_IMPORTER3D_FASTRADIOSITY) \
    X(scale, ZO_IMPORTER3D_SCALE) \
    X(radiosityiteration, ZO_IMPORTER3D_RADIOSITYITERATION) \
    X(radiosityradius, ZO_IMPORTER3D_RADIOSITYRADIUS) \
    X(radiosityattenuation, ZO_IMPORTER3D_RADIOSITYATTENUATION) \
    X(cameraspeed, ZO_IMPORTER3D_CAMERASPEED) \
    X(quaternspeed, ZO_IMPORTER3D_QUATERNSPEED) \
    X(morphspeed, ZO_IMPORTER3D_MORPHSPEED) \
    X(releaselight, ZO_IMPORTER3D_RELEASELIGHT) \
    X(smoothlight, ZO_IMPORTER3D_SMOOTHLIGHT) \
    X(forcenormal, ZO_IMPORTER3D_FORCENORMAL) \
    X(preserveemptyobject, ZO_IMPORTER3D_PRESERVEEMPTYOBJECT) \
    X(releasefirstframe, ZO_IMPORTER3D_RELEASEFIRSTFRAME) \
    X(hierarchisedanimation, ZO_IMPORTER3D_HIERARCHISEDANIMATION)
// clang-format on

#define GEN_SETTER(name, index)                                                                    \
    void zo_importer3d_sceneset##name(zo_timporter3d *builder, int32_t value)                      \
    {                                                                                              \
        setsetting(builder, index, value);                                                         \
    }
// Makes one public setter per row of the list: the welding row becomes
// zo_importer3d_scenesetwelding, which writes setting[ZO_IMPORTER3D_WELDING]. None of these
// setters limits its value.
IMPORTER3D_SETTERS(GEN_SETTER)

void zo_importer3d_scenesetcrunch(zo_timporter3d *builder, int32_t value)
{
    // Only 0 to 5 can be stored, so a request for 9 becomes 5.
    setsetting(builder, ZO_IMPORTER3D_CRUNCH, clamp(value, 0, 5));
}

// The ambient color takes three separate settings, each clamped on its own, so one component out
// of range does not alter the other two.
void zo_importer3d_scenesetambientlight(zo_timporter3d *builder, int32_t red, int32_t green,
                                        int32_t blue)
{
    setsetting(builder, ZO_IMPORTER3D_AMBIENTRED, clamp(red, 0, 255));
    setsetting(builder, ZO_IMPORTER3D_AMBIENTGREEN, clamp(green, 0, 255));
    setsetting(builder, ZO_IMPORTER3D_AMBIENTBLUE, clamp(blue, 0, 255));
}

/* ---------------------------------------------------------------- names and files */

void zo_importer3d_scenesetname(zo_timporter3d *builder, const char *name, const char *path)
{
    if (!builder)
        return;
    zo_str_copy(builder->name, name);
    // the option editor saves where this reads
    zo_str_copy(builder->sourcefile, path);
    // The field file is read only if usefield is already set at this point, so switching it on
    // after the name has been given loads nothing. An absent or empty path also stops here, with
    // the names already stored.
    if (!builder->usefield || !path || !path[0])
        return;
    char file[512];
    zo_importer3d_fieldpath(file, path);
    builder->field = zo_field_load(file);
}

void zo_importer3d_scenesettargetfile(zo_timporter3d *builder, const char *path)
{
    if (builder)
        zo_str_copy(builder->targetfile, path);
}

void zo_importer3d_scenesettargetworld3dfile(zo_timporter3d *builder, const char *path)
{
    if (builder)
        zo_str_copy(builder->targetworld3dfile, path);
}

// With a builder, the scene belongs to it from here on: it is either listed and freed with the
// builder, or freed at once when the list cannot grow. The caller must not free it afterwards.
// With a null builder the scene is left untouched and stays with the caller.
void zo_importer3d_scenemergescene(zo_timporter3d *builder, zo_tscn3d *scene)
{
    if (!builder || !scene)
        return;
    auto *cell = (zo_tscn3d **)append(builder->mergescene);
    if (cell)
        *cell = scene;
    else
        zo_scn3d_free(scene);
}

/* ---------------------------------------------------------------- camera keys */

static void insertcamera(zo_timporter3d *builder, float x, float y, float z, float a1, float a2,
                         float a3)
{
    // All three ways of giving a camera end here, as a position and three angles, so the key list
    // has a single form. A failed append loses the key without notice.
    auto *k = (zo_timporter3dcamerakey *)append(builder->camerakey);
    if (!k)
        return;
    k->x = x;
    k->y = y;
    k->z = z;
    k->angle1 = a1;
    k->angle2 = a2;
    k->angle3 = a3;
    k->reserved = 0.0f;
}

// The angles come before the position in this signature but after it in insertcamera; the
// reordering in the call is deliberate and must be kept.
void zo_importer3d_sceneinsertcameraangle(zo_timporter3d *builder, int32_t ax, int32_t ay,
                                          int32_t az, float x, float y, float z)
{
    if (builder)
        insertcamera(builder, x, y, z, (float)ax, (float)ay, (float)az);
}

void zo_importer3d_sceneinsertcameratarget(zo_timporter3d *builder, int32_t roll, float x, float y,
                                           float z, float tx, float ty, float tz)
{
    if (!builder)
        return;
    // The line from the camera to its target yields only two angles. It says nothing about
    // rotation around that line, which is why the roll is a separate argument and becomes the
    // third angle.
    int32_t ax = 0, ay = 0;
    zo_eng3d_vectortoangle(x, y, z, tx, ty, tz, &ax, &ay);
    insertcamera(builder, x, y, z, (float)ax, (float)ay, (float)roll);
}

// The rotation reaches angles by way of a matrix, since camera keys hold angles while object keys
// hold quaternions. The position takes no part in the conversion and goes to the key as given.
void zo_importer3d_sceneinsertcameraquatern(zo_timporter3d *builder, float x, float y, float z,
                                            float qx, float qy, float qz, float qw)
{
    if (!builder)
        return;
    zo_teng3dquatern *q = zo_eng3d_quaternnew();
    zo_teng3dmatrix *m = zo_eng3d_newmatrix();
    zo_eng3d_quaternsetang(q, qx, qy, qz, qw);
    zo_eng3d_quaterntomatrix(q, m);
    int32_t a1 = 0, a2 = 0, a3 = 0;
    zo_eng3d_matrixtoanglexzy(m, &a1, &a2, &a3);
    // The angles are already in local variables here, so both temporaries can be released before
    // the key is added.
    zo_eng3d_freematrix(m);
    zo_eng3d_quaternfree(q);
    insertcamera(builder, x, y, z, (float)a1, (float)a2, (float)a3);
}

/* ---------------------------------------------------------------- render texts */

// The part of text before its first "_" (the whole text when it has none).
static void beforeunderscore(char *out, const char *text)
{
    // The copy is cut, not the source, so the caller's text stays whole; out needs room for the
    // full text and not just the part kept. For example "abc_12" leaves "abc", and a leading
    // underscore leaves an empty text.
    zo_str_copy(out, text);
    char *u = strchr(out, '_');
    if (u)
        *u = 0;
}

// Turns a render text into a mode index by trying the closest reading first: the whole text as a
// short name, then as a full name, then its part before the underscore as a short name. Only when
// these fail, and a material name is given, is that name tried, and the flat mode closes the
// search. The result is therefore never negative.
int32_t zo_importer3d_resolverender(const char *render, const char *material)
{
    char part[512];
    const char *text = render ? render : "";
    int32_t mode = zo_baseed_getrendershortnameindex(text);
    if (mode < 0)
        mode = zo_baseed_getrendernameindex(text);
    // Without an underscore the part would equal the whole text, which has already failed as a
    // short name, so the lookup is skipped.
    if (mode < 0 && strchr(text, '_')) {
        beforeunderscore(part, text);
        mode = zo_baseed_getrendershortnameindex(part);
    }
    if (mode < 0 && material) {
        mode = zo_baseed_getrendernameindex(material);
        // No underscore test is needed here: a material name without one comes back whole and is
        // tried as a short name for the first time.
        if (mode < 0) {
            beforeunderscore(part, material);
            mode = zo_baseed_getrendershortnameindex(part);
        }
    }
    return mode < 0 ? RENDER_FLAT : mode;
}

// Stores the short name of the resolved mode instead of the text received, so different spellings
// of one mode end up equal and an unknown text is recorded as the flat mode.
static void storerender(char *out, const char *render, const char *material)
{
    zo_baseed_getindexedrendershortname(zo_importer3d_resolverender(render, material), out);
}

/* ---------------------------------------------------------------- materials */

static zo_timporter3dmaterial *currentmaterial(zo_timporter3d *builder)
{
    // The last material inserted is the one that setters and channels apply to. Before the first
    // insert there is none, and callers drop the call.
    return builder ? (zo_timporter3dmaterial *)zo_xarray_getcellend(builder->material, 0) : nullptr;
}

// Starts a new material, which becomes the current one. Names are not checked for duplicates:
// faces take the first material of a name, so a second one of the same name can still be
// configured but is never picked by a face.
void zo_importer3d_materialinsert(zo_timporter3d *builder, const char *name)
{
    if (!builder)
        return;
    auto *m = (zo_timporter3dmaterial *)append(builder->material);
    if (!m)
        return;
    zo_str_copy(m->name, name);
    // These fields start with values other than zero; the setters below may replace them until the
    // next material is inserted.
    m->effectchannel = 3;
    m->smoothinggroup = 1;
    m->mipmap = 1;
    m->filtering = 1;
    m->compression = 1;
}

// Fills the next channel of a material or an object, whose records hold the same channel
// arrays; the caller has checked that a channel is free.
template <typename R>
static void addchannel(R *r, const char *texture, const char *render, const char *owner,
                       int32_t alpha, int32_t red, int32_t green, int32_t blue)
{
    // nbchannel is both the number of filled channels and the index of the next free one, so it is
    // raised last: with one channel present, slot 1 is filled and the count becomes 2.
    const int32_t c = r->nbchannel;
    zo_str_copy(r->texture[c], texture);
    storerender(r->render[c], render, owner);
    r->alpha[c] = clamp(alpha, 0, 255);
    r->red[c] = clamp(red, 0, 255);
    r->green[c] = clamp(green, 0, 255);
    r->blue[c] = clamp(blue, 0, 255);
    r->nbchannel++;
}

void zo_importer3d_materialinsertchannel(zo_timporter3d *builder, zo_tbitmap *picture,
                                         const char *texture, const char *render, int32_t alpha,
                                         int32_t red, int32_t green, int32_t blue)
{
    zo_timporter3dmaterial *m = currentmaterial(builder);
    // Channels beyond ZO_IMPORTER3D_NBCHANNEL are dropped, and the picture passed with them is not
    // stored.
    if (!m || m->nbchannel >= ZO_IMPORTER3D_NBCHANNEL)
        return;
    // The picture must be stored before addchannel, which raises nbchannel; afterwards the same
    // expression would address the following slot.
    m->picture[m->nbchannel] = picture;
    // Only the first channel may derive its render mode from the material's name. Later channels
    // pass null, so an unknown render text there becomes flat and does not repeat the first
    // channel's mode.
    addchannel(m, texture, render, m->nbchannel == 0 ? m->name : nullptr, alpha, red, green, blue);
}

// The parent is recorded by name without a lookup, so it need not have been inserted yet.
void zo_importer3d_materialsetparent(zo_timporter3d *builder, const char *name)
{
    zo_timporter3dmaterial *m = currentmaterial(builder);
    if (m)
        zo_str_copy(m->parent, name);
}

// clang-format off
#define IMPORTER3D_MATERIALSETTERS(X) \
    X(collisionid, collisionid) \
    X(hidden, hidden) \
    X(lod, lod) \
    X(zlimit, zlimit) \
    X(twosided, twosided) \
    X(effectchannel, effectchannel) \
    X(smoothinggroup, smoothinggroup) \
    X(smoothlight, smoothlight) \
    X(simplelight, simplelight) \
    X(sprite, sprite) \
    X(facemap, facemap) \
    X(cubemap, cubemap) \
    X(spheremap, spheremap) \
    X(forcenormal, forcenormal) \
    X(envlight, envlight) \
    X(envmap, envmap) \
    X(refmap, refmap) \
    X(absmap, absmap) \
    X(mipmap, mipmap) \
    X(filtering, filtering) \
    X(compression, compression) \
    X(dynamic, dynamic)
// clang-format on

#define GEN_MATERIALSETTER(name, field)                                                            \
    void zo_importer3d_materialset##name(zo_timporter3d *builder, int32_t value)                   \
    {                                                                                              \
        zo_timporter3dmaterial *m = currentmaterial(builder);                                      \
        if (m)                                                                                     \
            m->field = value;                                                                      \
    }
// Makes one setter per row, each writing its field in the current material only. Values are stored
// unchecked, and a call made before any material exists has no effect.
IMPORTER3D_MATERIALSETTERS(GEN_MATERIALSETTER)

static void setanim(zo_timporter3d *builder, int32_t zo_timporter3dmaterial::*kind, int32_t speed,
                    int32_t sizex, int32_t sizey)
{
    // kind selects which animation flag to raise, but speed and sizes are shared by the four
    // kinds. A second call with another kind therefore replaces the numbers of the first while
    // leaving its flag set.
    zo_timporter3dmaterial *m = currentmaterial(builder);
    if (!m)
        return;
    m->*kind = 1;
    m->animspeed = speed;
    m->animsizex = sizex;
    m->animsizey = sizey;
}

void zo_importer3d_materialsetanimblock(zo_timporter3d *builder, int32_t speed, int32_t sizex,
                                        int32_t sizey)
{
    setanim(builder, &zo_timporter3dmaterial::animblock, speed, sizex, sizey);
}
void zo_importer3d_materialsetanimscroll(zo_timporter3d *builder, int32_t speed, int32_t sizex,
                                         int32_t sizey)
{
    setanim(builder, &zo_timporter3dmaterial::animscroll, speed, sizex, sizey);
}
void zo_importer3d_materialsetanimwave(zo_timporter3d *builder, int32_t speed, int32_t sizex,
                                       int32_t sizey)
{
    setanim(builder, &zo_timporter3dmaterial::animwave, speed, sizex, sizey);
}
void zo_importer3d_materialsetanimtexture(zo_timporter3d *builder, int32_t speed, int32_t sizex,
                                          int32_t sizey)
{
    setanim(builder, &zo_timporter3dmaterial::animtexture, speed, sizex, sizey);
}

/* ---------------------------------------------------------------- objects */

static zo_timporter3dobject *currentobject(zo_timporter3d *builder)
{
    // The last object inserted receives vertices, faces, keys, channels and settings. Once another
    // object is inserted, the calls here can no longer reach the earlier one.
    return builder ? (zo_timporter3dobject *)zo_xarray_getcellend(builder->object, 0) : nullptr;
}

// Opens a new object with its pivot and its own empty vertex, face and key lists. The later
// inserts append to these lists without checking that they exist, so they have to be created here.
void zo_importer3d_objinsert(zo_timporter3d *builder, const char *name, float x, float y, float z)
{
    if (!builder)
        return;
    auto *o = (zo_timporter3dobject *)append(builder->object);
    if (!o)
        return;
    zo_str_copy(o->name, name);
    o->pivotx = x;
    o->pivoty = y;
    o->pivotz = z;
    o->vertex = newlist((int32_t)sizeof(zo_timporter3dvertex));
    o->face = newlist((int32_t)sizeof(zo_timporter3dface));
    // Keys use the quaternion record for position and rotation together, whichever of the three
    // key functions supplies them.
    o->key = newlist((int32_t)sizeof(zo_teng3dquatern));
}

void zo_importer3d_objinsertchannel(zo_timporter3d *builder, const char *texture,
                                    const char *render, int32_t alpha, int32_t red, int32_t green,
                                    int32_t blue)
{
    zo_timporter3dobject *o = currentobject(builder);
    if (!o || o->nbchannel >= ZO_IMPORTER3D_NBCHANNEL)
        return;
    // Objects pass no owner name, so unlike a material's first channel an unknown render text
    // always becomes flat.
    addchannel(o, texture, render, nullptr, alpha, red, green, blue);
}

// Kept as a name only, so an object can name a parent that arrives later in the stream.
void zo_importer3d_objsetparent(zo_timporter3d *builder, const char *name)
{
    zo_timporter3dobject *o = currentobject(builder);
    if (o)
        zo_str_copy(o->parent, name);
}

// clang-format off
#define IMPORTER3D_OBJSETTERS(X) \
    X(collisionid, collisionid) \
    X(empty, empty) \
    X(hidden, hidden) \
    X(lod, lod) \
    X(zlimit, zlimit) \
    X(explode, explode) \
    X(twosided, twosided) \
    X(effectchannel, effectchannel) \
    X(smoothlight, smoothlight) \
    X(simplelight, simplelight) \
    X(sprite, sprite) \
    X(facemap, facemap) \
    X(cubemap, cubemap) \
    X(spheremap, spheremap) \
    X(forcenormal, forcenormal) \
    X(envlight, envlight) \
    X(envmap, envmap) \
    X(refmap, refmap) \
    X(absmap, absmap)
// clang-format on

#define GEN_OBJSETTER(name, field)                                                                 \
    void zo_importer3d_objset##name(zo_timporter3d *builder, int32_t value)                        \
    {                                                                                              \
        zo_timporter3dobject *o = currentobject(builder);                                          \
        if (o)                                                                                     \
            o->field = value;                                                                      \
    }
// The object counterpart of the material setters: values go unchecked into the current object, and
// are lost if there is none.
IMPORTER3D_OBJSETTERS(GEN_OBJSETTER)

static void insertkey(zo_timporter3dobject *o, float x, float y, float z, float qx, float qy,
                      float qz, float qw)
{
    // The common end of the three animation key functions. Keys carry no time of their own; their
    // order in the list is the order of the calls.
    auto *k = (zo_teng3dquatern *)append(o->key);
    if (!k)
        return;
    *k = zo_teng3dquatern{x, y, z, qx, qy, qz, qw};
}

void zo_importer3d_objinsertanimquatern(zo_timporter3d *builder, float x, float y, float z,
                                        float qx, float qy, float qz, float qw)
{
    zo_timporter3dobject *o = currentobject(builder);
    if (o)
        insertkey(o, x, y, z, qx, qy, qz, qw);
}

// The nine cells are converted to a quaternion so that matrix keys match the other keys. The
// position stays outside the matrix and is stored as given.
void zo_importer3d_objinsertanimmatrix(zo_timporter3d *builder, float x, float y, float z, float m0,
                                       float m1, float m2, float m3, float m4, float m5, float m6,
                                       float m7, float m8)
{
    zo_timporter3dobject *o = currentobject(builder);
    if (!o)
        return;
    const float cells[9] = {m0, m1, m2, m3, m4, m5, m6, m7, m8};
    zo_teng3dmatrix *m = zo_eng3d_newmatrix();
    for (int32_t i = 0; i < 9; i++)
        zo_eng3d_matrixsetcell(m, i, cells[i]);
    zo_teng3dquatern *q = zo_eng3d_quaternnew();
    zo_eng3d_matrixtoquatern(m, q);
    float qx = 0, qy = 0, qz = 0, qw = 0;
    // The components are copied out before the quaternion is released, since insertkey needs them
    // afterwards.
    zo_eng3d_quaterngetang(q, &qx, &qy, &qz, &qw);
    zo_eng3d_quaternfree(q);
    zo_eng3d_freematrix(m);
    insertkey(o, x, y, z, qx, qy, qz, qw);
}

// Takes angles first and position second, the reverse of the quaternion and matrix forms. Only the
// rotation part of the temporary quaternion is used.
void zo_importer3d_objinsertanimangle(zo_timporter3d *builder, int32_t ax, int32_t ay, int32_t az,
                                      float x, float y, float z)
{
    zo_timporter3dobject *o = currentobject(builder);
    if (!o)
        return;
    zo_teng3dquatern q{};
    zo_eng3d_angletoquatern(&q, ax, ay, az);
    insertkey(o, x, y, z, q.qx, q.qy, q.qz, q.qw);
}

/* ---------------------------------------------------------------- vertices and faces */

void zo_importer3d_vertexinsert(zo_timporter3d *builder, float x, float y, float z)
{
    // The vertex goes to the current object, and its place in that object's list, counted from 0,
    // is the index that indexed faces use. Coordinates are stored as given, without subtracting
    // the pivot.
    zo_timporter3dobject *o = currentobject(builder);
    if (!o)
        return;
    auto *v = (zo_timporter3dvertex *)append(o->vertex);
    if (!v)
        return;
    v->x = x;
    v->y = y;
    v->z = z;
}

// Adds one bone influence to a vertex. Influences are appended without looking for an earlier one
// of the same bone, and the weight is neither clamped nor balanced against the others.
static void addweight(zo_timporter3dobject *o, zo_timporter3dvertex *v, int32_t weight,
                      const char *bone)
{
    // The list is made with the first weight, so a vertex without bones keeps a null list.
    if (!v->weight)
        v->weight = newlist((int32_t)sizeof(zo_timporter3dweight));
    auto *w = (zo_timporter3dweight *)append(v->weight);
    if (!w)
        return;
    const char *text = bone ? bone : "";
    // The name is cut to leave room for the terminating zero in the fixed bone array; a null name
    // is stored as empty.
    const size_t n = strnlen(text, ZO_IMPORTER3D_BONESIZE - 1);
    memcpy(w->bone, text, n);
    w->bone[n] = 0;
    // The bone is known only by name at this stage, and -1 cannot be mistaken for the valid index
    // 0.
    w->boneindex = -1;
    w->weight = weight;
    // One weighted vertex is enough to mark the whole object as skinned.
    o->flags |= ZO_IMPORTER3D_SKINNED;
}

void zo_importer3d_vertexweight(zo_timporter3d *builder, int32_t weight, const char *bone)
{
    zo_timporter3dobject *o = currentobject(builder);
    if (!o)
        return;
    // Only the newest vertex is weighted. After a face given by coordinates that is its third
    // corner, so faceweight is the call that covers all three.
    auto *v = (zo_timporter3dvertex *)zo_xarray_getcellend(o->vertex, 0);
    if (v)
        addweight(o, v, weight, bone);
}

// Appends a face on the three vertices, naming the first material of that name.
static void insertface(zo_timporter3d *builder, zo_timporter3dobject *o, int32_t a, int32_t b,
                       int32_t c, const char *material)
{
    auto *f = (zo_timporter3dface *)append(o->face);
    if (!f)
        return;
    const int32_t corners[3] = {a, b, c};
    for (int32_t k = 0; k < 3; k++)
        f->corner[k].vertex = corners[k];
    // Same starting group as a new material; facesetsmoothinggroup can replace it.
    f->smoothinggroup = 1;
    // The name is resolved once, at this moment, so the material must already be in the list. The
    // first match wins and is marked as used. Without a match no material is marked and the face
    // keeps the index its new cell came with.
    const int32_t n = importer3d_count(builder->material);
    for (int32_t i = 0; i < n; i++) {
        zo_timporter3dmaterial *m = importer3d_material(builder, i);
        if (zo_str_cmpcase(m->name, material ? material : "") == 0) {
            f->material = i;
            m->used = 1;
            return;
        }
    }
}

// Adds three vertices of its own for the face, even where equal ones exist, and then joins them.
// In an object with 6 vertices the face gets corners 6, 7 and 8.
void zo_importer3d_faceinsert(zo_timporter3d *builder, const char *material, float x1, float y1,
                              float z1, float x2, float y2, float z2, float x3, float y3, float z3)
{
    zo_timporter3dobject *o = currentobject(builder);
    if (!o)
        return;
    const float p[3][3] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}};
    const int32_t first = importer3d_count(o->vertex);
    for (const auto &q : p)
        zo_importer3d_vertexinsert(builder, q[0], q[1], q[2]);
    // Vertex inserts report no failure, so the count is compared instead: starting from 6 it has
    // to be 9. Otherwise no face is made, because its corners could point at missing vertices;
    // vertices that did get in remain.
    if (importer3d_count(o->vertex) != first + 3)
        return;
    insertface(builder, o, first, first + 1, first + 2, material);
}

// Joins vertices already present in the current object, which lets faces share them. The indices
// count within that object, not across the scene.
void zo_importer3d_faceinsertindexed(zo_timporter3d *builder, int32_t index1, int32_t index2,
                                     int32_t index3, const char *material)
{
    zo_timporter3dobject *o = currentobject(builder);
    if (!o)
        return;
    const int32_t n = importer3d_count(o->vertex);
    // All three indices are tested before anything is appended, so a bad one leaves the object
    // unchanged. With 4 vertices, 0 to 3 are accepted and 4 is refused; repeated indices are not
    // rejected.
    for (int32_t i : {index1, index2, index3})
        if (i < 0 || i >= n)
            return;
    insertface(builder, o, index1, index2, index3, material);
}

// Finds the newest face of the current object, or null if that object has none yet, even when
// earlier objects do. The owner is handed back as well because corner indices mean something only
// within its vertex list.
static zo_timporter3dface *lastface(zo_timporter3d *builder, zo_timporter3dobject **owner)
{
    zo_timporter3dobject *o = currentobject(builder);
    if (owner)
        *owner = o;
    return o ? (zo_timporter3dface *)zo_xarray_getcellend(o->face, 0) : nullptr;
}

void zo_importer3d_faceweight(zo_timporter3d *builder, int32_t weight1, const char *bone1,
                              int32_t weight2, const char *bone2, int32_t weight3,
                              const char *bone3)
{
    zo_timporter3dobject *o = nullptr;
    zo_timporter3dface *f = lastface(builder, &o);
    if (!f)
        return;
    const int32_t weights[3] = {weight1, weight2, weight3};
    const char *bones[3] = {bone1, bone2, bone3};
    for (int32_t k = 0; k < 3; k++) {
        // Weights belong to vertices and not to corners, so a vertex shared by two faces receives
        // an entry from each face that is weighted.
        auto *v = (zo_timporter3dvertex *)importer3d_cell(o->vertex, f->corner[k].vertex);
        if (v)
            addweight(o, v, weights[k], bones[k]);
    }
}

void zo_importer3d_facesetcolor(zo_timporter3d *builder, int32_t red1, int32_t green1,
                                int32_t blue1, int32_t red2, int32_t green2, int32_t blue2,
                                int32_t red3, int32_t green3, int32_t blue3)
{
    zo_timporter3dface *f = lastface(builder, nullptr);
    if (!f)
        return;
    // One color per corner, kept apart from the single color that each channel of the face
    // carries. Every component is clamped separately.
    const int32_t c[3][3] = {{red1, green1, blue1}, {red2, green2, blue2}, {red3, green3, blue3}};
    for (int32_t k = 0; k < 3; k++) {
        f->corner[k].red = clamp(c[k][0], 0, 255);
        f->corner[k].green = clamp(c[k][1], 0, 255);
        f->corner[k].blue = clamp(c[k][2], 0, 255);
    }
}

// Adds a texture layer to the newest face: coordinates per corner, and one color, render text and
// texture name for the whole layer. A face that already has ZO_IMPORTER3D_NBCHANNEL layers is left
// as it is.
void zo_importer3d_faceinsertchannel(zo_timporter3d *builder, int32_t alpha, int32_t red,
                                     int32_t green, int32_t blue, const char *texture,
                                     const char *render, float u1, float v1, float u2, float v2,
                                     float u3, float v3)
{
    zo_timporter3dface *f = lastface(builder, nullptr);
    if (!f || f->nbchannel >= ZO_IMPORTER3D_NBCHANNEL)
        return;
    const int32_t c = f->nbchannel;
    const float uv[3][2] = {{u1, v1}, {u2, v2}, {u3, v3}};
    // The coordinates are regrouped from three pairs into per-corner arrays indexed by channel,
    // and are stored without scaling or wrapping.
    for (int32_t k = 0; k < 3; k++) {
        f->corner[k].u[c] = uv[k][0];
        f->corner[k].v[c] = uv[k][1];
    }
    f->alpha[c] = clamp(alpha, 0, 255);
    f->red[c] = clamp(red, 0, 255);
    f->green[c] = clamp(green, 0, 255);
    f->blue[c] = clamp(blue, 0, 255);
    char text[512];
    // No material name is passed, so an unknown render text becomes flat. The result is duplicated
    // at once because the same buffer is reused for the texture name below.
    storerender(text, render, nullptr);
    f->render[c] = importer3d_strdup(text);
    // Only the file name and extension are kept, so "maps/wall.tga" is stored as "wall.tga",
    // whereas material and object channels copy their texture text as given. Without a texture the
    // pointer is not set, and freefacetexts handles both cases.
    if (texture && texture[0]) {
        char ext[512];
        zo_str_getfilename(text, texture);
        zo_str_getfileextension(ext, texture);
        zo_str_append(text, ".");
        zo_str_append(text, ext);
        f->texture[c] = importer3d_strdup(text);
    }
    // Raised last, once the slot is complete, because c and the capacity test both depend on the
    // old count.
    f->nbchannel++;
}

void zo_importer3d_facesettwosided(zo_timporter3d *builder, int32_t value)
{
    // This setter and the two after it change the newest face only, so they must be called before
    // the next face is inserted.
    zo_timporter3dface *f = lastface(builder, nullptr);
    if (f)
        f->twosided = value;
}

void zo_importer3d_faceseteffectchannel(zo_timporter3d *builder, int32_t value)
{
    zo_timporter3dface *f = lastface(builder, nullptr);
    if (f)
        f->effectchannel = value;
}

void zo_importer3d_facesetsmoothinggroup(zo_timporter3d *builder, int32_t value)
{
    zo_timporter3dface *f = lastface(builder, nullptr);
    if (f)
        f->smoothinggroup = value;
}

/* ---------------------------------------------------------------- lights */

void zo_importer3d_lightinsert(zo_timporter3d *builder, const char *name, int32_t red,
                               int32_t green, int32_t blue, float x, float y, float z, float radius)
{
    // Written as a negated comparison so that a radius that is not a number is refused along with
    // zero and negative ones. Lights belong to the builder, not to the current object, and can be
    // inserted at any point in the stream.
    if (!builder || !(radius > 0.0f))
        return;
    auto *l = (zo_timporter3dlight *)append(builder->light);
    if (!l)
        return;
    zo_str_copy(l->name, name);
    l->x = x;
    l->y = y;
    l->z = z;
    l->radius = radius;
    l->red = clamp(red, 0, 255);
    l->green = clamp(green, 0, 255);
    l->blue = clamp(blue, 0, 255);
}

/* ---------------------------------------------------------------- pictures */

zo_tbitmap *zo_importer3d_loadbitmap(const char *path)
{
    // Tries the path as given and, if that does not load, the bare file name, which helps when a
    // scene names a folder that is not present here. An empty path is refused before any loading.
    if (!path || !path[0])
        return nullptr;
    zo_tbitmap *picture = zo_bitmap_loadall(path);
    if (picture)
        return picture;
    // Rebuilds the name without its folder, in the same way as the face channels do, so
    // "maps/wall.tga" is retried as "wall.tga". If this fails too, the caller receives whatever
    // the second load answers.
    char name[512], ext[512];
    zo_str_getfilename(name, path);
    zo_str_getfileextension(ext, path);
    zo_str_append(name, ".");
    zo_str_append(name, ext);
    return zo_bitmap_loadall(name);
}
