// The desktop's renderer benchmark: a sphere drawn under five 3D engine set-ups at
// 640 x 480 x 16, the best rate of each printed with a check code, and a report
// document the user may fill in and save.
#pragma once

// Runs the five set-ups after the user agreed to go on; Escape ends the set-up that
// reads it, the others still run, and no report is offered afterwards.
void zo_orvandel_benchmark();
