// Intrusive doubly linked list: the caller owns the nodes; a list is named by its
// head, a pointer to the first node (null when empty).
#pragma once

struct zo_tlist {
    void *pointer;  // the payload the node stands for
    zo_tlist *last; // previous node, null for the first
    zo_tlist *next; // next node, null for the last
};

// A null head address, node or anchor makes every operation do nothing.
void zo_list_init(zo_tlist **head);
void zo_list_setpointer(zo_tlist *node, void *pointer);
void *zo_list_getpointer(zo_tlist *node);
// Inserts node in front of the list.
void zo_list_add(zo_tlist **head, zo_tlist *node);
// Inserts node before anchor (in front, head updated, when anchor has no previous).
void zo_list_addlast(zo_tlist **head, zo_tlist *anchor, zo_tlist *node);
// Inserts node after anchor.
void zo_list_addnext(zo_tlist *anchor, zo_tlist *node);
// Unlinks node; its own fields are left as they were.
void zo_list_delete(zo_tlist **head, zo_tlist *node);
zo_tlist *zo_list_getlast(zo_tlist *node);
zo_tlist *zo_list_getnext(zo_tlist *node);
void zo_list_ginstall(struct zo_tvub *script); // script registration
