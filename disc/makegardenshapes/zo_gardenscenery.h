// The garden hub's scenery around and between what its text scene holds.
#pragma once

#include <string>
#include <vector>

// Rewrites the lines of a garden text scene (summer or winter) into the garden the hub
// shows: its "sky" object left out; then, before "owy_end()", paths between the markers'
// spots, flower beds on the free lawn, a fence round the walk with a hedge and trees
// behind it, a meadow reaching out from the ground's edges to a ring of hills, and a
// larger sky (a pale band of haze over the horizon, the sky above and a ceiling) that
// closes the view from anywhere the camera goes. The scenery neither collides nor hides:
// the walk, the markers and the improvements stay as the source has them. False with
// *error set when the source lacks its "ground" object, its spots or the end line.
bool zo_gardenscenery_rewrite(const std::vector<std::string> &source, bool winter,
                              std::vector<std::string> *out, std::string *error);
