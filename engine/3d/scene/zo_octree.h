// Octrees over the faces of 3D objects: nodes with boxes and bounding spheres holding
// the items that fall in them, and items kept outside the tree.
#pragma once

#include <cstdint>

typedef void (*zo_toctreecallback)(void *owner);

// An id and a pointer: a child node (index and address) or an item.
struct zo_toctreeentry {
    int32_t id;
    void *pointer;
};

enum { ZO_OCTREENODE_SKIP = 1 }; // node flag: the tests skip the node and its subtree

struct zo_toctreenode {
    uint32_t flags; // never stored in files
    int32_t level;  // root 0
    float centrex, centrey, centrez;
    float halfx, halfy, halfz;
    float radius;
    int32_t nbchild;
    zo_toctreeentry *child; // pointers address the header's node array
    int32_t nbitem;
    zo_toctreeentry *item;
};

struct zo_toctree {
    int32_t nblevel;
    int32_t nbnode;
    zo_toctreenode *node; // node 0 is the root
    int32_t nbexclude;
    zo_toctreeentry *exclude; // items tested before the tree
    void *parent;
    zo_toctreecallback callback;
};
