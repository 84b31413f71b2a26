// The garden hub's frame: the back-to-menu hint, the twelve states (start, tutorial,
// the three announcements, walking, the scripted scenes, the exit confirmation, the
// end of the game and the garden without markers), the HUD they share, and the
// listener that brings the garden back when a child ends.
#include "game/minigames/garden/minigamedizoze.h"

#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/classes/zo_driver.h"
#include "framework/we_picture.h"
#include "framework/wg_camera.h"
#include "framework/wg_image.h"
#include "framework/wg_input.h"
#include "framework/wg_label.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/dizozeapp.h"
#include "game/core/dizozegame.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/core/scenecontroller.h"
#include "game/core/transparentobject.h"
#include "game/minigames/garden/gardenentities.h"
#include "platform/sdk/vi.h"

namespace
{

// The page counter starts at 1, so page n shows entry n - 1; page 8 (LastTutorialPage) has no
// entry and only marks the end.
const char *const kTutorialPages[] = {"GL_SP_HELP1", "GL_SP_HELP2", "GL_SP_HELP3", "GL_SP_HELP4",
                                      "GL_SP_HELP5", "GL_SP_HELP6", "GL_SP_HELP7"};
const Color kPanelColour = {60, 32, 3, 255};
// The camera must come closer than this to its desired position before an announcement shows its
// first line.
const float kAnnouncementReach = 350.0f;
// Screen units kept free inside each side of an unlock board.
const float kUnlockBoardMargin = 6.0f;

Profile *profile()
{
    return ProfileManager::getinstance()->GetCurrentProfile();
}

// The camera is that of the running g_pMiniGame, so it can be null; announcementFrame then skips
// both the camera move and the wait for its arrival.
WGCamera *hostcamera()
{
    return g_pMiniGame ? g_pMiniGame->mCamera : nullptr;
}

// Depths are counted from the driver's near limit, and a smaller offset lies nearer to the viewer:
// the back-to-menu image uses 23 and the label on top of it 17.
float depth(float d)
{
    return zo_driver::getznearlimit() + d;
}

void playOnce(const char *name)
{
    WGSoundManager::getinstance()->PlaySound(name, 0, 0, 1.0f, 0, nullptr, 0.0f);
}

int buttonState(int button)
{
    return WGInput::getinstance()->GetButtonState(button, 0);
}

bool releasedA()
{
    return DizozeGame::GetControllerInput(0, WGInput::A, WEInputDevice::ButtonState::JustReleased);
}

bool pressedA()
{
    return DizozeGame::GetControllerInput(0, WGInput::A, WEInputDevice::ButtonState::JustPressed);
}

// Height is ignored, so a slope between the avatar and the dog does not change whether the dog
// counts as within reach.
float groundDistance(const zo_vector3d &a, const zo_vector3d &b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float distance(const zo_vector3d &a, const zo_vector3d &b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A null widget is skipped, so the states can call this without checking each member first.
void show(WGWidget *w, bool on)
{
    if (w)
        w->SetVisible(on ? 1 : 0);
}

// The name also serves as the sprite name. The image starts hidden, and the state that needs it
// makes it visible.
WGImage *makeImage(WGScreen *screen, const char *name, zo_vector2d size, float x, float y, float z)
{
    WGImageDesc desc;
    desc.name = name;
    desc.spriteName = name;
    desc.width = size.x;
    desc.height = size.y;
    desc.x = x;
    desc.y = y;
    desc.z = z;
    WGImage *image = new WGImage;
    image->Create(&desc);
    image->SetVisible(0);
    if (screen)
        screen->AddWidget(image);
    return image;
}

WGLabel *makePanelLabel(WGScreen *screen, const char *name, const char *textId, zo_vector2d size,
                        float x, float y, float z, int multiLine)
{
    WGLabelDesc desc;
    desc.name = name;
    desc.textID = textId;
    desc.fontName = "FontName";
    desc.fontSize = zo_vector2d(10.0f, 10.0f);
    desc.r = kPanelColour.r;
    desc.g = kPanelColour.g;
    desc.b = kPanelColour.b;
    desc.a = kPanelColour.a;
    desc.multiLine = multiLine;
    desc.shadow = 0;
    desc.width = size.x;
    desc.height = size.y;
    desc.x = x;
    desc.y = y;
    desc.z = z;
    WGLabel *label = new WGLabel;
    label->Create(&desc);
    label->SetVisible(0);
    if (screen)
        screen->AddWidget(label);
    return label;
}

} // namespace

// ---- the HUD ----

void MiniGameDizoze::CreateScreens(const char *)
{
    // A second call (the hosting game's start makes the root mode's screens twice)
    // replaces the screen and the widgets on it: the menus built on the old one go first.
    DeleteMenus();
    // The base call has to come before CreateHud, which puts its widgets on mMainScreen and uses
    // that pointer without a null check.
    MiniGame::CreateScreens("HUD_Dizoze");
    CreateContextMenu();
    CreateHud();
}

// Builds every widget hidden; the states later only show, move or retext them. The order matters
// because later widgets take their place from earlier ones: the tutorial label from the box, the
// "no" label from the "yes" label's height, and the B image from the "no" label.
void MiniGameDizoze::CreateHud()
{
    WGScreen *screen = mMainScreen;
    mBackToMenuImage = makeImage(screen, "BackToMainMenuLabel", zo_vector2d(125.0f, 20.0f), -2.5f,
                                 230.0f, depth(23));
    {
        WGLabelDesc desc;
        desc.name = "BackToMainMenuLabel";
        desc.textID = "MAINMEBT";
        desc.fontName = "FontGeneral";
        desc.fontSize = zo_vector2d(8.0f, 11.0f);
        desc.r = 52;
        desc.g = 59;
        desc.b = 65;
        desc.symbolSpacing = -2.5f;
        desc.shadow = 0;
        desc.width = 100.0f;
        desc.height = 20.0f;
        desc.x = 5.0f;
        desc.y = 230.0f;
        desc.z = depth(17);
        mBackToMenuLabel = new WGLabel;
        mBackToMenuLabel->Create(&desc);
        mBackToMenuLabel->SetVisible(0);
        screen->AddWidget(mBackToMenuLabel);
        // The alignment is kept only for the vertical centre, since the next call replaces the
        // horizontal position with a fixed x of 20.
        mBackToMenuLabel->AlignTo(mBackToMenuImage, ALIGN_CENTER, 0.0f, 0.0f);
        mBackToMenuLabel->SetX(20.0f);
    }
    // The real size is converted to screen units first, as the layout works in a space 256 units
    // wide and high. The box is centred across it, with its lower edge 10 units above the bottom.
    const zo_vector2d boxSize = WGUtils::GetUnitSizeFromRealSize(zo_vector2d(645.0f, 130.0f));
    mTutorialBox = makeImage(screen, "Tutorial_Text_Box", boxSize, 0.5f * (256.0f - boxSize.x),
                             256.0f - boxSize.y - 10.0f, depth(17));
    mButtonA = makeImage(
        screen, "ButtonA", WGUtils::GetUnitSizeFromRealSize(zo_vector2d(39.0f, 39.0f)),
        TUTORIAL_BUTTON_POSITION.x, TUTORIAL_BUTTON_POSITION.y, TUTORIAL_BUTTON_POSITION.z);
    // The text sits 46 units right of and 13 below the box's corner. UpdateExitConfirmation
    // repeats these offsets when it moves the box, so all three places must change together.
    const zo_vector2d box = mTutorialBox->GetPosition();
    mTutorialLabel = makePanelLabel(screen, "TutorialLabel", "GL_SP_HELP1",
                                    WGUtils::GetUnitSizeFromRealSize(zo_vector2d(450.0f, 115.0f)),
                                    box.x + 46.0f, box.y + 13.0f, depth(17) - 1.0f, 1);

    const zo_vector2d buttonSize = WGUtils::GetUnitSizeFromRealSize(zo_vector2d(26.0f, 28.0f));
    // This is the y the box takes once UpdateExitConfirmation has centred it, not its place at
    // this moment. The confirmation widgets are laid out for that position and are never moved
    // with the box.
    const float middleY = 0.5f * (256.0f - boxSize.y);
    const float ay = middleY + boxSize.y - buttonSize.y - 15.0f;
    mConfirmationA = makeImage(screen, "ConfirmationA", buttonSize, box.x + 46.0f, ay, depth(16));
    mConfirmationYes =
        makePanelLabel(screen, "ConfirmationYes", "M_YES",
                       WGUtils::GetUnitSizeFromRealSize(zo_vector2d(60.0f, 40.0f)),
                       mConfirmationA->GetX() + buttonSize.x + 5.0f, ay + 2.0f, depth(16), 0);
    mConfirmationYes->AdaptWidthAndHeight();
    mConfirmationNo =
        makePanelLabel(screen, "ConfirmationNo", "M_NO",
                       WGUtils::GetUnitSizeFromRealSize(zo_vector2d(50.0f, 40.0f)),
                       box.x + boxSize.x - 55.0f - WGUtils::GetUnitSizeFromRealWidth(26.0f),
                       mConfirmationYes->GetY(), depth(16), 0);
    // The width must be measured before the move below. The label is created with its x at the
    // intended right edge and then shifted left by its own width, so a longer translation grows to
    // the left and stays inside the box.
    mConfirmationNo->AdaptWidthAndHeight();
    mConfirmationNo->MoveTo(mConfirmationNo->GetX() - mConfirmationNo->GetWidth(),
                            mConfirmationNo->GetY());
    mConfirmationB = makeImage(screen, "ConfirmationB", buttonSize,
                               mConfirmationNo->GetX() - buttonSize.x - 5.0f, ay, depth(16));
}

// Ends an announcement and resets its pointers to null. announcementFrame takes null to mean "not
// created yet", so a pointer left set here would make the next announcement skip that step.
void MiniGameDizoze::DeleteAnnouncement()
{
    delete mUnlockFader;
    mUnlockFader = nullptr;
    delete mFirstBoard;
    mFirstBoard = nullptr;
    delete mSecondBoard;
    mSecondBoard = nullptr;
    // RemoveWidget takes a reference to a WGWidget pointer, which a WGLabel pointer cannot bind
    // to. It therefore works on these copies, and the members have to be cleared by hand
    // afterwards.
    WGWidget *first = mFirstLabel, *second = mSecondLabel;
    RemoveWidget(first);
    RemoveWidget(second);
    mFirstLabel = nullptr;
    mSecondLabel = nullptr;
}

// One line of the unlock announcement: its board fading in over `seconds` around
// (128, boardY), and its text fading in at `fadeSpeed` on the line at labelY. A text
// wider than its board is narrowed to fit inside it.
static void unlockMessage(WGScreen *screen, const WEString &textId, const char *name, float boardY,
                          float seconds, float labelY, float fadeSpeed, WEPicture **board,
                          WGLabel **label)
{
    const zo_vector2d glyph(15.0f, 25.0f);
    *board = new WEPicture;
    (*board)->SetSprite((char *)"UnlockBoard");
    (*board)->SetCenterPosition(zo_vector2d(128.0f, boardY));
    (*board)->SetAlpha(0);
    (*board)->SetZOrder(depth(19));
    (*board)->InitFade(true, seconds, 0, 255);
    WGLabelDesc desc;
    desc.name = name;
    desc.textID = textId;
    desc.fontName = "FontGeneral";
    desc.fontSize = glyph;
    desc.alignment = 1;
    // The label fades in by itself; announcementFrame polls its alpha and waits for 255 before it
    // goes on.
    desc.fadeIn = 1;
    desc.fadeSpeed = fadeSpeed;
    desc.italicOffset = -3.0f;
    desc.symbolSpacing = -2.5f;
    desc.shadow = 0;
    desc.x = 0.0f;
    desc.y = labelY;
    desc.z = depth(17);
    *label = new WGLabel;
    (*label)->Create(&desc);
    // the board's inner room: its width less the frame and the italic slant on each side
    const float room = (*board)->GetWidth() - 2.0f * kUnlockBoardMargin;
    // Each pass measures the text and scales only the glyph width by room / width. With a room of
    // 200 and a text of 250, a glyph 15 wide becomes 12 while its height stays 25. The width is
    // measured again after each change, and the loop stops at the first fit or after four passes.
    // A board without any room leaves the font alone.
    for (int i = 0; i < 4 && room > 0.0f; i++) {
        (*label)->AdaptWidthAndHeight();
        const float width = (*label)->GetWidth();
        if (width <= room)
            break;
        const zo_vector2d size = (*label)->GetCurrentCharSize();
        (*label)->SetFontSize(zo_vector2d(size.x * room / width, size.y));
    }
    (*label)->SetWidth(256.0f);
    if (screen)
        screen->AddWidget(*label);
}

void MiniGameDizoze::CreateFirstUnlockMessage(const WEString &textId)
{
    unlockMessage(mMainScreen, textId, "FirstUnlockLabel", 33.5f, 1.5f, 19.0f, 0.15f, &mFirstBoard,
                  &mFirstLabel);
}

void MiniGameDizoze::CreateSecondUnlockMessage(const WEString &textId)
{
    unlockMessage(mMainScreen, textId, "SecondUnlockLabel", 224.0f, 0.5f, 209.0f, 0.5f,
                  &mSecondBoard, &mSecondLabel);
}

// ---- the frame ----

void MiniGameDizoze::Update()
{
    // Runs before the state's own work, so it sees the state the previous frame ended in; on
    // leaving eStateGame the hint disappears one frame later.
    ManageBackToMenuLabel();
    switch (mState) {
    case eStateStart:
        UpdateStart();
        break;
    case eStateTutorial:
        UpdateTutorial();
        break;
    case eStateUnlockable:
        UpdateUnlockable();
        break;
    case eStateNewMiniGame:
        UpdateNewMiniGame();
        break;
    case eStateWinterUnlock:
        UpdateWinterUnlock();
        break;
    case eStateGame:
        UpdateGame();
        break;
    case eStateCameraOnPlayer:
        UpdateCameraOnPlayer();
        break;
    case eStateExitConfirmation:
        UpdateExitConfirmation();
        break;
    case eStateEndMessage:
        UpdateEndMessage();
        break;
    case eStateEndMessageShown:
        UpdateEndMessageShown();
        break;
    case eStateLeave:
        UpdateLeave();
        break;
    case eStateNoDayEvent:
        UpdateNoDayEvent();
        break;
    default:
        break;
    }
    MiniGame::Update();
    // Blocks until the next video retrace, which holds the garden to the display's rate.
    VIWaitForRetrace();
}

// The hint fades in during the first second, stays full until 11 s, fades out until 12 s and then
// remains hidden. At 0.2 s the alpha is 51, at 11.6 s it is 102. The timer advances only in
// eStateGame: another state hides the hint and pauses it, and walking again resumes it where it
// stopped.
void MiniGameDizoze::ManageBackToMenuLabel()
{
    bool visible = false;
    int alpha = 0;
    if (mState == eStateGame) {
        mHintTimer += float(zo_driver::gettimer()) / 1000.0f;
        const float t = mHintTimer;
        if (t < 1.0f) {
            visible = true;
            alpha = WGUtils::Round(255.0f * t);
        } else if (t < 11.0f) {
            visible = true;
            alpha = 255;
        } else if (t < 12.0f) {
            visible = true;
            alpha = WGUtils::Round(255.0f * (12.0f - t));
        }
    }
    for (WGWidget *w : {(WGWidget *)mBackToMenuLabel, (WGWidget *)mBackToMenuImage}) {
        if (!w)
            continue;
        w->SetVisible(visible ? 1 : 0);
        if (visible)
            w->SetAlpha(alpha);
    }
}

// Runs for one frame and picks the way in. mIntroPending is not cleared here but at the end of the
// tutorial, so a player who leaves before that point gets the intro scene again.
void MiniGameDizoze::UpdateStart()
{
    Profile *p = profile();
    if (p && p->mIntroPending) {
        SceneController::getinstance()->Initialize(WEString("IntroScene"));
        mState = eStateCameraOnPlayer;
    } else {
        mState = eStateGame;
    }
}

// Resets everything other states may have changed: the exit confirmation and the end message put
// their own text in this label, and announcements move the A image down to 213.
void MiniGameDizoze::ShowTutorialPanel()
{
    mState = eStateTutorial;
    if (mTutorialLabel) {
        mTutorialLabel->SetTextFromID(kTutorialPages[0], 1, 0, -1);
        mTutorialLabel->SetVisible(1);
    }
    show(mTutorialBox, true);
    show(mButtonA, true);
    if (mButtonA)
        mButtonA->MoveTo(221.0f, 182.0f);
    mTutorialPage = 1;
    mTutorialFinished = false;
}

void MiniGameDizoze::HideTutorialPanel()
{
    show(mTutorialLabel, false);
    show(mTutorialBox, false);
    show(mButtonA, false);
}

void MiniGameDizoze::InitTutorial()
{
    ShowTutorialPanel();
}

// Six calls lead from page 1 to page 7, each changing the text. The seventh reaches page 8, which
// leaves the last text in place and sets the flag that UpdateTutorial checks in the same frame.
void MiniGameDizoze::GoToNextTutorialPage()
{
    mTutorialPage++;
    if (mTutorialPage >= 2 && mTutorialPage <= 7) {
        if (mTutorialLabel)
            mTutorialLabel->SetTextFromID(kTutorialPages[mTutorialPage - 1], 1, 0, -1);
    } else if (mTutorialPage == LastTutorialPage) {
        mTutorialFinished = true;
    }
}

void MiniGameDizoze::UpdateTutorial()
{
    // The dog menu's request only changes mState, so the panel is opened here on the state's first
    // frame. After InitTutorial, which has already opened it, this merely resets it to page 1. The
    // flag is cleared at the end so that the tutorial can be opened again.
    if (!mTutorialShown) {
        mTutorialShown = true;
        ShowTutorialPanel();
    }
    if (releasedA()) {
        playOnce("S_MENU_CURSOR_OVER");
        GoToNextTutorialPage();
    }
    if (mTutorialFinished) {
        HideTutorialPanel();
        if (Profile *p = profile())
            p->mIntroPending = 0;
        ProfileManager::getinstance()->Save();
        mState = eStateGame;
        mTutorialShown = false;
    }
}

// Does nothing unless the profile still has the final scene pending; otherwise the next frame
// shows the end message.
void MiniGameDizoze::StartEndOfGame()
{
    Profile *p = profile();
    if (p && p->mFinalScenePending)
        mState = eStateEndMessage;
}

// One frame of an announcement focused on F with the second line T; answers false once
// the announcement is over (A released) or cannot go on.
static bool announcementFrame(MiniGameDizoze &g, const zo_vector3d &focus, const char *second,
                              zo_tobj3d *object)
{
    // Each stage waits for the one before: camera within reach, first line fully visible, then
    // second line, sound and object fade. The early returns of true mean that A is ignored until
    // the second line exists. From then on a release ends the announcement, even if the A image is
    // not yet shown.
    WGCamera *camera = hostcamera();
    if (camera) {
        camera->mConstraint.mDesiredPosition = focus + g.mCameraOffset;
        camera->Update();
    }
    // Created on the first frame but updated only once the second line exists, so the object's
    // fade waits for the camera and the text.
    if (object && !g.mUnlockFader)
        g.mUnlockFader = new TransparentObject(object, 0, 255, true);
    if (camera &&
        distance(camera->mConstraint.mDesiredPosition, camera->mPosition) >= kAnnouncementReach)
        return true;
    if (!g.mFirstLabel)
        g.CreateFirstUnlockMessage(WEString("SCR_UNLOCK"));
    if (g.mFirstLabel->GetAlpha() != 255)
        return true;
    if (!g.mSecondLabel) {
        g.CreateSecondUnlockMessage(WEString(second));
        playOnce("S_MG_UNLOCK");
    }
    // With an object, the A image waits until the object is fully opaque; without one, it waits
    // for the second line to finish fading in.
    bool prompt = false;
    if (object && g.mUnlockFader) {
        g.mUnlockFader->Update();
        prompt = g.mUnlockFader->mAlpha >= 255.0f;
    } else if (!object) {
        prompt = g.mSecondLabel->GetAlpha() == 255;
    }
    if (prompt && g.mButtonA) {
        g.mButtonA->SetVisible(1);
        g.mButtonA->MoveTo(221.0f, 213.0f);
    }
    return !releasedA();
}

// An item outside the table gives a null model name. When no object is found, the state returns to
// walking at once, without announcement. Only the first name of a pair is looked up and followed
// by the camera, while EnablePhysicOnUnlockable receives the whole value.
void MiniGameDizoze::UpdateUnlockable()
{
    Profile *p = profile();
    const int item = p ? p->GetLastUnlockItem() : -1;
    const char *model = item >= 0 && item < NbUnlockable ? mUnlockModelName[item] : nullptr;
    const std::vector<std::string> names = SplitModelNames(model);
    zo_tobj3d *object = names.empty() ? nullptr : FindWorldObject(("unlock_" + names[0]).c_str());
    if (!object) {
        mState = eStateGame;
        return;
    }
    float x, y, z;
    zo_obj3d_getpos(object, &x, &y, &z);
    if (announcementFrame(*this, zo_vector3d(x, y, z), mUnlockName[item], object))
        return;
    DeleteAnnouncement();
    show(mButtonA, false);
    EnablePhysicOnUnlockable(model);
    mState = eStateGame;
}

// The camera goes to the announced marker. No object is passed, so nothing but the two lines fades
// in.
void MiniGameDizoze::UpdateNewMiniGame()
{
    const int id = GetAnnouncedEventId();
    const char *second = id >= 0 && id < NbUnlockable ? mMinigameName[id] : "";
    if (announcementFrame(*this, GetAnnouncedEventPosition(), second, nullptr))
        return;
    DeleteAnnouncement();
    show(mButtonA, false);
    mState = eStateGame;
}

// The camera goes to the dog, whose menu holds the season change.
void MiniGameDizoze::UpdateWinterUnlock()
{
    const zo_vector3d dog = mDog ? mDog->GetPosition() : zo_vector3d();
    if (announcementFrame(*this, dog, "WINTER", nullptr))
        return;
    DeleteAnnouncement();
    show(mButtonA, false);
    mState = eStateGame;
}

// The order of the checks is their priority. A requested launch ends the frame before anything
// else, and a pending unlock ends it before the avatar moves. After that come movement, menus,
// markers, the final scene, the exit key and the season change.
void MiniGameDizoze::UpdateGame()
{
    Profile *p = profile();
    if (mMiniGameLaunchRequested) {
        // the frame's work ends here; Unload clears the request once the child starts
        const int id = GetSelectedEventId();
        if (MiniGame *child = CoreGame::CreateMiniGame(id, GetSelectedEventLevel())) {
            // Both listeners are attached before the start is requested, so that no event of the
            // child can come before them.
            child->AddListener(new MiniGame::MiniGameEventListener(*this));
            child->AddListener(new MiniGameDizozeEventListener(this));
            RequestStartChild(child);
        }
        return;
    }
    if (p && p->mUnlockPending) {
        // The flag is cleared and saved before the announcement plays, so it is announced once
        // even if the game is closed while it is on screen.
        p->mUnlockPending = 0;
        ProfileManager::getinstance()->Save();
        mState = eStateUnlockable;
        return;
    }
    if (mAvatar) {
        const zo_vector3d stick = DizozeGame::GetControllerInputVector(0, 0);
        mAvatar->Move(stick, false, zo_vector3d(0.0f, 0.0f, 0.0f), "wait", "walk", 1.3f, 1.0f,
                      true);
        // Called after the move so that the camera follows the avatar's position of this frame.
        UpdateCameraOnPlayer();
    }
    UpdateContextualMenu();
    // The tutorial request waits until the menu that raised it has closed. It is also tested
    // before the distance, because the avatar still stands near the dog and the menu would
    // otherwise open again instead of the tutorial.
    if (IsDogMenuClosed()) {
        if (mTutorialRequested) {
            mTutorialRequested = false;
            mState = eStateTutorial;
        } else if (mAvatar && mDog &&
                   groundDistance(mAvatar->GetPosition(), mDog->GetPosition()) <= mReachDistance) {
            OpenDogMenu();
        }
    }
    ManageDayEventWidgets();
    if (!IsWinter())
        UpdateButterflies();
    if (mAvatar) {
        const zo_vector3d at = mAvatar->GetPosition();
        HideWorldElements(zo_vector3d(at.x, at.y - 85.0f, at.z));
    }
    if (p) {
        int none, bronze, silver, gold;
        p->GetAchievementCount(none, bronze, silver, gold);
        // Needs gold in every mini-game as well as the pending flag. The switch to
        // eStateCameraOnPlayer takes control from the stick, as only UpdateGame passes it to the
        // avatar. The flag is left set here because StartEndOfGame tests it again.
        if (gold == Profile::NbMiniGame && p->mFinalScenePending) {
            SceneController::getinstance()->Initialize(
                WEString(IsWinter() ? "FinalWinterScene" : "FinalSummerScene"));
            mState = eStateCameraOnPlayer;
        }
    }
    if (buttonState(WGInput::Minus) == WEInputDevice::ButtonState::JustPressed)
        mState = eStateExitConfirmation;
    // The season is not swapped in place. The profile's value is flipped (1 becomes 0, anything
    // else 1) before the avatar is switched to match; then the globals are set and the garden ends
    // itself. They are set before the end event so that whoever handles it already finds them.
    if (mSeasonChangeRequested) {
        if (p) {
            p->mSeason = p->mSeason == 1 ? 0 : 1;
            p->SwitchAvatarOnSeasonChange();
        }
        GameGlobals *globals = GameGlobals::getinstance();
        globals->mMenuRestart = 1;
        globals->mHubFirstLoad = 1;
        mSeasonChangeRequested = false;
        SendEventMiniGameEnd(0, 0);
    } else {
        MiniGame::Update();
    }
}

void MiniGameDizoze::ShowConfirmation(bool on)
{
    show(mConfirmationNo, on);
    show(mConfirmationYes, on);
    show(mConfirmationA, on);
    show(mConfirmationB, on);
}

// Borrows the tutorial's label and box for the question. The first frame only sets up the panel
// and returns, so a button pressed in that frame is not taken as an answer.
void MiniGameDizoze::UpdateExitConfirmation()
{
    if (!mConfirmationShown) {
        mConfirmationShown = true;
        if (mTutorialLabel) {
            mTutorialLabel->SetTextFromID("CONF_MAIN", 1, 0, -1);
            mTutorialLabel->SetVisible(1);
        }
        if (mTutorialBox) {
            mTutorialBox->SetVisible(1);
            mTutorialBox->MoveTo(mTutorialBox->GetX(), 0.5f * (256.0f - mTutorialBox->GetHeight()));
            if (mTutorialLabel)
                mTutorialLabel->MoveTo(mTutorialBox->GetX() + 46.0f, mTutorialBox->GetY() + 13.0f);
        }
        ShowConfirmation(true);
        return;
    }
    // A zero stick holds the avatar in place while the question is open, yet keeps its movement
    // code running.
    if (mAvatar)
        mAvatar->Move(zo_vector3d(0.0f, 0.0f, 0.0f), false, zo_vector3d(0.0f, 0.0f, 0.0f), "wait",
                      "walk", 1.3f, 1.0f, true);
    // Only the button's state is tested, not where the pointer is: A or a release of the first
    // mouse button means yes, B or the second one means no.
    if (buttonState(WGInput::A) == WEInputDevice::ButtonState::JustPressed ||
        buttonState(WGInput::MouseFirst) == WEInputDevice::ButtonState::JustReleased) {
        SendEventMiniGameEnd(0, 0);
    } else if (buttonState(WGInput::B) == WEInputDevice::ButtonState::JustPressed ||
               buttonState(WGInput::MouseFirst + 1) == WEInputDevice::ButtonState::JustReleased) {
        mConfirmationShown = false;
        if (mTutorialBox) {
            // The box has to go back to the bottom here, because the tutorial and the end message
            // show it without setting its position.
            mTutorialBox->MoveTo(mTutorialBox->GetX(), 256.0f - mTutorialBox->GetHeight() - 10.0f);
            if (mTutorialLabel)
                mTutorialLabel->MoveTo(mTutorialBox->GetX() + 46.0f, mTutorialBox->GetY() + 13.0f);
        }
        show(mTutorialLabel, false);
        show(mTutorialBox, false);
        ShowConfirmation(false);
        mState = eStateGame;
    }
}

// Lasts a single frame, so the text is set and the sound played once; the waiting is done in
// eStateEndMessageShown.
void MiniGameDizoze::UpdateEndMessage()
{
    if (mTutorialLabel) {
        mTutorialLabel->SetTextFromID("GP_WIN", 1, 0, -1);
        mTutorialLabel->SetVisible(1);
    }
    show(mTutorialBox, true);
    show(mButtonA, true);
    if (mButtonA)
        mButtonA->MoveTo(221.0f, 182.0f);
    playOnce("S_MG_UNLOCK");
    mState = eStateEndMessageShown;
}

void MiniGameDizoze::UpdateEndMessageShown()
{
    SceneController *scenes = SceneController::getinstance();
    // A release of A is ignored while the scene controller still has actions to run, so the
    // message cannot be dismissed in the middle of the scene.
    if (scenes->mActions.empty() && releasedA())
        mState = eStateLeave;
}

void MiniGameDizoze::UpdateLeave()
{
    HideTutorialPanel();
    // Set before the end event, so that a handler of that event can already read it.
    GameGlobals::getinstance()->mBackFromHub = 1;
    SendEventMiniGameEnd(0, 0);
}

// The garden without markers has no walking or menus; it only waits for A to be pressed, which
// changes the application's state.
void MiniGameDizoze::UpdateNoDayEvent()
{
    if (pressedA() && g_pDizozeApp)
        g_pDizozeApp->ChangeState(1);
}

// ---- butterflies' flying zone ----

zo_vector3d MiniGameDizoze::GetRandomButterflyStation() const
{
    // The three draws are separate statements so that their order is fixed: angle, radius, height.
    // If each draw gave 0.5, the angle would be 0 and the point would lie half the radius along x
    // and half the height above the centre. The radius is scaled linearly, so even draws put
    // stations more densely near the middle.
    const float a = 8200.0f * WGUtils::rand() - 4100.0f;
    const float r = mButterflyRadius * WGUtils::rand();
    const float h = mButterflyHeight * WGUtils::rand();
    const int32_t angle = int32_t(a);
    return zo_vector3d(mButterflyCenter.x + r * zo_eng3d_getfcos(angle), mButterflyCenter.y + h,
                       mButterflyCenter.z + r * zo_eng3d_getfsin(angle));
}

// ---- the listener ----

int MiniGameDizoze::MiniGameDizozeEventListener::OnEventMiniGameEnd(const Event &event)
{
    EventDispatcher::EventListener::OnEventMiniGameEnd(event);
    // An event with other arguments is reported and not acted on, so no removal is requested. The
    // answer is 1 in both cases.
    if (!dynamic_cast<EventArgsMiniGameEnd *>(&event.Args())) {
        zo_driver::messagebox((char *)"MiniGameDizoze::MiniGameDizozeEventListener::"
                                      "OnEventMiniGameEnd : Received Invalid EventArgs Type");
        return 1;
    }
    // the dispatch still walks the child: the hosting game removes it afterwards
    mGarden->RequestRemoveChild();
    return 1;
}

void MiniGameDizoze::MiniGameDizozeEventListener::OnEventPlanted(const Event &event)
{
    EventDispatcher::EventListener::OnEventPlanted(event);
    const EventArgsPlanted *args = dynamic_cast<EventArgsPlanted *>(&event.Args());
    if (!args) {
        zo_driver::messagebox((char *)"MiniGameDizoze::MiniGameDizozeEventListener::"
                                      "OnEventPlanted : Received Invalid EventArgs Type");
        return;
    }
    // Only the record is made here, with mPlant still null; the entity comes with a later load.
    // The position is the menu anchor, the place of the marker whose menu started the child.
    // mPlants owns the record from here on.
    PlantInfo *info = new PlantInfo;
    info->mPosition = mGarden->mMenuAnchor;
    info->mPlantType = args->GetPlantType();
    mGarden->mPlants.push_back(info);
}
