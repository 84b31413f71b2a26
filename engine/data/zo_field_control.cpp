// Field control types: the type word and parameters of a key's control text, and
// the canonical form of the key's value for each type.
#include "engine/data/zo_field.h"

#include "engine/data/zo_str.h"
#include "engine/data/zo_vubline.h"

#include <cstring>

// The type words in the order they are tested; the count is the number of
// elements of the multi-element kinds.
enum field_kind {
    KIND_BOOL,
    KIND_INT,
    KIND_INTLIMIT,
    KIND_FLOAT,
    KIND_FLOATLIMIT,
    KIND_LIST,
    KIND_COLOR,
    KIND_ID,
    KIND_STRING
};

struct field_controltype {
    const char *word;
    field_kind kind;
    int32_t count;
};

static const field_controltype field_controltypes[] = {
    {"bool", KIND_BOOL, 1},
    {"int1", KIND_INT, 1},
    {"int2", KIND_INT, 2},
    {"int3", KIND_INT, 3},
    {"int4", KIND_INT, 4},
    {"int1limit", KIND_INTLIMIT, 1},
    {"int2limit", KIND_INTLIMIT, 2},
    {"int3limit", KIND_INTLIMIT, 3},
    {"int4limit", KIND_INTLIMIT, 4},
    {"float1", KIND_FLOAT, 1},
    {"float2", KIND_FLOAT, 2},
    {"float3", KIND_FLOAT, 3},
    {"float4", KIND_FLOAT, 4},
    {"float1limit", KIND_FLOATLIMIT, 1},
    {"float2limit", KIND_FLOATLIMIT, 2},
    {"float3limit", KIND_FLOATLIMIT, 3},
    {"float4limit", KIND_FLOATLIMIT, 4},
    {"list", KIND_LIST, 0},
    {"color", KIND_COLOR, 4},
    {"id", KIND_ID, 1},
    {"string", KIND_STRING, 0},
};

// Element k of a text with the comma-field splitter; a missing one is the empty text.
static void field_part(char *buffer, const char *text, int32_t k)
{
    if (zo_vub_getfield(buffer, text, k) == -1)
        buffer[0] = 0;
}

static int32_t field_partint(const char *text, int32_t k)
{
    char buffer[512];
    field_part(buffer, text, k);
    return zo_str_dectoint(buffer);
}

static float field_partfloat(const char *text, int32_t k)
{
    char buffer[512];
    field_part(buffer, text, k);
    return zo_str_dectofloat(buffer);
}

// Lower bound first, then the upper one, so an upper bound below the lower wins.
template <typename T> static T field_clamp(T v, T low, T high)
{
    if (v < low)
        v = low;
    if (v > high)
        v = high;
    return v;
}

// The value's elements 0..count-1 (or the whole value for one element) as numbers,
// clamped to their parameter pairs when limited, joined with ",".
static void field_numbers(char *result, const char *value, const char *control,
                          const field_controltype &t)
{
    bool isfloat = t.kind == KIND_FLOAT || t.kind == KIND_FLOATLIMIT;
    bool limited = t.kind == KIND_INTLIMIT || t.kind == KIND_FLOATLIMIT;
    char number[512];
    zo_str_clear(result);
    for (int32_t k = 0; k < t.count; k++) {
        if (k > 0)
            zo_str_append(result, ",");
        if (isfloat) {
            float v = t.count == 1 ? zo_str_dectofloat(value) : field_partfloat(value, k);
            if (limited)
                v = field_clamp(v, field_partfloat(control, 2 * k + 1),
                                field_partfloat(control, 2 * k + 2));
            zo_str_floattodec(number, v);
        } else {
            int32_t v = t.count == 1 ? zo_str_dectoint(value) : field_partint(value, k);
            if (limited)
                v = field_clamp(v, field_partint(control, 2 * k + 1),
                                field_partint(control, 2 * k + 2));
            zo_str_inttodec(number, v);
        }
        zo_str_append(result, number);
    }
}

void zo_field_controlkey(zo_tfield *field, int32_t index)
{
    if (!field || index < 0 || index >= field->nbkey)
        return;
    zo_tfieldkey *k = &field->key[index];
    if (!k->control[0])
        return;
    char word[512], result[512], part[512];
    field_part(word, k->control, 0);
    const field_controltype *t = nullptr;
    for (const field_controltype &c : field_controltypes)
        if (zo_str_cmpcase(word, c.word) == 0) {
            t = &c;
            break;
        }
    if (!t)
        return;
    switch (t->kind) {
    case KIND_BOOL:
        if (zo_str_cmp(k->value, "0") == 0 || zo_str_cmp(k->value, "1") == 0)
            return;
        zo_str_copy(result, "0");
        break;
    case KIND_INT:
    case KIND_INTLIMIT:
    case KIND_FLOAT:
    case KIND_FLOATLIMIT:
        field_numbers(result, k->value, k->control, *t);
        break;
    case KIND_LIST:
        zo_str_clear(result);
        for (int32_t p = 1; zo_vub_getfield(part, k->control, p) != -1; p++) {
            if (p == 1)
                zo_str_copy(result, part);
            if (zo_str_cmpcase(k->value, part) == 0)
                return; // the value keeps its own letter case
        }
        break;
    case KIND_COLOR: {
        zo_str_clear(result);
        char number[512];
        for (int32_t c = 0; c < 4; c++) {
            if (c > 0)
                zo_str_append(result, ",");
            zo_str_inttodec(number, field_clamp(field_partint(k->value, c), 0, 255));
            zo_str_append(result, number);
        }
        break;
    }
    case KIND_ID:
        zo_str_inttohex(result, zo_str_dectoint(k->value));
        break;
    case KIND_STRING:
        return;
    }
    // cut to the value slot, zeros behind the text
    result[ZO_FIELD_VALUESIZE - 1] = 0;
    std::memset(k->value, 0, ZO_FIELD_VALUESIZE);
    std::memcpy(k->value, result, std::strlen(result));
}

void zo_field_controlallkey(zo_tfield *field)
{
    for (int32_t i = 0; i < zo_field_getnbkey(field); i++)
        zo_field_controlkey(field, i);
}
