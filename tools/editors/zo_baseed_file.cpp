// The base editor's level files: new, open (with or without its script package), save,
// save as, merge and close a base, its name, world3d and script package from files, its
// key/value field edited and exchanged with the project's editor fields, the helper
// model, and leaving the editor. None of them makes the answered base the current one.
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"

// Replaces, writes, merges and frees bases, and keeps the path in ptr_tbaseed->basefile in step,
// as that is where a plain save writes. Functions that answer a base may have freed the one passed
// in, so the caller has to continue with the answer. Most file commands take a path or ask for one
// when it is empty. The field functions treat a field without content as null and copy keys
// between fields instead of sharing them. Leaving the editor releases the plugins first, then the
// project and the data held in the editor state.
static const char file_source[] = "zo_baseed_file";
static const char file_baseext[] = "bse,wld";
static const char file_fieldkey[] = "baseed_field";

enum {
    CENTRED = -1,
    CONSOLE_RED = 0xF800,
};

// The name, or the one chosen in the file dialog when it is empty; false when none.
static bool choosefile(char *path, const char *name, const char *title, const char *filter)
{
    zo_str_copy(path, name);
    // The dialog writes into the same buffer, so a path that is still empty afterwards means that
    // nothing was chosen.
    if (path[0] == 0)
        zo_winbox_fileselect(title, filter, path, CENTRED, CENTRED);
    return path[0] != 0;
}

// The stored path is cleared together with the base, so a later save cannot write a different base
// over the old file. With a null base the path is left alone.
static void freebase(zo_tbase *base)
{
    if (!base)
        return;
    zo_base_free(base);
    ptr_tbaseed->basefile[0] = 0;
}

// Frees the script package attached to the base, if any, and then resets the base's size and
// pointer, so that no released buffer stays attached.
static void dropvuz(zo_tbase *base)
{
    int32_t size = 0;
    void *buffer = nullptr;
    zo_base_getvuz(base, &size, &buffer);
    if (size != 0 && buffer)
        zo_mem_deallocdebug(buffer, file_source, __LINE__);
    zo_base_setvuz(base, 0, nullptr);
}

// Repairs and writes the base; a failure is named in red on the console.
static bool writebase(zo_tbase *base, const char *name)
{
    // The check works on the base in memory, so its repairs remain there even if the save then
    // fails.
    zo_base_check(base);
    if (zo_base_save(base, name) == 0)
        return true;
    char line[ZO_STR_SIZE];
    zo_str_copy(line, "Base not saved: ");
    zo_str_append(line, name);
    zo_winbox_printcolorconsol(line, CONSOLE_RED);
    return false;
}

// The old base goes without a question, and null is accepted for it. The new one gets an empty
// world straight away.
zo_tbase *zo_baseed_newbase(zo_tbase *base)
{
    freebase(base);
    zo_tbase *b = zo_base_new();
    zo_base_insertworld3d(b, zo_world3d_createemptyworld3d());
    return b;
}

void zo_baseed_setbasename(zo_tbase *base)
{
    if (!base)
        return;
    char name[ZO_STR_SIZE];
    // The dialog edits a local copy that starts with the present name, so leaving it unchanged
    // sets the same name again.
    zo_str_copy(name, zo_base_getname(base));
    zo_winbox_stringmodify("Base name", name, CENTRED, CENTRED);
    zo_base_setname(base, name);
}

// Opens the chosen file in place of base; a cancelled choice keeps base and answers it.
static zo_tbase *openbase(zo_tbase *base, const char *name, bool withscripts)
{
    char path[ZO_STR_SIZE];
    if (!choosefile(path, name, "Load base", file_baseext))
        return base;
    // Freed only once a file has been chosen. From here on the old base is gone, and a failed load
    // answers null.
    freebase(base);
    zo_tbase *b = zo_base_load(path);
    // Stored after freebase, which clears this path and would otherwise wipe the new one.
    zo_str_copy(ptr_tbaseed->basefile, path);
    if (!b)
        return nullptr;
    zo_base_check(b);
    zo_world3d_check(zo_base_getworld3d(b));
    // The package is loaded with the rest of the base and thrown away here, so the base opens
    // without its scripts.
    if (!withscripts)
        dropvuz(b);
    zo_baseed_resetview();
    return b;
}

zo_tbase *zo_baseed_loadbase(zo_tbase *base, const char *name)
{
    return openbase(base, name, true);
}

zo_tbase *zo_baseed_safeloadbase(zo_tbase *base, const char *name)
{
    return openbase(base, name, false);
}

void zo_baseed_savebase(zo_tbase *base)
{
    if (!base)
        return;
    char path[ZO_STR_SIZE];
    zo_str_copy(path, ptr_tbaseed->basefile);
    // Without a stored path, or when that file is missing or empty, the save turns into a save as.
    // The empty name passed on makes the file dialog open.
    if (path[0] == 0 || zo_file_getsize(path) <= 0) {
        zo_baseed_saveasbase(base, "");
        return;
    }
    // The backup has to come before the write, while the file still holds the previous contents.
    zo_file_backup(path);
    writebase(base, path);
}

void zo_baseed_saveasbase(zo_tbase *base, const char *name)
{
    if (!base)
        return;
    char path[ZO_STR_SIZE];
    if (!choosefile(path, name, "Save base", file_baseext))
        return;
    // The path changes only after a successful write, so a failed save as leaves later plain saves
    // aimed at the earlier file.
    if (writebase(base, path))
        zo_str_copy(ptr_tbaseed->basefile, path);
}

void zo_baseed_mergebase(zo_tbase *base, const char *name)
{
    if (!base)
        return;
    char path[ZO_STR_SIZE];
    if (!choosefile(path, name, "Select base", file_baseext))
        return;
    zo_tbase *other = zo_base_load(path);
    if (!other)
        return;
    // The second base is freed right after the merge, so nothing may keep pointers into it. The
    // stored path is not touched: the merged result still belongs to the first base's file.
    zo_base_merge(base, other);
    zo_base_free(other);
}

void zo_baseed_closebase(zo_tbase *base)
{
    freebase(base);
}

// ---------------------------------------------------------------------------
// Fields

int32_t zo_baseed_fieldisempty(zo_tfield *field)
{
    // A field without keys still counts as filled when it has graph or text editor data. The null
    // test comes first because the other calls need a field.
    return !field || (zo_field_getnbkey(field) == 0 && !zo_field_getgrapheditor(field) &&
                      !zo_field_gettexteditor(field));
}

// Adds the source's keys to the destination and answers how many there were. Nothing is removed
// first, so callers pass a new or emptied field.
int32_t zo_baseed_copyfieldkeys(zo_tfield *destination, zo_tfield *source)
{
    const int32_t count = zo_field_getnbkey(source);
    for (int32_t i = 0; i < count; i++)
        zo_field_insertkey(destination, zo_field_getindexedkeyname(source, i),
                           zo_field_getindexedkeyvalue(source, i),
                           zo_field_getindexedkeycontrol(source, i));
    return count;
}

// Takes the field over and answers the one to keep, which can differ from the one passed in. The
// caller must store the answer, null included, and drop its old pointer.
zo_tfield *zo_baseed_editfieldwindow(zo_tfield *field, const char *title)
{
    // A missing field is replaced by a new one, so there is something to edit.
    if (!field)
        field = zo_field_new();
    zo_twinboxtreeselect *tree = zo_winbox_texteditorcreatetreeselect(nullptr);
    field = zo_winbox_field(field, title, tree, CENTRED, CENTRED);
    zo_winbox_closetreeselect(tree);
    // A field left empty is freed, so opening the window and leaving it again does not attach an
    // empty field.
    if (zo_baseed_fieldisempty(field)) {
        zo_field_free(field);
        return nullptr;
    }
    return field;
}

int32_t zo_baseed_selectfield()
{
    const int32_t count = zo_baseed_getnbfield();
    // Entries are added in field order, so the position chosen in the list is also the index of
    // the field.
    for (int32_t i = 0; i < count; i++)
        zo_winbox_addselect(
            0, zo_field_getnamedkeyvalue(zo_baseed_getindexedfield(i), file_fieldkey), 0);
    return zo_winbox_select("Select field", nullptr, nullptr, CENTRED, CENTRED, 1);
}

int32_t zo_baseed_editbasefield(zo_tbase *base)
{
    if (!base)
        return 0;
    zo_base_setfield(base, zo_baseed_editfieldwindow(zo_base_getfield(base), "Base field"));
    return 0;
}

int32_t zo_baseed_importbasefield(zo_tbase *base)
{
    if (!base)
        return 0;
    // Without a chosen field, -1 is answered before the base's own field has been touched.
    zo_tfield *chosen = zo_baseed_getindexedfield(zo_baseed_selectfield());
    if (!chosen)
        return -1;
    zo_field_free(zo_base_getfield(base));
    zo_tfield *field = zo_field_new();
    zo_base_setfield(base, field);
    // The keys are copied, so the base and the project each keep a field of their own. The answer
    // is the number of keys copied.
    return zo_baseed_copyfieldkeys(field, chosen);
}

int32_t zo_baseed_exportbasefield(zo_tbase *base)
{
    if (!base)
        return 0;
    zo_tfield *own = zo_base_getfield(base);
    char name[ZO_STR_SIZE];
    zo_str_copy(name, zo_field_getnamedkeyvalue(own, file_fieldkey));
    const int32_t count = zo_baseed_getnbfield();
    // The first field with the same name, ignoring case, is replaced by the export. The loop stops
    // right after the deletion, since count no longer matches the list.
    for (int32_t i = 0; i < count; i++)
        if (zo_str_cmpcase(zo_field_getnamedkeyvalue(zo_baseed_getindexedfield(i), file_fieldkey),
                           name) == 0) {
            zo_baseed_deleteindexedfield(i);
            break;
        }
    zo_baseed_insertfield();
    // The inserted field is taken from the end of the list and emptied, so that only the base's
    // keys end up in it.
    zo_tfield *field = zo_baseed_getindexedfield(zo_baseed_getnbfield() - 1);
    zo_field_deleteall(field);
    return zo_baseed_copyfieldkeys(field, own);
}

// ---------------------------------------------------------------------------
// World, scripts, helper model, exit

void zo_baseed_insertworld3d(zo_tbase *base)
{
    if (!base)
        return;
    char path[ZO_STR_SIZE] = "";
    zo_winbox_fileselect("Select world3d", "wld", path, CENTRED, CENTRED);
    if (path[0] != 0 && zo_file_getsize(path) > 0) {
        zo_tworld3d *world = zo_world3d_load(path, nullptr);
        // A file that fails to load leaves the base's present world in place.
        if (world)
            zo_base_insertworld3d(base, world);
    }
    zo_baseed_projectgotoworkingdirectory();
}

void zo_baseed_insertvuz(zo_tbase *base)
{
    if (!base)
        return;
    char path[ZO_STR_SIZE] = "";
    zo_winbox_fileselect("Select packed vuz", "vuz", path, CENTRED, CENTRED);
    // A cancelled dialog counts as size 0, so one test covers that case and a missing or empty
    // file.
    const int32_t size = path[0] != 0 ? zo_file_getsize(path) : 0;
    if (size <= 0)
        return;
    void *buffer = zo_mem_allocdebug(size, file_source, __LINE__);
    // The negative start value marks a file that did not open. Nothing is read in that case, and 0
    // bytes never match the size tested below.
    int32_t handle = -1;
    zo_file_open(path, &handle, 1);
    const int32_t read = handle >= 0 ? zo_file_read(handle, buffer, size) : 0;
    if (handle >= 0)
        zo_file_close(handle);
    if (read != size) {
        zo_mem_deallocdebug(buffer, file_source, __LINE__);
        return;
    }
    // The old package is dropped only once the new one has been read completely. The base then
    // keeps the buffer, which is why it is not freed here: dropvuz releases it later.
    dropvuz(base);
    zo_base_setvuz(base, size, buffer);
}

void zo_baseed_loadhelpermodel()
{
    zo_tbaseed *e = ptr_tbaseed;
    // The old model goes before the dialog opens, so cancelling the choice leaves the editor
    // without a helper model.
    zo_scn3d_free(e->helpermodel);
    e->helpermodel = nullptr;
    char path[ZO_STR_SIZE] = "";
    zo_winbox_fileselect("Load helper model", "scn", path, CENTRED, CENTRED);
    if (path[0] != 0)
        e->helpermodel = zo_scn3d_load(path);
}

void zo_baseed_exit()
{
    // Counted down, so that removing one plugin cannot shift the index of those still to be
    // removed.
    for (int32_t i = zo_orvandel_getnbplugin() - 1; i >= 0; i--)
        zo_orvandel_deleteplugin(i);
    zo_baseed_closeproject(nullptr);
    zo_tbaseed *e = ptr_tbaseed;
    if (e->helpermodel) {
        zo_scn3d_free(e->helpermodel);
        e->helpermodel = nullptr;
    }
    // Pointer and file name are cleared along with each freed object, so the editor state does not
    // refer to released data.
    if (e->base) {
        zo_base_free(e->base);
        e->base = nullptr;
        e->basefile[0] = 0;
    }
    if (e->world3d) {
        zo_world3d_free(e->world3d);
        e->world3d = nullptr;
        e->world3dfile[0] = 0;
    }
    if (e->scn3d) {
        zo_scn3d_free(e->scn3d);
        zo_baseed_setptrscn3d(nullptr);
        e->scn3dfile[0] = 0;
    }
}
