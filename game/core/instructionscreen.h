// The instructions screen a mini-game shows before play: a title, an objective page and
// instruction pages, each a localised text with pictures that cross-fade; pages advance
// by themselves and wrap round, or by hand with previous and next; play answers 3 and
// back answers 4. Texts and pictures come from the mini-game's instruction file, in a
// one-player ("_SINGLE") and a two-player ("_MULTI") version.
#pragma once

#include <vector>

#include "framework/wg_input.h"
#include "framework/wg_timer.h"
#include "framework/wg_widget.h"
#include "game/core/ingamescreen.h"

class WEPicture;
class WGButton;
class WGLabel;

class InGameScreenInstructions : public InGameScreen
{
public:
    static constexpr char source[] = "instructionscreen.h";
    static constexpr float kPictureTime = 1.5f; // s between the pictures of a page
    static constexpr float kFadeTime = 1.0f;    // s of a picture's fade
    static constexpr float kPageTime = 5.0f;    // s before a page advances by itself
    static constexpr float kPagedTime = 10.0f;  // the same after the player paged

    struct InstructionItem {
        WGLabel *mLabel = nullptr;          // owned through the widget stack
        std::vector<WEPicture *> mPictures; // owned by the screen
    };

    // The manager passes false (the flag has no other form here).
    InGameScreenInstructions(const InGameScreenDesc &desc, bool flag);
    ~InGameScreenInstructions() override;

    void Update() override;
    void Render() override;
    int GetType() override { return eInstructions; }

    // The pages of an instruction file; a missing file gives the objective page only.
    void LoadInstructions(const char *path);
    void InitButtons();
    void ManageWidgetsDepth();
    // "TutorialPosition" reads "<page> / <pages>".
    void InitTutorialPositionLabel();
    void ManageClickNextInstruction();
    void ManageClickPreviousInstruction();

    static int OnInstructionPreviousButtonCallBack(WGWidget *widget, WGEventType type,
                                                   WGInput::eButtons button, void *data);
    static int OnInstructionNextButtonCallBack(WGWidget *widget, WGEventType type,
                                               WGInput::eButtons button, void *data);
    static int OnPlayButtonCallBack(WGWidget *widget, WGEventType type, WGInput::eButtons button,
                                    void *data);
    static int OnPlayLabelCallBack(WGWidget *widget, WGEventType type, WGInput::eButtons button,
                                   void *data);
    static int OnBackButtonCallBack(WGWidget *widget, WGEventType type, WGInput::eButtons button,
                                    void *data);
    static int OnBackLabelCallBack(WGWidget *widget, WGEventType type, WGInput::eButtons button,
                                   void *data);

    int GetPageCount() const { return (int)mPages.size(); }
    int GetCurrentPage() const { return mCurrentPage; }
    int GetCurrentPicture() const { return mCurrentPicture; }
    const InstructionItem &GetPage(int i) const { return mPages[(size_t)i]; }
    const WETimer &GetPageTimer() const { return mPageTimer; }

    int32_t mPlayButtonPosition = eLowerRight;
    int32_t mBackButtonPosition = eLowerLeft;
    std::vector<InstructionItem> mPages;
    int32_t mCurrentPage = 0;
    int32_t mCurrentPicture = 0;
    WGButton *mNextButton = nullptr;
    WGButton *mPreviousButton = nullptr;
    MenuLeafButton *mPlayButton = nullptr;
    MenuLeafButton *mBackButton = nullptr;
    bool mPreviousHover = false;
    bool mNextHover = false;
    bool mPlayOrBackHover = false;
    bool mPendingPrevious = false;
    bool mPendingNext = false;
    bool mPendingPlay = false;
    bool mPendingBack = false;
    WETimer mPictureTimer;
    WETimer mPageTimer;
    bool mUserNavigated = false;

private:
    // Moves from page from to page to: label and picture fades, timers, button states.
    void ChangePage(int from, int to);
    void EnablePagingButtons();
    // Answers 1; a release of A on a play or back widget sets pending.
    static int GoOnCallBack(WGWidget *widget, WGEventType type, WGInput::eButtons button,
                            void *data, bool play, bool label);
    static int PagingCallBack(WGEventType type, WGInput::eButtons button, void *data, bool next);
};
