// Fuzz target of the MATE reader: the input is a material file held in memory. A
// material that loads holds a whole picture or none, and writes out and reads back.
#include "fuzz/file_fuzz.h"

#include "engine/3d/scene/zo_material3d.h"
#include "engine/picture/zo_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // a picture may ask for 4096 bytes of pixels a byte of file: keep inputs small
    if (size > 8192)
        return 0;
    zo_filememory_directinstall("fuzz.mat", data, (int32_t)size);
    zo_tmaterial3d *m = zo_material3d_load("fuzz.mat");
    zo_filememory_uninstall("fuzz.mat");
    if (m) {
        zo_tbitmap *p = m->bitmap;
        if (p && p->crunch == 0 && p->size < zo_bitmap_getrawsize(p->sizex, p->sizey, p->bitpixel))
            abort();
        if (p && p->sizex <= 256 && p->sizey <= 256) {
            // saving prepares the picture; what the engine writes it reads
            zo_filememory_directcreate("again.mat");
            int32_t h;
            zo_file_open("again.mat", &h, 0);
            zo_material3d_savechunck(m, h);
            zo_file_close(h);
            zo_tmaterial3d *back = zo_material3d_load("again.mat");
            zo_filememory_uninstall("again.mat");
            if (!back || back->animspeed != m->animspeed || back->flags != m->flags)
                abort();
            zo_material3d_free(back);
        }
        zo_material3d_free(m);
    }
    filefuzz_checkclean();
    return 0;
}
