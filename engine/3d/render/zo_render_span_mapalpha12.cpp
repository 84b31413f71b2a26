// The alpha mapped span filler of 512 x 512 textures of 4-bit channels
// (see zo_render_spanfill.h).
#include "engine/3d/render/zo_render_spanfill.h"

SPAN_DEFINE(mapalpha12, MAP, ALPHA, ZO_RENDER_KIND12)
