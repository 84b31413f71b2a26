// Ground: the random extra items and the per-player item lists.
#include "game/minigames/charactercreation/ground.h"

#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/objectentity.h"
#include "game/minigames/charactercreation/charactercreationdatas.h"

namespace
{

// Fills the ground with wrong choices beside the items the example wears. The good objects must be
// set before Init, because random picks are checked against them and against earlier extras;
// player 1's lists serve for both players, whose items match. Init draws a type and a model,
// CheckDouble turns down repeats, and AddObject and CreateObj make the copies. Entities are
// deleted through the running mini-game when there is one, directly otherwise.
void deleteEntity(WGEntity *e)
{
    if (g_pMiniGame)
        g_pMiniGame->DeleteEntity(e);
    else
        delete e;
}

} // namespace

// Good objects come first, then the extras; the list is a copy but the objects are shared.
std::vector<ObjectEntity *> Ground::ItemsOf(int player) const
{
    std::vector<ObjectEntity *> items = mGoodObjects[player];
    items.insert(items.end(), mExtraObjects[player].begin(), mExtraObjects[player].end());
    return items;
}

// Walks models 1 to count - 1 of each type: a count of 4 with one model already worn adds 2.
int Ground::FreeModelCount() const
{
    if (!mData)
        return 0;
    int free = 0;
    const std::vector<int> counts = mData->GetTypeModelCountList();
    const std::vector<int> types = mData->GetTypeList();
    for (size_t t = 0; t < counts.size() && t < types.size(); t++)
        for (int m = 1; m < counts[t]; m++) {
            bool used = false;
            for (const std::vector<ObjectEntity *> *list : {&mGoodObjects[0], &mExtraObjects[0]})
                for (const ObjectEntity *o : *list)
                    used = used || (o->mType == types[t] && o->mKind == m);
            free += used ? 0 : 1;
        }
    return free;
}

bool Ground::CheckDouble(int modelIndex, int type)
{
    for (const std::vector<ObjectEntity *> *list : {&mGoodObjects[0], &mExtraObjects[0]})
        for (const ObjectEntity *o : *list)
            if (o->mType == type && o->mKind == modelIndex) {
                mAttempts++;
                return true;
            }
    return false;
}

void Ground::Init(MiniGameMode::Mode mode)
{
    mMode = mode;
    if (!mData)
        return;
    const std::vector<int> counts = mData->GetTypeModelCountList();
    const std::vector<int> types = mData->GetTypeList();
    const int typeCount = int(types.size() < counts.size() ? types.size() : counts.size());
    // a level asking for more than the unused models gets every unused model
    int wanted = mExtraCount;
    const int free = FreeModelCount();
    if (wanted > free)
        wanted = free;
    int added = 0;
    while (added < wanted && typeCount > 0) {
        const int t = WGUtils::Rand(0, typeCount - 1);
        const int type = types[size_t(t)];
        const int n = counts[size_t(t)];
        // Models start at 1, so a count below 2 offers none and another type is drawn. The loop
        // still ends, because wanted never exceeds the number of free models.
        if (n < 2)
            continue;
        mAttempts = 0;
        int m = WGUtils::Rand(1, n - 1);
        // Gives up on a type after n repeats, which keeps a fully used type from blocking the
        // loop. With n = 4 there are three models, and the fourth repeat sends the outer loop to a
        // new draw.
        while (CheckDouble(m, type) && mAttempts < n)
            m = WGUtils::Rand(1, n - 1);
        if (mAttempts < n) {
            AddObject(type, m);
            added++;
        }
    }
}

void Ground::AddObject(int type, int modelIndex)
{
    if (!mData)
        return;
    // The tables are indexed by position in the type list, while the object keeps the type value
    // itself.
    int t = -1;
    const std::vector<int> types = mData->GetTypeList();
    for (size_t i = 0; i < types.size(); i++)
        if (types[i] == type) {
            t = int(i);
            break;
        }
    CreateObj(mData->ItemFileOf(t, modelIndex), mData->ModelNameOf(t, modelIndex), modelIndex, type,
              mMode);
}

void Ground::CreateObj(const WEString &file, const WEString &modelName, int modelIndex, int type,
                       MiniGameMode::Mode mode)
{
    const int players = mode == MiniGameMode::eMultiPlayer ? 2 : 1;
    for (int p = 0; p < players; p++) {
        ObjectEntity *o = ObjectEntity::Create(file.getstrbuffer(), nullptr, -1);
        if (!o)
            continue;
        // Created far below the scene; CheckItemPicked moves the object to its scene model when a
        // player takes it.
        o->Init(zo_vector3d(0.0f, -5000.0f, 0.0f), 0, 0, 0, type, "", zo_vector3d(0, 0, 0));
        o->mKind = modelIndex;
        o->mCategory = modelName;
        o->mPlayer = p;
        mExtraObjects[p].push_back(o);
    }
}

void Ground::Unload()
{
    mGoodObjects[0].clear();
    mGoodObjects[1].clear();
    for (std::vector<ObjectEntity *> &list : mExtraObjects) {
        for (ObjectEntity *o : list)
            deleteEntity(o);
        list.clear();
    }
}
