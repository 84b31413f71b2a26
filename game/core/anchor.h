// An attachment point of a player's figure: a world place where one item may sit, its
// point on the screen for the pointer, four pictures (snap, remove, good, wrong) and
// the score state that the end reveal reads.
#pragma once

#include <cstdint>

#include "framework/we_picture.h"
#include "framework/we_string.h"
#include "framework/wg_vector.h"
#include "game/core/dizozegame.h"

class Anchor
{
public:
    static constexpr char source[] = "anchor.h";
    // Half the side of the pointer's square around the screen position.
    static constexpr float HitHalfSize = 10.0f;
    static constexpr float PictureZOrder = 1100.0f;

    enum eScoreState { eScoreGood = 0, eScoreWrong = 1, eScoreNone = 2 };

    // Every vector 0, type 8, player 0, free, score state 2, not required.
    Anchor();
    Anchor(const Anchor &) = delete;
    Anchor &operator=(const Anchor &) = delete;

    // Stores the values, projects the position with the running mini-game's camera,
    // sets the hit corners around it and then the pictures.
    void Init(zo_vector3d position, int id, int type, DizozeGame::eWiimoteIndex player,
              zo_vector3d angles, const char *name);
    // The four pictures hidden at the hit square's top-left corner + (6, 6).
    void InitSprite();
    void Render();
    // The player's cursor, truncated, strictly inside the hit square.
    bool IsMouseOver();
    // Equal types, or the snowman's arm ("arm_branch") on either hand (types 2 and 3).
    bool IsObjectTypeCompatible(int type, const char *modelName) const;
    void DisplayAnchorSnapSprite(bool show) { mSnapPicture.mVisible = show; }
    void DisplayAnchorPickingSprite(bool show) { mRemovePicture.mVisible = show; }
    void DisplayAnchorGoodSprite(bool show) { mGoodPicture.mVisible = show; }
    void DisplayAnchorWrongSprite(bool show) { mWrongPicture.mVisible = show; }

    zo_vector3d mPosition;
    zo_vector2d mScreenPosition; // screen units
    // top-left, top-right, bottom-left, bottom-right
    zo_vector2d mHitCorners[4];
    zo_vector3d mAngles; // engine angle units
    int32_t mId;
    int32_t mType;
    DizozeGame::eWiimoteIndex mPlayer;
    WEString mName;
    bool mFree;
    WEPicture mSnapPicture;
    WEPicture mRemovePicture;
    WEPicture mGoodPicture;
    WEPicture mWrongPicture;
    int32_t mScoreState; // eScoreState
    bool mRequired;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};
