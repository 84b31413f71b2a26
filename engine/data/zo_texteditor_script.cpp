// Script functions of the text document under the window toolkit's names
// "zo_winbox_texteditor" + operation; a null document is reported.
#include <iterator>

#include "engine/data/zo_texteditor.h"
#include "engine/script/zo_vubwrap.h"

// One list of rows drives everything here: it is expanded first into a wrapper function for each
// operation and then into a constant table of registration entries, so both follow the same order
// and a new operation needs only a new row. A script call reaches its wrapper through the table,
// and the wrapper is built from the row's native function, argument kinds and fallback answer. The
// finished table is either handed out with its length or registered on a script object directly.
// This string is passed to each wrapper definition as the source name.
static const char texteditor_scriptsource[] = "zo_texteditor";

// Rows: X(name, native, argument kinds, registration kind, answer after a report).
// Documents, names and pictures are answered as pointers.
#define ZO_TEXTEDITOR_SCRIPT(X)                                                                    \
    X(new, zo_winbox_texteditornew, "", VOID, 0)                                                   \
    X(load, zo_winbox_texteditorload, "t", VOID, 0)                                                \
    X(loadchunck, zo_winbox_texteditorloadchunck, "iii", VOID, 0)                                  \
    X(save, zo_winbox_texteditorsave, "ot", INT, 0)                                                \
    X(savechunck, zo_winbox_texteditorsavechunck, "oi", INT, 0)                                    \
    X(loadtxt, zo_winbox_texteditorloadtxt, "t", VOID, 0)                                          \
    X(savetxt, zo_winbox_texteditorsavetxt, "ot", INT, 0)                                          \
    X(free, zo_winbox_texteditorfree, "o", INT, 0)                                                 \
    X(createfrombuffer, zo_winbox_texteditorcreatefrombuffer, "pi", VOID, 0)                       \
    X(crunch, zo_winbox_texteditorcrunch, "oi", INT, 0)                                            \
    X(encrypt, zo_winbox_texteditorencrypt, "ot", INT, 0)                                          \
    X(decrypt, zo_winbox_texteditordecrypt, "ot", INT, 0)                                          \
    X(copy, zo_winbox_texteditorcopy, "o", VOID, 0)                                                \
    X(cmp, zo_winbox_texteditorcmp, "op", INT, -1)                                                 \
    X(cmpcase, zo_winbox_texteditorcmpcase, "op", INT, -1)                                         \
    X(getname, zo_winbox_texteditorgetname, "o", VOID, 0)                                          \
    X(setname, zo_winbox_texteditorsetname, "ot", INT, 0)                                          \
    X(insertline, zo_winbox_texteditorinsertline, "otiii", INT, 0)                                 \
    X(deleteline, zo_winbox_texteditordeleteline, "oi", INT, 0)                                    \
    X(insertblock, zo_winbox_texteditorinsertblock, "oii", INT, 0)                                 \
    X(deleteblock, zo_winbox_texteditordeleteblock, "oii", INT, 0)                                 \
    X(insertbitmap, zo_winbox_texteditorinsertbitmap, "op", INT, -1)                               \
    X(deletebitmap, zo_winbox_texteditordeletebitmap, "oi", INT, 0)                                \
    X(getnbbitmap, zo_winbox_texteditorgetnbbitmap, "o", INT, 0)                                   \
    X(getptrbitmap, zo_winbox_texteditorgetptrbitmap, "oi", VOID, 0)                               \
    X(getline, zo_winbox_texteditorgetline, "oPIIi", INT, 0)                                       \
    X(setline, zo_winbox_texteditorsetline, "otiii", INT, 0)                                       \
    X(getnbline, zo_winbox_texteditorgetnbline, "o", INT, 0)                                       \
    X(deleteallline, zo_winbox_texteditordeleteallline, "o", INT, 0)                               \
    X(converttobuffer, zo_winbox_texteditorconverttobuffer, "oPI", INT, 0)                         \
    X(getstartupcursor, zo_winbox_texteditorgetstartupcursor, "II", INT, 0)                        \
    X(setstartupcursor, zo_winbox_texteditorsetstartupcursor, "ii", INT, 0)

// Turns one row into a wrapper and leaves the registration kind unused, since only the table entry
// needs it. The cmp row, for example, passes on zo_winbox_texteditorcmp with "op" and -1. That -1
// is shared by cmp, cmpcase and insertbitmap; the other rows answer 0 after a report.
#define GEN_ZO_TEXTEDITOR_DEFINE(name, fn, kinds, kind, fail)                                      \
    ZO_VUBWRAP_DEFINE_FAIL(texteditor, texteditor_scriptsource, name, fn, kinds, fail)
// The wrappers have to be defined before the table, because a table entry receives only the prefix
// and the row name, not the native function, and finds its wrapper by them. Names such as new are
// C++ keywords, so they work only when pasted into a longer identifier or turned into a string.
ZO_TEXTEDITOR_SCRIPT(GEN_ZO_TEXTEDITOR_DEFINE)

static const zo_tvubreg texteditor_scripttable[] = {
#define GEN_ZO_TEXTEDITOR_ENTRY(name, fn, kinds, kind, fail)                                       \
    ZO_VUBWRAP_ENTRY(texteditor, "zo_winbox_texteditor", name, kind)
    ZO_TEXTEDITOR_SCRIPT(GEN_ZO_TEXTEDITOR_ENTRY)};

// Gives callers the rows without registering them. The count is written unconditionally, so it
// must point to a valid integer; with the 32 rows above it becomes 32.
const zo_tvubreg *zo_winbox_texteditorscripttable(int32_t *count)
{
    *count = (int32_t)std::size(texteditor_scripttable);
    // The static array itself is returned, not a copy: it lives as long as the program and must
    // not be freed.
    return texteditor_scripttable;
}

// Registers the same rows that zo_winbox_texteditorscripttable hands out, so a row added to the
// list shows up in both.
void zo_winbox_texteditorginstall(zo_tvub *script)
{
    // The length is taken from the array, so no number has to be kept in step with the list.
    zo_vub_registertable(script, texteditor_scripttable,
                         (int32_t)std::size(texteditor_scripttable));
}
