// The mapped span fillers of 512 x 512 textures of 4-bit channels, blends add, sub
// and mul (see zo_render_spanfill.h).
#include "engine/3d/render/zo_render_spanfill.h"

SPAN_FILLERS_MAP12ARITH(SPAN_DEFINE)
