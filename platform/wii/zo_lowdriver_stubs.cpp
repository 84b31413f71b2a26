// What this platform does not offer, answered so that the engine takes its own
// paths: no threads (functions run inline), no network, no platform fill or move,
// no libraries, no programs; the fatal ends.
#include "platform/wii/zo_lowdriver.h"

#include "platform/sdk/os.h"

typedef void (*zo_tlowdriverthreadfunction)(void *argument);

int32_t zo_lowdriver_threadcreate(void *function, void *argument)
{
    // no thread: the work runs to its end on the caller's thread
    if (function)
        reinterpret_cast<zo_tlowdriverthreadfunction>(function)(argument);
    return 0;
}

int32_t zo_lowdriver_networkinstall()
{
    return 0;
}
int32_t zo_lowdriver_networkuninstall()
{
    return 0;
}
int32_t zo_lowdriver_networkisenabled()
{
    return 0;
}
void *zo_lowdriver_networkclientconnect(const char *)
{
    return nullptr;
}
int32_t zo_lowdriver_networkdisconnect(void *)
{
    return 0;
}
int32_t zo_lowdriver_networkread(void *, void *, int32_t)
{
    return 0;
}
int32_t zo_lowdriver_networkwrite(void *, void *, int32_t)
{
    return 0;
}
int32_t zo_lowdriver_networkgetstatus(void *)
{
    return 0;
}

int32_t zo_lowdriver_dspfill(void *, int32_t, int32_t)
{
    return 0;
}
int32_t zo_lowdriver_dspmove(const void *, void *, int32_t)
{
    return 0;
}

void *zo_lowdriver_openlibrary(const char *)
{
    return nullptr;
}
void *zo_lowdriver_getlibrary(void *, const char *)
{
    return nullptr;
}
int32_t zo_lowdriver_closelibrary(void *)
{
    return 0;
}
int32_t zo_lowdriver_execute(const char *, const char *)
{
    return 0;
}
int32_t zo_lowdriver_run(const char *, const char *)
{
    return 0;
}

int32_t zo_lowdriver_exception()
{
    OSPanic(__FILE__, __LINE__, "zo_lowdriver_exception: processor exception, the program stops");
}

int32_t zo_lowdriver_exit()
{
    OSPanic(__FILE__, __LINE__, "zo_lowdriver_exit: the program stops");
}
