// The script runtime's module face: install, the registry of loaded classes, their
// reference counts and the three ways to release them, the running-class query, the
// debugger's break requests, and the runtime's script registration.
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vub.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_vubline.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vub_internal.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Installing clears the record. Installing again is safe only between runs: whatever
// the record still holds is released first; while a script runs nothing changes.
void zo_vub_install()
{
    // Install is also one of the script names registered below, so a script can call it while its
    // own class is running. runclass is set then, and the early return keeps the class whose
    // instruction is still executing from being released.
    if (ptr_tvubthread->runclass)
        return;
    // These three steps must stay in this order. The two releases find what they free through the
    // record, so zeroing it first would lose the counts and pointers they need. The fill then also
    // resets plain fields such as the break mode, the instruction budget and the executed count.
    zo_vub_freeall();
    zo_vub_freestacks();
    zo_dsp_fill(ptr_tvubcontainer, 0, (int32_t)sizeof(zo_tvubcontainer));
}

// The engine's memory goes after its uninstall, so neither the record nor the
// compiler's tables may keep a pointer into it: a later install starts from nothing.
void zo_vub_uninstall()
{
    // zo_vub_install makes the same test, but it has to come first here as well: otherwise a call
    // during a run would already have marked the compilation as failed and closed it before
    // install refused.
    if (ptr_tvubthread->runclass)
        return;
    // a compilation left open (or declarations loaded for one) ends as a failed one
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    st->error = 1;
    st->opentype = -1;
    zo_vub_finishprecompilation();
    zo_vub_install();
}

int32_t zo_vub_getnbclass()
{
    return ptr_tvubcontainer->nbclass;
}

// Valid indexes run from 0 to nbclass - 1: with three classes loaded, 2 gives the last one and 3
// or -1 gives null. The reference count is left alone, so the caller gains no claim on the class.
zo_tvub *zo_vub_getindexedclass(int32_t index)
{
    if (index < 0 || index >= ptr_tvubcontainer->nbclass)
        return nullptr;
    return ptr_tvubcontainer->classes[index];
}

// Linear search in registry order, so if two classes compare equal to the name, the one with the
// lower index is returned. As with the indexed lookup, no reference is added.
zo_tvub *zo_vub_getnamedclass(const char *name)
{
    for (int32_t i = 0; i < ptr_tvubcontainer->nbclass; i++)
        if (zo_str_cmpcase(ptr_tvubcontainer->classes[i]->name, name) == 0)
            return ptr_tvubcontainer->classes[i];
    return nullptr;
}

// Hands out the class's own name rather than a copy. Writing through the pointer would change what
// zo_vub_getnamedclass matches on.
char *zo_vub_getclassname(zo_tvub *script)
{
    return script ? script->name : nullptr;
}

void *zo_vub_getparentclass(zo_tvub *script)
{
    return script ? script->parent : nullptr;
}

// Both values are replaced as a pair. The previous callback is not called for the previous parent,
// so a caller that swaps parents must deal with the old one itself.
void zo_vub_setparentclass(zo_tvub *script, void *parent, zo_tvubdeletecb deletecb)
{
    if (!script)
        return;
    script->parent = parent;
    script->deletecb = deletecb;
}

// Two steps: the label's position in labelname is found, then used as the index into the label
// array, which holds the instruction number. The two must therefore keep the same order. -1 covers
// a null class as well as an unknown label.
int32_t zo_vub_getlabeladress(zo_tvub *script, const char *label)
{
    if (!script)
        return -1;
    int32_t e = zo_stringarray_getstringindex(script->labelname, label);
    // The second test keeps the read inside the label array even if labelname holds more strings
    // than there are labels.
    if (e < 0 || e >= script->nblabel)
        return -1;
    return script->label[e].instruction;
}

// Each output pointer is optional, and a null one is skipped. When no script is running the
// function returns without writing anything, so callers should preset their variables to recognise
// that case.
void zo_vub_getcurrentclass(char *name, zo_tvub **script, int32_t *instruction, int32_t *line)
{
    zo_tvubthread *t = ptr_tvubthread;
    if (ptr_tvubcontainer->nbclass == 0 || !t->runclass)
        return;
    // No size goes with the copy, so the caller's buffer must have room for the whole class name
    // and its terminator.
    if (name)
        zo_str_copy(name, t->runclass->name);
    if (script)
        *script = t->runclass;
    if (instruction)
        *instruction = t->runindex;
    // The line comes from the running instruction; 0 stands for a class that is set while no
    // instruction is.
    if (line)
        *line = t->runinstruction ? t->runinstruction->line : 0;
}

// ---------------------------------------------------------------------------
// Lifetime

void zo_vub_free(zo_tvub *script)
{
    // The registry test comes before the count is touched, because a pointer to a class already
    // released must not be read through.
    if (!script || !zo_vub_isclass(script))
        return;
    // Gives back one reference. With a count of 2, the first call leaves 1 and stops here; the
    // second reaches 0 and goes on to release the class. The steps after the release run only when
    // a class has really gone.
    if (--script->refcount > 0)
        return;
    zo_vub_releaseclass(script);
    zo_vub_releaseifempty();
    zo_vub_compilesetreferenceall();
}

// Works on the whole link group the class belongs to, giving back one reference for each entry in
// its list. A class that is in no group is left untouched, count included; zo_vub_free is the call
// for that one.
void zo_vub_freelink(zo_tvub *script)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    int32_t group = zo_vub_getlinkgroup(script);
    if (group < 0)
        return;
    // the group goes first; its members are then released by a copy of the list
    int32_t count = 0;
    zo_tvub **members = nullptr;
    // The list has to be copied because deleting the group below takes away the original, and the
    // loop still needs the members afterwards.
    zo_array_copydebug(&count, (void **)&members, (int32_t)sizeof(zo_tvub *),
                       g->links[group].nbclass, g->links[group].classes, __FILE__, __LINE__);
    zo_vub_deletelinkgroup(group);
    for (int32_t i = 0; i < count; i++) {
        zo_tvub *c = members[i];
        // a class listed twice may be gone already
        if (!zo_vub_isclass(c))
            continue;
        // The count drops once per listing, not once per class. A class listed twice with a count
        // of 2 goes to 1, then to 0 and is released at its second entry; with a count of 1 it goes
        // at the first entry and the second is skipped by the test above.
        if (--c->refcount <= 0)
            zo_vub_releaseclass(c);
    }
    // The copy belongs to this function, so it is freed here on the only path that made it. The
    // two calls that follow run once for the whole group rather than after each member.
    zo_array_freedebug(&count, (void **)&members, __FILE__, __LINE__);
    zo_vub_releaseifempty();
    zo_vub_compilesetreferenceall();
}

// Reference counts are ignored: classes go even if others still hold them, so class pointers kept
// elsewhere are stale afterwards.
void zo_vub_freeall()
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    // Takes the last class each time and reads nbclass again, so the loop ends only because each
    // release lowers the count. The link groups are emptied the same way before the array that
    // held them is freed.
    while (g->nbclass > 0)
        zo_vub_releaseclassfull(g->classes[g->nbclass - 1], 0);
    while (g->nblink > 0)
        zo_vub_deletelinkgroup(g->nblink - 1);
    zo_array_freedebug(&g->nblink, (void **)&g->links, __FILE__, __LINE__);
    zo_vub_freevariabletable();
}

// ---------------------------------------------------------------------------
// Debugging

void zo_vub_setbreakpoint()
{
    // Sets the same mode as the breakpoint instruction, so a request from native code and one from
    // a script look alike.
    ptr_tvubcontainer->breakmode = 1;
}

// Zero and negative values are both stored as 0: -5 becomes 0, 1000 stays 1000. The count of
// executed instructions is not reset here.
void zo_vub_setinstructionbudget(int64_t instructions)
{
    ptr_tvubcontainer->budget = instructions > 0 ? instructions : 0;
}

void zo_vub_resetnbexecutedinstruction()
{
    ptr_tvubcontainer->nbexecuted = 0;
}

uint32_t zo_vub_getnbexecutedinstruction()
{
    return ptr_tvubcontainer->nbexecuted;
}

// ---------------------------------------------------------------------------
// Script forms

static const char vub_registrysource[] = "zo_vub";

// This is a count of instructions, so the highest valid index is one less. It is the same bound
// that vub_setuserbreakpoint checks.
static int32_t vub_getnbadress(zo_tvub *script)
{
    return script->nbinstruction;
}

// An index outside the class leaves the present break request unchanged.
static void vub_setuserbreakpoint(zo_tvub *script, int32_t index)
{
    if (index < 0 || index >= script->nbinstruction)
        return;
    // Mode 3 goes with the class and index stored next to it. There is one slot, so a second user
    // breakpoint replaces the first, and a later zo_vub_setbreakpoint overwrites the mode with 1.
    ptr_tvubcontainer->breakmode = 3;
    ptr_tvubcontainer->breakclass = script;
    ptr_tvubcontainer->breakindex = index;
}

// The release callback is kept only when it names a registered function.
static void setparentscript(zo_tvub *script, void *parent, void *deletecb)
{
    // Scripts reach zo_vub_setparentclass through this function because they pass the callback as
    // a plain pointer, which has to be checked before it is cast to a function type.
    zo_vub_setparentclass(script, parent,
                          (zo_tvubdeletecb)zo_vub_checkcallback("zo_vub_setparentclass", deletecb));
}

// Row: X(script name, native operation, argument kinds)
// clang-format off
#define ZO_VUB_REGISTRYSCRIPT(X)                                                                   \
    X(ginstall, zo_vub_ginstall, "o")                                                              \
    X(install, zo_vub_install, "")                                                                 \
    X(uninstall, zo_vub_uninstall, "")                                                             \
    X(getparentclass, zo_vub_getparentclass, "o")                                                  \
    X(setparentclass, setparentscript, "opp")                                                      \
    X(free, zo_vub_free, "o")                                                                      \
    X(freelink, zo_vub_freelink, "o")                                                              \
    X(freeall, zo_vub_freeall, "")                                                                 \
    X(getnbclass, zo_vub_getnbclass, "")                                                           \
    X(getindexedclass, zo_vub_getindexedclass, "i")                                                \
    X(getnamedclass, zo_vub_getnamedclass, "t")                                                    \
    X(getclassname, zo_vub_getclassname, "o")                                                      \
    X(getcurrentclass, zo_vub_getcurrentclass, "bPII")                                             \
    X(getnbadress, vub_getnbadress, "o")                                                           \
    X(setuserbreakpoint, vub_setuserbreakpoint, "oi")                                              \
    X(setbreakpoint, zo_vub_setbreakpoint, "")                                                     \
    X(resetnbexecutedinstruction, zo_vub_resetnbexecutedinstruction, "")                           \
    X(getnbexecutedinstruction, zo_vub_getnbexecutedinstruction, "")                               \
    X(disassemble, zo_vub_disassemble, "oibbbb")                                                   \
    X(disassembletofile, zo_vub_disassembletofile, "ot")                                           \
    X(getlabeladress, zo_vub_getlabeladress, "os")                                                 \
    X(displaystatus, zo_vub_displaystatus, "")                                                     \
    X(execute, zo_vub_execute, "oiifp")
// clang-format on

#define GEN_ZO_GVUB_REGISTRY(name, fn, kinds)                                                      \
    ZO_VUBWRAP_DEFINE(vubreg, vub_registrysource, name, fn, kinds)                                 \
    decltype(zo_vubw_vubreg_##name::call()) zo_gvub_##name()                                       \
    {                                                                                              \
        return zo_vubw_vubreg_##name::call();                                                      \
    }
// Expands each row into a wrapper and a zo_gvub_ function that forwards to it, so the getnbclass
// row yields zo_gvub_getnbclass. The return type is taken from the wrapper's call, which lets one
// macro serve operations with different results.
ZO_VUB_REGISTRYSCRIPT(GEN_ZO_GVUB_REGISTRY)
#undef GEN_ZO_GVUB_REGISTRY

// The runtime's script names in registration order, with their result types. The
// line readers and field splitters, then the compiler's entries, register in between
// (zo_vub_lineginstall, zo_vub_compilerginstall).
// The argument kinds come with the row: this file's own bindings take theirs from their
// wrappers; those of the other runtime files are written here (null where the arguments take no
// fixed kinds: the raw argument copies, and the long by-reference forms, which have no kind
// letter).
#define VUB_ROW(name, kind, kinds)                                                                 \
    ZO_VUBREG_ENTRYKINDS("zo_vub_" #name, ZO_VUBREG_##kind, &zo_gvub_##name, kinds)
#define VUB_OWNROW(name, kind) ZO_VUBWRAP_ENTRY(vubreg, "zo_vub_", name, kind)
// clang-format off
static const zo_tvubreg vub_namesbeforelines[] = {
    VUB_OWNROW(ginstall, INT)
    VUB_OWNROW(install, INT)
    VUB_OWNROW(uninstall, INT)
    VUB_OWNROW(getparentclass, VOID)
    VUB_OWNROW(setparentclass, INT)
};
// An operation of this file needs a row both in ZO_VUB_REGISTRYSCRIPT and in one of these tables;
// the first creates its wrapper, the second gives it a script name and result type. VUB_OWNROW
// supplies its own trailing comma, while VUB_ROW needs one written after it.
static const zo_tvubreg vub_namesaftercompiler[] = {
    VUB_ROW(compile, VOID, "t"),
    VUB_ROW(load, VOID, "t"),
    VUB_ROW(loadchunck, VOID, "iii"),
    VUB_ROW(save, INT, "pt"),
    VUB_ROW(savechunck, INT, "pi"),
    VUB_ROW(saveall, INT, "t"),
    VUB_ROW(saveallchunck, INT, "i"),
    VUB_OWNROW(free, INT)
    VUB_OWNROW(freelink, INT)
    VUB_OWNROW(freeall, INT)
    VUB_OWNROW(getnbclass, INT)
    VUB_OWNROW(getindexedclass, VOID)
    VUB_OWNROW(getnamedclass, VOID)
    VUB_OWNROW(getclassname, VOID)
    VUB_OWNROW(getcurrentclass, INT)
    VUB_OWNROW(getnbadress, INT)
    VUB_OWNROW(setuserbreakpoint, INT)
    VUB_OWNROW(setbreakpoint, INT)
    VUB_OWNROW(resetnbexecutedinstruction, INT)
    VUB_OWNROW(getnbexecutedinstruction, INT)
    VUB_OWNROW(disassemble, INT)
    VUB_OWNROW(disassembletofile, INT)
    VUB_OWNROW(getlabeladress, INT)
    VUB_ROW(registerintfunction, INT, "psp"),
    VUB_ROW(registerfloatfunction, INT, "psp"),
    VUB_ROW(registerlongfunction, INT, "psp"),
    VUB_ROW(registervoidfunction, INT, "psp"),
    VUB_ROW(modifyconstint, INT, "psi"),
    VUB_ROW(modifyconstfloat, INT, "psf"),
    VUB_ROW(modifyconstlong, INT, "psl"),
    VUB_ROW(modifyconstvoid, INT, "psp"),
    VUB_ROW(getnbvariable, INT, ""),
    VUB_ROW(getnamedvariable, INT, "os"),
    VUB_ROW(getvariablename, VOID, "i"),
    VUB_ROW(getvariabletype, INT, "os"),
    VUB_ROW(getindexedvariabletype, INT, "i"),
    VUB_ROW(getvariableint, INT, "i"),
    VUB_ROW(getvariablefloat, FLOAT, "i"),
    VUB_ROW(getvariablelong, LONG, "i"),
    VUB_ROW(getvariablevoid, VOID, "i"),
    VUB_ROW(setvariableint, INT, "ii"),
    VUB_ROW(setvariablefloat, INT, "if"),
    VUB_ROW(setvariablelong, INT, "il"),
    VUB_ROW(setvariablevoid, INT, "ip"),
    VUB_ROW(getvariabledresult, INT, ""),
    VUB_ROW(getvariablefresult, FLOAT, ""),
    VUB_ROW(getvariablelresult, LONG, ""),
    VUB_ROW(getvariablearesult, VOID, ""),
    VUB_ROW(getargumenttype, INT, "i"),
    VUB_ROW(getargument, INT, nullptr),
    VUB_ROW(getargumentstringonly, INT, "io"),
    VUB_ROW(getargumentstring, INT, "io"),
    VUB_ROW(getargumentint, INT, "iI"),
    VUB_ROW(getargumentfloat, INT, "iF"),
    VUB_ROW(getargumentlong, INT, nullptr),
    VUB_ROW(getargumentvoid, INT, "iP"),
    VUB_ROW(setargument, INT, nullptr),
    VUB_ROW(setargumentint, INT, "ii"),
    VUB_ROW(setargumentfloat, INT, "if"),
    VUB_ROW(setargumentlong, INT, "il"),
    VUB_ROW(setargumentvoid, INT, "ip"),
    VUB_ROW(pluginargumentbegin, INT, ""),
    VUB_ROW(pluginargumentend, INT, ""),
    VUB_ROW(ispluginargument, INT, ""),
    VUB_ROW(getsizeclonedvar, INT, "op"),
    VUB_ROW(restoreclonedvar, INT, "op"),
    VUB_ROW(restorenovoidclonedvar, INT, "op"),
    VUB_ROW(clonevar, INT, "op"),
    VUB_ROW(getnbclonedvar, INT, "op"),
    VUB_ROW(getnamedclonedvar, INT, "ot"),
    VUB_ROW(getclonedvarint, INT, "opi"),
    VUB_ROW(setclonedvarint, INT, "opii"),
    VUB_ROW(getclonedvarfloat, FLOAT, "opi"),
    VUB_ROW(setclonedvarfloat, INT, "opif"),
    VUB_ROW(getclonedvarlong, LONG, "opi"),
    VUB_ROW(setclonedvarlong, INT, "opil"),
    VUB_ROW(getclonedvarvoid, VOID, "opi"),
    VUB_ROW(setclonedvarvoid, INT, "opip"),
    VUB_ROW(pushint, INT, "i"),
    VUB_ROW(pushfloat, INT, "f"),
    VUB_ROW(pushlong, INT, "l"),
    VUB_ROW(pushvoid, INT, "p"),
    VUB_ROW(popint, INT, "I"),
    VUB_ROW(popfloat, INT, "F"),
    VUB_ROW(poplong, INT, nullptr),
    VUB_ROW(popvoid, INT, "P"),
    VUB_OWNROW(displaystatus, INT)
    VUB_OWNROW(execute, INT)
};
// clang-format on
#undef VUB_ROW
#undef VUB_OWNROW

// Registers everything into the class passed in, in the fixed order of the two tables with the
// line and compiler entries between them.
void zo_vub_ginstall(zo_tvub *script)
{
    // The row count is computed from the array's size, so adding or removing a row needs no other
    // change.
    zo_vub_registertable(script, vub_namesbeforelines,
                         (int32_t)(sizeof(vub_namesbeforelines) / sizeof(vub_namesbeforelines[0])));
    zo_vub_lineginstall(script);
    zo_vub_compilerginstall(script); // precompile, finishprecompilation
    zo_vub_registertable(
        script, vub_namesaftercompiler,
        (int32_t)(sizeof(vub_namesaftercompiler) / sizeof(vub_namesaftercompiler[0])));
}
