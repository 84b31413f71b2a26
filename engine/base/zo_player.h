// Players: a record that turns an automat's actor into one driven by ten inputs that
// the game's scripts write each frame. The player reuses the automat's tunables and
// most of its message handlers, with its own state handlers.
#pragma once

#include <cstdint>

struct zo_tactor;
struct zo_tautomat;
struct zo_tvub;

typedef void (*zo_tplayercallback)(void *parent);

// Player flags: 1, 2, 4 and 8 are recomputed every frame, 16 is kept.
enum {
    ZO_PLAYER_MOVING = 1,
    ZO_PLAYER_RUNNING = 2,
    ZO_PLAYER_JUMPING = 4,
    ZO_PLAYER_CRAWLING = 8,
    ZO_PLAYER_DISABLED = 16,
};

// Player states, the index of their handler.
enum {
    ZO_PLAYER_STANDARD,
    ZO_PLAYER_JUMPSTART,
    ZO_PLAYER_JUMP,
    ZO_PLAYER_JUMPEND,
    ZO_PLAYER_FIGHT,
    ZO_PLAYER_HIT,
    ZO_PLAYER_DEATH,
    ZO_PLAYER_DEAD,
    ZO_PLAYER_NBSTATE
};

struct zo_tplayer {
    int32_t flags;
    void *parent; // wrapper object
    zo_tplayercallback callback;
    int32_t state;
    zo_tactor *actor;
    int32_t headangxmin; // lowest pitch on the negative side (4097..8191)
    int32_t headangxmax; // highest pitch on the positive side (0..4096)
    int32_t keyup, keydown, keyleft, keyright;
    int32_t keyturnx; // added to the actor's head pitch each frame
    int32_t keyturny; // added to the automat's heading each frame
    int32_t keyrun, keyjump, keyfire, keycrawl;
};

typedef int32_t (*zo_tplayerstate)(zo_tplayer *player);
typedef int32_t (*zo_tplayermessage)(zo_tautomat *automat, void *message);

// Slots of ptr_tglobalplayer: the state handlers, the message handlers by automat
// message kind (8 + kind), and the player being managed during its message run.
enum { ZO_PLAYER_MESSAGESLOT = 8, ZO_PLAYER_CURRENTSLOT = 20, ZO_PLAYER_NBSLOT = 21 };
struct zo_tglobalplayer {
    zo_tplayerstate state[ZO_PLAYER_NBSTATE];
    zo_tplayermessage message[12];
    zo_tplayer *current;
};
extern zo_tglobalplayer *const ptr_tglobalplayer;

// A zero-filled record; writes the handler slots.
zo_tplayer *zo_player_new();
// Calls the release callback with the owner when one is set, then frees the record.
void zo_player_free(zo_tplayer *player);
// Links only an actor that has an automat: the player's actor and the automat's player.
void zo_player_setactor(zo_tplayer *player, zo_tactor *actor);
int32_t zo_player_getflag(zo_tplayer *player);
// The frame step of a player whose actor has an automat.
void zo_player_manage(zo_tplayer *player);
// The automat messages queued on the actor; nonzero while an order holds the player.
int32_t zo_player_managemessage(zo_tplayer *player);
// The automat's named sound at the player's actor, the base camera listening.
void zo_player_playsound(zo_tplayer *player, const char *name);

// The state handlers (zo_player_state.cpp).
int32_t zo_player_managestandard(zo_tplayer *player);
int32_t zo_player_managejumpstart(zo_tplayer *player);
int32_t zo_player_managejump(zo_tplayer *player);
int32_t zo_player_managejumpend(zo_tplayer *player);
int32_t zo_player_managefight(zo_tplayer *player);
int32_t zo_player_managehit(zo_tplayer *player);
int32_t zo_player_managedeath(zo_tplayer *player);
int32_t zo_player_managedead(zo_tplayer *player);

// Script registration: the player's script functions.
void zo_player_ginstall(zo_tvub *script);
