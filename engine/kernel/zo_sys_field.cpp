// System services of the engine option field: the field itself, its packing level
// (key orvandel_pack), the log switch's mark (key orvandel_logfile), and their
// script functions.
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubwrap.h"

// Connects C++ code and scripts to the engine options. The functions share one field pointer in
// ptr_tsys: the pack and log functions work on named keys of whichever field was last set, so
// replacing the field redirects them. Scripts reach four of the functions through one row list,
// expanded once into wrappers and once into the registration table.
zo_tfield *zo_sys_getfield()
{
    return ptr_tsys->field;
}

void zo_sys_setfield(zo_tfield *field)
{
    ptr_tsys->field = field;
}

int32_t zo_sys_getpack()
{
    return zo_field_getnamedkeyint(ptr_tsys->field, "orvandel_pack", -1);
}

void zo_sys_setpack(int32_t level)
{
    char text[512];
    // The key is set from text, so a level of 9 is stored as "9".
    zo_str_inttodec(text, level);
    zo_field_setnamedkeyvalue(ptr_tsys->field, "orvandel_pack", text);
}

void zo_sys_setlogfield(int32_t enabled)
{
    zo_field_setnamedkeyvalue(ptr_tsys->field, "orvandel_logfile", enabled ? "1" : "0");
}

static const char fieldsource[] = "zo_sys";

// zo_sys_setlogfield has no row here, so this table does not offer it to scripts.
#define ZO_SYS_FIELDSCRIPT(X)                                                                      \
    X(getfield, zo_sys_getfield, "", VOID)                                                         \
    X(setfield, zo_sys_setfield, "p", INT)                                                         \
    X(getpack, zo_sys_getpack, "", INT)                                                            \
    X(setpack, zo_sys_setpack, "i", INT)

#define GEN_ZO_SYS_FIELDDEFINE(name, fn, kinds, kind)                                              \
    ZO_VUBWRAP_DEFINE(sysfield, fieldsource, name, fn, kinds)
ZO_SYS_FIELDSCRIPT(GEN_ZO_SYS_FIELDDEFINE)

static const zo_tvubreg fieldscripttable[] = {
#define GEN_ZO_SYS_FIELDENTRY(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_ENTRY(sysfield, "zo_sys_", name, kind)
    ZO_SYS_FIELDSCRIPT(GEN_ZO_SYS_FIELDENTRY)};

void zo_sys_fieldginstall(zo_tvub *script)
{
    zo_vub_registertable(script, fieldscripttable,
                         (int32_t)(sizeof(fieldscripttable) / sizeof(fieldscripttable[0])));
}
