// Fuzz target of the profile save's reader. An input that starts with "SAVE" is a whole
// "GARD" file handed back by the platform, read through the engine's load and the
// reader (a CRC field of 0 gets its right CRC first, so that the reader is reached);
// any other input is the payload itself. What the reader takes is always within range,
// and writing it and reading it again changes nothing.
#include "fuzz/file_fuzz.h"

#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "game/core/profile.h"

#include <cstring>
#include <vector>

static std::vector<uint8_t> g_gard; // what the platform holds under "GARD"

static int32_t gardfuzz_loadhook()
{
    if (g_gard.empty())
        return 0;
    void *raw = zo_mem_allocdebug((int32_t)g_gard.size(), __FILE__, __LINE__);
    memcpy(raw, g_gard.data(), g_gard.size());
    zo_plugin_callbacksetvoidparameter(1, raw);
    zo_plugin_callbacksetintparameter(2, (int32_t)g_gard.size());
    return 1;
}

static bool gardfuzz_inrange(const Profile *p)
{
    bool seen[Profile::NbUnlockOrder] = {};
    for (int i = 0; i < Profile::NbUnlockOrder; i++) {
        int32_t v = p->mUnlockOrder[i];
        if (v < 0 || v >= Profile::NbUnlockOrder || seen[v])
            return false;
        seen[v] = true;
    }
    for (int i = 0; i < Profile::NbMiniGame; i++)
        if (p->mMedals[i] < 0 || p->mMedals[i] > 3)
            return false;
    return p->mAvatar >= 0 && p->mAvatar < Profile::NbAvatar && p->mSeason >= 0 &&
           p->mSeason <= 1 && p->mIntroPending <= 1 && p->mUnlockPending <= 1 &&
           p->mWinterUnlockShown <= 1 && p->mFinalScenePending <= 1 && p->mLastUnlock >= 0 &&
           p->mLastUnlock < Profile::NbObject && (p->mUnlocked >> Profile::NbObject) == 0 &&
           memchr(p->mName, 0, Profile::TextBytes) && memchr(p->mSlotLabel, 0, Profile::TextBytes);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool hooked = false;
    if (!hooked) {
        zo_plugin_callbackinsert("zo_driver_memorycardloadcb", (zo_tfunction)&gardfuzz_loadhook);
        hooked = true;
    }
    if (size > 65536)
        return 0;
    zo_sys_initrandom(1);
    ProfileManager *m = ProfileManager::getinstance();
    std::vector<uint8_t> before(ProfileManager::PayloadSize);
    m->WriteSave(before.data());

    int32_t used = -1, answer;
    if (size >= 4 && memcmp(data, "SAVE", 4) == 0) {
        g_gard.assign(data, data + size);
        if (size > 20 && zo_sys_getle32(data + 4) == 0) {
            uint32_t packed = zo_sys_getle32(data + 16);
            zo_sys_putle32(
                g_gard.data() + 4,
                zo_dsp_getcrc(data + 8, (int32_t)(packed <= size - 20 ? packed + 12 : 12)));
        }
        answer = m->Load(&used);
        if (answer < -2 || answer > 1 || (answer == -1) != m->IsSaveUnread())
            abort();
    } else {
        answer = m->ReadSave(data, (int32_t)size, &used);
        if (answer != 1 && answer != -2)
            abort();
    }
    std::vector<uint8_t> after(ProfileManager::PayloadSize);
    m->WriteSave(after.data());
    if (answer != 1 && (used != 0 || after != before))
        abort(); // nothing of a refused save is taken
    if (answer == 1) {
        for (int i = 0; i < ProfileManager::NbProfile; i++)
            if (!gardfuzz_inrange(m->GetProfile(i)) ||
                (!(used & (1 << i)) &&
                 memcmp(&after[i * Profile::RecordSize], &before[i * Profile::RecordSize],
                        Profile::RecordSize) != 0))
                abort();
        // what was taken reads back unchanged
        if (m->ReadSave(after.data(), (int32_t)after.size(), nullptr) != 1)
            abort();
        std::vector<uint8_t> again(ProfileManager::PayloadSize);
        m->WriteSave(again.data());
        if (again != after)
            abort();
    }
    delete m;
    filefuzz_checkclean();
    return 0;
}
