// Script bindings of the help-document writer: one wrapper per operation, generated
// from the module's row table, all int bindings answering 0.
#include "engine/script/zo_help.h"
#include "engine/script/zo_vubwrap.h"

// Expands one row list twice, into argument-less wrappers and into the table that binds them to
// script names, so a new row gets both.
static const char help_scriptsource[] = "zo_help";

#define ZO_HELP_WRAPPER(name, kinds)                                                               \
    ZO_VUBWRAP_DEFINE(help, help_scriptsource, name, zo_help_##name, kinds)                        \
    int32_t zo_ghelp_##name()                                                                      \
    {                                                                                              \
        return zo_vubw_help_##name::call();                                                        \
    }
ZO_HELP_SCRIPT(ZO_HELP_WRAPPER)
#undef ZO_HELP_WRAPPER

void zo_help_ginstall(zo_tvub *script)
{
#define ZO_HELP_ENTRY(name, kinds)                                                                 \
    ZO_VUBREG_ENTRYKINDS("zo_help_" #name, ZO_VUBREG_INT, &zo_ghelp_##name, kinds),
    // Static storage keeps the table at one address, under which registration keeps the names'
    // CRCs for reuse by the next class.
    static const zo_tvubreg table[] = {ZO_HELP_SCRIPT(ZO_HELP_ENTRY)};
#undef ZO_HELP_ENTRY
    // A name the class does not use binds nothing and does not stop the later rows.
    zo_vub_registertable(script, table, (int32_t)(sizeof(table) / sizeof(table[0])));
}
