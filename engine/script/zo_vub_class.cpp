// Script classes: the runtime and thread records, class records and their release,
// link groups, the shared variable table with its registers, the stacks, and the
// runtime's error report.
#include "engine/script/zo_vub.h"

#include <cstddef>
#include <vector>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vub_internal.h"
#include "engine/winbox/zo_winbox.h"

// Keeps the list of loaded script classes and the tables they share in one global container. A
// record made by zo_vub_newclass enters the list in zo_vub_insertclass, which readies the
// registers, has references resolved and gives the class a link group of its own. Variables live
// in one shared table and a class holds just their numbers, so taking a class out renumbers the
// lists of the others. Release keeps a fixed order: off the list, references from other classes
// undone, variables removed, data freed, groups left, record freed. The stacks go with the last
// listed class, the variable table in zo_vub_releaseifempty.
zo_tvubcontainer zo_vub_container;
zo_tvubcontainer *const ptr_tvubcontainer = &zo_vub_container;
zo_tvubthread zo_vub_thread;
zo_tvubthread *const ptr_tvubthread = &zo_vub_thread;

// Prints the title, the line number and, unless null, the detail as separate red console lines.
void zo_vub_error(const char *title, const char *detail, int32_t line)
{
    char text[ZO_STR_SIZE];
    // Seven characters are the length of "Warning", so "Warning: unused" is printed without being
    // counted, while "Error: stack" raises nberror.
    zo_str_middle(text, title ? title : "", 0, 7);
    if (zo_str_cmpcase(text, "Warning") != 0)
        ptr_tvubcontainer->nberror++;
    zo_str_copy(text, title);
    zo_winbox_printcolorconsol(text, ZO_VUB_RED);
    zo_str_copy(text, "Line:");
    zo_str_appenddec(text, line);
    zo_winbox_printcolorconsol(text, ZO_VUB_RED);
    if (detail) {
        zo_str_copy(text, detail);
        zo_winbox_printcolorconsol(text, ZO_VUB_RED);
    }
}

// The record comes back outside the class list with one reference counted. zo_vub_insertclass
// lists it, and zo_vub_releaseclassfull frees it without reading refcount.
zo_tvub *zo_vub_newclass(const char *name)
{
    zo_tvub *c = (zo_tvub *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tvub), __FILE__, __LINE__);
    zo_str_copy(c->name, name);
    c->refcount = 1;
    return c;
}

// Compares addresses and never reads through script, so a pointer to a released class may be asked
// about. It answers 0 unless a newer class has taken the same address.
int32_t zo_vub_isclass(const zo_tvub *script)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    // Without this test null would match g->compiling whenever no class is being compiled.
    if (!script)
        return 0;
    if (script == g->compiling)
        return 1;
    for (int32_t i = 0; i < g->nbclass; i++)
        if (g->classes[i] == script)
            return 1;
    return 0;
}

// The position holds until the list next changes. A class that is still compiling gives -1 here
// although zo_vub_isclass accepts it.
int32_t zo_vub_getclassindex(const zo_tvub *script)
{
    for (int32_t i = 0; i < ptr_tvubcontainer->nbclass; i++)
        if (ptr_tvubcontainer->classes[i] == script)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Link groups

int32_t zo_vub_newlinkgroup()
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    // No field is set afterwards, so the group relies on the inserted cell being cleared.
    // Inserting can move g->links, so keep group numbers across this call, not pointers.
    zo_array_insertcelldebug(&g->nblink, (void **)&g->links, (int32_t)sizeof(zo_tvublinkgroup),
                             g->nblink, __FILE__, __LINE__);
    return g->nblink - 1;
}

// The group number is not checked, and a class added twice is listed twice; vub_leavegroups
// removes both entries.
void zo_vub_linkgroupadd(int32_t group, zo_tvub *script)
{
    zo_tvublinkgroup *l = &ptr_tvubcontainer->links[group];
    zo_tvub **cell = (zo_tvub **)zo_array_insertcelldebug(&l->nbclass, (void **)&l->classes,
                                                          (int32_t)sizeof(zo_tvub *), l->nbclass,
                                                          __FILE__, __LINE__);
    *cell = script;
}

// Groups after this one move down by one, so a number held for a later group is stale after the
// call.
void zo_vub_deletelinkgroup(int32_t group)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    // The member array goes first because the group's cell holds the pointer to it.
    zo_array_freedebug(&g->links[group].nbclass, (void **)&g->links[group].classes, __FILE__,
                       __LINE__);
    zo_array_deletecelldebug(&g->nblink, (void **)&g->links, (int32_t)sizeof(zo_tvublinkgroup),
                             group, __FILE__, __LINE__);
}

int32_t zo_vub_linkgroupholds(int32_t group, const zo_tvub *script)
{
    const zo_tvublinkgroup *l = &ptr_tvubcontainer->links[group];
    for (int32_t i = 0; i < l->nbclass; i++)
        if (l->classes[i] == script)
            return 1;
    return 0;
}

// Gives the lowest-numbered group when the class belongs to several, and -1 when it belongs to
// none.
int32_t zo_vub_getlinkgroup(const zo_tvub *script)
{
    for (int32_t i = 0; i < ptr_tvubcontainer->nblink; i++)
        if (zo_vub_linkgroupholds(i, script))
            return i;
    return -1;
}

// Removes every membership of the class; a group it leaves empty goes too, so no
// group ever lists a released class.
static void vub_leavegroups(const zo_tvub *script)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    // Both loops run backwards because a deletion shifts the later entries down: going up, the
    // entry after a deleted one would be skipped.
    for (int32_t i = g->nblink - 1; i >= 0; i--) {
        zo_tvublinkgroup *l = &g->links[i];
        int32_t removed = 0;
        for (int32_t k = l->nbclass - 1; k >= 0; k--)
            if (l->classes[k] == script) {
                zo_array_deletecelldebug(&l->nbclass, (void **)&l->classes,
                                         (int32_t)sizeof(zo_tvub *), k, __FILE__, __LINE__);
                removed = 1;
            }
        // The removed flag spares groups that were already empty, such as one just made by
        // zo_vub_newlinkgroup. After the deletion l no longer points at this group.
        if (removed && l->nbclass == 0)
            zo_vub_deletelinkgroup(i);
    }
}

// ---------------------------------------------------------------------------
// The shared variable table and the stacks

void zo_vub_createregisters()
{
    // Registers are made once per table, while it has no variables, so they take the lowest
    // numbers and a later call returns at once.
    zo_tvubcontainer *g = ptr_tvubcontainer;
    if (g->nbvariable != 0)
        return;
    if (!g->variablename)
        g->variablename = zo_stringarray_new();
    zo_tvubvariable *cells = (zo_tvubvariable *)zo_array_insertblockdebug(
        &g->nbvariable, (void **)&g->variables, (int32_t)sizeof(zo_tvubvariable), 0,
        ZO_VUB_NBREGISTERVARIABLE, __FILE__, __LINE__);
    static const char *const prefix[3] = {"$d", "$f", "$a"};
    for (int32_t n = 0; n < ZO_VUB_NBREGISTER; n++)
        for (int32_t part = 0; part < 3; part++) {
            char name[ZO_STR_SIZE];
            zo_str_copy(name, prefix[part]);
            zo_str_appenddec(name, n);
            zo_stringarray_insertstring(g->variablename, name);
            // Names are inserted in the same order as the cells, which keeps name index and
            // variable number equal. For n = 2 and part = 1, "$f2" belongs to cell 3 * 2 + 1 = 7.
            cells[3 * n + part].type = part; // int, float, long: value 0 in every view
        }
}

// Numbers held in class variable lists are not touched and mean nothing afterwards, so this is for
// when no class needs them. The next zo_vub_createregisters builds a fresh table.
void zo_vub_freevariabletable()
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    zo_stringarray_free(g->variablename);
    g->variablename = nullptr;
    zo_array_freedebug(&g->nbvariable, (void **)&g->variables, __FILE__, __LINE__);
}

// Appends the variable to the shared table and its number to the class's own list. The number is
// not permanent: vub_removevariables lowers it when another class's variables below it go.
int32_t zo_vub_addvariable(zo_tvub *script, const char *name, int32_t type, intptr_t value)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    zo_vub_createregisters();
    // The name goes in first, so a failure leaves both the shared table and the class's list as
    // they were.
    if (zo_stringarray_insertstring(g->variablename, name) < 0)
        return -1; // no name: the table and its names stay parallel
    zo_tvubvariable *cell = (zo_tvubvariable *)zo_array_insertcelldebug(
        &g->nbvariable, (void **)&g->variables, (int32_t)sizeof(zo_tvubvariable), g->nbvariable,
        __FILE__, __LINE__);
    cell->type = type;
    cell->value = value;
    int32_t number = g->nbvariable - 1;
    int32_t *entry = (int32_t *)zo_array_insertcelldebug(
        &script->nbvariable, (void **)&script->variable, (int32_t)sizeof(int32_t),
        script->nbvariable, __FILE__, __LINE__);
    *entry = number;
    return number;
}

// Numbers in a class's variable list move down by the count of removed numbers below
// them (below[v] for number v).
static void vub_lowernumbers(zo_tvub *c, const std::vector<int32_t> &below)
{
    for (int32_t i = 0; i < c->nbvariable; i++) {
        int32_t v = c->variable[i];
        // A number outside the old table has no entry in below and stays as it is.
        if (v >= 0 && v < (int32_t)below.size())
            c->variable[i] = v - below[(size_t)v];
    }
}

// Removes the class's variables from the shared table in one pass, so that releasing
// a class costs time in proportion to the table, however many variables it had: the
// other entries keep their order, their names go into a new name table in that order
// (lookups answer as after removing the entries one by one), and every other class's
// numbers move down past the removed ones.
static void vub_removevariables(zo_tvub *script)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    int32_t n = g->nbvariable;
    std::vector<char> removed((size_t)n, 0);
    int32_t nbremoved = 0;
    for (int32_t i = 0; i < script->nbvariable; i++) {
        int32_t number = script->variable[i];
        // A number listed twice is counted once, and one outside the table is ignored.
        if (number >= 0 && number < n && !removed[(size_t)number]) {
            removed[(size_t)number] = 1;
            nbremoved++;
        }
    }
    if (nbremoved == 0)
        return;
    std::vector<int32_t> below((size_t)n);
    zo_tstringarray *names = zo_stringarray_new();
    int32_t kept = 0;
    for (int32_t k = 0; k < n; k++) {
        // With 6 variables and numbers 2 and 4 removed, below is 0 for 0 and 1, 1 for 3 and 2 for
        // 5, so 3 becomes 2 and 5 becomes 3.
        below[(size_t)k] = k - kept;
        if (removed[(size_t)k])
            continue;
        int32_t e =
            zo_stringarray_insertstring(names, zo_stringarray_getstring(g->variablename, k));
        // The user value and user id belong to the name entry, so they have to be carried over by
        // hand into the new table.
        zo_stringarray_setuservalue(names, e, zo_stringarray_getuservalue(g->variablename, k));
        zo_stringarray_setuserid(names, e, zo_stringarray_getuserid(g->variablename, k));
        // Packing in place works because kept never exceeds k, so no cell is overwritten before it
        // has been read.
        g->variables[kept++] = g->variables[k];
    }
    // The old names can go only now, since the loop reads them up to its last step.
    zo_stringarray_free(g->variablename);
    g->variablename = names;
    zo_array_deleteblockdebug(&g->nbvariable, (void **)&g->variables,
                              (int32_t)sizeof(zo_tvubvariable), kept, n - kept, __FILE__, __LINE__);
    // The released class keeps its old numbers, as its list is about to be freed. The compiling
    // class is handled separately because it is not in the list.
    for (int32_t i = 0; i < g->nbclass; i++)
        if (g->classes[i] != script)
            vub_lowernumbers(g->classes[i], below);
    if (g->compiling && g->compiling != script)
        vub_lowernumbers(g->compiling, below);
}

// Grows one stack to n entries, keeping those it holds; new entries are cleared.
static void vub_growstack(int32_t *size, void **entries, int32_t entrysize, int32_t n)
{
    // A stack never shrinks here: a request for no more than the present size changes nothing.
    if (n <= *size)
        return;
    uint8_t *block = (uint8_t *)zo_mem_reallocdebug(*entries, n * entrysize, __FILE__, __LINE__);
    // Growing from 4 to 10 entries of 4 bytes clears 24 bytes starting at byte 16, which leaves
    // the old entries alone.
    zo_dsp_fill(block + (size_t)*size * entrysize, 0, (n - *size) * entrysize);
    *entries = block;
    *size = n;
}

void zo_vub_growstacks(int32_t callstacksize, int32_t datastacksize)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    vub_growstack(&g->callstacksize, (void **)&g->callstack, (int32_t)sizeof(int32_t),
                  callstacksize);
    vub_growstack(&g->datastacksize, (void **)&g->datastack, (int32_t)sizeof(zo_tvubvariable),
                  datastacksize);
}

// Sizes and tops are zeroed with the pointers, so zo_vub_growstacks sees empty stacks and starts
// over.
void zo_vub_freestacks()
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    zo_mem_deallocdebug(g->callstack, __FILE__, __LINE__);
    zo_mem_deallocdebug(g->datastack, __FILE__, __LINE__);
    g->callstack = nullptr;
    g->datastack = nullptr;
    g->callstacksize = g->callstacktop = 0;
    g->datastacksize = g->datastacktop = 0;
}

// Takes the class off the list without freeing it. The list's end is tested even if the class was
// not in it, so releasing a class that was only compiling also drops the stacks when no class is
// loaded.
void zo_vub_deletecontainer(zo_tvub *script)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    int32_t index = zo_vub_getclassindex(script);
    if (index >= 0)
        zo_array_deletecelldebug(&g->nbclass, (void **)&g->classes, (int32_t)sizeof(zo_tvub *),
                                 index, __FILE__, __LINE__);
    if (g->nbclass > 0)
        return;
    zo_array_freedebug(&g->nbclass, (void **)&g->classes, __FILE__, __LINE__);
    // Leftover entries have to be reported before zo_vub_freestacks sets both tops to 0. They are
    // reported, not treated as a reason to stop.
    if (g->datastack && g->datastacktop > 0)
        zo_vub_error("Error: zo_vub_deletecontainer() stackdata not empty", "No classes", 0);
    if (g->callstacktop > 0)
        zo_vub_error("Error: zo_vub_deletecontainer() stack not empty", "No classes", 0);
    zo_vub_freestacks();
}

// ---------------------------------------------------------------------------
// Releasing

void zo_vub_freeclassdata(zo_tvub *c)
{
    zo_array_freedebug(&c->nblabel, (void **)&c->label, __FILE__, __LINE__);
    zo_stringarray_free(c->labelname);
    c->labelname = nullptr;
    zo_stringarray_free(c->operandtext);
    c->operandtext = nullptr;
    // Once gathered, the descriptors lie in this one block and the instructions merely point into
    // it, so freeing them one by one as well would release memory twice.
    if (c->operand) {
        zo_mem_deallocdebug(c->operand, __FILE__, __LINE__);
        c->operand = nullptr;
    } else {
        // not gathered yet: every instruction owns its descriptors
        for (int32_t i = 0; i < c->nbinstruction; i++)
            zo_mem_deallocdebug(c->instruction[i].operands, __FILE__, __LINE__);
    }
    // The instruction array must outlast the loop above, which reads the operand pointers from it.
    zo_array_freedebug(&c->nbinstruction, (void **)&c->instruction, __FILE__, __LINE__);
    zo_array_freedebug(&c->nbvariable, (void **)&c->variable, __FILE__, __LINE__);
    zo_array_freedebug(&c->nbstringentry, (void **)&c->stringoffset, __FILE__, __LINE__);
    zo_stringarray_free(c->stringname);
    c->stringname = nullptr;
    zo_array_freedebug(&c->stringdatasize, (void **)&c->stringdata, __FILE__, __LINE__);
    zo_array_freedebug(&c->nbdatalabel, (void **)&c->datalabelcell, __FILE__, __LINE__);
    zo_stringarray_free(c->datalabelname);
    c->datalabelname = nullptr;
    zo_array_freedebug(&c->nbdatacell, (void **)&c->datacell, __FILE__, __LINE__);
    zo_array_freedebug(&c->nbbytelabel, (void **)&c->byteoffset, __FILE__, __LINE__);
    zo_stringarray_free(c->bytelabelname);
    c->bytelabelname = nullptr;
    zo_array_freedebug(&c->bytedatasize, (void **)&c->bytedata, __FILE__, __LINE__);
    zo_winbox_texteditorfree(c->source);
    c->source = nullptr;
}

// Whether an address lies in [base, base + count * size], the end included (a label or
// data label may stand after the last element).
static int32_t vub_within(intptr_t address, const void *base, int32_t count, size_t size)
{
    intptr_t start = (intptr_t)base;
    return address >= start && address <= start + (intptr_t)count * (intptr_t)size;
}

// Whether text is name followed by "::" (letters compared without case).
static int32_t vub_qualifies(const char *text, const char *name)
{
    int32_t n = zo_str_getsize(name);
    char head[ZO_STR_SIZE];
    zo_str_middle(head, text, 0, n);
    // For the name "Foo", "foo::start" passes and "foobar::start" fails at text[3]. The comparison
    // stands first because a match shows that text reaches index n before that character is read.
    return zo_str_cmpcase(head, name) == 0 && text[n] == ':' && text[n + 1] == ':';
}

// Whether a resolved reference of another class names something of c.
static int32_t vub_refersto(const zo_tvub *owner, const zo_tvuboperand *op, const zo_tvub *c)
{
    const char *text = zo_stringarray_getstring(owner->operandtext, op->text);
    if (!text)
        text = "";
    switch (op->kind) {
    case ZO_VUB_KINDCLASS:
    case ZO_VUB_KINDVUBCLASS:
        return op->lvalue == (intptr_t)c;
    case ZO_VUB_KINDCLASSLABEL:
        return vub_qualifies(text, c->name) &&
               vub_within(op->lvalue, c->instruction, c->nbinstruction, sizeof(zo_tvubinstruction));
    case ZO_VUB_KINDCLASSSTRINGENTRY:
        return vub_qualifies(text, c->name) &&
               vub_within(op->lvalue, c->stringdata, c->stringdatasize, 1);
    case ZO_VUB_KINDCLASSDATALABEL:
        return vub_qualifies(text, c->name) &&
               vub_within(op->lvalue, c->datacell, c->nbdatacell, sizeof(int64_t));
    case ZO_VUB_KINDCLASSBYTELABEL:
        return vub_qualifies(text, c->name) &&
               vub_within(op->lvalue, c->bytedata, c->bytedatasize, 1);
    default:
        return 0;
    }
}

// References of other classes into c become unresolved: the integer 0, and script-call
// targets unbound. A later resolution can find their names again in classes loaded
// afterwards. (Operands that named c's variables are settled by that resolution, which
// looks every variable up by name again.)
static void vub_forget(zo_tvub *owner, const zo_tvub *c)
{
    int32_t changed = 0;
    for (int32_t i = 0; i < owner->nbinstruction; i++) {
        zo_tvubinstruction *ins = &owner->instruction[i];
        for (int32_t k = 0; k < ins->nboperand && ins->operands; k++) {
            zo_tvuboperand *op = &ins->operands[k];
            if (!vub_refersto(owner, op, c))
                continue;
            // vub_refersto does not recognise the label operand of a script call, so it is reset
            // here along with the class; otherwise it would keep pointing into the released
            // instructions.
            if (ins->id == ZO_VUBID_callvubfunction && k <= 1 && op->kind < 0) {
                // the class and its label are unbound together
                zo_vub_setoperand(&ins->operands[0], ZO_VUB_KINDVUBCLASS, -1, -1.0f, 0);
                if (ins->nboperand > 1)
                    zo_vub_setoperand(&ins->operands[1], ZO_VUB_KINDVUBLABEL, -1, -1.0f, 0);
            } else {
                zo_vub_setoperand(op, ZO_VUB_KINDINT, 0, 0.0f, 0);
            }
            changed = 1;
        }
    }
    // One decode after all changes is enough, and a class without references into c is left alone.
    if (changed)
        zo_vub_decode(owner);
}

void zo_vub_releaseclass(zo_tvub *script)
{
    zo_vub_releaseclassfull(script, 1);
}

// With forget 0 the references in other classes stay as they are, so the caller must see to it
// that they are not used afterwards. Null is accepted and ignored.
void zo_vub_releaseclassfull(zo_tvub *c, int32_t forget)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    if (!c)
        return;
    // Leaving the list and the compiling slot first keeps c out of the loops below, which would
    // otherwise rewrite the operands of the class being released.
    zo_vub_deletecontainer(c);
    if (g->compiling == c)
        g->compiling = nullptr;
    if (forget) {
        // This needs c's name and the addresses and sizes of its arrays, so it has to run before
        // zo_vub_freeclassdata.
        for (int32_t i = 0; i < g->nbclass; i++)
            vub_forget(g->classes[i], c);
        if (g->compiling)
            vub_forget(g->compiling, c);
    }
    // The class's own number list says what to remove, so this too must come before its data is
    // freed.
    vub_removevariables(c);
    zo_vub_freeclassdata(c);
    vub_leavegroups(c);
    // The callback runs while the record still exists, but its code and variables are already
    // gone.
    if (c->parent && c->deletecb)
        c->deletecb(c->parent);
    zo_mem_deallocdebug(c, __FILE__, __LINE__);
}

// Does nothing while a class is listed. Releasing the last class drops the stacks but leaves the
// registers in the variable table, which go here.
void zo_vub_releaseifempty()
{
    if (ptr_tvubcontainer->nbclass > 0)
        return;
    zo_vub_freevariabletable();
    zo_vub_freestacks();
}

// The class must not be listed yet, since duplicates are not looked for. Null is handed back
// without touching the container.
zo_tvub *zo_vub_insertclass(zo_tvub *script)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    if (!script)
        return nullptr;
    zo_vub_createregisters();
    zo_tvub **cell = (zo_tvub **)zo_array_insertcelldebug(&g->nbclass, (void **)&g->classes,
                                                          (int32_t)sizeof(zo_tvub *), g->nbclass,
                                                          __FILE__, __LINE__);
    *cell = script;
    // A class both listed and compiling would have its variable numbers lowered twice by
    // vub_removevariables.
    if (g->compiling == script)
        g->compiling = nullptr;
    zo_vub_compilestockparam(script);
    // The class is already listed at this point, so names that vub_forget left unresolved can be
    // found in it.
    zo_vub_compilesetreferenceall();
    // The class starts alone in a new group; zo_vub_linkgroupadd can add others to it later.
    zo_vub_linkgroupadd(zo_vub_newlinkgroup(), script);
    return script;
}
