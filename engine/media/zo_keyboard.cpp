// Keyboard state: the key table the platform fills, the logical key translation, and
// the typed-key stream with its one key of push-back. Every table index is brought
// inside its table (positions by their low 8 bits, logical keys by a range test).
#include "engine/media/zo_keyboard.h"

#include "engine/kernel/zo_driver.h"
#include "engine/media/zo_mouse.h"
#include "engine/script/zo_vubwrap.h"

#include <cstring>

// Keeps key states in a table by position and lets logical keys reach it through a second table of
// translations. Typed keys take a separate path: they come from the driver one at a time, with a
// single slot for a key handed back. Reads that find a key reset the pointer's idle time, which
// ties this module to the mouse. The driver's keyboard input is started and stopped through a flag
// in the same record.
static zo_tkeyboard keyboard_state;
zo_tkeyboard *const ptr_tkeyboard = &keyboard_state;

static int32_t keyboard_position(int32_t position)
{
    // The mask works because the table size is a power of two. It wraps negatives as well: -1
    // becomes 255 and 300 becomes 44.
    return position & (ZO_KEYBOARD_NBSTATE - 1);
}

static bool keyboard_validkey(int32_t key)
{
    // The unsigned comparison turns a negative key into a huge number, so one test covers both
    // ends.
    return uint32_t(key) < ZO_KEYBOARD_NBKEY;
}

void zo_keyboard_install()
{
    // The flag makes repeated calls harmless to the driver: it is started once until an uninstall
    // clears the flag. Calls are not counted, so one uninstall ends any number of installs.
    if (keyboard_state.flags & ZO_KEYBOARD_INSTALLED)
        return;
    zo_driver_installkeyboard();
    keyboard_state.flags |= ZO_KEYBOARD_INSTALLED;
}

void zo_keyboard_uninstall()
{
    if (!(keyboard_state.flags & ZO_KEYBOARD_INSTALLED))
        return;
    zo_driver_uninstallkeyboard();
    keyboard_state.flags &= ~ZO_KEYBOARD_INSTALLED;
}

int32_t zo_keyboard_isinstalled()
{
    return (keyboard_state.flags & ZO_KEYBOARD_INSTALLED) ? 1 : 0;
}

int8_t *zo_keyboard_gettable()
{
    // Hands out the live table, not a copy. Indexes used on it do not go through the position
    // mask.
    return keyboard_state.table;
}

void zo_keyboard_cleartable()
{
    // Releases the keys but leaves the translation, the pushed-back key and the last key as they
    // are.
    memset(keyboard_state.table, 0, sizeof(keyboard_state.table));
}

int32_t zo_keyboard_gettablevalue(int32_t position)
{
    return keyboard_state.table[keyboard_position(position)];
}

void zo_keyboard_settablevalue(int32_t position, int32_t value)
{
    // 200 is stored as -56 and reads back so. A value whose low 8 bits are zero, such as 256,
    // leaves the key up.
    keyboard_state.table[keyboard_position(position)] = int8_t(uint8_t(value));
}

int32_t zo_keyboard_gettranslation(int32_t key)
{
    // The 0 for an invalid key is also a real position, so the answer alone does not tell the two
    // apart.
    return keyboard_validkey(key) ? keyboard_state.translation[key] : 0;
}

void zo_keyboard_settranslation(int32_t key, int32_t position)
{
    if (keyboard_validkey(key))
        keyboard_state.translation[key] = uint8_t(position);
}

int32_t zo_keyboard_getkey(int32_t key)
{
    if (!keyboard_validkey(key))
        return 0;
    // Two lookups: logical key to position, then position to state. Until translations are set
    // they are all 0, so every valid key reads position 0.
    int32_t v = keyboard_state.table[keyboard_state.translation[key]];
    if (v != 0)
        zo_mouse_resetpower();
    return v;
}

void zo_keyboard_setkey(int32_t key, int32_t value)
{
    if (keyboard_validkey(key))
        keyboard_state.table[keyboard_state.translation[key]] = int8_t(uint8_t(value));
}

int32_t zo_keyboard_inkey()
{
    int32_t key = zo_driver_inkey();
    // A fresh key from the driver wins. With 65 pushed back and 66 arriving, the answer is 66 and
    // the 65 is dropped by the next step.
    if (key == 0)
        key = keyboard_state.pushedkey;
    keyboard_state.pushedkey = 0;
    // Stored even when it is 0, so the last key reflects the last read and not the last key that
    // was found.
    keyboard_state.lastkey = key;
    if (key != 0)
        zo_mouse_resetpower();
    return key;
}

void zo_keyboard_outkey(int32_t key)
{
    // Pushing back 0 empties the slot. The last key is not touched.
    keyboard_state.pushedkey = key;
}

int32_t zo_keyboard_getlastkey()
{
    return keyboard_state.lastkey;
}

void zo_keyboard_setlastkey(int32_t key)
{
    keyboard_state.lastkey = key;
}

static const char zo_keyboard_scriptsource[] = "zo_keyboard";

// Rows are expanded once into wrappers and once into the table. The pointer result of gettable is
// listed as VOID, and functions without a result are listed as INT.
#define ZO_KEYBOARD_SCRIPT(X)                                                                      \
    X(ginstall, zo_keyboard_ginstall, "o", INT)                                                    \
    X(install, zo_keyboard_install, "", INT)                                                       \
    X(uninstall, zo_keyboard_uninstall, "", INT)                                                   \
    X(isinstalled, zo_keyboard_isinstalled, "", INT)                                               \
    X(gettable, zo_keyboard_gettable, "", VOID)                                                    \
    X(cleartable, zo_keyboard_cleartable, "", INT)                                                 \
    X(gettablevalue, zo_keyboard_gettablevalue, "i", INT)                                          \
    X(settablevalue, zo_keyboard_settablevalue, "ii", INT)                                         \
    X(gettranslation, zo_keyboard_gettranslation, "i", INT)                                        \
    X(settranslation, zo_keyboard_settranslation, "ii", INT)                                       \
    X(getkey, zo_keyboard_getkey, "i", INT)                                                        \
    X(setkey, zo_keyboard_setkey, "ii", INT)                                                       \
    X(inkey, zo_keyboard_inkey, "", INT)                                                           \
    X(outkey, zo_keyboard_outkey, "i", INT)                                                        \
    X(getlastkey, zo_keyboard_getlastkey, "", INT)                                                 \
    X(setlastkey, zo_keyboard_setlastkey, "i", INT)

#define GEN_ZO_KEYBOARD_DEFINE(name, fn, kinds, kind)                                              \
    ZO_VUBWRAP_DEFINE(keyboard, zo_keyboard_scriptsource, name, fn, kinds)
ZO_KEYBOARD_SCRIPT(GEN_ZO_KEYBOARD_DEFINE)
static const zo_tvubreg zo_keyboard_scripttable[] = {
#define GEN_ZO_KEYBOARD_ENTRY(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_ENTRY(keyboard, "zo_keyboard_", name, kind)
    ZO_KEYBOARD_SCRIPT(GEN_ZO_KEYBOARD_ENTRY)};

void zo_keyboard_ginstall(zo_tvub *script)
{
    // The number of entries is derived from the table, so it cannot drift from the list above.
    zo_vub_registertable(
        script, zo_keyboard_scripttable,
        int32_t(sizeof(zo_keyboard_scripttable) / sizeof(zo_keyboard_scripttable[0])));
}
