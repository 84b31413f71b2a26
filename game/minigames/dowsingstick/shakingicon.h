// The dowsing stick of the HUD: a stick picture over a still background plate. The
// nearer the player's avatar comes to its hidden spring, the faster the stick trembles
// and swings; the level is set every frame of play.
#pragma once

#include <cstdint>

#include "framework/we_picture.h"
#include "game/core/playerids.h"

class ShakingIcon
{
public:
    static constexpr char source[] = "shakingicon.h";

    // Proximity to the spring: 0 far .. 4 nearest.
    enum ShakeState : int32_t { eFar = 0, eLow = 1, eMedium = 2, eHigh = 3, eInsane = 4 };

    // The stick: a picture whose trembling and swinging speeds can be changed without
    // restarting either motion.
    class Stick : public WEPicture
    {
    public:
        void SetSpeeds(float trembling, int32_t swinging)
        {
            mShakeSpeed = trembling;
            mRotationSpeed = swinging;
        }
        float GetTremblingSpeed() const { return mShakeSpeed; }
        int32_t GetSwingingSpeed() const { return mRotationSpeed; }
        float GetTremblingAmplitude() const { return mShakeAmplitude; }
        int32_t GetSwingingAmplitude() const { return mRotationAmplitude; }
    };

    ShakingIcon();
    ~ShakingIcon();
    ShakingIcon(const ShakingIcon &) = delete;
    ShakingIcon &operator=(const ShakingIcon &) = delete;

    // Both pictures set up for the player (0 player one, any other value player two),
    // centred at position (screen units); the stick starts still.
    void Init(zo_vector2d position, PlayerIds::ePlayerId player);
    // The background, then the stick.
    void Render();
    // Both pictures fade in (true) or out over 0.5 s, the background first.
    void Fade(bool in);
    // The stick's speeds from the level; any level outside 1..4 stops the motion where
    // it stands.
    void UpdateShakingSpeed(ShakeState level);

    // Trembling speed (screen units per second) and swinging speed (angle units per
    // second) of a level.
    static float TremblingSpeedOf(int32_t level);
    static int32_t SwingingSpeedOf(int32_t level);

    const Stick &GetStick() const { return *mStick; }
    const WEPicture &GetBackground() const { return *mBackground; }

private:
    Stick *mStick;
    WEPicture *mBackground;
};
