// Password scrambler: the running-sum and CRC-seeded kinds and the key generator.
#include "engine/files/zo_crypt.h"

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_dsp.h"

namespace
{

// (r mod M) + K with the remainder taking r's sign, r read as a signed 32-bit value.
inline uint32_t crypt_step(uint32_t r)
{
    return (uint32_t)((int32_t)r % ZO_CRYPT_MODULUS + ZO_CRYPT_ADDEND);
}

void crypt_sum(int32_t length, uint8_t *b, const char *password, int32_t n, bool decrypt)
{
    uint32_t s = 0; // only its low 8 bits matter
    int32_t p = 0;
    for (int32_t i = 0; i < length; i++) {
        s += (uint32_t)(int32_t)(int8_t)password[p];
        if (++p == n)
            p = 0;
        b[i] = (uint8_t)(decrypt ? b[i] - s : b[i] + s);
    }
}

// Each byte is offset by c, a running sum of the password steps, and the scrambled byte
// is folded back into c; r restarts from the password's CRC at every pass over it.
void crypt_crc(int32_t length, uint8_t *b, const char *password, int32_t n, bool decrypt)
{
    uint32_t crc = zo_dsp_getcrc(password, n);
    uint32_t r = crc, c = 0;
    int32_t p = 0;
    for (int32_t i = 0; i < length; i++) {
        r += (uint8_t)password[p];
        c += crypt_step(r);
        uint8_t scrambled;
        if (decrypt) {
            scrambled = b[i];
            b[i] = (uint8_t)(b[i] - c);
        } else {
            b[i] = (uint8_t)(b[i] + c);
            scrambled = b[i];
        }
        c ^= scrambled;
        if (++p == n) {
            p = 0;
            r = crc;
        }
    }
}

void crypt_run(int32_t length, void *buffer, const char *password, int32_t kind, bool decrypt)
{
    if (!buffer || !password || length <= 0)
        return;
    int32_t n = zo_str_getsize(password);
    if (n == 0)
        return;
    if (kind == ZO_CRYPT_SUM)
        crypt_sum(length, (uint8_t *)buffer, password, n, decrypt);
    else if (kind == ZO_CRYPT_CRC)
        crypt_crc(length, (uint8_t *)buffer, password, n, decrypt);
}

} // namespace

void zo_crypt_encrypt(int32_t length, void *buffer, const char *password, int32_t kind)
{
    crypt_run(length, buffer, password, kind, false);
}

void zo_crypt_decrypt(int32_t length, void *buffer, const char *password, int32_t kind)
{
    crypt_run(length, buffer, password, kind, true);
}

void zo_crypt_generatepublickey(const char *password, char *key, int32_t kind)
{
    if (!password || !key || kind < ZO_CRYPT_COPY || kind > ZO_CRYPT_CRC)
        return;
    int32_t n = zo_str_getsize(password);
    if (kind == ZO_CRYPT_COPY) {
        for (int32_t i = 0; i < n; i++)
            key[i] = password[i];
        key[n] = 0;
        return;
    }
    uint32_t r = zo_dsp_getcrc(password, n);
    for (int32_t i = 0; i < n; i++) {
        r += (uint8_t)password[i];
        key[i] = (char)(uint8_t)crypt_step(r);
    }
    key[n] = 0;
}
