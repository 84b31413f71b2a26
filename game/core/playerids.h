// The players of a game mode.
#pragma once

#include <cstdint>

class PlayerIds
{
public:
    // Fixed to 32 bits: a player number read from a file may hold any value, and the
    // game modes answer the ones they do not have.
    enum ePlayerId : int32_t { ePlayer1 = 0, ePlayer2 = 1 };
};
