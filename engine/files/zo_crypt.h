// Password scrambler: scrambles a byte buffer in place with a password, and derives a
// printable key string from a password. This is obfuscation, not protection: the
// algorithms are simple and public, and anyone holding the scrambled bytes can recover
// them without the password. Nothing here is fit to keep a secret.
#pragma once

#include <cstdint>

struct zo_tvub;

// Kinds: 1 running sum, 2 CRC-seeded; key generation also knows 0 (copy). Any other kind
// does nothing. An empty password leaves the buffer alone (and gives an empty key).
enum zo_cryptkind : int32_t { ZO_CRYPT_COPY = 0, ZO_CRYPT_SUM = 1, ZO_CRYPT_CRC = 2 };

// The CRC-seeded kind and the key generator step by (r mod M) + K. Stored data depends
// on them: they never change. With r's remainder signed, every key character lies in
// 33..125, printable.
constexpr int32_t ZO_CRYPT_MODULUS = 47;
constexpr int32_t ZO_CRYPT_ADDEND = 79;

void zo_crypt_encrypt(int32_t length, void *buffer, const char *password, int32_t kind);
void zo_crypt_decrypt(int32_t length, void *buffer, const char *password, int32_t kind);
// Writes the password's length of characters and a terminator into key.
void zo_crypt_generatepublickey(const char *password, char *key, int32_t kind);

// Script registration: "zo_crypt_ginstall", "zo_crypt_encrypt", "zo_crypt_decrypt" and
// "zo_crypt_generatepublickey", all integer functions.
int32_t zo_crypt_ginstall(zo_tvub *script);
