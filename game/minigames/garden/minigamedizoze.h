// The garden hub, game mode -1: the player walks an avatar through the garden world of
// the profile's season, opens a marker's menu to play a mini-game at a level, talks to
// the dog, and comes back to unlocked improvements, new markers, winter and the end of
// the game. The garden is the main menu's child and the parent of every mini-game it
// starts; between two of its runs it keeps what it needs in the profile, in GameGlobals
// and in the fields its unloading leaves alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/we_string.h"
#include "framework/wg_vector.h"
#include "framework/wg_widget.h"
#include "game/core/minigame.h"

class Butterfly;
class Character;
class ContextualMenu;
class ContextualMenuItem;
class DayEvent;
class Dog;
class Plant;
class TransparentObject;
class WEPicture;
class WGCamera;
class WGImage;
class WGLabel;
class WGWidget;
struct zo_tobj3d;

// A plant of the garden: the record outlives the entity, which each load makes anew.
struct PlantInfo {
    Plant *mPlant = nullptr;
    zo_vector3d mPosition;
    int32_t mPlantType = 0;
};

class MiniGameDizoze : public MiniGame
{
public:
    static constexpr char source[] = "minigamedizoze.h";
    static constexpr char kSummerFile[] = "config/MiniGame/dizoze/dizoze.cfg";
    static constexpr char kWinterFile[] = "config/MiniGame/dizoze/gardenwinter.cfg";
    static constexpr char kGameplayFile[] = "config/MiniGame/gameplay/dizoze.cfg";
    static constexpr char kDogModel[] = "config/Characters/chien_Model.cfg";
    static constexpr char kOccludersFile[] = "config/VisibilityOccludingEntity.cfg";

    enum EState {
        eStateStart = 0,
        eStateTutorial = 1,
        eStateUnlockable = 2,
        eStateNewMiniGame = 3,
        eStateWinterUnlock = 4,
        eStateGame = 5,
        eStateCameraOnPlayer = 6,
        eStateExitConfirmation = 7,
        eStateEndMessage = 8,
        eStateEndMessageShown = 9,
        eStateLeave = 10,
        eStateNoDayEvent = 11,
    };
    enum { NbButterfly = 6, NbLookAhead = 10, NbUnlockable = 10, LastTutorialPage = 8 };

    static const char *const mUnlockModelName[NbUnlockable];
    static const char *const mUnlockName[NbUnlockable];
    static const char *const mMinigameName[NbUnlockable];
    // (221, 182, the driver's nearest depth + 16), set at program start.
    static zo_vector3d TUTORIAL_BUTTON_POSITION;

    // Bound to the garden and added to every child it starts: the child's end brings
    // the garden back, a planting event records a plant at the open marker.
    class MiniGameDizozeEventListener : public EventDispatcher::EventListener
    {
    public:
        explicit MiniGameDizozeEventListener(MiniGameDizoze *garden) : mGarden(garden) {}
        int OnEventMiniGameEnd(const Event &event) override;
        void OnEventPlanted(const Event &event) override;

    private:
        MiniGameDizoze *mGarden;
    };

    MiniGameDizoze();
    ~MiniGameDizoze() override;

    void Load() override;
    void Unload() override;
    void InitLocalValues() override {}
    void Restart() override {}
    void Start() override;
    void Init() override;
    void CreateScreens(const char *name) override;
    void Update() override;
    void Render() override;
    void Clear() override;
    void LoadWorld() override;
    void PreRenderCallback(zo_actor *) override {}
    void PostRenderCallback(zo_actor *) override {}
    int GetMiniGameId() override { return -1; }
    Character *GetCharacter(PlayerIds::ePlayerId player) override;

    // The world file named by the garden file's "LevelFile": its directory, its name
    // cut at the first "." and "_wii.wld"; empty when the key is missing or empty.
    static WEString GetWorldPath(const char *gardenFile);
    // Profile season 1 is winter; anything else is summer.
    static bool IsWinter();

    void SetConfigFile();
    void CreateButterflies();
    void InitButterflyStations();
    void UpdateButterflies();
    // A random point of the butterflies' flying zone (three draws: angle, radius, height).
    zo_vector3d GetRandomButterflyStation() const;
    void CreatePlants();
    void HideUnlockable(const char *modelName);
    void EnablePhysicOnUnlockable(const char *modelName);
    void UpdateCameraOnPlayer();
    void PlaceCamera();
    // Widens the garden's field of view from its own one just enough for the avatar to
    // stand inside the picture with a margin, as the camera held at its limits by the
    // edges of the walk would otherwise lose it; back to its own one when it need not.
    void FitViewToAvatar(const WGCamera *camera);

    // Scene actions.
    void InitTutorial();
    void StartEndOfGame();

    // The frame's parts.
    void ManageBackToMenuLabel();
    void UpdateStart();
    void UpdateTutorial();
    void GoToNextTutorialPage();
    void UpdateUnlockable();
    void UpdateNewMiniGame();
    void UpdateWinterUnlock();
    void UpdateGame();
    void UpdateExitConfirmation();
    void UpdateEndMessage();
    void UpdateEndMessageShown();
    void UpdateLeave();
    void UpdateNoDayEvent();
    void CreateFirstUnlockMessage(const WEString &textId);
    void CreateSecondUnlockMessage(const WEString &textId);

    // The menus and the day-event markers (their own files).
    void InitializeDayEvents();
    void CreateContextMenu();
    void UpdateContextualMenu();
    void ManageDayEventWidgets();
    // The menus' item callbacks, after the menu's own handling; user data: the garden.
    // Each answers 1.
    static int ContextMenuBronzeCallback(WGWidget *, WGEventType, WGInput::eButtons, void *);
    static int ContextMenuSilverCallback(WGWidget *, WGEventType, WGInput::eButtons, void *);
    static int ContextMenuGoldCallback(WGWidget *, WGEventType, WGInput::eButtons, void *);
    static int DogMenuChangeAvatarCallBack(WGWidget *, WGEventType, WGInput::eButtons, void *);
    static int DogMenuChangeSeasonCallBack(WGWidget *, WGEventType, WGInput::eButtons, void *);
    static int DogMenuChangeTutorialCallBack(WGWidget *, WGEventType, WGInput::eButtons, void *);
    // What the garden's own frame needs of them.
    void ResetMenus();
    void DeleteMenus();
    bool IsDogMenuClosed() const;
    void OpenDogMenu();
    void DeleteDayEvents();
    bool HasDayEvents() const;
    // The announced marker's position and mini-game id; (0, 0, 0) and -1 without one.
    zo_vector3d GetAnnouncedEventPosition() const;
    int GetAnnouncedEventId() const;
    // The selected marker's mini-game id and chosen level; -1 and 0 without one.
    int GetSelectedEventId() const;
    int GetSelectedEventLevel() const;

    // The object of that name in the scene of sector 0 of the running level; null when
    // there is none.
    static zo_tobj3d *FindWorldObject(const char *name);
    // The model names of an unlock value: "a" gives one, "a,b" two.
    static std::vector<std::string> SplitModelNames(const char *value);

    zo_vector3d mButterflyCenter;
    float mButterflyRadius = 0.0f;
    float mButterflyHeight = 0.0f;
    int32_t mState = eStateStart;
    zo_vector3d mCameraOffset;
    std::vector<Butterfly *> mButterflies; // owned through the entity list
    ContextualMenu *mGameMenu = nullptr;   // owned
    ContextualMenu *mDogMenu = nullptr;    // owned
    zo_vector3d mMenuAnchor;
    std::vector<DayEvent *> mDayEvents; // owned, file order
    Dog *mDog = nullptr;                // owned through the entity list
    float mReachDistance = 180.0f;
    DayEvent *mAnnouncedEvent = nullptr;
    DayEvent *mSelectedEvent = nullptr;
    WGLabel *mTutorialLabel = nullptr;
    WGImage *mTutorialBox = nullptr;
    WGImage *mButtonA = nullptr;
    ContextualMenuItem *mBronzeItem = nullptr;
    ContextualMenuItem *mSilverItem = nullptr;
    ContextualMenuItem *mGoldItem = nullptr;
    bool mSeasonChangeRequested = false;
    bool mMiniGameLaunchRequested = false;
    bool mAvatarChangeRequested = false;
    bool mTutorialRequested = false;
    Character *mAvatar = nullptr; // owned through the entity list
    zo_vector3d mSavedAvatarPosition;
    zo_vector3d mSavedAvatarFacing;
    float mCameraTargetDistance = 0.0f;
    // The garden's own field of view (degrees, from the gameplay file; 0 keeps the
    // engine's), applied while the garden plays; the engine's field of view it replaced
    // (engine angle units, 0 when none is held), given back by Unload.
    float mCameraFov = 0.0f;
    int32_t mSavedFov = 0;
    WEString mSpriteSetListPath;
    WEString mSoundListPath;
    WEString mFontListPath;
    std::vector<PlantInfo *> mPlants; // owned, insertion order
    uint32_t mNbEvents = 0;
    int32_t mTutorialPage = 1;
    bool mTutorialFinished = false;
    bool mTutorialShown = false;
    bool mConfirmationShown = false;
    bool mCursorOverItem = false;
    TransparentObject *mUnlockFader = nullptr; // owned
    WEPicture *mFirstBoard = nullptr;          // owned
    WEPicture *mSecondBoard = nullptr;         // owned
    WGLabel *mFirstLabel = nullptr;
    WGLabel *mSecondLabel = nullptr;
    WGImage *mConfirmationA = nullptr;
    WGLabel *mConfirmationYes = nullptr;
    WGLabel *mConfirmationNo = nullptr;
    WGImage *mConfirmationB = nullptr;
    WGLabel *mBackToMenuLabel = nullptr;
    WGImage *mBackToMenuImage = nullptr;
    float mHintTimer = 0.0f; // seconds
    std::vector<zo_vector3d> mLookAhead;

private:
    void DeleteButterflies();
    void DeletePlants(bool records);
    void DeleteAnnouncement();
    void ShowTutorialPanel();
    void HideTutorialPanel();
    void ShowConfirmation(bool show);
    void RemoveWidget(WGWidget *&widget);
    // The widgets of the panel and the confirmation, in the screen's order.
    void CreateHud();
};
