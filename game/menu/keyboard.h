// The on-screen keyboard of the new-profile screen: a grid of character keys read from
// a UTF-16 key list (two lines, lower and upper case), the delete, caps lock and space
// keys with their pictograms, and a text field that shows the typed name as it grows.
// Layout, sprites, fonts and limits come from "./config/keyboard/keyboard_FR.cfg".
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/wg_button.h"
#include "framework/wg_widget.h"

class DizozeMenu;
class WGLabel;
class WGScreen;
struct zo_tfield;

class DizozeMenuHelperKeyboard
{
public:
    static constexpr char source[] = "keyboard.h";
    static constexpr char ConfigPath[] = "./config/keyboard/keyboard_FR.cfg";
    enum {
        NbLayout = 2,
        MaxKey = 256,          // keys of a layout
        KeyUnits = 2 * MaxKey, // a key is its character and a 0 unit
        TextUnits = 512,
        MaxText = 256, // typed characters, whatever the configuration says
    };

    // Empty texts, length 0, layout 0, template at its defaults; nothing is built.
    DizozeMenuHelperKeyboard(DizozeMenu *menu, WGScreen *screen);
    // Closes the key list file and frees the configuration field; the keys belong to
    // the framework screen.
    ~DizozeMenuHelperKeyboard();
    DizozeMenuHelperKeyboard(const DizozeMenuHelperKeyboard &) = delete;
    DizozeMenuHelperKeyboard &operator=(const DizozeMenuHelperKeyboard &) = delete;

    // Reads the configuration and builds the keys and the text field.
    void InitKeyboard();
    // Without a field: the message box "WEBuild\n\nUnable to load config file\n" and no
    // value read. "NB_KEY_ON_LINE" below 1 is taken as 1.
    void InitVariableFromConfigFile(zo_tfield *field);
    void CreateTemplateButton();
    // The delete key, the character keys of layout 0, then caps lock and space.
    void CreateKeyboardButton();
    void CreateDeleteButton();
    void CreateCapsLockButton();
    void CreateSpaceButton();
    void CreateTextfieldLabel();
    // Relabels the keys "keyb_<k>" of the screen manager's current screen with the
    // current layout; a key that is not there is skipped.
    void ChangeKeySate();

    // Key list reader: from byte 2 (after the byte-order mark) two lines of
    // zo_vub_unicodereadrawline; key k of layout i at unit 2k of keys[i]. A layout
    // keeps at most 256 keys, layout 1 at most as many as layout 0. Answers the key
    // count of layout 0.
    static int ReadKeyList(int32_t file, int32_t size, uint16_t keys[NbLayout][KeyUnits],
                           int32_t counts[NbLayout]);

    static int OnKeyPressedCallBack(WGWidget *widget, WGEventType type, WGInput::eButtons button,
                                    void *keyboard);
    static int OnSpecialKeyPressedCallBack(WGWidget *widget, WGEventType type,
                                           WGInput::eButtons button, void *keyboard);

    // The typed text (zero-terminated UTF-16) and its length, read by the new-profile
    // screen.
    const uint16_t *GetText() const { return mText; }
    uint32_t GetTextLength() const { return mTextLength; }
    int GetMaxLength() const { return mMaxLength; }
    int GetCurrentLayout() const { return mCurrentLayout; }
    int GetKeyCount(int layout) const { return layout == 0 || layout == 1 ? mKeyCount[layout] : 0; }
    // The character of key k in the layout; 0 outside the keys.
    uint16_t GetKeyChar(int layout, int k) const;
    WGButton *GetDeleteButton() const { return mDeleteButton; }
    WGButton *GetCapsLockButton() const { return mCapsLockButton; }
    WGButton *GetSpaceButton() const { return mSpaceButton; }
    WGLabel *GetTextField() const { return mTextField; }

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

    // Name and configuration keys of a special key and its pictogram.
    struct SpecialKey;

private:
    WGButton *CreateSpecialButton(const SpecialKey &key, WGButton **pictogram);
    // Appends a character while the text has room.
    void Type(uint16_t c);

    int32_t mKeyCount[NbLayout] = {0, 0};
    int32_t mCurrentLayout = 0;
    uint16_t mKeys[NbLayout][KeyUnits];
    uint16_t mText[TextUnits];
    uint32_t mTextLength = 0;
    int32_t mMaxLength = 0;
    WEString mConfigPath;
    zo_tfield *mField = nullptr;
    WEString mFontName;
    zo_vector2d mFontSize{12.0f, 12.0f};
    WGButtonDesc mTemplate;
    zo_vector2d mKeySize;
    zo_vector2d mNextPosition;
    zo_vector2d mStart;
    zo_vector2d mSpacing;
    int32_t mKeysPerRow = 1;
    WGButton *mDeleteButton = nullptr;
    WGButton *mCapsLockButton = nullptr;
    WGButton *mSpaceButton = nullptr;
    WGButton *mDeletePictogram = nullptr;
    WGButton *mCapsLockPictogram = nullptr;
    WGButton *mSpacePictogram = nullptr;
    WGLabel *mTextField = nullptr;
    DizozeMenu *mMenu;
    WGScreen *mScreen;
    int32_t mKeyListFile = -1;
    bool mHovered = false;
};
