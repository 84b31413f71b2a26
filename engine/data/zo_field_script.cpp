// Script functions of the fields: every operation under its own name, and the
// script-only setters by number, by name and the named moves. A null field is
// reported, except where a field is made or freed.
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Makes the field operations callable from scripts. One list of rows, ZO_FIELD_SCRIPT, is expanded
// twice: first into a wrapper per row, then into the registration table that zo_field_ginstall
// hands to the script engine, so the script names exist only after that call. Many rows point
// straight at a zo_field_ function, while the static helpers cover forms with no direct
// counterpart. These helpers work in layers: a key name is turned into an index, a number into
// text, and the indexed functions do the actual work. No state is kept here beyond constant data.
static const char field_scriptsource[] = "zo_field";

// Key values are stored as text, so the number is written out in decimal and goes through the
// ordinary text setter: 42 is stored as "42". The index is passed on as given, which leaves the
// range check to that setter.
static void field_setindexedkeyint(zo_tfield *field, int32_t index, int32_t value)
{
    // An int32_t needs at most 11 characters, as in -2147483648, plus the closing zero, so the
    // buffer has ample room.
    char text[512];
    zo_str_inttodec(text, value);
    // The text lives on this function's stack and is gone after the return, so the key must hold
    // its own copy and never this pointer.
    zo_field_setindexedkeyvalue(field, index, text);
}

// Float twin of field_setindexedkeyint. The key holds only the decimal text, so a later read gets
// back what zo_str_floattodec wrote, not the original bits.
static void field_setindexedkeyfloat(zo_tfield *field, int32_t index, float value)
{
    char text[512];
    zo_str_floattodec(text, value);
    zo_field_setindexedkeyvalue(field, index, text);
}

// The lookup uses the old name and is finished before the rename starts, because the index is an
// argument of the renaming call. Whether newname is already in use is not tested at this level.
static void field_setnamedkeyname(zo_tfield *field, const char *name, const char *newname)
{
    zo_field_setindexedkeyname(field, zo_field_getkeyindex(field, name), newname);
}

// Takes two steps, name to index here and number to text in field_setindexedkeyint. The lookup
// result is not examined in between, so the outcome for an unknown name is decided by the indexed
// setter at the end of the chain.
static void field_setnamedkeyint(zo_tfield *field, const char *name, int32_t value)
{
    field_setindexedkeyint(field, zo_field_getkeyindex(field, name), value);
}

// Same path as field_setnamedkeyint, but through the float setter, so the two differ only in how
// the number is spelled in the key's value.
static void field_setnamedkeyfloat(zo_tfield *field, const char *name, float value)
{
    field_setindexedkeyfloat(field, zo_field_getkeyindex(field, name), value);
}

// Hands back the very pointer the indexed getter returns, with no copy made here, so it must be
// treated like the result of getindexedkeycontrol.
static char *field_getnamedkeycontrol(zo_tfield *field, const char *name)
{
    return zo_field_getindexedkeycontrol(field, zo_field_getkeyindex(field, name));
}

// Changes the control text through the indexed setter. The type word at its start, for example
// "int1limit,0,10", is what zo_field_controlkey later reads to bring the value into range.
static void field_setnamedkeycontrol(zo_tfield *field, const char *name, const char *control)
{
    zo_field_setindexedkeycontrol(field, zo_field_getkeyindex(field, name), control);
}

// Resolves the name, then leaves the reading of the id to the indexed getter, so both script forms
// give the same answer for the same key.
static int32_t field_getnamedkeyid(zo_tfield *field, const char *name)
{
    return zo_field_getindexedkeyid(field, zo_field_getkeyindex(field, name));
}

// The id is passed on as a number; unlike in field_setnamedkeyint, no text is made at this level.
static void field_setnamedkeyid(zo_tfield *field, const char *name, int32_t id)
{
    zo_field_setindexedkeyid(field, zo_field_getkeyindex(field, name), id);
}

// The name is looked up afresh on each call, so a script can repeat the move without tracking the
// key's current index.
static void field_movenamedkeyup(zo_tfield *field, const char *name)
{
    zo_field_moveindexedkeyup(field, zo_field_getkeyindex(field, name));
}

static void field_movenamedkeydown(zo_tfield *field, const char *name)
{
    zo_field_moveindexedkeydown(field, zo_field_getkeyindex(field, name));
}

// The release callback is kept only when it names a registered function.
static void setparentscript(zo_tfield *field, void *wrapper, void *callback)
{
    // The script delivers both pointers untyped. The cast gives the checked callback its type
    // without any compiler check of the signature, so a function registered for this use must
    // really match zo_tfieldcallback. The wrapper pointer is passed on unchanged.
    zo_field_setparentclass(
        field, wrapper,
        (zo_tfieldcallback)zo_vub_checkcallback("zo_field_setparentclass", callback));
}

// Rows: X(name, native, argument kinds, registration kind, answer after a report).
// Colours come back through arguments 2 to 5.
#define ZO_FIELD_SCRIPT(X)                                                                         \
    X(ginstall, zo_field_ginstall, "o", INT, 0)                                                    \
    X(new, zo_field_new, "", VOID, 0)                                                              \
    X(free, zo_field_free, "p", INT, 0)                                                            \
    X(deleteall, zo_field_deleteall, "o", INT, 0)                                                  \
    X(copy, zo_field_copy, "o", VOID, 0)                                                           \
    X(getname, zo_field_getname, "o", VOID, 0)                                                     \
    X(setname, zo_field_setname, "ot", INT, 0)                                                     \
    X(getparentclass, zo_field_getparentclass, "o", VOID, 0)                                       \
    X(setparentclass, setparentscript, "opp", INT, 0)                                              \
    X(gettexteditor, zo_field_gettexteditor, "o", VOID, 0)                                         \
    X(settexteditor, zo_field_settexteditor, "op", VOID, 0)                                        \
    X(getgrapheditor, zo_field_getgrapheditor, "o", VOID, 0)                                       \
    X(setgrapheditor, zo_field_setgrapheditor, "op", VOID, 0)                                      \
    X(getnbkey, zo_field_getnbkey, "o", INT, 0)                                                    \
    X(insertkey, zo_field_insertkey, "ottt", INT, -1)                                              \
    X(insertindexedkey, zo_field_insertindexedkey, "oittt", INT, -1)                               \
    X(deletekey, zo_field_deletekey, "oi", INT, 0)                                                 \
    X(renamekey, zo_field_renamekey, "oittt", INT, 0)                                              \
    X(getindexedkeyname, zo_field_getindexedkeyname, "oi", VOID, 0)                                \
    X(getindexedkeyvalue, zo_field_getindexedkeyvalue, "oi", VOID, 0)                              \
    X(getindexedkeycontrol, zo_field_getindexedkeycontrol, "oi", VOID, 0)                          \
    X(setindexedkeyname, zo_field_setindexedkeyname, "oit", INT, 0)                                \
    X(setindexedkeyvalue, zo_field_setindexedkeyvalue, "oit", INT, 0)                              \
    X(setindexedkeycontrol, zo_field_setindexedkeycontrol, "oit", INT, 0)                          \
    X(getindexedkeyint, zo_field_getindexedkeyint, "oii", INT, 0)                                  \
    X(getindexedkeyfloat, zo_field_getindexedkeyfloat, "oii", FLOAT, 0)                            \
    X(getindexedkeyid, zo_field_getindexedkeyid, "oi", INT, 0)                                     \
    X(setindexedkeyid, zo_field_setindexedkeyid, "oii", INT, 0)                                    \
    X(getindexedkeycolor, zo_field_getindexedkeycolor, "oiIIII", INT, 0)                           \
    X(setindexedkeycolor, zo_field_setindexedkeycolor, "oiiiii", INT, 0)                           \
    X(getindexedkeyfield, zo_field_getindexedkeyfield, "oi", VOID, 0)                              \
    X(setindexedkeyfield, zo_field_setindexedkeyfield, "oip", INT, 0)                              \
    X(moveindexedkeyup, zo_field_moveindexedkeyup, "oi", INT, 0)                                   \
    X(moveindexedkeydown, zo_field_moveindexedkeydown, "oi", INT, 0)                               \
    X(moveindexedkeytopos, zo_field_moveindexedkeytopos, "oii", INT, 0)                            \
    X(getkeyindex, zo_field_getkeyindex, "ot", INT, -1)                                            \
    X(getnamedkeyvalue, zo_field_getnamedkeyvalue, "ot", VOID, 0)                                  \
    X(setnamedkeyvalue, zo_field_setnamedkeyvalue, "ott", INT, 0)                                  \
    X(getnamedkeyint, zo_field_getnamedkeyint, "oti", INT, 0)                                      \
    X(getnamedkeyfloat, zo_field_getnamedkeyfloat, "oti", FLOAT, 0)                                \
    X(getnamedkeycolor, zo_field_getnamedkeycolor, "otIIII", INT, 0)                               \
    X(setnamedkeycolor, zo_field_setnamedkeycolor, "otiiii", INT, 0)                               \
    X(getnamedkeyfield, zo_field_getnamedkeyfield, "ot", VOID, 0)                                  \
    X(setnamedkeyfield, zo_field_setnamedkeyfield, "otp", INT, 0)                                  \
    X(movenamedkeytopos, zo_field_movenamedkeytopos, "oti", INT, 0)                                \
    X(importfromtexteditor, zo_field_importfromtexteditor, "op", INT, 0)                           \
    X(exporttotexteditor, zo_field_exporttotexteditor, "o", VOID, 0)                               \
    X(load, zo_field_load, "t", VOID, 0)                                                           \
    X(save, zo_field_save, "ot", INT, 0)                                                           \
    X(loadchunck, zo_field_loadchunck, "iii", VOID, 0)                                             \
    X(savechunck, zo_field_savechunck, "oi", INT, 0)                                               \
    X(controlkey, zo_field_controlkey, "oi", INT, 0)                                               \
    X(setindexedkeyint, field_setindexedkeyint, "oii", INT, 0)                                     \
    X(setindexedkeyfloat, field_setindexedkeyfloat, "oif", INT, 0)                                 \
    X(setnamedkeyname, field_setnamedkeyname, "ott", INT, 0)                                       \
    X(setnamedkeyint, field_setnamedkeyint, "oti", INT, 0)                                         \
    X(setnamedkeyfloat, field_setnamedkeyfloat, "otf", INT, 0)                                     \
    X(getnamedkeycontrol, field_getnamedkeycontrol, "ot", VOID, 0)                                 \
    X(setnamedkeycontrol, field_setnamedkeycontrol, "ott", INT, 0)                                 \
    X(getnamedkeyid, field_getnamedkeyid, "ot", INT, 0)                                            \
    X(setnamedkeyid, field_setnamedkeyid, "oti", INT, 0)                                           \
    X(movenamedkeyup, field_movenamedkeyup, "ot", INT, 0)                                          \
    X(movenamedkeydown, field_movenamedkeydown, "ot", INT, 0)                                      \
    X(controlallkey, zo_field_controlallkey, "o", INT, 0)

// Takes all five columns of a row because both expansions share one list; kind is not used here,
// just as the table entry ignores fn, kinds and fail. The fail column is the answer after a
// report: getkeyindex has -1 because 0 is a valid key index.
#define GEN_ZO_FIELD_DEFINE(name, fn, kinds, kind, fail)                                           \
    ZO_VUBWRAP_DEFINE_FAIL(field, field_scriptsource, name, fn, kinds, fail)
// The wrappers are generated after the static helpers, which must already be declared when a row
// names them. A new script function therefore needs one row, and its wrapper and table entry
// follow from it.
ZO_FIELD_SCRIPT(GEN_ZO_FIELD_DEFINE)

static const zo_tvubreg field_scripttable[] = {
#define GEN_ZO_FIELD_ENTRY(name, fn, kinds, kind, fail)                                            \
    ZO_VUBWRAP_ENTRY(field, "zo_field_", name, kind)
    ZO_FIELD_SCRIPT(GEN_ZO_FIELD_ENTRY)};

// This function is itself a row of the list, so scripts can reach it too once the table has been
// registered.
void zo_field_ginstall(zo_tvub *script)
{
    // The count comes from the array's size, so it follows the list when rows are added or
    // removed. The table is static and stays valid for the whole run, even if the engine keeps the
    // pointer.
    zo_vub_registertable(script, field_scripttable,
                         (int32_t)(sizeof(field_scripttable) / sizeof(field_scripttable[0])));
}
