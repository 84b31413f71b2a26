// Shared end of the script fuzz targets: once everything was released, the runtime
// and the compiler's state must be empty and no file left open.
#pragma once

#include "fuzz/file_fuzz.h"

#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vub.h"

#include <cstdlib>

static void vubfuzz_checkempty()
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (g->compiling || g->constant || g->nbclass != 0 || g->nblink != 0 || g->nbvariable != 0 ||
        g->callstack || g->datastack || st->nbpending != 0 || st->keywordnames || st->source ||
        st->definenames || st->functionnames || st->nbfunction != 0 || st->nbgroup != 0)
        abort();
    filefuzz_checkclean();
}
