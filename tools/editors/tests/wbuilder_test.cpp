// The world builder's record through the engine's install and uninstall, and its WBUI
// chunk: a .wbr file written and read back whole, older files built by hand (89-word
// blocks, 512-byte names, no version), damaged or partial chunks, and the builder's
// script registration.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "engine/3d/scene/tests/scene_builder.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/base/zo_light.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testsupport.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/editors/zo_wbuilder.h"

using zotest::bytes;

namespace
{

// The stored size counts the 8 bytes of tag and size too: a payload of one integer gives 12. The
// walks over saved files rely on this to step from one chunk to the next.
bytes chunk(const std::string &tag, const bytes &payload)
{
    bytes b;
    zotest::putText(b, tag);
    zotest::putLE32(b, (uint32_t)payload.size() + 8);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// Joins the parts in the order given with no padding between them, so chunks can be nested or set
// side by side.
bytes cat(std::initializer_list<bytes> parts)
{
    bytes b;
    for (const bytes &p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Negative values keep their two's complement form: -2 is stored as FE FF FF FF, which the damaged
// cases use for bad sizes and counts.
bytes ints(std::initializer_list<int32_t> values)
{
    bytes b;
    for (int32_t v : values)
        zotest::putLE32(b, (uint32_t)v);
    return b;
}

bytes floats(std::initializer_list<float> values)
{
    bytes b;
    for (float v : values) {
        uint32_t u;
        // Copies the bits instead of converting the value: 64.0f is stored as 0x42800000, where a
        // cast would store 64.
        std::memcpy(&u, &v, 4);
        zotest::putLE32(b, u);
    }
    return b;
}

// A name as files from version 6227 store it (method 3), or as 512 raw bytes.
bytes name(const std::string &text, bool packed)
{
    if (!packed) {
        bytes b(text.begin(), text.end());
        // Pads with zeros up to the fixed size, which also ends the string; a text of 512
        // characters or more would lose its terminator.
        b.resize(512, 0);
        return b;
    }
    // The terminator is packed with the text, so "rock" has a length of 5.
    int32_t n = (int32_t)text.size() + 1;
    bytes out((size_t)zo_crunch_getsize(n));
    // Goes in as the plain length and comes back as the packed one, which is why it is read again
    // after the call.
    int32_t p = n;
    zo_crunch_pack(text.c_str(), nullptr, out.data(), 0, &p, 3);
    bytes b;
    // Two 16-bit counts come first, plain length then packed length, followed by just the packed
    // bytes and not the whole output buffer.
    zotest::putLE16(b, (uint32_t)n);
    zotest::putLE16(b, (uint32_t)p);
    b.insert(b.end(), out.begin(), out.begin() + p);
    return b;
}

// Counts the lights whose owner was told of their release. Its address also serves as the owner
// handed to zo_light_setparentclass(), and SetUp() sets it back to 0.
int g_released = 0;
void releaselight(void *)
{
    g_released++;
}

// True when a console line holds the text.
bool printed(const std::string &text)
{
    for (const std::string &line : zotest::consoleLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Compares the whole record byte by byte, so a count, pointer or setting left behind by a free is
// noticed without naming the field.
bool allzero()
{
    static const zo_twbuilder zero = {};
    return std::memcmp(ptr_twbuilder, &zero, sizeof zero) == 0;
}

// The value of each block field, by the block's index and the field's place.
int32_t blockvalue(int32_t block, int32_t field)
{
    // Gives a different number for each pair while fields stay below 1000: block 0 field 5 is
    // 1005, block 5 field 40 is 6040. A misplaced word therefore shows where it came from.
    return 1000 * (block + 1) + field;
}

// Each test gets a fresh engine run and so an empty builder. The helpers work on the one global
// builder record: demo() fills it, savebytes() and loadbytes() pass it through files held in
// memory, and TearDown() empties it again.
class WorldBuilderTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run; // the engine's install clears the builder, its uninstall frees it

    void SetUp() override
    {
        // Without a running engine nothing below has meaning, so the test stops here.
        ASSERT_TRUE(run.installed());
        zotest::captureConsole();
        g_released = 0;
    }
    void TearDown() override
    {
        // Frees while the engine is still installed: the member run is destroyed only after
        // TearDown() has returned.
        zo_wbuilder_free();
        // The tests that save by name leave this file on disk; removing it keeps one test from
        // reading another's level.
        zo_file_kill("level.wbr");
    }

    static void loadbytes(const bytes &data)
    {
        // The bytes are installed as a memory file, so damaged chunks need no file on disk. The
        // data belongs to the caller and outlives the load.
        zo_filememory_directinstall("read.wbr", data.data(), (int32_t)data.size());
        int32_t h;
        zo_file_open("read.wbr", &h, 1);
        // The whole length is passed as the extent of the data, which lets the loader notice
        // counts and sizes that cannot fit.
        zo_wbuilder_loadchunck(h, (int32_t)data.size(), 0);
        zo_file_close(h);
        // Frees the name again, since several tests call this helper in a loop.
        zo_filememory_uninstall("read.wbr");
    }

    static bytes savebytes()
    {
        zo_filememory_directcreate("save.wbr");
        int32_t h;
        zo_file_open("save.wbr", &h, 0);
        zo_wbuilder_savechunck(h);
        // The file is closed before its buffer is fetched, so the content is complete.
        zo_file_close(h);
        void *buffer = nullptr;
        int32_t n = 0;
        zo_filememory_getbuffer("save.wbr", &buffer, &n);
        // Copied before the uninstall, after which the buffer must not be used.
        bytes b((const uint8_t *)buffer, (const uint8_t *)buffer + n);
        zo_filememory_uninstall("save.wbr");
        return b;
    }

    // The line of the console that starts with the text, and its colour.
    static bool consoleline(const std::string &text, int32_t *color)
    {
        // Reads the toolkit's console rather than the captured lines used by printed(), because
        // the colour is wanted too. The text must start the line, and color is meaningful only
        // when true is returned.
        char line[1024];
        for (int32_t i = 0; i < zo_winbox_getconsolnbline(); i++)
            if (zo_winbox_getconsolline(i, line, color) == 0 &&
                std::string(line).compare(0, text.size(), text) == 0)
                return true;
        return false;
    }

    static zo_tlight *addlight(const char *lightname)
    {
        zo_twbuilder *w = ptr_twbuilder;
        // Inserting at index nblight appends. The call gets the address of the array pointer and
        // may move the array, so finish with the returned light before adding another, as demo()
        // does.
        zo_tlight *l = (zo_tlight *)zo_array_insertcelldebug(
            &w->nblight, (void **)&w->light, sizeof(zo_tlight), w->nblight, "test", __LINE__);
        zo_str_copy(l->name, lightname);
        return l;
    }

    static zo_tbitmap *picture(const char *picturename, int32_t side, int seed)
    {
        zo_tbitmap *p = zo_bitmap_create(picturename, side, side, 32);
        for (int32_t i = 0; i < p->size; i++)
            p->picture[i] = (uint8_t)(seed + i * 7);
        return p;
    }

    // A 3 x 2 grid with every block field set, two pictures, one model, two instances
    // and two lights.
    static void demo()
    {
        // Expects an empty builder, since the block and instance pointers are overwritten without
        // a free. Tests that call it again free or reload in between.
        zo_twbuilder *w = ptr_twbuilder;
        w->flags = ZO_WBUILDER_ENABLED | ZO_WBUILDER_MODELMODE;
        w->posx = -640;
        w->posy = 32;
        w->posz = 1280;
        w->columns = 3;
        w->rows = 2;
        w->blocksize = 256.5f;
        w->block = (zo_twbuilderblock *)zo_mem_clearallocdebug(6 * sizeof(zo_twbuilderblock),
                                                               "test", __LINE__);
        for (int32_t b = 0; b < 6; b++) {
            // Writing the block as plain words also fills the material fields, so the round trip
            // can show that they are dropped. Texture and model numbers end up far outside the
            // lists, for example model[0] of block 0 is 1017.
            int32_t *words = (int32_t *)&w->block[b];
            for (int32_t f = 0; f < (int32_t)(sizeof(zo_twbuilderblock) / 4); f++)
                words[f] = blockvalue(b, f);
        }
        // Cursor and view get values other than 0 so that a later 0 proves they were not stored.
        w->cursorx = 4;
        w->viewy = 9;
        zo_array_insertcelldebug(&w->nbbitmap, (void **)&w->bitmap, sizeof(zo_tbitmap *), 0, "test",
                                 __LINE__);
        zo_array_insertcelldebug(&w->nbbitmap, (void **)&w->bitmap, sizeof(zo_tbitmap *), 1, "test",
                                 __LINE__);
        w->bitmap[0] = picture("bark", 16, 1);
        w->bitmap[1] = picture("moss", 8, 5);
        zo_tscn3d *tree = zo_scn3d_new();
        zo_scn3d_setname(tree, "tree");
        // Gives the scene its single object, which the round trip counts after loading.
        scenetest::cube(scenetest::addobject(tree));
        zo_array_insertcelldebug(&w->nbmodel, (void **)&w->model, sizeof(zo_tscn3d *), 0, "test",
                                 __LINE__);
        w->model[0] = tree;
        w->instance = zo_xarray_newarraydebug(sizeof(zo_twbuilderinstance), "test", __LINE__);
        for (int32_t i = 0; i < 2; i++) {
            auto *c =
                (zo_twbuilderinstance *)zo_xarray_insertcellenddebug(w->instance, "test", __LINE__);
            zo_str_copy(c->name, i ? "oak" : "wbuilderinstance_name");
            // The second instance names model 1 although the list holds just model 0. A plain load
            // must keep that index, while a load that drops an empty model 1 must turn it into -1.
            c->model = i;
            // Not stored in the file; the value differs from 0 so that its loss can be seen.
            c->actor = 7;
            c->posx = 1.5f + i;
            c->posy = -2.25f;
            c->posz = 3.0f;
            c->angx = 100 * i;
            c->angy = 8191;
            c->angz = -5;
        }
        zo_tlight *sun = addlight("sun");
        sun->flags = ZO_LIGHT_WORLD | ZO_LIGHT_SHADOW;
        // Only the first position is set here; the loader is expected to copy it into the current
        // one.
        sun->firstposx = 10.0f;
        sun->firstposy = -20.0f;
        sun->firstposz = 30.5f;
        sun->radius = 900.0f;
        // 300 and -4 lie outside 0 to 255 on purpose: colours must come back without clamping.
        sun->r = 300;
        sun->g = -4;
        sun->b = 128;
        zo_tlight *lamp = addlight("lamp");
        lamp->flags = ZO_LIGHT_DISABLED;
        lamp->radius = 1.0f;
    }
};

} // namespace

TEST_F(WorldBuilderTest, EngineInstallClearsItAndFreeReleasesEverything)
{
    EXPECT_TRUE(allzero()) << "the engine's install leaves the builder empty";
    zo_wbuilder_free(); // safe on the empty record
    EXPECT_TRUE(allzero());

    demo();
    // Makes the counter the light's owner, with releaselight() to be called when the light goes.
    zo_light_setparentclass(&ptr_twbuilder->light[0], &g_released, &releaselight);
    zo_wbuilder_free(); // the fixture's leak check covers pictures, models and blocks
    EXPECT_EQ(g_released, 1) << "the light's owner is told before the array goes";
    EXPECT_TRUE(allzero());
    EXPECT_EQ(zo_wbuilder_getblock(0, 0), nullptr);
    EXPECT_EQ(zo_wbuilder_getnbinstance(), 0);

    // Filling the record a second time shows that a freed builder can be used again, and that
    // uninstalling empties it just as a free does.
    demo();
    zo_wbuilder_uninstall();
    EXPECT_TRUE(allzero());
}

TEST_F(WorldBuilderTest, FileRoundTrip)
{
    demo();
    // the pictures are prepared as textures in place when written
    ASSERT_EQ(zo_wbuilder_save("level.wbr"), 0);
    const zo_tbitmap *bark = ptr_twbuilder->bitmap[0];
    EXPECT_EQ(bark->sizex, bark->sizey);
    // Taken after the save, which may change the size and depth of the picture, and copied because
    // the free below ends the life of bark.
    const int32_t barkside = bark->sizex, barkbits = bark->bitpixel;

    // the layout: WBUI holding its children in order, 41 words a block
    bytes saved = savebytes();
    ASSERT_GE(saved.size(), 8u);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "WBUI");
    std::string tags;
    // Starts at 8 to step over the header of WBUI itself and then jumps from child to child by
    // their stored sizes.
    for (size_t at = 8; at + 8 <= saved.size();) {
        std::string tag(saved.begin() + at, saved.begin() + at + 4);
        uint32_t size = zo_sys_getle32(&saved[at + 4]);
        tags += tag + " ";
        if (tag == "VERS") {
            EXPECT_EQ(zo_sys_getle32(&saved[at + 8]), 6400u);
        }
        if (tag == "BLOC") {
            // 6 blocks of 41 words are 6 x 164 bytes, 992 with the header. In memory a block has
            // 45 words, four of them materials.
            EXPECT_EQ(size, 8u + 6 * 164) << "material words are not stored";
        }
        // A size below the header's own 8 bytes is damaged, and a size of 0 would keep the loop in
        // place forever.
        if (size < 8)
            break;
        at += size;
    }
    EXPECT_EQ(tags, "VERS FLAG POS_ GRID BLOC BITM MDEL INST LIGH ");

    // reading replaces what the builder holds
    zo_wbuilder_free();
    // Puts junk flags and an owned light in the empty builder, so that the load has something to
    // replace and an owner to tell.
    ptr_twbuilder->flags = 0x7F;
    addlight("left over");
    zo_light_setparentclass(&ptr_twbuilder->light[0], &g_released, &releaselight);
    zo_wbuilder_load("level.wbr");
    EXPECT_EQ(g_released, 1);
    EXPECT_FALSE(printed("error")) << zotest::consoleText();

    zo_twbuilder *w = ptr_twbuilder;
    EXPECT_EQ(w->flags, ZO_WBUILDER_ENABLED | ZO_WBUILDER_MODELMODE);
    EXPECT_EQ(std::vector<int32_t>({w->posx, w->posy, w->posz}),
              std::vector<int32_t>({-640, 32, 1280}));
    ASSERT_EQ(w->columns, 3);
    ASSERT_EQ(w->rows, 2);
    EXPECT_EQ(w->blocksize, 256.5f);
    EXPECT_EQ(w->cursorx, 0) << "cursor and view are not stored";
    EXPECT_EQ(w->viewy, 0);
    // materials (fields 4, 6, 10, 12) come back as 0, every other field as written
    for (int32_t b = 0; b < 6; b++) {
        // Blocks are stored row by row: b = 4 in this grid of 3 columns is column 1, row 1.
        const int32_t *words = (const int32_t *)zo_wbuilder_getblock(b % 3, b / 3);
        ASSERT_NE(words, nullptr);
        for (int32_t f = 0; f < (int32_t)(sizeof(zo_twbuilderblock) / 4); f++) {
            bool material = f == 4 || f == 6 || f == 10 || f == 12;
            EXPECT_EQ(words[f], material ? 0 : blockvalue(b, f)) << "block " << b << " field " << f;
        }
    }
    // Columns run from 0 to 2, so 3 is the first one outside and gives null, not the start of the
    // next row.
    EXPECT_EQ(zo_wbuilder_getblock(3, 0), nullptr);
    ASSERT_EQ(w->nbbitmap, 2);
    EXPECT_STREQ(w->bitmap[0]->name, "bark");
    EXPECT_STREQ(w->bitmap[1]->name, "moss");
    EXPECT_EQ(w->bitmap[0]->sizex, barkside);
    EXPECT_EQ(w->bitmap[0]->bitpixel, barkbits);
    ASSERT_EQ(w->nbmodel, 1);
    EXPECT_STREQ(zo_scn3d_getname(w->model[0]), "tree");
    EXPECT_EQ(w->model[0]->nbobj3d, 1);
    ASSERT_EQ(zo_wbuilder_getnbinstance(), 2);
    for (int32_t i = 0; i < 2; i++) {
        const zo_twbuilderinstance *c = zo_wbuilder_getindexedinstance(i);
        EXPECT_STREQ(c->name, i ? "oak" : "wbuilderinstance_name");
        // Index 1 has no model behind it and still comes back unchanged, because no list entry was
        // dropped by this load.
        EXPECT_EQ(c->model, i);
        EXPECT_EQ(c->actor, 0) << "the actor index is not stored";
        EXPECT_EQ(c->posx, 1.5f + i);
        EXPECT_EQ(c->posy, -2.25f);
        EXPECT_EQ(std::vector<int32_t>({c->angx, c->angy, c->angz}),
                  std::vector<int32_t>({100 * i, 8191, -5}));
    }
    ASSERT_EQ(w->nblight, 2);
    const zo_tlight &sun = w->light[0];
    EXPECT_STREQ(sun.name, "sun");
    EXPECT_EQ(sun.flags, ZO_LIGHT_WORLD | ZO_LIGHT_SHADOW);
    EXPECT_EQ(sun.firstposz, 30.5f);
    EXPECT_EQ(sun.posy, -20.0f) << "the current position starts at the first";
    EXPECT_EQ(sun.radius, 900.0f);
    EXPECT_EQ(std::vector<int32_t>({sun.r, sun.g, sun.b}), std::vector<int32_t>({300, -4, 128}));
    EXPECT_STREQ(w->light[1].name, "lamp");
    EXPECT_EQ(w->light[1].flags, ZO_LIGHT_DISABLED);

    // written again, the same children (a scene's own writer may add to a scene it read)
    bytes again = savebytes();
    // Splits a saved file into tag and bytes. MDEL keeps its tag but loses its content, so its
    // presence and place are still compared while changes inside the scene are not.
    auto children = [](const bytes &b) {
        std::vector<std::pair<std::string, bytes>> out;
        for (size_t at = 8; at + 8 <= b.size();) {
            uint32_t size = zo_sys_getle32(&b[at + 4]);
            // Stops at a damaged size before the copy below could run past the end of the data.
            if (size < 8 || at + size > b.size())
                break;
            std::string tag(b.begin() + at, b.begin() + at + 4);
            out.emplace_back(tag, tag == "MDEL" ? bytes()
                                                : bytes(b.begin() + at, b.begin() + at + size));
            at += size;
        }
        return out;
    };
    EXPECT_EQ(children(again), children(saved));
}

// Files before 6229 hold 89-word blocks; before 6227 also 512-byte names; a file without
// VERS is version 0.
TEST_F(WorldBuilderTest, ReadsOlderLayouts)
{
    struct Case {
        int32_t version; // -1: no VERS chunk
        bool packed;
    };
    // The two changes of layout are covered apart: 6228 has long blocks with packed names, 6226
    // has long blocks with raw names, and the last case must be treated like the oldest.
    const Case cases[] = {{6228, true}, {6226, false}, {-1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // two blocks: every word its position plus 100 x the block, the wall bit old-style
        bytes blocks;
        for (int32_t b = 0; b < 2; b++)
            for (int32_t k = 0; k < 89; k++) {
                int32_t v = k + 100 * b;
                // Word 0 holds flags, so it gets chosen bits instead of its position: 0x1002 for
                // the first block, 0x1 for the second.
                if (k == 0)
                    v = b ? 0x1 : (0x1000 | 0x2);
                zotest::putLE32(blocks, (uint32_t)v);
            }
        // The same tag means different things by its place: POS_ of the builder holds integers,
        // while inside INST and LIGH it holds floats. No model is stored, yet the instance refers
        // to model 3.
        bytes body = cat(
            {chunk("FLAG", ints({0x11})), chunk("POS_", ints({1, 2, 3})),
             chunk("GRID", cat({ints({2, 1}), floats({64.0f})})), chunk("BLOC", blocks),
             chunk("BITM", ints({0})), chunk("MDEL", ints({0})),
             chunk("INST",
                   cat({ints({1}), chunk("NAME", name("rock", c.packed)), chunk("MODL", ints({3})),
                        chunk("POS_", floats({1, 2, 3})), chunk("ANG_", ints({4, 5, 6}))})),
             chunk("LIGH", cat({ints({1}), chunk("NAME", name("glow", c.packed)),
                                chunk("FLAG", ints({2})), chunk("POS_", floats({7, 8, 9})),
                                chunk("RADS", floats({50})), chunk("COLO", ints({10, 20, 30}))}))});
        if (c.version >= 0)
            body = cat({chunk("VERS", ints({c.version})), body});
        loadbytes(chunk("WBUI", body));
        EXPECT_FALSE(printed("error")) << zotest::consoleText();

        zo_twbuilder *w = ptr_twbuilder;
        EXPECT_EQ(w->flags, 0x11);
        ASSERT_EQ(w->columns * w->rows, 2);
        const zo_twbuilderblock &a = w->block[0], &b = w->block[1];
        // The old bit 0x1000 becomes 0x40 and the others stay, so 0x1002 turns into 0x42.
        EXPECT_EQ(a.flags, 0x40 | 0x2) << "0x1000 is read as the wall bit";
        EXPECT_EQ(b.flags, 0x1);
        // The values are the positions in the old block plus 100, so 117 means that cwalltexture
        // came from word 17. The gaps in the list are words that this test does not look for.
        const std::vector<int32_t> leading = {b.ceilingshape, b.ceilinglevel, b.ceilingtexture,
                                              b.cwalltexture, b.floorshape,   b.floorlevel,
                                              b.floortexture, b.fwalltexture, b.sector,
                                              b.portal,       b.portalvalue,  b.collision};
        EXPECT_EQ(leading, std::vector<int32_t>(
                               {101, 102, 104, 117, 129, 130, 132, 145, 157, 158, 159, 160}));
        EXPECT_EQ(b.ceilingmaterial, 0);
        for (int32_t s = 0; s < 4; s++) {
            // The four slots start at word 61 with 7 words each: slot 3 begins at 182 and ends at
            // 188, the last of the 89 words.
            int32_t first = 161 + 7 * s;
            EXPECT_EQ(std::vector<int32_t>({b.model[s], b.modelx[s], b.modely[s], b.modelz[s],
                                            b.anglex[s], b.angley[s], b.anglez[s]}),
                      std::vector<int32_t>({first, first + 1, first + 2, first + 3, first + 4,
                                            first + 5, first + 6}))
                << "slot " << s;
        }
        ASSERT_EQ(zo_wbuilder_getnbinstance(), 1);
        EXPECT_STREQ(zo_wbuilder_getindexedinstance(0)->name, "rock");
        EXPECT_EQ(zo_wbuilder_getindexedinstance(0)->model, 3) << "indexes are kept as stored";
        EXPECT_EQ(zo_wbuilder_getindexedinstance(0)->angz, 6);
        ASSERT_EQ(w->nblight, 1);
        EXPECT_STREQ(w->light[0].name, "glow");
        EXPECT_EQ(w->light[0].posz, 9.0f);
        EXPECT_EQ(w->light[0].b, 30);

        // rewritten in the current layout, it reads back the same
        bytes now = savebytes();
        zo_wbuilder_free();
        loadbytes(now);
        ASSERT_EQ(w->columns * w->rows, 2);
        EXPECT_EQ(w->block[0].flags, 0x42);
        // Last word of the second block: 100 + 61 + 7 x 3 + 6 = 188.
        EXPECT_EQ(w->block[1].anglez[3], 188);
        EXPECT_STREQ(w->light[0].name, "glow");
        zo_wbuilder_free();
    }
}

TEST_F(WorldBuilderTest, MissingWbuiKeepsTheStateAndSaysSoInDarkRed)
{
    demo();
    // A well-formed chunk of another kind, so the loader finds something to read but no WBUI, and
    // must give up before it frees the present state.
    loadbytes(chunk("GRPH", ints({1})));
    int32_t color = 0;
    ASSERT_TRUE(consoleline("zo_wbuilder_loadchunck() error: [WBUI] not found!", &color))
        << zotest::consoleText();
    // As a 16-bit colour with 5 bits of red on top, 128 becomes 128 / 8 = 16, and 16 shifted left
    // by 11 is 0x8000.
    EXPECT_EQ(color, 0x8000) << "dark red, 128 0 0";
    EXPECT_EQ(ptr_twbuilder->columns, 3);
    EXPECT_EQ(ptr_twbuilder->nbbitmap, 2);
    EXPECT_EQ(ptr_twbuilder->nblight, 2);

    // a missing or empty file changes nothing and says nothing
    zotest::consoleLines().clear();
    zo_wbuilder_load("no such level.wbr");
    EXPECT_EQ(ptr_twbuilder->nbmodel, 1);
    EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleText();
}

// Partial and damaged chunks: what is missing stays empty; a chunk that cannot hold
// what it announces is refused whole and leaves the empty state.
TEST_F(WorldBuilderTest, PartialAndDamagedChunks)
{
    // With the current version the reader expects blocks of 41 words, the size of oneblock.
    const bytes vers = chunk("VERS", ints({6400}));
    // Word k holds k + 1, so a field that was read is never 0 and can be told from one that was
    // not.
    bytes oneblock;
    for (int32_t k = 0; k < 41; k++)
        zotest::putLE32(oneblock, (uint32_t)(k + 1));
    struct Case {
        const char *what;
        bytes body;
        const char *message; // the refusal, null when the chunk is read
        int32_t blocks;      // columns x rows read
    };
    const Case cases[] = {
        {"BLOC without GRID", cat({vers, chunk("BLOC", oneblock)}), nullptr, 0},
        {"negative grid", cat({vers, chunk("GRID", ints({-2, -3, 0})), chunk("BLOC", oneblock)}),
         nullptr, 0},
        {"grid larger than the chunk", cat({vers, chunk("GRID", ints({4000, 4000, 0}))}),
         "zo_wbuilder_loadchunck() error: [GRID] bad grid size!", 0},
        {"grid whose size overflows", cat({vers, chunk("GRID", ints({INT32_MAX, INT32_MAX, 0}))}),
         "zo_wbuilder_loadchunck() error: [GRID] bad grid size!", 0},
        {"count beyond the chunk", cat({vers, chunk("INST", ints({1000, 0}))}),
         "zo_wbuilder_loadchunck() error: [INST] bad count!", 0},
        {"string longer than its chunk",
         cat({vers, chunk("LIGH", cat({ints({1}), chunk("NAME", ints({0x00400010}))}))}),
         "zo_wbuilder_loadchunck() error: [NAME] bad string!", 0},
        {"counts of 0 and below",
         cat({vers, chunk("BITM", ints({-1})), chunk("MDEL", ints({0})),
              chunk("LIGH", ints({-7}))}),
         nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Fills the builder before each case, so that the checks for emptiness prove the old
        // content was released, whether the chunk was read or refused.
        demo();
        zotest::consoleLines().clear();
        loadbytes(chunk("WBUI", c.body));
        zo_twbuilder *w = ptr_twbuilder;
        if (c.message)
            EXPECT_TRUE(zotest::consoleSaw(c.message)) << zotest::consoleText();
        else
            EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleText();
        EXPECT_EQ(w->columns * w->rows, c.blocks);
        EXPECT_EQ(w->block, nullptr);
        EXPECT_EQ(w->nbbitmap + w->nbmodel + w->nblight + zo_wbuilder_getnbinstance(), 0);
        EXPECT_EQ(w->flags, 0) << "nothing of the previous state is left";
        zo_wbuilder_free();
    }

    // a short BLOC (in a chunk with room for the grid): the second block keeps zeros past
    // the words the chunk holds
    bytes half(oneblock.begin(), oneblock.begin() + 20);
    // Two blocks need 328 bytes, but the children before PADD take just 224. The 208 bytes of PADD
    // bring the total to 432, so the grid size is accepted and the short BLOC is what gets tested.
    loadbytes(
        chunk("WBUI", cat({vers, chunk("GRID", ints({2, 1, 0})),
                           chunk("BLOC", cat({oneblock, half})), chunk("PADD", bytes(200, 0))})));
    ASSERT_EQ(ptr_twbuilder->columns, 2);
    const zo_twbuilderblock &first = ptr_twbuilder->block[0], &second = ptr_twbuilder->block[1];
    EXPECT_EQ(first.anglez[3], 41);
    EXPECT_EQ(second.flags, 1);
    // The fifth stored word is the last one present, as materials take no place in the file;
    // floorshape would be the sixth.
    EXPECT_EQ(second.cwalltexture, 5);
    EXPECT_EQ(second.floorshape, 0);
    // A slot that was not read holds 0, the number of a real model, and not the -1 of an empty
    // slot.
    EXPECT_EQ(second.model[0], 0);
    EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleText();
}

// Pictures and models whose chunks are missing are dropped after reading; the blocks
// and instances that used them move to texture 0 and model -1.
TEST_F(WorldBuilderTest, ShortPictureAndModelListsLoseTheirEmptyEntries)
{
    demo();
    zo_twbuilderblock &b = ptr_twbuilder->block[0];
    b.ceilingtexture = 1; // moss
    b.floortexture = 2;   // a picture not written
    b.fwalltexture = 9;   // outside the list: kept as it is
    b.model[0] = 0;
    b.model[1] = 1; // a model not written
    // Outside the list even after the model count is raised to 2, so it must survive unchanged.
    ptr_twbuilder->block[1].model[0] = 7;
    bytes saved = savebytes();
    zo_wbuilder_free();
    // announce one picture and one model more than the chunks hold
    auto bump = [&saved](const char *tag) {
        // Raises the first payload word of the first child with this tag and leaves the chunk's
        // size alone. Only the low byte is touched, which is enough for counts this small: BITM
        // goes from 2 to 3, MDEL from 1 to 2.
        for (size_t at = 8; at + 12 <= saved.size();) {
            uint32_t size = zo_sys_getle32(&saved[at + 4]);
            if (std::string(saved.begin() + at, saved.begin() + at + 4) == tag) {
                saved[at + 8]++;
                return;
            }
            at += size;
        }
        FAIL() << tag;
    };
    bump("BITM");
    bump("MDEL");
    loadbytes(saved);
    zo_twbuilder *w = ptr_twbuilder;
    ASSERT_EQ(w->nbbitmap, 2);
    ASSERT_EQ(w->nbmodel, 1);
    const zo_twbuilderblock &r = w->block[0];
    EXPECT_EQ(r.ceilingtexture, 1);
    // Picture 2 was announced but had no chunk, so its entry was dropped and the block falls back
    // to 0. Index 9 never belonged to the list and stays.
    EXPECT_EQ(r.floortexture, 0);
    EXPECT_EQ(r.fwalltexture, 9);
    EXPECT_EQ(r.model[0], 0);
    EXPECT_EQ(r.model[1], -1);
    EXPECT_EQ(w->block[1].model[0], 7);
    // This instance used model 1, the entry that was dropped; instance 0 uses the model that was
    // read and keeps it.
    EXPECT_EQ(zo_wbuilder_getindexedinstance(1)->model, -1);
    EXPECT_EQ(zo_wbuilder_getindexedinstance(0)->model, 0);
}

TEST_F(WorldBuilderTest, TheTableHoldsTheBuildersNamesInOrderAndRegistersTheBuiltOnes)
{
    int32_t count = 0;
    const zo_tvubreg *table = zo_wbuilder_scripttable(&count);
    ASSERT_EQ(count, 38);
    std::set<std::string> names;
    int32_t built = 0;
    std::string notbuilt;
    for (int32_t i = 0; i < count; i++) {
        names.insert(table[i].name);
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(std::string(table[i].name).rfind("zo_wbuilder_", 0), 0u) << table[i].name;
        EXPECT_EQ(table[i].kind, ZO_VUBREG_INT) << table[i].name;
        // Rows may lack a function; those that have one must also describe their arguments.
        if (table[i].function) {
            built++;
            EXPECT_NE(table[i].kinds, nullptr) << table[i].name;
        } else {
            // The prefix "zo_wbuilder_" has 12 characters, so only the rest of the name is listed.
            notbuilt += std::string(" ") + (table[i].name + 12);
        }
    }
    EXPECT_EQ(names.size(), 38u) << "no name twice";
    // Checking the first, the ninth and the last row pins the order without repeating the whole
    // table.
    EXPECT_STREQ(table[0].name, "zo_wbuilder_ginstall");
    EXPECT_STREQ(table[8].name, "zo_wbuilder_installdisplay");
    EXPECT_STREQ(table[37].name, "zo_wbuilder_lightexport");

    // what a registration into an empty registry adds: the built rows, nothing else
    EXPECT_EQ(zotest::namesRegisteredBy(&zo_wbuilder_ginstall), built);
    std::cout << "world builder rows without a function (" << count - built << "):" << notbuilt
              << "\n";
    // Together with the count of 38 above, this requires a function in every row.
    EXPECT_EQ(built, 38);
}

TEST_F(WorldBuilderTest, ScriptWrappers)
{
    // Empties the registry first, so that the number taken below belongs to the builder's
    // functions alone.
    zo_plugin_callbackfree();
    // Called directly, a null argument is accepted and registers the table; the same null passed
    // through the script wrapper below must be reported instead.
    zo_wbuilder_ginstall(nullptr);
    const int32_t registered = zo_plugin_callbackgetnbfunction();

    // ginstall given null reports and registers nothing
    int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_wbuilder_ginstall", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 1);
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), registered);

    // a script's install frees what the builder holds first (the owner is told, and the
    // fixture's leak check sees nothing left behind)
    demo();
    zo_light_setparentclass(&ptr_twbuilder->light[0], &g_released, &releaselight);
    // Goes through the script wrapper, which must free before it clears: clearing alone would lose
    // the arrays and never tell the light's owner.
    EXPECT_EQ(zotest::callInt("zo_wbuilder_install"), 0);
    EXPECT_EQ(g_released, 1);
    EXPECT_TRUE(allzero());

    // save and load by name
    demo();
    // The file name is passed as a pointer, and the file is removed later by TearDown().
    EXPECT_EQ(zotest::callInt("zo_wbuilder_save", {(const void *)"level.wbr"}), 0);
    EXPECT_EQ(zotest::callInt("zo_wbuilder_free"), 0);
    EXPECT_TRUE(allzero());
    EXPECT_EQ(zotest::callInt("zo_wbuilder_load", {(const void *)"level.wbr"}), 0);
    EXPECT_EQ(ptr_twbuilder->columns, 3);
    EXPECT_EQ(ptr_twbuilder->nblight, 2);
    EXPECT_EQ(zotest::callInt("zo_wbuilder_uninstall"), 0);
    EXPECT_TRUE(allzero());
    // Still just the one error from the null call, so install, save, free, load and uninstall
    // reported nothing.
    EXPECT_EQ(zotest::errorCount(), errors + 1);
    zo_plugin_callbackfree();
}
