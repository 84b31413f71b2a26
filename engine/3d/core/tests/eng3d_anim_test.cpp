// Material animation of an engine face's map coordinates: blocks, scrolls and waves in
// camera form and in screen form (16.16 texels over w), block sizes past 7 taken as 7.
#include <cmath>
#include <vector>

#include "engine/3d/core/tests/eng3d_road_fixture.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"

namespace
{

// A test runs start, setuv, the update under test and finish in that order, since setuv and finish
// work on the face that start took. A test that calls start again uninstalls first; TearDown
// uninstalls the last engine.
class Eng3dAnimTest : public Eng3dRoadTest
{
protected:
    // One point with u, v on channel 1 (w = 0.25 in screen form); the face goes back
    // through the road at the end.
    zo_teng3dface *face = nullptr;

    void start(bool screen)
    {
        // The pair decides the form: with 3 answered 0 faces are kept in screen form, with 2
        // answered 0 in camera form.
        install(screen ? std::vector<std::pair<int32_t, int32_t>>{{3, 0}}
                       : std::vector<std::pair<int32_t, int32_t>>{{2, 0}});
        zo_eng3d_begin3d();
        face = makeface(1, ZO_RENDER_MAPTRANS, 2, 3);
    }

    void setuv(float u, float v, bool screen)
    {
        // Screen form stores 65536 * 0.25 = 16384 per texel, so 7.5 texels become 122880; camera
        // form stores plain texels.
        const float s = screen ? 65536.0f * 0.25f : 1.0f;
        for (zo_teng3dpoint *p = face->firstpoint; p; p = p->next) {
            p->z = screen ? 0.25f : 10.0f;
            p->u[1] = u * s;
            p->v[1] = v * s;
            // Checked after the write, so exactly the first three points are set and a longer
            // chain is left alone. The face must have at least three points.
            if (p == face->firstpoint->next->next)
                break;
        }
    }

    void finish()
    {
        zo_eng3d_addfacetowzlist(face, 4);
        zo_eng3d_end3d();
    }

    static zo_tmaterial3d material(int32_t type, int32_t speed, int32_t bx, int32_t by)
    {
        zo_tmaterial3d m{};
        m.animtype = type;
        m.animspeed = speed;
        m.blocksizex = bx;
        m.blocksizey = by;
        return m;
    }
};

TEST_F(Eng3dAnimTest, TheTableOfAnimationsInBothForms)
{
    struct Case {
        int32_t type, speed, bx, by;
        uint32_t stamp;
        float u, v;   // in texels
        float nu, nv; // after
    };
    // Block rows: the frame is stamp * speed >> 16 and a size b means blocks of 2^b texels on a
    // 256-texel map. Row one has frame 5 and blocks of 4: (7 & 3) + 5 * 4 = 23. Frame 17 with
    // blocks of 64 has 4 columns, so column 1 and row 0. Scroll rows: stamp * speed in 16.16
    // texels is shifted by size - 1, so sizes 2 and 3 move by 2 and 4. At stamp 1 << 24 the shift
    // is 256 texels, which wraps to none.
    const Case cases[] = {
        {ZO_MATERIAL3D_ANIMBLOCK, 32768, 2, 0, 10, 7.6f, 5.3f, 23, 5.3f},
        {ZO_MATERIAL3D_ANIMBLOCK, 32768, 0, 3, 10, 7.6f, 5.3f, 7.6f, 5.3f},
        {ZO_MATERIAL3D_ANIMBLOCK, 65536, 6, 6, 17, 7.6f, 5.3f, 71, 5},  // column 1, row 0
        {ZO_MATERIAL3D_ANIMBLOCK, 65536, 6, 6, 5, 7.6f, 5.3f, 71, 69},  // column 1, row 1
        {ZO_MATERIAL3D_ANIMBLOCK, 65536, 9, 12, 5, 7.6f, 5.3f, 135, 5}, // taken as 7
        {ZO_MATERIAL3D_ANIMBLOCK, 65536, 7, 7, 5, 7.6f, 5.3f, 135, 5},  // frame 5: column 1, row 0
        {ZO_MATERIAL3D_ANIMSCROLL, 1, 1, 0, 65536, 7.5f, 5.25f, 8.5f, 5.25f},
        {ZO_MATERIAL3D_ANIMSCROLL, 1, 1, 0, 1u << 24, 7.5f, 5.25f, 7.5f, 5.25f},
        {ZO_MATERIAL3D_ANIMSCROLL, 1, 2, 3, 65536, 7.5f, 5.25f, 9.5f, 9.25f},
        {ZO_MATERIAL3D_ANIMTEXTURE, 1, 0, 1, 65536, 7.5f, 5.25f, 7.5f, 6.25f},
        {ZO_MATERIAL3D_ANIMTEXTURE, 1, 0, 0, 65536, 7.5f, 5.25f, 7.5f, 5.25f},
        {0, 65536, 3, 3, 65536, 7.5f, 5.25f, 7.5f, 5.25f},
        {9, 65536, 3, 3, 65536, 7.5f, 5.25f, 7.5f, 5.25f},
    };
    for (bool screen : {false, true}) {
        for (const Case &c : cases) {
            start(screen);
            setuv(c.u, c.v, screen);
            const zo_tmaterial3d m = material(c.type, c.speed, c.bx, c.by);
            zo_eng3d_updatematerialanim(face, &m, c.stamp, 1);
            // Undoes the scaling of setuv, so both forms are compared in texels against one table.
            const float w = screen ? 0.25f : 1.0f, s = screen ? 65536.0f : 1.0f;
            int32_t i = 0;
            for (zo_teng3dpoint *p = face->firstpoint; i < 3; i++, p = p->next) {
                // screen form clears the fraction of a block coordinate, camera form too
                EXPECT_FLOAT_EQ(p->u[1] / w / s, c.nu)
                    << (screen ? "screen " : "camera ") << c.type << " " << c.bx << " " << c.stamp;
                EXPECT_FLOAT_EQ(p->v[1] / w / s, c.nv)
                    << (screen ? "screen " : "camera ") << c.type << " " << c.by << " " << c.stamp;
                EXPECT_EQ(p->z, screen ? 0.25f : 10.0f); // w is kept
                EXPECT_EQ(p->u[0], 0.0f);                // other channels stay
            }
            finish();
            // Each round installs anew because the form is settled at install; finish has to come
            // first, while the pools still exist.
            zo_eng3d_uninstall();
        }
    }
}

TEST_F(Eng3dAnimTest, ScrollWithoutSizesRipplesAndTheScreenWaveTakesVFromTheNewU)
{
    const zo_tmaterial3d m = material(ZO_MATERIAL3D_ANIMSCROLL, 300, 0, 0);
    const uint32_t stamp = 1000;
    // 300 * 1000 >> 13 gives a phase of 36.
    const int32_t t = 300000, phase = t >> 13;
    const double turn = 6.283185307179586 / 8192.0;
    // A full turn has 8192 units; the mask brings larger or negative angles back into one turn.
    auto cosa = [&](int32_t a) { return std::cos(turn * (double)(a & 8191)); };
    auto sina = [&](int32_t a) { return std::sin(turn * (double)(a & 8191)); };

    // camera form: 16 angle units per texel, amplitude 32
    start(false);
    setuv(7.5f, 5.25f, false);
    zo_eng3d_updatematerialanim(face, &m, stamp, 1);
    // Camera form drops the fraction before scaling: 7.5 counts as 7, so au = 112, av = 80 and
    // theta = 228.
    const int32_t au = 16 * 7, av = 16 * 5, theta = au + av + phase;
    EXPECT_NEAR(face->firstpoint->u[1], 7.5 + 32.0 * cosa(au) * cosa(theta), 1e-3);
    EXPECT_NEAR(face->firstpoint->v[1], 5.25 + 32.0 * cosa(av) * sina(theta), 1e-3);
    // Shows that the wave moved the point at all.
    EXPECT_NE(face->firstpoint->u[1], 7.5f);
    finish();
    zo_eng3d_uninstall();

    // screen form: v's phase follows the displaced u
    start(true);
    setuv(7.5f, 5.25f, true);
    zo_eng3d_updatematerialanim(face, &m, stamp, 1);
    const int32_t u = (int32_t)(7.5 * 65536), v = (int32_t)(5.25 * 65536);
    // Here the fraction counts: u >> 12 is 120 and v >> 12 is 84, so the angle is 120 + 84 + 36 =
    // 240. The displaced u is about 38.8 texels, which raises the phase used for v from 240 to
    // 741.
    const int32_t u2 =
        u + (int32_t)(65536.0 * 32.0 * cosa(u >> 12) * cosa((u >> 12) + (v >> 12) + phase));
    const double vnew = v + 65536.0 * 32.0 * cosa(v >> 12) * sina((u2 >> 12) + (v >> 12) + phase);
    const double vold = v + 65536.0 * 32.0 * cosa(v >> 12) * sina((u >> 12) + (v >> 12) + phase);
    // If both phases gave nearly the same v, the check on v below would pass with either order;
    // here they differ by about 11 texels.
    ASSERT_GT(std::fabs(vnew - vold), 65536.0) << "the case tells the two phases apart";
    EXPECT_NEAR(face->firstpoint->u[1] / 0.25f / 65536.0f, u2 / 65536.0, 1e-3);
    EXPECT_NEAR(face->firstpoint->v[1] / 0.25f / 65536.0f, vnew / 65536.0, 1e-3);
    finish();
    zo_eng3d_uninstall();

    // texture type without sizes does nothing
    start(true);
    setuv(7.5f, 5.25f, true);
    const zo_tmaterial3d still = material(ZO_MATERIAL3D_ANIMTEXTURE, 300, 0, 0);
    zo_eng3d_updatematerialanim(face, &still, stamp, 1);
    // Exact equality, because an untouched coordinate has gone through no arithmetic.
    EXPECT_EQ(face->firstpoint->u[1], 7.5f * 65536.0f * 0.25f);
    finish();
}

} // namespace
