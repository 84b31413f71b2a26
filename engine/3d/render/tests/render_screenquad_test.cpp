// A screen quad in one call: every face it hands to the frame, every value drawn, the
// pools, the shortage flags and the immediate buffer left behind must be those of the
// same quad given as begin, four vertex and map channel pairs, and end.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/render/tests/render_fixture.h"

namespace
{

struct Outcome {
    std::vector<zotest::Render3DCall> calls;
    std::vector<float> buffer; // the immediate buffer's used values after each quad
    std::vector<int32_t> state;
    int32_t quads = 0, translucent = 0, inside = 0;
};

bool samebits(const std::vector<float> &a, const std::vector<float> &b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

class RenderScreenQuadTest : public RenderTest
{
protected:
    // Seeded quads under every render mode in slot 0 (materials in and outside the list):
    // inside the window, across or past its edges, nearer than 1 or beyond far, some with a value
    // that is not real or near the float's limit; frames of them drawn by a fresh 3D core
    // either in one call or vertex by vertex.
    Outcome draw(bool oneCall, uint32_t seed, std::vector<std::pair<int32_t, int32_t>> capabilities,
                 int32_t facebuffer, int32_t frames)
    {
        if (ptr_teng3d->installed)
            zo_eng3d_uninstall();
        install(capabilities, facebuffer);
        ptr_teng3d->material = materials;
        ptr_teng3d->nbmaterial = 2;
        auto next = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * (float)(seed >> 8) / 16777216.0f;
        };
        const float far = (float)ptr_teng3d->far;
        Outcome out;
        for (int32_t frame = 0; frame < frames; frame++) {
            zo_eng3d_begin3d();
            for (int32_t k = 0; k < 26 * 20; k++) {
                const int32_t mode = k % 26;
                zo_render_shader(0, (int32_t)next(-1, 3), (int32_t)next(0, 300),
                                 (int32_t)next(0, 300), (int32_t)next(0, 256),
                                 (int32_t)next(0, 256), mode);
                const int32_t place = (int32_t)next(0, 8);
                float z = next(1, 400);
                if (place == 1)
                    z = next(-2, 1); // nearer than 1
                else if (place == 2)
                    z = far + next(-3, 3); // about the far distance
                float cx = next(28, 228), cy = next(28, 228);
                if (place == 3) // across or past the left or right edge
                    cx = (next(0, 1) < 0.5f ? 0.0f : 256.0f) + next(-30, 30);
                else if (place == 4) // across or past the top or bottom edge
                    cy = (next(0, 1) < 0.5f ? 0.0f : 256.0f) + next(-30, 30);
                const float half = next(0.5f, 40.0f);
                const int32_t turn = (int32_t)next(0, 8191);
                float x[4], y[4], u[4], v[4];
                for (int32_t i = 0; i < 4; i++) {
                    const int32_t t = (turn + 2048 * i) & 8191;
                    x[i] = cx + half * zo_eng3d_fcos[t];
                    y[i] = cy - half * zo_eng3d_fsin[t];
                    u[i] = next(-10, 300);
                    v[i] = next(-10, 300);
                }
                float rgb[3] = {next(0, 255), next(0, 255), next(0, 255)};
                if (next(0, 1) < 0.1f) {
                    const float special[] = {std::nanf(""), INFINITY, -INFINITY, 3.4e38f, -3.4e38f};
                    float *values[] = {&x[0], &y[1], &z, &rgb[0], &rgb[1], &rgb[2], &u[2], &v[3]};
                    *values[(int32_t)next(0, 8)] = special[(int32_t)next(0, 5)];
                }
                const size_t before = recorder->log().size();
                const int32_t queued = usedcells(ptr_teng3d->facepool);
                if (oneCall) {
                    zo_render_screenquad(x, y, z, rgb[0], rgb[1], rgb[2], u, v);
                } else {
                    zo_render_begin(ZO_RENDER_BEGINSCREEN);
                    for (int32_t i = 0; i < 4; i++) {
                        zo_render_vertex(x[i], y[i], z, rgb[0], rgb[1], rgb[2]);
                        zo_render_mapchannel(u[i], v[i]);
                    }
                    zo_render_end();
                }
                out.quads++;
                const bool handed =
                    usedcells(ptr_teng3d->facepool) > queued || recorder->log().size() > before;
                if (handed && (zo_render_getflag(mode) & ZO_RENDER_TRANSLUCENT)) {
                    out.translucent++;
                    bool within = z >= 1.0f && z <= far;
                    for (int32_t i = 0; i < 4; i++)
                        within = within && x[i] >= 0.0f && x[i] <= 256.0f && y[i] >= 0.0f &&
                                 y[i] <= 256.0f;
                    out.inside += within;
                }
                const zo_teng3d *e = ptr_teng3d;
                const zo_trenderdirect *r = ptr_trenderdirect;
                out.state.insert(out.state.end(),
                                 {e->nbrendervertex, r->beginmode, r->nbchannel, r->maxchannel,
                                  usedcells(e->facepool), usedcells(e->pointpool)});
                for (int32_t i = 0; i < e->nbrendervertex; i++) {
                    const zo_teng3dpoint &p = e->renderpoint[i];
                    out.buffer.insert(out.buffer.end(),
                                      {p.x, p.y, p.z, p.red, p.green, p.blue, p.u[0], p.v[0]});
                }
            }
            zo_eng3d_end3d();
            out.state.insert(out.state.end(),
                             {ptr_teng3d->pointshortage, ptr_teng3d->faceshortage});
        }
        out.calls = recorder->log();
        recorder->clear();
        return out;
    }

    void expectsame(const std::string &what, uint32_t seed,
                    std::vector<std::pair<int32_t, int32_t>> capabilities, int32_t facebuffer,
                    int32_t frames, bool covered = true)
    {
        SCOPED_TRACE(what);
        const Outcome general = draw(false, seed, capabilities, facebuffer, frames);
        const Outcome one = draw(true, seed, capabilities, facebuffer, frames);
        ASSERT_EQ(one.calls.size(), general.calls.size());
        for (size_t i = 0; i < general.calls.size(); i++) {
            const zotest::Render3DCall &a = one.calls[i], &b = general.calls[i];
            ASSERT_TRUE(a.op == b.op && a.ints == b.ints && a.pointers == b.pointers &&
                        samebits(a.floats, b.floats))
                << "call " << i << " (" << a.op << " where the general form gives " << b.op << ")";
        }
        EXPECT_EQ(one.state, general.state);
        EXPECT_TRUE(samebits(one.buffer, general.buffer));
        EXPECT_GT(general.calls.size(), 1000u);
        if (!covered)
            return;
        // the drawing covers what it should: translucent quads wholly inside, translucent
        // ones clipped, and opaque ones
        EXPECT_GT(general.inside, 200);
        EXPECT_GT(general.translucent - general.inside, 100);
        EXPECT_GT(general.quads - general.translucent, 500);
    }
};

TEST_F(RenderScreenQuadTest, AQuadInOneCallIsTheQuadGivenVertexByVertex)
{
    for (uint32_t seed : {3u, 404u})
        expectsame("screen faces", seed, {{3, 0}}, 4000, 3);
}

// Back ends that take camera faces or draw layers in batches, and pools that run short
// mid-frame: the one call hands the quad on to the general form, which gives the same.
TEST_F(RenderScreenQuadTest, OtherBackEndsAndShortPoolsGiveTheSameFrames)
{
    expectsame("camera faces", 5u, {{2, 0}, {3, 1}}, 4000, 2, false);
    expectsame("layered", 6u, {{2, 1}, {3, 1}}, 4000, 2, false);
    expectsame("short pools", 7u, {{3, 0}}, 90, 2, false);
}

} // namespace
