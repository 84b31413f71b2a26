// A base's install reads the editor's edit mode: while it is not 0 and the engine
// option baseeditor_fastrendering reads nonzero, the base installs without its script
// package. The option is read as a field reads an absent key: as 0.
#include "engine/base/tests/base_fixture.h"

#include "engine/data/zo_field.h"
#include "engine/kernel/zo_sys.h"
#include "tools/editors/zo_baseed.h"

TEST_F(BaseRunTest, EditModeWithFastRenderingInstallsABaseWithoutItsPackage)
{
    struct Case {
        int32_t mode;
        const char *fastrendering; // null: the key is absent
        bool loads;
    };
    const Case cases[] = {
        {1, "1", false}, {1, "0", true}, {1, nullptr, true}, {0, "1", true}, {2, "1", false},
    };
    zo_tfield *saved = zo_sys_getfield();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", key "
                                        << (c.fastrendering ? c.fastrendering : "absent"));
        zo_tfield *options = zo_field_new();
        if (c.fastrendering)
            zo_field_insertkey(options, "baseeditor_fastrendering", c.fastrendering, "");
        zo_sys_setfield(options);
        zo_baseed_seteditmode(c.mode);
        zo_tbase *base = newbase();
        ASSERT_TRUE(setscripts(base, {"class base\n"
                                      "dim installruns,int\n"
                                      "label install\n"
                                      "pop $a1\n"
                                      "pop $d1\n"
                                      "installruns += 1\n"
                                      "end 0\n"}));
        zo_base_install(base);
        EXPECT_EQ(zo_base_isinstalled(base), 1);
        EXPECT_EQ(base->link != nullptr, c.loads);
        if (c.loads) {
            EXPECT_EQ(vint("installruns"), 1);
        }
        zo_base_uninstall(base);
        zo_baseed_seteditmode(0);
        zo_sys_setfield(saved);
        zo_field_free(options);
    }
}
