// Disc of the console stand-in: a read-only host folder. Names resolve inside it,
// letters compared without regard to case; reads complete through callbacks that
// run on the caller's thread at the next poll (a disc call, sleep, retrace or yield).
#pragma once

#include <cstdint>

struct DVDFileInfo;
// result: the byte count read, or a negative error.
typedef void (*DVDCallback)(int32_t result, DVDFileInfo *file);

// An open disc file. Callers may embed it in their own records.
struct DVDFileInfo {
    uint32_t magic;   // set while open
    int32_t length;   // the file's size in bytes
    int32_t hostfile; // host file descriptor
    int32_t pending;  // reads queued and not yet completed
};

// Directory enumeration: an open directory and one of its entries.
struct DVDDir {
    uint32_t snapshot; // the stand-in's listing, 0 when none
    uint32_t next;     // index of the next entry
};
struct DVDDirEntry {
    uint32_t entrynum;
    int32_t isdir;
    const char *name; // valid until the directory is closed
};

// Drive status values.
enum {
    DVD_STATE_FATAL_ERROR = -1,
    DVD_STATE_END = 0, // ready
    DVD_STATE_BUSY = 1,
    DVD_STATE_NO_DISK = 4,
    DVD_STATE_WRONG_DISK = 6,
    DVD_STATE_RETRY = 11,
};

enum { DVD_RESULT_FATAL_ERROR = -1 };

void DVDInit();
// Names use '/'; a leading '/' starts at the disc root, else at the current
// directory. "..", names leading out of the disc and links out are refused.
int32_t DVDOpen(const char *name, DVDFileInfo *file); // 1 opened, 0 not
int32_t DVDClose(DVDFileInfo *file);                  // cancels queued reads
inline int32_t DVDGetLength(const DVDFileInfo *file)
{
    return file->length;
}
// Queues a read of length bytes (a multiple of 32) at offset (a multiple of 4)
// into buffer (32-byte aligned); priority 0 is served first. Bytes past the end
// of the file read as zero: the callback gets the full length. Answers 1 when
// queued, 0 when refused (closed file, bad alignment, offset past the end).
int32_t DVDReadAsyncPrio(DVDFileInfo *file, void *buffer, int32_t length, int32_t offset,
                         DVDCallback callback, int32_t priority);
// The same, waiting for the result (the byte count or a negative error).
int32_t DVDReadPrio(DVDFileInfo *file, void *buffer, int32_t length, int32_t offset,
                    int32_t priority);

int32_t DVDOpenDir(const char *name, DVDDir *dir);   // "" is the current directory
int32_t DVDReadDir(DVDDir *dir, DVDDirEntry *entry); // 1 with an entry, 0 at the end
int32_t DVDCloseDir(DVDDir *dir);
int32_t DVDChangeDir(const char *name);             // 1 changed, 0 not a directory
int32_t DVDGetCurrentDir(char *out, uint32_t size); // "/" or "/a/b"

int32_t DVDGetDriveStatus();
