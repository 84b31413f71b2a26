// The result screens: the continue button, the medal record, the points, teaser and
// draw texts and the players' pictures.
#include "game/core/resultscreen.h"

#include <strings.h>

#include <cstdlib>
#include <vector>

#include "engine/classes/zo_driver.h"
#include "framework/we_picture.h"
#include "framework/wg_app.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_utils.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/core/profile.h"
#include "game/menu/menuleafbutton.h"
#include "game/menu/menutext.h"

namespace
{

const char k_singleLayout[] = "config/Interface/InGameScreenScore.cfg";
const char k_multiLayout[] = "config/Interface/ScoreScreenMulti.cfg";
const Color kLoserColour(106, 154, 34, 255);
// Same scale as the medals kept in Profile, where 0 is none and 3 is gold. The single-player
// constructor compares the stored level with it before recording a win.
constexpr int kGold = 3;

// Base of every depth on these screens; callers add an offset to it. Texts use 4 and the backdrop
// 10, so a larger offset lies further behind.
float nearlimit()
{
    return zo_driver::getznearlimit();
}

// Gives null both when no widget has the name and when the widget is not a label, so one test in
// the caller covers a layout that lacks the entry.
WGLabel *labelnamed(InGameScreen *screen, const char *name)
{
    return dynamic_cast<WGLabel *>(screen->FindWidget(name));
}

// UTF-16 texts joined into one new text.
WEUnicodeTextPtr join(std::initializer_list<const unsigned short *> parts)
{
    // Units are gathered first because the total length is unknown until each part has been walked
    // to its terminator. A null part adds nothing.
    std::vector<unsigned short> units;
    for (const unsigned short *p : parts)
        for (; p && *p; p++)
            units.push_back(*p);
    // One unit more than the text, for the terminating 0 written after the copy.
    unsigned short *text = new unsigned short[units.size() + 1];
    for (size_t i = 0; i < units.size(); i++)
        text[i] = units[i];
    text[units.size()] = 0;
    return WEAutoDeleteUnicodeTextContainer::CreatePtr(text);
}

WEUnicodeTextPtr localised(const char *id)
{
    return WGSubTitle::getinstance()->GetUnicodeFromID(id);
}

void setdepths(InGameScreen *screen,
               const std::initializer_list<std::pair<const char *, float>> &depths)
{
    // Names that the loaded layout does not contain are skipped, so a table may list optional
    // widgets.
    for (const auto &d : depths)
        if (WGWidget *widget = screen->FindWidget(d.first))
            widget->SetZIndex(nearlimit() + d.second);
}

// Returns a new picture that the caller must delete. It is never null, even when the sprite is not
// found; in that case only the centring is left out and the depth is still set.
WEPicture *picture(const char *sprite, zo_vector2d centre, float depth)
{
    WEPicture *p = new WEPicture;
    p->SetSprite((char *)sprite);
    if (p->GetSprite())
        p->SetCenterPosition(centre);
    p->SetZOrder(nearlimit() + depth);
    return p;
}

// A wrapped, centred line of the given width.
void wrap(WGLabel *label, float width)
{
    // The width has to be in place before the label adapts its size to the wrapped text. Callers
    // position the label after this call, since its size may change here.
    label->SetMultiLine(1);
    label->SetWidth(width);
    label->SetAlignment(WGFont::eAlignCenter);
    label->AdaptWidthAndHeight();
}

} // namespace

// ---------------------------------------------------------------------------
// InGameScreenScore

InGameScreenScore::InGameScreenScore(const InGameScreenDesc &desc, bool) : InGameScreen(desc)
{
    CreateButton(eLowerRight, "SCR_CONTINUE", WEString("continueButton"));
    // Any mode other than single player gets the two-player layout. The layout is loaded in this
    // base constructor, so the derived constructors can look up widgets by name as soon as their
    // bodies start.
    const bool single =
        GameGlobals::getinstance()->GetGameplayMode() == MiniGameMode::eSinglePlayer;
    LoadWidgets(WEString(single ? k_singleLayout : k_multiLayout));
    SetTitle(mGame ? mGame->GetGameTitleId() : "");
    // The caption is a widget of its own and needs its own callback, or a release that lands on
    // the text would not reach this screen. Both callbacks carry this screen as a raw pointer, so
    // neither may fire after it is destroyed.
    if (MenuLeafButton *button = mButtons[eLowerRight]) {
        button->SetWidgetCallBack(OnContinueButtonCallBack, this);
        if (WGLabel *caption = button->GetCaption())
            caption->SetWidgetCallBack(OnContinueLabelCallBack, this);
    }
}

// Turns the flag left by the button callback into the screen's response. The flag is cleared on
// each call, so several releases before one update still count as a single continue.
void InGameScreenScore::Update()
{
    if (mPendingContinue)
        mResponse = eGoOn;
    mPendingContinue = false;
}

WEString InGameScreenScore::PointsText(int score)
{
    // The language code is compared without regard to case. A score of 350 reads "350 PKT" for
    // "ge", "350 P.TI" for "it" and "350 PTS" for any other language.
    const char *language = WGApp::GetLanguage();
    WEString text(score);
    if (!strcasecmp(language, "ge"))
        text.append(" PKT");
    else if (!strcasecmp(language, "it"))
        text.append(" P.TI");
    else
        text.append(" PTS");
    return text;
}

int InGameScreenScore::OnContinueButtonCallBack(WGWidget *widget, WGEventType type,
                                                WGInput::eButtons button, void *data)
{
    InGameScreenScore *screen = static_cast<InGameScreenScore *>(data);
    if (!screen)
        return 1;
    if (type == WG_EVENT_ENTER) {
        screen->mContinueHover = true;
    } else if (type == WG_EVENT_EXIT) {
        // An exit can be reported while the cursor is still over the widget; the hover state is
        // then kept. A null widget counts as left.
        if (!widget || !widget->IsUnderCursor())
            screen->mContinueHover = false;
    } else if (type == WG_EVENT_RELEASE && button == WGInput::A) {
        WGSoundManager::getinstance()->PlaySound("S_MENU_CURSOR_OVER", 0, 0, 1.0f, 0, nullptr,
                                                 0.0f);
        // Only a flag is set here; the response itself changes in the next Update, outside the
        // event handling.
        screen->mPendingContinue = true;
    }
    return 1;
}

int InGameScreenScore::OnContinueLabelCallBack(WGWidget *widget, WGEventType type,
                                               WGInput::eButtons button, void *data)
{
    // Only releases are passed on, and the button callback still checks that it was A. Enter and
    // exit events of the caption are dropped, so hovering follows the button alone.
    if (type == WG_EVENT_RELEASE)
        return OnContinueButtonCallBack(widget, type, button, data);
    return 1;
}

// ---------------------------------------------------------------------------
// InGameScreenScoreSingle

const char *const InGameScreenScoreSingle::mMedalSpriteString[4] = {"MedalBronze", "MedalSilver",
                                                                    "MedalGold", "MedalComplete"};
// Indexed by the medal held minus 1: a player with silver (2) gets entry 1, "SCR_NXT_SILVER". With
// no medal, entry 0 is used.
const char *const InGameScreenScoreSingle::mTeaserString[4] = {"SCR_NXT_BRONZE", "SCR_NXT_SILVER",
                                                               "SCR_NXT_GOLD", ""};
const char *const InGameScreenScoreSingle::mCongratsString[3] = {"SCR_GOOD1", "SCR_GOOD2",
                                                                 "SCR_GOOD3"};
const char *const InGameScreenScoreSingle::mRetryString[3] = {"SCR_LOST", "SCR_BETTER", "SCR_TRY1"};

// The medal must be recorded before InitWidgets, because the teaser reads the level back from the
// profile. Passing difficulty 1 stores level 2, silver. Since medals never go down, passing
// difficulty 0 with silver held leaves silver, and the teaser follows that. mAlreadyGold is set
// only when gold was held before this round, so the round that first earns gold still shows a
// teaser.
InGameScreenScoreSingle::InGameScreenScoreSingle(const InGameScreenDesc &desc, bool flag, int score)
    : InGameScreenScore(desc, flag), mScore(score)
{
    ManageWidgetsDepth();
    mLevelPassed = false;
    mAlreadyGold = false;
    if (mGame && mGame->IsLevelPassed()) {
        mLevelPassed = true;
        const int id = mGame->GetMiniGameId();
        if (Profile *profile = ProfileManager::getinstance()->GetCurrentProfile()) {
            if (profile->GetLevel(id) < kGold)
                profile->SetLevel(id, mGame->GetDifficultyLevel() + 1);
            else
                mAlreadyGold = true;
        }
    }
    InitWidgets();
    SetObjective(mGame ? mGame->GetObjectiveId(true) : "");
}

// The screen owns both pictures made in InitWidgets.
InGameScreenScoreSingle::~InGameScreenScoreSingle()
{
    delete mObjectivePicture;
    delete mMedalPicture;
}

void InGameScreenScoreSingle::Render()
{
    if (mObjectivePicture)
        mObjectivePicture->Render();
    if (mMedalPicture)
        mMedalPicture->Render();
}

void InGameScreenScoreSingle::ManageWidgetsDepth()
{
    setdepths(this, {{"Debriefing_bg", 10.0f},
                     {"Title", 4.0f},
                     {"Scored", 4.0f},
                     {"Objective", 4.0f},
                     {"GameIcon", 9.0f},
                     {"DifficultyMedal", 8.0f},
                     {"ScoreBackground", 8.0f},
                     {"Teaser", 4.0f}});
}

void InGameScreenScoreSingle::InitWidgets()
{
    InitScorePointsLabel();
    InitTeaserLabel();
    mObjectivePicture = picture("OBJECTIVE", zo_vector2d(196.0f, 110.0f), 9.0f);
    int difficulty = mGame ? mGame->GetDifficultyLevel() : 0;
    // Keeps the index within the three difficulty medals: -1 becomes 0 and 5 becomes 2. The medal
    // shows the difficulty played, whether or not the level was passed.
    difficulty = difficulty < 0 ? 0 : (difficulty > 2 ? 2 : difficulty);
    mMedalPicture = picture(mMedalSpriteString[difficulty], zo_vector2d(177.0f, 138.0f), 8.0f);
}

void InGameScreenScoreSingle::SetObjective(const char *textId)
{
    WGLabel *objective = labelnamed(this, "Objective");
    if (!objective)
        return;
    // Text first, then wrapping to 130, then the move, so that the final position is set on a
    // label that already has its final size.
    objective->SetText(MenuText::UpperCase(localised(textId)), 1, 0, -1.0f);
    wrap(objective, 130.0f);
    objective->MoveTo(15.0f, 60.0f);
}

void InGameScreenScoreSingle::InitScorePointsLabel()
{
    WGLabel *scored = labelnamed(this, "Scored");
    WGWidget *background = FindWidget("ScoreBackground");
    if (!scored || !background)
        return;
    scored->SetText(PointsText(mScore), 1, 0, -1.0f);
    // The label's width depends on its text, so this comes after SetText. The label is centred 5
    // left of the background's middle: with a background at 40, 100 wide, and a label 60 wide, x
    // is 40 + 50 - 5 - 30 = 55.
    scored->MoveTo(background->GetX() + background->GetWidth() * 0.5f - 5.0f -
                       scored->GetWidth() * 0.5f,
                   scored->GetY());
}

void InGameScreenScoreSingle::InitTeaserLabel()
{
    WGLabel *teaser = labelnamed(this, "Teaser");
    if (!teaser)
        return;
    // Indexes both the congratulation and the retry texts, which have three entries each, so it
    // must stay within 0..2.
    const int r = WGUtils::Rand(0, 2);
    WEUnicodeTextPtr text;
    if (mLevelPassed) {
        static const unsigned short space[] = {' ', 0};
        WEUnicodeTextPtr congrats = localised(mCongratsString[r]);
        Profile *profile = ProfileManager::getinstance()->GetCurrentProfile();
        const int medal = profile && mGame ? profile->GetLevel(mGame->GetMiniGameId()) : 0;
        // With gold already held there is no further medal to tease, so the congratulation stands
        // alone.
        if (mAlreadyGold)
            text = join({congrats, space});
        else if (medal > 0)
            text = join({congrats, space, localised(mTeaserString[medal - 1])});
        else
            text = join({congrats, space, localised(mTeaserString[0])});
    } else {
        text = localised(mRetryString[r]);
    }
    teaser->SetText(MenuText::UpperCase(text), 1, 0, -1.0f);
    teaser->SetWidth(200.0f);
    teaser->SetAlignment(WGFont::eAlignCenter);
    teaser->MoveTo(128.0f - teaser->GetWidth() * 0.5f, teaser->GetY());
}

// ---------------------------------------------------------------------------
// InGameScreenScoreMulti

const char *const InGameScreenScoreMulti::mCharacterString[16] = {
    "P3_S1", "P3_S2", "P4_S1", "P4_S2", "P1_S1", "P1_S2", "P2_S1", "P2_S2",
    "P3_S1", "P3_S2", "P4_S1", "P4_S2", "P1_S1", "P1_S2", "P2_S1", "P2_S2",
};

// Both scores are stored before the body runs, as the label, draw and picture setup all read them.
InGameScreenScoreMulti::InGameScreenScoreMulti(const InGameScreenDesc &desc, bool flag, int score1,
                                               int score2)
    : InGameScreenScore(desc, flag), mScore1(score1), mScore2(score2)
{
    ManageWidgetsDepth();
    InitWidgets();
}

InGameScreenScoreMulti::~InGameScreenScoreMulti()
{
    delete mPlayer1Picture;
    delete mPlayer2Picture;
}

void InGameScreenScoreMulti::Render()
{
    if (mPlayer1Picture)
        mPlayer1Picture->Render();
    if (mPlayer2Picture)
        mPlayer2Picture->Render();
}

void InGameScreenScoreMulti::ManageWidgetsDepth()
{
    setdepths(this, {{"Debriefing_bg", 10.0f},
                     {"Title", 4.0f},
                     {"Teaser", 4.0f},
                     {"Player1ScoredPoints", 4.0f},
                     {"Player2ScoredPoints", 4.0f},
                     {"Player1ScoreBackground", 6.0f},
                     {"Player2ScoreBackground", 6.0f},
                     {"DrawLabel", 4.0f},
                     {"DrawBackground", 6.0f}});
}

void InGameScreenScoreMulti::InitWidgets()
{
    InitTeaserMultiPlayerLabel();
    InitPlayer1ScoredLabel();
    InitPlayer2ScoredLabel();
    InitDrawWidget();
    InitPlayer1Sprite();
    InitPlayer2Sprite();
}

void InGameScreenScoreMulti::InitTeaserMultiPlayerLabel()
{
    WGLabel *teaser = labelnamed(this, "Teaser");
    if (!teaser)
        return;
    // The sign is dropped, so it does not matter who won. Margins of 1 to 50 give LOW, 51 to 499
    // MED, 500 and up HIGH; a draw keeps the MED text.
    const int margin = std::abs(mScore1 - mScore2);
    const char *id = "SCR_WIN_MED";
    if (margin != 0)
        id = margin <= 50 ? "SCR_WIN_LOW" : (margin < 500 ? "SCR_WIN_MED" : "SCR_WIN_HIGH");
    teaser->SetText(localised(id), 1, 0, -1.0f);
    // Measured while the text is still on one line: wider than 240 means it will wrap, so it is
    // raised by 6 to make room. After wrap the width has been set to 240 and this test would no
    // longer tell.
    if (teaser->GetWidth() > 240.0f)
        teaser->MoveTo(teaser->GetX(), teaser->GetY() - 6.0f);
    wrap(teaser, 240.0f);
    teaser->MoveTo(128.0f - teaser->GetWidth() * 0.5f, teaser->GetY());
}

void InGameScreenScoreMulti::InitScoredLabel(const char *labelName, const char *backgroundName,
                                             int score, int other)
{
    WGLabel *label = labelnamed(this, labelName);
    WGWidget *background = FindWidget(backgroundName);
    if (!label || !background)
        return;
    label->SetText(PointsText(score), 1, 0, -1.0f);
    // A draw counts as losing here, so at 300 to 300 both labels get the smaller style. The player
    // pictures differ: they treat a draw as a win for both.
    if (score <= other) {
        label->SetFontName(WEString("FontGeneral"));
        label->SetColor(kLoserColour);
        label->SetSymbolSpacing(-3.0f);
        label->MoveTo(label->GetX(), label->GetY() - 4.0f);
        label->SetWidth(background->GetWidth());
    }
    // Centres the label 3 left of the background's middle. A losing label was just given the
    // background's full width, so it starts 3 left of the background's edge.
    label->MoveTo(background->GetX() + background->GetWidth() * 0.5f - label->GetWidth() * 0.5f -
                      3.0f,
                  label->GetY());
}

void InGameScreenScoreMulti::InitPlayer1ScoredLabel()
{
    InitScoredLabel("Player1ScoredPoints", "Player1ScoreBackground", mScore1, mScore2);
}

void InGameScreenScoreMulti::InitPlayer2ScoredLabel()
{
    InitScoredLabel("Player2ScoredPoints", "Player2ScoreBackground", mScore2, mScore1);
}

void InGameScreenScoreMulti::InitDrawWidget()
{
    WGLabel *label = labelnamed(this, "DrawLabel");
    WGWidget *background = FindWidget("DrawBackground");
    if (!label || !background)
        return;
    const bool draw = mScore1 == mScore2;
    // Set in both cases, so the layout's own visibility does not matter.
    label->SetVisible(draw ? 1 : 0);
    background->SetVisible(draw ? 1 : 0);
    label->SetSymbolSpacing(0);
    if (!draw)
        return;
    label->SetText(MenuText::UpperCase(label->GetText()), 1, 0, -1.0f);
    // The background is fitted to the upper-cased text, then centred on x 128, and only then is
    // the label centred on it; each step uses the result of the one before. A label 90 wide gives
    // a background of 100 at x 78.
    background->SetWidth(label->GetWidth() + 10.0f);
    background->SetX(128.0f - background->GetWidth() * 0.5f);
    label->HCenterTo(background);
    label->VCenterTo(background);
}

WEPicture *InGameScreenScoreMulti::MakePlayerPicture(int character, int score, int other,
                                                     zo_vector2d centre)
{
    // a character outside the garden's has no picture
    WEString sprite("");
    // Characters 8 to 15 repeat the names of 0 to 7, so a winter model shares its summer picture.
    // Character 11 with 200 against 300 gives "P4_S2_LOSE", the same as character 3.
    if (character >= 0 && character < 16) {
        sprite = mCharacterString[character];
        sprite.append(score < other ? "_LOSE" : "_WIN");
    }
    return picture(sprite.getstrbuffer(), centre, 9.0f);
}

void InGameScreenScoreMulti::InitPlayer1Sprite()
{
    mPlayer1Picture = MakePlayerPicture(GameGlobals::getinstance()->mPlayerOneCharacter, mScore1,
                                        mScore2, zo_vector2d(70.0f, 112.0f));
}

void InGameScreenScoreMulti::InitPlayer2Sprite()
{
    // The scores are passed in the opposite order to player one, since the first is always the
    // pictured player's own.
    mPlayer2Picture = MakePlayerPicture(GameGlobals::getinstance()->mPlayerTwoCharacter, mScore2,
                                        mScore1, zo_vector2d(188.0f, 112.0f));
}
