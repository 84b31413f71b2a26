// Compiled script classes and the runtime record that holds them: the class, label,
// instruction, operand and shared-variable records, link groups, the instruction
// table, and the operations that load, resolve, register, release and list classes.
#pragma once

#include <cstdint>

struct zo_tstringarray;
struct zo_ttexteditor;
struct zo_txarray;

typedef int32_t (*zo_tvubexec)(void);          // execute handler: 0 go on, non-zero stop
typedef void (*zo_tvubdeletecb)(void *parent); // release callback of a class's wrapper

enum {
    ZO_VUB_NAMESIZE = 512,
    // class flags
    ZO_VUB_CLASSIFIED = 1, // operand kinds are set
    ZO_VUB_RESOLVED = 2,   // references were resolved at least once
    // registers: $d n, $f n, $a n for n from 0 to 127 open the shared variable table
    ZO_VUB_NBREGISTER = 128,
    ZO_VUB_NBREGISTERVARIABLE = 3 * ZO_VUB_NBREGISTER,
    // module file versions: written, oldest read, first with a packed class name
    ZO_VUB_VERSION = 0x1900,
    ZO_VUB_OLDESTVERSION = 0x1852,
    ZO_VUB_PACKEDNAMEVERSION = 0x1853,
    // console colour of the runtime's reports
    ZO_VUB_RED = 0xF800,
    // entries either stack of the machine may grow to; a run that needs more stops
    ZO_VUB_STACKCAP = 1 << 18,
};

// Value types of shared variables, data-stack entries and native results.
enum { ZO_VUB_TYPEINT = 0, ZO_VUB_TYPEFLOAT = 1, ZO_VUB_TYPELONG = 2, ZO_VUB_TYPESTRUCT = 3 };

// Operand kinds; 0 and above name a shared variable by its number.
enum {
    ZO_VUB_KINDINT = -1,
    ZO_VUB_KINDFLOAT = -2,
    ZO_VUB_KINDLABEL = -4,
    ZO_VUB_KINDSTRING = -5,
    ZO_VUB_KINDTHIS = -6,
    ZO_VUB_KINDDATALABEL = -7,
    ZO_VUB_KINDSTRINGENTRY = -8,
    ZO_VUB_KINDBYTELABEL = -9,
    ZO_VUB_KINDCLASS = -10,
    ZO_VUB_KINDCLASSLABEL = -11,
    ZO_VUB_KINDCLASSSTRINGENTRY = -12,
    ZO_VUB_KINDCLASSDATALABEL = -13,
    ZO_VUB_KINDCLASSBYTELABEL = -14,
    ZO_VUB_KINDCFUNCTION = -15,
    ZO_VUB_KINDVUBCLASS = -16,
    ZO_VUB_KINDVUBLABEL = -17,
};

// Member types of an operand that reaches a structure member (`name.member`).
enum {
    ZO_VUB_MEMBERNONE = 0,
    ZO_VUB_MEMBERINT,
    ZO_VUB_MEMBERFLOAT,
    ZO_VUB_MEMBERLONGVOID,
    ZO_VUB_MEMBERINT8,
    ZO_VUB_MEMBERUINT8,
    ZO_VUB_MEMBERINT16,
    ZO_VUB_MEMBERUINT16,
    ZO_VUB_MEMBERINT32,
    ZO_VUB_MEMBERUINT32,
    ZO_VUB_MEMBERINT64,
    ZO_VUB_MEMBERUINT64,
    ZO_VUB_MEMBERFLOAT32,
    ZO_VUB_MEMBERFLOAT64,
    ZO_VUB_NBMEMBERTYPE
};

// The virtual machine's instructions: X(name, id, operand descriptors, takes call
// arguments after them). The count is the least a record needs: abs is written
// "abs destination,source"; sqrt works on its first descriptor alone, though older
// assemblers gave it a second one.
// clang-format off
#define ZO_VUB_INSTRUCTIONS(X)                                                                     \
    X(rem, 0x00, 0, 0)                                                                             \
    X(nop, 0x01, 0, 0)                                                                             \
    X(goto, 0x02, 1, 0)                                                                            \
    X(gosub, 0x03, 1, 0)                                                                           \
    X(callfunction, 0x04, 1, 1)                                                                    \
    X(callvubfunction, 0x05, 2, 1)                                                                 \
    X(pushreg, 0x06, 1, 0)                                                                         \
    X(popreg, 0x07, 1, 0)                                                                          \
    X(setreg, 0x08, 2, 0)                                                                          \
    X(return, 0x09, 1, 0)                                                                          \
    X(ret, 0x0a, 0, 0)                                                                             \
    X(end, 0x0b, 1, 0)                                                                             \
    X(breakpoint, 0x0c, 0, 0)                                                                      \
    X(getstackpointer, 0x0d, 1, 0)                                                                 \
    X(push, 0x0e, 1, 0)                                                                            \
    X(pop, 0x0f, 1, 0)                                                                             \
    X(pushstring, 0x10, 1, 0)                                                                      \
    X(popstring, 0x11, 0, 0)                                                                       \
    X(get, 0x12, 2, 0)                                                                             \
    X(put, 0x13, 2, 0)                                                                             \
    X(mov, 0x14, 2, 0)                                                                             \
    X(xchg, 0x15, 2, 0)                                                                            \
    X(not, 0x16, 1, 0)                                                                             \
    X(or, 0x17, 2, 0)                                                                              \
    X(and, 0x18, 2, 0)                                                                             \
    X(xor, 0x19, 2, 0)                                                                             \
    X(neg, 0x1a, 1, 0)                                                                             \
    X(add, 0x1b, 2, 0)                                                                             \
    X(sub, 0x1c, 2, 0)                                                                             \
    X(mul, 0x1d, 2, 0)                                                                             \
    X(div, 0x1e, 2, 0)                                                                             \
    X(mod, 0x1f, 2, 0)                                                                             \
    X(abs, 0x20, 2, 0)                                                                             \
    X(sqrt, 0x21, 1, 0)                                                                            \
    X(sal, 0x22, 2, 0)                                                                             \
    X(sar, 0x23, 2, 0)                                                                             \
    X(ifequ, 0x24, 3, 0)                                                                           \
    X(ifnotequ, 0x25, 3, 0)                                                                        \
    X(ifgreat, 0x26, 3, 0)                                                                         \
    X(ifgreatequ, 0x27, 3, 0)                                                                      \
    X(iflow, 0x28, 3, 0)                                                                           \
    X(iflowequ, 0x29, 3, 0)                                                                        \
    X(ifor, 0x2a, 3, 0)                                                                            \
    X(ifnotor, 0x2b, 3, 0)                                                                         \
    X(ifand, 0x2c, 3, 0)                                                                           \
    X(ifnotand, 0x2d, 3, 0)                                                                        \
    X(ifxor, 0x2e, 3, 0)                                                                           \
    X(ifnotxor, 0x2f, 3, 0)                                                                        \
    X(peekint8, 0x30, 2, 0)                                                                        \
    X(peekuint8, 0x31, 2, 0)                                                                       \
    X(peekint16, 0x32, 2, 0)                                                                       \
    X(peekuint16, 0x33, 2, 0)                                                                      \
    X(peekint32, 0x34, 2, 0)                                                                       \
    X(peekuint32, 0x35, 2, 0)                                                                      \
    X(peekint64, 0x36, 2, 0)                                                                       \
    X(peekuint64, 0x37, 2, 0)                                                                      \
    X(peekfloat32, 0x38, 2, 0)                                                                     \
    X(peekfloat64, 0x39, 2, 0)                                                                     \
    X(peekint, 0x3a, 2, 0)                                                                         \
    X(peekfloat, 0x3b, 2, 0)                                                                       \
    X(peeklong, 0x3c, 2, 0)                                                                        \
    X(peekvoid, 0x3d, 2, 0)                                                                        \
    X(pokeint8, 0x3e, 3, 0)                                                                        \
    X(pokeint16, 0x3f, 3, 0)                                                                       \
    X(pokeint32, 0x40, 3, 0)                                                                       \
    X(pokeint64, 0x41, 3, 0)                                                                       \
    X(pokefloat32, 0x42, 3, 0)                                                                     \
    X(pokefloat64, 0x43, 3, 0)                                                                     \
    X(pokeint, 0x44, 3, 0)                                                                         \
    X(pokefloat, 0x45, 3, 0)                                                                       \
    X(pokelong, 0x46, 3, 0)                                                                        \
    X(pokevoid, 0x47, 3, 0)                                                                        \
    X(addressof, 0x48, 1, 0)                                                                       \
    X(casttoint, 0x49, 1, 0)                                                                       \
    X(casttofloat, 0x4a, 1, 0)                                                                     \
    X(casttolong, 0x4b, 1, 0)                                                                      \
    X(casttovoid, 0x4c, 1, 0)                                                                      \
    X(callcfunction, 0x4d, 1, 1)
// clang-format on

enum {
#define GEN_ZO_VUBID(name, id, nboperand, variadic) ZO_VUBID_##name = id,
    ZO_VUB_INSTRUCTIONS(GEN_ZO_VUBID)
#undef GEN_ZO_VUBID
        ZO_VUB_NBINSTRUCTION
};

// One entry of the instruction table; entry n has the id n.
struct zo_tvubinstructiondef {
    const char *name;
    int32_t id;
    int32_t nboperand; // descriptors of a record; for calls those before the arguments
    int32_t variadic;  // 1: the call's arguments follow as further descriptors
    zo_tvubexec exec;  // null for rem, which never makes a record
};

extern const zo_tvubinstructiondef zo_vub_instructiontable[ZO_VUB_NBINSTRUCTION];
// The entry of an id, null outside 0 to 0x4d.
const zo_tvubinstructiondef *zo_vub_getinstructiondef(int32_t id);

// A label: the instruction that follows it and the script line that defined it.
struct zo_tvublabel {
    int32_t instruction;
    int32_t line;
};

// An operand descriptor. A resolved operand holds its value three ways at once; lvalue
// is pointer-wide (long, or the address of what a reference names) and is recomputed
// whenever references are resolved; files keep the low 32 bits of a number's long form
// and never an address.
struct zo_tvuboperand {
    int32_t text; // entry of the class's operandtext
    int32_t kind;
    int32_t ivalue;
    float fvalue;
    intptr_t lvalue;
    int32_t membertype;
    int32_t memberoffset;
};

struct zo_tvubinstruction {
    int32_t line;       // script line shown to users
    int32_t sourceline; // 1-based line of the class's source
    zo_tvubexec exec;   // from the instruction table at every resolution; never stored
    int32_t id;
    int32_t nboperand;
    zo_tvuboperand *operands; // inside the class's operand block, null without operands
    // Decoded at every resolution for the machine's fast loop; never stored: the form
    // the instruction runs in, the record that follows it and a jump's target, both
    // taken past unconditional gotos.
    int32_t form;
    const zo_tvubinstruction *next;
    const zo_tvubinstruction *target;
};

// A cell of the shared variable table, and of the data stack. The value slot is
// pointer-wide: an int or a float lives in its low 32 bits (little-endian host), a long
// or pointer in all of it. Types 3 and up are variables of the compiler's structure types.
struct zo_tvubvariable {
    int32_t type;
    intptr_t value;
};

struct zo_tvublinkgroup {
    int32_t nbclass;
    struct zo_tvub **classes;
};

struct zo_tvub {
    uint32_t flags;
    void *parent; // the class layer's wrapper, or null
    zo_tvubdeletecb deletecb;
    char name[ZO_VUB_NAMESIZE];
    int32_t refcount;
    int32_t nbvariable;
    int32_t *variable; // numbers in the shared table of the class's own variables
    int32_t nblabel;
    zo_tvublabel *label;
    zo_tstringarray *labelname;
    int32_t nbinstruction;
    zo_tvubinstruction *instruction;
    zo_tvuboperand *operand;      // every instruction's descriptors in one block, or null
    zo_tstringarray *operandtext; // user value: instruction number, user id: operand position
    int32_t nbstringentry;
    int32_t *stringoffset;
    zo_tstringarray *stringname;
    int32_t stringdatasize;
    uint8_t *stringdata;
    int32_t nbdatalabel;
    int32_t *datalabelcell;
    zo_tstringarray *datalabelname;
    int32_t nbdatacell;
    int64_t *datacell; // 8-byte cells; the value in the first four bytes
    int32_t nbbytelabel;
    int32_t *byteoffset;
    zo_tstringarray *bytelabelname;
    int32_t bytedatasize;
    uint8_t *bytedata;
    zo_ttexteditor *source;
};

// The runtime's one record. All zero once installed. Every count+array pair is a
// growable array (zo_array); the stacks hold `size` entries and grow by reallocation.
struct zo_tvubcontainer {
    zo_tvub *compiling; // class under construction while the compiler runs
    int32_t breakmode;  // 0 none, 1 break, 2 step over, 3 run to breakclass/breakindex
    zo_tvub *breakclass;
    int32_t breakindex;
    uint32_t nbexecuted; // counted in debug runs
    int64_t budget;      // instructions an outermost run may execute, 0 for no limit
    int64_t budgetleft;  // what the running outermost run may still execute
    int32_t nberror;     // error reports of zo_vub_error since install (warnings not counted)
    int32_t nbclass;
    zo_tvub **classes; // in order of loading
    int32_t nblink;
    zo_tvublinkgroup *links; // in order of creation
    int32_t nbvariable;
    zo_tvubvariable *variables;
    zo_tstringarray *variablename;
    uint8_t pluginargument; // 1 while arguments come from the callback parameter slots
    int32_t callstacksize;
    int32_t *callstack;
    int32_t callstacktop;
    int32_t datastacksize;
    zo_tvubvariable *datastack;
    int32_t datastacktop;
    // compiler state: its constant names (user value the type) during a compilation
    zo_tstringarray *constant;
};
extern zo_tvubcontainer *const ptr_tvubcontainer;

// The virtual machine's thread record.
struct zo_tvubthread {
    zo_tvub *runclass; // null when no script runs
    int32_t runindex;
    zo_tvubinstruction *runinstruction;
    zo_txarray *stringstack;
};
extern zo_tvubthread *const ptr_tvubthread;

// ---------------------------------------------------------------------------
// Module

void zo_vub_install();
void zo_vub_uninstall();
void zo_vub_ginstall(zo_tvub *script);

// ---------------------------------------------------------------------------
// Classes and the shared table

// A new class record: everything zero, refcount 1, the name copied.
zo_tvub *zo_vub_newclass(const char *name);
// Registers a finished class as the compiler's last step does: appends it to the loaded
// classes, gathers its descriptors, resolves every loaded class and forms a link group
// holding it alone. Answers the class.
zo_tvub *zo_vub_insertclass(zo_tvub *script);
// Releases a class with everything it owns, its shared variables included, whether it
// is loaded or still under construction; it leaves every link group, and operands of
// other classes that referred into it become unresolved.
void zo_vub_releaseclass(zo_tvub *script);
// The 384 registers, when the shared variable table is empty.
void zo_vub_createregisters();
// Appends a variable of the class to the shared table; answers its number (-1 for an
// empty name).
int32_t zo_vub_addvariable(zo_tvub *script, const char *name, int32_t type, intptr_t value);
// Gives the stacks at least these capacities, keeping the entries they hold.
void zo_vub_growstacks(int32_t callstacksize, int32_t datastacksize);
// Removes the class from the loaded classes; releases the stacks with the last one.
void zo_vub_deletecontainer(zo_tvub *script);
// Three red console lines: title, "Line:" and the line, then the detail unless null.
// A title that does not begin with "Warning" counts as an error in nberror.
void zo_vub_error(const char *title, const char *detail, int32_t line);

// ---------------------------------------------------------------------------
// Reference resolution

void zo_vub_compilestockparam(zo_tvub *script);
void zo_vub_compilesetreference(zo_tvub *script);
// Resolves every loaded class in loading order.
void zo_vub_compilesetreferenceall();

// ---------------------------------------------------------------------------
// Module files (.vux, .vuz)

void zo_vub_savechunck(zo_tvub *script, int32_t file);
// 0 when the file was written whole, -1 otherwise.
int32_t zo_vub_save(zo_tvub *script, const char *filename);
zo_tvub *zo_vub_loadchunck(int32_t file, int32_t size, int32_t start);
zo_tvub *zo_vub_load(const char *filename);
zo_tvub *zo_vub_compile(const char *filename);

// ---------------------------------------------------------------------------
// Registry and lifetime

int32_t zo_vub_getnbclass();
zo_tvub *zo_vub_getindexedclass(int32_t index);
zo_tvub *zo_vub_getnamedclass(const char *name);
char *zo_vub_getclassname(zo_tvub *script);
void *zo_vub_getparentclass(zo_tvub *script);
void zo_vub_setparentclass(zo_tvub *script, void *parent, zo_tvubdeletecb deletecb);
int32_t zo_vub_getlabeladress(zo_tvub *script, const char *label);
void zo_vub_free(zo_tvub *script);
void zo_vub_freelink(zo_tvub *script);
void zo_vub_freeall();
// 1 when the pointer is a loaded class or the class under construction.
int32_t zo_vub_isclass(const zo_tvub *script);
void zo_vub_setbreakpoint();
// Every outermost run from now on stops with an error once it has executed this many
// instructions (nested runs count against it); 0 lifts the limit.
void zo_vub_setinstructionbudget(int64_t instructions);
void zo_vub_resetnbexecutedinstruction();
uint32_t zo_vub_getnbexecutedinstruction();

// ---------------------------------------------------------------------------
// Disassembler

// address, name, operands and source are 512-byte buffers; 0, or -1 out of code.
int32_t zo_vub_disassemble(zo_tvub *script, int32_t index, char *address, char *name,
                           char *operands, char *source);
void zo_vub_disassembletofile(zo_tvub *script, const char *filename);

// ---------------------------------------------------------------------------
// Script forms

int32_t zo_gvub_ginstall();
int32_t zo_gvub_install();
int32_t zo_gvub_uninstall();
void *zo_gvub_getparentclass();
int32_t zo_gvub_setparentclass();
void *zo_gvub_compile();
void *zo_gvub_load();
void *zo_gvub_loadchunck();
int32_t zo_gvub_save();
int32_t zo_gvub_savechunck();
int32_t zo_gvub_saveall();
int32_t zo_gvub_saveallchunck();
int32_t zo_gvub_free();
int32_t zo_gvub_freelink();
int32_t zo_gvub_freeall();
int32_t zo_gvub_getnbclass();
void *zo_gvub_getindexedclass();
void *zo_gvub_getnamedclass();
void *zo_gvub_getclassname();
int32_t zo_gvub_getcurrentclass();
int32_t zo_gvub_getnbadress();
int32_t zo_gvub_setuserbreakpoint();
int32_t zo_gvub_setbreakpoint();
int32_t zo_gvub_resetnbexecutedinstruction();
int32_t zo_gvub_getnbexecutedinstruction();
int32_t zo_gvub_disassemble();
int32_t zo_gvub_disassembletofile();
int32_t zo_gvub_getlabeladress();
