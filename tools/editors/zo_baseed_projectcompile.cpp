// Compiling the project's scripts into a level's script package: the autosave import,
// the include walk that marks what must be compiled again, the project's precompiled
// header, compiling or reusing each script's object code, linking in list order and
// packing, all through the build tools on memory files.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/zo_base.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubtools_build.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_baseed_projectscript.h"
#include "tools/editors/zo_baseed_projectscriptint.h"

static const char compile_source[] = "zo_baseed_projectcompile";

enum {
    COMPILE_PACKLEVEL = 2,    // scripts' texts
    COMPILE_PACKAGELEVEL = 5, // the script package
};

// ---------------------------------------------------------------------------
// Dependency walk. A script must be compiled again when it changed, when a header
// changed, or when a script it includes, directly or through others, must be. The
// walk reads the include lines of every script it reaches once, then carries the marks
// back along the include edges from the changed scripts: each script and each edge is
// handled once, so shared includes cost nothing more and include cycles end.

static int32_t walk_findname(const char *name)
{
    zo_tbaseed *e = ptr_tbaseed;
    for (int32_t i = 0; i < e->nbbasic; i++)
        if (e->basic[i].text &&
            zo_str_cmpcase(zo_winbox_texteditorgetname(e->basic[i].text), name) == 0)
            return i;
    return -1;
}

static bool walk_headerchanged()
{
    zo_tbaseed *e = ptr_tbaseed;
    const int32_t both = ZO_BASEED_BASICHEADER | ZO_BASEED_BASICRECOMPILE;
    for (int32_t i = 0; i < e->nbbasic; i++)
        if ((e->basic[i].flags & both) == both)
            return true;
    return false;
}

// The list index of the first script of each name, case ignored.
typedef std::unordered_map<std::string, int32_t> walk_tnames;

static std::string walk_key(const char *name)
{
    std::string key(name);
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return key;
}

static void walk_names(walk_tnames &names)
{
    zo_tbaseed *e = ptr_tbaseed;
    names.reserve((size_t)e->nbbasic);
    for (int32_t i = 0; i < e->nbbasic; i++)
        if (e->basic[i].text)
            names.emplace(walk_key(zo_winbox_texteditorgetname(e->basic[i].text)), i);
}

// The scripts that the include lines of a script's text name, as list indices (-1
// for a name that is no script). The text is packed again as it was.
static void walk_includes(zo_ttexteditor *text, const walk_tnames &names, std::vector<int32_t> &out)
{
    out.clear();
    if (!text)
        return;
    int32_t level = text->level;
    int32_t n = zo_winbox_texteditorgetnbline(text);
    char word[ZO_STR_SIZE], name[ZO_STR_SIZE];
    for (int32_t i = 0; i < n; i++) {
        char *line = nullptr;
        zo_winbox_texteditorgetline(text, &line, nullptr, nullptr, i);
        if (!line || zo_vub_getfield(word, line, 0) < 0 || zo_str_cmpcase(word, "include") != 0)
            continue;
        if (zo_vub_getfield(name, line, 1) < 0)
            continue;
        auto found = names.find(walk_key(name));
        out.push_back(found != names.end() ? found->second : -1);
    }
    if (level != 0)
        zo_winbox_texteditorcrunch(text, level);
}

void zo_baseed_walkdependencies(int32_t count, const int32_t *edgestart, const int32_t *edges,
                                uint8_t *flags, int32_t headerchanged)
{
    if (count <= 0)
        return;
    if (headerchanged) {
        std::memset(flags, 1, (size_t)count);
        return;
    }
    // the edges reversed: who includes each script
    std::vector<int32_t> instart((size_t)count + 1, 0);
    for (int32_t k = 0; k < edgestart[count]; k++)
        if (edges[k] >= 0 && edges[k] < count)
            instart[(size_t)edges[k] + 1]++;
    for (int32_t i = 0; i < count; i++)
        instart[(size_t)i + 1] += instart[(size_t)i];
    std::vector<int32_t> fill(instart.begin(), instart.end() - 1);
    std::vector<int32_t> includers((size_t)instart[(size_t)count]);
    for (int32_t i = 0; i < count; i++)
        for (int32_t k = edgestart[i]; k < edgestart[i + 1]; k++)
            if (edges[k] >= 0 && edges[k] < count)
                includers[(size_t)fill[(size_t)edges[k]]++] = i;
    std::vector<int32_t> queue;
    queue.reserve((size_t)count);
    for (int32_t i = 0; i < count; i++)
        if (flags[i])
            queue.push_back(i);
    for (size_t q = 0; q < queue.size(); q++) {
        int32_t j = queue[q];
        for (int32_t k = instart[(size_t)j]; k < instart[(size_t)j + 1]; k++) {
            int32_t i = includers[(size_t)k];
            if (!flags[i]) {
                flags[i] = 1;
                queue.push_back(i);
            }
        }
    }
}

// The walk from the given scripts (-1: every script): the scripts they reach through
// includes are read once and marked as the rules say.
static void walk_run(int32_t root)
{
    zo_tbaseed *e = ptr_tbaseed;
    int32_t n = e->nbbasic;
    if (n == 0)
        return;
    // the reached scripts, numbered in the order they are reached
    std::vector<int32_t> number((size_t)n, -1), reached;
    std::vector<int32_t> edgestart(1, 0), edges, includes;
    walk_tnames names;
    walk_names(names);
    auto reach = [&](int32_t i) {
        if (number[(size_t)i] < 0) {
            number[(size_t)i] = (int32_t)reached.size();
            reached.push_back(i);
        }
    };
    if (root >= 0)
        reach(root);
    else
        for (int32_t i = 0; i < n; i++)
            reach(i);
    for (size_t r = 0; r < reached.size(); r++) {
        walk_includes(e->basic[reached[r]].text, names, includes);
        for (int32_t j : includes)
            if (j >= 0)
                reach(j);
        for (int32_t j : includes)
            edges.push_back(j >= 0 ? number[(size_t)j] : -1);
        edgestart.push_back((int32_t)edges.size());
    }
    std::vector<uint8_t> flags(reached.size());
    for (size_t r = 0; r < reached.size(); r++)
        flags[r] = (e->basic[reached[r]].flags & ZO_BASEED_BASICRECOMPILE) ? 1 : 0;
    zo_baseed_walkdependencies((int32_t)reached.size(), edgestart.data(), edges.data(),
                               flags.data(), walk_headerchanged() ? 1 : 0);
    for (size_t r = 0; r < reached.size(); r++)
        if (flags[r])
            e->basic[reached[r]].flags |= ZO_BASEED_BASICRECOMPILE;
}

int32_t zo_baseed_compilebasicdependency(const char *name)
{
    int32_t index = walk_findname(name ? name : "");
    if (index < 0)
        return 0;
    walk_run(index);
    return (ptr_tbaseed->basic[index].flags & ZO_BASEED_BASICRECOMPILE) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Compile run

static bool compile_belongs(const zo_tbaseedbasic &b, zo_tbase *base)
{
    if (!b.level[0])
        return true;
    return base && zo_str_cmpcase(b.level, zo_base_getname(base)) == 0;
}

enum { ACTION_SKIP, ACTION_COMPILE, ACTION_LINK };

static int32_t compile_decide(const zo_tbaseedbasic &b)
{
    bool compile = (b.flags & ZO_BASEED_BASICCOMPILE) != 0;
    bool recompile = (b.flags & ZO_BASEED_BASICRECOMPILE) != 0;
    bool object = b.objectsize > 0 && b.object;
    if (compile && !b.vuxname[0] && (recompile || !object))
        return ACTION_COMPILE;
    return object ? ACTION_LINK : ACTION_SKIP;
}

static void compile_tmpname(char *name)
{
    zo_sys_getfiletmp(name);
}

static int32_t compile_filesize(const char *name)
{
    void *buffer = nullptr;
    int32_t size = 0;
    zo_filememory_getbuffer(name, &buffer, &size);
    return size;
}

static bool compile_failed()
{
    return zo_vubtools_getnberrorfound() != 0;
}

// Compiles one script into a compile file linked after the others; false on errors.
static bool compile_one(int32_t index, const char *headerfile, const char *linkfile)
{
    zo_tbaseedbasic *b = zo_baseed_basicat(index);
    const char *name = zo_winbox_texteditorgetname(b->text);
    if (compile_filesize(headerfile) > 0) {
        zo_vubtools_loadstandardprecompiledheader();
        zo_vubtools_includegph(headerfile);
    }
    zo_vubtools_includevub(name);
    if (compile_failed()) {
        zo_vubtools_freesource();
        return false;
    }
    char compilefile[ZO_STR_SIZE];
    compile_tmpname(compilefile);
    zo_filememory_directcreate(compilefile);
    zo_vubtools_compilevub(compilefile);
    if (compile_failed()) {
        zo_filememory_uninstall(compilefile);
        return false;
    }
    b = zo_baseed_basicat(index);
    b->flags &= ~ZO_BASEED_BASICRECOMPILE;
    zo_vubtools_linkvux(linkfile, compilefile);
    void *bytes = nullptr;
    int32_t size = 0;
    zo_filememory_getbuffer(compilefile, &bytes, &size);
    zo_baseed_basicfreeobject(index);
    b->object = zo_baseed_basiccopybytes(bytes, size);
    b->objectsize = b->object ? size : 0;
    zo_filememory_uninstall(compilefile);
    return true;
}

static void compile_link(const zo_tbaseedbasic &b, const char *linkfile)
{
    char compilefile[ZO_STR_SIZE];
    compile_tmpname(compilefile);
    zo_filememory_directinstall(compilefile, b.object, b.objectsize);
    zo_vubtools_linkvux(linkfile, compilefile);
    zo_filememory_uninstall(compilefile);
}

// The link file packed into the package file at level 5 (the build tools use 2 in
// debug mode); the engine's pack level is put back whatever happens. False when a
// non-empty module could not be packed.
static bool compile_pack(const char *packagefile, const char *linkfile)
{
    int32_t level = zo_sys_getpack();
    zo_sys_setpack(COMPILE_PACKAGELEVEL);
    int32_t result = zo_vubtools_packvuz(packagefile, linkfile);
    zo_sys_setpack(level);
    return result == 0 || compile_filesize(linkfile) == 0;
}

void zo_baseed_compilebasic(zo_tbase *base)
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_vubtools_print("");
    zo_vubtools_print("Importing autosave basic...");
    zo_baseed_projectgotoworkingdirectory();
    for (int32_t i = 0; i < e->nbbasic; i++)
        if (e->basic[i].flags & ZO_BASEED_BASICAUTOSAVE)
            zo_baseed_basicimportone(i, zo_vubtools_print);

    // the walk of every script at once; then one memory file per script
    int32_t n = e->nbbasic;
    walk_run(-1);
    std::vector<std::string> installed;
    for (int32_t i = 0; i < n; i++) {
        zo_tbaseedbasic &b = e->basic[i];
        if (!b.text)
            continue;
        char *buffer = nullptr;
        int32_t length = 0;
        zo_winbox_texteditorconverttobuffer(b.text, &buffer, &length);
        zo_winbox_texteditorcrunch(b.text, COMPILE_PACKLEVEL);
        const char *name = zo_winbox_texteditorgetname(b.text);
        zo_filememory_directinstall(name, buffer, length);
        installed.emplace_back(name);
        if (buffer)
            zo_mem_deallocdebug(buffer, compile_source, __LINE__);
    }

    zo_vubtools_print("");
    zo_vubtools_print("Precompiling headers...");
    zo_vubtools_setflag(0);
    bool included = false;
    for (int32_t i = 0; i < n; i++) {
        zo_tbaseedbasic &b = e->basic[i];
        if (!(b.flags & ZO_BASEED_BASICHEADER) || !b.text)
            continue;
        if (e->headersize == 0 || (b.flags & ZO_BASEED_BASICRECOMPILE)) {
            zo_vubtools_includevub(zo_winbox_texteditorgetname(b.text));
            included = true;
        }
    }
    char headerfile[ZO_STR_SIZE], linkfile[ZO_STR_SIZE];
    compile_tmpname(headerfile);
    zo_filememory_directcreate(headerfile);
    linkfile[0] = 0;
    if (included) {
        if (e->header)
            zo_mem_deallocdebug(e->header, compile_source, __LINE__);
        e->header = nullptr;
        e->headersize = 0;
        zo_vubtools_precompilegph(headerfile);
        void *bytes = nullptr;
        int32_t size = 0;
        zo_filememory_getbuffer(headerfile, &bytes, &size);
        e->header = zo_baseed_basiccopybytes(bytes, size);
        e->headersize = e->header ? size : 0;
    } else if (e->headersize > 0) {
        zo_filememory_uninstall(headerfile);
        zo_filememory_directinstall(headerfile, e->header, e->headersize);
    }
    if (!compile_failed())
        for (int32_t i = 0; i < n; i++)
            if (e->basic[i].flags & ZO_BASEED_BASICHEADER)
                e->basic[i].flags &= ~ZO_BASEED_BASICRECOMPILE;

    if (!compile_failed()) {
        zo_vubtools_print("");
        zo_vubtools_print("Compiling basic...");
        zo_vubtools_setflag(compile_filesize(headerfile) > 0 ? 1 : 0);
        compile_tmpname(linkfile);
        zo_filememory_directcreate(linkfile);
        for (int32_t i = 0; i < e->nbbasic && !compile_failed(); i++) {
            zo_tbaseedbasic &b = e->basic[i];
            if (!b.text || !compile_belongs(b, base))
                continue;
            int32_t action = compile_decide(b);
            if (action == ACTION_COMPILE)
                compile_one(i, headerfile, linkfile);
            else if (action == ACTION_LINK)
                compile_link(b, linkfile);
        }
    }

    for (const std::string &name : installed)
        zo_filememory_uninstall(name.c_str());
    zo_vubtools_freesource();
    bool packed = false;
    char packagefile[ZO_STR_SIZE] = "";
    if (!compile_failed()) {
        compile_tmpname(packagefile);
        zo_filememory_directcreate(packagefile);
        packed = compile_pack(packagefile, linkfile);
        if (!packed)
            zo_baseed_basicwarning("Error, the script package could not be packed");
    }
    if (linkfile[0])
        zo_filememory_uninstall(linkfile);
    zo_filememory_uninstall(headerfile);
    if (!packed) {
        if (packagefile[0])
            zo_filememory_uninstall(packagefile);
        zo_vubtools_print("Errors found.");
        return;
    }
    if (base) {
        void *old = nullptr;
        int32_t oldsize = 0;
        zo_base_getvuz(base, &oldsize, &old);
        if (old)
            zo_mem_deallocdebug(old, compile_source, __LINE__);
        void *bytes = nullptr;
        int32_t size = 0;
        zo_filememory_getbuffer(packagefile, &bytes, &size);
        void *copy = zo_baseed_basiccopybytes(bytes, size);
        zo_base_setvuz(base, copy ? size : 0, copy);
    }
    zo_filememory_uninstall(packagefile);
    for (int32_t i = 0; i < e->nbbasic; i++)
        e->basic[i].flags &= ~ZO_BASEED_BASICRECOMPILE;
    zo_vubtools_print("Operations done.");
}

void zo_baseed_recompileallbasic(zo_tbase *base)
{
    for (int32_t i = 0; i < ptr_tbaseed->nbbasic; i++)
        ptr_tbaseed->basic[i].flags |= ZO_BASEED_BASICRECOMPILE;
    zo_baseed_compilebasic(base);
}
