// Class-layer facade of the particle template: static methods that are the particle
// module's setters themselves.
#pragma once

#include "engine/3d/render/zo_particle.h"
#include "engine/classes/zo_classforward.h"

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
};
