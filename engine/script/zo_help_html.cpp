// Help-document writer, HTML half: the HTML 4.01 Transitional skeleton, the markup
// and escaping of each element, the linked document index and the contents file.
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/script/zo_help.h"

// The engine's name and version text, the one zo_orvandel_getname answers, written as
// each page's generator.
static const char HTML_ENGINENAME[] = "Orvandel Zo v1.9 (v1.9.01.2009.10.17)";

// Columns of element text after which a blank or a comma ends the HTML line.
static const int32_t HTML_BREAKCOLUMN = 159;

struct html_titlelevel {
    const char *opener; // written before the font when the style has no open tag
    int32_t fontsize;
    int32_t indexwidth;
    const char *closer;
};

static const html_titlelevel HTML_TITLES[4] = {
    {"<h1><center><b><i>\n", 6, 64, "</font></i></b></center></h1>\n"},
    {"<h2><center><b><u>\n", 5, 62, "</font></u></b></center></h2>\n"},
    {"<h3><b><u>\n", 4, 60, "</font></u></b></h3>"},
    {"<h4><b><u>\n", 3, 58, "</font></u></b></h4>"},
};

static const char HTML_INDENT[] = "&nbsp;&nbsp;&nbsp;&nbsp;";
static const char HTML_HIGHLIGHT[] = "<font size=\"3\" color=\"#0000ff\">";

static const char *const HTML_SKELETONTOP[] = {
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
    "<html>",
    "<head>",
    "   <meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
};

static const char *const HTML_SKELETONSTYLE[] = {
    "<STYLE type=\"text/css\">",
    "h1,h2{font-family:sans-serif;font-style:normal;font-weight:normal;font-size:100%;"
    "text-align:center;text-decoration:none;text-transform:none;margin-top:0px;"
    "margin-bottom:0px;margin-left:0px;margin-right:0px}",
    "h3,h4{font-family:sans-serif;font-style:normal;font-weight:normal;font-size:100%;"
    "text-align:left;text-decoration:none;text-transform:none;margin-top:0px;"
    "margin-bottom:0px;margin-left:0px;margin-right:0px}",
    "</STYLE>",
    "</head>",
};

static const char *html_enginename()
{
    return HTML_ENGINENAME;
}

// ---------------------------------------------------------------------------
// Colours and characters

// A style's colour is combined as stored; a passed one is cut to 8 bits a component
// first, and (255, 0, 0, 0) takes the style's colour.
static uint32_t html_stylergb(const zo_thelpcolor *color)
{
    return ((uint32_t)color->r * 65536u + (uint32_t)color->g * 256u + (uint32_t)color->b) &
           0xFFFFFFu;
}

static uint32_t html_elementrgb(const zo_thelpcolor *passed, const zo_thelpcolor *style)
{
    if (zo_help_isabsent(passed))
        return html_stylergb(style);
    return ((uint32_t)(passed->r & 255) << 16) | ((uint32_t)(passed->g & 255) << 8) |
           (uint32_t)(passed->b & 255);
}

static void html_outrgb(zo_thelpout *out, uint32_t rgb)
{
    static const char digits[] = "0123456789abcdef";
    for (int32_t shift = 20; shift >= 0; shift -= 4)
        zo_help_outchar(out, digits[(rgb >> shift) & 15]);
}

// `<font size="3" color="#rrggbb">`
static void html_outfont(zo_thelpout *out, int32_t size, uint32_t rgb)
{
    zo_help_outtext(out, "<font size=\"");
    zo_help_outint(out, size);
    zo_help_outtext(out, "\" color=\"#");
    html_outrgb(out, rgb);
    zo_help_outtext(out, "\">");
}

// Element text; in titles a blank stays a blank, elsewhere it becomes &nbsp;.
static void html_outescaped(zo_thelpout *out, int32_t c, bool nbsp)
{
    switch (c) {
    case '&':
        zo_help_outtext(out, "&amp;");
        break;
    case ';':
        zo_help_outtext(out, "&#59;");
        break;
    case '<':
        zo_help_outtext(out, "&lt;");
        break;
    case '>':
        zo_help_outtext(out, "&gt;");
        break;
    case ' ':
        zo_help_outtext(out, nbsp ? "&nbsp;" : " ");
        break;
    default:
        zo_help_outchar(out, c);
    }
}

// Text placed inside an attribute value or the page title.
static void html_outattribute(zo_thelpout *out, const char *text)
{
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        switch (*p) {
        case '&':
            zo_help_outtext(out, "&amp;");
            break;
        case '"':
            zo_help_outtext(out, "&quot;");
            break;
        case '<':
            zo_help_outtext(out, "&lt;");
            break;
        case '>':
            zo_help_outtext(out, "&gt;");
            break;
        default:
            zo_help_outchar(out, *p);
        }
    }
}

static bool html_isalnum(int32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// One character of body text; highlighting wraps everything but letters and digits.
static void html_outbodychar(zo_thelpout *out, int32_t c, bool highlight)
{
    if (highlight && !html_isalnum(c)) {
        zo_help_outtext(out, HTML_HIGHLIGHT);
        html_outescaped(out, c, true);
        zo_help_outtext(out, "</font>");
        return;
    }
    html_outescaped(out, c, true);
}

// Body text of a paragraph, comment, code line or warning: past column 159, a blank
// or a comma is followed by a line break.
static void html_outbody(zo_thelpout *out, const char *text, bool highlight)
{
    int32_t column = 0;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        html_outbodychar(out, *p, highlight);
        if ((*p == ' ' || *p == ',') && column > HTML_BREAKCOLUMN) {
            zo_help_outtext(out, "<br>");
            column = 0;
        }
        column++;
    }
}

static void html_begin(zo_thelpout *out)
{
    zo_help_outbegin(out, ptr_thelp->html.handle);
}

// ---------------------------------------------------------------------------
// Opening and closing

void zo_help_htmlsetcontent(const char *name)
{
    zo_str_copy(ptr_thelp->htmlcontent, name);
}

void zo_help_htmlopen(const char *name, const char *title)
{
    // a document still open is finished first, so its file, index and contents lines
    // are not lost
    if (ptr_thelp->flags & ZO_HELP_HTMLOPEN)
        zo_help_htmlclose();
    zo_str_copy(ptr_thelp->htmltitle, title);
    zo_help_announce("html", name);
    zo_thelpdocument *d = &ptr_thelp->html;
    // written whole through a replacement: the old file stays until the close
    zo_file_openreplace(name ? name : "", &d->handle);

    zo_thelpout out;
    html_begin(&out);
    for (const char *line : HTML_SKELETONTOP) {
        zo_help_outtext(&out, line);
        zo_help_outchar(&out, 10);
    }
    zo_help_outtext(&out, "   <meta name=\"GENERATOR\" content=\"");
    html_outattribute(&out, html_enginename());
    zo_help_outtext(&out, "\">\n   <title>");
    html_outattribute(&out, ptr_thelp->htmltitle[0] ? ptr_thelp->htmltitle : "Html4.01");
    zo_help_outtext(&out, "</title>\n");
    for (const char *line : HTML_SKELETONSTYLE) {
        zo_help_outtext(&out, line);
        zo_help_outchar(&out, 10);
    }
    zo_help_outtext(&out, "<body text=\"#");
    html_outrgb(&out, html_stylergb(&ptr_thelp->print.color));
    zo_help_outtext(&out, "\" bgcolor=\"#");
    html_outrgb(&out, html_stylergb(&ptr_thelp->background));
    zo_help_outtext(&out, "\" topmargin=\"4\" leftmargin=\"4\" link=\"#000000\" "
                          "vlink=\"#000000\" alink=\"#000000\">\n");
    zo_help_outtext(&out, "<font face=\"sans-serif\">\n");
    zo_help_outend(&out);

    ptr_thelp->flags |= ZO_HELP_HTMLOPEN;
    d->line = 1;
    d->page = 1;
    zo_help_freeindex(d);
}

// Contents text: a script string, in which a double quote is written doubled.
static void html_outcontenttext(zo_thelpout *out, const char *text, int32_t length)
{
    for (int32_t i = 0; i < length && text[i]; i++) {
        if (text[i] == '"')
            zo_help_outchar(out, '"');
        zo_help_outchar(out, (unsigned char)text[i]);
    }
}

// Length of an entry's title: the entry after its level digit, cut before the blank
// that precedes the run of dots (scanning back over the page number and the dots).
static int32_t html_entrytitlelength(const char *entry)
{
    int32_t p = zo_str_getsize(entry) - 1;
    while (p > 2 && entry[p] != ' ')
        p--; // the page number
    if (p > 2)
        p--; // its blank
    while (p > 2 && entry[p] == '.')
        p--;
    return p > 1 ? p - 1 : 0;
}

// One line per index entry, appended to the contents file:
//   zo_help_content "title","document title",level,entry number
static void html_writecontents()
{
    zo_thelpdocument *d = &ptr_thelp->html;
    int32_t handle;
    zo_file_open(ptr_thelp->htmlcontent, &handle, 0);
    if (handle < 0)
        return;
    zo_file_seek(handle, 0, 2);
    zo_thelpout out;
    zo_help_outbegin(&out, handle);
    for (int32_t i = 0; i < d->nbindex; i++) {
        const char *entry = d->index[i];
        zo_help_outtext(&out, "  zo_help_content \"");
        html_outcontenttext(&out, entry + 1, html_entrytitlelength(entry));
        zo_help_outtext(&out, "\",\"");
        html_outcontenttext(&out, ptr_thelp->htmltitle, ZO_STR_SIZE);
        zo_help_outtext(&out, "\",");
        zo_help_outchar(&out, (unsigned char)entry[0]);
        zo_help_outchar(&out, ',');
        zo_help_outint(&out, i);
        zo_help_outchar(&out, 10);
    }
    zo_help_outend(&out);
    zo_file_close(handle);
}

static void html_writeindex()
{
    zo_thelpdocument *d = &ptr_thelp->html;
    zo_thelpout out;
    html_begin(&out);
    zo_help_outtext(&out, "<center><b><i><u><font size=\"4\" color=\"#");
    html_outrgb(&out, html_stylergb(&ptr_thelp->titl1.color));
    zo_help_outtext(&out, "\">\nDocument index\n</font></u></i></b></center><br><tt>\n");
    const uint32_t rgb = html_stylergb(&ptr_thelp->index.color);
    for (int32_t i = 0; i < d->nbindex; i++) {
        const char *entry = d->index[i];
        int32_t level = entry[0] - '0';
        if (level < 0 || level > 3)
            level = 0;
        for (int32_t k = 0; k < 2 * (level + 1); k++)
            zo_help_outtext(&out, "&nbsp;");
        zo_help_outtext(&out, "<a href=\"#");
        zo_help_outint(&out, i);
        zo_help_outtext(&out, "\">");
        html_outfont(&out, 3, rgb);
        for (const unsigned char *p = (const unsigned char *)entry + 1; *p; p++)
            html_outescaped(&out, *p, true);
        zo_help_outtext(&out, "</font></a><br>\n");
    }
    zo_help_outend(&out);
}

void zo_help_htmlclose()
{
    if (!(ptr_thelp->flags & ZO_HELP_HTMLOPEN))
        return;
    zo_thelpdocument *d = &ptr_thelp->html;
    if (ptr_thelp->htmlcontent[0])
        html_writecontents();
    if (ptr_thelp->flags & ZO_HELP_CREATEINDEX)
        html_writeindex();
    zo_thelpout out;
    html_begin(&out);
    // the font and body elements of the skeleton stay open
    zo_help_outtext(&out, "</tt><br><br><br><br>\n</html>\n");
    zo_help_outend(&out);
    zo_help_freeindex(d);
    zo_file_close(d->handle);
    d->handle = -1;
    ptr_thelp->flags &= ~ZO_HELP_HTMLOPEN;
}

// ---------------------------------------------------------------------------
// Elements

void zo_help_htmltitle(int32_t level, const char *text, const zo_thelpcolor *color)
{
    zo_thelpstyle *const styles[4] = {&ptr_thelp->titl0, &ptr_thelp->titl1, &ptr_thelp->titl2,
                                      &ptr_thelp->titl3};
    const zo_thelpstyle *style = styles[level];
    const html_titlelevel &form = HTML_TITLES[level];
    zo_thelpdocument *d = &ptr_thelp->html;
    zo_thelpout out;
    html_begin(&out);
    // the anchor of the index entry this title is about to get
    zo_help_outtext(&out, "<a name=\"");
    zo_help_outint(&out, d->nbindex);
    zo_help_outtext(&out, "\"></a>");
    if (!style->open[0]) {
        zo_help_outtext(&out, form.opener);
        html_outfont(&out, form.fontsize, html_elementrgb(color, &style->color));
    }
    const char digit[2] = {(char)('0' + level), 0};
    zo_help_addindex(d, digit, text, form.indexwidth);
    zo_help_outtext(&out, style->open);
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        html_outescaped(&out, *p, false);
    zo_help_outtext(&out, style->close);
    if (!style->open[0])
        zo_help_outtext(&out, form.closer);
    zo_help_outend(&out);
    d->line++;
}

// Paragraphs and code lines. Highlighting follows the colours alone, also when the
// style brings its own open tag.
static void html_textline(const zo_thelpstyle *style, const char *text, const zo_thelpcolor *color,
                          bool code, bool highlightable)
{
    const bool highlight =
        highlightable && zo_help_isabsent(color) && zo_help_isabsent(&style->color);
    const bool own = !style->open[0];
    zo_thelpout out;
    html_begin(&out);
    if (own) {
        if (code)
            zo_help_outtext(&out, "<tt>");
        zo_help_outtext(&out, HTML_INDENT);
        if (highlight && !code)
            zo_help_outtext(&out, "<font size=\"3\">");
        else
            html_outfont(&out, 3, html_elementrgb(color, &style->color));
    }
    zo_help_countline(&ptr_thelp->html);
    zo_help_outtext(&out, style->open);
    html_outbody(&out, text, highlight);
    zo_help_outtext(&out, style->close);
    if (own)
        zo_help_outtext(&out, code ? "</font></tt>\n" : "</font>");
    zo_help_outtext(&out, "<br>\n");
    zo_help_outend(&out);
}

void zo_help_htmlprint(const char *text, const zo_thelpcolor *color)
{
    html_textline(&ptr_thelp->print, text, color, false, true);
}

void zo_help_htmlcodes(const char *text, const zo_thelpcolor *color)
{
    html_textline(&ptr_thelp->codes, text, color, true, true);
}

void zo_help_htmlcomment(const zo_thelpstyle *style, const char *text, const zo_thelpcolor *color)
{
    html_textline(style, text, color, false, false);
}

static void html_outpicture(zo_thelpout *out, const char *name)
{
    zo_help_outtext(out, "<center><img SRC=\"");
    html_outattribute(out, name);
    zo_help_outtext(out, "\" border=\"0\"></center><br>\n");
}

void zo_help_htmlhline(const zo_thelpcolor *color)
{
    zo_thelpout out;
    html_begin(&out);
    if (ptr_thelp->hlinepicture[0]) {
        html_outpicture(&out, ptr_thelp->hlinepicture);
    } else {
        html_outfont(&out, 3, html_elementrgb(color, &ptr_thelp->hline));
        zo_help_outrepeat(&out, '=', 80);
        zo_help_outtext(&out, "</font><br>\n");
    }
    zo_help_outend(&out);
    ptr_thelp->html.line++;
}

void zo_help_htmlpictr(const char *name)
{
    zo_thelpout out;
    html_begin(&out);
    html_outpicture(&out, name);
    zo_help_outend(&out);
    ptr_thelp->html.line += 10;
}

struct html_ifilestate {
    bool highlight;
    uint32_t rgb;
};

static void html_ifileline(const char *line, void *user)
{
    const html_ifilestate *s = static_cast<const html_ifilestate *>(user);
    zo_thelpout out;
    html_begin(&out);
    if (!s->highlight) {
        zo_help_outtext(&out, "<tt>");
        html_outfont(&out, 3, s->rgb);
    }
    for (int32_t i = 0; i < 4; i++)
        html_outbodychar(&out, ' ', s->highlight);
    for (const unsigned char *p = (const unsigned char *)line; *p; p++)
        html_outbodychar(&out, *p, s->highlight);
    if (!s->highlight)
        zo_help_outtext(&out, "</font>");
    zo_help_outtext(&out, "</tt><br>\n");
    zo_help_outend(&out);
}

void zo_help_htmlifile(const char *name, const zo_thelpcolor *color)
{
    const zo_thelpstyle *style = &ptr_thelp->print;
    html_ifilestate s;
    s.highlight = zo_help_isabsent(color) && zo_help_isabsent(&style->color);
    s.rgb = html_elementrgb(color, &style->color);
    zo_help_eachline(name, &html_ifileline, &s);
}

void zo_help_htmlphtml(const char *text)
{
    zo_thelpout out;
    html_begin(&out);
    zo_help_outtext(&out, text);
    zo_help_outchar(&out, 10);
    zo_help_outend(&out);
}
