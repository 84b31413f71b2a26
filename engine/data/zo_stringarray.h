// String table: an indexed table of texts, each entry carrying a user value and a
// user id, found by text through an index of case-folded CRCs; texts equal without
// case are stored once and shared. Saved and loaded as a SARR chunk (with its
// 1024-slot hash).
#pragma once

#include <cstdint>

struct zo_txarray;
struct zo_tvub;

enum {
    ZO_STRINGARRAY_NBHASH = 1024,
    // from this version on an entry holds 8 int32 and the text buffer is stored raw
    ZO_STRINGARRAY_VERSIONCRC = 5974,
    // from this version on the name is a packed string
    ZO_STRINGARRAY_VERSIONPACKEDNAME = 6227,
};

typedef void (*zo_tstringarraycallback)(void *wrapper);

// One entry; every link is an entry index or -1.
struct zo_tstringarrayentry {
    int32_t textoffset;    // the text's first byte in the text buffer
    int32_t previousequal; // equal chain: -1 for its first entry
    int32_t nextequal;
    int32_t crc;          // zo_str_getcrccase of the text; its low 10 bits are the hash slot
    int32_t previoushash; // hash chain: -1 for the slot's first entry
    int32_t nexthash;
    int32_t uservalue;
    int32_t userid;
};

// A slot of the lookup index: the first entry of an equal chain and its CRC, kept
// beside it so that probes past other texts read nothing else.
struct zo_tstringarrayhead {
    int32_t entry; // -1 for a free slot
    int32_t crc;
};

struct zo_tstringarray {
    char name[512]; // saved and loaded, not used for lookups
    void *wrapper;
    zo_tstringarraycallback callback;    // run with the wrapper when the table is freed
    zo_txarray *entries;                 // zo_tstringarrayentry cells, by index
    zo_txarray *text;                    // 1-byte cells: every distinct text once, terminated
    int32_t hash[ZO_STRINGARRAY_NBHASH]; // first entry of each slot's chain, or -1
    // Lookup index, never saved: open-addressing slots holding the first entry of
    // every equal chain, keyed by the entry's CRC; a power of two in size and at most
    // half full, so lookups stay short however many texts the table holds. The saved
    // hash above is kept as well, for the SARR chunk.
    zo_tstringarrayhead *heads;
    int32_t nbheads; // slots (0 until the first text)
    int32_t nbused;  // slots holding an entry
};

zo_tstringarray *zo_stringarray_new();
void zo_stringarray_free(zo_tstringarray *table);

// Texts are cut to 511 characters, as every engine string. Insertion answers the
// new entry's index; -1 for a null table or a null or empty text.
int32_t zo_stringarray_insertstring(zo_tstringarray *table, const char *text);
// The same for a text of at most 511 characters whose zo_str_getcrccase is crc.
int32_t zo_stringarray_insertstringcrc(zo_tstringarray *table, const char *text, int32_t crc);
void zo_stringarray_replacestring(zo_tstringarray *table, int32_t index, const char *text);
void zo_stringarray_deletestring(zo_tstringarray *table, int32_t index);
// For each pair in order, every entry of the equal chain of from[i] (taken before its
// first entry changes) is replaced by to[i] as zo_stringarray_replacestring does, so
// the table ends exactly as those replacements one by one leave it; the texts they
// free leave the text buffer in one pass at the end. Pairs with a null text or an
// empty to[i] are passed over.
void zo_stringarray_replacetexts(zo_tstringarray *table, const char *const *from,
                                 const char *const *to, int32_t count);

// Room for count entries, so that a table filled up to that many does not move them
// (nothing for an empty table); and the room held beyond what the table uses given
// back. Neither changes what the table holds.
void zo_stringarray_reserve(zo_tstringarray *table, int32_t count);
void zo_stringarray_fit(zo_tstringarray *table);
// Room in the lookup index for count different texts, so that inserting up to that many
// does not rebuild it (nothing when it has the room already). Changes no answer.
void zo_stringarray_reservetexts(zo_tstringarray *table, int32_t count);

int32_t zo_stringarray_getnbstring(zo_tstringarray *table);
// First entry of the text's equal chain (letters compared without case), or -1.
int32_t zo_stringarray_getstringindex(zo_tstringarray *table, const char *text);
// The same for a text of at most 511 characters whose zo_str_getcrccase is crc, so
// that a text looked up in several tables is hashed once.
int32_t zo_stringarray_getstringindexcrc(zo_tstringarray *table, const char *text, int32_t crc);
// First entries of count texts at once, as zo_stringarray_getstringindex answers each
// into out[i]: the lookups of a long list overlap their memory reads.
void zo_stringarray_getstringindices(zo_tstringarray *table, const char *const *texts,
                                     int32_t count, int32_t *out);
// Brings what a lookup or an insertion of a text whose zo_str_getcrccase is crc reads
// first (its index slot, the entry its insertion links to) towards the processor, for
// one soon after; changes nothing.
void zo_stringarray_prefetch(const zo_tstringarray *table, int32_t crc);
int32_t zo_stringarray_getnextstringindex(zo_tstringarray *table, int32_t index);
// The entry's text inside the table: valid until the next insertion, replacement
// or deletion. Null for a null table or an index out of range.
char *zo_stringarray_getstring(zo_tstringarray *table, int32_t index);
// Where the entry's text starts in the table's text buffer, which entries of equal
// texts share; -1 for a null table or an index out of range. The buffer's size in bytes
// bounds it (0 for a null table).
int32_t zo_stringarray_gettextoffset(const zo_tstringarray *table, int32_t index);
int32_t zo_stringarray_gettextsize(const zo_tstringarray *table);
int32_t zo_stringarray_getuservalue(zo_tstringarray *table, int32_t index);
void zo_stringarray_setuservalue(zo_tstringarray *table, int32_t index, int32_t value);
int32_t zo_stringarray_getuserid(zo_tstringarray *table, int32_t index);
void zo_stringarray_setuserid(zo_tstringarray *table, int32_t index, int32_t value);

// SARR chunk { VERS, NAME, TEXT, TBUF, HCRC }; a null table writes an empty OBJE.
void zo_stringarray_savechunck(zo_tstringarray *table, int32_t file);
// A new table from the SARR chunk found as zo_filechunck_openread finds it, or
// null (missing chunk, or offsets that do not name texts of the buffer). Links
// and hash that do not hold together are rebuilt from the texts.
zo_tstringarray *zo_stringarray_loadchunck(int32_t file, int32_t limit, int32_t start);

// Script registration.
void zo_stringarray_ginstall(zo_tvub *script);
