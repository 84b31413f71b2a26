// Script functions and variables: the declaration directives, the prologue that
// function emits (registers saved, arguments loaded), the epilogue of endfunction, and
// dim for globals and for locals held in registers 64 and up.
#include "engine/script/compiler/zo_vubcompiler.h"

#include <cstring>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_vubline.h"

// Registers of locals end below the scratch register 127.
enum { CU_LASTLOCAL = ZO_VUBCOMPILER_SCRATCH - 1 };

// Reports the message with its line and gives back 0, the failure result of the handlers here, so
// that a failed check is one return statement.
static int32_t cu_fail(const char *message, int32_t linenumber, const char *line)
{
    zo_vub_compileerror(message, linenumber, line);
    return 0;
}

static int32_t cu_equal(const char *a, const char *b)
{
    return zo_vub_compilesame(a, b);
}

// Must come before the matching function line: zo_vub_compilefunction looks the name up among the
// declared functions and takes the parameter count and the signature from there.
int32_t zo_vub_compiledeclarefunction(zo_tvub *script, char *line, int32_t linenumber)
{
    return zo_vub_compiledeclare(script, line, linenumber, ZO_VUBCOMPILER_DECLAREFUNCTION,
                                 "declarefunction");
}

int32_t zo_vub_compiledeclarevubfunction(zo_tvub *script, char *line, int32_t linenumber)
{
    return zo_vub_compiledeclare(script, line, linenumber, ZO_VUBCOMPILER_DECLAREVUBFUNCTION,
                                 "declarevubfunction");
}

// Blocks are counted per kind in the shared state, and one open block of one kind is enough for a
// yes. function and dim refuse to run then; endfunction makes its own check because it needs a
// message for each kind.
static int32_t cu_anyblockopen()
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    return st->nbif > 0 || st->nbfor > 0 || st->nbwhile > 0 || st->nbdo > 0 || st->nbselect > 0;
}

// Ties a variable name to the class type it was declared with, by storing the type's index in
// classtypetexts as the user value of the name. Types that are not class types are passed over
// without an error. A name already in the table keeps its entry and gets the new index, so the
// latest declaration wins.
static void cu_useclass(const char *name, const char *type)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (!st->classtypetexts)
        return;
    int32_t c = zo_stringarray_getstringindex(st->classtypetexts, type);
    if (c < 0)
        return;
    if (!st->usedclassnames)
        st->usedclassnames = zo_stringarray_new();
    int32_t e = zo_stringarray_getstringindex(st->usedclassnames, name);
    if (e < 0)
        e = zo_stringarray_insertstring(st->usedclassnames, name);
    zo_stringarray_setuservalue(st->usedclassnames, e, c);
}

// Inserts a zeroed local at the front or the back of the list. The position matters because
// endfunction derives the order of its pops from it. The insertion may move the array, so use the
// returned pointer only until the next local is added.
static zo_tvubcompilelocal *cu_addlocal(int32_t front)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_tvubcompilelocal *l = (zo_tvubcompilelocal *)zo_array_insertcelldebug(
        &st->nblocal, (void **)&st->locals, (int32_t)sizeof(zo_tvubcompilelocal),
        front ? 0 : st->nblocal, __FILE__, __LINE__);
    std::memset(l, 0, sizeof *l);
    return l;
}

// Register class of a value kind: 0 $d, 1 $f, 2 $a.
static int32_t cu_class(int32_t kind)
{
    // The kind itself is returned as the class, so the float and long kinds must keep the values 1
    // and 2 that index nextlocal. Every other kind shares class 0 with int.
    return kind == ZO_VUBCOMPILER_KINDFLOAT || kind == ZO_VUBCOMPILER_KINDLONG ? kind : 0;
}

// The next local register of the class into reg; 0 when the class is used up.
static int32_t cu_takeregister(int32_t cls, char *reg)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    // Each class counts on its own from 64 to 126, which gives 63 locals per class. Nothing is
    // taken when the class is full, so the caller can still fail cleanly.
    if (st->nextlocal[cls] > CU_LASTLOCAL)
        return 0;
    zo_vub_compileregister(reg, cls, st->nextlocal[cls]++);
    return 1;
}

// Queued lines run last in, first out: the line queued last is compiled first. The callers
// therefore build the prologue and the epilogue backwards, starting with the line that has to run
// last.
static void cu_pushline(const char *head, const char *tail)
{
    char line[ZO_VUB_NAMESIZE];
    zo_str_copy(line, head);
    zo_str_append(line, tail);
    zo_vub_compilepushmacroinstruction(line);
}

// Opens a function. For two parameters a and b the queued lines run as: label, push of b's
// register, push of a's register, get b,2 and get a,3. The locals list is filled in step with
// this, so that endfunction can undo it.
int32_t zo_vub_compilefunction(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (st->currentfunction != -1)
        return cu_fail("Error: 'function', can not be used in a function", linenumber, line);
    // a block of the main code would count as open inside the function
    if (cu_anyblockopen())
        return cu_fail("Error: 'function', can not be used in a block", linenumber, line);
    // A ret or return compiled earlier, in the main code for example, has set this flag too. Left
    // set, it would make the first dim of the new function fail.
    st->returnflags = 0;
    char name[ZO_VUB_NAMESIZE];
    name[0] = 0;
    zo_vub_getfield(name, line, 1);
    zo_vub_compilecheckalldefine(script, name);
    int32_t f = st->functionnames ? zo_stringarray_getstringindex(st->functionnames, name) : -1;
    if (f < 0 || f >= st->nbfunction)
        return cu_fail("Error: 'function', function not declared.", linenumber, line);
    int32_t n = st->functions[f].nbparam;
    // The function name is an operand as well, so a function declared with two parameters needs
    // three.
    if (zo_vub_compilecheckinstruction(line, n + 1) != 0)
        return cu_fail("Error: 'function', invalid argument", linenumber, line);
    // Tested against the size of one class, 126 - 64 + 1 = 63, so the parameters fit even when
    // they all share a class. This comes before anything is queued or added.
    if (n > CU_LASTLOCAL - ZO_VUBCOMPILER_FIRSTLOCAL + 1)
        return cu_fail("Error: 'function', too many parameters", linenumber, line);

    char operand[ZO_VUB_NAMESIZE], number[ZO_VUB_NAMESIZE];
    for (int32_t k = 1; k <= n; k++) {
        zo_vub_getfield(operand, line, k + 1);
        zo_vub_compilecheckalldefine(script, operand);
        zo_str_copy(number, operand);
        zo_str_append(number, ",");
        // The get lines run after n registers were pushed on top of the n arguments. With n = 2,
        // depths 0 and 1 hold the saved registers, parameter 2 is at depth 2 and parameter 1 at
        // depth 3, hence 2n - k.
        zo_str_appenddec(number, 2 * n - k);
        cu_pushline("get ", number);
    }
    const char *signature = st->functions[f].signature;
    for (int32_t k = 1; k <= n; k++) {
        char type[ZO_VUB_NAMESIZE], reg[ZO_VUB_NAMESIZE];
        int32_t kind = zo_vub_getfunctionparamtype(script, name, k - 1);
        if (!cu_takeregister(cu_class(kind), reg))
            return cu_fail("Error: 'function', too many parameters", linenumber, line);
        // Inserting at the front reverses the parameters: after a and b the list reads b, a. The
        // push lines are reversed by the queue in the same way, which lets the epilogue pop in the
        // opposite order to the pushes.
        zo_tvubcompilelocal *l = cu_addlocal(1);
        zo_vub_getfield(l->name, line, k + 1);
        zo_vub_compilecheckdefine(script, l->name);
        zo_str_copy(l->reg, reg);
        // The type of parameter k is field 2k + 1 of the signature: field 3 for the first, field 5
        // for the second. A signature without that field means int.
        if (zo_vub_getfield(type, signature, 2 * k + 1) < 0)
            zo_str_copy(type, "int");
        zo_vub_compilecheckdefine(script, type);
        zo_str_copy(l->type, type);
        cu_pushline("push ", reg);
        cu_useclass(l->name, type);
    }
    // One placeholder per parameter, named 0, goes ahead of the real locals. Each gives the
    // epilogue one more pop, after the saved registers are back, to take the caller's arguments
    // off the stack.
    for (int32_t k = 1; k <= n; k++) {
        zo_tvubcompilelocal *l = cu_addlocal(1);
        zo_str_copy(l->name, "0");
        zo_str_copy(l->reg, "0");
        zo_str_copy(l->type, "int");
    }
    // Queued last so that it runs first: a call must enter ahead of the register saves.
    cu_pushline("label ", name);
    st->currentfunction = f;
    st->functionlabel = st->labelcounter;
    return 1;
}

static void cu_freelocals()
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_array_freedebug(&st->nblocal, (void **)&st->locals, __FILE__, __LINE__);
}

// Closes the function and queues its epilogue, last line first. A failed check returns before the
// locals, the register counters or currentfunction are touched, so the function then still counts
// as open.
int32_t zo_vub_compileendfunction(zo_tvub *, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 0) != 0)
        return cu_fail("Error: 'endfunction', invalid argument.", linenumber, line);
    if (st->currentfunction == -1)
        return cu_fail("Error: 'endfunction', with no starting 'function'.", linenumber, line);
    struct {
        int32_t *count;
        void **cells;
        const char *message;
    } blocks[] = {
        {&st->nbif, (void **)&st->ifstack, "Error: 'endfunction', 'if' used without 'endif'"},
        {&st->nbfor, (void **)&st->forstack, "Error: 'endfunction', 'for' used without 'next'."},
        {&st->nbwhile, (void **)&st->whilestack,
         "Error: 'endfunction', 'while' used without 'wend'."},
        {&st->nbdo, (void **)&st->dostack, "Error: 'endfunction', 'do' used without 'loopwhile'."},
        {&st->nbselect, (void **)&st->selectstack,
         "Error: 'endfunction', 'select' used without 'endselect'."}};
    // The kinds are tested in table order and only the first one found open is dropped and
    // reported.
    for (auto &b : blocks)
        if (*b.count > 0) {
            zo_array_freedebug(b.count, b.cells, __FILE__, __LINE__);
            return cu_fail(b.message, linenumber, line);
        }

    zo_vub_compilepushmacroinstruction("ret");
    // For parameters a, b and a later dim c, the list is 0, 0, b, a, c. Queued in that order, the
    // pops run as c, a, b, 0, 0 and then ret, the exact reverse of the pushes b, a, c.
    for (int32_t i = 0; i < st->nblocal; i++) {
        const zo_tvubcompilelocal &l = st->locals[i];
        cu_pushline("pop ", l.reg);
        // The placeholders have no name in the script and are left out of the check. An unused
        // local is only a warning, and the function is still completed.
        if (!cu_equal(l.name, "0") && l.use < 1) {
            char message[ZO_VUB_NAMESIZE];
            zo_str_copy(message, "Warning: 'endfunction', local variable not used: ");
            zo_str_append(message, l.name);
            zo_str_append(message, ".");
            zo_vub_compileerror(message, linenumber, line);
        }
    }
    // The pops are already queued as text, so the list can go. With it empty, a return in the main
    // code compiles to the plain instruction again instead of a jump to an epilogue.
    cu_freelocals();
    for (int32_t i = 0; i < st->nbstringlocal; i++)
        zo_vub_compilepushmacroinstruction("popstring");
    char label[ZO_VUB_NAMESIZE];
    zo_str_copy(label, "label ");
    // Needs currentfunction, which is cleared further down. The text must match the <function>@end
    // target that zo_vub_compilereturn builds.
    zo_str_append(label, zo_stringarray_getstring(st->functionnames, st->currentfunction));
    zo_str_append(label, "@end");
    zo_vub_compilepushmacroinstruction(label);
    for (int32_t &next : st->nextlocal)
        next = ZO_VUBCOMPILER_FIRSTLOCAL;
    st->nbstringlocal = 0;
    st->currentfunction = -1;
    st->returnflags = 0;
    return 1;
}

// The order is relied on by position in zo_vub_compiledim: 4 is string, 0 and 1 give the int and
// float classes, and both long and void fall into class 2.
static const char *const cu_types[] = {"int", "float", "long", "void", "string"};

// A global variable of the class: an entry of the shared variable table, cloned for
// every object that runs the class.
static void cu_globalvariable(zo_tvub *script, const char *name, int32_t type)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    zo_tvubvariable *v = (zo_tvubvariable *)zo_array_insertcelldebug(
        &g->nbvariable, (void **)&g->variables, (int32_t)sizeof(zo_tvubvariable), g->nbvariable,
        __FILE__, __LINE__);
    v->type = type;
    v->value = 0;
    if (!g->variablename)
        g->variablename = zo_stringarray_new();
    zo_stringarray_insertstring(g->variablename, name);
    // The class does not hold the variable itself but its index in the shared table. The new entry
    // was appended before this, so with five entries present earlier the index stored is 5.
    int32_t *cell = (int32_t *)zo_array_insertcelldebug(
        &script->nbvariable, (void **)&script->variable, (int32_t)sizeof(int32_t),
        script->nbvariable, __FILE__, __LINE__);
    *cell = g->nbvariable - 1;
}

int32_t zo_vub_compiledim(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 2) != 0)
        return cu_fail("Error: 'dim', invalid argument.", linenumber, line);
    int32_t infunction = st->currentfunction != -1;
    // a push inside a block would run once per pass while the epilogue pops once
    if (infunction && (st->returnflags || cu_anyblockopen()))
        return cu_fail("Error: 'dim', must be used at the begining of a function.", linenumber,
                       line);
    // Between the start and end of an enum or a type, the same keyword declares a member, so the
    // line is handed on before its type is checked here.
    if (st->inenum || st->opentype != -1)
        return zo_vub_compiledimdeclaration(script, line, linenumber);
    char name[ZO_VUB_NAMESIZE], type[ZO_VUB_NAMESIZE], declared[ZO_VUB_NAMESIZE];
    zo_vub_getfield(type, line, 2);
    // Two copies of the type are kept: type is resolved until it must equal one of the five base
    // words, while declared is what the type table and the class lookup are asked for.
    zo_str_copy(declared, type);
    zo_vub_compilecheckdefine(script, declared);
    zo_vub_compilecheckalldefine(script, type);
    int32_t t = -1;
    for (int32_t i = 0; i < 5; i++)
        if (cu_equal(type, cu_types[i]))
            t = i;
    if (t < 0)
        return cu_fail("Error: 'dim', invalid argument 2, must be a valid type.", linenumber, line);
    int32_t isstring = t == 4;
    char written[ZO_VUB_NAMESIZE];
    zo_vub_getfield(written, line, 1);

    if (!infunction) {
        if (isstring) {
            if (!zo_vub_compilechecknewname(script, written, name))
                return cu_fail("Error: 'dim', name error.", linenumber, line);
            if (!script->stringname)
                script->stringname = zo_stringarray_new();
            zo_stringarray_insertstring(script->stringname, name);
            // The offset is taken before the text area grows. With 1024 bytes in use, the new
            // string starts at 1024 and its zeroed 512-byte block brings the size to 1536.
            int32_t *cell = (int32_t *)zo_array_insertcelldebug(
                &script->nbstringentry, (void **)&script->stringoffset, (int32_t)sizeof(int32_t),
                script->nbstringentry, __FILE__, __LINE__);
            *cell = script->stringdatasize;
            char empty[ZO_VUB_NAMESIZE];
            std::memset(empty, 0, sizeof empty);
            zo_array_insertarraydebug(&script->stringdatasize, (void **)&script->stringdata, 1,
                                      script->stringdatasize, ZO_VUB_NAMESIZE, empty, __FILE__,
                                      __LINE__);
        } else {
            char plain[ZO_VUB_NAMESIZE], qualified[ZO_VUB_NAMESIZE];
            zo_str_copy(plain, written);
            zo_vub_compilecheckdefine(script, plain);
            zo_str_copy(qualified, script->name);
            zo_str_append(qualified, "::");
            zo_str_append(qualified, plain);
            if (!zo_vub_compilechecknewname(script, qualified, name))
                return cu_fail("Error: 'dim', name error.", linenumber, line);
            // Codes 0 to 2 are int, float, and long or void. A declared type found in the type
            // table replaces them with 3 plus its index, so the first such type is 3.
            int32_t code = t == 0 ? 0 : t == 1 ? 1 : 2;
            int32_t declaredtype = zo_vub_compilegettype(declared);
            if (declaredtype >= 0)
                code = 3 + declaredtype;
            cu_globalvariable(script, name, code);
        }
    } else if (isstring) {
        char reg[ZO_VUB_NAMESIZE];
        zo_str_copy(name, written);
        zo_vub_compilecheckalldefine(script, name);
        // A string local takes a register of the long class as well as an entry pushed by
        // pushstring. The register is claimed first, so a full class fails with nothing queued.
        if (!cu_takeregister(ZO_VUBCOMPILER_KINDLONG, reg))
            return cu_fail("Error: 'dim', too many local variables.", linenumber, line);
        cu_pushline("pushstring ", name);
        st->nbstringlocal++;
        zo_tvubcompilelocal *l = cu_addlocal(0);
        zo_str_copy(l->name, name);
        zo_str_copy(l->reg, reg);
        zo_str_copy(l->type, "void");
        // The warning in endfunction goes by a use count below 1. Starting at -1, a string local
        // needs two uses to pass where others need one, since the pushstring line queued above
        // names the local itself.
        l->use = -1;
        // Queued after pushstring and so run before it: the old register content is saved before
        // the string is set up.
        cu_pushline("push ", reg);
    } else {
        char reg[ZO_VUB_NAMESIZE];
        zo_str_copy(name, written);
        zo_vub_compilecheckalldefine(script, name);
        int32_t cls = t == 0 ? 0 : t == 1 ? 1 : 2;
        if (!cu_takeregister(cls, reg))
            return cu_fail("Error: 'dim', too many local variables.", linenumber, line);
        zo_tvubcompilelocal *l = cu_addlocal(0);
        zo_str_copy(l->name, name);
        zo_str_copy(l->reg, reg);
        zo_str_copy(l->type, declared);
        cu_pushline("push ", reg);
    }
    cu_useclass(written, declared);
    return 1;
}
