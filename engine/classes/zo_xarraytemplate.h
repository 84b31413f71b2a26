// Containers whose cells are of type T: newarray makes the container (an array of
// cells of T's size) with its wrapper, bound so that freeing the container deletes it.
#pragma once

#include "engine/classes/zo_xarray.h"

template <class T> class zo_xarraytemplate : public zo_xarray
{
public:
    static constexpr char source[] = "zo_xarraytemplate.h";

    static zo_xarraytemplate *newarray()
    {
        zo_xarraytemplate *wrapper = new zo_xarraytemplate;
        if (!wrapper)
            return nullptr;
        wrapper->record = zo_xarray_newarraydebug((int32_t)sizeof(T), ZO_CLASS_TAG);
        zo_xarray_setparentclass(wrapper->record, tovoid(wrapper), deleteclass);
        return wrapper;
    }

    // The delete callback of containers made by newarray.
    static void deleteclass(void *wrapper)
    {
        if (wrapper)
            delete static_cast<zo_xarraytemplate *>(fromvoid(wrapper));
    }

    static void *operator new(std::size_t size) noexcept
    {
        return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
    }
    static void operator delete(void *block) { zo_mem_deallocdebug(block, source, __LINE__); }
};
