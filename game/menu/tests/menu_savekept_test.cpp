// The save "GARD" that the menu finds at boot and cannot take: a file that is there but
// is not a readable save goes to the console's save screens, and a headless run ends on
// them with the file as it was, whatever the run would have saved next. Orphaned
// temporary copies of cut-short saves are cleared at boot.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_sys.h"
#include "game/core/coregame.h"
#include "game/core/profile.h"
#include "game/menu/dizozemenu.h"
#include "platform/sdk/sdk.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testgame.h"

namespace fs = std::filesystem;

namespace
{

const int32_t kGame = 12;

zotest::GameOptions bootOptions()
{
    zotest::GameOptions o;
    o.disc = ZO_TEST_GAMEDISC;
    o.frames = kGame + 40;
    return o;
}

DizozeMenu *menu()
{
    CoreGame *core = CoreGame::Get();
    return core ? dynamic_cast<DizozeMenu *>(core->GetRootGame()) : nullptr;
}

// A payload with a named profile in slot 0 holding a gold on every mini-game.
zotest::bytes goldSave()
{
    zotest::bytes payload(ProfileManager::PayloadSize, 0);
    for (int slot = 0; slot < 3; slot++) {
        const size_t r = size_t(slot) * Profile::RecordSize;
        const std::string label = "SLOT" + std::to_string(slot);
        std::copy(label.begin(), label.end(), payload.begin() + long(r));
        const std::string name = slot == 0 ? "ANNA" : "?";
        std::copy(name.begin(), name.end(), payload.begin() + long(r + Profile::OffName));
        zo_sys_putbe32(payload.data() + r + Profile::OffSizeMarker, Profile::RecordSize);
        zo_sys_putbe32(payload.data() + r + Profile::OffSlot, uint32_t(slot));
        for (int m = 0; m < 10 && slot == 0; m++)
            zo_sys_putbe32(payload.data() + r + Profile::OffMedals + size_t(m) * 4, 3);
        for (int k = 0; k < Profile::NbUnlockOrder; k++)
            zo_sys_putbe32(payload.data() + r + Profile::OffUnlockOrder + size_t(k) * 4,
                           uint32_t(k));
    }
    return payload;
}

// The "SAVE" envelope of a payload, stored unpacked (method 0).
zotest::bytes envelopeOf(const zotest::bytes &payload)
{
    zotest::bytes e(20, 0);
    e.insert(e.end(), payload.begin(), payload.end());
    std::copy_n("SAVE", 4, e.begin());
    zo_sys_putle32(e.data() + 8, uint32_t(payload.size()));
    zo_sys_putle32(e.data() + 16, uint32_t(payload.size()));
    zo_sys_putle32(e.data() + 4, zo_dsp_getcrc(e.data() + 8, int32_t(e.size()) - 8));
    return e;
}

// Every console line of the run goes to stderr as well, for a run that ends the process.
void echoConsole()
{
    zotest::captureConsole([](const std::string &line) {
        fprintf(stderr, "%s\n", line.c_str());
        fflush(stderr);
    });
}

// What stands at a path, compared after the run: its kind, and its bytes or target.
std::string describe(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "missing";
    if (S_ISLNK(st.st_mode))
        return "link to " + fs::read_symlink(path).string();
    if (S_ISDIR(st.st_mode))
        return "folder";
    if (S_ISFIFO(st.st_mode))
        return "fifo";
    const zotest::bytes b = zotest::readFile(path);
    return "file " + std::string(b.begin(), b.end());
}

} // namespace

// Damaged first bytes, an empty file, and things that are not a file in the save's
// place: the boot shows the matching save screen, which no one answers, and the run
// ends there, before the game's first frame (which prints a '#' line). A new profile
// that records a result (and saves) is asked for on a later frame; the run must never
// get that far, and the save's place stays as it was.
TEST(MenuSaveKept, ASaveThatIsThereButUnreadableIsShownAtBootAndKept)
{
    const zotest::bytes good = envelopeOf(goldSave());
    const std::string outside = ::testing::TempDir() + "menusavekept_outside.sav";
    auto withMagic = [&](const uint8_t magic[4]) {
        zotest::bytes b = good;
        std::copy(magic, magic + 4, b.begin());
        return b;
    };
    const uint8_t flipped[4] = {'S', 'A' ^ 0x40, 'V', 'E'}, zeroed[4] = {0, 0, 0, 0},
                  noise[4] = {0x8F, 0x13, 0xC2, 0x5A};
    const char *damagedScreen = "a save error screen waits for an answer";
    const char *fatalScreen = "fatal save error: the program ends";
    struct Case {
        const char *what;
        std::function<void(const std::string &gard)> place;
        int status;
        const char *why;    // the console line naming what is wrong
        const char *screen; // the console line of the screen the run ends on
    } cases[] = {
        {"magic flipped", [&](const std::string &g) { zotest::writeFile(g, withMagic(flipped)); },
         SDK_EXIT_SAVEERROR, "is not a save!", damagedScreen},
        {"magic zeroed", [&](const std::string &g) { zotest::writeFile(g, withMagic(zeroed)); },
         SDK_EXIT_SAVEERROR, "is not a save!", damagedScreen},
        {"magic random", [&](const std::string &g) { zotest::writeFile(g, withMagic(noise)); },
         SDK_EXIT_SAVEERROR, "is not a save!", damagedScreen},
        {"zero length", [](const std::string &g) { zotest::writeFile(g, zotest::bytes{}); },
         SDK_EXIT_SAVEERROR, "is empty!", damagedScreen},
        {"a folder", [](const std::string &g) { fs::create_directory(g); }, SDK_EXIT_SAVEFATAL,
         "could not be read", fatalScreen},
        {"a fifo", [](const std::string &g) { ASSERT_EQ(0, mkfifo(g.c_str(), 0600)); },
         SDK_EXIT_SAVEFATAL, "could not be read", fatalScreen},
        {"a link to a good save out of the folder",
         [&](const std::string &g) {
             zotest::writeFile(outside, good);
             fs::create_symlink(outside, g);
         },
         SDK_EXIT_SAVEFATAL, "could not be read", fatalScreen},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(outside);
        zotest::GameOptions o = bootOptions();
        o.beforeBoot = [] { echoConsole(); };
        zotest::GameRun run(o);
        run.onFrame = [](int32_t frame) {
            if (frame == 0) {
                fprintf(stderr, "#the game runs\n");
                fflush(stderr);
            }
            if (frame == kGame && menu())
                menu()->StartChildMode(zotest::newTestChildMode(3, 5, 2, 3));
        };
        const std::string gard = run.flashFile("GARD.sav");
        fs::create_directories(fs::path(gard).parent_path());
        c.place(gard);
        const std::string before = describe(gard);
        const std::string outsideBefore = describe(outside);
        EXPECT_EXIT(run.run(), ::testing::ExitedWithCode(c.status),
                    std::string(c.why) + "[^#]*" + c.screen);
        EXPECT_EQ(describe(gard), before) << "the save's place is as it was";
        EXPECT_EQ(describe(outside), outsideBefore);
    }
    fs::remove(outside);
}

// Temporary copies that saves cut short left in the flash folder's "/tmp" are cleared
// at boot, those of the title's own save and banner only; the save itself is read.
TEST(MenuSaveKept, OrphanedTemporariesOfTheTitlesSavesAreClearedAtBoot)
{
    zotest::GameOptions o = bootOptions();
    o.frames = kGame + 2;
    o.save = goldSave();
    o.hasSave = true;
    zotest::GameRun run(o);
    const std::string tmp = run.flashFile(".tmp");
    fs::create_directories(tmp);
    zotest::writeFile(tmp + "/GARD.sav", zotest::bytes(64, 1));
    zotest::writeFile(tmp + "/banner.bin", zotest::bytes(64, 2));
    zotest::writeFile(tmp + "/OTHER.sav", zotest::bytes(64, 3));
    bool seenAtGame = true;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0)
            seenAtGame = fs::exists(tmp + "/GARD.sav") || fs::exists(tmp + "/banner.bin");
    };
    zotest::GameReport r = run.run();
    EXPECT_FALSE(seenAtGame) << "gone before the first frame";
    EXPECT_FALSE(fs::exists(tmp + "/GARD.sav"));
    EXPECT_FALSE(fs::exists(tmp + "/banner.bin"));
    EXPECT_EQ(zotest::readFile(tmp + "/OTHER.sav"), zotest::bytes(64, 3)) << "not the title's";
    ASSERT_EQ(r.saveAnswer, 1);
    EXPECT_EQ(r.slots[0].name, "ANNA");
    EXPECT_EQ(r.slots[0].medals[9], 3);
}
