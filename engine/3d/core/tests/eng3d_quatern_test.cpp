// Quaternions and keys: angles to quaternion and its matrix, products, the plain
// interpolations, and the matrix round trip giving the conjugate.
#include <cmath>
#include <random>

#include "engine/3d/core/tests/eng3d_fixture.h"

namespace
{

// Checks the engine's rotation arithmetic by comparing whole key records: a position in the first
// three floats, a quaternion or three angles in the last four. Angles count 8192 units to a full
// turn. Most tests build keys by hand, run an engine call and compare all seven floats, so a
// position that must be left alone is checked together with the result. Matrices built one axis at
// a time serve as the reference for a quaternion's own matrix.
zo_teng3dquatern key(float x, float y, float z, float qx, float qy, float qz, float qw)
{
    return {x, y, z, qx, qy, qz, qw};
}

// Walks both records as float arrays starting at x, so it depends on the seven fields being
// consecutive floats in the order key() fills them. A tolerance of 0 demands equal values.
void expectkey(const zo_teng3dquatern &q, const zo_teng3dquatern &want, float tolerance,
               const char *what)
{
    const float *a = &q.x, *b = &want.x;
    for (int32_t i = 0; i < 7; i++)
        EXPECT_NEAR(a[i], b[i], tolerance) << what << " float " << i;
}

zo_teng3dmatrix rot(char axis, int32_t a)
{
    zo_teng3dmatrix i, r;
    zo_eng3d_matrixsetidentity(&i);
    if (axis == 'x')
        zo_eng3d_rotatexmatrix(&i, &r, a);
    else if (axis == 'y')
        zo_eng3d_rotateymatrix(&i, &r, a);
    else
        zo_eng3d_rotatezmatrix(&i, &r, a);
    return r;
}

TEST(Eng3dQuatern, AnglesToQuaternionAndItsMatrix)
{
    zo_teng3dquatern q = key(7, 8, 9, 5, 5, 5, 5);
    zo_eng3d_angletoquatern(&q, 0, 0, 0);
    expectkey(q, key(7, 8, 9, 0, 0, 0, 1), 0.0f, "zero angles, position kept");
    zo_eng3d_angletoquatern(&q, 2048, 0, 0);
    expectkey(q, key(7, 8, 9, 0.707107f, 0, 0, 0.707107f), 0.0f, "quarter turn about x");
    zo_teng3dmatrix m;
    zo_eng3d_quaterntomatrix(&q, &m);
    const zo_teng3dmatrix rx = rot('x', 2048);
    for (int32_t i = 0; i < 9; i++)
        EXPECT_NEAR(m.cell[i], rx.cell[i], 1e-6f) << i;
    // the halving shifts the unsigned angle before masking: -2 halves to 8191
    zo_eng3d_angletoquatern(&q, -2, 0, 0);
    // As an unsigned 32-bit value -2 is 0xFFFFFFFE; shifted right once it is 0x7FFFFFFF, whose low
    // 13 bits are 8191. Masking first would give 8190 and then 4095, half a turn away.
    EXPECT_EQ(q.qx, zo_eng3d_fsin[8191]);
    EXPECT_EQ(q.qw, zo_eng3d_fcos[8191]);

    // its matrix is Rz(z) Ry(y) Rx(x)
    // even angles: an odd one loses its last unit in the halving
    const int32_t grid[] = {0, 600, 2048, 5000, 7776};
    for (int32_t x : grid)
        for (int32_t y : grid)
            for (int32_t z : grid) {
                zo_eng3d_angletoquatern(&q, x, y, z);
                zo_eng3d_quaterntomatrix(&q, &m);
                zo_teng3dmatrix t, want;
                const zo_teng3dmatrix a = rot('x', x), b = rot('y', y), c = rot('z', z);
                // x goes in first and z last, so in the notation above the first operand of
                // zo_eng3d_mulmatrix stands rightmost.
                zo_eng3d_mulmatrix(&a, &b, &t);
                zo_eng3d_mulmatrix(&t, &c, &want);
                for (int32_t i = 0; i < 9; i++)
                    EXPECT_NEAR(m.cell[i], want.cell[i], 1e-5f) << x << "," << y << "," << z;
            }
    zo_teng3dquatern zero = {};
    zo_eng3d_quaterntomatrix(&zero, &m);
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(m.cell[i], i % 4 == 0 ? 1.0f : 0.0f) << "zero quaternion: identity";
}

TEST(Eng3dQuatern, ProductKeepsThePositionAndMayWriteOverAnInput)
{
    const zo_teng3dquatern one = key(0, 0, 0, 0, 0, 0, 1);
    const zo_teng3dquatern b = key(1, 2, 3, 0.1f, 0.2f, 0.3f, 0.9f);
    zo_teng3dquatern out = key(4, 5, 6, 0, 0, 0, 0);
    zo_eng3d_mulquatern(&one, &b, &out);
    expectkey(out, key(4, 5, 6, 0.1f, 0.2f, 0.3f, 0.9f), 0.0f, "identity x b");

    // angletoquatern is qx (x) qy (x) qz: the product of two of them gives the pair
    zo_teng3dquatern qa = {}, qb = {}, qab = {};
    zo_eng3d_angletoquatern(&qa, 700, 0, 0);
    zo_eng3d_angletoquatern(&qb, 0, 1300, 0);
    zo_eng3d_mulquatern(&qa, &qb, &qab);
    zo_teng3dquatern both = {};
    zo_eng3d_angletoquatern(&both, 700, 1300, 0);
    expectkey(qab, both, 1e-6f, "qx (x) qy");

    // With out on top of an input, a product that stored qx before reading all its factors would
    // spoil the later components. Both placements must match the separate result exactly.
    zo_teng3dquatern alias = qa;
    zo_eng3d_mulquatern(&alias, &qb, &alias);
    expectkey(alias, qab, 0.0f, "out = a");
    alias = qb;
    zo_eng3d_mulquatern(&qa, &alias, &alias);
    expectkey(alias, qab, 0.0f, "out = b");
    zo_eng3d_mulquatern(nullptr, &qb, &alias);
    zo_eng3d_mulquatern(&qa, &qb, nullptr);
    expectkey(alias, qab, 0.0f, "null operands do nothing");
}

TEST(Eng3dQuatern, InterpolationsAreLinearAndNeverNormalised)
{
    const zo_teng3dquatern a = key(0, 0, 0, 0, 0, 0, 1), b = key(2, 4, 6, 1, 0, 0, 0);
    zo_teng3dquatern out = {};
    // The halfway quaternion has length 0.707; normalising it would turn each 0.5 into 0.707.
    zo_eng3d_interpolquatern(&a, &b, &out, 0.5f);
    expectkey(out, key(1, 2, 3, 0.5f, 0, 0, 0.5f), 0.0f, "halfway");
    zo_teng3dquatern self = a;
    zo_eng3d_interpolquatern(&self, &b, &self, 0.25f);
    expectkey(self, key(0.5f, 1, 1.5f, 0.25f, 0, 0, 0.75f), 0.0f, "out = a");

    // position and angles: the keys come back prepared for the shorter arc
    zo_teng3dquatern ka = key(0, 10, 0, 8000, 100, -100, 77);
    zo_teng3dquatern kb = key(10, 10, 4, 100, 8000, 100, 88);
    zo_teng3dquatern ko = key(0, 0, 0, 0, 0, 0, 99);
    // Angles are masked to 0..8191 and, where the two lie more than half a turn apart, the smaller
    // gains 8192. For qx, 8000 and 100 become 8000 and 8292, midpoint 8146. For qz, -100 becomes
    // 8092 and 100 becomes 8292; their midpoint 8192 is not wrapped back to 0.
    zo_eng3d_interpolquaternposang(&ka, &kb, &ko, 0.5f);
    expectkey(ko, key(5, 10, 2, 8146, 8146, 8192, 99), 0.0f, "out, w untouched");
    expectkey(ka, key(0, 10, 0, 8000, 8292, 8092, 77), 0.0f, "first key prepared");
    expectkey(kb, key(10, 10, 4, 8292, 8000, 8292, 88), 0.0f, "second key prepared");
    // fractional angles truncate toward zero before the mask
    zo_teng3dquatern fa = key(0, 0, 0, -0.9f, 10.7f, 0, 0), fb = key(0, 0, 0, 0, 10, 0, 0);
    // Rounding -0.9 down would give -1, masked to 8191, instead of 0. The first key is rewritten
    // even though a fraction of 1 takes the result wholly from the second.
    zo_eng3d_interpolquaternposang(&fa, &fb, &ko, 1.0f);
    EXPECT_EQ(fa.qx, 0.0f);
    EXPECT_EQ(fa.qy, 10.0f);
}

TEST_F(Eng3dTest, MatrixToQuaternionGivesTheConjugate)
{
    zo_teng3dquatern q = key(1, 2, 3, 9, 9, 9, 9);
    zo_teng3dmatrix m;
    zo_eng3d_matrixsetidentity(&m);
    zo_eng3d_matrixtoquatern(&m, &q);
    expectkey(q, key(1, 2, 3, 0, 0, 0, 1), 0.0f, "identity, position kept");
    const zo_teng3dmatrix halfz = {{-1, 0, 0, 0, -1, 0, 0, 0, 1}};
    // The diagonal sums to -1, which makes qw 0, so the extraction cannot divide by qw and has to
    // start from qz, the largest component.
    zo_eng3d_matrixtoquatern(&halfz, &q);
    expectkey(q, key(1, 2, 3, 0, 0, 1, 0), 0.0f, "half turn about z");

    // random unit quaternions reach all four cases of the extraction
    std::mt19937 rng(3);
    std::normal_distribution<float> g(0.0f, 1.0f);
    for (int32_t n = 0; n < 200; n++) {
        float v[4] = {g(rng), g(rng), g(rng), g(rng)};
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
        const zo_teng3dquatern in = key(0, 0, 0, v[0] / l, v[1] / l, v[2] / l, v[3] / l);
        zo_teng3dquatern back = {};
        zo_eng3d_quaterntomatrix(&in, &m);
        zo_eng3d_matrixtoquatern(&m, &back);
        // q and -q are the same rotation, so either may come back; the sign of the two qw values
        // brings the result to the side of the input before comparing.
        const float sign = back.qw * in.qw >= 0.0f ? 1.0f : -1.0f;
        // The vector part comes back negated and qw does not, so turning the result into a matrix
        // again gives the inverse rotation.
        EXPECT_NEAR(sign * back.qx, -in.qx, 1e-5f) << n;
        EXPECT_NEAR(sign * back.qy, -in.qy, 1e-5f) << n;
        EXPECT_NEAR(sign * back.qz, -in.qz, 1e-5f) << n;
        EXPECT_NEAR(sign * back.qw, in.qw, 1e-5f) << n;
    }
}

TEST_F(Eng3dTest, KeyRecordAccessors)
{
    zo_teng3dquatern *q = zo_eng3d_quaternnew();
    ASSERT_NE(q, nullptr);
    expectkey(*q, key(0, 0, 0, 0, 0, 0, 0), 0.0f, "new record");
    zo_eng3d_quaternsetpos(q, 1, 2, 3);
    zo_eng3d_quaternsetang(q, 4, 5, 6, 7);
    float x, y, z, w;
    zo_eng3d_quaterngetang(q, &x, &y, &z, &w);
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(w, 7.0f);
    zo_eng3d_quaterngetpos(q, &x, &y, &z);
    EXPECT_EQ(z, 3.0f);
    // A null record must be ignored; this call only has to return.
    zo_eng3d_quaternsetpos(nullptr, 1, 2, 3);
    zo_eng3d_quaternfree(q);
}

} // namespace
