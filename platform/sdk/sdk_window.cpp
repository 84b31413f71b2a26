// Desktop back end of the stand-in over SDL2: the window showing the presented frame,
// the remote table that turns keys, mouse and pads into remotes, the host input
// source fed from the window, and the audio device fed from the voices' mix.
#include "platform/sdk/sdk_window.h"
#include "platform/sdk/ax.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef ZO_SDL2
#include <SDL.h>
#endif

namespace
{

// What a control of the host drives: a button bit of its remote, or one of these.
enum {
    STICK_LEFT = -1,
    STICK_RIGHT = -2,
    STICK_UP = -3,
    STICK_DOWN = -4,
    STICK_X = -5, // a pad's axis
    STICK_Y = -6,
    POINTER = -7,
    STEER_LEFT = -8, // keys that steer the remote's pointer
    STEER_RIGHT = -9,
    STEER_UP = -10,
    STEER_DOWN = -11,
    STEER_X = -12, // a pad's axis that steers the remote's pointer
    STEER_Y = -13,
};

enum source_t { KEY, MOUSE, PAD };

// One row of the remote table. Keys carry their host key name, mouse controls
// "left", "right" or "motion", pad controls their game controller name. Keys and the
// mouse drive remote 0 unless the row names the keyboard's second remote (1); pads drive
// the remote they took.
struct mapping_t {
    source_t source;
    const char *control;
    int32_t target;
    const char *meaning;
    int32_t remote = 0;
};

// The keyboard's second remote: the second player's keys, none of them remote 0's.
constexpr int32_t k_keyremote = 1;

// clang-format off
constexpr mapping_t k_table[] = {
    {MOUSE, "motion",        POINTER,           "pointer (inside the picture)"},
    {MOUSE, "left",          SDK_REMOTE_A,     "A"},
    {MOUSE, "right",         SDK_REMOTE_B,     "B"},
    {KEY,   "Left",          SDK_REMOTE_LEFT,  "cross left"},
    {KEY,   "Right",         SDK_REMOTE_RIGHT, "cross right"},
    {KEY,   "Up",            SDK_REMOTE_UP,    "cross up"},
    {KEY,   "Down",          SDK_REMOTE_DOWN,  "cross down"},
    {KEY,   "Return",        SDK_REMOTE_PLUS,  "+"},
    {KEY,   "Backspace",     SDK_REMOTE_MINUS, "-"},
    {KEY,   "H",             SDK_REMOTE_HOME,  "HOME"},
    {KEY,   "1",             SDK_REMOTE_1,     "1"},
    {KEY,   "2",             SDK_REMOTE_2,     "2"},
    {KEY,   "W",             STICK_UP,          "nunchuk stick up"},
    {KEY,   "A",             STICK_LEFT,        "nunchuk stick left"},
    {KEY,   "S",             STICK_DOWN,        "nunchuk stick down"},
    {KEY,   "D",             STICK_RIGHT,       "nunchuk stick right"},
    {KEY,   "Q",             SDK_REMOTE_C,     "C"},
    {KEY,   "E",             SDK_REMOTE_Z,     "Z"},
    {KEY,   "N",             SDK_REMOTE_A,     "A",                  k_keyremote},
    {KEY,   "M",             SDK_REMOTE_B,     "B",                  k_keyremote},
    {KEY,   "Keypad 4",      SDK_REMOTE_LEFT,  "cross left",         k_keyremote},
    {KEY,   "Keypad 6",      SDK_REMOTE_RIGHT, "cross right",        k_keyremote},
    {KEY,   "Keypad 8",      SDK_REMOTE_UP,    "cross up",           k_keyremote},
    {KEY,   "Keypad 2",      SDK_REMOTE_DOWN,  "cross down",         k_keyremote},
    {KEY,   "=",             SDK_REMOTE_PLUS,  "+",                  k_keyremote},
    {KEY,   "-",             SDK_REMOTE_MINUS, "-",                  k_keyremote},
    {KEY,   "Y",             SDK_REMOTE_HOME,  "HOME",               k_keyremote},
    {KEY,   "9",             SDK_REMOTE_1,     "1",                  k_keyremote},
    {KEY,   "0",             SDK_REMOTE_2,     "2",                  k_keyremote},
    {KEY,   "I",             STICK_UP,          "nunchuk stick up",   k_keyremote},
    {KEY,   "J",             STICK_LEFT,        "nunchuk stick left", k_keyremote},
    {KEY,   "K",             STICK_DOWN,        "nunchuk stick down", k_keyremote},
    {KEY,   "L",             STICK_RIGHT,       "nunchuk stick right", k_keyremote},
    {KEY,   "U",             SDK_REMOTE_C,     "C",                  k_keyremote},
    {KEY,   "O",             SDK_REMOTE_Z,     "Z",                  k_keyremote},
    {KEY,   "Home",          STEER_UP,          "pointer up",         k_keyremote},
    {KEY,   "End",           STEER_DOWN,        "pointer down",       k_keyremote},
    {KEY,   "Delete",        STEER_LEFT,        "pointer left",       k_keyremote},
    {KEY,   "PageDown",      STEER_RIGHT,       "pointer right",      k_keyremote},
    {PAD,   "leftx",         STICK_X,           "nunchuk stick"},
    {PAD,   "lefty",         STICK_Y,           "nunchuk stick"},
    {PAD,   "rightx",        STEER_X,           "pointer"},
    {PAD,   "righty",        STEER_Y,           "pointer"},
    {PAD,   "a",             SDK_REMOTE_A,     "A"},
    {PAD,   "b",             SDK_REMOTE_B,     "B"},
    {PAD,   "x",             SDK_REMOTE_1,     "1"},
    {PAD,   "y",             SDK_REMOTE_2,     "2"},
    {PAD,   "leftshoulder",  SDK_REMOTE_C,     "C"},
    {PAD,   "rightshoulder", SDK_REMOTE_Z,     "Z"},
    {PAD,   "start",         SDK_REMOTE_PLUS,  "+"},
    {PAD,   "back",          SDK_REMOTE_MINUS, "-"},
    {PAD,   "guide",         SDK_REMOTE_HOME,  "HOME"},
    {PAD,   "dpleft",        SDK_REMOTE_LEFT,  "cross left"},
    {PAD,   "dpright",       SDK_REMOTE_RIGHT, "cross right"},
    {PAD,   "dpup",          SDK_REMOTE_UP,    "cross up"},
    {PAD,   "dpdown",        SDK_REMOTE_DOWN,  "cross down"},
};
// clang-format on
constexpr int32_t k_nbmapping = int32_t(sizeof k_table / sizeof k_table[0]);

constexpr bool samename(const char *a, const char *b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

// No host control drives two rows: the second player's keys never touch remote 0.
constexpr bool everycontrolonce()
{
    for (int32_t i = 0; i < k_nbmapping; i++)
        for (int32_t j = i + 1; j < k_nbmapping; j++)
            if (k_table[i].source == k_table[j].source &&
                samename(k_table[i].control, k_table[j].control))
                return false;
    return true;
}
static_assert(everycontrolonce(), "a host control in two rows of the remote table");

constexpr bool isaxis(int32_t target)
{
    return target == STICK_X || target == STICK_Y || target == STEER_X || target == STEER_Y;
}

// Remote 0 points with the mouse: of the keys, only the second player's steer a pointer.
constexpr bool onlythesecondplayerskeyssteer()
{
    for (const mapping_t &m : k_table)
        if (m.source == KEY && m.target <= STEER_LEFT && m.target >= STEER_DOWN &&
            m.remote != k_keyremote)
            return false;
    return true;
}
static_assert(onlythesecondplayerskeyssteer(), "a steering key outside the second player's");

// The engine keyboard's logical keys 0..81 as the host's keys give them (by their SDL
// key names). Escape, Space, Enter and the editing and arrow keys keep the numbers of
// their typed key codes; the others take the numbers left over, by kind. Both Enter
// keys give 13.
struct logicalkey_t {
    const char *name;
    int32_t key;
};
// clang-format off
constexpr logicalkey_t k_keys[] = {
    {"Pause",        0},
    {"Insert",       1},
    {"Home",         2},
    {"End",          3},
    {"Delete",       4},
    {"Left Shift",   5},
    {"Right Shift",  6},
    {"Left Ctrl",    7},
    {"Backspace",    8},
    {"Tab",          9},
    {"Right Ctrl",   10},
    {"Left Alt",     11},
    {"Right Alt",    12},
    {"Return",       13},
    {"Keypad Enter", 13},
    {"CapsLock",     14},
    {"-",            15},
    {"=",            16},
    {"Up",           17},
    {"Down",         18},
    {"Left",         19},
    {"Right",        20},
    {"[",            21},
    {"PageUp",       22},
    {"PageDown",     23},
    {"]",            24},
    {";",            25},
    {"'",            26},
    {"Escape",       27},
    {",",            28},
    {".",            29},
    {"/",            30},
    {"\\",           31},
    {"Space",        32},
    {"0",            33},
    {"1",            34},
    {"2",            35},
    {"3",            36},
    {"4",            37},
    {"5",            38},
    {"6",            39},
    {"7",            40},
    {"8",            41},
    {"9",            42},
    {"A",            43},
    {"B",            44},
    {"C",            45},
    {"D",            46},
    {"E",            47},
    {"F",            48},
    {"G",            49},
    {"H",            50},
    {"I",            51},
    {"J",            52},
    {"K",            53},
    {"L",            54},
    {"M",            55},
    {"N",            56},
    {"O",            57},
    {"P",            58},
    {"Q",            59},
    {"R",            60},
    {"S",            61},
    {"T",            62},
    {"U",            63},
    {"V",            64},
    {"W",            65},
    {"X",            66},
    {"Y",            67},
    {"Z",            68},
    {"F1",           69},
    {"F2",           70},
    {"F3",           71},
    {"F4",           72},
    {"F5",           73},
    {"F6",           74},
    {"F7",           75},
    {"F8",           76},
    {"F9",           77},
    {"F10",          78},
    {"F11",          79},
    {"F12",          80},
    {"`",            81},
};
// clang-format on

// Every logical key has a host key, and no row names a key outside them.
constexpr bool everylogicalkey()
{
    for (int32_t k = 0; k < SDK_INPUT_NBKEY; k++) {
        bool found = false;
        for (const logicalkey_t &row : k_keys)
            found = found || row.key == k;
        if (!found)
            return false;
    }
    for (const logicalkey_t &row : k_keys)
        if (row.key < 0 || row.key >= SDK_INPUT_NBKEY)
            return false;
    return true;
}
static_assert(everylogicalkey(), "a logical key without a host key");

// Pads take the remotes in this order as they connect: the keyboard and mouse play
// remote 0, so the first pad is the second player; a fourth pad joins remote 0.
const int32_t k_padremotes[SDK_INPUT_NBREMOTE] = {1, 2, 3, 0};

// Frames the audio ring holds: 1/8 s at 32 kHz, several video frames of jitter.
constexpr int32_t k_ringframes = 4096;

// The desktop size set by sdk_window_setdisplaysize; 0 x 0 asks the host.
struct displaysize_t {
    int32_t w = 0, h = 0;
} g_display;

} // namespace

int32_t sdk_window_startscale(int32_t asked, int32_t deskw, int32_t deskh, int32_t fbw, int32_t fbh)
{
    if (asked > 0)
        return std::min(asked, int32_t(SDK_WINDOW_MAXSCALE));
    if (deskw <= 0 || deskh <= 0 || fbw <= 0 || fbh <= 0)
        return 2;
    int32_t scale = std::min(deskw / fbw, deskh / fbh);
    return std::max(1, std::min(scale, int32_t(SDK_WINDOW_MAXSCALE)));
}

void sdk_window_setdisplaysize(int32_t width, int32_t height)
{
    g_display.w = std::max(0, width);
    g_display.h = std::max(0, height);
}

sdk_twindowfit sdk_window_fit(int32_t winw, int32_t winh, int32_t fbw, int32_t fbh)
{
    sdk_twindowfit fit = {0, 0, 0, 0};
    if (winw <= 0 || winh <= 0 || fbw <= 0 || fbh <= 0)
        return fit;
    int32_t scale = std::min(winw / fbw, winh / fbh);
    if (scale >= 1) {
        // whole output pixels for each frame pixel
        fit.w = fbw * scale;
        fit.h = fbh * scale;
    } else if (int64_t(winw) * fbh <= int64_t(winh) * fbw) {
        // a window smaller than the frame: the wider of the two ratios leaves bars,
        // scale by the narrower one
        fit.w = winw;
        fit.h = int32_t(int64_t(fbh) * winw / fbw);
    } else {
        fit.h = winh;
        fit.w = int32_t(int64_t(fbw) * winh / fbh);
    }
    fit.x = (winw - fit.w) / 2;
    fit.y = (winh - fit.h) / 2;
    return fit;
}

int32_t sdk_window_pointer(const sdk_twindowfit &fit, int32_t wx, int32_t wy, float *px, float *py)
{
    if (fit.w <= 0 || fit.h <= 0 || wx < fit.x || wy < fit.y || wx >= fit.x + fit.w ||
        wy >= fit.y + fit.h)
        return 0;
    // pixel centres, so that the picture's corner pixels read just inside -1 and 1
    *px = (2.0f * float(wx - fit.x) + 1.0f) / float(fit.w) - 1.0f;
    *py = (2.0f * float(wy - fit.y) + 1.0f) / float(fit.h) - 1.0f;
    return 1;
}

void sdk_window_framepoint(const sdk_twindowfit &fit, int32_t fbw, int32_t fbh, int32_t wx,
                           int32_t wy, int32_t *fx, int32_t *fy)
{
    int64_t x = fit.w > 0 ? int64_t(wx - fit.x) * fbw / fit.w : 0;
    int64_t y = fit.h > 0 ? int64_t(wy - fit.y) * fbh / fit.h : 0;
    *fx = int32_t(x < 0 ? 0 : x >= fbw ? fbw - 1 : x);
    *fy = int32_t(y < 0 ? 0 : y >= fbh ? fbh - 1 : y);
}

void sdk_window_steer(sdk_tsteeredpointer *p, float dx, float dy, float seconds, int32_t fbw,
                      int32_t fbh)
{
    // speeds in pointer units a second, the picture being 2 across: a quarter of the
    // picture a second at first, the whole of it once the steering has lasted k_steerramp
    constexpr float k_steerslow = 0.5f, k_steerfast = 2.0f, k_steerramp = 0.75f;
    constexpr float k_steerpause = 0.1f;
    dx = dx < -1.0f ? -1.0f : dx > 1.0f ? 1.0f : dx;
    dy = dy < -1.0f ? -1.0f : dy > 1.0f ? 1.0f : dy;
    if (dx == 0.0f && dy == 0.0f) {
        p->held = 0.0f;
        return;
    }
    seconds = seconds < 0.0f ? 0.0f : seconds > k_steerpause ? k_steerpause : seconds;
    p->held += seconds;
    float ramp = p->held >= k_steerramp ? 1.0f : p->held / k_steerramp;
    float step = (k_steerslow + (k_steerfast - k_steerslow) * ramp) * seconds;
    // the edge pixels' centres, where sdk_window_pointer puts the picture's corners
    float limitx = fbw > 0 ? 1.0f - 1.0f / float(fbw) : 1.0f;
    float limity = fbh > 0 ? 1.0f - 1.0f / float(fbh) : 1.0f;
    float x = p->x + dx * step, y = p->y + dy * step;
    p->x = x < -limitx ? -limitx : x > limitx ? limitx : x;
    p->y = y < -limity ? -limity : y > limity ? limity : y;
    p->valid = 1;
}

int32_t sdk_audioring_init(sdk_taudioring *ring, int32_t capacity)
{
    *ring = sdk_taudioring();
    if (capacity <= 0)
        return -1;
    ring->samples = static_cast<int16_t *>(calloc(size_t(capacity) * 2, sizeof(int16_t)));
    if (!ring->samples)
        return -1;
    ring->capacity = capacity;
    return 0;
}

void sdk_audioring_free(sdk_taudioring *ring)
{
    free(ring->samples);
    *ring = sdk_taudioring();
}

void sdk_audioring_push(sdk_taudioring *ring, const int16_t *frames, int32_t count)
{
    if (!ring->samples || count <= 0)
        return;
    if (count > ring->capacity) {
        // only the newest frames fit; the rest are dropped like any overrun
        ring->dropped += count - ring->capacity;
        frames += size_t(count - ring->capacity) * 2;
        count = ring->capacity;
    }
    int32_t over = ring->count + count - ring->capacity;
    if (over > 0) {
        ring->start = (ring->start + over) % ring->capacity;
        ring->count -= over;
        ring->dropped += over;
    }
    int32_t end = (ring->start + ring->count) % ring->capacity;
    for (int32_t i = 0; i < count; i++) {
        int32_t at = (end + i) % ring->capacity;
        ring->samples[2 * at] = frames[2 * i];
        ring->samples[2 * at + 1] = frames[2 * i + 1];
    }
    ring->count += count;
}

void sdk_audioring_pull(sdk_taudioring *ring, int16_t *frames, int32_t count)
{
    int32_t give = ring->samples ? (count < ring->count ? count : ring->count) : 0;
    for (int32_t i = 0; i < give; i++) {
        int32_t at = (ring->start + i) % ring->capacity;
        frames[2 * i] = ring->samples[2 * at];
        frames[2 * i + 1] = ring->samples[2 * at + 1];
    }
    if (give > 0) {
        ring->start = (ring->start + give) % ring->capacity;
        ring->count -= give;
    }
    if (give < count) {
        memset(frames + size_t(give) * 2, 0, size_t(count - give) * 2 * sizeof(int16_t));
        ring->silent += count - give;
    }
}

void sdk_window_printhelp(FILE *out)
{
    fprintf(out,
            "Window (%s):\n"
            "  --window        show the game in a window (ZO_WINDOW=1)\n"
            "  --headless      no window (the default)\n"
            "  --scale=N       window size, N screen pixels per frame pixel, 1 to %d "
            "(default: the largest that fits the screen)\n"
            "  --fullscreen    start full screen; Alt+Enter switches\n"
            "Remotes in the window (keyboard and mouse: remote 0, the keys marked remote 1 "
            "the second player's, who joins at the first of them and points from the first "
            "pointer key on, the pointer moving faster while the key is held; pads: remotes "
            "1, 2, 3, then 0, in the order connected, the right stick steering the pointer "
            "like those keys):\n",
            sdk_window_available() ? "available in this build" : "not in this build",
            int32_t(SDK_WINDOW_MAXSCALE));
    static const char *const sources[] = {"key", "mouse", "pad"};
    for (const mapping_t &m : k_table)
        fprintf(out, "  %-6s %-14s %s%s\n", sources[m.source], m.control,
                m.remote ? "remote 1: " : "", m.meaning);
    fprintf(out, "Logical keys of the engine keyboard in the window (number key):");
    int32_t column = 0, pad = 0;
    for (const logicalkey_t &k : k_keys) {
        if (column == 0)
            fprintf(out, "\n  ");
        else
            fprintf(out, "%*s", pad < 1 ? 1 : pad, "");
        pad = 14 - fprintf(out, "%2d %s", int(k.key), k.name);
        column = (column + 1) % 5;
    }
    fprintf(out, "\n");
}

#ifndef ZO_SDL2

int32_t sdk_window_available()
{
    return 0;
}
int32_t sdk_window_isopen()
{
    return 0;
}
int32_t sdk_window_takesinput()
{
    return 0;
}

int32_t sdk_window_direct()
{
    return 0;
}
void sdk_window_getsize(int32_t *width, int32_t *height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
}
int32_t sdk_window_open(int32_t, int32_t)
{
#ifdef ZO_SDL2_ELSEWHERE
    fprintf(stderr, "sdk: --window: this program has no window back end (only the game and "
                    "the platform check show one); running headless\n");
#else
    fprintf(stderr, "sdk: --window: this build has no window back end (SDL2 was not found "
                    "when it was built); running headless\n");
#endif
    return 0;
}
void sdk_window_close() {}
void sdk_window_present() {}
void sdk_window_pump() {}
void sdk_window_togglefullscreen() {}
int32_t sdk_window_readpixel(int32_t, int32_t, uint8_t[3])
{
    return -1;
}
int32_t sdk_window_saveframe(const char *)
{
    return -1;
}
void sdk_window_setaudiomonitor(int16_t *, int32_t) {}
int32_t sdk_window_getmonitored()
{
    return 0;
}

#else

namespace
{

struct pad_t {
    SDL_GameController *controller; // null: the slot is free
    SDL_JoystickID id;
    int32_t remote;
    uint32_t hold;
    float stickx, sticky;
    float steerx, steery; // the stick that steers the remote's pointer, y downwards
};

// Where the three 8-bit channels go in a 32-bit texel of the texture's format, and
// the alpha bits that stay set; shift -1: the format cannot take the frame this way.
struct texelformat_t {
    int32_t rshift, gshift, bshift;
    uint32_t alpha;
};

struct window_t {
    SDL_Window *window;
    // the renderer and its texture, or none: the frame goes straight into the window's
    // surface (where the only renderer there is draws in software)
    SDL_Renderer *renderer;
    SDL_Texture *texture;
    bool direct;
    // direct: one frame row converted, the frame column of each output column, the
    // frame's pixels as last written (lastw x lasth), the surface they went into and its
    // size, its rows written since the last update, and whether it must be written whole
    std::vector<uint32_t> row;
    std::vector<int32_t> column;
    std::vector<uint8_t> last;
    int32_t lastw, lasth;
    SDL_Surface *surface;
    int32_t surfacew, surfaceh;
    std::vector<uint8_t> dirty;
    std::vector<SDL_Rect> rects;
    bool whole;
    // with SDK_WINDOW_TIMES set: frames presented, and their summed frame and present
    // times (ms), printed when the window closes
    OSTime due; // host time before which the next frame is not shown (direct)
    bool timed;
    int64_t timedframes;
    double frametime, presenttime;
    uint64_t lastpresent;
    int32_t texw, texh;
    texelformat_t texel; // how frame pixels become the texture's texels
    int32_t fbw, fbh;
    bool fullscreen;
    bool atexit;  // the close at the program's end is registered
    bool closing; // the person closed the window: no more input comes
    // the resolved table: host code of each row (scancode, mouse button or pad
    // control), -1 when the host does not know it
    int32_t code[k_nbmapping];
    // the logical key of each host key (scancode), -1 for none
    int8_t logical[SDL_NUM_SCANCODES];
    // keyboard and mouse: remote 0, and the keyboard's second remote
    uint32_t keyhold[2]; // buttons from keys
    uint32_t mousehold;
    int32_t stickkeys[2]; // STICK_* bits: 1 left, 2 right, 4 up, 8 down
    // the second remote's keys: connected from the first press of one of them until
    // the program disconnects it, then again at the next press (as a remote's button
    // wakes it)
    bool keyjoined;
    bool keypress;     // one of them went down during this pump
    bool keypublished; // the last update showed it connected
    // the second remote's pointer keys (1 left, 2 right, 4 up, 8 down): held now, and
    // gone down during this pump (a tap between two updates still steers)
    int32_t steerkeys, steerpressed;
    // each remote's steered pointer while it is connected (remote 0's stands in for
    // the mouse's while the mouse is not over the picture)
    sdk_tsteeredpointer steered[SDK_INPUT_NBREMOTE];
    uint64_t steertime; // performance counter at the last update, 0 before
    bool pointing;
    int32_t mousex, mousey; // window coordinates
    pad_t pad[SDK_INPUT_NBREMOTE];
    // buttons pressed during this pump, per remote: a press let go before the
    // remotes are updated still reaches them
    uint32_t pressed[SDK_INPUT_NBREMOTE];
    // sound
    SDL_AudioDeviceID audio;
    sdk_taudioring ring;
    int16_t *monitor;
    int32_t monitorsize, monitored;
};

window_t g_win;

int32_t stickbit(int32_t target)
{
    switch (target) {
    case STICK_LEFT:
        return 1;
    case STICK_RIGHT:
        return 2;
    case STICK_UP:
        return 4;
    case STICK_DOWN:
        return 8;
    default:
        return 0;
    }
}

int32_t steerbit(int32_t target)
{
    switch (target) {
    case STEER_LEFT:
        return 1;
    case STEER_RIGHT:
        return 2;
    case STEER_UP:
        return 4;
    case STEER_DOWN:
        return 8;
    default:
        return 0;
    }
}

void resolvetable()
{
    for (int32_t i = 0; i < k_nbmapping; i++) {
        const mapping_t &m = k_table[i];
        int32_t code = -1;
        if (m.source == KEY) {
            SDL_Scancode sc = SDL_GetScancodeFromName(m.control);
            code = sc == SDL_SCANCODE_UNKNOWN ? -1 : int32_t(sc);
        } else if (m.source == MOUSE) {
            code = !strcmp(m.control, "left")    ? SDL_BUTTON_LEFT
                   : !strcmp(m.control, "right") ? SDL_BUTTON_RIGHT
                                                 : -1;
        } else if (isaxis(m.target)) {
            code = int32_t(SDL_GameControllerGetAxisFromString(m.control));
        } else {
            code = int32_t(SDL_GameControllerGetButtonFromString(m.control));
        }
        g_win.code[i] = code;
    }
    memset(g_win.logical, -1, sizeof g_win.logical);
    for (const logicalkey_t &row : k_keys) {
        SDL_Scancode sc = SDL_GetScancodeFromName(row.name);
        if (sc != SDL_SCANCODE_UNKNOWN)
            g_win.logical[sc] = int8_t(row.key);
    }
}

// The row of a host control, -1 when the table has none.
int32_t findrow(source_t source, int32_t code, bool axis)
{
    for (int32_t i = 0; i < k_nbmapping; i++) {
        const mapping_t &m = k_table[i];
        if (m.source == source && g_win.code[i] == code && code >= 0 &&
            (source != PAD || isaxis(m.target) == axis))
            return i;
    }
    return -1;
}

pad_t *padof(SDL_JoystickID id)
{
    for (pad_t &p : g_win.pad)
        if (p.controller && p.id == id)
            return &p;
    return nullptr;
}

void padadded(int32_t device)
{
    SDL_GameController *controller = SDL_GameControllerOpen(device);
    if (!controller)
        return;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (padof(id)) {
        SDL_GameControllerClose(controller); // already known (added twice)
        return;
    }
    for (int32_t remote : k_padremotes) {
        bool taken = false;
        for (const pad_t &p : g_win.pad)
            taken = taken || (p.controller && p.remote == remote);
        if (taken)
            continue;
        for (pad_t &p : g_win.pad) {
            if (!p.controller) {
                p = pad_t();
                p.controller = controller;
                p.id = id;
                p.remote = remote;
                return;
            }
        }
    }
    SDL_GameControllerClose(controller); // every remote has its pad
}

void padremoved(SDL_JoystickID id)
{
    pad_t *p = padof(id);
    if (!p)
        return;
    SDL_GameControllerClose(p->controller);
    *p = pad_t();
}

float axisvalue(int32_t raw)
{
    float v = float(raw) / 32767.0f;
    if (v > -0.15f && v < 0.15f)
        return 0.0f; // rest
    return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v;
}

// The window's pointer placement: the picture inside the window's own coordinates.
sdk_twindowfit windowfit()
{
    int w = 0, h = 0;
    SDL_GetWindowSize(g_win.window, &w, &h);
    return sdk_window_fit(w, h, g_win.fbw, g_win.fbh);
}

// Typed keys the engine's text input takes besides printable characters.
int32_t typedcode(SDL_Keycode key)
{
    switch (key) {
    case SDLK_INSERT:
        return 1;
    case SDLK_HOME:
        return 2;
    case SDLK_END:
        return 3;
    case SDLK_DELETE:
        return 4;
    case SDLK_LEFT:
        return 19;
    case SDLK_RIGHT:
        return 20;
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

// One host event; answers 1 when it queued something in the host input source.
int32_t handle(const SDL_Event &e)
{
    switch (e.type) {
    case SDL_QUIT:
        g_win.closing = true;
        sdk_presspower();
        return 0;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            g_win.closing = true;
            sdk_presspower();
        } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
            g_win.pointing = false;
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   e.window.event == SDL_WINDOWEVENT_SHOWN ||
                   e.window.event == SDL_WINDOWEVENT_RESTORED) {
            g_win.whole = true; // the host may have lost the window's picture
        }
        return 0;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        if (down && e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
            if (!e.key.repeat)
                sdk_window_togglefullscreen();
            return 0;
        }
        int32_t queued = 0;
        if (down && typedcode(e.key.keysym.sym))
            queued = sdk_input_type(typedcode(e.key.keysym.sym)) == 0;
        // a held key repeats its typed key only: the button and the logical key stay
        // one press
        if (e.key.repeat)
            return queued;
        uint32_t sc = uint32_t(e.key.keysym.scancode);
        if (sc < SDL_NUM_SCANCODES && g_win.logical[sc] >= 0)
            queued |= sdk_input_key(g_win.logical[sc], down ? 1 : 0) == 0;
        int32_t row = findrow(KEY, int32_t(e.key.keysym.scancode), false);
        if (row < 0)
            return queued;
        const int32_t target = k_table[row].target, remote = k_table[row].remote;
        if (remote == k_keyremote && down)
            g_win.keypress = true;
        int32_t &sticks = g_win.stickkeys[remote];
        uint32_t &hold = g_win.keyhold[remote];
        const int32_t steer = steerbit(target);
        if (stickbit(target)) {
            sticks = down ? sticks | stickbit(target) : sticks & ~stickbit(target);
        } else if (steer) {
            g_win.steerkeys = down ? g_win.steerkeys | steer : g_win.steerkeys & ~steer;
            g_win.steerpressed |= down ? steer : 0;
        } else {
            hold = down ? hold | uint32_t(target) : hold & ~uint32_t(target);
            if (down)
                g_win.pressed[remote] |= uint32_t(target);
        }
        return queued;
    }
    case SDL_TEXTINPUT: {
        int32_t queued = 0;
        for (const char *c = e.text.text; *c; c++)
            if (*c >= 32 && *c < 127)
                queued |= sdk_input_type(*c) == 0;
        return queued;
    }
    case SDL_MOUSEMOTION: {
        g_win.mousex = e.motion.x;
        g_win.mousey = e.motion.y;
        sdk_twindowfit fit = windowfit();
        float px, py;
        g_win.pointing = sdk_window_pointer(fit, e.motion.x, e.motion.y, &px, &py) != 0;
        int32_t fx, fy;
        sdk_window_framepoint(fit, g_win.fbw, g_win.fbh, e.motion.x, e.motion.y, &fx, &fy);
        return sdk_input_move(fx, fy) == 0;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        int32_t row = findrow(MOUSE, e.button.button, false);
        if (row >= 0) {
            uint32_t bit = uint32_t(k_table[row].target);
            g_win.mousehold = down ? g_win.mousehold | bit : g_win.mousehold & ~bit;
            if (down)
                g_win.pressed[0] |= bit;
        }
        int32_t button = e.button.button == SDL_BUTTON_LEFT     ? SDK_INPUT_LEFT
                         : e.button.button == SDL_BUTTON_MIDDLE ? SDK_INPUT_MIDDLE
                         : e.button.button == SDL_BUTTON_RIGHT  ? SDK_INPUT_RIGHT
                                                                : -1;
        return button >= 0 && sdk_input_button(button, down ? 1 : 0) == 0;
    }
    case SDL_MOUSEWHEEL:
        return e.wheel.y != 0 && sdk_input_wheel(e.wheel.y) == 0;
    case SDL_CONTROLLERDEVICEADDED:
        padadded(e.cdevice.which);
        return 0;
    case SDL_CONTROLLERDEVICEREMOVED:
        padremoved(e.cdevice.which);
        return 0;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        pad_t *p = padof(e.cbutton.which);
        int32_t row = findrow(PAD, e.cbutton.button, false);
        if (p && row >= 0) {
            uint32_t bit = uint32_t(k_table[row].target);
            p->hold = e.type == SDL_CONTROLLERBUTTONDOWN ? p->hold | bit : p->hold & ~bit;
            if (e.type == SDL_CONTROLLERBUTTONDOWN)
                g_win.pressed[p->remote] |= bit;
        }
        return 0;
    }
    case SDL_CONTROLLERAXISMOTION: {
        pad_t *p = padof(e.caxis.which);
        int32_t row = findrow(PAD, e.caxis.axis, true);
        if (p && row >= 0) {
            // the stick's y grows upwards, the pad's downwards, the pointer's downwards
            const float v = axisvalue(e.caxis.value);
            switch (k_table[row].target) {
            case STICK_X:
                p->stickx = v;
                break;
            case STICK_Y:
                p->sticky = -v;
                break;
            case STEER_X:
                p->steerx = v;
                break;
            default:
                p->steery = v;
                break;
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

// The stick the keys' STICK_* bits hold it at.
void keystick(int32_t bits, sdk_tremote &r)
{
    r.stick[0] = float((bits & 2) != 0) - float((bits & 1) != 0);
    r.stick[1] = float((bits & 4) != 0) - float((bits & 8) != 0);
}

// Steers each connected remote's pointer by the second player's pointer keys (remote
// 1) and the steering sticks of its pads over the time since the last update; a remote
// that does not point otherwise points there once steered.
void steerpointers(sdk_tremote state[SDK_INPUT_NBREMOTE])
{
    uint64_t now = SDL_GetPerformanceCounter();
    double seconds = g_win.steertime
                         ? double(now - g_win.steertime) / double(SDL_GetPerformanceFrequency())
                         : 0.0;
    g_win.steertime = now;
    const int32_t keys = g_win.steerkeys | g_win.steerpressed;
    g_win.steerpressed = 0;
    for (int32_t i = 0; i < SDK_INPUT_NBREMOTE; i++) {
        sdk_tsteeredpointer &steered = g_win.steered[i];
        if (!state[i].connected) {
            // a remote that connects again points anew from the centre
            steered = sdk_tsteeredpointer();
            continue;
        }
        float dx = 0, dy = 0;
        if (i == k_keyremote) {
            dx = float((keys & 2) != 0) - float((keys & 1) != 0);
            dy = float((keys & 8) != 0) - float((keys & 4) != 0);
        }
        for (const pad_t &p : g_win.pad)
            if (p.controller && p.remote == i) {
                dx += p.steerx;
                dy += p.steery;
            }
        sdk_window_steer(&steered, dx, dy, float(seconds), g_win.fbw, g_win.fbh);
        if (steered.valid && !state[i].pointing) {
            state[i].pointer[0] = steered.x;
            state[i].pointer[1] = steered.y;
            state[i].pointing = 1;
        }
    }
}

// The remotes' states from what the window holds now: keyboard and mouse play remote
// 0, the second player's keys remote 1 once one of them was pressed, each pad the
// remote it took (with those keys on remote 1, both drive it); the pointer keys and
// the pads' right sticks steer their remote's pointer. A button pressed and let go
// within this pump is set once before the state that lets it go, so the remote's read
// sees the press.
void updateremotes()
{
    sdk_tremote state[SDK_INPUT_NBREMOTE];
    for (int32_t i = 0; i < SDK_INPUT_NBREMOTE; i++) {
        state[i] = sdk_input_idleremote(); // with a nunchuk: the stick is its stick
        state[i].connected = i == 0 ? 1 : 0;
        state[i].pointing = 0;
    }
    sdk_tremote &r0 = state[0];
    r0.hold = g_win.keyhold[0] | g_win.mousehold;
    keystick(g_win.stickkeys[0], r0);
    // the program disconnected the keys' remote (a second remote in a one-player game)
    if (g_win.keypublished && !sdk_input_getremote(k_keyremote)->connected)
        g_win.keyjoined = false;
    g_win.keyjoined = g_win.keyjoined || g_win.keypress;
    g_win.keypress = false;
    g_win.keypublished = g_win.keyjoined;
    if (g_win.keyjoined) {
        sdk_tremote &r1 = state[k_keyremote];
        r1.connected = 1;
        r1.hold = g_win.keyhold[k_keyremote];
        keystick(g_win.stickkeys[k_keyremote], r1);
    }
    float px = 0, py = 0;
    if (g_win.pointing && sdk_window_pointer(windowfit(), g_win.mousex, g_win.mousey, &px, &py)) {
        r0.pointer[0] = px;
        r0.pointer[1] = py;
        r0.pointing = 1;
    }
    for (const pad_t &p : g_win.pad) {
        if (!p.controller)
            continue;
        sdk_tremote &r = state[p.remote];
        r.connected = 1;
        r.hold |= p.hold;
        if (p.stickx != 0 || p.sticky != 0) {
            r.stick[0] = p.stickx;
            r.stick[1] = p.sticky;
        }
    }
    steerpointers(state);
    for (int32_t i = 0; i < SDK_INPUT_NBREMOTE; i++) {
        if (state[i].connected && (g_win.pressed[i] & ~state[i].hold)) {
            sdk_tremote tap = state[i];
            tap.hold |= g_win.pressed[i];
            sdk_input_setremote(i, &tap);
        }
        g_win.pressed[i] = 0;
        if (!state[i].connected)
            state[i].hold = 0;
        sdk_input_setremote(i, &state[i]);
    }
}

void audiocallback(void *, Uint8 *stream, int len)
{
    // SDL holds the device's lock while it calls
    int32_t frames = len / 4;
    int16_t *out = reinterpret_cast<int16_t *>(stream);
    sdk_audioring_pull(&g_win.ring, out, frames);
    for (int32_t i = 0; i < frames && g_win.monitored < g_win.monitorsize; i++) {
        g_win.monitor[2 * g_win.monitored] = out[2 * i];
        g_win.monitor[2 * g_win.monitored + 1] = out[2 * i + 1];
        g_win.monitored++;
    }
}

void mixoutput(void *, const int16_t *frames, int32_t count)
{
    SDL_LockAudioDevice(g_win.audio);
    sdk_audioring_push(&g_win.ring, frames, count);
    SDL_UnlockAudioDevice(g_win.audio);
}

void openaudio()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "sdk: no audio device (%s); the game runs silent\n", SDL_GetError());
        return;
    }
    if (sdk_audioring_init(&g_win.ring, k_ringframes) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        fprintf(stderr, "sdk: no memory for the sound; the game runs silent\n");
        return;
    }
    SDL_AudioSpec want = SDL_AudioSpec(), have;
    want.freq = AX_OUTPUT_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = audiocallback;
    g_win.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!g_win.audio) {
        fprintf(stderr, "sdk: no audio device (%s); the game runs silent\n", SDL_GetError());
        sdk_audioring_free(&g_win.ring);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    sdk_ax_setoutput(mixoutput, nullptr);
    SDL_PauseAudioDevice(g_win.audio, 0);
}

void closeatexit()
{
    sdk_window_close();
}

texelformat_t texelformat(uint32_t format)
{
    texelformat_t f = {-1, -1, -1, 0};
    int bpp = 0;
    Uint32 r, g, b, a;
    if (!SDL_ISPIXELFORMAT_PACKED(format) || SDL_BYTESPERPIXEL(format) != 4 ||
        !SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a))
        return f;
    auto shiftof = [](Uint32 mask) {
        int32_t s = mask ? __builtin_ctz(mask) : -1;
        return s >= 0 && (mask >> s) == 0xFF ? s : -1;
    };
    int32_t rs = shiftof(r), gs = shiftof(g), bs = shiftof(b);
    if (rs >= 0 && gs >= 0 && bs >= 0)
        f = {rs, gs, bs, a};
    return f;
}

// The texture's format: the window's own when the renderer takes it (a software
// renderer then scales without converting), else another 32-bit format it takes;
// RGB565 (the frame's own, uploaded as it is) when it takes none of these.
uint32_t textureformat(texelformat_t *texel)
{
    SDL_RendererInfo info;
    uint32_t formats[SDL_arraysize(info.texture_formats) + 1];
    int32_t n = 0;
    formats[n++] = SDL_GetWindowPixelFormat(g_win.window);
    if (SDL_GetRendererInfo(g_win.renderer, &info) == 0) {
        bool window = false;
        for (Uint32 i = 0; i < info.num_texture_formats; i++)
            window = window || info.texture_formats[i] == formats[0];
        if (!window)
            n = 0;
        for (Uint32 i = 0; i < info.num_texture_formats; i++)
            formats[n++] = info.texture_formats[i];
    }
    for (int32_t i = 0; i < n; i++) {
        *texel = texelformat(formats[i]);
        if (texel->rshift >= 0)
            return formats[i];
    }
    return SDL_PIXELFORMAT_RGB565;
}

typedef uint16_t u16x8 __attribute__((vector_size(16)));
typedef uint16_t u16x4 __attribute__((vector_size(8)));
typedef uint32_t u32x4 __attribute__((vector_size(16)));

// Four RGB565 pixels' channels, widened, into four texels.
inline u32x4 packtexels(u16x4 r, u16x4 g, u16x4 b, const texelformat_t &f)
{
    return __builtin_convertvector(r, u32x4) << f.rshift |
           __builtin_convertvector(g, u32x4) << f.gshift |
           __builtin_convertvector(b, u32x4) << f.bshift | f.alpha;
}

// One row of little-endian RGB565 pixels into 32-bit texels; each channel's low bits
// stay 0, as in the frame images (sdk_readframepixel), so the window shows their colours.
void convertrow(const uint8_t *in, uint32_t *out, int32_t width, const texelformat_t &f)
{
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        u16x8 v;
        memcpy(&v, in + 2 * x, sizeof v);
        u16x8 r = (v >> 8) & 0xF8, g = (v >> 3) & 0xFC, b = (v << 3) & 0xF8;
        u32x4 lo = packtexels(__builtin_shufflevector(r, r, 0, 1, 2, 3),
                              __builtin_shufflevector(g, g, 0, 1, 2, 3),
                              __builtin_shufflevector(b, b, 0, 1, 2, 3), f);
        u32x4 hi = packtexels(__builtin_shufflevector(r, r, 4, 5, 6, 7),
                              __builtin_shufflevector(g, g, 4, 5, 6, 7),
                              __builtin_shufflevector(b, b, 4, 5, 6, 7), f);
        memcpy(out + x, &lo, sizeof lo);
        memcpy(out + x + 4, &hi, sizeof hi);
    }
    for (; x < width; x++) {
        uint32_t v = uint32_t(in[2 * x]) | uint32_t(in[2 * x + 1]) << 8;
        uint32_t r = (v >> 8) & 0xF8, g = (v >> 3) & 0xFC, b = (v << 3) & 0xF8;
        out[x] = r << f.rshift | g << f.gshift | b << f.bshift | f.alpha;
    }
}

// The frame into the texture, converted once; the renderer scales it.
void upload(const uint8_t *pixels, int32_t w, int32_t h, int32_t pitch)
{
    if (g_win.texel.rshift < 0) {
        // the frame's pixels are little-endian RGB565, the host's own order on the
        // little-endian hosts we run on: the texture takes them as they are
        SDL_UpdateTexture(g_win.texture, nullptr, pixels, pitch);
        return;
    }
    void *out = nullptr;
    int outpitch = 0;
    if (SDL_LockTexture(g_win.texture, nullptr, &out, &outpitch) != 0)
        return;
    for (int32_t y = 0; y < h; y++)
        convertrow(pixels + size_t(y) * size_t(pitch),
                   reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(out) +
                                                size_t(y) * size_t(outpitch)),
                   w, g_win.texel);
    SDL_UnlockTexture(g_win.texture);
}

// True when the renderer draws in software: SDL's own software renderer, or OpenGL
// whose driver rasterises on the processor. Then writing the frame into the window's
// surface copies it fewer times. A renderer the person chose (SDL_RENDER_DRIVER) stays.
bool softwarerenderer(SDL_Renderer *renderer)
{
    SDL_RendererInfo info;
    if (getenv("SDL_RENDER_DRIVER") || SDL_GetRendererInfo(renderer, &info) != 0)
        return false;
    if (!(info.flags & SDL_RENDERER_ACCELERATED))
        return true;
    if (strncmp(info.name, "opengl", 6) != 0)
        return false;
    // the renderer's context is current: its driver's name
    typedef const unsigned char *(*getstring_t)(unsigned int);
    getstring_t getstring = reinterpret_cast<getstring_t>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char *text = getstring ? getstring(0x1F01) : nullptr; // GL_RENDERER
    const char *name = reinterpret_cast<const char *>(text);
    return name && (strstr(name, "llvmpipe") || strstr(name, "softpipe") ||
                    strstr(name, "swrast") || strstr(name, "Software Rasterizer"));
}

// The window's surface when the frame can be written into it: 32-bit texels of 8-bit
// channels (texel tells where they go); null otherwise.
SDL_Surface *directsurface(texelformat_t *texel)
{
    SDL_Surface *out = SDL_GetWindowSurface(g_win.window);
    if (!out)
        return nullptr;
    *texel = texelformat(out->format->format);
    return texel->rshift >= 0 ? out : nullptr;
}

// The frame straight into the window's surface: each row converted once and each
// output pixel taking the frame pixel it covers (whole pixels repeated when the window
// is at least the frame's size), the bars black. Only the rows that changed since the
// last frame are written, and marked for the next update of the window; the whole
// surface after a change of size or surface, a black frame or an exposure.
void renderdirect(const uint8_t *pixels, int32_t w, int32_t h, int32_t pitch, bool show)
{
    texelformat_t f;
    SDL_Surface *out = directsurface(&f);
    if (!out || (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0))
        return;
    sdk_twindowfit fit = sdk_window_fit(out->w, out->h, w, h);
    const Uint32 black = f.alpha;
    show = show && fit.w > 0 && fit.h > 0;
    const bool whole = g_win.whole || out != g_win.surface || out->w != g_win.surfacew ||
                       out->h != g_win.surfaceh || !show || w != g_win.lastw || h != g_win.lasth;
    g_win.dirty.resize(size_t(out->h));
    if (whole) {
        std::fill(g_win.dirty.begin(), g_win.dirty.end(), uint8_t(1));
        g_win.whole = false;
        g_win.surface = out;
        g_win.surfacew = out->w;
        g_win.surfaceh = out->h;
    }
    if (!show) {
        SDL_FillRect(out, nullptr, black);
        g_win.lastw = g_win.lasth = 0; // the next picture is written whole
    } else {
        if (whole) {
            const SDL_Rect bars[4] = {{0, 0, out->w, fit.y},
                                      {0, fit.y + fit.h, out->w, out->h - fit.y - fit.h},
                                      {0, fit.y, fit.x, fit.h},
                                      {fit.x + fit.w, fit.y, out->w - fit.x - fit.w, fit.h}};
            for (const SDL_Rect &r : bars)
                if (r.w > 0 && r.h > 0)
                    SDL_FillRect(out, &r, black);
        }
        g_win.row.resize(size_t(w));
        g_win.column.resize(size_t(fit.w));
        g_win.last.resize(size_t(w) * size_t(h) * 2);
        g_win.lastw = w;
        g_win.lasth = h;
        for (int32_t x = 0; x < fit.w; x++)
            g_win.column[size_t(x)] = int32_t(int64_t(x) * w / fit.w);
        uint8_t *base = static_cast<uint8_t *>(out->pixels);
        const uint32_t *row = g_win.row.data();
        const int32_t *column = g_win.column.data();
        const size_t rowbytes = size_t(w) * 2;
        int32_t previous = -1;
        bool changed = false;
        uint32_t *last = nullptr;
        for (int32_t y = 0; y < fit.h; y++) {
            uint32_t *line =
                reinterpret_cast<uint32_t *>(base + size_t(fit.y + y) * out->pitch) + fit.x;
            const int32_t sy = int32_t(int64_t(y) * h / fit.h);
            if (sy != previous) {
                const uint8_t *in = pixels + size_t(sy) * size_t(pitch);
                uint8_t *kept = g_win.last.data() + size_t(sy) * rowbytes;
                previous = sy;
                changed = whole || memcmp(kept, in, rowbytes) != 0;
                if (!changed)
                    continue;
                memcpy(kept, in, rowbytes);
                convertrow(in, g_win.row.data(), w, f);
                if (fit.w == 2 * w) {
                    for (int32_t x = 0; x < w; x++)
                        line[2 * x] = line[2 * x + 1] = row[x];
                } else {
                    for (int32_t x = 0; x < fit.w; x++)
                        line[x] = row[column[x]];
                }
                last = line;
            } else if (changed) {
                memcpy(line, last, size_t(fit.w) * sizeof(uint32_t));
            }
            if (changed)
                g_win.dirty[size_t(fit.y + y)] = 1;
        }
        g_win.fbw = w;
        g_win.fbh = h;
    }
    if (SDL_MUSTLOCK(out))
        SDL_UnlockSurface(out);
}

// Shows the rows of the window's surface written since the last update.
void updatedirect()
{
    SDL_Surface *out = SDL_GetWindowSurface(g_win.window);
    if (!out || out != g_win.surface || g_win.dirty.size() != size_t(out->h))
        return;
    std::vector<SDL_Rect> &rects = g_win.rects;
    rects.clear();
    for (int32_t y = 0; y < out->h;) {
        if (!g_win.dirty[size_t(y)]) {
            y++;
            continue;
        }
        int32_t end = y;
        while (end < out->h && g_win.dirty[size_t(end)])
            g_win.dirty[size_t(end++)] = 0;
        rects.push_back(SDL_Rect{0, y, out->w, end - y});
        y = end;
    }
    if (!rects.empty())
        SDL_UpdateWindowSurfaceRects(g_win.window, rects.data(), int(rects.size()));
}

// The window's surface waits for no refresh of the display: frames are shown no
// faster than the TV's rate on the host clock, on a grid of retraces. A frame a few
// retraces late (a sleep that overran, a slow frame) is made up by the next ones not
// waiting; after a longer stall (loading) the grid starts again.
void pace()
{
    constexpr int64_t k_catchup = 4; // retraces of lateness made up
    const OSTime period = sdk_video_retraceticks();
    OSTime now = OSGetTime();
    if (now < g_win.due) {
        OSSleepTicks(g_win.due - now);
        now = g_win.due;
    }
    const bool ongrid = g_win.due && now - g_win.due < k_catchup * period;
    g_win.due = ongrid ? g_win.due + period : now + period;
}

// Draws the frame shown now into the renderer, or the window's surface (not yet
// presented).
void render()
{
    const uint8_t *pixels = nullptr;
    int32_t w = 0, h = 0, pitch = 0, black = 0;
    bool frame = sdk_video_shownframe(&pixels, &w, &h, &pitch, &black) != 0;
    if (g_win.direct) {
        renderdirect(pixels, w, h, pitch, frame && !black && pixels);
        return;
    }
    if (frame && !black && (!g_win.texture || w != g_win.texw || h != g_win.texh)) {
        if (g_win.texture)
            SDL_DestroyTexture(g_win.texture);
        uint32_t format = textureformat(&g_win.texel);
        if (format == SDL_PIXELFORMAT_RGB565)
            g_win.texel.rshift = -1;
        g_win.texture =
            SDL_CreateTexture(g_win.renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
        g_win.texw = g_win.texture ? w : 0;
        g_win.texh = g_win.texture ? h : 0;
    }
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(g_win.renderer, &ow, &oh);
    bool show = frame && !black && g_win.texture;
    sdk_twindowfit fit = sdk_window_fit(ow, oh, w, h);
    // bars around the picture, or the whole window when there is none, are black
    if (!show || fit.w != ow || fit.h != oh) {
        SDL_SetRenderDrawColor(g_win.renderer, 0, 0, 0, 255);
        SDL_RenderClear(g_win.renderer);
    }
    if (!show)
        return;
    g_win.fbw = w;
    g_win.fbh = h;
    upload(pixels, w, h, pitch);
    SDL_Rect dst = {fit.x, fit.y, fit.w, fit.h};
    SDL_RenderCopy(g_win.renderer, g_win.texture, nullptr, &dst);
}

} // namespace

int32_t sdk_window_available()
{
    return 1;
}

int32_t sdk_window_isopen()
{
    return g_win.window ? 1 : 0;
}

int32_t sdk_window_takesinput()
{
    return g_win.window && !g_win.closing ? 1 : 0;
}

int32_t sdk_window_direct()
{
    return g_win.window && g_win.direct ? 1 : 0;
}

void sdk_window_getsize(int32_t *width, int32_t *height)
{
    int w = 0, h = 0;
    if (g_win.window)
        SDL_GetWindowSize(g_win.window, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

int32_t sdk_window_open(int32_t width, int32_t height)
{
    if (g_win.window)
        return 1;
    if (width <= 0 || height <= 0)
        return 0;
    // the stand-in answers the host's signals itself (sdk_installsignals)
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "sdk: --window: no display to open a window on (%s); running headless\n",
                SDL_GetError());
        return 0;
    }
    const sdk_tsettings &s = sdk_settings();
    const char *title = program_invocation_short_name;
    Uint32 flags = SDL_WINDOW_RESIZABLE | (s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    int32_t deskw = g_display.w, deskh = g_display.h;
    SDL_Rect usable;
    if ((deskw <= 0 || deskh <= 0) && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        deskw = usable.w;
        deskh = usable.h;
    }
    const int32_t scale = sdk_window_startscale(s.scale, deskw, deskh, width, height);
    g_win.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width * scale, height * scale, flags);
    if (g_win.window) {
        g_win.renderer = SDL_CreateRenderer(g_win.window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!g_win.renderer)
            g_win.renderer = SDL_CreateRenderer(g_win.window, -1, 0);
    }
    if (g_win.renderer && softwarerenderer(g_win.renderer)) {
        // the window's own surface, through the host's shared memory, not through a
        // renderer (SDL would otherwise back the surface with one)
        SDL_DestroyRenderer(g_win.renderer);
        g_win.renderer = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        texelformat_t texel;
        g_win.direct = directsurface(&texel) != nullptr;
        if (!g_win.direct)
            g_win.renderer = SDL_CreateRenderer(g_win.window, -1, 0);
    }
    if (!g_win.renderer && !g_win.direct) {
        fprintf(stderr, "sdk: --window: the window cannot be opened (%s); running headless\n",
                SDL_GetError());
        if (g_win.window)
            SDL_DestroyWindow(g_win.window);
        g_win = window_t();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return 0;
    }
    g_win.fbw = width;
    g_win.fbh = height;
    g_win.fullscreen = s.fullscreen != 0;
    g_win.timed = getenv("SDK_WINDOW_TIMES") != nullptr;
    // the program draws its own pointer where the remote points; the host's arrow over the
    // window would stand ahead of it while the pointer eases toward the mouse
    SDL_ShowCursor(SDL_DISABLE);
    resolvetable();
    SDL_StartTextInput(); // typed characters for the engine's text input
    // pads are optional: without them the keyboard and mouse still play
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        fprintf(stderr, "sdk: no game pads (%s)\n", SDL_GetError());
    openaudio();
    // the window paces the frames: the host clock at the TV's rate
    if (s.virtualclock)
        sdk_setvirtualclock(0);
    if (!g_win.atexit) {
        g_win.atexit = true;
        std::atexit(closeatexit);
    }
    updateremotes();
    return 1;
}

void sdk_window_close()
{
    if (!g_win.window)
        return;
    if (g_win.audio) {
        sdk_ax_setoutput(nullptr, nullptr);
        SDL_CloseAudioDevice(g_win.audio);
        sdk_audioring_free(&g_win.ring);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    for (pad_t &p : g_win.pad)
        if (p.controller)
            SDL_GameControllerClose(p.controller);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (g_win.timed && g_win.timedframes > 1)
        fprintf(stderr,
                "sdk: window (%s): %lld frames, %.2f ms a frame, %.2f ms presenting a frame\n",
                g_win.direct ? "surface" : "renderer", (long long)g_win.timedframes,
                g_win.frametime / double(g_win.timedframes - 1),
                g_win.presenttime / double(g_win.timedframes));
    if (g_win.texture)
        SDL_DestroyTexture(g_win.texture);
    if (g_win.renderer)
        SDL_DestroyRenderer(g_win.renderer);
    SDL_DestroyWindow(g_win.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit(); // nothing of SDL stays behind a closed window
    // the window's remotes go with it
    for (int32_t i = 0; i < SDK_INPUT_NBREMOTE; i++) {
        sdk_tremote gone = *sdk_input_getremote(i);
        gone.connected = 0;
        gone.hold = 0;
        sdk_input_setremote(i, &gone);
    }
    bool registered = g_win.atexit;
    g_win = window_t();
    g_win.atexit = registered;
}

void sdk_window_pump()
{
    if (!g_win.window)
        return;
    SDL_Event e;
    int32_t queued = 0;
    while (SDL_PollEvent(&e))
        queued |= handle(e);
    if (queued)
        sdk_input_endpoll();
    updateremotes();
}

void sdk_window_present()
{
    if (!g_win.window)
        return;
    sdk_ax_mix(); // the mix so far goes to the audio device
    sdk_window_pump();
    if (g_win.direct)
        pace();
    const uint64_t start = SDL_GetPerformanceCounter();
    render();
    if (g_win.direct)
        updatedirect();
    else
        SDL_RenderPresent(g_win.renderer);
    if (g_win.timed) {
        const uint64_t end = SDL_GetPerformanceCounter();
        const double ms = 1000.0 / double(SDL_GetPerformanceFrequency());
        g_win.presenttime += double(end - start) * ms;
        if (g_win.timedframes++ > 0)
            g_win.frametime += double(end - g_win.lastpresent) * ms;
        g_win.lastpresent = end;
    }
}

void sdk_window_togglefullscreen()
{
    if (!g_win.window)
        return;
    bool on = !g_win.fullscreen;
    if (SDL_SetWindowFullscreen(g_win.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        g_win.fullscreen = on;
}

namespace
{

// What the window shows of the frame's pixels from (x, y) on, w x h of them, as RGB
// rows: the picture drawn again and each pixel read where the renderer put it.
int32_t readback(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t *rgb)
{
    if (!g_win.window || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > g_win.fbw ||
        y + h > g_win.fbh)
        return -1;
    render();
    int ow = 0, oh = 0;
    texelformat_t texel = {-1, -1, -1, 0};
    SDL_Surface *surface = g_win.direct ? directsurface(&texel) : nullptr;
    if (g_win.direct && !surface)
        return -1;
    if (surface) {
        ow = surface->w;
        oh = surface->h;
    } else {
        SDL_GetRendererOutputSize(g_win.renderer, &ow, &oh);
    }
    sdk_twindowfit fit = sdk_window_fit(ow, oh, g_win.fbw, g_win.fbh);
    // the top-left output pixel of each frame pixel, a rectangle of the output
    int32_t left = fit.x + int32_t(int64_t(x) * fit.w / g_win.fbw);
    int32_t top = fit.y + int32_t(int64_t(y) * fit.h / g_win.fbh);
    int32_t right = fit.x + int32_t(int64_t(x + w - 1) * fit.w / g_win.fbw);
    int32_t bottom = fit.y + int32_t(int64_t(y + h - 1) * fit.h / g_win.fbh);
    SDL_Rect at = {left, top, right - left + 1, bottom - top + 1};
    uint32_t *pixels =
        static_cast<uint32_t *>(malloc(size_t(at.w) * size_t(at.h) * sizeof(uint32_t)));
    if (!pixels)
        return -1;
    if (surface) {
        // the surface's texels as 0x00RRGGBB
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
            free(pixels);
            return -1;
        }
        for (int32_t j = 0; j < at.h; j++) {
            const uint32_t *in =
                reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(surface->pixels) +
                                                   size_t(at.y + j) * surface->pitch) +
                at.x;
            for (int32_t i = 0; i < at.w; i++)
                pixels[size_t(j) * size_t(at.w) + size_t(i)] =
                    ((in[i] >> texel.rshift) & 255) << 16 | ((in[i] >> texel.gshift) & 255) << 8 |
                    ((in[i] >> texel.bshift) & 255);
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
    } else if (SDL_RenderReadPixels(g_win.renderer, &at, SDL_PIXELFORMAT_RGB888, pixels,
                                    at.w * 4) != 0) {
        free(pixels);
        return -1;
    }
    for (int32_t j = 0; j < h; j++)
        for (int32_t i = 0; i < w; i++) {
            int32_t ox = fit.x + int32_t(int64_t(x + i) * fit.w / g_win.fbw) - left;
            int32_t oy = fit.y + int32_t(int64_t(y + j) * fit.h / g_win.fbh) - top;
            uint32_t v = pixels[size_t(oy) * size_t(at.w) + size_t(ox)];
            uint8_t *out = rgb + (size_t(j) * size_t(w) + size_t(i)) * 3;
            out[0] = uint8_t(v >> 16);
            out[1] = uint8_t(v >> 8);
            out[2] = uint8_t(v);
        }
    free(pixels);
    return 0;
}

} // namespace

int32_t sdk_window_readpixel(int32_t x, int32_t y, uint8_t rgb[3])
{
    return readback(x, y, 1, 1, rgb);
}

int32_t sdk_window_saveframe(const char *path)
{
    if (!path || !g_win.window || g_win.fbw <= 0 || g_win.fbh <= 0)
        return -1;
    uint8_t *rgb = static_cast<uint8_t *>(malloc(size_t(g_win.fbw) * size_t(g_win.fbh) * 3));
    if (!rgb)
        return -1;
    int32_t result = readback(0, 0, g_win.fbw, g_win.fbh, rgb) == 0
                         ? sdk_video_writepng(path, rgb, uint32_t(g_win.fbw), uint32_t(g_win.fbh))
                         : -1;
    free(rgb);
    return result;
}

void sdk_window_setaudiomonitor(int16_t *buffer, int32_t frames)
{
    if (g_win.audio)
        SDL_LockAudioDevice(g_win.audio);
    g_win.monitor = buffer;
    g_win.monitorsize = buffer ? frames : 0;
    g_win.monitored = 0;
    if (g_win.audio)
        SDL_UnlockAudioDevice(g_win.audio);
}

int32_t sdk_window_getmonitored()
{
    if (g_win.audio)
        SDL_LockAudioDevice(g_win.audio);
    int32_t n = g_win.monitored;
    if (g_win.audio)
        SDL_UnlockAudioDevice(g_win.audio);
    return n;
}

#endif
