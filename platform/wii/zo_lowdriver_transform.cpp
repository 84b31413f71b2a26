// Point transforms: this platform has no transform unit of its own, so each job goes
// to the 3D core's software transform of the same name through the class layer.
#include "engine/classes/zo_eng3d.h"
#include "platform/wii/zo_lowdriver.h"

#define GEN_LOWDRIVER_TRANSFORM(name)                                                              \
    int32_t zo_lowdriver_##name(void *job)                                                         \
    {                                                                                              \
        zo_eng3d::name(static_cast<zo_tdrivertransform *>(job));                                   \
        return 0;                                                                                  \
    }
ZO_ENG3D_TRANSFORMS(GEN_LOWDRIVER_TRANSFORM)
