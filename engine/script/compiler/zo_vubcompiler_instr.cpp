// Compile handlers of the virtual machine's instructions: the fixed-count handlers
// from one row list, and return, ret, nop and rem. (The call handlers build their
// records operand by operand beside the assembler's record append.)
#include "engine/script/compiler/zo_vubcompiler.h"

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_vubline.h"

// X(keyword, operands checked and recorded, message when the check fails).
#define ZO_VUBCOMPILER_FIXEDINSTRUCTIONS(X)                                                        \
    X(goto, 1, "Error: 'goto', label does not exist")                                              \
    X(gosub, 1, "Error: 'gosub', label does not exist")                                            \
    X(pushreg, 1, "Error: 'pushreg', invalid argument")                                            \
    X(popreg, 1, "Error: 'popreg', invalid argument")                                              \
    X(setreg, 2, "Error: 'setreg', invalid argument")                                              \
    X(end, 1, "Error: 'end', invalid argument")                                                    \
    X(breakpoint, 0, "Error: 'breakpoint', invalid argument")                                      \
    X(getstackpointer, 1, "Error: 'getstackpointer', invalid argument")                            \
    X(push, 1, "Error: 'push', invalid argument")                                                  \
    X(pop, 1, "Error: 'pop', invalid argument")                                                    \
    X(pushstring, 1, "Error: 'pushstring', invalid argument")                                      \
    X(popstring, 0, "Error: 'popstring', invalid argument")                                        \
    X(get, 2, "Error: 'get', invalid argument")                                                    \
    X(put, 2, "Error: 'put', invalid argument")                                                    \
    X(mov, 2, "Error: 'mov', invalid argument")                                                    \
    X(xchg, 2, "Error: 'xchg', invalid argument")                                                  \
    X(not, 1, "Error: 'not', invalid argument")                                                    \
    X(or, 2, "Error: 'or', invalid argument")                                                      \
    X(and, 2, "Error: 'and', invalid argument")                                                    \
    X(xor, 2, "Error: 'xor', invalid argument")                                                    \
    X(neg, 1, "Error: 'neg', invalid argument")                                                    \
    X(add, 2, "Error: 'add', invalid argument")                                                    \
    X(sub, 2, "Error: 'sub', invalid argument")                                                    \
    X(mul, 2, "Error: 'mul', invalid argument")                                                    \
    X(div, 2, "Error: 'div', invalid argument")                                                    \
    X(mod, 2, "Error: 'mod', invalid argument")                                                    \
    X(abs, 2, "Error: 'abs', invalid argument")                                                    \
    X(sqrt, 1, "Error: 'sqrt', invalid argument")                                                  \
    X(sal, 2, "Error: 'sal', invalid argument")                                                    \
    X(sar, 2, "Error: 'sar', invalid argument")                                                    \
    X(ifequ, 3, "Error: 'ifequ', invalid argument")                                                \
    X(ifnotequ, 3, "Error: 'ifnotequ', invalid argument")                                          \
    X(ifgreat, 3, "Error: 'ifgreat', invalid argument")                                            \
    X(ifgreatequ, 3, "Error: 'ifgreatequ', invalid argument")                                      \
    X(iflow, 3, "Error: 'iflow', invalid argument")                                                \
    X(iflowequ, 3, "Error: 'iflowequ', invalid argument")                                          \
    X(ifor, 3, "Error: 'ifor', invalid argument")                                                  \
    X(ifnotor, 3, "Error: 'ifnotor', invalid argument")                                            \
    X(ifand, 3, "Error: 'ifand', invalid argument")                                                \
    X(ifnotand, 3, "Error: 'ifnotand', invalid argument")                                          \
    X(ifxor, 3, "Error: 'ifxor', invalid argument")                                                \
    X(ifnotxor, 3, "Error: 'ifnotxor', invalid argument")                                          \
    X(peekint8, 2, "Error: 'peekint8', invalid argument")                                          \
    X(peekuint8, 2, "Error: 'peekuint8', invalid argument")                                        \
    X(peekint16, 2, "Error: 'peekint16', invalid argument")                                        \
    X(peekuint16, 2, "Error: 'peekuint16', invalid argument")                                      \
    X(peekint32, 2, "Error: 'peekint32', invalid argument")                                        \
    X(peekuint32, 2, "Error: 'peekuint32', invalid argument")                                      \
    X(peekint64, 2, "Error: 'peekint64', invalid argument")                                        \
    X(peekuint64, 2, "Error: 'peekuint64', invalid argument")                                      \
    X(peekfloat32, 2, "Error: 'peekfloat32', invalid argument")                                    \
    X(peekfloat64, 2, "Error: 'peekfloat64', invalid argument")                                    \
    X(peekint, 2, "Error: 'peekint', invalid argument")                                            \
    X(peekfloat, 2, "Error: 'peekfloat', invalid argument")                                        \
    X(peeklong, 2, "Error: 'peeklong', invalid argument")                                          \
    X(peekvoid, 2, "Error: 'peekvoid', invalid argument")                                          \
    X(pokeint8, 3, "Error: 'pokeint8', invalid argument")                                          \
    X(pokeint16, 3, "Error: 'pokeint16', invalid argument")                                        \
    X(pokeint32, 3, "Error: 'pokeint32', invalid argument")                                        \
    X(pokeint64, 3, "Error: 'pokeint64', invalid argument")                                        \
    X(pokefloat32, 3, "Error: 'pokefloat32', invalid argument")                                    \
    X(pokefloat64, 3, "Error: 'pokefloat64', invalid argument")                                    \
    X(pokeint, 3, "Error: 'pokeint', invalid argument")                                            \
    X(pokefloat, 3, "Error: 'pokefloat', invalid argument")                                        \
    X(pokelong, 3, "Error: 'pokelong', invalid argument")                                          \
    X(pokevoid, 3, "Error: 'pokevoid', invalid argument")                                          \
    X(addressof, 1, "Error: 'addressof', invalid argument")                                        \
    X(casttoint, 1, "Error: 'casttoint', invalid argument")                                        \
    X(casttofloat, 1, "Error: 'casttofloat', invalid argument")                                    \
    X(casttolong, 1, "Error: 'casttolong', invalid argument")                                      \
    X(casttovoid, 1, "Error: 'casttovoid', invalid argument")

// The check and append that every fixed-count handler is made of.
static int32_t ci_fixed(zo_tvub *script, const char *line, int32_t linenumber, int32_t id,
                        int32_t n, const char *message)
{
    // The operand check and the append are one call here, unlike in zo_vub_compilereturn, which
    // checks first and then chooses what to emit. n comes from the keyword's row in the list, so
    // the same number drives the check and the record.
    int32_t result = zo_vub_compilecheckaddinstruction(script, line, id, n, linenumber);
    // Only a negative result means failure. A mov with one operand, for instance, misses the 2 of
    // its row: the row's message is reported with the script line, and the handler returns 0.
    if (result < 0) {
        zo_vub_compileerror(message, linenumber, line);
        return 0;
    }
    // A result that is not negative goes back unchanged, so callers see the value of the append
    // and not a plain 1.
    return result;
}

// The row for goto becomes zo_vub_compilegoto, which passes ZO_VUBID_goto and 1. name is used only
// beside ##, where it is pasted as spelled. Standing alone, words such as goto, not, or, and, xor
// would be C++ keywords or operators, so keep it out of any other position.
#define GEN_ZO_VUBCOMPILER_FIXED(name, n, message)                                                 \
    int32_t zo_vub_compile##name(zo_tvub *script, char *line, int32_t linenumber)                  \
    {                                                                                              \
        return ci_fixed(script, line, linenumber, ZO_VUBID_##name, n, message);                    \
    }
// Defines one handler per row. A new row needs an instruction id of the same name and a new total
// in the count check below. The keywords queued by function, dim, endfunction and return, such as
// get, push, pop and setreg, have rows here too, so an operand count changed in the list must
// still suit those lines.
ZO_VUBCOMPILER_FIXEDINSTRUCTIONS(GEN_ZO_VUBCOMPILER_FIXED)
#undef GEN_ZO_VUBCOMPILER_FIXED

#define GEN_ZO_VUBCOMPILER_COUNT(name, n, message) +1
static_assert(0 ZO_VUBCOMPILER_FIXEDINSTRUCTIONS(GEN_ZO_VUBCOMPILER_COUNT) == 71,
              "71 fixed-count handlers");
#undef GEN_ZO_VUBCOMPILER_COUNT

// Returns success without reading its arguments, so a comment may hold any text and can't raise an
// error.
int32_t zo_vub_compilerem(zo_tvub *, char *, int32_t)
{
    return 1; // a comment: nothing reaches the class
}

// nop and ret take no operand and ignore any text after the keyword.
int32_t zo_vub_compilenop(zo_tvub *script, char *line, int32_t linenumber)
{
    // The append is called without the operand check and with a count of 0, so whatever follows
    // the keyword is not looked at and no message is raised here.
    return zo_vub_compileaddinstruction(script, line, ZO_VUBID_nop, 0, linenumber);
}

// Emits the bare instruction whether or not the function has locals, unlike return. The epilogue
// depends on this: it ends with a ret, and a jump to <function>@end from there would run the
// epilogue over and over.
int32_t zo_vub_compileret(zo_tvub *script, char *line, int32_t linenumber)
{
    // From here to the end of the function zo_vub_compiledim refuses new locals. Bit 0 is set by
    // ret and return alike, and function and endfunction clear the whole word.
    ptr_tvubcompilestate->returnflags |= 1;
    return zo_vub_compileaddinstruction(script, line, ZO_VUBID_ret, 0, linenumber);
}

// Inside a function with parameters or locals a return stores its value and jumps to
// the function's epilogue "<function>@end", which restores the registers and returns.
int32_t zo_vub_compilereturn(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    // Exactly one operand is required, the value to return. A line that fails is reported and
    // leaves the flag and the queue as they were.
    if (zo_vub_compilecheckinstruction(line, 1) != 0) {
        zo_vub_compileerror("Error: 'return', invalid argument", linenumber, line);
        return 0;
    }
    // A local declared after a return would break the stack: the jump reaches the epilogue, which
    // pops every local, before the later push has run. Setting the flag on both paths also means
    // that a function can't gain its first local after a return, so all its returns take the same
    // path.
    st->returnflags |= 1;
    // No locals means main code, or a function without parameters or dims. No register was saved
    // there, so the plain instruction will do. One parameter is enough for the other path, as it
    // adds two entries, itself and its placeholder.
    if (st->nblocal <= 0)
        return zo_vub_compileaddinstruction(script, line, ZO_VUBID_return, 1, linenumber);
    char text[ZO_STR_SIZE];
    zo_str_copy(text, "goto const::");
    // currentfunction is a valid index here: locals are added only while a function is being
    // opened or is open, and endfunction drops them in the same call that sets it back to -1.
    zo_str_append(text, zo_stringarray_getstring(st->functionnames, st->currentfunction));
    // Must spell the same name as the label that endfunction queues. That label does not exist yet
    // when this line is compiled, since the epilogue comes last.
    zo_str_append(text, "@end");
    // The jump is queued first because it must run second. In a function area, return 5 queues
    // goto const::area@end and then setreg 0,5, and they run as setreg 0,5 followed by the goto.
    // Swapped, the jump would leave before the value is stored.
    zo_vub_compilepushmacroinstruction(text);
    char value[ZO_STR_SIZE];
    zo_vub_getfield(value, line, 1);
    // Defines in the operand are replaced before it is joined to the instruction text, so the
    // queued line carries the resolved value.
    zo_vub_compilecheckalldefine(script, value);
    // Register 0 takes the result. The locals use registers 64 and up, so restoring those in the
    // epilogue does not overwrite it.
    zo_str_copy(text, "setreg 0,");
    zo_str_append(text, value);
    zo_vub_compilepushmacroinstruction(text);
    // Nothing has been appended to the class by this call itself, so there is no append result to
    // hand back. The two queued lines are compiled later by the setreg and goto handlers, which
    // report their own errors.
    return 1;
}
