// The players of a game mode.
#pragma once

class PlayerIds
{
public:
    enum ePlayerId { ePlayer1 = 0, ePlayer2 = 1 };
};
