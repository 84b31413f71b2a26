/*
 * Loads one element from a whole file through a chunk reader the caller supplies, and saves one
 * through the caller's writer into a replacement file.
 */
#include "engine/files/zo_filechunckfile.h"

#include "engine/files/zo_file.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"

void *zo_filechunck_loadfile(const char *function, const char *name, zo_tchunckfileload load)
{
    const int32_t size = zo_file_getloadsize(function, name);
    if (size <= 0)
        return nullptr;
    int32_t h;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return nullptr;
    // A changed count after the load means the reader printed a refusal; an unchanged one means a
    // null element read quietly.
    const uint32_t printed = zo_winbox_getconsolprintcount();
    void *element = load(h, size, 0);
    zo_file_close(h);
    // the chunk reader names only the chunk it refused: the file is named after it
    if (!element && zo_winbox_getconsolprintcount() != printed)
        zo_sys_loaderror(function, name, "not loaded!");
    return element;
}

int32_t zo_filechunck_savefile(const char *name, void *element, zo_tchunckfilesave save)
{
    int32_t h;
    zo_file_openreplace(name, &h);
    if (h < 0)
        return -1;
    // The writer's own result is not used: the answer is zo_file_error, read after the close.
    save(element, h);
    zo_file_close(h);
    return zo_file_error;
}
