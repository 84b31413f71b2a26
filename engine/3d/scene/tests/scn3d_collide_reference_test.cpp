// Collision queries of random scenes against a plain reference: every triangle of every
// selected object tested in full, face octrees walked by the octree module's own walk
// without bounds, no early rejection. The queries must answer bit for bit the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/tests/face_octree.h"
#include "engine/3d/scene/tests/scene_builder.h"
#include "engine/3d/scene/tests/scene_fixture.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_octree.h"
#include "engine/3d/scene/zo_scn3d.h"

namespace
{

using scenetest::v3;

// Compares the four collision queries of the engine with a slow reference that applies the same
// rules face by face. Random scenes are built from a fixed seed, each query is run through both,
// and the two answers are compared as raw bytes. For that reason the order of the float operations
// in these helpers matters as much as their mathematical value: an equivalent formula that rounds
// differently would break the comparison. A second test replaces the built octrees with one wired
// by hand.
v3 sub(v3 a, v3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
v3 add(v3 a, v3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
v3 scale(v3 a, float k)
{
    return {a.x * k, a.y * k, a.z * k};
}
float dot(v3 a, v3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
v3 cross(v3 a, v3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Multiplies by the reciprocal of the length instead of dividing each part, which rounds
// differently. A zero vector comes back unchanged, so degenerate triangles give a zero normal
// instead of a division by zero.
v3 unit(v3 a)
{
    const float l = zo_eng3d_sqrt(dot(a, a));
    return l != 0.0f ? scale(a, 1.0f / l) : a;
}
float edgedistance(v3 p, v3 a, v3 b)
{
    return zo_eng3d_getdistpointsegment(p.x, p.y, p.z, a.x, a.y, a.z, b.x, b.y, b.z);
}
// Tells on which side of the plane through eye and the edge a-b the point q lies: 1, 2, or 0 when
// on it. The values are bits, so results of several edges can be combined with OR: 1 or 2 means
// that no two edges disagree, 3 means that q is outside. For eye (0,0,1), edge (0,0,0)-(10,0,0)
// and q (1,1,0) the product is -10, which gives 2.
int32_t side(v3 a, v3 b, v3 eye, v3 q)
{
    const float d = dot(cross(sub(a, eye), sub(b, a)), sub(q, eye));
    return d > 0.0f ? 1 : (d < 0.0f ? 2 : 0);
}
// Squared distance from p to the segment a-b, which saves a root. With a (0,0,0), b (10,0,0) and p
// (12,3,0), t is 1.2, so the nearest point is b and the result is 4 + 9 = 13.
float segmentdistance2(v3 p, v3 a, v3 b)
{
    const v3 d = sub(b, a);
    const float dd = dot(d, d);
    v3 q;
    // A segment without length has no direction to project on and would divide by zero; the
    // midpoint takes its place.
    if (dd == 0.0f) {
        q = scale(add(a, b), 0.5f);
    } else {
        const float t = dot(d, sub(p, a)) / dd;
        q = t < 0.0f ? a : (t > 1.0f ? b : add(a, scale(d, t)));
    }
    const v3 e = sub(p, q);
    return dot(e, e);
}

// Everything one query answers, and the shared hit record after it.
struct answer {
    int32_t hit;
    v3 end;
    int32_t obj3d, face;
    v3 normal;
    zo_teng3dcol3dinfo info;
};

// Compares floats by their bytes, so even 0.0 and -0.0 count as different. The hit record is
// compared whole, which works because both sides start from a value-initialised one.
bool same(const answer &a, const answer &b)
{
    return a.hit == b.hit && std::memcmp(&a.end, &b.end, sizeof(v3)) == 0 && a.obj3d == b.obj3d &&
           a.face == b.face && std::memcmp(&a.normal, &b.normal, sizeof(v3)) == 0 &&
           std::memcmp(&a.info, &b.info, sizeof(zo_teng3dcol3dinfo)) == 0;
}

// The reference: the query rules applied literally.
struct reference {
    // The caller fills the members up to end; the rest is the running state of one query. s and
    // end change as faces are hit, so a reference object serves for a single run.
    zo_tscn3d *scene;
    bool cylinder, src;
    uint32_t mask;
    v3 s; // start, or the sphere's moving centre
    float radius;
    v3 end;
    v3 normal = {0, 0, 0};
    int32_t face = -1;
    int32_t hit = 0;
    const zo_tobj3d *object = nullptr;

    // Fetches corner k of a face in the space of the query: source points are moved by the
    // object's position, transformed points are taken as they are. Answers false for a point index
    // out of range, which ends the test of that face.
    bool corner(const zo_tobj3d *o, const zo_tobj3dface &f, int32_t k, v3 *p) const
    {
        const int32_t i = o->facepoint[f.firstfacepoint + k].point;
        if (i < 0 || i >= o->nbpoint)
            return false;
        const float *pts = src ? o->point : o->pointdst;
        const v3 at = {pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]};
        *p = add(at, src ? v3{o->posx, o->posy, o->posz} : v3{0, 0, 0});
        return true;
    }

    // Overwriting end is what makes the cylinder query find the nearest hit: later triangles are
    // tested only against the shortened move, so a farther one gives t > 1 and is refused.
    void writehit(v3 at, v3 n, int32_t index) { end = at, normal = n, face = index, hit = 1; }

    void cylindertriangle(v3 p0, v3 p1, v3 p2, bool first, bool doublesided, int32_t index)
    {
        // Back faces are refused only when a mask is given; with mask 0 a single-sided face is hit
        // from both sides. The negated comparison also refuses a start lying exactly in the plane.
        v3 n = cross(sub(p1, p0), sub(p2, p1));
        if (mask != 0 && !doublesided && !(dot(n, sub(s, p0)) > 0.0f))
            return;
        n = unit(n);
        // Zero when the move runs parallel to the plane, has no length, or the triangle is
        // degenerate; there is then no crossing to compute.
        const float den = dot(n, sub(end, s));
        if (den == 0.0f)
            return;
        // Fraction of the move at which the plane is crossed. From z = 4 to z = -4 through the
        // plane z = 0, den is -8 and t is -4 / -8 = 0.5.
        const float t = -dot(n, sub(s, p0)) / den;
        if (t < 0.0f || t > 1.0f)
            return;
        const v3 q = add(s, scale(sub(end, s), t));
        // Two edges that disagree end the test at once, before the radius is looked at, so such a
        // triangle is not hit through its edges either. Only a disagreement found with the third
        // edge goes on to the edge distances.
        int32_t sides = side(p0, p1, s, q) | side(p1, p2, s, q);
        if (sides == 3)
            return;
        sides |= side(p2, p0, s, q);
        bool got = sides == 1 || sides == 2;
        // Outside the triangle a crossing still counts when it is nearer than the radius to an
        // edge. In later triangles of a fan, p0-p1 is the p2-p0 edge already tried by the triangle
        // before, so it is tested for the first one only.
        if (!got && radius > 0.0f)
            got = (first && edgedistance(q, p0, p1) < radius) || edgedistance(q, p1, p2) < radius ||
                  edgedistance(q, p2, p0) < radius;
        // A double-sided face has no fixed front, so its normal points from the hit back to the
        // start.
        if (got)
            writehit(q, doublesided ? unit(sub(s, q)) : n, index);
    }

    bool pushfromedge(v3 a, v3 b, v3 *c, v3 *n) const
    {
        // Strictly nearer than the radius: a sphere that just touches the edge is left where it
        // is.
        if (!(edgedistance(*c, a, b) < radius))
            return false;
        // Starts as the centre and is projected in place onto the edge. The centre is then set one
        // radius from that point along the line between them, so with radius 1 a centre 0.6 away
        // ends up 1 away.
        v3 p = *c;
        zo_eng3d_projectpointtosegment(a.x, a.y, a.z, b.x, b.y, b.z, &p.x, &p.y, &p.z);
        *n = unit(sub(*c, p));
        *c = add(p, scale(*n, radius));
        return true;
    }

    void spheretriangle(v3 p0, v3 p1, v3 p2, bool first, bool doublesided, int32_t index, v3 *c)
    {
        v3 n = cross(sub(p1, p0), sub(p2, p1));
        // Unlike the cylinder test, this refuses back faces whatever the mask is.
        if (!doublesided && !(dot(n, sub(*c, p0)) > 0.0f))
            return;
        n = unit(n);
        const float den = dot(n, scale(n, -radius));
        if (den == 0.0f)
            return;
        // With a unit normal den is about -radius, so t is the signed plane distance in radii and
        // -1..1 means that the sphere reaches the plane. With radius 2 and the centre 1 above the
        // plane, t is 0.5, the foot lies 1 below the centre, and the centre is pushed to 2 above.
        const float t = -dot(n, sub(*c, p0)) / den;
        if (t < -1.0f || t > 1.0f)
            return;
        const v3 foot = sub(*c, scale(n, t * radius));
        // Here a disagreement only saves the third side test. The edges below are still tried,
        // since the sphere may overlap an edge while its foot is outside.
        int32_t sides = side(p0, p1, *c, foot) | side(p1, p2, *c, foot);
        if (sides != 3)
            sides |= side(p2, p0, *c, foot);
        v3 pushed = {0, 0, 0};
        bool got = false;
        if (sides == 1 || sides == 2) {
            // Taken from the foot to the centre rather than from n, so a centre behind a
            // double-sided face is pushed out on its own side.
            pushed = unit(sub(*c, foot));
            *c = add(foot, scale(pushed, radius));
            got = true;
        } else {
            if (first)
                got = pushfromedge(p0, p1, c, &pushed);
            // The call stands before || got so that it runs even after an earlier push. Each edge
            // works on the centre already moved by the one before, and the normal kept is that of
            // the last push.
            got = pushfromedge(p1, p2, c, &pushed) || got;
            got = pushfromedge(p2, p0, c, &pushed) || got;
        }
        if (got)
            writehit(*c, pushed, index);
    }

    void testface(int32_t index)
    {
        const zo_tobj3d *o = object;
        const zo_tobj3dface &f = o->face[index];
        // Translucent faces are passed over only by queries without a mask.
        if (mask == 0 && (f.flags & ZO_OBJ3DFACE_TRANSLUCENT))
            return;
        // A face needs three corners and a run of face points that lies inside the object's list.
        if (f.nbpoint < 3 || f.firstfacepoint < 0 || f.firstfacepoint + f.nbpoint > o->nbfacepoint)
            return;
        const bool doublesided = (f.flags & ZO_OBJ3DFACE_DOUBLESIDED) != 0;
        // For the sphere, c carries the pushes from one triangle of the face to the next, while s
        // waits until the whole face is done.
        v3 p0, p1, p2, c = s;
        if (!corner(o, f, 0, &p0) || !corner(o, f, 1, &p1))
            return;
        // Splits the face into a fan around corner 0: five corners give the triangles 0-1-2, 0-2-3
        // and 0-3-4.
        for (int32_t t = 0; t + 2 < f.nbpoint; t++) {
            if (!corner(o, f, t + 2, &p2))
                return;
            if (cylinder)
                cylindertriangle(p0, p1, p2, t == 0, doublesided, index);
            else
                spheretriangle(p0, p1, p2, t == 0, doublesided, index, &c);
            p1 = p2;
        }
        // The moved centre becomes the start for the next face, so the order in which faces are
        // tested affects the answer. The cylinder keeps its start and moves only end.
        if (!cylinder)
            s = c;
    }

    // Decides on an octree node by its box and bounding sphere: -1 to reject it, 0 to accept. It
    // reads the current s and end, so a hit found earlier in the walk changes which nodes are
    // accepted later.
    int32_t nodetest(float cx, float cy, float cz, float hx, float hy, float hz, float r) const
    {
        const float reach = radius + r;
        if (cylinder) {
            const float lo[3] = {cx - hx, cy - hy, cz - hz}, hi[3] = {cx + hx, cy + hy, cz + hz};
            const float sv[3] = {s.x, s.y, s.z}, ev[3] = {end.x, end.y, end.z};
            // Rejects the node when both ends of the move lie beyond the same side of the box. The
            // radius is not added here; it counts only in the sphere test that follows.
            for (int32_t a = 0; a < 3; a++)
                if ((sv[a] > hi[a] && ev[a] > hi[a]) || (sv[a] < lo[a] && ev[a] < lo[a]))
                    return -1;
            return reach <= 0.0f || segmentdistance2({cx, cy, cz}, s, end) >= reach * reach ? -1
                                                                                            : 0;
        }
        const float dx = std::fabs(s.x - cx), dy = std::fabs(s.y - cy), dz = std::fabs(s.z - cz);
        // For the sphere the radius does count against the box: the node is rejected on an axis
        // where the sphere at most touches its side.
        if (dx - radius >= hx || dy - radius >= hy || dz - radius >= hz)
            return -1;
        return reach <= 0.0f || dx * dx + dy * dy + dz * dz >= reach * reach ? -1 : 0;
    }

    static int32_t walked(void *item, void *user, float cx, float cy, float cz, float hx, float hy,
                          float hz, float r)
    {
        auto *ref = (reference *)user;
        // The walk uses one callback for nodes and items: a null item asks about the node's
        // bounds, otherwise the item is the address of a face.
        if (!item)
            return ref->nodetest(cx, cy, cz, hx, hy, hz, r);
        const zo_tobj3d *o = ref->object;
        // The index is found by comparing addresses, so octree items must point into the object's
        // present face array. An address that matches no face is ignored.
        for (int32_t i = 0; i < o->nbface; i++)
            if (item == &o->face[i])
                ref->testface(i);
        return 0;
    }

    bool reachable(const zo_tobj3d *o) const
    {
        // Centre of the object's bounding sphere in the space of the query, built from the source
        // or the transformed position.
        const v3 c = src ? v3{o->posx + o->spherex, o->posy + o->spherey, o->posz + o->spherez}
                         : v3{o->posdstx + o->spheredstx, o->posdsty + o->spheredsty,
                              o->posdstz + o->spheredstz};
        const float reach = o->radius + radius;
        // Written as a negated greater-than so that exact touching still counts as reachable. For
        // the cylinder, end is the shortened one, so objects beyond an earlier hit drop out here.
        if (cylinder)
            return !(segmentdistance2(c, s, end) > reach * reach);
        const v3 d = sub(c, s);
        return !(dot(d, d) > reach * reach);
    }

    // Object index -1 or the one object (with its one face); the query's answer.
    answer run(int32_t only, int32_t onlyface)
    {
        // Without a hit the object and face passed in are handed back unchanged, so both answers
        // start from the arguments.
        int32_t result = 0, obj3d = only;
        face = onlyface;
        for (int32_t i = 0; i < scene->nbobj3d; i++) {
            const zo_tobj3d *o = &scene->obj3d[i];
            if (only != -1 && i != only)
                continue;
            // Without a mask every object that is not hidden takes part; with one, only the shared
            // bits count and the hidden flag is not looked at.
            const bool chosen = mask == 0 ? !(o->flags & ZO_OBJ3D_HIDDEN) : (o->col3did & mask);
            if (!chosen || !(src ? o->point : o->pointdst) || !reachable(o))
                continue;
            object = o;
            // Cleared for each object to learn whether this one was hit, while s and end carry
            // over from object to object.
            hit = 0;
            // Naming an object limits the query to its one named face and bypasses the octree; a
            // face index out of range tests nothing.
            if (only != -1) {
                if (onlyface >= 0 && onlyface < o->nbface)
                    testface(onlyface);
            } else if (src && (o->octree.nbnode > 0 || o->octree.nbexclude > 0)) {
                // Only the source form walks the octree. One with nothing but excluded faces is
                // walked as well.
                zo_octree_test(const_cast<zo_toctree *>(&o->octree), walked, this);
            } else {
                for (int32_t f = 0; f < o->nbface; f++)
                    testface(f);
            }
            // A later hit replaces the earlier one. For the cylinder that is never a farther one,
            // because end has shrunk by then.
            if (hit) {
                obj3d = i;
                result = 1;
            }
        }
        answer a{result, end, obj3d, face, normal, zo_teng3dcol3dinfo()};
        if (result) {
            a.info.type = 5;
            a.info.obj3d = obj3d;
            a.info.face = face;
            // The record holds the point on the surface. For a sphere of radius 2 resting on z =
            // 0, end is at z = 2 and the contact at z = 0; for the cylinder, end is already on the
            // plane.
            const v3 contact = cylinder ? end : sub(end, scale(normal, radius));
            a.info.posx = contact.x, a.info.posy = contact.y, a.info.posz = contact.z;
            a.info.normx = normal.x, a.info.normy = normal.y, a.info.normz = normal.z;
            // Only the returned end is lifted off the surface by the radius; the record above
            // keeps the contact itself.
            if (cylinder && radius > 0.0f)
                a.end = add(end, scale(normal, radius));
        }
        return a;
    }
};

class CollideReferenceTest : public SceneRecordTest
{
protected:
    // The fixed seed makes a run repeatable. Scenes and queries draw from this one generator, so
    // an added or removed draw changes everything after it.
    std::mt19937 random{1};

    float uniform(float lo, float hi)
    {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    }
    int32_t pick(int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(random); }
    // Half of the values on a grid of halves, so that ends, edges and planes meet exactly.
    float coordinate(float lo, float hi, bool snapped)
    {
        // Drawn before snapped is looked at, so both settings use the generator alike. Snapping
        // takes 1.3 to round(2.6) / 2 = 1.5.
        const float v = uniform(lo, hi);
        return snapped ? std::round(v * 2.0f) * 0.5f : v;
    }
    uint32_t faceflags()
    {
        // One face in ten is double-sided, one in ten translucent, the others plain.
        const int32_t r = pick(10);
        return r == 0 ? (uint32_t)ZO_OBJ3DFACE_DOUBLESIDED
                      : (r == 1 ? (uint32_t)ZO_OBJ3DFACE_TRANSLUCENT : 0u);
    }

    // A terrain of shared points on the unit grid, with bumps, and loose faces of three
    // to five corners; some objects get a face octree.
    // An n x n grid of quads (two triangles each, random flags) 2 apart in x and y,
    // heights drawn from -1..1.
    void addgrid(zo_tobj3d *o, int32_t n, bool snapped)
    {
        // Points go in row by row, n + 1 to a row, and the faces below count them from 0, so the
        // object must have no points yet. The bounding sphere is not refitted here; that is left
        // to the caller.
        for (int32_t j = 0; j <= n; j++)
            for (int32_t i = 0; i <= n; i++)
                zo_obj3d_insertpoint(o, i * 2.0f, j * 2.0f, coordinate(-1, 1, snapped));
        for (int32_t j = 0; j < n; j++)
            for (int32_t i = 0; i < n; i++) {
                // Corners of one quad counterclockwise seen from +z. For n = 4, j = 1 and i = 2
                // they are 7, 8, 13 and 12.
                const int32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
                zo_obj3d_insertface(o, a, b, c);
                o->face[o->nbface - 1].flags = faceflags();
                zo_obj3d_insertface(o, a, c, d);
                o->face[o->nbface - 1].flags = faceflags();
            }
    }

    void buildscene(bool snapped)
    {
        for (int32_t k = 0; k < 6; k++) {
            // The address is good only until the next object is added, so each object is finished
            // within its own pass.
            zo_tobj3d *o =
                scenetest::addobject(scene, {coordinate(-20, 20, true), coordinate(-20, 20, true),
                                             coordinate(-4, 4, true)});
            const int32_t n = 4 + pick(4);
            addgrid(o, n, snapped);
            for (int32_t f = 0; f < 6; f++) {
                const v3 c = {coordinate(0, 2 * n, snapped), coordinate(0, 2 * n, snapped),
                              coordinate(-3, 3, snapped)};
                const int32_t corners = 3 + pick(3);
                std::vector<v3> ring;
                for (int32_t k2 = 0; k2 < corners; k2++) {
                    // Corners at even angles around c, each with its own radius and height, so
                    // faces of four or five corners are mostly not flat.
                    const float a = 6.2831853f * k2 / corners, r = uniform(1, 3);
                    ring.push_back(
                        {c.x + r * std::cos(a), c.y + r * std::sin(a), c.z + uniform(-2, 2)});
                }
                const int32_t first = o->nbface;
                // addface takes an initializer_list, whose length is fixed where it is written, so
                // each corner count needs its own call.
                switch (corners) {
                case 3:
                    scenetest::addface(o, {ring[0], ring[1], ring[2]}, faceflags());
                    break;
                case 4:
                    scenetest::addface(o, {ring[0], ring[1], ring[2], ring[3]}, faceflags());
                    break;
                default:
                    scenetest::addface(o, {ring[0], ring[1], ring[2], ring[3], ring[4]},
                                       faceflags());
                }
                ASSERT_EQ(o->nbface, first + 1);
            }
            zo_obj3d_makesphere(o);
            // One of the bits 1, 2 and 4. The masks drawn by the test are 1 to 3, so objects with
            // bit 4 are met only by queries without a mask.
            o->col3did = 1u << pick(3);
            if (pick(6) == 0)
                o->flags |= ZO_OBJ3D_HIDDEN;
            // Objects 2 and 5 stay without an octree, so the plain face loop is compared too. The
            // tree is built after the last face, because its items must match the final face
            // array.
            if (k % 3 != 2) {
                // Wide enough for the loose faces: their centres lie within 0..2n and corners at
                // most 3 away, inside the margin of 4; heights reach 3 + 2 = 5, inside 6.
                const float lo[3] = {o->posx - 4, o->posy - 4, o->posz - 6},
                            hi[3] = {o->posx + 2 * n + 4, o->posy + 2 * n + 4, o->posz + 6};
                ASSERT_TRUE(scenetest::buildfaceoctree(o, lo, hi, 1.5f + (float)pick(3)));
            }
        }
        // Done once all the objects exist. The shift sets the transformed points apart from the
        // source points, so reading the wrong set would show.
        scenetest::placepoints(scene, {3.5f, -1.5f, 0.5f});
    }
};

} // namespace

TEST_F(CollideReferenceTest, QueriesAnswerAsThePlainReference)
{
    using queryfn = int32_t (*)(zo_tscn3d *, uint32_t, float, float, float, float, float *, float *,
                                float *, int32_t *, int32_t *, float *, float *, float *);
    const struct {
        queryfn fn;
        bool cylinder, src;
    } forms[] = {
        {zo_scn3d_testcol3dcylindersrc, true, true},
        {zo_scn3d_testcol3dcylinderdst, true, false},
        {zo_scn3d_testcol3dspheresrc, false, true},
        {zo_scn3d_testcol3dspheredst, false, false},
    };
    const float radii[] = {0.0f, 0.25f, 1.0f, 2.5f, 6.0f, -1.0f};
    int32_t hits[4] = {}, treehits = 0, queries = 0;
    for (int32_t round = 0; round < 4; round++) {
        // Odd rounds snap coordinates to halves to provoke exact meetings; even rounds use free
        // values.
        const bool snapped = round % 2 == 1;
        // Replaces the scene made by SetUp or the round before; the last one is left for TearDown
        // to free.
        zo_scn3d_free(scene);
        scene = zo_scn3d_new();
        buildscene(snapped);
        for (int32_t k = 0; k < 400; k++) {
            // The forms take turns, so each gets 100 queries per round.
            const int32_t form = k % 4;
            const uint32_t mask = pick(3) == 0 ? (uint32_t)(1 + pick(3)) : 0u;
            const float radius = radii[pick(6)];
            // near one of the objects, in the space of the form's points, mostly moving
            // down onto its ground
            const zo_tobj3d *near = &scene->obj3d[pick(scene->nbobj3d)];
            const v3 at = forms[form].src ? v3{near->posx, near->posy, near->posz}
                                          : v3{near->posdstx, near->posdsty, near->posdstz};
            const v3 start = {at.x + coordinate(-4, 20, snapped),
                              at.y + coordinate(-4, 20, snapped),
                              at.z + coordinate(-2, 4, snapped)};
            // mostly short moves, as actors make them, some across the scene
            const float span = pick(4) == 0 ? 40.0f : 6.0f;
            const v3 end = {start.x + coordinate(-span, span, snapped),
                            start.y + coordinate(-span, span, snapped),
                            start.z + coordinate(-span, span * 0.25f, snapped)};
            int32_t only = -1, onlyface = -1;
            if (pick(8) == 0) {
                // Gives -1 to 6 with six objects: -1 asks about all of them and 6 names none. The
                // face runs from -1 to 58, past the last face of the smaller objects, which have
                // 32 + 6 = 38.
                only = pick(scene->nbobj3d + 1) - (pick(4) == 0 ? 1 : 0);
                onlyface = pick(60) - 1;
            }
            // The sphere reference gets a radius of at least 1, while the query is handed the raw
            // value and has to raise it itself. Its end begins at the start, as the sphere is
            // tested in place.
            reference ref{scene,
                          forms[form].cylinder,
                          forms[form].src,
                          mask,
                          start,
                          forms[form].cylinder ? radius : std::max(radius, 1.0f),
                          forms[form].cylinder ? end : start};
            const answer want = ref.run(only, onlyface);

            *ptr_teng3dcol3dinfo = zo_teng3dcol3dinfo();
            // Starts from the move's end also for the sphere forms, whose reference answers the
            // start when nothing is hit, so the query has to write end even then.
            answer got{0, end, only, onlyface, {-7, -7, -7}, {}};
            got.hit = forms[form].fn(scene, mask, start.x, start.y, start.z, radius, &got.end.x,
                                     &got.end.y, &got.end.z, &got.obj3d, &got.face, &got.normal.x,
                                     &got.normal.y, &got.normal.z);
            got.info = *ptr_teng3dcol3dinfo;
            if (!got.hit)
                got.normal = want.normal; // untouched without a hit
            ASSERT_TRUE(same(got, want))
                << "round " << round << " query " << k << " form " << form << " mask " << mask
                << " radius " << radius << ": hit " << got.hit << "/" << want.hit << " object "
                << got.obj3d << "/" << want.obj3d << " face " << got.face << "/" << want.face
                << " end " << got.end.x << "," << got.end.y << "," << got.end.z << " / "
                << want.end.x << "," << want.end.y << "," << want.end.z;
            hits[form] += got.hit;
            queries++;
            if (got.hit && forms[form].src && scene->obj3d[got.obj3d].octree.nbnode > 0)
                treehits++;
        }
    }
    EXPECT_EQ(queries, 1600);
    // Guards against an empty success: if hardly anything were hit, both sides would agree without
    // testing much.
    for (int32_t form = 0; form < 4; form++)
        EXPECT_GT(hits[form], 30) << "form " << form << " meets the faces";
    EXPECT_GT(treehits, 40) << "hits come through face octrees";
}

// A face octree laid by hand the way no build lays it: a root with faces, a null item and
// forty children (more than the walk sorts out in one run), some skipped, some holding
// null items, some with children of their own, and faces in the exclusion list. The
// queries must answer as the plain reference's walk of the octree module.
TEST_F(CollideReferenceTest, WideHandLaidOctreesAnswerAsThePlainReference)
{
    const int32_t n = 8;
    zo_tobj3d *o = scenetest::addobject(scene, {2.0f, -3.0f, 0.5f});
    addgrid(o, n, false);
    // addgrid leaves the bounding sphere alone, and both sides need it to decide whether the
    // object can be reached.
    zo_obj3d_makesphere(o);
    o->col3did = 1;
    const int32_t faces = o->nbface; // 128

    // node 0 the root, 1..40 its children, 41..50 children of the first ten children
    const int32_t wide = 40, deep = 10, nodes = 1 + wide + deep;
    // Sized once and not grown again, so the node addresses taken below stay good.
    std::vector<zo_toctreenode> node(nodes);
    std::vector<std::vector<zo_toctreeentry>> items(nodes), children(nodes);
    // Fits a node around the given faces with 0.25 to spare on each side, and a sphere through the
    // box corners.
    auto boxof = [&](zo_toctreenode &nd, const std::vector<int32_t> &fs) {
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (int32_t f : fs) {
            float flo[3], fhi[3];
            scenetest::facebox(o, f, flo, fhi);
            for (int32_t a = 0; a < 3; a++)
                lo[a] = std::min(lo[a], flo[a]), hi[a] = std::max(hi[a], fhi[a]);
        }
        nd.centrex = (lo[0] + hi[0]) * 0.5f, nd.halfx = (hi[0] - lo[0]) * 0.5f + 0.25f;
        nd.centrey = (lo[1] + hi[1]) * 0.5f, nd.halfy = (hi[1] - lo[1]) * 0.5f + 0.25f;
        nd.centrez = (lo[2] + hi[2]) * 0.5f, nd.halfz = (hi[2] - lo[2]) * 0.5f + 0.25f;
        nd.radius = std::sqrt(nd.halfx * nd.halfx + nd.halfy * nd.halfy + nd.halfz * nd.halfz);
    };
    auto additem = [&](int32_t at, int32_t f) {
        items[at].push_back({f, f < 0 ? nullptr : &o->face[f]});
    };
    // faces 0..3 at the root; children take three faces each from 4 on, their own
    // children two more; a face may sit in two nodes
    std::vector<int32_t> all;
    for (int32_t f = 0; f < faces; f++)
        all.push_back(f);
    for (int32_t f = 0; f < 4; f++)
        additem(0, f);
    additem(0, -1);
    boxof(node[0], all);
    for (int32_t c = 1; c <= wide; c++) {
        std::vector<int32_t> fs;
        // Child 1 takes faces 4 to 6 and child 40 faces 121 to 123. With 0 to 3 at the root, faces
        // 124 to 127 are in no list at all.
        for (int32_t k = 0; k < 3; k++)
            fs.push_back((4 + (c - 1) * 3 + k) % faces);
        for (int32_t f : fs)
            additem(c, f);
        if (c % 7 == 0)
            additem(c, -1);
        // Children 5, 16, 27 and 38 are skipped; child 5 has a child of its own, so a whole branch
        // is covered too.
        if (c % 11 == 5)
            node[c].flags |= ZO_OCTREENODE_SKIP;
        children[0].push_back({c, nullptr});
        if (c <= deep) {
            const int32_t g = wide + c;
            for (int32_t k = 0; k < 2; k++) {
                // Child 1's own child takes 122 and 121, child 10's takes 104 and 103, faces that
                // other children hold already.
                const int32_t f = (124 - c * 2 - k + faces) % faces;
                additem(g, f);
                // Also added to the parent's faces, so that the box fitted below encloses the
                // boxes of both levels.
                fs.push_back(f);
            }
            std::vector<int32_t> own(fs.end() - 2, fs.end());
            boxof(node[g], own);
            node[g].level = 2;
            children[c].push_back({g, nullptr});
        }
        boxof(node[c], fs);
        node[c].level = 1;
    }
    // Wired only now that the lists are complete, because a push_back can move a vector's storage
    // and leave earlier pointers dangling.
    for (int32_t k = 0; k < nodes; k++) {
        for (zo_toctreeentry &e : children[k])
            e.pointer = &node[e.id];
        node[k].nbchild = (int32_t)children[k].size();
        node[k].child = children[k].empty() ? nullptr : children[k].data();
        node[k].nbitem = (int32_t)items[k].size();
        node[k].item = items[k].empty() ? nullptr : items[k].data();
    }
    // Both faces are also items of ordinary nodes, so they can come up more than once in a walk.
    std::vector<zo_toctreeentry> exclude = {{120, &o->face[120]}, {60, &o->face[60]}};
    o->octree = zo_toctree{};
    o->octree.nblevel = 3;
    o->octree.nbnode = nodes;
    o->octree.node = node.data();
    o->octree.nbexclude = (int32_t)exclude.size();
    o->octree.exclude = exclude.data();

    using queryfn = int32_t (*)(zo_tscn3d *, uint32_t, float, float, float, float, float *, float *,
                                float *, int32_t *, int32_t *, float *, float *, float *);
    // Source forms only, since the reference walks an octree for no others.
    const struct {
        queryfn fn;
        bool cylinder;
    } forms[] = {{zo_scn3d_testcol3dcylindersrc, true}, {zo_scn3d_testcol3dspheresrc, false}};
    const float radii[] = {0.0f, 0.25f, 1.0f, 3.0f};
    int32_t hits[2] = {};
    for (int32_t k = 0; k < 600; k++) {
        const int32_t form = k % 2;
        const uint32_t mask = pick(3) == 0 ? 1u : 0u;
        const float radius = radii[pick(4)];
        const v3 start = {o->posx + uniform(-2, 2 * n + 2), o->posy + uniform(-2, 2 * n + 2),
                          o->posz + uniform(-2, 4)};
        const float span = pick(3) == 0 ? 20.0f : 5.0f;
        const v3 end = {start.x + uniform(-span, span), start.y + uniform(-span, span),
                        start.z + uniform(-span, span * 0.25f)};
        reference ref{scene,
                      forms[form].cylinder,
                      true,
                      mask,
                      start,
                      forms[form].cylinder ? radius : std::max(radius, 1.0f),
                      forms[form].cylinder ? end : start};
        // No object is named, because a named one would bypass the octree under test.
        const answer want = ref.run(-1, -1);
        *ptr_teng3dcol3dinfo = zo_teng3dcol3dinfo();
        answer got{0, end, -1, -1, {-7, -7, -7}, {}};
        got.hit = forms[form].fn(scene, mask, start.x, start.y, start.z, radius, &got.end.x,
                                 &got.end.y, &got.end.z, &got.obj3d, &got.face, &got.normal.x,
                                 &got.normal.y, &got.normal.z);
        got.info = *ptr_teng3dcol3dinfo;
        if (!got.hit)
            got.normal = want.normal;
        ASSERT_TRUE(same(got, want))
            << "query " << k << " form " << form << " mask " << mask << " radius " << radius
            << ": hit " << got.hit << "/" << want.hit << " face " << got.face << "/" << want.face;
        hits[form] += got.hit;
    }
    for (int32_t form = 0; form < 2; form++)
        EXPECT_GT(hits[form], 40) << "form " << form << " meets the faces";
    // Detached here because the vectors end with this function, before TearDown frees the scene.
    o->octree = zo_toctree{}; // the arrays are the test's own
}
