// A new project in the workspaces folder beside the start-up folder (its folder tree,
// default project field, standard scripts and first level's scripts, written at once),
// and the update that adds the default keys and standard scripts a project lacks.
#include <cstring>

#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"

enum {
    CENTRED = -1,
    CONSOLE_RED = 0xF800,
    CREATE_UPDATEKEYS = 13, // the update's share of the default keys, down to level0
};

static const char *const create_keys[][3] = {
    {"orvandeldir", "../..", "string"},
    {"cachedtexturememory", "0", "bool"},
    {"cachedtexturedir", "textures", "string"},
    {"cachedtexturepalettedmask", "1", "bool"},
    {"cachedtextures3t1mask", "1", "bool"},
    {"cachedtextures3t5mask", "1", "bool"},
    {"cachedtexture16bitmask", "1", "bool"},
    {"cachedtexture12bitmask", "1", "bool"},
    {"cachedtexture15bitmask", "0", "bool"},
    {"cachedtexture24bitmask", "0", "bool"},
    {"cachedtexture32bitmask", "0", "bool"},
    {"texturedir", "resources/textures/", "string"},
    {"level0", "levels/level01.bse", "string"},
    {"world", "resources/levels/level01/level01.wld", "string"},
    {"model", "modelname", "string"},
    {"skin", "resources/models/dummy/dummy.scn", "string"},
    {"anim", "resources/models/dummy/dummy_anim.scn,wait,wait,3,forceanimblendname", "string"},
    {"bitmap", "bitmapname,resources/bitmaps/dummy.tga,all", "string"},
};

static const char *const create_folders[] = {
    "basic",
    "bin",
    "bitmaps",
    "levels",
    "models",
    "musics",
    "projects",
    "resources",
    "resources/docs",
    "resources/levels",
    "resources/locales",
    "resources/models",
    "resources/musics",
    "resources/sounds",
    "resources/textures",
    "resources/videos",
    "sounds",
    "sources",
    "textures",
    "videos",
    "tmp",
};

// The standard modules; the three special pairs carry their own settings.
enum { MODULE_STANDARD, MODULE_LOCAL, MODULE_PLAYER };
struct create_module {
    const char *name;
    int32_t kind;
};
static const create_module create_modules[] = {
    {"ammo", MODULE_STANDARD},
    {"animated", MODULE_STANDARD},
    {"base", MODULE_LOCAL},
    {"brightness", MODULE_STANDARD},
    {"camera", MODULE_STANDARD},
    {"crosshair", MODULE_STANDARD},
    {"cursor", MODULE_STANDARD},
    {"deadzone", MODULE_STANDARD},
    {"dialog", MODULE_STANDARD},
    {"dome", MODULE_STANDARD},
    {"door", MODULE_STANDARD},
    {"doorkey", MODULE_STANDARD},
    {"doortrigger", MODULE_STANDARD},
    {"dynamicfog", MODULE_STANDARD},
    {"dynamiclight", MODULE_STANDARD},
    {"dynamicwater", MODULE_STANDARD},
    {"flash", MODULE_STANDARD},
    {"flashlight", MODULE_STANDARD},
    {"handgun", MODULE_STANDARD},
    {"input", MODULE_STANDARD},
    {"lensflare", MODULE_STANDARD},
    {"levelteleporter", MODULE_STANDARD},
    {"medikit", MODULE_STANDARD},
    {"menu", MODULE_STANDARD},
    {"music", MODULE_STANDARD},
    {"particle", MODULE_STANDARD},
    {"player", MODULE_PLAYER},
    {"simpleactor", MODULE_STANDARD},
    {"simpleautomat", MODULE_STANDARD},
    {"sound3d", MODULE_STANDARD},
    {"standardbase", MODULE_STANDARD},
    {"init", MODULE_LOCAL},
};

static void create_report(const char *text, const char *name)
{
    char line[ZO_STR_SIZE];
    zo_str_copy(line, text);
    zo_str_append(line, name);
    zo_winbox_printcolorconsol(line, CONSOLE_RED);
}

// A new script cell at the end of the list named name: its index.
static int32_t create_appendscript(const char *name, int32_t flags)
{
    zo_baseed_insertbasic();
    const int32_t index = zo_baseed_getnbbasic() - 1;
    zo_winbox_texteditorsetname(zo_baseed_getindexedbasic(index), name);
    ptr_tbaseed->basic[index].flags = flags;
    return index;
}

// The header and module script of a module, each appended when no script bears its name.
static void create_addmodule(const create_module &m, const char *prefix)
{
    char header[ZO_STR_SIZE], module[ZO_STR_SIZE], path[ZO_STR_SIZE];
    zo_str_copy(header, m.kind == MODULE_STANDARD || m.kind == MODULE_PLAYER ||
                                std::strcmp(m.name, "base") == 0
                            ? "basic/"
                            : "");
    zo_str_append(header, m.name);
    zo_str_copy(module, header);
    zo_str_append(header, ".vuh");
    zo_str_append(module, ".vub");
    if (!zo_baseed_getnamedbasic(header)) {
        const int32_t i = create_appendscript(
            header, m.kind == MODULE_PLAYER ? 0 : (int32_t)ZO_BASEED_BASICAUTOSAVE);
        if (m.kind == MODULE_STANDARD) {
            zo_str_copy(path, prefix);
            zo_str_append(path, "/modules/");
            zo_str_append(path, m.name);
            zo_str_append(path, ".vuh");
            zo_baseed_basicsetlocation(i, path);
        }
    }
    if (!zo_baseed_getnamedbasic(module)) {
        const int32_t flags = m.kind == MODULE_LOCAL
                                  ? (int32_t)ZO_BASEED_BASICAUTOSAVE
                                  : (int32_t)(ZO_BASEED_BASICCOMPILE | ZO_BASEED_BASICAUTOSAVE);
        const int32_t i = create_appendscript(module, flags);
        if (m.kind == MODULE_STANDARD) {
            zo_str_copy(path, prefix);
            zo_str_append(path, "/modules/");
            zo_str_append(path, m.name);
            zo_str_append(path, ".vux");
            zo_baseed_basicsetvuxname(i, path);
        }
    }
}

// The name typed for a project as a single folder name: lower case, and every blank,
// slash, backslash and ".." replaced by "_".
static void create_foldername(char *name)
{
    for (char *p = name; *p; p++) {
        if (*p >= 'A' && *p <= 'Z')
            *p = (char)(*p - 'A' + 'a');
        if (*p == ' ' || *p == '/' || *p == '\\')
            *p = '_';
        if (p[0] == '.' && p[1] == '.')
            p[0] = p[1] = '_';
    }
    if (name[0] == 0)
        zo_str_copy(name, "_");
}

// The driver's directory operations answer non-zero when they succeed. A folder the
// driver cannot make current (a user folder on the console) is reached through a path
// prefix instead: *prefix holds the path of the folder from the current directory
// ("" once inside it).
static void create_enter(const char *folder, char *prefix)
{
    char path[ZO_BASEED_TEXTSIZE];
    zo_str_copy(path, prefix);
    zo_str_append(path, folder);
    if (prefix[0] == 0 && zo_file_setcurrentdirectory(folder) != 0)
        return;
    zo_file_createdirectory(path); // a folder already there is used as it is
    if (prefix[0] == 0 && zo_file_setcurrentdirectory(folder) != 0)
        return;
    zo_str_copy(prefix, path);
    zo_str_append(prefix, "/");
}

void zo_baseed_projectcreate()
{
    zo_tbaseed *e = ptr_tbaseed;
    if (zo_winbox_request(
            "This will create a new Orvandel Zo project into workspaces, do you want to continue?",
            CENTRED, CENTRED) != 0)
        return;
    if (e->projectfield &&
        zo_winbox_request("Do you want to save your project and level?", CENTRED, CENTRED) == 0)
        zo_baseed_saveprojectfile();
    zo_baseed_freeproject();
    if (zo_winbox_request("Set the new project name, press Ok to continue.", CENTRED, CENTRED) != 0)
        return;
    char name[ZO_BASEED_TEXTSIZE] = "project_name";
    zo_winbox_stringmodify("Enter the new project name", name, CENTRED, CENTRED);
    name[ZO_BASEED_TEXTSIZE - 5] = 0; // room for ".prj"
    create_foldername(name);
    zo_str_copy(e->projectfile, name);
    zo_str_append(e->projectfile, ".prj");

    // the workspaces folder beside the start-up folder, at the user folder's root when
    // the start-up folder is that root
    const char *startup = zo_orvandel_getstartupdirectory();
    if (startup && startup[0])
        zo_file_setcurrentdirectory(startup);
    zo_file_setparentdirectory();
    // the working directory is the project folder's path from where the workspaces
    // folder is made, whether the folders are entered or reached through the prefix
    char directory[ZO_BASEED_TEXTSIZE] = "";
    zo_file_getcurrentdirectory(directory);
    if (directory[0] == 0 || directory[std::strlen(directory) - 1] != '/')
        zo_str_append(directory, "/");
    zo_str_append(directory, "workspaces/");
    zo_str_append(directory, name);
    char prefix[ZO_BASEED_TEXTSIZE] = "";
    create_enter("workspaces", prefix);
    create_enter(name, prefix);
    char path[ZO_BASEED_TEXTSIZE];
    for (const char *folder : create_folders) {
        zo_str_copy(path, prefix);
        zo_str_append(path, folder);
        if (zo_file_createdirectory(path) == 0)
            create_report("Folder not created: ", path);
    }
    zo_baseed_projectsetworkingdirectory(directory);

    if (e->projectfield)
        zo_field_free(e->projectfield);
    e->projectfield = zo_field_new();
    for (const auto &key : create_keys)
        zo_field_insertkey(e->projectfield, key[0], key[1], key[2]);
    // freeing the project freed the level too, so the import finds no base here
    zo_baseed_projectimportasset(nullptr);
    zo_baseed_projectupdate();
    create_appendscript("basic/level01/base.vuh", ZO_BASEED_BASICAUTOSAVE);
    const int32_t level = create_appendscript("basic/level01/base.vub",
                                              ZO_BASEED_BASICCOMPILE | ZO_BASEED_BASICAUTOSAVE);
    zo_baseed_basicsetlevel(level, "level01");
    zo_baseed_projectgotoworkingdirectory();
    zo_str_copy(path, prefix);
    zo_str_append(path, e->projectfile);
    zo_baseed_saveproject(path);
}

void zo_baseed_projectupdate()
{
    zo_tbaseed *e = ptr_tbaseed;
    if (!e->projectfield) {
        zo_baseed_projectcreate();
        return;
    }
    // the modules are located under the project's own orvandeldir, "." without one
    char prefix[ZO_BASEED_TEXTSIZE] = ".";
    if (zo_field_getkeyindex(e->projectfield, "orvandeldir") >= 0)
        zo_str_copy(prefix, zo_field_getnamedkeyvalue(e->projectfield, "orvandeldir"));
    for (int32_t k = 0; k < CREATE_UPDATEKEYS; k++)
        if (zo_field_getkeyindex(e->projectfield, create_keys[k][0]) < 0)
            zo_field_insertkey(e->projectfield, create_keys[k][0], create_keys[k][1],
                               create_keys[k][2]);
    for (const create_module &m : create_modules)
        create_addmodule(m, prefix);
}
