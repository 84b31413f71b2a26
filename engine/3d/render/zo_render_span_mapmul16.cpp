// The multiplied mapped span filler of 512 x 512 R5G6B5 textures
// (see zo_render_spanfill.h).
#include "engine/3d/render/zo_render_spanfill.h"

SPAN_DEFINE(mapmul16, MAP, MUL, ZO_RENDER_KIND16)
