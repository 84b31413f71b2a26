// The wrapper protocol of the class layer: a wrapper object stands for one record of
// a procedural module and holds nothing but the pointer to it. The record carries the
// binding pair (wrapper, delete callback); the record's module runs the callback when
// it frees or moves the record, and only then does the wrapper go away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/classes/zo_classforward.h"
#include "engine/kernel/zo_mem.h"

// Base of every wrapper class W over records R. Get and Set are the module's
// zo_<m>_getparentclass(record) and zo_<m>_setparentclass(record, wrapper, callback).
// W declares `static constexpr char source[]`, the tag of its allocations.
//
// Wrapper objects live in zero-filled blocks of the engine allocator: create them with
// new (the class's own operator new), never on the stack or as members, since the
// record's module frees them through the delete callback.
template <class W, class R, auto Get, auto Set> class zo_classwrapper
{
public:
    typedef R trecord;

    zo_classwrapper(const zo_classwrapper &) = delete;
    zo_classwrapper &operator=(const zo_classwrapper &) = delete;

    R *getbaseclass() const { return record; }

    // The delete callback bound with every record: frees the wrapper object and
    // never touches the record.
    static void deleteclass(void *wrapper)
    {
        if (wrapper)
            delete fromvoid(wrapper);
    }

    // The lookup rule: null for a null record, else the wrapper already bound to it,
    // else a new wrapper bound to it.
    static W *getparentclass(R *r)
    {
        if (!r)
            return nullptr;
        if (void *bound = Get(r))
            return fromvoid(bound);
        return new W(r);
    }

    static void *operator new(std::size_t size) noexcept
    {
        return zo_mem_clearallocdebug((int32_t)size, W::source, __LINE__);
    }
    static void operator delete(void *block) { zo_mem_deallocdebug(block, W::source, __LINE__); }

protected:
    // Leaves the member as the zero-filled allocation made it (the container wrapper,
    // whose creator stores and binds the record itself).
    zo_classwrapper() {}
    // Stores the record and binds this wrapper to it; a null record stays unbound.
    explicit zo_classwrapper(R *r) : record(r)
    {
        if (r)
            Set(r, tovoid(this), &W::deleteclass);
    }
    ~zo_classwrapper() = default;

    // The creation rule: null for a null record, else a new wrapper bound to it.
    static W *bindnew(R *r) { return r ? new W(r) : nullptr; }

    // The binding pair holds the address of the wrapper's base part, which is the
    // wrapper's own address: a wrapper is exactly its record pointer.
    static void *tovoid(zo_classwrapper *w) { return static_cast<void *>(w); }
    static W *fromvoid(void *p)
    {
        static_assert(std::is_standard_layout<W>::value && sizeof(W) == sizeof(R *),
                      "a wrapper holds its record pointer and nothing else");
        return static_cast<W *>(static_cast<zo_classwrapper *>(p));
    }

    R *record;
};
