// The desktop's file opener by extension and the small tools of its Tools menu.
#include "tools/desktop/zo_orvandel_command.h"

#include <cstring>

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filevirtual.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "engine/media/zo_sound.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubclass.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_kolvane.h"
#include "tools/desktop/zo_soundeditor.h"
#include "tools/desktop/zo_toolnames.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_worldcmd.h"

namespace
{

// command_script fills this in and zo_orvandel_commandlastrun hands it out. result and failed
// carry meaning only while ran is 1.
struct CommandRun {
    int32_t ran;
    int32_t result;
    int32_t failed;
};
// Static storage starts as zero, so a query before the first script answers that none was run.
CommandRun command_lastrun;

// COMMAND_NBCRUNCH is both the number of entries offered in zo_orvandel_packfile and the bound its
// answer is checked against, so the list and the check stay in step.
enum {
    COMMAND_ERRORCOLOR = 0xF800, // red, 16 bits
    COMMAND_NBCRUNCH = 6,        // crunch levels 0 to 5
};

// GROUP_NONE is the answer for an extension missing from the table; zo_orvandel_command then
// returns 0 and leaves the text to its caller. A new group needs rows in the table and a case in
// the switch there.
enum CommandGroup {
    GROUP_NONE,
    GROUP_PICTURE,
    GROUP_VIDEO,
    GROUP_SOUND,
    GROUP_SCENE,
    GROUP_WORLD,
    GROUP_BASE,
    GROUP_PROJECT,
    GROUP_TEXT,
    GROUP_SCRIPT,
};

struct CommandExtension {
    const char *extension;
    CommandGroup group;
};

// The groups in the order they are tried.
const CommandExtension command_extensions[] = {
    {"kvq", GROUP_PICTURE}, {"kvx", GROUP_PICTURE}, {"iff", GROUP_PICTURE}, {"lbm", GROUP_PICTURE},
    {"gif", GROUP_PICTURE}, {"tga", GROUP_PICTURE}, {"dds", GROUP_PICTURE}, {"vid", GROUP_VIDEO},
    {"snd", GROUP_SOUND},   {"wav", GROUP_SOUND},   {"scn", GROUP_SCENE},   {"wld", GROUP_WORLD},
    {"bse", GROUP_BASE},    {"prj", GROUP_PROJECT}, {"txt", GROUP_TEXT},    {"asc", GROUP_TEXT},
    {"htm", GROUP_TEXT},    {"xml", GROUP_TEXT},    {"c", GROUP_TEXT},      {"h", GROUP_TEXT},
    {"cpp", GROUP_TEXT},    {"hpp", GROUP_TEXT},    {"py", GROUP_TEXT},     {"ms", GROUP_TEXT},
    {"vub", GROUP_SCRIPT},  {"vux", GROUP_SCRIPT},  {"vuz", GROUP_SCRIPT},
};

// Walks the table from the top and takes the first match, so an extension listed twice would go to
// its earlier group.
CommandGroup command_group(const char *extension)
{
    for (const CommandExtension &e : command_extensions)
        if (zo_str_cmpcase(extension, e.extension) == 0)
            return e.group;
    return GROUP_NONE;
}

// A name without a directory part leaves the current folder as it is.
void command_gotodirectory(const char *name)
{
    char directory[ZO_STR_SIZE];
    zo_str_getfiledirectory(directory, name);
    if (directory[0])
        zo_file_setcurrentdirectory(directory);
}

// The picture is resized to the current screen mode in memory only, drawn and freed again, so
// nothing is left to the caller. A picture that does not load gives 0, which zo_orvandel_command
// passes on as not handled.
int32_t command_picture(const char *name)
{
    zo_tbitmap *picture = zo_bitmap_loadall(name);
    if (!picture)
        return 0;
    zo_bitmap_setsize(picture, ptr_tscreenbase->currentmode.sizex,
                      ptr_tscreenbase->currentmode.sizey);
    zo_screen_drawbitmap(0, 0, picture, 0, 255, 255, 255, 255);
    zo_mouse_display();
    zo_bitmap_free(picture);
    return 1;
}

// Answers 1 even when the script does not load or reports errors, because the file was recognised
// and dealt with. How the run went is kept in command_lastrun.
int32_t command_script(const char *name)
{
    // Cleared before the load, so a script that fails to load does not leave the outcome of an
    // earlier one behind.
    command_lastrun = CommandRun{};
    zo_tvub *script;
    if (!zo_driver_isconsolemode()) {
        // the short name from the file's own folder: dir/a.b.vub loads a.vub there
        char file[ZO_STR_SIZE], extension[ZO_STR_SIZE];
        zo_str_getfilename(file, name);
        zo_str_getfileextension(extension, name);
        zo_str_append(file, ".");
        zo_str_append(file, extension);
        command_gotodirectory(name);
        script = zo_vubtools_loadvub(file);
    } else {
        // In console mode the name is used as given and the current folder does not change.
        script = zo_vubtools_loadvub(name);
    }
    if (!script) {
        zo_winbox_printconsol("Errors found!");
        zo_winbox_consol(-1, -1);
        return 1;
    }
    zo_winbox_printconsol("Executing...");
    // Both counters can already hold errors from before this run. Their values are noted here and
    // compared after the release, so only errors added by this script mark it as failed.
    int32_t machineerrors = ptr_tvubcontainer->nberror;
    int32_t bindingerrors = zo_vubtools_geterrorcount();
    int32_t stopped =
        zo_vub_execute(script, zo_vub_getlabeladress(script, "main"), 0, 0.0f, nullptr) != 0;
    command_lastrun.ran = 1;
    // The result is read straight after the run, before the script is released.
    command_lastrun.result = zo_vub_getvariabledresult();
    zo_vub_freelink(script);
    // data left on the stacks is reported at the release
    command_lastrun.failed = stopped || ptr_tvubcontainer->nberror != machineerrors ||
                             zo_vubtools_geterrorcount() != bindingerrors;
    // This count decides what the user is shown; it is separate from the failed mark stored above.
    int32_t errors = zo_vubtools_getnberrorfound();
    if (errors) {
        char line[ZO_STR_SIZE];
        zo_str_copy(line, "Errors found:");
        zo_str_appenddec(line, errors);
        zo_winbox_printconsol(line);
        zo_winbox_consol(-1, -1);
        return 1;
    }
    zo_winbox_printconsol("Operations done.");
    return 1;
}

// A chosen file name, or false when the dialog was cancelled.
bool command_choose(const char *title, const char *filter, char *path)
{
    // Emptied before the dialog opens, so a path left untouched reads as no choice.
    path[0] = 0;
    zo_winbox_fileselect(title, filter, path, -1, -1);
    return path[0] != 0;
}

void command_writeerror(const char *text, const char *name)
{
    char line[ZO_STR_SIZE];
    zo_str_copy(line, text);
    zo_str_append(line, name);
    zo_winbox_printcolorconsol(line, COMMAND_ERRORCOLOR);
}

} // namespace

// The checks run from cheap to costly: a leading word, a file with content, a known extension.
// Only then is the current folder changed or a tool opened, so a text refused up to that point has
// no effect beyond the printed name.
int32_t zo_orvandel_command(const char *text)
{
    if (!text || !text[0])
        return 0;
    char name[ZO_STR_SIZE] = {0};
    if (zo_vub_getfield(name, text, 0) < 0 || !name[0])
        return 0;
    zo_winbox_printconsol(name);
    if (zo_file_getsize(name) == 0)
        return 0;
    char extension[ZO_STR_SIZE];
    zo_str_getfileextension(extension, name);
    CommandGroup group = command_group(extension);
    if (group == GROUP_NONE)
        return 0;
    // Text files leave the current folder alone. Scripts are left out because command_script
    // changes the folder itself, and does so only outside console mode.
    if (group != GROUP_TEXT && group != GROUP_SCRIPT)
        command_gotodirectory(name);

    switch (group) {
    case GROUP_PICTURE:
        return command_picture(name);
    case GROUP_VIDEO:
        zo_kolvane_viewvideo(name, "", -1, -1, 5);
        return 1;
    case GROUP_SOUND: {
        zo_tsound *sound = zo_sound_loadall(name);
        if (!sound)
            return 0;
        zo_sound_editor(sound);
        return 1;
    }
    case GROUP_SCENE: {
        zo_tscn3d *scene = zo_scn3d_load(name);
        if (!scene)
            return 0;
        // The viewer borrows the scene; it stays owned here and is freed once the viewer returns.
        // Worlds and bases follow the same pattern.
        zo_baseed_testscn3d(scene);
        zo_scn3d_free(scene);
        return 1;
    }
    case GROUP_WORLD: {
        zo_tworld3d *world = zo_world3d_load(name, nullptr);
        if (!world)
            return 0;
        zo_baseed_testworld3d(world);
        zo_world3d_free(world);
        return 1;
    }
    case GROUP_BASE: {
        zo_tbase *base = zo_base_load(name);
        if (!base)
            return 0;
        zo_baseed_test(base);
        zo_base_free(base);
        return 1;
    }
    case GROUP_PROJECT:
        // "Load project" from the project's folder on the current base; the desktop then
        // starts with the project, and the line is not run as a command
        command_gotodirectory(name);
        // The loader gets the current base, and its answer becomes the current one.
        zo_baseed_setptrbase(zo_baseed_loadprojectfile(zo_baseed_getptrbase()));
        // zo_orvandel_main reads the command line again after this function returns 0. Without the
        // emptying it would hand the project's name to zo_vubtools_command and the desktop would
        // not open.
        zo_sys_setcommandline("");
        return 0;
    case GROUP_TEXT: {
        zo_ttexteditor *document = zo_winbox_texteditorloadtxt(name);
        zo_winbox_texteditor("Text file", &document, -1, -1, -1, -1, 0);
        // The editor received the address of document and can change it, so only a pointer that is
        // still set is freed.
        if (document)
            zo_winbox_texteditorfree(document);
        return 1;
    }
    case GROUP_SCRIPT:
        return command_script(name);
    case GROUP_NONE:
        break;
    }
    return 0;
}

// Either pointer may be null when the caller does not want that value.
int32_t zo_orvandel_commandlastrun(int32_t *result, int32_t *failed)
{
    if (result)
        *result = command_lastrun.result;
    if (failed)
        *failed = command_lastrun.failed;
    return command_lastrun.ran;
}

// Unlike command_script this does not touch command_lastrun, so zo_orvandel_commandlastrun keeps
// describing the last script opened by name.
void zo_orvandel_runvub(const char *label, int32_t *value, float *fvalue, void **pvalue)
{
    char path[ZO_STR_SIZE];
    if (!command_choose("Load Vub", "vub,vux,vuz", path) || zo_file_getsize(path) == 0)
        return;
    zo_tvub *script = zo_vubtools_loadvub(path);
    if (!script) {
        zo_winbox_printconsol("Errors found!");
        zo_winbox_consol(-1, -1);
        return;
    }
    // A null label is looked up as an empty one. A negative address skips the run and leaves the
    // caller's variables as they were.
    int32_t index = zo_vub_getlabeladress(script, label ? label : "");
    if (index >= 0) {
        zo_vub_execute(script, index, value ? *value : 0, fvalue ? *fvalue : 0.0f,
                       pvalue ? *pvalue : nullptr);
        // The three results are fetched before zo_vub_freelink releases the script.
        if (value)
            *value = zo_vub_getvariabledresult();
        if (fvalue)
            *fvalue = zo_vub_getvariablefresult();
        if (pvalue)
            *pvalue = zo_vub_getvariablearesult();
    }
    zo_vub_freelink(script);
    zo_winbox_printconsol("Operations done.");
    zo_winbox_consol(-1, -1);
}

void zo_orvandel_extractfilevirtual()
{
    char path[ZO_STR_SIZE];
    if (!command_choose("Select resource", "dsk,dat,*", path))
        return;
    int32_t handle;
    // The file is opened and closed again only to learn whether it can be read; the extraction
    // below works from the path.
    zo_file_open(path, &handle, 0);
    if (handle >= 0)
        zo_file_close(handle);
    if (handle >= 0 && zo_file_error == 0)
        zo_filevirtual_extract(path);
}

void zo_orvandel_attachfilevirtual()
{
    char disk[ZO_STR_SIZE], target[ZO_STR_SIZE];
    if (!command_choose("Select ressource", "dsk,dat", disk))
        return;
    if (!command_choose("Select target", "*", target))
        return;
    zo_filevirtual_attach(disk, target);
}

void zo_orvandel_packfile()
{
    char source[ZO_STR_SIZE], target[ZO_STR_SIZE];
    if (!command_choose("Select file to pack", "*", source))
        return;
    if (!command_choose("Select target pack", "pak", target))
        return;
    // Entries left in the shared selection list would shift the numbering. With the list emptied
    // first, the chosen index is the crunch level itself.
    zo_winbox_freeselect();
    for (int32_t i = 0; i < COMMAND_NBCRUNCH; i++) {
        char entry[ZO_STR_SIZE];
        zo_str_copy(entry, "Crunch level ");
        zo_str_appenddec(entry, i);
        zo_winbox_addselect(0, entry, 0);
    }
    // An answer outside 0 to 5 counts as no choice, and nothing is packed.
    int32_t method = zo_winbox_select("Select crunch level", nullptr, nullptr, -1, -1, 1);
    if (method < 0 || method >= COMMAND_NBCRUNCH)
        return;
    int32_t size = zo_file_getsize(source);
    if (size <= 0)
        return;
    void *block = zo_mem_allocdebug(size, __FILE__, __LINE__);
    if (!block)
        return;
    int32_t handle;
    zo_file_open(source, &handle, 0);
    // A failed open counts as 0 bytes read. As size is above 0 here, that ends in the same error
    // as a short read, and no pack file is written.
    int32_t read = handle >= 0 ? zo_file_read(handle, block, size) : 0;
    if (handle >= 0)
        zo_file_close(handle);
    if (read != size) {
        command_writeerror("Error: File not read: ", source);
    } else {
        // The error mark is shared by the file functions, so it is cleared here; what is found
        // after the save then belongs to the save.
        zo_file_error = 0;
        zo_packfile_save(target, source, block, method, size);
        if (zo_file_error != 0)
            command_writeerror("Error: Pack file not written: ", target);
    }
    // Reached after success and after both errors, so the block is freed on every way out once it
    // was allocated.
    zo_mem_deallocdebug(block, __FILE__, __LINE__);
}

// "art/hero.gif" gives "hero.gif", while "/hero.gif", "c:hero.gif" and "art/" are refused. name is
// emptied first, so after a refusal it holds an empty string.
bool zo_orvandel_unpackname(const char *stored, char *name)
{
    name[0] = 0;
    // A colon is refused at any position, not only behind a drive letter.
    if (!stored || !stored[0] || stored[0] == '/' || stored[0] == '\\' || strchr(stored, ':'))
        return false;
    const char *base = stored;
    // Both slash kinds count as separators on every platform. base ends up behind the last one, or
    // at the start when there is none.
    for (const char *c = stored; *c; c++)
        if (*c == '/' || *c == '\\')
            base = c + 1;
    // A name ending in a separator leaves an empty base, and "." names the folder itself; neither
    // can be written as a file. Other names are left to zo_tool_confined.
    if (!base[0] || std::strcmp(base, ".") == 0 || !zo_tool_confined(base))
        return false;
    zo_str_copy(name, base);
    return true;
}

// The loader hands over both the stored name and the data block. The block belongs to this
// function from then on and is freed on the refusal as well as after the write.
void zo_orvandel_unpackfile()
{
    char path[ZO_STR_SIZE];
    if (!command_choose("Select pack source", "pak", path))
        return;
    char stored[ZO_STR_SIZE] = {0};
    void *data = nullptr;
    int32_t size = 0;
    zo_packfile_load(path, stored, &data, &size);
    if (!data)
        return;
    char name[ZO_STR_SIZE];
    if (!zo_orvandel_unpackname(stored, name)) {
        command_writeerror("Error: Stored name leads out of the folder, not unpacked: ", stored);
        zo_mem_deallocdebug(data, __FILE__, __LINE__);
        return;
    }
    int32_t handle;
    zo_file_openreplace(name, &handle);
    // A failed open is entered as -1 bytes written. The test below reports a failed open, a short
    // write and a set error mark with the same message.
    int32_t written = handle >= 0 ? zo_file_write(handle, data, size) : -1;
    if (handle >= 0) {
        zo_file_close(handle);
    }
    if (handle < 0 || written != size || zo_file_error != 0)
        command_writeerror("Error: File not written: ", name);
    zo_mem_deallocdebug(data, __FILE__, __LINE__);
}
