// Script registration of the 16-bit strings: scripts have no 16-bit values, so
// every string argument is a pointer, and a null one is refused.
#include "engine/data/zo_unicode.h"
#include "engine/script/zo_vubwrap.h"

// The row list is expanded into wrappers and then into the table that zo_unicode_ginstall
// registers. A wrapper checks the arguments of kind "o" and, after reporting a null one, answers
// the value in the row's last column; otherwise it calls the function named in the row. The four
// searches and middle need a different answer for a null first pointer than for a null second one,
// so their rows name adapters defined ahead of the list. Those adapters check the first pointer
// themselves and then call the ordinary string function. This string names the source in null
// reports.
static const char unicode_scriptsource[] = "zo_unicode";

// The searches and middle answer 0 for a null first pointer (-1 for a null second).
#define ZO_UNICODE_FIRSTCHECKED(name, type1)                                                       \
    static int32_t unicode_##name##script(type1 *a, const char16_t *b)                             \
    {                                                                                              \
        if (!a) {                                                                                  \
            zo_vubtools_error(unicode_scriptsource, __LINE__);                                     \
            return 0;                                                                              \
        }                                                                                          \
        return zo_unicode_##name(a, b);                                                            \
    }
// Each line creates an adapter, such as unicode_findscript, that the matching row names in place
// of the native function. The row's kinds "po" let a null first pointer through to the adapter,
// which reports it and answers 0, while a null pattern is stopped by the wrapper with -1. So
// find(null, "a") gives 0 and find(text, null) gives -1. Inside the macro __LINE__ is the line of
// its use, so reports from the four searches carry different line numbers.
ZO_UNICODE_FIRSTCHECKED(find, const char16_t)
ZO_UNICODE_FIRSTCHECKED(findcase, const char16_t)
ZO_UNICODE_FIRSTCHECKED(findwordonly, const char16_t)
ZO_UNICODE_FIRSTCHECKED(findcasewordonly, const char16_t)

static int32_t unicode_middlescript(char16_t *destination, const char16_t *source, int32_t start,
                                    int32_t count)
{
    // Only the destination is tested because its kind in the row is "p"; the source has kind "o"
    // and is checked by the wrapper, which answers -1. Changing the row to "ooii" would make a
    // null destination answer -1 as well.
    if (!destination) {
        // The same report call as in the search adapters, written out because middle takes two
        // more arguments than their macro allows for.
        zo_vubtools_error(unicode_scriptsource, __LINE__);
        return 0;
    }
    // The start and count go on unchanged; this adapter sets no limits on them.
    return zo_unicode_middle(destination, source, start, count);
}

// Rows: X(name, native, kinds, registration kind, value answered after a null report).
#define ZO_UNICODE_SCRIPT(X)                                                                       \
    X(ginstall, zo_unicode_ginstall, "o", INT, 0)                                                  \
    X(getchar, zo_unicode_getchar, "oi", INT, 0)                                                   \
    X(setchar, zo_unicode_setchar, "oii", INT, 0)                                                  \
    X(clear, zo_unicode_clear, "o", INT, -1)                                                       \
    X(copy, zo_unicode_copy, "oo", INT, -1)                                                        \
    X(getsize, zo_unicode_getsize, "o", INT, -1)                                                   \
    X(getcrc, zo_unicode_getcrc, "o", INT, -1)                                                     \
    X(getcrccase, zo_unicode_getcrccase, "o", INT, -1)                                             \
    X(append, zo_unicode_append, "oo", INT, -1)                                                    \
    X(appendcr, zo_unicode_appendcr, "o", INT, -1)                                                 \
    X(appendtab, zo_unicode_appendtab, "o", INT, -1)                                               \
    X(appendchar, zo_unicode_appendchar, "oi", INT, -1)                                            \
    X(appenddirseparator, zo_unicode_appenddirseparator, "o", INT, -1)                             \
    X(cmp, zo_unicode_cmp, "oo", INT, -1)                                                          \
    X(cmpcase, zo_unicode_cmpcase, "oo", INT, -1)                                                  \
    X(find, unicode_findscript, "po", INT, -1)                                                     \
    X(findcase, unicode_findcasescript, "po", INT, -1)                                             \
    X(findwordonly, unicode_findwordonlyscript, "po", INT, -1)                                     \
    X(findcasewordonly, unicode_findcasewordonlyscript, "po", INT, -1)                             \
    X(replace, zo_unicode_replace, "ooo", INT, -1)                                                 \
    X(replacecase, zo_unicode_replacecase, "ooo", INT, -1)                                         \
    X(replacewordonly, zo_unicode_replacewordonly, "ooo", INT, -1)                                 \
    X(replacecasewordonly, zo_unicode_replacecasewordonly, "ooo", INT, -1)                         \
    X(middle, unicode_middlescript, "poii", INT, -1)                                               \
    X(ucase, zo_unicode_ucase, "o", INT, 0)                                                        \
    X(lcase, zo_unicode_lcase, "o", INT, 0)                                                        \
    X(ltrim, zo_unicode_ltrim, "o", INT, 0)                                                        \
    X(rtrim, zo_unicode_rtrim, "o", INT, 0)                                                        \
    X(dectoint, zo_unicode_dectoint, "o", INT, -1)                                                 \
    X(dectolong, zo_unicode_dectolong, "o", LONG, -1)                                              \
    X(dectofloat, zo_unicode_dectofloat, "o", FLOAT, -1)                                           \
    X(inttodec, zo_unicode_inttodec, "oi", INT, 0)                                                 \
    X(inttohex, zo_unicode_inttohex, "oi", INT, 0)                                                 \
    X(inttobin, zo_unicode_inttobin, "oi", INT, 0)                                                 \
    X(longtodec, zo_unicode_longtodec, "ol", INT, 0)                                               \
    X(longtohex, zo_unicode_longtohex, "ol", INT, 0)                                               \
    X(longtobin, zo_unicode_longtobin, "ol", INT, 0)                                               \
    X(floattodec, zo_unicode_floattodec, "of", INT, 0)                                             \
    X(appenddec, zo_unicode_appenddec, "oi", INT, -1)                                              \
    X(appendhex, zo_unicode_appendhex, "oi", INT, -1)                                              \
    X(appendbin, zo_unicode_appendbin, "oi", INT, -1)                                              \
    X(appendlongdec, zo_unicode_appendlongdec, "ol", INT, -1)                                      \
    X(appendlonghex, zo_unicode_appendlonghex, "ol", INT, -1)                                      \
    X(appendlongbin, zo_unicode_appendlongbin, "ol", INT, -1)                                      \
    X(appendfloat, zo_unicode_appendfloat, "of", INT, -1)                                          \
    X(convertstr, zo_unicode_convertstr, "oo", INT, -1)                                            \
    X(getfiledirectory, zo_unicode_getfiledirectory, "oo", INT, -1)                                \
    X(getfilename, zo_unicode_getfilename, "oo", INT, -1)                                          \
    X(getfileextension, zo_unicode_getfileextension, "oo", INT, -1)

// Builds the wrapper from everything in the row but the registration kind, which only the table
// uses. The copy row, for instance, yields a wrapper for zo_unicode_copy with two checked pointers
// and -1 after a null report, whereas ucase answers 0. The last column is thus part of what
// scripts see, and changing it changes their results.
#define GEN_ZO_UNICODE_DEFINE(name, fn, kinds, kind, fail)                                         \
    ZO_VUBWRAP_DEFINE_FAIL(unicode, unicode_scriptsource, name, fn, kinds, fail)
// The wrappers must precede the table that refers to them. The ginstall row makes a wrapper for a
// function defined further down, which works because the header declares it. The long rows use
// kind "l" for their value and the float rows "f", matching the type each native function expects,
// even though int and long are both int32_t there.
ZO_UNICODE_SCRIPT(GEN_ZO_UNICODE_DEFINE)

static const zo_tvubreg unicode_scripttable[] = {
#define GEN_ZO_UNICODE_ENTRY(name, fn, kinds, kind, fail)                                          \
    ZO_VUBWRAP_ENTRY(unicode, "zo_unicode_", name, kind)
    ZO_UNICODE_SCRIPT(GEN_ZO_UNICODE_ENTRY)};
// Ties the list to the literal count used in the registration below. Adding or removing a row
// stops the build here until the number is changed; the 49 passed to zo_vub_registertable must
// then be changed too, as this check does not cover it.
static_assert(sizeof(unicode_scripttable) / sizeof(unicode_scripttable[0]) == 49,
              "49 script functions");

// Scripts can reach this through the ginstall row as well, with the script object passed as a
// checked pointer.
void zo_unicode_ginstall(zo_tvub *script)
{
    // A count above the real number of rows would read past the end of the table, and a lower one
    // would leave the last rows, such as getfileextension, unregistered.
    zo_vub_registertable(script, unicode_scripttable, 49);
}
