// Scene display: the camera and the objects follow their keys, each object's sphere is
// tested against the view, its points are transformed and every face that survives the
// facing, size, depth and window tests goes to the face pipeline; objects the back end
// draws as geometry are left to it. Also the transforms without drawing, blended
// between two animation times, and in world space.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"

namespace
{

// The two side-clipping flags are used both as bits in an object's flags and as the clip mask
// handed down to the faces. A mask of 0 means no side needs clipping, and CLIPSIDES is the
// cautious starting value before a test has narrowed it.
enum : uint32_t {
    CLIPSIDES = ZO_OBJ3D_CLIPX | ZO_OBJ3D_CLIPY,
};

// These are independent bits: the camera, the object keys and the points can each be blended
// without the others. With all three clear, the counter and factor that travel with them are not
// used.
enum { BLENDCAMERA = 1, BLENDKEYS = 2, BLENDPOINTS = 4 }; // blend flags

// The keys of a counter: k = (p >> 16) mod n with p = counter x speed (wrapping),
// the next key k + 1 or 0, and the blend t = ((p >> 8) & 255) / 256.
struct keychoice {
    int32_t k, next;
    float t;
    keychoice(uint32_t counter, uint32_t speed, int32_t n)
    {
        // n must be above 0, because it is the divisor; callers check the key count first. With
        // counter 3 and speed 0x8000, p is 0x18000, so k is 1 and t is 128 / 256 = 0.5, halfway to
        // key 2, or back to key 0 when n is 2.
        const uint32_t p = counter * speed;
        k = (int32_t)((p >> 16) % (uint32_t)n);
        next = k + 1 == n ? 0 : k + 1;
        t = (float)((p >> 8) & 255) / 256.0f;
    }
};

// Packs a camera key into the record the interpolation works on. The angles ride in the
// quaternion's places and stay plain angles: setcamera reads them back from qx, qy and qz, so such
// a pose must not go to zo_eng3d_quaterntomatrix.
zo_teng3dquatern camerakey(const zo_tscn3dcamerakey &key)
{
    return {key.x, key.y, key.z, key.angle1, key.angle2, key.angle3, key.reserved};
}

// The camera pose of a counter: position and three angles, the angles the short way.
zo_teng3dquatern camerapose(const zo_tscn3d *scene, uint32_t counter)
{
    const keychoice c(counter, scene->cameraspeed, scene->nbcamerakey);
    zo_teng3dquatern a = camerakey(scene->camerakey[c.k]);
    zo_teng3dquatern b = camerakey(scene->camerakey[c.next]);
    zo_teng3dquatern pose;
    zo_eng3d_interpolquaternposang(&a, &b, &pose, c.t);
    return pose;
}

void setcamera(zo_tscn3d *scene, const zo_teng3dquatern &pose)
{
    // The position is stored as it is, while the angles are rounded to integers and masked into
    // 0..8191. An interpolated angle may leave that range: 8200 becomes 8, and -1 becomes 8191.
    scene->camerax = pose.x;
    scene->cameray = pose.y;
    scene->cameraz = pose.z;
    zo_eng3d_angletomatrixxzy(&scene->cameramatrix, zo_sys_ftoi(pose.qx) & 8191,
                              zo_sys_ftoi(pose.qy) & 8191, zo_sys_ftoi(pose.qz) & 8191);
}

// The camera follows its keys (nothing without keys); with BLENDCAMERA the pose lies
// between those of counter (factor 0) and of the scene's counter (factor 1).
void updatecamera(zo_tscn3d *scene, uint32_t counter, int32_t flags, float factor)
{
    // Without keys the scene's camera position and matrix stay as they were, so a camera set from
    // outside keeps its place.
    if (scene->nbcamerakey <= 0 || !scene->camerakey)
        return;
    zo_teng3dquatern pose = camerapose(scene, scene->counter);
    if (flags & BLENDCAMERA) {
        zo_teng3dquatern a = camerapose(scene, counter);
        // The pose at the scene's counter is kept in b first, because pose is also where the
        // blended result is written.
        zo_teng3dquatern b = pose;
        zo_eng3d_interpolquaternposang(&a, &b, &pose, factor);
    }
    setcamera(scene, pose);
}

// The key pose of an object at a counter: all seven floats linearly.
zo_teng3dquatern keypose(const zo_tscn3d *scene, const zo_tobj3d *o, uint32_t counter)
{
    // The caller must have passed haskeys, since keychoice divides by nbquatern. The last key
    // blends towards key 0, so the animation loops.
    const keychoice c(counter, scene->quaternspeed, o->nbquatern);
    zo_teng3dquatern pose;
    zo_eng3d_interpolquatern(&o->quatern[c.k], &o->quatern[c.next], &pose, c.t);
    return pose;
}

bool haskeys(const zo_tobj3d *o)
{
    return o->nbquatern > 0 && o->quatern;
}

// The key pose of the object: its position and local matrix, blended cell by cell
// between the poses at counter and at the scene's counter with BLENDKEYS.
void followkeys(const zo_tscn3d *scene, zo_tobj3d *o, uint32_t counter, int32_t flags, float factor,
                zo_teng3dmatrix *local)
{
    // The pose at the scene's counter is written out first and is the final result when keys are
    // not blended. Otherwise the code below uses it as the factor 1 end and overwrites it.
    const zo_teng3dquatern b = keypose(scene, o, scene->counter);
    zo_eng3d_quaterntomatrix(&b, local);
    o->posx = b.x, o->posy = b.y, o->posz = b.z;
    if (!(flags & BLENDKEYS))
        return;
    const zo_teng3dquatern a = keypose(scene, o, counter);
    zo_teng3dmatrix ma;
    zo_eng3d_quaterntomatrix(&a, &ma);
    // The blend is done in place: local still holds the scene counter's cell when it is read. A
    // cell going from 0.2 in ma to 0.6 gives 0.3 at factor 0.25. The cells are not normalised
    // afterwards, so the blend of two different rotations need not be a pure rotation.
    for (int32_t i = 0; i < 9; i++)
        local->cell[i] = ma.cell[i] + factor * (local->cell[i] - ma.cell[i]);
    o->posx = a.x + factor * (b.x - a.x);
    o->posy = a.y + factor * (b.y - a.y);
    o->posz = a.z + factor * (b.z - a.z);
}

// out = a x b as matrices: applied to a point, b acts first.
void product(const zo_teng3dmatrix &a, const zo_teng3dmatrix &b, zo_teng3dmatrix *out)
{
    // zo_eng3d_mulmatrix takes the matrix that acts first as its first argument, hence the swap.
    // Callers here pass an out that is neither a nor b.
    zo_eng3d_mulmatrix(&b, &a, out);
}

// Camera-space placement of an object (local: its key matrix, or null).
void placeobject(zo_tscn3d *scene, zo_tobj3d *o, const zo_teng3dmatrix *local)
{
    // Fills two sets of results: absmatrix and the abspos fields for the world, currentmatrix and
    // the posdst fields for the camera. The chain is key matrix first, then the scene's matrix if
    // its flag is set, then the camera's. posx, posy and posz must be up to date before the call.
    const zo_teng3dmatrix &m1 = scene->cameramatrix, &m2 = scene->matrix;
    float px, py, pz;
    if (scene->flags & ZO_SCN3D_MATRIX) {
        zo_eng3d_transform3d(&m2, &o->spheredstx, &o->spheredsty, &o->spheredstz, o->spherex,
                             o->spherey, o->spherez);
        zo_eng3d_transform3d(&m2, &o->absposx, &o->absposy, &o->absposz, o->posx, o->posy, o->posz);
        zo_teng3dmatrix m12;
        product(m1, m2, &m12);
        if (local) {
            product(m2, *local, &o->absmatrix);
            product(m12, *local, &o->currentmatrix);
        } else {
            o->absmatrix = m2;
            o->currentmatrix = m12;
        }
    } else {
        // Without a scene matrix the sphere centre and position are copied unchanged, so later
        // code can read the spheredst and abspos fields in both cases.
        o->spheredstx = o->spherex, o->spheredsty = o->spherey, o->spheredstz = o->spherez;
        o->absposx = o->posx, o->absposy = o->posy, o->absposz = o->posz;
        if (local) {
            o->absmatrix = *local;
            product(m1, *local, &o->currentmatrix);
        } else {
            zo_eng3d_matrixsetidentity(&o->absmatrix);
            o->currentmatrix = m1;
        }
    }
    // The camera position is subtracted before the turn, because the camera matrix has nine cells
    // and no translation: it turns about the origin. An object at x = 10 seen from a camera at x =
    // 4 enters the turn with px = 6.
    px = o->absposx - scene->camerax;
    py = o->absposy - scene->cameray;
    pz = o->absposz - scene->cameraz;
    zo_eng3d_transform3d(&m1, &o->posdstx, &o->posdsty, &o->posdstz, px, py, pz);
}

// Shared by the plain and the blended transforms. followkeys has to run before placeobject, which
// reads the position it writes; an object without keys keeps its own position and its localmatrix
// is left untouched.
void updatematrix(zo_tscn3d *scene, zo_tobj3d *o, uint32_t counter, int32_t flags, float factor)
{
    o->displaystamp = scene->counter;
    if (!haskeys(o)) {
        placeobject(scene, o, nullptr);
        return;
    }
    followkeys(scene, o, counter, flags, factor, &o->localmatrix);
    placeobject(scene, o, &o->localmatrix);
}

// The steps the object's flags ask for after its points were transformed.
void flagsteps(zo_tscn3d *scene, zo_tobj3d *o)
{
    // The flags are read once, so a step that alters the object's flags does not change which of
    // the later steps run.
    const uint32_t f = o->flags;
    if (f & ZO_OBJ3D_ENVLIGHT)
        zo_obj3d_envlight(scene, o);
    if (f & ZO_OBJ3D_ENVMAP)
        zo_obj3d_envmap(scene, o);
    if (f & ZO_OBJ3D_REFLECTIONMAP)
        zo_obj3d_refmap(scene, o);
    if (f & ZO_OBJ3D_ABSOLUTEMAP)
        zo_obj3d_absmap(scene, o);
    if (f & ZO_OBJ3D_ANIMTEXTURE)
        zo_obj3d_animtexture(scene, o);
}

// ---------------------------------------------------------------------------
// Faces

// The projected corners of a face (screen x, y and camera z), or false when the face
// or its points are not the object's.
struct projected {
    const zo_tobj3d *o;
    const zo_tobj3dfacepoint *corner;
    int32_t n;

    bool valid() const
    {
        // A null pointproj means the points were not projected yet, as in a freshly copied object.
        // The index test on each corner is what allows at() to read without checking.
        if (!o->pointproj || n < 3)
            return false;
        for (int32_t k = 0; k < n; k++)
            if (corner[k].point < 0 || corner[k].point >= o->nbpoint)
                return false;
        return true;
    }
    const float *at(int32_t k) const { return o->pointproj + corner[k].point * 3; }
};

bool faceof(const zo_tobj3d *o, const zo_tobj3dface *f, projected *p)
{
    // The range of corners must lie inside the object's array: a face starting at 6 with 4 corners
    // needs nbfacepoint to be at least 10. p is filled in before its point indices are checked, so
    // it may be used only after a true result.
    if (f->firstfacepoint < 0 || f->firstfacepoint + (int32_t)f->nbpoint > o->nbfacepoint)
        return false;
    *p = {o, o->facepoint + f->firstfacepoint, f->nbpoint};
    return p->valid();
}

// Facing the camera: some fan triangle turns the screen's way.
bool frontfacing(const projected &p)
{
    // The triangles share corner 0: five corners give (0,1,2), (0,2,3) and (0,3,4). With p0 =
    // (0,0), a = (0,1) and b = (1,0) the product is 1, which is front; swapping a and b gives -1.
    // Testing the whole fan keeps a face whose first triangle has no area.
    const float *p0 = p.at(0);
    for (int32_t k = 1; k + 1 < p.n; k++) {
        const float *a = p.at(k), *b = p.at(k + 1);
        if ((b[0] - p0[0]) * (a[1] - p0[1]) - (a[0] - p0[0]) * (b[1] - p0[1]) > 0.0f)
            return true;
    }
    return false;
}

// The extent of the projected corners in screen x, y and camera z. It starts from corner 0, so the
// face must have passed faceof first.
struct bounds {
    float xmin, xmax, ymin, ymax, zmin, zmax;
    explicit bounds(const projected &p)
    {
        const float *q = p.at(0);
        xmin = xmax = q[0], ymin = ymax = q[1], zmin = zmax = q[2];
        for (int32_t k = 1; k < p.n; k++) {
            q = p.at(k);
            xmin = q[0] < xmin ? q[0] : xmin, xmax = q[0] > xmax ? q[0] : xmax;
            ymin = q[1] < ymin ? q[1] : ymin, ymax = q[1] > ymax ? q[1] : ymax;
            zmin = q[2] < zmin ? q[2] : zmin, zmax = q[2] > zmax ? q[2] : zmax;
        }
    }
    // One thin side is enough: a sliver 0.5 wide and 200 high counts as subpixel. The callers drop
    // such faces just for objects with the LOD flag.
    bool subpixel() const { return xmax - xmin < 1.0f || ymax - ymin < 1.0f; }
};

// Depth of a face for the frame road: its largest camera z, below the far distance.
int32_t facedepth(float zmax)
{
    const zo_teng3d *e = ptr_teng3d;
    // A face reaching ffar or beyond gets the last depth, so with far at 1000 the result is 999
    // rather than a value past the end. Nearer faces get their largest z as an integer.
    return zmax >= e->ffar ? e->far - 1 : zo_sys_ftoi(zmax);
}

// A face of an object lying between the near plane and the far distance.
void inrangeface(zo_tobj3d *o, zo_tobj3dface *f, uint32_t clipmask)
{
    projected p;
    if (!faceof(o, f, &p))
        return;
    // The facing test can rely on the projected points here, because the object or its octree box
    // lies between the near plane and the far distance. Double-sided faces skip it.
    if (!(f->flags & ZO_OBJ3DFACE_DOUBLESIDED) && !frontfacing(p))
        return;
    const bounds b(p);
    if ((o->flags & ZO_OBJ3D_LOD) && b.subpixel())
        return;
    f->depth = facedepth(b.zmax);
    // In layered mode the clip mask is not consulted. Otherwise a mask of 0, meaning that no side
    // is crossed, selects the renderer that does no clipping.
    if (ptr_teng3d->flags & ZO_ENG3D_LAYERED)
        zo_eng3d_render4dnoclip(o, f);
    else if (clipmask == 0)
        zo_eng3d_render3dnoclip(o, f);
    else
        zo_eng3d_render3d(o, f);
}

// A face of an object that crosses the near plane or the far distance. transformed:
// the faces of points transformed before (no clip mask: clipped to the window).
void depthclipface(zo_tobj3d *o, zo_tobj3dface *f, uint32_t clipmask, bool transformed)
{
    projected p;
    // The flag came in set for the whole object or box. It is cleared here and set again below
    // just for a face that really crosses, so the renderer is told about this one face.
    o->flags &= ~(uint32_t)ZO_OBJ3D_CLIPZ;
    if (faceof(o, f, &p)) {
        const zo_teng3d *e = ptr_teng3d;
        const bounds b(p);
        bool crosses = false;
        bool skip = (o->flags & ZO_OBJ3D_LOD) && b.subpixel();
        // The near plane is at z = 1. With ffar at 1000, corners from -3 to 0.5 are skipped,
        // corners from 0.5 to 40 cross and need depth clipping, and corners from 5 to 40 are
        // handled like an ordinary face.
        skip = skip || b.zmax < 1.0f || b.zmin > e->ffar;
        if (!skip) {
            crosses = b.zmin < 1.0f || b.zmax > e->ffar;
            f->depth = facedepth(b.zmax);
        }
        if (!skip && crosses) {
            // A crossing face goes on without the facing and window tests, since a corner nearer
            // than the near plane has no dependable screen position to test.
            o->flags |= ZO_OBJ3D_CLIPZ;
            if (e->flags & ZO_ENG3D_LAYERED)
                zo_eng3d_render4d(o, f);
            else
                zo_eng3d_render3d(o, f);
        } else if (!skip && ((f->flags & ZO_OBJ3DFACE_DOUBLESIDED) || frontfacing(p)) &&
                   !(b.xmax < e->fclipxmin || b.xmin > e->fclipxend || b.ymax < e->fclipymin ||
                     b.ymin > e->fclipyend)) {
            // When transformed is set, the mask of 0 was not measured by any test, so it must not
            // select the unclipped renderer; the face is clipped to the window instead.
            if (e->flags & ZO_ENG3D_LAYERED)
                zo_eng3d_render4dnoclip(o, f);
            else if (clipmask == 0 && !transformed)
                zo_eng3d_render3dnoclip(o, f);
            else
                zo_eng3d_render3d(o, f);
        }
    }
    o->flags |= ZO_OBJ3D_CLIPZ; // the next face takes this path too
}

} // namespace

// ---------------------------------------------------------------------------
// Display

int32_t zo_scn3d_displaycbk(void *face, void *context, float x, float y, float z, float hx,
                            float hy, float hz, float radius)
{
    // Serves as both the box test and the face drawing of an octree walk. A null face asks about a
    // box: -1 rejects it, 1 says it needs no side clipping, 0 says it may. The box call leaves its
    // findings in the object's flags and the context, where the face calls that follow read them.
    auto *c = (zo_tscn3ddisplaycontext *)context;
    zo_tobj3d *o = c->object;
    if (!face) {
        // The sphere is tested first, so the box test runs just for boxes whose sphere is in view.
        zo_tscn3d *s = c->scene;
        if (!(zo_eng3d_checkspherevisibility(&s->cameramatrix, s->camerax, s->cameray, s->cameraz,
                                             x, y, z, radius) &
              ZO_ENG3D_VISIBLE))
            return -1;
        const int32_t box = zo_eng3d_checkboxvisibility(&s->cameramatrix, s->camerax, s->cameray,
                                                        s->cameraz, x, y, z, hx, hy, hz);
        if (!(box & ZO_ENG3D_VISIBLE))
            return -1;
        // The object's depth flag is replaced by that of this box, so faces in a box well within
        // range take the shorter inrangeface path even when the object as a whole crosses a depth
        // limit.
        o->flags = (o->flags & ~(uint32_t)ZO_OBJ3D_CLIPZ) | ((uint32_t)box & ZO_OBJ3D_CLIPZ);
        c->clipmask = (uint32_t)box & CLIPSIDES;
        return c->clipmask == 0 ? 1 : 0;
    }
    auto *f = (zo_tobj3dface *)face;
    if (o->flags & ZO_OBJ3D_CLIPZ)
        depthclipface(o, f, c->clipmask, false);
    else
        inrangeface(o, f, c->clipmask);
    return 0;
}

void zo_scn3d_updateobj3dmatrix(zo_tscn3d *scene, zo_tobj3d *object)
{
    if (scene && object)
        updatematrix(scene, object, scene->counter, 0, 0.0f);
}

namespace
{

// What follows an object's sphere test once it is known to be visible: back-end
// geometry, the point transform and the faces through the face callback (context: a
// record that begins with a zo_tscn3ddisplaycontext).
void drawobject(zo_tscn3d *scene, zo_tobj3d *o, zo_toctreetest facecbk,
                zo_tscn3ddisplaycontext *context)
{
    if (o->flags & ZO_OBJ3D_HIDDEN)
        return;
    // Static geometry is left to the back end before any point is transformed, unless a dynamic
    // light is set on the object; then it goes through the steps below.
    if ((o->flags & ZO_OBJ3D_STATICGEOM) && !(o->flags & ZO_OBJ3D_DYNAMICLIGHTSET)) {
        o->flags |= ZO_OBJ3D_DISPLAYED; // the back end draws it
        return;
    }
    // Saved because the face and box callbacks rewrite this flag while drawing. It is put back at
    // the end, so the object's own sphere result survives.
    const uint32_t clipz = o->flags & ZO_OBJ3D_CLIPZ;
    zo_profile_beginelementtime(ZO_PROFILE_TRANSFORM);
    // Morphing comes before the point and normal transforms, and flagsteps after them. Objects
    // drawn as dynamic geometry need all of this too, which is why their early return comes later
    // than the one for static geometry.
    zo_obj3d_morph(scene, o);
    zo_obj3d_rotatepts2d(o);
    if (o->nbnorm > 0)
        zo_obj3d_rotatenormpts(o);
    flagsteps(scene, o);
    zo_profile_endelementtime(ZO_PROFILE_TRANSFORM);
    if (o->flags & ZO_OBJ3D_DYNAMICGEOM) {
        o->flags |= ZO_OBJ3D_DISPLAYED | clipz;
        return;
    }
    context->scene = scene;
    context->object = o;
    context->clipmask = CLIPSIDES;
    // The octree is worth walking just when the object touches a side of the view. A scene matrix
    // rules it out, because the box callback tests the boxes with the camera alone and would
    // ignore that matrix.
    if (o->octree.nbnode > 0 && !(scene->flags & ZO_SCN3D_MATRIX) && (o->flags & CLIPSIDES)) {
        zo_octree_test(&o->octree, facecbk, context);
    } else {
        // Without the octree, the object's own side flags serve as the mask for its faces. The
        // zeros passed below are box measures, which a face call does not use.
        context->clipmask = o->flags & CLIPSIDES;
        for (int32_t i = 0; i < o->nbface; i++)
            facecbk(&o->face[i], context, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    o->flags |= clipz;
}

} // namespace

void zo_scn3d_displayobj3d(zo_tscn3d *scene, zo_tobj3d *object)
{
    if (!scene || !object)
        return;
    zo_tobj3d *o = object;
    zo_profile_beginelementtime(ZO_PROFILE_TRANSFORM);
    // The matrices come first, so that the sphere test works on this frame's placement. DISPLAYED
    // is cleared before that test so that a culled object does not keep the mark of an earlier
    // frame.
    zo_scn3d_updateobj3dmatrix(scene, o);
    zo_profile_endelementtime(ZO_PROFILE_TRANSFORM);
    o->flags &= ~(uint32_t)ZO_OBJ3D_DISPLAYED;
    if (zo_obj3d_checksphere(scene, o) == -1) {
        o->flags &= ~(uint32_t)ZO_OBJ3D_VISIBLE;
        return;
    }
    o->flags |= ZO_OBJ3D_VISIBLE;
    zo_tscn3ddisplaycontext context = {scene, o, CLIPSIDES};
    drawobject(scene, o, zo_scn3d_displaycbk, &context);
}

namespace
{

// The back end draws the scene's geometry of the kinds its flags name.
void drawgeometry(zo_tscn3d *scene, bool statics)
{
    zo_teng3d *e = ptr_teng3d;
    // Geometry is drawn when the engine flag, the scene's handle and the back end's function are
    // all present. The statics argument holds back the static part alone; dynamic geometry is
    // drawn either way.
    if (statics && (e->flags & ZO_ENG3D_STATICGEOM) && scene->staticgeom &&
        e->backend.drawstaticgeom)
        e->backend.drawstaticgeom(scene->staticgeom);
    if ((e->flags & ZO_ENG3D_DYNAMICGEOM) && scene->dynamicgeom && e->backend.drawdynamicgeom)
        e->backend.drawdynamicgeom(scene->dynamicgeom);
}

bool drawable(zo_tscn3d *scene)
{
    // The display functions do nothing until the engine's clip window is valid. The functions that
    // just transform check the scene alone.
    return scene && (ptr_teng3d->flags & ZO_ENG3D_CLIPVALID);
}

} // namespace

void zo_scn3d_display(zo_tscn3d *scene)
{
    if (!drawable(scene))
        return;
    zo_profile_beginelementtime(ZO_PROFILE_TRANSFORM);
    // The camera must be settled before the objects, because each placement reads its position and
    // matrix.
    updatecamera(scene, scene->counter, 0, 0.0f);
    zo_profile_endelementtime(ZO_PROFILE_TRANSFORM);
    for (int32_t i = scene->nbobj3d - 1; i >= 0; i--)
        zo_scn3d_displayobj3d(scene, &scene->obj3d[i]);
    drawgeometry(scene, true);
    // Set after the drawing, so during the frame lastcounter still holds its earlier value.
    scene->lastcounter = scene->counter;
    zo_scn3d_resetlightuv(scene);
}

// ---------------------------------------------------------------------------
// Portal display of a world sector

int32_t zo_scn3d_portaldisplaycbk(void *face, void *context, float x, float y, float z, float hx,
                                  float hy, float hz, float radius)
{
    auto *c = (zo_tscn3dportalcontext *)context;
    if (face)
        return zo_scn3d_displaycbk(face, &c->display, x, y, z, hx, hy, hz, radius);
    // The camera tests run first and also set the clip mask and depth flag for this box. The
    // sector and occluder tests can then reject it further.
    if (zo_scn3d_displaycbk(nullptr, &c->display, x, y, z, hx, hy, hz, radius) == -1)
        return -1;
    const int32_t bysector =
        zo_world3d_issphereboxsectorvisible(c->world, c->sector, x, y, z, radius, hx, hy, hz);
    if (bysector == 0)
        return -1;
    const int32_t byoccluder =
        zo_world3d_issphereboxoccludervisible(c->world, c->sector, x, y, z, radius, hx, hy, hz);
    if (byoccluder == 0)
        return -1;
    // The answer 1 needs all three tests to agree: 2 from the sector, 2 from the occluders and no
    // side to clip. If the sector gives 1 instead, the result is 0.
    return bysector == 2 && byoccluder == 2 && c->display.clipmask == 0 ? 1 : 0;
}

void zo_scn3d_portaldisplayobj3d(zo_tscn3d *scene, zo_tobj3d *object, zo_tworld3d *world,
                                 int32_t sector)
{
    if (!scene || !object)
        return;
    zo_tobj3d *o = object;
    zo_profile_beginelementtime(ZO_PROFILE_TRANSFORM);
    zo_scn3d_updateobj3dmatrix(scene, o);
    zo_profile_endelementtime(ZO_PROFILE_TRANSFORM);
    // A culled object returns without touching its VISIBLE flag; zo_scn3d_portaldisplay has
    // cleared it for the whole scene beforehand.
    if (zo_obj3d_checksphere(scene, o) == -1)
        return;
    // The sphere centre is an offset from the object's position, so the two are added to get the
    // world point that the sector and occluder tests expect.
    const float x = o->absposx + o->spheredstx, y = o->absposy + o->spheredsty;
    const float z = o->absposz + o->spheredstz;
    if (!zo_world3d_issphereboxsectorvisible(world, sector, x, y, z, o->radius, o->sizex, o->sizey,
                                             o->sizez) ||
        !zo_world3d_issphereboxoccludervisible(world, sector, x, y, z, o->radius, o->sizex,
                                               o->sizey, o->sizez))
        return;
    o->flags |= ZO_OBJ3D_VISIBLE;
    // The display context is the first member, so its address is also that of the whole record.
    // drawobject sees just the display part, and the portal callback casts it back to reach the
    // world and sector.
    zo_tscn3dportalcontext context = {{scene, o, CLIPSIDES}, world, sector};
    drawobject(scene, o, zo_scn3d_portaldisplaycbk, &context.display);
}

int32_t zo_scn3d_portaldisplayobj3dcbk(void *object, void *context, float x, float y, float z,
                                       float hx, float hy, float hz, float radius)
{
    // The same convention one level up: here the octree holds objects instead of faces. The
    // context's object may stay null, because each object drawn builds a context of its own.
    auto *c = (zo_tscn3dportalcontext *)context;
    if (object) {
        zo_scn3d_portaldisplayobj3d(c->display.scene, (zo_tobj3d *)object, c->world, c->sector);
        return 0;
    }
    const int32_t v =
        zo_world3d_issphereboxvisible(c->world, c->sector, x, y, z, radius, hx, hy, hz);
    // Translates the world's answer for the octree walk: 0 becomes -1, 2 becomes 1 and other
    // values become 0.
    return v == 0 ? -1 : (v == 2 ? 1 : 0);
}

void zo_scn3d_portaldisplay(zo_tscn3d *scene, zo_tworld3d *world, int32_t sector, float x, float y,
                            float z, float radius)
{
    (void)x, (void)y, (void)z, (void)radius; // the sector's clip sphere is the world's
    if (!drawable(scene) || !world || sector < 0 || sector >= world->nbsector)
        return;
    zo_profile_beginelementtime(ZO_PROFILE_TRANSFORM);
    updatecamera(scene, scene->counter, 0, 0.0f);
    zo_profile_endelementtime(ZO_PROFILE_TRANSFORM);
    // Cleared for the whole scene in advance, because the octree walk may reject a box without
    // calling back for the objects in it, and those would keep their old flags.
    for (int32_t i = 0; i < scene->nbobj3d; i++)
        scene->obj3d[i].flags &= ~(uint32_t)(ZO_OBJ3D_VISIBLE | ZO_OBJ3D_DISPLAYED);
    zo_toctree *octree = &world->sector[sector].octree;
    if (octree->nbnode > 0 || octree->nbexclude > 0) {
        zo_tscn3dportalcontext context = {{scene, nullptr, CLIPSIDES}, world, sector};
        zo_octree_test(octree, zo_scn3d_portaldisplayobj3dcbk, &context);
    } else {
        // a sector too small for an octree (one object): every object in turn
        for (int32_t i = scene->nbobj3d - 1; i >= 0; i--)
            zo_scn3d_portaldisplayobj3d(scene, &scene->obj3d[i], world, sector);
    }
    drawgeometry(scene, true);
    scene->lastcounter = scene->counter;
    zo_scn3d_resetlightuv(scene);
}

// ---------------------------------------------------------------------------
// Transforms without drawing

void zo_scn3d_updatematrix(zo_tscn3d *scene)
{
    if (!scene)
        return;
    zo_profile_beginelementtime(ZO_PROFILE_TRANSFORM);
    updatecamera(scene, scene->counter, 0, 0.0f);
    for (int32_t i = scene->nbobj3d - 1; i >= 0; i--)
        zo_scn3d_updateobj3dmatrix(scene, &scene->obj3d[i]);
    zo_profile_endelementtime(ZO_PROFILE_TRANSFORM);
}

void zo_scn3d_blend2dobj3d(zo_tscn3d *scene, zo_tobj3d *object, uint32_t counter, int32_t flags,
                           float factor)
{
    if (!scene || !object)
        return;
    zo_tobj3d *o = object;
    // The counter is the factor 0 end of the blend and the scene's own counter the factor 1 end.
    // The matrices follow BLENDKEYS, while BLENDPOINTS below chooses the blending point
    // transforms.
    updatematrix(scene, o, counter, flags, factor);
    o->flags &= ~(uint32_t)ZO_OBJ3D_DISPLAYED;
    // The sphere result is just recorded here: the points and normals are transformed even for an
    // object out of view.
    if (zo_obj3d_checksphere(scene, o) == -1)
        o->flags &= ~(uint32_t)ZO_OBJ3D_VISIBLE;
    else
        o->flags |= ZO_OBJ3D_VISIBLE;
    zo_obj3d_morph(scene, o);
    if (flags & BLENDPOINTS) {
        zo_obj3d_rotateblendpts2d(o, factor);
        zo_obj3d_rotateblendnormpts(o, factor);
    } else {
        zo_obj3d_rotatepts2d(o);
        zo_obj3d_rotatenormpts(o);
    }
}

void zo_scn3d_blend2d(zo_tscn3d *scene, uint32_t counter, int32_t flags, float factor)
{
    if (!scene)
        return;
    zo_profile_beginelementtime(ZO_PROFILE_TRANSFORM);
    updatecamera(scene, counter, flags, factor);
    for (int32_t i = scene->nbobj3d - 1; i >= 0; i--)
        zo_scn3d_blend2dobj3d(scene, &scene->obj3d[i], counter, flags, factor);
    zo_profile_endelementtime(ZO_PROFILE_TRANSFORM);
}

void zo_scn3d_transform2d(zo_tscn3d *scene)
{
    if (!scene)
        return;
    zo_profile_beginelementtime(ZO_PROFILE_TRANSFORM);
    updatecamera(scene, scene->counter, 0, 0.0f);
    // With flags of 0 the blend functions do the plain transform at the scene's counter, and the
    // factor is not used.
    for (int32_t i = scene->nbobj3d - 1; i >= 0; i--)
        zo_scn3d_blend2dobj3d(scene, &scene->obj3d[i], scene->counter, 0, 0.0f);
    zo_profile_endelementtime(ZO_PROFILE_TRANSFORM);
}

void zo_scn3d_blend3dobj3d(zo_tscn3d *scene, zo_tobj3d *object, uint32_t counter, int32_t flags,
                           float factor)
{
    if (!scene || !object)
        return;
    zo_tobj3d *o = object;
    const zo_teng3dmatrix &m2 = scene->matrix;
    const bool scenematrix = (scene->flags & ZO_SCN3D_MATRIX) != 0;
    o->displaystamp = scene->counter;
    zo_teng3dmatrix key;
    const bool keys = haskeys(o);
    // Without a scene matrix the key matrix goes into a local variable, so the object's
    // localmatrix is left as it was.
    if (keys)
        followkeys(scene, o, counter, flags, factor, scenematrix ? &o->localmatrix : &key);
    if (scenematrix) {
        zo_eng3d_transform3d(&m2, &o->spheredstx, &o->spheredsty, &o->spheredstz, o->spherex,
                             o->spherey, o->spherez);
        zo_eng3d_transform3d(&m2, &o->posdstx, &o->posdsty, &o->posdstz, o->posx, o->posy, o->posz);
        if (keys)
            product(m2, o->localmatrix, &o->currentmatrix);
        else
            o->currentmatrix = m2;
    } else {
        o->spheredstx = o->spherex, o->spheredsty = o->spherey, o->spheredstz = o->spherez;
        o->posdstx = o->posx, o->posdsty = o->posy, o->posdstz = o->posz;
        if (keys)
            o->currentmatrix = key;
        else
            zo_eng3d_matrixsetidentity(&o->currentmatrix);
    }
    // The result is relative to the camera's position but not turned by its matrix, so the axes
    // stay those of the world. An object at x = 10 with the camera at x = 4 gets posdstx = 6.
    o->posdstx -= scene->camerax;
    o->posdsty -= scene->cameray;
    o->posdstz -= scene->cameraz;
    zo_obj3d_morph(scene, o);
    if (flags & BLENDPOINTS)
        zo_obj3d_rotateblendpts3d(o, factor);
    else
        zo_obj3d_rotatepts3d(o);
}

void zo_scn3d_transform3dobj3d(zo_tscn3d *scene, zo_tobj3d *object)
{
    if (scene)
        zo_scn3d_blend3dobj3d(scene, object, scene->counter, 0, 0.0f);
}

void zo_scn3d_blend3d(zo_tscn3d *scene, uint32_t counter, int32_t flags, float factor)
{
    if (!scene)
        return;
    zo_profile_beginelementtime(ZO_PROFILE_TRANSFORM);
    // The camera is not moved along its keys here, so the offsets use the position it already has.
    for (int32_t i = scene->nbobj3d - 1; i >= 0; i--)
        zo_scn3d_blend3dobj3d(scene, &scene->obj3d[i], counter, flags, factor);
    zo_profile_endelementtime(ZO_PROFILE_TRANSFORM);
}

void zo_scn3d_transform3d(zo_tscn3d *scene)
{
    if (scene)
        zo_scn3d_blend3d(scene, scene->counter, 0, 0.0f);
}

// ---------------------------------------------------------------------------
// Drawing transformed points

void zo_scn3d_displaytransformobj3d(zo_tscn3d *scene, zo_tobj3d *object)
{
    if (!scene || !object || (object->flags & ZO_OBJ3D_HIDDEN))
        return;
    zo_tobj3d *o = object;
    // The points must have been transformed beforehand, for example by zo_scn3d_transform2d; faces
    // without projected points are dropped by faceof.
    flagsteps(scene, o);
    if (o->flags & ZO_OBJ3D_DYNAMICGEOM) {
        o->flags |= ZO_OBJ3D_DISPLAYED;
        return;
    }
    const uint32_t clipz = o->flags & ZO_OBJ3D_CLIPZ;
    // No box or side result is used here, so each face takes the path that tests its own depth and
    // window position, with transformed set to keep clipping on.
    for (int32_t i = 0; i < o->nbface; i++)
        depthclipface(o, &o->face[i], 0, true);
    o->flags |= clipz;
}

void zo_scn3d_displaytransform(zo_tscn3d *scene)
{
    if (!drawable(scene))
        return;
    for (int32_t i = scene->nbobj3d - 1; i >= 0; i--)
        zo_scn3d_displaytransformobj3d(scene, &scene->obj3d[i]);
    // The static geometry is left out here; just the dynamic part is handed to the back end.
    drawgeometry(scene, false);
    scene->lastcounter = scene->counter;
    zo_scn3d_resetlightuv(scene);
}
