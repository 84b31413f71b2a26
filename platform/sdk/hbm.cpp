// The stand-in's HOME button menu: its text formats read with every read bounded by
// the data, the menu's frame (opening fade, cursor, choice, black-out), its quads
// drawn through the graphics library and its tones played on one audio voice.
#include "platform/sdk/hbm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdk/adpcm.h"
#include "platform/sdk/ax.h"
#include "platform/sdk/gx.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk_hbmfont.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"

namespace
{

constexpr float k_halfwidth = 290.0f, k_halfheight = 228.0f;
constexpr float k_framems = 1000.0f / 60.0f;
constexpr int32_t k_maxtone = 8;
constexpr int32_t k_tonerate = 32000;
constexpr double k_pi = 3.14159265358979323846;

struct tone_t {
    char name[16];
    uint32_t offset, bytes; // the ADPCM stream in the sound buffer
};

struct hbm_t {
    sdk_hbmlayout *layout; // in the caller's work memory; null: no menu
    float scalex, scaley, framedelta;
    int32_t adjust;
    int32_t openms, blackoutms;
    float elapsedms;  // since HBMInit
    float blackoutat; // elapsedms when the black-out started, < 0 for none
    float cursorx, cursory;
    int32_t hover, selected, calls;

    // sound
    uint8_t *soundbuffer;
    int32_t nbtone;
    tone_t tone[k_maxtone];
    const char *queued; // the tone to start at the next update
    const char *lasttone;
    int32_t tonesstarted;
    AXVPB *voice;
};

hbm_t g_hbm;

void clearhbm()
{
    g_hbm = hbm_t();
    g_hbm.blackoutat = -1.0f;
    g_hbm.hover = -1;
    g_hbm.selected = HBM_SELECT_NULL;
    g_hbm.lasttone = "";
}

// Lines of a text, every read bounded by its size; '#' starts a comment. Tokens are
// cut at blanks and kept to 63 bytes (a longer token is refused by its reader).
struct lines_t {
    const char *p = nullptr, *end = nullptr;
    int32_t number = 0;
    const char *line = nullptr, *lineend = nullptr;

    lines_t(const void *data, uint32_t size)
    {
        p = static_cast<const char *>(data);
        end = data ? p + size : p;
    }
    // The next line that holds anything but blanks and comments; false at the end.
    bool next()
    {
        while (p < end) {
            line = p;
            while (p < end && *p != '\n')
                p++;
            lineend = p;
            if (p < end)
                p++;
            number++;
            const char *e = static_cast<const char *>(memchr(line, '#', size_t(lineend - line)));
            if (e)
                lineend = e;
            while (lineend > line &&
                   (lineend[-1] == '\r' || lineend[-1] == ' ' || lineend[-1] == '\t'))
                lineend--;
            const char *s = line;
            while (s < lineend && (*s == ' ' || *s == '\t'))
                s++;
            if (s < lineend) {
                line = s;
                return true;
            }
        }
        return false;
    }
};

struct tokens_t {
    const char *p, *end;
    char token[64];
    tokens_t(const char *from, const char *to) : p(from), end(to) {}
    // The next token into token; false when none is left or it is too long.
    bool next()
    {
        while (p < end && (*p == ' ' || *p == '\t'))
            p++;
        if (p >= end)
            return false;
        size_t n = 0;
        while (p < end && *p != ' ' && *p != '\t') {
            if (n + 1 >= sizeof token)
                return false;
            token[n++] = *p++;
        }
        token[n] = 0;
        return true;
    }
    bool number(int32_t low, int32_t high, int32_t *out)
    {
        if (!next())
            return false;
        char *stop = nullptr;
        long v = strtol(token, &stop, 10);
        if (stop == token || *stop != 0 || v < low || v > high)
            return false;
        *out = int32_t(v);
        return true;
    }
    bool colour(uint8_t out[4])
    {
        for (int32_t c = 0; c < 4; c++) {
            int32_t v;
            if (!number(0, 255, &v))
                return false;
            out[c] = uint8_t(v);
        }
        return true;
    }
    bool atend()
    {
        while (p < end && (*p == ' ' || *p == '\t'))
            p++;
        return p >= end;
    }
};

bool is(const char *a, const char *b)
{
    return strcmp(a, b) == 0;
}

bool rectangle(tokens_t &t, sdk_hbmbox *box)
{
    const int32_t lim = 1000;
    if (!t.number(-lim, lim, &box->x0) || !t.number(-lim, lim, &box->y0) ||
        !t.number(-lim, lim, &box->x1) || !t.number(-lim, lim, &box->y1))
        return false;
    if (box->x0 > box->x1)
        std::swap(box->x0, box->x1);
    if (box->y0 > box->y1)
        std::swap(box->y0, box->y1);
    return t.colour(box->colour);
}

bool validkey(const char *key)
{
    size_t n = strlen(key);
    if (n == 0 || n >= SDK_HBM_KEYSIZE)
        return false;
    for (size_t i = 0; i < n; i++) {
        char c = key[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    }
    return true;
}

// One line of the layout into out; false when it is refused.
bool layoutline(tokens_t &t, sdk_hbmlayout *out, uint32_t *seen)
{
    if (!t.next())
        return false;
    const std::string word = t.token;
    if (word == "background")
        return t.colour(out->background) && t.atend();
    if (word == "cursor")
        return t.number(1, 100, &out->cursorsize) && t.colour(out->cursor) && t.atend();
    if (word != "box" && word != "button")
        return false;
    if (out->nbbox >= SDK_HBM_MAXBOX)
        return false;
    sdk_hbmbox *box = &out->box[out->nbbox];
    *box = sdk_hbmbox();
    box->button = -1;
    if (word == "button") {
        if (!t.number(HBM_SELECT_BACK, HBM_SELECT_RESTART, &box->button) ||
            (*seen & (1u << box->button)) || !t.next() || !validkey(t.token))
            return false;
        *seen |= 1u << box->button;
        memcpy(box->key, t.token, strlen(t.token) + 1);
    }
    if (!rectangle(t, box))
        return false;
    if (box->button >= 0 && !t.colour(box->highlight))
        return false;
    if (!t.atend())
        return false;
    out->nbbox++;
    return true;
}

int32_t configvalue(const void *config, uint32_t size, const char *key, int32_t fallback,
                    int32_t *line)
{
    lines_t lines(config, size);
    int32_t value = fallback;
    while (lines.next()) {
        tokens_t t(lines.line, lines.lineend);
        int32_t v = 0;
        if (!t.next()) {
            *line = lines.number;
            return -1;
        }
        bool known = is(t.token, "open_ms") || is(t.token, "blackout_ms");
        bool mine = is(t.token, key);
        if (!known || !t.number(0, 5000, &v) || !t.atend()) {
            *line = lines.number;
            return -1;
        }
        if (mine)
            value = v;
    }
    return value;
}

// Sound archive into tones; with a buffer the tones are coded into it.
bool readsounds(const void *archive, uint32_t size, uint8_t *buffer, uint32_t buffersize,
                tone_t *tones, int32_t *nbtone, int32_t *line, const char **why)
{
    lines_t lines(archive, size);
    *why = "not a sound archive";
    *line = 1;
    if (!lines.next())
        return false;
    {
        tokens_t t(lines.line, lines.lineend);
        int32_t version = 0;
        *line = lines.number;
        if (!t.next() || !is(t.token, "hbmsound") || !t.number(1, 1, &version) || !t.atend())
            return false;
    }
    uint32_t used = 0;
    *nbtone = 0;
    while (lines.next()) {
        *line = lines.number;
        *why = "bad line";
        tokens_t t(lines.line, lines.lineend);
        int32_t hz = 0, ms = 0, volume = 0;
        if (!t.next() || !is(t.token, "tone") || !t.next() || strlen(t.token) >= 16)
            return false;
        char name[16];
        memcpy(name, t.token, strlen(t.token) + 1);
        if (!t.number(20, 16000, &hz) || !t.number(1, 2000, &ms) || !t.number(0, 255, &volume) ||
            !t.atend())
            return false;
        if (*nbtone >= k_maxtone) {
            *why = "too many tones";
            return false;
        }
        const int32_t samples = ms * (k_tonerate / 1000);
        const uint32_t bytes = uint32_t(sdk_adpcm_streamsize(samples));
        tone_t &tone = tones[(*nbtone)++];
        memcpy(tone.name, name, sizeof name);
        tone.offset = used;
        tone.bytes = bytes;
        if (!buffer)
            continue;
        if (uint64_t(used) + bytes > buffersize) {
            *why = "the tones do not fit in the sound buffer";
            return false;
        }
        // a sine with short linear ramps at both ends, so it starts and stops without a click
        std::vector<int16_t> pcm(static_cast<size_t>(samples));
        const int32_t ramp = samples < 320 ? samples / 2 : 160;
        for (int32_t i = 0; i < samples; i++) {
            double gain = volume * 128.0;
            if (ramp > 0 && i < ramp)
                gain *= double(i) / ramp;
            if (ramp > 0 && samples - 1 - i < ramp)
                gain *= double(samples - 1 - i) / ramp;
            pcm[size_t(i)] = int16_t(gain * sin(2.0 * k_pi * hz * i / k_tonerate));
        }
        sdk_adpcm_encode(pcm.data(), samples, k_tonerate, buffer + used);
        used = (used + bytes + 31) & ~31u;
    }
    return true;
}

const tone_t *findtone(const char *name)
{
    for (int32_t i = 0; i < g_hbm.nbtone; i++)
        if (is(g_hbm.tone[i].name, name))
            return &g_hbm.tone[i];
    return nullptr;
}

void cue(const char *name)
{
    g_hbm.queued = name;
}

uint32_t be32at(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
int16_t be16at(const uint8_t *p)
{
    return int16_t(p[0] << 8 | p[1]);
}

void playtone(const tone_t &tone)
{
    if (!g_hbm.voice)
        g_hbm.voice = AXAcquireVoice(AX_PRIORITY_MAX, nullptr, 0);
    if (!g_hbm.voice)
        return; // every voice is taken: the menu stays silent
    const uint8_t *h = g_hbm.soundbuffer + tone.offset;
    AXSetVoiceState(g_hbm.voice, AX_PB_STATE_STOP);
    AXSetVoiceType(g_hbm.voice, AX_PB_TYPE_NORMAL);
    AXPBADDR addr = {};
    addr.format = AX_PB_FORMAT_ADPCM;
    addr.data = h + SDK_ADPCM_HEADER;
    addr.bytes = tone.bytes - SDK_ADPCM_HEADER;
    addr.endAddress = be32at(h + SDK_ADPCM_ENDADDR);
    addr.currentAddress = be32at(h + SDK_ADPCM_CURADDR);
    AXSetVoiceAddr(g_hbm.voice, &addr);
    AXPBADPCM adpcm = {};
    for (int32_t k = 0; k < 16; k++)
        adpcm.a[k / 2][k % 2] = be16at(h + SDK_ADPCM_COEF + 2 * k);
    adpcm.pred_scale = uint16_t(be16at(h + SDK_ADPCM_PS));
    AXSetVoiceAdpcm(g_hbm.voice, &adpcm);
    AXPBMIX mix = {0x8000, 0x8000};
    AXSetVoiceMix(g_hbm.voice, &mix);
    AXPBVE ve = {0x8000, 0};
    AXSetVoiceVe(g_hbm.voice, &ve);
    AXSetVoiceSrcType(g_hbm.voice, AX_SRC_TYPE_LINEAR);
    AXPBSRC src = {};
    src.ratioHi = 1; // the tones are made at the output's rate
    AXSetVoiceSrc(g_hbm.voice, &src);
    AXSetVoiceState(g_hbm.voice, AX_PB_STATE_RUN);
    g_hbm.lasttone = tone.name;
    g_hbm.tonesstarted++;
}

// Colour scale of the frame: the opening fade times what the black-out has left.
float brightness()
{
    float b = g_hbm.openms > 0 ? g_hbm.elapsedms / float(g_hbm.openms) : 1.0f;
    if (b > 1.0f)
        b = 1.0f;
    if (g_hbm.blackoutat >= 0.0f) {
        float gone = g_hbm.blackoutms > 0
                         ? (g_hbm.elapsedms - g_hbm.blackoutat) / float(g_hbm.blackoutms)
                         : 1.0f;
        b *= gone >= 1.0f ? 0.0f : 1.0f - gone;
    }
    return b;
}

// A rectangle of the menu's space, its corners scaled by (sx, sy), its colour by scale.
void quad(float x0, float y0, float x1, float y1, const uint8_t colour[4], float scale, float sx,
          float sy)
{
    uint8_t r = uint8_t(colour[0] * scale), gr = uint8_t(colour[1] * scale),
            b = uint8_t(colour[2] * scale);
    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT4, 4);
    GXPosition2f32(x0 * sx, y1 * sy);
    GXColor4u8(r, gr, b, colour[3]);
    GXPosition2f32(x1 * sx, y1 * sy);
    GXColor4u8(r, gr, b, colour[3]);
    GXPosition2f32(x1 * sx, y0 * sy);
    GXColor4u8(r, gr, b, colour[3]);
    GXPosition2f32(x0 * sx, y0 * sy);
    GXColor4u8(r, gr, b, colour[3]);
    GXEnd();
}

// The glyphs of a text: the font's glyph of each code point (codes 32 to 126 as they
// are, the Latin-1 letters with marks as their base letters, a space for any other
// space or control, the font's last glyph for anything it cannot show).
std::vector<uint8_t> textglyphs(const char *text)
{
    // 0xC0 .. 0xFF: base letters ('?' for the signs), "ss" for the sharp s
    static const char k_base[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
    std::vector<uint8_t> out;
    const auto *p = reinterpret_cast<const uint8_t *>(text);
    while (*p) {
        uint32_t c = *p++;
        int32_t more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && c < 0xC0)
            more = -1; // a stray continuation byte
        c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0xFF;
        for (; more > 0 && (*p & 0xC0) == 0x80; more--)
            c = c << 6 | (*p++ & 0x3F);
        if (more != 0)
            c = 0xFFFD;
        if (c == 0xDF) {
            out.push_back('s');
            out.push_back('s');
        } else if (c >= 0xC0 && c <= 0xFF) {
            out.push_back(uint8_t(k_base[c - 0xC0]));
        } else if (c < 32 || c == 0xA0 || c == 0x3000) {
            out.push_back(' ');
        } else {
            out.push_back(c < 127 ? uint8_t(c) : 127);
        }
    }
    return out;
}

// Font columns from a glyph's left edge past its rightmost ink, and one clear column.
int32_t advance(uint8_t glyph)
{
    if (glyph == ' ')
        return 4;
    uint8_t ink = 0;
    for (int32_t r = 0; r < k_hbmfont_HEIGHT; r++)
        ink |= k_hbmfont[glyph - 32][r];
    int32_t w = 0;
    for (int32_t b = 0; b < 8; b++)
        if (ink & (0x80 >> b))
            w = b + 1;
    return w + 1;
}

// The glyphs broken into lines of at most width font columns, at spaces where a line
// would grow past it (a word wider than a line stands alone and is cut when drawn).
std::vector<std::vector<uint8_t>> wrap(const std::vector<uint8_t> &glyphs, int32_t width)
{
    std::vector<std::vector<uint8_t>> lines(1);
    int32_t used = 0;
    size_t i = 0;
    while (i < glyphs.size()) {
        size_t end = i;
        int32_t word = 0;
        while (end < glyphs.size() && glyphs[end] != ' ')
            word += advance(glyphs[end++]);
        const int32_t space = lines.back().empty() ? 0 : advance(' ');
        if (!lines.back().empty() && used + space + word > width) {
            lines.emplace_back();
            used = 0;
        } else if (space > 0) {
            lines.back().push_back(' ');
            used += space;
        }
        lines.back().insert(lines.back().end(), glyphs.begin() + long(i),
                            glyphs.begin() + long(end));
        used += word;
        i = end;
        while (i < glyphs.size() && glyphs[i] == ' ')
            i++;
    }
    return lines;
}

// A box's text in the font, each font pixel s x s menu units, its lines centred in the
// box (the largest s of 2 and 1 whose lines all fit, lines past the box's foot left
// out), light on a dark box and dark on a light one.
void boxtext(const sdk_hbmbox &box, const uint8_t colour[4], float scale, float sx, float sy)
{
    const std::vector<uint8_t> glyphs = textglyphs(box.text);
    if (glyphs.empty())
        return;
    const int32_t margin = 4, pitch = 11; // a line: the cell less its last, empty row
    const int32_t w = box.x1 - box.x0 - 2 * margin, h = box.y1 - box.y0 - 2 * margin;
    int32_t s = 2;
    std::vector<std::vector<uint8_t>> lines = wrap(glyphs, w / s);
    if (int32_t(lines.size()) * pitch * s > h) {
        s = 1;
        lines = wrap(glyphs, w);
    }
    const int32_t shown = std::max(1, std::min(int32_t(lines.size()), h / (pitch * s)));
    const int32_t light = colour[0] * 299 + colour[1] * 587 + colour[2] * 114;
    const uint8_t ink[4] = {uint8_t(light < 140000 ? 255 : 24), uint8_t(light < 140000 ? 255 : 24),
                            uint8_t(light < 140000 ? 255 : 36), 255};
    const float middle = float(box.y0 + box.y1) * 0.5f;
    float top = middle + float(shown * pitch * s) * 0.5f;
    for (int32_t l = 0; l < shown; l++, top -= float(pitch * s)) {
        int32_t width = 0;
        for (uint8_t g : lines[l])
            width += advance(g);
        float pen = float(box.x0 + box.x1) * 0.5f - float(width * s) * 0.5f;
        for (uint8_t g : lines[l]) {
            const int32_t a = advance(g);
            for (int32_t r = 0; r < k_hbmfont_HEIGHT; r++) {
                const uint8_t bits = k_hbmfont[g - 32][r];
                const float y1 = top - float(r * s), y0 = y1 - float(s);
                for (int32_t c = 0; c < 8;) {
                    if (!(bits & (0x80 >> c))) {
                        c++;
                        continue;
                    }
                    int32_t e = c;
                    while (e < 8 && (bits & (0x80 >> e)))
                        e++;
                    // a run of ink, cut at the box's sides
                    const float x0 = std::max(pen + float(c * s), float(box.x0)),
                                x1 = std::min(pen + float(e * s), float(box.x1));
                    if (x0 < x1)
                        quad(x0, y0, x1, y1, ink, scale, sx, sy);
                    c = e;
                }
            }
            pen += float(a * s);
        }
    }
}

// The choice under the cursor, -1 for none.
int32_t hovered()
{
    const sdk_hbmlayout *l = g_hbm.layout;
    const float sx = g_hbm.adjust ? g_hbm.scalex : 1.0f, sy = g_hbm.adjust ? g_hbm.scaley : 1.0f;
    for (int32_t i = l->nbbox - 1; i >= 0; i--) {
        const sdk_hbmbox &b = l->box[i];
        if (b.button >= 0 && g_hbm.cursorx >= b.x0 * sx && g_hbm.cursorx <= b.x1 * sx &&
            g_hbm.cursory >= b.y0 * sy && g_hbm.cursory <= b.y1 * sy)
            return b.button;
    }
    return -1;
}

int32_t choose(int32_t choice, const char *tone)
{
    g_hbm.selected = choice;
    cue(tone);
    return choice;
}

} // namespace

// The audio library's pool is made anew at a reset: the voice is forgotten with it.
void sdk_hbm_reset()
{
    clearhbm();
}

int32_t sdk_hbm_parselayout(const void *data, uint32_t size, sdk_hbmlayout *out, int32_t *line)
{
    *out = sdk_hbmlayout();
    *line = 1;
    lines_t lines(data, size);
    if (!lines.next())
        return -1;
    {
        tokens_t t(lines.line, lines.lineend);
        int32_t version = 0;
        *line = lines.number;
        if (!t.next() || !is(t.token, "hbmlayout") || !t.number(1, 1, &version) || !t.atend())
            return -1;
    }
    uint32_t seen = 0;
    out->cursorsize = 8;
    memset(out->cursor, 255, 4);
    while (lines.next()) {
        *line = lines.number;
        tokens_t t(lines.line, lines.lineend);
        if (!layoutline(t, out, &seen)) {
            *out = sdk_hbmlayout();
            return -1;
        }
    }
    if (seen == 0) {
        *line = lines.number;
        *out = sdk_hbmlayout();
        return -1;
    }
    *line = 0;
    return 0;
}

int32_t sdk_hbm_findmessage(const void *table, uint32_t size, const char *key, char *out,
                            uint32_t outsize)
{
    if (outsize == 0)
        return 0;
    out[0] = 0;
    lines_t lines(table, size);
    const size_t n = strlen(key);
    while (lines.next()) {
        const char *comma =
            static_cast<const char *>(memchr(lines.line, ',', size_t(lines.lineend - lines.line)));
        if (!comma || size_t(comma - lines.line) != n || memcmp(lines.line, key, n) != 0)
            continue;
        size_t len = size_t(lines.lineend - comma - 1);
        if (len >= outsize) {
            // cut before a whole UTF-8 character, never inside one
            len = outsize - 1;
            while (len > 0 && (uint8_t(comma[1 + len]) & 0xC0) == 0x80)
                len--;
        }
        memcpy(out, comma + 1, len);
        out[len] = 0;
        return 1;
    }
    return 0;
}

int32_t HBMCreate(const HBMDataInfo *info)
{
    HBMDelete();
    if (!info || !info->memory || info->memorysize < sizeof(sdk_hbmlayout)) {
        OSReport("HBMCreate() error: no work memory for the menu\n");
        return -1;
    }
    sdk_hbmlayout *layout = new (info->memory) sdk_hbmlayout();
    int32_t line = 0;
    if (sdk_hbm_parselayout(info->layout, info->layoutsize, layout, &line) != 0) {
        OSReport("HBMCreate() error: [layout] line %d refused\n", line);
        return -1;
    }
    for (int32_t i = 0; i < layout->nbbox; i++) {
        sdk_hbmbox &b = layout->box[i];
        if (b.button >= 0 &&
            !sdk_hbm_findmessage(info->message, info->messagesize, b.key, b.text, sizeof b.text)) {
            OSReport("HBMCreate() error: [message table] no text for %s\n", b.key);
            return -1;
        }
    }
    int32_t openms = configvalue(info->config, info->configsize, "open_ms", 200, &line);
    int32_t blackoutms = configvalue(info->config, info->configsize, "blackout_ms", 500, &line);
    if (openms < 0 || blackoutms < 0) {
        OSReport("HBMCreate() error: [configuration] line %d refused\n", line);
        return -1;
    }
    // the speaker sounds go to the remotes' speakers, which the stand-in's remotes lack;
    // the archive is still held to its format
    tone_t tones[k_maxtone];
    int32_t nbtone = 0;
    const char *why = nullptr;
    if (!readsounds(info->speaker, info->speakersize, nullptr, 0, tones, &nbtone, &line, &why)) {
        OSReport("HBMCreate() error: [speaker sounds] line %d: %s\n", line, why);
        return -1;
    }
    g_hbm.layout = layout;
    g_hbm.openms = openms;
    g_hbm.blackoutms = blackoutms;
    g_hbm.framedelta =
        info->framedelta > 0.0f && info->framedelta <= 10.0f ? info->framedelta : 1.0f;
    g_hbm.scalex = std::isfinite(info->scalex) ? info->scalex : 1.0f;
    g_hbm.scaley = std::isfinite(info->scaley) ? info->scaley : 1.0f;
    return 0;
}

void HBMInit()
{
    if (!g_hbm.layout)
        return;
    g_hbm.elapsedms = 0.0f;
    g_hbm.blackoutat = -1.0f;
    g_hbm.cursorx = g_hbm.cursory = 0.0f;
    g_hbm.hover = -1;
    g_hbm.selected = HBM_SELECT_NULL;
    g_hbm.calls = 0;
    std::string shown;
    for (int32_t i = 0; i < g_hbm.layout->nbbox; i++)
        if (g_hbm.layout->box[i].button >= 0)
            shown += std::string(" [") + g_hbm.layout->box[i].text + "]";
    OSReport("HOME menu:%s\n", shown.c_str());
    cue("open");
}

void HBMSetAdjustFlag(int32_t on)
{
    g_hbm.adjust = on ? 1 : 0;
}

int32_t HBMCalc(const HBMControllerData *controllers)
{
    if (!g_hbm.layout)
        return HBM_SELECT_BACK;
    if (g_hbm.selected != HBM_SELECT_NULL)
        return g_hbm.selected;
    g_hbm.elapsedms += g_hbm.framedelta * k_framems;
    const bool first = g_hbm.calls++ == 0;
    if (g_hbm.blackoutat >= 0.0f) {
        if (brightness() <= 0.0f)
            g_hbm.selected = HBM_SELECT_BLACKOUT;
        return g_hbm.selected; // nothing is chosen while the menu winds down
    }
    if (sdk_input_isclosed())
        return choose(HBM_SELECT_BACK, "back"); // no one is left to choose
    // the press that opened the menu is still in the first samples: buttons count once
    // the menu has opened
    const bool open = !first && (g_hbm.openms == 0 || g_hbm.elapsedms >= g_hbm.openms);
    for (int32_t r = 0; r < 4 && controllers; r++) {
        const KPADStatus *s = controllers->remote[r].status;
        if (!s)
            continue;
        if (r == 0 && s->dpdvalid > 0) {
            g_hbm.cursorx = s->pos.x * k_halfwidth;
            g_hbm.cursory = -s->pos.y * k_halfheight;
        }
        if (open && (s->trig & KPAD_BUTTON_HOME))
            return choose(HBM_SELECT_BACK, "back");
    }
    const int32_t hover = hovered();
    if (hover != g_hbm.hover && hover >= 0)
        cue("move");
    g_hbm.hover = hover;
    const KPADStatus *s0 = controllers ? controllers->remote[0].status : nullptr;
    if (open && s0 && (s0->trig & KPAD_BUTTON_A) && hover >= 0)
        return choose(hover, "select");
    return HBM_SELECT_NULL;
}

void HBMDraw()
{
    const sdk_hbmlayout *l = g_hbm.layout;
    if (!l)
        return;
    const float b = brightness();
    const float sx = g_hbm.adjust ? g_hbm.scalex : 1.0f, sy = g_hbm.adjust ? g_hbm.scaley : 1.0f;
    // the background and the cursor are in the screen's space whatever the adjust flag says
    quad(-k_halfwidth, -k_halfheight, k_halfwidth, k_halfheight, l->background, b, 1.0f, 1.0f);
    for (int32_t i = 0; i < l->nbbox; i++) {
        const sdk_hbmbox &box = l->box[i];
        const bool lit = box.button >= 0 && box.button == g_hbm.hover;
        quad(float(box.x0), float(box.y0), float(box.x1), float(box.y1),
             lit ? box.highlight : box.colour, b, sx, sy);
        boxtext(box, lit ? box.highlight : box.colour, b, sx, sy);
    }
    const float half = float(l->cursorsize) * 0.5f;
    quad(g_hbm.cursorx - half, g_hbm.cursory - half, g_hbm.cursorx + half, g_hbm.cursory + half,
         l->cursor, b, 1.0f, 1.0f);
}

int32_t HBMGetSelectBtnNum()
{
    return g_hbm.selected;
}

void HBMStartBlackOut()
{
    if (g_hbm.layout && g_hbm.blackoutat < 0.0f && g_hbm.selected == HBM_SELECT_NULL)
        g_hbm.blackoutat = g_hbm.elapsedms;
}

void HBMDelete()
{
    // the layout lives in the caller's work memory: nothing to free here
    g_hbm.layout = nullptr;
    g_hbm.blackoutat = -1.0f;
    g_hbm.hover = -1;
    g_hbm.selected = HBM_SELECT_NULL;
}

int32_t HBMCreateSound(const void *archive, uint32_t archivesize, void *buffer, uint32_t size)
{
    HBMDeleteSound();
    int32_t line = 0;
    const char *why = nullptr;
    if (!buffer) {
        OSReport("HBMCreateSound() error: no sound buffer\n");
        return -1;
    }
    if (!readsounds(archive, archivesize, static_cast<uint8_t *>(buffer), size, g_hbm.tone,
                    &g_hbm.nbtone, &line, &why)) {
        OSReport("HBMCreateSound() error: [sounds] line %d: %s\n", line, why);
        g_hbm.nbtone = 0;
        return -1;
    }
    g_hbm.soundbuffer = static_cast<uint8_t *>(buffer);
    return 0;
}

void HBMUpdateSound()
{
    const char *name = g_hbm.queued;
    g_hbm.queued = nullptr;
    if (!name || !g_hbm.soundbuffer)
        return;
    if (const tone_t *tone = findtone(name))
        playtone(*tone);
}

void HBMDeleteSound()
{
    if (g_hbm.voice) {
        AXSetVoiceState(g_hbm.voice, AX_PB_STATE_STOP);
        AXFreeVoice(g_hbm.voice);
    }
    g_hbm.voice = nullptr;
    g_hbm.soundbuffer = nullptr;
    g_hbm.nbtone = 0;
    g_hbm.queued = nullptr;
}

sdk_hbmstate sdk_hbm_state()
{
    sdk_hbmstate s = {};
    s.layout = g_hbm.layout;
    s.cursorx = g_hbm.cursorx;
    s.cursory = g_hbm.cursory;
    s.hover = g_hbm.hover;
    s.adjust = g_hbm.adjust;
    s.blackout = g_hbm.blackoutat >= 0.0f ? 1 : 0;
    s.lasttone = g_hbm.lasttone;
    s.tonesstarted = g_hbm.tonesstarted;
    s.framedelta = g_hbm.framedelta;
    return s;
}
