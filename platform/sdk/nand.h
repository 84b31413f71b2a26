// Flash memory of the console stand-in: the title's home directory is a host folder
// (the flash folder, sdk.h), "/tmp" a scratch folder inside it, names confined to them.
#pragma once

#include <cstdint>

// Result codes: 0 or a negative code. The low driver tests these by value.
enum {
    NAND_RESULT_OK = 0,
    NAND_RESULT_ACCESS = -1,       // a name outside the title's folders, or a bad access mode
    NAND_RESULT_ALLOC_FAILED = -2, // the stand-in could not get host resources
    NAND_RESULT_CORRUPT = -4,      // the flash memory is damaged
    NAND_RESULT_ECC_CRIT = -5,     // an uncorrectable read error
    NAND_RESULT_EXISTS = -6,       // the file to create exists already
    NAND_RESULT_INVALID = -8,      // bad arguments (null record, closed file, bad name)
    NAND_RESULT_NOEXISTS = -12,    // no such file or folder
    NAND_RESULT_NOTEMPTY = -13,    // the folder to delete is not empty
    NAND_RESULT_AUTHENTICATION = -15,
    NAND_RESULT_UNKNOWN = -64, // any other failure of the host
};

// Access modes of NANDOpen.
enum { NAND_ACCESS_READ = 1, NAND_ACCESS_WRITE = 2, NAND_ACCESS_RW = 3 };

// Permission bits of NANDCreate.
enum {
    NAND_PERM_OWNER_READ = 0x10,
    NAND_PERM_OWNER_WRITE = 0x20,
    NAND_PERM_OWNER_MASK = 0x30,
};

// Bits of the NANDCheck answer.
enum {
    NAND_CHECK_HOME_NO_SPACE = 0x01,
    NAND_CHECK_HOME_NO_INODES = 0x02,
    NAND_CHECK_SYS_NO_SPACE = 0x04,
    NAND_CHECK_SYS_NO_INODES = 0x08,
};

enum {
    NAND_MAX_PATH = 64,      // bytes of a path buffer, terminator included
    NAND_BLOCK_SIZE = 16384, // the unit of NANDCheck
};

// An open file. Callers may embed it in their own records.
struct NANDFileInfo {
    uint32_t magic;   // set while open
    int32_t hostfile; // host file descriptor
    int32_t access;   // NAND_ACCESS_*
    int32_t written;  // something was written since the open: the close flushes it
};

// The save banner: its 0xA0-byte header (NANDInitBanner), the 192 x 64 banner picture
// and up to 8 icons of 48 x 48, in the console's texture formats.
enum {
    NAND_BANNER_HEADER_SIZE = 0xA0,
    NAND_BANNER_TEXTURE_SIZE = 0x6000,
    NAND_BANNER_ICON_SIZE = 0x1200,
    NAND_BANNER_ICON_MAX = 8,
    NAND_BANNER_TITLE_MAX = 32, // UTF-16 units of each text, terminator included
    NAND_BANNER_FLAG_NOCOPY = 0x01,
    NAND_BANNER_FLAG_ANIM_BOUNCE = 0x10,
};
struct NANDBanner {
    uint8_t header[NAND_BANNER_HEADER_SIZE];
    uint8_t bannertexture[NAND_BANNER_TEXTURE_SIZE];
    uint8_t icontexture[NAND_BANNER_ICON_MAX][NAND_BANNER_ICON_SIZE];
};
// Header layout (numbers and texts big-endian, as the console stores them):
//   0x00  4  signature "ZBNR"
//   0x04  4  flag
//   0x08  2  icon speed: 2 bits per icon, icon i in bits 2i and 2i+1 (set by the caller)
//   0x0A 22  zero
//   0x20 64  title, UTF-16, zero-padded (at most 31 units)
//   0x60 64  subtitle, the same
inline uint32_t NANDBannerSize(uint32_t icons)
{
    return NAND_BANNER_HEADER_SIZE + NAND_BANNER_TEXTURE_SIZE + icons * NAND_BANNER_ICON_SIZE;
}

int32_t NANDInit();
// The title's home directory as an absolute flash-memory path.
int32_t NANDGetHomeDir(char path[NAND_MAX_PATH]);
// Names: a leading '/' starts at the flash root, where only the home directory and
// "/tmp" exist; other names start at the current directory (the root at first).
// ".." may not leave the home directory or "/tmp".
int32_t NANDChangeDir(const char *path);
int32_t NANDCreate(const char *path, uint8_t permission, uint8_t attributes);
int32_t NANDOpen(const char *path, NANDFileInfo *info, uint8_t access);
// Flushes what was written (a close answers only once the data is on the medium).
int32_t NANDClose(NANDFileInfo *info);
int32_t NANDGetLength(NANDFileInfo *info, uint32_t *length);
// Read and write move the file's position and answer the bytes moved, or a code.
int32_t NANDRead(NANDFileInfo *info, void *buffer, uint32_t length);
int32_t NANDWrite(NANDFileInfo *info, const void *buffer, uint32_t length);
// Deletes a file, or a folder that is empty.
int32_t NANDDelete(const char *path);
// Moves a file into the folder destdir under its own name, replacing a file of that
// name at once (the old file stays whole until the new one has taken its place).
int32_t NANDMove(const char *path, const char *destdir);
// Whether blocks (of NAND_BLOCK_SIZE bytes) and inodes more fit: *answer gets the
// NAND_CHECK_* bits that fail, 0 when both fit.
int32_t NANDCheck(uint32_t blocks, uint32_t inodes, uint32_t *answer);
// Fills the banner header: signature, flag, the two texts (null reads as empty); the
// icon speed and the rest of the header are zero. The same arguments give the same bytes.
void NANDInitBanner(NANDBanner *banner, uint32_t flag, const char16_t *title,
                    const char16_t *subtitle);
