// Class-layer wrapper of the general container. Its creator stores the container
// and binds it (zo_xarraytemplate<T>::newarray does both); freeing the container,
// through free() or the module, deletes the wrapper through the delete callback.
#pragma once

#include "engine/classes/zo_classwrapper.h"
#include "engine/data/zo_xarray.h"

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_XARRAY_CLASS(X)                                                                 \
    X(int32_t, getnbcell, (), zo_xarray_getnbcell, (record))                               \
    X(int32_t, gettype, (), zo_xarray_gettype, (record))                                   \
    X(void *, getcell, (int32_t index, int32_t offset), zo_xarray_getcell,                 \
      (record, index, offset))                                                             \
    X(void *, getcellfirst, (int32_t offset), zo_xarray_getcellfirst, (record, offset))    \
    X(void *, getnextcell, (void *cell), zo_xarray_getnextcell, (record, cell))            \
    X(void, deleteall, (), zo_xarray_deletealldebug, (record, ZO_CLASS_TAG))               \
    X(void *, insertcellfirst, (), zo_xarray_insertcellfirstdebug, (record, ZO_CLASS_TAG)) \
    X(void *, insertcellend, (), zo_xarray_insertcellenddebug, (record, ZO_CLASS_TAG))     \
    X(void, deletecell, (int32_t index), zo_xarray_deletecelldebug,                        \
      (record, index, ZO_CLASS_TAG))                                                       \
    X(void, deletecurrentcell, (void *cell), zo_xarray_deletecurrentcelldebug,             \
      (record, cell, ZO_CLASS_TAG))                                                        \
    X(void, free, (), zo_xarray_freedebug, (record, ZO_CLASS_TAG))
// clang-format on

class zo_xarray : public zo_classwrapper<zo_xarray, zo_txarray, zo_xarray_getparentclass,
                                         zo_xarray_setparentclass>
{
public:
    static constexpr char source[] = "zo_xarray.h";

    // Leaves the member alone: the creator stores the container and binds it.
    zo_xarray() {}

    // free() ends with the wrapper deleted: nothing may touch it afterwards.
    ZO_XARRAY_CLASS(ZO_CLASS_METHOD)
};
