// Automats: the behaviour state machines of computer-controlled actors. The record
// holds the machine's state, tunables, target, weapons, group animation slots and
// event sounds; families group automats into camps through one square matrix of
// flags shared by all.
#pragma once

#include <cstdint>

struct zo_tactor;
struct zo_tpathfind;
struct zo_tplayer;
struct zo_tweapon;

typedef void (*zo_tautomatcallback)(void *parent);

// Automat flags.
enum {
    ZO_AUTOMAT_ENABLED = 0x01,
    ZO_AUTOMAT_AGGRESSIVE = 0x02,
    ZO_AUTOMAT_LOOKATTARGET = 0x04,
    ZO_AUTOMAT_CRAWL = 0x08,
    ZO_AUTOMAT_WAYSTART = 0x10,
    ZO_AUTOMAT_TILTX = 0x20,
    ZO_AUTOMAT_TILTZ = 0x40,
};

// States, the index of their handler.
enum {
    ZO_AUTOMAT_SLEEP,
    ZO_AUTOMAT_WAIT,
    ZO_AUTOMAT_WALK,
    ZO_AUTOMAT_TURNWALK,
    ZO_AUTOMAT_JUMP,
    ZO_AUTOMAT_RUN,
    ZO_AUTOMAT_TURNRUN,
    ZO_AUTOMAT_RUNPATHFIND,
    ZO_AUTOMAT_TURNRUNPATHFIND,
    ZO_AUTOMAT_FIGHT,
    ZO_AUTOMAT_PROTECT,
    ZO_AUTOMAT_HIT,
    ZO_AUTOMAT_DEATH,
    ZO_AUTOMAT_DEAD,
    ZO_AUTOMAT_SWIM,
    ZO_AUTOMAT_NBSTATE
};

enum { ZO_AUTOMAT_NBMESSAGE = 12 };

// Family flags: what members of one family do with members of another.
enum {
    ZO_AUTOMAT_FAMILYSTRIKEBACK = 1, // a hurt member takes the attacker as target
    ZO_AUTOMAT_FAMILYHUNT = 2,       // a member without target takes a visible one
};

// The group animation slots, looked up by name in the actor's model.
// clang-format off
#define ZO_AUTOMAT_GROUPANIMS(X) \
    X(WAIT, "wait", -1) X(WAITWEAPON, "waitweapon", 0) X(WALK, "walk", 0) \
    X(WALKDOWN, "walkdown", 2) X(WALKLEFT, "walkleft", 2) X(WALKRIGHT, "walkright", 2) \
    X(WALKUPLEFT, "walkupleft", 2) X(WALKDOWNLEFT, "walkdownleft", 3) \
    X(WALKUPRIGHT, "walkupright", 2) X(WALKDOWNRIGHT, "walkdownright", 3) \
    X(WALKWEAPON, "walkweapon", 2) X(WALKDOWNWEAPON, "walkdownweapon", 10) \
    X(WALKLEFTWEAPON, "walkleftweapon", 10) X(WALKRIGHTWEAPON, "walkrightweapon", 10) \
    X(WALKUPLEFTWEAPON, "walkupleftweapon", 10) X(WALKDOWNLEFTWEAPON, "walkdownleftweapon", 11) \
    X(WALKUPRIGHTWEAPON, "walkuprightweapon", 10) \
    X(WALKDOWNRIGHTWEAPON, "walkdownrightweapon", 11) \
    X(JUMPSTART, "jumpstart", 19) X(JUMP, "jump", 0) X(JUMPEND, "jumpend", 19) \
    X(RUN, "run", 2) X(RUNDOWN, "rundown", 21) X(RUNLEFT, "runleft", 21) \
    X(RUNRIGHT, "runright", 21) X(RUNUPLEFT, "runupleft", 21) X(RUNDOWNLEFT, "rundownleft", 22) \
    X(RUNUPRIGHT, "runupright", 21) X(RUNDOWNRIGHT, "rundownright", 22) \
    X(RUNWEAPON, "runweapon", 21) X(RUNDOWNWEAPON, "rundownweapon", 29) \
    X(RUNLEFTWEAPON, "runleftweapon", 29) X(RUNRIGHTWEAPON, "runrightweapon", 29) \
    X(RUNUPLEFTWEAPON, "runupleftweapon", 29) X(RUNDOWNLEFTWEAPON, "rundownleftweapon", 30) \
    X(RUNUPRIGHTWEAPON, "runuprightweapon", 29) X(RUNDOWNRIGHTWEAPON, "rundownrightweapon", 30) \
    X(TURNLEFT, "turnleft", 2) X(TURNRIGHT, "turnright", 2) \
    X(TURNLEFTWEAPON, "turnleftweapon", 10) X(TURNRIGHTWEAPON, "turnrightweapon", 10) \
    X(FIGHT, "fight", 0) X(PROTECT, "protect", 0) X(HIT, "hit", 0) \
    X(CRAWL, "crawl", 0) X(CRAWLDOWN, "crawldown", 44) X(CRAWLLEFT, "crawlleft", 44) \
    X(CRAWLRIGHT, "crawlright", 44) X(CRAWLUPLEFT, "crawlupleft", 44) \
    X(CRAWLDOWNLEFT, "crawldownleft", 45) X(CRAWLUPRIGHT, "crawlupright", 44) \
    X(CRAWLDOWNRIGHT, "crawldownright", 45) X(CRAWLWAIT, "crawlwait", 0) \
    X(CRAWLWEAPON, "crawlweapon", 44) X(CRAWLDOWNWEAPON, "crawldownweapon", 45) \
    X(CRAWLLEFTWEAPON, "crawlleftweapon", 46) X(CRAWLRIGHTWEAPON, "crawlrightweapon", 47) \
    X(CRAWLUPLEFTWEAPON, "crawlupleftweapon", 48) \
    X(CRAWLDOWNLEFTWEAPON, "crawldownleftweapon", 49) \
    X(CRAWLUPRIGHTWEAPON, "crawluprightweapon", 50) \
    X(CRAWLDOWNRIGHTWEAPON, "crawldownrightweapon", 51) \
    X(CRAWLWAITWEAPON, "crawlwaitweapon", 52) \
    X(SWIM, "swim", 0) X(DEATH, "death", 0) X(DEAD, "dead", 0)
// clang-format on

enum {
#define ZO_AUTOMAT_GROUPANIMENUM(slot, name, fallback) ZO_AUTOMAT_GA_##slot,
    ZO_AUTOMAT_GROUPANIMS(ZO_AUTOMAT_GROUPANIMENUM)
#undef ZO_AUTOMAT_GROUPANIMENUM
        ZO_AUTOMAT_NBGROUPANIM
};
static_assert(ZO_AUTOMAT_NBGROUPANIM == 65, "65 group animation slots");

struct zo_tautomat {
    zo_tactor *actor;
    zo_tplayer *player; // owned, null unless player-controlled
    int32_t flags;
    void *parent; // wrapper object
    zo_tautomatcallback callback;
    int32_t state;
    int32_t currentgroupanim;
    int32_t nextgroupanim;
    void *userptr;
    float firstlife;
    float life; // <= 0 dying or dead; -1.0 once dead
    int32_t family;
    zo_tautomat *target;
    float targetdistance2d, targetdistance3d;
    int32_t angx, angy, angz;
    int32_t targetpitch, targetpitchgap;
    int32_t targetheading, targetheadinggap;
    int32_t wantedangx, wantedangy, wantedangz;
    float headheight, headstandardheight, headcrawlheight;
    float visibilityradius;
    float speedwalk, speedwalkdown, speedwalkleft, speedwalkright;
    float speedrun, speedrundown, speedrunleft, speedrunright;
    float speedcrawl, speedcrawldown, speedcrawlleft, speedcrawlright;
    float speedswim;
    float speedfly;
    float runlimit;
    float power;
    float colsphere, colcylinder, colposition;
    int32_t nbweapon;
    zo_tweapon *weapon;    // nbweapon records back to back, owned
    int32_t currentweapon; // -1 none
    zo_tpathfind *pathfind;
    int32_t waynode, goalnode;
    float speedrot;
    float jumpsize;
    float gravity;
    float distancetargetfight;
    float distancetargetdetectmin, distancetargetdetectmax;
    int32_t visionanglemax;
    float distancetargetlost;
    int32_t fireanglemax;
    float framevelocityx, framevelocityz;
    float framepushx, framepushz;
    float inertiax, inertiaz;
    float jumpstartheight;
    float jumpspeed;
    float lastjumplevel;
    int32_t jumptimer;
    int32_t groupanim[ZO_AUTOMAT_NBGROUPANIM];
    int32_t soundvolume, soundpitch;
    float sounddistance;
    char soundsurprise[512], soundfight[512], soundfire[512], soundtalk[512];
    char soundruntalk[512], soundhappy[512], soundhit[512], sounddead[512];
};

typedef int32_t (*zo_tautomatstate)(zo_tautomat *automat);
typedef int32_t (*zo_tautomatmessage)(zo_tautomat *automat, void *message);

// The module's global record.
struct zo_tglobalautomat {
    zo_tautomatstate state[ZO_AUTOMAT_NBSTATE];
    zo_tautomatmessage message[ZO_AUTOMAT_NBMESSAGE];
    int32_t nbfamily;
    int32_t **family;  // nbfamily rows of nbfamily flags
    int32_t messageid; // class id of automat messages, 0 until set
};
extern zo_tglobalautomat *const ptr_tglobalautomat;

// Every operation does nothing and answers 0 or null for a null automat.
zo_tautomat *zo_automat_new();
// Binds the automat and the actor both ways, takes the actor's angles, fills the
// group animation slots from its model and chooses the idle animation.
void zo_automat_setptractor(zo_tautomat *automat, zo_tactor *actor);
int32_t zo_automat_free(zo_tautomat *automat); // the family matrix goes too
void zo_automat_disable(zo_tautomat *automat);
zo_tplayer *zo_automat_getptrplayer(zo_tautomat *automat);
float zo_automat_getcolsphere(zo_tautomat *automat);
float zo_automat_getcolposition(zo_tautomat *automat);
float zo_automat_getsounddistance(zo_tautomat *automat);
void *zo_automat_getparentclass(zo_tautomat *automat);
void zo_automat_setparentclass(zo_tautomat *automat, void *parent, zo_tautomatcallback callback);

// Armed: a weapon in hand with projectiles left.
int32_t zo_automat_isarmed(zo_tautomat *automat);
// The idle group animation: crawling or not, armed or not.
int32_t zo_automat_getidlegroupanim(zo_tautomat *automat);

// Weapons. Every insert, delete or free releases every weapon's wrapper first; the
// weapon in hand keeps its index.
void zo_automat_insertweapon(zo_tautomat *automat, const char *name);
void zo_automat_deleteweapon(zo_tautomat *automat, int32_t index);
void zo_automat_freeweapon(zo_tautomat *automat);
// The weapon in hand, null when none or when the index lies outside the list.
zo_tweapon *zo_automat_getcurrentweapon(zo_tautomat *automat);

void zo_automat_setnextgroupanim(zo_tautomat *automat, int32_t value);
void zo_automat_updategroupanim(zo_tautomat *automat);

// Plays one of the automat's event sounds at its actor, once (not kept).
void zo_automat_playsound(zo_tautomat *automat, const char *name);

// Damage (amount 0: an alert). attacker may be null.
void zo_automat_killlife(zo_tautomat *automat, zo_tautomat *attacker, float amount,
                         int32_t hitreaction);

// Families: a square matrix of flags, rows by the hurt or hunting family.
int32_t zo_automat_insertfamily(); // the new family's index
void zo_automat_freefamily();
int32_t zo_automat_getnbfamily();
int32_t zo_automat_getfamilyflag(int32_t a, int32_t b); // 0 out of range
void zo_automat_setfamilyflag(int32_t a, int32_t b, int32_t value);

// Geometric operations and small steering services.
// Steps the automat's angles toward x, y, z by step; 1 once all three are within step
// (those are then set exactly).
int32_t zo_automat_interpolang(zo_tautomat *automat, int32_t x, int32_t y, int32_t z, int32_t step);
// The heading rotation that turns a push (x, z) in the automat's frame into the world.
void zo_automat_transformvector2d(zo_tautomat *automat, float *x, float *z);
// The rotation by all three angles; 0, 0, 0 for a null automat.
void zo_automat_transformvector3d(zo_tautomat *automat, float *x, float *y, float *z);
// Automat heading minus actor heading, both brought within half a turn of each other.
int32_t zo_automat_getdeltaanglook(zo_tautomat *automat);
void zo_automat_sleep(zo_tautomat *automat);
void zo_automat_unsleep(zo_tautomat *automat);
int32_t zo_automat_issleeping(zo_tautomat *automat);
// The automat's, its wanted and its actor's angles.
void zo_automat_setang(zo_tautomat *automat, int32_t x, int32_t y, int32_t z);
// Launches a jump unless one runs.
void zo_automat_project(zo_tautomat *automat, float speed, float jumpspeed, int32_t heading);
void zo_automat_resetjump(zo_tautomat *automat);
// 0 for a slot outside 0..64.
int32_t zo_automat_getgroupanim(zo_tautomat *automat, int32_t slot);
// Stores only a slot in 0..64 and a value in -1..(groups of the actor's model) - 1.
void zo_automat_setgroupanim(zo_tautomat *automat, int32_t slot, int32_t value);
zo_tweapon *zo_automat_getindexedweapon(zo_tautomat *automat, int32_t index);
zo_tweapon *zo_automat_getnamedweapon(zo_tautomat *automat, const char *name);
int32_t zo_automat_getweaponindex(zo_tautomat *automat, zo_tweapon *weapon); // 0 when absent
void zo_automat_setcurrentweapon(zo_tautomat *automat, int32_t index);       // in the list only

struct zo_tvub;
// Script registration.
void zo_automat_ginstall(zo_tvub *script);
