// What the module facades add: the allocating methods tag their blocks with the class
// layer's own source, and zo_sys::getfield answers the option field's one wrapper.
#include "engine/classes/tests/classes_fixture.h"

#include "engine/classes/zo_lowmem.h"
#include "engine/classes/zo_mem.h"
#include "engine/classes/zo_orvandel.h"
#include "engine/classes/zo_profile.h"
#include "engine/classes/zo_sys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

// Checks the thin class layer over the engine modules. Blocks allocated through it must carry its
// own source tag, a field must have one wrapper that goes when the field is freed, and some static
// methods must be the module functions themselves. Counts of used blocks, taken before and after,
// show that nothing is left over.
class Facade : public ClassTest
{
};

// One allocating method with the release that belongs to it. The two must match: a block from
// allocalign goes back through deallocalign, not dealloc.
struct TaggedCase {
    const char *what;
    const char *tag;
    std::function<void *()> alloc;
    std::function<void(void *)> release;
};

TEST_F(Facade, AllocatingMethodsCarryTheClassLayersTag)
{
    const TaggedCase cases[] = {
        {"zo_mem::alloc", zo_mem::source, [] { return zo_mem::alloc(40); }, zo_mem::dealloc},
        {"zo_mem::clearalloc", zo_mem::source, [] { return zo_mem::clearalloc(40); },
         zo_mem::dealloc},
        {"zo_lowmem::alloc", zo_lowmem::source, [] { return zo_lowmem::alloc(40); },
         zo_lowmem::dealloc},
        {"zo_lowmem::allocalign", zo_lowmem::source, [] { return zo_lowmem::allocalign(40, 256); },
         zo_lowmem::deallocalign},
    };
    for (const TaggedCase &c : cases) {
        // Names the case in a failure message, since all the cases share the same checks.
        SCOPED_TRACE(c.what);
        // Other blocks may already be in use, so the checks compare with this count and not with
        // zero.
        int32_t before = zo_lowmem_getnbusedblock();
        void *block = c.alloc();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(zo_lowmem_getnbusedblock(), before + 1);
        EXPECT_EQ(blocksTagged(c.tag), 1) << "the leak listing names the class layer";
        zo_lowmem::checkall();
        c.release(block);
        EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
        EXPECT_EQ(blocksTagged(c.tag), 0);
    }
    void *aligned = zo_lowmem::allocalign(40, 256);
    // An alignment of 256 means the address leaves no remainder when divided by 256.
    EXPECT_EQ((uintptr_t)aligned % 256, 0u);
    zo_lowmem::deallocalign(aligned);
    uint8_t *cleared = (uint8_t *)zo_mem::clearalloc(24);
    // The length is given explicitly, because a string built from the pointer alone would end at
    // the first zero and compare nothing.
    EXPECT_EQ(std::string((char *)cleared, 24), std::string(24, '\0'));
    zo_mem::dealloc(cleared);
}

TEST_F(Facade, OptionFieldHasOneWrapperUntilTheFieldIsFreed)
{
    EXPECT_EQ(zo_sys::getfield(), nullptr) << "no field, no wrapper";
    int32_t before = zo_lowmem_getnbusedblock();

    zo_tfield *field = zo_field_new();
    zo_field_insertkey(field, "orvandel_pack", "3", "int");
    zo_sys_setfield(field);
    zo_field *wrapper = zo_sys::getfield();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(zo_sys::getfield(), wrapper) << "the second call answers the same wrapper";
    EXPECT_EQ(wrapper->getbaseclass(), field);
    // The record points back at its wrapper, which is how a second lookup can find it.
    EXPECT_EQ(zo_field_getparentclass(field), (void *)wrapper);
    EXPECT_EQ(wrapper->getnamedkeyint("orvandel_pack", -1), 3);
    EXPECT_EQ(blocksTagged(zo_field::source), 1);

    // Freeing the field does not reset the option field held by zo_sys, so it is set to null right
    // after; otherwise getfield below would work on a freed record.
    zo_field_free(field);
    zo_sys_setfield(nullptr);
    EXPECT_EQ(blocksTagged(zo_field::source), 0) << "the callback deleted the wrapper";
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before) << "neither record nor wrapper is left";
    EXPECT_EQ(zo_sys::getfield(), nullptr);
}

TEST_F(Facade, FreeingAFieldDeletesTheWrappersOfItsSubFields)
{
    int32_t before = zo_lowmem_getnbusedblock();
    zo_tfield *field = zo_field_new();
    zo_tfield *sub = zo_field_new();
    // The key is first made with the type "field" and no value, then given the sub-field.
    zo_field_insertkey(field, "child", "", "field");
    zo_field_setnamedkeyfield(field, "child", sub);
    ASSERT_EQ(zo_field_getnamedkeyfield(field, "child"), sub);
    zo_field *outer = zo_field::getparentclass(field);
    zo_field *inner = zo_field::getparentclass(sub);
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, outer);
    EXPECT_EQ(blocksTagged(zo_field::source), 2);
    // Only the outer field is freed. The sub-field and both wrappers must go with it, so sub and
    // inner are dead afterwards.
    zo_field_free(field);
    EXPECT_EQ(blocksTagged(zo_field::source), 0);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), before);
}

TEST_F(Facade, EngineAndProfilerFacadesAreTheModulesOperations)
{
    // Compared at compile time: the static members hold the very addresses of the module
    // functions, so a forwarding function put in their place would stop the build.
    static_assert(&zo_orvandel::install == &zo_orvandel_install);
    static_assert(&zo_orvandel::uninstall == &zo_orvandel_uninstall);
    static_assert(&zo_orvandel::installeng3d == &zo_orvandel_installeng3d);
    zo_profile_enable();
    // Enabled through the module and disabled through the facade, so the 0 below shows that both
    // work on the same state.
    zo_profile::disable();
    EXPECT_EQ(zo_profile_isenabled(), 0);
}

} // namespace
