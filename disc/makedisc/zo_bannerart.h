// The save banner's pictures: the 192 x 64 banner and the 48 x 48 icon frames the
// console shows beside the game's saves, drawn on canvases and stored as the console's
// banner textures (RGB5A3 in 4 x 4 tiles of big-endian 16-bit texels).
#pragma once

#include <string>

#include "disc/artkit/zo_canvas.h"

enum {
    ZO_BANNERART_BANNERW = 192,
    ZO_BANNERART_BANNERH = 64,
    ZO_BANNERART_ICONSIDE = 48,
    ZO_BANNERART_ICONS = 8, // as many frames as a banner can hold
};

// The canvas in RGB5A3 tiles: an alpha of 224 or more is stored opaque (RGB555), a lower
// one as 3 bits of alpha over RGB444. Both sides must be multiples of 4.
std::string zo_bannerart_rgb5a3(const zo_tcanvas &c);

// The banner picture and icon frame i (0 .. ZO_BANNERART_ICONS - 1).
zo_tcanvas zo_bannerart_banner();
zo_tcanvas zo_bannerart_icon(int frame);
