// The level text file: the current base's models, actors, lights, static shadows,
// bitmaps, key paths, waypoint graphs and event boxes as keyword lines, written and read back.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"
#include "tools/editors/zo_baseed.h"

// Exports the current base as keyword lines and merges such lines back into it. Export walks the
// tables of the base in a fixed order, collects the text in one string through levelwriter and
// hands it to the file in a single write. Import loads the file whole, splits a line into a
// keyword and its values in the shared levelreader, and passes it down a chain of handlers, one
// per kind of object. The reader's current objects decide what a line applies to, so a begin line
// must precede the lines of its block. Objects are looked up by name and made only when missing,
// so objects the file does not mention stay in the base.
static const char level_source[] = "zo_baseed_projectlevel.cpp";
static const char level_extension[] = ".cfg";
static const char level_importname[] = "zo_baseed_importlevel";
// the literal some writers put before a shadow's object name; the reader drops it
static const char level_shadowprefix[] = "string::";

// LEVEL_NAMESIZE leaves 8 characters beyond a base name: the extension and the terminator need 5
// of them. LEVEL_MAXKEY bounds the array one key line can ask for, 65536 keys at most, because its
// byte count is later cast to 32 bits.
enum {
    LEVEL_MAXKEY = 65535,    // highest key index a path line may name
    LEVEL_PICTURESIDE = 256, // a bitmap named by the file and missing from the base
    LEVEL_PICTUREBITS = 16,  // is made this size
    LEVEL_MAXVALUES = 9,     // the keyword and the eight values of a field line
    LEVEL_NAMESIZE = ZO_BASEED_TEXTSIZE + 8,
};

// The keywords of the file, one row each; the enum and the spelling come from here.
// clang-format off
#define LEVEL_WORDS(X) \
    X(beginmodel) \
    X(name) \
    X(dynamiclighttype) \
    X(flagmirrorcolcylinder) \
    X(flagdynamiccollision) \
    X(mass) \
    X(colcylinder) \
    X(beginmodelfield) \
    X(endmodelfield) \
    X(endmodel) \
    X(field) \
    X(beginactor) \
    X(modelname) \
    X(classname) \
    X(firstpos) \
    X(firstang) \
    X(beginactorfield) \
    X(endactorfield) \
    X(endactor) \
    X(beginlight) \
    X(enabled) \
    X(projecttoworld) \
    X(projecttoactor) \
    X(projectshadow) \
    X(radius) \
    X(color) \
    X(beginlightfield) \
    X(endlightfield) \
    X(endlight) \
    X(beginshadow) \
    X(target) \
    X(material) \
    X(render) \
    X(pos) \
    X(ang) \
    X(endshadow) \
    X(beginbitmap) \
    X(animationtypeblock) \
    X(animationtypescroll) \
    X(animationtypewave) \
    X(animationtypetexture) \
    X(animationspeed) \
    X(animationsize) \
    X(mipmap) \
    X(filtering) \
    X(compression) \
    X(dynamic) \
    X(endbitmap) \
    X(beginpath) \
    X(key) \
    X(endpath) \
    X(beginpathfind) \
    X(node) \
    X(nodeid) \
    X(nodepos) \
    X(noderadius) \
    X(nodelink) \
    X(endpathfind) \
    X(begineventbox) \
    X(type) \
    X(size) \
    X(angle) \
    X(collisionid) \
    X(begineventboxfield) \
    X(endeventboxfield) \
    X(endeventbox)
// clang-format on

#define LEVEL_ENUM(word) W_##word,
// Words count up from 0, so W_COUNT is their number and each value indexes level_words directly.
// W_NONE lies outside that range and must be ruled out before any indexing.
enum levelword { LEVEL_WORDS(LEVEL_ENUM) W_COUNT, W_NONE = -1 };
#undef LEVEL_ENUM
#define LEVEL_TEXT(word) #word,
// Built from the same list as the enum, so W_mass and "mass" cannot drift apart. A new row may go
// anywhere in the list, but it must be lower case and at most 31 characters long, or level_lookup
// will not find it.
static const char *const level_words[W_COUNT] = {LEVEL_WORDS(LEVEL_TEXT)};
#undef LEVEL_TEXT

// The word of a keyword, case ignored; W_NONE for any other text.
static levelword level_lookup(const char *keyword)
{
    // The list is grouped by block, not alphabetical, so the first call sorts the word numbers
    // once by their spelling and later calls reuse the result. Sorting numbers and not texts lets
    // a hit convert straight to the enum.
    static const auto sorted = [] {
        std::vector<int32_t> order(W_COUNT);
        for (int32_t i = 0; i < W_COUNT; i++)
            order[(size_t)i] = i;
        std::sort(order.begin(), order.end(), [](int32_t a, int32_t b) {
            return std::strcmp(level_words[a], level_words[b]) < 0;
        });
        return order;
    }();
    // Room for 31 characters and the terminator; the longest keyword, flagmirrorcolcylinder, has
    // 21.
    char folded[32];
    size_t n = 0;
    for (; keyword[n]; n++) {
        if (n + 1 >= sizeof folded)
            return W_NONE; // longer than every keyword
        const char c = keyword[n];
        // Only the input is folded, and only A to Z: "Mass" becomes "mass" before it is compared
        // with the lower-case list.
        folded[n] = c >= 'A' && c <= 'Z' ? (char)(c + 32) : c;
    }
    folded[n] = 0;
    auto at = std::lower_bound(sorted.begin(), sorted.end(), folded, [](int32_t w, const char *t) {
        return std::strcmp(level_words[w], t) < 0;
    });
    // The search yields the first word not less than the text, which need not be equal: "mas"
    // stops at "mass" and has to be turned away here.
    if (at == sorted.end() || std::strcmp(level_words[*at], folded) != 0)
        return W_NONE;
    return (levelword)*at;
}

// The level file of the base: its name followed by ".cfg".
static void level_filename(zo_tbase *base, char *name)
{
    // The caller's buffer must hold LEVEL_NAMESIZE characters. A base named hall gives hall.cfg,
    // and export and import share this function so that both use the same file.
    zo_str_copy(name, zo_base_getname(base));
    zo_str_append(name, level_extension);
}

// ---------------------------------------------------------------------------
// Export

// Lines of the file: a keyword, "(", the values joined by commas, ")"; an end line is the
// keyword alone. Every line ends with a line feed here; the last one is taken off.
struct levelwriter {
    // Held by reference: the string belongs to the caller and must outlive the writer.
    std::string &out;
    bool values = false; // a value was written on the open line

    void blank() { out += '\n'; }
    void word(levelword w)
    {
        out += level_words[w];
        out += '\n';
    }
    // Returns the writer so that a line reads as one chain:
    // open(W_firstang).integer(0).integer(90).integer(0).close() yields firstang(0,90,0). A chain
    // without close leaves the line open, and the next keyword would run into it.
    levelwriter &open(levelword w)
    {
        out += level_words[w];
        out += '(';
        values = false;
        return *this;
    }
    // Called before each value. The first one after open finds the flag cleared and gets no comma;
    // the ones after it do.
    void separate()
    {
        if (values)
            out += ',';
        values = true;
    }
    // A quote inside the text is doubled, which the field splitter reads back as one.
    levelwriter &text(const char *t)
    {
        separate();
        out += '"';
        // A null text is written as an empty pair of quotes, so the values after it keep their
        // positions. The text a"b comes out as "a""b".
        for (const char *p = t ? t : ""; *p; p++) {
            if (*p == '"')
                out += '"';
            out += *p;
        }
        out += '"';
        return *this;
    }
    levelwriter &integer(int32_t v)
    {
        char t[32];
        zo_str_inttodec(t, v);
        separate();
        out += t;
        return *this;
    }
    levelwriter &real(float v)
    {
        char t[64];
        zo_str_floattodec(t, v);
        separate();
        out += t;
        return *this;
    }
    // Goes through text so that the number stands in quotes; the radius of a node link is written
    // this way.
    levelwriter &realquoted(float v)
    {
        char t[64];
        zo_str_floattodec(t, v);
        return text(t);
    }
    void close() { out += ")\n"; }
};

// An object without a field gets neither the begin nor the end line, so reading the file back does
// not attach an empty field to it. Otherwise there is one line per key, with its eight values in
// the order level_readkey takes them: name, value, control, id and four colour numbers.
static void level_writefield(levelwriter &w, zo_tfield *field, levelword begin, levelword end)
{
    if (!field)
        return;
    w.open(begin).text(zo_field_getname(field)).close();
    for (int32_t k = 0; k < zo_field_getnbkey(field); k++) {
        int32_t c[4];
        zo_field_getindexedkeycolor(field, k, &c[0], &c[1], &c[2], &c[3]);
        w.open(W_field)
            .text(zo_field_getindexedkeyname(field, k))
            .text(zo_field_getindexedkeyvalue(field, k))
            .text(zo_field_getindexedkeycontrol(field, k))
            .integer(zo_field_getindexedkeyid(field, k))
            .integer(c[0])
            .integer(c[1])
            .integer(c[2])
            .integer(c[3])
            .close();
    }
    w.word(end);
}

// The name is written twice, as in the other blocks. On import the begin line finds or makes the
// object and the name line renames it, so editing only the name line in the file renames an
// existing object.
static void level_writemodel(levelwriter &w, zo_tmodel *m)
{
    float size = 0, radius = 0;
    // The getter gives the size first, while the line below carries the radius first. The reader
    // swaps them back, so the order must change in both places or in neither.
    zo_model_getcolcylinder(m, &size, &radius);
    w.blank();
    w.open(W_beginmodel).text(zo_model_getname(m)).close();
    w.open(W_name).text(zo_model_getname(m)).close();
    w.open(W_dynamiclighttype).integer(zo_model_getdynamiclighttype(m)).close();
    w.open(W_flagmirrorcolcylinder).integer(zo_model_getflagmirrorcolcylinder(m)).close();
    w.open(W_flagdynamiccollision).integer(zo_model_getflagdynamiccollision(m)).close();
    w.open(W_mass).integer(zo_model_getmass(m)).close();
    w.open(W_colcylinder).real(radius).real(size).close();
    level_writefield(w, zo_model_getfield(m), W_beginmodelfield, W_endmodelfield);
    w.word(W_endmodel);
}

static void level_writeactor(levelwriter &w, zo_tbase *base, zo_tactor *a)
{
    float x, y, z;
    int32_t ax, ay, az;
    zo_actor_getfirstpos(a, &x, &y, &z);
    zo_actor_getfirstang(a, &ax, &ay, &az);
    // May be null for an actor without a model; the line is still written, with an empty name.
    zo_tmodel *model = zo_actor_getmodelname(base, a);
    w.blank();
    w.open(W_beginactor).text(zo_actor_getname(a)).close();
    w.open(W_name).text(zo_actor_getname(a)).close();
    w.open(W_modelname).text(model ? zo_model_getname(model) : "").close();
    w.open(W_classname).text(zo_actor_getclassname(a)).close();
    w.open(W_firstpos).real(x).real(y).real(z).close();
    w.open(W_firstang).integer(ax).integer(ay).integer(az).close();
    level_writefield(w, zo_actor_getfield(a), W_beginactorfield, W_endactorfield);
    w.word(W_endactor);
}

static void level_writelight(levelwriter &w, zo_tlight *l)
{
    float x, y, z;
    int32_t r, g, b;
    zo_light_getfirstpos(l, &x, &y, &z);
    zo_light_getcolor(l, &r, &g, &b);
    w.blank();
    w.open(W_beginlight).text(zo_light_getname(l)).close();
    w.open(W_name).text(zo_light_getname(l)).close();
    w.open(W_enabled).integer(zo_light_isenabled(l)).close();
    w.open(W_projecttoworld).integer(zo_light_isworld(l)).close();
    w.open(W_projecttoactor).integer(zo_light_isactor(l)).close();
    w.open(W_projectshadow).integer(zo_light_isshadow(l)).close();
    w.open(W_firstpos).real(x).real(y).real(z).close();
    w.open(W_radius).real(zo_light_getradius(l)).close();
    w.open(W_color).integer(r).integer(g).integer(b).close();
    level_writefield(w, zo_light_getfield(l), W_beginlightfield, W_endlightfield);
    w.word(W_endlight);
}

// A shadow has no single name: the pair of sector and object identifies it, so both the begin line
// and the target line carry two values. Its colour has four numbers, where a light's has three.
static void level_writeshadow(levelwriter &w, zo_tbase *base, int32_t i)
{
    char sector[ZO_BASEED_TEXTSIZE], object[ZO_BASEED_TEXTSIZE];
    float x, y, z;
    int32_t ax, ay, az, c[4];
    zo_base_getshadowname(base, i, sector, object);
    zo_base_getshadowpos(base, i, &x, &y, &z);
    zo_base_getshadowang(base, i, &ax, &ay, &az);
    zo_base_getshadowcolor(base, i, &c[0], &c[1], &c[2], &c[3]);
    w.blank();
    w.open(W_beginshadow).text(sector).text(object).close();
    w.open(W_target).text(sector).text(object).close();
    w.open(W_material).text(zo_base_getshadowmaterialname(base, i)).close();
    w.open(W_render).integer(zo_base_getshadowrender(base, i)).close();
    w.open(W_pos).real(x).real(y).real(z).close();
    w.open(W_ang).integer(ax).integer(ay).integer(az).close();
    w.open(W_color).integer(c[0]).integer(c[1]).integer(c[2]).integer(c[3]).close();
    w.word(W_endshadow);
}

static void level_writebitmap(levelwriter &w, zo_tmaterial3d *m)
{
    zo_tbitmap *picture = zo_material3d_getbitmap(m);
    if (!picture)
        return; // a material without picture has no name to be found by
    int32_t sx, sy;
    zo_material3d_getanimationsize(m, &sx, &sy);
    w.blank();
    w.open(W_beginbitmap).text(zo_bitmap_getname(picture)).close();
    w.open(W_name).text(zo_bitmap_getname(picture)).close();
    // The four type lines are written whether set or not. The reader acts only on the non-zero
    // ones, after switching the animation off at the begin line.
    w.open(W_animationtypeblock).integer(zo_material3d_isanimationtypeblock(m)).close();
    w.open(W_animationtypescroll).integer(zo_material3d_isanimationtypescroll(m)).close();
    w.open(W_animationtypewave).integer(zo_material3d_isanimationtypewave(m)).close();
    w.open(W_animationtypetexture).integer(zo_material3d_isanimationtypetexture(m)).close();
    w.open(W_animationspeed).integer(zo_material3d_getanimationspeed(m)).close();
    w.open(W_animationsize).integer(sx).integer(sy).close();
    w.open(W_mipmap).integer(zo_material3d_getmipmap(m)).close();
    w.open(W_filtering).integer(zo_material3d_getfiltering(m)).close();
    w.open(W_compression).integer(zo_material3d_getcompression(m)).close();
    w.open(W_dynamic).integer(zo_material3d_isdynamic(m)).close();
    w.word(W_endbitmap);
}

static void level_writepath(levelwriter &w, zo_tpath *p)
{
    w.blank();
    w.open(W_beginpath).text(zo_path_getname(p)).close();
    w.open(W_name).text(zo_path_getname(p)).close();
    w.open(W_animationspeed).integer(zo_path_getanimationspeed(p)).close();
    // Keys go out in ascending order from 0, and the reader depends on it: key 0 empties the path
    // before it is stored, so a key 0 written after others would wipe them.
    for (int32_t k = 0; k < zo_path_getnbkey(p); k++) {
        float x, y, z;
        int32_t ax, ay, az;
        zo_path_getkey(p, k, &x, &y, &z, &ax, &ay, &az);
        w.open(W_key)
            .integer(k)
            .real(x)
            .real(y)
            .real(z)
            .integer(ax)
            .integer(ay)
            .integer(az)
            .close();
    }
    w.word(W_endpath);
}

static void level_writepathfind(levelwriter &w, zo_tpathfind *g)
{
    const int32_t n = zo_pathfind_getnbnode(g);
    w.blank();
    w.open(W_beginpathfind).text(zo_pathfind_getname(g)).close();
    w.open(W_name).text(zo_pathfind_getname(g)).close();
    // All nodes are written before the first link. The reader resolves both ends of a link by node
    // name and drops a link whose nodes it does not know yet, so the two loops cannot be merged.
    for (int32_t i = 0; i < n; i++) {
        float x, y, z;
        zo_pathfind_getnodepos(g, i, &x, &y, &z);
        w.open(W_node).text(zo_pathfind_getnodename(g, i)).close();
        w.open(W_nodeid).integer(zo_pathfind_getnodeid(g, i)).close();
        // the position follows a comma of its own
        w.open(W_nodepos);
        // Appended directly, so the values flag stays false and the first number brings no second
        // comma: the line reads nodepos(,x,y,z).
        w.out += ',';
        w.real(x).real(y).real(z).close();
        w.open(W_noderadius).real(zo_pathfind_getnoderadius(g, i)).close();
    }
    for (int32_t i = 0; i < n; i++)
        for (int32_t l = 0; l < zo_pathfind_getnodenblink(g, i); l++) {
            const int32_t to = zo_pathfind_getnodelink(g, i, l);
            if (to < 0 || to >= n)
                continue; // a stored link to no node names nothing
            w.open(W_nodelink)
                .text(zo_pathfind_getnodename(g, i))
                .text(zo_pathfind_getnodename(g, to))
                .realquoted(zo_pathfind_getnodelinkradius(g, i, l))
                .close();
        }
    w.word(W_endpathfind);
}

static void level_writeeventbox(levelwriter &w, zo_teventbox *b)
{
    float x, y, z, sx, sy, sz;
    int32_t ax, ay, az;
    char enabled[16];
    zo_eventbox_getfirstpos(b, &x, &y, &z);
    zo_eventbox_getsize(b, &sx, &sy, &sz);
    zo_eventbox_getang(b, &ax, &ay, &az);
    // An event box's enabled value is written as quoted text, unlike a light's. The 16 characters
    // suffice for any 32-bit number, which takes 11 with its sign, plus the terminator.
    zo_str_inttodec(enabled, zo_eventbox_isenabled(b));
    w.blank();
    w.open(W_begineventbox).text(zo_eventbox_getname(b)).close();
    w.open(W_name).text(zo_eventbox_getname(b)).close();
    w.open(W_enabled).text(enabled).close();
    w.open(W_firstpos).real(x).real(y).real(z).close();
    w.open(W_type).integer(zo_eventbox_gettype(b)).close();
    w.open(W_radius).real(zo_eventbox_getradius(b)).close();
    w.open(W_size).real(sx).real(sy).real(sz).close();
    w.open(W_angle).integer(ax).integer(ay).integer(az).close();
    w.open(W_collisionid).integer(zo_eventbox_getcollisionid(b)).close();
    level_writefield(w, zo_eventbox_getfield(b), W_begineventboxfield, W_endeventboxfield);
    w.word(W_endeventbox);
}

void zo_baseed_exportlevel()
{
    zo_tbase *base = ptr_tbaseed->base;
    if (!base)
        return;
    std::string text;
    levelwriter w{text};
    // Models come first because the reader makes a new actor only when the base has a model, and
    // because an actor's modelname line can only name a model that is already there.
    for (int32_t i = 0; i < zo_base_getnbmodel(base); i++)
        level_writemodel(w, zo_base_getindexedmodel(base, i));
    for (int32_t i = 0; i < zo_base_getnbactor(base); i++)
        level_writeactor(w, base, zo_base_getindexedactor(base, i));
    for (int32_t i = 0; i < zo_base_getnblight(base); i++)
        level_writelight(w, zo_base_getindexedlight(base, i));
    for (int32_t i = 0; i < zo_base_getnbshadow(base); i++)
        level_writeshadow(w, base, i);
    for (int32_t i = 0; i < zo_base_getnbbitmap(base); i++)
        level_writebitmap(w, zo_base_getindexedbitmapmaterial3d(base, i));
    // Null entries in the path, graph and event box tables are skipped.
    for (int32_t i = 0; i < zo_base_getnbpath(base); i++)
        if (zo_tpath *p = zo_base_getindexedpath(base, i))
            level_writepath(w, p);
    for (int32_t i = 0; i < zo_base_getnbpathfind(base); i++)
        if (zo_tpathfind *g = zo_base_getindexedpathfind(base, i))
            level_writepathfind(w, g);
    for (int32_t i = 0; i < zo_base_getnbeventbox(base); i++)
        if (zo_teventbox *b = zo_base_getindexedeventbox(base, i))
            level_writeeventbox(w, b);
    // A base with nothing in it gives an empty string, on which pop_back would be undefined.
    if (!text.empty())
        text.pop_back();

    char name[LEVEL_NAMESIZE];
    level_filename(base, name);
    // The backup has to come before the open below, which replaces the file of that name.
    zo_file_backup(name);
    // The write takes a 32-bit length. A longer text is never opened for writing, so the existing
    // file is not replaced, and the code falls through to the message at the end.
    bool written = text.size() <= (size_t)INT32_MAX;
    // Stays negative unless the open fills it in, which is how a failed open is noticed.
    int32_t h = -1;
    if (written)
        zo_file_openreplace(name, &h);
    written = written && h >= 0;
    if (written) {
        const int32_t length = (int32_t)text.size();
        // An empty text needs no write and counts as success; otherwise a short write counts as a
        // failure.
        written = length == 0 || zo_file_write(h, text.data(), length) == length;
        zo_file_close(h);
        // The error flag is looked at after the close, so that an error raised while closing is
        // also reported. The close itself happens even after a failed write.
        written = written && zo_file_error == 0;
    }
    if (!written)
        zo_baseed_notsaved("Level text file", name);
}

// ---------------------------------------------------------------------------
// Import

// Where a name is in a table: its ASCII case folded, to the lowest index holding it,
// which is what the base's linear lookups answer. Kept beside the table while the
// import appends and renames, so a long file is not read in quadratic time.
class levelindex
{
public:
    // The two function pointers are all that differs between the model, actor and light tables, so
    // one class serves the three.
    typedef const char *(*namefn)(zo_tbase *base, int32_t index);
    typedef int32_t (*countfn)(zo_tbase *base);

    levelindex(namefn name, countfn count) : m_name(name), m_count(count) {}

    // The index is built on the first lookup, so a table the file never mentions is not scanned.
    // With cells Box, wall and BOX, looking up "box" answers 0, and an unknown name answers -1.
    int32_t find(zo_tbase *base, const char *name)
    {
        build(base);
        fold(name);
        auto at = m_first.find(m_key);
        return at == m_first.end() ? -1 : at->second;
    }
    // A cell appended at index with that name.
    void add(int32_t index, const char *name)
    {
        // Nothing to record yet: the later build scans the whole table and meets the appended cell
        // there.
        if (!m_built)
            return;
        fold(name);
        m_first.emplace(m_key, index); // an earlier cell of the name stays first
    }
    // Cell index renamed from before to after (the cell already holds after).
    void rename(zo_tbase *base, int32_t index, const char *before, const char *after)
    {
        // A change of case alone leaves the folded key as it was, so the map is still right.
        if (!m_built || zo_str_cmpcase(before, after) == 0)
            return;
        fold(before);
        auto at = m_first.find(m_key);
        // The entry for the old name has to move only when this cell held it. If it points at an
        // earlier cell, that cell still has the name. For cells a, b, a, renaming cell 0 to b
        // moves the entry for a to 2 and lowers the entry for b from 1 to 0.
        if (at != m_first.end() && at->second == index) {
            int32_t next = -1;
            // The scan can start after this cell: an earlier one with the same name would have
            // been the entry itself.
            for (int32_t i = index + 1; i < m_count(base) && next < 0; i++)
                if (zo_str_cmpcase(m_name(base, i), before) == 0)
                    next = i;
            if (next < 0)
                m_first.erase(at);
            else
                at->second = next;
        }
        fold(after);
        auto now = m_first.find(m_key);
        if (now == m_first.end())
            m_first.emplace(m_key, index);
        else if (now->second > index)
            now->second = index;
    }

private:
    // Leaves its result in m_key, a scratch string reused by each lookup to spare allocations. The
    // next fold overwrites it, so a key must be used or copied into the map first. Null counts as
    // an empty name.
    void fold(const char *name)
    {
        m_key.assign(name ? name : "");
        for (char &c : m_key)
            if (c >= 'A' && c <= 'Z')
                c = (char)(c + 32);
    }
    void build(zo_tbase *base)
    {
        if (m_built)
            return;
        m_built = true;
        const int32_t n = m_count(base);
        m_first.reserve((size_t)n);
        for (int32_t i = 0; i < n; i++) {
            fold(m_name(base, i));
            // emplace leaves an existing entry alone, so with the loop going upwards the lowest
            // index keeps the name.
            m_first.emplace(m_key, i);
        }
    }

    namefn m_name;
    countfn m_count;
    bool m_built = false;
    std::string m_key;
    std::unordered_map<std::string, int32_t> m_first;
};

// This and the next two functions give the three tables the one signature levelindex expects.
static const char *level_modelname(zo_tbase *base, int32_t i)
{
    return zo_model_getname(zo_base_getindexedmodel(base, i));
}
static const char *level_actorname(zo_tbase *base, int32_t i)
{
    return zo_actor_getname(zo_base_getindexedactor(base, i));
}
static const char *level_lightname(zo_tbase *base, int32_t i)
{
    return zo_light_getname(zo_base_getindexedlight(base, i));
}

// The reader's state: one current object per kind (the by-value tables as indices, for
// they move as they grow), the current node of the current graph and one field shared
// by the field blocks.
struct levelreader {
    levelreader(zo_tbase *b, const char *f) : base(b), file(f) {}

    zo_tbase *base;
    // Only kept as a pointer for the memory message; the caller's buffer must outlive the reader.
    const char *file;
    // -1, or null for the pointers below, means that no such object is open. More than one can be
    // open at once: beginactor, for instance, is accepted while a light is still current.
    int32_t model = -1, actor = -1, light = -1, shadow = -1;
    zo_tmaterial3d *bitmap = nullptr;
    zo_tpath *path = nullptr;
    zo_tpathfind *graph = nullptr;
    int32_t node = -1;
    zo_teventbox *box = nullptr;
    // Set between the begin and end lines of a field block, null elsewhere. While it is set, the
    // end line of the owning object is not accepted.
    zo_tfield *field = nullptr;
    bool refused = false; // memory for a new object could not be had: reading stops
    levelindex models{&level_modelname, &zo_base_getnbmodel};
    levelindex actors{&level_actorname, &zo_base_getnbactor};
    levelindex lights{&level_lightname, &zo_base_getnblight};
    // the current graph's nodes, case folded, to their first index
    std::unordered_map<std::string, int32_t> nodes;
    std::string key;

    // The line's fields: 0 the keyword, then the values; a missing one is empty.
    char value[LEVEL_MAXVALUES][ZO_BASEED_TEXTSIZE];

    // n runs from 0 to LEVEL_MAXVALUES - 1, and level_split has filled or blanked all of them, so
    // a handler may ask for values the line did not have.
    const char *text(int32_t n) const { return value[n]; }
    int32_t integer(int32_t n) const { return zo_str_dectoint(value[n]); }
    float real(int32_t n) const { return zo_str_dectofloat(value[n]); }

    // Memory for a new object of size bytes: when it cannot be had, the one message is
    // printed and the import stops.
    bool room(int64_t size)
    {
        // Once refused, the check is not made again, so the message appears once. level_read sees
        // the flag before it fetches another line; what was already imported stays in the base.
        if (!refused && !zo_lowmem_canload(level_importname, file, size))
            refused = true;
        return !refused;
    }
};

// Returns the reader's scratch string, good only until the next call. Store or look it up at once;
// do not hold two results together.
static const std::string &level_foldnode(levelreader &r, const char *name)
{
    r.key.assign(name);
    for (char &c : r.key)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c + 32);
    return r.key;
}

// The current graph's node of that name (case ignored), -1 when none.
static int32_t level_findnode(levelreader &r, const char *name)
{
    auto at = r.nodes.find(level_foldnode(r, name));
    return at == r.nodes.end() ? -1 : at->second;
}

// Must run whenever the current graph changes, as the map describes one graph only. Of nodes with
// equal names the first is kept, and links by that name go to it.
static void level_indexnodes(levelreader &r)
{
    r.nodes.clear();
    const int32_t n = zo_pathfind_getnbnode(r.graph);
    r.nodes.reserve((size_t)n);
    for (int32_t i = 0; i < n; i++)
        r.nodes.emplace(level_foldnode(r, zo_pathfind_getnodename(r.graph, i)), i);
}

// "field": the key named by value 1 (case ignored), appended when missing, takes the
// line's value, control, id and colour.
static void level_readkey(levelreader &r)
{
    zo_tfield *f = r.field;
    int32_t k = zo_field_getkeyindex(f, r.text(1));
    if (k < 0) {
        // Asks for the whole key table with one more cell, not just for the new key.
        if (!r.room((int64_t)(zo_field_getnbkey(f) + 1) * (int64_t)sizeof(zo_tfieldkey)))
            return;
        // A new key starts with empty texts, and the setters below then treat it just like one
        // that was found.
        k = zo_field_insertkey(f, r.text(1), "", "");
    }
    zo_field_setindexedkeyvalue(f, k, r.text(2));
    zo_field_setindexedkeycontrol(f, k, r.text(3));
    zo_field_setindexedkeyid(f, k, r.integer(4));
    zo_field_setindexedkeycolor(f, k, r.integer(5), r.integer(6), r.integer(7), r.integer(8));
}

// The object's field made current (a new one attached when it has none), named by value 1.
template <typename T>
static void level_beginfield(levelreader &r, T *object, zo_tfield *(*get)(T *),
                             void (*set)(T *, zo_tfield *))
{
    // A field the object already has is kept along with its keys, so keys missing from the file
    // survive and those named in it are overwritten.
    zo_tfield *f = get(object);
    if (!f) {
        if (!r.room((int64_t)sizeof(zo_tfield)))
            return;
        f = zo_field_new();
        set(object, f);
    }
    zo_field_setname(f, r.text(1));
    r.field = f;
}

// The field lines of a kind with a field: true when the line was taken; ended when it
// was the end line of the object's block, which is taken only while no field is current.
static bool level_fieldline(levelreader &r, levelword w, levelword endfield, levelword end,
                            bool &ended)
{
    ended = false;
    if (r.field) {
        if (w == W_field) {
            level_readkey(r);
            return true;
        }
        if (w == endfield) {
            r.field = nullptr;
            return true;
        }
        // The object's own end line also lands here while its field is open, so the object stays
        // current until the field has been closed and an end line follows.
        return false;
    }
    if (w == end) {
        ended = true;
        return true;
    }
    return false;
}

static void level_beginmodel(levelreader &r)
{
    zo_tbase *base = r.base;
    int32_t i = r.models.find(base, r.text(1));
    if (i < 0) {
        // The request covers the whole table grown by one cell: with 3 models in the base it asks
        // for 4.
        if (!r.room((int64_t)(zo_base_getnbmodel(base) + 1) * (int64_t)sizeof(zo_tmodel)))
            return;
        const int32_t count = zo_base_getnbmodel(base);
        zo_base_insertmodel(base, r.text(1));
        // The insertion is judged by the count: unchanged, nothing was added; otherwise the new
        // model sits in the last cell, whose index is the old count. The index is then told of it,
        // so that later lines find it by name.
        if (zo_base_getnbmodel(base) == count)
            return;
        i = count;
        r.models.add(i, r.text(1));
    }
    r.model = i;
}

// Rule 2: every line is taken while a model is current.
static void level_modelline(levelreader &r, levelword w)
{
    zo_tmodel *m = zo_base_getindexedmodel(r.base, r.model);
    bool ended = false;
    switch (w) {
    case W_name: {
        // A copy, because setting the name changes the text the getter returned, and the index
        // needs the old name to drop its entry.
        std::string before = zo_model_getname(m);
        zo_model_setname(m, r.text(1));
        // The new name is read back from the model and not taken from the line, so the index holds
        // what the cell really stores.
        r.models.rename(r.base, r.model, before.c_str(), zo_model_getname(m));
        break;
    }
    case W_dynamiclighttype:
        zo_model_setdynamiclighttype(m, r.integer(1));
        break;
    case W_mass:
        zo_model_setmass(m, r.integer(1));
        break;
    case W_colcylinder:
        zo_model_setcolcylinder(m, r.real(2), r.real(1)); // radius first in the file
        break;
    case W_flagmirrorcolcylinder:
        if (r.integer(1) != 0)
            zo_model_setflagmirrorcolcylinder(m);
        else
            zo_model_unsetflagmirrorcolcylinder(m);
        break;
    case W_flagdynamiccollision:
        if (r.integer(1) != 0)
            zo_model_setflagdynamiccollision(m);
        else
            zo_model_unsetflagdynamiccollision(m);
        break;
    case W_beginmodelfield:
        level_beginfield<zo_tmodel>(r, m, &zo_model_getfield, &zo_model_setfield);
        break;
    default:
        // The result matters only for the end line; a line not known to a model is dropped, since
        // a current model lets nothing through to other kinds.
        if (level_fieldline(r, w, W_endmodelfield, W_endmodel, ended) && ended)
            r.model = -1;
        break;
    }
}

static void level_beginactor(levelreader &r)
{
    zo_tbase *base = r.base;
    int32_t i = r.actors.find(base, r.text(1));
    if (i < 0) {
        // Clears the current actor too, so that the lines of this block are not applied to an
        // actor left open before it.
        if (zo_base_getnbmodel(base) <= 0) {
            r.actor = -1; // an actor stands only on a model
            return;
        }
        if (!r.room((int64_t)(zo_base_getnbactor(base) + 1) * (int64_t)sizeof(zo_tactor)))
            return;
        const int32_t count = zo_base_getnbactor(base);
        // Made with zeros after the name; the modelname, firstpos and firstang lines that follow
        // fill in the real values.
        zo_base_insertactor(base, r.text(1), 0, 0.0f, 0.0f, 0.0f, 0, 0, 0);
        if (zo_base_getnbactor(base) == count)
            return;
        i = count;
        r.actors.add(i, r.text(1));
    }
    r.actor = i;
}

static bool level_actorline(levelreader &r, levelword w)
{
    zo_tactor *a = zo_base_getindexedactor(r.base, r.actor);
    switch (w) {
    case W_name: {
        std::string before = zo_actor_getname(a);
        zo_actor_setname(a, r.text(1));
        r.actors.rename(r.base, r.actor, before.c_str(), zo_actor_getname(a));
        return true;
    }
    case W_modelname: {
        const int32_t model = r.models.find(r.base, r.text(1));
        // A name that matches no model leaves the actor on the model it has. The lookup includes
        // models made earlier in the same import.
        if (model >= 0)
            zo_actor_setmodelindex(r.base, a, model);
        return true;
    }
    case W_classname:
        zo_actor_setclassname(a, r.text(1));
        return true;
    case W_firstpos:
        zo_actor_setfirstpos(a, r.real(1), r.real(2), r.real(3));
        return true;
    case W_firstang:
        zo_actor_setfirstang(a, r.integer(1), r.integer(2), r.integer(3));
        return true;
    case W_beginactorfield:
        level_beginfield<zo_tactor>(r, a, &zo_actor_getfield, &zo_actor_setfield);
        return true;
    default: {
        bool ended = false;
        const bool taken = level_fieldline(r, w, W_endactorfield, W_endactor, ended);
        if (ended)
            r.actor = -1;
        // False lets level_readline offer the line to the later kinds.
        return taken;
    }
    }
}

static void level_beginlight(levelreader &r)
{
    zo_tbase *base = r.base;
    int32_t i = r.lights.find(base, r.text(1));
    if (i < 0) {
        if (!r.room((int64_t)(zo_base_getnblight(base) + 1) * (int64_t)sizeof(zo_tlight)))
            return;
        const int32_t count = zo_base_getnblight(base);
        zo_base_insertlight(base, r.text(1));
        // As with models, an unchanged count means no light was added, and a new one is expected
        // at the old count.
        if (zo_base_getnblight(base) == count)
            return;
        i = count;
        r.lights.add(i, r.text(1));
    }
    r.light = i;
}

// A role flag of a light: 0 clears it, anything else sets it.
static void level_lightrole(zo_tlight *l, bool on, zo_tlight *(*set)(zo_tlight *),
                            zo_tlight *(*unset)(zo_tlight *))
{
    if (on)
        set(l);
    else
        unset(l);
}

static bool level_lightline(levelreader &r, levelword w)
{
    zo_tlight *l = zo_base_getindexedlight(r.base, r.light);
    switch (w) {
    case W_name: {
        std::string before = zo_light_getname(l);
        zo_light_setname(l, r.text(1));
        r.lights.rename(r.base, r.light, before.c_str(), zo_light_getname(l));
        return true;
    }
    case W_enabled:
        level_lightrole(l, r.integer(1) != 0, &zo_light_enable, &zo_light_disable);
        return true;
    case W_projecttoworld:
        level_lightrole(l, r.integer(1) != 0, &zo_light_setworld, &zo_light_unsetworld);
        return true;
    case W_projecttoactor:
        level_lightrole(l, r.integer(1) != 0, &zo_light_setactor, &zo_light_unsetactor);
        return true;
    case W_projectshadow:
        level_lightrole(l, r.integer(1) != 0, &zo_light_setshadow, &zo_light_unsetshadow);
        return true;
    case W_firstpos:
        zo_light_setfirstpos(l, r.real(1), r.real(2), r.real(3));
        return true;
    case W_radius:
        zo_light_setradius(l, r.real(1));
        return true;
    case W_color:
        zo_light_setcolor(l, r.integer(1), r.integer(2), r.integer(3));
        return true;
    case W_beginlightfield:
        level_beginfield<zo_tlight>(r, l, &zo_light_getfield, &zo_light_setfield);
        return true;
    default: {
        bool ended = false;
        const bool taken = level_fieldline(r, w, W_endlightfield, W_endlight, ended);
        if (ended)
            r.light = -1;
        return taken;
    }
    }
}

// Value 2 of a shadow's name lines: the object name, without the "string::" some
// writers put in front of it.
static const char *level_shadowobject(levelreader &r)
{
    const char *object = r.text(2);
    // Without the terminator, 8 characters. "String::lamp" gives "lamp", while "string:lamp" fails
    // at its eighth character and is returned whole. The result points into value 2 and is good
    // only until the next line is split.
    const size_t n = sizeof level_shadowprefix - 1;
    for (size_t i = 0; i < n; i++) {
        const char c = object[i]; // the terminator ends the loop as a mismatch
        if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != level_shadowprefix[i])
            return object;
    }
    return object + n;
}

static void level_beginshadow(levelreader &r)
{
    zo_tbase *base = r.base;
    const char *object = level_shadowobject(r);
    int32_t i = zo_base_getshadowindex(base, r.text(1), object);
    if (i < 0) {
        if (!r.room((int64_t)(zo_base_getnbshadow(base) + 1) * (int64_t)sizeof(zo_tbaseshadow)))
            return;
        zo_base_insertshadow(base, r.text(1), object);
        // The entry is looked up again and not assumed to be the last. If the insertion added
        // nothing, the index is negative and no shadow becomes current.
        i = zo_base_getshadowindex(base, r.text(1), object);
    }
    r.shadow = i;
}

static bool level_shadowline(levelreader &r, levelword w)
{
    zo_tbase *base = r.base;
    const int32_t i = r.shadow;
    switch (w) {
    case W_target: {
        // renaming drops another entry of the same pair: the entry is found again
        const char *object = level_shadowobject(r);
        zo_base_setshadowname(base, i, r.text(1), object);
        r.shadow = zo_base_getshadowindex(base, r.text(1), object);
        return true;
    }
    case W_material:
        zo_base_setshadowmaterialname(base, i, r.text(1));
        return true;
    case W_render:
        zo_base_setshadowrender(base, i, r.integer(1));
        return true;
    case W_pos:
        zo_base_setshadowpos(base, i, r.real(1), r.real(2), r.real(3));
        return true;
    case W_ang:
        zo_base_setshadowang(base, i, r.integer(1), r.integer(2), r.integer(3));
        return true;
    case W_color:
        zo_base_setshadowcolor(base, i, r.integer(1), r.integer(2), r.integer(3), r.integer(4));
        return true;
    case W_endshadow:
        r.shadow = -1;
        return true;
    default:
        return false;
    }
}

static void level_beginbitmap(levelreader &r)
{
    zo_tbase *base = r.base;
    zo_tmaterial3d *m = zo_base_getnamedbitmapmaterial3d(base, r.text(1));
    if (!m) {
        // The memory asked for is that of the pixels: 256 x 256 at 16 bits is 131072 bytes.
        const int64_t pixels = (int64_t)LEVEL_PICTURESIDE * LEVEL_PICTURESIDE;
        if (!r.room(pixels * (LEVEL_PICTUREBITS / 8)))
            return;
        const int32_t count = zo_base_getnbbitmap(base);
        zo_base_insertbitmap(base, zo_bitmap_create(r.text(1), LEVEL_PICTURESIDE, LEVEL_PICTURESIDE,
                                                    LEVEL_PICTUREBITS));
        if (zo_base_getnbbitmap(base) == count)
            return;
        m = zo_base_getindexedbitmapmaterial3d(base, count);
    }
    r.bitmap = m;
    // Done for found and new materials alike. The type lines only ever switch a type on, so
    // without this a type the file marks with 0 would survive from the base.
    zo_material3d_disableanimation(m);
}

static bool level_bitmapline(levelreader &r, levelword w)
{
    zo_tmaterial3d *m = r.bitmap;
    const int32_t v = r.integer(1);
    switch (w) {
    case W_name:
        zo_bitmap_setname(zo_material3d_getbitmap(m), r.text(1));
        return true;
    case W_animationtypeblock:
        if (v != 0)
            zo_material3d_setanimationtypeblock(m);
        return true;
    case W_animationtypescroll:
        if (v != 0)
            zo_material3d_setanimationtypescroll(m);
        return true;
    case W_animationtypewave:
        if (v != 0)
            zo_material3d_setanimationtypewave(m);
        return true;
    case W_animationtypetexture:
        if (v != 0)
            zo_material3d_setanimationtypetexture(m);
        return true;
    case W_animationspeed:
        zo_material3d_setanimationspeed(m, v);
        return true;
    case W_animationsize:
        zo_material3d_setanimationsize(m, v, r.integer(2));
        return true;
    case W_mipmap:
        zo_material3d_setmipmap(m, v);
        return true;
    case W_filtering:
        zo_material3d_setfiltering(m, v);
        return true;
    case W_compression:
        zo_material3d_setcompression(m, v);
        return true;
    case W_dynamic:
        zo_material3d_setdynamic(m, v);
        return true;
    case W_endbitmap:
        r.bitmap = nullptr;
        return true;
    default:
        return false;
    }
}

// Paths, graphs and event boxes are objects of their own, held by pointer. A missing one is
// created and given its name before it is put into the base, and no count check is needed as with
// the by-value tables.
static void level_beginpath(levelreader &r)
{
    zo_tpath *p = zo_base_getnamedpath(r.base, r.text(1));
    if (!p) {
        if (!r.room((int64_t)sizeof(zo_tpath)))
            return;
        p = zo_path_new();
        zo_path_setname(p, r.text(1));
        zo_base_insertpath(r.base, p);
    }
    r.path = p;
}

// "key": index 0 empties the path first; the path grows to the index in one step, the
// new keys zeroed as insertion makes them. Indices below 0 or above LEVEL_MAXKEY are
// ignored.
static void level_readpathkey(levelreader &r)
{
    zo_tpath *p = r.path;
    const int32_t i = r.integer(1);
    if (i < 0 || i > LEVEL_MAXKEY)
        return;
    // Makes the file's keys replace the old ones: a base path of 10 keys read from a block of keys
    // 0 to 3 ends with 4, not with 6 stale keys behind them.
    if (i == 0)
        zo_path_deleteall(p);
    // Index 5 on a path of 2 keys allocates 6, copies the 2 and leaves keys 2 to 4 at zero until
    // lines of their own arrive. Keys listed in order grow the array by one on each line.
    if (p->nbkey <= i) {
        const int64_t bytes = (int64_t)(i + 1) * (int64_t)sizeof(zo_tpathkey);
        if (!r.room(bytes))
            return;
        auto *keys = (zo_tpathkey *)zo_mem_clearallocdebug((int32_t)bytes, level_source, __LINE__);
        // An empty path may have no array to copy. Otherwise the old keys must be copied before
        // their memory is released.
        if (p->key) {
            std::memcpy(keys, p->key, sizeof(zo_tpathkey) * (size_t)p->nbkey);
            zo_mem_deallocdebug(p->key, level_source, __LINE__);
        }
        p->key = keys;
        p->nbkey = i + 1;
    }
    zo_path_setkey(p, i, r.real(2), r.real(3), r.real(4), r.integer(5), r.integer(6), r.integer(7));
}

static bool level_pathline(levelreader &r, levelword w)
{
    switch (w) {
    case W_name:
        zo_path_setname(r.path, r.text(1));
        return true;
    case W_animationspeed:
        zo_path_setanimationspeed(r.path, r.integer(1));
        return true;
    case W_key:
        level_readpathkey(r);
        return true;
    case W_endpath:
        r.path = nullptr;
        return true;
    default:
        return false;
    }
}

static void level_beginpathfind(levelreader &r)
{
    zo_tpathfind *g = zo_base_getnamedpathfind(r.base, r.text(1));
    if (!g) {
        if (!r.room((int64_t)sizeof(zo_tpathfind)))
            return;
        g = zo_pathfind_new();
        zo_pathfind_setname(g, r.text(1));
        zo_base_insertpathfind(r.base, g);
    }
    r.graph = g;
    // Node lines that come before the first node of this graph must not reach a node index left
    // over from another one.
    r.node = -1;
    // Old links are dropped so that the links in the file replace them; the nodes stay and are
    // matched by name. A link not listed in the file is therefore gone after the import.
    zo_pathfind_unlinkall(g);
    level_indexnodes(r);
}

static void level_readnode(levelreader &r)
{
    zo_tpathfind *g = r.graph;
    int32_t i = level_findnode(r, r.text(1));
    if (i < 0) {
        const int64_t n = zo_pathfind_getnbnode(g);
        if (!r.room((n + 1) * (int64_t)sizeof(zo_tpathfindnode)))
            return;
        zo_pathfind_insertnode(g);
        // A new node is the last one, so its index is the new count less one.
        i = zo_pathfind_getnbnode(g) - 1;
        zo_pathfind_setnodename(g, i, r.text(1));
        // Added at once, so that a later link or a repeated node line in this block finds it. A
        // second node line of the same name goes back to the first node and makes no other.
        r.nodes.emplace(level_foldnode(r, zo_pathfind_getnodename(g, i)), i);
    }
    r.node = i;
}

static void level_readnodelink(levelreader &r)
{
    const int32_t from = level_findnode(r, r.text(1));
    const int32_t to = level_findnode(r, r.text(2));
    // A link naming an unknown node is ignored, which is why links have to follow the nodes they
    // join.
    if (from < 0 || to < 0)
        return;
    const int64_t links = zo_pathfind_getnodenblink(r.graph, from);
    if (!r.room((links + 1) * (int64_t)sizeof(zo_tpathfindlink)))
        return;
    zo_pathfind_linknode(r.graph, from, to, r.real(3));
}

// The way table holds one row of every node for every node.
static void level_endpathfind(levelreader &r)
{
    // The count is taken in 64 bits before it is squared: 100 nodes need 10,000 entries, and large
    // graphs would overflow 32 bits. The table is built only here, when all nodes and links are
    // in; a block without its end line gets none.
    const int64_t n = zo_pathfind_getnbnode(r.graph);
    if (r.room(n * n * (int64_t)sizeof(zo_tpathfindway)))
        zo_pathfind_buildway(r.graph);
    // The graph is closed even when the memory was refused; only the building of the table is
    // skipped.
    r.graph = nullptr;
    r.node = -1;
    r.nodes.clear();
}

static bool level_pathfindline(levelreader &r, levelword w)
{
    zo_tpathfind *g = r.graph;
    switch (w) {
    case W_name:
        zo_pathfind_setname(g, r.text(1));
        return true;
    case W_node:
        level_readnode(r);
        return true;
    case W_nodelink:
        level_readnodelink(r);
        return true;
    case W_endpathfind:
        level_endpathfind(r);
        return true;
    default:
        break;
    }
    // The lines below describe a node and need one to be current. Before the first node line they
    // are not taken, which also keeps -1 from being used as an index.
    if (r.node < 0)
        return false;
    switch (w) {
    case W_nodeid:
        zo_pathfind_setnodeid(g, r.node, r.integer(1));
        return true;
    case W_nodepos:
        zo_pathfind_setnodepos(g, r.node, r.real(1), r.real(2), r.real(3));
        return true;
    case W_noderadius:
        zo_pathfind_setnoderadius(g, r.node, r.real(1));
        return true;
    default:
        return false;
    }
}

static void level_begineventbox(levelreader &r)
{
    zo_teventbox *b = zo_base_getnamedeventbox(r.base, r.text(1));
    if (!b) {
        if (!r.room((int64_t)sizeof(zo_teventbox)))
            return;
        b = zo_eventbox_new();
        zo_eventbox_setname(b, r.text(1));
        zo_base_inserteventbox(r.base, b);
    }
    r.box = b;
}

static bool level_eventboxline(levelreader &r, levelword w)
{
    zo_teventbox *b = r.box;
    switch (w) {
    case W_name:
        zo_eventbox_setname(b, r.text(1));
        return true;
    case W_enabled:
        // Accepts the quoted number the exporter writes for boxes as well as a bare one, provided
        // the splitter removes the quotes.
        if (r.integer(1) != 0)
            zo_eventbox_enable(b);
        else
            zo_eventbox_disable(b);
        return true;
    case W_firstpos:
        zo_eventbox_setfirstpos(b, r.real(1), r.real(2), r.real(3));
        return true;
    case W_type:
        zo_eventbox_settype(b, r.integer(1));
        return true;
    case W_radius:
        zo_eventbox_setradius(b, r.real(1));
        return true;
    case W_size:
        zo_eventbox_setsize(b, r.real(1), r.real(2), r.real(3));
        return true;
    case W_angle:
        zo_eventbox_setang(b, r.integer(1), r.integer(2), r.integer(3));
        return true;
    case W_collisionid:
        zo_eventbox_setcollisionid(b, r.integer(1));
        return true;
    case W_begineventboxfield:
        level_beginfield<zo_teventbox>(r, b, &zo_eventbox_getfield, &zo_eventbox_setfield);
        return true;
    default: {
        bool ended = false;
        const bool taken = level_fieldline(r, w, W_endeventboxfield, W_endeventbox, ended);
        // The end line counts only once the box's field block is closed; until then the box stays
        // current.
        if (ended)
            r.box = nullptr;
        return taken;
    }
    }
}

// One line through the rules in their order: a begin line is taken only while no
// object of an earlier kind is current ("beginmodel" always), and a current model
// takes every other line.
static void level_readline(levelreader &r, levelword w)
{
    if (w == W_beginmodel) {
        level_beginmodel(r);
        return;
    }
    // Checked right after beginmodel, so nothing below runs until endmodel has closed the model.
    if (r.model >= 0) {
        level_modelline(r, w);
        return;
    }
    if (w == W_beginactor) {
        level_beginactor(r);
        return;
    }
    // A line the actor does not take goes on down the chain, where an open object of a later kind
    // may claim it. The order of these tests therefore decides who gets shared keywords such as
    // name or firstpos.
    if (r.actor >= 0 && level_actorline(r, w))
        return;
    // Gathers whether any kind above is still open. It is worked out after the actor has had the
    // line, so an end line that closes the actor has already taken effect.
    bool earlier = r.actor >= 0;
    if (w == W_beginlight) {
        // With an earlier kind still open, the begin line is used up without effect, so a block
        // has to be closed before one of a later kind can start. The begin lines below follow the
        // same rule.
        if (!earlier)
            level_beginlight(r);
        return;
    }
    if (r.light >= 0 && level_lightline(r, w))
        return;
    earlier = earlier || r.light >= 0;
    if (w == W_beginshadow) {
        if (!earlier)
            level_beginshadow(r);
        return;
    }
    if (r.shadow >= 0 && level_shadowline(r, w))
        return;
    earlier = earlier || r.shadow >= 0;
    if (w == W_beginbitmap) {
        if (!earlier)
            level_beginbitmap(r);
        return;
    }
    if (r.bitmap && level_bitmapline(r, w))
        return;
    earlier = earlier || r.bitmap;
    if (w == W_beginpath) {
        if (!earlier)
            level_beginpath(r);
        return;
    }
    if (r.path && level_pathline(r, w))
        return;
    earlier = earlier || r.path;
    if (w == W_beginpathfind) {
        if (!earlier)
            level_beginpathfind(r);
        return;
    }
    if (r.graph && level_pathfindline(r, w))
        return;
    earlier = earlier || r.graph;
    if (w == W_begineventbox) {
        if (!earlier)
            level_begineventbox(r);
        return;
    }
    // The last kind in the chain: a line it does not take is dropped.
    if (r.box)
        level_eventboxline(r, w);
}

// The line's keyword and values into the reader; the keyword's word, W_NONE for a line
// without a known keyword.
static levelword level_split(levelreader &r, const char *line)
{
    zo_tvubfields fields;
    zo_vub_fieldsstart(&fields, line);
    // Anything past the eighth value is not read.
    for (int32_t n = 0; n < LEVEL_MAXVALUES; n++)
        if (zo_vub_nextfield(&fields, r.value[n]) < 0) {
            // Blanks the values the line does not have, or those of the previous line would show
            // through: mass(3) fills fields 0 and 1 and empties 2 to 8.
            for (; n < LEVEL_MAXVALUES; n++)
                r.value[n][0] = 0;
            break;
        }
    return r.value[0][0] ? level_lookup(r.value[0]) : W_NONE;
}

static void level_read(levelreader &r, const uint8_t *bytes, int32_t size)
{
    char line[ZO_BASEED_TEXTSIZE];
    int32_t position = 0;
    // position carries the place in the text from one call to the next. The loop ends when no
    // further line is delivered or as soon as memory has been refused.
    while (!r.refused && zo_vub_readvirtualrawline(bytes, size, line, &position) == 0) {
        const levelword w = level_split(r, line);
        // Blank lines and unknown keywords have no word and change nothing, so a file with
        // additional keywords can still be read.
        if (w != W_NONE)
            level_readline(r, w);
    }
}

void zo_baseed_importlevel()
{
    zo_tbase *base = ptr_tbaseed->base;
    if (!base)
        return;
    char name[LEVEL_NAMESIZE];
    level_filename(base, name);
    const int32_t size = zo_file_getsize(name);
    // A missing or empty level file is passed over without a message from here, and the base stays
    // as it is. The memory check covers the buffer for the whole file; the objects made from it
    // are checked one by one in the reader.
    if (size <= 0 || !zo_lowmem_canload(level_importname, name, size))
        return;
    int32_t h = -1;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return;
    auto *bytes = (uint8_t *)zo_mem_allocdebug(size, level_source, __LINE__);
    const int32_t got = zo_file_read(h, bytes, size);
    zo_file_close(h);
    levelreader r{base, name};
    // Only the bytes really read are parsed, so after a short read the unfilled end of the buffer
    // is never looked at; a failed read counts as no text.
    level_read(r, bytes, got > 0 ? got : 0);
    // Released only now, because level_read fetches each line from this buffer.
    zo_mem_deallocdebug(bytes, level_source, __LINE__);
}
