// The text document: fixed 512-byte text lines, each with an attribute and an
// optional picture of the document's own picture list; loaded from and saved to
// plain text and the ETXT chunk, optionally kept packed, and scrambled with a
// password. Its operations keep the window toolkit's texteditor names.
#pragma once

#include <cstdint>

struct zo_tbitmap;
struct zo_tvub;
struct zo_tvubreg;

enum {
    ZO_TEXTEDITOR_LINESIZE = 512, // bytes of a line cell: at most 511 characters and a zero
    ZO_TEXTEDITOR_ENTRYSIZE = 8,  // bytes of a line entry as stored
};

// The attribute and picture of one line; line i belongs to entry i.
struct zo_ttexteditorentry {
    int32_t attribute;
    int32_t picture; // index in the document's picture list, -1 for none
};

struct zo_ttexteditor {
    char name[512];
    int32_t nbline;
    char *line; // nbline cells of 512 bytes, zeros behind each terminator; the packed
                // lines while level is not 0
    int32_t nbentry;
    zo_ttexteditorentry *entry; // the packed entries (little-endian pairs) while packed
    int32_t nbbitmap;
    zo_tbitmap **bitmap; // owned by the document
    int32_t level;       // 0 plain, else the compressor method (1 to 5) of the packed blocks
    int32_t linesize;    // packed size of the lines, or nbline x 512 as last computed
    int32_t entrysize;   // packed size of the entries, or nbentry x 8 as last computed
};

// Records and files. A missing or empty file loads as an empty document; a chunk
// that cannot be read answers null.
zo_ttexteditor *zo_winbox_texteditornew();
void zo_winbox_texteditorfree(zo_ttexteditor *document);
zo_ttexteditor *zo_winbox_texteditorcopy(zo_ttexteditor *document);
zo_ttexteditor *zo_winbox_texteditorload(const char *name);
zo_ttexteditor *zo_winbox_texteditorloadchunck(int32_t file, int32_t limit, int32_t start);
void zo_winbox_texteditorsave(zo_ttexteditor *document, const char *name);
// A null document writes an empty ETXT chunk.
void zo_winbox_texteditorsavechunck(zo_ttexteditor *document, int32_t file);
zo_ttexteditor *zo_winbox_texteditorloadtxt(const char *name);
// The lines of a text file's bytes, read as zo_winbox_texteditorloadtxt reads the file.
zo_ttexteditor *zo_winbox_texteditorfromtxt(const uint8_t *bytes, int32_t length);
void zo_winbox_texteditorsavetxt(zo_ttexteditor *document, const char *name);
zo_ttexteditor *zo_winbox_texteditorcreatefrombuffer(const char *text, int32_t length);
// The lines, each followed by a line feed, in one new block (zo_mem) of *length
// bytes; null and 0 for a null or empty document.
void zo_winbox_texteditorconverttobuffer(zo_ttexteditor *document, char **text, int32_t *length);

// Level: 0 unpacks; 1 to 5 pack lines and entries with that compressor method.
void zo_winbox_texteditorcrunch(zo_ttexteditor *document, int32_t level);
void zo_winbox_texteditorencrypt(zo_ttexteditor *document, const char *password);
void zo_winbox_texteditordecrypt(zo_ttexteditor *document, const char *password);

// 0 when equal, -1 otherwise (also when either is null); cmpcase ignores ASCII case
// in the names and the texts.
int32_t zo_winbox_texteditorcmp(zo_ttexteditor *document, zo_ttexteditor *other);
int32_t zo_winbox_texteditorcmpcase(zo_ttexteditor *document, zo_ttexteditor *other);

char *zo_winbox_texteditorgetname(zo_ttexteditor *document);
void zo_winbox_texteditorsetname(zo_ttexteditor *document, const char *name);

// Lines. Position -1 appends; 0 to the line count inserts before that line; any
// other position does nothing. A picture index outside the list is stored as -1.
void zo_winbox_texteditorinsertline(zo_ttexteditor *document, const char *text, int32_t attribute,
                                    int32_t picture, int32_t position);
// For 0 <= index < line count; otherwise null and zeros. Outputs may be null.
void zo_winbox_texteditorgetline(zo_ttexteditor *document, char **text, int32_t *attribute,
                                 int32_t *picture, int32_t index);
void zo_winbox_texteditorsetline(zo_ttexteditor *document, const char *text, int32_t attribute,
                                 int32_t picture, int32_t index);
void zo_winbox_texteditordeleteline(zo_ttexteditor *document, int32_t index);
// n zeroed lines (entries: attribute 0, picture 0) at the index, or n lines deleted.
void zo_winbox_texteditorinsertblock(zo_ttexteditor *document, int32_t index, int32_t n);
void zo_winbox_texteditordeleteblock(zo_ttexteditor *document, int32_t index, int32_t n);
void zo_winbox_texteditordeleteallline(zo_ttexteditor *document);
int32_t zo_winbox_texteditorgetnbline(zo_ttexteditor *document);

// Pictures.
int32_t zo_winbox_texteditorgetnbbitmap(zo_ttexteditor *document);
int32_t zo_winbox_texteditorinsertbitmap(zo_ttexteditor *document, zo_tbitmap *picture);
// Removes the picture from the list without freeing it; entries follow the indices.
void zo_winbox_texteditordeletebitmap(zo_ttexteditor *document, int32_t index);
zo_tbitmap *zo_winbox_texteditorgetptrbitmap(zo_ttexteditor *document, int32_t index);

// The text editor tool's start-up cursor, kept in the window toolkit's state.
void zo_winbox_texteditorgetstartupcursor(int32_t *a, int32_t *b);
void zo_winbox_texteditorsetstartupcursor(int32_t a, int32_t b);

// Script functions "zo_winbox_texteditor" + operation, registered alone.
void zo_winbox_texteditorginstall(zo_tvub *script);
// The same functions as registration rows (count set to their number): the window
// toolkit's registration (zo_winbox_ginstall) places them in its order.
const zo_tvubreg *zo_winbox_texteditorscripttable(int32_t *count);
