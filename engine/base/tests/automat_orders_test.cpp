// Automat orders walking a real base: move orders round a wall over a waypoint graph,
// a key path ridden to its end, an automat turning to face another and tracking it,
// and the pitch and roll taken from a sloping floor.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/tests/base_fixture.h"
#include "engine/base/zo_actor_collision.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_automat_step.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/kernel/zo_sys.h"

namespace
{

constexpr int32_t MSG = 31; // class id of automat messages here
enum { MOVETOACTOR = 6, MOVETOPOS = 7, FOLLOWPATH = 8, TURNTOACTOR = 10 };
enum { OPTIONRUN = 1 };

int32_t anglegap(int32_t a, int32_t b)
{
    int32_t d = (a - b) & 8191;
    return d > 4096 ? 8192 - d : d;
}

} // namespace

class AutomatOrdersTest : public BaseRunTest
{
protected:
    zo_tbase *base = nullptr;
    zo_tpathfind *graph = nullptr;

    void SetUp() override
    {
        BaseRunTest::SetUp();
        zo_sys_initrandom(0);
    }
    void TearDown() override
    {
        ptr_tglobalautomat->messageid = 0;
        BaseRunTest::TearDown();
    }

    // A walker at the origin facing +z and a second actor at (0, 0, 1000), a wall
    // across x -300..300 at z 480..520, and a graph round its +x end.
    void walledfloor()
    {
        base = newbase();
        addactor(base, "walker", 0, 0, 0, 0);
        addactor(base, "other", 0, 0, 0, 1000);
        zo_teventbox *wall = zo_eventbox_new();
        zo_eventbox_setsize(wall, 300, 500, 20);
        zo_eventbox_setfirstpos(wall, 0, 0, 500);
        zo_eventbox_setcollisionid(wall, 1);
        zo_base_inserteventbox(base, wall);
        graph = zo_pathfind_new();
        const float nodes[4][2] = {{0, 50}, {500, 250}, {500, 750}, {0, 950}};
        for (int32_t i = 0; i < 4; i++) {
            zo_pathfind_insertnode(graph);
            zo_pathfind_setnodepos(graph, i, nodes[i][0], 0, nodes[i][1]);
            zo_pathfind_setnoderadius(graph, i, 60.0f);
            if (i > 0) {
                zo_pathfind_linknode(graph, i - 1, i, 60.0f);
                zo_pathfind_linknode(graph, i, i - 1, 60.0f);
            }
        }
        zo_pathfind_buildway(graph);
        zo_base_insertpathfind(base, graph);
        zo_base_install(base);
        ptr_tglobalautomat->messageid = MSG;
        zo_actor_setcolcylinderid(actor(0), 1);
        zo_actor_setcolcylinderid(actor(1), 2);
    }

    zo_tactor *actor(int32_t i) { return zo_base_getindexedactor(base, i); }

    zo_tautomat *walker()
    {
        zo_tautomat *a = zo_automat_new();
        zo_automat_setptractor(a, actor(0));
        a->flags |= ZO_AUTOMAT_ENABLED;
        a->life = 20.0f;
        a->speedwalk = a->speedrun = 0.5f;
        a->speedrot = 20.0f;
        a->state = ZO_AUTOMAT_WAIT;
        zo_automat_setang(a, 0, 4096, 0); // toward +z, into the wall
        return a;
    }

    zo_tactormessage *order(int32_t kind) { return zo_actor_pushmessage(actor(0), kind, 0, MSG); }

    struct walk {
        int32_t frames = 0;
        float maxx = -1e9f;
        int32_t nodes = 0;    // distinct way nodes stood on while following
        bool crossed = false; // passed through the wall's span
        std::vector<int32_t> phases;
    };

    // Frames of the base until the order is gone (at most limit); phaseslot is the
    // order's phase slot.
    walk run(zo_tautomat *a, int32_t phaseslot, int32_t limit = 4000)
    {
        walk w;
        int32_t lastnode = -1;
        while (zo_actor_getnbmessage(actor(0)) != 0 && w.frames < limit) {
            int32_t kind = 0, level = 0, classid = -1;
            zo_tactormessage *m = zo_actor_getnextmessage(actor(0), &kind, &level, &classid);
            frame(base);
            w.frames++;
            const zo_tactor *t = actor(0);
            w.maxx = std::max(w.maxx, t->posx);
            w.crossed |= std::fabs(t->posx) < 300.0f && t->posz > 480.0f && t->posz < 520.0f;
            if (zo_actor_getnbmessage(actor(0)) != 0) {
                const int32_t phase = zo_actor_readmessageint(m, phaseslot);
                if (w.phases.empty() || w.phases.back() != phase)
                    w.phases.push_back(phase);
                if (phase == 2 && a->waynode != lastnode) {
                    lastnode = a->waynode;
                    w.nodes++;
                }
            }
        }
        return w;
    }

    static bool has(const std::vector<int32_t> &v, int32_t x)
    {
        return std::find(v.begin(), v.end(), x) != v.end();
    }
};

// Both move orders plan a way round the wall on their first frame, follow the graph's
// nodes past its end and finish within their arrival distance of the goal.
TEST_F(AutomatOrdersTest, MoveOrdersGoRoundAWallOverTheGraph)
{
    struct Case {
        const char *what;
        int32_t kind;
        bool owngraph; // the automat's graph instead of the order's
    } cases[] = {
        {"movetopos with the order's graph", MOVETOPOS, false},
        {"movetoactor with the automat's graph", MOVETOACTOR, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        walledfloor();
        zo_tautomat *a = walker();
        if (c.owngraph)
            a->pathfind = graph;
        zo_tactormessage *m = order(c.kind);
        int32_t o = 1; // the slot after the goal
        if (c.kind == MOVETOPOS) {
            zo_actor_writemessagefloat(m, 0, 0.0f);
            zo_actor_writemessagefloat(m, 1, 0.0f);
            zo_actor_writemessagefloat(m, 2, 1000.0f);
            o = 3;
        } else {
            zo_actor_writemessagevoid(m, 0, actor(1));
        }
        zo_actor_writemessagefloat(m, o, 60.0f);
        zo_actor_writemessageint(m, o + 1, -1);
        zo_actor_writemessagevoid(m, o + 2, c.owngraph ? nullptr : graph);
        zo_actor_writemessageint(m, o + 4, OPTIONRUN);

        // first frame: the plan from node 0 to node 3 succeeds and the walker turns
        frame(base);
        ASSERT_EQ(zo_actor_getnbmessage(actor(0)), 1);
        EXPECT_EQ(zo_actor_readmessageint(m, o + 6), 1) << "planned once";
        EXPECT_EQ(a->goalnode, 3);
        EXPECT_EQ(zo_actor_readmessageint(m, o + 5), 3) << "turning toward a way point";

        const walk w = run(a, o + 5);
        EXPECT_EQ(zo_actor_getnbmessage(actor(0)), 0) << "arrived after " << w.frames;
        EXPECT_TRUE(has(w.phases, 2)) << "followed the graph";
        EXPECT_GE(w.nodes, 2) << "stood on more than one way node";
        EXPECT_GT(w.maxx, 300.0f) << "round the wall's end";
        EXPECT_FALSE(w.crossed) << "never through the wall";
        const zo_tactor *t = actor(0);
        EXPECT_LE(zo_eng3d_getdistpoint(t->posx, t->posy, t->posz, 0.0f, 0.0f, 1000.0f), 60.0f)
            << t->posx << ", " << t->posz;
        EXPECT_EQ(a->state, ZO_AUTOMAT_WAIT) << "a finished order leaves the automat waiting";
        for (zo_tbase *b : bases) {
            zo_base_uninstall(b);
            zo_base_free(b);
        }
        bases.clear();
    }
}

// The same walk without a graph stays in the straight and turning phases and finds no
// way round: the time limit ends it on the near side of the wall.
TEST_F(AutomatOrdersTest, MoveOrderWithoutAGraphRunsStraightUntilItsTimeLimit)
{
    walledfloor();
    zo_tautomat *a = walker();
    zo_tactormessage *m = order(MOVETOPOS);
    zo_actor_writemessagefloat(m, 2, 1000.0f);
    zo_actor_writemessagefloat(m, 3, 60.0f);
    zo_actor_writemessageint(m, 4, -1);
    zo_actor_writemessageint(m, 6, 3000);
    zo_actor_writemessageint(m, 7, OPTIONRUN);
    const walk w = run(a, 8);
    EXPECT_EQ(zo_actor_getnbmessage(actor(0)), 0);
    EXPECT_EQ(w.frames, 188) << "elapsed 2992 + 16 >= 3000";
    for (int32_t p : w.phases)
        EXPECT_LE(p, 1);
    EXPECT_LT(actor(0)->posz, 480.0f) << "stopped by the wall";
    EXPECT_FALSE(w.crossed);
}

// A key path ridden from its start to its end: the actor stands on the path every
// frame, heads along the leg it rides and finishes on the last key.
TEST_F(AutomatOrdersTest, FollowPathRidesTheKeysToTheEnd)
{
    walledfloor();
    zo_tautomat *a = walker();
    a->speedrot = 1000.0f; // turns complete within a frame
    zo_tpath *path = zo_path_new();
    const float keys[3][3] = {{-1000, 0, 0}, {-1000, 0, -1000}, {0, 0, -1000}};
    for (int32_t k = 0; k < 3; k++) {
        zo_path_insertkey(path, k);
        zo_path_setkey(path, k, keys[k][0], keys[k][1], keys[k][2], 0, 0, 0);
    }
    zo_path_setanimationspeed(path, 64); // 1024 ms a leg
    ASSERT_EQ(zo_path_getmaxcount(path, 0), 2048);
    zo_tactormessage *m = order(FOLLOWPATH);
    zo_actor_writemessagevoid(m, 0, path);
    zo_actor_writemessageint(m, 1, -1);

    // on the first leg (-z) half way at 512 ms, on the second (+x) at 1536 ms
    struct Check {
        int32_t frames;
        float x, z;
        int32_t heading;
    } checks[] = {{32, -1000, -500, 0}, {96, -500, -1000, 2048}, {128, 0, -1000, 2048}};
    int32_t done = 0;
    for (const Check &c : checks) {
        for (; done < c.frames; done++)
            frame(base);
        SCOPED_TRACE(c.frames);
        ASSERT_EQ(zo_actor_getnbmessage(actor(0)), 1);
        EXPECT_EQ(zo_actor_readmessageint(m, 3), 16 * c.frames);
        EXPECT_NEAR(actor(0)->posx, c.x, 0.5f);
        EXPECT_NEAR(actor(0)->posz, c.z, 0.5f);
        EXPECT_LE(anglegap(actor(0)->angy, c.heading), 2);
    }
    frame(base); // 2064 ms is past the end
    EXPECT_EQ(zo_actor_getnbmessage(actor(0)), 0);
    EXPECT_EQ(a->state, ZO_AUTOMAT_WAIT);
    EXPECT_NEAR(actor(0)->posx, 0.0f, 0.5f) << "left on the last key";
    EXPECT_NEAR(actor(0)->posz, -1000.0f, 0.5f);
    zo_path_free(path);
}

// Turning to face an actor at the message's speed, then tracking it while it moves,
// until the duration has passed.
TEST_F(AutomatOrdersTest, TurnToActorTurnsThenKeepsFacing)
{
    walledfloor();
    zo_tautomat *a = walker();
    zo_automat_setang(a, 0, 0, 0);
    zo_actor_setpos(actor(1), 500, 0, 500); // heading 3072 from the walker
    zo_actor_resetpos(actor(1));
    zo_tactormessage *m = order(TURNTOACTOR);
    zo_actor_writemessagevoid(m, 0, actor(1));
    zo_actor_writemessagefloat(m, 1, 2.0f); // 32 units a 16 ms frame
    zo_actor_writemessageint(m, 2, -1);
    zo_actor_writemessageint(m, 3, 100);

    for (int32_t f = 1; f <= 10; f++)
        frame(base);
    EXPECT_EQ(actor(0)->angy, 320) << "ten steps of int(2.0 x 16)";
    EXPECT_EQ(zo_actor_readmessageint(m, 5), 0);
    int32_t frames = 10;
    while (zo_actor_readmessageint(m, 5) == 0 && frames < 200) {
        frame(base);
        frames++;
    }
    EXPECT_EQ(frames, 95) << "the 95th step lands within one step of 3072";
    EXPECT_EQ(actor(0)->angy, 3072);

    // facing: follows the other actor exactly; 7 x 16 > 100 ends it
    zo_actor_setpos(actor(1), -500, 0, 500);
    zo_actor_resetpos(actor(1));
    frame(base);
    EXPECT_EQ(actor(0)->angy & 8191, 5120 & 8191);
    for (int32_t f = 2; f <= 6; f++)
        frame(base);
    EXPECT_EQ(zo_actor_getnbmessage(actor(0)), 1) << "elapsed 96 is not past 100";
    frame(base);
    EXPECT_EQ(zo_actor_getnbmessage(actor(0)), 0);
    EXPECT_EQ(a->state, ZO_AUTOMAT_WAIT);
}

// A floor tilted 512 units about x: an automat with the tilt flags takes the floor's
// pitch and roll for its heading, the turning states bring it there, and without the
// flags they level it.
TEST_F(AutomatOrdersTest, TiltFollowsTheFloorSlope)
{
    base = newbase();
    addactor(base, "walker", 0, 0, -150, 0);
    zo_teventbox *floor = zo_eventbox_new();
    zo_eventbox_setsize(floor, 3000, 100, 3000);
    zo_eventbox_setfirstpos(floor, 0, 0, 0);
    zo_eventbox_setang(floor, 512, 0, 0);
    zo_eventbox_setcollisionid(floor, 1);
    zo_eventbox_enable(floor);
    zo_base_inserteventbox(base, floor);
    zo_base_install(base);
    zo_actor_setcolcylinderid(actor(0), 1);

    struct Case {
        int32_t heading, flags;
        bool pitch; // the slope shows as pitch (else as roll)
    } cases[] = {
        {0, ZO_AUTOMAT_TILTX | ZO_AUTOMAT_TILTZ, true},
        {4096, ZO_AUTOMAT_TILTX | ZO_AUTOMAT_TILTZ, true},
        {2048, ZO_AUTOMAT_TILTX | ZO_AUTOMAT_TILTZ, false},
        {0, ZO_AUTOMAT_TILTZ, true},
        {2048, ZO_AUTOMAT_TILTX, false},
        {0, 0, true},
    };
    int32_t uphill = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "heading " << c.heading << " flags " << c.flags);
        zo_tautomat *a = zo_automat_new();
        zo_automat_setptractor(a, actor(0));
        a->flags |= ZO_AUTOMAT_ENABLED | c.flags;
        a->speedrot = 0.5f; // 8 units a frame
        zo_automat_setang(a, 100, c.heading, -100);
        // stand on the floor under the actor
        zo_actor_testcol2d(actor(0), 1, a->colposition, a->colcylinder, a->colsphere);
        zo_actor_setpos(actor(0), 0, actor(0)->colposy, 0);
        zo_actor_resetpos(actor(0));

        a->state = ZO_AUTOMAT_WALK; // speed 0: it stays where it is
        frame(base);
        ASSERT_NE(actor(0)->colnormy, 0.0f);
        const int32_t slope = c.pitch ? a->wantedangx : a->wantedangz;
        const int32_t flat = c.pitch ? a->wantedangz : a->wantedangx;
        const bool shown = (a->flags & (c.pitch ? ZO_AUTOMAT_TILTX : ZO_AUTOMAT_TILTZ)) != 0;
        EXPECT_LE(anglegap(flat, 0), 2) << flat;
        if (shown) {
            EXPECT_LE(std::min(anglegap(slope, 512), anglegap(slope, -512)), 2) << slope;
            if (c.pitch && c.heading == 0)
                uphill = slope;
            if (c.pitch && c.heading == 4096) {
                EXPECT_LE(anglegap(slope, -uphill), 2) << "the other way the pitch changes sign";
            }
        } else {
            EXPECT_EQ(slope, 0) << "a clear flag levels that angle";
        }

        // a turning state brings the angles to the wanted ones
        a->state = ZO_AUTOMAT_TURNWALK;
        a->wantedangy = c.heading;
        int32_t frames = 0;
        while (a->state == ZO_AUTOMAT_TURNWALK && frames < 200) {
            frame(base);
            frames++;
        }
        EXPECT_EQ(a->state, ZO_AUTOMAT_WALK) << frames;
        EXPECT_LE(anglegap(actor(0)->angx, a->wantedangx), 0);
        EXPECT_LE(anglegap(actor(0)->angz, a->wantedangz), 0);
        zo_automat_free(a);
    }
}
