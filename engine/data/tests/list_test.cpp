// The intrusive linked list: insertion in front, before and after an anchor, and
// unlinking at every position.
#include "engine/data/zo_list.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Nodes a..e whose payload is their own letter.
struct Nodes {
    zo_tlist n[5] = {};
    char names[5] = {'a', 'b', 'c', 'd', 'e'};
    zo_tlist *head = nullptr;
    Nodes()
    {
        for (int i = 0; i < 5; i++)
            zo_list_setpointer(&n[i], &names[i]);
    }
    zo_tlist *operator[](char c) { return &n[c - 'a']; }
    // Walks forwards and checks every back link on the way.
    std::string order()
    {
        std::string s;
        zo_tlist *prev = nullptr;
        for (zo_tlist *p = head; p; prev = p, p = zo_list_getnext(p)) {
            if (zo_list_getlast(p) != prev)
                return "broken back link at " + std::string(1, *(char *)zo_list_getpointer(p));
            s += *(char *)zo_list_getpointer(p);
        }
        return s;
    }
};

TEST(List, Insertion)
{
    struct Case {
        const char *ops; // per step: op letter, node, anchor (A add, L addlast, N addnext)
        const char *order;
    } cases[] = {
        {"Aa", "a"},
        {"AaAb", "ba"},
        {"AaAbLcb", "cba"}, // before the first node: new head
        {"AaAbLca", "bca"}, // before a later node: head unchanged
        {"AaAbNca", "bac"}, // after the last node
        {"AaAbNcb", "bca"}, // after the first node
        {"AaAbAcNdcLea", "cdbea"},
    };
    for (const Case &c : cases) {
        Nodes t;
        zo_list_init(&t.head);
        for (const char *op = c.ops; *op;) {
            if (op[0] == 'A') {
                zo_list_add(&t.head, t[op[1]]);
                op += 2;
            } else if (op[0] == 'L') {
                zo_list_addlast(&t.head, t[op[2]], t[op[1]]);
                op += 3;
            } else {
                zo_list_addnext(t[op[2]], t[op[1]]);
                op += 3;
            }
        }
        EXPECT_EQ(t.order(), c.order) << c.ops;
    }
}

TEST(List, Deletion)
{
    struct Case {
        char node;
        const char *order;
    } cases[] = {{'a', "bc"}, {'b', "ac"}, {'c', "ab"}};
    for (const Case &c : cases) {
        Nodes t;
        zo_list_add(&t.head, t['c']);
        zo_list_add(&t.head, t['b']);
        zo_list_add(&t.head, t['a']);
        zo_list_delete(&t.head, t[c.node]);
        EXPECT_EQ(t.order(), c.order) << c.node;
    }
    Nodes t;
    zo_list_add(&t.head, t['a']);
    zo_list_delete(&t.head, t['a']);
    EXPECT_EQ(t.head, nullptr) << "the only node";
}

TEST(List, NullArgumentsDoNothing)
{
    Nodes t;
    zo_list_add(&t.head, t['a']);
    zo_list_add(nullptr, t['b']);
    zo_list_add(&t.head, nullptr);
    zo_list_addlast(&t.head, nullptr, t['b']);
    zo_list_addnext(nullptr, t['b']);
    zo_list_delete(&t.head, nullptr);
    zo_list_init(nullptr);
    EXPECT_EQ(t.order(), "a");
    EXPECT_EQ(zo_list_getpointer(nullptr), nullptr);
    EXPECT_EQ(zo_list_getnext(nullptr), nullptr);
    EXPECT_EQ(zo_list_getlast(nullptr), nullptr);
}

} // namespace
