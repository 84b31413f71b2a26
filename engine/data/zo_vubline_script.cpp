// Script functions of the line readers and the comma-field splitter, under their
// own names; positions and line indexes come back through their arguments.
#include "engine/data/zo_vubline.h"
#include "engine/script/zo_vubwrap.h"

// One array serves as the source argument of all the wrapper definitions generated below, so the
// eleven rows share a single string.
static const char vubline_scriptsource[] = "zo_vubline";

// Rows: X(name, native, argument kinds, registration kind). The readers check no
// argument of their own.
#define ZO_VUBLINE_SCRIPT(X)                                                                       \
    X(readrawline, zo_vub_readrawline, "iipI", INT)                                                \
    X(unicodereadrawline, zo_vub_unicodereadrawline, "iipI", INT)                                  \
    X(readvirtualrawline, zo_vub_readvirtualrawline, "pipI", INT)                                  \
    X(unicodereadvirtualrawline, zo_vub_unicodereadvirtualrawline, "pipI", INT)                    \
    X(readwbtexteditorline, zo_vub_readwbtexteditorline, "ppI", INT)                               \
    X(readline, zo_vub_readline, "iipI", INT)                                                      \
    X(unicodereadline, zo_vub_unicodereadline, "iipI", INT)                                        \
    X(readvirtualline, zo_vub_readvirtualline, "pipI", INT)                                        \
    X(unicodereadvirtualline, zo_vub_unicodereadvirtualline, "pipI", INT)                          \
    X(getfield, zo_vub_getfield, "pti", INT)                                                       \
    X(unicodegetfield, zo_vub_unicodegetfield, "ppi", INT)

// Takes all four columns because the row list passes four, but drops the registration kind, which
// only the table entries use. The getfield row, for example, becomes ZO_VUBWRAP_DEFINE(vubline,
// vubline_scriptsource, getfield, zo_vub_getfield, "pti").
#define GEN_ZO_VUBLINE_DEFINE(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_DEFINE(vubline, vubline_scriptsource, name, fn, kinds)
// The table below expands the same list again, so a row added there reaches both the definitions
// and the registration, in the same order.
ZO_VUBLINE_SCRIPT(GEN_ZO_VUBLINE_DEFINE)

static const zo_tvubreg vubline_scripttable[] = {
#define GEN_ZO_VUBLINE_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(vubline, "zo_vub_", name, kind)
    ZO_VUBLINE_SCRIPT(GEN_ZO_VUBLINE_ENTRY)};

// Hands over the whole table in one call; it has static storage, so its rows stay valid after this
// returns.
void zo_vub_lineginstall(zo_tvub *script)
{
    // The row count follows the array's size, 11 for the present list, and needs no upkeep when
    // rows change.
    zo_vub_registertable(script, vubline_scripttable,
                         (int32_t)(sizeof(vubline_scripttable) / sizeof(vubline_scripttable[0])));
}
