// Matrix functions of the console stand-in: 3 x 4 position matrices and 4 x 4
// projections in the layout the graphics library loads (row-major, column 3 the
// translation). The camera looks down -z; projections map the near plane to
// clip z = -w and the far plane to clip z = 0.
#pragma once

typedef float Mtx[3][4];
typedef float Mtx44[4][4];

void PSMTXIdentity(Mtx m);
void PSMTXCopy(const Mtx from, Mtx to);
// fovy in degrees, aspect = width / height, near and far distances (> 0).
void C_MTXPerspective(Mtx44 m, float fovy, float aspect, float nearz, float farz);
// Orthographic projection of the box top..bottom, left..right, near..far.
void C_MTXOrtho(Mtx44 m, float top, float bottom, float left, float right, float nearz, float farz);
