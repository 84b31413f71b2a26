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

#define GEN_ZO_GCRYPT_KINDS(name, fn, kinds) static constexpr char crypt_kinds_##name[] = kinds;
ZO_CRYPT_SCRIPT(GEN_ZO_GCRYPT_KINDS)
#undef GEN_ZO_GCRYPT_KINDS

#define GEN_ZO_GCRYPT_BODY(name, fn, kinds)                                                        \
    using crypt_wrap_##name =                                                                      \
        zo_vubwrap<&fn, crypt_kinds_##name, crypt_scriptsource, __LINE__, -1>;                     \
    int32_t zo_gcrypt_##name()                                                                     \
    {                                                                                              \
        return crypt_wrap_##name::call();                                                          \
    }
ZO_CRYPT_SCRIPT(GEN_ZO_GCRYPT_BODY)
#undef GEN_ZO_GCRYPT_BODY

static const zo_tvubreg crypt_scripttable[] = {
#define GEN_ZO_GCRYPT_REG(name, fn, kinds)                                                         \
    ZO_VUBREG_ENTRYKINDS("zo_crypt_" #name, ZO_VUBREG_INT, &zo_gcrypt_##name, kinds),
    ZO_CRYPT_SCRIPT(GEN_ZO_GCRYPT_REG)
#undef GEN_ZO_GCRYPT_REG
};

int32_t zo_crypt_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, crypt_scripttable,
                         (int32_t)(sizeof(crypt_scripttable) / sizeof(crypt_scripttable[0])));
    return 0;
}
