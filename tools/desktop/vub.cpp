// vub: the command-line script tool. Starts the driver and the engine headless,
// compiles a script source into a compiled (.vux) or packed (.vuz) module through the
// build tools, and runs a label of a script, reporting through its exit status.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubclass.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/startup/zo_orvandel.h"
#include "platform/sdk/sdk.h"
#include "tools/desktop/zo_toolnames.h"

// The command line is parsed and checked completely before the driver and then the engine are
// started, because compiling, loading and running all go through them. Each step answers one of
// these statuses, and main carries on only while it is VUB_OK. With an output, the compiled module
// is written first and a run then loads that written file, not the source. The header folder is
// stored before the include reader is registered, since the reader consults it at every include.
// Once the driver is up, leaving means uninstalling the engine and then stopping the driver.
enum {
    VUB_OK = 0,
    VUB_USAGE = 1,
    VUB_COMPILEERROR = 2,
    VUB_RUNERROR = 3,
    VUB_ENGINEERROR = 4,
    VUB_NOTWRITTEN = 5,
};

// The status numbers and the defaults are repeated here as text, so a change to the enum, to the
// default label or to vub_findheaders has to be made here too.
static const char vub_help[] =
    "usage: vub [options] FILE\n"
    "\n"
    "Compiles the script source FILE (.vub) into a module and/or runs a label of the\n"
    "script FILE (a .vub source is compiled first, its include lines expanded; .vux\n"
    "and .vuz modules are loaded).\n"
    "\n"
    "options:\n"
    "  -o, --output=NAME   compile FILE to NAME: a compiled module (.vux), or a packed\n"
    "                      one when NAME ends in .vuz\n"
    "  -r, --run           run the script; with --output, the module just written\n"
    "  -l, --label=NAME    the label to run (default \"main\"); implies --run\n"
    "  --user=DIR          the user folder (default: $ZO_USER, else the current folder)\n"
    "  --disc=DIR          the read-only disc folder (default: $ZO_DISC, else none)\n"
    "  --headers=DIR       the installed header folder (default: $ZO_VUB_HEADERS, else\n"
    "                      share/vub beside the program's folder: ../share/vub, or\n"
    "                      ../../share/vub in the build tree)\n"
    "  -h, --help          this text\n"
    "\n"
    "FILE and NAME are names inside those folders, never host paths: a name is read\n"
    "from the user folder, else from the disc; every output goes to the user folder.\n"
    "A script's include \"NAME\" is read from the user folder, else the disc, else the\n"
    "installed header folder, so include \"zo_standard.vuh\" (the engine's functions,\n"
    "constants and records) or \"zo_standard.gph\" (the same, precompiled) works\n"
    "without a copy. Absolute names and names climbing out with \"..\" are refused.\n"
    "A run prints \"LABEL answered N\" (the script's integer result) on standard\n"
    "output; the engine's own messages (compiler errors among them) go to standard\n"
    "error.\n"
    "\n"
    "exit status:\n"
    "  0  done\n"
    "  1  usage error (bad option, no FILE, nothing to do)\n"
    "  2  FILE missing, or it did not compile or load\n"
    "  3  the label is missing, or the run reported an error\n"
    "  4  the engine did not start\n"
    "  5  the output could not be written\n";

// The pointers refer to argv or to literals, so nothing here is freed. A null output means that
// nothing is compiled to a file, and a null headers leaves the choice to vub_findheaders.
struct vub_options {
    const char *file = nullptr;
    const char *output = nullptr;
    const char *label = "main";
    const char *headers = nullptr;
    bool run = false;
};

// Answers the usage status so that the parser can print and set its status in one assignment; a
// null argument adds nothing to the message.
static int vub_usage(const char *message, const char *argument)
{
    fprintf(stderr, "vub: %s%s\n", message, argument ? argument : "");
    fprintf(stderr, "Try 'vub --help'.\n");
    return VUB_USAGE;
}

// Parses argv (the stand-in's own options already removed); -1 to stop with *status.
static int vub_parse(int argc, char **argv, vub_options *o, int *status)
{
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        // Help ends the parsing where it stands: later arguments are not looked at, but a bad
        // option before it has already stopped the program.
        if (!strcmp(a, "-h") || !strcmp(a, "--help")) {
            fputs(vub_help, stdout);
            *status = VUB_OK;
            return -1;
        }
        if (!strcmp(a, "-r") || !strcmp(a, "--run")) {
            o->run = true;
        } else if (!strcmp(a, "-o") || !strcmp(a, "-l")) {
            // The short forms take the next argument whatever it looks like, so "-o -r" names the
            // output "-r".
            if (i + 1 >= argc) {
                *status = vub_usage("missing value after ", a);
                return -1;
            }
            (a[1] == 'o' ? o->output : o->label) = argv[++i];
            // Only -l implies a run; or-ing keeps a run already asked for when the option is -o.
            o->run |= a[1] == 'l';
        } else if (!strncmp(a, "--output=", 9)) {
            o->output = a + 9;
        } else if (!strncmp(a, "--headers=", 10) && a[10]) {
            // An empty "--headers=" does not reach this line; it falls through to the unknown
            // option message.
            o->headers = a + 10;
        } else if (!strncmp(a, "--label=", 8)) {
            o->label = a + 8;
            o->run = true;
        } else if (a[0] == '-' && a[1]) {
            *status = vub_usage("unknown option ", a);
            return -1;
        } else if (o->file) {
            *status = vub_usage("more than one FILE: ", a);
            return -1;
        } else {
            // A lone "-" also ends up here as a name, since the option branch wants a character
            // after the dash.
            o->file = a;
        }
    }
    // The checks that depend on several options wait until the loop is done, so the order of the
    // arguments does not matter.
    if (!o->file) {
        *status = vub_usage("no FILE given", nullptr);
        return -1;
    }
    if (!o->output && !o->run) {
        *status = vub_usage("nothing to do: give --output and/or --run", nullptr);
        return -1;
    }
    // The output may be null and is then skipped. A name of ZO_STR_SIZE characters is already too
    // long, because the terminating zero needs a place.
    const char *names[] = {o->file, o->output};
    for (const char *name : names)
        if (name && (!zo_tool_confined(name) || strlen(name) >= ZO_STR_SIZE)) {
            *status = vub_usage("not a name inside the user or disc folder: ", name);
            return -1;
        }
    // "--label=" without a value gives an empty label, which is refused here.
    if (!o->label[0] || strlen(o->label) >= ZO_STR_SIZE) {
        *status = vub_usage("bad label: ", o->label);
        return -1;
    }
    // The extension is the only choice of format: vub_write packs for vuz and writes the bytes as
    // they are otherwise.
    if (o->output && !zo_tool_hasextension(o->output, "vux") &&
        !zo_tool_hasextension(o->output, "vuz")) {
        *status = vub_usage("the output must end in .vux or .vuz: ", o->output);
        return -1;
    }
    // Modules are accepted only for a run without output, since there is nothing in them to
    // compile.
    if (o->output && !zo_tool_hasextension(o->file, "vub")) {
        *status = vub_usage("only a .vub source compiles: ", o->file);
        return -1;
    }
    return 0;
}

// The installed header folder, where includes that neither the user folder nor the
// disc holds are read last (zo_vubtools_setincludereader).
static std::string vub_headerfolder;

// The folder chosen by --headers, else $ZO_VUB_HEADERS, else share/vub found from the
// program's own folder: ../share/vub (bin/vub of an installation), then ../../share/vub
// (tools/desktop/vub of the build tree).
static std::string vub_findheaders(const char *option)
{
    // A folder given by option or environment is taken unchecked; only the guesses beside the
    // program are tested for existence.
    if (option)
        return option;
    const char *environment = getenv("ZO_VUB_HEADERS");
    // A variable that is set but empty counts as not set.
    if (environment && environment[0])
        return environment;
    char exe[4096];
    // readlink does not terminate what it writes, so one byte is held back for the zero added
    // below.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "";
    exe[n] = 0;
    std::string folder(exe);
    // Cuts the program's own name: /opt/bin/vub becomes /opt/bin, and the first candidate is then
    // /opt/bin/../share/vub. A path without a slash becomes empty.
    folder.erase(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/'));
    for (const char *up : {"/../share/vub", "/../../share/vub"}) {
        struct stat st;
        std::string candidate = folder + up;
        if (stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return candidate;
    }
    // An empty answer is no error: the include reader then finds nothing and the other folders
    // still serve.
    return "";
}

// The include reader: a name of the header folder, confined to it like a disc name.
static void *vub_readheader(const char *name, int32_t *size)
{
    *size = 0;
    if (vub_headerfolder.empty() || !zo_tool_confined(name))
        return nullptr;
    std::string inside(name);
    // Backslashes in a script's include name are turned into slashes, the separator the host
    // understands.
    for (char &c : inside)
        if (c == '\\')
            c = '/';
    int fd = sdk_openfolderread(vub_headerfolder.c_str(), inside.c_str());
    if (fd < 0)
        return nullptr;
    struct stat st;
    uint8_t *bytes = nullptr;
    // An empty file, one whose size does not fit 32 bits and one the memory cannot hold all leave
    // bytes null, so the caller sees them like a missing file.
    if (fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= INT32_MAX &&
        zo_lowmem_canalloc(st.st_size)) {
        int32_t want = (int32_t)st.st_size, got = 0;
        bytes = (uint8_t *)zo_mem_allocdebug(want, __FILE__, __LINE__);
        // read may deliver less than asked, so it is repeated until everything is there. An
        // interrupted call is tried again; an error or an early end leaves the loop with got below
        // want.
        while (got < want) {
            ssize_t r = read(fd, bytes + got, (size_t)(want - got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += (int32_t)r;
        }
        // The size is set only for a complete read; a partial buffer is released and null
        // answered. A complete one is handed to the caller.
        if (got == want) {
            *size = want;
        } else {
            zo_mem_deallocdebug(bytes, __FILE__, __LINE__);
            bytes = nullptr;
        }
    }
    close(fd);
    return bytes;
}

// Writes the bytes over the output through one replacement: a packed module is packed
// first, so nothing but the finished file ever appears under its name.
static int vub_write(const char *output, const uint8_t *bytes, int32_t size)
{
    if (zo_tool_hasextension(output, "vuz"))
        return zo_vubtools_packbytes(output, output, bytes, size) == 0 ? VUB_OK : VUB_NOTWRITTEN;
    // Preset to -1, so that an open which leaves the handle alone is recognised as failed.
    int32_t h = -1;
    zo_file_openreplace(output, &h);
    if (h < 0)
        return VUB_NOTWRITTEN;
    // The error flag is global, so it is cleared to keep an earlier failure from being blamed on
    // this write.
    zo_file_error = 0;
    int32_t written = zo_file_write(h, bytes, size);
    // The result is kept before closing, so the file is closed in either case; the flag is then
    // tested again because closing can fail too.
    int32_t failed = written != size || zo_file_error != 0;
    zo_file_close(h);
    return failed || zo_file_error != 0 ? VUB_NOTWRITTEN : VUB_OK;
}

// The module is compiled into a memory file of the output's name, then written out
// whole; a failed compile writes nothing.
static int vub_compile(const vub_options &o)
{
    zo_vubtools_setflag(0);
    zo_vubtools_includevub(o.file);
    // The memory file must exist under the output's name before the compiler writes there, so that
    // an unfinished module stays in memory.
    zo_filememory_directcreate(o.output);
    zo_vubtools_compilevub(o.output);
    void *compiled = nullptr;
    int32_t size = 0;
    zo_filememory_getbuffer(o.output, &compiled, &size);
    uint8_t *bytes = nullptr;
    // The bytes are copied because the memory file is removed below, before vub_write opens the
    // same name for the real file.
    if (size > 0) {
        bytes = (uint8_t *)zo_mem_allocdebug(size, __FILE__, __LINE__);
        std::memcpy(bytes, compiled, (size_t)size);
    }
    zo_filememory_uninstall(o.output);
    int status = VUB_OK;
    // Missing bytes count as a failed compile even without a counted error, so the message can
    // show 0 errors.
    if (zo_vubtools_getnberrorfound() != 0 || !bytes) {
        fprintf(stderr, "vub: %s did not compile (%d error(s))\n", o.file,
                zo_vubtools_getnberrorfound());
        status = VUB_COMPILEERROR;
    } else if ((status = vub_write(o.output, bytes, size)) != VUB_OK) {
        fprintf(stderr, "vub: %s could not be written\n", o.output);
    }
    if (bytes)
        zo_mem_deallocdebug(bytes, __FILE__, __LINE__);
    return status;
}

// A source is compiled as the build pipeline compiles it, its include lines
// expanded, from a memory copy; a module is loaded as it is.
static zo_tvub *vub_load(const char *name)
{
    // Extension decides: anything but a source goes straight to the module loader.
    if (!zo_tool_hasextension(name, "vub"))
        return zo_vubtools_loadvub(name);
    int32_t size = 0;
    char *text = nullptr;
    zo_vubtools_readvub(name, &size, &text);
    if (!text)
        return nullptr;
    char temporary[ZO_STR_SIZE];
    zo_sys_getfiletmp(temporary);
    // The expanded text is installed under a temporary name, so the compiler reads it like a file
    // and the source itself is untouched.
    zo_filememory_directinstall(temporary, text, size);
    zo_mem_deallocdebug(text, __FILE__, __LINE__);
    zo_tvub *script = zo_vubtools_compile(temporary);
    // The memory file goes whether or not the compile succeeded; a failure is passed on as null.
    zo_filememory_uninstall(temporary);
    return script;
}

static int vub_run(const char *name, const char *label)
{
    zo_vubtools_setflag(0);
    zo_tvub *script = vub_load(name);
    if (!script) {
        fprintf(stderr, "vub: %s did not %s\n", name,
                zo_tool_hasextension(name, "vub") ? "compile" : "load");
        return VUB_COMPILEERROR;
    }
    // A negative address means that the script has no such label; the script is released before
    // leaving.
    int32_t index = zo_vub_getlabeladress(script, label);
    if (index < 0) {
        fprintf(stderr, "vub: %s has no label \"%s\"\n", name, label);
        zo_vub_freelink(script);
        return VUB_RUNERROR;
    }
    // a run fails when it stops abnormally or reports an error on its way, from the
    // machine (empty stack, bad register or jump, full stack, data left on the stacks
    // when the script is released) or from a binding
    int32_t machineerrors = ptr_tvubcontainer->nberror;
    // Both counters are compared with their values from before the run, so errors counted earlier,
    // for instance while compiling, are not charged to it.
    int32_t bindingerrors = zo_vubtools_geterrorcount();
    int32_t stopped = zo_vub_execute(script, index, 0, 0.0f, nullptr) != 0;
    // The result is fetched while the script still exists, but the counters are compared only
    // after its release, which can itself report data left on the stacks.
    int32_t result = zo_vub_getvariabledresult();
    zo_vub_freelink(script);
    if (stopped || ptr_tvubcontainer->nberror != machineerrors ||
        zo_vubtools_geterrorcount() != bindingerrors) {
        fprintf(stderr, "vub: the run of \"%s\" in %s reported an error\n", label, name);
        return VUB_RUNERROR;
    }
    printf("%s answered %d\n", label, result);
    // Flushed at once, so the answer is out before the engine is shut down.
    fflush(stdout);
    return VUB_OK;
}

int main(int argc, char **argv)
{
    // Takes --user and --disc out of the arguments, which vub_parse would refuse as unknown.
    if (sdk_parseoptions(&argc, argv) < 0)
        return VUB_USAGE;
    vub_options o;
    int status = VUB_OK;
    // Help and usage errors leave here, before anything has been started.
    if (vub_parse(argc, argv, &o, &status) < 0)
        return status;
    // outputs need a user folder: the current one unless one was chosen
    static char cwd[4096];
    if (!sdk_getuserroot()[0] && getcwd(cwd, sizeof cwd))
        sdk_setuserroot(cwd);
    sdk_installsignals();

    zo_texternplugin *table =
        zo_driver_start(-1, "vub", 1048576, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!table) {
        fprintf(stderr, "vub: the driver did not start\n");
        return VUB_ENGINEERROR;
    }
    zo_driver_setexternplugin(table);
    // Anything but 1 is a failed installation; the uninstall is still called before the driver
    // stops.
    if (zo_orvandel_install(0) != 1) {
        fprintf(stderr, "vub: the engine did not start\n");
        zo_orvandel_uninstall();
        zo_driver_stopengine(table, nullptr);
        return VUB_ENGINEERROR;
    }

    vub_headerfolder = vub_findheaders(o.headers);
    zo_vubtools_setincludereader(&vub_readheader);

    // The size is asked through the engine's file functions, so it needs the running engine and
    // follows the folders set above.
    if (zo_file_getsize(o.file) <= 0) {
        fprintf(stderr, "vub: %s: no such file, or it is empty\n", o.file);
        status = VUB_COMPILEERROR;
    }
    if (status == VUB_OK && o.output)
        status = vub_compile(o);
    if (status == VUB_OK && o.run)
        status = vub_run(o.output ? o.output : o.file, o.label);

    // Taken down in the reverse order of the start, with the status kept from the steps above.
    zo_orvandel_uninstall();
    zo_driver_stopengine(table, nullptr);
    return status;
}
