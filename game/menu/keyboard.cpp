// The on-screen keyboard: configuration, key list, keys, text field and the two key
// callbacks.
#include "game/menu/keyboard.h"

#include <cstring>

#include "engine/classes/zo_driver.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_unicode.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/menu/menushared.h"

// One row describes a special key. The strings are names of configuration entries, apart from the
// widget name; pictogramX and pictogramY are offsets from the key's own corner, set in code.
struct DizozeMenuHelperKeyboard::SpecialKey {
    const char *name;
    const char *x, *y, *width, *height;
    float pictogramX, pictogramY;
    const char *pictogramWidth, *pictogramHeight, *pictogramName;
};

namespace
{

// Depths are added to the near limit: keys at 19, their pictograms one less at 18, the text field
// at 17.
const float k_keydepth = 19.0f;
const float k_textfielddepth = 17.0f;
// CreateKeyboardButton() names the keys with this prefix and ChangeKeySate() finds them by it,
// both through keyname().
const char k_keyprefix[] = "keyb_";

void playsound(const char *name)
{
    // Asks for an existing sound manager only, so the keyboard works silently when there is none.
    if (WGSoundManager *sounds = WGSoundManager::getexistinginstance())
        sounds->PlaySound(name, 0, 0, 1.0f, 0, nullptr, 0.0f);
}

// The head of a key callback: only button A and the pointer's first button count; hover
// events go to the hover tracking; true for a press, after the press sound.
bool keypress(WGEventType type, WGInput::eButtons button, bool &hovered)
{
    if (button != WGInput::A && button != WGInput::MouseFirst)
        return false;
    if (MenuShared::TrackHover(type, hovered, &playsound) || type != WG_EVENT_PRESS)
        return false;
    playsound(MenuShared::PressSound);
    return true;
}

// "./" in front of a name is dropped: names are resolved inside the disc's root.
WEString discname(const char *name)
{
    // Repeated prefixes go too: "././a" becomes "a". A name starting with "../" is left alone,
    // since its second character is no slash. Null gives an empty string.
    while (name && name[0] == '.' && (name[1] == '/' || name[1] == '\\'))
        name += 2;
    return WEString(name ? name : "");
}

// Key 12 is called "keyb_12".
WEString keyname(int k)
{
    WEString name(k_keyprefix);
    WEString number(k);
    name.append(number.getstrbuffer());
    return name;
}

// A UTF-16 copy that the button owns.
WEUnicodeTextPtr ownedtext(const uint16_t *text)
{
    size_t n = 0;
    while (text[n])
        n++;
    // One unit more than the length, and the loop below runs to n inclusive, so the terminating
    // zero is copied as well. A key's caption of one character takes two units.
    unsigned short *copy = new unsigned short[n + 1];
    for (size_t i = 0; i <= n; i++)
        copy[i] = text[i];
    return WEAutoDeleteUnicodeTextContainer::CreatePtr(copy);
}

float fieldfloat(zo_tfield *field, const char *key)
{
    return WGUtils::GetFloatFromField(field, key, 0);
}

// A missing field or entry gives an empty string, so callers can use the result without a null
// test.
WEString fieldtext(zo_tfield *field, const char *key)
{
    const char *text = field ? WGUtils::GetStringFromField(field, key) : nullptr;
    return WEString(text ? text : "");
}

} // namespace

// clang-format off
static const DizozeMenuHelperKeyboard::SpecialKey k_delete = {
    "back", "BUTTON_DELETE_POSX", "BUTTON_DELETE_POSY", "BUTTON_DELETE_WIDTH",
    "BUTTON_DELETE_HEIGHT", 10.0f, 5.0f, "BUTTON_DELETE_PICTOGRAM_WIDTH",
    "BUTTON_DELETE_PICTOGRAM_HEIGHT", "BUTTON_DELETE_PICTOGRAM_NAME"};
// This pictogram sits 13 to the right of its key's corner; the other two keys use 10.
static const DizozeMenuHelperKeyboard::SpecialKey k_capslock = {
    "shift", "BUTTON_MAJ_POSX", "BUTTON_MAJ_POSY", "BUTTON_MAJ_WIDTH", "BUTTON_MAJ_HEIGHT",
    13.0f, 5.0f, "BUTTON_MAJ_PICTOGRAM_WIDTH", "BUTTON_MAJ_PICTOGRAM_HEIGHT",
    "BUTTON_MAJ_PICTOGRAM_NAME"};
static const DizozeMenuHelperKeyboard::SpecialKey k_space = {
    "space", "BUTTON_SPACE_POSX", "BUTTON_SPACE_POSY", "BUTTON_SPACE_WIDTH",
    "BUTTON_SPACE_HEIGHT", 10.0f, 5.0f, "BUTTON_SPACE_PICTOGRAM_WIDTH",
    "BUTTON_SPACE_PICTOGRAM_HEIGHT", "BUTTON_SPACE_PICTOGRAM_NAME"};
// clang-format on

DizozeMenuHelperKeyboard::DizozeMenuHelperKeyboard(DizozeMenu *menu, WGScreen *screen)
    : mMenu(menu), mScreen(screen)
{
    std::memset(mKeys, 0, sizeof mKeys);
    std::memset(mText, 0, sizeof mText);
}

// The keys and the text field are not deleted here. The keys hold this object as callback data and
// the label shows mText, so they must not be used after it is gone.
DizozeMenuHelperKeyboard::~DizozeMenuHelperKeyboard()
{
    // A negative handle means that no file is open; 0 is a valid one.
    if (mKeyListFile >= 0)
        zo_file_close(mKeyListFile);
    zo_field_free(mField);
}

// The order matters: the field is read first, the variables feed the template, and the template is
// copied by every key.
void DizozeMenuHelperKeyboard::InitKeyboard()
{
    mConfigPath = discname(ConfigPath);
    // Drops the field of an earlier call before the pointer is overwritten.
    zo_field_free(mField);
    mField = WGUtils::CreateFieldFromFile(mConfigPath.getstrbuffer());
    InitVariableFromConfigFile(mField);
    CreateTemplateButton();
    CreateKeyboardButton();
    CreateTextfieldLabel();
}

void DizozeMenuHelperKeyboard::InitVariableFromConfigFile(zo_tfield *field)
{
    // Without a configuration the layout members keep their values, and InitKeyboard() still
    // carries on with the later steps.
    if (!field) {
        zo_driver::messagebox("WEBuild\n\nUnable to load config file\n");
        return;
    }
    mTextLength = 0;
    mCurrentLayout = 0;
    mStart = zo_vector2d(fieldfloat(field, "POS_X"), fieldfloat(field, "POS_Y"));
    // Kept apart from mStart, which stays the left edge to which each new row returns.
    mNextPosition = mStart;
    mSpacing = zo_vector2d(fieldfloat(field, "H_SPACE"), fieldfloat(field, "V_SPACE"));
    mMaxLength = WGUtils::GetIntFromField(field, "TEXT_FIELD_MAXCHAR", 0);
    mKeysPerRow = WGUtils::GetIntFromField(field, "NB_KEY_ON_LINE", 0);
    if (mKeysPerRow < 1)
        mKeysPerRow = 1; // a row of at least one key: never a division by zero
    mFontName = fieldtext(field, "FONT_NAME");
    // The size of the key font is fixed here and not read from the configuration, unlike that of
    // the text field.
    mFontSize = zo_vector2d(12.0f, 12.0f);
}

void DizozeMenuHelperKeyboard::CreateTemplateButton()
{
    zo_tfield *field = mField;
    mTemplate.textAlignment = 0;
    mTemplate.fontName = mFontName;
    mTemplate.fontSize = mFontSize;
    mTemplate.normalSprite = fieldtext(field, "BUTTON_SPRITE_UNFOCUSED");
    mTemplate.rollOverSprite = fieldtext(field, "BUTTON_SPRITE_FOCUSED");
    // This spelling is the entry name looked up in the configuration, so code and file have to
    // change together.
    mTemplate.pressedSprite = fieldtext(field, "BUTTON_SPRITE_ACTIVATEDED");
    mTemplate.disabledSprite = fieldtext(field, "BUTTON_SPRITE_DISABLED");
    mKeySize = zo_vector2d(field ? fieldfloat(field, "BUTTON_WIDTH") : 0.0f,
                           field ? fieldfloat(field, "BUTTON_HEIGHT") : 0.0f);
    mTemplate.width = mKeySize.x;
    mTemplate.height = mKeySize.y;
    mTemplate.r = mTemplate.g = mTemplate.b = mTemplate.a = 255;
    mTemplate.textColor = Color{255, 255, 255, 255};
    mTemplate.enteredSoundName = fieldtext(field, "SOUND");
    mTemplate.clickedSoundName = fieldtext(field, "SOUND_CLICKED");
    // Left empty on purpose: each key copies the template and fills in its own name and caption.
    mTemplate.name = "";
    mTemplate.textID = "";
}

// Reads one line of characters per layout, the first for the lower-case keys and the second for
// caps lock, and returns the number of keys in the first. A failed read ends the loop and leaves
// the remaining counts at 0.
int DizozeMenuHelperKeyboard::ReadKeyList(int32_t file, int32_t size,
                                          uint16_t keys[NbLayout][KeyUnits],
                                          int32_t counts[NbLayout])
{
    // The zeros are part of the format: each key uses two units and only the first is written
    // below, so every key is a terminated string of one character.
    std::memset(keys, 0, sizeof(uint16_t) * NbLayout * KeyUnits);
    counts[0] = counts[1] = 0;
    int32_t position = 2; // after the byte-order mark
    for (int layout = 0; layout < NbLayout; layout++) {
        char16_t line[ZO_VUBLINE_MAX + 1] = {};
        // The position is passed by address and carried over, so the second pass continues after
        // the first line.
        if (file < 0 || zo_vub_unicodereadrawline(file, size, line, &position) != 0)
            break;
        int32_t n = zo_unicode_getsize(line);
        // two units a key in 512: a longer line keeps its first 256 characters, and the
        // upper-case line relabels no more keys than the lower-case line made
        if (n > MaxKey)
            n = MaxKey;
        // With 40 lower-case and 45 upper-case characters, only 40 of the latter are kept.
        if (layout == 1 && n > counts[0])
            n = counts[0];
        // Key 3 goes to unit 6, and unit 7 stays zero as its terminator.
        for (int32_t k = 0; k < n; k++)
            keys[layout][2 * k] = (uint16_t)line[k];
        counts[layout] = n;
    }
    return counts[0];
}

void DizozeMenuHelperKeyboard::CreateKeyboardButton()
{
    CreateDeleteButton();
    std::memset(mText, 0, sizeof mText);
    // A key list left open by an earlier call is closed first; the handle then becomes -1, so a
    // failed open cannot leave the old one in use.
    if (mKeyListFile >= 0)
        zo_file_close(mKeyListFile);
    mKeyListFile = -1;
    const WEString list = discname(fieldtext(mField, "KEY_LIST_FILE").getstrbuffer());
    // An empty name counts as size 0, which skips the open.
    const int32_t size = list.getstrbuffer()[0] ? zo_file_getsize(list.getstrbuffer()) : 0;
    if (size > 0) {
        int32_t h = -1;
        // The error variable is shared and tested after the open, so it is cleared first to keep
        // an older error from being taken for this one.
        zo_file_error = 0;
        zo_file_open(list.getstrbuffer(), &h, 1);
        if (zo_file_error == 0)
            mKeyListFile = h;
    }
    // Without an open file both counts come back as 0: no character keys are made, but the special
    // keys still are.
    ReadKeyList(mKeyListFile, size, mKeys, mKeyCount);

    float x = mStart.x, y = mStart.y;
    for (int k = 0; k < mKeyCount[0]; k++) {
        // With 10 keys per row, keys 10 and 20 start new rows. The test k > 0 keeps the first key
        // on the first row.
        if (k > 0 && k % mKeysPerRow == 0) {
            x = mStart.x;
            y += mSpacing.y;
        }
        WGButtonDesc desc(mTemplate);
        desc.name = keyname(k);
        desc.x = x;
        desc.y = y;
        desc.z = zo_driver::getznearlimit() + k_keydepth;
        // Each button gets its own copy of the caption, so relabelling one later does not alter
        // the key table.
        desc.text = ownedtext(&mKeys[0][2 * k]);
        x += mSpacing.x;
        WGButton *key = new WGButton;
        key->Create(&desc);
        if (WGLabel *label = key->GetLabelWidget())
            label->Move(zo_vector2d(-1.0f, -1.0f));
        key->SetWidgetCallBack(&OnKeyPressedCallBack, this);
        // The screen takes the key over; without one it is deleted, as no member refers to it.
        if (mScreen)
            mScreen->AddWidget(key);
        else
            delete key;
    }
    // The place after the last key: 26 keys at 10 per row end at x = start + 6 steps and y = start
    // + 2 rows.
    mNextPosition = zo_vector2d(x, y);
    CreateCapsLockButton();
    CreateSpaceButton();
}

// Makes two buttons, the key and a pictogram on top of it, and returns the key while the pictogram
// goes out through the pointer. Without a screen both are deleted and both results are null.
WGButton *DizozeMenuHelperKeyboard::CreateSpecialButton(const SpecialKey &k, WGButton **pictogram)
{
    zo_tfield *field = mField;
    WGButtonDesc desc(mTemplate);
    desc.normalSprite = fieldtext(field, "BUTTON_SPECIAL_KEY_UNFOCUSED_SPRITE");
    desc.rollOverSprite = fieldtext(field, "BUTTON_SPECIAL_KEY_FOCUSED_SPRITE");
    desc.pressedSprite = fieldtext(field, "BUTTON_SPECIAL_KEY_ACTIVED_SPRITE");
    desc.disabledSprite = fieldtext(field, "BUTTON_SPECIAL_KEY_DISABLED_SPRITE");
    desc.z = zo_driver::getznearlimit() + k_keydepth;
    // The key carries no caption, because the pictogram tells what it does.
    desc.text.SetNull();
    desc.name = k.name;
    desc.x = fieldfloat(field, k.x);
    desc.y = fieldfloat(field, k.y);
    desc.width = fieldfloat(field, k.width);
    desc.height = fieldfloat(field, k.height);
    WGButton *key = new WGButton;
    key->Create(&desc);

    WGButtonDesc icon;
    icon.r = icon.g = icon.b = icon.a = 255;
    // One unit closer to the near limit than the key beneath it.
    icon.z = desc.z - 1.0f;
    icon.x = desc.x + k.pictogramX;
    icon.y = desc.y + k.pictogramY;
    icon.width = fieldfloat(field, k.pictogramWidth);
    icon.height = fieldfloat(field, k.pictogramHeight);
    const WEString sprite = fieldtext(field, k.pictogramName);
    // The same sprite in all four states, so only the key beneath changes when it is pointed at or
    // pressed.
    icon.normalSprite = icon.rollOverSprite = icon.pressedSprite = icon.disabledSprite = sprite;
    icon.name = sprite;
    WGButton *picture = new WGButton;
    picture->Create(&icon);

    // Both get the callback, since the pointer may hit the pictogram instead of the key; the
    // callback treats the two alike.
    key->SetWidgetCallBack(&OnSpecialKeyPressedCallBack, this);
    picture->SetWidgetCallBack(&OnSpecialKeyPressedCallBack, this);
    if (mScreen) {
        mScreen->AddWidget(key);
        mScreen->AddWidget(picture);
    } else {
        delete key;
        delete picture;
        key = picture = nullptr;
    }
    *pictogram = picture;
    return key;
}

void DizozeMenuHelperKeyboard::CreateDeleteButton()
{
    mDeleteButton = CreateSpecialButton(k_delete, &mDeletePictogram);
}

void DizozeMenuHelperKeyboard::CreateCapsLockButton()
{
    mCapsLockButton = CreateSpecialButton(k_capslock, &mCapsLockPictogram);
}

void DizozeMenuHelperKeyboard::CreateSpaceButton()
{
    mSpaceButton = CreateSpecialButton(k_space, &mSpacePictogram);
}

void DizozeMenuHelperKeyboard::CreateTextfieldLabel()
{
    zo_tfield *field = mField;
    WGLabelDesc desc;
    desc.name = "textfield";
    desc.textID = "txtfield";
    desc.x = fieldfloat(field, "TEXT_FIELD_POSX");
    desc.y = fieldfloat(field, "TEXT_FIELD_POSY");
    desc.z = zo_driver::getznearlimit() + k_textfielddepth;
    desc.width = fieldfloat(field, "TEXT_FIELD_WIDTH");
    desc.height = fieldfloat(field, "TEXT_FIELD_HEIGHT");
    desc.fontName = fieldtext(field, "TEXT_FIELD_FONT_NAME");
    desc.fontSize = zo_vector2d(fieldfloat(field, "TEXT_FIELD_FONT_WIDTH"),
                                fieldfloat(field, "TEXT_FIELD_FONT_HEIGHT"));
    // The colour entry holds red, green and blue at positions 0, 1 and 2. Without a field the text
    // is white.
    desc.r = field ? WGUtils::GetIntFromField(field, "TEXT_FIELD_FONT_COLOR", 0) : 255;
    desc.g = field ? WGUtils::GetIntFromField(field, "TEXT_FIELD_FONT_COLOR", 1) : 255;
    desc.b = field ? WGUtils::GetIntFromField(field, "TEXT_FIELD_FONT_COLOR", 2) : 255;
    desc.a = 255;
    desc.alignment = 1;
    desc.symbolSpacing = 0.0f;
    desc.shadow = 0;
    desc.fadeIn = 0;
    WGLabel *label = new WGLabel;
    label->Create(&desc);
    // Without a screen mTextField is left as it was; typing still works, as Type() writes to mText
    // and not to the label.
    if (!mScreen) {
        delete label;
        return;
    }
    mScreen->AddWidget(label);
    // the label shows the keyboard's own buffer, so it follows every key
    label->SetText(WEUnicodeTextContainer::CreatePtr(mText), 1, 0, -1.0f);
    mTextField = label;
}

// Puts the current layout's characters on the existing keys, found by name on the manager's
// current screen. No button is made or removed.
void DizozeMenuHelperKeyboard::ChangeKeySate()
{
    WGScreenManager *manager = WGScreenManager::getexistinginstance();
    WGScreen *screen = manager ? manager->GetCurrentScreen() : nullptr;
    if (!screen || mCurrentLayout < 0 || mCurrentLayout >= NbLayout)
        return;
    // Runs over the current layout's count: if the upper-case line has 30 characters and the
    // lower-case one 40, keys 30 to 39 keep their captions.
    for (int k = 0; k < mKeyCount[mCurrentLayout]; k++) {
        WGWidget *widget = screen->GetWidgetByName(keyname(k).getstrbuffer());
        if (!widget)
            continue;
        // The cast is unchecked, so names with the key prefix must be used for buttons only.
        static_cast<WGButton *>(widget)->SetText(ownedtext(&mKeys[mCurrentLayout][2 * k]));
    }
}

uint16_t DizozeMenuHelperKeyboard::GetKeyChar(int layout, int k) const
{
    // 0 stands for no such key, including one that exists only in the other layout.
    if (layout < 0 || layout >= NbLayout || k < 0 || k >= mKeyCount[layout])
        return 0;
    return mKeys[layout][2 * k];
}

void DizozeMenuHelperKeyboard::Type(uint16_t c)
{
    // Both limits apply, the buffer's and the configured one; once either is reached, further
    // characters are dropped. No terminator is written, because the units after the text are kept
    // at zero by the clearing at the start and by the delete key.
    if (mTextLength < MaxText && (int64_t)mTextLength < mMaxLength) {
        mText[mTextLength] = c;
        mTextLength++;
    }
}

int DizozeMenuHelperKeyboard::OnKeyPressedCallBack(WGWidget *widget, WGEventType type,
                                                   WGInput::eButtons button, void *data)
{
    auto *self = static_cast<DizozeMenuHelperKeyboard *>(data);
    if (!self || !keypress(type, button, self->mHovered))
        return 1;
    // the caption at the time of the press: after caps lock the same key types the
    // other layout's character
    const unsigned short *caption =
        widget ? (unsigned short *)static_cast<WGButton *>(widget)->GetText() : nullptr;
    // Only the first unit is typed, and an empty caption types nothing.
    if (caption && caption[0])
        self->Type(caption[0]);
    return 1;
}

int DizozeMenuHelperKeyboard::OnSpecialKeyPressedCallBack(WGWidget *widget, WGEventType type,
                                                          WGInput::eButtons button, void *data)
{
    auto *self = static_cast<DizozeMenuHelperKeyboard *>(data);
    if (!self || !keypress(type, button, self->mHovered))
        return 1;
    if (widget && (widget == self->mDeleteButton || widget == self->mDeletePictogram)) {
        // Deleting from an empty text does nothing. Otherwise the last unit is set to zero: "abc"
        // becomes "ab" and the rest of the buffer stays zero, as Type() needs.
        if (self->mTextLength > 0) {
            self->mTextLength--;
            self->mText[self->mTextLength] = 0;
        }
    } else if (widget && (widget == self->mCapsLockButton || widget == self->mCapsLockPictogram)) {
        // Switches between 0 and 1; the captions must follow at once, because a key types what its
        // caption shows.
        self->mCurrentLayout = 1 - self->mCurrentLayout;
        self->ChangeKeySate();
    } else if (widget && (widget == self->mSpaceButton || widget == self->mSpacePictogram)) {
        // Goes through Type(), so a space obeys the same length limits as a character key.
        self->Type(0x20);
    }
    return 1;
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so the creator has to test for it.
void *DizozeMenuHelperKeyboard::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

// Counterpart of the operator above: the block has to go back to the same allocator it came from.
void DizozeMenuHelperKeyboard::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}
