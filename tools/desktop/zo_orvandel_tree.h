// The desktop's project tree: one walk over its rows (project lists, the current base,
// the editor's world3d and scene), shared by the drawing and by the mouse handling
// with its context menus.
#pragma once

#include <cstdint>

struct zo_twbwindow;

// Open flags of the tree's expandable nodes (ptr_torvandel->desktopopen), in their
// stored order.
enum {
    ZO_ORVANDEL_TREEPROJECT,
    ZO_ORVANDEL_TREEBASIC,
    ZO_ORVANDEL_TREEFIELD,
    ZO_ORVANDEL_TREEGRAPHEDITOR,
    ZO_ORVANDEL_TREEBASE,
    ZO_ORVANDEL_TREEBASENAME,
    ZO_ORVANDEL_TREEBASEMATERIAL,
    ZO_ORVANDEL_TREEBASESECTOR,
    ZO_ORVANDEL_TREEBASEOBJECT,
    ZO_ORVANDEL_TREEBASEPORTAL,
    ZO_ORVANDEL_TREEBASEOCCLUDER,
    ZO_ORVANDEL_TREEBASEACTOR,
    ZO_ORVANDEL_TREEBASEMODEL,
    ZO_ORVANDEL_TREEBASELIGHT,
    ZO_ORVANDEL_TREEBASESHADOW,
    ZO_ORVANDEL_TREEBASEBITMAP,
    ZO_ORVANDEL_TREEBASEEVENTBOX,
    ZO_ORVANDEL_TREEBASEPATH,
    ZO_ORVANDEL_TREEBASEPATHFIND,
    ZO_ORVANDEL_TREEWORLD,
    ZO_ORVANDEL_TREEWORLDNAME,
    ZO_ORVANDEL_TREEWORLDMATERIAL,
    ZO_ORVANDEL_TREEWORLDSECTOR,
    ZO_ORVANDEL_TREEWORLDOBJECT,
    ZO_ORVANDEL_TREEWORLDPORTAL,
    ZO_ORVANDEL_TREEWORLDOCCLUDER,
    ZO_ORVANDEL_TREESCENE,
    ZO_ORVANDEL_TREESCENENAME,
    ZO_ORVANDEL_TREESCENEMATERIAL,
    ZO_ORVANDEL_TREESCENEOBJECT,
    ZO_ORVANDEL_TREENBNODE
};

enum {
    ZO_ORVANDEL_TREEROWHEIGHT = 12, // pixels per row, font 1
    ZO_ORVANDEL_TREENARROW = 16,    // characters shown per row
    ZO_ORVANDEL_TREEWIDE = 32,
    ZO_ORVANDEL_TREEVIEWMODEFULL = 2, // orvandel_viewmode of the full-screen 3D view
};

// One row. An object row carries the node of the header it stands under and its
// object's index in that list; rows that only list names (sectors, objects, portals,
// occluders, the world's and the scene's lists) carry the index -1.
struct zo_torvandeltreerow {
    int32_t number; // from 0 in drawing order
    int32_t header; // 1 for a header row
    int32_t node;   // the header's node, or the node the row stands under
    int32_t index;
    char text[512];
};

// Called for every row in drawing order; a nonzero answer ends the walk.
typedef int32_t (*zo_torvandeltreevisit)(const zo_torvandeltreerow *row, void *user);
// Walks the rows under the open flags; answers the number of rows visited.
int32_t zo_orvandel_treewalk(zo_torvandeltreevisit visit, void *user);

// Nonzero when the option orvandel_viewmode gives the 3D view the whole screen and the
// tree is hidden.
int32_t zo_orvandel_treehidden();
// Characters shown per row: 16 narrow, 32 wide.
int32_t zo_orvandel_treewidth();
// The text origin (the "Tree" box's screen position + 8) and the visible rows
// ((height - 12) / 12) of the desktop window.
void zo_orvandel_treegeometry(zo_twbwindow *window, int32_t *x, int32_t *y, int32_t *rows);
// The part of a row's text shown (512 bytes): scrollx leading characters dropped (the
// empty text when the row is not longer), then cut to width characters.
void zo_orvandel_treeshown(const char *text, int32_t scrollx, int32_t width, char *shown);

// One pass of the tree's mouse handling: a left press moves the base editor's 3D cursor
// (redraw set when it moved); unless the view hides the tree, the desktop window's
// scrollers and "Zoom" are handled, and a press on a row opens or closes a header, runs
// an object's default action (left) or its context menu (right).
void zo_orvandel_managedesktop();
