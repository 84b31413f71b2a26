// Script registration of the players: one row per script function.
#include "engine/base/zo_actor.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_player.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Exposes the player record to scripts through small accessors and a single list of rows,
// ZO_PLAYER_SCRIPT. The list is expanded twice, first into a wrapper per row and then into the
// table that zo_player_ginstall registers, so both always cover the same functions. A row gives
// the name that follows zo_player_, the C function, one letter per argument and the result kind;
// functions that return nothing are listed as INT. The accessors defined here expect a non-null
// player.
static const char player_scriptsource[] = "zo_player";

static void *getparentclass(zo_tplayer *player)
{
    return player->parent;
}

// Code pointers from scripts are kept only when they name a registered function.
static void setparentclass(zo_tplayer *player, void *parent, void *callback)
{
    // The parent is stored whatever the callback check returns; zo_player_free calls back only
    // when both are set.
    player->parent = parent;
    player->callback =
        (zo_tplayercallback)zo_vub_checkcallback("zo_player_setparentclass", callback);
}

static zo_tactor *getactor(zo_tplayer *player)
{
    return player->actor;
}

static int32_t getstate(zo_tplayer *player)
{
    return player->state;
}

// Any number is stored, and no animation is chosen. zo_player_manage may replace the state before
// a handler runs: with JUMP when the actor is above the ground, or with DEATH when its life is
// gone.
static void setstate(zo_tplayer *player, int32_t state)
{
    player->state = state;
}

// Clears the player's own flag only; the zo_automat_disable call made by the disable message is
// not reversed here.
static void enable(zo_tplayer *player)
{
    player->flags &= ~ZO_PLAYER_DISABLED;
}

static void disable(zo_tplayer *player)
{
    player->flags |= ZO_PLAYER_DISABLED;
}

static int32_t isenabled(zo_tplayer *player)
{
    return (player->flags & ZO_PLAYER_DISABLED) ? 0 : 1;
}

static void setheadangxlimit(zo_tplayer *player, int32_t min, int32_t max)
{
    // The mask turns a negative angle into its place in 0..8191: a min of -1024 is stored as 7168,
    // the form the head pitch is compared in.
    player->headangxmin = min & 8191;
    player->headangxmax = max & 8191;
}

// The life given must be above 0, or the next zo_player_manage sets the state to DEATH again. A
// disabled player stays disabled.
static void ressurect(zo_tplayer *player, float life)
{
    if (!player->actor || !player->actor->automat)
        return;
    player->actor->automat->life = life;
    player->state = ZO_PLAYER_STANDARD;
}

// clang-format off
#define ZO_PLAYER_KEYS(X) \
    X(keyup) X(keydown) X(keyleft) X(keyright) X(keyturnx) X(keyturny) \
    X(keyrun) X(keyjump) X(keyfire) X(keycrawl)
// clang-format on
#define GEN_ZO_PLAYER_KEY(key)                                                                     \
    static int32_t get##key(zo_tplayer *player)                                                    \
    {                                                                                              \
        return player->key;                                                                        \
    }                                                                                              \
    static void set##key(zo_tplayer *player, int32_t value)                                        \
    {                                                                                              \
        player->key = value;                                                                       \
    }
// Makes a getter and a setter for each of the ten inputs; the generated names must match the
// getkey and setkey rows of the list below.
ZO_PLAYER_KEYS(GEN_ZO_PLAYER_KEY)

// clang-format off
#define ZO_PLAYER_SCRIPT(X) \
    X(ginstall, zo_player_ginstall, "o", INT) \
    X(getparentclass, getparentclass, "o", VOID) \
    X(setparentclass, setparentclass, "opp", INT) \
    X(new, zo_player_new, "", VOID) \
    X(free, zo_player_free, "o", INT) \
    X(getactor, getactor, "o", VOID) \
    X(setactor, zo_player_setactor, "op", INT) \
    X(getflag, zo_player_getflag, "o", INT) \
    X(getstate, getstate, "o", INT) \
    X(setstate, setstate, "oi", INT) \
    X(enable, enable, "o", INT) \
    X(disable, disable, "o", INT) \
    X(isenabled, isenabled, "o", INT) \
    X(setheadangxlimit, setheadangxlimit, "oii", INT) \
    X(getkeyup, getkeyup, "o", INT) \
    X(setkeyup, setkeyup, "oi", INT) \
    X(getkeydown, getkeydown, "o", INT) \
    X(setkeydown, setkeydown, "oi", INT) \
    X(getkeyleft, getkeyleft, "o", INT) \
    X(setkeyleft, setkeyleft, "oi", INT) \
    X(getkeyright, getkeyright, "o", INT) \
    X(setkeyright, setkeyright, "oi", INT) \
    X(getkeyturnx, getkeyturnx, "o", INT) \
    X(setkeyturnx, setkeyturnx, "oi", INT) \
    X(getkeyturny, getkeyturny, "o", INT) \
    X(setkeyturny, setkeyturny, "oi", INT) \
    X(getkeyrun, getkeyrun, "o", INT) \
    X(setkeyrun, setkeyrun, "oi", INT) \
    X(getkeyjump, getkeyjump, "o", INT) \
    X(setkeyjump, setkeyjump, "oi", INT) \
    X(getkeyfire, getkeyfire, "o", INT) \
    X(setkeyfire, setkeyfire, "oi", INT) \
    X(getkeycrawl, getkeycrawl, "o", INT) \
    X(setkeycrawl, setkeycrawl, "oi", INT) \
    X(ressurect, ressurect, "of", INT)
// clang-format on

#define GEN_ZO_PLAYER_DEFINE(name, fn, kinds, kind)                                                \
    ZO_VUBWRAP_DEFINE(player, player_scriptsource, name, fn, kinds)
ZO_PLAYER_SCRIPT(GEN_ZO_PLAYER_DEFINE)

static const zo_tvubreg player_scripttable[] = {
#define GEN_ZO_PLAYER_ENTRY(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_ENTRY(player, "zo_player_", name, kind)
    ZO_PLAYER_SCRIPT(GEN_ZO_PLAYER_ENTRY)};
// The ten inputs give 20 rows and the other functions 15. Adding or removing a row means changing
// this number too.
static_assert(sizeof(player_scripttable) / sizeof(player_scripttable[0]) == 35,
              "the player's 35 script functions");

void zo_player_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, player_scripttable,
                         (int32_t)(sizeof(player_scripttable) / sizeof(player_scripttable[0])));
}
