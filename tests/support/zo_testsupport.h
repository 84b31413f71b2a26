// Test helpers: temporary host folders, whole-file reads and writes, and
// little-endian byte vectors for building file images in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zotest
{

using bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary directory, removed with its
// content when the object goes away.
class TempDir
{
public:
    explicit TempDir(const char *prefix = "zo_test");
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return m_path; }
    // Path of a name inside the folder ("a/b.txt" -> "<root>/a/b.txt").
    std::string file(const std::string &name) const;

private:
    std::string m_path;
};

// Writes data to path, creating the missing parent folders.
void writeFile(const std::string &path, const bytes &data);
void writeFile(const std::string &path, const std::string &text);
// Whole file; throws std::runtime_error when it cannot be read.
bytes readFile(const std::string &path);
bool fileExists(const std::string &path);

// Appends little-endian values.
void putU8(bytes &b, uint32_t v);
void putLE16(bytes &b, uint32_t v);
void putLE32(bytes &b, uint32_t v);
void putFloat(bytes &b, float f);
void putText(bytes &b, const std::string &s); // without terminator

// Reads little-endian values at an offset (bounds-checked: throws).
uint32_t getLE16(const bytes &b, size_t at);
uint32_t getLE32(const bytes &b, size_t at);

// "0a 1b ff" for failure messages.
std::string hex(const void *data, size_t size);

// A deterministic byte pattern for buffers (xorshift from a seed).
bytes pattern(size_t size, uint32_t seed);

} // namespace zotest
