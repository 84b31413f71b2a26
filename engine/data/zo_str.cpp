// The 512-byte strings: copying, appending, comparing, searching, replacing,
// cutting, case, number texts and path parts, all bounded by the buffer's size.
#include "engine/data/zo_str.h"

#include "engine/data/zo_str_units.h"

namespace u = zo_strunit;

void zo_str_clear(char *buffer)
{
    // Only the first byte is zeroed; the other 511 keep their old content. A null buffer is
    // ignored.
    u::clear(buffer);
}
void zo_str_copy(char *buffer, const char *source)
{
    // The bytes are moved overlap-safe, so source may point into buffer, as when a prefix is
    // dropped.
    u::copy(buffer, source);
}
int32_t zo_str_getsize(const char *text)
{
    return u::size(text);
}
int32_t zo_str_getchar(const char *text, uint32_t position)
{
    // A position past 511 gives 0, but one between the terminator and 511 reads whatever byte the
    // buffer holds there.
    return u::charat(text, position);
}
void zo_str_setchar(char *buffer, uint32_t position, int32_t character)
{
    u::setchar(buffer, position, character);
}

void zo_str_append(char *buffer, const char *source)
{
    // With 508 characters already in the buffer, appending "abcdef" keeps only "abc", because 511
    // - 508 = 3 fit.
    u::append(buffer, source);
}
void zo_str_appendchar(char *buffer, int32_t character)
{
    u::appendchar(buffer, character);
}
void zo_str_appendcr(char *buffer)
{
    u::appendchar(buffer, '\n');
}
void zo_str_appendtab(char *buffer)
{
    u::appendchar(buffer, '\t');
}
void zo_str_appenddirseparator(char *buffer)
{
    u::appenddirseparator(buffer);
}

int32_t zo_str_cmp(const char *a, const char *b)
{
    // Not an order: -1 means different, or that either pointer is null, even both.
    return u::cmp(a, b);
}
int32_t zo_str_cmpcase(const char *a, const char *b)
{
    // int8_t makes byte 0xE4 count as -28, so it sorts before 'a'. Two null pointers compare equal
    // here, unlike in zo_str_cmp.
    return u::cmpcase<int8_t>(a, b);
}
uint32_t zo_str_getcrc(const char *text)
{
    return u::crc(text, false);
}
uint32_t zo_str_getcrccase(const char *text)
{
    return u::crc(text, true);
}

int32_t zo_str_find(const char *text, const char *pattern)
{
    // An empty pattern is found at 0 in a non-empty text, but gives -1 in an empty one.
    return u::find(text, pattern, false);
}
int32_t zo_str_findcase(const char *text, const char *pattern)
{
    return u::find(text, pattern, true);
}
int32_t zo_str_findwordonly(const char *text, const char *word)
{
    // Searching "concat cat" for "cat" rejects the hit at 3, since 'n' stands before it, resumes
    // at 4 and answers 7.
    return u::findword(text, word, false);
}
int32_t zo_str_findcasewordonly(const char *text, const char *word)
{
    return u::findword(text, word, true);
}

int32_t zo_str_replace(char *buffer, const char *oldtext, const char *newtext)
{
    // The result is built in a local buffer first, so both texts may point into buffer. A null
    // newtext deletes the match; a tail beyond 511 characters is lost.
    return u::replace(buffer, oldtext, newtext, u::PLAIN);
}
int32_t zo_str_replacecase(char *buffer, const char *oldtext, const char *newtext)
{
    return u::replace(buffer, oldtext, newtext, u::CASE);
}
int32_t zo_str_replacewordonly(char *buffer, const char *oldtext, const char *newtext)
{
    return u::replace(buffer, oldtext, newtext, u::WORD);
}
int32_t zo_str_replacecasewordonly(char *buffer, const char *oldtext, const char *newtext)
{
    return u::replace(buffer, oldtext, newtext, u::CASEWORD);
}

int32_t zo_str_middle(char *destination, const char *source, int32_t start, int32_t count)
{
    // Answers the copied count less one: "hello" from 1 for 3 gives "ell" and 2. The destination
    // is emptied before source is read, so the two must be different buffers.
    return u::middle(destination, source, start, count);
}
void zo_str_ucase(char *buffer)
{
    u::ucase(buffer);
}
void zo_str_lcase(char *buffer)
{
    u::lcase(buffer);
}
void zo_str_ltrim(char *buffer)
{
    u::ltrim(buffer);
}
void zo_str_rtrim(char *buffer)
{
    u::rtrim(buffer);
}

int32_t zo_str_dectoint(const char *text)
{
    // Reading stops at the first unit that is no digit, so "12e2" is 12 here but 1200 in
    // zo_str_dectofloat. "0x1F" gives 31 and "~5" gives -6.
    return u::dectoint(text);
}
int32_t zo_str_dectolong(const char *text)
{
    return u::dectoint(text);
}
float zo_str_dectofloat(const char *text)
{
    return u::dectofloat(text);
}
void zo_str_inttodec(char *buffer, int32_t value)
{
    u::inttodec(buffer, value);
}
void zo_str_inttohex(char *buffer, int32_t value)
{
    u::inttohex(buffer, value);
}
void zo_str_inttobin(char *buffer, int32_t value)
{
    u::inttobin(buffer, value);
}
void zo_str_longtodec(char *buffer, int32_t value)
{
    u::inttodec(buffer, value);
}
void zo_str_longtohex(char *buffer, int32_t value)
{
    u::inttohex(buffer, value);
}
void zo_str_longtobin(char *buffer, int32_t value)
{
    u::inttobin(buffer, value);
}
void zo_str_floattodec(char *buffer, float value)
{
    u::floattodec(buffer, value);
}

// The number appends format into a local buffer and append it with the usual rule.
#define STR_APPENDNUMBER(name, type, writer)                                                       \
    void zo_str_##name(char *buffer, type value)                                                   \
    {                                                                                              \
        char text[ZO_STR_SIZE];                                                                    \
        writer(text, value);                                                                       \
        u::append(buffer, text);                                                                   \
    }
// The writers start at index 0 of their target, so writing straight into buffer would overwrite
// its text.
STR_APPENDNUMBER(appenddec, int32_t, u::inttodec)
STR_APPENDNUMBER(appendhex, int32_t, u::inttohex)
STR_APPENDNUMBER(appendbin, int32_t, u::inttobin)
STR_APPENDNUMBER(appendlongdec, int32_t, u::inttodec)
STR_APPENDNUMBER(appendlonghex, int32_t, u::inttohex)
STR_APPENDNUMBER(appendlongbin, int32_t, u::inttobin)
STR_APPENDNUMBER(appendfloat, float, u::floattodec)
#undef STR_APPENDNUMBER

void zo_str_getfiledirectory(char *destination, const char *path)
{
    u::getfiledirectory(destination, path);
}
void zo_str_getfilename(char *destination, const char *path)
{
    // The name ends at its first '.', so "a/b.tar.gz" gives "b". Index 511 is zeroed too, so the
    // destination must have all 512 bytes.
    u::getfilename(destination, path);
}
void zo_str_getfileextension(char *destination, const char *path)
{
    u::getfileextension(destination, path);
}

void zo_str_convertunicode(char16_t *destination, const char *source)
{
    if (!destination || !source)
        return;
    for (int32_t i = 0; i < ZO_STR_SIZE; i++) {
        // Going through uint8_t keeps byte 0xE9 as 0x00E9; a signed char would be widened to
        // 0xFFE9.
        destination[i] = static_cast<char16_t>(static_cast<uint8_t>(source[i]));
        // Tested after the store, so the terminator is copied as well.
        if (!source[i])
            break;
    }
}
