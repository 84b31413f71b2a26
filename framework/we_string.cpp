// Text handles and the framework string's conversions.
#include "framework/we_string.h"

namespace
{

// Shares one UTF-16 text among handles through a separately allocated counter, and turns such a
// handle into a framework string by copying its text. Copying a handle adds one to the counter;
// assignment, SetNull and the destructor let go through dispose. The string conversions put
// k_empty in place of a null text, so the copy has a terminator to read.
const unsigned short k_empty[1] = {0};

} // namespace

WEUnicodeTextPtr::WEUnicodeTextPtr(WEUnicodeTextContainer *c) : mContainer(c), mCounter(new int(1))
{
}

WEUnicodeTextPtr::WEUnicodeTextPtr(const WEUnicodeTextPtr &other)
    : mContainer(other.mContainer), mCounter(other.mCounter)
{
    if (mCounter)
        ++*mCounter;
}

WEUnicodeTextPtr &WEUnicodeTextPtr::operator=(const WEUnicodeTextPtr &other)
{
    if (&other == this)
        return *this;
    // take the other's share first: it may be the last holder of this one's
    int *counter = other.mCounter;
    WEUnicodeTextContainer *container = other.mContainer;
    // When both handles already share one container, a counter of 2 goes to 3 here and back to 2
    // in dispose, so nothing is freed.
    if (counter)
        ++*counter;
    dispose();
    mContainer = container;
    mCounter = counter;
    return *this;
}

WEUnicodeTextPtr::operator unsigned short *() const
{
    return mContainer ? mContainer->mText : nullptr;
}

void WEUnicodeTextPtr::dispose()
{
    if (mCounter && --*mCounter == 0) {
        delete mCounter;
        // The container's destructor is virtual, so an owning container also frees its text here.
        delete mContainer;
    }
    mCounter = nullptr;
    mContainer = nullptr;
}

void WEUnicodeTextPtr::SetNull()
{
    dispose();
    // Copies made from the emptied handle share this counter: GetCount then answers 1, not the 0
    // that dispose leaves.
    mCounter = new int(1);
}

WEUnicodeTextPtr WEUnicodeTextContainer::CreatePtr(unsigned short *text)
{
    return WEUnicodeTextPtr(new WEUnicodeTextContainer(text));
}

WEUnicodeTextPtr WEAutoDeleteUnicodeTextContainer::CreatePtr(unsigned short *text)
{
    return WEUnicodeTextPtr(new WEAutoDeleteUnicodeTextContainer(text));
}

WEString::WEString(const WEUnicodeTextPtr &text)
    : zo_string((const unsigned short *)((unsigned short *)text ? (unsigned short *)text : k_empty))
{
}

WEString &WEString::operator=(const WEString &other)
{
    zo_string::operator=(other);
    return *this;
}

WEString &WEString::operator=(const zo_string &other)
{
    zo_string::operator=(other);
    return *this;
}

WEString &WEString::operator=(const WEUnicodeTextPtr &text)
{
    unsigned short *units = text;
    copy(units ? (const unsigned short *)units : k_empty);
    return *this;
}
