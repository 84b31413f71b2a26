// Virtual archives: the list of inserted archives, inserting an archive of either
// layout (its own file or appended to a host), finding entries by name for the
// file layer, and removing archives.
#include "engine/files/zo_filevirtual.h"

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/winbox/zo_winbox.h"

// Keeps the inserted archives in one list and answers name lookups over their entry tables.
// zo_filevirtual_insert opens the file, adds a record and fills its table from a chunk tree or
// else from the older name table; fv_placeentries then makes the offsets absolute, so lookups need
// no more arithmetic. The handle stays open until zo_filevirtual_delete releases it with the
// table, the name and the record. zo_filevirtual_uninstall drops the list without closing any
// handle itself, so archives are to be deleted before it.
zo_txarray *filevirtual_txarray = nullptr;

static zo_tfilevirtual *fv_first()
{
    return (zo_tfilevirtual *)zo_xarray_getptrcell(filevirtual_txarray);
}

static zo_tfilevirtual *fv_next(zo_tfilevirtual *v)
{
    return (zo_tfilevirtual *)zo_xarray_getnextcell(filevirtual_txarray, v);
}

static void fv_report(const char *message, const char *name)
{
    zo_winbox_printconsol(message);
    zo_winbox_printconsol(name);
}

void zo_filevirtual_install()
{
    // Does nothing when the list exists, so each insertion can call it.
    if (!filevirtual_txarray)
        filevirtual_txarray =
            zo_xarray_newdynamicfreelistdebug((int32_t)sizeof(zo_tfilevirtual), __FILE__, __LINE__);
}

void zo_filevirtual_uninstall()
{
    zo_xarray_freedebug(filevirtual_txarray, __FILE__, __LINE__);
    filevirtual_txarray = nullptr;
}

// ---------------------------------------------------------------------------
// Inserting

// Reads the older layout's name table at the file's position: per file its name
// and a 0 byte, int32 size, int32 offset, then 0 to end or the next name's first
// character. User ids get the raw offsets; *length the table's length in bytes.
static int32_t fv_readoldtable(zo_tfilevirtual *v, int32_t h, int32_t *length)
{
    zo_tstringarray *t = v->table;
    // c is always one byte ahead: the first character of the next name, or the 0 that ends the
    // table. read counts that byte too.
    int32_t c = 0, read = 0;
    if (zo_file_readuint8(h, &c) != 1) {
        fv_report("zo_filevirtual_insert() error: Name table truncated:", v->name);
        return -1;
    }
    read++;
    for (;;) {
        char name[ZO_STR_SIZE];
        int32_t n = 0;
        while (c != 0) {
            name[n++] = (char)c;
            // Leaves room for the ending 0; the longest accepted name has ZO_STR_SIZE - 2
            // characters.
            if (n >= ZO_STR_SIZE - 1) {
                fv_report("zo_filevirtual_insert() error: Terminal character not found:", v->name);
                return -1;
            }
            if (zo_file_readuint8(h, &c) != 1) {
                fv_report("zo_filevirtual_insert() error: Name table truncated:", v->name);
                return -1;
            }
            read++;
        }
        name[n] = 0;
        int32_t size = 0, offset = 0;
        int32_t got = zo_file_readint32(h, &size);
        got += zo_file_readint32(h, &offset);
        got += zo_file_readuint8(h, &c);
        // The three reads must add up to 4 + 4 + 1 bytes, so one test catches a short read in any
        // of them.
        if (got != 9) {
            fv_report("zo_filevirtual_insert() error: Name table truncated:", v->name);
            return -1;
        }
        // A table with the single name "a.b" comes to 13: four bytes for the name and its 0, then
        // these nine, the last being the 0 that ends the table.
        read += 9;
        // an empty name (only possible first) names nothing that could be opened
        int32_t index = zo_stringarray_insertstring(t, name);
        zo_stringarray_setuservalue(t, index, size);
        zo_stringarray_setuserid(t, index, offset);
        if (c == 0)
            break;
    }
    *length = read;
    return 0;
}

// Turns each entry's offset into its absolute position (base + offset) and keeps
// only the entries that lie inside the file.
static void fv_placeentries(zo_tfilevirtual *v, int64_t base, int32_t filesize)
{
    zo_tstringarray *t = v->table;
    int32_t n = zo_stringarray_getnbstring(t), bad = 0;
    for (int32_t i = 0; i < n; i++) {
        // Added in 64 bits, because the sum of two 32-bit values read from a file could overflow.
        int64_t at = base + zo_stringarray_getuserid(t, i);
        int64_t size = zo_stringarray_getuservalue(t, i);
        // An entry may end exactly at the file's end: at position 93 with size 10 it fits a file
        // of 103 bytes.
        if (size < 0 || at < 0 || at + size > filesize) {
            bad++;
            // The second pass goes by the size alone, so an entry with a bad position needs this
            // mark even if its size was fine.
            zo_stringarray_setuservalue(t, i, -1); // marks the entry refused
        } else {
            // The cast loses nothing, as the position is at most filesize here.
            zo_stringarray_setuserid(t, i, (int32_t)at);
        }
    }
    if (!bad)
        return;
    fv_report("zo_filevirtual_insert() error: Entries outside the file refused:", v->name);
    // The good entries are copied to a new table, which takes over the old one's own name, sizes
    // and positions. The old table is freed only after its strings have been read.
    zo_tstringarray *kept = zo_stringarray_new();
    zo_dsp_move(t->name, kept->name, ZO_STR_SIZE);
    for (int32_t i = 0; i < n; i++) {
        int32_t size = zo_stringarray_getuservalue(t, i);
        if (size < 0)
            continue;
        int32_t k = zo_stringarray_insertstring(kept, zo_stringarray_getstring(t, i));
        zo_stringarray_setuservalue(kept, k, size);
        zo_stringarray_setuserid(kept, k, zo_stringarray_getuserid(t, i));
    }
    zo_stringarray_free(t);
    v->table = kept;
}

// The record joins the list before the archive is read, so every failure after that point goes
// through zo_filevirtual_delete, which closes the file and takes the record out again. Inserting
// the same file twice gives two records.
zo_tfilevirtual *zo_filevirtual_insert(const char *name, int32_t start)
{
    if (!name || !name[0])
        return nullptr;
    int32_t size = zo_file_getsize(name);
    if (size <= 0)
        return nullptr;
    int32_t h;
    zo_file_open(name, &h, 1);
    if (zo_file_error != 0 || h < 0)
        return nullptr;
    zo_filevirtual_install();
    zo_tfilevirtual *v =
        (zo_tfilevirtual *)zo_xarray_insertcellenddebug(filevirtual_txarray, __FILE__, __LINE__);
    v->file = h;
    // An appended archive begins where its host used to end, and the file's last 4 bytes hold that
    // former size: behind a host of 1000 bytes they read 1000, which becomes start. A short read
    // leaves -1, which the range test below refuses.
    if (start == -1) {
        zo_file_seek(h, -4, 2);
        if (zo_file_readint32(h, &start) != 4)
            start = -1;
        zo_file_seek(h, 0, 0);
    }
    int32_t length = zo_str_getsize(name);
    v->name = (char *)zo_mem_allocdebug(length + 1, __FILE__, __LINE__);
    zo_dsp_move(name, v->name, length);
    v->name[length] = 0;
    // Tested only once the name is copied, because the report uses v->name.
    if (start < 0 || start >= size) {
        fv_report("zo_filevirtual_insert() error: Start outside the file:", v->name);
        zo_filevirtual_delete(v);
        return nullptr;
    }

    // A result below 0 means no FVRT chunk begins at start, and the older layout is tried instead.
    if (zo_filechunck_openread(h, size, "FVRT", start) >= 0) {
        zo_tstringarray *table = nullptr;
        int32_t version = 0;
        if (zo_filechunck_openread(h, size, "VERS", 0) >= 0) {
            zo_filechunck_readint(h, &version);
            zo_filechunck_close(h);
            // The FILE chunk holds the entries' bytes; it is opened and closed only to step over
            // them to the string table stored behind it.
            if (zo_filechunck_openread(h, size, "FILE", 0) >= 0) {
                zo_filechunck_close(h);
                table = zo_stringarray_loadchunck(h, size, 0);
            }
        }
        // Closes the FVRT chunk whether or not its inner chunks were found; a missing one leaves
        // table null and the insertion fails.
        zo_filechunck_close(h);
        if (!table) {
            zo_filevirtual_delete(v);
            return nullptr;
        }
        v->table = table;
        // Offsets in this layout count from the archive's start: the first file, at offset 28 of
        // an archive placed at 1000, ends up at 1028.
        fv_placeentries(v, start, size);
        return v;
    }

    // the older layout: name table at start + 80, the files' bytes behind it
    v->table = zo_stringarray_new();
    int32_t tablelength = 0;
    zo_file_seek(h, start + ZO_FILEVIRTUAL_OLDTABLE, 0);
    if ((int64_t)start + ZO_FILEVIRTUAL_OLDTABLE >= size ||
        fv_readoldtable(v, h, &tablelength) != 0) {
        // fv_readoldtable prints its own message, so only the case where it was not called is
        // reported here.
        if ((int64_t)start + ZO_FILEVIRTUAL_OLDTABLE >= size)
            fv_report("zo_filevirtual_insert() error: Name table truncated:", v->name);
        zo_filevirtual_delete(v);
        return nullptr;
    }
    // Offsets in the older layout count from the byte after the name table: with start 0 and a
    // table of 13 bytes the base is 93.
    fv_placeentries(v, (int64_t)start + ZO_FILEVIRTUAL_OLDTABLE + tablelength, size);
    return v;
}

void zo_filevirtual_delete(zo_tfilevirtual *archive)
{
    if (!archive)
        return;
    // Runs before anything is released, so the record is still whole while the callback works.
    if (archive->wrapper && archive->callback)
        archive->callback(archive->wrapper);
    zo_file_close(archive->file);
    zo_stringarray_free(archive->table);
    zo_mem_deallocdebug(archive->name, __FILE__, __LINE__);
    // The cell goes last, since the calls above read their pointers and the handle from it.
    zo_xarray_deletecurrentcelldebug(filevirtual_txarray, archive, __FILE__, __LINE__);
}

// ---------------------------------------------------------------------------
// Finding

zo_tfilevirtual *zo_filevirtual_getnamedfilevirtual(const char *name)
{
    if (!name)
        return nullptr;
    // The number of cells caps the walk, so it ends even if the chain of cells did not.
    int32_t steps = zo_xarray_getnbcell(filevirtual_txarray);
    for (zo_tfilevirtual *v = fv_first(); v && steps-- > 0; v = fv_next(v))
        if (v->name && zo_str_cmpcase(v->name, name) == 0)
            return v;
    return nullptr;
}

// Where two archives hold the same name, the one inserted first wins. A miss is told by the null
// result, not by *index, because 0 is also a valid index. index may be null when only the archive
// is wanted.
zo_tfilevirtual *zo_filevirtual_findfile(const char *name, int32_t *index)
{
    int32_t dummy;
    if (!index)
        index = &dummy;
    *index = 0;
    if (!name)
        return nullptr;
    // an archive being inserted has no table yet and holds nothing
    for (zo_tfilevirtual *v = fv_first(); v; v = fv_next(v)) {
        int32_t i = zo_stringarray_getstringindex(v->table, name);
        if (i >= 0) {
            *index = i;
            return v;
        }
    }
    return nullptr;
}

int32_t zo_filevirtual_gethandle(zo_tfilevirtual *archive)
{
    return archive ? archive->file : 0;
}

// Already absolute in the archive's file, so it goes with the handle from
// zo_filevirtual_gethandle.
int32_t zo_filevirtual_getfileoffset(zo_tfilevirtual *archive, int32_t index)
{
    return archive ? zo_stringarray_getuserid(archive->table, index) : 0;
}

int32_t zo_filevirtual_getfilesize(zo_tfilevirtual *archive, int32_t index)
{
    return archive ? zo_stringarray_getuservalue(archive->table, index) : 0;
}

// ---------------------------------------------------------------------------
// Record and list access

void *zo_filevirtual_getparentclass(zo_tfilevirtual *archive)
{
    return archive ? archive->wrapper : nullptr;
}

// zo_filevirtual_delete runs the callback only when both values are set, so passing null for
// either detaches it. A wrapper replaced here is not called back.
void zo_filevirtual_setparentclass(zo_tfilevirtual *archive, void *wrapper,
                                   zo_tfilevirtualcallback callback)
{
    if (!archive)
        return;
    archive->wrapper = wrapper;
    archive->callback = callback;
}

char *zo_filevirtual_getname(zo_tfilevirtual *archive)
{
    return archive ? archive->name : nullptr;
}

// Does not close the former handle; zo_filevirtual_delete closes whichever one is stored by then.
void zo_filevirtual_sethandle(zo_tfilevirtual *archive, int32_t handle)
{
    if (archive)
        archive->file = handle;
}

int32_t zo_filevirtual_getnbfilevirtual()
{
    return zo_xarray_getnbcell(filevirtual_txarray);
}

zo_tfilevirtual *zo_filevirtual_getindexedfilevirtual(int32_t index)
{
    return (zo_tfilevirtual *)zo_xarray_getcell(filevirtual_txarray, index, 0);
}

// A null archive counts 0 files, so a loop over its entries does not run.
int32_t zo_filevirtual_getnbfile(zo_tfilevirtual *archive)
{
    return archive ? zo_stringarray_getnbstring(archive->table) : 0;
}

char *zo_filevirtual_getfilename(zo_tfilevirtual *archive, int32_t index)
{
    return archive ? zo_stringarray_getstring(archive->table, index) : nullptr;
}

// A null archive gives -1, which reads as a miss because a found entry has an index of 0 or more.
int32_t zo_filevirtual_getnamedfile(zo_tfilevirtual *archive, const char *name)
{
    return archive ? zo_stringarray_getstringindex(archive->table, name) : -1;
}
