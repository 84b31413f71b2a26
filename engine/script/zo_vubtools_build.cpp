// Script build tools: load a script by its extension, gather source text with its
// includes, compile it to a module or a precompiled header, link and pack modules,
// and write a file's bytes as C or script text. Every output replaces its file whole.
#include "engine/script/zo_vubtools_build.h"

#include <cstdio>
#include <cstring>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vubclass.h"
#include "engine/script/zo_vubtools.h"
#include "engine/winbox/zo_winbox.h"

enum {
    VT_LINKBLOCK = 65536,
    VT_INCLUDEDEPTH = 32, // nested includes; deeper ones are taken for a cycle
    VT_FIRSTBLOCK = 4096, // first capacity of a growing text buffer
    // console lines of one gather's includes ("Including:" and their warnings); past
    // this many they are counted, not shown, so that a file including itself over and
    // over does not bury the line that tells why it stopped
    VT_GATHERNOTES = 1000,
};

// One gather may expand its includes to at most this much text, so that a file
// that includes itself several times stops long before memory runs out.
static const int64_t VT_GATHERLINES = 1000000;
static const int64_t VT_GATHERBYTES = 64 << 20;

// "label" followed by the name between double quotes
static void vt_quoted(char *text, const char *label, const char *name)
{
    zo_str_append(text, label);
    zo_str_append(text, "\"");
    zo_str_append(text, name);
    zo_str_append(text, "\"");
}

static void vt_error(const char *text)
{
    zo_vubtools_print(text);
    ptr_tvubtools->nberrorfound++;
}

static void vt_printincluding(const char *name)
{
    char text[ZO_STR_SIZE * 2] = "";
    vt_quoted(text, "Including:", name);
    zo_str_append(text, "...");
    zo_vubtools_print(text);
}

// The whole file into a new block; null and 0 when missing or empty.
static uint8_t *vt_readall(const char *name, int32_t *size)
{
    *size = zo_file_getsize(name);
    if (*size <= 0) {
        *size = 0;
        return nullptr;
    }
    int32_t h = -1;
    zo_file_open(name, &h, 1);
    if (h < 0) {
        *size = 0;
        return nullptr;
    }
    uint8_t *bytes = (uint8_t *)zo_mem_allocdebug(*size, __FILE__, __LINE__);
    int32_t got = zo_file_read(h, bytes, *size);
    zo_file_close(h);
    *size = got > 0 ? got : 0;
    return bytes;
}

static void vt_bindengine(zo_tvub *script)
{
    if (script)
        zo_vubtools_ginstall(script);
}

zo_tvub *zo_vubtools_compile(const char *name)
{
    if (zo_file_getsize(name) <= 0)
        return nullptr;
    zo_vubtools_loadstandardprecompiledheader();
    zo_vub_precompile(zo_winbox_texteditorloadtxt(name));
    zo_tvub *script = zo_vub_finishprecompilation();
    vt_bindengine(script);
    return script;
}

zo_tvub *zo_vubtools_loadvub(const char *name)
{
    char extension[ZO_STR_SIZE];
    zo_str_getfileextension(extension, name);
    if (zo_str_cmpcase(extension, "vub") == 0)
        return zo_vubtools_compile(name);
    zo_tvub *script = zo_vub_load(name);
    vt_bindengine(script);
    return script;
}

int32_t zo_vubtools_readline(int32_t file, int32_t end, char *line, int32_t *position)
{
    line[0] = 0;
    if (*position >= end)
        return -1;
    zo_file_seek(file, *position, 0);
    int32_t at = *position, n = 0;
    for (;;) {
        uint8_t c = 0;
        zo_file_error = 0;
        zo_file_read(file, &c, 1);
        at++;
        if (zo_file_error != 0) {
            *position = at;
            line[0] = 0;
            return -1;
        }
        if (c == 10)
            break;
        if (c != 13)
            line[n++] = (char)c;
        line[n] = 0;
        if (at >= end || at - *position >= ZO_STR_SIZE - 1)
            break;
    }
    *position = at;
    return 0;
}

// Appends bytes to a growing buffer, which doubles when full so that a text read
// line by line costs linear time: 0, or -1 (nothing changed) when the bigger buffer
// cannot be had.
static int32_t vt_append(char **buffer, int32_t *size, int32_t *capacity, const char *bytes,
                         int32_t n)
{
    if (n <= 0)
        return 0;
    if ((int64_t)*size + n > *capacity) {
        int64_t grown = *capacity > 0 ? (int64_t)*capacity * 2 : (int64_t)VT_FIRSTBLOCK;
        if (grown < (int64_t)*size + n)
            grown = (int64_t)*size + n;
        if (grown > INT32_MAX || !zo_lowmem_canalloc(grown))
            return -1;
        char *bigger = (char *)zo_mem_allocdebug((int32_t)grown, __FILE__, __LINE__);
        if (*buffer) {
            std::memcpy(bigger, *buffer, (size_t)*size);
            zo_mem_deallocdebug(*buffer, __FILE__, __LINE__);
        }
        *buffer = bigger;
        *capacity = (int32_t)grown;
    }
    std::memcpy(*buffer + *size, bytes, (size_t)n);
    *size += n;
    return 0;
}

// A source file as one gather read it: a file included again is expanded from
// these bytes without reading it anew.
struct vt_source {
    char name[ZO_STR_SIZE];
    int32_t notheader; // the file did not load as a precompiled header
    int32_t read;
    uint8_t *bytes; // null for a file that is missing or empty
    int32_t size;
};

// One gather of a file with its includes: every level appends to the one buffer, and
// the whole gather shares one budget of lines and bytes.
struct vt_gather {
    const char *top; // the file the gather began with
    char *buffer;
    int32_t used;
    int32_t capacity;
    int64_t lines;
    int32_t stopped; // set once the budget or the memory ran out; nothing more is read
    int64_t notes;   // include lines for the console, shown or not
    int32_t nbsource;
    vt_source *sources;
};

// The gather's record of a file, made on its first use.
static vt_source *vt_source_get(vt_gather *g, const char *name)
{
    for (int32_t i = 0; i < g->nbsource; i++)
        if (zo_str_cmpcase(g->sources[i].name, name) == 0)
            return &g->sources[i];
    vt_source *s = (vt_source *)zo_array_insertcelldebug(&g->nbsource, (void **)&g->sources,
                                                         (int32_t)sizeof(vt_source), g->nbsource,
                                                         __FILE__, __LINE__);
    zo_str_copy(s->name, name);
    return s;
}

static void vt_freegather(vt_gather *g)
{
    for (int32_t i = 0; i < g->nbsource; i++)
        if (g->sources[i].bytes)
            zo_mem_deallocdebug(g->sources[i].bytes, __FILE__, __LINE__);
    zo_array_freedebug(&g->nbsource, (void **)&g->sources, __FILE__, __LINE__);
}

// An include line of the gather for the console: shown while the gather has shown
// fewer than VT_GATHERNOTES, else counted.
static void vt_note(vt_gather *g, const char *text, int32_t color)
{
    if (g->notes++ >= VT_GATHERNOTES)
        return;
    if (color)
        zo_winbox_printcolorconsol(text, color);
    else
        zo_vubtools_print(text);
}

// How many include lines went unshown, once at the end of the gather.
static void vt_notesleft(vt_gather *g)
{
    if (g->notes <= VT_GATHERNOTES)
        return;
    char text[ZO_STR_SIZE];
    snprintf(text, sizeof text, "... %lld more include lines not shown",
             (long long)(g->notes - VT_GATHERNOTES));
    zo_vubtools_print(text);
    g->notes = VT_GATHERNOTES;
}

static void vt_stop(vt_gather *g, const char *what)
{
    if (g->stopped)
        return;
    g->stopped = 1;
    vt_notesleft(g);
    char text[ZO_STR_SIZE * 2] = "";
    zo_str_copy(text, what);
    vt_quoted(text, " when gathering ", g->top);
    zo_winbox_printcolorconsol(text, 0xF800);
    ptr_tvubtools->nberrorfound++;
}

// Appends one line and its line feed within the gather's budget.
static void vt_gatherline(vt_gather *g, const char *line)
{
    int32_t n = zo_str_getsize(line);
    if (g->lines + 1 > VT_GATHERLINES || (int64_t)g->used + n + 1 > VT_GATHERBYTES) {
        vt_stop(g, "Error, include budget exceeded (1000000 lines or 64 MiB)");
        return;
    }
    if (vt_append(&g->buffer, &g->used, &g->capacity, line, n) != 0 ||
        vt_append(&g->buffer, &g->used, &g->capacity, "\n", 1) != 0) {
        vt_stop(g, "Error, not enough memory for the include expansion");
        return;
    }
    g->lines++;
}

void zo_vubtools_setincludereader(zo_tvubincludereader reader)
{
    ptr_tvubtools->includereader = reader;
}

// An included name that the file layer does not hold, given by the include reader:
// installed as a memory file of that name while the include is handled, so that a
// header or a source loads from it as from any file. Answers 1 when it was installed.
static int32_t vt_includefromreader(const char *name)
{
    zo_tvubincludereader reader = ptr_tvubtools->includereader;
    if (!reader || !name[0] || zo_filememory_findlast(name) >= 0 || zo_file_getsize(name) > 0)
        return 0;
    int32_t size = 0;
    void *bytes = reader(name, &size);
    if (!bytes)
        return 0;
    if (size > 0)
        zo_filememory_directinstall(name, bytes, size);
    zo_mem_deallocdebug(bytes, __FILE__, __LINE__);
    return size > 0;
}

static void vt_gatherfile(vt_gather *g, const char *name);

// An include line of the file being gathered: a precompiled header is loaded, a
// source file is expanded in place.
static void vt_gatherinclude(vt_gather *g, const char *line)
{
    char included[ZO_STR_SIZE];
    included[0] = 0;
    zo_vub_getfield(included, line, 1);
    char text[ZO_STR_SIZE * 2] = "";
    vt_quoted(text, "Including:", included);
    zo_str_append(text, "...");
    vt_note(g, text, 0);
    int32_t fromreader = vt_includefromreader(included);
    // a header loads at each include; a file known not to be one is not tried again
    vt_source *s = vt_source_get(g, included);
    if (!s->notheader) {
        if (zo_vub_loadprecompiledheader(included)) {
            if (fromreader)
                zo_filememory_uninstall(included);
            return;
        }
        s->notheader = 1;
    }
    zo_tvubtools *t = ptr_tvubtools;
    if (t->includedepth >= VT_INCLUDEDEPTH) {
        if (fromreader)
            zo_filememory_uninstall(included);
        vt_note(g, "Warning, include nested too deep!", 0xF800);
        return;
    }
    // the gather keeps the file's bytes from its first read: the memory copy can go
    if (!s->read) {
        s->read = 1;
        s->bytes = vt_readall(included, &s->size);
    }
    if (fromreader)
        zo_filememory_uninstall(included);
    int32_t before = g->used;
    t->includedepth++;
    vt_gatherfile(g, included);
    t->includedepth--;
    if (g->used == before && !g->stopped)
        vt_note(g, "Warning, include file not found!", 0xF800);
}

// The next line of a text in memory, as zo_vubtools_readline reads it from a file:
// up to a line feed, carriage returns dropped, cut after 511 bytes. -1 at the end.
static int32_t vt_nextline(const uint8_t *bytes, int32_t end, char *line, int32_t *position)
{
    line[0] = 0;
    int32_t at = *position, n = 0;
    if (at >= end)
        return -1;
    while (at < end) {
        uint8_t c = bytes[at++];
        if (c == 10)
            break;
        if (c != 13)
            line[n++] = (char)c;
        if (at - *position >= ZO_STR_SIZE - 1)
            break;
    }
    line[n] = 0;
    *position = at;
    return 0;
}

// The file's bytes stay as they were read when the gather began with them, so that
// an include of the same name cannot disturb the lines still to come.
static void vt_gatherfile(vt_gather *g, const char *name)
{
    if (g->stopped)
        return;
    vt_source *s = vt_source_get(g, name);
    if (!s->read) {
        s->read = 1;
        s->bytes = vt_readall(name, &s->size);
    }
    if (!s->bytes)
        return;
    // the cell may move as more files join the gather; the bytes do not
    const uint8_t *content = s->bytes;
    int32_t bytes = s->size;
    int32_t position = 0;
    char line[ZO_STR_SIZE], word[ZO_STR_SIZE];
    while (!g->stopped && vt_nextline(content, bytes, line, &position) == 0) {
        vt_gatherline(g, line);
        word[0] = 0;
        zo_vub_getfield(word, line, 0);
        if (!g->stopped && zo_str_cmpcase(word, "include") == 0)
            vt_gatherinclude(g, line);
    }
}

void zo_vubtools_readvub(const char *name, int32_t *size, char **text)
{
    *size = 0;
    *text = nullptr;
    if (zo_file_getsize(name) <= 0)
        return;
    vt_gather g = {name, nullptr, 0, 0, 0, 0, 0, 0, nullptr};
    ptr_tvubtools->includedepth = 0;
    vt_gatherfile(&g, name);
    vt_notesleft(&g);
    vt_freegather(&g);
    // a gather cut short by its budget gives nothing: half a program is no program
    if (g.used == 0 || g.stopped) {
        if (g.buffer)
            zo_mem_deallocdebug(g.buffer, __FILE__, __LINE__);
        return;
    }
    *size = g.used;
    *text = g.buffer;
}

void zo_vubtools_includevub(const char *name)
{
    vt_printincluding(name);
    if (zo_file_getsize(name) <= 0)
        return;
    int32_t n = 0;
    char *text = nullptr;
    zo_vubtools_readvub(name, &n, &text);
    if (!text)
        return;
    zo_tvubtools *t = ptr_tvubtools;
    int32_t capacity = t->sourcesize;
    if (vt_append(&t->source, &t->sourcesize, &capacity, text, n) != 0)
        vt_error("Error, not enough memory for the gathered source");
    zo_mem_deallocdebug(text, __FILE__, __LINE__);
}

void zo_vubtools_includegph(const char *name)
{
    vt_printincluding(name);
    if (zo_file_getsize(name) <= 0)
        return;
    if (!zo_vub_loadprecompiledheader(name)) {
        char text[ZO_STR_SIZE * 2] = "";
        vt_quoted(text, "Error when loading precompiled header:", name);
        zo_vubtools_print(text);
        ptr_tvubtools->nberrorfound++;
    }
}

// The standard precompiled header, a pack file around the compiled header, generated
// at build time into the object library zo_vubheader. Referred to weakly: a program
// without that library loads no standard header.
extern unsigned char zo_vubtools_ghz[] __attribute__((weak));
extern const int32_t zo_vubtools_ghzsize __attribute__((weak));

void zo_vubtools_loadstandardprecompiledheader()
{
    if (&zo_vubtools_ghzsize == nullptr || zo_vubtools_ghz == nullptr || zo_vubtools_ghzsize <= 0)
        return;
    char name[ZO_STR_SIZE];
    zo_sys_getfiletmp(name);
    zo_filememory_directinstall(name, zo_vubtools_ghz, zo_vubtools_ghzsize);
    void *header = nullptr;
    int32_t size = 0;
    zo_packfile_load(name, nullptr, &header, &size);
    zo_filememory_uninstall(name);
    if (!header)
        return;
    // the memory file keeps its own copy of the unpacked bytes
    zo_filememory_directinstall(name, header, size);
    zo_mem_deallocdebug(header, __FILE__, __LINE__);
    zo_vub_loadprecompiledheader(name);
    zo_filememory_uninstall(name);
}

void zo_vubtools_freesource()
{
    zo_tvubtools *t = ptr_tvubtools;
    if (t->source)
        zo_mem_deallocdebug(t->source, __FILE__, __LINE__);
    t->source = nullptr;
    t->sourcesize = 0;
}

void zo_vubtools_precompilegph(const char *name)
{
    zo_tvubtools *t = ptr_tvubtools;
    if (t->sourcesize == 0) {
        vt_error("Warning: Nothing to precompile.");
        return;
    }
    char text[ZO_STR_SIZE * 2] = "Precompiling ";
    zo_str_append(text, name);
    zo_str_append(text, "...");
    zo_vubtools_print(text);
    if (!(t->flags & 1))
        zo_vubtools_loadstandardprecompiledheader();
    char tmp[ZO_STR_SIZE];
    zo_sys_getfiletmp(tmp);
    zo_filememory_directinstall(tmp, t->source, t->sourcesize);
    zo_ttexteditor *document = zo_winbox_texteditorloadtxt(tmp);
    zo_filememory_uninstall(tmp);
    if (!zo_vub_precompile(document))
        vt_error("Error found when precompiling.");
    zo_vub_saveprecompiledheader(name);
    zo_tvub *script = zo_vub_finishprecompilation();
    if (!script)
        vt_error("Error found when finishing precompilation.");
    else
        zo_vub_free(script);
    zo_vubtools_freesource();
}

void zo_vubtools_compilevub(const char *name)
{
    zo_tvubtools *t = ptr_tvubtools;
    if (t->sourcesize == 0) {
        vt_error("Warning: Nothing to compile.");
        return;
    }
    zo_vubtools_print("Compiling...");
    char tmp[ZO_STR_SIZE];
    zo_sys_getfiletmp(tmp);
    zo_filememory_directinstall(tmp, t->source, t->sourcesize);
    zo_tvub *script = (t->flags & 1) ? zo_vub_compile(tmp) : zo_vubtools_compile(tmp);
    zo_filememory_uninstall(tmp);
    if (script) {
        char text[ZO_STR_SIZE * 2] = "";
        vt_quoted(text, "Saving executable:", name);
        zo_str_append(text, "...");
        zo_vubtools_print(text);
        if (zo_vub_save(script, name) != 0)
            vt_error("Error found when saving executable.");
        zo_vub_free(script);
    } else {
        t->nberrorfound++;
    }
    zo_vubtools_freesource();
}

void zo_vubtools_linkvux(const char *destination, const char *source)
{
    char text[ZO_STR_SIZE * 3] = "";
    vt_quoted(text, "Linking:", destination);
    vt_quoted(text, " with ", source);
    zo_str_append(text, "...");
    zo_vubtools_print(text);
    int32_t size = 0;
    uint8_t *bytes = vt_readall(source, &size);
    if (!bytes) {
        zo_vubtools_print("Warning, file not found!");
        return;
    }
    // the destination is rewritten whole: its old bytes, then the source's
    int32_t oldsize = 0;
    uint8_t *old = vt_readall(destination, &oldsize);
    int32_t h = -1;
    zo_file_openreplace(destination, &h);
    if (h >= 0) {
        for (int32_t at = 0; at < oldsize; at += VT_LINKBLOCK)
            zo_file_write(h, old + at, oldsize - at < VT_LINKBLOCK ? oldsize - at : VT_LINKBLOCK);
        for (int32_t at = 0; at < size; at += VT_LINKBLOCK)
            zo_file_write(h, bytes + at, size - at < VT_LINKBLOCK ? size - at : VT_LINKBLOCK);
        zo_file_close(h);
    }
    if (old)
        zo_mem_deallocdebug(old, __FILE__, __LINE__);
    zo_mem_deallocdebug(bytes, __FILE__, __LINE__);
}

int32_t zo_vubtools_packbytes(const char *destination, const char *stored, const void *bytes,
                              int32_t size)
{
    char name[ZO_STR_SIZE];
    zo_str_getfilename(name, stored);
    int32_t method = zo_sys_getdebugmode() ? 2 : zo_sys_getpack();
    zo_file_error = 0;
    zo_packfile_save(destination, name, bytes, method, size);
    return zo_file_error != 0 ? -1 : 0;
}

int32_t zo_vubtools_packvuz(const char *destination, const char *source)
{
    int32_t size = 0;
    uint8_t *bytes = vt_readall(source, &size);
    if (!bytes)
        return -1;
    char text[ZO_STR_SIZE * 3] = "";
    vt_quoted(text, "Packing:", source);
    vt_quoted(text, " to ", destination);
    zo_str_append(text, "...");
    zo_vubtools_print(text);
    int32_t result = zo_vubtools_packbytes(destination, source, bytes, size);
    zo_mem_deallocdebug(bytes, __FILE__, __LINE__);
    return result;
}

static void vt_printconverting(const char *source, const char *destination, const char *name)
{
    char text[ZO_STR_SIZE * 4] = "";
    vt_quoted(text, "Converting:", source);
    vt_quoted(text, " to ", destination);
    vt_quoted(text, " named ", name);
    zo_str_append(text, "...");
    zo_vubtools_print(text);
}

static void vt_writetext(int32_t h, const char *text)
{
    zo_file_write(h, text, zo_str_getsize(text));
}

static void vt_hex(char *out, uint8_t b)
{
    static const char digits[] = "0123456789abcdef";
    out[0] = digits[b >> 4];
    out[1] = digits[b & 15];
    out[2] = 0;
}

void zo_vubtools_convertbintoc(const char *source, const char *destination, const char *name)
{
    vt_printconverting(source, destination, name);
    int32_t size = 0;
    uint8_t *bytes = vt_readall(source, &size);
    int32_t h = -1;
    zo_file_openreplace(destination, &h);
    if (h >= 0) {
        vt_writetext(h, "zo_uint8 ");
        vt_writetext(h, name);
        vt_writetext(h, "[]=\n{\n");
        for (int32_t i = 0; i < size; i++) {
            char hex[3];
            vt_hex(hex, bytes[i]);
            if (i % 64 == 0)
                vt_writetext(h, "  ");
            vt_writetext(h, "0x");
            vt_writetext(h, hex);
            if (i == size - 1)
                vt_writetext(h, "\n");
            else if (i % 64 == 63)
                vt_writetext(h, ",\n");
            else
                vt_writetext(h, ",");
        }
        vt_writetext(h, "};\n");
        zo_file_close(h);
    }
    if (bytes)
        zo_mem_deallocdebug(bytes, __FILE__, __LINE__);
}

void zo_vubtools_convertbintovub(const char *source, const char *destination, const char *label)
{
    vt_printconverting(source, destination, label);
    int32_t size = 0;
    uint8_t *bytes = vt_readall(source, &size);
    int32_t h = -1;
    zo_file_openreplace(destination, &h);
    if (h >= 0) {
        vt_writetext(h, "labeldatabyte ");
        vt_writetext(h, label);
        vt_writetext(h, "\n");
        for (int32_t i = 0; i < size; i++) {
            char hex[3];
            vt_hex(hex, bytes[i]);
            vt_writetext(h, i % 32 == 0 ? "databyte 0x" : ",0x");
            vt_writetext(h, hex);
            if (i % 32 == 31 || i == size - 1)
                vt_writetext(h, "\n");
        }
        zo_file_close(h);
    }
    if (bytes)
        zo_mem_deallocdebug(bytes, __FILE__, __LINE__);
}

void zo_vubtools_killfile(const char *name)
{
    char text[ZO_STR_SIZE * 2] = "";
    vt_quoted(text, "Deleting file:", name);
    zo_str_append(text, "...");
    zo_vubtools_print(text);
    zo_file_kill(name);
}
