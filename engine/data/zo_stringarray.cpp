// String table: entries with shared texts, the equal and hash chains kept on
// insertion, replacement and deletion, and the SARR chunk with its older forms.
// A loaded table is checked before use: offsets must name texts of the buffer,
// and links that do not hold together are rebuilt from the texts.
#include "engine/data/zo_stringarray.h"

#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"

#include <algorithm>
#include <cstring>
#include <vector>

static const int32_t STRINGARRAY_HASHMASK = ZO_STRINGARRAY_NBHASH - 1;
static const int32_t STRINGARRAY_RED = 0x8000; // console colour of error lines
// the engine version written in VERS (zo_orvandel_getversion)
static const int32_t STRINGARRAY_ENGINEVERSION = 6400;
// packed text buffers of older tables unpack to at most this many bytes per packed
// byte: a larger unpacked size is damage, not data
static const int64_t STRINGARRAY_MAXRATIO = 1024;

// ---------------------------------------------------------------------------
// Access

// Both containers of a table are arrays (zo_stringarray_new), whose cells lie back to
// back: lookups read them directly.
static inline int32_t sa_count(const zo_tstringarray *t)
{
    return t->entries->nbcell;
}

static inline zo_tstringarrayentry *sa_entries(const zo_tstringarray *t)
{
    return (zo_tstringarrayentry *)t->entries->cells;
}

static zo_tstringarrayentry *sa_entry(const zo_tstringarray *t, int32_t index)
{
    if (!t || index < 0 || index >= sa_count(t))
        return nullptr;
    return sa_entries(t) + index;
}

static inline int32_t sa_textsize(const zo_tstringarray *t)
{
    return t->text->nbcell;
}

static inline char *sa_text(const zo_tstringarray *t)
{
    return (char *)t->text->cells;
}

static int32_t sa_fold(int32_t c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

static int32_t sa_slot(int32_t crc)
{
    return crc & STRINGARRAY_HASHMASK;
}

// Length of the text at offset (its terminator lies inside the buffer).
static int32_t sa_textlength(const zo_tstringarray *t, int32_t offset)
{
    const char *b = sa_text(t) + offset;
    const void *end = std::memchr(b, 0, (size_t)(sa_textsize(t) - offset));
    return end ? (int32_t)((const char *)end - b) : sa_textsize(t) - offset;
}

// Appends the text and its terminator; answers its offset.
static int32_t sa_appendtext(zo_tstringarray *t, const char *text)
{
    int32_t offset = sa_textsize(t);
    int32_t n = zo_str_getsize(text) + 1;
    char *d = (char *)zo_xarray_insertblockdebug(t->text, offset, n, __FILE__, __LINE__);
    if (d)
        zo_dsp_move(text, d, n);
    return offset;
}

// zo_str_getcrccase of a text shorter than an engine string, taken in the pass that
// measures it; false for a text of ZO_STR_SIZE - 1 characters or more.
static bool sa_shortcrc(const char *text, int32_t *crc)
{
    uint32_t r = 0;
    for (int32_t n = 0; text[n]; n++) {
        if (n == ZO_STR_SIZE - 1)
            return false;
        r = (r >> 8) ^ zo_sys_crctable[(r ^ (uint32_t)sa_fold((uint8_t)text[n])) & 255];
    }
    *crc = (int32_t)r;
    return true;
}

// The text as the table keeps it, cut to an engine string (into cut, of ZO_STR_SIZE
// characters, when it is longer), and its CRC.
static const char *sa_key(const char *text, char *cut, int32_t *crc)
{
    if (sa_shortcrc(text, crc))
        return text;
    zo_str_copy(cut, text);
    *crc = (int32_t)zo_str_getcrccase(cut);
    return cut;
}

// ---------------------------------------------------------------------------
// Lookup index: the first entry of every equal chain by CRC, linear probing with
// deletion by backward shift (no tombstones), so a free slot always ends a probe.

// The first slot a CRC is looked for at, in an index of mask + 1 slots.
static uint32_t sa_headhome(int32_t crc, uint32_t mask)
{
    uint32_t h = (uint32_t)crc;
    h ^= h >> 16;
    return h & mask;
}

static uint32_t sa_headslot(const zo_tstringarray *t, int32_t crc)
{
    return sa_headhome(crc, (uint32_t)(t->nbheads - 1));
}

// The index slot holding entry head, or -1.
static int32_t sa_headfind(const zo_tstringarray *t, int32_t head)
{
    if (t->nbheads == 0)
        return -1;
    const uint32_t mask = (uint32_t)(t->nbheads - 1);
    for (uint32_t s = sa_headslot(t, sa_entries(t)[head].crc);; s = (s + 1) & mask) {
        if (t->heads[s].entry == head)
            return (int32_t)s;
        if (t->heads[s].entry == -1)
            return -1;
    }
}

static void sa_headplace(zo_tstringarray *t, int32_t head)
{
    const uint32_t mask = (uint32_t)(t->nbheads - 1);
    int32_t crc = sa_entries(t)[head].crc;
    uint32_t s = sa_headslot(t, crc);
    while (t->heads[s].entry != -1)
        s = (s + 1) & mask;
    t->heads[s] = {head, crc};
    t->nbused++;
}

// Sized for at least count heads at half load, filled from the first entries of
// the equal chains.
static void sa_headrebuild(zo_tstringarray *t, int32_t count)
{
    int32_t size = 16;
    while (size < 2 * count + 2)
        size *= 2;
    if (size != t->nbheads) {
        zo_mem_deallocdebug(t->heads, __FILE__, __LINE__);
        t->heads = (zo_tstringarrayhead *)zo_mem_allocdebug(
            size * (int32_t)sizeof(zo_tstringarrayhead), __FILE__, __LINE__);
        t->nbheads = size;
    }
    for (int32_t s = 0; s < size; s++)
        t->heads[s] = {-1, 0};
    t->nbused = 0;
    const zo_tstringarrayentry *e = sa_entries(t);
    int32_t n = sa_count(t);
    for (int32_t i = 0; i < n; i++)
        if (e[i].previousequal == -1)
            sa_headplace(t, i);
}

// The index grown to hold count heads at most half full. The heads move over from the
// old slots, which hold their CRCs: the entries, many more than the heads in a table of
// repeated texts, are not read.
static void sa_headgrow(zo_tstringarray *t, int32_t count)
{
    int32_t size = 16;
    while (size < 2 * count + 2)
        size *= 2;
    if (size <= t->nbheads)
        return;
    zo_tstringarrayhead *fresh = (zo_tstringarrayhead *)zo_mem_allocdebug(
        size * (int32_t)sizeof(zo_tstringarrayhead), __FILE__, __LINE__);
    if (!fresh)
        return; // the index stays as it is, fuller
    for (int32_t s = 0; s < size; s++)
        fresh[s] = {-1, 0};
    const uint32_t mask = (uint32_t)(size - 1);
    for (int32_t s = 0; s < t->nbheads; s++) {
        const zo_tstringarrayhead h = t->heads[s];
        if (h.entry == -1)
            continue;
        uint32_t at = sa_headhome(h.crc, mask);
        while (fresh[at].entry != -1)
            at = (at + 1) & mask;
        fresh[at] = h;
    }
    zo_mem_deallocdebug(t->heads, __FILE__, __LINE__);
    t->heads = fresh;
    t->nbheads = size;
}

// A new equal chain starts at entry head (its CRC set).
static void sa_headadd(zo_tstringarray *t, int32_t head)
{
    if (2 * (t->nbused + 1) > t->nbheads)
        sa_headgrow(t, t->nbused + 1);
    // a free slot always ends a probe: a full index takes no more heads
    if (t->nbused + 1 < t->nbheads)
        sa_headplace(t, head);
}

static void sa_headremove(zo_tstringarray *t, int32_t head)
{
    int32_t hole = sa_headfind(t, head);
    if (hole < 0)
        return;
    const uint32_t mask = (uint32_t)(t->nbheads - 1);
    // pull back every later member of the run whose home lies at or before the hole
    for (uint32_t s = ((uint32_t)hole + 1) & mask; t->heads[s].entry != -1; s = (s + 1) & mask) {
        uint32_t home = sa_headslot(t, t->heads[s].crc);
        if (((s - home) & mask) >= ((s - (uint32_t)hole) & mask)) {
            t->heads[hole] = t->heads[s];
            hole = (int32_t)s;
        }
    }
    t->heads[hole] = {-1, 0};
    t->nbused--;
}

// The first entry of the equal chain whose text equals key without case, or -1.
static int32_t sa_headlookup(const zo_tstringarray *t, const char *key, int32_t crc)
{
    if (t->nbheads == 0)
        return -1;
    const uint32_t mask = (uint32_t)(t->nbheads - 1);
    const zo_tstringarrayentry *e = sa_entries(t);
    const char *buffer = sa_text(t);
    for (uint32_t s = sa_headslot(t, crc);; s = (s + 1) & mask) {
        int32_t i = t->heads[s].entry;
        if (i == -1)
            return -1;
        // a text whose CRC matches is nearly always the key as it is written: a plain
        // comparison settles that at once, the one without case the rest
        if (t->heads[s].crc == crc && (std::strcmp(buffer + e[i].textoffset, key) == 0 ||
                                       zo_str_cmpcase(buffer + e[i].textoffset, key) == 0))
            return i;
    }
}

// Links entry index into its hash slot, right after the slot's first entry.
static void sa_linkhash(zo_tstringarray *t, int32_t index)
{
    zo_tstringarrayentry *e = sa_entries(t);
    int32_t slot = sa_slot(e[index].crc);
    int32_t head = t->hash[slot];
    if (head == -1) {
        e[index].previoushash = -1;
        e[index].nexthash = -1;
        t->hash[slot] = index;
        return;
    }
    e[index].previoushash = head;
    e[index].nexthash = e[head].nexthash;
    if (e[head].nexthash != -1)
        e[e[head].nexthash].previoushash = index;
    e[head].nexthash = index;
}

// Links entry index into the equal chain right after entry after.
static void sa_linkequal(zo_tstringarray *t, int32_t index, int32_t after)
{
    zo_tstringarrayentry *e = sa_entries(t);
    e[index].textoffset = e[after].textoffset;
    e[index].previousequal = after;
    e[index].nextequal = e[after].nextequal;
    if (e[after].nextequal != -1)
        e[e[after].nextequal].previousequal = index;
    e[after].nextequal = index;
}

// A text of the buffer that no entry names any more, left in place until the buffer
// is compacted.
struct sa_deadtext {
    int32_t offset;
    int32_t length; // with its terminator
};

// Takes the entry out of both chains; its text goes when no other entry shares it:
// at once, or into dead to leave the buffer in one compaction later.
static void sa_unlink(zo_tstringarray *t, int32_t index, std::vector<sa_deadtext> *dead)
{
    zo_tstringarrayentry *e = sa_entries(t);
    zo_tstringarrayentry self = e[index];
    if (self.previousequal == -1) {
        // the next entry has the same text, so it takes the slot as it is
        int32_t slot = sa_headfind(t, index);
        if (slot >= 0 && self.nextequal != -1)
            t->heads[slot].entry = self.nextequal;
        else
            sa_headremove(t, index);
    }
    if (self.previousequal != -1)
        e[self.previousequal].nextequal = self.nextequal;
    if (self.nextequal != -1)
        e[self.nextequal].previousequal = self.previousequal;
    if (self.previoushash != -1)
        e[self.previoushash].nexthash = self.nexthash;
    else if (t->hash[sa_slot(self.crc)] == index)
        t->hash[sa_slot(self.crc)] = self.nexthash;
    if (self.nexthash != -1)
        e[self.nexthash].previoushash = self.previoushash;
    e[index].previousequal = e[index].nextequal = -1;
    e[index].previoushash = e[index].nexthash = -1;

    if (self.previousequal == -1 && self.nextequal == -1) {
        int32_t o = self.textoffset;
        int32_t gone = sa_textlength(t, o) + 1;
        if (o + gone > sa_textsize(t))
            gone = sa_textsize(t) - o;
        if (dead) {
            dead->push_back({o, gone});
            return;
        }
        zo_xarray_deleteblockdebug(t->text, o, gone, __FILE__, __LINE__);
        e = sa_entries(t);
        int32_t n = sa_count(t);
        for (int32_t k = 0; k < n; k++)
            if (k != index && e[k].textoffset > o)
                e[k].textoffset -= gone;
    }
}

// Removes the dead texts from the buffer and moves every offset behind them down, as
// removing them one at a time would.
static void sa_compact(zo_tstringarray *t, std::vector<sa_deadtext> &dead)
{
    if (dead.empty())
        return;
    std::sort(dead.begin(), dead.end(),
              [](const sa_deadtext &a, const sa_deadtext &b) { return a.offset < b.offset; });
    // before[i]: bytes removed ahead of dead text i
    std::vector<int32_t> before(dead.size());
    char *b = sa_text(t);
    int32_t size = sa_textsize(t), write = 0, read = 0, removed = 0;
    for (size_t i = 0; i < dead.size(); i++) {
        int32_t keep = dead[i].offset - read;
        std::memmove(b + write, b + read, (size_t)keep);
        write += keep;
        before[i] = removed;
        removed += dead[i].length;
        read = dead[i].offset + dead[i].length;
    }
    std::memmove(b + write, b + read, (size_t)(size - read));
    zo_xarray_deleteblockdebug(t->text, size - removed, removed, __FILE__, __LINE__);
    zo_tstringarrayentry *e = sa_entries(t);
    int32_t n = sa_count(t);
    for (int32_t k = 0; k < n; k++) {
        // the last dead text ahead of the entry's own
        auto at = std::upper_bound(
            dead.begin(), dead.end(), e[k].textoffset,
            [](int32_t offset, const sa_deadtext &d) { return offset < d.offset; });
        if (at != dead.begin()) {
            size_t i = (size_t)(at - dead.begin()) - 1;
            e[k].textoffset -= before[i] + dead[i].length;
        }
    }
    dead.clear();
}

// ---------------------------------------------------------------------------
// Creation

zo_tstringarray *zo_stringarray_new()
{
    zo_tstringarray *t = (zo_tstringarray *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tstringarray),
                                                                   __FILE__, __LINE__);
    t->entries = zo_xarray_newarraydebug((int32_t)sizeof(zo_tstringarrayentry), __FILE__, __LINE__);
    t->text = zo_xarray_newarraydebug(1, __FILE__, __LINE__);
    for (int32_t i = 0; i < ZO_STRINGARRAY_NBHASH; i++)
        t->hash[i] = -1;
    return t;
}

void zo_stringarray_free(zo_tstringarray *table)
{
    if (!table)
        return;
    if (table->wrapper && table->callback)
        table->callback(table->wrapper);
    zo_xarray_freedebug(table->entries, __FILE__, __LINE__);
    zo_xarray_freedebug(table->text, __FILE__, __LINE__);
    zo_mem_deallocdebug(table->heads, __FILE__, __LINE__);
    zo_mem_deallocdebug(table, __FILE__, __LINE__);
}

void zo_stringarray_reserve(zo_tstringarray *table, int32_t count)
{
    if (table)
        zo_xarray_reservedebug(table->entries, count, __FILE__, __LINE__);
}

void zo_stringarray_reservetexts(zo_tstringarray *table, int32_t count)
{
    // at most half full, in a power of two of slots that an int32 byte count holds
    if (table && count > 0 && count < (1 << 26))
        sa_headgrow(table, count);
}

void zo_stringarray_fit(zo_tstringarray *table)
{
    if (!table)
        return;
    zo_xarray_fitdebug(table->entries, __FILE__, __LINE__);
    zo_xarray_fitdebug(table->text, __FILE__, __LINE__);
}

// ---------------------------------------------------------------------------
// Lookup

// The lookup through the saved hash, as a loaded table is checked and rebuilt with.
static int32_t sa_walk(const zo_tstringarray *table, const char *text)
{
    if (!table || !text)
        return -1;
    char key[ZO_STR_SIZE];
    zo_str_copy(key, text);
    int32_t crc = (int32_t)zo_str_getcrccase(key);
    const zo_tstringarrayentry *e = sa_entries(table);
    const char *buffer = sa_text(table);
    int32_t n = sa_count(table);
    int32_t first = sa_fold((uint8_t)key[0]);
    // the steps are bounded so that no table, however damaged, loops
    int32_t i = table->hash[sa_slot(crc)];
    for (int32_t steps = 0; i >= 0 && i < n && steps < n; steps++) {
        const char *candidate = buffer + e[i].textoffset;
        if (sa_fold((uint8_t)candidate[0]) == first && e[i].crc == crc &&
            zo_str_cmpcase(candidate, key) == 0) {
            for (int32_t back = 0; e[i].previousequal != -1 && back < n; back++)
                i = e[i].previousequal;
            return i;
        }
        i = e[i].nexthash;
    }
    return -1;
}

int32_t zo_stringarray_getstringindex(zo_tstringarray *table, const char *text)
{
    if (!table || !text)
        return -1;
    // a text is looked up as cut to an engine string
    char cut[ZO_STR_SIZE];
    int32_t crc;
    const char *key = sa_key(text, cut, &crc);
    return sa_headlookup(table, key, crc);
}

int32_t zo_stringarray_getstringindexcrc(zo_tstringarray *table, const char *text, int32_t crc)
{
    if (!table || !text)
        return -1;
    return sa_headlookup(table, text, crc);
}

void zo_stringarray_prefetch(const zo_tstringarray *table, int32_t crc)
{
    if (!table || table->nbheads == 0)
        return;
    __builtin_prefetch(&table->heads[sa_headslot(table, crc)]);
    // an insertion links the new entry after the first entry of its saved hash slot
    int32_t head = table->hash[sa_slot(crc)];
    if (head >= 0 && head < sa_count(table))
        __builtin_prefetch(&sa_entries(table)[head]);
}

// The lookups run as a pipeline: while text i is compared, the entry and text of the
// head found for text i + sa_batchnear are on their way, and the index slot of text
// i + sa_batchfar, so a long list waits for memory about once per batch instead of
// three times per text.
static const int32_t sa_batchnear = 4;
static const int32_t sa_batchfar = 8;

void zo_stringarray_getstringindices(zo_tstringarray *table, const char *const *texts,
                                     int32_t count, int32_t *out)
{
    if (count <= 0)
        return;
    if (!table || table->nbheads == 0) {
        for (int32_t i = 0; i < count; i++)
            out[i] = -1;
        return;
    }
    // the CRC of each text first; a text that is null or too long to be taken as it is
    // is looked up alone
    std::vector<int32_t> crcs((size_t)count);
    std::vector<char> plain((size_t)count);
    for (int32_t i = 0; i < count; i++) {
        int32_t crc = 0;
        plain[(size_t)i] = texts[i] && sa_shortcrc(texts[i], &crc);
        crcs[(size_t)i] = crc;
    }
    const zo_tstringarrayentry *e = sa_entries(table);
    const char *buffer = sa_text(table);
    for (int32_t i = 0; i < count; i++) {
        int32_t far = i + sa_batchfar;
        if (far < count && plain[(size_t)far])
            __builtin_prefetch(&table->heads[sa_headslot(table, crcs[(size_t)far])]);
        int32_t near = i + sa_batchnear;
        if (near < count && plain[(size_t)near]) {
            const zo_tstringarrayhead &h = table->heads[sa_headslot(table, crcs[(size_t)near])];
            if (h.entry >= 0 && h.crc == crcs[(size_t)near]) {
                __builtin_prefetch(&e[h.entry]);
                __builtin_prefetch(buffer + e[h.entry].textoffset);
            }
        }
        out[i] = plain[(size_t)i] ? sa_headlookup(table, texts[i], crcs[(size_t)i])
                                  : zo_stringarray_getstringindex(table, texts[i]);
    }
}

int32_t zo_stringarray_getnbstring(zo_tstringarray *table)
{
    return table ? sa_count(table) : 0;
}

int32_t zo_stringarray_getnextstringindex(zo_tstringarray *table, int32_t index)
{
    zo_tstringarrayentry *e = sa_entry(table, index);
    return e ? e->nextequal : -1;
}

char *zo_stringarray_getstring(zo_tstringarray *table, int32_t index)
{
    zo_tstringarrayentry *e = sa_entry(table, index);
    return e ? sa_text(table) + e->textoffset : nullptr;
}

int32_t zo_stringarray_gettextoffset(const zo_tstringarray *table, int32_t index)
{
    const zo_tstringarrayentry *e = sa_entry(table, index);
    return e ? e->textoffset : -1;
}

int32_t zo_stringarray_gettextsize(const zo_tstringarray *table)
{
    return table ? sa_textsize(table) : 0;
}

int32_t zo_stringarray_getuservalue(zo_tstringarray *table, int32_t index)
{
    zo_tstringarrayentry *e = sa_entry(table, index);
    return e ? e->uservalue : 0;
}

void zo_stringarray_setuservalue(zo_tstringarray *table, int32_t index, int32_t value)
{
    if (zo_tstringarrayentry *e = sa_entry(table, index))
        e->uservalue = value;
}

int32_t zo_stringarray_getuserid(zo_tstringarray *table, int32_t index)
{
    zo_tstringarrayentry *e = sa_entry(table, index);
    return e ? e->userid : 0;
}

void zo_stringarray_setuserid(zo_tstringarray *table, int32_t index, int32_t value)
{
    if (zo_tstringarrayentry *e = sa_entry(table, index))
        e->userid = value;
}

// ---------------------------------------------------------------------------
// Changes

// Inserts key, of at most 511 characters and zo_str_getcrccase crc.
static int32_t sa_insert(zo_tstringarray *table, const char *key, int32_t crc)
{
    char copy[ZO_STR_SIZE];
    int32_t found = sa_headlookup(table, key, crc);
    if (found < 0) {
        // a new text is appended from a copy: the caller's may lie in this table's buffer
        zo_str_copy(copy, key);
        key = copy;
    }
    int32_t index = sa_count(table);
    if (!zo_xarray_insertcellenddebug(table->entries, __FILE__, __LINE__))
        return -1;
    zo_tstringarrayentry *e = sa_entries(table);
    if (found < 0) {
        int32_t offset = sa_appendtext(table, key);
        e[index].textoffset = offset;
        e[index].previousequal = -1;
        e[index].nextequal = -1;
    } else {
        sa_linkequal(table, index, found);
    }
    e[index].crc = crc;
    sa_linkhash(table, index);
    if (found < 0)
        sa_headadd(table, index);
    return index;
}

int32_t zo_stringarray_insertstring(zo_tstringarray *table, const char *text)
{
    if (!table || !text || !text[0])
        return -1;
    char cut[ZO_STR_SIZE];
    int32_t crc;
    const char *key = sa_key(text, cut, &crc);
    return sa_insert(table, key, crc);
}

int32_t zo_stringarray_insertstringcrc(zo_tstringarray *table, const char *text, int32_t crc)
{
    if (!table || !text || !text[0])
        return -1;
    return sa_insert(table, text, crc);
}

void zo_stringarray_deletestring(zo_tstringarray *table, int32_t index)
{
    if (!sa_entry(table, index))
        return;
    sa_unlink(table, index, nullptr);
    zo_tstringarrayentry *e = sa_entries(table);
    int32_t n = sa_count(table);
    for (int32_t k = 0; k < n; k++) {
        int32_t *links[4] = {&e[k].previousequal, &e[k].nextequal, &e[k].previoushash,
                             &e[k].nexthash};
        for (int32_t *l : links)
            if (*l > index)
                (*l)--;
    }
    for (int32_t s = 0; s < ZO_STRINGARRAY_NBHASH; s++)
        if (table->hash[s] > index)
            table->hash[s]--;
    for (int32_t s = 0; s < table->nbheads; s++)
        if (table->heads[s].entry > index)
            table->heads[s].entry--;
    zo_xarray_deletecelldebug(table->entries, index, __FILE__, __LINE__);
}

// The lowest entry whose text equals key without case (all of them lie on one equal
// chain), or -1.
static int32_t sa_lowestequal(const zo_tstringarray *t, const char *key, int32_t crc)
{
    int32_t lowest = sa_headlookup(t, key, crc);
    const zo_tstringarrayentry *e = sa_entries(t);
    for (int32_t k = lowest; k != -1; k = e[k].nextequal)
        if (k < lowest)
            lowest = k;
    return lowest;
}

// The entry (in range) takes the text: it leaves its chains, is cleared and joins the
// lowest entry of an equal text right after it, or takes a new copy of the text.
static void sa_replace(zo_tstringarray *t, int32_t index, const char *text,
                       std::vector<sa_deadtext> *dead)
{
    // a copy: the text may lie in this table's buffer
    char key[ZO_STR_SIZE];
    zo_str_copy(key, text);
    sa_unlink(t, index, dead);
    int32_t crc = (int32_t)zo_str_getcrccase(key);
    int32_t found = sa_lowestequal(t, key, crc);
    zo_tstringarrayentry *e = sa_entries(t);
    std::memset(&e[index], 0, sizeof e[index]);
    if (found < 0) {
        int32_t offset = sa_appendtext(t, key);
        e = sa_entries(t);
        e[index].textoffset = offset;
        e[index].previousequal = -1;
        e[index].nextequal = -1;
    } else {
        sa_linkequal(t, index, found);
    }
    e[index].crc = crc;
    sa_linkhash(t, index);
    if (found < 0)
        sa_headadd(t, index);
}

void zo_stringarray_replacestring(zo_tstringarray *table, int32_t index, const char *text)
{
    if (!sa_entry(table, index) || !text || !text[0])
        return;
    sa_replace(table, index, text, nullptr);
}

void zo_stringarray_replacetexts(zo_tstringarray *table, const char *const *from,
                                 const char *const *to, int32_t count)
{
    if (!table || !from || !to)
        return;
    std::vector<sa_deadtext> dead;
    std::vector<int32_t> chain;
    for (int32_t i = 0; i < count; i++) {
        if (!from[i] || !to[i] || !to[i][0])
            continue;
        chain.clear();
        for (int32_t e = zo_stringarray_getstringindex(table, from[i]); e != -1;
             e = sa_entries(table)[e].nextequal)
            chain.push_back(e);
        for (int32_t e : chain)
            sa_replace(table, e, to[i], &dead);
    }
    sa_compact(table, dead);
}

// ---------------------------------------------------------------------------
// SARR chunk

// Writes count int32 values as one block inside the open chunk.
static void sa_writeints(int32_t file, const int32_t *values, int32_t count)
{
    if (count <= 0)
        return;
    uint8_t *b = (uint8_t *)zo_mem_allocdebug(count * 4, __FILE__, __LINE__);
    for (int32_t i = 0; i < count; i++)
        zo_sys_putle32(b + 4 * i, (uint32_t)values[i]);
    zo_filechunck_write(file, b, count * 4);
    zo_mem_deallocdebug(b, __FILE__, __LINE__);
}

void zo_stringarray_savechunck(zo_tstringarray *table, int32_t file)
{
    if (!table) {
        zo_filechunck_openwrite(file, "OBJE");
        zo_filechunck_close(file);
        return;
    }
    zo_filechunck_openwrite(file, "SARR");
    zo_filechunck_openwrite(file, "VERS");
    zo_filechunck_writeint(file, STRINGARRAY_ENGINEVERSION);
    zo_filechunck_close(file);

    zo_filechunck_openwrite(file, "NAME");
    table->name[ZO_STR_SIZE - 1] = 0;
    zo_filechunck_writepackedstring(file, table->name);
    zo_filechunck_close(file);

    int32_t n = sa_count(table);
    zo_filechunck_openwrite(file, "TEXT");
    zo_filechunck_writeint(file, n);
    static_assert(sizeof(zo_tstringarrayentry) == 8 * sizeof(int32_t), "8 int32 per entry");
    sa_writeints(file, (const int32_t *)sa_entries(table), n * 8);
    zo_filechunck_close(file);

    zo_filechunck_openwrite(file, "TBUF");
    if (sa_textsize(table) > 0)
        zo_filechunck_write(file, sa_text(table), sa_textsize(table));
    zo_filechunck_close(file);

    zo_filechunck_openwrite(file, "HCRC");
    sa_writeints(file, table->hash, ZO_STRINGARRAY_NBHASH);
    zo_filechunck_close(file);
    zo_filechunck_close(file);
}

static void sa_error(const char *what)
{
    char text[ZO_STR_SIZE];
    zo_str_copy(text, "zo_stringarray_loadchunck() error: ");
    zo_str_append(text, what);
    zo_winbox_printcolorconsol(text, STRINGARRAY_RED);
}

// Asks the memory manager for a block sized by the file before it is allocated; the
// table is refused (-2, reported here) otherwise.
static int32_t sa_canhold(int64_t bytes, const char *tag)
{
    return zo_lowmem_canload("zo_stringarray_loadchunck", tag, bytes) ? 0 : -2;
}

// Bytes left in the innermost open read chunk of the file.
static int64_t sa_chunkleft(int32_t file)
{
    return (int64_t)zo_filechunck_getcurrentend(file) - zo_file_getpos(file);
}

// TEXT: n entries of 8 int32 (5 before the CRC version). Answers 0, -1 when the
// count does not fit the chunk, -2 when the entries cannot be had.
static int32_t sa_readentries(zo_tstringarray *t, int32_t file, int32_t version)
{
    int32_t n = 0;
    zo_filechunck_readint(file, &n);
    const int32_t width = version >= ZO_STRINGARRAY_VERSIONCRC ? 8 : 5;
    if (n < 0 || (int64_t)n * width * 4 > sa_chunkleft(file))
        return -1;
    if (n == 0)
        return 0;
    if (sa_canhold((int64_t)n * width * 4, "TEXT") != 0 ||
        sa_canhold((int64_t)n * (int64_t)sizeof(zo_tstringarrayentry), "TEXT") != 0)
        return -2;
    uint8_t *raw = (uint8_t *)zo_mem_clearallocdebug(n * width * 4, __FILE__, __LINE__);
    zo_filechunck_read(file, raw, n * width * 4);
    zo_xarray_insertblockdebug(t->entries, 0, n, __FILE__, __LINE__);
    zo_tstringarrayentry *e = sa_entries(t);
    for (int32_t i = 0; i < n; i++) {
        const uint8_t *p = raw + (size_t)i * width * 4;
        if (width == 8) {
            e[i].textoffset = (int32_t)zo_sys_getle32(p);
            e[i].previousequal = (int32_t)zo_sys_getle32(p + 4);
            e[i].nextequal = (int32_t)zo_sys_getle32(p + 8);
            e[i].crc = (int32_t)zo_sys_getle32(p + 12);
            e[i].previoushash = (int32_t)zo_sys_getle32(p + 16);
            e[i].nexthash = (int32_t)zo_sys_getle32(p + 20);
            e[i].uservalue = (int32_t)zo_sys_getle32(p + 24);
            e[i].userid = (int32_t)zo_sys_getle32(p + 28);
        } else {
            e[i].textoffset = (int32_t)zo_sys_getle32(p);
            e[i].previousequal = (int32_t)zo_sys_getle32(p + 4);
            e[i].nextequal = (int32_t)zo_sys_getle32(p + 8);
            e[i].crc = -1;
            e[i].previoushash = -1;
            e[i].nexthash = -1;
            e[i].uservalue = (int32_t)zo_sys_getle32(p + 12);
            e[i].userid = (int32_t)zo_sys_getle32(p + 16);
        }
    }
    zo_mem_deallocdebug(raw, __FILE__, __LINE__);
    return 0;
}

// TBUF: the raw buffer, or before the CRC version an int32 unpacked length and the
// buffer packed with method 5. Answers 0, -1 for damaged packed data, -2 when the
// buffer cannot be had.
static int32_t sa_readtext(zo_tstringarray *t, int32_t file, int32_t version)
{
    int64_t payload = sa_chunkleft(file);
    if (payload <= 0)
        return 0;
    if (version >= ZO_STRINGARRAY_VERSIONCRC) {
        if (sa_canhold(payload, "TBUF") != 0)
            return -2;
        char *d =
            (char *)zo_xarray_insertblockdebug(t->text, 0, (int32_t)payload, __FILE__, __LINE__);
        if (d)
            zo_filechunck_read(file, d, (int32_t)payload);
        return 0;
    }
    int32_t unpacked = 0;
    zo_filechunck_readint(file, &unpacked);
    int64_t packed = payload - 4;
    if (unpacked == 0)
        return 0;
    if (unpacked < 0 || packed <= 0 || unpacked > packed * STRINGARRAY_MAXRATIO)
        return -1;
    if (sa_canhold(unpacked, "TBUF") != 0)
        return -2;
    char *d = (char *)zo_xarray_insertblockdebug(t->text, 0, unpacked, __FILE__, __LINE__);
    if (!d)
        return -1;
    zo_file_error = 0;
    zo_filechunck_readdata(file, (int32_t)packed, unpacked, d, 5);
    return zo_file_error == 0 ? 0 : -1;
}

// Every offset must name the start of a terminated text of the buffer, of at most
// 511 characters.
static int32_t sa_offsetsok(const zo_tstringarray *t)
{
    int32_t n = sa_count(t), size = sa_textsize(t);
    if (n == 0)
        return 1;
    const char *b = sa_text(t);
    if (size <= 0 || b[size - 1] != 0)
        return 0;
    const zo_tstringarrayentry *e = sa_entries(t);
    for (int32_t i = 0; i < n; i++) {
        int32_t o = e[i].textoffset;
        if (o < 0 || o >= size || (o > 0 && b[o - 1] != 0))
            return 0;
        int32_t room = size - o < ZO_STR_SIZE ? size - o : ZO_STR_SIZE;
        if (!std::memchr(b + o, 0, (size_t)room))
            return 0; // longer than any engine string
    }
    return 1;
}

static int32_t sa_linkok(int32_t link, int32_t n)
{
    return link >= -1 && link < n;
}

// The equal chains hold together: links in range and mutual, members sharing their
// offset, one chain per offset, and every entry reached from a first entry.
static int32_t sa_equalok(const zo_tstringarray *t)
{
    int32_t n = sa_count(t), size = sa_textsize(t);
    const zo_tstringarrayentry *e = sa_entries(t);
    for (int32_t i = 0; i < n; i++) {
        int32_t p = e[i].previousequal, x = e[i].nextequal;
        if (!sa_linkok(p, n) || !sa_linkok(x, n))
            return 0;
        if (p != -1 && e[p].nextequal != i)
            return 0;
        if (x != -1 && (e[x].previousequal != i || e[x].textoffset != e[i].textoffset))
            return 0;
    }
    if (n == 0)
        return 1;
    uint8_t *seen = (uint8_t *)zo_mem_clearallocdebug(size, __FILE__, __LINE__);
    int32_t ok = 1, reached = 0;
    for (int32_t i = 0; i < n && ok; i++) {
        if (e[i].previousequal != -1)
            continue;
        if (seen[e[i].textoffset]++)
            ok = 0; // a second chain for the same text
        // mutual links make every walk from a first entry end
        for (int32_t k = i; k != -1 && reached <= n; k = e[k].nextequal)
            reached++;
    }
    zo_mem_deallocdebug(seen, __FILE__, __LINE__);
    return ok && reached == n;
}

// CRCs match their texts, hash links are in range and mutual within one slot, and
// the slots' first entries reach every entry.
static int32_t sa_hashok(const zo_tstringarray *t)
{
    int32_t n = sa_count(t);
    const zo_tstringarrayentry *e = sa_entries(t);
    const char *b = sa_text(t);
    for (int32_t i = 0; i < n; i++) {
        int32_t p = e[i].previoushash, x = e[i].nexthash;
        if (e[i].crc != (int32_t)zo_str_getcrccase(b + e[i].textoffset))
            return 0;
        if (!sa_linkok(p, n) || !sa_linkok(x, n))
            return 0;
        if (p != -1 && e[p].nexthash != i)
            return 0;
        if (x != -1 && (e[x].previoushash != i || sa_slot(e[x].crc) != sa_slot(e[i].crc)))
            return 0;
        if (p == -1 && t->hash[sa_slot(e[i].crc)] != i)
            return 0;
    }
    int32_t reached = 0;
    for (int32_t s = 0; s < ZO_STRINGARRAY_NBHASH; s++) {
        int32_t h = t->hash[s];
        if (!sa_linkok(h, n))
            return 0;
        if (h == -1)
            continue;
        if (e[h].previoushash != -1 || sa_slot(e[h].crc) != s)
            return 0;
        for (int32_t k = h; k != -1 && reached <= n; k = e[k].nexthash)
            reached++;
    }
    return reached == n;
}

// Both chains and the hash as insertions in index order make them: an entry joins
// the chain of the first earlier entry with an equal text (taking its offset).
static void sa_rebuildall(zo_tstringarray *t)
{
    for (int32_t s = 0; s < ZO_STRINGARRAY_NBHASH; s++)
        t->hash[s] = -1;
    int32_t n = sa_count(t);
    zo_tstringarrayentry *e = sa_entries(t);
    for (int32_t i = 0; i < n; i++) {
        e[i].previousequal = e[i].nextequal = -1;
        e[i].previoushash = e[i].nexthash = -1;
    }
    for (int32_t i = 0; i < n; i++) {
        const char *text = sa_text(t) + e[i].textoffset;
        // entries from i on are in no chain yet, so the lookup sees only earlier ones
        int32_t found = sa_walk(t, text);
        if (found >= 0)
            sa_linkequal(t, i, found);
        e[i].crc = (int32_t)zo_str_getcrccase(text);
        sa_linkhash(t, i);
    }
}

// Every entry is found through its text, on its own equal chain.
static int32_t sa_lookupsok(zo_tstringarray *t)
{
    int32_t n = sa_count(t);
    const zo_tstringarrayentry *e = sa_entries(t);
    for (int32_t i = 0; i < n; i++) {
        int32_t first = sa_walk(t, sa_text(t) + e[i].textoffset);
        if (first < 0 || e[first].textoffset != e[i].textoffset)
            return 0;
    }
    return 1;
}

// CRCs from the texts and every entry linked into its slot in index order.
static void sa_rebuildhash(zo_tstringarray *t)
{
    for (int32_t s = 0; s < ZO_STRINGARRAY_NBHASH; s++)
        t->hash[s] = -1;
    int32_t n = sa_count(t);
    zo_tstringarrayentry *e = sa_entries(t);
    const char *b = sa_text(t);
    for (int32_t i = 0; i < n; i++) {
        e[i].crc = (int32_t)zo_str_getcrccase(b + e[i].textoffset);
        sa_linkhash(t, i);
    }
}

zo_tstringarray *zo_stringarray_loadchunck(int32_t file, int32_t limit, int32_t start)
{
    if (zo_filechunck_openread(file, limit, "SARR", start) < 0) {
        sa_error("[SARR] not found!");
        return nullptr;
    }
    int32_t version = 0;
    if (zo_filechunck_openread(file, limit, "VERS", 0) >= 0) {
        zo_filechunck_readint(file, &version);
        zo_filechunck_close(file);
    }
    zo_tstringarray *t = zo_stringarray_new();
    const char *damage = nullptr;

    if (zo_filechunck_openread(file, limit, "NAME", 0) >= 0) {
        if (version >= ZO_STRINGARRAY_VERSIONPACKEDNAME)
            zo_filechunck_readpackedstring(file, t->name);
        else
            zo_filechunck_readstring(file, t->name);
        t->name[ZO_STR_SIZE - 1] = 0;
        zo_filechunck_close(file);
    }
    // a refusal for memory is reported where it is found
    int32_t r = 0;
    if (zo_filechunck_openread(file, limit, "TEXT", 0) >= 0) {
        if ((r = sa_readentries(t, file, version)) != 0)
            damage = "[TEXT] damaged!";
        zo_filechunck_close(file);
    }
    if (!damage && zo_filechunck_openread(file, limit, "TBUF", 0) >= 0) {
        if ((r = sa_readtext(t, file, version)) != 0)
            damage = "[TBUF] damaged!";
        zo_filechunck_close(file);
    }
    int32_t hashread = 0;
    if (!damage && zo_filechunck_openread(file, limit, "HCRC", 0) >= 0) {
        if (sa_chunkleft(file) >= ZO_STRINGARRAY_NBHASH * 4) {
            uint8_t raw[ZO_STRINGARRAY_NBHASH * 4];
            zo_filechunck_read(file, raw, (int32_t)sizeof raw);
            for (int32_t s = 0; s < ZO_STRINGARRAY_NBHASH; s++)
                t->hash[s] = (int32_t)zo_sys_getle32(raw + 4 * s);
            hashread = 1;
        }
        zo_filechunck_close(file);
    }
    zo_filechunck_close(file);

    if (!damage && !sa_offsetsok(t))
        damage = "text offset out of range!";
    // texts that no entry names are dead; later texts must start behind a terminator
    if (sa_count(t) == 0)
        zo_xarray_deletealldebug(t->text, __FILE__, __LINE__);
    if (damage) {
        if (r != -2)
            sa_error(damage);
        zo_stringarray_free(t);
        return nullptr;
    }
    // the hash of older tables is rebuilt from the texts, as is one that is missing
    int32_t damaged = !sa_equalok(t);
    if (!damaged) {
        if (version < ZO_STRINGARRAY_VERSIONCRC || !hashread)
            sa_rebuildhash(t);
        else if (!sa_hashok(t))
            damaged = 1;
        if (!damaged && !sa_lookupsok(t))
            damaged = 1;
    }
    if (damaged) {
        sa_error("damaged links rebuilt!");
        sa_rebuildall(t);
    }
    sa_headrebuild(t, sa_count(t));
    return t;
}
