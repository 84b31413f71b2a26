// Class-layer facade of the memory-block routines.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/kernel/zo_dsp.h"

// clang-format off
#define ZO_DSP_CLASS(X) \
    X(dsp, fill) \
    X(dsp, move) \
    X(dsp, getcrc)
// clang-format on

class zo_dsp
{
public:
    zo_dsp() = delete;
    ZO_DSP_CLASS(ZO_CLASS_STATIC)
};
