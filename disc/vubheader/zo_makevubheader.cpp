// Builds the standard precompiled script header at build time: runs every engine
// module's script registration to list the native script functions with their result
// kinds, writes them as extern function declarations, appends the hand-kept header
// part and the structure types laid out from the engine's own records, compiles the
// whole with the engine's compiler into a precompiled header, packs it and emits the
// pack file as a C++ byte array in the build tools' C-array form.
//
// zo_makevubheader --part=FILE --work=DIR --source=FILE --header=FILE --output=FILE
//   --part    the hand-kept header text (constants, enums)
//   --source  where the complete header source is written (kept for script authors)
//   --header  where the compiled precompiled header is written
//   --output  the C++ source holding the packed header as zo_vubtools_ghz
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_filememory.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_help.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/winbox/zo_winboxwindow.h"
#include "platform/sdk/sdk.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Structure types scripts read and write directly, laid out from the C++ records.
// One line per record: X(record, field, field, ...). A member is named after the
// record without its "zo_t" prefix, "_" and the field (member names are global in
// the script language, so they carry their record's name).
// clang-format off
#define ZO_VUBHEADER_RECORDS(X) \
    X(zo_tbitmap, name, parentclass, parentcallback, sizex, sizey, bitpixel, crunch, size, palette, picture) \
    X(zo_thelpcolor, a, r, g, b) \
    X(zo_twbressource, type, activate, name, text, bitmap, posx, posy, sizex, sizey, min, max, ptrmin, ptrmax, mask, comp, ptrlong, ptrchar, ptrinertia, ptralpha, ptrred, ptrgreen, ptrblue, shortcut) \
    X(zo_twbwindow, name, flag, x, y, headsizex, headsizey, sizex, sizey, menu, nbressource, ressource, bitmap, background)
// clang-format on

// Engine constants scripts pass to engine functions, one per line: X(script name,
// C++ constant), written as defines with the value the engine is compiled with. Script
// names compare without case, so a constant cannot take a function's name
// (ZO_BITMAP_COPY is zo_bitmap_copy): the blend modes take "MODE".
// clang-format off
#define ZO_VUBHEADER_CONSTANTS(X) \
    X(ZO_BITMAPMODE_COPY, ZO_BITMAP_COPY) \
    X(ZO_BITMAPMODE_SCALED, ZO_BITMAP_SCALED) \
    X(ZO_BITMAPMODE_ADD, ZO_BITMAP_ADD) \
    X(ZO_BITMAPMODE_ADDSCALED, ZO_BITMAP_ADDSCALED) \
    X(ZO_BITMAPMODE_SUB, ZO_BITMAP_SUB) \
    X(ZO_BITMAPMODE_SUBSCALED, ZO_BITMAP_SUBSCALED) \
    X(ZO_BITMAPMODE_COPYOPAQUE, ZO_BITMAP_COPYOPAQUE) \
    X(ZO_BITMAPMODE_SCALEDOPAQUE, ZO_BITMAP_SCALEDOPAQUE) \
    X(ZO_BITMAPMODE_ALPHA, ZO_BITMAP_ALPHA) \
    X(ZO_BITMAPMODE_ALPHASCALED, ZO_BITMAP_ALPHASCALED) \
    X(ZO_HELP_FLAGCREATEINDEX, ZO_HELP_CREATEINDEX) \
    X(ZO_HELP_PAGELINES, ZO_HELP_PAGELINES)
// clang-format on

struct vh_constant {
    const char *name;
    long long value;
};

static const vh_constant vh_constants[] = {
#define VH_CONSTANT(name, value) {#name, (long long)(value)},
    ZO_VUBHEADER_CONSTANTS(VH_CONSTANT)
#undef VH_CONSTANT
// the driver boundary's extension codes, by their own names
#define VH_EXTCODE(code, name, kinds) {#name, (long long)(code)},
        ZO_EXT_CODES(VH_EXTCODE)
#undef VH_EXTCODE
};

struct vh_field {
    std::string name;
    size_t offset;
    size_t size;
    std::string type; // the member's type word in the header language
};

struct vh_record {
    std::string name;
    size_t size;
    std::vector<vh_field> fields;
};

// The header language's word for a C++ member type; a byte count for anything that
// has no word of its own (embedded records, arrays other than 512-byte texts).
template <typename T> static std::string vh_typeword()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_pointer<U>::value)
        return sizeof(U) == 8 ? "void" : std::to_string(sizeof(U));
    else if constexpr (std::is_enum<U>::value)
        return vh_typeword<std::underlying_type_t<U>>();
    else if constexpr (std::is_same<U, float>::value)
        return "float";
    else if constexpr (std::is_same<U, double>::value)
        return "float64";
    else if constexpr (std::is_same<U, bool>::value)
        return "uint8";
    else if constexpr (std::is_integral<U>::value) {
        static const char *const words[2][4] = {{"int8", "int16", "int", "int64"},
                                                {"uint8", "uint16", "uint32", "uint64"}};
        int w = sizeof(U) == 1 ? 0 : sizeof(U) == 2 ? 1 : sizeof(U) == 4 ? 2 : 3;
        return words[std::is_unsigned<U>::value ? 1 : 0][w];
    } else if constexpr (std::is_array<U>::value && sizeof(U) == 512 &&
                         std::is_same<std::remove_cv_t<std::remove_extent_t<U>>, char>::value)
        return "string";
    else
        return std::to_string(sizeof(U));
}

// Applies M(record, field) to every field of the list.
#define VH_EXPAND(x) x
#define VH_EACH_1(M, r, a) M(r, a)
#define VH_EACH_2(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_1(M, r, __VA_ARGS__))
#define VH_EACH_3(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_2(M, r, __VA_ARGS__))
#define VH_EACH_4(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_3(M, r, __VA_ARGS__))
#define VH_EACH_5(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_4(M, r, __VA_ARGS__))
#define VH_EACH_6(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_5(M, r, __VA_ARGS__))
#define VH_EACH_7(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_6(M, r, __VA_ARGS__))
#define VH_EACH_8(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_7(M, r, __VA_ARGS__))
#define VH_EACH_9(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_8(M, r, __VA_ARGS__))
#define VH_EACH_10(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_9(M, r, __VA_ARGS__))
#define VH_EACH_11(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_10(M, r, __VA_ARGS__))
#define VH_EACH_12(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_11(M, r, __VA_ARGS__))
#define VH_EACH_13(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_12(M, r, __VA_ARGS__))
#define VH_EACH_14(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_13(M, r, __VA_ARGS__))
#define VH_EACH_15(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_14(M, r, __VA_ARGS__))
#define VH_EACH_16(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_15(M, r, __VA_ARGS__))
#define VH_EACH_17(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_16(M, r, __VA_ARGS__))
#define VH_EACH_18(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_17(M, r, __VA_ARGS__))
#define VH_EACH_19(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_18(M, r, __VA_ARGS__))
#define VH_EACH_20(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_19(M, r, __VA_ARGS__))
#define VH_EACH_21(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_20(M, r, __VA_ARGS__))
#define VH_EACH_22(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_21(M, r, __VA_ARGS__))
#define VH_EACH_23(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_22(M, r, __VA_ARGS__))
#define VH_EACH_24(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_23(M, r, __VA_ARGS__))
#define VH_EACH_25(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_24(M, r, __VA_ARGS__))
#define VH_EACH_26(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_25(M, r, __VA_ARGS__))
#define VH_EACH_27(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_26(M, r, __VA_ARGS__))
#define VH_EACH_28(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_27(M, r, __VA_ARGS__))
#define VH_EACH_29(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_28(M, r, __VA_ARGS__))
#define VH_EACH_30(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_29(M, r, __VA_ARGS__))
#define VH_EACH_31(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_30(M, r, __VA_ARGS__))
#define VH_EACH_32(M, r, a, ...) M(r, a) VH_EXPAND(VH_EACH_31(M, r, __VA_ARGS__))
#define VH_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18,   \
                _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, N, ...)      \
    N
#define VH_EACH(M, r, ...)                                                                         \
    VH_EXPAND(VH_PICK(__VA_ARGS__, VH_EACH_32, VH_EACH_31, VH_EACH_30, VH_EACH_29, VH_EACH_28,     \
                      VH_EACH_27, VH_EACH_26, VH_EACH_25, VH_EACH_24, VH_EACH_23, VH_EACH_22,      \
                      VH_EACH_21, VH_EACH_20, VH_EACH_19, VH_EACH_18, VH_EACH_17, VH_EACH_16,      \
                      VH_EACH_15, VH_EACH_14, VH_EACH_13, VH_EACH_12, VH_EACH_11, VH_EACH_10,      \
                      VH_EACH_9, VH_EACH_8, VH_EACH_7, VH_EACH_6, VH_EACH_5, VH_EACH_4, VH_EACH_3, \
                      VH_EACH_2, VH_EACH_1)(M, r, __VA_ARGS__))

#define VH_FIELD(record, field)                                                                    \
    vh_field{#field, offsetof(record, field), sizeof(record::field),                               \
             vh_typeword<decltype(record::field)>()},
#define VH_RECORD(record, ...)                                                                     \
    vh_record{#record, sizeof(record), {VH_EACH(VH_FIELD, record, __VA_ARGS__)}},

static std::vector<vh_record> vh_records()
{
    return {ZO_VUBHEADER_RECORDS(VH_RECORD)};
}

// "zo_twbwindow" gives "wbwindow": the prefix of the record's member names.
static std::string vh_memberprefix(const std::string &record)
{
    return record.compare(0, 4, "zo_t") == 0 ? record.substr(4) : record;
}

// The type block of a record. Members are packed in declaration order in the script
// language, so the C++ padding becomes byte-block members of its own.
static std::string vh_typetext(const vh_record &r)
{
    std::ostringstream s;
    std::string prefix = vh_memberprefix(r.name);
    s << "type " << r.name << ",nothing\n";
    size_t at = 0;
    for (const vh_field &f : r.fields) {
        if (f.offset > at)
            s << "  dim " << prefix << "_pad" << at << "," << f.offset - at << "\n";
        s << "  dim " << prefix << "_" << f.name << "," << f.type << "\n";
        at = f.offset + f.size;
    }
    if (r.size > at)
        s << "  dim " << prefix << "_pad" << at << "," << r.size - at << "\n";
    s << "endtype\n";
    return s.str();
}

// ---------------------------------------------------------------------------
// The engine's script functions.

// Script names compare without case.
static std::string vh_fold(std::string text)
{
    for (char &c : text)
        c = (char)tolower((unsigned char)c);
    return text;
}

struct vh_function {
    std::string name;
    int32_t result;    // ZO_VUB_RESULT*, -1 when no registration bound it
    bool haskinds;     // the registration gave the binding's argument kinds
    std::string kinds; // those kinds
};

// Argument kinds of the names registered through tables, by folded name; the first
// registration that gives kinds wins, a later one with other kinds is reported.
static std::map<std::string, std::string> vh_kinds;
static bool vh_kindsconflict = false;

static void vh_observe(const char *name, int32_t, const char *kinds)
{
    if (!name || !kinds)
        return;
    auto done = vh_kinds.emplace(vh_fold(name), kinds);
    if (!done.second && done.first->second != kinds) {
        fprintf(stderr, "zo_makevubheader: %s: registered with arguments \"%s\" and \"%s\"\n", name,
                done.first->second.c_str(), kinds);
        vh_kindsconflict = true;
    }
}

static bool vh_failed = false;
static std::vector<std::string> vh_consolelines; // shown when the build fails

static int32_t vh_console()
{
    const char *text = (const char *)zo_plugin_callbackgetvoidparameter(0);
    std::string line = text ? text : "";
    if (line.compare(0, 6, "Error:") == 0 || line.find("error") != std::string::npos)
        vh_failed = true;
    vh_consolelines.push_back(line);
    return 0;
}

static std::set<std::string> vh_callbacknames()
{
    std::set<std::string> names;
    char name[ZO_VUB_NAMESIZE];
    for (int32_t i = 0; i < zo_plugin_callbackgetnbfunction(); i++) {
        zo_tfunction function = nullptr;
        name[0] = 0;
        if (zo_plugin_callbackgetindexedfunction(i, name, &function))
            names.insert(name);
    }
    return names;
}

// Every name the modules' registrations put in the callback registry, in registry
// order, then the result kind each is bound with: a probe class holds one call of
// every name and receives the same registrations a compiled script does.
static std::vector<vh_function> vh_functions()
{
    std::set<std::string> before = vh_callbacknames();
    zo_tvubregobserver observer = zo_vub_setregisterobserver(&vh_observe);
    zo_vubtools_registerplugincallback();
    zo_vub_setregisterobserver(observer);
    std::vector<vh_function> list;
    std::set<std::string> spellings;
    char name[ZO_VUB_NAMESIZE];
    for (int32_t i = 0; i < zo_plugin_callbackgetnbfunction(); i++) {
        zo_tfunction function = nullptr;
        name[0] = 0;
        if (!zo_plugin_callbackgetindexedfunction(i, name, &function) || before.count(name))
            continue;
        // script names compare without case: a second spelling cannot be declared
        if (!spellings.insert(vh_fold(name)).second) {
            fprintf(stderr, "zo_makevubheader: %s: registered twice in other case, left out\n",
                    name);
            continue;
        }
        auto kinds = vh_kinds.find(vh_fold(name));
        if (kinds == vh_kinds.end())
            list.push_back({name, -1, false, ""});
        else
            list.push_back({name, -1, true, kinds->second});
    }

    zo_tvub *probe = zo_vub_newclass("zo_makevubheader_probe");
    std::vector<zo_tvubinstruction> instructions(list.size());
    std::vector<zo_tvuboperand> operands(list.size());
    probe->operandtext = zo_stringarray_new();
    for (size_t i = 0; i < list.size(); i++) {
        operands[i] = zo_tvuboperand{};
        operands[i].ivalue = -1;
        instructions[i] = zo_tvubinstruction{};
        instructions[i].id = ZO_VUBID_callcfunction;
        instructions[i].nboperand = 1;
        instructions[i].operands = &operands[i];
        operands[i].text = zo_stringarray_insertstring(probe->operandtext, list[i].name.c_str());
        zo_stringarray_setuservalue(probe->operandtext, operands[i].text, (int32_t)i);
        zo_stringarray_setuserid(probe->operandtext, operands[i].text, 0);
    }
    probe->nbinstruction = (int32_t)list.size();
    probe->instruction = instructions.data();
    zo_tvub *compiling = ptr_tvubcontainer->compiling;
    ptr_tvubcontainer->compiling = probe; // a live class for the registrations
    zo_vubtools_ginstall(probe);
    ptr_tvubcontainer->compiling = compiling;
    for (size_t i = 0; i < list.size(); i++)
        list[i].result = operands[i].ivalue;
    probe->nbinstruction = 0;
    probe->instruction = nullptr;
    zo_vub_releaseclass(probe);
    return list;
}

static const char *vh_resultword(int32_t result)
{
    switch (result) {
    case ZO_VUB_RESULTINT:
        return "int";
    case ZO_VUB_RESULTFLOAT:
        return "float";
    case ZO_VUB_RESULTLONG:
        return "long";
    case ZO_VUB_RESULTVOID:
        return "void";
    default:
        return nullptr;
    }
}

// The declaration's type word of each argument kind (see zo_vubwrap.h); the tag
// kinds N and L take no script argument. By-reference kinds are declared with the
// value's own type: the script passes the variable the binding writes back.
static const char *vh_kindword(char kind)
{
    switch (kind) {
    case 'i':
    case 'I':
        return "int";
    case 'l':
        return "long";
    case 'f':
    case 'F':
    case 'G':
        return "float";
    case 'p':
    case 'b':
    case 'r':
    case 'o':
    case 'P':
        return "void";
    case 't':
    case 'n':
    case 's':
        return "string";
    case 'N':
    case 'L':
        return "";
    default:
        return nullptr;
    }
}

// The parameter types of a binding of the given kinds, in order; false for a kind
// letter that has no meaning.
static bool vh_parametertypes(const std::string &kinds, std::vector<std::string> *types)
{
    types->clear();
    for (char k : kinds) {
        const char *word = vh_kindword(k);
        if (!word)
            return false;
        if (*word)
            types->push_back(word);
    }
    return true;
}

// The parameter list of a declaration: ",nothing" or ",type,name" per parameter.
static std::string vh_parameterlist(const std::vector<std::string> &types)
{
    if (types.empty())
        return ",nothing";
    std::string list;
    for (size_t i = 0; i < types.size(); i++)
        list += "," + types[i] + ",p" + std::to_string(i + 1);
    return list;
}

// ---------------------------------------------------------------------------
// Files.

static bool vh_readtext(const std::string &path, std::string *text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "zo_makevubheader: %s: cannot be read\n", path.c_str());
        return false;
    }
    text->assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return true;
}

// Written beside the target and renamed, so a failed run leaves no half file.
static bool vh_writefile(const std::string &path, const std::string &bytes)
{
    std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush()) {
            fprintf(stderr, "zo_makevubheader: %s: not written\n", temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    fs::rename(temporary, path, error);
    if (error) {
        fprintf(stderr, "zo_makevubheader: %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

// The words of a hand-kept "declareexternfunction result,name,type,param,..." line
// (the result, the name, then type and parameter name pairs), or none for any other
// line.
static std::vector<std::string> vh_handdeclaration(const std::string &line)
{
    static const char keyword[] = "declareexternfunction";
    std::vector<std::string> words;
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || vh_fold(line.substr(at, sizeof keyword - 1)) != keyword)
        return words;
    std::string rest = line.substr(at + sizeof keyword - 1);
    size_t cut = rest.find("//");
    if (cut != std::string::npos)
        rest.erase(cut);
    std::istringstream fields(rest);
    for (std::string word; std::getline(fields, word, ',');) {
        size_t first = word.find_first_not_of(" \t\r");
        size_t last = word.find_last_not_of(" \t\r");
        words.push_back(first == std::string::npos ? "" : word.substr(first, last - first + 1));
    }
    if (words.size() < 2 || words[1].empty())
        words.clear();
    return words;
}

// The parameter types a hand-kept declaration's words give.
static std::vector<std::string> vh_handtypes(const std::vector<std::string> &words)
{
    std::vector<std::string> types;
    for (size_t i = 2; i < words.size(); i += 2) {
        if (i == 2 && vh_fold(words[i]) == "nothing")
            break;
        types.push_back(vh_fold(words[i]));
    }
    return types;
}

// The complete header source: functions, the hand-kept part, the record types.
static bool vh_source(const std::string &part, std::string *source)
{
    std::string hand;
    if (!vh_readtext(part, &hand))
        return false;
    std::vector<vh_function> functions = vh_functions();
    if (functions.empty()) {
        fprintf(stderr, "zo_makevubheader: no script function was registered\n");
        return false;
    }
    // functions the hand-kept part declares with their parameters are left to it; it
    // may declare no function the engine does not register
    if (vh_kindsconflict)
        return false;
    // the declared parameters of every function whose registration gave its kinds
    std::map<std::string, std::vector<std::string>> parameters;
    for (const vh_function &f : functions) {
        if (!f.haskinds)
            continue;
        if (!vh_parametertypes(f.kinds, &parameters[vh_fold(f.name)])) {
            fprintf(stderr, "zo_makevubheader: %s: unknown argument kind in \"%s\"\n",
                    f.name.c_str(), f.kinds.c_str());
            return false;
        }
    }
    std::set<std::string> registered, handdeclared;
    for (const vh_function &f : functions)
        registered.insert(vh_fold(f.name));
    std::istringstream lines(hand);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> words = vh_handdeclaration(line);
        if (words.empty())
            continue;
        std::string name = vh_fold(words[1]);
        if (!registered.count(name)) {
            fprintf(stderr, "zo_makevubheader: %s: declared by %s but not registered\n",
                    words[1].c_str(), part.c_str());
            return false;
        }
        auto known = parameters.find(name);
        if (known != parameters.end() && known->second == vh_handtypes(words))
            fprintf(stderr,
                    "zo_makevubheader: %s: the declaration in %s repeats the "
                    "registered arguments\n",
                    words[1].c_str(), part.c_str());
        handdeclared.insert(name);
    }
    size_t withkinds = 0;
    for (const vh_function &f : functions)
        if (f.haskinds || handdeclared.count(vh_fold(f.name)))
            withkinds++;
    std::ostringstream s;
    s << "// The engine's standard script header, generated by zo_makevubheader.\n"
         "// Engine functions: "
      << functions.size() << ", called through the host; " << withkinds
      << " declared with their arguments, the others without (called with none).\n";
    for (const vh_function &f : functions) {
        if (handdeclared.count(vh_fold(f.name)))
            continue;
        const char *word = vh_resultword(f.result);
        if (!word) {
            fprintf(stderr, "zo_makevubheader: %s: registered without a result kind\n",
                    f.name.c_str());
            return false;
        }
        auto known = parameters.find(vh_fold(f.name));
        if (known == parameters.end())
            s << "declareexternfunction " << word << "," << f.name
              << ",nothing // arguments not registered\n";
        else
            s << "declareexternfunction " << word << "," << f.name
              << vh_parameterlist(known->second) << "\n";
    }
    s << "\n" << hand;
    if (!hand.empty() && hand.back() != '\n')
        s << "\n";
    s << "\n// Engine constants.\n";
    for (const vh_constant &c : vh_constants)
        s << "define " << c.name << "," << c.value << "\n";
    s << "\n// Records shared with the engine, laid out as the engine compiles them.\n";
    for (const vh_record &r : vh_records())
        s << vh_typetext(r);
    *source = s.str();
    return true;
}

// Every record type as the compiler declared it equals its C++ layout.
static bool vh_checkrecords()
{
    bool ok = true;
    for (const vh_record &r : vh_records()) {
        int32_t t = zo_vub_compilegettype(r.name.c_str());
        if (t < 0) {
            fprintf(stderr, "zo_makevubheader: %s: type not declared\n", r.name.c_str());
            ok = false;
            continue;
        }
        const zo_tvubcompiletype &type = ptr_tvubcompilestate->types[t];
        if ((size_t)type.size != r.size) {
            fprintf(stderr, "zo_makevubheader: %s: size %d, the engine's %zu\n", r.name.c_str(),
                    type.size, r.size);
            ok = false;
        }
        std::string prefix = vh_memberprefix(r.name);
        for (const vh_field &f : r.fields) {
            const zo_tvubcompilemember *m =
                zo_vub_compilegetmember((prefix + "_" + f.name).c_str());
            if (!m || (size_t)m->offset != f.offset || (size_t)m->size != f.size) {
                fprintf(stderr, "zo_makevubheader: %s.%s: laid out unlike the engine's\n",
                        r.name.c_str(), f.name.c_str());
                ok = false;
            }
        }
    }
    return ok;
}

// Compiles the source into the precompiled header file gph (in the user folder).
static bool vh_compile(const std::string &source, const char *gph)
{
    zo_ttexteditor *document =
        zo_winbox_texteditorcreatefrombuffer(source.c_str(), (int32_t)source.size());
    int32_t compiled = zo_vub_precompile(document);
    bool ok = compiled != 0 && !vh_failed && vh_checkrecords();
    if (ok)
        zo_vub_saveprecompiledheader(gph);
    zo_tvub *script = zo_vub_finishprecompilation();
    if (script)
        zo_vub_releaseclass(script);
    else
        ok = false;
    if (!ok)
        fprintf(stderr, "zo_makevubheader: the header does not compile\n");
    return ok;
}

// A fresh compilation loads the saved header and finds every function and type.
static bool vh_verify(const char *gph, size_t nbfunction)
{
    if (!zo_vub_loadprecompiledheader(gph)) {
        fprintf(stderr, "zo_makevubheader: %s: does not load\n", gph);
        return false;
    }
    bool ok = (size_t)ptr_tvubcompilestate->nbfunction == nbfunction && vh_checkrecords();
    zo_vub_precompile(zo_winbox_texteditorcreatefrombuffer("", 0));
    zo_tvub *script = zo_vub_finishprecompilation();
    if (script)
        zo_vub_releaseclass(script);
    if (!ok)
        fprintf(stderr, "zo_makevubheader: %s: loads with other content\n", gph);
    return ok;
}

static bool vh_build(const std::string &part, const std::string &work,
                     const std::string &sourcefile, const std::string &headerfile,
                     const std::string &output)
{
    std::string source;
    if (!vh_source(part, &source) || !vh_writefile(sourcefile, source))
        return false;
    size_t nbfunction = 0;
    for (size_t at = 0; (at = source.find("declareexternfunction ", at)) != std::string::npos; at++)
        nbfunction++;

    static const char gph[] = "zo_standard.gph";
    static const char pack[] = "zo_standard.ghz";
    static const char array[] = "zo_standard.c";
    if (!vh_compile(source, gph) || !vh_verify(gph, nbfunction))
        return false;
    std::string gphbytes;
    if (!vh_readtext((fs::path(work) / gph).string(), &gphbytes) || gphbytes.size() < 8 ||
        gphbytes.compare(0, 4, "GPCH") != 0) {
        fprintf(stderr, "zo_makevubheader: %s: no precompiled header was written\n", gph);
        return false;
    }
    if (!vh_writefile(headerfile, gphbytes))
        return false;
    zo_packfile_save(pack, gph, gphbytes.data(), 2, (int32_t)gphbytes.size());
    zo_vubtools_convertbintoc(pack, array, "zo_vubtools_ghz");
    std::string text;
    if (!vh_readtext((fs::path(work) / array).string(), &text) ||
        text.compare(0, 9, "zo_uint8 ") != 0) {
        fprintf(stderr, "zo_makevubheader: %s: no byte array was written\n", array);
        return false;
    }
    std::ostringstream s;
    s << "// Generated by zo_makevubheader from disc/vubheader: the standard precompiled\n"
         "// script header, a pack file holding the compiled header.\n"
         "#include <cstdint>\n\n"
         "typedef uint8_t zo_uint8;\n"
         "extern zo_uint8 zo_vubtools_ghz[];\n"
         "extern const int32_t zo_vubtools_ghzsize;\n\n"
      << text << "const int32_t zo_vubtools_ghzsize = (int32_t)sizeof(zo_vubtools_ghz);\n";
    return vh_writefile(output, s.str());
}

int main(int argc, char **argv)
{
    std::string part, work, sourcefile, headerfile, output;
    static const struct {
        const char *option;
        std::string *value;
    } options[] = {{"--part=", &part},
                   {"--work=", &work},
                   {"--source=", &sourcefile},
                   {"--header=", &headerfile},
                   {"--output=", &output}};
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool known = false;
        for (const auto &o : options)
            if (a.compare(0, strlen(o.option), o.option) == 0) {
                *o.value = a.substr(strlen(o.option));
                known = true;
            }
        if (!known) {
            fprintf(stderr, "zo_makevubheader: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    for (const auto &o : options)
        if (o.value->empty()) {
            fprintf(stderr, "usage: zo_makevubheader --part=FILE --work=DIR --source=FILE "
                            "--header=FILE --output=FILE\n");
            return 2;
        }
    // a fresh user folder, so nothing of an earlier run is read back
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(work, error);
    if (error) {
        fprintf(stderr, "zo_makevubheader: %s: %s\n", work.c_str(), error.message().c_str());
        return 1;
    }
    sdk_setuserroot(work.c_str());
    sdk_setvirtualclock(1);

    zo_texternplugin *table = zo_driver_start(-1, "zo_makevubheader", 16 * 1048576, nullptr,
                                              nullptr, nullptr, nullptr, nullptr);
    zo_driver_setexternplugin(table);
    zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&vh_console);
    zo_sys_install();
    zo_vub_install();
    bool ok = vh_build(part, work, sourcefile, headerfile, output);
    if (!ok)
        for (const std::string &line : vh_consolelines)
            fprintf(stderr, "zo_makevubheader: %s\n", line.c_str());
    zo_vub_install(); // releases every class left
    zo_sys_uninstall();
    zo_driver_stopengine(table, nullptr);
    return ok ? 0 : 1;
}
