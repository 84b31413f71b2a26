// Select, the three loops, break and continue, braces and class types: each handler
// rewrites its line into generated labels, goto lines and if/else/endif lines.
#include "engine/script/compiler/zo_vubcompiler.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_vubline.h"

// Rewrites select, loop, break and continue lines into labels, gotos and if blocks that are pushed
// back to the compiler; braces are only counted and class lines only fill tables. A handler checks
// its operands first, answers 0 after reporting through cp_fail, and 1 on success. Opening
// handlers keep a label number on a stack in the state behind ptr_tvubcompilestate; closing
// handlers read it, emit the labels that earlier jumps aimed at, and drop it. Since these handlers
// only raise the label counter, a block opened later has a higher number, and the nesting checks
// and break rely on that.
static int32_t cp_fail(const char *message, int32_t linenumber, const char *line)
{
    zo_vub_compileerror(message, linenumber, line);
    return 0;
}

static void cp_label(zo_tvubcompilelines *list, const char *head, int32_t n)
{
    char line[ZO_VUB_NAMESIZE];
    zo_str_copy(line, head);
    zo_str_appenddec(line, n);
    zo_vub_compilelinesadd(list, line);
}

// Hands the finished lines over and then frees the list, so a handler must have added its last
// line before calling this.
static void cp_push(zo_tvubcompilelines *list)
{
    zo_vub_compilelinespush(list);
    zo_vub_compilelinesfree(list);
}

// Leaves out as an empty string before the field is read, then expands defines in place, so
// generated lines carry the expanded text instead of the name written in the script. The callers
// here give out ZO_VUB_NAMESIZE characters.
static void cp_operand(zo_tvub *script, char *out, const char *line, int32_t n)
{
    out[0] = 0;
    zo_vub_getfield(out, line, n);
    zo_vub_compilecheckalldefine(script, out);
}

// Appends by inserting at index *count. The value is the first label number of the loop; the other
// labels are found by adding to it, so the caller must also advance labelcounter past the whole
// group. The statement translator uses this too, for the call form of for.
void zo_vub_compilepushloop(int32_t *count, int32_t **stack, int32_t value)
{
    int32_t *cell = (int32_t *)zo_array_insertcelldebug(
        count, (void **)stack, (int32_t)sizeof(int32_t), *count, __FILE__, __LINE__);
    *cell = value;
}

// Needs a non-empty stack, since it deletes cell *count - 1; the closing handlers test the count
// first. The array is released with its last cell, so no storage stays behind once the loops are
// closed.
static void cp_poploop(int32_t *count, int32_t **stack)
{
    zo_array_deletecelldebug(count, (void **)stack, (int32_t)sizeof(int32_t), *count - 1, __FILE__,
                             __LINE__);
    if (*count == 0)
        zo_array_freedebug(count, (void **)stack, __FILE__, __LINE__);
}

// An empty stack answers -1, which cp_checknesting never finds above a loop's number and cp_jump
// reads as no open loop of that kind.
static int32_t cp_top(int32_t count, const int32_t *stack)
{
    return count > 0 ? stack[count - 1] : -1;
}

// A condition of one to eight comparisons as an "if(...)" line; 0 for a wrong count.
static int32_t cp_condition(zo_tvub *script, char *out, const char *line)
{
    // A comparison takes three operands and a joining operand stands between two comparisons, so
    // the valid counts are 3, 7, 11 and so on up to 31, which is 8 * 3 + 7. That is why n + 1 must
    // divide by four: 7 passes as two comparisons, 6 does not.
    int32_t n = zo_vub_compilegetnbparaminstruction(line);
    if (n < 3 || n > 31 || (n + 1) % 4 != 0 || zo_vub_compilecheckinstruction(line, n) != 0)
        return 0;
    char operand[ZO_VUB_NAMESIZE];
    zo_str_copy(out, "if(");
    for (int32_t k = 1; k <= n; k++) {
        cp_operand(script, operand, line, k);
        if (k > 1)
            zo_str_append(out, ",");
        zo_str_append(out, operand);
    }
    zo_str_append(out, ")");
    return 1;
}

// Nesting of a closing loop: a block of another kind opened after the loop (its number
// above the loop's) is still open. The offending stack is emptied.
struct cp_nesting {
    int32_t which; // 0 if, 1 for, 2 while, 3 do
    const char *message;
};

// Compares the newest open block of the listed kinds with l, the number of the loop being closed.
// With a while at 4, which takes 4 to 6, a for opened inside it gets 7; if wend comes first, 7 > 4
// reports the missing next. The checks run in table order, so the first mismatch decides the
// message, and the closing handler then returns without popping its own loop.
static int32_t cp_checknesting(int32_t l, const cp_nesting *checks, int32_t nb, int32_t linenumber,
                               const char *line)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    for (int32_t i = 0; i < nb; i++) {
        int32_t top;
        switch (checks[i].which) {
        case 0:
            // The if stack holds records instead of plain numbers, so its next label stands in for
            // the block number, with -1 again meaning none open.
            top = st->nbif > 0 ? st->ifstack[st->nbif - 1].next : -1;
            if (top > l) {
                zo_array_freedebug(&st->nbif, (void **)&st->ifstack, __FILE__, __LINE__);
                return cp_fail(checks[i].message, linenumber, line);
            }
            break;
        case 1:
            if (cp_top(st->nbfor, st->forstack) > l) {
                zo_array_freedebug(&st->nbfor, (void **)&st->forstack, __FILE__, __LINE__);
                return cp_fail(checks[i].message, linenumber, line);
            }
            break;
        case 2:
            if (cp_top(st->nbwhile, st->whilestack) > l) {
                zo_array_freedebug(&st->nbwhile, (void **)&st->whilestack, __FILE__, __LINE__);
                return cp_fail(checks[i].message, linenumber, line);
            }
            break;
        default:
            if (cp_top(st->nbdo, st->dostack) > l) {
                zo_array_freedebug(&st->nbdo, (void **)&st->dostack, __FILE__, __LINE__);
                return cp_fail(checks[i].message, linenumber, line);
            }
            break;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// select

static zo_tvubcompileselect *cp_select()
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    // Points into the stack array itself, so the record must not be used after a cell has been
    // inserted or deleted.
    return st->nbselect > 0 ? &st->selectstack[st->nbselect - 1] : nullptr;
}

static const char *cp_prefix(int32_t kind)
{
    return kind == ZO_VUBCOMPILER_KINDFLOAT ? "$f" : kind == ZO_VUBCOMPILER_KINDLONG ? "$a" : "$d";
}

int32_t zo_vub_compileselect(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 1) != 0)
        return cp_fail("Error: 'select', invalid argument", linenumber, line);
    char written[ZO_VUB_NAMESIZE], value[ZO_VUB_NAMESIZE], text[ZO_VUB_NAMESIZE];
    zo_vub_getfield(written, line, 1);
    // The type is taken from the operand as written, before cp_operand expands it. Anything other
    // than float or long is compared as an integer.
    int32_t kind = zo_vub_gettype(script, written);
    if (kind != ZO_VUBCOMPILER_KINDFLOAT && kind != ZO_VUBCOMPILER_KINDLONG)
        kind = ZO_VUBCOMPILER_KINDINT;
    zo_tvubcompileselect *record = (zo_tvubcompileselect *)zo_array_insertcelldebug(
        &st->nbselect, (void **)&st->selectstack, (int32_t)sizeof(zo_tvubcompileselect),
        st->nbselect, __FILE__, __LINE__);
    // state is 0 until the first case, then counts the cases, and becomes -1 at default. The later
    // handlers use it to refuse a default or an endselect without a case, and a case after
    // default.
    record->state = 0;
    record->kind = kind;
    record->end = st->labelcounter++;
    cp_operand(script, value, line, 1);
    zo_tvubcompilelines list = {};
    // The value is computed once and kept in register 127 of its kind, where each case compares
    // against it. A select nested in a case body may reuse that register, because the outer body
    // ends in a jump to its end label and makes no further comparison.
    zo_str_copy(text, "mov ");
    zo_str_append(text, cp_prefix(kind));
    zo_str_append(text, "127,");
    zo_str_append(text, value);
    zo_vub_compilelinesadd(&list, text);
    // This block never runs. It exists so that the first case can close a block with endif just as
    // the later ones do.
    zo_vub_compilelinesadd(&list, "if(0,!=,0)");
    cp_push(&list);
    return 1;
}

// Shared by the keyword form, which passes an expanded value, and by the call form in the
// statement translator, which passes the argument as written.
int32_t zo_vub_compileselectcase(const char *value, const char *line, int32_t linenumber)
{
    zo_tvubcompileselect *record = cp_select();
    if (!record)
        return cp_fail("Error: 'case', without select", linenumber, line);
    if (record->state < 0)
        return cp_fail("Error: 'case', used after default", linenumber, line);
    record->state++;
    zo_tvubcompilelines list = {};
    char text[ZO_VUB_NAMESIZE];
    // The goto still belongs to the previous case body, so there is no fall through into the next
    // one. For a select on an integer x, "case 5" gives a goto to the end label, endif, then
    // "if($d127,==,5)", which stays open for the body.
    cp_label(&list, "goto const::label@", record->end);
    zo_vub_compilelinesadd(&list, "endif");
    zo_str_copy(text, "if(");
    zo_str_append(text, cp_prefix(record->kind));
    zo_str_append(text, "127,==,");
    zo_str_append(text, value);
    zo_str_append(text, ")");
    zo_vub_compilelinesadd(&list, text);
    cp_push(&list);
    return 1;
}

int32_t zo_vub_compilecase(zo_tvub *script, char *line, int32_t linenumber)
{
    if (zo_vub_compilecheckinstruction(line, 1) != 0)
        return cp_fail("Error: 'case', invalid argument", linenumber, line);
    char value[ZO_VUB_NAMESIZE];
    cp_operand(script, value, line, 1);
    return zo_vub_compileselectcase(value, line, linenumber);
}

int32_t zo_vub_compiledefault(zo_tvub *, char *line, int32_t linenumber)
{
    if (zo_vub_compilecheckinstruction(line, 0) != 0)
        return cp_fail("Error: 'default', invalid argument", linenumber, line);
    zo_tvubcompileselect *record = cp_select();
    if (!record)
        return cp_fail("Error: 'default', without select", linenumber, line);
    if (record->state < 0)
        return cp_fail("Error: 'default', allready used", linenumber, line);
    if (record->state == 0)
        return cp_fail("Error: 'default', used without case", linenumber, line);
    // From here on only endselect is accepted for this record; another case or default is refused.
    record->state = -1;
    zo_tvubcompilelines list = {};
    cp_label(&list, "goto const::label@", record->end);
    zo_vub_compilelinesadd(&list, "endif");
    // An always true block, so that the endif written by endselect has something to close, as it
    // does after a plain case.
    zo_vub_compilelinesadd(&list, "if(1,==,1)");
    cp_push(&list);
    return 1;
}

int32_t zo_vub_compileendselect(zo_tvub *, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 0) != 0)
        return cp_fail("Error: 'endselect', invalid argument", linenumber, line);
    zo_tvubcompileselect *record = cp_select();
    if (!record)
        return cp_fail("Error: 'endselect', used without select", linenumber, line);
    if (record->state == 0)
        return cp_fail("Error: 'endselect', used without case", linenumber, line);
    zo_tvubcompilelines list = {};
    // The last body needs no goto, because it runs straight on to the end label.
    zo_vub_compilelinesadd(&list, "endif");
    cp_label(&list, "label label@", record->end);
    cp_push(&list);
    // Deleting comes after the lines are built, since record points into this array and its end
    // number is needed for the label. An enclosing select becomes the top again.
    zo_array_deletecelldebug(&st->nbselect, (void **)&st->selectstack,
                             (int32_t)sizeof(zo_tvubcompileselect), st->nbselect - 1, __FILE__,
                             __LINE__);
    if (st->nbselect == 0)
        zo_array_freedebug(&st->nbselect, (void **)&st->selectstack, __FILE__, __LINE__);
    return 1;
}

// ---------------------------------------------------------------------------
// for ... next: in this keyword form the comparison is the exit test.

int32_t zo_vub_compilefor(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 5) != 0)
        return cp_fail("Error: 'for', invalid argument", linenumber, line);
    char op[5][ZO_VUB_NAMESIZE], text[ZO_VUB_NAMESIZE];
    for (int32_t k = 0; k < 5; k++)
        cp_operand(script, op[k], line, k + 1);
    // Four labels belong to the loop: l is the step, l + 1 the test, l + 2 the exit and l + 3 the
    // place continue jumps to. The exit and continue labels are placed by next.
    int32_t l = st->labelcounter;
    zo_tvubcompilelines list = {};
    zo_str_copy(text, "mov ");
    zo_str_append(text, op[0]);
    zo_str_append(text, ",");
    zo_str_append(text, op[1]);
    zo_vub_compilelinesadd(&list, text);
    // The first round jumps over the step, so the start value is tested unchanged. "for
    // i,0,>=,10,1" therefore runs its body with i from 0 to 9 and leaves when i reaches 10.
    cp_label(&list, "goto const::label@", l + 1);
    cp_label(&list, "label label@", l);
    zo_str_copy(text, "add ");
    zo_str_append(text, op[0]);
    zo_str_append(text, ",");
    zo_str_append(text, op[4]);
    zo_vub_compilelinesadd(&list, text);
    cp_label(&list, "label label@", l + 1);
    zo_str_copy(text, "if ");
    for (int32_t k = 0; k < 3; k++) {
        if (k)
            zo_str_append(text, ",");
        // Picks operands 0, 2 and 3, which are variable, comparison and limit; the start value and
        // the step are already used above.
        zo_str_append(text, op[k == 0 ? 0 : k + 1]);
    }
    zo_vub_compilelinesadd(&list, text);
    cp_label(&list, "goto const::label@", l + 2);
    zo_vub_compilelinesadd(&list, "endif");
    cp_push(&list);
    zo_vub_compilepushloop(&st->nbfor, &st->forstack, l);
    // Claims the whole group, so that a block opened in the body gets a number above l and cannot
    // share a label with this loop.
    st->labelcounter += 4;
    return 1;
}

int32_t zo_vub_compilenext(zo_tvub *, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 0) != 0)
        return cp_fail("Error: 'next', invalid argument", linenumber, line);
    if (st->nbfor == 0)
        return cp_fail("Error: 'next', without for", linenumber, line);
    int32_t l = cp_top(st->nbfor, st->forstack);
    // Other for loops need no entry here, because next closes the innermost one.
    static const cp_nesting checks[] = {{0, "Error: 'next', 'if' used without 'endif'"},
                                        {2, "Error: 'next', 'while' used without 'wend'"},
                                        {3, "Error: 'next', 'do' used without 'loopwhile'"}};
    if (!cp_checknesting(l, checks, 3, linenumber, line))
        return 0;
    zo_tvubcompilelines list = {};
    // The continue label falls into the jump back to the step, so continue still advances the
    // variable. The exit label comes after that jump, where the loop's own test and break arrive.
    cp_label(&list, "label label@", l + 3);
    cp_label(&list, "goto const::label@", l);
    cp_label(&list, "label label@", l + 2);
    cp_push(&list);
    cp_poploop(&st->nbfor, &st->forstack);
    return 1;
}

// ---------------------------------------------------------------------------
// while ... wend, do ... loopwhile

int32_t zo_vub_compilewhile(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    char condition[ZO_VUB_NAMESIZE];
    if (!cp_condition(script, condition, line))
        return cp_fail("Error: 'while', invalid argument", linenumber, line);
    // l is the head, l + 1 the exit and l + 2 the continue label. In the call form this must be
    // the same number the translator used for the head, so labelcounter must not move between the
    // two.
    int32_t l = st->labelcounter;
    zo_tvubcompilelines list = {};
    // the call form had its head placed by the statement translator; a bare line has not
    if (!zo_vub_compilelabelplaced(script, l))
        cp_label(&list, "label label@", l);
    // The condition is kept as written and the exit jump goes in the else branch, so joined
    // comparisons need no negating.
    zo_vub_compilelinesadd(&list, condition);
    zo_vub_compilelinesadd(&list, "else");
    cp_label(&list, "goto const::label@", l + 1);
    zo_vub_compilelinesadd(&list, "endif");
    cp_push(&list);
    zo_vub_compilepushloop(&st->nbwhile, &st->whilestack, l);
    st->labelcounter += 3;
    return 1;
}

int32_t zo_vub_compilewend(zo_tvub *, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 0) != 0)
        return cp_fail("Error: 'wend', invalid argument", linenumber, line);
    if (st->nbwhile == 0)
        return cp_fail("Error: 'wend', without while", linenumber, line);
    int32_t l = cp_top(st->nbwhile, st->whilestack);
    static const cp_nesting checks[] = {{0, "Error: 'wend', 'if' used without 'endif'"},
                                        {1, "Error: 'wend', 'for' used without 'next'"},
                                        {3, "Error: 'wend', 'do' used without 'loopwhile'"}};
    if (!cp_checknesting(l, checks, 3, linenumber, line))
        return 0;
    zo_tvubcompilelines list = {};
    // continue goes back to the head through this label, so the condition is tested again before
    // the next round.
    cp_label(&list, "label label@", l + 2);
    cp_label(&list, "goto const::label@", l);
    cp_label(&list, "label label@", l + 1);
    cp_push(&list);
    cp_poploop(&st->nbwhile, &st->whilestack);
    return 1;
}

int32_t zo_vub_compiledo(zo_tvub *, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 0) != 0)
        return cp_fail("Error: 'do', invalid argument", linenumber, line);
    // Only the head label is written now. The continue label l + 2 and the exit label l + 1 are
    // reserved here and placed by loopwhile.
    int32_t l = st->labelcounter;
    char text[ZO_VUB_NAMESIZE];
    zo_str_copy(text, "label label@");
    zo_str_appenddec(text, l);
    zo_vub_compilepushmacroinstruction(text);
    zo_vub_compilepushloop(&st->nbdo, &st->dostack, l);
    st->labelcounter += 3;
    return 1;
}

int32_t zo_vub_compileloopwhile(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    char condition[ZO_VUB_NAMESIZE];
    if (!cp_condition(script, condition, line))
        return cp_fail("Error: 'loopwhile', invalid argument", linenumber, line);
    if (st->nbdo == 0)
        return cp_fail("Error: 'loopwhile', without 'do'", linenumber, line);
    int32_t l = cp_top(st->nbdo, st->dostack);
    static const cp_nesting checks[] = {{0, "Error: 'loopwhile', 'if' used without 'endif'"},
                                        {1, "Error: 'loopwhile', 'for' used without 'next'"},
                                        {2, "Error: 'loopwhile', 'while' used without 'wend'"}};
    if (!cp_checknesting(l, checks, 3, linenumber, line))
        return 0;
    zo_tvubcompilelines list = {};
    // The continue label stands ahead of the if line, so continue does not skip the test. A true
    // condition jumps to the head at l; a false one runs on to the exit label.
    cp_label(&list, "label label@", l + 2);
    zo_vub_compilelinesadd(&list, condition);
    cp_label(&list, "goto const::label@", l);
    zo_vub_compilelinesadd(&list, "endif");
    cp_label(&list, "label label@", l + 1);
    cp_push(&list);
    cp_poploop(&st->nbdo, &st->dostack);
    return 1;
}

// ---------------------------------------------------------------------------
// break and continue jump out of, or on in, the innermost loop of the open function.

static int32_t cp_jump(char *line, int32_t linenumber, const char *keyword, int32_t iscontinue)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    char message[ZO_VUB_NAMESIZE];
    if (zo_vub_compilecheckinstruction(line, 0) != 0) {
        zo_str_copy(message, "Error: '");
        zo_str_append(message, keyword);
        zo_str_append(message, "', invalid argument");
        return cp_fail(message, linenumber, line);
    }
    // The tops are enough, because numbers within a stack rise with nesting; the largest of the
    // three is the innermost loop. An open select is not looked at, so break inside a case leaves
    // the loop around the select.
    int32_t f = cp_top(st->nbfor, st->forstack), w = cp_top(st->nbwhile, st->whilestack),
            d = cp_top(st->nbdo, st->dostack);
    int32_t l = f > w ? f : w;
    l = d > l ? d : l;
    // a loop of the code around a function is not the function's to leave
    if (l < 0 || (st->currentfunction != -1 && l < st->functionlabel)) {
        zo_str_copy(message, "Error: '");
        zo_str_append(message, keyword);
        zo_str_append(message, "', without 'for', 'while' or 'do' loop");
        return cp_fail(message, linenumber, line);
    }
    // A for loop has one label more than the others, so its offsets differ. With a for at 10,
    // break goes to 12 and continue to 13; with a while at 14 inside it, they go to 15 and 16.
    int32_t target = l == f ? (iscontinue ? l + 3 : l + 2) : (iscontinue ? l + 2 : l + 1);
    char text[ZO_VUB_NAMESIZE];
    zo_str_copy(text, "goto const::label@");
    zo_str_appenddec(text, target);
    zo_vub_compilepushmacroinstruction(text);
    return 1;
}

int32_t zo_vub_compilebreak(zo_tvub *, char *line, int32_t linenumber)
{
    return cp_jump(line, linenumber, "break", 0);
}

int32_t zo_vub_compilecontinue(zo_tvub *, char *line, int32_t linenumber)
{
    return cp_jump(line, linenumber, "continue", 1);
}

// ---------------------------------------------------------------------------
// Braces and class types

int32_t zo_vub_compilesymbol_openbracket(zo_tvub *, char *line, int32_t linenumber)
{
    if (zo_vub_compilecheckinstruction(line, 0) != 0)
        return cp_fail("Error: '{', invalid argument", linenumber, line);
    // Braces generate no lines; only the depth is kept.
    ptr_tvubcompilestate->bracedepth++;
    return 1;
}

int32_t zo_vub_compilesymbol_closebracket(zo_tvub *, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 0) != 0)
        return cp_fail("Error: }', invalid argument", linenumber, line);
    // Refusing here keeps the depth from going below zero.
    if (st->bracedepth == 0)
        return cp_fail("Error: '}', without '{'", linenumber, line);
    st->bracedepth--;
    return 1;
}

// Creates a table on first use and stores it in the state, so a script without class lines leaves
// these pointers unset. Readers outside this helper must test for null.
static zo_tstringarray *cp_table(zo_tstringarray **table)
{
    if (!*table)
        *table = zo_stringarray_new();
    return *table;
}

int32_t zo_vub_compileclasstype(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 2) != 0)
        return cp_fail("Error: 'classtype', invalid argument", linenumber, line);
    char name[ZO_VUB_NAMESIZE], type[ZO_VUB_NAMESIZE];
    zo_vub_getfield(name, line, 1);
    zo_vub_getfield(type, line, 2);
    zo_vub_compilecheckdefine(script, name);
    zo_vub_compilecheckdefine(script, type);
    // The name is what useclass looks up, and its index in this table is the class number that
    // objects are tied to.
    zo_stringarray_insertstring(cp_table(&st->classtypenames), name);
    zo_stringarray_insertstring(cp_table(&st->classtypetexts), type);
    return 1;
}

int32_t zo_vub_compileuseclass(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 2) != 0)
        return cp_fail("Error: 'useclass', invalid argument", linenumber, line);
    char name[ZO_VUB_NAMESIZE], type[ZO_VUB_NAMESIZE];
    zo_vub_getfield(name, line, 1);
    zo_vub_getfield(type, line, 2);
    zo_vub_compilecheckdefine(script, name);
    zo_vub_compilecheckdefine(script, type);
    // The class has to be declared by an earlier classtype line. The index found here is stored,
    // not the name.
    int32_t c = zo_stringarray_getstringindex(cp_table(&st->classtypenames), type);
    if (c < 0)
        return cp_fail("Error: 'useclass', classtype not found", linenumber, line);
    zo_tstringarray *used = cp_table(&st->usedclassnames);
    int32_t e = zo_stringarray_getstringindex(used, name);
    // A name declared before keeps its entry and just gets the new class number, so the latest
    // useclass line wins.
    if (e < 0)
        e = zo_stringarray_insertstring(used, name);
    zo_stringarray_setuservalue(used, e, c);
    return 1;
}
