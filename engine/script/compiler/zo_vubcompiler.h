// The Vub script compiler: the keyword table, the compile-time state, the driver that
// turns a source text document into a script class, and the assembler services that
// every compile handler uses to read lines and append instruction records.
#pragma once

#include <cstdint>

#include "engine/data/zo_str.h"
#include "engine/script/zo_vubclass.h"

struct zo_tstringarray;
struct zo_ttexteditor;

enum {
    ZO_VUBCOMPILER_NBKEYWORD = 174,
    ZO_VUBCOMPILER_NBINSTRUCTION = 78,   // entries 0 to 77: id = entry index
    ZO_VUBCOMPILER_MAXOPERAND = 511,     // operands read from one line
    ZO_VUBCOMPILER_MAXEXPANSION = 65536, // replacements of one name expansion
    ZO_VUBCOMPILER_FIRSTLOCAL = 64,      // first register number of function locals
    ZO_VUBCOMPILER_STACKSIZE = 256,      // entries of the call and data stacks
    ZO_VUBCOMPILER_SCRATCH = 127,        // register of selectors and compound conditions
    ZO_VUBCOMPILER_TEMPLATEDEPTH = 64,   // nested template expansions
    ZO_VUBCOMPILER_RED = 0xF800,         // console colour of compiler errors
};

// Value kinds of operands and expressions.
enum {
    ZO_VUBCOMPILER_KINDNONE = -1,
    ZO_VUBCOMPILER_KINDINT = 0,
    ZO_VUBCOMPILER_KINDFLOAT = 1,
    ZO_VUBCOMPILER_KINDLONG = 2,
};

// Reference codes of zo_vub_compilecheckreference; 4 + n is a structure of type n.
enum {
    ZO_VUBCOMPILER_REFUNKNOWN = -1,
    ZO_VUBCOMPILER_REFASIS = 0,
    ZO_VUBCOMPILER_REFINT = 1,
    ZO_VUBCOMPILER_REFFLOAT = 2,
    ZO_VUBCOMPILER_REFADDRESS = 3,
    ZO_VUBCOMPILER_REFTYPE = 4,
};

// Function declaration kinds: which directive declared the function.
enum {
    ZO_VUBCOMPILER_DECLAREFUNCTION = 0,
    ZO_VUBCOMPILER_DECLAREVUBFUNCTION = 1,
    ZO_VUBCOMPILER_DECLAREEXTERNFUNCTION = 2,
    ZO_VUBCOMPILER_DECLAREVUBEXTERNFUNCTION = 3,
};

// A compile handler: (class, assembly line, source line number) -> non-zero when the
// line was accepted, 0 after it reported its error.
typedef int32_t (*zo_tvubcompilehandler)(zo_tvub *script, char *line, int32_t linenumber);

// The directives and structured statements after the 78 instructions, in table order:
// X(handler suffix, keyword, id). The instructions come from ZO_VUB_INSTRUCTIONS.
#define ZO_VUBCOMPILER_DIRECTIVES(X)                                                               \
    X(resetlinecounter, "resetlinecounter", 0x50)                                                  \
    X(group, "group", 0x4E)                                                                        \
    X(endgroup, "endgroup", 0x4F)                                                                  \
    X(declarefunction, "declarefunction", 0x51)                                                    \
    X(function, "function", 0x52)                                                                  \
    X(endfunction, "endfunction", 0x53)                                                            \
    X(dim, "dim", 0x54)                                                                            \
    X(declarevubfunction, "declarevubfunction", 0x55)                                              \
    X(label, "label", 0x56)                                                                        \
    X(declareexternfunction, "declareexternfunction", 0x57)                                        \
    X(declarevubexternfunction, "declarevubexternfunction", 0x58)                                  \
    X(conststring, "conststring", 0x59)                                                            \
    X(labeldata, "labeldata", 0x5A)                                                                \
    X(dataint, "dataint", 0x5B)                                                                    \
    X(datafloat, "datafloat", 0x5C)                                                                \
    X(datalong, "datalong", 0x5D)                                                                  \
    X(datavoid, "datavoid", 0x5E)                                                                  \
    X(labeldatabyte, "labeldatabyte", 0x5F)                                                        \
    X(databyte, "databyte", 0x60)                                                                  \
    X(datastring, "datastring", 0x61)                                                              \
    X(stringblock, "stringblock", 0x62)                                                            \
    X(endstringblock, "endstringblock", 0x63)                                                      \
    X(define, "define", 0x64)                                                                      \
    X(undefine, "undefine", 0x65)                                                                  \
    X(const, "const", 0x66)                                                                        \
    X(enum, "enum", 0x67)                                                                          \
    X(endenum, "endenum", 0x68)                                                                    \
    X(typedef, "typedef", 0x69)                                                                    \
    X(type, "type", 0x6A)                                                                          \
    X(endtype, "endtype", 0x6B)                                                                    \
    X(template, "template", 0x6C)                                                                  \
    X(endtemplate, "endtemplate", 0x6D)                                                            \
    X(ifdef, "ifdef", 0x6E)                                                                        \
    X(ifndef, "ifndef", 0x6F)                                                                      \
    X(elsedef, "elsedef", 0x70)                                                                    \
    X(enddef, "enddef", 0x71)                                                                      \
    X(class, "class", 0x72)                                                                        \
    X(include, "include", 0x73)                                                                    \
    X(if, "if", 0x74)                                                                              \
    X(if2, "if2", 0x75)                                                                            \
    X(if3, "if3", 0x76)                                                                            \
    X(if4, "if4", 0x77)                                                                            \
    X(if5, "if5", 0x78)                                                                            \
    X(if6, "if6", 0x79)                                                                            \
    X(if7, "if7", 0x7A)                                                                            \
    X(if8, "if8", 0x7B)                                                                            \
    X(ifequ_then, "ifequ_then", 0x7C)                                                              \
    X(ifnotequ_then, "ifnotequ_then", 0x7D)                                                        \
    X(ifgreat_then, "ifgreat_then", 0x7E)                                                          \
    X(ifgreatequ_then, "ifgreatequ_then", 0x7F)                                                    \
    X(iflow_then, "iflow_then", 0x80)                                                              \
    X(iflowequ_then, "iflowequ_then", 0x81)                                                        \
    X(ifor_then, "ifor_then", 0x82)                                                                \
    X(ifnotor_then, "ifnotor_then", 0x83)                                                          \
    X(ifand_then, "ifand_then", 0x84)                                                              \
    X(ifnotand_then, "ifnotand_then", 0x85)                                                        \
    X(ifxor_then, "ifxor_then", 0x86)                                                              \
    X(ifnotxor_then, "ifnotxor_then", 0x87)                                                        \
    X(elseif, "elseif", 0x88)                                                                      \
    X(elseif2, "elseif2", 0x89)                                                                    \
    X(elseif3, "elseif3", 0x8A)                                                                    \
    X(elseif4, "elseif4", 0x8B)                                                                    \
    X(elseif5, "elseif5", 0x8C)                                                                    \
    X(elseif6, "elseif6", 0x8D)                                                                    \
    X(elseif7, "elseif7", 0x8E)                                                                    \
    X(elseif8, "elseif8", 0x8F)                                                                    \
    X(elseifequ_then, "elseifequ_then", 0x90)                                                      \
    X(elseifnotequ_then, "elseifnotequ_then", 0x91)                                                \
    X(elseifgreat_then, "elseifgreat_then", 0x92)                                                  \
    X(elseifgreatequ_then, "elseifgreatequ_then", 0x93)                                            \
    X(elseiflow_then, "elseiflow_then", 0x94)                                                      \
    X(elseiflowequ_then, "elseiflowequ_then", 0x95)                                                \
    X(elseifor_then, "elseifor_then", 0x96)                                                        \
    X(elseifnotor_then, "elseifnotor_then", 0x97)                                                  \
    X(elseifand_then, "elseifand_then", 0x98)                                                      \
    X(elseifnotand_then, "elseifnotand_then", 0x99)                                                \
    X(elseifxor_then, "elseifxor_then", 0x9A)                                                      \
    X(elseifnotxor_then, "elseifnotxor_then", 0x9B)                                                \
    X(else, "else", 0x9C)                                                                          \
    X(endif, "endif", 0x9D)                                                                        \
    X(select, "select", 0x9E)                                                                      \
    X(case, "case", 0x9F)                                                                          \
    X(default, "default", 0xA0)                                                                    \
    X(endselect, "endselect", 0xA1)                                                                \
    X(for, "for", 0xA2)                                                                            \
    X(next, "next", 0xA3)                                                                          \
    X(while, "while", 0xA4)                                                                        \
    X(wend, "wend", 0xA5)                                                                          \
    X(do, "do", 0xA6)                                                                              \
    X(loopwhile, "loopwhile", 0xA7)                                                                \
    X(break, "break", 0xA8)                                                                        \
    X(continue, "continue", 0xA9)                                                                  \
    X(classtype, "classtype", 0xAA)                                                                \
    X(useclass, "useclass", 0xAB)                                                                  \
    X(symbol_openbracket, "{", 0xAC)                                                               \
    X(symbol_closebracket, "}", 0xAD)

// One keyword: its text, id, compile handler, and for the instructions the runtime's
// instruction-table row, whose exec handler runs records of that id (null for rem and
// for every directive: they never make a record).
struct zo_tvubkeyword {
    const char *name;
    int32_t id;
    zo_tvubcompilehandler compile;
    const zo_tvubinstructiondef *instruction;
};

extern const zo_tvubkeyword ptr_tvubcompiler[ZO_VUBCOMPILER_NBKEYWORD];

// The exec handler of keyword entry index (null for rem, directives and out of range).
zo_tvubexec zo_vub_compilergetexec(int32_t index);
// Entry index of a keyword, letters compared without case; -1 when it is none.
int32_t zo_vub_compilergetkeyword(const char *name);

// ---------------------------------------------------------------------------
// Compile-time records

struct zo_tvubcompiletemplate {
    char *line; // the declaring line
    int32_t value;
    int32_t nbline;
    char **lines; // the body, first the header line
};

struct zo_tvubcompilefunction {
    int32_t kind;
    char *signature; // the declaring line as written
    int32_t nbparam;
    int32_t *param; // nbparam pairs: type code, declared-type index (-1 for none)
};

struct zo_tvubcompilemember {
    int32_t name; // entry in the member names
    int32_t type; // member type code; 14 + t for a reference to declared type t
    int32_t size;
    int32_t offset;
};

struct zo_tvubcompiletype {
    int32_t size;
    int32_t nbmember;
    zo_tvubcompilemember *member;
};

struct zo_tvubcompilelocal {
    char name[ZO_VUB_NAMESIZE];
    char reg[ZO_VUB_NAMESIZE]; // "$d64" ...; "0" for a parameter placeholder
    char type[ZO_VUB_NAMESIZE];
    int32_t use; // -1 for a string local
};

struct zo_tvubcompileif {
    int32_t next; // label number of the next branch
    int32_t end;  // label number of the block's end
};

struct zo_tvubcompileselect {
    int32_t state; // cases so far, -1 after default
    int32_t kind;  // value kind of the selected value
    int32_t end;   // label number of the block's end
};

// The compiler's state. The class under construction is ptr_tvubcontainer->compiling
// and the constant names are ptr_tvubcontainer->constant, which the runtime's reference
// resolution reads. Declaration tables outlive one precompile step and go when the
// compilation is finished; the marks count what they held when the compilation began.
struct zo_tvubcompilestate {
    zo_ttexteditor *source;
    int32_t nextline;
    int32_t linecounter; // shown to users; resetlinecounter sets it
    int32_t totalline;   // source lines read, never reset
    int32_t skipping;
    int32_t skiplevel;
    int32_t conditionaldepth;
    int32_t rawmode; // string-block depth
    int32_t definemark;
    zo_tstringarray *definenames;
    int32_t nbdefinevalue;
    char (*definevalue)[ZO_VUB_NAMESIZE];
    int32_t constantmark;
    int32_t inenum;
    int32_t enumvalue;
    int32_t nbpending; // the pending-line stack, the last line read first
    char (*pending)[ZO_VUB_NAMESIZE];
    int32_t pendingcapacity; // lines the stack holds room for; it keeps its room until
                             // the compilation ends, so reading lines allocates nothing
    // template expansions still being read, each marked by the height of the pending
    // stack under its lines, since the source line numbered markline was read
    int32_t nbtemplatemark;
    int32_t templatemarks[ZO_VUBCOMPILER_TEMPLATEDEPTH];
    int32_t markline;
    int32_t templatemark;
    int32_t nbtemplate;
    zo_tvubcompiletemplate *templates;
    zo_tstringarray *templatenames;
    int32_t functionmark;
    int32_t nbfunction;
    zo_tvubcompilefunction *functions;
    zo_tstringarray *functionnames;
    int32_t currentfunction; // -1 outside functions
    int32_t returnflags;     // bit 0: return or ret compiled in the open function
    int32_t nblocal;
    zo_tvubcompilelocal *locals;
    int32_t nextlocal[3]; // next register number of locals in $d, $f, $a
    int32_t nbstringlocal;
    int32_t temporary;
    int32_t error;
    int32_t labelcounter;
    int32_t labelahead; // label numbers below it have had their index slots asked for
    // CRC registers after the generated label names' prefixes, for labelaheadclass
    const zo_tvub *labelaheadclass;
    uint32_t labelaheadcrc[3];
    int32_t labelaheadqualified; // whether the class's qualified names are looked up
    int32_t bracedepth;
    int32_t nbfor;
    int32_t *forstack;
    int32_t nbif;
    zo_tvubcompileif *ifstack;
    int32_t nbselect;
    zo_tvubcompileselect *selectstack;
    int32_t nbwhile;
    int32_t *whilestack;
    int32_t nbdo;
    int32_t *dostack;
    int32_t nbgroup;
    char (*groups)[ZO_VUB_NAMESIZE];
    int32_t typemark;
    int32_t nbtype;
    zo_tvubcompiletype *types;
    zo_tstringarray *typenames;
    zo_tstringarray *sizeofnames;
    zo_tstringarray *membernames; // user value: type index, user id: member index
    int32_t opentype;             // -1 when no type is being declared
    int32_t classtypemark;
    zo_tstringarray *classtypenames;
    zo_tstringarray *classtypetexts;
    int32_t usedclassmark;
    zo_tstringarray *usedclassnames; // user value: class-type index
    zo_tstringarray *keywordnames;   // entry index = keyword table index
    int32_t functionlabel;           // label counter when the open function began
    // line lists the expression translator borrows, one per level of nesting; they keep
    // their room until the compilation ends
    int32_t nblinepool;
    int32_t linepoolused;
    struct zo_tvubcompilelines **linepool;
    // room of freed line lists, lent again to the next lists that start (nbspareroom
    // kept, each spareroom[i] holding sparecapacity[i] lines); freed with the pool
    int32_t nbspareroom;
    char (*spareroom[4])[ZO_VUB_NAMESIZE];
    int32_t sparecapacity[4];
    // the operand block the compilation fills for the class under construction
    // (operandowner's operand, while it is still operandblock): operandused descriptors
    // of room for operandroom, in instruction order
    zo_tvub *operandowner;
    zo_tvuboperand *operandblock;
    int32_t operandused;
    int32_t operandroom;
    // the instruction records the compilation appends to (instructionowner's
    // instruction, while it is still instructionblock), room for instructionroom of
    // them, doubled when full; cut to the array's own size when the compilation ends
    zo_tvub *instructionowner;
    zo_tvubinstruction *instructionblock;
    int32_t instructionroom;
    // what the class held when this step's source started (records, descriptors and
    // operand texts), so that the blocks growing with the source are sized from what
    // the part of it read so far made; operand texts are checked again at
    // operandtextroom
    int32_t recordbase;
    int32_t operandbase;
    int32_t operandtextbase;
    int32_t operandtextroom;
};

extern zo_tvubcompilestate *const ptr_tvubcompilestate;

// Whether two names are equal without case (zo_str_cmpcase answers 0); names whose first
// letters differ are told apart without the call, as most compared names are.
inline int32_t zo_vub_compilesame(const char *a, const char *b)
{
    if (a && b) {
        int32_t x = (uint8_t)a[0], y = (uint8_t)b[0];
        x = x >= 'A' && x <= 'Z' ? x + 32 : x;
        y = y >= 'A' && y <= 'Z' ? y + 32 : y;
        if (x != y)
            return 0;
    }
    return zo_str_cmpcase(a, b) == 0;
}

// zo_str_copy and zo_str_append for buffers that do not overlap, in one pass over the
// short texts the compiler moves between its buffers: the text is cut to
// ZO_STR_SIZE - 1 characters, a null source counts as empty.
inline void zo_vub_compilecopy(char *to, const char *from)
{
    int32_t n = 0;
    if (from)
        for (; n < ZO_STR_SIZE - 1 && from[n]; n++)
            to[n] = from[n];
    to[n] = 0;
}

inline void zo_vub_compileappend(char *to, const char *from)
{
    int32_t n = 0;
    while (n < ZO_STR_SIZE - 1 && to[n])
        n++;
    if (from)
        for (; n < ZO_STR_SIZE - 1 && *from; n++)
            to[n] = *from++;
    to[n] = 0;
}

// ---------------------------------------------------------------------------
// Driver

// Compiles the document (which the compilation owns from here on) into the class
// under construction: 1 without error, 0 otherwise (also for a null document).
int32_t zo_vub_precompile(zo_ttexteditor *source);
// Ends the compilation: the class registered and resolved, or null after an error.
zo_tvub *zo_vub_finishprecompilation();
// The final pass over generated labels ("label@<n>").
void zo_vub_optimize(zo_tvub *script);

// The three red lines of a compiler error: message, "Line:" and the number, then the
// text when not null.
void zo_vub_compileerror(const char *message, int32_t linenumber, const char *text);

// ---------------------------------------------------------------------------
// Assembler services

// 1 a pending line was taken, 0 a source line was read, -1 at the end of the source.
int32_t zo_vub_compilereadvirtualline(zo_ttexteditor *source, char *line, int32_t *index);
void zo_vub_compilepushmacroinstruction(const char *line);
// Operands of the line: 0 without a keyword, -1 for a wrong separator.
int32_t zo_vub_compilegetnbparaminstruction(const char *line);
// 0 when the line has a keyword and exactly n correctly separated operands, else -1.
int32_t zo_vub_compilecheckinstruction(const char *line, int32_t n);
// Name expansion in place (512-byte text); 1 when anything was replaced.
int32_t zo_vub_compilecheckalldefine(zo_tvub *script, char *text);
int32_t zo_vub_compilecheckdefine(zo_tvub *script, char *text);
int32_t zo_vub_compilechecklocal(zo_tvub *script, char *text);
// Defines alone, while the whole text is a define's name; 1 when replaced.
int32_t zo_vub_compilereplacedefine(char *text);
// Reference code of an operand; instruction 0 leaves constants and the class's own
// variables out (a new name may equal them).
int32_t zo_vub_compilecheckreference(zo_tvub *script, const char *text, int32_t instruction);
// Appends an instruction record with its n operands: 1, or 0 when an operand names
// nothing declared (reported; the record stays).
int32_t zo_vub_compileaddinstruction(zo_tvub *script, const char *line, int32_t id, int32_t n,
                                     int32_t linenumber);
// Gives record index of the class n cleared operand descriptors (n > 0), taken from the
// operand block the compilation fills while the class is built.
zo_tvuboperand *zo_vub_compilenewoperands(zo_tvub *script, int32_t index, int32_t n);
// Ends the compilation's use of the class's operand block and instruction records: the
// block keeps exactly the descriptors used, the instructions pointing into it, and the
// records' block the size the array keeps for their count.
void zo_vub_compileendoperands(zo_tvub *script);
// zo_vub_compilecheckinstruction and then zo_vub_compileaddinstruction over one reading
// of the line: -1 (nothing appended) when the check fails, else the append's answer.
int32_t zo_vub_compilecheckaddinstruction(zo_tvub *script, const char *line, int32_t id, int32_t n,
                                          int32_t linenumber);
// The test a new name passes: 1 with the fully expanded name in name (512 bytes), 0
// when the name is taken.
int32_t zo_vub_compilechecknewname(zo_tvub *script, const char *operand, char *name);
// The declaration directives, one family: kind 0 to 3, keyword for the messages.
int32_t zo_vub_compiledeclare(zo_tvub *script, char *line, int32_t linenumber, int32_t kind,
                              const char *keyword);
// Lookups in the declaration tables (-1 when absent).
int32_t zo_vub_compilegetlocal(const char *name);
int32_t zo_vub_compilegettype(const char *name);
const zo_tvubcompilemember *zo_vub_compilegetmember(const char *name);

// ---------------------------------------------------------------------------
// Translators and handlers

// A list of generated assembly lines (512-byte texts), in the order they are assembled.
struct zo_tvubcompilelines {
    int32_t nbline;
    char (*line)[ZO_VUB_NAMESIZE];
    int32_t capacity; // lines there is room for; the room doubles when full
};
void zo_vub_compilelinesadd(zo_tvubcompilelines *list, const char *line);
void zo_vub_compilelinesfree(zo_tvubcompilelines *list);
// The expression translator's borrowed lists, freed when the compilation ends.
void zo_vub_compilefreelinepool();
// Pushes the lines on the pending-line stack so that they are read in list order.
void zo_vub_compilelinespush(const zo_tvubcompilelines *list);

// Expressions. Symbols and items: 0 with the n-th into out, -1 when there is none.
int32_t zo_vub_lexicalgetsymbol(char *out, const char *text, int32_t n);
// The symbol at *pos into out, the position moved past it: reading a line's symbols in
// order from position 0 gives symbols 0, 1, 2 ... of zo_vub_lexicalgetsymbol in one pass.
// 0, or -1 (out empty) at the end.
int32_t zo_vub_lexicalnextsymbol(char *out, const char *text, int32_t *pos);
// Passes over the symbol at *pos as zo_vub_lexicalnextsymbol does, without copying it:
// -1 at the end, 0 for a word symbol, else the character of a one-character symbol.
int32_t zo_vub_lexicalskipsymbol(const char *text, int32_t *pos);
int32_t zo_vub_lexicalgetexpression(char *out, const char *text, int32_t n);
// Value kinds 0 int, 1 float, 2 long or address; -1 none.
int32_t zo_vub_gettype(zo_tvub *script, const char *text);
int32_t zo_vub_getfunctiontype(zo_tvub *script, const char *name);
int32_t zo_vub_getfunctionparamtype(zo_tvub *script, const char *name, int32_t index);
// Translates the expression with kind into lines appended to the list; out receives
// the operand that holds the value.
void zo_vub_lexicalprocess(zo_tvub *script, char *out, const char *expression, int32_t kind,
                           zo_tvubcompilelines *list);
// Rewrites object->method(...) calls of used classes in place.
void zo_vub_precompileclasstype(char *line);
// Register text of kind ("$d", "$f", "$a") and index.
void zo_vub_compileregister(char *out, int32_t kind, int32_t index);
// Whether the generated label number n is already placed in the class.
int32_t zo_vub_compilelabelplaced(zo_tvub *script, int32_t n);
// Asks for the index slots the names of the next few generated labels will be looked
// up in (see zo_vubcompiler_asm.cpp); changes nothing the compilation sees.
void zo_vub_compileprefetchlabels(zo_tvub *script);

// Appends value to a loop stack (for, while, do).
void zo_vub_compilepushloop(int32_t *count, int32_t **stack, int32_t value);
// The lines of a case branch with its value (checked against the open select); 1, or 0
// after an error.
int32_t zo_vub_compileselectcase(const char *value, const char *line, int32_t linenumber);

// Statement translation: 0 not a statement, 1 lines pushed, -1 nothing left to do.
int32_t zo_vub_lexical(zo_tvub *script, char *line);
// The same for a line whose first field (zo_vub_getfield's field 0) the caller has read.
int32_t zo_vub_lexicalfield(zo_tvub *script, char *line, const char *keyword);
// A line whose first word is no keyword: a call by name.
int32_t zo_vub_compileautofunction(zo_tvub *script, char *line, int32_t linenumber);
// A dim line inside an enum block (an enum member) or a type block (a member of the
// open type), after dim's operand and return checks.
int32_t zo_vub_compiledimdeclaration(zo_tvub *script, char *line, int32_t linenumber);

#define ZO_VUBCOMPILER_DECLAREHANDLER(name, ...)                                                   \
    int32_t zo_vub_compile##name(zo_tvub *script, char *line, int32_t linenumber);
ZO_VUB_INSTRUCTIONS(ZO_VUBCOMPILER_DECLAREHANDLER)
ZO_VUBCOMPILER_DIRECTIVES(ZO_VUBCOMPILER_DECLAREHANDLER)
#undef ZO_VUBCOMPILER_DECLAREHANDLER

// ---------------------------------------------------------------------------
// Script forms

// Precompiled headers: the declarations the current compilation added, saved as a
// .gph file (which replaces any old file whole); a load appends a header's entries to
// the tables: 1, or 0 when the file holds no header or one too old.
void zo_vub_saveprecompiledheader(const char *name);
int32_t zo_vub_loadprecompiledheader(const char *name);
int32_t zo_gvub_lexicalgetsymbol();
int32_t zo_gvub_lexicalgetexpression();
int32_t zo_gvub_saveprecompiledheader();
int32_t zo_gvub_loadprecompiledheader();
int32_t zo_gvub_precompile();
void *zo_gvub_finishprecompilation();
void zo_vub_compilerginstall(zo_tvub *script);
