// Fuzz target of the compressor's method 3 decoder.
#define ZO_FUZZ_METHOD 3
#include "fuzz/crunch_fuzz.h"
