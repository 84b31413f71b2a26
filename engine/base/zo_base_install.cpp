// Bases: installing one as the running level and taking it down again; start and stop,
// the install passes of the scripts, the lock flags and the quit request.
#include "engine/3d/render/zo_particle.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_base_runintern.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_physic.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_localizer.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_filememory.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"
#include "tools/editors/zo_baseed.h"

// Brings a base up in two layers. zo_base_install loads what outlives a restart (pictures, world,
// models, physics) along with the script package, then calls zo_base_start, which resets the state
// of one run, creates its lists, ties script classes to the base and its actors by name and runs
// their install labels. zo_base_uninstall stops the run first and then takes the lower layer down;
// zo_base_restart replaces only the scripts and the run. The label and hook helpers at the top
// carry control into scripts and plugins, here and in the display pass.
const char zo_base_runsource[] = "zo_base.cpp";

// Set early in zo_base_install and cleared at the end of zo_base_uninstall; a restart leaves it
// alone.
zo_tbase *main_tbase = nullptr;

static const char msg_installed[] = "Error, base is allready installed!";
static const char msg_notinstalled[] = "Error, base is not installed!";

// Memory files the script package passes through while it loads.
static const char pak_name[] = "base.pak";
static const char vux_name[] = "base.vux";

// Engine options read here.
static const char option_shadow[] = "render_shadow";
static const char option_fastrendering[] = "baseeditor_fastrendering";

// Labels of a script class, by the slot the base and its actors keep them in.
static const char *const label_names[ZO_BASE_NBLABEL] = {
    "install", "uninstall", "manage", "display2d", "display3d", "memorycardload", "memorycardsave",
};
// These two are looked up by name when they are needed: "preinstall" runs before any label slot is
// filled, and "postuninstall" runs after the run has stopped.
static const char label_preinstall[] = "preinstall";
static const char label_postuninstall[] = "postuninstall";
static const char label_projectile[] = "base::classprojectile";
static const char class_base[] = "base";

// ---------------------------------------------------------------------------------
// Shared helpers of the run

int32_t zo_base_runlabel(zo_tvub *script, int32_t label)
{
    // A negative label means the class has none, so callers can pass a slot without testing it.
    // The answer 0 then reads like a script that asks for nothing.
    if (!script || label < 0)
        return 0;
    zo_vub_execute(script, label, 0, 0.0f, nullptr);
    return zo_vub_getvariabledresult();
}

// Actors of one class run the same script object, so an actor with a snapshot has its own
// variables put into the class before the label and saved back after it. Without the save, what
// the label changed would be lost to the next actor of the class.
int32_t zo_base_runactorlabel(zo_tactor *actor, int32_t label)
{
    if (!actor->vubclass || label < 0)
        return 0;
    if (actor->clonedvariable)
        zo_vub_restoreclonedvar(actor->vubclass, actor->clonedvariable);
    const int32_t result = zo_base_runlabel(actor->vubclass, label);
    // The snapshot pointer is tested afresh, because the label may have changed it.
    if (actor->clonedvariable)
        zo_vub_clonevar(actor->vubclass, actor->clonedvariable);
    return result;
}

// Walks the actor array only; projectiles live in a separate list and are not reached. Slot k
// holds the label named by label_names[k].
void zo_base_runactorslabel(zo_tbase *base, int32_t which)
{
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *a = &base->actor[i];
        if (a->vubclass && a->label[which] >= 0)
            zo_base_runactorlabel(a, a->label[which]);
    }
}

// Without a hook the answer is 0, the same as from a hook that answers 0. Parameters are set by
// index before the call, the base being number 0.
int32_t zo_base_runhook(int32_t slot, zo_tbase *base)
{
    zo_tplugincallback *hook = zo_plugin_gethook(slot);
    if (!hook)
        return 0;
    zo_plugin_callbacksetvoidparameter(0, base);
    return zo_plugin_callbackrunintfunction(hook);
}

int32_t zo_base_runhookint(int32_t slot, zo_tbase *base, int32_t value)
{
    zo_tplugincallback *hook = zo_plugin_gethook(slot);
    if (!hook)
        return 0;
    zo_plugin_callbacksetvoidparameter(0, base);
    zo_plugin_callbacksetintparameter(1, value);
    return zo_plugin_callbackrunintfunction(hook);
}

// The display pass uses the answer of its begin hook: nonzero marks the actor's model as dynamic
// geometry.
int32_t zo_base_runhookactor(int32_t slot, zo_tbase *base, zo_tactor *actor)
{
    zo_tplugincallback *hook = zo_plugin_gethook(slot);
    if (!hook)
        return 0;
    zo_plugin_callbacksetvoidparameter(0, base);
    zo_plugin_callbacksetvoidparameter(1, actor);
    return zo_plugin_callbackrunintfunction(hook);
}

// Can answer null for a cell, so callers test each box before using it.
zo_teventbox *zo_base_eventboxat(zo_tbase *base, int32_t i)
{
    return (zo_teventbox *)zo_xarray_getcellvoid(base->eventbox, i, 0);
}

// Without a list the answer is null, so loops over projectiles simply do nothing before a start or
// after a stop.
zo_tactor *zo_base_firstprojectile(zo_tbase *base)
{
    return base->projectile ? (zo_tactor *)zo_xarray_getcellfirst(base->projectile, 0) : nullptr;
}

// Needs a projectile still in the list: fetch the next one before removing the current one.
zo_tactor *zo_base_nextprojectile(zo_tbase *base, zo_tactor *projectile)
{
    return (zo_tactor *)zo_xarray_getnextcell(base->projectile, projectile);
}

// The callback goes first, while the projectile is still whole, and receives the parent, not the
// projectile. The projectile's own cell goes last, since its fields are read up to then;
// afterwards the pointer must not be used.
void zo_base_removeprojectile(zo_tbase *base, zo_tactor *projectile)
{
    if (projectile->parent && projectile->callback)
        projectile->callback(projectile->parent);
    projectile->parent = nullptr;
    projectile->callback = nullptr;
    // A projectile's snapshot is a cell of the base's clonedvariable list, unlike an actor's,
    // which zo_base_stop gives back to the memory manager.
    if (projectile->clonedvariable && base->clonedvariable)
        zo_xarray_deletecurrentcelldebug(base->clonedvariable, projectile->clonedvariable,
                                         zo_base_runsource, __LINE__);
    projectile->clonedvariable = nullptr;
    zo_xarray_deletecurrentcelldebug(base->projectile, projectile, zo_base_runsource, __LINE__);
}

// Null when the actor has no model, and also when its skin has no scene at that level.
zo_tscn3d *zo_base_actorscene(zo_tactor *actor, int32_t level)
{
    return actor->model ? zo_skin_getscn3d(actor->model->skin, level) : nullptr;
}

// ---------------------------------------------------------------------------------
// Install

// Edit mode with fast rendering leaves the script package alone.
static bool skipscripts()
{
    return zo_baseed_geteditmode() != 0 &&
           zo_field_getnamedkeyint(zo_sys_getfield(), option_fastrendering, 0) != 0;
}

// The package goes through two memory files: the pack file, then the module it holds.
// A package that does not unpack or load leaves the link null.
static void loadpackage(zo_tbase *base)
{
    // Cleared first, so that each early return below leaves no link behind.
    base->link = nullptr;
    if (base->vuzsize <= 0 || !base->vuz)
        return;
    // The loaders take file names, so the bytes in memory are given one for as long as the load
    // lasts. The name is taken away at once, which leaves it free for the next load on a restart.
    zo_filememory_directinstall(pak_name, base->vuz, base->vuzsize);
    void *module = nullptr;
    int32_t size = 0;
    zo_packfile_load(pak_name, nullptr, &module, &size);
    zo_filememory_uninstall(pak_name);
    if (!module)
        return;
    // The unpacked module belongs to this function. Its memory file is removed before the buffer
    // is freed, so no installed name refers to freed memory.
    zo_filememory_directinstall(vux_name, module, size);
    base->link = zo_vub_load(vux_name);
    zo_filememory_uninstall(vux_name);
    zo_mem_deallocdebug(module, zo_base_runsource, __LINE__);
}

// Has to follow loadpackage, which brings the classes in, and come before their labels run.
static void bindclasses()
{
    for (int32_t i = 0; i < zo_vub_getnbclass(); i++)
        zo_vubtools_ginstall(zo_vub_getindexedclass(i));
}

static bool isbaseclass(zo_tvub *script)
{
    return zo_str_cmpcase(zo_vub_getclassname(script), class_base) == 0;
}

// Every class named "base" runs its "preinstall" label with the base.
static void preinstall(zo_tbase *base)
{
    for (int32_t i = 0; i < zo_vub_getnbclass(); i++) {
        zo_tvub *script = zo_vub_getindexedclass(i);
        const int32_t label = zo_vub_getlabeladress(script, label_preinstall);
        if (label >= 0 && isbaseclass(script)) {
            // The argument is pushed before the label is executed. The world and models are not
            // installed yet at this point, and flags set on the base here do not survive
            // zo_base_start.
            zo_vub_pushvoid(base);
            zo_base_runlabel(script, label);
        }
    }
}

// Each picture of the base goes to the world as a new material with its own copy.
static void installbitmaps(zo_tbase *base)
{
    for (int32_t i = 0; i < base->nbbitmap; i++) {
        zo_tmaterial3d *from = base->bitmap[i];
        if (!from || !from->bitmap)
            continue;
        zo_tmaterial3d *m = zo_material3d_new();
        // Only these three animation kinds are carried over; with another kind the new material
        // keeps the one it was created with.
        const int32_t kind = from->animtype;
        if (kind == ZO_MATERIAL3D_ANIMBLOCK || kind == ZO_MATERIAL3D_ANIMSCROLL ||
            kind == ZO_MATERIAL3D_ANIMWAVE)
            m->animtype = kind;
        m->animspeed = from->animspeed;
        // Just these four flags pass through; others on the source material are dropped.
        m->flags = from->flags & (ZO_MATERIAL3D_NOMIPMAP | ZO_MATERIAL3D_NOFILTERING |
                                  ZO_MATERIAL3D_NOCOMPRESSION | ZO_MATERIAL3D_DYNAMIC);
        zo_material3d_setbitmap(m, zo_bitmap_copy(from->bitmap));
        zo_world3d_insertmaterial3d(base->world, m);
    }
}

// A scene may become static driver geometry only when the driver offers it, nothing
// is welded at that level and the model is neither dynamic nor kept out of it.
static int32_t sceneflags(zo_tmodel *model, int32_t level, int32_t capability)
{
    // For example, with the capability present, no welds at this level and neither model flag set,
    // the result is SHAREDMATERIAL and MATRIX. One weld at the level is enough to add
    // NOSTATICGEOM. No flag is added twice, so the sums act as ORs.
    int32_t flags = 0;
    if (capability != 0 && zo_skin_getnbweld(model->skin, level) == 0 &&
        !(model->flag & (ZO_MODEL_NOSTATICGEOM | ZO_MODEL_DYNAMICGEOM)))
        flags += ZO_SCN3D_SHAREDMATERIAL;
    else
        flags += ZO_SCN3D_SHAREDMATERIAL | ZO_SCN3D_NOSTATICGEOM;
    if (model->flag & ZO_MODEL_DYNAMICGEOM)
        flags += ZO_SCN3D_NODYNAMICGEOM;
    return flags + ZO_SCN3D_MATRIX;
}

static void installmodels(zo_tbase *base)
{
    const int32_t capability = zo_driver_extgetint(ZO_EXT_CAPABILITY5);
    int32_t shown = 0;
    for (int32_t m = 0; m < base->nbmodel; m++) {
        // Advances the bar at most ten times, whatever the number of models. With 100 models it
        // moves at m = 0, 10, 20 up to 90; with 4 it moves once for each model, as m * 10 / 4
        // gives 0, 2, 5, 7 against shown 0, 1, 2, 3. The division is never by zero, since the loop
        // does not run without models.
        if (shown < 10 && m * 10 / base->nbmodel >= shown) {
            zo_sys_launchprogressbar("Installing skins...");
            shown++;
        }
        zo_tmodel *model = &base->model[m];
        // Replaces each scene's flags outright, and does so before zo_skin_install is given the
        // skin.
        for (int32_t level = 0; level < ZO_SKIN_NBLEVEL; level++)
            if (zo_tscn3d *scene = zo_skin_getscn3d(model->skin, level))
                scene->flags = sceneflags(model, level, capability);
        zo_skin_install(base->world, model->skin);
    }
}

void zo_base_install(zo_tbase *base)
{
    if (!base)
        return;
    // One base runs at a time: installing it twice, or while another is main_tbase, trips the
    // assert.
    if ((base->flags & ZO_BASE_INSTALLED) || main_tbase)
        zo_sys_assert(msg_installed, zo_base_runsource, __LINE__);
    // Set before the hooks and scripts run, so they can already get the base from
    // zo_base_getinstalledbase, although zo_base_isinstalled answers 0 until the install is over.
    main_tbase = base;
    ptr_tlocalizer->base = base; // subtitle voices play at this level's actors
    zo_sys_launchprogressbar("Installing base...");
    zo_base_runhook(ZO_HOOK_zo_base_preinstallcb, base);
    zo_sys_launchprogressbar("Installing base classes...");
    if (!skipscripts()) {
        loadpackage(base);
        bindclasses();
        preinstall(base);
    }
    zo_sys_launchprogressbar("Installing base bitmaps...");
    // The new materials enter the world before zo_world3d_installmaterial3d below, so that call
    // finds them there.
    installbitmaps(base);
    zo_sys_launchprogressbar("Installing world3d...");
    zo_world3d_install(base->world);
    zo_sys_launchprogressbar("Installing base models...");
    installmodels(base);
    zo_world3d_installmaterial3d(base->world);
    zo_sys_launchprogressbar("Installing physic engine...");
    zo_physic_install(base);
    zo_base_start(base);
    // Must follow zo_base_start, which sets all flags to 0.
    base->flags |= ZO_BASE_INSTALLED;
}

// ---------------------------------------------------------------------------------
// Start

static void resetsettings(zo_tbase *base)
{
    // Drops everything from an earlier run: the installed mark, both locks and the quit request.
    // The callers of zo_base_start set the installed mark again afterwards.
    base->flags = 0;
    if (zo_field_getnamedkeyint(zo_sys_getfield(), option_shadow, 0) != 0)
        base->flags |= ZO_BASE_SHADOW;
    base->clock = 0;
    // -1 stands for a sector not determined yet, as it does for lights and event boxes below.
    base->camerasector = -1;
    zo_base_resetglobalshadow(base);
    base->cameraposx = base->cameraposy = base->cameraposz = 0.0f;
    base->cameraangx = base->cameraangy = base->cameraangz = 0;
}

// A sector found by name gives the entry its scene, index and object; a named object
// the scene lacks takes the entry off the display.
static void resolveshadows(zo_tbase *base)
{
    for (int32_t i = 0; i < base->nbshadow; i++) {
        zo_tbaseshadow *s = &base->shadow[i];
        zo_tworld3dsector *sector = zo_world3d_getnamedsector(base->world, s->sectorname);
        if (!sector)
            continue;
        s->sectorscn3d = sector->scene;
        s->sectorindex = zo_world3d_getsectorindex(base->world, sector);
        zo_tobj3d *object = zo_scn3d_getnamedobj3d(sector->scene, s->objectname);
        if (object) {
            s->objectindex = zo_scn3d_getobj3dindex(sector->scene, object);
        } else {
            // Index -1 with the scene kept marks the entry as the plane for far shadows in its
            // sector; this is the case of an entry without an object name. If a name was given but
            // not found, the scene goes to null and the display skips the entry.
            s->objectindex = -1;
            if (s->objectname[0])
                s->sectorscn3d = nullptr;
        }
        // Resolved once here, so the display can pass the index straight to the shadow renderer.
        s->materialindex = zo_world3d_getmaterial3dindex(
            base->world, zo_world3d_getnamedmaterial3d(base->world, s->materialname));
    }
}

static void starteventboxes(zo_tbase *base)
{
    const int32_t n = zo_xarray_getnbcell(base->eventbox);
    for (int32_t i = 0; i < n; i++) {
        zo_teventbox *box = zo_base_eventboxat(base, i);
        if (!box)
            continue;
        // Back to the starting place, so a restart undoes moves made during the previous run.
        box->posx = box->firstposx;
        box->posy = box->firstposy;
        box->posz = box->firstposz;
        box->currentsector = -1;
        zo_eventbox_enable(box);
    }
}

// Fills every slot, with a negative value for a label the class does not have; the run helpers
// skip those.
static void bindlabels(zo_tvub *script, int32_t *labels)
{
    for (int32_t k = 0; k < ZO_BASE_NBLABEL; k++)
        labels[k] = zo_vub_getlabeladress(script, label_names[k]);
}

// The class named "base" drives the base, each class named like an actor's class
// drives that actor; answers the largest snapshot of a projectile class.
static int32_t bindclassestobase(zo_tbase *base)
{
    // Emptied before the search, so a package without a "base" class leaves the base with no
    // script and no labels.
    base->baseclass = nullptr;
    for (int32_t k = 0; k < ZO_BASE_NBLABEL; k++)
        base->label[k] = -1;
    int32_t snapshot = 0;
    for (int32_t i = 0; i < zo_vub_getnbclass(); i++) {
        zo_tvub *script = zo_vub_getindexedclass(i);
        // All projectile snapshots share one list with a single cell size, so the largest class
        // decides. Classes of 40 and 96 bytes give 96.
        if (zo_vub_getlabeladress(script, label_projectile) >= 0) {
            const int32_t size = zo_vub_getsizeclonedvar(script);
            if (size > snapshot)
                snapshot = size;
        }
        if (isbaseclass(script)) {
            // If several classes are named "base", the last one is kept.
            base->baseclass = script;
            bindlabels(script, base->label);
        }
        for (int32_t a = 0; a < base->nbactor; a++) {
            zo_tactor *actor = &base->actor[a];
            // Several actors can match one class, and each then holds the same script pointer. An
            // actor without a match keeps the -1 labels given by zo_base_start.
            if (zo_str_cmpcase(actor->classname, zo_vub_getclassname(script)) == 0) {
                actor->vubclass = script;
                bindlabels(script, actor->label);
            }
        }
    }
    return snapshot;
}

// Passes of the "install" labels and the install hook until nobody asks for more.
static void installpasses(zo_tbase *base)
{
    // Everyone is called in pass 0, and later only those whose last answer was nonzero. If the
    // base answers 1 and then 0 while the hook and actors answer 0, pass 0 calls all of them, pass
    // 1 only the base, and the loop ends.
    int32_t hookanswer = 0;
    for (int32_t pass = 0;; pass++) {
        bool more = false;
        if (zo_plugin_gethook(ZO_HOOK_zo_base_installcb) && (pass == 0 || hookanswer)) {
            hookanswer = zo_base_runhookint(ZO_HOOK_zo_base_installcb, base, pass);
            more |= hookanswer != 0;
        }
        const int32_t label = base->label[ZO_BASE_LABELINSTALL];
        if (base->baseclass && label >= 0 && (pass == 0 || base->lastresult)) {
            // The pass number goes on the stack first and the object second, for actors as for the
            // base. The number lets a script tell its first call from the repeats.
            zo_vub_pushint(pass);
            zo_vub_pushvoid(base);
            base->lastresult = zo_base_runlabel(base->baseclass, label);
            more |= base->lastresult != 0;
        }
        for (int32_t i = 0; i < base->nbactor; i++) {
            zo_tactor *a = &base->actor[i];
            const int32_t al = a->label[ZO_BASE_LABELINSTALL];
            if (!a->vubclass || al < 0 || (pass > 0 && !a->lastresult))
                continue;
            zo_vub_pushint(pass);
            zo_vub_pushvoid(a);
            a->lastresult = zo_base_runactorlabel(a, al);
            more |= a->lastresult != 0;
        }
        if (!more)
            return;
        // The limit stops scripts that never cease asking: passes 0 to ZO_BASE_MAXPASS - 1 run,
        // then the error is reported and the start carries on.
        if (pass + 1 >= ZO_BASE_MAXPASS) {
            zo_vubtools_error(zo_base_runsource, __LINE__);
            return;
        }
    }
}

// The order matters: labels are set to -1 before classes are bound, binding yields the snapshot
// size for the projectile list, and all lists exist before the install labels run, since scripts
// may use them. The installed mark is left to the caller.
void zo_base_start(zo_tbase *base)
{
    if (!base)
        return;
    zo_sys_launchprogressbar("Installing base parameters...");
    resetsettings(base);
    zo_sys_launchprogressbar("Installing base actors...");
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *a = &base->actor[i];
        zo_actor_startstate(base, a);
        for (int32_t k = 0; k < ZO_BASE_NBLABEL; k++)
            a->label[k] = -1;
        a->lastresult = 0;
    }
    zo_sys_launchprogressbar("Installing base lights...");
    for (int32_t i = 0; i < base->nblight; i++) {
        zo_tlight *l = &base->light[i];
        zo_light_setpos(l, l->firstposx, l->firstposy, l->firstposz);
        l->currentsector = -1;
    }
    zo_sys_launchprogressbar("Installing base shadows...");
    resolveshadows(base);
    zo_sys_launchprogressbar("Installing base eventboxes...");
    starteventboxes(base);
    zo_sys_launchprogressbar("Installing base Vub classes...");
    // From here on the run owns these lists; zo_base_stop frees them.
    base->message =
        zo_xarray_newfreelistdebug((int32_t)sizeof(zo_tactormessage), zo_base_runsource, __LINE__);
    const int32_t snapshot = bindclassestobase(base);
    zo_sys_launchprogressbar("Installing base projectiles...");
    base->projectile =
        zo_xarray_newfreelistdebug((int32_t)sizeof(zo_tactor), zo_base_runsource, __LINE__);
    // No list is made when no projectile class has variables to keep, which is why
    // zo_base_removeprojectile tests for it.
    base->clonedvariable =
        snapshot > 0 ? zo_xarray_newfreelistdebug(snapshot, zo_base_runsource, __LINE__) : nullptr;
    zo_sys_launchprogressbar("Installing base particles...");
    zo_particle_install();
    base->particle = zo_particle_newlistdebug(zo_base_runsource, __LINE__);
    base->immediatelight =
        zo_xarray_newfreelistdebug((int32_t)sizeof(zo_tlight), zo_base_runsource, __LINE__);
    zo_sys_launchprogressbar("Executing base Vub classes...");
    base->lastresult = 0;
    // Last, so the labels find actors, lights, shadows and event boxes in their starting state.
    installpasses(base);
}

// ---------------------------------------------------------------------------------
// Stop and uninstall

static void freelist(zo_txarray **list)
{
    // The pointer is cleared even after freeing, so a second stop finds nothing to free.
    if (*list)
        zo_xarray_freedebug(*list, zo_base_runsource, __LINE__);
    *list = nullptr;
}

// The hook and the uninstall labels run while the things they may touch still exist: each actor's
// label before its own data is freed, and the lists only after all labels. baseclass stays set,
// because zo_base_uninstall still needs it.
void zo_base_stop(zo_tbase *base)
{
    if (!base)
        return;
    zo_base_runhook(ZO_HOOK_zo_base_uninstallcb, base);
    if (base->baseclass)
        zo_base_runlabel(base->baseclass, base->label[ZO_BASE_LABELUNINSTALL]);
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *a = &base->actor[i];
        // Messages are released while their list still exists.
        zo_actor_freemessage(a, -1);
        if (a->vubclass) {
            // Comes before the snapshot is freed, as running the label loads and saves it. The
            // class pointer is then dropped, since the callers free the script link after the
            // stop.
            zo_base_runactorlabel(a, a->label[ZO_BASE_LABELUNINSTALL]);
            a->vubclass = nullptr;
        }
        if (a->clonedvariable)
            zo_mem_deallocdebug(a->clonedvariable, zo_base_runsource, __LINE__);
        a->clonedvariable = nullptr;
        zo_physic_free((zo_tphysic *)a->physic);
        a->physic = nullptr;
        zo_automat_free(a->automat);
        a->automat = nullptr;
        zo_actor_deletecustommatrix(a);
    }
    for (zo_tactor *p = zo_base_firstprojectile(base); p;) {
        // Taken now, because the removal below deletes the cell that leads to it. Removal also
        // fires the callback to the projectile's parent.
        zo_tactor *next = zo_base_nextprojectile(base, p);
        zo_actor_freemessage(p, -1);
        if (p->vubclass)
            zo_base_runactorlabel(p, p->label[ZO_BASE_LABELUNINSTALL]);
        zo_base_removeprojectile(base, p);
        p = next;
    }
    freelist(&base->message);
    freelist(&base->projectile);
    freelist(&base->clonedvariable);
    freelist(&base->particle);
    zo_particle_uninstall();
    freelist(&base->immediatelight);
}

void zo_base_uninstall(zo_tbase *base)
{
    if (!base)
        return;
    if (!(base->flags & ZO_BASE_INSTALLED))
        zo_sys_assert(msg_notinstalled, zo_base_runsource, __LINE__);
    // Cleared before the stop, so uninstall labels and hooks already see the base as not
    // installed.
    base->flags &= ~ZO_BASE_INSTALLED;
    zo_base_stop(base);
    zo_physic_uninstall();
    zo_world3d_uninstallmaterial3d(base->world);
    zo_world3d_uninstall(base->world);
    for (int32_t m = 0; m < base->nbmodel; m++)
        zo_skin_uninstall(base->world, base->model[m].skin);
    // Runs once the world and skins are down, but before the script link is freed, since the label
    // below is code of that link.
    zo_base_runhook(ZO_HOOK_zo_base_postuninstallcb, base);
    if (base->baseclass) {
        const int32_t label = zo_vub_getlabeladress(base->baseclass, label_postuninstall);
        if (label >= 0) {
            zo_vub_pushvoid(base);
            zo_base_runlabel(base->baseclass, label);
        }
    }
    base->baseclass = nullptr;
    if (base->link)
        zo_vub_freelink(base->link);
    base->link = nullptr;
    // The localizer is let go only if it still points at this base.
    if (ptr_tlocalizer->base == base)
        ptr_tlocalizer->base = nullptr;
    // From here another base may be installed.
    main_tbase = nullptr;
}

// World, materials, models and physics stay installed, and the "preinstall" and "postuninstall"
// labels do not run.
void zo_base_restart(zo_tbase *base)
{
    if (!base)
        return;
    if (!(base->flags & ZO_BASE_INSTALLED))
        zo_sys_assert(msg_notinstalled, zo_base_runsource, __LINE__);
    // Stops before the link is freed, because the uninstall labels run from the old scripts.
    zo_base_stop(base);
    base->baseclass = nullptr;
    if (base->link)
        zo_vub_freelink(base->link);
    base->link = nullptr;
    if (!skipscripts()) {
        loadpackage(base);
        bindclasses();
    }
    zo_base_start(base);
    // Needed again because the start cleared it. Locks and a quit request made before the restart
    // are gone.
    base->flags |= ZO_BASE_INSTALLED;
}

// ---------------------------------------------------------------------------------
// Flags

int32_t zo_base_isinstalled(zo_tbase *base)
{
    return base && (base->flags & ZO_BASE_INSTALLED) ? 1 : 0;
}

int32_t zo_base_ismanaging(zo_tbase *base)
{
    return base && (base->flags & ZO_BASE_MANAGING) ? 1 : 0;
}

// A plain flag, not a count: one unlock undoes any number of locks. The same holds for the display
// lock.
void zo_base_lock(zo_tbase *base)
{
    if (base)
        base->flags |= ZO_BASE_LOCK;
}

void zo_base_unlock(zo_tbase *base)
{
    if (base)
        base->flags &= ~ZO_BASE_LOCK;
}

int32_t zo_base_getlock(zo_tbase *base)
{
    return base && (base->flags & ZO_BASE_LOCK) ? 1 : 0;
}

// While set, zo_base_enddisplay leaves out lights, shadows, actors, projectiles and particles, but
// still runs the base's own display labels and the display hooks.
void zo_base_lockdisplay(zo_tbase *base)
{
    if (base)
        base->flags |= ZO_BASE_LOCKDISPLAY;
}

void zo_base_unlockdisplay(zo_tbase *base)
{
    if (base)
        base->flags &= ~ZO_BASE_LOCKDISPLAY;
}

int32_t zo_base_getlockdisplay(zo_tbase *base)
{
    return base && (base->flags & ZO_BASE_LOCKDISPLAY) ? 1 : 0;
}

void zo_base_setflagquit(zo_tbase *base, int32_t value)
{
    if (!base)
        return;
    // A later call overwrites the value. A start clears the flag but leaves the value as it is.
    base->quitvalue = value;
    base->flags |= ZO_BASE_QUIT;
}

zo_tbase *zo_base_getinstalledbase()
{
    // Null when no base runs; otherwise valid from early in the install to the end of the
    // uninstall, including during a restart.
    return main_tbase;
}
