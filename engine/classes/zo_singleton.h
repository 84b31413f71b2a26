// One object per type, made on first use: every manager of the framework and the game
// derives from zo_singleton<T> and is reached through T::getinstance().
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/kernel/zo_mem.h"

template <class T> class zo_singleton
{
public:
    static constexpr char source[] = "zo_singleton.h";

    // Creates the object on first use in a zero-filled engine block; the same object
    // every later call, until it is deleted.
    static T *getinstance()
    {
        if (!instance) {
            T *made = new T;
            instance = made;
        }
        return static_cast<T *>(instance);
    }

    // The object when it exists, null otherwise: for owners that delete a manager
    // only when it was made, and never make one to do so.
    static T *getexistinginstance() { return static_cast<T *>(instance); }

    // Deleting the instance clears the instance pointer, so the next getinstance
    // makes a fresh object instead of answering freed memory.
    virtual ~zo_singleton()
    {
        if (instance == this)
            instance = nullptr;
    }

    zo_singleton(const zo_singleton &) = delete;
    zo_singleton &operator=(const zo_singleton &) = delete;

    static void *operator new(std::size_t size) noexcept
    {
        return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
    }
    static void operator delete(void *block) { zo_mem_deallocdebug(block, source, __LINE__); }

protected:
    zo_singleton() {}

private:
    // Kept as the base part's address, so the destructor compares it with this
    // without converting a half-destroyed T.
    static inline zo_singleton *instance = nullptr;
};
