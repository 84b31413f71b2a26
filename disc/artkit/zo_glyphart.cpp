// Glyph-art reader shared by the build-time generators (see zo_glyphart.h).
#include "disc/artkit/zo_glyphart.h"

#include <cstdio>
#include <fstream>

static bool fail(const char *program, const std::string &path, int line, const std::string &what)
{
    fprintf(stderr, "%s: %s:%d: %s\n", program, path.c_str(), line, what.c_str());
    return false;
}

bool zo_glyphart_read(const std::string &path, int first, int last, bool complete,
                      const char *program, zo_tglyphart *art)
{
    std::ifstream in(path);
    if (!in)
        return fail(program, path, 0, "cannot be read");
    // A width of 0 also means that no size line has been read yet. The name is left alone, as
    // mb_build sets it before reading.
    art->w = art->h = 0;
    art->first = first;
    art->last = last;
    art->glyphs.assign(size_t(last - first + 1), {});
    std::string text;
    // Code -1 means that no "char" block has begun.
    int number = 0, code = -1;
    size_t rows = 0;
    while (std::getline(in, text)) {
        number++;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        // Inside a block every line is taken as a row, so a blank line or a "//" line there is a
        // fault. After h rows, lines are read as headers again.
        if (code >= 0 && rows < size_t(art->h)) {
            if (int(text.size()) != art->w || text.find_first_not_of(".#") != std::string::npos)
                return fail(program, path, number,
                            "a glyph row must be W characters of '.' and '#'");
            art->glyphs[size_t(code - first)].push_back(text);
            rows++;
            continue;
        }
        if (text.empty() || text.compare(0, 2, "//") == 0)
            continue;
        int a = 0, b = 0;
        char extra = 0;
        if (art->w == 0) {
            // The trailing %c catches extra text: "size 8 12 x" yields 3 matches and is refused,
            // while trailing spaces still yield 2.
            if (sscanf(text.c_str(), "size %d %d %c", &a, &b, &extra) != 2 || a < 1 || b < 1 ||
                a > 64 || b > 64)
                return fail(program, path, number, "expected \"size W H\" (1 to 64)");
            art->w = a;
            art->h = b;
            continue;
        }
        // Text after the number is ignored, so "char 65 A" is accepted as code 65.
        if (sscanf(text.c_str(), "char %d", &a) != 1 || a < first || a > last)
            return fail(program, path, number,
                        "expected \"char N\" with N from " + std::to_string(first) + " to " +
                            std::to_string(last));
        // A "char" line is reached only once the block before it is full, and h is at least 1, so
        // rows found here come from an earlier block of the same code.
        if (!art->glyphs[size_t(a - first)].empty())
            return fail(program, path, number, "a code given twice");
        code = a;
        rows = 0;
    }
    // Only the last block can end short; in an earlier one the next "char" line would have failed
    // the row check.
    if (code >= 0 && rows < size_t(art->h))
        return fail(program, path, number, "the last glyph lacks rows");
    if (art->w == 0)
        return fail(program, path, number, "no \"size W H\" line");
    // Without complete, a missing code keeps its empty entry, and zo_glyphart_glyph answers null
    // for it.
    if (complete)
        for (int c = first; c <= last; c++)
            if (art->glyphs[size_t(c - first)].empty())
                return fail(program, path, number, "no glyph for code " + std::to_string(c));
    return true;
}

const std::vector<std::string> *zo_glyphart_glyph(const zo_tglyphart &art, int code)
{
    if (code < art.first || code > art.last)
        return nullptr;
    const std::vector<std::string> &g = art.glyphs[size_t(code - art.first)];
    // The pointer leads into art, so it holds only as long as art is neither changed nor
    // destroyed.
    return g.empty() ? nullptr : &g;
}

int zo_glyphart_inkwidth(const std::vector<std::string> &glyph)
{
    int width = 0;
    for (const std::string &row : glyph) {
        // Clear columns left of the ink count too: "..##." has its last ink at index 3 and gives
        // 4. The widest row decides.
        size_t last = row.find_last_of('#');
        if (last != std::string::npos && int(last) + 1 > width)
            width = int(last) + 1;
    }
    return width;
}
