// The plain Gouraud mapped span filler of 512 x 512 R5G6B5 textures, which also
// draws their binary blend (see zo_render_spanfill.h).
#include "engine/3d/render/zo_render_spanfill.h"

SPAN_DEFINE(gourmap16, GOURMAP, PLAIN, ZO_RENDER_KIND16)
SPAN_DEFINE(gourmapbinary16, GOURMAP, PLAIN, ZO_RENDER_KIND16)
