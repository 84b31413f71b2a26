// Small pieces of behaviour the menu screens and their helpers share.
#include "game/menu/menushared.h"

#include "framework/wg_minigame.h"
#include "game/core/character.h"

namespace MenuShared
{

// Turns raw widget events into one sound per hover change and a yes or no for a press; the caller
// owns the hovered flag, so a repeated enter or exit is consumed silently.
bool TrackHover(WGEventType type, bool &hovered, void (*play)(const char *name))
{
    if (type != WG_EVENT_ENTER && type != WG_EVENT_EXIT)
        return false;
    const bool entering = type == WG_EVENT_ENTER;
    if (hovered != entering) {
        play(HoverSound);
        hovered = entering;
    }
    return true;
}

bool ReleasedA(WGEventType type, WGInput::eButtons button, bool &hovered,
               void (*play)(const char *name))
{
    // TrackHover comes first because its side effects must happen for enter and exit events, which
    // end the test here.
    if (TrackHover(type, hovered, play) || type != WG_EVENT_RELEASE || button != WGInput::A)
        return false;
    play(PressSound);
    return true;
}

void DeleteCharacters(std::vector<Character *> &characters)
{
    for (Character *c : characters)
        if (c) {
            if (g_pMiniGame)
                g_pMiniGame->DeleteEntity(c);
            else
                delete c;
        }
    characters.clear();
}

} // namespace MenuShared
