#pragma once
// The stand-alone file of one chunked element: the element's chunk reader run over
// the whole file, and its chunk writer run into a replacement file.
#include <cstdint>

typedef void *(*zo_tchunckfileload)(int32_t file, int32_t end, int32_t start);
typedef int32_t (*zo_tchunckfilesave)(void *element, int32_t file);

// The element read from the file; null for a missing file, and after one line naming
// the function and the file for an empty one, or for one whose chunk reader refused it
// with a message (a file holding a saved null element, an empty chunk, reads back null
// quietly).
void *zo_filechunck_loadfile(const char *function, const char *name, zo_tchunckfileload load);
// Answers 0 when the file was written whole, -1 otherwise; the old file is replaced
// only once the new one is complete.
int32_t zo_filechunck_savefile(const char *name, void *element, zo_tchunckfilesave save);
