// The shaking dowsing-stick icon of the HUD.
#include "game/minigames/dowsingstick/shakingicon.h"

#include "engine/classes/zo_driver.h"
#include "framework/wg_utils.h"

namespace
{

const float kScale = 0.75f;
const int kStickAlpha = 200;
const int kBackgroundAlpha = 150;
// Both depths are offsets added to the driver's near limit, and the plate's is one unit larger,
// which places it behind the stick.
const float kStickDepth = 23.0f;
const float kBackgroundDepth = 24.0f;
const float kTremblingAmplitude = 0.8f;
const float kFadeSeconds = 0.5f;

struct LevelSpeed {
    float trembling;
    int32_t swinging;
};

// Levels 1 to 4; index 0 stands for every other level.
const LevelSpeed kLevelSpeeds[5] = {{0.0f, 0},
                                    {10.0f, WGUtils::ANG_PI_3},
                                    {50.0f, WGUtils::ANG_PI_2},
                                    {100.0f, WGUtils::ANG_PI},
                                    {200.0f, WGUtils::ANG_2PI}};

// The level is checked before it is used as an index because callers can cast any integer to a
// ShakeState: 4 reads the last entry, while 7 or -1 falls back to entry 0, whose speeds are both
// zero.
const LevelSpeed &speedOf(int32_t level)
{
    return level >= 1 && level <= 4 ? kLevelSpeeds[level] : kLevelSpeeds[0];
}

} // namespace

ShakingIcon::ShakingIcon() : mStick(new Stick), mBackground(new WEPicture) {}

ShakingIcon::~ShakingIcon()
{
    // The icon owns both pictures from its constructor on, and the header deletes copying so that
    // no second icon can free them again.
    delete mBackground;
    delete mStick;
}

float ShakingIcon::TremblingSpeedOf(int32_t level)
{
    return speedOf(level).trembling;
}

int32_t ShakingIcon::SwingingSpeedOf(int32_t level)
{
    return speedOf(level).swinging;
}

void ShakingIcon::Init(zo_vector2d position, PlayerIds::ePlayerId player)
{
    const bool first = player == PlayerIds::ePlayer1;
    const float znear = float(zo_driver::getznearlimit());
    mStick->SetSprite(const_cast<char *>(first ? "DowsingBranchP1" : "DowsingBranchP2"));
    mStick->SetCenterPosition(position);
    mStick->SetZOrder(znear + kStickDepth);
    mStick->SetScale(kScale);
    mStick->SetAlpha(kStickAlpha);
    // The amplitudes are set here and nowhere else in this class, so Init has to run before
    // UpdateShakingSpeed can show any motion.
    mStick->SetShaking(kTremblingAmplitude, 0.0f);
    // 0.6 of a sixteenth of a half turn, truncated
    mStick->SetRotation(int(0.6f * float(WGUtils::ANG_PI_16)), 0);

    mBackground->SetSprite(
        const_cast<char *>(first ? "DowsingBranchBackgroundP1" : "DowsingBranchBackgroundP2"));
    mBackground->SetCenterPosition(position);
    mBackground->SetZOrder(znear + kBackgroundDepth);
    mBackground->SetScale(kScale);
    mBackground->SetAlpha(kBackgroundAlpha);
}

void ShakingIcon::Render()
{
    mBackground->Render();
    mStick->Render();
}

void ShakingIcon::Fade(bool in)
{
    mBackground->InitFade(in, kFadeSeconds, -1, -1);
    mStick->InitFade(in, kFadeSeconds, -1, -1);
}

void ShakingIcon::UpdateShakingSpeed(ShakeState level)
{
    // Only the two speeds are written. Amplitudes, offset and angle stay as they are, so setting
    // the same level every frame does not disturb the motion.
    const LevelSpeed &s = speedOf(level);
    mStick->SetSpeeds(s.trembling, s.swinging);
}
