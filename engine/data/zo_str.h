// The engine's 512-byte strings: caller-owned buffers of at most 511 characters
// and a terminator, the number texts, and the parts of file paths.
#pragma once

#include <cstdint>

// Bytes in a string buffer; it holds at most ZO_STR_SIZE - 1 characters.
enum { ZO_STR_SIZE = 512 };

// Basics. Texts read as sources count at most 511 characters.
void zo_str_clear(char *buffer);
void zo_str_copy(char *buffer, const char *source); // null source: the empty text
int32_t zo_str_getsize(const char *text);
int32_t zo_str_getchar(const char *text, uint32_t position);
void zo_str_setchar(char *buffer, uint32_t position, int32_t character);

// Appending; the result is cut to 511 characters, and a destination without a
// terminator in its 512 bytes only gets one at index 511.
void zo_str_append(char *buffer, const char *source);
void zo_str_appendchar(char *buffer, int32_t character);
void zo_str_appendcr(char *buffer); // line feed (10)
void zo_str_appendtab(char *buffer);
void zo_str_appenddirseparator(char *buffer);

// Comparing: cmp answers 0 when equal, else -1; cmpcase orders without case
// (bytes as signed values) and answers -1, 0 or 1.
int32_t zo_str_cmp(const char *a, const char *b);
int32_t zo_str_cmpcase(const char *a, const char *b);
// Reflected CRC-32 from 0 without final complement, up to the terminator.
uint32_t zo_str_getcrc(const char *text);
uint32_t zo_str_getcrccase(const char *text); // upper-case letters folded

// Searching: the position of the first occurrence, or -1.
int32_t zo_str_find(const char *text, const char *pattern);
int32_t zo_str_findcase(const char *text, const char *pattern);
int32_t zo_str_findwordonly(const char *text, const char *word);
int32_t zo_str_findcasewordonly(const char *text, const char *word);

// Replacing the first occurrence; answers its position, or -1 (buffer unchanged).
int32_t zo_str_replace(char *buffer, const char *oldtext, const char *newtext);
int32_t zo_str_replacecase(char *buffer, const char *oldtext, const char *newtext);
int32_t zo_str_replacewordonly(char *buffer, const char *oldtext, const char *newtext);
int32_t zo_str_replacecasewordonly(char *buffer, const char *oldtext, const char *newtext);

// Cutting, case, trimming.
int32_t zo_str_middle(char *destination, const char *source, int32_t start, int32_t count);
void zo_str_ucase(char *buffer);
void zo_str_lcase(char *buffer);
void zo_str_ltrim(char *buffer);
void zo_str_rtrim(char *buffer);

// Number texts: the engine's own single-precision reader and writer.
int32_t zo_str_dectoint(const char *text);
int32_t zo_str_dectolong(const char *text);
float zo_str_dectofloat(const char *text);
void zo_str_inttodec(char *buffer, int32_t value);
void zo_str_inttohex(char *buffer, int32_t value); // "0x" and 8 lower-case digits
void zo_str_inttobin(char *buffer, int32_t value); // "0b" and 32 digits
void zo_str_longtodec(char *buffer, int32_t value);
void zo_str_longtohex(char *buffer, int32_t value);
void zo_str_longtobin(char *buffer, int32_t value);
void zo_str_floattodec(char *buffer, float value); // 5 fraction digits, cut
void zo_str_appenddec(char *buffer, int32_t value);
void zo_str_appendhex(char *buffer, int32_t value);
void zo_str_appendbin(char *buffer, int32_t value);
void zo_str_appendlongdec(char *buffer, int32_t value);
void zo_str_appendlonghex(char *buffer, int32_t value);
void zo_str_appendlongbin(char *buffer, int32_t value);
void zo_str_appendfloat(char *buffer, float value);

// Path parts; separators are '/', '\' and ':'.
void zo_str_getfiledirectory(char *destination, const char *path);
void zo_str_getfilename(char *destination, const char *path);
void zo_str_getfileextension(char *destination, const char *path);

// 8-bit text to a 16-bit string: each byte becomes one unit, terminator
// included, at most 512 units.
void zo_str_convertunicode(char16_t *destination, const char *source);

void zo_str_ginstall(struct zo_tvub *script); // script registration
