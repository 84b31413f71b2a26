// Operations of the low driver that answer without platform work: those this platform
// does not offer (streaming, static lights, collision against compiled geometry).
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

// No streaming on this platform.
int32_t zo_lowdriver_soundinitdoublebuffer(void *, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return -1;
}
int32_t zo_lowdriver_soundwritedoublebuffer(void *, int32_t, int32_t)
{
    return -1;
}
int32_t zo_lowdriver_soundresetdoublebuffer()
{
    return 0;
}

// Hardware 3D drawing: install, uninstall, clear, static lights and the collision
// tests are nothing on this platform; the static camera is kept in the state.
int32_t zo_lowdriver_render3dinstall()
{
    return 0;
}
int32_t zo_lowdriver_render3duninstall()
{
    return 0;
}
int32_t zo_lowdriver_render3dclearscreen()
{
    return 0;
}
int32_t zo_lowdriver_render3daddstaticlight(float, float, float, float, int32_t, int32_t, int32_t)
{
    return 0;
}
int32_t zo_lowdriver_render3dteststaticcol3dcylinder(void *, int32_t, float, float, float, float,
                                                     float *, float *, float *, float *, float *,
                                                     float *)
{
    return 0;
}
int32_t zo_lowdriver_render3dteststaticcol3dsphere(void *, int32_t, float, float, float, float,
                                                   float *, float *, float *, float *, float *,
                                                   float *)
{
    return 0;
}

int32_t zo_lowdriver_render3dsetstaticcamera(float x, float y, float z, int32_t anglex,
                                             int32_t angley, int32_t anglez)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    g.cameraposition[0] = x;
    g.cameraposition[1] = y;
    g.cameraposition[2] = z;
    g.cameraangle[0] = anglex;
    g.cameraangle[1] = angley;
    g.cameraangle[2] = anglez;
    return 0;
}
