// The start, main and solo screens.
#include "engine/classes/zo_driver.h"
#include "framework/we_input.h"
#include "framework/wg_button.h"
#include "framework/wg_cursor.h"
#include "framework/wg_input.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "game/core/dizozegame.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/dizozemenuscreenmain.h"
#include "game/menu/dizozemenuscreensolo.h"
#include "game/menu/dizozemenuscreenstart.h"
#include "game/menu/mainmenulabel.h"

namespace
{

// Polls controller 0 only, so the buttons of a second remote do not drive the start, main and solo
// screens.
bool remote0(int button, WEInputDevice::ButtonState::Code state)
{
    return DizozeGame::GetControllerInput(0, button, state);
}

} // namespace

void DizozeMenuScreenStart::CreateScreens()
{
    // The splash has no pointer; Update() sets one pointer again before it asks for the main
    // screen, whose labels are chosen by pointing.
    WGCursor::getinstance()->SetNbrCursors(0);
    BuildScreen(ConfigPath);
    SetBackground(Background, true);
    // the prompt takes its text's width: centred on the screen in every language
    WGLabel *prompt =
        mScreen ? dynamic_cast<WGLabel *>(mScreen->GetWidgetByName(PromptName)) : nullptr;
    if (prompt) {
        // The fit comes before the move because the move reads the width it sets: a prompt 100
        // wide ends at x = 128 - 50 = 78.
        prompt->AdaptWidthAndHeight();
        prompt->MoveTo(128.0f - prompt->GetWidth() / 2.0f, prompt->GetY());
    }
}

void DizozeMenuScreenStart::Update()
{
    if (remote0(WGInput::A, WEInputDevice::ButtonState::JustReleased)) {
        WGCursor::getinstance()->SetNbrCursors(1);
        mMenu->ChangeScreen(DizozeMenu::eScreenMain);
    }
}

DizozeMenuScreenMain::~DizozeMenuScreenMain()
{
    // This body runs before the base destructor, so mScreen is still there for the labels to be
    // taken off it.
    DeleteAllLabelsText();
}

void DizozeMenuScreenMain::CreateScreens()
{
    // Comes first: the labels are constructed with mScreen and added to it.
    BuildScreen(ConfigPath);
    SetBackground(Background, true);
    InitTitleLabel();
    InitSoloButton();
    InitMultiLabel();
    InitCreditsLabel();
}

void DizozeMenuScreenMain::InitTitleLabel()
{
    // The qualified name is needed, since this class's own InitTitleLabel() hides the base one
    // that takes arguments.
    DizozeMenuScreen::InitTitleLabel(TitleLabel, &TitleDepth);
}

// Builds a label from a fixed style, centres it and hands it to the screen. Returns null when
// there is no screen or the screen does not take the label; Update() and DeleteAllLabelsText()
// both accept a null label.
MainMenuLabel *DizozeMenuScreenMain::MakeLabel(const char *name, const char *textId, float y)
{
    WGLabelDesc desc;
    desc.fontName = "FontGeneral";
    desc.fontSize = zo_vector2d(16.0f, 16.0f);
    desc.width = 100.0f;
    desc.height = 20.0f;
    desc.x = 0.0f;
    desc.y = y;
    desc.z = zo_driver::getznearlimit() + 19.0f;
    desc.r = 26;
    desc.g = 104;
    desc.b = 109;
    desc.a = 255;
    desc.name = name;
    desc.textID = textId;
    MainMenuLabel *label = new MainMenuLabel(mScreen);
    label->Create(&desc);
    label->SetVisible(1);
    // The x of 0 in the description is only a placeholder: the final x needs the created label's
    // width, so 80 wide gives 128 - 40 = 88.
    label->MoveTo(128.0f - label->GetWidth() / 2.0f, label->GetY());
    label->CreateFlowers();
    // Only a result of 1 counts as added. Otherwise no screen holds the label, so it is deleted
    // here.
    if (!mScreen || mScreen->AddWidget(label) != 1) {
        delete label;
        return nullptr;
    }
    return label;
}

void DizozeMenuScreenMain::InitSoloButton()
{
    mSolo = MakeLabel("SoloBtn", "SOLO_BTN", 75.0f);
}

void DizozeMenuScreenMain::InitMultiLabel()
{
    mParty = MakeLabel("MultiBtn", "PARTY_BTN", 125.0f);
}

void DizozeMenuScreenMain::InitCreditsLabel()
{
    mCredits = MakeLabel("CreditsBtn", "CREDITS", 175.0f);
}

void DizozeMenuScreenMain::DeleteAllLabelsText()
{
    // Each label leaves the screen before it is deleted, so the screen keeps no pointer to freed
    // memory. Setting the member to null makes a second call harmless.
    for (MainMenuLabel **label : {&mSolo, &mParty, &mCredits}) {
        if (*label && mScreen)
            mScreen->RemoveWidget(*label);
        delete *label;
        *label = nullptr;
    }
    // No member keeps the title, so it is looked up by the name it was created with.
    if (WGWidget *title = mScreen ? mScreen->GetWidgetByName(TitleLabel) : nullptr) {
        mScreen->RemoveWidget(title);
        delete title;
    }
}

void DizozeMenuScreenMain::Update()
{
    if (!remote0(WGInput::A, WEInputDevice::ButtonState::JustReleased))
        return;
    // tested in this order: the last request of the frame wins
    const struct {
        MainMenuLabel *label;
        int screen;
    } choices[] = {{mParty, DizozeMenu::eScreenMultiCharacter},
                   {mSolo, DizozeMenu::eScreenProfileChoose},
                   {mCredits, DizozeMenu::eScreenCredits}};
    // The loop does not stop at a hit: with the pointer over both party and credits, both sounds
    // are requested and credits is the screen that remains.
    for (const auto &c : choices) {
        if (c.label && c.label->CheckCursorOnButton()) {
            WGSoundManager::getinstance()->PlaySound("S_MENU_CURSOR_OVER", 0, 0, 1.0f, 0, nullptr,
                                                     0.0f);
            mMenu->ChangeScreen(c.screen);
        }
    }
}

void DizozeMenuScreenSolo::CreateScreens()
{
    BuildScreen(ConfigPath);
    // This order fixes the index of GetSeasonButton(): spring is 2, after autumn at 1.
    const char *const names[4] = {"SUMMER_BTN", "AUTUMN_BTN", "SPRING_BTN", "WINTER_BTN"};
    for (int i = 0; i < 4; i++)
        mSeasons[i] = dynamic_cast<WGButton *>(mScreen->GetWidgetByName(names[i]));
}

void DizozeMenuScreenSolo::Update()
{
    // Reacts as B goes down, whereas the start and main screens wait for A to be released.
    if (remote0(WGInput::B, WEInputDevice::ButtonState::JustPressed))
        mMenu->ChangeScreen(DizozeMenu::eScreenMain);
}
