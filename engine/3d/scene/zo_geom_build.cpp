// Building render geometry from a scene: faces grouped into face lists by render type,
// material and alpha, cut into triangles, fans or strips. The strip builder keeps the
// strips in list order and finds the candidates of each join through a grid of cells
// as wide as the welding size, since two vertices match only within that size.
#include <algorithm>
#include <cmath>
#include <cstring>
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

struct Strip {
    int64_t order; // place in the list; a merged strip keeps the second strip's place
    bool alive;
    Vertices v;
    uint64_t first = 0, last[2] = {0, 0}; // cells of the first and the last two vertices
};

// The strips of one face list, with cell indexes of their first, last and (for lone
// triangles) every vertex. Index entries are checked when used: a stale one costs a
// test, never a wrong answer.
class StripBuilder
{
public:
    explicit StripBuilder(float size) : m_size(size) {}
    StripBuilder(StripBuilder &&) = default;

    bool empty() const { return m_live == 0; }

    // Adds triangle t (flags ignored) by the join, extend, append and merge rules.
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
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < (int32_t)m_strips.size(); i++)
            if (m_strips[i].alive)
                ids.push_back(i);
        std::sort(ids.begin(), ids.end(),
                  [this](int32_t a, int32_t b) { return m_strips[a].order < m_strips[b].order; });
        for (int32_t id : ids) {
            const Vertices &v = m_strips[id].v;
            Vertices &out = lone && v.size() == 3 ? *lone : strips;
            out.insert(out.end(), v.begin(), v.end());
        }
    }

private:
    using Cell = uint64_t;
    float m_size;
    int64_t m_nextorder = 0;
    int32_t m_live = 0;
    int32_t m_lastid = -1; // the strip last in list order
    int32_t m_nblone = 0;  // live strips of three vertices
    std::vector<Strip> m_strips;
    // The three indexes share one open-addressed table of cells: a cell's strips with a
    // lone triangle touching it, with their first vertex in it, with one of their last two.
    enum Kind { LONE, FIRST, LAST };
    struct CellLists {
        std::vector<int32_t> ids[3];
    };
    std::vector<Cell> m_keys;
    std::vector<int32_t> m_slots; // -1: free
    std::vector<CellLists> m_cells;
    int32_t m_bits = 0;
    std::vector<int32_t> m_dirty;
    std::vector<int32_t> m_found; // answer of the last candidate search

    bool usable() const { return m_size > 0.0f; }

    size_t home(Cell key) const { return (size_t)((key * 0x9E3779B97F4A7C15ull) >> (64 - m_bits)); }

    int32_t findcell(Cell key) const
    {
        if (m_keys.empty())
            return -1;
        const size_t mask = m_keys.size() - 1;
        for (size_t h = home(key);; h = (h + 1) & mask) {
            if (m_slots[h] < 0)
                return -1;
            if (m_keys[h] == key)
                return m_slots[h];
        }
    }

    int32_t addcell(Cell key)
    {
        int32_t found = findcell(key);
        if (found >= 0)
            return found;
        if ((m_cells.size() + 1) * 2 > m_keys.size()) {
            m_bits = m_bits ? m_bits + 1 : 10;
            m_keys.assign((size_t)1 << m_bits, 0);
            m_slots.assign((size_t)1 << m_bits, -1);
            for (size_t c = 0; c < m_cells.size(); c++)
                place(m_cellkeys[c], (int32_t)c);
        }
        m_cells.emplace_back();
        m_cellkeys.push_back(key);
        place(key, (int32_t)m_cells.size() - 1);
        return (int32_t)m_cells.size() - 1;
    }

    void place(Cell key, int32_t slot)
    {
        const size_t mask = m_keys.size() - 1;
        size_t h = home(key);
        while (m_slots[h] >= 0)
            h = (h + 1) & mask;
        m_keys[h] = key;
        m_slots[h] = slot;
    }

    std::vector<Cell> m_cellkeys; // key of each cell, for growing the table

    // Cells are twice the welding size wide: a vertex within the size of another lies in
    // the other's cell or in its neighbour on the nearer side, per axis (both neighbours
    // when it sits at the middle of its cell, where rounding could mislead).
    static uint64_t axiscell(double c) { return (uint64_t)(int64_t)c & 0x1FFFFF; }

    // The floor of c / w, rounded through an integer (exact below 2^53) rather than a
    // library call, as this runs for every vertex looked up or indexed.
    static double scaled(float c, double w)
    {
        const double x = (double)c / w;
        if (!(x > -2e15 && x < 2e15))
            return 0.0; // values this far out (or not numbers) match nothing close
        double f = (double)(int64_t)x;
        if (f > x)
            f -= 1.0;
        return f > -1e15 && f < 1e15 ? f : 0.0;
    }

    Cell cellof(const zo_tgeomvertex &v) const
    {
        const double w = 2.0 * (double)m_size;
        return axiscell(scaled(v.x, w)) | axiscell(scaled(v.y, w)) << 21 |
               axiscell(scaled(v.z, w)) << 42;
    }

    void index(Kind kind, Cell key, int32_t id)
    {
        std::vector<int32_t> &ids = m_cells[(size_t)addcell(key)].ids[kind];
        if (ids.empty() || ids.back() != id)
            ids.push_back(id);
    }

    // Whether the strip still has the indexed vertex in the cell: entries of strips merged
    // away, grown past their lone triangle or past the cell are dropped as they are met.
    bool stillindexed(Kind kind, int32_t id, Cell cell) const
    {
        const Strip &s = m_strips[id];
        if (!s.alive)
            return false;
        if (kind == LONE)
            return s.v.size() == 3;
        if (kind == FIRST)
            return s.first == cell;
        return s.last[0] == cell || s.last[1] == cell;
    }

    // Live strips indexed in the cells around the vertices, in list order, once each.
    const std::vector<int32_t> &candidates(Kind kind, const zo_tgeomvertex *const *around,
                                           int32_t n)
    {
        std::vector<int32_t> &out = m_found;
        out.clear();
        if (!usable())
            return out;
        const double w = 2.0 * (double)m_size;
        // the cells around each vertex, each cell looked at once
        Cell keys[2 * 27];
        int32_t nbkey = 0;
        for (int32_t k = 0; k < n && k < 2; k++) {
            const float c[3] = {around[k]->x, around[k]->y, around[k]->z};
            uint64_t cells[3][3];
            int32_t count[3];
            for (int32_t a = 0; a < 3; a++) {
                const double f = scaled(c[a], w), frac = (double)c[a] / w - f;
                cells[a][0] = axiscell(f);
                count[a] = 2;
                if (frac < 0.5 - 1e-6) {
                    cells[a][1] = axiscell(f - 1.0);
                } else if (frac > 0.5 + 1e-6) {
                    cells[a][1] = axiscell(f + 1.0);
                } else {
                    cells[a][1] = axiscell(f - 1.0);
                    cells[a][2] = axiscell(f + 1.0);
                    count[a] = 3;
                }
            }
            for (int32_t i = 0; i < count[0]; i++)
                for (int32_t j = 0; j < count[1]; j++)
                    for (int32_t l = 0; l < count[2]; l++)
                        keys[nbkey++] = cells[0][i] | cells[1][j] << 21 | cells[2][l] << 42;
        }
        // a cell met twice only repeats ids, which the sort below drops
        for (int32_t k = 0; k < nbkey; k++) {
            const int32_t at = findcell(keys[k]);
            if (at < 0)
                continue;
            std::vector<int32_t> &ids = m_cells[(size_t)at].ids[kind];
            size_t kept = 0;
            for (int32_t id : ids)
                if (stillindexed(kind, id, keys[k])) {
                    ids[kept++] = id;
                    out.push_back(id);
                }
            ids.resize(kept);
        }
        // ids grow with the list order (see append and join), so they sort as plain numbers
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    // Indexes the strip's first and last two vertices after a change. An entry is dropped
    // only once its cell no longer holds the vertex, so a cell the strip kept since its
    // last indexing still has its entry: only the cells it newly reaches are written.
    void indexstrip(int32_t id, bool fresh)
    {
        Strip &s = m_strips[id];
        const Vertices &v = s.v;
        if (!usable()) {
            m_dirty.push_back(id);
            return;
        }
        const Cell first = cellof(v[0]);
        const Cell last[2] = {cellof(v[v.size() - 2]), cellof(v.back())};
        if (fresh || first != s.first)
            index(FIRST, first, id);
        for (Cell k : last)
            if (fresh || (k != s.last[0] && k != s.last[1]))
                index(LAST, k, id);
        s.first = first;
        s.last[0] = last[0];
        s.last[1] = last[1];
        if (v.size() == 3)
            for (const auto &x : v)
                index(LONE, cellof(x), id);
        m_dirty.push_back(id);
    }

    static void rotate(const zo_tgeomvertex in[3], int32_t r, zo_tgeomvertex out[3])
    {
        for (int32_t k = 0; k < 3; k++)
            out[k] = in[(k + r) % 3];
    }

    // A lone triangle S with a rotation pair where t1 matches S1 and t2 matches S0
    // becomes the strip t0, t1, t2, S2.
    bool joinlone(const zo_tgeomvertex t[3])
    {
        if (m_nblone == 0)
            return false;
        // the two corners that must match hold t[0] or t[1] in every rotation
        const zo_tgeomvertex *around[2] = {&t[0], &t[1]};
        const std::vector<int32_t> &lone = candidates(LONE, around, 2);
        for (int32_t id : lone) {
            Strip &s = m_strips[id];
            if (s.v.size() != 3)
                continue;
            for (int32_t rs = 0; rs < 3; rs++) {
                zo_tgeomvertex S[3], T[3];
                rotate(s.v.data(), rs, S);
                for (int32_t rt = 0; rt < 3; rt++) {
                    rotate(t, rt, T);
                    if (!match(T[1], S[1], m_size) || !match(T[2], S[0], m_size))
                        continue;
                    zo_tgeomvertex last = S[2];
                    last.channel = T[0].channel;
                    s.v = {T[0], T[1], T[2], last};
                    m_nblone--;
                    s.v[0].flag = 0;
                    for (int32_t k = 1; k < 4; k++)
                        s.v[k].flag = 1;
                    indexstrip(id, false);
                    return true;
                }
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
        const zo_tgeomvertex *around[2] = {&t[0], &t[1]};
        const std::vector<int32_t> &ends = candidates(LAST, around, 2);
        for (int32_t id : ends) {
            if (id == m_lastid)
                continue;
            Strip &s = m_strips[id];
            const zo_tgeomvertex &P = s.v[s.v.size() - 2], &Q = s.v.back();
            const bool even = ((s.v.size() - 3) & 1) == 0;
            for (int32_t rt = 0; rt < 3; rt++) {
                zo_tgeomvertex T[3];
                rotate(t, rt, T);
                bool ok = even ? match(T[1], P, m_size) && match(T[0], Q, m_size)
                               : match(T[0], P, m_size) && match(T[1], Q, m_size);
                if (!ok)
                    continue;
                T[2].flag = 1;
                m_nblone -= s.v.size() == 3;
                s.v.push_back(T[2]);
                indexstrip(id, false);
                return true;
            }
        }
        return false;
    }

    void append(const zo_tgeomvertex t[3])
    {
        m_nblone++;
        Strip s{m_nextorder++, true, {t[0], t[1], t[2]}};
        s.v[0].flag = 0;
        s.v[1].flag = s.v[2].flag = 1;
        m_strips.push_back(std::move(s));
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
                if (bestx < 0 || m_strips[x].order < m_strips[bestx].order ||
                    (x == bestx && m_strips[w].order < m_strips[bestw].order)) {
                    bestx = x;
                    bestw = w;
                }
            };
            for (int32_t d : m_dirty) {
                if (!m_strips[d].alive)
                    continue;
                const Vertices &v = m_strips[d].v;
                const zo_tgeomvertex *end[1] = {&v[v.size() - 2]};
                if (!(v.size() & 1))
                    for (int32_t w : candidates(FIRST, end, 1))
                        better(d, w);
                const zo_tgeomvertex *start[1] = {&v[1]};
                for (int32_t x : candidates(LAST, start, 1))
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
        const Vertices &a = m_strips[x].v, &b = m_strips[w].v;
        if (a.size() & 1)
            return false;
        return match(b[0], a[a.size() - 2], m_size) && match(b[1], a.back(), m_size);
    }

    // X (even length) followed by W: X without its last two vertices, then all of W
    // with its first flag 1, in W's place.
    void join(int32_t x, int32_t w)
    {
        Strip &a = m_strips[x], &b = m_strips[w];
        m_nblone -= b.v.size() == 3; // the first strip, of even length, was none
        b.v[0].flag = 1;
        a.v.resize(a.v.size() - 2);
        a.v.insert(a.v.end(), b.v.begin(), b.v.end());
        b.v.swap(a.v);
        a.alive = false;
        a.v.clear();
        m_live--;
        if (x == m_lastid) {
            // X was last, so the new last is the live strip just below it (ids follow
            // the list order)
            do
                m_lastid--;
            while (m_lastid >= 0 && !m_strips[m_lastid].alive);
        }
        indexstrip(w, false);
    }
};

// The face list being filled, with its vertices kept in vectors until it is closed.
struct ListBuild {
    zo_tgeomfacelist head;
    Vertices triangle, fan, strip;
    StripBuilder strips;
    explicit ListBuild(float size) : head(), strips(size) {}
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
                lists.emplace_back(size);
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
