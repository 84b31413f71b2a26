// The triangle scene the graphics stand-in and Mesa's off-screen renderer both draw:
// a stream of textured, colour-modulated triangles of 8 to 40 pixels a side scattered
// over the frame at random depths, a 64 x 64 texture repeating up to four times, and
// the same scene's display list and off-screen context. Translucent scenes blend by
// source alpha and leave the depth buffer unwritten; opaque ones write it.
#pragma once

#include "platform/sdk/gx.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#if ZO_BENCH_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#endif

namespace gxscene
{

constexpr int kTexture = 64;

struct Vertex {
    float x, y, z;
    uint8_t r, g, b, a;
    float s, t;
};

inline uint32_t nextRandom(uint32_t &s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// count triangles over a w x h frame, depths from 0 (near) to -1 (far); a translucent
// scene gives each triangle an alpha from 64 to 255.
inline std::vector<Vertex> triangles(int count, int w, int h, uint32_t seed, bool opaque)
{
    std::vector<Vertex> v;
    uint32_t s = seed;
    for (int i = 0; i < count; i++) {
        const float cx = float(nextRandom(s) % uint32_t(w)),
                    cy = float(nextRandom(s) % uint32_t(h));
        const float z = -float(nextRandom(s) % 1000) / 1000.0f;
        const uint8_t a = opaque ? 255 : uint8_t(64 + nextRandom(s) % 192);
        for (int k = 0; k < 3; k++) {
            Vertex p;
            p.x = cx + float(int(nextRandom(s) % 33) - 16);
            p.y = cy + float(int(nextRandom(s) % 33) - 16);
            p.z = z;
            p.r = uint8_t(nextRandom(s));
            p.g = uint8_t(nextRandom(s));
            p.b = uint8_t(nextRandom(s));
            p.a = a;
            p.s = float(nextRandom(s) % 256) / 64.0f;
            p.t = float(nextRandom(s) % 256) / 64.0f;
            v.push_back(p);
        }
    }
    return v;
}

// The texture as RGBA bytes; a translucent one has alphas from 128 to 255.
inline std::vector<uint8_t> textureRgba(bool opaque)
{
    std::vector<uint8_t> t(size_t(kTexture) * kTexture * 4);
    for (int y = 0; y < kTexture; y++)
        for (int x = 0; x < kTexture; x++) {
            uint8_t *p = &t[size_t(y * kTexture + x) * 4];
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 4);
            p[2] = uint8_t((x ^ y) * 4);
            p[3] = opaque ? 255 : uint8_t(128 + (x + y) % 128);
        }
    return t;
}

// RGBA bytes in the RGBA8 tile layout: 4 x 4 tiles of A, R pairs then G, B pairs.
inline std::vector<uint8_t> tiledRgba8(const std::vector<uint8_t> &rgba, int size)
{
    std::vector<uint8_t> out;
    for (int ty = 0; ty < size; ty += 4)
        for (int tx = 0; tx < size; tx += 4) {
            uint8_t ar[32], gb[32];
            for (int i = 0; i < 16; i++) {
                const uint8_t *p = &rgba[size_t((ty + i / 4) * size + tx + i % 4) * 4];
                ar[2 * i] = p[3];
                ar[2 * i + 1] = p[0];
                gb[2 * i] = p[1];
                gb[2 * i + 1] = p[2];
            }
            out.insert(out.end(), ar, ar + 32);
            out.insert(out.end(), gb, gb + 32);
        }
    return out;
}

// The stand-in's state for the scene (the texture object must outlive the drawing) and
// the stream recorded as a display list: a 3-byte command and three 24-byte vertices a
// triangle. Answers the list's size, 0 when it did not fit.
inline uint32_t recordStandIn(const std::vector<Vertex> &v, const std::vector<uint8_t> &texels,
                              bool opaque, GXTexObj *object, std::vector<uint8_t> *list)
{
    GXInitTexObj(object, const_cast<uint8_t *>(texels.data()), kTexture, kTexture, GX_TF_RGBA8,
                 GX_REPEAT, GX_REPEAT, 0);
    GXLoadTexObj(object, GX_TEXMAP0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    if (opaque)
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_SET);
    else
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_SET);
    GXSetZMode(GX_TRUE, GX_LEQUAL, opaque ? GX_TRUE : GX_FALSE);
    list->assign(v.size() / 3 * 75 + 64, 0);
    GXBeginDisplayList(list->data(), uint32_t(list->size()));
    for (size_t i = 0; i < v.size(); i += 3) {
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
        for (size_t k = i; k < i + 3; k++) {
            GXPosition3f32(v[k].x, v[k].y, v[k].z);
            GXColor4u8(v[k].r, v[k].g, v[k].b, v[k].a);
            GXTexCoord2f32(v[k].s, v[k].t);
        }
        GXEnd();
    }
    return GXEndDisplayList();
}

#if ZO_BENCH_OSMESA
// Mesa's off-screen renderer in the calling thread over frame (w x h RGBA), with the
// scene's states: RGBA8 texture, nearest sampling, modulate, depth less-or-equal.
class MesaScene
{
public:
    MesaScene(const std::vector<Vertex> &v, bool opaque, int w, int h)
        : mFrame(size_t(w) * h * 4), mCount(GLsizei(v.size()))
    {
        setenv("LP_NUM_THREADS", "0", 1);
        mContext = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        if (!mContext || !OSMesaMakeCurrent(mContext, mFrame.data(), GL_UNSIGNED_BYTE, w, h))
            return;
        mReady = true;
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, w, h, 0, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const std::vector<uint8_t> rgba = textureRgba(opaque);
        glGenTextures(1, &mTexture);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexture, kTexture, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        if (opaque)
            glDisable(GL_BLEND);
        else {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(opaque ? GL_TRUE : GL_FALSE);
        glShadeModel(GL_SMOOTH);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &v[0].x);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &v[0].r);
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &v[0].s);
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
    }
    ~MesaScene()
    {
        if (mReady)
            glDeleteTextures(1, &mTexture);
        if (mContext)
            OSMesaDestroyContext(mContext);
    }
    MesaScene(const MesaScene &) = delete;
    MesaScene &operator=(const MesaScene &) = delete;

    bool ready() const { return mReady; }
    // one frame: cleared, drawn, finished
    void draw()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, mCount);
        glFinish();
    }
    const uint8_t *frame() const { return mFrame.data(); }

private:
    std::vector<uint8_t> mFrame;
    GLsizei mCount;
    OSMesaContext mContext = nullptr;
    GLuint mTexture = 0;
    bool mReady = false;
};
#endif

} // namespace gxscene
