// Fixture of the tests of running bases: the 3D core over the recording back end, the
// script runtime, a frame time forced to 16 ms, bases made from models with small
// skins, script packages compiled by the engine's own compiler and packed into a
// base's package, and every base uninstalled and freed at the end.
#pragma once

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/3d/scene/tests/view_fixture.h"
#include "engine/3d/world/tests/skin_fixture.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_light.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubtools_build.h"

class BaseRunTest : public SceneViewTest
{
protected:
    std::vector<zo_tbase *> bases;

    static int32_t frametime() { return 16; }
    static float fframetime() { return 16.0f; }

    void SetUp() override
    {
        zo_vub_install(); // the runtime's own blocks exist before the count
        SceneViewTest::SetUp();
        zo_vubtools_install();
        zo_plugin_callbackinsert("zo_driver_gettimercb", (zo_tfunction)&frametime);
        zo_plugin_callbackinsert("zo_driver_getftimercb", (zo_tfunction)&fframetime);
    }

    void TearDown() override
    {
        for (zo_tbase *b : bases) {
            if (b->flags & ZO_BASE_INSTALLED)
                zo_base_uninstall(b);
            zo_base_free(b);
        }
        EXPECT_EQ(main_tbase, nullptr);
        main_tbase = nullptr;
        ptr_tvubcontainer->callstacktop = 0;
        ptr_tvubcontainer->datastacktop = 0;
        ptr_tvubthread->runclass = nullptr;
        zo_vub_finishprecompilation();
        zo_vubtools_uninstall();
        zo_vub_install(); // releases the classes a test left
        SceneViewTest::TearDown();
    }

    zo_tbase *keep(zo_tbase *b)
    {
        if (b)
            bases.push_back(b);
        return b;
    }

    // A base with a model "man" whose skin has the named animations of these key
    // counts (a level-0 scene of one object, "body").
    zo_tbase *newbase(std::initializer_list<int32_t> animkeys = {8})
    {
        zo_tbase *b = keep(zo_base_new());
        addmodel(b, "man", animkeys);
        return b;
    }

    static zo_tmodel *addmodel(zo_tbase *b, const char *name, std::initializer_list<int32_t> keys,
                               std::initializer_list<const char *> objects = {"body"})
    {
        zo_base_insertmodel(b, name);
        zo_tmodel *m = zo_base_getindexedmodel(b, zo_base_getnbmodel(b) - 1);
        zo_model_insertskin(b, m, skintest::namedscene(objects));
        int32_t k = 0;
        for (int32_t n : keys) {
            const std::string anim = "anim" + std::to_string(k++);
            zo_model_insertanim(m, skintest::animscene({"body"}, n), anim.c_str());
        }
        zo_model_setcolcylinder(m, 100.0f, 20.0f);
        return m;
    }

    static zo_tactor *addactor(zo_tbase *b, const char *name, int32_t model, float x, float y,
                               float z, const char *classname = "")
    {
        zo_base_insertactor(b, name, model, x, y, z, 0, 0, 0);
        zo_tactor *a = zo_base_getindexedactor(b, zo_base_getnbactor(b) - 1);
        zo_actor_setclassname(a, classname);
        return a;
    }

    // Compiles each source (one class each) with the engine's compiler and the standard
    // header, links the modules into one and packs it as the base's script package.
    ::testing::AssertionResult setscripts(zo_tbase *b, std::initializer_list<std::string> sources)
    {
        const std::string all = driver.platform().userFile("all.vux");
        std::remove(all.c_str());
        int32_t k = 0;
        for (const std::string &source : sources) {
            const std::string name = "class" + std::to_string(k++);
            zotest::writeFile(driver.platform().userFile(name + ".vub"), source);
            zo_vubtools_setflag(0);
            zo_vubtools_includevub((name + ".vub").c_str());
            zo_vubtools_compilevub((name + ".vux").c_str());
            if (zo_vubtools_getnberrorfound() != 0)
                return ::testing::AssertionFailure() << "compiling " << source << "\n"
                                                     << zotest::consoleText();
            zo_vubtools_linkvux("all.vux", (name + ".vux").c_str());
        }
        const bytes module = zotest::readFile(all);
        zo_packfile_save("all.pak", "base.vux", module.data(), 1, (int32_t)module.size());
        return setpackage(b, zotest::readFile(driver.platform().userFile("all.pak")));
    }

    // The bytes become the base's package (the base owns its copy).
    static ::testing::AssertionResult setpackage(zo_tbase *b, const bytes &package)
    {
        if (package.empty())
            return ::testing::AssertionFailure() << "no package";
        void *copy = zo_mem_allocdebug((int32_t)package.size(), __FILE__, __LINE__);
        std::memcpy(copy, package.data(), package.size());
        zo_base_setvuz(b, (int32_t)package.size(), copy);
        return ::testing::AssertionSuccess();
    }

    // A script variable by its name, with or without its class prefix ("count" finds
    // "base::count").
    static zo_tvubvariable *variable(const std::string &name)
    {
        zo_tstringarray *names = ptr_tvubcontainer->variablename;
        for (int32_t i = 0; i < zo_stringarray_getnbstring(names); i++) {
            const std::string n = zo_stringarray_getstring(names, i);
            if (n == name ||
                (n.size() > name.size() + 2 &&
                 n.compare(n.size() - name.size() - 2, std::string::npos, "::" + name) == 0))
                return &ptr_tvubcontainer->variables[i];
        }
        ADD_FAILURE() << "no variable " << name;
        return nullptr;
    }
    static int32_t vint(const std::string &name)
    {
        zo_tvubvariable *v = variable(name);
        return v ? (int32_t)v->value : 0;
    }
    static intptr_t vlong(const std::string &name)
    {
        zo_tvubvariable *v = variable(name);
        return v ? v->value : 0;
    }

    // One whole frame as the application drives it; the flush's answer.
    static int32_t frame(zo_tbase *b)
    {
        zo_base_startmanage(b);
        zo_base_endmanage(b);
        return zo_base_flush(b);
    }

    // Whether the console showed the text (an assertion shows it inside its report).
    static bool reported(const std::string &text)
    {
        return zotest::consoleText().find(text) != std::string::npos;
    }

    static int32_t immediatelights(zo_tbase *b)
    {
        return zo_xarray_getnbcell(zo_base_getimmediatelightxarray(b));
    }
};

// The same with the 3D engine drawing in software (engine flag 0x20 clear).
class BaseSoftTest : public BaseRunTest
{
protected:
    BaseSoftTest() { engineflags = 0; }
};
