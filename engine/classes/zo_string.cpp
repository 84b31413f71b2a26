// The string value class: each operation picks the 512-byte or the 16-bit string
// function by the receiver's mode and brings its argument into that encoding first.
#include "engine/classes/zo_string.h"

#include "engine/classes/zo_str.h"
#include "engine/classes/zo_unicode.h"
#include "engine/kernel/zo_mem.h"

// The union takes 1024 bytes and the int32_t mode four more, 1028 in all; another field or a
// virtual method would stop the build here.
static_assert(sizeof(zo_string) == zo_string::ZO_STRING_BYTES + 4,
              "a 1024-byte text and the mode word");
// UTF-16 text needs two bytes a unit, so a size of 512 units would fill the 1024-byte field
// exactly.
static_assert((int)ZO_STR_SIZE * 2 <= (int)zo_string::ZO_STRING_BYTES &&
                  (int)ZO_UNICODE_SIZE * 2 <= (int)zo_string::ZO_STRING_BYTES,
              "the text field holds either kind of string");

// Only the pointer's type changes: nothing is copied, so the result lives as long as the caller's
// text.
static inline const char16_t *string_u16(const unsigned short *text)
{
    return reinterpret_cast<const char16_t *>(text);
}

// ---------------------------------------------------------------------------
// Conversions

const char *zo_string::narrow(const char16_t *source, zo_string &temporary)
{
    // Only the bytes are written, not the mode, so temporary must already be 8-bit. The returned
    // pointer leads into temporary and ends with it.
    zo_unicode::convertstr(temporary.text.str, source);
    return temporary.text.str;
}

const char16_t *zo_string::widen(const char *source, zo_string &temporary)
{
    // Changes the mode of the empty temporary first, so that its mode agrees with the units the
    // next call stores.
    temporary.converttounicode();
    zo_str::convertunicode(temporary.text.unicode, source);
    return temporary.text.unicode;
}

// The result points either into other or into temporary, so both must outlive its use.
const char *zo_string::as8(const zo_string *other, zo_string &temporary)
{
    return other->mode == ZO_STRING_UTF16 ? narrow(other->text.unicode, temporary)
                                          : other->text.str;
}

const char16_t *zo_string::as16(const zo_string *other, zo_string &temporary)
{
    return other->mode == ZO_STRING_UTF16 ? other->text.unicode : widen(other->text.str, temporary);
}

void zo_string::converttounicode()
{
    // Widening twice would read units as bytes: on a little-endian machine "AB" is stored as 41 00
    // 42 00 and would end after the A.
    if (mode == ZO_STRING_UTF16)
        return;
    // the bytes are read from the buffer the units are written to
    char16_t wide[ZO_UNICODE_SIZE];
    // Written in place from the front, unit 0 would cover bytes 0 and 1 and destroy the second
    // character before it was read.
    zo_str::convertunicode(wide, text.str);
    zo_unicode::copy(text.unicode, wide);
    // Every method picks the union member by mode, so it may change only together with the stored
    // text.
    mode = ZO_STRING_UTF16;
}

// ---------------------------------------------------------------------------
// Construction

zo_string::zo_string() : mode(ZO_STRING_8BIT)
{
    // The initialiser list leaves the union unset; the temporaries the other methods declare on
    // the stack rely on this call to start out empty.
    zo_str::clear(text.str);
}

// Construction takes over the other's mode, while assignment keeps the receiver's: a new string
// made from a UTF-16 one is UTF-16, but an 8-bit string assigned from it stays 8-bit.
zo_string::zo_string(const zo_string &other) : zo_string(&other) {}

// The mode is read before anything else, so other must not be null.
zo_string::zo_string(const zo_string *other) : mode(other->mode)
{
    if (mode == ZO_STRING_UTF16)
        zo_unicode::copy(text.unicode, other->text.unicode);
    else
        zo_str::copy(text.str, other->text.str);
}

zo_string::zo_string(const char *source) : mode(ZO_STRING_8BIT)
{
    zo_str::copy(text.str, source);
}

zo_string::zo_string(const char16_t *source) : mode(ZO_STRING_UTF16)
{
    zo_unicode::copy(text.unicode, source);
}

zo_string::zo_string(const unsigned short *source) : zo_string(string_u16(source)) {}

zo_string::zo_string(int value) : mode(ZO_STRING_8BIT)
{
    zo_str::inttodec(text.str, value);
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so callers can test the pointer.
void *zo_string::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void zo_string::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

// ---------------------------------------------------------------------------
// Copying

void zo_string::copy(const zo_string *other)
{
    zo_string temporary;
    // The receiver's mode selects the branch, and as16 or as8 converts only when the other's mode
    // differs; otherwise temporary stays unused.
    if (mode == ZO_STRING_UTF16)
        zo_unicode::copy(text.unicode, as16(other, temporary));
    else
        zo_str::copy(text.str, as8(other, temporary));
}

// The parameter source hides the class's static member of the same name, here and in the other
// overloads.
void zo_string::copy(const char *source)
{
    zo_string temporary;
    if (mode == ZO_STRING_UTF16)
        zo_unicode::copy(text.unicode, widen(source, temporary));
    else
        zo_str::copy(text.str, source);
}

void zo_string::copy(const char16_t *source)
{
    zo_string temporary;
    if (mode == ZO_STRING_UTF16)
        zo_unicode::copy(text.unicode, source);
    else
        zo_str::copy(text.str, narrow(source, temporary));
}

void zo_string::copy(const unsigned short *source)
{
    copy(string_u16(source));
}

void zo_string::copy(int value)
{
    // The digits are formed as 8-bit text and then go through the const char overload, which
    // widens them for a UTF-16 receiver.
    char decimal[ZO_STR_SIZE];
    zo_str::inttodec(decimal, value);
    copy(decimal);
}

zo_string &zo_string::operator=(const zo_string &other)
{
    copy(&other);
    return *this;
}

zo_string &zo_string::operator=(const char *source)
{
    copy(source);
    return *this;
}

zo_string &zo_string::operator=(const char16_t *source)
{
    copy(source);
    return *this;
}

zo_string &zo_string::operator=(const unsigned short *source)
{
    copy(source);
    return *this;
}

zo_string &zo_string::operator=(int value)
{
    copy(value);
    return *this;
}

void zo_string::clear()
{
    // The mode survives clearing, so an emptied UTF-16 string still stores later text as UTF-16.
    if (mode == ZO_STRING_UTF16)
        zo_unicode::clear(text.unicode);
    else
        zo_str::clear(text.str);
}

// ---------------------------------------------------------------------------
// Reading

int32_t zo_string::getsize() const
{
    return mode == ZO_STRING_UTF16 ? zo_unicode::getsize(text.unicode) : zo_str::getsize(text.str);
}

int32_t zo_string::getchar(int position) const
{
    // The cast turns a negative position into a very large one: -1 arrives as 4294967295.
    return mode == ZO_STRING_UTF16 ? zo_unicode::getchar(text.unicode, (uint32_t)position)
                                   : zo_str::getchar(text.str, (uint32_t)position);
}

// ---------------------------------------------------------------------------
// Appending

void zo_string::append(const zo_string *other)
{
    zo_string temporary;
    if (mode == ZO_STRING_UTF16)
        zo_unicode::append(text.unicode, as16(other, temporary));
    else
        zo_str::append(text.str, as8(other, temporary));
}

void zo_string::append(const char *source)
{
    zo_string temporary;
    if (mode == ZO_STRING_UTF16)
        zo_unicode::append(text.unicode, widen(source, temporary));
    else
        zo_str::append(text.str, source);
}

void zo_string::append(const char16_t *source)
{
    zo_string temporary;
    if (mode == ZO_STRING_UTF16)
        zo_unicode::append(text.unicode, source);
    else
        zo_str::append(text.str, narrow(source, temporary));
}

void zo_string::append(const unsigned short *source)
{
    append(string_u16(source));
}

// Where char is signed, byte 0xE9 would be passed on as -23 without the cast; with it, it arrives
// as 233.
void zo_string::append(char character)
{
    // the byte's value, as the 8-bit to UTF-16 conversion widens every byte
    appendchar((unsigned char)character);
}

// Takes a character code, unlike append(int), which writes digits: appendchar(65) adds "A",
// append(65) adds "65".
void zo_string::appendchar(int character)
{
    if (mode == ZO_STRING_UTF16)
        zo_unicode::appendchar(text.unicode, character);
    else
        zo_str::appendchar(text.str, character);
}

void zo_string::appenddec(int value)
{
    if (mode == ZO_STRING_UTF16)
        zo_unicode::appenddec(text.unicode, value);
    else
        zo_str::appenddec(text.str, value);
}

zo_string &zo_string::operator+=(const zo_string &other)
{
    append(&other);
    return *this;
}

zo_string &zo_string::operator+=(const char *source)
{
    append(source);
    return *this;
}

// ---------------------------------------------------------------------------
// Comparing and searching

int32_t zo_string::cmp(const zo_string *other) const
{
    // The receiver's encoding decides how the texts are compared, so a.cmp(b) and b.cmp(a) can run
    // in different encodings when the modes differ.
    zo_string temporary;
    return mode == ZO_STRING_UTF16 ? zo_unicode::cmp(text.unicode, as16(other, temporary))
                                   : zo_str::cmp(text.str, as8(other, temporary));
}

int32_t zo_string::cmpcase(const zo_string *other) const
{
    zo_string temporary;
    return mode == ZO_STRING_UTF16 ? zo_unicode::cmpcase(text.unicode, as16(other, temporary))
                                   : zo_str::cmpcase(text.str, as8(other, temporary));
}

int32_t zo_string::find(const zo_string *other) const
{
    zo_string temporary;
    // The position counts characters in the receiver's encoding, whatever form the searched text
    // came in.
    return mode == ZO_STRING_UTF16 ? zo_unicode::find(text.unicode, as16(other, temporary))
                                   : zo_str::find(text.str, as8(other, temporary));
}

int32_t zo_string::operator==(const zo_string &other) const
{
    // Turns the comparison's 0 for a match into 1, so "Door" equals "DOOR".
    return cmpcase(&other) == 0 ? 1 : 0;
}

int32_t zo_string::operator==(const char *source) const
{
    // The text is first copied into an 8-bit string; comparing with a UTF-16 receiver then widens
    // that copy.
    zo_string other(source);
    return *this == other;
}

int32_t zo_string::operator!=(const char *source) const
{
    return (*this == source) ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Changing

int32_t zo_string::replace(const zo_string *oldtext, const zo_string *newtext)
{
    // Both converted texts are needed at once, so each has its own temporary; with a shared one,
    // converting newtext would overwrite oldtext.
    zo_string oldtemporary, newtemporary;
    if (mode == ZO_STRING_UTF16)
        return zo_unicode::replace(text.unicode, as16(oldtext, oldtemporary),
                                   as16(newtext, newtemporary));
    return zo_str::replace(text.str, as8(oldtext, oldtemporary), as8(newtext, newtemporary));
}

void zo_string::ucase()
{
    if (mode == ZO_STRING_UTF16)
        zo_unicode::ucase(text.unicode);
    else
        zo_str::ucase(text.str);
}
