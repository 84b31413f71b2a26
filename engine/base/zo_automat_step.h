// Automat behaviour: the frame step, perception and the routines shared by the state
// handlers, the message handlers and the player's handlers.
#pragma once

#include <cstdint>

struct zo_tautomat;
struct zo_tpathfind;

// The frame step of one automat bound to an actor; an unbound automat is not stepped.
void zo_automat_manage(zo_tautomat *automat);
// The automat messages queued on the actor (zo_automat_message.cpp); nonzero while an
// order holds the automat.
int32_t zo_automat_managemessage(zo_tautomat *automat);
// Writes the message handlers into ptr_tglobalautomat.
void zo_automat_setmessagehandlers();
// The message handlers by kind; each answers 0 once its message is done and removed.
int32_t zo_automat_managemessagedisable(zo_tautomat *automat, void *message);
int32_t zo_automat_managemessagesleep(zo_tautomat *automat, void *message);
int32_t zo_automat_managemessagewait(zo_tautomat *automat, void *message);
int32_t zo_automat_managemessageanim(zo_tautomat *automat, void *message);
int32_t zo_automat_managemessagekilllife(zo_tautomat *automat, void *message);
int32_t zo_automat_managemessagesettarget(zo_tautomat *automat, void *message);
int32_t zo_automat_managemessagemovetoactor(zo_tautomat *automat, void *message);
int32_t zo_automat_managemessagemovetopos(zo_tautomat *automat, void *message);
int32_t zo_automat_managemessagefollowpath(zo_tautomat *automat, void *message);
int32_t zo_automat_managemessageturntoang(zo_tautomat *automat, void *message);
int32_t zo_automat_managemessageturntoactor(zo_tautomat *automat, void *message);
int32_t zo_automat_managemessagefire(zo_tautomat *automat, void *message);
// Perception: find, follow or drop a target.
void zo_automat_check(zo_tautomat *automat);
// The state handlers, in state order (zo_automat_state.cpp).
int32_t zo_automat_managesleep(zo_tautomat *automat);
int32_t zo_automat_managewait(zo_tautomat *automat);
int32_t zo_automat_managewalk(zo_tautomat *automat);
int32_t zo_automat_manageturnwalk(zo_tautomat *automat);
int32_t zo_automat_managejump(zo_tautomat *automat);
int32_t zo_automat_managerun(zo_tautomat *automat);
int32_t zo_automat_manageturnrun(zo_tautomat *automat);
int32_t zo_automat_managerunpathfind(zo_tautomat *automat);
int32_t zo_automat_manageturnrunpathfind(zo_tautomat *automat);
int32_t zo_automat_managefight(zo_tautomat *automat);
int32_t zo_automat_manageprotect(zo_tautomat *automat);
int32_t zo_automat_managehit(zo_tautomat *automat);
int32_t zo_automat_managedeath(zo_tautomat *automat);
int32_t zo_automat_managedead(zo_tautomat *automat);
int32_t zo_automat_manageswim(zo_tautomat *automat);
// Writes the state handlers into ptr_tglobalautomat.
void zo_automat_setstatehandlers();

// Shared routines. Each draw comes from the engine's generator, in call order.
namespace zo_automatstep
{

// A draw with its top bit cleared; passes when dt > r >> shift.
bool chance(int32_t shift);
int32_t heading(zo_tautomat *automat, float px, float pz);
void idlechoice(zo_tautomat *automat);
void stepchoice(zo_tautomat *automat);
enum { WALK, RUN, CRAWL };
void stridechoice(zo_tautomat *automat, int32_t family);
void chasechoice(zo_tautomat *automat);
void forwardpush(zo_tautomat *automat, float speed);
float chasespeed(zo_tautomat *automat);
// The turn toward the wanted angles at speedrot; true when done.
bool turn(zo_tautomat *automat);
// Whether the automat sees its target (the state handlers' sight test).
bool targetseen(zo_tautomat *automat);
// Whether nothing stands between the automat's head and its target's.
bool firelineclear(zo_tautomat *automat);
// The shot at the target; soundmask 3 plays the fire sound one time in four, 1 one in
// two.
void shoot(zo_tautomat *automat, int32_t roll, int32_t soundmask);
// Way plan toward (gx, gy, gz); states is the state handlers' form (colposition added
// to both heights, 2D target distance), else the messages' (3D straight distance).
bool wayplan(zo_tautomat *automat, zo_tpathfind *graph, float gx, float gy, float gz, bool states);
// The current way point of a way and its radius.
int32_t waypoint(zo_tautomat *automat, zo_tpathfind *graph, float *radius);
// The reach test of the way step: 0 not reached, 1 another node reached (advanced and
// aimed at the next way point), 2 the goal node reached.
int32_t waystep(zo_tautomat *automat, zo_tpathfind *graph);

} // namespace zo_automatstep
