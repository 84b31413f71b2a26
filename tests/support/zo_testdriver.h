// Test helper: starts the whole driver (low driver, registry, memory manager) on the
// platform stand-in and stops it again, so a test runs against a fresh engine base.
#pragma once

#include <cstdint>

#include "engine/kernel/zo_driver.h"
#include "tests/support/zo_testplatform.h"

namespace zotest
{

struct DriverOptions {
    int32_t memorysize = 1048576;
    const char *commandline = nullptr;
    zo_tdriverallocfunction allocfunction = nullptr;
    zo_tdriverfreefunction freefunction = nullptr;
    zo_tdriverresizefunction resizefunction = nullptr;
    int32_t debugmode = 0;
};

// Starts the driver on a fresh platform stand-in (temporary disc and user folders,
// virtual clock) in its constructor, and hands the table to setexternplugin as the
// program's entry does; stops the engine in its destructor unless stop() ran first.
// The low driver's uninstall, which ends the process, is never run.
class DriverRun
{
public:
    DriverRun();
    explicit DriverRun(const DriverOptions &options);
    ~DriverRun();
    DriverRun(const DriverRun &) = delete;
    DriverRun &operator=(const DriverRun &) = delete;

    zo_texternplugin *table() const { return m_table; }
    const TestPlatform &platform() const { return m_platform; }
    // Stops the engine now (hooks, registry, memory manager), with its leak report.
    void stop();

private:
    TestPlatform m_platform; // built first, gone last
    zo_texternplugin *m_table = nullptr;
};

} // namespace zotest
