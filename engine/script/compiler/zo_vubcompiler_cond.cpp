// Conditional blocks: if and elseif sort a condition by its size, ifN and elseifN fold
// compound conditions into $d127, the ..._then keywords emit the inverted jump to the
// block's next branch, else and endif place the branches' labels.
#include "engine/script/compiler/zo_vubcompiler.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_vubline.h"

// X(if keyword, elseif keyword, comparator, inverted instruction); the comparators in
// the order they are matched ("<>" shares the row of "!=").
#define ZO_VUBCOMPILER_COMPARATORS(X)                                                              \
    X(ifequ_then, elseifequ_then, "==", "ifnotequ")                                                \
    X(ifnotequ_then, elseifnotequ_then, "!=", "ifequ")                                             \
    X(iflow_then, elseiflow_then, "<", "ifgreatequ")                                               \
    X(iflowequ_then, elseiflowequ_then, "<=", "ifgreat")                                           \
    X(ifgreat_then, elseifgreat_then, ">", "iflowequ")                                             \
    X(ifgreatequ_then, elseifgreatequ_then, ">=", "iflow")                                         \
    X(ifor_then, elseifor_then, "||", "ifnotor")                                                   \
    X(ifnotor_then, elseifnotor_then, "!|", "ifor")                                                \
    X(ifand_then, elseifand_then, "&&", "ifnotand")                                                \
    X(ifnotand_then, elseifnotand_then, "!&", "ifand")                                             \
    X(ifxor_then, elseifxor_then, "^^", "ifnotxor")                                                \
    X(ifnotxor_then, elseifnotxor_then, "!^", "ifxor")

// One row of the table that turns a comparator into the keyword of its ..._then line. The inverted
// instruction of the macro row is not stored, as the ..._then functions receive it directly when
// they are generated.
struct cf_comparator {
    const char *ifkeyword;
    const char *elseifkeyword;
    const char *symbol;
};
#define GEN_CF_COMPARATOR(ifname, elseifname, symbol, jump) {#ifname, #elseifname, symbol},
// Built from the same rows as the ..._then functions, so both stay in step. Row 1 must remain
// "!=", because cf_if picks it by index for "<>".
static const cf_comparator cf_comparators[] = {ZO_VUBCOMPILER_COMPARATORS(GEN_CF_COMPARATOR)};
#undef GEN_CF_COMPARATOR

// Returns 0, the failure result of the keyword functions, so that a caller can report and leave in
// one statement.
static int32_t cf_fail(const char *message, int32_t linenumber, const char *line)
{
    zo_vub_compileerror(message, linenumber, line);
    return 0;
}

// "Error: '<keyword>', <what>".
static const char *cf_message(char *buffer, const char *keyword, const char *what)
{
    zo_str_copy(buffer, "Error: '");
    zo_str_append(buffer, keyword);
    zo_str_append(buffer, "', ");
    zo_str_append(buffer, what);
    return buffer;
}

// Used for jumps as well as label lines: head "label label@" with n = 12 adds "label label@12".
static void cf_label(zo_tvubcompilelines *list, const char *head, int32_t n)
{
    char line[ZO_VUB_NAMESIZE];
    zo_str_copy(line, head);
    zo_str_appenddec(line, n);
    zo_vub_compilelinesadd(list, line);
}

// Operand n of the line with its names expanded.
static void cf_operand(zo_tvub *script, char *out, const char *line, int32_t n)
{
    // Emptied first, so that a missing field leaves an empty operand and not leftover characters.
    out[0] = 0;
    zo_vub_getfield(out, line, n);
    zo_vub_compilecheckalldefine(script, out);
}

static void cf_push(zo_tvubcompilelines *list)
{
    // Takes over the list: its lines become pending and its storage is released, so callers must
    // not use it afterwards.
    zo_vub_compilelinespush(list);
    zo_vub_compilelinesfree(list);
}

// Operands 1 to count joined by "," after head, closed by ")".
static void cf_joined(zo_tvub *script, char *out, const char *head, const char *line, int32_t count)
{
    char operand[ZO_VUB_NAMESIZE];
    // The head must bring its own opening bracket, as in "if2(".
    zo_str_copy(out, head);
    for (int32_t k = 1; k <= count; k++) {
        cf_operand(script, operand, line, k);
        if (k > 1)
            zo_str_append(out, ",");
        zo_str_append(out, operand);
    }
    zo_str_append(out, ")");
}

static int32_t cf_conditioncount(const char *line)
{
    int32_t n = zo_vub_compilegetnbparaminstruction(line);
    // A comparison has 3 fields and each further one adds a joining word and 3 more, so valid
    // counts are 3, 7, 11 and so on up to 31. That top value is 8 comparisons, the largest ifN
    // generated below.
    if (n < 3 || n > 31 || (n + 1) % 4 != 0 || zo_vub_compilecheckinstruction(line, n) != 0)
        return -1;
    return n;
}

// A bare elseif line never passed the statement translator: the previous branch still
// needs its jump to the end and the new branch's label.
static void cf_prepareelseif(zo_tvub *script, zo_tvubcompilelines *list)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    const zo_tvubcompileif &cell = st->ifstack[st->nbif - 1];
    // Once the label of the previous branch is in place, the branch has been closed already, and
    // adding the lines again would place the label twice.
    if (zo_vub_compilelabelplaced(script, cell.next))
        return;
    // With next 10 and end 11 this gives "goto const::label@11", then "label label@10". The jump
    // has to come first: a branch that ran falls into it and skips the rest of the block, while a
    // failed condition lands behind it on the new test.
    cf_label(list, "goto const::label@", cell.end);
    cf_label(list, "label label@", cell.next);
}

// if and elseif: one comparison becomes a ..._then line, more an ifN / elseifN line.
static int32_t cf_if(zo_tvub *script, char *line, int32_t linenumber, int32_t iselse)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    const char *keyword = iselse ? "elseif" : "if";
    char message[ZO_VUB_NAMESIZE], text[ZO_VUB_NAMESIZE];
    int32_t n = cf_conditioncount(line);
    if (n < 0)
        return cf_fail(cf_message(message, keyword, "invalid argument"), linenumber, line);
    // Has to come before cf_prepareelseif, which reads the top of the if stack without a test of
    // its own.
    if (iselse && st->nbif == 0)
        return cf_fail(cf_message(message, keyword, "without if"), linenumber, line);
    zo_tvubcompilelines list = {};
    if (n == 3) {
        char comparator[ZO_VUB_NAMESIZE], a[ZO_VUB_NAMESIZE], b[ZO_VUB_NAMESIZE];
        cf_operand(script, comparator, line, 2);
        const cf_comparator *found = nullptr;
        for (const cf_comparator &c : cf_comparators)
            if (zo_str_cmpcase(comparator, c.symbol) == 0)
                found = &c;
        // The second spelling of "not equal" has no row, so it is mapped by hand.
        if (zo_str_cmpcase(comparator, "<>") == 0)
            found = &cf_comparators[1];
        if (!found)
            return cf_fail(cf_message(message, keyword, "invalid comparator."), linenumber, line);
        cf_operand(script, a, line, 1);
        cf_operand(script, b, line, 3);
        // "if(a,==,1)" becomes "ifequ_then a,1", and after an elseif "elseifequ_then a,1".
        zo_str_copy(text, iselse ? found->elseifkeyword : found->ifkeyword);
        zo_str_append(text, " ");
        zo_str_append(text, a);
        zo_str_append(text, ",");
        zo_str_append(text, b);
    } else {
        char head[ZO_VUB_NAMESIZE];
        zo_str_copy(head, keyword);
        // Turns the field count back into the number of comparisons: 7 gives 2 and 31 gives 8, so
        // the head reads "if2(" or "elseif8(".
        zo_str_appenddec(head, (n - 3) / 4 + 1);
        zo_str_append(head, "(");
        cf_joined(script, text, head, line, n);
    }
    // These lines go in ahead of the new condition, so that the previous branch is closed before
    // the condition is evaluated.
    if (iselse)
        cf_prepareelseif(script, &list);
    // The if stack is not touched here; the block is opened or moved on when the pushed line is
    // compiled.
    zo_vub_compilelinesadd(&list, text);
    cf_push(&list);
    return 1;
}

int32_t zo_vub_compileif(zo_tvub *script, char *line, int32_t linenumber)
{
    return cf_if(script, line, linenumber, 0);
}

int32_t zo_vub_compileelseif(zo_tvub *script, char *line, int32_t linenumber)
{
    return cf_if(script, line, linenumber, 1);
}

// ifN: the comparisons fold into $d127 through nested one-comparison blocks, then one
// block tests $d127.
static int32_t cf_ifn(zo_tvub *script, char *line, int32_t linenumber, int32_t count)
{
    char message[ZO_VUB_NAMESIZE], keyword[16], text[ZO_VUB_NAMESIZE], op[3][ZO_VUB_NAMESIZE];
    char join[ZO_VUB_NAMESIZE];
    zo_str_copy(keyword, "if");
    zo_str_appenddec(keyword, count);
    if (zo_vub_compilecheckinstruction(line, 4 * count - 1) != 0)
        return cf_fail(cf_message(message, keyword, "invalid argument"), linenumber, line);
    zo_tvubcompilelines list = {};
    for (int32_t j = 1; j <= count; j++) {
        // Comparison j starts at field 4 * j - 3: fields 1 to 3 for j = 1, 5 to 7 for j = 2.
        for (int32_t k = 0; k < 3; k++)
            cf_operand(script, op[k], line, 4 * j - 3 + k);
        zo_str_copy(text, "if(");
        for (int32_t k = 0; k < 3; k++) {
            zo_str_append(text, op[k]);
            zo_str_append(text, k < 2 ? "," : ")");
        }
        zo_vub_compilelinesadd(&list, text);
        // The first comparison sets $d127 to 1 or 0 outright, which gives the later ones a value
        // to combine with and removes what an earlier condition left there.
        if (j == 1) {
            zo_vub_compilelinesadd(&list, "$d127=1");
            zo_vub_compilelinesadd(&list, "else");
            zo_vub_compilelinesadd(&list, "$d127=0");
        } else {
            // The joining word sits just before its comparison, in field 4 for j = 2 and field 8
            // for j = 3. It becomes the instruction of the emitted line, so it must be a word the
            // compiler accepts there.
            cf_operand(script, join, line, 4 * j - 4);
            zo_str_copy(text, join);
            zo_str_append(text, " $d127,1");
            zo_vub_compilelinesadd(&list, text);
            zo_vub_compilelinesadd(&list, "else");
            // A false comparison is joined too, with 0. Folding therefore runs strictly from left
            // to right without precedence, and later comparisons are still evaluated when the
            // earlier ones have settled the result.
            zo_str_copy(text, join);
            zo_str_append(text, " $d127,0");
            zo_vub_compilelinesadd(&list, text);
        }
        zo_vub_compilelinesadd(&list, "endif");
    }
    // This block is left open: the script's own elseif, else or endif continues it. $d127 is
    // tested before the body starts, so a further ifN inside the body may overwrite it.
    zo_vub_compilelinesadd(&list, "if($d127,!=,0)");
    cf_push(&list);
    return 1;
}

// elseifN: the compound condition is evaluated by an ifN block of its own, then a
// one-comparison elseif moves the enclosing block on.
static int32_t cf_elseifn(zo_tvub *script, char *line, int32_t linenumber, int32_t count)
{
    char message[ZO_VUB_NAMESIZE], keyword[16], text[ZO_VUB_NAMESIZE], head[16];
    zo_str_copy(keyword, "elseif");
    zo_str_appenddec(keyword, count);
    if (zo_vub_compilecheckinstruction(line, 4 * count - 1) != 0)
        return cf_fail(cf_message(message, keyword, "invalid argument"), linenumber, line);
    if (ptr_tvubcompilestate->nbif == 0)
        return cf_fail(cf_message(message, keyword, "without if"), linenumber, line);
    zo_tvubcompilelines list = {};
    // Must precede the evaluation. The previous branch then jumps over it, and the failed
    // condition of that branch arrives at it. When the closing elseif line is compiled later, it
    // finds the label placed and does not close the branch again.
    cf_prepareelseif(script, &list);
    zo_str_copy(head, "if");
    zo_str_appenddec(head, count);
    zo_str_append(head, "(");
    cf_joined(script, text, head, line, 4 * count - 1);
    zo_vub_compilelinesadd(&list, text);
    // The ifN block only tests $d127 for not being 0, so the result is stored again as a plain 1
    // or 0 for the comparison with 1 below.
    zo_vub_compilelinesadd(&list, "$d127=1");
    zo_vub_compilelinesadd(&list, "else");
    zo_vub_compilelinesadd(&list, "$d127=0");
    // Closes the helper block, which puts the enclosing block back on top of the if stack for the
    // elseif that follows.
    zo_vub_compilelinesadd(&list, "endif");
    zo_vub_compilelinesadd(&list, "elseif($d127,==,1)");
    cf_push(&list);
    return 1;
}

// Generates the pair of keyword functions for n comparisons; the number is both part of their
// names and the count passed on.
#define GEN_CF_IFN(n)                                                                              \
    int32_t zo_vub_compileif##n(zo_tvub *script, char *line, int32_t linenumber)                   \
    {                                                                                              \
        return cf_ifn(script, line, linenumber, n);                                                \
    }                                                                                              \
    int32_t zo_vub_compileelseif##n(zo_tvub *script, char *line, int32_t linenumber)               \
    {                                                                                              \
        return cf_elseifn(script, line, linenumber, n);                                            \
    }
// The range has to cover what cf_if can emit, 2 to 8 comparisons. Raising the limit in
// cf_conditioncount needs further lines here.
GEN_CF_IFN(2)
GEN_CF_IFN(3)
GEN_CF_IFN(4)
GEN_CF_IFN(5)
GEN_CF_IFN(6)
GEN_CF_IFN(7)
GEN_CF_IFN(8)
#undef GEN_CF_IFN

// The ..._then keywords: the inverted jump to a new next-branch label.
static int32_t cf_then(zo_tvub *script, char *line, int32_t linenumber, const char *keyword,
                       const char *jump, int32_t iselse)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    char message[ZO_VUB_NAMESIZE], text[ZO_VUB_NAMESIZE], a[ZO_VUB_NAMESIZE], b[ZO_VUB_NAMESIZE];
    if (zo_vub_compilecheckinstruction(line, 2) != 0)
        return cf_fail(cf_message(message, keyword, "invalid argument"), linenumber, line);
    // An elseif rewrites the top cell of the if stack, so there has to be one.
    if (iselse && st->nbif == 0)
        return cf_fail(cf_message(message, keyword, "without if"), linenumber, line);
    // Labels come from one rising counter, which is moved on below by as many numbers as were
    // taken.
    int32_t n = st->labelcounter;
    cf_operand(script, a, line, 1);
    cf_operand(script, b, line, 2);
    // The jump is taken when the condition fails, hence the inverted instruction. With the counter
    // at 10, "ifequ_then a,1" becomes "ifnotequ a,1,const::label@10", and the body follows
    // directly.
    zo_str_copy(text, jump);
    zo_str_append(text, " ");
    zo_str_append(text, a);
    zo_str_append(text, ",");
    zo_str_append(text, b);
    zo_str_append(text, ",const::label@");
    zo_str_appenddec(text, n);
    zo_vub_compilepushmacroinstruction(text);
    if (iselse) {
        // Only the target for a failed condition changes; end stays, since the branches of a block
        // share one exit. For a block with end 11 and the counter at 12, next becomes 12 and the
        // counter 13.
        st->ifstack[st->nbif - 1].next = n;
        st->labelcounter = n + 1;
    } else {
        // A new block is added on top of the stack and takes two numbers: from 10, next is 10, end
        // is 11 and the counter goes to 12.
        zo_tvubcompileif *cell = (zo_tvubcompileif *)zo_array_insertcelldebug(
            &st->nbif, (void **)&st->ifstack, (int32_t)sizeof(zo_tvubcompileif), st->nbif, __FILE__,
            __LINE__);
        cell->next = n;
        cell->end = n + 1;
        st->labelcounter = n + 2;
    }
    return 1;
}

// Each comparator row yields an if and an elseif function that differ in the last argument. The
// keyword's own name goes along for the error messages.
#define GEN_CF_THEN(ifname, elseifname, symbol, jump)                                              \
    int32_t zo_vub_compile##ifname(zo_tvub *script, char *line, int32_t linenumber)                \
    {                                                                                              \
        return cf_then(script, line, linenumber, #ifname, jump, 0);                                \
    }                                                                                              \
    int32_t zo_vub_compile##elseifname(zo_tvub *script, char *line, int32_t linenumber)            \
    {                                                                                              \
        return cf_then(script, line, linenumber, #elseifname, jump, 1);                            \
    }
// Twelve rows give 24 functions. A new row brings its two functions and its entry in
// cf_comparators together.
ZO_VUBCOMPILER_COMPARATORS(GEN_CF_THEN)
#undef GEN_CF_THEN

int32_t zo_vub_compileelse(zo_tvub *, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 0) != 0)
        return cf_fail("Error: 'else', invalid argument", linenumber, line);
    if (st->nbif == 0)
        return cf_fail("Error: 'else', without if", linenumber, line);
    zo_tvubcompilelines list = {};
    // The finished branch leaves for the end label before the label of the else part is placed; in
    // the other order it would run on into the else part.
    cf_label(&list, "goto const::label@", st->ifstack[st->nbif - 1].end);
    // The cell keeps this number, and endif later sees that the label is placed and does not
    // repeat it.
    cf_label(&list, "label label@", st->ifstack[st->nbif - 1].next);
    cf_push(&list);
    return 1;
}

// Closes the innermost block: looks for loops left open inside it, places the labels still missing
// and takes the cell off the stack.
int32_t zo_vub_compileendif(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 0) != 0)
        return cf_fail("Error: 'endif', invalid argument", linenumber, line);
    if (st->nbif == 0)
        return cf_fail("Error: 'endif', without if", linenumber, line);
    zo_tvubcompileif cell = st->ifstack[st->nbif - 1];
    // The three loop stacks are handled alike, so each entry points to a stack and its count
    // together with the message for a loop not closed.
    struct {
        int32_t *count;
        int32_t **stack;
        const char *message;
    } loops[] = {{&st->nbfor, &st->forstack, "Error: 'endif', 'for' used without 'next'"},
                 {&st->nbwhile, &st->whilestack, "Error: 'endif', 'while' used without 'wend'"},
                 {&st->nbdo, &st->dostack, "Error: 'endif', 'do' used without 'loopwhile'"}};
    // Loop entries are compared with label numbers, which rise as the script is read. A top entry
    // above cell.next therefore belongs to a loop opened after the block's latest branch began and
    // still open here; a smaller one encloses that branch and is fine.
    for (auto &l : loops)
        if (*l.count > 0 && (*l.stack)[*l.count - 1] > cell.next) {
            // The whole stack of that loop kind is dropped, not just the entry that was reported.
            zo_array_freedebug(l.count, (void **)l.stack, __FILE__, __LINE__);
            return cf_fail(l.message, linenumber, line);
        }
    zo_tvubcompilelines list = {};
    // Tested rather than assumed, because a label must not be placed twice.
    if (!zo_vub_compilelabelplaced(script, cell.end))
        cf_label(&list, "label label@", cell.end);
    // Without an else the label of the last condition is still missing, and placing it here lets a
    // failed condition continue behind the block. For next 10 and end 11 both labels then mark the
    // same spot; after an else only label 11 is added.
    if (!zo_vub_compilelabelplaced(script, cell.next))
        cf_label(&list, "label label@", cell.next);
    cf_push(&list);
    // The cell goes last, after its numbers have been written into the pending lines, and the
    // enclosing block becomes the top again.
    zo_array_deletecelldebug(&st->nbif, (void **)&st->ifstack, (int32_t)sizeof(zo_tvubcompileif),
                             st->nbif - 1, __FILE__, __LINE__);
    return 1;
}
