// Video stream records: opening by extension (case, missing files, kinds without a back
// end, plug-ins), the modes that gate reading and writing, and the setters' rules.
#include <cstring>

#include "engine/files/zo_file.h"
#include "engine/media/tests/video_fixture.h"

namespace
{

using VideoStream = VideoTest;

// An uncompressed 8-bit PCX of w x h pixels of palette index v (grey v).
zotest::bytes pcx(int32_t w, int32_t h, uint8_t v)
{
    // The corners in the header are inclusive, hence w - 1 and h - 1. The third byte, 0, means no
    // run-length packing, so pixels follow as they are; PCX lines have an even length, so keep w
    // even.
    zotest::bytes b = {10, 5, 0, 8};
    for (int32_t n : {0, 0, w - 1, h - 1})
        zotest::putLE16(b, (uint32_t)n);
    b.resize(65, 0);
    b.push_back(1);
    zotest::putLE16(b, (uint32_t)w);
    b.resize(128, 0);
    b.insert(b.end(), (size_t)(w * h), v);
    // The byte 12 announces the 256-colour palette, which takes the last 769 bytes of the file
    // with it. Its entries are a grey ramp, so index v shows as grey v.
    b.push_back(12);
    for (int i = 0; i < 256; i++)
        b.insert(b.end(), {(uint8_t)i, (uint8_t)i, (uint8_t)i});
    return b;
}

void expectcleared(zo_tvideostream *s)
{
    // Here -1 stands for not open, no frame read and no voice, since 0 is a valid value for each;
    // the other fields go back to 0 or empty.
    EXPECT_EQ(s->filemode, -1);
    EXPECT_EQ(s->currentframe, -1);
    EXPECT_EQ(s->voice, -1);
    EXPECT_EQ(s->videotype, 0);
    EXPECT_EQ(s->sizex, 0);
    EXPECT_EQ(s->framepersecond, 0);
    EXPECT_STREQ(s->name, "");
    EXPECT_EQ(s->bitmap, nullptr);
}

// The second file has the capital extension too: frames after the first are looked up with the
// extension of the name that was opened.
TEST_F(VideoStream, ExtensionInCapitalsOpensItsKind)
{
    writeuser("cap/shot0.PCX", pcx(6, 4, 200));
    writeuser("cap/shot1.PCX", pcx(6, 4, 100));
    zo_tvideostream *s = zo_videostream_new();
    ASSERT_EQ(zo_videostream_open(s, "cap/shot0.PCX", 1), 1);
    EXPECT_EQ(s->videotype, ZO_VIDEOSTREAM_PCX);
    EXPECT_STREQ(s->name, "shot0");
    EXPECT_EQ(s->nbframe, 2);
    EXPECT_EQ(s->framepersecond, 15) << "a sequence without a rate plays at 15";
    ASSERT_NE(s->bitmap, nullptr);
    EXPECT_EQ(s->bitmap->sizex, 6);
    EXPECT_EQ(zo_videostream_read(s), 0);
    EXPECT_EQ(zo_videostream_read(s), 1);
    int32_t r = 0, g = 0, b = 0;
    zo_bitmap_getpixel(s->bitmap, 2, 2, nullptr, &r, &g, &b);
    // Only the upper five bits are compared, as a 16-bit picture keeps no more of red. 100 gives
    // 12 and 200 gives 25, so the two frames stay distinct.
    EXPECT_EQ(r >> 3, 100 >> 3) << "frame 1 was read from shot1";
    EXPECT_EQ(zo_videostream_write(s), 0) << "a stream opened for reading is not written";
    zo_videostream_close(s);
    EXPECT_EQ(s->filemode, -1);
    EXPECT_EQ(s->bitmap, nullptr);
    EXPECT_EQ(s->videotype, ZO_VIDEOSTREAM_PCX) << "close keeps the kind";
    EXPECT_EQ(s->sizex, 6) << "close keeps the sizes";
    zo_videostream_free(s);
}

// A failed open wipes the whole record, including what the setters stored before it, so a caller
// has to set sizes, rate and name again before another try.
TEST_F(VideoStream, FailedOpensClearTheRecord)
{
    writeuser("k/a.avi", zotest::bytes(64, 1));
    writeuser("k/a.snd", zotest::bytes(64, 1));
    writeuser("k/a.xyz", zotest::bytes(64, 1));
    writeuser("k/p0.pcx", pcx(2, 2, 1));
    // Apart from the first, the files exist, so those opens fail for their kind or mode: .avi and
    // .snd have no back end here, .xyz is unknown, PCX cannot be written, and 2 is no mode.
    struct Case {
        const char *name;
        int32_t mode;
    } cases[] = {
        {"k/missing.vid", 1}, {"k/a.avi", 1},  {"k/a.snd", 1},  {"k/a.avi", 0},
        {"k/a.xyz", 1},       {"k/p0.pcx", 0}, {"k/p0.pcx", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zo_tvideostream *s = zo_videostream_new();
        zo_videostream_setsizex(s, 64);
        zo_videostream_setframepersecond(s, 25);
        zo_videostream_setname(s, "before");
        EXPECT_EQ(zo_videostream_open(s, c.name, c.mode), 0);
        expectcleared(s);
        EXPECT_EQ(zo_videostream_read(s), 0);
        EXPECT_EQ(zo_videostream_write(s), 0);
        zo_videostream_free(s);
    }
}

// A refused read or write answers 0, which is also the number of the first frame, so the answer
// alone does not tell them apart; the frame count after reopening does.
TEST_F(VideoStream, ModesGateReadAndWriteAndSizesDefault)
{
    zo_tvideostream *s = zo_videostream_new();
    zo_videostream_setframepersecond(s, 25);
    zo_videostream_setvideocrunch(s, 0);
    ASSERT_EQ(zo_videostream_open(s, "m/out.vid", 0), 1);
    EXPECT_EQ(s->sizex, 320);
    EXPECT_EQ(s->sizey, 240);
    ASSERT_NE(s->bitmap, nullptr);
    EXPECT_EQ(zo_bitmap_getsizex(s->bitmap), 320);
    EXPECT_EQ(s->sound, nullptr) << "no frequency, no sound block";
    EXPECT_EQ(zo_videostream_read(s), 0) << "a stream opened for writing is not read";
    EXPECT_EQ(zo_videostream_write(s), 0);
    EXPECT_EQ(zo_videostream_write(s), 1);
    zo_videostream_close(s);
    EXPECT_EQ(zo_videostream_write(s), 0) << "a closed stream is not written";
    ASSERT_EQ(zo_videostream_open(s, "m/out.vid", 1), 1);
    // Two frames, so the write refused on the closed stream added nothing to the file.
    EXPECT_EQ(s->nbframe, 2);
    EXPECT_EQ(zo_videostream_write(s), 0);
    EXPECT_EQ(zo_videostream_read(s), 0);
    zo_videostream_close(s);
    zo_videostream_free(s);
}

TEST_F(VideoStream, SettersAndScriptGetters)
{
    zo_tvideostream *s = zo_videostream_new();
    zo_videostream_setsoundfrequency(s, 22050);
    zo_videostream_setsoundfrequency(s, 0);
    EXPECT_EQ(s->soundfrequency, 22050) << "0 is ignored";
    zo_videostream_setsoundstereo(s, 3);
    EXPECT_EQ(s->soundstereo, 1);
    zo_videostream_setsizex(s, 12);
    EXPECT_EQ(zo_videostream_getsizex(s), 12);
    s->bitmap = zo_bitmap_create("f", 40, 30, 16);
    // The field still holds 12; the getter looks at the picture first and uses the field only
    // without one.
    EXPECT_EQ(zo_videostream_getsizex(s), 40) << "the frame picture's size wins";
    EXPECT_EQ(zo_videostream_getsizey(s), 30);
    std::string longname(700, 'n');
    zo_videostream_setname(s, longname.c_str());
    // The name is cut at 511 characters, which with the closing zero makes 512 bytes.
    EXPECT_EQ(std::strlen(s->name), 511u);

    // setbitmap resamples into the frame; a stream without a frame picture ignores it
    zo_tbitmap *p = picture(20, 15, [](int, int) { return 0xF800; });
    zo_videostream_setbitmap(s, p);
    // The 20 x 15 picture is stretched to 40 x 30, and this index is the last pixel of the last
    // row, so the whole frame was filled.
    EXPECT_EQ(((uint16_t *)s->bitmap->picture)[40 * 29 + 39], 0xF800);
    zo_bitmap_free(s->bitmap);
    // The test frees the frame picture itself, so the field must be cleared at once or the calls
    // below would use freed memory.
    s->bitmap = nullptr;
    zo_videostream_setbitmap(s, p);
    zo_bitmap_free(p);
    EXPECT_EQ(zo_videostream_getnbframe(nullptr), 0);
    EXPECT_EQ(zo_videostream_getbitmap(nullptr), nullptr);
    zo_videostream_free(s);
}

// A plug-in serving the extension "abc": answers per operation, with the calls seen.
struct PluginLog {
    // What serve() answers to an open: 1 accepts the stream, 0 fails it.
    int32_t openanswer = 1;
    std::vector<int32_t> ops;
    // Filled together with ops, so modes[i] belongs to the call ops[i].
    std::vector<int32_t> modes;
};
// Plug-in callbacks take no arguments, so the logs are reached through these pointers. A test sets
// them before it registers the callbacks.
PluginLog *pluginlog = nullptr;
PluginLog *secondlog = nullptr;

int32_t serve(PluginLog *log)
{
    // Parameter 4 is the operation: 0 asks for the extension, 1 opens, 2 closes, 3 reads, 4
    // writes. The others are the stream (0), the file name (1), the mode (2) and the buffer for
    // the extension (3).
    int32_t op = zo_plugin_callbackgetintparameter(4);
    // The question for the extension is answered without being logged, so an empty log means that
    // the plug-in was never asked to serve a stream.
    if (op == 0) {
        std::strcpy((char *)zo_plugin_callbackgetvoidparameter(3), "abc");
        return 0;
    }
    log->ops.push_back(op);
    log->modes.push_back(zo_plugin_callbackgetintparameter(2));
    zo_tvideostream *s = (zo_tvideostream *)zo_plugin_callbackgetvoidparameter(0);
    if (op == 1) {
        EXPECT_NE(zo_plugin_callbackgetvoidparameter(1), nullptr) << "open gets the file name";
        return log->openanswer;
    }
    // A read moves the stream on by itself: from -1 the first answer is 0 + 100, the next 101. The
    // odd values show that the plug-in's answer reaches the caller unchanged.
    return op == 3 ? ++s->currentframe + 100 : op == 4 ? 7 : 0;
}
int32_t firstplugin()
{
    return serve(pluginlog);
}
int32_t secondplugin()
{
    return serve(secondlog);
}
// Claims another extension, so the walk goes past it.
int32_t otherplugin()
{
    if (zo_plugin_callbackgetintparameter(4) == 0)
        std::strcpy((char *)zo_plugin_callbackgetvoidparameter(3), "zzz");
    return 0;
}

// Plug-ins are asked in turn for their extension, and the first that claims it gets every later
// call for that stream.
TEST_F(VideoStream, PluginServesItsExtension)
{
    PluginLog first, second;
    pluginlog = &first;
    secondlog = &second;
    writeuser("p/clip.ABC", zotest::bytes(16, 0));
    // the registry keeps one entry per spelling; names compare without case in the walk
    zo_plugin_callbackinsert("zo_videostream_extension", (zo_tfunction)&firstplugin);
    zo_plugin_callbackinsert("ZO_VIDEOSTREAM_EXTENSION", (zo_tfunction)&secondplugin);

    zo_tvideostream *s = zo_videostream_new();
    ASSERT_EQ(zo_videostream_open(s, "p/clip.ABC", 1), 1);
    EXPECT_EQ(s->videotype, ZO_VIDEOSTREAM_PLUGIN);
    EXPECT_EQ(zo_videostream_read(s), 100);
    EXPECT_EQ(zo_videostream_read(s), 101);
    zo_videostream_close(s);
    ASSERT_EQ(zo_videostream_open(s, "p/new.abc", 0), 1);
    EXPECT_EQ(zo_videostream_write(s), 7);
    zo_videostream_close(s);
    // Open, two reads and close, then open, write and close. Index 4 is therefore the second open,
    // whose mode is 0 for writing.
    EXPECT_EQ(first.ops, (std::vector<int32_t>{1, 3, 3, 2, 1, 4, 2}));
    EXPECT_EQ(first.modes[0], 1);
    EXPECT_EQ(first.modes[4], 0);
    EXPECT_TRUE(second.ops.empty()) << "the first claim decides";

    first.openanswer = 0;
    EXPECT_EQ(zo_videostream_open(s, "p/clip.abc", 1), 0)
        << "a claiming plug-in that fails fails the stream, a later one is not asked";
    expectcleared(s);
    EXPECT_TRUE(second.ops.empty());

    // an entry claiming another extension is passed over
    zo_plugin_callbackinsert("zo_videostream_extension", (zo_tfunction)&otherplugin);
    // The same spelling replaced the first plug-in's entry, so the walk now meets otherplugin,
    // passes it and reaches secondplugin.
    ASSERT_EQ(zo_videostream_open(s, "p/clip.abc", 1), 1);
    EXPECT_EQ(zo_videostream_read(s), 100);
    zo_videostream_close(s);
    EXPECT_EQ(second.ops, (std::vector<int32_t>{1, 3, 2}));
    zo_videostream_free(s);
    // The logs are locals of this test, so the pointers must not outlive it.
    pluginlog = secondlog = nullptr;
}

} // namespace
