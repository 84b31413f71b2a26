// Help-document writer: scripts build a plain-text document, an HTML 4.01 document or
// both at once, element by element, each ending with a table of contents.
#pragma once

#include <cstdint>

struct zo_tvub;

enum {
    ZO_HELP_TEXTOPEN = 2,    // flags: the text document is open
    ZO_HELP_HTMLOPEN = 4,    // flags: the HTML document is open
    ZO_HELP_CREATEINDEX = 8, // flags: the HTML document gets its index at the close
    ZO_HELP_PAGELINES = 64,  // lines on a page
};

// A, R, G, B. (255, 0, 0, 0) passed to an element stands for "the style's colour";
// as the colour of the print or codes style it selects the highlighting mode.
struct zo_thelpcolor {
    int32_t a, r, g, b;
};

// The HTML writer puts open before an element's text and close after it; only
// when open is empty does it add its own font and heading markup.
struct zo_thelpstyle {
    zo_thelpcolor color;
    char open[512];
    char close[512];
};

struct zo_thelpdocument {
    int32_t handle;
    int32_t line; // lines on the current page, 1 after opening
    int32_t page; // 1 after opening
    int32_t nbindex;
    char (*index)[512]; // one entry per title, in order of writing
};

// The module's one record: all zero at program start; no install touches it, and
// styles set once hold for both documents for the program's life.
struct zo_thelp {
    int32_t flags;
    zo_thelpcolor background;
    zo_thelpstyle print; // its colour is also the page's text colour
    zo_thelpstyle titl0, titl1, titl2, titl3;
    zo_thelpstyle index; // only its colour is used
    zo_thelpstyle comnt, codes, warng;
    char hlinepicture[512]; // empty: the HTML horizontal line is drawn with "="
    zo_thelpcolor hline;
    zo_thelpdocument text;
    zo_thelpdocument html;
    char htmlcontent[512]; // contents file appended to at every HTML close; empty for none
    char htmltitle[512];
};

extern zo_thelp *const ptr_thelp;

// Flags and styles.
void zo_help_setflagcreateindex();
void zo_help_resetflagcreateindex();
void zo_help_setbackgroundcolor(int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_setprintcolor(int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_setprinthtmltag(const char *open, const char *close);
void zo_help_settitl0color(int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_settitl0htmltag(const char *open, const char *close);
void zo_help_settitl1color(int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_settitl1htmltag(const char *open, const char *close);
void zo_help_settitl2color(int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_settitl2htmltag(const char *open, const char *close);
void zo_help_settitl3color(int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_settitl3htmltag(const char *open, const char *close);
void zo_help_setindexcolor(int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_setindexhtmltag(const char *open, const char *close);
void zo_help_setcomntcolor(int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_setcomnthtmltag(const char *open, const char *close);
void zo_help_setcodescolor(int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_setcodeshtmltag(const char *open, const char *close);
void zo_help_setwarngcolor(int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_setwarnghtmltag(const char *open, const char *close);
void zo_help_sethlinecolor(const char *picture, int32_t a, int32_t r, int32_t g, int32_t b);

// Documents. Opening a document that is already open closes the earlier one first.
void zo_help_textopen(const char *name);
void zo_help_textclose();
void zo_help_htmlsetcontent(const char *name);
void zo_help_htmlopen(const char *name, const char *title);
void zo_help_htmlclose();

// Elements, written into every open document.
void zo_help_titl0(const char *text, int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_titl1(const char *text, int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_titl2(const char *text, int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_titl3(const char *text, int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_pictr(const char *name);
void zo_help_print(const char *text, int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_comnt(const char *text, int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_codes(const char *text, int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_warng(const char *text, int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_hline(int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_ifile(const char *name, int32_t a, int32_t r, int32_t g, int32_t b);
void zo_help_phtml(const char *text);

// The script bindings in their order of registration: X(operation, argument kinds of
// zo_vubwrap.h). Element texts are read with the string-only reader ('s').
// clang-format off
#define ZO_HELP_SCRIPT(X) \
    X(setflagcreateindex, "") \
    X(resetflagcreateindex, "") \
    X(setbackgroundcolor, "iiii") \
    X(setprintcolor, "iiii") \
    X(setprinthtmltag, "tt") \
    X(settitl0color, "iiii") \
    X(settitl0htmltag, "tt") \
    X(settitl1color, "iiii") \
    X(settitl1htmltag, "tt") \
    X(settitl2color, "iiii") \
    X(settitl2htmltag, "tt") \
    X(settitl3color, "iiii") \
    X(settitl3htmltag, "tt") \
    X(setindexcolor, "iiii") \
    X(setindexhtmltag, "tt") \
    X(setcomntcolor, "iiii") \
    X(setcomnthtmltag, "tt") \
    X(setcodescolor, "iiii") \
    X(setcodeshtmltag, "tt") \
    X(setwarngcolor, "iiii") \
    X(setwarnghtmltag, "tt") \
    X(sethlinecolor, "tiiii") \
    X(textopen, "t") \
    X(textclose, "") \
    X(htmlsetcontent, "t") \
    X(htmlopen, "tt") \
    X(htmlclose, "") \
    X(titl0, "siiii") \
    X(titl1, "siiii") \
    X(titl2, "siiii") \
    X(titl3, "siiii") \
    X(pictr, "t") \
    X(print, "siiii") \
    X(comnt, "siiii") \
    X(codes, "siiii") \
    X(warng, "siiii") \
    X(hline, "iiii") \
    X(ifile, "tiiii") \
    X(phtml, "s")
// clang-format on

// ---------------------------------------------------------------------------
// Shared by the writer's two halves (zo_help.cpp: state, text document, element
// dispatch; zo_help_html.cpp: the HTML document).

// Buffered writes into a document's handle; a failed handle takes nothing.
struct zo_thelpout {
    int32_t handle;
    int32_t n;
    char buffer[1024];
};
void zo_help_outbegin(zo_thelpout *out, int32_t handle);
void zo_help_outtext(zo_thelpout *out, const char *text);
void zo_help_outchar(zo_thelpout *out, int32_t c);
void zo_help_outrepeat(zo_thelpout *out, int32_t c, int32_t count);
void zo_help_outint(zo_thelpout *out, int32_t value);
void zo_help_outend(zo_thelpout *out);

// Non-zero for the colour (255, 0, 0, 0).
int32_t zo_help_isabsent(const zo_thelpcolor *color);
// One counted line: the page grows when the line count passes 63.
void zo_help_countline(zo_thelpdocument *document);
// Appends prefix, title, " .", dots up to width characters, ". " and the page.
void zo_help_addindex(zo_thelpdocument *document, const char *prefix, const char *title,
                      int32_t width);
void zo_help_freeindex(zo_thelpdocument *document);
// "Creating <what> document:" and the name in double quotes, then the console shown once.
void zo_help_announce(const char *what, const char *name);
// Calls fn for each line of a file that exists and is not empty (raw line reader).
void zo_help_eachline(const char *name, void (*fn)(const char *line, void *user), void *user);

// The HTML parts of the element calls.
void zo_help_htmltitle(int32_t level, const char *text, const zo_thelpcolor *color);
void zo_help_htmlprint(const char *text, const zo_thelpcolor *color);
void zo_help_htmlcodes(const char *text, const zo_thelpcolor *color);
void zo_help_htmlcomment(const zo_thelpstyle *style, const char *text, const zo_thelpcolor *color);
void zo_help_htmlhline(const zo_thelpcolor *color);
void zo_help_htmlpictr(const char *name);
void zo_help_htmlifile(const char *name, const zo_thelpcolor *color);
void zo_help_htmlphtml(const char *text);

// Script wrappers zo_ghelp_<operation>: each reads its arguments, runs the
// operation and answers 0.
#define ZO_HELP_DECLAREWRAPPER(name, kinds) int32_t zo_ghelp_##name();
ZO_HELP_SCRIPT(ZO_HELP_DECLAREWRAPPER)
#undef ZO_HELP_DECLAREWRAPPER

// Registers the 39 script functions zo_help_<operation>.
void zo_help_ginstall(zo_tvub *script);
