// The machine's fast loop outside debug runs: at every resolution each instruction is
// decoded into the form it runs in (the common instructions on plain int variables and
// literals get forms of their own, every other one calls its handler), and the loop
// runs those forms with the position and the executed count in locals, writing them
// back to the records only where a handler, a report or the end of the run can see
// them. An unconditional goto that follows an instruction or ends a jump is taken at
// decoding, so it neither runs nor counts; debug runs count every handler call.
#include <cstring>

#include "engine/script/zo_vub_exec.h"

// The forms: X(name). The suffixes say what the operands are: v a plain int variable,
// l a literal (or reference) read as an int.
// clang-format off
#define VUB_FORMS(X)                                                                               \
    X(handler)                                                                                     \
    X(nohandler)                                                                                   \
    X(pastend)                                                                                     \
    X(goto)                                                                                        \
    X(movvl)                                                                                       \
    X(movvv)                                                                                       \
    X(addvl)                                                                                       \
    X(addvv)                                                                                       \
    X(subvl)                                                                                       \
    X(subvv)                                                                                       \
    X(mulvl)                                                                                       \
    X(mulvv)                                                                                       \
    X(andvl)                                                                                       \
    X(andvv)                                                                                       \
    X(orvl)                                                                                        \
    X(orvv)                                                                                        \
    X(xorvl)                                                                                       \
    X(xorvv)                                                                                       \
    X(ifequvl)                                                                                     \
    X(ifequvv)                                                                                     \
    X(ifnotequvl)                                                                                  \
    X(ifnotequvv)                                                                                  \
    X(ifgreatvl)                                                                                   \
    X(ifgreatvv)                                                                                   \
    X(ifgreatequvl)                                                                                \
    X(ifgreatequvv)                                                                                \
    X(iflowvl)                                                                                     \
    X(iflowvv)                                                                                     \
    X(iflowequvl)                                                                                  \
    X(iflowequvv)                                                                                  \
    X(pushv)                                                                                       \
    X(pushl)                                                                                       \
    X(popv)                                                                                        \
    X(popdrop)                                                                                     \
    X(getvl)                                                                                       \
    X(pushreg)                                                                                     \
    X(popreg)                                                                                      \
    X(setreg)                                                                                      \
    X(setregv)                                                                                     \
    X(callfunction)                                                                                \
    X(ret)                                                                                         \
    X(return)                                                                                      \
    X(peekint)                                                                                     \
    X(pokeint)
// clang-format on

enum {
// Decoding does arithmetic on these numbers, so the order of the list is a rule: each vv form
// directly follows its vl form, and the six tests stand in the order of their instruction ids. A
// form put inside a pair or among the tests makes decoding pick the wrong case of the loop.
#define GEN_VUB_FORM(name) FORM_##name,
    VUB_FORMS(GEN_VUB_FORM)
#undef GEN_VUB_FORM
};

// Where a run that moves past the last instruction lands.
static const zo_tvubinstruction vub_pastend = {
    0, 0, nullptr, 0, 0, nullptr, FORM_pastend, nullptr, nullptr};

// ---------------------------------------------------------------------------
// Decoding

enum { OPERAND_VARIABLE, OPERAND_LITERAL, OPERAND_OTHER };

// A plain int variable, a literal or reference (its int form is its ivalue), or other.
static int32_t vub_operandclass(const zo_tvuboperand *op)
{
    // An operand with a member part is left to the handlers, whatever its kind, because the fast
    // forms read the slot or the literal directly and take no account of memberoffset.
    if (op->membertype != ZO_VUB_MEMBERNONE)
        return OPERAND_OTHER;
    // Negative kinds are literals and references; zero and up is a variable's number.
    if (op->kind < 0)
        return OPERAND_LITERAL;
    // For a variable ivalue holds its type, not its value, so this compares types. The value
    // itself is reached through lvalue when the instruction runs.
    return op->ivalue == ZO_VUB_TYPEINT ? OPERAND_VARIABLE : OPERAND_OTHER;
}

// The record at instruction n of the class when n is a literal that names one.
static const zo_tvubinstruction *vub_literaltarget(const zo_tvub *c, const zo_tvuboperand *op)
{
    // The unsigned compare turns away negative numbers and numbers past the end in one test: with
    // 10 instructions 9 passes, while 10 and -1 (read as 4294967295) give null. A label that
    // stands after the last instruction therefore has no record here, and its jump goes through
    // the handler.
    if (vub_operandclass(op) != OPERAND_LITERAL ||
        (uint32_t)op->ivalue >= (uint32_t)c->nbinstruction)
        return nullptr;
    return c->instruction + op->ivalue;
}

// A record taken past the unconditional gotos it starts; a few hops at most, so a
// circle of gotos still runs (and spends its budget) as gotos.
static const zo_tvubinstruction *vub_pastgotos(const zo_tvub *c, const zo_tvubinstruction *ins)
{
    // In a circle of two gotos the 8 hops end on the record they began with, which is still a
    // goto. The loop then runs it as one, so each turn reaches the budget test instead of hanging
    // the decoder.
    for (int32_t hop = 0; hop < 8; hop++) {
        // A goto without a handler also stops the walk: it has to be reached at run time so that
        // the run ends there as FORM_nohandler.
        if (ins->id != ZO_VUBID_goto || !ins->exec)
            break;
        // The hop is read from the goto's operands and not from its target field, so the result
        // doesn't depend on which records have been decoded already. With 5 a goto to 9, 9 a goto
        // to 12 and 12 a mov, starting at 5 gives record 12.
        const zo_tvubinstruction *to = vub_literaltarget(c, ins->operands);
        // A goto whose operand is a variable, or a number outside the class, can't be followed
        // ahead of time; the walk returns that goto itself, and its handler works out the jump
        // when it runs.
        if (!to)
            break;
        ins = to;
    }
    return ins;
}

// The pair of forms (variable, literal source) and (variable, variable source) of an
// instruction whose first operand is a plain int variable; the handler's form else.
static int32_t vub_pairform(const zo_tvubinstruction *ins, int32_t withliteral)
{
    const zo_tvuboperand *op = ins->operands;
    // The first operand is the one written or compared. If it is a float, a long or a member, the
    // int arithmetic of the fast forms would be wrong, so the handler keeps the instruction.
    if (vub_operandclass(op) != OPERAND_VARIABLE)
        return FORM_handler;
    switch (vub_operandclass(op + 1)) {
    case OPERAND_LITERAL:
        return withliteral;
    case OPERAND_VARIABLE:
        // Relies on the vv form being the number right after the vl form, as the list keeps it:
        // FORM_addvl gives FORM_addvv.
        return withliteral + 1;
    default:
        return FORM_handler;
    }
}

static int32_t vub_register(const zo_tvuboperand *op)
{
    // The number becomes an index into the shared variables, three entries to a register, without
    // another test in the loop. The unsigned compare also refuses negative numbers here.
    return vub_operandclass(op) == OPERAND_LITERAL && (uint32_t)op->ivalue < ZO_VUB_NBREGISTER;
}

// Needs target to be set already: for goto, the tests and callfunction a null target means the
// destination isn't a literal inside the class, and the handler must run. The loop follows target
// without testing it, so a fast jump form may never be given to a record whose target is null.
static int32_t vub_decodeform(const zo_tvubinstruction *ins)
{
    const zo_tvuboperand *op = ins->operands;
    // Tested before the id, because a record without a handler must end the run even when its id
    // has a fast form.
    if (!ins->exec)
        return FORM_nohandler;
    switch (ins->id) {
    case ZO_VUBID_goto:
        return ins->target ? FORM_goto : FORM_handler;
    case ZO_VUBID_mov:
        return vub_pairform(ins, FORM_movvl);
    case ZO_VUBID_add:
        return vub_pairform(ins, FORM_addvl);
    case ZO_VUBID_sub:
        return vub_pairform(ins, FORM_subvl);
    case ZO_VUBID_mul:
        return vub_pairform(ins, FORM_mulvl);
    case ZO_VUBID_and:
        return vub_pairform(ins, FORM_andvl);
    case ZO_VUBID_or:
        return vub_pairform(ins, FORM_orvl);
    case ZO_VUBID_xor:
        return vub_pairform(ins, FORM_xorvl);
    case ZO_VUBID_ifequ:
    case ZO_VUBID_ifnotequ:
    case ZO_VUBID_ifgreat:
    case ZO_VUBID_ifgreatequ:
    case ZO_VUBID_iflow:
    case ZO_VUBID_iflowequ:
        if (!ins->target)
            return FORM_handler;
        // Each id step is two forms. For ifgreat the id difference is 2, so the base is
        // FORM_ifequvl + 4, which is FORM_ifgreatvl, and vub_pairform adds 1 when the second
        // operand is a variable.
        return vub_pairform(ins, FORM_ifequvl + 2 * (ins->id - ZO_VUBID_ifequ));
    case ZO_VUBID_push:
        if (vub_operandclass(op) == OPERAND_VARIABLE)
            return FORM_pushv;
        // The kind is tested as well as the class, because the fast push marks its entry as an
        // int. A float literal or a string is also OPERAND_LITERAL, and pushing it this way would
        // lose its type.
        return vub_operandclass(op) == OPERAND_LITERAL && op->kind == ZO_VUB_KINDINT ? FORM_pushl
                                                                                     : FORM_handler;
    case ZO_VUBID_pop:
        if (vub_operandclass(op) == OPERAND_VARIABLE)
            return FORM_popv;
        // A literal can't receive the value, so popping into one just drops the top entry.
        return vub_operandclass(op) == OPERAND_LITERAL ? FORM_popdrop : FORM_handler;
    case ZO_VUBID_get:
        return vub_operandclass(op) == OPERAND_VARIABLE &&
                       vub_operandclass(op + 1) == OPERAND_LITERAL
                   ? FORM_getvl
                   : FORM_handler;
    case ZO_VUBID_pushreg:
        return vub_register(op) ? FORM_pushreg : FORM_handler;
    case ZO_VUBID_popreg:
        return vub_register(op) ? FORM_popreg : FORM_handler;
    case ZO_VUBID_setreg:
        if (!vub_register(op))
            return FORM_handler;
        // A plain int variable gets the form that reads its slot once; any other source goes
        // through the general readers, once for each part of the register.
        return vub_operandclass(op + 1) == OPERAND_VARIABLE ? FORM_setregv : FORM_setreg;
    case ZO_VUBID_callfunction:
        return ins->target ? FORM_callfunction : FORM_handler;
    case ZO_VUBID_ret:
        // This form and the three below it are given without looking at the operands: ret uses
        // none, and the others read theirs through the general readers, which take the operand as
        // it is.
        return FORM_ret;
    case ZO_VUBID_return:
        return FORM_return;
    case ZO_VUBID_peekint:
        return FORM_peekint;
    case ZO_VUBID_pokeint:
        return FORM_pokeint;
    default:
        return FORM_handler;
    }
}

// The literal target of a jump or call, taken past gotos; null for another operand.
// A call keeps its own target: the return number it pushes is its own.
static const zo_tvubinstruction *vub_decodetarget(const zo_tvub *c, const zo_tvubinstruction *ins)
{
    // Index of the operand that holds the destination: 0 for goto and callfunction, 2 for the
    // tests, whose operands 0 and 1 are the values compared.
    int32_t k;
    switch (ins->id) {
    case ZO_VUBID_goto:
    case ZO_VUBID_callfunction:
        k = 0;
        break;
    case ZO_VUBID_ifequ:
    case ZO_VUBID_ifnotequ:
    case ZO_VUBID_ifgreat:
    case ZO_VUBID_ifgreatequ:
    case ZO_VUBID_iflow:
    case ZO_VUBID_iflowequ:
        k = 2;
        break;
    default:
        return nullptr;
    }
    // An instruction with too few operands gets a null target, which sends it to its handler
    // instead of reading past the operand array.
    if (!ins->operands || ins->nboperand <= k)
        return nullptr;
    return vub_literaltarget(c, ins->operands + k);
}

// Decodes one instruction against the decoded rest of the class. Exact for any
// instruction but a goto, whose target the next and target records of others follow.
static void vub_decodeone(const zo_tvub *script, zo_tvubinstruction *ins)
{
    ins->form = FORM_handler;
    // The target comes before the form, since vub_decodeform looks at it. The next record isn't
    // touched here: it depends on the gotos that follow, not on this instruction's operands.
    ins->target = ins->exec ? vub_decodetarget(script, ins) : nullptr;
    ins->form = vub_decodeform(ins);
    // Done after the form is chosen; vub_pastgotos never returns null, so a form picked for a
    // record with a target stays right.
    if (ins->target && ins->id != ZO_VUBID_callfunction)
        ins->target = vub_pastgotos(script, ins->target);
}

void zo_vub_decodeinstructions(zo_tvub *script, const int32_t *indexes, int32_t count)
{
    if (!script || count <= 0)
        return;
    // The whole list is searched for a goto before anything is decoded again, as one goto may be
    // folded into the next and target of many records. Numbers outside the class are passed over
    // in both loops.
    for (int32_t i = 0; i < count; i++) {
        int32_t k = indexes[i];
        if (k >= 0 && k < script->nbinstruction && script->instruction[k].id == ZO_VUBID_goto) {
            zo_vub_decode(script);
            return;
        }
    }
    // An instruction listed twice does no harm: its target is worked out afresh from the operands
    // each time, so the second decoding gives the same record.
    for (int32_t i = 0; i < count; i++) {
        int32_t k = indexes[i];
        if (k >= 0 && k < script->nbinstruction)
            vub_decodeone(script, &script->instruction[k]);
    }
}

// Works in three passes: targets, then forms and next records, then targets moved past gotos. It
// can be repeated at will, since nothing is taken from an earlier decoding. The records hold
// pointers into the instruction array, so it must run again if that array moves.
void zo_vub_decode(zo_tvub *script)
{
    if (!script)
        return;
    const zo_tvubinstruction *end = script->instruction + script->nbinstruction;
    for (int32_t i = 0; i < script->nbinstruction; i++) {
        zo_tvubinstruction *ins = &script->instruction[i];
        ins->form = FORM_handler;
        ins->target = ins->exec ? vub_decodetarget(script, ins) : nullptr;
    }
    // the gotos' own targets are known before anything is taken past them
    for (int32_t i = 0; i < script->nbinstruction; i++) {
        zo_tvubinstruction *ins = &script->instruction[i];
        ins->form = vub_decodeform(ins);
        // If instruction 3 is followed by a goto to 10, the next record of 3 is 10. The goto at 4
        // is decoded all the same, because a return number or a handler's jump can still land on
        // it. The last instruction gets the record past the end, so the loop needs no bounds test
        // when it moves on.
        ins->next = ins + 1 < end ? vub_pastgotos(script, ins + 1) : &vub_pastend;
    }
    for (int32_t i = 0; i < script->nbinstruction; i++) {
        zo_tvubinstruction *ins = &script->instruction[i];
        // A call is left out because its target must stay the instruction its operand names.
        if (ins->target && ins->id != ZO_VUBID_callfunction)
            ins->target = vub_pastgotos(script, ins->target);
    }
}

// ---------------------------------------------------------------------------
// The loop

static inline intptr_t *vub_slotof(const zo_tvuboperand *op)
{
    // For a plain variable lvalue is the address of its value slot, not a value. Resolution sets
    // it, so the form is valid only while that address is.
    return (intptr_t *)op->lvalue;
}

static inline int32_t vub_var(const zo_tvuboperand *op)
{
    return zo_vub_slotint(*vub_slotof(op));
}

static inline void vub_setvar(const zo_tvuboperand *op, int32_t v)
{
    *vub_slotof(op) = zo_vub_intslot(v);
}

static inline int32_t vub_wrapadd(int32_t a, int32_t b)
{
    // Unsigned arithmetic makes overflow wrap, where signed overflow would be undefined in C++:
    // 2147483647 + 1 gives -2147483648.
    return (int32_t)((uint32_t)a + (uint32_t)b);
}
static inline int32_t vub_wrapsub(int32_t a, int32_t b)
{
    return (int32_t)((uint32_t)a - (uint32_t)b);
}
static inline int32_t vub_wrapmul(int32_t a, int32_t b)
{
    // Keeps the low 32 bits of the product: 65536 * 65536 gives 0.
    return (int32_t)((uint32_t)a * (uint32_t)b);
}

// A data-stack entry into a plain int variable as the entry's type reads; an entry of
// no value type writes nothing.
static inline void vub_entrytovar(const zo_tvuboperand *op, const zo_tvubvariable *entry)
{
    // The unsigned compare also drops negative types. The variable then keeps its old value,
    // though a pop has already removed the entry.
    if ((uint32_t)entry->type <= ZO_VUB_TYPELONG)
        vub_setvar(op, zo_vub_typedint(entry->type, entry->value));
}

// Compiled twice, so that a run without a budget pays nothing for the test. It starts at the
// thread's runinstruction, which must lie in c, and each way out first writes the position and the
// count back. Between two such points the records are out of date, so code added here that reads
// them, or calls something that does, needs VUB_SYNC first.
template <bool Budget> static void vub_loop(zo_tvub *c)
{
    zo_tvubcontainer *g = &zo_vub_container;
    zo_tvubthread *t = &zo_vub_thread;
    const zo_tvubinstruction *base = c->instruction;
    const zo_tvubinstruction *ip = t->runinstruction;
    uint32_t executed = 0; // added to the record's count where the loop hands over

// the position as the thread record keeps it, and the count, for a handler or a report
#define VUB_SYNC()                                                                                 \
    do {                                                                                           \
        t->runindex = (int32_t)(ip - base);                                                        \
        t->runinstruction = (zo_tvubinstruction *)ip;                                              \
        g->nbexecuted += executed;                                                                 \
        executed = 0;                                                                              \
    } while (0)
// Both ways were settled at decoding, past any gotos, so neither needs a test before it is
// followed.
#define VUB_JUMPIF(test) ip = (test) ? ip->target : ip->next

    for (;;) {
        if constexpr (Budget) {
            // The budget is taken before the instruction runs: with budgetleft at 3 three forms
            // run, and the fourth round finds -1, puts it back to 0 and stops without running or
            // counting anything.
            if (--g->budgetleft < 0) {
                g->budgetleft = 0;
                // Stepping past the end costs a unit too, so the budget can run out there. That
                // record isn't in the class's array and ip - base would mean nothing, so the
                // report is given the last instruction instead.
                if (ip == &vub_pastend)
                    ip = base + c->nbinstruction - 1;
                VUB_SYNC();
                zo_vub_execerror("Error: zo_vub_execute() instruction budget spent");
                return;
            }
        }
        // Counted before the form runs, so that a handler or a report sees this instruction
        // included; the two forms that run nothing take it back.
        executed++;
        const zo_tvuboperand *op = ip->operands;
        switch (ip->form) {
        case FORM_goto:
            ip = ip->target;
            break;
        case FORM_movvl:
            vub_setvar(op, op[1].ivalue);
            ip = ip->next;
            break;
        case FORM_movvv:
            vub_setvar(op, vub_var(op + 1));
            ip = ip->next;
            break;
        case FORM_addvl:
            vub_setvar(op, vub_wrapadd(vub_var(op), op[1].ivalue));
            ip = ip->next;
            break;
        case FORM_addvv:
            vub_setvar(op, vub_wrapadd(vub_var(op), vub_var(op + 1)));
            ip = ip->next;
            break;
        case FORM_subvl:
            vub_setvar(op, vub_wrapsub(vub_var(op), op[1].ivalue));
            ip = ip->next;
            break;
        case FORM_subvv:
            vub_setvar(op, vub_wrapsub(vub_var(op), vub_var(op + 1)));
            ip = ip->next;
            break;
        case FORM_mulvl:
            vub_setvar(op, vub_wrapmul(vub_var(op), op[1].ivalue));
            ip = ip->next;
            break;
        case FORM_mulvv:
            vub_setvar(op, vub_wrapmul(vub_var(op), vub_var(op + 1)));
            ip = ip->next;
            break;
        case FORM_andvl:
            vub_setvar(op, vub_var(op) & op[1].ivalue);
            ip = ip->next;
            break;
        case FORM_andvv:
            vub_setvar(op, vub_var(op) & vub_var(op + 1));
            ip = ip->next;
            break;
        case FORM_orvl:
            vub_setvar(op, vub_var(op) | op[1].ivalue);
            ip = ip->next;
            break;
        case FORM_orvv:
            vub_setvar(op, vub_var(op) | vub_var(op + 1));
            ip = ip->next;
            break;
        case FORM_xorvl:
            vub_setvar(op, vub_var(op) ^ op[1].ivalue);
            ip = ip->next;
            break;
        case FORM_xorvv:
            vub_setvar(op, vub_var(op) ^ vub_var(op + 1));
            ip = ip->next;
            break;
        case FORM_ifequvl:
            VUB_JUMPIF(vub_var(op) == op[1].ivalue);
            break;
        case FORM_ifequvv:
            VUB_JUMPIF(vub_var(op) == vub_var(op + 1));
            break;
        case FORM_ifnotequvl:
            VUB_JUMPIF(vub_var(op) != op[1].ivalue);
            break;
        case FORM_ifnotequvv:
            VUB_JUMPIF(vub_var(op) != vub_var(op + 1));
            break;
        case FORM_ifgreatvl:
            VUB_JUMPIF(vub_var(op) > op[1].ivalue);
            break;
        case FORM_ifgreatvv:
            VUB_JUMPIF(vub_var(op) > vub_var(op + 1));
            break;
        case FORM_ifgreatequvl:
            VUB_JUMPIF(vub_var(op) >= op[1].ivalue);
            break;
        case FORM_ifgreatequvv:
            VUB_JUMPIF(vub_var(op) >= vub_var(op + 1));
            break;
        case FORM_iflowvl:
            VUB_JUMPIF(vub_var(op) < op[1].ivalue);
            break;
        case FORM_iflowvv:
            VUB_JUMPIF(vub_var(op) < vub_var(op + 1));
            break;
        case FORM_iflowequvl:
            VUB_JUMPIF(vub_var(op) <= op[1].ivalue);
            break;
        case FORM_iflowequvv:
            VUB_JUMPIF(vub_var(op) <= vub_var(op + 1));
            break;
        case FORM_pushv:
        case FORM_pushl: {
            // The records are written back only on this slow path. A nonzero answer from
            // zo_vub_dataroom ends the run with nothing pushed.
            if (g->datastacktop >= g->datastacksize) {
                VUB_SYNC();
                if (zo_vub_dataroom(1, 0, "'push'") != 0)
                    return;
            }
            // Taken after the room check, because a stack that grows may move and a pointer from
            // before would be stale.
            zo_tvubvariable *entry = g->datastack + g->datastacktop++;
            entry->type = ZO_VUB_TYPEINT;
            entry->value = zo_vub_intslot(ip->form == FORM_pushv ? vub_var(op) : op->ivalue);
            ip = ip->next;
            break;
        }
        case FORM_popv:
        case FORM_popdrop:
            if (g->datastacktop <= 0) {
                VUB_SYNC();
                zo_vub_execerror("Error: 'pop' stackdata empty");
                return;
            }
            // The entry is read after the top has moved below it; that works because nothing is
            // pushed in between.
            g->datastacktop--;
            if (ip->form == FORM_popv)
                vub_entrytovar(op, g->datastack + g->datastacktop);
            ip = ip->next;
            break;
        case FORM_getvl: {
            int32_t d = op[1].ivalue;
            // Depth 0 is the top entry, so the valid range is 0 to datastacktop - 1, and an empty
            // stack refuses every depth.
            if (d < 0 || d >= g->datastacktop) {
                VUB_SYNC();
                zo_vub_execerror("Error: 'get' index out of range");
                return;
            }
            // Copies without popping: with 5 entries and depth 1 it reads entry 3.
            vub_entrytovar(op, g->datastack + (g->datastacktop - 1 - d));
            ip = ip->next;
            break;
        }
        case FORM_pushreg: {
            // The sum is made in 64 bits so that it can't overflow when the top is near the int
            // limit.
            if ((int64_t)g->datastacktop + 3 > g->datastacksize) {
                VUB_SYNC();
                if (zo_vub_dataroom(3, 3, "'pushreg'") != 0)
                    return;
            }
            // A register is three neighbouring entries at the start of the shared variables, its
            // int, float and long parts: register 2 is entries 6, 7 and 8.
            const zo_tvubvariable *part = g->variables + 3 * op->ivalue;
            zo_tvubvariable *entry = g->datastack + g->datastacktop;
            // Each part is converted from the type it has now to the fixed type of its place, so
            // the three entries lie on the stack as int, float, long from the bottom up.
            // FORM_popreg counts on that order.
            entry[0].type = ZO_VUB_TYPEINT;
            entry[0].value = zo_vub_intslot(zo_vub_typedint(part[0].type, part[0].value));
            entry[1].type = ZO_VUB_TYPEFLOAT;
            entry[1].value = zo_vub_floatslot(zo_vub_typedfloat(part[1].type, part[1].value));
            entry[2].type = ZO_VUB_TYPELONG;
            entry[2].value = zo_vub_typedlong(part[2].type, part[2].value);
            g->datastacktop += 3;
            ip = ip->next;
            break;
        }
        case FORM_popreg: {
            // All three entries must be there; with two on the stack the run ends and both stay.
            if (g->datastacktop < 3) {
                VUB_SYNC();
                zo_vub_execerror("Error: 'popreg' stackdata empty");
                return;
            }
            g->datastacktop -= 3;
            // Taken after the top has dropped by 3, so entry[0] is the lowest of the three and
            // matches the part that FORM_pushreg wrote first.
            const zo_tvubvariable *entry = g->datastack + g->datastacktop;
            zo_tvubvariable *part = g->variables + 3 * op->ivalue;
            zo_vub_entrytovariable(&part[2], &entry[2]);
            zo_vub_entrytovariable(&part[1], &entry[1]);
            zo_vub_entrytovariable(&part[0], &entry[0]);
            ip = ip->next;
            break;
        }
        case FORM_setreg: {
            zo_tvubvariable *part = g->variables + 3 * op->ivalue;
            // All three readings are made before any part is written, since the source may itself
            // be a part of this register. The types of the parts are left as they are.
            int32_t i = zo_vub_getint(op + 1);
            float f = zo_vub_getfloat(op + 1);
            intptr_t l = zo_vub_getlong(op + 1);
            part[0].value = zo_vub_intslot(i);
            part[1].value = zo_vub_floatslot(f);
            part[2].value = l;
            ip = ip->next;
            break;
        }
        case FORM_setregv: {
            zo_tvubvariable *part = g->variables + 3 * op->ivalue;
            int32_t v = vub_var(op + 1);
            part[0].value = zo_vub_intslot(v);
            // The float part can differ from the int: a float has 24 significant bits, so 16777217
            // is stored as 16777216.
            part[1].value = zo_vub_floatslot((float)v);
            part[2].value = (intptr_t)v;
            ip = ip->next;
            break;
        }
        case FORM_callfunction: {
            // Operand 0 is the function, so n operands carry n - 1 arguments.
            int32_t n = ip->nboperand;
            // One test covers both stacks, and the slow path then asks for room in each. The data
            // stack is asked for n + 1 entries, two more than the arguments fill.
            if (g->callstacktop >= g->callstacksize ||
                (int64_t)g->datastacktop + n + 1 > g->datastacksize) {
                VUB_SYNC();
                if (zo_vub_callroom("'callfunction'", ip->line, c->name) != 0 ||
                    zo_vub_dataroom(n + 1, n, "callfunction()") != 0)
                    return;
            }
            zo_tvubvariable *entry = g->datastack + g->datastacktop;
            // Arguments go up in order, the first one deepest. With the top at 10 and n = 3,
            // operands 1 and 2 go to entries 10 and 11 and the top becomes 12. It moves after all
            // of them are written.
            for (int32_t k = 1; k < n; k++)
                zo_vub_putstack(entry + k - 1, op + k);
            g->datastacktop += n - 1;
            // The return number is an index, not a record, and isn't taken past gotos: a call at 7
            // pushes 8, and if 8 is a goto it runs and counts when the function returns.
            zo_vub_pushcall((int32_t)(ip - base) + 1);
            ip = ip->target;
            break;
        }
        case FORM_return:
            // Runs before the call stack is looked at, so the result is set even when this return
            // ends the whole run.
            zo_vub_resultof(op);
            [[fallthrough]];
        case FORM_ret: {
            int32_t top = g->callstacktop;
            // An empty call stack, or -1 on top of it, ends this run. The -1 isn't popped here. It
            // has to be tested before the range check below, which would otherwise take it for a
            // bad number.
            if (top == 0 || g->callstack[top - 1] == -1) {
                VUB_SYNC();
                return;
            }
            int32_t back = g->callstack[top - 1];
            // Catches numbers outside the class, including the one pushed by a call that is the
            // last instruction. The number is popped before zo_vub_badjump is called, with the
            // position still on the returning instruction.
            if ((uint32_t)back >= (uint32_t)c->nbinstruction) {
                VUB_SYNC();
                g->callstacktop--;
                zo_vub_badjump();
                return;
            }
            g->callstacktop--;
            ip = base + back;
            break;
        }
        case FORM_peekint: {
            const void *at = (const void *)zo_vub_getlong(op);
            int32_t offset = zo_vub_getint(op + 1);
            int32_t v = 0;
            // A null address reads as 0. The offset is in bytes, and memcpy allows an address that
            // isn't aligned for an int.
            if (at)
                std::memcpy(&v, (const unsigned char *)at + offset, sizeof v);
            zo_vub_resultint(v);
            ip = ip->next;
            break;
        }
        case FORM_pokeint: {
            void *at = (void *)zo_vub_getlong(op);
            int32_t offset = zo_vub_getint(op + 1);
            int32_t v = zo_vub_getint(op + 2);
            // With a null address nothing is written and the run goes on.
            if (at)
                std::memcpy((unsigned char *)at + offset, &v, sizeof v);
            ip = ip->next;
            break;
        }
        case FORM_pastend:
            // VUB_SYNC can't be used, since ip points at the shared record past the end and not
            // into the class; the position is set by hand to one past the last instruction.
            g->nbexecuted += executed - 1; // moving past the end runs nothing
            t->runindex = c->nbinstruction;
            t->runinstruction = c->instruction + c->nbinstruction;
            zo_vub_canrun(c);
            return;
        case FORM_nohandler:
            executed--; // nothing runs
            VUB_SYNC();
            zo_vub_canrun(c);
            return;
        case FORM_handler: {
            // The handler works from the thread record and may start another run, which adds to
            // the same count. Writing the count back and clearing it first keeps it from being
            // added twice.
            VUB_SYNC();
            if (ip->exec() != 0)
                return;
            // a handler moves on, jumps, or ran other code and came back
            c = t->runclass;
            // The handler may have left another class running, so base must follow c; with the old
            // base the next written position would be wrong.
            base = c->instruction;
            ip = t->runinstruction;
            // The index is tested before ip is followed, because a handler can leave the position
            // outside the class.
            if ((uint32_t)t->runindex >= (uint32_t)c->nbinstruction) {
                zo_vub_canrun(c);
                return;
            }
            break;
        }
        default:
            __builtin_unreachable(); // decoding gives every record one of the forms
        }
    }
#undef VUB_SYNC
#undef VUB_JUMPIF
}

void zo_vub_runfast(zo_tvub *script)
{
    // Tested once for the whole run: a budget of 0 or less means no limit, and a budget set while
    // the loop is running isn't noticed until the next call. budgetleft isn't filled here, so it
    // must be ready beforehand, as must the thread's position and the decoded forms.
    if (zo_vub_container.budget > 0)
        vub_loop<true>(script);
    else
        vub_loop<false>(script);
}
