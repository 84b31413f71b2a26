// Test helpers shared by every test program.
#include "tests/support/zo_testsupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace zotest
{

// Gives tests scratch folders, whole-file reads and writes, and byte vectors built and read in
// little-endian order. A TempDir owns the folder that mkdtemp made, and its destructor deletes it.
// The put functions append at the end of the vector, while the get functions read at an offset
// once checkRange has accepted it. Wider values are composed from the 16-bit ones, low half first.
TempDir::TempDir(const char *prefix)
{
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so it needs a writable copy with its own
    // terminator.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("TempDir: mkdtemp failed for " + tmpl);
    m_path = buf.data();
}

TempDir::~TempDir()
{
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string &name) const
{
    return (fs::path(m_path) / name).string();
}

void writeFile(const std::string &path, const bytes &data)
{
    fs::path p(path);
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("writeFile: cannot create " + path);
    out.write(reinterpret_cast<const char *>(data.data()), (std::streamsize)data.size());
    if (!out)
        throw std::runtime_error("writeFile: cannot write " + path);
}

void writeFile(const std::string &path, const std::string &text)
{
    writeFile(path, bytes(text.begin(), text.end()));
}

bytes readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("readFile: cannot open " + path);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string &path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

void putU8(bytes &b, uint32_t v)
{
    b.push_back(uint8_t(v));
}

void putLE16(bytes &b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void putLE32(bytes &b, uint32_t v)
{
    putLE16(b, v & 0xFFFF);
    putLE16(b, v >> 16);
}

void putFloat(bytes &b, float f)
{
    // Copies the bits unchanged: 1.0f is 0x3F800000 and is appended as 00 00 80 3f.
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putLE32(b, v);
}

void putText(bytes &b, const std::string &s)
{
    b.insert(b.end(), s.begin(), s.end());
}

static void checkRange(const bytes &b, size_t at, size_t n)
{
    // Testing the bytes that remain avoids an overflow in at + n. With 10 bytes, at 9 and n 2, one
    // byte remains and it throws; the first test keeps the subtraction from wrapping.
    if (at > b.size() || b.size() - at < n)
        throw std::out_of_range("read past the end of a byte vector");
}

uint32_t getLE16(const bytes &b, size_t at)
{
    checkRange(b, at, 2);
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}

uint32_t getLE32(const bytes &b, size_t at)
{
    checkRange(b, at, 4);
    return getLE16(b, at) | getLE16(b, at + 2) << 16;
}

std::string hex(const void *data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    const uint8_t *p = static_cast<const uint8_t *>(data);
    std::string s;
    for (size_t i = 0; i < size; i++) {
        if (i)
            s += ' ';
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

bytes pattern(size_t size, uint32_t seed)
{
    // Xorshift never leaves zero, so a zero seed would fill the buffer with zeros.
    uint32_t x = seed ? seed : 0x9E3779B9u;
    bytes b(size);
    for (auto &c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = uint8_t(x >> 24);
    }
    return b;
}

} // namespace zotest
