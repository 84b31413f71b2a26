// zo_makekeylist: writes the on-screen keyboard's key list. Reads a UTF-8 text file
// (one line per layout) and writes it as UTF-16 little-endian text with a byte-order
// mark, lines ended by CR LF, through a temporary file renamed over the output.
// Characters beyond U+FFFF and malformed UTF-8 stop it with the line (status 2).
#include <cstdio>
#include <string>
#include <vector>

#include "disc/artkit/zo_utf8.h"

static int fail(const char *path, int line, const char *message)
{
    fprintf(stderr, "%s:%d: %s\n", path, line, message);
    return 2;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: zo_makekeylist IN.txt OUT\n");
        return 1;
    }
    FILE *in = fopen(argv[1], "rb");
    if (!in) {
        fprintf(stderr, "zo_makekeylist: %s cannot be read\n", argv[1]);
        return 2;
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, in)) > 0;)
        text.append(buffer, n);
    fclose(in);

    std::vector<unsigned char> out = {0xFF, 0xFE};
    auto unit = [&out](unsigned v) {
        out.push_back((unsigned char)(v & 0xFF));
        out.push_back((unsigned char)(v >> 8));
    };
    int line = 1;
    for (size_t i = 0; i < text.size();) {
        uint32_t v;
        if (!zo_utf8_next(text, &i, &v))
            return fail(argv[1], line, "not UTF-8");
        if (v > 0xFFFF)
            return fail(argv[1], line, "a character beyond U+FFFF");
        if (v == '\r')
            continue;
        if (v == '\n') {
            unit('\r');
            unit('\n');
            line++;
            continue;
        }
        unit(v);
    }
    const std::string temporary = std::string(argv[2]) + ".tmp";
    FILE *f = fopen(temporary.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "zo_makekeylist: %s cannot be written\n", argv[2]);
        return 5;
    }
    const bool written = fwrite(out.data(), 1, out.size(), f) == out.size();
    if (fclose(f) != 0 || !written || rename(temporary.c_str(), argv[2]) != 0) {
        remove(temporary.c_str());
        fprintf(stderr, "zo_makekeylist: %s cannot be written\n", argv[2]);
        return 5;
    }
    return 0;
}
