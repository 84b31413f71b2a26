// Script functions of the sound module: records and files, codecs, editing, and the
// play-by-name cache with its voices and music.
#include "engine/files/zo_file.h"
#include "engine/media/zo_sound.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"
#include "tools/desktop/zo_soundeditor.h"

// Makes the sound functions callable from scripts. One list gives each script function its native
// function, argument kinds, result kind and failure answer, and two macros expand it, first into
// wrappers and then into the table that zo_sound_ginstall registers. Most entries point straight
// at the native function. The small adapters before the list step in where a function pointer has
// to be checked or converted, or a file name tested first. The string here is the source name
// given with error reports.
static const char sound_scriptsource[] = "zo_sound";

// The release callback and plug-in functions are kept only when they name a
// registered function.
static void setparentscript(zo_tsound *sound, void *owner, void *callback)
{
    // The owner is passed on whatever the check answers; only the callback depends on it.
    zo_sound_setparentclass(
        sound, owner, (zo_tsoundcallback)zo_vub_checkcallback("zo_sound_setparentclass", callback));
}
static void insertloadscript(void *function)
{
    // On a null answer nothing is inserted, so the load plug-ins do not receive an address that
    // failed the check.
    if (void *f = zo_vub_checkcallback("zo_sound_insertloadextension", function))
        zo_sound_insertloadextension((void (*)(void))f);
}
static void insertsavescript(void *function)
{
    // Works as for loading, but the check is given the name of the save function.
    if (void *f = zo_vub_checkcallback("zo_sound_insertsaveextension", function))
        zo_sound_insertsaveextension((void (*)(void))f);
}
static void deleteloadscript(void *function)
{
    // The adapter exists for the cast: the script side delivers a plain void pointer, while the
    // native function takes a function pointer.
    zo_sound_deleteloadextension((void (*)(void))function);
}
static void deletesavescript(void *function)
{
    zo_sound_deletesaveextension((void (*)(void))function);
}

// A missing or empty file is the script's error.
static bool scriptfileok(const char *name)
{
    // Null and empty names are sorted out before the size is asked for. A size of 0 or below
    // counts as missing.
    if (name && name[0] && zo_file_getsize(name) > 0)
        return true;
    // Both callers, loadwavscript and initmusicscript, are reported with this one line number.
    zo_vubtools_error(sound_scriptsource, __LINE__);
    return false;
}
// After a report the script gets null, and no load is tried.
static zo_tsound *loadwavscript(const char *name)
{
    return scriptfileok(name) ? zo_sound_loadwav(name) : nullptr;
}
// The native function returns nothing, so 0 says that the name passed the test and the call was
// made, not that music plays: with sound off the answer is 0 as well.
static int32_t initmusicscript(const char *name, int32_t volume, int32_t flags)
{
    // Refusing here leaves music that is already playing alone, whereas zo_sound_initmusic stops
    // it before it looks at the new file.
    if (!scriptfileok(name))
        return -1;
    zo_sound_initmusic(name, volume, flags);
    return 0;
}

// X(name, native, argument kinds, result kind, answer after a null-sound report), in
// registration order.
// clang-format off
#define ZO_SOUND_SCRIPT(X) \
    X(ginstall, zo_sound_ginstall, "o", INT, 0) \
    X(getparentclass, zo_sound_getparentclass, "o", VOID, 0) \
    X(setparentclass, setparentscript, "opp", INT, 0) \
    X(load, zo_sound_load, "t", VOID, 0) \
    X(loadall, zo_sound_loadall, "t", VOID, 0) \
    X(loadchunck, zo_sound_loadchunck, "iii", VOID, 0) \
    X(loadwav, loadwavscript, "t", VOID, 0) \
    X(save, zo_sound_save, "ot", INT, 0) \
    X(saveall, zo_sound_saveall, "ot", INT, 0) \
    X(savewav, zo_sound_savewav, "ot", INT, 0) \
    X(savechunck, zo_sound_savechunck, "oi", INT, 0) \
    X(insertloadextension, insertloadscript, "p", INT, 0) \
    X(insertsaveextension, insertsavescript, "p", INT, 0) \
    X(deleteloadextension, deleteloadscript, "p", INT, 0) \
    X(deletesaveextension, deletesavescript, "p", INT, 0) \
    X(free, zo_sound_free, "o", INT, -1) \
    X(create, zo_sound_create, "tiii", VOID, 0) \
    X(copy, zo_sound_copy, "o", VOID, 0) \
    X(getname, zo_sound_getname, "o", VOID, 0) \
    X(getbuffer, zo_sound_getbuffer, "o", VOID, 0) \
    X(setname, zo_sound_setname, "ot", INT, 0) \
    X(getsize, zo_sound_getsize, "o", INT, 0) \
    X(getfreq, zo_sound_getfreq, "o", INT, 0) \
    X(getstereo, zo_sound_getstereo, "o", INT, 0) \
    X(getcrunch, zo_sound_getcrunch, "o", INT, 0) \
    X(getcrunchsize, zo_sound_getcrunchsize, "o", INT, 0) \
    X(getnbsample, zo_sound_getnbsample, "o", INT, 0) \
    X(setfreq, zo_sound_setfreq, "oi", INT, 0) \
    X(crunch, zo_sound_crunch, "oi", INT, 0) \
    X(convert, zo_sound_convert, "oii", INT, 0) \
    X(insertsample, zo_sound_insertsample, "oii", INT, 0) \
    X(deletesample, zo_sound_deletesample, "oii", INT, 0) \
    X(getsample, zo_sound_getsample, "oiII", INT, 0) \
    X(setsample, zo_sound_setsample, "oiii", INT, 0) \
    X(clear, zo_sound_clear, "o", INT, 0) \
    X(smooth, zo_sound_smooth, "o", INT, 0) \
    X(smoothmore, zo_sound_smoothmore, "o", INT, 0) \
    X(removesilence, zo_sound_removesilence, "o", INT, 0) \
    X(generatesinus, zo_sound_generatesinus, "oii", INT, 0) \
    X(generatesquare, zo_sound_generatesquare, "oii", INT, 0) \
    X(copysound, zo_sound_copysound, "oip", INT, 0) \
    X(appendsound, zo_sound_appendsound, "ooi", INT, 0) \
    X(changevolume, zo_sound_changevolume, "of", INT, 0) \
    X(mixsound, zo_sound_mixsound, "oo", INT, 0) \
    X(normalize, zo_sound_normalize, "oi", INT, 0) \
    X(init, zo_sound_init, "", INT, 0) \
    X(reset, zo_sound_reset, "", INT, 0) \
    X(mixer, zo_sound_mixer, "", INT, 0) \
    X(pauseall, zo_sound_pauseall, "", INT, 0) \
    X(resumeall, zo_sound_resumeall, "", INT, 0) \
    X(stopall, zo_sound_stopall, "", INT, 0) \
    X(uncacheall, zo_sound_uncacheall, "", INT, 0) \
    X(resetmusic, zo_sound_resetmusic, "", INT, 0) \
    X(getstreamblocksize, zo_sound_getstreamblocksize, "", INT, 0) \
    X(getglobalvolume, zo_sound_getglobalvolume, "", INT, 0) \
    X(getcachesize, zo_sound_getcachesize, "", INT, 0) \
    X(setstreamblocksize, zo_sound_setstreamblocksize, "i", INT, 0) \
    X(setglobalvolume, zo_sound_setglobalvolume, "i", INT, 0) \
    X(setcachesize, zo_sound_setcachesize, "i", INT, 0) \
    X(play2d, zo_sound_play2d, "tiiii", INT, 0) \
    X(play3d, zo_sound_play3d, "tfffiiifffiifi", INT, 0) \
    X(playvoice2d, zo_sound_playvoice2d, "oiiii", INT, 0) \
    X(playvoice3d, zo_sound_playvoice3d, "offfiiifffiifi", INT, 0) \
    X(update2d, zo_sound_update2d, "iiii", INT, 0) \
    X(update3d, zo_sound_update3d, "ifffiiifffiif", INT, 0) \
    X(pause, zo_sound_pause, "i", INT, 0) \
    X(resume, zo_sound_resume, "i", INT, 0) \
    X(stop, zo_sound_stop, "i", INT, 0) \
    X(getstate, zo_sound_getstate, "i", INT, 0) \
    X(getpos, zo_sound_getpos, "i", INT, 0) \
    X(getvolume, zo_sound_getvolume, "i", INT, 0) \
    X(getpitch, zo_sound_getpitch, "i", INT, 0) \
    X(getpanning, zo_sound_getpanning, "i", INT, 0) \
    X(cache, zo_sound_cache, "t", INT, 0) \
    X(uncache, zo_sound_uncache, "t", INT, 0) \
    X(initmusic, initmusicscript, "tii", INT, 0) \
    X(updatemusic, zo_sound_updatemusic, "ii", INT, 0) \
    X(editor, zo_sound_editor, "p", VOID, 0) \
    X(editorload, zo_sound_editorload, "", VOID, 0) \
    X(editorsave, zo_sound_editorsave, "o", INT, 0) \
    X(editorsaveas, zo_sound_editorsaveas, "o", INT, 0)
// clang-format on

#define ZO_VUBWRAP_DEFINE_sound(name, fn, kinds, kind, fail)                                       \
    ZO_VUBWRAP_DEFINE_FAIL(sound, sound_scriptsource, name, fn, kinds, fail)
// Needs only the name and the result kind; the argument kinds go to the wrapper definitions. They
// must follow the native parameter order: play3d has "tfffiiifffiifi", that is the name, three
// camera floats, three integer angles, three source floats, volume, pitch, the float maxdistance
// and the flags.
#define ZO_VUBWRAP_ENTRY_sound(name, fn, kinds, kind, fail)                                        \
    ZO_VUBWRAP_ENTRY(sound, "zo_sound_", name, kind)
// The wrappers are defined before the table that is built from the same list. A new function takes
// one line in ZO_SOUND_SCRIPT, and both expansions follow, so they cannot get out of step.
ZO_SOUND_SCRIPT(ZO_VUBWRAP_DEFINE_sound)
static const zo_tvubreg sound_scripttable[] = {ZO_SOUND_SCRIPT(ZO_VUBWRAP_ENTRY_sound)};

void zo_sound_ginstall(zo_tvub *script)
{
    // The count is taken from the table itself and follows the list when entries are added or
    // removed.
    zo_vub_registertable(script, sound_scripttable,
                         (int32_t)(sizeof(sound_scripttable) / sizeof(sound_scripttable[0])));
}
