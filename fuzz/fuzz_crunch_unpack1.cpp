// Fuzz target of the compressor's method 1 decoder.
#define ZO_FUZZ_METHOD 1
#include "fuzz/crunch_fuzz.h"
