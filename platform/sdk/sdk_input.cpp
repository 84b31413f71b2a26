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

enum kind_t { MOVE, BUTTON, WHEEL, TYPE, KEY, RESET, POWER, DRIVE };

struct event_t {
    kind_t kind;
    int32_t a, b;
};

typedef std::vector<event_t> poll_t;

struct input_t {
    bool loaded; // the script setting was looked at
    bool active; // a script was given or events were queued
    bool open;   // the last queued poll still takes events
    std::deque<poll_t> polls;
    std::deque<int32_t> typed;
    int32_t x, y;
    int32_t button[SDK_INPUT_NBBUTTON];
    uint8_t key[SDK_INPUT_NBKEY];
};

input_t g_input;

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
    g_input.loaded = true;
    const std::string &path = sdk_settings().inputscript;
    if (path.empty())
        return;
    // a script that cannot be used still makes the run scripted: it ends at once
    // instead of waiting for input that will never come
    g_input.active = true;
    sdk_input_loadscript(path.c_str());
}

int32_t queue(const event_t &e)
{
    ensureloaded();
    g_input.active = true;
    if (!g_input.open || g_input.polls.empty()) {
        g_input.polls.emplace_back();
        g_input.open = true;
    }
    g_input.polls.back().push_back(e);
    return 0;
}

bool parseint(const std::string &token, int32_t lo, int32_t hi, int32_t *out)
{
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
    return parseint(token, -1, 11, out);
}

// Splits a line (comment removed) into words; `rest` gets, for each word, the text
// after it and one separator, for the events that take the rest of the line.
void splitline(const std::string &line, std::vector<std::string> *words,
               std::vector<std::string> *rest)
{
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
        rest->push_back(i < line.size() ? line.substr(i + 1) : std::string());
    }
}

// One line into polls; false with the reason when it does not parse.
bool parseline(const std::string &line, std::deque<poll_t> *out, std::string *error)
{
    std::vector<std::string> w, rest;
    splitline(line, &w, &rest);
    if (w.empty())
        return true;
    int32_t n = 0;
    if (w[0] == "wait") {
        if (w.size() != 2 || !parseint(w[1], 0, 1000000, &n)) {
            *error = "wait takes one count of polls, alone on its line";
            return false;
        }
        for (int32_t i = 0; i < n; i++)
            out->emplace_back();
        return true;
    }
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
            poll.push_back({MOVE, a, b});
            i += 2;
        } else if (e == "press" || e == "release") {
            if (!parsebutton(arg(1), &a)) {
                *error = e + " takes left, middle or right";
                return false;
            }
            poll.push_back({BUTTON, a, e == "press" ? 1 : 0});
            i += 1;
        } else if (e == "wheel") {
            if (!parseint(arg(1), -32767, 32767, &a)) {
                *error = "wheel takes a step";
                return false;
            }
            poll.push_back({WHEEL, a, 0});
            i += 1;
        } else if (e == "type") {
            if (!parseint(arg(1), 0, 255, &a) || !typable(a)) {
                *error = "type takes a key code 1, 2, 3, 4, 8, 13, 19, 20, 27 or 32..127";
                return false;
            }
            poll.push_back({TYPE, a, 0});
            i += 1;
        } else if (e == "keydown" || e == "keyup") {
            if (!parseint(arg(1), 0, SDK_INPUT_NBKEY - 1, &a)) {
                *error = e + " takes a logical key 0..81";
                return false;
            }
            poll.push_back({KEY, a, e == "keydown" ? 1 : 0});
            i += 1;
        } else if (e == "reset" || e == "power") {
            poll.push_back({e == "reset" ? RESET : POWER, 0, 0});
        } else if (e == "drive") {
            if (!parsedrivestatus(arg(1), &a) || !parseint(arg(2), -1, 1000000, &b)) {
                *error = "drive takes a status (ready, fatal, nodisc, wrongdisc, retry or "
                         "-1..11) and a count of drive polls (-1: until changed)";
                return false;
            }
            poll.push_back({DRIVE, a, b});
            i += 2;
        } else if (e == "text") {
            for (unsigned char c : rest[i]) {
                if (!typable(c) || c < 32) {
                    *error = "text holds a character that cannot be typed";
                    return false;
                }
                poll.push_back({TYPE, int32_t(c), 0});
            }
            break;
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
    return queue({MOVE, x, y});
}

int32_t sdk_input_button(int32_t button, int32_t down)
{
    if (button < 0 || button >= SDK_INPUT_NBBUTTON)
        return -1;
    return queue({BUTTON, button, down ? 1 : 0});
}

int32_t sdk_input_wheel(int32_t step)
{
    return queue({WHEEL, step, 0});
}

int32_t sdk_input_type(int32_t code)
{
    if (!typable(code))
        return -1;
    return queue({TYPE, code, 0});
}

int32_t sdk_input_key(int32_t key, int32_t down)
{
    if (key < 0 || key >= SDK_INPUT_NBKEY)
        return -1;
    return queue({KEY, key, down ? 1 : 0});
}

void sdk_input_endpoll()
{
    ensureloaded();
    g_input.open = false;
}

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

int32_t sdk_input_parsescript(const char *text, const char *name)
{
    ensureloaded();
    std::deque<poll_t> polls;
    std::istringstream in(text ? text : "");
    std::string line, error;
    for (int32_t number = 1; std::getline(in, line); number++) {
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (parseline(line, &polls, &error) && polls.size() > k_maxscriptpolls)
            error = "the script holds more than 1000000 polls";
        if (!error.empty()) {
            fprintf(stderr, "sdk_input: %s line %d: %s\n", name ? name : "script", number,
                    error.c_str());
            return -1;
        }
    }
    g_input.active = true;
    g_input.open = false;
    for (poll_t &p : polls)
        g_input.polls.push_back(std::move(p));
    return 0;
}

int32_t sdk_input_loadscript(const char *path)
{
    std::ifstream file(path ? path : "", std::ios::binary);
    if (!file) {
        fprintf(stderr, "sdk_input: cannot read the input script \"%s\"\n", path ? path : "");
        return -1;
    }
    std::stringstream text;
    text << file.rdbuf();
    return sdk_input_parsescript(text.str().c_str(), path);
}

int32_t sdk_input_poll(sdk_tinputpoll *poll)
{
    ensureloaded();
    // an open window drives the input from its first poll on; a program that waits
    // for input between frames reads the window's events here
    if (sdk_window_isopen())
        sdk_window_pump();
    else if (!g_input.active)
        return 0;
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
                p.wheel += e.a;
                break;
            case TYPE:
                g_input.typed.push_back(e.a);
                break;
            case KEY:
                g_input.key[e.a] = uint8_t(e.b);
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
            }
        }
        g_input.polls.pop_front();
        if (g_input.polls.empty())
            g_input.open = false;
    }
    p.x = g_input.x;
    p.y = g_input.y;
    memcpy(p.button, g_input.button, sizeof(p.button));
    memcpy(p.key, g_input.key, sizeof(p.key));
    if (poll)
        *poll = p;
    return 1;
}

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
    return int32_t(g_input.polls.size() + g_input.typed.size());
}

int32_t sdk_input_isclosed()
{
    if (sdk_window_takesinput())
        return 0; // the person at the window may always give more
    return sdk_input_pending() == 0 ? 1 : 0;
}

void sdk_input_reset()
{
    g_input = input_t();
}
