// Script functions of the video streams and the player.
#include "engine/media/zo_videostream.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Binds the stream and player functions to the script engine. One list macro names each function
// with its argument and result kinds, and it is expanded twice: first into a wrapper per function,
// then into the rows of the table that zo_videostream_ginstall registers. Plain record fields get
// small generated accessors, and a few natives go through an adapter that checks an argument or
// fixes the result. Adapters and accessors have to stand above the two expansions, because the
// wrappers refer to them by name.
static const char videostream_scriptsource[] = "zo_videostream";

// The release callback is kept only when it names a registered function.
static void setparentscript(zo_tvideostream *stream, void *owner, void *callback)
{
    // The pointer comes from a script and is later called as native code when the record is freed,
    // so it passes through the check before the stream stores it. The owner is stored just as
    // given and comes back as the callback's only argument.
    zo_videostream_setparentclass(
        stream, owner,
        (zo_tvideostreamcallback)zo_vub_checkcallback("zo_videostream_setparentclass", callback));
}

// Fields that scripts read or write directly.
// clang-format off
#define VIDEOSTREAM_SCRIPTGETTERS(X) \
    X(videocrunch, int32_t) \
    X(quantization, int32_t) \
    X(currentframe, int32_t) \
    X(videopointer, void *) \
    X(soundpointer, void *) \
    X(soundcrunch, int32_t) \
    X(sampleperframe, int32_t) \
    X(filemode, int32_t) \
    X(maxsizeperframe, int32_t)
// These are plain stores with no range check. Writing currentframe moves a picture sequence, which
// builds its file name from that number, while a .vid stream goes on from its own chunk offset and
// only its counter changes. nbframe appears here but not among the getters, because its getter is
// a native function.
#define VIDEOSTREAM_SCRIPTSETTERS(X) \
    X(currentframe, int32_t) \
    X(sampleperframe, int32_t) \
    X(nbframe, int32_t) \
    X(videopointer, void *) \
    X(soundpointer, void *)
// clang-format on
#define GEN_FIELDGET(field, type)                                                                  \
    static type get##field##script(zo_tvideostream *stream)                                        \
    {                                                                                              \
        return stream->field;                                                                      \
    }
// The generated body uses the stream without testing it, so a valid record must reach it. It
// answers 0 to give the script an integer result.
#define GEN_FIELDSET(field, type)                                                                  \
    static int32_t set##field##script(zo_tvideostream *stream, type value)                         \
    {                                                                                              \
        stream->field = value;                                                                     \
        return 0;                                                                                  \
    }
// Token pasting makes the names used in the list further down: X(videocrunch, int32_t) becomes
// getvideocrunchscript, and X(nbframe, int32_t) becomes setnbframescript. Renaming a field in the
// record therefore also means changing its line in that list.
VIDEOSTREAM_SCRIPTGETTERS(GEN_FIELDGET)
VIDEOSTREAM_SCRIPTSETTERS(GEN_FIELDSET)
#undef GEN_FIELDGET
#undef GEN_FIELDSET

static int32_t freescript(zo_tvideostream *stream)
{
    // The native result is dropped, so a script gets 0 whatever zo_videostream_free answers.
    zo_videostream_free(stream);
    return 0;
}
static int32_t runplayerscript(zo_tvideoplayer *player)
{
    zo_videostream_runplayer(player);
    return 0;
}

// X(name, native, argument kinds, result kind), in registration order.
// clang-format off
#define ZO_VIDEOSTREAM_SCRIPT(X) \
    X(ginstall, zo_videostream_ginstall, "o", INT) \
    X(getparentclass, zo_videostream_getparentclass, "o", VOID) \
    X(setparentclass, setparentscript, "opp", INT) \
    X(new, zo_videostream_new, "", VOID) \
    X(free, freescript, "o", INT) \
    X(open, zo_videostream_open, "oti", INT) \
    X(close, zo_videostream_close, "o", INT) \
    X(getname, zo_videostream_getname, "o", VOID) \
    X(getnbframe, zo_videostream_getnbframe, "o", INT) \
    X(getframepersecond, zo_videostream_getframepersecond, "o", INT) \
    X(getbitmap, zo_videostream_getbitmap, "o", VOID) \
    X(getsound, zo_videostream_getsound, "o", VOID) \
    X(getsizex, zo_videostream_getsizex, "o", INT) \
    X(getsizey, zo_videostream_getsizey, "o", INT) \
    X(getvideocrunch, getvideocrunchscript, "o", INT) \
    X(getquantization, getquantizationscript, "o", INT) \
    X(getsoundfrequency, zo_videostream_getsoundfrequency, "o", INT) \
    X(getsoundstereo, zo_videostream_getsoundstereo, "o", INT) \
    X(getcurrentframe, getcurrentframescript, "o", INT) \
    X(getvideopointer, getvideopointerscript, "o", VOID) \
    X(getsoundpointer, getsoundpointerscript, "o", VOID) \
    X(getsoundcrunch, getsoundcrunchscript, "o", INT) \
    X(getsampleperframe, getsampleperframescript, "o", INT) \
    X(getfilemode, getfilemodescript, "o", INT) \
    X(getmaxsizeperframe, getmaxsizeperframescript, "o", INT) \
    X(read, zo_videostream_read, "o", INT) \
    X(setname, zo_videostream_setname, "ot", INT) \
    X(setsizex, zo_videostream_setsizex, "oi", INT) \
    X(setsizey, zo_videostream_setsizey, "oi", INT) \
    X(setvideocrunch, zo_videostream_setvideocrunch, "oi", INT) \
    X(setquantization, zo_videostream_setquantization, "oi", INT) \
    X(setmaxsizeperframe, zo_videostream_setmaxsizeperframe, "oi", INT) \
    X(setframepersecond, zo_videostream_setframepersecond, "oi", INT) \
    X(setsoundfrequency, zo_videostream_setsoundfrequency, "oi", INT) \
    X(setsoundstereo, zo_videostream_setsoundstereo, "oi", INT) \
    X(setbitmap, zo_videostream_setbitmap, "op", INT) \
    X(setsound, zo_videostream_setsound, "op", INT) \
    X(setcurrentframe, setcurrentframescript, "oi", INT) \
    X(setsampleperframe, setsampleperframescript, "oi", INT) \
    X(setnbframe, setnbframescript, "oi", INT) \
    X(setsoundcrunch, zo_videostream_setsoundcrunch, "oi", INT) \
    X(setvideopointer, setvideopointerscript, "op", INT) \
    X(setsoundpointer, setsoundpointerscript, "op", INT) \
    X(write, zo_videostream_write, "o", INT) \
    X(newplayer, zo_videostream_newplayer, "oi", VOID) \
    X(getplayervideostream, zo_videostream_getplayervideostream, "o", VOID) \
    X(setplayeraudiostream, zo_videostream_setplayeraudiostream, "ot", INT) \
    X(streamplayer, zo_videostream_streamplayer, "o", INT) \
    X(runplayer, runplayerscript, "o", INT) \
    X(freeplayer, zo_videostream_freeplayer, "o", INT)
// clang-format on

#define ZO_VUBWRAP_DEFINE_videostream(name, fn, kinds, kind)                                       \
    ZO_VUBWRAP_DEFINE(videostream, videostream_scriptsource, name, fn, kinds)
// The two helpers split what a list line holds: the argument kinds go only to the wrapper and the
// result kind only to the table row. The prefix is added here, which is why the list can use short
// names such as open.
#define ZO_VUBWRAP_ENTRY_videostream(name, fn, kinds, kind)                                        \
    ZO_VUBWRAP_ENTRY(videostream, "zo_videostream_", name, kind)
// Wrappers come first since the table rows below refer to them. Both come from the same list, so a
// wrapper and its row can't drift apart.
ZO_VIDEOSTREAM_SCRIPT(ZO_VUBWRAP_DEFINE_videostream)
static const zo_tvubreg videostream_scripttable[] = {
    ZO_VIDEOSTREAM_SCRIPT(ZO_VUBWRAP_ENTRY_videostream)};
// Adding or removing a line of the list stops the build until this number is changed too, so the
// set of script functions can't change unnoticed.
static_assert(sizeof(videostream_scripttable) / sizeof(videostream_scripttable[0]) == 50,
              "the module registers 50 script functions");

void zo_videostream_ginstall(zo_tvub *script)
{
    // The row count is taken from the table itself, so it follows the list without further edits.
    // The table is static and stays valid after this call returns.
    zo_vub_registertable(
        script, videostream_scripttable,
        (int32_t)(sizeof(videostream_scripttable) / sizeof(videostream_scripttable[0])));
}
