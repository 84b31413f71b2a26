// The array's two script sorts: a script calls them with a label of its own class as
// the comparator; the cells come out in the comparator's order, and a comparator that
// fails is reported once and stops being run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/zo_array.h"
#include "engine/data/zo_stringarray.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vub_internal.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testasm.h"
#include "tests/support/zo_testdriver.h"

namespace
{

// Each sort label calls its sort on the variables; the comparators read the int at the
// start of each cell. "failing" makes a null-object call, which is reported as an error.
const char *const listing =
    "class Sorter\n"
    "dim count,int,0\n"
    "dim cells,void,0\n"
    "dim spare,void,0\n"
    "dim compare,int,0\n"
    "dim answer,int,99\n"
    "dim pa,void,0\n"
    "dim pb,void,0\n"
    "dim ka,int,0\n"
    "dim calls,int,0\n"
    "label sort\n"
    "  callcfunction zo_array_sort,count,cells,8,this,compare,spare,0\n"
    "  mov answer,$d0\n"
    "  end 0\n"
    "label bubblesort\n"
    "  callcfunction zo_array_bubblesort,count,cells,8,this,compare,spare,0\n"
    "  mov answer,$d0\n"
    "  end 0\n"
    "label ascending\n"
    "  add calls,1\n"
    "  pop pb\n"
    "  pop pa\n"
    "  peekint32 pa,0\n"
    "  mov ka,$d0\n"
    "  peekint32 pb,0\n"
    "  ifgreat ka,$d0,after\n"
    "  end 0\n"
    "label descending\n"
    "  add calls,1\n"
    "  pop pb\n"
    "  pop pa\n"
    "  peekint32 pa,0\n"
    "  mov ka,$d0\n"
    "  peekint32 pb,0\n"
    "  iflow ka,$d0,after\n"
    "  end 0\n"
    "label after\n"
    "  end 1\n"
    "label failing\n"
    "  add calls,1\n"
    "  pop pb\n"
    "  pop pa\n"
    "  callcfunction zo_vub_getnbclonedvar,0\n"
    "  end 1\n";

// A cell: the key the comparators read, then the cell's original position.
struct Cell {
    int32_t key;
    int32_t origin;
};

class ArrayScriptSort : public ::testing::Test
{
protected:
    zotest::DriverRun driver;
    zo_tvub *script = nullptr;

    void SetUp() override
    {
        zo_vub_install();
        std::string error;
        script = zotest::assemble(listing, &error);
        ASSERT_NE(script, nullptr) << error;
        zo_vubtools_ginstall(script);
    }
    void TearDown() override
    {
        // a reported error leaves the break flag up; the run state goes with the classes
        ptr_tvubthread->runclass = nullptr;
        ptr_tvubthread->runinstruction = nullptr;
        ptr_tvubcontainer->breakmode = 0;
        ptr_tvubcontainer->callstacktop = 0;
        ptr_tvubcontainer->datastacktop = 0;
        zo_vub_install();
    }

    zo_tvubvariable *cell(const char *name)
    {
        int32_t v = zo_stringarray_getstringindex(ptr_tvubcontainer->variablename,
                                                  (std::string("Sorter::") + name).c_str());
        EXPECT_GE(v, 0) << name;
        return &ptr_tvubcontainer->variables[v];
    }

    // Runs the sort label on the cells with the comparator label; answers the sort's
    // result and fills calls with the comparator's runs.
    int32_t sort(const char *sortlabel, std::vector<Cell> &cells, const char *comparator,
                 int32_t *calls)
    {
        Cell spare = {-1, -1};
        cell("count")->value = (intptr_t)cells.size();
        cell("cells")->value = (intptr_t)cells.data();
        cell("spare")->value = (intptr_t)&spare;
        cell("compare")->value = zo_vub_getlabeladress(script, comparator);
        cell("answer")->value = 99;
        cell("calls")->value = 0;
        EXPECT_EQ(
            zo_vub_execute(script, zo_vub_getlabeladress(script, sortlabel), 0, 0.0f, nullptr), 0);
        *calls = (int32_t)cell("calls")->value;
        return (int32_t)cell("answer")->value;
    }
};

std::vector<Cell> cellsof(std::initializer_list<int32_t> keys)
{
    std::vector<Cell> cells;
    for (int32_t k : keys)
        cells.push_back({k, (int32_t)cells.size()});
    return cells;
}

std::vector<int32_t> keysof(const std::vector<Cell> &cells)
{
    std::vector<int32_t> keys;
    for (const Cell &c : cells)
        keys.push_back(c.key);
    return keys;
}

TEST_F(ArrayScriptSort, ScriptComparatorOrdersTheCells)
{
    struct Case {
        const char *sort;
        const char *comparator;
        std::vector<int32_t> sorted;
    };
    const Case cases[] = {
        {"sort", "ascending", {1, 2, 3, 3, 5, 8}},
        {"sort", "descending", {8, 5, 3, 3, 2, 1}},
        {"bubblesort", "ascending", {1, 2, 3, 3, 5, 8}},
        {"bubblesort", "descending", {8, 5, 3, 3, 2, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sort) + " " + c.comparator);
        std::vector<Cell> cells = cellsof({3, 8, 1, 3, 5, 2});
        int32_t calls = 0;
        EXPECT_EQ(sort(c.sort, cells, c.comparator, &calls), 0);
        EXPECT_EQ(keysof(cells), c.sorted);
        if (std::string(c.sort) == "bubblesort")
            EXPECT_EQ(calls, 15) << "the exchange sort compares every pair once";
        else // the insertion sort is stable: the two 3s keep their order
            EXPECT_LT(cells[2].origin, cells[3].origin);
    }
}

TEST_F(ArrayScriptSort, FailingComparatorIsReportedAndStopsBeingRun)
{
    for (const char *sortlabel : {"sort", "bubblesort"}) {
        SCOPED_TRACE(sortlabel);
        std::vector<Cell> cells = cellsof({4, 3, 2, 1});
        int32_t errors = zo_vubtools_geterrorcount();
        int32_t calls = 0;
        EXPECT_EQ(sort(sortlabel, cells, "failing", &calls), -1);
        EXPECT_EQ(calls, 1) << "no comparator run after the failed one";
        EXPECT_EQ(zo_vubtools_geterrorcount(), errors + 2)
            << "the comparator's report and the sort's";
        EXPECT_EQ(keysof(cells), (std::vector<int32_t>{4, 3, 2, 1}));
        ptr_tvubcontainer->breakmode = 0;
    }
}

TEST_F(ArrayScriptSort, LabelOutsideTheClassIsRefused)
{
    std::vector<Cell> cells = cellsof({2, 1});
    int32_t errors = zo_vubtools_geterrorcount();
    Cell spare = {0, 0};
    cell("count")->value = 2;
    cell("cells")->value = (intptr_t)cells.data();
    cell("spare")->value = (intptr_t)&spare;
    for (int32_t label : {-1, script->nbinstruction}) {
        cell("compare")->value = label;
        cell("answer")->value = 99;
        ASSERT_EQ(zo_vub_execute(script, zo_vub_getlabeladress(script, "sort"), 0, 0.0f, nullptr),
                  0);
        EXPECT_EQ(cell("answer")->value, -1) << label;
        ptr_tvubcontainer->breakmode = 0;
    }
    EXPECT_EQ(zo_vubtools_geterrorcount(), errors + 2);
    EXPECT_EQ(keysof(cells), (std::vector<int32_t>{2, 1}));
}

} // namespace
