// Script tools: their state, the common report of a script binding given a null
// object, the counted console print, the debugger's entry and the script registration
// of every engine module.
#ifndef ZO_VUBTOOLS_H
#define ZO_VUBTOOLS_H

#include <cstdint>

struct zo_tvub;

// The tools' one record; all zero after install.
struct zo_tvubtools {
    int32_t flags;        // bit 0: build without the standard precompiled header
    int32_t nberrorfound; // errors the build tools counted since the last setflag
    int32_t sourcesize;   // bytes in source
    char *source;         // text gathered by the build tools' includes
    int32_t nbprintline;  // counted lines since the console window was last shown, 0 to 7
};
extern zo_tvubtools *const ptr_tvubtools;

void zo_vubtools_install();
// Empties the source buffer for the next build.
void zo_vubtools_uninstall();

// One console line, counted: every eighth shows the console window once.
void zo_vubtools_print(const char *text);
// label, ":" and the value (decimal; float text; a pointer as a signed decimal).
void zo_vubtools_printint(const char *label, int32_t value);
void zo_vubtools_printfloat(const char *label, float value);
void zo_vubtools_printvoid(const char *label, void *value);
// Stores the build flags and clears the error count.
void zo_vubtools_setflag(int32_t flags);
int32_t zo_vubtools_getnberrorfound();

// The script debugger, called by the virtual machine when a break is due: answers
// 0 step, -1 step over, -2 run, -3 terminate, or an instruction number to run to. A
// plug-in in the hook slot zo_vubtools_debuggercb answers in its place; with none,
// the run goes on as after "run", so nothing ever waits for input.
int32_t zo_vubtools_debugger(zo_tvub *script, int32_t index);

// A script binding received a null object argument: prints the running script
// class with its line and the engine source name and line on the console, and asks
// the debugger to break.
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
