// The translucent Gouraud mapped span filler of 512 x 512 textures of 4-bit channels
// (see zo_render_spanfill.h).
#include "engine/3d/render/zo_render_spanfill.h"

SPAN_DEFINE(gourmaptrans12, GOURMAP, TRANS, ZO_RENDER_KIND12)
