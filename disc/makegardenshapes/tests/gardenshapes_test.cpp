// The garden's shape generator run as the build runs it: two runs write the same bytes;
// the figures' model list names every garden and dowsing avatar with the animations the
// games play; a garden scene keeps every object of its source but the sky, lays its
// paths clear of the improvements and closes the view with a sky round everything it
// adds; a source without its ground or its spots stops it with the file named and
// nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "disc/tests/disc_run.h"
#include "tests/support/zo_testsupport.h"

namespace fs = std::filesystem;

namespace
{

disc_toolrun makeshapes(const std::string &arguments)
{
    return disc_runtool(std::string("'") + ZO_TEST_MAKEGARDENSHAPES + "' " + arguments);
}

std::string readText(const std::string &path)
{
    const zotest::bytes b = zotest::readFile(path);
    return std::string(b.begin(), b.end());
}

// Every file of a folder with its bytes, by name.
std::map<std::string, zotest::bytes> folderFiles(const std::string &folder)
{
    std::map<std::string, zotest::bytes> files;
    for (const auto &e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = zotest::readFile(e.path().string());
    return files;
}

// The objects of a text scene in order, each with its vertices' smallest and largest x
// and z.
struct Object {
    std::string name;
    float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f, y0 = 1e30f;
    int faces = 0;
};

std::vector<Object> sceneObjects(const std::string &text)
{
    std::vector<Object> objects;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        float x, y, z;
        if (line.rfind("object(\"", 0) == 0)
            objects.push_back({line.substr(8, line.find('"', 8) - 8)});
        else if (!objects.empty() &&
                 std::sscanf(line.c_str(), "vertex(%f,%f,%f)", &x, &y, &z) == 3) {
            Object &o = objects.back();
            o.x0 = std::min(o.x0, x);
            o.x1 = std::max(o.x1, x);
            o.z0 = std::min(o.z0, z);
            o.z1 = std::max(o.z1, z);
            o.y0 = std::min(o.y0, y);
        } else if (!objects.empty() && line.rfind("face_indexed(", 0) == 0) {
            objects.back().faces++;
        }
    }
    return objects;
}

const Object *named(const std::vector<Object> &objects, const std::string &name)
{
    for (const Object &o : objects)
        if (o.name == name)
            return &o;
    return nullptr;
}

// A garden of four spots round a shed's collision box, on a ground with a sky box.
std::string smallGarden(bool withGround = true, bool withSpots = true)
{
    std::string s = "owy_start()\nscene()\nmaterial(\"ground\")\n"
                    "material_channel(\"\",\"g\",255,90,160,70)\n";
    if (withGround)
        s += "object(\"ground\",0,0,0)\nobject_collisionid(2)\nvertex(-2000,0,-3800)\n"
             "vertex(2300,0,-3800)\nvertex(-2000,0,2400)\nvertex(2300,0,2400)\n"
             "face_indexed(0,2,3,\"ground\")\nface_indexed(0,3,1,\"ground\")\n";
    const int spots[4][2] = {{-800, -800}, {800, -800}, {800, 800}, {-800, 800}};
    for (int k = 0; withSpots && k < 4; k++) {
        s += "object(\"spot_" + std::to_string(k) + "\",0,0,0)\n";
        for (int c = 0; c < 4; c++)
            s += "vertex(" + std::to_string(spots[k][0] + (c & 1 ? 40 : -40)) + ",-1," +
                 std::to_string(spots[k][1] + (c & 2 ? 40 : -40)) + ")\n";
        s += "face_indexed(0,1,2,\"ground\")\n";
    }
    // the shed's box straddles the leg from the first spot to the second
    s += "object(\"unlock_physic_shed\",0,0,0)\nobject_hidden(1)\nvertex(-90,0,-890)\n"
         "vertex(90,0,-890)\nvertex(-90,-120,-710)\nvertex(90,-120,-710)\n"
         "face_indexed(0,1,2,\"ground\")\n";
    s += "object(\"sky\",0,0,0)\nvertex(-2000,0,-3800)\nvertex(2300,0,-3800)\n"
         "vertex(2300,-4000,2400)\nface_indexed(0,1,2,\"ground\")\nowy_end()\n";
    return s;
}

} // namespace

TEST(GardenShapes, TwoRunsWriteTheSameFiguresAndTheirList)
{
    zotest::TempDir a("zo_gardenshapes"), b("zo_gardenshapes");
    for (const zotest::TempDir *d : {&a, &b}) {
        const disc_toolrun r = makeshapes("figures '" + d->path() + "'");
        ASSERT_EQ(r.status, 0) << r.output;
    }
    const auto first = folderFiles(a.path()), second = folderFiles(b.path());
    EXPECT_EQ(first, second) << "the output is the same from run to run";
    // sixteen rest scenes, five animations for each of the two figures' sizes, the list
    EXPECT_EQ(first.size(), 16u + 10u + 1u);
    const std::string list = readText(a.file("gardeners.txt"));
    for (const char *model :
         {"model(Dizoze_Boy, ", "model(Dizoze_Girl_alt, ", "model(dizoze_jardiniere_Winter2, ",
          "model(Dowsing_Boy, ", "model(Dowsing_Jardiniere_alt, "})
        EXPECT_NE(list.find(model), std::string::npos) << model;
    size_t models = 0, anims = 0;
    std::istringstream in(list);
    for (std::string line; std::getline(in, line);) {
        models += line.rfind("model(", 0) == 0;
        anims += line.rfind("anim(", 0) == 0;
        // every scene the list names is written
        const size_t open = line.find(", "), end = line.find(".owy");
        if (open != std::string::npos && end != std::string::npos) {
            EXPECT_TRUE(first.count(line.substr(open + 2, end + 4 - open - 2))) << line;
        }
    }
    EXPECT_EQ(models, 24u) << "sixteen garden avatars and eight dowsing ones";
    EXPECT_EQ(anims, 16u * 2u + 8u * 5u) << "wait and walk; and dig, win and fail";
}

TEST(GardenShapes, AGardenKeepsItsObjectsAndClosesTheViewAroundThem)
{
    zotest::TempDir d("zo_gardenshapes");
    zotest::writeFile(d.file("garden.owy"), smallGarden());
    for (const char *season : {"garden", "winter"}) {
        SCOPED_TRACE(season);
        const std::string out = d.file(std::string(season) + "_out.owy");
        const disc_toolrun r =
            makeshapes(std::string(season) + " '" + d.file("garden.owy") + "' '" + out + "'");
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string text = readText(out);
        const std::vector<Object> objects = sceneObjects(text);
        for (const char *kept : {"ground", "spot_0", "spot_3", "unlock_physic_shed"})
            EXPECT_NE(named(objects, kept), nullptr) << kept;
        EXPECT_EQ(named(objects, "sky"), nullptr) << "the source's sky is replaced";
        EXPECT_NE(text.find("object_collisionid(2)"), std::string::npos);
        EXPECT_EQ(text.rfind("owy_end()\n"), text.size() - 10);
        // the new sky reaches round the meadow, the hills and the trees
        const Object *sky = named(objects, "scenery_sky");
        ASSERT_NE(sky, nullptr);
        for (const Object &o : objects) {
            if (o.name.rfind("scenery_", 0) != 0 || &o == sky)
                continue;
            SCOPED_TRACE(o.name);
            EXPECT_GT(o.faces, 0);
            EXPECT_GE(o.x0, sky->x0);
            EXPECT_LE(o.x1, sky->x1);
            EXPECT_GE(o.z0, sky->z0);
            EXPECT_LE(o.z1, sky->z1);
            EXPECT_GT(o.y0, sky->y0) << "under the sky's ceiling";
        }
        // the meadow reaches far beyond the ground on every side
        const Object *meadow = named(objects, "scenery_meadow"), *ground = named(objects, "ground");
        ASSERT_NE(meadow, nullptr);
        EXPECT_LT(meadow->x0, ground->x0 - 3000.0f);
        EXPECT_GT(meadow->x1, ground->x1 + 3000.0f);
        EXPECT_LT(meadow->z0, ground->z0 - 3000.0f);
        EXPECT_GT(meadow->z1, ground->z1 + 3000.0f);
        // paths join the spots but keep off the shed's box
        const Object *paths = named(objects, "scenery_paths");
        ASSERT_NE(paths, nullptr);
        EXPECT_LT(paths->z0, -700.0f);
        EXPECT_GT(paths->z1, 700.0f);
        std::istringstream in(text);
        bool inpaths = false;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("object(", 0) == 0)
                inpaths = line.rfind("object(\"scenery_paths\"", 0) == 0;
            float x, y, z;
            if (inpaths && std::sscanf(line.c_str(), "vertex(%f,%f,%f)", &x, &y, &z) == 3) {
                EXPECT_FALSE(x > -90.0f && x < 90.0f && z > -890.0f && z < -710.0f)
                    << "a path under the shed at " << x << ", " << z;
            }
        }
    }
}

TEST(GardenShapes, AGardenWithoutItsGroundOrSpotsStopsWithTheFileNamed)
{
    zotest::TempDir d("zo_gardenshapes");
    struct Case {
        const char *what;
        std::string text;
    };
    const Case cases[] = {{"no ground", smallGarden(false, true)},
                          {"no spots", smallGarden(true, false)},
                          {"no end", smallGarden().substr(0, smallGarden().size() - 10)},
                          {"empty", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zotest::writeFile(d.file("bad.owy"), c.text);
        const std::string out = d.file("out.owy");
        const disc_toolrun r = makeshapes("garden '" + d.file("bad.owy") + "' '" + out + "'");
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("bad.owy"), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(out));
    }
    const disc_toolrun missing =
        makeshapes("garden '" + d.file("gone.owy") + "' '" + d.file("out.owy") + "'");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("gone.owy"), std::string::npos) << missing.output;
    EXPECT_EQ(makeshapes("paint").status, 1) << "an unknown command is a usage error";
}
