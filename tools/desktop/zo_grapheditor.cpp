// Graph records: creation, deep copy and release, the lists of references, nodes with
// their links, pictures and events, reachability, and the references' template rule.
#include "tools/desktop/zo_grapheditor.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"

#include <cstring>

// Builds, deep-copies, edits and frees a graph held in memory, handling the key field of each
// element together with its cell. References, nodes, links and pictures sit in counted arrays,
// events in an array object made with the graph. Links name nodes by index and elements name
// pictures by index, so deleting a node or picture first rewrites the indexes at or above its
// place. Type text alone ties a reference to the nodes and links it restyles. Pointers to
// references, nodes and events lead into these arrays, so look them up again after changing a
// list.
static const char graph_source[] = "zo_grapheditor";

static char graph_file[ZO_GRAPHEDITOR_TEXTSIZE];
// The pointer is constant but the text behind it is not: code elsewhere changes the file name by
// writing into this one shared buffer.
char *const ptr_tglobalgrapheditor = graph_file;

static void graph_setcolor(int32_t *color, int32_t a, int32_t r, int32_t g, int32_t b)
{
    color[0] = a;
    color[1] = r;
    color[2] = g;
    color[3] = b;
}

// Limits a colour component to 0..255: 300 becomes 255, -5 becomes 0, and 128 passes unchanged.
static int32_t graph_clamp(int32_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Gives the typed view of an event cell that the event functions share. The index goes to the
// array's own lookup unchecked, and a null graph answers null.
static zo_tgrapheditorevent *graph_event(zo_tgrapheditor *graph, int32_t index)
{
    return graph ? (zo_tgrapheditorevent *)zo_xarray_getcell(graph->event, index, 0) : nullptr;
}

// Releases the field of each link before the array, because the array release knows nothing of the
// pointers inside its cells.
static void graph_freelinks(zo_tgrapheditornode *node)
{
    for (int32_t i = 0; i < node->nblink; i++)
        zo_field_free(node->link[i].field);
    zo_array_freedebug(&node->nblink, (void **)&node->link, graph_source, __LINE__);
}

// Releases what a node owns but not its cell, which lies inside the graph's node array.
// zo_grapheditor_deletenode and zo_grapheditor_freenode remove the cells afterwards.
static void graph_freenodecontent(zo_tgrapheditornode *node)
{
    graph_freelinks(node);
    zo_field_free(node->field);
    node->field = nullptr;
}

// ---------------------------------------------------------------------------
// Records

zo_tgrapheditor *zo_grapheditor_new()
{
    // The cleared allocation gives zero counts, null arrays, no flags, no owner and an empty name,
    // so only the members whose start value is not zero are set below.
    zo_tgrapheditor *graph = (zo_tgrapheditor *)zo_mem_clearallocdebug(
        (int32_t)sizeof(zo_tgrapheditor), graph_source, __LINE__);
    graph_setcolor(graph->color, 255, 255, 255, 255);
    // Picture index 0 is a real slot, so "no picture" has to be written as -1 explicitly.
    graph->bitmap = -1;
    // The event array exists from here until the graph is freed, so the event functions test the
    // graph but not the array.
    graph->event =
        zo_xarray_newarraydebug((int32_t)sizeof(zo_tgrapheditorevent), graph_source, __LINE__);
    return graph;
}

void zo_grapheditor_free(zo_tgrapheditor *graph)
{
    if (!graph)
        return;
    // Contents go first and the record last. Pictures can be freed here without resetting picture
    // indexes, since references and nodes are already gone and the events follow at once.
    zo_grapheditor_freeref(graph);
    zo_grapheditor_freenode(graph);
    for (int32_t i = 0; i < graph->nbbitmap; i++)
        zo_bitmap_free(graph->bitmaps[i]);
    zo_array_freedebug(&graph->nbbitmap, (void **)&graph->bitmaps, graph_source, __LINE__);
    // This frees the fields inside the event cells, so it must come before the array itself is
    // released.
    zo_grapheditor_freeevent(graph);
    zo_xarray_freedebug(graph->event, graph_source, __LINE__);
    // The owner is told only when both a parent and a callback are set. It receives the parent,
    // not the graph, whose lists are already released by now.
    if (graph->parentclass && graph->callback)
        graph->callback(graph->parentclass);
    zo_mem_deallocdebug(graph, graph_source, __LINE__);
}

// Starts from a byte copy of the record, then replaces each owned pointer with a duplicate, so the
// two graphs can be edited and freed independently. Name, flags, colour and the background picture
// index come over with the bytes.
zo_tgrapheditor *zo_grapheditor_copy(zo_tgrapheditor *graph)
{
    if (!graph)
        return nullptr;
    zo_tgrapheditor *copy = (zo_tgrapheditor *)zo_mem_allocdebug((int32_t)sizeof(zo_tgrapheditor),
                                                                 graph_source, __LINE__);
    std::memcpy(copy, graph, sizeof *copy);
    // The copy has no owner; otherwise freeing it would run the original owner's callback.
    copy->parentclass = nullptr;
    copy->callback = nullptr;
    // After the byte copy these members still describe the original's arrays. They are reset
    // before the inserts below, which would otherwise work on memory belonging to the original.
    copy->nbref = copy->nbnode = copy->nbbitmap = 0;
    copy->ref = nullptr;
    copy->node = nullptr;
    copy->bitmaps = nullptr;
    if (graph->nbref > 0)
        zo_array_insertarraydebug(&copy->nbref, (void **)&copy->ref,
                                  (int32_t)sizeof(zo_tgrapheditorref), 0, graph->nbref, graph->ref,
                                  graph_source, __LINE__);
    // The inserted cells are byte copies, so their field pointers still name the original's fields
    // until each is replaced. Without this, freeing both graphs would free the same field twice.
    for (int32_t i = 0; i < copy->nbref; i++)
        copy->ref[i].field = zo_field_copy(graph->ref[i].field);
    if (graph->nbnode > 0)
        zo_array_insertarraydebug(&copy->nbnode, (void **)&copy->node,
                                  (int32_t)sizeof(zo_tgrapheditornode), 0, graph->nbnode,
                                  graph->node, graph_source, __LINE__);
    for (int32_t i = 0; i < copy->nbnode; i++) {
        zo_tgrapheditornode *n = &copy->node[i];
        const zo_tgrapheditornode *from = &graph->node[i];
        n->field = zo_field_copy(from->field);
        // The link array is shared at this point for the same reason, so it is detached before the
        // links are inserted anew. Link targets need no change, because nodes keep their order in
        // the copy.
        n->nblink = 0;
        n->link = nullptr;
        if (from->nblink > 0)
            zo_array_insertarraydebug(&n->nblink, (void **)&n->link,
                                      (int32_t)sizeof(zo_tgrapheditorlink), 0, from->nblink,
                                      from->link, graph_source, __LINE__);
        for (int32_t l = 0; l < n->nblink; l++)
            n->link[l].field = zo_field_copy(from->link[l].field);
    }
    if (graph->nbbitmap > 0)
        zo_array_insertblockdebug(&copy->nbbitmap, (void **)&copy->bitmaps,
                                  (int32_t)sizeof(zo_tbitmap *), 0, graph->nbbitmap, graph_source,
                                  __LINE__);
    // Pictures are duplicated in slot order, so the picture indexes copied with the references,
    // nodes and events stay right.
    for (int32_t i = 0; i < copy->nbbitmap; i++)
        copy->bitmaps[i] = zo_bitmap_copy(graph->bitmaps[i]);
    copy->event = zo_xarray_copydebug(graph->event, graph_source, __LINE__);
    // An empty array stands in when the copy answers null, keeping the rule that a graph has an
    // event array.
    if (!copy->event)
        copy->event =
            zo_xarray_newarraydebug((int32_t)sizeof(zo_tgrapheditorevent), graph_source, __LINE__);
    for (int32_t i = 0; i < zo_xarray_getnbcell(copy->event); i++) {
        zo_tgrapheditorevent *e = graph_event(copy, i);
        e->field = zo_field_copy(graph_event(graph, i)->field);
    }
    return copy;
}

// Answers the graph's own buffer, not a copy, so the pointer ends with the graph.
char *zo_grapheditor_getname(zo_tgrapheditor *graph)
{
    return graph ? graph->name : nullptr;
}

void zo_grapheditor_setname(zo_tgrapheditor *graph, const char *name)
{
    if (graph)
        zo_str_copy(graph->name, name);
}

void *zo_grapheditor_getparentclass(zo_tgrapheditor *graph)
{
    return graph ? graph->parentclass : nullptr;
}

// Replaces the previous owner without calling its callback. Passing null for either value turns
// off the call made when the graph is freed.
void zo_grapheditor_setparentclass(zo_tgrapheditor *graph, void *parentclass,
                                   zo_tgrapheditorcallback callback)
{
    if (!graph)
        return;
    graph->parentclass = parentclass;
    graph->callback = callback;
}

// Reads the flags without a null test, so the caller must hold a graph. The literals repeat the
// node and tiny box sizes of the header's constants and have to change with them.
int32_t zo_grapheditor_getglobalnodesizex(zo_tgrapheditor *graph)
{
    return (graph->flags & ZO_GRAPHEDITOR_TINYNODE) ? 4 : 128;
}

int32_t zo_grapheditor_getglobalnodesizey(zo_tgrapheditor *graph)
{
    return (graph->flags & ZO_GRAPHEDITOR_TINYNODE) ? 4 : 32;
}

// ---------------------------------------------------------------------------
// References

int32_t zo_grapheditor_getnbref(zo_tgrapheditor *graph)
{
    return graph ? graph->nbref : 0;
}

void zo_grapheditor_insertref(zo_tgrapheditor *graph)
{
    if (!graph)
        return;
    zo_tgrapheditorref *r = (zo_tgrapheditorref *)zo_array_insertcelldebug(
        &graph->nbref, (void **)&graph->ref, (int32_t)sizeof(zo_tgrapheditorref), graph->nbref,
        graph_source, __LINE__);
    if (!r)
        return;
    // A new reference carries no picture; a zero here would point at the first one.
    r->bitmap = -1;
    r->field = zo_field_new();
}

void zo_grapheditor_deleteref(zo_tgrapheditor *graph, int32_t index)
{
    if (!graph || index < 0 || index >= graph->nbref)
        return;
    // The field is freed while the cell still holds its pointer. Nodes and links refer to
    // references by type text, so no index needs renumbering after the removal.
    zo_field_free(graph->ref[index].field);
    zo_array_deletecelldebug(&graph->nbref, (void **)&graph->ref,
                             (int32_t)sizeof(zo_tgrapheditorref), index, graph_source, __LINE__);
}

void zo_grapheditor_freeref(zo_tgrapheditor *graph)
{
    if (!graph)
        return;
    for (int32_t i = 0; i < graph->nbref; i++)
        zo_field_free(graph->ref[i].field);
    zo_array_freedebug(&graph->nbref, (void **)&graph->ref, graph_source, __LINE__);
}

zo_tgrapheditorref *zo_grapheditor_getindexedref(zo_tgrapheditor *graph, int32_t index)
{
    if (!graph || index < 0 || index >= graph->nbref)
        return nullptr;
    return &graph->ref[index];
}

// Brings a field's keys into the template's layout: names in the template's order, the
// template's controls on keys already in place, its keys inserted where missing, and
// no key beyond the template's count. A key found further on is moved up by deleting
// the keys before it; it takes its control at the next application.
static void graph_alignfield(zo_tfield *field, zo_tfield *model)
{
    if (!field)
        return;
    // The loop builds the layout from the front: once position i is handled, later steps touch
    // only positions beyond it. Values of keys already in place are kept.
    int32_t count = zo_field_getnbkey(model);
    for (int32_t i = 0; i < count; i++) {
        const char *name = zo_field_getindexedkeyname(model, i);
        const char *have = zo_field_getindexedkeyname(field, i);
        if (have && zo_str_cmpcase(name, have) == 0) {
            zo_field_setindexedkeycontrol(field, i, zo_field_getindexedkeycontrol(model, i));
        } else if (!zo_field_getnamedkeyvalue(field, name)) {
            // A missing key arrives with the template's value as well as its control, and pushes
            // the keys from i onwards one place back.
            zo_field_insertindexedkey(field, i, name, zo_field_getindexedkeyvalue(model, i),
                                      zo_field_getindexedkeycontrol(model, i));
        } else {
            // With template A, B and field X, A: at i = 0 the name A is found at k = 1, so one
            // deletion at 0 removes X and A moves up. At i = 1 there is no B, so it is inserted.
            // Keys deleted on the way lose their values, even those the template names later;
            // these come back with the template's value.
            int32_t k = zo_field_getkeyindex(field, name);
            for (int32_t n = k - i; n > 0; n--)
                zo_field_deletekey(field, i);
        }
    }
    // Deleting at the fixed position count works because each removal brings the next surplus key
    // there.
    while (zo_field_getnbkey(field) > count)
        zo_field_deletekey(field, count);
}

// Compares each node and link with each reference by type. The search does not stop at a match, so
// when several references share a type, the last one decides colour and picture.
void zo_grapheditor_updatereference(zo_tgrapheditor *graph)
{
    if (!graph)
        return;
    for (int32_t n = 0; n < graph->nbnode; n++) {
        zo_tgrapheditornode *node = &graph->node[n];
        for (int32_t r = 0; r < graph->nbref; r++) {
            const zo_tgrapheditorref *ref = &graph->ref[r];
            if (zo_str_cmpcase(ref->type, node->type) != 0)
                continue;
            std::memcpy(node->color, ref->color, sizeof node->color);
            node->bitmap = ref->bitmap;
            // The node keeps its own field object and only its keys are rearranged, so values
            // entered under the template's names normally survive a restyle.
            graph_alignfield(node->field, ref->field);
        }
        for (int32_t l = 0; l < node->nblink; l++) {
            zo_tgrapheditorlink *link = &node->link[l];
            for (int32_t r = 0; r < graph->nbref; r++) {
                const zo_tgrapheditorref *ref = &graph->ref[r];
                if (zo_str_cmpcase(ref->type, link->type) != 0)
                    continue;
                // Links have no picture member, so only colour and key layout are taken over.
                std::memcpy(link->color, ref->color, sizeof link->color);
                graph_alignfield(link->field, ref->field);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Nodes and links

int32_t zo_grapheditor_getnbnode(zo_tgrapheditor *graph)
{
    return graph ? graph->nbnode : 0;
}

void zo_grapheditor_insertnode(zo_tgrapheditor *graph)
{
    if (!graph)
        return;
    zo_tgrapheditornode *n = (zo_tgrapheditornode *)zo_array_insertcelldebug(
        &graph->nbnode, (void **)&graph->node, (int32_t)sizeof(zo_tgrapheditornode), graph->nbnode,
        graph_source, __LINE__);
    if (!n)
        return;
    // As with references, -1 marks the absence of a picture. The node starts with its own field,
    // ready for a template's keys.
    n->bitmap = -1;
    n->field = zo_field_new();
}

void zo_grapheditor_deletenode(zo_tgrapheditor *graph, int32_t index)
{
    if (!graph || index < 0 || index >= graph->nbnode)
        return;
    // Links are repaired in all nodes while the old numbering still holds. Deleting node 2 removes
    // links aimed at 2, turns a target of 5 into 4 and leaves 1 alone.
    for (int32_t n = 0; n < graph->nbnode; n++) {
        zo_tgrapheditornode *node = &graph->node[n];
        // Counting down matters: removing link l shifts only links already examined, so none is
        // skipped.
        for (int32_t l = node->nblink - 1; l >= 0; l--) {
            if (node->link[l].target == index)
                zo_grapheditor_nodedeletelink(node, l);
            else if (node->link[l].target > index)
                node->link[l].target--;
        }
    }
    // The node's field and links are released before its cell disappears, as the cell holds the
    // only pointers to them.
    graph_freenodecontent(&graph->node[index]);
    zo_array_deletecelldebug(&graph->nbnode, (void **)&graph->node,
                             (int32_t)sizeof(zo_tgrapheditornode), index, graph_source, __LINE__);
}

void zo_grapheditor_freenode(zo_tgrapheditor *graph)
{
    if (!graph)
        return;
    for (int32_t n = 0; n < graph->nbnode; n++)
        graph_freenodecontent(&graph->node[n]);
    zo_array_freedebug(&graph->nbnode, (void **)&graph->node, graph_source, __LINE__);
}

zo_tgrapheditornode *zo_grapheditor_getindexednode(zo_tgrapheditor *graph, int32_t index)
{
    if (!graph || index < 0 || index >= graph->nbnode)
        return nullptr;
    return &graph->node[index];
}

// Finds the index from the cell's address. Because 0 is also the first node's index, a caller that
// must tell a foreign address apart has to check that separately.
int32_t zo_grapheditor_getnodeindex(zo_tgrapheditor *graph, zo_tgrapheditornode *node)
{
    if (!graph || !node)
        return 0;
    return zo_array_getcellindex(graph->nbnode, graph->node, (int32_t)sizeof(zo_tgrapheditornode),
                                 node);
}

void zo_grapheditor_nodeinsertlink(zo_tgrapheditor *graph, zo_tgrapheditornode *node,
                                   int32_t target)
{
    // The last test compares addresses to refuse a link from a node to itself. A second link to
    // the same target is accepted.
    if (!graph || !node || target < 0 || target >= graph->nbnode || &graph->node[target] == node)
        return;
    zo_tgrapheditorlink *l = (zo_tgrapheditorlink *)zo_array_insertcelldebug(
        &node->nblink, (void **)&node->link, (int32_t)sizeof(zo_tgrapheditorlink), node->nblink,
        graph_source, __LINE__);
    if (!l)
        return;
    l->target = target;
    // New links start opaque dark green, in the order alpha, red, green, blue.
    graph_setcolor(l->color, 255, 0, 128, 0);
    l->field = zo_field_new();
}

void zo_grapheditor_nodedeletelink(zo_tgrapheditornode *node, int32_t index)
{
    if (!node || index < 0 || index >= node->nblink)
        return;
    // The later links move down one place, so a caller deleting several by index should go from
    // the highest to the lowest.
    zo_field_free(node->link[index].field);
    zo_array_deletecelldebug(&node->nblink, (void **)&node->link,
                             (int32_t)sizeof(zo_tgrapheditorlink), index, graph_source, __LINE__);
}

void zo_grapheditor_nodefreelink(zo_tgrapheditornode *node)
{
    if (node)
        graph_freelinks(node);
}

// Depth-first over outgoing links with a stack of its own (a graph from a file may
// chain any number of nodes); each node is marked before its links are followed, so
// the walk ends on cycles. Targets outside the node array are skipped.
int32_t zo_grapheditor_nodeisparent_search(zo_tgrapheditor *graph, zo_tgrapheditornode *node,
                                           zo_tgrapheditornode *other, int32_t *visited)
{
    // The caller supplies visited with one entry for each node, zeroed for a fresh search. An
    // entry already set closes that node to the walk, and it is not reported as found either.
    if (!graph || !node || !other || !visited || graph->nbnode <= 0)
        return 0;
    // One level of the walk: a node index and the next of its links to follow, so the walk resumes
    // there when it returns to this level.
    struct step {
        int32_t node, link;
    };
    // A node is marked when pushed and a marked one is not pushed again, so the depth cannot
    // exceed the node count and the stack never has to grow.
    int32_t depth = 0, capacity = graph->nbnode + 1;
    step *stack =
        (step *)zo_mem_allocdebug(capacity * (int32_t)sizeof(step), graph_source, __LINE__);
    int32_t first = zo_grapheditor_getnodeindex(graph, node);
    // Marking the start keeps a cycle from leading back to it. That is also why asking whether a
    // node reaches itself answers 0, even when it lies on a cycle.
    visited[first] = 1;
    stack[depth++] = {first, 0};
    int32_t found = 0;
    while (depth > 0 && !found) {
        step &top = stack[depth - 1];
        const zo_tgrapheditornode *from = &graph->node[top.node];
        if (top.link >= from->nblink) {
            depth--;
            continue;
        }
        // The link position advances before the child is pushed, so this level continues with its
        // next link later.
        int32_t child = from->link[top.link++].target;
        // The range test must stand before visited[child], which would otherwise be read outside
        // its array.
        if (child < 0 || child >= graph->nbnode || visited[child])
            continue;
        if (&graph->node[child] == other) {
            found = 1;
        } else {
            visited[child] = 1;
            stack[depth++] = {child, 0};
        }
    }
    zo_mem_deallocdebug(stack, graph_source, __LINE__);
    return found;
}

int32_t zo_grapheditor_nodeisparent(zo_tgrapheditor *graph, zo_tgrapheditornode *node,
                                    zo_tgrapheditornode *other)
{
    if (!graph || !node || !other || graph->nbnode <= 0)
        return 0;
    // The cleared block gives the search its unmarked state, one entry per node.
    int32_t *visited = (int32_t *)zo_mem_clearallocdebug(graph->nbnode * (int32_t)sizeof(int32_t),
                                                         graph_source, __LINE__);
    int32_t found = zo_grapheditor_nodeisparent_search(graph, node, other, visited);
    zo_mem_deallocdebug(visited, graph_source, __LINE__);
    return found;
}

// ---------------------------------------------------------------------------
// Pictures

// Every picture index of the graph that named slot index: -1 for it, one less above it.
static void graph_renumberbitmap(int32_t *bitmap, int32_t index)
{
    // After slot 2 is deleted, 2 becomes -1, 5 becomes 4 and 1 stays. An index of -1 passes
    // through unchanged, being below any slot.
    if (*bitmap == index)
        *bitmap = -1;
    else if (*bitmap > index)
        (*bitmap)--;
}

// Covers the four kinds of holder: the graph's background, references, nodes and events. A new
// member holding a picture index would have to be added here and in zo_grapheditor_freebitmap.
static void graph_dropbitmapindex(zo_tgrapheditor *graph, int32_t index)
{
    graph_renumberbitmap(&graph->bitmap, index);
    for (int32_t i = 0; i < graph->nbref; i++)
        graph_renumberbitmap(&graph->ref[i].bitmap, index);
    for (int32_t i = 0; i < graph->nbnode; i++)
        graph_renumberbitmap(&graph->node[i].bitmap, index);
    for (int32_t i = 0; i < zo_xarray_getnbcell(graph->event); i++)
        graph_renumberbitmap(&graph_event(graph, i)->bitmap, index);
}

// Removes a slot after renumbering; the picture in it is the caller's business.
void zo_grapheditor_dropbitmapslot(zo_tgrapheditor *graph, int32_t index)
{
    // Neither graph nor index is checked here; zo_grapheditor_deletebitmap does so before calling.
    graph_dropbitmapindex(graph, index);
    zo_array_deletecelldebug(&graph->nbbitmap, (void **)&graph->bitmaps,
                             (int32_t)sizeof(zo_tbitmap *), index, graph_source, __LINE__);
}

int32_t zo_grapheditor_getnbbitmap(zo_tgrapheditor *graph)
{
    return graph ? graph->nbbitmap : 0;
}

// Takes over the picture: it is stored as given, not copied, and freed with the graph, so the
// caller must not free it afterwards.
void zo_grapheditor_insertbitmap(zo_tgrapheditor *graph, zo_tbitmap *picture)
{
    if (!graph || !picture)
        return;
    for (int32_t i = 0; i < graph->nbbitmap; i++) {
        // In each slot this test comes before the name test, since a picture matches its own name
        // and would be freed and then stored again.
        if (graph->bitmaps[i] == picture)
            return; // already the graph's
        if (zo_str_cmpcase(zo_bitmap_getname(graph->bitmaps[i]), zo_bitmap_getname(picture)) == 0) {
            // Reusing the slot keeps its index, so elements that showed the old picture show the
            // new one without renumbering.
            zo_bitmap_free(graph->bitmaps[i]);
            graph->bitmaps[i] = picture;
            return;
        }
    }
    zo_tbitmap **slot = (zo_tbitmap **)zo_array_insertcelldebug(
        &graph->nbbitmap, (void **)&graph->bitmaps, (int32_t)sizeof(zo_tbitmap *), graph->nbbitmap,
        graph_source, __LINE__);
    if (slot)
        *slot = picture;
}

void zo_grapheditor_deletebitmap(zo_tgrapheditor *graph, int32_t index)
{
    if (!graph || index < 0 || index >= graph->nbbitmap)
        return;
    // The pointer is saved first because dropping the slot removes it from the list.
    zo_tbitmap *picture = graph->bitmaps[index];
    zo_grapheditor_dropbitmapslot(graph, index);
    zo_bitmap_free(picture);
}

void zo_grapheditor_freebitmap(zo_tgrapheditor *graph)
{
    if (!graph)
        return;
    // All picture indexes become -1, since no slot will be left for them to name. This needs no
    // renumbering slot by slot.
    graph->bitmap = -1;
    for (int32_t i = 0; i < graph->nbref; i++)
        graph->ref[i].bitmap = -1;
    for (int32_t i = 0; i < graph->nbnode; i++)
        graph->node[i].bitmap = -1;
    for (int32_t i = 0; i < zo_xarray_getnbcell(graph->event); i++)
        graph_event(graph, i)->bitmap = -1;
    for (int32_t i = 0; i < graph->nbbitmap; i++)
        zo_bitmap_free(graph->bitmaps[i]);
    zo_array_freedebug(&graph->nbbitmap, (void **)&graph->bitmaps, graph_source, __LINE__);
}

zo_tbitmap *zo_grapheditor_getindexedbitmap(zo_tgrapheditor *graph, int32_t index)
{
    if (!graph || index < 0 || index >= graph->nbbitmap)
        return nullptr;
    return graph->bitmaps[index];
}

// ---------------------------------------------------------------------------
// Events

int32_t zo_grapheditor_getnbevent(zo_tgrapheditor *graph)
{
    return graph ? zo_xarray_getnbcell(graph->event) : 0;
}

void zo_grapheditor_insertevent(zo_tgrapheditor *graph)
{
    if (!graph)
        return;
    zo_tgrapheditorevent *e =
        (zo_tgrapheditorevent *)zo_xarray_insertcellenddebug(graph->event, graph_source, __LINE__);
    if (!e)
        return;
    // Gives a new event a visible 8 by 8 box, with the same green as a new link.
    e->width = e->height = 8;
    graph_setcolor(e->color, 255, 0, 128, 0);
    e->bitmap = -1;
    e->field = zo_field_new();
}

void zo_grapheditor_deleteevent(zo_tgrapheditor *graph, int32_t index)
{
    // A null answer from the lookup counts as no such event. Nothing in the graph stores event
    // indexes, so a deletion leaves nothing to renumber.
    zo_tgrapheditorevent *e = graph_event(graph, index);
    if (!e)
        return;
    zo_field_free(e->field);
    zo_xarray_deletecelldebug(graph->event, index, graph_source, __LINE__);
}

void zo_grapheditor_freeevent(zo_tgrapheditor *graph)
{
    if (!graph)
        return;
    for (int32_t i = 0; i < zo_xarray_getnbcell(graph->event); i++)
        zo_field_free(graph_event(graph, i)->field);
    // Empties the array but keeps it, so events can be inserted again; only zo_grapheditor_free
    // releases the array itself.
    zo_xarray_deletealldebug(graph->event, graph_source, __LINE__);
}

zo_tgrapheditorevent *zo_grapheditor_getindexedevent(zo_tgrapheditor *graph, int32_t index)
{
    return graph_event(graph, index);
}

zo_tgrapheditorevent *zo_grapheditor_eventsetcolor(zo_tgrapheditorevent *event, int32_t alpha,
                                                   int32_t red, int32_t green, int32_t blue)
{
    // Clamping happens only on this path; the file's own default colours go straight to
    // graph_setcolor.
    if (event)
        graph_setcolor(event->color, graph_clamp(alpha), graph_clamp(red), graph_clamp(green),
                       graph_clamp(blue));
    return event;
}
