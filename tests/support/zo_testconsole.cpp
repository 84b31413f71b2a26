// Test helper: the engine's console lines collected through the print hook.
#include "tests/support/zo_testconsole.h"

#include <cstdint>
#include <utility>

#include "engine/kernel/zo_plugin.h"

namespace zotest
{

std::vector<std::string> &consoleLines()
{
    // Built on first use, so the order of static initialisation does not matter. Callers get the
    // live list and may clear it.
    static std::vector<std::string> lines;
    return lines;
}

static std::function<void(const std::string &)> &observer()
{
    static std::function<void(const std::string &)> watch;
    return watch;
}

static int32_t consolehook()
{
    // A null text is kept as an empty line, so the count still matches the calls.
    const char *text = (const char *)zo_plugin_callbackgetvoidparameter(0);
    consoleLines().push_back(text ? text : "");
    // The line is stored before the observer runs, so an observer reading consoleLines() finds it
    // last.
    if (observer())
        observer()(consoleLines().back());
    return 0;
}

void captureConsole()
{
    // The null observer also drops one left by an earlier capture.
    captureConsole(nullptr);
}

void captureConsole(std::function<void(const std::string &line)> watch)
{
    consoleLines().clear();
    observer() = std::move(watch);
    zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&consolehook);
}

std::string consoleText()
{
    std::string all;
    for (const std::string &l : consoleLines())
        all += l + "\n";
    return all;
}

bool consoleSaw(const std::string &line)
{
    for (const std::string &l : consoleLines())
        if (l == line)
            return true;
    return false;
}

size_t consoleLinesNaming(const std::string &text)
{
    size_t n = 0;
    // Adds 0 or 1, so a line holding the text twice counts once.
    for (const std::string &l : consoleLines())
        n += l.find(text) != std::string::npos;
    return n;
}

} // namespace zotest
