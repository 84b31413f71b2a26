// The framework's named sounds.
#include "framework/wg_soundmanager.h"

#include <cmath>
#include <cstring>

#include "engine/base/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_field.h"
#include "engine/classes/zo_file.h"
#include "engine/classes/zo_sound.h"
#include "engine/classes/zo_sys.h"
#include "engine/data/zo_field.h"
#include "framework/wg_app.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"

// Plays sounds by name, each name standing for one or more files of which one is picked at random.
// PlaySound records the request and tries to get a voice; Update, meant to run every frame, starts
// delayed or refused sounds, moves volume and pitch, and releases ended voices. A voice of -1
// means none is held, and mPending marks a request still waiting for one, so the two states share
// the work between PlaySound, Stop and Update.
bool WGSoundManager::mAllSoundsPaused = false;
WGSoundManager::PlayObserver WGSoundManager::mPlayObserver = nullptr;

namespace
{

constexpr char k_soundfolder[] = "sounds_wii/";
constexpr int32_t k_flagonce = 2;
constexpr int32_t k_flagloop = 6;

// Without an application sounds run at normal speed.
float gamespeed()
{
    return g_pApp ? g_pApp->mGameSpeed : 1.0f;
}

int32_t playflags(int32_t loop)
{
    return loop ? k_flagloop : k_flagonce;
}

// Joins a key and a number, so "Volume" and 3 give "Volume3".
zo_string keyname(const char *key, int32_t i)
{
    zo_string name(key);
    name.appenddec(i);
    return name;
}

} // namespace

// Frees the records alone; FreeSounds is the call that also stops voices and empties the sound
// cache.
WGSoundManager::~WGSoundManager()
{
    for (WGSoundData *sound : mSounds)
        delete sound;
}

float WGSoundManager::CameraAttenuation(const zo_vector3d &position)
{
    zo_tbase *base = g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
    if (!base)
        return 1.0f;
    zo_vector3d camera;
    zo_base_getcamerapos(base, &camera.x, &camera.y, &camera.z);
    const float dx = position.x - camera.x, dy = position.y - camera.y, dz = position.z - camera.z;
    return DistanceAttenuation(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The volume halves at 300 units: distance 0 gives 1, 300 gives 0.5 and 900 gives 0.25. It never
// reaches 0 for a finite distance.
float WGSoundManager::DistanceAttenuation(float distance)
{
    return 300.0f / (300.0f + distance);
}

// The match is exact, case included, and the first one wins; a later sound with the same name
// cannot be reached through here.
WGSoundData *WGSoundManager::Find(const char *name)
{
    if (!name)
        return nullptr;
    for (WGSoundData *sound : mSounds)
        if (strcmp(sound->mName.getstrbuffer(), name) == 0)
            return sound;
    return nullptr;
}

// Adds to the list without clearing it, so loading a file again without FreeSounds in between
// makes duplicates. A file that cannot be read changes nothing.
void WGSoundManager::LoadSoundsFromFile(const char *path)
{
    zo_tfield *field = WGUtils::CreateFieldFromFile(path);
    if (!field)
        return;
    int32_t count = WGUtils::GetCountFromField(field, "NumSounds");
    // Sounds and their files are both numbered from 0: the second file of the first sound is under
    // Filename0_1. An entry without a name is skipped and the loop goes on.
    for (int32_t i = 0; i < count; i++) {
        const char *name = WGUtils::GetStringFromField(field, keyname("Name", i).getstrbuffer());
        if (!name || !name[0])
            continue;
        WGSoundData *sound = new WGSoundData;
        sound->mName = name;
        sound->mVolumeSetting =
            WGUtils::GetFloatFromField(field, keyname("Volume", i).getstrbuffer(), -1);
        int32_t files = WGUtils::GetCountFromField(field, keyname("FileCount", i).getstrbuffer());
        for (int32_t j = 0; j < files; j++) {
            zo_string key = keyname("Filename", i);
            key.append("_");
            key.appenddec(j);
            const char *file = WGUtils::GetStringFromField(field, key.getstrbuffer());
            zo_string fullname(k_soundfolder);
            // A missing file key still adds an entry with the folder alone, which keeps the list
            // as long as the file count.
            fullname.append(file ? file : "");
            sound->mFiles.push_back(fullname);
        }
        mSounds.push_back(sound);
    }
    zo_field_free(field);
}

void WGSoundManager::FreeSounds()
{
    for (WGSoundData *sound : mSounds) {
        // this sound's own voice: a later sound sharing a name would keep playing
        if (sound->mVoice != -1)
            Stop(sound);
        delete sound;
    }
    // The cache is emptied only after the voices have been stopped. The list holds deleted
    // pointers until the clear below, so nothing may search it in between.
    zo_sound::uncacheall();
    mSounds.clear();
}

void WGSoundManager::PlaySound(const char *name, int loop, int followGameSpeed, float volumeFactor,
                               int fadeIn, const zo_vector3d *position, float startDelay)
{
    // The observer hears of each request, even one for an unknown name or a missing file.
    if (mPlayObserver)
        mPlayObserver(name);
    WGSoundData *sound = Find(name);
    if (!sound || sound->mFiles.empty())
        return;
    int32_t pick = zo_sys::getsegmentrandom(0, int32_t(sound->mFiles.size()) - 1);
    const zo_string &file = sound->mFiles[size_t(pick)];
    // Leaving here, before the old voice is stopped, means a missing file does not cut off what
    // the sound is already playing.
    if (zo_file::getsize(file.getstrbuffer()) <= 0)
        return;
    // A sound holds one voice at a time, so playing it again restarts it instead of layering a
    // second copy.
    if (sound->mVoice != -1) {
        zo_sound::stop(sound->mVoice);
        sound->mVoice = -1;
    }
    if (position) {
        sound->mPositioned = 1;
        sound->mPosition = *position;
    }
    // a positioned sound is attenuated by its distance to the running game's camera;
    // without a game world there is no camera and the sound keeps its volume
    float attenuation = position ? CameraAttenuation(*position) : 1.0f;
    sound->mVolumeFactor = volumeFactor;
    // Full volume is 255. With a setting of 0.5, a factor of 1 and a distance of 300 this is 0.5 *
    // 255 * 0.5 = 63.75, cut to 63.
    int32_t v = int32_t(attenuation * 255.0f * sound->mVolumeSetting * volumeFactor);
    sound->mVolume = fadeIn ? 0 : v;
    sound->mTargetVolume = v;
    sound->mPitch = 256;
    sound->mFadeIn = fadeIn;
    if (followGameSpeed == 1) {
        // 256 is the normal pitch; a game speed of 0.5 gives 128.
        sound->mPitch = int32_t(256.0f * gamespeed());
        sound->mFollowGameSpeed = 1;
    }
    sound->mCurrentFile = file;
    sound->mLoop = loop;
    sound->mStartDelay = startDelay;
    if (startDelay == 0.0f)
        sound->mVoice = zo_sound::play2d(sound->mCurrentFile.getstrbuffer(), sound->mVolume,
                                         sound->mPitch, 0, playflags(loop));
    // Pending covers both a start delay and a play2d that got no voice; Update tries again in
    // either case.
    sound->mPending = sound->mVoice == -1 ? 1 : 0;
    sound->mHeld = 0;
    sound->mStopRequested = 0;
}

void WGSoundManager::StopSound(const char *name)
{
    if (WGSoundData *sound = Find(name))
        Stop(sound);
}

// A pending sound has no voice to stop, so the request is noted and Update carries it out once a
// voice is obtained. Clearing mLoop matters as well, since Update restarts a looping sound that
// has no voice.
void WGSoundManager::Stop(WGSoundData *sound)
{
    if (sound->mPending) {
        sound->mStopRequested = 1;
    } else {
        zo_sound::stop(sound->mVoice);
        sound->mStopRequested = 0;
        sound->mPending = 0;
    }
    sound->mVoice = -1;
    sound->mLoop = 0;
}

void WGSoundManager::StopAllMusics()
{
    for (WGSoundData *sound : mSounds) {
        const char *name = sound->mName.getstrbuffer();
        // The search is case-sensitive and matches anywhere in the name: "menu_music" is stopped,
        // "Music" is not.
        if (strstr(name, "music") && IsPlaying(name))
            StopSound(name);
    }
}

bool WGSoundManager::IsPlaying(const char *name)
{
    WGSoundData *sound = Find(name);
    if (!sound || (sound->mVoice == -1 && !sound->mPending))
        return false;
    if (zo_sound::getstate(sound->mVoice) != 0)
        return true;
    // A sound still waiting for its voice counts as playing unless a stop was requested. One that
    // has just ended also counts until Update releases its voice.
    return !sound->mStopRequested;
}

void WGSoundManager::FadeOutAndStop(const char *name, float duration)
{
    if (!name)
        return;
    // Goes through the whole list, unlike StopSound, so every sound of that name fades. Only the
    // start values are set here; Update does the fading from the volume reached so far.
    for (WGSoundData *sound : mSounds) {
        if (strcmp(sound->mName.getstrbuffer(), name) != 0)
            continue;
        sound->mFadingOut = true;
        sound->mFadeOutTime = 0.0f;
        sound->mFadeOutDuration = duration;
        sound->mFadeOutStartVolume = sound->mVolume;
    }
}

void WGSoundManager::Update()
{
    float frame = zo_driver::getftimer();
    for (WGSoundData *sound : mSounds) {
        if (sound->mVoice != -1) {
            if (sound->mPositioned) {
                // Worked out again on each update, so the volume follows the moving camera.
                // Without a base the last volume stays.
                zo_tbase *base = g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
                if (base)
                    sound->mVolume =
                        int32_t(CameraAttenuation(sound->mPosition) *
                                (255.0f * sound->mVolumeSetting * sound->mVolumeFactor));
            } else {
                if (sound->mFadeIn && sound->mVolume != sound->mTargetVolume && !sound->mHeld) {
                    // The fade-in is counted in updates, not in time: reaching 255 in steps of 2
                    // takes 128 of them.
                    sound->mVolume += 2;
                    if (sound->mVolume > sound->mTargetVolume)
                        sound->mVolume = sound->mTargetVolume;
                    if (sound->mVolume < 0)
                        sound->mVolume = 0;
                }
                if (sound->mFadingOut) {
                    sound->mFadeOutTime += frame;
                    // With a duration of 2, an elapsed time of 0.5 and a start volume of 200, r is
                    // 0.25 and the volume 150. A duration of 0 or less ends the fade at once and
                    // avoids the division.
                    float r = sound->mFadeOutDuration > 0.0f
                                  ? sound->mFadeOutTime / sound->mFadeOutDuration
                                  : 1.0f;
                    r = r < 0.0f ? 0.0f : r > 1.0f ? 1.0f : r;
                    if (r < 1.0f) {
                        sound->mVolume = int32_t((1.0f - r) * float(sound->mFadeOutStartVolume));
                    } else {
                        Stop(sound); // each sound of the name fades on its own voice
                        sound->mFadingOut = false;
                    }
                }
            }
            if (sound->mVoice == -1)
                continue; // the fade-out's end stopped it
            // A held sound keeps its voice at volume and pitch 0. mVolume is untouched, so the
            // level comes back when the hold ends.
            if (sound->mHeld)
                zo_sound::update2d(sound->mVoice, 0, 0, 0);
            else if (sound->mFollowGameSpeed)
                zo_sound::update2d(sound->mVoice, sound->mVolume, int32_t(256.0f * gamespeed()), 0);
            else
                zo_sound::update2d(sound->mVoice, sound->mVolume, 256, 0);
            // State 0 means the voice has ended. mLoop is cleared with it, or the next update
            // would start the sound again.
            if (zo_sound::getstate(sound->mVoice) == 0) {
                zo_sound::stop(sound->mVoice);
                sound->mVoice = -1;
                sound->mLoop = 0;
            }
        } else if (sound->mStartDelay <= 0.0f) {
            // While play2d answers -1, mPending stays set and the start is tried again on the next
            // update.
            if ((sound->mLoop || sound->mPending) && !sound->mHeld) {
                sound->mVoice = zo_sound::play2d(sound->mCurrentFile.getstrbuffer(), sound->mVolume,
                                                 sound->mPitch, 0, playflags(sound->mLoop));
                if (sound->mVoice != -1) {
                    sound->mPending = 0;
                    // Stop was called while the sound was waiting, so the voice is silenced as
                    // soon as it exists.
                    if (sound->mStopRequested) {
                        zo_sound::stop(sound->mVoice);
                        sound->mStopRequested = 0;
                    }
                }
            }
        } else {
            // The delay runs in game time: at speed 0.5 a frame of 0.02 takes off 0.01, and at
            // speed 0 it stands still. The sound starts on the update after the delay runs out.
            sound->mStartDelay -= gamespeed() * frame;
        }
    }
}

void WGSoundManager::PauseAllSounds()
{
    mAllSoundsPaused = true;
    zo_sound::pauseall();
}

void WGSoundManager::ResumeAllSounds()
{
    // The engine is resumed only after a PauseAllSounds, so a stray call does nothing.
    if (!mAllSoundsPaused)
        return;
    mAllSoundsPaused = false;
    zo_sound::resumeall();
}
