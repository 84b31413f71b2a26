// Typed key/value fields: the field record, its keys by index and by name, typed
// reads of the value texts, ids, colours and sub-fields.
#include "engine/data/zo_field.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"
#include "engine/kernel/zo_mem.h"
#include "tools/desktop/zo_grapheditor.h"

#include <cstring>

// Keeps a field's keys in a growable array and reads or changes them by position or by name. A
// name is first turned into a position, and the access by position then checks the range and
// answers null, zero or nothing for a position that does not exist. Texts go into fixed slots, and
// a change of value or control is followed by zo_field_controlkey, which rewrites the value to
// suit the control. Sub-fields make a tree: freeing and copying recurse through the keys, so a
// field must not contain itself.
static const char field_source[] = "zo_field";

// ---------------------------------------------------------------------------
// Helpers

static zo_tfieldkey *field_key(zo_tfield *f, int32_t index)
{
    // A failed name search passes -1 on as the index, so this test also serves the access by name.
    // The pointer returned leads into the array itself and must not be kept across an insertion or
    // deletion, which may move the keys.
    if (!f || index < 0 || index >= f->nbkey)
        return nullptr;
    return &f->key[index];
}

// A slot holds the text cut to its width less the terminator, zeros behind it.
static void field_setslot(char *slot, int32_t size, const char *text)
{
    // Clearing comes first, so text must not point into this same slot: it would be empty before
    // the copy. The zeros also supply the terminator, and a null text leaves an empty slot.
    std::memset(slot, 0, (size_t)size);
    // Stops one byte short of the slot: with a size of 64, i reaches at most 62 and 63 characters
    // are kept.
    for (int32_t i = 0; text && i < size - 1 && text[i]; i++)
        slot[i] = text[i];
}

static void field_setkey(zo_tfieldkey *k, const char *name, const char *value, const char *control)
{
    field_setslot(k->name, ZO_FIELD_NAMESIZE, name);
    field_setslot(k->value, ZO_FIELD_VALUESIZE, value);
    field_setslot(k->control, ZO_FIELD_CONTROLSIZE, control);
}

static void field_freekeys(zo_tfield *f)
{
    // The keys own their sub-fields, so these go before the array that holds the only pointers to
    // them.
    for (int32_t i = 0; i < f->nbkey; i++)
        zo_field_free(f->key[i].field);
    zo_array_freedebug(&f->nbkey, (void **)&f->key, field_source, __LINE__);
}

static void field_swap(zo_tfield *f, int32_t a, int32_t b)
{
    // Whole records trade places, so the id, colour and sub-field pointer travel with the texts
    // and each sub-field keeps a single owner.
    zo_tfieldkey t = f->key[a];
    f->key[a] = f->key[b];
    f->key[b] = t;
}

// The element of a value text as the typed reads take it: its n-th comma field, or
// the whole text for element -1 or an element it does not have.
static const char *field_element(const char *value, int32_t element, char *buffer)
{
    // The result may be the caller's buffer, so it lasts only as long as that buffer does. A
    // negative element returns before the buffer is written.
    if (element < 0 || zo_vub_getfield(buffer, value, element) == -1)
        return value;
    return buffer;
}

// ---------------------------------------------------------------------------
// Records

zo_tfield *zo_field_new()
{
    // The cleared block is already a valid empty field: no keys, an empty name, no editors and no
    // wrapper, which is what zo_field_free and the insertions rely on.
    return (zo_tfield *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tfield), field_source, __LINE__);
}

void zo_field_free(zo_tfield *field)
{
    if (!field)
        return;
    field_freekeys(field);
    zo_winbox_texteditorfree(field->texteditor);
    field->texteditor = nullptr;
    zo_grapheditor_free(field->grapheditor);
    field->grapheditor = nullptr;
    // Runs after the owned parts are gone but before the record is released. Both the wrapper and
    // the callback must be set, or nothing is called.
    if (field->wrapper && field->callback)
        field->callback(field->wrapper);
    zo_mem_deallocdebug(field, field_source, __LINE__);
}

// Empties the field but keeps the record, its name, wrapper and callback, so pointers to the field
// stay usable and the callback does not run.
void zo_field_deleteall(zo_tfield *field)
{
    if (!field)
        return;
    field_freekeys(field);
    zo_winbox_texteditorfree(field->texteditor);
    field->texteditor = nullptr;
    zo_grapheditor_free(field->grapheditor);
    field->grapheditor = nullptr;
}

// Makes a deep copy of the keys, sub-fields and editors. The name, wrapper and callback stay as
// zo_field_new left them, so freeing the copy does not run the original's callback.
zo_tfield *zo_field_copy(zo_tfield *field)
{
    if (!field)
        return nullptr;
    zo_tfield *copy = zo_field_new();
    if (field->nbkey > 0 &&
        zo_array_insertarraydebug(&copy->nbkey, (void **)&copy->key, (int32_t)sizeof(zo_tfieldkey),
                                  0, field->nbkey, field->key, field_source, __LINE__)) {
        // The array copy brought over the original's sub-field pointers. Each is replaced by a
        // copy of its own, since otherwise both fields would free the same sub-field.
        for (int32_t i = 0; i < copy->nbkey; i++)
            copy->key[i].field = zo_field_copy(field->key[i].field);
    }
    copy->texteditor = zo_winbox_texteditorcopy(field->texteditor);
    copy->grapheditor = zo_grapheditor_copy(field->grapheditor);
    return copy;
}

char *zo_field_getname(zo_tfield *field)
{
    return field ? field->name : nullptr;
}

void zo_field_setname(zo_tfield *field, const char *name)
{
    if (field)
        zo_str_copy(field->name, name);
}

void *zo_field_getparentclass(zo_tfield *field)
{
    return field ? field->wrapper : nullptr;
}

void zo_field_setparentclass(zo_tfield *field, void *wrapper, zo_tfieldcallback callback)
{
    if (!field)
        return;
    // Only stores the pair: a callback set earlier is replaced without being run.
    field->wrapper = wrapper;
    field->callback = callback;
}

zo_ttexteditor *zo_field_gettexteditor(zo_tfield *field)
{
    return field ? field->texteditor : nullptr;
}

zo_tfield *zo_field_settexteditor(zo_tfield *field, zo_ttexteditor *document)
{
    // The field takes ownership and frees the document with itself. The document held before is
    // not freed here, so passing null detaches it.
    if (field)
        field->texteditor = document;
    return field;
}

zo_tgrapheditor *zo_field_getgrapheditor(zo_tfield *field)
{
    return field ? field->grapheditor : nullptr;
}

zo_tfield *zo_field_setgrapheditor(zo_tfield *field, zo_tgrapheditor *graph)
{
    // Ownership passes to the field as with the text editor, and the former graph is likewise left
    // unfreed.
    if (field)
        field->grapheditor = graph;
    return field;
}

// ---------------------------------------------------------------------------
// Keys by index

int32_t zo_field_getnbkey(zo_tfield *field)
{
    return field ? field->nbkey : 0;
}

int32_t zo_field_insertindexedkey(zo_tfield *field, int32_t index, const char *name,
                                  const char *value, const char *control)
{
    // An index equal to the key count is allowed and appends; anything beyond would leave a gap.
    if (!field || index < 0 || index > field->nbkey)
        return -1;
    zo_tfieldkey *k = (zo_tfieldkey *)zo_array_insertcelldebug(&field->nbkey, (void **)&field->key,
                                                               (int32_t)sizeof(zo_tfieldkey), index,
                                                               field_source, __LINE__);
    if (!k)
        return -1;
    field_setkey(k, name, value, control);
    // Has to follow field_setkey, because the value is normalised against the control just stored.
    zo_field_controlkey(field, index);
    return index;
}

int32_t zo_field_insertkey(zo_tfield *field, const char *name, const char *value,
                           const char *control)
{
    // The null test comes before field->nbkey is read as the append position.
    return field ? zo_field_insertindexedkey(field, field->nbkey, name, value, control) : -1;
}

void zo_field_deletekey(zo_tfield *field, int32_t index)
{
    zo_tfieldkey *k = field_key(field, index);
    if (!k)
        return;
    // The sub-field is freed while k still points at its key. Once the cell is removed, later keys
    // have an index one lower.
    zo_field_free(k->field);
    zo_array_deletecelldebug(&field->nbkey, (void **)&field->key, (int32_t)sizeof(zo_tfieldkey),
                             index, field_source, __LINE__);
}

void zo_field_renamekey(zo_tfield *field, int32_t index, const char *name, const char *value,
                        const char *control)
{
    zo_tfieldkey *k = field_key(field, index);
    if (!k)
        return;
    // Replaces the three texts together, a null one becoming empty; the id, colour and sub-field
    // are kept.
    field_setkey(k, name, value, control);
    zo_field_controlkey(field, index);
}

char *zo_field_getindexedkeyname(zo_tfield *field, int32_t index)
{
    zo_tfieldkey *k = field_key(field, index);
    return k ? k->name : nullptr;
}

char *zo_field_getindexedkeyvalue(zo_tfield *field, int32_t index)
{
    zo_tfieldkey *k = field_key(field, index);
    // Hands out the slot itself, not a copy, so a write through this pointer skips the normalising
    // done by the setters.
    return k ? k->value : nullptr;
}

char *zo_field_getindexedkeycontrol(zo_tfield *field, int32_t index)
{
    zo_tfieldkey *k = field_key(field, index);
    return k ? k->control : nullptr;
}

void zo_field_setindexedkeyname(zo_tfield *field, int32_t index, const char *name)
{
    zo_tfieldkey *k = field_key(field, index);
    // The name plays no part in normalising, so no call to zo_field_controlkey follows.
    if (k)
        field_setslot(k->name, ZO_FIELD_NAMESIZE, name);
}

void zo_field_setindexedkeyvalue(zo_tfield *field, int32_t index, const char *value)
{
    zo_tfieldkey *k = field_key(field, index);
    if (!k)
        return;
    field_setslot(k->value, ZO_FIELD_VALUESIZE, value);
    zo_field_controlkey(field, index);
}

void zo_field_setindexedkeycontrol(zo_tfield *field, int32_t index, const char *control)
{
    zo_tfieldkey *k = field_key(field, index);
    if (!k)
        return;
    field_setslot(k->control, ZO_FIELD_CONTROLSIZE, control);
    // The value already stored is rewritten to fit the new control.
    zo_field_controlkey(field, index);
}

int32_t zo_field_getindexedkeyint(zo_tfield *field, int32_t index, int32_t element)
{
    zo_tfieldkey *k = field_key(field, index);
    if (!k)
        return 0;
    // A value has at most 127 characters, so a comma field taken from it fits with room to spare.
    char buffer[512];
    return zo_str_dectoint(field_element(k->value, element, buffer));
}

float zo_field_getindexedkeyfloat(zo_tfield *field, int32_t index, int32_t element)
{
    zo_tfieldkey *k = field_key(field, index);
    if (!k)
        return 0.0f;
    char buffer[512];
    return zo_str_dectofloat(field_element(k->value, element, buffer));
}

int32_t zo_field_getindexedkeyid(zo_tfield *field, int32_t index)
{
    zo_tfieldkey *k = field_key(field, index);
    return k ? k->id : 0;
}

void zo_field_setindexedkeyid(zo_tfield *field, int32_t index, int32_t id)
{
    zo_tfieldkey *k = field_key(field, index);
    if (k)
        k->id = id;
}

void zo_field_getindexedkeycolor(zo_tfield *field, int32_t index, int32_t *a, int32_t *b,
                                 int32_t *c, int32_t *d)
{
    zo_tfieldkey *k = field_key(field, index);
    // A missing key reads as colour 0, so the outputs are still written, with four zeros.
    uint32_t color = k ? k->color : 0;
    int32_t *out[4] = {a, b, c, d};
    // Null outputs are skipped, so a caller can ask for some components only. The shifts are 24,
    // 16, 8 and 0: 0x11223344 gives 0x11, 0x22, 0x33 and 0x44.
    for (int32_t i = 0; i < 4; i++)
        if (out[i])
            *out[i] = (int32_t)((color >> (24 - 8 * i)) & 0xFF);
}

void zo_field_setindexedkeycolor(zo_tfield *field, int32_t index, int32_t a, int32_t b, int32_t c,
                                 int32_t d)
{
    zo_tfieldkey *k = field_key(field, index);
    if (!k)
        return;
    int32_t in[4] = {a, b, c, d};
    uint32_t color = 0;
    for (int32_t i = 0; i < 4; i++) {
        // Clamping keeps a component from spilling into its neighbours once shifted. The inputs
        // 300, -5, 16, 1 become 255, 0, 16, 1 and pack to 0xFF001001.
        int32_t v = in[i] < 0 ? 0 : in[i] > 255 ? 255 : in[i];
        color = (color << 8) | (uint32_t)v;
    }
    k->color = color;
}

zo_tfield *zo_field_getindexedkeyfield(zo_tfield *field, int32_t index)
{
    zo_tfieldkey *k = field_key(field, index);
    return k ? k->field : nullptr;
}

void zo_field_setindexedkeyfield(zo_tfield *field, int32_t index, zo_tfield *subfield)
{
    zo_tfieldkey *k = field_key(field, index);
    // The key owns subfield from here on; the one it held before is not freed.
    if (k)
        k->field = subfield;
}

void zo_field_moveindexedkeyup(zo_tfield *field, int32_t index)
{
    // The first key has nothing above it, so index 0 is left alone.
    if (field && index >= 1 && index < field->nbkey)
        field_swap(field, index, index - 1);
}

void zo_field_moveindexedkeydown(zo_tfield *field, int32_t index)
{
    if (field && index >= 0 && index < field->nbkey - 1)
        field_swap(field, index, index + 1);
}

void zo_field_moveindexedkeytopos(zo_tfield *field, int32_t from, int32_t to)
{
    if (!field || from < 0 || from >= field->nbkey)
        return;
    // Only the target is clamped; a source that does not exist has already ended the call. At
    // least one key is therefore present, and nbkey - 1 is a valid position.
    if (to < 0)
        to = 0;
    if (to > field->nbkey - 1)
        to = field->nbkey - 1;
    // Moves by neighbouring swaps so that the other keys keep their order: with A B C D, from 0 to
    // 2 gives B C A D. At most one of the two loops does any work, since the first ends with from
    // equal to to.
    for (; from < to; from++)
        field_swap(field, from, from + 1);
    for (; from > to; from--)
        field_swap(field, from, from - 1);
}

int32_t zo_field_getkeyindex(zo_tfield *field, const char *name)
{
    if (!field || !name)
        return -1;
    // Searches from the front, so among keys of the same name the lowest index wins and moving
    // keys can change which one a name reaches.
    for (int32_t i = 0; i < field->nbkey; i++)
        if (zo_str_cmpcase(field->key[i].name, name) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Keys by name

char *zo_field_getnamedkeyvalue(zo_tfield *field, const char *name)
{
    return zo_field_getindexedkeyvalue(field, zo_field_getkeyindex(field, name));
}

void zo_field_setnamedkeyvalue(zo_tfield *field, const char *name, const char *value)
{
    // An unknown name changes nothing; no key is created for it.
    zo_field_setindexedkeyvalue(field, zo_field_getkeyindex(field, name), value);
}

int32_t zo_field_getnamedkeyint(zo_tfield *field, const char *name, int32_t element)
{
    return zo_field_getindexedkeyint(field, zo_field_getkeyindex(field, name), element);
}

float zo_field_getnamedkeyfloat(zo_tfield *field, const char *name, int32_t element)
{
    return zo_field_getindexedkeyfloat(field, zo_field_getkeyindex(field, name), element);
}

void zo_field_getnamedkeycolor(zo_tfield *field, const char *name, int32_t *a, int32_t *b,
                               int32_t *c, int32_t *d)
{
    zo_field_getindexedkeycolor(field, zo_field_getkeyindex(field, name), a, b, c, d);
}

void zo_field_setnamedkeycolor(zo_tfield *field, const char *name, int32_t a, int32_t b, int32_t c,
                               int32_t d)
{
    zo_field_setindexedkeycolor(field, zo_field_getkeyindex(field, name), a, b, c, d);
}

zo_tfield *zo_field_getnamedkeyfield(zo_tfield *field, const char *name)
{
    return zo_field_getindexedkeyfield(field, zo_field_getkeyindex(field, name));
}

void zo_field_setnamedkeyfield(zo_tfield *field, const char *name, zo_tfield *subfield)
{
    // When no key has this name, subfield is not stored and remains the caller's to free.
    zo_field_setindexedkeyfield(field, zo_field_getkeyindex(field, name), subfield);
}

void zo_field_movenamedkeytopos(zo_tfield *field, const char *name, int32_t to)
{
    zo_field_moveindexedkeytopos(field, zo_field_getkeyindex(field, name), to);
}
