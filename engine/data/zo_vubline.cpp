// Line readers over files, memory and text documents, with and without comments,
// and the comma-field splitter; one template serves 8-bit and 16-bit text.
#include "engine/data/zo_vubline.h"

#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_sys.h"

#include <type_traits>

// ---------------------------------------------------------------------------
// Building a line

// Which comment forms a comment-aware reader knows; a raw reader knows none.
struct vubline_rules {
    bool comments;
    bool hash; // '#' starts a comment
};

static const vubline_rules VUBLINE_RAW = {false, false};
static const vubline_rules VUBLINE_FULL = {true, true};
static const vubline_rules VUBLINE_NOHASH = {true, false};

// The state of the line being read. The memory readers know ';' only: '/' and
// '#' are text there, so they read with neither slashes nor hash.
struct vubline_state {
    vubline_rules rules;
    bool slashes;    // '//' and '/*' start comments
    int32_t quote;   // 0 outside quotes, else the quote character that opened the part
    int32_t comment; // 0 none, 1 to the end of the line, 2 inside '/* ... */'
    bool slash;      // the last unit was a '/' appended outside quotes and comments
    bool star;       // the last unit was a '*' inside a block comment, outside quotes
};

template <typename U> struct vubline_buffer {
    U *text;
    int32_t length;
    void clear()
    {
        length = 0;
        text[0] = 0;
    }
    void append(uint32_t c)
    {
        if (length >= ZO_VUBLINE_MAX)
            return;
        text[length++] = static_cast<U>(c);
        text[length] = 0;
    }
    // append without the terminator, for a copy that terminates once at its end
    void push(uint32_t c)
    {
        if (length < ZO_VUBLINE_MAX)
            text[length++] = static_cast<U>(c);
    }
    void removelast()
    {
        if (length > 0)
            text[--length] = 0;
    }
};

static vubline_state vubline_start(const vubline_rules &rules, bool slashes)
{
    vubline_state s = {rules, slashes, 0, 0, false, false};
    return s;
}

// One unit of a line other than its line feed.
template <typename U> static void vubline_put(vubline_state &s, vubline_buffer<U> &b, uint32_t c)
{
    if (!s.rules.comments) {
        if (c == 13 || c == 0)
            return;
        b.append(c == 9 ? 32 : c);
        return;
    }
    if (c == 13) {
        s.comment = 1; // the rest of the line up to its line feed is dropped
        return;
    }
    if (c == 9)
        c = 32;
    if (s.comment == 1)
        return;
    if (s.comment == 2) {
        // quotes are followed inside the comment, so a quoted '*/' does not end it
        if (s.quote) {
            if (c == (uint32_t)s.quote)
                s.quote = 0;
            s.star = false;
        } else if (c == '"' || c == '\'') {
            s.quote = (int32_t)c;
            s.star = false;
        } else if (c == '/' && s.star) {
            s.comment = 0; // the closing '/' is dropped with the comment
            s.star = false;
        } else {
            s.star = (c == '*');
        }
        return;
    }
    if (s.quote) {
        if (c == (uint32_t)s.quote)
            s.quote = 0;
        if (c != 0)
            b.append(c);
        s.slash = false;
        return;
    }
    if (c == '"' || c == '\'') {
        s.quote = (int32_t)c;
        b.append(c);
        s.slash = false;
        return;
    }
    if (c == ';' || (c == '#' && s.rules.hash)) {
        s.comment = 1;
        return;
    }
    if (s.slashes && s.slash && (c == '/' || c == '*')) {
        b.removelast(); // the '/' that opened the comment
        s.comment = (c == '/') ? 1 : 2;
        s.slash = false;
        s.star = false;
        return;
    }
    if (c != 0)
        b.append(c);
    s.slash = (c == '/');
}

// ---------------------------------------------------------------------------
// Sources of units

struct vubline_file8 {
    int32_t file;
    static const int32_t width = 1;
    bool failed() const { return zo_file_error != 0; }
    void begin(int32_t position) const { zo_file_seek(file, position, 0); }
    uint32_t next() const
    {
        int32_t v = 0;
        zo_file_readuint8(file, &v);
        return (uint32_t)v & 0xFF;
    }
};

struct vubline_file16 {
    int32_t file;
    static const int32_t width = 2;
    bool failed() const { return zo_file_error != 0; }
    void begin(int32_t position) const { zo_file_seek(file, position, 0); }
    uint32_t next() const
    {
        int32_t v = 0;
        zo_file_readuint16(file, &v);
        return (uint32_t)v & 0xFFFF;
    }
};

// A file line: the position and the size are byte counts of the file.
template <typename U, typename Source>
static int32_t vubline_readfile(Source source, int32_t size, U *buffer, int32_t *position,
                                const vubline_rules &rules)
{
    vubline_buffer<U> b = {buffer, 0};
    b.clear();
    int32_t pos = *position;
    if (pos >= size)
        return -1;
    source.begin(pos);
    vubline_state s = vubline_start(rules, true);
    for (int32_t n = 0; n < ZO_VUBLINE_MAX && pos < size; n++) {
        uint32_t c = source.next();
        pos += Source::width;
        if (source.failed()) {
            *position = pos;
            b.clear();
            return -1;
        }
        if (c == 10)
            break;
        vubline_put(s, b, c);
    }
    *position = pos;
    return 0;
}

// A memory line: 8-bit units are bytes; 16-bit units are little-endian pairs, the
// position and size counted in whole units and the position given back in bytes.
template <typename U>
static int32_t vubline_readmemory(const void *memory, int32_t size, U *buffer, int32_t *position,
                                  const vubline_rules &rules)
{
    const int32_t width = (int32_t)sizeof(U);
    const uint8_t *bytes = static_cast<const uint8_t *>(memory);
    vubline_buffer<U> b = {buffer, 0};
    b.clear();
    int32_t pos = *position / width, end = size / width;
    if (pos >= end)
        return -1;
    vubline_state s = vubline_start(rules, false);
    for (int32_t n = 0; n < ZO_VUBLINE_MAX && pos < end; n++) {
        uint32_t c = width == 1 ? bytes[pos] : zo_sys_getle16(bytes + 2 * pos);
        pos++;
        if (c == 10)
            break;
        vubline_put(s, b, c);
    }
    *position = pos * width;
    return 0;
}

int32_t zo_vub_readrawline(int32_t file, int32_t size, char *buffer, int32_t *position)
{
    return vubline_readfile(vubline_file8{file}, size, buffer, position, VUBLINE_RAW);
}

int32_t zo_vub_unicodereadrawline(int32_t file, int32_t size, char16_t *buffer, int32_t *position)
{
    return vubline_readfile(vubline_file16{file}, size, buffer, position, VUBLINE_RAW);
}

int32_t zo_vub_readvirtualrawline(const void *memory, int32_t size, char *buffer, int32_t *position)
{
    return vubline_readmemory(memory, size, buffer, position, VUBLINE_RAW);
}

int32_t zo_vub_unicodereadvirtualrawline(const void *memory, int32_t size, char16_t *buffer,
                                         int32_t *position)
{
    return vubline_readmemory(memory, size, buffer, position, VUBLINE_RAW);
}

int32_t zo_vub_readline(int32_t file, int32_t size, char *buffer, int32_t *position)
{
    return vubline_readfile(vubline_file8{file}, size, buffer, position, VUBLINE_FULL);
}

int32_t zo_vub_unicodereadline(int32_t file, int32_t size, char16_t *buffer, int32_t *position)
{
    return vubline_readfile(vubline_file16{file}, size, buffer, position, VUBLINE_NOHASH);
}

int32_t zo_vub_readvirtualline(const void *memory, int32_t size, char *buffer, int32_t *position)
{
    return vubline_readmemory(memory, size, buffer, position, VUBLINE_NOHASH);
}

int32_t zo_vub_unicodereadvirtualline(const void *memory, int32_t size, char16_t *buffer,
                                      int32_t *position)
{
    return vubline_readmemory(memory, size, buffer, position, VUBLINE_NOHASH);
}

int32_t zo_vub_readwbtexteditorline(zo_ttexteditor *document, char *buffer, int32_t *index)
{
    vubline_buffer<char> b = {buffer, 0};
    b.clear();
    if (*index >= zo_winbox_texteditorgetnbline(document))
        return -1;
    char *line = nullptr;
    zo_winbox_texteditorgetline(document, &line, nullptr, nullptr, *index);
    (*index)++;
    if (!line)
        return 0;
    // lines are read one after another, and each cell lies a line's size after the one
    // before: the next but one is asked for now, as the processor's own look-ahead does
    // not follow the reads through a long document
    if (*index + 1 < document->nbline)
        __builtin_prefetch(line + 2 * ZO_TEXTEDITOR_LINESIZE);
    vubline_state s = vubline_start(VUBLINE_FULL, true);
    for (int32_t i = 0; i < ZO_VUBLINE_MAX && line[i]; i++)
        vubline_put(s, b, (uint32_t)(uint8_t)line[i]);
    return 0;
}

// ---------------------------------------------------------------------------
// The comma-field splitter

template <typename U> static uint32_t vubline_unit(U c)
{
    return (uint32_t)(typename std::make_unsigned<U>::type)c;
}

// Units the splitter looks at: the terminator, quotes, comment starts, the comma, the
// blank and '('. Any other unit is plain field content, which every pass over a field
// takes without further tests.
struct vubline_specials {
    bool is[256];
    constexpr vubline_specials() : is()
    {
        const char units[] = "\"';#/, (";
        is[0] = true;
        for (int32_t i = 0; units[i]; i++)
            is[(unsigned char)units[i]] = true;
    }
};
static constexpr vubline_specials VUBLINE_SPECIALS;

static inline bool vubline_plain(uint32_t c)
{
    return c >= 256 || !VUBLINE_SPECIALS.is[c];
}

// A comment start outside quotes: ';', '#' (8-bit text), or '/' followed by '/' or '*'.
template <typename U> static bool vubline_iscomment(const U *line, int32_t p, bool hash)
{
    uint32_t c = vubline_unit(line[p]);
    if (c == ';' || (hash && c == '#'))
        return true;
    if (c != '/')
        return false;
    uint32_t d = vubline_unit(line[p + 1]);
    return d == '/' || d == '*';
}

// Where the splitter stands on a line: the position, the quote open in the current
// field (0 for none), and whether the leading word was followed by '(' (call form).
template <typename U> struct vubline_cursor {
    const U *line;
    bool hash;
    int32_t p;
    uint32_t quote;
    bool callform;
};

// Passes over the separators before field f: ' ' (after blanks, or '(' before field
// 1), ',' (after a comma, which wins over blanks), 0 for none; an opening quote is
// taken. -1 at the end of the line, at a comment, or for a comma before field 0.
template <typename U> static int32_t vubline_separators(vubline_cursor<U> &k, int32_t f)
{
    int32_t separator = 0;
    k.quote = 0;
    for (;;) {
        uint32_t c = vubline_unit(k.line[k.p]);
        if (vubline_plain(c))
            return separator; // the field's first unit, as most fields start
        if (c == 0 || vubline_iscomment(k.line, k.p, k.hash))
            return -1;
        if (c == ' ' || (c == '(' && f == 1)) {
            if (separator == 0)
                separator = ' ';
        } else if (c == ',') {
            if (f == 0)
                return -1; // a line that starts with a comma has no fields
            separator = ',';
        } else {
            if (c == '"' || c == '\'') {
                k.quote = c;
                k.p++;
            }
            return separator;
        }
        k.p++;
    }
}

// Passes over the content of field f up to its end; -1 when the line ends first.
template <typename U> static int32_t vubline_skipfield(vubline_cursor<U> &k, int32_t f)
{
    for (;;) {
        uint32_t c = vubline_unit(k.line[k.p]);
        if (k.quote) {
            if (c == 0)
                return -1;
            if (c == k.quote) {
                if (vubline_unit(k.line[k.p + 1]) == k.quote) {
                    k.p += 2;
                    continue;
                }
                k.p++;
                return 0; // a closing quote ends the field passed over
            }
            if (f == 0 && c == '(')
                k.callform = true;
            k.p++;
            continue;
        }
        if (vubline_plain(c)) {
            k.p++;
            continue;
        }
        if (c == 0 || vubline_iscomment(k.line, k.p, k.hash))
            return -1;
        if (c == '"' || c == '\'') {
            k.quote = c;
            k.p++;
            continue;
        }
        if (c == ',')
            return 0;
        if (f == 0 && (c == ' ' || c == '(')) {
            if (c == '(')
                k.callform = true;
            return 0;
        }
        k.p++;
    }
}

// Field n's result when the line ends inside it: in call form the last argument
// carries the ')', which is taken off.
template <typename U>
static int32_t vubline_lineend(const vubline_cursor<U> &k, vubline_buffer<U> &d, int32_t n,
                               int32_t separator, bool closed)
{
    if (n > 0 && k.callform) {
        if (d.length == 0 || vubline_unit(d.text[d.length - 1]) != ')') {
            d.clear();
            return -1;
        }
        d.removelast();
        if (d.length == 0 && !(closed && (separator == ' ' || separator == ',')))
            return -1;
    }
    return separator + (closed ? ZO_VUBLINE_QUOTED : 0);
}

// The units of field n from the cursor (its separator already passed), left
// unterminated, and the splitter's result for it.
template <typename U>
static int32_t vubline_copyunits(vubline_cursor<U> &k, vubline_buffer<U> &d, int32_t n,
                                 int32_t separator)
{
    bool closed = false;
    for (;;) {
        uint32_t c = vubline_unit(k.line[k.p]);
        if (k.quote) {
            if (c == 0)
                return -1; // a quote left open
            if (c == k.quote) {
                if (vubline_unit(k.line[k.p + 1]) == k.quote) {
                    d.push(c);
                    k.p += 2;
                    continue;
                }
                k.quote = 0;
                closed = true;
                k.p++;
                continue;
            }
            d.push(c);
            k.p++;
            continue;
        }
        if (vubline_plain(c)) {
            d.push(c);
            k.p++;
            continue;
        }
        if (c == 0)
            break;
        if (c == ',' || vubline_iscomment(k.line, k.p, k.hash))
            return separator + (closed ? ZO_VUBLINE_QUOTED : 0);
        if (n == 0 && (c == ' ' || c == '(')) {
            if (c == ' ' && d.length == 0)
                return -1;
            return separator + (closed ? ZO_VUBLINE_QUOTED : 0);
        }
        if (c == '"' || c == '\'')
            k.quote = c;
        else if (c != ' ')
            d.push(c);
        k.p++;
    }
    return vubline_lineend(k, d, n, separator, closed);
}

// Copies field n from the cursor (its separator already passed) and answers the
// splitter's result for it.
template <typename U>
static int32_t vubline_copyfield(vubline_cursor<U> &k, vubline_buffer<U> &d, int32_t n,
                                 int32_t separator)
{
    int32_t r = vubline_copyunits(k, d, n, separator);
    d.text[d.length] = 0;
    return r;
}

template <typename U>
static int32_t vubline_getfield(U *destination, const U *line, int32_t n, bool hash)
{
    vubline_buffer<U> d = {destination, 0};
    d.clear();
    if (!line || !line[0] || n < 0)
        return -1;
    vubline_cursor<U> k = {line, hash, 0, 0, false};
    for (int32_t f = 0;; f++) {
        int32_t separator = vubline_separators(k, f);
        if (separator < 0)
            return -1;
        if (f == n)
            return vubline_copyfield(k, d, n, separator);
        if (vubline_skipfield(k, f) < 0)
            return -1;
    }
}

int32_t zo_vub_getfield(char *destination, const char *line, int32_t n)
{
    // the single pass of zo_vub_nextfield answers the same for field n, and its pass over
    // a field without quotes costs less; the fields before n are read into a scratch
    // buffer (a field may answer -1 and the line go on: an empty quoted leading word)
    if (n < 0)
        return vubline_getfield(destination, line, n, true);
    zo_tvubfields fields;
    zo_vub_fieldsstart(&fields, line);
    char skipped[ZO_VUBLINE_MAX + 1];
    for (int32_t f = 0; f < n && !fields.ended; f++)
        zo_vub_nextfield(&fields, skipped);
    return zo_vub_nextfield(&fields, destination);
}

int32_t zo_vub_unicodegetfield(char16_t *destination, const char16_t *line, int32_t n)
{
    return vubline_getfield(destination, line, n, false);
}

void zo_vub_fieldsstart(zo_tvubfields *fields, const char *line)
{
    *fields = {line, 0, 0, false, 0, !line || !line[0]};
}

// Field f without quotes, copied and passed over in one reading: the copy's answer, with
// the cursor left where the pass over the field stops and ended set when no field
// follows. VUBLINE_QUOTEMET when a quote comes first, for the copying and the pass over
// quoted text end at different places.
enum { VUBLINE_QUOTEMET = -2 };
static int32_t vubline_plainfield(vubline_cursor<char> &k, vubline_buffer<char> &d, int32_t f,
                                  int32_t separator, bool &ended)
{
    const char *line = k.line;
    int32_t p = k.p;
    ended = false;
    for (;; p++) {
        uint32_t c = vubline_unit(line[p]);
        if (vubline_plain(c)) {
            d.push(c);
            continue;
        }
        if (c == '"' || c == '\'')
            return VUBLINE_QUOTEMET;
        if (c == 0) {
            k.p = p;
            ended = true;
            return vubline_lineend(k, d, f, separator, false);
        }
        if (vubline_iscomment(line, p, k.hash)) {
            k.p = p;
            ended = true;
            return separator;
        }
        if (c == ',') {
            k.p = p;
            return separator;
        }
        if (f == 0 && (c == ' ' || c == '(')) {
            k.p = p;
            if (c == '(')
                k.callform = true;
            return c == ' ' && d.length == 0 ? -1 : separator;
        }
        if (c != ' ')
            d.push(c); // '/' that starts no comment, '(' within an argument
    }
}

// The common field in one tight pass: blanks and a comma before it, a run of plain
// units, and a comma, the line's end or (for the leading word) a blank or '(' after it.
// VUBLINE_QUOTEMET, the cursor left as it was, for any other field; the full steps then
// read it.
static int32_t vubline_quickfield(zo_tvubfields *fields, char *destination)
{
    const char *line = fields->line;
    const int32_t f = fields->next;
    int32_t p = fields->p, separator = 0;
    uint32_t c;
    for (;; p++) {
        c = vubline_unit(line[p]);
        if (vubline_plain(c))
            break;
        if (c == ' ' || (c == '(' && f == 1)) {
            if (separator == 0)
                separator = ' ';
        } else if (c == ',' && f > 0) {
            separator = ',';
        } else {
            return VUBLINE_QUOTEMET;
        }
    }
    // copied while it is passed over; what a field that the full steps read leaves in
    // the destination, they clear first
    int32_t length = 0;
    while (vubline_plain(c = vubline_unit(line[p]))) {
        if (length == ZO_VUBLINE_MAX)
            return VUBLINE_QUOTEMET;
        destination[length++] = (char)c;
        p++;
    }
    bool ended = false, callform = fields->callform;
    if (c == 0) {
        if (f > 0 && callform)
            return VUBLINE_QUOTEMET; // the ')' of a call's last argument
        ended = true;
    } else if (c == '(' && f == 0) {
        callform = true;
    } else if (c != ',' && !(c == ' ' && f == 0)) {
        return VUBLINE_QUOTEMET;
    }
    destination[length] = 0;
    fields->p = p;
    fields->quote = 0;
    fields->callform = callform;
    fields->next = f + 1;
    fields->ended = ended;
    return separator;
}

// The cursor goes through the same separator and skip steps as vubline_getfield does
// on its way to a field, so every answer equals that of the splitter called with the
// field's number. A field with quotes is copied from a copy of the cursor and then
// passed over, as the splitter does.
int32_t zo_vub_nextfield(zo_tvubfields *fields, char *destination)
{
    if (!fields->ended) {
        int32_t r = vubline_quickfield(fields, destination);
        if (r != VUBLINE_QUOTEMET)
            return r;
    }
    vubline_buffer<char> d = {destination, 0};
    d.clear();
    if (fields->ended)
        return -1;
    vubline_cursor<char> k = {fields->line, true, fields->p, fields->quote, fields->callform};
    int32_t f = fields->next++;
    int32_t separator = vubline_separators(k, f);
    if (separator < 0) {
        fields->ended = true;
        return -1;
    }
    int32_t r = VUBLINE_QUOTEMET;
    if (k.quote == 0) {
        bool ended = false;
        r = vubline_plainfield(k, d, f, separator, ended);
        if (r != VUBLINE_QUOTEMET) {
            d.text[d.length] = 0;
            fields->ended = ended;
        } else {
            d.clear();
        }
    }
    if (r == VUBLINE_QUOTEMET) {
        vubline_cursor<char> copy = k;
        r = vubline_copyfield(copy, d, f, separator);
        fields->ended = vubline_skipfield(k, f) < 0;
    }
    fields->p = k.p;
    fields->quote = k.quote;
    fields->callform = k.callform;
    return r;
}
