// GameCube pad library of the console stand-in.
#pragma once

#include <cstdint>

int32_t PADInit();
