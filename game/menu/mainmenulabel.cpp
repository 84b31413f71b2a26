// The main screen's hover labels.
#include "game/menu/mainmenulabel.h"

#include "framework/we_picture.h"
#include "framework/wg_cursor.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_timer.h"

namespace
{

// Draws captions that switch between a resting and a hovered look. Update tests the cursor against
// a hit box and, when the answer changes, goes through ActivateLabel or DeactivateLabel to
// SetLook, which swaps font, size and colour, toggles the flowers and recentres the text. Create
// has to succeed first, since it sets the box's height and margins and starts the stopwatch Update
// reads. Flowers are optional: both pointers stay null until CreateFlowers runs, and the other
// methods skip null ones.
constexpr float k_stopwatch = 2147483648.0f;

WEPicture *newflower(const char *sprite, float depth)
{
    WEPicture *flower = new WEPicture;
    flower->SetSprite(const_cast<char *>(sprite));
    flower->SetScale(0.7f);
    flower->SetZOrder(depth);
    flower->mVisible = true;
    return flower;
}

void playhover()
{
    WGSoundManager::getinstance()->PlaySound(MainMenuLabel::HoverSound, 0, 0, 1.0f, 0, nullptr,
                                             0.0f);
}

} // namespace

MainMenuLabel::MainMenuLabel(WGScreen *screen) : mUpdateTimer(new WETimer), mScreen(screen) {}

MainMenuLabel::~MainMenuLabel()
{
    delete mLeftFlower;
    delete mRightFlower;
    delete mUpdateTimer;
}

int MainMenuLabel::Create(WGWidgetDesc *desc)
{
    // the framework label prints its text twice, offset by (1, 1), unless told not to
    if (WGLabelDesc *label = dynamic_cast<WGLabelDesc *>(desc))
        label->shadow = 0;
    if (WGLabel::Create(desc) != 1)
        return 0;
    mHitWidth = GetWidth();
    mHitHeight = HitHeight;
    mHitMarginX = HitMargin;
    mHitMarginY = HitMargin;
    mUpdateTimer->Init(k_stopwatch, 0, 1, "MainMenuLabelUpdateTimer", 0, nullptr, nullptr, nullptr,
                       nullptr);
    mUpdateTimer->Start();
    return 1;
}

bool MainMenuLabel::CheckCursorOnButton()
{
    zo_vector2d p = WGCursor::getinstance()->GetPosition(0);
    // All four comparisons are strict. With x 75 and hit width 100, px must lie between 67 and
    // 183; exactly 67 is outside.
    return GetX() - mHitMarginX < p.x && p.x < GetX() + mHitWidth + mHitMarginX &&
           GetY() - mHitMarginY < p.y && p.y < GetY() + mHitHeight + mHitMarginY;
}

void MainMenuLabel::SetLook(const char *font, float size, Color color, bool flowers)
{
    SetFontName(WEString(font));
    SetFontSize(zo_vector2d(size, size));
    SetSymbolSpacing(-3);
    SetColor(color);
    if (mLeftFlower)
        mLeftFlower->mVisible = flowers;
    if (mRightFlower)
        mRightFlower->mVisible = flowers;
    // Font, size and spacing change the text's width, so it is measured again before centring. A
    // width of 100 puts x at 128 - 50 = 78, then 75 after the shift. The hit width is refreshed
    // last so that the hover box fits the current look.
    AdaptWidthAndHeight();
    MoveTo(128.0f - GetWidth() / 2.0f, GetY());
    Move(zo_vector2d(-3.0f, 0.0f));
    mHitWidth = GetWidth();
}

void MainMenuLabel::ActivateLabel()
{
    SetLook("FontLeaf", 14.0f, Color(255, 255, 255, 255), true);
}

void MainMenuLabel::DeactivateLabel()
{
    SetLook("FontGeneral", 16.0f, Color(26, 104, 109, 255), false);
}

void MainMenuLabel::CreateFlowers()
{
    delete mLeftFlower;
    delete mRightFlower;
    mLeftFlower = newflower("title_flowerleft", GetZIndex() - 1.0f);
    mRightFlower = newflower("title_flowerright", GetZIndex() - 1.0f);
    // The active look is put on only to measure it: the flowers are placed from the position and
    // width the text has while they are visible.
    ActivateLabel();
    mLeftFlower->SetPosition(
        zo_vector2d(GetX() - (mLeftFlower->GetWidth() + 5.0f), GetY() - 10.0f));
    mRightFlower->SetPosition(zo_vector2d(GetX() + GetWidth() + 2.0f, GetY() - 10.0f));
    DeactivateLabel();
}

void MainMenuLabel::Update()
{
    if (CheckCursorOnButton()) {
        if (!mHovered) {
            playhover();
            mHovered = true;
        }
        // The look is applied only on a change of state, because SetLook measures and moves the
        // label each time.
        if (mInactive == 1)
            ActivateLabel();
        mInactive = 0;
        if (mUpdateTimer->GetTime() > TurnAfter) {
            if (mLeftFlower)
                mLeftFlower->Rotate(FlowerTurn);
            if (mRightFlower)
                mRightFlower->Rotate(FlowerTurn);
        }
    } else {
        if (mHovered) {
            mHovered = false;
            playhover();
        }
        if (mInactive == 0)
            DeactivateLabel();
        mInactive = 1;
    }
}

int MainMenuLabel::Render()
{
    int answer = WGLabel::Render();
    if (mLeftFlower)
        mLeftFlower->Render();
    if (mRightFlower)
        mRightFlower->Render();
    return answer;
}
