// WGMiniGame: the hosting game's record, its load from the mini-game configuration,
// its install, start, frame and stop, its camera hand-over and its entity list.
#include "framework/wg_minigame.h"

#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_collision.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_light.h"
#include "engine/classes/zo_actor.h"
#include "engine/classes/zo_base.h"
#include "engine/data/zo_field.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_sound.h"
#include "engine/startup/zo_orvandel.h"
#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "framework/wg_effect.h"
#include "framework/wg_entity.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_utils.h"

// Keeps one game's 3D base, camera values and entity list, and takes them from configuration files
// to running frames. The constructor with a player configuration starts the engine parts, Load
// fills the base from the lists in the game's directory, and Install and Start make the camera and
// initialise the entities. Update and Render then walk the entity list, and Uninstall shuts the
// engine parts down. Entities hold both indices and pointers into the base's actor and model
// tables, so code that deletes from those tables must lower the higher indices and then rebind the
// pointers.
WGMiniGame *g_pMiniGame = nullptr;

namespace
{

// The options of the engine's 3D start-up the hosting game asks for.
constexpr int32_t k_eng3doptions = 304;
constexpr int32_t k_streamblocksize = 10240;
constexpr int32_t k_soundcache = 8;

// Draws a loading frame directly, without waiting for the engine's progress callback, so the
// animation also moves between the steps of Load.
void draw(const char *text)
{
    WGLoadingScreen::getinstance()->DrawLoadingScreen(text);
}

// The value of a text key, empty when the key is missing.
zo_string text(zo_tfield *field, const char *name)
{
    const char *value = WGUtils::GetStringFromField(field, name);
    return zo_string(value ? value : "");
}

// A list entry's path: prefix + the entry's name + suffix, absent parts left out.
zo_string entrypath(zo_tfield *field, const char *prefix, int n, const char *suffix)
{
    // The entry's number is its key in the list; the callers count from 1. With prefix "a/", entry
    // "b" and suffix ".c" the path is "a/b.c".
    zo_string key(n);
    zo_string path = text(field, prefix);
    path.append(text(field, key.getstrbuffer()).getstrbuffer());
    path.append(text(field, suffix).getstrbuffer());
    return path;
}

zo_tfield *readlist(const zo_string &directory, const char *file)
{
    // The two parts are joined as they are, so the file name must bring its own leading slash.
    zo_string path(directory);
    path.append(file);
    return WGUtils::CreateFieldFromFile(path.getstrbuffer());
}

// Accepts null, so a caller can pass on the result of a read without testing it.
void freefield(zo_tfield *field)
{
    if (field)
        zo_field_free(field);
}

} // namespace

WGMiniGame::WGMiniGame()
    : mBase(nullptr), mCameraPosition(0.0f, -100.0f, 1000.0f), mCameraAngles(), mFov(90.0f),
      mPlayerConf(ePlayerConfDefault), mPaused(0), mCamera(nullptr), mSaturation(200),
      mAmbientRed(0), mAmbientGreen(0), mAmbientBlue(0), mLoadSounds(1), mEntities(nullptr),
      mInitialised(0)
{
    // The record constructed last becomes the global one; the destructor clears the pointer only
    // if it still refers to itself.
    g_pMiniGame = this;
    mEntities = zo_xarraytemplate<WGEntity *>::newarray();
}

// The delegated constructor runs first, so the defaults, the global pointer and the entity list
// exist before the engine parts start. Uninstall undoes these steps in reverse order.
WGMiniGame::WGMiniGame(ePlayerConf conf) : WGMiniGame()
{
    mPlayerConf = conf;
    zo_orvandel_installeng3d(k_eng3doptions);
    zo_keyboard_install();
    zo_driver_settimer();
    zo_sound_init();
    zo_sound_setstreamblocksize(k_streamblocksize);
    zo_sound_setcachesize(k_soundcache);
    // Called for its effect: it makes the screen manager, which the destructor deletes.
    WGScreenManager::getinstance();
}

WGMiniGame::~WGMiniGame()
{
    // This frees the array of pointers; the entities themselves are not deleted here.
    if (mEntities)
        mEntities->free();
    mEntities = nullptr;
    // The managers are asked for with getexistinginstance so that none is created just to be
    // emptied. They are emptied before mBase is freed, since sprite sets and particles were loaded
    // with that base.
    if (WGSubTitle *texts = WGSubTitle::getexistinginstance())
        texts->DeleteErrorMessages();
    if (WGEffectManager *effects = WGEffectManager::getexistinginstance())
        effects->DeleteAllEffects();
    if (WGSoundManager *sounds = WGSoundManager::getexistinginstance())
        sounds->FreeSounds();
    if (WGSpriteSetManager *sets = WGSpriteSetManager::getexistinginstance())
        sets->ReleaseSpriteSets();
    delete WGScreenManager::getexistinginstance();
    if (g_pMiniGame == this)
        g_pMiniGame = nullptr;
    // the base's free deletes its wrapper
    if (mBase)
        mBase->free();
    mBase = nullptr;
    delete mCamera;
    mCamera = nullptr;
}

void WGMiniGame::Load()
{
    zo_tfield *config = WGUtils::CreateFieldFromFile(mConfigFile.getstrbuffer());
    const char *level = WGUtils::GetStringFromField(config, "LevelFile");
    // A level file set before Load wins over the one in the configuration.
    if (mLevelFile.getstrbuffer()[0] == 0 && level && level[0])
        mLevelFile = level;
    mScriptFile = text(config, "ScriptFile");
    mDirectory = text(config, "Directory");
    mFov = WGUtils::GetFloatFromField(config, "Fov", -1);
    mLoadingBitmap = text(config, "LoadingBitmap");
    mShadowSprite = text(config, "ShadowSprite");
    // A result of 0 keeps the current saturation, 200 from the constructor, so 0 cannot be chosen
    // in the file. The ambient colours below do take 0.
    if (int saturation = WGUtils::GetIntFromField(config, "Saturation", -1))
        mSaturation = saturation;
    mAmbientRed = WGUtils::GetIntFromField(config, "AmbiantRed", -1);
    mAmbientGreen = WGUtils::GetIntFromField(config, "AmbiantGreen", -1);
    mAmbientBlue = WGUtils::GetIntFromField(config, "AmbiantBlue", -1);
    freefield(config);

    // The pictures are loaded before the first draw call below, which would otherwise show a frame
    // without them.
    WGLoadingScreen *loading = WGLoadingScreen::getinstance();
    loading->LoadLocalisedBackground();
    loading->StartLoadingScreen();
    zo_string label("Loading level \"");
    label.append(mLevelFile.getstrbuffer());
    label.append("\"");
    draw(label.getstrbuffer());

    // A base that already exists is kept and loaded into.
    if (!mBase)
        mBase = zo_base::newbase(); // around a new empty world
    AttachLightsToActors();
    zo_tbase *base = GetBaseRecord();
    // Without a directory there are no lists to read: Load ends here with the base made and the
    // lights attached, but the field of view and the camera not yet applied.
    if (!base || mDirectory.getstrbuffer()[0] == 0)
        return;

    bool stop = false;
    LoadSpriteSets(&stop);
    // A stop leaves out everything that follows, not just the sprite sets: fonts, bitmaps, script,
    // camera, sounds, particles and shadow.
    if (stop)
        return;
    LoadFontBitmaps();
    LoadBitmaps();
    LoadScript();
    zo_eng3d_setfov(zo_eng3d_degtoang(mFov));
    zo_base_setcamerapos(base, mCameraPosition.x, mCameraPosition.y, mCameraPosition.z);
    zo_base_setcameraang(base, mCameraAngles[0], mCameraAngles[1], mCameraAngles[2]);
    if (mLoadSounds == 1) {
        draw("Loading Sound...");
        zo_string path(mDirectory);
        path.append("/Sounds.cfg");
        WGSoundManager::getinstance()->LoadSoundsFromFile(path.getstrbuffer());
    }
    draw("Loading particles...");
    zo_string particles(mDirectory);
    particles.append("/Particles.cfg");
    WGEffectManager::getinstance()->LoadParticlesFromFile(particles.getstrbuffer(), mBase);
    draw("Loading shadow...");
    mShadowManager.Load(mShadowSprite.getstrbuffer());
}

// Sets *stop to true on a bad list and otherwise leaves it alone, so the caller must start it at
// false.
void WGMiniGame::LoadSpriteSets(bool *stop)
{
    draw("Loading SpriteSets...");
    zo_tfield *list = readlist(mDirectory, "/SpriteSets.cfg");
    const char *prefix = WGUtils::GetStringFromField(list, "SPRITESET_PATH");
    const char *suffix = WGUtils::GetStringFromField(list, "SPRITESET_EXT");
    // Only a key that is present but empty stops the load. A missing key gives null, passes this
    // test, and entrypath leaves that part out.
    if ((prefix && !prefix[0]) || (suffix && !suffix[0])) {
        freefield(list);
        *stop = true;
        return;
    }
    const int count = WGUtils::GetCountFromField(list, "SPRITESET_COUNT");
    WGSpriteSetManager *sets = WGSpriteSetManager::getinstance();
    // Entries run from 1 to count inclusive: a count of 3 reads the keys 1, 2 and 3.
    for (int n = 1; n <= count; n++) {
        zo_string path = entrypath(list, "SPRITESET_PATH", n, "SPRITESET_EXT");
        // A set the manager already holds is not loaded a second time.
        if (!sets->GetSpriteSet(path.getstrbuffer()))
            sets->LoadSpriteSet(path.getstrbuffer(), mBase);
    }
    freefield(list);
}

void WGMiniGame::LoadFontBitmaps()
{
    draw("Loading Fonts...");
    zo_tfield *list = readlist(mDirectory, "/Fonts.cfg");
    const int count = WGUtils::GetCountFromField(list, "FONT_COUNT");
    // The message does not end the load; the loop below simply has no entries to run through.
    if (count == 0)
        zo_driver_messagebox("No font defined");
    for (int n = 1; n <= count; n++) {
        // One entry name gives two paths, the picture's and its configuration's, so both files
        // must share that name. The configuration is read first because the picture's load needs
        // the compression value.
        zo_string picture = entrypath(list, "BITMAP_PATH", n, "BITMAP_EXT");
        zo_string config = entrypath(list, "FONT_PATH", n, "FONT_EXT");
        // a missing font configuration is reported and gives compression 0
        zo_tfield *font = WGUtils::CreateFieldFromFile(config.getstrbuffer());
        const int compression = WGUtils::GetIntFromField(font, "Compressed", -1);
        freefield(font);
        WGUtils::LoadBitmap(picture.getstrbuffer(), mBase, compression);
    }
    freefield(list);
}

void WGMiniGame::LoadBitmaps()
{
    draw("Loading Bitmaps...");
    zo_tfield *list = readlist(mDirectory, "/Bitmaps.cfg");
    const int count = WGUtils::GetCountFromField(list, "BITMAP_COUNT");
    for (int n = 1; n <= count; n++) {
        zo_string picture = entrypath(list, "BITMAP_PATH", n, "BITMAP_EXT");
        WGUtils::LoadBitmap(picture.getstrbuffer(), mBase, 0);
    }
    freefield(list);
}

// Needs an existing base record, which Load has checked before the call. The old package is
// removed first, so when the new file is missing, empty or unreadable the base is left with no
// script at all.
void WGMiniGame::LoadScript()
{
    draw("Loading Scripts...");
    zo_tbase *base = GetBaseRecord();
    void *old = nullptr;
    zo_base_getvuz(base, nullptr, &old);
    if (old) {
        zo_mem_deallocdebug(old, source, __LINE__);
        // The base is cleared straight after the free so that it does not keep a pointer to
        // released memory.
        zo_base_setvuz(base, 0, nullptr);
    }
    const char *file = mScriptFile.getstrbuffer();
    const int32_t size = file[0] ? zo_file_getsize(file) : 0;
    if (size <= 0)
        return;
    void *buffer = zo_mem_allocdebug(size, source, __LINE__);
    if (!buffer)
        return;
    // The handle starts at -1 so that a failed open can be told apart: read is then 0, differs
    // from size, and the buffer is freed below.
    int32_t handle = -1;
    zo_file_open(file, &handle, 1);
    const int32_t read = handle >= 0 ? zo_file_read(handle, buffer, size) : 0;
    if (handle >= 0)
        zo_file_close(handle);
    // a package that could not be read whole is not handed to the base
    if (read != size) {
        zo_mem_deallocdebug(buffer, source, __LINE__);
        return;
    }
    // The buffer is not freed here, as the base now refers to it. The next LoadScript gets it back
    // through zo_base_getvuz and frees it, so it must come from the zo_mem allocator.
    zo_base_setvuz(base, size, buffer);
}

int WGMiniGame::Install()
{
    draw("Install...");
    if (!mBase)
        return 0;
    zo_base_install(GetBaseRecord());
    // Each install starts with a new camera, so pointers to the earlier one must not be kept. It
    // is made before AfterGameInstall, which can therefore already find it.
    delete mCamera;
    mCamera = new WGCamera;
    if (g_pApp)
        g_pApp->AfterGameInstall();
    return 1;
}

void WGMiniGame::Start()
{
    if (!mBase)
        return;
    // The game speed is put back to 1 before the entities initialise their actors.
    if (g_pApp)
        g_pApp->ChangeSpeed(1.0f);
    for (int32_t i = 0; i < GetEntityCount(); i++)
        GetEntity(i)->InitActor();
}

void WGMiniGame::Uninstall()
{
    zo_base_uninstall(GetBaseRecord());
    zo_sound_reset();
    zo_driver_resettimer();
    zo_keyboard_uninstall();
    zo_eng3d_uninstall();
}

void WGMiniGame::Update()
{
    if (mBase) {
        // The camera fields are copied to the base on each frame, before the entities update. To
        // move the camera, change mCameraPosition and mCameraAngles; a position set on the base
        // alone is overwritten here, and a change made by an entity shows up in the base on the
        // next Update.
        mBase->setcamerapos(mCameraPosition.x, mCameraPosition.y, mCameraPosition.z);
        mBase->setcameraang(mCameraAngles[0], mCameraAngles[1], mCameraAngles[2]);
    }
    // an entity's update may delete entities: the count is read at every step
    for (int32_t i = 0; i < GetEntityCount(); i++)
        GetEntity(i)->Update();
}

void WGMiniGame::Render()
{
    // Effects are rendered before the entities, which follow in list order.
    if (WGEffectManager *effects = WGEffectManager::getexistinginstance())
        effects->Render();
    for (int32_t i = 0; i < GetEntityCount(); i++)
        GetEntity(i)->Render();
}

zo_tbase *WGMiniGame::GetBaseRecord() const
{
    return mBase ? mBase->getbaseclass() : nullptr;
}

void WGMiniGame::AttachLightsToActors()
{
    zo_tbase *base = GetBaseRecord();
    // The base is tested in the loop condition, so with no base the loop ends before its first
    // pass.
    for (int32_t i = 0; base && i < zo_base_getnblight(base); i++)
        zo_light_setactor(zo_base_getindexedlight(base, i));
}

// Returns 0 for a missing base or world, a null name and an unknown name alike, so the result
// alone does not tell these cases apart.
int WGMiniGame::GetMaterialIndex(const char *name) const
{
    zo_tworld3d *world = mBase ? zo_base_getworld3d(GetBaseRecord()) : nullptr;
    if (!world || !name)
        return 0;
    zo_tmaterial3d *material = zo_world3d_getnamedmaterial3d(world, name);
    return material ? zo_world3d_getmaterial3dindex(world, material) : 0;
}

WGEntity *WGMiniGame::GetEntity(int32_t index) const
{
    if (index < 0 || index >= GetEntityCount())
        return nullptr;
    return *static_cast<WGEntity **>(mEntities->getcell(index, 0));
}

void WGMiniGame::AddEntity(WGEntity *entity)
{
    if (!mEntities)
        return;
    if (void *cell = mEntities->insertcellend())
        *static_cast<WGEntity **>(cell) = entity;
}

// Takes out the first match and leaves the entity itself alive; an entity not in the list changes
// nothing.
void WGMiniGame::RemoveEntity(WGEntity *entity)
{
    for (int32_t i = 0; i < GetEntityCount(); i++)
        if (GetEntity(i) == entity) {
            mEntities->deletecell(i);
            return;
        }
}

// Scans all actors in the base, including those that belong to no entity.
bool WGMiniGame::ModelInUse(int32_t model) const
{
    zo_tbase *base = GetBaseRecord();
    for (int32_t i = 0; i < zo_base_getnbactor(base); i++)
        if (zo_actor_getmodelindex(zo_base_getindexedactor(base, i)) == model)
            return true;
    return false;
}

void WGMiniGame::LowerActorIndices(int32_t index)
{
    for (int32_t i = 0; i < GetEntityCount(); i++) {
        WGEntity *e = GetEntity(i);
        // Closes the gap left by a deleted actor: with index 4 gone, indices 2, 4 and 7 become 2,
        // 4 and 6. The comparison is strict, so an entity bound to the deleted index itself is not
        // changed.
        if (e->mActorIndex > index)
            e->mActorIndex--;
    }
}

void WGMiniGame::LowerModelIndices(int32_t index)
{
    for (int32_t i = 0; i < GetEntityCount(); i++) {
        WGEntity *e = GetEntity(i);
        if (e->mModelIndex > index)
            e->mModelIndex--;
    }
}

// Reads the indices to renew the pointers, so it must run after the indices were lowered. Entities
// with a null pointer or a negative index are left unbound.
void WGMiniGame::RebindEntities()
{
    zo_tbase *base = GetBaseRecord();
    for (int32_t i = 0; i < GetEntityCount(); i++) {
        WGEntity *e = GetEntity(i);
        if (e->mActor && e->mActorIndex >= 0)
            e->mActor = zo_base_getindexedactor(base, e->mActorIndex);
        if (e->mModel && e->mModelIndex >= 0)
            e->mModel = zo_base_getindexedmodel(base, e->mModelIndex);
    }
}

void WGMiniGame::DeleteEntity(WGEntity *entity)
{
    if (!entity)
        return;
    zo_tbase *base = GetBaseRecord();
    // the entity's own actor, by name: its index is only known once it was bound
    zo_tactor *actor = base ? zo_base_getnamedactor(base, entity->GetActorName()) : nullptr;
    const int32_t actorindex = actor ? zo_base_getactorindex(base, actor) : -1;
    // Counted before anything is deleted, to be compared with the count after the destructor.
    const int32_t nbmodel = zo_base_getnbmodel(base);
    // an entity without a model has no index to look at
    const int32_t model = base && entity->mModel ? zo_base_getmodelindex(base, entity->mModel) : -1;
    bool modeldeleted = false;
    // The entity's actor is still in the table here, so a model it uses counts as in use and is
    // left to the destructor. This branch takes the models that no actor uses.
    if (model >= 0 && !ModelInUse(model)) {
        zo_base_deletemodel(base, model);
        LowerModelIndices(model);
        modeldeleted = true;
    }
    // Leaves the list before the delete, so the loops over the list below do not meet a dead
    // pointer.
    RemoveEntity(entity);
    if (actorindex >= 0)
        LowerActorIndices(actorindex);
    // the destructor takes the actor out, and the model when it was its last user
    delete entity;
    // A smaller count shows that the destructor took the model out: 10 before and 9 after means
    // the indices above it drop by one. The modeldeleted flag keeps them from being lowered twice
    // for one model.
    if (base && !modeldeleted && model >= 0 && zo_base_getnbmodel(base) < nbmodel)
        LowerModelIndices(model);
    // the tables moved their cells: the entities' pointers follow their indices
    if (base)
        RebindEntities();
}

void WGMiniGame::DeleteActor(zo_actor *actor)
{
    zo_tbase *base = GetBaseRecord();
    zo_tactor *record = actor ? actor->getbaseclass() : nullptr;
    if (!base || !record)
        return;
    // the wrapper goes with the table's change: only the record's values are used
    const int32_t index = zo_base_getactorindex(base, record);
    if (index < 0)
        return;
    // Read before the deletion, because the record is gone afterwards.
    const int32_t model = zo_actor_getmodelindex(record);
    zo_base_deleteactor(base, index);
    LowerActorIndices(index);
    // The actor is already out of the table, so ModelInUse looks at the others alone and the model
    // goes with its last user. In DeleteEntity the same test runs while the actor still counts.
    if (model >= 0 && model < zo_base_getnbmodel(base) && !ModelInUse(model)) {
        zo_base_deletemodel(base, model);
        LowerModelIndices(model);
    }
    RebindEntities();
}

// The memory comes back cleared. As the operator is noexcept, a null result makes the new
// expression give null without running the constructor.
void *WGMiniGame::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

// Must stay paired with operator new above, so that a block returns to the allocator it came from.
void WGMiniGame::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}
