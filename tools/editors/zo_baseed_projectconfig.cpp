// The project field: its accessors, the field editor on it, the quick help of its keys,
// and "project.cfg", the plain text copy of the project field and of the named editor
// fields.
#include <cstring>

#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_file.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"

// Keeps the project field held in ptr_tbaseed and mirrors it, with the named editor fields, in a
// text file. Export writes an assetfield block for the project field, then a projectfield(name)
// block for each editor field that carries the reference key. Import walks the same blocks,
// gathers the lines of one in a temporary text document and hands them to the matching field when
// the closing keyword arrives. Both return at once while the editor has no base, and both use a
// bare file name, so the current directory decides which file is meant.
static const char config_file[] = "project.cfg";
// An editor field takes part in the file only if it has this key; the key's value is the name
// written in projectfield(name) and matched again on import.
static const char config_fieldkey[] = "baseed_field";

enum {
    CENTRED = -1,
    CONSOLE_RED = 0xF800,
};

zo_tfield *zo_baseed_projectgetfield()
{
    return ptr_tbaseed->projectfield;
}

// Takes ownership of field and frees the one it replaces, so older pointers from
// zo_baseed_projectgetfield are then dangling. Null is ignored, and so is the field already held,
// which would otherwise be freed and then stored.
void zo_baseed_projectsetfield(zo_tfield *field)
{
    zo_tbaseed *e = ptr_tbaseed;
    if (!field || field == e->projectfield)
        return;
    if (e->projectfield)
        zo_field_free(e->projectfield);
    e->projectfield = field;
}

void zo_baseed_projecteditfield()
{
    zo_tbaseed *e = ptr_tbaseed;
    if (!e->projectfield)
        e->projectfield = zo_field_new();
    // The window's result is stored back, so the project field is whatever pointer the editor
    // returns.
    e->projectfield = zo_baseed_editfieldwindow(e->projectfield, "Project field");
}

static const char *const config_help[] = {
    "Field asset quick help.",
    "The information in the field must be the following:",
    "- orvandeldir(dirname) -> Location of Orvandel Zo install dir (relative to the project)",
    "- cachedtexturememory(flag) -> Enable texture memory cache",
    "- cachedtexturedir(dirname) -> Location of cached texture directory (relative to the "
    "project)",
    "- cachedtexturepalettedmask(flag) -> Paletted texture cache mask",
    "- cachedtextures3t1mask(flag) -> S3t1 texture cache mask",
    "- cachedtextures3t5mask(flag) -> S3t5 texture cache mask",
    "- cachedtexture16bitmask(flag) -> 16bit texture cache mask",
    "- cachedtexture12bitmask(flag) -> 12bit texture cache mask",
    "- cachedtexture15bitmask(flag) -> 15bit texture cache mask",
    "- cachedtexture24bitmask(flag) -> 24bit texture cache mask",
    "- cachedtexture32bitmask(flag) -> 32bit texture cache mask",
    "- autoloadconfig(flag) -> Automatic load and save configurations files (relative to the "
    "project, flag=0 for off, flag=1 for on)",
    "- level(n)(wldfile,wbrfile) -> Indexed levels, world3d and world builder (if needed) files "
    "location relative to the project",
    "- world(levelname,levelfile) -> World3d asset name and source file name relative to the "
    "project",
    "- wbuildermodel(dirname) -> Location of world builder model",
    "- texturedir(dirname) -> Location of texture",
    "- model(modelname,forceflag[all;basename],filename) -> Model name, forceflag and model file "
    "name",
    "- skin(skinfile) -> Skin model main source file relative to the project",
    "- anim(animfile,animname,groupanimname,animblend[0;3],forceblendanimname) -> Skin model "
    "animation source file relative to the project",
    "- bitmap(bitmapname,bitmapfile,forceflag[all;basename]) -> Bitmap name, file location and "
    "forceflag",
};

void zo_baseed_projectfieldassethelp()
{
    zo_winbox_printconsol("");
    for (const char *line : config_help)
        zo_winbox_printconsol(line);
    zo_winbox_consol(CENTRED, CENTRED);
}

// The keyword of a line: its first comma field, empty when it has none.
static void config_keyword(const char *line, char *word)
{
    // word must hold ZO_STR_SIZE characters, like the callers' buffers. It is emptied before the
    // read for a null line, and again after a failed one in case something was left in it.
    word[0] = 0;
    if (!line || zo_vub_getfield(word, line, 0) < 0)
        word[0] = 0;
}

static void config_append(zo_ttexteditor *document, const char *line)
{
    zo_winbox_texteditorinsertline(document, line, 0, 0, -1);
}

// Gives an empty string instead of null, so callers can pass the result straight on. The text is
// not theirs to free.
static const char *config_line(zo_ttexteditor *document, int32_t index)
{
    char *line = nullptr;
    zo_winbox_texteditorgetline(document, &line, nullptr, nullptr, index);
    return line ? line : "";
}

void zo_baseed_exportprojectfield()
{
    zo_tbaseed *e = ptr_tbaseed;
    if (!e->base)
        return;
    zo_ttexteditor *out = zo_winbox_texteditornew();
    config_append(out, "assetfield");
    if (e->projectfield) {
        zo_ttexteditor *keys = zo_field_exporttotexteditor(e->projectfield);
        char previous[ZO_STR_SIZE] = "", word[ZO_STR_SIZE];
        for (int32_t i = 0; keys && i < zo_winbox_texteditorgetnbline(keys); i++) {
            const char *line = config_line(keys, i);
            config_keyword(line, word);
            // Blank lines group the keys for a reader. One goes before cachedtexturedir, level0
            // and every model, but only before the first of a run of world or bitmap lines:
            // level0, level1, world, world, model, model gets one before level0, the first world
            // and each model.
            const bool gap =
                zo_str_cmpcase(word, "cachedtexturedir") == 0 ||
                zo_str_cmpcase(word, "level0") == 0 || zo_str_cmpcase(word, "model") == 0 ||
                ((zo_str_cmpcase(word, "world") == 0 || zo_str_cmpcase(word, "bitmap") == 0) &&
                 zo_str_cmpcase(word, previous) != 0);
            if (gap)
                config_append(out, "");
            config_append(out, line);
            zo_str_copy(previous, word);
        }
        if (keys)
            zo_winbox_texteditorfree(keys);
    }
    // Written even without a project field, so the file always holds a complete asset block.
    config_append(out, "endassetfield");
    config_append(out, "");
    for (int32_t i = 0; i < e->nbfield; i++) {
        zo_tfield *field = e->field[i];
        if (!field || zo_field_getkeyindex(field, config_fieldkey) < 0)
            continue;
        char line[ZO_STR_SIZE];
        zo_str_copy(line, "projectfield(");
        zo_str_append(line, zo_field_getnamedkeyvalue(field, config_fieldkey));
        zo_str_append(line, ")");
        config_append(out, line);
        zo_ttexteditor *keys = zo_field_exporttotexteditor(field);
        for (int32_t k = 0; keys && k < zo_winbox_texteditorgetnbline(keys); k++)
            config_append(out, config_line(keys, k));
        if (keys)
            zo_winbox_texteditorfree(keys);
        config_append(out, "endprojectfield");
        config_append(out, "");
    }
    zo_file_backup(config_file);
    // Cleared after the backup, so that the test below sees only an error raised by the save
    // itself.
    zo_file_error = 0;
    zo_winbox_texteditorsavetxt(out, config_file);
    if (zo_file_error != 0 || !zo_file_exist(config_file))
        zo_winbox_printcolorconsol("Project text file not saved: project.cfg", CONSOLE_RED);
    zo_winbox_texteditorfree(out);
}

// The editor field whose reference name is name (case ignored), else a new one
// appended; its index.
static int32_t config_target(const char *name)
{
    zo_tbaseed *e = ptr_tbaseed;
    for (int32_t i = 0; i < e->nbfield; i++) {
        zo_tfield *field = e->field[i];
        if (field && zo_field_getkeyindex(field, config_fieldkey) >= 0 &&
            zo_str_cmpcase(zo_field_getnamedkeyvalue(field, config_fieldkey), name) == 0)
            return i;
    }
    zo_baseed_insertfield();
    return e->nbfield - 1;
}

void zo_baseed_importprojectfield()
{
    zo_tbaseed *e = ptr_tbaseed;
    // A missing or empty file leaves every field untouched.
    if (!e->base || zo_file_getsize(config_file) <= 0)
        return;
    zo_ttexteditor *in = zo_winbox_texteditorloadtxt(config_file);
    if (!in)
        return;
    // Holds the lines of the block being read and is null between blocks; target is the editor
    // field index of the latest projectfield line.
    zo_ttexteditor *pending = nullptr;
    int32_t target = -1;
    char word[ZO_STR_SIZE];
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbline(in); i++) {
        const char *line = config_line(in, i);
        config_keyword(line, word);
        // Skips the blank lines that export adds for spacing.
        if (word[0] == 0)
            continue;
        const bool opens =
            zo_str_cmpcase(word, "assetfield") == 0 || zo_str_cmpcase(word, "projectfield") == 0;
        // A block that was never closed is dropped when the next one opens; its lines must not
        // reach the new field.
        if (opens && pending) {
            zo_winbox_texteditorfree(pending);
            pending = nullptr;
        }
        if (zo_str_cmpcase(word, "assetfield") == 0) {
            pending = zo_winbox_texteditornew();
        } else if (zo_str_cmpcase(word, "projectfield") == 0) {
            char name[ZO_STR_SIZE] = "";
            // Without a name there is no field to fill. pending is already null here, so the lines
            // that follow are ignored up to the next opening keyword.
            if (zo_vub_getfield(name, line, 1) < 0)
                continue;
            target = config_target(name);
            pending = zo_winbox_texteditornew();
        } else if (zo_str_cmpcase(word, "endassetfield") == 0) {
            // The lines are applied only at the closing keyword, and only to an existing project
            // field; without one the block is read and discarded.
            if (pending && e->projectfield)
                zo_field_importfromtexteditor(e->projectfield, pending);
            if (pending)
                zo_winbox_texteditorfree(pending);
            pending = nullptr;
        } else if (zo_str_cmpcase(word, "endprojectfield") == 0) {
            if (pending && target >= 0 && target < e->nbfield && e->field[target])
                zo_field_importfromtexteditor(e->field[target], pending);
            if (pending)
                zo_winbox_texteditorfree(pending);
            // Reset after the free, so a second closing keyword finds nothing to import or free
            // again.
            pending = nullptr;
        } else if (pending) {
            // Reached for any other keyword; lines outside a block are ignored.
            config_append(pending, line);
        }
    }
    // The file ended inside a block, which is released without being imported.
    if (pending)
        zo_winbox_texteditorfree(pending);
    zo_winbox_texteditorfree(in);
}
