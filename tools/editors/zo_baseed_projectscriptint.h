// Helpers shared by the project script files: the cell of an index, the script
// selector, reading a file whole, red warnings and the import of one script.
#pragma once

#include <cstdint>

struct zo_tbaseedbasic;

zo_tbaseedbasic *zo_baseed_basicat(int32_t index); // null outside the list
// The sorted script selector: the chosen script's index, or -1.
int32_t zo_baseed_basicselect(const char *title);
// The file's bytes in a new block (zo_mem), or null when missing, empty or unreadable.
void *zo_baseed_basicreadfile(const char *name, int32_t *size);
void *zo_baseed_basiccopybytes(const void *bytes, int32_t size); // null for size 0
void zo_baseed_basicwarning(const char *text);                   // red console line
// Object code from the module file when the script names one (then the text only with
// a location), else the text from the source file; lines go through print.
void zo_baseed_basicimportone(int32_t index, void (*print)(const char *));
// The edit cycle on one script: 1 when the edit was kept.
int32_t zo_baseed_basiceditcycle(int32_t index);

struct zo_twbwindow;
// The property window "Vub basic property" of a script over its cell (name: a 512-byte
// copy of the script's name that the "Name" input edits), and its loop until closed.
zo_twbwindow *zo_baseed_createbasicwindow(int32_t index, char *name);
void zo_baseed_runbasicwindow(zo_twbwindow *w, int32_t index, char *name);
