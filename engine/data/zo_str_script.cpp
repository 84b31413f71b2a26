// Script registration of the 512-byte strings: buffers that change (and the texts
// of getchar, find and findcase) are pointers that must not be null; every other
// text is a script string copied into a local buffer.
#include "engine/data/zo_str.h"
#include "engine/script/zo_vubwrap.h"

// Makes the string functions callable from scripts. One row list is expanded twice: first into a
// wrapper around each zo_str_ function, then into a table entry for each wrapper, so the two
// cannot drift apart. zo_str_ginstall hands the finished table to the script object, and a script
// call then passes through the wrapper, which deals with null pointers and script strings before
// the string function runs. This text is the source name given to every wrapper.
static const char str_scriptsource[] = "zo_str";

// Rows: X(name, kinds, registration kind, value answered after a null report).
#define ZO_STR_SCRIPT(X)                                                                           \
    X(ginstall, "o", INT, 0)                                                                       \
    X(getchar, "oi", INT, 0)                                                                       \
    X(setchar, "oii", INT, 0)                                                                      \
    X(clear, "o", INT, -1)                                                                         \
    X(copy, "ot", INT, -1)                                                                         \
    X(getsize, "t", INT, 0)                                                                        \
    X(getcrc, "t", INT, 0)                                                                         \
    X(getcrccase, "t", INT, 0)                                                                     \
    X(append, "ot", INT, -1)                                                                       \
    X(appendcr, "o", INT, -1)                                                                      \
    X(appendtab, "o", INT, -1)                                                                     \
    X(appendchar, "oi", INT, -1)                                                                   \
    X(appenddirseparator, "o", INT, 0)                                                             \
    X(cmp, "tt", INT, 0)                                                                           \
    X(cmpcase, "tt", INT, 0)                                                                       \
    X(find, "ot", INT, 0)                                                                          \
    X(findcase, "ot", INT, 0)                                                                      \
    X(findwordonly, "tt", INT, 0)                                                                  \
    X(findcasewordonly, "tt", INT, 0)                                                              \
    X(replace, "ott", INT, 0)                                                                      \
    X(replacecase, "ott", INT, 0)                                                                  \
    X(replacewordonly, "ott", INT, 0)                                                              \
    X(replacecasewordonly, "ott", INT, 0)                                                          \
    X(middle, "otii", INT, 0)                                                                      \
    X(ucase, "o", INT, 0)                                                                          \
    X(lcase, "o", INT, 0)                                                                          \
    X(ltrim, "o", INT, 0)                                                                          \
    X(rtrim, "o", INT, 0)                                                                          \
    X(dectoint, "t", INT, 0)                                                                       \
    X(dectolong, "t", LONG, 0)                                                                     \
    X(dectofloat, "t", FLOAT, 0)                                                                   \
    X(inttodec, "oi", INT, 0)                                                                      \
    X(inttohex, "oi", INT, 0)                                                                      \
    X(inttobin, "oi", INT, 0)                                                                      \
    X(longtodec, "ol", INT, 0)                                                                     \
    X(longtohex, "ol", INT, 0)                                                                     \
    X(longtobin, "ol", INT, 0)                                                                     \
    X(floattodec, "of", INT, 0)                                                                    \
    X(appenddec, "oi", INT, -1)                                                                    \
    X(appendhex, "oi", INT, -1)                                                                    \
    X(appendbin, "oi", INT, -1)                                                                    \
    X(appendlongdec, "ol", INT, -1)                                                                \
    X(appendlonghex, "ol", INT, -1)                                                                \
    X(appendlongbin, "ol", INT, -1)                                                                \
    X(appendfloat, "of", INT, -1)                                                                  \
    X(convertunicode, "oo", INT, -1)                                                               \
    X(getfiledirectory, "ot", INT, -1)                                                             \
    X(getfilename, "ot", INT, -1)                                                                  \
    X(getfileextension, "ot", INT, -1)

// Turns one row into one wrapper. The name is pasted onto zo_str_, so the row getchar needs a
// function zo_str_getchar declared in zo_str.h, and kinds needs one letter per parameter of that
// function, in order: "otii" stands for the four of zo_str_middle. The registration kind is not
// used here, only in the table entry. The fail value belongs to the wrapper alone: zo_str_find
// itself answers -1 for a null text, while its row answers 0.
#define GEN_ZO_STR_DEFINE(name, kinds, kind, fail)                                                 \
    ZO_VUBWRAP_DEFINE_FAIL(str, str_scriptsource, name, zo_str_##name, kinds, fail)
// Defines all the wrappers at this point, ahead of the table built from the same rows. The rows
// stand side by side without separators, so whatever macro is passed as X must bring its own
// punctuation: a whole definition here, an element with its comma in the table. The ginstall row
// can name zo_str_ginstall before its body appears because zo_str.h declares it.
ZO_STR_SCRIPT(GEN_ZO_STR_DEFINE)

static const zo_tvubreg str_scripttable[] = {
#define GEN_ZO_STR_ENTRY(name, kinds, kind, fail) ZO_VUBWRAP_ENTRY(str, "zo_str_", name, kind)
    ZO_STR_SCRIPT(GEN_ZO_STR_ENTRY)};
// Adding or removing a row stops the build here until the number is changed. The same 49 is
// written again in zo_str_ginstall, which this check does not cover, so change both together; a
// smaller count there would leave the last rows unregistered, a larger one would run past the
// table.
static_assert(sizeof(str_scripttable) / sizeof(str_scripttable[0]) == 49, "49 script functions");

// Also listed as a row of its own, so a script that has the functions can pass on a script object
// to have them installed there.
void zo_str_ginstall(zo_tvub *script)
{
    // The table has static storage, so its address stays valid after this call returns.
    zo_vub_registertable(script, str_scripttable, 49);
}
