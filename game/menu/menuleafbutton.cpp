// The menus' leaf button.
#include "game/menu/menuleafbutton.h"

#include "framework/we_picture.h"
#include "framework/wg_cursor.h"
#include "framework/wg_label.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_timer.h"
#include "game/menu/menutext.h"

namespace
{

// a duration that never runs out: the timer only measures
constexpr float k_stopwatch = 2147483648.0f;

WEPicture *newflower(const char *sprite, float x, float y, float depth)
{
    WEPicture *flower = new WEPicture;
    flower->SetSprite(const_cast<char *>(sprite));
    flower->SetPosition(zo_vector2d(x, y));
    flower->SetScale(MenuLeafButton::FlowerScale);
    flower->SetZOrder(depth);
    flower->mVisible = true;
    return flower;
}

} // namespace

MenuLeafButton::MenuLeafButton(WGScreen *screen, ButtonType type)
    : mUpdateTimer(new WETimer), mScreen(screen), mButtonType(type)
{
}

MenuLeafButton::~MenuLeafButton()
{
    delete mLeftFlower;
    delete mRightFlower;
    delete mCaption;
    delete mUpdateTimer;
}

int MenuLeafButton::Create(WGWidgetDesc *desc)
{
    WGButton::Create(desc);
    CreateFlowers();
    mUpdateTimer->Init(k_stopwatch, 0, 1, "MenuLeafButtonUpdateTimer", 0, nullptr, nullptr, nullptr,
                       nullptr);
    mUpdateTimer->Start();
    return 1;
}

void MenuLeafButton::CreateFlowers()
{
    delete mLeftFlower;
    delete mRightFlower;
    const float x = GetX(), y = GetY(), depth = GetZIndex() - 1.0f;
    // clang-format off
    struct Place { float leftX, leftY, rightX, rightY; };
    // below the caption's band (the leaf's middle), so no flower stands over its text
    // or over a button above the leaf
    static const Place places[2] = {
        {12.0f, 31.0f, 48.0f, 31.0f}, // left leaf
        {35.0f, 31.0f, 5.0f, 31.0f},  // right leaf
    };
    // clang-format on
    const Place &p = places[mButtonType == eRightLeaf ? 1 : 0];
    mLeftFlower = newflower("title_flowerleft", x + p.leftX, y + p.leftY, depth);
    mRightFlower = newflower("title_flowerright", x + p.rightX, y + p.rightY, depth);
}

bool MenuLeafButton::CheckCursorOnButton()
{
    zo_vector2d p = WGCursor::getinstance()->GetPosition(0);
    return GetX() < p.x && p.x < GetX() + GetWidth() && GetY() < p.y && p.y < GetY() + GetHeight();
}

void MenuLeafButton::SetLeafSprite(bool over)
{
    static const char *const sprites[2][2] = {{"btn_leafleft", "btn_leafleft_over"},
                                              {"btn_leafright", "btn_leafright_over"}};
    char *name = const_cast<char *>(sprites[mButtonType == eRightLeaf ? 1 : 0][over ? 1 : 0]);
    SetSprite(name, eNormal);
    SetSprite(name, eRollOver);
}

void MenuLeafButton::Update()
{
    if (IsEnabled() && mUpdateTimer->GetTime() > HoverStep) {
        const bool now = CheckCursorOnButton();
        if (now != mHovered) {
            mHovered = now;
            WGSoundManager::getinstance()->PlaySound(HoverSound, 0, 0, 1.0f, 0, nullptr, 0.0f);
        }
        if (now) {
            if (mLeftFlower) {
                mLeftFlower->SetScale(FlowerHoverScale);
                mLeftFlower->Rotate(FlowerTurn);
            }
            if (mRightFlower) {
                mRightFlower->SetScale(FlowerHoverScale);
                mRightFlower->Rotate(-FlowerTurn);
            }
        } else {
            if (mLeftFlower)
                mLeftFlower->SetScale(FlowerScale);
            if (mRightFlower)
                mRightFlower->SetScale(FlowerScale);
        }
        SetLeafSprite(now);
        mUpdateTimer->Restart();
    }
    WGButton::Update();
}

int MenuLeafButton::Render()
{
    WGButton::Render();
    if (mLeftFlower)
        mLeftFlower->Render();
    if (mRightFlower)
        mRightFlower->Render();
    if (mCaption)
        mCaption->Render();
    return 1;
}

void MenuLeafButton::SetButtonText(char *textId, float depth)
{
    delete mCaption;
    WGLabelDesc desc;
    desc.fadeIn = 0;
    desc.fontName = "FontLeaf";
    desc.fontSize = zo_vector2d(13.0f, 18.0f);
    desc.x = 0.0f;
    desc.y = 0.0f;
    desc.z = depth;
    desc.textID = textId ? textId : "";
    desc.name = textId ? textId : "";
    desc.shadow = 0;
    // dark green on the light leaf
    desc.r = 20;
    desc.g = 60;
    desc.b = 30;
    mCaption = new WGLabel;
    mCaption->Create(&desc);
    MenuText::UpperCaseLabel(mCaption);
    // the leaf narrows towards its tips: along the caption's rows its light face is no
    // more than 62% of the button's width, so a longer caption is narrowed to CaptionRoom
    // of it rather than running onto the leaf's dark edge
    const float room = GetWidth() * CaptionRoom;
    for (int i = 0; i < 4 && room > 0.0f; i++) {
        const float width = mCaption->GetWidth();
        if (width <= room)
            break;
        const zo_vector2d size = mCaption->GetCurrentCharSize();
        mCaption->SetFontSize(zo_vector2d(size.x * room / width, size.y));
        mCaption->AdaptWidthAndHeight();
    }
    // centred on the leaf's face, whose middle lies CaptionFaceShift off the button's (to
    // the left on the right leaf, to the right on the left leaf); the leaf font draws its
    // letters about 0.27 of a letter's width right of the label's box
    const float face = mButtonType == eRightLeaf ? -CaptionFaceShift : CaptionFaceShift;
    const float drawn = 0.27f * mCaption->GetCurrentCharSize().x;
    mCaption->MoveTo(GetX() + GetWidth() / 2.0f + face - mCaption->GetWidth() / 2.0f - drawn,
                     GetY() + GetHeight() / 2.0f - mCaption->GetHeight() / 2.0f);
}
