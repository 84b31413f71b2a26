// The engine's 16-bit strings: buffers of 512 units (at most 511 and a zero unit)
// for every text shown to the player, with the operations and rules of zo_str,
// and the conversion to 8-bit text.
#pragma once

#include <cstdint>

// Units in a 16-bit string buffer; it holds at most ZO_UNICODE_SIZE - 1 units.
enum { ZO_UNICODE_SIZE = 512 };

void zo_unicode_clear(char16_t *buffer);
void zo_unicode_copy(char16_t *buffer, const char16_t *source);
int32_t zo_unicode_getsize(const char16_t *text);
int32_t zo_unicode_getchar(const char16_t *text, uint32_t position); // 0..65535
void zo_unicode_setchar(char16_t *buffer, uint32_t position, int32_t character);

void zo_unicode_append(char16_t *buffer, const char16_t *source);
void zo_unicode_appendchar(char16_t *buffer, int32_t character); // low 16 bits
void zo_unicode_appendcr(char16_t *buffer);
void zo_unicode_appendtab(char16_t *buffer);
void zo_unicode_appenddirseparator(char16_t *buffer);

// cmpcase orders folded units as unsigned values.
int32_t zo_unicode_cmp(const char16_t *a, const char16_t *b);
int32_t zo_unicode_cmpcase(const char16_t *a, const char16_t *b);
// One CRC-32 step per unit with its low 8 bits: a text of units below 256 has the
// CRC of its 8-bit form.
uint32_t zo_unicode_getcrc(const char16_t *text);
uint32_t zo_unicode_getcrccase(const char16_t *text);

int32_t zo_unicode_find(const char16_t *text, const char16_t *pattern);
int32_t zo_unicode_findcase(const char16_t *text, const char16_t *pattern);
int32_t zo_unicode_findwordonly(const char16_t *text, const char16_t *word);
int32_t zo_unicode_findcasewordonly(const char16_t *text, const char16_t *word);

int32_t zo_unicode_replace(char16_t *buffer, const char16_t *oldtext, const char16_t *newtext);
int32_t zo_unicode_replacecase(char16_t *buffer, const char16_t *oldtext, const char16_t *newtext);
int32_t zo_unicode_replacewordonly(char16_t *buffer, const char16_t *oldtext,
                                   const char16_t *newtext);
int32_t zo_unicode_replacecasewordonly(char16_t *buffer, const char16_t *oldtext,
                                       const char16_t *newtext);

int32_t zo_unicode_middle(char16_t *destination, const char16_t *source, int32_t start,
                          int32_t count);
void zo_unicode_ucase(char16_t *buffer);
void zo_unicode_lcase(char16_t *buffer);
void zo_unicode_ltrim(char16_t *buffer);
void zo_unicode_rtrim(char16_t *buffer);

int32_t zo_unicode_dectoint(const char16_t *text);
int32_t zo_unicode_dectolong(const char16_t *text);
float zo_unicode_dectofloat(const char16_t *text);
void zo_unicode_inttodec(char16_t *buffer, int32_t value);
void zo_unicode_inttohex(char16_t *buffer, int32_t value);
void zo_unicode_inttobin(char16_t *buffer, int32_t value);
void zo_unicode_longtodec(char16_t *buffer, int32_t value);
void zo_unicode_longtohex(char16_t *buffer, int32_t value);
void zo_unicode_longtobin(char16_t *buffer, int32_t value);
void zo_unicode_floattodec(char16_t *buffer, float value);
void zo_unicode_appenddec(char16_t *buffer, int32_t value);
void zo_unicode_appendhex(char16_t *buffer, int32_t value);
void zo_unicode_appendbin(char16_t *buffer, int32_t value);
void zo_unicode_appendlongdec(char16_t *buffer, int32_t value);
void zo_unicode_appendlonghex(char16_t *buffer, int32_t value);
void zo_unicode_appendlongbin(char16_t *buffer, int32_t value);
void zo_unicode_appendfloat(char16_t *buffer, float value);

void zo_unicode_getfiledirectory(char16_t *destination, const char16_t *path);
void zo_unicode_getfilename(char16_t *destination, const char16_t *path);
void zo_unicode_getfileextension(char16_t *destination, const char16_t *path);

// 16-bit text to 8-bit: each unit keeps its low 8 bits; the conversion ends after
// storing a zero byte (so also at 256, 512, ...), at most 512 bytes.
void zo_unicode_convertstr(char *destination, const char16_t *source);

void zo_unicode_ginstall(struct zo_tvub *script); // script registration
