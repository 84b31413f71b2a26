// Directives that add named things to the class instead of instructions: labels,
// host-function declarations, string constants, word and byte data, string slots,
// and the bookkeeping of resetlinecounter and groups.
#include "engine/script/compiler/zo_vubcompiler.h"

#include <cstring>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_vubline.h"
#include "engine/kernel/zo_mem.h"

// Turns one source line at a time into entries appended to tables of the script or of the compile
// state. A typical handler checks the operand count, fetches operands with zo_vub_getfield,
// expands the defines in them and appends the result; it returns 1, or reports through cd_fail and
// returns 0. Names of strings and data record the present end of the array that holds the values,
// so a data label has to be compiled before the data it names. Function declarations and groups go
// to ptr_tvubcompilestate instead, which must be set up before those handlers run.
static int32_t cd_fail(const char *message, int32_t linenumber, const char *line)
{
    zo_vub_compileerror(message, linenumber, line);
    return 0;
}

// "Error: '<keyword>', <what>" into a 512-byte buffer.
static const char *cd_message(char *buffer, const char *keyword, const char *what)
{
    // The copy starts the text afresh and the appends extend it, so it has to come first. The
    // caller supplies the buffer; handing it back lets the call sit inside the argument list of
    // cd_fail.
    zo_str_copy(buffer, "Error: '");
    zo_str_append(buffer, keyword);
    zo_str_append(buffer, "', ");
    zo_str_append(buffer, what);
    return buffer;
}

// Creates the name table on first use, so a script without such names keeps a null pointer. The
// address of the field is passed because the new table is stored back through it.
static zo_tstringarray *cd_table(zo_tstringarray **table)
{
    if (!*table)
        *table = zo_stringarray_new();
    return *table;
}

// Grows an int array by one at its end: the current *count is the insert position, and the
// insertion advances it through the pointer.
static void cd_appendint(int32_t *count, int32_t **cells, int32_t value)
{
    int32_t *cell = (int32_t *)zo_array_insertcelldebug(
        count, (void **)cells, (int32_t)sizeof(int32_t), *count, __FILE__, __LINE__);
    *cell = value;
}

// ---------------------------------------------------------------------------
// Labels and named positions

int32_t zo_vub_compilelabel(zo_tvub *script, char *line, int32_t linenumber)
{
    // operand keeps the name as written, while name receives the expanded form that
    // zo_vub_compilechecknewname accepted; the two are compared further down.
    char name[ZO_STR_SIZE], operand[ZO_STR_SIZE];
    if (zo_vub_compilecheckinstruction(line, 1) != 0)
        return cd_fail("Error: 'label', invalid argument", linenumber, line);
    zo_vub_getfield(operand, line, 1);
    // the name is inserted in the label names once it is checked
    const int32_t crc = (int32_t)zo_str_getcrccase(operand);
    // The CRC is computed once and serves both this prefetch and, when expansion changes nothing,
    // the insertion at the end.
    zo_stringarray_prefetch(script->labelname, crc);
    if (!zo_vub_compilechecknewname(script, operand, name))
        return cd_fail("Error: 'label', label_name error", linenumber, line);
    zo_tvublabel *cell = (zo_tvublabel *)zo_array_insertcelldebug(
        &script->nblabel, (void **)&script->label, (int32_t)sizeof(zo_tvublabel), script->nblabel,
        __FILE__, __LINE__);
    // A label emits no instruction; it stores the count so far, which is the index the next
    // instruction will take. With 12 instructions compiled, the label gets 12.
    cell->instruction = script->nbinstruction;
    cell->line = linenumber;
    // a name the expansion left as written keeps the CRC taken above
    if (std::strcmp(name, operand) == 0)
        zo_stringarray_insertstringcrc(cd_table(&script->labelname), name, crc);
    else
        zo_stringarray_insertstring(cd_table(&script->labelname), name);
    return 1;
}

// String constants share one run of bytes, stringdata, and are found by their start offset. A
// constant adds one name, one offset and its text, so the three have to be appended together.
int32_t zo_vub_compileconststring(zo_tvub *script, char *line, int32_t linenumber)
{
    char name[ZO_STR_SIZE], operand[ZO_STR_SIZE];
    if (zo_vub_compilecheckinstruction(line, 2) != 0)
        return cd_fail("Error: 'conststring', invalid argument", linenumber, line);
    zo_vub_getfield(operand, line, 1);
    if (!zo_vub_compilechecknewname(script, operand, name))
        return cd_fail("Error: 'conststring', string_name error", linenumber, line);
    zo_stringarray_insertstring(cd_table(&script->stringname), name);
    // Must run before the text is appended, while stringdatasize is still the start of this
    // string. On an empty script the texts 'abc' and 'de' get offsets 0 and 4, and the size ends
    // at 7.
    cd_appendint(&script->nbstringentry, &script->stringoffset, script->stringdatasize);
    // The buffer can be reused here because the table was given name, not operand.
    zo_vub_getfield(operand, line, 2);
    zo_vub_compilecheckalldefine(script, operand);
    // The extra byte takes the terminator along, so a string can be read from its offset alone and
    // an empty text still occupies one byte.
    int32_t size = zo_str_getsize(operand) + 1;
    zo_array_insertarraydebug(&script->stringdatasize, (void **)&script->stringdata, 1,
                              script->stringdatasize, size, operand, __FILE__, __LINE__);
    return 1;
}

// Shared body of the two data labels: bytes picks the name table, the position array and the
// keyword shown in errors. Both record where the next value will land, without adding any data.
static int32_t cd_datalabel(zo_tvub *script, char *line, int32_t linenumber, int32_t bytes)
{
    const char *keyword = bytes ? "labeldatabyte" : "labeldata";
    char name[ZO_STR_SIZE], operand[ZO_STR_SIZE], message[ZO_STR_SIZE];
    if (zo_vub_compilecheckinstruction(line, 1) != 0)
        return cd_fail(cd_message(message, keyword, "invalid argument"), linenumber, line);
    zo_vub_getfield(operand, line, 1);
    if (!zo_vub_compilechecknewname(script, operand, name))
        return cd_fail(cd_message(message, keyword, "data_name error"), linenumber, line);
    if (bytes) {
        zo_stringarray_insertstring(cd_table(&script->bytelabelname), name);
        cd_appendint(&script->nbbytelabel, &script->byteoffset, script->bytedatasize);
    } else {
        // This position counts 8-byte cells, not bytes. After 'dataint 1,2,3' on an empty array
        // the label stores 3, which lies at byte 24.
        zo_stringarray_insertstring(cd_table(&script->datalabelname), name);
        cd_appendint(&script->nbdatalabel, &script->datalabelcell, script->nbdatacell);
    }
    return 1;
}

int32_t zo_vub_compilelabeldata(zo_tvub *script, char *line, int32_t linenumber)
{
    return cd_datalabel(script, line, linenumber, 0);
}

int32_t zo_vub_compilelabeldatabyte(zo_tvub *script, char *line, int32_t linenumber)
{
    return cd_datalabel(script, line, linenumber, 1);
}

// ---------------------------------------------------------------------------
// Data

enum { CD_INT, CD_FLOAT, CD_LONG, CD_BYTE };

// Every operand, expanded and converted, appends a cell (or a byte); the separators are
// checked afterwards and a failed line keeps what it appended.
static int32_t cd_data(zo_tvub *script, char *line, int32_t linenumber, int32_t conversion,
                       const char *keyword)
{
    // Remembers the number of the last operand found, so that the line can be checked against its
    // own count afterwards. It stays 0 when the first field is missing.
    int32_t k = 0;
    for (int32_t n = 1; n <= ZO_VUBCOMPILER_MAXOPERAND; n++) {
        char operand[ZO_STR_SIZE];
        if (zo_vub_getfield(operand, line, n) < 0)
            break;
        k = n;
        zo_vub_compilecheckalldefine(script, operand);
        if (conversion == CD_BYTE) {
            // Keeps the low eight bits without a range error: 300 is stored as 44 and -1 as 255.
            uint8_t byte = (uint8_t)(zo_str_dectoint(operand) & 0xFF);
            zo_array_insertarraydebug(&script->bytedatasize, (void **)&script->bytedata, 1,
                                      script->bytedatasize, 1, &byte, __FILE__, __LINE__);
            continue;
        }
        // A cell is eight bytes wide for int, float and long alike, so a data label can address
        // values by plain index.
        int64_t *cell = (int64_t *)zo_array_insertcelldebug(
            &script->nbdatacell, (void **)&script->datacell, (int32_t)sizeof(int64_t),
            script->nbdatacell, __FILE__, __LINE__);
        // the value lives in the cell's first four bytes, in the machine's byte order
        if (conversion == CD_FLOAT) {
            // Copies the bit pattern. Assigning f through the int64_t pointer would convert it to
            // an integer instead, turning 1.5 into 1.
            float f = zo_str_dectofloat(operand);
            std::memcpy(cell, &f, 4);
        } else {
            // Int and long differ in the parser used; both end up as 32 bits in the cell.
            int32_t v = conversion == CD_INT ? zo_str_dectoint(operand) : zo_str_dectolong(operand);
            std::memcpy(cell, &v, 4);
        }
    }
    if (zo_vub_compilecheckinstruction(line, k) != 0) {
        char message[ZO_STR_SIZE];
        return cd_fail(cd_message(message, keyword, "invalid argument"), linenumber, line);
    }
    return 1;
}

int32_t zo_vub_compiledataint(zo_tvub *script, char *line, int32_t linenumber)
{
    return cd_data(script, line, linenumber, CD_INT, "dataint");
}

int32_t zo_vub_compiledatafloat(zo_tvub *script, char *line, int32_t linenumber)
{
    return cd_data(script, line, linenumber, CD_FLOAT, "datafloat");
}

int32_t zo_vub_compiledatalong(zo_tvub *script, char *line, int32_t linenumber)
{
    return cd_data(script, line, linenumber, CD_LONG, "datalong");
}

// Stored exactly as datalong; just the keyword in the error message differs.
int32_t zo_vub_compiledatavoid(zo_tvub *script, char *line, int32_t linenumber)
{
    return cd_data(script, line, linenumber, CD_LONG, "datavoid");
}

int32_t zo_vub_compiledatabyte(zo_tvub *script, char *line, int32_t linenumber)
{
    return cd_data(script, line, linenumber, CD_BYTE, "databyte");
}

// One 512-byte slot of byte data holding the text.
int32_t zo_vub_compiledatastring(zo_tvub *script, char *line, int32_t linenumber)
{
    char text[ZO_STR_SIZE];
    if (zo_vub_compilecheckinstruction(line, 1) != 0)
        return cd_fail("Error: 'datastring', invalid argument", linenumber, line);
    zo_vub_getfield(text, line, 1);
    zo_vub_compilecheckalldefine(script, text);
    const char *start = text;
    // The length test makes sure there are eight characters to compare. 'string::abc' stores
    // 'abc', and a bare 'string::' leaves an empty text. The test follows the expansion, so a
    // define may supply the prefix.
    if (zo_str_getsize(text) >= 8) {
        char head[ZO_STR_SIZE];
        zo_str_middle(head, text, 0, 8);
        if (zo_str_cmpcase(head, "string::") == 0)
            start += 8;
    }
    // Takes a whole slot however short the text is, so consecutive datastring lines start 512
    // bytes apart. The text and its terminator fit because the buffer they come from has the same
    // ZO_STR_SIZE.
    uint8_t *slot =
        (uint8_t *)zo_array_insertblockdebug(&script->bytedatasize, (void **)&script->bytedata, 1,
                                             script->bytedatasize, ZO_STR_SIZE, __FILE__, __LINE__);
    if (slot)
        std::memcpy(slot, start, std::strlen(start) + 1);
    return 1;
}

// The driver turns string blocks into labeldatabyte and datastring lines; these two
// keywords reach a handler only through a line that escaped it.
int32_t zo_vub_compilestringblock(zo_tvub *, char *line, int32_t linenumber)
{
    return cd_fail("Error: 'stringblock', internal error", linenumber, line);
}

int32_t zo_vub_compileendstringblock(zo_tvub *, char *line, int32_t linenumber)
{
    return cd_fail("Error: 'endstringblock', internal error", linenumber, line);
}

// ---------------------------------------------------------------------------
// Bookkeeping

int32_t zo_vub_compileresetlinecounter(zo_tvub *script, char *line, int32_t linenumber)
{
    char operand[ZO_STR_SIZE];
    if (zo_vub_compilecheckinstruction(line, 1) != 0)
        return cd_fail("Error: 'resetlinecounter', invalid argument", linenumber, line);
    zo_vub_getfield(operand, line, 1);
    zo_vub_compilecheckalldefine(script, operand);
    // Changes the counter in the compile state, not linenumber, which is this call's own copy.
    // Lines counted later go on from the new value.
    ptr_tvubcompilestate->linecounter = zo_str_dectoint(operand);
    return 1;
}

int32_t zo_vub_compilegroup(zo_tvub *script, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    char operand[ZO_STR_SIZE];
    if (zo_vub_compilecheckinstruction(line, 1) != 0)
        return cd_fail("Error: 'group', invalid argument", linenumber, line);
    zo_vub_getfield(operand, line, 1);
    zo_vub_compilecheckalldefine(script, operand);
    // Open groups form a stack in the compile state: a new name goes to the end, and endgroup
    // takes the last one off. Nothing is written to the script's own tables.
    char *cell = (char *)zo_array_insertcelldebug(&st->nbgroup, (void **)&st->groups,
                                                  ZO_VUB_NAMESIZE, st->nbgroup, __FILE__, __LINE__);
    zo_str_copy(cell, operand);
    return 1;
}

int32_t zo_vub_compileendgroup(zo_tvub *, char *line, int32_t linenumber)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (zo_vub_compilecheckinstruction(line, 0) != 0)
        return cd_fail("Error: 'endgroup', invalid argument", linenumber, line);
    // Without this test an empty stack would give the deletion below an index of -1.
    if (st->nbgroup <= 0)
        return cd_fail("Error: 'endgroup', without 'group'", linenumber, line);
    // Closes the innermost group: with 'a' and then 'b' open, 'b' goes and 'a' is last again. The
    // directive has no operand, so no name is matched.
    zo_array_deletecelldebug(&st->nbgroup, (void **)&st->groups, ZO_VUB_NAMESIZE, st->nbgroup - 1,
                             __FILE__, __LINE__);
    return 1;
}

// ---------------------------------------------------------------------------
// Function declarations

// The parameter pair of a declared type word: type code and declared-type index;
// 0 when the word is no parameter type.
static int32_t cd_parampair(const char *type, int32_t *pair)
{
    // Set first, so the branches for built-in words need to fill in just the code. -1 means no
    // declared type, which tells 'long', {3, -1}, from a declared type with index 4, {3, 4}.
    pair[1] = -1;
    if (zo_str_cmpcase(type, "const") == 0 || zo_str_cmpcase(type, "int") == 0) {
        pair[0] = 1;
        return 1;
    }
    if (zo_str_cmpcase(type, "float") == 0) {
        pair[0] = 2;
        return 1;
    }
    if (zo_str_cmpcase(type, "long") == 0 || zo_str_cmpcase(type, "void") == 0 ||
        zo_str_cmpcase(type, "string") == 0) {
        pair[0] = 3;
        return 1;
    }
    // Looked up last, so a built-in word wins over a declared type of the same name.
    int32_t t = zo_vub_compilegettype(type);
    if (t >= 0) {
        pair[0] = 3;
        pair[1] = t;
        return 1;
    }
    return 0;
}

// Differs from the parameter words in two ways: 'nothing' is a valid result, and 'const' is not.
// Other words must name a type that is already declared.
static int32_t cd_isresulttype(const char *type)
{
    static const char *const words[] = {"nothing", "int", "float", "long", "void", "string"};
    for (const char *w : words)
        if (zo_str_cmpcase(type, w) == 0)
            return 1;
    return zo_vub_compilegettype(type) >= 0;
}

// Common to both declaring directives. Field 1 is the result type, field 2 the function name, and
// pairs of type and name follow from field 3. Operands 'int,add,int,a,float,b' store the
// parameters {1, -1} and {2, -1}. The result type and the parameter names are checked but not
// stored separately; they remain readable in signature.
int32_t zo_vub_compiledeclare(zo_tvub *script, char *line, int32_t linenumber, int32_t kind,
                              const char *keyword)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    char operand[ZO_STR_SIZE], name[ZO_STR_SIZE], message[ZO_STR_SIZE];
    // The operand count varies with the parameters, so the presence of a function name is tested
    // instead of a fixed count.
    if (zo_vub_getfield(operand, line, 2) < 0)
        return cd_fail(cd_message(message, keyword, "invalid argument"), linenumber, line);
    if (!zo_vub_compilechecknewname(script, operand, name))
        return cd_fail(cd_message(message, keyword, "function_name error"), linenumber, line);

    zo_tvubcompilefunction *f = (zo_tvubcompilefunction *)zo_array_insertcelldebug(
        &st->nbfunction, (void **)&st->functions, (int32_t)sizeof(zo_tvubcompilefunction),
        st->nbfunction, __FILE__, __LINE__);
    // The insertion has already raised the count, so the new record is the last one. The parameter
    // loop reaches it through this index.
    int32_t index = st->nbfunction - 1;
    f->kind = kind;
    f->nbparam = 0;
    f->param = nullptr;
    // The record gets its own copy of the whole line, terminator included, so signature does not
    // depend on how long the caller's buffer lives.
    int32_t size = (int32_t)std::strlen(line) + 1;
    f->signature = (char *)zo_mem_allocdebug(size, __FILE__, __LINE__);
    std::memcpy(f->signature, line, (size_t)size);
    zo_stringarray_insertstring(cd_table(&st->functionnames), name);

    // From here on a failure returns 0 with the function already in both tables, together with the
    // parameters accepted so far.
    zo_vub_getfield(operand, line, 1);
    zo_vub_compilecheckalldefine(script, operand);
    if (!cd_isresulttype(operand))
        return cd_fail(cd_message(message, keyword, "invalid returntype error"), linenumber, line);

    // Steps over pairs: types sit in fields 3, 5, 7 and names in 4, 6, 8. A missing type field
    // ends the list normally.
    for (int32_t n = 3; n <= ZO_VUBCOMPILER_MAXOPERAND; n += 2) {
        char type[ZO_STR_SIZE], pname[ZO_STR_SIZE];
        if (zo_vub_getfield(type, line, n) < 0)
            break;
        zo_vub_compilecheckdefine(script, type);
        if (zo_str_getsize(type) >= 7) {
            char head[ZO_STR_SIZE];
            zo_str_middle(head, type, 0, 7);
            // Drops the seven-character prefix, so 'const::int' is looked up as 'int'. Source and
            // target overlap, hence memmove, and the extra byte brings the terminator along.
            if (zo_str_cmpcase(head, "const::") == 0)
                std::memmove(type, type + 7, std::strlen(type + 7) + 1);
        }
        if (zo_str_cmpcase(type, "nothing") == 0) {
            // 'nothing' in first place declares an empty parameter list, and the rest of the line
            // is not read.
            if (n == 3)
                break;
            // reported, and the pair still fails one of the checks below
            zo_vub_compileerror(cd_message(message, keyword, "param typeerror"), linenumber, line);
        }
        if (zo_vub_getfield(pname, line, n + 1) < 0)
            return cd_fail(cd_message(message, keyword, "param name not present error"), linenumber,
                           line);
        int32_t pair[2];
        if (!cd_parampair(type, pair))
            return cd_fail(cd_message(message, keyword, "param type not valid."), linenumber, line);
        zo_tvubcompilefunction *g = &st->functions[index];
        // nbparam counts pairs, so param holds twice as many ints.
        int32_t *cell = (int32_t *)zo_array_insertcelldebug(&g->nbparam, (void **)&g->param,
                                                            2 * (int32_t)sizeof(int32_t),
                                                            g->nbparam, __FILE__, __LINE__);
        cell[0] = pair[0];
        cell[1] = pair[1];
    }
    return 1;
}

int32_t zo_vub_compiledeclareexternfunction(zo_tvub *script, char *line, int32_t linenumber)
{
    return zo_vub_compiledeclare(script, line, linenumber, ZO_VUBCOMPILER_DECLAREEXTERNFUNCTION,
                                 "declareexternfunction");
}

int32_t zo_vub_compiledeclarevubexternfunction(zo_tvub *script, char *line, int32_t linenumber)
{
    return zo_vub_compiledeclare(script, line, linenumber, ZO_VUBCOMPILER_DECLAREVUBEXTERNFUNCTION,
                                 "declarevubexternfunction");
}
