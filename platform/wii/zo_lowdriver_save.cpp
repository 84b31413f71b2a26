// Saves in the title's flash-memory home directory: load, save through a temporary
// file moved over the old one, the space check, deleting, and the save banner that
// the console's data manager shows. Failures go to the state and result words.
#include "platform/wii/zo_lowdriver.h"
#include "platform/wii/zo_lowdriver_state.h"

#include "engine/files/zo_crunch.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "platform/sdk/nand.h"
#include "platform/sdk/os.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{

const char k_bannername[] = "banner.bin";
constexpr int32_t k_savenamelength = 8; // characters of a save's name kept in its file name

// State values of ZO_EXT_NANDSTATE.
enum {
    STATE_OK = 0,
    STATE_MISSING = 1, // not found, or read short
    STATE_PLATFORM = 2,
    STATE_NOBLOCKS = 3, // too few blocks, or written short
    STATE_NOINODES = 4,
};

zo_tlowdriverglobal &state()
{
    return ptr_tlowdriverglobal;
}

void clearerror()
{
    state().nandstate = STATE_OK;
    state().nandresult = NAND_RESULT_OK;
}

// Records a failure and tells the framework: its flash-memory error callback (remote
// reading stopped first for a damaged memory), then its clear-error callback.
int32_t fail(int32_t nandstate, int32_t result, int32_t answer)
{
    zo_tlowdriverglobal &g = state();
    g.nandstate = nandstate;
    g.nandresult = result;
    if (g.nanderrorcallback) {
        if (result == NAND_RESULT_CORRUPT || result == NAND_RESULT_UNKNOWN)
            zo_lowdriver_extsetint(60, 0);
        g.nanderrorcallback();
    }
    if (g.clearerrorcallback)
        g.clearerrorcallback();
    return answer;
}

// The result a simulated error forces on loads and saves, 0 for none.
int32_t simulatedresult()
{
    switch (state().simulatederror) {
    case 10:
        return NAND_RESULT_CORRUPT;
    case 11:
        return NAND_RESULT_UNKNOWN;
    case 12:
        return NAND_RESULT_AUTHENTICATION;
    case 13:
        return NAND_RESULT_ECC_CRIT;
    case 18:
        return NAND_RESULT_ALLOC_FAILED;
    default:
        return 0;
    }
}

bool isbanner(const char *name)
{
    return strcasecmp(name, k_bannername) == 0;
}

// The file of a save in the home directory: the banner keeps its name, a save N is
// the first 8 characters of N followed by ".sav".
void filename(const char *name, char out[NAND_MAX_PATH])
{
    if (isbanner(name))
        snprintf(out, NAND_MAX_PATH, "%s", name);
    else
        snprintf(out, NAND_MAX_PATH, "%.*s.sav", k_savenamelength, name);
}

// The temporary copy a save of `file` is written to before it is moved into place.
void temporaryname(const char *file, char out[NAND_MAX_PATH + 8])
{
    snprintf(out, NAND_MAX_PATH + 8, "/tmp/%s", file);
}

int32_t gohome()
{
    char home[NAND_MAX_PATH];
    int32_t r = NANDGetHomeDir(home);
    return r != NAND_RESULT_OK ? r : NANDChangeDir(home);
}

int64_t blocksof(int64_t bytes)
{
    return (bytes + NAND_BLOCK_SIZE - 1) / NAND_BLOCK_SIZE;
}

int32_t iconcount()
{
    int32_t n = state().bannericoncount;
    return n < 1 ? 1 : n > NAND_BANNER_ICON_MAX ? NAND_BANNER_ICON_MAX : n;
}

int32_t bannersize()
{
    return int32_t(NANDBannerSize(uint32_t(iconcount())));
}

// Up to `bytes` bytes of a disc file into place; what the file lacks stays zero.
void readpicture(const char *name, uint8_t *to, int32_t bytes)
{
    int32_t h;
    zo_file_open(name, &h, 1);
    if (h < 0) {
        OSReport("zo_lowdriver::memorycardsavebanner() error: %s not found\n", name);
        return;
    }
    zo_file_read(h, to, bytes);
    zo_file_close(h);
}

// The banner as the current texts and icon count make it (buffer zero-filled).
NANDBanner *buildbanner()
{
    zo_tlowdriverglobal &g = state();
    auto *b = static_cast<NANDBanner *>(
        zo_lowmem_allocaligndebug(int32_t(sizeof(NANDBanner)), 32, __FILE__, __LINE__));
    memset(b, 0, sizeof *b);
    NANDInitBanner(b, NAND_BANNER_FLAG_ANIM_BOUNCE, static_cast<const char16_t *>(g.wordapointer),
                   static_cast<const char16_t *>(g.wordbpointer));
    readpicture("wii/savebanner.raw", b->bannertexture, NAND_BANNER_TEXTURE_SIZE);
    int32_t n = iconcount();
    uint32_t speed = 0;
    for (int32_t i = 0; i < n; i++) {
        char name[32];
        snprintf(name, sizeof name, "wii/saveicon%d.raw", int(i));
        readpicture(name, b->icontexture[i], NAND_BANNER_ICON_SIZE);
        speed |= 2u << (2 * i);
    }
    // speed 0 marks the last icon of an incomplete set
    if (n < NAND_BANNER_ICON_MAX)
        speed &= ~(3u << (2 * (n - 1)));
    b->header[8] = uint8_t(speed >> 8);
    b->header[9] = uint8_t(speed);
    return b;
}

void freealigned(void *block)
{
    if (block)
        zo_lowmem_deallocaligndebug(block, __FILE__, __LINE__);
}

// The longest save file there is: the envelope of the largest block, packed by a
// method that made it grow as far as the compressor allows. Anything longer is not
// a save, and its length must not size an allocation.
int64_t longestsave()
{
    return int64_t(ZO_DRIVER_SAVEHEADER) + zo_crunch_getsize(ZO_DRIVER_SAVEMAXSIZE);
}

// A block of the engine's memory, or null when it cannot be had: running out of
// memory ends the engine, so the size is asked for first.
void *allocaligned(int64_t bytes)
{
    int64_t aligned = (bytes + 31) & ~int64_t(31);
    if (aligned <= 0 || !zo_lowmem_canalloc(aligned + 32))
        return nullptr;
    return zo_lowmem_allocaligndebug(int32_t(aligned), 32, __FILE__, __LINE__);
}

} // namespace

int32_t zo_lowdriver_memorycardload(const char *name, void **block, int32_t *length)
{
    return zo_lowdriver::memorycardload(name, block, length);
}

int32_t zo_lowdriver::memorycardload(const char *name, void **data, int32_t *size)
{
    void *nodata;
    int32_t nosize;
    if (!data)
        data = &nodata;
    if (!size)
        size = &nosize;
    *data = nullptr;
    *size = 0;
    clearerror();
    if (state().simulatederror == 17)
        return 0;
    if (state().simulatederror == 19) {
        *data = zo_mem_clearallocdebug(4, __FILE__, __LINE__);
        *size = 4;
        return 1;
    }
    if (int32_t r = simulatedresult())
        return fail(STATE_PLATFORM, r, -1);
    if (!name)
        return fail(STATE_PLATFORM, NAND_RESULT_INVALID, -1);
    int32_t r = gohome();
    if (r != NAND_RESULT_OK)
        return fail(STATE_PLATFORM, r, -1);
    char file[NAND_MAX_PATH], temporary[NAND_MAX_PATH + 8];
    filename(name, file);
    // Saves are written whole before they return, so a temporary copy of this file
    // found now was left by a save that was cut short: it is removed, whatever the
    // save itself turns out to be.
    temporaryname(file, temporary);
    NANDDelete(temporary);

    NANDFileInfo info;
    r = NANDOpen(file, &info, NAND_ACCESS_READ);
    if (r == NAND_RESULT_NOEXISTS)
        return fail(STATE_MISSING, r, 0);
    if (r != NAND_RESULT_OK)
        return fail(STATE_PLATFORM, r, -1);
    uint32_t length = 0;
    r = NANDGetLength(&info, &length);
    if (r != NAND_RESULT_OK) {
        NANDClose(&info);
        return fail(STATE_PLATFORM, r, -1);
    }
    if (length == 0) {
        // a file of no bytes is there: it is read as empty, and the caller judges it
        r = NANDClose(&info);
        if (r != NAND_RESULT_OK)
            return fail(STATE_PLATFORM, r, -1);
        clearerror();
        return 1;
    }
    if (int64_t(length) > longestsave()) {
        NANDClose(&info);
        zo_sys_loaderror("zo_lowdriver::memorycardload", file, "is longer than any save");
        return fail(STATE_PLATFORM, NAND_RESULT_ALLOC_FAILED, -1);
    }

    int32_t aligned = int32_t(length + 31) & ~31;
    void *buffer = allocaligned(length);
    if (!buffer) {
        NANDClose(&info);
        return fail(STATE_PLATFORM, NAND_RESULT_ALLOC_FAILED, -1);
    }
    DCInvalidateRange(buffer, uint32_t(aligned));
    int32_t got = NANDRead(&info, buffer, uint32_t(aligned));
    if (got < int32_t(length)) {
        freealigned(buffer);
        int32_t result = got < 0 ? got : NANDClose(&info);
        if (got < 0)
            NANDClose(&info);
        return fail(STATE_MISSING, result, -1);
    }
    r = NANDClose(&info);
    if (r != NAND_RESULT_OK) {
        freealigned(buffer);
        return fail(STATE_PLATFORM, r, -1);
    }
    void *copy = zo_lowmem_canalloc(length) ? zo_mem_allocdebug(int32_t(length), __FILE__, __LINE__)
                                            : nullptr;
    if (!copy) {
        freealigned(buffer);
        return fail(STATE_PLATFORM, NAND_RESULT_ALLOC_FAILED, -1);
    }
    memcpy(copy, buffer, length);
    freealigned(buffer);
    *data = copy;
    *size = int32_t(length);
    clearerror();
    return 1;
}

int32_t zo_lowdriver_memorycardsave(const char *name, void *block, int32_t length)
{
    return zo_lowdriver::memorycardsave(name, block, length);
}

// The new contents go to a file of their own in "/tmp", flushed, then moved over the
// old file in one step: until that move the old save stays whole, whatever happens.
int32_t zo_lowdriver::memorycardsave(const char *name, const void *data, int32_t size)
{
    zo_tlowdriverglobal &g = state();
    clearerror();
    if (int32_t r = simulatedresult())
        return fail(STATE_PLATFORM, r, -1);
    if (!name || size < 0 || (size > 0 && !data))
        return fail(STATE_PLATFORM, NAND_RESULT_INVALID, -1);
    int32_t r = gohome();
    if (r != NAND_RESULT_OK)
        return fail(STATE_PLATFORM, r, -1);
    char file[NAND_MAX_PATH], temporary[NAND_MAX_PATH + 8];
    filename(name, file);
    temporaryname(file, temporary);

    // Room for the new copy beside the old file: the banner alone, or a save with
    // room for a banner beside it. Nothing is touched when it does not fit.
    bool banner = isbanner(name);
    int64_t need = banner ? size : (blocksof(size) + blocksof(bannersize())) * NAND_BLOCK_SIZE;
    zo_lowdriver_extsetint(68, banner ? 1 : 2);
    zo_lowdriver_extsetint(69, int32_t(need > INT32_MAX ? INT32_MAX : need));
    if (!zo_lowdriver_extgetint(69))
        return 0;
    if (g.nandstate != STATE_OK)
        return -1;

    // the buffer first: a save that cannot be staged touches nothing
    void *buffer = allocaligned(size > 0 ? size : 32);
    if (!buffer)
        return fail(STATE_PLATFORM, NAND_RESULT_ALLOC_FAILED, -1);
    if (size > 0)
        memcpy(buffer, data, size_t(size));
    DCFlushRange(buffer, uint32_t(size));

    r = NANDDelete(temporary); // a leftover of an interrupted save
    if (r == NAND_RESULT_OK || r == NAND_RESULT_NOEXISTS)
        r = NANDCreate(temporary, NAND_PERM_OWNER_READ | NAND_PERM_OWNER_WRITE, 0);
    if (r != NAND_RESULT_OK) {
        freealigned(buffer);
        return fail(STATE_PLATFORM, r, -1);
    }
    NANDFileInfo info;
    r = NANDOpen(temporary, &info, NAND_ACCESS_RW);
    if (r != NAND_RESULT_OK) {
        freealigned(buffer);
        NANDDelete(temporary);
        return fail(STATE_PLATFORM, r, -1);
    }
    int32_t wrote = NANDWrite(&info, buffer, uint32_t(size));
    freealigned(buffer);
    if (wrote < size) {
        int32_t result = wrote < 0 ? wrote : NANDClose(&info);
        if (wrote < 0)
            NANDClose(&info);
        NANDDelete(temporary);
        return fail(STATE_NOBLOCKS, result, -1);
    }
    r = NANDClose(&info);
    if (r == NAND_RESULT_OK)
        r = NANDMove(temporary, ".");
    if (r != NAND_RESULT_OK) {
        NANDDelete(temporary);
        return fail(STATE_PLATFORM, r, -1);
    }
    clearerror();
    return 1;
}

int32_t zo_lowdriver::memorycardchecksize(int32_t size, int32_t inodes)
{
    clearerror();
    uint32_t answer = 0;
    int32_t r = NANDCheck(uint32_t(blocksof(size < 0 ? 0 : size)),
                          uint32_t(inodes < 0 ? 0 : inodes), &answer);
    switch (state().simulatederror) {
    case 14:
        answer |= NAND_CHECK_HOME_NO_SPACE | NAND_CHECK_SYS_NO_SPACE;
        break;
    case 15:
        answer |= NAND_CHECK_HOME_NO_INODES | NAND_CHECK_SYS_NO_INODES;
        break;
    case 16:
        answer |= 0x0F;
        break;
    default:
        break;
    }
    if (r != NAND_RESULT_OK)
        return fail(STATE_PLATFORM, r, 0);
    if (answer & (NAND_CHECK_HOME_NO_SPACE | NAND_CHECK_SYS_NO_SPACE))
        return fail(STATE_NOBLOCKS, NAND_RESULT_OK, 0);
    if (answer & (NAND_CHECK_HOME_NO_INODES | NAND_CHECK_SYS_NO_INODES))
        return fail(STATE_NOINODES, NAND_RESULT_OK, 0);
    return 1;
}

void zo_lowdriver::memorycardsavebanner(int32_t force)
{
    if (!force) {
        // an existing banner is kept; so is one that cannot be read for now
        void *old = nullptr;
        int32_t length = 0;
        memorycardload(k_bannername, &old, &length);
        zo_mem_deallocdebug(old, __FILE__, __LINE__);
        int32_t result = state().nandresult;
        if (length != 0 || (result != NAND_RESULT_OK && result != NAND_RESULT_NOEXISTS))
            return;
    }
    NANDBanner *b = buildbanner();
    memorycardsave(k_bannername, b, bannersize());
    freealigned(b);
}

void zo_lowdriver::memorycardchecksavebanner()
{
    NANDBanner *b = buildbanner();
    int32_t expected = bannersize();
    void *stored = nullptr;
    int32_t length = 0;
    int32_t r = memorycardload(k_bannername, &stored, &length);
    if (r == -1) {
        memorycardsavebanner(1);
    } else if (r == 1) {
        if (state().simulatederror == 20 && length == expected)
            length--;
        if (length != 0 &&
            (length != expected || zo_dsp_getcrc(stored, expected) != zo_dsp_getcrc(b, expected)))
            memorycardsavebanner(1);
    }
    zo_mem_deallocdebug(stored, __FILE__, __LINE__);
    freealigned(b);
}

void zo_lowdriver::memorycarddeletesave(const char *name)
{
    clearerror();
    int32_t r = gohome();
    if (r != NAND_RESULT_OK) {
        fail(STATE_PLATFORM, r, 0);
        return;
    }
    if (!name)
        return;
    char file[NAND_MAX_PATH];
    filename(name, file);
    r = NANDDelete(file);
    if (r != NAND_RESULT_OK && r != NAND_RESULT_NOEXISTS)
        fail(STATE_PLATFORM, r, 0);
}
