// 3D objects: accessors with their range rules, points and their deletion, faces and
// face points.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/data/zo_array.h"
#include "tests/support/zo_testdriver.h"

namespace
{

// Counts a release through the pointer it receives; watchoctree stores the address of
// octreereleases as the octree's parent, so whatever is stored there must be a live int32_t.
void releaseoctree(void *p)
{
    ++*(int32_t *)p;
}

class Obj3dTest : public ::testing::Test
{
protected:
    zotest::DriverRun driver;
    zo_tobj3d o;
    int32_t octreereleases = 0;

    // Zeroing gives each test null array pointers with zero counts, the state from which the
    // inserts grow the arrays and TearDown can free them.
    void SetUp() override { memset(&o, 0, sizeof(o)); }
    void TearDown() override
    {
        zo_octree_deleteall(&o.octree);
        zo_array_freedebug(&o.nbpoint, (void **)&o.point, "test", __LINE__);
        zo_array_freedebug(&o.nbface, (void **)&o.face, "test", __LINE__);
        zo_array_freedebug(&o.nbfacepoint, (void **)&o.facepoint, "test", __LINE__);
        zo_array_freedebug(&o.nbmorphpoint, (void **)&o.morphpoint, "test", __LINE__);
    }

    // Points 0..n-1 at (i, 10 i, 100 i).
    void points(int32_t n)
    {
        // Each axis has its own scale, so a value tells both point and axis: point 2 is (2, 20,
        // 200).
        for (int32_t i = 0; i < n; i++)
            zo_obj3d_insertpoint(&o, (float)i, 10.0f * i, 100.0f * i);
    }
    // An octree whose release is counted, with one item, as a build leaves it.
    void watchoctree()
    {
        // The entry makes nbexclude non-zero, so a later count of 0 shows that the octree was
        // really emptied.
        zo_octree_appendentry(&o.octree.nbexclude, &o.octree.exclude, 0, nullptr);
        o.octree.parent = &octreereleases;
        o.octree.callback = releaseoctree;
    }
    // Point indices of the face points in storage order, run together across faces; firsts() tells
    // where each face begins.
    std::vector<int32_t> corners() const
    {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < o.nbfacepoint; i++)
            v.push_back(o.facepoint[i].point);
        return v;
    }
    // Start of each face within the face point array. Removing face points must move the starts of
    // later faces down by the same number.
    std::vector<int32_t> firsts() const
    {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < o.nbface; i++)
            v.push_back(o.face[i].firstfacepoint);
        return v;
    }
};

TEST_F(Obj3dTest, ScalarRulesAndNullObjects)
{
    // The limit has a threshold: 16 and below, negatives included, store 0, while 17 is kept as it
    // is.
    const struct {
        int32_t asked, stored;
    } zlimits[] = {{16, 0}, {17, 17}, {-5, 0}};
    for (const auto &c : zlimits) {
        zo_obj3d_setzlimit(&o, c.asked);
        EXPECT_EQ(zo_obj3d_getzlimit(&o), c.stored) << c.asked;
    }
    // The x sits at index 62, the last character that fits, so a name cut one character too early
    // or too late fails the comparison.
    std::string longname(100, 'n');
    longname[62] = 'x';
    zo_obj3d_setname(&o, longname.c_str());
    EXPECT_EQ(std::string(zo_obj3d_getname(&o)), longname.substr(0, 63));

    zo_obj3d_setlod(&o, 5);
    EXPECT_EQ(zo_obj3d_getlod(&o), 1);
    zo_obj3d_setlod(&o, 0);
    EXPECT_EQ(zo_obj3d_getlod(&o), 0);
    // Both flags are set before the whole word is compared, so a setter that overwrote the other's
    // bit would show.
    zo_obj3d_hide(&o);
    zo_obj3d_setmarker(&o);
    EXPECT_EQ(o.flags, ZO_OBJ3D_HIDDEN | ZO_OBJ3D_MARKER);
    zo_obj3d_unhide(&o);
    zo_obj3d_resetmarker(&o);
    EXPECT_EQ(o.flags, 0u);

    // The outputs start at 1, so a sum of 0 shows that a null object still gets them written.
    float x = 1, y = 1, z = 1;
    zo_obj3d_getpos(nullptr, &x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0f);
    EXPECT_EQ(zo_obj3d_ishided(nullptr), 0);
    EXPECT_EQ(zo_obj3d_getnbtriangle(nullptr), 0);
    // Nothing is expected of these two calls except that they return on a null object.
    zo_obj3d_insertface(nullptr, 0, 0, 0);
    zo_obj3d_deletepoint(nullptr, 0);
}

TEST_F(Obj3dTest, PointsAndBoxIncludeMorphFrames)
{
    points(3);
    o.posx = 1.0f;
    float x, y, z;
    zo_obj3d_getpointsrc3d(&o, 2, &x, &y, &z);
    EXPECT_EQ(z, 200.0f);
    zo_obj3d_getpointsrc3d(&o, 3, &x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0f) << "index = point count is outside";

    float minx, maxx, miny, maxy, minz, maxz;
    // The box includes the object's position: x runs from 0 to 2 in the points and from 1 to 3
    // once posx is added.
    zo_obj3d_calculatebox(&o, &minx, &maxx, &miny, &maxy, &minz, &maxz);
    EXPECT_EQ(minx, 1.0f);
    EXPECT_EQ(maxx, 3.0f);
    EXPECT_EQ(maxz, 200.0f);
    // One frame for three points, 12 bytes of x, y, z each. Its x of -4 plus posx gives the new
    // minimum -3, and its y of 50 beats the 20 of the base points.
    const float frame[9] = {-4, 0, 0, 0, 50, 0, 0, 0, 0};
    zo_array_insertarraydebug(&o.nbmorphpoint, (void **)&o.morphpoint, 12, 0, 3, frame, "test",
                              __LINE__);
    // The frame count is set by hand because the array was filled directly; nbmorphpoint has to
    // equal nbmorph times nbpoint.
    o.nbmorph = 1;
    zo_obj3d_calculatebox(&o, &minx, &maxx, &miny, &maxy, &minz, &maxz);
    EXPECT_EQ(minx, -3.0f);
    EXPECT_EQ(maxy, 50.0f);
    zo_obj3d_getindexedmorphanim(&o, 0, 1, &x, &y, &z);
    EXPECT_EQ(y, 50.0f);
    // Frame 1 is outside a single frame, so y goes from 50 back to 0 instead of keeping the
    // earlier result.
    zo_obj3d_getindexedmorphanim(&o, 1, 1, &x, &y, &z);
    EXPECT_EQ(y, 0.0f);

    zo_tobj3d empty;
    memset(&empty, 0, sizeof(empty));
    minx = 5;
    zo_obj3d_calculatebox(&empty, &minx, &maxx, &miny, &maxy, &minz, &maxz);
    EXPECT_EQ(minx, 0.0f);
}

TEST_F(Obj3dTest, DeletepointRemovesItsFacesAndRenumbers)
{
    points(5);
    zo_obj3d_insertface(&o, 0, 1, 2);
    zo_obj3d_insertface(&o, 2, 3, 4);
    zo_obj3d_insertface(&o, 1, 3, 4);
    zo_obj3d_insertface(&o, 0, 3, 4);
    // Two frames of five points, each holding its own entry number. Point 2 is entries 2 and 7, so
    // 0, 1, 3, 4, 5, 6, 8, 9 must remain and entry 6 then holds 8.
    const float frames[30] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4,
                              5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9};
    zo_array_insertarraydebug(&o.nbmorphpoint, (void **)&o.morphpoint, 12, 0, 10, frames, "test",
                              __LINE__);
    o.nbmorph = 2;
    watchoctree();
    // Neighbouring faces catch a loop that steps past the face which moves into a deleted slot.
    // The survivors 1,3,4 and 0,3,4 become 1,2,3 and 0,2,3.
    zo_obj3d_deletepoint(&o, 2); // in faces 0 and 1, which are next to each other
    // One release for the whole call, although a point and two faces go.
    EXPECT_EQ(octreereleases, 1);
    EXPECT_EQ(o.octree.nbexclude, 0);
    EXPECT_EQ(o.nbpoint, 4);
    EXPECT_EQ(o.nbface, 2);
    EXPECT_EQ(corners(), (std::vector<int32_t>{1, 2, 3, 0, 2, 3}));
    EXPECT_EQ(firsts(), (std::vector<int32_t>{0, 3}));
    ASSERT_EQ(o.nbmorphpoint, 8);
    EXPECT_EQ(o.morphpoint[2 * 3], 3.0f);
    EXPECT_EQ(o.morphpoint[4 * 3], 5.0f);
    EXPECT_EQ(o.morphpoint[6 * 3], 8.0f);
    zo_obj3d_deletepoint(&o, 4);
    EXPECT_EQ(o.nbpoint, 4) << "outside the points";
}

TEST_F(Obj3dTest, FacesInsertDeleteAndCount)
{
    points(4);
    zo_obj3d_insertface(&o, 0, 1, 4);
    EXPECT_EQ(o.nbface, 0) << "a point index equal to the point count";
    zo_obj3d_insertface(&o, 0, 1, 2);
    // This reference points into the face array, so it is read only before the next insertface,
    // which may move that array.
    const zo_tobj3dface &f = o.face[0];
    EXPECT_EQ(f.nbpoint, 3);
    EXPECT_EQ(f.nbchannel, 1);
    EXPECT_EQ(f.effectchannel, 3);
    EXPECT_EQ(f.smoothgroup, 1);
    EXPECT_EQ(f.flags, 0u);
    for (int32_t c = 0; c < 4; c++) {
        EXPECT_EQ(f.rendermode[c], 2);
        EXPECT_EQ(f.material[c], 0);
        for (int32_t b = 0; b < 4; b++)
            EXPECT_EQ(f.color[c][b], 255);
    }
    zo_obj3d_insertface(&o, 0, 2, 3);
    EXPECT_EQ(zo_obj3d_getnbtriangle(&o), 2);

    watchoctree();
    // Face 0 drops from three corners to two, so face 1 now starts at 2 instead of 3.
    zo_obj3d_deletefacepoint(&o, 0, 0);
    EXPECT_EQ(firsts(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(o.face[0].nbpoint, 2) << "the face stays";
    EXPECT_EQ(octreereleases, 1);
    zo_obj3d_deletefacepoint(&o, 2, 0);
    EXPECT_EQ(o.nbfacepoint, 5) << "a face index equal to the face count";

    // Face 0 has only two corners left, so the delete must go by its own nbpoint: taking three
    // would eat into the next face.
    zo_obj3d_deleteface(&o, 0);
    EXPECT_EQ(firsts(), (std::vector<int32_t>{0}));
    EXPECT_EQ(corners(), (std::vector<int32_t>{0, 2, 3}));
}

// Many triangles at once leave the object as the same triangles appended one at a time,
// those naming a missing point left out.
TEST_F(Obj3dTest, InsertfacesAndInsertpointsAppendAsOneAtATime)
{
    const float xyz[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 2, 2};
    // With five points, the triangles naming 5 and -1 are dropped. The one using point 1 three
    // times stays, so four are added to the earlier face, making five.
    const int32_t tris[] = {0, 1, 2, 0, 1, 5, 2, 3, 4, -1, 0, 1, 4, 3, 0, 1, 1, 1};
    const int32_t n = (int32_t)(sizeof(tris) / sizeof(tris[0]) / 3);
    zo_tobj3d one;
    memset(&one, 0, sizeof(one));
    for (int32_t i = 0; i < 5; i++)
        zo_obj3d_insertpoint(&one, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    zo_obj3d_insertface(&one, 1, 2, 3); // a face before, so the new ones do not start at 0
    for (int32_t t = 0; t < n; t++)
        zo_obj3d_insertface(&one, tris[3 * t], tris[3 * t + 1], tris[3 * t + 2]);

    zo_obj3d_insertpoints(&o, 5, xyz);
    zo_obj3d_insertface(&o, 1, 2, 3);
    zo_obj3d_insertfaces(&o, n, tris);
    // A zero count and a null list must both change nothing; the comparisons below cover them too.
    zo_obj3d_insertfaces(&o, 0, tris);
    zo_obj3d_insertfaces(&o, 2, nullptr);
    ASSERT_EQ(o.nbpoint, one.nbpoint);
    EXPECT_EQ(0, memcmp(o.point, one.point, sizeof(float) * 3 * (size_t)o.nbpoint));
    ASSERT_EQ(o.nbface, 5);
    ASSERT_EQ(o.nbface, one.nbface);
    ASSERT_EQ(o.nbfacepoint, one.nbfacepoint);
    // Comparing bytes covers every field of the faces, including those without an accessor, so
    // both ways of inserting must fill the structure identically.
    EXPECT_EQ(0, memcmp(o.face, one.face, sizeof(zo_tobj3dface) * (size_t)o.nbface));
    EXPECT_EQ(
        0, memcmp(o.facepoint, one.facepoint, sizeof(zo_tobj3dfacepoint) * (size_t)o.nbfacepoint));
    EXPECT_EQ(firsts(), (std::vector<int32_t>{0, 3, 6, 9, 12}));
    // This object is outside the fixture, so TearDown does not free its arrays.
    zo_array_freedebug(&one.nbpoint, (void **)&one.point, "test", __LINE__);
    zo_array_freedebug(&one.nbface, (void **)&one.face, "test", __LINE__);
    zo_array_freedebug(&one.nbfacepoint, (void **)&one.facepoint, "test", __LINE__);
}

TEST_F(Obj3dTest, FaceAccessorRules)
{
    points(3);
    zo_obj3d_insertface(&o, 0, 1, 2);
    // The rows run in order on one face and build on each other. Row three clears the translucent
    // flag while channel 1 still holds 13, and mode 26 leaves the 12 set by row three.
    const struct {
        int32_t channel, mode, stored;
        uint32_t flags;
    } renders[] = {{0, 13, 13, ZO_OBJ3DFACE_TRANSLUCENT},
                   {1, 13, 13, ZO_OBJ3DFACE_TRANSLUCENT},
                   {0, 12, 12, 0},
                   {0, 26, 12, 0}};
    for (const auto &c : renders) {
        zo_obj3d_setfacerender(&o, 0, c.channel, c.mode);
        EXPECT_EQ(zo_obj3d_getfacerender(&o, 0, c.channel), c.stored) << c.mode;
        EXPECT_EQ(zo_obj3d_getfaceflag(&o, 0), c.flags) << c.channel << " " << c.mode;
    }

    for (int32_t k = 0; k < 3; k++)
        zo_obj3d_setpointfacecoordmap(&o, 0, 0, k, 0.25f * k, -1.0f * k);
    // Only channel 0 was given coordinates; raising the count from 1 to 3 must carry them into
    // channels 1 and 2 for each corner.
    zo_obj3d_setfacenbchannel(&o, 0, 3);
    for (int32_t k = 0; k < 3; k++)
        for (int32_t c = 1; c < 3; c++) {
            float u, v;
            zo_obj3d_getpointfacecoordmap(&o, 0, c, k, &u, &v);
            EXPECT_EQ(u, 0.25f * k);
            EXPECT_EQ(v, -1.0f * k);
        }
    zo_obj3d_setfacenbchannel(&o, 0, 1);
    EXPECT_EQ(zo_obj3d_getfacenbchannel(&o, 0), 1);
    // Five channels are refused rather than clamped, so the count stays 1.
    zo_obj3d_setfacenbchannel(&o, 0, 5);
    EXPECT_EQ(zo_obj3d_getfacenbchannel(&o, 0), 1);

    zo_obj3d_setfaceeffectchannel(&o, 0, 7);
    EXPECT_EQ(zo_obj3d_getfaceeffectchannel(&o, 0), 3);
    zo_obj3d_setfaceeffectchannel(&o, 0, 2);
    EXPECT_EQ(zo_obj3d_getfaceeffectchannel(&o, 0), 2);
    // Face 1 does not exist, and the answer is 3 rather than the 2 just stored in face 0.
    EXPECT_EQ(zo_obj3d_getfaceeffectchannel(&o, 1), 3);
    for (int32_t value : {70000, -1}) {
        // Storing 9 first shows that an out-of-range group is replaced by 1, not ignored.
        zo_obj3d_setfacesmoothinggroup(&o, 0, 9);
        zo_obj3d_setfacesmoothinggroup(&o, 0, value);
        EXPECT_EQ(zo_obj3d_getfacesmoothinggroup(&o, 0), 1) << value;
    }

    // Coordinates are clamped to 65535 either way, and channel 1 is written although the face
    // currently uses one channel.
    zo_obj3d_setpointfacecoordmap(&o, 0, 1, 2, 100000.0f, -70000.0f);
    float u, v;
    zo_obj3d_getpointfacecoordmap(&o, 0, 1, 2, &u, &v);
    EXPECT_EQ(u, 65535.0f);
    EXPECT_EQ(v, -65535.0f);

    // a channel outside 0..3 touches nothing past the colour rows
    zo_obj3d_setfacecolor(&o, 0, 4, 1, 2, 3, 4);
    zo_obj3d_setfacecolor(&o, 0, -1, 1, 2, 3, 4);
    EXPECT_EQ(o.face[0].depth, 0);
    EXPECT_EQ(o.face[0].smoothgroup, 1);
    // Only the low eight bits of a component are kept: 0x101 is 257 and reads back as 1, not 255.
    zo_obj3d_setfacecolor(&o, 0, 2, 0x101, 2, 3, 4);
    int32_t a = -1, r = -1, g = -1, b = -1;
    zo_obj3d_getfacecolor(&o, 0, 2, &a, &r, &g, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 4);
    a = -1;
    zo_obj3d_getfacecolor(&o, 0, 7, &a, &r, &g, &b);
    EXPECT_EQ(a, -1) << "outputs untouched";

    o.posy = 3.0f;
    float x, y, z;
    // The centre is the mean of the corners plus the position: y is (0 + 10 + 20) / 3 + 3 = 13.
    zo_obj3d_getfacecenter(&o, 0, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 13.0f);
    zo_obj3d_getpointface(&o, 0, 2, &x, &y, &z);
    EXPECT_EQ(z, 200.0f);
    EXPECT_EQ(zo_obj3d_getpointfaceindex(&o, 0, 1), 1);
    zo_obj3d_setpointfacecolor(&o, 0, 1, 9, 8, 7, 6);
    zo_obj3d_getpointfacecolor(&o, 0, 1, &a, &r, &g, &b);
    EXPECT_EQ(r, 8);
}

} // namespace
