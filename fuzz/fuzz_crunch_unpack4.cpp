// Fuzz target of the compressor's method 4 decoder.
#define ZO_FUZZ_METHOD 4
#include "fuzz/crunch_fuzz.h"
