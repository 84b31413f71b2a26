// Benchmarks that draw: a 16-bit screen in a buffer of the benchmark's own (no console
// video runs here), and the window toolkit with its fonts installed from the built-in disk.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/files/zo_filememory.h"
#include "engine/files/zo_filevirtual.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

// Makes pixels a w x h 16-bit screen and the screen's drawing buffer.
inline void bench_ownscreen(std::vector<uint16_t> &pixels, int32_t w, int32_t h)
{
    pixels.assign((size_t)w * (size_t)h, 0);
    ptr_tscreenbase->currentmode.sizex = w;
    ptr_tscreenbase->currentmode.sizey = h;
    ptr_tscreenbase->currentmode.bitpixel = 16;
    zo_screen_setbuffer(pixels.data());
}

// Installs the toolkit from the engine's built-in disk once the engine is installed;
// answers whether it is installed.
inline bool bench_installtoolkit()
{
    if (!zo_winbox_isinstalled() && zo_orvandel_getfilebuffersize() > 0) {
        zo_filememory_directinstall("bench_builtin.dsk", zo_orvandel_getfilebufferpointer(),
                                    zo_orvandel_getfilebuffersize());
        zo_tfilevirtual *disk = zo_filevirtual_insert("bench_builtin.dsk", 0);
        zo_winbox_install();
        if (disk)
            zo_filevirtual_delete(disk);
        zo_filememory_uninstall("bench_builtin.dsk");
    }
    return zo_winbox_isinstalled() != 0;
}
