// The three player profiles (save slots) and the one save "GARD" that holds them:
// medals, avatar, season, the garden's one-time flags and unlocks, written whole after
// every change that matters and read back through one reader that refuses a damaged
// save and clamps out-of-range fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/classes/zo_singleton.h"
#include "framework/we_string.h"

// One slot. Its save record is 2160 bytes, numbers big-endian (the console's order):
//   0 slot label text (1024)   1024 its mode   1028 player name (1024)   2052 its mode
//   2056 size marker 2160   2060 slot index   2064 ten medals   2104 avatar   2108 season
//   2112 intro pending, unlock pending, winter unlock shown, final scene pending (bytes)
//   2116 last unlocked object   2120 unlocked-object mask   2124 eight unlock-order
//   entries   2156 day events seen
// Texts are 8-bit (mode 0) and NUL-terminated; the bytes behind the terminator are 0.
class Profile
{
public:
    static constexpr char source[] = "profile.h";
    enum {
        RecordSize = 2160,
        TextBytes = 1024,
        NbMiniGame = 10,
        NbUnlockOrder = 8,
        NbAvatar = 16,
        NbObject = 10,
    };
    // Byte offsets in the record.
    enum Offset {
        OffSlotLabel = 0,
        OffSlotLabelMode = 1024,
        OffName = 1028,
        OffNameMode = 2052,
        OffSizeMarker = 2056,
        OffSlot = 2060,
        OffMedals = 2064,
        OffAvatar = 2104,
        OffSeason = 2108,
        OffIntroPending = 2112,
        OffUnlockPending = 2113,
        OffWinterUnlockShown = 2114,
        OffFinalScenePending = 2115,
        OffLastUnlock = 2116,
        OffUnlocked = 2120,
        OffUnlockOrder = 2124,
        OffDayEvents = 2156,
    };
    // Garden objects granted by mini-games whose gold is not drawn from the unlock order.
    enum { ObjectSapin = 8, ObjectSnowman = 9 };

    // Name "?", slot label "0", slot 0, no medal, avatar 0, summer, flags 1, 0, 0, 1 and
    // an unlock order shuffled with the framework's random numbers.
    Profile();
    ~Profile() {}
    Profile(const Profile &) = delete;
    Profile &operator=(const Profile &) = delete;

    WEString GetName() const;
    // The name in 8-bit text, whatever the argument's mode.
    void SetName(const WEString &name);
    const char *GetSlotLabel() const { return mSlotLabel; }
    void SetSlotLabel(const char *label);

    // Medals never go down; the first gold of a mini-game grants its garden object.
    // Ids outside 0..9 change nothing.
    void SetLevel(int miniGameId, int level);
    // 0 for an id outside 0..9.
    int GetLevel(int miniGameId) const;
    void GetAchievementCount(int &none, int &bronze, int &silver, int &gold) const;
    // The garden object that gold in the mini-game grants; -1 for an id outside 0..9.
    int GetUnlockItem(int miniGameId) const;
    int GetLastUnlockItem() const { return mLastUnlock; }
    // Called right after the season changed: the avatar moves to the season's model.
    void SwitchAvatarOnSeasonChange();

    // The record of this profile, 2160 bytes at record.
    void Write(uint8_t *record) const;

    char mSlotLabel[TextBytes];
    char mName[TextBytes];
    int32_t mSlot;
    int32_t mMedals[NbMiniGame]; // 0 none, 1 bronze, 2 silver, 3 gold
    int32_t mAvatar;             // garden character 0..15; winter models are 8..15
    int32_t mSeason;             // 0 summer, 1 winter
    uint8_t mIntroPending;
    uint8_t mUnlockPending;
    uint8_t mWinterUnlockShown;
    uint8_t mFinalScenePending;
    int32_t mLastUnlock;                 // garden object 0..9
    uint32_t mUnlocked;                  // bit n: garden object n
    int32_t mUnlockOrder[NbUnlockOrder]; // a permutation of the objects 0..7
    uint32_t mDayEvents;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};

class ProfileManager : public zo_singleton<ProfileManager>
{
public:
    enum { NbProfile = 3, PayloadSize = NbProfile * Profile::RecordSize };

    // Three new profiles labelled "SLOT0", "SLOT1", "SLOT2" with their slot index;
    // slot 0 is current.
    ProfileManager();
    ~ProfileManager() override;

    // Null for a slot outside 0..2.
    Profile *GetProfile(int slot) const;
    // Puts a profile into a slot (the caller has deleted the old one); nothing for a
    // slot outside 0..2 or a null profile.
    void SetProfile(Profile *profile, int slot);
    void SetCurrentProfile(int slot);
    Profile *GetCurrentProfile() const { return mCurrent; }
    // The slot's name is not "?".
    bool IsProfileCreated(int slot) const;
    // The record is there and its size marker is 2160.
    static bool IsProfileExist(const void *record);

    // The reader of a save. The payload of "GARD" is refused whole (-2, a damaged
    // save) unless it is 6480 bytes of three records with marker 2160 and slot index
    // 0, 1, 2; then every record not named "?" replaces the profile of its slot, and
    // *usedSlots (when given) gets bit i for each. Answers 1 when read.
    int32_t ReadSave(const void *payload, int32_t size, int32_t *usedSlots = nullptr);
    // Copies one record over the profile of the slot, which keeps its object. Fields
    // out of range are clamped so that progress is kept, each with a console line;
    // false (nothing changed) when the record is null, its marker is not 2160 or its
    // slot index is not slot, or slot is outside 0..2.
    bool ReplaceProfileByOneLoadAndEraseOldOne(const void *record, int slot);

    // Reads "GARD" from flash memory through the engine's load and ReadSave. Answers
    // 1 read, 0 no save (the profiles stay as made), -1 the platform failed to read it
    // (then Save never rewrites it in this run), -2 a damaged save.
    int32_t Load(int32_t *usedSlots = nullptr);

    // The 6480-byte payload of the three profiles.
    void WriteSave(uint8_t *payload) const;
    // Writes the three profiles as "GARD" with the reset and power buttons held back,
    // then refreshes the save banner. After a read error "GARD" is left as it is.
    void Save();

    // Marks a save that exists but could not be read: from then on Save leaves "GARD"
    // as it is until the program ends.
    void SetSaveUnread() { mSaveUnread = true; }
    bool IsSaveUnread() const { return mSaveUnread; }

private:
    Profile *mCurrent;
    Profile *mProfiles[NbProfile];
    bool mSaveUnread;
};
