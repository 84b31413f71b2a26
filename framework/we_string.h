// The framework's string value (the class layer's string, 8-bit or UTF-16) and the
// reference-counted handle on a UTF-16 text, with its two kinds of owner: one that
// leaves the text alone and one that frees it with the last handle.
#pragma once

#include <cstdint>

#include "engine/classes/zo_string.h"

class WEUnicodeTextContainer;

// Every handle that shares a container shares one counter, whose value is their
// number; the last one to let go deletes the counter and the container once.
class WEUnicodeTextPtr
{
public:
    // Container c (may be null), a new counter at 1.
    explicit WEUnicodeTextPtr(WEUnicodeTextContainer *c = nullptr);
    // Shares the other's container.
    WEUnicodeTextPtr(const WEUnicodeTextPtr &other);
    ~WEUnicodeTextPtr() { dispose(); }

    // Nothing when other is this handle; else lets go of this share and shares other's.
    WEUnicodeTextPtr &operator=(const WEUnicodeTextPtr &other);
    // The container's text, null without one.
    operator unsigned short *() const;
    // Lets go of the share; the handle then holds nothing, so letting go twice (an
    // explicit dispose, then the destructor) counts once.
    void dispose();
    // Lets go of the share, then holds no container and a fresh counter at 1.
    void SetNull();
    // Handles sharing this one's container (0 after dispose).
    int GetCount() const { return mCounter ? *mCounter : 0; }

private:
    WEUnicodeTextContainer *mContainer;
    int *mCounter;
};

// Refers to a text it does not own.
class WEUnicodeTextContainer
{
public:
    explicit WEUnicodeTextContainer(unsigned short *text) : mText(text) {}
    virtual ~WEUnicodeTextContainer() {}
    WEUnicodeTextContainer(const WEUnicodeTextContainer &) = delete;
    WEUnicodeTextContainer &operator=(const WEUnicodeTextContainer &) = delete;

    static WEUnicodeTextPtr CreatePtr(unsigned short *text);

    unsigned short *mText;
};

// Owns its text, which must come from new[]: freed with the last handle.
class WEAutoDeleteUnicodeTextContainer : public WEUnicodeTextContainer
{
public:
    explicit WEAutoDeleteUnicodeTextContainer(unsigned short *text) : WEUnicodeTextContainer(text)
    {
    }
    ~WEAutoDeleteUnicodeTextContainer() override { delete[] mText; }

    static WEUnicodeTextPtr CreatePtr(unsigned short *text);
};

class WEString : public zo_string
{
public:
    WEString() {}
    WEString(const zo_string &other) : zo_string(other) {}
    // The other's buffer taken as 8-bit text: the copy is always 8-bit.
    WEString(const WEString &other) : zo_string(other.getstrbuffer()) {}
    WEString(char *text) : zo_string((const char *)text) {}
    WEString(const char *text) : zo_string(text) {}
    WEString(unsigned short *text) : zo_string((const unsigned short *)text) {}
    explicit WEString(int value) : zo_string(value) {}
    // A UTF-16 copy of the handle's text; the empty UTF-16 text without one.
    WEString(const WEUnicodeTextPtr &text);

    WEString &operator=(const WEString &other);
    WEString &operator=(const zo_string &other);
    WEString &operator=(const char *text) { return *this = WEString(text); }
    // The handle's text in this string's mode; the empty text without one.
    WEString &operator=(const WEUnicodeTextPtr &text);

    operator char *() { return getstrbuffer(); }
    operator const char *() const { return getstrbuffer(); }
    int32_t find(const WEString &other) const { return zo_string::find(&other); }
    int32_t cmp(const WEString &other) const { return zo_string::cmp(&other); }
};
