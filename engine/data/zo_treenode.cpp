// Trees of typed nodes pooled in their root; each node keeps the list of its children
// and its current parent, so moving and freeing nodes keeps every list consistent.
#include "engine/data/zo_treenode.h"

#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"

static const char tn_ownfile[] = "zo_treenode";

typedef zo_ttreenode node_t;

zo_ttreenode *zo_treenode_new()
{
    return (node_t *)zo_mem_clearallocdebug((int32_t)sizeof(node_t), tn_ownfile, __LINE__);
}

void *zo_treenode_getparentclass(zo_ttreenode *node)
{
    return node ? node->wrapper : nullptr;
}

void zo_treenode_setparentclass(zo_ttreenode *node, void *wrapper, zo_treenodecallback callback)
{
    if (!node)
        return;
    node->wrapper = wrapper;
    node->callback = callback;
}

int32_t zo_treenode_gettype(zo_ttreenode *node)
{
    return node ? node->type : 0;
}

void zo_treenode_settype(zo_ttreenode *node, int32_t type)
{
    if (node)
        node->type = type;
}

void *zo_treenode_getpointer(zo_ttreenode *node)
{
    return node ? node->pointer : nullptr;
}

void zo_treenode_setpointer(zo_ttreenode *node, void *pointer)
{
    if (node)
        node->pointer = pointer;
}

/* ---------------------------------------------------------------- children lists */

static void tn_appendchild(node_t *parent, node_t *child)
{
    if (!parent->children)
        parent->children = zo_xarray_newarraydebug((int32_t)sizeof(node_t *), tn_ownfile, __LINE__);
    node_t **cell = (node_t **)zo_xarray_insertcellenddebug(parent->children, tn_ownfile, __LINE__);
    if (cell)
        *cell = child;
}

// Removes the first entry holding child from parent's list; an emptied list is freed.
static void tn_removechild(node_t *parent, node_t *child)
{
    if (!parent || !parent->children)
        return;
    int32_t n = zo_xarray_getnbcell(parent->children);
    for (int32_t i = 0; i < n; i++) {
        if (*(node_t **)zo_xarray_getcell(parent->children, i, 0) == child) {
            zo_xarray_deletecelldebug(parent->children, i, tn_ownfile, __LINE__);
            break;
        }
    }
    if (zo_xarray_getnbcell(parent->children) == 0) {
        zo_xarray_freedebug(parent->children, tn_ownfile, __LINE__);
        parent->children = nullptr;
    }
}

int32_t zo_treenode_isparent(zo_ttreenode *a, zo_ttreenode *b)
{
    if (!a || !b)
        return 0;
    for (node_t *p = b->parent; p; p = p->parent)
        if (p == a)
            return 1;
    return 0;
}

void zo_treenode_link(zo_ttreenode *parent, zo_ttreenode *child)
{
    if (!parent || !child || parent == child)
        return;
    if (child->root != parent->root && child->root != parent)
        return;
    // a node never hangs below one of its own descendants: the parent chain stays a tree
    if (zo_treenode_isparent(child, parent))
        return;
    tn_removechild(child->parent, child);
    tn_appendchild(parent, child);
    child->parent = parent;
}

void zo_treenode_unlink(zo_ttreenode *node)
{
    if (!node || !node->parent || node->parent == node->root)
        return;
    tn_removechild(node->parent, node);
    tn_appendchild(node->root, node);
    node->parent = node->root;
}

/* ---------------------------------------------------------------- pool */

zo_ttreenode *zo_treenode_insertnode(zo_ttreenode *node)
{
    if (!node)
        return nullptr;
    if (!node->pool)
        node->pool =
            zo_xarray_newdynamicfreelistdebug((int32_t)sizeof(node_t), tn_ownfile, __LINE__);
    node_t *m = (node_t *)zo_xarray_insertcellenddebug(node->pool, tn_ownfile, __LINE__);
    if (m)
        m->root = m->parent = node;
    return m;
}

int32_t zo_treenode_getnbnode(zo_ttreenode *node)
{
    return node ? zo_xarray_getnbcell(node->pool) : 0;
}

zo_ttreenode *zo_treenode_getindexednode(zo_ttreenode *node, int32_t index)
{
    return node ? (node_t *)zo_xarray_getcell(node->pool, index, 0) : nullptr;
}

int32_t zo_treenode_getnodeindex(zo_ttreenode *node)
{
    if (!node || !node->root)
        return 0;
    return zo_xarray_getcellindex(node->root->pool, node);
}

zo_ttreenode *zo_treenode_getroot(zo_ttreenode *node)
{
    return node ? node->root : nullptr;
}

zo_ttreenode *zo_treenode_getparent(zo_ttreenode *node)
{
    return node ? node->parent : nullptr;
}

int32_t zo_treenode_getnbchild(zo_ttreenode *node)
{
    return node ? zo_xarray_getnbcell(node->children) : 0;
}

zo_ttreenode *zo_treenode_getchild(zo_ttreenode *node, int32_t index)
{
    node_t **cell = node ? (node_t **)zo_xarray_getcell(node->children, index, 0) : nullptr;
    return cell ? *cell : nullptr;
}

/* ---------------------------------------------------------------- freeing */

static void tn_freemember(node_t *node);

// Frees every member of a node's own pool, always the first one.
static void tn_freepool(node_t *node)
{
    int32_t n = zo_xarray_getnbcell(node->pool);
    for (int32_t i = 0; i < n && node->pool; i++)
        tn_freemember((node_t *)zo_xarray_getcellfirst(node->pool, 0));
}

// Every node whose parent field names node is handed to node's parent (or to its own
// root when that is node itself), so no parent field is left pointing at freed memory.
static void tn_rehome(node_t *node)
{
    node_t *child;
    while ((child = zo_treenode_getchild(node, 0)) != nullptr) {
        zo_treenode_link(node->parent, child);
        if (child->parent == node) {
            // a node of node's own pool cannot move to another tree; it goes with the pool
            tn_removechild(node, child);
            child->parent = child->root;
        }
    }
}

static void tn_freemember(node_t *node)
{
    tn_rehome(node);
    tn_removechild(node->parent, node);
    tn_freepool(node);
    if (node->children) {
        zo_xarray_freedebug(node->children, tn_ownfile, __LINE__);
        node->children = nullptr;
    }
    node_t *root = node->root;
    zo_xarray_deletecurrentcelldebug(root->pool, node, tn_ownfile, __LINE__);
    if (zo_xarray_getnbcell(root->pool) == 0) {
        zo_xarray_freedebug(root->pool, tn_ownfile, __LINE__);
        root->pool = nullptr;
    }
}

void zo_treenode_free(zo_ttreenode *node)
{
    if (!node)
        return;
    if (node->root) {
        tn_freemember(node);
        return;
    }
    tn_freepool(node);
    if (node->children) {
        zo_xarray_freedebug(node->children, tn_ownfile, __LINE__);
        node->children = nullptr;
    }
    if (node->wrapper && node->callback)
        node->callback(node->wrapper);
    zo_mem_deallocdebug(node, tn_ownfile, __LINE__);
}

void zo_treenode_deletenode(zo_ttreenode *node, int32_t index)
{
    node_t *m = zo_treenode_getindexednode(node, index);
    if (m)
        tn_freemember(m);
}
