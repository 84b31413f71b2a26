// Faces that the frame road draws at once go straight to the back end, and the other
// unclipped render faces of three or four vertices reach the road without the general
// stages: the calls, their order and every value must be those of the general stages and
// the road's own drawing from the face's cells.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/render/tests/render_fixture.h"
#include "engine/classes/zo_xarray.h"

namespace
{

struct Stream {
    std::vector<zotest::Render3DCall> calls;
    std::vector<int32_t> faces; // vertex counts of the back end's face calls
    int32_t triangles = 0, fans = 0;
    int32_t pointshortage = 0, faceshortage = 0;
};

bool samecall(const zotest::Render3DCall &a, const zotest::Render3DCall &b)
{
    return a.op == b.op && a.ints == b.ints && a.pointers == b.pointers &&
           a.floats.size() == b.floats.size() &&
           (a.floats.empty() ||
            std::memcmp(a.floats.data(), b.floats.data(), a.floats.size() * sizeof(float)) == 0);
}

std::string describe(const zotest::Render3DCall &c)
{
    std::string s = c.op;
    for (int32_t v : c.ints)
        s += " " + std::to_string(v);
    for (float v : c.floats)
        s += " " + std::to_string(v);
    return s;
}

// A profiler count as it runs (what it shows is latched now and then).
int32_t count(int32_t index)
{
    if (!ptr_tprofile->element || index >= zo_xarray_getnbcell(ptr_tprofile->element))
        return -1;
    return ((const zo_tprofileelement *)zo_xarray_getcell(ptr_tprofile->element, index, 0))->value;
}

class RenderAtOnceTest : public RenderTest
{
protected:
    bool profileinstalled = false;

    void TearDown() override
    {
        zo_eng3d_setrenderfaceatonce(true);
        zo_eng3d_setrenderfacewide(true);
        zo_profile_disable();
        if (profileinstalled)
            zo_profile_uninstall();
        RenderTest::TearDown();
    }

    // A fresh 3D core (pools of `facebuffer` faces) with the render fixture's materials.
    void fresh(std::vector<std::pair<int32_t, int32_t>> capabilities, int32_t facebuffer)
    {
        if (ptr_teng3d->installed)
            zo_eng3d_uninstall();
        if (!ptr_tprofile->element) {
            zo_profile_install();
            profileinstalled = true;
        }
        install(capabilities, facebuffer);
        ptr_teng3d->material = materials;
        ptr_teng3d->nbmaterial = 2;
    }

    // Seeded polygons of 3 to 5 vertices in every 3D begin mode with 1 to 4 map
    // channels, under every render mode in slot 0: wholly in view, across the near
    // plane, beyond far, past the window's edges, behind the camera, in both windings,
    // some with a value that is not real or near the float's limit, through cameras that
    // turn and move; drawn by a fresh 3D core.
    // With face set the back end takes whole faces through its face slot; with screen set
    // screen polygons (render units) join the three 3D begin modes.
    Stream draw(bool atonce, uint32_t seed, int32_t frames,
                std::vector<std::pair<int32_t, int32_t>> capabilities, int32_t facebuffer,
                bool face = false, bool screen = false)
    {
        fresh(capabilities, facebuffer);
        if (face)
            recorder->bindFace();
        zo_eng3d_setrenderfaceatonce(atonce);
        Stream out;
        auto next = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * (float)(seed >> 8) / 16777216.0f;
        };
        const int32_t begins[] = {ZO_RENDER_BEGINONESIDED, ZO_RENDER_BEGINTWOSIDED,
                                  ZO_RENDER_BEGINCAMERA, ZO_RENDER_BEGINSCREEN};
        const int32_t nbbegin = screen ? 4 : 3;
        const float far = (float)ptr_teng3d->far;
        zo_profile_enable();
        zo_profile_setelementcount(ZO_PROFILE_NBTRIANGLE, 0);
        zo_profile_setelementcount(ZO_PROFILE_NBFACEFAN, 0);
        for (int32_t frame = 0; frame < frames; frame++) {
            // a turned camera: rows of a rotation about y, then about x
            const int32_t a = (int32_t)next(0, 8191), b = (int32_t)next(-600, 600) & 8191;
            const float ca = zo_eng3d_fcos[a], sa = zo_eng3d_fsin[a];
            const float cb = zo_eng3d_fcos[b], sb = zo_eng3d_fsin[b];
            const zo_teng3dmatrix turned = {
                {ca, 0, -sa, sa * sb, cb, ca * sb, sa * cb, -sb, ca * cb}};
            const bool straight = frame % 3 == 0;
            zo_render_camera(straight ? 0.0f : next(-50, 50), straight ? 0.0f : next(-50, 50),
                             straight ? 0.0f : next(-50, 50), straight ? &identity : &turned);
            zo_eng3d_begin3d();
            for (int32_t k = 0; k < 26 * 12; k++) {
                const int32_t mode = k % 26;
                for (int32_t s = 0; s < ZO_RENDER_NBSLOT; s++)
                    zo_render_shader(s, (int32_t)next(0, 2), (int32_t)next(0, 300),
                                     (int32_t)next(0, 300), (int32_t)next(0, 256),
                                     (int32_t)next(0, 256), s == 0 ? mode : (int32_t)next(0, 26));
                const int32_t n = next(0, 1) < 0.8f ? 3 + (int32_t)next(0, 2) : 5;
                const int32_t channels = (int32_t)next(0, 5); // 0 gives one layer too
                const int32_t place = (int32_t)next(0, 6);
                float cz = next(2, 400);
                if (place == 1)
                    cz = next(-3, 3); // across the near plane
                else if (place == 2)
                    cz = far + next(-20, 20); // across or beyond far
                else if (place == 3)
                    cz = next(-300, -2);                       // behind
                const float spread = place == 4 ? 3.0f : 0.7f; // 4: mostly past an edge
                const float cx = next(-spread, spread) * std::fabs(cz);
                const float cy = next(-spread, spread) * std::fabs(cz);
                const float radius = next(0.5f, 0.2f * std::fabs(cz) + 2.0f);
                const int32_t turn = next(0, 1) < 0.5f ? 1 : -1;
                zo_render_begin(begins[k % nbbegin]);
                for (int32_t i = 0; i < n; i++) {
                    const int32_t t = (turn * 8192 * i / n) & 8191;
                    zo_render_vertex(cx + radius * zo_eng3d_fcos[t], cy + radius * zo_eng3d_fsin[t],
                                     cz + next(-2, 2), next(0, 255), next(0, 255), next(0, 255));
                    for (int32_t c = 0; c < channels; c++)
                        zo_render_mapchannel(next(-10, 300), next(-10, 300));
                }
                if (next(0, 1) < 0.08f) {
                    // one value not real, or real but near the float's limit
                    const float special[] = {std::nanf(""), INFINITY, -INFINITY, 3.4e38f, -3.4e38f};
                    zo_teng3dpoint &p = ptr_teng3d->renderpoint[(int32_t)next(0, (float)n)];
                    float *values[] = {&p.x,    &p.y,    &p.z,    &p.red,  &p.green, &p.blue,
                                       &p.u[0], &p.v[0], &p.u[1], &p.v[3], &p.u[3]};
                    *values[(int32_t)next(0, 11)] = special[(int32_t)next(0, 5)];
                }
                zo_render_end();
            }
            zo_eng3d_end3d();
            // the next frame's open grows a pool that ran short and clears its flag
            out.pointshortage |= ptr_teng3d->pointshortage;
            out.faceshortage |= ptr_teng3d->faceshortage;
        }
        out.calls = recorder->log();
        out.faces = recorder->faceCalls();
        recorder->clear();
        out.triangles = count(ZO_PROFILE_NBTRIANGLE);
        out.fans = count(ZO_PROFILE_NBFACEFAN);
        zo_profile_disable();
        return out;
    }

    // The same seed through the road and straight to the back end: one stream.
    void expectsame(uint32_t seed, int32_t frames)
    {
        const Stream road = draw(false, seed, frames, {{3, 0}}, 4000);
        const Stream direct = draw(true, seed, frames, {{3, 0}}, 4000);
        ASSERT_EQ(direct.calls.size(), road.calls.size()) << "seed " << seed;
        for (size_t i = 0; i < road.calls.size(); i++)
            ASSERT_TRUE(samecall(direct.calls[i], road.calls[i]))
                << "seed " << seed << ", call " << i << ": " << describe(direct.calls[i])
                << " where the road gives " << describe(road.calls[i]);
        EXPECT_EQ(direct.triangles, road.triangles);
        EXPECT_EQ(direct.fans, road.fans);
        EXPECT_EQ(direct.pointshortage, road.pointshortage);
        EXPECT_EQ(direct.faceshortage, road.faceshortage);
        EXPECT_EQ(usedcells(ptr_teng3d->pointpool), 0);
        EXPECT_EQ(usedcells(ptr_teng3d->facepool), 0);
        // the drawing covers the cases in question: opaque and translucent triangles and
        // quads drawn whole, one to four layers
        int32_t whole = 0, translucent = 0;
        int32_t run = 0, mode = -1;
        for (const zotest::Render3DCall &c : road.calls) {
            if (c.op == "render3dshader") {
                mode = c.ints[1];
                run = 0;
            } else if (c.op == "render3dvertex") {
                run++;
            } else if (c.op == "render3dend" && (run == 3 || run == 4)) {
                (zo_render_getflag(mode) == 0 ? whole : translucent)++;
            }
        }
        EXPECT_GT(whole, 120) << "seed " << seed;
        EXPECT_GT(translucent, 120) << "seed " << seed;
        EXPECT_GT(road.triangles, whole + translucent);
    }
};

// The screen path (the back end takes screen faces, not layered): every polygon the
// road would draw at once gives the same stream when it goes straight to the back end,
// and every other unclipped one when it reaches the road without the general stages; in
// the baseline form and, where the processor has it, the AVX form.
TEST_F(RenderAtOnceTest, FacesDrawnAtOnceGiveTheRoadsStream)
{
    for (bool wide : {false, true}) {
        SCOPED_TRACE(zo_eng3d_setrenderfacewide(wide) ? "AVX form" : "baseline form");
        for (uint32_t seed : {1u, 77u, 4242u})
            expectsame(seed, 4);
    }
}

// Back ends that take camera faces or draw layers in batches, and a pool that runs
// short mid-frame: the faces still take the road, and the streams stay one.
TEST_F(RenderAtOnceTest, OtherBackEndsAndShortPoolsKeepTheRoadsStream)
{
    struct Case {
        const char *what;
        std::vector<std::pair<int32_t, int32_t>> capabilities;
        int32_t facebuffer;
        int32_t shortage;
    };
    const Case cases[] = {
        {"camera faces", {{2, 0}, {3, 1}}, 4000, 0},
        {"layered", {{2, 1}, {3, 1}}, 4000, 0},
        {"short pools", {{3, 0}}, 90, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Stream road = draw(false, 9u, 2, c.capabilities, c.facebuffer);
        const Stream direct = draw(true, 9u, 2, c.capabilities, c.facebuffer);
        ASSERT_EQ(direct.calls.size(), road.calls.size());
        for (size_t i = 0; i < road.calls.size(); i++)
            ASSERT_TRUE(samecall(direct.calls[i], road.calls[i])) << "call " << i;
        EXPECT_EQ(direct.triangles, road.triangles);
        EXPECT_EQ(direct.fans, road.fans);
        EXPECT_EQ(direct.pointshortage, road.pointshortage);
        EXPECT_EQ(direct.faceshortage, road.faceshortage);
        EXPECT_EQ(road.faceshortage | road.pointshortage, c.shortage);
        EXPECT_GT(road.calls.size(), 100u);
    }
}

// A back end that takes whole faces through its face slot receives, face by face, the
// values the shader, begin, vertex and end calls carry without it: every render mode,
// three, four and five vertices, one to four layers, 3D and screen polygons.
TEST_F(RenderAtOnceTest, TheFaceSlotCarriesTheCallsItStandsFor)
{
    for (uint32_t seed : {5u, 3131u}) {
        // each seed in one of the two forms of the one-pass faces
        const bool wide = zo_eng3d_setrenderfacewide(seed != 5u);
        SCOPED_TRACE(testing::Message() << "seed " << seed << (wide ? ", AVX form" : ""));
        const Stream calls = draw(true, seed, 4, {{3, 0}}, 4000, false, true);
        const Stream faces = draw(true, seed, 4, {{3, 0}}, 4000, true, true);
        EXPECT_TRUE(calls.faces.empty());
        ASSERT_EQ(faces.calls.size(), calls.calls.size());
        for (size_t i = 0; i < calls.calls.size(); i++)
            ASSERT_TRUE(samecall(faces.calls[i], calls.calls[i]))
                << "call " << i << ": " << describe(faces.calls[i]) << " where the calls give "
                << describe(calls.calls[i]);
        EXPECT_EQ(faces.triangles, calls.triangles);
        EXPECT_EQ(faces.fans, calls.fans);
        // the face slot served the one-pass triangles and quads and the general stages'
        // larger faces
        int32_t bycount[6] = {};
        for (int32_t n : faces.faces)
            bycount[n < 6 ? n : 0]++;
        EXPECT_GT(bycount[3], 50);
        EXPECT_GT(bycount[4], 50);
        EXPECT_GT(bycount[5], 10);
        EXPECT_EQ(bycount[0] + bycount[1] + bycount[2], 0);
    }
}

// An opaque face drawn at once checks the pools as a queued one: it needs a face cell
// and vertex count + 6 point cells free, though it takes none of them.
TEST_F(RenderAtOnceTest, AFaceDrawnAtOnceNeedsTheCellsItWouldTake)
{
    struct Case {
        int32_t vertices;
        bool points; // which pool is left short: the point pool, else the face pool
        int32_t free;
        bool drawn;
    };
    const Case cases[] = {
        {3, true, 3 + 6, true},  {3, true, 3 + 5, false}, {4, true, 4 + 6, true},
        {4, true, 4 + 5, false}, {3, false, 1, true},     {4, false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertices << " vertices, " << c.free << " free "
                                        << (c.points ? "points" : "faces"));
        fresh({{3, 0}}, 90);
        zo_render_camera(0.0f, 0.0f, 0.0f, &identity);
        zo_render_shader(0, 1, 255, 10, 20, 30, ZO_RENDER_GOURMAP);
        zo_eng3d_begin3d();
        zo_tmemarray *pool = c.points ? ptr_teng3d->pointpool : ptr_teng3d->facepool;
        std::vector<void *> taken;
        while (zo_memarray_getnbfreecell(pool) > c.free)
            taken.push_back(zo_memarray_alloc(pool));
        const int32_t freepoints = zo_memarray_getnbfreecell(ptr_teng3d->pointpool);
        const int32_t freefaces = zo_memarray_getnbfreecell(ptr_teng3d->facepool);
        zo_render_begin(ZO_RENDER_BEGINONESIDED);
        zo_render_vertex(0, 0, 10, 255, 255, 255);
        zo_render_vertex(0, 2, 10, 255, 255, 255);
        zo_render_vertex(2, 2, 10, 255, 255, 255);
        if (c.vertices == 4)
            zo_render_vertex(2, 0, 10, 255, 255, 255);
        zo_render_end();
        const std::vector<DrawnLayer> layers = drawn();
        ASSERT_EQ(layers.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            EXPECT_EQ(layers[0].vertex.size(), (size_t)c.vertices);
        }
        EXPECT_EQ(ptr_teng3d->pointshortage, !c.drawn && c.points ? 1 : 0);
        EXPECT_EQ(ptr_teng3d->faceshortage, !c.drawn && !c.points ? 1 : 0);
        EXPECT_EQ(zo_memarray_getnbfreecell(ptr_teng3d->pointpool), freepoints);
        EXPECT_EQ(zo_memarray_getnbfreecell(ptr_teng3d->facepool), freefaces);
        for (void *p : taken)
            zo_memarray_dealloc(pool, p);
        zo_eng3d_end3d();
    }
}

// Real map values so large that, times 65536 and w, each stays below the float's limit
// while their sum passes it: the face is drawn whole, and as the road draws it.
TEST_F(RenderAtOnceTest, ValuesWhoseSumPassesTheFloatsLimitStillDraw)
{
    // the buffer outlives the test: its points are given back as they were
    struct Kept {
        zo_teng3dpoint point[3];
        Kept() { std::memcpy(point, ptr_teng3d->renderpoint, sizeof(point)); }
        ~Kept() { std::memcpy(ptr_teng3d->renderpoint, point, sizeof(point)); }
    } kept;
    std::vector<DrawnLayer> layers[2];
    for (int32_t atonce = 0; atonce < 2; atonce++) {
        SCOPED_TRACE(atonce ? "at once" : "through the road");
        fresh({{3, 0}}, 90);
        zo_eng3d_setrenderfaceatonce(atonce != 0);
        zo_render_camera(0.0f, 0.0f, 0.0f, &identity);
        zo_render_shader(0, 1, 255, 10, 20, 30, ZO_RENDER_GOURMAP);
        zo_eng3d_begin3d();
        recorder->clear();
        zo_render_begin(ZO_RENDER_BEGINTWOSIDED);
        const float corner[3][2] = {{0, 0}, {0, 2}, {2, 2}};
        for (const auto &c : corner) {
            zo_render_vertex(c[0], c[1], 10, 255, 255, 255);
            zo_render_mapchannel(4.0e34f, 4.0e34f); // times 65536 / 10: 2.6e38
        }
        zo_render_end();
        zo_eng3d_end3d();
        layers[atonce] = drawn();
        ASSERT_EQ(layers[atonce].size(), 1u);
        ASSERT_EQ(layers[atonce][0].vertex.size(), 3u);
        for (const std::vector<float> &v : layers[atonce][0].vertex) {
            EXPECT_GT(v[6], 2.5e38f);
            EXPECT_GT(v[7], 2.5e38f);
        }
    }
    EXPECT_EQ(layers[1][0].vertex, layers[0][0].vertex);
    EXPECT_EQ(layers[1][0].material, layers[0][0].material);
    EXPECT_EQ(layers[1][0].mode, layers[0][0].mode);
}

} // namespace
