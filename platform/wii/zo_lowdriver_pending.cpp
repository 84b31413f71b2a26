// Operations whose platform side comes with later parts of the low driver (voices,
// hardware drawing, remotes, the HOME menu). Until then each answers its neutral or
// failure value.
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

// Sound voices.
int32_t zo_lowdriver_issoundenabled()
{
    return 0;
} // not provided yet: voices
int32_t zo_lowdriver_soundinit()
{
    return -1;
} // not provided yet: voices
int32_t zo_lowdriver_soundreset()
{
    return 0;
} // not provided yet: voices
int32_t zo_lowdriver_soundplay(void *, int32_t, int32_t, int32_t, int32_t)
{
    return -1; // not provided yet: voices
}
int32_t zo_lowdriver_soundstop(int32_t)
{
    return 0;
} // not provided yet: voices
int32_t zo_lowdriver_soundupdate(int32_t, int32_t, int32_t, int32_t)
{
    return 0;
} // not provided yet: voices
int32_t zo_lowdriver_soundpause(int32_t)
{
    return 0;
} // not provided yet: voices
int32_t zo_lowdriver_soundresume(int32_t)
{
    return 0;
} // not provided yet: voices
int32_t zo_lowdriver_soundmixer()
{
    return 0;
} // not provided yet: voices
int32_t zo_lowdriver_soundgetstate(int32_t)
{
    return 0;
} // not provided yet: voices
int32_t zo_lowdriver_soundgetpos(int32_t)
{
    return 0;
} // not provided yet: voices
int32_t zo_lowdriver_soundgetvolume(int32_t)
{
    return 0;
} // not provided yet: voices
int32_t zo_lowdriver_soundgetpitch(int32_t)
{
    return 0;
} // not provided yet: voices
int32_t zo_lowdriver_soundgetpanning(int32_t)
{
    return 0;
} // not provided yet: voices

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

// Hardware 3D drawing. Install, uninstall, clear, static lights and the collision
// tests are nothing on this platform; the rest is drawing still to come.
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

int32_t zo_lowdriver_render3dstart()
{
    return 0;
} // not provided yet: hardware drawing
int32_t zo_lowdriver_render3dstop()
{
    return 0;
} // not provided yet: hardware drawing
int32_t zo_lowdriver_render3dshader(void *, int32_t, int32_t, int32_t)
{
    return 0;
} // not provided yet: hardware drawing
int32_t zo_lowdriver_render3dbegin(int32_t)
{
    return 0;
} // not provided yet: hardware drawing
int32_t zo_lowdriver_render3dvertex(float, float, float, float, float, float, float, float)
{
    return 0; // not provided yet: hardware drawing
}
int32_t zo_lowdriver_render3dend()
{
    return 0;
} // not provided yet: hardware drawing
void *zo_lowdriver_render3dloadstaticgeom(void *)
{
    return nullptr;
} // not provided yet: display lists
int32_t zo_lowdriver_render3dunloadstaticgeom(void *)
{
    return 0;
} // not provided yet: display lists
int32_t zo_lowdriver_render3ddrawstaticgeom(void *)
{
    return 0;
} // not provided yet: display lists
void *zo_lowdriver_render3dloaddynamicgeom(void *)
{
    return nullptr;
} // not provided yet: vertex arrays
int32_t zo_lowdriver_render3dunloaddynamicgeom(void *)
{
    return 0;
} // not provided yet: vertex arrays
int32_t zo_lowdriver_render3ddrawdynamicgeom(void *)
{
    return 0;
} // not provided yet: vertex arrays
int32_t zo_lowdriver_render3dloadmaterial(int32_t, void *)
{
    return 0;
} // not provided yet: textures
int32_t zo_lowdriver_render3dunloadmaterial(int32_t, void *)
{
    return 0;
} // not provided yet: textures
int32_t zo_lowdriver_render3dgettexturesize(void *)
{
    return 0;
} // not provided yet: textures
int32_t zo_lowdriver_render3dscreencapture(void *, int32_t, int32_t)
{
    return 0;
} // not provided yet: frame capture
int32_t zo_lowdriver_render3dupdatematerial(void *, void *, int32_t, int32_t)
{
    return 0;
} // not provided yet: textures
int32_t zo_lowdriver_render3dscreentomaterial(void *)
{
    return 0;
} // not provided yet: frame capture

// Remotes and the HOME button menu.
void zo_lowdriver::readjoystick() {} // not provided yet: remote reading
int32_t zo_lowdriver_checkpaderror(int32_t, KPADStatus *)
{
    return 1;
} // not provided yet: pad errors
int32_t zo_lowdriver_homemenu()
{
    return 0;
} // not provided yet: HOME menu
