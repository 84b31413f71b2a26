// Script registration of the block routines: every operation under its own name.
#include "engine/kernel/zo_dsp.h"
#include "engine/script/zo_vubwrap.h"

// Exposes the block routines to scripts from a single operation list, expanded twice: once to
// define a wrapper per operation and once to build the registration table. zo_dsp_ginstall then
// hands that table to the script engine in one call. Both expansions read the same rows, so a
// wrapper and its table entry cannot drift apart.
static const char scriptsource[] = "zo_dsp";

// Copies like zo_dsp_move; scripts know it under a name of its own.
static void move64(const void *source, void *destination, int32_t bytes)
{
    // Since this goes through zo_dsp_move, the driver is offered the copy first, unlike with
    // move8, move16 and move32.
    zo_dsp_move(source, destination, bytes);
}

// A row holds the script name without its prefix, the C++ function, one letter per parameter in
// order (p for a pointer, i for an integer, o for the script object) and the kind given to the
// table entry. The letters must follow the function's signature: boxzoom16 takes pointer, two
// sizes, pointer, two sizes, hence "piipii".
#define ZO_DSP_SCRIPT(X)                                                                           \
    X(ginstall, zo_dsp_ginstall, "o", INT)                                                         \
    X(fill, zo_dsp_fill, "pii", INT)                                                               \
    X(fill64, zo_dsp_fill64, "pii", INT)                                                           \
    X(move, zo_dsp_move, "ppi", INT)                                                               \
    X(move8, zo_dsp_move8, "ppi", INT)                                                             \
    X(move16, zo_dsp_move16, "ppi", INT)                                                           \
    X(move32, zo_dsp_move32, "ppi", INT)                                                           \
    X(move64, move64, "ppi", INT)                                                                  \
    X(getcrc, zo_dsp_getcrc, "pi", INT)                                                            \
    X(flush8to16, zo_dsp_flush8to16, "pppi", INT)                                                  \
    X(flushdouble16, zo_dsp_flushdouble16, "ppi", INT)                                             \
    X(flush16to8, zo_dsp_flush16to8, "pppi", INT)                                                  \
    X(flushdouble16to8, zo_dsp_flushdouble16to8, "pppi", INT)                                      \
    X(flush16to15, zo_dsp_flush16to15, "pppi", INT)                                                \
    X(flushdouble16to15, zo_dsp_flushdouble16to15, "pppi", INT)                                    \
    X(flush16to24, zo_dsp_flush16to24, "pppi", INT)                                                \
    X(flushdouble16to24, zo_dsp_flushdouble16to24, "pppi", INT)                                    \
    X(flush16to32, zo_dsp_flush16to32, "pppi", INT)                                                \
    X(flushdouble16to32, zo_dsp_flushdouble16to32, "pppi", INT)                                    \
    X(flushblur16, zo_dsp_flushblur16, "ppi", INT)                                                 \
    X(boxdouble16, zo_dsp_boxdouble16, "ppii", INT)                                                \
    X(boxzoom16, zo_dsp_boxzoom16, "piipii", INT)                                                  \
    X(invert16, zo_dsp_invert16, "ppi", INT)                                                       \
    X(boxdoubleinvert16, zo_dsp_boxdoubleinvert16, "ppii", INT)                                    \
    X(boxzoominvert16, zo_dsp_boxzoominvert16, "piipii", INT)

// The last column is unused here; only the table entries need it.
#define GEN_ZO_DSP_DEFINE(name, fn, kinds, kind)                                                   \
    ZO_VUBWRAP_DEFINE(dsp, scriptsource, name, fn, kinds)
ZO_DSP_SCRIPT(GEN_ZO_DSP_DEFINE)

static const zo_tvubreg scripttable[] = {
#define GEN_ZO_DSP_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(dsp, "zo_dsp_", name, kind)
    ZO_DSP_SCRIPT(GEN_ZO_DSP_ENTRY)};
// A row added to or removed from the list stops the build here until the count is updated; the
// literal in zo_dsp_ginstall must change with it.
static_assert(sizeof(scripttable) / sizeof(scripttable[0]) == 25, "25 script functions");

void zo_dsp_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, scripttable, 25);
}
