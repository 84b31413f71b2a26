// The translucent mapped span filler of 512 x 512 R5G6B5 textures, which also
// draws their alpha blend (see zo_render_spanfill.h).
#include "engine/3d/render/zo_render_spanfill.h"

SPAN_DEFINE(maptrans16, MAP, TRANS, ZO_RENDER_KIND16)
SPAN_DEFINE(mapalpha16, MAP, TRANS, ZO_RENDER_KIND16)
