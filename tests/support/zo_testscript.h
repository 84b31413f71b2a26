// Test helper: runs a script wrapper from the callback registry the way a plug-in
// does, with its arguments in the callback parameter slots.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

struct zo_tvub;

namespace zotest
{

// One argument put in a parameter slot with the setter of its kind.
struct SlotArg {
    char kind; // 'i', 'f' or 'p'
    int32_t i = 0;
    float f = 0.0f;
    void *p = nullptr;
    SlotArg(int32_t v) : kind('i'), i(v) {}
    SlotArg(float v) : kind('f'), f(v) {}
    SlotArg(void *v) : kind('p'), p(v) {}
    SlotArg(const void *v) : kind('p'), p(const_cast<void *>(v)) {}
    SlotArg(std::nullptr_t) : kind('p') {}
};

// Puts the arguments in slots 0, 1, 2 ... and runs the entry registered under the
// name with the run operation of the kind; fails the test when no entry has the name.
int32_t callInt(const char *name, std::initializer_list<SlotArg> args = {});
float callFloat(const char *name, std::initializer_list<SlotArg> args = {});
void *callVoid(const char *name, std::initializer_list<SlotArg> args = {});

// Slot contents after a call (by-reference arguments come back there).
int32_t slotInt(int32_t slot);
float slotFloat(int32_t slot);
void *slotVoid(int32_t slot);

// Number of null-object reports so far.
int32_t errorCount();

// Number of callbacks a module's registration adds to an empty registry.
int32_t namesRegisteredBy(void (*ginstall)(zo_tvub *));

} // namespace zotest
