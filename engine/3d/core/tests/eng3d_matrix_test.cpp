// 3x3 matrices and screen projection: the angle orders against products of the
// elementary rotations and back, cell access, products that write over an input,
// inversion, the projections and the camera inverse.
#include <cmath>
#include <random>

#include "engine/3d/core/tests/eng3d_fixture.h"

namespace
{

zo_teng3dmatrix identity()
{
    zo_teng3dmatrix m;
    zo_eng3d_matrixsetidentity(&m);
    return m;
}

// Applies one rotation to the identity, which leaves the elementary matrix itself. Any axis other
// than x or y is taken as z.
zo_teng3dmatrix rot(char axis, int32_t a)
{
    const zo_teng3dmatrix i = identity();
    zo_teng3dmatrix r;
    if (axis == 'x')
        zo_eng3d_rotatexmatrix(&i, &r, a);
    else if (axis == 'y')
        zo_eng3d_rotateymatrix(&i, &r, a);
    else
        zo_eng3d_rotatezmatrix(&i, &r, a);
    return r;
}

// left x middle x right, as the formulas read
zo_teng3dmatrix product(const zo_teng3dmatrix &l, const zo_teng3dmatrix &m,
                        const zo_teng3dmatrix &r)
{
    // zo_eng3d_mulmatrix(a, b, out) computes b x a, so the operands go in from the right: t is m x
    // r, and out is then l x t.
    zo_teng3dmatrix t, out;
    zo_eng3d_mulmatrix(&r, &m, &t);
    zo_eng3d_mulmatrix(&t, &l, &out);
    return out;
}

// A tolerance of 0 demands equal values. The text names the case, since the helper is called from
// many loops.
void expectnear(const zo_teng3dmatrix &a, const zo_teng3dmatrix &b, float tolerance,
                const std::string &what)
{
    for (int32_t i = 0; i < 9; i++)
        EXPECT_NEAR(a.cell[i], b.cell[i], tolerance) << what << " cell " << i;
}

// The three builders share one signature, as do the three readers, so a table can run one check
// over all the orders.
typedef zo_teng3dmatrix *(*toMatrix)(zo_teng3dmatrix *, int32_t, int32_t, int32_t);
typedef void (*toAngles)(const zo_teng3dmatrix *, int32_t *, int32_t *, int32_t *);

TEST(Eng3dMatrix, AngleOrdersAreProductsOfElementaryRotations)
{
    // The grid mixes negative angles, zero, an exact quarter turn (2048) and angles beyond a half
    // turn (4096), so each quadrant and the wrapping of the lookups are covered.
    const int32_t grid[] = {-3000, -1500, 0, 700, 2048, 4100, 7000};
    for (int32_t x : grid)
        for (int32_t y : grid)
            for (int32_t z : grid) {
                const std::string at =
                    std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
                zo_teng3dmatrix m;
                zo_eng3d_angletomatrixxzy(&m, x, y, z);
                // This order turns by 4096 - y, a half turn minus y, and not by y. That is why
                // zero angles give the -1, 1, -1 diagonal checked after the loop.
                expectnear(m, product(rot('x', x), rot('z', z), rot('y', 4096 - y)), 2e-6f,
                           "xzy " + at);
                zo_eng3d_angletomatrixyzx(&m, x, y, z);
                expectnear(m, product(rot('y', y), rot('z', z), rot('x', x)), 2e-6f, "yzx " + at);
                zo_eng3d_angletomatrixzxy(&m, x, y, z);
                // Unlike the other two, this name does not list the factors from left to right:
                // the product is y, x, z, so a point is turned about z first.
                expectnear(m, product(rot('y', y), rot('x', x), rot('z', z)), 2e-6f, "zxy " + at);
            }
    zo_teng3dmatrix m;
    zo_eng3d_angletomatrixxzy(&m, 0, 0, 0);
    const float camera[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(m.cell[i], camera[i]) << i;
    EXPECT_EQ(zo_eng3d_angletomatrixyzx(nullptr, 1, 2, 3), nullptr);
}

// Angles go to a matrix, back to angles and to a matrix again, and the two matrices are compared.
// The angles themselves cannot be compared in general, because different triples can describe the
// same rotation.
TEST(Eng3dMatrix, MatrixToAnglesRebuildsTheMatrix)
{
    const struct {
        const char *name;
        toMatrix build;
        toAngles read;
        int first; // 0 x, 2 z: the angle that decides the gimbal case
    } orders[] = {
        {"xzy", zo_eng3d_angletomatrixxzy, zo_eng3d_matrixtoanglexzy, 2},
        {"yzx", zo_eng3d_angletomatrixyzx, zo_eng3d_matrixtoangleyzx, 2},
        {"zxy", zo_eng3d_angletomatrixzxy, zo_eng3d_matrixtoanglezxy, 0},
    };
    // within the arc tangent's finer tables (|tan| <= 16), whose steps of 1/64 in the
    // tangent still move an angle by up to 9 units: the rebuild holds to 8e-3
    const int32_t others[] = {-1500, -800, 0, 300, 1500, 1900};
    // The last two are the quarter turns that put each order into its gimbal case.
    const int32_t firsts[] = {-1800, -600, 0, 900, 1700, 2048, -2048};
    for (const auto &o : orders)
        for (int32_t f : firsts)
            for (int32_t a : others)
                for (int32_t b : others) {
                    // in the gimbal case only the sum or difference of the two others
                    // shows, read back by the arc tangent within a quarter turn
                    const bool gimbal = f == 2048 || f == -2048;
                    // For example, -1500 with -800 adds up to 2300 and is skipped, while 300 with
                    // 1500 gives 1800 and is kept.
                    if (gimbal && std::abs(a) + std::abs(b) >= 2000)
                        continue;
                    // Puts f at the deciding index and the other two in the remaining places: {a,
                    // b, f} when z decides, {f, a, b} when x does.
                    int32_t in[3] = {a, b, 0};
                    in[o.first] = f;
                    if (o.first == 0)
                        in[2] = b, in[1] = a;
                    zo_teng3dmatrix m, back;
                    o.build(&m, in[0], in[1], in[2]);
                    int32_t out[3];
                    o.read(&m, &out[0], &out[1], &out[2]);
                    o.build(&back, out[0], out[1], out[2]);
                    expectnear(back, m, 8e-3f,
                               std::string(o.name) + " " + std::to_string(in[0]) + "," +
                                   std::to_string(in[1]) + "," + std::to_string(in[2]));
                    // In the gimbal case the deciding angle must come back exactly, sign included,
                    // even though the other two may be shared out differently.
                    if (gimbal) {
                        EXPECT_EQ(out[o.first], f) << o.name;
                    }
                }
    // the Part's yzx quarter turn about z
    zo_teng3dmatrix m;
    zo_eng3d_angletomatrixyzx(&m, 0, 0, 2048);
    EXPECT_EQ(m.cell[1], 1.0f);
    EXPECT_EQ(m.cell[3], -1.0f);
    EXPECT_EQ(m.cell[8], 1.0f);
    // Started at 9 so that a zero in the result was really written by the reader.
    int32_t x = 9, y = 9, z = 9;
    zo_eng3d_matrixtoangleyzx(&m, &x, &y, &z);
    EXPECT_EQ(z, 2048);
    EXPECT_EQ(y, 0);
    // A null matrix still writes all three outputs, as zeroes; z held 2048 until now.
    zo_eng3d_matrixtoanglexzy(nullptr, &x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
}

TEST_F(Eng3dTest, NewMatrixCellsAndScale)
{
    zo_teng3dmatrix *m = zo_eng3d_newmatrix();
    ASSERT_NE(m, nullptr);
    // A new matrix starts with every cell at zero, so it is not usable as a rotation until it is
    // filled.
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(zo_eng3d_matrixgetcell(m, i), 0.0f);
    EXPECT_EQ(zo_eng3d_matrixsetidentity(m), m);
    EXPECT_EQ(zo_eng3d_matrixgetcell(m, 4), 1.0f);
    EXPECT_EQ(zo_eng3d_matrixgetcell(m, 1), 0.0f);
    // indexes tested as unsigned: -1 is far out of range, not cell 8 minus something
    for (int32_t bad : {9, -1, INT32_MIN}) {
        // The setter returns the matrix even when it ignores the index, so chained calls keep
        // working.
        EXPECT_EQ(zo_eng3d_matrixsetcell(m, bad, 5.0f), m);
        EXPECT_EQ(zo_eng3d_matrixgetcell(m, bad), 0.0f) << bad;
    }
    // Indexes 0, 4 and 8 are the diagonal, so this checks that the identity is intact after the
    // bad writes.
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(m->cell[i], i % 4 == 0 ? 1.0f : 0.0f) << "nothing written out of range";
    zo_eng3d_matrixsetcell(m, 8, 2.5f);
    EXPECT_EQ(zo_eng3d_matrixgetcell(m, 8), 2.5f);
    EXPECT_EQ(zo_eng3d_matrixgetcell(nullptr, 0), 0.0f);
    // Scaling replaces the whole matrix instead of multiplying it: the 2.5 just stored in cell 8
    // becomes 4, not 10.
    EXPECT_EQ(zo_eng3d_setmatrixscale(m, 2.0f, 3.0f, 4.0f), m);
    const float scale[9] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(m->cell[i], scale[i]);
    EXPECT_EQ(zo_eng3d_setmatrixscale(nullptr, 1, 1, 1), nullptr);
    // The caller owns what zo_eng3d_newmatrix() returns and has to free it.
    zo_eng3d_freematrix(m);
}

TEST(Eng3dMatrix, ProductsAndRotationsMayWriteOverTheirInputs)
{
    const zo_teng3dmatrix i = identity();
    zo_teng3dmatrix out;
    zo_eng3d_rotatexmatrix(&i, &out, 2048);
    const float quarter[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    for (int32_t k = 0; k < 9; k++)
        EXPECT_EQ(out.cell[k], quarter[k]) << k;

    const zo_teng3dmatrix a = rot('x', 1000), b = rot('y', 500);
    // Multiplying by the identity on either side must return the same floats, hence the zero
    // tolerance.
    zo_eng3d_mulmatrix(&a, &i, &out);
    expectnear(out, a, 0.0f, "a x identity");
    zo_eng3d_mulmatrix(&i, &a, &out);
    expectnear(out, a, 0.0f, "identity x a");
    zo_teng3dmatrix ba;
    zo_eng3d_mulmatrix(&a, &b, &ba);
    // out = b x a: a point goes through a first
    float px, py, pz, qx, qy, qz, rx, ry, rz;
    // The outputs come before the point in the argument list. Two separate transforms are compared
    // with one by the product, with a small tolerance because the roundings fall in different
    // places.
    zo_eng3d_transform3d(&a, &px, &py, &pz, 1.0f, 2.0f, 3.0f);
    zo_eng3d_transform3d(&b, &qx, &qy, &qz, px, py, pz);
    zo_eng3d_transform3d(&ba, &rx, &ry, &rz, 1.0f, 2.0f, 3.0f);
    EXPECT_NEAR(rx, qx, 1e-5f);
    EXPECT_NEAR(ry, qy, 1e-5f);
    EXPECT_NEAR(rz, qz, 1e-5f);

    // the output is either input
    zo_teng3dmatrix alias = a;
    // Either input may also be the output, so the product has to finish reading both before it
    // stores a result. The two aliases are tried separately because each would break on a
    // different early write.
    zo_eng3d_mulmatrix(&alias, &b, &alias);
    expectnear(alias, ba, 0.0f, "out = a");
    alias = b;
    zo_eng3d_mulmatrix(&a, &alias, &alias);
    expectnear(alias, ba, 0.0f, "out = b");
    zo_teng3dmatrix r = b, rr;
    zo_eng3d_rotatezmatrix(&r, &rr, 700);
    zo_eng3d_rotatezmatrix(&r, &r, 700);
    expectnear(r, rr, 0.0f, "rotate in place");

    // null operands do nothing
    zo_teng3dmatrix keep = a;
    zo_eng3d_mulmatrix(nullptr, &b, &keep);
    zo_eng3d_mulmatrix(&a, nullptr, &keep);
    zo_eng3d_rotatexmatrix(nullptr, &keep, 100);
    expectnear(keep, a, 0.0f, "untouched");
    // There is nothing to compare with a null output; the calls pass by returning.
    zo_eng3d_mulmatrix(&a, &b, nullptr);
    zo_eng3d_rotatexmatrix(&a, nullptr, 100);
}

TEST(Eng3dMatrix, InverseSplitsTheDeterminantBySign)
{
    zo_teng3dmatrix m = {{2, 0, 0, 0, 4, 0, 0, 0, 8}};
    zo_eng3d_invertmatrix(&m);
    const float inv[9] = {0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f};
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(m.cell[i], inv[i]) << i;

    // The second matrix is singular because its second row is twice its first.
    const zo_teng3dmatrix singular[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{1, 2, 3, 2, 4, 6, 1, 0, 1}},
        {{0, 1, 0, 0, 0, 1, 0, 0, 1}}, // two equal rows
    };
    const zo_teng3dmatrix i = identity();
    for (const auto &s : singular) {
        zo_teng3dmatrix x = s;
        // A matrix without an inverse is replaced by the identity, so callers get usable cells and
        // no division by zero, but also no sign that the inversion failed.
        zo_eng3d_invertmatrix(&x);
        expectnear(x, i, 0.0f, "singular");
    }

    // A fixed seed repeats the same matrices on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> angle(0, 8191);
    for (int32_t n = 0; n < 50; n++) {
        zo_teng3dmatrix a;
        zo_eng3d_angletomatrixzxy(&a, angle(rng), angle(rng), angle(rng));
        // Changing two cells unevenly means the matrix is no longer a pure rotation. The inverse
        // of a rotation is its transpose, so without this a mere transpose would pass.
        a.cell[0] *= 3.0f;
        a.cell[4] *= 0.5f;
        zo_teng3dmatrix inverse = a, p;
        zo_eng3d_invertmatrix(&inverse);
        zo_eng3d_mulmatrix(&a, &inverse, &p);
        expectnear(p, i, 2e-5f, "inverse x a");
    }
    zo_eng3d_invertmatrix(nullptr);
}

// Both angles are first brought into 0 to 8191; if they are then more than 4096 apart, the smaller
// gains a full turn of 8192. From 8000 to 100 becomes 8000 to 8292, a step of 292 instead of
// -7900. Exactly 4096 apart is left alone, and -100 with 100 becomes 8092 with 8292.
TEST(Eng3dMatrix, PrepInterpolAngTakesTheShorterArc)
{
    const struct {
        int32_t a, b, ea, eb;
    } cases[] = {
        {8000, 100, 8000, 8292}, {100, 8000, 8292, 8000}, {4096, 0, 4096, 0},
        {0, 4096, 0, 4096},      {-100, 100, 8092, 8292}, {16384 + 5, 7, 5, 7},
    };
    for (const auto &c : cases) {
        int32_t a = c.a, b = c.b;
        zo_eng3d_prepinterpolang(&a, &b);
        EXPECT_EQ(a, c.ea) << c.a << "," << c.b;
        EXPECT_EQ(b, c.eb) << c.a << "," << c.b;
    }
}

// Sets the clip window and the field of view directly, without an install, since these are what
// the projection tests depend on.
class Eng3dProjectionTest : public Eng3dTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first, so that it cannot undo the view chosen here.
        Eng3dTest::SetUp();
        zo_eng3d_setclipping(0, 639, 0, 479, 20000);
        zo_eng3d_setfov(1200);
    }
};

TEST_F(Eng3dProjectionTest, TransformAndScreenProjection)
{
    const float k = ptr_teng3d->projection;
    const zo_teng3dmatrix i = identity();
    float sx = 0, sy = 0, depth = 0, w = 0;
    // The true depth of 0.5 is reported, while the divisor uses at least 1. Points close to or
    // behind the eye therefore never divide by zero or by a negative depth.
    zo_eng3d_transform2d(&i, &sx, &sy, &depth, &w, 10.0f, 20.0f, 0.5f);
    EXPECT_EQ(depth, 0.5f);
    EXPECT_EQ(w, k) << "a depth below 1 divides by 1 x k";
    EXPECT_EQ(sx, 10.0f / k);
    EXPECT_EQ(sy, 20.0f / k);
    // From depth 1 on, the depth itself counts: w is 2k, and x = 4 lands at 4 / 2k.
    zo_eng3d_transform2d(&i, &sx, &sy, &depth, &w, 4.0f, 6.0f, 2.0f);
    EXPECT_EQ(w, 2.0f * k);
    EXPECT_EQ(sx, 4.0f / (2.0f * k));

    float x = 0.0f, y = 0.0f, z = 10.0f;
    // The point is passed in and returned through the same three variables. One lying on the view
    // axis projects to 0, so the result is the offset alone: 639 / 2 = 319.5 and 479 / 2 = 239.5.
    zo_eng3d_convert3dtoscreen2d(&i, &x, &y, &z, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(x, 319.5f) << "half the clip size";
    EXPECT_EQ(y, 239.5f);
    EXPECT_EQ(z, 10.0f);
    x = 0.0f, y = 0.0f, z = 0.5f;
    zo_eng3d_convert3dtoscreen2d(&i, &x, &y, &z, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(x, 0.0f) << "no offset before the near plane";
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.5f);
    // Values other than zero, so that an untouched point can be told from a cleared one.
    x = 1.0f, y = 2.0f, z = 3.0f;
    zo_eng3d_convert3dtoscreen2d(nullptr, &x, &y, &z, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(x, 1.0f) << "a null matrix leaves the point";
    EXPECT_EQ(z, 3.0f);
}

TEST_F(Eng3dProjectionTest, InvertCameraUndoesTheScreenProjection)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const int32_t anglepairs[][2] = {{0, 0}, {300, 1000}, {-700, 5000}, {1500, -2500}};
    for (const auto &ap : anglepairs) {
        zo_teng3dmatrix cam;
        // The inverse below takes the angles and not this matrix, so both must use the same xzy
        // order and the same three angles.
        zo_eng3d_angletomatrixxzy(&cam, ap[0], ap[1], 0);
        const float cx = 10.0f, cy = 5.0f, cz = -3.0f;
        for (int32_t n = 0; n < 50; n++) {
            // a point in front: along the view direction, moved sideways
            const float d = 5.0f + 50.0f * (u(rng) + 1.0f);
            // Cells 6 to 8 are the view direction in world space. The distance d runs from 5 to
            // 105, and the sideways shift is at most 0.3d on each axis, which can cost about 0.52d
            // of depth; at d = 5 that still leaves roughly 2.4.
            const float wx = cx + d * cam.cell[6] + d * 0.3f * u(rng);
            const float wy = cy + d * cam.cell[7] + d * 0.3f * u(rng);
            const float wz = cz + d * cam.cell[8] + d * 0.3f * u(rng);
            float x = wx, y = wy, z = wz;
            zo_eng3d_convert3dtoscreen2d(&cam, &x, &y, &z, cx, cy, cz);
            // Closer than 1, the projection adds no screen offset and the inverse could not be
            // expected to match, so the point has to be in front before going on.
            ASSERT_GE(z, 1.0f);
            zo_eng3d_invertcamera2d(ap[0], ap[1], 0, &x, &y, &z, cx, cy, cz);
            // The allowed error grows with distance, because an error on the screen is multiplied
            // by the depth on the way back: 0.0015 at d = 5 and 0.0115 at d = 105.
            EXPECT_NEAR(x, wx, 1e-3f * (1.0f + d / 10.0f)) << ap[0] << "," << ap[1];
            EXPECT_NEAR(y, wy, 1e-3f * (1.0f + d / 10.0f));
            EXPECT_NEAR(z, wz, 1e-3f * (1.0f + d / 10.0f));
        }
    }
}

} // namespace
