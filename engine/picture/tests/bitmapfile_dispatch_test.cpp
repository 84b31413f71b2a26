// Reading and writing any picture format by the file name's extension: the built-in
// readers and writers, the fallback over every extension, and the loader and saver
// hooks of the plug-in registry.
#include "engine/picture/tests/bitmapfile_fixture.h"

#include <cstring>

namespace
{

// What the hooks saw and answer.
struct HookLog {
    std::string loaded, savedname, extension = "png";
    zo_tbitmap *saved = nullptr;
    int queries = 0;
    bool writeextension = true;
} hooklog;

void *loaderhook()
{
    char *buffer = (char *)zo_plugin_callbackgetvoidparameter(1);
    if (buffer) {
        hooklog.queries++;
        if (hooklog.writeextension)
            strcpy(buffer, hooklog.extension.c_str());
        return nullptr;
    }
    hooklog.loaded = (const char *)zo_plugin_callbackgetvoidparameter(0);
    return zo_bitmap_create("fromhook", 2, 2, 24);
}

void *otherloaderhook()
{
    return nullptr;
}

int32_t saverhook()
{
    char *buffer = (char *)zo_plugin_callbackgetvoidparameter(2);
    if (buffer) {
        hooklog.queries++;
        strcpy(buffer, hooklog.extension.c_str());
        return 0;
    }
    hooklog.saved = (zo_tbitmap *)zo_plugin_callbackgetvoidparameter(0);
    hooklog.savedname = (const char *)zo_plugin_callbackgetvoidparameter(1);
    return 0;
}

} // namespace

class BitmapFileDispatch : public BitmapFileTest
{
protected:
    void SetUp() override
    {
        BitmapFileTest::SetUp();
        hooklog = HookLog();
    }

    bytes kvq()
    {
        zo_tbitmap *p = zo_bitmap_create("q", 4, 3, 8);
        EXPECT_EQ(zo_bitmap_savekvq(p, "tmp.kvq"), 0);
        zo_bitmap_free(p);
        return written("tmp.kvq");
    }

    bytes kvx(const char *name)
    {
        zo_tbitmap *p = zo_bitmap_create(name, 5, 1, 32);
        EXPECT_EQ(zo_bitmap_save(p, "tmp.kvx"), 0);
        zo_bitmap_free(p);
        return written("tmp.kvx");
    }
};

TEST_F(BitmapFileDispatch, EachExtensionReadsItsOwnFormatOnly)
{
    struct Case {
        const char *extension;
        bytes file;
        int32_t sizex;
    } cases[] = {
        {"kvx", kvx("k"), 5},
        {"KVQ", kvq(), 4},
        {"iff", fixture("iff_pbm.lbm"), 13},
        {"Lbm", fixture("iff_pbm.lbm"), 13},
        {"pcx", fixture("pcx8_odd.pcx"), 13},
        {"TGA", fixture("tga32_rle_bottomup.tga"), 13},
        {"gif", fixture("gif89_interlaced.gif"), 13},
        {"bmp", fixture("bmp24_odd.bmp"), 13},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extension);
        std::string dir = "d" + std::to_string(n++) + "/";
        addFile(dir + "Tree." + c.extension, c.file);
        zo_tbitmap *p = zo_bitmap_loadall((dir + "Tree." + c.extension).c_str());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->sizex, c.sizex);
        zo_bitmap_free(p);
        // the same bytes under every other extension: each reader refuses them, and the
        // fallback finds nothing under the base name's other extensions
        for (const Case &other : cases) {
            if (other.file == c.file)
                continue;
            std::string name = dir + "wrong." + other.extension;
            addFile(name, c.file);
            zo_tbitmap *q = zo_bitmap_loadall(name.c_str());
            EXPECT_EQ(q, nullptr) << name;
            zo_bitmap_free(q);
        }
    }
}

TEST_F(BitmapFileDispatch, FallbackTriesTheBaseUnderEveryExtension)
{
    addFile("maps/tree.old.tga", bytes{1, 2, 3}); // not a Targa
    addFile("maps/tree.pcx", fixture("pcx8_odd.pcx"));
    zo_tbitmap *p = zo_bitmap_loadall("maps/tree.old.tga");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->sizex, 13);
    EXPECT_STREQ(p->name, "tree");

    // an unknown extension without hook: pic.gif is found and takes the asked name
    addFile("pic.gif", fixture("gif89_interlaced.gif"));
    zo_tbitmap *q = zo_bitmap_loadall("pic.png");
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->name, "pic");

    // .kvx comes first and keeps its own name
    addFile("pic.kvx", kvx("stored"));
    zo_tbitmap *r = zo_bitmap_loadall("pic.png");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "stored");
    EXPECT_EQ(r->sizex, 5);

    EXPECT_EQ(zo_bitmap_loadall("nothing.png"), nullptr);
    EXPECT_EQ(zo_bitmap_loadall(""), nullptr);
    zo_bitmap_free(p);
    zo_bitmap_free(q);
    zo_bitmap_free(r);
}

TEST_F(BitmapFileDispatch, SaveAllWritesTheExtensionsFormat)
{
    zo_tbitmap *p = gradient(3, 2, 24);
    struct Case {
        const char *name;
        bytes magic;
    } cases[] = {
        {"a.tga", {0, 0, 2}},
        {"a.GIF", {'G', 'I', 'F', '8', '7', 'a'}},
        {"a.kvq", {'K', 'O', 'L', 'V', 'N', ' '}},
        {"a.kvx", {'K', 'V', 'X', 'B'}},
        {"a.png", {'K', 'V', 'X', 'B'}}, // no saver takes it: a picture chunk file
        {"noextension", {'K', 'V', 'X', 'B'}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zo_bitmap_saveall(p, c.name), 0);
        bytes file = written(c.name);
        ASSERT_GE(file.size(), c.magic.size());
        EXPECT_EQ(bytes(file.begin(), file.begin() + c.magic.size()), c.magic);
    }
    // the chunk written as a.png reads back as a picture chunk file
    zo_tbitmap *q = zo_bitmap_load("a.png");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(pixels(q), pixels(p));
    EXPECT_EQ(zo_bitmap_saveall(nullptr, "b.tga"), -1);
    EXPECT_EQ(written("b.tga"), bytes());
    zo_bitmap_free(q);
    zo_bitmap_free(p);
}

TEST_F(BitmapFileDispatch, LoaderHookReadsOtherExtensionsOnly)
{
    EXPECT_EQ(zo_bitmap_insertloadextension((zo_tfunction)&loaderhook), 0);
    zo_tbitmap *p = zo_bitmap_loadall("art/x.PNG");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "fromhook");
    EXPECT_EQ(hooklog.loaded, "art/x.PNG");
    zo_bitmap_free(p);

    // built-in extensions never reach the hook, even when their reader fails
    hooklog = HookLog();
    addFile("y.gif", bytes{1, 2});
    EXPECT_EQ(zo_bitmap_loadall("y.gif"), nullptr);
    EXPECT_EQ(hooklog.queries, 0);

    // another extension: the hook is asked and declines; the fallback answers
    addFile("z.tga", fixture("tga8_rle_mapped.tga"));
    zo_tbitmap *q = zo_bitmap_loadall("z.jpg");
    EXPECT_EQ(hooklog.queries, 1);
    EXPECT_EQ(hooklog.loaded, "");
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->name, "z");
    zo_bitmap_free(q);

    // a hook that writes no extension answers its own name as the extension
    hooklog = HookLog();
    hooklog.writeextension = false;
    zo_tbitmap *r = zo_bitmap_loadall("w.zo_bitmap_extensionload");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(hooklog.loaded, "w.zo_bitmap_extensionload");
    zo_bitmap_free(r);
    zo_bitmap_deleteloadextension((zo_tfunction)&loaderhook);
}

TEST_F(BitmapFileDispatch, SaverHookWritesItsExtension)
{
    EXPECT_EQ(zo_bitmap_insertsaveextension((zo_tfunction)&saverhook), 0);
    zo_tbitmap *p = zo_bitmap_create("s", 1, 1, 8);
    EXPECT_EQ(zo_bitmap_saveall(p, "out.png"), 0);
    EXPECT_EQ(hooklog.saved, p);
    EXPECT_EQ(hooklog.savedname, "out.png");
    EXPECT_EQ(written("out.png"), bytes()) << "the hook wrote it, not the engine";
    // built-in extensions do not ask the hook; others it declines become KVXB
    hooklog = HookLog();
    EXPECT_EQ(zo_bitmap_saveall(p, "out.tga"), 0);
    EXPECT_EQ(zo_bitmap_saveall(p, "out.jpg"), 0);
    EXPECT_EQ(hooklog.queries, 1);
    EXPECT_EQ(hooklog.saved, nullptr);
    bytes jpg = written("out.jpg");
    ASSERT_GE(jpg.size(), 4u);
    EXPECT_EQ(bytes(jpg.begin(), jpg.begin() + 4), (bytes{'K', 'V', 'X', 'B'}));
    zo_bitmap_free(p);
    zo_bitmap_deletesaveextension((zo_tfunction)&saverhook);
}

TEST_F(BitmapFileDispatch, OneHookOfEachKindAndDeleteNeedsItsFunction)
{
    zo_bitmap_insertloadextension((zo_tfunction)&otherloaderhook);
    zo_bitmap_insertloadextension((zo_tfunction)&loaderhook);
    zo_tplugincallback *e = zo_plugin_callbackgetnamedfunction("zo_bitmap_extensionload");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->function, (zo_tfunction)&loaderhook) << "the second replaced the first";
    int32_t count = zo_plugin_callbackgetnbfunction();
    EXPECT_EQ(zo_bitmap_deleteloadextension((zo_tfunction)&otherloaderhook), 0);
    EXPECT_EQ(zo_bitmap_deletesaveextension((zo_tfunction)&loaderhook), 0);
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), count) << "neither matches the entry";
    EXPECT_EQ(zo_bitmap_deleteloadextension((zo_tfunction)&loaderhook), 0);
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), count - 1);
    EXPECT_EQ(zo_plugin_callbackgetnamedfunction("zo_bitmap_extensionload"), nullptr);
}
