// The translucent Gouraud mapped span filler of 512 x 512 R5G6B5 textures, which also
// draws their alpha blend (see zo_render_spanfill.h).
#include "engine/3d/render/zo_render_spanfill.h"

SPAN_DEFINE(gourmaptrans16, GOURMAP, TRANS, ZO_RENDER_KIND16)
SPAN_DEFINE(gourmapalpha16, GOURMAP, TRANS, ZO_RENDER_KIND16)
