// The kitchen garden's settings: the generic parameters and a level's file read into
// one record, the file names by level, the gardeners' costumes, and the hand dummies
// of the costume models where a pulled vegetable is held.
#pragma once

#include <cstdint>

#include "engine/classes/zo_string.h"
#include "framework/we_string.h"
#include "framework/wg_vector.h"
#include "game/core/gameglobals.h"
#include "game/minigames/kitchengarden/kitchenpatch.h"

struct zo_tfield;

struct KitchenSettings {
    static constexpr char source[] = "kitchensettings.h";
    static constexpr char kGenericPath[] = "config/MiniGame/KitchenDizoze/GenericParameters.cfg";
    static constexpr char kWorldConfigPath[] = "config/MiniGame/KitchenDizoze/KitchenDizoze.cfg";
    // Vegetables that can grow at once: the cells a draw can reach.
    static constexpr int kMaxOnField = 56;

    // generic parameters
    WEString mSpriteSetListPath;
    WEString mSoundListPath;
    WEString mFontListPath;
    float mPickupRange = 0.0f;
    float mDropRange = 0.0f;
    float mPlayerSpeed = 0.0f;
    float mConeOffset = 0.0f;
    zo_vector3d mCameraPosition;
    zo_vector3d mCameraRotation;
    zo_vector3d mPlayerStart[2];
    // level
    float mGameDuration = 0.0f;
    int32_t mScoreRequired = 0;
    float mCabbageRatio = 0.0f;
    float mRadishRatio = 0.0f;
    float mCarrotRatio = 0.0f;
    float mLifespan = 0.0f;
    float mSpawnPeriod = 0.0f;
    int32_t mMaxOnField = 0; // 0..56
    KitchenPatch::Scoring mScoring;

    // "config/MiniGame/KitchenDizoze/level" + level + ".cfg".
    static zo_string LevelPath(int level);
    // Reads the generic parameters file; a missing file leaves every value as it was.
    void LoadGeneric(const char *path = kGenericPath);
    // Reads a level's file (values whole); a missing file leaves every value as it was.
    // The number of vegetables on the field is kept within 0..56.
    void LoadLevel(const char *path);
    // The same from fields already read (null reads nothing).
    void ReadGeneric(zo_tfield *field);
    void ReadLevel(zo_tfield *field);

    // The character catalogue value of a gardener: two players' chosen avatar c + 48;
    // solo the profile's avatar a + 40 when a >= 8, else a + 48.
    static int Costume(MiniGameMode::Mode mode, int avatar);
    // The hand dummy of a costume model for a vegetable type (model names compared
    // without case); empty for any other model or type.
    static WEString DummyName(const char *modelName, KitchenPatch::VegetableType type);
};
