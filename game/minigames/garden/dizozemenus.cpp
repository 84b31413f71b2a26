// The garden hub's two menus and its day events: the markers of this season placed from
// the events file, the game menu that opens over a marker in reach and offers the
// levels the profile has earned, the dog's menu (avatar, tutorial, season) and the
// callbacks of their items.
#include "game/minigames/garden/minigamedizoze.h"

#include <cmath>
#include <string>

#include "engine/data/zo_field.h"
#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/minigames/garden/contextmenu.h"
#include "game/minigames/garden/dayevents.h"
#include "game/minigames/garden/gardenentities.h"

namespace
{

// The avatar chooser's mini-game id.
constexpr int kAvatarChooserId = 11;
// Silver and gold medals together that open winter.
constexpr int kWinterMedals = 8;

// Null while no profile is current. Callers check for that and fall back to level 0 or to zero
// counts.
Profile *profile()
{
    return ProfileManager::getinstance()->GetCurrentProfile();
}

void playOnce(const char *name)
{
    WGSoundManager::getinstance()->PlaySound(name, 0, 0, 1.0f, 0, nullptr, 0.0f);
}

// Distance in the x-z plane only, so a difference in height never puts a marker or the dog out of
// reach. From (0, -100, 0) to (3, 50, 4) it gives 5.
float groundDistance(const zo_vector3d &a, const zo_vector3d &b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// One row of the menu tables in CreateContextMenu. The widget name is read for the three level
// items only; the dog's rows leave it null.
struct ItemLook {
    const char *icon, *rollover, *disable, *widget;
    WGWidgetCallBack callback;
};

// The entry and exit sounds shared by the six items: one entry sound until some item
// is left.
void hoverSound(MiniGameDizoze *garden, WGEventType type)
{
    // The flag lives on the garden, not on the item. If the cursor enters a second item before the
    // exit from the first arrives, that entry is silent, the exit clears the flag, and the later
    // exit from the second item is silent too.
    if (type == WG_EVENT_ENTER && !garden->mCursorOverItem) {
        playOnce("S_MENU_EMPTY_CLICK");
        garden->mCursorOverItem = true;
    } else if (type == WG_EVENT_EXIT && garden->mCursorOverItem) {
        playOnce("S_MENU_EMPTY_CLICK");
        garden->mCursorOverItem = false;
    }
}

// Shared by the three level callbacks. The press only records the level in the selected marker and
// raises the launch request; nothing is started here, so the selection must stay valid until
// GetSelectedEventId and GetSelectedEventLevel have been read.
int levelPressed(MiniGameDizoze *garden, WGEventType type, int level)
{
    hoverSound(garden, type);
    if (type == WG_EVENT_PRESS) {
        playOnce("S_MENU_CURSOR_OVER");
        if (garden->mSelectedEvent)
            garden->mSelectedEvent->mChosenLevel = level;
        garden->mMiniGameLaunchRequested = true;
    }
    return 1;
}

// Fills the counts in the order that MeetsRequirements indexes: none, bronze, silver, gold.
// Without a profile all four stay 0, so only entries whose requirements are all 0 or less can
// pass.
void achievements(int32_t counts[4])
{
    counts[0] = counts[1] = counts[2] = counts[3] = 0;
    if (Profile *p = profile()) {
        int none, bronze, silver, gold;
        p->GetAchievementCount(none, bronze, silver, gold);
        counts[0] = none;
        counts[1] = bronze;
        counts[2] = silver;
        counts[3] = gold;
    }
}

} // namespace

// ---- day events ----

void MiniGameDizoze::InitializeDayEvents()
{
    // Needs LoadWorld to have run, because the season compared below is the world flag set there.
    // A missing events file leaves the garden without markers.
    zo_tfield *field = WGUtils::CreateFieldFromFile(DayEvents::kEventsFile);
    if (!field)
        return;
    // The count the file declares, held within 0..256. It includes entries that are skipped for
    // their mini-game id, season or requirements, so it can exceed the size of mDayEvents.
    mNbEvents = (uint32_t)DayEvents::ReadEventCount(field);
    const int32_t season = GameGlobals::getinstance()->mDizozeWorldFlag;
    int32_t counts[4];
    achievements(counts);
    Profile *p = profile();
    // Requirements are cumulative from gold downwards. With counts {6, 2, 1, 1} a requirement {10,
    // 2, 1, 0} is met: gold 1 >= 0, silver or better 2 >= 1, bronze or better 4 >= 2, all 10 >=
    // 10.
    for (const DayEventEntry &e : DayEvents::ReadEntries(field)) {
        if (e.season != season || !DayEvents::MeetsRequirements(e.requirement, counts))
            continue;
        // The profile's best level picks the marker's model, so a marker keeps the look it had at
        // creation until the events are built again.
        DayEvent *event = new DayEvent(p ? p->GetLevel(e.miniGameId) : 0);
        event->Init(e.position, 0, 0, 0);
        event->mMiniGameId = e.miniGameId;
        mDayEvents.push_back(event);
        // One bit per mini-game in the profile's mask. ReadEntry has already rejected ids outside
        // 0..9, which keeps the shift within the word; id 3 gives 8.
        const uint32_t bit = 1u << e.miniGameId;
        if (DayEvents::IsAnnounced(e.requirement) && p && !(p->mDayEvents & bit)) {
            // announced once per profile; a later event of the file wins the announcement
            p->mDayEvents |= bit;
            // Saved as soon as the bit is set, so the announcement does not come back after a
            // restart.
            ProfileManager::getinstance()->Save();
            mAnnouncedEvent = event;
            // Start replaces the state with eStateNoDayEvent only when no marker was placed, so an
            // announcement made here survives it.
            mState = eStateNewMiniGame;
        }
    }
    zo_field_free(field);
}

// Each record gives up its entity first, because the DayEvent destructor leaves the entity alone.
// The announced and selected pointers refer to records of this list and must be cleared with it;
// afterwards the id getters return -1.
void MiniGameDizoze::DeleteDayEvents()
{
    for (DayEvent *event : mDayEvents) {
        event->DeleteEntity();
        delete event;
    }
    mDayEvents.clear();
    mAnnouncedEvent = nullptr;
    mSelectedEvent = nullptr;
}

// True when at least one marker was really placed, whatever count the file declares.
bool MiniGameDizoze::HasDayEvents() const
{
    return !mDayEvents.empty();
}

// The origin stands for no announcement, so GetAnnouncedEventId is the one to ask whether there is
// one.
zo_vector3d MiniGameDizoze::GetAnnouncedEventPosition() const
{
    return mAnnouncedEvent ? mAnnouncedEvent->GetPosition() : zo_vector3d(0.0f, 0.0f, 0.0f);
}

int MiniGameDizoze::GetAnnouncedEventId() const
{
    return mAnnouncedEvent ? mAnnouncedEvent->mMiniGameId : -1;
}

// Returns -1 until ManageDayEventWidgets has found a marker in reach, and again after
// DeleteDayEvents.
int MiniGameDizoze::GetSelectedEventId() const
{
    return mSelectedEvent ? mSelectedEvent->mMiniGameId : -1;
}

// Returns 0 without a selection, which is also the bronze level. Check GetSelectedEventId for -1
// to tell the two apart.
int MiniGameDizoze::GetSelectedEventLevel() const
{
    return mSelectedEvent ? mSelectedEvent->mChosenLevel : 0;
}

// ---- the menus ----

void MiniGameDizoze::CreateContextMenu()
{
    // Makes a repeated call replace the menus instead of leaking the earlier pair.
    DeleteMenus();
    // One description serves all six items, so a field that is not set again carries over from the
    // item before.
    ContextualMenuItemDesc desc;
    mGameMenu = new ContextualMenu("GameMenu", mMainScreen, ContextualMenu::eList);
    const ItemLook levels[3] = {
        {"BronzeMenuBtnEnable", "BronzeMenuBtnRollover", "MenuBtnDisable", "BronzeBtnDisable",
         &ContextMenuBronzeCallback},
        {"SilverMenuBtnEnable", "SilverMenuBtnRollover", "MenuBtnDisable", "SilverBtnDisable",
         &ContextMenuSilverCallback},
        {"GoldMenuBtnEnable", "GoldMenuBtnRollover", "MenuBtnDisable", "GoldBtnDisable",
         &ContextMenuGoldCallback},
    };
    // Addresses of the members, so that the loop can fill them. The index is the level: row 0, 1
    // and 2 must match the levels their callbacks pass to levelPressed.
    ContextualMenuItem **items[3] = {&mBronzeItem, &mSilverItem, &mGoldItem};
    desc.hasMedal = true;
    for (int l = 0; l < 3; l++) {
        desc.SetIcon(levels[l].icon);
        desc.SetIconRollover(levels[l].rollover);
        desc.SetIconDisable(levels[l].disable);
        desc.name = levels[l].widget;
        *items[l] = mGameMenu->AddItem(nullptr, &desc);
        (*items[l])->SetButtonCallBack(levels[l].callback, this);
    }

    // the description goes on from the level items: the widget name stays the gold one
    mDogMenu = new ContextualMenu("DogMenu", mMainScreen, ContextualMenu::eRadial);
    const ItemLook dog[3] = {
        {"PersoMenuBtnEnable", "PersoMenuBtnRollover", "PersoMenuBtnDisable", nullptr,
         &DogMenuChangeAvatarCallBack},
        {"JewelMenuBtnEnable", "JewelMenuBtnRollover", "JewelMenuBtnEnable", nullptr,
         &DogMenuChangeTutorialCallBack},
        {"SeasonMenuBtnEnable", "SeasonMenuBtnRollover", "SeasonMenuBtnDisable", nullptr,
         &DogMenuChangeSeasonCallBack},
    };
    // Ends up as the last item added. The season row must therefore stay last in the table above,
    // or the lock below falls on another item.
    ContextualMenuItem *season = nullptr;
    desc.hasMedal = false;
    for (const ItemLook &look : dog) {
        desc.SetIcon(look.icon);
        desc.SetIconRollover(look.rollover);
        desc.SetIconDisable(look.disable);
        ContextualMenuItem *item = mDogMenu->AddItem(nullptr, &desc);
        item->SetButtonCallBack(look.callback, this);
        season = item;
    }

    int32_t counts[4];
    achievements(counts);
    // Five silver and three gold medals make 8 and leave the item enabled; four and three make 7
    // and disable it.
    if (counts[2] + counts[3] < kWinterMedals) {
        season->AddFlag(ContextualMenuItem::Disabled);
    } else if (Profile *p = profile()) {
        // The flag is saved with the profile, so the winter unlock state is entered once and not
        // each time the menus are built.
        if (!p->mWinterUnlockShown) {
            p->mWinterUnlockShown = 1;
            ProfileManager::getinstance()->Save();
            mState = eStateWinterUnlock;
        }
    }
}

// Can be called repeatedly, since deleting null does nothing; CreateContextMenu, Clear and the
// destructor all rely on that. The level items were obtained from the game menu, so their pointers
// are dropped along with it.
void MiniGameDizoze::DeleteMenus()
{
    delete mGameMenu;
    delete mDogMenu;
    mGameMenu = nullptr;
    mDogMenu = nullptr;
    mBronzeItem = mSilverItem = mGoldItem = nullptr;
}

void MiniGameDizoze::ResetMenus()
{
    if (mGameMenu)
        mGameMenu->Reset();
    if (mDogMenu)
        mDogMenu->Reset();
}

// A menu that was not created counts as closed, so callers need no null check of their own.
bool MiniGameDizoze::IsDogMenuClosed() const
{
    return !mDogMenu || mDogMenu->GetState() == ContextualMenu::eClosed;
}

void MiniGameDizoze::OpenDogMenu()
{
    if (mDogMenu)
        mDogMenu->Open();
}

// Moves, updates and closes both menus. Opening the game menu is left to ManageDayEventWidgets,
// which also sets the anchor used here.
void MiniGameDizoze::UpdateContextualMenu()
{
    WGCamera *camera = g_pMiniGame ? g_pMiniGame->mCamera : nullptr;
    // Before the avatar is loaded or after it is unloaded, the saved position stands in for it.
    const zo_vector3d avatar = mAvatar ? mAvatar->GetPosition() : mSavedAvatarPosition;
    struct Placed {
        ContextualMenu *menu;
        zo_vector3d anchor;
    } menus[2] = {{mGameMenu, mMenuAnchor},
                  {mDogMenu, mDog ? mDog->GetPosition() : zo_vector3d(0.0f, 0.0f, 0.0f)}};
    for (const Placed &m : menus) {
        if (!m.menu)
            continue;
        // The anchor is a point in the world, so it is projected again on each call to keep the
        // menu over it while the camera moves.
        m.menu->SetPosition(WGUtils::Convert3DPositionToScreenPosition(camera, m.anchor));
        m.menu->Update();
        const int state = m.menu->GetState();
        // The cursor fades along with the menu: a progress of 0.5 gives an alpha of 127. Init
        // starts the cursor at alpha 0. If both menus are moving at once, the dog menu's value is
        // the one that stays, as it is handled last.
        if (state == ContextualMenu::eOpening || state == ContextualMenu::eClosing)
            WGCursor::getinstance()->SetAlpha((int)(255.0f * m.menu->GetProgress()), 0);
        // Only a fully open menu is closed for distance. If the avatar walks away while the menu
        // is still opening, it closes on a later call, once it has reached the open state.
        if (state == ContextualMenu::eOpen && groundDistance(avatar, m.anchor) > mReachDistance)
            m.menu->Close();
    }
}

// Looks for a marker in reach while the game menu is closed and prepares the menu for it. The
// level items are set and cleared together with mGameMenu, so the one check covers them too.
void MiniGameDizoze::ManageDayEventWidgets()
{
    if (!mGameMenu)
        return;
    const zo_vector3d avatar = mAvatar ? mAvatar->GetPosition() : mSavedAvatarPosition;
    Profile *p = profile();
    for (DayEvent *event : mDayEvents) {
        const zo_vector3d at = event->GetPosition();
        if (groundDistance(avatar, at) > mReachDistance ||
            mGameMenu->GetState() != ContextualMenu::eClosed)
            continue;
        // the menu is set up for the first marker in reach, and a level press starts
        // that marker's mini-game
        mSelectedEvent = event;
        const int id = event->mMiniGameId;
        mGameMenu->SetMinigameSpriteSet(("MiniGameSpriteSet_" + std::to_string(id)).c_str());
        mGameMenu->SetMinigameName(id);
        // The loop below only adds the Disabled flag, so flags left by the previous marker must be
        // removed first. Otherwise a marker at gold would keep the locks of one never won. Bronze
        // is never disabled.
        mSilverItem->RemoveFlag(ContextualMenuItem::Disabled);
        mGoldItem->RemoveFlag(ContextualMenuItem::Disabled);
        // A best level of 1 shows the bronze medal, leaves silver selectable and disables gold; a
        // best level of 2 shows two medals and disables nothing.
        const DayEvents::LevelItemSetup setup = DayEvents::GameMenuSetup(p ? p->GetLevel(id) : 0);
        ContextualMenuItem *items[3] = {mBronzeItem, mSilverItem, mGoldItem};
        for (int l = 0; l < 3; l++) {
            items[l]->SetStatus(setup.medal[l]);
            if (setup.disabled[l])
                items[l]->AddFlag(ContextualMenuItem::Disabled);
        }
        // A copy of the marker's position: UpdateContextualMenu both draws the menu there and
        // measures the avatar's distance from it.
        mMenuAnchor = at;
        mGameMenu->Open();
    }
}

// ---- the items' callbacks ----

int MiniGameDizoze::ContextMenuBronzeCallback(WGWidget *, WGEventType type, WGInput::eButtons,
                                              void *garden)
{
    // The data pointer is the garden handed to SetButtonCallBack in CreateContextMenu, and the
    // cast depends on it.
    return levelPressed(static_cast<MiniGameDizoze *>(garden), type, 0);
}

int MiniGameDizoze::ContextMenuSilverCallback(WGWidget *, WGEventType type, WGInput::eButtons,
                                              void *garden)
{
    return levelPressed(static_cast<MiniGameDizoze *>(garden), type, 1);
}

int MiniGameDizoze::ContextMenuGoldCallback(WGWidget *, WGEventType type, WGInput::eButtons,
                                            void *garden)
{
    return levelPressed(static_cast<MiniGameDizoze *>(garden), type, 2);
}

int MiniGameDizoze::DogMenuChangeAvatarCallBack(WGWidget *, WGEventType type, WGInput::eButtons,
                                                void *data)
{
    MiniGameDizoze *garden = static_cast<MiniGameDizoze *>(data);
    hoverSound(garden, type);
    if (type != WG_EVENT_PRESS)
        return 1;
    playOnce("S_MENU_CURSOR_OVER");
    // Tells Unload that the garden is left for another mini-game, in the same way as a level
    // launch.
    garden->mAvatarChangeRequested = true;
    // the chooser starts after the screen's dispatch: starting it here would clear the
    // garden's menus and screen while the dispatch walks them
    if (MiniGame *chooser = CoreGame::CreateMiniGame(kAvatarChooserId, 0)) {
        // Both listeners are attached before the start is requested, so they are in place when the
        // chooser runs.
        chooser->AddListener(new MiniGame::MiniGameEventListener(*garden));
        chooser->AddListener(new MiniGameDizozeEventListener(garden));
        garden->RequestStartChild(chooser);
    }
    return 1;
}

int MiniGameDizoze::DogMenuChangeSeasonCallBack(WGWidget *, WGEventType type, WGInput::eButtons,
                                                void *data)
{
    MiniGameDizoze *garden = static_cast<MiniGameDizoze *>(data);
    hoverSound(garden, type);
    if (type != WG_EVENT_PRESS)
        return 1;
    int32_t counts[4];
    achievements(counts);
    if (counts[1] + counts[2] + counts[3] >= kWinterMedals) {
        playOnce("S_MENU_CURSOR_OVER");
        // A toggle: a second press before the request is acted on takes it back.
        garden->mSeasonChangeRequested = !garden->mSeasonChangeRequested;
    }
    return 1;
}

int MiniGameDizoze::DogMenuChangeTutorialCallBack(WGWidget *, WGEventType type, WGInput::eButtons,
                                                  void *data)
{
    MiniGameDizoze *garden = static_cast<MiniGameDizoze *>(data);
    hoverSound(garden, type);
    // Acts on the release, while the other five items act on the press.
    if (type != WG_EVENT_RELEASE)
        return 1;
    playOnce("S_MENU_CURSOR_OVER");
    garden->mTutorialRequested = true;
    return 1;
}
