// Painters of the sprites of the profile, keyboard, character and game choice screens:
// backgrounds, keys and their pictograms, arrows, slot and game buttons and the party
// pictures, each drawn by its name into its rectangle of a menu sprite set's texture.
#pragma once

#include <string>

#include "disc/artkit/zo_canvas.h"

// Draws the named sprite into the rectangle (x, y, w, h); false for a name it does not
// know.
bool zo_profileart_paint(zo_tcanvas &c, int x, int y, int w, int h, const std::string &name);
