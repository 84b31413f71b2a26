// Shared body of the level-element fuzz targets (lights, event boxes, key paths,
// waypoint graphs): the input is one element file held in memory; an element that
// loads is written and read back, which must succeed.
#pragma once

#include "fuzz/file_fuzz.h"

#include "engine/files/zo_filechunck.h"

// Reader over a whole file held in memory: the stand-alone loader by name when
// byname is set, else the chunk reader over an open handle.
template <typename T>
static T *worldfuzz_load(const char *name, const void *data, int32_t size, bool byname,
                         T *(*load)(const char *), T *(*loadchunck)(int32_t, int32_t, int32_t))
{
    zo_filememory_directinstall(name, data, size);
    T *element = nullptr;
    if (byname) {
        element = load(name);
    } else {
        int32_t h;
        zo_file_open(name, &h, 1);
        element = loadchunck(h, size, 0);
        zo_file_close(h);
    }
    zo_filememory_uninstall(name);
    return element;
}

// maxsize bounds the input: reading an old graph builds its way table, whose cost
// grows with the cube of the node count.
template <typename T>
static void worldfuzz_run(const uint8_t *data, size_t size, size_t maxsize, bool byname,
                          T *(*load)(const char *), T *(*loadchunck)(int32_t, int32_t, int32_t),
                          int32_t (*savechunck)(T *, int32_t), int32_t (*release)(T *))
{
    if (size > maxsize)
        return;
    T *element = worldfuzz_load<T>("fuzz.bin", data, (int32_t)size, byname, load, loadchunck);
    if (element) {
        zo_filememory_directcreate("again.bin");
        int32_t h;
        zo_file_open("again.bin", &h, 0);
        savechunck(element, h);
        zo_file_close(h);
        void *buffer = nullptr;
        int32_t saved = 0;
        zo_filememory_getbuffer("again.bin", &buffer, &saved);
        T *back = worldfuzz_load<T>("copy.bin", buffer, saved, false, load, loadchunck);
        zo_filememory_uninstall("again.bin");
        if (!back)
            abort(); // what the engine writes it reads
        release(back);
        release(element);
    }
    filefuzz_checkclean();
}
