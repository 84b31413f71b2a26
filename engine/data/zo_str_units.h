// The text algorithms shared by the 8-bit strings (zo_str) and the 16-bit strings
// (zo_unicode), written once over the unit type. Private to those two modules.
#pragma once

#include "engine/kernel/zo_sys.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zo_strunit
{

enum {
    CAP = 512, // units in a buffer
    MAX = 511, // characters a buffer holds
};

// A unit's value: 0..255 for bytes, 0..65535 for 16-bit units.
template <typename U> inline uint32_t val(U c)
{
    return static_cast<std::make_unsigned_t<U>>(c);
}

inline uint32_t fold(uint32_t v)
{
    return (v >= 'A' && v <= 'Z') ? v + 32 : v;
}
inline uint32_t upper(uint32_t v)
{
    return (v >= 'a' && v <= 'z') ? v - 32 : v;
}
inline bool isblank(uint32_t v)
{
    return v == ' ' || v == '\t';
}
inline bool isdigit(uint32_t v)
{
    return v >= '0' && v <= '9';
}
inline bool isword(uint32_t v)
{
    return isdigit(v) || (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z') || v == '_';
}
inline bool issep(uint32_t v)
{
    return v == '/' || v == '\\' || v == ':';
}

// Length of a text, counting at most limit units.
template <typename U> inline int32_t lenmax(const U *t, int32_t limit)
{
    int32_t n = 0;
    while (n < limit && t[n])
        n++;
    return n;
}
template <> inline int32_t lenmax<char>(const char *t, int32_t limit)
{
    return static_cast<int32_t>(strnlen(t, static_cast<size_t>(limit)));
}

template <typename U> inline int32_t size(const U *t)
{
    return t ? lenmax(t, MAX) : 0;
}

// Index of the terminator within the buffer's 512 units, or -1.
template <typename U> inline int32_t terminator(const U *b)
{
    const int32_t n = lenmax(b, CAP);
    return n < CAP ? n : -1;
}

template <typename U> inline void clear(U *b)
{
    if (b)
        b[0] = 0;
}

template <typename U> inline void copy(U *b, const U *s)
{
    if (!b)
        return;
    const int32_t n = size(s);
    if (n)
        std::memmove(b, s, static_cast<size_t>(n) * sizeof(U)); // s may lie inside b
    b[n] = 0;
}

template <typename U> inline int32_t charat(const U *t, uint32_t position)
{
    return (t && position <= MAX) ? static_cast<int32_t>(val(t[position])) : 0;
}

template <typename U> inline void setchar(U *b, uint32_t position, int32_t c)
{
    if (b && position <= MAX)
        b[position] = static_cast<U>(c);
}

// Appends at most count units of s (which holds at least that many or ends first).
template <typename U> inline void appendn(U *b, const U *s, int32_t count)
{
    if (!b)
        return;
    const int32_t t = terminator(b);
    if (t < 0) {
        b[MAX] = 0; // repair: an unterminated buffer only gets its terminator
        return;
    }
    const int32_t n = (s && count > 0) ? lenmax(s, count < MAX - t ? count : MAX - t) : 0;
    if (n)
        std::memmove(b + t, s, static_cast<size_t>(n) * sizeof(U));
    b[t + n] = 0;
}

template <typename U> inline void append(U *b, const U *s)
{
    appendn(b, s, MAX);
}

template <typename U> inline void appendchar(U *b, int32_t c)
{
    if (!b)
        return;
    const int32_t t = terminator(b);
    if (t < 0) {
        b[MAX] = 0;
        return;
    }
    if (t == MAX)
        return;
    b[t] = static_cast<U>(c);
    b[t + 1] = 0;
}

template <typename U> inline void appenddirseparator(U *b)
{
    if (!b)
        return;
    const int32_t t = terminator(b);
    if (t < 0) {
        b[MAX] = 0;
        return;
    }
    if (t == MAX || (t > 0 && val(b[t - 1]) == '/'))
        return;
    b[t] = static_cast<U>('/');
    b[t + 1] = 0;
}

template <typename U> inline int32_t cmp(const U *a, const U *b)
{
    if (!a || !b)
        return -1;
    for (int32_t i = 0; i < CAP; i++) {
        if (!b[i])
            return a[i] ? -1 : 0;
        if (!a[i] || a[i] != b[i])
            return -1;
    }
    return -1;
}

// Ord is the type whose order decides between two folded units: int8_t for the
// 8-bit strings (bytes above 127 sort first), uint16_t for the 16-bit ones.
template <typename Ord, typename U> inline int32_t cmpcase(const U *a, const U *b)
{
    if (!b)
        return a ? -1 : 0;
    if (!a)
        return -1;
    for (int32_t i = 0; i < CAP; i++) {
        const uint32_t x = val(a[i]), y = val(b[i]);
        if (x == y) {
            if (!x)
                return 0;
            continue; // the common case of a long shared run takes two tests a unit
        }
        if (!y)
            return 1;
        if (!x)
            return -1;
        const Ord fx = static_cast<Ord>(fold(x)), fy = static_cast<Ord>(fold(y));
        if (fx > fy)
            return 1;
        if (fx < fy)
            return -1;
    }
    return -1;
}

// One CRC-32 step per unit with its low 8 bits, up to the terminator.
template <typename U> inline uint32_t crc(const U *t, bool foldcase)
{
    uint32_t r = 0;
    if (!t)
        return 0;
    for (; *t; t++) {
        const uint32_t c = foldcase ? fold(val(*t)) : val(*t);
        r = (r >> 8) ^ zo_sys_crctable[(r ^ c) & 255];
    }
    return r;
}

template <typename U> inline bool same(const U *a, const U *b, int32_t m, bool foldcase)
{
    for (int32_t i = 0; i < m; i++) {
        const uint32_t x = val(a[i]), y = val(b[i]);
        if (x != y && (!foldcase || fold(x) != fold(y)))
            return false;
    }
    return true;
}

// First occurrence at or after start of the m-unit pattern in the n-unit text.
template <typename U>
inline int32_t findat(const U *t, int32_t n, const U *p, int32_t m, int32_t start, bool foldcase)
{
    for (int32_t i = start; i + m <= n; i++)
        if (same(t + i, p, m, foldcase))
            return i;
    return -1;
}

template <typename U> inline int32_t find(const U *t, const U *p, bool foldcase)
{
    if (!t || !p)
        return -1;
    const int32_t n = size(t), m = size(p);
    if (n == 0 || n < m)
        return -1;
    return findat(t, n, p, m, 0, foldcase);
}

// An occurrence counts when neither the unit before it nor the one after it is a
// word character; the text's start and its end border no word.
template <typename U> inline int32_t findword(const U *t, const U *w, bool foldcase)
{
    if (!t || !w)
        return -1;
    const int32_t n = size(t), m = size(w);
    if (n == 0 || n < m)
        return -1;
    int32_t start = 0;
    for (;;) {
        const int32_t p = findat(t, n, w, m, start, foldcase);
        if (p < 0)
            return -1;
        const bool before = p == 0 || !isword(val(t[p - 1]));
        const bool after = p + m >= n || !isword(val(t[p + m]));
        if (before && after)
            return p;
        if (p + 1 >= n)
            return -1;
        start = p + 1;
    }
}

enum Search { PLAIN, CASE, WORD, CASEWORD };

template <typename U> inline int32_t search(const U *t, const U *p, Search how)
{
    switch (how) {
    case PLAIN:
        return find(t, p, false);
    case CASE:
        return find(t, p, true);
    case WORD:
        return findword(t, p, false);
    case CASEWORD:
        return findword(t, p, true);
    }
    return -1;
}

template <typename U> inline int32_t replace(U *b, const U *oldt, const U *newt, Search how)
{
    const int32_t p = search<U>(b, oldt, how);
    if (p < 0)
        return -1;
    const int32_t n = size(b), m = size(oldt);
    U work[CAP];
    std::memcpy(work, b, static_cast<size_t>(p) * sizeof(U));
    work[p] = 0;
    append(work, newt);
    appendn(work, b + p + m, n - p - m);
    copy(b, work);
    return p;
}

template <typename U> inline int32_t middle(U *d, const U *s, int32_t start, int32_t count)
{
    if (!d)
        return 0;
    d[0] = 0;
    if (!s || start < 0 || count <= 0)
        return 0;
    const int32_t n = size(s);
    if (start >= n)
        return 0;
    if (static_cast<int64_t>(start) + count >= n)
        count = n - start;
    std::memmove(d, s + start, static_cast<size_t>(count) * sizeof(U));
    d[count] = 0;
    return count - 1;
}

// Case changes walk the whole text, without the capacity's limit.
template <typename U> inline void ucase(U *b)
{
    for (; b && *b; b++)
        *b = static_cast<U>(upper(val(*b)));
}
template <typename U> inline void lcase(U *b)
{
    for (; b && *b; b++)
        *b = static_cast<U>(fold(val(*b)));
}

template <typename U> inline void ltrim(U *b)
{
    if (!b)
        return;
    const int32_t n = size(b);
    int32_t k = 0;
    while (k < n && isblank(val(b[k])))
        k++;
    if (k) {
        std::memmove(b, b + k, static_cast<size_t>(n - k) * sizeof(U));
        b[n - k] = 0;
    }
}

template <typename U> inline void rtrim(U *b)
{
    if (!b)
        return;
    int32_t n = size(b);
    while (n > 0 && isblank(val(b[n - 1])))
        b[--n] = 0;
}

// ---- number texts ----

enum Kind { DECIMAL, HEXADECIMAL, BINARY };

inline bool issign(uint32_t v)
{
    return v == '-' || v == '+' || v == '~';
}
inline int32_t hexvalue(uint32_t v)
{
    if (isdigit(v))
        return static_cast<int32_t>(v - '0');
    if (v >= 'a' && v <= 'f')
        return static_cast<int32_t>(v - 'a' + 10);
    if (v >= 'A' && v <= 'F')
        return static_cast<int32_t>(v - 'A' + 10);
    return -1;
}

template <typename U> inline Kind kind(const U *t, int32_t n)
{
    if ((n >= 3 && val(t[0]) == '0' && val(t[1]) == 'x') ||
        (n >= 4 && val(t[1]) == '0' && val(t[2]) == 'x'))
        return HEXADECIMAL;
    if ((n >= 3 && val(t[0]) == '0' && val(t[1]) == 'b') ||
        (n >= 4 && val(t[0]) == '-' && val(t[1]) == '0' && val(t[2]) == 'b'))
        return BINARY;
    return DECIMAL;
}

// The digits of an integer text (without its sign), wrapping in 32 bits; *end
// receives the index of the first unit after them.
template <typename U> inline uint32_t readinteger(const U *t, int32_t n, Kind k, int32_t *end)
{
    uint32_t v = 0;
    int32_t i;
    switch (k) {
    case HEXADECIMAL:
        for (i = issign(val(t[0])) ? 3 : 2; i < n && hexvalue(val(t[i])) >= 0; i++)
            v = v * 16 + static_cast<uint32_t>(hexvalue(val(t[i])));
        break;
    case BINARY:
        for (i = val(t[0]) == '-' ? 3 : 2; i < n && (val(t[i]) == '0' || val(t[i]) == '1'); i++)
            v = v * 2 + (val(t[i]) - '0');
        break;
    default:
        for (i = (n > 0 && issign(val(t[0]))) ? 1 : 0; i < n && isdigit(val(t[i])); i++)
            v = v * 10 + (val(t[i]) - '0');
        break;
    }
    *end = i;
    return v;
}

template <typename U> inline uint32_t applysign(const U *t, int32_t n, uint32_t v)
{
    if (n > 0 && val(t[0]) == '-')
        return 0u - v;
    if (n > 0 && val(t[0]) == '~')
        return ~v;
    return v;
}

template <typename U> float dectofloatn(const U *t, int32_t n);

template <typename U> inline int32_t dectointn(const U *t, int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        if (val(t[i]) == '.')
            return zo_sys_ftoi(dectofloatn(t, n));
    int32_t end;
    return static_cast<int32_t>(applysign(t, n, readinteger(t, n, kind(t, n), &end)));
}

inline bool isexponent(uint32_t v)
{
    return v == 'e' || v == 'E';
}

// Scaling by ten: past these counts the result no longer changes (an integer
// times 10^32 is 0 modulo 2^32; ten divisions leave 0; a float is by then
// infinite or 0), so longer loops are cut without changing any answer.
enum { INTSCALEMAX = 32, INTDIVIDEMAX = 10, FLOATSCALEMAX = 256 };

template <typename U> float dectofloatn(const U *t, int32_t n)
{
    int32_t i;
    const Kind k = kind(t, n);
    if (k != DECIMAL) {
        uint32_t v = readinteger(t, n, k, &i);
        if (i < n && isexponent(val(t[i]))) {
            const int64_t p = dectointn(t + i + 1, n - i - 1);
            for (int64_t j = 0; j < p && j < INTSCALEMAX; j++)
                v *= 10;
            int32_t s = static_cast<int32_t>(v);
            for (int64_t j = 0; j < -p && j < INTDIVIDEMAX; j++)
                s /= 10;
            v = static_cast<uint32_t>(s);
        }
        return static_cast<float>(static_cast<int32_t>(applysign(t, n, v)));
    }
    float value = 0.0f;
    for (i = (n > 0 && issign(val(t[0]))) ? 1 : 0; i < n && isdigit(val(t[i])); i++)
        value = value * 10.0f + static_cast<float>(val(t[i]) - '0');
    if (i < n && val(t[i]) == '.') {
        float divisor = 10.0f;
        for (i++; i < n && isdigit(val(t[i])); i++) {
            value = value + static_cast<float>(val(t[i]) - '0') / divisor;
            if (divisor >= 1000000.0f) { // at most 6 fraction digits are read
                i++;
                break;
            }
            divisor = divisor * 10.0f;
        }
    }
    if (i < n && isexponent(val(t[i]))) {
        const int64_t p = dectointn(t + i + 1, n - i - 1);
        for (int64_t j = 0; j < p && j < FLOATSCALEMAX; j++)
            value = value * 10.0f;
        for (int64_t j = 0; j < -p && j < FLOATSCALEMAX; j++)
            value = value / 10.0f;
    }
    if (n > 0 && val(t[0]) == '-')
        value = -value;
    else if (n > 0 && val(t[0]) == '~')
        value = static_cast<float>(~zo_sys_ftoi(value));
    return value;
}

template <typename U> inline int32_t dectoint(const U *t)
{
    return t ? dectointn(t, size(t)) : 0;
}
template <typename U> inline float dectofloat(const U *t)
{
    return t ? dectofloatn(t, size(t)) : 0.0f;
}

template <typename U> inline void puttext(U *b, const char *text)
{
    while (*text)
        *b++ = static_cast<U>(*text++);
    *b = 0;
}

template <typename U> inline void inttodec(U *b, int32_t value)
{
    if (!b)
        return;
    char digits[12];
    int32_t n = 0;
    // the magnitude in unsigned arithmetic, so the most negative int prints whole
    uint32_t m = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m);
    int32_t len = 0;
    if (value < 0)
        b[len++] = static_cast<U>('-');
    while (n)
        b[len++] = static_cast<U>(digits[--n]);
    b[len] = 0;
}

template <typename U> inline void inttohex(U *b, int32_t value)
{
    if (!b)
        return;
    static const char hex[] = "0123456789abcdef";
    const uint32_t v = static_cast<uint32_t>(value);
    b[0] = static_cast<U>('0');
    b[1] = static_cast<U>('x');
    for (int32_t i = 0; i < 8; i++)
        b[2 + i] = static_cast<U>(hex[(v >> (28 - 4 * i)) & 15]);
    b[10] = 0;
}

template <typename U> inline void inttobin(U *b, int32_t value)
{
    if (!b)
        return;
    const uint32_t v = static_cast<uint32_t>(value);
    b[0] = static_cast<U>('0');
    b[1] = static_cast<U>('b');
    for (int32_t i = 0; i < 32; i++)
        b[2 + i] = static_cast<U>('0' + ((v >> (31 - i)) & 1));
    b[34] = 0;
}

// The digit k (1..9) for which k * 10^9 <= x <= (k + 1) * 10^9, tried from 9
// down, with the bounds as single-precision values; 0 when none fits.
inline int32_t floatdigit(float x)
{
    for (int32_t k = 9; k >= 1; k--) {
        const float low = static_cast<float>(k) * 1000000000.0f;
        const float high = k == 9 ? 10000000000.0f : static_cast<float>(k + 1) * 1000000000.0f;
        if (low <= x && x <= high)
            return k;
    }
    return 0;
}

// Ten integer digits and five fraction digits, cut rather than rounded; every
// step in single precision.
template <typename U> inline void floattodec(U *b, float x)
{
    if (!b)
        return;
    int32_t len = 0;
    if (x < 0) {
        b[len++] = static_cast<U>('-');
        x = -x;
    }
    if (x > 10000000000.0f) {
        puttext(b + len, "10000000000.0");
        return;
    }
    bool written = false;
    for (int32_t step = 0; step < 10; step++) {
        const int32_t k = floatdigit(x);
        if (k) {
            b[len++] = static_cast<U>('0' + k);
            x = x - static_cast<float>(k) * 1000000000.0f;
            written = true;
        } else if (x >= 0.0f && x <= 1000000000.0f && written) {
            b[len++] = static_cast<U>('0');
        }
        x = x * 10.0f;
    }
    if (!written)
        b[len++] = static_cast<U>('0');
    b[len++] = static_cast<U>('.');
    for (int32_t step = 0; step < 5; step++) {
        const int32_t k = floatdigit(x);
        b[len++] = static_cast<U>('0' + k);
        if (k)
            x = x - static_cast<float>(k) * 1000000000.0f;
        x = x * 10.0f;
    }
    b[len] = 0;
}

// ---- path parts ----

template <typename U> inline void getfiledirectory(U *d, const U *path)
{
    if (!d)
        return;
    copy(d, path);
    for (int32_t i = size(d) - 1; i >= 0; i--)
        if (issep(val(d[i]))) {
            d[i + 1] = 0;
            return;
        }
    d[0] = 0;
}

template <typename U> inline void getfilename(U *d, const U *path)
{
    if (!d)
        return;
    if (!path) {
        d[0] = 0;
        d[MAX] = 0;
        return;
    }
    const int32_t n = size(path);
    int32_t start = 0;
    for (int32_t i = n - 1; i >= 0; i--)
        if (issep(val(path[i]))) {
            start = i + 1;
            break;
        }
    int32_t j = 0;
    for (; start + j < n && val(path[start + j]) != '.'; j++)
        d[j] = path[start + j];
    d[j] = 0;
    d[MAX] = 0;
}

// The text after the last '.' of the file name; a '.' in a directory name does
// not count, so a name without extension gives the empty text.
template <typename U> inline void getfileextension(U *d, const U *path)
{
    if (!d || !path)
        return;
    d[0] = 0;
    const int32_t n = size(path);
    for (int32_t i = n - 1; i >= 0; i--) {
        const uint32_t v = val(path[i]);
        if (v == '.') {
            std::memmove(d, path + i + 1, static_cast<size_t>(n - i - 1) * sizeof(U));
            d[n - i - 1] = 0;
            return;
        }
        if (issep(v))
            return;
    }
}

} // namespace zo_strunit
