// Script tools: the common report of a script binding given a null object, and the
// script registration of every engine module.
#ifndef ZO_VUBTOOLS_H
#define ZO_VUBTOOLS_H

#include <cstdint>

struct zo_tvub;

// A script binding received a null object argument: prints the running script
// class with its line and the engine source name and line on the console.
void zo_vubtools_error(const char *file, int32_t line);
// Number of reports made so far (read by tests and the debugger).
int32_t zo_vubtools_geterrorcount();

// Runs the script registration of every engine module for the script; the value
// 1 in place of a script stands for no script (registration into the callback registry).
void zo_vubtools_ginstall(zo_tvub *script);
// Every module's registration with no script: every native script function ends
// up in the callback registry under its script name.
void zo_vubtools_registerplugincallback();

// Report a null object argument of a script wrapper with this file's name and line.
#define ZO_VUBTOOLS_ERROR() zo_vubtools_error(__FILE__, __LINE__)

#endif
