// Test helper: the window toolkit installed headless from the engine's built-in disk on
// a 640 x 528 screen, and scripted pointer actions aimed at windows (a click on a
// resource found by name, a click on a window's close button).
#pragma once

#include <cstdint>

#include "tests/support/zo_testdriver.h"

struct zo_twbwindow;

namespace zotest
{

// Starts the driver and the engine, installs the toolkit (skin pictures, fonts, cursor)
// and the pointer; undoes it all when it goes away. installed() is false when the
// built-in disk was missing.
class WinboxRun
{
public:
    WinboxRun();
    ~WinboxRun();
    WinboxRun(const WinboxRun &) = delete;
    WinboxRun &operator=(const WinboxRun &) = delete;

    bool installed() const;
    const TestPlatform &platform() const { return m_run.platform(); }

private:
    static DriverOptions options();
    DriverRun m_run;
};

// Queues a left click on the middle of the first resource of the window so named; false
// when the window has no such resource.
bool clickRessource(zo_twbwindow *window, const char *name);
// Queues a left click on the window's close button (the header's right end).
void closeWindow(zo_twbwindow *window);

} // namespace zotest
