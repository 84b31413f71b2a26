// The text document: records, lines and entries, pictures, plain text in and out,
// packing with the compressor, the password scrambling and the comparisons.
#include "engine/data/zo_texteditor.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/winbox/zo_winbox.h"

#include <cstring>

// Keeps a document as two parallel arrays, 512-byte line cells and entries with an attribute and a
// picture index, beside a list of pictures that the entries refer to. The field level tells which
// form both arrays are in: 0 is plain and can be indexed, another value is the packing method and
// the pointers then lead to packed blocks. Functions that read or change cells therefore call
// zo_winbox_texteditorcrunch with 0 first, and the document stays plain until a caller asks for a
// level again. Plain text comes in through texteditor_fromtext and goes out through
// texteditor_join.
static const char texteditor_source[] = "zo_texteditor";

// ---------------------------------------------------------------------------
// Cells

static char *texteditor_cell(zo_ttexteditor *d, int32_t i)
{
    // Meaningful only at level 0. The index is widened before the multiplication because 4194304
    // lines of 512 bytes already exceed an int32.
    return d->line + (intptr_t)i * ZO_TEXTEDITOR_LINESIZE;
}

// A line cell holds the text cut to 511 characters and zeros behind it, so that
// all 512 bytes are defined when the cell is packed or stored.
static void texteditor_setcell(char *cell, const char *text)
{
    // Clearing first also supplies the terminator: the loop writes index 510 at most, so byte 511
    // stays zero. A null text leaves an empty line.
    std::memset(cell, 0, ZO_TEXTEDITOR_LINESIZE);
    for (int32_t i = 0; text && i < ZO_TEXTEDITOR_LINESIZE - 1 && text[i]; i++)
        cell[i] = text[i];
}

// An index that names no listed picture is stored as -1, so pictures must be inserted before the
// lines that use them. With 3 pictures, 2 is kept and 3 becomes -1.
static int32_t texteditor_picture(zo_ttexteditor *d, int32_t picture)
{
    return (picture >= 0 && picture < d->nbbitmap) ? picture : -1;
}

// The line and entry arrays grow and shrink together.
static bool texteditor_insert(zo_ttexteditor *d, int32_t index, int32_t n)
{
    // An index equal to nbline is accepted and appends. The document must be plain already, since
    // a packed block cannot grow as an array.
    if (n <= 0 || index < 0 || index > d->nbline)
        return false;
    if (!zo_array_insertblockdebug(&d->nbline, (void **)&d->line, ZO_TEXTEDITOR_LINESIZE, index, n,
                                   texteditor_source, __LINE__))
        return false;
    if (!zo_array_insertblockdebug(&d->nbentry, (void **)&d->entry,
                                   (int32_t)sizeof(zo_ttexteditorentry), index, n,
                                   texteditor_source, __LINE__)) {
        // The lines have grown but the entries could not, so the new lines are taken out again;
        // otherwise nbline and nbentry would differ and a line would have no entry.
        zo_array_deleteblockdebug(&d->nbline, (void **)&d->line, ZO_TEXTEDITOR_LINESIZE, index, n,
                                  texteditor_source, __LINE__);
        return false;
    }
    // In plain form both sizes follow from the counts, so 3 lines give a linesize of 1536. In
    // packed form the same fields hold the packed sizes instead.
    d->linesize = d->nbline * ZO_TEXTEDITOR_LINESIZE;
    d->entrysize = d->nbentry * ZO_TEXTEDITOR_ENTRYSIZE;
    return true;
}

// Drops the lines in whichever form they are and leaves an empty plain document ready for
// insertions. The name and the pictures are kept.
static void texteditor_freelines(zo_ttexteditor *d)
{
    if (d->level != 0) {
        // packed blocks are plain allocations, not arrays
        zo_mem_deallocdebug(d->line, texteditor_source, __LINE__);
        zo_mem_deallocdebug(d->entry, texteditor_source, __LINE__);
        d->line = nullptr;
        d->entry = nullptr;
        d->nbline = d->nbentry = 0;
    } else {
        zo_array_freedebug(&d->nbline, (void **)&d->line, texteditor_source, __LINE__);
        zo_array_freedebug(&d->nbentry, (void **)&d->entry, texteditor_source, __LINE__);
    }
    d->level = 0;
    d->linesize = d->entrysize = 0;
}

// ---------------------------------------------------------------------------
// Records

zo_ttexteditor *zo_winbox_texteditornew()
{
    // Zeroed memory already is a valid empty document: level 0, no lines, no pictures and an empty
    // name.
    return (zo_ttexteditor *)zo_mem_clearallocdebug((int32_t)sizeof(zo_ttexteditor),
                                                    texteditor_source, __LINE__);
}

void zo_winbox_texteditorfree(zo_ttexteditor *document)
{
    if (!document)
        return;
    // The lines go through the helper because level decides how their memory is released.
    texteditor_freelines(document);
    // The document owns its listed pictures, so one handed to zo_winbox_texteditorinsertbitmap is
    // freed here with it.
    for (int32_t i = 0; i < document->nbbitmap; i++)
        zo_bitmap_free(document->bitmap[i]);
    zo_array_freedebug(&document->nbbitmap, (void **)&document->bitmap, texteditor_source,
                       __LINE__);
    zo_mem_deallocdebug(document, texteditor_source, __LINE__);
}

zo_ttexteditor *zo_winbox_texteditorcopy(zo_ttexteditor *document)
{
    if (!document)
        return nullptr;
    // The source itself is unpacked and stays so. The copy is plain too, whatever level the source
    // had before.
    zo_winbox_texteditorcrunch(document, 0);
    zo_ttexteditor *copy = zo_winbox_texteditornew();
    std::memcpy(copy->name, document->name, sizeof copy->name);
    // The insertion allocates both arrays and sets the sizes, after which the cells can be copied
    // as whole blocks.
    if (document->nbline > 0 && texteditor_insert(copy, 0, document->nbline)) {
        std::memcpy(copy->line, document->line, (size_t)document->nbline * ZO_TEXTEDITOR_LINESIZE);
        std::memcpy(copy->entry, document->entry,
                    (size_t)document->nbentry * sizeof(zo_ttexteditorentry));
    }
    // Pictures are duplicated, not shared, because each document frees its own. They keep their
    // positions, so the picture indices copied with the entries still fit.
    if (document->nbbitmap > 0 &&
        zo_array_insertblockdebug(&copy->nbbitmap, (void **)&copy->bitmap,
                                  (int32_t)sizeof(zo_tbitmap *), 0, document->nbbitmap,
                                  texteditor_source, __LINE__))
        for (int32_t i = 0; i < copy->nbbitmap; i++)
            copy->bitmap[i] = zo_bitmap_copy(document->bitmap[i]);
    return copy;
}

char *zo_winbox_texteditorgetname(zo_ttexteditor *document)
{
    return document ? document->name : nullptr;
}

void zo_winbox_texteditorsetname(zo_ttexteditor *document, const char *name)
{
    if (document)
        zo_str_copy(document->name, name);
}

// ---------------------------------------------------------------------------
// Lines

void zo_winbox_texteditorinsertline(zo_ttexteditor *document, const char *text, int32_t attribute,
                                    int32_t picture, int32_t position)
{
    if (!document)
        return;
    zo_winbox_texteditorcrunch(document, 0);
    // Resolved after the unpacking and not before, since unpacking damaged data empties the
    // document and so changes nbline.
    if (position == -1)
        position = document->nbline;
    // A position below -1 or beyond the end is refused here, before a cell is written.
    if (!texteditor_insert(document, position, 1))
        return;
    texteditor_setcell(texteditor_cell(document, position), text);
    document->entry[position].attribute = attribute;
    document->entry[position].picture = texteditor_picture(document, picture);
}

void zo_winbox_texteditorgetline(zo_ttexteditor *document, char **text, int32_t *attribute,
                                 int32_t *picture, int32_t index)
{
    // These are the answers for a null document or an index out of range. Since 0 is also a valid
    // picture index, only the null text tells that there was no such line.
    char *t = nullptr;
    int32_t a = 0, p = 0;
    if (document && index >= 0 && index < document->nbline) {
        zo_winbox_texteditorcrunch(document, 0);
        // Points into the line array itself, so it is no longer valid once lines are inserted or
        // deleted, or the document is packed or freed.
        t = texteditor_cell(document, index);
        a = document->entry[index].attribute;
        p = document->entry[index].picture;
    }
    if (text)
        *text = t;
    if (attribute)
        *attribute = a;
    if (picture)
        *picture = p;
}

void zo_winbox_texteditorsetline(zo_ttexteditor *document, const char *text, int32_t attribute,
                                 int32_t picture, int32_t index)
{
    // Only existing lines can be set: index nbline is refused here, whereas an insertion at that
    // index appends.
    if (!document || index < 0 || index >= document->nbline)
        return;
    zo_winbox_texteditorcrunch(document, 0);
    texteditor_setcell(texteditor_cell(document, index), text);
    document->entry[index].attribute = attribute;
    document->entry[index].picture = texteditor_picture(document, picture);
}

void zo_winbox_texteditordeleteline(zo_ttexteditor *document, int32_t index)
{
    zo_winbox_texteditordeleteblock(document, index, 1);
}

void zo_winbox_texteditorinsertblock(zo_ttexteditor *document, int32_t index, int32_t n)
{
    if (!document)
        return;
    zo_winbox_texteditorcrunch(document, 0);
    // Unlike in zo_winbox_texteditorinsertline, -1 does not stand for the end here; the helper
    // refuses a negative index.
    texteditor_insert(document, index, n);
}

void zo_winbox_texteditordeleteblock(zo_ttexteditor *document, int32_t index, int32_t n)
{
    // A block that runs past the end is refused whole, not shortened: with 10 lines, index 8 and n
    // 3 fail because only 2 remain. Subtracting instead of adding index and n keeps a huge n from
    // overflowing.
    if (!document || n <= 0 || index < 0 || index >= document->nbline ||
        n > document->nbline - index)
        return;
    zo_winbox_texteditorcrunch(document, 0);
    zo_array_deleteblockdebug(&document->nbline, (void **)&document->line, ZO_TEXTEDITOR_LINESIZE,
                              index, n, texteditor_source, __LINE__);
    zo_array_deleteblockdebug(&document->nbentry, (void **)&document->entry,
                              (int32_t)sizeof(zo_ttexteditorentry), index, n, texteditor_source,
                              __LINE__);
    document->linesize = document->nbline * ZO_TEXTEDITOR_LINESIZE;
    document->entrysize = document->nbentry * ZO_TEXTEDITOR_ENTRYSIZE;
}

void zo_winbox_texteditordeleteallline(zo_ttexteditor *document)
{
    // No unpacking is needed first, as the helper releases packed blocks as well as arrays.
    if (document)
        texteditor_freelines(document);
}

int32_t zo_winbox_texteditorgetnbline(zo_ttexteditor *document)
{
    return document ? document->nbline : 0;
}

// ---------------------------------------------------------------------------
// Pictures

int32_t zo_winbox_texteditorgetnbbitmap(zo_ttexteditor *document)
{
    return document ? document->nbbitmap : 0;
}

// Answers the index to store in line entries. The document takes the picture over on success;
// after -1 it still belongs to the caller.
int32_t zo_winbox_texteditorinsertbitmap(zo_ttexteditor *document, zo_tbitmap *picture)
{
    if (!document || !picture)
        return -1;
    // a listed picture of the same name is replaced in place
    for (int32_t i = 0; i < document->nbbitmap; i++) {
        zo_tbitmap *listed = document->bitmap[i];
        // Names are matched without case. The replacement keeps the index, so lines that referred
        // to the old picture now refer to the new one.
        if (listed && zo_str_cmpcase(zo_bitmap_getname(listed), zo_bitmap_getname(picture)) == 0) {
            // The same picture may be inserted twice; freeing it then would leave the list with a
            // dead pointer.
            if (listed != picture)
                zo_bitmap_free(listed);
            document->bitmap[i] = picture;
            return i;
        }
    }
    int32_t index = document->nbbitmap;
    zo_tbitmap **cell = (zo_tbitmap **)zo_array_insertcelldebug(
        &document->nbbitmap, (void **)&document->bitmap, (int32_t)sizeof(zo_tbitmap *), index,
        texteditor_source, __LINE__);
    if (!cell)
        return -1;
    *cell = picture;
    return index;
}

void zo_winbox_texteditordeletebitmap(zo_ttexteditor *document, int32_t index)
{
    if (!document || index < 0 || index >= document->nbbitmap)
        return;
    // The entries are renumbered below, which needs them in plain form.
    zo_winbox_texteditorcrunch(document, 0);
    zo_array_deletecelldebug(&document->nbbitmap, (void **)&document->bitmap,
                             (int32_t)sizeof(zo_tbitmap *), index, texteditor_source, __LINE__);
    // Indices behind the removed picture move down by one and lines that used it lose theirs.
    // After picture 1 of 4 is deleted, entries holding 0, 1, 2, 3 hold 0, -1, 1, 2.
    for (int32_t i = 0; i < document->nbentry; i++) {
        int32_t &p = document->entry[i].picture;
        if (p == index)
            p = -1;
        else if (p > index)
            p--;
    }
}

zo_tbitmap *zo_winbox_texteditorgetptrbitmap(zo_ttexteditor *document, int32_t index)
{
    if (!document || index < 0 || index >= document->nbbitmap)
        return nullptr;
    // The picture stays owned by the document and must not be freed by the caller.
    return document->bitmap[index];
}

void zo_winbox_texteditorgetstartupcursor(int32_t *a, int32_t *b)
{
    if (a)
        *a = ptr_twinbox->texteditorstartupcursor[0];
    if (b)
        *b = ptr_twinbox->texteditorstartupcursor[1];
}

void zo_winbox_texteditorsetstartupcursor(int32_t a, int32_t b)
{
    // The pair is kept in the shared ptr_twinbox and not in a document, so one setting serves them
    // all.
    ptr_twinbox->texteditorstartupcursor[0] = a;
    ptr_twinbox->texteditorstartupcursor[1] = b;
}

// ---------------------------------------------------------------------------
// Plain text

// Bytes into lines: LF starts a line, CR is dropped, a zero byte ends the text of a
// buffer; a TAB of a text file becomes two blanks and the TAB itself.
static zo_ttexteditor *texteditor_fromtext(const uint8_t *text, int32_t length, bool file)
{
    zo_ttexteditor *d = zo_winbox_texteditornew();
    // No bytes give a document without lines, whereas a single line feed gives two empty ones.
    if (!text || length <= 0)
        return d;
    char cell[ZO_TEXTEDITOR_LINESIZE];
    int32_t used = 0;
    // Appends the collected characters as a line with attribute -1 and no picture, then starts
    // over with an empty cell.
    auto flush = [&]() {
        cell[used] = 0;
        zo_winbox_texteditorinsertline(d, cell, -1, -1, -1);
        used = 0;
    };
    auto put = [&](uint8_t c) {
        // Characters past the 511th of a line are dropped until the next line feed; they do not
        // run on into another line. The last byte stays free for the terminator.
        if (used < ZO_TEXTEDITOR_LINESIZE - 1)
            cell[used++] = (char)c;
    };
    for (int32_t i = 0; i < length; i++) {
        uint8_t c = text[i];
        if (c == 10) {
            flush();
        } else if (c == 13) {
        } else if (c == 9 && file) {
            put(' ');
            put(' ');
            put(9);
        } else if (c == 0) {
            // In a file a zero byte is skipped and reading goes on; in a buffer it ends the text
            // even before length is reached.
            if (!file)
                break;
        } else {
            put(c);
        }
    }
    // Stores what follows the last line feed, even when that is nothing: "a", LF, "b" gives two
    // lines, and a further LF at the end adds a third, empty one.
    flush();
    return d;
}

zo_ttexteditor *zo_winbox_texteditorloadtxt(const char *name)
{
    int32_t size = zo_file_getsize(name);
    // An empty file and one that cannot be opened both answer an empty document, so the caller
    // cannot tell them apart by the result.
    if (size <= 0)
        return zo_winbox_texteditornew();
    int32_t h = -1;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return zo_winbox_texteditornew();
    uint8_t *bytes = (uint8_t *)zo_mem_allocdebug(size, texteditor_source, __LINE__);
    int32_t got = zo_file_read(h, bytes, size);
    zo_file_close(h);
    // Only the bytes really read are converted; a failed read counts as none and gives an empty
    // document.
    zo_ttexteditor *d = texteditor_fromtext(bytes, got > 0 ? got : 0, true);
    zo_mem_deallocdebug(bytes, texteditor_source, __LINE__);
    return d;
}

zo_ttexteditor *zo_winbox_texteditorfromtxt(const uint8_t *bytes, int32_t length)
{
    // Follows the rules of a text file although the bytes are in memory: TABs are widened and zero
    // bytes skipped.
    return texteditor_fromtext(bytes, length, true);
}

zo_ttexteditor *zo_winbox_texteditorcreatefrombuffer(const char *text, int32_t length)
{
    if (!text || length == 0)
        return zo_winbox_texteditornew();
    return texteditor_fromtext((const uint8_t *)text, length, false);
}

// The lines joined with line feeds, with or without one after the last line.
static char *texteditor_join(zo_ttexteditor *d, bool lastfeed, int32_t *length)
{
    *length = 0;
    if (!d || d->nbline == 0)
        return nullptr;
    zo_winbox_texteditorcrunch(d, 0);
    // Summed in 64 bits because the total may exceed an int32, which the test below then refuses.
    // Lines "ab" and "c" give 3 + 2 = 5 bytes, or 4 without the last feed.
    int64_t total = 0;
    for (int32_t i = 0; i < d->nbline; i++)
        total += zo_str_getsize(texteditor_cell(d, i)) + 1;
    if (!lastfeed)
        total--;
    // A single empty line without a last feed comes to 0 bytes and answers null with length 0, as
    // does a document that unpacking has emptied.
    if (total <= 0 || total > INT32_MAX)
        return nullptr;
    // The block has exactly the counted size and no terminator, so it must be used with its
    // length. The caller frees it.
    char *text = (char *)zo_mem_allocdebug((int32_t)total, texteditor_source, __LINE__);
    int32_t at = 0;
    for (int32_t i = 0; i < d->nbline; i++) {
        const char *cell = texteditor_cell(d, i);
        int32_t n = zo_str_getsize(cell);
        std::memcpy(text + at, cell, (size_t)n);
        at += n;
        if (lastfeed || i + 1 < d->nbline)
            text[at++] = 10;
    }
    *length = at;
    return text;
}

void zo_winbox_texteditorsavetxt(zo_ttexteditor *document, const char *name)
{
    if (!document)
        return;
    int32_t length = 0;
    // No feed is written after the last line, because loading starts a line after each feed: "a"
    // and "b" are saved as 3 bytes and load as two lines again.
    char *text = texteditor_join(document, false, &length);
    int32_t h = -1;
    // The file is replaced even when there is no text, so a document without lines leaves an empty
    // file.
    zo_file_openreplace(name, &h);
    if (h >= 0) {
        if (length > 0)
            zo_file_write(h, text, length);
        zo_file_close(h);
    }
    zo_mem_deallocdebug(text, texteditor_source, __LINE__);
}

void zo_winbox_texteditorconverttobuffer(zo_ttexteditor *document, char **text, int32_t *length)
{
    int32_t n = 0;
    char *t = texteditor_join(document, true, &n);
    // The buffer passes to the caller, who frees it. Without a place to put it, it is freed at
    // once and only the length is answered.
    if (text)
        *text = t;
    else
        zo_mem_deallocdebug(t, texteditor_source, __LINE__);
    if (length)
        *length = n;
}

// ---------------------------------------------------------------------------
// Packing

// Packs bytes with the method into a block shrunk to the packed size; null when the
// data cannot be packed.
static void *texteditor_pack(const void *data, int32_t bytes, int32_t method, int32_t *packed)
{
    // The packed size is not known beforehand, so the block is first allocated at the capacity the
    // packer asks for and cut down afterwards.
    int32_t capacity = zo_crunch_getsize(bytes);
    if (capacity <= 0)
        return nullptr;
    void *block = zo_mem_allocdebug(capacity, texteditor_source, __LINE__);
    // Goes in as the number of plain bytes and comes back as the number of packed ones.
    int32_t size = bytes;
    if (zo_crunch_pack(data, nullptr, block, 0, &size, method) != 0 || size <= 0) {
        zo_mem_deallocdebug(block, texteditor_source, __LINE__);
        return nullptr;
    }
    *packed = size;
    return zo_mem_reallocdebug(block, size, texteditor_source, __LINE__);
}

// Rewrites the entries in place as little-endian attribute and picture, so that packed data does
// not depend on the machine's byte order. Both values are read before the first byte is written,
// because the bytes overlay the fields. The entries must not be used as numbers until
// texteditor_entriesfromle has turned them back.
static void texteditor_entriestole(zo_ttexteditorentry *e, int32_t n)
{
    for (int32_t i = 0; i < n; i++) {
        uint32_t attribute = (uint32_t)e[i].attribute, picture = (uint32_t)e[i].picture;
        uint8_t *b = (uint8_t *)&e[i];
        zo_sys_putle32(b, attribute);
        zo_sys_putle32(b + 4, picture);
    }
}

static void texteditor_entriesfromle(zo_ttexteditorentry *e, int32_t n)
{
    for (int32_t i = 0; i < n; i++) {
        const uint8_t *b = (const uint8_t *)&e[i];
        int32_t attribute = (int32_t)zo_sys_getle32(b);
        int32_t picture = (int32_t)zo_sys_getle32(b + 4);
        e[i].attribute = attribute;
        e[i].picture = picture;
    }
}

// Every line ends within its cell and is followed by zeros.
static void texteditor_tidylines(zo_ttexteditor *d)
{
    for (int32_t i = 0; i < d->nbline; i++) {
        char *cell = texteditor_cell(d, i);
        // Set before the length is measured, so that strlen stays inside the cell even when the
        // data came without a terminator.
        cell[ZO_TEXTEDITOR_LINESIZE - 1] = 0;
        size_t n = std::strlen(cell);
        std::memset(cell + n, 0, ZO_TEXTEDITOR_LINESIZE - n);
    }
}

// Unpacks a packed block of the lines or the entries into a new array of n cells;
// false (nothing allocated) when the block does not unpack to exactly that size.
static bool texteditor_unpackarray(const void *packed, int32_t packedsize, int32_t method,
                                   int32_t n, int32_t cellsize, void **cells)
{
    // The array functions get the address of this local count, so the document's own counts are
    // left alone.
    int32_t count = 0;
    *cells = nullptr;
    zo_array_createdebug(&count, cells, cellsize, n, texteditor_source, __LINE__);
    if (!*cells)
        return false;
    // The unpacker takes the addresses of both pointers, so it is given copies; *cells must keep
    // the start of the array for the freeing below.
    void *source = const_cast<void *>(packed), *destination = *cells;
    if (zo_crunch_unpackbounded(&source, packedsize, &destination, n * cellsize, method) != 0) {
        zo_array_freedebug(&count, cells, texteditor_source, __LINE__);
        return false;
    }
    return true;
}

// Packed documents and saved ones keep their pictures in storage state 6.
static void texteditor_crunchpictures(zo_ttexteditor *d)
{
    for (int32_t i = 0; i < d->nbbitmap; i++)
        if (d->bitmap[i])
            zo_bitmap_crunch(d->bitmap[i], 6);
}

// Brings lines and entries to the wanted level. A change from one packing method to another goes
// through the plain form, as both steps below then run, while level 0 stops after the unpacking.
// nbline stays valid in packed form and may be read without unpacking. Pointers to cells do not
// outlive a change of level.
void zo_winbox_texteditorcrunch(zo_ttexteditor *document, int32_t level)
{
    zo_ttexteditor *d = document;
    if (!d || level < 0 || level > ZO_CRUNCH_LZHUFFMAN)
        return;
    if (d->nbline == 0) {
        // a document without lines is always plain
        if (d->level != 0)
            texteditor_freelines(d);
        return;
    }
    // Makes the frequent call with level 0 cheap for a document that is already plain.
    if (level == d->level)
        return;
    if (d->level != 0) {
        void *lines = nullptr, *entries = nullptr;
        int32_t n = d->nbline;
        // The entries are tried only after the lines have unpacked; if either fails, its pointer
        // stays null. The old blocks are still needed here and are released only afterwards.
        bool ok = texteditor_unpackarray(d->line, d->linesize, d->level, n, ZO_TEXTEDITOR_LINESIZE,
                                         &lines) &&
                  texteditor_unpackarray(d->entry, d->entrysize, d->level, n,
                                         (int32_t)sizeof(zo_ttexteditorentry), &entries);
        zo_mem_deallocdebug(d->line, texteditor_source, __LINE__);
        zo_mem_deallocdebug(d->entry, texteditor_source, __LINE__);
        d->line = (char *)lines;
        d->entry = (zo_ttexteditorentry *)entries;
        d->level = 0;
        if (!ok) {
            // the loader checks every packed block, so only damage in memory gets here
            zo_winbox_printconsol("zo_winbox_texteditorcrunch() error: damaged packed text!");
            // The lines may have unpacked although the entries did not, so a real array can be
            // left to free. The count is set again before the second call because the first one
            // received its address. The document ends empty and plain, with name and pictures
            // kept.
            int32_t count = n;
            zo_array_freedebug(&count, (void **)&d->line, texteditor_source, __LINE__);
            count = n;
            zo_array_freedebug(&count, (void **)&d->entry, texteditor_source, __LINE__);
            d->nbline = d->nbentry = 0;
            d->linesize = d->entrysize = 0;
            return;
        }
        texteditor_entriesfromle(d->entry, n);
        d->nbentry = n;
        d->linesize = n * ZO_TEXTEDITOR_LINESIZE;
        d->entrysize = n * ZO_TEXTEDITOR_ENTRYSIZE;
    }
    // Clears leftovers behind each text, so that equal lines are packed as equal bytes.
    texteditor_tidylines(d);
    if (level == 0)
        return;
    // Done before the text is tried, so the pictures are crunched even when the lines then stay
    // plain.
    texteditor_crunchpictures(d);
    int64_t linebytes = (int64_t)d->nbline * ZO_TEXTEDITOR_LINESIZE;
    int64_t entrybytes = (int64_t)d->nbentry * ZO_TEXTEDITOR_ENTRYSIZE;
    // With cells of 512 bytes the limit is 2097151 lines; a longer document stays plain.
    if (linebytes > INT32_MAX / 2 || entrybytes > INT32_MAX / 2)
        return;
    texteditor_entriestole(d->entry, d->nbentry);
    int32_t linesize = 0, entrysize = 0;
    void *lines = texteditor_pack(d->line, (int32_t)linebytes, level, &linesize);
    // Lines and entries are packed both or not at all, since one level describes the two. The
    // document's pointers are not touched until both blocks exist.
    void *entries =
        lines ? texteditor_pack(d->entry, (int32_t)entrybytes, level, &entrysize) : nullptr;
    if (!entries) {
        zo_mem_deallocdebug(lines, texteditor_source, __LINE__);
        // The entries were changed in place for packing and must be turned back, as the document
        // goes on using them.
        texteditor_entriesfromle(d->entry, d->nbentry);
        return; // stays plain
    }
    // Freed through a copy of the count, so that nbline and nbentry keep the number of lines,
    // which the next unpacking needs.
    int32_t count = d->nbline;
    zo_array_freedebug(&count, (void **)&d->line, texteditor_source, __LINE__);
    count = d->nbentry;
    zo_array_freedebug(&count, (void **)&d->entry, texteditor_source, __LINE__);
    d->line = (char *)lines;
    d->entry = (zo_ttexteditorentry *)entries;
    // From here on these are packed sizes, which tell the unpacker how many bytes it may read.
    // level must name the method used, both for unpacking and for releasing the blocks.
    d->linesize = linesize;
    d->entrysize = entrysize;
    d->level = level;
}

// ---------------------------------------------------------------------------
// Scrambling

// A light obfuscation of the printable characters (32 to 126) with a password, as
// the scrambler does it: whoever has the document can undo it without the password.
// It keeps casual eyes off a text and protects nothing. The running sum is kept as
// its remainder of 95, taken non-negative, so passwords with characters of 128 and
// above (negative as signed bytes) still give back every character on decryption.
static void texteditor_scramble(zo_ttexteditor *d, const char *password, int32_t direction)
{
    // An empty password changes nothing; its length would also be the zero divisor of the step
    // through the password.
    if (!d || !password || !password[0])
        return;
    zo_winbox_texteditorcrunch(d, 0);
    int32_t n = zo_str_getsize(password);
    // The sum and the password position run on from line to line, so undoing it needs the same
    // lines in the same order.
    int32_t s = 0, p = 0;
    for (int32_t i = 0; i < d->nbline; i++) {
        char *cell = texteditor_cell(d, i);
        for (int32_t k = 0; k < ZO_TEXTEDITOR_LINESIZE - 1 && cell[k]; k++) {
            int32_t c = (uint8_t)cell[k];
            // Other characters stay as they are and use up no password character. As a scrambled
            // character again falls within 32 to 126, both directions skip the same places and
            // keep in step.
            if (c < 32 || c > 126)
                continue;
            // With password "AB", "Hi" gives s = 65 and then (65 + 66) % 95 = 36. H is 40 after
            // subtracting 32, and (40 + 65) % 95 = 10 gives "*"; i is 73, and (73 + 36) % 95 = 14
            // gives ".". Back again, 10 - 65 = -55 is lifted by 95 to 40, which is H.
            s = ((s + (int8_t)password[p]) % 95 + 95) % 95;
            p = (p + 1) % n;
            cell[k] = (char)(((c - 32 + direction * s) % 95 + 95) % 95 + 32);
        }
    }
}

void zo_winbox_texteditorencrypt(zo_ttexteditor *document, const char *password)
{
    texteditor_scramble(document, password, 1);
}

void zo_winbox_texteditordecrypt(zo_ttexteditor *document, const char *password)
{
    // Nothing checks the password: a different one gives other characters without any error.
    texteditor_scramble(document, password, -1);
}

// ---------------------------------------------------------------------------
// Comparing

static int32_t texteditor_compare(zo_ttexteditor *a, zo_ttexteditor *b, bool nocase)
{
    // The answer is 0 for equal and -1 for different, with no order between the two. Two null
    // documents count as different.
    if (!a || !b)
        return -1;
    auto differ = [nocase](const char *x, const char *y) {
        return nocase ? zo_str_cmpcase(x, y) != 0 : zo_str_cmp(x, y) != 0;
    };
    // These values can be read in packed form, so documents that already differ here are not
    // unpacked.
    if (differ(a->name, b->name) || a->nbline != b->nbline || a->nbbitmap != b->nbbitmap)
        return -1;
    // Both documents are left unpacked by the comparison.
    zo_winbox_texteditorcrunch(a, 0);
    zo_winbox_texteditorcrunch(b, 0);
    for (int32_t i = 0; i < a->nbline; i++) {
        // Pictures are compared by their number and by the index each line holds; what they show
        // is not looked at.
        if (differ(texteditor_cell(a, i), texteditor_cell(b, i)) ||
            a->entry[i].attribute != b->entry[i].attribute ||
            a->entry[i].picture != b->entry[i].picture)
            return -1;
    }
    return 0;
}

int32_t zo_winbox_texteditorcmp(zo_ttexteditor *document, zo_ttexteditor *other)
{
    return texteditor_compare(document, other, false);
}

int32_t zo_winbox_texteditorcmpcase(zo_ttexteditor *document, zo_ttexteditor *other)
{
    // Ignores case in the document names as well as in the lines.
    return texteditor_compare(document, other, true);
}
