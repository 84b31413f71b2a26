// WGEntity: configuration, shared models, the actor, animations and their callbacks.
#include "framework/wg_entity.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_eng3d.h"
#include "engine/classes/zo_filememory.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"

// Read once, in the constructor, to build the actor name; null counts as an empty class part.
const char *WGEntity::m_pClassName = nullptr;
// Made by the first constructor that finds a running base, and freed and nulled again with its
// last instance, so null and empty mean the same. nbmodels() covers the null case, which makes
// findmodel() usable at any time.
zo_xarraytemplate<modelInstance *> *WGEntity::m_pModelArray = nullptr;

namespace
{

// The skin's scenes that take the quaternion speed and the ambient colour.
const int32_t k_nbscenes = 3;
// Event value of an animation that wrapped past its last frame; only the exact value
// counts as an end.
const int32_t k_animended = 4;
const char k_mdlext[] = ".mdl";

// Null when no mini-game runs or it has no base record; callers then skip their engine work. A
// non-null result also proves g_pMiniGame non-null, which the constructor and RenderShadow rely on
// when they use it unchecked.
zo_tbase *minigamebase()
{
    return g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
}

int32_t nbmodels()
{
    return WGEntity::m_pModelArray ? WGEntity::m_pModelArray->getnbcell() : 0;
}

// i must be below nbmodels(): the array pointer is not tested here.
modelInstance *modelat(int32_t i)
{
    return *static_cast<modelInstance **>(WGEntity::m_pModelArray->getcell(i, 0));
}

// First instance of that name, case ignored; its index in *at.
modelInstance *findmodel(const char *name, int32_t *at)
{
    for (int32_t i = 0; i < nbmodels(); i++)
        if (zo_str_cmpcase(modelat(i)->mName.getstrbuffer(), name) == 0) {
            *at = i;
            return modelat(i);
        }
    // *at is left untouched when nothing matches, so callers must test the returned instance
    // before using the index.
    return nullptr;
}

void appendint(zo_string &s, int32_t value)
{
    // The longest int32_t, "-2147483648", takes 11 characters and the terminator, so 16 never
    // truncates.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    s.append(text);
}

// "folder/name.mdl" (".mdl" anywhere) -> "folder/name_wii.mdl"
zo_string wiimodelpath(const char *path)
{
    // The search for the extension starts after the last separator, so a dot in a folder name is
    // not taken for it: "data/v1.2/duck.mdl" gives "data/v1.2/duck_wii.mdl".
    const char *slash = nullptr;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':')
            slash = p;
    const char *name = slash ? slash + 1 : path;
    const char *dot = std::strrchr(name, '.');
    // Only the last extension is cut, and a name without a dot is kept whole: "duck.mdl.bak"
    // becomes "duck.mdl_wii.mdl".
    const size_t namelen = dot ? (size_t)(dot - name) : std::strlen(name);
    std::string out(path, (size_t)(name - path));
    out.append(name, namelen);
    out.append("_wii.mdl");
    return zo_string(out.c_str());
}

// 64-bit products, so counters near the int range do not overflow before dividing.
int32_t frameof(int32_t counter, uint32_t speed)
{
    // Rounds toward zero: at speed 1638, counter 400 gives 655200 / 65536 = 9.99, frame 9, and
    // counter 401 gives 10.02, frame 10.
    return (int32_t)(((int64_t)counter * (int64_t)speed) / 65536);
}

// The smallest counter that shows frame: a truncated 65536 x frame / speed falls just
// short of it whenever the speed does not divide 65536, showing the frame before.
int32_t counterof(double frame, uint32_t speed)
{
    // Inverse of frameof: frame 10 at speed 1638 is 655360 / 1638 = 400.1, raised to 401, where
    // truncation to 400 would show frame 9. speed must not be 0; both callers return early on it.
    return (int32_t)std::ceil(65536.0 * frame / (double)speed);
}

} // namespace

void *animCallback::operator new(std::size_t size) noexcept
{
    // animCallback has no initialisers, so its callbacks start null only because this block comes
    // cleared. As the operator is noexcept, a null block makes the new expression yield null
    // without constructing, which CallbackFor tests.
    return zo_mem_clearallocdebug((int32_t)size, "wg_entity.h", __LINE__);
}

void animCallback::operator delete(void *block)
{
    zo_mem_deallocdebug(block, "wg_entity.h", __LINE__);
}

void *modelInstance::operator new(std::size_t size) noexcept
{
    // Both counters rely on the cleared block to start at 0, the right value for a model with a
    // single entity.
    return zo_mem_clearallocdebug((int32_t)size, "wg_entity.h", __LINE__);
}

void modelInstance::operator delete(void *block)
{
    zo_mem_deallocdebug(block, "wg_entity.h", __LINE__);
}

void *WGEntity::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void WGEntity::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

// Can return early (no configuration, no base, no model), leaving an entity with mCounted false
// that has no actor and was never added to the mini-game. Even on success mActor stays null:
// InitActor must be called before the entity moves or animates.
WGEntity::WGEntity(const char *configPath, const char *, int index)
    : mAngles(), mAnimCount(0), mFrameHold(0), mHeldCounter(0), mDynamicCollisions(0),
      mModel(nullptr), mActor(nullptr), mActorIndex(-1), mModelIndex(-1), mCurrentAnim(-1),
      mMdlModel(0), mCurrentAnimName(nullptr), mQueuedAnimName(nullptr), mShadowEnabled(0),
      mShadowSize(130.0f), mShadowMode(WGShadowManager::eAtPosition), mShadowGroundHeight(0.0f),
      mShadowProbeDistance(1000.0f), mTimeFactor(1.0f), mCallbacks(nullptr),
      mCurrentCallback(nullptr), mLoop(false), mQueuedBlend(true), mCounted(false)
{
    // Made before the first early return, so callbacks can be registered even on an entity whose
    // configuration did not load.
    mCallbacks = zo_xarraytemplate<animCallback *>::newarray();
    mConfigPath = configPath ? configPath : "";

    zo_tfield *field = WGUtils::CreateFieldFromFile(configPath);
    if (!field)
        return;
    const char *name = WGUtils::GetStringFromField(field, "Name");
    mModelName = name ? name : "";
    mActorName = mModelName;
    mActorName.append("_");
    mActorName.append(m_pClassName ? m_pClassName : "");
    // With Name "Duck", class "WGDuck" and index 2, the key read is "Model2", the model name
    // "Duck2" and the actor name so far "Duck_WGDuck2". Each index therefore has its own shared
    // model.
    zo_string modelkey("Model");
    if (index != -1) {
        appendint(mModelName, index);
        appendint(mActorName, index);
        appendint(modelkey, index);
    }
    // A missing key gives -1; only the exact value 1 turns dynamic collisions on below.
    mDynamicCollisions = WGUtils::GetIntFromField(field, "Collisions", -1);
    const char *model = WGUtils::GetStringFromField(field, modelkey.getstrbuffer());
    mModelPath = model ? model : "";
    zo_field_free(field);

    // The test is case-sensitive and looks at the whole path. It picks the loading route: a match
    // loads a complete model file, anything else is loaded as a scene and put into a model as its
    // skin.
    if (std::strstr(mModelPath.getstrbuffer(), k_mdlext)) {
        mModelPath = wiimodelpath(mModelPath.getstrbuffer());
        mMdlModel = 1;
    }

    zo_tbase *base = minigamebase();
    if (!base)
        return;
    if (!m_pModelArray)
        m_pModelArray = zo_xarraytemplate<modelInstance *>::newarray();
    int32_t at = -1;
    // Sharing goes by model name, not by path: a second configuration with the same name and index
    // gets the model already loaded, and its own path is not read.
    modelInstance *instance = findmodel(mModelName.getstrbuffer(), &at);
    char *path = mModelPath.getstrbuffer();
    if (!instance) {
        instance = new modelInstance;
        instance->mName = mModelName;
        if (mMdlModel) {
            zo_string text("Loading model ");
            text.append(path);
            WGLoadingScreen::getinstance()->DrawLoadingScreen(text.getstrbuffer());
            zo_filememory::install(path);
            // The primary heap is switched for the model load only. No return may be added before
            // it is restored, or later allocations would keep coming from the other heap.
            void *primary = zo_lowmem_getprimaryheap();
            zo_lowmem_setprimaryheap(zo_driver::extgetvoid(ZO_EXT_MEM1HEAP));
            mModel = zo_base_getnamedmodel(base, mModelName.getstrbuffer());
            if (!mModel)
                mModel = zo_model_load(base, path);
            zo_lowmem_setprimaryheap(primary);
            zo_filememory::uninstall(path);
        } else {
            // The base may already hold a model of this name that no entity listed; it is then
            // adopted. Otherwise an empty model is inserted and fetched back by name to get its
            // pointer.
            mModel = zo_base_getnamedmodel(base, mModelName.getstrbuffer());
            if (!mModel) {
                zo_base_insertmodel(base, mModelName.getstrbuffer());
                mModel = zo_base_getnamedmodel(base, mModelName.getstrbuffer());
            }
            // A scene that fails to load leaves the model without a new skin, yet the entity is
            // still counted and gets its actor.
            if (mModel) {
                zo_filememory::install(path);
                zo_tscn3d *scene = zo_scn3d_load(path);
                zo_filememory::uninstall(path);
                if (scene)
                    zo_model_insertskin(base, mModel, scene);
            }
        }
        if (!mModel) {
            // never listed: nothing would free it
            delete instance;
            // The array may have been created a few lines up for this very entity; dropping it
            // again keeps the rule that an empty array is null.
            if (nbmodels() == 0) {
                m_pModelArray->free();
                m_pModelArray = nullptr;
            }
            return;
        }
        // Collision flag, light type and ambient colour are applied by the model's first entity
        // only; later ones share the result, whatever their own configuration says.
        if (mDynamicCollisions == 1)
            zo_model_setflagdynamiccollision(mModel);
        else
            zo_model_unsetflagdynamiccollision(mModel);
        zo_model_setdynamiclighttype(mModel, 4);
        if (zo_tskin *skin = zo_model_getskin(mModel))
            for (int32_t i = 0; i < k_nbscenes; i++)
                if (zo_tscn3d *scene = zo_skin_getscn3d(skin, i))
                    zo_scn3d_addambient(scene, g_pMiniGame->mAmbientRed, g_pMiniGame->mAmbientGreen,
                                        g_pMiniGame->mAmbientBlue);
        if (void *cell = m_pModelArray->insertcellend())
            *static_cast<modelInstance **>(cell) = instance;
    } else {
        mModel = zo_base_getnamedmodel(base, mModelName.getstrbuffer());
        // the model went out of the base under the entities' feet: no actor to make
        if (!mModel)
            return;
        // mFurtherUsers falls again when entities leave, while mInstancesMade only grows, so actor
        // names stay distinct: after actors _0, _1 and _2, deleting _1 makes the next one _3, not
        // a second _2.
        instance->mFurtherUsers++;
        instance->mInstancesMade++;
    }
    // Set only once the entity has its share in the instance; every return above leaves it false,
    // so the destructor gives back nothing it never took.
    mCounted = true;
    zo_tskin *skin = Skin();
    mAnimCount = skin ? zo_skin_getnbanim(skin) : 0;
    mActorName.append("_");
    appendint(mActorName, instance->mInstancesMade);
    // The actor is inserted at the origin and its pointer is not kept; InitActor finds it by name
    // and gives it the stored position and angles.
    zo_base_insertactor(base, mActorName.getstrbuffer(), zo_base_getmodelindex(base, mModel), 0.0f,
                        0.0f, 0.0f, 0, 0, 0);
    g_pMiniGame->AddEntity(this);
}

WGEntity::~WGEntity()
{
    zo_tbase *base = minigamebase();
    // Looked up by name rather than through mActor, which may point to an actor already deleted.
    // The actor is removed before the model it was made from.
    zo_tactor *actor = base ? zo_base_getnamedactor(base, mActorName.getstrbuffer()) : nullptr;
    zo_tmodel *model = base ? zo_base_getnamedmodel(base, mModelName.getstrbuffer()) : nullptr;
    if (actor) {
        mActorIndex = zo_base_getactorindex(base, actor);
        zo_base_deleteactor(base, mActorIndex);
    }
    // An entity counted in its model's instance leaves it again even when its actor
    // went before it (the game deleted it): else the last user would never free the
    // model and the instance would outlive every entity.
    int32_t at = -1;
    // An uncounted entity must not look for an instance: one of the same name would belong to
    // others, and its count would drop wrongly.
    modelInstance *instance = mCounted ? findmodel(mModelName.getstrbuffer(), &at) : nullptr;
    if (instance && instance->mFurtherUsers > 0) {
        // The count leaves one user out: with three entities it is 2, falls to 1, then 0, and the
        // third destructor finds 0 and takes the branch that frees the model. The last to leave
        // frees it, not necessarily the one that loaded it.
        instance->mFurtherUsers--;
    } else if (instance) {
        if (model) {
            mModelIndex = zo_base_getmodelindex(base, model);
            if (mAnimCount > 0)
                zo_model_freegroupanim(model);
            zo_base_deletemodel(base, mModelIndex);
        }
        delete instance;
        // The index from findmodel() is still valid, as nothing has changed the array since.
        m_pModelArray->deletecell(at);
    }
    if (m_pModelArray && nbmodels() == 0) {
        m_pModelArray->free();
        m_pModelArray = nullptr;
    }
    // the callbacks and the listing go whether or not the actor was still there: a
    // listed entity must never outlive its object
    for (int32_t i = 0; mCallbacks && i < mCallbacks->getnbcell(); i++)
        delete *static_cast<animCallback **>(mCallbacks->getcell(i, 0));
    if (mCallbacks)
        mCallbacks->free();
    mCallbacks = nullptr;
    mCurrentCallback = nullptr;
    mActorIndex = -1;
    mModelIndex = -1;
    mModel = nullptr;
    mActor = nullptr;
    // Also reached by entities whose constructor returned before AddEntity.
    if (g_pMiniGame)
        g_pMiniGame->RemoveEntity(this);
}

zo_tskin *WGEntity::Skin() const
{
    return mModel ? zo_model_getskin(mModel) : nullptr;
}

// The skin belongs to the shared model, so the speed set here applies to every entity of that
// model, until another one's PlayAnim or SetTimeFactor sets its own.
void WGEntity::SetSkinSpeed()
{
    zo_tskin *skin = Skin();
    if (!skin)
        return;
    // The fraction is dropped: factor 0.5 gives 819, and 0.3 gives 491 from 491.4. A factor small
    // enough to truncate to 0 stops the animation clock.
    const uint32_t speed = (uint32_t)(int32_t)((float)AnimSpeed * mTimeFactor);
    for (int32_t i = 0; i < k_nbscenes; i++)
        if (zo_tscn3d *scene = zo_skin_getscn3d(skin, i))
            zo_scn3d_setquaternspeed(scene, speed);
}

void WGEntity::Init(zo_vector3d position, int angleX, int angleY, int angleZ)
{
    // Stored before the actor test, so Init may be called ahead of InitActor, which then applies
    // these values.
    mPosition = position;
    mAngles[0] = angleX;
    mAngles[1] = angleY;
    mAngles[2] = angleZ;
    if (!mActor)
        return;
    zo_actor_setpos(mActor, position.x, position.y, position.z);
    zo_actor_setfirstpos(mActor, position.x, position.y, position.z);
    zo_actor_setang(mActor, angleX, angleY, angleZ);
    zo_actor_setfirstang(mActor, angleX, angleY, angleZ);
}

void WGEntity::InitActor()
{
    zo_tbase *base = minigamebase();
    if (!base)
        return;
    // Both pointers are taken afresh from the base; whatever is missing becomes null with index
    // -1, and the other methods test for that.
    mActor = zo_base_getnamedactor(base, mActorName.getstrbuffer());
    mModel = zo_base_getnamedmodel(base, mModelName.getstrbuffer());
    mActorIndex = mActor ? zo_base_getactorindex(base, mActor) : -1;
    mModelIndex = mModel ? zo_base_getmodelindex(base, mModel) : -1;
    if (!mActor)
        return;
    zo_actor_setdisplayon(mActor);
    zo_actor_setfirstpos(mActor, mPosition.x, mPosition.y, mPosition.z);
    zo_actor_setfirstang(mActor, mAngles[0], mAngles[1], mAngles[2]);
    zo_actor_setpos(mActor, mPosition.x, mPosition.y, mPosition.z);
    zo_actor_setang(mActor, mAngles[0], mAngles[1], mAngles[2]);
    // Starts animation 0 on the actor only: mCurrentAnim stays as it was and no callback runs
    // before the first PlayAnim.
    zo_tskin *skin = Skin();
    if (skin && zo_skin_getnbanim(skin) > 0)
        zo_actor_setnextanim(mActor, 0);
}

void WGEntity::Update()
{
    if (!mActor)
        return;
    // The entity's fields are the master copy: a move made directly on the actor is overwritten
    // here at the next Update.
    zo_actor_setpos(mActor, mPosition.x, mPosition.y, mPosition.z);
    zo_actor_setang(mActor, mAngles[0], mAngles[1], mAngles[2]);
    UpdateAnim();
}

void WGEntity::Render()
{
    if (mShadowEnabled)
        RenderShadow();
}

void WGEntity::RenderShadow()
{
    zo_tbase *base = minigamebase();
    // A hidden actor casts no shadow, even with shadows enabled.
    if (!base || !mActor || zo_actor_getdisplaystate(mActor) == 0)
        return;
    g_pMiniGame->mShadowManager.RenderShadow(*g_pMiniGame->mBase, mPosition, mShadowSize,
                                             mShadowMode, mShadowGroundHeight,
                                             mShadowProbeDistance);
}

void WGEntity::SetShadowProperties(int enabled, float size, WGShadowManager::_eProjectionMode mode,
                                   float groundHeight, float probeDistance)
{
    mShadowEnabled = enabled;
    mShadowSize = size;
    mShadowMode = mode;
    mShadowGroundHeight = groundHeight;
    mShadowProbeDistance = probeDistance;
}

bool WGEntity::AnimExists(const char *name)
{
    zo_tskin *skin = Skin();
    // Index 0 is a valid animation; only a negative one means the name is unknown.
    return skin && name && zo_skin_getnamedanim(skin, name) >= 0;
}

// last chooses between the first and the last match. CallbackFor adds an entry only when no name
// matches, case ignored, so on a list built through it both give the same entry.
animCallback *WGEntity::FindCallback(const char *name, bool last) const
{
    animCallback *found = nullptr;
    for (int32_t i = 0; name && mCallbacks && i < mCallbacks->getnbcell(); i++) {
        animCallback *c = *static_cast<animCallback **>(mCallbacks->getcell(i, 0));
        if (zo_str_cmpcase(c->mName.getstrbuffer(), name) != 0)
            continue;
        found = c;
        if (!last)
            break;
    }
    return found;
}

// Finds or creates the single entry of a name, so its begin, during and end callbacks sit
// together. Returns null for a null name or a failed allocation, and the setters then do nothing.
animCallback *WGEntity::CallbackFor(const char *name)
{
    if (animCallback *c = FindCallback(name, false))
        return c;
    if (!name || !mCallbacks)
        return nullptr;
    animCallback *c = new animCallback;
    if (!c)
        return nullptr;
    c->mName = name;
    if (void *cell = mCallbacks->insertcellend()) {
        *static_cast<animCallback **>(cell) = c;
        return c;
    }
    delete c;
    return nullptr;
}

void WGEntity::SetBeginAnimCallback(const char *name, WGAnimCallback callback, void *userData)
{
    if (animCallback *c = CallbackFor(name)) {
        c->mBegin = callback;
        c->mBeginData = userData;
    }
}

void WGEntity::SetDuringAnimCallback(const char *name, WGAnimCallback callback, void *userData)
{
    if (animCallback *c = CallbackFor(name)) {
        c->mDuring = callback;
        c->mDuringData = userData;
    }
}

// As with the other two setters, a change to an existing entry also reaches the animation now
// playing, since mCurrentCallback points at that entry. A newly created entry is picked up only by
// the next PlayAnim.
void WGEntity::SetEndAnimCallback(const char *name, WGAnimCallback callback, void *userData)
{
    if (animCallback *c = CallbackFor(name)) {
        c->mEnd = callback;
        c->mEndData = userData;
    }
}

void WGEntity::PlayAnim(const char *name, bool loop, bool blend)
{
    // The hold and the loop flag change before any test, so a call with an unknown name still
    // releases a stopped animation.
    mFrameHold = 0;
    mLoop = loop;
    zo_tskin *skin = Skin();
    if (!skin || zo_skin_getnbanim(skin) <= 0 || !name)
        return;
    mCurrentAnim = zo_skin_getnamedanim(skin, name);
    // For an unknown name mCurrentAnim is now negative, while the name and callbacks of the
    // previous animation stay in place.
    if (mCurrentAnim < 0)
        return;
    if (mActor) {
        if (blend)
            zo_actor_enableblendanim(mActor);
        else
            zo_actor_disableblendanim(mActor);
        zo_actor_setnextanim(mActor, mCurrentAnim);
        // Clears the pending event, so that UpdateAnim does not take the previous animation's end
        // for the end of this one.
        zo_actor_resetanimevent(mActor);
    }
    SetSkinSpeed();
    mCurrentAnimName = name;
    // Name and callback entry are stored before begin runs, so the callback sees the entity
    // already in its new animation.
    mCurrentCallback = FindCallback(name, true);
    char *text = const_cast<char *>(name);
    if (mCurrentCallback && mCurrentCallback->mBegin)
        mCurrentCallback->mBegin(this, text, mCurrentCallback->mBeginData);
    // A one-frame animation ends as it starts: begin and end both run within this call.
    if (zo_skin_getanimsize(skin, mCurrentAnim) == 1 && mCurrentCallback && mCurrentCallback->mEnd)
        mCurrentCallback->mEnd(this, text, mCurrentCallback->mEndData);
}

// There is one slot: a second call replaces the name still waiting, and null cancels it.
void WGEntity::PlayAnimAfterCurrentEnds(const char *name)
{
    mQueuedAnimName = name;
}

void WGEntity::PlayAnimAfterCurrentEnds(const char *name, bool blend)
{
    mQueuedAnimName = name;
    mQueuedBlend = blend;
}

void WGEntity::UpdateAnim()
{
    if (!mActor)
        return;
    // While held, the counter is put back every frame to undo the engine's advance, and the return
    // keeps the during and end callbacks and the queue from running.
    if (mFrameHold) {
        zo_actor_resetanimcount(mActor);
        zo_actor_setanimcount(mActor, mHeldCounter);
        return;
    }
    if (zo_actor_getanimevent(mActor) == k_animended) {
        // Kept aside because PlayAnim below replaces mCurrentCallback, while the end callback to
        // run is that of the animation that just finished.
        animCallback *ended = mCurrentCallback;
        // A queued animation is started with loop true, so it repeats until another PlayAnim. The
        // blend flag then returns to its default for the next one queued.
        if (mQueuedAnimName) {
            PlayAnim(mQueuedAnimName, true, mQueuedBlend);
            mQueuedAnimName = nullptr;
            mQueuedBlend = true;
        }
        // a queued animation that just started starts again here (begin runs twice)
        if (mLoop)
            PlayAnim(mCurrentAnimName, true, true);
        if (ended && ended->mEnd)
            ended->mEnd(this, const_cast<char *>(mCurrentAnimName), ended->mEndData);
    } else if (mCurrentCallback && mCurrentCallback->mDuring) {
        // Runs on each unheld update without an end event; on the update that sees the end, only
        // the end callback runs.
        mCurrentCallback->mDuring(this, const_cast<char *>(mCurrentAnimName),
                                  mCurrentCallback->mDuringData);
    }
}

void WGEntity::StopAnim()
{
    mFrameHold = 1;
    if (mActor)
        mHeldCounter = zo_actor_getanimcount(mActor);
}

void WGEntity::SetTimeFactor(float factor)
{
    // Stored even without an actor or skin; the next PlayAnim that finds its animation applies it
    // through SetSkinSpeed.
    mTimeFactor = factor;
    zo_tskin *skin = Skin();
    if (!mActor || !skin)
        return;
    zo_tscn3d *first = zo_skin_getscn3d(skin, 0);
    // Must be read before SetSkinSpeed overwrites it: the counter can be turned into a frame only
    // with the speed it ran at.
    const uint32_t before = first ? zo_scn3d_getquaternspeed(first) : 0;
    SetSkinSpeed();
    const uint32_t speed = first ? zo_scn3d_getquaternspeed(first) : 0;
    // a stopped clock shows the same frame whatever the counter: nothing to recompute
    if (before == 0 || speed == 0)
        return;
    // the frame shown at the old speed, shown again at the new one
    const int32_t frame = frameof(zo_actor_getanimcount(mActor), before);
    // The actor's animation may differ from the one last requested, so the offset is carried over:
    // frame 25 of an animation starting at 20 is offset 5, which becomes frame 45 if mCurrentAnim
    // starts at 40.
    const int32_t offset = frame - zo_skin_getanimstart(skin, zo_actor_getcurrentanim(mActor));
    const int32_t start = mCurrentAnim >= 0 ? zo_skin_getanimstart(skin, mCurrentAnim) : 0;
    // Halving the factor at counter 401 (frame 10, speed 1638) with both starts at 0 gives 655360
    // / 819 = 800.2, raised to 801, which still shows frame 10.
    zo_actor_setanimcount(mActor, counterof(start + offset, speed));
}

float WGEntity::GetAnimProgress()
{
    zo_tskin *skin = Skin();
    zo_tscn3d *first = skin ? zo_skin_getscn3d(skin, 0) : nullptr;
    if (!mActor || !first)
        return 0.0f;
    const int32_t anim = zo_actor_getcurrentanim(mActor);
    const int32_t size = zo_skin_getanimsize(skin, anim);
    if (size <= 0)
        return 0.0f;
    const int32_t frame = frameof(zo_actor_getanimcount(mActor), zo_scn3d_getquaternspeed(first));
    // With start 20 and size 40, frame 30 gives 25. The last frame, 59, gives 97.5, so code
    // waiting for the end should use the end callback rather than test for 100.
    return 100.0f * (float)(frame - zo_skin_getanimstart(skin, anim)) / (float)size;
}

void WGEntity::SetAnimFrame(const char *name, float frame)
{
    zo_tskin *skin = Skin();
    zo_tscn3d *first = skin ? zo_skin_getscn3d(skin, 0) : nullptr;
    if (!mActor || !first || !name)
        return;
    const uint32_t speed = zo_scn3d_getquaternspeed(first);
    if (speed == 0)
        return;
    // frame counts from the start of the named animation: frame 5 of one starting at 20 is target
    // 25, counter 1001 at speed 1638.
    const float target =
        frame + (float)zo_skin_getanimstart(skin, zo_skin_getnamedanim(skin, name));
    zo_actor_resetanimcount(mActor);
    // Lasts only while the animation is not held: after StopAnim, the next UpdateAnim puts
    // mHeldCounter back.
    zo_actor_setanimcount(mActor, counterof(target, speed));
}

zo_tobj3d *WGEntity::GetObjectFromModel(const char *name)
{
    zo_tskin *skin = Skin();
    if (!skin || !name)
        return nullptr;
    // Scenes are searched in order, so when several hold an object of that name the lowest scene
    // wins.
    for (int32_t i = 0; i < k_nbscenes; i++)
        if (zo_tscn3d *scene = zo_skin_getscn3d(skin, i))
            if (zo_tobj3d *object = zo_scn3d_getnamedobj3d(scene, name))
                return object;
    return nullptr;
}

zo_vector3d WGEntity::GetPosition()
{
    zo_vector3d p;
    // Reads the actor, so a change to mPosition shows here only after Update has copied it.
    if (mActor)
        zo_actor_getpos(mActor, &p.x, &p.y, &p.z);
    return p;
}

zo_vector3d WGEntity::ConvertLocalVector3DToWorld(const zo_vector3d &v) const
{
    int32_t ax = 0, ay = 0, az = 0;
    if (mActor)
        zo_actor_getang(mActor, &ax, &ay, &az);
    // Uses the actor's angles, not mAngles, and turns only: to place a local point in the world,
    // add the entity's position to the result.
    zo_teng3dmatrix *m = zo_eng3d::angletomatrixzxy(zo_eng3d::newmatrix(), ax, ay, az);
    float c[9];
    // The cells are copied out because the matrix is freed before the result is computed; three
    // consecutive cells make one row.
    for (int32_t i = 0; i < 9; i++)
        c[i] = zo_eng3d::matrixgetcell(m, i);
    zo_eng3d::freematrix(m);
    return {c[0] * v.x + c[1] * v.y + c[2] * v.z, c[3] * v.x + c[4] * v.y + c[5] * v.z,
            c[6] * v.x + c[7] * v.y + c[8] * v.z};
}

void WGEntity::SetVisible(bool visible)
{
    // Nothing is remembered without an actor: hiding an entity before InitActor has no effect, and
    // InitActor itself turns the display on.
    if (!mActor)
        return;
    if (visible)
        zo_actor_setdisplayon(mActor);
    else
        zo_actor_setdisplayoff(mActor);
}
