// The frame profiler: element list, nested exclusive timing on the low driver's fast
// timer, the end-of-frame step with its 256 ms latch, display lines and drawing.
#include "engine/kernel/zo_profile.h"

#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vubclass.h"
#include "platform/wii/zo_lowdriver.h"

// Keeps a growable list of profiler elements and turns what they gather during a frame into
// figures for display. Install builds the list, and enable must follow before updates are taken.
// During the frame, the begin/end pairs and the count and string setters write the running fields.
// zo_profile_clear then closes the frame: it works out the frame-wide figures, copies running
// fields to display fields when the latch is due, and starts the next frame. The list, enable bit
// and lock counter sit in one shared record without synchronisation, so calls must not overlap
// between threads.
static const char zo_profile_source[] = "zo_profile";

static zo_tprofile zo_profile_state = {};
zo_tprofile *const ptr_tprofile = &zo_profile_state;

// Row order is the element index: install appends the rows in turn, so row 15, Other, has to stay
// at ZO_PROFILE_OTHER = 15. A new built-in row needs its enum entry and a higher
// ZO_PROFILE_NBBUILTIN.
static const struct {
    const char *name;
    int32_t type;
} zo_profile_builtin[ZO_PROFILE_NBBUILTIN] = {
    {"Fasttimer", ZO_PROFILE_COUNT},
    {"Timer", ZO_PROFILE_COUNT},
    {"Fps", ZO_PROFILE_COUNT},
    {"Nb facefan", ZO_PROFILE_COUNT},
    {"Nb triangle", ZO_PROFILE_COUNT},
    {"Transform", ZO_PROFILE_TIME},
    {"Light", ZO_PROFILE_TIME},
    {"Render", ZO_PROFILE_TIME},
    {"Flush", ZO_PROFILE_TIME},
    {"Nb collision", ZO_PROFILE_COUNT},
    {"Nb colprimitive", ZO_PROFILE_COUNT},
    {"Nb colfailed", ZO_PROFILE_COUNT},
    {"Collision", ZO_PROFILE_TIME},
    {"Shadow", ZO_PROFILE_TIME},
    {"Shadow primitive", ZO_PROFILE_COUNT},
    {"Other", ZO_PROFILE_TIME},
    {"Sector", ZO_PROFILE_COUNT},
    {"Vub instructions", ZO_PROFILE_COUNT},
    {"Sound voices", ZO_PROFILE_COUNT},
    {"Memory", ZO_PROFILE_COUNT},
    {"Campos", ZO_PROFILE_STRING},
    {"Camang", ZO_PROFILE_STRING},
};

// Cuts the source to 63 characters and terminates it, so a 70-character name loses its last 7. A
// null source gives an empty string.
static void profile_copy63(char *destination, const char *source)
{
    size_t n = source ? strnlen(source, ZO_PROFILE_NAMESIZE - 1) : 0;
    if (n)
        memcpy(destination, source, n);
    destination[n] = 0;
}

// Null for an index that names no element.
static zo_tprofileelement *profile_get(int32_t index)
{
    // The list is null before install and after uninstall, so callers get null then too.
    if (!ptr_tprofile->element || index < 0 || index >= zo_xarray_getnbcell(ptr_tprofile->element))
        return nullptr;
    return (zo_tprofileelement *)zo_xarray_getcell(ptr_tprofile->element, index, 0);
}

// Elements that updates may change: enabled, not locked, an existing index.
static zo_tprofileelement *profile_getupdatable(int32_t index)
{
    if (!zo_profile_isupdating())
        return nullptr;
    return profile_get(index);
}

// Appends the element index to the message and raises an assertion, in debug mode only. Callers
// carry on after it returns.
static void profile_report(const char *message, int32_t index, int32_t line)
{
    if (!zo_sys_getdebugmode())
        return;
    char text[512], number[512];
    zo_str_copy(text, message);
    zo_str_inttodec(number, index);
    zo_str_append(text, number);
    zo_sys_assert(text, zo_profile_source, line);
}

void zo_profile_install()
{
    // The old list has to be freed before the memset below, which would drop the one pointer to
    // it.
    if (ptr_tprofile->element)
        zo_xarray_freedebug(ptr_tprofile->element, zo_profile_source, __LINE__);
    // This also clears the enable bit and the lock counter, so a reinstall leaves the profiler
    // disabled.
    memset(ptr_tprofile, 0, sizeof(*ptr_tprofile));
    ptr_tprofile->element =
        zo_xarray_newarraydebug(sizeof(zo_tprofileelement), zo_profile_source, __LINE__);
    for (const auto &b : zo_profile_builtin)
        zo_profile_insertelement(b.name, b.type);
    zo_profile_clear();
}

void zo_profile_uninstall()
{
    if (ptr_tprofile->element)
        zo_xarray_freedebug(ptr_tprofile->element, zo_profile_source, __LINE__);
    // With the pointer null, lookups answer null and the element count is 0, so late calls do
    // nothing.
    ptr_tprofile->element = nullptr;
}

int32_t zo_profile_getnbelement()
{
    return ptr_tprofile->element ? zo_xarray_getnbcell(ptr_tprofile->element) : 0;
}

// The new element goes at the end, so its index is the count before the call and earlier indexes
// stay valid. Without a list the call is ignored.
void zo_profile_insertelement(const char *name, int32_t type)
{
    if (!ptr_tprofile->element)
        return;
    auto *e = (zo_tprofileelement *)zo_xarray_insertcellenddebug(ptr_tprofile->element,
                                                                 zo_profile_source, __LINE__);
    if (!e)
        return;
    memset(e, 0, sizeof(*e));
    e->type = type;
    profile_copy63(e->name, name);
}

// The result points into the element itself, not to a copy, so it must not be kept past uninstall.
const char *zo_profile_getelementname(int32_t index)
{
    zo_tprofileelement *e = profile_get(index);
    return e ? e->name : nullptr;
}

// The 0 given for a bad index is also the value of ZO_PROFILE_COUNT.
int32_t zo_profile_getelementtype(int32_t index)
{
    zo_tprofileelement *e = profile_get(index);
    return e ? e->type : 0;
}

// The first match wins when names repeat. A null or unknown name gives 0, which is also the index
// of Fasttimer.
int32_t zo_profile_getnamedelement(const char *name)
{
    int32_t n = zo_profile_getnbelement();
    for (int32_t i = 0; i < n && name; i++)
        if (zo_str_cmpcase(profile_get(i)->name, name) == 0)
            return i;
    return 0;
}

// Answers the latched figure, so it stays the same between latches while the running value
// changes.
int32_t zo_profile_getelementvalue(int32_t index)
{
    zo_tprofileelement *e = profile_get(index);
    return e ? e->displayvalue : 0;
}

void zo_profile_beginelementtime(int32_t index)
{
    zo_tprofileelement *e = profile_getupdatable(index);
    if (!e)
        return;
    if (e->flag & 1)
        profile_report(
            "zo_profile_beginelementtime() error (time profiling allready started) in element",
            index, __LINE__);
    e->flag |= 1;
    // Read last, so the lookup and checks above are not charged to the element.
    e->start = zo_lowdriver_getfasttimer();
}

// Adds the ticks since the start to the running value, so several begin/end pairs in one frame add
// up. Example: A starts at 100, B runs from 130 to 150, A ends at 200. B gets 20 and moves A's
// start to 120, so A gets 80, and together they make the 100 ticks that passed.
void zo_profile_endelementtime(int32_t index)
{
    zo_tprofileelement *e = profile_getupdatable(index);
    if (!e)
        return;
    if (!(e->flag & 1))
        profile_report("zo_profile_endelementtime() error, element not started: ", index, __LINE__);
    e->flag &= ~1u;
    e->value += zo_lowdriver_getfasttimer() - e->start;
    // Enclosing timings move their start on by the nested duration, so each tick
    // is counted in the innermost element only.
    int32_t n = zo_profile_getnbelement();
    for (int32_t i = 0; i < n; i++) {
        zo_tprofileelement *o = profile_get(i);
        if (o == e || o->type != ZO_PROFILE_TIME || !(o->flag & 1))
            continue;
        o->start += zo_lowdriver_getfasttimer() - e->start;
    }
}

// Negative counts are dropped, so this can only raise the value; zo_profile_setelementcount
// accepts them.
void zo_profile_addelementcount(int32_t index, int32_t count)
{
    zo_tprofileelement *e = profile_getupdatable(index);
    if (e && count >= 0)
        e->value += count;
}

// Replaces the running value. zo_profile_clear zeroes it at the end of the frame, so a lasting
// figure must be set again in every frame.
void zo_profile_setelementcount(int32_t index, int32_t value)
{
    zo_tprofileelement *e = profile_getupdatable(index);
    if (e)
        e->value = value;
}

void zo_profile_setelementstring(int32_t index, const char *text)
{
    zo_tprofileelement *e = profile_getupdatable(index);
    if (e)
        profile_copy63(e->text, text);
}

void zo_profile_clear()
{
    // A refused call changes nothing, not even the frame start, so the next accepted one measures
    // the whole time since the last accepted one.
    if (!(ptr_tprofile->flag & 1) || ptr_tprofile->lock != 0 || !ptr_tprofile->element)
        return;
    // The fixed indexes below are used without null checks, which holds only while the built-in
    // elements exist.
    if (zo_profile_getnbelement() < ZO_PROFILE_NBBUILTIN)
        return;
    profile_get(ZO_PROFILE_VUBINSTRUCTION)->value = (int32_t)zo_vub_getnbexecutedinstruction();
    // Fasttimer is a count element, so its start field is free to hold the moment the previous
    // clear finished.
    zo_tprofileelement *frame = profile_get(ZO_PROFILE_FASTTIMER);
    int32_t ticks = zo_lowdriver_getfasttimer() - frame->start;
    frame->value = ticks;
    profile_get(ZO_PROFILE_TIMER)->value = zo_lowdriver_gettimer();
    float ms = zo_lowdriver_getftimer();
    // A 20 ms frame gives 50; a zero time gives 0 instead of a division by zero.
    profile_get(ZO_PROFILE_FPS)->value = ms != 0.0f ? (int32_t)(1000.0f / ms) : 0;
    // Other is itself a time element, so it must be 0 before the sum or it would be subtracted
    // from its own result.
    profile_get(ZO_PROFILE_OTHER)->value = 0;

    int32_t n = zo_profile_getnbelement(), sum = 0;
    for (int32_t i = 0; i < n; i++) {
        zo_tprofileelement *e = profile_get(i);
        if (e->type != ZO_PROFILE_TIME)
            continue;
        sum += e->value;
        if (e->flag & 1)
            profile_report("zo_profile_clear() error (time profiling not ended) in element: ", i,
                           __LINE__);
    }
    // What no timed element claimed: with 1000 frame ticks and a sum of 700, Other is 300. This
    // relies on nested times being exclusive.
    profile_get(ZO_PROFILE_OTHER)->value = ticks - sum;

    // With 100 ms frames the total reaches 300 on the third frame and latches; it then restarts at
    // 0, without carrying over the extra 44.
    ptr_tprofile->total += zo_driver_gettimer();
    bool latch = ptr_tprofile->total >= ZO_PROFILE_LATCHMS;
    if (latch) {
        ptr_tprofile->total = 0;
        // Voices and memory are sampled only when a latch is due, and before the loop below, which
        // copies them to the display.
        int32_t voices = 0;
        for (int32_t v = 0; v < 16; v++)
            voices += zo_driver_soundgetstate(v) != 0;
        profile_get(ZO_PROFILE_SOUNDVOICE)->value = voices;
        profile_get(ZO_PROFILE_MEMORY)->value = zo_lowmem_getused();
    }
    // The latch shows the figures of this one frame, not an average over the 256 ms. Running
    // fields are emptied whether it latches or not.
    for (int32_t i = 0; i < n; i++) {
        zo_tprofileelement *e = profile_get(i);
        if (latch) {
            if (e->type == ZO_PROFILE_STRING)
                memcpy(e->displaytext, e->text, sizeof(e->text));
            else
                e->displayvalue = e->value;
        }
        if (e->type == ZO_PROFILE_STRING)
            e->text[0] = 0;
        e->value = 0;
    }
    // Read after the work above, so the time spent in this function belongs to neither frame.
    frame->start = zo_lowdriver_getfasttimer();
    zo_vub_resetnbexecutedinstruction();
}

// The buffer must not be null, and a text element can fill 129 bytes: 63 for the name, 2 for the
// separator, 63 for the text and the terminator. A disabled profiler or a bad index gives an empty
// string.
void zo_profile_generatedisplaystring(int32_t index, char *buffer)
{
    buffer[0] = 0;
    zo_tprofileelement *e = profile_get(index);
    if (!(ptr_tprofile->flag & 1) || !e)
        return;
    char number[512];
    zo_str_copy(buffer, e->name);
    zo_str_append(buffer, ": ");
    if (e->type == ZO_PROFILE_STRING) {
        zo_str_append(buffer, e->displaytext);
        return;
    }
    zo_str_inttodec(number, e->displayvalue);
    zo_str_append(buffer, number);
    if (e->type != ZO_PROFILE_TIME)
        return;
    zo_str_append(buffer, " (");
    // Share of the frame latched at the same moment: 250 ticks of 1000 give 25. The frame figure
    // is 0 until the first latch, hence the test.
    int32_t frame = profile_get(ZO_PROFILE_FASTTIMER)->displayvalue;
    if (frame != 0) {
        zo_str_floattodec(number, 100.0f * (float)e->displayvalue / (float)frame);
        zo_str_append(buffer, number);
        zo_str_append(buffer, "%)");
    } else {
        zo_str_append(buffer, "0%)");
    }
}

static void profile_bar(int32_t x, int32_t y, float width, int32_t a, int32_t r, int32_t g,
                        int32_t b)
{
    zo_screen_drawbox(x, y, (int32_t)width, 10, a, r, g, b, 8, 255, 255, 255, 255);
}

// Bars of one element row; W the bar width of a full frame.
static void profile_drawbars(int32_t i, int32_t x, int32_t y, float w, int32_t timealpha)
{
    zo_tprofileelement *e = profile_get(i);
    // The Fps row is scaled to 40 ms. At 20 ms the yellow bar is half the width; at 80 ms it is
    // full and a red bar covers the first 40 / 80, also half.
    if (i == ZO_PROFILE_FPS) {
        int32_t t = profile_get(ZO_PROFILE_TIMER)->displayvalue;
        if (t <= 40) {
            profile_bar(x, y, w * (float)t / 40.0f, 128, 255, 255, 0);
        } else {
            profile_bar(x, y, w, 128, 255, 255, 0);
            profile_bar(x, y, 40.0f * w / (float)t, 128, 255, 0, 0);
        }
    }
    int32_t frame = profile_get(ZO_PROFILE_FASTTIMER)->displayvalue;
    if (e->type == ZO_PROFILE_TIME && frame != 0)
        profile_bar(x, y, w * (float)e->displayvalue / (float)frame, timealpha, 0, 255, 0);
}

void zo_profile_display2d()
{
    if (!(ptr_tprofile->flag & 1) || zo_screen_getsizex() <= 0)
        return;
    // Updates made while drawing are ignored, so the display does not profile itself. The matching
    // unlock must be reached on every path from here.
    zo_profile_lock();
    float w = (float)zo_screen_getsizex();
    int32_t y = 2, n = zo_profile_getnbelement();
    // Rows are 12 apart and bars 10 high, which leaves a gap of 2.
    for (int32_t i = 0; i < n; i++, y += 12) {
        profile_drawbars(i, 0, y, w, 64);
        // The element's text line is printed with the window toolkit's font 1 once the
        // toolkit provides its font printing.
    }
    zo_profile_unlock();
}

void zo_profile_fastdisplay3d()
{
    // Drawn inside the 3D core's clip window with its fast text list: the 3D core
    // and the renderer provide both.
}

void zo_profile_display3d()
{
    // Drawn with a material font and sprites of the renderer.
}

void zo_profile_enable()
{
    ptr_tprofile->flag |= 1;
}

void zo_profile_disable()
{
    ptr_tprofile->flag &= ~1u;
}

int32_t zo_profile_isenabled()
{
    return (ptr_tprofile->flag & 1) ? 1 : 0;
}

// Locks nest: after two locks, updates resume at the second unlock.
void zo_profile_lock()
{
    ptr_tprofile->lock++;
}

void zo_profile_unlock()
{
    if (--ptr_tprofile->lock < 0) {
        if (zo_sys_getdebugmode())
            zo_sys_assert("zo_profile_unlock(): Error, profile not locked!", zo_profile_source,
                          __LINE__);
        // Updates require a lock of exactly 0, so a counter left at -1 would block them.
        ptr_tprofile->lock = 0;
    }
}
