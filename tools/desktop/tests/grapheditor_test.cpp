// Graphs: the GRPH chunk written and read back whole (.grp files and fields carrying a
// graph, nested graphs included), the older raw-string layout, damaged chunks, and the
// list rules (renumbering on delete, same-named pictures, references as templates,
// reachability on cycles, deep copies).
#include "engine/data/tests/field_fixture.h"

#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "tools/desktop/zo_grapheditor.h"

#include <cstring>
#include <string>
#include <vector>

using fieldtest::cat;
using fieldtest::chunk;
using fieldtest::le32;
using zotest::bytes;

namespace
{

// Declared ahead because the two comparisons call each other: a field can carry a graph, and a
// graph's references, nodes, links and events have fields.
void expectsamegraph(zo_tgrapheditor *a, zo_tgrapheditor *b, const std::string &where);

// Keys (names, values, controls) and the graph a field carries.
void expectsamefield(zo_tfield *a, zo_tfield *b, const std::string &where)
{
    // Both must be null or both set, which makes the dereferences below valid. An ASSERT in a
    // helper leaves only the helper, so the caller goes on comparing its other members after a
    // failure here.
    ASSERT_EQ(a == nullptr, b == nullptr) << where;
    if (!a)
        return;
    // Must hold before the loop, which uses one count to index both key arrays.
    ASSERT_EQ(a->nbkey, b->nbkey) << where;
    for (int32_t i = 0; i < a->nbkey; i++) {
        EXPECT_STREQ(a->key[i].name, b->key[i].name) << where;
        EXPECT_STREQ(a->key[i].value, b->key[i].value) << where;
        EXPECT_STREQ(a->key[i].control, b->key[i].control) << where;
    }
    // The recursion ends at a field that carries no graph, and each level lengthens the path shown
    // in a failure message.
    expectsamegraph(a->grapheditor, b->grapheditor, where + "/graph");
}

// Compares the four components as vectors, so a mismatch prints both whole colours and not just
// one number.
void expectsamecolor(const int32_t *a, const int32_t *b, const std::string &where)
{
    EXPECT_EQ(std::vector<int32_t>(a, a + 4), std::vector<int32_t>(b, b + 4)) << where;
}

// Two pictures hold the same name, size, depth and raw pixels.
void expectsamepicture(zo_tbitmap *a, zo_tbitmap *b, const std::string &where)
{
    // Stricter than the graph and field comparisons: two null pictures fail here, since a picture
    // list is not expected to have empty slots.
    ASSERT_TRUE(a && b) << where;
    EXPECT_STREQ(a->name, b->name) << where;
    ASSERT_EQ(a->sizex, b->sizex) << where;
    ASSERT_EQ(a->sizey, b->sizey) << where;
    ASSERT_EQ(a->bitpixel, b->bitpixel) << where;
    // raw pixels; a picture that cannot be made raw must fail alike on both sides
    const int32_t rawa = zo_bitmap_crunch(a, 0);
    // The conversion is applied to the pictures themselves, not to copies, and size and pixels are
    // compared after it.
    ASSERT_EQ(rawa, zo_bitmap_crunch(b, 0)) << where;
    ASSERT_EQ(a->size, b->size) << where;
    // When the conversion failed, a picture may have no pixel buffer, so the bytes are compared
    // only if both sides have one. After a success the buffers are compared without that test.
    if (rawa == 0 || (a->picture && b->picture)) {
        EXPECT_EQ(0, memcmp(a->picture, b->picture, (size_t)a->size)) << where;
    }
}

// Compares what a graph file stores, down through nested fields and graphs. The owner and its
// callback are left out because neither a saved graph nor a copy keeps them; the tests check those
// separately. Every list length is asserted before its elements are visited.
void expectsamegraph(zo_tgrapheditor *a, zo_tgrapheditor *b, const std::string &where)
{
    ASSERT_EQ(a == nullptr, b == nullptr) << where;
    if (!a)
        return;
    EXPECT_STREQ(a->name, b->name) << where;
    EXPECT_EQ(a->flags, b->flags) << where;
    expectsamecolor(a->color, b->color, where + " background");
    EXPECT_EQ(a->bitmap, b->bitmap) << where;
    ASSERT_EQ(a->nbref, b->nbref) << where;
    for (int32_t i = 0; i < a->nbref; i++) {
        std::string at = where + " ref " + std::to_string(i);
        EXPECT_STREQ(a->ref[i].type, b->ref[i].type) << at;
        expectsamecolor(a->ref[i].color, b->ref[i].color, at);
        EXPECT_EQ(a->ref[i].bitmap, b->ref[i].bitmap) << at;
        expectsamefield(a->ref[i].field, b->ref[i].field, at);
    }
    ASSERT_EQ(a->nbnode, b->nbnode) << where;
    for (int32_t i = 0; i < a->nbnode; i++) {
        const zo_tgrapheditornode &x = a->node[i], &y = b->node[i];
        std::string at = where + " node " + std::to_string(i);
        EXPECT_STREQ(x.name, y.name) << at;
        EXPECT_STREQ(x.type, y.type) << at;
        EXPECT_EQ(x.x, y.x) << at;
        EXPECT_EQ(x.y, y.y) << at;
        expectsamecolor(x.color, y.color, at);
        EXPECT_EQ(x.bitmap, y.bitmap) << at;
        expectsamefield(x.field, y.field, at);
        // A differing link count leaves the whole comparison, since the inner loop would otherwise
        // index past the shorter list.
        ASSERT_EQ(x.nblink, y.nblink) << at;
        for (int32_t l = 0; l < x.nblink; l++) {
            std::string lat = at + " link " + std::to_string(l);
            EXPECT_STREQ(x.link[l].name, y.link[l].name) << lat;
            EXPECT_STREQ(x.link[l].type, y.link[l].type) << lat;
            expectsamecolor(x.link[l].color, y.link[l].color, lat);
            EXPECT_EQ(x.link[l].target, y.link[l].target) << lat;
            expectsamefield(x.link[l].field, y.link[l].field, lat);
        }
    }
    ASSERT_EQ(a->nbbitmap, b->nbbitmap) << where;
    for (int32_t i = 0; i < a->nbbitmap; i++)
        expectsamepicture(a->bitmaps[i], b->bitmaps[i], where + " picture " + std::to_string(i));
    // Events are reached through accessor functions, unlike the other lists, which are plain
    // arrays in the graph.
    ASSERT_EQ(zo_grapheditor_getnbevent(a), zo_grapheditor_getnbevent(b)) << where;
    for (int32_t i = 0; i < zo_grapheditor_getnbevent(a); i++) {
        zo_tgrapheditorevent *x = zo_grapheditor_getindexedevent(a, i);
        zo_tgrapheditorevent *y = zo_grapheditor_getindexedevent(b, i);
        std::string at = where + " event " + std::to_string(i);
        EXPECT_STREQ(x->name, y->name) << at;
        // Position and size are compared as one vector, so a failure shows all four numbers
        // together.
        EXPECT_EQ(std::vector<int32_t>({x->x, x->y, x->width, x->height}),
                  std::vector<int32_t>({y->x, y->y, y->width, y->height}))
            << at;
        expectsamecolor(x->color, y->color, at);
        EXPECT_EQ(x->bitmap, y->bitmap) << at;
        expectsamefield(x->field, y->field, at);
    }
}

// Makes a picture with a repeatable byte pattern. With seed 1 the bytes run 1, 8, 15 and so on,
// and byte 37 would be 260, which the cast stores as 4. Different seeds make mixed-up pictures
// show. The tests never free a picture after passing it to zo_grapheditor_insertbitmap: it belongs
// to the graph from then on.
zo_tbitmap *picture(const char *name, int32_t sizex, int32_t sizey, int32_t bitpixel, int seed)
{
    zo_tbitmap *p = zo_bitmap_create(name, sizex, sizey, bitpixel);
    for (int32_t i = 0; i < p->size; i++)
        p->picture[i] = (uint8_t)(seed + i * 7);
    return p;
}

// The component order is alpha, red, green, blue.
void setcolor(int32_t *color, int32_t a, int32_t r, int32_t g, int32_t b)
{
    color[0] = a;
    color[1] = r;
    color[2] = g;
    color[3] = b;
}

// Two references, four nodes joined by five links (one cycle), two pictures, two events,
// and a graph nested in the second node's field.
zo_tgrapheditor *demograph()
{
    // Each call builds the same content from fixed values, so a second graph made here can serve
    // as the expected state of the first. The caller owns the result, including the nested graph.
    zo_tgrapheditor *g = zo_grapheditor_new();
    zo_grapheditor_setname(g, "Garden paths");
    g->flags = ZO_GRAPHEDITOR_TINYNODE;
    setcolor(g->color, 255, 10, 20, 30);
    // Written directly, before any picture exists. Index 1 becomes valid when "stone" is inserted
    // further down.
    g->bitmap = 1;
    const char *types[] = {"flower", "Path"};
    for (int32_t i = 0; i < 2; i++) {
        zo_grapheditor_insertref(g);
        zo_str_copy(g->ref[i].type, types[i]);
        setcolor(g->ref[i].color, 255, 40 * i, 50, 60);
        g->ref[i].bitmap = i;
        zo_field_insertkey(g->ref[i].field, "height", "12", "int");
    }
    zo_field_free(g->ref[1].field);
    g->ref[1].field = nullptr; // a null field is kept as null
    for (int32_t i = 0; i < 4; i++) {
        zo_grapheditor_insertnode(g);
        // Fetched again after each insertion, so no pointer into the node array is kept while the
        // array grows.
        zo_tgrapheditornode *n = &g->node[i];
        std::string name = "bed " + std::to_string(i);
        zo_str_copy(n->name, name.c_str());
        zo_str_copy(n->type, types[i % 2]);
        // Gives -50, 50, 150 and 250, so a negative coordinate is stored as well.
        n->x = 100 * i - 50;
        n->y = 7 * i;
        setcolor(n->color, 200, i, 2 * i, 3 * i);
        // Gives -1, 0, 1 and -1 for the four nodes: no picture, each of the two pictures, then
        // none again.
        n->bitmap = i % 3 - 1;
        zo_field_insertkey(n->field, "seeds", std::to_string(i).c_str(), "");
    }
    // Pairs of source and target node. All four nodes must exist first, because a link to a node
    // outside the list is not made.
    const int32_t links[5][2] = {{0, 1}, {0, 2}, {1, 2}, {2, 3}, {3, 0}};
    for (const auto &l : links)
        zo_grapheditor_nodeinsertlink(g, &g->node[l[0]], l[1]);
    // Link 1 of node 0 is the one to node 2, since links keep the order of the table above. It
    // alone gets a name, a type and a key; the other links keep what a new link has.
    zo_str_copy(g->node[0].link[1].name, "shortcut");
    zo_str_copy(g->node[0].link[1].type, "Path");
    zo_field_insertkey(g->node[0].link[1].field, "width", "3", "float");
    // The two pictures differ in depth, 8 and 32 bits, so both pass through saving and loading.
    zo_grapheditor_insertbitmap(g, picture("tulip", 4, 2, 8, 1));
    zo_grapheditor_insertbitmap(g, picture("stone", 3, 3, 32, 9));
    for (int32_t i = 0; i < 2; i++) {
        zo_grapheditor_insertevent(g);
        zo_tgrapheditorevent *e = zo_grapheditor_getindexedevent(g, i);
        zo_str_copy(e->name, i ? "rain" : "sunrise");
        e->x = 5 + i;
        e->y = 6;
        e->width = 70;
        e->height = 20 + i;
        e->bitmap = i;
    }
    zo_tgrapheditor *inner = zo_grapheditor_new();
    zo_grapheditor_setname(inner, "inner");
    zo_grapheditor_insertnode(inner);
    zo_str_copy(inner->node[0].name, "seedling");
    // The field takes the inner graph over: it goes when the field is freed, and must not be freed
    // on its own.
    zo_field_setgrapheditor(g->node[1].field, inner);
    return g;
}

} // namespace

class GraphTest : public TextFormatTest
{
protected:
    void SetUp() override
    {
        TextFormatTest::SetUp();
        zo_sys_setfield(nullptr);
        // No file name remembered by another test may carry over into this one.
        ptr_tglobalgrapheditor[0] = 0;
    }
    void TearDown() override
    {
        zo_sys_setfield(nullptr);
        TextFormatTest::TearDown();
    }

    // The bytes a GRPH chunk of the graph takes, and the size savechunck answered.
    static bytes savebytes(zo_tgrapheditor *g, int32_t *answered = nullptr)
    {
        int32_t h = create("graph.bin");
        int32_t size = zo_grapheditor_savechunck(g, h);
        // The answer is kept only for a caller that asked for it.
        if (answered)
            *answered = size;
        zo_file_close(h);
        void *buffer = nullptr;
        int32_t n = 0;
        zo_filememory_getbuffer("graph.bin", &buffer, &n);
        // The buffer belongs to the memory file, so its bytes have to be copied out before the
        // file is dropped.
        bytes b((const uint8_t *)buffer, (const uint8_t *)buffer + n);
        dropfile("graph.bin");
        return b;
    }

    // Reads one graph from a memory file holding just these bytes, with the range running from 0
    // to their end. The caller owns the result, which is null when the chunk is refused or empty.
    static zo_tgrapheditor *loadbytes(const bytes &data)
    {
        int32_t h = open("read.bin", data);
        zo_tgrapheditor *g = zo_grapheditor_loadchunck(h, (int32_t)data.size(), 0);
        zo_file_close(h);
        dropfile("read.bin");
        return g;
    }
};

TEST_F(GraphTest, RoundTripsThroughGraphFilesAndFields)
{
    zo_tgrapheditor *g = demograph();

    ASSERT_EQ(zo_grapheditor_save(g, "garden.grp"), 0);
    zo_tgrapheditor *back = zo_grapheditor_load("garden.grp");
    ASSERT_NE(back, nullptr);
    expectsamegraph(g, back, "grp");
    // The owner is a live address and is not part of the file.
    EXPECT_EQ(back->parentclass, nullptr);
    ASSERT_NE(back->node[1].field->grapheditor, nullptr);
    EXPECT_STREQ(back->node[1].field->grapheditor->node[0].name, "seedling");
    zo_grapheditor_free(back);

    // the field carries the graph: FIEL ends with it
    zo_tfield *f = zo_field_new();
    zo_field_setname(f, "level");
    zo_field_insertkey(f, "weather", "sunny", "");
    zo_field_setgrapheditor(f, g);
    zo_field_save(f, "level.fld");
    zo_tfield *fback = zo_field_load("level.fld");
    ASSERT_NE(fback, nullptr);
    expectsamefield(f, fback, "fiel");
    // copies and frees reach the graph (the fixture checks that nothing leaks)
    zo_tfield *copy = zo_field_copy(fback);
    ASSERT_NE(copy->grapheditor, nullptr);
    // Equal content at a different address: the copy has its own graph, so each side can be freed
    // separately.
    EXPECT_NE(copy->grapheditor, fback->grapheditor);
    expectsamefield(copy, fback, "copy");
    // Deleting all keys also drops the carried graph, which the next check confirms while the
    // field itself still exists.
    zo_field_deleteall(copy);
    EXPECT_EQ(copy->grapheditor, nullptr);
    zo_field_free(copy);
    zo_field_free(fback);
    zo_field_free(f);
    zo_file_kill("garden.grp");
    zo_file_kill("level.fld");
    EXPECT_FALSE(printed("error")) << zotest::consoleText();
}

// A memory file's chunks are read where they lie, any other file's through the file
// layer: the same bytes read both ways give the same graph (or none) and the same
// console lines, whole and with any one byte damaged.
TEST_F(GraphTest, MemoryAndDiscFilesReadTheSame)
{
    zo_tgrapheditor *g = demograph();
    // a field without keys beside keyed ones, a link carrying none
    zo_field_free(g->node[3].field);
    // A field with no keys is not the same as a null field, and the file must keep the two apart.
    g->node[3].field = zo_field_new();
    zo_field_free(g->node[2].link[0].field);
    g->node[2].link[0].field = nullptr;
    // Saved on its own first; afterwards the carrier field takes the graph over and frees it.
    const bytes whole = savebytes(g);
    zo_tfield *carrier = zo_field_new();
    zo_field_setname(carrier, "level");
    zo_field_setgrapheditor(carrier, g);
    int32_t h = create("field.bin");
    zo_field_savechunck(carrier, h);
    zo_file_close(h);
    void *buffer = nullptr;
    int32_t size = 0;
    zo_filememory_getbuffer("field.bin", &buffer, &size);
    const bytes field((const uint8_t *)buffer, (const uint8_t *)buffer + size);
    dropfile("field.bin");
    zo_field_free(carrier);

    struct Case {
        const char *name;
        const bytes *data;
        bool asfield;
    };
    const Case cases[] = {{"graph", &whole, false}, {"field", &field, true}};
    // Count the copies that gave an object and those that gave null. Without the check on both at
    // the end, the test could pass even if the damage never got past the first header.
    int32_t loaded = 0, refused = 0;
    for (const Case &c : cases) {
        // the file whole, then with each byte changed two of four ways (sizes grown,
        // shrunk, wild; letters' case), one copy after the other in one file: each
        // copy is read inside its own range
        const size_t n = c.data->size();
        // Copy 0 is intact. Two damaged copies follow for each byte, so n bytes give 2n + 1
        // copies.
        std::vector<bytes> copies = {*c.data};
        // Byte 0 gets changes 0 and 2, byte 1 gets 1 and 3, byte 2 gets 2 and 0: neighbouring
        // bytes are damaged in different ways without trying all four on each.
        for (size_t i = 0; i < n; i++)
            for (size_t way : {i % 4, (i + 2) % 4}) {
                bytes b = *c.data;
                const uint8_t v = b[i];
                // The arithmetic wraps within a byte: 2 - 4 is stored as 254. The last change
                // flips bit 0x20, which turns "G" into "g" in a tag.
                const uint8_t changed[4] = {(uint8_t)(v ^ 0xFF), (uint8_t)(v + 8), (uint8_t)(v - 4),
                                            (uint8_t)(v ^ 0x20)};
                b[i] = changed[way];
                copies.push_back(b);
            }
        bytes all;
        for (const bytes &b : copies)
            all.insert(all.end(), b.begin(), b.end());
        // The same bytes go into a memory file and a file on disc. The disc file is written,
        // closed and opened again for reading.
        int32_t memory = open("read.bin", all), disc = -1;
        zo_file_open("walk.bin", &disc, 0);
        ASSERT_EQ(zo_file_write(disc, all.data(), (int32_t)all.size()), (int32_t)all.size());
        zo_file_close(disc);
        zo_file_open("walk.bin", &disc, 1);
        ASSERT_GE(disc, 0);
        for (size_t k = 0; k < copies.size(); k++) {
            // Turns the copy's number back into the damaged byte's position: copies 1 and 2 belong
            // to byte 0, copies 9 and 10 to byte 4, as (9 - 1) / 2 and (10 - 1) / 2 are both 4.
            const std::string where =
                std::string(c.name) + (k ? " byte " + std::to_string((k - 1) / 2) : " whole");
            // The limit is the absolute end of the copy, not its length. With n = 500, copy 2 runs
            // from 1000 to 1500. Damage does not change a copy's length, so these products hold
            // for all of them.
            const int32_t start = (int32_t)(k * n), limit = (int32_t)((k + 1) * n);
            void *got[2];
            std::vector<std::string> lines[2];
            const int32_t handles[2] = {memory, disc};
            for (int32_t way = 0; way < 2; way++) {
                // Cleared before each read, so the lines kept afterwards belong to that read
                // alone.
                zotest::consoleLines().clear();
                got[way] = c.asfield
                               ? (void *)zo_field_loadchunck(handles[way], limit, start)
                               : (void *)zo_grapheditor_loadchunck(handles[way], limit, start);
                lines[way] = zotest::consoleLines();
            }
            if (c.asfield)
                expectsamefield((zo_tfield *)got[0], (zo_tfield *)got[1], where);
            else
                expectsamegraph((zo_tgrapheditor *)got[0], (zo_tgrapheditor *)got[1], where);
            EXPECT_EQ(lines[0], lines[1]) << where;
            (got[0] ? loaded : refused)++;
            // Both results are freed whatever the comparison said; a refused copy passes null
            // here.
            for (void *p : got) {
                if (c.asfield)
                    zo_field_free((zo_tfield *)p);
                else
                    zo_grapheditor_free((zo_tgrapheditor *)p);
            }
            // Stops at the first copy that differs, since the rest would likely repeat the same
            // failure many times. The break still lets both files be closed and removed before the
            // return below.
            if (HasFailure())
                break;
        }
        zo_file_close(memory);
        dropfile("read.bin");
        zo_file_close(disc);
        zo_file_kill("walk.bin");
        if (HasFailure())
            return;
    }
    // the damage reached both outcomes
    EXPECT_GT(loaded, 100);
    EXPECT_GT(refused, 100);
}

// Checks the written bytes themselves, so a change made to writer and reader together cannot pass
// unnoticed.
TEST_F(GraphTest, WritesTheChunkLayoutAndANullGraphAsEightBytes)
{
    int32_t answered = 0;
    bytes empty = savebytes(nullptr, &answered);
    EXPECT_EQ(empty, chunk("GRPH", bytes()));
    EXPECT_EQ(answered, 8);
    // An empty chunk is a stored null graph, so loading it gives null without a console line.
    EXPECT_EQ(loadbytes(empty), nullptr);
    EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleText();

    zo_tgrapheditor *g = zo_grapheditor_new();
    bytes full = savebytes(g, &answered);
    // The answered size covers the whole chunk, its header included.
    EXPECT_EQ(answered, (int32_t)full.size());
    // VERS 6400 first, then NAME as a packed string: u16 length with terminator, u16
    // packed size
    ASSERT_GE(full.size(), 32u);
    // Bytes 0 to 7 are the GRPH header. The VERS chunk takes the next twelve: tag, size and one
    // 32-bit value.
    EXPECT_EQ(bytes(full.begin() + 8, full.begin() + 20), chunk("VERS", le32(6400)));
    EXPECT_EQ(std::string(full.begin() + 20, full.begin() + 24), "NAME");
    // The NAME tag is at 20 and its size at 24, so its payload starts at 28. An empty name has
    // length 1, the terminator alone, stored low byte first.
    EXPECT_EQ(full[28], 1);
    EXPECT_EQ(full[29], 0);
    std::string tags;
    // A chunk's size includes its own eight header bytes, so adding it lands on the next tag. Only
    // the chunks directly inside GRPH are visited; those nested in them are stepped over.
    for (size_t at = 8; at + 8 <= full.size();) {
        tags += std::string(full.begin() + at, full.begin() + at + 4) + " ";
        at += full[at + 4] | full[at + 5] << 8 | full[at + 6] << 16 | full[at + 7] << 24;
    }
    EXPECT_EQ(tags, "VERS NAME FLAG BACK REFR NODE BITM EVEN ");
    zo_grapheditor_free(g);
}

// Sets the defaults of a new graph against those of a loaded graph without a BACK chunk: opaque
// white and no picture for the first, all zeros and picture 0 for the second.
TEST_F(GraphTest, MissingChunkAndMissingBackground)
{
    EXPECT_EQ(loadbytes(chunk("FIEL", bytes())), nullptr);
    EXPECT_TRUE(zotest::consoleSaw("zo_grapheditor_loadchunck() error: [GRPH] not found!"))
        << zotest::consoleText();

    zo_tgrapheditor *fresh = zo_grapheditor_new();
    EXPECT_EQ(std::vector<int32_t>(fresh->color, fresh->color + 4),
              std::vector<int32_t>({255, 255, 255, 255}));
    EXPECT_EQ(fresh->bitmap, -1);
    zo_grapheditor_free(fresh);

    // Holds nothing but the version, so whatever the graph contains otherwise comes from the
    // loader.
    zo_tgrapheditor *g = loadbytes(chunk("GRPH", chunk("VERS", le32(6400))));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(std::vector<int32_t>(g->color, g->color + 4), std::vector<int32_t>({0, 0, 0, 0}));
    EXPECT_EQ(g->bitmap, 0);
    EXPECT_EQ(zo_grapheditor_getnbevent(g), 0);
    ASSERT_NE(g->event, nullptr) << "the event list exists whatever the chunk holds";
    zo_grapheditor_free(g);
}

// A graph of version 6226 stores its strings as 512 raw bytes, except events' names.
TEST_F(GraphTest, ReadsTheRawStringLayoutAndRewritesItPacked)
{
    // A string in the older layout: the text, filled with zeros up to 512 bytes.
    auto raw = [](const std::string &text) {
        bytes b(text.begin(), text.end());
        b.resize(512, 0);
        return b;
    };
    bytes eventname;
    {
        // the event's name packed with method 3, as the writer packs it
        const char text[] = "dusk";
        uint8_t packed[64];
        // Goes in as the unpacked length, "dusk" plus its terminator, and comes back as the packed
        // length. That is why the 5 is written as a literal below and this variable second.
        int32_t size = 5;
        zo_crunch_pack(text, nullptr, packed, 0, &size, 3);
        zotest::putLE16(eventname, 5);
        zotest::putLE16(eventname, (uint32_t)size);
        eventname.insert(eventname.end(), packed, packed + size);
    }
    auto ints = [](std::initializer_list<int32_t> v) {
        bytes b;
        for (int32_t x : v)
            zotest::putLE32(b, (uint32_t)x);
        return b;
    };
    // A link list is a count followed by the parts of each link. The empty FIEL stands for a null
    // field.
    bytes link = chunk("LINK", cat({le32(1), chunk("NAME", raw("to b")), chunk("TYPE", raw("")),
                                    chunk("COLO", ints({1, 2, 3, 4})), chunk("FIEL", bytes()),
                                    chunk("TARG", le32(1))}));
    // The link list is passed in ready-made, so one node can hold a link and the other a count of
    // 0.
    auto node = [&](const char *name, int32_t x, const bytes &links) {
        return cat({chunk("NAME", raw(name)), chunk("TYPE", raw("stone")),
                    chunk("POSI", ints({x, 9})), chunk("COLO", ints({9, 8, 7, 6})),
                    chunk("BITM", le32((uint32_t)-1)), chunk("FIEL", bytes()), links});
    };
    bytes old = chunk(
        "GRPH",
        cat({chunk("VERS", le32(6226)), chunk("NAME", raw("old graph")), chunk("FLAG", le32(1)),
             chunk("BACK", ints({1, 2, 3, 4, -1})),
             chunk("REFR",
                   cat({le32(1), chunk("TYPE", raw("stone")), chunk("COLO", ints({5, 6, 7, 8})),
                        chunk("BITM", le32((uint32_t)-1)), chunk("FIEL", bytes())})),
             chunk("NODE",
                   cat({le32(2), node("a", 3, link), node("b", 4, chunk("LINK", le32(0)))})),
             chunk("BITM", le32(0)),
             chunk("EVEN",
                   cat({le32(1), chunk("NAME", eventname), chunk("PSIZ", ints({1, 2, 30, 40})),
                        chunk("SHAD", ints({255, 0, 0, 0, -1})), chunk("FIEL", bytes())}))}));
    zo_tgrapheditor *g = loadbytes(old);
    ASSERT_NE(g, nullptr) << zotest::consoleText();
    EXPECT_STREQ(g->name, "old graph");
    EXPECT_EQ(g->flags, 1u);
    EXPECT_EQ(zo_grapheditor_getglobalnodesizex(g), 4);
    ASSERT_EQ(g->nbref, 1);
    EXPECT_STREQ(g->ref[0].type, "stone");
    // The empty FIEL chunk came back as a null field, not as a field without keys.
    EXPECT_EQ(g->ref[0].field, nullptr);
    ASSERT_EQ(g->nbnode, 2);
    EXPECT_STREQ(g->node[1].name, "b");
    EXPECT_EQ(g->node[1].x, 4);
    ASSERT_EQ(g->node[0].nblink, 1);
    EXPECT_STREQ(g->node[0].link[0].name, "to b");
    EXPECT_EQ(g->node[0].link[0].target, 1);
    EXPECT_EQ(g->node[0].link[0].color[3], 4);
    ASSERT_EQ(zo_grapheditor_getnbevent(g), 1);
    EXPECT_STREQ(zo_grapheditor_getindexedevent(g, 0)->name, "dusk");
    EXPECT_EQ(zo_grapheditor_getindexedevent(g, 0)->height, 40);

    // Saving does not keep the version that was read: the graph is written as 6400, and a second
    // load must still give an equal graph.
    bytes rewritten = savebytes(g);
    EXPECT_EQ(bytes(rewritten.begin() + 8, rewritten.begin() + 20), chunk("VERS", le32(6400)));
    EXPECT_LT(rewritten.size(), old.size()) << "strings are packed now";
    zo_tgrapheditor *again = loadbytes(rewritten);
    expectsamegraph(g, again, "rewritten");
    zo_grapheditor_free(again);
    zo_grapheditor_free(g);
}

// Damaged chunks are refused whole with the loader's message; counts of 0 or below are
// empty lists; a picture list shorter than its count loses its empty slots.
TEST_F(GraphTest, DamagedChunks)
{
    // Puts a valid version in front, so a refusal comes from the body under test.
    auto grph = [](const bytes &body) {
        return chunk("GRPH", cat({chunk("VERS", le32(6400)), body}));
    };
    // A null message means that no particular console line is required.
    struct Case {
        const char *what;
        bytes data;
        bool loads;
        const char *message;
    };
    // Only the stated length is wrong: the packed size of 2 matches the two bytes that follow.
    bytes badname;
    zotest::putLE16(badname, 600); // longer than a text buffer
    zotest::putLE16(badname, 2);
    badname.push_back(0);
    badname.push_back(0);
    bytes truncated = grph(chunk("FLAG", le32(1)));
    // The complete chunk takes 8 + 12 + 12 = 32 bytes. After the cut 26 are left, while the header
    // still states 32.
    truncated.resize(truncated.size() - 6);
    const Case cases[] = {
        {"node count beyond the chunk", grph(chunk("NODE", le32(1000))), false, "bad count"},
        {"huge reference count", grph(chunk("REFR", cat({le32(0x7fffffff), le32(0)}))), false,
         "bad count"},
        {"negative count", grph(chunk("NODE", le32((uint32_t)-5))), true, nullptr},
        {"string longer than a buffer", grph(chunk("NAME", badname)), false, "bad string"},
        {"link count beyond its chunk",
         grph(chunk("NODE", cat({le32(1), chunk("LINK", cat({le32(40), le32(0)}))}))), false,
         "bad count"},
        {"truncated top chunk", truncated, false, nullptr},
    };
    for (const Case &c : cases) {
        zotest::consoleLines().clear();
        zo_tgrapheditor *g = loadbytes(c.data);
        EXPECT_EQ(g != nullptr, c.loads) << c.what;
        if (c.message) {
            EXPECT_TRUE(printed(c.message)) << c.what << "\n" << zotest::consoleText();
        }
        // Also called with null for the refused chunks.
        zo_grapheditor_free(g);
    }
}

// The chunks one after the other in a payload, each whole with its header.
static std::vector<bytes> children(const bytes &payload, size_t from)
{
    std::vector<bytes> parts;
    // The start offset skips what precedes the first chunk: 8 for a plain chunk's header, 12 where
    // a count follows the header. Sizes include the header, and the walk stops when fewer than
    // eight bytes remain.
    for (size_t at = from; at + 8 <= payload.size();) {
        // The top byte is widened to unsigned before the shift, so a value of 128 or more does not
        // run into the sign bit of an int.
        uint32_t size = payload[at + 4] | payload[at + 5] << 8 | payload[at + 6] << 16 |
                        (uint32_t)payload[at + 7] << 24;
        parts.push_back(bytes(payload.begin() + at, payload.begin() + at + size));
        at += size;
    }
    return parts;
}

// Rebuilds a saved graph with its middle picture emptied, then compares the loaded result with the
// same graph after an ordinary delete of picture 1. Saving must come before that delete, because
// the bytes have to hold all three pictures.
TEST_F(GraphTest, PictureSlotsLeftEmptyAreRemovedAndRenumbered)
{
    // three pictures, the middle one's chunk empty: its slot goes, indexes that named it
    // become -1 and those above it move down, as a delete does
    zo_tgrapheditor *g = demograph();
    zo_grapheditor_insertbitmap(g, picture("moss", 2, 2, 8, 3));
    // Node and background name the last picture, so both must move from 2 to 1 once the middle
    // slot is gone.
    g->node[3].bitmap = 2;
    g->bitmap = 2;
    bytes full = savebytes(g);
    bytes body;
    for (const bytes &part : children(full, 8)) {
        // Only the picture list at the top level matches here. The BITM chunks inside references
        // and nodes are not seen, because the walk does not enter chunks.
        if (std::string(part.begin(), part.begin() + 4) != "BITM") {
            body = cat({body, part});
            continue;
        }
        std::vector<bytes> pictures = children(part, 12);
        ASSERT_EQ(pictures.size(), 3u);
        // The count stays at 3 while the middle entry is only an empty header, which is the
        // situation the loader has to repair.
        body = cat({body, chunk("BITM",
                                cat({le32(3), pictures[0], chunk("KVXB", bytes()), pictures[2]}))});
    }
    zo_tgrapheditor *back = loadbytes(chunk("GRPH", body));
    ASSERT_NE(back, nullptr) << zotest::consoleText();
    EXPECT_EQ(back->nbbitmap, 2);
    zo_grapheditor_deletebitmap(g, 1);
    // Node 2 named picture 1 in the demonstration graph.
    EXPECT_EQ(g->node[2].bitmap, -1);
    EXPECT_EQ(g->node[3].bitmap, 1);
    expectsamegraph(g, back, "middle picture missing");
    zo_grapheditor_free(back);
    zo_grapheditor_free(g);
}

TEST_F(GraphTest, NestingThroughGraphsSharesTheFieldDepthCap)
{
    // field -> graph -> node field -> graph ... one field level per graph
    auto nested = [](int32_t levels) {
        zo_tfield *top = zo_field_new();
        zo_tfield *f = top;
        // Each turn hangs a one-node graph on the current field and moves on to that node's field.
        // Everything ends up owned by the top field, so freeing it releases the whole chain.
        for (int32_t i = 0; i < levels; i++) {
            zo_tgrapheditor *g = zo_grapheditor_new();
            zo_grapheditor_insertnode(g);
            zo_field_setgrapheditor(f, g);
            f = g->node[0].field;
        }
        return top;
    };
    // Tries the deepest nesting allowed and one level more, so a limit that is off by one in
    // either direction fails.
    for (int32_t levels : {(int32_t)ZO_FIELD_MAXDEPTH, (int32_t)ZO_FIELD_MAXDEPTH + 1}) {
        zotest::consoleLines().clear();
        zo_tfield *f = nested(levels);
        zo_field_save(f, "deep.fld");
        zo_tfield *back = zo_field_load("deep.fld");
        if (levels <= ZO_FIELD_MAXDEPTH) {
            ASSERT_NE(back, nullptr) << levels;
            expectsamefield(f, back, "deep");
        } else {
            EXPECT_EQ(back, nullptr) << levels;
            EXPECT_TRUE(printed("fields nested too deeply!")) << zotest::consoleText();
        }
        // Null in the refused case.
        zo_field_free(back);
        zo_field_free(f);
        zo_file_kill("deep.fld");
    }
}

// The list rules, each case on a fresh demonstration graph.
TEST_F(GraphTest, ListRules)
{
    {
        // delete node 2 of 4: links to 2 go in every node, targets 3 become 2
        zo_tgrapheditor *g = demograph();
        zo_grapheditor_deletenode(g, 2);
        ASSERT_EQ(g->nbnode, 3);
        EXPECT_STREQ(g->node[2].name, "bed 3");
        std::vector<std::pair<int32_t, int32_t>> links;
        for (int32_t n = 0; n < g->nbnode; n++)
            for (int32_t l = 0; l < g->node[n].nblink; l++)
                links.push_back({n, g->node[n].link[l].target});
        // Of the five links, 0 to 2 and 1 to 2 go because their target went, and 2 to 3 went with
        // its node. What is left is 0 to 1 and the old 3 to 0, whose source is now node 2.
        EXPECT_EQ(links, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {2, 0}}));
        // Three nodes are left, so 3 has just become an index outside the list.
        zo_grapheditor_deletenode(g, 3); // outside: ignored
        zo_grapheditor_deletenode(g, -1);
        EXPECT_EQ(g->nbnode, 3);
        zo_grapheditor_free(g);
    }
    {
        // delete picture 1 of 3: index 1 -> -1, index 2 -> 1, background and events too
        zo_tgrapheditor *g = demograph();
        zo_grapheditor_insertbitmap(g, picture("moss", 2, 2, 8, 3));
        g->bitmap = 2;
        g->node[0].bitmap = 1;
        g->node[1].bitmap = 2;
        g->ref[0].bitmap = 0;
        zo_grapheditor_getindexedevent(g, 0)->bitmap = 1;
        zo_grapheditor_getindexedevent(g, 1)->bitmap = 2;
        zo_grapheditor_deletebitmap(g, 1);
        ASSERT_EQ(g->nbbitmap, 2);
        EXPECT_STREQ(g->bitmaps[1]->name, "moss");
        EXPECT_EQ(g->bitmap, 1);
        EXPECT_EQ(g->node[0].bitmap, -1);
        EXPECT_EQ(g->node[1].bitmap, 1);
        EXPECT_EQ(g->ref[0].bitmap, 0);
        EXPECT_EQ(zo_grapheditor_getindexedevent(g, 0)->bitmap, -1);
        EXPECT_EQ(zo_grapheditor_getindexedevent(g, 1)->bitmap, 1);
        // a picture named like one in the list (any case) takes its slot
        zo_grapheditor_insertbitmap(g, picture("MOSS", 5, 1, 8, 4));
        ASSERT_EQ(g->nbbitmap, 2);
        // The width of 5 shows that the new picture replaced the old one; the count alone would
        // also fit an insertion that was ignored.
        EXPECT_EQ(g->bitmaps[1]->sizex, 5);
        EXPECT_EQ(zo_grapheditor_getindexedbitmap(g, 2), nullptr);
        // Emptying the list also sets the indexes that pointed into it to -1, so nothing names a
        // picture that is gone.
        zo_grapheditor_freebitmap(g);
        EXPECT_EQ(g->nbbitmap, 0);
        EXPECT_EQ(g->bitmap, -1);
        EXPECT_EQ(g->node[1].bitmap, -1);
        zo_grapheditor_free(g);
    }
    {
        // reachability: a cycle 0 -> 1 -> 2 -> 3 -> 0; a node is never its own parent
        zo_tgrapheditor *g = demograph();
        zo_tgrapheditornode *n = g->node;
        // Node 0 does lead back to itself through the cycle, yet the answer is 0. The search must
        // also end on a cycle.
        EXPECT_EQ(zo_grapheditor_nodeisparent(g, &n[0], &n[0]), 0);
        EXPECT_EQ(zo_grapheditor_nodeisparent(g, &n[2], &n[2]), 0);
        // The question is whether the first node leads to the second along links: here 1 to 2, 2
        // to 3, 3 to 0.
        EXPECT_EQ(zo_grapheditor_nodeisparent(g, &n[1], &n[0]), 1);
        zo_grapheditor_nodedeletelink(&n[3], 0); // now a chain 0 -> 1 -> 2 -> 3
        EXPECT_EQ(zo_grapheditor_nodeisparent(g, &n[0], &n[3]), 1);
        EXPECT_EQ(zo_grapheditor_nodeisparent(g, &n[3], &n[0]), 0);
        // a target outside the node array (as a file may store it) is skipped
        n[3].nblink = 0;
        // A valid link is made first and its target overwritten afterwards, because the insertion
        // itself would refuse 99.
        zo_grapheditor_nodeinsertlink(g, &n[3], 0);
        n[3].link[0].target = 99;
        EXPECT_EQ(zo_grapheditor_nodeisparent(g, &n[3], &n[0]), 0);
        EXPECT_EQ(zo_grapheditor_nodeisparent(g, nullptr, &n[0]), 0);
        // links to itself or outside the nodes are not made
        int32_t before = n[1].nblink;
        zo_grapheditor_nodeinsertlink(g, &n[1], 1);
        // Four nodes have the indexes 0 to 3, so 4 is the first one outside.
        zo_grapheditor_nodeinsertlink(g, &n[1], 4);
        EXPECT_EQ(n[1].nblink, before);
        zo_grapheditor_free(g);
    }
    {
        // event colours are clamped
        zo_tgrapheditor *g = demograph();
        zo_tgrapheditorevent *e = zo_grapheditor_getindexedevent(g, 0);
        // The setter returns the event it was given, and null for null.
        EXPECT_EQ(zo_grapheditor_eventsetcolor(e, 300, -5, 128, 255), e);
        EXPECT_EQ(std::vector<int32_t>(e->color, e->color + 4),
                  std::vector<int32_t>({255, 0, 128, 255}));
        EXPECT_EQ(zo_grapheditor_eventsetcolor(nullptr, 1, 2, 3, 4), nullptr);
        zo_grapheditor_freeevent(g);
        EXPECT_EQ(zo_grapheditor_getnbevent(g), 0);
        zo_grapheditor_insertevent(g);
        EXPECT_EQ(zo_grapheditor_getindexedevent(g, 0)->width, 8);
        zo_grapheditor_deleteevent(g, 5);
        EXPECT_EQ(zo_grapheditor_getnbevent(g), 1);
        zo_grapheditor_free(g);
    }
}

// Applies a reference to a node and its link of the same type. The key list must end up as the
// reference's list in names and order, while values already present stay; colour is taken over by
// both, and the picture by the node.
TEST_F(GraphTest, ReferencesStampTheirLayoutOntoNodesAndLinks)
{
    struct Case {
        std::vector<const char *> model, node, expected;
    };
    // In turn: keys out of order with one extra, several extra keys, no keys at all, and a
    // reference without keys, which empties the node's list.
    const Case cases[] = {
        {{"a", "b"}, {"b", "x", "a"}, {"a", "b"}},
        {{"a", "b"}, {"a", "b", "c", "d", "e", "f"}, {"a", "b"}},
        {{"a", "b"}, {}, {"a", "b"}},
        {{}, {"q", "r"}, {}},
    };
    for (const Case &c : cases) {
        zo_tgrapheditor *g = zo_grapheditor_new();
        zo_grapheditor_insertbitmap(g, picture("p", 1, 1, 8, 0));
        zo_grapheditor_insertref(g);
        zo_grapheditor_insertnode(g);
        zo_grapheditor_insertnode(g);
        // The new link has an empty type as well, so the reference applies to it too.
        zo_grapheditor_nodeinsertlink(g, &g->node[0], 1);
        // a new reference and a new node both have an empty type: they match
        setcolor(g->ref[0].color, 1, 2, 3, 4);
        g->ref[0].bitmap = 0;
        for (const char *k : c.model)
            zo_field_insertkey(g->ref[0].field, k, "model", "ctl");
        for (const char *k : c.node) {
            zo_field_insertkey(g->node[0].field, k, "mine", "");
            zo_field_insertkey(g->node[0].link[0].field, k, "mine", "");
        }
        zo_grapheditor_updatereference(g);
        for (zo_tfield *f : {g->node[0].field, g->node[0].link[0].field}) {
            std::vector<std::string> names;
            for (int32_t i = 0; i < f->nbkey; i++)
                names.push_back(f->key[i].name);
            EXPECT_EQ(names, std::vector<std::string>(c.expected.begin(), c.expected.end()));
        }
        // Picks out the first case, the only one with three node keys, where "a" was already there
        // and "b" was missing.
        if (c.node.size() == 3) {
            // a keeps its value (its control comes at the next application), b is new
            zo_tfield *f = g->node[0].field;
            EXPECT_STREQ(f->key[0].value, "mine");
            EXPECT_STREQ(f->key[1].value, "model");
            EXPECT_STREQ(f->key[1].control, "ctl");
            // A second application gives the kept key its control and must still leave its value
            // alone.
            zo_grapheditor_updatereference(g);
            EXPECT_STREQ(f->key[0].control, "ctl");
            EXPECT_STREQ(f->key[0].value, "mine");
        }
        EXPECT_EQ(std::vector<int32_t>(g->node[0].color, g->node[0].color + 4),
                  std::vector<int32_t>({1, 2, 3, 4}));
        EXPECT_EQ(g->node[0].bitmap, 0);
        EXPECT_EQ(g->node[0].link[0].color[3], 4);
        zo_grapheditor_free(g);
    }
}

namespace
{
// Shared by the whole program and not reset by the fixture, so a test has to consider the starting
// value itself.
int32_t g_released = 0;
void *g_releasedwith = nullptr;
void released(void *object)
{
    g_released++;
    g_releasedwith = object;
}
} // namespace

// Checks that a copy is equal in content but separate in storage, and that it has no owner, so
// only freeing the source notifies the owner.
TEST_F(GraphTest, CopiesShareNothingAndLeaveTheOwnerBehind)
{
    zo_tgrapheditor *g = demograph();
    int owner = 0;
    zo_grapheditor_setparentclass(g, &owner, released);
    zo_tgrapheditor *copy = zo_grapheditor_copy(g);
    expectsamegraph(g, copy, "copy");
    EXPECT_EQ(copy->parentclass, nullptr);
    EXPECT_EQ(copy->callback, nullptr);
    EXPECT_NE(copy->node[1].field->grapheditor, g->node[1].field->grapheditor);
    EXPECT_NE(copy->bitmaps[0], g->bitmaps[0]);

    // editing and freeing the copy leaves the source whole
    zo_grapheditor_deletenode(copy, 0);
    zo_grapheditor_deletebitmap(copy, 0);
    zo_field_setnamedkeyvalue(copy->node[0].field, "seeds", "99");
    zo_grapheditor_free(copy);
    // The copy has no callback, so freeing it must not announce the owner's release.
    EXPECT_EQ(g_released, 0);
    // An untouched graph with the same content serves as the expected state of the source.
    zo_tgrapheditor *fresh = demograph();
    expectsamegraph(fresh, g, "source after the copy went");
    zo_grapheditor_free(fresh);
    g_released = 0;
    zo_grapheditor_free(g);
    // Called once, and the next line checks that it received the owner and not the graph.
    EXPECT_EQ(g_released, 1);
    EXPECT_EQ(g_releasedwith, &owner);
    EXPECT_EQ(zo_grapheditor_copy(nullptr), nullptr);
}
