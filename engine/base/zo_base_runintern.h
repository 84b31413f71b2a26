// Shared by the files that run a base: script labels run for the base and its actors,
// the plug-in hook slots, and walks over the run-time lists.
#pragma once

#include <cstdint>

#include "engine/base/zo_actor.h"
#include "engine/base/zo_base_run.h"
#include "engine/kernel/zo_plugin.h"

// Source name of the base module's assertions and script reports.
extern const char zo_base_runsource[];

// Runs the label of the class (arguments pushed by the caller) and answers the
// script's int result; 0 for a missing class or label.
int32_t zo_base_runlabel(zo_tvub *script, int32_t label);
// The same for an actor or projectile: its own copy of the class's cloned variables is
// restored into the class before the run and saved back after it.
int32_t zo_base_runactorlabel(zo_tactor *actor, int32_t label);
// Runs the actor label of every actor that has it (nothing pushed).
void zo_base_runactorslabel(zo_tbase *base, int32_t which);

// Hook slots: each runs only when a plug-in filled it and answers its int result
// (0 when empty). The base goes in parameter 0, the second value in parameter 1.
int32_t zo_base_runhook(int32_t slot, zo_tbase *base);
int32_t zo_base_runhookint(int32_t slot, zo_tbase *base, int32_t value);
int32_t zo_base_runhookactor(int32_t slot, zo_tbase *base, zo_tactor *actor);

// The event box of list cell i (the list holds pointers).
zo_teventbox *zo_base_eventboxat(zo_tbase *base, int32_t i);
// Live projectiles of the base, in list order; null at the end or without a list.
zo_tactor *zo_base_firstprojectile(zo_tbase *base);
zo_tactor *zo_base_nextprojectile(zo_tbase *base, zo_tactor *projectile);
// Takes a projectile out of the base: its wrapper released, its variable snapshot
// and its cell returned to their lists.
void zo_base_removeprojectile(zo_tbase *base, zo_tactor *projectile);

// The skin's scene at a level, null when the actor's model has none.
zo_tscn3d *zo_base_actorscene(zo_tactor *actor, int32_t level);
