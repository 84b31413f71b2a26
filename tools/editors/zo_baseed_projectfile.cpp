// The project's chunk file (PRJT): its reader and writer, the Load project, Save and
// Save as commands with their level, the close question, freeing the project, and
// choosing the working directory.
#include <cstdio>
#include <cstring>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_grapheditor.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_toolchunk.h"
#include "tools/editors/zo_wbuilder.h"

// Turns the project state held in ptr_tbaseed into a PRJT chunk file and back, and runs the load,
// save and close commands around it. Loading first offers to save and frees the old project, then
// reads the chunks through one reader record; once its damaged flag is set, the remaining chunks
// are skipped and what was read is freed. The version and pack method are read first because later
// chunks are decoded by them. Saving moves to the working directory, then writes the project, the
// base and the world-builder file, whose names are taken relative to it.
static const char projectfile_source[] = "zo_baseed_projectfile";
static const char projectfile_loader[] = "zo_baseed_loadproject";
static const char projectfile_ext[] = "prj";
static const char projectfile_levelkey[] = "level";
static const char projectfile_autoloadkey[] = "autoloadconfig";

enum {
    CENTRED = -1,
    CONSOLE_DARKRED = 0x8000, // red 128, green 0, blue 0
    CONSOLE_RED = 0xF800,
    PROJECT_VERSION = 0x1900,     // written
    PROJECT_OLDVERSION = 0x1700,  // a file without VERS
    // This lies between the two versions above, so a file without VERS has its script names read
    // raw, and a file written here has them read packed.
    PROJECT_PACKEDNAMES = 0x1853, // first version with packed strings in the scripts
    PROJECT_SCRIPTPACK = 2,       // pack level while the scripts are written
    PROJECT_RETRIES = 3,          // read-only questions asked at most
};

// One red console line: the text followed by the file name.
static void projectfile_report(const char *text, const char *name, int32_t color)
{
    char line[ZO_STR_SIZE];
    zo_str_copy(line, text);
    zo_str_append(line, name);
    zo_winbox_printcolorconsol(line, color);
}

// ---------------------------------------------------------------------------
// Freeing and closing

void zo_baseed_freeproject()
{
    // Pointers go back to null and counts to 0 after each release, so a second call finds nothing
    // left to free. The loader relies on this empty state before it fills the project.
    zo_tbaseed *e = ptr_tbaseed;
    if (e->headersize != 0 || e->header)
        zo_mem_deallocdebug(e->header, projectfile_source, __LINE__);
    e->headersize = 0;
    e->header = nullptr;
    // The contents of each cell go before the array, which holds the only pointers to them.
    for (int32_t i = 0; i < e->nbbasic; i++) {
        if (e->basic[i].text)
            zo_winbox_texteditorfree(e->basic[i].text);
        if (e->basic[i].object)
            zo_mem_deallocdebug(e->basic[i].object, projectfile_source, __LINE__);
    }
    if (e->basic)
        zo_mem_deallocdebug(e->basic, projectfile_source, __LINE__);
    e->basic = nullptr;
    e->nbbasic = 0;
    for (int32_t i = 0; i < e->nbfield; i++)
        if (e->field[i])
            zo_field_free(e->field[i]);
    if (e->field)
        zo_mem_deallocdebug(e->field, projectfile_source, __LINE__);
    e->field = nullptr;
    e->nbfield = 0;
    for (int32_t i = 0; i < e->nbgraph; i++)
        if (e->graph[i])
            zo_grapheditor_free(e->graph[i]);
    if (e->graph)
        zo_mem_deallocdebug(e->graph, projectfile_source, __LINE__);
    e->graph = nullptr;
    e->nbgraph = 0;
    zo_wbuilder_free();
    if (e->helpermodel)
        zo_scn3d_free(e->helpermodel);
    e->helpermodel = nullptr;
    if (e->projectfield)
        zo_field_free(e->projectfield);
    e->projectfield = nullptr;
    e->basefile[0] = 0;
    e->wbuilderfile[0] = 0;
    // The whole array is wiped, where the file names above only lose their first character.
    std::memset(e->password, 0, sizeof e->password);
    if (e->base) {
        // an installed base is not freed under the 3D view
        if (zo_baseed_geteditmode() == ZO_BASEED_VIEW)
            zo_baseed_uninstalldisplay(e->base);
        zo_base_free(e->base);
        e->base = nullptr;
    }
    e->workingdirectory[0] = 0;
    zo_material3d_setcachedtexturememory(0);
    zo_material3d_setcachedtexturedirectory("");
}

void zo_baseed_closeproject(zo_tbase *)
{
    // The question comes only when a project field is loaded, and the answer 0 means yes. Saving
    // has to come before freeing, since it writes from the same state.
    if (ptr_tbaseed->projectfield &&
        zo_winbox_request("Do you want to save your project and level?", CENTRED, CENTRED) == 0)
        zo_baseed_saveprojectfile();
    zo_baseed_freeproject();
}

// ---------------------------------------------------------------------------
// Reading

struct projectfile_reader : zo_ttoolchunkreader {
    // Chooses between raw and packed script names; PROJECT_OLDVERSION when the file has no VERS.
    int32_t version;
    // Pack method of the PCHD data; 0 means the bytes are stored as they are.
    int32_t method;
};

// A name of a script: 512 raw bytes before the packed layout's version.
static void projectfile_readname(projectfile_reader *r, const char *tag, int32_t place, char *text)
{
    // A missing chunk leaves the text as it was, which is empty in a freshly cleared cell. After
    // damage the call does nothing, so the callers can run through their reads without testing
    // each one.
    if (r->damaged || zo_filechunck_openread(r->file, r->limit, tag, place) < 0)
        return;
    if (r->version < PROJECT_PACKEDNAMES)
        zo_toolchunk_readraw(r, text, ZO_BASEED_TEXTSIZE);
    else
        zo_toolchunk_readpacked(r, text, ZO_BASEED_TEXTSIZE);
    zo_filechunck_close(r->file);
}

static void projectfile_readwords(projectfile_reader *r, const char *tag, int32_t place,
                                  int32_t *values, int32_t n)
{
    // When the chunk is missing the caller's values stand, so they must hold the defaults
    // beforehand.
    if (r->damaged || zo_filechunck_openread(r->file, r->limit, tag, place) < 0)
        return;
    zo_toolchunk_readwords(r, values, n);
    zo_filechunck_close(r->file);
}

// MFLD: the field chunk at its payload's start; an empty one is no field.
static void projectfile_readprojectfield(projectfile_reader *r)
{
    if (zo_filechunck_openread(r->file, r->limit, "MFLD", 0) < 0)
        return;
    if (zo_filechunck_getcurrentpayload(r->file) > 0)
        ptr_tbaseed->projectfield = zo_field_loadchunck(r->file, r->limit, 0);
    zo_filechunck_close(r->file);
}

// PCHD: N, then the image packed with the PACK method over the rest of the chunk. N is
// held to what the packed bytes can unpack to before anything is allocated.
static void projectfile_readheader(projectfile_reader *r)
{
    if (zo_filechunck_openread(r->file, r->limit, "PCHD", 0) < 0)
        return;
    // The 4 bytes are the word N. A chunk too short to hold it makes this negative, and N is then
    // not read.
    const int32_t packed = zo_filechunck_getcurrentpayload(r->file) - 4;
    int32_t n = 0;
    if (packed >= 0)
        zo_filechunck_readint(r->file, &n);
    if (packed < 0 || n < 0 || n > zo_crunch_getunpackbound(r->method, packed)) {
        // N is still 0 when the chunk was too short for it; that counts as having no header, not
        // as damage.
        if (n != 0)
            zo_toolchunk_refuse(r, "PCHD", "bad size!");
    } else if (n > 0 && zo_lowmem_canload(r->loader, "PCHD", n)) {
        void *block = zo_mem_clearallocdebug(n, projectfile_source, __LINE__);
        // The error flag is global and may still hold an earlier failure, so it is cleared to make
        // the test below speak of this read alone.
        zo_file_error = 0;
        // Stored data takes exactly n bytes, packed data the rest of the chunk. With N 200 and a
        // payload of 64, a pack method reads 60 bytes and fills 200.
        zo_filechunck_readdata(r->file, r->method == 0 ? n : packed, n, block, r->method);
        if (zo_file_error != 0) {
            // The block is not yet in e->header, so zo_baseed_freeproject could not find it and it
            // must be freed here.
            zo_mem_deallocdebug(block, projectfile_source, __LINE__);
            zo_toolchunk_refuse(r, "PCHD", "damaged data!");
        } else {
            ptr_tbaseed->header = block;
            ptr_tbaseed->headersize = n;
        }
    } else if (n > 0) {
        // A header refused by zo_lowmem_canload abandons the whole load instead of leaving a
        // project without its header.
        r->damaged = true;
    }
    zo_filechunck_close(r->file);
}

// VUXB at or after place: S, then S bytes held to the chunk.
static void projectfile_readobject(projectfile_reader *r, int32_t place, zo_tbaseedbasic *cell)
{
    if (r->damaged || zo_filechunck_openread(r->file, r->limit, "VUXB", place) < 0)
        return;
    const int32_t payload = zo_filechunck_getcurrentpayload(r->file);
    int32_t s = 0;
    if (payload >= 4)
        zo_filechunck_readint(r->file, &s);
    // A payload of 20 allows S up to 16. A payload under 4 leaves S at 0 and the limit negative,
    // so such a chunk is refused, unlike a short PCHD.
    if (s < 0 || s > payload - 4) {
        zo_toolchunk_refuse(r, "VUXB", "bad size!");
    } else if (s > 0 && zo_lowmem_canload(r->loader, "VUXB", s)) {
        // The block is hung on the cell before it is read, so freeing the project releases it
        // whatever happens next.
        cell->object = zo_mem_allocdebug(s, projectfile_source, __LINE__);
        cell->objectsize = s;
        zo_filechunck_read(r->file, cell->object, s);
    } else if (s > 0) {
        r->damaged = true;
    }
    zo_filechunck_close(r->file);
}

// BASI (else SCPT): the count, then per script its chunks sought from the offset, which
// moves only past each script's ETXT.
static void projectfile_readscripts(projectfile_reader *r)
{
    // BASI is tried first, and SCPT is accepted as another tag for the same layout; tag keeps the
    // one found for the count reader.
    const char *tag = "BASI";
    if (zo_filechunck_openread(r->file, r->limit, tag, 0) < 0) {
        tag = "SCPT";
        if (zo_filechunck_openread(r->file, r->limit, tag, 0) < 0)
            return;
    }
    zo_tbaseed *e = ptr_tbaseed;
    const int32_t count = zo_toolchunk_readcount(r, tag, (int64_t)sizeof(zo_tbaseedbasic));
    if (count > 0) {
        // Cleared memory gives empty names, zero flags and null pointers for chunks that are
        // missing, and zo_baseed_freeproject tests those pointers. The count is set before the
        // scripts are read, so stopping halfway still frees the cells already filled.
        e->basic = (zo_tbaseedbasic *)zo_mem_clearallocdebug(
            count * (int32_t)sizeof(zo_tbaseedbasic), projectfile_source, __LINE__);
        e->nbbasic = count;
    }
    // The first script starts after the 4-byte count.
    int32_t s = 4;
    for (int32_t i = 0; i < count && !r->damaged; i++) {
        zo_tbaseedbasic *cell = &e->basic[i];
        // The small chunks are all sought from the same offset, so their order among themselves
        // does not matter.
        projectfile_readname(r, "LEVL", s, cell->level);
        projectfile_readname(r, "VUXN", s, cell->vuxname);
        projectfile_readname(r, "LOCA", s, cell->location);
        projectfile_readwords(r, "FLAG", s, &cell->flags, 1);
        int32_t pos[2] = {0, 0};
        projectfile_readwords(r, "POSI", s, pos, 2);
        cell->column = pos[0];
        cell->line = pos[1];
        if (!r->damaged && zo_filechunck_openread(r->file, r->limit, "ETXT", s) >= 0) {
            // The chunk is opened only to learn from the close where it ends. The text loader then
            // opens it again from s, and moving s past it lets VUXB and the next script be sought
            // behind the text.
            const int32_t after = zo_filechunck_close(r->file);
            cell->text = zo_winbox_texteditorloadchunck(r->file, r->limit, s);
            s = after;
        }
        projectfile_readobject(r, s, cell);
    }
    zo_filechunck_close(r->file);
}

// FIEL and GRPH lists: the count, then one element chunk after the other. Entries whose
// chunk is missing or unreadable are left out of the list.
static int32_t projectfile_readlist(projectfile_reader *r, const char *tag, void ***cells,
                                    void *(*load)(int32_t file, int32_t limit, int32_t start))
{
    // The elements carry the same tag as the list around them; they are sought inside the opened
    // list, from t onwards.
    if (zo_filechunck_openread(r->file, r->limit, tag, 0) < 0)
        return 0;
    const int32_t count = zo_toolchunk_readcount(r, tag, (int64_t)sizeof(void *));
    int32_t kept = 0;
    if (count > 0) {
        *cells = (void **)zo_mem_clearallocdebug(count * (int32_t)sizeof(void *),
                                                 projectfile_source, __LINE__);
        int32_t t = 4;
        for (int32_t i = 0; i < count && !r->damaged; i++) {
            if (zo_filechunck_openread(r->file, r->limit, tag, t) < 0)
                break;
            const int32_t after = zo_filechunck_close(r->file);
            // Loaded elements are packed to the front, so the list has no null holes: a count of 5
            // with 2 unreadable entries returns 3. That result becomes the list's length, from
            // which later appends go on.
            if (void *element = load(r->file, r->limit, t))
                (*cells)[kept++] = element;
            t = after;
        }
        // Without any element the array is released at once, so a length of 0 goes with a null
        // pointer.
        if (kept == 0) {
            zo_mem_deallocdebug(*cells, projectfile_source, __LINE__);
            *cells = nullptr;
        }
    }
    zo_filechunck_close(r->file);
    return kept;
}

// Gives the field loader the void pointer signature that projectfile_readlist calls, so one reader
// serves both lists.
static void *projectfile_loadfield(int32_t file, int32_t limit, int32_t start)
{
    return zo_field_loadchunck(file, limit, start);
}

static void *projectfile_loadgraph(int32_t file, int32_t limit, int32_t start)
{
    return zo_grapheditor_loadchunck(file, limit, start);
}

zo_tbase *zo_baseed_loadproject(zo_tbase *base, const char *name)
{
    zo_tbaseed *e = ptr_tbaseed;
    // A missing name or an empty file is turned down before the close, so the current project
    // survives. From the close onwards, a failure leaves no project loaded.
    if (!name || name[0] == 0)
        return base;
    const int32_t size = zo_file_getsize(name);
    if (size <= 0)
        return base;
    // Closing frees e->base, so a caller that passed this same base must get null back and not the
    // freed pointer.
    if (base == e->base)
        base = nullptr;
    zo_baseed_closeproject(nullptr);
    int32_t file = -1;
    zo_file_open(name, &file, 1);
    if (file < 0) {
        projectfile_report("zo_baseed_loadproject() error: not readable: ", name, CONSOLE_DARKRED);
        return base;
    }
    if (zo_filechunck_openread(file, size, "PRJT", 0) < 0) {
        zo_winbox_printcolorconsol("zo_baseed_loadproject() error: [PRJT] not found!",
                                   CONSOLE_DARKRED);
        zo_file_close(file);
        return base;
    }
    projectfile_reader r;
    r.file = file;
    r.limit = size;
    r.loader = projectfile_loader;
    r.damaged = false;
    // These defaults stand for files without VERS or PACK, which is why the values are read into a
    // separate variable and taken over only on success.
    r.version = PROJECT_OLDVERSION;
    r.method = 0;
    int32_t value = 0;
    if (zo_filechunck_readvalue(file, size, "VERS", &value) == 0)
        r.version = value;
    if (zo_filechunck_readvalue(file, size, "PACK", &value) == 0)
        r.method = value;
    projectfile_readprojectfield(&r);
    if (!r.damaged)
        projectfile_readheader(&r);
    if (!r.damaged)
        projectfile_readscripts(&r);
    if (!r.damaged)
        e->nbfield = projectfile_readlist(&r, "FIEL", (void ***)&e->field, &projectfile_loadfield);
    if (!r.damaged)
        e->nbgraph = projectfile_readlist(&r, "GRPH", (void ***)&e->graph, &projectfile_loadgraph);
    // Two closes are needed: the PRJT chunk opened above, then the file itself.
    zo_filechunck_close(file);
    zo_file_close(file);
    if (r.damaged) {
        projectfile_report("zo_baseed_loadproject() error: damaged project file: ", name,
                           CONSOLE_DARKRED);
        // A partly read project is dropped whole, so no later save can write the remainder over
        // the file.
        zo_baseed_freeproject();
    }
    zo_baseed_update(base);
    return base;
}

// ---------------------------------------------------------------------------
// Writing

static void projectfile_writeword(int32_t file, const char *tag, int32_t value)
{
    zo_filechunck_openwrite(file, tag);
    zo_filechunck_writeint(file, value);
    zo_filechunck_close(file);
}

static void projectfile_writename(int32_t file, const char *tag, const char *text)
{
    zo_filechunck_openwrite(file, tag);
    zo_filechunck_writepackedstring(file, text);
    zo_filechunck_close(file);
}

static void projectfile_writescripts(int32_t file)
{
    const zo_tbaseed *e = ptr_tbaseed;
    // The pack level is a global setting, so it is kept here and put back after the scripts.
    const int32_t level = zo_sys_getpack();
    zo_sys_setpack(PROJECT_SCRIPTPACK);
    zo_filechunck_openwrite(file, "BASI");
    zo_filechunck_writeint(file, e->nbbasic);
    for (int32_t i = 0; i < e->nbbasic; i++) {
        const zo_tbaseedbasic *cell = &e->basic[i];
        projectfile_writename(file, "LEVL", cell->level);
        projectfile_writename(file, "VUXN", cell->vuxname);
        projectfile_writename(file, "LOCA", cell->location);
        projectfile_writeword(file, "FLAG", cell->flags);
        zo_filechunck_openwrite(file, "POSI");
        zo_filechunck_writeint(file, cell->column);
        zo_filechunck_writeint(file, cell->line);
        zo_filechunck_close(file);
        // The reader steps from script to script by this chunk and seeks VUXB behind it, so the
        // text must be written before the object.
        zo_winbox_texteditorsavechunck(cell->text, file);
        zo_filechunck_openwrite(file, "VUXB");
        // Without an object the size word is still written as 0, because the reader refuses a VUXB
        // shorter than 4 bytes.
        const int32_t size = cell->object ? cell->objectsize : 0;
        zo_filechunck_writeint(file, size);
        if (size > 0)
            zo_filechunck_write(file, cell->object, size);
        zo_filechunck_close(file);
    }
    zo_filechunck_close(file);
    zo_sys_setpack(level);
}

static int32_t projectfile_write(void *, int32_t file)
{
    const zo_tbaseed *e = ptr_tbaseed;
    // The same level goes into PACK and into the header's packing below; the reader unpacks PCHD
    // with the method found in PACK, so the two must agree.
    const int32_t level = zo_sys_getpack();
    zo_filechunck_openwrite(file, "PRJT");
    projectfile_writeword(file, "VERS", PROJECT_VERSION);
    projectfile_writeword(file, "PACK", level);
    zo_filechunck_openwrite(file, "MFLD");
    if (e->projectfield)
        zo_field_savechunck(e->projectfield, file);
    else {
        // Without a project field, MFLD still holds one empty FIEL chunk.
        zo_filechunck_openwrite(file, "FIEL");
        zo_filechunck_close(file);
    }
    zo_filechunck_close(file);
    zo_filechunck_openwrite(file, "PCHD");
    // The size counts only when there is a block, so N is never followed by missing data.
    const int32_t n = e->header ? e->headersize : 0;
    zo_filechunck_writeint(file, n);
    if (n > 0)
        zo_filechunck_writedata(file, n, e->header, level);
    zo_filechunck_close(file);
    projectfile_writescripts(file);
    zo_filechunck_openwrite(file, "FIEL");
    zo_filechunck_writeint(file, e->nbfield);
    for (int32_t i = 0; i < e->nbfield; i++)
        zo_field_savechunck(e->field[i], file);
    zo_filechunck_close(file);
    zo_filechunck_openwrite(file, "GRPH");
    zo_filechunck_writeint(file, e->nbgraph);
    for (int32_t i = 0; i < e->nbgraph; i++)
        zo_grapheditor_savechunck(e->graph[i], file);
    zo_filechunck_close(file);
    // Closing PRJT gives the result that zo_filechunck_savefile receives from this callback.
    return zo_filechunck_close(file);
}

void zo_baseed_saveproject(const char *name)
{
    if (!name || name[0] == 0)
        return;
    // A failure is only reported on the console; the caller gets no result to test.
    if (zo_filechunck_savefile(name, nullptr, &projectfile_write) != 0)
        projectfile_report("Project not saved: ", name, CONSOLE_RED);
}

// ---------------------------------------------------------------------------
// Commands

// The project field's "autoloadconfig" is there and not 0.
static bool projectfile_autoload()
{
    // Loading asks this before importing the project field and level, saving before exporting
    // them, so one key governs both directions.
    zo_tfield *field = ptr_tbaseed->projectfield;
    return field && zo_field_getkeyindex(field, projectfile_autoloadkey) >= 0 &&
           zo_field_getnamedkeyint(field, projectfile_autoloadkey, -1) != 0;
}

// The working directory becomes what the current directory is now.
static void projectfile_takecurrentdirectory()
{
    char directory[ZO_BASEED_TEXTSIZE] = "";
    zo_file_getcurrentdirectory(directory);
    zo_baseed_projectsetworkingdirectory(directory);
}

// A project chosen with its folder ("folder/name.prj") is opened from inside that
// folder: the folder becomes current, *directory its path (the working directory to
// take) and path keeps the file's name, so that the names the project holds (its
// levels, "project.cfg", the level's text file) are read and written beside it.
// Without a folder, or when the folder cannot be made current, *directory is the
// current directory.
static void projectfile_enterfolder(char *path, char *directory)
{
    directory[0] = 0;
    // Read before any change of folder, so the result is already right when there is no folder or
    // it cannot be entered.
    zo_file_getcurrentdirectory(directory);
    char *slash = std::strrchr(path, '/');
    if (slash) {
        // For "/name.prj" the slash is the first character and cutting there would give an empty
        // folder, so the root is the starting value.
        char folder[ZO_BASEED_TEXTSIZE] = "/";
        if (slash != path) {
            *slash = 0;
            // The path is cut at the slash only for this copy and mended right after, because it
            // must stay whole if the folder cannot be entered.
            zo_str_copy(folder, path);
            *slash = '/';
        }
        // A nonzero answer is the success case here.
        if (zo_file_setcurrentdirectory(folder) != 0) {
            if (folder[0] == '/') {
                zo_str_copy(directory, folder);
            } else {
                // A relative folder is joined to the old current directory, with a slash only
                // where one is lacking: "/work" and "levels" give "/work/levels".
                if (directory[0] == 0 || directory[std::strlen(directory) - 1] != '/')
                    zo_str_append(directory, "/");
                zo_str_append(directory, folder);
            }
            // Source and target overlap, hence memmove; the extra 1 carries the terminator.
            // "levels/a.prj" becomes "a.prj".
            std::memmove(path, slash + 1, std::strlen(slash + 1) + 1);
        }
    }
}

// The comma field n of a value (0 first), without blanks around it, into text.
static void projectfile_commafield(const char *value, int32_t n, char *text)
{
    text[0] = 0;
    const char *p = value;
    // Skips n commas. With too few of them p becomes null and the text stays empty, just as for an
    // empty field.
    for (int32_t i = 0; i < n && p; i++) {
        p = std::strchr(p, ',');
        if (p)
            p++;
    }
    if (!p)
        return;
    while (*p == ' ' || *p == '\t')
        p++;
    int32_t len = 0;
    // Stops one short of the buffer size to leave room for the terminator, so text must hold
    // ZO_BASEED_TEXTSIZE characters. For "a.x, b.y ,c.z" and n 1, the length is 4 with the
    // trailing blank, then trimmed to 3 for "b.y".
    while (p[len] && p[len] != ',' && len < ZO_BASEED_TEXTSIZE - 1)
        len++;
    while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\t'))
        len--;
    std::memcpy(text, p, (size_t)len);
    text[len] = 0;
}

// The level chosen among the project field's "level0", "level1" ... (up to the first
// missing): its base, world-builder file and helper scene.
static void projectfile_openlevel()
{
    zo_tbaseed *e = ptr_tbaseed;
    // Rows left over from another selector would shift the numbering, and the row number is used
    // as the level number below.
    zo_winbox_freeselect();
    for (int32_t n = 0; e->projectfield; n++) {
        char key[32];
        std::snprintf(key, sizeof key, "%s%d", projectfile_levelkey, (int)n);
        if (zo_field_getkeyindex(e->projectfield, key) < 0)
            break;
        zo_winbox_addselect(0, zo_field_getnamedkeyvalue(e->projectfield, key), 0);
    }
    int32_t value = 0;
    char text[ZO_BASEED_TEXTSIZE] = "";
    const int32_t chosen = zo_winbox_select("Select level", &value, text, CENTRED, CENTRED, 0);
    zo_winbox_freeselect();
    if (chosen < 0)
        return;
    char key[32];
    // Rows were added without gaps from level0, so the key can be rebuilt from the row: row 1 is
    // "level1".
    std::snprintf(key, sizeof key, "%s%d", projectfile_levelkey, (int)chosen);
    const char *level = zo_field_getnamedkeyvalue(e->projectfield, key);
    if (!level)
        return;
    // The value holds up to three names split by commas: base, world-builder file, helper scene.
    // An empty part just skips its piece, so ",b.y" loads only the world-builder file.
    char part[ZO_BASEED_TEXTSIZE];
    projectfile_commafield(level, 0, part);
    if (part[0] != 0)
        e->base = zo_baseed_loadbase(nullptr, part);
    projectfile_commafield(level, 1, part);
    if (part[0] != 0) {
        zo_wbuilder_load(part);
        zo_str_copy(e->wbuilderfile, part);
    }
    projectfile_commafield(level, 2, part);
    if (part[0] != 0) {
        // The helper scene has one owner and one slot, so an earlier one is freed before the
        // pointer is replaced.
        if (e->helpermodel)
            zo_scn3d_free(e->helpermodel);
        e->helpermodel = zo_scn3d_load(part);
    }
}

zo_tbase *zo_baseed_loadprojectfile(zo_tbase *base)
{
    zo_tbaseed *e = ptr_tbaseed;
    if (base == e->base)
        base = nullptr;
    // The close comes before the file box, so cancelling the box leaves the editor without a
    // project.
    zo_baseed_closeproject(nullptr);
    char path[ZO_BASEED_TEXTSIZE] = "";
    zo_winbox_fileselect("Load project", projectfile_ext, path, CENTRED, CENTRED);
    if (path[0] == 0)
        return base;
    char directory[ZO_BASEED_TEXTSIZE];
    // The folder must be entered before the load, since path is cut down to the bare file name.
    projectfile_enterfolder(path, directory);
    // The close inside this call finds no project field any more, so the save question is not
    // asked twice.
    zo_baseed_loadproject(nullptr, path);
    zo_str_copy(e->projectfile, path);
    // Set only after the load, because freeing the project within it empties the working
    // directory.
    zo_baseed_projectsetworkingdirectory(directory);
    projectfile_openlevel();
    // Comes last, when both the project field and the chosen level are in place.
    if (projectfile_autoload()) {
        zo_baseed_importprojectfield();
        zo_baseed_importlevel();
    }
    // This is the chosen level's base, or null when no level was opened.
    return e->base;
}

// The backup copy of a file about to be written, then the file deleted; while it is
// still there (read-only), the question is asked, at most three times.
static void projectfile_clear(const char *name, const char *question)
{
    // The backup must precede the deletion, or the previous contents would be lost.
    zo_file_backup(name);
    zo_file_kill(name);
    // Counting the first attempt, the file is deleted at most four times. A refusal ends the loop
    // without a result, and the caller goes on to write anyway.
    for (int32_t tries = 0; tries < PROJECT_RETRIES && zo_file_exist(name); tries++) {
        if (zo_winbox_request(question, CENTRED, CENTRED) != 0)
            break;
        zo_file_kill(name);
    }
}

void zo_baseed_saveprojectfile()
{
    zo_tbaseed *e = ptr_tbaseed;
    // The project, base and world-builder names may be bare file names, so the directory is set
    // before any of them is used.
    zo_baseed_projectgotoworkingdirectory();
    // A project whose file is missing or empty goes through Save as, which asks for a name.
    if (e->projectfile[0] != 0 && zo_file_getsize(e->projectfile) > 0) {
        projectfile_clear(e->projectfile, "Project is read only, do you want to retry?");
        zo_baseed_saveproject(e->projectfile);
    } else {
        zo_baseed_saveasprojectfile();
    }
    // A base without a file name is not written, and no name is asked for.
    if (e->base && e->basefile[0] != 0) {
        projectfile_clear(e->basefile, "Base is read only, do you want to retry?");
        zo_base_check(e->base);
        if (zo_base_save(e->base, e->basefile) != 0)
            projectfile_report("Base not saved: ", e->basefile, CONSOLE_RED);
    }
    if (e->wbuilderfile[0] != 0) {
        // This file is only backed up, without the deletion and the read-only question the other
        // two get.
        zo_file_backup(e->wbuilderfile);
        if (zo_wbuilder_save(e->wbuilderfile) != 0)
            projectfile_report("World builder not saved: ", e->wbuilderfile, CONSOLE_RED);
    }
    if (projectfile_autoload()) {
        zo_baseed_exportprojectfield();
        zo_baseed_exportlevel();
    }
}

void zo_baseed_saveasprojectfile()
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_baseed_projectgotoworkingdirectory();
    char path[ZO_BASEED_TEXTSIZE] = "";
    zo_winbox_fileselect("Save project", projectfile_ext, path, CENTRED, CENTRED);
    // Cancelling leaves both the project's name and its working directory as they were.
    if (path[0] == 0)
        return;
    zo_baseed_saveproject(path);
    zo_str_copy(e->projectfile, path);
    // Later saves go to this directory first, so it must match the place where the bare name was
    // just written.
    projectfile_takecurrentdirectory();
}

void zo_baseed_projectselectworkingdirectory()
{
    char path[ZO_BASEED_TEXTSIZE] = "";
    zo_winbox_fileselect("Set working directory", "*", path, CENTRED, CENTRED);
    // The chosen path is not used: what counts is the directory that is current once the box has
    // closed, even after a cancel.
    projectfile_takecurrentdirectory();
}
