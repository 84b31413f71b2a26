// Fuzz target of the compressor's method 5 decoder.
#define ZO_FUZZ_METHOD 5
#include "fuzz/crunch_fuzz.h"
