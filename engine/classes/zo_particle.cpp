// The particle facade's launch, which takes a base wrapper.
#include "engine/classes/zo_particle.h"

#include "engine/classes/zo_base.h"

int32_t zo_particle::launch(zo_base *base, int32_t count)
{
    return zo_particle_launch(base->getbaseclass(), count);
}
