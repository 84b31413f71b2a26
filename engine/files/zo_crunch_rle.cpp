// Compressor method 1: the run-length coder. A token is a control byte c: c >= 0x80 opens a
// literal of c - 0x7F bytes, c < 0x80 repeats the next byte c + 1 times.
#include "engine/files/zo_crunch.h"

#include <cstring>

int64_t zo_crunch_rlebound(int64_t n)
{
    return n + (n + 127) / 128;
}

// Length of the run of equal bytes at f, at most 128 and never past n.
static int32_t crunch_runlength(const uint8_t *s, int32_t f, int32_t n)
{
    int32_t limit = n - f < 128 ? n - f : 128;
    uint8_t v = s[f];
    int32_t r = 1;
    while (r < limit && s[f + r] == v)
        r++;
    return r;
}

int64_t zo_crunch_encode1(const uint8_t *s, int32_t n, uint8_t *d, int64_t capacity)
{
    int64_t o = 0;
    int32_t pos = 0;
    while (pos < n) {
        int32_t l = 0, r = 0;
        bool repeat = false;
        for (;;) {
            int32_t f = pos + l;
            if (f >= n)
                break;
            // the first byte of the input always opens a literal
            r = f == 0 ? 0 : crunch_runlength(s, f, n);
            if (r >= 3 || (l >= 125 && r >= 2)) {
                repeat = true;
                break;
            }
            if (++l == 128)
                break;
        }
        if (l > 0) {
            if (capacity - o < 1 + l)
                return -1;
            d[o++] = (uint8_t)(0x80 + l - 1);
            memcpy(d + o, s + pos, (size_t)l);
            o += l;
            pos += l;
        }
        if (repeat) {
            if (capacity - o < 2)
                return -1;
            d[o++] = (uint8_t)(r - 1);
            d[o++] = s[pos];
            pos += r;
        }
    }
    return o;
}

int64_t zo_crunch_decode1(const uint8_t *s, int64_t sourcesize, uint8_t *d, int32_t size)
{
    int64_t i = 0;
    int32_t o = 0;
    while (o < size) {
        if (sourcesize - i < 2)
            return -1;
        uint32_t c = s[i++];
        int32_t count = c >= 0x80 ? (int32_t)c - 0x7F : (int32_t)c + 1;
        if (count > size - o)
            return -1; // a token running past the unpacked size
        if (c >= 0x80) {
            if (sourcesize - i < count)
                return -1;
            memcpy(d + o, s + i, (size_t)count);
            i += count;
        } else {
            memset(d + o, s[i++], (size_t)count);
        }
        o += count;
    }
    return i;
}
