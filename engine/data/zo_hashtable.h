// Direct-indexed table of 256 or 65536 buckets: the key is the bucket index, and each
// bucket holds, in insertion order, cells of a pointer and an optional nested table.
#pragma once

#include <cstdint>

struct zo_txarray;

typedef void (*zo_hashtablecallback)(void *wrapper);

enum { ZO_HASHTABLE_8 = 0, ZO_HASHTABLE_16 = 1 };

struct zo_thashtable {
    void *wrapper;
    zo_hashtablecallback callback; // run with the wrapper when the table is freed
    int32_t kind;                  // 0: keys 0..255, 1: keys 0..65535
    zo_txarray **buckets;          // each null or an array container of cells
};

struct zo_thashtablecell {
    void *pointer;
    zo_thashtable *nested;
};

zo_thashtable *zo_hashtable_new8();
zo_thashtable *zo_hashtable_new16();
// Frees the nested tables, the buckets and the table, running the callback once.
void zo_hashtable_free(zo_thashtable *table);
void *zo_hashtable_getparentclass(zo_thashtable *table);
void zo_hashtable_setparentclass(zo_thashtable *table, void *wrapper,
                                 zo_hashtablecallback callback);

// A key out of range does nothing and reads as 0 or null; so does a cell index the
// key's bucket does not hold.
int32_t zo_hashtable_getnbcell(zo_thashtable *table, int32_t key);
int32_t zo_hashtable_insertcell(zo_thashtable *table, int32_t key, void *pointer);
void zo_hashtable_deletecell(zo_thashtable *table, int32_t key, int32_t index);
void zo_hashtable_deleteallcell(zo_thashtable *table);
void *zo_hashtable_getpointer(zo_thashtable *table, int32_t key, int32_t index);
void zo_hashtable_setpointer(zo_thashtable *table, int32_t key, int32_t index, void *pointer);
zo_thashtable *zo_hashtable_inserthashtable(zo_thashtable *table, int32_t key, int32_t index);
int32_t zo_hashtable_deletehashtable(zo_thashtable *table, int32_t key, int32_t index);
zo_thashtable *zo_hashtable_gethashtable(zo_thashtable *table, int32_t key, int32_t index);
void zo_hashtable_ginstall(struct zo_tvub *script); // script registration
