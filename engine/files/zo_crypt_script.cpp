// Script functions of the password scrambler. The password comes from the script at every
// call; nothing keeps it.
#include "engine/files/zo_crypt.h"
#include "engine/script/zo_vubwrap.h"

static const char crypt_scriptsource[] = "zo_crypt_script.cpp";

// encrypt, decrypt: length, buffer, password text, kind; generatepublickey: password text,
// key buffer, kind. They answer 0, or -1 when ginstall is given no class.
#define ZO_CRYPT_SCRIPT(X)                                                                         \
    X(ginstall, zo_crypt_ginstall, "o")                                                            \
    X(encrypt, zo_crypt_encrypt, "ipti")                                                           \
    X(decrypt, zo_crypt_decrypt, "ipti")                                                           \
    X(generatepublickey, zo_crypt_generatepublickey, "tpi")

// a null class to ginstall is reported and answers -1
#define GEN_CRYPT_DEFINE(name, fn, kinds)                                                          \
    ZO_VUBWRAP_DEFINE_FAIL(crypt, crypt_scriptsource, name, fn, kinds, -1)
ZO_CRYPT_SCRIPT(GEN_CRYPT_DEFINE)
#undef GEN_CRYPT_DEFINE

static const zo_tvubreg crypt_scripttable[] = {
#define GEN_CRYPT_ENTRY(name, fn, kinds) ZO_VUBWRAP_ENTRY(crypt, "zo_crypt_", name, INT)
    ZO_CRYPT_SCRIPT(GEN_CRYPT_ENTRY)
#undef GEN_CRYPT_ENTRY
};

int32_t zo_crypt_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, crypt_scripttable,
                         (int32_t)(sizeof(crypt_scripttable) / sizeof(crypt_scripttable[0])));
    return 0;
}
