// Typed key/value fields: named, ordered keys of value texts typed by control texts,
// with ids, colours and sub-fields; the form of every configuration file (text) and
// of every property set carried by an engine record (the FIEL chunk).
#pragma once

#include <cstdint>

struct zo_tvub;
struct zo_ttexteditor;
struct zo_tgrapheditor;
struct zo_tfield;

typedef void (*zo_tfieldcallback)(void *wrapper);

// Slot widths of a key; part of the stored FIEL format.
enum {
    ZO_FIELD_NAMESIZE = 64,
    ZO_FIELD_VALUESIZE = 128,
    ZO_FIELD_CONTROLSIZE = 64,
    // deepest nesting of sub-fields a FIEL chunk may hold
    ZO_FIELD_MAXDEPTH = 64,
};

struct zo_tfieldkey {
    char name[ZO_FIELD_NAMESIZE];       // at most 63 characters, terminated
    char value[ZO_FIELD_VALUESIZE];     // at most 127
    char control[ZO_FIELD_CONTROLSIZE]; // at most 63: the type word and its parameters
    int32_t id;                         // 0 when never set
    uint32_t color;                     // four 8-bit components, the first in the top byte
    zo_tfield *field;                   // owned sub-field, or null
};

struct zo_tfield {
    void *wrapper;              // class-layer object, or null
    zo_tfieldcallback callback; // run with the wrapper when the field is freed
    char name[512];
    int32_t nbkey;
    zo_tfieldkey *key;            // growable array of nbkey keys
    zo_ttexteditor *texteditor;   // owned, or null
    zo_tgrapheditor *grapheditor; // owned, or null
};

// Records. A null field makes every operation do nothing and answer null or 0.
zo_tfield *zo_field_new();
void zo_field_free(zo_tfield *field);
void zo_field_deleteall(zo_tfield *field);
zo_tfield *zo_field_copy(zo_tfield *field);
char *zo_field_getname(zo_tfield *field);
void zo_field_setname(zo_tfield *field, const char *name);
void *zo_field_getparentclass(zo_tfield *field);
void zo_field_setparentclass(zo_tfield *field, void *wrapper, zo_tfieldcallback callback);
zo_ttexteditor *zo_field_gettexteditor(zo_tfield *field);
zo_tfield *zo_field_settexteditor(zo_tfield *field, zo_ttexteditor *document);
zo_tgrapheditor *zo_field_getgrapheditor(zo_tfield *field);
zo_tfield *zo_field_setgrapheditor(zo_tfield *field, zo_tgrapheditor *graph);

// Keys by index (0..count-1; other indexes give null, 0 or nothing). Texts are cut
// to their slots; setting a value or a control normalises the value.
int32_t zo_field_getnbkey(zo_tfield *field);
int32_t zo_field_insertkey(zo_tfield *field, const char *name, const char *value,
                           const char *control);
int32_t zo_field_insertindexedkey(zo_tfield *field, int32_t index, const char *name,
                                  const char *value, const char *control);
void zo_field_deletekey(zo_tfield *field, int32_t index);
void zo_field_renamekey(zo_tfield *field, int32_t index, const char *name, const char *value,
                        const char *control);
char *zo_field_getindexedkeyname(zo_tfield *field, int32_t index);
char *zo_field_getindexedkeyvalue(zo_tfield *field, int32_t index);
char *zo_field_getindexedkeycontrol(zo_tfield *field, int32_t index);
void zo_field_setindexedkeyname(zo_tfield *field, int32_t index, const char *name);
void zo_field_setindexedkeyvalue(zo_tfield *field, int32_t index, const char *value);
void zo_field_setindexedkeycontrol(zo_tfield *field, int32_t index, const char *control);
// Element -1 reads the whole value; element n its n-th comma field, or the whole
// value when it has none.
int32_t zo_field_getindexedkeyint(zo_tfield *field, int32_t index, int32_t element);
float zo_field_getindexedkeyfloat(zo_tfield *field, int32_t index, int32_t element);
int32_t zo_field_getindexedkeyid(zo_tfield *field, int32_t index);
void zo_field_setindexedkeyid(zo_tfield *field, int32_t index, int32_t id);
void zo_field_getindexedkeycolor(zo_tfield *field, int32_t index, int32_t *a, int32_t *b,
                                 int32_t *c, int32_t *d);
// Each component clamped to 0..255.
void zo_field_setindexedkeycolor(zo_tfield *field, int32_t index, int32_t a, int32_t b, int32_t c,
                                 int32_t d);
zo_tfield *zo_field_getindexedkeyfield(zo_tfield *field, int32_t index);
void zo_field_setindexedkeyfield(zo_tfield *field, int32_t index, zo_tfield *subfield);
void zo_field_moveindexedkeyup(zo_tfield *field, int32_t index);
void zo_field_moveindexedkeydown(zo_tfield *field, int32_t index);
void zo_field_moveindexedkeytopos(zo_tfield *field, int32_t from, int32_t to);
// First key of that name, ignoring ASCII case; -1 when there is none.
int32_t zo_field_getkeyindex(zo_tfield *field, const char *name);

// Keys by name (the first key of that name).
char *zo_field_getnamedkeyvalue(zo_tfield *field, const char *name);
void zo_field_setnamedkeyvalue(zo_tfield *field, const char *name, const char *value);
int32_t zo_field_getnamedkeyint(zo_tfield *field, const char *name, int32_t element);
float zo_field_getnamedkeyfloat(zo_tfield *field, const char *name, int32_t element);
void zo_field_getnamedkeycolor(zo_tfield *field, const char *name, int32_t *a, int32_t *b,
                               int32_t *c, int32_t *d);
void zo_field_setnamedkeycolor(zo_tfield *field, const char *name, int32_t a, int32_t b, int32_t c,
                               int32_t d);
zo_tfield *zo_field_getnamedkeyfield(zo_tfield *field, const char *name);
void zo_field_setnamedkeyfield(zo_tfield *field, const char *name, zo_tfield *subfield);
void zo_field_movenamedkeytopos(zo_tfield *field, const char *name, int32_t to);

// Control types: rewrites the key's value into the canonical form of its control.
void zo_field_controlkey(zo_tfield *field, int32_t index);
void zo_field_controlallkey(zo_tfield *field);

// Text form: one line name("value","control") per key.
zo_ttexteditor *zo_field_exporttotexteditor(zo_tfield *field);
void zo_field_importfromtexteditor(zo_tfield *field, zo_ttexteditor *document);

// Chunk form (FIEL).
void zo_field_savechunck(zo_tfield *field, int32_t file);
zo_tfield *zo_field_loadchunck(int32_t file, int32_t limit, int32_t start);
// The same for a field held at that nesting depth (by a key's sub-field or a graph's
// cell): deeper than ZO_FIELD_MAXDEPTH is refused. A refusal also sets *damaged.
zo_tfield *zo_field_loadchunckdepth(int32_t file, int32_t limit, int32_t start, int32_t depth,
                                    int32_t *damaged);
void zo_field_save(zo_tfield *field, const char *name);
zo_tfield *zo_field_load(const char *name);

// Script registration: the 64 script functions of the module.
void zo_field_ginstall(zo_tvub *script);
