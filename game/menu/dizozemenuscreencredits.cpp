// The credits screen and its pages.
#include "game/menu/dizozemenuscreencredits.h"

#include "engine/data/zo_field.h"
#include "framework/we_input.h"
#include "framework/wg_input.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"
#include "game/core/dizozegame.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/menutext.h"

namespace
{

// Handed to the page timer's Init. Pages are turned by comparing the timer's GetTime with
// PageDuration in Update, not by this value.
constexpr float k_stopwatch = 2147483648.0f;

// A missing text becomes an empty string, because a std::string must not be built from a null
// pointer.
std::string value(zo_tfield *field, const std::string &key)
{
    const char *text = WGUtils::GetStringFromField(field, key.c_str());
    return text ? text : "";
}

void settext(WGLabel *label, const std::string &text)
{
    if (label)
        label->SetText(WEString(text.c_str()), 1, 0, -1.0f);
}

} // namespace

DizozeMenuScreenCredits::DizozeMenuScreenCredits(DizozeMenu *menu)
    : DizozeMenuScreen(menu), mPageTimer(new WETimer)
{
}

DizozeMenuScreenCredits::~DizozeMenuScreenCredits()
{
    delete mPageTimer;
}

// For page 2 the keys read include "COMPANY_2", "JOB1_2", "JOB1_NB_LINE_2" and, for the third name
// of job 1, "NAME3_1_2". The result holds copies, so it outlives the field.
DizozeMenuScreenCredits::PageText DizozeMenuScreenCredits::BuildPage(zo_tfield *field, int page)
{
    PageText t;
    const std::string p = std::to_string(page);
    t.company = value(field, "COMPANY_" + p);
    for (int j = 1; j <= NbJob; j++) {
        const std::string job = std::to_string(j);
        t.titles[j - 1] = value(field, "JOB" + job + "_" + p);
        int lines = WGUtils::GetIntFromField(field, ("JOB" + job + "_NB_LINE_" + p).c_str(), -1);
        // Limits the count to 0..64: a negative count reads no names, and 200 reads 64.
        lines = lines < 0 ? 0 : lines > MaxNameLines ? MaxNameLines : lines;
        std::string names;
        for (int k = 1; k <= lines; k++) {
            std::string name = value(field, "NAME" + std::to_string(k) + "_" + job + "_" + p);
            if (name.empty())
                continue;
            // The test is on the key number, not on the names found so far. "A", empty, "C" gives
            // A\C, but an empty first name followed by "B" gives \B, with a leading backslash.
            if (k > 1)
                names += "\\";
            names += name;
        }
        t.names[j - 1] = names;
    }
    return t;
}

// The framework screen comes first because the background, the button and the label lookups need
// it. The labels must be found before ShowPage fills them.
void DizozeMenuScreenCredits::CreateScreens()
{
    BuildScreen(ConfigPath);
    SetBackground(Background, true);
    mPageTimer->Init(k_stopwatch, 0, 1, "CreditsUpdateTimer", 0, nullptr, nullptr, nullptr,
                     nullptr);
    mPageTimer->Start();
    if (zo_tfield *credits = WGUtils::CreateFieldFromFile(CreditsPath)) {
        // The count stays 0 when the file cannot be read. NextPage turns any count below 1 into
        // page 1, so the screen then stays on its first page.
        mPageCount = WGUtils::GetIntFromField(credits, "GENERAL_PAGE_TOTAL", -1);
        zo_field_free(credits);
    }
    InitBackButton();
    InitAllLabels();
    ShowPage();
}

// The texts go in first: upper-casing and centring work on the text a label holds at that moment,
// so they have to be redone for each page.
void DizozeMenuScreenCredits::ShowPage()
{
    UpdateLabelData();
    UpdateTitleLabel();
    UpdateCreditsTitle1();
    UpdateCreditsTitle2();
    UpdateCreditsTitle3();
    CentreNames();
}

void DizozeMenuScreenCredits::InitBackButton()
{
    mBack = CreateLeafButton(MenuLeafButton::eLeftLeaf, 10.0f, "Back", "BACK");
}

void DizozeMenuScreenCredits::InitAllLabels()
{
    // Gives null for a label the screen file does not declare; the code using these pointers skips
    // null ones. The screen owns the labels.
    auto find = [this](const std::string &name) {
        return mScreen ? dynamic_cast<WGLabel *>(mScreen->GetWidgetByName(name.c_str())) : nullptr;
    };
    mCompanyTitle = find("CreditsLabel");
    mCompanyName = find("CompanyName");
    for (int j = 0; j < NbJob; j++) {
        mTitles[j] = find("CreditsTitle" + std::to_string(j + 1));
        mNames[j] = find("CreditsName" + std::to_string(j + 1));
    }
    FadeIn();
}

// Only the job titles and names fade; the two company labels stay out of it. Clearing mFadingOut
// keeps Update from turning another page while the new one appears.
void DizozeMenuScreenCredits::FadeIn()
{
    for (WGLabel *label : {mTitles[0], mTitles[1], mTitles[2], mNames[0], mNames[1], mNames[2]}) {
        if (!label)
            continue;
        label->SetFadeInActive(1);
        label->RestartFadeIn();
        label->SetFadeOutActive(0);
        label->SetFadeSpeed(FadeSpeed);
    }
    mFadingOut = false;
}

void DizozeMenuScreenCredits::UpdateLabelData()
{
    // The file is read again for each page, so no field is kept between pages.
    zo_tfield *credits = WGUtils::CreateFieldFromFile(CreditsPath);
    if (!credits)
        return; // the labels keep the screen file's texts
    PageText t = BuildPage(credits, mPage);
    zo_field_free(credits);
    // The page's company text goes into "CreditsLabel". The "CompanyName" label is given no text
    // here and keeps the one from the screen file.
    settext(mCompanyTitle, t.company);
    for (int j = 0; j < NbJob; j++) {
        settext(mTitles[j], t.titles[j]);
        settext(mNames[j], t.names[j]);
    }
}

// Can be repeated on the same label for every page: MoveTo sets x afresh from the current width,
// so the -3 shift is applied once and does not build up.
void DizozeMenuScreenCredits::FinishTitle(WGLabel *label, bool aligned)
{
    if (!label)
        return;
    MenuText::UpperCaseLabel(label);
    label->MoveTo(128.0f - label->GetWidth() / 2.0f, label->GetY());
    if (aligned)
        label->SetAlignment(WGFont::eAlignCenter);
    label->Move(zo_vector2d(-3.0f, 0.0f));
}

void DizozeMenuScreenCredits::UpdateTitleLabel()
{
    FinishTitle(mCompanyTitle, true);
    FinishTitle(mCompanyName, true);
}

void DizozeMenuScreenCredits::UpdateCreditsTitle1()
{
    FinishTitle(mTitles[0], false);
}

void DizozeMenuScreenCredits::UpdateCreditsTitle2()
{
    FinishTitle(mTitles[1], false);
}

void DizozeMenuScreenCredits::UpdateCreditsTitle3()
{
    FinishTitle(mTitles[2], false);
}

// The names are centred exactly, without the upper case and the -3 shift that the titles get.
void DizozeMenuScreenCredits::CentreNames()
{
    for (WGLabel *label : mNames)
        if (label)
            label->MoveTo(128.0f - label->GetWidth() / 2.0f, label->GetY());
}

void DizozeMenuScreenCredits::Update()
{
    // ChangeScreen only records a request, so this screen still exists for the rest of the update.
    if (DizozeGame::GetControllerInput(0, WGInput::B, WEInputDevice::ButtonState::JustPressed))
        mMenu->ChangeScreen(DizozeMenu::eScreenMain);
    if (mPageTimer->GetTime() > PageDuration) {
        for (WGLabel *label :
             {mTitles[0], mTitles[1], mTitles[2], mNames[0], mNames[1], mNames[2]}) {
            if (!label)
                continue;
            label->SetFadeInActive(0);
            label->SetFadeOutActive(1);
            label->SetFadeSpeed(FadeSpeed);
        }
        mFadingOut = true;
        // The next 3 s count from the start of the fade-out, not from the page change, so fading
        // out and in again both take up part of a page's time.
        mPageTimer->Restart();
    }
    // a page changes once its first title has faded out (not while it fades in)
    if (mFadingOut && (!mTitles[0] || mTitles[0]->GetAlpha() == 0)) {
        // With 3 pages the order is 1, 2, 3, 1. ShowPage comes before FadeIn, so the new texts are
        // in place when the labels begin to appear.
        mPage = NextPage(mPage, mPageCount);
        ShowPage();
        FadeIn();
    }
    if (mBack) {
        // The button is updated before its press is tested. It is null when the screen did not
        // accept it, and B is then the way back.
        mBack->Update();
        if (IsLeafButtonPressed(mBack))
            mMenu->ChangeScreen(DizozeMenu::eScreenMain);
    }
}
