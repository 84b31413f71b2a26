// The virtual machine: a run of a class from one instruction (zo_vub_execute), its
// loop of debug runs, which consults the debugger and calls every handler (the loop of
// other runs is zo_vub_fast.cpp), the growth of the call and data stacks, the
// machine's reports, member access of operands and the state listing.
#include <cstdio>

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub_exec.h"
#include "engine/script/zo_vubtools.h"
#include "engine/winbox/zo_winbox.h"

// Runs compiled script classes and reports on the machine that runs them. zo_vub_execute checks
// its arguments, makes stack room, saves the position of an interrupted run, loads three start
// values into the shared variables, and hands the class to the debug loop or the fast one;
// vub_finish then unwinds what was pushed. Both sides work on the same two records,
// zo_vub_container for stacks, variables and break state, and zo_vub_thread for the running
// position. A failure prints a report, sets breakmode to 1 and answers -1, which a handler passes
// on to stop its loop. The stack growers must succeed before anything is pushed.
static const char vub_vmsource[] = "zo_vub";

// ---------------------------------------------------------------------------
// Reports

int32_t zo_vub_execerror(const char *message)
{
    zo_vub_error(message, zo_vub_runname(), zo_vub_runline());
    // Break mode 1 makes vub_rundebug consult the debugger once a handler has returned the -1
    // below, while the running position still shows where it failed.
    zo_vub_container.breakmode = 1;
    return -1;
}

int32_t zo_vub_execerrorname(const char *text)
{
    const zo_tvubinstruction *ins = zo_vub_thread.runinstruction;
    // No running instruction, or an id outside the table, leaves def null and prints "?" as the
    // name. A failed jump in goto reads "Error: 'goto' pointer to an invalid address".
    const zo_tvubinstructiondef *def = ins ? zo_vub_getinstructiondef(ins->id) : nullptr;
    char message[ZO_STR_SIZE];
    zo_str_copy(message, "Error: '");
    zo_str_append(message, def ? def->name : "?");
    zo_str_append(message, "' ");
    zo_str_append(message, text);
    return zo_vub_execerror(message);
}

int32_t zo_vub_badjump()
{
    return zo_vub_execerrorname("pointer to an invalid address");
}

static void vub_text(char *out, const char *head, const char *where, const char *tail)
{
    zo_str_copy(out, head);
    zo_str_append(out, where);
    zo_str_append(out, tail);
}

// ---------------------------------------------------------------------------
// Stack room. A full stack grows by a quarter of its capacity (plus what the
// instruction adds), never by less than 16 entries and always enough for what is
// asked, up to ZO_VUB_STACKCAP; its entries are kept.

static int32_t vub_newcapacity(int32_t size, int32_t top, int32_t need, int32_t extra)
{
    // The sums are done in 64 bits so that large requests cannot overflow before the cap is
    // applied. A size of 1000 with no extra grows to 1250; a size of 40 would gain 10, so the
    // minimum step makes it 56.
    int64_t step = (int64_t)size / 4 + extra;
    if (step < 16)
        step = 16;
    int64_t capacity = (int64_t)size + step;
    // A single large request can exceed the step: size 100, top 100 and need 50 give 125 from the
    // step, which is raised to 150 here.
    if (capacity < (int64_t)top + need)
        capacity = (int64_t)top + need;
    // After this clamp the result may be smaller than top + need, so both callers compare it with
    // what they need before they reallocate.
    if (capacity > ZO_VUB_STACKCAP)
        capacity = ZO_VUB_STACKCAP;
    return (int32_t)capacity;
}

static int32_t vub_grow(void **entries, int32_t *size, int32_t capacity, int32_t entrysize)
{
    // The byte count fits 32 bits because capacity is at most 262144 entries. Pointer and size are
    // updated together and only after success, so a failure leaves the caller's record as it was.
    // Reallocation may move the block: pointers into a stack must be taken again after growth.
    void *block = zo_mem_reallocdebug(*entries, capacity * entrysize, vub_vmsource, __LINE__);
    if (!block)
        return -1;
    *entries = block;
    *size = capacity;
    return 0;
}

int32_t zo_vub_callgrow(const char *where, int32_t line, const char *classname)
{
    zo_tvubcontainer *g = &zo_vub_container;
    // The call stack grows for one entry at a time, so a caller that pushes twice must ask twice,
    // as zo_vub_execute does for a nested run.
    if (g->callstacktop < g->callstacksize)
        return 0;
    char text[ZO_STR_SIZE];
    if (zo_sys_getdebugmode()) {
        vub_text(text, "Warning: ", where, " stack overflow");
        zo_vub_error(text, classname, line);
    }
    int32_t capacity = vub_newcapacity(g->callstacksize, g->callstacktop, 1, 0);
    // Once the stack has reached ZO_VUB_STACKCAP the new capacity equals the top, this test fails,
    // and the run gets the error below instead of another reallocation.
    if (capacity > g->callstacktop && vub_grow((void **)&g->callstack, &g->callstacksize, capacity,
                                               (int32_t)sizeof(int32_t)) == 0)
        return 0;
    vub_text(text, "Error: ", where, " stack full");
    zo_vub_error(text, classname, line);
    g->breakmode = 1;
    return -1;
}

int32_t zo_vub_datagrow(int32_t need, int32_t extra, const char *where)
{
    zo_tvubcontainer *g = &zo_vub_container;
    // need is the number of entries that must fit; extra only enlarges the growth step and is not
    // guaranteed to the caller.
    if ((int64_t)g->datastacktop + need <= g->datastacksize)
        return 0;
    char text[ZO_STR_SIZE];
    if (zo_sys_getdebugmode()) {
        vub_text(text, "Warning: ", where, " stackdata overflow");
        zo_vub_error(text, nullptr, 0);
    }
    int32_t capacity = vub_newcapacity(g->datastacksize, g->datastacktop, need, extra);
    // The clamped capacity must still hold the whole request; a partial growth would let the
    // caller write past the end.
    if ((int64_t)g->datastacktop + need <= capacity &&
        vub_grow((void **)&g->datastack, &g->datastacksize, capacity,
                 (int32_t)sizeof(zo_tvubvariable)) == 0)
        return 0;
    vub_text(text, "Error: ", where, " stackdata full");
    zo_vub_error(text, zo_vub_runname(), zo_vub_runline());
    g->breakmode = 1;
    return -1;
}

// ---------------------------------------------------------------------------
// Member access: the base is the value of a literal or reference, or the slot of a
// variable taken as an address; the kernel's accessors read 0 and write nothing
// through a null base.

struct vub_value {
    // Tells which of the three fields below holds the value; the other two stay zero.
    int32_t type;
    int32_t i;
    float f;
    intptr_t l;
};

int32_t zo_vub_membertype(int32_t membertype)
{
    switch (membertype) {
    case ZO_VUB_MEMBERFLOAT:
    case ZO_VUB_MEMBERFLOAT32:
    case ZO_VUB_MEMBERFLOAT64:
        return ZO_VUB_TYPEFLOAT;
    case ZO_VUB_MEMBERLONGVOID:
        return ZO_VUB_TYPELONG;
    // Integer members of every width, signed or not, count as int, and so does a member type
    // outside the list.
    default:
        return ZO_VUB_TYPEINT;
    }
}

static void *vub_memberbase(const zo_tvuboperand *op)
{
    // A variable's slot is read at its full pointer width here, whatever the variable's type,
    // because the content is used as an address.
    return (void *)(op->kind < 0 ? op->lvalue : *zo_vub_slot(op));
}

static vub_value vub_readmember(const zo_tvuboperand *op)
{
    const void *b = vub_memberbase(op);
    int32_t o = op->memberoffset;
    vub_value v = {zo_vub_membertype(op->membertype), 0, 0.0f, 0};
    switch (op->membertype) {
    case ZO_VUB_MEMBERINT:
        v.i = zo_sys_getint(b, o);
        break;
    case ZO_VUB_MEMBERFLOAT:
        v.f = zo_sys_getfloat(b, o);
        break;
    case ZO_VUB_MEMBERLONGVOID:
        v.l = (intptr_t)zo_sys_getvoid(b, o);
        break;
    case ZO_VUB_MEMBERINT8:
        v.i = zo_sys_getint8(b, o);
        break;
    case ZO_VUB_MEMBERUINT8:
        v.i = zo_sys_getuint8(b, o);
        break;
    case ZO_VUB_MEMBERINT16:
        v.i = zo_sys_getint16(b, o);
        break;
    case ZO_VUB_MEMBERUINT16:
        v.i = zo_sys_getuint16(b, o);
        break;
    case ZO_VUB_MEMBERINT32:
        v.i = zo_sys_getint32(b, o);
        break;
    case ZO_VUB_MEMBERUINT32:
        // Script ints are signed, so the upper half of the unsigned range turns negative:
        // 4294967295 is read as -1.
        v.i = (int32_t)zo_sys_getuint32(b, o);
        break;
    case ZO_VUB_MEMBERINT64:
        v.i = zo_sys_getint64(b, o);
        break;
    case ZO_VUB_MEMBERUINT64:
        v.i = (int32_t)zo_sys_getuint64(b, o);
        break;
    case ZO_VUB_MEMBERFLOAT32:
        v.f = zo_sys_getfloat32(b, o);
        break;
    case ZO_VUB_MEMBERFLOAT64:
        v.f = zo_sys_getfloat64(b, o);
        break;
    default:
        break; // no member type of the compiler's: reads 0
    }
    return v;
}

int32_t zo_vub_getmemberint(const zo_tvuboperand *op)
{
    vub_value v = vub_readmember(op);
    // The member is first read in its own class and converted afterwards, so the three getters
    // share one switch and differ only in the last step.
    if (v.type == ZO_VUB_TYPEFLOAT)
        return zo_sys_ftoi(v.f);
    return v.type == ZO_VUB_TYPELONG ? zo_vub_ltoi(v.l) : v.i;
}

float zo_vub_getmemberfloat(const zo_tvuboperand *op)
{
    vub_value v = vub_readmember(op);
    if (v.type == ZO_VUB_TYPEFLOAT)
        return v.f;
    return v.type == ZO_VUB_TYPELONG ? (float)v.l : (float)v.i;
}

intptr_t zo_vub_getmemberlong(const zo_tvuboperand *op)
{
    vub_value v = vub_readmember(op);
    if (v.type == ZO_VUB_TYPEFLOAT)
        return zo_vub_ftol(v.f);
    return v.type == ZO_VUB_TYPELONG ? v.l : (intptr_t)v.i;
}

void zo_vub_setmember(const zo_tvuboperand *op, int32_t type, int32_t i, float f, intptr_t l)
{
    // the value in the member's own class first
    int32_t mi = zo_vub_asint(type, i, f, l);
    // type tells which of i, f and l carries the incoming value. All three forms are prepared
    // before the switch, so each case just picks the one its member stores.
    float mf = zo_vub_asfloat(type, i, f, l);
    intptr_t ml = zo_vub_aslong(type, i, f, l);
    void *b = vub_memberbase(op);
    int32_t o = op->memberoffset;
    switch (op->membertype) {
    case ZO_VUB_MEMBERINT:
        zo_sys_setint(b, o, mi);
        break;
    case ZO_VUB_MEMBERFLOAT:
        zo_sys_setfloat(b, o, mf);
        break;
    case ZO_VUB_MEMBERLONGVOID:
        zo_sys_setvoid(b, o, (void *)ml);
        break;
    // A store keeps only the low bits, so signed and unsigned members of one width share a setter:
    // -1 and 255 both leave the byte 0xFF.
    case ZO_VUB_MEMBERINT8:
    case ZO_VUB_MEMBERUINT8:
        zo_sys_setint8(b, o, mi);
        break;
    case ZO_VUB_MEMBERINT16:
    case ZO_VUB_MEMBERUINT16:
        zo_sys_setint16(b, o, mi);
        break;
    case ZO_VUB_MEMBERINT32:
    case ZO_VUB_MEMBERUINT32:
        zo_sys_setint32(b, o, mi);
        break;
    case ZO_VUB_MEMBERINT64:
    case ZO_VUB_MEMBERUINT64:
        zo_sys_setint64(b, o, mi);
        break;
    case ZO_VUB_MEMBERFLOAT32:
        zo_sys_setfloat32(b, o, mf);
        break;
    case ZO_VUB_MEMBERFLOAT64:
        zo_sys_setfloat64(b, o, mf);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Operand access for the rest of the runtime (the arguments of native calls)

int32_t zo_vub_execgetparamtype(const zo_tvuboperand *operand)
{
    return zo_vub_gettype(operand);
}
int32_t zo_vub_execgetparamint(const zo_tvuboperand *operand)
{
    return zo_vub_getint(operand);
}
float zo_vub_execgetparamfloat(const zo_tvuboperand *operand)
{
    return zo_vub_getfloat(operand);
}
intptr_t zo_vub_execgetparamlong(const zo_tvuboperand *operand)
{
    return zo_vub_getlong(operand);
}
void *zo_vub_execgetparamvoid(const zo_tvuboperand *operand)
{
    // Pointers travel through the long accessors, which are pointer-wide; going through the int
    // ones would cut a 64-bit address.
    return (void *)zo_vub_getlong(operand);
}
void zo_vub_execsetparamint(zo_tvuboperand *operand, int32_t value)
{
    zo_vub_setint(operand, value);
}
void zo_vub_execsetparamfloat(zo_tvuboperand *operand, float value)
{
    zo_vub_setfloat(operand, value);
}
void zo_vub_execsetparamlong(zo_tvuboperand *operand, intptr_t value)
{
    zo_vub_setlong(operand, value);
}
void zo_vub_execsetparamvoid(zo_tvuboperand *operand, void *value)
{
    zo_vub_setlong(operand, (intptr_t)value);
}
void zo_vub_execputstack(zo_tvubvariable *entry, const zo_tvuboperand *operand)
{
    zo_vub_putstack(entry, operand);
}

// ---------------------------------------------------------------------------
// Dispatch

// Whether the running position holds an instruction that can run. Moving on past the
// last instruction puts the position back on it; a record without a handler (an id
// the machine does not know, or too few operands) stops the run as well.
int32_t zo_vub_canrun(zo_tvub *c)
{
    zo_tvubthread *t = &zo_vub_thread;
    // The unsigned comparison catches both ends at once: an index of -1 becomes 4294967295 and
    // fails like one past the last instruction.
    if ((uint32_t)t->runindex >= (uint32_t)c->nbinstruction) {
        // The position is repaired before the report because zo_vub_execerror takes the script
        // line from it.
        t->runindex = c->nbinstruction - 1;
        t->runinstruction = c->instruction + t->runindex;
        zo_vub_execerror("Error: zo_vub_execute() end of code reached");
        return 0;
    }
    if (!t->runinstruction->exec) {
        zo_vub_execerror("Error: zo_vub_execute() instruction without handler");
        return 0;
    }
    return 1;
}

// The debugger's answer acted on; 1 when the run must end at once.
static int32_t vub_consult()
{
    zo_tvubcontainer *g = &zo_vub_container;
    zo_tvubthread *t = &zo_vub_thread;
    // Variables 0 to 2 hold the values that a run takes in and gives back. They are restored after
    // the debugger call, so whatever it leaves there does not leak into the script.
    intptr_t saved[3] = {g->variables[0].value, g->variables[1].value, g->variables[2].value};
    int32_t answer = zo_vubtools_debugger(t->runclass, t->runindex);
    for (int32_t k = 0; k < 3; k++)
        g->variables[k].value = saved[k];
    switch (answer) {
    case 0:
        // The mode is left alone: while it is 1, the debugger is asked again before the next
        // instruction.
        return 0;
    case -1:
        // Step over remembers the present stack depth. With 3 entries here, a subroutine that
        // makes it 4 runs without a stop, and the debugger comes back when the depth is 3 or less.
        g->breakmode = 2;
        g->breakindex = g->callstacktop;
        return 0;
    case -2:
        g->breakmode = 0;
        return 0;
    case -3:
        g->breakmode = 0;
        return 1;
    default:
        // An answer outside the cases above is taken as an instruction number of the running
        // class. The class is stored too, since the same number in another class must not stop the
        // run.
        g->breakmode = 3;
        g->breakclass = t->runclass;
        g->breakindex = answer;
        return 0;
    }
}

static int32_t vub_atuserbreak()
{
    return zo_vub_thread.runclass == zo_vub_container.breakclass &&
           zo_vub_thread.runindex == zo_vub_container.breakindex;
}

// The check before an instruction; 1 when the debugger ended the run.
static int32_t vub_checkbefore()
{
    zo_tvubcontainer *g = &zo_vub_container;
    switch (g->breakmode) {
    case 1:
        return vub_consult();
    case 2:
        // Still deeper than where the step began, so the instruction belongs to a call being
        // stepped over.
        if (g->callstacktop > g->breakindex)
            return 0;
        // Single stepping is restored before the debugger is asked, so its answer can override the
        // mode and an answer of 0 keeps stepping.
        g->breakmode = 1;
        return vub_consult();
    case 3:
        if (!vub_atuserbreak())
            return 0;
        g->breakmode = 1;
        return vub_consult();
    default:
        return 0;
    }
}

static void vub_rundebug(zo_tvub *c)
{
    zo_tvubcontainer *g = &zo_vub_container;
    for (;;) {
        // The order matters: the debugger and the handler call below both rely on a valid running
        // instruction, which zo_vub_canrun establishes first.
        if (!zo_vub_canrun(c) || vub_checkbefore())
            break;
        // With a budget of 3 the count goes 2, 1, 0 for three instructions, and the fourth makes
        // it -1 and stops. It is put back to 0, so an interrupted outer run, which shares the
        // count, stops at its next instruction too.
        if (g->budget > 0 && --g->budgetleft < 0) {
            g->budgetleft = 0;
            zo_vub_execerror("Error: zo_vub_execute() instruction budget spent");
            break;
        }
        g->nbexecuted++;
        // The loop does not advance the position itself; each handler must leave runindex and
        // runinstruction on the instruction to run next.
        if (zo_vub_thread.runinstruction->exec() == 0)
            continue;
        // the run stops: once more, the debugger may see where
        if (g->breakmode == 1) {
            // The answer is ignored because the run is ending anyway, but a break mode chosen here
            // stays in force for an outer or later run.
            vub_consult();
        } else if (g->breakmode == 2) {
            // A run that ends deeper than the step's start, such as a nested one, ends quietly and
            // leaves step over active for the outer run.
            if (g->callstacktop <= g->breakindex) {
                g->breakmode = 1;
                vub_consult();
            }
        } else if (g->breakmode == 3 && vub_atuserbreak()) {
            g->breakmode = 1;
            // This is the one case where a non-zero answer does not leave the loop: the next round
            // consults the debugger at the chosen position before executing there.
            continue;
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// A run

static int32_t vub_finish(zo_tvub *c, zo_tvub *outer, int32_t depth, uint8_t plugin)
{
    zo_tvubcontainer *g = &zo_vub_container;
    zo_tvubthread *t = &zo_vub_thread;
    // The line must be read now, while the thread still points into the finished class; runclass
    // changes below.
    int32_t line = zo_vub_runline();
    int32_t answer = 0;
    if (g->callstacktop == 0) {
        zo_vub_error("Error: zo_vub_execute() stackdata empty", c->name, line);
        t->runclass = outer;
        if (outer)
            zo_vub_error("Error: zo_vub_execute() stackdata empty", c->name, line);
        answer = -1;
    } else {
        // a nested run that stopped inside a subroutine leaves its return numbers;
        // they go, so the saved position of the interrupted run is found again
        if (outer && g->callstacktop > depth)
            g->callstacktop = depth;
        // Removes this run's -1 marker. Suppose an outer run had 5 entries: its position makes 6
        // and the marker 7, which is depth. Stopped two subroutines deep, the stack holds 9, is
        // cut to 7, drops to 6 here, and the saved position is popped from entry 5.
        g->callstacktop--;
        t->runclass = outer;
        if (outer) {
            if (g->callstacktop == 0) {
                zo_vub_error("Error: zo_vub_execute() stackdata empty", c->name, line);
                answer = -1;
            } else {
                int32_t back = g->callstack[--g->callstacktop];
                // Only a number inside the outer class's code is turned into an instruction
                // pointer; negative ones fail the unsigned test as well.
                if ((uint32_t)back < (uint32_t)outer->nbinstruction) {
                    t->runindex = back;
                    t->runinstruction = outer->instruction + back;
                }
            }
        } else if (t->stringstack) {
            if (zo_xarray_getnbcell(t->stringstack) > 0) {
                zo_vub_error("Error: zo_vub_execute() stringstack not empty", c->name, line);
                answer = -1;
            }
            // The string stack lives as long as the outermost run. It is released even when
            // strings were left on it, and the null pointer keeps a later run from using the freed
            // array.
            zo_xarray_freedebug(t->stringstack, vub_vmsource, __LINE__);
            t->stringstack = nullptr;
        }
    }
    // zo_vub_execute cleared the flag for the length of the run; the caller still reading callback
    // parameters needs it back.
    if (plugin)
        g->pluginargument = 1;
    return answer;
}

int32_t zo_vub_execute(zo_tvub *script, int32_t index, int32_t intvalue, float floatvalue,
                       void *pointervalue)
{
    zo_tvubcontainer *g = &zo_vub_container;
    zo_tvubthread *t = &zo_vub_thread;
    // The answer is -1 when the run cannot start or its stacks end up inconsistent. An error
    // raised by an instruction does not by itself change the 0 that vub_finish returns. The 384
    // registers must exist because the first three are written below without another check.
    if (!script || index < 0 || index >= script->nbinstruction ||
        g->nbvariable < ZO_VUB_NBREGISTERVARIABLE)
        return -1;
    // Tested before anything is pushed or changed, so a failure here has nothing to undo.
    if (g->datastacktop >= g->datastacksize && zo_vub_dataroom(1, 0, "zo_vub_pushexecute()") != 0)
        return -1;
    // A class already running makes this a nested run, started from inside one of its
    // instructions; its position must then be saved and restored.
    zo_tvub *outer = t->runclass;
    int32_t line = outer ? zo_vub_runline() : 0;
    // Only an outermost run refills the budget. Nested runs spend from what is left, so a script
    // cannot gain instructions by starting others.
    if (!outer)
        g->budgetleft = g->budget;
    if (outer) {
        if (zo_vub_callroom("zo_vub_execute()", line, script->name) != 0)
            return -1;
        zo_vub_pushcall(t->runindex);
    }
    if (zo_vub_callroom("zo_vub_execute()", line, script->name) != 0) {
        // The outer position was already pushed; it is taken off again so the interrupted run
        // finds its stack unchanged.
        if (outer)
            g->callstacktop--;
        return -1;
    }
    // Saved and cleared so that calls made by the script do not read their arguments from the
    // callback parameter slots meant for the caller.
    uint8_t plugin = g->pluginargument;
    g->pluginargument = 0;
    // Marks the bottom of this run. It can never be a valid instruction number, and depth counts
    // it, so vub_finish can find it again.
    zo_vub_pushcall(-1);
    int32_t depth = g->callstacktop;

    // The integer, float and pointer arguments arrive in variables 0, 1 and 2, the cells that the
    // result getters read after the run. A nested run therefore overwrites the values the outer
    // one had there.
    g->variables[0].value = zo_vub_intslot(intvalue);
    g->variables[1].value = zo_vub_floatslot(floatvalue);
    g->variables[2].value = (intptr_t)pointervalue;
    t->runclass = script;
    t->runindex = index;
    t->runinstruction = script->instruction + index;

    // The loop is chosen once per run, so switching debug mode midway affects only runs started
    // later.
    if (zo_sys_getdebugmode())
        vub_rundebug(script);
    else
        zo_vub_runfast(script);
    return vub_finish(script, outer, depth, plugin);
}

// ---------------------------------------------------------------------------
// State listing

// An address in hexadecimal: eight digits when it fits 32 bits, else all of them.
static void vub_appendaddress(char *text, intptr_t address)
{
    char number[ZO_STR_SIZE];
    uintptr_t a = (uintptr_t)address;
    if (a <= 0xFFFFFFFFu)
        zo_str_longtohex(number, (int32_t)(uint32_t)a);
    else
        std::snprintf(number, sizeof(number), "0x%016llx", (unsigned long long)a);
    zo_str_append(text, number);
}

static void vub_appendnamed(char *text, const zo_tvub *c)
{
    vub_appendaddress(text, (intptr_t)c);
    zo_str_append(text, " \"");
    // A null class is allowed and prints its zero address with an empty name, which is how the
    // listing shows that nothing runs.
    zo_str_append(text, c ? c->name : "");
    zo_str_append(text, "\"");
}

// "(int)", "(float)" or "(void)" and the value of a typed slot; false for no value type.
static int32_t vub_appendtyped(char *text, int32_t type, intptr_t value)
{
    char number[ZO_STR_SIZE];
    switch (type) {
    case ZO_VUB_TYPEINT:
        zo_str_append(text, "(int)");
        zo_str_appenddec(text, zo_vub_slotint(value));
        return 1;
    case ZO_VUB_TYPEFLOAT:
        zo_str_append(text, "(float)");
        zo_str_floattodec(number, zo_vub_slotfloat(value));
        zo_str_append(text, number);
        return 1;
    case ZO_VUB_TYPELONG:
        zo_str_append(text, "(void)");
        vub_appendaddress(text, value);
        return 1;
    default:
        // Nothing has been appended for structure types, so the caller decides how such an entry
        // looks.
        return 0;
    }
}

static void vub_print(const char *text)
{
    zo_winbox_printconsol(text);
}

void zo_vub_displaystatus()
{
    zo_tvubcontainer *g = &zo_vub_container;
    zo_tvubthread *t = &zo_vub_thread;
    char text[ZO_STR_SIZE];
    vub_print("Vub state informations");
    vub_print("----------------------");
    for (int32_t i = 0; i < g->nbclass; i++) {
        zo_str_copy(text, "Loaded class: ");
        vub_appendnamed(text, g->classes[i]);
        vub_print(text);
    }
    zo_str_copy(text, "Current class: ");
    vub_appendnamed(text, t->runclass);
    vub_print(text);
    if (t->runclass) {
        zo_str_copy(text, "Adress:line:");
        zo_str_appenddec(text, t->runindex);
        zo_str_append(text, ":");
        zo_str_appenddec(text, zo_vub_runline());
        vub_print(text);
    }
    vub_print("Stack state");
    vub_print("-----------");
    if (g->callstacktop == 0)
        vub_print("(Empty)");
    // Entries are listed from the top down, the most recent first. They are instruction numbers to
    // return to, with -1 at the start of each run.
    for (int32_t i = g->callstacktop - 1; i >= 0; i--) {
        zo_str_copy(text, "Index:(");
        zo_str_appenddec(text, i);
        zo_str_append(text, ")=");
        zo_str_appenddec(text, g->callstack[i]);
        vub_print(text);
    }
    vub_print("Stackdata state");
    vub_print("---------------");
    if (g->datastacktop == 0)
        vub_print("(Empty)");
    for (int32_t i = g->datastacktop - 1; i >= 0; i--) {
        zo_str_copy(text, "Index:(");
        zo_str_appenddec(text, i);
        // Remembers where the text ends before ")=" is added. An entry without a printable value
        // is cut back to this point, so entry 4 shows as "Index:(4".
        int32_t at = zo_str_getsize(text);
        zo_str_append(text, ")=");
        if (!vub_appendtyped(text, g->datastack[i].type, g->datastack[i].value))
            text[at] = 0;
        vub_print(text);
    }
    vub_print("Variables state");
    vub_print("---------------");
    for (int32_t i = 0; i < g->nbvariable; i++) {
        const char *name = zo_stringarray_getstring(g->variablename, i);
        zo_str_copy(text, name ? name : "");
        zo_str_append(text, "=");
        // The answer is not needed here: a structure variable is listed as its name and "=" with
        // nothing after it.
        vub_appendtyped(text, g->variables[i].type, g->variables[i].value);
        vub_print(text);
    }
}
