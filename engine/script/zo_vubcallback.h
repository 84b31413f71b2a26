// Code pointers that scripts hand to the engine for later calls (release callbacks of
// the setparentclass bindings): one is kept only when it names a function the engine
// registered, so a stray number is never called.
#pragma once

#include <cstdint>

// 1 when the function is in the callback registry or in a module's script registration
// table; 0 otherwise (null included).
int32_t zo_vub_isregisteredfunction(const void *function);

// The callback a script hands to the binding named by function: itself when it is null
// or registered; otherwise null after the console message
// "function() error: [address] callback is not a registered function".
void *zo_vub_checkcallback(const char *function, void *callback);

// Called by the registration of a script name: while a lookup runs, the registration
// compares the function with the one looked for and is not made (answers 1); otherwise
// answers 0 and the registration goes on.
int32_t zo_vub_lookupregistration(const void *function);
