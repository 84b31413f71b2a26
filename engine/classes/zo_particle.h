// Class-layer facade of the particle template: static methods that are the particle
// module's setters themselves, and the instance setter that takes a model wrapper.
#pragma once

#include "engine/3d/render/zo_particle.h"
#include "engine/classes/zo_classforward.h"
#include "engine/classes/zo_model.h"

class zo_base;

// clang-format off
#define ZO_PARTICLE_CLASS(X) \
    X(particle, setflag) \
    X(particle, setpos) \
    X(particle, setang) \
    X(particle, setemitersize) \
    X(particle, setvector) \
    X(particle, setrotation) \
    X(particle, setglobalcolor) \
    X(particle, setstartcolor) \
    X(particle, setcolor) \
    X(particle, setscale) \
    X(particle, setgravity)
// clang-format on

class zo_particle
{
public:
    zo_particle() = delete;
    ZO_PARTICLE_CLASS(ZO_CLASS_STATIC)

    // A null model wrapper gives a null entry.
    static void setinstance(zo_model *model, int32_t material, int32_t rendermode, float mapu,
                            float mapv, float mapspan, float size)
    {
        zo_particle_setinstance(model ? model->getbaseclass() : nullptr, material, rendermode, mapu,
                                mapv, mapspan, size);
    }
    // count particles from the template into the base's list; -1 for a negative count or
    // a base without a particle list.
    static int32_t launch(zo_base *base, int32_t count);
};
