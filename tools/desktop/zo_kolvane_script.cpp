// Script bindings of the paint program: 69 names in registration order, each a thin
// wrapper that checks its picture argument and calls the program's operation.
#include <iterator>

#include "engine/script/zo_vubwrap.h"
#include "tools/desktop/zo_kolvane.h"

// One macro list is expanded twice, first into a native wrapper for each built operation and then
// into the rows of one table, so the names, argument kinds and result kinds cannot drift apart.
// Installing walks that table and registers the rows that carry a function, while the second
// accessor hands out the whole table, empty rows included. A new operation therefore needs a
// single B line, and its place in the list fixes its place in the table and in the registration.
// The string here is handed to each wrapper definition.
static const char kolvane_scriptsource[] = "zo_kolvane";

// The program's script names in registration order: B(name after "zo_kolvane_", native,
// argument kinds, result kind) for a built operation, N(name, result kind) for one the
// program does not have, whose row carries no function and is not registered.
// clang-format off
#define ZO_KOLVANE_SCRIPT(B, N) \
    B(ginstall, zo_kolvane_ginstall, "o", INT) \
    B(main, zo_kolvane_main, "p", VOID) \
    B(displaywindow, zo_kolvane_displaywindow, "", INT) \
    B(display, zo_kolvane_display, "", INT) \
    B(recordundo, zo_kolvane_recordundo, "", INT) \
    B(undo, zo_kolvane_undo, "", INT) \
    B(getmousex, zo_kolvane_getmousex, "", INT) \
    B(getmousey, zo_kolvane_getmousey, "", INT) \
    B(getbitmap, zo_kolvane_getbitmap, "", VOID) \
    B(setbitmap, zo_kolvane_setbitmap, "o", INT) \
    B(getbrush, zo_kolvane_getbrush, "", VOID) \
    B(setbrush, zo_kolvane_setbrush, "o", INT) \
    B(getbrushcolor, zo_kolvane_getbrushcolor, "IIII", INT) \
    B(setbrushcolor, zo_kolvane_setbrushcolor, "iiii", INT) \
    B(getprecision, zo_kolvane_getprecision, "", INT) \
    B(getoldpalette, zo_kolvane_getoldpalette, "", INT) \
    B(getlastpalette, zo_kolvane_getlastpalette, "", INT) \
    B(getcurrentpalette, zo_kolvane_getcurrentpalette, "", INT) \
    B(newpicture, zo_kolvane_newpicture, "", INT) \
    B(setsize, zo_kolvane_setsize, "", INT) \
    B(changesize, zo_kolvane_changesize, "", INT) \
    B(load, zo_kolvane_load, "", VOID) \
    B(save, zo_kolvane_save, "o", INT) \
    B(saveas, zo_kolvane_saveas, "o", INT) \
    B(shiftview, zo_kolvane_shiftview, "", INT) \
    B(shiftpicture, zo_kolvane_shiftpicture, "", INT) \
    B(viewpict, zo_kolvane_viewpict, "", INT) \
    N(drawpoint, INT) \
    N(drawline, INT) \
    N(drawsquare, INT) \
    N(drawbox, INT) \
    N(drawcurve, INT) \
    N(drawcircle, INT) \
    N(drawelipse, INT) \
    N(drawfill, INT) \
    N(drawfillh, INT) \
    N(drawfillv, INT) \
    N(brushsetsmalltext, INT) \
    N(brushsettext, INT) \
    N(brushgetpoint, INT) \
    N(brushgetcolor, INT) \
    N(brushcreate, INT) \
    N(brushcreatesmooth, INT) \
    N(brushmove, INT) \
    N(brushcopy, INT) \
    N(brushmirrorh, INT) \
    N(brushmirrorv, INT) \
    N(brushrotate, INT) \
    N(brushsetsize, INT) \
    N(brushchangesize, INT) \
    N(colorsimport, INT) \
    N(colorsdefault, INT) \
    N(colorscopy, INT) \
    N(colorsgradient, INT) \
    N(colorsscan, INT) \
    N(colorsmonochrome, INT) \
    N(colorsadjust, INT) \
    N(colorscopyblock, INT) \
    N(colorsreduce, INT) \
    N(colorsorganize, INT) \
    B(filtersmooth, zo_kolvane_filtersmooth, "", INT) \
    B(filtermonochrome, zo_kolvane_filtermonochrome, "", INT) \
    B(filteraddcolor, zo_kolvane_filteraddcolor, "", INT) \
    B(filterreplacecolor, zo_kolvane_filterreplacecolor, "", INT) \
    B(filterrgbtoalpha, zo_kolvane_filterrgbtoalpha, "", INT) \
    B(filteralphatorgb, zo_kolvane_filteralphatorgb, "", INT) \
    B(createvideo, zo_kolvane_createvideo, "", INT) \
    B(viewvideo, zo_kolvane_viewvideo, "ttiii", INT) \
    B(printvideoinfo, zo_kolvane_printvideoinfo, "", INT)
// clang-format on

#define ZO_KOLVANE_DEFINE(name, fn, kinds, kind)                                                   \
    ZO_VUBWRAP_DEFINE(kolvane, kolvane_scriptsource, name, fn, kinds)
// An N row expands to nothing here, so no wrapper refers to a native function that does not exist;
// its name still gets a table row further down.
#define ZO_KOLVANE_SKIP(name, kind)
// First expansion, at file scope: B(undo, ...) becomes a wrapper definition around zo_kolvane_undo
// with the kinds "", and N(drawline, INT) vanishes. The result kind is dropped here and used by
// the table row.
ZO_KOLVANE_SCRIPT(ZO_KOLVANE_DEFINE, ZO_KOLVANE_SKIP)
#undef ZO_KOLVANE_DEFINE
#undef ZO_KOLVANE_SKIP

static const zo_tvubreg kolvane_scripttable[] = {
#define ZO_KOLVANE_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(kolvane, "zo_kolvane_", name, kind)
#define ZO_KOLVANE_NOTBUILT(name, kind) {"zo_kolvane_" #name, ZO_VUBREG_##kind, nullptr, nullptr},
    ZO_KOLVANE_SCRIPT(ZO_KOLVANE_ENTRY, ZO_KOLVANE_NOTBUILT)
#undef ZO_KOLVANE_ENTRY
#undef ZO_KOLVANE_NOTBUILT
};

// Also the first entry of its own list, so a script can call it under its registered name.
void zo_kolvane_ginstall(zo_tvub *script)
{
    // Rows are registered one by one, with a count of 1, because the rows without a function lie
    // in the middle of the table and one call over the whole array would pass them on too.
    for (const zo_tvubreg &entry : kolvane_scripttable)
        if (entry.function)
            zo_vub_registertable(script, &entry, 1);
}

// Gives read access to the static table, which lives as long as the program and must not be freed
// by the caller.
const zo_tvubreg *zo_kolvane_scripttable(int32_t *count)
{
    // A caller that does not need the size may pass null. The count includes the rows without a
    // function, so test entry.function before calling through a row.
    if (count)
        *count = (int32_t)std::size(kolvane_scripttable);
    return kolvane_scripttable;
}
