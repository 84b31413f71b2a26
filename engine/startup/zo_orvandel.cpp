// The engine object: start-up and shutdown of every engine module in their fixed
// order, the engine's name and version, and the script plug-in list.
#include "engine/startup/zo_orvandel.h"

#include "engine/3d/render/zo_render.h"
#include "engine/3d/world/zo_groundgenerator.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_vubline.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/files/zo_filevirtual.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_font.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubclass.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_wbuilder.h"

static const char zo_orvandel_source[] = "zo_orvandel";
static const char zo_orvandel_name[] = "Orvandel Zo v1.9 (v1.9.01.2009.10.17)";
static const char zo_orvandel_disk[] = "orvandelzo.dsk";
static const char zo_orvandel_builtinname[] = "orvandel_filebuffer.dsk";
static const char *const zo_orvandel_initscript[] = {"init.vuz", "init.vux", "init.vub"};
static const char *const zo_orvandel_pluginscript[] = {"plugin.vub", "plugin.vux", "plugin.vuz"};

static zo_torvandel zo_orvandel_state = {};
zo_torvandel *const ptr_torvandel = &zo_orvandel_state;

// The built-in virtual disk is generated at build time into its own object
// (zo_builtin), which every program links; the weak references resolve to null in a
// program built without it (the disk's own generator), which then mounts nothing.
extern const unsigned char zo_orvandel_filebuffer[] __attribute__((weak));
extern const int32_t zo_orvandel_filebuffersize __attribute__((weak));

static const unsigned char *orvandel_getbuiltin(int32_t *size)
{
    bool linked = &zo_orvandel_filebuffersize != nullptr && zo_orvandel_filebuffer != nullptr;
    *size = linked ? zo_orvandel_filebuffersize : 0;
    return linked ? zo_orvandel_filebuffer : nullptr;
}

// The driver's read mode that takes a file from the read-only disc and never from
// the user folder, where anything could have been written.
static const int32_t zo_orvandel_disconly = 3;

// A start-up or plug-in script file compiled or loaded, with every engine function
// bound into it. Such scripts run with the engine's full rights, so their bytes come
// from the disc only: they are read with the disc-only mode into a memory file of the
// same name, which the loader finds before any archive entry or user file.
static zo_tvub *orvandel_loadscript(const char *name)
{
    zo_driver_fileasyncstop();
    int32_t size = 0;
    void *disc = zo_driver_fileopen(name, zo_orvandel_disconly, &size);
    if (!disc)
        return nullptr;
    void *bytes = size > 0 ? zo_mem_allocdebug(size, zo_orvandel_source, __LINE__) : nullptr;
    int32_t got = bytes ? zo_driver_fileread(disc, bytes, size) : 0;
    zo_driver_fileclose(disc);
    zo_tvub *script = nullptr;
    if (bytes && got == size) {
        zo_filememory_directinstall(name, bytes, size);
        script = zo_vubtools_loadvub(name);
        zo_filememory_uninstall(name);
    }
    zo_mem_deallocdebug(bytes, zo_orvandel_source, __LINE__);
    return script;
}

static zo_tvub *orvandel_loadfirst(const char *const *names, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        if (zo_tvub *script = orvandel_loadscript(names[i]))
            return script;
    return nullptr;
}

static void orvandel_run(zo_tvub *script, const char *label)
{
    int32_t index = zo_vub_getlabeladress(script, label);
    if (index >= 0)
        zo_vub_execute(script, index, 0, 0.0f, nullptr);
}

static void orvandel_deletearchive(const char *name)
{
    if (zo_tfilevirtual *archive = zo_filevirtual_getnamedfilevirtual(name))
        zo_filevirtual_delete(archive);
}

// The optional engine disk is mounted while the start-up script runs, where its
// entries would stand in for disc files (sources that script includes among them),
// so it comes from the disc only, like the scripts: a copy in memory under its own
// name, which the archive is read from. Taking it down removes the archive and that
// copy; no file is ever deleted.
static void orvandel_insertdisk()
{
    zo_driver_fileasyncstop();
    int32_t size = 0;
    void *disc = zo_driver_fileopen(zo_orvandel_disk, zo_orvandel_disconly, &size);
    if (!disc)
        return;
    bool read = false;
    if (size > 0) {
        zo_tfilememory *copy = zo_filememory_directcreate(zo_orvandel_disk);
        zo_array_createdebug(&copy->size, (void **)&copy->buffer, 1, size, zo_orvandel_source,
                             __LINE__);
        read = copy->buffer && zo_driver_fileread(disc, copy->buffer, size) == size;
    }
    zo_driver_fileclose(disc);
    if (size > 0 && (!read || !zo_filevirtual_insert(zo_orvandel_disk, 0)))
        zo_filememory_uninstall(zo_orvandel_disk);
}

static void orvandel_deletedisk()
{
    orvandel_deletearchive(zo_orvandel_disk);
    zo_filememory_uninstall(zo_orvandel_disk);
}

static void orvandel_setstartupscreen()
{
    zo_tfield *field = zo_sys_getfield();
    int32_t w = zo_field_getnamedkeyint(field, "orvandel_startupscreen", 0);
    int32_t h = zo_field_getnamedkeyint(field, "orvandel_startupscreen", 1);
    int32_t bits = zo_field_getnamedkeyint(field, "orvandel_startupscreen", 2);
    char mode[512] = "";
    const char *value = zo_field_getnamedkeyvalue(field, "orvandel_startupscreen");
    if (value && zo_vub_getfield(mode, value, 3) < 0)
        mode[0] = 0;
    if (w == 0 || h == 0)
        zo_screen_setmode(800, 600, 16, -1, "");
    else
        zo_screen_setmode(w, h, bits, -1, mode);
}

int32_t zo_orvandel_install(int32_t value)
{
    (void)value;
    zo_str_copy(ptr_torvandel->name, zo_orvandel_name);
    zo_file_getcurrentdirectory(ptr_torvandel->startupdirectory);

    zo_sys_install();
    zo_filevirtual_install();
    zo_mouse_install();
    zo_profile_install();
    zo_file_setcachesize(8192);
    orvandel_insertdisk();
    zo_orvandel_updateoption();
    orvandel_setstartupscreen();

    int32_t builtinsize;
    const unsigned char *builtinbuffer = orvandel_getbuiltin(&builtinsize);
    bool builtin = builtinsize > 0;
    if (builtin) {
        zo_filememory_directinstall(zo_orvandel_builtinname, builtinbuffer, builtinsize);
        zo_filevirtual_insert(zo_orvandel_builtinname, 0);
    }

    zo_vub_install();
    zo_bitmap_install();
    zo_font_install();
    zo_winbox_install();
    zo_vubtools_install();
    zo_render_install();
    zo_baseed_install();
    zo_wbuilder_install();
    zo_groundgenerator_install();

    zo_tvub *init = nullptr;
    if (!zo_driver_isconsolemode()) {
        init = orvandel_loadfirst(zo_orvandel_initscript, 3);
        if (init)
            orvandel_run(init, "startup");
        char line[512];
        zo_winbox_printcolorconsol("Orvandel Zo 3d game engine", 15);
        zo_str_copy(line, ptr_torvandel->name);
        zo_str_append(line, " - ");
        zo_str_append(line, zo_driver_getmachinename());
        zo_str_append(line, " - Oct 17 2009 - 17:12:20");
        zo_winbox_printconsol(line);
        zo_winbox_printconsol("");
    }

    if (builtin) {
        orvandel_deletearchive(zo_orvandel_builtinname);
        zo_filememory_uninstall(zo_orvandel_builtinname);
    }
    if (zo_driver_isconsolemode())
        return 1;

    if (init) {
        orvandel_run(init, "main");
        int32_t result = zo_vub_getvariabledresult();
        zo_vub_free(init);
        if (result == 0) {
            orvandel_deletedisk();
            return 0;
        }
    }
    orvandel_deletedisk();
    if (zo_tvub *plugin = orvandel_loadfirst(zo_orvandel_pluginscript, 3))
        zo_orvandel_insertplugin(plugin);
    return 1;
}

void zo_orvandel_uninstall()
{
    for (int32_t i = zo_orvandel_getnbplugin() - 1; i >= 0; i--)
        zo_orvandel_deleteplugin(i);
    zo_field_free(zo_sys_getfield());
    zo_sys_setfield(nullptr);
    zo_groundgenerator_uninstall();
    zo_wbuilder_uninstall();
    zo_baseed_uninstall();
    zo_render_uninstall();
    zo_profile_uninstall();
    zo_vubtools_uninstall();
    zo_winbox_uninstall();
    zo_font_uninstall();
    zo_mouse_uninstall();
    zo_vub_uninstall();
    orvandel_deletedisk(); // still mounted after a start in console mode
    zo_filevirtual_uninstall();
    zo_sys_uninstall();
}

char *zo_orvandel_getname()
{
    return ptr_torvandel->name;
}

int32_t zo_orvandel_getversion()
{
    return ZO_ORVANDEL_VERSION;
}

char *zo_orvandel_getstartupdirectory()
{
    return ptr_torvandel->startupdirectory;
}

void *zo_orvandel_getfilebufferpointer()
{
    int32_t size;
    return (void *)orvandel_getbuiltin(&size);
}

int32_t zo_orvandel_getfilebuffersize()
{
    int32_t size;
    orvandel_getbuiltin(&size);
    return size;
}

void zo_orvandel_insertplugin(zo_tvub *script)
{
    if (!script)
        return;
    static const char *const labels[] = {"install", "uninstall", "getname", "main"};
    for (const char *label : labels)
        if (zo_vub_getlabeladress(script, label) == -1) {
            zo_vub_free(script);
            return;
        }
    if (!ptr_torvandel->plugin)
        ptr_torvandel->plugin =
            zo_xarray_newarraydebug(sizeof(void *), zo_orvandel_source, __LINE__);
    void *cell = zo_xarray_insertcellenddebug(ptr_torvandel->plugin, zo_orvandel_source, __LINE__);
    if (!cell)
        return;
    *(zo_tvub **)cell = script;
    orvandel_run(script, "install");
}

void zo_orvandel_deleteplugin(int32_t index)
{
    zo_tvub *script = zo_orvandel_getindexedplugin(index);
    if (!script)
        return;
    orvandel_run(script, "uninstall");
    zo_vub_freelink(script);
    zo_xarray_deletecelldebug(ptr_torvandel->plugin, index, zo_orvandel_source, __LINE__);
    if (zo_xarray_getnbcell(ptr_torvandel->plugin) == 0) {
        zo_xarray_freedebug(ptr_torvandel->plugin, zo_orvandel_source, __LINE__);
        ptr_torvandel->plugin = nullptr;
    }
}

int32_t zo_orvandel_getnbplugin()
{
    return ptr_torvandel->plugin ? zo_xarray_getnbcell(ptr_torvandel->plugin) : 0;
}

zo_tvub *zo_orvandel_getindexedplugin(int32_t index)
{
    if (index < 0 || index >= zo_orvandel_getnbplugin())
        return nullptr;
    return *(zo_tvub **)zo_xarray_getcell(ptr_torvandel->plugin, index, 0);
}

zo_tvub *zo_orvandel_getnamedplugin(const char *name)
{
    for (int32_t i = 0; i < zo_orvandel_getnbplugin() && name; i++) {
        zo_tvub *script = zo_orvandel_getindexedplugin(i);
        orvandel_run(script, "getname");
        const char *text = (const char *)zo_vub_getvariablearesult();
        if (text && zo_str_cmpcase(text, name) == 0)
            return script;
    }
    return nullptr;
}
