// The instructions screen: its pages read from the instruction file, the automatic and
// manual paging with the label and picture fades, and the button callbacks.
#include "game/core/instructionscreen.h"

#include <string>

#include "engine/classes/zo_driver.h"
#include "engine/data/zo_field.h"
#include "framework/we_picture.h"
#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/menu/menuleafbutton.h"

namespace
{

const char k_layout[] = "config/Interface/InGameScreenInstructions.cfg";
const char k_overSound[] = "S_MENU_CURSOR_OVER";
const char k_hoverSound[] = "S_MENU_EMPTY_CLICK";
const zo_vector2d kPictureCentre(187.0f, 126.0f);
// Text lies in front of the pictures, and both in front of the background at 10.
constexpr float kTextDepth = 4.0f, kPictureDepth = 8.0f;

float nearlimit()
{
    return zo_driver::getznearlimit();
}

void playsound(const char *name)
{
    WGSoundManager::getinstance()->PlaySound(name, 0, 0, 1.0f, 0, nullptr, 0.0f);
}

// The value of a key, or null.
const char *value(zo_tfield *field, const std::string &key)
{
    return WGUtils::GetStringFromField(field, key.c_str());
}

// The first comma element of a key's value; 0 when the key is absent.
int number(zo_tfield *field, const std::string &key)
{
    return value(field, key) ? WGUtils::GetIntFromField(field, key.c_str(), 0) : 0;
}

// A picture of the sprite that key names, centred on the page's picture place, with the
// shake and swing the key's options ask for.
WEPicture *makepicture(zo_tfield *field, const std::string &key, int alpha)
{
    WEPicture *picture = new WEPicture;
    const char *sprite = value(field, key);
    // A missing key still yields a picture object, so the page's list has as many entries as the
    // file's count says. Without a sprite it is not centred.
    picture->SetSprite((char *)(sprite ? sprite : ""));
    if (picture->GetSprite())
        picture->SetCenterPosition(kPictureCentre);
    picture->SetAlpha(alpha);
    picture->SetZOrder(nearlimit() + kPictureDepth);
    // The option is added to the whole key, mode suffix included, as in
    // OBJECTIVE_SPRITE_SINGLE_SHAKE.
    if (number(field, key + "_SHAKE") == 1)
        picture->SetShaking(1.0f, 50.0f);
    if (number(field, key + "_ROTATE") == 1)
        picture->SetRotation(153, 2048);
    return picture;
}

void fadeout(WEPicture *picture)
{
    picture->InitFade(false, InGameScreenInstructions::kFadeTime, -1, -1);
}

void fadein(WEPicture *picture)
{
    picture->mVisible = true;
    // Pictures of later pages are made with alpha 0, so the alpha is raised before the fade is set
    // up.
    picture->SetAlpha(255);
    picture->InitFade(true, InGameScreenInstructions::kFadeTime, -1, -1);
}

void restart(WETimer &timer, float seconds)
{
    // Set up anew each time, so one timer can run for a different length on each use.
    timer.Init(seconds, 0, 1, "", 0, nullptr, nullptr, nullptr, nullptr);
    timer.Start();
}

bool runout(const WETimer &timer)
{
    return timer.GetTimeLeft() <= 0.0f;
}

} // namespace

InGameScreenInstructions::InGameScreenInstructions(const InGameScreenDesc &desc, bool)
    : InGameScreen(desc)
{
    // The order of these calls matters. The buttons and layout widgets must exist before the
    // title, the page label, the depths and the callbacks look them up by name, and the pages must
    // be loaded before InitButtons, which needs their count to enable the paging buttons.
    CreateButton(eLowerRight, "M_PLAY", WEString("playButton"));
    CreateButton(eLowerLeft, "BACK", WEString("backButton"));
    LoadWidgets(WEString(k_layout));
    SetTitle(mGame ? mGame->GetGameTitleId() : "");
    LoadInstructions(mGame ? mGame->GetIntructionCfgPath() : "");
    ManageWidgetsDepth();
    InitButtons();
    mUserNavigated = false;
    // The picture timer is not started here: the first page has a single picture, and Update reads
    // that timer just for pages with several.
    restart(mPageTimer, kPageTime);
}

InGameScreenInstructions::~InGameScreenInstructions()
{
    // The pictures belong to the pages and are deleted here. The labels went through AddWidget, so
    // the base destructor, which runs after this one, deletes them.
    for (InstructionItem &page : mPages)
        for (WEPicture *picture : page.mPictures)
            delete picture;
    mPages.clear();
}

void InGameScreenInstructions::LoadInstructions(const char *path)
{
    zo_tfield *field = WGUtils::CreateFieldFromFile(path ? path : "");
    // Ends the page and picture keys, so one file can hold separate instructions for the two kinds
    // of play, as in INSTRUCTION_0_SINGLE and INSTRUCTION_0_MULTI.
    const std::string S =
        GameGlobals::getinstance()->GetGameplayMode() == MiniGameMode::eSinglePlayer ? "_SINGLE"
                                                                                     : "_MULTI";
    WGLabelDesc desc;
    desc.fontName = "FontGeneral";
    desc.fontSize = zo_vector2d(14.0f, 14.0f);
    desc.x = 22.0f;
    desc.y = 74.0f;
    desc.z = nearlimit() + kTextDepth;
    desc.r = 106;
    desc.g = 154;
    desc.b = 34;
    desc.a = 255;
    desc.name = "TutorialLbl";
    desc.symbolSpacing = -3.0f;
    desc.shadow = 0;

    // Adds one page, with its label and no pictures yet. Both the label description and the open
    // field are shared by all calls, so anything that differs between pages has to be set again in
    // here.
    auto addpage = [&](const std::string &textKey, bool shown) {
        InstructionItem page;
        const char *id = value(field, textKey);
        desc.textID = id ? id : "";
        // Emptied for each page, so no text is carried over from the page before.
        desc.text = WEUnicodeTextPtr();
        WGLabel *label = new WGLabel;
        label->Create(&desc);
        label->SetMultiLine(1);
        // The width is fixed before the size is adapted, so that the text is laid out over lines
        // of at most this width.
        label->SetWidth(110.0f);
        label->AdaptWidthAndHeight();
        label->SetVisible(shown ? 1 : 0);
        AddWidget(label);
        // Borrowed: the label is owned by mWidgets, and copying the page into mPages copies just
        // the pointer.
        page.mLabel = label;
        mPages.push_back(page);
    };

    // The objective is page 0, so INSTRUCTION_0 becomes page 1: three instructions make four
    // pages. These keys count from 0, unlike the layout's Type_1.
    addpage("OBJECTIVE_ID" + S, true);
    mPages.back().mPictures.push_back(makepicture(field, "OBJECTIVE_SPRITE" + S, 255));
    const int count = WGUtils::GetCountFromField(field, ("INSTRUCTION_COUNT" + S).c_str());
    for (int i = 0; i < count; i++) {
        const std::string page = std::to_string(i);
        addpage("INSTRUCTION_" + page + S, false);
        const int pictures =
            WGUtils::GetCountFromField(field, ("IMAGES_FOR_INSTRUCTION_COUNT_" + page + S).c_str());
        // Made with alpha 0, because Render draws the pictures of all pages and the alpha alone
        // keeps the later ones unseen.
        for (int j = 0; j < pictures; j++)
            mPages.back().mPictures.push_back(makepicture(
                field, "IMAGES_FOR_INSTRUCTION_" + page + "_" + std::to_string(j) + S, 0));
    }
    // Has to wait until all pages are in, since the label shows their number.
    InitTutorialPositionLabel();
    if (field)
        zo_field_free(field);
}

void InGameScreenInstructions::ManageWidgetsDepth()
{
    // These depths replace those from the layout file; a widget the layout lacks is skipped.
    static const struct {
        const char *name;
        float depth;
    } depths[] = {{"InGameScreenBackground", 10.0f},
                  {"Title", 4.0f},
                  {"TutorialPosition", 4.0f},
                  {"PreviousTuto", 6.0f},
                  {"NextTuto", 6.0f}};
    for (const auto &d : depths)
        if (WGWidget *widget = FindWidget(d.name))
            widget->SetZIndex(nearlimit() + d.depth);
}

void InGameScreenInstructions::InitButtons()
{
    mPreviousButton = dynamic_cast<WGButton *>(FindWidget("PreviousTuto"));
    mNextButton = dynamic_cast<WGButton *>(FindWidget("NextTuto"));
    mPlayButton = dynamic_cast<MenuLeafButton *>(FindWidget("playButton"));
    mBackButton = dynamic_cast<MenuLeafButton *>(FindWidget("backButton"));
    // The screen itself goes along as the callback's data, and the static callbacks cast it back
    // to this type.
    if (mPreviousButton)
        mPreviousButton->SetWidgetCallBack(OnInstructionPreviousButtonCallBack, this);
    if (mNextButton)
        mNextButton->SetWidgetCallBack(OnInstructionNextButtonCallBack, this);
    if (mPlayButton) {
        mPlayButton->SetWidgetCallBack(OnPlayButtonCallBack, this);
        // The caption is a label of its own on top of the button, so it gets its own callback; a
        // click that lands on the text then works as well.
        if (WGLabel *caption = mPlayButton->GetCaption())
            caption->SetWidgetCallBack(OnPlayLabelCallBack, this);
    }
    if (mBackButton) {
        mBackButton->SetWidgetCallBack(OnBackButtonCallBack, this);
        if (WGLabel *caption = mBackButton->GetCaption())
            caption->SetWidgetCallBack(OnBackLabelCallBack, this);
    }
    EnablePagingButtons();
}

void InGameScreenInstructions::EnablePagingButtons()
{
    // Previous is off on page 0 and next on the last page; with a single page both are off. The
    // automatic paging does not go through these buttons and still wraps round.
    const int last = GetPageCount() - 1;
    if (mPreviousButton)
        mPreviousButton->SetEnabled(mCurrentPage != 0 ? 1 : 0);
    if (mNextButton)
        mNextButton->SetEnabled(mCurrentPage != last ? 1 : 0);
}

void InGameScreenInstructions::InitTutorialPositionLabel()
{
    WGLabel *position = dynamic_cast<WGLabel *>(FindWidget("TutorialPosition"));
    if (!position)
        return;
    // Pages count from 0 inside and from 1 on the screen: page 0 of four reads "1 / 4".
    std::string text = std::to_string(mCurrentPage + 1) + " / " + std::to_string(GetPageCount());
    position->SetText(WEString(text.c_str()), 1, 0, -1.0f);
    // Centred after the text is set, since the width depends on it: 30 wide gives x = 128 - 15 - 3
    // = 110.
    position->MoveTo(128.0f - position->GetWidth() * 0.5f - 3.0f, position->GetY());
}

// Both indices must be valid pages. The old page is passed in because mCurrentPage may be -1 when
// the pages wrap round. With a single page from and to are the same, and it works because the old
// page's fade-out is set first and the new page's fade-in then replaces it.
void InGameScreenInstructions::ChangePage(int from, int to)
{
    InstructionItem &old = mPages[(size_t)from];
    InstructionItem &next = mPages[(size_t)to];
    if (old.mLabel) {
        old.mLabel->SetFadeInActive(0);
        old.mLabel->SetFadeOutActive(1);
        old.mLabel->SetFadeSpeed(0.5f);
    }
    // Set before the position label and the paging buttons are refreshed, as both read it.
    mCurrentPage = to;
    if (next.mLabel) {
        next.mLabel->SetVisible(1);
        // The label starts transparent each time, also when it was shown before, so that it fades
        // in from nothing.
        next.mLabel->SetAlpha(0);
        next.mLabel->SetFadeOutActive(0);
        next.mLabel->SetFadeInActive(1);
        next.mLabel->SetFadeSpeed(0.3f);
    }
    InitTutorialPositionLabel();
    // the shown picture of the old page fades out, the first of the new one fades in
    if ((size_t)mCurrentPicture < old.mPictures.size())
        fadeout(old.mPictures[(size_t)mCurrentPicture]);
    // Reset after the old picture has been looked up with it and before Update uses it on the new
    // page's list.
    mCurrentPicture = 0;
    if (!next.mPictures.empty())
        fadein(next.mPictures[0]);
    // A timer left from the old page would change pictures too early; it runs again just when
    // there is more than one to cycle through.
    mPictureTimer.Stop();
    if (next.mPictures.size() > 1)
        restart(mPictureTimer, kPictureTime);
    mPageTimer.Stop();
    // A page without pictures gets no page timer and stays until the player moves on; the mark of
    // a manual turn is then kept for the next page that has pictures.
    if (!next.mPictures.empty()) {
        restart(mPageTimer, mUserNavigated ? kPagedTime : kPageTime);
        mUserNavigated = false;
    }
    EnablePagingButtons();
}

void InGameScreenInstructions::ManageClickNextInstruction()
{
    const int last = GetPageCount() - 1;
    // Does nothing on the last page, so a click does not wrap. The wrap comes from Update, which
    // puts mCurrentPage at -1 first; that passes this test as long as there is at least one page.
    if (mCurrentPage == last || last < 0)
        return;
    // -1 lies before page 0: the last page is the one that goes
    const int from = mCurrentPage < 0 ? last : mCurrentPage;
    ChangePage(from, mCurrentPage < 0 ? 0 : mCurrentPage + 1);
}

void InGameScreenInstructions::ManageClickPreviousInstruction()
{
    // Covers page 0 and also the -1 that stands for a wrap in progress.
    if (mCurrentPage <= 0)
        return;
    ChangePage(mCurrentPage, mCurrentPage - 1);
}

void InGameScreenInstructions::Update()
{
    // The callbacks merely set these flags, and the work is done here, outside the widgets' event
    // handling. One request is served per call, in this order: previous, next, play, back.
    if (mPendingPrevious)
        ManageClickPreviousInstruction();
    else if (mPendingNext)
        ManageClickNextInstruction();
    else if (mPendingPlay)
        mResponse = eGoOn;
    else if (mPendingBack)
        mResponse = eBack;
    if (mPlayButton)
        mPlayButton->Update();
    if (mBackButton)
        mBackButton->Update();
    // All four are cleared, so a request that lost to an earlier one in the same call is dropped
    // and not carried over.
    mPendingPrevious = mPendingNext = mPendingPlay = mPendingBack = false;

    // Keeps the indexing below within bounds when there are no pages or the page is still -1.
    if (mCurrentPage < 0 || mCurrentPage >= GetPageCount())
        return;
    std::vector<WEPicture *> &pictures = mPages[(size_t)mCurrentPage].mPictures;
    if (pictures.size() > 1 && runout(mPictureTimer)) {
        WEPicture *previous = pictures[(size_t)mCurrentPicture];
        // Goes round: with three pictures the order is 0, 1, 2, 0. The index must move between the
        // fade-out of the old picture and the fade-in of the new one.
        mCurrentPicture = (mCurrentPicture + 1) % (int)pictures.size();
        fadeout(previous);
        fadein(pictures[(size_t)mCurrentPicture]);
        restart(mPictureTimer, kPictureTime);
    }
    if (!pictures.empty() && runout(mPageTimer)) {
        // At -1 the next step leads to page 0, which makes the instructions start over after the
        // last page.
        if (mCurrentPage == GetPageCount() - 1)
            mCurrentPage = -1;
        // The page is turned at the next Update. This must come after the flags are cleared above,
        // or the request would be lost.
        mPendingNext = true;
        // Started again so that the time does not count as run out a second time; ChangePage sets
        // it anew for pages with pictures.
        restart(mPageTimer, kPageTime);
    }
}

void InGameScreenInstructions::Render()
{
    // Goes through all pages because a picture of the previous page may still be fading out. The
    // labels are widgets of the HUD and are not drawn here.
    for (InstructionItem &page : mPages)
        for (WEPicture *picture : page.mPictures)
            picture->Render();
}

int InGameScreenInstructions::PagingCallBack(WGEventType type, WGInput::eButtons button, void *data,
                                             bool next)
{
    InGameScreenInstructions *screen = static_cast<InGameScreenInstructions *>(data);
    if (!screen)
        return 1;
    // A reference, so the cases below change the flag of the button concerned.
    bool &hover = next ? screen->mNextHover : screen->mPreviousHover;
    switch (type) {
    case WG_EVENT_ENTER:
        // Repeated enter events while the cursor stays on the button do not play the sound again.
        if (!hover) {
            hover = true;
            playsound(k_hoverSound);
        }
        break;
    case WG_EVENT_EXIT:
        hover = false;
        playsound(k_hoverSound);
        break;
    case WG_EVENT_RELEASE:
        if (button == WGInput::A) {
            playsound(k_overSound);
            (next ? screen->mPendingNext : screen->mPendingPrevious) = true;
            // Gives the page turned to by hand its own display time, kPagedTime, when ChangePage
            // starts the timer.
            screen->mUserNavigated = true;
        }
        break;
    default:
        break;
    }
    return 1;
}

int InGameScreenInstructions::GoOnCallBack(WGWidget *widget, WGEventType type,
                                           WGInput::eButtons button, void *data, bool play,
                                           bool label)
{
    InGameScreenInstructions *screen = static_cast<InGameScreenInstructions *>(data);
    if (!screen)
        return 1;
    // Button and caption share this: releasing A on either sets the request, and Update turns it
    // into the response.
    if (type == WG_EVENT_RELEASE && button == WGInput::A) {
        playsound(k_overSound);
        (play ? screen->mPendingPlay : screen->mPendingBack) = true;
    } else if (!label && type == WG_EVENT_ENTER && widget && widget->IsUnderCursor()) {
        // Just the button's own events move the hover flag; the caption's are left out through
        // label. Asking IsUnderCursor as well means an exit counts only if the cursor has really
        // left the button, so passing between button and caption need not clear it.
        screen->mPlayOrBackHover = true;
    } else if (!label && type == WG_EVENT_EXIT && widget && !widget->IsUnderCursor()) {
        screen->mPlayOrBackHover = false;
    }
    return 1;
}

int InGameScreenInstructions::OnInstructionPreviousButtonCallBack(WGWidget *, WGEventType type,
                                                                  WGInput::eButtons button,
                                                                  void *data)
{
    return PagingCallBack(type, button, data, false);
}

int InGameScreenInstructions::OnInstructionNextButtonCallBack(WGWidget *, WGEventType type,
                                                              WGInput::eButtons button, void *data)
{
    return PagingCallBack(type, button, data, true);
}

int InGameScreenInstructions::OnPlayButtonCallBack(WGWidget *widget, WGEventType type,
                                                   WGInput::eButtons button, void *data)
{
    return GoOnCallBack(widget, type, button, data, true, false);
}

int InGameScreenInstructions::OnPlayLabelCallBack(WGWidget *widget, WGEventType type,
                                                  WGInput::eButtons button, void *data)
{
    // The final true marks the caption: its clicks count, but its enter and exit events leave the
    // hover flag alone.
    return GoOnCallBack(widget, type, button, data, true, true);
}

int InGameScreenInstructions::OnBackButtonCallBack(WGWidget *widget, WGEventType type,
                                                   WGInput::eButtons button, void *data)
{
    // The first flag is false for back, so a click sets mPendingBack and Update answers eBack.
    return GoOnCallBack(widget, type, button, data, false, false);
}

int InGameScreenInstructions::OnBackLabelCallBack(WGWidget *widget, WGEventType type,
                                                  WGInput::eButtons button, void *data)
{
    return GoOnCallBack(widget, type, button, data, false, true);
}
