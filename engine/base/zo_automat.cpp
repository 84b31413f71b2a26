// Automats: the record, binding to an actor, group animation slots and their update,
// the weapon list, damage and the family matrix.
#include "engine/base/zo_automat.h"

#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_automat_step.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_player.h"
#include "engine/base/zo_weapon.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

// Creates, binds and frees automats, the records that hold an actor's state, animation groups,
// weapons and life. Binding copies the actor's angles and resolves each animation slot against its
// model, so the model has to be known by then. A wanted group waits in nextgroupanim until
// zo_automat_updategroupanim passes it on to the actor. Weapons sit in one growing array whose
// records can move. The families form a square matrix shared by all automats, which
// zo_automat_killlife asks whether a victim strikes back.
static const char automat_source[] = "zo_automat.cpp";

static zo_tglobalautomat globalautomat;
zo_tglobalautomat *const ptr_tglobalautomat = &globalautomat;

// ---------------------------------------------------------------------------------
// Record

zo_tautomat *zo_automat_new()
{
    zo_automat_setstatehandlers();
    zo_automat_setmessagehandlers();
    auto *a = (zo_tautomat *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tautomat), automat_source,
                                                    __LINE__);
    // Only defaults other than zero are listed; the weapon list, player, target and flags count on
    // the cleared allocation.
    a->firstlife = a->life = 255.0f;
    a->targetdistance2d = a->targetdistance3d = 1000.0f;
    a->headheight = -180.0f;
    a->headstandardheight = 180.0f;
    a->headcrawlheight = 40.0f;
    a->visibilityradius = 1.0f;
    a->runlimit = 32768.0f;
    a->power = 10.0f;
    a->colsphere = 40.0f;
    a->colcylinder = 10.0f;
    a->colposition = -80.0f;
    a->distancetargetfight = 200.0f;
    a->distancetargetdetectmin = 200.0f;
    a->distancetargetdetectmax = 2000.0f;
    a->visionanglemax = 1536;
    a->distancetargetlost = 5000.0f;
    a->fireanglemax = 1536;
    a->soundvolume = 255;
    a->soundpitch = 256;
    a->sounddistance = 2000.0f;
    return a;
}

// Slots in lookup order: 19 ("jump") before 18, whose fallback it is.
static const int32_t slotorder[ZO_AUTOMAT_NBGROUPANIM] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 19, 18, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64};

// Rows are placed by their order in ZO_AUTOMAT_GROUPANIMS, since the slot number is dropped; they
// must be listed by slot. A negative fallback means none.
static const struct {
    const char *name;
    int32_t fallback;
} slots[ZO_AUTOMAT_NBGROUPANIM] = {
#define ZO_AUTOMAT_GROUPANIMROW(slot, name, fallback) {name, fallback},
    ZO_AUTOMAT_GROUPANIMS(ZO_AUTOMAT_GROUPANIMROW)
#undef ZO_AUTOMAT_GROUPANIMROW
};

int32_t zo_automat_isarmed(zo_tautomat *automat)
{
    const zo_tweapon *w = zo_automat_getcurrentweapon(automat);
    return w && w->nbproj != 0 ? 1 : 0;
}

// Answers the model's group number held in the slot, not the slot. The 0 for a null automat can
// also be a real group.
int32_t zo_automat_getidlegroupanim(zo_tautomat *automat)
{
    if (!automat)
        return 0;
    const bool crawl = (automat->flags & ZO_AUTOMAT_CRAWL) != 0;
    const bool armed = zo_automat_isarmed(automat) != 0;
    const int32_t slot = crawl ? (armed ? ZO_AUTOMAT_GA_CRAWLWAITWEAPON : ZO_AUTOMAT_GA_CRAWLWAIT)
                               : (armed ? ZO_AUTOMAT_GA_WAITWEAPON : ZO_AUTOMAT_GA_WAIT);
    return automat->groupanim[slot];
}

void zo_automat_setptractor(zo_tautomat *automat, zo_tactor *actor)
{
    if (!automat || !actor)
        return;
    automat->actor = actor;
    actor->automat = automat;
    automat->angx = automat->wantedangx = actor->angx;
    automat->angy = automat->wantedangy = actor->angy;
    automat->angz = automat->wantedangz = actor->angz;
    for (int32_t slot : slotorder) {
        // Fallbacks copy a slot already resolved, which is why the order matters: with 18 missing
        // and 19 found as group 7, slot 18 becomes 7 too. If the fallback is missing as well, the
        // slot stays negative.
        const int32_t found = zo_model_getnamedgroupanim(actor->model, slots[slot].name);
        const int32_t fallback = slots[slot].fallback;
        automat->groupanim[slot] =
            found >= 0 || fallback < 0 ? found : automat->groupanim[fallback];
    }
    automat->state = ZO_AUTOMAT_SLEEP;
    // Has to follow the loop, as it reads the slots just filled.
    automat->nextgroupanim = zo_automat_getidlegroupanim(automat);
}

int32_t zo_automat_free(zo_tautomat *automat)
{
    if (!automat)
        return 0;
    // Weapons and player go first, while the automat they belong to still exists.
    zo_automat_freeweapon(automat);
    if (automat->player) {
        zo_player_free(automat->player);
        automat->player = nullptr;
    }
    // The actor may have been bound to another automat since; that link must stay.
    if (automat->actor && automat->actor->automat == automat)
        automat->actor->automat = nullptr;
    // The callback gets the parent, not the automat, and runs before the memory is given back.
    if (automat->parent && automat->callback)
        automat->callback(automat->parent);
    automat->parent = nullptr;
    automat->callback = nullptr;
    zo_mem_deallocdebug(automat, automat_source, __LINE__);
    // families live for one running level: the first automat freed at stop ends them
    zo_automat_freefamily();
    return 0;
}

void zo_automat_disable(zo_tautomat *automat)
{
    if (automat)
        automat->flags &= ~ZO_AUTOMAT_ENABLED;
}

zo_tplayer *zo_automat_getptrplayer(zo_tautomat *automat)
{
    return automat ? automat->player : nullptr;
}

float zo_automat_getcolsphere(zo_tautomat *automat)
{
    return automat ? automat->colsphere : 0.0f;
}

float zo_automat_getcolposition(zo_tautomat *automat)
{
    return automat ? automat->colposition : 0.0f;
}

float zo_automat_getsounddistance(zo_tautomat *automat)
{
    return automat ? automat->sounddistance : 0.0f;
}

void *zo_automat_getparentclass(zo_tautomat *automat)
{
    return automat ? automat->parent : nullptr;
}

void zo_automat_setparentclass(zo_tautomat *automat, void *parent, zo_tautomatcallback callback)
{
    if (!automat)
        return;
    automat->parent = parent;
    automat->callback = callback;
}

// ---------------------------------------------------------------------------------
// Weapons

// Weapon records move when the list changes: every wrapper is released first.
static void releaseweapons(zo_tautomat *automat)
{
    for (int32_t i = 0; i < automat->nbweapon; i++) {
        zo_tweapon *w = &automat->weapon[i];
        if (w->parent && w->callback)
            w->callback(w->parent);
        w->parent = nullptr;
        w->callback = nullptr;
    }
}

// Appends at the end. Pointers to weapons got earlier must not be used afterwards, and the
// wrappers are released even if the insertion then fails.
void zo_automat_insertweapon(zo_tautomat *automat, const char *name)
{
    if (!automat)
        return;
    releaseweapons(automat);
    auto *w = (zo_tweapon *)zo_array_insertcelldebug(&automat->nbweapon, (void **)&automat->weapon,
                                                     (int32_t)sizeof(zo_tweapon), automat->nbweapon,
                                                     automat_source, __LINE__);
    if (!w)
        return;
    zo_str_copy(w->name, name);
    w->automat = automat;
    // no label until install finds them: firing before runs nothing
    w->firelabel = w->enablelabel = w->disablelabel = -1;
}

void zo_automat_deleteweapon(zo_tautomat *automat, int32_t index)
{
    if (!automat || index < 0 || index >= automat->nbweapon)
        return;
    releaseweapons(automat);
    zo_array_deletecelldebug(&automat->nbweapon, (void **)&automat->weapon,
                             (int32_t)sizeof(zo_tweapon), index, automat_source, __LINE__);
}

void zo_automat_freeweapon(zo_tautomat *automat)
{
    if (!automat)
        return;
    releaseweapons(automat);
    zo_array_freedebug(&automat->nbweapon, (void **)&automat->weapon, automat_source, __LINE__);
}

// The index is checked at each call, so one left past the end after a deletion reads as no weapon.
// Fetch the pointer again after a change to the list.
zo_tweapon *zo_automat_getcurrentweapon(zo_tautomat *automat)
{
    if (!automat || automat->currentweapon < 0 || automat->currentweapon >= automat->nbweapon)
        return nullptr;
    return &automat->weapon[automat->currentweapon];
}

// ---------------------------------------------------------------------------------
// Group animations

void zo_automat_setnextgroupanim(zo_tautomat *automat, int32_t value)
{
    // Only a request: of several made before the next update, the last wins.
    if (automat)
        automat->nextgroupanim = value;
}

void zo_automat_updategroupanim(zo_tautomat *automat)
{
    if (!automat || !automat->actor)
        return;
    zo_tactor *actor = automat->actor;
    // A new group starts at once, without waiting for the cycle to end. If the group is unchanged,
    // a new animation is drawn on about one wrap in four.
    if (automat->nextgroupanim != automat->currentgroupanim) {
        automat->currentgroupanim = automat->nextgroupanim;
        zo_actor_setnextanim(actor,
                             zo_model_getrandomgroupanim(actor->model, automat->currentgroupanim));
    } else if ((actor->animevent & ZO_ACTOR_ANIMWRAPPED) && (zo_sys_getrandom() & 3) == 0) {
        // a group of several animations varies them at the end of a cycle
        zo_actor_setnextanim(actor,
                             zo_model_getrandomgroupanim(actor->model, automat->currentgroupanim));
    }
}

// ---------------------------------------------------------------------------------
// Damage

void zo_automat_playsound(zo_tautomat *automat, const char *name)
{
    if (!automat)
        return;
    // With flags 0 the sound is not kept, so the actor's kept sound goes on.
    zo_actor_playsound(main_tbase, automat->actor, name, automat->soundvolume, automat->soundpitch,
                       0, automat->sounddistance);
}

void zo_automat_killlife(zo_tautomat *automat, zo_tautomat *attacker, float amount,
                         int32_t hitreaction)
{
    // The dead take no more damage, so the death sound and state come once.
    if (!automat || automat->life <= 0.0f)
        return;
    automat->life -= amount;
    if (automat->life <= 0.0f) {
        // Any overshoot becomes -1: life 20 less 50 ends at -1, not -30.
        automat->life = -1.0f;
        zo_automat_playsound(automat, automat->sounddead);
        automat->state = ZO_AUTOMAT_DEATH;
        return;
    }
    // An amount of 0 costs no life and shows no hit, but still reaches the strike-back below,
    // where it can set the automat running.
    if (amount != 0.0f && hitreaction != 0) {
        automat->state = ZO_AUTOMAT_HIT;
        if (automat->player)
            automat->player->state = ZO_PLAYER_HIT;
        zo_automat_playsound(automat, automat->soundhit);
    }
    // The victim's family picks the row, the attacker's the column.
    if (attacker && ptr_tglobalautomat->nbfamily != 0 &&
        (zo_automat_getfamilyflag(automat->family, attacker->family) &
         ZO_AUTOMAT_FAMILYSTRIKEBACK)) {
        // Without a target the attacker is taken; with one, it replaces it in about half the
        // cases.
        if (!automat->target || (zo_sys_getrandom() & 1) == 0)
            automat->target = attacker;
        if (amount == 0.0f)
            automat->state = ZO_AUTOMAT_RUN;
    }
}

// ---------------------------------------------------------------------------------
// Families

// Rows are arrays of the array module (which knows their capacity from their count):
// every row holds nbfamily flags.
int32_t zo_automat_insertfamily()
{
    zo_tglobalautomat *g = ptr_tglobalautomat;
    const int32_t n = g->nbfamily;
    int32_t count = 0;
    int32_t *flags = nullptr;
    // The new row is made first, so a failure here leaves the matrix as it was. With 2 families it
    // gets 3 flags, and rows 0 and 1 then grow from 2 to 3. Failures answer the last existing
    // index, -1 when there is none.
    if (!zo_array_insertblockdebug(&count, (void **)&flags, 4, 0, n + 1, automat_source, __LINE__))
        return n - 1;
    auto **row = (int32_t **)zo_array_insertcelldebug(
        &g->nbfamily, (void **)&g->family, (int32_t)sizeof(int32_t *), n, automat_source, __LINE__);
    if (!row) {
        zo_array_freedebug(&count, (void **)&flags, automat_source, __LINE__);
        return n - 1;
    }
    *row = flags;
    for (int32_t i = 0; i < n; i++) {
        // Set again for each row because the insertion changes the count it is given.
        count = n;
        zo_array_insertcelldebug(&count, (void **)&g->family[i], 4, n, automat_source, __LINE__);
    }
    return n;
}

void zo_automat_freefamily()
{
    zo_tglobalautomat *g = ptr_tglobalautomat;
    for (int32_t i = 0; i < g->nbfamily; i++) {
        // A copy, because the free takes the count by address while the loop still needs nbfamily.
        int32_t count = g->nbfamily;
        zo_array_freedebug(&count, (void **)&g->family[i], automat_source, __LINE__);
    }
    zo_array_freedebug(&g->nbfamily, (void **)&g->family, automat_source, __LINE__);
}

int32_t zo_automat_getnbfamily()
{
    return ptr_tglobalautomat->nbfamily;
}

static bool familyinrange(int32_t a, int32_t b)
{
    const int32_t n = ptr_tglobalautomat->nbfamily;
    return a >= 0 && a < n && b >= 0 && b < n;
}

int32_t zo_automat_getfamilyflag(int32_t a, int32_t b)
{
    return familyinrange(a, b) ? ptr_tglobalautomat->family[a][b] : 0;
}

// Sets one direction only: a against b and b against a are separate flags and need two calls.
void zo_automat_setfamilyflag(int32_t a, int32_t b, int32_t value)
{
    if (familyinrange(a, b))
        ptr_tglobalautomat->family[a][b] = value;
}
