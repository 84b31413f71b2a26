// Fuzz target of the compressor's method 10 (picture block, then LZ) decoder.
#define ZO_FUZZ_METHOD 10
#include "fuzz/crunch_picture_fuzz.h"
