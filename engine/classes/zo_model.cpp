// The model wrapper's methods that take a base: defined where both classes are complete.
#include "engine/classes/zo_model.h"

#include "engine/classes/zo_base.h"
#include "engine/classes/zo_scn3d.h"

zo_model *zo_model::load(zo_base *base, const char *name)
{
    return getparentclass(zo_model_load(base->getbaseclass(), name));
}

void zo_model::insertskin(zo_base *base, zo_scn3d *scene) const
{
    zo_model_insertskin(base->getbaseclass(), record, scene->getbaseclass());
}
