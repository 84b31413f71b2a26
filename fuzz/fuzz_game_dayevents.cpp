// Fuzz target of the garden's events file: the input is installed as the events file and
// the garden places this season's markers from it in a game with an empty base (their
// models are missing), makes its two menus over a screen and runs 100 frames of the
// menus and markers while the avatar walks past the places the file names. The markers
// and menus are then deleted, leaving no block, no model array and no entity.
#include "fuzz/wg_fuzz.h"

#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/minigames/garden/contextmenu.h"
#include "game/minigames/garden/dayevents.h"
#include "game/minigames/garden/minigamedizoze.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    wgfuzz_boot();
    wgfuzz_run({{DayEvents::kEventsFile, data, size}}, 17.0f, [&] {
        WGMiniGame *game = wgfuzz_newgame<WGMiniGame>();
        GameGlobals::getinstance()->mDizozeWorldFlag = (int32_t)(size & 1);
        // progress from the input's size; every announcement already made, so that
        // nothing is saved
        Profile *p = ProfileManager::getinstance()->GetCurrentProfile();
        for (int i = 0; i < Profile::NbMiniGame; i++)
            p->mMedals[i] = (int32_t)((size >> i) & 3);
        p->mDayEvents = 0x3ff;
        p->mWinterUnlockShown = 1;
        {
            MiniGameDizoze garden;
            garden.mMainScreen = new WGScreen;
            WGScreenDesc desc;
            desc.name = "HUD_Dizoze";
            garden.mMainScreen->Create(&desc);
            garden.mMainScreen->Display();
            garden.InitializeDayEvents();
            if (garden.mDayEvents.size() > (size_t)DayEvents::kMaxEvents)
                abort();
            for (DayEvent *e : garden.mDayEvents)
                if (e->mMiniGameId < 0 || e->mMiniGameId >= Profile::NbMiniGame)
                    abort();
            garden.CreateContextMenu();
            garden.ResetMenus();
            const size_t n = garden.mDayEvents.size();
            for (int frame = 0; frame < 100; frame++) {
                // stand on each marker in turn, then walk off
                if (n > 0 && frame % 10 < 6)
                    garden.mSavedAvatarPosition =
                        garden.mDayEvents[(size_t)frame / 10 % n]->GetPosition();
                else
                    garden.mSavedAvatarPosition = zo_vector3d(1.0e4f, 0.0f, 1.0e4f);
                garden.UpdateContextualMenu();
                if (garden.IsDogMenuClosed())
                    garden.OpenDogMenu();
                garden.ManageDayEventWidgets();
                garden.mMainScreen->Update();
            }
            garden.DeleteMenus();
            garden.DeleteDayEvents();
            if (game->GetEntityCount() != 0)
                abort();
            delete garden.mMainScreen;
            garden.mMainScreen = nullptr;
        }
        if (WGEntity::m_pModelArray)
            abort();
        delete game;
        delete ProfileManager::getexistinginstance();
        delete GameGlobals::getexistinginstance();
        delete WGScreenManager::getexistinginstance();
        delete WGSpriteSetManager::getexistinginstance();
        delete WGLoadingScreen::getexistinginstance();
        wgfuzz_freeinput();
    });
    return 0;
}
