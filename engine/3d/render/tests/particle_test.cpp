// Particles: the template setters, launches drawing the seeded generator in order, the
// frame update (motion, bounce, angles, fades, ageing, deletion) and the drawn squares.
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "engine/3d/render/tests/render_fixture.h"
#include "engine/3d/render/zo_particle.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_sys.h"

namespace
{

const int32_t SEED = 20261214;

class ParticleTest : public RenderTest
{
protected:
    zo_tbase base{};
    zo_tworld3d world{};

    void SetUp() override
    {
        RenderTest::SetUp();
        start({}); // camera faces: queued points are camera-space points
        zo_sys_forcetimer(16.0f);
        zo_sys_initrandom(SEED);
        *ptr_tparticleparam = zo_tparticleparam();
        zo_particle_install();
        base.particle = zo_particle_newlistdebug("test", 1);
        // the world's camera at angles 0 looks along -z (x and z turned over), from z = 200
        world.cameramatrix = {{-1, 0, 0, 0, 1, 0, 0, 0, -1}};
        base.world = &world;
        base.cameraposz = 200.0f;
        zo_eng3d_begin3d();
    }

    void TearDown() override
    {
        zo_render_setspanpath(zo_render_spanbest());
        zo_eng3d_end3d();
        zo_xarray_freedebug(base.particle, "test", 1);
        zo_array_freedebug(&base.nbmodel, (void **)&base.model, "test", 1);
        zo_particle_uninstall();
        *ptr_tparticleparam = zo_tparticleparam();
        zo_sys_forcetimer(0.0f);
        RenderTest::TearDown();
    }

    std::vector<zo_tparticle *> particles() const
    {
        std::vector<zo_tparticle *> out;
        for (void *c = zo_xarray_getcellfirst(base.particle, 0); c;
             c = zo_xarray_getnextcell(base.particle, c))
            out.push_back((zo_tparticle *)c);
        return out;
    }

    // The vector paths that step particles differently and that this processor runs: the
    // baseline, then the wide one.
    static std::vector<int32_t> vectorpaths()
    {
        std::vector<int32_t> paths = {ZO_RENDER_SPANPORTABLE};
        if (zo_render_spanbest() >= ZO_RENDER_SPANWIDE)
            paths.push_back(ZO_RENDER_SPANWIDE);
        return paths;
    }

    zo_tparticle *only() const
    {
        const std::vector<zo_tparticle *> all = particles();
        return all.size() == 1 ? all[0] : nullptr;
    }

    // One frame: the faces queued by the display, the frame closed and opened again.
    size_t frame()
    {
        zo_particle_display(&base);
        const size_t n = queued().size();
        zo_eng3d_end3d();
        zo_eng3d_begin3d();
        return n;
    }

    // A template with one particle at (0, 0, 100), no random draw beyond the position.
    static void still(int32_t flag = 0, int32_t life = 0)
    {
        zo_particle_setflag(flag, life, 0.0f);
        zo_particle_setinstance(nullptr, 1, ZO_RENDER_GOURMAPTRANS, 0, 0, 255, 100);
        zo_particle_setpos(0, 0, 100, -1);
        zo_particle_setglobalcolor(255, 255, 255);
        zo_particle_setstartcolor(0, 0);
        zo_particle_setcolor(255, 255, 255, 255, 255, 255, 255, 255);
        zo_particle_setscale(255, 255);
    }
};

// The generator's draws replayed from the seed, for expected values in draw order.
struct Draws {
    Draws() { zo_sys_initrandom(SEED); }
    int32_t next(int32_t mask) { return zo_sys_getrandom() & mask; }
};

TEST_F(ParticleTest, SettersStoreWhatTheTemplateSays)
{
    const zo_tparticleparam *t = ptr_tparticleparam;
    zo_particle_setflag(396, 2000, 0.01f);
    zo_particle_setcolor(255, 255, 255, 255, 0, 255, 255, 255);
    EXPECT_FLOAT_EQ(t->alphastep, -0.1275f);
    EXPECT_EQ(t->redstep, 0.0f);
    EXPECT_EQ(t->bluestep, 0.0f);
    zo_particle_setscale(255, 0);
    EXPECT_FLOAT_EQ(t->scalestep, -0.1275f);

    zo_particle_setflag(7, -5, 0.5f);
    EXPECT_EQ(t->flag, 7);
    EXPECT_EQ(t->lifecount, 0) << "a negative life is stored as 0";
    EXPECT_EQ(t->maxspeed, 0.5f);
    zo_particle_setcolor(255, 10, 20, 30, 0, 255, 255, 255);
    EXPECT_EQ(t->alphastep, 0.0f);
    EXPECT_EQ(t->greenstep, 0.0f);
    EXPECT_EQ(t->green, 20.0f);
    zo_particle_setscale(10, 20);
    EXPECT_EQ(t->scale, 10.0f);
    EXPECT_EQ(t->scalestep, 0.0f);

    zo_particle_setvector(0, 0, 0);
    EXPECT_EQ(t->dirx + t->diry + t->dirz, 0.0f);
    zo_particle_setvector(0, 3, 4);
    EXPECT_FLOAT_EQ(t->diry, 0.6f);
    EXPECT_FLOAT_EQ(t->dirz, 0.8f);

    zo_particle_setstartcolor(500, 0);
    EXPECT_EQ(t->alphafade, 0.0f);
    EXPECT_FLOAT_EQ(t->alphafadestep, 0.002f);
    EXPECT_EQ(t->colorfade, 1.0f);
    EXPECT_EQ(t->colorfadestep, 0.0f);

    zo_particle_setdefaultparam();
    EXPECT_EQ(t->flag, 396);
    EXPECT_EQ(t->lifecount, 2000);
    EXPECT_EQ(t->rendermode, 25);
    EXPECT_EQ(t->mapspan, 255.0f);
    EXPECT_EQ(t->size, 100.0f);
    EXPECT_EQ(t->sector, -1);
    EXPECT_EQ(t->emitx, 50.0f);
    EXPECT_FLOAT_EQ(t->alphastep, -0.1275f);
    EXPECT_EQ(t->scale, 255.0f);
    EXPECT_EQ(t->scalestep, 0.0f);
    EXPECT_EQ(t->gravity, 0.0001f);
    EXPECT_NE(t->matrix1, nullptr) << "the defaults leave the work matrices alone";
}

TEST_F(ParticleTest, LaunchDrawsTheGeneratorInOrder)
{
    struct Case {
        int32_t flag;
        int32_t draws; // draws per particle
    };
    const Case cases[] = {{0, 3},
                          {ZO_PARTICLE_RANDOMVECTOR, 6},
                          {ZO_PARTICLE_RANDOMVECTOR | ZO_PARTICLE_BALLISTIC, 6},
                          {ZO_PARTICLE_BALLISTIC | ZO_PARTICLE_RANDOMANGLE, 7},
                          {0x7F, 13}};
    for (const Case &c : cases) {
        zo_xarray_deletealldebug(base.particle, "test", 1);
        zo_particle_setflag(c.flag, 1000, 0.5f);
        zo_particle_setpos(10, 20, 30, 4);
        zo_particle_setemitersize(5, 6, 7);
        zo_particle_setvector(0, 1, 0);
        zo_particle_setang(1, 2, 3);
        zo_particle_setrotation(0.1f, 0.2f, 0.3f);
        zo_particle_setgravity(2.0f, 0.5f, 9.0f);
        zo_particle_setscale(200, 100);
        zo_sys_initrandom(SEED);
        ASSERT_EQ(zo_particle_launch(&base, 1), 0);
        const int32_t after = zo_sys_getrandom();
        const zo_tparticle *p = only();
        ASSERT_NE(p, nullptr);

        Draws d;
        const int32_t f = c.flag;
        const float x = 10 + 5.0f * (float)(d.next(0x1FFFF) - 65536) / 65536.0f;
        const float y = 20 + 6.0f * (float)(d.next(0x1FFFF) - 65536) / 65536.0f;
        const float z = 30 + 7.0f * (float)(d.next(0x1FFFF) - 65536) / 65536.0f;
        float dx = 0, dy = 1, dz = 0;
        if (f & ZO_PARTICLE_RANDOMVECTOR) {
            dx = (0 + (float)(d.next(511) - 256) / 255.0f) * 0.5f;
            dy = (f & ZO_PARTICLE_BALLISTIC) ? 0.0f
                                             : (1 + (float)(d.next(511) - 256) / 255.0f) * 0.5f;
            dz = (0 + (float)(d.next(511) - 256) / 255.0f) * 0.5f;
        }
        float jump = 0, gravity = 0;
        if (f & ZO_PARTICLE_BALLISTIC) {
            const float k = (float)d.next(0xFFFF) / 65535.0f;
            jump = 2.0f * k;
            gravity = 0.5f * (1.0f + k);
        }
        float ax = 1, ay = 2, az = 3;
        if (f & ZO_PARTICLE_RANDOMANGLE) {
            ax = (float)d.next(8191);
            ay = (float)d.next(8191);
            az = (float)d.next(8191);
        }
        float rx = 0.1f, ry = 0.2f, rz = 0.3f;
        if (f & ZO_PARTICLE_RANDOMROTATE) {
            rx = (float)(d.next(7) - 4);
            ry = (float)(d.next(7) - 4);
            rz = (float)(d.next(7) - 4);
        }
        const float scale =
            (f & ZO_PARTICLE_RANDOMSCALE) ? 200.0f * (float)d.next(255) / 255.0f : 200.0f;
        EXPECT_EQ(zo_sys_getrandom(), after) << "flag " << f << ": the draws end here";
        zo_sys_initrandom(SEED);
        for (int32_t i = 0; i < c.draws; i++)
            zo_sys_getrandom();
        EXPECT_EQ(zo_sys_getrandom(), after) << "flag " << f << ": " << c.draws << " draws";

        EXPECT_EQ(p->posx, x);
        EXPECT_EQ(p->posy, y);
        EXPECT_EQ(p->posz, z);
        EXPECT_EQ(p->vx, dx * 0.5f);
        EXPECT_EQ(p->vy, dy * 0.5f) << "flag " << f;
        EXPECT_EQ(p->vz, dz * 0.5f);
        const zo_tparticlecold *q = zo_particle_getcold((zo_tparticle *)p);
        EXPECT_EQ(q->jumpstarty, (f & ZO_PARTICLE_BALLISTIC) ? y : 0.0f);
        EXPECT_EQ(q->jumpspeed, jump);
        EXPECT_EQ(q->gravity, gravity);
        EXPECT_EQ(p->angx, ax);
        EXPECT_EQ(p->angy, ay);
        EXPECT_EQ(p->angz, az);
        EXPECT_EQ(p->rotx, rx);
        EXPECT_EQ(p->roty, ry);
        EXPECT_EQ(p->rotz, rz);
        EXPECT_EQ(p->scale, scale);
        EXPECT_FLOAT_EQ(p->scalestep, -0.1f);
        EXPECT_EQ(p->sector, 4);
        EXPECT_EQ(q->ground, 9.0f);
        EXPECT_EQ(q->maxspeed, 0.5f);
        EXPECT_EQ(p->lifecount, 1000);
        EXPECT_EQ(p->age, 0);
    }
}

TEST_F(ParticleTest, LaunchCountsAndListOrder)
{
    still();
    EXPECT_EQ(zo_particle_launch(&base, 0), 0);
    EXPECT_EQ(zo_xarray_getnbcell(base.particle), 0);
    EXPECT_EQ(zo_particle_launch(&base, -1), -1);
    EXPECT_EQ(zo_xarray_getnbcell(base.particle), 0);

    // each launch goes to the front: the newest particle is walked first
    zo_particle_setemitersize(0, 0, 0);
    for (int32_t i = 0; i < 3; i++) {
        zo_particle_setpos((float)i, 0, 100, -1);
        ASSERT_EQ(zo_particle_launch(&base, 1), 0);
    }
    const std::vector<zo_tparticle *> all = particles();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->posx, 2.0f);
    EXPECT_EQ(all[2]->posx, 0.0f);
    EXPECT_EQ(all[1]->posy, 0.0f) << "an emitter of size 0 puts particles on its centre";

    zo_tbase stopped{};
    EXPECT_EQ(zo_particle_launch(&stopped, 2), -1) << "a base without a particle list";
    EXPECT_EQ(zo_particle_launch(nullptr, 2), -1);
}

TEST_F(ParticleTest, DefaultParticlesLiveTwoSecondsFadingLinearly)
{
    zo_particle_setdefaultparam();
    zo_particle_setemitersize(0, 0, 0);
    zo_particle_setpos(0, 0, 100, -1);
    zo_particle_setvector(0, 0, 0);
    zo_particle_setflag(ZO_PARTICLE_CAMERAX | ZO_PARTICLE_CAMERAY, 2000, 0.0f);
    ASSERT_EQ(zo_particle_launch(&base, 1), 0);
    for (int32_t k = 1; k <= 125; k++) {
        ASSERT_EQ(frame(), 1u) << "frame " << k;
        const zo_tparticle *p = only();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->age, 16 * k);
        EXPECT_NEAR(p->alpha, 255.0f - 0.1275f * 16.0f * (float)k, 1e-3f) << k;
        EXPECT_EQ(ptr_trenderdirect->slot[0].alpha, (int32_t)p->alpha) << k;
    }
    EXPECT_EQ(only()->age, 2000) << "drawn in the frame where the age reaches the life";
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(zo_xarray_getnbcell(base.particle), 0) << "deleted at age 2016";
}

TEST_F(ParticleTest, DefaultSquaresAreWhiteAndOneHundredAcross)
{
    zo_particle_setdefaultparam();
    zo_particle_setemitersize(0, 0, 0);
    zo_particle_setpos(5, 6, 100, -1);
    // without the random direction the particle stays where it is
    zo_particle_setflag(ZO_PARTICLE_RANDOMANGLE | ZO_PARTICLE_CAMERAX | ZO_PARTICLE_CAMERAY, 2000,
                        0.01f);
    ASSERT_EQ(zo_particle_launch(&base, 1), 0);
    zo_particle_display(&base);
    // the camera angles (0, 0) and angle z random: the square turns about z only
    ASSERT_EQ(ptr_teng3d->nbrendervertex, 4);
    const zo_teng3dpoint *v = ptr_teng3d->renderpoint;
    const float side = std::hypot(v[1].x - v[0].x, v[1].y - v[0].y);
    EXPECT_NEAR(side, 100.0f, 1e-3f);
    EXPECT_NEAR((v[0].x + v[2].x) * 0.5f, 5.0f, 1e-3f) << "centred on the particle";
    EXPECT_NEAR((v[0].y + v[2].y) * 0.5f, 6.0f, 1e-3f);
    for (int32_t i = 0; i < 4; i++) {
        EXPECT_NEAR(v[i].z, 100.0f, 1e-3f);
        EXPECT_EQ(v[i].red, 255.0f);
        EXPECT_EQ(v[i].blue, 255.0f);
    }
    EXPECT_EQ(v[2].u[0], 255.0f);
    EXPECT_EQ(v[2].v[0], 255.0f);
    EXPECT_EQ(v[3].u[0], 0.0f);
    EXPECT_EQ(ptr_trenderdirect->slot[0].rendermode, 25);
    EXPECT_EQ(ptr_trenderdirect->camerax, 0.0f);
    EXPECT_EQ(ptr_trenderdirect->cameraz, 200.0f) << "the base camera";
    EXPECT_EQ(ptr_trenderdirect->matrix.cell[0], -1.0f) << "the world's camera matrix";
}

// The angle the display drew: the work matrix against the matrices of whole angles.
int32_t drawnanglez(int32_t ax, int32_t ay)
{
    zo_teng3dmatrix m;
    for (int32_t a = 0; a < 8192; a++) {
        zo_eng3d_angletomatrixzxy(&m, ax, ay, a);
        bool same = true;
        for (int32_t i = 0; i < 9; i++)
            same = same && m.cell[i] == ptr_tparticleparam->matrix1->cell[i];
        if (same)
            return a;
    }
    return -1;
}

TEST_F(ParticleTest, AnglesAddUpTheirFractionsAndWrapPastTwoHundredFiftySixTurns)
{
    struct Case {
        float start, rotation;
        int32_t frames;
        float angle;   // stored after the frames
        int32_t drawn; // drawn angle z
    };
    const Case cases[] = {
        {0.0f, 0.01f, 6, 0.96f, 0},
        {0.0f, 0.01f, 7, 1.12f, 1},
        {8100.0f, 12.5f, 1, 8300.0f, 108},
        {2097152.0f - 192.0f, 12.5f, 1, 8.0f, 8},
        {-2097152.0f + 199.0f, -12.5f, 1, 8191.0f, 8191},
    };
    for (const Case &c : cases) {
        zo_xarray_deletealldebug(base.particle, "test", 1);
        still();
        zo_particle_setang(7, 9, c.start);
        zo_particle_setrotation(0, 0, c.rotation);
        ASSERT_EQ(zo_particle_launch(&base, 1), 0);
        for (int32_t k = 0; k < c.frames; k++)
            frame();
        EXPECT_NEAR(only()->angz, c.angle, 1e-4f) << c.start;
        EXPECT_EQ(only()->angx, 7.0f);
        EXPECT_EQ(drawnanglez(7, 9), c.drawn) << c.start;
    }

    // angles that follow the camera take its angles whatever their rotation
    zo_xarray_deletealldebug(base.particle, "test", 1);
    still(ZO_PARTICLE_CAMERAX | ZO_PARTICLE_CAMERAY | ZO_PARTICLE_CAMERAZ);
    zo_particle_setrotation(3, 3, 3);
    base.cameraangx = 100, base.cameraangy = -200, base.cameraangz = 9000;
    ASSERT_EQ(zo_particle_launch(&base, 1), 0);
    frame();
    frame();
    EXPECT_EQ(only()->angx, 100.0f);
    EXPECT_EQ(only()->angy, -200.0f);
    EXPECT_EQ(only()->angz, 9000.0f);
}

// The frame steps neighbouring values together: each one still moves by its own rule
// only (one axis following the camera, the others turning; the scale held in 0..255 while
// the angles beside it pass 255; the ground, the max speed and the reserved values that
// scripts read untouched).
TEST_F(ParticleTest, EachValueStepsByItsOwnRuleBesideItsNeighbours)
{
    still(ZO_PARTICLE_CAMERAY);
    zo_particle_setang(300.0f, 5.0f, -700.0f);
    zo_particle_setrotation(2.0f, 50.0f, -1.5f);
    zo_particle_setscale(250.0f, 250.0f);
    zo_particle_setgravity(0.0f, 0.0f, -40.0f);
    zo_particle_setflag(ZO_PARTICLE_CAMERAY, 0, 0.5f);
    zo_particle_setvector(0.0f, 0.0f, 1.0f);
    ASSERT_EQ(zo_particle_launch(&base, 1), 0);
    zo_tparticle *p = only();
    ASSERT_NE(p, nullptr);
    p->scalestep = 0.25f; // 250 + 4 per frame: 254, then 255 held
    base.cameraangx = 11, base.cameraangy = -22, base.cameraangz = 33;
    frame();
    frame();
    EXPECT_EQ(p->angx, 300.0f + 2.0f * 32.0f) << "turned, above 255, not clamped";
    EXPECT_EQ(p->angy, -22.0f) << "the camera's";
    EXPECT_EQ(p->angz, -700.0f - 1.5f * 32.0f);
    EXPECT_EQ(p->scale, 255.0f);
    EXPECT_EQ(p->posx, 0.0f);
    EXPECT_EQ(p->posy, 0.0f);
    EXPECT_EQ(p->posz, 100.0f + 0.5f * 32.0f);
    const zo_tparticlecold *q = zo_particle_getcold(p);
    EXPECT_EQ(q->ground, -40.0f) << "the ground is kept";
    EXPECT_EQ(q->maxspeed, 0.5f) << "the max speed is kept";
    for (float reserved : {p->reserved1, p->reserved2, q->reserved3, q->reserved4})
        EXPECT_EQ(std::signbit(reserved) ? -1.0f : reserved, 0.0f) << "reserved values stay +0";
    EXPECT_EQ(p->vz, 0.5f);
}

TEST_F(ParticleTest, FadesReachOneAndDropTheirStep)
{
    still();
    zo_particle_setstartcolor(500, 0);
    zo_particle_setcolor(200, 100, 100, 100, 200, 100, 100, 100);
    ASSERT_EQ(zo_particle_launch(&base, 1), 0);
    for (int32_t k = 1; k <= 33; k++) {
        frame();
        const zo_tparticle *p = only();
        if (k == 31) {
            EXPECT_NEAR(p->alphafade, 0.992f, 1e-5f);
        }
        if (k >= 32) {
            EXPECT_EQ(p->alphafade, 1.0f) << k;
        }
        EXPECT_LE(ptr_trenderdirect->slot[0].alpha, 200) << "never above the colour's alpha";
        EXPECT_EQ(p->colorfade, 1.0f);
    }
    EXPECT_EQ(only()->alphafadestep, 0.0f) << "a fade at 1.0 drops its step";
    EXPECT_EQ(ptr_trenderdirect->slot[0].alpha, 200);
}

TEST_F(ParticleTest, ColoursAndScaleStepAndClamp)
{
    still(0, 100);
    zo_particle_setcolor(250, 10, 100, 0, 350, -90, 100, 0); // steps 1, -1, 0, 0
    zo_particle_setscale(0, 510);                            // step 5.1
    ASSERT_EQ(zo_particle_launch(&base, 1), 0);
    frame();
    const zo_tparticle *p = only();
    EXPECT_EQ(p->alpha, 255.0f) << "250 + 16 clamped";
    EXPECT_EQ(p->red, 0.0f) << "10 - 16 clamped";
    EXPECT_EQ(p->green, 100.0f);
    EXPECT_FLOAT_EQ(p->scale, 81.6f);
    for (int32_t k = 0; k < 3; k++)
        frame();
    EXPECT_EQ(only()->scale, 255.0f);
}

TEST_F(ParticleTest, BallisticParticlesBounceLosingSpeed)
{
    // jump speed 1 and gravity 0.001 (the random factor drawn as 0 cannot be chosen, so the
    // values are set on the particle after the launch)
    still(ZO_PARTICLE_BALLISTIC | ZO_PARTICLE_GROUND);
    zo_particle_setgravity(1.0f, 0.001f, 50.0f);
    zo_particle_setvector(1, 0, 1);
    zo_particle_setflag(ZO_PARTICLE_BALLISTIC | ZO_PARTICLE_GROUND, 0, 0.6f);
    ASSERT_EQ(zo_particle_launch(&base, 1), 0);
    zo_tparticle *p = only();
    zo_tparticlecold *q = zo_particle_getcold(p);
    p->posy = q->jumpstarty = 0.0f;
    q->jumpspeed = 1.0f;
    q->gravity = 0.001f;
    const float vx = p->vx, vz = p->vz;
    ASSERT_GT(vx, 0.0f);
    // y(t) = t (0.001 t - 1), t the jump time before the frame: back at 0 at t = 1000,
    // past 50 from t = 1048 on
    int32_t frames = 0;
    while (q->jumptimer != 0 || frames == 0) {
        const float x = p->posx;
        frame();
        frames++;
        EXPECT_NEAR(p->posx - x, vx * 16.0f, 1e-3f) << frames;
        ASSERT_LT(frames, 100);
    }
    EXPECT_EQ(frames, 67) << "y passes 50 in the frame whose jump time is 1056 ms";
    EXPECT_EQ(p->posy, 50.0f);
    EXPECT_EQ(q->jumpstarty, 50.0f);
    EXPECT_FLOAT_EQ(q->jumpspeed, 1.0f / 1.2f);
    EXPECT_FLOAT_EQ(p->vx, vx / 1.2f);
    EXPECT_FLOAT_EQ(p->vz, vz / 1.2f);
    EXPECT_EQ(p->vy, 0.0f);
}

TEST_F(ParticleTest, JitterDrawsThreeValuesPerFrame)
{
    still(ZO_PARTICLE_JITTER);
    zo_particle_setflag(ZO_PARTICLE_JITTER, 0, 0.5f);
    zo_particle_setemitersize(0, 0, 0);
    ASSERT_EQ(zo_particle_launch(&base, 1), 0);
    zo_sys_initrandom(SEED);
    frame();
    Draws d;
    const float j = 0.5f * 16.0f / 2550.0f;
    const float x = j * (float)(d.next(511) - 256), y = j * (float)(d.next(511) - 256),
                z = 100.0f + j * (float)(d.next(511) - 256);
    EXPECT_EQ(only()->posx, x);
    EXPECT_EQ(only()->posy, y);
    EXPECT_EQ(only()->posz, z);
}

TEST_F(ParticleTest, DeletingDuringTheWalkKeepsTheOthers)
{
    // lives 16, 0, 16, 32, 16 in list order: the short ones go, the rest age once
    const int32_t lives[] = {16, 32, 16, 0, 16};
    for (int32_t life : lives) {
        still(0, life);
        ASSERT_EQ(zo_particle_launch(&base, 1), 0);
    }
    frame();
    frame();
    const std::vector<zo_tparticle *> left = particles();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]->lifecount, 0);
    EXPECT_EQ(left[0]->age, 32);
    EXPECT_EQ(left[1]->lifecount, 32);
    EXPECT_EQ(left[1]->age, 32);
}

TEST_F(ParticleTest, ModelInstancesWithACustomSkinMoveButAreNotDrawn)
{
    zo_base_insertmodel(&base, "leaf");
    zo_tmodel *leaf = zo_base_getnamedmodel(&base, "LEAF");
    ASSERT_NE(leaf, nullptr);
    int32_t marker = 0;
    leaf->customskin = &marker;
    still(0, 0);
    zo_particle_setinstance(leaf, 1, 25, 0, 0, 255, 100);
    zo_particle_setvector(1, 0, 0);
    zo_particle_setflag(0, 0, 1.0f);
    ASSERT_EQ(zo_particle_launch(&base, 1), 0);
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(only()->posx, 16.0f);
    EXPECT_EQ(only()->age, 16);
    EXPECT_EQ(only()->model, leaf);
}

// Both parts of a particle, copied out of the list.
struct Whole {
    zo_tparticle p;
    zo_tparticlecold q;
};

// One frame of one particle written out rule by rule, one value at a time: the reference
// the display's update must match bit for bit. False when the particle dies.
bool referencestep(Whole &w, int32_t dt, float fdt, const int32_t camera[3])
{
    zo_tparticle &p = w.p;
    zo_tparticlecold &q = w.q;
    const float fdti = (float)dt;
    p.posx += p.vx * fdti;
    if (p.flag & ZO_PARTICLE_BALLISTIC) {
        const float t = (float)q.jumptimer;
        p.posy = p.vy * (float)p.age + (q.jumpstarty + t * (q.gravity * t - q.jumpspeed));
        q.jumptimer += dt;
    } else {
        p.posy += p.vy * fdti;
    }
    p.posz += p.vz * fdti;
    if (p.flag & ZO_PARTICLE_JITTER) {
        const float j = q.maxspeed * fdti / 2550.0f;
        p.posx += j * (float)((zo_sys_getrandom() & 511) - 256);
        p.posy += j * (float)((zo_sys_getrandom() & 511) - 256);
        p.posz += j * (float)((zo_sys_getrandom() & 511) - 256);
    }
    float *angle[3] = {&p.angx, &p.angy, &p.angz};
    const float rotation[3] = {p.rotx, p.roty, p.rotz};
    const int32_t follow[3] = {ZO_PARTICLE_CAMERAX, ZO_PARTICLE_CAMERAY, ZO_PARTICLE_CAMERAZ};
    for (int32_t k = 0; k < 3; k++) {
        if (p.flag & follow[k]) {
            *angle[k] = (float)camera[k];
            continue;
        }
        *angle[k] += rotation[k] * fdti;
        if (*angle[k] > 2097152.0f || *angle[k] < -2097152.0f)
            *angle[k] = (float)((int64_t)*angle[k] & 8191);
    }
    float *colour[4] = {&p.alpha, &p.red, &p.green, &p.blue};
    const float step[4] = {p.alphastep, p.redstep, p.greenstep, p.bluestep};
    for (int32_t k = 0; k < 4; k++) {
        *colour[k] += step[k] * fdt;
        *colour[k] = *colour[k] < 0.0f ? 0.0f : *colour[k] > 255.0f ? 255.0f : *colour[k];
    }
    float *fade[2][2] = {{&p.colorfade, &p.colorfadestep}, {&p.alphafade, &p.alphafadestep}};
    for (auto &f : fade) {
        if (*f[0] < 1.0f) {
            *f[0] += *f[1] * fdt;
            if (*f[0] > 1.0f)
                *f[0] = 1.0f;
        } else {
            *f[0] = 1.0f;
            *f[1] = 0.0f;
        }
    }
    p.scale += p.scalestep * fdt;
    p.scale = p.scale < 0.0f ? 0.0f : p.scale > 255.0f ? 255.0f : p.scale;
    if ((p.flag & ZO_PARTICLE_GROUND) && p.posy > q.ground) {
        p.posy = q.ground;
        q.jumpstarty = q.ground;
        q.jumptimer = 0;
        q.jumpspeed = std::fabs(q.jumpspeed) / 1.2f;
        p.vx /= 1.2f;
        p.vz /= 1.2f;
    }
    p.age += dt;
    return p.lifecount == 0 || p.age <= p.lifecount;
}

// Frames of varied length over the base's particles, each beside the reference step of a
// copy of them: after every frame the list holds exactly the survivors, in order, bit for
// bit; with squares set, the display queued one face for each surviving square (all in
// view and facing the camera). Answers the number of particles that died.
size_t matchreference(zo_tbase &base, int32_t frames, const std::function<size_t()> &frame,
                      bool squares)
{
    std::vector<Whole> expected;
    for (void *c = zo_xarray_getcellfirst(base.particle, 0); c;
         c = zo_xarray_getnextcell(base.particle, c))
        expected.push_back({*(zo_tparticle *)c, *zo_particle_getcold((zo_tparticle *)c)});
    const float times[] = {16.0f, 17.0f, 16.5f, 33.25f, 8.0f};
    size_t dead = 0;
    for (int32_t k = 0; k < frames; k++) {
        SCOPED_TRACE(testing::Message() << "frame " << k);
        zo_sys_forcetimer(times[k % 5]);
        base.cameraangx = 40 * k - 900;
        base.cameraangy = 9000 - 7 * k;
        base.cameraangz = -k;
        const int32_t camera[3] = {base.cameraangx, base.cameraangy, base.cameraangz};
        zo_sys_initrandom(SEED + k);
        std::vector<Whole> next;
        size_t drawn = 0;
        for (Whole &w : expected)
            if (referencestep(w, zo_driver_gettimer(), zo_driver_getftimer(), camera)) {
                next.push_back(w);
                drawn += w.p.model == nullptr;
            }
        dead += expected.size() - next.size();
        expected.swap(next);
        zo_sys_initrandom(SEED + k);
        const size_t faces = frame();
        if (squares) {
            EXPECT_EQ(faces, drawn);
        }
        std::vector<zo_tparticle *> now;
        for (void *c = zo_xarray_getcellfirst(base.particle, 0); c;
             c = zo_xarray_getnextcell(base.particle, c))
            now.push_back((zo_tparticle *)c);
        EXPECT_EQ(now.size(), expected.size());
        if (now.size() != expected.size())
            return dead;
        for (size_t i = 0; i < now.size(); i++) {
            EXPECT_EQ(std::memcmp(now[i], &expected[i].p, sizeof(zo_tparticle)), 0)
                << "particle " << i << ": x " << now[i]->posx << " / " << expected[i].p.posx
                << ", angle x " << now[i]->angx << " / " << expected[i].p.angx;
            EXPECT_EQ(
                std::memcmp(zo_particle_getcold(now[i]), &expected[i].q, sizeof(zo_tparticlecold)),
                0)
                << "particle " << i << ": jump timer " << zo_particle_getcold(now[i])->jumptimer
                << " / " << expected[i].q.jumptimer;
            if (testing::Test::HasFailure())
                return dead;
        }
    }
    return dead;
}

// Many particles under every rule at once (motion, jumps and bounces, jitter, turning
// past the wrap limit, following the camera, colours and scale clamped at both ends,
// fades, deaths at different ages, squares and hidden instances), frames of varied
// length, on every vector path, through the display and through the update alone: after
// every frame each cell holds exactly what the reference step gives, and the update
// draws nothing.
TEST_F(ParticleTest, EveryRuleMatchesAPlainStepOverManyParticles)
{
    zo_base_insertmodel(&base, "seed");
    zo_tmodel *hidden = zo_base_getnamedmodel(&base, "seed");
    ASSERT_NE(hidden, nullptr);
    int32_t marker = 0;
    hidden->customskin = &marker;
    struct Kind {
        int32_t flag, life;
        float maxspeed, angle, rotation, scale0, scale1, colour0, colour1;
        int32_t alphafade, colourfade;
        zo_tmodel *model;
    };
    const int32_t random = ZO_PARTICLE_RANDOMVECTOR | ZO_PARTICLE_RANDOMANGLE |
                           ZO_PARTICLE_RANDOMSCALE | ZO_PARTICLE_RANDOMROTATE;
    const Kind kinds[] = {
        // plain motion, turning, fading in, colours rising past 255, dying at 400 ms
        {random, 400, 0.3f, 0, 0, 100, 400, 200, 300, 200, 100, nullptr},
        // jumps bouncing on the ground, jittered, facing the camera about x and y
        {ZO_PARTICLE_BALLISTIC | ZO_PARTICLE_GROUND | ZO_PARTICLE_JITTER | random |
             ZO_PARTICLE_CAMERAX | ZO_PARTICLE_CAMERAY,
         0, 0.2f, 0, 0, 255, 255, 128, -50, 0, 300, nullptr},
        // angles close to the wrap limit either way, turning fast, scale falling below 0
        {ZO_PARTICLE_RANDOMVECTOR, 700, 0.1f, 2096900.0f, 9.0f, 200, -100, 30, 0, 0, 0, nullptr},
        {ZO_PARTICLE_RANDOMVECTOR | ZO_PARTICLE_CAMERAZ, 0, 0.1f, -2096950.0f, -7.5f, 10, 10, 0,
         255, 500, 0, nullptr},
        // ground without jumps, jitter alone, hidden instances
        {ZO_PARTICLE_GROUND | ZO_PARTICLE_JITTER | ZO_PARTICLE_RANDOMVECTOR, 500, 0.4f, 0, 0, 50,
         50, 255, 255, 0, 0, hidden},
        {ZO_PARTICLE_BALLISTIC | ZO_PARTICLE_RANDOMROTATE, 0, 0.25f, 0, 0, 255, 0, 0, 0, 50, 50,
         hidden},
        // hidden instances without rules, crossing the wrap limit, fading in and dying
        {ZO_PARTICLE_RANDOMVECTOR | ZO_PARTICLE_RANDOMSCALE, 600, 0.3f, 2097000.0f, 11.0f, 100, 300,
         250, 0, 400, 0, hidden},
    };
    const int32_t nbkind = (int32_t)(sizeof(kinds) / sizeof(kinds[0]));
    // each path through the display and through the update, which draws nothing
    for (const int32_t path : vectorpaths())
        for (const bool drawn : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "vector path " << path << (drawn ? ", display" : ", update"));
            ASSERT_EQ(zo_render_setspanpath(path), path);
            zo_xarray_deletealldebug(base.particle, "test", 1);
            zo_sys_initrandom(SEED);
            for (int32_t round = 0; round < 40; round++) {
                const Kind &k = kinds[round % nbkind];
                zo_particle_setflag(k.flag, k.life, k.maxspeed);
                zo_particle_setinstance(k.model, 1, ZO_RENDER_GOURMAPTRANS, 0, 0, 255, 40);
                zo_particle_setpos(0, -10, 100, -1);
                zo_particle_setemitersize(60, 30, 40);
                zo_particle_setvector(0.5f, -1, 0.25f);
                zo_particle_setang(k.angle, -k.angle, k.angle * 0.5f);
                zo_particle_setrotation(k.rotation, -k.rotation, 0.01f);
                zo_particle_setglobalcolor(200, 100, 50);
                zo_particle_setstartcolor(k.alphafade, k.colourfade);
                zo_particle_setcolor(k.colour0, 255 - k.colour0, k.colour0, 128, k.colour1,
                                     k.colour1, 0, 255);
                zo_particle_setscale(k.scale0, k.scale1);
                zo_particle_setgravity(0.4f, 0.001f, 5);
                ASSERT_EQ(zo_particle_launch(&base, 5 + round % 4), 0);
            }
            ASSERT_GT(particles().size(), 200u);
            size_t updatefaces = 0;
            const size_t dead = matchreference(
                base, 60,
                [&] {
                    if (drawn)
                        return frame();
                    zo_particle_update(&base);
                    updatefaces += queued().size();
                    return size_t{0};
                },
                false);
            ASSERT_FALSE(HasFailure());
            EXPECT_GT(dead, 50u) << "particles died on the way";
            EXPECT_LT(dead, 200u) << "and the endless ones stayed";
            EXPECT_EQ(updatefaces, 0u) << "the update draws nothing";
        }
}

// Particles without rules over several blocks of cells, some cells freed and taken again
// by later launches so that neighbours in the list lie at uneven distances, of two hidden
// models and squares in turn, dying at different ages, on every vector path: every frame
// leaves exactly what the reference step gives, and every square is drawn.
TEST_F(ParticleTest, PlainParticlesAcrossBlocksAndReusedCellsMatchThePlainStep)
{
    zo_base_insertmodel(&base, "leaf");
    zo_base_insertmodel(&base, "seed");
    zo_tmodel *leaf = zo_base_getnamedmodel(&base, "leaf");
    zo_tmodel *seed = zo_base_getnamedmodel(&base, "seed");
    ASSERT_NE(leaf, nullptr);
    ASSERT_NE(seed, nullptr);
    int32_t marker = 0;
    leaf->customskin = &marker;
    seed->customskin = &marker;
    // launches of n particles of a model and a life; the drawn ones are squares
    struct Launch {
        int32_t n;
        zo_tmodel *model;
        int32_t life;
    };
    const Launch first[] = {{300, leaf, 0},  {1, nullptr, 0},  {250, seed, 150},
                            {200, leaf, 90}, {3, nullptr, 60}, {400, seed, 0}};
    const Launch again[] = {{40, seed, 0}, {2, nullptr, 100}, {70, leaf, 50}};
    // the hidden ones turning anyhow, the squares facing the camera near the middle
    const auto launch = [&](const Launch &l) {
        const bool square = l.model == nullptr;
        zo_particle_setflag(square ? ZO_PARTICLE_RANDOMVECTOR | ZO_PARTICLE_RANDOMSCALE
                                   : ZO_PARTICLE_RANDOMVECTOR | ZO_PARTICLE_RANDOMANGLE |
                                         ZO_PARTICLE_RANDOMROTATE | ZO_PARTICLE_RANDOMSCALE,
                            l.life, square ? 0.02f : 0.2f);
        zo_particle_setinstance(l.model, 1, ZO_RENDER_GOURMAPTRANS, 0, 0, 255, 40);
        zo_particle_setpos(0, -10, 100, -1);
        zo_particle_setemitersize(square ? 10.0f : 60.0f, square ? 10.0f : 30.0f, 20.0f);
        zo_particle_setstartcolor(l.life / 2, 30);
        zo_particle_setcolor(20, 250, 128, 0, 255, 0, 128, 300);
        zo_particle_setscale(10, 300);
        return zo_particle_launch(&base, l.n);
    };
    for (const int32_t path : vectorpaths()) {
        SCOPED_TRACE(testing::Message() << "vector path " << path);
        ASSERT_EQ(zo_render_setspanpath(path), path);
        zo_xarray_deletealldebug(base.particle, "test", 1);
        zo_sys_initrandom(SEED);
        for (const Launch &l : first)
            ASSERT_EQ(launch(l), 0);
        ASSERT_GT(zo_xarray_getnbcell(base.particle), 1000);
        // every third particle and a run of 50 freed, then launches into the freed cells
        std::vector<zo_tparticle *> all = particles();
        for (size_t i = 0; i < all.size(); i++)
            if (i % 3 == 1 || (i >= 500 && i < 550))
                zo_xarray_deletecurrentcelldebug(base.particle, all[i], "test", 1);
        for (const Launch &l : again)
            ASSERT_EQ(launch(l), 0);
        const size_t before = particles().size();
        matchreference(
            base, 12, [&] { return frame(); }, true);
        ASSERT_FALSE(HasFailure());
        EXPECT_LT(particles().size(), before) << "some died";
        EXPECT_GT(particles().size(), before / 2) << "the endless ones stayed";
    }
}

// Each particle's side record (drawing values, jump state, user pointer) stays with its
// cell through deletions and launches in mixed order; a launch into a reused cell starts
// from a clean side record.
TEST_F(ParticleTest, SideRecordsStayWithTheirParticles)
{
    // round r: life 100 r in the cell, every side value derived from r
    const auto launchround = [&](int32_t r, int32_t n) {
        const float f = (float)r;
        zo_particle_setflag(0, 100 * r, 0.5f * f);
        zo_particle_setinstance(nullptr, r, 20 + r, f, 2 * f, 3 * f, 10 * f);
        zo_particle_setglobalcolor(r, 2 * r, 3 * r);
        zo_particle_setgravity(0, 0, -f);
        zo_particle_setpos(0, 0, 100, r);
        ASSERT_EQ(zo_particle_launch(&base, n), 0);
    };
    // every particle's side record matches its life; a marked one still points at itself
    const auto check = [&](const char *step) {
        for (zo_tparticle *p : particles()) {
            const int32_t r = p->lifecount / 100;
            const float f = (float)r;
            const zo_tparticlecold *q = zo_particle_getcold(p);
            ASSERT_NE(q, nullptr) << step;
            EXPECT_EQ(p->sector, r) << step;
            EXPECT_EQ(q->material, r) << step;
            EXPECT_EQ(q->rendermode, 20 + r) << step;
            EXPECT_EQ(q->mapu, f) << step;
            EXPECT_EQ(q->mapv, 2 * f) << step;
            EXPECT_EQ(q->mapspan, 3 * f) << step;
            EXPECT_EQ(q->size, 10 * f) << step;
            EXPECT_EQ(q->globalred, r) << step;
            EXPECT_EQ(q->globalblue, 3 * r) << step;
            EXPECT_EQ(q->maxspeed, 0.5f * f) << step;
            EXPECT_EQ(q->ground, -f) << step;
            EXPECT_EQ(q->jumpspeed, 0.0f) << step;
            EXPECT_EQ(q->jumptimer, 0) << step;
            EXPECT_TRUE(q->userpointer == p || q->userpointer == nullptr) << step;
        }
    };
    for (int32_t r = 1; r <= 5; r++)
        launchround(r, 3);
    for (zo_tparticle *p : particles())
        zo_particle_getcold(p)->userpointer = p;
    check("launched");
    // every third particle leaves, as a script's delete takes it out
    std::vector<zo_tparticle *> all = particles();
    for (size_t i = 1; i < all.size(); i += 3)
        zo_xarray_deletecurrentcelldebug(base.particle, all[i], "test", 1);
    EXPECT_EQ(particles().size(), 10u);
    check("deleted");
    // the freed cells come back with clean side records
    launchround(6, 4);
    all = particles();
    ASSERT_EQ(all.size(), 14u);
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(zo_particle_getcold(all[i])->userpointer, nullptr) << "new particle " << i;
    check("launched again");
    frame();
    check("after a frame");
    zo_xarray_deletealldebug(base.particle, "test", 1);
    launchround(7, 2);
    for (zo_tparticle *p : particles())
        EXPECT_EQ(zo_particle_getcold(p)->userpointer, nullptr);
    check("after delete-all");
}

// Freeing a list with particles alive (as a base does when it stops) frees both parts of
// every particle; a list made otherwise takes no particle and is not displayed.
TEST_F(ParticleTest, FreedListsLeaveNothingAndOtherListsTakeNoParticle)
{
    still();
    zo_tbase other{};
    other.world = &world;
    const int32_t blocks = zo_lowmem_getnbusedblock();
    other.particle = zo_particle_newlistdebug("test", 1);
    ASSERT_EQ(zo_particle_launch(&other, 1500), 0);
    EXPECT_GT(zo_lowmem_getnbusedblock(), blocks + 4) << "cells and side records in blocks";
    zo_xarray_deletecelldebug(other.particle, 7, "test", 1);
    zo_xarray_freedebug(other.particle, "test", 1);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), blocks);

    const int32_t size = (int32_t)sizeof(zo_tparticle);
    zo_txarray *lists[] = {
        zo_xarray_newfreelistdebug(size, "test", 1),
        zo_xarray_newarraydebug(size, "test", 1),
        zo_xarray_newfreelistsidedebug(size, 16, "test", 1),
        zo_xarray_newfreelistsidedebug(40, (int32_t)sizeof(zo_tparticlecold), "test", 1),
    };
    for (zo_txarray *list : lists) {
        other.particle = list;
        EXPECT_EQ(zo_particle_launch(&other, 2), -1);
        EXPECT_EQ(zo_xarray_getnbcell(list), 0);
        zo_xarray_insertcellenddebug(list, "test", 1);
        zo_particle_display(&other);
        EXPECT_EQ(queued().size(), 0u) << "nothing drawn";
        zo_xarray_freedebug(list, "test", 1);
    }
}

TEST_F(ParticleTest, DisplayWithoutListOrMatricesDoesNothing)
{
    still();
    ASSERT_EQ(zo_particle_launch(&base, 1), 0);
    zo_particle_uninstall();
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(only()->age, 0) << "nothing moved without the work matrices";
    zo_particle_install();
    zo_tbase stopped{};
    zo_particle_display(&stopped);
    zo_particle_display(nullptr);
    EXPECT_EQ(frame(), 1u);
}

TEST_F(ParticleTest, TheModelTableFindsEntriesIgnoringCaseAndReleasesWrappers)
{
    static int32_t released = 0;
    released = 0;
    zo_base_insertmodel(&base, "Bee");
    zo_base_insertmodel(&base, "ant");
    ASSERT_EQ(base.nbmodel, 2);
    base.model[0].parent = &base;
    base.model[0].callback = [](void *) { released++; };
    zo_base_insertmodel(&base, std::string(600, 'x').c_str());
    EXPECT_EQ(released, 1);
    EXPECT_EQ(base.model[0].parent, nullptr);
    EXPECT_EQ(base.model[0].callback, nullptr);
    EXPECT_EQ(std::string(base.model[2].name).size(), 511u);
    EXPECT_EQ(zo_base_getnamedmodel(&base, "BEE"), &base.model[0]);
    EXPECT_EQ(zo_base_getnamedmodel(&base, "wasp"), nullptr);
    EXPECT_EQ(zo_base_getnamedmodel(nullptr, "bee"), nullptr);
    float x = 1, y = 1, z = 1;
    zo_base_getcamerapos(nullptr, &x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0f);
    zo_base_getcamerapos(&base, &x, &y, &z);
    EXPECT_EQ(z, 200.0f);
    int32_t ax = 1, ay = 1, az = 1;
    base.cameraangy = 12;
    zo_base_getcameraang(&base, &ax, &ay, &az);
    EXPECT_EQ(ay, 12);
}

// Particles on the screen path (the back end takes screen faces, clipped by the core):
// every call of every frame reduced to one digest of its exact bits. The digest was
// taken from the plain immediate-renderer path; any change to a drawn number, a face's
// point count, its order or its shader shows here.
class ParticleScreenTest : public RenderTest
{
protected:
    zo_tbase base{};
    zo_tworld3d world{};

    void SetUp() override
    {
        RenderTest::SetUp();
        start();
        zo_sys_forcetimer(16.0f);
        zo_sys_initrandom(SEED);
        *ptr_tparticleparam = zo_tparticleparam();
        zo_particle_install();
        base.particle = zo_particle_newlistdebug("test", 1);
        world.cameramatrix = {{-1, 0, 0, 0, 1, 0, 0, 0, -1}};
        base.world = &world;
        base.cameraposz = 200.0f;
        base.cameraangz = 300;
    }

    void TearDown() override
    {
        zo_xarray_freedebug(base.particle, "test", 1);
        zo_particle_uninstall();
        *ptr_tparticleparam = zo_tparticleparam();
        zo_sys_forcetimer(0.0f);
        RenderTest::TearDown();
    }
};

TEST_F(ParticleScreenTest, FramesDrawExactlyTheReferenceStream)
{
    // turning squares crossing the window's edges, fading and growing, dying at 600 ms
    zo_particle_setflag(
        ZO_PARTICLE_RANDOMVECTOR | ZO_PARTICLE_RANDOMANGLE | ZO_PARTICLE_RANDOMROTATE, 600, 0.3f);
    zo_particle_setinstance(nullptr, 1, ZO_RENDER_GOURMAPTRANS, 10, 20, 200, 60);
    zo_particle_setpos(0, 0, 100, -1);
    zo_particle_setang(0, 0, 0);
    zo_particle_setemitersize(300, 300, 200);
    zo_particle_setvector(0, 0, 0);
    zo_particle_setglobalcolor(250, 128, 64);
    zo_particle_setstartcolor(200, 100);
    zo_particle_setcolor(255, 200, 100, 50, 0, 0, 255, 255);
    zo_particle_setscale(100, 400);
    ASSERT_EQ(zo_particle_launch(&base, 150), 0);
    // bouncing, jittering squares facing the camera, near it, in an opaque mode
    zo_particle_setflag(ZO_PARTICLE_BALLISTIC | ZO_PARTICLE_GROUND | ZO_PARTICLE_JITTER |
                            ZO_PARTICLE_RANDOMSCALE | ZO_PARTICLE_RANDOMVECTOR |
                            ZO_PARTICLE_CAMERAX | ZO_PARTICLE_CAMERAY,
                        0, 0.2f);
    zo_particle_setinstance(nullptr, 0, ZO_RENDER_GOUR, 0, 0, 255, 80);
    zo_particle_setpos(50, -20, 150, -1);
    zo_particle_setemitersize(100, 50, 100);
    zo_particle_setvector(0.3f, 0, -1);
    zo_particle_setgravity(0.5f, 0.002f, 40);
    zo_particle_setcolor(128, 255, 0, 0, 0, 0, 0, 0);
    zo_particle_setscale(255, 255);
    ASSERT_EQ(zo_particle_launch(&base, 100), 0);
    // large squares across the near plane, turned with the camera about z
    zo_particle_setflag(ZO_PARTICLE_RANDOMANGLE | ZO_PARTICLE_CAMERAZ, 0, 0.0f);
    zo_particle_setinstance(nullptr, 1, ZO_RENDER_MAPADD, 0, 0, 255, 300);
    zo_particle_setpos(0, 0, 195, -1);
    zo_particle_setemitersize(150, 150, 10);
    zo_particle_setcolor(90, 255, 255, 255, 90, 255, 255, 255);
    ASSERT_EQ(zo_particle_launch(&base, 50), 0);

    uint64_t h = DIGESTSTART;
    int32_t faces = 0, quads = 0, layers = 0;
    for (int32_t frame = 0; frame < 45; frame++) {
        recorder->clear();
        zo_eng3d_begin3d();
        zo_particle_display(&base);
        zo_eng3d_end3d();
        h = digest(h);
        for (const DrawnLayer &l : drawn()) {
            layers++;
            faces += l.vertex.size() != 4;
            quads += l.vertex.size() == 4;
        }
    }
    EXPECT_EQ(zo_xarray_getnbcell(base.particle), 150);
    EXPECT_GT(quads, 3000) << "most squares go out whole";
    EXPECT_GT(faces, 100) << "and enough are cut by the window or the near plane";
    EXPECT_EQ(h, 0xac81fa180f872cddull)
        << std::hex << h << std::dec << " over " << layers << " layers";
}

} // namespace
