// Script registration of the event boxes: one row per script function. The current
// position is reached only from scripts (getpos, setpos).
#include "engine/base/zo_eventbox.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Makes the event box functions callable from scripts. The ZO_EVENTBOX_SCRIPT list is expanded
// twice, first into a wrapper for each row and then into the table that zo_eventbox_ginstall hands
// to zo_vub_registertable, so a row added to the list reaches both. Most rows name the engine
// function directly. Four static adapters sit in between where the script's argument order differs
// from the C one or where a callback has to be checked first.
static const char eventbox_scriptsource[] = "zo_eventbox";

// Code pointers from scripts are kept only when they name a registered function.
static void setparentscript(zo_teventbox *box, void *parent, void *callback)
{
    // The name passed along is the script-side function name, not setparentscript. The checked
    // result, not the raw pointer, is what the box stores and later calls.
    zo_eventbox_setparentclass(
        box, parent,
        (zo_teventboxcallback)zo_vub_checkcallback("zo_eventbox_setparentclass", callback));
}

// The tests take their inputs first and their outputs after them in scripts.
static int32_t testscript(zo_teventbox *box, float x0, float y0, float z0, float x1, float y1,
                          float z1, float radius, int32_t steps)
{
    // Only the order changes: steps comes last in the script call but second in the C call.
    return zo_eventbox_test(box, steps, x0, y0, z0, x1, y1, z1, radius);
}
static int32_t cylinderscript(zo_teventbox *box, int32_t mask, float sx, float sy, float sz,
                              float r, float *x, float *y, float *z, float *nx, float *ny,
                              float *nz)
{
    // The start point and r move behind the six output pointers. All of these are plain floats or
    // float pointers, so a swap within either group would still compile.
    return zo_eventbox_testcol3dcylinder(box, mask, x, y, z, nx, ny, nz, sx, sy, sz, r);
}
static int32_t spherescript(zo_teventbox *box, int32_t mask, float cx, float cy, float cz, float r,
                            float *x, float *y, float *z, float *nx, float *ny, float *nz)
{
    // Same reordering as cylinderscript, with the centre and radius moved to the end.
    return zo_eventbox_testcol3dsphere(box, mask, x, y, z, nx, ny, nz, cx, cy, cz, r);
}

// clang-format off
#define ZO_EVENTBOX_SCRIPT(X) \
    X(ginstall, zo_eventbox_ginstall, "o", INT) \
    X(getparentclass, zo_eventbox_getparentclass, "o", VOID) \
    X(setparentclass, setparentscript, "opp", INT) \
    X(new, zo_eventbox_new, "", VOID) \
    X(load, zo_eventbox_load, "t", VOID) \
    X(loadchunck, zo_eventbox_loadchunck, "iii", VOID) \
    X(save, zo_eventbox_save, "ot", INT) \
    X(savechunck, zo_eventbox_savechunck, "oi", INT) \
    X(free, zo_eventbox_free, "o", INT) \
    X(copy, zo_eventbox_copy, "o", VOID) \
    X(getname, zo_eventbox_getname, "o", VOID) \
    X(setname, zo_eventbox_setname, "ot", INT) \
    X(getfield, zo_eventbox_getfield, "o", VOID) \
    X(setfield, zo_eventbox_setfield, "op", INT) \
    X(getcurrentsector, zo_eventbox_getcurrentsector, "o", INT) \
    X(enable, zo_eventbox_enable, "o", INT) \
    X(disable, zo_eventbox_disable, "o", INT) \
    X(isenabled, zo_eventbox_isenabled, "o", INT) \
    X(getfirstpos, zo_eventbox_getfirstpos, "oFFF", INT) \
    X(setfirstpos, zo_eventbox_setfirstpos, "offf", INT) \
    X(getpos, zo_eventbox_getpos, "oFFF", INT) \
    X(setpos, zo_eventbox_setpos, "offf", INT) \
    X(gettype, zo_eventbox_gettype, "o", INT) \
    X(settype, zo_eventbox_settype, "oi", INT) \
    X(getradius, zo_eventbox_getradius, "o", FLOAT) \
    X(setradius, zo_eventbox_setradius, "of", INT) \
    X(getsize, zo_eventbox_getsize, "oFFF", INT) \
    X(setsize, zo_eventbox_setsize, "offf", INT) \
    X(getang, zo_eventbox_getang, "oIII", INT) \
    X(setang, zo_eventbox_setang, "oiii", INT) \
    X(getcollisionid, zo_eventbox_getcollisionid, "o", INT) \
    X(setcollisionid, zo_eventbox_setcollisionid, "oi", INT) \
    X(test, testscript, "offfffffi", INT) \
    X(testcol3dcylinder, cylinderscript, "oiffffFFFFFF", INT) \
    X(testcol3dsphere, spherescript, "oiffffFFFFFF", INT)
// clang-format on

#define GEN_ZO_EVENTBOX_DEFINE(name, fn, kinds, kind)                                              \
    ZO_VUBWRAP_DEFINE(eventbox, eventbox_scriptsource, name, fn, kinds)
// The kinds string has one letter per C parameter, in order, and must change together with the
// signature. For testscript, "offfffffi" is the box, seven floats (two points and the radius) and
// the int steps. In the cylinder row, "oiffffFFFFFF" is the box, the mask, four float inputs and
// six float pointers for the results.
ZO_EVENTBOX_SCRIPT(GEN_ZO_EVENTBOX_DEFINE)

static const zo_tvubreg eventbox_scripttable[] = {
#define GEN_ZO_EVENTBOX_ENTRY(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_ENTRY(eventbox, "zo_eventbox_", name, kind)
    ZO_EVENTBOX_SCRIPT(GEN_ZO_EVENTBOX_ENTRY)};

// The list has a ginstall row of its own, so this function is also in the table it registers.
void zo_eventbox_ginstall(zo_tvub *script)
{
    // The row count is taken from the array size, so it follows the list without a constant to
    // keep in step.
    zo_vub_registertable(script, eventbox_scripttable,
                         (int32_t)(sizeof(eventbox_scripttable) / sizeof(eventbox_scripttable[0])));
}
