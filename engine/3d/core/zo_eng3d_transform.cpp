// Point-array transforms: the batch jobs that carry an object's points and normals to
// camera space and the screen each frame, described by one job record so that a
// platform can take them over at the driver boundary.
#include "engine/3d/core/zo_eng3d.h"

namespace
{

// One loop for every form. The near depth is 1.0 and the projection factor comes
// from the engine state, not from the job. Each point is read whole before its
// results are written, so the arrays may overlap point for point.
template <bool Rotate, bool Translate, bool Blend, bool Project>
void transform(const zo_tdrivertransform *job)
{
    const int32_t count = job->count;
    if (count <= 0)
        return;
    const float *src = job->array1;
    float *cam = job->array2;
    float *proj = job->array3;
    float c0 = 1.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f, c4 = 1.0f, c5 = 0.0f, c6 = 0.0f, c7 = 0.0f,
          c8 = 1.0f;
    if (Rotate) {
        const float *m = job->matrix->cell;
        c0 = m[0], c1 = m[1], c2 = m[2], c3 = m[3], c4 = m[4], c5 = m[5], c6 = m[6], c7 = m[7];
        c8 = m[8];
    }
    const float tx = job->translationx, ty = job->translationy, tz = job->translationz;
    const float f = job->blend;
    const float cx = job->centrex, cy = job->centrey;
    const float k = ptr_teng3d->projection;
    for (int32_t i = 0; i < count; i++) {
        const float *p = src + 3 * i;
        float *q = cam + 3 * i;
        const float x = p[0], y = p[1], z = p[2];
        float nx, ny, nz;
        if (Rotate) {
            nx = c2 * z + (c0 * x + c1 * y);
            ny = c5 * z + (c3 * x + c4 * y);
            nz = c8 * z + (c6 * x + c7 * y);
        } else {
            nx = x, ny = y, nz = z;
        }
        if (Translate) {
            nx = nx + tx;
            ny = ny + ty;
            nz = nz + tz;
        }
        if (Blend) {
            const float qx = q[0], qy = q[1], qz = q[2];
            nx = qx + f * (nx - qx);
            ny = qy + f * (ny - qy);
            nz = qz + f * (nz - qz);
        }
        q[0] = nx, q[1] = ny, q[2] = nz;
        if (Project) {
            const float s = 1.0f / ((nz >= 1.0f ? nz : 1.0f) * k);
            float *r = proj + 3 * i;
            r[0] = nx * s + cx;
            r[1] = ny * s + cy;
            r[2] = nz;
        }
    }
}

// Translation only, eight points a step and then the rest.
void translate(const zo_tdrivertransform *job)
{
    const int32_t count = job->count;
    if (count <= 0)
        return;
    const float *src = job->array1;
    float *cam = job->array2;
    const float tx = job->translationx, ty = job->translationy, tz = job->translationz;
    int32_t i = 0;
    auto one = [&](int32_t n) {
        const float x = src[3 * n], y = src[3 * n + 1], z = src[3 * n + 2];
        cam[3 * n] = x + tx;
        cam[3 * n + 1] = y + ty;
        cam[3 * n + 2] = z + tz;
    };
    for (; i + 8 <= count; i += 8)
        for (int32_t j = 0; j < 8; j++)
            one(i + j);
    for (; i < count; i++)
        one(i);
}

} // namespace

void zo_eng3d_rotatepts2d(zo_tdrivertransform *job)
{
    transform<true, true, false, true>(job);
}

void zo_eng3d_rotateblendpts2d(zo_tdrivertransform *job)
{
    transform<true, true, true, true>(job);
}

void zo_eng3d_rotatepts2dfix(zo_tdrivertransform *job)
{
    transform<false, true, false, true>(job);
}

void zo_eng3d_rotateblendpts2dfix(zo_tdrivertransform *job)
{
    transform<false, true, true, true>(job);
}

void zo_eng3d_rotatepts3d(zo_tdrivertransform *job)
{
    transform<true, true, false, false>(job);
}

void zo_eng3d_rotatepts3dfix(zo_tdrivertransform *job)
{
    translate(job);
}

void zo_eng3d_rotateblendpts3d(zo_tdrivertransform *job)
{
    transform<true, true, true, false>(job);
}

void zo_eng3d_rotateblendpts3dfix(zo_tdrivertransform *job)
{
    transform<false, true, true, false>(job);
}

void zo_eng3d_rotatenorm3d(zo_tdrivertransform *job)
{
    transform<true, false, false, false>(job);
}

void zo_eng3d_rotateblendnorm3d(zo_tdrivertransform *job)
{
    transform<true, false, true, false>(job);
}

// array1 = key 1 + m x (key 2 - key 1), m being the job's projection field.
void zo_eng3d_morph3d(zo_tdrivertransform *job)
{
    const int32_t count = job->count;
    if (count <= 0)
        return;
    float *out = job->array1;
    const float *a = job->array2, *b = job->array3;
    const float m = job->projection;
    const int32_t n = 3 * count;
    int32_t i = 0;
    auto one = [&](int32_t c) {
        const float x = a[c], y = b[c];
        out[c] = x + m * (y - x);
    };
    for (; i + 24 <= n; i += 24)
        for (int32_t j = 0; j < 24; j++)
            one(i + j);
    for (; i < n; i++)
        one(i);
}
