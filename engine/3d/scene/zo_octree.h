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

struct zo_tvub;

enum {
    ZO_OCTREE_OLDVERSION = 256, // files below this version hold no octree
    ZO_OCTREE_SPLITSIZE = 6224, // from this version on nodes store three half sizes
    ZO_OCTREE_NBCANDIDATE = 24, // sub-boxes offered to each node by the build
    // the build halves a float size at most 278 times: a file with more levels is damaged,
    // and the walk's recursion stays within this depth
    ZO_OCTREE_MAXLEVEL = 512,
    ZO_OCTREE_DESCEND = 0, // test answer for a node box partly inside
    ZO_OCTREE_WHOLE = 1,   // wholly inside: the subtree without box tests
};

// Test callback of the walk: an item (with its node's box), or a node box to classify
// when item is null. An item answer other than 0 stops the walk.
typedef int32_t (*zo_toctreetest)(void *item, void *user, float cx, float cy, float cz, float hx,
                                  float hy, float hz, float radius);
// An item's pointer from its id, after a load or a copy.
typedef void *(*zo_toctreeresolver)(int32_t id, void *user);
// The build's classifier: mode 0 fit (first item from *id inside the box of half sizes
// *ex, *ey, *ez about the centre; its extents from the centre and their length come
// back), 1 the item's centre, 2 its half extents; with all four floats null, the next
// item to keep outside the tree.
typedef void *(*zo_toctreeclassifier)(float *ex, float *ey, float *ez, float *radius, int32_t *id,
                                      void *user, int32_t mode, float cx, float cy, float cz);

// What one walk needs.
struct zo_toctreewalk {
    zo_toctree *octree;
    zo_toctreetest test;
    void *user;
    // Optional bounds of the query (lowest and highest corner, null for none): a child
    // whose box lies wholly outside them is skipped without asking the test.
    const float *lo, *hi;
};

// Build over the classifier's items; null for fewer than two levels or two nodes.
zo_toctree *zo_octree_new(zo_toctreeclassifier classifier, void *user, float cx, float cy, float cz,
                          float hx, float hy, float hz, float minimumsize);
// An item's extent for the build: on each axis the lowest and highest coordinate of its
// points, coordinates that are not a number left out (lo > hi when none is left: the axis
// fits any box); valid 0 for an item the classifier passes over.
struct zo_toctreeitembox {
    float lo[3], hi[3];
    int32_t valid;
};
// The same build, for a classifier over nbbox items whose fit of item i in the box of
// centre c and half sizes e is, on every axis, max(|lo - c|, |hi - c|) <= e in float
// arithmetic (0 on an axis without coordinates), which answers the same pointer for an
// item each time and whose centre and extents (modes 1 and 2) do not depend on the box
// given: the fit tests are answered from boxes without the classifier's scans, and the
// tree is the one zo_octree_new builds.
zo_toctree *zo_octree_newboxed(zo_toctreeclassifier classifier, void *user,
                               const zo_toctreeitembox *boxes, int32_t nbbox, float cx, float cy,
                               float cz, float hx, float hy, float hz, float minimumsize);

// OTRE chunk; loaded entries carry no pointer until updatepointer.
zo_toctree *zo_octree_loadchunck(int32_t file, int32_t limit, int32_t start);
void zo_octree_savechunck(zo_toctree *octree, int32_t file);
zo_toctree *zo_octree_load(const char *name);
void zo_octree_save(zo_toctree *octree, const char *name);

void *zo_octree_getparentclass(zo_toctree *octree);
void zo_octree_setparentclass(zo_toctree *octree, void *owner, zo_toctreecallback callback);
void zo_octree_free(zo_toctree *octree);
void zo_octree_deleteall(zo_toctree *octree);
void zo_octree_optimize(zo_toctree *octree);
zo_toctree *zo_octree_copy(zo_toctree *octree);
void zo_octree_updatepointer(zo_toctree *octree, zo_toctreeresolver resolver, void *user);

// Walk: excludes first, then the tree from the root. The first non-zero answer of an
// exclude, -1 when an item in the tree stopped the walk, else 0.
int32_t zo_octree_test(zo_toctree *octree, zo_toctreetest test, void *user);
// The same walk within the query's bounds lo..hi (three floats each), for a test that
// answers -1 for every node box wholly outside them: fewer calls, the same items.
int32_t zo_octree_testwithin(zo_toctree *octree, zo_toctreetest test, void *user, const float *lo,
                             const float *hi);
int32_t zo_octree_testnode(zo_toctreewalk *walk, zo_toctreenode *node);
int32_t zo_octree_fasttestnode(zo_toctreewalk *walk, zo_toctreenode *node);

// Accessors; out-of-range indices answer 0, 0.0 or null and change nothing.
int32_t zo_octree_getnblevel(zo_toctree *octree);
int32_t zo_octree_getnbnode(zo_toctree *octree);
int32_t zo_octree_nodegetlevel(zo_toctree *octree, int32_t node);
void zo_octree_nodegetpos(zo_toctree *octree, int32_t node, float *x, float *y, float *z);
void zo_octree_nodegetsize(zo_toctree *octree, int32_t node, float *x, float *y, float *z);
float zo_octree_nodegetsphere(zo_toctree *octree, int32_t node);
int32_t zo_octree_getnbexclude(zo_toctree *octree);
void zo_octree_insertexclude(zo_toctree *octree, int32_t index);
void zo_octree_deleteexclude(zo_toctree *octree, int32_t index);
void zo_octree_getexclude(zo_toctree *octree, int32_t index, int32_t *id, void **pointer);
void zo_octree_setexclude(zo_toctree *octree, int32_t index, int32_t id, void *pointer);
int32_t zo_octree_nodegetnbinclude(zo_toctree *octree, int32_t node);
void zo_octree_nodeinsertinclude(zo_toctree *octree, int32_t node, int32_t index);
void zo_octree_nodedeleteinclude(zo_toctree *octree, int32_t node, int32_t index);
void zo_octree_nodegetinclude(zo_toctree *octree, int32_t node, int32_t index, int32_t *id,
                              void **pointer);
void zo_octree_nodesetinclude(zo_toctree *octree, int32_t node, int32_t index, int32_t id,
                              void *pointer);

// Shared by the module's files: entry arrays and the removal of empty nodes.
zo_toctreeentry *zo_octree_appendentry(int32_t *count, zo_toctreeentry **entries, int32_t id,
                                       void *pointer);
void zo_octree_removeemptynodes(zo_toctree *octree);
void zo_octree_refreshchildren(zo_toctree *octree);

// Script registration.
void zo_octree_ginstall(zo_tvub *script);
