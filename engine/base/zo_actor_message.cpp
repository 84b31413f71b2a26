// Actor messages, cloned variables and kept sounds: the services that tie an actor to
// the script runtime and to the sound module.
#include <cstring>

#include "engine/base/zo_actor.h"
#include "engine/base/zo_base_run.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_sound.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubclass.h"
#include "engine/winbox/zo_winbox.h"

// Keeps a message queue on each actor, a block of cloned script variables and the state of one
// kept sound. Message records live in the base's shared array and are chained through a node
// inside the record, newest at the head, with oldestmessage marking the other end. A reader peeks
// at the oldest match, reads its slots, then pops it, which gives the record back to the array.
// Sounds are measured against the camera when they are asked for.
static const char actor_messagesource[] = "zo_actor";

// In debug mode a queue longer than this is reported: scripts that push without ever
// popping.
enum { MESSAGE_WARNLIMIT = 500 };

// ---------------------------------------------------------------------------------
// Messages

static zo_tactormessage *messageof(zo_tlist *node)
{
    return node ? (zo_tactormessage *)node->pointer : nullptr;
}

// Level and class id lose their sign bit, so a stored class can never equal the -1 that stands for
// any class: -1 goes in as 2147483647. The answer can be null, so callers must test it before
// writing slots.
zo_tactormessage *zo_actor_pushmessage(zo_tactor *actor, int32_t kind, int32_t level,
                                       int32_t classid)
{
    if (!actor || !main_tbase || !main_tbase->message)
        return nullptr;
    zo_tactormessage *m = (zo_tactormessage *)zo_xarray_insertcelldebug(
        main_tbase->message, 0, actor_messagesource, __LINE__);
    if (!m)
        return nullptr;
    std::memset(m, 0, sizeof(*m));
    m->kind = kind;
    m->level = level & 0x7FFFFFFF;
    m->classid = classid & 0x7FFFFFFF;
    // The list hands out nodes, so each node points back to the record around it; messageof relies
    // on this. The record must not move while it is queued.
    m->node.pointer = m;
    zo_list_add(&actor->message, &m->node);
    if (!actor->oldestmessage)
        actor->oldestmessage = &m->node;
    actor->nbmessage++;
    if (zo_sys_getdebugmode() && actor->nbmessage > MESSAGE_WARNLIMIT) {
        const int32_t red = zo_bitmap_pixelconvert24to16(128, 0, 0);
        zo_winbox_printcolorconsol(
            "zo_actor_pushmessage() warning: More than 500 messages in actor:", red);
        zo_winbox_printcolorconsol(actor->name, red);
        zo_vub_setbreakpoint();
    }
    return m;
}

int32_t zo_actor_getnbmessage(zo_tactor *actor)
{
    return actor ? actor->nbmessage : 0;
}

// The oldest message of the class id (-1: any), walking toward newer ones.
static zo_tlist *findmessage(zo_tactor *actor, int32_t classid)
{
    for (zo_tlist *n = actor->oldestmessage; n; n = n->last)
        if (classid == -1 || messageof(n)->classid == classid)
            return n;
    return nullptr;
}

// Peeks only: the same message comes back until it is popped. A -1 in classid is overwritten with
// the class found and must be set again before the next open search. With classes 5, 7, 5 queued,
// -1 gives 5, and popping class 5 removes that same message.
zo_tactormessage *zo_actor_getnextmessage(zo_tactor *actor, int32_t *kind, int32_t *level,
                                          int32_t *classid)
{
    if (!actor || !classid)
        return nullptr;
    zo_tactormessage *m = messageof(findmessage(actor, *classid));
    if (!m)
        return nullptr;
    if (kind)
        *kind = m->kind;
    if (level)
        *level = m->level;
    if (*classid == -1)
        *classid = m->classid;
    return m;
}

static void removemessage(zo_tactor *actor, zo_tlist *node)
{
    // Done before the node is unlinked, since node->last is the next oldest and the marker must
    // not stay on a deleted record.
    if (actor->oldestmessage == node)
        actor->oldestmessage = node->last;
    zo_list_delete(&actor->message, node);
    actor->nbmessage--;
    if (main_tbase && main_tbase->message)
        zo_xarray_deletecurrentcelldebug(main_tbase->message, messageof(node), actor_messagesource,
                                         __LINE__);
}

// The record goes back to the array here, so pointers got from zo_actor_getnextmessage are dead
// afterwards. -1 means no actor or no match.
int32_t zo_actor_popmessage(zo_tactor *actor, int32_t classid)
{
    if (!actor)
        return -1;
    zo_tlist *n = findmessage(actor, classid);
    if (!n)
        return -1;
    removemessage(actor, n);
    return 0;
}

// Drops messages at or above the threshold: with levels 1, 3 and 5, a threshold of 3 leaves only
// 1. Stored levels are never negative, so 0 empties the queue.
void zo_actor_freemessage(zo_tactor *actor, int32_t threshold)
{
    if (!actor)
        return;
    for (zo_tlist *n = actor->message; n;) {
        zo_tlist *older = n->next;
        if (messageof(n)->level >= threshold)
            removemessage(actor, n);
        n = older;
    }
}

// Slots are compared unsigned, so negative slots lie outside too.
static uint64_t *slotof(zo_tactormessage *message, int32_t slot)
{
    if (!message || (uint32_t)slot >= ZO_ACTOR_NBMESSAGESLOT)
        return nullptr;
    return &message->slot[slot];
}

// Slots carry no type, so the reader must know what was written: 1.0 written as a float reads here
// as 1065353216.
int32_t zo_actor_readmessageint(zo_tactormessage *message, int32_t slot)
{
    const uint64_t *s = slotof(message, slot);
    return s ? (int32_t)(uint32_t)*s : 0;
}

float zo_actor_readmessagefloat(zo_tactormessage *message, int32_t slot)
{
    const uint64_t *s = slotof(message, slot);
    if (!s)
        return 0.0f;
    const uint32_t bits = (uint32_t)*s;
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

int32_t zo_actor_readmessagelong(zo_tactormessage *message, int32_t slot)
{
    return zo_actor_readmessageint(message, slot);
}

void *zo_actor_readmessagevoid(zo_tactormessage *message, int32_t slot)
{
    const uint64_t *s = slotof(message, slot);
    return s ? (void *)(uintptr_t)*s : nullptr;
}

void zo_actor_writemessageint(zo_tactormessage *message, int32_t slot, int32_t value)
{
    // Going through unsigned keeps the upper half zero: -1 is stored as 0xFFFFFFFF, not
    // sign-extended, and still reads back as -1.
    if (uint64_t *s = slotof(message, slot))
        *s = (uint32_t)value;
}

void zo_actor_writemessagefloat(zo_tactormessage *message, int32_t slot, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    if (uint64_t *s = slotof(message, slot))
        *s = bits;
}

void zo_actor_writemessagelong(zo_tactormessage *message, int32_t slot, int32_t value)
{
    zo_actor_writemessageint(message, slot, value);
}

void zo_actor_writemessagevoid(zo_tactormessage *message, int32_t slot, void *value)
{
    if (uint64_t *s = slotof(message, slot))
        *s = (uintptr_t)value;
}

// ---------------------------------------------------------------------------------
// Cloned variables

void zo_actor_clonevar(zo_tactor *actor)
{
    if (!actor || !actor->vubclass)
        return;
    // a second call would otherwise lose the first block
    zo_actor_freeclonedvar(actor);
    actor->clonedvariable = zo_mem_clearallocdebug(zo_vub_getsizeclonedvar(actor->vubclass),
                                                   actor_messagesource, __LINE__);
}

void *zo_actor_getclonedvar(zo_tactor *actor)
{
    return actor ? actor->clonedvariable : nullptr;
}

void zo_actor_freeclonedvar(zo_tactor *actor)
{
    if (!actor || !actor->vubclass || !actor->clonedvariable)
        return;
    zo_mem_deallocdebug(actor->clonedvariable, actor_messagesource, __LINE__);
    actor->clonedvariable = nullptr;
}

// ---------------------------------------------------------------------------------
// Sounds

void zo_actor_playsound(zo_tbase *base, zo_tactor *actor, const char *name, int32_t volume,
                        int32_t pitch, int32_t flags, float distance)
{
    if (!base || !actor || !name || !name[0])
        return;
    const bool kept = (flags & (ZO_ACTOR_SOUNDKEEP | ZO_ACTOR_SOUNDLOOP)) != 0;
    const bool looping = (flags & ZO_ACTOR_SOUNDLOOP) != 0;
    if (kept) {
        // The old voice must be stopped before its number is overwritten, or nothing could stop it
        // any more.
        zo_actor_stopsound(actor);
        std::strncpy(actor->soundname, name, sizeof(actor->soundname) - 1);
        actor->soundname[sizeof(actor->soundname) - 1] = 0;
        // The settings are stored before the range test, so a loop that starts out of reach still
        // has them.
        actor->soundvolume = volume;
        actor->soundpitch = pitch;
        actor->sounddistance = distance;
        actor->soundflags = flags;
    }
    const float dx = actor->posx - base->cameraposx;
    const float dy = actor->posy - base->cameraposy;
    const float dz = actor->posz - base->cameraposz;
    // Squared on both sides to avoid a root, and the limit itself is out of reach: an offset of
    // 1200, 0, 1600 gives 4000000, which is not below 2000 squared.
    if (dx * dx + dy * dy + dz * dz < distance * distance) {
        const int32_t voice =
            zo_sound_play3d(name, base->cameraposx, base->cameraposy, base->cameraposz,
                            base->cameraangx, base->cameraangy, base->cameraangz, actor->posx,
                            actor->posy, actor->posz, volume, pitch, distance, flags);
        if (kept) {
            actor->soundvoice = voice;
            // A loop without a voice waits, a single sound is given up. Sounds that are not kept
            // never touch these fields, so they can overlap a kept one.
            actor->soundstate = voice != -1 ? ZO_ACTOR_SOUNDPLAYING
                                : looping   ? ZO_ACTOR_SOUNDWAITING
                                            : ZO_ACTOR_SOUNDNONE;
        }
    } else if (kept) {
        actor->soundstate = looping ? ZO_ACTOR_SOUNDWAITING : ZO_ACTOR_SOUNDNONE;
    }
}

void zo_actor_stopsound(zo_tactor *actor)
{
    if (!actor)
        return;
    // soundvoice means something only while playing; a waiting loop is ended by the state alone.
    if (actor->soundstate == ZO_ACTOR_SOUNDPLAYING)
        zo_sound_stop(actor->soundvoice);
    actor->soundstate = ZO_ACTOR_SOUNDNONE;
}

void zo_actor_updatesound(zo_tactor *actor, int32_t volume, int32_t pitch, float distance)
{
    if (!actor)
        return;
    actor->soundvolume = volume;
    actor->soundpitch = pitch;
    actor->sounddistance = distance;
}

int32_t zo_actor_getsoundstate(zo_tactor *actor)
{
    return actor ? actor->soundstate : 0;
}
