// One object per type: made on first use in a zero-filled engine block, the same on
// every later call, and made afresh after it was deleted.
#include "engine/classes/tests/classes_fixture.h"

#include "engine/classes/zo_singleton.h"

#include <gtest/gtest.h>

namespace
{

// Checks the life of zo_singleton objects with two small types, Manager, which counts its
// constructions and destructions, and Other, which shows that types do not share an instance.
// getinstance makes the object on demand, and deleting it clears the way for a new one. The tests
// delete what they made, since an instance would otherwise outlive its test.
class Manager : public zo_singleton<Manager>
{
    // The constructor is private, so getinstance in the base template can construct a Manager only
    // as a friend. Other keeps its implicit public constructor and needs no such line.
    friend class zo_singleton<Manager>;
    Manager() { made++; }

public:
    ~Manager() override { gone++; }
    static inline int made = 0;
    static inline int gone = 0;
    int32_t untouched; // left to the zero-filled block
    int32_t value;
};

class Other : public zo_singleton<Other>
{
public:
    int32_t value;
};

class Singleton : public ClassTest
{
protected:
    void SetUp() override
    {
        ClassTest::SetUp();
        // The counters are static and carry over from one test to the next, so each test starts
        // them at 0.
        Manager::made = Manager::gone = 0;
    }
};

TEST_F(Singleton, MadeOnceDeletedAndMadeAgain)
{
    Manager *first = Manager::getinstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Manager::getinstance(), first);
    EXPECT_EQ(Manager::made, 1) << "only the first call constructs";
    EXPECT_EQ(blocksTagged(zo_singleton<Manager>::source), 1);
    EXPECT_EQ(first->untouched, 0) << "the block is zero-filled";
    first->value = 5;

    delete first;
    EXPECT_EQ(Manager::gone, 1);
    EXPECT_EQ(blocksTagged(zo_singleton<Manager>::source), 0);

    Manager *second = Manager::getinstance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Manager::made, 2) << "the next use makes a new object";
    // The 5 was stored in the deleted object; the new one starts from a zero-filled block again.
    EXPECT_EQ(second->value, 0);
    EXPECT_EQ(Manager::getinstance(), second);
    delete second;
}

TEST_F(Singleton, EachTypeHasItsOwnInstance)
{
    Manager *manager = Manager::getinstance();
    Other *other = Other::getinstance();
    EXPECT_NE((void *)manager, (void *)other);
    other->value = 3;
    delete manager;
    EXPECT_EQ(Other::getinstance(), other) << "deleting one type's instance leaves the other";
    EXPECT_EQ(Other::getinstance()->value, 3);
    delete other;
    EXPECT_EQ(blocksTagged(zo_singleton<Other>::source), 0);
}

} // namespace
