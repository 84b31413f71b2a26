// Archive builder: writes virtual archives (FVRT { VERS, FILE, SARR }) from files,
// packed files and whole directories, extracts every entry of an archive as a file,
// and appends an archive to a host file behind which the host's size is written.
#include "engine/files/zo_filevirtual.h"

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filememory.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/winbox/zo_winbox.h"

// Builds one virtual archive at a time in this shared record: the name table, the open file and
// the offset of the next entry. Opening a build writes the version and leaves the FILE chunk open;
// adding a file appends its bytes there and notes its size and offset in the table; closing ends
// the chunk and saves the table behind the data. Adding therefore needs an open build, and an
// archive has no table until it is closed. Packed files and directories both end up in
// zo_filevirtual_createaddfile. Extracting and attaching work on finished files without this
// record.
static zo_tfilevirtualmake filevirtualmake = {nullptr, -1, 0};
// Leads to the live record, not a copy. A table that is not null is what marks a build as open.
zo_tfilevirtualmake *const ptr_tfilevirtualmake = &filevirtualmake;

static const int32_t FILEVIRTUAL_RED = 0x8000; // console colour of error lines
// the engine version written in VERS (zo_orvandel_getversion)
static const int32_t FILEVIRTUAL_ENGINEVERSION = 6400;
// name of the memory file that holds a packed file while it is added
static const char FILEVIRTUAL_PACKED[] = "compressed.dat";

static void fv_print(const char *text, const char *name)
{
    char line[ZO_STR_SIZE];
    zo_str_copy(line, text);
    zo_str_append(line, name);
    zo_winbox_printconsol(line);
}

// An error line and the offending name, both in red.
static void fv_error(const char *text, const char *name)
{
    zo_winbox_printcolorconsol(text, FILEVIRTUAL_RED);
    zo_winbox_printcolorconsol(name ? name : "", FILEVIRTUAL_RED);
}

// Guard for the functions that need an open build: answers 1 when there is one, else prints the
// error and answers 0.
static int32_t fv_building()
{
    if (filevirtualmake.table)
        return 1;
    zo_winbox_printcolorconsol("Error: No archive is being built!", FILEVIRTUAL_RED);
    return 0;
}

// Moves bytes from one handle to another in blocks; a short read is filled with
// zeros so that the writer's offsets still hold. Answers 0, or -1 when a read or
// a write fell short. With chunck set the bytes go through the chunk writer.
static int32_t fv_copy(int32_t from, int32_t to, int32_t bytes, int32_t chunck)
{
    uint8_t *block = (uint8_t *)zo_mem_allocdebug(ZO_FILEVIRTUAL_BLOCK, __FILE__, __LINE__);
    int32_t failed = 0;
    // Goes on after a failure, so that the full byte count is still offered to the writer. With a
    // block of B bytes, 2B + 10 bytes go as B, B and 10; zero or negative counts copy nothing and
    // answer 0.
    while (bytes > 0) {
        int32_t k = bytes < ZO_FILEVIRTUAL_BLOCK ? bytes : ZO_FILEVIRTUAL_BLOCK;
        int32_t got = zo_file_read(from, block, k);
        // A negative answer from the read counts as nothing read, so the fill below starts at the
        // block's first byte and never before it.
        if (got < 0)
            got = 0;
        if (got < k) {
            zo_dsp_fill(block + got, 0, k - got);
            failed = 1;
        }
        int32_t written = chunck ? zo_filechunck_write(to, block, k) : zo_file_write(to, block, k);
        if (written != k || zo_file_error != 0)
            failed = 1;
        bytes -= k;
    }
    zo_mem_deallocdebug(block, __FILE__, __LINE__);
    return failed ? -1 : 0;
}

// ---------------------------------------------------------------------------
// A build

int32_t zo_filevirtual_createopen(const char *name)
{
    // one build at a time: an open one is finished, not left open and unfinished
    if (filevirtualmake.table)
        zo_filevirtual_createclose();
    filevirtualmake.table = nullptr;
    filevirtualmake.file = -1;
    filevirtualmake.offset = 0;
    fv_print("Filevirtual builder: ", name ? name : "");
    int32_t h = -1;
    // An empty or null name skips the open, h stays -1, and the failure is reported by the same
    // branch as a file that can't be created.
    if (name && name[0]) {
        zo_file_openreplace(name, &h);
    }
    if (h < 0) {
        fv_error("Error: File not created:", name);
        return -1;
    }
    // The record is filled only once the file is open, so a failed open leaves no build behind and
    // later adds are refused.
    filevirtualmake.file = h;
    filevirtualmake.table = zo_stringarray_new();
    zo_filechunck_openwrite(h, "FVRT");
    zo_filechunck_openwrite(h, "VERS");
    zo_filechunck_writeint(h, FILEVIRTUAL_ENGINEVERSION);
    zo_filechunck_close(h);
    // This chunk stays open on return: the added files are written into it, and
    // zo_filevirtual_createclose ends it.
    zo_filechunck_openwrite(h, "FILE");
    // The start of the data is a constant, not a measured position, so it has to agree with all
    // that is written above. Changing the chunks before FILE means changing it too.
    filevirtualmake.offset = ZO_FILEVIRTUAL_FIRSTDATA;
    return 0;
}

// Makes every check before it touches the table, so a refused file leaves neither an entry nor a
// gap in the offsets. An empty file is refused like a missing one.
int32_t zo_filevirtual_createaddfile(const char *source, const char *name)
{
    if (!fv_building())
        return -1;
    fv_print("Adding ", source ? source : "");
    int32_t size = zo_file_getsize(source);
    if (size <= 0) {
        fv_error("Error: File not found:", source);
        return -1;
    }
    if (!name || !name[0]) {
        fv_error("Error: No name in the archive for:", source);
        return -1;
    }
    // Added in 64 bits, because the int32 sum could overflow before the comparison. Offset
    // 2147483000 plus 1000 bytes gives 2147484000, above 2147483647, and is refused.
    if ((int64_t)filevirtualmake.offset + size > INT32_MAX) {
        fv_error("Error: Archive too large:", source);
        return -1;
    }
    int32_t h;
    zo_file_open(source, &h, 1);
    if (h < 0) {
        fv_error("Error: File not found:", source);
        return -1;
    }
    zo_tstringarray *t = filevirtualmake.table;
    int32_t index = zo_stringarray_insertstring(t, name);
    // The entry's user value holds its size and its user id the offset of its first byte. With the
    // offset at 500, a file of 120 bytes gets id 500 and the next one 620.
    zo_stringarray_setuservalue(t, index, size);
    zo_stringarray_setuserid(t, index, filevirtualmake.offset);
    filevirtualmake.offset += size;
    int32_t r = fv_copy(h, filevirtualmake.file, size, 1);
    zo_file_close(h);
    // The entry stays in the table after a failed copy. Bytes that could not be read were written
    // as zeros, so the entries added later still match their offsets.
    if (r != 0) {
        fv_error("Error: File not completely copied:", source);
        return -1;
    }
    return 0;
}

// Packs the source into a memory file and adds that file as a normal entry. The entry is thus a
// whole pack file with its header, and the size in the table is the packed one. The pack header
// keeps the start of source as its name, while name is used for the archive entry.
int32_t zo_filevirtual_createaddpackfile(const char *source, const char *name, int32_t method)
{
    if (!fv_building())
        return -1;
    int32_t size = zo_file_getsize(source);
    if (size <= 0) {
        fv_error("Error: File not found!", source);
        return -1;
    }
    if (method < 0 || method > 5) {
        fv_error("Error: Unknown compression method for:", source);
        return -1;
    }
    int32_t h;
    zo_file_open(source, &h, 1);
    if (h < 0) {
        fv_error("Error: File not found!", source);
        return -1;
    }
    uint8_t *data = (uint8_t *)zo_mem_allocdebug(size, __FILE__, __LINE__);
    int32_t got = zo_file_read(h, data, size);
    zo_file_close(h);
    if (got != size) {
        zo_mem_deallocdebug(data, __FILE__, __LINE__);
        fv_error("Error: File not completely read:", source);
        return -1;
    }
    zo_filememory_directcreate(FILEVIRTUAL_PACKED);
    zo_packfile_save(FILEVIRTUAL_PACKED, source, data, method, size);
    zo_mem_deallocdebug(data, __FILE__, __LINE__);

    // Includes the 36 header bytes, so small files can grow: 10 bytes stored with method 0 become
    // 46, shown as 460 per cent.
    int32_t packed = zo_file_getsize(FILEVIRTUAL_PACKED);
    char line[ZO_STR_SIZE];
    zo_str_copy(line, "Adding file ");
    zo_str_append(line, source);
    zo_str_append(line, " - Compression: ");
    zo_str_appenddec(line, packed);
    zo_str_append(line, " / ");
    zo_str_appenddec(line, size);
    zo_str_append(line, " - ");
    zo_str_appendfloat(line, 100.0f * (float)packed / (float)size);
    zo_str_append(line, " per cent");
    zo_winbox_printconsol(line);

    int32_t r = zo_filevirtual_createaddfile(FILEVIRTUAL_PACKED, name);
    // Removed whether or not the add succeeded, since the next packed file uses the same memory
    // name.
    zo_filememory_uninstall(FILEVIRTUAL_PACKED);
    return r;
}

// Answers 1 when a belongs after b and 0 otherwise, equal names included; it never answers a
// negative number.
int32_t zo_filevirtual_createadddirectorysort(const char *a, const char *b)
{
    return zo_str_cmpcase(a, b) > 0 ? 1 : 0;
}

static int32_t fv_sortnames(void *a, void *b, void *)
{
    return zo_filevirtual_createadddirectorysort((const char *)a, (const char *)b);
}

// Adds the directory's files (sorted, from first, count of them or all when 0),
// plain with method -1, else packed with the method.
static int32_t fv_adddirectory(const char *directory, const char *prefix, int32_t method,
                               int32_t first, int32_t count)
{
    if (!fv_building())
        return -1;
    if (first < 0)
        first = 0;
    if (count < 0)
        count = 0;
    char remembered[ZO_STR_SIZE], now[ZO_STR_SIZE];
    remembered[0] = now[0] = 0;
    zo_file_getcurrentdirectory(remembered);
    zo_file_setcurrentdirectory(directory ? directory : "");
    zo_file_getcurrentdirectory(now);
    // The change of directory is judged by its effect: if the current directory is still the same,
    // the call counts as failed. Naming the directory that is already current is refused for the
    // same reason.
    if (zo_str_cmp(now, remembered) == 0) {
        zo_file_closegetfile();
        fv_error("Error: Directory error found!", directory);
        zo_file_setcurrentdirectory(remembered);
        return -1;
    }
    zo_txarray *names = zo_xarray_newarraydebug(ZO_STR_SIZE, __FILE__, __LINE__);
    char name[ZO_STR_SIZE];
    name[0] = 0;
    zo_file_getfirstfile(name);
    while (name[0]) {
        char *cell = (char *)zo_xarray_insertcellenddebug(names, __FILE__, __LINE__);
        if (cell)
            zo_str_copy(cell, name);
        name[0] = 0;
        zo_file_getnextfile(name);
    }
    zo_file_closegetfile();
    // Restored before any file is added, because the paths built below may be relative to the
    // caller's directory.
    zo_file_setcurrentdirectory(remembered);
    int32_t n = zo_xarray_getnbcell(names);
    if (n == 0) {
        zo_xarray_freedebug(names, __FILE__, __LINE__);
        fv_error("Error: Directory error found!", directory);
        return -1;
    }
    char spare[ZO_STR_SIZE];
    zo_xarray_sort(names, &fv_sortnames, spare, nullptr);
    fv_print("Adding ", directory);

    int32_t r = 0;
    if (first >= n) {
        r = -1;
    } else {
        // Limits the count to what is left after first, which also keeps first + count from
        // overflowing. With 10 files, first 8 and count 5, two are added: indexes 8 and 9.
        if (count == 0 || count > n - first)
            count = n - first;
        // Stops at the first file that fails and answers its error; the files added before it stay
        // in the archive.
        for (int32_t i = first; i < first + count && r == 0; i++) {
            const char *file = (const char *)zo_xarray_getcell(names, i, 0);
            char source[ZO_STR_SIZE], inside[ZO_STR_SIZE];
            // The directory and file name are joined as they stand, so the caller's directory must
            // end in a separator: "data/" and "a.txt" give "data/a.txt".
            zo_str_copy(source, directory);
            zo_str_append(source, file);
            zo_str_copy(inside, prefix);
            // no prefix: the file's name alone, never a name from the root
            if (inside[0])
                zo_str_appenddirseparator(inside);
            zo_str_append(inside, file);
            r = method < 0 ? zo_filevirtual_createaddfile(source, inside)
                           : zo_filevirtual_createaddpackfile(source, inside, method);
        }
    }
    zo_xarray_freedebug(names, __FILE__, __LINE__);
    return r;
}

int32_t zo_filevirtual_createadddirectory(const char *directory, const char *prefix, int32_t first,
                                          int32_t count)
{
    return fv_adddirectory(directory, prefix, -1, first, count);
}

int32_t zo_filevirtual_createaddpackdirectory(const char *directory, const char *prefix,
                                              int32_t method, int32_t first, int32_t count)
{
    if (method < 0 || method > 5) {
        fv_error("Error: Unknown compression method for:", directory);
        return -1;
    }
    return fv_adddirectory(directory, prefix, method, first, count);
}

// Ends the chunks from the inside out: FILE first, then the table is saved within FVRT, then FVRT
// itself. The record is cleared even when a step fails, so a new build can always be opened
// afterwards.
int32_t zo_filevirtual_createclose()
{
    if (!fv_building())
        return -1;
    int32_t h = filevirtualmake.file;
    int32_t r = zo_filechunck_close(h); // FILE
    zo_stringarray_savechunck(filevirtualmake.table, h);
    if (zo_filechunck_close(h) < 0) // FVRT
        r = -1;
    zo_file_close(h);
    zo_stringarray_free(filevirtualmake.table);
    filevirtualmake.table = nullptr;
    filevirtualmake.file = -1;
    filevirtualmake.offset = 0;
    if (r < 0) {
        zo_winbox_printcolorconsol("Error: Archive not completely written!", FILEVIRTUAL_RED);
        return -1;
    }
    zo_winbox_printconsol("Filevirtual builder terminated.");
    return 0;
}

// ---------------------------------------------------------------------------
// Extracting and attaching

// A name from an archive may only name a file below the folder it is extracted
// to: no absolute path, no drive or device prefix, no ".." step.
static int32_t fv_safename(const char *name)
{
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\')
        return 0;
    int32_t start = 0;
    for (int32_t i = 0;; i++) {
        char c = name[i];
        if (c == ':')
            return 0;
        if (c == '/' || c == '\\' || c == 0) {
            // Checked at each separator and at the end of the name, so a last ".." is caught too.
            // In "a/../b" the part from 2 to 4 is "..", and the name is refused; "a..b" passes, as
            // its only part is four characters long.
            if (i - start == 2 && name[start] == '.' && name[start + 1] == '.')
                return 0;
            start = i + 1;
        }
        if (c == 0)
            return 1;
    }
}

// Writes the entries below the current directory under their archive names. The bytes are copied
// as stored, so an entry added packed comes out as a pack file. A bad entry is reported and
// skipped, and the rest go on.
void zo_filevirtual_extract(const char *name)
{
    if (!name || !name[0])
        return;
    char extension[ZO_STR_SIZE];
    zo_str_getfileextension(extension, name);
    int32_t start = zo_str_cmpcase(extension, "dat") == 0 ? 0 : -1;
    zo_tfilevirtual *archive = zo_filevirtual_insert(name, start);
    if (!archive)
        return;
    int32_t n = zo_filevirtual_getnbfile(archive);
    for (int32_t i = 0; i < n; i++) {
        char entry[ZO_STR_SIZE];
        zo_str_copy(entry, zo_filevirtual_getfilename(archive, i));
        if (!fv_safename(entry)) {
            fv_error("Error: Name leads out of the folder, not extracted:", entry);
            continue;
        }
        // the entry is read from this archive itself, whatever else holds its name
        int32_t size = zo_filevirtual_getfilesize(archive, i);
        int32_t offset = zo_filevirtual_getfileoffset(archive, i);
        char folder[ZO_STR_SIZE];
        zo_str_getfiledirectory(folder, entry);
        if (folder[0])
            zo_file_createdirectoryrecursive(folder);
        int32_t out;
        zo_file_openreplace(entry, &out);
        if (out < 0) {
            fv_error("Error: File not created:", entry);
            continue;
        }
        fv_print("Extracting ", entry);
        // Sought for each entry by its own offset, so skipped entries or a short copy don't shift
        // the ones that follow.
        zo_file_seek(archive->file, offset, 0);
        if (fv_copy(archive->file, out, size, 0) != 0)
            fv_error("Error: File not completely extracted:", entry);
        zo_file_close(out);
    }
    zo_filevirtual_delete(archive);
}

// Appends the archive and then the host's old size as an int32. A host of 1000 bytes and an
// archive of 500 give 1504: the archive from 1000, the number 1000 in the last 4 bytes.
void zo_filevirtual_attach(const char *archive, const char *host)
{
    int32_t a = zo_file_getsize(archive);
    int32_t h = zo_file_getsize(host);
    if (a <= 0 || h <= 0)
        return;
    if ((int64_t)h + a + 4 > INT32_MAX) {
        fv_error("Error: Host too large:", host);
        return;
    }
    int32_t in, out;
    zo_file_open(archive, &in, 1);
    if (in < 0) {
        fv_error("Error: File not found:", archive);
        return;
    }
    zo_file_open(host, &out, 0);
    if (out < 0) {
        zo_file_close(in);
        fv_error("Error: File not found:", host);
        return;
    }
    zo_file_seek(out, h, 0);
    // Copies only if the position really is the old end, so the host's own bytes are not
    // overwritten. The size is written only after a complete copy.
    int32_t r = zo_file_getpos(out) == h ? fv_copy(in, out, a, 0) : -1;
    if (r == 0 && zo_file_writeint32(out, h) != 4)
        r = -1;
    zo_file_close(in);
    zo_file_close(out);
    if (r != 0)
        fv_error("Error: Archive not completely attached:", host);
}
