// 4x4 matrices: the rotation block against the 3x3 operations, the translation in
// cells 12-14, products that write over an input, the inverse, the conversions and
// the script forms.
#include "engine/3d/core/tests/eng3d_fixture.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Compares only the nine rotation cells, matching row by row: row 1, column 2 is cell 6 in the 4x4
// matrix and cell 5 in the 3x3 one. Cells 3, 7, 11 and 12 to 15 are not looked at, so callers
// check those themselves.
void expectblock(const zo_teng3dmatrix4 &m4, const zo_teng3dmatrix &m, float tolerance)
{
    for (int32_t r = 0; r < 3; r++)
        for (int32_t c = 0; c < 3; c++)
            EXPECT_NEAR(m4.cell[4 * r + c], m.cell[3 * r + c], tolerance) << r << "," << c;
}

TEST(Eng3dMatrix4, AnglesRotationsAndTranslation)
{
    zo_teng3dmatrix4 m;
    // Filled with 7 so that a cell the builder fails to write shows up, zeroes included.
    for (float &v : m.cell)
        v = 7.0f;
    zo_eng3d_angletomatrix4xzy(&m, 0, 0, 0);
    // Zero angles do not give the identity in this order: x and z come out negated, a half turn
    // about y.
    const float camera[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    for (int32_t i = 0; i < 16; i++)
        EXPECT_EQ(m.cell[i], camera[i]) << i;

    zo_teng3dmatrix m3;
    zo_eng3d_angletomatrix4zxy(&m, 300, -900, 2500);
    zo_eng3d_angletomatrixzxy(&m3, 300, -900, 2500);
    // Zero tolerance: the 4x4 builder must give the very same floats as the 3x3 one, not just
    // close ones.
    expectblock(m, m3, 0.0f);
    int32_t x, y, z;
    zo_eng3d_matrix4toanglezxy(&m, &x, &y, &z);
    int32_t x3, y3, z3;
    zo_eng3d_matrixtoanglezxy(&m3, &x3, &y3, &z3);
    EXPECT_EQ(x, x3);
    EXPECT_EQ(y, y3);
    EXPECT_EQ(z, z3);

    // rotation then translation: out = matrix x R, matrix x T
    zo_teng3dmatrix4 id, r, t;
    zo_eng3d_matrix4setidentity(&id);
    zo_eng3d_rotatezmatrix4(&id, &r, 2048);
    zo_teng3dmatrix i3, r3;
    zo_eng3d_matrixsetidentity(&i3);
    zo_eng3d_rotatezmatrix(&i3, &r3, 2048);
    expectblock(r, r3, 0.0f);
    EXPECT_EQ(r.cell[15], 1.0f);
    zo_eng3d_translatematrix4(&r, &t, 1, 2, 3);
    float ox, oy, oz;
    // The quarter turn about z takes (1, 0, 0) to (0, -1, 0), and adding (1, 2, 3) gives (1, 1,
    // 3). The z value is compared exactly because the turn leaves it alone.
    zo_eng3d_matrix4transform3d(&t, 1, 0, 0, &ox, &oy, &oz);
    EXPECT_NEAR(ox, 1.0f, 1e-6f);
    EXPECT_NEAR(oy, 1.0f, 1e-6f) << "rotated (0, -1) plus translation 2";
    EXPECT_EQ(oz, 3.0f);

    // in place
    zo_teng3dmatrix4 alias = t;
    // The result written over the input must equal the one written elsewhere, cell for cell. An
    // operation that stored a cell before its last read of it would differ here.
    zo_eng3d_rotatexmatrix4(&alias, &alias, 700);
    zo_teng3dmatrix4 fresh;
    zo_eng3d_rotatexmatrix4(&t, &fresh, 700);
    for (int32_t i = 0; i < 16; i++)
        EXPECT_EQ(alias.cell[i], fresh.cell[i]) << i;
    alias = t;
    zo_eng3d_translatematrix4(&alias, &alias, 4, 5, 6);
    zo_eng3d_translatematrix4(&t, &fresh, 4, 5, 6);
    for (int32_t i = 0; i < 16; i++)
        EXPECT_EQ(alias.cell[i], fresh.cell[i]) << i;
    zo_teng3dmatrix4 ab;
    zo_eng3d_mulmatrix4(&r, &t, &ab);
    alias = r;
    // For the product, the output takes the place of the first operand.
    zo_eng3d_mulmatrix4(&alias, &t, &alias);
    for (int32_t i = 0; i < 16; i++)
        EXPECT_EQ(alias.cell[i], ab.cell[i]) << i;
}

TEST(Eng3dMatrix4, InverseTakesTheTranslationAsARowVector)
{
    zo_teng3dmatrix4 m;
    zo_eng3d_matrix4setidentity(&m);
    // With an identity block the inverse is just the negated translation.
    m.cell[12] = 1, m.cell[13] = 2, m.cell[14] = 3;
    zo_eng3d_invertmatrix4(&m);
    EXPECT_EQ(m.cell[12], -1.0f);
    EXPECT_EQ(m.cell[13], -2.0f);
    EXPECT_EQ(m.cell[14], -3.0f);
    EXPECT_EQ(m.cell[0], 1.0f);

    // a symmetric block: the inverse undoes the transform
    zo_teng3dmatrix4 s;
    // A diagonal block equals its transpose, so taking the translation as a row or as a column
    // gives the same result. The point (1, 2, 3) goes to (7, 2, 31), and the inverse, with
    // translation (-2.5, 1.5, -0.875), brings it back.
    zo_eng3d_setmatrix4scale(&s, 2, 4, 8);
    s.cell[12] = 5, s.cell[13] = -6, s.cell[14] = 7;
    zo_teng3dmatrix4 inv = s;
    zo_eng3d_invertmatrix4(&inv);
    float x, y, z, bx, by, bz;
    zo_eng3d_matrix4transform3d(&s, 1, 2, 3, &x, &y, &z);
    zo_eng3d_matrix4transform3d(&inv, x, y, z, &bx, &by, &bz);
    EXPECT_FLOAT_EQ(bx, 1.0f);
    EXPECT_FLOAT_EQ(by, 2.0f);
    EXPECT_FLOAT_EQ(bz, 3.0f);

    // singular block: identity block, translation kept
    zo_teng3dmatrix4 z0 = {};
    // Cell 3 is set so that its clearing can be seen. Of the values put in, only the translation
    // may survive.
    z0.cell[12] = 9, z0.cell[3] = 4;
    zo_eng3d_invertmatrix4(&z0);
    EXPECT_EQ(z0.cell[0], 1.0f);
    EXPECT_EQ(z0.cell[3], 0.0f);
    EXPECT_EQ(z0.cell[15], 1.0f);
    EXPECT_EQ(z0.cell[12], 9.0f);
}

TEST_F(Eng3dTest, Matrix4Conversions)
{
    zo_teng3dmatrix m3;
    zo_eng3d_angletomatrixyzx(&m3, 100, 200, 300);
    zo_teng3dmatrix4 m4;
    zo_eng3d_matrixtomatrix4(&m3, &m4, 1, 2, 3);
    zo_teng3dmatrix back;
    float tx, ty, tz;
    zo_eng3d_matrix4tomatrix(&m4, &tx, &ty, &tz, &back);
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(back.cell[i], m3.cell[i]);
    EXPECT_EQ(tx, 1.0f);
    EXPECT_EQ(tz, 3.0f);
    EXPECT_EQ(m4.cell[7], 0.0f);
    EXPECT_EQ(m4.cell[15], 1.0f);

    // The first three members are the position, which the conversion puts in cells 12 to 14; that
    // is where the 5 in cell 13 comes from.
    zo_teng3dquatern q = {4, 5, 6, 0, 0, 0, 0};
    zo_eng3d_angletoquatern(&q, 600, 1000, 0);
    // A marker in a cell the quaternion conversion does not write. It is used again further down
    // to follow the transpose.
    m4.cell[3] = 42.0f;
    zo_eng3d_quaterntomatrix4(&q, &m4);
    zo_eng3d_quaterntomatrix(&q, &m3);
    expectblock(m4, m3, 0.0f);
    EXPECT_EQ(m4.cell[3], 42.0f) << "cells 3, 7, 11 are left";
    EXPECT_EQ(m4.cell[13], 5.0f);
    zo_teng3dquatern k = {};
    // Fills both parts of the quaternion: the rotation exactly as the 3x3 route gives it, the
    // position from the translation cells.
    zo_eng3d_matrix4toquatern(&m4, &k);
    zo_teng3dquatern k3 = {};
    zo_eng3d_matrixtoquatern(&m3, &k3);
    EXPECT_EQ(k.qx, k3.qx);
    EXPECT_EQ(k.qw, k3.qw);
    EXPECT_EQ(k.x, 4.0f);
    EXPECT_EQ(k.z, 6.0f);

    // Cell 4r + c moves to 4c + r: the 42 goes from cell 3 to cell 12, and the 5 from cell 13 to
    // cell 7.
    zo_eng3d_transposmatrix4(&m4);
    EXPECT_EQ(m4.cell[12], 42.0f);
    EXPECT_EQ(m4.cell[7], 5.0f);
}

TEST_F(Eng3dTest, Matrix4ScriptForms)
{
    // The script functions are called by name below, so they have to be registered first.
    zo_vubtools_registerplugincallback();
    zo_eng3d_setclipping(0, 639, 0, 479, 1000);
    zo_eng3d_setfov(1200);
    const float k = ptr_teng3d->projection;
    auto *m = static_cast<zo_teng3dmatrix4 *>(zotest::callVoid("zo_eng3d_newmatrix4"));
    ASSERT_NE(m, nullptr);
    // A new matrix is all zeroes, not an identity, so scripts must initialise it before use.
    EXPECT_EQ(m->cell[15], 0.0f);
    zotest::callInt("zo_eng3d_matrix4setidentity", {m});
    EXPECT_EQ(zotest::callFloat("zo_eng3d_matrix4getcell", {m, 15}), 1.0f);
    // Reading outside 0 to 15 answers 0, and the write to cell 16 below is dropped.
    EXPECT_EQ(zotest::callFloat("zo_eng3d_matrix4getcell", {m, 16}), 0.0f);
    EXPECT_EQ(zotest::callFloat("zo_eng3d_matrix4getcell", {m, -1}), 0.0f);
    zotest::callInt("zo_eng3d_matrix4setcell", {m, 16, 5.0f});
    // The four trailing zeroes are output slots. Slots count from 0 with the matrix first, so the
    // results are read from 4 to 7: x and y divided by depth x k, the depth, and that divisor.
    zotest::callInt("zo_eng3d_matrix4transform2d", {m, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(zotest::slotFloat(4), 1.0f / (3.0f * k));
    EXPECT_EQ(zotest::slotFloat(5), 2.0f / (3.0f * k));
    EXPECT_EQ(zotest::slotFloat(6), 3.0f);
    EXPECT_EQ(zotest::slotFloat(7), 3.0f * k);
    zotest::callInt("zo_eng3d_setmatrix4pos", {m, 1.0f, 2.0f, 3.0f});
    zotest::callInt("zo_eng3d_getmatrix4pos", {m, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(zotest::slotFloat(2), 2.0f);
    zotest::callInt("zo_eng3d_invertmatrix4", {m});
    EXPECT_EQ(m->cell[14], -3.0f);
    zo_teng3dmatrix m3;
    zotest::callInt("zo_eng3d_matrix4tomatrix", {m, 0.0f, 0.0f, 0.0f, &m3});
    EXPECT_EQ(zotest::slotFloat(1), -1.0f);
    EXPECT_EQ(m3.cell[4], 1.0f);
    // The script form takes the position first and the two matrices last, unlike the C++ function,
    // which starts with the matrices.
    zotest::callInt("zo_eng3d_matrixtomatrix4", {7.0f, 8.0f, 9.0f, &m3, m});
    EXPECT_EQ(m->cell[13], 8.0f);
    // The error count runs on, so the null argument is judged by the difference: exactly one more.
    const int32_t before = zotest::errorCount();
    zotest::callInt("zo_eng3d_matrix4copy", {m, nullptr});
    EXPECT_EQ(zotest::errorCount(), before + 1);
    zotest::callInt("zo_eng3d_freematrix4", {m});
}

} // namespace
