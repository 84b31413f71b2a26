// The framework's named sounds: a sounds list gives each name a volume and one or more
// files; playing a name plays one of its files, picked at random, through the engine's
// play-by-name cache. Once a frame, Update applies fades, delayed starts, the game
// speed's pitch and the end of voices.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/classes/zo_singleton.h"
#include "engine/classes/zo_string.h"
#include "framework/wg_vector.h"

// One named sound and the voice it plays on.
class WGSoundData
{
public:
    zo_string mName;
    std::vector<zo_string> mFiles; // "sounds_wii/" + the listed names
    zo_string mCurrentFile;        // the file chosen by the last PlaySound
    float mVolumeSetting = 1.0f;   // from the list
    int32_t mVolume = 255;         // given to the voice, 0..255
    int32_t mVoice = -1;           // engine voice, -1 when none
    int32_t mFollowGameSpeed = 0;  // pitch follows the application's game speed
    int32_t mHeld = 0;             // volume 0, pitch 0 and no start while set
    int32_t mLoop = 0;
    int32_t mPitch = 256;     // 256: the file's own rate
    float mStartDelay = 0.0f; // ms of game time before a delayed start
    int32_t mPending = 0;     // a start is due (delayed, or no voice was free)
    int32_t mStopRequested = 0;
    int32_t mFadeIn = 0;
    int32_t mTargetVolume = 0;
    bool mFadingOut = false;
    float mFadeOutTime = 0.0f;     // ms since the fade-out began
    float mFadeOutDuration = 0.0f; // ms
    int32_t mFadeOutStartVolume = 255;
    int32_t mPositioned = 0;
    zo_vector3d mPosition;
    float mVolumeFactor = 0.0f; // the factor of the last PlaySound
};

class WGSoundManager : public zo_singleton<WGSoundManager>
{
public:
    WGSoundManager() {}
    ~WGSoundManager() override;

    // Appends the sounds of a sounds list (keys NumSounds, Name<i>, Volume<i>,
    // FileCount<i>, Filename<i>_<j>); a sound without a name is skipped, and counts
    // never go past the keys the list holds. A missing list loads nothing.
    void LoadSoundsFromFile(const char *path);
    // Stops and frees every sound, then empties the engine's sound cache.
    void FreeSounds();

    // Plays one of the name's files, picked at random; nothing for an unknown name or
    // a file that does not exist. Flags: loop, followGameSpeed and fadeIn are 0 or 1;
    // position null for a sound without one; startDelay in ms of game time.
    void PlaySound(const char *name, int loop, int followGameSpeed, float volumeFactor, int fadeIn,
                   const zo_vector3d *position, float startDelay);
    void StopSound(const char *name);
    // Stops every playing sound whose name holds "music" (letter case counts).
    void StopAllMusics();
    bool IsPlaying(const char *name);
    // Every sound of the name fades from its volume now to silence over duration ms,
    // then stops.
    void FadeOutAndStop(const char *name, float duration);
    // Once a frame, from the application's update.
    void Update();

    // Pauses every voice and remembers it.
    void PauseAllSounds();
    // Resumes every voice, only after PauseAllSounds: voices paused by others stay so.
    void ResumeAllSounds();

    // The first sound of the name, or null.
    WGSoundData *Find(const char *name);
    int32_t GetSoundCount() const { return int32_t(mSounds.size()); }
    WGSoundData *GetSound(int32_t index) const
    {
        return index >= 0 && index < GetSoundCount() ? mSounds[size_t(index)] : nullptr;
    }
    // The volume a positioned sound keeps at a distance from the camera:
    // 300 / (300 + distance) of its own.
    static float DistanceAttenuation(float distance);
    // The attenuation at the position seen from the running mini-game's camera; 1.0
    // without a mini-game or base.
    static float CameraAttenuation(const zo_vector3d &position);

    static bool mAllSoundsPaused;
    // Called with the name of every sound PlaySound is asked for, known or not, before
    // anything is played: tests and tools follow the game's sounds through it. Null: none.
    using PlayObserver = void (*)(const char *name);
    static PlayObserver mPlayObserver;

private:
    // Stops one sound's voice, or asks a pending start to stop at once.
    void Stop(WGSoundData *sound);

    std::vector<WGSoundData *> mSounds; // in load order
};
