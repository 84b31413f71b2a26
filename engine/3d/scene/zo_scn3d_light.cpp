// Light of a scene as vertex colour: the environment light colour, the baking tools
// that change the baked colours (ambient, omni lights with and without shadows,
// radiosity, smoothing) and the per-frame lights that change the colours drawn this
// frame and mark the objects they reach, so that the display's reset restores them.
#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/scene/zo_scn3d_collide.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_profile.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winboxdialog.h"

using namespace scn3dvec;

// Holds the parameters of one static light while its callbacks run. staticlight fills it,
// staticcallback reads it and sets lit in it, so two static lights cannot be worked on at the same
// time.
static zo_tscn3daddomnicb scn3d_addomnicb;
zo_tscn3daddomnicb *const ptr_tscn3daddomnicb = &scn3d_addomnicb;

static const char light_source[] = "zo_scn3d";

namespace
{

// The value is bits 2 to 6, one for each kind listed below. normalterm tests them with a bitwise
// and, so one set bit is enough.
enum : uint32_t {
    // force normal, environment light, environment map, reflection map, absolute map:
    // the per-frame lights weigh these objects by their transformed normals
    NORMALTERM = 0x7C,
};

enum { RED = 1, GREEN = 2, BLUE = 3 }; // bytes of a colour; byte 0 is alpha

// A colour byte plus a signed amount, kept within 0 ... 255.
uint8_t clampbyte(double v)
{
    // The bounds are tested before the cast, so a number beyond a byte never reaches it. The cast
    // drops the fraction: 254.9 gives 254.
    return v <= 0.0 ? 0 : (v >= 255.0 ? 255 : (uint8_t)v);
}

// byte + trunc(amount), kept within 0 ... 255: a negative amount never wraps a byte.
void addlight(uint8_t *color, float r, float g, float b)
{
    // The amount is truncated before the sum, so a fraction below 1 changes nothing in either
    // direction: 100 with -0.9 stays 100. 200 with 80.7 becomes 280 and is held at 255.
    color[RED] = clampbyte(color[RED] + std::trunc((double)r));
    color[GREEN] = clampbyte(color[GREEN] + std::trunc((double)g));
    color[BLUE] = clampbyte(color[BLUE] + std::trunc((double)b));
}

// trunc(v) as an int, held within the int's range.
int32_t truncated(float v)
{
    // 2147483520 is the largest float below 2 to the power 31, where floats lie 128 apart. Casting
    // a larger float to int32_t would be undefined, so the limits are applied first.
    return v >= 2147483520.0f ? 2147483520 : (v <= -2147483520.0f ? -2147483520 : (int32_t)v);
}

int32_t clamp255(int32_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Needed wherever the drawn colours change or must be worked out again. The flag is set here and
// not cleared by the lights, so marking an object twice does no harm.
void mark(zo_tobj3d *o)
{
    o->flags |= ZO_OBJ3D_DYNAMICLIGHTSET;
}

// The point of a face point in the buffer of 3 floats per point, or null when it names
// no point or the buffer is missing.
const float *pointof(const zo_tobj3d *o, const float *buffer, const zo_tobj3dfacepoint &p)
{
    return buffer && p.point >= 0 && p.point < o->nbpoint ? buffer + p.point * 3 : nullptr;
}

// Bounding sphere centre in camera space, for lights compared with transformed points. The light
// position must be in that same space.
vec cameracentre(const zo_tobj3d *o)
{
    return {o->posdstx + o->spheredstx, o->posdsty + o->spheredsty, o->posdstz + o->spheredstz};
}

// Bounding sphere centre in scene space, from the untransformed position. The static lights use
// it, as their light and camera positions are scene positions too.
vec scenecentre(const zo_tobj3d *o)
{
    return {o->posx + o->spherex, o->posy + o->spherey, o->posz + o->spherez};
}

// The progress of a baking tool in steps of 1/256, each shown once: in a window asked
// for only from an installed toolkit, and as per cent lines in console mode.
struct progress {
    // The pointer is kept, not the text, so the string must outlive the object. The callers here
    // pass literals.
    const char *text;
    zo_twbwindow *window;
    // Starts at 0 because the constructor has already reported 0, so a first show(0) stays silent.
    int32_t shown = 0;

    explicit progress(const char *what)
        : text(what), window(zo_winbox_isinstalled() ? zo_winbox_installprogress(-1, -1) : nullptr)
    {
        zo_winbox_progress(window, text, 2, 0);
    }
    void show(int32_t value)
    {
        if (value == shown)
            return;
        shown = value;
        zo_winbox_progress(window, text, 2, value);
    }
    // Reports 256, the full bar, on whatever path the tool leaves its scope, then removes the
    // window if one was opened.
    ~progress()
    {
        zo_winbox_progress(window, text, 2, 256);
        if (window)
            zo_winbox_uninstallprogress(window);
    }
};

// For every face point the face and corner that own it: the first face whose corner
// names it. Faces whose corners leave the array own nothing.
struct owners {
    // Both arrays stay null for an object without face points. An entry of -1 in face means that
    // no face owns the point, and corner is then not set, so face must be checked first.
    int32_t *face = nullptr;
    int32_t *corner = nullptr;

    explicit owners(const zo_tobj3d *o)
    {
        if (o->nbfacepoint <= 0)
            return;
        const int32_t bytes = o->nbfacepoint * (int32_t)sizeof(int32_t);
        face = (int32_t *)zo_mem_allocdebug(bytes, light_source, __LINE__);
        corner = (int32_t *)zo_mem_allocdebug(bytes, light_source, __LINE__);
        for (int32_t j = 0; j < o->nbfacepoint; j++)
            face[j] = -1;
        // The faces are walked backwards so that the lowest index is written last and wins. If
        // faces 5 and 2 both cover face point 7, face 5 claims it first and face 2 then replaces
        // it.
        for (int32_t f = o->nbface - 1; f >= 0; f--) {
            const zo_tobj3dface &fc = o->face[f];
            if (fc.firstfacepoint < 0 || fc.firstfacepoint + (int32_t)fc.nbpoint > o->nbfacepoint)
                continue;
            for (int32_t c = 0; c < fc.nbpoint; c++) {
                face[fc.firstfacepoint + c] = f;
                corner[fc.firstfacepoint + c] = c;
            }
        }
    }
    ~owners()
    {
        if (face)
            zo_mem_deallocdebug(face, light_source, __LINE__);
        if (corner)
            zo_mem_deallocdebug(corner, light_source, __LINE__);
    }
    // A copy would hold the same two arrays and free them a second time.
    owners(const owners &) = delete;
    owners &operator=(const owners &) = delete;
};

// The unit normal of the plane through the first three transformed corners of a face.
bool faceplane(const zo_tobj3d *o, int32_t f, vec *n)
{
    // The corner range of f is not checked here. bakeomni passes a face taken from owners, which
    // has already left out faces whose corners leave the array.
    const zo_tobj3dface &fc = o->face[f];
    if (fc.nbpoint < 3)
        return false;
    const float *q[3];
    for (int32_t k = 0; k < 3; k++) {
        q[k] = pointof(o, o->pointdst, o->facepoint[fc.firstfacepoint + k]);
        if (!q[k])
            return false;
    }
    *n = unit(cross(sub(at(q[1]), at(q[0])), sub(at(q[2]), at(q[1]))));
    return true;
}

// The baking omni light on the transformed points, with or without shadows.
int32_t bakeomni(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b, vec light, float radius,
                 bool shadows)
{
    if (!scene)
        return 0;
    // Negative colours become 0, so a baked omni can brighten but never darken, unlike the
    // per-frame omni lights, which take signed amounts.
    r = clamp255(r), g = clamp255(g), b = clamp255(b);
    // Tiny lights are dropped before any message or window appears. The limit also keeps the later
    // division by radius away from zero.
    if (radius < 0.1f)
        return 0;
    const char *text = shadows ? "Adding raytraced omni..." : "Adding omni...";
    zo_winbox_printconsol(text);
    progress bar(text);
    int32_t lit = 0;
    const int32_t n = scene->nbobj3d;
    for (int32_t i = 0; i < n; i++) {
        // True when the step of 1/256 differs from the previous object's. With 1000 objects, i = 3
        // gives 768 / 1000 = 0 and is passed over, while i = 4 gives 1024 / 1000 = 1 and is shown.
        if ((256 * i) / n != (256 * (i - 1)) / n)
            bar.show((256 * i) / n);
        zo_tobj3d *o = &scene->obj3d[i];
        // Centre and light are compared in camera space, so the objects must have been transformed
        // before the call, and one without transformed points is skipped.
        const vec c = sub(cameracentre(o), light);
        if (!o->pointdst || zo_eng3d_sqrt(dot(c, c)) > o->radius + radius)
            continue;
        // Set once the two spheres meet, even if no point of the object then receives light.
        lit = 1;
        owners own(o);
        for (int32_t j = 0; j < o->nbfacepoint; j++) {
            zo_tobj3dfacepoint &fp = o->facepoint[j];
            const float *pp = pointof(o, o->pointdst, fp);
            if (!pp)
                continue;
            const vec p = at(pp);
            const vec toward = sub(light, p);
            const float d = zo_eng3d_sqrt(dot(toward, toward));
            // Written as a negated test so that a distance that is not a number is rejected too.
            // Past this line the falloff factor is above 0.
            if (!(d < radius))
                continue;
            // The ray runs from the light to the point with a thickness of 0. The end position
            // goes in as the point itself and is read back as the place of the hit.
            if (shadows) {
                float ex = p.x, ey = p.y, ez = p.z, nx, ny, nz;
                int32_t hitobject = -1, hitface = -1;
                if (zo_scn3d_testcol3dcylinderdst(scene, 0, light.x, light.y, light.z, 0.0f, &ex,
                                                  &ey, &ez, &hitobject, &hitface, &nx, &ny, &nz)) {
                    // A hit closer to the point than weldingsize counts as the surface the point
                    // lies on. Without this tolerance a face would put its own corners in shadow.
                    const vec gap = sub({ex, ey, ez}, p);
                    if (zo_eng3d_sqrt(dot(gap, gap)) >= ptr_teng3d->weldingsize)
                        continue; // something lies between the light and the point
                }
            }
            // The light falls off linearly to 0 at the radius: with radius 100 and distance 25, k
            // is 0.75 and a red of 200 gives 150.
            const float k = 1.0f - d / radius;
            float lr = r * k, lg = g * k, lb = b * k;
            // These objects ignore their normals and take half the light whichever way they face,
            // so the 150 above becomes 75.
            if (o->flags & ZO_OBJ3D_SIMPLELIGHT) {
                lr *= 0.5f, lg *= 0.5f, lb *= 0.5f;
            } else {
                // A face point that no face owns has no normal to weigh the light with and is left
                // as it is. With shadows the flat normal of the face is used, without them the
                // normal of the face point.
                const int32_t f = own.face ? own.face[j] : -1;
                vec normal = {0.0f, 0.0f, 0.0f};
                if (f < 0 || (shadows && !faceplane(o, f, &normal)))
                    continue;
                if (!shadows)
                    zo_obj3d_getnormalfacepoint(o, f, own.corner[j], &normal.x, &normal.y,
                                                &normal.z);
                // Cosine of the angle between the normal and the direction to the light. At 0 or
                // below the surface faces away and gets nothing.
                const float s = dot(unit(toward), unit(normal));
                if (s <= 0.0f)
                    continue;
                lr *= s, lg *= s, lb *= s;
            }
            // The baked colour changes here, not the drawn one, and the object is not marked.
            addlight(fp.bakedcolor, lr, lg, lb);
        }
    }
    return lit;
}

// Lights the scene from each fan triangle of an opaque face by the baked colour of its
// first corner, from the triangle's centre with a reach of its size.
void radiateface(zo_tscn3d *scene, int32_t object, int32_t face, bool raytraced, float radiusfactor,
                 float attenuation)
{
    const zo_tobj3d *o = &scene->obj3d[object];
    const zo_tobj3dface &fc = o->face[face];
    if ((fc.flags & ZO_OBJ3DFACE_TRANSLUCENT) || fc.nbpoint < 3 || fc.firstfacepoint < 0 ||
        fc.firstfacepoint + (int32_t)fc.nbpoint > o->nbfacepoint)
        return;
    // The fan turns around corner 0: a face of four corners gives the triangles 0, 1, 2 and 0, 2,
    // 3.
    for (int32_t t = 0; t + 2 < fc.nbpoint; t++) {
        const zo_tobj3dfacepoint *corner = o->facepoint + fc.firstfacepoint;
        const float *p[3] = {pointof(o, o->point, corner[0]), pointof(o, o->point, corner[t + 1]),
                             pointof(o, o->point, corner[t + 2])};
        if (!p[0] || !p[1] || !p[2])
            continue;
        float nx, ny, nz;
        zo_eng3d_getcrossproduct(p[0][0], p[0][1], p[0][2], p[1][0], p[1][1], p[1][2], p[2][0],
                                 p[2][1], p[2][2], &nx, &ny, &nz);
        // The inner root is the length of the cross product and the outer one takes its root
        // again, so a length of 16 gives a size of 4. The reach thus grows like an edge of the
        // triangle and not like its area.
        const float size = zo_eng3d_sqrt(zo_eng3d_sqrt(nx * nx + ny * ny + nz * nz));
        // The mean of the three corners, moved by the object's position into world space. bakeomni
        // compares it with transformed points, which holds because zo_scn3d_addradiosity has set
        // the camera to zero first.
        const vec centre = add(scale(add(add(at(p[0]), at(p[1])), at(p[2])), 1.0f / 3.0f),
                               {o->posx, o->posy, o->posz});
        int32_t colour[3];
        // A baked byte of 200 with an attenuation of 0.5 gives 100. truncated keeps a very large
        // attenuation from overflowing the int, and bakeomni then limits the result to 255.
        for (int32_t c = 0; c < 3; c++)
            colour[c] = truncated(3.0f * corner[0].bakedcolor[RED + c] * attenuation / 3.0f);
        // A dark triangle would add nothing, so a pass over the whole scene is saved.
        if (colour[0] == 0 && colour[1] == 0 && colour[2] == 0)
            continue;
        // bakeomni ignores a radius below 0.1, so very small triangles give no light. The colours
        // it raises are read by the triangles that follow in the same pass, so the result depends
        // on the order of objects and faces.
        bakeomni(scene, colour[0], colour[1], colour[2], centre, radiusfactor * size, raytraced);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Environment light colour

void zo_scn3d_getenvlightcolor(zo_tscn3d *scene, float *red, float *green, float *blue)
{
    *red = scene ? scene->envred : 0.0f;
    *green = scene ? scene->envgreen : 0.0f;
    *blue = scene ? scene->envblue : 0.0f;
}

void zo_scn3d_setenvlightcolor(zo_tscn3d *scene, float red, float green, float blue)
{
    if (!scene)
        return;
    // The clamp comes before the comparison with the stored colour, so asking for 300 twice stores
    // 255 once and marks nothing the second time.
    auto clamp = [](float v) { return v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v); };
    red = clamp(red), green = clamp(green), blue = clamp(blue);
    if (red == scene->envred && green == scene->envgreen && blue == scene->envblue)
        return;
    scene->envred = red, scene->envgreen = green, scene->envblue = blue;
    // The environment colour belongs to the whole scene, so hidden objects are marked as well and
    // are up to date when shown again.
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        mark(&scene->obj3d[k]);
}

// ---------------------------------------------------------------------------
// Baking tools

void zo_scn3d_clearlight(zo_tscn3d *scene)
{
    if (!scene)
        return;
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *o = &scene->obj3d[k];
        // All four bytes are cleared, alpha included, in both the baked and the drawn colour.
        for (int32_t j = 0; j < o->nbfacepoint; j++)
            for (int32_t c = 0; c < 4; c++)
                o->facepoint[j].bakedcolor[c] = o->facepoint[j].color[c] = 0;
    }
}

// Negative amounts darken. Hidden objects are included, and the drawn colours do not change here.
void zo_scn3d_addambient(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b)
{
    if (!scene)
        return;
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *o = &scene->obj3d[k];
        for (int32_t j = 0; j < o->nbfacepoint; j++)
            addlight(o->facepoint[j].bakedcolor, (float)r, (float)g, (float)b);
    }
}

// A factor of 1 leaves a colour as it is, and the result loses its fraction: 101 times 0.5 gives
// 50. A negative factor gives 0, and alpha is not touched.
void zo_scn3d_mulambient(zo_tscn3d *scene, float r, float g, float b)
{
    if (!scene)
        return;
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *o = &scene->obj3d[k];
        for (int32_t j = 0; j < o->nbfacepoint; j++) {
            uint8_t *c = o->facepoint[j].bakedcolor;
            c[RED] = clampbyte(std::trunc((double)(c[RED] * r)));
            c[GREEN] = clampbyte(std::trunc((double)(c[GREEN] * g)));
            c[BLUE] = clampbyte(std::trunc((double)(c[BLUE] * b)));
        }
    }
}

// The position is in camera space, as the transformed points are. Answers 1 when the light's
// sphere met at least one object with transformed points.
int32_t zo_scn3d_addomni(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b, float x, float y,
                         float z, float radius)
{
    return bakeomni(scene, r, g, b, {x, y, z}, radius, false);
}

// Takes the same position and radius as zo_scn3d_addomni but casts a ray for each face point
// within the radius, and does not report whether an object was reached.
void zo_scn3d_addomniraytrace(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b, float x, float y,
                              float z, float radius)
{
    bakeomni(scene, r, g, b, {x, y, z}, radius, true);
}

void zo_scn3d_smoothlight(zo_tscn3d *scene)
{
    if (!scene)
        return;
    zo_winbox_printconsol("Smoothing light...");
    progress bar("Smoothing light...");
    const int32_t n = scene->nbobj3d;
    for (int32_t i = 0; i < n; i++) {
        // show drops repeated values, so no test is needed here even with far more than 256
        // objects.
        bar.show((256 * i) / n);
        zo_obj3d_smoothlight(scene, &scene->obj3d[i]);
    }
}

void zo_scn3d_addradiosity(zo_tscn3d *scene, int32_t passes, int32_t raytraced, float radiusfactor,
                           float attenuation)
{
    if (!scene)
        return;
    zo_winbox_printconsol("Rendering radiosity...");
    // The counts and the camera must be set before the transform below, which uses them. They are
    // not put back at the end, so a caller that draws afterwards sets its own camera.
    zo_scn3d_setcameracount(scene, 0);
    zo_scn3d_setquaterncount(scene, 0);
    zo_scn3d_setmorphcount(scene, 0);
    zo_scn3d_setcamera(scene, 0, 0, 0, 0.0f, 0.0f, 0.0f);
    // camera space is now world space: the lights below take world positions
    zo_profile_beginelementtime(ZO_PROFILE_TRANSFORM);
    // Hidden objects are transformed too, because bakeomni lights them and skips an object that
    // has no transformed points.
    for (int32_t i = scene->nbobj3d - 1; i >= 0; i--)
        zo_scn3d_transform3dobj3d(scene, &scene->obj3d[i]);
    zo_profile_endelementtime(ZO_PROFILE_TRANSFORM);
    progress bar("Rendering radiosity...");
    const int64_t n = scene->nbobj3d;
    // Each pass gives half the light of the one before, so an attenuation of 0.8 goes on to 0.4
    // and 0.2, while its sources include the light baked by earlier passes.
    for (int32_t p = 0; p < passes; p++, attenuation *= 0.5f) {
        for (int32_t i = 0; i < n; i++) {
            const zo_tobj3d *o = &scene->obj3d[i];
            // A hidden object sends out no light, though it still receives light from the others.
            if (o->flags & ZO_OBJ3D_HIDDEN)
                continue;
            // The 64-bit product cannot overflow on large scenes. With 2 passes over 100 objects,
            // object 50 of the second pass gives 150 * 256 / 200 = 192.
            bar.show((int32_t)(((int64_t)p * n + i) * 256 / ((int64_t)passes * n)));
            for (int32_t f = 0; f < o->nbface; f++)
                radiateface(scene, i, f, raytraced != 0, radiusfactor, attenuation);
        }
    }
    zo_scn3d_smoothlight(scene);
}

// ---------------------------------------------------------------------------
// Per-frame lights

void zo_scn3d_addambientdst(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b)
{
    if (!scene)
        return;
    zo_profile_beginelementtime(ZO_PROFILE_LIGHT);
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *o = &scene->obj3d[k];
        // Hidden objects are marked and changed as well, unlike in zo_scn3d_mulambientdst.
        mark(o);
        for (int32_t j = 0; j < o->nbfacepoint; j++)
            addlight(o->facepoint[j].color, (float)r, (float)g, (float)b);
    }
    zo_profile_endelementtime(ZO_PROFILE_LIGHT);
}

// Starts from the baked colour and overwrites the drawn one, so per-frame lights added earlier in
// the frame are lost. It has to come before the lights that add.
void zo_scn3d_mulambientdst(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b)
{
    if (!scene)
        return;
    zo_profile_beginelementtime(ZO_PROFILE_LIGHT);
    // Entry 0 stands in for alpha, so the colour bytes can index the array directly. The factors
    // are in 1/256: with 128, a baked 200 gives 200 * 128 >> 8 = 100. The 64-bit type keeps the
    // product from overflowing.
    const int64_t factor[4] = {0, r, g, b};
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *o = &scene->obj3d[k];
        if (o->flags & ZO_OBJ3D_HIDDEN)
            continue;
        mark(o);
        for (int32_t j = 0; j < o->nbfacepoint; j++) {
            zo_tobj3dfacepoint &p = o->facepoint[j];
            for (int32_t c = RED; c <= BLUE; c++)
                p.color[c] = clampbyte((double)((p.bakedcolor[c] * factor[c]) >> 8));
        }
    }
    zo_profile_endelementtime(ZO_PROFILE_LIGHT);
}

namespace
{

// Whether the light's sphere reaches the object's camera-space bounding sphere.
bool reaches(const zo_tobj3d *o, vec light, float radius)
{
    const vec c = sub(cameracentre(o), light);
    // Comparing squares avoids a square root. Spheres that just touch do not count as reached.
    const float reach = radius + o->radius;
    return dot(c, c) < reach * reach;
}

// Objects weighed by their normals need the transformed normals; without them the
// light falls as on any other object.
bool normalterm(const zo_tobj3d *o)
{
    // The normals are looked up by point index, so there must be exactly one per point. The equal
    // counts also let a checked point index serve for normdst.
    return (o->flags & NORMALTERM) && o->normdst && o->nbnorm == o->nbpoint;
}

} // namespace

namespace
{

// Marks every object that is not hidden and within the light's reach (with transformed
// points when points is set) and runs shade(object, face point, normals) on each of its
// face points, normals telling whether they weigh the light; answers 1 when an object
// was reached.
template <typename Shade>
int32_t eachreached(zo_tscn3d *scene, vec light, float radius, bool points, Shade shade)
{
    int32_t lit = 0;
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        zo_tobj3d *o = &scene->obj3d[k];
        if ((o->flags & ZO_OBJ3D_HIDDEN) || (points && !o->pointdst) || !reaches(o, light, radius))
            continue;
        // The object is marked before its points are shaded, so it may be marked although no point
        // ends up changed.
        mark(o);
        lit = 1;
        const bool normals = normalterm(o);
        for (int32_t j = 0; j < o->nbfacepoint; j++)
            shade(o, o->facepoint[j], normals);
    }
    return lit;
}

} // namespace

// The position is in camera space. The colours are signed and not limited here, so negative values
// make a light that darkens.
int32_t zo_scn3d_addomnidst(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b, float x, float y,
                            float z, float radius)
{
    if (!scene || radius <= 0.0f)
        return 0;
    zo_profile_beginelementtime(ZO_PROFILE_LIGHT);
    const vec light = {x, y, z};
    const float squared = radius * radius;
    const int32_t lit = eachreached(scene, light, radius, true,
                                    [&](const zo_tobj3d *o, zo_tobj3dfacepoint &fp, bool normals) {
                                        const float *p = pointof(o, o->pointdst, fp);
                                        if (!p)
                                            return;
                                        vec d = sub(at(p), light);
                                        const float dd = dot(d, d);
                                        if (dd >= squared)
                                            return;
                                        const float distance = zo_eng3d_fastsqrt(dd);
                                        float k = 1.0f - distance / radius;
                                        if (normals) {
                                            // d runs from the light to the point, so dividing by
                                            // the negative distance gives a unit vector back
                                            // towards the light. A point exactly at the light
                                            // keeps a zero vector, which gives s = 0 and no light
                                            // when normals count.
                                            if (distance != 0.0f)
                                                d = scale(d, -1.0f / distance);
                                            const float s = dot(d, at(o->normdst + fp.point * 3));
                                            if (s <= 0.0f)
                                                return;
                                            k *= s;
                                        }
                                        // Rounding near the edge can bring k to 0 although the
                                        // squared distance passed the test above.
                                        if (k > 0.0f)
                                            addlight(fp.color, r * k, g * k, b * k);
                                    });
    zo_profile_endelementtime(ZO_PROFILE_LIGHT);
    return lit;
}

// The point ax, ay, az fixes one direction and one falloff for all objects, so the light acts as
// parallel rays. Objects must still lie within the radius of x, y, z to be lit.
int32_t zo_scn3d_addparallelomnidst(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b, float ax,
                                    float ay, float az, float x, float y, float z, float radius)
{
    if (!scene || radius <= 0.0f)
        return 0;
    zo_profile_beginelementtime(ZO_PROFILE_LIGHT);
    int32_t lit = 0;
    const vec light = {x, y, z};
    vec d = sub({ax, ay, az}, light);
    const float dd = dot(d, d);
    // Beyond the radius the distance is held at the radius, so k is 0, no object is marked and the
    // answer is 0.
    const float distance = dd < radius * radius ? zo_eng3d_fastsqrt(dd) : radius;
    const float k = 1.0f - distance / radius;
    if (k > 0.0f) {
        if (distance != 0.0f)
            d = scale(d, -1.0f / distance);
        // one strength for the whole scene
        const float strength[3] = {std::trunc(r * k), std::trunc(g * k), std::trunc(b * k)};
        // Transformed points are not asked for, as the shading reads no point position. With
        // radius 100 and a distance of 50, a red of 200 has strength 100, and a normal with s =
        // 0.5 receives 50.
        lit = eachreached(scene, light, radius, false,
                          [&](const zo_tobj3d *o, zo_tobj3dfacepoint &fp, bool normals) {
                              float s = 1.0f;
                              if (normals) {
                                  const float *n = pointof(o, o->normdst, fp);
                                  s = n ? dot(d, at(n)) : 0.0f;
                                  if (s <= 0.0f)
                                      return;
                              }
                              addlight(fp.color, strength[0] * s, strength[1] * s, strength[2] * s);
                          });
    }
    zo_profile_endelementtime(ZO_PROFILE_LIGHT);
    return lit;
}

// ---------------------------------------------------------------------------
// Lights of static geometry

namespace
{

enum staticlight { AMBIENT, OMNI };

// Serves both octree nodes and objects. A null item means a node, given by its centre, half sizes
// and sphere radius: the answer is -1 when it is out of view or out of reach, otherwise 0. For an
// object the box values are ignored and the answer is 0.
int32_t staticcallback(staticlight kind, void *item, float cx, float cy, float cz, float hx,
                       float hy, float hz, float radius)
{
    zo_tscn3daddomnicb *q = ptr_tscn3daddomnicb;
    const zo_teng3dmatrix *m = q->cameramatrix;
    const vec light = {q->lightx, q->lighty, q->lightz};
    if (!item) {
        // A node must pass both the sphere and the box test against the camera before its distance
        // from the light is looked at.
        if (!(zo_eng3d_checkspherevisibility(m, q->camerax, q->cameray, q->cameraz, cx, cy, cz,
                                             radius) &
              ZO_ENG3D_VISIBLE) ||
            !(zo_eng3d_checkboxvisibility(m, q->camerax, q->cameray, q->cameraz, cx, cy, cz, hx, hy,
                                          hz) &
              ZO_ENG3D_VISIBLE))
            return -1;
        // Offsets along each axis without sign, so one comparison serves both sides of the box.
        // With a light radius of 10 and a half size of 5, an offset of 14 passes (4 < 5) and 16
        // fails (6 < 5).
        const float dx = zo_eng3d_fabsolute(light.x - cx), dy = zo_eng3d_fabsolute(light.y - cy),
                    dz = zo_eng3d_fabsolute(light.z - cz);
        const float reach = q->lightradius + radius;
        if (!(dx * dx + dy * dy + dz * dz < reach * reach) || !(dx - q->lightradius < hx) ||
            !(dy - q->lightradius < hy) || !(dz - q->lightradius < hz))
            return -1;
        return 0;
    }
    zo_tscn3d *scene = q->scene;
    // The index is turned back into an address and compared with the item, so a record that is not
    // in this scene's array is skipped.
    const int32_t i = zo_scn3d_getobj3dindex(scene, (zo_tobj3d *)item);
    zo_tobj3d *o = scene->obj3d ? &scene->obj3d[i] : nullptr;
    if (!o || o != item || (o->flags & ZO_OBJ3D_HIDDEN))
        return 0;
    const vec c = scenecentre(o);
    if (!(zo_eng3d_checkspherevisibility(m, q->camerax, q->cameray, q->cameraz, c.x, c.y, c.z,
                                         o->radius) &
          ZO_ENG3D_VISIBLE))
        return 0;
    const vec tocentre = sub(c, light);
    const float reach = q->lightradius + o->radius;
    if (dot(tocentre, tocentre) >= reach * reach)
        return 0;
    q->lit = 1;
    mark(o);
    const float r = (float)q->red, g = (float)q->green, b = (float)q->blue;
    // The sphere decides which objects are lit, but each one takes the full colour on all its face
    // points, without falloff or normals.
    if (kind == AMBIENT) {
        for (int32_t j = 0; j < o->nbfacepoint; j++)
            addlight(o->facepoint[j].color, r, g, b);
        return 0;
    }
    const vec pos = {o->posx, o->posy, o->posz};
    const float lr = q->lightradius;
    const bool normals = normalterm(o);
    for (int32_t j = 0; j < o->nbfacepoint; j++) {
        zo_tobj3dfacepoint &fp = o->facepoint[j];
        const float *p = pointof(o, o->point, fp);
        if (!p)
            continue;
        // The untransformed point plus the object's position is a scene position, like the
        // light's.
        vec d = sub(add(at(p), pos), light);
        const float dd = dot(d, d);
        if (dd >= lr * lr)
            continue;
        float k;
        if (normals) {
            const float distance = zo_eng3d_fastsqrt(dd);
            if (distance != 0.0f)
                d = scale(d, -1.0f / distance);
            const float s = dot(d, at(o->normdst + fp.point * 3));
            if (s <= 0.0f)
                continue;
            k = s * (1.0f - distance / lr);
        } else {
            k = 1.0f - zo_eng3d_sqrt(dd) / lr;
        }
        if (k <= 0.0f)
            continue;
        addlight(fp.color, k * r, k * g, k * b);
    }
    return 0;
}

int32_t staticlight(staticlight kind, zo_tscn3d *scene, zo_toctree *octree, zo_teng3dmatrix *matrix,
                    int32_t r, int32_t g, int32_t b, float camx, float camy, float camz, float lx,
                    float ly, float lz, float radius)
{
    if (!scene || radius <= 0.0f)
        return 0;
    zo_profile_beginelementtime(ZO_PROFILE_LIGHT);
    *ptr_tscn3daddomnicb = {scene, camx, camy, camz, matrix, r, g, b, lx, ly, lz, radius, 0};
    // The tests are the public callbacks, which take their light from the record filled just
    // above. That record must be complete before either branch runs, and its last field resets lit
    // to 0.
    const zo_toctreetest test =
        kind == AMBIENT ? zo_scn3d_addambientstaticcbk : zo_scn3d_addomnistaticcbk;
    // The octree lets whole nodes be dropped. Without one, or with an empty one, each object is
    // tested directly, and the zeros passed for the box do no harm because an object does not use
    // them.
    if (octree && octree->nbnode > 0) {
        zo_octree_test(octree, test, nullptr);
    } else {
        for (int32_t k = 0; k < scene->nbobj3d; k++)
            test(&scene->obj3d[k], nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    zo_profile_endelementtime(ZO_PROFILE_LIGHT);
    // The callbacks report through the shared record, so the answer is read from it after the
    // walk.
    return ptr_tscn3daddomnicb->lit;
}

} // namespace

// Works on the light held in the shared record, so that record must be filled before an octree
// walk uses this function. The second argument is not used.
int32_t zo_scn3d_addambientstaticcbk(void *object, void *, float cx, float cy, float cz, float hx,
                                     float hy, float hz, float radius)
{
    return staticcallback(AMBIENT, object, cx, cy, cz, hx, hy, hz, radius);
}

int32_t zo_scn3d_addomnistaticcbk(void *object, void *, float cx, float cy, float cz, float hx,
                                  float hy, float hz, float radius)
{
    return staticcallback(OMNI, object, cx, cy, cz, hx, hy, hz, radius);
}

// Camera and light positions are scene positions, and the matrix is used to test what is visible.
// Answers 1 when a visible object was within reach, and 0 at once for a radius of 0 or less.
int32_t zo_scn3d_addambientstatic(zo_tscn3d *scene, zo_toctree *octree, zo_teng3dmatrix *matrix,
                                  int32_t r, int32_t g, int32_t b, float camx, float camy,
                                  float camz, float lx, float ly, float lz, float radius)
{
    return staticlight(AMBIENT, scene, octree, matrix, r, g, b, camx, camy, camz, lx, ly, lz,
                       radius);
}

// Differs from the ambient form in that each face point is weighed by its distance and, where the
// object calls for it, by its normal.
int32_t zo_scn3d_addomnistatic(zo_tscn3d *scene, zo_toctree *octree, zo_teng3dmatrix *matrix,
                               int32_t r, int32_t g, int32_t b, float camx, float camy, float camz,
                               float lx, float ly, float lz, float radius)
{
    return staticlight(OMNI, scene, octree, matrix, r, g, b, camx, camy, camz, lx, ly, lz, radius);
}
