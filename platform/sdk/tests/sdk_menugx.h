// Test helper of the stand-in's tests: the graphics set-up the low driver makes for
// the HOME menu (matrix slot 3, a +-290 x +-228 orthographic box, vertex format 4 of
// 2D positions and colours sent directly).
#pragma once

#include "platform/sdk/gx.h"
#include "platform/sdk/mtx.h"

inline void sdk_test_menugraphics()
{
    Mtx44 p;
    C_MTXOrtho(p, 228, -228, -290, 290, 0, 500);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    Mtx id;
    PSMTXIdentity(id);
    GXLoadPosMtxImm(id, GX_PNMTX3);
    GXSetCurrentMtx(GX_PNMTX3);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XY, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
}
