// The application object's speeds, language and timer walk.
#include "framework/wg_app.h"

#include "engine/classes/zo_driver.h"
#include "engine/kernel/zo_extcodes.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_timer.h"

WGApp *g_pApp = nullptr;

WGApp::WGApp()
    : mTimers(nullptr), mGameSpeed(1.0f), mInterfaceSpeed(1.0f), mLoadPictures(0), mTimerWalk(-1)
{
    g_pApp = this;
    mLanguage = WGSubTitle::GetLanguageCode(zo_driver::extgetint(ZO_EXT_LANGUAGE));
    mTimers = zo_xarraytemplate<WGTimer *>::newarray();
    mLoadPictures = 1;
}

WGApp::~WGApp()
{
    if (mTimers)
        mTimers->free();
    mTimers = nullptr;
    if (g_pApp == this)
        g_pApp = nullptr;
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
