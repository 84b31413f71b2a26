// Building render geometry from a scene: faces grouped into face lists by render type,
// material and alpha, cut into triangles, fans or strips. The strip builder keeps the
// strips in list order and finds the candidates of each join through a grid of cells
// over the object's points, since two vertices match only within the welding size.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"

static const char build_source[] = "zo_geom";

namespace
{

using Vertices = std::vector<zo_tgeomvertex>;

// Vertices match when all eight attributes differ by strictly less than the size.
bool match(const zo_tgeomvertex &a, const zo_tgeomvertex &b, float size)
{
    const float d[8] = {a.x - b.x, a.y - b.y, a.z - b.z, a.r - b.r,
                        a.g - b.g, a.b - b.b, a.u - b.u, a.v - b.v};
    for (float x : d)
        if (!(std::fabs(x) < size))
            return false;
    return true;
}

// The cells of an object's points, for matching strip vertices. Cells are twice the
// welding size wide: a vertex within the size of another lies in the other's cell or in
// its neighbour on the nearer side, per axis (both neighbours when it sits at the middle
// of its cell, where rounding could mislead). A strip vertex stands at its point, so each
// point keeps its own cell and the cells around it that hold some point: the only cells
// a strip can be indexed in.
class PointCells
{
public:
    PointCells(const zo_tobj3d *o, float size)
    {
        if (!o || !(size > 0.0f) || o->nbpoint <= 0)
            return;
        const double w = 2.0 * (double)size;
        const size_t n = (size_t)o->nbpoint;
        std::vector<uint64_t> sets(n);
        m_home.resize(n);
        for (size_t p = 0; p < n; p++) {
            sets[p] = spreadof(&o->point[p * 3], w);
            m_home[p] = addcell(homekey(sets[p]));
        }
        m_first.resize(n + 1);
        for (size_t p = 0; p < n; p++) {
            m_first[p] = (int32_t)m_around.size();
            uint64_t keys[27];
            const int32_t k = cellsof(sets[p], keys);
            for (int32_t i = 0; i < k; i++) {
                const int32_t c = findcell(keys[i]);
                if (c >= 0)
                    m_around.push_back(c);
            }
        }
        m_first[n] = (int32_t)m_around.size();
        m_heads.assign(m_keys.size() ? m_nbcell : 0, Heads{-1, {-1, -1, -1}});
    }

    bool usable() const { return !m_home.empty(); }
    int32_t home(int32_t point) const { return m_home[(size_t)point]; }
    const int32_t *aroundbegin(int32_t point) const
    {
        return &m_around[(size_t)m_first[(size_t)point]];
    }
    const int32_t *aroundend(int32_t point) const
    {
        return m_around.data() + m_first[(size_t)point + 1];
    }

    // Each cell's index entries, per kind, of the strip builder that wrote them last: one
    // face list is filled at a time, so builders take turns and a builder's own turn
    // starts from empty lists.
    struct Heads {
        int32_t owner;
        int32_t entry[3];
    };
    std::vector<Heads> m_heads;
    int32_t m_nextowner = 0;

private:
    std::vector<int32_t> m_home, m_first, m_around;
    std::vector<uint64_t> m_keys; // open-addressed table of cell keys, FREE when unused
    std::vector<int32_t> m_cell;  // the cell of each key
    size_t m_nbcell = 0;
    int32_t m_bits = 0;
    static constexpr uint64_t FREE = ~0ull;
    static constexpr int32_t AXISBITS = 19;
    static constexpr uint64_t AXISMASK = (1u << AXISBITS) - 1;
    // the side of a set's axis holding its second cell
    enum Side : uint64_t { BELOW = 0, ABOVE = 1, BOTH = 2 };

    // The floor of x, rounded through an integer (exact below 2^53) rather than a
    // library call.
    static double scaled(double x)
    {
        if (!(x > -2e15 && x < 2e15))
            return 0.0; // values this far out (or not numbers) match nothing close
        double f = (double)(int64_t)x;
        if (f > x)
            f -= 1.0;
        return f > -1e15 && f < 1e15 ? f : 0.0;
    }

    static uint64_t axiscell(double f) { return (uint64_t)(int64_t)f & AXISMASK; }

    // A point's cell and the side of its second cell per axis, in 19 + 2 bits each.
    static uint64_t spreadof(const float *c, double w)
    {
        uint64_t set = 0;
        for (int32_t a = 0; a < 3; a++) {
            const double x = (double)c[a] / w, f = scaled(x), frac = x - f;
            const uint64_t side = frac < 0.5 - 1e-6 ? BELOW : frac > 0.5 + 1e-6 ? ABOVE : BOTH;
            set |= (axiscell(f) | side << AXISBITS) << (21 * a);
        }
        return set;
    }

    static uint64_t key(uint64_t x, uint64_t y, uint64_t z)
    {
        return x | y << AXISBITS | z << (2 * AXISBITS);
    }

    static uint64_t homekey(uint64_t set)
    {
        return key(set & AXISMASK, set >> 21 & AXISMASK, set >> 42 & AXISMASK);
    }

    // The keys of the cells a point of the set can match in: 8, 12, 18 or 27 of them.
    static int32_t cellsof(uint64_t set, uint64_t keys[27])
    {
        uint64_t cells[3][3];
        int32_t count[3];
        for (int32_t a = 0; a < 3; a++) {
            const uint64_t part = set >> (21 * a), cell = part & AXISMASK;
            const uint64_t side = part >> AXISBITS & 3;
            cells[a][0] = cell;
            cells[a][1] = (cell + (side == ABOVE ? 1 : AXISMASK)) & AXISMASK;
            cells[a][2] = (cell + 1) & AXISMASK;
            count[a] = side == BOTH ? 3 : 2;
        }
        int32_t n = 0;
        for (int32_t i = 0; i < count[0]; i++)
            for (int32_t j = 0; j < count[1]; j++)
                for (int32_t l = 0; l < count[2]; l++)
                    keys[n++] = key(cells[0][i], cells[1][j], cells[2][l]);
        return n;
    }

    size_t slotof(uint64_t k) const
    {
        return (size_t)((k * 0x9E3779B97F4A7C15ull) >> (64 - m_bits));
    }

    int32_t findcell(uint64_t k) const
    {
        const size_t mask = m_keys.size() - 1;
        for (size_t h = slotof(k);; h = (h + 1) & mask) {
            if (m_keys[h] == k)
                return m_cell[h];
            if (m_keys[h] == FREE)
                return -1;
        }
    }

    int32_t addcell(uint64_t k)
    {
        if ((m_nbcell + 1) * 2 > m_keys.size()) {
            std::vector<uint64_t> keys;
            std::vector<int32_t> cells;
            keys.swap(m_keys);
            cells.swap(m_cell);
            m_bits = m_bits ? m_bits + 1 : 10;
            m_keys.assign((size_t)1 << m_bits, FREE);
            m_cell.assign((size_t)1 << m_bits, -1);
            for (size_t i = 0; i < keys.size(); i++)
                if (keys[i] != FREE)
                    put(keys[i], cells[i]);
        }
        const int32_t found = findcell(k);
        if (found >= 0)
            return found;
        put(k, (int32_t)m_nbcell);
        return (int32_t)m_nbcell++;
    }

    void put(uint64_t k, int32_t cell)
    {
        const size_t mask = m_keys.size() - 1;
        size_t h = slotof(k);
        while (m_keys[h] != FREE)
            h = (h + 1) & mask;
        m_keys[h] = k;
        m_cell[h] = cell;
    }
};

// A strip's vertices sit in the builder's arena at [at, at + n), with room up to at + cap.
struct Strip {
    int64_t order; // place in the list; a merged strip keeps the second strip's place
    bool alive;
    uint32_t at, n, cap;
    int32_t first, last[2]; // cells of the first and the last two vertices
};

// The strips of one face list, with each strip indexed in the cells of its first, last
// and (for lone triangles) every vertex. A lookup reads the cells around the vertex
// looked for. Entries are checked when read: a stale one costs a test, never a wrong
// answer.
class StripBuilder
{
public:
    StripBuilder(float size, PointCells *cells) : m_size(size), m_cells(cells)
    {
        if (m_cells)
            m_owner = m_cells->m_nextowner++;
    }
    StripBuilder(StripBuilder &&) = default;

    bool empty() const { return m_live == 0; }

    // Adds triangle t (flags ignored) by the join, extend, append and merge rules. Its
    // vertices stand at their points.
    void add(const zo_tgeomvertex t[3], int32_t channel)
    {
        zo_tgeomvertex tri[3] = {t[0], t[1], t[2]};
        for (auto &x : tri)
            x.channel = channel;
        if (!joinlone(tri) && !extend(tri))
            append(tri);
        merge();
    }

    // The strips in list order; with movelone, three-vertex strips go to lone instead.
    void collect(Vertices &strips, Vertices *lone)
    {
        // ids grow with the list order (see append and join)
        for (const Strip &s : m_strips) {
            if (!s.alive)
                continue;
            Vertices &out = lone && s.n == 3 ? *lone : strips;
            out.insert(out.end(), verts(s), verts(s) + s.n);
        }
    }

private:
    enum Kind { LONE, FIRST, LAST };
    // An index entry: a strip entered in a cell.
    struct Entry {
        int32_t cell;
        int32_t id;
        int32_t next; // next entry of the cell and kind, -1 at the end
    };

    float m_size;
    PointCells *m_cells;
    int32_t m_owner = -1;
    int64_t m_nextorder = 0;
    int32_t m_live = 0;
    int32_t m_lastid = -1; // the strip last in list order
    int32_t m_nblone = 0;  // live strips of three vertices
    std::vector<Strip> m_strips;
    std::unique_ptr<zo_tgeomvertex[]> m_arena; // slots left unset until written
    size_t m_arenasize = 0, m_used = 0;        // arena slots held, handed out
    std::vector<Entry> m_entries;
    int32_t m_freeentry = -1; // chain of entries dropped, through next
    std::vector<int32_t> m_dirty;
    std::vector<int32_t> m_found; // answer of the last candidate search

    bool usable() const { return m_size > 0.0f && m_cells && m_cells->usable(); }

    zo_tgeomvertex *verts(const Strip &s) { return &m_arena[s.at]; }
    const zo_tgeomvertex *verts(const Strip &s) const { return &m_arena[s.at]; }

    // Room for n vertices in a fresh stretch at the arena's end, twice what is asked so
    // a growing strip moves a logarithmic number of times.
    uint32_t reserve(uint32_t n, uint32_t &cap)
    {
        const size_t at = m_used;
        cap = n < 4 ? 4 : 2 * n;
        use(at + cap);
        return (uint32_t)at;
    }

    // Makes the first n slots of the arena used, doubling it at least when it grows.
    void use(size_t n)
    {
        if (n > m_arenasize) {
            const size_t size = std::max(n, 2 * m_arenasize);
            std::unique_ptr<zo_tgeomvertex[]> arena(new zo_tgeomvertex[size]);
            std::copy(m_arena.get(), m_arena.get() + m_used, arena.get());
            m_arena.swap(arena);
            m_arenasize = size;
        }
        m_used = n;
    }

    void push(Strip &s, const zo_tgeomvertex &v)
    {
        if (s.n == s.cap) {
            if (s.at + s.cap == m_used) {
                use(m_used + s.cap);
                s.cap *= 2;
            } else {
                uint32_t cap;
                const uint32_t at = reserve(s.n + 1, cap);
                std::copy(verts(s), verts(s) + s.n, &m_arena[at]);
                s.at = at;
                s.cap = cap;
            }
        }
        m_arena[s.at + s.n++] = v;
    }

    PointCells::Heads &heads(int32_t cell)
    {
        PointCells::Heads &h = m_cells->m_heads[(size_t)cell];
        if (h.owner != m_owner)
            h = PointCells::Heads{m_owner, {-1, -1, -1}};
        return h;
    }

    void index(Kind kind, int32_t cell, int32_t id)
    {
        int32_t &head = heads(cell).entry[kind];
        if (head >= 0 && m_entries[(size_t)head].id == id)
            return;
        int32_t e = m_freeentry;
        if (e >= 0) {
            m_freeentry = m_entries[(size_t)e].next;
            m_entries[(size_t)e] = Entry{cell, id, head};
        } else {
            e = (int32_t)m_entries.size();
            m_entries.push_back(Entry{cell, id, head});
        }
        head = e;
    }

    // Whether the strip still has the indexed vertex in the cell: entries of strips merged
    // away, grown past their lone triangle or past the cell are dropped as they are met.
    bool stillindexed(Kind kind, const Entry &e) const
    {
        const Strip &s = m_strips[(size_t)e.id];
        if (!s.alive)
            return false;
        if (kind == LONE)
            return s.n == 3;
        if (kind == FIRST)
            return s.first == e.cell;
        return s.last[0] == e.cell || s.last[1] == e.cell;
    }

    // Appends the live strips entered in the cells around the vertex to the answer.
    void gather(Kind kind, const zo_tgeomvertex &v)
    {
        const int32_t *end = m_cells->aroundend(v.point);
        for (const int32_t *c = m_cells->aroundbegin(v.point); c != end; c++) {
            PointCells::Heads &h = m_cells->m_heads[(size_t)*c];
            if (h.owner != m_owner)
                continue;
            int32_t *link = &h.entry[kind];
            while (*link >= 0) {
                Entry &e = m_entries[(size_t)*link];
                if (stillindexed(kind, e)) {
                    m_found.push_back(e.id);
                    link = &e.next;
                } else {
                    const int32_t dropped = *link;
                    *link = e.next;
                    e.next = m_freeentry;
                    m_freeentry = dropped;
                }
            }
        }
    }

    // Live strips indexed in the cells around the vertices, in list order, once each.
    const std::vector<int32_t> &candidates(Kind kind, const zo_tgeomvertex *a,
                                           const zo_tgeomvertex *b = nullptr)
    {
        m_found.clear();
        if (!usable())
            return m_found;
        gather(kind, *a);
        if (b)
            gather(kind, *b);
        // ids grow with the list order (see append and join), so they sort as plain numbers
        if (m_found.size() > 1) {
            std::sort(m_found.begin(), m_found.end());
            m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
        }
        return m_found;
    }

    // Indexes the strip's first and last two vertices after a change. An entry is dropped
    // only once its cell no longer holds the vertex, so a cell the strip kept since its
    // last indexing still has its entry: only the cells it newly reaches are written.
    void indexstrip(int32_t id, bool fresh)
    {
        Strip &s = m_strips[(size_t)id];
        if (!usable()) {
            m_dirty.push_back(id);
            return;
        }
        const zo_tgeomvertex *v = verts(s);
        const int32_t first = m_cells->home(v[0].point);
        const int32_t last[2] = {m_cells->home(v[s.n - 2].point), m_cells->home(v[s.n - 1].point)};
        if (fresh || first != s.first)
            index(FIRST, first, id);
        for (int32_t k : last)
            if (fresh || (k != s.last[0] && k != s.last[1]))
                index(LAST, k, id);
        s.first = first;
        s.last[0] = last[0];
        s.last[1] = last[1];
        if (s.n == 3) {
            index(LONE, first, id);
            index(LONE, last[0], id);
            index(LONE, last[1], id);
        }
        m_dirty.push_back(id);
    }

    // A lone triangle S with a rotation pair where t1 matches S1 and t2 matches S0
    // becomes the strip t0, t1, t2, S2.
    bool joinlone(const zo_tgeomvertex t[3])
    {
        if (m_nblone == 0)
            return false;
        // the two corners that must match hold t[0] or t[1] in every rotation
        for (int32_t id : candidates(LONE, &t[0], &t[1])) {
            Strip &s = m_strips[(size_t)id];
            if (s.n != 3)
                continue;
            zo_tgeomvertex *S = verts(s);
            for (int32_t rs = 0; rs < 3; rs++)
                for (int32_t rt = 0; rt < 3; rt++) {
                    if (!match(t[(rt + 1) % 3], S[(rs + 1) % 3], m_size) ||
                        !match(t[(rt + 2) % 3], S[rs], m_size))
                        continue;
                    zo_tgeomvertex last = S[(rs + 2) % 3];
                    last.channel = t[rt].channel;
                    last.flag = 1;
                    for (int32_t k = 0; k < 3; k++) {
                        S[k] = t[(rt + k) % 3];
                        S[k].flag = k ? 1 : 0;
                    }
                    push(s, last);
                    m_nblone--;
                    indexstrip(id, false);
                    return true;
                }
        }
        return false;
    }

    // The first strip (not the list's last) whose last two vertices P, Q take a
    // rotation of t by the parity of its length gets t2 appended.
    bool extend(const zo_tgeomvertex t[3])
    {
        if (m_live < 2)
            return false; // the list's last strip is not extended here
        // P and Q are both indexed, and one of the two corners they take is t[0] or t[1]
        for (int32_t id : candidates(LAST, &t[0], &t[1])) {
            if (id == m_lastid)
                continue;
            Strip &s = m_strips[(size_t)id];
            const zo_tgeomvertex &P = verts(s)[s.n - 2], &Q = verts(s)[s.n - 1];
            const bool even = ((s.n - 3) & 1) == 0;
            for (int32_t rt = 0; rt < 3; rt++) {
                const zo_tgeomvertex &T0 = t[rt], &T1 = t[(rt + 1) % 3];
                const bool ok = even ? match(T1, P, m_size) && match(T0, Q, m_size)
                                     : match(T0, P, m_size) && match(T1, Q, m_size);
                if (!ok)
                    continue;
                zo_tgeomvertex T2 = t[(rt + 2) % 3];
                T2.flag = 1;
                m_nblone -= s.n == 3;
                push(s, T2);
                indexstrip(id, false);
                return true;
            }
        }
        return false;
    }

    void append(const zo_tgeomvertex t[3])
    {
        m_nblone++;
        Strip s{m_nextorder++, true, 0, 3, 0, 0, {0, 0}};
        s.at = reserve(3, s.cap);
        zo_tgeomvertex *v = verts(s);
        for (int32_t k = 0; k < 3; k++) {
            v[k] = t[k];
            v[k].flag = k ? 1 : 0;
        }
        m_strips.push_back(s);
        m_live++;
        m_lastid = (int32_t)m_strips.size() - 1;
        indexstrip(m_lastid, true);
    }

    // Joins of X's last two vertices with W's first two. Only strips changed since the
    // last quiet pass can take part in one, so the pass looks at their neighbours; the
    // join taken is the one a scan in list order meets first. A strip of odd length is
    // never joined: the second strip's triangles would turn their backs.
    void merge()
    {
        while (!m_dirty.empty()) {
            int32_t bestx = -1, bestw = -1;
            auto better = [&](int32_t x, int32_t w) {
                if (x == w || !joinable(x, w))
                    return;
                if (bestx < 0 || m_strips[(size_t)x].order < m_strips[(size_t)bestx].order ||
                    (x == bestx && m_strips[(size_t)w].order < m_strips[(size_t)bestw].order)) {
                    bestx = x;
                    bestw = w;
                }
            };
            for (int32_t d : m_dirty) {
                const Strip &s = m_strips[(size_t)d];
                if (!s.alive)
                    continue;
                if (!(s.n & 1))
                    for (int32_t w : candidates(FIRST, &verts(s)[s.n - 2]))
                        better(d, w);
                for (int32_t x : candidates(LAST, &verts(s)[1]))
                    better(x, d);
            }
            if (bestx < 0) {
                m_dirty.clear();
                return;
            }
            join(bestx, bestw);
        }
    }

    bool joinable(int32_t x, int32_t w) const
    {
        const Strip &a = m_strips[(size_t)x], &b = m_strips[(size_t)w];
        if (a.n & 1)
            return false;
        const zo_tgeomvertex *av = verts(a), *bv = verts(b);
        return match(bv[0], av[a.n - 2], m_size) && match(bv[1], av[a.n - 1], m_size);
    }

    // X (even length) followed by W: X without its last two vertices, then all of W
    // with its first flag 1, in W's place. The result is written where room allows:
    // after X's kept part, before W's vertices, or else in a fresh stretch.
    void join(int32_t x, int32_t w)
    {
        Strip &a = m_strips[(size_t)x], &b = m_strips[(size_t)w];
        m_nblone -= b.n == 3; // the first strip, of even length, was none
        m_arena[b.at].flag = 1;
        const uint32_t keep = a.n - 2, n = keep + b.n;
        auto from = [this](uint32_t at) { return m_arena.get() + at; };
        if (n <= a.cap) {
            std::copy(from(b.at), from(b.at + b.n), from(a.at + keep));
            b.at = a.at;
            b.cap = a.cap;
        } else if (n <= b.cap) {
            std::copy_backward(from(b.at), from(b.at + b.n), from(b.at + n));
            std::copy(from(a.at), from(a.at + keep), from(b.at));
        } else {
            uint32_t cap;
            const uint32_t at = reserve(n, cap);
            std::copy(from(a.at), from(a.at + keep), from(at));
            std::copy(from(b.at), from(b.at + b.n), from(at + keep));
            b.at = at;
            b.cap = cap;
        }
        b.n = n;
        a.alive = false;
        a.n = a.cap = 0;
        m_live--;
        if (x == m_lastid) {
            // X was last, so the new last is the live strip just below it (ids follow
            // the list order)
            do
                m_lastid--;
            while (m_lastid >= 0 && !m_strips[(size_t)m_lastid].alive);
        }
        indexstrip(w, false);
    }
};

// The face list being filled, with its vertices kept in vectors until it is closed.
struct ListBuild {
    zo_tgeomfacelist head;
    Vertices triangle, fan, strip;
    StripBuilder strips;
    ListBuild(float size, PointCells *cells) : head(), strips(size, cells) {}
};

zo_txarray *tocontainer(const Vertices &v)
{
    if (v.empty())
        return nullptr;
    zo_txarray *x =
        zo_xarray_newarraydebug((int32_t)sizeof(zo_tgeomvertex), build_source, __LINE__);
    void *cells = zo_xarray_insertblockdebug(x, 0, (int32_t)v.size(), build_source, __LINE__);
    if (cells)
        memcpy(cells, v.data(), v.size() * sizeof(zo_tgeomvertex));
    return x;
}

// Closes a list into its cell: three-vertex strips move to the triangles unless the
// list is an object's last; empty lists stay null.
void closelist(ListBuild &b, zo_tgeomfacelist *cell, bool last)
{
    b.strips.collect(b.strip, last ? nullptr : &b.triangle);
    *cell = b.head;
    cell->triangle = tocontainer(b.triangle);
    cell->fan = tocontainer(b.fan);
    cell->strip = tocontainer(b.strip);
}

bool shadedbyface(int32_t rendertype)
{
    return (rendertype >= 0 && rendertype <= 6) || (rendertype >= 12 && rendertype <= 18);
}

struct FaceContext {
    const zo_tobj3d *object;
    int32_t face, channel, rendertype;
};

// Vertex of corner k of the face in the channel.
zo_tgeomvertex makevertex(const FaceContext &c, int32_t k, bool wire)
{
    const zo_tobj3dface &f = c.object->face[c.face];
    const zo_tobj3dfacepoint &p = c.object->facepoint[f.firstfacepoint + k];
    zo_tgeomvertex v{};
    v.face = c.face;
    v.facepoint = k;
    v.point = p.point;
    v.channel = c.channel;
    v.x = c.object->point[p.point * 3];
    v.y = c.object->point[p.point * 3 + 1];
    v.z = c.object->point[p.point * 3 + 2];
    const uint8_t *colour = f.color[c.channel];
    for (int32_t i = 0; i < 3; i++) {
        float *out = i == 0 ? &v.r : i == 1 ? &v.g : &v.b;
        *out = shadedbyface(c.rendertype) ? (float)colour[i + 1]
                                          : (float)p.bakedcolor[i + 1] * colour[i + 1] / 256.0f;
    }
    if (!wire) {
        v.u = p.u[c.channel];
        v.v = p.v[c.channel];
    }
    return v;
}

bool faceusable(const zo_tobj3d *o, const zo_tobj3dface &f)
{
    if (f.nbpoint < 3 || f.firstfacepoint < 0 ||
        (int64_t)f.firstfacepoint + f.nbpoint > o->nbfacepoint)
        return false;
    for (int32_t k = 0; k < f.nbpoint; k++) {
        int32_t p = o->facepoint[f.firstfacepoint + k].point;
        if (p < 0 || p >= o->nbpoint)
            return false;
    }
    return true;
}

void emitface(ListBuild &b, const FaceContext &c, int32_t mode)
{
    const zo_tobj3dface &f = c.object->face[c.face];
    const int32_t n = f.nbpoint;
    auto fantriangles = [&](bool wire) {
        for (int32_t k = 2; k < n; k++) {
            const int32_t corners[3] = {0, k - 1, k};
            for (int32_t i = 0; i < 3; i++) {
                zo_tgeomvertex v = makevertex(c, corners[i], wire);
                v.flag = i ? 1 : 0;
                b.triangle.push_back(v);
            }
        }
    };
    if (c.rendertype == 1) {
        fantriangles(true);
        return;
    }
    if (mode == ZO_GEOM_TRIANGLES) {
        fantriangles(false);
    } else if (mode == ZO_GEOM_FANS || (mode == ZO_GEOM_FANSTRIPS && n > 4)) {
        Vertices &list = n == 3 ? b.triangle : b.fan;
        for (int32_t k = 0; k < n; k++) {
            zo_tgeomvertex v = makevertex(c, k, false);
            v.flag = k ? 1 : 0;
            list.push_back(v);
        }
    } else if (mode == ZO_GEOM_STRIPS || mode == ZO_GEOM_FANSTRIPS) {
        for (int32_t k = 2; k < n; k++) {
            const zo_tgeomvertex t[3] = {makevertex(c, 0, false), makevertex(c, k - 1, false),
                                         makevertex(c, k, false)};
            b.strips.add(t, c.channel);
        }
    }
}

int32_t countprimitives(zo_txarray *x)
{
    int32_t n = 0;
    for (int32_t i = 0; x && i < x->nbcell; i++)
        n += ((zo_tgeomvertex *)x->cells)[i].flag == 0;
    return n;
}

void buildmesh(zo_tscn3d *scene, int32_t index, zo_tgeommesh *mesh, int32_t mode)
{
    const zo_tobj3d *o = &scene->obj3d[index];
    const bool wireframe = (zo_eng3d_getflag() & ZO_ENG3D_WIREFRAME) != 0;
    const float size = ptr_teng3d->weldingsize;
    mesh->objectindex = index;
    mesh->object = (zo_tobj3d *)o;
    mesh->nbface = o->nbface;
    mesh->facelist =
        zo_xarray_newarraydebug((int32_t)sizeof(zo_tgeomfacelist), build_source, __LINE__);
    // only strips look for matching vertices
    PointCells pointcells(mode == ZO_GEOM_STRIPS || mode == ZO_GEOM_FANSTRIPS ? o : nullptr, size);
    std::vector<ListBuild> lists;
    int32_t key[3] = {-1, -1, -1};
    for (int32_t ch = 0; ch < 4; ch++)
        for (int32_t i = 0; i < o->nbface; i++) {
            const zo_tobj3dface &f = o->face[i];
            if (f.nbchannel <= ch)
                continue;
            if (f.nbpoint >= 3)
                mesh->nbtriangle += f.nbpoint - 2;
            const int32_t type = wireframe ? 1 : f.rendermode[ch];
            const int32_t k[3] = {type, f.material[ch], f.color[ch][0]};
            if (lists.empty() || memcmp(k, key, sizeof key) != 0) {
                memcpy(key, k, sizeof key);
                lists.emplace_back(size, &pointcells);
                zo_tgeomfacelist &h = lists.back().head;
                h.rendertype = type;
                h.materialindex = f.material[ch];
                h.material = zo_scn3d_getindexedmaterial3d(scene, f.material[ch]);
                h.alpha = (float)f.color[ch][0];
            }
            if (faceusable(o, f))
                emitface(lists.back(), {o, i, ch, type}, mode);
        }
    if (lists.empty())
        return;
    auto *cells = (zo_tgeomfacelist *)zo_xarray_insertblockdebug(
        mesh->facelist, 0, (int32_t)lists.size(), build_source, __LINE__);
    for (size_t k = 0; cells && k < lists.size(); k++)
        closelist(lists[k], &cells[k], k + 1 == lists.size());
    if (mode == ZO_GEOM_STRIPS || mode == ZO_GEOM_FANSTRIPS) {
        mesh->nbface = 0;
        for (size_t k = 0; cells && k < lists.size(); k++)
            mesh->nbface += countprimitives(cells[k].triangle) + countprimitives(cells[k].fan) +
                            countprimitives(cells[k].strip);
    }
}

} // namespace

zo_tgeom *zo_geom_new(zo_tscn3d *scene, int32_t mode)
{
    if (!scene || mode == ZO_GEOM_NONE)
        return nullptr;
    auto *g = (zo_tgeom *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tgeom), build_source, __LINE__);
    g->scene = scene;
    g->mesh = zo_xarray_newarraydebug((int32_t)sizeof(zo_tgeommesh), build_source, __LINE__);
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        zo_tobj3d *o = &scene->obj3d[i];
        if (!zo_obj3d_isstaticgeom(o) && !zo_obj3d_isdynamicgeom(o))
            continue;
        auto *mesh = (zo_tgeommesh *)zo_xarray_insertcellenddebug(g->mesh, build_source, __LINE__);
        if (mesh)
            buildmesh(scene, i, mesh, mode);
    }
    return g;
}
