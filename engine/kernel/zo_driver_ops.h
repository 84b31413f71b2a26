// The driver's operations as one X-macro list: it generates the declarations,
// the dispatchers, the hook-slot names and the script registrations and wrappers.
//
// Row: ZO_DRIVER_OP(form, result, name, (parameters), (arguments), "kinds")
//   form  GEN   dispatcher generated from the row
//         OWN   native body written by hand (zo_driver.cpp); wrapper and
//               registration still come from the row
//         HOOK  hook slot only: no operation, no script binding
//   kinds one letter per argument, in argument order (argument i is callback
//         parameter slot i):
//         i int   f float   p pointer   o pointer the script wrapper refuses null
//         t text  n file name (a converted copy goes to the hook or low driver)
//         b text buffer filled by the platform
//         r text buffer filled by the platform, then converted back to engine form
//         I int* out (read back from its slot)   P void** out (read back)
//         F float* in-out (stored, read back)    G float* out (read back)
// Rows are in the order of the registry's driver hook names.
// The result's script kind follows the C++ result type (int, float, pointer).

#ifndef ZO_DRIVER_OP
#error "define ZO_DRIVER_OP before including zo_driver_ops.h"
#endif

// Turns each driver operation into one macro call, so an includer defines ZO_DRIVER_OP, includes
// the list and gets its own expansion of every row. There is no include guard, because the list is
// meant to be expanded again under another definition; zo_driver.h undefines the macro afterwards
// for that reason. That header pastes the form onto a helper name: the sleep row becomes int32_t
// zo_driver_sleep(int32_t milliseconds), while HOOK rows such as extgetlong expand to nothing.
// Parameter and argument lists keep their parentheses so that their commas don't split the macro's
// arguments. A changed OWN signature must also be changed in its handwritten body, such as
// zo_driver_memorycardsave.
ZO_DRIVER_OP(OWN, int32_t, ginstall, (zo_tvub * script), (script), "o")
ZO_DRIVER_OP(OWN, zo_texternplugin *, start,
             (int32_t startvalue, const char *commandline, int32_t memorysize,
              zo_tdriverstartfunction startfunction, zo_tdriverallocfunction allocfunction,
              zo_tdriverfreefunction freefunction, zo_tdriverresizefunction resizefunction,
              void *platformdata),
             (startvalue, commandline, memorysize, startfunction, allocfunction, freefunction,
              resizefunction, platformdata),
             "itippppp")
ZO_DRIVER_OP(OWN, int32_t, stop, (zo_texternplugin * table, void *stopvalue), (table, stopvalue),
             "op")
ZO_DRIVER_OP(OWN, zo_texternplugin *, setexternplugin, (zo_texternplugin * table), (table), "o")
ZO_DRIVER_OP(GEN, zo_texternplugin *, getexternplugin, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, getmachinetype, (), (), "")
ZO_DRIVER_OP(GEN, char *, getmachinename, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, gethardwareserial, (char *buffer), (buffer), "b")
ZO_DRIVER_OP(GEN, int32_t, getdate, (int32_t * day, int32_t *time), (day, time), "II")
ZO_DRIVER_OP(GEN, int32_t, isconsolemode, (), (), "")
ZO_DRIVER_OP(GEN, float, getznearlimit, (), (), "")
ZO_DRIVER_OP(GEN, float, getzfarlimit, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, screensetmode, (int32_t mode), (mode), "i")
ZO_DRIVER_OP(GEN, int32_t, readinput, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, screenflush2d, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, screenflush3d, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, getexecutablefilename, (char *buffer), (buffer), "r")
ZO_DRIVER_OP(GEN, int32_t, printconsol, (const char *text), (text), "t")
ZO_DRIVER_OP(GEN, int32_t, inputconsol, (const char *prompt, char *buffer), (prompt, buffer), "tb")
ZO_DRIVER_OP(OWN, int32_t, messagebox, (const char *text), (text), "t")
ZO_DRIVER_OP(GEN, int32_t, inkey, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, installkeyboard, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, uninstallkeyboard, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, getfasttimer, (), (), "")
ZO_DRIVER_OP(OWN, int32_t, gettimer, (), (), "")
ZO_DRIVER_OP(OWN, float, getftimer, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, settimer, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, resettimer, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, sleep, (int32_t milliseconds), (milliseconds), "i")
ZO_DRIVER_OP(GEN, float, sqrt, (float x), (x), "f")
ZO_DRIVER_OP(GEN, float, fastsqrt, (float x), (x), "f")
ZO_DRIVER_OP(OWN, void *, memalloc, (int32_t size), (size), "i")
ZO_DRIVER_OP(OWN, int32_t, memdealloc, (void *block), (block), "p")
ZO_DRIVER_OP(OWN, void *, memrealloc, (void *block, int32_t size), (block, size), "pi")
ZO_DRIVER_OP(GEN, int32_t, convertnametofilesystem, (char *buffer), (buffer), "b")
ZO_DRIVER_OP(GEN, int32_t, convertnamefromfilesystem, (char *buffer), (buffer), "b")
ZO_DRIVER_OP(GEN, void *, fileopen, (const char *name, int32_t mode, int32_t *size),
             (name, mode, size), "niI")
ZO_DRIVER_OP(GEN, int32_t, fileread, (void *handle, void *buffer, int32_t bytes),
             (handle, buffer, bytes), "ppi")
ZO_DRIVER_OP(GEN, int32_t, fileisasyncready, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, filereadasync, (void *handle, void *buffer, int32_t bytes),
             (handle, buffer, bytes), "ppi")
ZO_DRIVER_OP(GEN, int32_t, fileasyncstop, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, filewrite, (void *handle, const void *buffer, int32_t bytes),
             (handle, buffer, bytes), "ppi")
ZO_DRIVER_OP(GEN, int32_t, fileseek, (void *handle, int32_t offset, int32_t origin),
             (handle, offset, origin), "pii")
ZO_DRIVER_OP(GEN, int32_t, filetell, (void *handle), (handle), "p")
ZO_DRIVER_OP(GEN, int32_t, fileclose, (void *handle), (handle), "p")
ZO_DRIVER_OP(GEN, int32_t, filekill, (const char *name), (name), "n")
ZO_DRIVER_OP(GEN, int32_t, getfirstfile, (char *buffer), (buffer), "r")
ZO_DRIVER_OP(GEN, int32_t, getnextfile, (char *buffer), (buffer), "r")
ZO_DRIVER_OP(GEN, int32_t, closegetfile, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, getfirstdirectory, (char *buffer), (buffer), "r")
ZO_DRIVER_OP(GEN, int32_t, getnextdirectory, (char *buffer), (buffer), "r")
ZO_DRIVER_OP(GEN, int32_t, closegetdirectory, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, getfirstvolume, (char *buffer), (buffer), "r")
ZO_DRIVER_OP(GEN, int32_t, getnextvolume, (char *buffer), (buffer), "r")
ZO_DRIVER_OP(GEN, int32_t, closegetvolume, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, getcurrentdirectory, (char *buffer), (buffer), "r")
ZO_DRIVER_OP(GEN, int32_t, setcurrentdirectory, (const char *name), (name), "n")
ZO_DRIVER_OP(GEN, int32_t, setrootdirectory, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, setparentdirectory, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, createdirectory, (const char *name), (name), "n")
ZO_DRIVER_OP(GEN, int32_t, deletedirectory, (const char *name), (name), "n")
ZO_DRIVER_OP(GEN, int32_t, getcurrentvolume, (char *buffer), (buffer), "r")
ZO_DRIVER_OP(GEN, int32_t, setcurrentvolume, (const char *name), (name), "n")
ZO_DRIVER_OP(OWN, int32_t, memorycardload, (const char *name, void **data, int32_t *size),
             (name, data, size), "tPI")
ZO_DRIVER_OP(OWN, int32_t, memorycardsave,
             (const char *name, void *data, int32_t size, int32_t method),
             (name, data, size, method), "tpii")
ZO_DRIVER_OP(GEN, void *, openlibrary, (const char *name), (name), "n")
ZO_DRIVER_OP(GEN, void *, getlibrary, (void *library, const char *name), (library, name), "ot")
ZO_DRIVER_OP(GEN, int32_t, closelibrary, (void *library), (library), "o")
ZO_DRIVER_OP(GEN, int32_t, execute, (const char *name, const char *arguments), (name, arguments),
             "nt")
ZO_DRIVER_OP(GEN, int32_t, run, (const char *name, const char *arguments), (name, arguments), "nt")
ZO_DRIVER_OP(GEN, int32_t, exception, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, exit, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, issoundenabled, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, soundinit, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, soundreset, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, soundplay,
             (void *sound, int32_t volume, int32_t pitch, int32_t panning, int32_t flags),
             (sound, volume, pitch, panning, flags), "piiii")
ZO_DRIVER_OP(GEN, int32_t, soundstop, (int32_t slot), (slot), "i")
ZO_DRIVER_OP(GEN, int32_t, soundupdate,
             (int32_t slot, int32_t volume, int32_t pitch, int32_t panning),
             (slot, volume, pitch, panning), "iiii")
ZO_DRIVER_OP(GEN, int32_t, soundpause, (int32_t slot), (slot), "i")
ZO_DRIVER_OP(GEN, int32_t, soundresume, (int32_t slot), (slot), "i")
ZO_DRIVER_OP(GEN, int32_t, soundmixer, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, soundgetstate, (int32_t slot), (slot), "i")
ZO_DRIVER_OP(GEN, int32_t, soundgetpos, (int32_t slot), (slot), "i")
ZO_DRIVER_OP(GEN, int32_t, soundgetvolume, (int32_t slot), (slot), "i")
ZO_DRIVER_OP(GEN, int32_t, soundgetpitch, (int32_t slot), (slot), "i")
ZO_DRIVER_OP(GEN, int32_t, soundgetpanning, (int32_t slot), (slot), "i")
ZO_DRIVER_OP(GEN, int32_t, soundinitdoublebuffer,
             (void *buffer, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e),
             (buffer, a, b, c, d, e), "piiiii")
ZO_DRIVER_OP(GEN, int32_t, soundwritedoublebuffer, (void *data, int32_t a, int32_t b), (data, a, b),
             "pii")
ZO_DRIVER_OP(GEN, int32_t, soundresetdoublebuffer, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, threadcreate, (zo_tdriverthreadfunction function, void *argument),
             (function, argument), "pp")
ZO_DRIVER_OP(GEN, int32_t, networkinstall, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, networkuninstall, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, networkisenabled, (), (), "")
ZO_DRIVER_OP(OWN, void *, networkserverconnect, (const char *address), (address), "t")
ZO_DRIVER_OP(GEN, void *, networkclientconnect, (const char *address), (address), "t")
ZO_DRIVER_OP(GEN, int32_t, networkdisconnect, (void *connection), (connection), "p")
ZO_DRIVER_OP(GEN, int32_t, networkread, (void *connection, void *buffer, int32_t bytes),
             (connection, buffer, bytes), "ppi")
ZO_DRIVER_OP(GEN, int32_t, networkwrite, (void *connection, void *buffer, int32_t bytes),
             (connection, buffer, bytes), "ppi")
ZO_DRIVER_OP(GEN, int32_t, networkgetstatus, (void *connection), (connection), "p")
ZO_DRIVER_OP(GEN, int32_t, dspfill, (void *destination, int32_t value, int32_t bytes),
             (destination, value, bytes), "pii")
ZO_DRIVER_OP(GEN, int32_t, dspmove, (const void *source, void *destination, int32_t bytes),
             (source, destination, bytes), "ppi")
ZO_DRIVER_OP(GEN, int32_t, rotatepts2d, (zo_tdrivertransform * job), (job), "o")
ZO_DRIVER_OP(GEN, int32_t, rotateblendpts2d, (zo_tdrivertransform * job), (job), "o")
ZO_DRIVER_OP(GEN, int32_t, rotatepts2dfix, (zo_tdrivertransform * job), (job), "o")
ZO_DRIVER_OP(GEN, int32_t, rotateblendpts2dfix, (zo_tdrivertransform * job), (job), "o")
ZO_DRIVER_OP(GEN, int32_t, rotatepts3d, (zo_tdrivertransform * job), (job), "o")
ZO_DRIVER_OP(GEN, int32_t, rotatepts3dfix, (zo_tdrivertransform * job), (job), "o")
ZO_DRIVER_OP(GEN, int32_t, rotateblendpts3d, (zo_tdrivertransform * job), (job), "o")
ZO_DRIVER_OP(GEN, int32_t, rotateblendpts3dfix, (zo_tdrivertransform * job), (job), "o")
ZO_DRIVER_OP(GEN, int32_t, rotatenorm3d, (zo_tdrivertransform * job), (job), "o")
ZO_DRIVER_OP(GEN, int32_t, rotateblendnorm3d, (zo_tdrivertransform * job), (job), "o")
ZO_DRIVER_OP(GEN, int32_t, morph3d, (zo_tdrivertransform * job), (job), "o")
ZO_DRIVER_OP(GEN, int32_t, render3dinstall, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, render3duninstall, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, render3dstart, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, render3dstop, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, render3dshader,
             (void *material, int32_t alpha, int32_t blendmode, int32_t extra),
             (material, alpha, blendmode, extra), "piii")
ZO_DRIVER_OP(GEN, int32_t, render3dbegin, (int32_t count), (count), "i")
ZO_DRIVER_OP(GEN, int32_t, render3dvertex,
             (float x, float y, float z, float red, float green, float blue, float u, float v),
             (x, y, z, red, green, blue, u, v), "ffffffff")
ZO_DRIVER_OP(GEN, int32_t, render3dend, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, render3dclearscreen, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, render3dsetstaticcamera,
             (float x, float y, float z, int32_t anglex, int32_t angley, int32_t anglez),
             (x, y, z, anglex, angley, anglez), "fffiii")
ZO_DRIVER_OP(GEN, int32_t, render3daddstaticlight,
             (float x, float y, float z, float range, int32_t red, int32_t green, int32_t blue),
             (x, y, z, range, red, green, blue), "ffffiii")
ZO_DRIVER_OP(GEN, void *, render3dloadstaticgeom, (void *scene), (scene), "p")
ZO_DRIVER_OP(GEN, int32_t, render3dunloadstaticgeom, (void *handle), (handle), "p")
ZO_DRIVER_OP(GEN, int32_t, render3ddrawstaticgeom, (void *handle), (handle), "p")
ZO_DRIVER_OP(GEN, void *, render3dloaddynamicgeom, (void *scene), (scene), "p")
ZO_DRIVER_OP(GEN, int32_t, render3dunloaddynamicgeom, (void *handle), (handle), "p")
ZO_DRIVER_OP(GEN, int32_t, render3ddrawdynamicgeom, (void *handle), (handle), "p")
ZO_DRIVER_OP(GEN, int32_t, render3dteststaticcol3dcylinder,
             (void *geometry, int32_t value, float a, float b, float c, float d, float *x, float *y,
              float *z, float *out1, float *out2, float *out3),
             (geometry, value, a, b, c, d, x, y, z, out1, out2, out3), "oiffffFFFGGG")
ZO_DRIVER_OP(GEN, int32_t, render3dteststaticcol3dsphere,
             (void *geometry, int32_t value, float a, float b, float c, float d, float *x, float *y,
              float *z, float *out1, float *out2, float *out3),
             (geometry, value, a, b, c, d, x, y, z, out1, out2, out3), "oiffffFFFGGG")
ZO_DRIVER_OP(GEN, int32_t, render3dloadmaterial, (int32_t count, void *materials),
             (count, materials), "ip")
ZO_DRIVER_OP(GEN, int32_t, render3dunloadmaterial, (int32_t count, void *materials),
             (count, materials), "ip")
ZO_DRIVER_OP(GEN, int32_t, render3dgettexturesize, (void *material), (material), "o")
ZO_DRIVER_OP(GEN, int32_t, render3dscreencapture, (void *buffer, int32_t width, int32_t height),
             (buffer, width, height), "pii")
ZO_DRIVER_OP(GEN, int32_t, render3dupdatematerial,
             (void *material, void *pixels, int32_t width, int32_t height),
             (material, pixels, width, height), "ppii")
ZO_DRIVER_OP(GEN, int32_t, render3dscreentomaterial, (void *material), (material), "p")
ZO_DRIVER_OP(GEN, int32_t, isextexist, (int32_t code), (code), "i")
ZO_DRIVER_OP(GEN, int32_t, extrun, (int32_t code), (code), "i")
ZO_DRIVER_OP(GEN, int32_t, extgetint, (int32_t code), (code), "i")
ZO_DRIVER_OP(GEN, float, extgetfloat, (int32_t code), (code), "i")
ZO_DRIVER_OP(HOOK, int32_t, extgetlong, (), (), "")
ZO_DRIVER_OP(GEN, void *, extgetvoid, (int32_t code), (code), "i")
ZO_DRIVER_OP(GEN, int32_t, extsetint, (int32_t code, int32_t value), (code, value), "ii")
ZO_DRIVER_OP(GEN, int32_t, extsetfloat, (int32_t code, float value), (code, value), "if")
ZO_DRIVER_OP(HOOK, int32_t, extsetlong, (), (), "")
ZO_DRIVER_OP(GEN, int32_t, extsetvoid, (int32_t code, void *value), (code, value), "ip")
