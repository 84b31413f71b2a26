// Point transforms: this platform has no transform unit of its own, so each job goes
// to the 3D core's software transform of the same name through the class layer.
#include "engine/classes/zo_eng3d.h"
#include "platform/wii/zo_lowdriver.h"

// clang-format off
#define LOWDRIVER_TRANSFORMS(X) \
    X(rotatepts2d) \
    X(rotateblendpts2d) \
    X(rotatepts2dfix) \
    X(rotateblendpts2dfix) \
    X(rotatepts3d) \
    X(rotatepts3dfix) \
    X(rotateblendpts3d) \
    X(rotateblendpts3dfix) \
    X(rotatenorm3d) \
    X(rotateblendnorm3d) \
    X(morph3d)
// clang-format on

#define GEN_LOWDRIVER_TRANSFORM(name)                                                              \
    int32_t zo_lowdriver_##name(void *job)                                                         \
    {                                                                                              \
        zo_eng3d::name(static_cast<zo_tdrivertransform *>(job));                                   \
        return 0;                                                                                  \
    }
LOWDRIVER_TRANSFORMS(GEN_LOWDRIVER_TRANSFORM)
