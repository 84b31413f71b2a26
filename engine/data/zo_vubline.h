// Line readers and the comma-field splitter: the syntax every text format of the
// engine shares (a line at a time from a file, memory or a text document, then a
// leading word and comma-separated fields), for 8-bit and 16-bit text.
#pragma once

#include <cstdint>

struct zo_tvub;
struct zo_ttexteditor;

// Longest line a reader returns: a 512-byte (or 512-unit) buffer holds it.
enum { ZO_VUBLINE_MAX = 511 };

// Raw readers: the next line (at most 511 units, line feed consumed, carriage
// returns and zero units dropped, tabs read as blanks) into the buffer; the
// position is a byte offset that the reader advances. 0 with a line, -1 at the
// end (position unchanged) or on a read error of the file layer.
int32_t zo_vub_readrawline(int32_t file, int32_t size, char *buffer, int32_t *position);
int32_t zo_vub_unicodereadrawline(int32_t file, int32_t size, char16_t *buffer, int32_t *position);
// Memory forms; 16-bit memory is read as little-endian units, its size and position
// taken in whole units and the position given back in bytes.
int32_t zo_vub_readvirtualrawline(const void *memory, int32_t size, char *buffer,
                                  int32_t *position);
int32_t zo_vub_unicodereadvirtualrawline(const void *memory, int32_t size, char16_t *buffer,
                                         int32_t *position);

// The same with comments left out: ';' '#' '//' '/*' for the 8-bit file reader,
// ';' '//' '/*' for the 16-bit one, ';' only for the memory readers. A carriage
// return ends the useful part of a line.
int32_t zo_vub_readline(int32_t file, int32_t size, char *buffer, int32_t *position);
int32_t zo_vub_unicodereadline(int32_t file, int32_t size, char16_t *buffer, int32_t *position);
int32_t zo_vub_readvirtualline(const void *memory, int32_t size, char *buffer, int32_t *position);
int32_t zo_vub_unicodereadvirtualline(const void *memory, int32_t size, char16_t *buffer,
                                      int32_t *position);

// Line index of a text document, comments left out as zo_vub_readline does; the
// index moves on by one. -1 (empty buffer) after the last line.
int32_t zo_vub_readwbtexteditorline(zo_ttexteditor *document, char *buffer, int32_t *index);

// Field n of a line (0 the leading word, then the comma-separated fields) into the
// destination (512 bytes or units). -1 when there is no such field, else the
// separator state (0, ' ' after a blank or '(', ',' after a comma) plus
// ZO_VUBLINE_QUOTED when a quoted part was closed in the field. The 16-bit form reads
// '#' as an ordinary character.
enum { ZO_VUBLINE_QUOTED = 128 };
int32_t zo_vub_getfield(char *destination, const char *line, int32_t n);
int32_t zo_vub_unicodegetfield(char16_t *destination, const char16_t *line, int32_t n);

// The fields of one line in order, in a single pass: each zo_vub_nextfield answers
// and copies what zo_vub_getfield would for the next field number (0 first).
struct zo_tvubfields {
    const char *line;
    int32_t p;      // where the next field's separators start
    uint32_t quote; // quote open while passing over a field
    bool callform;  // the leading word was followed by '('
    int32_t next;   // number of the next field
    bool ended;     // no further field
};
void zo_vub_fieldsstart(zo_tvubfields *fields, const char *line);
int32_t zo_vub_nextfield(zo_tvubfields *fields, char *destination);

// Script functions of the readers and splitters under their own names; the script
// runtime's own registration (zo_vub_ginstall) runs it.
void zo_vub_lineginstall(zo_tvub *script);
