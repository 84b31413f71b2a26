// Whole-file reads and writes through the engine's file layer (names as the engine
// sees them: the disc and user folder the platform was started on).
#pragma once

#include <string>

namespace zotest
{

// Content of the file; "" when it is missing, empty or cannot be opened.
std::string engineFileBytes(const char *name);
// Replaces the file with bytes; a file that cannot be created fails the test.
void engineWriteFile(const char *name, const std::string &bytes);

} // namespace zotest
