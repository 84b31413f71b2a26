// The credits screen: pages of a company, three job titles and their name lists read
// from "config/MainMenu/Credits.cfg", each shown for 3 s between a fade-in and a
// fade-out, page after page and back to the first; B or the back button lead to the
// main screen.
#pragma once

#include <string>

#include "game/menu/dizozemenuscreen.h"

class WETimer;
class WGLabel;
struct zo_tfield;

class DizozeMenuScreenCredits : public DizozeMenuScreen
{
public:
    static constexpr const char *ConfigPath = "config/MainMenu/ScreenCredits.cfg";
    static constexpr const char *CreditsPath = "config/MainMenu/Credits.cfg";
    static constexpr const char *Background = "MenuCredits_bg";
    static constexpr float PageDuration = 3.0f; // s
    static constexpr float FadeSpeed = 0.5f;
    // Name lines read for one job at most, whatever the file says.
    static constexpr int MaxNameLines = 64;
    enum { NbJob = 3 };

    // The texts of one page, as the file gives them.
    struct PageText {
        std::string company;
        std::string titles[NbJob];
        std::string names[NbJob]; // lines joined by backslashes
    };

    explicit DizozeMenuScreenCredits(DizozeMenu *menu);
    ~DizozeMenuScreenCredits() override;
    void CreateScreens() override;
    void Update() override;

    void InitBackButton();
    void InitAllLabels();
    // The current page's texts into the labels; nothing when the file cannot be read.
    void UpdateLabelData();
    void UpdateTitleLabel();
    void UpdateCreditsTitle1();
    void UpdateCreditsTitle2();
    void UpdateCreditsTitle3();

    // "COMPANY_p", "JOBj_p" and, for k = 1 to "JOBj_NB_LINE_p" (at most 64), the
    // non-empty values of "NAMEk_j_p", a backslash before each one after the first key.
    static PageText BuildPage(zo_tfield *field, int page);
    // The page after page: 1 after the last, and always 1 for a count below 1.
    static int NextPage(int page, int count) { return page >= count ? 1 : page + 1; }

    int GetPage() const { return mPage; }
    int GetPageCount() const { return mPageCount; }
    MenuLeafButton *GetBackButton() const { return mBack; }
    WGLabel *GetTitleLabel(int j) const { return j >= 1 && j <= NbJob ? mTitles[j - 1] : nullptr; }
    WGLabel *GetNameLabel(int j) const { return j >= 1 && j <= NbJob ? mNames[j - 1] : nullptr; }

private:
    void FinishTitle(WGLabel *label, bool aligned);
    void CentreNames();
    // The current page's texts into the labels, the titles finished, the names centred.
    void ShowPage();
    void FadeIn();

    MenuLeafButton *mBack = nullptr;
    WGLabel *mCompanyTitle = nullptr; // "CreditsLabel"
    WGLabel *mCompanyName = nullptr;  // "CompanyName"
    WGLabel *mTitles[NbJob] = {nullptr, nullptr, nullptr};
    WGLabel *mNames[NbJob] = {nullptr, nullptr, nullptr};
    WETimer *mPageTimer = nullptr;
    int32_t mPage = 1;
    int32_t mPageCount = 0;
    bool mFadingOut = false;
};
