// Small pieces of behaviour the menu screens and their helpers share: the hover sound of
// a widget's callback, the release test of its buttons and the release of a menu's
// avatar list.
#pragma once

#include <vector>

#include "framework/wg_input.h"
#include "framework/wg_widget.h"

class Character;

namespace MenuShared
{

// The sound a widget makes when the pointer enters or leaves it, and when it is pressed.
constexpr const char *HoverSound = "S_MENU_EMPTY_CLICK";
constexpr const char *PressSound = "S_MENU_CURSOR_OVER";

// Hover tracking of a widget callback: an enter event sets the hovered state, an exit
// event clears it, and each change plays the hover sound through play. True when the
// event was an enter or exit event (the callback is then done with it).
bool TrackHover(WGEventType type, bool &hovered, void (*play)(const char *name));

// The usual head of a menu button callback: hover events go to TrackHover; true for the
// release of button A, after the press sound played through play.
bool ReleasedA(WGEventType type, WGInput::eButtons button, bool &hovered,
               void (*play)(const char *name));

// Deletes every avatar of the list (through the running mini game when there is one, so
// its entity list forgets them) and empties the list.
void DeleteCharacters(std::vector<Character *> &characters);

} // namespace MenuShared
