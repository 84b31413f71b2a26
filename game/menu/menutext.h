// Text steps shared by the menu widgets: the upper-case form of a label's text and the
// caption finish that every menu title, caption and button text gets.
#pragma once

#include "framework/we_string.h"

class WGLabel;

namespace MenuText
{
// A new UTF-16 copy of text with its letters in upper case (Latin-1 letters included;
// the sharp s and the y with diaeresis stay as they are). Null stays null.
WEUnicodeTextPtr UpperCase(unsigned short *text);
// The label's text in upper case, set back visible without fade-in or display limit,
// symbol spacing -3, size adapted to the text.
void UpperCaseLabel(WGLabel *label);
} // namespace MenuText
