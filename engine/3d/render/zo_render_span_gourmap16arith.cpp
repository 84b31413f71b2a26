// The Gouraud mapped span fillers of 512 x 512 R5G6B5 textures, blends add, sub and
// mul (see zo_render_spanfill.h).
#include "engine/3d/render/zo_render_spanfill.h"

SPAN_FILLERS_GOURMAP16ARITH(SPAN_DEFINE)
