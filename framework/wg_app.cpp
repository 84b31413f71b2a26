// The application object's speeds, language and timer walk.
#include "framework/wg_app.h"

#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_filememory.h"
#include "engine/classes/zo_font.h"
#include "engine/kernel/zo_extcodes.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"

WGApp *g_pApp = nullptr;

WGApp::WGApp()
    : mTimers(nullptr), mGameSpeed(1.0f), mInterfaceSpeed(1.0f), mErrorFont(nullptr),
      mLoadPictures(0), mTimerWalk(-1), mErrorFontPicture(nullptr)
{
    g_pApp = this;
    mLanguage = WGSubTitle::GetLanguageCode(zo_driver::extgetint(ZO_EXT_LANGUAGE));
    mTimers = zo_xarraytemplate<WGTimer *>::newarray();
    mLoadPictures = 1;
}

WGApp::~WGApp()
{
    FreeErrorFont();
    if (mTimers)
        mTimers->free();
    mTimers = nullptr;
    if (g_pApp == this)
        g_pApp = nullptr;
}

int32_t WGApp::InsertErrorFont(const char *name, const void *picture, int32_t pictureSize,
                               const void *config, int32_t configSize)
{
    FreeErrorFont();
    zo_string path("config/Font/");
    path.append(name);
    path.append(".cfg");
    FontConfigData data{};
    zo_filememory::directinstall(path.getstrbuffer(), config, configSize);
    int32_t read = WGUtils::LoadFontData(path.getstrbuffer(), &data);
    zo_filememory::uninstall(path.getstrbuffer());
    if (!read)
        return 0;
    zo_filememory::directinstall(name, picture, pictureSize);
    mErrorFontPicture = zo_bitmap::load(name);
    zo_filememory::uninstall(name);
    if (!mErrorFontPicture)
        return 0;
    int32_t w = data.CharSizeX * mErrorFontPicture->getsizex() / 256;
    int32_t h = data.CharSizeY * mErrorFontPicture->getsizey() / 256;
    mErrorFont =
        zo_font::newfont(name, mErrorFontPicture, nullptr, "", data.StartChar, data.NbChar, w, h,
                         float(w), float(h), data.NbCharX, data.Proportional ? 1 : 0);
    if (!mErrorFont) {
        FreeErrorFont();
        return 0;
    }
    // a picture font frees its picture with itself
    mErrorFontPicture = nullptr;
    return 1;
}

void WGApp::FreeErrorFont()
{
    if (mErrorFont)
        mErrorFont->free();
    mErrorFont = nullptr;
    if (mErrorFontPicture) // loaded, but no font was made of it
        mErrorFontPicture->free();
    mErrorFontPicture = nullptr;
}

const char *WGApp::GetLanguage()
{
    return g_pApp ? g_pApp->mLanguage.getstrbuffer() : "en";
}

void WGApp::AddTimer(WGTimer *timer)
{
    if (!mTimers)
        return;
    if (void *cell = mTimers->insertcellend())
        *static_cast<WGTimer **>(cell) = timer;
}

void WGApp::RemoveTimer(WGTimer *timer)
{
    int32_t n = GetTimerCount();
    for (int32_t i = 0; i < n; i++) {
        if (*static_cast<WGTimer **>(mTimers->getcell(i, 0)) != timer)
            continue;
        mTimers->deletecell(i);
        // the walk's next step lands on the timer that took this one's place
        if (mTimerWalk >= i)
            mTimerWalk--;
        return;
    }
}

void WGApp::UpdateTimers()
{
    for (mTimerWalk = 0; mTimerWalk < GetTimerCount(); mTimerWalk++)
        (*static_cast<WGTimer **>(mTimers->getcell(mTimerWalk, 0)))->Update();
    mTimerWalk = -1;
}

void *WGApp::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void WGApp::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}
