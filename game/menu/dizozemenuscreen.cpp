// The menu screen base and the shared widget patterns.
#include "game/menu/dizozemenuscreen.h"

#include <algorithm>
#include <string>

#include "engine/classes/zo_driver.h"
#include "framework/we_input.h"
#include "framework/wg_button.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_input.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_utils.h"
#include "game/core/controllerstatus.h"
#include "game/core/dizozegame.h"
#include "game/menu/menutext.h"

namespace
{

float nearlimit()
{
    return zo_driver::getznearlimit();
}

// The returned image belongs to the caller until a screen's AddWidget accepts it. The depth is
// absolute, so callers add nearlimit() themselves.
WGImage *newimage(const char *name, const char *sprite, float x, float y, float w, float h,
                  float depth)
{
    WGImageDesc desc;
    desc.x = x;
    desc.y = y;
    desc.z = depth;
    desc.width = w;
    desc.height = h;
    desc.r = desc.g = desc.b = desc.a = 255;
    desc.name = name;
    desc.spriteName = sprite;
    WGImage *image = new WGImage;
    image->Create(&desc);
    return image;
}

// Gives cursor i the same sprite in all four states, so the pointer looks the same whatever state
// it is in.
void setcursor(WGCursor *cursors, int i, const char *sprite)
{
    // the states in the order 0, 1, 3, 2
    const WGCursor::eCursorState states[] = {WGCursor::eStandard, WGCursor::eSelected,
                                             WGCursor::eAim, WGCursor::eWaiting};
    for (WGCursor::eCursorState s : states)
        cursors->SetStateSprite(s, const_cast<char *>(sprite), i);
    // The size is given in real pixels and converted to the framework's units before it is set.
    cursors->SetDimension(WGUtils::GetUnitSizeFromRealSize(zo_vector2d(50.0f, 50.0f)), i);
}

} // namespace

DizozeMenuScreen::DizozeMenuScreen(DizozeMenu *menu) : mMenu(menu)
{
    // Every menu screen starts with one cursor, even when the screen before it used two. A
    // two-player screen has to call InitCursor again after this constructor.
    InitCursor(MiniGameMode::eSinglePlayer);
}

DizozeMenuScreen::~DizozeMenuScreen()
{
    delete mScreen;
    mScreen = nullptr;
}

void DizozeMenuScreen::Display()
{
    if (mScreen)
        mScreen->Display();
}

// Must run before the steps that add widgets or look them up, because they all work on mScreen.
// Calling it again deletes the old screen first, so widget pointers a derived class kept from it
// are no longer valid.
WGScreen *DizozeMenuScreen::BuildScreen(const char *path)
{
    delete mScreen;
    mTitle = nullptr; // it went with the screen
    // InitFlowers only moves these edges inwards with max and min, so they must go back to the
    // full width 0..256 for each new screen.
    mFlowersLeft = 0.0f;
    mFlowersRight = 256.0f;
    mScreen = WGScreenManager::getinstance()->CreateOneScreenFromCFG(path);
    if (!mScreen) {
        mScreen = new WGScreen;
        WGScreenDesc desc;
        desc.name = path;
        mScreen->Create(&desc);
    }
    return mScreen;
}

void DizozeMenuScreen::SetBackground(const char *sprite, bool flowers)
{
    if (!mScreen || !sprite)
        return;
    WGImage *image =
        newimage(sprite, sprite, 0.0f, 0.0f, 256.0f, 256.0f, nearlimit() + BackgroundDepth);
    // AddWidget answers 1 when the screen has taken the widget over. With any other answer the
    // image is still owned here and has to be deleted.
    if (mScreen->AddWidget(image) != 1)
        delete image;
    if (flowers)
        InitFlowers();
}

void DizozeMenuScreen::InitFlowers()
{
    if (!mScreen)
        return;
    struct Flower {
        float w, h, lx, ly, rx, ry, depth;
    };
    // clang-format off
    static const Flower flowers[3] = {
        {10.0f, 12.0f, 20.0f, 28.0f, 228.0f, 34.0f, 997.0f},
        {14.0f, 16.0f, 26.0f, 31.0f, 215.0f, 28.0f, 998.0f},
        {7.0f, 10.0f, 13.0f, 33.0f, 235.0f, 27.0f, 999.0f},
    };
    // clang-format on
    for (int i = 0; i < 3; i++) {
        const Flower &f = flowers[i];
        // For i = 0 the sprite and the left widget are both named "btn_mgselect_flower1", and the
        // right widget "btn_mgselect_flower11". The two widgets share a sprite but keep distinct
        // names.
        const std::string sprite = "btn_mgselect_flower" + std::to_string(i + 1);
        const std::string right = sprite + "1";
        WGImage *images[2] = {
            newimage(sprite.c_str(), sprite.c_str(), f.lx, f.ly, f.w, f.h, nearlimit() + f.depth),
            newimage(right.c_str(), sprite.c_str(), f.rx, f.ry, f.w, f.h, nearlimit() + f.depth)};
        for (WGImage *image : images)
            if (mScreen->AddWidget(image) != 1)
                delete image;
        // Keeps the innermost edges. On the left the flowers end at 30, 40 and 20, which gives 40;
        // on the right they begin at 228, 215 and 235, which gives 215.
        mFlowersLeft = std::max(mFlowersLeft, f.lx + f.w);
        mFlowersRight = std::min(mFlowersRight, f.rx);
    }
}

void DizozeMenuScreen::InitCursor(MiniGameMode::Mode mode)
{
    WGCursor *cursors = WGCursor::getinstance();
    const int count = mode == MiniGameMode::eSinglePlayer ? 1 : 2;
    cursors->SetNbrCursors(count);
    setcursor(cursors, 0, "Player1_Point");
    if (count == 2)
        setcursor(cursors, 1, "Player2_Point");
    for (int i = 0; i < count; i++)
        cursors->SetAlpha(255, i);
}

WGLabel *DizozeMenuScreen::InitTitleLabel(const char *name, const float *depth)
{
    // The cast also gives null when the name belongs to a widget that is not a label.
    WGLabel *label = mScreen ? dynamic_cast<WGLabel *>(mScreen->GetWidgetByName(name)) : nullptr;
    if (!label)
        return nullptr;
    MenuText::UpperCaseLabel(label);
    // Centring comes after the upper-casing because it uses the width of the final text. A label
    // 100 wide goes to x 78, and the move below leaves it at 75.
    label->MoveTo(128.0f - label->GetWidth() / 2.0f, label->GetY());
    if (depth)
        label->SetZIndex(nearlimit() + *depth);
    label->Move(zo_vector2d(-3.0f, 0.0f));
    mTitle = label;
    // The size is recorded as the reference for KeepTitleClearOfOverlay, which scales from it and
    // returns to it.
    mTitleFontX = label->GetCurrentCharSize().x;
    mTitleFontY = label->GetCurrentCharSize().y;
    mTitleClearOf = 0;
    return label;
}

// Needs a title: mTitle is not tested here, so callers check it first. MoveTo sets an absolute x,
// so repeated calls do not add up the -3 shift.
void DizozeMenuScreen::CentreTitle()
{
    mTitle->MoveTo(128.0f - mTitle->GetWidth() / 2.0f, mTitle->GetY());
    mTitle->Move(zo_vector2d(-3.0f, 0.0f));
}

void DizozeMenuScreen::KeepTitleClearOfOverlay()
{
    if (!mTitle)
        return;
    ComplementaryControllerErrorManager *overlay =
        ComplementaryControllerErrorManager::getexistinginstance();
    // Bit 0 stands for player one and bit 1 for player two, so both indicators together give 3.
    int shown = 0;
    for (int player = 0; player < 2; player++)
        if (overlay && overlay->IsIndicatorShown(player))
            shown |= 1 << player;
    // This runs every frame, but the layout is redone only when the set of shown indicators
    // changes.
    if (shown == mTitleClearOf)
        return;
    mTitleClearOf = shown;
    // Starts again from the original font and the centred place, so a shrink made for an earlier
    // set of indicators does not carry over into this one.
    mTitle->SetFontSize(zo_vector2d(mTitleFontX, mTitleFontY));
    CentreTitle();
    // the room on the title's row between the flowers and the indicators shown
    const float gap = 2.0f;
    float low = mFlowersLeft + gap, high = mFlowersRight - gap;
    bool crossed = false;
    for (int player = 0; player < 2; player++) {
        // A bit is set in shown only when the overlay exists, so the overlay pointer is not null
        // once the first test passes.
        float left, right, top, bottom;
        if (!(shown & (1 << player)) ||
            !overlay->GetIndicatorBox(player, &left, &right, &top, &bottom))
            continue;
        // An indicator wholly above or below the title does not count, and neither does one that
        // only touches its edge.
        if (mTitle->GetY() >= bottom || mTitle->GetY() + mTitle->GetHeight() <= top)
            continue;
        crossed = true;
        if (player == 0)
            low = std::max(low, right + gap);
        else
            high = std::min(high, left - gap);
    }
    // The centred title stays as it is when no indicator is on its row, when no room is left
    // between the limits, or when it already fits.
    if (!crossed || high <= low ||
        (mTitle->GetX() >= low && mTitle->GetX() + mTitle->GetWidth() <= high))
        return;
    // The letters' spacing does not shrink with the font: narrow again until it fits.
    // The letters narrow as much as the room asks; their height keeps at least 4/5 of
    // what it was made with, so a long title stays readable.
    const float room = high - low;
    float scale = 1.0f;
    // With room 100 and width 125 the first pass gives scale 0.8. If the fixed spacing still
    // leaves 105, the next gives about 0.76 for the width while the height stays at 0.8. Four
    // passes at most bound the work when the text cannot get narrow enough.
    for (int i = 0; i < 4 && mTitle->GetWidth() > room; i++) {
        scale *= room / mTitle->GetWidth();
        mTitle->SetFontSize(zo_vector2d(mTitleFontX * scale, mTitleFontY * std::max(scale, 0.8f)));
    }
    CentreTitle();
    // Moves the title no further from the middle than needed. If it is still wider than the room,
    // the outer max wins and it starts at low, running over on the right.
    const float x = std::max(low, std::min(mTitle->GetX(), high - mTitle->GetWidth()));
    mTitle->MoveTo(x, mTitle->GetY());
}

MenuLeafButton *DizozeMenuScreen::CreateLeafButton(MenuLeafButton::ButtonType type, float x,
                                                   const char *name, const char *textId)
{
    return MakeLeafButton(mScreen, type, x, name, textId);
}

MenuLeafButton *DizozeMenuScreen::CreateGoButton()
{
    return CreateLeafButton(MenuLeafButton::eRightLeaf, GoButtonX, "Go", "GO");
}

MenuLeafButton *DizozeMenuScreen::CreateBackButton()
{
    return CreateLeafButton(MenuLeafButton::eLeftLeaf, BackButtonX, "Back", "BACK");
}

// Static and given its screen, so code outside a DizozeMenuScreen can use the pattern too. The
// button belongs to the screen once added; the pointer returned is for access only.
MenuLeafButton *DizozeMenuScreen::MakeLeafButton(WGScreen *screen, MenuLeafButton::ButtonType type,
                                                 float x, const char *name, const char *textId)
{
    if (!screen)
        return nullptr;
    const std::string leaf = type == MenuLeafButton::eRightLeaf ? "btn_leafright" : "btn_leafleft";
    WGButtonDesc desc;
    desc.normalSprite = leaf.c_str();
    desc.rollOverSprite = (leaf + "_over").c_str();
    desc.pressedSprite = (leaf + "_press").c_str();
    desc.disabledSprite = (leaf + "_gray").c_str();
    desc.width = 75.0f;
    desc.height = 40.0f;
    desc.x = x;
    desc.y = LeafButtonY;
    desc.z = nearlimit() + LeafButtonDepth;
    desc.name = name;
    MenuLeafButton *button = new MenuLeafButton(screen, type);
    button->Create(&desc);
    button->SetVisible(1);
    button->SetButtonText(const_cast<char *>(textId), nearlimit() + LeafCaptionDepth);
    // A refused button is deleted and null returned, so callers must test the result before using
    // it.
    if (screen->AddWidget(button) != 1) {
        delete button;
        return nullptr;
    }
    return button;
}

void DizozeMenuScreen::FinishCaption(WGLabel *label, WGWidget *button)
{
    if (!label)
        return;
    MenuText::UpperCaseLabel(label);
    float x = 128.0f - label->GetWidth() / 2.0f;
    // A label on a button is centred on the picture's width, or on the button's own when it has no
    // picture. With the button at x 15, a picture 75 wide and a label 30 wide, x is 37.5, then
    // 34.5 after the move.
    if (WGButton *b = dynamic_cast<WGButton *>(button)) {
        WGWidget *picture = b->GetImageWidget();
        const float width = picture ? picture->GetWidth() : b->GetWidth();
        x = b->GetX() + width / 2.0f - label->GetWidth() / 2.0f;
    }
    label->MoveTo(x, label->GetY());
    label->Move(zo_vector2d(-3.0f, 0.0f));
}

bool DizozeMenuScreen::IsLeafButtonPressed(MenuLeafButton *button)
{
    // The null test comes first, so a screen whose button could not be made can still ask each
    // frame.
    return button &&
           DizozeGame::GetControllerInput(0, WGInput::A, WEInputDevice::ButtonState::JustPressed) &&
           button->CheckCursorOnButton();
}
