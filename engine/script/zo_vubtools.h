// Script tools: their state, the common report of a script binding given a null
// object, the counted console print, the debugger's entry and the script registration
// of every engine module.
#pragma once

#include <cstdint>

struct zo_tvub;

// The tools' one record; all zero after install.
// The last place an include line's file is looked for, after the user folder and the
// disc: a reader that the host program provides (the script tool reads its installed
// header folder). It answers a new block (zo_mem) holding the file's bytes and sets
// *size, or answers null when it has no such file.
typedef void *(*zo_tvubincludereader)(const char *name, int32_t *size);

struct zo_tvubtools {
    int32_t flags;        // bit 0: build without the standard precompiled header
    int32_t nberrorfound; // errors the build tools counted since the last setflag
    int32_t sourcesize;   // bytes in source
    char *source;         // text gathered by the build tools' includes
    int32_t nbprintline;  // counted lines since the console window was last shown, 0 to 7
    int32_t includedepth; // nesting of the include being expanded, 0 for the gathered file
    int32_t nberror;      // reports of zo_vubtools_error since install
    zo_tvubincludereader includereader; // null: includes come from the file layer only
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
// plug-in in the hook slot zo_vubtools_debuggercb answers in its place; on a text
// console it prints the listing and answers "run"; otherwise the toolkit's debugger
// window asks (an ended input closes it, so nothing ever waits for ever).
int32_t zo_vubtools_debugger(zo_tvub *script, int32_t index);

// The debugger's listing line of one instruction: its position, name, operands and
// source comment in columns (window 0: the console's form, 1: the window's). line
// holds 512 bytes; a longer line is cut there.
void zo_vubtools_debuggerline(zo_tvub *script, int32_t index, int32_t window, char *line);
// The console form of the debugger: a red title, the machine's status and the 40
// listing lines around index, the line of index highlighted.
void zo_vubtools_debuggerlisting(zo_tvub *script, int32_t index);
// The window form: the "Vub debugger" window around index until a button, the menu's
// "Quit", a close, Escape or the end of input answers (as zo_vubtools_debugger does;
// -2 when the toolkit cannot open it).
int32_t zo_vubtools_debuggerwindow(zo_tvub *script, int32_t index);
// The debugger's window while it is open, else null (for whatever drives it from outside).
struct zo_twbwindow *zo_vubtools_getdebuggerwindow();

// The console shell: the banner, then the program's command line as one command.
void zo_vubtools_main();
// Runs one command line (at most 511 characters): a shell command, else a one-line
// script compiled, run and released. An empty line works interactively: on a text
// console it prompts and reads lines through the driver until "exit" or the end of
// input; otherwise it opens the toolkit's console window.
void zo_vubtools_command(const char *line);

// Loads a compiled module, prints the memory it takes and releases its classes again.
void zo_vubtools_printvuxmemory(const char *name);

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
