// The garden's pop-up menu: construction, items, the frame's layout and animation, the
// buttons' events, the title and the level tooltips.
#include "game/minigames/garden/contextmenu.h"

#include <cstring>

#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_eng3d.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_sys.h"
#include "framework/wg_app.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_sprite.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_utils.h"

namespace
{

// Depths above the driver's near limit; a larger offset lies further back.
constexpr float kBackgroundDepth = 26.0f;
// Background at 26 lies deepest and the tooltip at 22 lies nearest, so a tooltip is drawn over the
// buttons it overlaps.
constexpr float kFrameDepth = 25.0f;
constexpr float kPictureDepth = 24.0f;
constexpr float kTitleDepth = 24.0f;
constexpr float kTooltipDepth = 22.0f;
constexpr float kButtonDepth = 23.0f;
constexpr float kMedalDepth = 24.0f;

// The ring's rotation of the radial layout: a quarter turn plus 640 to a half turn
// plus 640; the list layout does not turn.
constexpr float kRadialFirstAngle = 2688.0f;
// The sweep from first to last is 2048, so the ring makes a quarter turn while it grows and
// unwinds it when closing.
constexpr float kRadialLastAngle = 4736.0f;
constexpr float kListAngle = 4096.0f;

// Angles given to getfcos and getfsin count 8192 to a turn: 2048 is a quarter, 4096 a half.
constexpr int kFullTurn = 8192;
constexpr int kButtonAlpha = 255;
constexpr int kBackgroundAlpha = 150;
// The frame and the picture hang below the centre by the open radius.
constexpr float kFrameDrop = 35.0f;

// Indexed by mini-game id, in the same order as the cases of LevelFilePath; MiniGameTitleID checks
// the bound of 10 before reading it.
const char *const k_minigameTitles[10] = {
    "W_MG_BUTTERFLY", "W_MG_MOLE",     "W_MG_HARVEST", "W_MG_HOSE",      "W_MG_SNOWMAN",
    "W_MG_WATERBOMB", "W_MG_SNOWBALL", "W_MG_DOWSER",  "W_MG_KITCHEN_G", "W_MG_SCARECROW",
};

// Tooltips of the items recognised by their icon.
struct IconTooltip {
    // An item matches a row when its normal icon, mIcon, equals either of these two names;
    // mIconRollover is not compared.
    const char *rollover;
    const char *enable;
    // Tested first: 0 or more selects the medal tooltip with its score, and textId is then not
    // read.
    int level;          // a level tooltip, or -1
    const char *textId; // else this text
};
// An item whose icon is missing from this table gets no tooltip, so a renamed icon has to be
// changed here too.
const IconTooltip k_iconTooltips[] = {
    {"BronzeMenuBtnRollover", "BronzeMenuBtnEnable", 0, nullptr},
    {"SilverMenuBtnRollover", "SilverMenuBtnEnable", 1, nullptr},
    {"GoldMenuBtnRollover", "GoldMenuBtnEnable", 2, nullptr},
    {"PersoMenuBtnRollover", "PersoMenuBtnEnable", -1, "M_CHAR_CHOOSE"},
    {"JewelMenuBtnRollover", "JewelMenuBtnEnable", -1, "M_HELP"},
    {"SeasonMenuBtnRollover", "SeasonMenuBtnEnable", -1, "M_SEASON_CHNG"},
};

// Turns a null buffer into an empty string, because the result goes straight into strcmp.
const char *iconname(const ContextualMenuItem *item)
{
    const char *s = item->mIcon.getstrbuffer();
    return s ? s : "";
}

// Releasing A on such an item closes the menu, see ContextMenuButtonCallBack.
bool isjewel(const ContextualMenuItem *item)
{
    const char *icon = iconname(item);
    return std::strcmp(icon, "JewelMenuBtnRollover") == 0 ||
           std::strcmp(icon, "JewelMenuBtnEnable") == 0;
}

float nearlimit(float offset)
{
    return zo_driver::getznearlimit() + offset;
}

// A sprite's size in screen units; the image keeps its size without a sprite.
void sizefromsprite(WGImage *image)
{
    WGSprite *s = image ? image->GetSprite() : nullptr;
    if (!s)
        return;
    // The sprite's size is scaled by its texture size over 256 before conversion: width 128 with
    // texture size 512 gives 128 * 512 / 256 = 256 real pixels.
    image->SetWidth(WGUtils::GetUnitSizeFromRealWidth(s->GetWidth() * s->mTextureSize / 256.0f));
    image->SetHeight(WGUtils::GetUnitSizeFromRealHeight(s->GetHeight() * s->mTextureSize / 256.0f));
}

// The same size multiplied by t, from nothing at 0 to full size at 1. It starts from the sprite
// rather than from the image's present size, so calling it every frame doesn't compound the scale.
// Unlike sizefromsprite it needs a non-null image.
void scalefromsprite(WGImage *image, float t)
{
    WGSprite *s = image->GetSprite();
    if (!s)
        return;
    image->SetWidth(t *
                    WGUtils::GetUnitSizeFromRealWidth(s->GetWidth() * s->mTextureSize / 256.0f));
    image->SetHeight(t *
                     WGUtils::GetUnitSizeFromRealHeight(s->GetHeight() * s->mTextureSize / 256.0f));
}

// The screen must not be null. The pointer returned is still the menu's to delete, which the
// destructor does through dropwidget.
WGImage *makeimage(WGScreen *screen, const char *name, const char *sprite, float depth)
{
    WGImageDesc desc;
    desc.name = name;
    desc.spriteName = sprite;
    desc.z = nearlimit(depth);
    WGImage *image = new WGImage;
    image->Create(&desc);
    screen->AddWidget(image);
    return image;
}

WGLabel *makelabel(WGScreen *screen, const char *textId, float depth)
{
    WGLabelDesc desc;
    // Only a starting place: UpdateWii moves the title under the picture and PlaceTooltip moves
    // the tooltip over the hovered button.
    desc.x = 128.0f;
    desc.y = 128.0f;
    desc.z = nearlimit(depth);
    desc.width = 200.0f;
    desc.height = 20.0f;
    desc.fontName = "FontTitle";
    desc.fontSize = zo_vector2d(14.0f, 16.0f);
    desc.alignment = 1;
    desc.multiLine = 1;
    desc.symbolSpacing = -3.0f;
    desc.textID = textId;
    WGLabel *label = new WGLabel;
    label->Create(&desc);
    screen->AddWidget(label);
    return label;
}

void dropwidget(WGScreen *screen, WGWidget *&widget)
{
    if (!widget)
        return;
    // Taken off the screen before it is deleted, so the screen is not left holding a dangling
    // pointer.
    if (screen)
        screen->RemoveWidget(widget);
    delete widget;
    widget = nullptr;
}

// Sets the tint to plain white along with the alpha. Null widgets are accepted, which lets callers
// pass the root's missing button or an absent medal.
void setalpha(WGWidget *w, int alpha)
{
    if (w)
        w->SetColor(Color(255, 255, 255, alpha));
}

// The medal centred on its button.
void centremedal(ContextualMenuItem *item)
{
    if (!item->mMedal || !item->mButton)
        return;
    WGImage *b = item->mButton, *m = item->mMedal;
    // Positions are top left corners, so half the difference in size centres it: a button at x
    // 100, 40 wide, puts a medal 20 wide at 110.
    m->MoveTo(b->GetX() + 0.5f * (b->GetWidth() - m->GetWidth()),
              b->GetY() + 0.5f * (b->GetHeight() - m->GetHeight()));
}

} // namespace

void ContextualMenuItemDesc::SetIcon(const char *name)
{
    icon = name ? name : "";
    spriteName = icon;
}

void ContextualMenuItem::SetStatus(bool status)
{
    if (!mHasMedal)
        return;
    // Kept as well as applied, because UpdateWii reads it each frame to decide whether to show the
    // medal again, for instance once a Hidden flag is removed.
    mMedalStatus = status;
    if (mMedal)
        mMedal->SetVisible(status ? 1 : 0);
}

void ContextualMenuItem::ClearAll()
{
    if (!mChildren)
        return;
    for (ContextualMenuItem *child : *mChildren) {
        WGScreen *screen = child->mMenu ? child->mMenu->GetScreen() : nullptr;
        // Copies, since dropwidget takes a reference to a WGWidget pointer and the members are
        // WGImage pointers. It therefore nulls only the copies, and the members are cleared by
        // hand below.
        WGWidget *button = child->mButton, *medal = child->mMedal;
        dropwidget(screen, button);
        dropwidget(screen, medal);
        child->mButton = nullptr;
        child->mMedal = nullptr;
        // The destructor calls ClearAll on the child, so the deletion runs down the whole subtree,
        // deepest levels first.
        delete child; // its own ClearAll
    }
    delete mChildren;
    mChildren = nullptr;
}

ContextualMenu::ContextualMenu(const char *name, WGScreen *screen, eType type)
    : mScreen(screen), mName(name ? name : ""), mType(type)
{
    // The root has no button, medal or parent; code that walks up the levels or fades an item's
    // own button relies on those being null.
    mRoot.mMenu = this;
    mCurrentItem = &mRoot;
    if (type == eRadial) {
        mFirstStartAngle = kRadialFirstAngle;
        mLastStartAngle = kRadialLastAngle;
        mStartAngle = kRadialFirstAngle;
    } else {
        mFirstStartAngle = kListAngle;
        mLastStartAngle = kListAngle;
        // Animate replaces this with kListAngle on its first step. The list branch of UpdateWii
        // takes its angles from kListFirstAngle and never reads it.
        mStartAngle = 0.0f;
    }
    mCentreZ = nearlimit(kBackgroundDepth);
    // Without a screen the five widgets stay null, which is why the other methods test them before
    // use.
    if (!mScreen)
        return;
    mBackground =
        makeimage(mScreen, "BackgroundImage",
                  type == eRadial ? "MenuBackgroundRadial" : "MenuBackground", kBackgroundDepth);
    mFrame = makeimage(mScreen, "MiniGameBack", "MiniGameBack", kFrameDepth);
    // A placeholder sprite until SetMinigameSpriteSet names the game's picture.
    mPicture = makeimage(mScreen, "MiniGameName", "Dummy", kPictureDepth);
    mTitle = makelabel(mScreen, "W_MG_PLAY", kTitleDepth);
    mTooltip = makelabel(mScreen, "GL_MG_SCORE", kTooltipDepth);
    mFrame->SetVisible(0);
    mPicture->SetVisible(0);
    mBackground->SetVisible(0);
    mBackground->SetEnabled(0);
    mTitle->SetVisible(0);
    mTooltip->SetVisible(0);
}

ContextualMenu::~ContextualMenu()
{
    // Done while mScreen is still set, so the buttons can be taken off it. When mRoot is destroyed
    // afterwards it has no children left.
    mRoot.ClearAll();
    WGWidget *w[5] = {mBackground, mFrame, mPicture, mTitle, mTooltip};
    // The loop nulls the entries of the array, not the members, hence the assignments after it.
    for (WGWidget *&widget : w)
        dropwidget(mScreen, widget);
    mBackground = mFrame = mPicture = nullptr;
    mTitle = mTooltip = nullptr;
}

ContextualMenuItem *ContextualMenu::AddItem(ContextualMenuItem *parent,
                                            ContextualMenuItemDesc *desc)
{
    ContextualMenuItem *owner = parent ? parent : &mRoot;
    // The list is made with the first child; an item without one counts as having no children and
    // can't be opened as a level.
    if (!owner->mChildren)
        owner->mChildren = new std::vector<ContextualMenuItem *>;
    ContextualMenuItem *item = new ContextualMenuItem;
    owner->mChildren->push_back(item);
    item->mParent = owner;
    item->mMenu = this;
    if (desc) {
        item->mIcon = desc->icon;
        item->mIconRollover = desc->iconRollover;
        item->mIconDisable = desc->iconDisable;
        item->mHasMedal = desc->hasMedal;
        item->mMedalStatus = desc->medalStatus;
    }
    ContextualMenuItemDesc fallback;
    ContextualMenuItemDesc *d = desc ? desc : &fallback;
    // Written into the caller's description too: whatever depth it held is replaced by the
    // buttons' depth.
    d->z = nearlimit(kButtonDepth);
    item->mButton = new WGImage;
    item->mButton->Create(d);
    if (mScreen)
        mScreen->AddWidget(item->mButton);
    item->mButton->SetVisible(1);
    // Hidden by alpha rather than by visibility, so Animate can fade it in by raising the alpha
    // alone.
    setalpha(item->mButton, 0);
    item->mButton->SetEnabled(0);
    // The item is the callback's data, so it must outlive its button; ClearAll deletes the button
    // before the item.
    item->mButton->SetWidgetCallBack(&ContextualMenu::ContextMenuButtonCallBack, item);
    sizefromsprite(item->mButton);
    if (item->mHasMedal) {
        WGImageDesc medal;
        medal.name = "MedalStatus";
        medal.spriteName = "LevelSucceeded";
        medal.z = nearlimit(kMedalDepth);
        item->mMedal = new WGImage;
        item->mMedal->Create(&medal);
        sizefromsprite(item->mMedal);
        item->mMedal->SetVisible(item->mMedalStatus ? 1 : 0);
        if (mScreen)
            mScreen->AddWidget(item->mMedal);
    }
    return item;
}

void ContextualMenu::Reset()
{
    mHovered = nullptr;
    // Does nothing when the root has no children, and leaves mState as it was.
    SetCurrentItemMenu(&mRoot);
}

void ContextualMenu::FadeOutLevel()
{
    for (int i = 0; i < mCurrentItem->GetChildCount(); i++) {
        ContextualMenuItem *c = mCurrentItem->GetChild(i);
        setalpha(c->mButton, 0);
        setalpha(c->mMedal, 0);
        // A button left disabled here is picked up by UpdateWii, which gives it back its normal
        // icon and enables it when the level is next laid out.
        if (!c->HasFlag(ContextualMenuItem::Disabled) && c->mButton)
            c->mButton->SetEnabled(0);
    }
}

void ContextualMenu::EnableLevel(int enabled)
{
    for (int i = 0; i < mCurrentItem->GetChildCount(); i++) {
        ContextualMenuItem *c = mCurrentItem->GetChild(i);
        if (!c->HasFlag(ContextualMenuItem::Disabled) && c->mButton)
            c->mButton->SetEnabled(enabled);
    }
}

void ContextualMenu::SetCurrentItemMenu(ContextualMenuItem *item)
{
    // An item without children would make an empty level, so the present level stays untouched.
    if (!item || item->GetChildCount() == 0)
        return;
    // Must come before mCurrentItem changes, because it fades the children of the level still
    // current.
    FadeOutLevel();
    setalpha(mCurrentItem->mButton, 0);
    setalpha(mBackground, 0);
    setalpha(mTitle, 0);
    setalpha(mTooltip, 0);
    // The new level grows out of the centre. The state is not changed here; the release handler
    // sets eOpening itself when it goes down a level.
    mRadius = mClosedRadius;
    mCurrentItem = item;
}

void ContextualMenu::SetPosition(zo_vector2d p)
{
    const float h = mBackground ? mBackground->GetHeight() : 0.0f;
    mCentreX = p.x;
    // Smaller y is higher up: p.y 100 with a background 60 high puts the centre at 70, and the
    // background's lower edge on p.
    mCentreY = p.y - 0.5f * h;
    mCentreZ = nearlimit(kBackgroundDepth);
}

void ContextualMenu::SetMinigameSpriteSet(const char *sprite)
{
    if (mPicture)
        mPicture->SetSprite((char *)(sprite ? sprite : ""));
}

const char *ContextualMenu::MiniGameTitleID(int id)
{
    // Ids outside the table get the generic title, among them the -3 a new menu starts with.
    return id >= 0 && id < 10 ? k_minigameTitles[id] : "W_MG_GENERIC";
}

void ContextualMenu::SetMinigameName(int id)
{
    // Stored even without a title label, since GetNeededScore picks the level file by it.
    mMiniGameId = id;
    if (!mTitle)
        return;
    mTitle->SetText(WGSubTitle::getinstance()->GetUnicodeFromID(MiniGameTitleID(id)), 0, 0, -1.0f);
    // Resized after the text is set: UpdateWii centres the title by its width, which has to fit
    // the new name.
    mTitle->AdaptWidthAndHeight();
}

std::string ContextualMenu::LevelFilePath(int id, int level)
{
    const std::string l = std::to_string(level);
    // Two games number their files from 1 and add the medal: id 1 at level 0 gives
    // config/MiniGame/gameplay/whackamole_1_1bronze.cfg. The others use the level as it is, so id
    // 4 at level 0 gives config/MiniGame/Snowman/level0.cfg.
    const std::string next = std::to_string(level + 1);
    // Every level other than 0 and 1 counts as gold.
    const char *medal = level == 0 ? "bronze" : level == 1 ? "silver" : "gold";
    std::string part;
    switch (id) {
    case 0:
        part = "Butterfly/level" + l;
        break;
    case 1:
        part = "gameplay/whackamole_1_" + next + medal;
        break;
    case 2:
        part = "gameplay/FruitHarvesting_" + next + medal;
        break;
    case 3:
        part = "DizozeingHose/level_" + l;
        break;
    case 4:
        part = "Snowman/level" + l;
        break;
    case 5:
        part = "WaterBomb/Levels/level" + l;
        break;
    case 6:
        part = "Snowball/Levels/level" + l;
        break;
    case 7:
        part = "DowsingStick/level" + l;
        break;
    case 8:
        part = "KitchenDizoze/level" + l;
        break;
    case 9:
        part = "Scarecrow/level" + l;
        break;
    default:
        break;
    }
    return "config/MiniGame/" + part + ".cfg";
}

int ContextualMenu::GetNeededScore(int level)
{
    const std::string path = LevelFilePath(mMiniGameId, level);
    // Loaded anew on each call, so a level tooltip costs a file read whenever the pointer enters
    // its button.
    zo_tfield *field = WGUtils::CreateFieldFromFile(path.c_str());
    if (!field)
        return 0;
    const int score = zo_sys_ftoi(WGUtils::GetFloatFromField(field, "SCORE_REQUIRED", level));
    // The score is already copied into an int, so the field can be released before returning.
    zo_field_free(field);
    return score;
}

void ContextualMenu::SetupLevelTooltip(int level)
{
    // Any level other than 1 or 2 is named bronze.
    const char *id = level == 1 ? "GL_SILVER" : level == 2 ? "GL_GOLD" : "GL_BRONZE";
    WEString text(WGSubTitle::getinstance()->GetUnicodeFromID(id));
    text.append("\\(");
    // A needed score of 500 makes the text end in \(500), with one backslash, as the C++ literal
    // escapes it.
    text.appenddec(GetNeededScore(level));
    text.append(")");
    if (mTooltip)
        mTooltip->SetText(text, 1, 0, -1.0f);
    // Placed after the text is set, and with mHovered already pointing at the button; with no
    // hovered widget the label is hidden instead.
    PlaceTooltip();
}

void ContextualMenu::SetTooltipFromID(const char *id)
{
    if (mTooltip)
        mTooltip->SetText(WGSubTitle::getinstance()->GetUnicodeFromID(id), 1, 0, -1.0f);
    PlaceTooltip();
}

void ContextualMenu::PlaceTooltip()
{
    if (!mTooltip)
        return;
    if (!mHovered) {
        mTooltip->SetVisible(0);
        return;
    }
    // The anchor is the middle of the button's top edge. The tooltip's lower edge sits on it: a
    // button at y 80 and a label 20 high give y 60.
    const float ax = mHovered->GetX() + 0.5f * mHovered->GetWidth();
    const float ay = mHovered->GetY();
    // Asked again every frame, so the label hides when the pointer is off the button even if
    // mHovered is still set.
    if (mHovered->IsUnderCursor()) {
        mTooltip->SetVisible(1);
        mTooltip->MoveTo(ax - 0.5f * mTooltip->GetWidth(), ay - mTooltip->GetHeight());
    } else {
        mTooltip->SetVisible(0);
    }
}

void ContextualMenu::ShowFrameWidgets(int visible)
{
    // The tooltip is left out because PlaceTooltip alone decides when it is seen after
    // construction.
    WGWidget *w[4] = {mFrame, mPicture, mBackground, mTitle};
    for (WGWidget *widget : w)
        if (widget)
            widget->SetVisible(visible);
}

void ContextualMenu::Animate(float direction)
{
    const float speed = g_pApp ? g_pApp->mGameSpeed : 1.0f;
    // At game speed 1 the 35 units take 35 / 0.08 = 437.5 milliseconds, in either direction.
    mRadius += direction * mOpeningSpeed * zo_driver::getftimer() * speed;
    // Clamped to the exact limits, since UpdateWii compares the radius with == to see that opening
    // or closing has finished.
    if (mRadius < mClosedRadius)
        mRadius = mClosedRadius;
    if (mRadius > mOpenRadius)
        mRadius = mOpenRadius;
    // Everything below follows from this fraction: radius 17.5 gives 0.5, a radial start angle of
    // 3712, button alpha 127 and background alpha 75.
    const float t = (mRadius - mClosedRadius) / (mOpenRadius - mClosedRadius);
    mProgress = t;
    mStartAngle = mFirstStartAngle + t * (mLastStartAngle - mFirstStartAngle);
    const int a = (int)(kButtonAlpha * t);
    for (int i = 0; i < mCurrentItem->GetChildCount(); i++) {
        ContextualMenuItem *c = mCurrentItem->GetChild(i);
        setalpha(c->mButton, a);
        setalpha(c->mMedal, a);
    }
    const int b = (int)(kBackgroundAlpha * t);
    if (mBackground) {
        mBackground->SetAlpha(b);
        sizefromsprite(mBackground);
    }
    // Only the list layout fades its frame, picture and labels here and scales the first two; the
    // radial layout leaves them as they are.
    if (mType == eList) {
        // Rescales 0..150 to 0..255. The multiplication comes first because b / 150 in integers
        // would be 0 until the very end; b 75 gives 127.
        const int alpha = (kButtonAlpha * b) / kBackgroundAlpha;
        WGWidget *w[4] = {mFrame, mPicture, mTitle, mTooltip};
        for (WGWidget *widget : w)
            if (widget)
                widget->SetAlpha(alpha);
        if (mFrame)
            scalefromsprite(mFrame, t);
        if (mPicture)
            scalefromsprite(mPicture, t);
    }
}

void ContextualMenu::UpdateWii()
{
    // A closed menu is not laid out at all, so everything that must be hidden or disabled has to
    // be so before the state becomes eClosed.
    if (mState == eClosed)
        return;
    // the title under the game picture
    if (mTitle && mPicture)
        mTitle->MoveTo(mPicture->GetX() + 0.5f * mPicture->GetWidth() - 0.5f * mTitle->GetWidth(),
                       mPicture->GetY() + mPicture->GetHeight() + 2.0f);
    PlaceTooltip();

    // Only items not hidden share the ring, so it closes up around a hidden one. The division by n
    // below is reached only for such an item, so n is at least 1 there.
    int n = 0;
    for (int i = 0; i < mCurrentItem->GetChildCount(); i++)
        if (!mCurrentItem->GetChild(i)->HasFlag(ContextualMenuItem::Hidden))
            n++;
    int k = 0;
    for (int i = 0; i < mCurrentItem->GetChildCount(); i++) {
        ContextualMenuItem *c = mCurrentItem->GetChild(i);
        WGImage *b = c->mButton;
        const bool hidden = c->HasFlag(ContextualMenuItem::Hidden);
        float dx = 0.0f, dy = 0.0f;
        if (!hidden) {
            int32_t angle;
            if (mType == eRadial) {
                // Counted before use, so the first item stands one step past the start angle:
                // three items get 2730, 5461 and 8192 added.
                k++;
                // the step is an integer division, so the ring closes exactly on a turn
                angle = (int32_t)(mStartAngle + (float)((kFullTurn * k) / n));
            } else {
                // Counted after use, so the first item stands at 4551, the next at 6144 and the
                // third at 7737. The step is fixed, whatever the number of items.
                angle = kListFirstAngle + kListAngleStep * k;
                k++;
            }
            dx = zo_eng3d::getfcos(angle);
            dy = zo_eng3d::getfsin(angle);
        }
        if (!b)
            continue;
        // At radius 0 the offsets vanish and the buttons lie stacked on the centre, from where
        // they spread as Animate raises the radius.
        const float ox = dx * mRadius, oy = dy * mRadius;
        const float w = b->GetWidth(), h = b->GetHeight();
        b->SetSprite(c->HasFlag(ContextualMenuItem::Rollover) ? c->mIconRollover.getstrbuffer()
                                                              : c->mIcon.getstrbuffer());
        // Overrides the picture chosen above, so a disabled item shows its own icon even while the
        // pointer is over it.
        if (c->HasFlag(ContextualMenuItem::Disabled)) {
            b->SetSprite(c->mIconDisable.getstrbuffer());
        } else if (!b->IsEnabled()) {
            // Runs once after FadeOutLevel, EnableLevel(0) or creation: the button starts with its
            // normal icon and takes events again.
            b->SetSprite(c->mIcon.getstrbuffer());
            b->SetEnabled(1);
        }
        if (hidden) {
            b->SetVisible(0);
            if (c->mMedal)
                c->mMedal->SetVisible(0);
        } else {
            b->SetVisible(1);
            if (c->mMedal && c->mMedalStatus)
                c->mMedal->SetVisible(1);
        }
        b->MoveTo(mCentreX - 0.5f * w + ox, mCentreY - 0.5f * h + oy);
        centremedal(c);
        // Dropped while the menu moves, so the highlight is gone from the next frame on and isn't
        // carried into the open state.
        if (mState == eOpening || mState == eClosing)
            c->RemoveFlag(ContextualMenuItem::Rollover);
    }
    // a nested level: its item stands in the middle
    if (WGImage *own = mCurrentItem->mButton) {
        own->MoveTo(mCentreX - 0.5f * own->GetWidth(), mCentreY - 0.5f * own->GetHeight());
        centremedal(mCurrentItem);
    }

    // Runs after the buttons are placed, so they stand at the radius of the previous step and
    // catch up on the next frame.
    if (mState == eOpening) {
        Animate(1.0f);
        if (mRadius == mOpenRadius) {
            mState = eOpen;
            EnableLevel(1);
        }
        ShowFrameWidgets(1);
    } else if (mState == eClosing) {
        Animate(-1.0f);
        if (mRadius == mClosedRadius) {
            // This is the last pass before the early return above takes effect, so the buttons are
            // disabled and the frame hidden here.
            EnableLevel(0);
            ShowFrameWidgets(0);
            mState = eClosed;
        } else {
            ShowFrameWidgets(1);
        }
    }

    // Moved after Animate, which may just have resized these widgets; centring with the old size
    // would make them shift as they grow.
    if (mBackground)
        mBackground->MoveTo(mCentreX - 0.5f * mBackground->GetWidth(),
                            mCentreY - 0.5f * mBackground->GetHeight());
    WGImage *hang[2] = {mFrame, mPicture};
    for (WGImage *image : hang)
        if (image)
            image->MoveTo(mCentreX - 0.5f * image->GetWidth(),
                          mCentreY - 0.5f * image->GetHeight() + kFrameDrop);
}

int ContextualMenu::ContextMenuButtonCallBack(WGWidget *widget, WGEventType type,
                                              WGInput::eButtons button, void *data)
{
    ContextualMenuItem *item = static_cast<ContextualMenuItem *>(data);
    if (!item)
        return 1;
    ContextualMenu *menu = item->mMenu;
    if (menu) {
        if (type == WG_EVENT_ENTER) {
            // Set before the tooltip is filled, because PlaceTooltip takes its position from it.
            menu->mHovered = widget;
            item->AddFlag(ContextualMenuItem::Rollover);
            const char *icon = iconname(item);
            const IconTooltip *found = nullptr;
            for (const IconTooltip &t : k_iconTooltips)
                if (std::strcmp(icon, t.rollover) == 0 || std::strcmp(icon, t.enable) == 0)
                    found = &t;
            // No row for this icon: with mHovered cleared, the next PlaceTooltip hides whatever
            // text was showing.
            if (!found)
                menu->mHovered = nullptr;
            else if (found->level >= 0)
                menu->SetupLevelTooltip(found->level);
            else
                menu->SetTooltipFromID(found->textId);
        } else if (type == WG_EVENT_EXIT) {
            item->RemoveFlag(ContextualMenuItem::Rollover);
            menu->mHovered = nullptr;
        } else if (type == WG_EVENT_RELEASE && button == WGInput::A) {
            item->RemoveFlag(ContextualMenuItem::Rollover);
            if (item->GetChildCount() > 0) {
                menu->FadeOutLevel();
                menu->SetCurrentItemMenu(item);
                menu->mState = eOpening;
            }
            // The item's parent owns the level on show, so the level above belongs to the parent's
            // parent. For a top level item that is null and the flag has no effect.
            if (item->HasFlag(ContextualMenuItem::BackToParent) && item->mParent &&
                item->mParent->mParent) {
                menu->FadeOutLevel();
                // This path sets mCurrentItem directly instead of calling SetCurrentItemMenu, so
                // it has to reset the radius itself.
                menu->mRadius = menu->mClosedRadius;
                menu->mCurrentItem = item->mParent->mParent;
                menu->mState = eOpening;
            }
            if (item->HasFlag(ContextualMenuItem::BackToRoot)) {
                menu->mHovered = nullptr;
                menu->SetCurrentItemMenu(&menu->mRoot);
            }
            // Tested last, so closing wins over an eOpening set by the branches above.
            if (isjewel(item))
                menu->mState = eClosing;
        }
    }
    // the owner's handler comes last: it may end the menu's owner, so nothing of the
    // menu is touched after it
    if (item->mCallBack)
        item->mCallBack(widget, type, button, item->mUserData);
    return 1;
}
