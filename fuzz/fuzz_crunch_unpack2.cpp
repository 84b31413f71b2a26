// Fuzz target of the compressor's method 2 decoder.
#define ZO_FUZZ_METHOD 2
#include "fuzz/crunch_fuzz.h"
