// Upper-case captions of the menus.
#include "game/menu/menutext.h"

#include "framework/wg_label.h"

namespace
{

// Makes upper-case copies of zero-terminated texts and puts them into labels; each unit maps to
// exactly one unit, so a copy is as long as its source.
unsigned short upper(unsigned short c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    // à..þ but ÷ (0xF7): their capitals lie 32 below
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    return c;
}

} // namespace

WEUnicodeTextPtr MenuText::UpperCase(unsigned short *text)
{
    if (!text)
        return WEUnicodeTextPtr();
    size_t n = 0;
    while (text[n])
        n++;
    // One extra unit holds the terminator: "ab" takes three.
    unsigned short *copy = new unsigned short[n + 1];
    for (size_t i = 0; i < n; i++)
        copy[i] = upper(text[i]);
    copy[n] = 0;
    return WEAutoDeleteUnicodeTextContainer::CreatePtr(copy);
}

void MenuText::UpperCaseLabel(WGLabel *label)
{
    if (!label)
        return;
    label->SetText(UpperCase(label->GetText()), 1, 0, -1.0f);
    label->SetSymbolSpacing(-3);
    // Measured last, since both the capitals and the spacing change the width.
    label->AdaptWidthAndHeight();
}
