// Geometry tools of an object: welding, sphere, pivots, sorting, normals and light
// smoothing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/kernel/zo_lowmem.h"
#include "tests/support/zo_testdriver.h"

namespace
{

// Checks the mesh tools of an object against hand-worked meshes and, for welding and snapping,
// against slow pair-by-pair scans written out in the tests. The fixture owns one scene with a
// first object; tests fill it with points and faces, run one tool and compare point indices,
// corner order and positions exactly. The scene owns whatever the objects hold, and the end of
// each test compares the number of used memory blocks with the number at the start. The welding
// size is an engine-wide value that SetUp puts back to 1, so a test may change it. Pointers to
// objects last only until the scene's object array grows or the scene is replaced.
class Obj3dGeomTest : public ::testing::Test
{
protected:
    // As a member it exists before SetUp runs and outlasts TearDown, so both block counts are
    // taken with the driver in place.
    zotest::DriverRun driver;
    zo_tscn3d *scene = nullptr;
    // Points into the scene's object array and must be read again after objects() has added to it
    // or the scene was made anew.
    zo_tobj3d *o = nullptr;
    int32_t usedblocks = 0;

    void SetUp() override
    {
        // Counted before the scene is made; counted later, the scene's own blocks would look like
        // part of the starting state.
        usedblocks = zo_lowmem_getnbusedblock();
        zo_eng3d_setweldingsize(1.0f);
        scene = zo_scn3d_new();
        o = objects(1);
    }
    void TearDown() override
    {
        // Frees the objects with their arrays, including those the tests inserted by hand, so the
        // count after it has to match again.
        zo_scn3d_free(scene);
        EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
    }
    // Appends n objects and returns the start of the array, not the first new object: with one
    // object already there, the new one is at result + 1. The array may move, so older object
    // pointers are stale afterwards.
    zo_tobj3d *objects(int32_t n)
    {
        zo_array_insertblockdebug(&scene->nbobj3d, (void **)&scene->obj3d, sizeof(zo_tobj3d),
                                  scene->nbobj3d, n, "test", __LINE__);
        return scene->obj3d;
    }
    void point(zo_tobj3d *to, float x, float y, float z) { zo_obj3d_insertpoint(to, x, y, z); }
    // The point index of each corner in array order, which shows the faces' corners one after the
    // other with no regard to where a face begins.
    std::vector<int32_t> corners(const zo_tobj3d *of) const
    {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < of->nbfacepoint; i++)
            v.push_back(of->facepoint[i].point);
        return v;
    }
};

TEST_F(Obj3dGeomTest, WeldMergesSeamsAndDropsWhatIsLeftOver)
{
    // two triangles over a shared edge whose corners are duplicated 0.5 apart
    point(o, 0, 0, 0);
    // Point 3 lies 0.5 from this one and point 4 lies 0.5 from point 2, both under the welding
    // size of 1, so the second face ends up on the corners of the first.
    point(o, 10, 0, 0);
    point(o, 0, 10, 0);
    point(o, 10.5f, 0, 0); // 3 ~ 1
    point(o, 0, 10.5f, 0); // 4 ~ 2
    point(o, 10, 10, 0);
    point(o, 50, 50, 50); // 6: unused
    point(o, 20, 0, 0);   // 7..9: a triangle whose corners 8 and 9 weld
    point(o, 30, 0, 0);
    point(o, 30.2f, 0, 0);
    // The first face needs no change. The second turns from 3, 5, 4 into 1, 5, 2. The third
    // becomes 7, 8, 8, keeps two distinct corners and goes, and its points go with it.
    zo_obj3d_insertface(o, 0, 1, 2);
    zo_obj3d_insertface(o, 3, 5, 4);
    zo_obj3d_insertface(o, 7, 8, 9);
    zo_obj3d_weld(o);
    // Points 0, 1, 2 and 5 are left, and 5 is renumbered to 3 because the gaps are closed.
    EXPECT_EQ(o->nbpoint, 4);
    EXPECT_EQ(o->nbface, 2);
    EXPECT_EQ(corners(o), (std::vector<int32_t>{0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(o->point[3], 10.0f) << "the lower index keeps its position";
    EXPECT_EQ(o->face[1].firstfacepoint, 3);
    // The weld also renews what depends on the points: the work arrays are sized for the four
    // left, and the sphere's centre is at x = 5, halfway between 0 and 10.
    EXPECT_NE(o->pointdst, nullptr);
    EXPECT_EQ(o->nbwork, 4);
    EXPECT_EQ(o->spherex, 5.0f);
}

// Repeated corners go one at a time: the first corner repeating its predecessor, then
// a last corner repeating the first; what keeps fewer than three corners goes. The
// corners that stay keep their own map coordinates.
TEST_F(Obj3dGeomTest, WeldDropsRepeatedCornersAndKeepsTheOthers)
{
    // Neighbours are at least 10 apart, so no points weld and the result comes from the repeated
    // corners alone.
    for (int32_t k = 0; k < 11; k++)
        point(o, (float)(10 * k), (float)(k * k), 0);
    const std::vector<std::vector<int32_t>> faces = {{0, 1, 2, 2}, {3, 4, 4, 5, 3}, {6, 7, 8},
                                                     {0, 2, 2, 0}, {9, 9, 10},      {8, 6, 7, 7}};
    int32_t tag = 0;
    for (const auto &f : faces) {
        // A face is inserted with three corners, and further ones are appended to the end of the
        // corner array. That works because the face is the newest: its corners are the last in the
        // array and stay in one run.
        zo_obj3d_insertface(o, f[0], f[1], f[2]);
        const int32_t face = o->nbface - 1;
        for (size_t k = 3; k < f.size(); k++) {
            auto *fp = (zo_tobj3dfacepoint *)zo_array_insertcelldebug(
                &o->nbfacepoint, (void **)&o->facepoint, sizeof(zo_tobj3dfacepoint), o->nbfacepoint,
                "test", __LINE__);
            fp->point = f[k];
            o->face[face].nbpoint++;
        }
        // Numbers the corners through all faces, so a kept corner can be told from a dropped one
        // that names the same point.
        for (int32_t k = 0; k < o->face[face].nbpoint; k++)
            o->facepoint[o->face[face].firstfacepoint + k].u[0] = (float)tag++;
    }
    zo_obj3d_weld(o);
    ASSERT_EQ(o->nbface, 4);
    // The face 0, 2, 2, 0 loses a 2 and then its closing 0, leaving two corners, and goes. The
    // face 9, 9, 10 goes the same way.
    EXPECT_EQ(corners(o), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 6, 7}));
    std::vector<float> tags;
    for (int32_t k = 0; k < o->nbfacepoint; k++)
        tags.push_back(o->facepoint[k].u[0]);
    // face 1 keeps its first 4 and drops the closing 3; the last face its second 7
    EXPECT_EQ(tags, (std::vector<float>{0, 1, 2, 4, 5, 7, 9, 10, 11, 19, 20, 21}));
    EXPECT_EQ(o->nbpoint, 9) << "points 9 and 10 went with their face";
}

TEST_F(Obj3dGeomTest, WeldIsStrictAndKeepsMorphFramesInStep)
{
    point(o, 0, 0, 0);
    point(o, 1, 0, 0); // exactly the welding size away: stays
    point(o, 0.25f, 0, 0);
    // Once point 2 has become 0 the face reads 0, 1, 0. The closing corner repeats the first and
    // is dropped, which leaves two.
    zo_obj3d_insertface(o, 0, 1, 2);
    const float frame[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    // One frame holding a position of three floats, 12 bytes, for each of the three points. A
    // frame has to stay as long as the point list, so it shrinks to 0 along with it.
    zo_array_insertarraydebug(&o->nbmorphpoint, (void **)&o->morphpoint, 12, 0, 3, frame, "test",
                              __LINE__);
    o->nbmorph = 1;
    zo_obj3d_weld(o);
    EXPECT_EQ(o->nbpoint, 0) << "2 welds onto 0, the face degenerates, then its points go";
    EXPECT_EQ(o->nbface, 0);
    EXPECT_EQ(o->nbmorphpoint, 0);
}

// The grid gives what a scan of every pair in index order gives: each point goes to the
// lowest surviving point strictly within the welding size.
TEST_F(Obj3dGeomTest, WeldMatchesThePairScanOnRandomPoints)
{
    // The seed is fixed, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(-6.0f, 6.0f);
    const int32_t n = 400;
    std::vector<float> p;
    for (int32_t i = 0; i < n * 3; i++)
        p.push_back(at(random));
    p[3] = p[0] + 1.0f, p[4] = p[1], p[5] = p[2]; // exactly the size apart: both stay
    // target[b] is the point that b ends on, or b itself if it survives. Candidates are tried from
    // the lowest index and only survivors count, so a point does not weld onto one that has
    // already moved: with 0, 0.8 and 1.6 in a row at size 1, the second goes to the first and the
    // third stays.
    std::vector<int32_t> target(n);
    for (int32_t b = 0; b < n; b++) {
        target[b] = b;
        for (int32_t a = 0; a < b; a++) {
            float dx = p[a * 3] - p[b * 3], dy = p[a * 3 + 1] - p[b * 3 + 1],
                  dz = p[a * 3 + 2] - p[b * 3 + 2];
            if (target[a] == a && dx * dx + dy * dy + dz * dz < 1.0f) {
                target[b] = a;
                break;
            }
        }
    }
    // each random point is corner 0 of a face whose other corners lie far apart
    for (int32_t i = 0; i < n; i++)
        point(o, p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
    for (int32_t i = 0; i < n; i++) {
        // The helper corners start at x = 1000 and are 10 or more apart, so they weld with nothing
        // and no face collapses. Point n + 2i is the first helper of face i, for example 400 for
        // face 0 and 402 for face 1.
        point(o, 1000.0f + 10.0f * i, 0, 0);
        point(o, 1000.0f + 10.0f * i, 50, 0);
        zo_obj3d_insertface(o, i, n + 2 * i, n + 2 * i + 1);
    }
    zo_obj3d_weld(o);
    int32_t survivors = 0;
    // Adds 1 for each point that is its own target. The 2n helper points come on top.
    for (int32_t i = 0; i < n; i++)
        survivors += target[i] == i;
    EXPECT_EQ(o->nbpoint, survivors + 2 * n);
    ASSERT_EQ(o->nbface, n);
    // Confirms that the point set exactly one size away was not taken by point 0 or lost to
    // rounding.
    EXPECT_EQ(target[1], 1);
    for (int32_t i = 0; i < n; i++) {
        // Goes through corner 0 of face i to wherever random point i ended up. Survivors are not
        // moved, so its coordinates equal those of the target exactly.
        const float *q = o->point + o->facepoint[o->face[i].firstfacepoint].point * 3;
        EXPECT_EQ(q[0], p[target[i] * 3]) << i;
        EXPECT_EQ(q[2], p[target[i] * 3 + 2]) << i;
    }
}

// The whole weld beside a plain form of it on random meshes: points are welded by a scan
// of every pair, then repeated corners, short faces and unused points go one at a time
// until nothing changes. Faces are listed in a shuffled order of their corner ranges, and
// points lie near each other, on exact copies and, in some cases, far from the origin.
TEST_F(Obj3dGeomTest, WeldMatchesAPlainWeldOnRandomMeshes)
{
    struct Case {
        uint32_t seed;
        float size, spacing, origin;
        bool shuffle;
    };
    // Spacing is near or below the size in the welding cases, so neighbours merge often. Size 0
    // gives a limit of 0, under which the plain form welds nothing, exact copies included. At
    // 1.0e5 neighbouring floats are 0.0078125 apart, so positions there are visibly rounded.
    const Case cases[] = {
        {1, 1.0f, 0.9f, 0.0f, false},     {2, 0.37f, 0.3f, -5.0f, true},
        {3, 2.5f, 1.0f, 3.0f, true},      {4, 0.0f, 0.5f, 0.0f, true},
        {5, 0.1f, 0.07f, 1.0e5f, true},   {6, 1.0f, 0.25f, 0.0f, false},
        {7, 0.01f, 0.01f, -2.0e3f, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seed);
        std::mt19937 random(c.seed);
        zo_eng3d_setweldingsize(c.size);
        // points on a small lattice, jittered, with some exact copies of earlier points
        std::vector<std::array<float, 3>> pts;
        std::uniform_int_distribution<int32_t> cell(0, 7);
        std::uniform_real_distribution<float> jitter(-0.6f, 0.6f);
        for (int32_t i = 0; i < 300; i++) {
            // About one point in five repeats an earlier position bit for bit.
            if (i > 0 && random() % 5 == 0) {
                pts.push_back(pts[random() % pts.size()]);
                continue;
            }
            std::array<float, 3> p;
            for (float &v : p)
                v = c.origin + c.spacing * ((float)cell(random) + jitter(random));
            pts.push_back(p);
        }
        // faces of 3 to 6 corners, some with a corner repeated, each corner tagged
        struct Corner {
            int32_t point;
            float tag;
        };
        std::vector<std::vector<Corner>> faces;
        float tag = 0;
        for (int32_t f = 0; f < 120; f++) {
            std::vector<Corner> face;
            const int32_t n = 3 + (int32_t)(random() % 4);
            for (int32_t k = 0; k < n; k++) {
                // Corners are drawn from the first 250 of the 300 points, so the last 50 are never
                // named and have to be dropped.
                int32_t p = (int32_t)(random() % 250);
                // The repeated corner may be any earlier one of the face, not just its neighbour.
                // A repeat that is neither adjacent nor closing the face is kept.
                if (k > 0 && random() % 6 == 0)
                    p = face[random() % face.size()].point;
                face.push_back({p, tag++});
            }
            faces.push_back(face);
        }

        // Each case starts from an empty object. The old scene goes first, and o is read again
        // because it pointed into it.
        zo_scn3d_free(scene);
        scene = zo_scn3d_new();
        o = objects(1);
        for (const auto &p : pts)
            point(o, p[0], p[1], p[2]);
        for (const auto &face : faces) {
            zo_obj3d_insertface(o, face[0].point, face[1].point, face[2].point);
            const int32_t i = o->nbface - 1;
            // Extra corners are appended before the next face is inserted, which keeps a face's
            // corners in one run.
            for (size_t k = 3; k < face.size(); k++) {
                auto *fp = (zo_tobj3dfacepoint *)zo_array_insertcelldebug(
                    &o->nbfacepoint, (void **)&o->facepoint, sizeof(zo_tobj3dfacepoint),
                    o->nbfacepoint, "test", __LINE__);
                fp->point = face[k].point;
                o->face[i].nbpoint++;
            }
            for (size_t k = 0; k < face.size(); k++)
                o->facepoint[o->face[i].firstfacepoint + (int32_t)k].u[0] = face[k].tag;
        }
        // Swaps face records without touching the corner array, so firstfacepoint no longer rises
        // from face to face. The list for the plain form is swapped alike, as faces are compared
        // by position at the end.
        if (c.shuffle)
            for (int32_t i = o->nbface - 1; i > 0; i--) {
                const int32_t j = (int32_t)(random() % (uint32_t)(i + 1));
                std::swap(o->face[i], o->face[j]);
                std::swap(faces[(size_t)i], faces[(size_t)j]);
            }

        // the plain form
        const float limit = c.size * c.size;
        // Points that survive a round lie at least one size apart, so welding settles at once. The
        // further rounds serve the corners and faces, since dropping a corner can bring two equal
        // ones together.
        for (bool changed = true; changed;) {
            changed = false;
            // Holds -1 for a point no face names, 0 for a named one, and after the next loop the
            // named point's place in kept.
            std::vector<int32_t> index(pts.size(), -1);
            std::vector<std::array<float, 3>> kept;
            for (const auto &face : faces)
                for (const Corner &k : face)
                    index[(size_t)k.point] = 0;
            for (size_t p = 0; p < pts.size(); p++)
                if (index[p] == 0) {
                    index[p] = (int32_t)kept.size();
                    kept.push_back(pts[p]);
                }
            std::vector<int32_t> target(kept.size());
            for (size_t b = 0; b < kept.size(); b++) {
                target[b] = (int32_t)b;
                for (size_t a = 0; a < b; a++) {
                    const float dx = kept[a][0] - kept[b][0], dy = kept[a][1] - kept[b][1],
                                dz = kept[a][2] - kept[b][2];
                    if (target[a] == (int32_t)a && dx * dx + dy * dy + dz * dz < limit) {
                        target[b] = (int32_t)a;
                        break;
                    }
                }
            }
            // Gives each kept point its new number. A target is always lower than the point that
            // welds onto it, so its number is already known when it is looked up.
            std::vector<int32_t> welded(kept.size());
            pts.clear();
            for (size_t p = 0; p < kept.size(); p++)
                if (target[p] == (int32_t)p) {
                    welded[p] = (int32_t)pts.size();
                    pts.push_back(kept[p]);
                } else
                    welded[p] = welded[(size_t)target[p]];
            // Two steps lead from the old number to the new one: first to the place among the used
            // points, then to the survivor it welded onto.
            for (auto &face : faces)
                for (Corner &k : face)
                    k.point = welded[(size_t)index[(size_t)k.point]];
            // A face loses at most one adjacent repeat and one closing repeat per round. The face
            // 3, 4, 4, 5, 3 drops its second 4 and its last 3 in the same round and comes out as
            // 3, 4, 5.
            for (auto &face : faces) {
                for (size_t k = 0; k + 1 < face.size(); k++)
                    if (face[k].point == face[k + 1].point) {
                        face.erase(face.begin() + (long)k + 1);
                        changed = true;
                        break;
                    }
                if (face.size() > 1 && face.front().point == face.back().point) {
                    face.pop_back();
                    changed = true;
                }
            }
            // Goes from the back, so erasing a face does not shift those still to be visited.
            for (size_t f = faces.size(); f-- > 0;)
                if (faces[f].size() < 3) {
                    faces.erase(faces.begin() + (long)f);
                    changed = true;
                }
        }
        // points named by no face after the last round go as well
        {
            std::vector<int32_t> index(pts.size(), -1);
            std::vector<std::array<float, 3>> kept;
            for (const auto &face : faces)
                for (const Corner &k : face)
                    index[(size_t)k.point] = 0;
            for (size_t p = 0; p < pts.size(); p++)
                if (index[p] == 0) {
                    index[p] = (int32_t)kept.size();
                    kept.push_back(pts[p]);
                }
            for (auto &face : faces)
                for (Corner &k : face)
                    k.point = index[(size_t)k.point];
            pts = kept;
        }

        zo_obj3d_weld(o);
        // Number and order of the points must agree, not just the set of positions, and
        // coordinates are compared without tolerance because welding moves no survivor.
        ASSERT_EQ(o->nbpoint, (int32_t)pts.size());
        for (int32_t p = 0; p < o->nbpoint; p++)
            for (int32_t a = 0; a < 3; a++)
                ASSERT_EQ(o->point[p * 3 + a], pts[(size_t)p][(size_t)a]) << p;
        ASSERT_EQ(o->nbface, (int32_t)faces.size());
        int32_t corners = 0;
        for (int32_t f = 0; f < o->nbface; f++) {
            const auto &face = faces[(size_t)f];
            ASSERT_EQ(o->face[f].nbpoint, face.size()) << f;
            for (size_t k = 0; k < face.size(); k++) {
                // Found through the face's own start, as corner ranges may be in any order after
                // the shuffle. The tag tells which of two equal corners was kept.
                const zo_tobj3dfacepoint &fp = o->facepoint[o->face[f].firstfacepoint + (int32_t)k];
                EXPECT_EQ(fp.point, face[k].point) << f << " " << k;
                EXPECT_EQ(fp.u[0], face[k].tag) << f << " " << k;
            }
            corners += (int32_t)face.size();
        }
        // The corner array holds exactly the corners of the remaining faces, with none of the
        // dropped ones left behind.
        EXPECT_EQ(o->nbfacepoint, corners);
    }
}

// Snapping beside the plain scan of every pair of objects and of points, in order, on
// random objects: points on jittered lattices about the welding size apart, so that one
// point can move several times, objects at odd positions, points that are not finite and
// sizes whose square is 0, not a number or endless.
TEST_F(Obj3dGeomTest, SnapMatchesThePlainScanOnRandomObjects)
{
    struct Case {
        uint32_t seed;
        float size, spacing, origin;
        int32_t objects;
    };
    const float nan = std::nanf(""), inf = INFINITY;
    // The odd sizes follow from the square: -1 gives 1 and snaps like size 1, nan fails every
    // comparison and moves nothing, and 1.0e20 overflows to infinity, so finite points all count
    // as near. At an origin of 1.0e30 the lattice offsets vanish in the rounding of x.
    const Case cases[] = {
        {1, 1.0f, 0.8f, 0.0f, 6},     {2, 0.37f, 0.21f, -5.0f, 9},    {3, 2.5f, 1.7f, 3.0e4f, 5},
        {4, 0.0f, 0.5f, 0.0f, 3},     {5, -1.0f, 0.6f, 1.0e5f, 4},    {6, nan, 0.5f, 0.0f, 3},
        {7, 1.0e20f, 1.0f, 0.0f, 3},  {8, 0.01f, 0.006f, -2.0e3f, 7}, {9, 1.0e-21f, 1.0e-21f, 0, 3},
        {10, 4.0f, 1.0f, 1.0e30f, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seed);
        std::mt19937 random(c.seed);
        std::uniform_real_distribution<float> jitter(-0.3f, 0.3f), shift(-3.0f, 3.0f);
        std::uniform_int_distribution<int32_t> cell(0, 5);
        // the field itself: the setter would clamp the odd sizes away
        ptr_teng3d->weldingsize = c.size;
        zo_scn3d_free(scene);
        scene = zo_scn3d_new();
        zo_tobj3d *obj = objects(c.objects);
        for (int32_t k = 0; k < c.objects; k++) {
            zo_tobj3d *t = &obj[k];
            t->posx = c.origin + shift(random) * c.spacing;
            t->posy = shift(random) * c.spacing;
            t->posz = (float)(k % 2) * c.spacing * 0.5f;
            // The points are chosen in the world and stored relative to the object, so the objects
            // overlap whatever their positions are.
            for (int32_t i = 0; i < 60; i++) {
                float w[3];
                for (float &v : w)
                    v = (cell(random) + jitter(random)) * c.spacing;
                point(t, c.origin + w[0] - t->posx, w[1] - t->posy, w[2] - t->posz);
            }
            // These three never snap: a difference with nan, or between equal infinities, is nan,
            // and an infinite square is not below the limit.
            point(t, nan, 0, 0);
            point(t, inf, 0, 0);
            point(t, -inf, inf, 0);
        }
        // the plain scan on copies
        std::vector<std::vector<float>> expected;
        // The scan works on these copies, so the objects keep their starting points until snapall
        // is called.
        for (int32_t k = 0; k < c.objects; k++)
            expected.emplace_back(obj[k].point, obj[k].point + obj[k].nbpoint * 3);
        const float limit = c.size * c.size;
        int32_t moves = 0, again = 0;
        std::vector<std::vector<char>> moved(c.objects);
        for (int32_t i = 0; i < c.objects; i++)
            for (int32_t j = i + 1; j < c.objects; j++) {
                const zo_tobj3d &a = obj[i], &b = obj[j];
                // Cleared for each pair, so a second move is counted only if the same lower object
                // causes it.
                moved[j].assign(b.nbpoint, 0);
                for (int32_t pi = 0; pi < a.nbpoint; pi++) {
                    // Read from the copies, since object i may itself have been moved by a lower
                    // object before its turn comes.
                    const float *p = &expected[i][pi * 3];
                    const float px = p[0] + a.posx, py = p[1] + a.posy, pz = p[2] + a.posz;
                    for (int32_t qi = 0; qi < b.nbpoint; qi++) {
                        float *q = &expected[j][qi * 3];
                        const float dx = px - (q[0] + b.posx), dy = py - (q[1] + b.posy),
                                    dz = pz - (q[2] + b.posz);
                        // The later object's point moves and is then compared from its new place.
                        // At size 1, a point at -0.5 snaps to one at 0 and from there to one at
                        // 0.8, though it began 1.3 away from that.
                        if (dx * dx + dy * dy + dz * dz < limit) {
                            // The world position is turned back into the later object's own space
                            // before it is stored.
                            q[0] = px - b.posx, q[1] = py - b.posy, q[2] = pz - b.posz;
                            moves++;
                            again += moved[j][qi]++ > 0;
                        }
                    }
                }
            }
        // A limit of 0 or nan skips this, as no point can move there.
        if (limit > 0.0f) {
            EXPECT_GT(moves, 0);
        }
        if (c.seed <= 3) {
            EXPECT_GT(again, 0) << "no point moved twice: the cases lost their point";
        }
        // Keeps the first two objects as they are before snapall changes them, for the single-pair
        // check further down.
        std::vector<std::vector<float>> pair(2);
        for (int32_t k = 0; k < 2; k++)
            pair[k].assign(obj[k].point, obj[k].point + obj[k].nbpoint * 3);

        zo_obj3d_snapall(obj, c.objects, nullptr, nullptr);
        for (int32_t k = 0; k < c.objects; k++) {
            SCOPED_TRACE(k);
            ASSERT_EQ(obj[k].nbpoint * 3, (int32_t)expected[k].size());
            // Compared as bytes, 4 per float, because a nan is not equal to itself and a plain
            // comparison would fail on the point that holds one.
            EXPECT_EQ(0, memcmp(obj[k].point, expected[k].data(), expected[k].size() * 4));
        }
        // one pair alone: restore the first two objects and snap them
        for (int32_t k = 0; k < 2; k++)
            memcpy(obj[k].point, pair[k].data(), pair[k].size() * 4);
        zo_obj3d_snapobj3d(&obj[0], &obj[1]);
        // The expected result starts from the saved points, and only the second object's points
        // are moved. The last check confirms that the first object is left as it was.
        std::vector<float> one = pair[1];
        for (int32_t pi = 0; pi < obj[0].nbpoint; pi++) {
            const float *p = &pair[0][pi * 3];
            const float px = p[0] + obj[0].posx, py = p[1] + obj[0].posy, pz = p[2] + obj[0].posz;
            for (int32_t qi = 0; qi < obj[1].nbpoint; qi++) {
                float *q = &one[qi * 3];
                const float dx = px - (q[0] + obj[1].posx), dy = py - (q[1] + obj[1].posy),
                            dz = pz - (q[2] + obj[1].posz);
                if (dx * dx + dy * dy + dz * dz < limit)
                    q[0] = px - obj[1].posx, q[1] = py - obj[1].posy, q[2] = pz - obj[1].posz;
            }
        }
        EXPECT_EQ(0, memcmp(obj[1].point, one.data(), one.size() * 4));
        EXPECT_EQ(0, memcmp(obj[0].point, pair[0].data(), pair[0].size() * 4));
    }
    // The loop wrote the engine's field directly and ends with 4 in it.
    zo_eng3d_setweldingsize(1.0f);
}

TEST_F(Obj3dGeomTest, MakepointerResolvesFacesAndDropsAnOctreeNamingNone)
{
    point(o, 0, 0, 0);
    point(o, 1, 0, 0);
    point(o, 0, 1, 0);
    zo_obj3d_insertface(o, 0, 1, 2);
    zo_obj3d_insertface(o, 0, 2, 1);
    // The entry names face 1 by number; makepointer turns the number into the address of that
    // face. The address is good only while the face array stays where it is.
    zo_octree_appendentry(&o->octree.nbexclude, &o->octree.exclude, 1, nullptr);
    zo_obj3d_makepointer(o, scene);
    EXPECT_EQ(o->scene, scene);
    EXPECT_EQ(o->nbwork, 3);
    EXPECT_NE(o->pointproj, nullptr);
    ASSERT_EQ(o->octree.nbexclude, 1);
    EXPECT_EQ(o->octree.exclude[0].pointer, &o->face[1]);

    // A second entry beside the valid one: a single number without a face empties the whole list.
    zo_octree_appendentry(&o->octree.nbexclude, &o->octree.exclude, 2, nullptr);
    zo_obj3d_makepointer(o, scene);
    EXPECT_EQ(o->octree.nbexclude, 0) << "face 2 does not exist";
}

TEST_F(Obj3dGeomTest, SphereAndPivots)
{
    // With one point the centre is the point and the radius 0, while the box size does not fall to
    // 0 but to 0.5.
    point(o, 1, 2, 3);
    zo_obj3d_makesphere(o);
    EXPECT_EQ(o->spherex, 1.0f);
    EXPECT_EQ(o->spherez, 3.0f);
    EXPECT_EQ(o->radius, 0.0f);
    EXPECT_EQ(o->sizey, 0.5f);

    // objects() returns the array's start, so + 1 is the new object. The array may have moved,
    // hence o is read again on the next line.
    zo_tobj3d *p = objects(1) + 1;
    o = scene->obj3d;
    p->posx = 10, p->posy = 20, p->posz = 30;
    point(p, -1, 0, -2);
    point(p, 1, 4, 2);
    // A key at y = 6, there to show which tools touch the animation: the pivot tools leave it,
    // scaling doubles it.
    zo_teng3dquatern key = {5, 6, 7, 0, 0, 0, 1};
    zo_array_insertarraydebug(&p->nbquatern, (void **)&p->quatern, sizeof(key), 0, 1, &key, "test",
                              __LINE__);
    // The pivot moves to the top of the box in y, from 20 to 20 + 4 = 24, and the points sink by
    // 4, so the mesh stays in place in the world. The x and z positions are unchanged.
    zo_obj3d_centerpivoty(p);
    EXPECT_EQ(p->posx, 10.0f);
    EXPECT_EQ(p->posy, 24.0f);
    EXPECT_EQ(p->posz, 30.0f);
    EXPECT_EQ(p->point[1], -4.0f);
    EXPECT_EQ(p->point[4], 0.0f);
    EXPECT_EQ(p->quatern[0].y, 6.0f) << "keys stay";
    // Now the middle of the box: y runs from -4 to 0 around the pivot at 24, which gives 24 - 2 =
    // 22.
    zo_obj3d_centerpivot(p);
    EXPECT_EQ(p->posy, 22.0f);
    zo_obj3d_scale(p, 2.0f);
    EXPECT_EQ(p->posy, 44.0f);
    EXPECT_EQ(p->quatern[0].y, 12.0f);
}

TEST_F(Obj3dGeomTest, SortfaceIsStableByMaterialThenMode)
{
    for (int32_t i = 0; i < 3; i++)
        point(o, (float)i, 0, 0);
    // Face 0 has the highest material and goes last. Faces 1 to 3 share material 1, where mode 3
    // puts face 2 first, and faces 1 and 3 are equal and keep their order, giving 2, 1, 3, 0.
    const int32_t materials[] = {2, 1, 1, 1}, modes[] = {5, 9, 3, 9};
    for (int32_t f = 0; f < 4; f++) {
        zo_obj3d_insertface(o, 0, 1, 2);
        o->face[f].material[0] = materials[f];
        o->face[f].rendermode[0] = (uint8_t)modes[f];
        o->face[f].smoothgroup = (uint16_t)f; // tags the original order
    }
    zo_obj3d_sortface(o);
    const int32_t order[] = {2, 1, 3, 0};
    for (int32_t f = 0; f < 4; f++)
        EXPECT_EQ(o->face[f].smoothgroup, order[f]) << f;
}

TEST_F(Obj3dGeomTest, NormalsFollowTheFanRuleWithFallbacks)
{
    // a flat square in z = 0 made of two triangles, plus an unused point
    point(o, 0, 0, 0);
    point(o, 1, 0, 0);
    point(o, 1, 1, 0);
    point(o, 0, 1, 0);
    point(o, 9, 9, 9);
    zo_obj3d_insertface(o, 0, 1, 2);
    zo_obj3d_insertface(o, 0, 2, 3);
    float x, y, z;
    // No normals are stored yet, so this one is computed from the faces. The sign of z depends on
    // the winding and is left open.
    zo_obj3d_getnormalfacepoint(o, 0, 0, &x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(std::abs(z), 1.0f);
    zo_obj3d_getnormalface(o, 5, &x, &y, &z);
    EXPECT_EQ(y, -0.9999f) << "an invalid face";

    // A morph frame with its five points all at the origin, so its triangles have no area to take
    // a direction from.
    const float frame[15] = {0};
    zo_array_insertarraydebug(&o->nbmorphpoint, (void **)&o->morphpoint, 12, 0, 5, frame, "test",
                              __LINE__);
    o->nbmorph = 1;
    // Makes one normal per point and, for each frame, one per frame point. The fallback differs by
    // case: -0.9999 for an invalid face, -0.999999 for an unused point and 0.9999 for the
    // flattened frame.
    zo_obj3d_makenormpts(o);
    ASSERT_EQ(o->nbnorm, 5);
    EXPECT_EQ(std::abs(o->norm[2]), 1.0f);
    EXPECT_EQ(o->norm[4 * 3 + 1], -0.999999f) << "an unused point";
    ASSERT_EQ(o->nbmorphnorm, 5);
    EXPECT_EQ(o->morphnorm[1], 0.9999f) << "a frame of one point cancels to the fallback";

    // No computed normal has length 3, so reading 3 back shows that the stored array is used.
    o->norm[0] = 3.0f;
    zo_obj3d_getnormalfacepoint(o, 0, 0, &x, &y, &z);
    EXPECT_EQ(x, 3.0f) << "a stored normal is answered as it is";
    zo_obj3d_deletenormpts(o);
    EXPECT_EQ(o->nbnorm, 0);
    EXPECT_EQ(o->nbmorphnorm, 0);
}

TEST_F(Obj3dGeomTest, SmoothlightAveragesSharedCornersOnce)
{
    for (int32_t i = 0; i < 4; i++)
        point(o, (float)(i & 1), (float)(i >> 1), 0);
    zo_obj3d_insertface(o, 0, 1, 2);
    // The two triangles share points 1 and 2, which gives face points 1 and 3 for the first and 2
    // and 5 for the second.
    zo_obj3d_insertface(o, 1, 3, 2);
    // Set by hand, as no call that works out the sphere is made here.
    o->radius = 2.0f;
    for (int32_t i = 0; i < o->nbfacepoint; i++)
        o->facepoint[i].bakedcolor[1] = (uint8_t)(10 * i + 1);
    std::vector<uint8_t> before;
    for (int32_t i = 0; i < o->nbfacepoint; i++)
        before.push_back(o->facepoint[i].bakedcolor[1]);
    zo_obj3d_smoothlight(scene, o);
    for (int32_t i = 0; i < o->nbfacepoint; i++)
        EXPECT_EQ(o->facepoint[i].bakedcolor[1], before[i]) << "no normal flag: nothing";

    zo_obj3d_setsmoothlight(o);
    zo_obj3d_smoothlight(scene, o);
    // point 1: face points 1 and 3 (11, 31) -> 21; point 2: face points 2 and 5 (21, 51)
    EXPECT_EQ(o->facepoint[1].bakedcolor[1], 21);
    // The pair is averaged once. If face point 3 took its turn again with the new value it would
    // become (31 + 21) / 2 = 26.
    EXPECT_EQ(o->facepoint[3].bakedcolor[1], 21) << "the earlier face point wins";
    EXPECT_EQ(o->facepoint[2].bakedcolor[1], 36);
    EXPECT_EQ(o->facepoint[5].bakedcolor[1], 36);
    EXPECT_EQ(o->facepoint[0].bakedcolor[1], 1);

    // A plain struct copy shares its arrays with the object in the scene, so it is not freed here.
    // Its address lies outside the scene's object array, and the call has only to return.
    zo_tobj3d copy = *o;
    zo_obj3d_smoothlight(scene, &copy); // not one of the scene's objects
}

} // namespace
