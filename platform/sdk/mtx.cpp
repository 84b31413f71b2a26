// Matrix builders of the stand-in; the projections' depth convention is the one the
// rasteriser clips against (near -> z = -w, far -> z = 0).
#include "platform/sdk/mtx.h"

#include <cmath>
#include <cstring>

void PSMTXIdentity(Mtx m)
{
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

void PSMTXCopy(const Mtx from, Mtx to)
{
    // memcpy may not be given overlapping ranges, so copying a matrix onto itself is skipped.
    if (from != to)
        memcpy(to, from, sizeof(Mtx));
}

void C_MTXPerspective(Mtx44 m, float fovy, float aspect, float nearz, float farz)
{
    memset(m, 0, sizeof(Mtx44));
    float cot = 1.0f / std::tan(fovy * 0.5f * 3.14159265358979323846f / 180.0f);
    float range = farz - nearz;
    m[0][0] = aspect != 0.0f ? cot / aspect : cot;
    m[1][1] = cot;
    // With near 1 and far 101 the row holds -0.01 and -1.01: z = -1 gives -1 with w = 1, and z =
    // -101 gives 0. Equal distances leave the row zero instead of dividing by zero.
    if (range != 0.0f) {
        m[2][2] = -nearz / range;
        m[2][3] = -(farz * nearz) / range;
    }
    m[3][2] = -1.0f;
}

void C_MTXOrtho(Mtx44 m, float top, float bottom, float left, float right, float nearz, float farz)
{
    memset(m, 0, sizeof(Mtx44));
    if (right != left) {
        m[0][0] = 2.0f / (right - left);
        m[0][3] = -(right + left) / (right - left);
    }
    if (top != bottom) {
        m[1][1] = 2.0f / (top - bottom);
        m[1][3] = -(top + bottom) / (top - bottom);
    }
    // Here w stays 1, so z = -nearz gives -1 and z = -farz gives 0.
    if (farz != nearz) {
        m[2][2] = -1.0f / (farz - nearz);
        m[2][3] = -farz / (farz - nearz);
    }
    m[3][3] = 1.0f;
}
