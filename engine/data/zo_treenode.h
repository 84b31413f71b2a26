// Trees of typed nodes carrying a pointer; the nodes of a tree are pooled in its root
// and keep a list of their children.
#pragma once

#include <cstdint>

struct zo_txarray;

typedef void (*zo_treenodecallback)(void *wrapper);

struct zo_ttreenode {
    void *wrapper;
    zo_treenodecallback callback; // run with the wrapper when a root is freed
    int32_t type;
    void *pointer;
    zo_ttreenode *root;   // the node whose pool holds this node; null for a root
    zo_ttreenode *parent; // current parent; the root when the node is made
    zo_txarray *pool;     // free list of member nodes, created on the first insertion
    zo_txarray *children; // array of node pointers, created on the first link
};

zo_ttreenode *zo_treenode_new();
// A member's children move to its parent; a root frees its whole pool.
void zo_treenode_free(zo_ttreenode *node);
void *zo_treenode_getparentclass(zo_ttreenode *node);
void zo_treenode_setparentclass(zo_ttreenode *node, void *wrapper, zo_treenodecallback callback);
int32_t zo_treenode_gettype(zo_ttreenode *node);
void zo_treenode_settype(zo_ttreenode *node, int32_t type);
void *zo_treenode_getpointer(zo_ttreenode *node);
void zo_treenode_setpointer(zo_ttreenode *node, void *pointer);

// Pool of a node.
zo_ttreenode *zo_treenode_insertnode(zo_ttreenode *node);
void zo_treenode_deletenode(zo_ttreenode *node, int32_t index);
int32_t zo_treenode_getnbnode(zo_ttreenode *node);
zo_ttreenode *zo_treenode_getindexednode(zo_ttreenode *node, int32_t index);
int32_t zo_treenode_getnodeindex(zo_ttreenode *node);

// Structure.
zo_ttreenode *zo_treenode_getroot(zo_ttreenode *node);
zo_ttreenode *zo_treenode_getparent(zo_ttreenode *node);
int32_t zo_treenode_getnbchild(zo_ttreenode *node);
zo_ttreenode *zo_treenode_getchild(zo_ttreenode *node, int32_t index);
// 1 when a is met walking up from b's parent.
int32_t zo_treenode_isparent(zo_ttreenode *a, zo_ttreenode *b);
// Makes child a child of parent (same tree only; never one of its own ancestors).
void zo_treenode_link(zo_ttreenode *parent, zo_ttreenode *child);
// Moves a node from its parent to its root.
void zo_treenode_unlink(zo_ttreenode *node);
void zo_treenode_ginstall(struct zo_tvub *script); // script registration
