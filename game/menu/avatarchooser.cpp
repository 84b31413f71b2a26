// The avatar chooser: loads the sixteen garden avatars, shows them with the character
// selector on the solo character screen and stores the chosen one as the current
// profile's avatar.
#include "game/menu/avatarchooser.h"

#include <string>

#include "engine/classes/zo_driver.h"
#include "engine/data/zo_field.h"
#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/dizozegame.h"
#include "game/core/profile.h"
#include "game/menu/charselect.h"
#include "game/menu/dizozemenuscreen.h"
#include "game/menu/menuleafbutton.h"
#include "game/menu/menushared.h"
#include "game/menu/menutext.h"

namespace
{

// Depths over the driver's near limit.
const float k_backgrounddepth = 1500.0f;
// Negative because InitSelector adds it to the camera's z: with the camera at z 0 the avatar
// stands on the plane z = -1300.
const float k_selectordepth = -1300.0f;

float nearlimit()
{
    return zo_driver::getznearlimit();
}

// A missing file (null field) and a missing key both give an empty string, so WEString is not
// built from a null pointer.
WEString fieldtext(zo_tfield *field, const char *key)
{
    const char *text = field ? WGUtils::GetStringFromField(field, key) : nullptr;
    return WEString(text ? text : "");
}

} // namespace

MiniGameAvatarChooser::MiniGameAvatarChooser(MiniGameMode::Mode) {}

MiniGameAvatarChooser::~MiniGameAvatarChooser()
{
    // Clear deletes the main screen and leaves null, so it goes once
    delete mMainScreen;
    mMainScreen = nullptr;
    // Already null after Unload, and the delete then does nothing. Otherwise the selector's
    // destructor still hides and rescales its current character, so the characters must exist at
    // this point.
    delete mSelector;
    mSelector = nullptr;
}

void MiniGameAvatarChooser::Load()
{
    mCharacters.clear();
    for (int i = 0; i < DizozeGame::eNbGardenCharacter; i++) {
        Character *c = DizozeGame::LoadCharacter(i);
        if (c) {
            // A waiting place: the selector overwrites the position of the avatar it shows. The
            // half turn in yaw is the same angle the selector gives back to an avatar it leaves.
            c->mPosition = zo_vector3d(0.0f, 1000.0f, 0.0f);
            c->mAngles[1] = WGUtils::ANG_PI;
        }
        // one slot per avatar: the selector skips those that did not load
        mCharacters.push_back(c);
    }
    InitSprite();
}

void MiniGameAvatarChooser::InitSprite()
{
    // All three paths are read into members before the field is freed; the load calls then work
    // from the members.
    zo_tfield *field = WGUtils::CreateFieldFromFile(ConfigPath);
    mSpriteSetListPath = fieldtext(field, "SPRITESET_LIST_PATH");
    mSoundListPath = fieldtext(field, "SOUNDS_LIST_PATH");
    mFontListPath = fieldtext(field, "FONTS_LIST_PATH");
    zo_field_free(field);
    LoadSpriteSets(mSpriteSetListPath);
    LoadSounds(mSoundListPath);
    LoadFonts(mFontListPath);
}

void MiniGameAvatarChooser::CreateScreens(const char *)
{
    // The name passed in is ignored. The base call comes first, because the replacement below
    // deletes the main screen it finds.
    MiniGame::CreateScreens("AvatarChooserHUD");
    // the solo character screen becomes the main screen; without its file the empty
    // screen stays, so the chooser still runs
    if (WGScreen *screen = WGScreenManager::getinstance()->CreateOneScreenFromCFG(ScreenPath)) {
        delete mMainScreen;
        mMainScreen = screen;
    }
    // Everything from here on is added to or looked up in mMainScreen, so it has to follow the
    // swap above; widgets added earlier would belong to the deleted screen.
    SetBackground("MenuMultiChar_bg");
    mMainScreen->Display();
    InitTitleLabel();
    InitGoButton();
    InitBackButton();
}

// The sprite's name also serves as the widget's name.
void MiniGameAvatarChooser::SetBackground(const char *sprite)
{
    if (!mMainScreen || !sprite)
        return;
    WGImageDesc desc;
    desc.name = sprite;
    desc.spriteName = sprite;
    desc.width = 256.0f;
    desc.height = 256.0f;
    desc.z = nearlimit() + k_backgrounddepth;
    WGImage *image = new WGImage;
    image->Create(&desc);
    // A result of 1 means the screen has taken the image over; with any other result it still
    // belongs to this method and is deleted here.
    if (mMainScreen->AddWidget(image) != 1)
        delete image;
}

void MiniGameAvatarChooser::InitTitleLabel()
{
    WGLabel *label =
        mMainScreen ? dynamic_cast<WGLabel *>(mMainScreen->GetWidgetByName("soloCharacterLabel"))
                    : nullptr;
    if (!label)
        return;
    MenuText::UpperCaseLabel(label);
    // The upper-case text has to be set first, since its width decides the position. A label 60
    // wide goes to 128 - 30 = 98 and then 3 to the left, to 95.
    label->MoveTo(128.0f - label->GetWidth() / 2.0f, label->GetY());
    label->Move(zo_vector2d(-3.0f, 0.0f));
}

void MiniGameAvatarChooser::InitGoButton()
{
    mGoButton = DizozeMenuScreen::MakeLeafButton(mMainScreen, MenuLeafButton::eRightLeaf,
                                                 DizozeMenuScreen::GoButtonX, "Go", "GO");
    // The chooser itself is the callback's data, so it has to outlive the button's events.
    if (mGoButton)
        mGoButton->SetWidgetCallBack(&GoBtnCallBack, this);
}

void MiniGameAvatarChooser::InitBackButton()
{
    mBackButton = DizozeMenuScreen::MakeLeafButton(mMainScreen, MenuLeafButton::eLeftLeaf,
                                                   DizozeMenuScreen::BackButtonX, "Back", "BACK");
    if (mBackButton)
        mBackButton->SetWidgetCallBack(&BackBtnCallBack, this);
}

// The camera is put at the origin before the selector is created, because InitSelector takes the
// camera's position to work out where the avatar stands.
void MiniGameAvatarChooser::Start()
{
    if (g_pMiniGame && g_pMiniGame->mCamera) {
        WGCamera *camera = g_pMiniGame->mCamera;
        camera->mMode = 0;
        camera->InitPosition(zo_vector3d(0.0f, 0.0f, 0.0f), 0, 0, 0);
        camera->Update();
    }
    CreateCharacterSelector();
    WGSoundManager::getinstance()->PlaySound(Music, 1, 0, 1.0f, 0, nullptr, 0.0f);
    MiniGame::Start();
}

// Reads the screen's configuration again, just for the selector's point; without the file the
// point is (0, 0).
void MiniGameAvatarChooser::CreateCharacterSelector()
{
    zo_tfield *field = WGUtils::CreateFieldFromFile(ScreenPath);
    const zo_vector2d at(
        field ? WGUtils::GetFloatFromField(field, "Player1SelectorPosition", 0) : 0.0f,
        field ? WGUtils::GetFloatFromField(field, "Player1SelectorPosition", 1) : 0.0f);
    zo_field_free(field);
    // A second Start replaces the selector; the old one hides its avatar as it goes.
    delete mSelector;
    mSelector = new DizozeMenuHelperCharacterSelector(mMainScreen);
    mSelector->SetCharacterList(mCharacters);
    // As player 1 this selector looks for the arrows "PreviousCharacter1" and "NextCharacter1" and
    // gets their callbacks.
    mSelector->InitSelector(1, at, "PreviousCharacter", "NextCharacter", k_selectordepth);
}

void MiniGameAvatarChooser::Init()
{
    MiniGame::Init();
}

// State 0 is the running chooser, 1 a choice made by one of the callbacks, 2 the end already sent.
// A press during the updates below changes the state, and the end event follows on the next call.
void MiniGameAvatarChooser::Update()
{
    if (mState == 0) {
        if (mGoButton)
            mGoButton->Update();
        if (mBackButton)
            mBackButton->Update();
        if (mSelector)
            mSelector->Update();
        MiniGame::Update();
    } else if (mState == 1) {
        mState = 2; // the end is sent once
        SendEventMiniGameEnd(0, 0);
    }
}

// Not tied to the state, so the buttons are still drawn after a press.
void MiniGameAvatarChooser::Render()
{
    if (mGoButton)
        mGoButton->Render();
    if (mBackButton)
        mBackButton->Render();
}

// The state test lets the first press through and ignores later ones, so go and back cannot both
// act.
int MiniGameAvatarChooser::GoBtnCallBack(WGWidget *, WGEventType type, WGInput::eButtons,
                                         void *data)
{
    auto *self = static_cast<MiniGameAvatarChooser *>(data);
    if (!self || type != WG_EVENT_PRESS || self->mState != 0)
        return 1;
    // Without a current profile or a shown character nothing is stored, but the chooser still
    // ends. The selector's index can serve as the avatar's number because Load keeps a slot for
    // each avatar, even a null one.
    ProfileManager *profiles = ProfileManager::getinstance();
    if (Profile *current = profiles->GetCurrentProfile();
        current && self->mSelector && self->mSelector->GetCurrentCharacter())
        current->mAvatar = self->mSelector->GetCurrentIndex();
    self->mState = 1;
    return 1;
}

// Ends through the same state as go but leaves the profile's avatar as it was.
int MiniGameAvatarChooser::BackBtnCallBack(WGWidget *, WGEventType type, WGInput::eButtons,
                                           void *data)
{
    auto *self = static_cast<MiniGameAvatarChooser *>(data);
    if (self && type == WG_EVENT_PRESS && self->mState == 0)
        self->mState = 1;
    return 1;
}

void MiniGameAvatarChooser::Unload()
{
    // The selector goes before the characters: its destructor hides and rescales the current one,
    // which must not have been deleted yet.
    delete mSelector;
    mSelector = nullptr;
    MenuShared::DeleteCharacters(mCharacters);
    WGSoundManager::getinstance()->FadeOutAndStop(Music, 1000.0f);
}

// Releases the sprite sets, sounds and fonts that InitSprite loaded, after the base class has
// cleared its own part.
void MiniGameAvatarChooser::Clear()
{
    MiniGame::Clear();
    ReleaseSpriteSets();
    ReleaseSounds();
    ReleaseFonts();
}
