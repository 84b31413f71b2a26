// The class layer's string value: at most 511 characters held inside the object, as
// 8-bit text or UTF-16 units. Every operation runs the 512-byte or the 16-bit string
// functions by the object's mode; an argument in the other encoding is converted into
// a temporary of the receiver's mode first, and the receiver keeps its mode.
#pragma once

#include <cstddef>
#include <cstdint>

class zo_string
{
public:
    enum { ZO_STRING_BYTES = 1024, ZO_STRING_8BIT = 0, ZO_STRING_UTF16 = 1 };
    static constexpr char source[] = "zo_string.h";

    // 8-bit and empty.
    zo_string();
    // The other's mode and text.
    zo_string(const zo_string &other);
    explicit zo_string(const zo_string *other);
    // 8-bit text.
    zo_string(const char *text);
    // UTF-16 text, kept as UTF-16 (mode 1).
    zo_string(const unsigned short *text);
    zo_string(const char16_t *text);
    // The value in decimal, 8-bit.
    explicit zo_string(int value);
    ~zo_string() {}

    // Copying and assignment convert the source into this string's mode.
    void copy(const zo_string *other);
    void copy(const zo_string &other) { copy(&other); }
    void copy(const char *text);
    void copy(const unsigned short *text);
    void copy(const char16_t *text);
    void copy(int value);
    zo_string &operator=(const zo_string &other);
    zo_string &operator=(const char *text);
    zo_string &operator=(const unsigned short *text);
    zo_string &operator=(const char16_t *text);
    zo_string &operator=(int value);
    void clear();

    int32_t getsize() const;
    int32_t getchar(int position) const;
    int32_t isunicode() const { return mode == ZO_STRING_UTF16; }
    char *getstrbuffer() { return text.str; }
    const char *getstrbuffer() const { return text.str; }
    unsigned short *getunicodebuffer() { return reinterpret_cast<unsigned short *>(text.unicode); }
    const unsigned short *getunicodebuffer() const
    {
        return reinterpret_cast<const unsigned short *>(text.unicode);
    }

    // Appending converts the source into this string's mode.
    void append(const zo_string *other);
    void append(const zo_string &other) { append(&other); }
    void append(const char *text);
    void append(const unsigned short *text);
    void append(const char16_t *text);
    // The character's byte value (0 to 255) in either mode.
    void append(char character);
    void append(int value) { appenddec(value); }
    void appendchar(int character);
    void appenddec(int value);
    zo_string &operator+=(const zo_string &other);
    zo_string &operator+=(const char *text);

    // cmp: 0 when equal, else -1; cmpcase: 0 when equal ignoring case, else 1 or -1;
    // find: the position of the first occurrence, or -1.
    int32_t cmp(const zo_string *other) const;
    int32_t cmpcase(const zo_string *other) const;
    int32_t find(const zo_string *other) const;
    // Equality ignores case.
    int32_t operator==(const zo_string &other) const;
    int32_t operator==(const char *text) const;
    int32_t operator!=(const char *text) const;

    // Replaces the first occurrence of oldtext by newtext; its position, or -1.
    int32_t replace(const zo_string *oldtext, const zo_string *newtext);
    void ucase();
    // Widens an 8-bit string to UTF-16; a UTF-16 string stays as it is.
    void converttounicode();

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

private:
    // An argument's text in the other encoding, converted into the temporary (an
    // empty 8-bit string) by the conversion the receiver's mode calls for.
    static const char *narrow(const char16_t *source, zo_string &temporary);
    static const char16_t *widen(const char *source, zo_string &temporary);
    // A string argument's text in 8-bit or UTF-16 form: its own text when it is in
    // that form already, else its conversion in the temporary.
    static const char *as8(const zo_string *other, zo_string &temporary);
    static const char16_t *as16(const zo_string *other, zo_string &temporary);

    union {
        char str[ZO_STRING_BYTES];
        char16_t unicode[ZO_STRING_BYTES / 2];
    } text;
    int32_t mode;
};
