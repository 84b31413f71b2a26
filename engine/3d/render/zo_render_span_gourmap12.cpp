// The Gouraud mapped span fillers of 512 x 512 textures of 4-bit channels, blends
// other than add, sub and mul (see zo_render_spanfill.h).
#include "engine/3d/render/zo_render_spanfill.h"

SPAN_FILLERS_GOURMAP12(SPAN_DEFINE)
