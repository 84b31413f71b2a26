// The console low driver: every platform operation that the engine's driver
// boundary calls when no plug-in hook replaces it, carried out on the console SDK.
#pragma once

#include <cstdint>

// Conventions of this interface. The system's int and long are int32_t; text
// buffers written by an operation are 512-byte buffers; every other pointer
// (handles, records of other modules, function addresses) is passed as void*
// so that the driver boundary can forward its parameter slots unchanged.

// Life cycle: install, then the engine's memory manager starts, then start.
int32_t zo_lowdriver_install();
int32_t zo_lowdriver_start(int32_t value, void *data);
int32_t zo_lowdriver_stop(void *value);
[[noreturn]] int32_t zo_lowdriver_uninstall();
int32_t zo_lowdriver_ginstall(void *script);
void *zo_lowdriver_getexternplugin();
void *zo_lowdriver_setexternplugin(void *plugin);

// System, console and machine facts.
int32_t zo_lowdriver_getmachinetype();
char *zo_lowdriver_getmachinename();
int32_t zo_lowdriver_gethardwareserial(char *out);
int32_t zo_lowdriver_getdate(int32_t *day, int32_t *time);
int32_t zo_lowdriver_isconsolemode();
int32_t zo_lowdriver_getexecutablefilename(char *out);
int32_t zo_lowdriver_printconsol(const char *text);
int32_t zo_lowdriver_inputconsol(const char *prompt, char *out);
int32_t zo_lowdriver_messagebox(const char *text);
float zo_lowdriver_getznearlimit();
float zo_lowdriver_getzfarlimit();
float zo_lowdriver_sqrt(float x);
float zo_lowdriver_fastsqrt(float x);

// Screen, input and frame timer.
int32_t zo_lowdriver_screensetmode(int32_t mode);
int32_t zo_lowdriver_screenflush2d();
int32_t zo_lowdriver_screenflush3d();
int32_t zo_lowdriver_readinput();
int32_t zo_lowdriver_inkey();
int32_t zo_lowdriver_installkeyboard();
int32_t zo_lowdriver_uninstallkeyboard();
// 1 when the host input source is headless and has nothing left to give (see
// platform/sdk/sdk_input.h), else 0; the pointer module's modal loops test it.
int32_t zo_lowdriver_isinputclosed();
int32_t zo_lowdriver_getfasttimer();
int32_t zo_lowdriver_gettimer();
float zo_lowdriver_getftimer();
int32_t zo_lowdriver_settimer();
int32_t zo_lowdriver_resettimer();
int32_t zo_lowdriver_sleep(int32_t milliseconds);

// Raw memory (the driver heap over the first memory bank).
void *zo_lowdriver_memalloc(int32_t size);
int32_t zo_lowdriver_memdealloc(void *block);
void *zo_lowdriver_memrealloc(void *block, int32_t size);

// Block services, libraries, programs, threads, ending.
int32_t zo_lowdriver_dspfill(void *destination, int32_t value, int32_t bytes);
int32_t zo_lowdriver_dspmove(const void *source, void *destination, int32_t bytes);
void *zo_lowdriver_openlibrary(const char *name);
void *zo_lowdriver_getlibrary(void *library, const char *name);
int32_t zo_lowdriver_closelibrary(void *library);
int32_t zo_lowdriver_execute(const char *name, const char *arguments);
int32_t zo_lowdriver_run(const char *name, const char *arguments);
int32_t zo_lowdriver_threadcreate(void *function, void *argument); // function: void (*)(void *)
[[noreturn]] int32_t zo_lowdriver_exception();
[[noreturn]] int32_t zo_lowdriver_exit();

// Disc files, directories and volumes. A file handle is the driver's open-file record.
int32_t zo_lowdriver_convertnametofilesystem(char *name);
int32_t zo_lowdriver_convertnamefromfilesystem(char *name);
void *zo_lowdriver_fileopen(const char *name, int32_t mode, int32_t *length);
int32_t zo_lowdriver_fileread(void *handle, void *destination, int32_t bytes);
int32_t zo_lowdriver_filereadasync(void *handle, void *destination, int32_t bytes);
int32_t zo_lowdriver_fileisasyncready();
int32_t zo_lowdriver_fileasyncstop();
int32_t zo_lowdriver_filewrite(void *handle, const void *source, int32_t bytes);
int32_t zo_lowdriver_fileseek(void *handle, int32_t offset, int32_t origin);
int32_t zo_lowdriver_filetell(void *handle);
int32_t zo_lowdriver_fileclose(void *handle);
// Closes a file opened for writing without putting what was written in the file's
// place (the file stays as it was; answers -1); other files are closed as usual.
int32_t zo_lowdriver_fileabandon(void *handle);
int32_t zo_lowdriver_filekill(const char *name);
int32_t zo_lowdriver_getfirstfile(char *out);
int32_t zo_lowdriver_getnextfile(char *out);
int32_t zo_lowdriver_closegetfile();
int32_t zo_lowdriver_getfirstdirectory(char *out);
int32_t zo_lowdriver_getnextdirectory(char *out);
int32_t zo_lowdriver_closegetdirectory();
int32_t zo_lowdriver_getfirstvolume(char *out);
int32_t zo_lowdriver_getnextvolume(char *out);
int32_t zo_lowdriver_closegetvolume();
int32_t zo_lowdriver_getcurrentdirectory(char *out);
int32_t zo_lowdriver_setcurrentdirectory(const char *name);
int32_t zo_lowdriver_setrootdirectory();
int32_t zo_lowdriver_setparentdirectory();
int32_t zo_lowdriver_createdirectory(const char *name);
int32_t zo_lowdriver_deletedirectory(const char *name);
int32_t zo_lowdriver_getcurrentvolume(char *out);
int32_t zo_lowdriver_setcurrentvolume(const char *name);

// Saves in flash memory.
int32_t zo_lowdriver_memorycardsave(const char *name, void *block, int32_t length);
int32_t zo_lowdriver_memorycardload(const char *name, void **block, int32_t *length);

// Sound voices.
int32_t zo_lowdriver_issoundenabled();
int32_t zo_lowdriver_soundinit();
int32_t zo_lowdriver_soundreset();
int32_t zo_lowdriver_soundplay(void *sound, int32_t volume, int32_t pitch, int32_t panning,
                               int32_t flags);
int32_t zo_lowdriver_soundstop(int32_t slot);
int32_t zo_lowdriver_soundupdate(int32_t slot, int32_t volume, int32_t pitch, int32_t panning);
int32_t zo_lowdriver_soundpause(int32_t slot);
int32_t zo_lowdriver_soundresume(int32_t slot);
int32_t zo_lowdriver_soundmixer();
int32_t zo_lowdriver_soundgetstate(int32_t slot);
int32_t zo_lowdriver_soundgetpos(int32_t slot);
int32_t zo_lowdriver_soundgetvolume(int32_t slot);
int32_t zo_lowdriver_soundgetpitch(int32_t slot);
int32_t zo_lowdriver_soundgetpanning(int32_t slot);
int32_t zo_lowdriver_soundinitdoublebuffer(void *buffer, int32_t a, int32_t b, int32_t c, int32_t d,
                                           int32_t e);
int32_t zo_lowdriver_soundwritedoublebuffer(void *data, int32_t a, int32_t b);
int32_t zo_lowdriver_soundresetdoublebuffer();

// Network (absent on this platform).
int32_t zo_lowdriver_networkinstall();
int32_t zo_lowdriver_networkuninstall();
int32_t zo_lowdriver_networkisenabled();
void *zo_lowdriver_networkclientconnect(const char *address);
int32_t zo_lowdriver_networkdisconnect(void *connection);
int32_t zo_lowdriver_networkread(void *connection, void *buffer, int32_t bytes);
int32_t zo_lowdriver_networkwrite(void *connection, void *buffer, int32_t bytes);
int32_t zo_lowdriver_networkgetstatus(void *connection);

// Point transforms: each hands its job (a zo_tdrivertransform) to the 3D core.
int32_t zo_lowdriver_rotatepts2d(void *job);
int32_t zo_lowdriver_rotateblendpts2d(void *job);
int32_t zo_lowdriver_rotatepts2dfix(void *job);
int32_t zo_lowdriver_rotateblendpts2dfix(void *job);
int32_t zo_lowdriver_rotatepts3d(void *job);
int32_t zo_lowdriver_rotatepts3dfix(void *job);
int32_t zo_lowdriver_rotateblendpts3d(void *job);
int32_t zo_lowdriver_rotateblendpts3dfix(void *job);
int32_t zo_lowdriver_rotatenorm3d(void *job);
int32_t zo_lowdriver_rotateblendnorm3d(void *job);
int32_t zo_lowdriver_morph3d(void *job);

// Hardware 3D drawing.
int32_t zo_lowdriver_render3dinstall();
int32_t zo_lowdriver_render3duninstall();
int32_t zo_lowdriver_render3dstart();
int32_t zo_lowdriver_render3dstop();
int32_t zo_lowdriver_render3dshader(void *material, int32_t alpha, int32_t blend, int32_t extra);
int32_t zo_lowdriver_render3dbegin(int32_t count);
int32_t zo_lowdriver_render3dvertex(float x, float y, float z, float red, float green, float blue,
                                    float u, float v);
int32_t zo_lowdriver_render3dend();
int32_t zo_lowdriver_render3dclearscreen();
int32_t zo_lowdriver_render3dsetstaticcamera(float x, float y, float z, int32_t anglex,
                                             int32_t angley, int32_t anglez);
int32_t zo_lowdriver_render3daddstaticlight(float x, float y, float z, float range, int32_t red,
                                            int32_t green, int32_t blue);
void *zo_lowdriver_render3dloadstaticgeom(void *scene);
int32_t zo_lowdriver_render3dunloadstaticgeom(void *handle);
int32_t zo_lowdriver_render3ddrawstaticgeom(void *handle);
void *zo_lowdriver_render3dloaddynamicgeom(void *scene);
int32_t zo_lowdriver_render3dunloaddynamicgeom(void *handle);
int32_t zo_lowdriver_render3ddrawdynamicgeom(void *handle);
int32_t zo_lowdriver_render3dteststaticcol3dcylinder(void *geometry, int32_t value, float a,
                                                     float b, float c, float d, float *x, float *y,
                                                     float *z, float *out1, float *out2,
                                                     float *out3);
int32_t zo_lowdriver_render3dteststaticcol3dsphere(void *geometry, int32_t value, float a, float b,
                                                   float c, float d, float *x, float *y, float *z,
                                                   float *out1, float *out2, float *out3);
int32_t zo_lowdriver_render3dloadmaterial(int32_t count, void *materials);
int32_t zo_lowdriver_render3dunloadmaterial(int32_t count, void *materials);
int32_t zo_lowdriver_render3dgettexturesize(void *material);
int32_t zo_lowdriver_render3dscreencapture(void *buffer, int32_t width, int32_t height);
int32_t zo_lowdriver_render3dupdatematerial(void *material, void *pixels, int32_t width,
                                            int32_t height);
int32_t zo_lowdriver_render3dscreentomaterial(void *material);

// Extension codes (ZO_EXT_*).
int32_t zo_lowdriver_isextexist(int32_t code);
int32_t zo_lowdriver_extrun(int32_t code);
int32_t zo_lowdriver_extgetint(int32_t code);
float zo_lowdriver_extgetfloat(int32_t code);
void *zo_lowdriver_extgetvoid(int32_t code);
int32_t zo_lowdriver_extsetint(int32_t code, int32_t value);
int32_t zo_lowdriver_extsetfloat(int32_t code, float value);
int32_t zo_lowdriver_extsetvoid(int32_t code, void *value);
