// Intrusive doubly linked list of caller-owned nodes.
#include "engine/data/zo_list.h"

// Links and unlinks nodes in place, allocating and freeing nothing. The head changes only when the
// first node does, so just the operations that can cause this take its address. A head must be
// initialised before nodes are added.
void zo_list_init(zo_tlist **head)
{
    if (head)
        *head = nullptr;
}

void zo_list_setpointer(zo_tlist *node, void *pointer)
{
    if (node)
        node->pointer = pointer;
}

void *zo_list_getpointer(zo_tlist *node)
{
    return node ? node->pointer : nullptr;
}

// The node's old links are overwritten, so it must not still be in a list.
void zo_list_add(zo_tlist **head, zo_tlist *node)
{
    if (!head || !node)
        return;
    node->last = nullptr;
    node->next = *head;
    if (*head)
        (*head)->last = node;
    *head = node;
}

void zo_list_addlast(zo_tlist **head, zo_tlist *anchor, zo_tlist *node)
{
    if (!head || !anchor || !node)
        return;
    if (!anchor->last) {
        zo_list_add(head, node);
        return;
    }
    node->last = anchor->last;
    node->next = anchor;
    // The previous node must be reached through anchor->last before the next line replaces it.
    anchor->last->next = node;
    anchor->last = node;
}

void zo_list_addnext(zo_tlist *anchor, zo_tlist *node)
{
    if (!anchor || !node)
        return;
    node->last = anchor;
    node->next = anchor->next;
    if (anchor->next)
        anchor->next->last = node;
    anchor->next = node;
}

void zo_list_delete(zo_tlist **head, zo_tlist *node)
{
    if (!head || !node)
        return;
    // A node without a previous one is taken as the first, so it must belong to this list.
    if (node->last)
        node->last->next = node->next;
    else
        *head = node->next;
    if (node->next)
        node->next->last = node->last;
}

zo_tlist *zo_list_getlast(zo_tlist *node)
{
    return node ? node->last : nullptr;
}

zo_tlist *zo_list_getnext(zo_tlist *node)
{
    return node ? node->next : nullptr;
}
