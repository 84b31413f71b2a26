// Test helper: the engine's console lines collected, through a hook on
// zo_driver_printconsolcb, for tests that check what the engine reported.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zotest
{

// The lines collected since the hook was installed or the lines were cleared.
std::vector<std::string> &consoleLines();
// Installs the hook in the running driver's callback registry (it goes with the
// registry's other callbacks) and clears the lines.
void captureConsole();
// As above, and hands each line to the observer as it is printed, for tests that
// check the order against other hooks or what held at that moment.
void captureConsole(std::function<void(const std::string &line)> observer);
// The lines, each followed by a line feed (for failure messages).
std::string consoleText();
// Whether one of the lines is exactly this text.
bool consoleSaw(const std::string &line);
// How many of the lines hold this text anywhere (a file name, say).
size_t consoleLinesNaming(const std::string &text);

} // namespace zotest
