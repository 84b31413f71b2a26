// WGEffectManager: effect files, their pictures, countdowns and particle launches.
#include "framework/wg_effect.h"

#include <cstdio>

#include "engine/3d/render/zo_particle.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_file.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_app.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"

namespace
{

// Loads particle effects from field files, counts down their emission and launches their particles
// in the running mini-game's base. LoadParticlesFromFile reads a list and has LoadParticle create
// one shared record per path. StartEffect gives a record a life and a position, and Update then
// calls EmitParticle at the record's interval until the life runs out. Separately, the manager
// owns a fixed-size table of effect objects, which it updates, renders and deletes.
const char k_countkey[] = "PARTICLES_COUNT";
const float k_defaultinterval = 40.0f;
const int32_t k_defaultlifecount = 5000;

// Flag keys and their bits, in the template's bit order. "collision" counts only when
// exactly 1, the others whenever not 0.
struct FlagKey {
    const char *key;
    int32_t bit;
};
const FlagKey k_flagkeys[] = {
    {"collision", 1},    {"gravity", 2},       {"randomdirection", 4}, {"randomang", 8},
    {"randomscale", 16}, {"randomvector", 32}, {"randomrotation", 64}, {"lockangx", 128},
    {"lockangy", 256},   {"logangz", 512},
};

// Frame time scaled by the game speed, so effects slow down and stop with the game; speed 1 is
// assumed without an application.
float frametime()
{
    const float speed = g_pApp ? g_pApp->mGameSpeed : 1.0f;
    return zo_driver::getftimer() * speed;
}

int geti(zo_tfield *f, const char *key, int index)
{
    return WGUtils::GetIntFromField(f, key, index);
}

float getf(zo_tfield *f, const char *key, int index)
{
    return WGUtils::GetFloatFromField(f, key, index);
}

// The world's index of a material name; 0 when unknown.
int32_t materialindex(zo_tbase *base, const char *name)
{
    zo_tworld3d *world = base ? zo_base_getworld3d(base) : nullptr;
    if (!world || !name)
        return 0;
    zo_tmaterial3d *material = zo_world3d_getnamedmaterial3d(world, name);
    return material ? zo_world3d_getmaterial3dindex(world, material) : 0;
}

} // namespace

// Being noexcept, this may return null, and the new expression then yields null without running
// the constructor. LoadParticle relies on that for its check.
void *FxData::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, "wg_effect.h", __LINE__);
}

void FxData::operator delete(void *block)
{
    zo_mem_deallocdebug(block, "wg_effect.h", __LINE__);
}

WGEffectManager::WGEffectManager() : mObjects(), mNbObjects(0), mEffects(nullptr)
{
    mEffects = zo_xarraytemplate<FxData *>::newarray();
}

// The parameter fields are freed here one by one before their records, and the array goes last
// because GetEffect reads the records from it.
WGEffectManager::~WGEffectManager()
{
    DeleteAllEffects();
    for (int32_t i = 0; i < GetEffectCount(); i++) {
        FxData *effect = GetEffect(i);
        if (effect->mParams)
            zo_field_free(effect->mParams);
        delete effect;
    }
    if (mEffects)
        mEffects->free();
    mEffects = nullptr;
}

// The array's cells hold pointers, so the record itself stays at its address when the array
// changes, and callers may keep the result while the manager lives.
FxData *WGEffectManager::GetEffect(int32_t index) const
{
    if (index < 0 || index >= GetEffectCount())
        return nullptr;
    return *static_cast<FxData **>(mEffects->getcell(index, 0));
}

void WGEffectManager::LoadParticlesFromFile(const char *listPath, zo_base *base)
{
    if (!listPath || !*listPath)
        return;
    zo_tfield *list = WGUtils::CreateFieldFromFile(listPath);
    if (!list)
        return;
    const int count = WGUtils::GetCountFromField(list, k_countkey);
    // Entries are keyed "1" to the count. A number without a name is skipped, so gaps in the list
    // do no harm as long as the count covers the highest number.
    for (int i = 1; i <= count; i++) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", i);
        const char *name = WGUtils::GetStringFromField(list, key);
        if (!name)
            continue;
        zo_string path("Fx/");
        path.append(name);
        path.append(".fld");
        FxData *effect = LoadParticle(path.getstrbuffer());
        // a listed effect without its file is left out
        if (!effect)
            continue;
        // The picture is loaded under the same "material" name that EmitParticle later looks up in
        // the world.
        const char *material = WGUtils::GetStringFromField(effect->mParams, "material");
        if (material && *material) {
            zo_string picture("bitmaps/");
            picture.append(material);
            picture.append(".kvx");
            WGUtils::LoadBitmap(picture.getstrbuffer(), base, 0);
        }
    }
    zo_field_free(list);
}

// Answers the record already held for this path, so repeated loads share one life, countdown and
// position. Otherwise the manager owns the new record and its parameters; callers must not delete
// them. Null means that the file is missing, empty or unreadable, or that memory ran out.
FxData *WGEffectManager::LoadParticle(const char *path)
{
    if (!path || !mEffects)
        return nullptr;
    for (int32_t i = 0; i < GetEffectCount(); i++)
        if (zo_str_cmpcase(GetEffect(i)->mName.getstrbuffer(), path) == 0)
            return GetEffect(i);
    if (zo_file::getsize(path) <= 0)
        return nullptr;
    zo_tfield *params = zo_field_load(path);
    if (!params)
        return nullptr;
    FxData *effect = new FxData;
    if (!effect) {
        zo_field_free(params);
        return nullptr;
    }
    effect->mName = path;
    effect->mParams = params;
    effect->mLife = 0.0f;
    effect->mCountdown = k_defaultinterval;
    effect->mInterval = k_defaultinterval;
    // The period uses the same units as the life. A period of 0 makes Update emit on each frame in
    // which time passes while the effect lives.
    effect->mInterval = (float)geti(params, "emiterperiod", 0);
    effect->mCountdown = effect->mInterval;
    if (void *cell = mEffects->insertcellend()) {
        *static_cast<FxData **>(cell) = effect;
        return effect;
    }
    // The record never reached the array, so the destructor would not find it; both parts are
    // released here.
    zo_field_free(params);
    delete effect;
    return nullptr;
}

// Fills the particle system's current settings from the effect's fields, then launches with them,
// so each setting must come before the launch. The fields are read again at each emission.
void WGEffectManager::EmitParticle(FxData *effect)
{
    if (!effect)
        return;
    zo_tfield *f = effect->mParams;
    zo_tbase *base = g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;

    int32_t flags = 0;
    for (const FlagKey &k : k_flagkeys) {
        const int v = geti(f, k.key, 0);
        // With collision 2, gravity 2 and randomang 1, the result is 2 + 8 = 10: collision needs
        // exactly 1 and adds nothing.
        if (k.bit == 1 ? v == 1 : v != 0)
            flags |= k.bit;
    }
    // A life count of 0 is replaced by 5000.
    int32_t lifecount = geti(f, "lifecount", 0);
    if (lifecount == 0)
        lifecount = k_defaultlifecount;
    const char *render = WGUtils::GetStringFromField(f, "render");

    zo_particle_setinstance(nullptr,
                            materialindex(base, WGUtils::GetStringFromField(f, "material")),
                            zo_baseed_getrendershortnameindex(render ? render : ""), 0.0f, 0.0f,
                            getf(f, "sizemap", 0), getf(f, "size", 0));
    zo_particle_setflag(flags, lifecount, getf(f, "maxspeed", 0));
    zo_particle_setpos(effect->mPosition.x, effect->mPosition.y, effect->mPosition.z, 0);
    zo_particle_setang(0.0f, 0.0f, 0.0f);
    zo_particle_setemitersize(getf(f, "emitersize", 0), getf(f, "emitersize", 1),
                              getf(f, "emitersize", 2));
    zo_particle_setvector(getf(f, "vector", 0), getf(f, "vector", 1), getf(f, "vector", 2));
    zo_particle_setrotation(getf(f, "rotation", 0), getf(f, "rotation", 1), getf(f, "rotation", 2));
    zo_particle_setglobalcolor(geti(f, "globalcolor", 1), geti(f, "globalcolor", 2),
                               geti(f, "globalcolor", 3));
    zo_particle_setstartcolor(geti(f, "startcolortime", 0), geti(f, "startcolortime", 1));
    zo_particle_setcolor(getf(f, "startcolor", 0), getf(f, "startcolor", 1),
                         getf(f, "startcolor", 2), getf(f, "startcolor", 3), getf(f, "endcolor", 0),
                         getf(f, "endcolor", 1), getf(f, "endcolor", 2), getf(f, "endcolor", 3));
    zo_particle_setscale(getf(f, "startscale", 0), getf(f, "endscale", 0));
    // The gravity factor is written in thousandths in the file: 500 becomes 0.5.
    zo_particle_setgravity(getf(f, "gravityspeed", 0), getf(f, "gravityfactor", 1) / 1000.0f,
                           getf(f, "gravityground", 2));
    // Without a running mini-game or its base the settings are still made, but nothing is
    // launched.
    if (base)
        zo_particle_launch(base, geti(f, "nbparticle", 0));
}

void WGEffectManager::Update()
{
    for (int32_t i = 0; i < mNbObjects; i++)
        mObjects[i]->Update();
    const float ft = frametime();
    for (int32_t i = 0; i < GetEffectCount(); i++) {
        FxData *effect = GetEffect(i);
        if (effect->mLife > 0.0f) {
            // Life and countdown fall by 10 per millisecond at speed 1. With 16 ms frames that is
            // 160 a frame: a life of 1000 lasts 7 updates, and an interval of 400 emits on the 3rd
            // and 6th.
            effect->mLife -= 10.0f * ft;
            effect->mCountdown -= 10.0f * ft;
            if (effect->mCountdown < 0.0f) {
                EmitParticle(effect);
                // The overshoot is dropped and at most one emission happens per update, so a long
                // frame does not cause a burst.
                effect->mCountdown = effect->mInterval;
            }
        }
        if (effect->mLife <= 0.0f)
            effect->mLife = 0.0f;
    }
}

// Only the effect objects are drawn here, not the particles launched by EmitParticle.
void WGEffectManager::Render()
{
    for (int32_t i = 0; i < mNbObjects; i++)
        mObjects[i]->Render();
}

// Nothing is emitted yet; the first launch comes from Update once the countdown passes zero.
// Starting a running effect replaces its life and moves it, as there is one record per effect, and
// a life of 0 stops it.
void WGEffectManager::StartEffect(FxData *effect, float life, const zo_vector3d &position)
{
    if (!effect)
        return;
    effect->mLife = life;
    effect->mPosition = position;
}

// Takes ownership even when it fails: with a full table the object is deleted, so after a 0 the
// caller must not use the pointer.
int WGEffectManager::AddObject(WGEffectObject *object)
{
    if (!object)
        return 0;
    if (mNbObjects >= MaxObjects) {
        delete object;
        return 0;
    }
    mObjects[mNbObjects++] = object;
    return 1;
}

// Deletes the effect objects only. Loaded effect records stay, with their remaining life, and can
// still emit or be started.
void WGEffectManager::DeleteAllEffects()
{
    for (int32_t i = 0; i < mNbObjects; i++) {
        delete mObjects[i];
        mObjects[i] = nullptr;
    }
    mNbObjects = 0;
}
