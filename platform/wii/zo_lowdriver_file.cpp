// Disc files of the low driver: names, open and close, reads through the one
// pending asynchronous disc read and its 32-byte aligned bounce buffer, seeking,
// directory enumeration and the current directory. The disc is read-only: files
// opened for writing are host files of the user folder, and reads look there first.
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "platform/sdk/dvd.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{

constexpr int32_t k_readpriority = 2;

// Copies the name through the separator rules: a backslash becomes a slash and is
// dropped after a slash; with dropdouble, so is any slash after a slash. At most
// 511 characters, so that the result always ends within a 512-byte buffer.
void convertname(char *name, bool dropdouble)
{
    if (!name)
        return;
    char out[ZO_LOWDRIVER_NAMESIZE] = {};
    int32_t n = 0;
    for (int32_t i = 0; name[i] && i < ZO_LOWDRIVER_NAMESIZE - 1; i++) {
        char c = name[i];
        bool converted = c == '\\';
        if (converted)
            c = '/';
        if (c == '/' && (converted || dropdouble) && n > 0 && out[n - 1] == '/')
            continue;
        out[n++] = c;
    }
    memcpy(name, out, size_t(n) + 1);
}

zo_tlowdriverfile *fileof(void *handle)
{
    return static_cast<zo_tlowdriverfile *>(handle);
}

int hostfd(const zo_tlowdriverfile *f)
{
    return f->userfile - 1;
}

// Reads or writes a host file of the user folder at the handle's position.
int32_t userio(zo_tlowdriverfile *f, void *buffer, int32_t bytes, bool write)
{
    if (bytes <= 0 || !buffer)
        return 0;
    if (!write && bytes > f->length - f->position)
        bytes = f->length - f->position;
    int32_t done = 0;
    while (done < bytes) {
        uint8_t *p = static_cast<uint8_t *>(buffer) + done;
        off_t at = off_t(f->position) + done;
        ssize_t n = write ? pwrite(hostfd(f), p, size_t(bytes - done), at)
                          : pread(hostfd(f), p, size_t(bytes - done), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += int32_t(n);
    }
    f->position += done;
    if (f->position > f->length)
        f->length = f->position;
    return done;
}

// Copies the next entry of the enumeration that is (or is not) a directory.
int32_t nextentry(char *out, bool directories)
{
    if (!out)
        return 0;
    out[0] = '\0';
    DVDDirEntry entry;
    while (DVDReadDir(&ptr_tlowdriverglobal.directory, &entry)) {
        if ((entry.isdir != 0) == directories) {
            strncpy(out, entry.name, ZO_LOWDRIVER_NAMESIZE - 1);
            out[ZO_LOWDRIVER_NAMESIZE - 1] = '\0';
            break;
        }
    }
    return 0;
}

int32_t firstentry(char *out, bool directories)
{
    if (out)
        out[0] = '\0';
    if (!DVDOpenDir("", &ptr_tlowdriverglobal.directory))
        return 0;
    return nextentry(out, directories);
}

int32_t noentry(char *out)
{
    if (out)
        out[0] = '\0';
    return 0;
}

} // namespace

int32_t zo_lowdriver_convertnametofilesystem(char *name)
{
    convertname(name, false);
    return 0;
}

int32_t zo_lowdriver_convertnamefromfilesystem(char *name)
{
    return zo_lowdriver::convertnamefromfilesystem(name);
}

int32_t zo_lowdriver::convertnamefromfilesystem(char *name)
{
    convertname(name, true);
    return 0;
}

void *zo_lowdriver_fileopen(const char *name, int32_t mode, int32_t *length)
{
    zo_lowdriver::checkresetshutdown();
    zo_lowdriver::checkdvderror();
    if (!name)
        return nullptr;
    zo_tlowdriverfile *f = static_cast<zo_tlowdriverfile *>(
        zo_mem_clearallocdebug(int32_t(sizeof(zo_tlowdriverfile)), __FILE__, __LINE__));
    if (!f)
        return nullptr;
    // writing: a file of the user folder, created when missing, kept as it is (the
    // writes go to a copy that replaces it at the close); mode 2 replaces it whole
    // (the copy starts empty); reading: a file the program wrote there, else the disc's;
    // mode 3 reads the disc's only, for what must come from the read-only medium
    bool writing = mode == 0 || mode == 2;
    int fd = writing ? sdk_openuserfile(name, mode == 0) : mode == 3 ? -1 : sdk_openuserread(name);
    if (fd >= 0) {
        off_t end = lseek(fd, 0, SEEK_END);
        if (end < 0 || end > 0x7FFFFFFF) {
            if (writing)
                sdk_closeuserfile(fd, 0);
            else
                close(fd);
            zo_mem_deallocdebug(f, __FILE__, __LINE__);
            return nullptr;
        }
        f->userfile = fd + 1;
        f->usermode = writing ? ZO_LOWDRIVER_USERWRITE : ZO_LOWDRIVER_USERREAD;
        f->length = int32_t(end);
    } else if (writing) {
        zo_mem_deallocdebug(f, __FILE__, __LINE__);
        return nullptr;
    } else {
        if (!DVDOpen(name, &f->info)) {
            zo_mem_deallocdebug(f, __FILE__, __LINE__);
            return nullptr;
        }
        f->length = f->info.length;
    }
    f->position = 0;
    if (length)
        *length = f->length;
    return f;
}

int32_t zo_lowdriver_fileread(void *handle, void *destination, int32_t bytes)
{
    zo_lowdriver::checkresetshutdown();
    zo_lowdriver::checkdvderror();
    zo_tlowdriverfile *f = fileof(handle);
    if (!f || bytes <= 0)
        return 0;
    if (f->userfile)
        return userio(f, destination, bytes, false);
    // the answer is what arrived: a read clipped at the end of the file says so
    zo_lowdriver_fileasyncstop();
    int32_t before = f->position;
    zo_lowdriver::filereadasync(f, destination, bytes);
    zo_lowdriver_fileasyncstop();
    return f->position - before;
}

int32_t zo_lowdriver_filereadasync(void *handle, void *destination, int32_t bytes)
{
    return zo_lowdriver::filereadasync(handle, destination, bytes);
}

int32_t zo_lowdriver::filereadasync(void *handle, void *destination, int32_t count)
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    checkresetshutdown();
    checkdvderror();
    zo_tlowdriverfile *f = fileof(handle);
    if (count <= 0 || !f || !destination)
        return 0;
    if (f->userfile)
        return userio(f, destination, count, false);
    zo_lowdriver_fileasyncstop();
    if (count > f->length - f->position)
        count = f->length - f->position;
    if (count <= 0)
        return f->length;
    int32_t offset = f->position & ~3;
    int32_t aligned = (f->position + count - offset + 31) & ~31;
    void *buffer = zo_lowmem_allocaligndebug(aligned, 32, __FILE__, __LINE__);
    if (!buffer)
        return 0;
    g.readdone = 0;
    DCFlushRange(buffer, uint32_t(aligned));
    int32_t accepted = DVDReadAsyncPrio(&f->info, buffer, aligned, offset,
                                        zo_lowdriver_filereadcallback, k_readpriority);
    if (!accepted) {
        // nothing will complete: leave no pending read to wait for
        zo_lowmem_deallocaligndebug(buffer, __FILE__, __LINE__);
        return 0;
    }
    g.readfile = f;
    g.readbuffer = buffer;
    g.readdestination = destination;
    g.readcount = count;
    g.readalignedlength = aligned;
    g.readalignedoffset = offset;
    g.readposition = f->position;
    return accepted;
}

void zo_lowdriver_filereadcallback(int32_t result, DVDFileInfo *)
{
    ptr_tlowdriverglobal.readresult = result;
    ptr_tlowdriverglobal.readdone = 1;
}

int32_t zo_lowdriver_fileisasyncready()
{
    return zo_lowdriver::fileisasyncready();
}

int32_t zo_lowdriver::fileisasyncready()
{
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    checkresetshutdown();
    checkdvderror();
    if (!g.readfile)
        return 1;
    if (!g.readdone) {
        OSYieldThread();
        if (!g.readdone)
            return 0;
    }
    DCInvalidateRange(g.readbuffer, uint32_t(g.readalignedlength));
    if (g.readresult <= 0 || g.readresult != g.readalignedlength) {
        if (g.discerrorcallback) {
            // the callback shows the fatal disc error screen; only power ends it
            for (;;) {
                g.discerrorcallback(-1);
                checkresetshutdown();
            }
        }
        zo_sys_assert("zo_lowdriver::fileisasyncready() read error", __FILE__, __LINE__);
        zo_driver_exit();
    }
    // copied from where the read started, whatever happened to the position meanwhile
    memcpy(g.readdestination,
           static_cast<uint8_t *>(g.readbuffer) + (g.readposition - g.readalignedoffset),
           size_t(g.readcount));
    DCFlushRange(g.readdestination, uint32_t(g.readcount));
    g.readfile->position += g.readcount;
    zo_lowmem_deallocaligndebug(g.readbuffer, __FILE__, __LINE__);
    g.readbuffer = nullptr;
    g.readfile = nullptr;
    return 1;
}

int32_t zo_lowdriver_fileasyncstop()
{
    while (!zo_lowdriver::fileisasyncready()) {
    }
    return 0;
}

int32_t zo_lowdriver_filewrite(void *handle, const void *source, int32_t bytes)
{
    zo_tlowdriverfile *f = fileof(handle);
    if (!f || !f->userfile || f->usermode == ZO_LOWDRIVER_USERREAD)
        return 0; // the disc is read-only, and so is a file opened for reading
    int32_t done = userio(f, const_cast<void *>(source), bytes, true);
    if (bytes > 0 && source && done < bytes)
        f->usermode = ZO_LOWDRIVER_USERFAILED; // the close then leaves the file as it was
    return done;
}

int32_t zo_lowdriver_fileseek(void *handle, int32_t offset, int32_t origin)
{
    zo_tlowdriverfile *f = fileof(handle);
    if (!f)
        return 0;
    int64_t p = f->position;
    if (origin == 0)
        p = offset;
    else if (origin == 1)
        p = int64_t(f->position) + offset;
    else if (origin == 2)
        p = int64_t(f->length) - offset;
    f->position = int32_t(p < 0 ? 0 : p > f->length ? f->length : p);
    return 0;
}

int32_t zo_lowdriver_filetell(void *handle)
{
    zo_tlowdriverfile *f = fileof(handle);
    return f ? f->position : 0;
}

int32_t zo_lowdriver_fileclose(void *handle)
{
    zo_tlowdriverfile *f = fileof(handle);
    if (!f)
        return 0;
    if (ptr_tlowdriverglobal.readfile == f)
        zo_lowdriver_fileasyncstop(); // its read lands before the record goes
    int32_t result = 0;
    if (!f->userfile)
        DVDClose(&f->info);
    else if (f->usermode == ZO_LOWDRIVER_USERREAD)
        close(hostfd(f));
    else if (f->usermode == ZO_LOWDRIVER_USERWRITE)
        result = sdk_closeuserfile(hostfd(f), 1);
    else {
        // a failed or abandoned copy is dropped: the file stays as it was, not replaced
        sdk_closeuserfile(hostfd(f), 0);
        result = -1;
    }
    zo_mem_deallocdebug(f, __FILE__, __LINE__);
    return result;
}

int32_t zo_lowdriver_fileabandon(void *handle)
{
    zo_tlowdriverfile *f = fileof(handle);
    if (f && f->userfile && f->usermode == ZO_LOWDRIVER_USERWRITE)
        f->usermode = ZO_LOWDRIVER_USERFAILED;
    return zo_lowdriver_fileclose(handle);
}

// Only files of the user folder can go; the disc's stay.
int32_t zo_lowdriver_filekill(const char *name)
{
    return name && sdk_deleteuserfile(name) == 0 ? 0 : -1;
}

int32_t zo_lowdriver_getfirstfile(char *out)
{
    return firstentry(out, false);
}
int32_t zo_lowdriver_getnextfile(char *out)
{
    return nextentry(out, false);
}

int32_t zo_lowdriver_closegetfile()
{
    DVDCloseDir(&ptr_tlowdriverglobal.directory);
    return 0;
}

int32_t zo_lowdriver_getfirstdirectory(char *out)
{
    return firstentry(out, true);
}
int32_t zo_lowdriver_getnextdirectory(char *out)
{
    return nextentry(out, true);
}

int32_t zo_lowdriver_closegetdirectory()
{
    DVDCloseDir(&ptr_tlowdriverglobal.directory);
    return 0;
}

int32_t zo_lowdriver_getfirstvolume(char *out)
{
    return noentry(out);
}
int32_t zo_lowdriver_getnextvolume(char *out)
{
    return noentry(out);
}
int32_t zo_lowdriver_closegetvolume()
{
    return 0;
}
int32_t zo_lowdriver_getcurrentvolume(char *)
{
    return 0;
}
int32_t zo_lowdriver_setcurrentvolume(const char *)
{
    return 0;
}

int32_t zo_lowdriver_getcurrentdirectory(char *out)
{
    if (out)
        strcpy(out, "/");
    return 0;
}

int32_t zo_lowdriver_setcurrentdirectory(const char *name)
{
    return name ? DVDChangeDir(name) : 0;
}
int32_t zo_lowdriver_setrootdirectory()
{
    return DVDChangeDir("/");
}
int32_t zo_lowdriver_setparentdirectory()
{
    return DVDChangeDir("..");
}

int32_t zo_lowdriver_createdirectory(const char *name)
{
    return name ? sdk_createuserdirectory(name) : 0;
}

int32_t zo_lowdriver_deletedirectory(const char *)
{
    return 0;
}
