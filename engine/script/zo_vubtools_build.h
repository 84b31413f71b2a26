// Script build tools: loading scripts by extension, gathering sources with their
// includes, compiling to modules and headers, linking and packing modules, and the
// converters that write a file's bytes as C or script text.
#pragma once

#include <cstdint>

#include "engine/script/zo_vubtools.h"

struct zo_tvub;

zo_tvub *zo_vubtools_loadvub(const char *name);
zo_tvub *zo_vubtools_compile(const char *name);
// 0 with the next line (at most 511 bytes) in line, -1 at end or on a read error.
int32_t zo_vubtools_readline(int32_t file, int32_t end, char *line, int32_t *position);
// The file's text with include lines expanded; the caller frees text (null, 0: none).
// One gather expands at most 1,000,000 lines or 64 MiB of text: past that it stops
// with one error naming the file it began with, counted in the build errors, and
// answers none.
void zo_vubtools_readvub(const char *name, int32_t *size, char **text);
// An include line's name is looked for among the file layer's names (memory files,
// archives, the user folder, the disc), then through the include reader, if one is set
// (null takes it away, as the install and the uninstall do).
void zo_vubtools_setincludereader(zo_tvubincludereader reader);
void zo_vubtools_includevub(const char *name);
void zo_vubtools_includegph(const char *name);
void zo_vubtools_loadstandardprecompiledheader();
void zo_vubtools_precompilegph(const char *name);
void zo_vubtools_compilevub(const char *name);
void zo_vubtools_linkvux(const char *destination, const char *source);
// Packs the source file into the destination: 0, or -1 when the source is missing or
// the destination was not written.
int32_t zo_vubtools_packvuz(const char *destination, const char *source);
// Packs size bytes, stored under the file name of stored, into the destination through
// one replacement of the file: 0, or -1 when it was not written.
int32_t zo_vubtools_packbytes(const char *destination, const char *stored, const void *bytes,
                              int32_t size);
void zo_vubtools_convertbintoc(const char *source, const char *destination, const char *name);
void zo_vubtools_convertbintovub(const char *source, const char *destination, const char *label);
void zo_vubtools_killfile(const char *name);

// Frees the source buffer gathered by the includes (empty afterwards).
void zo_vubtools_freesource();
