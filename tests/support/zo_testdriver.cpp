// Starting and stopping the whole driver for tests.
#include "tests/support/zo_testdriver.h"

#include "engine/kernel/zo_sys.h"

namespace zotest
{

DriverRun::DriverRun() : DriverRun(DriverOptions()) {}

DriverRun::DriverRun(const DriverOptions &options)
{
    // Set before the start so that it already holds while the driver starts; stop() puts it back
    // to 0.
    zo_sys_setdebugmode(options.debugmode);
    m_table =
        zo_driver_start(-1, options.commandline, options.memorysize, nullptr, options.allocfunction,
                        options.freefunction, options.resizefunction, nullptr);
    zo_driver_setexternplugin(m_table);
}

DriverRun::~DriverRun()
{
    stop();
}

void DriverRun::stop()
{
    // The table is null after the first stop, so the destructor does nothing when a test has
    // stopped the engine itself.
    if (!m_table)
        return;
    zo_driver_stopengine(m_table, nullptr);
    m_table = nullptr;
    zo_sys_setdebugmode(0);
}

} // namespace zotest
