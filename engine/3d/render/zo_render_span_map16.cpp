// The plain mapped span filler of 512 x 512 R5G6B5 textures, which also
// draws their binary blend (see zo_render_spanfill.h).
#include "engine/3d/render/zo_render_spanfill.h"

SPAN_DEFINE(map16, MAP, PLAIN, ZO_RENDER_KIND16)
SPAN_DEFINE(mapbinary16, MAP, PLAIN, ZO_RENDER_KIND16)
