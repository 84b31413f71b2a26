// Host input source of the stand-in: the queue of polls from a script file or from
// queueing calls, the held state of buttons and keys, and the typed-key queue.
#include "platform/sdk/sdk_input.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_window.h"

#include "platform/sdk/dvd.h"
#include "platform/sdk/sdk.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Host events first, remote events from RCONNECT to RERROR, then the console's
// buttons and the drive.
enum kind_t {
    // The order is part of the logic: queue() and sdk_input_parsescript() compare with RCONNECT
    // and RERROR to sort events into host and remote ones. A new kind must go into the right
    // stretch.
    MOVE,
    BUTTON,
    WHEEL,
    TYPE,
    KEY,
    RCONNECT, // a remote, b connected, c nunchuk
    RBUTTON,  // a remote, b down, c bits
    RPOINT,   // a remote, f
    RACC,
    RSTICK,
    RNUNACC,
    RBATTERY, // a remote, b level
    RERROR,   // a remote, b code
    RESET,
    POWER,
    DRIVE, // a status, b polls
};

// The kind decides what a, b, c and f mean. MOVE holds x and y, BUTTON and KEY an index and 1 for
// down, WHEEL a step, TYPE a key code.
struct event_t {
    kind_t kind;
    int32_t a, b, c;
    float f[3];
};

event_t makeevent(kind_t kind, int32_t a, int32_t b)
{
    // Value-initialised, so c and f are zero for the kinds that don't use them.
    event_t e = event_t();
    e.kind = kind;
    e.a = a;
    e.b = b;
    return e;
}

// The events that one sdk_input_poll() applies together. An empty one is a poll in which nothing
// changes, which is how waiting is stored.
typedef std::vector<event_t> poll_t;

// All the state of this module in one object, so that sdk_input_reset() can replace it whole.
struct input_t {
    bool loaded = false;        // the script setting was looked at
    bool active = false;        // a script was given or events were queued
    bool open = false;          // the last queued poll still takes events
    bool hostevents = false;    // a pointer, button, wheel or key event was queued
    bool remotesmoved = false;  // a poll changed the remotes
    bool remotesdriven = false; // remote events were queued or a remote state was set
    std::deque<poll_t> polls;
    std::deque<int32_t> typed;
    int32_t x = 0, y = 0;
    int32_t button[SDK_INPUT_NBBUTTON] = {};
    uint8_t key[SDK_INPUT_NBKEY] = {};
    sdk_tremote remote[SDK_INPUT_NBREMOTE];
    uint32_t pressed[SDK_INPUT_NBREMOTE] = {}; // buttons set since the remote was last read
    input_t()
    {
        // A remote that nobody drives must read as connected and idle, not as zeroes.
        for (sdk_tremote &r : remote)
            r = sdk_input_idleremote();
    }
};

// Its constructor calls sdk_input_idleremote() during static initialisation, so that function must
// not depend on other globals.
input_t g_input;

// The one test of key codes for both the script and sdk_input_type(). Since 0 is refused,
// sdk_input_inkey() can use 0 for "no key".
bool typable(int32_t code)
{
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 8:
    case 13:
    case 19:
    case 20:
    case 27:
        return true;
    default:
        return code >= 32 && code <= 127;
    }
}

void ensureloaded()
{
    if (g_input.loaded)
        return;
    // Set before the script is loaded, because sdk_input_parsescript() calls back here. With the
    // flag still false the two would call each other without end.
    g_input.loaded = true;
    const std::string &path = sdk_settings().inputscript;
    if (path.empty())
        return;
    // a script that cannot be used still makes the run scripted: it ends at once
    // instead of waiting for input that will never come
    g_input.active = true;
    sdk_input_loadscript(path.c_str());
}

// Adds the event to the last poll while that is open, else starts a new one. Move, button,
// sdk_input_endpoll(), key gives two polls: the first with two events, the second with one.
int32_t queue(const event_t &e)
{
    // Loads the configured script first, so its polls play before anything queued by calls.
    ensureloaded();
    g_input.active = true;
    // RESET, POWER and DRIVE come after RERROR and set neither flag.
    if (e.kind < RCONNECT)
        g_input.hostevents = true;
    else if (e.kind <= RERROR)
        g_input.remotesdriven = true;
    if (!g_input.open || g_input.polls.empty()) {
        g_input.polls.emplace_back();
        g_input.open = true;
    }
    g_input.polls.back().push_back(e);
    return 0;
}

// Takes the token only when all of it is a number in lo..hi; *out is left alone otherwise. A
// number too large for strtol comes back as the limit of long, which is outside the ranges used
// here.
bool parseint(const std::string &token, int32_t lo, int32_t hi, int32_t *out)
{
    // strtol would read an empty token as 0 with nothing left over, so a missing argument would
    // pass as a number.
    if (token.empty())
        return false;
    char *end = nullptr;
    long v = strtol(token.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi)
        return false;
    *out = int32_t(v);
    return true;
}

bool parsebutton(const std::string &token, int32_t *out)
{
    // The position in this table is the button's index in input_t::button.
    static const char *const names[SDK_INPUT_NBBUTTON] = {"left", "middle", "right"};
    for (int32_t i = 0; i < SDK_INPUT_NBBUTTON; i++) {
        if (token == names[i]) {
            *out = i;
            return true;
        }
    }
    return false;
}

// A drive status by name or number, as DVDGetDriveStatus reports it.
bool parsedrivestatus(const std::string &token, int32_t *out)
{
    static const struct {
        const char *name;
        int32_t status;
    } names[] = {{"ready", DVD_STATE_END},
                 {"fatal", DVD_STATE_FATAL_ERROR},
                 {"nodisc", DVD_STATE_NO_DISK},
                 {"wrongdisc", DVD_STATE_WRONG_DISK},
                 {"retry", DVD_STATE_RETRY}};
    for (const auto &n : names) {
        if (token == n.name) {
            *out = n.status;
            return true;
        }
    }
    // Not a known name, so it must be a number from -1 to 11.
    return parseint(token, -1, 11, out);
}

// The counterpart of parseint() for fractions; infinities fail the range test.
bool parsefloat(const std::string &token, float lo, float hi, float *out)
{
    if (token.empty())
        return false;
    char *end = nullptr;
    double v = strtod(token.c_str(), &end);
    // NaN fails both comparisons and is refused with the out-of-range values
    if (*end != '\0' || !(v >= lo && v <= hi))
        return false;
    *out = float(v);
    return true;
}

// Ties a button's name in the script to its bit in the remote's hold word.
struct remotebutton_t {
    const char *name;
    uint32_t bit;
};

// clang-format off
const remotebutton_t k_remotebuttons[] = {
    {"A", SDK_REMOTE_A},
    {"B", SDK_REMOTE_B},
    {"1", SDK_REMOTE_1},
    {"2", SDK_REMOTE_2},
    {"plus", SDK_REMOTE_PLUS},
    {"minus", SDK_REMOTE_MINUS},
    {"HOME", SDK_REMOTE_HOME},
    {"C", SDK_REMOTE_C},
    {"Z", SDK_REMOTE_Z},
    {"up", SDK_REMOTE_UP},
    {"down", SDK_REMOTE_DOWN},
    {"left", SDK_REMOTE_LEFT},
    {"right", SDK_REMOTE_RIGHT},
};
// clang-format on

bool validremote(int32_t channel)
{
    return channel >= 0 && channel < SDK_INPUT_NBREMOTE;
}

// One remote event starting at word i (the event name); advances i over its
// arguments. False with the reason when it does not parse.
bool parseremote(const std::vector<std::string> &w, size_t *i, poll_t *poll, std::string *error)
{
    const std::string &e = w[*i];
    // A word past the end of the line reads as empty, which the checks below refuse, so no branch
    // has to count the words.
    auto arg = [&](size_t k) { return *i + k < w.size() ? w[*i + k] : std::string(); };
    event_t ev = event_t();
    if (!parseint(arg(1), 0, SDK_INPUT_NBREMOTE - 1, &ev.a)) {
        *error = e + " takes a remote 0..3";
        return false;
    }
    // Counts the argument words without the event name, which the loop in parseline() steps over
    // itself. For "connect 0 nunchuk" at word 0, used is 2, i becomes 2 and the loop goes on at
    // word 3.
    size_t used = 1;
    if (e == "connect") {
        ev.kind = RCONNECT;
        ev.b = 1;
        if (arg(2) == "nunchuk")
            ev.c = 1;
        else if (arg(2) != "core") {
            *error = "connect takes a remote and core or nunchuk";
            return false;
        }
        used = 2;
    } else if (e == "disconnect") {
        // b and c stay 0, which applyremote() takes as a disconnection.
        ev.kind = RCONNECT;
    } else if (e == "hold" || e == "free") {
        ev.kind = RBUTTON;
        ev.b = e == "hold" ? 1 : 0;
        // A name that is not in the table leaves c at 0, and that is what the test below refuses.
        for (const remotebutton_t &b : k_remotebuttons)
            if (arg(2) == b.name)
                ev.c = int32_t(b.bit);
        if (ev.c == 0) {
            *error = e + " takes a remote and A, B, 1, 2, plus, minus, HOME, C, Z, up, down, "
                         "left or right";
            return false;
        }
        used = 2;
    } else if (e == "battery" || e == "error") {
        ev.kind = e == "battery" ? RBATTERY : RERROR;
        // The same limits as in sdk_input_remotebattery() and sdk_input_remoteerror(); keep them
        // in step.
        bool ok = e == "battery" ? parseint(arg(2), 0, 4, &ev.b) : parseint(arg(2), -128, 0, &ev.b);
        if (!ok) {
            *error = e == "battery" ? "battery takes a remote and a level 0..4"
                                    : "error takes a remote and a code -128..0";
            return false;
        }
        used = 2;
    } else {
        // pointer, stick and accelerations: two or three numbers
        int32_t n = e == "point" || e == "stick" ? 2 : 3;
        // Two numbers mean a position within -1..1, three an acceleration within -8..8.
        float limit = n == 2 ? 1.0f : 8.0f;
        // The last case is taken without a test, since isremoteevent() has already let through
        // known names alone.
        ev.kind = e == "point" ? RPOINT : e == "stick" ? RSTICK : e == "accel" ? RACC : RNUNACC;
        for (int32_t k = 0; k < n; k++) {
            if (!parsefloat(arg(2 + k), -limit, limit, &ev.f[k])) {
                *error = n == 2 ? e + " takes a remote and x and y in -1..1"
                                : e + " takes a remote and x, y and z in -8..8";
                return false;
            }
        }
        // The remote and its n numbers: "stick 1 0.5 -0.5" uses 3 words.
        used = 1 + n;
    }
    poll->push_back(ev);
    *i += used;
    return true;
}

// Every name here needs its branch in parseremote(). One without a branch would be read there as
// "nunaccel".
bool isremoteevent(const std::string &e)
{
    static const char *const names[] = {"connect", "disconnect", "hold",     "free",    "point",
                                        "accel",   "stick",      "nunaccel", "battery", "error"};
    for (const char *n : names)
        if (e == n)
            return true;
    return false;
}

// A remote event into the remote's state.
void applyremote(const event_t &e)
{
    // The index is not checked here: parseremote() and queueremote() refuse a bad channel before
    // the event is stored.
    sdk_tremote &r = g_input.remote[e.a];
    switch (e.kind) {
    case RCONNECT:
        // A disconnection leaves the nunchuk flag, held buttons and other values as they were.
        r.connected = e.b;
        if (e.b)
            r.nunchuk = e.c;
        break;
    case RBUTTON:
        // Changes just the bits of this event: holding A and then B leaves both held, and freeing
        // A then leaves B.
        r.hold = e.b ? r.hold | uint32_t(e.c) : r.hold & ~uint32_t(e.c);
        break;
    case RPOINT:
        r.pointer[0] = e.f[0];
        r.pointer[1] = e.f[1];
        r.pointing = 1;
        break;
    case RACC:
        // Copies as many bytes as the destination has, so acc may not grow beyond the three floats
        // of an event.
        memcpy(r.acc, e.f, sizeof(r.acc));
        break;
    case RSTICK:
        r.stick[0] = e.f[0];
        r.stick[1] = e.f[1];
        break;
    case RNUNACC:
        memcpy(r.nunacc, e.f, sizeof(r.nunacc));
        break;
    case RBATTERY:
        r.battery = e.b;
        break;
    case RERROR:
        r.error = e.b;
        break;
    default:
        break;
    }
}

// Splits a line (comment removed) into words; `rest` gets, for each word, the text
// after it and one separator, for the events that take the rest of the line.
void splitline(const std::string &line, std::vector<std::string> *words,
               std::vector<std::string> *rest)
{
    // A ';' separates words just as a blank does, so "press left; move 10 20" is one line of two
    // events and hence one poll.
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (isspace((unsigned char)line[i]) || line[i] == ';'))
            i++;
        if (i >= line.size())
            break;
        size_t start = i;
        while (i < line.size() && !isspace((unsigned char)line[i]) && line[i] != ';')
            i++;
        words->push_back(line.substr(start, i - start));
        // Skips exactly one separator and keeps the rest as it is: "text  ab" with two blanks
        // gives " ab", with the second blank as part of the text.
        rest->push_back(i < line.size() ? line.substr(i + 1) : std::string());
    }
}

// One line into polls; false with the reason when it does not parse.
bool parseline(const std::string &line, std::deque<poll_t> *out, std::string *error)
{
    std::vector<std::string> w, rest;
    splitline(line, &w, &rest);
    // A blank line, or one with just a comment, adds no poll and takes no time.
    if (w.empty())
        return true;
    int32_t n = 0;
    if (w[0] == "wait") {
        if (w.size() != 2 || !parseint(w[1], 0, 1000000, &n)) {
            *error = "wait takes one count of polls, alone on its line";
            return false;
        }
        // "wait 3" adds three empty polls; "wait 0" adds none.
        for (int32_t i = 0; i < n; i++)
            out->emplace_back();
        return true;
    }
    // Collected apart and handed to *out at the end, so a line with an error adds nothing.
    poll_t poll;
    for (size_t i = 0; i < w.size(); i++) {
        const std::string &e = w[i];
        auto arg = [&](size_t k) { return i + k < w.size() ? w[i + k] : std::string(); };
        int32_t a = 0, b = 0;
        if (e == "move") {
            if (!parseint(arg(1), -100000, 100000, &a) || !parseint(arg(2), -100000, 100000, &b)) {
                *error = "move takes x and y";
                return false;
            }
            poll.push_back(makeevent(MOVE, a, b));
            // Steps over the two arguments; the loop's own i++ steps over the name.
            i += 2;
        } else if (e == "press" || e == "release") {
            if (!parsebutton(arg(1), &a)) {
                *error = e + " takes left, middle or right";
                return false;
            }
            poll.push_back(makeevent(BUTTON, a, e == "press" ? 1 : 0));
            i += 1;
        } else if (e == "wheel") {
            if (!parseint(arg(1), -32767, 32767, &a)) {
                *error = "wheel takes a step";
                return false;
            }
            poll.push_back(makeevent(WHEEL, a, 0));
            i += 1;
        } else if (e == "type") {
            if (!parseint(arg(1), 0, 255, &a) || !typable(a)) {
                *error = "type takes a key code 1, 2, 3, 4, 8, 13, 19, 20, 27 or 32..127";
                return false;
            }
            poll.push_back(makeevent(TYPE, a, 0));
            i += 1;
        } else if (e == "keydown" || e == "keyup") {
            if (!parseint(arg(1), 0, SDK_INPUT_NBKEY - 1, &a)) {
                *error = e + " takes a logical key 0..81";
                return false;
            }
            poll.push_back(makeevent(KEY, a, e == "keydown" ? 1 : 0));
            i += 1;
        } else if (e == "reset" || e == "power") {
            poll.push_back(makeevent(e == "reset" ? RESET : POWER, 0, 0));
        } else if (e == "drive") {
            if (!parsedrivestatus(arg(1), &a) || !parseint(arg(2), -1, 1000000, &b)) {
                *error = "drive takes a status (ready, fatal, nodisc, wrongdisc, retry or "
                         "-1..11) and a count of drive polls (-1: until changed)";
                return false;
            }
            poll.push_back(makeevent(DRIVE, a, b));
            i += 2;
        } else if (e == "text") {
            // Works on the raw rest of the line, so blanks and ';' are typed too. Control codes
            // such as 13 are refused here although "type 13" takes them. Each character becomes a
            // TYPE event of this same poll.
            for (unsigned char c : rest[i]) {
                if (!typable(c) || c < 32) {
                    *error = "text holds a character that cannot be typed";
                    return false;
                }
                poll.push_back(makeevent(TYPE, int32_t(c), 0));
            }
            // The text has used up the line, so its words must not be read as events.
            break;
        } else if (isremoteevent(e)) {
            // parseremote() moves i over the arguments itself.
            if (!parseremote(w, &i, &poll, error))
                return false;
        } else {
            *error = "unknown event \"" + e + "\"";
            return false;
        }
    }
    out->push_back(poll);
    return true;
}

} // namespace

int32_t sdk_input_move(int32_t x, int32_t y)
{
    return queue(makeevent(MOVE, x, y));
}

int32_t sdk_input_button(int32_t button, int32_t down)
{
    if (button < 0 || button >= SDK_INPUT_NBBUTTON)
        return -1;
    // Any non-zero down is stored as 1, since the value goes unchanged into the reported button
    // state.
    return queue(makeevent(BUTTON, button, down ? 1 : 0));
}

int32_t sdk_input_wheel(int32_t step)
{
    return queue(makeevent(WHEEL, step, 0));
}

int32_t sdk_input_type(int32_t code)
{
    if (!typable(code))
        return -1;
    return queue(makeevent(TYPE, code, 0));
}

int32_t sdk_input_key(int32_t key, int32_t down)
{
    if (key < 0 || key >= SDK_INPUT_NBKEY)
        return -1;
    return queue(makeevent(KEY, key, down ? 1 : 0));
}

// Closes the poll being filled, so the next event starts another. It adds no poll itself, and
// calling it twice is the same as once.
void sdk_input_endpoll()
{
    ensureloaded();
    g_input.open = false;
}

// Adds empty polls after what is queued. A count of zero or less adds none but still closes the
// open poll and marks the input as active.
void sdk_input_wait(int32_t polls)
{
    ensureloaded();
    g_input.active = true;
    g_input.open = false;
    for (int32_t i = 0; i < polls; i++)
        g_input.polls.emplace_back();
}

// A whole script plays at most this many polls (over four hours at 60 frames a second),
// so a wrong count cannot fill the memory.
static const size_t k_maxscriptpolls = 1000000;

// Parses the whole text into a local queue and appends it once every line is good, so a script
// with an error leaves the queued polls unchanged. Answers 0, or -1 after a message.
int32_t sdk_input_parsescript(const char *text, const char *name)
{
    ensureloaded();
    std::deque<poll_t> polls;
    std::istringstream in(text ? text : "");
    std::string line, error;
    for (int32_t number = 1; std::getline(in, line); number++) {
        // The comment goes before the line is split, so a '#' can't be part of a "text" event
        // either.
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        // In a file with CR LF line ends the CR would otherwise count as text and make a "text"
        // line fail.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Checked after each line, so memory stays bounded while parsing: "wait 1000000" passes,
        // and one more poll on the next line brings 1000001 and is refused.
        if (parseline(line, &polls, &error) && polls.size() > k_maxscriptpolls)
            error = "the script holds more than 1000000 polls";
        if (!error.empty()) {
            fprintf(stderr, "sdk_input: %s line %d: %s\n", name ? name : "script", number,
                    error.c_str());
            return -1;
        }
    }
    g_input.active = true;
    // Events queued afterwards start their own poll instead of joining the script's last one.
    g_input.open = false;
    for (poll_t &p : polls) {
        for (const event_t &e : p) {
            // Sets the same flags as queue(), which these polls don't go through.
            if (e.kind < RCONNECT)
                g_input.hostevents = true;
            else if (e.kind <= RERROR)
                g_input.remotesdriven = true;
        }
        g_input.polls.push_back(std::move(p));
    }
    return 0;
}

int32_t sdk_input_loadscript(const char *path)
{
    // Read as binary; the parser deals with CR LF itself.
    std::ifstream file(path ? path : "", std::ios::binary);
    if (!file) {
        fprintf(stderr, "sdk_input: cannot read the input script \"%s\"\n", path ? path : "");
        return -1;
    }
    std::stringstream text;
    text << file.rdbuf();
    return sdk_input_parsescript(text.str().c_str(), path);
}

// Takes one poll from the queue, applies it to the held state and reports that state. Answers 0,
// with *poll untouched, when no window is open and no input was ever given; else 1, even when the
// queue is empty.
int32_t sdk_input_poll(sdk_tinputpoll *poll)
{
    ensureloaded();
    // an open window drives the input from its first poll on; a program that waits
    // for input between frames reads the window's events here
    if (sdk_window_isopen())
        sdk_window_pump();
    else if (!g_input.active)
        return 0;
    // Starts from zero, so moved, wheel and keychanged tell of this poll alone, while position,
    // buttons and keys are copied from the held state below.
    sdk_tinputpoll p = sdk_tinputpoll();
    if (!g_input.polls.empty()) {
        for (const event_t &e : g_input.polls.front()) {
            switch (e.kind) {
            case MOVE:
                g_input.x = e.a;
                g_input.y = e.b;
                p.moved = 1;
                break;
            case BUTTON:
                g_input.button[e.a] = e.b;
                break;
            case WHEEL:
                // Steps within one poll add up: "wheel 1; wheel 2" reports 3.
                p.wheel += e.a;
                break;
            case TYPE:
                // Typed codes are not part of the report; they wait for sdk_input_inkey().
                g_input.typed.push_back(e.a);
                break;
            case KEY:
                g_input.key[e.a] = uint8_t(e.b);
                // Noted apart from the state, so "keydown 5; keyup 5" in one poll still shows a
                // change although key 5 ends up released.
                p.keychanged[e.a] = 1;
                break;
            case RESET:
                sdk_pressreset();
                break;
            case POWER:
                sdk_presspower();
                break;
            case DRIVE:
                sdk_setdrivestatus(e.a, e.b);
                break;
            default:
                applyremote(e);
                break;
            }
        }
        for (const event_t &e : g_input.polls.front())
            if (e.kind >= RCONNECT)
                g_input.remotesmoved = true;
        g_input.polls.pop_front();
        // The open poll was the one just played, so the next event has to start a new one.
        if (g_input.polls.empty())
            g_input.open = false;
    } else if (g_input.remotesmoved) {
        // the script is over (its last poll was read for one frame): the remotes go
        // back to idle
        g_input.remotesmoved = false;
        // Happens once, as the flag is already cleared: a state given later by
        // sdk_input_setremote() is kept. Mouse buttons and keys keep their last state.
        for (sdk_tremote &r : g_input.remote)
            r = sdk_input_idleremote();
    }
    p.hostevents = g_input.hostevents ? 1 : 0;
    p.x = g_input.x;
    p.y = g_input.y;
    memcpy(p.button, g_input.button, sizeof(p.button));
    memcpy(p.key, g_input.key, sizeof(p.key));
    // A null poll is allowed; the events have been applied all the same.
    if (poll)
        *poll = p;
    return 1;
}

// Stays 1 until sdk_input_reset(), even after the events have been played. It is set on queueing,
// so it can be 1 before the first poll.
int32_t sdk_input_hostevents()
{
    ensureloaded();
    return g_input.hostevents ? 1 : 0;
}

int32_t sdk_input_mousefromremote()
{
    ensureloaded();
    // One host event is enough to turn this off until the reset, however many remote events
    // follow.
    return g_input.remotesdriven && !g_input.hostevents ? 1 : 0;
}

// Takes the oldest typed code, 0 when there is none. A queued TYPE event gets here once
// sdk_input_poll() has played its poll.
int32_t sdk_input_inkey()
{
    ensureloaded();
    if (g_input.typed.empty())
        return 0;
    int32_t code = g_input.typed.front();
    g_input.typed.pop_front();
    return code;
}

int32_t sdk_input_pending()
{
    ensureloaded();
    // Adds up two different things, polls not yet played and codes not yet taken. One poll with
    // three typed keys counts 1 before it is played and 3 after.
    return int32_t(g_input.polls.size() + g_input.typed.size());
}

int32_t sdk_input_isclosed()
{
    if (sdk_window_takesinput())
        return 0; // the person at the window may always give more
    // Codes still to be taken keep the input open after the last poll. With no script and nothing
    // queued it is closed from the start.
    return sdk_input_pending() == 0 ? 1 : 0;
}

sdk_tremote sdk_input_idleremote()
{
    // What is not set here is zero: no button held, the pointer and stick centred, no error.
    sdk_tremote r = sdk_tremote();
    r.connected = 1;
    r.nunchuk = 1;
    r.pointing = 1;
    r.battery = 4;
    return r;
}

// Sets the state at once, past the queue, and notes the buttons that went down for
// sdk_input_takepressed().
int32_t sdk_input_setremote(int32_t channel, const sdk_tremote *state)
{
    if (!validremote(channel) || !state)
        return -1;
    ensureloaded();
    g_input.remotesdriven = true;
    const sdk_tremote &before = g_input.remote[channel];
    // Disconnecting drops presses nobody has taken. Otherwise the newly held bits are added: hold
    // going from 0x1 to 0x3 adds 0x2. A remote that was disconnected counts as having held
    // nothing.
    if (!state->connected)
        g_input.pressed[channel] = 0;
    else
        g_input.pressed[channel] |= state->hold & ~(before.connected ? before.hold : 0);
    // Must come last, as `before` refers to this same entry and would show the new state.
    g_input.remote[channel] = *state;
    return 0;
}

// Reading clears, so each press is handed out once. A button pressed and released between two
// reads is still reported.
uint32_t sdk_input_takepressed(int32_t channel)
{
    if (!validremote(channel))
        return 0;
    uint32_t bits = g_input.pressed[channel];
    g_input.pressed[channel] = 0;
    return bits;
}

const sdk_tremote *sdk_input_getremote(int32_t channel)
{
    if (!validremote(channel))
        return nullptr;
    ensureloaded();
    // Points into the live state, so what it shows changes with later polls and calls. Copy it to
    // keep a snapshot.
    return &g_input.remote[channel];
}

namespace
{

int32_t queueremote(kind_t kind, int32_t channel, int32_t b, int32_t c, float x = 0, float y = 0,
                    float z = 0)
{
    // The check that lets applyremote() index the remotes directly; nothing is queued for a bad
    // channel.
    if (!validremote(channel))
        return -1;
    event_t e = makeevent(kind, channel, b);
    e.c = c;
    e.f[0] = x;
    e.f[1] = y;
    e.f[2] = z;
    return queue(e);
}

bool inrange(float v, float limit)
{
    // NaN fails both comparisons and so is out of range.
    return v >= -limit && v <= limit;
}

} // namespace

int32_t sdk_input_remoteconnect(int32_t channel, int32_t connected, int32_t nunchuk)
{
    return queueremote(RCONNECT, channel, connected ? 1 : 0, nunchuk ? 1 : 0);
}

int32_t sdk_input_remotebutton(int32_t channel, uint32_t bits, int32_t down)
{
    // Refuses an empty set and any bit outside the mask: 0x11 passes, while 0x20 is refused
    // because bits 5 to 7 are not in 0xFF1F.
    if (bits == 0 || (bits & ~0xFF1Fu) != 0)
        return -1;
    return queueremote(RBUTTON, channel, down ? 1 : 0, int32_t(bits));
}

int32_t sdk_input_remotepointer(int32_t channel, float x, float y)
{
    if (!inrange(x, 1) || !inrange(y, 1))
        return -1;
    return queueremote(RPOINT, channel, 0, 0, x, y);
}

int32_t sdk_input_remoteacc(int32_t channel, float x, float y, float z)
{
    if (!inrange(x, 8) || !inrange(y, 8) || !inrange(z, 8))
        return -1;
    return queueremote(RACC, channel, 0, 0, x, y, z);
}

int32_t sdk_input_remotestick(int32_t channel, float x, float y)
{
    if (!inrange(x, 1) || !inrange(y, 1))
        return -1;
    return queueremote(RSTICK, channel, 0, 0, x, y);
}

int32_t sdk_input_remotenunacc(int32_t channel, float x, float y, float z)
{
    if (!inrange(x, 8) || !inrange(y, 8) || !inrange(z, 8))
        return -1;
    return queueremote(RNUNACC, channel, 0, 0, x, y, z);
}

int32_t sdk_input_remotebattery(int32_t channel, int32_t level)
{
    if (level < 0 || level > 4)
        return -1;
    return queueremote(RBATTERY, channel, level, 0);
}

int32_t sdk_input_remoteerror(int32_t channel, int32_t code)
{
    if (code < -128 || code > 0)
        return -1;
    return queueremote(RERROR, channel, code, 0);
}

void sdk_input_reset()
{
    // Also clears `loaded`, so the next call that needs the input reads the script setting again
    // and the script plays from its start.
    g_input = input_t();
}
