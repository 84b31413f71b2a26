// The kitchen garden, mini-game 8: one or two gardeners walk a patch seen from a fixed
// camera, pull up the vegetables that grow in front of them, carry up to three and
// score them with their combos at their own crate.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/we_string.h"
#include "framework/wg_timer.h"
#include "framework/wg_vector.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/minigames/kitchengarden/kitchenfield.h"
#include "game/minigames/kitchengarden/kitchensettings.h"

class Character;
class WGImage;

class MiniGameKitchenDizoze : public MiniGame
{
public:
    static constexpr char source[] = "minigamekitchendizoze.h";

    struct PlayerData {
        Character *character = nullptr;
        int32_t score = 0;
        bool busy = false;   // a grab is under way
        bool inHand = false; // the grabbed vegetable hangs from the hand
        bool effectActive = false;
        bool effectStartPending = true;
        std::vector<KitchenField::Vegetable *> bag; // at most 3, in the order picked
        WGImage *overhead = nullptr;
        WGImage *slots[KitchenPatch::kBagSize] = {nullptr, nullptr, nullptr};
        float effectDuration = 1.0f; // seconds
        float effectTime = 0.0f;
        float iconHeight = 0.0f;
    };

    MiniGameKitchenDizoze(MiniGameMode::Mode mode, unsigned int level);
    ~MiniGameKitchenDizoze() override;

    void Load() override;
    void Unload() override;
    void InitLocalValues() override {}
    void Restart() override {}
    void Start() override;
    void Init() override;
    void CreateScreens(const char *name) override;
    // The round.
    void Update() override { UpdateRound(); }
    void Render() override;
    void Clear() override;
    void LoadWorld() override;
    int IsLevelPassed() override { return mPlayerData[0].score >= mSettings.mScoreRequired; }

    // Play's first spawn comes one period after the countdown.
    void StartPlay() override { mSpawnTimer.Restart(); }
    void UpdatePlay() override { UpdateGame(); }
    int RoundScore(int player) override;
    void UpdateGame();
    // The crates' places from the level's sector 0 ("woodenbox01" player 1's,
    // "woodenbox" player 2's, hidden when solo).
    void InitBoxes();
    // A vegetable within reach in front of the player taken into its bag.
    bool IsCanGrab(PlayerData *player);
    // The grabbed vegetable hung from the character's hand dummy.
    void LinkVegetable(PlayerData *player);
    // The bag's points added at the crate; the bag emptied.
    void TryDroppingVegetableInBasket(int player);
    void ManageVegetableEffectOverHead();

    MiniGameMode::Mode mMode;
    KitchenSettings mSettings;
    zo_string mLevelPath;
    KitchenField mField;
    WETimer mSpawnTimer;
    zo_vector3d mCrates[2];
    PlayerData mPlayerData[2];
    std::vector<PlayerData *> mPlayers; // player 1, and player 2 with two players
    std::vector<WGImage *> mImages;     // the HUD's bag pictures, owned

private:
    WGImage *MakeImage(const char *name, const char *sprite, float x, float y, float depth,
                       bool visible);
    void ReleasePlayers();
};
