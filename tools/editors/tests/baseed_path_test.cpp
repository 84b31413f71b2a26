// The base editor's key path commands: a new path with its one key, key insertion and
// deletion through the unsorted key lists, the path and key windows driven by scripted
// clicks and keys, the tessellation dialog and files.
#include "tools/editors/tests/baseed_dialogs.h"

#include "engine/base/zo_base_run.h"
#include "engine/base/zo_path.h"
#include "engine/files/zo_file.h"
#include "engine/media/zo_mouse.h"

namespace
{

using namespace baseedtest;

// One key held by value. The comparison is exact on floats, with no tolerance, which suits the
// small whole-number coordinates these tests mostly use.
struct Key {
    float x, y, z;
    int32_t ax, ay, az;
    bool operator==(const Key &o) const
    {
        return x == o.x && y == o.y && z == o.z && ax == o.ax && ay == o.ay && az == o.az;
    }
};

// Reads the keys in index order into a copy, so a snapshot taken before a command stays unchanged
// while the command edits the path.
std::vector<Key> keys(zo_tpath *p)
{
    std::vector<Key> out;
    for (int32_t k = 0; k < zo_path_getnbkey(p); k++) {
        Key r{};
        zo_path_getkey(p, k, &r.x, &r.y, &r.z, &r.ax, &r.ay, &r.az);
        out.push_back(r);
    }
    return out;
}

class BaseEditorPathTest : public BaseEditorCommandTest
{
protected:
    zo_tbase *base = nullptr;

    void SetUp() override
    {
        BaseEditorCommandTest::SetUp();
        zo_mouse_resetclipping();
        base = zo_baseed_newbase(nullptr);
        // This pose reappears in the expected values: the angles 16, 1024, 0 end up in inserted
        // keys, and the position is where "Goto camera" puts the first key.
        zo_base_setcamerapos(base, 100.0f, -50.0f, 300.0f);
        zo_base_setcameraang(base, 16, 1024, 0);
        zo_baseed_aquirecamera(base);
    }
    void TearDown() override
    {
        zo_base_free(base);
        // Done here rather than in the test that saves the file, so it is removed even when an
        // ASSERT leaves that test early.
        zo_file_kill("route.pth");
        BaseEditorCommandTest::TearDown();
    }
    // A path of n keys at x = 0, 10, 20, ...
    zo_tpath *addpath(const char *name, int32_t n)
    {
        zo_tpath *p = zo_path_new();
        zo_path_setname(p, name);
        for (int32_t k = 0; k < n; k++) {
            // Index k equals the current key count, so each insertion appends. The key has to
            // exist before its values are set. Key 5, for example, becomes position 50, 1, 2 with
            // angles 5, 0, 0.
            zo_path_insertkey(p, k);
            zo_path_setkey(p, k, 10.0f * (float)k, 1.0f, 2.0f, k, 0, 0);
        }
        zo_base_insertpath(base, p);
        return p;
    }
    // Queue the script before calling the command that opens the window, then call drain() before
    // checking results.
    void pathsession(const std::function<void(zo_twbwindow *)> &queue)
    {
        windowsession(&zo_baseed_pathwindowcreate, base, queue);
    }
    void keysession(const std::function<void(zo_twbwindow *)> &queue)
    {
        windowsession(&zo_baseed_pathkeywindowcreate, base, queue);
    }
};

TEST_F(BaseEditorPathTest, NewPathHasOneKeyAtTheInsertionPoint)
{
    zo_baseed_setcursormode(1);
    // The new key takes its position from this cursor and its angles from the camera set in SetUp.
    zo_baseed_setcursorpos(5, 6, 7);
    pathsession([](zo_twbwindow *w) { zotest::closeWindow(w); });
    zo_baseed_pathinsert(base);
    drain();
    ASSERT_EQ(zo_base_getnbpath(base), 1);
    zo_tpath *p = zo_base_getindexedpath(base, 0);
    EXPECT_STREQ(zo_path_getname(p), "New path");
    EXPECT_EQ(zo_path_getanimationspeed(p), 256);
    EXPECT_EQ(keys(p), (std::vector<Key>{{5, 6, 7, 16, 1024, 0}}));

    // a cancelled scene dialog or a missing scene makes no path
    zo_baseed_pathimport(base);
    EXPECT_EQ(g.asked.back().title, "Select scene");
    EXPECT_EQ(g.asked.back().filter, "scn");
    // The first import had no file name queued and counts as cancelled; this one gets a name that
    // does not exist. The single count below covers both cases.
    g.files = {"missing.scn"};
    zo_baseed_pathimport(base);
    EXPECT_EQ(zo_base_getnbpath(base), 1);
}

TEST_F(BaseEditorPathTest, KeysInsertAtTheChosenPlaceAndDeleteDownToNone)
{
    zo_tpath *p = addpath("route", 3);
    zo_baseed_setcursormode(1);
    zo_baseed_setcursorpos(-1, -2, -3);
    // Answer 1 picks "Key 1", so the new key takes index 1 and the old one, at x = 10, moves to
    // index 2.
    g.selects = {1};
    keysession([](zo_twbwindow *w) { zotest::closeWindow(w); });
    zo_baseed_pathinsertkey(base, 0);
    drain();
    EXPECT_EQ(g.asked[0].title, "Select path key to insert");
    EXPECT_EQ(g.asked[0].entries,
              (std::vector<std::string>{"Key 0", "Key 1", "Key 2", "Key last"}));
    EXPECT_EQ(g.asked[0].flags, 0) << "unsorted";
    ASSERT_EQ(zo_path_getnbkey(p), 4);
    EXPECT_EQ(keys(p)[1], (Key{-1, -2, -3, 16, 1024, 0}));
    EXPECT_EQ(keys(p)[2].x, 10.0f) << "the old key 1 moved up";

    // The path now has four keys, so the list runs from "Key 0" to "Key 3" and "Key last" is entry
    // 4, which appends.
    g.selects = {4}; // "Key last"
    keysession([](zo_twbwindow *w) { zotest::closeWindow(w); });
    zo_baseed_pathinsertkey(base, 0);
    drain();
    ASSERT_EQ(zo_path_getnbkey(p), 5);
    EXPECT_EQ(keys(p)[4].x, -1.0f);

    // every key can go once the path has more than one
    g.selects = {0, 0, 0, 0, 0};
    // One call keeps asking until the path is empty: five answers of 0 remove the front key five
    // times, including the last one.
    zo_baseed_pathdeletekey(base, 0);
    EXPECT_EQ(zo_path_getnbkey(p), 0);

    // a path of one key: nothing asked, nothing deleted
    zo_tpath *one = addpath("one", 1);
    g.asked.clear();
    // An answer is ready, so a dialog opened by mistake would go on to delete the key and fail the
    // count below.
    g.selects = {0};
    zo_baseed_pathdeletekey(base, 1);
    EXPECT_TRUE(g.asked.empty());
    EXPECT_EQ(zo_path_getnbkey(one), 1);
}

TEST_F(BaseEditorPathTest, GotoCameraMovesEveryKeyByOneOffset)
{
    zo_tpath *p = addpath("route", 3);
    const std::vector<Key> before = keys(p);
    // The offset comes from the first key: 0, 1, 2 moves to 100, -50, 300, a shift of 100, -51,
    // 298. Key 1 then goes from x = 10 to x = 110.
    pathsession([](zo_twbwindow *w) {
        click(w, "Goto camera");
        zotest::closeWindow(w);
    });
    zo_baseed_pathproperty(base, 0);
    drain();
    const std::vector<Key> after = keys(p);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].x, 100.0f);
    EXPECT_EQ(after[0].y, -50.0f);
    EXPECT_EQ(after[0].z, 300.0f);
    for (size_t k = 1; k < 3; k++)
        EXPECT_EQ(after[k].x - after[0].x, before[k].x - before[0].x);

    // a path without keys stays empty and the window closes
    zo_tpath *none = addpath("none", 0);
    // With no first key there is nothing to measure an offset from or to locate, so both buttons
    // must cope with zero keys.
    pathsession([](zo_twbwindow *w) {
        click(w, "Goto camera");
        click(w, "Locate");
        zotest::closeWindow(w);
    });
    zo_baseed_pathproperty(base, 1);
    drain();
    EXPECT_EQ(zo_path_getnbkey(none), 0);
}

TEST_F(BaseEditorPathTest, KeyWindowWritesTheWholeKeyOfTheGivenPathAndKey)
{
    addpath("a", 1);
    addpath("b", 1);
    zo_tpath *c = addpath("c", 6);
    // Path 2 and key 5 are different numbers, so swapped indices would show. Only two fields are
    // retyped; the other four must come back as they were, and key 4 must not change.
    keysession([](zo_twbwindow *w) {
        retype(w, "Posy", "-70");
        retype(w, "Angz", "300");
        zotest::closeWindow(w);
    });
    zo_baseed_pathkeyproperty(base, 2, 5);
    drain();
    EXPECT_EQ(keys(c)[5], (Key{50, -70, 2, 5, 0, 300}));
    EXPECT_EQ(keys(c)[4], (Key{40, 1, 2, 4, 0, 0}));
    zo_tbaseedpathkeywindow v{};
    zo_baseed_pathkeywindowread(c, 5, &v);
    EXPECT_STREQ(v.index, "5");

    // a key past the end opens nothing
    g.asked.clear();
    // Six keys are numbered 0 to 5, so 6 is the first invalid index.
    zo_baseed_pathkeyproperty(base, 2, 6);
    EXPECT_TRUE(g.asked.empty());
}

TEST_F(BaseEditorPathTest, TessellateAsksDistanceAndFilesRoundTrip)
{
    zo_tpath *p = addpath("route", 2);
    // Widens the gap from 10 to 200, well over the offered distance of 50, so tessellation has to
    // add keys between the two.
    zo_path_setkey(p, 1, 200.0f, 1.0f, 2.0f, 0, 0, 0);
    zo_baseed_pathtessellate(base, 0);
    EXPECT_EQ(g.asked[0].title, "Distance max");
    EXPECT_EQ(g.asked[0].entries, (std::vector<std::string>{"50", "1", "65536"}));
    EXPECT_GT(zo_path_getnbkey(p), 2);

    // Copied before the delete, so the later comparison does not read through p after its path has
    // left the base.
    const std::vector<Key> saved = keys(p);
    zo_baseed_pathsave(base, 0, "route.pth");
    zo_baseed_pathdelete(base, 0);
    EXPECT_EQ(zo_base_getnbpath(base), 0);
    zo_baseed_pathload(base, "route.pth");
    ASSERT_EQ(zo_base_getnbpath(base), 1);
    EXPECT_EQ(keys(zo_base_getindexedpath(base, 0)), saved);
    zo_baseed_pathcopy(base, 0);
    EXPECT_EQ(zo_base_getnbpath(base), 2);
}

} // namespace
