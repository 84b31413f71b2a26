// Graphs: named diagrams of typed nodes joined by directed links, the references that
// serve as their templates, a picture list and free-standing events; the GRPH chunk
// that fields, project files and .grp files hold them in.
#pragma once

#include <cstdint>

struct zo_tfield;
struct zo_tbitmap;
struct zo_txarray;
struct zo_tvub;
struct zo_tvubreg;
struct zo_twbwindow;
struct zo_twinboxmenu;

typedef void (*zo_tgrapheditorcallback)(void *parentclass);

enum {
    ZO_GRAPHEDITOR_TEXTSIZE = 512,
    ZO_GRAPHEDITOR_TINYNODE = 1, // flag: nodes drawn as 4 x 4 boxes
    // versions of the GRPH chunk: the one written, and the first with packed strings
    ZO_GRAPHEDITOR_VERSION = 6400,
    ZO_GRAPHEDITOR_VERSIONPACKED = 6227,
    // the canvas starts below the editor's menu bar: canvas y = screen y - 12
    ZO_GRAPHEDITOR_CANVASY = 12,
    ZO_GRAPHEDITOR_NODESIZEX = 128, // node box; a node's picture is drawn this size
    ZO_GRAPHEDITOR_NODESIZEY = 32,
    ZO_GRAPHEDITOR_TINYSIZE = 4, // node box with the tiny-nodes flag
    ZO_GRAPHEDITOR_NAMECUT = 30, // characters of a node's name and type drawn
};

// Colours are four components 0..255 in the order alpha, red, green, blue.
struct zo_tgrapheditorref {
    char type[ZO_GRAPHEDITOR_TEXTSIZE]; // the type it stamps onto nodes and links
    int32_t color[4];
    int32_t bitmap;   // picture index, -1 for none
    zo_tfield *field; // owned key template, or null
};

struct zo_tgrapheditorlink {
    char name[ZO_GRAPHEDITOR_TEXTSIZE];
    char type[ZO_GRAPHEDITOR_TEXTSIZE];
    int32_t color[4];
    zo_tfield *field; // owned, or null
    int32_t target;   // node index; users skip one outside the node array
};

struct zo_tgrapheditornode {
    char name[ZO_GRAPHEDITOR_TEXTSIZE];
    char type[ZO_GRAPHEDITOR_TEXTSIZE];
    int32_t x, y; // canvas position of the box's top-left corner, pixels
    int32_t color[4];
    int32_t bitmap;   // picture index, -1 for none
    zo_tfield *field; // owned, or null
    int32_t nblink;
    zo_tgrapheditorlink *link; // outgoing links (caller-held array)
};

struct zo_tgrapheditorevent {
    char name[ZO_GRAPHEDITOR_TEXTSIZE];
    int32_t x, y, width, height; // pixels
    int32_t color[4];
    int32_t bitmap;   // picture index, -1 for none
    zo_tfield *field; // owned, or null
};

struct zo_tgrapheditor {
    char name[ZO_GRAPHEDITOR_TEXTSIZE];
    void *parentclass;                // class-layer owner, or null
    zo_tgrapheditorcallback callback; // run with parentclass when the graph is freed
    uint32_t flags;                   // ZO_GRAPHEDITOR_TINYNODE
    int32_t color[4];                 // background
    int32_t bitmap;                   // background picture index, -1 for none
    int32_t nbref;
    zo_tgrapheditorref *ref;
    int32_t nbnode;
    zo_tgrapheditornode *node;
    int32_t nbbitmap;
    zo_tbitmap **bitmaps; // owned pictures; never a null slot
    zo_txarray *event;    // array of zo_tgrapheditorevent cells, from creation on
};

// The current graph file of the editor's file dialogs (512 bytes).
extern char *const ptr_tglobalgrapheditor;

// Records. Every operation accepts a null graph and does nothing, answering 0 or null,
// except the two node-size queries.
zo_tgrapheditor *zo_grapheditor_new();
void zo_grapheditor_free(zo_tgrapheditor *graph);
zo_tgrapheditor *zo_grapheditor_copy(zo_tgrapheditor *graph);
char *zo_grapheditor_getname(zo_tgrapheditor *graph);
void zo_grapheditor_setname(zo_tgrapheditor *graph, const char *name);
void *zo_grapheditor_getparentclass(zo_tgrapheditor *graph);
void zo_grapheditor_setparentclass(zo_tgrapheditor *graph, void *parentclass,
                                   zo_tgrapheditorcallback callback);
int32_t zo_grapheditor_getglobalnodesizex(zo_tgrapheditor *graph); // 128, or 4 tiny
int32_t zo_grapheditor_getglobalnodesizey(zo_tgrapheditor *graph); // 32, or 4 tiny

// References.
int32_t zo_grapheditor_getnbref(zo_tgrapheditor *graph);
void zo_grapheditor_insertref(zo_tgrapheditor *graph);
void zo_grapheditor_deleteref(zo_tgrapheditor *graph, int32_t index);
void zo_grapheditor_freeref(zo_tgrapheditor *graph);
zo_tgrapheditorref *zo_grapheditor_getindexedref(zo_tgrapheditor *graph, int32_t index);
// Stamps each reference's colour, picture and key layout onto the nodes and links of
// its type.
void zo_grapheditor_updatereference(zo_tgrapheditor *graph);

// Nodes and links. deletenode removes every link aimed at the node and renumbers the
// targets above it.
int32_t zo_grapheditor_getnbnode(zo_tgrapheditor *graph);
void zo_grapheditor_insertnode(zo_tgrapheditor *graph);
void zo_grapheditor_deletenode(zo_tgrapheditor *graph, int32_t index);
void zo_grapheditor_freenode(zo_tgrapheditor *graph);
zo_tgrapheditornode *zo_grapheditor_getindexednode(zo_tgrapheditor *graph, int32_t index);
// Index of a node cell; 0 also for an address that is not one of the graph's nodes.
int32_t zo_grapheditor_getnodeindex(zo_tgrapheditor *graph, zo_tgrapheditornode *node);
// Appends a link to target; nothing for a target outside the nodes or the node itself.
void zo_grapheditor_nodeinsertlink(zo_tgrapheditor *graph, zo_tgrapheditornode *node,
                                   int32_t target);
void zo_grapheditor_nodedeletelink(zo_tgrapheditornode *node, int32_t index);
void zo_grapheditor_nodefreelink(zo_tgrapheditornode *node);
// 1 when other is reached from node through links; a node is never its own parent.
int32_t zo_grapheditor_nodeisparent(zo_tgrapheditor *graph, zo_tgrapheditornode *node,
                                    zo_tgrapheditornode *other);
int32_t zo_grapheditor_nodeisparent_search(zo_tgrapheditor *graph, zo_tgrapheditornode *node,
                                           zo_tgrapheditornode *other, int32_t *visited);

// Pictures. The graph owns them; a picture named like one in the list (ignoring case)
// takes its slot. Deleting one renumbers every picture index of the graph.
int32_t zo_grapheditor_getnbbitmap(zo_tgrapheditor *graph);
void zo_grapheditor_insertbitmap(zo_tgrapheditor *graph, zo_tbitmap *picture);
void zo_grapheditor_deletebitmap(zo_tgrapheditor *graph, int32_t index);
void zo_grapheditor_freebitmap(zo_tgrapheditor *graph);
zo_tbitmap *zo_grapheditor_getindexedbitmap(zo_tgrapheditor *graph, int32_t index);
// Removes slot index, renumbering the picture indexes as a delete does, without
// freeing what the slot holds.
void zo_grapheditor_dropbitmapslot(zo_tgrapheditor *graph, int32_t index);

// Events.
int32_t zo_grapheditor_getnbevent(zo_tgrapheditor *graph);
void zo_grapheditor_insertevent(zo_tgrapheditor *graph);
void zo_grapheditor_deleteevent(zo_tgrapheditor *graph, int32_t index);
void zo_grapheditor_freeevent(zo_tgrapheditor *graph);
zo_tgrapheditorevent *zo_grapheditor_getindexedevent(zo_tgrapheditor *graph, int32_t index);
// Each component clamped to 0..255; answers the event.
zo_tgrapheditorevent *zo_grapheditor_eventsetcolor(zo_tgrapheditorevent *event, int32_t alpha,
                                                   int32_t red, int32_t green, int32_t blue);

// Chunk form (GRPH). loadchunck searches GRPH from start (relative to the payload of the
// file's innermost open chunk, else absolute) and answers null for an empty chunk, a
// missing one (with a console line) or a damaged one (with the loader's refusal).
zo_tgrapheditor *zo_grapheditor_loadchunck(int32_t file, int32_t limit, int32_t start);
// The same for the graph of a field read at that nesting depth of fields: its cells'
// fields count one level deeper. A refusal also sets *damaged (when given).
zo_tgrapheditor *zo_grapheditor_loadchunckdepth(int32_t file, int32_t limit, int32_t start,
                                                int32_t depth, int32_t *damaged);
// Writes GRPH (empty for a null graph) and answers its size, header included.
int32_t zo_grapheditor_savechunck(zo_tgrapheditor *graph, int32_t file);
// A .grp file: the graph from its first GRPH chunk (null for a missing or empty file);
// save answers 0, or -1 when the file could not be written (the old one is then kept).
zo_tgrapheditor *zo_grapheditor_load(const char *name);
int32_t zo_grapheditor_save(zo_tgrapheditor *graph, const char *name);
// The editor's file dialogs over the current graph file.
zo_tgrapheditor *zo_grapheditor_editorload();
// The same, telling in *chosen (when given) whether a file was chosen at all.
zo_tgrapheditor *zo_grapheditor_editorloadchosen(int32_t *chosen);
int32_t zo_grapheditor_editorsave(zo_tgrapheditor *graph);
int32_t zo_grapheditor_editorsaveas(zo_tgrapheditor *graph);

// ---------------------------------------------------------------------------
// Drawing and hit tests

// Draws the whole graph into the software screen: background, background picture,
// events, links with their heads and names, nodes with their names and types, each
// element 12 pixels below its canvas position. Links aimed outside the node array and
// picture indexes outside the list draw nothing.
void zo_grapheditor_display(zo_tgrapheditor *graph);
// The first node (index order) or event (list order) whose box holds the canvas point,
// x <= px < x + w likewise for y; -1 when none.
int32_t zo_grapheditor_getnodeat(zo_tgrapheditor *graph, int32_t px, int32_t py);
int32_t zo_grapheditor_geteventat(zo_tgrapheditor *graph, int32_t px, int32_t py);
// 1 when the box (x, y, w, h) lies strictly inside the band between the two corners
// (given in any order), else 0.
int32_t zo_grapheditor_isinband(int32_t x, int32_t y, int32_t w, int32_t h, int32_t x0, int32_t y0,
                                int32_t x1, int32_t y1);
// The largest multiple of 8 not above v + 4: the nearest multiple of 8, negatives
// included.
int32_t zo_grapheditor_snap(int32_t v);

// ---------------------------------------------------------------------------
// Choices through the toolkit's selector, centred: the index chosen, -1 when the
// selector was closed. References are listed by type, the rest by name.
int32_t zo_grapheditor_selectref(zo_tgrapheditor *graph);
int32_t zo_grapheditor_selectnode(zo_tgrapheditor *graph);
int32_t zo_grapheditor_selectlink(zo_tgrapheditornode *node);
int32_t zo_grapheditor_selectbitmap(zo_tgrapheditor *graph, const char *title);

// ---------------------------------------------------------------------------
// Property windows: centred, modal, editing the element in place. create builds the
// window over the element's values (null without the toolkit), run polls it until it
// closes, and the plain forms create, run and kill it. The reference window applies
// the references when it ends, the node and link windows at every pass.
zo_twbwindow *zo_grapheditor_creategraphwindow(zo_tgrapheditor *graph);
void zo_grapheditor_rungraphwindow(zo_twbwindow *window, zo_tgrapheditor *graph);
void zo_grapheditor_graphproperty(zo_tgrapheditor *graph);
zo_twbwindow *zo_grapheditor_createrefwindow(zo_tgrapheditorref *ref);
void zo_grapheditor_runrefwindow(zo_twbwindow *window, zo_tgrapheditor *graph,
                                 zo_tgrapheditorref *ref);
void zo_grapheditor_refproperty(zo_tgrapheditor *graph, zo_tgrapheditorref *ref);
zo_twbwindow *zo_grapheditor_createnodewindow(zo_tgrapheditornode *node);
void zo_grapheditor_runnodewindow(zo_twbwindow *window, zo_tgrapheditor *graph,
                                  zo_tgrapheditornode *node);
void zo_grapheditor_nodeproperty(zo_tgrapheditor *graph, zo_tgrapheditornode *node);
zo_twbwindow *zo_grapheditor_createlinkwindow(zo_tgrapheditorlink *link);
void zo_grapheditor_runlinkwindow(zo_twbwindow *window, zo_tgrapheditor *graph,
                                  zo_tgrapheditorlink *link);
void zo_grapheditor_linkproperty(zo_tgrapheditor *graph, zo_tgrapheditorlink *link);
zo_twbwindow *zo_grapheditor_createeventwindow(zo_tgrapheditorevent *event);
void zo_grapheditor_runeventwindow(zo_twbwindow *window, zo_tgrapheditor *graph,
                                   zo_tgrapheditorevent *event);
void zo_grapheditor_eventproperty(zo_tgrapheditor *graph, zo_tgrapheditorevent *event);

// ---------------------------------------------------------------------------
// The editor window

// The editor's state while it runs: the graph it owns, its two menus and the screen
// position of the last pop-up click.
struct zo_tgrapheditorwindow {
    zo_tgrapheditor *graph;
    zo_twinboxmenu *menu;  // the menu bar
    zo_twinboxmenu *popup; // the pop-up menu, one title
    int32_t clickx, clicky;
    int32_t quit; // 1 once "Exit" was confirmed
};

// The modal editor on the graph (a new one when null) until the user quits; answers the
// graph left, which may be another record than the one given: the caller owns it and
// uses it in place of its own. The current graph file is cleared at the start.
zo_tgrapheditor *zo_grapheditor_launch(zo_tgrapheditor *graph);
// The steps of launch: start builds the menus over the graph (a new one when null), end
// frees them and answers the graph; menucommand runs a menu bar code, popupcommand a
// pop-up code at the click position, canvasdrag the left-press drag of the canvas. A
// code whose target is missing does nothing.
void zo_grapheditor_editorstart(zo_tgrapheditorwindow *editor, zo_tgrapheditor *graph);
zo_tgrapheditor *zo_grapheditor_editorend(zo_tgrapheditorwindow *editor);
void zo_grapheditor_menucommand(zo_tgrapheditorwindow *editor, int32_t code);
void zo_grapheditor_popupcommand(zo_tgrapheditorwindow *editor, int32_t code);
void zo_grapheditor_canvasdrag(zo_tgrapheditorwindow *editor);

// Script registration: the 100 graph names in their order; a null class registers into
// the global table. Rows of operations not built carry no function and are left out.
void zo_grapheditor_ginstall(zo_tvub *script);
// The whole row table, rows without a function included.
const zo_tvubreg *zo_grapheditor_scripttable(int32_t *count);
