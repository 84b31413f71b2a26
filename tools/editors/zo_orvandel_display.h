// The engine desktop's drawing, which the desktop loop runs every pass and the editor's
// property windows call to draw the desktop behind them.
#pragma once

#include <cstdint>

// Draws the project tree in the desktop window (unless the option orvandel_viewmode
// gives the 3D view the whole screen) and stores its row count; with redraw nonzero
// the menu bar first and the base editor's 3D view of its current base last, with the
// 3D engine and the sound layer set up for that frame only. Without a desktop window
// (or menu) that part is not drawn.
void zo_orvandel_display(int32_t redraw);
