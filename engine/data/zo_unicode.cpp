// The 16-bit strings: the operations of the 512-byte strings on units, with
// unsigned ordering, and the conversion of 16-bit text to 8-bit text.
#include "engine/data/zo_unicode.h"

#include "engine/data/zo_str_units.h"

namespace u = zo_strunit;
// The element type of every string here. Most zo_strunit helpers take it from the pointers they
// are given, so the calls below need no explicit template argument.
typedef char16_t unit;

// Like the other forwarding functions, this hands its pointers on without looking at them;
// zo_unicode_convertstr is the one function here that tests for null itself.
void zo_unicode_clear(unit *buffer)
{
    u::clear(buffer);
}
void zo_unicode_copy(unit *buffer, const unit *source)
{
    u::copy(buffer, source);
}
int32_t zo_unicode_getsize(const unit *text)
{
    return u::size(text);
}
int32_t zo_unicode_getchar(const unit *text, uint32_t position)
{
    return u::charat(text, position);
}
void zo_unicode_setchar(unit *buffer, uint32_t position, int32_t character)
{
    u::setchar(buffer, position, character);
}

void zo_unicode_append(unit *buffer, const unit *source)
{
    u::append(buffer, source);
}
void zo_unicode_appendchar(unit *buffer, int32_t character)
{
    u::appendchar(buffer, character);
}
void zo_unicode_appendcr(unit *buffer)
{
    // Despite the cr in the name, the unit added is a line feed (10), with no carriage return (13)
    // before it.
    u::appendchar(buffer, '\n');
}
void zo_unicode_appendtab(unit *buffer)
{
    u::appendchar(buffer, '\t');
}
void zo_unicode_appenddirseparator(unit *buffer)
{
    u::appenddirseparator(buffer);
}

int32_t zo_unicode_cmp(const unit *a, const unit *b)
{
    return u::cmp(a, b);
}
int32_t zo_unicode_cmpcase(const unit *a, const unit *b)
{
    // The explicit uint16_t sets the type in which units are ordered. Unit 0x8000 therefore sorts
    // after 0x7FFF; read as a signed 16-bit value it would be -32768 and sort first.
    return u::cmpcase<uint16_t>(a, b);
}
uint32_t zo_unicode_getcrc(const unit *text)
{
    // The flag is all that separates this from zo_unicode_getcrccase, which passes true.
    return u::crc(text, false);
}
uint32_t zo_unicode_getcrccase(const unit *text)
{
    return u::crc(text, true);
}

// The four searches share two helpers: find matches anywhere and findword is used by the word-only
// forms. The last argument selects the case variant in both.
int32_t zo_unicode_find(const unit *text, const unit *pattern)
{
    return u::find(text, pattern, false);
}
int32_t zo_unicode_findcase(const unit *text, const unit *pattern)
{
    return u::find(text, pattern, true);
}
int32_t zo_unicode_findwordonly(const unit *text, const unit *word)
{
    return u::findword(text, word, false);
}
int32_t zo_unicode_findcasewordonly(const unit *text, const unit *word)
{
    return u::findword(text, word, true);
}

// All four replace functions run the same helper and differ only in the mode constant, so a change
// to that helper affects each of them.
int32_t zo_unicode_replace(unit *buffer, const unit *oldtext, const unit *newtext)
{
    return u::replace(buffer, oldtext, newtext, u::PLAIN);
}
int32_t zo_unicode_replacecase(unit *buffer, const unit *oldtext, const unit *newtext)
{
    return u::replace(buffer, oldtext, newtext, u::CASE);
}
int32_t zo_unicode_replacewordonly(unit *buffer, const unit *oldtext, const unit *newtext)
{
    return u::replace(buffer, oldtext, newtext, u::WORD);
}
int32_t zo_unicode_replacecasewordonly(unit *buffer, const unit *oldtext, const unit *newtext)
{
    return u::replace(buffer, oldtext, newtext, u::CASEWORD);
}

int32_t zo_unicode_middle(unit *destination, const unit *source, int32_t start, int32_t count)
{
    return u::middle(destination, source, start, count);
}
void zo_unicode_ucase(unit *buffer)
{
    u::ucase(buffer);
}
void zo_unicode_lcase(unit *buffer)
{
    u::lcase(buffer);
}
void zo_unicode_ltrim(unit *buffer)
{
    u::ltrim(buffer);
}
void zo_unicode_rtrim(unit *buffer)
{
    u::rtrim(buffer);
}

int32_t zo_unicode_dectoint(const unit *text)
{
    return u::dectoint(text);
}
// Long values are 32 bits wide here, so this is the same conversion as zo_unicode_dectoint; the
// long writers below likewise reuse the int ones.
int32_t zo_unicode_dectolong(const unit *text)
{
    return u::dectoint(text);
}
float zo_unicode_dectofloat(const unit *text)
{
    return u::dectofloat(text);
}
void zo_unicode_inttodec(unit *buffer, int32_t value)
{
    u::inttodec(buffer, value);
}
void zo_unicode_inttohex(unit *buffer, int32_t value)
{
    u::inttohex(buffer, value);
}
void zo_unicode_inttobin(unit *buffer, int32_t value)
{
    u::inttobin(buffer, value);
}
void zo_unicode_longtodec(unit *buffer, int32_t value)
{
    u::inttodec(buffer, value);
}
void zo_unicode_longtohex(unit *buffer, int32_t value)
{
    u::inttohex(buffer, value);
}
void zo_unicode_longtobin(unit *buffer, int32_t value)
{
    u::inttobin(buffer, value);
}
void zo_unicode_floattodec(unit *buffer, float value)
{
    u::floattodec(buffer, value);
}

// The number is first written into a local buffer and then appended, because the writer fills its
// buffer from the start and would overwrite the existing text. Appending 25 to "HP " gives "HP
// 25". The local buffer is not initialised, so a writer has to store the closing zero unit itself.
#define UNICODE_APPENDNUMBER(name, type, writer)                                                   \
    void zo_unicode_##name(unit *buffer, type value)                                               \
    {                                                                                              \
        unit text[ZO_UNICODE_SIZE];                                                                \
        writer(text, value);                                                                       \
        u::append(buffer, text);                                                                   \
    }
// Each line defines one public function; the long forms name the same writers as the int forms.
UNICODE_APPENDNUMBER(appenddec, int32_t, u::inttodec)
UNICODE_APPENDNUMBER(appendhex, int32_t, u::inttohex)
UNICODE_APPENDNUMBER(appendbin, int32_t, u::inttobin)
UNICODE_APPENDNUMBER(appendlongdec, int32_t, u::inttodec)
UNICODE_APPENDNUMBER(appendlonghex, int32_t, u::inttohex)
UNICODE_APPENDNUMBER(appendlongbin, int32_t, u::inttobin)
UNICODE_APPENDNUMBER(appendfloat, float, u::floattodec)
#undef UNICODE_APPENDNUMBER

void zo_unicode_getfiledirectory(unit *destination, const unit *path)
{
    u::getfiledirectory(destination, path);
}
void zo_unicode_getfilename(unit *destination, const unit *path)
{
    u::getfilename(destination, path);
}
void zo_unicode_getfileextension(unit *destination, const unit *path)
{
    u::getfileextension(destination, path);
}

// Narrows unit by unit without any character mapping, so only units below 256 keep their value.
void zo_unicode_convertstr(char *destination, const unit *source)
{
    // With either pointer null the destination is left untouched.
    if (!destination || !source)
        return;
    // The destination needs room for up to ZO_UNICODE_SIZE bytes, since the loop stops earlier
    // only at a zero byte.
    for (int32_t i = 0; i < ZO_UNICODE_SIZE; i++) {
        // 0x0041 becomes 0x41, but 0x0141 also becomes 0x41, and 0x0100 becomes 0.
        destination[i] = static_cast<char>(source[i] & 0xFF);
        // The test looks at the stored byte rather than the source unit, so when the loop ends
        // here the terminator is already in place.
        if (!destination[i])
            break;
    }
}
