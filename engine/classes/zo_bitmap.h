// Class-layer wrapper of a picture: load and create make the picture with its wrapper;
// free(), or any freeing or merging of the picture by its module, deletes the wrapper.
#pragma once

#include "engine/classes/zo_classwrapper.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_BITMAP_CLASS(X)                                                                      \
    X(void, free, (), zo_bitmap_free, (record))                                                 \
    X(int32_t, getsizex, (), zo_bitmap_getsizex, (record))                                      \
    X(int32_t, getsizey, (), zo_bitmap_getsizey, (record))                                      \
    X(int32_t, getsize, (), zo_bitmap_getsize, (record))                                        \
    X(void, setsize, (int32_t sizex, int32_t sizey), zo_bitmap_setsize, (record, sizex, sizey)) \
    X(void, changesize, (int32_t sizex, int32_t sizey), zo_bitmap_changesize,                   \
      (record, sizex, sizey))                                                                   \
    X(void *, getpicture, (), zo_bitmap_getpicture, (record))
// clang-format on

class zo_bitmap : public zo_classwrapper<zo_bitmap, zo_tbitmap, zo_bitmap_getparentclass,
                                         zo_bitmap_setparentclass>
{
public:
    static constexpr char source[] = "zo_bitmap.h";

    explicit zo_bitmap(zo_tbitmap *picture) : zo_classwrapper(picture) {}

    // Null when the picture cannot be loaded; no wrapper is made then.
    static zo_bitmap *load(const char *name) { return bindnew(zo_bitmap_load(name)); }
    // Always a wrapper: when the picture cannot be made it holds a null record, is
    // bound to nothing, and only zo_bitmap::deleteclass releases it.
    static zo_bitmap *create(const char *name, int32_t sizex, int32_t sizey, int32_t bitpixel)
    {
        return new zo_bitmap(zo_bitmap_create(name, sizex, sizey, bitpixel));
    }

    // free() ends with the wrapper deleted: nothing may touch it afterwards.
    ZO_BITMAP_CLASS(ZO_CLASS_METHOD)
};
