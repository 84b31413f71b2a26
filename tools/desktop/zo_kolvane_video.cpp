// The paint program's video tools: the "Create video" window converting one stream into
// another with chosen compression settings, the stream player and the stream's
// properties printed on the console.
#include "tools/desktop/zo_kolvane.h"

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_driver.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_sound.h"
#include "engine/media/zo_videostream.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"

// Converts, plays and describes video streams. The conversion dialog keeps its settings in one
// record whose fields the window edits in place through pointers, so the record must outlive the
// window. A polling loop corrects those settings after an edit, fills them from presets and starts
// the conversion, which copies picture and sound frame by frame from an input stream to an output
// stream. The player and the property printer do not use the record; each opens a stream of its
// own and releases it before returning.
static const char video_inputfilter[] = "vid,avi,kvx,kvq,txc,tga,bmp,dds,gif,iff,lbm,pcx,*";
static const char video_outputfilter[] = "vid,avi,kvx,kvq,txc,tga,gif,*";
static const char video_infofilter[] = "vid,avi,kvx,kvq,tga,bmp,dds,gif,iff,lbm,pcx";

enum {
    VIDEO_ERRORCOLOR = 0xF800, // red, 16 bits
    VIDEO_SOUNDCRUNCH = 4,
    VIDEO_KILOBYTE = 1024,
    VIDEO_ESCAPE = 27,
    // The full bar: the conversion loop scales its frame number to the same 256 steps.
    VIDEO_PROGRESSEND = 256,
};

// The CD-Rom presets: data rates in kilobytes a second, divided by the frame rate.
static const struct {
    const char *name;
    int32_t rate;
} video_presets[] = {
    {"CD-Rom  1x", 100}, {"CD-Rom  2x", 200}, {"CD-Rom  4x", 400},
    {"CD-Rom  6x", 600}, {"CD-Rom  8x", 800}, {"CD-Rom 12x", 1200},
};

// The sound frequencies an edited value is moved down to.
static const int32_t video_frequencies[] = {0, 8000, 11025, 16000, 22050, 44100};

// Resets the whole record before the settings below, so nothing of an earlier use stays in it.
void zo_kolvane_videodefaults(zo_tkolvanevideo *v)
{
    *v = zo_tkolvanevideo();
    v->crunch = 10;
    v->lostfactor = 1;
    v->framepersecond = 15;
    // The same value the 4x preset gives at the default 15 frames a second: 400 / 15 = 26.
    v->komax = 26;
}

// Turns a data rate into kilobytes per frame by integer division: 100 at 15 frames a second gives
// 6, 1200 gives 80. With a frame rate of 0 the current limit is kept, which avoids a division by
// zero.
int32_t zo_kolvane_videopreset(int32_t rate, int32_t framepersecond, int32_t komax)
{
    return framepersecond != 0 ? rate / framepersecond : komax;
}

// Picks the highest listed frequency that is not above the given one: 12000 becomes 11025, 48000
// becomes 44100, and anything below 8000 becomes 0, which the conversion reads as "use the input's
// frequency".
int32_t zo_kolvane_videofrequency(int32_t frequency)
{
    int32_t chosen = 0;
    // There is no early exit, so the last match wins; the list has to stay in ascending order.
    for (int32_t f : video_frequencies)
        if (frequency >= f)
            chosen = f;
    return chosen;
}

// Builds a line such as "zo_kolvane_createvideo() error: [name] not opened!". The opening bracket
// is added here, so the text in what must begin with the closing one.
static void video_red(const char *function, const char *name, const char *what)
{
    char line[ZO_STR_SIZE];
    zo_str_copy(line, function);
    zo_str_append(line, "() error: [");
    zo_str_append(line, name);
    zo_str_append(line, what);
    zo_winbox_printcolorconsol(line, VIDEO_ERRORCOLOR);
}

// Builds the dialog around the caller's record and returns null when the window cannot be made.
// The names given to the resources are the keys the polling loop tests, so a renamed resource must
// be renamed there as well.
zo_twbwindow *zo_kolvane_createvideowindow(zo_tkolvanevideo *v)
{
    zo_tbitmap *content =
        zo_winbox_windowcreatebitmap("Create video", 204, 137, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3());
    zo_twbwindow *w = zo_winbox_windowcreate("Create video", content, nullptr, 0, -1, -1);
    if (!w)
        return nullptr;
    // Each row gives the field's name, vertical place, width, upper limit and the setting it
    // edits; the lower limit is 0 for all of them. 2147483647 is the largest int32_t, so the frame
    // numbers have no tighter limit.
    const struct {
        const char *name;
        int32_t y, width, max;
        int32_t *value;
    } inputs[] = {
        {"Crunch", 2, 4, 10, &v->crunch},
        {"Lost factor", 14, 4, 256, &v->lostfactor},
        {"Frame per second", 26, 4, 999, &v->framepersecond},
        {"Ko max per frame", 38, 4, 9999, &v->komax},
        {"Size x", 50, 4, 4096, &v->sizex},
        {"Size y", 62, 4, 4096, &v->sizey},
        {"Sound frequency", 75, 4, 44100, &v->frequency},
        {"Start frame", 87, 6, 2147483647, &v->startframe},
        {"End frame", 99, 6, 2147483647, &v->endframe},
    };
    for (const auto &i : inputs)
        zo_winbox_windowcreateintinputressource(w, i.name, i.name, 1, i.y, i.width, 0, i.max,
                                                i.value, 0);
    zo_winbox_windowcreatecharinputressource(w, "Inputentry", "", 0, 111, 24, v->input, 0);
    zo_winbox_windowcreatecharinputressource(w, "Outputentry", "", 0, 125, 24, v->output, 0);
    const struct {
        const char *name, *caption;
        int32_t x, y;
    } buttons[] = {
        {"Input", "Input ", 104, 111},         {"Output", "Output", 104, 125},
        {"Generate", "Generate", 166, 2},      {"Abort", " Abort  ", 166, 15},
        {"Unlimited ", "Unlimited ", 158, 47},
    };
    // The loop tests the name, not the caption: "Input " is padded in the caption alone, but
    // "Unlimited " carries its trailing space in the name too.
    for (const auto &b : buttons)
        zo_winbox_windowcreatebuttonressource(w, b.name, b.caption, nullptr, b.x, b.y, 0, 0, 0);
    // Six presets, 13 units apart, run from y 60 to y 125 in a window 137 high.
    for (int32_t i = 0; i < (int32_t)(sizeof video_presets / sizeof video_presets[0]); i++)
        zo_winbox_windowcreatebuttonressource(w, video_presets[i].name, video_presets[i].name,
                                              nullptr, 158, 60 + 13 * i, 0, 0, 0);
    return w;
}

// Converts every frame of the input into the output. False when the output did not open
// (the dialog then ends), true otherwise.
static bool video_generate(const zo_tkolvanevideo *v)
{
    zo_tvideostream *in = zo_videostream_new();
    zo_videostream_setframepersecond(in, v->framepersecond);
    // Nothing was opened at this point, so the input is freed without a close. The true result
    // keeps the dialog up for another choice of file.
    if (!zo_videostream_open(in, v->input, 1)) {
        zo_videostream_free(in);
        return true;
    }
    zo_tvideostream *out = zo_videostream_new();
    zo_videostream_setvideocrunch(out, v->crunch);
    zo_videostream_setsoundcrunch(out, VIDEO_SOUNDCRUNCH);
    zo_videostream_setquantization(out, v->lostfactor);
    // The setting is in kilobytes and the stream gets bytes: 26 becomes 26624, and the 0 set by
    // "Unlimited " stays 0.
    zo_videostream_setmaxsizeperframe(out, v->komax * VIDEO_KILOBYTE);
    zo_tbitmap *picture = zo_videostream_getbitmap(in);
    if (picture) {
        zo_videostream_setframepersecond(out, v->framepersecond);
        // One zero size is enough to take both from the input: 320 by 0 does not scale the height
        // to match but keeps the input's own width and height.
        const bool own = v->sizex == 0 || v->sizey == 0;
        zo_videostream_setsizex(out, own ? zo_bitmap_getsizex(picture) : v->sizex);
        zo_videostream_setsizey(out, own ? zo_bitmap_getsizey(picture) : v->sizey);
    }
    if (zo_videostream_getsound(in)) {
        zo_videostream_setsoundfrequency(
            out, v->frequency != 0 ? v->frequency : zo_videostream_getsoundfrequency(in));
        zo_videostream_setsoundstereo(out, zo_videostream_getsoundstereo(in));
    }
    // The output's settings are all made before it is opened. On failure the input is closed and
    // freed, while the output, never opened, is just freed.
    if (!zo_videostream_open(out, v->output, 0)) {
        video_red("zo_kolvane_createvideo", v->output, "] not opened!");
        zo_videostream_close(in);
        zo_videostream_free(in);
        zo_videostream_free(out);
        return false;
    }
    zo_twbwindow *progress = zo_winbox_installprogress(-1, -1);
    zo_winbox_progress(progress, "Crunching video...", 0, 0);
    const int32_t count = zo_videostream_getnbframe(in);
    bool failed = false;
    // With a count of 0 the body never runs, so the division by count below cannot meet a zero.
    for (int32_t i = 0; i < count; i++) {
        // The product is taken in 64 bits because i * 256 would overflow an int32_t from frame
        // 8388608 on. Frame 50 of 200 gives 64, a quarter of the bar.
        zo_winbox_progress(progress, "Crunching video...", i, (int32_t)((int64_t)i * 256 / count));
        const int32_t read = zo_videostream_read(in);
        // A result of 0 is accepted for the first frame and ends the conversion from the second
        // on; a negative result ends it at once.
        if (read < 0 || (i > 0 && read <= 0))
            break;
        if (zo_videostream_getbitmap(in))
            zo_videostream_setbitmap(out, zo_videostream_getbitmap(in));
        if (zo_videostream_getsound(in))
            zo_videostream_setsound(out, zo_videostream_getsound(in));
        // A failed write does not stop the loop; it is remembered and reported once, after the
        // streams are closed.
        if (zo_videostream_write(out) < 0)
            failed = true;
        if (zo_tbitmap *shown = zo_videostream_getbitmap(out))
            zo_screen_drawbitmap(0, 0, shown, ZO_BITMAP_COPY, 255, 255, 255, 255);
        // Escape is looked at after the frame is written, so the output keeps the frames converted
        // so far and is closed in the normal way.
        if (zo_keyboard_inkey() == VIDEO_ESCAPE)
            break;
    }
    zo_winbox_progress(progress, "Crunching video...", count, VIDEO_PROGRESSEND);
    zo_winbox_uninstallprogress(progress);
    zo_videostream_close(in);
    zo_videostream_free(in);
    zo_videostream_close(out);
    zo_videostream_free(out);
    if (failed)
        video_red("zo_kolvane_createvideo", v->output, "] not written!");
    zo_winbox_printconsol("Press Ok to finish.");
    zo_winbox_consol(-1, -1);
    return true;
}

// Each pass acts on the resources, redraws, then polls the window; a non-zero poll ends the
// dialog. The window stays alive on return, and the caller has to kill it.
void zo_kolvane_runvideowindow(zo_twbwindow *w, zo_tkolvanevideo *v)
{
    for (;;) {
        // The field just edited is the one that gives way: with start 50 and end 20, editing the
        // start sets it to 20, editing the end sets it to 50. To move a range upwards, edit the
        // end first.
        if (zo_winbox_windowtestressource(w, "Start frame") && v->startframe > v->endframe)
            v->startframe = v->endframe;
        if (zo_winbox_windowtestressource(w, "End frame") && v->startframe > v->endframe)
            v->endframe = v->startframe;
        if (zo_winbox_windowtestressource(w, "Unlimited ")) {
            v->komax = 0;
            zo_winbox_windowdisplay(w);
        }
        for (const auto &p : video_presets)
            if (zo_winbox_windowtestressource(w, p.name)) {
                // Uses the frame rate at the moment of the press; a later change of the frame rate
                // leaves this limit as it is until a preset is pressed again.
                v->komax = zo_kolvane_videopreset(p.rate, v->framepersecond, v->komax);
                zo_winbox_windowdisplay(w);
            }
        if (zo_winbox_windowtestressource(w, "Input"))
            zo_winbox_fileselect("Select input", video_inputfilter, v->input, -1, -1);
        if (zo_winbox_windowtestressource(w, "Output"))
            zo_winbox_fileselect("Select output", video_outputfilter, v->output, -1, -1);
        // The conversion runs inside this test, and only after a press. Its false result closes
        // the dialog.
        if (zo_winbox_windowtestressource(w, "Generate") && !video_generate(v))
            return;
        if (zo_winbox_windowtestressource(w, "Abort"))
            return;
        if (zo_winbox_windowtestressource(w, "Sound frequency"))
            v->frequency = zo_kolvane_videofrequency(v->frequency);
        zo_winbox_windowdisplay(w);
        int32_t px = -1, py = -1;
        if (zo_winbox_windowtest(w, &px, &py) != 0)
            return;
    }
}

void zo_kolvane_createvideo()
{
    // Declared before the window and alive until after the kill, since the window's fields point
    // into it.
    zo_tkolvanevideo v;
    zo_kolvane_videodefaults(&v);
    zo_twbwindow *w = zo_kolvane_createvideowindow(&v);
    if (!w)
        return;
    zo_kolvane_runvideowindow(w, &v);
    zo_winbox_windowkill(w);
}

// ---------------------------------------------------------------------------
// Playing and properties

void zo_kolvane_viewvideo(const char *name, const char *audio, int32_t, int32_t, int32_t flags)
{
    // Sound and timer are set up before the stream is opened and reset after it is freed, in
    // reverse order and also when the open fails. The two unnamed parameters are ignored.
    zo_sound_init();
    zo_driver_settimer();
    zo_tvideostream *stream = zo_videostream_new();
    if (zo_videostream_open(stream, name, 1)) {
        // directory and file name without extension: the player finds "<name>.snd" there
        char base[ZO_STR_SIZE], file[ZO_STR_SIZE];
        zo_str_getfiledirectory(base, name);
        zo_str_getfilename(file, name);
        // Cuts at the last dot alone, so "clip.old.avi" becomes "clip.old", and a name without a
        // dot stays whole. The directory is kept apart until afterwards, so a dot in it is never
        // taken for an extension.
        for (int32_t i = zo_str_getsize(file) - 1; i >= 0; i--)
            if (file[i] == '.') {
                file[i] = 0;
                break;
            }
        // No separator is added, so the directory text has to bring its own.
        zo_str_append(base, file);
        zo_videostream_setname(stream, base);
        // The draw flag is added to whatever flags the caller passes.
        zo_tvideoplayer *player = zo_videostream_newplayer(stream, flags | ZO_VIDEOPLAYER_DRAW);
        zo_videostream_setplayeraudiostream(player, audio ? audio : "");
        zo_videostream_runplayer(player);
        // The player was made from the stream, so it goes before the stream is closed.
        zo_videostream_freeplayer(player);
        zo_videostream_close(stream);
    }
    zo_videostream_free(stream);
    zo_driver_resettimer();
    zo_sound_reset();
}

void zo_kolvane_printvideoinfo()
{
    char name[ZO_STR_SIZE] = "";
    zo_winbox_fileselect("Select video", video_infofilter, name, -1, -1);
    name[ZO_STR_SIZE - 1] = 0;
    // An empty name means nothing was chosen, and no stream is created.
    if (!name[0])
        return;
    zo_tvideostream *stream = zo_videostream_new();
    if (!zo_videostream_open(stream, name, 1)) {
        zo_videostream_free(stream);
        return;
    }
    zo_winbox_printconsol("");
    zo_winbox_printconsol("Video informations:");
    char line[ZO_STR_SIZE] = "Name: ";
    zo_str_append(line, zo_videostream_getname(stream));
    zo_winbox_printconsol(line);
    // The values are read while the stream is open. Size, frequency and stereo fall back to 0 when
    // the stream has no picture or no sound to ask about.
    const struct {
        const char *label;
        int32_t value;
    } values[] = {
        {"Nbframe: ", zo_videostream_getnbframe(stream)},
        {"Framepersecond: ", zo_videostream_getframepersecond(stream)},
        {"Sizex: ", zo_videostream_getbitmap(stream) ? zo_videostream_getsizex(stream) : 0},
        {"Sizey: ", zo_videostream_getbitmap(stream) ? zo_videostream_getsizey(stream) : 0},
        {"Frequency: ",
         zo_videostream_getsound(stream) ? zo_videostream_getsoundfrequency(stream) : 0},
        {"Stereo: ", zo_videostream_getsound(stream) ? zo_videostream_getsoundstereo(stream) : 0},
    };
    for (const auto &v : values) {
        zo_str_copy(line, v.label);
        zo_str_appenddec(line, v.value);
        zo_winbox_printconsol(line);
    }
    zo_videostream_close(stream);
    zo_videostream_free(stream);
    zo_winbox_consol(-1, -1);
}
