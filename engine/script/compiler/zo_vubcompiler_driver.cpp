// The precompilation driver: starts a compilation, runs the line loop (conditional
// compilation, string blocks, statements, keywords), checks what the source left open,
// and ends the compilation with the final label pass and the class's registration.
#include "engine/script/compiler/zo_vubcompiler.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vub_internal.h"
#include "engine/script/zo_vubwrap.h"

// One state serves the whole compiler, so only one compilation can be in progress at a time. Being
// static it starts zeroed, and the constant pointer below lets the other compiler files reach the
// same object.
static zo_tvubcompilestate vubcompile_state = {};
zo_tvubcompilestate *const ptr_tvubcompilestate = &vubcompile_state;

// Only reports: st->error stays as it was, so a caller that wants the compilation to stop must set
// it too, as cc_fail does. The last two arguments change places on the way to zo_vub_error.
void zo_vub_compileerror(const char *message, int32_t linenumber, const char *text)
{
    zo_vub_error(message, text, linenumber);
}

// ---------------------------------------------------------------------------
// Tables and state

static void cc_freestringarray(zo_tstringarray **table)
{
    // The pointer is cleared after the release because cc_opentables creates a table only where it
    // finds null.
    zo_stringarray_free(*table);
    *table = nullptr;
}

static void cc_freeints(int32_t *count, int32_t **cells)
{
    zo_array_freedebug(count, (void **)cells, __FILE__, __LINE__);
}

static void cc_freepending()
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (st->pending)
        zo_mem_deallocdebug(st->pending, __FILE__, __LINE__);
    // Pointer, count and capacity are reset together so that none of them describes released
    // storage. A second call then does nothing, which zo_vub_finishprecompilation relies on when
    // it calls this on both its error path and its common path.
    st->pending = nullptr;
    st->nbpending = st->pendingcapacity = 0;
}

static void cc_freelocals()
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_array_freedebug(&st->nblocal, (void **)&st->locals, __FILE__, __LINE__);
}

static void cc_freeselect()
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_array_freedebug(&st->nbselect, (void **)&st->selectstack, __FILE__, __LINE__);
}

static void cc_freeif()
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_array_freedebug(&st->nbif, (void **)&st->ifstack, __FILE__, __LINE__);
}

static void cc_freegroups()
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_array_freedebug(&st->nbgroup, (void **)&st->groups, __FILE__, __LINE__);
}

// The fields that live for one compilation step; their storage is released.
static void cc_resetstep()
{
    // Runs at the start of each zo_vub_precompile and again when the compilation ends. Declaration
    // tables, marks and the source are left alone, so what one step declared is still there for
    // the next. The error flag is cleared too, so a step's outcome has to be taken from its return
    // value before another step begins.
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    st->nextline = 0;
    st->linecounter = 0;
    st->totalline = 0;
    st->skipping = 0;
    st->skiplevel = 0;
    st->conditionaldepth = 0;
    st->rawmode = 0;
    st->nbtemplatemark = 0;
    st->markline = -1;
    st->inenum = 0;
    st->enumvalue = 0;
    // Zero is a usable index, so "no function open" is -1. cc_checkopen tests for that value, and
    // opentype below follows the same rule.
    st->currentfunction = -1;
    st->returnflags = 0;
    cc_freelocals();
    st->nextlocal[0] = st->nextlocal[1] = st->nextlocal[2] = ZO_VUBCOMPILER_FIRSTLOCAL;
    st->nbstringlocal = 0;
    st->temporary = 0;
    st->error = 0;
    st->labelcounter = 0;
    st->labelahead = 0;
    st->labelaheadclass = nullptr;
    st->bracedepth = 0;
    cc_freeints(&st->nbfor, &st->forstack);
    cc_freeif();
    cc_freeselect();
    cc_freeints(&st->nbwhile, &st->whilestack);
    cc_freeints(&st->nbdo, &st->dostack);
    cc_freegroups();
    st->opentype = -1;
}

static int32_t cc_count(zo_tstringarray *table)
{
    return zo_stringarray_getnbstring(table);
}

// Creates the declaration tables that are missing and takes the marks.
static void cc_opentables()
{
    // Existing tables are kept, so declarations add up over the steps of one compilation. Each
    // mark is the count before this step adds anything: with 40 functions already declared,
    // functionmark is 40 and this step's functions start at index 40. The array holds the
    // addresses of the fields so that the loop can store a new table in them.
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_tvubcontainer *g = ptr_tvubcontainer;
    zo_tstringarray **tables[] = {&g->variablename,    &st->definenames,   &g->constant,
                                  &st->templatenames,  &st->functionnames, &st->typenames,
                                  &st->sizeofnames,    &st->membernames,   &st->classtypenames,
                                  &st->classtypetexts, &st->usedclassnames};
    for (zo_tstringarray **t : tables)
        if (!*t)
            *t = zo_stringarray_new();
    // The marks come after the loop because cc_count needs tables that exist.
    st->definemark = cc_count(st->definenames);
    st->templatemark = st->nbtemplate;
    st->constantmark = cc_count(g->constant);
    st->functionmark = st->nbfunction;
    st->typemark = st->nbtype;
    st->classtypemark = cc_count(st->classtypenames);
    st->usedclassmark = cc_count(st->usedclassnames);
}

// The declaration tables and the source go when a compilation ends.
static void cc_freetables()
{
    // Nested storage goes before the array that holds its pointers, since the loops still need the
    // outer counts and elements. The container's constant table is freed here, but its
    // variablename table is not, although cc_opentables creates it: variable names outlast the
    // compilation.
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    for (int32_t i = 0; i < st->nbtemplate; i++) {
        zo_tvubcompiletemplate *t = &st->templates[i];
        zo_mem_deallocdebug(t->line, __FILE__, __LINE__);
        for (int32_t k = 0; k < t->nbline; k++)
            zo_mem_deallocdebug(t->lines[k], __FILE__, __LINE__);
        zo_mem_deallocdebug(t->lines, __FILE__, __LINE__);
    }
    zo_array_freedebug(&st->nbtemplate, (void **)&st->templates, __FILE__, __LINE__);
    cc_freestringarray(&st->templatenames);
    for (int32_t i = 0; i < st->nbfunction; i++) {
        zo_mem_deallocdebug(st->functions[i].signature, __FILE__, __LINE__);
        zo_array_freedebug(&st->functions[i].nbparam, (void **)&st->functions[i].param, __FILE__,
                           __LINE__);
    }
    zo_array_freedebug(&st->nbfunction, (void **)&st->functions, __FILE__, __LINE__);
    cc_freestringarray(&st->functionnames);
    cc_freestringarray(&ptr_tvubcontainer->constant);
    cc_freestringarray(&st->definenames);
    zo_array_freedebug(&st->nbdefinevalue, (void **)&st->definevalue, __FILE__, __LINE__);
    for (int32_t i = 0; i < st->nbtype; i++)
        zo_array_freedebug(&st->types[i].nbmember, (void **)&st->types[i].member, __FILE__,
                           __LINE__);
    zo_array_freedebug(&st->nbtype, (void **)&st->types, __FILE__, __LINE__);
    cc_freestringarray(&st->typenames);
    cc_freestringarray(&st->sizeofnames);
    cc_freestringarray(&st->membernames);
    cc_freestringarray(&st->classtypenames);
    cc_freestringarray(&st->classtypetexts);
    cc_freestringarray(&st->usedclassnames);
    // The state owns the document given to zo_vub_precompile, so the caller must not use or free
    // it after this point.
    zo_winbox_texteditorfree(st->source);
    st->source = nullptr;
}

static void cc_resetmarks()
{
    // Goes with cc_freetables: once the tables are gone, a mark above zero would point past the
    // end of the empty ones that follow.
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    st->definemark = st->constantmark = st->templatemark = st->functionmark = 0;
    st->typemark = st->classtypemark = st->usedclassmark = 0;
}

// A fresh keyword name table: the index of a name is its keyword table entry.
static void cc_keywordnames()
{
    // Rebuilt for each step, in the order of ptr_tvubcompiler, because cc_line uses the index it
    // gets for a name directly to pick the compile function.
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    cc_freestringarray(&st->keywordnames);
    st->keywordnames = zo_stringarray_new();
    for (const zo_tvubkeyword &k : ptr_tvubcompiler)
        zo_stringarray_insertstring(st->keywordnames, k.name);
}

// ---------------------------------------------------------------------------
// Conditional compilation

static int32_t cc_isdefine(const char *name)
{
    return zo_stringarray_getstringindex(ptr_tvubcompilestate->definenames, name) >= 0;
}

// The condition "a operator b"; -1 for an operator that is none.
static int32_t cc_condition(const char *a, const char *op, const char *b)
{
    // The position of an operator here is its case number in the switch below, so the two must
    // change together.
    static const char *const ops[] = {
        "==", "!=", "<>", "<", "<=", ">", ">=", "||", "!|", "&&", "!&", "^^", "!^"};
    int32_t which = -1;
    for (int32_t i = 0; i < (int32_t)(sizeof ops / sizeof ops[0]); i++)
        if (zo_str_cmp(op, ops[i]) == 0)
            which = i;
    // Equality compares texts while the orderings compare decimal values: "1 == 01" does not hold,
    // but "1 <= 01" does.
    int32_t same = zo_str_cmpcase(a, b) == 0;
    int32_t x = zo_str_dectoint(a), y = zo_str_dectoint(b);
    switch (which) {
    case 0:
        return same;
    case 1:
    case 2:
        return !same;
    case 3:
        return x < y;
    case 4:
        return x <= y;
    case 5:
        return x > y;
    case 6:
        return x >= y;
    // The remaining operators work on the bits of both numbers, and each one starting with "!"
    // negates the one before it. For example 2 && 6 holds because 2 & 6 is 2, and 3 ^^ 3 does not
    // because the result is 0.
    case 7:
        return (x | y) != 0;
    case 8:
        return (x | y) == 0;
    case 9:
        return (x & y) != 0;
    case 10:
        return (x & y) == 0;
    case 11:
        return (x ^ y) != 0;
    case 12:
        return (x ^ y) == 0;
    default:
        return -1;
    }
}

static int32_t cc_fail(const char *message, const char *line)
{
    // Returns 1 so that a line handler can report and declare the line finished in one statement.
    // The loop in zo_vub_precompile then sees st->error and reads no further line.
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_vub_compileerror(message, st->linecounter, line);
    st->error = 1;
    return 1;
}

// Opens a conditional block; a block that opens while lines are kept skips them when
// the condition is false, and the skip then ends at the block's own elsedef or enddef.
static void cc_openconditional(int32_t keep)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    // skiplevel is the depth the new block is about to have. A false block opened at depth 1 gives
    // skiplevel 2; a block nested inside it only raises the depth to 3, so its own elsedef and
    // enddef do not match and the skip goes on.
    if (!st->skipping && !keep) {
        st->skipping = 1;
        st->skiplevel = st->conditionaldepth + 1;
    }
    st->conditionaldepth++;
}

// The four conditional directives, whatever the skipping state: 1 when the line was
// one of them.
static int32_t cc_conditional(const char *keyword, const char *line)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    // every line passes here: its operands are counted only for a directive
    static const char *const directives[] = {"ifdef", "ifndef", "elsedef", "enddef"};
    bool directive = false;
    // Setting bit 0x20 folds an ASCII capital to its small letter, so one test covers both cases
    // and most lines avoid the four comparisons. An empty keyword gives 0x20 and is turned away as
    // well.
    int32_t lead = keyword[0] | 0x20; // every directive begins with a letter
    if (lead == 'i' || lead == 'e')
        for (const char *d : directives)
            directive = directive || zo_str_cmpcase(keyword, d) == 0;
    if (!directive)
        return 0;
    // The operand count is checked even inside skipped text, so a directive with a wrong number of
    // operands is an error there too.
    int32_t n = zo_vub_compilegetnbparaminstruction(line);
    char a[ZO_STR_SIZE], op[ZO_STR_SIZE], b[ZO_STR_SIZE];
    if (zo_str_cmpcase(keyword, "ifdef") == 0 || zo_str_cmpcase(keyword, "ifndef") == 0) {
        // The third character tells the two apart: "ifdef" has a d there, "ifndef" an n.
        int32_t negated = keyword[2] == 'n' || keyword[2] == 'N';
        if (n == 1) {
            // The name is looked up as written. Replacing defines first would test the value of
            // the define instead of its name. Both sides of the comparison are 0 or 1, so "!="
            // inverts the answer for ifndef: an undefined name gives 0 != 1 and the block is kept.
            zo_vub_getfield(a, line, 1);
            cc_openconditional(cc_isdefine(a) != negated);
            return 1;
        }
        if (n == 3 && !negated) {
            // The depth still has to grow, or the enddef of this block would close an outer one.
            // As the condition is not looked at, an unknown operator in skipped text raises no
            // error.
            if (st->skipping) {
                st->conditionaldepth++; // counted, not evaluated
                return 1;
            }
            zo_vub_getfield(a, line, 1);
            zo_vub_getfield(op, line, 2);
            zo_vub_getfield(b, line, 3);
            // The operator is replaced as well, so a define may stand for any of the three parts.
            zo_vub_compilereplacedefine(a);
            zo_vub_compilereplacedefine(op);
            zo_vub_compilereplacedefine(b);
            int32_t holds = cc_condition(a, op, b);
            if (holds < 0)
                return cc_fail("Error: 'ifdef', invalid argument", line);
            cc_openconditional(holds);
            return 1;
        }
        return cc_fail(negated ? "Error: 'ifndef', invalid argument"
                               : "Error: 'ifdef', invalid argument",
                       line);
    }
    if (zo_str_cmpcase(keyword, "elsedef") == 0) {
        if (n != 0)
            return cc_fail("Error: 'elsedef', invalid argument", line);
        if (st->conditionaldepth == 0)
            return cc_fail("Error: elsedef without ifdef / ifndef", line);
        // When lines were being kept, the first branch was the chosen one and the rest of the
        // block is skipped up to its enddef. When this block itself caused the skip, the second
        // branch is kept. A skip that belongs to an outer block has a smaller skiplevel and stays
        // in force.
        if (!st->skipping) {
            st->skipping = 1;
            st->skiplevel = st->conditionaldepth;
        } else if (st->skiplevel == st->conditionaldepth) {
            st->skipping = 0;
        }
        return 1;
    }
    if (zo_str_cmpcase(keyword, "enddef") == 0) {
        if (n != 0)
            return cc_fail("Error: 'enddef', invalid argument", line);
        if (st->conditionaldepth == 0)
            return cc_fail("Error: enddef without ifdef / ifndef", line);
        // Compared before the depth drops, because skiplevel was recorded as the depth inside the
        // block.
        if (st->skipping && st->skiplevel == st->conditionaldepth)
            st->skipping = 0;
        st->conditionaldepth--;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// String blocks

// A line of a string block becomes one datastring line holding it, quotes doubled.
static void cc_datastring(char *line)
{
    // Built in a separate buffer because the result is longer than the line still being read. The
    // line say "hi" becomes datastring "say ""hi""". The caller's buffer must hold ZO_STR_SIZE
    // characters, as the result is copied back into it.
    char out[ZO_STR_SIZE];
    zo_str_copy(out, "datastring \"");
    for (int32_t i = 0; i < ZO_STR_SIZE && line[i]; i++) {
        zo_str_appendchar(out, (uint8_t)line[i]);
        if (line[i] == '"')
            zo_str_appendchar(out, '"');
    }
    zo_str_appendchar(out, '"');
    zo_str_copy(line, out);
}

// Answers 1 when the line is finished here, 0 when it goes on (perhaps rewritten).
static int32_t cc_stringblock(const char *keyword, char *line)
{
    // rawmode counts how deep string blocks are nested. Only the outermost stringblock and
    // endstringblock act as directives; inner pairs become text like the lines around them. For
    // two nested blocks the count goes 1, 2, 1, 0, and the two middle lines are stored as data.
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilesame(keyword, "stringblock")) {
        if (zo_vub_compilecheckinstruction(line, 1) != 0)
            return cc_fail("Error: 'stringblock', invalid argument", line);
        if (++st->rawmode == 1) {
            char name[ZO_STR_SIZE];
            zo_vub_getfield(name, line, 1);
            // The opening line turns into a label for the data that follows and returns 0, so that
            // cc_line compiles it as an ordinary keyword line.
            zo_str_copy(line, "labeldatabyte ");
            zo_str_append(line, name);
        } else {
            cc_datastring(line);
        }
        return 0;
    }
    if (zo_vub_compilesame(keyword, "endstringblock")) {
        if (zo_vub_compilecheckinstruction(line, 0) != 0)
            return cc_fail("Error: 'endstringblock', invalid argument", line);
        if (st->rawmode == 0)
            return cc_fail("Error: 'endstringblock', used without stringblock", line);
        // The closing line of the outermost block yields no data, so it is finished here.
        if (--st->rawmode == 0)
            return 1;
        cc_datastring(line);
        return 0;
    }
    if (st->rawmode)
        cc_datastring(line);
    return 0;
}

// ---------------------------------------------------------------------------
// The line loop

// Compiles one line read by the loop; 0 ends the loop at once.
static int32_t cc_line(zo_tvub *script, char *line)
{
    // The order of the tests matters: conditional directives, skipping, string blocks,
    // expressions, keywords, and last a function call. Each stage either finishes the line or
    // hands it on. Failures set st->error, which the caller's loop tests before reading again, so
    // returning 1 after an error still stops the compilation.
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    char keyword[ZO_STR_SIZE], written[ZO_STR_SIZE];
    int32_t found = zo_vub_getfield(keyword, line, 0);
    // Two forms of the first field are kept. The one with defines replaced decides about
    // conditional directives and string blocks; the one as written goes to the expression stage
    // and the keyword lookup.
    zo_vub_compilecopy(written, keyword);
    zo_vub_compilereplacedefine(keyword);
    // Inside a string block "ifdef" and the others are plain text, so they must not be
    // interpreted.
    if (!st->rawmode && cc_conditional(keyword, line))
        return 1;
    // Must follow cc_conditional, or the elsedef or enddef that ends the skip would be skipped
    // itself. It must also come before cc_stringblock, so that a stringblock in skipped text does
    // not raise rawmode.
    if (st->skipping)
        return 1;
    // a string block rewrites its lines: their first field is read again
    int32_t rewritten = st->rawmode || zo_vub_compilesame(keyword, "stringblock");
    if (cc_stringblock(keyword, line) || st->error)
        return 1;
    if (rewritten)
        found = zo_vub_getfield(written, line, 0);
    // An empty line has no first field and compiles to nothing.
    if (found < 0 || !written[0])
        return 1;
    int32_t translated = zo_vub_lexicalfield(script, line, written);
    if (st->error)
        zo_vub_compileerror("Error: Lexical expression error found", st->linecounter, line);
    // A nonzero result means the line was dealt with as an expression, so it must not reach the
    // keyword table as well.
    if (translated != 0)
        return 1;
    int32_t k = zo_vub_compilergetkeyword(written);
    if (k >= 0) {
        if (!ptr_tvubcompiler[k].compile(script, line, st->linecounter))
            st->error = 1;
        return 1;
    }
    // A first field that is no keyword leaves one possibility, a function call. If that fails too,
    // the line cannot be compiled.
    if (!zo_vub_compileautofunction(script, line, st->linecounter)) {
        st->error = 1;
        return 0;
    }
    return 1;
}

// What the source left open: each block reports and is dropped.
static void cc_checkopen(const char *line)
{
    // Nothing returns early, so one pass reports all the kinds of block left open. It also runs
    // after an error in the middle of the source, where the blocks around the failing line count
    // as open too. An unfinished type is not tested here but in zo_vub_finishprecompilation.
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (st->bracedepth != 0) {
        cc_fail("Error: '{' used without '}'", line);
        st->bracedepth = 0;
    }
    if (st->currentfunction != -1) {
        cc_fail("Error: 'function' used without 'endfunction'", line);
        cc_freelocals();
        st->currentfunction = -1;
    }
    if (st->nbif > 0) {
        cc_fail("Error: 'if_then' used without 'endif'", line);
        cc_freeif();
    }
    if (st->nbselect > 0) {
        cc_fail("Error: 'select' used without 'endselect'", line);
        cc_freeselect();
    }
    if (st->nbfor > 0) {
        cc_fail("Error: 'for' used without 'next'", line);
        cc_freeints(&st->nbfor, &st->forstack);
    }
    if (st->nbwhile > 0) {
        cc_fail("Error: 'while' used without 'wend'", line);
        cc_freeints(&st->nbwhile, &st->whilestack);
    }
    if (st->nbdo > 0) {
        cc_fail("Error: 'do' used without 'loopwhile'", line);
        cc_freeints(&st->nbdo, &st->dostack);
    }
    if (st->nbgroup > 0) {
        cc_fail("Error: 'group' used without 'endgroup'", line);
        cc_freegroups();
    }
    if (st->inenum) {
        cc_fail("Error: 'enum' used without 'endenum'", line);
        st->inenum = 0;
    }
}

int32_t zo_vub_precompile(zo_ttexteditor *source)
{
    // Compiles one document into the class being built and returns 1 on success, 0 on an error or
    // a null source. It can be called several times before zo_vub_finishprecompilation; each call
    // adds to the same class and sees the earlier declarations. With a null source the tables are
    // still opened and the step reset, but no class is created.
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_tvubcontainer *g = ptr_tvubcontainer;
    cc_keywordnames();
    cc_opentables();
    cc_resetstep();
    if (!source)
        return 0;
    // The same document may be passed again; freeing it then would leave the loop below reading
    // released memory.
    if (st->source != source)
        zo_winbox_texteditorfree(st->source); // an earlier step's document is done with
    st->source = source;

    zo_tvub *script = g->compiling;
    // Only the first step creates a class; later ones find it in the container. It starts under a
    // temporary name.
    if (!script) {
        char name[ZO_STR_SIZE];
        zo_sys_getnametmp(name);
        script = zo_vub_newclass(name);
        g->compiling = script;
    }
    if (st->operandowner != script)
        zo_vub_compileendoperands(nullptr); // a block of an earlier class is not this one's
    zo_vub_growstacks(ZO_VUBCOMPILER_STACKSIZE, ZO_VUBCOMPILER_STACKSIZE);
    zo_tstringarray **tables[] = {&script->labelname, &script->operandtext, &script->stringname,
                                  &script->datalabelname, &script->bytelabelname};
    for (zo_tstringarray **t : tables)
        if (!*t)
            *t = zo_stringarray_new();
    zo_vub_createregisters();
    // These bases mark where this step's output begins in a class that may already have content:
    // with 120 instructions from earlier steps, recordbase is 120. The operand base continues an
    // open block only if that block belongs to this class, and is 0 otherwise.
    st->recordbase = script->nbinstruction;
    st->operandbase = st->operandowner == script ? st->operandused : 0;
    st->operandtextbase = zo_stringarray_getnbstring(script->operandtext);
    st->operandtextroom = 0;
    if (zo_sys_getdebugmode() && !script->source)
        script->source = zo_winbox_texteditornew();

    char line[ZO_STR_SIZE];
    // An empty source leaves the loop before any line is read, and cc_checkopen below still passes
    // this buffer to its reports.
    zo_str_clear(line);
    while (!st->error) {
        int32_t read = zo_vub_compilereadvirtualline(source, line, &st->nextline);
        if (read < 0)
            break;
        // Only a result of 0 counts as a source line. A line read with a positive result is
        // compiled without moving the counter, so its errors carry the number of the last counted
        // line. Counting before compiling makes the first line number 1.
        if (read == 0) {
            if (script->source)
                zo_winbox_texteditorinsertline(script->source, line, 0, 0, -1);
            st->linecounter++;
            st->totalline++;
        }
        zo_vub_compileprefetchlabels(script);
        if (!cc_line(script, line))
            break;
    }

    // every class ends with "end 0", also after an error
    static const char endline[] = "end(0)";
    if (zo_vub_compilecheckinstruction(endline, 1) != 0)
        cc_fail("Error: 'end', invalid argument", endline);
    else
        zo_vub_compileaddinstruction(script, endline, ZO_VUBID_end, 1, st->linecounter);
    st->linecounter++;
    st->totalline++;
    cc_checkopen(line);
    return st->error == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The final pass

static int32_t cc_isgenerated(const char *name)
{
    char head[ZO_STR_SIZE];
    // "label@" has six characters, hence the length. A missing name is treated as empty and so
    // does not count as generated.
    zo_str_middle(head, name ? name : "", 0, 6);
    return zo_str_cmpcase(head, "label@") == 0;
}

// Removes the marked labels in one pass: the others keep their order, their names go
// into a new name table in that order. The table is sized for them first, so that the
// index slot of the name a few labels ahead can be asked for while one is inserted.
static void cc_removelabels(zo_tvub *script, const std::vector<char> &removed)
{
    // Label i and name i belong together, so both tables have to shrink in step. The vector must
    // have an entry for each label of the class.
    zo_tstringarray *old = script->labelname;
    zo_tstringarray *names = zo_stringarray_new();
    std::vector<int32_t> keep, crcs;
    for (int32_t i = 0; i < script->nblabel; i++) {
        if (removed[(size_t)i])
            continue;
        const char *name = zo_stringarray_getstring(old, i);
        keep.push_back(i);
        // the table keeps its texts cut to an engine string, as insertion wants them
        crcs.push_back(name ? (int32_t)zo_str_getcrccase(name) : 0);
    }
    const int32_t count = (int32_t)keep.size();
    zo_stringarray_reserve(names, count);
    zo_stringarray_reservetexts(names, count);
    const int32_t ahead = 8;
    // The first eight slots are requested here and the loop then stays eight ahead. With 20
    // labels, slots 0 to 7 are asked for first, k = 0 asks for slot 8, and k = 11 asks for the
    // last one, 19.
    for (int32_t k = 0; k < ahead && k < count; k++)
        zo_stringarray_prefetch(names, crcs[(size_t)k]);
    int32_t kept = 0;
    for (int32_t k = 0; k < count; k++) {
        if (k + ahead < count)
            zo_stringarray_prefetch(names, crcs[(size_t)(k + ahead)]);
        const int32_t i = keep[(size_t)k];
        const char *name = zo_stringarray_getstring(old, i);
        // The checksum computed earlier is used only when the text fits an engine string. A
        // missing or longer name goes through the plain insertion instead.
        int32_t e = name && zo_str_getsize(name) < ZO_STR_SIZE
                        ? zo_stringarray_insertstringcrc(names, name, crcs[(size_t)k])
                        : zo_stringarray_insertstring(names, name);
        zo_stringarray_setuservalue(names, e, zo_stringarray_getuservalue(old, i));
        zo_stringarray_setuserid(names, e, zo_stringarray_getuserid(old, i));
        // Moving in place works because kept is at most i, so no label is overwritten before it
        // has been read. If the middle one of three goes, label[1] takes label[2] and label[0]
        // stays.
        script->label[kept++] = script->label[i];
    }
    // The old table can go only now, since the names read in the loop point into it.
    zo_stringarray_free(script->labelname);
    script->labelname = names;
    if (kept < script->nblabel)
        zo_array_deleteblockdebug(&script->nblabel, (void **)&script->label,
                                  (int32_t)sizeof(zo_tvublabel), kept, script->nblabel - kept,
                                  __FILE__, __LINE__);
}

// Renames gathered for the operand texts, applied together when the pass ends.
struct cc_renames {
    // Parallel lists: from[i] is replaced by to[i]. They hold their own copies, so the caller may
    // reuse its buffers after add.
    std::vector<std::string> from, to;

    void add(const char *gone, const char *keep)
    {
        if (zo_str_cmpcase(gone, keep) == 0)
            return;
        from.push_back(gone);
        to.push_back(keep);
    }

    // Every operand that named a from text names its to text, pair after pair.
    void apply(zo_tstringarray *texts) const
    {
        // The pointers are collected only here because a growing vector may move its strings,
        // which would leave earlier c_str results dangling.
        std::vector<const char *> f, t;
        for (size_t i = 0; i < from.size(); i++) {
            f.push_back(from[i].c_str());
            t.push_back(to[i].c_str());
        }
        zo_stringarray_replacetexts(texts, f.data(), t.data(), (int32_t)f.size());
    }
};

void zo_vub_optimize(zo_tvub *script)
{
    if (!script || !script->labelname)
        return;
    // Works in two stages, first dropping generated labels that are not named, then merging those
    // that share an instruction. Both only mark entries in removed, so label indices stay valid
    // until cc_removelabels runs at the end. Labels with other names are not touched.
    int32_t n = script->nblabel;
    std::vector<char> generated((size_t)n), removed((size_t)n, 0);
    int32_t nbremoved = 0;
    // generated labels that no operand names go; their names are looked up together
    // (the label names stay where they are until the labels are removed)
    std::vector<const char *> names;
    std::vector<int32_t> named;
    for (int32_t i = 0; i < n; i++) {
        const char *name = zo_stringarray_getstring(script->labelname, i);
        generated[(size_t)i] = (char)cc_isgenerated(name);
        if (generated[(size_t)i])
            names.push_back(name);
    }
    named.resize(names.size());
    zo_stringarray_getstringindices(script->operandtext, names.data(), (int32_t)names.size(),
                                    named.data());
    for (int32_t i = 0, k = 0; i < n; i++) {
        // named has entries for generated labels only. The "&&" moves k on just for those, which
        // keeps both lists aligned: with labels 0 and 2 generated, named[0] answers for label 0
        // and named[1] for label 2.
        if (generated[(size_t)i] && named[(size_t)k++] < 0) {
            removed[(size_t)i] = 1;
            nbremoved++;
        }
    }
    // the generated labels of one instruction become the first of them: operands that
    // named the others name it, and the others go
    std::vector<int32_t> first((size_t)script->nbinstruction + 1, -1);
    cc_renames renames;
    for (int32_t j = 0; j < n; j++) {
        int32_t at = script->label[j].instruction;
        // A label may stand behind the last instruction, so a position equal to nbinstruction is
        // valid, and first has one extra element for it.
        if (!generated[(size_t)j] || removed[(size_t)j] || at < 0 || at > script->nbinstruction)
            continue;
        // If label@3 and label@4 both stand at instruction 12, the first one met is stored in
        // first[12]. The second is marked as removed and operands naming it are changed to
        // label@3. The stored label is not removed later, so a rename does not lead to a label
        // that goes.
        int32_t i = first[(size_t)at];
        if (i < 0) {
            first[(size_t)at] = j;
            continue;
        }
        char keep[ZO_STR_SIZE], gone[ZO_STR_SIZE];
        zo_str_copy(keep, zo_stringarray_getstring(script->labelname, i));
        zo_str_copy(gone, zo_stringarray_getstring(script->labelname, j));
        renames.add(gone, keep);
        // An operand may also name a label with its class in front, so that form gets a rename of
        // its own.
        char from[ZO_STR_SIZE], to[ZO_STR_SIZE];
        zo_str_copy(from, script->name);
        zo_str_append(from, "::");
        zo_str_append(from, gone);
        zo_str_copy(to, script->name);
        zo_str_append(to, "::");
        zo_str_append(to, keep);
        renames.add(from, to);
        removed[(size_t)j] = 1;
        nbremoved++;
    }
    renames.apply(script->operandtext);
    if (nbremoved > 0)
        cc_removelabels(script, removed);
}

// ---------------------------------------------------------------------------
// Ending a compilation

zo_tvub *zo_vub_finishprecompilation()
{
    // Returns the registered class, or null when there was none or the compilation failed. The
    // error flag is cleared further down, so this result is what tells the caller about a failure.
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_tvub *script = ptr_tvubcontainer->compiling;
    if (script) {
        // The label pass changes operand texts and label indices, so it has to be over before
        // zo_vub_insertclass loads and resolves the class.
        zo_vub_optimize(script);
        zo_vub_compileendoperands(script);
    }
    // Tested before the class is registered, because the error set here must still prevent that.
    if (st->opentype != -1) {
        zo_vub_compileerror("Error: 'type' used without 'endtype'", st->linecounter, nullptr);
        st->error = 1;
    }
    if (script) {
        if (st->error == 0) {
            // loaded, descriptors gathered, every class resolved, a link group of its own
            zo_vub_insertclass(script);
        } else {
            cc_freepending();
            zo_vub_releaseclass(script);
            // The class has just been released, so the caller must get null and not the old
            // pointer.
            script = nullptr;
        }
    }
    // With no class set, the next zo_vub_precompile begins a new one.
    ptr_tvubcontainer->compiling = nullptr;
    zo_vub_compileendoperands(nullptr);
    cc_freetables();
    cc_freepending();
    cc_resetstep();
    cc_resetmarks();
    cc_freestringarray(&st->keywordnames);
    zo_vub_compilefreelinepool();
    // the registers and stacks the compilation set up are owned by the loaded classes:
    // when it registered none and none is loaded, they go as after the last release
    zo_vub_releaseifempty();
    return script;
}

// ---------------------------------------------------------------------------
// Script forms

static const char vubcompiler_source[] = "zo_vubcompiler";

// The script wrapper passes a plain pointer, so this adapter restores the document type.
static int32_t vubcompiler_precompile(void *source)
{
    return zo_vub_precompile((zo_ttexteditor *)source);
}

// Each of these definitions supplies two names used below: a zo_vubw_vubc_ type whose call() runs
// the function, and the zo_vubk_vubc_ argument kinds for the registration table. The string must
// agree with the parameters of the wrapped function.
ZO_VUBWRAP_DEFINE(vubc, vubcompiler_source, precompile, vubcompiler_precompile, "p")
ZO_VUBWRAP_DEFINE(vubc, vubcompiler_source, finishprecompilation, zo_vub_finishprecompilation, "")

ZO_VUBWRAP_DEFINE(vubc, vubcompiler_source, lexicalgetsymbol, zo_vub_lexicalgetsymbol, "pti")
ZO_VUBWRAP_DEFINE(vubc, vubcompiler_source, lexicalgetexpression, zo_vub_lexicalgetexpression,
                  "pti")

int32_t zo_gvub_lexicalgetsymbol()
{
    // No arguments are passed here; the wrapper obtains them itself according to its kinds string.
    // The entry points below work the same way.
    return zo_vubw_vubc_lexicalgetsymbol::call();
}

int32_t zo_gvub_lexicalgetexpression()
{
    return zo_vubw_vubc_lexicalgetexpression::call();
}

int32_t zo_gvub_precompile()
{
    return zo_vubw_vubc_precompile::call();
}

void *zo_gvub_finishprecompilation()
{
    return zo_vubw_vubc_finishprecompilation::call();
}

void zo_vub_compilerginstall(zo_tvub *script)
{
    // The two precompiled header functions have no wrapper definition above, so their argument
    // kinds are written out in the row. For the others the kinds come from the wrapper, which
    // keeps call and registration in agreement.
    static const zo_tvubreg rows[] = {
        ZO_VUBREG_ENTRYKINDS("zo_vub_lexicalgetsymbol", ZO_VUBREG_INT, &zo_gvub_lexicalgetsymbol,
                             zo_vubk_vubc_lexicalgetsymbol),
        ZO_VUBREG_ENTRYKINDS("zo_vub_lexicalgetexpression", ZO_VUBREG_INT,
                             &zo_gvub_lexicalgetexpression, zo_vubk_vubc_lexicalgetexpression),
        ZO_VUBREG_ENTRYKINDS("zo_vub_precompile", ZO_VUBREG_INT, &zo_gvub_precompile,
                             zo_vubk_vubc_precompile),
        ZO_VUBREG_ENTRYKINDS("zo_vub_loadprecompiledheader", ZO_VUBREG_INT,
                             &zo_gvub_loadprecompiledheader, "t"),
        ZO_VUBREG_ENTRYKINDS("zo_vub_saveprecompiledheader", ZO_VUBREG_INT,
                             &zo_gvub_saveprecompiledheader, "t"),
        ZO_VUBREG_ENTRYKINDS("zo_vub_finishprecompilation", ZO_VUBREG_VOID,
                             &zo_gvub_finishprecompilation, zo_vubk_vubc_finishprecompilation)};
    // The count is derived from the array, so a new row needs no other change here.
    zo_vub_registertable(script, rows, (int32_t)(sizeof rows / sizeof rows[0]));
}
