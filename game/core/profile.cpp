// Profiles: defaults and medals, the record written and read by value, and the
// manager's save and its one reader.
#include "game/core/profile.h"

#include <cstdio>
#include <cstring>

#include "engine/classes/zo_driver.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "framework/wg_app.h"
#include "framework/wg_utils.h"

namespace
{

// Holds one profile for each slot and exchanges them with a single save made of fixed-size
// big-endian records, one after another in slot order. Load fetches the save, ReadSave checks the
// structure of all records, and each used one is then read into the profile object already in its
// slot, so pointers such as mCurrent stay valid. A wrong structure refuses the save, while a wrong
// value is repaired and reported on the console. Save goes the other way through WriteSave and
// Profile::Write, and writes nothing while mSaveUnread is set.
const char k_savename[] = "GARD";

// Unlock-order position granted by gold in each mini-game; -1: a fixed object.
// clang-format off
const int k_unlockposition[Profile::NbMiniGame] = {
    0, // 0
    1, // 1
    2, // 2
    3, // 3
    -1, // 4: the snowman
    4, // 5
    -1, // 6: the fir tree
    5, // 7
    6, // 8
    7, // 9
};
// clang-format on

bool validgame(int id)
{
    // Guards the arrays indexed by mini-game, since menus and the garden have negative ids.
    return id >= 0 && id < Profile::NbMiniGame;
}

// A text into a buffer of TextBytes: cut to fit, zero behind the terminator.
void settext(char *buffer, const char *text)
{
    // Clearing the whole buffer keeps remains of a longer text out of the record, which copies all
    // of it. The text must therefore not lie in the buffer itself.
    memset(buffer, 0, Profile::TextBytes);
    if (text)
        memcpy(buffer, text, strnlen(text, Profile::TextBytes - 1));
}

bool isunused(const char *name)
{
    // Only the exact default name marks a free slot; "?x" and an empty name both count as used.
    return name[0] == '?' && name[1] == 0;
}

void report(const char *method, int slot, const char *what)
{
    char line[256];
    snprintf(line, sizeof line, "ProfileManager::%s : save \"%s\" record %d: %s", method,
             k_savename, slot, what);
    zo_driver::printconsol(line);
}

// A value read from the record, brought into low..high with a console line when
// it was not there.
int32_t clampfield(int32_t value, int32_t low, int32_t high, int slot, const char *field)
{
    if (value >= low && value <= high)
        return value;
    // For a medal in 0..3, a stored 7 is read as 3 and a stored -2 as 0.
    int32_t kept = value < low ? low : high;
    char what[160];
    snprintf(what, sizeof what, "%s %d out of range, read as %d", field, value, kept);
    report("ReplaceProfileByOneLoadAndEraseOldOne", slot, what);
    return kept;
}

// A record's text: what lies before the first NUL, cut at byte 1023 when the buffer
// holds none; the mode word must say 8-bit.
void readtext(char *buffer, const uint8_t *from, int32_t mode, int slot, const char *field)
{
    memset(buffer, 0, Profile::TextBytes);
    size_t n = 0;
    // The bound is tested before the byte, so the scan never leaves the field even when no NUL is
    // in it.
    while (n < Profile::TextBytes && from[n])
        n++;
    if (n == Profile::TextBytes) {
        n = Profile::TextBytes - 1;
        char what[160];
        snprintf(what, sizeof what, "%s not terminated, cut at byte %d", field,
                 Profile::TextBytes - 1);
        report("ReplaceProfileByOneLoadAndEraseOldOne", slot, what);
    }
    memcpy(buffer, from, n);
    // Another mode is only reported; the bytes are still taken as 8-bit text.
    if (mode != 0) {
        char what[160];
        snprintf(what, sizeof what, "%s mode %d, read as 0", field, mode);
        report("ReplaceProfileByOneLoadAndEraseOldOne", slot, what);
    }
}

// Keeps the first occurrence of each object 0..7 and puts the missing ones, ascending,
// into the other places, so the order is always a permutation.
void readorder(int32_t *order, const uint8_t *from, int slot)
{
    // The stored order 3, 3, 9, 0, 1, 2, 4, 5 has a duplicate at place 1 and a value out of range
    // at place 2. The objects 6 and 7 are missing and fill them, giving 3, 6, 7, 0, 1, 2, 4, 5.
    bool seen[Profile::NbUnlockOrder] = {};
    bool hole[Profile::NbUnlockOrder] = {};
    bool fixed = false;
    for (int i = 0; i < Profile::NbUnlockOrder; i++) {
        int32_t v = int32_t(zo_sys_getbe32(from + 4 * i));
        if (v >= 0 && v < Profile::NbUnlockOrder && !seen[v]) {
            seen[v] = true;
            order[i] = v;
        } else {
            hole[i] = true;
            fixed = true;
        }
    }
    if (!fixed)
        return;
    // Filling waits until all entries are read, because an object missing so far may still come
    // later in the record.
    int next = 0;
    for (int i = 0; i < Profile::NbUnlockOrder; i++) {
        if (!hole[i])
            continue;
        // There are as many holes as unseen objects, so this search finds one before it runs past
        // the array.
        while (seen[next])
            next++;
        seen[next] = true;
        order[i] = next;
    }
    report("ReplaceProfileByOneLoadAndEraseOldOne", slot,
           "unlock order not a permutation of 0..7, completed");
}

// The structure every record of a save must have: its marker, and its own slot.
bool structured(const uint8_t *record, int slot)
{
    return int32_t(zo_sys_getbe32(record + Profile::OffSizeMarker)) == Profile::RecordSize &&
           int32_t(zo_sys_getbe32(record + Profile::OffSlot)) == slot;
}

} // namespace

Profile::Profile()
    : mSlot(0), mMedals{}, mAvatar(0), mSeason(0), mIntroPending(1), mUnlockPending(0),
      mWinterUnlockShown(0), mFinalScenePending(1), mLastUnlock(0), mUnlocked(0), mUnlockOrder{},
      mDayEvents(0)
{
    settext(mSlotLabel, "0");
    settext(mName, "?");
    // Starting from the identity and only swapping entries keeps the order a permutation. The
    // shuffle makes the object won with a given gold differ from profile to profile.
    for (int i = 0; i < NbUnlockOrder; i++)
        mUnlockOrder[i] = i;
    // entry 7 is never drawn for by itself
    for (int i = 0; i < NbUnlockOrder - 1; i++) {
        int r = WGUtils::Rand(0, NbUnlockOrder - 1 - i);
        int32_t t = mUnlockOrder[i];
        mUnlockOrder[i] = mUnlockOrder[i + r];
        mUnlockOrder[i + r] = t;
    }
}

WEString Profile::GetName() const
{
    return WEString(mName);
}

void Profile::SetName(const WEString &name)
{
    zo_string narrow;
    narrow.copy(static_cast<const zo_string *>(&name));
    settext(mName, narrow.getstrbuffer());
}

void Profile::SetSlotLabel(const char *label)
{
    settext(mSlotLabel, label);
}

// Here level is a medal, 0 none to 3 gold, not the 0 to 2 difficulty level of a mode. Medals only
// rise, and only gold unlocks an object.
void Profile::SetLevel(int miniGameId, int level)
{
    // An equal medal also returns, so winning gold again does not raise mUnlockPending a second
    // time.
    if (!validgame(miniGameId) || level <= mMedals[miniGameId])
        return;
    mMedals[miniGameId] = level;
    if (level != 3)
        return;
    int object = GetUnlockItem(miniGameId);
    // Object 5 sets bit 5, 0x20, in the mask.
    mUnlocked |= 1u << object;
    mLastUnlock = object;
    mUnlockPending = 1;
}

int Profile::GetLevel(int miniGameId) const
{
    // An id that is no mini-game answers the same 0 as a game without a medal.
    return validgame(miniGameId) ? mMedals[miniGameId] : 0;
}

void Profile::GetAchievementCount(int &none, int &bronze, int &silver, int &gold) const
{
    int counts[4] = {};
    // The range test protects counts, as SetLevel stores a level without an upper limit.
    for (int i = 0; i < NbMiniGame; i++)
        if (mMedals[i] >= 0 && mMedals[i] <= 3)
            counts[mMedals[i]]++;
    none = counts[0];
    bronze = counts[1];
    silver = counts[2];
    gold = counts[3];
}

int Profile::GetUnlockItem(int miniGameId) const
{
    if (!validgame(miniGameId))
        return -1;
    // The two fixed objects must be answered before the table is used, because their entry of -1
    // would index in front of mUnlockOrder. Mini-game 7, for example, has position 5 and gets
    // mUnlockOrder[5].
    if (miniGameId == 6)
        return ObjectSapin;
    if (miniGameId == 4)
        return ObjectSnowman;
    return mUnlockOrder[k_unlockposition[miniGameId]];
}

void Profile::SwitchAvatarOnSeasonChange()
{
    // The two sets lie 8 apart: avatar 11 becomes 3 with mSeason 0, and 3 becomes 11 with any
    // other season. The direction comes from mSeason as it stands at the call, so it matters
    // whether the caller sets the season before or after.
    mAvatar += mSeason == 0 ? -8 : 8;
}

// The caller provides RecordSize bytes. Clearing them first gives every byte without a field a
// fixed value of 0.
void Profile::Write(uint8_t *record) const
{
    memset(record, 0, RecordSize);
    memcpy(record + OffSlotLabel, mSlotLabel, TextBytes);
    memcpy(record + OffName, mName, TextBytes);
    // texts are 8-bit: both mode words stay 0
    zo_sys_putbe32(record + OffSizeMarker, RecordSize);
    zo_sys_putbe32(record + OffSlot, uint32_t(mSlot));
    for (int i = 0; i < NbMiniGame; i++)
        zo_sys_putbe32(record + OffMedals + 4 * i, uint32_t(mMedals[i]));
    zo_sys_putbe32(record + OffAvatar, uint32_t(mAvatar));
    zo_sys_putbe32(record + OffSeason, uint32_t(mSeason));
    record[OffIntroPending] = mIntroPending;
    record[OffUnlockPending] = mUnlockPending;
    record[OffWinterUnlockShown] = mWinterUnlockShown;
    record[OffFinalScenePending] = mFinalScenePending;
    zo_sys_putbe32(record + OffLastUnlock, uint32_t(mLastUnlock));
    zo_sys_putbe32(record + OffUnlocked, mUnlocked);
    for (int i = 0; i < NbUnlockOrder; i++)
        zo_sys_putbe32(record + OffUnlockOrder + 4 * i, uint32_t(mUnlockOrder[i]));
    zo_sys_putbe32(record + OffDayEvents, mDayEvents);
}

// Being noexcept, a null from the allocator makes the new expression yield null without running
// the constructor.
void *Profile::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void Profile::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

// Every slot gets a profile object from the start; a free slot is one still named "?", not a null
// pointer.
ProfileManager::ProfileManager() : mCurrent(nullptr), mProfiles{}, mSaveUnread(false)
{
    for (int i = 0; i < NbProfile; i++) {
        mProfiles[i] = new Profile;
        char label[16];
        snprintf(label, sizeof label, "SLOT%d", i);
        mProfiles[i]->SetSlotLabel(label);
        mProfiles[i]->mSlot = i;
    }
    mCurrent = mProfiles[0];
}

ProfileManager::~ProfileManager()
{
    for (Profile *&p : mProfiles) {
        delete p;
        p = nullptr;
    }
    // mCurrent only points at one of the profiles just deleted and owns nothing.
    mCurrent = nullptr;
}

Profile *ProfileManager::GetProfile(int slot) const
{
    return slot >= 0 && slot < NbProfile ? mProfiles[slot] : nullptr;
}

// The manager takes over the new profile and deletes it in its destructor. The replaced one is not
// deleted here, so the caller has to deal with it.
void ProfileManager::SetProfile(Profile *profile, int slot)
{
    if (!profile || slot < 0 || slot >= NbProfile)
        return;
    // The comparison must come before the slot is overwritten, or mCurrent would go on pointing at
    // the replaced profile.
    if (mCurrent == mProfiles[slot])
        mCurrent = profile;
    mProfiles[slot] = profile;
}

void ProfileManager::SetCurrentProfile(int slot)
{
    // A slot out of range leaves the current profile as it was.
    if (Profile *p = GetProfile(slot))
        mCurrent = p;
}

bool ProfileManager::IsProfileCreated(int slot) const
{
    const Profile *p = GetProfile(slot);
    return p && !isunused(p->mName);
}

bool ProfileManager::IsProfileExist(const void *record)
{
    // Only the size marker is tested here; whether the record belongs to its slot is checked by
    // structured.
    return record &&
           int32_t(zo_sys_getbe32(static_cast<const uint8_t *>(record) + Profile::OffSizeMarker)) ==
               Profile::RecordSize;
}

bool ProfileManager::ReplaceProfileByOneLoadAndEraseOldOne(const void *record, int slot)
{
    Profile *p = GetProfile(slot);
    const uint8_t *r = static_cast<const uint8_t *>(record);
    // All refusals happen before the first field is written, so a refused record leaves the
    // profile unchanged.
    if (!p || !r || !structured(r, slot))
        return false;
    using P = Profile;
    readtext(p->mSlotLabel, r + P::OffSlotLabel, int32_t(zo_sys_getbe32(r + P::OffSlotLabelMode)),
             slot, "slot label");
    readtext(p->mName, r + P::OffName, int32_t(zo_sys_getbe32(r + P::OffNameMode)), slot, "name");
    p->mSlot = slot;
    for (int i = 0; i < P::NbMiniGame; i++) {
        char field[24];
        snprintf(field, sizeof field, "medal %d", i);
        p->mMedals[i] =
            clampfield(int32_t(zo_sys_getbe32(r + P::OffMedals + 4 * i)), 0, 3, slot, field);
    }
    p->mAvatar =
        clampfield(int32_t(zo_sys_getbe32(r + P::OffAvatar)), 0, P::NbAvatar - 1, slot, "avatar");
    p->mSeason = clampfield(int32_t(zo_sys_getbe32(r + P::OffSeason)), 0, 1, slot, "season");
    // A flag byte is compared as a number, so a stored 5 is reported and read as 1.
    struct Flag {
        int offset;
        uint8_t P::*field;
        const char *name;
    };
    // clang-format off
    const Flag flags[] = {
        {P::OffIntroPending, &P::mIntroPending, "intro pending flag"},
        {P::OffUnlockPending, &P::mUnlockPending, "unlock pending flag"},
        {P::OffWinterUnlockShown, &P::mWinterUnlockShown, "winter unlock flag"},
        {P::OffFinalScenePending, &P::mFinalScenePending, "final scene flag"},
    };
    // clang-format on
    for (const Flag &f : flags)
        p->*f.field = uint8_t(clampfield(r[f.offset], 0, 1, slot, f.name) ? 1 : 0);
    p->mLastUnlock = clampfield(int32_t(zo_sys_getbe32(r + P::OffLastUnlock)), 0, P::NbObject - 1,
                                slot, "last unlock");
    uint32_t mask = zo_sys_getbe32(r + P::OffUnlocked);
    // With ten objects the known bits are 0x3FF, so a stored mask of 0x1405 is cut to 0x005.
    const uint32_t known = (1u << P::NbObject) - 1;
    if (mask & ~known) {
        report("ReplaceProfileByOneLoadAndEraseOldOne", slot, "unlock mask bits above 9 cleared");
        mask &= known;
    }
    p->mUnlocked = mask;
    readorder(p->mUnlockOrder, r + P::OffUnlockOrder, slot);
    // Taken as stored, with no range to check it against.
    p->mDayEvents = zo_sys_getbe32(r + P::OffDayEvents);
    return true;
}

// Answers 1 when the payload was accepted and -2 when its size or a record's structure is wrong.
// usedSlots may be null.
int32_t ProfileManager::ReadSave(const void *payload, int32_t size, int32_t *usedSlots)
{
    if (usedSlots)
        *usedSlots = 0;
    const uint8_t *data = static_cast<const uint8_t *>(payload);
    char what[160];
    if (!data || size != PayloadSize) {
        snprintf(what, sizeof what,
                 "ProfileManager::ReadSave : save \"%s\" of %d bytes, %d expected", k_savename,
                 data ? size : 0, int32_t(PayloadSize));
        zo_driver::printconsol(what);
        return -2;
    }
    // All records are checked before any is read, so a save damaged in its last slot does not
    // leave the earlier profiles half replaced.
    for (int i = 0; i < NbProfile; i++) {
        if (!structured(data + i * Profile::RecordSize, i)) {
            report("ReadSave", i, "not a profile record of its slot");
            return -2;
        }
    }
    int32_t used = 0;
    for (int i = 0; i < NbProfile; i++) {
        const uint8_t *record = data + i * Profile::RecordSize;
        // A free record is skipped, and the profile in memory keeps what it holds, including its
        // own shuffled unlock order.
        if (isunused(reinterpret_cast<const char *>(record + Profile::OffName)))
            continue;
        if (ReplaceProfileByOneLoadAndEraseOldOne(record, i))
            used |= 1 << i;
    }
    if (usedSlots)
        *usedSlots = used;
    return 1;
}

// Answers 1 for a save read, -1 for one that could not be read, -2 as given by the driver or by
// ReadSave, and 0 for anything else. Only -1 calls SetSaveUnread; after -2 a later Save may write
// over what is there.
int32_t ProfileManager::Load(int32_t *usedSlots)
{
    if (usedSlots)
        *usedSlots = 0;
    void *data = nullptr;
    int32_t size = 0;
    int32_t answer = zo_driver::memorycardload(k_savename, &data, &size);
    if (answer == 1)
        answer = ReadSave(data, size, usedSlots);
    else if (answer == -1) {
        zo_driver::printconsol("ProfileManager::Load : save \"GARD\" could not be read; it is "
                               "kept as it is until the program ends");
        SetSaveUnread();
    } else if (answer != -2)
        answer = 0;
    // The block is freed whatever the answer, and only after ReadSave has copied the values out of
    // it.
    if (data)
        zo_mem_deallocdebug(data, __FILE__, __LINE__);
    return answer;
}

// Free slots are written as well, with their marker and slot number, because ReadSave demands a
// valid structure from every record.
void ProfileManager::WriteSave(uint8_t *payload) const
{
    for (int i = 0; i < NbProfile; i++)
        mProfiles[i]->Write(payload + i * Profile::RecordSize);
}

void ProfileManager::Save()
{
    // ZO_EXT_RESETPOWER stays 0 until the end of the method, so a return added in between would
    // leave it at 0.
    zo_driver::extsetint(ZO_EXT_RESETPOWER, 0);
    if (mSaveUnread) {
        zo_driver::printconsol("ProfileManager::Save : the save could not be read; \"GARD\" "
                               "is kept as it is");
    } else {
        uint8_t *block = static_cast<uint8_t *>(zo_mem_allocdebug(PayloadSize, __FILE__, __LINE__));
        WriteSave(block);
        zo_driver::memorycardsave(k_savename, block, PayloadSize, 0);
        zo_mem_deallocdebug(block, __FILE__, __LINE__);
    }
    // Runs in both cases, whether the save was written or left alone.
    WGApp::CheckSaveBanner();
    zo_driver::extsetint(ZO_EXT_RESETPOWER, 1);
}
