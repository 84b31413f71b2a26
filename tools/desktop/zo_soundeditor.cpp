// The sound editor's window and loop: the waveform view, the action table of its menu
// codes and buttons, playing with the oscilloscope, the play list, and its file dialogs.
#include "tools/desktop/zo_soundeditor.h"

#include <cstring>
#include <iterator>
#include <string>

#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/media/zo_sound.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

namespace
{

const char kTitle[] = "Sound editor";
const char kQuestion[] = "Do you want to quit sound editor?";
const char kRunQuestion[] =
    "Warning, this will delete the current sound, do you want to run playlist?";
const char kFilter[] = "snd,wav";
// The position in this table is the crunch level itself: askcrunch adds the texts in this order
// and hands the chosen index straight to zo_sound_crunch, so a reordered or inserted text would
// change what gets written.
const char *const kCrunch[] = {"Crunch level 0 (no compression)", "Crunch level 1 (8 bits log)",
                               "Crunch level 2 (4 bits adpcm)",   "Crunch level 3 (2 bits adpcm)",
                               "Crunch level 4 (4 bits log)",     "Crunch level 5 (2 bits log)"};

enum {
    ESCAPE = 27,
    VOICE_ONCE = 2,
    VOICE_LOOP = 4,
    // resource positions, units
    GRAPHX = 4,
    GRAPHY = 10,
    LEFTX = 2,
    LEFTY = 79,
    RIGHTX = 135,
    RIGHTY = 79,
};

// Titles with fewer than 17 items leave null pointers in the remaining slots, and zo_sound_editor
// skips those when it builds the menu. "Edit" fills the 17 slots, so one more item there needs a
// larger array.
struct menutitle {
    const char *title;
    const char *items[17];
};
// The order here fixes the codes zo_soundeditor_action switches on: 256 times the title's index
// plus the item's position counted from 1. "Clear" is 1 * 256 + 1 = 257 and the playlist's "Run"
// is 2 * 256 + 2 = 514. The separator takes a number too, which is why "Quit" is 8 and not 7.
// Moving an item means changing its case as well.
const menutitle kMenu[] = {
    {"File",
     {"New", "Load", "Save", "Save as", "Set name", "Option", zo_winbox_menuseparator, "Quit"}},
    {"Edit",
     {"Clear", "Play", "Loop", "Output", "Frequency", "Convert", "Volume", "Normalize",
      "Insert samp", "Delete samp", "Gen sinus", "Gen square", "Append sound", "Mix sound",
      "Smooth", "Smooth more", "Remove silence"}},
    {"Playlst", {"Edit", "Run"}},
    {"Plugin", {"Load", "Close", "Launch"}},
};

zo_tsound *newsound()
{
    return zo_sound_create("Sound", 11050, 0, 500);
}

// A null sound counts as 0 frames, so loops bounded by this simply do not run.
int32_t frames(zo_tsound *s)
{
    return s ? zo_sound_getnbsample(s) : 0;
}

bool inputover()
{
    return zo_mouse_isinputclosed() != 0;
}

// The content bitmap's graph: white area, black boxes, waveform bars and centre lines.
void view(zo_tsoundeditor *s, zo_twbwindow *w)
{
    // s->info is the buffer given to the "Info" resource when the window is built, so refreshing
    // it here is what updates the displayed line.
    zo_soundeditor_info(s->sound, s->info);
    zo_tbitmap *b = w->bitmap;
    // Resource units become bitmap pixels as 2 * unit + 2, so the graph at (4, 10) starts at pixel
    // (10, 22). Its 256 by 64 units cover 512 by 128 pixels.
    const int32_t gx = 2 * GRAPHX + 2, gy = 2 * GRAPHY + 2;
    zo_bitmap_drawbox(b, gx, gy, 512, 128, 255, 255, 255, 255, 0, 255, 255, 255, 255);
    zo_bitmap_drawbox(b, 2 * LEFTX + 2, 2 * LEFTY + 2, 256, 128, 255, 0, 0, 64, 0, 255, 255, 255,
                      255);
    zo_bitmap_drawbox(b, 2 * RIGHTX + 2, 2 * RIGHTY + 2, 256, 128, 255, 0, 0, 64, 0, 255, 255, 255,
                      255);
    zo_tsound *sound = s->sound;
    const int32_t n = frames(sound);
    const int32_t stereo = sound ? zo_sound_getstereo(sound) : 0;
    const int32_t channels = stereo ? 2 : 1;
    for (int32_t ch = 0; ch < channels; ch++) {
        // The row of the channel's zero level. Mono gives 20 + 66 = 86, the middle of the graph
        // (22 + 64); stereo gives 54 for the left and 118 for the right, the middles of the upper
        // and lower halves.
        const int32_t c = 2 * GRAPHY + (stereo ? (ch ? 98 : 34) : 66);
        // Scales 16-bit samples to the room around the centre: a shift of 9 gives -64..63 for the
        // full height, a shift of 10 gives -32..31 for half of it.
        const int32_t shift = stereo ? 10 : 9;
        // Since hi and lo restart from 0, a bar reaches the centre line even if its samples have
        // one sign. The -1 makes frame 0 count as a new column.
        int32_t hi = 0, lo = 0, last = -1;
        for (int32_t i = 0; i < n; i++) {
            int32_t l = 0, r = 0;
            zo_sound_getsample(sound, i, &l, &r);
            const int32_t v = (ch ? r : l) >> shift;
            hi = v > hi ? v : hi;
            lo = v < lo ? v : lo;
            // Several frames usually share a column, and their extremes gather until the first
            // frame of the next column draws the bar. With 1022 frames, frame 2 lands in column 1
            // and its bar covers frames 1 and 2. An empty sound skips the loop, so n is not 0
            // here.
            const int32_t column = (int32_t)(511.0f * (float)i / (float)n);
            if (column != last) {
                zo_bitmap_drawbox(b, gx + column, c + lo, 1, hi - lo, 255, 0, 128, 0, 0, 255, 255,
                                  255, 255);
                hi = lo = 0;
                last = column;
            }
        }
        // Drawn after the bars so that they do not cover it.
        zo_bitmap_drawbox(b, gx, c, 512, 1, 255, 0, 0, 0, 0, 255, 255, 255, 255);
    }
}

// Repaints the window from its bitmap, then puts the centre lines of the two oscilloscope boxes on
// top. Playing calls this on each pass before drawing, which clears the previous trace and
// progress line.
void show(zo_twbwindow *w)
{
    zo_winbox_windowdisplay(w);
    zo_winbox_windowdrawbox(w, 2 * LEFTX + 2, 2 * LEFTY + 66, 256, 1, 255, 255, 255, 255, 0, 255,
                            255, 255, 255);
    zo_winbox_windowdrawbox(w, 2 * RIGHTX + 2, 2 * RIGHTY + 66, 256, 1, 255, 255, 255, 255, 0, 255,
                            255, 255, 255);
}

// Drops the fraction of t and scales the samples to -64..63, the height of an oscilloscope box:
// 16384 becomes 32. The shift rounds down, so 0..511 becomes 0 while -1 stays -1. The caller keeps
// t inside the sound.
void readframe(zo_tsound *sound, float t, int32_t *l, int32_t *r)
{
    zo_sound_getsample(sound, (int32_t)t, l, r);
    *l >>= 9;
    *r >>= 9;
}

// The crunch level chosen for an engine sound file; the default pack level when the
// selector is closed.
void askcrunch(zo_tsound *sound, const char *name)
{
    char extension[ZO_STR_SIZE];
    zo_str_getfileextension(extension, name);
    if (zo_str_cmpcase(extension, "snd") != 0)
        return;
    for (const char *text : kCrunch)
        zo_winbox_addselect(0, text, 0);
    int32_t value = 0;
    char text[ZO_STR_SIZE] = "";
    int32_t level = zo_winbox_listselect(&value, text, -1, -1, 0);
    if (level < 0 || level >= (int32_t)std::size(kCrunch))
        level = zo_sys_getpack();
    // This changes the sound being edited, not a copy, so the chosen level remains in force after
    // the save.
    zo_sound_crunch(sound, level);
}

void savefile(zo_tsound *sound, const char *name)
{
    askcrunch(sound, name);
    // The error flag is global, so it is cleared first; otherwise an earlier failure would be
    // reported as one of this save. A missing or empty file counts as a failure too, even with no
    // error raised.
    zo_file_error = 0;
    zo_sound_saveall(sound, name);
    if (zo_file_error != 0 || zo_file_getsize(name) <= 0) {
        const std::string message =
            std::string("zo_sound_editorsave() error: [") + name + "] not written!";
        zo_winbox_printcolorconsol(message.c_str(), 0x8000);
    }
}

// Returns nonzero when a sound was loaded, and the caller must then free it. An empty path after
// the dialog or a failed load both give 0 and a null pointer.
int32_t asksound(const char *title, zo_tsound **loaded)
{
    char path[ZO_STR_SIZE] = "";
    zo_winbox_fileselect(title, kFilter, path, -1, -1);
    *loaded = path[0] ? zo_sound_loadall(path) : nullptr;
    return *loaded != nullptr;
}

// Plays the listed files in turn through s->sound, so the current sound is lost and the last one
// loaded stays in the editor. An empty line or a file that does not load ends the run with a new
// default sound, which keeps s->sound usable.
void playlistrun(zo_tsoundeditor *s, zo_twbwindow *w)
{
    if (!s->playlist)
        return;
    zo_sound_init();
    zo_winbox_texteditorcrunch(s->playlist, 0);
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbline(s->playlist); i++) {
        char *line = nullptr;
        zo_winbox_texteditorgetline(s->playlist, &line, nullptr, nullptr, i);
        zo_sound_free(s->sound);
        s->sound = line && line[0] ? zo_sound_loadall(line) : nullptr;
        if (!s->sound) {
            s->sound = newsound();
            break;
        }
        // Back to uncompressed samples before playing: zo_soundeditor_play turns positions into
        // frames by counting 2 bytes a sample.
        zo_sound_crunch(s->sound, 0);
        view(s, w);
        // The last argument is 0 because the sound layer was started above for the whole list and
        // is reset after the loop.
        zo_soundeditor_play(s, w, VOICE_ONCE, 0);
        // The Escape that stopped this voice is still the last key, so it ends the list as well.
        if (zo_keyboard_getlastkey() == ESCAPE)
            break;
    }
    zo_sound_reset();
}

} // namespace

// The main loop calls this on each pass, with code 0 when no menu item was chosen; the six buttons
// are then still tested, and an idle pass falls through to the default. The result steers that
// loop: a redraw starts a new pass at once with code 0, a test goes on to read the window.
int32_t zo_soundeditor_action(zo_tsoundeditor *s, zo_twbwindow *w, int32_t code)
{
    auto is = [&](int32_t c, const char *button) {
        return code == c || (button && zo_winbox_windowtestressource(w, button));
    };
    // A reference, so that replacing the sound below also updates s->sound.
    zo_tsound *&sound = s->sound;
    if (is(1, "New")) {
        zo_sound_free(sound);
        sound = newsound();
        // With no file name kept, the next "Save" asks for one instead of overwriting the previous
        // file.
        ptr_tglobalsound->editorname[0] = 0;
        return ZO_SOUNDEDITOR_TEST;
    }
    if (is(2, "Load")) {
        // The old sound is freed after the new one has loaded, so a cancelled dialog or a failed
        // load keeps the current sound.
        if (zo_tsound *loaded = zo_sound_editorload()) {
            zo_sound_free(sound);
            sound = loaded;
            zo_sound_crunch(sound, 0);
        }
        return ZO_SOUNDEDITOR_REDRAW;
    }
    if (is(3, "Save")) {
        zo_sound_editorsave(sound);
        return ZO_SOUNDEDITOR_TEST;
    }
    if (is(257, "Clear")) {
        zo_sound_clear(sound);
        return ZO_SOUNDEDITOR_REDRAW;
    }
    const bool once = is(258, "Play");
    if (once || is(259, "Loop")) {
        zo_soundeditor_play(s, w, once ? VOICE_ONCE : VOICE_LOOP, 1);
        return ZO_SOUNDEDITOR_REDRAW;
    }
    switch (code) {
    case 4:
        zo_sound_editorsaveas(sound);
        return ZO_SOUNDEDITOR_TEST;
    case 5: {
        char name[ZO_STR_SIZE];
        zo_str_copy(name, zo_sound_getname(sound));
        zo_winbox_stringmodify("Sound name", name, -1, -1);
        zo_sound_setname(sound, name);
        return ZO_SOUNDEDITOR_TEST;
    }
    case 6:
        zo_orvandel_option();
        return ZO_SOUNDEDITOR_TEST;
    case 8:
        // An answer of 0 is agreement, here as in the other requests of the editor.
        return zo_winbox_request(kQuestion, -1, -1) == 0 ? ZO_SOUNDEDITOR_QUIT
                                                         : ZO_SOUNDEDITOR_TEST;
    case 260:
        zo_winbox_modify("Volume", &s->volume, 0, 255, -1, -1);
        zo_winbox_modify("Pitch", &s->pitch, 0, 8192, -1, -1);
        zo_winbox_modify("Panning", &s->panning, -255, 255, -1, -1);
        return ZO_SOUNDEDITOR_TEST;
    case 261: {
        int32_t f = zo_sound_getfreq(sound);
        zo_winbox_modify("Set frequency", &f, 1, 48000, -1, -1);
        zo_sound_setfreq(sound, f < 1 ? 1 : f);
        return ZO_SOUNDEDITOR_REDRAW;
    }
    case 262: {
        int32_t f = zo_sound_getfreq(sound), stereo = zo_sound_getstereo(sound);
        zo_winbox_modify("Frequency", &f, 1, 48000, -1, -1);
        zo_winbox_modify("Stereo", &stereo, 0, 1, -1, -1);
        zo_sound_convert(sound, f, stereo);
        return ZO_SOUNDEDITOR_REDRAW;
    }
    case 263: {
        float factor = 1.0f;
        zo_winbox_floatmodify("Volume factor", &factor, 0.01f, 100.0f, -1, -1);
        zo_soundeditor_volume(sound, factor);
        return ZO_SOUNDEDITOR_REDRAW;
    }
    case 264: {
        float factor = 125.0f;
        zo_winbox_floatmodify("Normalize factor", &factor, 1.0f, 200.0f, -1, -1);
        zo_sound_normalize(sound, zo_soundeditor_normalizepeak(factor));
        return ZO_SOUNDEDITOR_REDRAW;
    }
    case 265:
    case 266: {
        int32_t offset = 0, size = 1;
        const int32_t n = frames(sound);
        zo_winbox_modify("Offset", &offset, 0, n, -1, -1);
        if (code == 265) {
            zo_winbox_modify("Size", &size, 0, 2147483647, -1, -1);
            zo_soundeditor_insert(sound, offset, size);
        } else {
            // Deletion is limited to the frames left after the offset: with 1000 frames and offset
            // 900, at most 100. Insertion has no such bound.
            zo_winbox_modify("Size", &size, 0, n - offset, -1, -1);
            zo_soundeditor_delete(sound, offset, size);
        }
        return ZO_SOUNDEDITOR_REDRAW;
    }
    case 267:
    case 268: {
        int32_t f = 0, v = 0;
        zo_winbox_modify("Frequency", &f, 1, 48000, -1, -1);
        zo_winbox_modify("Volume", &v, 0, 32767, -1, -1);
        if (code == 267)
            zo_sound_generatesinus(sound, f, v);
        else
            zo_sound_generatesquare(sound, f, v);
        return ZO_SOUNDEDITOR_REDRAW;
    }
    case 269: {
        zo_tsound *loaded = nullptr;
        if (asksound("Select sound to append", &loaded)) {
            int32_t offset = 0;
            // The offset may equal the frame count, which means the very end of the sound.
            zo_winbox_modify("Offset", &offset, 0, frames(sound), -1, -1);
            zo_soundeditor_append(sound, loaded, offset);
            zo_sound_free(loaded);
        }
        return ZO_SOUNDEDITOR_REDRAW;
    }
    case 270: {
        zo_tsound *loaded = nullptr;
        if (asksound("Select sound to append", &loaded)) {
            zo_sound_mixsound(sound, loaded);
            zo_sound_free(loaded);
        }
        return ZO_SOUNDEDITOR_REDRAW;
    }
    case 271:
        zo_sound_smooth(sound);
        return ZO_SOUNDEDITOR_REDRAW;
    case 272:
        zo_sound_smoothmore(sound);
        return ZO_SOUNDEDITOR_REDRAW;
    case 273:
        zo_sound_removesilence(sound);
        return ZO_SOUNDEDITOR_REDRAW;
    case 513:
        // Created on first use and kept between runs; zo_sound_editor frees it at the end.
        if (!s->playlist)
            s->playlist = zo_winbox_texteditornew();
        zo_winbox_texteditor("Playslist editor", &s->playlist, -1, -1, -1, -1, 0);
        return ZO_SOUNDEDITOR_REDRAW;
    case 514:
        if (s->playlist && zo_winbox_request(kRunQuestion, -1, -1) == 0)
            playlistrun(s, w);
        return ZO_SOUNDEDITOR_REDRAW;
    case 769:
        zo_orvandel_pluginload();
        return ZO_SOUNDEDITOR_TEST;
    case 770:
        zo_orvandel_pluginclose();
        return ZO_SOUNDEDITOR_TEST;
    case 771:
        zo_orvandel_pluginlaunch("", nullptr, nullptr, nullptr);
        return ZO_SOUNDEDITOR_TEST;
    default:
        return ZO_SOUNDEDITOR_TEST;
    }
}

void zo_soundeditor_info(zo_tsound *sound, char *text)
{
    std::string info = std::string(zo_sound_getname(sound) ? zo_sound_getname(sound) : "") + ": " +
                       std::to_string(sound ? zo_sound_getfreq(sound) : 0) + " Hz " +
                       (sound && zo_sound_getstereo(sound) ? "stereo " : "mono ") +
                       std::to_string(frames(sound)) + " samples " +
                       std::to_string(sound ? zo_sound_getsize(sound) : 0) + " bytes ";
    // The text is cut to leave room for the terminator, so the caller's buffer must hold
    // ZO_STR_SIZE characters.
    zo_str_copy(text, info.substr(0, ZO_STR_SIZE - 1).c_str());
}

// A factor of 1 gives 32767, 1.5 gives 49150 and 2 gives 65534; slightly above 2 the result stays
// at 65535. The dialog's initial 125 therefore gives 65535.
int32_t zo_soundeditor_normalizepeak(float factor)
{
    const float peak = 32767.0f * factor;
    return peak >= 65535.0f ? 65535 : peak <= 0.0f ? 0 : (int32_t)peak;
}

void zo_soundeditor_volume(zo_tsound *sound, float factor)
{
    if (!sound)
        return;
    // The loop below reads the data directly as 16-bit samples, which holds only at level 0.
    zo_sound_crunch(sound, 0);
    // Every stored sample (one a mono frame, two a stereo one) times the factor, truncated
    // and clamped to 16 bits: clamping the product before the truncation gives the same
    // value, and each sample depends on itself alone, so the order of the frames is free.
    int16_t *s = (int16_t *)sound->data;
    const int32_t n = zo_sound_getnbsample(sound) * (sound->stereo ? 2 : 1);
    for (int32_t i = 0; i < n; i++) {
        // With a factor of 2, 20000 becomes 40000 and is held at 32767; without the clamp the
        // 16-bit cast would wrap it to -25536. With 0.5, -3 becomes -1.5 and is truncated to -1.
        const float v = (float)s[i] * factor;
        s[i] = (int16_t)(v >= 32767.0f ? 32767 : v <= -32768.0f ? -32768 : (int32_t)v);
    }
}

void zo_soundeditor_insert(zo_tsound *sound, int32_t offset, int32_t n)
{
    // The sound module takes the count before the offset, the reverse of this function's order;
    // the deletion below does the same.
    zo_sound_insertsample(sound, n, offset);
}

void zo_soundeditor_delete(zo_tsound *sound, int32_t offset, int32_t n)
{
    zo_sound_deletesample(sound, n, offset);
}

void zo_soundeditor_append(zo_tsound *sound, zo_tsound *source, int32_t offset)
{
    if (!sound || offset < 0 || offset > frames(sound))
        return;
    // Here the module is given bytes, not frames: 2 a sample, times the channels. Frame 100
    // becomes 200 in a mono sound and 400 in a stereo one.
    zo_sound_appendsound(sound, source, offset * 2 * (zo_sound_getstereo(sound) + 1));
}

// Needs a step above 0, or the loops would not advance. With step 1 and scaled left values 5, 3,
// -2, -4, 1, 6, the first loop stops at frame 2, the single step goes to 3, and the second loop
// stops at 4, where the wave has just risen through zero. An empty sound gives 0.
float zo_soundeditor_tracestart(zo_tsound *sound, float t, float step)
{
    const int32_t last = frames(sound) - 1;
    if (last < 0)
        return 0.0f;
    auto clamp = [last](float v) { return v > (float)last ? (float)last : v; };
    int32_t l = 0, r = 0;
    t = clamp(t);
    readframe(sound, t, &l, &r);
    while (l > 0 && (int32_t)t < last) {
        t = clamp(t + step);
        readframe(sound, t, &l, &r);
    }
    // Taken whatever the value is, so in silence, where neither loop runs, the start still moves
    // by one step.
    if ((int32_t)t < last)
        t = clamp(t + step);
    readframe(sound, t, &l, &r);
    while (l < 0 && (int32_t)t < last) {
        t = clamp(t + step);
        readframe(sound, t, &l, &r);
    }
    return t;
}

void zo_soundeditor_play(zo_tsoundeditor *s, zo_twbwindow *w, int32_t flags, int32_t timing)
{
    zo_tsound *sound = s->sound;
    const int32_t size = sound ? zo_sound_getsize(sound) : 0;
    // Leaves before anything is started, so there is nothing to undo, and keeps the division by
    // size below valid.
    if (size <= 0)
        return;
    // a play list run has started the sound layer for all its sounds
    if (timing) {
        zo_sound_init();
        zo_driver_settimer();
    }
    // A negative voice means none was started: the loop and the stop are skipped, but the timer
    // and the sound layer are still reset.
    const int32_t voice = zo_driver_soundplay(sound, s->volume, s->pitch, s->panning, flags);
    const int32_t stereo = zo_sound_getstereo(sound);
    // The trace is drawn on the screen and not in the window, so the window's position and header
    // size are added.
    const int32_t lx = w->x + w->headsizex + 2 * LEFTX, ly = w->y + w->headsizey + 2 * LEFTY;
    const int32_t rx = w->x + w->headsizex + 2 * RIGHTX, ry = w->y + w->headsizey + 2 * RIGHTY;
    int32_t prev = 0;
    // Forgets an earlier Escape, which would otherwise stop the voice on the first pass.
    zo_keyboard_setlastkey(0);
    while (voice >= 0 && zo_driver_soundgetstate(voice) == 1) {
        show(w);
        const int32_t p = zo_driver_soundgetpos(voice);
        const int32_t width = (int32_t)(512.0f * (float)p / (float)size);
        // The same centre rows as in view. The stereo value must be 0 or 1, as it also bounds the
        // loop over these two entries and sets the shift below.
        const int32_t rows[2] = {stereo ? 34 : 66, 98};
        for (int32_t k = 0; k <= stereo; k++)
            zo_winbox_windowdrawbox(w, 2 * GRAPHX + 2, 2 * GRAPHY + rows[k], width, 1, 255, 255, 0,
                                    0, 0, 255, 255, 255, 255);
        // Bytes to frames: position 400 is frame 200 in mono and frame 100 in stereo.
        const int32_t cur = p >> (stereo + 1);
        // A looping voice that has wrapped is behind the previous position, so the trace restarts
        // from frame 0 and the step does not become negative.
        if (cur < prev)
            prev = 0;
        // Spreads the frames played since the last pass over the width of the box: 1024 frames
        // give a step of 4. If the position has not moved, the step becomes 1, because
        // zo_soundeditor_tracestart would not end with 0.
        float step = (float)(cur - prev) / 256.0f;
        if (step == 0.0f)
            step = 1.0f;
        // Starting at a rising zero crossing keeps a periodic wave from jumping sideways between
        // passes.
        float t = zo_soundeditor_tracestart(sound, (float)prev, step);
        int32_t pl = 0, pr = 0;
        readframe(sound, t, &pl, &pr);
        for (int32_t i = 0; i < 255; i++) {
            int32_t l = 0, r = 0;
            // t keeps growing past the end of the sound, so the read is held at the last frame and
            // the trace runs flat from there.
            readframe(sound, t < (float)frames(sound) ? t : (float)(frames(sound) - 1), &l, &r);
            zo_screen_drawline((float)(lx + 4 + i), (float)(ly + 68 + pl), (float)(lx + 5 + i),
                               (float)(ly + 68 + l), 255, 255, 255, 255, 0, 255, 255, 255, 255);
            zo_screen_drawline((float)(rx + 4 + i), (float)(ry + 68 + pr), (float)(rx + 5 + i),
                               (float)(ry + 68 + r), 255, 255, 255, 255, 0, 255, 255, 255, 255);
            pl = l;
            pr = r;
            t += step;
        }
        zo_sound_mixer();
        zo_screen_flush();
        zo_keyboard_inkey();
        // with the input over nobody can stop a looping voice, and a clock that does not
        // run might never end a single one
        if (zo_keyboard_getlastkey() == ESCAPE || inputover())
            break;
        prev = cur;
    }
    if (voice >= 0)
        zo_driver_soundstop(voice);
    if (timing) {
        zo_driver_resettimer();
        zo_sound_reset();
    }
}

// Walks the registered plug-in callbacks and runs those named like the hook with null for the
// other parameters, so that they just report their extension. The filter must already hold a
// terminated string, since the results are appended to it.
void zo_soundeditor_pluginfilter(char *filter, int32_t save)
{
    const char *hook = save ? "zo_sound_extensionsave" : "zo_sound_extensionload";
    const int32_t n = zo_plugin_callbackgetnbfunction();
    char name[ZO_STR_SIZE];
    zo_tfunction function = nullptr;
    zo_tplugincallback *entry =
        n > 0 ? zo_plugin_callbackgetindexedfunction(0, name, &function) : nullptr;
    for (int32_t i = 0; i < n && entry; i++) {
        if (std::strcmp(name, hook) == 0) {
            char extension[ZO_STR_SIZE] = "";
            // The two hooks differ in shape: saving takes the extension buffer as third parameter
            // and returns an integer, loading takes it as second and returns nothing.
            if (save) {
                zo_plugin_callbacksetvoidparameter(0, nullptr);
                zo_plugin_callbacksetvoidparameter(1, nullptr);
                zo_plugin_callbacksetvoidparameter(2, extension);
                zo_plugin_callbackrunintfunction(entry);
            } else {
                zo_plugin_callbacksetvoidparameter(0, nullptr);
                zo_plugin_callbacksetvoidparameter(1, extension);
                zo_plugin_callbackrunvoidfunction(entry);
            }
            // Ends the string even if a plug-in filled the whole buffer.
            extension[ZO_STR_SIZE - 1] = 0;
            // The 1 is for the comma, and the strict comparison leaves room for the terminator. An
            // extension that does not fit is left out whole, and a shorter one after it may still
            // be added.
            if (extension[0] && std::strlen(filter) + std::strlen(extension) + 1 < ZO_STR_SIZE) {
                zo_str_append(filter, ",");
                zo_str_append(filter, extension);
            }
        }
        entry = zo_plugin_callbackgetnextfunction(entry, name, &function);
    }
}

zo_tsound *zo_sound_editorload()
{
    char filter[ZO_STR_SIZE];
    zo_str_copy(filter, kFilter);
    zo_soundeditor_pluginfilter(filter, 0);
    char path[ZO_STR_SIZE] = "";
    zo_winbox_fileselect("Load sound", filter, path, -1, -1);
    if (!path[0])
        return nullptr;
    zo_str_copy(ptr_tglobalsound->editorname, path);
    return zo_sound_loadall(path);
}

void zo_sound_editorsave(zo_tsound *sound)
{
    if (!sound)
        return;
    const char *name = ptr_tglobalsound->editorname;
    // Without a name, or when the named file is missing or empty, there is nothing to overwrite,
    // so the path is asked for.
    if (!name[0] || zo_file_getsize(name) <= 0) {
        zo_sound_editorsaveas(sound);
        return;
    }
    // Must come before the write, which replaces the file.
    zo_file_backup(name);
    savefile(sound, name);
}

void zo_sound_editorsaveas(zo_tsound *sound)
{
    if (!sound)
        return;
    char filter[ZO_STR_SIZE];
    zo_str_copy(filter, kFilter);
    zo_soundeditor_pluginfilter(filter, 1);
    char path[ZO_STR_SIZE] = "";
    zo_winbox_fileselect("Save sound", filter, path, -1, -1);
    if (!path[0])
        return;
    // Makes this path the target of later plain saves.
    zo_str_copy(ptr_tglobalsound->editorname, path);
    savefile(sound, path);
}

// Takes ownership of the sound: it is freed at the end and the result is null, so the caller must
// not use its pointer afterwards. A null argument starts with a new sound.
zo_tsound *zo_sound_editor(zo_tsound *sound)
{
    zo_tsoundeditor s{};
    s.sound = sound ? sound : newsound();
    ptr_tglobalsound->editorname[0] = 0;
    s.volume = 255;
    s.pitch = 256;
    s.panning = 0;
    zo_sound_crunch(s.sound, 0);
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    for (const menutitle &t : kMenu)
        for (const char *item : t.items)
            if (item)
                zo_winbox_addmenu(menu, t.title, item);
    zo_twbwindow *w = zo_winbox_windowcreate(
        kTitle,
        zo_winbox_windowcreatebitmap(kTitle, 267, 163, menu, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3()),
        menu, 0, -1, -1);
    if (w) {
        zo_winbox_windowcreatewhiteboxressource(w, "Graph", "", GRAPHX, GRAPHY, 256, 64, 0);
        zo_winbox_windowcreatebuttonressource(w, "Load", "Load", nullptr, 48, 160, 0, 0, 0);
        zo_winbox_windowcreatebuttonressource(w, "Save", "Save", nullptr, 71, 160, 0, 0, 0);
        zo_winbox_windowcreatebuttonressource(w, "Play", "Play", nullptr, 94, 160, 0, 0, 0);
        zo_winbox_windowcreatebuttonressource(w, "New", "New", nullptr, 2, 160, 0, 0, 0);
        zo_winbox_windowcreatebuttonressource(w, "Clear", "Clear", nullptr, 21, 160, 0, 0, 0);
        // The window refers to s.info, so s has to outlive it; the window is killed below before
        // this function returns.
        zo_winbox_windowcreatecharinputressource(w, "Info", "Info", 2, 148, 60, s.info, 0);
        zo_winbox_windowcreateblackboxressource(w, "Left", "", LEFTX, LEFTY, 128, 64, 0);
        zo_winbox_windowcreateblackboxressource(w, "Right", "", RIGHTX, RIGHTY, 128, 64, 0);
        zo_winbox_windowcreatebuttonressource(w, "Loop", "Loop", nullptr, 117, 160, 0, 0, 0);
    }
    int32_t code = 0;
    while (w) {
        view(&s, w);
        show(w);
        const int32_t next = zo_soundeditor_action(&s, w, code);
        if (next == ZO_SOUNDEDITOR_QUIT)
            break;
        if (next == ZO_SOUNDEDITOR_REDRAW) {
            code = 0;
            // Drops the key that ended the action, such as the Escape that stopped a voice, before
            // the next pass reads the window.
            zo_keyboard_setlastkey(0);
            continue;
        }
        int32_t px = -1, py = -1;
        // The code read here is acted on at the top of the next pass, after the view is refreshed.
        code = zo_winbox_windowtest(w, &px, &py);
        if (code == -1) {
            // with the input over nobody can answer again
            if (zo_winbox_request(kQuestion, -1, -1) == 0 || inputover())
                break;
            // A refused quit must not leave -1 as the code of the next pass.
            code = 0;
        }
    }
    // The menu was handed to the window when that was created; it is freed separately when there
    // is no window.
    if (w)
        zo_winbox_windowkill(w);
    else
        zo_winbox_freemenu(menu);
    zo_sound_free(s.sound);
    if (s.playlist)
        zo_winbox_texteditorfree(s.playlist);
    return nullptr;
}
