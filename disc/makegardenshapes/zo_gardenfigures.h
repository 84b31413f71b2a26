// The garden avatars' figures: rest scenes, animations and their model list.
#pragma once

#include <string>

// Writes into folder the sixteen avatars' rest scenes (gardener_<name>.owy), the
// children's and the grown-ups' wait, walk, dig, win and fail animations
// (gardener_<size>_<anim>.owy) and the model list gardeners.txt naming the garden's and
// the dowsing stick's models. False with *error set when a file cannot be written.
bool zo_gardenfigures_write(const std::string &folder, std::string *error);
