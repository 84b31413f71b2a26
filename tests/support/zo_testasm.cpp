// Test helper: assembles listings into script classes built as compiled ones are, and
// reads listings back.
#include "tests/support/zo_testasm.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vub.h"

namespace zotest
{

namespace
{

// One operand with its member suffix split off: membertype 0 means there was none, otherwise it is
// the index in membertypes plus one.
struct Operand {
    std::string text;
    int32_t membertype = 0;
    int32_t memberoffset = 0;
};

struct Instruction {
    int32_t line = 0;
    int32_t id = 0;
    std::vector<Operand> operands;
};

// The value is the size of the target list when the label line is read, so a label names whatever
// is added next; one at the very end equals the final count.
struct Named {
    std::string name;
    int32_t value = 0; // instruction, offset or first cell
    int32_t line = 0;
};

struct Variable {
    std::string name;
    int32_t type = 0;
    intptr_t value = 0;
};

// Everything read from a listing is gathered here first, so a bad line is reported before any
// script class has been created.
struct Listing {
    std::string name;
    std::vector<Named> labels, strings, datalabels, bytelabels;
    std::vector<Instruction> instructions;
    std::vector<uint8_t> stringdata, bytedata;
    std::vector<int64_t> datacells;
    std::vector<Variable> variables;
    std::vector<std::string> source;
};

// The order is part of the format: position plus one is stored as membertype, and splitmember's
// loop bound of 13 must match the number of entries.
const char *const membertypes[] = {"int",    "float",   "longvoid", "int8",   "uint8",
                                   "int16",  "uint16",  "int32",    "uint32", "int64",
                                   "uint64", "float32", "float64"};

bool equalcase(const std::string &a, const std::string &b)
{
    return zo_str_cmpcase(a.c_str(), b.c_str()) == 0;
}

bool beginscase(const std::string &text, const std::string &prefix)
{
    return text.size() >= prefix.size() && equalcase(text.substr(0, prefix.size()), prefix);
}

// Carriage returns are stripped too, so listings with CRLF line ends read the same.
std::string trim(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The line up to a "//" outside double quotes.
std::string uncomment(const std::string &line)
{
    // Each quote toggles the state and there is no escape, so "a//b" keeps its slashes, and an
    // unclosed quote keeps the rest of the line.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (!quoted && line.compare(i, 2, "//") == 0)
            return line.substr(0, i);
    }
    return line;
}

// Operands separated by commas outside double quotes.
std::vector<std::string> splitoperands(const std::string &text)
{
    std::vector<std::string> out;
    // Blank text means no operands at all, not one empty operand; instructions without operands
    // depend on this.
    if (trim(text).empty())
        return out;
    std::string current;
    bool quoted = false;
    for (char ch : text) {
        if (ch == '"')
            quoted = !quoted;
        if (ch == ',' && !quoted) {
            out.push_back(trim(current));
            current.clear();
        } else {
            current += ch;
        }
    }
    // The last operand has no comma after it and is added here; "a," therefore gives "a" and an
    // empty operand.
    out.push_back(trim(current));
    return out;
}

// Quotes go only as a pair at both ends; a lone quote or quotes inside the text stay.
std::string unquote(const std::string &text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

// "base.<offset>.<type word>" at the end of an operand.
bool splitmember(const std::string &raw, Operand *op)
{
    // For ptr.8.int16 the last dot is at 5, int16 gives type 6, the dot before it is at 3, the
    // offset is 8 and the text left is ptr. A literal such as 1.5 fails because 5 is no type word,
    // and a quoted string fails because its closing quote is part of the word.
    size_t last = raw.rfind('.');
    if (last == std::string::npos || last == 0)
        return false;
    std::string word = raw.substr(last + 1);
    int32_t type = 0;
    for (int32_t t = 0; t < 13; t++)
        if (word == membertypes[t])
            type = t + 1;
    if (!type)
        return false;
    size_t dot = raw.rfind('.', last - 1);
    if (dot == std::string::npos)
        return false;
    std::string offset = raw.substr(dot + 1, last - dot - 1);
    if (offset.empty() || offset.find_first_not_of("-0123456789") != std::string::npos)
        return false;
    // The operand is written only after all checks have passed, so on false the caller can still
    // use the raw text.
    op->text = raw.substr(0, dot);
    op->membertype = type;
    op->memberoffset = zo_str_dectoint(offset.c_str());
    return true;
}

// Tells which operands name a label: any operand of goto and gosub, but only the third of the
// conditional jumps, which are recognised by their id lying between ifequ and ifnotxor.
bool isjump(int32_t id, size_t k)
{
    return id == ZO_VUBID_goto || id == ZO_VUBID_gosub ||
           (id >= ZO_VUBID_ifequ && id <= ZO_VUBID_ifnotxor && k == 2);
}

Operand readoperand(const std::string &raw, int32_t id, size_t k)
{
    Operand op;
    if (!splitmember(raw, &op))
        op.text = raw;
    // The prefix is rewritten in lower case and the quotes go, so STRING::"hi" becomes string::hi.
    // The const:: prefix is dropped only from jump targets, leaving the bare label name; elsewhere
    // it stays.
    if (beginscase(op.text, "string::"))
        op.text = "string::" + unquote(op.text.substr(8));
    else if (isjump(id, k) && beginscase(op.text, "const::"))
        op.text = op.text.substr(7);
    return op;
}

// The search starts at id 1, so entry 0 of the table is never returned; null means the name is no
// instruction.
const zo_tvubinstructiondef *findinstruction(const std::string &name)
{
    for (int32_t id = 1; id < ZO_VUB_NBINSTRUCTION; id++)
        if (equalcase(name, zo_vub_instructiontable[id].name))
            return &zo_vub_instructiontable[id];
    return nullptr;
}

// An empty word, as in "dim p,", means a struct; a word that is not one of the three names is read
// as a decimal type number.
int32_t typeofword(const std::string &word)
{
    if (equalcase(word, "int"))
        return ZO_VUB_TYPEINT;
    if (equalcase(word, "float"))
        return ZO_VUB_TYPEFLOAT;
    if (equalcase(word, "void"))
        return ZO_VUB_TYPELONG;
    if (word.empty())
        return ZO_VUB_TYPESTRUCT;
    return zo_str_dectoint(word.c_str());
}

// The result is false in every case, so a caller can report and leave in one return statement;
// error may be null.
bool fail(std::string *error, int32_t line, const std::string &why)
{
    if (error)
        *error = "line " + std::to_string(line) + ": " + why;
    return false;
}

// Adds one line to the listing, or reports why not and returns false. Listing keywords are tried
// first; what is left must be an instruction name.
bool readline(Listing &l, const std::string &keyword, const std::vector<std::string> &ops,
              int32_t line, std::string *error)
{
    auto need = [&](size_t n) {
        return ops.size() == n || fail(error, line, keyword + " takes " + std::to_string(n));
    };
    if (equalcase(keyword, "class")) {
        if (!need(1))
            return false;
        l.name = ops[0];
        return true;
    }
    // The class name must be known by now because dim uses it to qualify variable names.
    if (l.name.empty())
        return fail(error, line, "no class line first");
    if (equalcase(keyword, "dim")) {
        if (ops.size() < 2 || ops.size() > 3)
            return fail(error, line, "dim takes a name, a type and a value");
        Variable v;
        // In class Foo, count becomes Foo::count; a name that already contains :: is kept as
        // written.
        v.name = ops[0].find("::") == std::string::npos ? l.name + "::" + ops[0] : ops[0];
        v.type = typeofword(ops[1]);
        if (ops.size() == 3) {
            if (v.type == ZO_VUB_TYPEFLOAT) {
                float f = zo_str_dectofloat(ops[2].c_str());
                int32_t bits;
                std::memcpy(&bits, &f, 4);
                // The float's bits pass through uint32_t so that they are not sign-extended where
                // intptr_t is 64 bits: -1.0 gives 0xBF800000 with the upper half zero.
                v.value = (intptr_t)(uint32_t)bits;
            } else {
                v.value = zo_str_dectolong(ops[2].c_str());
            }
        }
        l.variables.push_back(v);
        return true;
    }
    if (equalcase(keyword, "label")) {
        if (!need(1))
            return false;
        l.labels.push_back({ops[0], (int32_t)l.instructions.size(), line});
        return true;
    }
    if (equalcase(keyword, "conststring")) {
        if (!need(2))
            return false;
        // The offset is taken before the text is added. With "ab" and then "c", the offsets are 0
        // and 3, since each text ends in a zero byte.
        l.strings.push_back({ops[0], (int32_t)l.stringdata.size(), line});
        std::string text = unquote(ops[1]);
        l.stringdata.insert(l.stringdata.end(), text.begin(), text.end());
        l.stringdata.push_back(0);
        return true;
    }
    if (equalcase(keyword, "labeldata")) {
        if (!need(1))
            return false;
        l.datalabels.push_back({ops[0], (int32_t)l.datacells.size(), line});
        return true;
    }
    if (equalcase(keyword, "labeldatabyte")) {
        if (!need(1))
            return false;
        l.bytelabels.push_back({ops[0], (int32_t)l.bytedata.size(), line});
        return true;
    }
    if (equalcase(keyword, "dataint") || equalcase(keyword, "datafloat") ||
        equalcase(keyword, "datalong") || equalcase(keyword, "datavoid")) {
        for (const std::string &v : ops) {
            uint32_t word;
            if (equalcase(keyword, "datafloat")) {
                float f = zo_str_dectofloat(v.c_str());
                std::memcpy(&word, &f, 4);
            } else if (equalcase(keyword, "dataint")) {
                word = (uint32_t)zo_str_dectoint(v.c_str());
            } else {
                word = (uint32_t)zo_str_dectolong(v.c_str());
            }
            // Each value takes one 64-bit cell but only its low 32 bits are kept, zero-extended:
            // dataint -1 gives 0x00000000FFFFFFFF.
            l.datacells.push_back((int64_t)word);
        }
        return true;
    }
    if (equalcase(keyword, "databyte")) {
        // Values are cut to eight bits, so -1 is stored as 255.
        for (const std::string &v : ops)
            l.bytedata.push_back((uint8_t)zo_str_dectoint(v.c_str()));
        return true;
    }
    if (equalcase(keyword, "datastring")) {
        if (!need(1))
            return false;
        std::string text = unquote(ops[0]);
        // The prefix may stand outside the quotes, as in string::"x", so the text is unquoted
        // again once the prefix is gone.
        if (beginscase(text, "string::"))
            text = unquote(text.substr(8));
        size_t at = l.bytedata.size();
        // Each string fills a fixed field of 512 zeroed bytes; at most 511 are copied, so the
        // field always ends in a zero.
        l.bytedata.resize(at + 512, 0);
        std::memcpy(&l.bytedata[at], text.c_str(), std::min<size_t>(text.size(), 511));
        return true;
    }
    const zo_tvubinstructiondef *def = findinstruction(keyword);
    if (!def)
        return fail(error, line, "unknown keyword " + keyword);
    Instruction ins;
    ins.line = line;
    ins.id = def->id;
    for (size_t k = 0; k < ops.size(); k++)
        ins.operands.push_back(readoperand(ops[k], def->id, k));
    size_t n = ins.operands.size();
    // "abs x" is accepted as short for "abs x, x"; the operand is doubled here and the count check
    // is passed over.
    bool onewritten = (def->id == ZO_VUBID_abs || def->id == ZO_VUBID_sqrt) && n == 1;
    if (onewritten)
        ins.operands.push_back(ins.operands[0]); // the record's second descriptor
    else if (def->variadic ? n < (size_t)def->nboperand : n != (size_t)def->nboperand)
        return fail(error, line, std::string(def->name) + ": wrong number of operands");
    // Catches a stray comma as well as a member suffix with nothing before it, such as .8.int.
    for (const Operand &op : ins.operands)
        if (op.text.empty())
            return fail(error, line, "empty operand");
    l.instructions.push_back(ins);
    return true;
}

// For n of 0 nothing is created, and count and cells keep what they held; callers test the
// returned pointer before copying into it.
void *newarray(int32_t *count, void **cells, int32_t cellsize, size_t n)
{
    if (n > 0)
        zo_array_createdebug(count, cells, cellsize, (int32_t)n, __FILE__, __LINE__);
    return *cells;
}

// A name table with one number per entry.
void buildtable(const std::vector<Named> &entries, zo_tstringarray **names, int32_t *count,
                int32_t **values)
{
    *names = zo_stringarray_new();
    // Name e and value e belong together, so both are filled in the same order. The name table
    // exists even when there are no entries.
    newarray(count, (void **)values, (int32_t)sizeof(int32_t), entries.size());
    for (size_t e = 0; e < entries.size(); e++) {
        zo_stringarray_insertstring(*names, entries[e].name.c_str());
        (*values)[e] = entries[e].value;
    }
}

void buildbytes(const std::vector<uint8_t> &bytes, int32_t *size, uint8_t **data)
{
    if (newarray(size, (void **)data, 1, bytes.size()))
        std::memcpy(*data, bytes.data(), bytes.size());
}

// Turns a checked listing into a script class and inserts it. It reports no errors itself, so
// assemble must have rejected bad input first.
zo_tvub *build(const Listing &l, bool withsource)
{
    zo_tvub *c = zo_vub_newclass(l.name.c_str());
    if (withsource) {
        c->source = zo_winbox_texteditornew();
        // The raw lines are kept with their comments and blank lines, so the line numbers in
        // labels and instructions match this text.
        for (const std::string &line : l.source)
            zo_winbox_texteditorinsertline(c->source, line.c_str(), 0, -1, -1);
    }
    c->labelname = zo_stringarray_new();
    newarray(&c->nblabel, (void **)&c->label, (int32_t)sizeof(zo_tvublabel), l.labels.size());
    for (size_t e = 0; e < l.labels.size(); e++) {
        zo_stringarray_insertstring(c->labelname, l.labels[e].name.c_str());
        c->label[e].instruction = l.labels[e].value;
        c->label[e].line = l.labels[e].line;
    }
    newarray(&c->nbinstruction, (void **)&c->instruction, (int32_t)sizeof(zo_tvubinstruction),
             l.instructions.size());
    for (size_t i = 0; i < l.instructions.size(); i++) {
        const Instruction &src = l.instructions[i];
        zo_tvubinstruction *ins = &c->instruction[i];
        ins->line = ins->sourceline = src.line;
        ins->id = src.id;
        ins->nboperand = (int32_t)src.operands.size();
        if (src.operands.empty())
            continue;
        // The text table is created at the first instruction that has operands; a class without
        // operands gets none.
        if (!c->operandtext)
            c->operandtext = zo_stringarray_new();
        ins->operands = (zo_tvuboperand *)zo_mem_clearallocdebug(
            ins->nboperand * (int32_t)sizeof(zo_tvuboperand), __FILE__, __LINE__);
        for (size_t k = 0; k < src.operands.size(); k++) {
            zo_tvuboperand *op = &ins->operands[k];
            op->text = zo_stringarray_insertstring(c->operandtext, src.operands[k].text.c_str());
            // Each text is tagged with its place: the second operand of instruction 3 gets user
            // value 3 and user id 1, so a text can be traced back to its operand.
            zo_stringarray_setuservalue(c->operandtext, op->text, (int32_t)i);
            zo_stringarray_setuserid(c->operandtext, op->text, (int32_t)k);
            op->membertype = src.operands[k].membertype;
            op->memberoffset = src.operands[k].memberoffset;
        }
    }
    buildtable(l.strings, &c->stringname, &c->nbstringentry, &c->stringoffset);
    buildbytes(l.stringdata, &c->stringdatasize, &c->stringdata);
    buildtable(l.datalabels, &c->datalabelname, &c->nbdatalabel, &c->datalabelcell);
    if (newarray(&c->nbdatacell, (void **)&c->datacell, (int32_t)sizeof(int64_t),
                 l.datacells.size()))
        std::memcpy(c->datacell, l.datacells.data(), l.datacells.size() * sizeof(int64_t));
    buildtable(l.bytelabels, &c->bytelabelname, &c->nbbytelabel, &c->byteoffset);
    buildbytes(l.bytedata, &c->bytedatasize, &c->bytedata);

    // as a compilation starts: registers, stacks of 256 entries; then the class's dims
    zo_vub_createregisters();
    zo_vub_growstacks(256, 256);
    // Variables go in by listing order, after the registers and stacks and before the class itself
    // is inserted.
    for (const Variable &v : l.variables)
        zo_vub_addvariable(c, v.name.c_str(), v.type, v.value);
    return zo_vub_insertclass(c);
}

} // namespace

// Reads the listing line by line, checks it as a whole and only then builds. On failure it returns
// null, with the reason in error if one was given.
zo_tvub *assemble(const std::string &listing, std::string *error, bool withsource)
{
    Listing l;
    int32_t number = 0;
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        // A last line without a newline still counts, while a newline at the very end adds no
        // further line.
        if (end == std::string::npos)
            end = listing.size();
        l.source.push_back(listing.substr(start, end - start));
        std::string line = trim(uncomment(l.source.back()));
        start = end + 1;
        // Blank and comment lines are counted before they are skipped, so numbers in messages
        // match the listing, starting at 1.
        number++;
        if (line.empty())
            continue;
        size_t split = line.find_first_of(" \t");
        std::string keyword = line.substr(0, split);
        std::string rest = split == std::string::npos ? "" : line.substr(split + 1);
        if (!readline(l, keyword, splitoperands(rest), number, error))
            return nullptr;
    }
    // Reached only when the listing holds nothing but blanks and comments, since readline refuses
    // any other line before the class line.
    if (l.name.empty()) {
        fail(error, number, "no class line");
        return nullptr;
    }
    if (zo_vub_getnamedclass(l.name.c_str())) {
        fail(error, 1, "a class " + l.name + " is loaded already");
        return nullptr;
    }
    // Names are already qualified here, so in class Foo the dims x and Foo::x collide. Comparing
    // addresses keeps a variable from matching itself.
    for (const Variable &v : l.variables)
        for (const Variable &w : l.variables)
            if (&v != &w && equalcase(v.name, w.name)) {
                fail(error, 1, "dim " + v.name + " twice");
                return nullptr;
            }
    return build(l, withsource);
}

std::string disassemble(zo_tvub *script)
{
    // The name is fixed, so only one listing can be held at a time; it is removed again before
    // returning.
    static const char name[] = "zotest_listing.txt";
    zo_filememory_directcreate(name);
    zo_vub_disassembletofile(script, name);
    void *buffer = nullptr;
    int32_t size = 0;
    zo_filememory_getbuffer(name, &buffer, &size);
    // The text is copied out by size before the memory file is removed; a null buffer gives an
    // empty string.
    std::string text = buffer ? std::string((const char *)buffer, (size_t)size) : "";
    zo_filememory_uninstall(name);
    return text;
}

} // namespace zotest
