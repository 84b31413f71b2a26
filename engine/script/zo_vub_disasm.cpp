// Disassembler: one instruction as the debugger's four texts (with the operands'
// current values), and a whole class as an assembly listing in a file.
#include "engine/script/zo_vub.h"

#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"

// Turns a class's instructions back into text, either one at a time into four caller buffers or as
// a whole class into a file. Both paths take operand names from the class's operandtext table,
// member suffixes from the table below and source lines from the class's editor document. The
// single-instruction path adds each operand's value, read at the moment of the call from the
// shared variable table or from the operand itself. The listing leaves values out and rewrites
// string and jump operands instead. The code changes neither the class nor the variables.
static const char *const vub_membersuffix[ZO_VUB_NBMEMBERTYPE] = {
    "",        ".int",   ".float",  ".longvoid", ".int8",   ".uint8",   ".int16",
    ".uint16", ".int32", ".uint32", ".int64",    ".uint64", ".float32", ".float64"};

// A name missing from the table becomes an empty string, so callers can append the result
// unchecked.
static const char *vub_operandtext(const zo_tvub *c, const zo_tvuboperand *op)
{
    const char *text = zo_stringarray_getstring(c->operandtext, op->text);
    return text ? text : "";
}

// "." and the member offset, then the member type's suffix.
static void vub_appendmember(char *buffer, const zo_tvuboperand *op)
{
    if (op->membertype == ZO_VUB_MEMBERNONE)
        return;
    zo_str_append(buffer, ".");
    zo_str_appenddec(buffer, op->memberoffset);
    // The offset is already written by now, so a type outside the table still shows it without a
    // suffix. Offset 12 with the second entry gives ".12.int".
    if (op->membertype > 0 && op->membertype < ZO_VUB_NBMEMBERTYPE)
        zo_str_append(buffer, vub_membersuffix[op->membertype]);
}

// A long or an address in hexadecimal: 8 digits when it fits 32 bits, else all 16.
static void vub_appendhex(char *buffer, intptr_t value)
{
    uint64_t v = (uint64_t)(intptr_t)value;
    // The second test holds when the top 33 bits are all ones, meaning a negative value that
    // survives the cut to 32 bits. So -1 takes the short form, while 0x100000000 fails both tests
    // and is written as 0x0000000100000000.
    if (v >> 32 == 0 || v >> 31 == 0x1ffffffffULL) {
        zo_str_appendlonghex(buffer, (int32_t)(uint32_t)v);
        return;
    }
    static const char digits[] = "0123456789abcdef";
    zo_str_append(buffer, "0x");
    // Goes from the highest four bits down to the lowest, 16 digits with leading zeros kept.
    for (int32_t shift = 60; shift >= 0; shift -= 4)
        zo_str_appendchar(buffer, digits[(v >> shift) & 15]);
}

// A kind of 0 or more is an index into the shared variable table; a negative kind means the
// operand carries its own value. An index past the table or a variable of another type appends
// nothing, which leaves empty parentheses in the debugger text. The member type is not looked at,
// so a member operand shows the value of its whole variable.
static void vub_appendvalue(char *buffer, const zo_tvuboperand *op)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    if (op->kind >= 0) {
        if (op->kind >= g->nbvariable)
            return;
        const zo_tvubvariable *v = &g->variables[op->kind];
        // The low 32 bits serve both readings: the int itself, or the bit pattern of a float,
        // which must be copied and not converted.
        int32_t low = (int32_t)(uint32_t)(uintptr_t)v->value;
        float f;
        std::memcpy(&f, &low, sizeof f);
        if (v->type == ZO_VUB_TYPEINT)
            zo_str_appenddec(buffer, low);
        else if (v->type == ZO_VUB_TYPEFLOAT)
            zo_str_appendfloat(buffer, f);
        else if (v->type == ZO_VUB_TYPELONG)
            vub_appendhex(buffer, v->value);
        return;
    }
    switch (op->kind) {
    case ZO_VUB_KINDINT:
    case ZO_VUB_KINDLABEL:
    case ZO_VUB_KINDCLASSLABEL:
    case ZO_VUB_KINDVUBLABEL:
        zo_str_appenddec(buffer, op->ivalue);
        return;
    case ZO_VUB_KINDFLOAT:
        zo_str_appendfloat(buffer, op->fvalue);
        return;
    default:
        // Negative kinds numerically below the last label kind also keep an int; the remaining
        // ones are shown as a long or an address.
        if (op->kind < ZO_VUB_KINDVUBLABEL)
            zo_str_appenddec(buffer, op->ivalue);
        else
            vub_appendhex(buffer, op->lvalue);
        return;
    }
}

// Line n (from 1) of the class's source document; empty when there is none.
static const char *vub_sourceline(const zo_tvub *c, int32_t n)
{
    char *text = nullptr;
    // The document counts lines from 0, hence n - 1. The pointer starts null, so a call that
    // leaves it unset gives an empty string.
    zo_winbox_texteditorgetline(c->source, &text, nullptr, nullptr, n - 1);
    return text ? text : "";
}

// Whether instruction i starts a new source line (its comment is shown).
static int32_t vub_newsourceline(const zo_tvub *c, int32_t i)
{
    // The test for i == 0 must come first, because the next one reads the instruction before i.
    return c->source &&
           (i == 0 || c->instruction[i].sourceline != c->instruction[i - 1].sourceline);
}

// For these three ids the debugger text shows operand 0, the callee, in place of the instruction
// name.
static int32_t vub_iscall(int32_t id)
{
    return id == ZO_VUBID_callfunction || id == ZO_VUBID_callvubfunction ||
           id == ZO_VUBID_callcfunction;
}

static const char *vub_instructionname(int32_t id)
{
    const zo_tvubinstructiondef *def = zo_vub_getinstructiondef(id);
    return def ? def->name : "";
}

// Answers 0, or -1 when the class is null or the index is out of range. All four texts are cleared
// before that check, so on failure operands and source stay empty while address reads like "12:0".
int32_t zo_vub_disassemble(zo_tvub *script, int32_t index, char *address, char *name,
                           char *operands, char *source)
{
    // buffers the caller does not want are filled into a scratch string
    char scratch[4][ZO_STR_SIZE];
    address = address ? address : scratch[0];
    name = name ? name : scratch[1];
    operands = operands ? operands : scratch[2];
    source = source ? source : scratch[3];
    zo_str_clear(address);
    zo_str_clear(name);
    zo_str_clear(operands);
    zo_str_clear(source);
    if (!script || index < 0 || index >= script->nbinstruction) {
        zo_str_appenddec(address, index);
        zo_str_append(address, ":0");
        zo_str_append(name, "(out of code)");
        return -1;
    }
    const zo_tvubinstruction *ins = &script->instruction[index];
    zo_str_appenddec(address, index);
    zo_str_append(address, ":");
    zo_str_appenddec(address, ins->line);
    // Only the first label found on this instruction is shown, whereas the listing writes them
    // all. Entry e of the label table and string e of labelname belong together.
    for (int32_t e = 0; e < script->nblabel; e++)
        if (script->label[e].instruction == index) {
            const char *label = zo_stringarray_getstring(script->labelname, e);
            zo_str_append(address, " ");
            zo_str_append(address, label ? label : "");
            break;
        }

    int32_t nboperand = ins->operands ? ins->nboperand : 0;
    int32_t first = 0;
    if (vub_iscall(ins->id) && nboperand > 0) {
        const zo_tvuboperand *callee = &ins->operands[0];
        zo_str_append(name, vub_operandtext(script, callee));
        vub_appendmember(name, callee);
        zo_str_append(name, "(");
        zo_str_appenddec(name, callee->ivalue);
        zo_str_append(name, ")");
        // The callee is already in the name; callvubfunction also has its operand 1 left out of
        // the operand text.
        first = ins->id == ZO_VUBID_callvubfunction ? 2 : 1;
    } else {
        zo_str_append(name, vub_instructionname(ins->id));
    }
    for (int32_t k = first; k < nboperand; k++) {
        const zo_tvuboperand *op = &ins->operands[k];
        // Compares with first, not 0, so a call's arguments do not begin with a comma.
        if (k > first)
            zo_str_append(operands, ",");
        zo_str_append(operands, vub_operandtext(script, op));
        vub_appendmember(operands, op);
        zo_str_append(operands, "(");
        vub_appendvalue(operands, op);
        zo_str_append(operands, ")");
    }
    if (vub_newsourceline(script, index))
        zo_str_append(source, vub_sourceline(script, ins->sourceline));
    return 0;
}

// ---------------------------------------------------------------------------
// Listing

static void vub_writeline(int32_t file, char *line)
{
    // The line end is added to the caller's own buffer, so that buffer must be started afresh
    // before the next line.
    zo_str_appendcr(line);
    zo_file_write(file, line, zo_str_getsize(line));
}

// A line already at or past the width is left as it is, never cut.
static void vub_pad(char *line, int32_t width)
{
    while (zo_str_getsize(line) < width)
        zo_str_appendchar(line, ' ');
}

// " //" and a source line without its leading blanks and tabs.
static void vub_appendcomment(char *line, const zo_tvub *c, int32_t n)
{
    const char *text = vub_sourceline(c, n);
    while (*text == ' ' || *text == '\t')
        text++;
    zo_str_append(line, " //");
    zo_str_append(line, text);
}

// Cuts text to the prefix's length, then compares the two.
static int32_t vub_beginswithcase(const char *text, const char *prefix)
{
    char head[ZO_STR_SIZE];
    zo_str_middle(head, text, 0, zo_str_getsize(prefix));
    return zo_str_cmpcase(head, prefix) == 0;
}

// One operand as written in a listing.
static void vub_appendlisted(char *line, const zo_tvub *c, const zo_tvubinstruction *ins, int32_t k)
{
    const zo_tvuboperand *op = &ins->operands[k];
    const char *text = vub_operandtext(c, op);
    // Marks jump targets: the operands of goto and gosub, and the third operand of the conditional
    // jumps. The range test relies on the ids from ifequ to ifnotxor staying contiguous.
    int32_t jump = ins->id == ZO_VUBID_goto || ins->id == ZO_VUBID_gosub ||
                   (ins->id >= ZO_VUBID_ifequ && ins->id <= ZO_VUBID_ifnotxor && k == 2);
    if (vub_beginswithcase(text, "string::")) {
        zo_str_append(line, "string::\"");
        // Skips the 8 characters of "string::", so string::abc is listed as string::"abc".
        zo_str_append(line, text + 8);
        zo_str_append(line, "\"");
    } else {
        if (jump)
            zo_str_append(line, "const::");
        zo_str_append(line, text);
    }
    vub_appendmember(line, op);
}

// Writes the class name, its variables, then the instructions with their labels. A null class or a
// file that cannot be opened ends it silently.
void zo_vub_disassembletofile(zo_tvub *script, const char *filename)
{
    zo_tvubcontainer *g = ptr_tvubcontainer;
    if (!script)
        return;
    int32_t file = -1;
    zo_file_openreplace(filename, &file);
    if (file < 0)
        return;
    char line[ZO_STR_SIZE];
    zo_str_copy(line, "class ");
    zo_str_append(line, script->name);
    // vub_writeline adds a second line end, which leaves a blank line under the class name.
    zo_str_appendcr(line);
    vub_writeline(file, line);

    // Indexed by variable type, so the order must follow the type values; a long is listed as
    // void.
    static const char *const typeword[3] = {"int", "float", "void"};
    for (int32_t i = 0; i < script->nbvariable; i++) {
        int32_t number = script->variable[i];
        if (number < 0 || number >= g->nbvariable)
            continue;
        const char *varname = zo_stringarray_getstring(g->variablename, number);
        int32_t type = g->variables[number].type;
        zo_str_copy(line, "dim ");
        zo_str_append(line, varname ? varname : "");
        zo_str_append(line, ",");
        if (type >= ZO_VUB_TYPEINT && type <= ZO_VUB_TYPELONG)
            zo_str_append(line, typeword[type]);
        vub_writeline(file, line);
    }

    for (int32_t i = 0; i < script->nbinstruction; i++) {
        // Labels come before the instruction they point to, one line each. A label whose
        // instruction index is outside the code is not listed.
        for (int32_t e = 0; e < script->nblabel; e++)
            if (script->label[e].instruction == i) {
                const char *label = zo_stringarray_getstring(script->labelname, e);
                zo_str_copy(line, "label ");
                zo_str_append(line, label ? label : "");
                if (script->source) {
                    // Lines up the comments of label lines; the text shown is the label's own
                    // source line, not the instruction's.
                    vub_pad(line, 57);
                    vub_appendcomment(line, script, script->label[e].line);
                }
                vub_writeline(file, line);
            }
        const zo_tvubinstruction *ins = &script->instruction[i];
        zo_str_copy(line, "  ");
        zo_str_append(line, vub_instructionname(ins->id));
        vub_pad(line, 21);
        // Added after the padding so that a name too long for the column still stands apart from
        // its operands.
        zo_str_append(line, " ");
        int32_t nboperand = ins->operands ? ins->nboperand : 0;
        for (int32_t k = 0; k < nboperand; k++) {
            if (k > 0)
                zo_str_append(line, ",");
            vub_appendlisted(line, script, ins, k);
        }
        if (vub_newsourceline(script, i))
            vub_appendcomment(line, script, ins->sourceline);
        vub_writeline(file, line);
    }
    zo_file_close(file);
}
