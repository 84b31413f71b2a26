// The Gouraud mapped span fillers of 256 x 256 paletted textures (see
// zo_render_spanfill.h).
#include "engine/3d/render/zo_render_spanfill.h"

SPAN_FILLERS_GOURMAP8(SPAN_DEFINE)
