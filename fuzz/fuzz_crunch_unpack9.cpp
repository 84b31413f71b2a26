// Fuzz target of the compressor's method 9 (picture block) decoder.
#define ZO_FUZZ_METHOD 9
#include "fuzz/crunch_picture_fuzz.h"
