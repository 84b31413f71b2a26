// The flat and Gouraud span fillers (see zo_render_spanfill.h).
#include "engine/3d/render/zo_render_spanfill.h"

SPAN_FILLERS_UNTEXTURED(SPAN_DEFINE)
