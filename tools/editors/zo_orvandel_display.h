// The engine desktop's redraw, which the editor's property windows call to draw the
// desktop behind them.
#pragma once

#include <cstdint>

// With redraw nonzero, draws the base editor's 3D view of its current base with the
// 3D engine and the sound layer set up for that frame only.
void zo_orvandel_display(int32_t redraw);
