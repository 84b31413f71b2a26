// The keyword table: the 78 instructions (entry index = id, as the runtime indexes its
// exec handlers by id) followed by the 96 directives and structured statements.
#include "engine/script/compiler/zo_vubcompiler.h"

#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"

constexpr zo_tvubkeyword ptr_tvubcompiler[ZO_VUBCOMPILER_NBKEYWORD] = {
#define GEN_ZO_VUBKEYWORD_INSTRUCTION(name, id, nboperand, variadic)                               \
    {#name, id, &zo_vub_compile##name, &zo_vub_instructiontable[id]},
    ZO_VUB_INSTRUCTIONS(GEN_ZO_VUBKEYWORD_INSTRUCTION)
#undef GEN_ZO_VUBKEYWORD_INSTRUCTION
#define GEN_ZO_VUBKEYWORD_DIRECTIVE(name, text, id) {text, id, &zo_vub_compile##name, nullptr},
        ZO_VUBCOMPILER_DIRECTIVES(GEN_ZO_VUBKEYWORD_DIRECTIVE)
#undef GEN_ZO_VUBKEYWORD_DIRECTIVE
};

static constexpr bool vubkeyword_idsinorder()
{
    for (int32_t i = 0; i < ZO_VUBCOMPILER_NBINSTRUCTION; i++)
        if (ptr_tvubcompiler[i].id != i)
            return false;
    // directives: 0x50, 0x4e, 0x4f, then consecutive from 0x51
    if (ptr_tvubcompiler[78].id != 0x50 || ptr_tvubcompiler[79].id != 0x4E ||
        ptr_tvubcompiler[80].id != 0x4F)
        return false;
    for (int32_t i = 81; i < ZO_VUBCOMPILER_NBKEYWORD; i++)
        if (ptr_tvubcompiler[i].id != i - 81 + 0x51 || ptr_tvubcompiler[i].instruction != nullptr)
            return false;
    return true;
}
static_assert(sizeof(ptr_tvubcompiler) / sizeof(ptr_tvubcompiler[0]) == 174, "174 keywords");
static_assert((int32_t)ZO_VUB_NBINSTRUCTION == (int32_t)ZO_VUBCOMPILER_NBINSTRUCTION,
              "the runtime's instructions");
static_assert(vubkeyword_idsinorder(), "instruction ids equal their entries; directive ids");

zo_tvubexec zo_vub_compilergetexec(int32_t index)
{
    if (index < 0 || index >= ZO_VUBCOMPILER_NBKEYWORD || !ptr_tvubcompiler[index].instruction)
        return nullptr;
    return ptr_tvubcompiler[index].instruction->exec;
}

// The keywords by their lower-case text in an open-addressed table, built on first use:
// the line loop looks up the first word of every line it reads.
namespace
{
enum { KEYWORDLONGEST = 32, KEYWORDSLOTS = 1024 };

struct vubkeywordindex {
    int16_t slot[KEYWORDSLOTS]; // keyword table entry, -1 for an empty slot
    uint8_t length[ZO_VUBCOMPILER_NBKEYWORD];
    char lower[ZO_VUBCOMPILER_NBKEYWORD][KEYWORDLONGEST];
};

uint32_t vubkeyword_hash(const char *lower, int32_t n)
{
    uint32_t h = 2166136261u;
    for (int32_t i = 0; i < n; i++)
        h = (h ^ (uint8_t)lower[i]) * 16777619u;
    return h;
}

// Lower-cases name into out: its length, or -1 when it is longer than any keyword.
int32_t vubkeyword_lower(const char *name, char *out)
{
    int32_t n = 0;
    for (; name[n]; n++) {
        if (n == KEYWORDLONGEST)
            return -1;
        uint32_t c = (uint8_t)name[n];
        out[n] = (char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return n;
}

const vubkeywordindex &vubkeyword_index()
{
    static const vubkeywordindex index = [] {
        vubkeywordindex x;
        for (int16_t &s : x.slot)
            s = -1;
        for (int32_t k = 0; k < ZO_VUBCOMPILER_NBKEYWORD; k++) {
            int32_t n = vubkeyword_lower(ptr_tvubcompiler[k].name, x.lower[k]);
            x.length[k] = (uint8_t)n;
            uint32_t h = vubkeyword_hash(x.lower[k], n) & (KEYWORDSLOTS - 1);
            for (;; h = (h + 1) & (KEYWORDSLOTS - 1)) {
                int32_t e = x.slot[h];
                if (e < 0) {
                    x.slot[h] = (int16_t)k;
                    break;
                }
                if (x.length[e] == n && std::memcmp(x.lower[e], x.lower[k], (size_t)n) == 0)
                    break; // a text met before keeps its first entry
            }
        }
        return x;
    }();
    return index;
}
} // namespace

static_assert(ZO_VUBCOMPILER_NBKEYWORD < KEYWORDSLOTS / 4, "the keyword slots stay sparse");

int32_t zo_vub_compilergetkeyword(const char *name)
{
    if (!name || !name[0])
        return -1;
    char lower[KEYWORDLONGEST];
    int32_t n = vubkeyword_lower(name, lower);
    if (n < 0)
        return -1;
    const vubkeywordindex &x = vubkeyword_index();
    for (uint32_t h = vubkeyword_hash(lower, n) & (KEYWORDSLOTS - 1);;
         h = (h + 1) & (KEYWORDSLOTS - 1)) {
        int32_t e = x.slot[h];
        if (e < 0)
            return -1;
        if (x.length[e] == n && std::memcmp(x.lower[e], lower, (size_t)n) == 0)
            return e;
    }
}
