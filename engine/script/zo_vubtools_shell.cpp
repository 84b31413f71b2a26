// The script console shell: a few file and system commands, and any other line taken
// as a one-line script that is compiled, run and released at once; with an empty line
// it reads lines on a text console, or hands over to the toolkit's console window.
#include "engine/script/zo_vubtools.h"

#include "engine/data/zo_str.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubclass.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_orvandel_command.h"

enum {
    VUBSHELL_LSCOLUMN = 59, // the kind or size of an ls entry starts after this column
};

// What a command asks of the interactive loop.
enum { VUBSHELL_GOON = 0, VUBSHELL_EXIT = 1 };

// The shell prints straight to the console, never through the counted print.
static void vubshell_print(const char *text)
{
    zo_winbox_printconsol(text);
}

// Argument n of the line (1 the first after the command word), quotes removed;
// the empty text when the line has no such field.
static void vubshell_argument(char *out, const char *line, int32_t n)
{
    out[0] = 0;
    if (zo_vub_getfield(out, line, n) < 0)
        out[0] = 0;
}

// ---------------------------------------------------------------------------
// Help text: the usage lines, then one line per row of the command table

static const char *const vubshell_usage[] = {
    "Usage",
    "-----",
    "Usage 1: compil -> Enter interactive mode.",
    "Usage 2: compil filename.vub -> Execute a Vub file.",
    "Usage 3: compil command -> Execute a command.",
    "",
    "Commands",
    "--------",
};

// ---------------------------------------------------------------------------
// Commands

static int32_t vubshell_doexit(const char *)
{
    return VUBSHELL_EXIT;
}

static int32_t vubshell_doecho(const char *line)
{
    char text[ZO_STR_SIZE];
    vubshell_argument(text, line, 1);
    vubshell_print(text);
    return VUBSHELL_GOON;
}

static void vubshell_printlabelled(const char *label, const char *value)
{
    char text[ZO_STR_SIZE];
    zo_str_copy(text, label);
    zo_str_append(text, value);
    vubshell_print(text);
}

static int32_t vubshell_douname(const char *)
{
    vubshell_print(zo_orvandel_getname());
    vubshell_printlabelled("Machine name: ", zo_driver_getmachinename());
    char serial[ZO_STR_SIZE] = "";
    zo_driver_gethardwareserial(serial);
    serial[ZO_STR_SIZE - 1] = 0;
    vubshell_printlabelled("Hardware id: ", serial);
    int32_t day = 0, time = 0;
    zo_driver_getdate(&day, &time);
    char number[ZO_STR_SIZE];
    zo_str_inttohex(number, day);
    vubshell_printlabelled("Date: ", number);
    zo_str_inttohex(number, time);
    vubshell_printlabelled("Time: ", number);
    return VUBSHELL_GOON;
}

static int32_t vubshell_dopwd(const char *)
{
    char volume[ZO_STR_SIZE] = "", directory[ZO_STR_SIZE] = "";
    zo_file_getcurrentvolume(volume);
    zo_file_getcurrentdirectory(directory);
    volume[ZO_STR_SIZE - 1] = directory[ZO_STR_SIZE - 1] = 0;
    char text[ZO_STR_SIZE];
    zo_str_copy(text, volume);
    zo_str_append(text, ":");
    zo_str_append(text, directory);
    vubshell_print(text);
    return VUBSHELL_GOON;
}

// The commands that hand their one argument to the file layer. Where a name may
// lead is the file layer's and the driver's business: writes stay in the user folder.
static int32_t vubshell_withname(const char *line, int32_t (*op)(const char *name))
{
    char name[ZO_STR_SIZE];
    vubshell_argument(name, line, 1);
    op(name);
    return VUBSHELL_GOON;
}

// mk: whatever stood under the name is replaced by an empty file.
static int32_t vubshell_makeempty(const char *name)
{
    zo_file_kill(name);
    int32_t h = -1;
    zo_file_open(name, &h, 0);
    zo_file_close(h);
    return 0;
}

static int32_t vubshell_kill(const char *name)
{
    zo_file_kill(name);
    return 0;
}

static int32_t vubshell_docd(const char *line)
{
    return vubshell_withname(line, zo_file_setcurrentdirectory);
}

static int32_t vubshell_domkdir(const char *line)
{
    return vubshell_withname(line, zo_file_createdirectory);
}

static int32_t vubshell_dormdir(const char *line)
{
    return vubshell_withname(line, zo_file_deletedirectory);
}

static int32_t vubshell_domk(const char *line)
{
    return vubshell_withname(line, vubshell_makeempty);
}

static int32_t vubshell_dorm(const char *line)
{
    return vubshell_withname(line, vubshell_kill);
}

// Nothing is ever started on the host: the driver answers for the platform.
static int32_t vubshell_withprocess(const char *line,
                                    int32_t (*op)(const char *name, const char *arguments))
{
    char name[ZO_STR_SIZE], arguments[ZO_STR_SIZE];
    vubshell_argument(name, line, 1);
    vubshell_argument(arguments, line, 2);
    op(name, arguments);
    return VUBSHELL_GOON;
}

static int32_t vubshell_doexec(const char *line)
{
    return vubshell_withprocess(line, zo_driver_execute);
}

static int32_t vubshell_dorun(const char *line)
{
    return vubshell_withprocess(line, zo_driver_run);
}

static int32_t vubshell_doopen(const char *line)
{
    // the line's first argument goes to the opener by extension
    char name[ZO_STR_SIZE];
    vubshell_argument(name, line, 1);
    if (name[0]) {
        char quoted[ZO_STR_SIZE];
        zo_str_copy(quoted, "\"");
        zo_str_append(quoted, name);
        zo_str_append(quoted, "\"");
        zo_orvandel_command(quoted);
    }
    return VUBSHELL_GOON;
}

// ls: the name, blanks up to the column (at least one), then the kind or the size.
static void vubshell_printentry(const char *name, const char *kind)
{
    char text[ZO_STR_SIZE];
    zo_str_copy(text, name);
    zo_str_append(text, " ");
    while (zo_str_getsize(text) < VUBSHELL_LSCOLUMN && zo_str_getsize(text) < ZO_STR_SIZE - 1)
        zo_str_append(text, " ");
    if (kind) {
        zo_str_append(text, kind);
    } else {
        char size[ZO_STR_SIZE];
        zo_str_inttodec(size, zo_file_getsize(name));
        zo_str_append(text, size);
    }
    vubshell_print(text);
}

// One walk of an enumeration; it ends at the first empty name.
struct vubshell_twalk {
    int32_t (*first)(char *);
    int32_t (*next)(char *);
    int32_t (*close)();
    const char *kind; // null: files, shown with their size
};

static const vubshell_twalk vubshell_walks[] = {
    {zo_file_getfirstvolume, zo_file_getnextvolume, zo_file_closegetvolume, "<vol>"},
    {zo_file_getfirstdirectory, zo_file_getnextdirectory, zo_file_closegetdirectory, "<dir>"},
    {zo_file_getfirstfile, zo_file_getnextfile, zo_file_closegetfile, nullptr},
};

static int32_t vubshell_dols(const char *)
{
    for (const vubshell_twalk &w : vubshell_walks) {
        char name[ZO_STR_SIZE] = "";
        w.first(name);
        for (name[ZO_STR_SIZE - 1] = 0; name[0]; name[ZO_STR_SIZE - 1] = 0) {
            vubshell_printentry(name, w.kind);
            name[0] = 0;
            w.next(name);
        }
        w.close();
    }
    return VUBSHELL_GOON;
}

// ---------------------------------------------------------------------------
// Dispatch

static int32_t vubshell_dohelp(const char *line);

// The commands in the order of the help text: word, argument names, description and
// what runs it; the last row only describes the script lines.
struct vubshell_tcommand {
    const char *word;
    const char *argument[2];
    const char *description;
    int32_t (*run)(const char *line);
};

// clang-format off
static const vubshell_tcommand vubshell_commands[] = {
    {"help", {}, "This help.", vubshell_dohelp},
    {"exit", {}, "Exit interactive mode.", vubshell_doexit},
    {"echo", {"Text"}, "Print a text.", vubshell_doecho},
    {"uname", {}, "Print Orvandel Zo version.", vubshell_douname},
    {"pwd", {}, "Print current directory.", vubshell_dopwd},
    {"cd", {"dirname"}, "Change current directory.", vubshell_docd},
    {"ls", {}, "Print current directory.", vubshell_dols},
    {"mkdir", {"dirname"}, "Create a new directory.", vubshell_domkdir},
    {"rmdir", {"dirname"}, "Delete a directory.", vubshell_dormdir},
    {"mk", {"filename"}, "Create a new empty file.", vubshell_domk},
    {"rm", {"filename"}, "Delete a file.", vubshell_dorm},
    {"exec", {"filename", "arguments"}, "Execute an executable process without waiting it.", vubshell_doexec},
    {"run", {"filename", "arguments"}, "Run an executable process and wait while not terminated.", vubshell_dorun},
    {"open", {"filename"}, "Open and process a file.", vubshell_doopen},
    {"other", {}, "Execute an Orvandel Zo Vub command.", nullptr},
};
// clang-format on

static int32_t vubshell_dohelp(const char *)
{
    for (const char *text : vubshell_usage)
        vubshell_print(text);
    for (const vubshell_tcommand &h : vubshell_commands) {
        char text[ZO_STR_SIZE];
        zo_str_copy(text, h.word);
        for (int32_t i = 0; i < 2 && h.argument[i]; i++) {
            zo_str_append(text, i == 0 ? " \"" : ",\"");
            zo_str_append(text, h.argument[i]);
            zo_str_append(text, "\"");
        }
        zo_str_append(text, " -> ");
        zo_str_append(text, h.description);
        vubshell_print(text);
    }
    return VUBSHELL_GOON;
}

// A line that is no command: compiled against the engine, run from its first
// instruction, then released with its link group.
static void vubshell_runscript(const char *line)
{
    int32_t size = zo_str_getsize(line);
    if (size == 0)
        return; // an empty file compiles to nothing
    char name[ZO_STR_SIZE];
    zo_sys_getfiletmp(name);
    zo_filememory_directinstall(name, line, size);
    zo_tvub *script = zo_vubtools_compile(name);
    zo_filememory_uninstall(name);
    if (!script)
        return;
    zo_vub_execute(script, 0, 0, 0.0f, nullptr);
    zo_vub_freelink(script);
}

static int32_t vubshell_run(const char *line)
{
    char word[ZO_STR_SIZE];
    vubshell_argument(word, line, 0);
    for (const vubshell_tcommand &c : vubshell_commands)
        if (c.run && zo_str_cmpcase(word, c.word) == 0)
            return c.run(line);
    vubshell_runscript(line);
    return VUBSHELL_GOON;
}

void zo_vubtools_command(const char *line)
{
    char current[ZO_STR_SIZE];
    zo_str_copy(current, line);
    int32_t interactive = current[0] == 0;
    for (;;) {
        if (vubshell_run(current) == VUBSHELL_EXIT || !interactive)
            return;
        if (!zo_driver_isconsolemode()) {
            zo_winbox_consol(-1, -1); // runs every line typed in it until it is closed
            return;
        }
        // a non-zero answer is the end of the console's input: leave as "exit" does
        current[0] = 0;
        if (zo_driver_inputconsol("> ", current) != 0)
            return;
        current[ZO_STR_SIZE - 1] = 0;
    }
}

// ---------------------------------------------------------------------------
// Entry point

// The build date as "Mmm d yyyy" (the compiler pads a day below 10 with a blank).
static void vubshell_builddate(char *out)
{
    static const char date[] = __DATE__;
    zo_str_copy(out, "");
    for (int32_t i = 0; date[i]; i++)
        if (!(date[i] == ' ' && i > 0 && date[i - 1] == ' '))
            zo_str_appendchar(out, date[i]);
}

void zo_vubtools_main()
{
    char text[ZO_STR_SIZE], date[ZO_STR_SIZE];
    vubshell_print("");
    vubshell_print("Orvandel Zo compiler");
    vubshell_builddate(date);
    zo_str_copy(text, zo_orvandel_getname());
    zo_str_append(text, " - ");
    zo_str_append(text, zo_driver_getmachinename());
    zo_str_append(text, " - ");
    zo_str_append(text, date);
    zo_str_append(text, " - ");
    zo_str_append(text, __TIME__);
    vubshell_print(text);
    vubshell_print("");
    // a file to open by its extension, else a shell command
    if (!zo_orvandel_command(zo_sys_getcommandline()))
        zo_vubtools_command(zo_sys_getcommandline());
}
