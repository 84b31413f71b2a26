// The project's editor fields and graphs: list selectors, copies, the field and graph
// windows, and the templates' operations on the actors of a base (import an actor's
// field, push a template's keys into the actors referring to it, bring their key lists
// in line with it).
#include <cstring>

#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_mem.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_grapheditor.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_baseed_projectscript.h"

// Keeps the project's template fields and graphs as two growable pointer arrays in the shared
// ptr_tbaseed, and carries keys between those templates and the fields of a base's actors. An
// actor belongs to a template when both fields hold the same non-empty name under "baseed_field".
// The commands let a selector box turn into an index, then work on that slot; -1 stands for no
// choice. Merging goes key by key according to the template's key ids, while updating reshapes the
// actor's whole key list, and editing a template ends with such an update over the base.
static const char field_source[] = "zo_baseed_projectfield";
static const char field_key[] = "baseed_field";
static const char field_noname[] = "No name";

// ---------------------------------------------------------------------------
// Lists

static bool field_append(zo_tfield *field)
{
    // On failure neither the pointer nor the count has changed, and the new field still belongs to
    // the caller, which must free it. With nbfield 4, room for 5 pointers is asked and slot 4 is
    // filled.
    zo_tbaseed *e = ptr_tbaseed;
    void *grown = zo_mem_reallocdebug(e->field, (e->nbfield + 1) * (int32_t)sizeof(zo_tfield *),
                                      field_source, __LINE__);
    if (!grown)
        return false;
    e->field = (zo_tfield **)grown;
    e->field[e->nbfield++] = field;
    return true;
}

// Same contract as field_append: false means the list is as before and the caller keeps the graph.
static bool graph_append(zo_tgrapheditor *graph)
{
    zo_tbaseed *e = ptr_tbaseed;
    void *grown = zo_mem_reallocdebug(
        e->graph, (e->nbgraph + 1) * (int32_t)sizeof(zo_tgrapheditor *), field_source, __LINE__);
    if (!grown)
        return false;
    e->graph = (zo_tgrapheditor **)grown;
    e->graph[e->nbgraph++] = graph;
    return true;
}

// The reference name a field carries, or "" when it has none.
static const char *field_refname(zo_tfield *field)
{
    // A slot can be null, for example after importing from an actor that has no field.
    if (!field)
        return "";
    int32_t k = zo_field_getkeyindex(field, field_key);
    return k >= 0 ? zo_field_getindexedkeyvalue(field, k) : "";
}

// A null slot and a field without a reference name both give "No name", so each slot still has a
// line to show in the selectors.
const char *zo_baseed_fieldreference(zo_tfield *field)
{
    const char *name = field_refname(field);
    return name[0] ? name : field_noname;
}

// One row is added per slot, null slots included, so the row chosen is the index in e->field. An
// empty list gives -1 without opening a box.
static int32_t field_select(const char *title)
{
    zo_tbaseed *e = ptr_tbaseed;
    if (e->nbfield == 0)
        return -1;
    for (int32_t i = 0; i < e->nbfield; i++)
        zo_winbox_addselect(0, zo_baseed_fieldreference(e->field[i]), 0);
    int32_t value = 0;
    char text[ZO_STR_SIZE] = "";
    int32_t chosen = zo_winbox_select(title, &value, text, -1, -1, 1);
    return chosen >= 0 && chosen < e->nbfield ? chosen : -1;
}

static int32_t graph_select(const char *title)
{
    zo_tbaseed *e = ptr_tbaseed;
    if (e->nbgraph == 0)
        return -1;
    // A null graph gets an empty row instead of being skipped; skipping it would shift the later
    // rows away from their indexes.
    for (int32_t i = 0; i < e->nbgraph; i++)
        zo_winbox_addselect(0, e->graph[i] ? zo_grapheditor_getname(e->graph[i]) : "", 0);
    int32_t value = 0;
    char text[ZO_STR_SIZE] = "";
    int32_t chosen = zo_winbox_select(title, &value, text, -1, -1, 1);
    return chosen >= 0 && chosen < e->nbgraph ? chosen : -1;
}

void zo_baseed_deletefield()
{
    // The rows are built again on each turn because a deletion changes the list; the loop ends on
    // a cancelled box or an empty list.
    for (;;) {
        int32_t index = field_select("Select field");
        if (index < 0)
            return;
        zo_baseed_deleteindexedfield(index);
    }
}

void zo_baseed_copyfield(int32_t index)
{
    // Only -1 asks the user. A cancelled box gives -1 again, and the null test below then ends the
    // command.
    if (index == -1)
        index = field_select("Select field to copy");
    zo_tfield *field = zo_baseed_getindexedfield(index);
    if (!field)
        return;
    zo_tfield *copy = zo_field_copy(field);
    // A copy that did not get into the list has no other owner, so it is freed here.
    if (copy && !field_append(copy))
        zo_field_free(copy);
}

// ---------------------------------------------------------------------------
// Templates and actors

static bool field_refers(zo_tactor *actor, zo_tfield *templatefield)
{
    // The test for an empty name matters: without it, a template and an actor that both lack a
    // reference would compare equal.
    const char *name = field_refname(templatefield);
    zo_tfield *own = zo_actor_getfield(actor);
    return own && name[0] && zo_str_cmpcase(field_refname(own), name) == 0;
}

// One entry per actor: its name, " (*)" when it refers to the template.
static void field_addactors(zo_tbase *base, zo_tfield *templatefield)
{
    // Actors that do not refer to the template are listed too, so that a row's position still
    // gives the actor's index.
    for (int32_t i = 0; i < zo_base_getnbactor(base); i++) {
        zo_tactor *actor = zo_base_getindexedactor(base, i);
        char text[ZO_STR_SIZE];
        zo_str_copy(text, actor->name);
        if (field_refers(actor, templatefield))
            zo_str_append(text, " (*)");
        zo_winbox_addselect(0, text, 0);
    }
}

// Bit 0 of the template key's id picks the rule. An even id overwrites the key where the actor has
// it and adds nothing where it is absent; an odd id adds the key where it is absent and keeps an
// existing value. With "10" in the template and "7" in the actor, id 4 gives "10" and id 5 leaves
// "7". No key is removed.
void zo_baseed_mergefield(zo_tfield *actorfield, zo_tfield *templatefield)
{
    if (!actorfield || !templatefield)
        return;
    for (int32_t k = 0; k < zo_field_getnbkey(templatefield); k++) {
        const char *name = zo_field_getindexedkeyname(templatefield, k);
        const char *value = zo_field_getindexedkeyvalue(templatefield, k);
        const char *control = zo_field_getindexedkeycontrol(templatefield, k);
        int32_t id = zo_field_getindexedkeyid(templatefield, k);
        int32_t at = zo_field_getkeyindex(actorfield, name);
        if (!(id & 1)) {
            if (at >= 0) {
                zo_field_renamekey(actorfield, at, name, value, control);
                zo_field_setindexedkeyid(actorfield, at, id);
            }
        } else if (at < 0) {
            zo_field_insertkey(actorfield, name, value, control);
            // The id goes to the last key, which is where the insertion is relied on to have put
            // the new one.
            zo_field_setindexedkeyid(actorfield, zo_field_getnbkey(actorfield) - 1, id);
        }
    }
}

static void field_mergeall(zo_tbase *base, zo_tfield *templatefield)
{
    for (int32_t i = 0; i < zo_base_getnbactor(base); i++) {
        zo_tactor *actor = zo_base_getindexedactor(base, i);
        // field_refers has already required the actor to have a field, so the merge gets a real
        // one.
        if (field_refers(actor, templatefield))
            zo_baseed_mergefield(zo_actor_getfield(actor), templatefield);
    }
}

void zo_baseed_importfield(zo_tbase *base)
{
    if (!base)
        return;
    int32_t index = field_select("Select field to import to");
    if (index < 0 || zo_base_getnbactor(base) == 0)
        return;
    zo_tbaseed *e = ptr_tbaseed;
    field_addactors(base, e->field[index]);
    int32_t value = 0;
    char text[ZO_STR_SIZE] = "";
    int32_t chosen = zo_winbox_select("Select actor to copy field from", &value, text, -1, -1, 1);
    zo_tactor *actor = zo_base_getindexedactor(base, chosen);
    if (!actor)
        return;
    zo_tfield *own = zo_actor_getfield(actor);
    zo_tfield *copy = own ? zo_field_copy(own) : nullptr;
    // A failed copy leaves the template as it was. An actor without a field passes this test and
    // empties the slot to null.
    if (own && !copy)
        return;
    zo_field_free(e->field[index]);
    e->field[index] = copy;
}

void zo_baseed_copyfieldtoactor(zo_tbase *base)
{
    if (!base)
        return;
    zo_tbaseed *e = ptr_tbaseed;
    zo_winbox_addselect(0, "!Copy to all fields to all referenced actors!", 0);
    for (int32_t i = 0; i < e->nbfield; i++)
        zo_winbox_addselect(0, zo_baseed_fieldreference(e->field[i]), 0);
    int32_t value = 0;
    char text[ZO_STR_SIZE] = "";
    int32_t chosen = zo_winbox_select("Select field to copy", &value, text, -1, -1, 1);
    // Row 0 is the command for all fields, so field i sits on row i + 1 and nbfield itself is a
    // valid answer: with 3 fields, row 3 is field 2.
    if (chosen < 0 || chosen > e->nbfield)
        return;
    if (chosen == 0) {
        for (int32_t i = 0; i < e->nbfield; i++)
            field_mergeall(base, e->field[i]);
        return;
    }
    int32_t index = chosen - 1;
    // The box comes back after each single actor, with the " (*)" marks worked out afresh, until
    // it is cancelled or all actors are chosen.
    for (;;) {
        zo_winbox_addselect(0, "!Copy to all referenced actors!", 0);
        field_addactors(base, e->field[index]);
        int32_t actorchosen =
            zo_winbox_select("Select actor to copy field to", &value, text, -1, -1, 1);
        if (actorchosen < 0 || actorchosen > zo_base_getnbactor(base))
            return;
        if (actorchosen == 0) {
            field_mergeall(base, e->field[index]);
            return;
        }
        zo_tactor *actor = zo_base_getindexedactor(base, actorchosen - 1);
        zo_tfield *own = zo_actor_getfield(actor);
        if (!own) {
            // An actor without a field takes a full copy, reference name included, so it refers to
            // a named template from then on.
            if (e->field[index])
                zo_actor_setfield(actor, zo_field_copy(e->field[index]));
        } else {
            zo_baseed_mergefield(own, e->field[index]);
        }
    }
}

// The actor's keys brought in line with the template: the template's keys in its
// order, the actor's values kept for the keys both have.
static void field_update(zo_tfield *own, zo_tfield *templatefield)
{
    int32_t n = zo_field_getnbkey(templatefield);
    // After turn k, the first k + 1 keys of own carry the template's first k + 1 names. Template
    // A, B, C over own A, X, C: A matches, B is inserted to give A, B, X, C, then X is deleted to
    // bring C to position 2.
    for (int32_t k = 0; k < n; k++) {
        const char *name = zo_field_getindexedkeyname(templatefield, k);
        const char *keyname = zo_field_getindexedkeyname(own, k);
        if (keyname && zo_str_cmpcase(keyname, name) == 0) {
            zo_field_setindexedkeycontrol(own, k, zo_field_getindexedkeycontrol(templatefield, k));
            continue;
        }
        int32_t l = -1;
        for (int32_t j = k + 1; j < zo_field_getnbkey(own); j++)
            if (zo_str_cmpcase(zo_field_getindexedkeyname(own, j), name) == 0) {
                l = j;
                break;
            }
        if (l > k) {
            // Each deletion at k pulls the following keys down one place, so l - k of them bring
            // key l to k: for l 5 and k 3, two.
            for (int32_t d = 0; d < l - k; d++)
                zo_field_deletekey(own, k);
        } else {
            zo_field_insertindexedkey(own, k, name, zo_field_getindexedkeyvalue(templatefield, k),
                                      zo_field_getindexedkeycontrol(templatefield, k));
        }
    }
    // Whatever lies past the template's n keys has no counterpart there.
    while (zo_field_getnbkey(own) > n)
        zo_field_deletekey(own, n);
}

void zo_baseed_updatefield(zo_tbase *base)
{
    if (!base)
        return;
    zo_tbaseed *e = ptr_tbaseed;
    for (int32_t i = 0; i < zo_base_getnbactor(base); i++) {
        zo_tfield *own = zo_actor_getfield(zo_base_getindexedactor(base, i));
        if (!own)
            continue;
        char ref[ZO_STR_SIZE];
        // The name is copied because field_update edits the very key list it was read from.
        zo_str_copy(ref, field_refname(own));
        if (!ref[0])
            continue;
        // There is no stop at the first match: templates sharing a name are applied in list order,
        // and the last one settles the key order.
        for (int32_t j = 0; j < e->nbfield; j++)
            if (e->field[j] && zo_str_cmpcase(field_refname(e->field[j]), ref) == 0)
                field_update(own, e->field[j]);
    }
}

void zo_baseed_editfield(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    if (index == -1)
        index = field_select("Select field");
    zo_tbaseed *e = ptr_tbaseed;
    if (index < 0 || index >= e->nbfield)
        return;
    zo_twinboxtreeselect *tree = zo_winbox_texteditorcreatetreeselect(nullptr);
    zo_tfield *answer = zo_winbox_field(e->field[index], "Edit field", tree, -1, -1);
    // The window's answer may be another pointer or null, so it replaces the slot before anything
    // else reads it.
    e->field[index] = answer;
    if (tree)
        zo_winbox_closetreeselect(tree);
    if (!answer || (zo_field_getnbkey(answer) == 0 && !zo_field_getgrapheditor(answer) &&
                    !zo_field_gettexteditor(answer)))
        zo_baseed_deleteindexedfield(index);
    // This covers the actors of every named template, not just those of the one edited.
    zo_baseed_updatefield(base);
}

// ---------------------------------------------------------------------------
// Graphs

void zo_baseed_deletegrapheditor()
{
    for (;;) {
        int32_t index = graph_select("Select grapheditor");
        if (index < 0)
            return;
        zo_baseed_deleteindexedgrapheditor(index);
    }
}

void zo_baseed_copygrapheditor(int32_t index)
{
    if (index == -1)
        index = graph_select("Select grapheditor to copy");
    zo_tgrapheditor *graph = zo_baseed_getindexedgrapheditor(index);
    if (!graph)
        return;
    zo_tgrapheditor *copy = zo_grapheditor_copy(graph);
    if (copy && !graph_append(copy))
        zo_grapheditor_free(copy);
}

void zo_baseed_editgrapheditor(int32_t index)
{
    zo_tbaseed *e = ptr_tbaseed;
    // Unlike the copy command, -1 does not open a selector here; it is simply out of range.
    if (index < 0 || index >= e->nbgraph)
        return;
    zo_tgrapheditor *graph = zo_grapheditor_launch(e->graph[index]);
    e->graph[index] = graph;
    // A graph left with neither references nor nodes is dropped from the list; the null test must
    // come first.
    if (!graph || (zo_grapheditor_getnbref(graph) == 0 && zo_grapheditor_getnbnode(graph) == 0))
        zo_baseed_deleteindexedgrapheditor(index);
}
