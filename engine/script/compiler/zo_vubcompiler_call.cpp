// Calls by name: a line whose first word is no keyword expands a template in place or
// becomes the call instruction of a declared function, its arguments checked against
// the declaration.
#include "engine/script/compiler/zo_vubcompiler.h"

#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_vubline.h"
#include "engine/kernel/zo_mem.h"

// Upper bound on the replacements of one parameter in one line; occurrences past it stay as
// written.
enum { CA_MAXREPLACE = 512 };

static int32_t ca_begins(const char *text, const char *prefix)
{
    char head[ZO_VUB_NAMESIZE];
    int32_t n = (int32_t)std::strlen(prefix);
    // A text shorter than the prefix cannot match, and leaving here keeps the cut below from
    // asking for more characters than the text has.
    if ((int32_t)std::strlen(text) < n)
        return 0;
    zo_str_middle(head, text, 0, n);
    return zo_str_cmpcase(head, prefix) == 0;
}

static void ca_dropconst(char *text)
{
    // The 7 is the length of "const::". The ranges overlap, hence memmove, and the + 1 carries the
    // terminator: "const::foo" moves 4 bytes and becomes "foo". One prefix is removed per call.
    if (ca_begins(text, "const::"))
        std::memmove(text, text + 7, std::strlen(text + 7) + 1);
}

// ---------------------------------------------------------------------------
// Template nesting. Expansions still being read are marked by the height of the
// pending-line stack under their lines; a template that expands itself, directly or
// through others, keeps adding marks until the cap stops it.

// 0 when one more nested expansion is allowed (it is then marked).
static int32_t ca_entertemplate()
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (st->totalline != st->markline) {
        st->nbtemplatemark = 0; // a source line was read since: earlier expansions are done
        st->markline = st->totalline;
    }
    // Marks above the current height belong to expansions whose lines are used up. A mark equal to
    // it is kept on purpose: a template that calls itself on its last line comes back at the same
    // height, and dropping the mark there would let it expand without end.
    while (st->nbtemplatemark > 0 && st->templatemarks[st->nbtemplatemark - 1] > st->nbpending)
        st->nbtemplatemark--;
    // Refusing before the mark is written also keeps the index below inside templatemarks.
    if (st->nbtemplatemark >= ZO_VUBCOMPILER_TEMPLATEDEPTH)
        return -1;
    st->templatemarks[st->nbtemplatemark++] = st->nbpending;
    return 0;
}

// Replaces the parameter by the argument in the line: inside any word when the
// parameter holds "$", else whole words only.
static void ca_replace(char *line, const char *parameter, const char *argument)
{
    if (!parameter[0])
        return;
    // A "$" in the name allows a match in the middle of a word, so a parameter such as "$n" can
    // build part of a longer name.
    int32_t anywhere = std::strchr(parameter, '$') != nullptr;
    int32_t from = 0;
    for (int32_t n = 0; n < CA_MAXREPLACE; n++) {
        char rest[ZO_VUB_NAMESIZE], joined[ZO_VUB_NAMESIZE];
        // The search runs on the tail only, so the position found is relative to from. With "add
        // a,a", parameter "a" and argument "ab", the first pass finds 4 and from becomes 6; the
        // second finds 1 in ",a", from becomes 9, the length of "add ab,ab", and the loop ends.
        zo_str_copy(rest, line + from);
        int32_t at = anywhere ? zo_str_replacecase(rest, parameter, argument)
                              : zo_str_replacecasewordonly(rest, parameter, argument);
        if (at < 0)
            return;
        // Cuts the line down to its finished part, to which the tail with its replacement is
        // joined again.
        line[from] = 0;
        zo_str_copy(joined, line);
        zo_str_append(joined, rest);
        zo_str_copy(line, joined);
        // go on after the argument, so that an argument holding the parameter's name is
        // not replaced again
        from += at + zo_str_getsize(argument);
        if (from >= zo_str_getsize(line))
            return;
    }
}

// Returns 1 once the template's lines are pending, 0 after an error. The lines are not compiled
// here; they go back through the compiler as if they had been written in place of the call.
static int32_t ca_template(zo_tvub *, char *line, int32_t linenumber, int32_t index)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (index >= st->nbtemplate)
        return 0;
    const zo_tvubcompiletemplate &t = st->templates[index];
    int32_t p = t.value;
    if (zo_vub_compilegetnbparaminstruction(line) != p) {
        zo_vub_compileerror("Error: 'autofunction_name', template argument error", linenumber,
                            line);
        return 0;
    }
    // Tested before the first push, so a refused expansion leaves no half of its lines pending.
    if (ca_entertemplate() < 0) {
        zo_vub_compileerror("Error: 'autofunction_name', templates nested too deep", linenumber,
                            line);
        return 0;
    }
    for (int32_t i = t.nbline - 1; i >= 1; i--) {
        char text[ZO_VUB_NAMESIZE];
        zo_str_copy(text, t.lines[i]);
        for (int32_t j = 1; j <= p; j++) {
            char parameter[ZO_VUB_NAMESIZE], argument[ZO_VUB_NAMESIZE];
            parameter[0] = argument[0] = 0;
            // The parameters sit one field further along in the template's own line than the
            // arguments do in the call: for j = 1, field 2 there pairs with field 1 here.
            zo_vub_getfield(parameter, t.line, j + 1);
            zo_vub_getfield(argument, line, j);
            ca_replace(text, parameter, argument);
        }
        zo_vub_compilepushmacroinstruction(text);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Call instructions

static void ca_nameoperand(zo_tvub *script, int32_t index, int32_t position, const char *text)
{
    // The text array is created by the first operand that needs it.
    if (!script->operandtext)
        script->operandtext = zo_stringarray_new();
    zo_tvuboperand *op = &script->instruction[index].operands[position];
    op->text = zo_stringarray_insertstring(script->operandtext, text);
    // The stored text remembers its instruction and operand position, so the operand can be found
    // again from the text.
    zo_stringarray_setuservalue(script->operandtext, op->text, index);
    zo_stringarray_setuserid(script->operandtext, op->text, position);
}

// Returns 1 when the arguments fit the declaration, else 0. The instruction is added before the
// arguments are looked at, so it is in the script even when one of them is refused.
static int32_t ca_call(zo_tvub *script, char *line, int32_t linenumber, const char *name, int32_t f)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    const zo_tvubcompilefunction &fn = st->functions[f];
    int32_t n = fn.nbparam;
    if (zo_vub_compilecheckinstruction(line, n) != 0) {
        zo_vub_compileerror("Error: 'autofunction_name', invalid argument", linenumber, line);
        return 0;
    }
    int32_t id = fn.kind == ZO_VUBCOMPILER_DECLAREFUNCTION      ? ZO_VUBID_callfunction
                 : fn.kind == ZO_VUBCOMPILER_DECLAREVUBFUNCTION ? ZO_VUBID_callvubfunction
                                                                : ZO_VUBID_callcfunction;
    // The callee's name takes the leading operands, two for a VUB function and one otherwise. A
    // VUB function with 3 parameters thus gets 5 operands, its arguments at positions 2 to 4.
    int32_t first = fn.kind == ZO_VUBCOMPILER_DECLAREVUBFUNCTION ? 2 : 1;
    int32_t count = n + first;
    zo_vub_compileaddinstruction(script, "", id, 0, linenumber);
    int32_t index = script->nbinstruction - 1;
    zo_vub_compilenewoperands(script, index, count);

    char callee[ZO_VUB_NAMESIZE];
    zo_str_copy(callee, name);
    ca_dropconst(callee);
    for (int32_t k = 0; k < first; k++)
        ca_nameoperand(script, index, k, callee);

    int32_t result = 1;
    for (int32_t k = 1; k <= n; k++) {
        char written[ZO_VUB_NAMESIZE], text[ZO_VUB_NAMESIZE];
        if (zo_vub_getfield(written, line, k) < 0)
            break;
        // The untouched spelling stays in written for the error message, since text is changed by
        // the steps below.
        zo_str_copy(text, written);
        zo_vub_compilecheckdefine(script, text);
        int32_t code = zo_vub_compilecheckreference(script, text, 1);
        if (code == ZO_VUBCOMPILER_REFUNKNOWN) {
            char message[ZO_VUB_NAMESIZE];
            zo_str_copy(message, "Error: Argument undefined: ");
            zo_str_append(message, written);
            zo_vub_compileerror(message, linenumber, line);
            result = 0;
            // Going on instead of returning lets one pass report the remaining bad arguments too.
            continue;
        }
        // The declaration keeps two values per parameter, the type in the second: index 1 for k =
        // 1, index 3 for k = 2. Without a parameter table the type is -1, which accepts whatever
        // is passed.
        int32_t declared = fn.param ? fn.param[2 * (k - 1) + 1] : -1;
        // Codes from ZO_VUBCOMPILER_REFTYPE up carry the argument's type as their distance from
        // it; lower codes have no type to compare and pass.
        if (code >= ZO_VUBCOMPILER_REFTYPE && declared != -1 &&
            declared != code - ZO_VUBCOMPILER_REFTYPE) {
            zo_vub_compileerror("Error: Argument type instruction does not match.", linenumber,
                                line);
            result = 0;
            continue;
        }
        zo_vub_compilecheckalldefine(script, text);
        ca_dropconst(text);
        zo_tvuboperand *op = &script->instruction[index].operands[k - 1 + first];
        char *dot = std::strchr(text, '.');
        // Keeps the dot of "1.5" or "-2.5" from being taken for a member access.
        int32_t number = (text[0] >= '0' && text[0] <= '9') ||
                         (text[0] == '-' && text[1] >= '0' && text[1] <= '9');
        // For "obj.x" the operand's text becomes "obj", and the member's type and offset go into
        // the operand itself. A "string::" literal may contain dots of its own and is left whole.
        if (dot && !number && !ca_begins(text, "string::")) {
            *dot = 0;
            const zo_tvubcompilemember *m = zo_vub_compilegetmember(dot + 1);
            if (m) {
                op->membertype = m->type >= ZO_VUB_NBMEMBERTYPE ? ZO_VUB_MEMBERLONGVOID : m->type;
                op->memberoffset = m->offset;
            }
        }
        ca_nameoperand(script, index, k - 1 + first, text);
    }
    return result;
}

int32_t zo_vub_compileautofunction(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    char name[ZO_VUB_NAMESIZE];
    name[0] = 0;
    zo_vub_getfield(name, line, 0);
    // Defines are expanded first, so a define may stand for the name of a template or function.
    zo_vub_compilecheckalldefine(script, name);
    // Templates are looked up before functions, so a template hides a function of the same name.
    // The position of the name in the list is also the index of the template.
    int32_t t = st->nbtemplate > 0 ? zo_stringarray_getstringindex(st->templatenames, name) : -1;
    if (t >= 0 && t < st->nbtemplate)
        return ca_template(script, line, linenumber, t);
    int32_t f = st->functionnames ? zo_stringarray_getstringindex(st->functionnames, name) : -1;
    if (f >= 0 && f < st->nbfunction)
        return ca_call(script, line, linenumber, name, f);
    zo_vub_compileerror("Error: Syntax error", linenumber, line);
    return 0;
}
