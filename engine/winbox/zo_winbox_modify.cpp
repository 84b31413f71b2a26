// The value dialogs: one small modal window each for an integer between bounds, a
// float between bounds, a text, a masked text and a word of 32 flags.
#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winbox_hook.h"

// A framed window of w x h units in the theme colours; null when the toolkit is not
// installed, and every later call then does nothing (a test of it answers -1).
static zo_twbwindow *modify_window(const char *name, int32_t w, int32_t h, int32_t x, int32_t y)
{
    return zo_winbox_windowcreate(
        name,
        zo_winbox_windowcreatebitmap(name, w, h, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3()),
        nullptr, 0, x, y);
}

// The name serves both as the label and as the key the dialog loops test with
// zo_winbox_windowtestressource.
static void modify_button(zo_twbwindow *window, const char *name, int32_t x, int32_t y)
{
    zo_winbox_windowcreatebuttonressource(window, name, name, nullptr, x, y, 0, 0, 0);
}

static int32_t modify_closed(zo_twbwindow *window)
{
    int32_t px = -1, py = -1;
    // The pointer position the test delivers is not needed; only the answer -1, for a window that
    // is gone, counts.
    return zo_winbox_windowtest(window, &px, &py) == -1;
}

// At most 511 characters and the terminator.
static void modify_copy(char *buffer, const char *text)
{
    // A null text is copied as an empty one. The target must have room for ZO_WINBOX_TEXTSIZE
    // bytes, which applies to the caller's text as well when modify_text writes back.
    size_t n = text ? strnlen(text, ZO_WINBOX_TEXTSIZE - 1) : 0;
    std::memcpy(buffer, text ? text : "", n);
    buffer[n] = 0;
}

void zo_winbox_modify(const char *title, int32_t *value, int32_t min, int32_t max, int32_t x,
                      int32_t y)
{
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_modifycb)) {
        // The slots are 0 title, 1 value, 2 min, 3 max, 4 x and 5 y. The callback leaves its
        // result in slot 1, where the value went in, and its int answer is not used.
        zo_winbox_hookrunint(hook, title, value ? *value : 0, min, max, x, y);
        if (value)
            *value = zo_winbox_hookgetint(1);
        return;
    }
    // Tested after the hook, so a registered callback runs even when value is null.
    if (!value)
        return;
    int32_t v = *value;
    zo_twbwindow *window = modify_window(title, 136, 26, x, y);
    // The field edits the local v, so the caller's variable stays untouched until the dialog ends.
    zo_winbox_windowcreateintinputressource(window, "Value", "", 2, 2, 32, min, max, &v, 0);
    modify_button(window, "Ok", 3, 14);
    modify_button(window, "Cancel", 106, 14);
    for (;;) {
        if (zo_winbox_windowtestressource(window, "Ok"))
            break;
        if (zo_winbox_windowtestressource(window, "Cancel")) {
            // With the old value back in v, the common assignment after the loop changes nothing
            // for the caller.
            v = *value;
            zo_winbox_windowdisplay(window);
            break;
        }
        zo_winbox_windowdisplay(window);
        // Closing the window ends the dialog like Ok: the edited v is stored.
        if (modify_closed(window))
            break;
    }
    *value = v;
    zo_winbox_windowkill(window);
}

void zo_winbox_floatmodify(const char *title, float *value, float min, float max, int32_t x,
                           int32_t y)
{
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_floatmodifycb)) {
        zo_winbox_hookrunint(hook, title, value ? *value : 0.0f, min, max, x, y);
        // The callback must leave its result as a float in slot 1, unlike the integer dialog.
        if (value)
            *value = zo_winbox_hookgetfloat(1);
        return;
    }
    if (!value)
        return;
    float v = *value;
    // The field edits text, and v follows only when the field reports use.
    char buffer[ZO_WINBOX_TEXTSIZE];
    zo_str_floattodec(buffer, v);
    zo_twbwindow *window = modify_window("Float modifier", 136, 26, x, y);
    modify_button(window, "Ok", 3, 14);
    modify_button(window, "Cancel", 106, 14);
    zo_winbox_windowcreatecharinputressource(window, "Value", "", 2, 1, 32, buffer, 0);
    for (;;) {
        if (zo_winbox_windowtestressource(window, "Ok"))
            break;
        if (zo_winbox_windowtestressource(window, "Cancel")) {
            v = *value;
            zo_winbox_windowdisplay(window);
            break;
        }
        if (zo_winbox_windowtestressource(window, "Value")) {
            // Reads the typed text, brings it into min..max and writes it back, so the field shows
            // what will be stored: 7.5 with max = 5 becomes 5 in both.
            v = zo_str_dectofloat(buffer);
            if (v < min)
                v = min;
            if (v > max)
                v = max;
            zo_str_floattodec(buffer, v);
        }
        zo_winbox_windowdisplay(window);
        if (modify_closed(window))
            break;
    }
    *value = v;
    zo_winbox_windowkill(window);
}

// The text and password dialogs, each behind its own hook; Cancel only puts the
// caller's text back.
static void modify_text(zo_thookslot slot, const char *title, char *text, int32_t x, int32_t y,
                        int32_t password)
{
    if (zo_tplugincallback *hook = zo_winbox_gethook(slot)) {
        // The callback gets the caller's text itself and edits it in place, so no out-value is
        // read.
        zo_winbox_hookrunint(hook, title, text, x, y);
        return;
    }
    if (!text)
        return;
    char buffer[ZO_WINBOX_TEXTSIZE];
    // Typing goes into this copy; the caller's text changes only after the loop.
    modify_copy(buffer, text);
    zo_twbwindow *window = modify_window(title, 264, 26, x, y);
    // Both controls carry the name "Name", so the loop below serves either one.
    if (password)
        zo_winbox_windowcreatecharpasswordinputressource(window, "Name", "", 2, 2, 64, buffer, 0);
    else
        zo_winbox_windowcreatecharinputressource(window, "Name", "", 2, 2, 64, buffer, 0);
    modify_button(window, "Ok", 2, 14);
    modify_button(window, "Cancel", 234, 14);
    for (;;) {
        zo_winbox_windowdisplay(window);
        zo_winbox_windowtestressource(window, "Name");
        if (zo_winbox_windowtestressource(window, "Ok"))
            break;
        if (zo_winbox_windowtestressource(window, "Cancel")) {
            // The dialog stays open after this; the old text is shown again and can be edited
            // anew.
            modify_copy(buffer, text);
            zo_winbox_windowdisplay(window);
        }
        if (modify_closed(window))
            break;
    }
    // Reached by Ok and by closing the window alike, so both store what the buffer holds.
    modify_copy(text, buffer);
    zo_winbox_windowkill(window);
}

void zo_winbox_stringmodify(const char *title, char *text, int32_t x, int32_t y)
{
    modify_text(ZO_HOOK_zo_winbox_stringmodifycb, title, text, x, y, 0);
}

void zo_winbox_passwordmodify(const char *title, char *text, int32_t x, int32_t y)
{
    modify_text(ZO_HOOK_zo_winbox_passwordmodifycb, title, text, x, y, 1);
}

void zo_winbox_idmodify(const char *title, int32_t *value, int32_t x, int32_t y)
{
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_idmodifycb)) {
        zo_winbox_hookrunint(hook, title, value ? *value : 0, x, y);
        if (value)
            *value = zo_winbox_hookgetint(1);
        return;
    }
    if (!value)
        return;
    // All 32 boxes work on this one copy, each through its own mask, so a click changes just its
    // own bit.
    int32_t v = *value;
    zo_twbwindow *window = modify_window(title, 130, 101, x, y);
    // bit 0 top left, four bits a row
    for (int32_t n = 0; n < 32; n++) {
        // Names run from "00" to "31" and are label and key in one; 17 gives '1' and '7', and the
        // zeros after them end the text.
        char name[4] = {char('0' + n / 10), char('0' + n % 10), 0, 0};
        // Bit 17 lands in column 1 of row 4, at x = 34 and y = 42. The shift is unsigned because
        // bit 31 does not fit a signed 1.
        zo_winbox_windowcreatecheckboxressource(window, name, name, 2 + 32 * (n % 4),
                                                2 + 10 * (n / 4), (int32_t)(1u << n), 0, &v, 0);
    }
    zo_winbox_windowcreatelineressource(window, "Name", "", 2, 83, 128, 0);
    static constexpr struct {
        const char *name;
        int32_t x;
    } buttons[] = {{"Ok", 1}, {"None", 22}, {"All", 45}, {"Invert", 64}, {"Cancel", 100}};
    for (const auto &b : buttons)
        modify_button(window, b.name, b.x, 89);
    for (;;) {
        zo_winbox_windowdisplay(window);
        if (zo_winbox_windowtestressource(window, "Ok"))
            break;
        // As in the text dialogs, Cancel restores the word and leaves the window open; Ok or
        // closing ends it.
        if (zo_winbox_windowtestressource(window, "Cancel")) {
            v = *value;
            zo_winbox_windowdisplay(window);
        }
        if (zo_winbox_windowtestressource(window, "None")) {
            v = 0;
            zo_winbox_windowdisplay(window);
        }
        if (zo_winbox_windowtestressource(window, "All")) {
            // -1 has all 32 bits set.
            v = -1;
            zo_winbox_windowdisplay(window);
        }
        if (zo_winbox_windowtestressource(window, "Invert")) {
            v = ~v;
            zo_winbox_windowdisplay(window);
        }
        if (modify_closed(window))
            break;
    }
    *value = v;
    zo_winbox_windowkill(window);
}
