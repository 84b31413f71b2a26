// Growable array of fixed-size cells whose (count, cells) pair the caller keeps; the
// block always holds count | 31 cells, so appends reallocate once per 32 cells.
#pragma once

#include <cstdint>

// Non-zero when cell a must come after cell b.
typedef int32_t (*zo_arraycomparator)(void *a, void *b, void *user);

// Capacity for a count: the smallest 32k - 1 not below it.
inline int32_t zo_array_capacity(int32_t count)
{
    return count | 31;
}

void zo_array_createdebug(int32_t *count, void **cells, int32_t cellsize, int32_t n,
                          const char *file, int32_t line);
void zo_array_aquiredebug(int32_t count, void **cells, int32_t cellsize, const char *file,
                          int32_t line);
// Insertions answer the first new (zero-filled) cell; null and no change for a bad
// index, n or cell size, or a block too large to address.
void *zo_array_insertblockdebug(int32_t *count, void **cells, int32_t cellsize, int32_t index,
                                int32_t n, const char *file, int32_t line);
void *zo_array_insertcelldebug(int32_t *count, void **cells, int32_t cellsize, int32_t index,
                               const char *file, int32_t line);
void *zo_array_insertarraydebug(int32_t *count, void **cells, int32_t cellsize, int32_t index,
                                int32_t n, const void *source, const char *file, int32_t line);
void zo_array_deleteblockdebug(int32_t *count, void **cells, int32_t cellsize, int32_t index,
                               int32_t n, const char *file, int32_t line);
void zo_array_deletecelldebug(int32_t *count, void **cells, int32_t cellsize, int32_t index,
                              const char *file, int32_t line);
void zo_array_deletecellenddebug(int32_t *count, void **cells, int32_t cellsize, const char *file,
                                 int32_t line);
// A new array holding n cells copied from source; the old block is not freed.
void zo_array_copydebug(int32_t *count, void **cells, int32_t cellsize, int32_t n,
                        const void *source, const char *file, int32_t line);
void zo_array_freedebug(int32_t *count, void **cells, const char *file, int32_t line);

void *zo_array_getcell(int32_t count, void *cells, int32_t cellsize, int32_t index, int32_t offset);
// Index of the cell holding address; 0 also when the address is outside the array.
int32_t zo_array_getcellindex(int32_t count, const void *cells, int32_t cellsize,
                              const void *address);

// Stable insertion sort and (unstable) exchange sort; spare holds one cell.
void zo_array_sort(int32_t count, void *cells, int32_t cellsize, zo_arraycomparator comparator,
                   void *spare, void *user);
void zo_array_bubblesort(int32_t count, void *cells, int32_t cellsize,
                         zo_arraycomparator comparator, void *spare, void *user);

// A script comparator: the class and label run for each pair, and whether a run failed.
struct zo_tarrayscriptcomparator {
    struct zo_tvub *script;
    int32_t label;
    int32_t failed;
};
// Comparator of the script sorts (user: a zo_tarrayscriptcomparator): pushes a then b as
// pointers, runs the label and answers the script's int result. A run fails when it does
// not end in order or reports an error; from then on the comparator answers 0 without
// running again, so the sort ends leaving every further pair in place.
int32_t zo_garray_processsor(void *a, void *b, void *user);

void zo_array_ginstall(struct zo_tvub *script); // script registration
