// Waypoint graphs of a level: named node spheres with directed links, a way table
// built at edit time (next node toward every destination) and an octree over the
// nodes for the nearest-node searches; stored as a PATH chunk.
#pragma once

#include <cstdint>

struct zo_toctree;
struct zo_tvub;
struct zo_tpathfindsearch;
struct zo_tworld3d;

typedef void (*zo_tpathfindcallback)(void *parent);

enum {
    ZO_PATHFIND_WAY = 1, // flag: the way table and the node octree are present
};

struct zo_tpathfindlink {
    int32_t node; // target index, as stored (checked at every use)
    float radius; // clearance the link was made with
};

// One entry of a node's way row: the step toward one destination.
struct zo_tpathfindway {
    int32_t node; // next node, -1 for none
    float radius; // of the link to it
    float length; // distance between the two centres
};

struct zo_tpathfindnode {
    char name[512];
    int32_t id;
    int32_t index; // own position in the node array
    float x, y, z;
    float radius;
    int32_t sector;
    int32_t nblink;
    zo_tpathfindlink *link;
    int32_t nbway; // the node count while the way table is present, else 0
    zo_tpathfindway *way;
};

struct zo_tpathfind {
    char name[512];
    int32_t flags;
    void *parent; // wrapper object, null when none
    zo_tpathfindcallback callback;
    int32_t nbnode;
    zo_tpathfindnode *node;
    zo_toctree *octree; // null without way table
    // the searches' flat copy of the node octree and of the node positions, made on the
    // first search; dropped with the octree and whenever a node moves
    zo_tpathfindsearch *search;
};

// Sight test of the nearest-node searches: 1 when a sweep of the world with the
// collision id from (x0, y0, z0) to (x1, y1, z1) is stopped.
typedef int32_t (*zo_tpathfindsight)(void *world, int32_t collisionid, float x0, float y0, float z0,
                                     float x1, float y1, float z1);

// The state shared by one nearest-node search and its octree callbacks; searches
// never nest.
struct zo_tpathfindfindnodecb {
    zo_tpathfind *graph;
    void *world;
    int32_t collisionid;
    float x, y, z;
    float distance;          // best plain distance
    float weighted;          // best weighted squared distance (2D search)
    int32_t node;            // best node, -1 while none
    zo_tpathfindsight sight; // the world's sweep unless replaced
};
extern zo_tpathfindfindnodecb *const ptr_tpathfindfindnodecb;

// Replaces the sight test the searches use when they are given a world; null puts back
// the world's own (a zero-radius cylinder sweep through the world's sectors).
void zo_pathfind_setsighttest(zo_tpathfindsight sight);

void *zo_pathfind_getparentclass(zo_tpathfind *graph);
void zo_pathfind_setparentclass(zo_tpathfind *graph, void *parent, zo_tpathfindcallback callback);

zo_tpathfind *zo_pathfind_new();
zo_tpathfind *zo_pathfind_load(const char *name);
zo_tpathfind *zo_pathfind_loadchunck(int32_t file, int32_t end, int32_t start);
int32_t zo_pathfind_save(zo_tpathfind *graph, const char *name);
int32_t zo_pathfind_savechunck(zo_tpathfind *graph, int32_t file);
int32_t zo_pathfind_free(zo_tpathfind *graph);
zo_tpathfind *zo_pathfind_copy(zo_tpathfind *graph);
void zo_pathfind_update(zo_tpathfind *graph);
char *zo_pathfind_getname(zo_tpathfind *graph);
void zo_pathfind_setname(zo_tpathfind *graph, const char *name);

// Nodes and links; every edit drops the way table first.
int32_t zo_pathfind_getnbnode(zo_tpathfind *graph);
void zo_pathfind_insertnode(zo_tpathfind *graph);
void zo_pathfind_deletenode(zo_tpathfind *graph, int32_t node);
int32_t zo_pathfind_getnamednode(zo_tpathfind *graph, const char *name);
char *zo_pathfind_getnodename(zo_tpathfind *graph, int32_t node);
void zo_pathfind_setnodename(zo_tpathfind *graph, int32_t node, const char *name);
int32_t zo_pathfind_getnodeid(zo_tpathfind *graph, int32_t node);
void zo_pathfind_setnodeid(zo_tpathfind *graph, int32_t node, int32_t id);
void zo_pathfind_getnodepos(zo_tpathfind *graph, int32_t node, float *x, float *y, float *z);
void zo_pathfind_setnodepos(zo_tpathfind *graph, int32_t node, float x, float y, float z);
float zo_pathfind_getnoderadius(zo_tpathfind *graph, int32_t node);
void zo_pathfind_setnoderadius(zo_tpathfind *graph, int32_t node, float radius);
int32_t zo_pathfind_getnodesector(zo_tpathfind *graph, int32_t node);
void zo_pathfind_setnodesector(zo_tpathfind *graph, int32_t node, int32_t sector);
void zo_pathfind_linknode(zo_tpathfind *graph, int32_t from, int32_t to, float radius);
void zo_pathfind_unlinknode(zo_tpathfind *graph, int32_t from, int32_t to);
void zo_pathfind_unlinkall(zo_tpathfind *graph);
int32_t zo_pathfind_getnodenblink(zo_tpathfind *graph, int32_t node);
int32_t zo_pathfind_getnodelink(zo_tpathfind *graph, int32_t node, int32_t link);
float zo_pathfind_getnodelinkradius(zo_tpathfind *graph, int32_t node, int32_t link);

// Way table and searches.
void zo_pathfind_buildway(zo_tpathfind *graph);
void zo_pathfind_deleteway(zo_tpathfind *graph);
int32_t zo_pathfind_getwaypresent(zo_tpathfind *graph);
int32_t zo_pathfind_getnodeway(zo_tpathfind *graph, int32_t from, int32_t to, int32_t *next,
                               float *radius, float *length);
int32_t zo_pathfind_findnode3d(zo_tpathfind *graph, void *world, int32_t collisionid, float x,
                               float y, float z, float *radius, float *distance);
int32_t zo_pathfind_findnode2d(zo_tpathfind *graph, void *world, int32_t collisionid, float x,
                               float y, float z, float *radius, float *distance);
void *zo_pathfind_insertoctreecallback(float *sx, float *sy, float *sz, float *distance,
                                       int32_t *item, void *graph, int32_t mode, float cx, float cy,
                                       float cz);
int32_t zo_pathfind_findnode3dcbk(void *item, void *user, float cx, float cy, float cz, float hx,
                                  float hy, float hz, float radius);
int32_t zo_pathfind_findnode2dcbk(void *item, void *user, float cx, float cy, float cz, float hx,
                                  float hy, float hz, float radius);

// Drops the searches' flat copy (shared by the module's files: every change of the
// octree, of node positions or of node indices calls it).
void zo_pathfind_freesearch(zo_tpathfind *graph);
// The octree stage of the searches over that copy, with the state of
// ptr_tpathfindfindnodecb filled as the octree walk leaves it; false when the copy cannot
// stand for the octree (the caller then walks the octree itself).
bool zo_pathfind_flatsearch(zo_tpathfind *graph, bool flat,
                            bool (*insight)(const zo_tpathfindnode &));

// Construction tools. Those given a world test against it with the collision id; a null
// world stops no sweep.
void zo_pathfind_move(zo_tpathfind *graph, float dx, float dy, float dz);
void zo_pathfind_cleanup(zo_tpathfind *graph);
// Drops every node onto what a sweep down from its top meets first (y grows downward).
void zo_pathfind_recaletofloor(zo_tpathfind *graph, zo_tworld3d *world, int32_t collisionid);
// Links both ways every pair of nodes that see each other through the world, with no
// other node standing between them.
void zo_pathfind_autolink(zo_tpathfind *graph, zo_tworld3d *world, float linkradius,
                          int32_t collisionid);
// Splits long links with new nodes in their middle, dropped onto the floor; each link
// at most once per call.
void zo_pathfind_tessellate(zo_tpathfind *graph, zo_tworld3d *world, int32_t collisionid);

// Script registration.
void zo_pathfind_ginstall(zo_tvub *script);
